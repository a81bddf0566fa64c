// The painter's shapes, pens and brushes; the device-context tracker; the
// shared drawing objects.
#include <algorithm>
#include <cstring>

#include "platform/paint/paint.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

// Draws lines, boxes, ellipses, fills and bitmaps on a device context, keeps a table of open
// contexts, and holds pens, brushes and screen measures shared by the whole program. A shape
// converts its twips to device pixels, calls Realise to make a pen or brush that has been
// described but not yet selected, and then draws. The context tracker lends Dib its memory
// contexts and GDIx_CreateObjects its screen context, and each must be given back the way it was
// obtained. The shared objects exist only after GDIx_CreateObjects has run. The numbers below tell
// the entry check and the error reports which operation is running.
constexpr uint16_t kSrcPolyline = 0x2201;
constexpr uint16_t kSrcPolygon = 0x221F;
constexpr uint16_t kSrcRectangle = 0x2202;
constexpr uint16_t kSrcShadowBox = 0x2203;
constexpr uint16_t kSrcUsePen = 0x2204;
constexpr uint16_t kSrcUseBrush = 0x2205;
constexpr uint16_t kSrcRealise = 0x2206;
constexpr uint16_t kSrcEllipse = 0x2207;
constexpr uint16_t kSrcDib = 0x2208;
constexpr uint16_t kSrcFillRect = 0x220A;
constexpr uint16_t kSrcTrackGet = 0x220B;
constexpr uint16_t kSrcTrackCreate = 0x220C;
constexpr uint16_t kSrcTrackCompat = 0x220D;
constexpr uint16_t kSrcTrackRelease = 0x220F;
constexpr uint16_t kSrcTracking = 0x2210;
constexpr uint16_t kSrcDeletePen = 0x221D;
constexpr uint16_t kSrcDeleteBrush = 0x221E;
constexpr uint16_t kSrcGdiCreate = 0x2750;
constexpr uint16_t kSrcGdiSysChange = 0x2751;
constexpr uint16_t kSrcGdiDelete = 0x2752;
constexpr uint16_t kSrcGetSysColor = 0x2753;
constexpr uint16_t kSrcBevel = 0x2754;

// Stands in when the painter has no fill brush. It is a stock object, so nothing here deletes it.
HBRUSH BlackBrush() {
    return MvGdi_GetStockObject(kStockBlackBrush);
}

// A cleared description, as left by selecting a caller's pen, has width 0 and counts as 1 pixel,
// the same minimum Realise uses.
int PenWidth(const LOGPEN& p) {
    return p.lopnWidth.x < 1 ? 1 : p.lopnWidth.x;
}

// The y part of the width is not compared, because both setters that take a description store 0
// there.
bool SamePen(const LOGPEN& a, const LOGPEN& b) {
    return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x &&
           a.lopnColor == b.lopnColor;
}

} // namespace

// Realises the pending pen and brush: makes each from its desc and selects
// it, recording the context's own the first time and deleting the
// painter's previous one.
int PRINTPAINT::Realise(uint16_t src) {
    MORVELL_UTIL* u = Util();
    // Returns non-zero here too, so that callers draw nothing when entry is refused.
    if (!vc::Enter(u, src)) return 1;
    int failed = 0;
    if (!(flags & kPenSelected)) {
        // Read before the bit is cleared, as it decides below whether the pen taken out may be
        // deleted.
        bool wasCallers = flags & kCallersPen;
        flags &= uint16_t(~kCallersPen);
        LOGPEN desc = penSpec;
        if (desc.lopnWidth.x == 0) desc.lopnWidth.x = 1;
        HPEN pen = MvGdi_CreatePen(desc);
        HGDIOBJ out = pen ? MvGdi_SelectObject(hdc, pen) : nullptr;
        // The selected bit stays clear after a failure, so the next shape tries again.
        if (!out) {
            MvGdi_DeleteObject(pen);
            failed = 1;
        } else {
            flags |= kPenSelected;
            // The first pen taken out is the context's own and is kept in prevPen. Later ones were
            // made by the painter and are deleted, which has to wait until the new pen has
            // replaced them in the context.
            if (!prevPen)
                prevPen = out;
            else if (!wasCallers)
                MvGdi_DeleteObject(out);
        }
    }
    if (!(flags & kBrushSelected)) {
        bool wasCallers = flags & kCallersBrush;
        flags &= uint16_t(~kCallersBrush);
        HBRUSH brush = MvGdi_CreateBrush(brushSpec);
        HGDIOBJ out = brush ? MvGdi_SelectObject(hdc, brush) : nullptr;
        if (!out) {
            MvGdi_DeleteObject(brush);
            failed = 1;
        } else {
            flags |= kBrushSelected;
            // Kept apart from the selection because box fills take their brush as an argument.
            fillBrush = brush;
            if (!prevBrush)
                prevBrush = out;
            else if (!wasCallers)
                MvGdi_DeleteObject(out);
        }
    }
    // A pen that fails does not stop the brush from being tried, and the error is reported once
    // for both.
    if (failed) u->_ErrStat_report(src, MVERR_GDI);
    vc::Leave(u, kSrcRealise);
    return failed;
}

namespace {

void ToDevice(PRINTPAINT* p, const POINT& in, int pixels, POINT* out) {
    if (pixels)
        *out = in;
    else
        p->TwipToPix(out, in);
}

// Draws with a brush other than the selected one, putting it back after.
void FillWith(HDC dc, const RECT& r, HBRUSH brush) {
    MvGdi_FillRect(dc, r, brush);
}

// Draws the box as a closed line of five points, so the inside is untouched whatever brush is
// selected.
void OutlinePoly(HDC dc, const RECT& r) {
    POINT pts[5];
    RectToPoly(pts, r);
    MvGdi_Polyline(dc, pts, 5);
}

} // namespace

void RectToPoly(POINT* p, RECT r) {
    if (!p) return;
    p[0] = POINT{r.left, r.top};
    // Right and bottom lie just outside a RECT, hence the - 1: a box from 0,0 to 10,5 has its far
    // corner at 9,4.
    p[1] = POINT{r.left, r.bottom - 1};
    p[2] = POINT{r.right - 1, r.bottom - 1};
    p[3] = POINT{r.right - 1, r.top};
    p[4] = POINT{r.left, r.top};
}

// Points go through a buffer of 10; the pieces of a longer polyline share
// their joining point, so that the line is unbroken.
void PRINTPAINT::Polyline(POINT* points, int count, int pixels) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcPolyline) || !points || count < 2) return;
    if (Realise(kSrcPolyline)) return;
    POINT buf[10];
    int i = 0;
    // With 25 points the pieces start at 0, 9 and 18 and hold 10, 10 and 7 points; i then reaches
    // 24 and the loop ends.
    while (i < count - 1) {
        int n = std::min(10, count - i);
        for (int k = 0; k < n; ++k)
            ToDevice(this, points[i + k], pixels, &buf[k]);
        MvGdi_Polyline(hdc, buf, n);
        // Steps by n - 1, not n, so that the last point of one piece is the first of the next.
        i += n - 1;
    }
}

void PRINTPAINT::Polygon(POINT* points, int count, int pixels, int filled) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcPolygon) || !points || count < 2) return;
    // A closed figure cannot be drawn in pieces as a polyline can, so what does not fit the buffer
    // is refused.
    if (count > 10) {
        u->_ErrStat_report(kSrcPolygon, MVERR_RANGE);
        return;
    }
    if (Realise(kSrcPolygon)) return;
    POINT buf[10];
    for (int k = 0; k < count; ++k)
        ToDevice(this, points[k], pixels, &buf[k]);
    // For an outline alone the stock null brush is selected for the moment. The realised brush
    // goes back afterwards, so the painter's flags stay true.
    HGDIOBJ old = filled ? nullptr : MvGdi_SelectObject(hdc, MvGdi_GetStockObject(kStockNullBrush));
    MvGdi_Polygon(hdc, buf, count);
    if (old) MvGdi_SelectObject(hdc, old);
}

namespace {
// The outline rectangle for a pen of width w: in by w/2 on the left and top
// and by w/2 (even w) or w/2 + 1 (odd w) on the right and bottom.
RECT Outline(const RECT& d, int w) {
    // On a box from 0 to 10, a pen of width 3 gives an outline from 1 to 8, and one of width 2
    // from 1 to 9.
    int h = w / 2, far = (w & 1) ? h + 1 : h;
    return RECT{d.left + h, d.top + h, d.right - far, d.bottom - far};
}
} // namespace

void PRINTPAINT::Rectangle(RECT r, int filled) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcRectangle)) return;
    RECT d;
    if (!TwipToPix(&d, r)) return;
    int w = PenWidth(penSpec), h = w / 2;
    RECT o = Outline(d, w);
    // A pen too wide for the box turns the outline inside out, and then nothing is drawn.
    if (o.right < o.left || o.bottom < o.top) return;
    if (filled) {
        int far = (w & 1) ? w - h - 1 : w - h;
        // The fill starts just inside the left and top lines. With a 1-pixel pen on a box from 0
        // to 10, the outline rectangle is 0 to 9 and the fill 1 to 9.
        RECT in{o.left + (w - h), o.top + (w - h), o.right - far, o.bottom - far};
        if (in.right <= in.left || in.bottom <= in.top) return;
        if (Realise(kSrcRectangle)) return;
        // Filled before the outline is drawn, so that the pen's line ends up on top.
        FillWith(hdc, in, fillBrush ? fillBrush : BlackBrush());
    } else if (Realise(kSrcRectangle)) {
        return;
    }
    OutlinePoly(hdc, o);
}

void PRINTPAINT::FillRect(RECT r, int pixels) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcFillRect)) return;
    // A fill needs no pen, so a pending pen alone does not cause a call of Realise here.
    if (!(flags & kBrushSelected) && Realise(kSrcFillRect)) return;
    FillRect(r, pixels, fillBrush ? fillBrush : BlackBrush());
}

void PRINTPAINT::FillRect(RECT r, int pixels, HBRUSH brush) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcFillRect)) return;
    RECT d = r;
    if (!pixels) TwipToPix(&d, r);
    MvGdi_FillRect(hdc, d, brush);
}

void PRINTPAINT::ShadowBox(RECT r, int depth, int filled) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcShadowBox)) return;
    RECT d;
    TwipToPix(&d, r);
    int sx = int(TwipToPixWd(depth)), sy = int(TwipToPixHt(depth));
    // Keeps the shadow at least one pixel deep when the depth converts to 0 pixels.
    if (sx < 2) sx = 1;
    if (sy < 2) sy = 1;
    if (Realise(kSrcShadowBox)) return;
    HBRUSH brush = fillBrush ? fillBrush : BlackBrush();
    // The box gives up the shadow's depth on the right and bottom, so that both together fill r.
    RECT box{d.left, d.top, d.right - sx, d.bottom - sy};
    if (filled)
        FillWith(hdc, box, brush);
    else
        OutlinePoly(hdc, box);
    // The shadow is two strips that start one depth in from the top and the left. For a box of 100
    // by 50 pixels and a depth of 4, the right strip spans 95 to 100 across and 4 to 47 down, and
    // the bottom strip 4 to 100 across and 46 to 50 down.
    FillWith(hdc, RECT{box.right - 1, d.top + sy, d.right, box.bottom + 1}, brush);
    FillWith(hdc, RECT{d.left + sx, box.bottom, d.right, d.bottom}, brush);
}

void PRINTPAINT::Ellipse(RECT r, int filled) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcEllipse)) return;
    RECT d;
    if (!TwipToPix(&d, r)) return;
    RECT o = Outline(d, PenWidth(penSpec));
    if (o.right <= o.left || o.bottom <= o.top) return;
    if (Realise(kSrcEllipse)) return;
    if (filled) {
        // Uses the pen and brush selected in the context, unlike Rectangle, which passes fillBrush
        // for its inside.
        MvGdi_Ellipse(hdc, o);
    } else {
        POINT corner{o.left, o.top};
        // An arc whose start and end points are the same runs all the way round, which gives the
        // outline without filling it.
        MvGdi_Arc(hdc, o, corner, corner);
    }
}

void PRINTPAINT::Dib(RECT r, HGMEM dib, int item) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcDib)) return;
    if (!hdc || !dib) {
        u->_ErrStat_report(kSrcDib, MVERR_RANGE);
        return;
    }
    RECT d;
    if (!TwipToPix(&d, r)) return;
    // The right and bottom pixels are included here: 10 to 19 makes a width of 10.
    int w = d.right - d.left + 1, h = d.bottom - d.top + 1;
    RECT target{d.left, d.top, d.left + w, d.top + h};
    // The block stays locked until the end of the drawing, so an early return added below would
    // have to unlock it first.
    void* bits = GMem_Lock(dib);
    long size = long(GMem_Size(dib));
    bool drawn = false;
    if ((flags & kFastPaint) && item) {
        // The size is part of the key, so a picture drawn at another zoom does not get a copy of
        // the wrong size.
        HBITMAP cached = u->FindFastPaint(item, w, h);
        HDC mem = nullptr;
        if (!cached) {
            // A black-and-white copy at the target size, kept for the next paint.
            HBITMAP made = MvGdi_CreateBitmap(w, h, 1);
            u->m_HdcTrack.CreateCompatible(nullptr, &mem);
            if (made && mem) {
                HGDIOBJ old = MvGdi_SelectObject(mem, made);
                MvGdi_StretchDib(mem, RECT{0, 0, w, h}, bits, size, kRopSrcCopy);
                // A bitmap can be selected into only one context at a time, so it is taken out
                // before it goes to the cache and is selected again below.
                MvGdi_SelectObject(mem, old);
                u->AddFastPaint(item, w, h, made);
                cached = made;
            } else {
                MvGdi_DeleteObject(made);
            }
        }
        if (cached) {
            // On a cache hit no memory context has been made yet; after a miss the one from above
            // is used again.
            if (!mem) u->m_HdcTrack.CreateCompatible(nullptr, &mem);
            if (mem) {
                HGDIOBJ old = MvGdi_SelectObject(mem, cached);
                // Combining with AND leaves the page unchanged under white pixels, so the picture
                // does not blot out what is beneath it.
                drawn = MvGdi_StretchBlt(hdc, target, mem, RECT{0, 0, w, h}, kRopSrcAnd) != 0;
                MvGdi_SelectObject(mem, old);
            }
        }
        if (mem) u->m_HdcTrack.ReleaseDelete(nullptr, &mem, 1);
    }
    // Covers drawing without the cache as well as a cached copy that could not be made or drawn.
    if (!drawn) MvGdi_StretchDib(hdc, target, bits, size, kRopSrcAnd);
    GMem_Unlock(dib);
    vc::Leave(u, kSrcDib);
}

void PRINTPAINT::UsePen(int style, int width, COLORREF c) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcUsePen)) return;
    LOGPEN desc{uint32_t(style), POINT{width < 1 ? 1 : width, 0}, c};
    // An equal pen is kept only when it is the painter's own. For a caller's pen penSpec says
    // nothing about the real look, so it is always replaced.
    if ((flags & kPenSelected) && !(flags & kCallersPen) && SamePen(desc, penSpec)) return;
    penSpec = desc;
    flags &= uint16_t(~kPenSelected);
}

void PRINTPAINT::UsePen(LOGPEN desc) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcUsePen)) return;
    if (desc.lopnWidth.x == 0) desc.lopnWidth.x = 1;
    // SamePen ignores y, so it is brought to one value here.
    desc.lopnWidth.y = 0;
    if ((flags & kPenSelected) && !(flags & kCallersPen) && SamePen(desc, penSpec)) return;
    penSpec = desc;
    flags &= uint16_t(~kPenSelected);
}

namespace {

// Selecting a caller's pen or brush, and deleting it again, are the same
// for both; the record's handle fields are read and written by value (the
// record is packed).
struct CallersObject {
    uint16_t selectedBit, callersBit;
    HGDIOBJ (*prev)(PRINTPAINT*);
    void (*setPrev)(PRINTPAINT*, HGDIOBJ);
    // Forgets the stored description, since it does not describe a caller's object.
    void (*clearSpec)(PRINTPAINT*);
};

const CallersObject kPenObject = {
    PRINTPAINT::kPenSelected, PRINTPAINT::kCallersPen, [](PRINTPAINT* p) { return p->prevPen; },
    [](PRINTPAINT* p, HGDIOBJ h) { p->prevPen = h; }, [](PRINTPAINT* p) { p->penSpec = LOGPEN{}; }};
const CallersObject kBrushObject = {PRINTPAINT::kBrushSelected, PRINTPAINT::kCallersBrush,
                                    [](PRINTPAINT* p) { return p->prevBrush; },
                                    [](PRINTPAINT* p, HGDIOBJ h) { p->prevBrush = h; },
                                    [](PRINTPAINT* p) { p->brushSpec = LOGBRUSH{}; }};

// Selects the given handle at once and returns true only when it is in the context. What it
// replaces is treated as in Realise: the context's own object is remembered, one made by the
// painter is deleted, and another caller's object is left alone.
bool SelectCallers(PRINTPAINT* p, const CallersObject& k, HGDIOBJ obj, uint16_t src) {
    MORVELL_UTIL* u = p->Util();
    if (!vc::Enter(u, src)) return false;
    k.clearSpec(p);
    // Must be read before the bit is set, or an object made by the painter would pass for a
    // caller's and never be deleted.
    bool wasCallers = p->flags & k.callersBit;
    p->flags |= k.callersBit;
    HGDIOBJ out = obj ? MvGdi_SelectObject(p->hdc, obj) : nullptr;
    if (!out) {
        u->_ErrStat_report(src, MVERR_GDI);
        return false;
    }
    p->flags |= k.selectedBit;
    if (!k.prev(p))
        k.setPrev(p, out);
    else if (!wasCallers)
        MvGdi_DeleteObject(out);
    return true;
}

bool DeleteCallers(PRINTPAINT* p, const CallersObject& k, HGDIOBJ* obj, uint16_t src) {
    MORVELL_UTIL* u = p->Util();
    if (!vc::Enter(u, src)) return false;
    if (!obj) {
        u->_ErrStat_report(src, MVERR_NULL_HOLDER);
        return false;
    }
    // A null handle is no error; nothing is deleted and the painter's state stays as it was.
    if (!*obj) return false;
    // When the painter's own object is selected, the context is not touched and only the handle is
    // deleted.
    if ((p->flags & k.callersBit) && k.prev(p)) {
        MvGdi_SelectObject(p->hdc, k.prev(p));
        // With this null again, the next selection records the context's own object afresh instead
        // of deleting it.
        k.setPrev(p, nullptr);
        // The cleared description stands for a solid black object, 1 pixel wide for a pen, which
        // the next shape gets unless another is chosen first.
        k.clearSpec(p);
        p->flags &= uint16_t(~k.selectedBit);
    }
    p->flags &= uint16_t(~k.callersBit);
    // Comes after the selection above because GDI does not allow a selected object to be deleted.
    MvGdi_DeleteObject(*obj);
    *obj = nullptr;
    return true;
}

} // namespace

void PRINTPAINT::UsePen(HPEN pen) {
    SelectCallers(this, kPenObject, pen, kSrcUsePen);
}

void PRINTPAINT::UseHalfPtPen() {
    // 10 twips are half a point. The width in pixels is worked out once, when the pen is made, and
    // later calls use it again.
    if (!halfPtPen)
        halfPtPen =
            MvGdi_CreatePen(LOGPEN{ppaint::kPenSolid, POINT{int32_t(TwipToPixWd(10)), 0}, 0});
    UsePen(halfPtPen);
}

void PRINTPAINT::UseOnePtPen() {
    if (!onePtPen)
        onePtPen =
            MvGdi_CreatePen(LOGPEN{ppaint::kPenSolid, POINT{int32_t(TwipToPixWd(20)), 0}, 0});
    UsePen(onePtPen);
}

void PRINTPAINT::DeleteOwnPen(HPEN* pen) {
    DeleteCallers(this, kPenObject, pen, kSrcDeletePen);
}

void PRINTPAINT::UseBrush(LOGBRUSH desc) {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcUseBrush)) return;
    if ((flags & kBrushSelected) && !(flags & kCallersBrush) && desc.lbStyle == brushSpec.lbStyle &&
        desc.lbColor == brushSpec.lbColor && desc.lbHatch == brushSpec.lbHatch)
        return;
    // Only stored here: setting several brushes in a row before drawing makes just the last of
    // them.
    brushSpec = desc;
    flags &= uint16_t(~kBrushSelected);
}

void PRINTPAINT::UseBrush(HBRUSH brush) {
    // fillBrush changes only after a successful selection, so that fills and the context agree on
    // the brush.
    if (SelectCallers(this, kBrushObject, brush, kSrcUseBrush)) fillBrush = brush;
}

void PRINTPAINT::DeleteOwnBrush(HBRUSH* brush) {
    // Copied first because DeleteCallers sets the caller's handle to null, and the comparison
    // below needs the old value.
    HBRUSH b = brush ? *brush : nullptr;
    if (DeleteCallers(this, kBrushObject, brush, kSrcDeleteBrush) && fillBrush == b)
        fillBrush = nullptr;
}

void PRINTPAINT::SetBkColor(COLORREF c) {
    bkColour = c;
    // Marks the font as not selected; the context itself is not changed here.
    flags &= uint16_t(~kFontSelected);
}

void PRINTPAINT::SetBkMode(int mode) {
    bkMode = mode;
    MvGdi_SetBkMode(hdc, mode);
}

// ---- device-context tracker ----

namespace {

// A tracker without a utility object of its own uses the shared one.
MORVELL_UTIL* TrackUtil(HDC_TRACK* t) {
    return t->util ? t->util : vc::Util();
}

// Records a context that was just made; false (the caller keeps it) when
// six are held or it is held already.
bool Record(HDC_TRACK* t, HDC dc, HWND wnd, bool created, uint16_t src) {
    int free = -1, held = 0;
    for (int i = 0; i < 6; ++i) {
        // Counts slots that already hold this context while noting the first empty one, so a
        // single pass answers both questions.
        if (t->contexts[i] == dc)
            ++held;
        else if (!t->contexts[i] && free < 0)
            free = i;
    }
    if (held || free < 0) {
        TrackUtil(t)->_ErrStat_report(src, MVERR_DATA);
        return false;
    }
    t->contexts[free] = dc;
    t->windows[free] = wnd;
    // The bit records how the context was obtained, which later decides whether it is deleted or
    // released.
    if (created)
        t->createdBits |= 1u << free;
    else
        t->createdBits &= ~(1u << free);
    // The peak is the highest number held at one time; releasing a context does not lower it.
    int now = 0;
    for (HDC c : t->contexts)
        now += c != nullptr;
    if (now > t->peak) t->peak = now;
    return true;
}

bool Ready(HDC_TRACK* t, HDC* dc, uint16_t src) {
    MORVELL_UTIL* u = TrackUtil(t);
    if (!vc::Enter(u, src)) return false;
    if (!dc) {
        u->_ErrStat_report(src, MVERR_NULL_ARG);
        return false;
    }
    // The handle must be null on entry, as writing over an open context would lose the only means
    // of giving it back.
    if (*dc) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return false;
    }
    return true;
}

void Made(HDC_TRACK* t, HDC made, HDC* dc, HWND wnd, bool created, uint16_t src) {
    // The caller's handle stays null on failure, which is what Dib and GDIx_CreateObjects test
    // for.
    if (!made) {
        TrackUtil(t)->_ErrStat_report(src, MVERR_NULL_CONTEXT);
        return;
    }
    *dc = made;
    Record(t, made, wnd, created, src);
}

} // namespace

void HDC_TRACK::Create(const char* driver, const char* device, const char* output,
                       const void* initData, HDC* dc) {
    if (!Ready(this, dc, kSrcTrackCreate)) return;
    Made(this, MvGdi_CreateDC(driver, device, output, initData), dc, nullptr, true,
         kSrcTrackCreate);
}

void HDC_TRACK::CreateCompatible(HDC like, HDC* dc) {
    if (!Ready(this, dc, kSrcTrackCompat)) return;
    Made(this, MvGdi_CreateCompatibleDC(like), dc, nullptr, true, kSrcTrackCompat);
}

void HDC_TRACK::Get(HWND wnd, HDC* dc) {
    if (!Ready(this, dc, kSrcTrackGet)) return;
    // Kept with its window and marked as not created, so ReleaseDelete must be given the same
    // window and a created of 0.
    Made(this, MvGdi_GetDC(wnd), dc, wnd, false, kSrcTrackGet);
}

void HDC_TRACK::ReleaseDelete(HWND wnd, HDC* dc, int created) {
    MORVELL_UTIL* u = TrackUtil(this);
    if (!vc::Enter(u, kSrcTrackRelease)) return;
    if (!dc) {
        u->_ErrStat_report(kSrcTrackRelease, MVERR_NULL_ARG);
        return;
    }
    // Giving back a null handle does nothing, so a second call on the same variable is harmless.
    if (!*dc) return;
    int slot = -1, held = 0;
    for (int i = 0; i < 6; ++i)
        if (contexts[i] == *dc) {
            ++held;
            slot = i;
        }
    bool isCreated = slot >= 0 && (createdBits & (1u << slot));
    // The context must be held exactly once and be of the kind the caller says; one obtained by
    // Get must also match its window. Get with a null window thus needs ReleaseDelete with a null
    // window.
    bool ok = held == 1 && isCreated == (created != 0) && (created || windows[slot] == wnd);
    // GDI wants DeleteDC for a context that was created and ReleaseDC for one borrowed from a
    // window.
    if (ok) ok = created ? MvGdi_DeleteDC(*dc) != 0 : MvGdi_ReleaseDC(wnd, *dc) != 0;
    // On a mismatch or a failed call, the slot and the caller's handle both stay as they are.
    if (!ok) {
        u->_ErrStat_report(kSrcTrackRelease, MVERR_DATA);
        return;
    }
    contexts[slot] = nullptr;
    windows[slot] = nullptr;
    createdBits &= ~(1u << slot);
    *dc = nullptr;
}

void HDC_TRACK::Tracking(int* peakOut, int* now) {
    MORVELL_UTIL* u = TrackUtil(this);
    if (!vc::Enter(u, kSrcTracking)) return;
    int n = 0;
    for (HDC c : contexts)
        n += c != nullptr;
    // Either result may be null when the caller does not want it.
    if (peakOut) *peakOut = peak;
    if (now) *now = n;
}

// ---- shared drawing objects ----

int GDIx_xcScreenColors = -1, GDIx_xwInch = -1, GDIx_xhInch = -1, GDIx_pixLogicalX = -1,
    GDIx_pixLogicalY = -1, GDIx_xwLine = -1, GDIx_xwScreen = -1, GDIx_xhScreen = -1,
    GDIx_xwCursor = 0, GDIx_xhCursor = 0, GDIx_nHotFrameWd = 0, GDIx_nHotFrameHt = 0;
// Global handles start out null, so Drop and the tests in GDIx_CreateObjects also work before
// anything has been made.
HBRUSH GDIx_hbrLtGray, GDIx_hbrDkGray, GDIx_hbrGrDkGray, GDIx_hbrGrLtGray, GDIx_hbrHotTile,
    GDIx_hbrUnselIns, GDIx_hbrMove, GDIx_hbrBtnFace, GDIx_hbrWindow, GDIx_hbrWindowText,
    GDIx_hbrApp, GDIx_hbrDlg;
HPEN GDIx_hpenLtGray, GDIx_hpenDkGray, GDIx_hpenUnselTile, GDIx_hpenDrag, GDIx_hpenIns,
    GDIx_hpenSelect, GDIx_hpenBtnFace, GDIx_hpenBtnHighlight, GDIx_hpenBtnShadow, GDIx_hpenBtnText,
    GDIx_hpenWindow, GDIx_hpenWindowFrame, GDIx_hpenWindowText, GDIx_hpen3DDkShadow,
    GDIx_hpen3DShadow, GDIx_hpen3DLight, GDIx_hpen3DHilight;
HBITMAP GDIx_hbmpApp, GDIx_hbmpDlg;
HCURSOR GDIx_hcurMove, GDIx_hcurSizeH, GDIx_hcurSizeV;

namespace {

constexpr COLORREF Rgb(int r, int g, int b) {
    // Red is in the low byte and blue in the third: Rgb(0, 0, 255) is 0xFF0000.
    return COLORREF(r | (g << 8) | (b << 16));
}

// The system colours by index (the classic scheme); platform/ui may offer
// the desktop's later.
const COLORREF kSysColours[31] = {
    Rgb(192, 192, 192), Rgb(0, 128, 128),   Rgb(0, 0, 128),     Rgb(128, 128, 128),
    Rgb(192, 192, 192), Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(0, 0, 0),       Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(0, 0, 128),     Rgb(255, 255, 255), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(192, 192, 192),
    Rgb(255, 255, 255), Rgb(64, 64, 64),    Rgb(223, 223, 223), Rgb(0, 0, 0),
    Rgb(255, 255, 225), Rgb(0, 0, 0),       Rgb(0, 0, 255),     Rgb(16, 132, 208),
    Rgb(181, 181, 181), Rgb(0, 0, 128),     Rgb(192, 192, 192)};

HBRUSH Solid(COLORREF c) {
    return MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
}
HPEN PenOf(int style, int w, COLORREF c) {
    return MvGdi_CreatePen(LOGPEN{uint32_t(style), POINT{w, 0}, c});
}
// Setting the handle to null keeps a second deletion from reaching the same object.
void Drop(HGDIOBJ* h) {
    if (*h) MvGdi_DeleteObject(*h);
    *h = nullptr;
}

struct SysPen {
    HPEN* pen;
    int index;
};
// Both creation and deletion go through this table, so a pen added here is handled by both. Two
// pens may share a colour index, as with 16 and 20, and are still separate objects.
const SysPen kSysPens[] = {
    {&GDIx_hpenBtnFace, 15},   {&GDIx_hpenBtnHighlight, 20}, {&GDIx_hpenBtnShadow, 16},
    {&GDIx_hpenBtnText, 18},   {&GDIx_hpenWindow, 5},        {&GDIx_hpenWindowFrame, 6},
    {&GDIx_hpenWindowText, 8}, {&GDIx_hpen3DDkShadow, 21},   {&GDIx_hpen3DShadow, 16},
    {&GDIx_hpen3DLight, 22},   {&GDIx_hpen3DHilight, 20},
};

} // namespace

COLORREF GDIx_GetSysColor(int index) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcGetSysColor)) return COLORREF(index);
    // An index outside the table gives black.
    COLORREF c = index >= 0 && index < 31 ? kSysColours[index] : 0;
    // On a two-colour screen the listed indexes are forced to black or white by brightness. Index
    // 15 adds up to 3 * 192 = 576 and turns white; index 16 adds up to 384 and turns black.
    if (GDIx_xcScreenColors == 2 && index >= 5 && index <= 20 && index != 7 && index != 9 &&
        index != 10 && index != 11 && index != 12 && index != 17 && index != 19) {
        int sum = int(c & 255) + int((c >> 8) & 255) + int((c >> 16) & 255);
        c = sum >= 391 ? Rgb(255, 255, 255) : 0;
    }
    return c;
}

// Most handles are assigned without looking at their old value, so when objects already exist,
// GDIx_DeleteObjects has to run first with the same argument.
void GDIx_CreateObjects(int colourOnly) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcGdiCreate)) return;
    if (!colourOnly) {
        HDC screen = nullptr;
        u->m_HdcTrack.Get(nullptr, &screen);
        // Without a screen context nothing is made, not even the objects in system colours.
        if (!screen) return;
        ppaint::ScreenInfo s = ppaint::GetScreenInfo();
        // Set before any colour is looked up, because GDIx_GetSysColor depends on it; the line
        // width and hot frame sizes likewise come before the pens that use them.
        GDIx_xcScreenColors = s.colours;
        GDIx_xwInch = GDIx_pixLogicalX = MvGdi_GetDeviceCaps(screen, kCapLogPixelsX);
        GDIx_xhInch = GDIx_pixLogicalY = MvGdi_GetDeviceCaps(screen, kCapLogPixelsY);
        GDIx_xwLine = s.borderHeight;
        GDIx_xwScreen = s.width;
        GDIx_xhScreen = s.height;
        GDIx_xwCursor = s.cursorWidth;
        GDIx_xhCursor = s.cursorHeight;
        // A twentieth of an inch in pixels: 4 at 96 pixels per inch.
        GDIx_nHotFrameWd = GDIx_xwInch / 20;
        GDIx_nHotFrameHt = GDIx_xhInch / 20;
        GDIx_hbrLtGray = Solid(Rgb(192, 192, 192));
        GDIx_hbrDkGray = Solid(Rgb(127, 127, 127));
        GDIx_hpenLtGray = PenOf(0, 1, Rgb(192, 192, 192));
        GDIx_hpenDkGray = PenOf(0, 1, Rgb(127, 127, 127));
        // This brush and the next are not deleted by GDIx_DeleteObjects, so the test keeps a later
        // call from making them again.
        if (!GDIx_hbrGrDkGray) GDIx_hbrGrDkGray = Solid(Rgb(160, 160, 160));
        if (!GDIx_hbrGrLtGray) GDIx_hbrGrLtGray = Solid(Rgb(224, 224, 224));
        if (!GDIx_hbrHotTile) GDIx_hbrHotTile = Solid(Rgb(255, 128, 64));
        if (!GDIx_hpenUnselTile) GDIx_hpenUnselTile = PenOf(ppaint::kPenDot, 1, Rgb(0, 0, 255));
        if (!GDIx_hbrUnselIns) GDIx_hbrUnselIns = Solid(Rgb(64, 64, 192));
        GDIx_hbrMove = Solid(Rgb(0, 128, 128));
        GDIx_hpenDrag = PenOf(0, 1, Rgb(0, 128, 128));
        GDIx_hpenIns = PenOf(0, GDIx_nHotFrameHt, Rgb(0, 128, 128));
        GDIx_hpenSelect = PenOf(ppaint::kPenDot, 1, 0);
        u->m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
    }
    // From here on both modes do the same work, so a colour change needs no screen context.
    GDIx_hbrBtnFace = Solid(GDIx_GetSysColor(15));
    GDIx_hbrWindow = Solid(GDIx_GetSysColor(5));
    GDIx_hbrWindowText = Solid(GDIx_GetSysColor(8));
    for (const SysPen& p : kSysPens)
        *p.pen = PenOf(0, GDIx_xwLine, GDIx_GetSysColor(p.index));
    vc::Leave(u, kSrcGdiCreate);
}

void GDIx_DeleteObjects(int colourOnly) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcGdiDelete)) return;
    if (!colourOnly) {
        // Only a full deletion resets the measures. A colour change keeps them, because the pens
        // made next take their width from GDIx_xwLine.
        GDIx_xwLine = GDIx_xcScreenColors = GDIx_xwScreen = GDIx_xhScreen = GDIx_xwInch =
            GDIx_xhInch = -1;
        // The application and dialog brushes and bitmaps are deleted here as well, although
        // GDIx_CreateObjects does not make them, so whatever is stored in them is given up to this
        // function.
        for (HGDIOBJ* h : {&GDIx_hbrLtGray, &GDIx_hbrDkGray, &GDIx_hpenLtGray, &GDIx_hpenDkGray,
                           &GDIx_hbrHotTile, &GDIx_hpenUnselTile, &GDIx_hbrUnselIns, &GDIx_hbrMove,
                           &GDIx_hpenDrag, &GDIx_hpenIns, &GDIx_hpenSelect, &GDIx_hbrApp,
                           &GDIx_hbrDlg, &GDIx_hbmpApp, &GDIx_hbmpDlg})
            Drop(h);
    }
    for (HGDIOBJ* h : {&GDIx_hbrBtnFace, &GDIx_hbrWindow, &GDIx_hbrWindowText})
        Drop(h);
    for (const SysPen& p : kSysPens)
        Drop(p.pen);
}

void GDIx_SysColorChange() {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcGdiSysChange)) return;
    // Deletion has to come first, as the creation that follows overwrites the handles.
    GDIx_DeleteObjects(1);
    GDIx_CreateObjects(1);
    vc::Leave(u, kSrcGdiSysChange);
}

void GDIx_BevelRect(HDC dc, RECT* r, HPEN light, HPEN dark, int n) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcBevel)) return;
    if (n <= 0) {
        u->_ErrStat_report(kSrcBevel, MVERR_RANGE);
        return;
    }
    if (!r) {
        u->_ErrStat_report(kSrcBevel, MVERR_NULL_ARG);
        return;
    }
    // This first selection serves to learn which pen the context had, so that it can go back at
    // the end; the loop selects light again for each frame.
    HGDIOBJ old = MvGdi_SelectObject(dc, light);
    for (int i = 0; i < n; ++i) {
        // Frame i lies i pixels inside the edge: for a box from 0 to 10 and n = 2 the frames run
        // from 0 to 9 and from 1 to 8. The light pen takes the top and left sides, the dark pen
        // the bottom and right.
        POINT a[3] = {{r->right - i - 1, r->top + i},
                      {r->left + i, r->top + i},
                      {r->left + i, r->bottom - i - 1}};
        MvGdi_SelectObject(dc, light);
        MvGdi_Polyline(dc, a, 3);
        POINT b[3] = {{r->left + i, r->bottom - i - 1},
                      {r->right - i - 1, r->bottom - i - 1},
                      {r->right - i - 1, r->top + i}};
        MvGdi_SelectObject(dc, dark);
        MvGdi_Polyline(dc, b, 3);
    }
    if (old) MvGdi_SelectObject(dc, old);
}

// Shrinking by the n given to GDIx_BevelRect leaves the area inside the frames: 0 to 10 becomes 2
// to 8 for n = 2. A negative n enlarges the rectangle, and nothing stops the sides from crossing
// when n is too large.
void GDIx_ShrinkRect(RECT* r, int n) {
    if (!r) return;
    r->left += n;
    r->top += n;
    r->right -= n;
    r->bottom -= n;
}
