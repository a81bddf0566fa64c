// The protocol every page of the export sheet follows.
#include "interchange/exp_sheet_page.h"

#include "app/appglob.h"
#include "app/dlg_helpers.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/exp_sheet.h"

// Turns the sheet's notices into short sequences over the page's save step and the sheet, which
// owns the job. Leaving, applying, finishing, cancelling and testing each begin with SaveSettings,
// and a 0 there stops the rest. OK goes straight to RunExport. The page keeps no job of its own
// but asks the sheet for it.
CExpPage::CExpPage(int templateId, CExpDlg* sheet) : pui::PropertyPage(templateId), sheet_(sheet) {
    On(pui::Notify::Clicked, kTestExport, [this] { OnTestExport(); });
    On(pui::Notify::Clicked, kTestExportSql, [this] { OnTestExport(); });
}

EXP_JOB* CExpPage::Job() const {
    return sheet_ ? sheet_->Job() : nullptr;
}

bool CExpPage::OnSetActive() {
    // Outside a wizard run the buttons and the title are left alone, and the page still becomes
    // active.
    if (!sheet_ || !sheet_->IsWizardRun()) return true;
    const WIZ_BUTTONS b = WizButtons();
    const int finish = b.finish < 0 ? (sheet_->FinishAllowed() ? 1 : 0) : b.finish;
    sheet_->ShowFinish(true);
    sheet_->Item(pui::kIdWizNext).Show(true);
    Dlg_EnableWizButtons(sheet_, b.back, b.next, finish);
    if (!wizCaption_.empty()) sheet_->SetText(wizCaption_);
    return true;
}

bool CExpPage::OnKillActive() {
    return SaveSettings(kSaveLeave) != 0;
}

bool CExpPage::OnApply() {
    return SaveSettings(kSaveApply) != 0 && sheet_->ConfirmSetup(this) != 0;
}

void CExpPage::OnOK() {
    sheet_->RunExport(this);
}

bool CExpPage::OnWizardFinish() {
    if (!SaveSettings(kSaveApply) || !sheet_->ConfirmSetup(this)) return false;
    sheet_->RunExport(this);
    return true;
}

bool CExpPage::OnQueryCancel() {
    if (!SaveSettings(kSaveCancel)) return false;
    const int answer = sheet_->AskSaveOnClose(this);
    if (answer == pui::kIdYes) {
        if (EXP_MAP_LIST* list = ExpMaps_Project()) ExpMaps_Save(list, Job(), sheet_->CurMap());
        return true;
    }
    // Of the answers other than Yes, only Cancel keeps the sheet open; the others close it with
    // the map unsaved.
    return answer != pui::kIdCancel;
}

void CExpPage::OnHelp() {
    if (sheet_ && sheet_->HelpTopic()) App_HelpTopic(sheet_->HelpTopic());
}

void CExpPage::OnTestExport() {
    if (SaveSettings(kSaveTest)) sheet_->TestExport();
}
