// Rows of answer cells (kind-16 tiles in a list of type 4): a row is one or
// more column-1 cells followed by its cells of columns 2 and up.
#pragma once

#include "tiles/tile_list.h"

// The first column-1 tile of tile n's row (out first) and the row's column-2
// tile (out cell): searched back within the row when n lies in column 2 or
// above, else forward past the column-1 stack. Either is 0 when there is none
// (a column above 2 or the end of the list comes first). Returns *first.
int Tile_FindCellGroup(const TILE_LIST* list, int n, int* first, int* cell);
