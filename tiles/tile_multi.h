// Compare and apply of several tiles through one template tile and the edit's
// property mask: before the dialog the template is compared with every
// selected tile (items on which they differ are cleared, some with a neutral
// value in the template); after it every item still set is applied to each
// tile, a question tile changing between kinds 4 and 5 when needed.
//
// Documents are given by number (0 = none); their kind (paper, web, kiosk)
// comes from TILE_MULTI_HOOKS, and so do the scales of the tiles' questions,
// the fit of an answer entry to its scale and the grid tile code (grid tiles
// compare and apply the shared items per grid column through
// Tile_CompareAnsAreas and Tile_ApplyAnsAreas).
#pragma once

#include "appstate/dlg_helpers.h"
#include "tiles/tile_listops.h"

struct SCALE_RCD;

struct TILE_MULTI_HOOKS {
    // Bit 0 web settings, bit 1 kiosk settings.
    int (*docKind)(int doc);
    // The scale of question q of a store (null when it has none).
    const SCALE_RCD* (*qstScale)(QST_STORE* store, int q);
    // Brings a question tile's answer entry into line with its question's
    // scale and the document kind.
    void (*fitToScale)(TILE_REF* ref, int doc);
    // The grid tile code's parts of the compare and the apply.
    void (*gridCompare)(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB);
    void (*gridApply)(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* t, int doc);
};
// Installs the services (null restores the defaults); a null member keeps its
// default (paper documents, no scales, nothing to fit, no grid code).
void Tile_SetMultiHooks(const TILE_MULTI_HOOKS* hooks);
const TILE_MULTI_HOOKS& Tile_MultiHooks();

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
