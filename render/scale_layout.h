// Scale layout: measures the answer area of a question tile, or the answer
// part of a grid cell, for the tile's scale and entry layout, and stores its
// size, the rectangle of every box and the wrapped labels in the tile's
// answer area and box layout. Scale painting draws from what is stored.
//
// All lengths are twips; h below is the line height of the area's label
// style. Errors go to the utility object's stack under module 4 (0x64 for the
// undefined scale); every operation except the metric helpers does nothing
// while an error is pending.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

struct DOCUMENT;
struct SCALE_RCD;
struct SCALE_LIST;

// The entry. A grid tile passes gridOfs (set to 0, or the height of labels
// above the boxes); a question tile passes areaOfs and areaGap (the offset
// of the area and its gap from the question text). Nothing is measured while
// the tile has no pending update. The scale may be null.
void Scale_LayoutAnsArea(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                         int availWidth, int* areaOfs, int* areaGap, int* gridOfs);
// Areas with a box layout: one row, columns, labels above, lists.
void Scale_LayoutBoxes(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                       const TXSTY_RCD* labelStyle, int availWidth, int* areaOfs, int* gridOfs);
// Written, number and date entries (entry layouts 1, 2, 3, 7, 14 to 17).
void Scale_LayoutEntry(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                       const TXSTY_RCD* labelStyle, int availWidth);
// A tile whose scale is missing: "[Scale Undefined]", one line high.
void Scale_LayoutUndefined(PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                           const TXSTY_RCD* labelStyle);
// All boxes in one row with labels to their right, and rating rows
// (circle-the-answers, rulers); stores the row width.
void Scale_LayoutRow(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                     const TXSTY_RCD* labelStyle, TILE_REF* tile);
// A list of answers or a pull-down list; gives the widest item.
int Scale_LayoutList(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, TILE_REF* tile,
                     int availWidth);

// Box geometry by the questionnaire's checkbox style, from the painter's
// line height: the box height and width (the result is the width).
int Scale_BoxSize(PRINTPAINT* p, const DOCUMENT* doc, int* height, int* width);
// The cell width (box and the space before its label), the column gap and
// the extra row height of a checkbox row or column.
void Scale_BoxCellMetrics(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, int* cell,
                          int* gap, int* extra);
// The width of the widest rating number the scale can show.
int Scale_RatingNumberWidth(const SCALE_RCD* scale, PRINTPAINT* p);
// The width of "8" in the small scale style, measured the first time a
// questionnaire in the numbered drop-shadow style is laid out and kept for
// the run; 0 until then. The reset is for a changed set of fonts.
int Scale_DigitWidth();
void Scale_ResetDigitWidth();

// Fills the untranslated labels of a target language slot from a source
// slot in scale n's box labels, rating end labels and rank labels, announcing
// each change of the scale to the object managers. 0xD001 for a scale
// number out of range.
void Scale_FillLangLabels(SCALE_LIST* list, int n, int targetSlot, int sourceSlot);
