/*
 * Lays out and paints a graph of stacked bars, one bar per column of a figure calculation, with
 * its axis, labels and legend. Layout and painting are separate passes that share results through
 * the tile: layout stores the axis length and sizes there, and painting reads them back. Each pass
 * builds its own calculation and bar labels and releases them on leaving. The calculation is a
 * cursor over the columns, so it must be reset before each walk, and a bar is drawn for whichever
 * column is current. Standing and lying bars share one drawing routine that differs only in
 * direction.
 */
#include "report_render/stackbar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "appstate/intl.h"
#include "answers/ans_access.h"
#include "project/doc.h"
#include "project/project.h"
#include "questionnaire/scale.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/rptlbl.h"
#include "report/tally_item.h"
#include "report_render/barchart.h"
#include "report_render/chart_axis.h"
#include "report_render/chart_rows.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "report_render/rr_util.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

// Errors are reported under the number of the entry point they arose in; DrawBar receives its
// number from the caller because both directions share it.
constexpr uint16_t kSrcLayout = 0x62C7;
constexpr uint16_t kSrcPaint = 0x62C8;
constexpr uint16_t kSrcGraph = 0x62C9;
constexpr uint16_t kSrcLabels = 0x62CB;
constexpr uint16_t kSrcVBar = 0x62D5;
constexpr uint16_t kSrcHBar = 0x62D6;

// Callers rely on the layouts test too: StkChart_Paint dereferences ref->rhead->layouts right
// after this check.
bool ValidTile(const TILE_REF* ref) {
    return ref && (ref->kindWord & TILE_REF_VALID) && ref->rhead && ref->rhead->layouts;
}

const TXSTY_RCD* StyleOf(const TILE_REF* ref) {
    PROJECT* p = Proj_Get();
    auto* list = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    return list ? TxSty_GetRcd(list, Fig_GetTextStyle(ref)) : nullptr;
}

// The fraction is cut off, not rounded: a line height of 15 times 0.9 gives 13.
int Of(int l, double f) {
    return int(l * f);
}

// The value-axis title: the label part of report label 1 ("Percents").
void ValueTitle(char* out) {
    out[0] = 0;
    RptLbl_GetText(RptLbl_ProjectSet(), 1, out, 1, nullptr);
}
constexpr int kTitleSize = 420;

// What every pass makes: the calculation and the bar labels.
struct Pass {
    // Owns both objects, so every early return in a pass releases them. Painting may borrow the
    // pointers only while the Pass lives.
    FIG_CALC* calc = nullptr;
    VARARRAY1* labels = nullptr;
    ~Pass() {
        if (labels) U()->ShoFree(reinterpret_cast<void**>(&labels));
        Tally_FreeFigCalc(&calc);
    }
    // The calculation comes first because the label array is sized by its column count. Making the
    // labels walks the columns to the end, so the calculation must be reset before it is walked
    // again. After a failure the destructor frees whatever was already made.
    int Begin(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref) {
        if (int p = Tally_NewFigCalc(&calc, fig, doc, ref, 1)) return p;
        return StkChart_Labels(fig, &labels, calc, ref);
    }
};

// Returns 0 when the chart fits, -1 when the axis is wider than the column (with the width wanted
// in *need), -2 when the block was moved, or the problem of a step that failed.
int Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref, DOCUMENT* doc,
           int* need) {
    MORVELL_UTIL* u = U();
    // Read at entry, so the test at the end uses the value from before FigDraw_FitBlock.
    const bool atTop = (ref->rhead->layouts->flags & (1u << 7)) != 0;
    FigCols_SelectStyle(pp, ref);
    const TXSTY_RCD* style = StyleOf(ref);
    Pass pass;
    if (int p = pass.Begin(fig, doc, ref)) return p;
    int length = Fig_GetAxisShort(ref, 0);
    // Zero and negative lengths, -32767 among them, count as unset and become 4500.
    if (length == -32767 || length <= 0) length = kStkAxisLength;
    const bool vertical = Fig_GetChartOpt2(ref) != 0;
    // Only lying bars run their value axis across the page. With the default 4500 and a width of
    // 4000, *need becomes 4500 and the result is -1; standing bars go on.
    if (!vertical && length > width) {
        if (need) *need = length;
        return -1;
    }
    // StkChart_PaintGraph takes the bar length from here, so painted bars match the axis laid out.
    Fig_SetAxisLblShort14(ref, 0, length);
    Fig_SetStkDataFloat(ref, 0);
    Fig_SetStkDataFloat(ref, float(Ans_GetFormCount()));
    char title[kTitleSize];
    ValueTitle(title);
    if (Pending(u)) return Leave(u, kSrcLayout);
    // StkChart_Labels left the calculation at its last column.
    if (int p = Tally_ResetFigCalc(pass.calc)) return p;
    int32_t size[2] = {0, 0};
    const int height = doc->paperHeight - doc->margin[2] - doc->margin[3];
    if (int p = ChartAxis_LayoutBars(fig, pp, 0, 100, Fig_GetStkDataFloat(ref), width, height, ref,
                                     size, title, nullptr, pass.labels, style))
        return p;
    if (int r = ChartRows_FitGraph(kSrcLayout, ref, width, size, need)) return r;
    Fig_SetChartBits0(ref, 0);
    if (int p = Legend_Layout(fig, pp, width, ref, doc, 0)) return p;
    if (Pending(u)) return Leave(u, kSrcLayout);
    // StkChart_Paint places the legend the same kBarLegendGap below the graph; the two must stay
    // equal for the reserved height to match the painting.
    const int h = size[1] + Fig_GetChartValue8(ref) + kBarLegendGap;
    const int moved = FigDraw_FitBlock(fig, doc, ref, columns, h, 0, 0);
    if (Pending(u)) return Leave(u, kSrcLayout);
    // A block that moved although the flag was clear at entry ends the pass with -2; with the flag
    // set, the move is accepted and the result is 0.
    if (moved && !atTop) return -2;
    return 0;
}

// True means an error is on the stack already; the callers then return TopErr. The comma
// expressions drop Fail's own result for that reason.
bool Refused(MORVELL_UTIL* u, uint16_t src, const FIGURE* fig, PRINTPAINT* pp,
             const TILE_REF* ref) {
    if (Refuse(u, src)) return true;
    if (!fig) return Fail(u, src, 0xD003), true;
    if (!pp) return Fail(u, src, 0xD001), true;
    if (!ValidTile(ref) || !pp->hdc) return Fail(u, src, 0xD005), true;
    return false;
}

void Line(PRINTPAINT* pp, POINT a, POINT b) {
    POINT p[2] = {a, b};
    pp->Polyline(p, 2, 1);
}

using Quad = std::array<POINT, 4>;
void FillFace(PRINTPAINT* pp, const Quad& pts, int fill, bool white) {
    ChartRows_FillFace(pp, pts.data(), 4, fill, white);
}

// Polyline does not join the last point to the first, so the first corner is repeated.
void Outline(PRINTPAINT* pp, const Quad& pts) {
    POINT closed[5] = {pts[0], pts[1], pts[2], pts[3], pts[0]};
    pp->Polyline(closed, 5, 1);
}

// One bar standing (vertical) or lying, in device pixels: segments from the
// base by cumulative percent, the 3-D faces, the separators and the base
// count.
int DrawBar(FIGURE* fig, PRINTPAINT* pp, RECT tw, FIG_CALC* calc, TILE_REF* ref, bool vertical,
            uint16_t src) {
    MORVELL_UTIL* u = U();
    const int l = pp->lineHeight;
    const bool threeD = Fig_GetChartOpt1(ref) != 0;
    const RECT r{int32_t(pp->TwipToPixPosX(tw.left)), int32_t(pp->TwipToPixPosY(tw.top)),
                 int32_t(pp->TwipToPixPosX(tw.right)), int32_t(pp->TwipToPixPosY(tw.bottom))};
    // The depth is 0.9 line heights to the right and 0.6 up, so a line height of 200 twips gives
    // 180 and 120. Each is the pixel difference of two converted positions; dx is added to x, dy
    // subtracted from y.
    const int dx = threeD ? int(pp->TwipToPixPosX(tw.right + Of(l, 0.9)) - r.right) : 0;
    const int dy = threeD ? int(r.top - pp->TwipToPixPosY(tw.top - Of(l, 0.6))) : 0;
    pp->UseHalfPtPen();
    pp->SetBkMode(kBkOpaque);

    TALLY_ITEM t{};
    // Declared before Tally_BeginItem, so the item is ended on every return, a failed begin
    // included.
    struct End {
        TALLY_ITEM* t;
        ~End() { Tally_EndItem(t); }
    } end{&t};
    if (int p = Tally_BeginItem(&t, fig->type, &fig->item, calc, Fig_GetNoteCodes(ref), 0, 1))
        return p;
    std::vector<int> edges;
    // The start of the next segment: the base of the bar at first, then the edge of the segment
    // before it.
    int prev = vertical ? r.bottom : r.left;
    int q = 0;
    // A positive q is a problem and is returned below; a negative q or position 0 ends the rows
    // normally.
    while ((q = Tally_NextItemRow(&t, 0, 1)) == 0 && t.position != 0 && !Pending(u)) {
        const double share = double(t.cumPercent) * 0.01;
        // Each edge is rounded from the cumulative percent instead of adding up widths, so
        // rounding errors don't pile up. For a lying bar from 100 to 300, 30 and 75 percent give
        // edges 160 and 250; the second segment starts at 160, leaving no gap.
        const int edge = vertical ? int(r.bottom - share * (r.bottom - r.top) + 0.5)
                                  : int(r.left + share * (r.right - r.left) + 0.5);
        // The no-answer row takes fill 0; the others take their row number.
        const int fill = t.position == kTallyPosNoAnswer ? 0 : t.row;
        const FIG_FILLRECT f = vertical
                                   ? FIG_FILLRECT{pp, r.left, edge, r.right, prev, 1, fill, 0, 0}
                                   : FIG_FILLRECT{pp, prev, r.top, edge, r.bottom, 1, fill, 0, 0};
        FigDraw_FillRect(&f);
        // The depth face beside the segment gets the same fill: the right side of a standing bar,
        // the top of a lying one.
        if (threeD) {
            if (vertical)
                FillFace(pp,
                         Quad{POINT{r.right, prev},
                              {r.right, edge},
                              {r.right + dx, edge - dy},
                              {r.right + dx, prev - dy}},
                         fill, false);
            else
                FillFace(pp,
                         Quad{POINT{prev, r.top},
                              {edge, r.top},
                              {edge + dx, r.top - dy},
                              {prev + dx, r.top - dy}},
                         fill, false);
        }
        // Kept for the separators, which are drawn after all fills so that no later segment covers
        // them.
        edges.push_back(edge);
        prev = edge;
    }
    if (q > 0) return q;
    if (Pending(u)) return Leave(u, src);
    if (threeD) {
        // The end face white and outlined, then the long face's outline.
        const Quad endFace = vertical ? Quad{POINT{r.left, r.top},
                                             {r.left + dx, r.top - dy},
                                             {r.right + dx, r.top - dy},
                                             {r.right, r.top}}
                                      : Quad{POINT{r.right, r.top},
                                             {r.right + dx, r.top - dy},
                                             {r.right + dx, r.bottom - dy},
                                             {r.right, r.bottom}};
        // Only outlined, since the loop has already filled it segment by segment.
        const Quad longFace = vertical ? Quad{POINT{r.right, r.bottom},
                                              {r.right, r.top},
                                              {r.right + dx, r.top - dy},
                                              {r.right + dx, r.bottom - dy}}
                                       : Quad{POINT{r.left, r.top},
                                              {r.right, r.top},
                                              {r.right + dx, r.top - dy},
                                              {r.left + dx, r.top - dy}};
        FillFace(pp, endFace, 0, true);
        Outline(pp, endFace);
        Outline(pp, longFace);
    }
    // Frames the full rectangle, even when the cumulative percents stop short of 100.
    Outline(pp,
            Quad{POINT{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
    // A separator at each row's edge, along the depth in 3-D.
    const int rows = std::min(int(edges.size()), std::max(0, int(t.answerRows)));
    // With six edges and answerRows 4, only the first four get a separator. The size of edges
    // keeps the index in range, and a negative answerRows counts as 0.
    for (int k = 0; k < rows; ++k) {
        const int e = edges[size_t(k)];
        if (vertical) {
            Line(pp, {r.left, e}, {r.right, e});
            if (threeD) Line(pp, {r.right, e}, {r.right + dx, e - dy});
        } else {
            Line(pp, {e, r.top}, {e, r.bottom});
            if (threeD) Line(pp, {e, r.top}, {e + dx, r.top - dy});
        }
    }
    pp->SetBkMode(kBkTransparent);
    if (Fig_GetChartCounts(ref)) {
        char text[64];
        Intl_FmtFixed(text, sizeof text, t.base, std::clamp(Fig_GetOptBits17(ref), 0, 9));
        // The depth again, but in twips: the text positions start from tw, not from the pixel
        // rectangle.
        const int ddx = threeD ? Of(l, 0.9) : 0, ddy = threeD ? Of(l, 0.6) : 0;
        if (vertical) {
            const int mid = (tw.left + tw.right) / 2;
            // In 3-D the count is shifted by half the depth to sit over the raised end face; a
            // flat bar has it written vertically.
            if (threeD)
                pp->TextOutA(text, POINT{mid + ddx / 2, tw.top - l / 2 - ddy - l}, 1);
            else
                pp->TextOutVert(text, POINT{mid - Of(l, 0.45), tw.top - l / 2}, 0);
        } else {
            const int mid = (tw.top + tw.bottom) / 2;
            // Clears the end face: for a line height of 200 and a right edge at 5000, the text
            // starts at 5000 + 100 + 180 = 5280 in 3-D.
            pp->TextOutA(text, POINT{tw.right + l / 2 + ddx, mid - Of(l, 0.45) - ddy}, 0);
        }
    }
    return Leave(u, src);
}

} // namespace

// Walks all columns and leaves the calculation at the end. An array made before a failure stays in
// *labels for the caller to free.
int StkChart_Labels(FIGURE* fig, VARARRAY1** labels, FIG_CALC* calc, TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLabels)) return TopErr(u);
    if (!fig) return Fail(u, kSrcLabels, 0xD003);
    if (!labels || !calc) return Fail(u, kSrcLabels, 0xD001);
    if (!ValidTile(ref)) return Fail(u, kSrcLabels, 0xD005);
    // An array from an earlier call is released here, so *labels must be null or a valid array on
    // entry.
    if (*labels) u->ShoFree(reinterpret_cast<void**>(labels));
    *labels = nullptr;
    // At least one element is made, even for a calculation without columns.
    CreateVarArray(labels, kStkLabelSize, std::max(1, int(calc->colCount)));
    if (Pending(u)) return Leave(u, kSrcLabels);
    // This changes the tile itself, and has to come before the two settings are read for values
    // below.
    if (calc->mode == FIGCALC_GROUP_COLUMNS) {
        Fig_SetShowCounts(ref, 0);
        Fig_SetShowPcts(ref, 0);
    }
    const bool coded = Fig_GetChartOpt5(ref) == 0;
    const bool values = Fig_GetShowCounts(ref) || Fig_GetShowPcts(ref);
    int r = Tally_ResetFigCalc(calc);
    for (int k = 0; r == 0 && (r = Tally_NextFigColumn(calc)) == 0; ++k) {
        auto* out = static_cast<char*>(VARARRAY1::GetValPtr(*labels, k));
        if (!out) break;
        if (coded) {
            // Room for two characters and the terminator; codes are numbered from 1, so column 0
            // asks for legend 1.
            char code[3];
            Scale_MakeDefLegend(k + 1, nullptr, code);
            std::snprintf(out, kStkLabelSize, "%.2s", code);
            continue;
        }
        char cell[40] = "";
        if (values)
            if (int p = Tally_FmtCellPctCount(calc, Fig_GetOptBits6(ref), nullptr,
                                              Fig_GetOptBits17(ref), nullptr, cell, 1))
                return p;
        // Without values the format has one %s and the extra cell argument is ignored. Longer
        // labels are cut to 199 characters.
        std::snprintf(out, kStkLabelSize, values ? "%s %s" : "%s", calc->headTexts[0], cell);
    }
    if (r > 0) return r;
    return Leave(u, kSrcLabels);
}

// The unnamed marker argument is ignored. The calculation must already stand on the column to
// draw.
int StkChart_DrawVBar(FIGURE* fig, PRINTPAINT* pp, int left, int top, int right, int bottom, int,
                      FIG_CALC* calc, TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (Refused(u, kSrcVBar, fig, pp, ref)) return TopErr(u);
    if (!calc) return Fail(u, kSrcVBar, 0xD001);
    return DrawBar(fig, pp, RECT{left, top, right, bottom}, calc, ref, true, kSrcVBar);
}

int StkChart_DrawHBar(FIGURE* fig, PRINTPAINT* pp, int left, int top, int right, int bottom, int,
                      FIG_CALC* calc, TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (Refused(u, kSrcHBar, fig, pp, ref)) return TopErr(u);
    if (!calc) return Fail(u, kSrcHBar, 0xD001);
    return DrawBar(fig, pp, RECT{left, top, right, bottom}, calc, ref, false, kSrcHBar);
}

// Needs a tile that has been through layout, because the axis origin and lengths are read from it.
int StkChart_PaintGraph(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref, FIG_CALC* calc,
                        VARARRAY1* labels) {
    MORVELL_UTIL* u = U();
    if (Refused(u, kSrcGraph, fig, pp, ref)) return TopErr(u);
    if (!calc || !labels) return Fail(u, kSrcGraph, 0xD001);
    const int32_t* o = Fig_GetAxisLblData(ref, 0);
    // An error already pending is returned ahead of 0xD011 for absent axis data.
    if (Leave(u, kSrcGraph) || !o) return Pending(u) ? TopErr(u) : Fail(u, kSrcGraph, 0xD011);
    const int ox = x + o[0], oy = y + o[1];
    if (int p = Tally_ResetFigCalc(calc)) return p;
    FigCols_SelectStyle(pp, ref);
    const TXSTY_RCD* style = StyleOf(ref);
    const int l = pp->lineHeight;
    const bool threeD = Fig_GetChartOpt1(ref) != 0;
    const bool vertical = Fig_GetChartOpt2(ref) != 0;
    const CHART_GEOM geo = Chart_Geometry(l, threeD, vertical);
    char title[kTitleSize];
    ValueTitle(title);
    pp->UseBrush(static_cast<HBRUSH>(MvGdi_GetStockObject(kStockNullBrush)));
    pp->UseHalfPtPen();
    if (threeD)
        ChartAxis_Paint3D(fig, pp, ox, oy, ref, title, nullptr, style);
    else
        ChartAxis_Paint2D(fig, pp, ox, oy, ref, 0, title, nullptr, style);
    if (Leave(u, kSrcGraph)) return TopErr(u);
    const int length = Fig_GetAxisLblShort14(ref, 0);
    const int cat = Fig_GetAxisLblShort12(ref, 0);
    // Lying bars are placed downward from the top of the category axis, which is cat above the
    // origin.
    const int firstX = ox + geo.first, firstY = oy - cat + geo.first;
    int r = 0;
    for (int k = 0; r == 0 && (r = Tally_NextFigColumn(calc)) == 0; ++k) {
        // With the first bar at 1100, a pitch of 500 and a thickness of 300, bar k = 2 covers 2100
        // to 2400.
        const int s0 = (vertical ? firstX : firstY) + k * geo.pitch, s1 = s0 + geo.thickness;
        // Every bar gets the full axis length because it stands for 100 percent; DrawBar divides
        // it by the column's percents.
        const int p =
            vertical ? StkChart_DrawVBar(fig, pp, s0, oy - length, s1, oy, kBarNoMarker, calc, ref)
                     : StkChart_DrawHBar(fig, pp, ox, s0, ox + length, s1, kBarNoMarker, calc, ref);
        if (p) return p;
    }
    if (r > 0) return r;
    // The labels go over the bars: codes stand inside them.
    ChartAxis_PaintCatLabels(fig, pp, vertical ? firstX : ox, vertical ? oy : firstY, ref, 0,
                             labels, 0, style);
    return Leave(u, kSrcGraph);
}

// The checks and framing go through ChartRows_Layout; the lambda supplies the steps particular to
// this chart.
int StkChart_Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                    DOCUMENT* doc, int* need) {
    return ChartRows_Layout(kSrcLayout, fig, pp, ref, doc,
                            [&] { return Layout(fig, pp, width, columns, ref, doc, need); });
}

int StkChart_Paint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!fig) return Fail(u, kSrcPaint, 0xD003);
    if (!pp) return Fail(u, kSrcPaint, 0xD001);
    if (!ValidTile(ref) || !doc) return Fail(u, kSrcPaint, 0xD005);
    const FIG_LAYOUT* lay = ref->rhead->layouts;
    // A chart placed on another page is no error; there is just nothing to paint.
    if (FigPlace_Page(lay->bodyPlace) != pp->page) return 0;
    const int32_t* size = Fig_GetChartPartData(ref);
    // Absent size data without a pending error also paints nothing and returns 0.
    if (Leave(u, kSrcPaint) || !size) return Pending(u) ? TopErr(u) : 0;
    const int graphH = size[1];
    FIG_FRAME frame{};
    int x = 0, y = 0;
    FigDraw_GetBodyFrame(ref, doc, columns, pitch, &frame, &x, &y);
    FigCols_SelectStyle(pp, ref);
    Pass pass;
    if (int p = pass.Begin(fig, doc, ref)) return p;
    if (Fig_GetChartValue1(ref) > 0) {
        // The legend box begins below the graph, so a graph height of 3000 puts its top at y +
        // 3000 + kBarLegendGap.
        const LEGEND_PAINT lp{
            pp, x, y + graphH + kBarLegendGap, x + lay->width, lay->endBottom, ref, doc, 0};
        if (int p = Legend_Paint(fig, &lp)) return p;
    }
    if (int p = StkChart_PaintGraph(fig, pp, x, y, ref, pass.calc, pass.labels)) return p;
    return Leave(u, kSrcPaint);
}
