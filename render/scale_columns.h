// Box columns: a checkbox scale whose labels stand right of the boxes and
// whose boxes do not fit one row is set in columns, the boxes running down
// the first column, then the next, each followed by its wrapped label; the
// Other box and its write-in line take a full-width row below them unless it
// stays in the columns. Module 4.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

struct DOCUMENT;
struct SCALE_RCD;
struct SHOWN_ANS;

// Lays the boxes out in columns in the area's width, widening it by 90
// twips until the labels fit; stores the labels block, the column breaks,
// the column count, the tallest column's lines, the boxes and the height.
void Scale_LayoutColumns(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                         const TXSTY_RCD* labelStyle, TILE_REF* tile);
// Chooses the column count and wraps the labels in width W with cell width
// c and column gap g: 0 with the column count, the tallest column's lines,
// a new column-break bit set (bit p: a column ends after position p) and the
// labels block in position order; 1, with 0 columns and no block, when no
// layout fits. The Even variant (web questionnaires) makes every row as tall
// as the tallest label.
int Scale_FitColumns(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                     const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int W, int c, int g,
                     int requested, const uint8_t* forcedBreaks, int* columns, int* lines,
                     uint8_t** breaks, void** labels);
int Scale_FitColumnsEven(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                         const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int W, int c, int g,
                         int requested, const uint8_t* forcedBreaks, int* columns, int* lines,
                         uint8_t** breaks, void** labels);
// 1 when the position's box (1 to the box count) has its forced break set:
// a new column starts at it.
int Scale_IsColumnBreak(const SCALE_RCD* scale, int pos, const TILE_REF* tile,
                        const uint8_t* forcedBreaks);
// Paints the labels of a column layout and the Other write-in line.
void Scale_PaintColumnLabels(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                             const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                             int right, int bottom, const SHOWN_ANS* shown, COLORREF colour);
