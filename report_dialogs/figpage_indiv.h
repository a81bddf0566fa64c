// The Contents page of Data Table figures (dialog 1365): which columns the
// table lists (questions, question groups and form properties, ticked in a
// grid, or in full control an item list edited in the stub items dialog),
// in which order the forms come (up to three sort keys) and which forms are
// listed (all, a range of form numbers or a form select). The columns are
// the working figure's stub items; the rest lives in the data-table part
// of the working tile.
#pragma once

#include "app/dlg_grid.h"
#include "report_dialogs/figsheet.h"

#include <cstdint>
#include <string>

class CFigDlg_For_Indiv : public CFigPage {
public:
    enum : int {
        kTemplateId = 1365,
        kSelected = 3916,
        kFullControl = 3917,
        kGrid = 3914,
        kShowAll = 4059,
        kShowNone = 4060,
        kEditItems = 3326,
        kColumnList = 3918,
        kRepeatLabel = 4544,
        kRepeat = 4546,
        kRepeatAfter = 4545,
        kAllForms = 3909,
        kRange = 3910,
        kFrom = 3911,
        kToLabel = 3919,
        kTo = 3912,
        kFilter = 3915,
        kFilterCombo = 2358,
        kFilterNew = 2399,
        kFilterEdit = 3352,
        kFilterCopy = 3353,
    };
    // The sort combos and their Up and Down radios.
    static constexpr int kSortCombo[3] = {3920, 3925, 3928};
    static constexpr int kSortUp[3] = {3921, 3923, 3926};
    static constexpr int kSortDown[3] = {3922, 3924, 3927};

    CFigDlg_For_Indiv();
    int HelpFor(int) const override { return 463; }
    // 0 all forms, 1 a range, 2 a filter.
    int Choice() const { return choice_; }
    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    bool OnInitDialog() override;
    void Load() override;
    bool Store() override { return SaveContents(); }

private:
    void SetWidths();
    void FillGrid();
    void FillSortCombos();
    void LoadItems();
    void LoadSort();
    void ShowFormChoice();
    void ReadRange();
    bool SaveContents();
    void ModeClicked(bool full);
    void EditItemList();
    void ChoiceClicked(int choice);
    void FilterChosen();
    void RunFilter(int mode);
    // The grid row of an item, 0 when no row shows it.
    int RowOf(const FIG_ITEM& item) const;
    void ItemOfRow(int row, FIG_ITEM* item) const;
    uint32_t Options() const;
    void SetOptions(uint32_t mask, uint32_t bits);

    CDlgGridCntl grid_;
    int nq_ = 0;
    int ng_ = 0;
    int choice_ = 0;
    int16_t filter_ = 0;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int16_t loadedFilter_ = 0;
    int32_t loadedStart_ = 0;
    int32_t loadedEnd_ = 0;
};
