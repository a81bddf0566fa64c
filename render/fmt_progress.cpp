/*
 * Runs the formatting work to its end inside Run, on the caller's thread. Creating the window
 * starts the running state in OnInitDialog, OnStartWork then does one job, and Finish ends that
 * state and puts the cursor back. The job is chosen by what the caller set before Run: document
 * bits come first, then the written-answer mode, then a report with a step range. The jobs share
 * the docs list and the error stack with the code they call.
 */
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

// The random pick is 0 to 12, so the caption is one of the strings 24413 to 24425, which must stay
// consecutive.
constexpr int kFirstCaption = 24413, kCaptions = 13;

// A checkbox scale counts only when its box record exists and carries kBoxOther.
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

CFmtProgress::CFmtProgress(pui::Wnd* parent) : Dialog(1364, parent), parent_(parent) {}

CFmtProgress::~CFmtProgress() = default;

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
            // The busy run lives on this block's stack, so busy_ must be null again before the
            // block ends.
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

bool CFmtProgress::OnInitDialog() {
    const int pick = pbase::CRand() % kCaptions;
    SetText(pui::LoadString(kFirstCaption + pick));
    for (int id = kUpperLabel; id <= kFormLine; ++id)
        Line(id, "");
    CenterOn(App_GetMainFrame());
    savedCursor_ = pui::SetCursor(pui::Cursor::Wait);
    StartRunning();
    return true;
}

void CFmtProgress::OnCancel() {
    if (!IsRunning()) return Dialog::OnCancel();
    // Only a layout of documents stops; the other modes run to their end.
    if (docBits_) mode_ |= kCancelled;
}

void CFmtProgress::OnDestroy() {
    StopRunning();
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
        // Questions count from 1, and an error left on the stack ends the loop before the next
        // question.
        for (int q = 1; q <= n && !rutil::Util()->ErrStat_HowMany(); ++q) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "For Q%d ", q);
            Line(kItemLine, buf);
            Tick();
            QST_RCD* rcd = Qst_Get(s, q);
            if (rcd && WrittenKind(Qst_GetScale(s, q))) Qst_BuildWritAnsList(rcd);
        }
    } else if ((mode_ & kReportOn) && report_ && firstStep_ >= 1) {
        // Both ends are included: steps 3 to 5 add up the pages of three showings. A step that
        // cannot be shown ends the loop, and the pages added so far stay in the total.
        for (int step = firstStep_; step <= lastStep_; ++step) {
            if (!Fmt_ShowReportStep(report_, step)) break;
            pageTotal_ += Doc_GetPrintPageCount(report_);
        }
    }
    // Only the label changes here; changedKinds is left as it is.
    if (docs && docs->changedKinds != 0) {
        for (int id = kUpperLabel; id <= kFormLine; ++id)
            Line(id, "");
        Line(kUpperLabel, "Updating Object Tree");
    }
    Finish();
}

void CFmtProgress::Finish() {
    StopRunning();
    pui::SetCursor(savedCursor_);
}
