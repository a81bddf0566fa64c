/*
 * Turns a zoom setting into pixel and twip factors, page spacing and scroll limits, and stores
 * them in the DOCUMENT. A command enters at View_StepZoom, which calls View_ApplyZoom; that
 * chooses the place to show while the old geometry still holds, writes the new geometry, and
 * passes the place to View_SetScrollRange. That function stores the limits and ends in
 * View_ScrollTo, which clamps the position to them and refreshes the stored origin. The order
 * matters, because each stage reads fields the one before it wrote. The remaining functions map
 * page areas to scroll units, invalidate parts of the view and recompute the tiles' small flags.
 */
#include "render/view_zoom.h"

#include <algorithm>
#include <cmath>

#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "render/render_util.h"
#include "render/screen_geom.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "tiles/tile_select.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

// Sources under which the functions below report errors; each passes its own to Refuse, Fail and
// Leave.
enum : uint16_t {
    kSrcApply = 0x5280,
    kSrcStep = 0x5281,
    kSrcRange = 0x5282,
    kSrcScrollTo = 0x5283,
    kSrcSmallFlags = 0x5286,
    kSrcRptSmallFlags = 0x5287,
};

// Bits in the web flagsA and the kiosk flagsB that tell View_PageYToScroll whether computed page
// tops may be used. Zooming and setting the range clear them before the pages are split again.
constexpr uint32_t kWebPrinted = 1u << 3;
constexpr uint32_t kKioskPrinted = 1u << 2;
// Means that no page was chosen to scroll to; it lies far from real page numbers.
constexpr int kNoAnchor = -999;

MORVELL_UTIL* U() {
    return rutil::Util();
}

// Falls back to 96 pixels per inch while the library has no positive value, so later divisions
// have a usable base.
int Lpx() {
    return GDIx_pixLogicalX > 0 ? GDIx_pixLogicalX : 96;
}
int Lpy() {
    return GDIx_pixLogicalY > 0 ? GDIx_pixLogicalY : 96;
}
// Never less than two inches of pixels, 192 at 96 per inch, so a tiny or empty view still gives a
// positive zoom factor.
int ClientW(const DOCUMENT* d) {
    return std::max(d->viewRect[2] - d->viewRect[0], 2 * Lpx());
}
int ClientH(const DOCUMENT* d) {
    return std::max(d->viewRect[3] - d->viewRect[1], 2 * Lpy());
}
int XUnit(const DOCUMENT* d) {
    return d->xStep > 0 ? d->xStep : 1;
}
int YUnit(const DOCUMENT* d) {
    return d->yStep > 0 ? d->yStep : 1;
}
// Guards the divisions by twips per pixel against a zero or negative stored divisor.
int Div(int v) {
    return v > 0 ? v : 1;
}

// Null unless the document is a kiosk questionnaire, so callers also use the result as the test
// for one.
KIOSK_SETTINGS* KioskOf(const DOCUMENT* d) {
    return Doc_ScreenKind(d) == 2 ? d->qstnr->kiosk : nullptr;
}

bool Facing(const DOCUMENT* d) {
    return (d->flags & DOC_FACING) != 0;
}

// Values such as 0, 7 to 24 and 201 become 2. The second test runs on the corrected value, so 4 or
// 5 on a web or kiosk questionnaire becomes 3.
int NormalSetting(const DOCUMENT* d, int s) {
    if (!((s >= 1 && s <= 6) || (s >= 25 && s <= 200))) s = 2;
    if (Doc_ScreenKind(d) != 0 && (s == 4 || s == 5)) s = 3;
    return s;
}

// Looks at the last body tile alone; an empty list or a tile without a record counts as not
// pending.
bool LastTilePending(const DOCUMENT* d) {
    const TILE_LIST* b = d->body;
    if (!b || b->count <= 0 || !b->tiles) return false;
    const void* rcd = b->tiles[b->count - 1].rcd;
    return rcd && Tile_RcdUpdFlags(rcd) != 0;
}

// The page and point under a view point (pixels).
VIEW_PAGE_POINT PointAt(const DOCUMENT* d, int vx, int vy) {
    VIEW_PAGE_POINT p{1, 0, 0};
    int page = 1, x = 0, y = 0;
    Doc_ViewPointToPage(d, &page, &x, &y, vx, vy);
    p.page = page;
    p.x = x;
    p.y = y;
    return p;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Half a unit towards the sign of v.
int HalfTowards(int v, int unit) {
    // Added before a truncating division to round to the nearest unit: with a unit of 16 it gives
    // 8, or -8 for a negative v.
    return v < 0 ? -(unit / 2) : unit / 2;
}

} // namespace

// Splits a position into whole scroll units and leftover pixels. On paper, with a unit of 16 and a
// row pitch of 69, y 40 on a page in row 2 gives 2 * 69 + 2 = 140 and a remainder of 8. Either
// output pointer may be null, and a null document yields 0 and 0.
void View_PageYToScroll(const DOCUMENT* d, int page, int y, int* pos, int* rest) {
    int p = 0, r = 0;
    if (d && page >= -9998) {
        const int unit = YUnit(d);
        const int kind = Doc_ScreenKind(d);
        if (kind != 0) {
            int top = 0;
            bool computed = false;
            if (kind == 1) {
                // Without this bit the result stays at 0, so nothing scrolls by page tops from an
                // earlier split.
                computed = (Doc_WebSettings(d)->flagsA & kWebPrinted) != 0;
                if (computed) top = Doc_WebPageY(d, page);
            } else {
                const KIOSK_SETTINGS* k = KioskOf(d);
                computed = (k->flagsB & kKioskPrinted) && k->pageTable;
                // The table holds four bytes per page, so page 3 needs at least 12 bytes. A page
                // outside the table keeps a top of 0.
                if (computed && page >= 1 && Size(U(), k->pageTable) >= long(page) * 4)
                    top = static_cast<const int32_t*>(k->pageTable)[page - 1];
            }
            if (computed) {
                const int total = top + y;
                p = total / unit;
                r = total % unit;
            }
        } else {
            p = Doc_PageRow(d, page) * d->rowPitch + y / unit;
            r = y % unit;
        }
    }
    if (pos) *pos = p;
    if (rest) *rest = r;
}

void View_UpdateOrigin(DOCUMENT* d) {
    if (!d) return;
    const VIEW_PAGE_POINT p = PointAt(d, d->viewRect[0], d->viewRect[1]);
    d->origin[0] = p.page;
    d->origin[1] = p.x;
    d->origin[2] = p.y;
}

int View_ScrollTo(DOCUMENT* d, const VIEW_PAGE_POINT* point, int centre) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScrollTo)) return TopErr(u);
    if (!d) return Fail(u, kSrcScrollTo, 0xD003);
    // A stored or given page below 1 is replaced by the start of page 1.
    VIEW_PAGE_POINT p = point ? *point : VIEW_PAGE_POINT{d->origin[0], d->origin[1], d->origin[2]};
    if (p.page < 1) p = VIEW_PAGE_POINT{1, 0, 0};
    const int xDiv = Div(d->xDiv), yDiv = Div(d->yDiv);
    const int xu = XUnit(d), yu = YUnit(d);
    if (centre) {
        // The point is in twips and the view in pixels, so half the view is multiplied by twips
        // per pixel before it is subtracted.
        p.x -= ClientW(d) / 2 * xDiv;
        p.y -= ClientH(d) / 2 * yDiv;
    }
    // Rounds to the nearest pixel: at 15 twips per pixel, 100 twips become 107 / 15 = 7.
    const int xPx = (p.x + xDiv / 2) / xDiv;
    const int yPx = (p.y + yDiv / 2) / yDiv;
    int h = (xPx + HalfTowards(p.x, xu) + Doc_PageOffsetX(d, p.page)) / xu;
    int v = 0;
    View_PageYToScroll(d, p.page, yPx + HalfTowards(p.y, yu), &v, nullptr);
    // A range this short is not worth a position, so the view is pinned to its start. A stored
    // origin is pinned up to 6 units, an explicit point only up to 1.
    const int small = point ? 1 : 6;
    if (d->viewMode == 3 || d->scrollMax[0] - d->scrollMin[0] <= small) h = d->scrollMin[0];
    if (d->scrollMax[1] - d->scrollMin[1] <= small) v = d->scrollMin[1];
    h = Clamp(h, d->scrollMin[0], d->scrollMax[0]);
    v = Clamp(v, d->scrollMin[1], d->scrollMax[1]);
    d->xScroll = int16_t(h);
    d->yScroll = int16_t(v);
    const DOC_FORMAT_HOOKS& hk = DocFmt_Hooks();
    // The window's bars count from 0 while the stored position starts at scrollMin, which can be
    // negative: with a minimum of -1, position 3 is sent as 4.
    if (d->viewWnd) {
        Hook_Call(kSrcScrollTo, hk.setScrollPos, d, DOCFMT_HORZ, h - d->scrollMin[0], 1);
        Hook_Call(kSrcScrollTo, hk.setScrollPos, d, DOCFMT_VERT, v - d->scrollMin[1], 1);
    }
    // Must follow the new xScroll and yScroll, since the origin is derived from them.
    View_UpdateOrigin(d);
    return Leave(u, kSrcScrollTo);
}

int View_SetScrollRange(DOCUMENT* d, const VIEW_PAGE_POINT* point, int centre) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRange)) return TopErr(u);
    if (!d) return Fail(u, kSrcRange, 0xD003);
    const int cw = ClientW(d), ch = ClientH(d);
    if (cw < 1 || ch < 1) return Fail(u, kSrcRange, 0xD011);
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    KIOSK_SETTINGS* k = KioskOf(d);
    const bool paged = Doc_IsPagedSurvey(d);
    // Content width in twips. An unpaged web questionnaire counts 15 twips per pixel: width 800
    // with side space 10 gives 780 * 15 + 1980 = 13680.
    int content = d->paperWidth;
    if (k)
        content = int(k->frameWidth * 1.1 + 1);
    else if (w && paged)
        content = Doc_PixelsToTwips(w->width) + 2880;
    else if (w)
        content = (w->width - 2 * w->sideSpace) * 15 + 1980;
    const int xu = XUnit(d), yu = YUnit(d), xDiv = Div(d->xDiv);
    // A page step is one unit short of the view, so a strip of the old content stays visible; it
    // is at least 1.
    d->scrollPageStep[0] = std::max(1, cw / xu - 1);
    d->scrollPageStep[1] = std::max(1, ch / yu - 1);
    int hmin = -(d->viewRect[0] / xu) - 1;
    // With pages side by side the horizontal limit is fixed at 1. Otherwise it is the part of the
    // content beyond the right edge: 12240 twips at 15 per pixel give 912 pixels with the 1440
    // allowance, and a right edge at 800 leaves 112, or 7 units of 16.
    int hmax = d->pagePitch == 0 ? ((xDiv / 2 + content + 1440) / xDiv - d->viewRect[2]) / xu : 1;
    if (hmin >= hmax) hmax = hmin + 1;
    int vmin = -(d->viewRect[1] / yu) - 1;
    int vmax;
    if (!w && !k) {
        d->drawScale = 1;
        const int pages = std::max<int>(d->pageCount, 1);
        const int n = std::max<int>(d->across, 1);
        int rows = pages;
        // Facing pages count one extra place in the first row: 4 pages two across need (4 + 2) / 2
        // = 3 rows, against (4 + 1) / 2 = 2 otherwise.
        if (n > 1) rows = Facing(d) ? (pages + n) / n : (pages + n - 1) / n;
        d->rows = int16_t(rows);
        vmax = d->rowPitch * rows - ch / yu;
    } else {
        d->rows = 1;
        if (w)
            const_cast<WEB_SETTINGS*>(w)->flagsA &= ~kWebPrinted;
        else
            k->flagsB &= ~kKioskPrinted;
        vmax = vmin + 1;
        // The split needs the laid-out pages (and a kiosk's screens); until
        // the layout made them the view is one screen deep.
        if (d->pageLayout && (!k || k->runtime80)) {
            vmax = paged ? Doc_SplitWebPages(d) : Doc_SplitScreenPages(d);
            // Leaves before the new limits are stored, so a failed split keeps the previous scroll
            // limits.
            if (Pending(u)) return Leave(u, kSrcRange);
            float scale = 1;
            Doc_GetPrintSplit(d, nullptr, &scale);
            d->drawScale = scale;
        }
    }
    if (vmin >= vmax) vmax = vmin + 1;
    d->scrollMin[0] = hmin;
    d->scrollMax[0] = hmax;
    d->scrollMin[1] = vmin;
    d->scrollMax[1] = vmax;
    const DOC_FORMAT_HOOKS& hk = DocFmt_Hooks();
    if (d->viewWnd) {
        Hook_Call(kSrcRange, hk.setScrollRange, d, DOCFMT_HORZ, 0, hmax - hmin, 0);
        Hook_Call(kSrcRange, hk.setScrollRange, d, DOCFMT_VERT, 0, vmax - vmin, 0);
    }
    // Runs after the limits are stored, because the position is clamped to them.
    View_ScrollTo(d, point, centre);
    return Leave(u, kSrcRange);
}

// Recomputes the derived geometry and scrolls, but does not repaint; View_StepZoom does that
// afterwards. The checks down to the pending-layout test fail before the document is changed.
int View_ApplyZoom(DOCUMENT* d, int setting) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApply)) return TopErr(u);
    if (!d) return Fail(u, kSrcApply, 0xD003);
    const int kind = Doc_Kind(d);
    if ((kind == DOC_QSTNR && !d->qstnr) || (kind == DOC_RPT && !d->rpt) ||
        (kind != DOC_QSTNR && kind != DOC_RPT))
        return Fail(u, kSrcApply, 0xD011);
    const int LPX = Lpx(), LPY = Lpy();
    WEB_SETTINGS* web = Doc_WebSettings(d);
    KIOSK_SETTINGS* k = KioskOf(d);
    const bool G = web != nullptr;
    // Page size in inches. Web questionnaires have no paper height here, so theirs is taken as
    // three quarters of the width.
    double W, H;
    if (k) {
        W = (k->frameWidth * 1.1 + 1) / 1440;
        H = (k->frameHeight * 1.1 + 1) / 1440;
    } else if (web) {
        const int content = Doc_IsPagedSurvey(d) ? Doc_PixelsToTwips(web->width) + 2520
                                                 : (web->width - 2 * web->sideSpace) * 15 + 1620;
        W = content / 1440.0;
        H = 0.75 * W;
    } else {
        W = d->paperWidth / 1440.0;
        H = d->paperHeight / 1440.0;
    }
    const int cw = ClientW(d), ch = ClientH(d);
    const bool reportSteps = kind == DOC_RPT && d->rpt->reportOn;
    if (W <= 0.5 || H <= 0.5 || (LastTilePending(d) && !reportSteps))
        return Fail(u, kSrcApply, 0xD011);
    d->across = 1;
    if (web) web->flagsA &= ~kWebPrinted;
    if (k) k->flagsB &= ~kKioskPrinted;

    const int s = NormalSetting(d, setting);
    const int old = d->zoom;
    const VIEW_PAGE_POINT current{d->origin[0], d->origin[1], d->origin[2]};
    int anchor = kNoAnchor;
    int centre = 0;
    bool restore = false;
    VIEW_PAGE_POINT target{0, 0, 0};
    // A stored page below -2 means there is no origin to return to. Setting prevZoom to 0 rules
    // out the return below, as a normalized setting is at least 1.
    if (d->anchor[0] < -2) {
        anchor = 1;
        d->prevZoom = 0;
    }
    // Choosing the previous setting again returns to where it was left: after going from 3 to 2,
    // choosing 3 restores the origin saved on leaving 3. The target is copied here because the
    // saved origin is overwritten further down.
    if (s == d->prevZoom) {
        restore = true;
        target = VIEW_PAGE_POINT{d->anchor[0], d->anchor[1], d->anchor[2]};
    } else if (s != old && s != 6) {
        if (old == 5) {
            anchor = d->thumbPage > 0 ? d->thumbPage : 1;
        } else if (old == 6 && s == 1) {
            // From the fitted block to close-up, the middle of the view stays in the middle.
            target = PointAt(d, (d->viewRect[0] + d->viewRect[2]) / 2,
                             (d->viewRect[1] + d->viewRect[3]) / 2);
            restore = true;
            centre = 1;
        } else {
            anchor = PointAt(d, d->viewRect[0], (d->viewRect[1] + d->viewRect[3]) / 2).page;
        }
    }
    // Applying the same setting again, as after a resize, leaves the previous setting and its
    // saved origin alone.
    if (s != old) {
        d->prevZoom = int16_t(old);
        d->anchor[0] = current.page;
        d->anchor[1] = current.x;
        d->anchor[2] = current.y;
    }
    d->zoom = int16_t(s);

    // The factor f is 1 at full size, topGap and gap are in inches, and the margin m is in twips.
    double f = 1, topGap = 0, gap = 0;
    int m = 0, across = 1;
    const bool facing = Facing(d);
    switch (s) {
    case 1:
        f = 1.6;
        m = G ? 0 : 90;
        topGap = G ? 0 : 0.04 * H;
        break;
    case 2:
        f = 1.0;
        m = G ? 0 : 120;
        topGap = G ? 0 : 0.05 * H;
        break;
    case 3:
        m = G ? 0 : 180;
        // Fits page and margin to the view: 8.5 inches plus 180 twips is 8.625 inches, so at 96
        // pixels per inch a view 828 pixels wide gives a factor of 1.
        f = cw / ((m / 1440.0 + W) * LPX);
        topGap = G ? 0 : 0.06 * H;
        break;
    case 4:
        across = 2;
        gap = 0.03 * W;
        // Facing pages share one gap per spread; otherwise each of the two pages brings its own.
        f = facing ? cw / (LPX * (2 * W + gap)) : cw / (LPX * 2 * (gap + W));
        m = G ? 0 : 120;
        topGap = 0.1 * H;
        break;
    case 5: {
        across = 4;
        gap = 0.05 * W;
        f = facing ? cw / (LPX * (0.5 * gap + 4 * W + gap))
                   : cw / (LPX * (0.5 * gap + 4 * W + 3 * gap));
        m = G ? 0 : 180;
        topGap = 0.15 * H;
        TILE_POS block{};
        const int lead = d->body ? Tile_CalcSelBlock(d->body, &block, d->owner) : 0;
        // Kept in the document so that leaving the thumbnails goes to this page; without a
        // selected block it is page 1.
        d->thumbPage = int16_t(lead && block.page > 0 ? block.page : 1);
        anchor = d->thumbPage;
        break;
    }
    case 6: {
        TILE_POS block{};
        const int lead = d->body ? Tile_CalcSelBlock(d->body, &block, d->owner) : 0;
        const int bw = block.right - block.left, bh = block.bottom - block.top;
        if (Pending(u)) return Leave(u, kSrcApply);
        if (!lead || bw <= 0 || bh <= 0) {
            // No block to fit: the factor and the arrangement stay as they
            // were; only the setting is kept.
            return 0;
        }
        // The tighter direction decides, with 4 percent to spare. A block of 7200 by 4320 twips is
        // 480 by 288 pixels at 96 per inch; a view of 960 by 720 allows 2 and 2.5, so f is 1.92.
        f = 0.96 * std::min(cw / (bw / 1440.0 * LPX), ch / (bh / 1440.0 * LPY));
        // Slides the margin from 180 down to 90 twips as f goes from 0.7 to 1.7; at 1.2 it is 135.
        const double a = std::clamp(f - 0.7, 0.0, 1.0);
        m = G ? 0 : int(std::floor(180 - a * 90));
        topGap = G ? 0 : (0.06 - 0.02 * a) * H;
        // Starts a thirtieth of the block's size before its corner, so its edge does not touch the
        // view's edge.
        target = VIEW_PAGE_POINT{block.page, block.left - bw / 30, block.top - bh / 30};
        restore = true;
        anchor = kNoAnchor;
        break;
    }
    default:
        f = s / 100.0;
        m = G ? 0 : (100 - s) / 2 + 120;
        topGap = G ? 0 : 0.05 * H;
        break;
    }

    // Pixels per inch at this zoom, rounded: 1.6 * 96 = 153.6 becomes 154.
    const int PX = int(f * LPX + 0.5), PY = int(f * LPY + 0.5);
    d->zoomFactor = float(f);
    d->leftMargin = int16_t(m);
    d->across = int16_t(across);
    // Whole twips per pixel, so conversions through it are approximate: 1440 / 154 = 9.35 is
    // stored as 9.
    d->xDiv = int16_t(int(1440.0 / std::max(PX, 1) + 0.5));
    d->yDiv = int16_t(int(1440.0 / std::max(PY, 1) + 0.5));
    d->hitTol = int16_t(int(d->xDiv * GDIx_nHotFrameWd * 2.2));
    // A scroll unit is a sixth of an inch of screen at every zoom, 16 pixels at 96 per inch. The
    // row pitch below divides by yStep, so it must be set first.
    d->xStep = int16_t(LPX / 6);
    d->yStep = int16_t(LPY / 6);
    d->gapPx = 0;
    d->spineGap = 0;
    d->spreadOffset = 0;
    d->pagePitch = 0;
    // Only the settings with several pages across have a gap. For the others pagePitch stays 0,
    // which View_SetScrollRange takes as a single column.
    if (gap > 0) {
        d->gapPx = int16_t(int(PX * gap));
        if (facing) {
            // With facing pages the pitch spans a whole spread of two pages, otherwise one page
            // and its gap.
            d->pagePitch = int16_t(int(PX * (gap + 2 * W) + 0.5));
            d->spineGap = int16_t(std::max(2, LPX / 40));
            d->spreadOffset = int16_t(d->spineGap + (d->paperWidth + d->xDiv / 2) / Div(d->xDiv));
        } else {
            d->pagePitch = int16_t(int(PX * (gap + W) + 0.5));
        }
    }
    d->topGap = int16_t(int(topGap * PY));
    // Counted in scroll units, not pixels: 96 pixels per inch, 11 inches of page and a gap of 0.55
    // give 1108.8 / 16 = 69.3, stored as 69.
    d->rowPitch = int16_t(int(PY * (topGap + H) / YUnit(d) + 0.5));
    d->pageWidthV = int16_t(int(W * PX));
    d->pageHeightV = int16_t(int(H * PY));

    VIEW_PAGE_POINT pt{0, 0, 0};
    const VIEW_PAGE_POINT* use = nullptr;
    if (anchor != kNoAnchor && !restore) {
        // One scroll unit left of and above the page's corner, in twips, so that a little space
        // shows around it.
        pt = VIEW_PAGE_POINT{anchor, -(d->xDiv * d->xStep), -(d->yStep * d->yDiv)};
        use = &pt;
    } else if (restore) {
        pt = target;
        use = &pt;
    }
    // When neither an anchor nor a target was chosen, use is null and the view stays at its stored
    // origin.
    View_SetScrollRange(d, use, centre);
    Doc_CalcSmallFlags(d);
    return Leave(u, kSrcApply);
}

int View_StepZoom(DOCUMENT* d, int step) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStep)) return TopErr(u);
    if (!d) return Fail(u, kSrcStep, 0xD003);
    int s;
    if (step == -1 || step == -2) {
        // The fitted block and the percentages have no neighbouring step. From 1 to 5 the step
        // stops at the ends, so zooming out at 5 stays at 5.
        if (d->zoom == 6 || d->zoom >= 25) return Fail(u, kSrcStep, 0xD005);
        s = step == -1 ? std::min(d->zoom + 1, 5) : std::max(d->zoom - 1, 1);
    } else if ((step >= 1 && step <= 6) || (step >= 25 && step <= 200)) {
        s = step;
    } else {
        return Fail(u, kSrcStep, 0xD005);
    }
    // A failed zoom returns here, so the project is neither marked changed nor repainted.
    if (int rc = View_ApplyZoom(d, s)) return Leave(u, kSrcStep) ? TopErr(u) : rc;
    Proj_SetChanged(4);
    if (d->viewWnd) View_InvalidateDoc(d, d->owner, nullptr);
    return Leave(u, kSrcStep);
}

bool View_PageRectToScroll(const DOCUMENT* d, int page, const DOC_VIEW_RECT* t,
                           DOC_VIEW_RECT* out) {
    if (!d || !t || !out || d->xDiv < 1 || d->yDiv < 1) return false;
    int l = 0, tp = 0, r = 0, b = 0;
    Doc_PagePointToView2(d, &l, &tp, page, t->left, t->top);
    Doc_PagePointToView2(d, &r, &b, page, t->right, t->bottom);
    const int xu = XUnit(d), yu = YUnit(d);
    // Adding the scroll offset back makes the result independent of where the view currently
    // stands.
    const int sx = d->xScroll * xu, sy = d->yScroll * yu;
    out->left = (l + sx) / xu;
    out->top = (tp + sy) / yu;
    // Right and bottom round up while left and top round down, so partly covered units are
    // included: with a unit of 16, edges at 52 and 92 become 3 and 6.
    out->right = (r + sx + xu - 1) / xu;
    out->bottom = (b + sy + yu - 1) / yu;
    return true;
}

// When both rectangles are given, the document rectangle is used and the view one ignored.
bool View_InvalidateDocRect(DOCUMENT* d, const DOCRECT* r, const DOC_VIEW_RECT* view) {
    if (!d || !d->viewWnd || (!r && !view)) return false;
    DOC_VIEW_RECT v{};
    if (r) {
        int left = 0, top = 0, right = 0, bottom = 0;
        Doc_PageBoxToView(d, &left, &top, &right, &bottom, r->page, r->left, r->top, r->right,
                          r->bottom);
        v = DOC_VIEW_RECT{left, top, right, bottom};
    } else {
        v = *view;
    }
    v.left = std::max(v.left, d->viewRect[0]);
    v.top = std::max(v.top, d->viewRect[1]);
    v.right = std::min(v.right, d->viewRect[2]);
    v.bottom = std::min(v.bottom, d->viewRect[3]);
    if (v.right <= v.left || v.bottom <= v.top) return false;
    View_InvalidateDoc(d, d->owner, &v);
    return true;
}

void View_InvalidateTileRect(int doc, const TILE_RECT* r) {
    DOCUMENT* d = rutil::Doc(doc);
    if (!d || !r) return;
    const DOC_VIEW_RECT view{r->left, r->top, r->right, r->bottom};
    View_InvalidateDocRect(d, nullptr, &view);
}

// Works in two passes over the body and the page graphics: if a tile in either list still awaits
// layout, it returns 0 before computing flags for any of them. The second pass stops at the first
// pending error.
int Doc_CalcSmallFlags(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSmallFlags)) return TopErr(u);
    if (!d) return Fail(u, kSrcSmallFlags, 0xD003);
    TILE_LIST* lists[2] = {d->body, d->pageGraphics};
    for (TILE_LIST* l : lists)
        for (int n = 1; l && l->tiles && n <= l->count; n++)
            if (l->tiles[n - 1].rcd && Tile_RcdUpdFlags(l->tiles[n - 1].rcd)) return 0;
    QST_STORE* store = Qst_ProjectStore();
    for (TILE_LIST* l : lists)
        for (int n = 1; l && n <= l->count && !Pending(u); n++) {
            TILE_REF ref;
            if (!Tile_GetRef(l, &ref, n, store)) continue;
            Tile_CalcSmallFlags(&ref, d->owner);
            // Each reference obtained for a tile is cleared before the next one is fetched.
            Tile_ClearRef(&ref, 0);
        }
    return Leave(u, kSrcSmallFlags);
}

// Handles the reports in the list and skips other kinds of document, stopping once an error is
// pending.
int Proj_CalcReportSmallFlags(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRptSmallFlags)) return TopErr(u);
    for (int n = 1; l && n <= l->count && !Pending(u); n++) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (Doc_Kind(d) == DOC_RPT) Doc_CalcSmallFlags(d);
    }
    return Leave(u, kSrcRptSmallFlags);
}
