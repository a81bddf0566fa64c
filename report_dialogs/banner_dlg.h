// The banner editor (dialog 1367): inserts, edits or copies one banner of the
// project's list through the banner edit set of report/banner.h, with the
// item crosstab dialog (1368) and the item label overrides dialog (1369) it
// opens for the current item.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "report/banner.h"

#include <cstdint>
#include <string>

struct DOCUMENT;

enum : int { BANNER_DLG_INSERT = 1, BANNER_DLG_EDIT = 2, BANNER_DLG_COPY = 5 };

// mode 1 inserts a new banner, 2 edits banner n, 5 copies banner n into a new
// one (a number outside the list inserts). Insert and copy first test the
// banner limit (a full list shows the limit box). doc is the document whose
// fonts the label editors use (null: the default fonts). The committed
// banner's number, 0 when cancelled or refused.
int Banner_RunEditor(pui::Wnd* parent, int mode, int n, DOCUMENT* doc = nullptr);

// The object tree's and Edit > Modify's editor of banners (kind 64).
void Banner_InstallEditor();

// The description of an item in the editor's list: "2D on Q7-RS2 with FS3",
// "3D on Outer GS4 and Inner Q9 using Report-On", "All Forms", ...
std::string Banner_ItemDescription(const BANNER_ITEM* item);

class CBannerDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1367,
        kHelpTopic = 252,
        kLabels = 3950,
        kAdd = 3951,
        kIns = 3952,
        kDel = 3953,
        kGrid = 3954,
        kFsCombo = 3955,
        kFsNew = 3956,
        kFsEdit = 3957,
        kFsCopy = 3958,
        kFsGroup = 3998,
        kFilterOnly = 3960,
        kKind2D = 3961,
        kKind3D = 3962,
        kName = 3963,
        kOuterGroup = 3964,
        kInnerGroup = 3965,
    };
    // Grid columns; the last is hidden: the row's slot number.
    enum : int { kColText = 1, kColSort, kColSlot };
    static constexpr int kSlots = kBannerItemMax + 1;

    explicit CBannerDlg(pui::Wnd* parent);
    ~CBannerDlg() override;

    // The mode, the document of the label editors and the edit set (kept by
    // the caller, who ends it).
    void Setup(int mode, DOCUMENT* doc, RPT_EDIT_SET* set);
    // The committed banner's number after OK; the set is then gone.
    int Stored() const { return stored_; }
    bool SetConsumed() const { return consumed_; }

    int CurrentRow() const { return row_; }
    int SortRow() const { return sortRow_; }
    BANNER_ITEM* CurrentItem() const { return cur_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    // One crosstab part of an item: 1 the inner (or 2D) part, 2 the outer.
    struct PartIds {
        int group, question, qgroup, combo, more, grpNew, grpEdit, grpCopy;
    };
    static const PartIds& Part(int part);
    ITEM_REF* RefOf(int part) const;

    void InsertRow(int at);
    void DeleteRow();
    void SelectRow(int row, int col);
    void ShowCurrent();
    void ShowPart(int part, bool shown);
    void UpdateRow();
    void MarkSortOn();
    void SetKind(int kind);
    void FormSelChosen();
    void RunFormSel(int mode);
    void PartKindClicked(int part);
    void PartChosen(int part);
    void RunGroupSheet(int part, int mode);
    void RunItemDlg(int part);
    void RunLabels();
    int SlotOfRow(int row) const;
    int FreeSlot() const;
    // The first message of the checks at OK, empty when there is none; the
    // working banner then holds the counted items.
    std::string Gather();

    CDlgGridCntl grid_;
    int mode_ = 1;
    DOCUMENT* doc_ = nullptr;
    RPT_EDIT_SET* set_ = nullptr;
    BANNER_ITEM slots_[kSlots];
    int row_ = 0;
    int col_ = 0;
    int slot_ = -1;
    BANNER_ITEM* cur_ = nullptr;
    int sortRow_ = 0;
    bool busy_ = false;
    int stored_ = 0;
    bool consumed_ = false;
};
