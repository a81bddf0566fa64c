// The drawing handles over the drawing layer. A context draws through a
// ppaint::DeviceContext: its own (screen, PDF, surface) or, for a memory
// context, the one of the bitmap selected into it.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/codec.h"
#include "platform/paint/dib.h"
#include "platform/paint/fonts.h"
#include "platform/paint/paint.h"
#include "util/paint_win.h"

// Keeps pens, brushes, fonts, bitmaps, regions and contexts as heap records and turns calls on
// them into calls on a ppaint::DeviceContext. Selecting an object stores its pointer in the
// context and raises a count on the object, and that count blocks deletion while it is in use.
// Colour and background setters change only the record; Ready copies them with the pen and brush
// to the target just before drawing. The font travels separately, on selection and again before
// text. Clip region and raster mode go straight to the target.
enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

// One record type serves all handle kinds. Only the member that matches kind carries meaning, so
// functions taking a handle check kind before they read it.
struct MV_GDIOBJ {
    // The default kind lets Stock declare its array without arguments; it then sets the kind of
    // each entry.
    explicit MV_GDIOBJ(GdiKind k = GdiKind::Pen) : kind(k) {}
    GdiKind kind;
    // Marks shared static objects, which MvGdi_DeleteObject must refuse because they were not made
    // with new.
    bool stock = false;
    int selected = 0; // contexts holding it
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    std::unique_ptr<ppaint::DeviceContext> pixels; // bitmaps
    ppaint::Region region;                         // regions
};

// The pen, brush, font and bitmap pointers are borrowed: deleting the record does not delete the
// objects.
struct MV_DCREC {
    std::unique_ptr<ppaint::DeviceContext> own;
    // Not owned. It points at own or at the pixels of the selected bitmap, and may be null if
    // those pixels could not be made, so users test it.
    ppaint::DeviceContext* target = nullptr;
    bool memory = false;
    HWND wnd = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF text = 0, bk = 0xFFFFFF;
    int bkMode = kBkOpaque;
    int dpiX = 96, dpiY = 96;
};

namespace {

// Builds the table on the first call and hands out the same pointers afterwards. Indexes 0 to 5
// are brushes, 6 to 8 pens and 9 the font; others give null.
MV_GDIOBJ* Stock(int which) {
    static MV_GDIOBJ objs[10];
    static bool made = false;
    if (!made) {
        made = true;
        for (int i = 0; i < 6; ++i) {
            ppaint::BrushSpec b = ppaint::StockBrushSpec(i);
            objs[i].kind = GdiKind::Brush;
            objs[i].brush = LOGBRUSH{b.style, b.colour, b.hatch};
        }
        for (int i = 6; i < 9; ++i) {
            ppaint::PenSpec p = ppaint::StockPenSpec(i);
            objs[i].kind = GdiKind::Pen;
            objs[i].pen = LOGPEN{uint32_t(p.style), POINT{p.width, 0}, p.colour};
        }
        // The system font, and the one-pixel bitmap of a new memory context.
        objs[9].kind = GdiKind::Font;
        // A negative height counts as the em height, here 13, as MvGdi_GetCharWidths also reads
        // it.
        objs[9].font.lfHeight = -13;
        objs[9].font.lfWeight = 700;
        std::strcpy(objs[9].font.lfFaceName, "MS Sans Serif");
        for (MV_GDIOBJ& o : objs)
            o.stock = true;
    }
    return which >= 0 && which < 10 ? &objs[which] : nullptr;
}

// Gives a new memory context something to draw on before a real bitmap is selected. It is one
// monochrome pixel, shared by all memory contexts.
MV_GDIOBJ* StockBitmap() {
    static MV_GDIOBJ bmp(GdiKind::Bitmap);
    bmp.stock = true;
    // Created on demand, and tried again on the next call if creation failed.
    if (!bmp.pixels) bmp.pixels = ppaint::DeviceContext::CreateBitmap(1, 1, 96, 96, true);
    return &bmp;
}

ppaint::FontSpec ToSpec(const LOGFONT& lf) {
    ppaint::FontSpec f;
    // strnlen stops at the field's size, so a name without a terminator cannot run past it. Width,
    // orientation, precision and quality have no place in the spec and are dropped.
    f.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    f.height = lf.lfHeight;
    f.escapement = lf.lfEscapement;
    f.weight = lf.lfWeight;
    f.italic = lf.lfItalic != 0;
    f.underline = lf.lfUnderline != 0;
    f.strikeOut = lf.lfStrikeOut != 0;
    f.charSet = lf.lfCharSet;
    f.pitchFamily = lf.lfPitchAndFamily;
    return f;
}

ppaint::Rop ToRop(uint32_t rop) {
    switch (rop) {
    case kRopSrcAnd:
        return ppaint::Rop::And;
    case kRopSrcInvert:
        return ppaint::Rop::Xor;
    case kRopSrcPaint:
        return ppaint::Rop::Or;
    // Codes other than and, xor and or draw as a plain copy.
    default:
        return ppaint::Rop::Copy;
    }
}

// Pushes the context's selected objects and colours to its target.
ppaint::DeviceContext* Ready(HDC dc) {
    // The null result lets drawing functions cover a missing context and a missing target with one
    // test.
    if (!dc || !dc->target) return nullptr;
    ppaint::DeviceContext* t = dc->target;
    // Pushed on every draw because the setters only touch the record, and a bitmap's device may
    // still hold the state of a context that used it earlier.
    if (dc->pen)
        t->SetPen(ppaint::PenSpec{int32_t(dc->pen->pen.lopnStyle), dc->pen->pen.lopnWidth.x,
                                  dc->pen->pen.lopnColor});
    if (dc->brush)
        t->SetBrush(ppaint::BrushSpec{dc->brush->brush.lbStyle, dc->brush->brush.lbColor,
                                      dc->brush->brush.lbHatch});
    t->SetTextColour(dc->text);
    t->SetBkColour(dc->bk);
    t->SetBkMode(dc->bkMode == kBkOpaque ? ppaint::BkMode::Opaque : ppaint::BkMode::Transparent);
    return t;
}

// Takes ownership of the device. Null goes straight through, so callers can pass the result of a
// ppaint factory unchecked.
HDC NewDc(std::unique_ptr<ppaint::DeviceContext> own) {
    if (!own) return nullptr;
    HDC dc = new MV_DCREC;
    // The pointer and both resolutions must be read before the move below, which leaves own empty.
    dc->target = own.get();
    dc->dpiX = own->DpiX();
    dc->dpiY = own->DpiY();
    dc->own = std::move(own);
    // The initial stock objects are set without raising their counts; their stock flag protects
    // them from deletion anyway.
    dc->pen = Stock(kStockBlackPen);
    dc->brush = Stock(kStockWhiteBrush);
    dc->font = Stock(9);
    return dc;
}

void Unselect(HGDIOBJ o) {
    // The test against 0 is needed because the initial stock objects of a context were never
    // counted.
    if (o && o->selected > 0) --o->selected;
}

ppaint::Rect ToRect(const RECT& r) {
    return ppaint::Rect{r.left, r.top, r.right, r.bottom};
}

} // namespace

void LogFontToBytes(const LOGFONT& lf, uint8_t* out) {
    // Writes five 32-bit values, eight single bytes and the 32-byte name: 20 + 8 + 32 = 60 bytes.
    // The field order is the format, so it must not change, and out must hold kLogFontBytes.
    pbase::SpanWriter w(out, kLogFontBytes);
    w.I32(lf.lfHeight);
    w.I32(lf.lfWidth);
    w.I32(lf.lfEscapement);
    w.I32(lf.lfOrientation);
    w.I32(lf.lfWeight);
    w.U8(lf.lfItalic);
    w.U8(lf.lfUnderline);
    w.U8(lf.lfStrikeOut);
    w.U8(lf.lfCharSet);
    w.U8(lf.lfOutPrecision);
    w.U8(lf.lfClipPrecision);
    w.U8(lf.lfQuality);
    w.U8(lf.lfPitchAndFamily);
    w.Bytes(lf.lfFaceName, 32);
}

HDC MvGdi_GetDC(HWND wnd) {
    // No window means the whole screen. Such a context keeps a null wnd and is released with a
    // null window.
    if (!wnd) return NewDc(ppaint::DeviceContext::CreateScreen());
    ppaint::Surface s;
    s.paintDevice = wnd->paintDevice;
    s.kind = ppaint::DeviceKind::Window;
    HDC dc = NewDc(ppaint::DeviceContext::CreateOnSurface(s));
    if (dc) dc->wnd = wnd;
    return dc;
}

int MvGdi_ReleaseDC(HWND wnd, HDC dc) {
    // A context goes back only with the window it was taken for. Memory contexts are refused here
    // and end in MvGdi_DeleteDC.
    if (!dc || dc->memory || dc->wnd != wnd) return 0;
    delete dc;
    return 1;
}

HDC MvGdi_CreateCompatibleDC(HDC like) {
    ppaint::ScreenInfo s = ppaint::GetScreenInfo();
    HDC dc = new MV_DCREC;
    dc->memory = true;
    // The resolution is copied from the model context, or from the screen without one. It stays
    // with the record and does not follow the bitmaps selected later.
    dc->dpiX = like ? like->dpiX : s.dpiX;
    dc->dpiY = like ? like->dpiY : s.dpiY;
    dc->bitmap = StockBitmap();
    dc->target = dc->bitmap->pixels.get();
    dc->pen = Stock(kStockBlackPen);
    dc->brush = Stock(kStockWhiteBrush);
    dc->font = Stock(9);
    return dc;
}

HDC MvGdi_CreateDC(const char* driver, const char*, const char*, const void*) {
    // Only the exact, case-sensitive name "DISPLAY" is accepted; the other arguments are ignored.
    if (!driver || std::strcmp(driver, "DISPLAY") != 0) return nullptr;
    return NewDc(ppaint::DeviceContext::CreateScreen());
}

int MvGdi_DeleteDC(HDC dc) {
    if (!dc) return 0;
    // Lowering the counts makes the objects deletable again. They outlive the context and remain
    // their creators' to free.
    Unselect(dc->pen);
    Unselect(dc->brush);
    Unselect(dc->font);
    Unselect(dc->bitmap);
    delete dc;
    return 1;
}

HDC MvGdi_WrapSurface(void* paintDevice, int printer, int offsetX, int offsetY) {
    ppaint::Surface s;
    s.paintDevice = paintDevice;
    s.kind = printer ? ppaint::DeviceKind::Printer : ppaint::DeviceKind::Window;
    s.printOffsetX = offsetX;
    s.printOffsetY = offsetY;
    return NewDc(ppaint::DeviceContext::CreateOnSurface(s));
}

HDC MvGdi_CreatePdfDC(const char* path, int widthTw, int heightTw, int dpi) {
    // The path is checked here; a failed creation comes back as null through NewDc.
    if (!path) return nullptr;
    return NewDc(ppaint::DeviceContext::CreatePdf(path, widthTw, heightTw, dpi));
}

int MvGdi_NewPage(HDC dc) {
    // The device reports success as 0, turned here into the 1 that callers of this layer expect.
    return dc && dc->target && dc->target->NewPage() == 0;
}

int MvGdi_GetDeviceCaps(HDC dc, int cap) {
    if (!dc || !dc->target) return 0;
    ppaint::DeviceContext* t = dc->target;
    switch (cap) {
    case kCapLogPixelsX:
        // Resolution comes from the record rather than the target, so a memory context reports
        // that of its model even though MvGdi_CreateBitmap makes its pixels at 96.
        return dc->dpiX;
    case kCapLogPixelsY:
        return dc->dpiY;
    case kCapHorzRes:
        return t->Width();
    case kCapVertRes:
        return t->Height();
    case kCapPhysOffsetX:
        return t->PrintOffset().x;
    case kCapPhysOffsetY:
        return t->PrintOffset().y;
    case kCapNumColors:
        // Two colours for a monochrome target, -1 for others.
        return t->IsMono() ? 2 : -1;
    default:
        return 0;
    }
}

HPEN MvGdi_CreatePen(const LOGPEN& desc) {
    // The caller owns the result and frees it with MvGdi_DeleteObject, as with the other Create
    // functions for objects.
    HPEN p = new MV_GDIOBJ(GdiKind::Pen);
    p->pen = desc;
    return p;
}

HBRUSH MvGdi_CreateBrush(const LOGBRUSH& desc) {
    // Styles above 2 are refused, so callers must be ready for null.
    if (desc.lbStyle > 2) return nullptr;
    HBRUSH b = new MV_GDIOBJ(GdiKind::Brush);
    b->brush = desc;
    return b;
}

HFONT MvGdi_CreateFont(const LOGFONT& desc) {
    HFONT f = new MV_GDIOBJ(GdiKind::Font);
    f->font = desc;
    // Forces a terminator: a name that fills all 32 bytes is cut to 31 characters.
    f->font.lfFaceName[31] = 0;
    return f;
}

HBITMAP MvGdi_CreateBitmap(int w, int h, int mono) {
    // The pixels are made before the record, so a failure leaves nothing to free.
    auto pixels = ppaint::DeviceContext::CreateBitmap(w, h, 96, 96, mono != 0);
    if (!pixels) return nullptr;
    HBITMAP b = new MV_GDIOBJ(GdiKind::Bitmap);
    b->pixels = std::move(pixels);
    return b;
}

// Like the system's: a selected object is not deleted.
int MvGdi_DeleteObject(HGDIOBJ obj) {
    // To delete a selected object, first select another in its place or delete the context with
    // MvGdi_DeleteDC.
    if (!obj || obj->stock || obj->selected > 0) return 0;
    delete obj;
    return 1;
}

HGDIOBJ MvGdi_GetStockObject(int which) {
    return Stock(which);
}

HGDIOBJ MvGdi_SelectObject(HDC dc, HGDIOBJ obj) {
    if (!dc || !obj) return nullptr;
    // slot points at the field for the object's kind, so the exchange and counting below are
    // written once.
    HGDIOBJ* slot = nullptr;
    switch (obj->kind) {
    case GdiKind::Pen:
        slot = &dc->pen;
        break;
    case GdiKind::Brush:
        slot = &dc->brush;
        break;
    case GdiKind::Font:
        slot = &dc->font;
        break;
    case GdiKind::Bitmap:
        // Only memory contexts hold bitmaps, and a bitmap one context at a time.
        if (!dc->memory || (obj->selected > 0 && dc->bitmap != obj)) return nullptr;
        // Selecting the bitmap this context already holds passes the test above.
        slot = &dc->bitmap;
        break;
    case GdiKind::Region: // regions are filled, never selected
        return nullptr;
    }
    HGDIOBJ prev = *slot;
    // The old object is released before the new one is counted, so selecting the same object again
    // goes 1, 0, 1 and stays balanced.
    Unselect(prev);
    *slot = obj;
    ++obj->selected;
    if (obj->kind == GdiKind::Bitmap) {
        // From here on drawing lands in this bitmap. Clearing the clip region drops one left by
        // earlier use of the bitmap.
        dc->target = obj->pixels.get();
        obj->pixels->SetClipRegion(nullptr);
    }
    // Ready does not push the font, so it is set here. A later change of bitmap does not repeat
    // this; MvGdi_TextOut does.
    if (obj->kind == GdiKind::Font && dc->target) dc->target->SetFont(ToSpec(obj->font));
    return prev;
}

int MvGdi_GetObjectSize(HBITMAP bmp, int* w, int* h) {
    // All handles share one record type, so the kind must be tested. Either output pointer may be
    // null.
    if (!bmp || bmp->kind != GdiKind::Bitmap || !bmp->pixels) return 0;
    if (w) *w = bmp->pixels->Width();
    if (h) *h = bmp->pixels->Height();
    return 1;
}

int MvGdi_GetLogPen(HPEN pen, LOGPEN* out) {
    // Copies the description out; changing the copy does not affect the pen.
    if (!pen || pen->kind != GdiKind::Pen || !out) return 0;
    *out = pen->pen;
    return 1;
}
int MvGdi_GetLogBrush(HBRUSH brush, LOGBRUSH* out) {
    if (!brush || brush->kind != GdiKind::Brush || !out) return 0;
    *out = brush->brush;
    return 1;
}
int MvGdi_GetLogFont(HFONT font, LOGFONT* out) {
    if (!font || font->kind != GdiKind::Font || !out) return 0;
    *out = font->font;
    return 1;
}

COLORREF MvGdi_SetTextColor(HDC dc, COLORREF c) {
    // 0xFFFFFFFF marks a missing context, whereas the getter returns 0, the same value as black.
    // The new colour reaches the target with the next drawing call.
    if (!dc) return 0xFFFFFFFF;
    COLORREF old = dc->text;
    dc->text = c;
    return old;
}
COLORREF MvGdi_GetTextColor(HDC dc) {
    return dc ? dc->text : 0;
}
COLORREF MvGdi_SetBkColor(HDC dc, COLORREF c) {
    if (!dc) return 0xFFFFFFFF;
    COLORREF old = dc->bk;
    dc->bk = c;
    return old;
}
COLORREF MvGdi_GetBkColor(HDC dc) {
    return dc ? dc->bk : 0;
}
int MvGdi_SetBkMode(HDC dc, int mode) {
    // An unknown mode is refused and the old one stays in force.
    if (!dc || (mode != kBkOpaque && mode != kBkTransparent)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
int MvGdi_GetBkMode(HDC dc) {
    return dc ? dc->bkMode : 0;
}

int MvGdi_SetROP2(HDC dc, int rop2) {
    if (!dc || !dc->target) return 0;
    ppaint::DeviceContext* t = dc->target;
    // The mode is kept by the target, not the record, so selecting another bitmap brings that
    // bitmap's own mode.
    const ppaint::Rop was = t->GetRop();
    // Modes not listed below fall back to Copy.
    ppaint::Rop now = ppaint::Rop::Copy;
    if (rop2 == kR2Xor) now = ppaint::Rop::Xor;
    else if (rop2 == kR2Mask) now = ppaint::Rop::And;
    else if (rop2 == kR2Invert) now = ppaint::Rop::Invert;
    t->SetRop(now);
    // Translates the previous mode back so the caller can restore it; those without a match are
    // reported as kR2Copy.
    switch (was) {
    case ppaint::Rop::Xor: return kR2Xor;
    case ppaint::Rop::And: return kR2Mask;
    case ppaint::Rop::Invert: return kR2Invert;
    default: return kR2Copy;
    }
}

namespace {
std::vector<ppaint::Point> Points(const POINT* p, int n) {
    std::vector<ppaint::Point> v;
    for (int i = 0; i < n; ++i)
        v.push_back(ppaint::Point{p[i].x, p[i].y});
    return v;
}
} // namespace

int MvGdi_Polyline(HDC dc, const POINT* p, int n) {
    ppaint::DeviceContext* t = Ready(dc);
    // Fewer than two points draw nothing and return 0. The context's state has already been pushed
    // by then.
    if (!t || !p || n < 2) return 0;
    std::vector<ppaint::Point> v = Points(p, n);
    t->Polyline(v.data(), n);
    return 1;
}

int MvGdi_Polygon(HDC dc, const POINT* p, int n) {
    ppaint::DeviceContext* t = Ready(dc);
    // Two points are enough here, while MvGdi_CreatePolygonRgn needs three.
    if (!t || !p || n < 2) return 0;
    std::vector<ppaint::Point> v = Points(p, n);
    t->Polygon(v.data(), n);
    return 1;
}

int MvGdi_Rectangle(HDC dc, const RECT& r) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t) return 0;
    t->Rectangle(ToRect(r));
    return 1;
}

int MvGdi_Ellipse(HDC dc, const RECT& r) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t) return 0;
    t->Ellipse(ToRect(r));
    return 1;
}

int MvGdi_Arc(HDC dc, const RECT& r, POINT start, POINT end) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t) return 0;
    t->Arc(ToRect(r), ppaint::Point{start.x, start.y}, ppaint::Point{end.x, end.y});
    return 1;
}

int MvGdi_FillRect(HDC dc, const RECT& r, HBRUSH brush) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t || !brush || brush->kind != GdiKind::Brush) return 0;
    // The brush goes along with the call, so it need not be selected and the context's own brush
    // stays in place.
    t->FillRect(ToRect(r), ppaint::BrushSpec{brush->brush.lbStyle, brush->brush.lbColor,
                                             brush->brush.lbHatch});
    return 1;
}

int MvGdi_TextOut(HDC dc, int x, int y, const char* text, int n, const int* dx) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t || !text || n < 0) return 0;
    // Set on every call, since the stock font of a new context never went through
    // MvGdi_SelectObject and the target may have changed since the last selection.
    if (dc->font) t->SetFont(ToSpec(dc->font->font));
    t->TextOut(x, y, text, n, dx);
    return 1;
}

int MvGdi_GetEmSquare(HDC dc) {
    if (!dc || !dc->font) return 0;
    ppaint::DesignMetrics m;
    const LOGFONT& lf = dc->font->font;
    // A nonzero result means no metrics were found; the caller then gets 0.
    if (ppaint::GetDesignMetrics(ToSpec(lf).face, lf.lfWeight, lf.lfItalic != 0, lf.lfCharSet, &m))
        return 0;
    return m.emSquare;
}

int MvGdi_GetCharWidths(HDC dc, int32_t* widths) {
    // widths must have room for 256 entries. On failure it is left unwritten.
    if (!dc || !dc->font || !widths) return 0;
    ppaint::DesignMetrics m;
    const LOGFONT& lf = dc->font->font;
    if (ppaint::GetDesignMetrics(ToSpec(lf).face, lf.lfWeight, lf.lfItalic != 0, lf.lfCharSet, &m))
        return 0;
    // The advances at a height of one em square are the design advances;
    // at another height they scale with it.
    int h = lf.lfHeight < 0 ? -lf.lfHeight : m.emSquare;
    // Half an em is added to round to nearest. With an advance of 1229, an em of 2048 and height
    // -13: (15977 + 1024) / 2048 = 8. The 64-bit product avoids overflow. A height of 0 or above
    // uses the em square, which returns the advances unscaled.
    for (int i = 0; i < 256; ++i)
        widths[i] = int32_t((int64_t(m.advance[i]) * h + m.emSquare / 2) / m.emSquare);
    return 1;
}

int MvGdi_StretchDib(HDC dc, const RECT& dst, const void* dib, long size, uint32_t rop) {
    return MvGdi_StretchDibMode(dc, dst, dib, size, rop, kStretchBlackOnWhite);
}

void MvGdi_SetClipRect(HDC dc, const RECT* r) {
    // Goes straight to the target without Ready, so it holds for later draws on that target until
    // replaced. A null rectangle lifts the clipping.
    if (!dc || !dc->target) return;
    if (!r) {
        dc->target->SetClipRegion(nullptr);
        return;
    }
    ppaint::Region region(ToRect(*r));
    dc->target->SetClipRegion(&region);
}

int MvGdi_StretchDibMode(HDC dc, const RECT& dst, const void* dib, long size, uint32_t rop,
                         int stretchMode) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t || !dib || size <= 0) return 0;
    ppaint::DibView v;
    const uint8_t* p = static_cast<const uint8_t*>(dib);
    // CheckDib returns nonzero to reject the data and otherwise fills v, so the header may be read
    // only after this test.
    if (ppaint::CheckDib(p, size_t(size), &v)) return 0;
    // A DIB with negative height stores its rows top down. The source rectangle needs the
    // magnitude, so -40 becomes 40.
    int h = v.header.height < 0 ? -v.header.height : v.header.height;
    // Modes other than halftone and delete are treated as black on white.
    t->SetStretchMode(stretchMode == kStretchHalftone ? ppaint::StretchMode::Halftone
                      : stretchMode == kStretchDelete ? ppaint::StretchMode::Delete
                                                      : ppaint::StretchMode::BlackOnWhite);
    return t->StretchDib(ToRect(dst), ppaint::Rect{0, 0, v.header.width, h}, p, size_t(size),
                         ToRop(rop)) == 0;
}

int MvGdi_StretchBlt(HDC dst, const RECT& to, HDC src, const RECT& from, uint32_t rop) {
    ppaint::DeviceContext* t = Ready(dst);
    // The source is only read, so its pen, brush and colours are not pushed; it just needs a
    // target.
    if (!t || !src || !src->target) return 0;
    return t->StretchBlt(ToRect(to), *src->target, ToRect(from), ToRop(rop)) == 0;
}

int MvGdi_GetDibBytes(HBITMAP bmp, int bitCount, int rle4, std::vector<uint8_t>* out) {
    // Bad arguments return 1 here, unlike the neighbouring functions where 0 means failure. The
    // device's own result is passed on as it is.
    if (!bmp || bmp->kind != GdiKind::Bitmap || !bmp->pixels || !out) return 1;
    return bmp->pixels->ToPackedDib(bitCount, rle4 != 0, out);
}

COLORREF MvGdi_GetPixel(HDC dc, int x, int y) {
    // The same value as for a missing context in the colour setters.
    if (!dc || !dc->target) return 0xFFFFFFFF;
    return dc->target->Pixel(x, y);
}

namespace {
bool IsRgn(HRGN r) {
    return r && r->kind == GdiKind::Region;
}
} // namespace

HRGN MvGdi_CreatePolygonRgn(const POINT* p, int n, int fillMode) {
    // Fewer than three points enclose no area, so no region is made.
    if (!p || n < 3) return nullptr;
    auto* r = new MV_GDIOBJ(GdiKind::Region);
    r->region = ppaint::Region::Polygon(Points(p, n), fillMode == kRgnWinding);
    return r;
}

HRGN MvGdi_CreateRectRgn(const RECT& rc) {
    auto* r = new MV_GDIOBJ(GdiKind::Region);
    r->region = ppaint::Region(ToRect(rc));
    return r;
}

int MvGdi_UnionRgn(HRGN dst, HRGN a, HRGN b) {
    // dst must be an existing region and is overwritten. It may also be a or b, because the union
    // is computed before the assignment.
    if (!IsRgn(dst) || !IsRgn(a) || !IsRgn(b)) return 0;
    dst->region = a->region.United(b->region);
    return 1;
}

int MvGdi_RectInRegion(HRGN rgn, const RECT& rc) {
    if (!IsRgn(rgn)) return 0;
    // True as soon as the rectangle and the region share some area; the rectangle need not lie
    // inside.
    return rgn->region.Intersected(ppaint::Region(ToRect(rc))).IsEmpty() ? 0 : 1;
}

int MvGdi_GetRgnBox(HRGN rgn, RECT* out) {
    if (!out) return 0;
    *out = RECT{0, 0, 0, 0};
    // out was zeroed first, so an invalid or empty region leaves an empty box along with the 0.
    if (!IsRgn(rgn) || rgn->region.IsEmpty()) return 0;
    const ppaint::Rect b = rgn->region.BoundingBox();
    *out = RECT{b.left, b.top, b.right, b.bottom};
    return 1;
}

int MvGdi_FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    ppaint::DeviceContext* t = Ready(dc);
    if (!t || !IsRgn(rgn) || !brush || brush->kind != GdiKind::Brush) return 0;
    // Fills with the brush passed in, whichever brush is selected.
    t->FillRegion(rgn->region, ppaint::BrushSpec{brush->brush.lbStyle, brush->brush.lbColor,
                                                 brush->brush.lbHatch});
    return 1;
}
