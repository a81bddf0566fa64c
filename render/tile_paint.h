// Painting one tile of a list (questionnaire body, report body or page
// graphics) and its selection marks in the document view: the orange hot
// frame with its grips, the dotted outline of unselected tiles drawn once
// per shared edge, the width and lower handles and a page graphic's anchor.
// Report figures are drawn by the report renderer.
//
// Errors under module 0x3B; 0xF200 for a tile whose layout is pending.
#pragma once

#include "project/doc.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

// What the marks in answer entry need of the open answer entry: whether its
// current tile is a grid tile and its current entry position in that tile
// (for a grid, the number of the question cell). Asked only while answer
// entry is open; start-up installs it.
struct PAINT_ENTRY_HOOKS {
    void (*current)(int* gridTile, int* position);
};
// Copied; null clears it.
void Paint_SetEntryHooks(const PAINT_ENTRY_HOOKS* hooks);
const PAINT_ENTRY_HOOKS& Paint_EntryHooks();

int Paint_Tile(TILE_LIST* list, PRINTPAINT* painter, int n, DOCUMENT* d, int form);
void Paint_TileMarks(TILE_LIST* list, PRINTPAINT* painter, int n, DOCUMENT* d);
