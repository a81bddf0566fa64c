/*
 * Asks before a save whether stored answers may be adjusted to edited scales. App_AskFileDataWarn
 * builds the dialog first, because the check fills in its adjustments text, and shows it only when
 * the check gave a report; Cancel makes the answer false.
 */
#include "app/savenotice.h"

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "project/project.h"

CFileDataWarn::CFileDataWarn(pui::Wnd* parent) : Dialog(1338, parent) {}

bool CFileDataWarn::OnInitDialog() {
    SetItemText(3717,
                "Due to questionnaire edits changing scales, some existing data will need to "
                "be adjusted during the file save to fit the new scale properties.\r\n\r\n"
                "Zentriq will preserve the answers to the maximum extent possible.  However "
                "it is always advisable to keep a backup copy of the file in case these edits "
                "do not work out the way you intended.");
    SetItemText(3716, adjustments);
    return true;
}

int CFileDataWarn_NoNotice(CFileDataWarn* dlg) {
    char* report = nullptr;
    // A nonzero result and a missing report both count as nothing to show.
    if (Ans_CheckDbEdits(Ans_ProjectDb(), &report) != 0 || !report) return 1;
    // Copied first, as the next step frees the report.
    if (dlg) dlg->adjustments = report;
    // The answer layer allocates with the project's utility object.
    Proj_Util()->ShoFree(&report);
    return 0;
}

bool App_AskFileDataWarn(pui::Wnd* parent) {
    CFileDataWarn dlg(parent);
    if (CFileDataWarn_NoNotice(&dlg)) return true;
    return dlg.DoModal() == pui::kIdOk;
}
