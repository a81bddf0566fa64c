// The page painter: sets a painter up for a document (its view window, a
// printer or measuring), finds the pages a view's clip area touches and paints
// a range of pages in a fixed order: the page itself (paper sheet, web page
// frame or kiosk screen), the background of the content area, the body tiles,
// column rules, the page graphics (texts before pictures), and in the
// document view the editing marks and layout guides. It never lays out: page
// numbers, tile positions and the printed-page split come from the layout.
//
// Page codes: n >= 1 is page n; in page graphic editing -1 is the (right)
// master page and -2 the left master.
//
// Errors under module 0x52 (0xD1xx for the page parts and 0xD2xx for text).
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "project/doclist.h"
#include "util/paint.h"

// View modes of a document.
enum : int {
    VIEW_MODE_PREVIEW = 0,
    VIEW_MODE_PAGE_GRAPHICS = 1,
    VIEW_MODE_TILES = 2,
    VIEW_MODE_ENTRY = 3,
};
constexpr int kZoomThumbnails = 5;

// Document-list options: guidelines and the snap grid shown in edit views.
enum : uint16_t {
    DOCLIST_OPT_SHOW_GUIDES = 1u << 8,
    DOCLIST_OPT_SHOW_SNAP = 1u << 9,
};

// The document's view flag of a paint since the view was attached.
constexpr uint16_t DOC_VIEW_PAINTED = 0x400;

void Paint_InitForDoc(DOCUMENT* d, HDC dc, PRINTPAINT* painter, RECT* clip);
void Paint_InitForPrint(DOCUMENT* d, HDC dc, PRINTPAINT* painter);
// First and last page to paint for a clip rectangle in pixels.
void Paint_GetVisiblePages(DOCUMENT* d, HDC dc, PRINTPAINT* painter, const RECT* clip, int* first,
                           int* last);
// The document's first and last shown page from its scroll position (kept in
// firstShown and lastShown); true when either changed.
bool View_CalcVisiblePages(DOCUMENT* d);
// The shown pages as the tile engine's layout hook wants them.
void View_ShownPages(int doc, int* first, int* last);

int Paint_QstnrPage(DOCUMENT* d, PRINTPAINT* painter, int first, int last, int form);
int Paint_RptPage(DOCUMENT* d, PRINTPAINT* painter, int first, int last);

// Part `*part` (0 to start) of page `page`: true with its page code in
// *part, its first and last body tile (0 and -1 for none) and its vertical
// origin (twips) while there is another.
bool Paint_NextPagePart(DOCUMENT* d, int page, int* part, int screen, int* firstTile, int* lastTile,
                        int* originY, int* split);
void Paint_SetPage(DOCUMENT* d, PRINTPAINT* painter, int page, int originY);
void Paint_ColumnRules(DOCUMENT* d, PRINTPAINT* painter, int firstTile);
void Paint_LayoutGuides(DOCUMENT* d, PRINTPAINT* painter);

// One line in a temporary text style of face 1 at a size in pixels (15
// twips a pixel); align 0 left, 1 centred, 2 right.
void Paint_TextAt(PRINTPAINT* painter, const char* text, int sizePx, COLORREF colour, int x, int y,
                  int align);
// Text wrapped and centred in a rectangle (twips).
void Paint_TextInRect(PRINTPAINT* painter, const char* text, int sizePx, COLORREF colour,
                      RECT rect);

// The run of body tiles of one page and one column section around tile n.
// Any output may be null. 0 or the error code.
int Doc_SectionRun(DOCUMENT* d, int n, int* section, int* next, int* top, int* bottom,
                   int* contentTop, int* contentBottom);

bool Proj_ShowGuides(const DOC_LIST* l);
bool Proj_ShowSnapGrid(const DOC_LIST* l);
// Grip kinds: 4 the block, 5 the width, 6 the height.
bool View_IsGripAllowed(DOCUMENT* d, int n, int kind);
int Proj_GetActiveDocIndex(const DOC_LIST* l);
DOCUMENT* Proj_GetActiveDoc(const DOC_LIST* l);
