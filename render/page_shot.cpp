/*
 * Paints one sheet of a document into a memory bitmap and returns its pixels, and moves such
 * pictures to and from PNG files. Page_Shot only picks the painting call by document kind.
 * Page_ShotWith does the rest: it checks the input, secures the printed-page split, sets up bitmap
 * and painter, runs the callback and has FromDib turn the bitmap's bytes into rows from the top.
 */
#include "render/page_shot.h"

#include "platform/paint/paint.h"
#include "project/docaccess.h"
#include "project/projutil.h"
#include "render/page_paint.h"
#include "render/render_util.h"
#include "render/screen_geom.h"
#include "report/fillset.h"
#include "util/paint.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcShot = 0x5230;

// The rows of a packed DIB of 24 bits (bottom-up, BGR, rows padded to 4).
bool FromDib(const std::vector<uint8_t>& dib, PAGE_PICTURE* out) {
    // The fixed DIB header takes 40 bytes, so the reads at offsets 0, 4 and 8 stay inside the
    // buffer.
    if (dib.size() < 40) return false;
    auto i32 = [&](size_t at) {
        return int32_t(uint32_t(dib[at]) | uint32_t(dib[at + 1]) << 8 |
                       uint32_t(dib[at + 2]) << 16 | uint32_t(dib[at + 3]) << 24);
    };
    const size_t head = size_t(i32(0));
    const int w = i32(4), hs = i32(8);
    const int h = hs < 0 ? -hs : hs;
    // Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (w <= 0 || h <= 0 || dib.size() < head + stride * size_t(h)) return false;
    out->width = w;
    out->height = h;
    out->pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // A negative height marks rows stored from the top. Otherwise the last stored row is the
        // top one, so y = 0 reads row h - 1.
        const uint8_t* row = dib.data() + head + stride * size_t(hs < 0 ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + 3 * x;
            out->pixels[size_t(y) * size_t(w) + size_t(x)] =
                uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return true;
}

} // namespace

int Page_Shot(DOCUMENT* d, int page, int dpi, int form, PAGE_PICTURE* out) {
    return Page_ShotWith(
        d, dpi,
        [&](PRINTPAINT* p) {
            if (Doc_Kind(d) == DOC_RPT)
                Paint_RptPage(d, p, page, page);
            else
                Paint_QstnrPage(d, p, page, page, form);
        },
        out);
}

int Page_ShotWith(DOCUMENT* d, int dpi, const std::function<void(PRINTPAINT*)>& paint,
                  PAGE_PICTURE* out) {
    MORVELL_UTIL* u = rutil::Util();
    if (Refuse(u, kSrcShot)) return TopErr(u);
    if (!d || !out) return Fail(u, kSrcShot, 0xD001);
    if (dpi < 11 || dpi > 1999 || d->paperWidth <= 0 || d->paperHeight <= 0)
        return Fail(u, kSrcShot, 0xD005);
    // Web and kiosk pages are painted as the sheets of their printed-page
    // split.
    if (!Doc_EnsurePrintSplit(d)) return Leave(u, kSrcShot), TopErr(u);
    // Twips to pixels, rounded to the nearest: 11906 twips at 96 dpi are 793.7 and give 794.
    const int w = int((int64_t(d->paperWidth) * dpi + 719) / 1440);
    const int h = int((int64_t(d->paperHeight) * dpi + 719) / 1440);
    HDC dc = nullptr;
    u->m_HdcTrack.CreateCompatible(nullptr, &dc);
    HBITMAP bmp = MvGdi_CreateBitmap(w, h, 0);
    if (!dc || !bmp) {
        if (bmp) MvGdi_DeleteObject(bmp);
        if (dc) u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
        return Fail(u, kSrcShot, 0xD002);
    }
    // The former bitmap is kept so that it can go back into the dc before the new one is read and
    // deleted, as GDI asks.
    HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
    HBRUSH white = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
    MvGdi_FillRect(dc, RECT{0, 0, w, h}, white);
    MvGdi_DeleteObject(white);
    {
        PRINTPAINT p;
        int bw = 0, bh = 0;
        p.InitializeForBitmap(dc, dpi, &d->faces, RECT{0, 0, d->paperWidth - 1, d->paperHeight - 1},
                              &bw, &bh, Doc_GetFillSet(d));
        // When the painter's setup leaves an error, nothing is painted, but EndJob and the
        // clean-up below still run.
        if (!Pending(u)) {
            MvGdi_SetBkMode(dc, kBkTransparent);
            paint(&p);
        }
        p.EndJob();
    }
    MvGdi_SelectObject(dc, old);
    std::vector<uint8_t> dib;
    const bool ok = MvGdi_GetDibBytes(bmp, 24, 0, &dib) == 0 && FromDib(dib, out);
    MvGdi_DeleteObject(bmp);
    u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    // An error left by the painting wins over the general 0xD002. The picture may already be
    // filled then, so callers must go by the return code.
    if (Pending(u)) return Leave(u, kSrcShot), TopErr(u);
    if (!ok) return Fail(u, kSrcShot, 0xD002);
    return Leave(u, kSrcShot);
}

bool Page_WritePng(const PAGE_PICTURE& pic, const std::string& path) {
    return ppaint::WritePng(path, pic.width, pic.height, pic.pixels);
}

bool Page_ReadPng(const std::string& path, PAGE_PICTURE* out) {
    return out && ppaint::ReadPng(path, &out->width, &out->height, &out->pixels);
}
