// Grid tiles: the geometry of cells, answer parts, borders and bands, and the
// hit test, from the tile's laid-out sizes and the reference's walk position.
#include "questionnaire/grid_tile.h"

#include "questionnaire/grid_tile_int.h"

#include <algorithm>

using namespace gridtile;

namespace {

// Source codes handed to GridOf and QErr_Report, one for each public function here, so a reported
// error names its caller.
enum : uint16_t {
    kSrcHitTest = 0x3D93,
    kSrcCellAreas = 0x3D94,
    kSrcCellAnsRect = 0x3D95,
    kSrcCellBorders = 0x3D96,
    kSrcBorderSpaces = 0x3D97,
    kSrcBorderSpaces2 = 0x3D98,
    kSrcGroupBand = 0x3D99,
    kSrcColHeadBand = 0x3D9A,
};

// Lets callers pass null for results they don't want.
void Put(int* p, int v) {
    if (p) *p = v;
}

struct BORDERS {
    int left, top, right, bottom;
};

// Reads the walk's flags, row and column, so the reference must stand on the cell being measured.
// Left and right drop to 0 only at the tile's outer columns, and only when the style has no full
// borders.
BORDERS CellBorders(const TILE_REF* ref) {
    const TILE_GRID* g = ref->grid;
    const uint16_t f = ref->walk.flags;
    const int w = UsedBorderW(g), h = UsedBorderH(g);
    const bool full = FullBorders(g), plain = GridStyle(g) == GRID_STYLE_PLAIN;
    const int re = RowEntry(ref), ce = ColEntry(ref);
    const bool blankItem = re == 0 && ce > 0, blankGroup = re == 0 && ce < 0;
    BORDERS b;
    b.left = (f & GRID_WALK_FIRST_COL) && !full ? 0 : w;
    b.right = (f & GRID_WALK_LAST_COL) && !full ? 0 : w;
    // Only the plain style drops the top space, on a first row with no title band. An item column
    // in a blank row keeps it, because its part starts below the group-heading band and not at the
    // tile's edge.
    b.top = plain && (f & GRID_WALK_FIRST_ROW) && TitleBand(g) == 0 && !blankItem ? 0 : h;
    // The plain style has no space under column headings in a blank row, nor under the last row
    // when no extra band follows; a group heading keeps its space there.
    b.bottom =
        plain && (blankItem || ((f & GRID_WALK_LAST_ROW) && Grid_ExtraBand(g) == 0 && !blankGroup))
            ? 0
            : h;
    return b;
}

// The top space is the current cell's own, so the result can differ between columns of the same
// blank row. An empty band stays 0 and adds no border space.
int GroupBand(const TILE_REF* ref) {
    const int laid = Grid_GroupBand(ref->grid);
    return laid == 0 ? 0 : laid + UsedBorderH(ref->grid) + CellBorders(ref).top;
}

struct AREAS {
    TILE_POS cell, ans;
};

AREAS CellAreas(const TILE_REF* ref) {
    const TILE_GRID* g = ref->grid;
    const TILE_GRID_WALK& w = ref->walk;
    const int x = w.pos[1], y = w.pos[2];
    // Value16 gives 0 past a block's end, so a row or column without a laid-out size collapses to
    // nothing.
    const int width = Value16(ColWidths(g), w.col), height = Value16(RowHeights(g), w.row);
    const int re = RowEntry(ref), ce = ColEntry(ref);
    const int band = re == 0 ? GroupBand(ref) : 0;
    const BORDERS b = CellBorders(ref);
    const int ansW = Value16(ColAnsWidths(g), w.col), ansH = Value16(RowAnsHeights(g), w.row);
    AREAS a{};
    a.cell.page = a.ans.page = w.pos[0];
    a.cell.left = x;
    a.cell.right = x + width;
    a.ans.left = x + b.left;
    a.ans.right = a.ans.left + ansW;
    if (re != 0 || ce == 0) {
        a.cell.top = y;
        a.cell.bottom = y + height;
        a.ans.top = y + b.top;
        a.ans.bottom = a.ans.top + ansH;
    } else if (ce < 0) {
        // A group heading's part of a blank row: the group-heading band.
        a.cell.top = y;
        a.cell.bottom = y + band;
        a.ans.top = y + b.top;
        a.ans.bottom = a.ans.top + Grid_GroupBand(g);
    } else {
        // An item column's part of a blank row: below the group-heading band.
        a.cell.top = y + band;
        a.cell.bottom = y + height;
        a.ans.top = y + band + b.top;
        // The answer height counts from the top of the whole row, so the band shortens the part
        // from above and is not added here. With y 1000, band 280, top space 40 and height 600, it
        // runs from 1320 to 1640.
        a.ans.bottom = y + ansH + b.top;
    }
    return a;
}

// Index of the first entry whose running sum of sizes passes v (from start),
// else the last entry; group-heading columns (skip) add nothing.
int IndexAt(const LIST16& list, const void* sizes, int start, int v, bool skipHeadings) {
    // The test is strict, so a point on an edge belongs to the next entry: from start 50 with
    // sizes 100 and 200, 150 gives index 1. An empty list would give -1, so the caller rules that
    // out first.
    int edge = start;
    for (int i = 0; i < list.count; ++i) {
        if (skipHeadings && list.entries[i] < 0) continue;
        edge += Value16(sizes, i);
        if (edge > v) return i;
    }
    return list.count - 1;
}

int PositiveUpTo(const LIST16& list, int last) {
    int n = 0;
    for (int i = 0; i <= last && i < list.count; ++i)
        if (list.entries[i] > 0) ++n;
    return n;
}

} // namespace

int Grid_TileHitTest(const TILE_REF* ref, int page, int x, int y, int* cell, int* row, int* col) {
    Put(cell, 0);
    Put(row, 0);
    Put(col, 0);
    const TILE_GRID* g = GridOf(kSrcHitTest, ref);
    if (!g) return 0;
    const TILE_POS& p = g->head.pos;
    // Left and top edges belong to the tile, right and bottom edges do not.
    if (page != p.page || x < p.left || x >= p.right || y < p.top || y >= p.bottom) return 0;
    const int rx = x - p.left, ry = y - p.top;
    const int b = UsedBorderH(g), h = b / 2;
    // Half the border space counts with the title band. This test comes first, so it wins where
    // the two bands would overlap.
    if (ry <= SpaceAbove(g) + TitleBand(g) + h) {
        Put(row, -1);
        return 1;
    }
    if (ry >= p.bottom - p.top - Grid_ExtraBand(g) - h) {
        Put(row, -2);
        Put(cell, Grid_ExtraCell(g));
        return 1;
    }
    const LIST16 rows = TileRows(g), cols = TileCols(g);
    if (rows.count == 0 || cols.count == 0) return 0;
    // Rows start below the title band and its border space, which is added only when there is a
    // band: 100 above, a title of 300 and a border of 40 give 440.
    const int top = SpaceAbove(g) + (TitleBand(g) > 0 ? TitleBand(g) + b : 0);
    const int r = IndexAt(rows, RowHeights(g), top, ry, false);
    // Group headings start where the columns they span start (as in the walk).
    const int c = IndexAt(cols, ColWidths(g), 0, rx, true);
    Put(row, r + 1);
    Put(col, c + 1);
    // Full question rows above, times the question columns, plus the place in this row; headings
    // and blanks are not counted. With three question columns, the second column of the second
    // question row is (2 - 1) * 3 + 2 = 5. Other cells keep the 0 set at the start.
    if (rows.entries[r] > 0 && cols.entries[c] > 0)
        Put(cell, (PositiveUpTo(rows, r) - 1) * PositiveUpTo(cols, cols.count - 1) +
                      PositiveUpTo(cols, c));
    return 1;
}

void Grid_TileCellAreas(const TILE_REF* ref, TILE_POS* cell, TILE_POS* ans) {
    if (cell) *cell = TILE_POS{};
    if (ans) *ans = TILE_POS{};
    if (!GridOf(kSrcCellAreas, ref)) return;
    const AREAS a = CellAreas(ref);
    if (cell) *cell = a.cell;
    if (ans) *ans = a.ans;
}

RECT Grid_TileCellAnsRect(const TILE_REF* ref) {
    const TILE_GRID* g = GridOf(kSrcCellAnsRect, ref);
    // Transposed tiles, heading rows and columns without a scale give an empty rectangle and no
    // error.
    if (!g || Transposed(g) || ColEntry(ref) <= 0 || RowEntry(ref) < 0) return RECT{};
    const AREAS a = CellAreas(ref);
    if (RowEntry(ref) == 0) {
        // The scale's answer labels stand at the bottom of a blank row.
        if (!Holds16(ColLabelHeights(g), ref->walk.col)) {
            QErr_Report(kSrcCellAnsRect, 0xD011);
            return RECT{};
        }
        const int labels = Value16(ColLabelHeights(g), ref->walk.col);
        return RECT{a.ans.left, a.cell.bottom - labels, a.ans.right, a.cell.bottom};
    }
    RECT r{a.ans.left, a.ans.top, a.ans.right, a.ans.bottom};
    // Keeps the boxes at the bottom of the answer part, never rising above its top: from 1040 to
    // 1640, a height of 400 moves the top to 1240, while 800 leaves it at 1040.
    if ((g->gridWord & GRID_TF_DOT_FILL) && ref->ans)
        r.top = std::max<int32_t>(r.top, r.bottom - ref->ans->ansHeight);
    return r;
}

void Grid_TileCellBorders(const TILE_REF* ref, int* left, int* top, int* right, int* bottom) {
    BORDERS b{};
    if (GridOf(kSrcCellBorders, ref)) b = CellBorders(ref);
    Put(left, b.left);
    Put(top, b.top);
    Put(right, b.right);
    Put(bottom, b.bottom);
}

// The bottom space applies in every style, the other three only with full borders.
void Grid_TileBorderSpaces(const TILE_REF* ref, int* left, int* top, int* right, int* bottom) {
    BORDERS b{};
    if (const TILE_GRID* g = GridOf(kSrcBorderSpaces, ref)) {
        const bool f = FullBorders(g);
        b.left = b.right = f ? UsedBorderW(g) : 0;
        b.top = f ? UsedBorderH(g) : 0;
        b.bottom = UsedBorderH(g);
    }
    Put(left, b.left);
    Put(top, b.top);
    Put(right, b.right);
    Put(bottom, b.bottom);
}

void Grid_TileBorderSpaces2(const TILE_REF* ref, int* left, int* top, int* right, int* bottom) {
    BORDERS b{};
    if (const TILE_GRID* g = GridOf(kSrcBorderSpaces2, ref)) {
        const bool f = FullBorders(g);
        b.left = b.right = f ? UsedBorderW(g) : 0;
        // Here the top space applies in every style, and the bottom one is dropped only in the
        // plain style.
        b.top = UsedBorderH(g);
        b.bottom = GridStyle(g) != GRID_STYLE_PLAIN ? UsedBorderH(g) : 0;
    }
    Put(left, b.left);
    Put(top, b.top);
    Put(right, b.right);
    Put(bottom, b.bottom);
}

int Grid_TileGroupBandHeight(const TILE_REF* ref) {
    return GridOf(kSrcGroupBand, ref) ? GroupBand(ref) : 0;
}

int Grid_TileColHeadingBandHeight(const TILE_REF* ref) {
    const TILE_GRID* g = GridOf(kSrcColHeadBand, ref);
    if (!g || Grid_ColHeadBand(g) == 0) return 0;
    const int h = UsedBorderH(g);
    // A group-heading band above adds one more border space between the two bands.
    return Grid_ColHeadBand(g) + h + CellBorders(ref).top + (Grid_GroupBand(g) > 0 ? h : 0);
}
