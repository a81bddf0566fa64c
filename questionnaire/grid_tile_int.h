// Shared helpers of the grid tile sources (grid_tile.cpp, grid_tile_geom.cpp)
// and the map of the grid tile record's laid-out blocks, which grid layout
// sizes and fills; not for other callers.
//
// The grid tile record's blocks named by their stored offsets (the tile
// engine's struct keeps most of them as plain pointer slots):
//   rows: 140 label indents, 144 first-line indents, 164 heights, 176 wrapped
//     labels, 340 answer heights, 324 the run-time row order
//   columns: 112 answer-label heights, 204 width settings, 208 group spans
//     (8-bit), 212 widths, 220 wrapped labels, 344 answer widths
// Per-row blocks hold one entry per tile row and per-column blocks one per
// tile column, counted through the transposition.
#pragma once

#include <cstdint>

#include "questionnaire/grid_tile.h"
#include "questionnaire/qtile_int.h"
#include "util/textwrap.h"

namespace gridtile {

// Pointer fields of the packed records are read by value, never bound to a
// reference.
inline void* RowIndents(const TILE_GRID* g) {
    return g->p136[1];
}
inline void* RowFirstIndents(const TILE_GRID* g) {
    return g->p136[2];
}
inline void* RowHeights(const TILE_GRID* g) {
    return g->p136[7];
}
inline void* RowWraps(const TILE_GRID* g) {
    return g->p136[10];
}
inline void* RowAnsHeights(const TILE_GRID* g) {
    return g->p320[5];
}
inline void* RowOrder(const TILE_GRID* g) {
    return g->p320[1];
}
inline void* ColLabelHeights(const TILE_GRID* g) {
    return g->p112;
}
inline void* ColWidthSettings(const TILE_GRID* g) {
    return g->p188[4];
}
inline void* ColSpans(const TILE_GRID* g) {
    return g->p188[5];
}
inline void* ColWidths(const TILE_GRID* g) {
    return g->p188[6];
}
inline void* ColWraps(const TILE_GRID* g) {
    return g->p220;
}
inline void* ColAnsWidths(const TILE_GRID* g) {
    return g->p320[6];
}

// The grid record of a reference to a grid tile; null after 0xD003 or 0xD011.
inline TILE_GRID* GridOf(uint16_t src, const TILE_REF* ref) {
    if (!QTile_Enter(src, ref)) return nullptr;
    if (!ref->grid) QErr_Report(src, 0xD011);
    return ref->grid;
}

inline bool Transposed(const TILE_GRID* g) {
    return (g->gridWord & 4) != 0;
}

// A list of 16-bit entries as the tile walks it.
struct LIST16 {
    const int16_t* entries;
    int count;
};

// The entries a list block really holds, up to its count.
inline LIST16 ListOf(const int16_t* list, int count) {
    int held = list ? int(ScUtil()->ShoSize(list) / 2) : 0;
    return LIST16{list, count < 0 ? 0 : (count < held ? count : held)};
}
inline LIST16 TileRows(const TILE_GRID* g) {
    return Transposed(g) ? ListOf(g->colList, g->colCount) : ListOf(g->rowList, g->rowCount);
}
inline LIST16 TileCols(const TILE_GRID* g) {
    return Transposed(g) ? ListOf(g->rowList, g->rowCount) : ListOf(g->colList, g->colCount);
}
// The counts the tile shows (its lists' counts, through the transposition).
inline int TileRowCount(const TILE_GRID* g) {
    return Transposed(g) ? g->colCount : g->rowCount;
}
inline int TileColCount(const TILE_GRID* g) {
    return Transposed(g) ? g->rowCount : g->colCount;
}
inline int EntryAt(const LIST16& l, int i) {
    return i >= 0 && i < l.count ? l.entries[i] : 0;
}

// Entry i of a block of 16-bit values, 0 past its end.
inline int Value16(const void* block, int i) {
    if (!block || i < 0 || ScUtil()->ShoSize(block) < int32_t((i + 1) * 2)) return 0;
    return static_cast<const int16_t*>(block)[i];
}
inline bool Holds16(const void* block, int i) {
    return block && i >= 0 && ScUtil()->ShoSize(block) >= int32_t((i + 1) * 2);
}
inline int Value8(const void* block, int i) {
    if (!block || i < 0 || ScUtil()->ShoSize(block) < int32_t(i + 1)) return 0;
    return static_cast<const uint8_t*>(block)[i];
}

// The current cell's entries in tile terms.
inline int RowEntry(const TILE_REF* ref) {
    return EntryAt(TileRows(ref->grid), ref->walk.row);
}
inline int ColEntry(const TILE_REF* ref) {
    return EntryAt(TileCols(ref->grid), ref->walk.col);
}
// The current column's span when it is a group heading, else 0.
inline int SpanOf(const TILE_REF* ref) {
    return ColEntry(ref) < 0 ? Value8(ColSpans(ref->grid), ref->walk.col) : 0;
}

inline int GridStyle(const TILE_GRID* g) {
    return g->boxStyle & 0xF;
}
inline bool FullBorders(const TILE_GRID* g) {
    int s = GridStyle(g);
    return s == 2 || s == 4;
}
// Border spaces used (laid out).
inline int UsedBorderW(const TILE_GRID* g) {
    return int16_t(g->reserved280);
}
inline int UsedBorderH(const TILE_GRID* g) {
    return int16_t(g->reserved350);
}
inline int SpaceAbove(const TILE_GRID* g) {
    return int16_t(g->reserved128);
}
inline int TitleBand(const TILE_GRID* g) {
    return int16_t(g->reserved252);
}

} // namespace gridtile
