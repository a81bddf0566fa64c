// The report tables' and line lists' operations as the tile engine takes
// them (Tile_SetFigTableOps): init, detach after a byte copy, copy, free.
#pragma once

#include "tiles/tile_rpt.h"

const TILE_FIGTABLE_OPS* FigDraw_TableOps();
