// Pictures of report figures for HTML pages and figure publishing: a white
// bitmap painter for one piece of a figure, and saving what was drawn as an
// image file in the report's picture format with the <img> tag that shows
// it.
#pragma once

#include "util/paint_win.h"

struct DOCUMENT;
struct PRINTPAINT;
struct TILE_REF;
struct VSTR;

// Image formats of the report settings: 1 JPEG at quality 80, 2 JPEG at
// quality 100, 3 TIFF with PackBits compression, 4 GIF, 5 device-
// independent bitmap (BMP file); other values write no file.
enum : int {
    WEBIMG_JPEG80 = 1,
    WEBIMG_JPEG100 = 2,
    WEBIMG_TIFF = 3,
    WEBIMG_GIF = 4,
    WEBIMG_DIB = 5,
};
// The format of figure publishing (figurePublish set) or of HTML reports;
// 0 for a document without report settings.
int Web_FigureImageFormat(const DOCUMENT* doc, int figurePublish);
void Web_SetFigureImageFormat(DOCUMENT* doc, int figurePublish, int format);
// The extension of a format ("jpg", "tif", "gif", "dib"), null for none.
const char* Web_FigureImageExt(int format);
// The picture resolution of the report settings (dots per inch; 0 unset).
int Web_FigureResolution(const DOCUMENT* doc);
// The resolution of pictures that are not for printing.
constexpr int kWebFigureDefaultDpi = 96;

// One piece of a figure on its page: page and rectangle in twips.
struct WEB_FIG_PIECE {
    int page;
    int left, top, right, bottom;
};
// Sets painter up on a new memory device context (*dc must be null) with a
// white bitmap of the piece at dpi, the document's faces and the report's
// fills, then the fills of the tile's own fill set (a number the project
// has no set for is reset to 0 in the tile). *replaced receives the bitmap
// the context held. 0 or the error (0xD003 no document, 0xD005 *dc in use or
// no report settings, 0xD001 a missing argument).
int Web_BeginFigureBitmap(DOCUMENT* doc, PRINTPAINT* painter, HDC* dc, TILE_REF* ref, int dpi,
                          HBITMAP* bitmap, HGDIOBJ* replaced, const WEB_FIG_PIECE* piece);
// Puts the replaced bitmap back and frees the bitmap and the context
// without saving (*bitmap and *dc become null).
void Web_EndFigureBitmap(const DOCUMENT* doc, HDC* dc, HBITMAP* bitmap, HGDIOBJ replaced);
// Saves the drawn bitmap as baseName + piece + ("_P" for figure
// publishing) + "." + extension and, with imgTag, appends the <img> tag
// (alt names the picture; may be null). The file is written under a
// temporary name and put in place when whole. The bitmap and the context
// are freed on every path (*bitmap and *dc become null). 0, 3 when the
// picture cannot be encoded, 1 when the file cannot be written, or an error.
int Web_SaveFigureImage(DOCUMENT* doc, PRINTPAINT* painter, HDC* dc, int figurePublish,
                        HBITMAP* bitmap, HGDIOBJ replaced, const char* baseName, int piece,
                        const char* alt, VSTR* imgTag);
