// Weighting: each item's answers mapped into a score range ("Low To" to
// "High To") with a weight; how items without values count, how many items
// need values, and the range the weighted sum is stretched into.
#include "editing/scale_util.h"
#include "questionnaire/numfmt.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report_dialogs/qgroup_sheet.h"

#include <string>

namespace {

enum : int {
    kGrid = 2448,
    kAsLow = 2079,
    kAsHigh = 2449,
    kRemove = 2082,
    kRequired = 2454,
    kTotal = 4178,
    kRange = 2450,
    kMakeLow = 2451,
    kMakeHigh = 2452,
};

// Items with one of these flags get blank, shaded cells and refuse edits. A flag added here needs
// a text in ProblemText too, or the grid would open cells whose edits CellEdited then drops.
constexpr uint32_t kProblems =
    QGI_REFERS_NOTHING | QGI_RESCALE_MISFIT | QGI_MULTI | QGI_UNORDERED | QGI_LOOPS_BACK;

// The first problem of an item, in the order the page names them.
const char* ProblemText(uint32_t flags) {
    if (flags & QGI_REFERS_NOTHING) return "No question in item";
    if (flags & QGI_RESCALE_MISFIT) return "Rescale mismatch";
    if (flags & QGI_MULTI) return "Multi-answer scale/rescale";
    if (flags & QGI_UNORDERED) return "No values from scale/rescale";
    if (flags & QGI_LOOPS_BACK) return "Circular reference item";
    return nullptr;
}

std::string Num(float v) {
    return Tally_IsEmptyValue(v) ? std::string() : RptDlg_Fmt("%g", double(v));
}

} // namespace

CGS_Wgts::CGS_Wgts() : CGS_Page(CGSDLG_WGTS, 511) {
    On(pui::Notify::Clicked, kAsLow, [this] { Missing(0); });
    On(pui::Notify::Clicked, kAsHigh, [this] { Missing(1); });
    On(pui::Notify::Clicked, kRemove, [this] { Missing(2); });
    OnMsg(GRID_MSG_ENDEDIT, [this](uintptr_t, intptr_t lp) {
        // The guard keeps edit notices that arrive while the page fills its own grid from being
        // stored as typed values.
        if (!busy_) CellEdited(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
}

bool CGS_Wgts::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(5);
    grid_.SetColumn(kColItem, "Item", 0, -1);
    grid_.SetColumn(kColRaw, "Raw Answers", 0, -1);
    grid_.SetColumn(kColLow, "Low To", 2, GRID_KIND_EDIT);
    grid_.SetColumn(kColHigh, "High To", 2, GRID_KIND_EDIT);
    grid_.SetColumn(kColWeight, "Weight", 2, GRID_KIND_EDIT);
    return true;
}

bool CGS_Wgts::OnSetActive() {
    // Set before the base call, which reads this bit through IsKindPageVisited to set the wizard's
    // buttons; set later, it would not count until another page is shown.
    if (sh_ && sh_->Wizard()) sh_->State() |= CGS::kSeenWeights;
    CGS_Page::OnSetActive();
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    pui::GridCtl* g = grid_.Grid();
    if (!g_ || !items || !g) return true;
    // Comes before the flags, raw ranges and count are read, since other pages work on the same
    // items.
    QGroup_Refresh(g_, items, sh_->Ctx() ? &sh_->Ctx()->bins : nullptr, 1);
    const int rule = int((g_->options & QG_MISSING) >> 6);
    // Rule 0 is kAsLow, 1 is kAsHigh and 2 is kRemove; another value shows as kAsLow.
    CheckRadio(kAsLow, kRemove, rule == 1 ? kAsHigh : rule == 2 ? kRemove : kAsLow);
    CGS_FillMinAnswered(Item(kRequired), g_, items->count);

    // The fill writes to locked cells too, so the grid is unlocked for it and locked again before
    // busy_ is cleared.
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    g->SetRowCount(items->count);
    for (int r = 1; r <= items->count; ++r) {
        QGRP_EDIT_ENTRY& e = items->entries[r - 1];
        QGROUP_ITEM& it = e.item;
        char text[kQGrpTextMax + 1];
        QGroup_EditEntryText(&e, text);
        g->SetValue(r, kColItem, text);
        const char* problem = ProblemText(it.flags & kProblems);
        if (problem) {
            g->SetValue(r, kColRaw, problem);
        } else {
            g->SetValue(r, kColRaw, Num(it.lowValue) + " to " + Num(it.highValue));
            // A new item starts at its raw range with a weight of 1.
            if (Tally_IsEmptyValue(it.lowScore)) it.lowScore = it.lowValue;
            // Each field is filled on its own, so a score already set is kept. With raw answers 1
            // to 5 and a Low To of 0, High To becomes 5. The defaults go into the item itself, so
            // showing the page is enough to set them.
            if (Tally_IsEmptyValue(it.highScore)) it.highScore = it.highValue;
            if (Tally_IsEmptyValue(it.weight)) it.weight = 1;
        }
        // The order must match the columns from kColLow to kColWeight, because the column number
        // picks the value.
        const float cells[3] = {it.lowScore, it.highScore, it.weight};
        for (int c = kColLow; c <= kColWeight; ++c) {
            // An item with a problem shows blanks, but its stored scores and weight are left alone
            // and reappear once the problem is gone.
            g->SetValue(r, c, problem ? std::string() : Num(cells[c - kColLow]));
            CGS_ShadeCell(g, r, c, problem != nullptr);
        }
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
    busy_ = false;
    static const uint16_t kWidths[5] = {40, 30, 10, 10, 10};
    grid_.SetColWidthsPct(kWidths, 5);
    SetItemText(kMakeLow, Num(g_->targetLow));
    SetItemText(kMakeHigh, Num(g_->targetHigh));
    ShowTotals();
    return true;
}

void CGS_Wgts::CellEdited(int row, int col) {
    QGRP_ITEM_EDIT* items = sh_ ? sh_->Items() : nullptr;
    // Grid rows count from 1 and entries from 0, so row 1 is entry 0; headings and the two text
    // columns are turned away here.
    if (!items || row < 1 || row > items->count || col < kColLow || col > kColWeight) return;
    QGROUP_ITEM& it = items->entries[row - 1].item;
    if (it.flags & kProblems) return;
    // The value goes straight into the item, which is why Store does not read the grid. Low To is
    // not compared with High To, so 5 and 1 are kept in that order.
    const float v = Scale_ParseNumber(grid_.GetCellText(row, col).c_str());
    (col == kColLow ? it.lowScore : col == kColHigh ? it.highScore : it.weight) = v;
    ShowTotals();
}

// A total weight of 0 leaves nothing to divide by: the sum's range is then
// unknown, as with a weight left blank.
void CGS_Wgts::ShowTotals() {
    float total = 0, low = 0, high = 0;
    QGroup_GetWeightedRange(g_, sh_ ? sh_->Items() : nullptr, &total, &low, &high);
    SetItemText(kTotal, Tally_IsEmptyValue(total)
                            ? std::string("Total Weights = ?")
                            : RptDlg_Fmt("Total Weights = %g", double(total)));
    // One unknown end is enough to show both as question marks.
    SetItemText(kRange, Tally_IsEmptyValue(low) || Tally_IsEmptyValue(high)
                            ? std::string("Raw weighted sum ranges ? to ?")
                            : RptDlg_Fmt("Raw weighted sum ranges %g to %g", double(low),
                                         double(high)));
}

void CGS_Wgts::Missing(int rule) {
    // The old rule is cleared before the new one is set, and the other options stay: rule 2 sets 2
    // << 6, which is 128.
    if (g_) g_->options = (g_->options & ~QG_MISSING) | (uint32_t(rule) << 6);
}

// Reads back just the drop-down and the two range boxes, since cells and radio buttons are stored
// as they change. It does not refuse, so the page can be left with whatever the boxes hold.
bool CGS_Wgts::Store() {
    if (!g_) return true;
    CGS_StoreMinAnswered(Item(kRequired), g_);
    g_->targetLow = Scale_ParseNumber(GetItemText(kMakeLow).c_str());
    g_->targetHigh = Scale_ParseNumber(GetItemText(kMakeHigh).c_str());
    return true;
}
