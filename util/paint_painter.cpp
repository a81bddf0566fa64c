// The painter's set-up and end, its coordinate conversions and visibility
// tests, the bitmap painters and the FastPaint cache.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/paint/dib.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/renum.h"
#include "util/vc_internal.h"

namespace {

// Turns a device context into a painter and back: a set-up method saves the context's colours and
// fixes resolution, origin and clip, and EndJob later puts the saved state back and wipes the
// record. In between, positions in twips pass through TwipToPixPosX and TwipToPixPosY, and the
// visibility tests compare the pixels with clip. CreateDib and EndDib form a pair around a painter
// with its own context and bitmap, ending in a DIB split into header and bits. The cache functions
// work on a table in the utility object, kept without gaps and with the latest used bitmap first.
constexpr uint16_t kSrcInit = 0x2301;
constexpr uint16_t kSrcInitScreen = 0x2302;
constexpr uint16_t kSrcEndJob = 0x2303;
constexpr uint16_t kSrcEndPrintPage = 0x2304;
constexpr uint16_t kSrcInitPrint = 0x2316;
constexpr uint16_t kSrcInitBitmap = 0x020A;
constexpr uint16_t kSrcCreateDib = 0x2217;
constexpr uint16_t kSrcEndDib = 0x2218;
constexpr uint16_t kSrcFindFast = 0x2211;
constexpr uint16_t kSrcAddFast = 0x2212;
constexpr uint16_t kSrcClearFast = 0x2213;
constexpr uint16_t kSrcRenumFast = 0x2214;

constexpr COLORREF kWhiteColour = 0xFFFFFF;

} // namespace

PRINTPAINT::PRINTPAINT() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

MORVELL_UTIL* PRINTPAINT::Util() {
    return utilHolder.GetUtil();
}

void PRINTPAINT::Initialize() {
    // The wipe also clears utilHolder, so the holder has to be filled after it.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    utilHolder.Initialize(vc::Util());
}

namespace {

// Clears the painter for a new set-up, ending the job of one that still
// holds objects of its own.
void Restart(PRINTPAINT* p) {
    // The handles would be lost in the wipe that follows, so the old job is ended while they are
    // still known.
    if (p->hdc &&
        (p->prevFont || p->prevPen || p->prevBrush || p->measureDc || p->halfPtPen || p->onePtPen))
        p->EndJob();
    p->Initialize();
}

int RoundedTpp(int dpi) {
    // Rounds to the nearest whole number: 96 dpi gives 15, 110 dpi gives 13.09 and so 13. A
    // resolution of 0 or less gives 0, which TwipToPixWd answers with 0 pixels.
    return dpi > 0 ? int(1440.0 / dpi + 0.5) : 0;
}

} // namespace

void PRINTPAINT::InitializeFormat(HDC dc, MV_FACE_PREFS* prefs, int tppX, int tppY, int flag) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcInit)) return;
    Restart(this);
    if (!dc) {
        u->_ErrStat_report(kSrcInit, MVERR_RANGE);
        return;
    }
    kind = 1;
    hdc = dc;
    if (flag) flags |= kCallerFlag;
    facePrefs = prefs;
    if (prefs) u->UpdateFacePrefs(prefs);
    dpiX = MvGdi_GetDeviceCaps(dc, kCapLogPixelsX);
    dpiY = MvGdi_GetDeviceCaps(dc, kCapLogPixelsY);
    // A caller's 0 asks for the value derived from the device resolution.
    twipsPerPixX = tppX ? tppX : RoundedTpp(dpiX);
    twipsPerPixY = tppY ? tppY : RoundedTpp(dpiY);
    bkColour = MvGdi_GetBkColor(dc);
    prevTextColour = MvGdi_GetTextColor(dc);
    vc::Leave(u, kSrcInit);
}

namespace {
void TakeFills(PRINTPAINT* p, RPT_FILLS* fills) {
    p->fills = fills;
    // Without fills the painter counts as not colour; InitializeForBitmap decides the other way.
    p->colour = fills && (fills->fillFlags & 1) ? 1 : 0;
}
} // namespace

void PRINTPAINT::InitializeScreen(HDC dc, MV_FACE_PREFS* prefs, RECT* clipArg, HWND wnd,
                                  COLORREF bk, RPT_FILLS* fillsArg, int tppX, int tppY, int flag) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcInitScreen)) return;
    Restart(this);
    if (!dc) {
        u->_ErrStat_report(kSrcInitScreen, MVERR_RANGE);
        return;
    }
    kind = 1;
    hdc = dc;
    // A given clip wins over the window's client area; with neither, clip stays all zero from
    // Restart.
    if (clipArg)
        clip = *clipArg;
    else if (wnd)
        clip = wnd->client;
    TakeFills(this, fillsArg);
    if (flag) flags |= kCallerFlag;
    facePrefs = prefs;
    if (prefs) u->UpdateFacePrefs(prefs);
    dpiX = MvGdi_GetDeviceCaps(dc, kCapLogPixelsX);
    dpiY = MvGdi_GetDeviceCaps(dc, kCapLogPixelsY);
    // Taken as given, unlike in InitializeFormat: a 0 is not derived from the resolution and makes
    // the twip conversions return 0.
    twipsPerPixX = tppX;
    twipsPerPixY = tppY;
    // SetBkColor hands back the colour it replaces, so one call both sets bk and saves what EndJob
    // restores.
    bkColour = MvGdi_SetBkColor(dc, bk);
    prevBkMode = bkMode = MvGdi_GetBkMode(dc);
    prevTextColour = MvGdi_GetTextColor(dc);
    vc::Leave(u, kSrcInitScreen);
}

void PRINTPAINT::InitializePrint(HDC dc, MV_FACE_PREFS* prefs, RPT_FILLS* fillsArg, double scale,
                                 int flag) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcInitPrint)) return;
    Restart(this);
    if (!dc) {
        u->_ErrStat_report(kSrcInitPrint, MVERR_RANGE);
        return;
    }
    kind = 2;
    hdc = dc;
    TakeFills(this, fillsArg);
    if (flag) flags |= kCallerFlag;
    facePrefs = prefs;
    if (prefs) u->UpdateFacePrefs(prefs);
    // The scale is folded into the resolution, so the conversions need no scale of their own: 600
    // dpi at 0.5 gives 300.
    dpiX = int32_t(MvGdi_GetDeviceCaps(dc, kCapLogPixelsX) * scale + 0.5);
    dpiY = int32_t(MvGdi_GetDeviceCaps(dc, kCapLogPixelsY) * scale + 0.5);
    // The origin formulas below divide by these three values, so this test must stay ahead of
    // them.
    if (dpiX <= 0 || dpiY <= 0 || !(scale > 0)) {
        u->_ErrStat_report(kSrcInitPrint, MVERR_RANGE);
        return;
    }
    // The printable area's offset on the paper, in device pixels.
    int x = MvGdi_GetDeviceCaps(dc, kCapPhysOffsetX);
    int y = MvGdi_GetDeviceCaps(dc, kCapPhysOffsetY);
    clip = RECT{x, y, MvGdi_GetDeviceCaps(dc, kCapHorzRes) + x,
                MvGdi_GetDeviceCaps(dc, kCapVertRes) + y};
    // The offset becomes a negative shift in twips, which TwipToPixPosX adds before scaling. At
    // scale 1, with 600 dpi and an offset of 100 pixels, it is -240, so twip 240 lands on pixel 0.
    originX = -int32_t(((1440.0 / scale) * x + dpiX / 2) / dpiX);
    originY = -int32_t(((1440.0 / scale) * y + dpiY / 2) / dpiY);
    bkColour = MvGdi_SetBkColor(dc, kWhiteColour);
    prevBkMode = bkMode = MvGdi_GetBkMode(dc);
    prevTextColour = MvGdi_GetTextColor(dc);
    vc::Leave(u, kSrcInitPrint);
}

namespace {
// Bitmap origin and clip of a bitmap painter for a document rectangle.
void BitmapGeometry(PRINTPAINT* p, long l, long t, long r, long b) {
    // kind and the resolution must be set before this call, since the conversions choose their
    // formula by kind. The top left corner becomes pixel 0 and the clip counts both edge pixels:
    // at 96 dpi, twips 1440 to 2880 give an origin of 96 and a clip right of 192 + 1 - 96 = 97.
    p->bmpOriginX = int32_t(p->TwipToPixWd(l));
    p->bmpOriginY = int32_t(p->TwipToPixHt(t));
    p->clip = RECT{0, 0, int32_t(p->TwipToPixWd(r) + 1 - p->bmpOriginX),
                   int32_t(p->TwipToPixHt(b) + 1 - p->bmpOriginY)};
}
} // namespace

void PRINTPAINT::InitializeForBitmap(HDC dc, int dpi, MV_FACE_PREFS* prefs, RECT area, int* width,
                                     int* height, RPT_FILLS* fillsArg) {
    MORVELL_UTIL* u = vc::Util();
    // The sizes are cleared before any test, so a refused call leaves 0 by 0.
    if (width) *width = 0;
    if (height) *height = 0;
    if (!vc::Enter(u, kSrcInitBitmap)) return;
    Restart(this);
    if (area.left >= area.right || area.top >= area.bottom || !dc) {
        u->_ErrStat_report(kSrcInitBitmap, MVERR_RANGE);
        return;
    }
    kind = 3;
    hdc = dc;
    fills = fillsArg;
    colour = !fillsArg || (fillsArg->fillFlags & 1) ? 1 : 0;
    // A dpi outside 11 to 1999, such as 0, selects the device's own resolution.
    if (dpi >= 11 && dpi <= 1999) {
        dpiX = dpiY = dpi;
    } else {
        dpiX = MvGdi_GetDeviceCaps(dc, kCapLogPixelsX);
        dpiY = MvGdi_GetDeviceCaps(dc, kCapLogPixelsY);
    }
    facePrefs = prefs;
    if (prefs) u->UpdateFacePrefs(prefs);
    BitmapGeometry(this, area.left, area.top, area.right, area.bottom);
    bkColour = MvGdi_GetBkColor(dc);
    prevTextColour = MvGdi_GetTextColor(dc);
    if (width) *width = clip.right;
    if (height) *height = clip.bottom;
    vc::Leave(u, kSrcInitBitmap);
}

int CreateDib(MORVELL_UTIL* util, PRINTPAINT** painter, DOCRECT area, int dpi, int colour) {
    MORVELL_UTIL* u = util ? util : vc::Util();
    if (!vc::Enter(u, kSrcCreateDib)) return 0;
    if (!painter) {
        u->_ErrStat_report(kSrcCreateDib, MVERR_NULL_HOLDER);
        return 0;
    }
    if (area.left >= area.right || area.top >= area.bottom || dpi < 75 || dpi > 300) {
        u->_ErrStat_report(kSrcCreateDib, MVERR_RANGE);
        return 0;
    }
    PRINTPAINT* p = static_cast<PRINTPAINT*>(u->ShoAlloc(painter, int32_t(sizeof(PRINTPAINT))));
    if (!p) {
        vc::Leave(u, kSrcCreateDib);
        return 0;
    }
    // The block comes from an allocator and no constructor runs, so the record is zeroed by hand.
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->utilHolder.Initialize(u);
    // Handles inside the packed record go through a local: their fields
    // are only 4-byte aligned.
    HDC mem = nullptr;
    u->m_HdcTrack.CreateCompatible(nullptr, &mem);
    p->hdc = mem;
    if (!mem) {
        vc::Leave(u, kSrcCreateDib);
        return 0;
    }
    p->kind = 3;
    p->page = area.page;
    p->dpiX = p->dpiY = dpi;
    p->colour = colour;
    BitmapGeometry(p, area.left, area.top, area.right, area.bottom);
    // The bitmap takes its size from clip, so BitmapGeometry has to run first.
    p->bitmap = MvGdi_CreateBitmap(p->clip.right, p->clip.bottom, colour ? 0 : 1);
    if (!p->bitmap) {
        u->_ErrStat_report(kSrcCreateDib, 0xEF02);
        return 0;
    }
    p->bkColour = MvGdi_SetBkColor(p->hdc, kWhiteColour);
    p->prevTextColour = MvGdi_GetTextColor(p->hdc);
    // A new bitmap of the drawing layer is white already.
    p->prevBitmap = MvGdi_SelectObject(p->hdc, p->bitmap);
    vc::Leave(u, kSrcCreateDib);
    // An error still pending at this point turns the result into 0, even though the painter has
    // been built.
    return vc::Pending(u) ? 0 : 1;
}

void EndDib(PRINTPAINT** painter, int rle, void** bits, long* bitsSize, BITMAPINFO** info,
            int* infoSize) {
    // A missing painter stops the program instead of being reported, because the utility object
    // that takes reports is reached through the painter.
    if (!painter || !*painter || !(*painter)->utilHolder.m_pUtil) MORVELL_UTIL::FatalExit();
    PRINTPAINT* p = *painter;
    MORVELL_UTIL* u = p->utilHolder.m_pUtil;
    if (!vc::Enter(u, kSrcEndDib)) return;
    if (!bits || !info) {
        u->_ErrStat_report(kSrcEndDib, MVERR_NULL_HOLDER);
        return;
    }
    if ((p->kind != 3 && p->kind != 4) || !p->hdc || !p->bitmap) {
        u->_ErrStat_report(kSrcEndDib, MVERR_DATA);
        return;
    }
    // The bitmap must leave the context first: GDI neither reads out nor deletes a bitmap properly
    // while it is selected.
    MvGdi_SelectObject(p->hdc, p->prevBitmap);
    bool colour = p->colour != 0;
    // Header plus colour table: 40 + 16 * 4 = 104 bytes for 4-bit colour, 40 + 2 * 4 = 48 for one
    // bit.
    int32_t n = colour ? 104 : 48;
    uint8_t* block = static_cast<uint8_t*>(u->ShoAlloc(reinterpret_cast<void**>(info), n));
    if (!block) {
        vc::Leave(u, kSrcEndDib);
        return;
    }
    if (infoSize) *infoSize = n;
    ppaint::DibHeader h;
    h.width = p->clip.right;
    h.height = p->clip.bottom;
    h.bitCount = colour ? 4 : 1;
    h.compression = colour && rle ? ppaint::kBiRle4 : ppaint::kBiRgb;
    // A metre is 39.37 inches, so 300 dpi is stored as 11811.
    h.xPelsPerMeter = int32_t(p->dpiX * 39.37);
    h.yPelsPerMeter = int32_t(p->dpiY * 39.37);
    std::vector<uint8_t> bytes;
    if (MvGdi_GetDibBytes(p->bitmap, h.bitCount, colour && rle, &bytes) != 0 ||
        bytes.size() < size_t(n)) {
        u->_ErrStat_report(kSrcEndDib, 0xEF02);
        return;
    }
    const uint8_t* dib = bytes.data();
    ppaint::DibHeader got;
    ppaint::ReadDibHeader(dib, &got);
    // Run-length coding makes the image size depend on the picture, so it is taken from the DIB
    // just read and not worked out from width and height.
    h.imageSize = got.imageSize;
    ppaint::WriteDibHeader(block, h);
    std::memcpy(block + 40, dib + 40, size_t(n - 40));
    if (bitsSize) *bitsSize = long(h.imageSize);
    void* px = u->ShoAlloc(bits, int32_t(h.imageSize));
    if (!px) {
        vc::Leave(u, kSrcEndDib);
        return;
    }
    // The copy is held to the bytes really read, so an image size larger than the data cannot run
    // past the vector.
    std::memcpy(px, dib + n, std::min<size_t>(h.imageSize, bytes.size() - size_t(n)));
    // EndJob wipes the record but still writes the saved colours into the context. So the handle
    // is kept in a local, and the context is released after EndJob.
    HDC dc = p->hdc;
    MvGdi_DeleteObject(p->bitmap);
    p->bitmap = nullptr;
    p->EndJob();
    u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    u->ShoFree(painter);
    vc::Leave(u, kSrcEndDib);
}

int PRINTPAINT::EndJob() {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcEndJob)) return 0;
    if (hdc) {
        // SelectObject returns the object it replaces, here the painter's font, which can be
        // deleted once the earlier font is back in the context.
        if (prevFont) MvGdi_DeleteObject(MvGdi_SelectObject(hdc, prevFont));
        if (prevPen) {
            HGDIOBJ out = MvGdi_SelectObject(hdc, prevPen);
            // A pen supplied by the caller is taken out of the context but not deleted. The brush
            // below follows the same rule.
            if (!(flags & kCallersPen)) MvGdi_DeleteObject(out);
        }
        if (prevBrush) {
            HGDIOBJ out = MvGdi_SelectObject(hdc, prevBrush);
            if (!(flags & kCallersBrush)) MvGdi_DeleteObject(out);
        }
        MvGdi_SetTextColor(hdc, prevTextColour);
        MvGdi_SetBkColor(hdc, bkColour);
        // 0 means the set-up saved no mode, as in InitializeFormat, so the mode is left alone.
        if (prevBkMode) MvGdi_SetBkMode(hdc, prevBkMode);
    }
    if (measureDc) {
        HDC m = measureDc;
        u->m_HdcTrack.ReleaseDelete(nullptr, &m, 0);
    }
    if (halfPtPen) MvGdi_DeleteObject(halfPtPen);
    if (onePtPen) MvGdi_DeleteObject(onePtPen);
    // After this wipe a second call finds no context and no handles to put back. The utility
    // pointer goes with it and is refilled from the local.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    utilHolder.Initialize(u);
    vc::Leave(u, kSrcEndJob);
    return 0;
}

void PRINTPAINT::EndPrintPage() {
    MORVELL_UTIL* u = Util();
    if (!vc::Enter(u, kSrcEndPrintPage) || kind != 2) return;
    // The selected marks are dropped, while prevFont, prevPen and prevBrush keep the handles that
    // EndJob still has to put back.
    if (prevFont) flags &= uint16_t(~kFontSelected);
    if (prevPen) flags &= uint16_t(~kPenSelected);
    if (prevBrush) flags &= uint16_t(~kBrushSelected);
}

RPT_FILLS* PRINTPAINT::SwitchFills(RPT_FILLS* f) {
    // Null keeps the current fills. The null handed back then makes RestoreFills do nothing, so
    // the result can be passed on unchecked.
    if (!f) return f;
    RPT_FILLS* old = fills;
    fills = f;
    return old;
}

void PRINTPAINT::RestoreFills(RPT_FILLS* f) {
    if (f) fills = f;
}

// Screen painters divide by their twips per pixel, rounding half up by an
// arithmetic shift; the others scale by the resolution. Both truncate
// toward zero, so negative lengths do not round symmetrically.
long PRINTPAINT::TwipToPixWd(long t) {
    // At 15 twips per pixel, 22 gives (22 + 7) / 15 = 1 and 23 gives 2, while -23 gives -16 / 15 =
    // -1.
    if (kind == 1) return twipsPerPixX > 0 ? (t + (twipsPerPixX >> 1)) / twipsPerPixX : 0;
    // 720 is half of 1440 and rounds to the nearest pixel. The product is taken in 64 bits, as a
    // long length times a high resolution can exceed 32.
    return long((int64_t(t) * dpiX + 720) / 1440);
}
long PRINTPAINT::TwipToPixHt(long t) {
    if (kind == 1) return twipsPerPixY > 0 ? (t + (twipsPerPixY >> 1)) / twipsPerPixY : 0;
    return long((int64_t(t) * dpiY + 720) / 1440);
}
long PRINTPAINT::PixToTwipWd(long p) {
    if (kind == 1) return p * twipsPerPixX;
    // At 300 dpi one pixel is 4.8 twips and gives (1440 + 150) / 300 = 5, so a trip there and back
    // need not return the same twips.
    return dpiX > 0 ? long((int64_t(p) * 1440 + dpiX / 2) / dpiX) : 0;
}
long PRINTPAINT::PixToTwipHt(long p) {
    if (kind == 1) return p * twipsPerPixY;
    return dpiY > 0 ? long((int64_t(p) * 1440 + dpiY / 2) / dpiY) : 0;
}
long PRINTPAINT::TwipToPixPosX(long x) {
    // originX is in twips and goes in before scaling; bmpOriginX is in pixels and comes off after
    // it.
    return TwipToPixWd(x + originX) - bmpOriginX;
}
long PRINTPAINT::TwipToPixPosY(long y) {
    return TwipToPixHt(y + originY) - bmpOriginY;
}

int PRINTPAINT::TwipToPix(POINT* out, POINT t) {
    if (!out) return 0;
    out->x = int32_t(TwipToPixPosX(t.x));
    out->y = int32_t(TwipToPixPosY(t.y));
    // Both clip edges count as inside. The point is stored even when the result is 0.
    return out->x >= clip.left && out->x <= clip.right && out->y >= clip.top &&
           out->y <= clip.bottom;
}

int PRINTPAINT::TwipToPix(RECT* out, RECT t) {
    if (!out) return 0;
    out->left = int32_t(TwipToPixPosX(t.left));
    out->top = int32_t(TwipToPixPosY(t.top));
    out->right = int32_t(TwipToPixPosX(t.right));
    out->bottom = int32_t(TwipToPixPosY(t.bottom));
    // A rectangle that merely touches a clip edge counts as visible, so the result is 0 only when
    // it lies wholly to one side.
    return !(out->right < clip.left || out->left > clip.right || out->bottom < clip.top ||
             out->top > clip.bottom);
}

// Code 0 fits any page and an equal number fits that page; the negative codes handled below name
// groups. Page 3 fits 3, 0, -1, -3 and -4, while page 1 fits 1, 0 and -3, since -1 and -4 leave
// the first page out.
int IsTileOnPage(int code, int page) {
    if (code == page || code == 0) return 1;
    switch (code) {
    case -1:
        return page > 1;
    case -3:
        return (page & 1) != 0;
    case -4:
        return (page & 1) != 0 && page > 1;
    case -5:
        return page > 0 && (page & 1) == 0;
    default:
        return 0;
    }
}

int PRINTPAINT::IsTileOnPage(int code) {
    // The leading :: is needed, because the member's name hides the free function here.
    return ::IsTileOnPage(code, page);
}

int PRINTPAINT::IsVisible(DOCRECT r) {
    if (!::IsTileOnPage(r.page, page)) return 0;
    RECT d;
    return TwipToPix(&d, RECT{r.left, r.top, r.right, r.bottom});
}

// ---- FastPaint cache ----

namespace {
void CloseUp(MV_FASTPAINT* c) {
    // w never passes i, so entries move down in place without overwriting one not yet read, and
    // their order of use is kept.
    int w = 0;
    for (int i = 0; i < kFastPaintEntries; ++i)
        if (c[i].bitmap) c[w++] = c[i];
    for (; w < kFastPaintEntries; ++w)
        c[w] = MV_FASTPAINT{0, 0, 0, nullptr};
}
} // namespace

HBITMAP MORVELL_UTIL::FindFastPaint(int item, int width, int height) {
    if (!vc::Enter(this, kSrcFindFast)) return nullptr;
    // The first entry without a bitmap ends the search, which is why removals must close the gaps.
    for (int i = 0; i < kFastPaintEntries && m_FastPaint[i].bitmap; ++i) {
        MV_FASTPAINT e = m_FastPaint[i];
        if (e.item != item) continue;
        // A size may differ by one pixel either way, but the lower limit never falls below 1: a
        // request for 100 accepts 99 to 101, a request for 1 accepts 1 or 2.
        int lw = width - 1 < 1 ? 1 : width - 1, lh = height - 1 < 1 ? 1 : height - 1;
        if (e.width < lw || e.width > width + 1 || e.height < lh || e.height > height + 1) continue;
        // The hit moves to the front and those before it shift down one, so the last place holds
        // the entry unused for longest. The cache keeps the bitmap and may delete it in a later
        // call.
        for (int k = i; k > 0; --k)
            m_FastPaint[k] = m_FastPaint[k - 1];
        m_FastPaint[0] = e;
        return e.bitmap;
    }
    return nullptr;
}

void MORVELL_UTIL::AddFastPaint(int item, int width, int height, HBITMAP bitmap) {
    if (!vc::Enter(this, kSrcAddFast)) return;
    if (!item || !bitmap) {
        _ErrStat_report(kSrcAddFast, MVERR_RANGE);
        return;
    }
    // With no gaps, a bitmap in the last place means the table is full, and that one makes room.
    // The cache deletes the bitmaps it is given, so the caller must not.
    if (m_FastPaint[kFastPaintEntries - 1].bitmap)
        MvGdi_DeleteObject(m_FastPaint[kFastPaintEntries - 1].bitmap);
    for (int k = kFastPaintEntries - 1; k > 0; --k)
        m_FastPaint[k] = m_FastPaint[k - 1];
    m_FastPaint[0] = MV_FASTPAINT{int16_t(item), int16_t(width), int16_t(height), bitmap};
}

void MORVELL_UTIL::ClearFastPaint(int item) {
    if (!vc::Enter(this, kSrcClearFast)) return;
    // An item below 1 clears the whole cache. One item can have several entries of different
    // sizes, so the loop does not stop at the first match.
    for (MV_FASTPAINT& e : m_FastPaint)
        if (e.bitmap && (item < 1 || e.item == item)) {
            MvGdi_DeleteObject(e.bitmap);
            e.bitmap = nullptr;
        }
    CloseUp(m_FastPaint);
}

void MORVELL_UTIL::RenumberFastPaint(int from, int to, int* changed) {
    if (!vc::Enter(this, kSrcRenumFast) || (!from && !to)) return;
    for (MV_FASTPAINT& e : m_FastPaint) {
        if (!e.bitmap) continue;
        short n = e.item;
        RenumberAnItem(&n, from, to, changed);
        e.item = n;
        // Number 0 after renumbering leaves the entry without an item, so its bitmap is dropped.
        if (n == 0) {
            MvGdi_DeleteObject(e.bitmap);
            e.bitmap = nullptr;
        }
    }
    CloseUp(m_FastPaint);
}
