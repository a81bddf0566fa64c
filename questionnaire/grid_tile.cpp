// Grid tiles: walking rows and columns, the lookups of the current cell, the
// numbering of question cells and the tile's settings.
#include "questionnaire/grid_tile.h"

#include "questionnaire/grid_tile_int.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "util/packedstr.h"

#include <cstring>

using namespace gridtile;

namespace {

// Source codes passed along with error reports to tell which operation failed. Closely related
// functions share one, such as the three row tests.
enum : uint16_t {
    kSrcRestartRows = 0x3D70,
    kSrcRestartCols = 0x3D71,
    kSrcNextRow = 0x3D72,
    kSrcNextCol = 0x3D73,
    kSrcNextQstRow = 0x3D74,
    kSrcRowTest = 0x3D75,
    kSrcColTest = 0x3D76,
    kSrcCounts = 0x3D77,
    kSrcCellItems = 0x3D78,
    kSrcCellQst = 0x3D79,
    kSrcColScale = 0x3D7A,
    kSrcRptLabel = 0x3D7B,
    kSrcRowLabel = 0x3D7C,
    kSrcColLabel = 0x3D7D,
    kSrcWidthSetting = 0x3D7E,
    kSrcWraps = 0x3D7F,
    kSrcGetGrid = 0x3D80,
    kSrcExtraQst = 0x3D81,
    kSrcFindNth = 0x3D82,
    kSrcGetSetting = 0x3D83,
    kSrcSetBoxStyle = 0x3D84,
    kSrcSetAlign = 0x3D85,
    kSrcSetStyle = 0x3D86,
    kSrcSetBorder = 0x3D87,
    kSrcSetUsedBorder = 0x3D88,
    kSrcSetHeadingHeight = 0x3D89,
    kSrcSetIndent = 0x3D8A,
    kSrcSetBands = 0x3D8B,
    kSrcSetAnsSize = 0x3D8C,
    kSrcSetWraps = 0x3D8D,
    kSrcSetOptions = 0x3D8E,
    kSrcExtraCell = 0x3D8F,
    kSrcShownTitle = 0x3D90,
    kSrcFreeScratch = 0x3D91,
    kSrcFreeScratch2 = 0x3D92,
    kSrcRowIndent = 0x3E10,
    kSrcRowFirstIndent = 0x39D3,
    kSrcSetGrid = 0x39D2,
    kSrcGoToCell = 0x3D9B,
};

// A grid tile whose row and column lists exist.
TILE_GRID* WalkGrid(uint16_t src, const TILE_REF* ref) {
    // If GridOf gives null, that null is passed on without a further report. Only missing lists
    // are reported here.
    TILE_GRID* g = GridOf(src, ref);
    if (g && (!g->rowList || !g->colList)) {
        QErr_Report(src, 0xD011);
        return nullptr;
    }
    return g;
}

// The grid shown, else null after 0xD011.
GRID_RCD* ShownGrid(uint16_t src, const TILE_REF* ref) {
    if (!GridOf(src, ref)) return nullptr;
    if (!ref->gridRcd) QErr_Report(src, 0xD011);
    return ref->gridRcd;
}

// Walk positions are followed only while no update flags are set. Otherwise a restart puts zeros
// into the position and the steps leave it alone.
bool LaidOut(const TILE_GRID* g) {
    return QTile_UpdFlags(&g->head) == 0;
}

// The row-list and column-list entries of the current cell.
int RowListEntry(const TILE_REF* ref) {
    // In a transposed tile the row list runs across and the column list runs down. At tile row 2,
    // column 5 of such a tile, the row-list entry is therefore the one of tile column 5. Anything
    // that indexes the grid record has to use these two functions, not RowEntry and ColEntry.
    return Transposed(ref->grid) ? ColEntry(ref) : RowEntry(ref);
}
int ColListEntry(const TILE_REF* ref) {
    return Transposed(ref->grid) ? RowEntry(ref) : ColEntry(ref);
}

int CellQst(GRID_RCD* grid, int gridRow, int gridCol) {
    // Headings are negative and blanks are zero, so a cell in such a row or column has no question
    // and gives 0.
    if (!grid || gridRow < 1 || gridCol < 1) return 0;
    const int16_t* p = Grid_GetCellPtr(grid, gridRow, gridCol);
    return p ? *p : 0;
}

// String k of a heading text list, or null.
const char* HeadingText(const void* texts, int k) {
    auto* list = static_cast<const PACKEDSTR*>(texts);
    if (!list || k < 0 || k >= PACKEDSTR::Count(list)) return nullptr;
    return PACKEDSTR::GetStr(list, k);
}

// The label of a tile row or column entry: grid rows' labels or grid
// columns' headings for positive entries, a heading text for negative ones.
const char* EntryLabel(const TILE_REF* ref, int e, bool gridRows, const void* headings, int slot,
                       int nullFlag) {
    // Heading entries count down from -1: entry -1 is string 0 and entry -3 is string 2. Grid
    // entries count up from 1, so entry 1 is label 0. Zero is a blank without a label.
    if (e < 0) return HeadingText(headings, -e - 1);
    if (e == 0 || !ref->gridRcd) return nullptr;
    const GRID_RCD* grid = ref->gridRcd;
    return Lang_GetLabel(gridRows ? grid->rowLabels : grid->colHeads, slot, e - 1, nullFlag);
}

// Has to run after each change of w.row, because it derives the last-row flag from it: with 4
// rows, row 3 sets the flag and any other row clears it.
void SetLastRow(TILE_REF* ref, int count) {
    TILE_GRID_WALK& w = ref->walk;
    w.flags =
        uint16_t(w.row + 1 == count ? w.flags | GRID_WALK_LAST_ROW : w.flags & ~GRID_WALK_LAST_ROW);
    // Tile rows are grid columns in a transposed tile, so the column pointers must follow the row.
    // Headings and blanks have no grid column and leave the pointers as they are.
    if (Transposed(ref->grid) && RowEntry(ref) > 0) QTile_PointAtColumn(ref, w.row);
}

// The first row after a restart.
int RestartRow(TILE_REF* ref, int count) {
    TILE_GRID* g = ref->grid;
    TILE_GRID_WALK& w = ref->walk;
    // The restart request is used up even when the tile has no rows.
    w.flags = uint16_t(w.flags & ~GRID_WALK_RESTART_ROWS);
    if (count < 1) return 0;
    w.row = 0;
    w.flags |= GRID_WALK_FIRST_ROW;
    if (LaidOut(g)) {
        w.pos[0] = g->head.pos.page;
        w.pos[2] = g->head.pos.top + SpaceAbove(g);
        // A title band pushes the first row down by its own height plus one border height, or two
        // with full borders. A band of 300 with borders of 20 adds 320, or 340 with full borders.
        if (TitleBand(g) > 0)
            w.pos[2] += TitleBand(g) + (FullBorders(g) ? UsedBorderH(g) : 0) + UsedBorderH(g);
    } else {
        w.pos[0] = w.pos[2] = 0;
    }
    SetLastRow(ref, count);
    return 1;
}

// A pending restart leads to row 0, otherwise the walk moves on by one row. At the last row the
// result is 0, the walk stays where it is and *index is not written.
int StepRow(uint16_t src, TILE_REF* ref, int* index) {
    TILE_GRID* g = WalkGrid(src, ref);
    if (!g) return 0;
    TILE_GRID_WALK& w = ref->walk;
    const int count = TileRows(g).count;
    int r;
    if (w.flags & GRID_WALK_RESTART_ROWS) {
        r = RestartRow(ref, count);
    } else if (w.row < count - 1) {
        // This adds the height of the row being left, so it has to come before w.row is raised.
        if (LaidOut(g)) w.pos[2] += Value16(RowHeights(g), w.row);
        w.flags = uint16_t(w.flags & ~GRID_WALK_FIRST_ROW);
        ++w.row;
        SetLastRow(ref, count);
        r = 1;
    } else {
        r = 0;
    }
    if (r && index) *index = w.row;
    return r;
}

// The column counterpart of StepRow, except that group headings take a step without taking up
// width.
int StepCol(uint16_t src, TILE_REF* ref, int* index) {
    TILE_GRID* g = WalkGrid(src, ref);
    if (!g) return 0;
    TILE_GRID_WALK& w = ref->walk;
    const int count = TileCols(g).count;
    if (w.flags & GRID_WALK_RESTART_COLS) {
        w.flags = uint16_t(w.flags & ~GRID_WALK_RESTART_COLS);
        // Without columns the restart request is already cleared, but w.col and the position keep
        // their old values.
        if (count < 1) return 0;
        w.col = 0;
        w.flags |= GRID_WALK_FIRST_COL;
        w.pos[1] = LaidOut(g) ? g->head.pos.left : 0;
    } else if (w.col < count - 1) {
        // A group heading starts at the left of the columns it spans.
        if (ColEntry(ref) >= 0) {
            // w.col is still the column being left, so its width is the one to add. After a group
            // heading this block is skipped: the next column starts at the same left edge and, if
            // the heading was first, still counts as first.
            if (LaidOut(g)) w.pos[1] += Value16(ColWidths(g), w.col);
            w.flags = uint16_t(w.flags & ~GRID_WALK_FIRST_COL);
        }
        ++w.col;
    } else {
        return 0;
    }
    // A heading also counts as last when its span reaches the end: of 5 columns, a heading at
    // index 2 with a span of 2 gives 2 + 1 + 2 = 5.
    w.flags = uint16_t(w.col + 1 + SpanOf(ref) == count ? w.flags | GRID_WALK_LAST_COL
                                                        : w.flags & ~GRID_WALK_LAST_COL);
    // In a transposed tile the grid column changes with the tile row instead, and SetLastRow moves
    // the pointers.
    if (!Transposed(g) && ColEntry(ref) > 0) QTile_PointAtColumn(ref, w.col);
    if (index) *index = w.col;
    return 1;
}

// Setter entry with its range test.
TILE_GRID* SetterGrid(uint16_t src, TILE_REF* ref, bool valueOk) {
    // A value out of range is reported as 0xD005 and gives null, so the setters skip their store
    // and the tile keeps its old setting.
    TILE_GRID* g = GridOf(src, ref);
    if (g && !valueOk) {
        QErr_Report(src, 0xD005);
        return nullptr;
    }
    return g;
}

// Style numbers start at 1 and have to fit the int16_t fields that hold them.
bool StyleOk(int s) {
    return s >= 1 && s <= 32767;
}
// TILE_AUTO passes whatever the lower limit is; other values must lie between lo and the int16_t
// maximum.
bool AutoOr(int v, int lo) {
    return v == TILE_AUTO || (v >= lo && v <= 32767);
}

// The low bit of on into bit 0 of an option word.
uint16_t WithBit0(uint16_t word, int on) {
    // Only the low bit of on counts, so 2 switches the option off. The other 15 bits of the word
    // are kept.
    return uint16_t((word & ~1u) | unsigned(on & 1));
}

void FreeScratch(uint16_t src, TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc,
                 bool second) {
    if (!QTile_Enter(src, ref)) return;
    // painter and doc are tested for null but not used further; each has its own error code.
    if (!painter) return QErr_Report(src, 0xD001);
    if (!doc) return QErr_Report(src, 0xD005);
    TILE_GRID* g = GridOf(src, ref);
    if (!g) return;
    // The flag second selects the field to free: p268 for Grid_TileFreeScratch2, p244 for
    // Grid_TileFreeScratch.
    if (second)
        SC_FREE_FIELD(g->p268);
    else
        SC_FREE_FIELD(g->p244);
    QErr_Exit(src);
}

} // namespace

// ---- Walking ----

int Grid_TileRestartRows(TILE_REF* ref) {
    if (!QTile_Enter(kSrcRestartRows, ref)) return 0;
    // Setting the flag and stepping at once puts the walk on row 0, so the result tells whether
    // the tile has any row. A loop handles this row first and then calls Grid_TileNextRow.
    ref->walk.flags |= GRID_WALK_RESTART_ROWS;
    return StepRow(kSrcRestartRows, ref, nullptr);
}

int Grid_TileRestartCols(TILE_REF* ref) {
    if (!QTile_Enter(kSrcRestartCols, ref)) return 0;
    // Works like the row restart. Only the column part of the walk changes, so it can be repeated
    // for each row.
    ref->walk.flags |= GRID_WALK_RESTART_COLS;
    return StepCol(kSrcRestartCols, ref, nullptr);
}

int Grid_TileNextRow(TILE_REF* ref, int* index) {
    return StepRow(kSrcNextRow, ref, index);
}

int Grid_TileNextCol(TILE_REF* ref, int* index) {
    return StepCol(kSrcNextCol, ref, index);
}

// Steps like Grid_TileNextRow unless the tile has a row order and is not transposed. The number
// given back counts from 1, the index from 0.
int Grid_TileNextQstRow(TILE_REF* ref, int* number, int* index) {
    const uint16_t src = kSrcNextQstRow;
    TILE_GRID* g = WalkGrid(src, ref);
    if (!g) return 0;
    TILE_GRID_WALK& w = ref->walk;
    const void* order = RowOrder(g);
    int r;
    // A restart goes to row 0 even when there is a row order; the order only decides the steps
    // after it.
    if ((w.flags & GRID_WALK_RESTART_ROWS) || !order || Transposed(g)) {
        r = StepRow(src, ref, nullptr);
    } else {
        // The run-time row order: the row after the one holding the wanted
        // order number comes next.
        const int count = TileRows(g).count;
        if (LaidOut(g)) w.pos[2] += Value16(RowHeights(g), w.row);
        // From row 0 the search is for order number 1, from any other row for the one after its
        // own. If slot 4 of the order holds 1, the step from row 0 leads to row 5.
        int wanted = w.row == 0 ? 1 : Value16(order, w.row) + 1;
        r = 0;
        if (wanted < count - 1) {
            int found = -1;
            for (int j = 0; j < count && found < 0; ++j)
                if (Holds16(order, j) && Value16(order, j) == wanted) found = j;
            if (found < 0) {
                // An order that lacks the wanted number is reported as an error, and w.row stays
                // unchanged.
                QErr_Report(src, 0xD011);
                return 0;
            }
            if (found + 1 < count) {
                w.row = int16_t(found + 1);
                w.flags = uint16_t(w.flags & ~GRID_WALK_FIRST_ROW);
                SetLastRow(ref, count);
                r = 1;
            }
        }
    }
    if (r) {
        if (number) *number = w.row + 1;
        if (index) *index = w.row;
    }
    return r;
}

// Jumps straight to a cell, both indexes counting from 0. It sets the row, the column and the
// column pointers only; the walk's position and its first and last flags are not updated. Code
// that needs those has to use the restart and step functions.
int Grid_TileGoToCell(TILE_REF* ref, int row, int col) {
    TILE_GRID* g = WalkGrid(kSrcGoToCell, ref);
    // A cell outside the tile gives 0 without an error report.
    if (!g || row < 0 || col < 0 || row >= TileRows(g).count || col >= TileCols(g).count) return 0;
    ref->walk.row = int16_t(row);
    ref->walk.col = int16_t(col);
    // The grid column follows the tile row in a transposed tile and the tile column otherwise.
    const int i = Transposed(g) ? row : col;
    if ((Transposed(g) ? RowEntry(ref) : ColEntry(ref)) > 0) QTile_PointAtColumn(ref, i);
    return 1;
}

// ---- Tests and lookups ----

int Grid_TileRowIsHeading(const TILE_REF* ref) {
    // The sign of an entry tells its kind: negative is a heading, zero a blank, positive a grid
    // row or column. All three row tests give 0 when the tile has no lists, so a 0 from one test
    // does not prove another kind.
    return WalkGrid(kSrcRowTest, ref) && RowEntry(ref) < 0 ? 1 : 0;
}
int Grid_TileRowHasItem(const TILE_REF* ref) {
    return WalkGrid(kSrcRowTest, ref) && RowEntry(ref) > 0 ? 1 : 0;
}
int Grid_TileRowIsBlank(const TILE_REF* ref) {
    return WalkGrid(kSrcRowTest, ref) && RowEntry(ref) == 0 ? 1 : 0;
}
// The column tests read the entry of the current tile column by the same sign rule, whichever list
// it comes from.
int Grid_TileColIsGroupHeading(const TILE_REF* ref) {
    return WalkGrid(kSrcColTest, ref) && ColEntry(ref) < 0 ? 1 : 0;
}
int Grid_TileColHasItem(const TILE_REF* ref) {
    return WalkGrid(kSrcColTest, ref) && ColEntry(ref) > 0 ? 1 : 0;
}
int Grid_TileColIsBlank(const TILE_REF* ref) {
    return WalkGrid(kSrcColTest, ref) && ColEntry(ref) == 0 ? 1 : 0;
}

// The counts go through GridOf and not WalkGrid, so a tile without lists is not reported as an
// error here.
int Grid_TileRowCount(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcCounts, ref);
    return g ? TileRowCount(g) : 0;
}
int Grid_TileColCount(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcCounts, ref);
    return g ? TileColCount(g) : 0;
}
int Grid_TileCurRow(const TILE_REF* ref) {
    // 0 stands both for the first row and for a ref without a grid tile.
    return GridOf(kSrcCounts, ref) ? ref->walk.row : 0;
}

int Grid_TileCellItems(const TILE_REF* ref, int* gridRow, int* gridCol) {
    if (gridRow) *gridRow = 0;
    if (gridCol) *gridCol = 0;
    if (!WalkGrid(kSrcCellItems, ref)) return 0;
    const int r = RowListEntry(ref), c = ColListEntry(ref);
    if (gridRow) *gridRow = r;
    if (gridCol) *gridCol = c;
    // Only the items asked for have to be grid items. On a heading row, a call that passes just
    // gridCol succeeds if the column entry is positive. With both pointers null, both entries are
    // tested. The outputs receive the raw entries even when the result is 0, so they can be
    // negative.
    bool ok = (!gridRow || r > 0) && (!gridCol || c > 0);
    if (!gridRow && !gridCol) ok = r > 0 && c > 0;
    return ok ? 1 : 0;
}

int Grid_TileCellQstNum(const TILE_REF* ref) {
    if (!WalkGrid(kSrcCellQst, ref)) return 0;
    GRID_RCD* grid = ShownGrid(kSrcCellQst, ref);
    // The grid's matrix is indexed by grid row and column, hence the list entries, which stay
    // right in a transposed tile.
    return grid ? CellQst(grid, RowListEntry(ref), ColListEntry(ref)) : 0;
}

int Grid_TileColScaleNum(const TILE_REF* ref) {
    if (!WalkGrid(kSrcColScale, ref)) return 0;
    GRID_RCD* grid = ShownGrid(kSrcColScale, ref);
    int c = grid ? ColListEntry(ref) : 0;
    return c > 0 ? Grid_GetColScaleNum(grid, c) : 0;
}

const char* Grid_TileRowRptLabel(const TILE_REF* ref, int slot, int nullFlag) {
    if (!WalkGrid(kSrcRptLabel, ref)) return nullptr;
    GRID_RCD* grid = ShownGrid(kSrcRptLabel, ref);
    int r = grid ? RowListEntry(ref) : 0;
    // Labels count from 0 and grid rows from 1. Headings and blanks have no report label and give
    // null.
    return r > 0 ? Lang_GetLabel(grid->rowRptLabels, slot, r - 1, nullFlag) : nullptr;
}

const char* Grid_TileColRptLabel(const TILE_REF* ref, int slot, int nullFlag) {
    if (!WalkGrid(kSrcRptLabel, ref)) return nullptr;
    GRID_RCD* grid = ShownGrid(kSrcRptLabel, ref);
    int c = grid ? ColListEntry(ref) : 0;
    return c > 0 ? Lang_GetLabel(grid->colRptLabels, slot, c - 1, nullFlag) : nullptr;
}

const char* Grid_TileRowLabel(const TILE_REF* ref, int slot, int nullFlag) {
    TILE_GRID* g = WalkGrid(kSrcRowLabel, ref);
    if (!g) return nullptr;
    const bool t = Transposed(g);
    // Transposing swaps both sources at once: tile rows then take the grid's column headings for
    // positive entries and the heading texts in p108 for negative ones.
    return EntryLabel(ref, RowEntry(ref), !t, t ? g->p108 : g->p96, slot, nullFlag);
}

const char* Grid_TileColLabel(const TILE_REF* ref, int slot, int nullFlag) {
    TILE_GRID* g = WalkGrid(kSrcColLabel, ref);
    if (!g) return nullptr;
    const bool t = Transposed(g);
    // The mirror of the row label, with both sources the other way round.
    return EntryLabel(ref, ColEntry(ref), t, t ? g->p96 : g->p108, slot, nullFlag);
}

int Grid_TileRowLabelIndent(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcRowIndent, ref);
    return g ? Value16(RowIndents(g), ref->walk.row) : 0;
}

int Grid_TileRowLabelFirstIndent(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcRowFirstIndent, ref);
    return g ? Value16(RowFirstIndents(g), ref->walk.row) : 0;
}

int Grid_TileColWidthSetting(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcWidthSetting, ref);
    // A column without a stored width reads as TILE_AUTO and not as 0, so callers can tell it from
    // a real width.
    if (!g || !Holds16(ColWidthSettings(g), ref->walk.col)) return TILE_AUTO;
    return Value16(ColWidthSettings(g), ref->walk.col);
}

TEXTWRAP* Grid_TileRowWrap(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcWraps, ref);
    return g ? TEXTWRAPARRAY::GetWrapPtr(static_cast<TEXTWRAPARRAY*>(RowWraps(g)), ref->walk.row)
             : nullptr;
}

TEXTWRAP* Grid_TileColWrap(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcWraps, ref);
    return g ? TEXTWRAPARRAY::GetWrapPtr(static_cast<TEXTWRAPARRAY*>(ColWraps(g)), ref->walk.col)
             : nullptr;
}

GRID_RCD* Grid_TileGetGrid(const TILE_REF* ref) {
    if (!QTile_Enter(kSrcGetGrid, ref)) return nullptr;
    // Tests the ref directly instead of calling GridOf, so a ref without a valid grid tile gives
    // null with no report from here.
    if (!ref->grid || !(ref->kindWord & TILE_REF_VALID)) return nullptr;
    int n = ref->grid->gridNum;
    // Looks the record up in the store by the tile's grid number and does not rely on
    // ref->gridRcd.
    return n >= 1 ? Qst_GridSlot(ref->store, n) : nullptr;
}

int Grid_TileExtraQst(const TILE_REF* ref) {
    GRID_RCD* grid = ShownGrid(kSrcExtraQst, ref);
    return grid ? grid->extra : 0;
}

// Question cells are numbered from 1, row by row and left to right in the tile, without counting
// headings and blanks. With 4 question columns, cell 6 is the second question column of the second
// question row. row and col are given counting from 1, so they include headings and blanks before
// the cell.
int Grid_TileFindNthQst(TILE_REF* ref, int n, int* row, int* col, int* qst, int move) {
    const uint16_t src = kSrcFindNth;
    if (row) *row = 0;
    if (col) *col = 0;
    if (qst) *qst = 0;
    TILE_GRID* g = GridOf(src, ref);
    if (!g) return 0;
    const LIST16 rows = TileRows(g), cols = TileCols(g);
    const int extraCell = Grid_ExtraCell(g);
    // The extra cell number is also the upper limit for n; at 0 nothing can be found.
    if (n < 1 || rows.count == 0 || cols.count == 0 || n > extraCell) return 0;
    // Unless bit 0 of optionB is set, the extra cell number itself means the grid's extra
    // question. It lies outside the rows, so row becomes -2 and col stays 0.
    if (!(g->optionB & 1) && n == extraCell) {
        if (row) *row = -2;
        if (qst) *qst = ref->gridRcd ? ref->gridRcd->extra : 0;
        return 1;
    }
    const bool t = Transposed(g);
    int seen = 0;
    for (int r = 0; r < rows.count; ++r) {
        const int re = rows.entries[r];
        if (re <= 0) continue;
        for (int c = 0; c < cols.count; ++c) {
            const int ce = cols.entries[c];
            // The order of the tests matters: a heading or blank column ends the condition before
            // seen is raised, so it is never counted.
            if (ce <= 0 || ++seen < n) continue;
            if (row) *row = r + 1;
            if (col) *col = c + 1;
            // The entries are swapped for a transposed tile, because CellQst expects the grid row
            // first.
            if (qst) *qst = CellQst(ref->gridRcd, t ? ce : re, t ? re : ce);
            // The move replays the walk from the start instead of storing r and c, so that
            // positions, flags and column pointers come out as in an ordinary walk.
            if (move && g->rowList && g->colList) {
                Grid_TileRestartRows(ref);
                while (ref->walk.row < r && Grid_TileNextRow(ref, nullptr)) {
                }
                Grid_TileRestartCols(ref);
                while (ref->walk.col < c && Grid_TileNextCol(ref, nullptr)) {
                }
            }
            // A step of the replay can fail. The result is then 0 although the outputs are already
            // filled.
            return QErr_Exit(src) ? 0 : 1;
        }
    }
    return 0;
}

// ---- Settings ----

int Grid_TileBoxStyle(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? GridStyle(g) : 0;
}
int Grid_TileDividerCode(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    // The divider code takes bits 10 to 12, so a word of 0x1400 gives 5.
    return g ? int((g->gridWord >> 10) & 7) : 0;
}
int Grid_TileRandomRows(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? int(Grid_OptionC(g) & 1) : 0;
}
void Grid_TileSetBoxStyle(TILE_REF* ref, int style) {
    // The style fills the low 4 bits, which is why 15 is the limit; the upper bits of the word are
    // kept.
    if (TILE_GRID* g = SetterGrid(kSrcSetBoxStyle, ref, style >= 0 && style <= 15))
        g->boxStyle = uint16_t((g->boxStyle & ~0xFu) | unsigned(style));
}

int Grid_TileColLabelAlign(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    // The column label alignment is in bits 9 and 10, next to the column heading alignment in bits
    // 7 and 8.
    return g ? (g->gridFlags >> 9) & 3 : 0;
}
void Grid_TileSetColLabelAlign(TILE_REF* ref, int align) {
    // Both bits of the field are cleared before the new value goes in, so nothing of the old value
    // remains; the other flags are kept.
    if (TILE_GRID* g = SetterGrid(kSrcSetAlign, ref, align == 0 || align == 1))
        g->gridFlags = uint16_t((g->gridFlags & ~(3u << 9)) | (unsigned(align) << 9));
}
int Grid_TileColHeadingAlign(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? (g->gridFlags >> 7) & 3 : 0;
}
void Grid_TileSetColHeadingAlign(TILE_REF* ref, int align) {
    if (TILE_GRID* g = SetterGrid(kSrcSetAlign, ref, align == 0 || align == 1))
        g->gridFlags = uint16_t((g->gridFlags & ~(3u << 7)) | (unsigned(align) << 7));
}

int Grid_TileRowLabelStyle(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? g->labelStyle : 0;
}
void Grid_TileSetRowLabelStyle(TILE_REF* ref, int style) {
    if (TILE_GRID* g = SetterGrid(kSrcSetStyle, ref, StyleOk(style)))
        g->labelStyle = int16_t(style);
}
int Grid_TileHeadingStyle(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? g->headStyle : 0;
}
void Grid_TileSetHeadingStyle(TILE_REF* ref, int style) {
    if (TILE_GRID* g = SetterGrid(kSrcSetStyle, ref, StyleOk(style))) g->headStyle = int16_t(style);
}
int Grid_TileScLabelStyle(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? g->scaleStyle : 0;
}
void Grid_TileSetScLabelStyle(TILE_REF* ref, int style) {
    if (TILE_GRID* g = SetterGrid(kSrcSetStyle, ref, StyleOk(style)))
        g->scaleStyle = int16_t(style);
}
int Grid_TileColHeadingStyle(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? g->colHeadStyle : 0;
}
void Grid_TileSetColHeadingStyle(TILE_REF* ref, int style) {
    if (TILE_GRID* g = SetterGrid(kSrcSetStyle, ref, StyleOk(style)))
        g->colHeadStyle = int16_t(style);
}

int Grid_TileBorderWidth(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    // Gives the setting as stored, which can be TILE_AUTO. The border height actually in use is a
    // separate value, read by Grid_TileUsedBorderHeight.
    return g ? g->size278 : 0;
}
void Grid_TileSetBorderWidth(TILE_REF* ref, int twips) {
    if (TILE_GRID* g = SetterGrid(kSrcSetBorder, ref, AutoOr(twips, 0)))
        g->size278 = int16_t(twips);
}
int Grid_TileBorderHeight(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? g->size348 : 0;
}
void Grid_TileSetBorderHeight(TILE_REF* ref, int twips) {
    if (TILE_GRID* g = SetterGrid(kSrcSetBorder, ref, AutoOr(twips, 0)))
        g->size348 = int16_t(twips);
}

int Grid_TileUsedBorderHeight(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcGetSetting, ref);
    return g ? UsedBorderH(g) : 0;
}
void Grid_TileSetUsedBorderHeight(TILE_REF* ref, int twips) {
    // This range test makes no exception for TILE_AUTO, since the used size is a measured one and
    // not a setting.
    if (TILE_GRID* g = SetterGrid(kSrcSetUsedBorder, ref, twips >= 0 && twips <= 32767))
        g->reserved350 = uint16_t(twips);
}
void Grid_TileSetUsedBorderWidth(TILE_REF* ref, int twips) {
    if (TILE_GRID* g = SetterGrid(kSrcSetUsedBorder, ref, twips >= 0 && twips <= 32767))
        g->reserved280 = uint16_t(twips);
}

void Grid_TileSetHeadingRowHeight(TILE_REF* ref, int twips) {
    // The lower limit is 1 here, so a height of 0 is refused, while the border and indent setters
    // accept 0.
    if (TILE_GRID* g = SetterGrid(kSrcSetHeadingHeight, ref, AutoOr(twips, 1)))
        g->size134 = int16_t(twips);
}
void Grid_TileSetQstRowIndent(TILE_REF* ref, int twips) {
    if (TILE_GRID* g = SetterGrid(kSrcSetIndent, ref, AutoOr(twips, 0)))
        g->qRowIndent = int16_t(twips);
}
void Grid_TileSetHeadingRowIndent(TILE_REF* ref, int twips) {
    if (TILE_GRID* g = SetterGrid(kSrcSetIndent, ref, AutoOr(twips, 0)))
        g->headRowIndent = int16_t(twips);
}

void Grid_TileSetTitleHeight(TILE_REF* ref, int twips) {
    // The three band setters store without a range test of their own, so the caller has to pass
    // heights that fit.
    if (TILE_GRID* g = GridOf(kSrcSetBands, ref)) g->reserved252 = uint16_t(twips);
}
void Grid_TileSetExtraHeight(TILE_REF* ref, int twips) {
    if (TILE_GRID* g = GridOf(kSrcSetBands, ref)) Grid_SetExtraBand(g, twips);
}
void Grid_TileSetLabelBands(TILE_REF* ref, int groupHeading, int colHeading) {
    if (TILE_GRID* g = GridOf(kSrcSetBands, ref)) Grid_SetBands(g, groupHeading, colHeading);
}

void Grid_TileSetColAnsWidth(TILE_REF* ref, int twips) {
    TILE_GRID* g = GridOf(kSrcSetAnsSize, ref);
    if (!g) return;
    void* t = ColAnsWidths(g);
    // Writes at the walk's current column, so the walk has to stand on it. The block must already
    // have a slot for that column; it is not grown here, and a missing slot is an error.
    if (!Holds16(t, ref->walk.col)) return QErr_Report(kSrcSetAnsSize, 0xD011);
    static_cast<int16_t*>(t)[ref->walk.col] = int16_t(twips);
}
void Grid_TileSetRowAnsHeight(TILE_REF* ref, int twips) {
    TILE_GRID* g = GridOf(kSrcSetAnsSize, ref);
    if (!g) return;
    void* t = RowAnsHeights(g);
    // The same rule for rows: the slot of the walk's current row has to exist already.
    if (!Holds16(t, ref->walk.row)) return QErr_Report(kSrcSetAnsSize, 0xD011);
    static_cast<int16_t*>(t)[ref->walk.row] = int16_t(twips);
}

void Grid_TileSetColWraps(TILE_REF* ref, void* wraps) {
    TILE_GRID* g = GridOf(kSrcSetWraps, ref);
    // Setting the same array again must change nothing, because the next step would free the array
    // that is about to be stored.
    if (!g || g->p220 == wraps) return;
    SC_FREE_FIELD(g->p220);
    // From here the tile holds the array, and the next different one set will free it. With an
    // error pending it is not stored and stays with the caller.
    if (!QErr_Exit(kSrcSetWraps)) g->p220 = wraps;
}
void Grid_TileSetRowWraps(TILE_REF* ref, void* wraps) {
    TILE_GRID* g = GridOf(kSrcSetWraps, ref);
    // The same early return as for the column wraps, for the same reason.
    if (!g || g->p136[10] == wraps) return;
    SC_FREE_FIELD(g->p136[10]);
    if (!QErr_Exit(kSrcSetWraps)) g->p136[10] = wraps;
}

void Grid_TileSetOptFlagA(TILE_REF* ref, int on) {
    if (TILE_GRID* g = GridOf(kSrcSetOptions, ref)) g->optionA = WithBit0(g->optionA, on);
}
void Grid_TileSetNoExtraQst(TILE_REF* ref, int on) {
    // With this bit set, Grid_TileFindNthQst no longer treats the extra cell number as the extra
    // question.
    if (TILE_GRID* g = GridOf(kSrcSetOptions, ref)) g->optionB = WithBit0(g->optionB, on);
}
void Grid_TileSetOptFlagC(TILE_REF* ref, int on) {
    if (TILE_GRID* g = GridOf(kSrcSetOptions, ref))
        Grid_SetOptionC(g, WithBit0(Grid_OptionC(g), on));
}

int Grid_TileExtraCellNum(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcExtraCell, ref);
    return g ? Grid_ExtraCell(g) : 0;
}
void Grid_TileSetExtraCellNum(TILE_REF* ref, int n) {
    // This number is what Grid_TileFindNthQst uses as its upper limit, so it has to be set again
    // when the count of question cells changes.
    if (TILE_GRID* g = SetterGrid(kSrcExtraCell, ref, n >= 0 && n <= 32767))
        Grid_SetExtraCell(g, n);
}

const char* Grid_TileShownTitle(const TILE_REF* ref) {
    TILE_GRID* g = GridOf(kSrcShownTitle, ref);
    // The pointer leads to the tile's own text and not to a copy, so callers must not free it.
    return g ? static_cast<const char*>(g->p248) : nullptr;
}

void Grid_TileSetGrid(TILE_REF* ref, int n) {
    const uint16_t src = kSrcSetGrid;
    TILE_GRID* g = GridOf(src, ref);
    if (!g) return;
    // 0 is allowed and leaves the tile without a grid. A negative number, or one the store has no
    // record for, is refused with 0xD005 before anything in the tile changes.
    GRID_RCD* grid = n > 0 ? Qst_GridSlot(ref->store, n) : nullptr;
    if (n < 0 || (n > 0 && !grid)) return QErr_Report(src, 0xD005);
    // The number and the record pointer have to change together, because some lookups go by
    // gridNum and others by gridRcd.
    g->gridNum = int16_t(n);
    ref->gridRcd = grid;
}

void Grid_TileFreeScratch(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc) {
    FreeScratch(kSrcFreeScratch, ref, painter, doc, false);
}

void Grid_TileFreeScratch2(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc) {
    FreeScratch(kSrcFreeScratch2, ref, painter, doc, true);
}
