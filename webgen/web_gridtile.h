// Grid tiles of a paged survey page: one table (opened by the page writer,
// closed here) with the heading rows (column labels, rating end labels, box
// labels) at each blank row, then a row per heading row and per question
// row with the row label and, in each column, the answer cells of that
// row's question. Spacer cells keep cells where the questionnaire layout
// placed them; dividers of the grid's colour separate the columns; box style
// 1 draws rule rows, 3 shades rows. A grid set to randomize its rows has
// them shuffled by the server within sets split at heading rows: a server
// block before the table collects each row's texts, the rows are written
// with lookups, and the sets are cleared after the table.
//
// Writers return 0, a write result or the error left on the stack: nothing
// while an error is pending, 0xD003 without settings, 0xD005 for a missing
// output, tile or attribute text, a wrong row kind or invalid label-column
// spans, 0xD011 outside a paged survey. A failed write stops the grid; what
// was written stays.
#pragma once

#include <cstdint>

#include "webgen/web_qnames.h"
#include "webgen/web_out.h"

// What the column pass of a grid tile found.
struct WEB_GRID_LAYOUT {
    int level; // the grid table's level L (rows at L + 1, cells at L + 2)
    int span;  // the table cells of a full-width row
    int hasColLabels, hasEndLabels, hasLabelsAbove;
    int labelCol;               // the row-label column, -1 none
    int w1, w2;                 // its sub-column widths (pixels)
    int headSpans, itemSpans;   // the sub-columns a row label leaves out
    int headMargin, itemMargin; // largest label left margins (pixels)
    int headIndent, itemIndent; // first-line indents of largest magnitude (pixels)
    int divider;                // 0 none, 1-4 the divider colour
    int boxStyle;
    int shuffled;
    int colCount;
    WEB_QINFO* cols; // one per tile column, filled for the first row
};

// The grid tile at ref; gridSets and scSets are the page's set counters,
// raised to every set number written. tileIndex, qstSet and ansTests as for
// question tiles. Source 0xD199.
int Web_WriteGridTile31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int level, int* gridSets,
                        int* scSets, int tileIndex, uint8_t* qstSet, const char* ansTests);

// The cells before tile column col of the current row (-1: after the last):
// the gap between the previous cell's answer and this cell's answer, with a
// divider (code 1-4), a blank cell over a divider (-1) or a spacer (0).
// ansWidth (may be null) gets the cell's answer width in pixels; carried is
// the gap the previous cell left at its right (twips). Source 0xD1C5.
int Web_WriteGridGapCells(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int col, const char* attr,
                          int level, int divider, int* ansWidth, int* carried);

// The heading block at the current (blank) row. Source 0xD19A.
int Web_WriteGridHeadRows(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_GRID_LAYOUT* g,
                          const char* attr);

// The current heading row or question row with the label spans, margin and
// indent of its kind, in the state's mode (null: plain). Source 0xD19B.
int Web_WriteGridItemRow(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_GRID_LAYOUT* g,
                         int spans, int margin, int indent, const char* attr, WEB_RND_STATE* st,
                         int* scSets);
