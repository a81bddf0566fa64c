// Layout of the furniture of paged web survey pages: the header and footer
// bands (a full-width cell above three cells side by side, the progress bar
// or page number, the "Powered by" line), the navigation buttons of every
// page and the respondent login area of the first page. Lengths the user
// sets are pixels of the web page (15 twips each); the layout works in
// twips. Every problem found becomes a text kept in the record, which the
// painter shows in place of the furniture; errors go to the error stack
// under the 0xD1 series.
//
// Computed fields of a header or footer record (WEB_HDRFTR): at 156 the four
// cell widths (16-bit pixels), at 164 the stored progress bar width, at 166
// the start image's height and width and the slider and end widths (8-bit
// pixels); at 224 the content and outer rectangles of the four cells
// (16-bit twips each, relative to the band's origin), at 288 the rectangles
// of the progress bar or page-number line, of the "Powered by" line, of the
// band and of the inner band (32-bit twips), at 352 the total height and at
// 356 the cells height (32-bit twips); the problem text at 360 and the
// cells' wraps at 364 (run-time).
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "project/hdrftr.h"
#include "project/logins.h"
#include "project/websettings.h"
#include "util/textwrap.h"

struct PRINTPAINT;
struct POINT;

struct WEBHF_RECT {
    int32_t left, top, right, bottom;
};

struct WEBHF_GEOM {
    int cellWidth[4]; // pixels
    int barWidth;     // the stored progress bar width (pixels)
    int startHeight, startWidth, sliderWidth, endWidth;
    WEBHF_RECT content[4], outer[4];
    WEBHF_RECT line, powered, band, inner;
    int32_t total, cellsHeight;
};
void WebHF_GetGeom(const WEB_HDRFTR* h, WEBHF_GEOM* out);
void WebHF_SetGeom(WEB_HDRFTR* h, const WEBHF_GEOM& g);
// The problem text of the last layout, null when there was none.
const char* WebHF_Problem(const WEB_HDRFTR* h);
// The wrapped text of cell i (0 full width, 1 left, 2 centre, 3 right).
TEXTWRAP* WebHF_CellWrap(const WEB_HDRFTR* h, int i);

// The furniture record of one page (the page list's page records, record
// n - 1 for page n): its notice and nine wraps (owned blocks), flags (bit 0
// a form-1 login has an entry box, bits 1-2 the login form), the area
// (twips, relative to the page's body cell) and its bottom, the rectangles
// of up to three buttons and, for a login, of two labels, two entry boxes and
// two buttons (16-bit twips, relative to the same origin), the layout kind
// (1 row, 2 text above, 3 stacked) and the index of the first label text.
#pragma pack(push, 4)
struct WEB_PAGE_FURN {
    char* notice;
    TEXTWRAP* wraps[9];
    uint32_t flags;
    int32_t area[4];
    int32_t height;
    int16_t buttons[3][4];
    int16_t labels[2][4];
    int16_t boxes[2][4];
    int16_t loginButtons[2][4];
    int16_t kind;
    int16_t firstLabel;
};
#pragma pack(pop)
static_assert(sizeof(WEB_PAGE_FURN) <= 216, "a furniture record fits a page record");

// Page n's furniture record; null when the page list has none.
WEB_PAGE_FURN* WebFurn_Get(const DOCUMENT* d, int page);

// Lays out the header (footer 0) or footer (1); 1 when there is no problem,
// else 0 with the problem text (kept in the record) in *problem. Without a
// painter only the checks that need no text measuring run.
int WebHF_Layout(DOCUMENT* d, int footer, PRINTPAINT* p, const char** problem);
// Measures cell index (0-3) with the available width (pixels, -1 none):
// content and total size in pixels; 1 when it could be laid out.
int WebHF_MeasureCell(DOCUMENT* d, PRINTPAINT* p, WEB_HDRFTR* h, int index, WEB_HDRFTR_CELL* c,
                      int avail, POINT* content, POINT* total, const char** problem);
// Stores the outer and content rectangles of cell index placed at x, y
// (twips) by its margins and alignment; sizes in pixels.
int WebHF_PlaceCell(DOCUMENT* d, WEB_HDRFTR* h, int index, int x, int y, int contentWidth,
                    int contentHeight, int cellWidth, int cellHeight);
// The button or login area of every page (always 1; errors go to the stack).
int WebPage_LayoutFurniture(DOCUMENT* d, PRINTPAINT* p);
// Checks the button set's images and stores their sizes; with shortText 0
// and no problem the set goes to the other login records. 1 when there is no
// problem, else 0 with the problem in out (size bytes).
int WebBtn_CheckSet(WEB_SETTINGS* w, char* out, int size, int shortText);
// The size of button b in twips.
int WebBtn_GetSize(DOCUMENT* d, PRINTPAINT* p, WEB_SETTINGS* w, LOGIN_REC* l, int b, int* width,
                   int* height);
int WebBtn_LayoutRow(DOCUMENT* d, PRINTPAINT* p, WEB_SETTINGS* w, LOGIN_REC* l, WEB_PAGE_FURN* f,
                     int lastPage);
int WebLogin_Layout(DOCUMENT* d, PRINTPAINT* p, WEB_SETTINGS* w, LOGIN_REC* l, WEB_PAGE_FURN* f);

// A login record's button set name (at most 51 characters) and the size of
// button b from its table (pixels).
const char* Login_ButtonSet(const LOGIN_REC* l, char out[52]);
void Login_ButtonSize(const LOGIN_REC* l, int b, int* width, int* height);
