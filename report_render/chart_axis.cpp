/*
 * Fits and paints the axes of a chart: a value scale with rounded ends, the room for titles and
 * category labels, and the lines and texts themselves. Layout and paint are separate passes joined
 * by the axis-label record in the tile: ChartAxis_LayoutBars or ChartAxis_ScaleTwo fills it
 * through ChartAxis_Scale, and the paint functions read back its length, intervals, origin, label
 * band and stored wraps. Layout therefore has to run before paint, with the same style, since
 * distances on both sides are multiples of the font's line height. Failures go to the shared error
 * state, which most functions test after a group of tile accesses.
 */
#include "report_render/chart_axis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/intl.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_render/fig_cols.h"
#include "report_render/rr_util.h"
#include "tiles/tile_rpt.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

// These codes name the reporting function to Refuse, Leave and Fail. TxSty_FitLabelBox reports
// under the code of ChartAxis_LayoutBars, which calls it for each label in mode 1.
constexpr uint16_t kSrcLayoutBars = 0x62CC;
constexpr uint16_t kSrcScaleTwo = 0x62CD;
constexpr uint16_t kSrcScale = 0x62CE;
constexpr uint16_t kSrcPaint2D = 0x62CF;
constexpr uint16_t kSrcPaint3D = 0x62D1;
constexpr uint16_t kSrcCatLabels = 0x62D7;
constexpr uint16_t kSrcTitles = 0x62D8;

// Bounds the extent across the categories in ChartAxis_LayoutBars, which returns 63 beyond it. The
// painters also pass it as the width for wrapped texts that need no alignment in a box.
constexpr int kMaxAxis = 28800; // 20 inches
constexpr int kLabelSize = 200;

// L times a fraction, truncated to whole twips.
int Of(int l, double f) {
    return int(l * f);
}

// A null style leaves the painter's current font in place, so the measurements that follow are
// then made with that font.
void Select(PRINTPAINT* pp, const TXSTY_RCD* style) {
    if (!style) return;
    TXSTY_PRINTPAINT tp(pp);
    TxSty_SelectFont(style, &tp);
}

// Wraps text in width; false when a word does not fit. lines and extent
// give what the wrap took.
bool Wrap(PRINTPAINT* pp, const char* text, FIG_WRAP* w, int width, int align, POINT* ext) {
    *ext = POINT{0, 0};
    // A null text is wrapped as an empty one and the width is raised to at least 1. Success takes
    // both a zero result and a wrap, so callers may read the line count after true.
    return pp->TextWrap(text ? text : "", &w->w, ext, std::max(width, 1), align, 0, 0, 0, nullptr,
                        nullptr, nullptr) == 0 &&
           w->w != nullptr;
}
int Lines(const TEXTWRAP* w) {
    return w ? w->count : 0;
}

// The one-line width of a text.
int LineWidth(PRINTPAINT* pp, const char* text) {
    return text && *text ? pp->TextLineLen(text) : 0;
}

// Stores a wrap of more than one line in the holder's field, else clears it.
void Keep(FIG_WRAP* w, TILE_REF* ref, int axis, void (*set)(TILE_REF*, int, TEXTWRAP*)) {
    // The tile field takes over a wrap of several lines, and the holder is emptied so that the two
    // don't both hold it. A null field tells the painters to draw the text as one plain line.
    if (w->w && w->w->count > 1) {
        set(ref, axis, w->w);
        w->w = nullptr;
    } else {
        set(ref, axis, nullptr);
    }
}

void Fmt(char* out, int size, int decimals, double v) {
    Intl_FmtFixed(out, size_t(size), v, decimals);
}

bool Empty(const char* t) {
    return !t || !*t;
}

const char* Label(VARARRAY1* labels, int i) {
    auto* p = static_cast<const char*>(VARARRAY1::GetValPtr(labels, i));
    return p ? p : "";
}
int LabelCount(const VARARRAY1* labels) {
    return labels ? labels->nCount : 0;
}

// A label cut to k characters and an ellipsis (k 0: whole).
std::string Cut(MORVELL_UTIL* u, const char* t, int k) {
    // k is a limit found by TxSty_FitLabelBox, where 0 means that the whole label fits. The 8
    // spare bytes hold the ellipsis and the terminator; the string is then shortened to what was
    // really written.
    if (k <= 0) return std::string(t);
    std::string s(std::strlen(t) + 8, '\0');
    u->PtcCpyEllipsis(&s[0], t, k);
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Point charts take the deeper geometry even when the tile's three-D option is off, as in
// ChartAxis_LayoutBars, so label spacing agrees between layout and paint.
bool Threed(const TILE_REF* ref, const FIGURE* fig) {
    return Fig_GetChartOpt1(ref) != 0 || Chart_IsPointChart(fig);
}

// Refuses a call without painter, figure or a valid tile.
bool Bad(MORVELL_UTIL* u, uint16_t src, const FIGURE* fig, const PRINTPAINT* pp,
         const TILE_REF* ref) {
    if (Refuse(u, src)) return true;
    if (!pp || !ref || !ref->rhead) return Fail(u, src, 0xD001), true;
    if (!fig) return Fail(u, src, 0xD003), true;
    return false;
}

// Frees the label limits of the axis-label cache (the record holds the
// label-area pair after its step key).
void ClearLimits(TILE_REF* ref) {
    // The accessor returns a pointer into the middle of the record, so the record's start is found
    // by stepping back the offset of areaWidth. The list pointer is cleared after the free, so
    // limits of an earlier layout can't cut the labels of the next one.
    int32_t* area = Fig_GetAxisLblData(ref, 0);
    if (!area) return;
    auto* rec = reinterpret_cast<uint8_t*>(area) - offsetof(FIG_AXISLBL, areaWidth);
    uint8_t* at = rec + offsetof(FIG_AXISLBL, cutList);
    if (void* list = Tile_LoadPtr(at)) {
        U()->ShoFree(&list);
        Tile_StorePtr(at, nullptr);
    }
}

// Reads a stored origin pair, giving 0 for both coordinates when the tile has no such record.
struct Origin {
    int32_t* p;
    int x() const { return p ? p[0] : 0; }
    int y() const { return p ? p[1] : 0; }
};

} // namespace

// Compares bit patterns, which works for a marker of any kind, even one that == would not match.
// Callers that hold a double have it narrowed to float first, so a marker that was widened earlier
// is still recognised.
bool Chart_IsNoValue(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits == kChartNoValueBits;
}
float Chart_NoValue() {
    float v;
    const uint32_t bits = kChartNoValueBits;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The sizes scale with the line height l. With l 240 the three-D form gives 672 (576 when not
// vertical), 360, 432, 216 and 144. ChartAxis_Paint3D repeats the 0.9 and 0.6 shares for its
// depth, so a change here must be made there too.
CHART_GEOM Chart_Geometry(int l, bool threeD, bool vertical) {
    if (threeD)
        return CHART_GEOM{Of(l, vertical ? 2.8 : 2.4), Of(l, 1.5), Of(l, 1.8), Of(l, 0.9),
                          Of(l, 0.6)};
    return CHART_GEOM{l, l, l / 2, 0, 0};
}

// A null figure, or a group comparison without a group set, is not a point chart. For example,
// group flags 0x2A masked with 0x1C leave 8, which is kind 2, so the result is 1.
int Chart_IsPointChart(const FIGURE* fig) {
    if (!fig) return 0;
    if (fig->type == FIG_TYPE_LINE) return 1;
    // Bits 2-4 of the group set hold the chart kind; 2 draws lines.
    return fig->type == FIG_TYPE_CMP_GROUPS && fig->groups && (fig->groups->flags & 0x1Cu) == 8u
               ? 1
               : 0;
}

void ChartPt_Offset(POINT* pt, int dx, int dy) {
    if (!pt) return;
    pt->x += dx;
    pt->y += dy;
}

// Turns the data range a..b into a rounded scale and stores it with the axis origin and length.
// The caller must first put the wanted ends, the interval count and the vertical bit into the
// axis-label record, because they are read from there and the ends and the count are overwritten
// with the results. A range with a > b means there are no values. size receives the width and
// height the axis needs.
void ChartAxis_Scale(FIGURE* fig, PRINTPAINT* pp, float a, float b, TILE_REF* ref, int axis,
                     int32_t size[2], const char* title, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    if (Bad(u, kSrcScale, fig, pp, ref)) return;
    if (!size) return (void)Fail(u, kSrcScale, 0xD001);
    Select(pp, style);
    Fig_SetAxisLblBlock1(ref, axis, nullptr);
    if (Leave(u, kSrcScale)) return;
    const int l = pp->lineHeight;
    int length = Fig_GetAxisLblShort14(ref, axis);

    // The title, centred along the axis; a title that cannot wrap there
    // lengthens the axis to its six-line width.
    FIG_WRAP tw;
    if (!Empty(title)) {
        POINT ext;
        if (!Wrap(pp, title, &tw, length, 1, &ext)) {
            TXSTY_PRINTPAINT tp(pp);
            int w = 0, words = 0;
            TEXTWRAP* scratch = nullptr;
            // The width is fitted for one line first and then for six, with the same width, word
            // count and scratch wrap passed through both calls.
            TxSty_FitWrapWidth(style, &tp, &scratch, title, 1, &w, &words, std::max(l / 4, 1));
            TxSty_FitWrapWidth(style, &tp, &scratch, title, 6, &w, &words, std::max(l / 2, 1));
            if (scratch) u->ShoFree(reinterpret_cast<void**>(&scratch));
            if (Leave(u, kSrcScale)) return;
            // View refuses to paint an axis shorter than 720, so the new length never goes below
            // that.
            length = std::max(w, 720);
            Fig_SetAxisLblShort14(ref, axis, length);
            Wrap(pp, title, &tw, length, 1, &ext);
        }
    }
    // A missing title still counts as one line, so the room for it is kept in the size below.
    const int titleLines = Lines(tw.w) > 1 ? Lines(tw.w) : 1;
    Keep(&tw, ref, axis, Fig_SetAxisLblBlock1);

    const bool empty = a > b;
    float start = Fig_GetAxisLblFloat1(ref, axis);
    float end = Fig_GetAxisLblFloat2(ref, axis);
    // Two given ends decide the direction: a start above the end runs the axis backwards. With one
    // end open, the direction bit already in the tile stands.
    if (!Chart_IsNoValue(start) && !Chart_IsNoValue(end)) Fig_SetAxisBit3(ref, axis, start > end);
    const bool reversed = Fig_GetAxisBit3(ref, axis) != 0;
    const float low = reversed ? end : start;
    const float high = reversed ? start : end;
    double lo = a, hi = b;
    // Given ends can widen the data range but not cut into it. For data 12..87 a low end of 0 is
    // used, while a low end of 20 is ignored and 12 stays.
    const bool lowUsed = !Chart_IsNoValue(low) && (empty || low < a);
    const bool highUsed = !Chart_IsNoValue(high) && (empty || high > b);
    if (lowUsed) lo = low;
    if (highUsed) hi = high;

    const double range = hi - lo;
    int n = Fig_GetAxisLblShort36(ref, axis);
    double step = 1;
    // A range without extent would make the divisions below meaningless, so it becomes one
    // interval of length 1, anchored at a given end if there is one. A single value 50 gives
    // 50..51, and no data with no given ends gives 0..1.
    if (range <= 0) {
        n = 1;
        step = 1;
        if (lowUsed)
            hi = lo + 1;
        else if (highUsed)
            lo = hi - 1;
        else if (empty)
            lo = 0, hi = 1;
        else
            hi = lo + 1;
    } else if (n >= 1 && n <= 100) {
        // A wanted count from 1 to 100 divides the range evenly, so the step need not be a round
        // number. The count may still grow when the low end is rounded down: 12..87 in 3 intervals
        // has step 25 and ends as 0..100 in 4.
        step = range / n;
    } else {
        // Starts at twice a power of ten and refines until there are at least four intervals. The
        // range 0..30 starts with step 20 and 2 intervals, then goes to 10 with 3 and to 5 with 6.
        const int k = int(std::log10(range));
        step = 2 * std::pow(10.0, k);
        n = int(range / step + 0.99);
        // Dividing by 2, 2 and 2.5 in turn keeps the steps in the series 20, 10, 5, 2, 1, 0.5 and
        // so on. The bound on c ends the search even if the count never reaches four.
        for (int c = 1; n < 4 && c < 64; ++c) {
            step /= c % 3 == 0 ? 2.5 : 2;
            n = int(range / step + 0.99);
        }
    }
    // Moves both ends outward to multiples of the step and counts again, since lowering lo can add
    // an interval: 12..87 with step 20 was counted as 4 but becomes 0..100 in 5. The 0.00001 keeps
    // rounding noise from adding an interval when an end already lies on a multiple.
    lo = std::floor(lo / step + 0.00001) * step;
    n = std::max(1, int(std::ceil((hi - lo) / step - 0.00001)));
    hi = lo + n * step;
    Fig_SetAxisLblShort36(ref, axis, n);

    // The base is the interval line the bars start from, counted from the axis start. For -40..60
    // with step 20 it is 2, the zero line; on a reversed axis of 5 intervals that becomes 3. A
    // scale wholly at or below zero has its base at the high end.
    int base = 0;
    float baseValue = float(lo);
    if (lo < 0 && hi > 0) {
        base = int(0.5 - lo / step);
        baseValue = 0;
    } else if (hi <= 0) {
        base = n;
        baseValue = float(hi);
    }
    if (reversed && base != 0) base = n - base;
    // The field is one byte wide, so the index is held at 255 rather than wrapping round.
    Fig_SetAxisLblByte38(ref, axis, std::min(base, 255));
    uint32_t bits;
    std::memcpy(&bits, &baseValue, 4);
    Fig_SetAxisLblValue48(ref, axis, bits);
    // The start is the value at the origin end of the axis, so a reversed scale is stored with
    // start above end. The painters interpolate from start to end and need no case of their own
    // for the direction.
    const float s = float(reversed ? hi : lo), e = float(reversed ? lo : hi);
    Fig_SetAxisLblFloat1(ref, axis, s);
    Fig_SetAxisLblFloat2(ref, axis, e);

    // Scale label widths; groups shown by statistic rows have none.
    int w1 = 0, w2 = 0;
    const bool noLabels = (fig->type == FIG_TYPE_CMP_GROUPS ||
                           (fig->type == FIG_TYPE_LINE && (fig->flags & FIG_LINE_GROUPS))) &&
                          fig->groups && (fig->groups->flags & 0x20u);
    if (!noLabels) {
        const int dec = Fig_GetAxisBits4(ref, axis);
        char t[64];
        Fmt(t, sizeof t, dec, s);
        w1 = LineWidth(pp, t);
        Fmt(t, sizeof t, dec, e);
        w2 = LineWidth(pp, t);
    }
    int32_t* origin = Fig_GetAxisLblData(ref, axis);
    if (Leave(u, kSrcScale) || !origin) return;
    // A vertical axis has its scale labels and turned title to the left of the origin and its
    // length above it. With l 240, length 2880, labels 500 wide and a one-line title, the origin
    // is (920, 2976) and the size 980 by 3120.
    if (Fig_GetAxisBit2(ref, axis)) {
        origin[0] = std::max(w1, w2) + titleLines * l + 3 * l / 4;
        origin[1] = length + Of(l, 0.4);
        size[0] = origin[0] + l / 4;
        size[1] = origin[1] + Of(l, 0.6);
    } else {
        // Scale labels are centred on their ticks, so half of the first hangs out on the left and
        // half of the last on the right.
        origin[0] = w1 / 2;
        origin[1] = l / 4;
        size[0] = length + w2 / 2 + origin[0];
        size[1] = Of(l, titleLines + 2.25);
    }
}

// Lays out a graph with two value axes, 0 horizontal and 1 vertical, that share one origin. Each
// axis is scaled by itself from the tile's own settings, and then the two boxes are laid over each
// other. Grid mode 2 gives short ticks, because lines across the graph are drawn for modes 0 and
// 1.
void ChartAxis_ScaleTwo(FIGURE* fig, PRINTPAINT* pp, float a0, float b0, float a1, float b1,
                        TILE_REF* ref, int32_t size[2], const char* title0, const char* title1,
                        const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    if (Bad(u, kSrcScaleTwo, fig, pp, ref)) return;
    if (!size) return (void)Fail(u, kSrcScaleTwo, 0xD001);
    int32_t sz[2][2] = {{0, 0}, {0, 0}};
    const float lo[2] = {a0, a1}, hi[2] = {b0, b1};
    const char* titles[2] = {title0, title1};
    for (int n = 0; n < 2; ++n) {
        Fig_SetAxisLblFloat1(ref, n, Fig_GetAxisFloat1(ref, n));
        Fig_SetAxisLblFloat2(ref, n, Fig_GetAxisFloat2(ref, n));
        Fig_SetAxisLblShort36(ref, n, Fig_GetAxisInt(ref, n));
        Fig_SetAxisBit2(ref, n, n == 1);
        Fig_SetAxisBits0(ref, n, 2);
        ChartAxis_Scale(fig, pp, lo[n], hi[n], ref, n, sz[n], titles[n], style);
        if (Leave(u, kSrcScaleTwo)) return;
    }
    int32_t* o0 = Fig_GetAxisLblData(ref, 0);
    int32_t* o1 = Fig_GetAxisLblData(ref, 1);
    if (Leave(u, kSrcScaleTwo) || !o0 || !o1) return;
    // Each coordinate: the axis with the smaller origin moves by the
    // difference and the size covers both.
    for (int c = 0; c < 2; ++c) {
        // For example, x origins 100 and 920 give d = -820: axis 0 moves right by 820 and the
        // width becomes the larger of axis 1's width and axis 0's width plus 820. The origins are
        // changed in place in the tile.
        const int d = o0[c] - o1[c];
        if (d > 0) {
            o1[c] += d;
            size[c] = std::max(sz[0][c], sz[1][c] + d);
        } else {
            o0[c] -= d;
            size[c] = std::max(sz[1][c], sz[0][c] - d);
        }
    }
}

// Finds how much of a text fits in the given number of lines of the given width. chars becomes 0
// when the whole text fits or is empty, else the number of characters to keep before the ellipsis.
// height receives the horizontal extent of the wrapped text, which is the height it takes once the
// label is turned upright.
void TxSty_FitLabelBox(const TXSTY_RCD* style, PRINTPAINT* pp, const char* text, int width,
                       int lines, int* chars, int* height) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLayoutBars)) return;
    if (!pp || !chars || !height) return (void)Fail(u, kSrcLayoutBars, 0xD001);
    Select(pp, style);
    lines = std::max(lines, 1);
    *chars = 0;
    *height = 0;
    int used = 0;
    // Leaves the extent of the latest trial in used, so the caller must copy it before trying
    // another text.
    auto fits = [&](const char* t) {
        FIG_WRAP w;
        POINT ext;
        const bool ok = Wrap(pp, t, &w, width, 0, &ext) && Lines(w.w) <= lines;
        used = ext.x;
        return ok;
    };
    if (Empty(text)) return;
    if (fits(text)) {
        *height = used;
        return;
    }
    // The most characters that, with "...", still fit the box.
    const int len = int(std::strlen(text));
    std::string cut(size_t(len) + 8, '\0');
    // A box too narrow for any cut still yields one character, because best starts at 1. The
    // search relies on shorter cuts fitting whenever a longer one does. With 20 characters of
    // which 12 fit, it tries 10, 15, 12 and 13 and keeps 12.
    int lo = 1, hi = len, best = 1, bestUsed = std::min(width, LineWidth(pp, "..."));
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        u->PtcCpyEllipsis(&cut[0], text, mid);
        if (Leave(u, kSrcLayoutBars)) return;
        if (fits(cut.c_str())) {
            best = mid;
            bestUsed = used;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    *chars = best;
    *height = bestUsed;
}

// Lays out the value axis and the category side of a bar or point chart. a and b are the smallest
// and largest values, c the largest count; width and height are the room on offer, and size
// returns what is needed. ChartAxis_Scale runs first, and the later steps only enlarge its origin
// and size. Returns 0, 63 when the categories grow too long, 66 when a wrap can't be stored, or
// another problem code.
int ChartAxis_LayoutBars(FIGURE* fig, PRINTPAINT* pp, float a, float b, float c, int width,
                         int height, TILE_REF* ref, int32_t size[2], const char* valueTitle,
                         const char* catTitle, VARARRAY1* labels, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    if (Bad(u, kSrcLayoutBars, fig, pp, ref)) return TopErr(u);
    if (!size) return Fail(u, kSrcLayoutBars, 0xD001);
    Select(pp, style);
    // Clears the band, limits, wraps and category title of an earlier layout, since the painters
    // would otherwise read them as belonging to this one.
    Fig_SetAxisLblShort16(ref, 0, 0);
    ClearLimits(ref);
    Fig_FreeAxisLblWraps(ref, 0);
    Fig_SetAxisLblBlock2(ref, 0, nullptr);
    if (Leave(u, kSrcLayoutBars)) return TopErr(u);
    const int l = pp->lineHeight;
    const bool point = Chart_IsPointChart(fig) != 0;
    const bool threeD = Fig_GetChartOpt1(ref) != 0;
    const bool vertical = Fig_GetChartOpt2(ref) != 0;
    const CHART_GEOM g = Chart_Geometry(l, threeD || point, vertical);
    const int mode = Fig_GetChartOpt5(ref);
    const int prefLines = Fig_GetChartOpt6(ref);
    // Running extent across the categories. Bars start after a margin of one line height. On a
    // point chart the first label adds no pitch, as the points sit at the ends of the intervals
    // between categories.
    int cat = point ? (vertical ? 0 : g.pitch) : l;

    const float userStart = Fig_GetAxisFloat1(ref, 0);
    // Without a given start, 0 is offered as the low end. ChartAxis_Scale takes it when the data
    // lie above 0, so values 12..87 start at 0, and ignores it when values are negative.
    Fig_SetAxisLblFloat1(ref, 0, Chart_IsNoValue(userStart) ? 0.0f : userStart);
    Fig_SetAxisLblFloat2(ref, 0, Fig_GetAxisFloat2(ref, 0));
    Fig_SetAxisLblShort36(ref, 0, Fig_GetAxisInt(ref, 0));
    Fig_SetAxisBit2(ref, 0, vertical);
    Fig_SetAxisBits0(ref, 0, 0);
    ChartAxis_Scale(fig, pp, a, b, ref, 0, size, valueTitle, style);
    int32_t* origin = Fig_GetAxisLblData(ref, 0);
    if (Leave(u, kSrcLayoutBars)) return TopErr(u);
    if (!origin) return Fail(u, kSrcLayoutBars, 0xD011);
    // The back wall stands right of and above the front axis by the depth, so the box grows both
    // ways and the origin moves down.
    if (threeD) {
        size[0] += g.depthX;
        origin[1] += g.depthY;
        size[1] += g.depthY;
    }
    width = std::max(width, int(size[0]));

    int limit = 0, perLabel = 1, band = 0;
    if (mode == 1) {
        const int indent = Fig_GetChartValue(ref);
        const bool fromIndent = !vertical && indent > 0 && indent != -32767;
        // In mode 1 labels are cut to a limit: the height left under a vertical chart, else a
        // positive indent from the tile or the width left beside the axis. With l 240 a limit of
        // 600 is below three lines and becomes 840, while 1500 loses half a line and becomes 1380.
        limit = vertical ? height - size[1] : (fromIndent ? indent : width - size[0]);
        limit = limit < 3 * l ? Of(l, 3.5) : limit - l / 2;
        if (fromIndent) band = limit;
        perLabel = threeD && prefLines != 1 ? 2 : 1;
    }
    const int n = LabelCount(labels);
    const int wantLines = prefLines >= 1 && prefLines <= 3 ? prefLines : 4;
    // Where the text of label j starts in mode 2: one line height right of the middle of its bar,
    // matching the leader lines drawn by ChartAxis_PaintCatLabels.
    auto leaderX = [&](int j) { return origin[0] + (j - 1) * g.pitch + g.first + g.thickness / 2 + l; };
    std::vector<int16_t> limits;
    if (mode == 1) limits.assign(size_t(n), 0);
    for (int j = 1; j <= n; ++j) {
        const char* text = Label(labels, j - 1);
        const int w = LineWidth(pp, text);
        if (!(point && j == 1)) cat += g.pitch;
        // With a margin of 240 and a pitch of 672, 42 bars reach 28464 and pass; the 43rd would
        // reach 29136.
        if (cat > kMaxAxis) return 63;
        if (mode == 2) {
            FIG_WRAP wr;
            POINT ext;
            const int x = leaderX(j);
            // A label with a word too long for the room right of its leader widens the whole
            // layout. The wraps are made after this loop because they need the final width.
            if (!Wrap(pp, text, &wr, width - x, 0, &ext)) {
                TXSTY_PRINTPAINT tp(pp);
                int fw = 0, words = 0;
                TEXTWRAP* scratch = nullptr;
                TxSty_FitWrapWidth(style, &tp, &scratch, text, 1, &fw, &words, std::max(l, 1));
                TxSty_FitWrapWidth(style, &tp, &scratch, text, wantLines, &fw, &words,
                                   std::max(l, 1));
                if (scratch) u->ShoFree(reinterpret_cast<void**>(&scratch));
                width = std::max(width, fw + x);
            }
        } else if (mode == 1) {
            int chars = 0, h = 0;
            TxSty_FitLabelBox(style, pp, text, limit, perLabel, &chars, &h);
            band = std::max(band, h);
            limits[size_t(j - 1)] = int16_t(chars);
        } else if (mode == 0 && threeD && vertical) {
            // These labels stand level under their bars, so the band is one line high whatever
            // their widths.
            band = l;
        } else if (w > limit) {
            band = limit;
        } else {
            band = std::max(band, w);
        }
        if (Leave(u, kSrcLayoutBars)) return TopErr(u);
    }
    for (int j = 0; j < int(limits.size()); ++j)
        Fig_SetAxisLblListValue(ref, j + 1, n, limits[size_t(j)]);

    int labelsRight = 0;
    // Wraps the labels and returns a positive problem code or minus the total line count, so the
    // sign tells the two apart. It runs from the last label to the first, the order in which
    // ChartAxis_PaintCatLabels looks the wraps up.
    auto wrapAll = [&](auto widthOf, auto textOf) -> int {
        if (int p = Fig_NewAxisLblWraps(ref, 0, n)) return p;
        int total = 0;
        for (int j = n; j >= 1; --j) {
            FIG_WRAP wr;
            POINT ext;
            if (!Wrap(pp, textOf(j).c_str(), &wr, widthOf(j), 0, &ext))
                return Fail(u, kSrcLayoutBars, 0xD011);
            if (Fig_AddAxisLblWrap(ref, 0, wr.w)) return 66;
            total += Lines(wr.w);
            labelsRight = std::max(labelsRight, int(leaderX(j) + ext.x));
        }
        // A total no larger than the label count means that no label needed a second line, so the
        // wraps are dropped and the painter draws plain lines.
        if (total <= n)
            Fig_FreeAxisLblWraps(ref, 0);
        else
            Fig_TrimAxisLblWraps(ref, 0);
        return Leave(u, kSrcLayoutBars) ? TopErr(u) : -total;
    };
    if (mode == 2 && n > 1) {
        const int r = wrapAll([&](int j) { return width - leaderX(j); },
                              [&](int j) { return std::string(Label(labels, j - 1)); });
        if (r > 0) return r;
        // Mode 2 stacks the labels below each other, so the band is the sum of their lines: five
        // labels of which one takes two lines need 6 * 240 = 1440.
        band = -r * l;
    } else if (mode == 1 && threeD && perLabel == 2) {
        band = std::min(band, limit);
        const int r = wrapAll([&](int) { return band; },
                              [&](int j) {
                                  return Cut(u, Label(labels, j - 1), limits[size_t(j - 1)]);
                              });
        if (r > 0) return r;
    }

    band += l / 2;
    // Labels of horizontal bars stand left of the axis. When they need more than the scale label's
    // overhang, the origin moves right and the box widens by the same amount: 150 to 1000 adds
    // 850.
    if (!vertical && band > origin[0]) {
        size[0] += band - origin[0];
        origin[0] = band;
    }

    // The category title.
    const int length = Fig_GetAxisLblShort14(ref, 0);
    int titleH = 0;
    if (!Empty(catTitle)) {
        FIG_WRAP tw;
        POINT ext;
        const int tWidth = vertical ? width - origin[0] : length + origin[0];
        // A category title that can't be wrapped in its room gets the width it needs on four
        // lines, and the box is widened to hold it.
        if (!Wrap(pp, catTitle, &tw, tWidth, 0, &ext)) {
            TXSTY_PRINTPAINT tp(pp);
            int fw = 0, words = 0;
            TEXTWRAP* scratch = nullptr;
            TxSty_FitWrapWidth(style, &tp, &scratch, catTitle, 1, &fw, &words,
                               std::max(l / 2, 1));
            TxSty_FitWrapWidth(style, &tp, &scratch, catTitle, 4, &fw, &words, std::max(l, 1));
            if (scratch) u->ShoFree(reinterpret_cast<void**>(&scratch));
            size[0] = std::max(int(size[0]), fw + (vertical ? origin[0] : 0));
            Wrap(pp, catTitle, &tw, fw, 0, &ext);
        } else if (vertical) {
            size[0] = std::max(int(size[0]), Lines(tw.w) == 1 ? int(origin[0] + ext.x) : width);
        }
        // Half a line of space plus the lines of the title, so two lines at l 240 take 600.
        titleH = l / 2 + std::max(Lines(tw.w), 1) * l;
        Keep(&tw, ref, 0, Fig_SetAxisLblBlock2);
    }
    // Under a vertical chart the title becomes part of the band, and ChartAxis_PaintCatLabels
    // takes it off again to find the labels' edge. On horizontal bars it stands above them, so it
    // counts towards the origin's height instead.
    if (vertical) {
        size[0] = std::max({int(size[0]), cat + origin[0] + g.depthX, labelsRight});
        band += titleH;
        size[1] = std::max(int(size[1]), origin[1] + band);
    } else if (cat + titleH + g.depthY > origin[1]) {
        const int d = cat + titleH + g.depthY - origin[1];
        origin[1] += d;
        size[1] += d;
    }
    Fig_SetAxisLblShort16(ref, 0, band);
    Fig_SetAxisLblShort12(ref, 0, cat);

    // Room for the value and count texts beyond the longest bar.
    const bool counts = Fig_GetChartCounts(ref) != 0, values = Fig_GetChartValues(ref) != 0;
    if (counts || values) {
        const float s = Fig_GetAxisLblFloat1(ref, 0), e = Fig_GetAxisLblFloat2(ref, 0);
        const int nIv = std::max(Fig_GetAxisLblShort36(ref, 0), 1);
        const int base = Fig_GetAxisLblShort38(ref, 0);
        // p is how far from the origin the texts reach, starting with the end of the longest bar.
        // On a length of 2880 and a scale of 0..100, a largest value of 87 gives 2505. Stacked
        // bars are taken at full length, and on a reversed axis the smallest value makes the
        // longest bar.
        int p = length;
        if (fig->type != FIG_TYPE_STACKED_BAR) {
            const float v = Fig_GetAxisBit3(ref, 0) ? a : b;
            p = e != s ? int(length * (v - s) / (e - s)) : 0;
            if (base != 0) p = std::max(p, length * base / nIv);
        }
        // Three-D vertical bars carry the value and the count on lines of their own, so height is
        // reserved per line and not by text width.
        if (threeD && vertical) {
            p += (counts ? l : 0) + (values ? l : 0) + l / 2 + g.depthY;
        } else {
            char va[kChartValTextSize], vb[kChartValTextSize], ct[kChartValTextSize];
            // Both extremes are measured because the smaller value can have the longer text, as
            // with -10 and 5. The count text is taken from this call alone, as it is the same for
            // both.
            ChartVal_FmtTexts(fig, ref, a, va, c, ct, nullptr);
            ChartVal_FmtTexts(fig, ref, b, vb, c, nullptr, nullptr);
            p += std::max(LineWidth(pp, va), LineWidth(pp, vb)) + LineWidth(pp, ct) +
                 (counts && values ? LineWidth(pp, ", ") : 0) + (vertical ? g.depthY : g.depthX) +
                 l / 2;
        }
        // Extra height goes above the bars, so the origin moves down by the same amount and the
        // band below keeps its size.
        if (vertical && p > origin[1]) {
            size[1] += p - origin[1];
            origin[1] = p;
        } else if (!vertical) {
            size[0] = std::max(int(size[0]), p + origin[0]);
        }
    }
    return Leave(u, kSrcLayoutBars) ? TopErr(u) : 0;
}

// Formats the value and count of a bar as the tile asks for them; a text that isn't shown comes
// out empty. Each output may be null, else it must hold kChartValTextSize bytes. Layout measures
// with this function, so a change of format also changes the room reserved.
void ChartVal_FmtTexts(const FIGURE* fig, const TILE_REF* ref, double value, char* valueText,
                       double count, char* countText, char* joined) {
    char vt[kChartValTextSize] = "", ct[kChartValTextSize] = "";
    // The statistics of the figure's group set take precedence over those of its single item.
    const uint32_t stats = fig ? (fig->groups ? fig->groups->stat.stats : fig->item.stat.stats) : 0;
    // Bars of a figure that shows frequencies are its percents.
    const bool pct = (stats & 0x29C00u) != 0 || (stats & FIG_SHOW_PERCENTS) != 0;
    const bool cnt = !pct && (stats & 0x28000Bu) != 0;
    if (Fig_GetChartValues(ref)) {
        // The decimals follow the kind of statistic: percents, counts and other values each have
        // their own setting.
        const int dec = pct ? Fig_GetOptBits6(ref) : cnt ? Fig_GetOptBits17(ref) : Fig_GetOptBits9(ref);
        if (Chart_IsNoValue(value))
            std::snprintf(vt, sizeof vt, "-");
        else
            std::snprintf(vt, sizeof vt, "%s%s", Intl_FixedText(value, dec).c_str(),
                          pct ? "%" : "");
    }
    // A missing count prints as 0, whereas a missing value prints as a dash.
    if (Fig_GetChartCounts(ref))
        Intl_FmtFixed(ct, sizeof ct, Chart_IsNoValue(count) ? 0.0 : count, Fig_GetOptBits17(ref));
    if (valueText) std::snprintf(valueText, kChartValTextSize, "%s", vt);
    if (countText) std::snprintf(countText, kChartValTextSize, "%s", ct);
    // The separator appears when both texts are there, as in "87%, 42"; with one of them empty the
    // other stands alone.
    if (joined)
        std::snprintf(joined, kChartValTextSize, "%s%s%s", vt, *vt && *ct ? ", " : "", ct);
}

namespace {

// One axis as read back from the tile for a paint call, in twips except for the interval count,
// base index, decimals and scale ends.
struct AxisView {
    int l, length, cat, band, n, base, dec;
    float start, end;
    bool vertical;
    Origin o;
};

// The stored axis and the checks both axis painters make; false when refused.
bool View(MORVELL_UTIL* u, uint16_t src, FIGURE* fig, PRINTPAINT* pp, TILE_REF* ref, int axis,
          const TXSTY_RCD* style, AxisView* v) {
    if (Bad(u, src, fig, pp, ref)) return false;
    Select(pp, style);
    v->l = pp->lineHeight;
    v->length = Fig_GetAxisLblShort14(ref, axis);
    v->cat = Fig_GetAxisLblShort12(ref, axis);
    v->band = Fig_GetAxisLblShort16(ref, axis);
    v->n = Fig_GetAxisLblShort36(ref, axis);
    v->base = Fig_GetAxisLblShort38(ref, axis);
    v->dec = Fig_GetAxisBits4(ref, axis);
    v->start = Fig_GetAxisLblFloat1(ref, axis);
    v->end = Fig_GetAxisLblFloat2(ref, axis);
    v->vertical = Fig_GetAxisBit2(ref, axis) != 0;
    v->o = Origin{Fig_GetAxisLblData(ref, axis)};
    if (Leave(u, src)) return false;
    // Painting divides by the interval count and spaces everything by line height, so a record
    // that was never laid out is refused here with 0xD005 before anything is drawn.
    if (v->length < 720 || v->n <= 0 || v->l < 20 || !pp->hdc) return Fail(u, src, 0xD005), false;
    return true;
}

void Line(PRINTPAINT* pp, int x0, int y0, int x1, int y1) {
    POINT p[2] = {{x0, y0}, {x1, y1}};
    pp->Polyline(p, 2, 0);
}

// Scale labels along the axis at (x, y); off the axis by the given offsets.
void ScaleLabels(FIGURE* fig, PRINTPAINT* pp, const AxisView& v, int x, int y, int belowY) {
    if (Chart_IsPointChart(fig) || fig->type == FIG_TYPE_CMP_GROUPS) {
        if (fig->groups && (fig->groups->flags & 0x20u)) return;
    }
    // Whole-twip spacing, computed as in the axis painters so that labels meet their ticks. The
    // last tick can fall a little short of the axis end: 2880 in 7 intervals gives 411 each and
    // ends at 2877.
    const int spacing = v.length / v.n;
    char t[64];
    bool all = true;
    if (!v.vertical) {
        // The larger end stands for the label widths. If it doesn't fit between two ticks, a
        // horizontal axis shows its two end labels alone: with 10 intervals on 2880 the spacing is
        // 288, and a label 300 wide leaves out the nine between.
        Fmt(t, sizeof t, v.dec, std::max(v.start, v.end));
        all = LineWidth(pp, t) < spacing;
    }
    for (int i = 0; i <= v.n; ++i) {
        if (!all && i != 0 && i != v.n) continue;
        Fmt(t, sizeof t, v.dec, v.start + double(i) * (v.end - v.start) / v.n);
        if (v.vertical)
            pp->TextOutA(t, POINT{x - v.l / 2, y - Of(v.l, 0.4) - i * spacing}, 2);
        else
            pp->TextOutA(t, POINT{x + i * spacing, y + belowY}, 1);
    }
}

} // namespace

// Draws a flat value axis with its grid or ticks, scale labels and titles, with (x, y) as the axis
// origin. The category labels are painted by a separate call.
void ChartAxis_Paint2D(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref, int axis,
                       const char* valueTitle, const char* catTitle, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    AxisView v{};
    if (!View(u, kSrcPaint2D, fig, pp, ref, axis, style, &v)) return;
    pp->UseHalfPtPen();
    const int l = v.l, spacing = v.length / v.n;
    const int grid = Fig_GetAxisBits0(ref, axis);
    if (v.vertical) {
        Line(pp, x, y, x, y - v.length);
        // Closes the graph on the far side of the bars; point charts are left open there.
        if (!Chart_IsPointChart(fig)) Line(pp, x + v.cat, y, x + v.cat, y - v.length);
    } else {
        Line(pp, x, y, x + v.length, y);
        if (!Chart_IsPointChart(fig)) Line(pp, x, y - v.cat, x + v.length, y - v.cat);
    }
    for (int i = 0; i <= v.n; ++i) {
        // Grid mode 0 draws each interval across the graph, mode 1 the base line alone, and other
        // modes short ticks. A full line starts a quarter line outside the axis and ends at the
        // far edge; a tick of half a line lies centred on the axis.
        const bool full = grid == 0 || (grid == 1 && i == v.base);
        const int reach = full ? v.cat + l / 4 : l / 2;
        if (v.vertical) {
            const int ty = y - i * spacing;
            Line(pp, x - l / 4, ty, x - l / 4 + reach, ty);
        } else {
            const int tx = x + i * spacing;
            Line(pp, tx, y + l / 4, tx, y + l / 4 - reach);
        }
    }
    ScaleLabels(fig, pp, v, x, y, l / 2);
    if (Leave(u, kSrcPaint2D)) return;
    ChartAxis_PaintTitles(fig, pp, x, y, ref, axis, valueTitle, catTitle, style);
    Leave(u, kSrcPaint2D);
}

// Draws axis 0 with a back wall shifted right and up by the depth. The front axis, the back axis
// and the wall's far edge are drawn first, then the grid lines that join them.
void ChartAxis_Paint3D(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref,
                       const char* valueTitle, const char* catTitle, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    AxisView v{};
    if (!View(u, kSrcPaint3D, fig, pp, ref, 0, style, &v)) return;
    pp->UseHalfPtPen();
    const int l = v.l, spacing = v.length / v.n;
    const int dx = Of(l, 0.9), dy = Of(l, 0.6);
    // A category extent of 100 or less is too small for a wall, so a quarter line stands in for
    // it.
    const int c = v.cat <= 100 ? l / 4 : v.cat;
    // Along the value axis (ax, ay) per unit; across the categories (cx, cy).
    const int ax = v.vertical ? 0 : 1, ay = v.vertical ? -1 : 0;
    const int cx = v.vertical ? c : 0, cy = v.vertical ? 0 : -c;
    const int bx = x + dx, by = y - dy; // back axis origin
    Line(pp, x, y, x + ax * v.length, y + ay * v.length);
    Line(pp, bx, by, bx + ax * v.length, by + ay * v.length);
    Line(pp, bx + cx, by + cy, bx + cx + ax * v.length, by + cy + ay * v.length);
    for (int i = 0; i <= v.n; ++i) {
        const int ox = ax * i * spacing, oy = ay * i * spacing;
        // Each grid line runs down the back wall and then forward along the depth to the front
        // axis.
        POINT wall[3] = {{bx + cx + ox, by + cy + oy}, {bx + ox, by + oy}, {x + ox, y + oy}};
        pp->Polyline(wall, 3, 0);
        if (i == v.base) {
            // At the base the other two edges are drawn too, which together with the wall line
            // close the plane the bars stand on.
            POINT floor[3] = {{x + ox, y + oy}, {x + cx + ox, y + cy + oy},
                              {x + cx + ox + dx, y + cy + oy - dy}};
            pp->Polyline(floor, 3, 0);
        }
    }
    ScaleLabels(fig, pp, v, x, y, l / 4);
    if (Leave(u, kSrcPaint3D)) return;
    ChartAxis_PaintTitles(fig, pp, x, y, ref, 0, valueTitle, catTitle, style);
    Leave(u, kSrcPaint3D);
}

void ChartAxis_PaintTitles(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref, int axis,
                           const char* valueTitle, const char* catTitle, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    if (Bad(u, kSrcTitles, fig, pp, ref)) return;
    Select(pp, style);
    const int l = pp->lineHeight;
    if (l < 20) return;
    const int length = Fig_GetAxisLblShort14(ref, axis);
    const int band = Fig_GetAxisLblShort16(ref, axis);
    const Origin o{Fig_GetAxisLblData(ref, axis)};
    const bool vertical = Fig_GetAxisBit2(ref, axis) != 0;
    if (!Empty(valueTitle)) {
        TEXTWRAP* wrap = Fig_GetAxisLblBlock1(ref, axis);
        if (vertical) {
            // The presence of a stored wrap chooses between wrapped and plain drawing. The
            // painter's angle must return to 0 afterwards, or the texts that follow would be
            // turned as well.
            if (wrap) {
                pp->SetAngle(900);
                pp->TextOutA(valueTitle, wrap, POINT{x - o.x(), y}, length, 1, 0, 0, 0);
                pp->SetAngle(0);
            } else {
                pp->TextOutVert(valueTitle, POINT{x - o.x(), y - length / 2}, 1);
            }
        } else if (wrap) {
            pp->TextOutA(valueTitle, wrap, POINT{x, y + Of(l, 1.5)}, length, 1, 0, 0, 0);
        } else {
            pp->TextOutA(valueTitle, POINT{x + length / 2, y + Of(l, 1.5)}, 1);
        }
    }
    if (!Empty(catTitle)) {
        TEXTWRAP* wrap = Fig_GetAxisLblBlock2(ref, axis);
        if (vertical) {
            // The title fills the bottom of the band, so its first line starts as many line
            // heights above the lower edge as it has lines.
            const int up = wrap ? wrap->count * l : l;
            if (wrap)
                pp->TextOutA(catTitle, wrap, POINT{x, y + band - up}, kMaxAxis, 0, 0, 0, 0);
            else
                pp->TextOutA(catTitle, POINT{x, y + band - up}, 0);
        } else if (wrap) {
            // On horizontal bars the title starts in the top-left corner of the chart, found by
            // going back from the axis origin by the stored origin.
            pp->TextOutA(catTitle, wrap, POINT{x - o.x(), y - o.y()}, kMaxAxis, 0, 0, 0, 0);
        } else {
            pp->TextOutA(catTitle, POINT{x - o.x(), y - o.y()}, 0);
        }
    }
    Leave(u, kSrcTitles);
}

// Paints the category labels in the layout chosen by ChartAxis_LayoutBars. catTitleShown must say
// whether that layout had a category title, since the labels of a vertical chart are placed from
// the bottom of the band.
void ChartAxis_PaintCatLabels(FIGURE* fig, PRINTPAINT* pp, int x, int y, TILE_REF* ref, int axis,
                              VARARRAY1* labels, int catTitleShown, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = U();
    if (Bad(u, kSrcCatLabels, fig, pp, ref)) return;
    Select(pp, style);
    const int l = pp->lineHeight;
    const bool point = Chart_IsPointChart(fig) != 0;
    const bool vertical = Fig_GetAxisBit2(ref, axis) != 0;
    const bool threeD = Threed(ref, fig);
    const CHART_GEOM g = Chart_Geometry(l, threeD, vertical);
    const int mode = Fig_GetChartOpt5(ref);
    const int band = Fig_GetAxisLblShort16(ref, axis);
    TEXTWRAPARRAY* wraps = Fig_GetAxisLblWraps(ref, axis);
    const int n = LabelCount(labels);
    if (Leave(u, kSrcCatLabels)) return;
    // A lone empty label draws nothing, not even a leader line.
    if (n == 1 && Empty(Label(labels, 0))) return;
    // A label as shown: cut to its limit with an ellipsis.
    auto text = [&](int j) { return Cut(u, Label(labels, j), Fig_GetAxisLblListValue(ref, j + 1)); };
    // Wraps were stored from the last label to the first.
    auto wrapOf = [&](int j) -> TEXTWRAP* {
        return wraps ? TEXTWRAPARRAY::GetWrapPtr(wraps, n - 1 - j) : nullptr;
    };
    // Shifts a single line of text to the middle of its bar: a thickness of 432 at l 240 gives 216
    // - 108 = 108. Points have no thickness and need no shift.
    const int centre = point ? 0 : g.thickness / 2 - Of(l, 0.45);
    if (vertical && mode == 2) {
        pp->UseHalfPtPen();
        int lineTop = y + l / 2;
        // Going from the last bar to the first gives the rightmost bar the top line. The leaders
        // of earlier bars then run down to the left of the labels already placed and don't cross
        // them.
        for (int j = n - 1; j >= 0; --j) {
            const std::string s = text(j);
            const int bx = x + j * g.pitch + (point ? 0 : g.thickness / 2);
            POINT lead[3] = {{bx, y + l / 2}, {bx, lineTop + Of(l, 0.4)},
                             {bx + l / 2, lineTop + Of(l, 0.4)}};
            pp->Polyline(lead, 3, 0);
            const POINT at{bx + l, lineTop};
            TEXTWRAP* w = wrapOf(j);
            if (w)
                pp->TextOutA(s.c_str(), w, at, kMaxAxis, 0, 0, 0, 0);
            else
                pp->TextOutA(s.c_str(), at, 0);
            // Advances by the lines the label took, which adds up to the band that layout reserved
            // for mode 2.
            lineTop += std::max(Lines(w), 1) * l;
        }
    } else if (vertical) {
        // Upright labels start at this lower edge and read upwards. Taking off the title's lines
        // and half a line of space undoes what layout added to the band for the title.
        int edge = y + band;
        if (catTitleShown) {
            TEXTWRAP* tw = Fig_GetAxisLblBlock2(ref, axis);
            edge -= l * std::max(Lines(tw), 1) + l / 2;
        }
        for (int j = 0; j < n; ++j) {
            const std::string s = text(j);
            const int bx = x + j * g.pitch;
            if (mode == 0 && threeD) {
                pp->TextOutA(s.c_str(), POINT{bx + g.thickness / 2, y + 20}, 1);
                continue;
            }
            TEXTWRAP* w = wrapOf(j);
            if (w) {
                pp->SetAngle(900);
                pp->TextOutA(s.c_str(), w, POINT{bx + centre, edge}, band, 0, 0, 0, 0);
                pp->SetAngle(0);
            } else {
                pp->TextOutVert(s.c_str(), POINT{bx + centre, edge}, 0);
            }
        }
    } else {
        for (int j = 0; j < n; ++j) {
            const std::string s = text(j);
            const int by = y + j * g.pitch;
            TEXTWRAP* w = wrapOf(j);
            // Labels share the left edge at x - band. A wrapped label starts at the top of its
            // bar, while a single line is centred on it.
            if (w)
                pp->TextOutA(s.c_str(), w, POINT{x - band, by}, band, 0, 0, 0, 0);
            else
                pp->TextOutA(s.c_str(), POINT{x - band, by + centre}, 0);
        }
    }
    Leave(u, kSrcCatLabels);
}
