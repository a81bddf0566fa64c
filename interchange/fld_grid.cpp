/*
 * Fills and reads a grid whose rows each stand for one answer field. AddRow stores the question,
 * part and box as decimal text in the last three columns and RowField parses them back, so the row
 * itself carries its field. Init comes first, as it sets the column count.
 */
#include "interchange/fld_grid.h"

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

void SetWidths(CDlgGridCntl& grid, bool names) {
    // Percentages for columns 1 to 7, each set adding up to 100: the name column's 20 comes from
    // the label (50 to 38) and the scale (38 to 30). The zeros hide the field columns.
    static const uint16_t kWithout[kCols] = {12, 0, 50, 38, 0, 0, 0};
    static const uint16_t kWith[kCols] = {12, 20, 38, 30, 0, 0, 0};
    grid.SetColWidthsPct(names ? kWith : kWithout, kCols);
}

// Blank cells parse as 0, the same as question 0, part 0, box 0.
void RowField(const CDlgGridCntl& grid, int row, int* q, int* part, int* box) {
    *q = std::atoi(grid.GetCellText(row, kColQ).c_str());
    *part = std::atoi(grid.GetCellText(row, kColQ + 1).c_str());
    *box = std::atoi(grid.GetCellText(row, kColQ + 2).c_str());
}

int AddRow(CDlgGridCntl& grid, QST_STORE* s, int q, int part, int box, int labelLen, int scaleMax) {
    pui::GridCtl& g = *grid.Grid();
    const int row = g.GetRowCount() + 1;
    g.SetRowCount(row);
    g.SetValue(row, kColQ, std::to_string(q));
    g.SetValue(row, kColQ + 1, std::to_string(part));
    g.SetValue(row, kColQ + 2, std::to_string(box));
    // The extra byte holds the terminator; zero filling leaves an empty label when there is no
    // store.
    std::vector<char> label(size_t(labelLen) + 1, 0);
    if (s) Qst_GetFldLabel(s, label.data(), labelLen, 1, q, part, box);
    g.SetValue(row, kColLabel, label.data());
    // Box 0 or 1 counts as the first; later boxes, other parts and header fields get no scale
    // text.
    if (s && q > 0 && part == 0 && box <= 1) {
        const SCALE_RCD* sc = Qst_GetScale(s, q);
        std::string name = sc && sc->name ? sc->name : "";
        if (scaleMax > 0 && name.size() > size_t(scaleMax)) name.resize(size_t(scaleMax));
        g.SetValue(row, kColScale, name);
    }
    return row;
}

} // namespace fldgrid
