// Rows of answer cells (kind-16 tiles in a list of type 4, each with its
// level, the column it stands in, in its sixth byte): a row is one or more
// level-1 cells followed by its level-2 cell and the cells of the levels
// after it.
#pragma once

#include "tiles/tile_list.h"

// The cells that lead cell n: the first level-1 cell of n's row (out level1)
// and the row's level-2 cell (out level2). The row is searched back from n
// as long as the levels fall (or level-1 cells follow each other), so a cell
// of an earlier row is never taken; when that finds no level-2 cell, the
// cells after n are searched forward past level-1 cells (also for an n out of
// range), a level above 2 ending the search. A result is 0 when there is
// none. A null list reports 0xD003 (module 0x01).
void Tile_FindCellLevels(const TILE_LIST* list, int n, int* level1, int* level2);
