// The protocol every page of the import and export sheets follows.
#include "interchange_ui/impexp_page.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"

CImpExpPage::CImpExpPage(int templateId, CImpExpSheet* sheet,
                         std::initializer_list<int> testButtons)
    : pui::PropertyPage(templateId), sheet_(sheet) {
    for (int id : testButtons)
        On(pui::Notify::Clicked, id, [this] { OnTest(); });
}

// In a sheet that is not a wizard run the page becomes active with no button work at all.
bool CImpExpPage::OnSetActive() {
    if (!sheet_ || !sheet_->IsWizardRun()) return true;
    const WIZ_BUTTONS b = WizButtons();
    // A negative finish defers to the sheet's flag: -1 gives 0 until SetFinishAllowed has been
    // called and 1 from then on.
    const int finish = b.finish < 0 ? (sheet_->FinishAllowed() ? 1 : 0) : b.finish;
    // Finish stands beside Next; a sheet that grew for a taller page laid
    // its buttons out again with Finish in Next's place.
    const pui::Rect next = sheet_->Item(pui::kIdWizNext).GetRect();
    const pui::Rect fin = sheet_->Item(pui::kIdWizFinish).GetRect();
    if (next.left == fin.left && next.top == fin.top)
        Dlg_ShowWizFinish(sheet_);
    else
        sheet_->ShowFinish(true);
    // Next is shown after either branch, so it is visible however Finish was brought up.
    sheet_->Item(pui::kIdWizNext).Show(true);
    Dlg_EnableWizButtons(sheet_, b.back, b.next, finish);
    if (!wizCaption_.empty()) sheet_->SetText(wizCaption_);
    return true;
}

bool CImpExpPage::OnKillActive() {
    return SaveSettings(kSaveLeave) != 0;
}

bool CImpExpPage::OnApply() {
    // ConfirmSetup is asked only once the save step has accepted the page.
    return SaveSettings(kSaveApply) != 0 && sheet_->ConfirmSetup(this) != 0;
}

void CImpExpPage::OnOK() {
    sheet_->RunJob(this);
}

bool CImpExpPage::OnWizardFinish() {
    if (!SaveSettings(kSaveApply) || !sheet_->ConfirmSetup(this)) return false;
    sheet_->RunJob(this);
    return true;
}

bool CImpExpPage::OnQueryCancel() {
    // A refused save stops the close only where CancelNeedsSave() says so; otherwise the close
    // question still follows.
    if (!SaveSettings(kSaveCancel) && CancelNeedsSave()) return false;
    const int answer = sheet_->AskSaveOnClose(this);
    if (answer == pui::kIdYes) {
        sheet_->SaveMapOnClose();
        return true;
    }
    // No lets the sheet close, and so does 0 from a page that is not active.
    return answer != pui::kIdCancel;
}

void CImpExpPage::OnHelp() {
    if (sheet_ && sheet_->HelpTopic()) App_HelpTopic(sheet_->HelpTopic());
}

void CImpExpPage::OnTest() {
    // The save step runs in either case; its refusal blocks the test only when TestNeedsSave() is
    // true.
    if (SaveSettings(TestMode()) || !TestNeedsSave()) sheet_->TestJob();
}
