// The export sheet's pages on the shared page protocol.
#include "interchange_ui/exp_sheet_page.h"

#include "interchange_ui/exp_sheet.h"

CExpPage::CExpPage(int templateId, CExpDlg* sheet)
    : CImpExpPage(templateId, sheet, {kTestExport, kTestExportSql}) {}

CExpDlg* CExpPage::ExpSheet() const {
    return static_cast<CExpDlg*>(Sheet());
}

EXP_JOB* CExpPage::Job() const {
    return ExpSheet() ? ExpSheet()->Job() : nullptr;
}
