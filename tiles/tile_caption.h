// Captions of tiles (object tree, tile lists of dialogs, menus), the groups
// of the automatic tile types that the document properties manage, and the
// Edit > Modify analysis of a mixed selection with its application.
//
// The question label and the grid name come from the project's question
// store, the report settings from the document the list belongs to, figure
// titles from the project's figure list.
#pragma once

#include "tiles/tile_listops.h"

constexpr int TILE_CAPTION_MAX = 1000;

// The caption of tile n, at most 1000 characters; buf holds 1001 bytes.
void Tile_FmtCaption(TILE_LIST* list, int n, char* buf);
// The automatic type of a tile record (0 ordinary, 1-27) and its name (""
// for the types without one; null outside 1-27).
int Tile_RcdAutoType(const void* rcd);
const char* Tile_AutoTypeName(int type);
int Tile_AutoTypeGroup(int type);

// Edit > Modify: whether the selection is mixed; its outputs are written only
// then (the mixed-automatic flag always).
int Tile_AnalyseMixedSel(TILE_LIST* list, int* sameWidth, int* width, int* sameDown, int* down,
                         int* mixedAuto);
void Tile_ApplyMixedSel(TILE_LIST* list, int setWidth, int width, int setDown, int down);
