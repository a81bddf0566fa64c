#include "report_render/legend.h"

#include <algorithm>

#include "report/fig_tile.h"
#include "report_render/rr_util.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcFillRect = 0x62D9;
constexpr uint16_t kSrcFillRgn = 0x62DA;
constexpr uint16_t kSrcMarker = 0x62DB;
constexpr uint16_t kSrcLinePen = 0x62DC;

constexpr int kMaxColumns = 127;

constexpr COLORREF kLineColours[6] = {0x000000, 0xFF00FF, 0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000};

// The fill brush of the painter's report fills; null (error under src)
// without fills or device context.
HBRUSH FillBrush(MORVELL_UTIL* u, uint16_t src, PRINTPAINT* pp, int fill, int second) {
    if (!pp) return Fail(u, src, 0xD001), nullptr;
    if (!pp->fills) return Fail(u, src, 0xD001), nullptr;
    if (!pp->hdc) return Fail(u, src, 0xD005), nullptr;
    HBRUSH b = pp->fills->GetFillBrush(pp->colour, second, fill);
    Leave(u, src);
    return b;
}

} // namespace

LEGEND_FIT Legend_FitColumns(int width, int e, int entries, int widest, bool multiLine,
                             int multiLineHeight, int titleHeight) {
    const int p = e * 3 / 2;
    if (multiLine) return LEGEND_FIT{1, titleHeight + multiLineHeight};
    int m = 1;
    if ((width + e) / 2 - 3 * e >= widest) {
        m = 2;
        while (m < kMaxColumns && (width + e) / (m + 1) - 3 * e >= widest)
            ++m;
    }
    const int rows = entries > 0 ? (entries - 1) / m + 1 : 0;
    return LEGEND_FIT{m, titleHeight + rows * p};
}

void Legend_Store(TILE_REF* ref, int columns, int height) {
    Fig_SetChartValue1(ref, std::clamp(columns, 0, kMaxColumns));
    Fig_SetChartValue8(ref, std::clamp(height, 0, 32767));
}

COLORREF Legend_LineColour(int n) {
    return kLineColours[((n - 1) % 6 + 6) % 6];
}

HPEN Legend_LinePen(PRINTPAINT* pp, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLinePen)) return nullptr;
    if (!pp) return Fail(u, kSrcLinePen, 0xD001), nullptr;
    // A painter without colour draws every line black.
    const COLORREF c = pp->colour ? Legend_LineColour(n) : 0;
    const int w = std::max(1, int(pp->TwipToPixWd(10)));
    HPEN pen = MvGdi_CreatePen(LOGPEN{0, POINT{w, 0}, c});
    if (!pen) Fail(u, kSrcLinePen, 0xD005);
    return pen;
}

void Legend_DrawMarker(PRINTPAINT* pp, int x, int y, int style) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMarker)) return;
    if (!pp) return (void)Fail(u, kSrcMarker, 0xD001);
    const int r = int(pp->lineHeight * 0.5) / 2;
    auto shape = [&](std::initializer_list<POINT> pts) {
        POINT p[6];
        int n = 0;
        for (const POINT& q : pts)
            p[n++] = q;
        p[n++] = p[0];
        pp->Polyline(p, n, 0);
    };
    switch (((style % 8) + 8) % 8) {
    case 0: shape({{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}}); break;
    case 1: shape({{x, y - r}, {x - r, y + r}, {x + r, y + r}}); break;
    case 2: shape({{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}); break;
    case 3: shape({{x, y + r}, {x - r, y - r}, {x + r, y - r}}); break;
    case 4: shape({{x + r, y}, {x - r, y - r}, {x - r, y + r}}); break;
    case 5: pp->Ellipse(RECT{x - r, y - r, x + r, y + r}, 0); break;
    case 6: shape({{x - r, y}, {x + r, y - r}, {x + r, y + r}}); break;
    default: {
        POINT a[2] = {{x - r, y - r}, {x + r, y + r}};
        POINT b[2] = {{x - r, y + r}, {x + r, y - r}};
        pp->Polyline(a, 2, 0);
        pp->Polyline(b, 2, 0);
    }
    }
    Leave(u, kSrcMarker);
}

void FigDraw_FillRect(const FIG_FILLRECT* f) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFillRect)) return;
    if (!f) return (void)Fail(u, kSrcFillRect, 0xD001);
    PRINTPAINT* pp = f->painter;
    const RECT r{f->left, f->top, f->right, f->bottom};
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (pp) {
        RECT d = r;
        if (!f->pixels) pp->TwipToPix(&d, r);
        const RECT& c = pp->clip;
        const bool clipped = c.right > c.left && c.bottom > c.top;
        if (clipped && (d.right <= c.left || d.left >= c.right || d.bottom <= c.top ||
                        d.top >= c.bottom))
            return;
    }
    HBRUSH b = FillBrush(u, kSrcFillRect, pp, f->fill, f->second);
    if (!b) return;
    pp->FillRect(r, f->pixels, b);
    MvGdi_DeleteObject(b);
    if (f->outline) {
        POINT p[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                      {r.left, r.top}};
        pp->Polyline(p, 5, f->pixels);
    }
    Leave(u, kSrcFillRect);
}

void FigDraw_FillRgn(PRINTPAINT* pp, HRGN region, int fill, int second) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFillRgn)) return;
    if (!region) return (void)Fail(u, kSrcFillRgn, 0xD005);
    HBRUSH b = FillBrush(u, kSrcFillRgn, pp, fill, second);
    if (!b) return;
    const int was = MvGdi_SetROP2(pp->hdc, kR2Copy);
    MvGdi_FillRgn(pp->hdc, region, b);
    MvGdi_SetROP2(pp->hdc, was);
    MvGdi_DeleteObject(b);
    Leave(u, kSrcFillRgn);
}
