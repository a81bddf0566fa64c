// Edit Items: each item's label, legend and rescale, the item order, the
// group kind (which decides the pages that follow) and automatic legends.
#include "appstate/appglob.h"
#include "app/dlg_pickers.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/itemref.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report_dialogs/qgroup_sheet.h"
#include "report_dialogs/rescale_sheet.h"

#include <cstdio>
#include <cstring>

namespace {

enum : int {
    kGrid = 3517,
    kUp = 3318,
    kDown = 3950,
    kFirst = 4164,
    kLast = 4165,
    kEditsBox = 4175,
    kItemText = 4173,
    kScaleText = 4174,
    kLabel = 4172,
    kAutoLegends = 2482,
    kRescale = 2359,
    kIns = 3518,
    kMod = 2431,
    kCpy = 2434,
};

// The position gives the group kind: the button at index k stands for kind k + 1, so 2437 chooses
// kind 2. Reordering the array would change what the buttons mean.
constexpr int kKindButtons[4] = {4176, 2437, 2438, 2349};

// The text an item shows when its label is not its own: the group's name or
// the question's report label.
std::string DefaultText(ITEM_REF ref) {
    // A reference names either a group or a question; a group number of 0 means it is a question.
    if (const int g = ItemRef_GroupNum(ref)) {
        const QGROUP* rg = QGroup_Get(QGroup_ProjectList(), g);
        return rg && rg->name ? rg->name : "";
    }
    const char* t = Qst_GetRptLabel(Qst_Get(Qst_ProjectStore(), ItemRef_QstNum(ref)), 0, 1);
    // MarkCustomLabels compares this with the item's text, so a long report label is cut to the
    // length limit for item texts first.
    return t ? std::string(t).substr(0, kQGrpTextMax) : std::string();
}

} // namespace

CGS_Edits::CGS_Edits() : CGS_Page(CGSDLG_EDITS, 509) {
    for (int id : {kUp, kDown, kFirst, kLast})
        On(pui::Notify::Clicked, id, [this, id] { Move(id); });
    for (int k = 0; k < 4; ++k)
        On(pui::Notify::Clicked, kKindButtons[k], [this, k] { KindChosen(k + 1); });
    On(pui::Notify::Clicked, kAutoLegends, [this] {
        if (!g_) return;
        // Must come before the option changes: StoreLegend works while typed legends are on, so
        // this saves them before automatic ones replace them in the cells. In the other direction
        // it does nothing, and the generated legends are not taken for typed ones.
        StoreLegend(0);
        if (IsItemChecked(kAutoLegends))
            g_->options &= ~QG_TYPED_LEGENDS;
        else
            g_->options |= QG_TYPED_LEGENDS;
        FillLegends();
    });
    On(pui::Notify::SelChange, kRescale, [this] { RescaleChosen(); });
    On(pui::Notify::Clicked, kIns, [this] { RunRescale(1); });
    On(pui::Notify::Clicked, kMod, [this] { RunRescale(2); });
    On(pui::Notify::Clicked, kCpy, [this] { RunRescale(5); });
    On(pui::Notify::Changed, kLabel, [this] { LabelChanged(); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        // Handlers that move the current cell themselves set busy_ and then call Select, so this
        // message does not select a second time.
        if (!busy_) Select(scaleutil::GridRow(lp));
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_ENDEDIT, [this](uintptr_t, intptr_t lp) {
        const int row = scaleutil::GridRow(lp), col = scaleutil::GridCol(lp);
        if (busy_ || row != sel_ || !grid_.Grid()) return intptr_t(0);
        if (col == kColLabel) {
            busy_ = true;
            // Loading the box changes its text; busy_ keeps LabelChanged from treating that as
            // typing.
            LoadLabelFromCell(grid_, row, kColLabel);
            busy_ = false;
        }
        return intptr_t(0);
    });
    // Enter in the grid moves on as Enter in the label box does.
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t lp) {
        QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
        // On the last row, or with no row selected, the key is left to the grid; 1 reports it as
        // handled.
        if ((lp & 0xFFFF) != 13 || !items || sel_ < 1 || sel_ >= items->count) return intptr_t(0);
        const int next = sel_ + 1;
        busy_ = true;
        grid_.Grid()->SetCurrentCell(next, kColLabel);
        busy_ = false;
        Select(next);
        GotoItem(kLabel);
        return intptr_t(1);
    });
    // A text variable put into a plain label through the palette: its cell
    // can no longer show it.
    OnMsg(CTextEditDlg::kMsgFormatted, [this](uintptr_t, intptr_t) {
        if (sel_) CGS_ShadeCell(grid_.Grid(), sel_, kColLabel, true);
        return intptr_t(0);
    });
}

bool CGS_Edits::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 1);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(3);
    grid_.SetColumn(kColLabel, "Item Label", 0, GRID_KIND_EDIT);
    grid_.SetColumn(kColLegend, "Legend", 1, GRID_KIND_EDIT);
    grid_.SetColumn(kColRescale, "Rescale", 0, -1);
    AttachLabelBox(kLabel);
    return true;
}

bool CGS_Edits::WizNext() const {
    return QGroup_Kind(g_) != QG_KIND_SCALES;
}

bool CGS_Edits::OnSetActive() {
    // A group without a kind yet becomes a scales group, so that one of the four kind buttons can
    // be checked below.
    if (g_ && QGroup_Kind(g_) == 0) g_->options = (g_->options & ~QG_KIND) | QG_KIND_SCALES;
    if (sh_ && sh_->Wizard()) sh_->State() |= CGS::kSeenEdits;
    CGS_Page::OnSetActive();
    const int kind = QGroup_Kind(g_);
    for (int k = 0; k < 4; ++k)
        CheckItem(kKindButtons[k], kind == k + 1 ? 1 : 0);
    // The box is the reverse of the flag: checked means automatic legends, the flag means typed
    // ones.
    CheckItem(kAutoLegends, g_ && (g_->options & QG_TYPED_LEGENDS) ? 0 : 1);
    // ShowItems returns early when there is no grid or item list, so the old selection is dropped
    // here.
    sel_ = 0;
    ShowItems(-1);
    return true;
}

// Rows count from 1 and entries from 0. The null for a row outside the list also covers sel_ being
// 0, and callers take it as no item selected.
QGRP_EDIT_ENTRY* CGS_Edits::Entry(int row) {
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!items || row < 1 || row > items->count) return nullptr;
    return &items->entries[row - 1];
}

// Gives, for example, "RS3: " followed by the rescale's name, and empty text for number 0 or a
// rescale that does not exist.
std::string CGS_Edits::RescaleText(int n) const {
    const RESCALE* r = n > 0 ? Rescale_Get(Rescale_ProjectList(), n) : nullptr;
    if (!r) return "";
    return RptDlg_CutEllipsis(RptDlg_Fmt("RS%d: ", n) + (r->name ? r->name : ""), 100);
}

// Fills the grid again from the item list. Here select counts from 0, with -1 for none, while sel_
// is a grid row from 1: select 2 of 5 items gives row 3.
void CGS_Edits::ShowItems(int select) {
    pui::GridCtl* g = grid_.Grid();
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!g || !items) return;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    g->SetRowCount(items->count);
    for (int r = 1; r <= items->count; ++r) {
        const QGRP_EDIT_ENTRY& e = items->entries[r - 1];
        char text[kQGrpTextMax + 1];
        QGroup_EditEntryText(&e, text);
        // A text that differs from its plain form holds formatting a grid cell cannot show, so the
        // cell is shaded.
        const bool formatted = scaleutil::PlainOf(e.text, kQGrpTextMax) != e.text;
        g->SetValue(r, kColLabel, text);
        CGS_ShadeCell(g, r, kColLabel, formatted);
        g->SetValue(r, kColRescale, RescaleText(e.item.rescale));
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
    // FillLegends sets and clears busy_ itself, so it is called after this block has finished.
    busy_ = false;
    FillLegends();
    static const uint16_t kWidths[3] = {60, 10, 30};
    grid_.SetColWidthsPct(kWidths, 3);
    sel_ = select >= 0 && select < items->count ? select + 1 : 0;
    if (sel_) {
        busy_ = true;
        g->SetCurrentCell(sel_, kColLabel);
        busy_ = false;
    }
    ShowItemEdits();
}

void CGS_Edits::FillLegends() {
    pui::GridCtl* g = grid_.Grid();
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!g || !items || !g_) return;
    const bool typed = g_->options & QG_TYPED_LEGENDS;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    for (int r = 1; r <= items->count; ++r) {
        const QGROUP_ITEM& it = items->entries[r - 1].item;
        // Two legend characters and a terminator; the item holds the two characters alone.
        char legend[3] = {};
        if (typed && it.legend[0]) {
            legend[0] = it.legend[0];
            legend[1] = it.legend[1];
        } else {
            // Made from the row number, so an automatic legend belongs to the position and not to
            // the item: after a move the rows keep their legends. An item without a typed legend
            // falls back to it too.
            Scale_MakeDefLegend(r, nullptr, legend);
        }
        g->SetValue(r, kColLegend, legend);
        CGS_ShadeCell(g, r, kColLegend, !typed);
    }
    grid_.RestoreReadOnly(saved);
    busy_ = false;
}

// Brings the boxes below the grid in line with sel_; without a selected item they are emptied and
// disabled. Resetting the combo and loading the label would look like user input, hence busy_
// around the filling.
void CGS_Edits::ShowItemEdits() {
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    QGRP_OFFER_LIST* offer = sh_ ? sh_->Offer() : nullptr;
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    const int count = items ? items->count : 0;
    pui::Control& combo = Item(kRescale);
    busy_ = true;
    combo.ResetContent();
    if (!e) {
        SetItemText(kEditsBox, "(no item selected)");
        scaleutil::LoadRich(Rich(kLabel), "", 0);
        SetItemText(kItemText, "");
        SetItemText(kScaleText, "");
    } else {
        SetItemText(kEditsBox, RptDlg_Fmt("Edits for Item %d", sel_));
        scaleutil::LoadRich(Rich(kLabel), e->text, 0);
        // The item and scale texts come from the offer list through the index in the entry, and
        // stay empty if that index is outside the list.
        const QGRP_OFFER_ENTRY* o =
            offer && e->offered >= 0 && e->offered < offer->count ? &offer->entries[e->offered]
                                                                   : nullptr;
        SetItemText(kItemText, o && o->label ? o->label : "");
        SetItemText(kScaleText, o && o->scaleText && !ItemRef_GroupNum(o->item) ? o->scaleText : "");
        Dlg_FillRescaleCombo(&combo, &e->item.rescale, e->item.item);
    }
    busy_ = false;
    EnableItem(kLabel, e != nullptr);
    EnableItem(kRescale, e != nullptr);
    EnableItem(kIns, e != nullptr);
    // Modifying and copying need a rescale to start from, so a combo with one entry leaves them
    // off. RunRescale also turns away an item whose rescale is 0.
    EnableItem(kMod, e && combo.GetCount() > 1);
    EnableItem(kCpy, e && combo.GetCount() > 1);
    EnableItem(kUp, sel_ > 1);
    EnableItem(kFirst, sel_ > 1);
    EnableItem(kDown, sel_ >= 1 && sel_ < count);
    EnableItem(kLast, sel_ >= 1 && sel_ < count);
}

void CGS_Edits::StoreLabel() {
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    if (!e) return;
    const std::string t = CGS_CleanLabel(scaleutil::ReadRich(Rich(kLabel), 0));
    // Unchanged text ends here, so just passing over an item does not mark its label as its own.
    if (t == e->text) return;
    std::snprintf(e->text, sizeof e->text, "%s", t.c_str());
    e->item.flags |= QGI_OWN_LABEL;
}

// A typed legend goes into its item when its row is left: nothing else
// would keep it.
void CGS_Edits::StoreLegend(int row) {
    pui::GridCtl* g = grid_.Grid();
    // With automatic legends the cells hold generated text, which must not get into the items.
    if (!g || !g_ || !(g_->options & QG_TYPED_LEGENDS)) return;
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    // Row 0 stands for the whole list: with 4 items it runs from 1 to 4, while row 3 handles row 3
    // alone.
    for (int r = row ? row : 1; items && r <= (row ? row : items->count); ++r) {
        QGRP_EDIT_ENTRY* e = Entry(r);
        if (!e) continue;
        const std::string t = grid_.GetCellText(r, kColLegend);
        // A legend of one character is stored with 0 as its second, and an empty cell as two
        // zeros, which FillLegends replaces with the default for the row.
        e->item.legend[0] = t.size() > 0 ? t[0] : 0;
        e->item.legend[1] = t.size() > 1 ? t[1] : 0;
    }
}

void CGS_Edits::Select(int row) {
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!items) return;
    // The boxes still show the item being left, and StoreLabel writes to the entry at sel_, so
    // storing has to come before sel_ moves on.
    if (sel_) {
        StoreLabel();
        StoreLegend(sel_);
    }
    sel_ = row >= 1 && row <= items->count ? row : 0;
    ShowItemEdits();
}

// Follows typing in the label box. The grid cell shows the text at once, but the item takes it on
// Enter or when Select leaves the row.
void CGS_Edits::LabelChanged() {
    pui::GridCtl* g = grid_.Grid();
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (busy_ || !g || !sel_ || !items || g->IsReadOnly()) return;
    std::string shown;
    const bool enter = CGS_TypedLabel(Rich(kLabel), &shown);
    busy_ = true;
    g->SetValue(sel_, kColLabel, shown);
    busy_ = false;
    if (!enter) return;
    // Enter: the label is kept and the next item's comes into the box.
    StoreLabel();
    if (sel_ < items->count) {
        const int next = sel_ + 1;
        busy_ = true;
        g->SetCurrentCell(next, kColLabel);
        busy_ = false;
        Select(next);
    } else {
        // There is no next item after the last one, so its own edits are loaded again from the
        // stored label.
        ShowItemEdits();
    }
    GotoItem(kLabel);
}

// Settles which items have a label of their own, by comparing text and not by what was edited. An
// item typed back to its default text loses the flag. The box and the cells are stored first, so
// that the comparison sees the latest input.
void CGS_Edits::MarkCustomLabels() {
    StoreLabel();
    StoreLegend(0);
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    for (int i = 0; items && i < items->count; ++i) {
        QGRP_EDIT_ENTRY& e = items->entries[i];
        if (DefaultText(e.item.item) == e.text)
            e.item.flags &= ~QGI_OWN_LABEL;
        else
            e.item.flags |= QGI_OWN_LABEL;
    }
}

bool CGS_Edits::Store() {
    MarkCustomLabels();
    return true;
}

bool CGS_Edits::OnWizardFinish() {
    return CGS_Page::OnWizardFinish();
}

void CGS_Edits::Move(int id) {
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    QGRP_OFFER_LIST* offer = sh_ ? sh_->Offer() : nullptr;
    if (!items) return;
    const int k = sel_, count = items->count;
    // The move rearranges the item list and ShowItems redraws the legends from it, so legends
    // still in the cells have to be in their items first.
    StoreLegend(0);
    switch (id) {
    case kUp:
        if (k < 2 || count < 2) return;
        // The move functions and ShowItems count from 0: row 3 is index 2, it goes to index 1,
        // which is k - 2, and is selected as row 2.
        CGS_MoveItemUp(items, offer, k - 1);
        ShowItems(k - 2);
        break;
    case kDown:
        if (k < 1 || k >= count) return;
        CGS_MoveItemDown(items, offer, k - 1);
        // One place down from index k - 1 is index k: row 3 moves to index 3 and is selected as
        // row 4.
        ShowItems(k);
        break;
    case kFirst:
        if (k < 2) return;
        CGS_MoveItemFirst(items, offer, k - 1);
        ShowItems(0);
        break;
    case kLast:
        if (k < 1 || k >= count) return;
        CGS_MoveItemLast(items, offer, k - 1);
        ShowItems(count - 1);
        break;
    }
}

void CGS_Edits::KindChosen(int kind) {
    if (!g_ || !sh_ || QGroup_Kind(g_) == kind) return;
    // Changed before the wizard buttons and pages are updated, since WizNext reads the kind from
    // the group.
    g_->options = (g_->options & ~QG_KIND) | uint32_t(kind);
    if (sh_->Wizard())
        RptDlg_WizButtons(sh_, true, WizNext(), sh_->IsKindPageVisited() != 0);
    sh_->SetKindPages();
}

void CGS_Edits::RescaleChosen() {
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    if (busy_ || !e) return;
    pui::Control& combo = Item(kRescale);
    const int i = combo.GetCurSel();
    // The rescale number travels as the combo entry's data, not its position. Without a selection
    // the item gets 0, and its cell is emptied.
    e->item.rescale = int16_t(i >= 0 ? combo.GetItemData(i) : 0);
    grid_.Grid()->SetValue(sel_, kColRescale, RescaleText(e->item.rescale));
}

// Mode 1 makes a new rescale from the item's scale; the other modes start from the item's present
// rescale and need one. A result of 0 or less leaves the item's number as it was.
void CGS_Edits::RunRescale(int mode) {
    QGRP_EDIT_ENTRY* e = Entry(sel_);
    if (!e) return;
    const int n = mode == 1 ? 0 : e->item.rescale;
    if (mode != 1 && n <= 0) return;
    const int got = Rescale_RunSheet(this, mode, n, mode == 1 ? Qst_GetRefScale(e->item.item) : 0);
    if (got > 0) e->item.rescale = int16_t(got);
    busy_ = true;
    // The combo is refilled in either case and takes the rescale number by address, so the cell is
    // written after it, from the number the item then holds.
    Dlg_FillRescaleCombo(&Item(kRescale), &e->item.rescale, e->item.item);
    grid_.Grid()->SetValue(sel_, kColRescale, RescaleText(e->item.rescale));
    busy_ = false;
    EnableItem(kMod, Item(kRescale).GetCount() > 1);
    EnableItem(kCpy, Item(kRescale).GetCount() > 1);
}
