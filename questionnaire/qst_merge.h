// Grid merge and split over every questionnaire of the project: the tiles a
// change makes obsolete are deleted in every questionnaire, the grid records
// change (qst_gridedit.h), every remaining grid tile is brought into line,
// and the question store is put back into the current questionnaire's
// order. The caller pushes the undo snapshot first; a failure part-way
// leaves what was changed so far.
#pragma once

#include <cstdint>

struct DOC_LIST;
struct TILE_LIST;

// The grid-tile side of the changes, installed by the grid tile code. Each
// works on tile n of a questionnaire body list of document doc; a null member
// is an error (0xD011) when it is needed.
struct GRID_TILE_MERGE_OPS {
    // Builds a new grid tile (kind 2) into the reference's record for grid
    // *grid, or for a new grid record made from the questions when *grid is
    // 0 (the number is handed back): rows x cols cells from the list (i16
    // count, then the numbers) by the step order, with the name.
    int (*buildNew)(void* ref, int* grid, int rows, int cols, const int16_t* list, int stepOrder,
                    const char* name, int doc);
    // The grid of the tile gained rows added rows (standalone questions, or
    // the rows of a merged grid).
    int (*addQstRows)(TILE_LIST* list, int n, int doc, int added);
    int (*addGridRows)(TILE_LIST* list, int n, int doc, int added);
    // The tile's grid was split at a row or a column into itself and grid
    // second: the tile is split the same way; *dropped becomes 1 when the
    // tile's heading rows were dropped.
    int (*splitAtRow)(TILE_LIST* list, int n, int doc, int second, int row, int* dropped);
    int (*splitAtCol)(TILE_LIST* list, int n, int doc, int second, int col, int* dropped);
    // Rows of the tile's grid became standalone questions: rowMap (new row
    // of each old row, 0 removed), the old rows and columns and old matrix.
    int (*splitRows)(TILE_LIST* list, int n, int doc, const int16_t* rowMap, int oldRows,
                     int oldCols, const int16_t* oldMatrix);
};
void Grid_SetTileMergeOps(const GRID_TILE_MERGE_OPS* ops); // copied; null clears
const GRID_TILE_MERGE_OPS& Grid_TileMergeOps();

// Merges grid c into grid a (c not 0), adds the listed questions to grid a
// (a not 0), or makes a new grid of the listed questions (a 0). rowsAdded is
// the number of rows the change adds, cols the number of scaled columns,
// stepOrder as for Grid_AddQsts. 0 on success.
int Grid_MergeInDocs(DOC_LIST* docs, int a, const char* name, const int16_t* list, int c,
                     int rowsAdded, int cols, int stepOrder);
// Splits grid g at a row (column) into two grids, and every grid tile of it.
int Grid_SplitAtRowInDocs(DOC_LIST* docs, int g, const char* name1, const char* name2, int row,
                          int* dropped);
int Grid_SplitAtColInDocs(DOC_LIST* docs, int g, const char* name1, const char* name2, int col,
                          int* dropped);
// Turns the marked rows of grid g into standalone questions (rowBits as for
// Grid_RemoveRows, up to 2000 rows).
int Grid_SplitRowsInDocs(DOC_LIST* docs, int g, const char* name, const uint8_t* rowBits);
