// The formatting progress dialog (dialog 1364): the window under which the
// documents are laid out, the written-answer lists rebuilt and the pages of
// a report added up over report-on steps. Its work runs at once behind a
// busy run (platform/ui/busy.h): the dialog comes up, modal, once the work
// has gone on for a while and paints between its steps. It shows on six
// lines what is being handled. A layout of documents is cancelled by its
// Cancel button (or Escape): the work stops at its next step and the driver
// leaves the document it was laying out marked to be laid out again; the
// other modes cannot be cancelled.
//
// Progress is reported through the show operations, each given the dialog
// (normally FmtProg_Running()); they do nothing for a null dialog or one
// that is not running, so the code that reports need not know whether a
// dialog is up.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

namespace pui {
class BusyRun;
}

struct DOCUMENT;

// One bit per document: bit n-1 stands for document n.
struct DOC_BITSET {
    uint8_t bits[125];
};
inline bool DocBits_Test(const DOC_BITSET& s, int n) {
    return n >= 1 && n <= 1000 && (s.bits[(n - 1) / 8] & (1u << ((n - 1) % 8)));
}
inline void DocBits_Set(DOC_BITSET& s, int n, bool on) {
    if (n < 1 || n > 1000) return;
    uint8_t& b = s.bits[(n - 1) / 8];
    const uint8_t m = uint8_t(1u << ((n - 1) % 8));
    b = on ? uint8_t(b | m) : uint8_t(b & ~m);
}
bool DocBits_Any(const DOC_BITSET& s);

// What a cancelled layout reports to stop its work (taken off by the driver).
constexpr uint16_t FMTPROG_CANCELLED = 0xD0CA;
constexpr uint16_t FMTPROG_SRC_CANCEL = 0xD10A;

class CFmtProgress : public pui::Dialog {
public:
    enum : uint32_t {
        kWritAns = 1,
        kReportOn = 2,
        kRunning = 4,
        kTabLines = 8,
        kCancelled = 16, // the user cancelled the layout
    };

    // A null parent: the work is done without the dialog being shown.
    explicit CFmtProgress(pui::Wnd* parent);
    ~CFmtProgress() override;

    void SetDocBits(DOC_BITSET* bits) { docBits_ = bits; }
    void SetWritAnsMode() { mode_ |= kWritAns; }
    void SetStepRange(DOCUMENT* report, int first, int last);
    // Runs the dialog and its work; the result of the run (0 after the work).
    int Run();
    int32_t PageTotal() const { return pageTotal_; }
    bool IsRunning() const { return (mode_ & kRunning) != 0; }
    // Lets the event loop run while the work goes on (the show operations
    // call it). After a Cancel it reports FMTPROG_CANCELLED, once: the work
    // stops as it stops on any error, and the driver takes the entry off.
    void Tick();
    bool Cancelled() const { return (mode_ & kCancelled) != 0; }

    static void ShowDocument(CFmtProgress* dlg, int n, int step);
    static void ShowTile(CFmtProgress* dlg, int n);
    static void ShowExSummTile(CFmtProgress* dlg, int n);
    static void ShowDataTableQst(CFmtProgress* dlg, int n);
    // item: the tally item's 16-byte head (a 32-bit word, six 16-bit fields,
    // a 32-bit word) or null.
    static void ShowTabulating(CFmtProgress* dlg, const void* item);
    static void ShowFormNumber(CFmtProgress* dlg, int32_t n);
    static void ShowFigurePage(CFmtProgress* dlg, int32_t n);
    // Long work inside one figure: the event loop may run, no line changes.
    static void Pulse(CFmtProgress* dlg);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    void OnStartWork();
    void Finish();
    void Line(int id, const char* text);
    // The tile line of the automatic reports' rebuild: n 0 empty, below 0
    // "Removing old tiles", else the text and n.
    void AddingLine(int n, const char* adding);

    pui::Wnd* parent_ = nullptr;
    pui::BusyRun* busy_ = nullptr;
    DOC_BITSET* docBits_ = nullptr;
    uint32_t mode_ = 0;
    bool cancelReported_ = false;
    int32_t firstStep_ = 0, lastStep_ = 0;
    DOCUMENT* report_ = nullptr;
    int32_t pageTotal_ = 0;
    pui::Cursor savedCursor_ = pui::Cursor::Arrow;
    int16_t lastDoc_ = 0, lastTile_ = 0;
    int32_t lastForm_ = 0, lastPage_ = 0;
};

// The running dialog, null when none runs.
CFmtProgress* FmtProg_Running();
