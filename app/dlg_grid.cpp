/*
 * Binds a grid item to its dialog: the grid's notices go out as dialog messages, and what the
 * dialog answers goes back to the grid. AttachToDlg has to come first, since until then the grid
 * pointer is null and the other methods do nothing or answer an empty default. Code that writes
 * cells from the program lifts the read-only lock first and puts it back afterwards with the value
 * it was given.
 */
#include "app/dlg_grid.h"

#include <cmath>
#include <vector>

namespace {
// The row fills the low word and the column the high one: row 3, column 2 gives 0x00020003. The
// cut to 16 bits keeps a negative index from spilling into the other half.
intptr_t RowCol(const pui::Event& e) {
    return intptr_t(uint32_t(uint16_t(e.row)) | (uint32_t(uint16_t(e.col)) << 16));
}
} // namespace

CDlgGridCntl::CDlgGridCntl() = default;
CDlgGridCntl::~CDlgGridCntl() = default;

void CDlgGridCntl::AttachToDlg(int itemId, pui::Dialog* dlg, int setupFlags, int optionFlag,
                               int keyForward) {
    if (!dlg) return;
    itemId_ = itemId;
    dlg_ = dlg;
    keyForward_ = keyForward;
    grid_ = &dlg->Grid(itemId);
    pui::GridCtl& g = *grid_;
    g.SetEditOnCurrent(true);
    g.SetKeyForwarding(keyForward != 0);
    if (setupFlags & 2) {
        g.HideRowHeaders(true);
    } else {
        // A header row 20 high allows row headers 24 wide; narrower ones keep their width.
        int narrow = int(g.GetHeaderRowHeight() * 1.2);
        if (g.GetRowHeaderWidth() > narrow) g.SetRowHeaderWidth(narrow);
    }
    (void)optionFlag;
    // Builds one handler per message. The handlers hold this object's address, so it must stay
    // alive and in place while the dialog can still raise events.
    auto send = [this](uint32_t msg) {
        return [this, msg](const pui::Event& e) {
            return dlg_->SendMessage(msg, uintptr_t(itemId_), RowCol(e));
        };
    };
    dlg->OnEvent(pui::Notify::GridCurCell, itemId, send(GRID_MSG_CURCELL));
    dlg->OnEvent(pui::Notify::GridEndEdit, itemId, send(GRID_MSG_ENDEDIT));
    dlg->OnEvent(pui::Notify::GridStore, itemId, send(GRID_MSG_STORE));
    dlg->OnEvent(pui::Notify::GridChanged, itemId, send(GRID_MSG_CHANGED));
    // The click notice comes from the event loop already (it is posted).
    dlg->OnEvent(pui::Notify::GridClick, itemId, send(GRID_MSG_CLICK));
    dlg->OnEvent(pui::Notify::GridKey, itemId, [this](const pui::Event& e) {
        // Zero leaves the key to the grid.
        if (!keyForward_) return intptr_t(0);
        return dlg_->SendMessage(GRID_MSG_KEY, uintptr_t(itemId_), intptr_t(uint16_t(e.value)));
    });
}

void CDlgGridCntl::SetColWidthsPct(const uint16_t* pct, int count) {
    if (!grid_ || !pct) return;
    pui::GridCtl& g = *grid_;
    int usable = g.GetClientWidth() - g.GetRowHeaderWidth();
    int sum = 0, last = -1;
    for (int i = 0; i < count; ++i) {
        sum += pct[i];
        if (pct[i] >= 1) last = i;
    }
    std::vector<int> widths(size_t(count), 0);
    int given = 0;
    for (int i = 0; i < count; ++i) {
        if (pct[i] < 1) continue;
        // With a sum of exactly 100 the last nonzero column takes what rounding left, less 2: 301
        // usable at 33, 33, 34 gives 99, 99 and 101. Any other sum rounds every column by itself.
        if (sum == 100 && i == last) {
            widths[i] = std::max(1, usable - given - 2);
        } else {
            widths[i] = int(std::lround(pct[i] / 100.0 * usable));
            given += widths[i];
        }
    }
    // Narrower columns first, then wider ones: the grid never needs a
    // horizontal scroll bar in between.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i) {
            int old = g.GetColWidth(i + 1);
            bool narrower = widths[i] < old;
            if ((pass == 0) == narrower) g.SetColWidth(i + 1, widths[i]);
        }
}

void CDlgGridCntl::SetColumn(int col, const char* header, int align, int kind) {
    if (!grid_) return;
    pui::GridCtl& g = *grid_;
    int saved = UnlockReadOnly();
    g.SetValue(0, col, header ? header : "");
    g.SetColAlign(col, align);
    using K = pui::GridCtl::CellKind;
    K k = K::Edit;
    // Negative kinds make the column read-only; an unknown positive one stays an ordinary edit
    // column.
    if (kind < 0)
        k = K::ReadOnly;
    else if (kind == GRID_KIND_STATIC)
        k = K::Static;
    else if (kind == GRID_KIND_CHECK)
        k = K::Check;
    else if (kind == GRID_KIND_DROPDOWN)
        k = K::DropDown;
    else if (kind == GRID_KIND_RADIO)
        k = K::Radio;
    g.SetColKind(col, k);
    RestoreReadOnly(saved);
}

std::string CDlgGridCntl::GetCellText(int row, int col) const {
    if (!grid_) return {};
    // During editing the typed text may not be stored yet, so it is taken from the edit.
    int r, c;
    if (grid_->IsEditing() && grid_->GetCurrentCell(r, c) && r == row && c == col)
        return grid_->GetEditText();
    return grid_->GetValue(row, col);
}

void CDlgGridCntl::SortByCol(int col, int descending) {
    if (grid_) grid_->SortByCol(col, descending != 0);
}

int CDlgGridCntl::IsReadOnlyLocked() const {
    return grid_ && grid_->IsReadOnly() ? 1 : 0;
}

int CDlgGridCntl::UnlockReadOnly() {
    if (!grid_) return 1;
    // 1 means the grid was writable already, so RestoreReadOnly leaves it so. Nested pairs
    // therefore work: the inner one gets 1 and only the outer one locks again.
    int wasOff = grid_->IsReadOnly() ? 0 : 1;
    grid_->SetReadOnly(false);
    return wasOff;
}

void CDlgGridCntl::RestoreReadOnly(int saved) {
    if (!grid_ || saved) return;
    grid_->SetReadOnly(true);
    grid_->Update();
}

void Dlg_SetGridShowColumn(CDlgGridCntl& grid, int flag) {
    pui::GridCtl* g = grid.Grid();
    if (!g) return;
    const int saved = grid.UnlockReadOnly();
    g->BeginUpdate();
    for (int r = 1; r <= g->GetRowCount(); ++r)
        g->SetValue(r, 2, flag ? "0" : "1");
    g->EndUpdate();
    grid.RestoreReadOnly(saved);
}
