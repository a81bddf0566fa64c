// The progress window (dialog 1326) that shows the program's FILE_PROGRESS.
// While the run under way can stop, it shows its Cancel button; Cancel (or
// Escape) marks the run cancelled and greys the button until the run ends.
#pragma once

#include <memory>

#include "platform/ui/ui.h"

namespace pui {
class BusyRun;
}
#include "util/progress.h"

class CFileProgDlg : public pui::Dialog {
public:
    CFileProgDlg();
    ~CFileProgDlg() override;
    // Creates the window modeless, as a child of the main frame, and binds the
    // progress object to it (FILE_PROGRESS::Initialize).
    bool Create(pui::Wnd* frame, FILE_PROGRESS* progress);
    void OnActivateApp(int active);

    int32_t appActive = 0;
    int32_t shownTotal = 0;
    int32_t shownValue = 0;
    char shownStage[251] = {};
    char shownName[251] = {};

protected:
    bool OnInitDialog() override;
    // Cancel and Escape stop a run that can stop; they never close the window.
    void OnCancel() override;

private:
    intptr_t OnProgress(uintptr_t show);
    FILE_PROGRESS* progress_ = nullptr;
    pui::Wnd* frame_ = nullptr;
    int shownCancel_ = 0;
    bool cancelling_ = false;
    std::unique_ptr<pui::BusyRun> run_; // while a run is under way
};

// The one progress window of the program (made on first use).
CFileProgDlg& FileProg_Dialog();
// Told by the main frame when the program becomes active or inactive.
void FileProg_OnActivateApp(int active);
