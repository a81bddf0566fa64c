// Grid tiles: a grid of questions shown as a table in a questionnaire
// document (tile kind 2). The tile keeps its own row list and column list:
// a row entry is a grid row number (a question row), -(k+1) (a heading row
// showing string k of the row heading texts) or 0 (a blank row, where the
// column headings go); a column entry is a grid column number (an item
// column, with a scale), -(k+1) (a group-heading column showing string k of
// the group heading texts over the columns it spans) or 0 (a label column,
// holding the row labels). A transposed tile (grid flag bit 2) walks the
// column list as its rows and the row list as its columns; answer areas stay
// with the column-list entries, so a transposed tile takes the current
// answer area from its current row.
//
// A tile reference walks a grid tile's rows and columns: the current row and
// column indexes (0-based), the page and the left and top of the current
// column and row (twips), the walk flags (GRID_WALK_*) and the current
// answer area (the reference's ans, tail and box, read and changed with
// questionnaire/qst_ansarea.h). Positions move only while the tile has no
// pending update.
//
// Question cells (a question row crossed with an item column) are numbered
// from 1 row by row, left to right; while option flags B bit 0 is clear the
// tile's extra-cell number stands for the grid's extra question.
//
// Errors report under module 0x3d (Grid_TileSetGrid and
// Grid_TileRowLabelFirstIndent under 0x39, Grid_TileRowLabelIndent under
// 0x3e). Every operation does nothing while an error is pending. A null
// reference reports 0xD003; a reference that is not a grid tile, or lacks the
// lists, the grid or a laid-out table the operation needs, 0xD011; a setter's
// value out of range 0xD005, changing nothing.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"
#include "util/paint_win.h"

struct DOCUMENT;
struct PRINTPAINT;
struct TEXTWRAP;

// Walk flags (TILE_GRID_WALK::flags).
enum : uint16_t {
    GRID_WALK_RESTART_ROWS = 1u << 0,
    GRID_WALK_RESTART_COLS = 1u << 1,
    GRID_WALK_FIRST_COL = 1u << 2,
    GRID_WALK_LAST_COL = 1u << 3,
    GRID_WALK_FIRST_ROW = 1u << 4,
    GRID_WALK_LAST_ROW = 1u << 5,
};

// Grid flags (record offset 84).
enum : uint16_t {
    GRID_TF_TRANSPOSED = 1u << 2,
    GRID_TF_DOT_FILL = 1u << 9, // laid out
};

// Grid styles (bits 0-3 at record offset 296).
enum : int {
    GRID_STYLE_PLAIN = 0,    // "No borders or tints"
    GRID_STYLE_DIVIDERS = 1, // "Horizontal divider lines"
    GRID_STYLE_FULL = 2,     // "Full grid border lines"
    GRID_STYLE_BANDS = 3,    // "Alternating tinted bands"
    GRID_STYLE_BEVELED = 4,
};

// ---- Walking ----
// Set the restart flag and step to the first row / column: 1 when there is one.
int Grid_TileRestartRows(TILE_REF* ref);
int Grid_TileRestartCols(TILE_REF* ref);
// Step to the next row / column (the first one after a restart): 1 while one
// was reached, with its index in *index (may be null). A group-heading column
// starts at the left of the columns it spans.
int Grid_TileNextRow(TILE_REF* ref, int* index);
int Grid_TileNextCol(TILE_REF* ref, int* index);
// Steps rows in the run-time row order when the tile has one (and is not
// transposed): *number the row's number (index + 1), *index its index.
int Grid_TileNextQstRow(TILE_REF* ref, int* number, int* index);

// Makes cell (row, col) (0-based tile indexes) current for the lookups below,
// with its column's answer area, without moving the walk's positions or
// flags: 1 when the tile has that cell.
int Grid_TileGoToCell(TILE_REF* ref, int row, int col);

// ---- Tests and lookups of the current cell ----
// 1 when the current row's entry is negative (a heading), positive (a grid
// row), zero (blank); the same for the current column.
int Grid_TileRowIsHeading(const TILE_REF* ref);
int Grid_TileRowHasItem(const TILE_REF* ref);
int Grid_TileRowIsBlank(const TILE_REF* ref);
int Grid_TileColIsGroupHeading(const TILE_REF* ref);
int Grid_TileColHasItem(const TILE_REF* ref);
int Grid_TileColIsBlank(const TILE_REF* ref);
// Tile rows and tile columns (through the transposition).
int Grid_TileRowCount(const TILE_REF* ref);
int Grid_TileColCount(const TILE_REF* ref);
int Grid_TileCurRow(const TILE_REF* ref);
// The row-list and column-list entries of the current cell (0 out of range);
// 1 when each entry asked for is positive.
int Grid_TileCellItems(const TILE_REF* ref, int* gridRow, int* gridCol);
// The question of the grid cell the current cell shows; 0 unless both
// entries are positive.
int Grid_TileCellQstNum(const TILE_REF* ref);
// The scale of the question in grid row 1 of the current cell's grid column.
int Grid_TileColScaleNum(const TILE_REF* ref);
// The grid row's (column's) report label of the current cell; null when the
// cell's row (column) is not a grid row (column).
const char* Grid_TileRowRptLabel(const TILE_REF* ref, int slot, int nullFlag);
const char* Grid_TileColRptLabel(const TILE_REF* ref, int slot, int nullFlag);
// The label printed for the current tile row: a grid row's label (a grid
// column's when transposed), a heading row's text, null for a blank row; and
// for the current tile column: a grid column's label (a grid row's when
// transposed), a group heading's text, null for a label column.
const char* Grid_TileRowLabel(const TILE_REF* ref, int slot, int nullFlag);
const char* Grid_TileColLabel(const TILE_REF* ref, int slot, int nullFlag);
// The current row's laid-out label indents (0 when none are laid out).
int Grid_TileRowLabelIndent(const TILE_REF* ref);
int Grid_TileRowLabelFirstIndent(const TILE_REF* ref);
// The current column's width setting; -32767 without a width table.
int Grid_TileColWidthSetting(const TILE_REF* ref);
// The wrapped label of the current row, column (owned by the tile), or null.
TEXTWRAP* Grid_TileRowWrap(const TILE_REF* ref);
TEXTWRAP* Grid_TileColWrap(const TILE_REF* ref);
// The grid record the tile shows, from the reference's question store; null
// for a reference that is no grid tile or a grid number out of range.
GRID_RCD* Grid_TileGetGrid(const TILE_REF* ref);
// The grid's extra question.
int Grid_TileExtraQst(const TILE_REF* ref);
// The n-th question cell (n >= 1, at most the extra-cell number): its 1-based
// tile row and column and its question, or row -2 and the extra question for
// the extra-cell number while option flags B bit 0 is clear. With move the
// reference is stepped there. 1 when a cell was found.
int Grid_TileFindNthQst(TILE_REF* ref, int n, int* row, int* col, int* qst, int move);
// What lies under point (x, y) of a page: row -1 the title band, -2 the
// extra-question band, else the 1-based tile row and column with the number
// of the question cell (0 for other cells). 1 when the tile was hit.
int Grid_TileHitTest(const TILE_REF* ref, int page, int x, int y, int* cell, int* row, int* col);

// ---- Geometry (twips) ----
// Built from the laid-out sizes and the walk's positions, which hold only while
// the tile has no pending update; grid layout asks for the border spaces while
// it lays the tile out.
// Page, left, top, right, bottom of the current cell and of its answer part.
void Grid_TileCellAreas(const TILE_REF* ref, TILE_POS* cell, TILE_POS* ans);
// The rectangle of the current cell's answer boxes; empty when it has none.
RECT Grid_TileCellAnsRect(const TILE_REF* ref);
// The border spaces of the current cell.
void Grid_TileCellBorders(const TILE_REF* ref, int* left, int* top, int* right, int* bottom);
// The spaces of the table and of its outer frame by grid style.
void Grid_TileBorderSpaces(const TILE_REF* ref, int* left, int* top, int* right, int* bottom);
void Grid_TileBorderSpaces2(const TILE_REF* ref, int* left, int* top, int* right, int* bottom);
// The group-heading band and the column-heading band of blank rows, with
// their border spaces (0 when the band is empty).
int Grid_TileGroupBandHeight(const TILE_REF* ref);
int Grid_TileColHeadingBandHeight(const TILE_REF* ref);

// ---- Settings ----
// Grid style 0-15.
int Grid_TileBoxStyle(const TILE_REF* ref);
void Grid_TileSetBoxStyle(TILE_REF* ref, int style);
// The line between scales (grid flags bits 10-12): 0 none, 1 black, 2 red,
// 3 green, 4 blue.
int Grid_TileDividerCode(const TILE_REF* ref);
// "Randomize Each Respondent's Order" of the question rows (bit 0 of option
// flags C, set through Grid_TileSetOptFlagC).
int Grid_TileRandomRows(const TILE_REF* ref);
// Justification of the column labels / column headings: 0 left, 1 center.
int Grid_TileColLabelAlign(const TILE_REF* ref);
void Grid_TileSetColLabelAlign(TILE_REF* ref, int align);
int Grid_TileColHeadingAlign(const TILE_REF* ref);
void Grid_TileSetColHeadingAlign(TILE_REF* ref, int align);
// Text styles 1-32767: question (row) labels, heading rows, scale labels,
// column headings.
int Grid_TileRowLabelStyle(const TILE_REF* ref);
void Grid_TileSetRowLabelStyle(TILE_REF* ref, int style);
int Grid_TileHeadingStyle(const TILE_REF* ref);
void Grid_TileSetHeadingStyle(TILE_REF* ref, int style);
int Grid_TileScLabelStyle(const TILE_REF* ref);
void Grid_TileSetScLabelStyle(TILE_REF* ref, int style);
int Grid_TileColHeadingStyle(const TILE_REF* ref);
void Grid_TileSetColHeadingStyle(TILE_REF* ref, int style);
// Border space settings: -32767 automatic or 0-32767.
int Grid_TileBorderWidth(const TILE_REF* ref);
void Grid_TileSetBorderWidth(TILE_REF* ref, int twips);
int Grid_TileBorderHeight(const TILE_REF* ref);
void Grid_TileSetBorderHeight(TILE_REF* ref, int twips);
// Border spaces used (laid out): 0-32767.
int Grid_TileUsedBorderHeight(const TILE_REF* ref);
void Grid_TileSetUsedBorderHeight(TILE_REF* ref, int twips);
void Grid_TileSetUsedBorderWidth(TILE_REF* ref, int twips);
// Heading row height: -32767 or 1-32767.
void Grid_TileSetHeadingRowHeight(TILE_REF* ref, int twips);
// Indents of question rows and heading rows: -32767 or 0-32767.
void Grid_TileSetQstRowIndent(TILE_REF* ref, int twips);
void Grid_TileSetHeadingRowIndent(TILE_REF* ref, int twips);
// Laid-out band heights: the title band, the extra-question band, the
// group-heading and column-heading bands of blank rows.
void Grid_TileSetTitleHeight(TILE_REF* ref, int twips);
void Grid_TileSetExtraHeight(TILE_REF* ref, int twips);
void Grid_TileSetLabelBands(TILE_REF* ref, int groupHeading, int colHeading);
// The laid-out answer width of the current column and answer height of the
// current row (0xD011 when the table does not reach them).
void Grid_TileSetColAnsWidth(TILE_REF* ref, int twips);
void Grid_TileSetRowAnsHeight(TILE_REF* ref, int twips);
// The tile takes the wrapped column labels / row labels (a TEXTWRAPARRAY
// block); the one it held is freed.
void Grid_TileSetColWraps(TILE_REF* ref, void* wraps);
void Grid_TileSetRowWraps(TILE_REF* ref, void* wraps);
// Bit 0 of option flags A, of option flags B (the numbered cells leave out
// the extra question), of option flags C: the low bit of on.
void Grid_TileSetOptFlagA(TILE_REF* ref, int on);
void Grid_TileSetNoExtraQst(TILE_REF* ref, int on);
void Grid_TileSetOptFlagC(TILE_REF* ref, int on);
// The cell number that stands for the extra question (rows x columns of the
// grid, plus 1 unless the tile leaves the extra question out): 0-32767.
int Grid_TileExtraCellNum(const TILE_REF* ref);
void Grid_TileSetExtraCellNum(TILE_REF* ref, int n);
// The grid title as last shown (the tile's shown-text cache), or null.
const char* Grid_TileShownTitle(const TILE_REF* ref);
// The grid the tile shows: 0, or a grid slot of the reference's question
// store; the reference then points at that grid record (null for 0).
void Grid_TileSetGrid(TILE_REF* ref, int n);
// Free the title band's and the extra band's scratch blocks of grid layout;
// a painter (0xD001) and a document (0xD005) are required.
void Grid_TileFreeScratch(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc);
void Grid_TileFreeScratch2(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc);
