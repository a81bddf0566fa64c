/*
 * Turns progress steps into text on a dialog's six lines while keeping the event loop alive. Work
 * code calls the static show operations, which first pass through Live: it accepts just the one
 * running progress and ticks it. The last numbers shown are remembered, so that repeated steps do
 * not rewrite a line. A cancel travels back to the work as an entry on the error stack, put there
 * by Tick.
 */
#include "project/fmtprog.h"

#include <cstdio>
#include <string>

#include "platform/ui/busy.h"
#include "project/projutil.h"
#include "project/project.h"

using namespace projutil;

namespace {

// Set by StartRunning and cleared when that progress stops or is destroyed. It does not own the
// object.
CFmtProgressLines* gRunning = nullptr;

// Prefers the project's error object and falls back to the registered one when there is no project
// or it has none.
MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = Proj_Get() ? Proj_Get()->util : nullptr;
    return u ? u : MORVELL_UTIL::Registered();
}

// A running progress; every step it is told of lets the event loop run.
bool Live(CFmtProgressLines* d) {
    // The address is compared with gRunning before IsRunning is called, so a pointer to a progress
    // already destroyed is turned away without being read.
    if (d == nullptr || d != gRunning || !d->IsRunning()) return false;
    d->Tick();
    return true;
}

// Put together byte by byte, low byte first, so the item needs no alignment: 0x34 0x12 reads as
// 0x1234.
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

} // namespace

CFmtProgressLines* FmtProg_Running() {
    return gRunning;
}

// Keeps gRunning from pointing at a destroyed object when the run was not stopped first.
CFmtProgressLines::~CFmtProgressLines() {
    if (gRunning == this) gRunning = nullptr;
}

void CFmtProgressLines::StartRunning() {
    // Takes the place of any progress that ran before; that one keeps its running bit, but Live no
    // longer accepts it.
    gRunning = this;
    mode_ |= kRunning;
}

void CFmtProgressLines::StopRunning() {
    // Tested because another progress may have taken over since; its place must not be cleared.
    if (gRunning == this) gRunning = nullptr;
    mode_ &= ~uint32_t(kRunning);
}

void CFmtProgressLines::Tick() {
    if (busy_) busy_->Tick();
    // The busy run ticks first, so a cancel made during it is seen at once. With another error on
    // the stack the report waits for a later tick, as the work is already stopping for that error.
    if (Cancelled() && !cancelReported_ && IsRunning() && Util()->ErrStat_HowMany() == 0) {
        cancelReported_ = true;
        Util()->_ErrStat_report(FMTPROG_SRC_CANCEL, FMTPROG_CANCELLED);
    }
}

void CFmtProgressLines::ShowDocument(CFmtProgressLines* d, int n, int step) {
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
    // The lower three lines belong to the document before, so they are emptied even when the
    // number is unchanged.
    for (int id : {kLowerLabel, kItemLine, kFormLine})
        d->Line(id, "");
    d->lastDoc_ = int16_t(n);
}

void CFmtProgressLines::ShowTile(CFmtProgressLines* d, int n) {
    if (!Live(d)) return;
    if (n == 0) {
        d->Line(kTileLine, "");
    } else if (n != d->lastTile_) {
        // Reached for a new number only; a repeated one still ticks through Live but leaves the
        // line alone.
        char buf[32];
        std::snprintf(buf, sizeof buf, "Tile %d", n);
        d->Line(kTileLine, buf);
    }
    d->lastTile_ = int16_t(n);
}

void CFmtProgressLines::AddingLine(int n, const char* adding) {
    char buf[64];
    if (n == 0)
        buf[0] = 0;
    else if (n < 0)
        std::snprintf(buf, sizeof buf, "Removing old tiles");
    else
        std::snprintf(buf, sizeof buf, "%s %d", adding, n);
    Line(kTileLine, buf);
}

void CFmtProgressLines::ShowExSummTile(CFmtProgressLines* d, int n) {
    if (!Live(d)) return;
    d->AddingLine(n, "Adding Executive Summary Tile");
    // Shares lastTile_ with ShowTile, which writes to the same line.
    d->lastTile_ = int16_t(n);
}

void CFmtProgressLines::ShowDataTableQst(CFmtProgressLines* d, int n) {
    if (Live(d)) d->AddingLine(n, "Adding Data Table Question");
}

void CFmtProgressLines::ShowTabulating(CFmtProgressLines* d, const void* item) {
    if (!Live(d)) return;
    // Forgetting the last form and page makes the first one reported for the next item show at
    // once.
    d->lastForm_ = 0;
    d->lastPage_ = 0;
    if (!item) {
        // kTabLines records that the heading is up, so it is written once for a row of items and
        // cleared once at their end.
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
    // In each reference the top three bits tell the type and the low 13 the number; the field
    // after it is the rescale number. With ref 5, by 7 and byRescale 2 the line reads "For Q5 by
    // R2(Q7) ".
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
    // The low three bits are a tag: 1 has a 12-bit number above it, 2 has none. A value of 25 has
    // tag 1 and 25 >> 3 = 3, giving " F3".
    if ((last & 7) == 1 && ((last >> 3) & 0xFFF) != 0) {
        std::snprintf(buf, sizeof buf, " F%u", unsigned((last >> 3) & 0xFFF));
        line += buf;
    } else if ((last & 7) == 2) {
        line += " RO";
    }
    d->Line(kItemLine, line.c_str());
    d->Line(kFormLine, "");
}

void CFmtProgressLines::ShowFormNumber(CFmtProgressLines* d, int32_t n) {
    if (!Live(d)) return;
    if (n == 0) {
        // Thins out the updates as the count grows: from 1 on, the line shows 1, 25, 50, 75, 100,
        // 150, 200, 250, 300 and then every hundredth form. Skipped numbers still let the event
        // loop run.
        d->Line(kFormLine, "");
    } else if (n != d->lastForm_ && (n % 100 == 0 || d->lastForm_ == 0 ||
                                     (n < 300 && n % 50 == 0) || (n < 100 && n % 25 == 0))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Form %ld", long(n));
        d->Line(kFormLine, buf);
    }
    d->lastForm_ = n;
}

void CFmtProgressLines::ShowFigurePage(CFmtProgressLines* d, int32_t n) {
    if (!Live(d)) return;
    // Pages and forms share one line, so the next form number must be written whatever it is.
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

void CFmtProgressLines::Pulse(CFmtProgressLines* d) {
    // Called for the tick inside Live; the result does not matter here.
    Live(d);
}
