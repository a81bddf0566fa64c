// Copies of tiles and tile lists: the deep copy of a list, the duplicate of
// one tile through its kind's copy, the copy of an answer cell and of a page
// graphic's anchor record.
//
// The deep copies of the question-like records and of the page graphic
// belong to the layout and graphic code, which installs them with
// Tile_SetCopyOps; until then plain copies serve: the record's bytes with
// every run-time pointer cleared and its own copy of each block that
// persists (texts, box order lists and bit sets, the grid's row, column and
// per-column data, the anchor); an exact copy also copies the caches.
#pragma once

#include "tiles/tile_listops.h"

struct TILE_COPY_OPS {
    void (*copyPageGraphic)(const TILE_PAGE_GRAPHIC* src, TILE_PAGE_GRAPHIC* dst, int all);
    void (*copyGrid)(const TILE_GRID* src, TILE_GRID* dst, int exact);
    void (*copyInline)(const TILE_INLINE* src, TILE_INLINE* dst, int exact);
    void (*copyQst4)(const TILE_QST* src, TILE_QST* dst, int exact);
    void (*copyQst5)(const TILE_QST_BOXES* src, TILE_QST_BOXES* dst, int exact);
};
// Null, or a null member, restores the plain copy.
void Tile_SetCopyOps(const TILE_COPY_OPS* ops);
const TILE_COPY_OPS& Tile_CopyOps();

int Tile_CopyList(TILE_LIST* list, TILE_LIST** var, int copyFigs, int exact);
void Tile_Duplicate(const TILE_REF* source, TILE_REF* target, int exact);
void Tile_CopyTileOut(TILE_LIST* list, TILE_REF* target, int n);
void Tile_CopyKind16(const TILE_SMALL* source, TILE_SMALL* target, int exact);
// var must hold null; a null anchor leaves it null.
void Tile_CopyAnchor(const TILE_ANCHOR* anchor, TILE_ANCHOR** var);
