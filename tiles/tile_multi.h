// Compare and apply of several tiles through one template tile and the edit's
// property mask: before the dialog the template is compared with every
// selected tile (items on which they differ are cleared, some with a neutral
// value in the template); after it every item still set is applied to each
// tile, a question tile changing between kinds 4 and 5 when needed.
//
// Documents are given by number (0 = none); their kind (paper, web, kiosk)
// comes from TILE_MULTI_HOOKS. The answer-area items (32-40, 48) and grid
// tiles go through the question store's code.
#pragma once

#include "app/dlg_helpers.h"
#include "tiles/tile_listops.h"

struct TILE_MULTI_HOOKS {
    // Bit 0 web settings, bit 1 kiosk settings.
    int (*docKind)(int doc);
};
void Tile_SetMultiHooks(const TILE_MULTI_HOOKS* hooks);

void Tile_CompareProps(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB);
void Tile_ApplyProps(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_LIST* list, int n, int doc);
// Turns question tile n into kind 4 or 5 (the header and question text come
// along; the answer area starts from the new kind's defaults).
void Tile_ChangeQstKind(TILE_LIST* list, int kind, int n, int doc);
