// What the tile engine needs of the layout above it: the size of a graphic
// tile's contents. The output layer installs it at start-up.
#pragma once

#include "tiles/tile_ref.h"

struct PRINTPAINT;
struct POINT;

struct TILE_PROP_HOOKS {
    // The graphic layout: the graphic's size within width (-32767 automatic).
    int (*layoutGraphic)(TILE_GRAPHIC* g, PRINTPAINT* painter, int width, POINT* size, int doc,
                         TILE_REF* ref);
};
// Installs the operations (null: none; a missing one is reported when called).
void Tile_SetPropHooks(const TILE_PROP_HOOKS* hooks);
const TILE_PROP_HOOKS& Tile_PropHooks();
