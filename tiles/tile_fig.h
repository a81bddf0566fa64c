// Report figures and the tiles that show them: the tile kind of each figure
// type, the caption name of each kind, what the tile engine asks of the
// project's figure list, and the per-type tiles of a figure edit.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct FIGURE;

// A copy of figure n of the project's figure list added to the list
// (Fig_CopyOut, then Fig_Insert at position 0, quietly): the new figure's
// number, 0 when none was added.
int Tile_CopyFigure(int n);

// The report tile kind (6-15) that shows a figure of type 1-10; 0 otherwise.
int Fig_TypeTileKind(int type);
// The caption name of report tile kinds 6-14 ("Text", "Table", "Bar", "Pie",
// "Bar", "CmpGrp", "DataTbl", "TblBar", "Line"); null for any other kind.
const char* Tile_RptKindName(int kind);

// Keeps the per-type tiles of a figure edit in step: slots[t-1] holds the
// tile of type t (a reference owning its tile, made here on first use). The
// edit state is the dialog's and is not read here.
void Fig_SyncTypeTiles(void* edit, const FIGURE* cur, const FIGURE* fig, void* doc,
                       TILE_REF** slots);
// Frees the ten slots' tiles and references and empties the slots.
void Fig_FreeTypeTiles(TILE_REF** slots);
