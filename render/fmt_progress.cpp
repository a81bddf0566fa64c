#include "render/fmt_progress.h"

#include <cstdio>
#include <cstring>

#include "appstate/appglob.h"
#include "platform/base/random.h"
#include "platform/ui/busy.h"
#include "project/doc.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "render/fmt_driver.h"
#include "render/render_util.h"

namespace {

enum : int {
    kUpperLabel = 3890,
    kDocLine = 3891,
    kTileLine = 3892,
    kLowerLabel = 3893,
    kItemLine = 3894,
    kFormLine = 3895,
};
constexpr int kFirstCaption = 24413, kCaptions = 13;

CFmtProgress* gRunning = nullptr;

// A running dialog; every step it is told of lets the event loop run.
bool Live(CFmtProgress* d) {
    if (d == nullptr || d != gRunning || !d->IsRunning()) return false;
    d->Tick();
    return true;
}

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// "R%d(Q%d) " for a rescaled question, else "Q%d ".
void AppendQst(std::string& out, const char* lead, int number, int rescale) {
    char buf[64];
    if (rescale)
        std::snprintf(buf, sizeof buf, "%sR%d(Q%d) ", lead, rescale, number);
    else
        std::snprintf(buf, sizeof buf, "%sQ%d ", lead, number);
    out += buf;
}

bool WrittenKind(const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME ||
           (k == SC_CHECKBOX && sc->boxes && (sc->boxes->flags & kBoxOther));
}

} // namespace

bool DocBits_Any(const DOC_BITSET& s) {
    for (uint8_t b : s.bits)
        if (b) return true;
    return false;
}

CFmtProgress* FmtProg_Running() {
    return gRunning;
}

CFmtProgress::CFmtProgress(pui::Wnd* parent) : Dialog(1364, parent), parent_(parent) {}

CFmtProgress::~CFmtProgress() {
    if (gRunning == this) gRunning = nullptr;
}

void CFmtProgress::SetStepRange(DOCUMENT* report, int first, int last) {
    mode_ |= kReportOn;
    report_ = report;
    firstStep_ = first;
    lastStep_ = last;
}

int CFmtProgress::Run() {
    // The work runs at once, the dialog made hidden; with a parent it comes
    // up once the work has gone on for a while and paints between its steps
    // (the show operations tick the busy run).
    if (!Create(parent_)) return -1;
    if (IsRunning()) {
        if (parent_) {
            pui::BusyRun run(*this);
            busy_ = &run;
            OnStartWork();
            busy_ = nullptr;
        } else {
            OnStartWork();
        }
    }
    DestroyWindow();
    return 0;
}

void CFmtProgress::Tick() {
    if (busy_) busy_->Tick();
    if (Cancelled() && !cancelReported_ && IsRunning() && rutil::Util()->ErrStat_HowMany() == 0) {
        cancelReported_ = true;
        rutil::Util()->_ErrStat_report(FMTPROG_SRC_CANCEL, FMTPROG_CANCELLED);
    }
}

bool CFmtProgress::OnInitDialog() {
    const int pick = pbase::CRand() % kCaptions;
    SetText(pui::LoadString(kFirstCaption + pick));
    for (int id = kUpperLabel; id <= kFormLine; ++id)
        Line(id, "");
    CenterOn(App_GetMainFrame());
    savedCursor_ = pui::SetCursor(pui::Cursor::Wait);
    gRunning = this;
    mode_ |= kRunning;
    return true;
}

void CFmtProgress::OnCancel() {
    if (!IsRunning()) return Dialog::OnCancel();
    // Only a layout of documents stops; the other modes run to their end.
    if (docBits_) mode_ |= kCancelled;
}

void CFmtProgress::OnDestroy() {
    if (gRunning == this) gRunning = nullptr;
    mode_ &= ~uint32_t(kRunning);
}

void CFmtProgress::Line(int id, const char* text) {
    if (pui::Control* c = FindItem(id)) c->SetText(text);
}

void CFmtProgress::OnStartWork() {
    if (!IsRunning()) return;
    DOC_LIST* docs = rutil::Docs();
    if (docBits_) {
        Fmt_RunDocs(docs, docBits_);
    } else if (mode_ & kWritAns) {
        ShowDocument(this, 0, 0);
        QST_STORE* s = Qst_ProjectStore();
        const int n = s ? Qst_Count(s) : 0;
        for (int q = 1; q <= n && !rutil::Util()->ErrStat_HowMany(); ++q) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "For Q%d ", q);
            Line(kItemLine, buf);
            Tick();
            QST_RCD* rcd = Qst_Get(s, q);
            if (rcd && WrittenKind(Qst_GetScale(s, q))) Qst_BuildWritAnsList(rcd);
        }
    } else if ((mode_ & kReportOn) && report_ && firstStep_ >= 1) {
        for (int step = firstStep_; step <= lastStep_; ++step) {
            if (!Fmt_ShowReportStep(report_, step)) break;
            pageTotal_ += Doc_GetPrintPageCount(report_);
        }
    }
    if (docs && docs->changedKinds != 0) {
        for (int id = kUpperLabel; id <= kFormLine; ++id)
            Line(id, "");
        Line(kUpperLabel, "Updating Object Tree");
    }
    Finish();
}

void CFmtProgress::Finish() {
    if (gRunning == this) gRunning = nullptr;
    mode_ &= ~uint32_t(kRunning);
    pui::SetCursor(savedCursor_);
}

void CFmtProgress::ShowDocument(CFmtProgress* d, int n, int step) {
    if (!Live(d)) return;
    if (n == 0) {
        for (int id : {kUpperLabel, kDocLine, kTileLine})
            d->Line(id, "");
    } else if (n != d->lastDoc_) {
        char buf[64];
        if (step <= 0)
            std::snprintf(buf, sizeof buf, "Document %d", n);
        else
            std::snprintf(buf, sizeof buf, "Document %d, Report On Step %d", n, step);
        d->Line(kUpperLabel, "Automatic Layout:");
        d->Line(kDocLine, buf);
        d->Line(kTileLine, "");
    }
    for (int id : {kLowerLabel, kItemLine, kFormLine})
        d->Line(id, "");
    d->lastDoc_ = int16_t(n);
}

void CFmtProgress::ShowTile(CFmtProgress* d, int n) {
    if (!Live(d)) return;
    if (n == 0) {
        d->Line(kTileLine, "");
    } else if (n != d->lastTile_) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Tile %d", n);
        d->Line(kTileLine, buf);
    }
    d->lastTile_ = int16_t(n);
}

void CFmtProgress::AddingLine(int n, const char* adding) {
    char buf[64];
    if (n == 0)
        buf[0] = 0;
    else if (n < 0)
        std::snprintf(buf, sizeof buf, "Removing old tiles");
    else
        std::snprintf(buf, sizeof buf, "%s %d", adding, n);
    Line(kTileLine, buf);
}

void CFmtProgress::ShowExSummTile(CFmtProgress* d, int n) {
    if (!Live(d)) return;
    d->AddingLine(n, "Adding Executive Summary Tile");
    d->lastTile_ = int16_t(n);
}

void CFmtProgress::ShowDataTableQst(CFmtProgress* d, int n) {
    if (Live(d)) d->AddingLine(n, "Adding Data Table Question");
}

void CFmtProgress::ShowTabulating(CFmtProgress* d, const void* item) {
    if (!Live(d)) return;
    d->lastForm_ = 0;
    d->lastPage_ = 0;
    if (!item) {
        if (d->mode_ & kTabLines) {
            for (int id : {kLowerLabel, kItemLine, kFormLine})
                d->Line(id, "");
            d->mode_ &= ~uint32_t(kTabLines);
        }
        return;
    }
    if (!(d->mode_ & kTabLines)) {
        d->mode_ |= kTabLines;
        d->Line(kLowerLabel, "Tabulating:");
    }
    const auto* p = static_cast<const uint8_t*>(item);
    const uint16_t ref = U16(p + 4), rescale = U16(p + 6);
    const uint16_t by = U16(p + 8), byRescale = U16(p + 10);
    const uint16_t also = U16(p + 12), alsoRescale = U16(p + 14);
    const uint32_t last = U32(p + 16);
    std::string line;
    char buf[64];
    if ((ref & 0xE000) == 0) {
        if ((ref & 0x1FFF) == 0)
            line = "For form properties";
        else
            AppendQst(line, "For ", ref & 0x1FFF, rescale);
    } else if (ref & 0x2000) {
        std::snprintf(buf, sizeof buf, "For GS%d ", ref & 0x1FFF);
        line = buf;
    }
    if ((by & 0xE000) == 0 && (by & 0x1FFF) != 0) AppendQst(line, "by ", by & 0x1FFF, byRescale);
    if ((also & 0xE000) == 0 && (also & 0x1FFF) != 0)
        AppendQst(line, "and ", also & 0x1FFF, alsoRescale);
    if ((last & 7) == 1 && ((last >> 3) & 0xFFF) != 0) {
        std::snprintf(buf, sizeof buf, " F%u", unsigned((last >> 3) & 0xFFF));
        line += buf;
    } else if ((last & 7) == 2) {
        line += " RO";
    }
    d->Line(kItemLine, line.c_str());
    d->Line(kFormLine, "");
}

void CFmtProgress::ShowFormNumber(CFmtProgress* d, int32_t n) {
    if (!Live(d)) return;
    if (n == 0) {
        d->Line(kFormLine, "");
    } else if (n != d->lastForm_ && (n % 100 == 0 || d->lastForm_ == 0 ||
                                     (n < 300 && n % 50 == 0) || (n < 100 && n % 25 == 0))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Form %ld", long(n));
        d->Line(kFormLine, buf);
    }
    d->lastForm_ = n;
}

void CFmtProgress::ShowFigurePage(CFmtProgress* d, int32_t n) {
    if (!Live(d)) return;
    d->lastForm_ = 0;
    if (n == 0) {
        d->Line(kLowerLabel, "");
        d->Line(kItemLine, "");
    } else if (n != d->lastPage_) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Figure Page %ld", long(n));
        d->Line(kFormLine, buf);
    }
    d->lastPage_ = n;
}

void CFmtProgress::Pulse(CFmtProgress* d) {
    Live(d);
}
