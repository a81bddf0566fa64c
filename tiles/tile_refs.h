// Finders over the item references tiles hold: which tile uses an item,
// which tile shows a question or a grid.
//
// What needs the question store, the grids and the figure list reaches them
// through TILE_ITEM_HOOKS; without hooks those tests answer no.
#pragma once

#include "tiles/tile_listops.h"

struct TILE_ITEM_HOOKS {
    // Whether grid g holds item n of a class (questions always; scales in the
    // deep test only).
    bool (*gridHoldsItem)(GRID_RCD* g, int cls, int n, int deep);
    int (*gridFirstQst)(GRID_RCD* g);
    int (*gridMaxQst)(GRID_RCD* g);
    // Number of questions of the project's store; scale number of question q.
    int (*qstCount)();
    int (*qstScale)(int q);
    // Whether figure f refers to item n of a class.
    bool (*figRefersToItem)(int f, int cls, int n);
    // Whether grid number g names a grid slot.
    bool (*gridExists)(int g);
};
void Tile_SetItemHooks(const TILE_ITEM_HOOKS* hooks);
const TILE_ITEM_HOOKS* Tile_ItemHooks();

int Tile_RefersToItem(TILE_LIST* list, int n, int cls, int item, int word, int deep);
int Tile_FindItemUser(TILE_LIST* list, int cls, int item, int word);
int Tile_FindQst(TILE_LIST* list, int q);
int Tile_FindGrid(TILE_LIST* list, int g);
