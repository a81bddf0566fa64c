/*
 * Collects, lays out and paints the bar charts of a figure. The collector runs the item tally over
 * the columns of a calculation, keeps the bars as doubles and then turns them into arrays by graph
 * and bar, where a graph is either one column or one item row. Layout and painting each build
 * their own Pass and collect again; what they share is the tile, into which layout writes the axis
 * data, the row entries and the pitch. Painting reads those back, so a tile must have been laid
 * out first. One graph is painted as axis, bars, category labels and then the line of the whole
 * group, in that order, because later parts lie over earlier ones.
 */
#include "report_render/barchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/intl.h"
#include "project/doc.h"
#include "project/project.h"
#include "report/banner.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figdraw_note.h"
#include "report/figure.h"
#include "report/itemref.h"
#include "report/qgroup.h"
#include "report/rptlbl.h"
#include "report/tally_item.h"
#include "report_render/chart_axis.h"
#include "report_render/chart_rows.h"
#include "report_render/fig_cols.h"
#include "report_render/fig_iter.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "util/textwrap.h"

using namespace rrutil;

namespace {

// Step codes given to Refuse, Fail and Leave. The two bar directions have their own, which
// DrawBody, shared by both, takes as an argument.
constexpr uint16_t kSrcLayout = 0x62C1;
constexpr uint16_t kSrcPaint = 0x62C2;
constexpr uint16_t kSrcGraph = 0x62C3;
constexpr uint16_t kSrcCollect = 0x62CA;
constexpr uint16_t kSrcHBar = 0x62D2;
constexpr uint16_t kSrcVBar = 0x62D3;

// Bytes in one slot of the label and caption arrays, closing zero included, so a longer text is
// cut to 199 bytes.
constexpr int kLabelSize = 200;
// The statistics drawn as a range around the bar's value.
constexpr uint32_t kRangeStats = 0x3E080;

// A fraction of the line height, cut to whole units: with l = 240, 0.9 gives 216 and 0.2598 gives
// 62 (from 62.35).
int Of(int l, double f) {
    return int(l * f);
}

// Null when there is no project or it has no text style list; the result is passed on to the axis
// code unchecked.
const TXSTY_RCD* StyleOf(const TILE_REF* ref) {
    PROJECT* p = Proj_Get();
    auto* list = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    return list ? TxSty_GetRcd(list, Fig_GetTextStyle(ref)) : nullptr;
}

FIG_LAYOUT* Lay(const TILE_REF* ref) {
    return ref && ref->rhead ? ref->rhead->layouts : nullptr;
}

// Both are needed: the valid bit in the kind word and a layout record that can be reached through
// the head.
bool ValidTile(const TILE_REF* ref) {
    return ref && (ref->kindWord & TILE_REF_VALID) && Lay(ref);
}

void Put(VARARRAY1* a, int i, const std::string& s) {
    if (auto* p = static_cast<char*>(VARARRAY1::GetValPtr(a, i)))
        std::snprintf(p, kLabelSize, "%s", s.c_str());
}
// The values are kept in double, as the tallies give them (the arrays are
// only 4-byte aligned).
void Put(VARARRAY2* a, int i, int j, double v) {
    if (void* p = VARARRAY2::GetValPtr(a, i, j)) std::memcpy(p, &v, sizeof v);
}
// A slot that can't be reached reads as "no value", so callers test for one thing, whether the
// array, the index or the tally came up empty.
double Get(VARARRAY2* a, int i, int j) {
    double v = Chart_NoValue();
    if (const void* p = VARARRAY2::GetValPtr(a, i, j)) std::memcpy(&v, p, sizeof v);
    return v;
}
const char* Text(VARARRAY1* a, int i) {
    auto* p = static_cast<const char*>(VARARRAY1::GetValPtr(a, i));
    return p ? p : "";
}

// A missing entry or a statistic of 0 gives "no value" instead of reaching the tally call.
double Stat(TALLY_ENTRY* e, uint32_t stat, int boxes, const FIG_CALC* c) {
    return e && stat ? Tally_GetStat(e, stat, boxes, c->part1Pos, c->part2Pos) : Chart_NoValue();
}

// One bar of one column as the item tally gives it.
struct Bar {
    // The value, the half width of its range and the count behind it. They start at 0, which a
    // frequency bar with an empty base keeps.
    double v = 0, m = 0, n = 0;
    std::string label, code;
};
// The bars of one calculation column in row order. The whole is the statistic of the entire group
// and stays "no value" in frequency charts.
struct Column {
    std::vector<Bar> bars;
    double whole = Chart_NoValue();
    std::string label, code;
};

// The statistic a bar shows and the one drawn as its range (0 none).
void PickStats(uint32_t stats, uint32_t* value, uint32_t* range) {
    // Each pick isolates the lowest set bit by x & (~x + 1). If s is 0x2006, the value is 0x2 and
    // the range 0x2000; if s is 0, both are 0.
    const uint32_t s = stats & ~uint32_t(TS_FREQ_DISPLAY);
    uint32_t main = s & ~kRangeStats;
    // With nothing but range statistics chosen, the lowest becomes the value: 0x2080 gives 0x80 as
    // value and 0x2000 as range.
    if (!main) main = s;
    *value = main & (~main + 1);
    // The value's own bit is taken out, or a statistic could be drawn as the range around itself.
    const uint32_t r = s & kRangeStats & ~*value;
    *range = r & (~r + 1);
}

// Starts inside out, so lo > hi afterwards means that no value was taken; the collector uses this
// to find a chart with nothing to show.
struct Extent {
    double lo = 1.0e38, hi = -1.0e38;
    void Take(double v) {
        if (Chart_IsNoValue(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

} // namespace

// Frees the arrays and nulls their pointers, so a second call does no harm. The plain number
// fields are left as they are.
void BarChart_FreeData(BAR_DATA* d) {
    if (!d) return;
    MORVELL_UTIL* u = U();
    // The pointer comes in by reference so that the null reaches the structure's own field.
    auto free = [&](auto*& a) {
        if (a) u->ShoFree(reinterpret_cast<void**>(&a));
        a = nullptr;
    };
    free(d->labels);
    free(d->values);
    free(d->ranges);
    free(d->counts);
    free(d->captions);
}

// Counted from the labels, since the values array has one slot more than there are bars.
int BarChart_Bars(const BAR_DATA* d) {
    return d && d->labels ? d->labels->nCount : 0;
}
int BarChart_Graphs(const BAR_DATA* d) {
    return d && d->values ? d->values->nB : 0;
}
// Both numbers count from 1. Slot 0 of the first dimension holds the whole group's value, so j = 0
// reads that; c is moved down to the array's zero base.
double BarChart_Value(const BAR_DATA* d, int j, int c) {
    return d ? Get(d->values, j, c - 1) : Chart_NoValue();
}

// Fills the data for one tile. Returns 0, the tally's own positive code, 41 when there is no
// statistic to show, 42 when there are no bars or no values, or the pending error. A nonzero
// layout asks for full labels.
int BarChart_Collect(FIGURE* fig, FIG_CALC* calc, TALLY_ITEM* tally, TILE_REF* ref, int layout,
                     BAR_DATA* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCollect)) return TopErr(u);
    if (!fig) return Fail(u, kSrcCollect, 0xD003);
    if (!calc || !out) return Fail(u, kSrcCollect, 0xD001);
    if (!ValidTile(ref)) return Fail(u, kSrcCollect, 0xD005);
    // The old arrays are freed first, so out must hold nulls or an earlier result on entry, not
    // raw memory.
    BarChart_FreeData(out);
    *out = BAR_DATA{};
    TALLY_ITEM local{};
    TALLY_ITEM& t = tally ? *tally : local;
    FIG_ITEM* item = &fig->item;
    const uint32_t stats = item->stat.stats;
    const bool marked = Fig_HasGroupStatRows(fig);
    const bool statMode = marked || !(stats & TS_FREQ_DISPLAY);
    // A statistic of the item itself yields one bar a column, so the tile is switched to a graph
    // for each item row. This must come before the bit is read on the next line.
    if (statMode && !marked) Fig_SetK8Bit1(ref, 1);
    const bool eachGraph = Fig_GetK8Bit1(ref) != 0;
    // Layout gets the full labels; painting gets the short codes when option 5 is off, which is
    // also the setting under which Layout may reserve room for a legend.
    const bool coded = !layout && Fig_GetChartOpt5(ref) == 0;
    const bool diffs = Fig_GetK8Bit0(ref) != 0;
    uint32_t valueStat = 0, rangeStat = 0;
    PickStats(stats, &valueStat, &rangeStat);
    const bool twoSided = statMode && valueStat && rangeStat;
    uint8_t* notes = Fig_GetNoteCodes(ref);
    if (Leave(u, kSrcCollect)) return TopErr(u);

    std::vector<Column> cols;
    Extent range;
    double largest = 0;
    int r = Tally_ResetFigCalc(calc);
    // In this loop and the row loop below, 0 means go on, a negative code is the normal end and a
    // positive one is an error to hand back.
    while (r == 0 && (r = Tally_NextFigColumn(calc)) == 0) {
        // The previous column's item is ended here and not at the foot of the loop, so a caller's
        // tally stays open on the last column and Pass::Begin can read its texts for the titles.
        Tally_EndItem(&t);
        if (int p = Tally_BeginItem(&t, fig->type, item, calc, notes, 0, 1)) {
            Tally_EndItem(&t);
            return p;
        }
        // Taken from the first column and used for the whole chart.
        if (cols.empty()) out->reversed = Tally_ItemReversed(&t);
        if (!statMode && t.rowEntry)
            if (int p = Tally_CheckFreqs(t.rowEntry)) return p;
        if (statMode && (!valueStat || t.statRows < 1)) return 41;
        Column col;
        col.label = calc->headTexts[0];
        col.code = calc->legend;
        const int boxes = int(item->stat.boxes);
        if (statMode && t.groupEntry) col.whole = Stat(t.groupEntry, valueStat, boxes, calc);
        bool first = true;
        int q = 0;
        while ((q = Tally_NextItemRow(&t, 0, 0)) == 0) {
            Bar b;
            if (statMode) {
                // The tally may give rows for several statistics; those other than the chosen
                // value are passed over, so each item makes one bar.
                if (t.stat != valueStat) continue;
                TALLY_ENTRY* e = t.rowEntry;
                b.v = Stat(e, valueStat, boxes, calc);
                // Differences from the whole group: a row of 3.8 against a whole of 3.5 becomes
                // 0.3. The whole group's own row is left out of this, or it would come to 0.
                if (diffs && t.groupEntry && e != t.groupEntry && !Chart_IsNoValue(b.v) &&
                    !Chart_IsNoValue(col.whole))
                    b.v -= col.whole;
                if (twoSided) {
                    b.m = Stat(e, rangeStat, boxes, calc);
                    if (!Chart_IsNoValue(b.v) && !Chart_IsNoValue(b.m)) {
                        // Both ends of the range count for the axis, so 3.5 with a half width of
                        // 0.4 takes in 3.1 and 3.9.
                        range.Take(b.v - b.m);
                        range.Take(b.v + b.m);
                    } else {
                        b.m = 0;
                    }
                } else {
                    range.Take(b.v);
                }
                b.n = Stat(e, TS_ANSWERED, boxes, calc);
                largest = std::max(largest, Chart_IsNoValue(b.n) ? 0.0 : b.n);
                const double total = Stat(e, TS_TOTAL, boxes, calc);
                // Totals count as well as answered counts; Layout uses the largest to measure how
                // wide a count text can get.
                if (!Chart_IsNoValue(total)) largest = std::max(largest, total);
                if (marked) {
                    // Component 255 has no item text to look up and takes report label 8 instead.
                    // Any other component whose text is missing gets an empty label.
                    const char* ct = t.componentItem == 255
                                         ? nullptr
                                         : QGroup_GetItemText(t.group, t.componentItem);
                    char whole[kLabelSize] = "";
                    if (t.componentItem == 255)
                        RptLbl_GetText(RptLbl_ProjectSet(), 8, whole, 1, nullptr);
                    b.label = ct ? ct : whole;
                    // At most three characters are read, so the legend field needs no closing zero
                    // when it is full.
                    b.code = std::string(t.legend, strnlen(t.legend, 3));
                } else {
                    b.label = t.itemText;
                    b.code = t.rowText;
                }
                // Captions of graphs that are item rows: the statistic.
                if (eachGraph && !marked) b.code = t.rowText;
            } else {
                // In a frequency chart the bars are the rows with statistic 0; the others are
                // skipped.
                if (t.stat != 0) continue;
                // Checked on the first row kept of each column, since the flag is the same
                // question for the rest. An item with multiple answers adds note 5.
                if (first && t.rowEntry && (t.rowEntry->flags & TALLY_MULTI))
                    if (int p = FigDraw_AddNoteLabel(notes, 5)) return p;
                // A base under 0.5 counts as empty: the bar stays at 0 and adds nothing to the
                // extent. If that holds for every bar, the extent stays inside out and the result
                // is 42.
                if (t.base >= 0.5) {
                    b.v = Chart_IsNoValue(t.percent) ? 0.0 : t.percent;
                    b.n = t.count;
                    largest = std::max(largest, t.count);
                    range.Take(b.v);
                }
                b.label = t.rowText;
                // Without a legend code the row's text serves as the code too.
                b.code = t.legend[0] ? std::string(t.legend, strnlen(t.legend, 3)) : t.rowText;
            }
            first = false;
            col.bars.push_back(b);
            // A statistic tally of its own item has one bar a column.
            if (statMode && !marked) break;
        }
        if (q > 0) return q;
        if (Pending(u)) return Leave(u, kSrcCollect);
        cols.push_back(std::move(col));
    }
    if (r > 0) return r;
    if (Pending(u)) return Leave(u, kSrcCollect);

    const int nCols = int(cols.size());
    // The first column sets the number of rows; a later column with fewer is filled up below.
    const int nRows = nCols ? int(cols[0].bars.size()) : 0;
    // With 3 columns and 5 rows, graphs by item row give 5 graphs of 3 bars, and graphs by column
    // give 3 graphs of 5 bars.
    const int graphs = eachGraph ? nRows : nCols;
    const int bars = eachGraph ? nCols : nRows;
    if (graphs < 1 || bars < 1) return 42;
    if (range.lo > range.hi) return 42;
    CreateVarArray(&out->labels, kLabelSize, bars);
    // One slot more than the bars: slot 0 is for the whole group, bar j goes to slot j. Ranges and
    // counts have no such slot and start at bar 1.
    CreateVarArray(&out->values, int(sizeof(double)), bars + 1, graphs);
    // Ranges, counts and captions are made when needed. A null array is itself the sign, to the
    // loops below and to painting, that there is nothing of that kind.
    if (twoSided) CreateVarArray(&out->ranges, int(sizeof(double)), bars, graphs);
    if (Fig_GetChartCounts(ref)) CreateVarArray(&out->counts, int(sizeof(double)), bars, graphs);
    if (eachGraph) CreateVarArray(&out->captions, kLabelSize, graphs);
    if (Pending(u)) return Leave(u, kSrcCollect);
    for (int g = 0; g < graphs; ++g) {
        // The whole belongs to one column, so it has no single value when a graph runs across the
        // columns.
        Put(out->values, 0, g, eachGraph ? Chart_NoValue() : cols[size_t(g)].whole);
        for (int j = 0; j < bars; ++j) {
            // Swaps the indexes back to column and row, the order in which the bars were gathered.
            const int c = eachGraph ? j : g, row = eachGraph ? g : j;
            const std::vector<Bar>& rows = cols[size_t(c)].bars;
            Bar b;
            // A row that this column lacks becomes "no value", which is painted as "na", and not a
            // bar of height 0.
            if (size_t(row) < rows.size())
                b = rows[size_t(row)];
            else
                b.v = Chart_NoValue();
            Put(out->values, j + 1, g, b.v);
            if (out->ranges) Put(out->ranges, j, g, b.m);
            if (out->counts) Put(out->counts, j, g, b.n);
        }
    }
    // Row labels are read from the first column alone, which relies on all columns giving their
    // rows in the same order.
    for (int j = 0; j < bars; ++j) {
        if (eachGraph)
            Put(out->labels, j, coded ? cols[size_t(j)].code : cols[size_t(j)].label);
        else
            Put(out->labels, j,
                coded ? cols[0].bars[size_t(j)].code : cols[0].bars[size_t(j)].label);
    }
    for (int g = 0; eachGraph && g < graphs; ++g) {
        const Bar& b = cols[0].bars[size_t(g)];
        // For a statistic of the item itself the code holds the row text, which names the
        // statistic; the label there would repeat the item.
        Put(out->captions, g, statMode && !marked ? b.code : b.label);
    }
    out->minimum = range.lo;
    out->maximum = range.hi;
    out->largestCount = largest;
    out->statMode = statMode ? 1 : 0;
    // The line for the whole group makes sense only where each graph is a column and the bars show
    // the values themselves, not differences from that whole.
    out->whole = marked && !eachGraph && !diffs ? 1 : 0;
    return Leave(u, kSrcCollect);
}

// Finds the title of the category axis and returns whether there is one; out is emptied first and
// needs kBarTitleSize bytes. With option 5 off there is none.
bool BarChart_CatTitle(FIGURE* fig, const TALLY_ITEM* t, const FIG_CALC* calc, TILE_REF* ref,
                       char* out) {
    if (!out) return false;
    out[0] = 0;
    if (!fig || !ref || Fig_GetChartOpt5(ref) == 0) return false;
    // Gives false for a null or empty text, as out then stays empty.
    auto put = [&](const char* s) {
        if (s && *s) std::snprintf(out, kBarTitleSize, "%s", s);
        return out[0] != 0;
    };
    const bool groupXtab = calc && calc->mode == FIGCALC_GROUP_COLUMNS && calc->group;
    // Graphs by item row have the columns as bars, so the title names what makes the columns: the
    // group, the project banner or the question in the figure's own banner.
    if (fig->type == FIG_TYPE_BAR && Fig_GetK8Bit1(ref)) {
        if (groupXtab) return put(calc->group->name);
        if (!fig->ownBanner) {
            const BANNER* b =
                fig->banner ? BannerList_Get(BannerList_ProjectList(), fig->banner) : nullptr;
            return put(b ? b->name : nullptr);
        }
        // An own banner of fewer than two items gives no title.
        if (Banner_Count(fig->ownBanner) >= 2) {
            const BANNER_ITEM* i = Banner_GetItem(fig->ownBanner, 1);
            return put(i ? ItemRef_GetText(&i->part1) : nullptr);
        }
        return false;
    }
    // From here the bars are item rows, so the title is the item's text, or the group's name when
    // the rows are the group's members.
    const bool statTally = Fig_HasGroupStatRows(fig);
    if (!statTally && !groupXtab) return put(t ? t->itemText : nullptr);
    if (statTally && t && t->group) return put(t->group->name);
    return false;
}

// Percentages take report label 10, statistics the item's text. The data must already be
// collected, as its mode decides.
void BarChart_ValueTitle(const BAR_DATA* d, const char* itemText, char* out) {
    out[0] = 0;
    if (d && d->statMode) {
        std::snprintf(out, kBarTitleSize, "%s", itemText ? itemText : "");
        return;
    }
    RptLbl_GetText(RptLbl_ProjectSet(), 10, out, 1, nullptr);
}

namespace {

// What both passes make: the calculation, the item tally and the data.
struct Pass {
    FIG_CALC* calc = nullptr;
    TALLY_ITEM tally{};
    BAR_DATA data;
    FIG_ITER* iter = nullptr;
    char valueTitle[kBarTitleSize] = "";
    char catTitle[kBarTitleSize] = "";
    bool hasCatTitle = false;
    // Runs on every way out of both passes, so they can return early without cleaning up. The
    // iterator and the tally were begun on the calculation, which is why it is freed last.
    ~Pass() {
        if (iter) {
            FigIter_End(iter);
            delete iter;
        }
        Tally_EndItem(&tally);
        BarChart_FreeData(&data);
        Tally_FreeFigCalc(&calc);
    }
    // The order matters: collecting needs the calculation, and the titles need the collected mode
    // and the tally that collecting leaves open.
    int Begin(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, int layout) {
        if (int p = Tally_NewFigCalc(&calc, fig, doc, ref, 1)) return p;
        if (int p = BarChart_Collect(fig, calc, &tally, ref, layout, &data)) return p;
        BarChart_ValueTitle(&data, tally.itemText, valueTitle);
        hasCatTitle = BarChart_CatTitle(fig, &tally, calc, ref, catTitle);
        return 0;
    }
    // The column iterator of separate graphs.
    int Columns(FIGURE* fig, TILE_REF* ref, PRINTPAINT* pp) {
        // Stored before it is begun, so the destructor ends and deletes it even when beginning
        // fails.
        iter = new FIG_ITER;
        return FigIter_Begin(iter, fig, ref, pp, calc, 0);
    }
};

bool Crosstabbed(const FIGURE* fig, const FIG_CALC* calc) {
    return (fig->flags & FIG_XTAB) || (calc && calc->mode == FIGCALC_GROUP_COLUMNS);
}

// Rows of graphs that are item rows: as many graphs a row as fit, each
// row's captions wrapped at the graph width.
int ArrangeRows(PRINTPAINT* pp, TILE_REF* ref, const BAR_DATA& d, int width, int graphW,
                int pitch) {
    MORVELL_UTIL* u = U();
    const int graphs = BarChart_Graphs(&d);
    // At least one graph a row, even if it is wider than the space; the inner limit keeps a pitch
    // of 0 from dividing.
    const int perRow = std::max(1, width / std::max(pitch, 1));
    // Rounded up: 7 graphs at 3 a row make 3 rows, the last starting at graph 7 and holding 1.
    const int rows = (graphs + perRow - 1) / perRow;
    const int l = pp->lineHeight;
    Fig_SizeRows(ref, 0, rows);
    Fig_SizeRows(ref, rows, -1);
    if (Pending(u)) return Leave(u, kSrcLayout);
    for (int k = 0; k < rows; ++k) {
        const int firstGraph = k * perRow + 1;
        const int n = std::min(perRow, graphs - firstGraph + 1);
        int lines = 0;
        for (int g = firstGraph; g < firstGraph + n; ++g) {
            FIG_WRAP w;
            POINT ext{0, 0};
            pp->TextWrap(Text(d.captions, g - 1), &w.w, &ext, std::max(graphW, 1), 1, 0, 0, 0,
                         nullptr, nullptr, nullptr);
            // The caption with the most lines sets the height for the whole row, so the graphs of
            // a row start level.
            lines = std::max(lines, w.w ? int(w.w->count) : 0);
        }
        Fig_SetRowEntryByte(ref, k, n);
        Fig_SetRowEntryValue(ref, k, firstGraph);
        Fig_SetRowEntryHeight(ref, k, lines * l);
    }
    Fig_SetValDispValue(ref, pitch);
    return Leave(u, kSrcLayout);
}

// Measures the chart and writes the result into the tile. Returns 0, -1 when a horizontal axis is
// longer than the width, or the code of the step that stopped it.
int Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref, DOCUMENT* doc,
           int* need) {
    MORVELL_UTIL* u = U();
    Pass pass;
    if (int p = pass.Begin(fig, doc, ref, 1)) return p;
    const BAR_DATA& d = pass.data;
    int length = Fig_GetAxisShort(ref, 0);
    // An unset length gets a default, shorter for crosstabs. It is stored at once, because
    // PaintGraph scales the bars by the stored length.
    if (length == -32767 || length <= 0) length = Crosstabbed(fig, pass.calc) ? 2500 : 4500;
    Fig_SetAxisLblShort14(ref, 0, length);
    const bool vertical = Fig_GetChartOpt2(ref) != 0;
    // Bars lying down have the value axis across the page, so its length is bound by the width;
    // upright ones use it as height.
    if (!vertical && length > width) return -1;

    FigCols_SelectStyle(pp, ref);
    const TXSTY_RCD* style = StyleOf(ref);
    Fig_SetAxisBit3(ref, 0, d.reversed);
    // Percentages, and statistics with a bit of 0x1800, use the percentage setting for decimals;
    // the rest use the other one.
    const bool pctDec = !d.statMode || (fig->item.stat.stats & 0x1800u);
    Fig_SetAxisBits4(ref, 0, pctDec ? Fig_GetOptBits6(ref) : Fig_GetOptBits9(ref));
    if (Pending(u)) return Leave(u, kSrcLayout);
    int32_t size[2] = {0, 0};
    const int height = doc->paperHeight - doc->margin[2] - doc->margin[3];
    if (int p = ChartAxis_LayoutBars(fig, pp, d.minimum, d.maximum, d.largestCount, width, height,
                                     ref, size, pass.valueTitle,
                                     pass.hasCatTitle ? pass.catTitle : nullptr, d.labels, style))
        return p;
    if (int r = ChartRows_FitGraph(kSrcLayout, ref, width, size, need)) return r;

    // Graphs in rows.
    int pitch = size[0] + kBarGraphGap;
    if (Fig_GetK8Bit1(ref)) {
        if (int p = ArrangeRows(pp, ref, d, width, size[0], pitch)) return p;
    } else {
        if (int p = pass.Columns(fig, ref, pp)) return p;
        char t[64];
        // The largest count and 100 with its percent sign, formatted with the tile's decimals,
        // serve as samples for the widest texts the columns must hold.
        Intl_FmtFixed(t, sizeof t, d.largestCount, Fig_GetOptBits17(ref));
        const int a = pp->TextLineLen(t);
        std::snprintf(t, sizeof t, "%s%%", Intl_FixedText(100, Fig_GetOptBits6(ref)).c_str());
        const int b = pp->TextLineLen(t);
        int used = std::max(width, pitch);
        if (int p = FigCols_Split(pass.iter, &used, &pitch, a, b, doc)) return p;
    }

    // The coded legend under the last row.
    int legend = 0;
    // A legend is laid out only when the labels are codes and it is not turned off. Otherwise the
    // count is cleared, so that no legend of an earlier layout remains in the tile.
    if (Fig_GetChartOpt5(ref) == 0 && Fig_GetChartBits0(ref) == 0) {
        if (int p = Legend_Layout(fig, pp, width, ref, doc, 1)) return p;
        legend = Fig_GetChartValue8(ref) + kBarLegendGap;
    } else {
        Fig_SetLegendCount(ref, 0);
    }
    if (Pending(u)) return Leave(u, kSrcLayout);

    if (int r = ChartRows_Place(fig, doc, ref, columns, size[1], legend)) return r;
    return Leave(u, kSrcLayout);
}

} // namespace

int BarChart_Layout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* ref,
                    int reserved, DOCUMENT* doc, int* need) {
    // The shared row layout calls back into Layout; a nonzero reserved argument is refused there
    // before any work is done.
    return ChartRows_Layout(kSrcLayout, fig, pp, ref, doc, [&] {
        if (reserved != 0) return Fail(U(), kSrcLayout, 0xD005);
        return Layout(fig, pp, width, columns, ref, doc, need);
    });
}

namespace {

void Line(PRINTPAINT* pp, int x0, int y0, int x1, int y1) {
    POINT p[2] = {{x0, y0}, {x1, y1}};
    pp->Polyline(p, 2, 0);
}

// Fills a polygon of twips points with variant 1 of a report fill, or
// white.
void FillFace(PRINTPAINT* pp, const POINT* pts, int n, int fill, bool white) {
    // Room for five points, a closed four-sided face; points beyond that are ignored.
    POINT dev[5];
    for (int k = 0; k < n && k < 5; ++k)
        pp->TwipToPix(&dev[k], pts[k]);
    ChartRows_FillFace(pp, dev, std::min(n, 5), fill, white);
}

// True means the bar must not be drawn, and the error has then been raised already.
bool BadBar(MORVELL_UTIL* u, uint16_t src, const FIGURE* fig, const BAR_RECT* b) {
    if (Refuse(u, src)) return true;
    if (!fig) return Fail(u, src, 0xD003), true;
    if (!b || !b->painter) return Fail(u, src, 0xD001), true;
    if (!b->ref || !(b->ref->kindWord & TILE_REF_VALID)) return Fail(u, src, 0xD005), true;
    return false;
}

// The front, the 3-D faces and the marker of one bar; r is ordered.
void DrawBody(FIGURE* fig, const BAR_RECT* b, RECT r, bool vertical, uint16_t src) {
    MORVELL_UTIL* u = U();
    PRINTPAINT* pp = b->painter;
    const int l = pp->lineHeight;
    pp->UseHalfPtPen();
    pp->SetBkMode(kBkOpaque);
    const FIG_FILLRECT f{pp, r.left, r.top, r.right, r.bottom, 0, b->fill, 0, 0};
    FigDraw_FillRect(&f);
    if (Leave(u, src)) return;
    const bool threeD = Fig_GetChartOpt1(b->ref) != 0 || Chart_IsPointChart(fig);
    // The depth of the 3-D look, to the right and up: 216 and 144 for a line height of 240. Y
    // grows downwards, hence the minus signs on dy.
    const int dx = Of(l, 0.9), dy = Of(l, 0.6);
    if (threeD) {
        POINT side[5], end[5];
        // The long face is the right side of an upright bar and the top of a lying one; the end
        // face is the other of the two.
        if (vertical) {
            side[0] = {r.right, r.bottom};
            side[1] = {r.right, r.top};
            end[0] = {r.left, r.top};
            end[3] = {r.right, r.top};
        } else {
            side[0] = {r.left, r.top};
            side[1] = {r.right, r.top};
            end[0] = {r.right, r.top};
            end[3] = {r.right, r.bottom};
        }
        // Points 0 and 1 are the edge shared with the front, 2 and 3 the same edge moved back, and
        // 4 closes the polygon.
        side[2] = side[1];
        ChartPt_Offset(&side[2], dx, -dy);
        side[3] = side[0];
        ChartPt_Offset(&side[3], dx, -dy);
        side[4] = side[0];
        end[1] = end[0];
        ChartPt_Offset(&end[1], dx, -dy);
        end[2] = end[3];
        ChartPt_Offset(&end[2], dx, -dy);
        end[4] = end[0];
        // The long face in the fill's second colour, the end face white.
        FillFace(pp, side, 5, b->fill, false);
        FillFace(pp, end, 5, 0, true);
        if (Leave(u, src)) return;
        // Outlines the three edges away from the front. The shared edge is left to the front's
        // outline, and the same goes for the end face below.
        pp->Polyline(&side[1], 3, 0);
        Line(pp, side[3].x, side[3].y, side[0].x, side[0].y);
        pp->Polyline(end, 4, 0);
    }
    if (b->marker != kBarNoMarker) {
        if (vertical) {
            Line(pp, r.left, b->marker, r.right, b->marker);
            if (threeD) {
                // Carries the marker back over the depth and ends it in two short crossed strokes.
                // As 0.2598 is 0.15 times the root of 3, the slanted one stands at 60 degrees.
                const int ex = r.right + dx, ey = b->marker - dy;
                Line(pp, r.right, b->marker, ex, ey);
                Line(pp, ex - Of(l, 0.15), ey, ex + Of(l, 0.15), ey);
                Line(pp, ex - Of(l, 0.15), ey + Of(l, 0.2598), ex + Of(l, 0.15),
                     ey - Of(l, 0.2598));
            }
        } else {
            Line(pp, b->marker, r.top, b->marker, r.bottom);
            if (threeD) {
                const int ex = b->marker + dx, ey = r.top - dy;
                Line(pp, b->marker, r.top, ex, ey);
                Line(pp, ex - Of(l, 0.15), ey, ex + Of(l, 0.15), ey);
                Line(pp, ex - Of(l, 0.15), ey + Of(l, 0.2598), ex + Of(l, 0.15),
                     ey - Of(l, 0.2598));
            }
        }
    }
    // Outlined last, so the frame lies over the fill, the faces and the marker's ends.
    POINT front[5] = {{r.left, r.top},
                      {r.right, r.top},
                      {r.right, r.bottom},
                      {r.left, r.bottom},
                      {r.left, r.top}};
    pp->Polyline(front, 5, 0);
    pp->SetBkMode(kBkTransparent);
}

} // namespace

void BarChart_DrawHBar(FIGURE* fig, const BAR_RECT* b) {
    MORVELL_UTIL* u = U();
    if (BadBar(u, kSrcHBar, fig, b)) return;
    PRINTPAINT* pp = b->painter;
    // A value below the base line arrives with left and right swapped; the faces and the text
    // position need them in order.
    const RECT r{std::min(b->left, b->right), b->top, std::max(b->left, b->right), b->bottom};
    DrawBody(fig, b, r, false, kSrcHBar);
    if (Pending(u)) return;
    char joined[kChartValTextSize];
    ChartVal_FmtTexts(fig, b->ref, b->value, nullptr, b->count, nullptr, joined);
    if (*joined) {
        const int l = pp->lineHeight;
        const bool threeD = Fig_GetChartOpt1(b->ref) != 0;
        // Half a line clear of the bar and, in 3-D, past its depth: with a line height of 240 the
        // text starts 336 to the right of the front.
        const int x = r.right + l / 2 + (threeD ? Of(l, 0.9) : 0);
        const int y = (r.top + r.bottom) / 2 - Of(l, 0.45) - (threeD ? Of(l, 0.6) : 0);
        pp->TextOutA(joined, POINT{x, y}, 0);
    }
    Leave(u, kSrcHBar);
}

void BarChart_DrawVBar(FIGURE* fig, const BAR_RECT* b) {
    MORVELL_UTIL* u = U();
    if (BadBar(u, kSrcVBar, fig, b)) return;
    PRINTPAINT* pp = b->painter;
    const RECT r{b->left, std::min(b->top, b->bottom), b->right, std::max(b->top, b->bottom)};
    DrawBody(fig, b, r, true, kSrcVBar);
    if (Pending(u)) return;
    const int l = pp->lineHeight;
    const bool threeD = Fig_GetChartOpt1(b->ref) != 0;
    const int mid = (r.left + r.right) / 2;
    if (threeD) {
        char vt[kChartValTextSize], ct[kChartValTextSize];
        // In 3-D the value and the count are separate level texts, the count one line above. At a
        // line height of 240 they stand 504 and 744 over the bar's top; with no value text the
        // count moves down to 504.
        ChartVal_FmtTexts(fig, b->ref, b->value, vt, b->count, ct, nullptr);
        const int x = mid + Of(l, 0.9) / 2;
        int y = r.top - l / 2 - Of(l, 0.6);
        if (*vt) {
            y -= l;
            pp->TextOutA(vt, POINT{x, y}, 1);
        }
        if (*ct) pp->TextOutA(ct, POINT{x, y - l}, 1);
    } else {
        char joined[kChartValTextSize];
        ChartVal_FmtTexts(fig, b->ref, b->value, nullptr, b->count, nullptr, joined);
        // Flat bars get both in one text running upright, which fits over a narrow bar.
        if (*joined) pp->TextOutVert(joined, POINT{mid - Of(l, 0.45), r.top - l / 2}, 0);
    }
    Leave(u, kSrcVBar);
}

int BarChart_PaintGraph(FIGURE* fig, const BAR_GRAPH* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGraph)) return TopErr(u);
    if (!fig) return Fail(u, kSrcGraph, 0xD003);
    if (!g || !g->painter || !g->data || !g->data->labels || !g->data->values)
        return Fail(u, kSrcGraph, 0xD001);
    PRINTPAINT* pp = g->painter;
    TILE_REF* ref = g->ref;
    if (!ValidTile(ref) || !pp->hdc) return Fail(u, kSrcGraph, 0xD005);
    const BAR_DATA& d = *g->data;
    const int32_t* o = Fig_GetAxisLblData(ref, 0);
    // An error already pending is passed on; a null without one is reported as 0xD011.
    if (Leave(u, kSrcGraph) || !o) return Pending(u) ? TopErr(u) : Fail(u, kSrcGraph, 0xD011);
    const int ox = g->x + o[0], oy = g->y + o[1];
    // The item may refer to a question group that the project no longer has; 37 is returned before
    // anything is drawn.
    if (const int grp = ItemRef_GroupNum(fig->item.item))
        if (!QGroup_Get(QGroup_ProjectList(), grp)) return 37;

    FigCols_SelectStyle(pp, ref);
    const TXSTY_RCD* style = StyleOf(ref);
    const int l = pp->lineHeight;
    const bool threeD = Fig_GetChartOpt1(ref) != 0;
    const bool vertical = Fig_GetChartOpt2(ref) != 0;
    const CHART_GEOM geo = Chart_Geometry(l, threeD, vertical);
    pp->UseBrush(static_cast<HBRUSH>(MvGdi_GetStockObject(kStockNullBrush)));
    pp->UseHalfPtPen();
    // Lines and texts are masked into what lies under them. Black ones
    // come out the same copied, and copying is many times faster on the
    // raster painter, so only a coloured text style masks.
    const int rop = MvGdi_SetROP2(pp->hdc, (pp->textColour & 0xFFFFFFu) ? kR2Mask : kR2Copy);
    // Puts the old drawing mode back on every return below, as the device context outlives this
    // call.
    struct Restore {
        PRINTPAINT* pp;
        int rop;
        ~Restore() { MvGdi_SetROP2(pp->hdc, rop); }
    } restore{pp, rop};

    if (threeD)
        ChartAxis_Paint3D(fig, pp, ox, oy, ref, g->valueTitle, g->catTitle, style);
    else
        ChartAxis_Paint2D(fig, pp, ox, oy, ref, 0, g->valueTitle, g->catTitle, style);
    if (Leave(u, kSrcGraph)) return TopErr(u);
    const int length = Fig_GetAxisLblShort14(ref, 0);
    const int cat = Fig_GetAxisLblShort12(ref, 0);
    const int n = std::max(1, Fig_GetAxisLblShort36(ref, 0));
    const float start = Fig_GetAxisLblFloat1(ref, 0), end = Fig_GetAxisLblFloat2(ref, 0);
    // Units of length for each unit of value: an axis from 0 to 100 over 4500 gives 45, so 62 lies
    // 2790 from the start. An axis without span gives 0 instead of dividing by it.
    const double scale = end != start ? length / double(end - start) : 0;
    // The base line as a whole number of axis steps: length 4500, 9 steps and base step 2 give
    // 1000. Bars without ranges grow from here, so lower values run the other way.
    const int baseOff = length * Fig_GetAxisLblShort38(ref, 0) / n;
    const double whole = Get(d.values, 0, g->graph - 1);
    const bool wholeLine = d.whole && !Chart_IsNoValue(whole);

    // Lying bars are listed from the top down, so the first starts at the far end of the category
    // axis, which is cat above the origin.
    const int firstX = ox + geo.first, firstY = oy - cat + geo.first;
    const int bars = BarChart_Bars(&d);
    // When the bars are item rows and the figure shows the no-answers row, the last bar is that
    // row and gets fill 0 below.
    const bool lastNone = !Fig_GetK8Bit1(ref) && (fig->item.flags & FIGITEM_NO_ANSWERS);
    for (int j = 1; j <= bars && !Pending(u); ++j) {
        const double v = Get(d.values, j, g->graph - 1);
        const int s0 = (vertical ? firstX : firstY) + (j - 1) * geo.pitch;
        const int s1 = s0 + geo.thickness, mid = (s0 + s1) / 2;
        if (Chart_IsNoValue(v)) {
            if (!vertical)
                pp->TextOutA("na", POINT{ox + l / 2 + (threeD ? Of(l, 0.9) : 0), mid - Of(l, 0.45)},
                             0);
            else if (threeD)
                pp->TextOutA("na", POINT{mid + Of(l, 0.45), oy - l - Of(l, 0.6)}, 1);
            else
                pp->TextOutVert("na", POINT{mid - Of(l, 0.45), oy - l / 2}, 0);
            continue;
        }
        const int p = int((v - start) * scale);
        int a = baseOff, b = p, marker = kBarNoMarker;
        // With ranges the bar no longer starts at the base line but spans the range, with the
        // marker at the value: scale 45, value 50 and half width 4 give 2070 to 2430, marked at
        // 2250.
        if (d.ranges) {
            const double m = Get(d.ranges, j - 1, g->graph - 1);
            const int half = Chart_IsNoValue(m) ? 0 : int(m * scale);
            a = p - half;
            b = p + half;
            marker = vertical ? oy - p : ox + p;
        }
        const int fill = lastNone && j == bars ? 0 : j;
        const double count = d.counts ? Get(d.counts, j - 1, g->graph - 1) : Chart_NoValue();
        // Larger values lie higher, at smaller y, so offsets are subtracted from oy; lying bars
        // add them to ox.
        if (vertical) {
            const BAR_RECT r{pp, s0, oy - b, s1, oy - a, marker, fill, ref, v, count};
            BarChart_DrawVBar(fig, &r);
        } else {
            const BAR_RECT r{pp, ox + a, s0, ox + b, s1, marker, fill, ref, v, count};
            BarChart_DrawHBar(fig, &r);
        }
    }
    // The labels go over the bars: codes stand inside them.
    ChartAxis_PaintCatLabels(fig, pp, vertical ? firstX : ox, vertical ? oy : firstY, ref, 0,
                             d.labels, g->catTitle && *g->catTitle, style);
    if (Leave(u, kSrcGraph)) return TopErr(u);
    // The whole group's line is drawn last, at right angles to the value axis and over the bars.
    // In 3-D a third point carries it back along the depth.
    if (wholeLine && !Fig_GetK8Bit16(ref)) {
        pp->UseOnePtPen();
        const int w = int((whole - start) * scale);
        const int dx = threeD ? Of(l, 0.9) : 0, dy = threeD ? Of(l, 0.6) : 0;
        POINT line[3];
        if (vertical) {
            line[0] = {ox, oy - w};
            line[1] = {ox + cat, oy - w};
        } else {
            line[0] = {ox + w, oy};
            line[1] = {ox + w, oy - cat};
        }
        line[2] = line[1];
        ChartPt_Offset(&line[2], dx, -dy);
        pp->Polyline(line, threeD ? 3 : 2, 0);
        pp->UseHalfPtPen();
    }
    return Leave(u, kSrcGraph);
}

int BarChart_Paint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!fig) return Fail(u, kSrcPaint, 0xD003);
    if (!pp) return Fail(u, kSrcPaint, 0xD001);
    if (!ValidTile(ref) || !doc) return Fail(u, kSrcPaint, 0xD005);
    // A tile without laid-out rows has nothing to paint, and returning here saves the tally.
    if (Fig_GetRowCount(ref) < 1 || Pending(u)) return Leave(u, kSrcPaint);
    FigCols_SelectStyle(pp, ref);
    Pass pass;
    if (int p = pass.Begin(fig, doc, ref, 0)) return p;
    const bool eachGraph = Fig_GetK8Bit1(ref) != 0;
    if (!eachGraph)
        if (int p = pass.Columns(fig, ref, pp)) return p;
    // Kept outside the callback because the header cells run on from one graph to the next within
    // a row; the row's first graph sets it anew.
    int cell = 0;
    const auto paint = [&](const CHART_ROW_GRAPH& g) {
        if (eachGraph) {
            FIG_WRAP w;
            POINT ext{0, 0};
            const char* text = Text(pass.data.captions, g.graph - 1);
            // Wrapped again at the graph's width, as layout did to find the caption height. The
            // text is painted only if the wrap succeeded and gave lines.
            if (pp->TextWrap(text, &w.w, &ext, std::max(g.graphWidth, 1), 1, 0, 0, 0, nullptr,
                             nullptr, nullptr) == 0 &&
                w.w)
                pp->TextOutA(text, w.w, POINT{g.x, g.rowTop}, g.graphWidth, 1, 0, 0, 0);
        } else {
            if (g.c == 1) cell = FigCols_FirstCell(ref, Fig_GetRowEntryValue(ref, g.row));
            // One step for each graph keeps the iterator level with the columns; running out
            // before the graphs do ends the painting with -1.
            if (FigIter_Next(pass.iter)) return -1;
            FigCols_PaintHeaders(pass.iter, g.x, g.rowTop + g.caption, g.c, g.count, g.caption,
                                 &cell);
        }
        const BAR_GRAPH bg{pp,
                           g.x,
                           g.rowTop + g.caption + kBarCaptionGap,
                           ref,
                           g.graph,
                           pass.valueTitle,
                           pass.hasCatTitle ? pass.catTitle : nullptr,
                           &pass.data,
                           doc};
        return BarChart_PaintGraph(fig, &bg);
    };
    // Graphs passed over without painting must still step the iterator, or the graphs after them
    // would get the headers of the wrong columns.
    const auto skip = [&](int n) {
        for (int c = 0; !eachGraph && c < n; ++c)
            FigIter_Next(pass.iter);
    };
    if (int p = ChartRows_Paint(fig, pp, columns, pitch, ref, doc, 1, paint, skip)) return p;
    return Leave(u, kSrcPaint);
}
