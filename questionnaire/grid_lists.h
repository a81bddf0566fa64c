// Shared helpers of the grid edit and grid building modules: a grid tile's
// row list and column list taken out as entries with what travels with
// each (the per-entry bit sets, the width setting of a tile column, and a
// column's answer area, entry-width word and box layout), and put back.
// Not for callers outside those modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tiles/tile_rcd.h"

struct TILE_REF;
struct PACKEDSTR;

namespace gridlists {

struct ROW_ENTRY {
    int entry = 0;
    int width = TILE_AUTO; // a tile column of a transposed tile
    bool bitA = false, bitB = false;
};
// A column entry owns the blocks of its box layout while it is out of the
// tile.
struct COL_ENTRY {
    int entry = 0;
    int width = TILE_AUTO; // a tile column of a tile that is not transposed
    bool bitA = false, bitB = false;
    ANS_AREA ans{};
    QST_TAIL tail{};
    BOX_LAYOUT box{};
};

std::vector<ROW_ENTRY> Rows(const TILE_GRID* g);
// Reads the row list; PutRows replaces it (and the transposed widths).
bool PutRows(uint16_t src, TILE_GRID* g, const std::vector<ROW_ENTRY>& rows);
// Takes the column list with its records out of the tile (the tile keeps no
// column records); PutCols gives the tile the entries' records (the entries
// let go of their blocks).
std::vector<COL_ENTRY> TakeCols(TILE_GRID* g);
bool PutCols(uint16_t src, TILE_GRID* g, std::vector<COL_ENTRY>& cols);
// A copy of the column records of an entry (box layout blocks included).
COL_ENTRY CopyCol(const COL_ENTRY& c);
// A column with new-tile records.
COL_ENTRY FreshCol(int entry);
void FreeCol(COL_ENTRY& c);
// A box layout copied with its content blocks (order list, bit sets).
void CopyBox(const BOX_LAYOUT& src, BOX_LAYOUT* dst);

// The strings of a heading text list.
std::vector<std::string> Strings(const void* packed);
// Replaces a heading text list of the tile (field holder) by the strings.
bool PutStrings(uint16_t src, void** holder, const std::vector<std::string>& items);

// The grid column of tile column-list index i shows a scale that needs a box
// layout (rating, checkboxes, forced rank).
bool NeedsBoxes(int scaleKind);
// Frees the tile's two per-entry bit sets of the row list (rows) or of the
// column list.
void FreeEntryBits(TILE_GRID* g, bool rows);

} // namespace gridlists
