// Output Bins: the ranges a scored group's number is sorted into, so that
// the group reports like a question with answers; their labels, legends
// and statistical values.
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report_dialogs/qgroup_sheet.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

namespace {

// The four radio buttons from kNoValues to kDescending must keep consecutive ids, because the page
// reaches them as kNoValues + k with k from 0 to 3.
enum : int {
    kEnable = 2441,
    kRangeText = 4181,
    kGrid = 2442,
    kLabelsBox = 4192,
    kLabelText = 4191,
    kLabel = 4172,
    kAutoLegends = 2453,
    kChangeBox = 4185,
    kAdd = 2443,
    kEdgeText = 4184,
    kEdge = 2444,
    kDelete = 2445,
    kValuesBox = 4186,
    kNoValues = 4187,
    kCustom = 4188,
    kAscending = 4189,
    kDescending = 4190,
};

// The value modes of the radio buttons, in their order.
constexpr int kModeOf[4] = {0, 3, 1, 2};

// The mode sits in the option bits from bit 3 up, so mode 3 is held as 24. In button order the
// modes are 0 for none, 3 for custom, 1 for ascending and 2 for descending, which is why kModeOf
// is needed.
int ValueModeOf(const QGROUP* g) {
    return g ? int((g->options & QG_BIN_VALUES) >> 3) : 0;
}

std::string Num(float v) {
    return Tally_IsEmptyValue(v) ? std::string("?") : RptDlg_Fmt("%g", double(v));
}

} // namespace

CGS_Outputs::CGS_Outputs() : CGS_Page(CGSDLG_OUTPUTS, 513) {
    On(pui::Notify::Clicked, kEnable, [this] {
        if (!g_ || !usable_) return;
        if (IsItemChecked(kEnable))
            g_->options |= QG_BINS;
        else
            g_->options &= ~QG_BINS;
        // Switching binning off only hides the controls; the bins stay in the edit context and
        // come back when it is switched on again.
        ShowControls();
    });
    On(pui::Notify::Clicked, kAutoLegends, [this] {
        QGRP_BIN_EDIT* b = Bins();
        if (!b) return;
        // The row is stored under the old setting. StoreRow takes legends from the grid only while
        // automatic is off, so storing after the switch would lose a legend just typed, or keep an
        // automatic one as if it had been typed.
        StoreRow();
        if (IsItemChecked(kAutoLegends))
            b->flags |= kQGrpAutoLegends;
        else
            b->flags &= ~kQGrpAutoLegends;
        ShowLegends();
    });
    for (int k = 0; k < 4; ++k)
        On(pui::Notify::Clicked, kNoValues + k, [this, k] { ValueMode(kModeOf[k]); });
    On(pui::Notify::Clicked, kAdd, [this] { AddBin(); });
    On(pui::Notify::Clicked, kDelete, [this] { DeleteBin(); });
    On(pui::Notify::Changed, kLabel, [this] { LabelChanged(); });
    // Moving sideways within the selected bin's row changes nothing; only another row stores the
    // old bin and loads the new one.
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (!busy_ && scaleutil::GridRow(lp) != sel_) Select(scaleutil::GridRow(lp));
        return intptr_t(0);
    });
    // A label edited in the grid cell is carried into the label box, because StoreRow takes the
    // label from the box and would otherwise put the old text back.
    OnMsg(GRID_MSG_ENDEDIT, [this](uintptr_t, intptr_t lp) {
        if (busy_ || scaleutil::GridRow(lp) != sel_ || scaleutil::GridCol(lp) != kColLabel)
            return intptr_t(0);
        busy_ = true;
        LoadLabelFromCell(grid_, sel_, kColLabel);
        busy_ = false;
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t lp) {
        QGRP_BIN_EDIT* b = Bins();
        // Enter on the last bin, or with none selected, is left to the grid, as there is no row to
        // go to.
        if ((lp & 0xFFFF) != pui::kKeyEnter || busy_ || !b || sel_ < 1 || sel_ >= b->count)
            return intptr_t(0);
        const int next = sel_ + 1;
        // The cursor is moved with busy_ up so that its message is ignored, and Select is then
        // called once by hand.
        busy_ = true;
        grid_.Grid()->SetCurrentCell(next, kColLabel);
        busy_ = false;
        Select(next);
        return intptr_t(1);
    });
    OnMsg(CTextEditDlg::kMsgFormatted, [this](uintptr_t, intptr_t) {
        if (sel_) CGS_ShadeCell(grid_.Grid(), sel_, kColLabel, true);
        return intptr_t(0);
    });
}

// Points into the sheet's own context, so the page has nothing to free; null when there is no
// sheet or context, which callers test.
QGRP_BIN_EDIT* CGS_Outputs::Bins() const {
    return sh_ && sh_->Ctx() ? &sh_->Ctx()->bins : nullptr;
}

bool CGS_Outputs::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 1);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(4);
    grid_.SetColumn(kColRange, "Bin Range", 0, -1);
    grid_.SetColumn(kColLabel, "Bin Label", 0, GRID_KIND_EDIT);
    grid_.SetColumn(kColLegend, "Legend", 1, GRID_KIND_EDIT);
    grid_.SetColumn(kColValue, "Value", 2, GRID_KIND_EDIT);
    AttachLabelBox(kLabel);
    return true;
}

bool CGS_Outputs::OnSetActive() {
    CGS_Page::OnSetActive();
    QGRP_BIN_EDIT* b = Bins();
    if (!g_ || !b) return true;
    // The refresh runs before anything is displayed, so the range text and the grid show the bins
    // as it leaves them.
    const int letter = QGroup_Refresh(g_, sh_->Items(), b, 2);
    // When this is false, StoreRow, AddBin and DeleteBin do nothing, so the hidden controls can't
    // alter the bins.
    usable_ = letter != QG_LETTER_WEIGHTS && letter != QG_LETTER_POINTS;
    if (letter == QG_LETTER_WEIGHTS)
        SetItemText(kRangeText, "Weights do not produce a usable answer to be binned.");
    else if (letter == QG_LETTER_POINTS)
        SetItemText(kRangeText, "Points do not produce a usable answer to be binned.");
    else
        SetItemText(kRangeText, (QGroup_Kind(g_) == QG_KIND_POINTS ? "Points totals can range from "
                                                                    : "Weighted sums can range from ") +
                                    Num(b->rawLow) + " to " + Num(b->rawHigh));
    sel_ = 0;
    ShowControls();
    if (!usable_) return true;
    CheckItem(kEnable, (g_->options & QG_BINS) ? 1 : 0);
    ShowBins(1);
    CheckItem(kAutoLegends, (b->flags & kQGrpAutoLegends) ? 1 : 0);
    const int mode = ValueModeOf(g_);
    for (int k = 0; k < 4; ++k)
        CheckItem(kNoValues + k, kModeOf[k] == mode ? 1 : 0);
    return true;
}

void CGS_Outputs::ShowControls() {
    // The enable box depends on usable_ alone, so binning can be switched on; everything else also
    // needs the option itself.
    const bool on = usable_ && g_ && (g_->options & QG_BINS);
    ShowItem(kEnable, usable_);
    for (int id : {kGrid, kLabelsBox, kLabelText, kLabel, kAutoLegends, kChangeBox, kAdd,
                   kEdgeText, kEdge, kDelete, kValuesBox, kNoValues, kCustom, kAscending,
                   kDescending})
        ShowItem(id, on);
}

void CGS_Outputs::ShowBins(int select) {
    pui::GridCtl* g = grid_.Grid();
    QGRP_BIN_EDIT* b = Bins();
    if (!g || !b) return;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    g->SetRowCount(b->count);
    for (int r = 1; r <= b->count; ++r) {
        char range[kQGrpTextMax + 1];
        QGroup_FmtBinRange(b, r - 1, range);
        const char* label = b->entries[r - 1].label;
        // The grid shows labels without their formatting. If the plain text differs from the
        // stored label, the cell is shaded to tell that there is more in it than the grid shows.
        const std::string plain = scaleutil::PlainOf(label, kQGrpTextMax);
        g->SetValue(r, kColRange, range);
        g->SetValue(r, kColLabel, plain);
        CGS_ShadeCell(g, r, kColLabel, plain != label);
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
    busy_ = false;
    // Both calls raise and lower busy_ themselves, so it is dropped first and raised again for the
    // cursor move below.
    ShowLegends();
    ShowValues();
    static const uint16_t kWidths[4] = {25, 55, 10, 10};
    grid_.SetColWidthsPct(kWidths, 4);
    if (select >= 1 && select <= b->count) {
        busy_ = true;
        g->SetCurrentCell(select, kColLabel);
        busy_ = false;
    }
    // The label box still holds the text of the bin shown before. With sel_ at 0, the StoreRow
    // inside Select does nothing; otherwise that text would be written over whichever bin now has
    // the old row number.
    sel_ = 0;
    Select(select);
}

// A bin's own legend is used when automatic is off and it has one. Otherwise the row number gives
// a default legend, and the last bin gets "na".
void CGS_Outputs::ShowLegends() {
    pui::GridCtl* g = grid_.Grid();
    QGRP_BIN_EDIT* b = Bins();
    if (!g || !b) return;
    const bool automatic = b->flags & kQGrpAutoLegends;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    for (int r = 1; r <= b->count; ++r) {
        const QGRP_BIN_ENTRY& e = b->entries[r - 1];
        // Bins keep two legend characters without a terminator; the third byte here supplies it.
        char legend[3] = {};
        if (!automatic && e.legend[0]) {
            legend[0] = e.legend[0];
            legend[1] = e.legend[1];
        } else if (r < b->count) {
            Scale_MakeDefLegend(r, nullptr, legend);
        } else {
            std::memcpy(legend, "na", 3);
        }
        g->SetValue(r, kColLegend, legend);
        CGS_ShadeCell(g, r, kColLegend, automatic);
    }
    grid_.RestoreReadOnly(saved);
    busy_ = false;
}

// Counted values are worked out for display and not stored. With four bins, ascending shows 1, 2,
// 3 and descending 3, 2, 1, the last bin staying blank in both; custom values may be given to the
// last bin too.
void CGS_Outputs::ShowValues() {
    pui::GridCtl* g = grid_.Grid();
    QGRP_BIN_EDIT* b = Bins();
    if (!g || !b) return;
    const int mode = ValueModeOf(g_);
    const int n = b->count;
    busy_ = true;
    const int saved = grid_.UnlockReadOnly();
    for (int r = 1; r <= n; ++r) {
        std::string v;
        if (mode == 1 && r < n)
            v = std::to_string(r);
        else if (mode == 2 && r < n)
            v = std::to_string(n - r);
        else if (mode == 3 && !Tally_IsEmptyValue(b->entries[r - 1].value))
            v = RptDlg_Fmt("%g", double(b->entries[r - 1].value));
        g->SetValue(r, kColValue, v);
        CGS_ShadeCell(g, r, kColValue, mode != 3);
    }
    grid_.RestoreReadOnly(saved);
    busy_ = false;
}

// Label, legend and value edits reach the bin here, so this has to run before sel_, the legend
// flag, the value mode or the list of bins changes. With no bin selected it does nothing.
void CGS_Outputs::StoreRow() {
    QGRP_BIN_EDIT* b = Bins();
    pui::GridCtl* g = grid_.Grid();
    if (!usable_ || !b || !g || sel_ < 1 || sel_ > b->count) return;
    QGRP_BIN_ENTRY& e = b->entries[sel_ - 1];
    const std::string label = CGS_CleanLabel(scaleutil::ReadRich(Rich(kLabel), 0));
    // A change of case alone does not mark the label as typed, though the new spelling is still
    // copied below.
    if (strcasecmp(label.c_str(), e.label) != 0) e.flags |= kQGrpBinTyped;
    std::snprintf(e.label, sizeof e.label, "%s", label.c_str());
    // Whatever the cell shows is kept, so a default legend displayed for a bin without one becomes
    // its own once the row is stored. At most two characters are taken, and a blank cell clears
    // both.
    if (!(b->flags & kQGrpAutoLegends)) {
        const std::string t = scaleutil::Trim(grid_.GetCellText(sel_, kColLegend));
        e.legend[0] = t.size() > 0 ? t[0] : 0;
        e.legend[1] = t.size() > 1 ? t[1] : 0;
    }
    if (ValueModeOf(g_) == 3) {
        e.value = Scale_ParseNumber(grid_.GetCellText(sel_, kColValue).c_str());
        // Text that is not a number leaves the bin without a value, and the cell is blanked to
        // match.
        if (Tally_IsEmptyValue(e.value)) {
            busy_ = true;
            const int saved = grid_.UnlockReadOnly();
            g->SetValue(sel_, kColValue, "");
            grid_.RestoreReadOnly(saved);
            busy_ = false;
        }
    }
}

void CGS_Outputs::Select(int row) {
    QGRP_BIN_EDIT* b = Bins();
    if (!b) return;
    // Stores the bin being left, while sel_ still names it.
    StoreRow();
    sel_ = row >= 1 && row <= b->count ? row : 0;
    // Loading the box changes its text; busy_ keeps LabelChanged from treating that as typing.
    busy_ = true;
    scaleutil::LoadRich(Rich(kLabel), sel_ ? b->entries[sel_ - 1].label : "", 0);
    busy_ = false;
    EnableItem(kLabel, sel_ > 0);
}

// Typing is mirrored in the grid cell at once, but the bin itself gets the label only when
// StoreRow runs.
void CGS_Outputs::LabelChanged() {
    pui::GridCtl* g = grid_.Grid();
    QGRP_BIN_EDIT* b = Bins();
    if (busy_ || !g || !b || !sel_ || g->IsReadOnly()) return;
    std::string shown;
    const bool enter = CGS_TypedLabel(Rich(kLabel), &shown);
    busy_ = true;
    g->SetValue(sel_, kColLabel, shown);
    busy_ = false;
    if (!enter) return;
    // Enter: the label is kept and the next bin's comes into the box.
    StoreRow();
    // On the last bin Enter stays where it is and reloads the label just stored.
    const int next = sel_ < b->count ? sel_ + 1 : sel_;
    busy_ = true;
    g->SetCurrentCell(next, kColLabel);
    busy_ = false;
    // The row is already stored, so Select is kept from storing it a second time.
    sel_ = 0;
    Select(next);
    GotoItem(kLabel);
}

void CGS_Outputs::AddBin() {
    QGRP_BIN_EDIT* b = Bins();
    if (!usable_ || !b) return;
    const float x = Scale_ParseNumber(GetItemText(kEdge).c_str());
    if (Tally_IsEmptyValue(x)) {
        pui::MessageBox(this, "Please type a new bin edge and try adding again.", "Groups",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // The current label must be saved before the insertion, which can shift the bins and leave
    // sel_ naming a different one.
    StoreRow();
    SetItemText(kEdge, "");
    const int at = QGroup_AddEditBin(b, x);
    // The new bin's index is 0-based and grid rows count from 1.
    ShowBins(at + 1);
}

void CGS_Outputs::DeleteBin() {
    QGRP_BIN_EDIT* b = Bins();
    // The last bin can't be deleted; it is the one shown as "na".
    if (!usable_ || !b || sel_ < 1 || sel_ >= b->count) return;
    const int r = sel_;
    sel_ = 0; // the row goes: nothing of it is stored
    QGroup_BinDelete(b, r);
    // The row number is kept, so the bin that followed is selected next, capped at the last row.
    ShowBins(std::min<int>(r, b->count));
}

void CGS_Outputs::ValueMode(int mode) {
    if (!g_ || ValueModeOf(g_) == mode) return;
    // StoreRow reads the value cell only in custom mode. It therefore runs before the mode
    // changes: leaving custom keeps the number just typed, and entering custom does not take over
    // a counted one.
    StoreRow();
    g_->options = (g_->options & ~QG_BIN_VALUES) | (uint32_t(mode) << 3);
    ShowValues();
}

bool CGS_Outputs::Store() {
    // Other bins were stored as the selection left them, so only the current one is outstanding.
    StoreRow();
    return true;
}
