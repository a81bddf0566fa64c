// Automatic numbering of tiles: levels, the outline number triples, the
// number text and the labels before questions, and the narrow and low bits
// that say how a tile compares with the view's hot frame.
//
// The row index selects the text of a grid tile that a number belongs to:
// -1 the grid's own text, -2 its extra question, n (1 to the tile's row
// count) tile row n; every other tile takes 0 (a report tile uses a row
// index other than 0 for the number of its second text).
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct AUTONUM;

// The numbering settings of document doc of the project's list; null when it
// has none.
const AUTONUM* Tile_DocAutoNum(int doc);

// The level -1 to 3 (0 not numbered).
int Tile_GetAutoNumLevel(TILE_REF* ref, int row);
// which: grids 1 heading rows, 0 question rows; other tiles 0. level 0-3.
void Tile_SetAutoNumLevel(TILE_REF* ref, int which, int level);
// 1 when the first of the three outline numbers is 1 or more.
int Tile_GetNumTriple(TILE_REF* ref, int row, int32_t* values);
void Tile_SetNumTriple(TILE_REF* ref, int row, const int32_t* values);
// The tile's number in the document's level format; 1 when one was written.
// The buffer is emptied first.
int Tile_ExpandAutoNum(TILE_REF* ref, int row, int doc, char* buf, int size);
// The label before question q: style 1 the automatic number of the tile that
// shows q (while the document numbers), 2 "Q%d: ", 3 "T%d: " or "T%d.%d: "
// with the tile (and grid row) showing q, 4 "(%d) ", 5 "(%d) " or
// "(%d.%d) ". The buffer is emptied first; other styles leave it empty.
void Tile_FmtQstLabel(TILE_LIST* list, int q, int style, int doc, char* buf, int size);
// The narrow, low (and for page graphics the four-frame) bits from the
// tile's laid-out size at the document's view scale.
void Tile_CalcSmallFlags(TILE_REF* ref, int doc);
