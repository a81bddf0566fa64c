// The protocol the pages of the import and export sheets share.
//
// Every page edits the working map of the sheet's job and reads the sheet's
// current map number (-1 no map chosen, 0 the job's new unsaved map, n > 0
// saved slot n of the project's map list). A page answers the sheet's
// notices through its save step, SaveSettings(mode), which returns 1 to go
// on and 0 to stay:
//   leaving the page      SaveSettings(kSaveLeave); 0 keeps the page active
//   Apply                 SaveSettings(kSaveApply), then ConfirmSetup(page)
//   OK                    RunJob(page), then the ordinary OK
//   Finish (wizard)       SaveSettings(kSaveApply), ConfirmSetup, RunJob
//   Cancel or Close       SaveSettings(kSaveCancel), then AskSaveOnClose:
//                         Yes saves the working map under the current
//                         number, Cancel keeps the sheet open
//   Test buttons          SaveSettings(TestMode()), then TestJob
// The General pages also save with kSaveSwitch before they switch maps.
// A page overrides SaveSettings and OnSetActive (calling
// CImpExpPage::OnSetActive first, which sets the wizard buttons from
// WizButtons()).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

class CImpExpPage;

// What the pages need of their sheet.
class CImpExpSheet : public pui::PropertySheet {
public:
    using pui::PropertySheet::PropertySheet;

    // 1 when the run may go ahead; 1 at once for a page that is not the
    // active one.
    virtual int ConfirmSetup(CImpExpPage* page) = 0;
    // The real run (nothing for a page that is not the active one).
    virtual void RunJob(CImpExpPage* page) = 0;
    virtual void TestJob() = 0;
    // kIdYes, kIdNo, kIdCancel, or 0 for a page that is not the active one.
    virtual int AskSaveOnClose(CImpExpPage* page) = 0;
    // Yes to the close question: the working map saved under the current
    // number.
    virtual void SaveMapOnClose() = 0;

    // -1 no map chosen, 0 the job's new map, n > 0 saved map n.
    int CurMap() const { return curMap_; }
    void SetCurMap(int n) { curMap_ = n; }
    bool IsWizardRun() const { return wizard_ != 0; }
    // Set by the first field page shown in wizard mode; enables Finish and
    // the test buttons from then on.
    bool FinishAllowed() const { return finishAllowed_ != 0; }
    void SetFinishAllowed() { finishAllowed_ = 1; }
    int HelpTopic() const { return helpTopic_; }
    void SetHelpTopic(int topic) { helpTopic_ = topic; }

protected:
    int helpTopic_ = 0;
    int wizard_ = 0;
    int finishAllowed_ = 0;
    int curMap_ = -1;
};

class CImpExpPage : public pui::PropertyPage {
public:
    enum : int {
        kSaveLeave = 0,
        kSaveApply = 1,
        kSaveCancel = 2,
        kSaveSwitch = 4,
        kSaveTest = 5,
    };

    // testButtons: the ids of the page's test buttons.
    CImpExpPage(int templateId, CImpExpSheet* sheet, std::initializer_list<int> testButtons);

    CImpExpSheet* Sheet() const { return sheet_; }

    // The page's save step: 1 go on, 0 stay.
    virtual int SaveSettings(int mode) = 0;

    // The wizard buttons the page sets when it becomes active (back, next,
    // finish: 1 on, 0 off); -1 for finish means the sheet's finish-allowed
    // flag. A field page that sets the finish-allowed flag does so before
    // CImpExpPage::OnSetActive runs.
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
    // The save step of the test buttons and whether its refusal counts.
    virtual int TestMode() const { return kSaveTest; }
    virtual bool TestNeedsSave() const { return true; }
    // The save step of Cancel and whether its refusal keeps the sheet open.
    virtual bool CancelNeedsSave() const { return true; }
    void OnTest();

private:
    CImpExpSheet* sheet_;
    std::string wizCaption_;
};
