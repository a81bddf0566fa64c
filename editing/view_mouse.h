// Mouse input of the document view: what lies under a point, selection by
// click, Ctrl-click, Shift-click and band, moves of body tiles and page
// graphics, resizes by the edges, anchor moves, snapping, automatic
// scrolling while dragging and the view's scroll handling.
//
// The view window owns the messages, the capture, the cursors, the drag
// timer and the drawing of the outlines; these operations keep the drag in
// the document record (DOCUMENT::drag) and tell the view what to redraw.
// Points are view pixels of the client area, page positions twips.
#pragma once

#include <cstdint>

#include "project/doclist.h"
#include "render/view_zoom.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

// Scroll messages of View_OnScroll.
enum : uint32_t { VIEW_WM_HSCROLL = 0x114, VIEW_WM_VSCROLL = 0x115 };
// The drag mode of a rubber band (the others are the view's VIEW_DRAG_*).
enum : int { VIEW_DRAG_BAND_MODE = 5 };
// Room of a selection bit set: bit i for tile i.
enum : int { VIEW_SELSET_BYTES = 376 };

// The hit code of a point (app/zqview.h names them); each out argument
// may be null. ansHit: 0 none, 1 on the tile, 2 on the Other box of a
// check-box question.
int View_HitTest(DOCUMENT* d, int x, int y, int* tile, int* ansHit, int* piece,
                 VIEW_PAGE_POINT* pos);
// 0 nothing to drag, 1 move, 2 width, 3 height, 5 band, 10 anchor move, 11
// the tile is managed by the document properties. rect: the dragged
// rectangle. anchorFlag: an anchor move started by command, not a click.
int View_MouseDown(DOCUMENT* d, int x, int y, uint32_t keys, RECT* rect, int anchorFlag);
// 1 when the resized tile's rectangle changed (both rectangles filled).
int View_TrackResize(DOCUMENT* d, int x, int y, PRINTPAINT* painter, RECT* prev, RECT* now);
// 0 no change, 1 the drag rectangle changed, 3 the marker as well.
int View_TrackDrag(DOCUMENT* d, int x, int y, RECT* prev, RECT* now, RECT* prevMarker,
                   RECT* marker);
// True when the pointer left the view and a scroll direction is set (the
// rectangles to erase filled).
bool View_CheckAutoScroll(DOCUMENT* d, int x, int y, RECT* rect, RECT* marker);
// The rectangles to erase at button-up; the stored ones are emptied.
void View_EndDragRects(DOCUMENT* d, RECT* rect, RECT* marker);
// Ends the drag; with apply (released inside the view) applies it.
void View_EndDrag(DOCUMENT* d, int apply);
void View_ClearSelAutoType(DOCUMENT* d);
// True when the selection changed.
bool View_ApplySelSet(DOCUMENT* d, const uint8_t* set, int count);
// The first tile in list order containing the page point, 0 when none.
int View_FindTileAt(DOCUMENT* d, int body, int selOnly, int page, int x, int y, int* piece);
// Snaps a dragged point (twips) within the page area (maxX, maxY).
void View_SnapPoint(DOCUMENT* d, TILE_REF* ref, int maxX, int maxY, int32_t* x, int32_t* y);
// Scroll the view so that the page position comes to the left (top) edge,
// or with alignEnd to the right (bottom); extent in scroll units. True when
// the view scrolled.
bool View_ScrollToX(DOCUMENT* d, int page, int x, int unused, int alignEnd, int extent);
bool View_ScrollToY(DOCUMENT* d, int page, int y, int unused, int alignEnd, int extent);
void View_OnScroll(DOCUMENT* d, uint32_t msg, int code, int pos);

// Snapping to the document's own grid and to the guides (off for web
// questionnaires).
int Doc_UsesDocGrid(const DOC_LIST* l);
int Doc_UsesGuides(const DOC_LIST* l);

// Zones of View_TileAllows.
enum : int { VIEW_ZONE_MOVE = 4, VIEW_ZONE_WIDTH = 5, VIEW_ZONE_HEIGHT = 6 };
bool View_TileAllows(DOCUMENT* d, TILE_REF* ref, int n, int zone);
// A page point in the view's space that spans all pages (pixels).
void Doc_PagePosToViewSpace(const DOCUMENT* d, int page, int x, int y, int* vx, int* vy);
// The drop mark of empty page n of a paged survey (twips); false when the
// page is not empty.
bool Doc_EmptyPageMarkRect(DOCUMENT* d, int page, TILE_RECT* out);
int Tile_IsSmallWidth(const TILE_REF* ref);
int Tile_IsSmallHeight(const TILE_REF* ref);
bool Gra_CanSizeWidth(const TILE_REF* ref);
bool Gra_CanSizeHeight(const TILE_REF* ref);
