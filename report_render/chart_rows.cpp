/*
 * Stacks rows of graphs down the page columns at layout and finds the same positions again when
 * painting. The two walks share marks on the row entries: bit 8 for a row that begins a new
 * column, bit 9 for a row with the legend under it. Placing must therefore come first, and a
 * change to the row height or the gaps in one walk has to be made in the other. The other
 * functions are the argument checks, width fit and face filling that chart types use around these
 * walks.
 */
#include "report_render/chart_rows.h"

#include "project/doc.h"
#include "report/fig_tile.h"
#include "report_render/barchart.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "report_render/rr_util.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

using namespace rrutil;

namespace {
constexpr uint16_t kSrcPlace = 0x62C1;
} // namespace

int ChartRows_Place(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, int columns, int graphHeight,
                    int legend) {
    MORVELL_UTIL* u = U();
    FIG_LAYOUT* lay = ref->rhead->layouts;
    // Read before any row is placed, so it describes where the tile itself starts.
    const bool atTop = (lay->flags & (1u << 7)) != 0;
    const int rows = Fig_GetRowCount(ref);
    for (int k = 0; k < rows; ++k) {
        int h = Fig_GetRowEntryHeight(ref, k) + graphHeight + kBarCaptionGap;
        const bool last = k == rows - 1;
        if (last) {
            Fig_SetRowEntryBit9(ref, k, legend > 0);
            h += legend;
        }
        // A row in the last page column needs room for the legend as well.
        const int endColumn = int((lay->flags >> 3) & 7);
        const int prevPage = lay->endPage;
        // Only the last row has the legend in its own height; other rows just reserve it. With 2
        // columns and a legend of 900, b is 900 in column 2 and 0 in column 1.
        const int b = !last && legend > 0 && endColumn >= columns ? legend : 0;
        const int moved = FigDraw_FitBlock(fig, doc, ref, columns, h, b, k == 0 ? 0 : kBarGraphGap);
        if (Pending(u)) return Leave(u, kSrcPlace);
        if (!moved) continue;
        if (k == 0 && !atTop) return -2;
        Fig_SetRowEntryBit8(ref, k, 1);
        // Leaving the last page column: that page's last row carries the legend.
        if (k > 0 && legend > 0 && lay->endPage != prevPage) Fig_SetRowEntryBit9(ref, k - 1, 1);
    }
    return 0;
}

int ChartRows_Paint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* ref,
                    DOCUMENT* doc, int legendPrefix, const ChartRowPaint& paint,
                    const ChartRowSkip& skip) {
    MORVELL_UTIL* u = U();
    const FIG_LAYOUT* lay = ref->rhead->layouts;
    FIG_FRAME frame{};
    int bx = 0, by = 0;
    FigDraw_GetBodyFrame(ref, doc, columns, pitch, &frame, &bx, &by);
    const int rows = Fig_GetRowCount(ref);
    // A tile without rows gives no size and ends as 0, not as a problem.
    const int32_t* sz = rows > 0 && !Pending(u) ? Fig_GetChartPartData(ref) : nullptr;
    if (Pending(u) || !sz) return Pending(u) ? TopErr(u) : 0;
    const int graphW = sz[0], graphH = sz[1];
    const int graphPitch = Fig_GetValDispValue(ref);
    const uint32_t body = lay->bodyPlace;
    int page = FigPlace_Page(body), col = FigPlace_Column(body);
    const int bodyCol = col;
    int x = bx, y = by, graph = 0;
    for (int k = 0; k < rows && !Pending(u); ++k) {
        const int cap = Fig_GetRowEntryHeight(ref, k);
        if (k > 0) {
            if (Fig_GetRowEntryBit8(ref, k)) {
                // With 2 columns, a row leaving column 2 makes col 3, which wraps to column 1 of
                // the next page.
                if (++col > columns) {
                    col = 1;
                    ++page;
                }
                // Counted from the column the body started in, so x can fall left of bx: start
                // column 2, now column 1, gives bx - frame.pitch.
                x = bx + frame.pitch * (col - bodyCol);
                y = doc->margin[2] + 20;
            } else {
                y += kBarGraphGap;
            }
        }
        const int count = Fig_GetRowEntryByte(ref, k);
        const int rowTop = y;
        // Advanced before the page tests, so y is the row's bottom for the legend below; the
        // painter gets rowTop instead.
        y += cap + kBarCaptionGap + graphH;
        if (page > pp->page) break;
        if (page < pp->page) {
            // Graph numbers run on over rows that are not painted, so a later page continues the
            // count.
            graph += count;
            if (skip) skip(count);
            continue;
        }
        for (int c = 1; c <= count; ++c) {
            ++graph;
            const CHART_ROW_GRAPH g{pp,     graph, k,     c, count, x + (c - 1) * graphPitch,
                                    rowTop, cap,   graphW};
            const int r = paint(g);
            if (r > 0) return r;
            if (r < 0) break;
        }
        if (Fig_GetRowEntryBit9(ref, k) && Fig_GetChartValue1(ref) > 0) {
            const int left = frame.x0 + (x - bx);
            const LEGEND_PAINT lp{pp,  left, y + kBarLegendGap, left + lay->width, lay->endBottom,
                                  ref, doc,  legendPrefix};
            if (int p = Legend_Paint(fig, &lp)) return p;
        }
    }
    return 0;
}

int ChartRows_Layout(uint16_t src, FIGURE* fig, PRINTPAINT* pp, TILE_REF* ref, DOCUMENT* doc,
                     const std::function<int()>& layout) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!fig) return Fail(u, src, 0xD003);
    if (!pp) return Fail(u, src, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rhead || !ref->rhead->layouts || !doc)
        return Fail(u, src, 0xD005);
    const int r = layout();
    // Only real problems drop the legend; the negative answers -1 and -2 leave it alone.
    if (r > 0 && !Pending(u)) Fig_SetLegendCount(ref, 0);
    return r;
}

int ChartRows_FitGraph(uint16_t src, TILE_REF* ref, int width, int32_t size[2], int* need) {
    MORVELL_UTIL* u = U();
    int32_t* origin = Fig_GetAxisLblData(ref, 0);
    if (Leave(u, src) || !origin) return Pending(u) ? TopErr(u) : 0xD011;
    const int indent = Fig_GetChartValue(ref);
    // -32767 stands for no indent. With origin 800, indent 1200 and width 5000 the graph becomes
    // 5400 wide, and that widened size is what the fit test and need see.
    if (indent != -32767 && indent > origin[0]) {
        size[0] += indent - origin[0];
        origin[0] = indent;
    }
    if (width < size[0]) {
        if (need) *need = size[0];
        return -1;
    }
    Fig_SetChartSize(ref, size[0], size[1]);
    return Leave(u, src);
}

void ChartRows_FillFace(PRINTPAINT* pp, const POINT* pts, int n, int fill, bool white) {
    HRGN rgn = MvGdi_CreatePolygonRgn(pts, n, kRgnAlternate);
    if (!rgn) return;
    if (white) {
        // The former raster operation is put back so later drawing is unaffected; the stock brush
        // is not deleted, the region is.
        const int was = MvGdi_SetROP2(pp->hdc, kR2Copy);
        MvGdi_FillRgn(pp->hdc, rgn, static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
        MvGdi_SetROP2(pp->hdc, was);
    } else {
        FigDraw_FillRgn(pp, rgn, fill, 1);
    }
    MvGdi_DeleteObject(rgn);
}
