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
// The work reports its progress through the show operations of
// CFmtProgressLines (project/fmtprog.h), which the dialog shows.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "project/fmtprog.h"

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

class CFmtProgress : public pui::Dialog, public CFmtProgressLines {
public:
    // A null parent: the work is done without the dialog being shown.
    explicit CFmtProgress(pui::Wnd* parent);
    ~CFmtProgress() override;

    void SetDocBits(DOC_BITSET* bits) { docBits_ = bits; }
    void SetWritAnsMode() { mode_ |= kWritAns; }
    void SetStepRange(DOCUMENT* report, int first, int last);
    // Runs the dialog and its work; the result of the run (0 after the work).
    int Run();
    int32_t PageTotal() const { return pageTotal_; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;
    void Line(int id, const char* text) override;

private:
    void OnStartWork();
    void Finish();

    pui::Wnd* parent_ = nullptr;
    DOC_BITSET* docBits_ = nullptr;
    int32_t firstStep_ = 0, lastStep_ = 0;
    DOCUMENT* report_ = nullptr;
    int32_t pageTotal_ = 0;
    pui::Cursor savedCursor_ = pui::Cursor::Arrow;
};
