// Report figures and the tiles that show them: the tile kind of each figure
// type, the caption name of each kind, what the tile engine asks of the
// project's figure list, and the per-type tiles of a figure edit.
//
// The figure list belongs to the report model. What the tile engine needs of
// it reaches it through TILE_FIG_HOOKS; without hooks there are no figures:
// nothing is deleted, no copy is made, no title is found.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct FIGURE;

struct TILE_FIG_HOOKS {
    // Fig_Delete on the project's figure list: deletes figure n and
    // broadcasts the deletion.
    void (*deleteFig)(int n);
    // Fig_CopyOut of figure n, then Fig_Insert (position 0, flag 1) of the
    // copy: the new figure's number, 0 when none was added.
    int (*copyFig)(int n);
    // The title of figure n (its first text, else its second, formatted
    // text); null when n names no figure of the list.
    const char* (*title)(int n);
    // The type (1-10, 0 none) of a figure record.
    int (*type)(const FIGURE* fig);
    // The statistic choice word narrowed to what the figure's item and
    // rescale make available (Tally_GetAvailStats, Fig_PickStatChoice).
    uint32_t (*narrowStatChoice)(const FIGURE* fig, uint32_t choice);
};
void Tile_SetFigHooks(const TILE_FIG_HOOKS* hooks);
const TILE_FIG_HOOKS* Tile_FigHooks();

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
