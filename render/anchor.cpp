/*
 * Works out where a callout's line, end markers and bounding rectangle lie, and draws them in a
 * separate step. Anchor_CalcGeometry fills both marker styles for both ends without looking at the
 * anchor's flags; Paint_Callout reads those flags to choose what to draw. The geometry must
 * therefore be calculated first, and its bounds also cover markers that may not appear.
 */
#include "render/anchor.h"

#include <cmath>

#include "project/project.h"
#include "project/projutil.h"
#include "tiles/tile_listops.h"

#include "render/render_util.h"

using namespace projutil;

using rutil::Docs;
using rutil::Styles;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t { kSrcGeometry = 0x3A41, kSrcCallout = 0x3A42 };

// More than a right angle, so the wings trail behind the tip: with q 120 and dir 0 they end 110
// back and 47 to either side.
constexpr double kArrowSpread = 2.74; // radians either side of the line

// The three points of an arrow at p pointing along dir (y up); it collapses
// to the point when flat is set.
void Arrow(POINT p, double dir, int q, bool flat, POINT out[3]) {
    // The tip stays in the middle element, so one open polyline through the three points draws
    // both wings.
    out[0] = out[1] = out[2] = p;
    if (flat) return;
    out[0] = POINT{p.x + int32_t(std::lround(q * std::cos(dir + kArrowSpread))),
                   p.y - int32_t(std::lround(q * std::sin(dir + kArrowSpread)))};
    out[2] = POINT{p.x + int32_t(std::lround(q * std::cos(dir - kArrowSpread))),
                   p.y - int32_t(std::lround(q * std::sin(dir - kArrowSpread)))};
}

RECT Dot(POINT p, int u) {
    return RECT{p.x - u, p.y - u, p.x + u, p.y + u};
}

} // namespace

void Rect_IncludePoint(RECT* r, int x, int y) {
    if (!r) return;
    // The tests are independent because, on an inverted rectangle, the first point has to set both
    // opposite edges.
    if (x < r->left) r->left = x;
    if (x > r->right) r->right = x;
    if (y < r->top) r->top = y;
    if (y > r->bottom) r->bottom = y;
}

void Anchor_CalcGeometry(const TILE_ANCHOR* anchor, const RECT& g, const RECT* textLine,
                         ANCHOR_GEOM* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGeometry)) return;
    if (!anchor) return Report(u, kSrcGeometry, 0xD003);
    if (!out) return Report(u, kSrcGeometry, 0xD001);
    TILE_ANCHOR_AT at{};
    Tile_GetAnchorAt(anchor, &at);
    const POINT p{g.left + at.pointX, g.top + at.pointY};
    POINT start, elbow;
    double callDir;
    if (!textLine) {
        start.x = at.pointX <= (g.right - g.left) / 2 ? g.left : g.right;
        start.y = at.pointY <= g.bottom - g.top ? g.top : g.bottom;
        elbow = start;
        // NaN marks a direction still to be derived from the line, as 0 is a real direction here.
        callDir = std::nan("");
    } else {
        const int h = textLine->bottom - textLine->top;
        start.y = elbow.y = textLine->top + h / 2;
        // The line leaves on the side facing the anchor point. With text ending at 800, 240 high,
        // in a graphic ending at 1000, the elbow is at 880 and the start at 1240, clear of both.
        if ((g.right - g.left) / 2 < at.pointX) {
            elbow.x = textLine->right + h / 3;
            start.x = (textLine->right > g.right ? textLine->right : g.right) + h;
            callDir = M_PI;
        } else {
            elbow.x = textLine->left - h / 3;
            start.x = (g.left < textLine->left ? g.left : textLine->left) - h;
            callDir = 0;
        }
    }
    out->line[0] = p;
    out->line[1] = start;
    out->line[2] = elbow;
    const int w = anchor->lineWeight;
    // Markers grow with the line above a floor: arrows stay at 120 up to weight 24, dots at 45
    // either side up to weight 30.
    const int q = w > 23 ? 5 * w : 120;
    const int half = (w >= 30 ? 3 * w : 90) / 2;
    // The line's direction at the anchor point, with y pointing up.
    const double dir = std::atan2(double(start.y - p.y), double(p.x - start.x));
    // dir runs from the start to the anchor point, so the opposite direction turns this arrow away
    // from that point.
    if (std::isnan(callDir)) callDir = dir + M_PI;
    const bool flat = p.x == start.x;
    Arrow(elbow, callDir, q, flat, out->callArrow);
    Arrow(p, dir, q, flat, out->endArrow);
    out->callDot = Dot(elbow, half);
    out->endDot = Dot(p, half);
    RECT b{32766, 32766, -32766, -32766};
    for (const POINT* set : {out->line, out->callArrow, out->endArrow})
        for (int i = 0; i < 3; ++i)
            Rect_IncludePoint(&b, set[i].x, set[i].y);
    for (const RECT& d : {out->callDot, out->endDot}) {
        Rect_IncludePoint(&b, d.left, d.top);
        Rect_IncludePoint(&b, d.right, d.bottom);
    }
    out->bounds = b;
}

void Paint_Callout(const TILE_ANCHOR* anchor, PRINTPAINT* painter, const ANCHOR_GEOM* geom) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCallout)) return;
    if (!anchor || !painter || !geom) return Report(u, kSrcCallout, 0xD001);
    if ((anchor->flags & ANCHOR_KIND_MASK) != 1) return;
    painter->UsePen(0, int(painter->TwipToPixWd(anchor->lineWeight)), 0);
    POINT line[3] = {geom->line[0], geom->line[1], geom->line[2]};
    painter->Polyline(line, 3, 0);
    auto* black = static_cast<HBRUSH>(MvGdi_GetStockObject(kStockBlackBrush));
    auto end = [&](uint32_t dot, uint32_t arrow, const RECT& square, const POINT* head) {
        // The dot wins when both bits are set; with neither, the end stays bare.
        if (anchor->flags & dot) {
            painter->FillRect(square, 0, black);
        } else if (anchor->flags & arrow) {
            POINT pts[3] = {head[0], head[1], head[2]};
            painter->Polyline(pts, 3, 0);
        }
    };
    end(ANCHOR_CALL_DOT, ANCHOR_CALL_ARROW, geom->callDot, geom->callArrow);
    end(ANCHOR_END_DOT, ANCHOR_END_ARROW, geom->endDot, geom->endArrow);
    Leave(u, kSrcCallout);
}
