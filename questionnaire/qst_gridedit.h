// Changes of the shape of one grid record: rows added from standalone
// questions, the rows of another grid appended, a split into two grids at a
// row or at a column, and marked rows turned back into standalone questions.
// Each rebuilds the matrix, the labels and report labels in every language
// slot in use, the name and the automatic question groups.
//
// Report labels follow one rule: when no label of the rows (columns) the grid
// will have is longer than 98 characters in any slot, the report labels
// become a copy of the labels; otherwise they are rebuilt from the report
// labels of the kept and moved rows (columns), and new rows take their
// question's text cut to 99 characters.
//
// Every operation takes the store's grid record of grid number n (a record
// of the project's store; a null record gives 0xD003) and stops at the first
// pending error; the caller's undo snapshot restores the project then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GRID_RCD;
struct LANG_LABEL_SET;
struct PACKEDSTR;
struct QST_STORE;

// After a grid edit: makes (force 0: the missing ones) or rebuilds (force 1)
// the automatic question groups of the grid, unless an error is pending.
void Grid_ResyncAutoGroups(QST_STORE* s, int grid, int force);

// Steps *cursor (start below 0) through the language slots in use; without
// a project language table slot 0 only. 1 while a slot was reached.
int Grid_NextLangSlot(int* cursor);
// Makes the items the label list of a language slot of *set (created with
// the project's slot count when null); 1 on success.
int Grid_PutLabelList(LANG_LABEL_SET** set, int slot, const std::vector<std::string>& items);
// The items as a new packed string list; null after a failure (on the
// error stack).
PACKEDSTR* Grid_PackStrings(const std::vector<std::string>& items);

// Element (i, j), 0-based, of a rows x cols matrix of question numbers held
// row by row (rowMajor: numbers[j + i x cols]) or column by column
// (numbers[i + j x rows]); 0 outside the matrix or without numbers.
int Grid_MatrixAt(int i, int j, int rows, int cols, int rowMajor, const int16_t* numbers);
// Entry of a question list (i16 count, then the numbers) for new row k and
// column c (0-based) of a grid of cols columns getting n rows: step order 0
// fills a column, then the next (list[k + c x n]); 1 fills a row, then the
// next (list[c + k x cols]). 0 outside the list.
int Grid_PickListQst(int k, int c, int n, int cols, int stepOrder, const int16_t* list);

// Adds n rows holding listed questions (list as above); the grid takes the
// name. 0xD005 for n below 1 or no list.
void Grid_AddQsts(GRID_RCD* g, int grid, int n, const int16_t* list, int stepOrder,
                  const char* name);
// Appends the rows of grid other (same column count, left as it is); the
// grid takes the name. 0xD005 without the other grid or the name.
void Grid_AppendGrid(GRID_RCD* g, int grid, int other, const char* name);
// Rows s and below (1 < s <= rows) go to a new grid named name2, which is
// added to the store; the grid keeps rows 1 to s - 1 and takes name1. Gives
// the new grid's number, 0 on a failure. g is not valid afterwards (the
// store's grid block may have moved).
int Grid_SplitAtRow(GRID_RCD* g, int grid, const char* name1, const char* name2, int s);
// The same at a column: columns s and after (1 < s <= cols) go to the new
// grid with their automatic groups; row labels stay complete in both.
int Grid_SplitAtCol(GRID_RCD* g, int grid, const char* name1, const char* name2, int s);
// Turns the rows marked in rowBits (bit i of byte i / 8 for 0-based row i)
// into standalone questions, their row label becoming their question text.
// Hands out the row map (kQstMax i16 entries: the new 1-based row of each
// kept old row, 0 for a removed one), the old row count and a copy of the old
// matrix (a sized block the caller frees). Gives 1 when no row was left and
// the grid was removed, else 0. 0xD001 when an out-argument or the bits are
// missing.
int Grid_RemoveRows(GRID_RCD* g, int grid, const char* name, const uint8_t* rowBits,
                    int16_t* rowMap, int* oldRows, int16_t** oldMatrix);
