// The seven-column field grid of the import and export field pages: the
// page's own column 1 (the source field, or whether the field is exported),
// the field name, the question's label, its scale, and three hidden columns
// holding the answer field (question, part, box).
#pragma once

#include <functional>
#include <string>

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

// Fills a combo with the naming styles of the store for the split-boxes
// setting (the built-in styles, then the sets in use), each with its number
// as item data, after "None" (data 0) when none is set, and selects current.
// The index selected, -1 when current is not listed.
int ListNamingStyles(pui::Control& combo, QST_STORE* s, int split, bool none, int current);
// Changes every row in one update of the grid, read-only cells included:
// fn(row, question, part, box).
void UpdateRows(CDlgGridCntl& grid, const std::function<void(int, int, int, int)>& fn);
// Fill Next: the current row's column-1 cell gets one more than the nearest
// positive number above it (read by number, 0 for none), and the next row
// becomes current.
void FillNext(CDlgGridCntl& grid, int (*number)(const std::string& cell));

} // namespace fldgrid
