// Column headings of figures walked column by column: measuring the heading
// labels, choosing the heading lines, the column pitch and the header
// height, splitting the columns into groups that fit a width (the pieces of
// a table across the page, the rows of graphs of a chart), painting the
// nested headings over a group and writing them into a report table.
//
// What the split keeps in the figure tile:
//  - one row entry per group: columns (low byte), first step, caption
//    height; bit 8 of the first word set by the caller when the group starts
//    a new page column or page;
//  - the column pitch (Fig_GetValDispValue) and the level-0 header height
//    (Fig_GetValDispValue2);
//  - in the column cache's 32-bit block: entry 0 the step count N, entries
//    1 to N the number of the first heading cell placed at each step, then
//    one entry per heading cell (top in the low half, bottom in the high
//    half, both measured up from the header band's bottom);
//  - the wraps of the heading cells in the column cache, in cell order.
// Painting and HTML read them back by a running cell index and never wrap
// headings again.
#pragma once

#include <cstdint>

#include "util/paint_win.h"

struct FIG_ITER;
struct TILE_REF;
struct DOCUMENT;
struct RPT_TABLE;
struct PRINTPAINT;
struct TEXTWRAP;

// A painter's wrap holder, freed when it goes.
struct FIG_WRAP {
    TEXTWRAP* w = nullptr;
    FIG_WRAP() = default;
    FIG_WRAP(const FIG_WRAP&) = delete;
    FIG_WRAP& operator=(const FIG_WRAP&) = delete;
    ~FIG_WRAP();
};

// Selects the tile's main text style into the painter; its line height.
int FigCols_SelectStyle(PRINTPAINT* pp, const TILE_REF* tile);
// Fills a rectangle (twips) in the light grey of the grey style's titles.
void FigCols_FillGrey(PRINTPAINT* pp, RECT r);

// Widths a column needs for headings of 1 to 4 lines.
int FigCols_LabelWidths(FIG_ITER* it, int widths[4]);
// *width in: the least column width (value texts), out: the pitch. a and b:
// the count and percent text widths. Header height of level 0 and its
// value lines; *levelOffset the level offset of vertical headings.
int FigCols_Geometry(FIG_ITER* it, int* width, int a, int b, int* headerHeight, int* levelOffset);
// The heading cells of one group: table holds, per column and level, the
// cell number + 1 placed there, its negation over the columns it continues
// across, 0 none. Stores each cell's top and bottom; the group's caption
// height.
int FigCols_LevelHeights(TILE_REF* tile, const int16_t (*table)[8], int baseHeight, int columns,
                         int vertical, int lineHeight);
// Splits the columns into groups that fit *usedWidth (out: columns per group
// x pitch); *pitch in the least pitch, out the pitch chosen. 0, a problem,
// or -1 when a heading needs more width than there is.
int FigCols_Split(FIG_ITER* it, int* usedWidth, int* pitch, int a, int b, DOCUMENT* doc);
// The iterator stands on the step of column c (1-based) of a group of
// groupCols columns whose header band ends at y (caption height above it);
// paints the headings placed at that column, advancing *cell.
int FigCols_PaintHeaders(FIG_ITER* it, int x, int y, int c, int groupCols, int captionHeight,
                         int* cell);
// The number of the first heading cell of the group that starts at step s.
int FigCols_FirstCell(const TILE_REF* tile, int step);
// Writes every step's headings into the report table: step k to column
// k + firstCol - 2, one header row per present level from the highest.
int FigCols_FillHeaders(FIG_ITER* it, RPT_TABLE* table, int firstCol);
// The header rows FillHeaders writes (the levels ever present).
int FigCols_HeaderRows(const FIG_ITER* it);
