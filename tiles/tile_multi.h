// Compare and apply of several tiles through one template tile and the edit's
// property mask: before the dialog the template is compared with every
// selected tile (items on which they differ are cleared, some with a neutral
// value in the template); after it every item still set is applied to each
// tile, a question tile changing between kinds 4 and 5 when needed.
//
// Documents are given by number (0 = none) of the project's document list;
// their kind (paper, web, kiosk) and the scales of the tiles' questions decide
// what compares equal. Grid tiles compare and apply through the grid tile
// code, which handles the shared items per grid column through
// Tile_CompareAnsAreas and Tile_ApplyAnsAreas.
#pragma once

#include "appstate/dlg_helpers.h"
#include "tiles/tile_listops.h"

struct SCALE_RCD;

// One answer area with its entry-width tail or its box layout (the other
// null). For a grid column, tailSlot and boxSlot are the column's entries in
// the grid's per-column arrays, which an apply switches between.
struct TILE_ANS_PARTS {
    ANS_AREA* ans;
    QST_TAIL* tail;
    BOX_LAYOUT* box;
    QST_TAIL* tailSlot;
    BOX_LAYOUT* boxSlot;
};
// The answer-area items of one pair of answer areas with their scales.
// grid: the pair is a grid column (item 35 does not take part).
void Tile_CompareAnsAreas(QST_EDIT_MARKS* mask, const TILE_ANS_PARTS& a, const SCALE_RCD* sa,
                          const TILE_ANS_PARTS& b, const SCALE_RCD* sb, int docA, int docB,
                          int grid);
// Applies the set answer-area items of a to t; gridSource: a is the column of
// the edit's grid work area.
void Tile_ApplyAnsAreas(QST_EDIT_MARKS* mask, const TILE_ANS_PARTS& a, TILE_ANS_PARTS* t,
                        int gridSource);

void Tile_CompareProps(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB);
void Tile_ApplyProps(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_LIST* list, int n, int doc);
// Turns question tile n into kind 4 or 5 (the header and question text come
// along; the answer area starts from the new kind's defaults).
void Tile_ChangeQstKind(TILE_LIST* list, int kind, int n, int doc);
