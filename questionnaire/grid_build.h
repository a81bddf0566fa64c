// Making and reshaping grid tiles: a grid tile (and for grid 0 a new grid)
// from a matrix of question numbers, from a grid tile of a tagged survey
// file and from a block of question tiles laid out as rows and columns; the
// rows of a grid appended to its tiles; a grid tile split in two by rows or
// by columns, or into single question tiles.
//
// A new grid tile of an n x m grid has the row list 0, 1, ... n (a blank row
// for the column headings, then the grid rows), the column list 0, 1, ... m
// (the label column, then the grid columns) and one answer area, entry-width
// word and box layout per column entry, the item columns fitted to their
// scales.
//
// Errors report under module 0x39 (the tagged-format and question-tile
// builders under 0x3d). Every operation does nothing while an error is
// pending.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct DOCUMENT;
struct QST_STORE;
struct SCALE_LIST;
class CPmlFile;

// Builds the tile for grid *grid, or for a new grid of the rows x cols
// questions (Grid_MatrixAt order) named name when *grid is 0 (its number is
// handed back). 0xD005 for counts below 1, no numbers or a transposed tile.
void Grid_BuildFromQsts(TILE_REF* ref, int* grid, int rows, int cols, const int16_t* numbers,
                        int rowMajor, const char* name, const DOCUMENT* doc);
// Appends the grid's last n rows to the tile's row list (the merge dialogs
// add rows this way after a merge). 0xD005 for n below 1 or not below the
// grid's row count or a transposed tile; 0xD011 for a tile without its grid.
void Grid_TileAppendRows(TILE_REF* ref, int n);
void Grid_TileAppendMergedRows(TILE_REF* ref, int n);
// 1 when the grid rows of the tile's row list rise strictly (headings and
// blank rows aside) or the reference is no grid tile.
int Grid_TileRowsAscending(const TILE_REF* ref);
// Splits tile n of the list (the reference's) in two: grid rows (columns)
// numbered first and higher go to a new tile showing grid second, inserted
// after it. *notice is set when the tile's rows were out of order and its
// headings were dropped.
void Grid_TileSplitRows(TILE_REF* ref, int doc, TILE_LIST* list, int n, int first, int second,
                        int* notice);
void Grid_TileSplitCols(TILE_REF* ref, int doc, TILE_LIST* list, int n, int first, int second,
                        int* notice);
// Grid rows whose row map entry is 0 become question tiles (one per column,
// question numbers from the old rows x cols matrix held column by column),
// inserted after tile n; the other rows are renumbered by the map. Without a
// row map, or when the map keeps no row, the grid tile is replaced by one
// question tile per question.
void Grid_TileSplitToQsts(TILE_REF* ref, int doc, TILE_LIST* list, int n, const int16_t* rowMap,
                          int rows, int cols, const int16_t* numbers);

// The tagged format's entry style codes (1-16 are the entry layouts; 4, 5,
// 6, 8, 12 and 13 need a box layout; anything else maps to -1) and label
// style codes.
void Pml_MapEntryStyle(int* code, int* needsBox);
void Pml_MapLabelStyle(int* code);
// Builds the grid tile for grid tile t of questionnaire q of a tagged file:
// the grid (or an equal grid in use already), its labels, and the column
// entry settings. map[f - 1] is the question of tagged field f (count
// entries). Gives the first nonzero result of a tagged-format call, else 0.
int Grid_TileFromPml(TILE_REF* ref, CPmlFile* file, int q, int t, QST_STORE* store,
                     SCALE_LIST* scales, const int16_t* map, int count, const DOCUMENT* doc);
// Builds the grid tile for rows x cols question tiles of a list: column c of
// row r is tile first[c] + cols x r (1-based list indexes); labels are the
// column labels and models the question tiles whose answer settings the
// columns take. 0 on success, else the error code (also on the stack).
int Grid_TileFromQstTiles(TILE_REF* ref, int rows, int cols, TILE_LIST* list, const int* first,
                          const char* const* labels, TILE_REF* const* models, const DOCUMENT* doc);
