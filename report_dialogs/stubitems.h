// The stub items dialog ("Set Items"): the questions, question groups and
// form fields a figure lists as the rows of its table, in order, each with
// its label (its own when typed over). The grid is the working copy; OK
// builds the figure's new item list, every row taking over the settings of
// the old item it came from.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "report/fig_items.h"

#include <cstdint>
#include <string>

class CStubItems : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1290,
        kPick = 2456,
        kAdd = 2457,
        kAddAll = 2458,
        kInsert = 2461,
        kInsertAll = 2462,
        kRemove = 2459,
        kRemoveAll = 2460,
        kGrpIns = 2466,
        kGrpMod = 2470,
        kGrpCpy = 2471,
        kGrid = 2480,
        kHelpTopic = 520,
    };
    // Grid columns; the last is hidden: the row's place in the old list (0
    // for a row added here).
    enum : int { kColItem = 1, kColLabel, kColOld };
    // Pick entries' data: a question number, a group number with 0x2000, or
    // this plus a form field code (0 to 4).
    static constexpr intptr_t kFormField = 0x8000;

    explicit CStubItems(pui::Wnd* parent);

    // The figure's item list variable, the statistics word and the word after
    // it (the box counts) of new items (none: both 0) and whether form fields are offered. OK
    // replaces the list in the variable.
    static void SetList(CStubItems* dlg, FIG_ITEM_LIST** holder, const uint32_t* newWords,
                        bool formFields);

    int CurrentRow() const { return row_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    void FillPick();
    void PutRow(int row, intptr_t ref, const std::string& label, int old);
    void AddEntries(bool all, bool insert);
    void Remove(bool all);
    void SetCurrent(int row);
    void PickChanged();
    int OneGroupPicked() const;
    void RunGroupSheet(int mode);

    CDlgGridCntl grid_;
    FIG_ITEM_LIST** holder_ = nullptr;
    uint32_t words_[2] = {0, 0};
    bool formFields_ = false;
    int row_ = 0;
    bool busy_ = false;
};

// The label a stub item shows: its own, else its question's report label,
// its group's name or its form field's name.
std::string StubItems_ItemLabel(const FIG_ITEM& item);
