// View geometry of a document: the zoom setting turned into scale factors,
// the arrangement of pages in the view and the scroll geometry, page
// positions as scroll positions, scrolling to a page point, invalidating a
// document area, and the zoom commands.
//
// Zoom settings: 1 close-up (160 percent), 2 full size, 3 one page across,
// 4 two pages across, 5 thumbnails (four across), 6 fit the selected block,
// 25 to 200 a percentage; anything else counts as 2, and web and kiosk
// questionnaires take 3 for 4 and 5. The setting, the previous setting and
// the origin saved when the setting last changed are stored with the
// document; the rest is derived and recomputed by every zoom, by the layout
// and when the view is resized.
//
// Screen conversions use the logical pixels per inch of the screen
// (GDIx_pixLogicalX and Y of the utility library).
#pragma once

#include <cstdint>

#include "project/doclist.h"
#include "util/paint.h"

struct DOC_VIEW_RECT;
struct TILE_RECT;

// A page and a point on it (twips).
struct VIEW_PAGE_POINT {
    int32_t page, x, y;
};

int View_ApplyZoom(DOCUMENT* d, int setting);
// Step -1 zooms out, -2 zooms in one fixed step; 1 to 6 and 25 to 200 set
// that setting. Repaints the view and marks the project changed.
int View_StepZoom(DOCUMENT* d, int step);
// point: null for the stored origin; centre: put the point in the middle of
// the view instead of its top left.
int View_SetScrollRange(DOCUMENT* d, const VIEW_PAGE_POINT* point, int centre);
int View_ScrollTo(DOCUMENT* d, const VIEW_PAGE_POINT* point, int centre);
// A y in pixels on page n as a scroll position and the remainder in pixels.
void View_PageYToScroll(const DOCUMENT* d, int page, int y, int* pos, int* rest);
// Invalidates a document rectangle (page and twips), or else the given view
// rectangle (pixels), clipped to the view; true when a non-empty part was.
bool View_InvalidateDocRect(DOCUMENT* d, const DOCRECT* r, const DOC_VIEW_RECT* view);
// Invalidates a view rectangle of document doc (by its number): the tile
// frames' invalidation.
void View_InvalidateTileRect(int doc, const TILE_RECT* r);
// The small flags of every tile once nothing is waiting for layout.
int Doc_CalcSmallFlags(DOCUMENT* d);
int Proj_CalcReportSmallFlags(DOC_LIST* l);

// The view's origin from its scroll position (the page and point at its top
// left).
void View_UpdateOrigin(DOCUMENT* d);
// A page rectangle in scroll units from the top left of the first row,
// through the zoom's arrangement; false when the view has no geometry.
bool View_PageRectToScroll(const DOCUMENT* d, int page, const DOC_VIEW_RECT* twips,
                           DOC_VIEW_RECT* out);
