// The formatting progress as the work under it sees it: the documents laid
// out, the written-answer lists rebuilt and the pages of a report added up
// under the formatting progress dialog (render/fmt_progress.h, dialog 1364)
// tell it on six lines what they handle (document, tile, tally item, form,
// figure page), and each step they tell lets the event loop run. The
// tallies and answer lists of the reports tell it as the layout does.
//
// Progress is reported through the show operations, each given the progress
// (normally FmtProg_Running()); they do nothing for a null progress or one
// that is not running, so the code that reports need not know whether a
// dialog is up.
#pragma once

#include <cstdint>

namespace pui {
class BusyRun;
}

// What a cancelled layout reports to stop its work (taken off by the driver).
constexpr uint16_t FMTPROG_CANCELLED = 0xD0CA;
constexpr uint16_t FMTPROG_SRC_CANCEL = 0xD10A;

class CFmtProgressLines {
public:
    enum : uint32_t {
        kWritAns = 1,
        kReportOn = 2,
        kRunning = 4,
        kTabLines = 8,
        kCancelled = 16, // the user cancelled the layout
    };

    CFmtProgressLines(const CFmtProgressLines&) = delete;
    CFmtProgressLines& operator=(const CFmtProgressLines&) = delete;

    bool IsRunning() const { return (mode_ & kRunning) != 0; }
    // Lets the event loop run while the work goes on (the show operations
    // call it). After a Cancel it reports FMTPROG_CANCELLED, once: the work
    // stops as it stops on any error, and the driver takes the entry off.
    void Tick();
    bool Cancelled() const { return (mode_ & kCancelled) != 0; }

    static void ShowDocument(CFmtProgressLines* p, int n, int step);
    static void ShowTile(CFmtProgressLines* p, int n);
    static void ShowExSummTile(CFmtProgressLines* p, int n);
    static void ShowDataTableQst(CFmtProgressLines* p, int n);
    // item: the tally item's 16-byte head (a 32-bit word, six 16-bit fields,
    // a 32-bit word) or null.
    static void ShowTabulating(CFmtProgressLines* p, const void* item);
    static void ShowFormNumber(CFmtProgressLines* p, int32_t n);
    static void ShowFigurePage(CFmtProgressLines* p, int32_t n);
    // Long work inside one figure: the event loop may run, no line changes.
    static void Pulse(CFmtProgressLines* p);

protected:
    // The six lines, top to bottom (the dialog's control ids).
    enum : int {
        kUpperLabel = 3890,
        kDocLine = 3891,
        kTileLine = 3892,
        kLowerLabel = 3893,
        kItemLine = 3894,
        kFormLine = 3895,
    };

    CFmtProgressLines() = default;
    virtual ~CFmtProgressLines();
    // Shows text on line id.
    virtual void Line(int id, const char* text) = 0;
    // The run starts: this progress becomes the running one.
    void StartRunning();
    // The run ends: the progress stops running and is no longer the running one.
    void StopRunning();

    pui::BusyRun* busy_ = nullptr; // the busy run of the work, null while none
    uint32_t mode_ = 0;

private:
    // The tile line of the automatic reports' rebuild: n 0 empty, below 0
    // "Removing old tiles", else the text and n.
    void AddingLine(int n, const char* adding);

    bool cancelReported_ = false;
    int16_t lastDoc_ = 0, lastTile_ = 0;
    int32_t lastForm_ = 0, lastPage_ = 0;
};

// The running progress, null when none runs.
CFmtProgressLines* FmtProg_Running();
