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
