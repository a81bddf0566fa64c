// The import sheet's Field Matchup page CImp_Fields (dialog 1111): a grid of
// every answer field of the project in which the user types the number of
// the source field that feeds it, the source's field names below it, and
// for sources that name their fields the field-name set that matches them.
#pragma once

#include <string>

#include "app/dlg_grid.h"
#include "interchange_ui/fld_grid.h"
#include "interchange_ui/imp_sheet.h"

class CImp_Fields : public CImpPage {
public:
    enum : int {
        kTemplate = 1111,
        kGrid = 2882,
        kSourceNames = 2883,
        kNameSetLabel = 2938,
        kNameSets = 2367,
        kCpy = 2939,
        kIns = 2940,
        kMod = 2941,
        kDel = 2066,
        kFillNext = 2933,
    };
    enum : int {
        kColField = fldgrid::kColOwn,
        kColName = fldgrid::kColName,
        kColLabel = fldgrid::kColLabel,
        kColScale = fldgrid::kColScale,
        kColQ = fldgrid::kColQ,
        kCols = fldgrid::kCols
    };

    explicit CImp_Fields(CImpDlg* sheet);

    int SaveSettings(int mode) override { return SaveMatchups() ? 1 : 0; }
    bool SaveMatchups();
    void ShowFieldNames(bool rematch);
    void FillNameSets();
    void AddRow(int q, int part, int box);

    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    WIZ_BUTTONS WizButtons() const override { return {1, 1, 1}; }

private:
    bool NameSetsApply() const;
    std::string FieldText(int q, int part, int box) const;
    void NameSetChosen();
    void NameSetButton(int mode);
    void DeleteNameSet();
    void FillNext();
    void CellEdited(int row);
    void Warn(int row, int code);

    CDlgGridCntl grid_;
};
