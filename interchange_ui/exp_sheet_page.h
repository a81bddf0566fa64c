// The pages of the export sheet (CExpDlg): the protocol of CImpExpPage
// (interchange_ui/impexp_page.h) on the export job. Every page edits the job's
// working map (EXP_JOB::working); the test buttons are Test Export 3706 and
// 4661.
#pragma once

#include "interchange_ui/impexp_page.h"

class CExpDlg;
struct EXP_JOB;

class CExpPage : public CImpExpPage {
public:
    enum : int { kTestExport = 3706, kTestExportSql = 4661 };

    CExpPage(int templateId, CExpDlg* sheet);

    CExpDlg* ExpSheet() const;
    // The sheet's job (null before CExpDlg::PrepareExport succeeded).
    EXP_JOB* Job() const;
};
