// The page itself, drawn before its tiles: a paper sheet with its outline,
// shadow and label in the document view; a web page inside its browser-like
// frame; a kiosk screen inside its collection frame with buttons, bevel and
// progress indicator. Also the background fill of a page's content area,
// the getting-started hint of an empty document and the slide frame of
// report pages. Each frame painter gives the content rectangle (pixels).
//
// Errors under module 0x52 (0xD159, 0xD15A and 0xD212 for the frames).
#pragma once

#include "project/doc.h"
#include "project/kiosk.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

void Paint_PaperPage(DOCUMENT* d, PRINTPAINT* painter, RECT* content);
void Paint_EmptyDocHint(DOCUMENT* d, PRINTPAINT* painter);
void Paint_SlideFrame(DOCUMENT* d, PRINTPAINT* painter);
void Paint_WebPage(DOCUMENT* d, PRINTPAINT* painter, int split, int form, RECT* content);
// Any output may be null.
void Paint_WebFrameRect(DOCUMENT* d, PRINTPAINT* painter, int split, RECT* twips, RECT* pixels,
                        int* barWidth, int* barHeight, RECT* inner);
void Paint_KioskScreen(DOCUMENT* d, PRINTPAINT* painter, int split, int pressed, RECT* content);
void Paint_KioskFrameRect(DOCUMENT* d, PRINTPAINT* painter, int split, RECT* twips, RECT* pixels);
COLORREF Kiosk_FillFrame(const KIOSK_SETTINGS* k, PRINTPAINT* painter, const RECT* pixels);
// rect in pixels; tile may be null; web: the web page's own background.
void Paint_FillBackground(DOCUMENT* d, PRINTPAINT* painter, const RECT* rect, TILE_REF* tile,
                          int web);
