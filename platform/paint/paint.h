// Device contexts of the drawing layer: a window surface, a printer page, a
// memory bitmap and a PDF page, all drawn the same way in device pixels.
// The twip mapping belongs to the painter above this layer; here every
// coordinate is a device pixel with (0, 0) at the top-left corner of the
// device (of the printable area for a printer page).
//
// Conventions follow the ones the system's drawing code was written for:
// rectangles exclude their right and bottom edges, colours are 0x00BBGGRR,
// text is Windows-1252 bytes, angles are tenths of a degree counter-clockwise.
// Nothing throws; calls that can fail return 0 on success or a non-zero code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ppaint {

struct Point {
    int32_t x = 0, y = 0;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// 0x00BBGGRR.
using Colour = uint32_t;
constexpr Colour Rgb(int r, int g, int b) {
    return Colour(uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16));
}
constexpr int RedOf(Colour c) {
    return int(c & 255);
}
constexpr int GreenOf(Colour c) {
    return int((c >> 8) & 255);
}
constexpr int BlueOf(Colour c) {
    return int((c >> 16) & 255);
}

// Pen styles with the values of the system's LOGPEN style field.
enum PenStyle : int32_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenNull = 5,
    kPenInsideFrame = 6,
};

struct PenSpec {
    int32_t style = kPenSolid;
    int32_t width = 1; // pixels; 0 counts as 1
    Colour colour = 0;
};

// Brush styles and hatches with the values of the system's LOGBRUSH fields.
enum BrushStyle : uint32_t { kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2 };
enum Hatch : int32_t {
    kHatchHorizontal = 0, // -----
    kHatchVertical = 1,   // |||||
    kHatchFDiagonal = 2,  // \\\\\ .
    kHatchBDiagonal = 3,  // /////
    kHatchCross = 4,      // +++++
    kHatchDiagCross = 5,  // xxxxx
};

struct BrushSpec {
    uint32_t style = kBrushSolid;
    Colour colour = 0;
    int32_t hatch = 0;
};

// The stock objects the system's code asks for by number.
enum StockBrush : int32_t {
    kWhiteBrush = 0,
    kLtGrayBrush = 1,
    kGrayBrush = 2,
    kDkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
};
BrushSpec StockBrushSpec(int32_t stock);
enum StockPen : int32_t { kWhitePen = 6, kBlackPen = 7, kNullPen = 8 };
PenSpec StockPenSpec(int32_t stock);

// A logical font: the face is a Windows face name (resolved through the
// alias table of fonts.h); height in device pixels, negative for the
// character (em) height, positive for the cell height, 0 for a default.
struct FontSpec {
    std::string face;
    int32_t height = 0;
    int32_t escapement = 0; // tenths of a degree, counter-clockwise
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;     // 0 ANSI, 2 symbol
    uint8_t pitchFamily = 0; // as in the system's LOGFONT
};

// Raster operations. For shapes and text (the binary operations of a pen
// over the destination): Copy draws, Xor combines, Invert inverts the
// destination and ignores the colour. For bitmaps (source over destination):
// Copy, Xor, And (a mask: white leaves the destination, black blackens it),
// Or, and Invert (the destination only).
enum class Rop { Copy, Xor, And, Or, Invert };

enum class BkMode { Transparent = 1, Opaque = 2 };

// How a bitmap that is drawn smaller than it is loses rows and columns:
// BlackOnWhite keeps every black pixel (line art), Delete drops them,
// Halftone averages the pixels it merges (pictures, in either direction).
enum class StretchMode { BlackOnWhite = 1, Delete = 3, Halftone = 4 };

// A set of pixels made of rectangles; plain value type.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);
    static Region Ellipse(const Rect& r);
    // The inside of a polygon by the alternate (even-odd) rule, or with
    // winding set by the winding rule.
    static Region Polygon(const std::vector<Point>& points, bool winding = false);

    Region United(const Region& other) const;
    Region Intersected(const Region& other) const;
    Region Subtracted(const Region& other) const;
    bool Contains(Point p) const;
    bool IsEmpty() const { return rects_.empty(); }
    Rect BoundingBox() const;
    const std::vector<Rect>& Rects() const { return rects_; }

private:
    std::vector<Rect> rects_; // disjoint, banded
};

enum class DeviceKind { Window = 1, Printer = 2, Bitmap = 3, Pdf = 4 };

// What platform/ui hands over for a window or a printer page: the Qt paint
// device (a widget's or a printer's, as an opaque pointer) and, for a
// printer, the offset of the printable area on the paper in device pixels.
struct Surface {
    void* paintDevice = nullptr;
    DeviceKind kind = DeviceKind::Window;
    int32_t printOffsetX = 0, printOffsetY = 0;
};

// Screen measures for the shared drawing objects and the measuring context.
struct ScreenInfo {
    int32_t width = 0, height = 0; // pixels
    int32_t dpiX = 96, dpiY = 96;
    int32_t colours = 1 << 24; // 2 on a two-colour screen
    int32_t borderHeight = 1;
    int32_t cursorWidth = 32, cursorHeight = 32;
};
ScreenInfo GetScreenInfo();

// Design-space ascent and descent of the font selected into a context,
// scaled to its pixel size.
struct TextMetricsPx {
    int32_t ascent = 0, descent = 0, height = 0;
};

class DeviceContext {
public:
    // A memory bitmap of width x height pixels at the given resolution,
    // painted white. With mono set its pixels count as black or white when
    // they are read back or drawn onto another context.
    static std::unique_ptr<DeviceContext> CreateBitmap(int width, int height, int dpiX, int dpiY,
                                                       bool mono = false);
    // A measuring context with the screen's resolution, one pixel large.
    static std::unique_ptr<DeviceContext> CreateScreen();
    // A PDF file of pages sized widthTw x heightTw twips at dpi; the first
    // page is open. Null when the file cannot be made.
    static std::unique_ptr<DeviceContext> CreatePdf(const std::string& path, int widthTw,
                                                    int heightTw, int dpi);
    // Paints on a window or printer surface of platform/ui.
    static std::unique_ptr<DeviceContext> CreateOnSurface(const Surface& surface);

    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    DeviceKind Kind() const;
    int DpiX() const;
    int DpiY() const;
    int Width() const; // pixels
    int Height() const;
    Point PrintOffset() const; // printer pages only, else (0, 0)
    bool IsMono() const;

    // Starts the next page of a PDF or a printer; 0 on success.
    int NewPage();
    // Ends the painting; a PDF file is complete afterwards. Called by the
    // destructor when not called before.
    int Finish();

    // Drawing state.
    void SetPen(const PenSpec& pen);
    PenSpec Pen() const;
    void SetBrush(const BrushSpec& brush);
    BrushSpec Brush() const;
    void SetFont(const FontSpec& font);
    const FontSpec& Font() const;
    TextMetricsPx FontMetrics() const;
    void SetTextColour(Colour c);
    Colour TextColour() const;
    void SetBkColour(Colour c);
    Colour BkColour() const;
    void SetBkMode(BkMode mode);
    BkMode GetBkMode() const;
    void SetRop(Rop rop);
    Rop GetRop() const;
    void SetStretchMode(StretchMode mode);
    StretchMode GetStretchMode() const;

    // Clipping; a null region removes the clip.
    void SetClipRegion(const Region* region);
    void IntersectClipRect(const Rect& r);
    // The clip's bounding box, or the whole device without a clip.
    Rect ClipBox() const;

    // Shapes with the current pen (outline) and brush (inside).
    void Polyline(const Point* points, int count);
    void Polygon(const Point* points, int count);
    void Rectangle(const Rect& r);
    void Ellipse(const Rect& r);
    // The arc of the ellipse in r, counter-clockwise from the radial through
    // start to the radial through end.
    void Arc(const Rect& r, Point start, Point end);
    void FillRect(const Rect& r, const BrushSpec& brush);
    void FillRegion(const Region& region, const BrushSpec& brush);

    // Text at (x, y), the top-left corner of its first character cell,
    // rotated by the font's escapement about that point. advances, when
    // given, holds count advances in pixels (the offset of each next
    // character); without them the font's own advances are used.
    void TextOut(int x, int y, const char* text, int count, const int* advances = nullptr);

    // Draws a packed device-independent bitmap (BITMAPINFOHEADER, colour
    // table, rows) stretched from its src rectangle (in bitmap pixels, top
    // row 0) onto dst, with a raster operation. 0, or 3 for a DIB that is
    // refused.
    int StretchDib(const Rect& dst, const Rect& src, const uint8_t* dib, size_t size, Rop rop);
    // Copies the pixels of another context (a memory bitmap) onto this one,
    // stretched from src to dst.
    int StretchBlt(const Rect& dst, const DeviceContext& from, const Rect& src, Rop rop);

    // Memory bitmaps only: one pixel, and the pixels as a packed DIB of 1,
    // 4, 8 or 24 bits per pixel (BI_RGB; 4 bits may be BI_RLE4) with the
    // standard palette of that depth. 0 on success.
    Colour Pixel(int x, int y) const;
    int ToPackedDib(int bitCount, bool rle4, std::vector<uint8_t>* out) const;

    struct Impl;

private:
    explicit DeviceContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

// PNG files of w x h pixels, row by row from the top, each 0x00RRGGBB.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels);
bool ReadPng(const std::string& path, int* w, int* h, std::vector<uint32_t>* pixels);

} // namespace ppaint
