// The rest of a list's selection: walking it, pages, the selected block and
// the handles of a tile in the document's view.
//
// The view's hot frame, its page arrangement and whether it draws come from
// the document; only the invalidation of a rectangle reaches the view, through
// TILE_VIEW_HOOKS, which start-up installs.
#pragma once

#include "tiles/tile_listops.h"

struct TILE_VIEW_HOOKS {
    // Invalidates a rectangle (view coordinates) of the document's view.
    void (*invalidateRect)(int doc, const TILE_RECT* r);
};
void Tile_SetViewHooks(const TILE_VIEW_HOOKS* hooks);
const TILE_VIEW_HOOKS& Tile_ViewHooks();

// What the selection and the moves need of the layout and of the document's
// view window (the pieces of report tiles they take from the document).
struct TILE_LAYOUT_HOOKS {
    // Fmt_GetColumnSpan: the left and right edges of a column of a page.
    void (*columnEdges)(int doc, int section, int32_t page, int column, int32_t* left,
                        int32_t* right);
    // The first and last page the document's view shows.
    void (*shownPages)(int doc, int* first, int* last);
    // Invalidates the document's whole view window without erasing it.
    void (*invalidateView)(int doc);
};
void Tile_SetLayoutHooks(const TILE_LAYOUT_HOOKS* hooks);
const TILE_LAYOUT_HOOKS* Tile_LayoutHooks();

int Tile_IsPageSelected(const TILE_LIST* list);
int Tile_IsHandleSel(const TILE_LIST* list);
int Tile_NextSel(TILE_LIST* list, int* cursor, int plainOnly);
void Tile_SelectPage(TILE_LIST* list, int page, int doc);
// The block leader (0 = no block) and, when asked, the block position, for
// questionnaire, page-graphics and answer-cell lists.
int Tile_CalcSelBlock(TILE_LIST* list, TILE_POS* out, int doc);
int Tile_GetGripRect(const TILE_REF* ref, int handle, int doc, TILE_RECT* out);
// what <= 0: the tile's area; bit 1 the width handle, bit 0 the lower one.
void Tile_InvalidateFrame(const TILE_REF* ref, int* invalidated, int doc, int what);
// The nearest earlier question tile lined up with the first selected tile of
// a questionnaire list; 0 when none.
int Tile_FindQstAbove(TILE_LIST* list, int doc);
