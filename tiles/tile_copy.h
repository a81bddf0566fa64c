// Copies of tiles and tile lists: the deep copy of a list, the duplicate of
// one tile through its kind's copy, the copy of an answer cell and of a page
// graphic's anchor record.
//
// The question-like records are copied by their record copies
// (tiles/tile_rcdcopy.h); a page graphic is its bytes with every run-time
// pointer cleared and its own copy of its text and anchor, an exact copy
// also of its caches.
#pragma once

#include "tiles/tile_listops.h"

int Tile_CopyList(TILE_LIST* list, TILE_LIST** var, int copyFigs, int exact);
void Tile_Duplicate(const TILE_REF* source, TILE_REF* target, int exact);
void Tile_CopyTileOut(TILE_LIST* list, TILE_REF* target, int n);
void Tile_CopyKind16(const TILE_SMALL* source, TILE_SMALL* target, int exact);
// var must hold null; a null anchor leaves it null.
void Tile_CopyAnchor(const TILE_ANCHOR* anchor, TILE_ANCHOR** var);
