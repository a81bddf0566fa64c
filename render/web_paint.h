// Painting the furniture of paged web survey pages that the furniture
// layout placed: header and footer bands with their cells, progress bar,
// page number and "Powered by" line; the button area and the login area of
// the first page; the notices shown in place of furniture that can't be
// drawn; the insertion band of an empty page.
//
// Everything does nothing for a document that is not a paged survey with a
// page list (0xD005; a null document 0xD003). Errors under the 0xD1 series.
#pragma once

#include "project/doc.h"
#include "project/logins.h"
#include "project/websettings.h"
#include "render/web_furniture.h"
#include "util/paint.h"

// What WebPaint_Band fills: background kind 0 none, 1 own colour, 2 tiled
// picture; the rectangle in device pixels; the border lines.
struct WEB_BAND {
    PRINTPAINT* painter;
    int kind;
    COLORREF colour;
    int picture;
    RECT rect;
    bool top, bottom, sides;
    int lineWidth; // web pixels
    COLORREF lineColour;
};

void WebHF_Paint(DOCUMENT* d, int footer, PRINTPAINT* painter);
// origin: the page cell (twips); part 0 full-width cell, 1 left, 2 centre,
// 3 right, 4 progress or page-number line, 5 "Powered by" line.
void WebHF_PaintPart(DOCUMENT* d, PRINTPAINT* painter, POINT origin, WEB_HDRFTR* h, int part);
void WebPaint_Band(DOCUMENT* d, const WEB_BAND* band);
void WebPage_PaintButtonArea(DOCUMENT* d, PRINTPAINT* painter, int form);
void WebLogin_Paint(DOCUMENT* d, PRINTPAINT* painter, WEB_SETTINGS* w, LOGIN_REC* l,
                    WEB_PAGE_FURN* f, POINT origin, int form);
void WebBtn_Paint(DOCUMENT* d, PRINTPAINT* painter, WEB_SETTINGS* w, const RECT* twips,
                  POINT origin, int button);
// 1 when page n is empty and offers an insertion band; painter may be null,
// either output may be null.
int WebPage_InsertBand(DOCUMENT* d, PRINTPAINT* painter, int page, DOCRECT* docRect, RECT* view);
// Header and footer of the painter's page of a paged survey (design: the
// document view's editing outlines).
void Web_PaintFurniture(DOCUMENT* d, PRINTPAINT* painter, int form, int design);
