// Automatic tile types: the tiles that the document properties own (titles,
// logos, headers, footers, welcome and thanks items, the report intro). The
// type is 5 bits (0 an ordinary tile, 1-27 the named types); 31 asks
// Tile_IsAutoType for any type.
#pragma once

#include "tiles/tile_ref.h"

constexpr int TILE_AUTO_ANY = 31;

// The type of a valid page graphic, question-like or report tile, in that
// order; 0 for anything else.
int Tile_ReadAutoType(const TILE_REF* ref);
int Tile_GetAutoType(const TILE_REF* ref);
// value 31: 1 when the type is not 0; else 1 when every bit of value is set in
// the type.
int Tile_IsAutoType(const TILE_REF* ref, int value);
// Stores the low 5 bits; 0xD011 for other tiles.
void Tile_SetAutoType(TILE_REF* ref, int type);
