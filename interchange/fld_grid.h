// The seven-column field grid of the import and export field pages: the
// page's own column 1 (the source field, or whether the field is exported),
// the field name, the question's label, its scale, and three hidden columns
// holding the answer field (question, part, box).
#pragma once

#include "app/dlg_grid.h"

struct QST_STORE;
namespace pui {
class Control;
}

namespace fldgrid {

enum : int { kColOwn = 1, kColName = 2, kColLabel = 3, kColScale = 4, kColQ = 5, kCols = 7 };

// Sets the columns up (column 1 is left to the page) and puts the copy,
// insert, modify and delete pictures on the name-set buttons.
void Init(CDlgGridCntl& grid, pui::Control& cpy, pui::Control& ins, pui::Control& mod,
          pui::Control& del);
// Column widths with or without the field-name column.
void SetWidths(CDlgGridCntl& grid, bool names);
// The answer field of a row.
void RowField(const CDlgGridCntl& grid, int row, int* q, int* part, int* box);
// Appends a row for an answer field with its label (at most labelLen
// characters) and, on a question's first field, its scale's name (at most
// scaleMax characters, 0 for no limit). The new row's number.
int AddRow(CDlgGridCntl& grid, QST_STORE* s, int q, int part, int box, int labelLen, int scaleMax);

} // namespace fldgrid
