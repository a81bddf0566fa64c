/*
 * Draws the Compare Groups charts (bars of differences, scatterplot, lines) and the Line Graph.
 * Layout gathers the values, scales the axes, fits graph and legend into a column and leaves the
 * axis data, sizes and place in the tile. Painting gathers the values afresh through the same
 * Gathered::Run but takes scale and position from the tile, so layout has to come first. The HTML
 * picture goes through the same CmpChart_PaintGraph, at (0, 0). Value arrays have an unused row 0
 * with categories from 1, while labels count from 0.
 */
#include "report_render/cmpchart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "project/doc.h"
#include "project/project.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/group_bd.h"
#include "report/qgroup.h"
#include "report/rptlbl.h"
#include "report/tally.h"
#include "report/tally_item.h"
#include "report_render/barchart.h"
#include "report_render/chart_axis.h"
#include "report_render/chart_html.h"
#include "report_render/chart_rows.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcLayout = 0x62DD;
constexpr uint16_t kSrcPaint = 0x62DE;
constexpr uint16_t kSrcHtml = 0x6DA4;
constexpr uint16_t kSrcGraph = 0x6DD8;
constexpr uint16_t kSrcGroupValues = 0x6D9F;
constexpr uint16_t kSrcLineValues = 0x6DB8;
constexpr uint16_t kSrcScatter = 0x6DA1;
constexpr uint16_t kSrcLines = 0x6DA2;

// Bytes of one label cell including its terminator, which is why the column heads are cut at 199
// characters.
constexpr int kLabelSize = 200;
constexpr int kTitleSize = 420;
// The axis length in twips, about 3.5 inches, when the tile sets none or one that is not positive.
constexpr int kAutoLength = 5000;
// The frequency words a crosstab line takes from the tally's row.
constexpr uint32_t kRowWords = 0x40000u | 0x80000u | 0x100000u | 0x200000u;

// Null for a missing tile, a missing record or a record without layouts, so ValidTile covers all
// three.
FIG_LAYOUT* Lay(const TILE_REF* ref) {
    return ref && ref->rhead ? ref->rhead->layouts : nullptr;
}
bool ValidTile(const TILE_REF* ref) {
    return ref && (ref->kindWord & TILE_REF_VALID) && Lay(ref);
}
const TXSTY_RCD* StyleOf(const TILE_REF* ref) {
    PROJECT* p = Proj_Get();
    auto* list = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    return list ? TxSty_GetRcd(list, Fig_GetTextStyle(ref)) : nullptr;
}

// The charts' values are kept in double, as the tallies give them (the
// arrays are only 4-byte aligned).
void Put(VARARRAY2* a, int i, int j, double v) {
    // A cell that GetValPtr does not give is passed over silently.
    if (void* p = VARARRAY2::GetValPtr(a, i, j)) std::memcpy(p, &v, sizeof v);
}
double Get(const VARARRAY2* a, int i, int j) {
    // A missing cell reads as no value, which the painters leave out.
    double v = Chart_NoValue();
    if (const void* p = VARARRAY2::GetValPtr(const_cast<VARARRAY2*>(a), i, j))
        std::memcpy(&v, p, sizeof v);
    return v;
}
const char* Text(const VARARRAY1* a, int i) {
    auto* p = static_cast<const char*>(VARARRAY1::GetValPtr(const_cast<VARARRAY1*>(a), i));
    return p ? p : "";
}
// The axis range of the values (the axis keeps its ends in single
// precision).
void Take(double v, float* lo, float* hi) {
    // The test is made in single precision, the type of the no-value mark. If nothing is taken,
    // the range keeps its start of 1.0e38 to -1.0e38.
    if (Chart_IsNoValue(float(v))) return;
    *lo = std::min(*lo, float(v));
    *hi = std::max(*hi, float(v));
}
void Line(PRINTPAINT* pp, int x0, int y0, int x1, int y1) {
    POINT p[2] = {{x0, y0}, {x1, y1}};
    pp->Polyline(p, 2, 0);
}

bool OfGroups(const FIGURE* fig) {
    return fig->type == FIG_TYPE_CMP_GROUPS ||
           (fig->type == FIG_TYPE_LINE && (fig->flags & FIG_LINE_GROUPS));
}
// The chart a figure draws: its group set's kind for Compare Groups,
// lines for every Line Graph.
int KindOf(const FIGURE* fig) {
    // A Line Graph never looks at the chart bits of its group set. A figure without groups answers
    // bars here; Layout and Run refuse it with 42.
    if (fig->type == FIG_TYPE_LINE) return CMPCHART_LINES;
    return fig->groups ? int((fig->groups->flags & FIGGRP_CHART) >> 2) : CMPCHART_BARS;
}
// The legend-mode flag: legend letters (1) for the bar kind and for a
// scatterplot without colour dots.
int LegendMode(int kind, const TILE_REF* ref) {
    return kind == CMPCHART_BARS || (kind == CMPCHART_SCATTER && Fig_GetK11Bit3(ref) != 1);
}

// An entry's label cut to max characters with an ellipsis.
std::string Cut(const std::string& s, size_t max) {
    // The dots come on top of max: 205 characters with max 200 give 203.
    return s.size() <= max ? s : s.substr(0, max) + "...";
}
std::string EntryLabel(const FIG_GROUPS* g, int entry) {
    char label[kFigGroupLabelMax + 1] = "";
    Fig_GetGroupLabel(g, entry, label);
    return label;
}

// What both passes make: the breakdown or the column calculation, the
// values and the axis titles.
struct Gathered {
    // Filled by Run and released by the destructor, so every early return of either pass cleans
    // up. PaintGathered only lends the arrays on, so this object must outlive the painting.
    GROUP_BREAKDOWN bd{};
    bool bdOpen = false;
    FIG_CALC* calc = nullptr;
    CMP_VALUES v;
    int kind = CMPCHART_LINES;
    bool groups = false;
    char title0[kTitleSize] = "";
    char title1[kTitleSize] = "";
    bool hasTitle1 = false;
    ~Gathered() {
        CmpChart_FreeValues(&v);
        if (bdOpen) Tally_EndGroupBreakdown();
        Tally_FreeFigCalc(&calc);
    }

    // The values and titles of the figure; 0 or a problem.
    int Run(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc) {
        groups = OfGroups(fig);
        kind = KindOf(fig);
        if (groups) {
            if (!fig->groups) return 42;
            if (kind > CMPCHART_LINES) return Fail(U(), kSrcLayout, 0xD005);
            // The scatterplot always asks for legends, the bars only while option 5 is 0, the same
            // option that makes Layout leave out the bars' legend.
            const int useLegends =
                kind == CMPCHART_SCATTER || (kind == CMPCHART_BARS && Fig_GetChartOpt5(ref) == 0);
            // Set before the call, so the destructor ends the breakdown even when beginning it
            // fails.
            bdOpen = true;
            if (int p =
                    Tally_BeginGroupBreakdown(&bd, fig->groups, &v.labels, LegendMode(kind, ref),
                                              useLegends, doc, Fig_GetNoteCodes(ref)))
                return p;
            // The labels come from the breakdown's beginning, the numbers from this walk over its
            // components.
            if (int p = CmpChart_GroupValues(fig, &bd, ref, kind, &v)) return p;
            const std::string group = bd.group && bd.group->name ? bd.group->name : "";
            if (kind == CMPCHART_BARS) {
                char diff[kLabelSize + 1] = "";
                RptLbl_GetText(RptLbl_ProjectSet(), 39, diff, 1, nullptr);
                std::snprintf(title0, sizeof title0, "%s %s", diff, group.c_str());
                // The first label is cut by itself so that a long one cannot crowd out the second:
                // 120 characters become 103, then " vs " and the second label follow, and the
                // whole is cut again at 200 plus dots.
                const std::string vs =
                    Cut(EntryLabel(fig->groups, 1), 100) + " vs " + EntryLabel(fig->groups, 2);
                std::snprintf(title1, sizeof title1, "%s", Cut(vs, 200).c_str());
                hasTitle1 = true;
            } else if (kind == CMPCHART_SCATTER) {
                std::snprintf(title0, sizeof title0, "%s", EntryLabel(fig->groups, 1).c_str());
                std::snprintf(title1, sizeof title1, "%s", EntryLabel(fig->groups, 2).c_str());
                hasTitle1 = true;
            } else {
                std::snprintf(title0, sizeof title0, "%s", group.c_str());
                hasTitle1 = true; // an empty category title
            }
            return 0;
        }
        // Without groups the lines come from the columns of a crosstab, so a figure without one
        // has nothing to draw.
        if (!(fig->flags & FIG_XTAB)) return 42;
        if (int p = Tally_NewFigCalc(&calc, fig, doc, ref, 1)) return p;
        if (int p = CmpChart_LineValues(fig, calc, ref, &v)) return p;
        Tally_ResetFigCalc(calc);
        RptLbl_GetStatText(RptLbl_ProjectSet(), fig->item.stat.stats, fig->item.stat.boxes, title0,
                           1, nullptr);
        return 0;
    }
    const char* Title1() const { return hasTitle1 ? title1 : nullptr; }
};

// The axis settings the entries give: reversed axes and the decimals of the
// compared statistic.
void AxisSettings(const FIGURE* fig, TILE_REF* ref, const Gathered& g) {
    if (g.groups) {
        // Top and bottom box results take the decimals of percentages, like the percent words of a
        // crosstab below; other statistics take their own.
        const bool boxes = (fig->groups->stat.stats & (STAT_TOP_BOX | STAT_BOTTOM_BOX)) != 0;
        const int dec = boxes ? Fig_GetOptBits6(ref) : Fig_GetOptBits9(ref);
        // A scatterplot has one entry per axis, so each axis follows the reversal of its own
        // entry. The other kinds have one value axis, which follows entry 0.
        const int axes = g.kind == CMPCHART_SCATTER ? 2 : 1;
        for (int a = 0; a < axes; ++a) {
            Fig_SetAxisBit3(ref, a, Tally_GroupEntryReversed(&g.bd, a));
            Fig_SetAxisBits4(ref, a, dec);
        }
        return;
    }
    const uint32_t w = fig->item.stat.stats;
    const bool pct = (w & (0x40000u | 0x100000u)) != 0;
    const bool cnt = (w & (0x80000u | 0x200000u)) != 0;
    // Written even though it is 0, so that a reversal set earlier on this tile does not stay.
    Fig_SetAxisBit3(ref, 0, 0);
    Fig_SetAxisBits4(ref, 0,
                     pct   ? Fig_GetOptBits6(ref)
                     : cnt ? Fig_GetOptBits17(ref)
                           : Fig_GetOptBits9(ref));
}

// Answers 0, a problem above 0, -1 when the width is too small (the width wanted goes to need), or
// -2 when the block moved and the tile was not at a page top. The order matters: values give the
// axis, the axis gives the size, and size and legend together give the block to place.
int Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref, DOCUMENT* doc,
           int* need) {
    MORVELL_UTIL* u = U();
    if (fig->type != FIG_TYPE_CMP_GROUPS && fig->type != FIG_TYPE_LINE)
        return Fail(u, kSrcLayout, 0xD005);
    if (OfGroups(fig) ? !fig->groups : !(fig->flags & FIG_XTAB)) return 42;
    FIG_LAYOUT* lay = Lay(ref);
    // Taken before FigDraw_FitBlock, so it tells how the tile stood when layout began.
    const bool atTop = (lay->flags & (1u << 7)) != 0;
    const int kind = KindOf(fig);
    const bool scatter = OfGroups(fig) && kind == CMPCHART_SCATTER;
    int length = Fig_GetAxisShort(ref, 0);
    if (length == -32767 || length <= 0) length = kAutoLength;
    // Tested before the values are gathered, so a hopeless width costs little. The axis lies
    // across the page for a scatterplot and for charts whose option 2 is not 1; upright charts
    // skip the test. A length of 5000 in a width of 4500 answers -1 with need 5000.
    if ((scatter || Fig_GetChartOpt2(ref) != 1) && width < length) {
        if (need) *need = length;
        return -1;
    }
    // The painters read the length back from here, so the automatic one must be stored as well.
    Fig_SetAxisLblShort14(ref, 0, length);
    if (scatter) Fig_SetAxisLblShort14(ref, 1, length);

    FigCols_SelectStyle(pp, ref);
    const TXSTY_RCD* style = StyleOf(ref);
    Gathered g;
    if (int p = g.Run(fig, ref, doc)) return p;
    // Done before the axes are laid out, so that their reversal and decimals are already in the
    // tile.
    AxisSettings(fig, ref, g);
    if (Pending(u)) return Leave(u, kSrcLayout);
    int32_t size[2] = {0, 0};
    const int height = doc->paperHeight - doc->margin[2] - doc->margin[3];
    if (g.groups && g.kind == CMPCHART_SCATTER) {
        ChartAxis_ScaleTwo(fig, pp, g.v.lo, g.v.hi, g.v.lo2, g.v.hi2, ref, size, g.title0, g.title1,
                           style);
    } else if (int p = ChartAxis_LayoutBars(
                   fig, pp, g.v.lo, g.v.hi, g.kind == CMPCHART_BARS && g.groups ? g.v.largest : 0,
                   width, height, ref, size, g.title0, g.Title1(), g.v.labels, style)) {
        return p;
    }
    if (int r = ChartRows_FitGraph(kSrcLayout, ref, width, size, need)) return r;

    int block = 0;
    // Bars with option 5 set go without a legend, as their gathering asked for none.
    const bool noLegend = Fig_GetChartBits0(ref) != 0 ||
                          (g.groups && g.kind == CMPCHART_BARS && Fig_GetChartOpt5(ref) != 0);
    if (!noLegend) {
        if (int p = Legend_Layout(fig, pp, width, ref, doc, LegendMode(g.kind, ref))) return p;
        block = Fig_GetChartValue8(ref) + kCmpChartLegendGap;
    } else {
        // Clears a legend that an earlier layout of this tile may have left.
        Fig_SetLegendCount(ref, 0);
    }
    if (Pending(u)) return Leave(u, kSrcLayout);
    // The chart is one block: at a page top it stays where the body starts.
    const int moved = FigDraw_FitBlock(fig, doc, ref, columns, block + size[1], 0, 0);
    if (Pending(u)) return Leave(u, kSrcLayout);
    // At a page top there is no better start to ask for, so the move is accepted.
    if (moved && !atTop) return -2;
    return Leave(u, kSrcLayout);
}

// Records the problem and answers true; the caller then returns it with TopErr. Data and document
// are checked here, but which arrays are needed is left to each painter.
bool BadPaint(MORVELL_UTIL* u, uint16_t src, const FIGURE* fig, const CMP_PAINT* p) {
    if (Refuse(u, src)) return true;
    if (!fig) return Fail(u, src, 0xD003), true;
    if (!p || !p->painter || !p->data || !p->doc) return Fail(u, src, 0xD001), true;
    if (!ValidTile(p->ref)) return Fail(u, src, 0xD005), true;
    return false;
}

// A series' pen selected while it lives (the current pen when none).
struct SeriesPen {
    PRINTPAINT* pp;
    HPEN pen;
    SeriesPen(PRINTPAINT* p, int n) : pp(p), pen(CmpChart_SeriesPen(p, n)) {
        if (pen) pp->UsePen(pen);
    }
    // The half-point pen is selected first because GDI must not delete a pen still selected into a
    // device context.
    ~SeriesPen() {
        if (!pen) return;
        pp->UseHalfPtPen();
        MvGdi_DeleteObject(pen);
    }
};

// The chart of figure and tile painted at (x, y) with gathered values.
int PaintGathered(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref, DOCUMENT* doc,
                  Gathered& g) {
    if (g.groups && g.kind == CMPCHART_BARS) {
        // The gathered arrays fit the bar painter as they are: values holds the differences from
        // row 1, second the bases from row 0.
        BAR_DATA d;
        d.labels = g.v.labels;
        d.values = g.v.values;
        d.counts = g.v.second;
        d.minimum = g.v.lo;
        d.maximum = g.v.hi;
        d.largestCount = g.v.largest;
        d.statMode = 1;
        const BAR_GRAPH bg{pp, x, y, ref, 1, g.title0, g.Title1(), &d, doc};
        // The arrays stay the gathering's.
        return BarChart_PaintGraph(fig, &bg);
    }
    const CMP_PAINT cp{pp, x, y, ref, g.title0, g.Title1(), &g.v, doc};
    if (g.groups && g.kind == CMPCHART_SCATTER) return CmpChart_PaintScatter(fig, &cp);
    return CmpChart_PaintLines(fig, &cp);
}

} // namespace

COLORREF CmpChart_SeriesColour(int n) {
    return Legend_LineColour(n);
}

// The caller owns the pen and must delete it. Null on a painter without colour, where the lines
// keep the current pen.
HPEN CmpChart_SeriesPen(PRINTPAINT* pp, int n) {
    if (!pp || !pp->colour) return nullptr;
    // 10 twips are half a point, less than one pixel at 96 dpi, so the width is held at 1 or more.
    const int w = std::max(1, int(pp->TwipToPixWd(10)));
    return MvGdi_CreatePen(LOGPEN{0, POINT{w, 0}, CmpChart_SeriesColour(n)});
}

// Leaves the structure empty, so a second call finds nothing to free. Null arrays are skipped,
// which lets a half-finished gathering be released too.
void CmpChart_FreeValues(CMP_VALUES* v) {
    if (!v) return;
    MORVELL_UTIL* u = U();
    ErrAside aside;
    auto free = [&](auto*& a) {
        if (a) u->ShoFree(reinterpret_cast<void**>(&a));
        a = nullptr;
    };
    free(v->values);
    free(v->second);
    free(v->labels);
    *v = CMP_VALUES{};
}

// Reads the breakdown one component at a time, each becoming one category. On a problem the arrays
// made so far stay in out for the caller to free with CmpChart_FreeValues.
int CmpChart_GroupValues(FIGURE* fig, GROUP_BREAKDOWN* bd, TILE_REF* ref, int kind,
                         CMP_VALUES* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGroupValues)) return TopErr(u);
    if (!fig) return Fail(u, kSrcGroupValues, 0xD003);
    if (!bd || !out) return Fail(u, kSrcGroupValues, 0xD001);
    if (!ValidTile(ref) || !fig->groups) return Fail(u, kSrcGroupValues, 0xD005);
    if (kind == CMPCHART_LINES && !Chart_IsPointChart(fig)) return Fail(u, kSrcGroupValues, 0xD005);
    out->lo = out->lo2 = 1.0e38f;
    out->hi = out->hi2 = -1.0e38f;
    out->largest = 0;
    // Held to kGroupBdMax because the entry number indexes the breakdown's stats.
    const int entries = std::min(FigGroups_Count(fig->groups), kGroupBdMax);
    const int series = kind == CMPCHART_LINES ? std::max(entries, 1) : 1;
    const int cats = std::max(bd->componentCount, 0);
    // One row more than there are categories, since row 0 stays unused. Bars and scatterplots keep
    // one value per category here and a second number beside it; lines keep one column per entry.
    CreateVarArray(&out->values, int(sizeof(double)), cats + 1, series);
    if (kind != CMPCHART_LINES) CreateVarArray(&out->second, int(sizeof(double)), cats + 1, 1);
    if (Leave(u, kSrcGroupValues)) return TopErr(u);
    for (int k = 0; k <= cats; ++k)
        for (int s = 0; s < series; ++s) {
            // Categories the breakdown never reaches stay without a value and are not drawn.
            Put(out->values, k, s, k ? Chart_NoValue() : 0.0f);
            if (out->second) Put(out->second, k, 0, 0.0f);
        }
    int k = 0, r = 0;
    // The second test guards the arrays should more components come than componentCount announced.
    // After the loop only r above 0 is a problem.
    while ((r = Tally_NextGroupComponent(bd)) == 0 && k < cats) {
        ++k;
        // With a single entry b has no value, so bars get no difference and a scatterplot no
        // point.
        const double a = bd->stats[0], b = entries > 1 ? bd->stats[1] : Chart_NoValue();
        if (kind == CMPCHART_BARS) {
            // Both sides must have a value: 4.2 and 3.7 give 0.5, while 4.2 against no value gives
            // no value rather than 4.2.
            const double d = Chart_IsNoValue(float(a)) || Chart_IsNoValue(float(b))
                                 ? double(Chart_NoValue())
                                 : a - b;
            Take(d, &out->lo, &out->hi);
            Put(out->values, k, 0, d);
            // The larger of the two groups' counts, so 40 and 55 give 55; largest keeps the
            // highest of these over all categories.
            const double base = std::max(bd->counts[0], entries > 1 ? bd->counts[1] : 0.0);
            out->largest = std::max(out->largest, float(base));
            Put(out->second, k - 1, 0, base);
        } else if (kind == CMPCHART_SCATTER) {
            // The first entry runs along axis 0 and the second along axis 1, so each needs a range
            // of its own.
            Take(a, &out->lo, &out->hi);
            Take(b, &out->lo2, &out->hi2);
            Put(out->values, k, 0, a);
            Put(out->second, k, 0, b);
        } else {
            for (int s = 0; s < series; ++s) {
                Put(out->values, k, s, bd->stats[s]);
                Take(bd->stats[s], &out->lo, &out->hi);
            }
        }
    }
    if (r > 0) return r;
    return Leave(u, kSrcGroupValues);
}

// Walks the crosstab's columns as categories and the item's rows as lines. The number of lines is
// known only once the first column's item has begun, so the value array is made inside the loop.
int CmpChart_LineValues(FIGURE* fig, FIG_CALC* calc, TILE_REF* ref, CMP_VALUES* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLineValues)) return TopErr(u);
    if (!fig) return Fail(u, kSrcLineValues, 0xD003);
    if (!calc || !out) return Fail(u, kSrcLineValues, 0xD001);
    if (!ValidTile(ref)) return Fail(u, kSrcLineValues, 0xD005);
    out->lo = 1.0e38f;
    out->hi = -1.0e38f;
    const int cols = calc->colCount;
    CreateVarArray(&out->labels, kLabelSize, std::max(cols, 1));
    if (Leave(u, kSrcLineValues)) return TopErr(u);
    const uint32_t word = fig->item.stat.stats;
    // One frequency word picks the row's own figure (the first of them
    // when several are set).
    const uint32_t rowWord = word & kRowWords ? (word & kRowWords) & (~(word & kRowWords) + 1) : 0;
    uint8_t* notes = Fig_GetNoteCodes(ref);
    int series = 0, col = 0, r = Tally_ResetFigCalc(calc);
    while (r == 0 && (r = Tally_NextFigColumn(calc)) == 0 && col < cols) {
        ++col;
        TALLY_ITEM t{};
        // Ends the item however the pass through the loop is left, including the returns for
        // problems. It is declared before Tally_BeginItem, so it also runs when that call fails.
        struct End {
            TALLY_ITEM* t;
            ~End() { Tally_EndItem(t); }
        } end{&t};
        if (int p = Tally_BeginItem(&t, fig->type, &fig->item, calc, notes, 0, 1)) return p;
        if (col == 1) {
            // Fixed by the first column: further rows in later columns are not read, and missing
            // ones stay without a value.
            series = t.answerRows;
            if (series < 1) return 42;
            if (series > kCmpChartMaxLines) return 68;
            CreateVarArray(&out->values, int(sizeof(double)), cols + 1, series);
            if (Leave(u, kSrcLineValues)) return TopErr(u);
            for (int k = 0; k <= cols; ++k)
                for (int s = 0; s < series; ++s)
                    Put(out->values, k, s, k ? Chart_NoValue() : 0.0f);
        }
        int row = 0, q = 0;
        while (row < series && (q = Tally_NextItemRow(&t, 0, 1)) == 0) {
            double v = 0;
            // rowWord holds at most one bit: from 0x180000 the mask with its own negative leaves
            // 0x80000, so the count is taken. 0 means no frequency word is set and the statistic
            // is asked for instead.
            switch (rowWord) {
            case 0x40000u:
                v = t.percent;
                break;
            case 0x80000u:
                v = t.count;
                break;
            case 0x100000u:
                v = t.cumPercent;
                break;
            case 0x200000u:
                v = t.cumCount;
                break;
            default:
                v = t.rowEntry ? Tally_GetStat(t.rowEntry, word, fig->item.stat.boxes,
                                               calc->part1Pos, calc->part2Pos)
                               : Chart_NoValue();
            }
            // A frequency without a value is drawn as 0, keeping its line unbroken; a statistic
            // without one stays a gap.
            if (rowWord && Chart_IsNoValue(float(v))) v = 0;
            Put(out->values, col, row, v);
            Take(v, &out->lo, &out->hi);
            ++row;
            // Rows after the last answer are not drawn as lines, even if series has room for them.
            if (t.flags & TI_LAST_ANSWER) break;
        }
        if (q > 0) return q;
        // Labels count from 0, so column 1 goes to cell 0 although its values are in row 1.
        if (auto* p = static_cast<char*>(VARARRAY1::GetValPtr(out->labels, col - 1)))
            std::snprintf(p, kLabelSize, "%.199s", calc->headTexts[0]);
    }
    if (r > 0) return r;
    // No column at all is the same problem as an item without rows.
    if (col == 0) return 42;
    return Leave(u, kSrcLineValues);
}

int CmpChart_Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                    DOCUMENT* doc, int* need) {
    // A figure of these types in a tile of another kind has no chart parts
    // to lay out: it shows "Unsupported combination or setup".
    if (fig && pp && doc && ValidTile(ref) && !Pending(U())) {
        // Reached only with complete arguments; otherwise ChartRows_Layout below reports what is
        // missing under its own code.
        const int kind = Tile_GetKind(ref);
        if (kind != TILE_KIND_FIG_CMPGRP && kind != TILE_KIND_FIG_LINE) return 73;
    }
    return ChartRows_Layout(kSrcLayout, fig, pp, ref, doc,
                            [&] { return Layout(fig, pp, width, columns, ref, doc, need); });
}

// Paints the graph without its legend, for paper and HTML alike. It relies on the axis data a
// finished layout left in the tile. legendMode may be null when the caller does not need the mode.
int CmpChart_PaintGraph(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref, DOCUMENT* doc,
                        int* legendMode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGraph)) return TopErr(u);
    if (!fig) return Fail(u, kSrcGraph, 0xD003);
    if (!pp || !doc) return Fail(u, kSrcGraph, 0xD001);
    if (!ValidTile(ref)) return Fail(u, kSrcGraph, 0xD005);
    // The same style as in Layout, so the painted text matches what was laid out.
    FigCols_SelectStyle(pp, ref);
    pp->UseHalfPtPen();
    Gathered g;
    if (int p = g.Run(fig, ref, doc)) return p;
    if (legendMode) *legendMode = LegendMode(g.kind, ref);
    if (int p = PaintGathered(fig, pp, x, y, ref, doc, g)) return p;
    return Leave(u, kSrcGraph);
}

// Paints the axes, then each category's grid line with its points, then the category labels.
// Upright charts (option 2 is 1) run their categories to the right, the others downwards.
int CmpChart_PaintLines(FIGURE* fig, const CMP_PAINT* p) {
    MORVELL_UTIL* u = U();
    if (BadPaint(u, kSrcLines, fig, p)) return TopErr(u);
    PRINTPAINT* pp = p->painter;
    TILE_REF* ref = p->ref;
    const CMP_VALUES& d = *p->data;
    if (!d.values || !d.labels) return Fail(u, kSrcLines, 0xD001);
    const TXSTY_RCD* style = StyleOf(ref);
    // Offset of the axes' corner within the chart, set by layout; without it the chart cannot be
    // placed.
    const int32_t* o = Fig_GetAxisLblData(ref, 0);
    if (Leave(u, kSrcLines) || !o) return Pending(u) ? TopErr(u) : Fail(u, kSrcLines, 0xD011);
    const int l = pp->lineHeight;
    const int x0 = p->x + o[0], y0 = p->y + o[1];
    const int a = Fig_GetAxisLblShort14(ref, 0);
    const float lo = Fig_GetAxisLblFloat1(ref, 0), hi = Fig_GetAxisLblFloat2(ref, 0);
    // Twips per unit: an axis of 5000 from 1 to 5 gives 1250, so a value of 4 lies 3750 from the
    // corner. Equal ends give 0 instead of a division by zero, which puts the points on the axis.
    const double s = hi != lo ? a / double(hi - lo) : 0;
    const bool vertical = Fig_GetChartOpt2(ref) == 1;
    ChartAxis_Paint2D(fig, pp, x0, y0, ref, 0, p->title0, p->title1, style);
    if (Leave(u, kSrcLines)) return TopErr(u);
    const int cats = d.values->nA - 1, series = d.values->nB;
    const int c = Fig_GetAxisLblShort12(ref, 0);
    if (!vertical) Line(pp, x0, y0, x0, y0 - c);
    // Upright charts have their first category on the axis itself; the others start one line
    // height below the top.
    int at = vertical ? x0 : y0 - c + l;
    // With a line height of 240 the categories are 672 apart upright and 576 otherwise.
    const int step = vertical ? int(2.8 * l) : int(2.4 * l);
    // The last point of each line, since the loop goes category by category and must join every
    // series to its own past.
    std::vector<POINT> prev(static_cast<size_t>(series), POINT{0, 0});
    std::vector<bool> had(static_cast<size_t>(series), false);
    for (int k = 1; k <= cats && !Pending(u); ++k, at += step) {
        if (vertical)
            Line(pp, at, y0 - a, at, y0);
        else
            Line(pp, x0 - l / 4, at, x0 + a, at);
        for (int n = 1; n <= series; ++n) {
            const float v = Get(d.values, k, n - 1);
            if (Chart_IsNoValue(v)) {
                // A missing value breaks the line: the next point gets its marker but no segment
                // back across the gap.
                had[size_t(n - 1)] = false;
                continue;
            }
            const POINT pt =
                vertical ? POINT{at, int(y0 - (v - lo) * s)} : POINT{int((v - lo) * s + x0), at};
            // Lives for this one point, so segment and marker share the colour and the half-point
            // pen is back before the next grid line.
            SeriesPen pen(pp, n);
            if (had[size_t(n - 1)])
                Line(pp, prev[size_t(n - 1)].x, prev[size_t(n - 1)].y, pt.x, pt.y);
            Legend_DrawMarker(pp, pt.x, pt.y, n - 1);
            prev[size_t(n - 1)] = pt;
            had[size_t(n - 1)] = true;
        }
    }
    const bool catTitle = p->title1 && *p->title1;
    if (vertical)
        ChartAxis_PaintCatLabels(fig, pp, x0 - (Fig_GetChartOpt5(ref) == 1 ? l / 2 : 0), y0, ref, 0,
                                 d.labels, catTitle, style);
    else
        ChartAxis_PaintCatLabels(fig, pp, x0, y0 - c + l / 2, ref, 0, d.labels, catTitle, style);
    return Leave(u, kSrcLines);
}

// Each category is one point, first entry across and second entry up. It is a square in the
// category's fill or, without colour dots, the category's label text.
int CmpChart_PaintScatter(FIGURE* fig, const CMP_PAINT* p) {
    MORVELL_UTIL* u = U();
    if (BadPaint(u, kSrcScatter, fig, p)) return TopErr(u);
    PRINTPAINT* pp = p->painter;
    TILE_REF* ref = p->ref;
    const CMP_VALUES& d = *p->data;
    if (!d.values || !d.second) return Fail(u, kSrcScatter, 0xD001);
    const TXSTY_RCD* style = StyleOf(ref);
    const int32_t* o = Fig_GetAxisLblData(ref, 0);
    if (Leave(u, kSrcScatter) || !o) return Pending(u) ? TopErr(u) : Fail(u, kSrcScatter, 0xD011);
    const int l = pp->lineHeight;
    const int x0 = p->x + o[0], y0 = p->y + o[1];
    const int gw = Fig_GetAxisLblShort14(ref, 0), gh = Fig_GetAxisLblShort14(ref, 1);
    const float lo0 = Fig_GetAxisLblFloat1(ref, 0), hi0 = Fig_GetAxisLblFloat2(ref, 0);
    const float lo1 = Fig_GetAxisLblFloat1(ref, 1), hi1 = Fig_GetAxisLblFloat2(ref, 1);
    ChartAxis_Paint2D(fig, pp, x0, y0, ref, 0, p->title0, nullptr, style);
    ChartAxis_Paint2D(fig, pp, x0, y0, ref, 1, p->title1, nullptr, style);
    if (Leave(u, kSrcScatter)) return TopErr(u);
    pp->UseHalfPtPen();
    // Three points draw only the top and right sides; the two axes already form the left and
    // bottom ones.
    POINT frame[3] = {{x0, y0 - gh}, {x0 + gw, y0 - gh}, {x0 + gw, y0}};
    pp->Polyline(frame, 3, 0);
    if (fig->groups && (fig->groups->flags & FIGGRP_QUADRANTS)) {
        // The quadrants meet at the middle of the axes, not at a mean of the values.
        Line(pp, x0, y0 - gh / 2, x0 + gw, y0 - gh / 2);
        Line(pp, x0 + gw / 2, y0 - gh, x0 + gw / 2, y0);
    }
    const bool dots = Fig_GetK11Bit3(ref) == 1;
    const int cats = d.values->nA - 1;
    for (int k = 1; k <= cats && !Pending(u); ++k) {
        const float xv = Get(d.values, k, 0), yv = Get(d.second, k, 0);
        // A point needs both values, and an axis with equal ends would divide by zero below.
        if (Chart_IsNoValue(xv) || Chart_IsNoValue(yv) || hi0 == lo0 || hi1 == lo1) continue;
        // With an axis from 1 to 5 and 5000 long, a value of 3 lands 2500 right of the corner. py
        // is subtracted because y grows down the page.
        const int px = int(x0 + (xv - lo0) * gw / (hi0 - lo0));
        const int py = int(y0 - (yv - lo1) * gh / (hi1 - lo1));
        if (dots) {
            // A square about one line height across, centred on the point, with k as its fill
            // number.
            const FIG_FILLRECT f{pp, px - l / 2, py - l / 2, px + l / 2, py + l / 2, 0, k, 0, 1};
            FigDraw_FillRect(&f);
        } else if (d.labels) {
            // Moved up a third of a line so that the text sits about level with the point.
            pp->TextOutA(Text(d.labels, k - 1), POINT{px, py - l / 3}, 1);
        }
    }
    return Leave(u, kSrcScatter);
}

int CmpChart_Paint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!fig) return Fail(u, kSrcPaint, 0xD003);
    if (!pp || !doc) return Fail(u, kSrcPaint, 0xD001);
    if (!ValidTile(ref)) return Fail(u, kSrcPaint, 0xD005);
    const FIG_LAYOUT* lay = Lay(ref);
    FIG_FRAME frame{};
    int x = 0, y = 0;
    FigDraw_GetBodyFrame(ref, doc, columns, pitch, &frame, &x, &y);
    const int32_t* size = Fig_GetChartPartData(ref);
    if (Leave(u, kSrcPaint) || !size) return Leave(u, kSrcPaint);
    // The chart is placed as one block, so it belongs to a single page and other pages have
    // nothing to paint.
    if (FigPlace_Page(lay->bodyPlace) != pp->page) return 0;
    int mode = 0;
    if (int p = CmpChart_PaintGraph(fig, pp, x, y, ref, doc, &mode)) return p;
    // mode comes from the graph just painted, so the legend uses the same letters or marks as the
    // chart.
    if (Fig_GetChartValue1(ref) > 0) {
        const int left = frame.x0 + (x - frame.x0);
        const LEGEND_PAINT lp{
            pp,  left, y + size[1] + kCmpChartLegendGap, left + lay->width, lay->endBottom, ref,
            doc, mode};
        if (int p = Legend_Paint(fig, &lp)) return p;
    }
    return Leave(u, kSrcPaint);
}

namespace {

// Carries the arguments through the writer's untyped context pointer; it sits on the stack of
// CmpChart_WriteHtml, which outlasts the call.
struct HtmlPaint {
    FIGURE* fig;
    TILE_REF* ref;
    DOCUMENT* doc;
};
int PaintForHtml(void* context, PRINTPAINT* pp) {
    auto* h = static_cast<HtmlPaint*>(context);
    // No legend mode is asked for, because CmpChart_WriteHtml works it out before painting begins.
    return CmpChart_PaintGraph(h->fig, pp, 0, 0, h->ref, h->doc, nullptr);
}

} // namespace

int CmpChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level,
                       const char* imagePrefix) {
    // The writer checks the figure, the output and the tile; the chart's
    // size is read only from a tile that can have one.
    const int32_t* size =
        fig && out && doc && ValidTile(ref) && !Tile_GetUpdFlags(ref) && !Pending(U())
            ? Fig_GetChartPartData(ref)
            : nullptr;
    HtmlPaint ctx{fig, ref, doc};
    // Without a size the legend is off and the picture is 0 by 0; those values are placeholders
    // until the writer refuses the call under kSrcHtml.
    return ChartHtml_WriteSingle(kSrcHtml, fig, out, ref, doc, level, imagePrefix,
                                 fig && size && Fig_GetChartValue1(ref) > 0,
                                 fig ? LegendMode(KindOf(fig), ref) : 0, size ? size[0] : 0,
                                 size ? size[1] : 0, PaintForHtml, &ctx, "Compare group");
}
