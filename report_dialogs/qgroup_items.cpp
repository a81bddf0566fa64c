// Select Items: the group's name and the grid of every question and group
// with a tick for those in the group; the item-order moves, which Edit
// Items shares.
#include "editing/scale_util.h"
#include "project/projutil.h"
#include "report/itemref.h"
#include "report/rpt_util.h"
#include "report/qgroup.h"
#include "report_dialogs/qgroup_sheet.h"
#include "util/ptc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum : int {
    kName = 2435,
    kGrid = 2484,
    kSortBox = 4633,
    kByQuestion = 4168,
    kByScale = 4169,
    kByItem = 4170,
    kMoveBox = 4180,
    kUp = 3318,
    kDown = 3950,
    kFirst = 4164,
    kLast = 4165,
    kReorderQuestions = 4166,
    kReorderScales = 4167,
    kUndo = 4171,
    kAutoNote = 4181,
};

// Positions of the offered entries follow the item list after a move.
void Renumber(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer) {
    if (!items || !offer) return;
    for (int i = 0; i < items->count; ++i) {
        // An item whose offered index lies outside the list has no entry to update and is passed
        // over.
        const int k = items->entries[i].offered;
        if (k >= 0 && k < offer->count) offer->entries[k].position = int16_t(i + 1);
    }
}

// Moves entry from to place to (both 0-based), the entries between shifting.
void MoveEntry(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int from, int to) {
    QGRP_EDIT_ENTRY* e = items->entries;
    QGRP_EDIT_ENTRY keep;
    // The entry moves as raw bytes, so the points array it refers to goes along with it and is
    // neither copied nor freed. It must be saved first, because the shift overwrites its place.
    std::memcpy(static_cast<void*>(&keep), &e[from], sizeof keep);
    if (from < to)
        std::memmove(static_cast<void*>(&e[from]), &e[from + 1], sizeof keep * size_t(to - from));
    else
        std::memmove(static_cast<void*>(&e[to + 1]), &e[to], sizeof keep * size_t(from - to));
    std::memcpy(static_cast<void*>(&e[to]), &keep, sizeof keep);
    Renumber(items, offer);
}

bool HasItems(const QGRP_ITEM_EDIT* items) {
    return items && items->entries && items->count > 0;
}

} // namespace

// The index n is 0-based here and in the three moves below, and one that can't move is ignored.
// Index 0 has nothing above it, so the range starts at 1. Without an offer list the items still
// move, but no positions are updated.
void CGS_MoveItemUp(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n) {
    if (HasItems(items) && n >= 1 && n <= items->count - 1) MoveEntry(items, offer, n, n - 1);
}

// The last item, at count - 1, has nowhere to go, so count - 2 is the highest index accepted; a
// list of one item accepts none.
void CGS_MoveItemDown(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n) {
    if (HasItems(items) && n >= 0 && n <= items->count - 2) MoveEntry(items, offer, n, n + 1);
}

void CGS_MoveItemFirst(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n) {
    if (HasItems(items) && n >= 1 && n <= items->count - 1) MoveEntry(items, offer, n, 0);
}

void CGS_MoveItemLast(QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer, int n) {
    if (HasItems(items) && n >= 0 && n <= items->count - 2)
        MoveEntry(items, offer, n, items->count - 1);
}

CGS_Items::CGS_Items() : CGS_Page(CGSDLG_ITEMS, 508) {
    On(pui::Notify::Clicked, kByQuestion, [this] { FillGrid(0); });
    On(pui::Notify::Clicked, kByScale, [this] { FillGrid(1); });
    On(pui::Notify::Clicked, kByItem, [this] { FillGrid(2); });
    // The id is captured by value, since the handler runs long after the loop variable is gone.
    for (int id : {kUp, kDown, kFirst, kLast})
        On(pui::Notify::Clicked, id, [this, id] { Move(id); });
    On(pui::Notify::Clicked, kReorderQuestions, [this] { Reorder(false); });
    On(pui::Notify::Clicked, kReorderScales, [this] { Reorder(true); });
    // The row is remembered for the move buttons. A read-only group has those buttons hidden, so
    // its cursor moves are ignored.
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (filling_ || !sh_ || sh_->ReadOnly() || grid_.IsReadOnlyLocked()) return intptr_t(0);
        row_ = scaleutil::GridRow(lp);
        col_ = scaleutil::GridCol(lp);
        UpdateButtons();
        return intptr_t(0);
    });
    // The filling_ flag is up while the page writes cells itself, so that a tick set by
    // ShowMembership is not taken for a click and made to add or remove an item.
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (filling_) return intptr_t(0);
        if (scaleutil::GridCol(lp) == kColIn) BoxClicked(scaleutil::GridRow(lp));
        return intptr_t(0);
    });
}

bool CGS_Items::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(6);
    grid_.SetColumn(kColLabel, "Questions and Groups", 0, -1);
    grid_.SetColumn(kColScale, "Scales", 0, -1);
    grid_.SetColumn(kColIn, "In Group", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColItem, "Items", 0, -1);
    // The last two columns are bookkeeping, given no width by FillGrid: the row's index in the
    // offer list and its item's 0-based position in the group.
    grid_.SetColumn(kColOffer, "", 2, -1);
    grid_.SetColumn(kColPos, "", 2, -1);
    if (sh_ && sh_->ReadOnly()) {
        for (int id : {kMoveBox, kUp, kDown, kFirst, kLast, kReorderQuestions, kReorderScales,
                       kUndo, kSortBox, kByQuestion, kByScale, kByItem})
            ShowItem(id, false);
        ShowItem(kAutoNote, true);
        SetItemText(kAutoNote,
                    RptDlg_Fmt("This Group is automatically maintained to always have the "
                               "questions in Grid %d.",
                               g_ ? int(g_->grid) : 0));
    }
    return true;
}

// The grid is refilled at each visit in the order last chosen, so that changes made to the items
// on another page show up here.
bool CGS_Items::OnSetActive() {
    CGS_Page::OnSetActive();
    SetItemText(kName, g_ && g_->name ? g_->name : "");
    EnableItem(kName, !(sh_ && sh_->ReadOnly()));
    FillGrid(order_);
    return true;
}

// Order 1 follows the offer list's own order array, order 2 puts the group's items first in their
// sequence, and anything else gives the plain question order. Order 1 without an order array also
// falls back to question order.
void CGS_Items::FillGrid(int order) {
    pui::GridCtl* g = grid_.Grid();
    QGRP_OFFER_LIST* offer = sh_ ? sh_->Offer() : nullptr;
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!g || !offer || !items) return;
    order_ = order;
    std::vector<int> rows;
    const int n = offer->count;
    if (order == 1 && offer->order) {
        for (int j = 0; j < n; ++j)
            rows.push_back(offer->order[j]);
    } else if (order == 2) {
        // With six entries offered and a group holding offers 4 and 1, the rows become 4, 1, 0, 2,
        // 3, 5: members first, then each entry whose position is 0 or less.
        for (int i = 0; i < items->count; ++i)
            rows.push_back(items->entries[i].offered);
        for (int k = 0; k < n; ++k)
            if (offer->entries[k].position <= 0) rows.push_back(k);
    } else {
        for (int k = 0; k < n; ++k)
            rows.push_back(k);
    }
    // The grid may be locked against editing, so it is opened for the fill and put back into its
    // former state at the end.
    const int saved = grid_.UnlockReadOnly();
    filling_ = true;
    g->BeginUpdate();
    g->SetRowCount(int(rows.size()));
    for (int r = 1; r <= int(rows.size()); ++r) {
        const QGRP_OFFER_ENTRY& o = offer->entries[rows[size_t(r - 1)]];
        // Rows are seldom in offer order, so each one carries its offer index as text;
        // ShowMembership and BoxClicked read it back to find the entry.
        g->SetValue(r, kColOffer, std::to_string(rows[size_t(r - 1)]));
        g->SetValue(r, kColLabel, o.label ? o.label : "");
        g->SetValue(r, kColScale, ItemRef_GroupNum(o.item) ? "" : (o.scaleText ? o.scaleText : ""));
    }
    g->EndUpdate();
    filling_ = false;
    // This must follow the loop above, since it looks up each row through the offer index just
    // written. It raises and lowers filling_ itself, which is why the flag is already down.
    ShowMembership(-1);
    static const uint16_t kWidths[6] = {30, 30, 10, 30, 0, 0};
    grid_.SetColWidthsPct(kWidths, 6);
    grid_.RestoreReadOnly(saved);
    UpdateButtons();
}

// Rewrites ticks, item texts and hidden positions from the offer list, leaving the rows where they
// are. The select argument is a 0-based position whose row becomes current; -1 leaves the cursor
// alone.
void CGS_Items::ShowMembership(int select) {
    pui::GridCtl* g = grid_.Grid();
    QGRP_OFFER_LIST* offer = sh_ ? sh_->Offer() : nullptr;
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    if (!g || !offer || !items) return;
    const int saved = grid_.UnlockReadOnly();
    filling_ = true;
    int pick = 0;
    for (int r = 1; r <= g->GetRowCount(); ++r) {
        const int k = std::atoi(g->GetValue(r, kColOffer).c_str());
        const int p = k >= 0 && k < offer->count ? offer->entries[k].position : 0;
        // The third item has p = 3, is stored as 2 and displayed as "3: ...". An entry outside the
        // group has p = 0 and is stored as -1, which CurrentPos passes on as "not in the group".
        g->SetValue(r, kColPos, std::to_string(p - 1));
        if (p > 0 && p <= items->count) {
            char text[kQGrpTextMax + 1];
            QGroup_EditEntryText(&items->entries[p - 1], text);
            g->SetValue(r, kColIn, "1");
            g->SetValue(r, kColItem, RptDlg_Fmt("%d: ", p) + RptDlg_CutEllipsis(text, 100));
        } else {
            g->SetValue(r, kColIn, "0");
            g->SetValue(r, kColItem, "");
        }
        if (select >= 0 && select == p - 1) pick = r;
    }
    filling_ = false;
    grid_.RestoreReadOnly(saved);
    // The cursor follows the item and not the grid line, so pressing the same button again moves
    // the same item further.
    if (pick) {
        row_ = pick;
        col_ = kColItem;
        g->SetCurrentCell(pick, kColItem);
    }
    UpdateButtons();
}

// Gives -1 both for no current row and for a row outside the group. The answer comes from the
// hidden cell, so ShowMembership has to run after each change to the list.
int CGS_Items::CurrentPos() const {
    pui::GridCtl* g = grid_.Grid();
    if (!g || row_ < 1 || row_ > g->GetRowCount()) return -1;
    return std::atoi(g->GetValue(row_, kColPos).c_str());
}

void CGS_Items::UpdateButtons() {
    if (!sh_ || sh_->ReadOnly()) return;
    QGRP_ITEM_EDIT* items = sh_->Items();
    const int count = items ? items->count : 0;
    const int a = CurrentPos();
    const bool current = a != -1 || (row_ >= 1 && grid_.Grid() && row_ <= grid_.Grid()->GetRowCount());
    // With three items, position 0 enables Down and Last, position 1 all four, and position 2 Up
    // and First; -1 disables them all.
    EnableItem(kUp, a > 0);
    EnableItem(kFirst, a > 0);
    EnableItem(kDown, current && a >= 0 && a < count - 1);
    EnableItem(kLast, current && a >= 0 && a < count - 1);
}

void CGS_Items::BoxClicked(int row) {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !sh_) return;
    if (sh_->ReadOnly()) {
        ShowMembership(-1); // the ticks of an automatic group stay as they are
        return;
    }
    QGRP_OFFER_LIST* offer = sh_->Offer();
    QGRP_ITEM_EDIT* items = sh_->Items();
    int select = -1;
    // By now the cell holds the state after the click, so anything but "1" means that the item was
    // just unticked.
    if (g->GetValue(row, kColIn) != "1") {
        const int pos = std::atoi(g->GetValue(row, kColPos).c_str());
        // The hidden cell is 0-based and the removal counts from 1, hence the added one. A row at
        // -1 has nothing to remove.
        if (pos >= 0) QGroup_EditRemoveItem(items, pos + 1, offer);
    } else {
        const int k = std::atoi(g->GetValue(row, kColOffer).c_str());
        // A positive result is the new item's 1-based position. Otherwise nothing is selected, and
        // the redraw below sets the tick back to what the offer list says.
        const int added = QGroup_EditAddItem(items, k, offer, this);
        if (added > 0) select = added - 1;
    }
    ShowMembership(select);
}

// The limits are tested again before each move, because ShowMembership is then told the item's new
// place and must not select a neighbour when nothing moved.
void CGS_Items::Move(int id) {
    if (!sh_ || sh_->ReadOnly()) return;
    QGRP_ITEM_EDIT* items = sh_->Items();
    QGRP_OFFER_LIST* offer = sh_->Offer();
    const int count = items ? items->count : 0;
    const int a = CurrentPos();
    switch (id) {
    case kUp:
        if (a <= 0 || count < 2) return;
        CGS_MoveItemUp(items, offer, a);
        ShowMembership(a - 1);
        break;
    case kDown:
        if (a < 0 || a >= count - 1) return;
        CGS_MoveItemDown(items, offer, a);
        ShowMembership(a + 1);
        break;
    case kFirst:
        if (a <= 0 || count < 2) return;
        CGS_MoveItemFirst(items, offer, a);
        ShowMembership(0);
        break;
    case kLast:
        if (a < 0 || a >= count - 1) return;
        CGS_MoveItemLast(items, offer, a);
        ShowMembership(count - 1);
        break;
    }
}

void CGS_Items::Reorder(bool byScale) {
    if (!sh_ || sh_->ReadOnly()) return;
    QGRP_ITEM_EDIT* items = sh_->Items();
    QGRP_OFFER_LIST* offer = sh_->Offer();
    if (!HasItems(items) || !offer) return;
    // The rank of each offered entry in the chosen order.
    std::vector<int> rank(size_t(offer->count), 0);
    // This inverts the order array: an order of 2, 0, 1 gives entry 2 rank 0, entry 0 rank 1 and
    // entry 1 rank 2. Without an order array each entry ranks by its own index.
    for (int j = 0; j < offer->count; ++j) {
        const int k = byScale && offer->order ? offer->order[j] : j;
        if (k >= 0 && k < offer->count) rank[size_t(k)] = j;
    }
    std::vector<QGRP_EDIT_ENTRY> sorted(items->entries, items->entries + items->count);
    // The sort works on a copy that is written back over the same array. Being stable, it leaves
    // items of equal rank in their present sequence.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QGRP_EDIT_ENTRY& a, const QGRP_EDIT_ENTRY& b) {
                         return rank[size_t(a.offered)] < rank[size_t(b.offered)];
                     });
    std::memcpy(static_cast<void*>(items->entries), sorted.data(),
                sizeof(QGRP_EDIT_ENTRY) * sorted.size());
    // Positions must be renewed before the grid is filled, since ShowMembership finds each row's
    // item through them.
    Renumber(items, offer);
    FillGrid(2);
}

bool CGS_Items::Store() {
    if (!g_ || (sh_ && sh_->ReadOnly())) return true;
    const std::string name = PtcTypedText(RptDlg_ItemText(this, kName, kQGrpTextMax));
    // An unchanged name returns early, so neither the stored block nor the option bit below is
    // touched.
    if (name == (g_->name ? g_->name : "")) return true;
    MORVELL_UTIL* u = rptutil::U();
    // The copy is made before the old name is freed; if there is no memory for it, the group keeps
    // its old name.
    char* copy = projutil::DupStr(u, name.c_str());
    if (!copy) return true;
    projutil::FreeBlk(u, g_->name);
    g_->name = copy;
    g_->options |= 1u << 10;
    return true;
}

void CGS_Items::OnOK() {
    // A group still without a kind becomes a scales group before the sheet closes; one that has a
    // kind keeps it.
    if (g_ && QGroup_Kind(g_) == 0) g_->options = (g_->options & ~QG_KIND) | QG_KIND_SCALES;
    CGS_Page::OnOK();
}

bool CGS_Items::OnWizardFinish() {
    return CGS_Page::OnWizardFinish();
}
