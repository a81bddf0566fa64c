// Finders over the item references tiles hold: which tile uses an item,
// which tile shows a question or a grid.
//
// Questions, grids and figures are looked up in the project's question store
// and figure list.
#pragma once

#include "tiles/tile_listops.h"

int Tile_RefersToItem(TILE_LIST* list, int n, int cls, int item, int word, int deep);
int Tile_FindItemUser(TILE_LIST* list, int cls, int item, int word);
int Tile_FindQst(TILE_LIST* list, int q);
int Tile_FindGrid(TILE_LIST* list, int g);
