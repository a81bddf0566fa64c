// The import sheet's Data Cleaning page CImp_Clean (dialog 1110): per
// question and grid column, how the imported answers are screened and
// cleaned. The page hosts the screening grid and stores its current row as
// its save step.
#pragma once

#include "app/dlg_grid.h"
#include "interchange_ui/imp_sheet.h"
#include "interchange_ui/scrngrid.h"

class CImp_Clean : public CImpPage {
public:
    enum : int { kTemplate = 1110, kHelpClean = 728 };

    explicit CImp_Clean(CImpDlg* sheet);
    ~CImp_Clean() override;

    // Leaving, Cancel and the test button store the current row without
    // messages and go on; Apply and Finish refuse on a password row without
    // its value or file name.
    int SaveSettings(int mode) override;

    CScrnGrid& ScrnGrid() { return scrn_; }
    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;
    WIZ_BUTTONS WizButtons() const override { return {1, 0, -1}; }

private:
    void SetCorrections();

    CDlgGridCntl grid_;
    CScrnGrid scrn_;
};
