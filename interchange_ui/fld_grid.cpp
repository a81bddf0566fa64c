/*
 * Provides the grid handling that the field pages share, with no state of its own: everything is
 * kept in the grid passed in. Init and SetWidths lay out the columns, and AddRow then appends the
 * rows. Each row carries its answer field as numbers in the hidden columns, which RowField reads
 * back, so UpdateRows can tell its callback which field a row stands for. Changes to existing rows
 * unlock the read-only cells and restore the lock afterwards.
 */
#include "interchange_ui/fld_grid.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "resources/gdix_icons.h"

namespace fldgrid {

void Init(CDlgGridCntl& grid, pui::Control& cpy, pui::Control& ins, pui::Control& mod,
          pui::Control& del) {
    grid.Grid()->SetColCount(kCols);
    for (int c = kColQ; c <= kCols; ++c)
        grid.SetColumn(c, "", 0, GRID_KIND_STATIC);
    grid.SetColumn(kColName, "Field Name", 0, GRID_KIND_STATIC);
    grid.SetColumn(kColLabel, "Question", 0, GRID_KIND_STATIC);
    grid.SetColumn(kColScale, "Its Scale", 0, GRID_KIND_STATIC);
    cpy.SetImage(GDIx_iconCamera());
    ins.SetImage(GDIx_iconInsV());
    mod.SetImage(GDIx_iconModH());
    del.SetImage(GDIx_iconDelV());
}

// Each table adds up to 100. Showing the 20 percent name column takes 12 from the question and 8
// from the scale, and the zero widths hide the answer-field columns.
void SetWidths(CDlgGridCntl& grid, bool names) {
    static const uint16_t kWithout[kCols] = {12, 0, 50, 38, 0, 0, 0};
    static const uint16_t kWith[kCols] = {12, 20, 38, 30, 0, 0, 0};
    grid.SetColWidthsPct(names ? kWith : kWithout, kCols);
}

void RowField(const CDlgGridCntl& grid, int row, int* q, int* part, int* box) {
    *q = std::atoi(grid.GetCellText(row, kColQ).c_str());
    *part = std::atoi(grid.GetCellText(row, kColQ + 1).c_str());
    *box = std::atoi(grid.GetCellText(row, kColQ + 2).c_str());
}

// Rows count from 1, so the new row's number is the old count plus one.
int AddRow(CDlgGridCntl& grid, QST_STORE* s, int q, int part, int box, int labelLen, int scaleMax) {
    pui::GridCtl& g = *grid.Grid();
    const int row = g.GetRowCount() + 1;
    g.SetRowCount(row);
    g.SetValue(row, kColQ, std::to_string(q));
    g.SetValue(row, kColQ + 1, std::to_string(part));
    g.SetValue(row, kColQ + 2, std::to_string(box));
    // The extra byte holds the terminating null, and the zero fill leaves an empty label when
    // there is no store.
    std::vector<char> label(size_t(labelLen) + 1, 0);
    if (s) Qst_GetFldLabel(s, label.data(), labelLen, 1, q, part, box);
    g.SetValue(row, kColLabel, label.data());
    // Box 0 or 1 of part 0 is a question's first field; later parts and boxes leave the scale cell
    // blank so that the name appears once per question.
    if (s && q > 0 && part == 0 && box <= 1) {
        const SCALE_RCD* sc = Qst_GetScale(s, q);
        std::string name = sc && sc->name ? sc->name : "";
        if (scaleMax > 0 && name.size() > size_t(scaleMax)) name.resize(size_t(scaleMax));
        g.SetValue(row, kColScale, name);
    }
    return row;
}

int ListNamingStyles(pui::Control& combo, QST_STORE* s, int split, bool none, int current) {
    combo.ResetContent();
    if (!s) return -1;
    if (none) combo.AddString("None", 0);
    int style = 0, chosen = -1;
    // The style variable is both the cursor of the walk and the number stored with the entry, so
    // it must not be changed inside the loop.
    while (Qst_NextNamingStyle(s, &style, split)) {
        const char* name = Qst_GetNamingStyleName(s, style);
        const int i = combo.AddString(name ? name : "", style);
        if (style == current) chosen = i;
    }
    combo.SetCurSel(chosen);
    return chosen;
}

void UpdateRows(CDlgGridCntl& grid, const std::function<void(int, int, int, int)>& fn) {
    pui::GridCtl& g = *grid.Grid();
    // The earlier lock state is kept and put back, not simply switched on, so a grid that was
    // already unlocked stays so.
    const int saved = grid.UnlockReadOnly();
    g.BeginUpdate();
    for (int r = 1; r <= g.GetRowCount(); ++r) {
        int q, part, box;
        RowField(grid, r, &q, &part, &box);
        fn(r, q, part, box);
    }
    g.EndUpdate();
    grid.RestoreReadOnly(saved);
}

void FillNext(CDlgGridCntl& grid, int (*number)(const std::string& cell)) {
    pui::GridCtl& g = *grid.Grid();
    int row = 0, col = 0;
    if (!g.GetCurrentCell(row, col) || row < 1 || row > g.GetRowCount()) return;
    int n = 0;
    // Walks upward past blank and non-positive cells. With 3 two rows above and a blank between,
    // the current row gets 4; with nothing positive above, it gets 1.
    for (int r = row - 1; r >= 1 && n <= 0; --r)
        n = number(grid.GetCellText(r, kColOwn));
    if (n < 0) n = 0;
    const int saved = grid.UnlockReadOnly();
    g.SetValue(row, kColOwn, std::to_string(n + 1));
    grid.RestoreReadOnly(saved);
    // On the last row the current cell stays where it is.
    if (row < g.GetRowCount()) g.SetCurrentCell(row + 1, kColOwn);
}

} // namespace fldgrid
