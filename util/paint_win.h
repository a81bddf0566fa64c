// The drawing handles the painter works with: device contexts, pens,
// brushes, fonts and bitmaps, each a handle to an object of the library kept
// over the drawing layer (platform/paint). They follow the device-context
// model the system's drawing code was written for: an object is selected
// into a context and the one it replaces comes back; objects are deleted by
// whoever made them, stock objects never.
#pragma once

#include <cstdint>
#include <vector>

#include "util/vellcore_export.h"

struct MV_GDIOBJ;
struct MV_DCREC;
struct MV_WND;

typedef MV_DCREC* HDC;
typedef MV_GDIOBJ* HGDIOBJ;
typedef MV_GDIOBJ* HPEN;
typedef MV_GDIOBJ* HBRUSH;
typedef MV_GDIOBJ* HFONT;
typedef MV_GDIOBJ* HBITMAP;
typedef MV_GDIOBJ* HRGN;
typedef MV_WND* HWND;
typedef void* HCURSOR;
typedef void* HICON;
typedef uint32_t COLORREF; // 0x00BBGGRR

struct POINT {
    int32_t x, y;
};
struct RECT {
    int32_t left, top, right, bottom;
};

// A logical pen: style (the drawing layer's pen styles), width in pixels in
// x (y is always 0), colour.
struct LOGPEN {
    uint32_t lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
// A logical brush: 0 solid, 1 null, 2 hatched; colour; hatch style.
struct LOGBRUSH {
    uint32_t lbStyle;
    COLORREF lbColor;
    int32_t lbHatch;
};
// A logical font; its stored form is 60 bytes (five int32, eight bytes, the
// 32-byte face name), which is also the key of the font-width cache.
struct LOGFONT {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
constexpr int kLogFontBytes = 60;
// The 60 bytes of a LOGFONT, little-endian.
VELLCORE_API void LogFontToBytes(const LOGFONT& lf, uint8_t* out);

// BITMAPINFOHEADER of a packed DIB, as read from its 40 bytes.
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
// A packed DIB's header block: the header bytes and the colour table, kept
// as bytes (a sized heap block of 48 or 104 bytes for the painter's DIBs).
struct BITMAPINFO {
    uint8_t bytes[40];
};

enum : int { kBkTransparent = 1, kBkOpaque = 2 };
enum : int {
    kStockWhiteBrush = 0,
    kStockBlackBrush = 4,
    kStockNullBrush = 5,
    kStockBlackPen = 7,
    kStockNullPen = 8
};
enum : uint32_t {
    kRopSrcCopy = 0x00CC0020,
    kRopSrcAnd = 0x008800C6,
    kRopSrcInvert = 0x00660046,
    kRopSrcPaint = 0x00EE0086
};

// A window of platform/ui: the surface to paint on and its client area.
struct MV_WND {
    void* paintDevice; // the Qt paint device of the window, opaque here
    RECT client;
};

// Device contexts.
VELLCORE_API HDC MvGdi_GetDC(HWND wnd); // the window's, or the screen's for null
VELLCORE_API int MvGdi_ReleaseDC(HWND wnd, HDC dc);
VELLCORE_API HDC MvGdi_CreateCompatibleDC(HDC like); // a memory context
// A context for a driver: "DISPLAY" gives a screen context; printers are
// reached through MvGdi_WrapSurface by platform/ui.
VELLCORE_API HDC MvGdi_CreateDC(const char* driver, const char* device, const char* output,
                                const void* initData);
VELLCORE_API int MvGdi_DeleteDC(HDC dc);
// A context over a printer page or a window surface of platform/ui (a
// ppaint::Surface); deleted with MvGdi_DeleteDC.
VELLCORE_API HDC MvGdi_WrapSurface(void* paintDevice, int printer, int offsetX, int offsetY);
// A context for a PDF file of pages of the given size in twips.
VELLCORE_API HDC MvGdi_CreatePdfDC(const char* path, int widthTw, int heightTw, int dpi);
VELLCORE_API int MvGdi_NewPage(HDC dc);

enum : int {
    kCapLogPixelsX = 88,
    kCapLogPixelsY = 90,
    kCapHorzRes = 8,
    kCapVertRes = 10,
    kCapPhysOffsetX = 112,
    kCapPhysOffsetY = 113,
    kCapNumColors = 24
};
VELLCORE_API int MvGdi_GetDeviceCaps(HDC dc, int cap);

// Objects.
VELLCORE_API HPEN MvGdi_CreatePen(const LOGPEN& desc);
VELLCORE_API HBRUSH MvGdi_CreateBrush(const LOGBRUSH& desc);
VELLCORE_API HFONT MvGdi_CreateFont(const LOGFONT& desc);
// A bitmap of w x h pixels: colour, or black and white.
VELLCORE_API HBITMAP MvGdi_CreateBitmap(int w, int h, int mono);
VELLCORE_API int MvGdi_DeleteObject(HGDIOBJ obj);
VELLCORE_API HGDIOBJ MvGdi_GetStockObject(int which);
// Selects the object, returning the one of its kind it replaces; null when
// refused.
VELLCORE_API HGDIOBJ MvGdi_SelectObject(HDC dc, HGDIOBJ obj);
VELLCORE_API int MvGdi_GetObjectSize(HBITMAP bmp, int* w, int* h);
// The description a pen, brush or font was made from; 0 for another object.
VELLCORE_API int MvGdi_GetLogPen(HPEN pen, LOGPEN* out);
VELLCORE_API int MvGdi_GetLogBrush(HBRUSH brush, LOGBRUSH* out);
VELLCORE_API int MvGdi_GetLogFont(HFONT font, LOGFONT* out);

// State.
VELLCORE_API COLORREF MvGdi_SetTextColor(HDC dc, COLORREF c);
VELLCORE_API COLORREF MvGdi_GetTextColor(HDC dc);
VELLCORE_API COLORREF MvGdi_SetBkColor(HDC dc, COLORREF c);
VELLCORE_API COLORREF MvGdi_GetBkColor(HDC dc);
VELLCORE_API int MvGdi_SetBkMode(HDC dc, int mode);
VELLCORE_API int MvGdi_GetBkMode(HDC dc);
// The binary raster operation of shapes: the system's R2_ codes 13 copy
// (the default), 7 xor, 9 mask (and) and 6 invert; the previous code.
enum : int { kR2Invert = 6, kR2Xor = 7, kR2Mask = 9, kR2Copy = 13 };
VELLCORE_API int MvGdi_SetROP2(HDC dc, int rop2);

// Drawing with the selected objects, in device pixels.
VELLCORE_API int MvGdi_Polyline(HDC dc, const POINT* p, int n);
VELLCORE_API int MvGdi_Polygon(HDC dc, const POINT* p, int n);
VELLCORE_API int MvGdi_Rectangle(HDC dc, const RECT& r);
VELLCORE_API int MvGdi_Ellipse(HDC dc, const RECT& r);
VELLCORE_API int MvGdi_Arc(HDC dc, const RECT& r, POINT start, POINT end);
VELLCORE_API int MvGdi_FillRect(HDC dc, const RECT& r, HBRUSH brush);
// Text of n Windows-1252 bytes at (x, y), the top-left corner, with the
// given pixel advances (or the font's own when null).
VELLCORE_API int MvGdi_TextOut(HDC dc, int x, int y, const char* text, int n, const int* dx);
// The em square of the selected font (0 when none can be read) and the
// advances of characters 0 to 255 of a font at a height of one em square,
// in design units.
VELLCORE_API int MvGdi_GetEmSquare(HDC dc);
VELLCORE_API int MvGdi_GetCharWidths(HDC dc, int32_t* widths256);
// Draws a packed DIB stretched onto dst (pixels), with black-on-white
// shrinking and the raster operation.
VELLCORE_API int MvGdi_StretchDib(HDC dc, const RECT& dst, const void* dib, long size,
                                  uint32_t rop);
// The same with the stretch mode of the system's SetStretchBltMode: 1
// black-on-white, 3 delete, 4 halftone.
enum : int { kStretchBlackOnWhite = 1, kStretchDelete = 3, kStretchHalftone = 4 };
VELLCORE_API int MvGdi_StretchDibMode(HDC dc, const RECT& dst, const void* dib, long size,
                                      uint32_t rop, int stretchMode);
// Clips the drawing to a rectangle (pixels); null removes the clip.
VELLCORE_API void MvGdi_SetClipRect(HDC dc, const RECT* r);
VELLCORE_API int MvGdi_StretchBlt(HDC dst, const RECT& to, HDC src, const RECT& from, uint32_t rop);
// The pixels of a bitmap as a packed DIB (header, standard table, rows) of
// 1, 4 (optionally run-length coded) or 24 bits; 0 on success.
VELLCORE_API int MvGdi_GetDibBytes(HBITMAP bmp, int bitCount, int rle4, std::vector<uint8_t>* out);
VELLCORE_API COLORREF MvGdi_GetPixel(HDC dc, int x, int y);

// Regions: sets of whole units (pixels, or points for a caller's layout)
// made of polygons and rectangles, joined, tested and filled. Deleted with
// MvGdi_DeleteObject.
enum : int { kRgnAlternate = 1, kRgnWinding = 2 };
VELLCORE_API HRGN MvGdi_CreatePolygonRgn(const POINT* p, int n, int fillMode);
VELLCORE_API HRGN MvGdi_CreateRectRgn(const RECT& r);
// dst becomes the union of a and b (either may be dst); 0 on failure.
VELLCORE_API int MvGdi_UnionRgn(HRGN dst, HRGN a, HRGN b);
// 1 when any unit of r lies in the region.
VELLCORE_API int MvGdi_RectInRegion(HRGN rgn, const RECT& r);
// The bounding box; 0 (and an empty box) for an empty region.
VELLCORE_API int MvGdi_GetRgnBox(HRGN rgn, RECT* out);
VELLCORE_API int MvGdi_FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
