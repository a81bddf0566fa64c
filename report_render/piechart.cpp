/*
 * Lays out and paints a figure's pie charts, one pie for each column of the calculation, in rows
 * with a legend. Layout sets up the slices of each pie, joins the room they take into one graph
 * size and origin used for all, stores these in the tile, and then splits the columns into rows.
 * Painting works from that tile, so layout has to come first; it steps an iterator through the
 * columns in the order of the rows and draws each pie with its headers and labels. Results are 0
 * for success and otherwise a problem number or -1.
 */
#include "report_render/piechart.h"

#include <algorithm>
#include <cstdio>

#include "appstate/intl.h"
#include "answers/ans_access.h"
#include "project/doc.h"
#include "render/pie.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/tally_item.h"
#include "report_render/barchart.h"
#include "report_render/chart_rows.h"
#include "report_render/fig_cols.h"
#include "report_render/fig_iter.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "report_render/rr_util.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"
#include "util/textwrap.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcLayout = 0x62C4;
constexpr uint16_t kSrcPaint = 0x62C5;
constexpr uint16_t kSrcGraph = 0x62C6;

constexpr int kLabelSize = 600;

// The tests run in this order so that each pointer is checked before it is followed.
bool ValidTile(const TILE_REF* ref) {
    return ref && (ref->kindWord & TILE_REF_VALID) && ref->rhead && ref->rhead->layouts;
}

// A current column of 0 counts as pie 1.
int PieOf(const FIG_CALC* calc) {
    return std::max(1, int(calc->curCol));
}

// What every pass makes: the calculation and, for pies in rows, the
// column iterator.
struct Pass {
    FIG_CALC* calc = nullptr;
    TALLY_ITEM tally{};
    FIG_ITER* iter = nullptr;
    // The iterator was begun on the calculation, so it is ended before the calculation is freed.
    // The early returns of layout and paint rely on this clean-up.
    ~Pass() {
        if (iter) {
            FigIter_End(iter);
            delete iter;
        }
        Tally_EndItem(&tally);
        Tally_FreeFigCalc(&calc);
    }
    // The iterator is stored before it is begun, so the destructor ends it even when beginning
    // fails. Call this once per Pass: a second call would lose the first iterator.
    int Columns(FIGURE* fig, TILE_REF* ref, PRINTPAINT* pp) {
        iter = new FIG_ITER;
        return FigIter_Begin(iter, fig, ref, pp, calc, 0);
    }
};

// Begins the item tally of the calculation's current column: 0 or its
// problem.
int BeginColumn(FIGURE* fig, FIG_CALC* calc, TALLY_ITEM* t, TILE_REF* ref) {
    // Ending the previous tally first lets one TALLY_ITEM serve column after column. It must
    // therefore be zeroed before its first use.
    Tally_EndItem(t);
    if (int p = Tally_BeginItem(t, fig->type, &fig->item, calc, Fig_GetNoteCodes(ref), 0, 1))
        return p;
    return t->rowEntry ? Tally_CheckFreqs(t->rowEntry) : 0;
}

// The slices of the current column, set up from its answer rows.
int AddSlices(TILE_REF* ref, PRINTPAINT* pp, TALLY_ITEM* t, bool labels) {
    MORVELL_UTIL* u = U();
    FIG_WRAP wrap;
    // angle and cum carry over from slice to slice, so the rows have to be set up in tally order,
    // starting from 0 for each pie.
    int angle = 0;
    float cum = 0;
    int q = 0;
    while ((q = Tally_NextItemRow(t, 0, labels ? 0 : 1)) == 0 && t->position != 0) {
        PIE_ROW row;
        Pie_RowOf(t, &row);
        char label[kLabelSize];
        Pie_FmtSliceLabel(ref, &row, label, kLabelSize);
        Pie_SetupSlice(ref, pp, &row, &cum, &angle, label, &wrap.w);
        if (Pending(u)) return TopErr(u);
    }
    // A positive result is a problem; a negative one only ends the rows and becomes 0.
    return q > 0 ? q : 0;
}

// The first rectangle replaces the bounds instead of being joined to them. Otherwise the initial
// zeros would count, and a pie from 50 to 150 would give 0 to 150.
void Fold(RECT* into, const RECT& r, bool* any) {
    if (!*any) {
        *into = r;
        *any = true;
        return;
    }
    into->left = std::min(into->left, r.left);
    into->top = std::min(into->top, r.top);
    into->right = std::max(into->right, r.right);
    into->bottom = std::max(into->bottom, r.bottom);
}

int Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref, DOCUMENT* doc,
           int* need) {
    MORVELL_UTIL* u = U();
    FigCols_SelectStyle(pp, ref);
    Pass pass;
    if (int p = Tally_NewFigCalc(&pass.calc, fig, doc, ref, 1)) return p;
    int d = Fig_GetK9Value82(ref);
    // Without a usable diameter in the tile the automatic one is taken, which depends on whether
    // there are several pies.
    if (d == -32767 || d <= 0) d = pass.calc->colCount > 1 ? kPieAutoSeveral : kPieAutoSingle;
    // Too narrow for one pie: -1, with the width required in *need when the caller asked for it.
    if (width < d) {
        if (need) *need = d;
        return -1;
    }
    // Stored before the pies are set up, since the geometry call below is given the tile and not
    // d.
    Fig_SetPieDiameterUsed(ref, d);
    if (Pending(u)) return Leave(u, kSrcLayout);

    const bool labels = Fig_GetChartBits0(ref) != 0;
    RECT bounds{0, 0, 0, 0};
    bool any = false;
    int r = Tally_ResetFigCalc(pass.calc);
    while (r == 0 && (r = Tally_NextFigColumn(pass.calc)) == 0) {
        if (int p = BeginColumn(fig, pass.calc, &pass.tally, ref)) return p;
        PIE_TALLY pt;
        Pie_TallyOf(&pass.tally, &pt);
        RECT pie{};
        const int has = Pie_InitGeometry(ref, &pt, &pie);
        if (Pending(u)) return Leave(u, kSrcLayout);
        // An empty pie is drawn as its outline: it takes its room too.
        Fold(&bounds, pie, &any);
        if (!has) continue;
        if (int p = AddSlices(ref, pp, &pass.tally, labels)) return p;
        // Comes after AddSlices, when all slices of this pie exist, and is given the joined bounds
        // of the pies so far, not this pie's own rectangle.
        Pie_PlaceLabels(ref, pp, pt.pie, &bounds);
        if (Pending(u)) return Leave(u, kSrcLayout);
    }
    if (r > 0) return r;
    if (Pending(u)) return Leave(u, kSrcLayout);
    // No column gave a pie, so there are no bounds to take a size from.
    if (!any) return 42;
    // The loop above has run the calculation to its end; it is set back before the column iterator
    // starts on it.
    if (int p = Tally_ResetFigCalc(pass.calc)) return p;
    // Leaves 20 free on each side. Bounds from -30 to 170 across and -10 to 150 down give a graph
    // of 240 by 200 with its origin at 50, 30.
    const int graphW = bounds.right - bounds.left + 40, graphH = bounds.bottom - bounds.top + 40;
    Fig_SetChartSize(ref, graphW, graphH);
    Fig_SetPieOrigin(ref, 20 - bounds.left, 20 - bounds.top);
    if (Pending(u)) return Leave(u, kSrcLayout);

    // Pies in rows.
    if (int p = pass.Columns(fig, ref, pp)) return p;
    char t[64];
    // Measures the form count and 100 percent, each with the figure's own decimals, as the text
    // widths handed to the column split.
    Intl_FmtFixed(t, sizeof t, Ans_GetFormCount(), Fig_GetOptBits17(ref));
    const int a = pp->TextLineLen(t);
    std::snprintf(t, sizeof t, "%s%%", Intl_FixedText(100, Fig_GetOptBits6(ref)).c_str());
    const int b = pp->TextLineLen(t);
    int pitch = graphW + kBarGraphGap;
    // At least one pitch wide, so a graph broader than the figure's width still has room for one
    // pie in a row.
    int used = std::max(width, pitch);
    if (int p = FigCols_Split(pass.iter, &used, &pitch, a, b, doc)) return p;

    if (int p = Legend_Layout(fig, pp, width, ref, doc, 0)) return p;
    // Read after Legend_Layout. The gap is added only when the legend has a height.
    const int legendH = Fig_GetChartValue8(ref);
    const int legend = legendH > 0 ? legendH + kBarLegendGap : 0;
    if (Pending(u)) return Leave(u, kSrcLayout);
    if (int p = ChartRows_Place(fig, doc, ref, columns, graphH, legend)) return p;
    return Leave(u, kSrcLayout);
}

} // namespace

int PieChart_Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                    DOCUMENT* doc, int* need) {
    return ChartRows_Layout(kSrcLayout, fig, pp, ref, doc,
                            [&] { return Layout(fig, pp, width, columns, ref, doc, need); });
}

// The calculation must already stand at the column to draw, since both the pie number and the
// label tally come from it.
int PieChart_PaintGraph(FIGURE* fig, const PIE_GRAPH* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGraph)) return TopErr(u);
    if (!fig) return Fail(u, kSrcGraph, 0xD003);
    if (!g || !g->painter || !g->calc) return Fail(u, kSrcGraph, 0xD001);
    if (!ValidTile(g->ref)) return Fail(u, kSrcGraph, 0xD005);
    PRINTPAINT* pp = g->painter;
    TILE_REF* ref = g->ref;
    const int pie = PieOf(g->calc);
    const POINT origin{g->x, g->y};
    // 20 twips are one point, about 1.3 pixels at 96 dpi, so on a screen the minimum of 2 applies.
    pp->UsePen(0, std::max(2, int(pp->TwipToPixWd(20))), 0); // solid black, a point wide
    Pie_Draw(ref, pp, origin, pie);
    if (Pending(u)) return Leave(u, kSrcGraph);
    if (!Fig_GetChartBits0(ref)) return 0;

    TALLY_ITEM t{};
    // Declared ahead of BeginColumn so that the tally is ended on each return below, a failed
    // start included.
    struct End {
        TALLY_ITEM* t;
        ~End() { Tally_EndItem(t); }
    } end{&t};
    if (int p = BeginColumn(fig, g->calc, &t, ref)) return p;
    // An empty pie has no slices to label; what Pie_Draw made of it is all it gets.
    if (Pie_IsEmpty(ref, pie) || Pending(u)) return Leave(u, kSrcGraph);
    FIG_WRAP wrap;
    int q = 0;
    // The last argument is 0, as AddSlices passes when labels are on, so the rows match the slices
    // set up in layout.
    while ((q = Tally_NextItemRow(&t, 0, 0)) == 0 && t.position != 0) {
        PIE_ROW row;
        Pie_RowOf(&t, &row);
        char label[kLabelSize];
        Pie_FmtSliceLabel(ref, &row, label, kLabelSize);
        Pie_DrawLabel(ref, pp, origin, row.row, pie, label, &wrap.w);
        if (Pending(u)) return Leave(u, kSrcGraph);
    }
    return q > 0 ? q : Leave(u, kSrcGraph);
}

int PieChart_Paint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!fig) return Fail(u, kSrcPaint, 0xD003);
    if (!pp) return Fail(u, kSrcPaint, 0xD001);
    if (!ValidTile(ref) || !doc) return Fail(u, kSrcPaint, 0xD005);
    if (Fig_GetRowCount(ref) < 1 || Pending(u)) return Leave(u, kSrcPaint);
    FigCols_SelectStyle(pp, ref);
    Pass pass;
    if (int p = Tally_NewFigCalc(&pass.calc, fig, doc, ref, 1)) return p;
    if (int p = pass.Columns(fig, ref, pp)) return p;
    // Kept outside the lambda because the headers of one row of pies carry it on from graph to
    // graph; it is set anew at the first graph of each row.
    int cell = 0;
    const auto paint = [&](const CHART_ROW_GRAPH& g) {
        if (g.c == 1) cell = FigCols_FirstCell(ref, Fig_GetRowEntryValue(ref, g.row));
        // Must come before the headers and the pie: it moves the shared calculation to the column
        // that PieChart_PaintGraph then reads.
        if (FigIter_Next(pass.iter)) return -1;
        FigCols_PaintHeaders(pass.iter, g.x, g.rowTop + g.caption, g.c, g.count, g.caption, &cell);
        const PIE_GRAPH pg{pp, g.x, g.rowTop + g.caption + kBarCaptionGap, ref, pass.calc};
        return PieChart_PaintGraph(fig, &pg);
    };
    // Graphs that are not painted still use up their columns; without these steps the next painted
    // pie would show the data of an earlier one.
    const auto skip = [&](int n) {
        for (int c = 0; c < n; ++c)
            FigIter_Next(pass.iter);
    };
    if (int p = ChartRows_Paint(fig, pp, columns, pitch, ref, doc, 0, paint, skip)) return p;
    return Leave(u, kSrcPaint);
}
