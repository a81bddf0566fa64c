// The Answer Mapping page: every input row beside its output, with boxes
// that select inputs and one output, Combine, Split, both orders and the
// output moves.
#include "editing/scale_util.h"
#include "report/rescale.h"
#include "report_dialogs/rescale_dlg.h"

#include <cstring>

namespace {

enum : int {
    kGrid = 4126,
    kCombine = 3318,
    kSplit = 3950,
    kInputOrder = 4124,
    kOutputOrder = 4125,
    kUp = 4139,
    kDown = 4136,
    kFirst = 4137,
    kLast = 4138,
};

} // namespace

// Ties the buttons and grid messages to their handlers. The four move buttons share one handler,
// which receives the button's id.
CRsDlg_Mapping::CRsDlg_Mapping() : CRsDlg_Page(RSDLG_MAPPING, 389) {
    On(pui::Notify::Clicked, kCombine, [this] { Combine(); });
    On(pui::Notify::Clicked, kSplit, [this] { Split(); });
    On(pui::Notify::Clicked, kInputOrder, [this] {
        inputOrder_ = true;
        Refill(0);
    });
    On(pui::Notify::Clicked, kOutputOrder, [this] {
        inputOrder_ = false;
        Refill(0);
    });
    for (int id : {kUp, kDown, kFirst, kLast})
        On(pui::Notify::Clicked, id, [this, id] { Move(id); });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        // Changes that the page writes itself arrive while filling_ is set and must not be taken
        // for user clicks.
        if (filling_) return intptr_t(0);
        const int row = scaleutil::GridRow(lp), col = scaleutil::GridCol(lp);
        if (col == kColIn) InputBoxChanged(row);
        if (col == kColOut) OutputBoxChanged(row);
        return intptr_t(0);
    });
    // A click on a row's texts ticks the box beside them.
    OnMsg(GRID_MSG_CLICK, [this](uintptr_t, intptr_t lp) {
        const int row = scaleutil::GridRow(lp), col = scaleutil::GridCol(lp);
        if (filling_ || !grid_.Grid() || row < 1 || row > grid_.Grid()->GetRowCount())
            return intptr_t(0);
        if (col == kColLabel || col == kColOutput) {
            const int box = col == kColLabel ? kColIn : kColOut;
            // The click toggles the box. SetBox holds filling_ while it writes, so a change
            // message sent then is ignored and the handler has to be called directly below.
            SetBox(row, box, grid_.Grid()->GetValue(row, box) != "1");
            if (box == kColIn)
                InputBoxChanged(row);
            else
                OutputBoxChanged(row);
        }
        return intptr_t(0);
    });
}

bool CRsDlg_Mapping::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(6);
    grid_.SetColumn(kColIn, "Select", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColLabel, "Raw Answers", 0, -1);
    grid_.SetColumn(kColOutput, "Output Bins", 0, -1);
    grid_.SetColumn(kColOut, "Select", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColRow, "", 2, -1);
    grid_.SetColumn(kColOutPos, "", 2, -1);
    // The two hidden columns hold each line's row number and output position. The handlers need
    // them because the grid may be sorted by output and its line numbers then differ from the row
    // numbers.
    g->HideCol(kColRow, true);
    g->HideCol(kColOutPos, true);
    return true;
}

bool CRsDlg_Mapping::OnSetActive() {
    CRsDlg_Page::OnSetActive();
    // Unused outputs go before the grid is filled, so the positions it shows are already the final
    // ones.
    if (sh_) sh_->PruneOutputs();
    Refill(0);
    return true;
}

// Turns a grid line into a 1-based index into the sheet's rows. A blank cell gives 0, which
// callers must reject.
int CRsDlg_Mapping::RowOf(int gridRow) const {
    if (!grid_.Grid()) return 0;
    return std::atoi(grid_.Grid()->GetValue(gridRow, kColRow).c_str());
}

// Writes a box and its copy in inSel_ or outSel_ together. The totals selInputs_ and selOutput_
// are left to the caller.
void CRsDlg_Mapping::SetBox(int gridRow, int col, bool on) {
    const bool was = filling_;
    filling_ = true;
    grid_.Grid()->SetValue(gridRow, col, on ? "1" : "0");
    // The earlier state is restored instead of false, so a call made during a larger fill does not
    // end it.
    filling_ = was;
    std::vector<bool>& set = col == kColIn ? inSel_ : outSel_;
    if (gridRow >= 1 && gridRow <= int(set.size())) set[size_t(gridRow - 1)] = on;
}

// Rebuilds the whole grid in the chosen order and clears the selection. A selectOutput from 1 up
// to No Answer is then ticked on all its rows; 0 selects nothing.
void CRsDlg_Mapping::Refill(int selectOutput) {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !sh_) return;
    filling_ = true;
    g->BeginUpdate();
    const int n = int(sh_->rows.size());
    g->SetRowCount(n);
    std::vector<int> order;
    if (inputOrder_) {
        for (int i = 1; i <= n; ++i)
            order.push_back(i);
    } else {
        order = sh_->RowsByOutput();
    }
    const pui::Colour face = scaleutil::FaceColour();
    for (int r = 1; r <= int(order.size()); ++r) {
        const RS_INPUT_ROW& row = sh_->rows[size_t(order[size_t(r - 1)] - 1)];
        // A row without an output is shown under No Answer.
        const int out = row.output >= 1 ? row.output : sh_->NoAnswerPos();
        g->SetValue(r, kColIn, "0");
        g->SetValue(r, kColLabel, row.label);
        g->SetValue(r, kColOutput, sh_->GetOutputListText(out));
        g->SetValue(r, kColOut, "0");
        g->SetValue(r, kColRow, std::to_string(order[size_t(r - 1)]));
        g->SetValue(r, kColOutPos, std::to_string(out));
        g->SetCellColours(r, kColIn, 0, face);
        g->SetCellColours(r, kColOut, 0, face);
    }
    static const uint16_t kWidths[6] = {8, 42, 42, 8, 0, 0};
    grid_.SetColWidthsPct(kWidths, 6);
    g->EndUpdate();
    // The selection vectors need their new size before SetBox runs below, since it skips lines
    // beyond their end.
    inSel_.assign(size_t(n), false);
    outSel_.assign(size_t(n), false);
    selInputs_ = 0;
    selOutput_ = 0;
    filling_ = false;
    if (selectOutput >= 1 && selectOutput <= sh_->NoAnswerPos()) {
        for (int r = 1; r <= n; ++r)
            if (std::atoi(g->GetValue(r, kColOutPos).c_str()) == selectOutput) SetBox(r, kColOut, true);
        selOutput_ = selectOutput;
    }
    UpdateButtons();
}

void CRsDlg_Mapping::InputBoxChanged(int gridRow) {
    if (gridRow < 1 || gridRow > int(inSel_.size())) return;
    inSel_[size_t(gridRow - 1)] = grid_.Grid()->GetValue(gridRow, kColIn) == "1";
    // Counting afresh keeps the total right even if the same change is reported twice.
    selInputs_ = 0;
    for (bool b : inSel_)
        selInputs_ += b ? 1 : 0;
    UpdateButtons();
}

void CRsDlg_Mapping::OutputBoxChanged(int gridRow) {
    pui::GridCtl* g = grid_.Grid();
    if (gridRow < 1 || gridRow > int(outSel_.size())) return;
    const bool on = g->GetValue(gridRow, kColOut) == "1";
    const int out = std::atoi(g->GetValue(gridRow, kColOutPos).c_str());
    // At most one output is selected, always with all its rows.
    for (int r = 1; r <= int(outSel_.size()); ++r) {
        const bool mine = std::atoi(g->GetValue(r, kColOutPos).c_str()) == out;
        if (on && mine)
            SetBox(r, kColOut, true);
        else if (mine || outSel_[size_t(r - 1)])
            SetBox(r, kColOut, false);
    }
    selOutput_ = on ? out : 0;
    UpdateButtons();
}

// Sends the ticked inputs to the selected output, or to a new blank one when none is selected.
void CRsDlg_Mapping::Combine() {
    if (!sh_) return;
    int target = selOutput_;
    if (!target) {
        RS_OUTPUT o;
        o.stat = Scale_NoValue();
        // Inserting may shift No Answer, so the target is taken from the insert before any row is
        // changed.
        target = sh_->InsertOutput(o);
    }
    for (int r = 1; r <= int(inSel_.size()); ++r)
        if (inSel_[size_t(r - 1)]) {
            const int i = RowOf(r);
            if (i >= 1 && i <= int(sh_->rows.size())) sh_->rows[size_t(i - 1)].output = target;
        }
    // Outputs that lost their last row disappear here, and positions may change. The refill
    // therefore starts with no selection.
    sh_->PruneOutputs();
    Refill(0);
}

// Gives each ticked row, from either side, an output of its own that copies the row's label,
// legend and value.
void CRsDlg_Mapping::Split() {
    if (!sh_) return;
    std::vector<int> picked;
    std::vector<RS_OUTPUT> made;
    for (int r = 1; r <= int(inSel_.size()); ++r) {
        const int i = RowOf(r);
        if (!(inSel_[size_t(r - 1)] || outSel_[size_t(r - 1)]) || i < 1 ||
            i > int(sh_->rows.size()))
            continue;
        const RS_INPUT_ROW& row = sh_->rows[size_t(i - 1)];
        RS_OUTPUT o;
        o.label = row.label;
        std::memcpy(o.legend, row.legend, 2);
        o.stat = row.stat;
        made.push_back(o);
        picked.push_back(i);
    }
    // One output each, in the order the grid shows them.
    const int at = sh_->InsertOutputs(made.data(), int(made.size()));
    for (size_t k = 0; k < picked.size(); ++k)
        sh_->rows[size_t(picked[k] - 1)].output = at + int(k);
    sh_->PruneOutputs();
    Refill(0);
}

void CRsDlg_Mapping::Move(int id) {
    if (!sh_) return;
    int n = 0;
    // The first ticked line is enough, because all ticked output boxes belong to one output.
    for (int r = 1; r <= int(outSel_.size()) && !n; ++r)
        if (outSel_[size_t(r - 1)]) n = std::atoi(grid_.Grid()->GetValue(r, kColOutPos).c_str());
    if (!n) return;
    // The returned position is selected again, so the same output can be moved several times in a
    // row.
    Refill(sh_->MoveOutputButton(id, n));
}

void CRsDlg_Mapping::UpdateButtons() {
    if (!sh_) return;
    const int e = sh_->NoAnswerPos();
    // Combining needs two inputs, or one input and an output to receive it.
    EnableItem(kCombine, selInputs_ > 1 || (selInputs_ >= 1 && selOutput_));
    bool split = false;
    // Split is offered when one side alone has a selection. A selected output must hold at least
    // two rows, as a single row has nothing to separate.
    if ((!selInputs_ && selOutput_) || (selInputs_ && !selOutput_)) {
        const std::vector<int> counts = sh_->RowCounts();
        if (selOutput_)
            split = selOutput_ <= int(counts.size()) && counts[size_t(selOutput_ - 1)] >= 2;
        else
            for (int c : counts)
                split = split || c >= 2;
    }
    EnableItem(kSplit, split);
    EnableItem(kOutputOrder, inputOrder_);
    EnableItem(kInputOrder, !inputOrder_);
    // These ranges repeat the limits of the sheet's move methods. With No Answer at 5, outputs 2
    // to 4 can go up or first, and 1 to 3 can go down or last.
    EnableItem(kUp, selOutput_ > 1 && selOutput_ < e);
    EnableItem(kFirst, selOutput_ > 1 && selOutput_ < e);
    EnableItem(kDown, selOutput_ >= 1 && selOutput_ <= e - 2);
    EnableItem(kLast, selOutput_ >= 1 && selOutput_ <= e - 2);
}
