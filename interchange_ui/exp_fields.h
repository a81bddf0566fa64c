// The export sheet's field pages: CExp_Fields (dialog 1065 "Field
// Selection"), which ticks the answer fields that go out and picks the
// field-name set that names them, and CExp_Fields_Sql (exp_fields_sql.h).
//
// Both list every answer field of the questionnaire in a grid of seven
// columns: 1 the page's own column, 2 the field's name in the map's
// field-name set, 3 its label, 4 its scale on the row of a question's
// answer, 5-7 (hidden) its question, part and box. The grid is rebuilt
// from the questionnaire and the working map whenever the page shows.
#pragma once

#include "app/dlg_grid.h"
#include "interchange_ui/exp_sheet_page.h"
#include "interchange_ui/fld_grid.h"

struct EXP_MAP;
struct PACKEDSTR;

class CExpFieldsPage : public CExpPage {
public:
    enum : int {
        kColOwn = fldgrid::kColOwn,
        kColName = fldgrid::kColName,
        kColLabel = fldgrid::kColLabel,
        kColScale = fldgrid::kColScale,
        kColQ = fldgrid::kColQ
    };
    enum : int { kCpy = 2974, kIns = 2975, kMod = 2976, kDel = 2977, kNameSets = 2973 };

    CDlgGridCntl& GridCntl() { return grid_; }
    // The field of a row: question, part and box from the hidden columns.

protected:
    CExpFieldsPage(int templateId, CExpDlg* sheet, int labelLen);
    EXP_MAP* Map() const;

    bool OnInitDialog() override;
    // One row per answer field; own(q, part, box) is the text of column 1.
    template <class F> void FillRows(int split, int otherTexts, F own);
    // Fills the set combo ("None" first when asked) with the naming styles
    // and the sets of that split setting: the index of the map's set, or -1
    // (nothing selected) when it is not listed.
    int ListNameSets(int split, bool none);
    // Column 2 from the map's field-name set; Mod and Del enabled by it.
    void ShowNames();
    // Runs the field-name dialog: the set it saved, 0 when refused or
    // cancelled (refused silently: beep gives a warning beep).
    int RunNameSets(int mode, int exportFlag, int split, const PACKEDSTR* dbNames, bool beep);
    // Del: the map's set leaves the store and the map names none (the page
    // then lists its styles again, as when it shows); false when nothing
    // was deleted.
    bool DeleteNameSet();

    CDlgGridCntl grid_;

private:
    int labelLen_;
};

class CExp_Fields : public CExpFieldsPage {
public:
    explicit CExp_Fields(CExpDlg* sheet);

    int SaveSettings(int mode) override;
    WIZ_BUTTONS WizButtons() const override { return {1, 0, 1}; }
    bool OnSetActive() override;

    void FillNameSets();
    void ShowFldNames();

private:
    void SetAll(const char* value);
    void NameSetChanged();
    void SetButton(int mode);
};
