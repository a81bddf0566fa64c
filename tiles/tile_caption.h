// Captions of tiles (object tree, tile lists of dialogs, menus), the groups
// of the automatic tile types that the document properties manage, and the
// Edit > Modify analysis of a mixed selection with its application.
//
// The question label and the grid name come from the layout and the question
// store, the report settings from the document; they reach the captions
// through TILE_CAPTION_HOOKS. Without hooks a question tile's caption ends
// after its number, a grid has no name and no report is automatic.
#pragma once

#include "tiles/tile_listops.h"

struct TILE_CAPTION_HOOKS {
    // Fmt_GetQstLabel: the label line of question q as plain text, at most
    // room characters and a zero, into out.
    void (*qstLabel)(const TILE_REF* ref, int q, int doc, char* out, int room);
    // The name of a grid (formatted text); null when it has none.
    const char* (*gridName)(GRID_RCD* grid);
    // The report settings flags of document doc (0x10 Executive Summary,
    // 0x40 Data Table).
    int (*reportFlags)(int doc);
};
// Null, or a null member, restores the default.
void Tile_SetCaptionHooks(const TILE_CAPTION_HOOKS* hooks);
const TILE_CAPTION_HOOKS* Tile_CaptionHooks();

constexpr int TILE_CAPTION_MAX = 1000;

// The caption of tile n, at most 1000 characters; buf holds 1001 bytes.
void Tile_FmtCaption(TILE_LIST* list, int n, char* buf);
// The automatic type of a tile record (0 ordinary, 1-27) and its name (""
// for the types without one; null outside 1-27).
int Tile_RcdAutoType(const void* rcd);
const char* Tile_AutoTypeName(int type);
int Tile_AutoTypeGroup(int type);

// Edit > Modify: whether the selection is mixed; its outputs are written only
// then (the mixed-automatic flag always).
int Tile_AnalyseMixedSel(TILE_LIST* list, int* sameWidth, int* width, int* sameDown, int* down,
                         int* mixedAuto);
void Tile_ApplyMixedSel(TILE_LIST* list, int setWidth, int width, int setDown, int down);
