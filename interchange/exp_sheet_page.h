// The pages of the export sheet (CExpDlg) and the protocol they share.
//
// Every page edits the job's working map (EXP_JOB::working) and reads the
// sheet's current map number (-1 no map chosen, 0 the job's new unsaved
// map, n > 0 saved slot n of the project's EXP_MAP_LIST). A page answers the
// sheet's notices through its save step, SaveSettings(mode), which returns
// 1 to go on and 0 to stay:
//   leaving the page      SaveSettings(kSaveLeave); 0 keeps the page active
//   Apply                 SaveSettings(kSaveApply), then ConfirmSetup(page)
//   OK                    RunExport(page), then the ordinary OK
//   Finish (wizard)       SaveSettings(kSaveApply), ConfirmSetup, RunExport
//   Cancel or Close       SaveSettings(kSaveCancel), then AskSaveOnClose:
//                         Yes saves the working map under the current
//                         number, Cancel keeps the sheet open
//   Test Export (3706,    SaveSettings(kSaveTest), then TestExport
//   4661)
// The General pages also save with kSaveSwitch before they switch maps.
// CExpPage implements all of this once; a page overrides SaveSettings and
// OnSetActive (calling CExpPage::OnSetActive first, which sets the wizard
// buttons from WizButtons()).
#pragma once

#include "platform/ui/ui.h"

#include <string>
#include <string_view>

class CExpDlg;
struct EXP_JOB;

class CExpPage : public pui::PropertyPage {
public:
    enum : int {
        kSaveLeave = 0,
        kSaveApply = 1,
        kSaveCancel = 2,
        kSaveSwitch = 4,
        kSaveTest = 5,
    };
    enum : int { kTestExport = 3706, kTestExportSql = 4661 };

    CExpPage(int templateId, CExpDlg* sheet);

    CExpDlg* ExpSheet() const { return sheet_; }
    // The sheet's job (null before CExpDlg::PrepareExport succeeded).
    EXP_JOB* Job() const;

    // The page's save step: 1 go on, 0 stay.
    virtual int SaveSettings(int mode) = 0;

    // The wizard buttons the page sets when it becomes active (back, next,
    // finish: 1 on, 0 off); -1 for finish means the sheet's finish-allowed
    // flag. A field page that sets the finish-allowed flag does so before
    // CExpPage::OnSetActive runs.
    struct WIZ_BUTTONS {
        int back, next, finish;
    };
    virtual WIZ_BUTTONS WizButtons() const = 0;

    // The page's caption in wizard mode (the sheet's title while the page
    // is active); empty keeps the sheet's own caption.
    void SetWizCaption(std::string_view caption) { wizCaption_ = caption; }

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    bool OnWizardFinish() override;
    bool OnQueryCancel() override;

protected:
    void OnOK() override;   // the one OK handler of all pages
    void OnHelp() override; // the sheet's help topic
    void OnTestExport();

private:
    CExpDlg* sheet_;
    std::string wizCaption_;
};
