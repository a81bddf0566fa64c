/*
 * Builds the legend of a chart: its title and entry texts, their layout in columns, the painting,
 * and the picture for web pages. Legend_Layout gathers the texts, wraps them and stores the wraps,
 * column count and height with the tile. Legend_Paint gathers the texts again and pairs them with
 * the stored wraps by position alone, so both must see the same figure and prefix, and layout must
 * come first. The picture writers paint into a bitmap of the stored height and can place the
 * result in a table row. The marker, pen and fill helpers also stand on their own.
 */
#include "report_render/legend.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/banner.h"
#include "report/fig_calc.h"
#include "report/group_bd.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report/tally_item.h"
#include "report_render/chart_axis.h"
#include "report_render/fig_cols.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "util/arrays.h"
#include "webgen/web_figimage.h"
#include "util/paint.h"
#include "util/textwrap.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcLayout = 0x62B1;
constexpr uint16_t kSrcPaint = 0x62B2;
constexpr uint16_t kSrcFillRect = 0x62D9;
constexpr uint16_t kSrcFillRgn = 0x62DA;
constexpr uint16_t kSrcMarker = 0x62DB;
constexpr uint16_t kSrcLinePen = 0x62DC;
constexpr uint16_t kSrcImage = 0x6DAA;
constexpr uint16_t kSrcHtml = 0x6DAB;

// Limits both the search in Legend_FitColumns and the value that Legend_Store keeps.
constexpr int kMaxColumns = 127;

// COLORREF holds blue in the high byte and red in the low one, so the order is black, magenta,
// cyan, red, green, blue.
constexpr COLORREF kLineColours[6] = {0x000000, 0xFF00FF, 0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000};

// The fill brush of the painter's report fills; null (error under src)
// without fills or device context.
HBRUSH FillBrush(MORVELL_UTIL* u, uint16_t src, PRINTPAINT* pp, int fill, int second) {
    // The brush belongs to the caller, which deletes it after use.
    if (!pp) return Fail(u, src, 0xD001), nullptr;
    if (!pp->fills) return Fail(u, src, 0xD001), nullptr;
    if (!pp->hdc) return Fail(u, src, 0xD005), nullptr;
    HBRUSH b = pp->fills->GetFillBrush(pp->colour, second, fill);
    Leave(u, src);
    return b;
}

} // namespace

// A column needs the widest text plus 3e: 2e for the swatch and its gap, and e between columns.
// The last column needs no gap after it, hence width + e. With width 1000, e 100 and widest 200,
// two columns leave 550 - 300 = 250, which fits, and three leave 366 - 300 = 66, which does not.
// Five entries then take 3 rows of 150.
LEGEND_FIT Legend_FitColumns(int width, int e, int entries, int widest, bool multiLine,
                             int multiLineHeight, int titleHeight) {
    const int p = e * 3 / 2;
    // Wrapped entries differ in height, so they go in one column and the caller's summed height is
    // used instead of a row count.
    if (multiLine) return LEGEND_FIT{1, titleHeight + multiLineHeight};
    int m = 1;
    if ((width + e) / 2 - 3 * e >= widest) {
        m = 2;
        while (m < kMaxColumns && (width + e) / (m + 1) - 3 * e >= widest)
            ++m;
    }
    // Rounds up to whole rows; the test keeps an empty legend at 0 rows, where the formula would
    // give 1 for two or more columns.
    const int rows = entries > 0 ? (entries - 1) / m + 1 : 0;
    return LEGEND_FIT{m, titleHeight + rows * p};
}

// Values out of range are cut to the limits, not refused. Legend_Paint reads the column count back
// and Legend_WriteImage the height.
void Legend_Store(TILE_REF* ref, int columns, int height) {
    Fig_SetChartValue1(ref, std::clamp(columns, 0, kMaxColumns));
    Fig_SetChartValue8(ref, std::clamp(height, 0, 32767));
}

int Fig_SetLegendCount(TILE_REF* ref, int n) {
    const int made = Fig_NewChartWraps(ref, n);
    // An empty legend also loses its old measures, so Legend_WriteImage finds height 0 and makes
    // no picture.
    if (n <= 0) Legend_Store(ref, 0, 0);
    return made;
}

// Entries count from 1 and the six colours repeat, so 7 is black again. The second modulo keeps
// the index valid for n below 1: 0 gives index 5.
COLORREF Legend_LineColour(int n) {
    return kLineColours[((n - 1) % 6 + 6) % 6];
}

// The caller owns the pen and must select another one before deleting it.
HPEN Legend_LinePen(PRINTPAINT* pp, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLinePen)) return nullptr;
    if (!pp) return Fail(u, kSrcLinePen, 0xD001), nullptr;
    // A painter without colour draws every line black.
    const COLORREF c = pp->colour ? Legend_LineColour(n) : 0;
    // Ten twips can come to less than a pixel on a coarse device, so the width is held at 1 or
    // more.
    const int w = std::max(1, int(pp->TwipToPixWd(10)));
    HPEN pen = MvGdi_CreatePen(LOGPEN{0, POINT{w, 0}, c});
    if (!pen) Fail(u, kSrcLinePen, 0xD005);
    return pen;
}

// Draws marker style modulo 8 as an outline centred on x, y. The half size r is about a quarter of
// the line height: 240 gives 60. Negative styles wrap too, so -1 draws the same cross as 7.
void Legend_DrawMarker(PRINTPAINT* pp, int x, int y, int style) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMarker)) return;
    if (!pp) return (void)Fail(u, kSrcMarker, 0xD001);
    const int r = int(pp->lineHeight * 0.5) / 2;
    auto shape = [&](std::initializer_list<POINT> pts) {
        // Room for five corners and the repeated first point that closes the outline; a shape with
        // more corners needs a larger array.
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
    // The cross is two separate strokes, because shape would join the ends into a closed figure.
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
    // An empty or inverted rectangle draws nothing and is no error, even with a null painter.
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (pp) {
        // The clip is compared in pixels, so a rectangle in twips is converted for this test only;
        // the drawing below still uses r with the caller's unit flag.
        RECT d = r;
        if (!f->pixels) pp->TwipToPix(&d, r);
        const RECT& c = pp->clip;
        // An empty clip rectangle means that no clip is set, not that everything is hidden.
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

// The region stays the caller's. A null painter is caught in FillBrush, before pp->hdc is used
// here.
void FigDraw_FillRgn(PRINTPAINT* pp, HRGN region, int fill, int second) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFillRgn)) return;
    if (!region) return (void)Fail(u, kSrcFillRgn, 0xD005);
    HBRUSH b = FillBrush(u, kSrcFillRgn, pp, fill, second);
    if (!b) return;
    // The fill must replace what lies beneath whatever drawing mode is set; the former mode is put
    // back for later drawing.
    const int was = MvGdi_SetROP2(pp->hdc, kR2Copy);
    MvGdi_FillRgn(pp->hdc, region, b);
    MvGdi_SetROP2(pp->hdc, was);
    MvGdi_DeleteObject(b);
    Leave(u, kSrcFillRgn);
}

namespace {

// The chart kind of a figure's group set (0 bars, 1 scatterplot, 2 lines).
int ChartKind(const FIGURE* fig) {
    // A figure without a group set counts as kind 0, so callers need not test groups first.
    return fig->groups ? int((fig->groups->flags & FIGGRP_CHART) >> 2) : 0;
}
bool OfGroups(const FIGURE* fig) {
    return fig->type == FIG_TYPE_CMP_GROUPS ||
           (fig->type == FIG_TYPE_LINE && (fig->flags & FIG_LINE_GROUPS));
}
// Scatterplots of groups without their option bit 3 show no swatches.
bool NoSwatch(const FIGURE* fig, const TILE_REF* ref) {
    // Layout and paint both ask this, so the width the texts are wrapped to and the place they are
    // drawn at agree on whether there is a swatch.
    return OfGroups(fig) && ChartKind(fig) == 1 && !Fig_GetK11Bit3(ref);
}

// Keeps the address of the pointer, not its value, so it can be set up before Tally_NewFigCalc
// fills the pointer and still covers each early return.
struct FreeCalc {
    FIG_CALC** c;
    ~FreeCalc() { Tally_FreeFigCalc(c); }
};

// The entries of a graph whose bars are the crosstab columns: each
// column's label, its code before it with the prefix, its totals after it
// when the tile shows counts or percents.
int ColumnEntries(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int prefix, std::string* title,
                  std::vector<std::string>* entries) {
    FIG_CALC* calc = nullptr;
    FreeCalc fc{&calc};
    if (int r = Tally_NewFigCalc(&calc, fig, doc, ref, 1)) return r;
    if (int r = Tally_ResetFigCalc(calc)) return r;
    const bool totals = Fig_GetShowCounts(ref) || Fig_GetShowPcts(ref);
    int r = 0;
    // Zero delivers a column, a negative result ends the columns, and a positive one is a problem
    // handed to the caller.
    while ((r = Tally_NextFigColumn(calc)) == 0) {
        // The code goes in front only when there is one: code "A" and heading "Male" give "A -
        // Male", an empty code just "Male".
        std::string e = prefix && calc->legend[0] ? std::string(calc->legend) + " - " : "";
        e += calc->headTexts[0];
        if (totals) {
            char joined[40] = "";
            Tally_FmtCellPctCount(calc, Fig_GetOptBits6(ref), nullptr, Fig_GetOptBits17(ref),
                                  nullptr, joined, 0);
            e += std::string(" ") + joined;
        }
        entries->push_back(e);
    }
    if (r > 0) return r;
    // Columns made from a group take the group's name as title, or none if it has no name; the
    // banner is not consulted then.
    if (calc->mode == FIGCALC_GROUP_COLUMNS && calc->group) {
        if (calc->group->name) *title = calc->group->name;
        return 0;
    }
    // The calculation works on a copy of the banner without its labels.
    const BANNER* banner = fig->ownBanner;
    if (!banner && fig->banner) banner = BannerList_Get(BannerList_ProjectList(), fig->banner);
    // A banner of one item gives that item's crosstab text. With more items, the figure's own
    // banner gives the text of its first item, while a banner from the project list gives its
    // name. If none of these exists the title stays empty.
    if (banner && Banner_Count(banner) == 1) {
        if (const char* t = Banner_GetXtabText(banner, 1, 0)) *title = t;
    } else if (fig->ownBanner && Banner_Count(fig->ownBanner) >= 2) {
        if (const BANNER_ITEM* i = Banner_GetItem(fig->ownBanner, 1))
            if (const char* t = ItemRef_GetText(&i->part1)) *title = t;
    } else if (!fig->ownBanner && banner && banner->name) {
        *title = banner->name;
    }
    return 0;
}

// The compared groups' entries of a line graph: the group set's labels.
int GroupSetEntries(const FIGURE* fig, std::vector<std::string>* entries) {
    // A missing group set is no error: the legend simply has no entries. Group numbers start at 1.
    if (!fig->groups) return 0;
    for (int i = 1; i <= FigGroups_Count(fig->groups); ++i) {
        char label[kFigGroupLabelMax + 1] = "";
        Fig_GetGroupLabel(fig->groups, i, label);
        entries->emplace_back(label);
    }
    return 0;
}

// The components of a compare-groups figure's group breakdown; the title
// is the group's name for a scatterplot.
int ComponentEntries(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int prefix, std::string* title,
                     std::vector<std::string>* entries) {
    GROUP_BREAKDOWN bd;
    // Declared before the breakdown begins, so Tally_EndGroupBreakdown runs on each way out,
    // including a failed begin.
    struct End {
        ~End() { Tally_EndGroupBreakdown(); }
    } end;
    if (int r = Tally_BeginGroupBreakdown(&bd, fig->groups, nullptr, prefix, 0, doc,
                                          Fig_GetNoteCodes(ref)))
        return r;
    int r = 0;
    while ((r = Tally_NextGroupComponent(&bd)) == 0)
        entries->emplace_back(bd.label);
    if (r > 0) return r;
    // Read before the function returns, while the breakdown is still open.
    if (ChartKind(fig) == 1 && bd.group && bd.group->name) *title = bd.group->name;
    return 0;
}

// The legend's title and entry texts by the kind of figure (the rows of
// the figure's first item unless a group set or the crosstab columns give
// them). 0 or a tallying problem.
int Entries(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int prefix, std::string* title,
            std::vector<std::string>* entries, bool* titleOnly) {
    *titleOnly = false;
    // Must come before the next test, which would otherwise take compare-groups figures drawn as
    // lines and list their components instead of the group labels.
    if (OfGroups(fig) && (fig->type == FIG_TYPE_LINE || ChartKind(fig) == 2))
        return GroupSetEntries(fig, entries);
    if (fig->type == FIG_TYPE_CMP_GROUPS)
        return ComponentEntries(fig, ref, doc, prefix, title, entries);
    if (fig->type == FIG_TYPE_BAR && Fig_GetK8Bit1(ref))
        return ColumnEntries(fig, ref, doc, prefix, title, entries);
    FIG_CALC* calc = nullptr;
    FreeCalc fc{&calc};
    if (int r = Tally_NewFigCalc(&calc, fig, doc, ref, 1)) return r;
    // Only the first item is tallied, so it stands for all items of the figure; without stubs the
    // figure's single item is used.
    FIG_ITEM* item = fig->stubs && fig->stubs->count > 0 ? &fig->stubs->items[0] : &fig->item;
    TALLY_ITEM t{};
    // Declared after fc and therefore destroyed first: the item is ended while the calculation it
    // was begun with still exists.
    struct EndItem {
        TALLY_ITEM* t;
        ~EndItem() { Tally_EndItem(t); }
    } ei{&t};
    if (int r = Tally_BeginItem(&t, fig->type, item, calc, nullptr, 0, 0)) return r;
    *titleOnly = fig->type == FIG_TYPE_PIE && Fig_GetChartBits0(ref) != 0;
    // An item of one answer row shows that row alone.
    const bool firstOnly = (t.flags & TI_LAST_ANSWER) != 0;
    // Ends at -1 or at the first row without text; other nonzero results are passed up as
    // problems. A legend of the title alone skips the rows entirely.
    while (!*titleOnly) {
        const int r = Tally_NextItemRow(&t, prefix, 0);
        if (r == -1) break;
        if (r) return r;
        if (!t.rowText[0]) break;
        entries->emplace_back(t.rowText);
        if (firstOnly) break;
    }
    // A breakdown by a named group is titled with that name. Otherwise the item's text serves, but
    // only without a banner; with one the title stays empty.
    if ((t.flags & TI_BREAKDOWN) && t.group && t.group->name)
        *title = t.group->name;
    else if (!calc->banner)
        *title = t.itemText;
    return 0;
}

} // namespace

// Returns 0 when the measures are stored, -1 when the width cannot hold even the swatch, or an
// error or tallying problem. A failed allocation without a recorded error is reported as 66.
int Legend_Layout(FIGURE* fig, PRINTPAINT* pp, int width, TILE_REF* ref, DOCUMENT* doc,
                  int prefix) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLayout)) return TopErr(u);
    if (!fig) return Fail(u, kSrcLayout, 0xD003);
    if (!pp) return Fail(u, kSrcLayout, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !doc) return Fail(u, kSrcLayout, 0xD005);
    const int e = FigCols_SelectStyle(pp, ref);
    const int p = e * 3 / 2;
    const int w = NoSwatch(fig, ref) ? width : width - 2 * e;
    if (w < 0) return -1;
    std::vector<std::string> entries;
    std::string title;
    bool titleOnly = false;
    if (int r = Entries(fig, ref, doc, prefix, &title, &entries, &titleOnly)) return r;
    // The title takes a wrap slot of its own, ahead of the entries.
    const int count = int(entries.size()) + (title.empty() ? 0 : 1);
    if (!Fig_SetLegendCount(ref, count)) return Leave(u, kSrcLayout) ? TopErr(u) : 66;
    // Wraps one text and appends the result to the tile's wraps. The order of calls, title first
    // and then the entries, is the order in which Legend_Paint reads them back.
    auto wrap = [&](const std::string& text, int in, int* lines, int* first) {
        FIG_WRAP wr;
        POINT ext{0, 0};
        // The width can be exactly 0 once the swatch is taken off, so at least 1 is passed.
        if (pp->TextWrap(text.c_str(), &wr.w, &ext, std::max(in, 1), 0, 0, 0, 0, nullptr, nullptr,
                         nullptr) ||
            !wr.w)
            return -1;
        if (!Fig_AddChartWrap(ref, wr.w)) return Leave(u, kSrcLayout) ? int(TopErr(u)) : 66;
        *lines = wr.w->count;
        *first = wr.w->count > 0 ? wr.w->lines[0].width : 0;
        return 0;
    };
    int titleH = 0, lines = 0, first = 0;
    if (!title.empty()) {
        if (int r = wrap(title, width, &lines, &first)) return r;
        titleH = lines * e + e / 2;
    }
    int widest = 0, multiH = 0;
    bool multi = false;
    // Once one entry wraps, widest no longer matters, since Legend_FitColumns then ignores it.
    // Heights add up the same either way, because p equals e + e / 2: with e 100, entries of 1, 2
    // and 1 lines give 150 + 250 + 150 = 550.
    for (const std::string& s : entries) {
        if (int r = wrap(s, w, &lines, &first)) return r;
        if (!multi && lines > 1) multi = true;
        if (multi) {
            multiH += e / 2 + lines * e;
        } else {
            widest = std::max(widest, first);
            multiH += p;
        }
    }
    LEGEND_FIT f = Legend_FitColumns(width, e, int(entries.size()), widest, multi, multiH, titleH);
    // Zero columns mark a legend without entries; its height is the title's alone.
    if (titleOnly) f = LEGEND_FIT{0, titleH};
    Legend_Store(ref, f.columns, f.height);
    return Leave(u, kSrcLayout) ? TopErr(u) : 0;
}

int Legend_Paint(FIGURE* fig, const LEGEND_PAINT* lp) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!fig) return Fail(u, kSrcPaint, 0xD003);
    if (!lp || !lp->painter) return Fail(u, kSrcPaint, 0xD001);
    TILE_REF* ref = lp->ref;
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !lp->doc) return Fail(u, kSrcPaint, 0xD005);
    PRINTPAINT* pp = lp->painter;
    std::vector<std::string> entries;
    std::string title;
    bool titleOnly = false;
    // The texts are not stored by layout, only their wraps, so they are tallied again here.
    if (int r = Entries(fig, ref, lp->doc, lp->prefix, &title, &entries, &titleOnly)) return r;
    const bool lines = Chart_IsPointChart(fig) != 0;
    const int e = FigCols_SelectStyle(pp, ref);
    const int p = e * 3 / 2;
    const int g = NoSwatch(fig, ref) ? 0 : 2 * e;
    const int inset = ref->rhead && ref->rhead->layouts ? ref->rhead->layouts->indentLeft : 0;
    // The right margin is 40 when the indent is 20 or less, otherwise 20. From left 0 to right
    // 5000, an indent of 0 leaves 4960 and one of 100 leaves 4880.
    const int usable = lp->right - (inset <= 20 ? 40 : 20) - lp->left - inset;
    const int m = Fig_GetChartValue1(ref);
    // With usable 4960, e 100, swatches and two columns, the pitch is 5160 / 2 = 2580 and the text
    // width 2580 - 300 = 2280. One column needs no pitch.
    const int pitch = m >= 2 ? (usable + g) / m : 0;
    const int textW = m >= 2 ? pitch - g - e : usable - g;
    const TEXTWRAPARRAY* wraps = Fig_GetChartWraps(ref);
    // A tile without stored wraps paints nothing and returns 0 unless an error is pending.
    if (Leave(u, kSrcPaint) || !wraps) return Pending(u) ? TopErr(u) : 0;
    int k = 0, x = lp->left, y = lp->top;
    if (!title.empty()) {
        if (TEXTWRAP* w = wraps->GetWrapPtr(k++)) {
            pp->TextOutA(title.c_str(), w, POINT{x, y}, textW, 0, 0, 0, 0);
            y += w->count * e + e / 2;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        TEXTWRAP* w = wraps->GetWrapPtr(k++);
        // With fewer wraps than entries, the rest is left out rather than drawn without line
        // breaks.
        if (!w) break;
        const int n = int(i) + 1;
        if (lines) {
            HPEN pen = Legend_LinePen(pp, n);
            if (!pen) return TopErr(u);
            pp->UsePen(pen);
            POINT l[2] = {{x, y + e / 2}, {x + p, y + e / 2}};
            pp->Polyline(l, 2, 0);
            Legend_DrawMarker(pp, x + p / 2, y + e / 2, n - 1);
            // Another pen has to be in use before the deletion, as GDI does not delete a pen that
            // is still selected.
            pp->UseHalfPtPen();
            MvGdi_DeleteObject(pen);
        } else if (g > 0) {
            pp->UseHalfPtPen();
            // The swatch is p wide and the text starts at 2e, which leaves half a line between
            // them: with e 100, 150 and 200.
            const FIG_FILLRECT f{pp, x, y, x + p, y + e, 0, n, 0, 1};
            FigDraw_FillRect(&f);
        }
        pp->TextOutA(entries[i].c_str(), w, POINT{x + g, y}, textW, 0, 0, 0, 0);
        if (Leave(u, kSrcPaint)) return TopErr(u);
        // With three columns, entries 1 and 2 step right and entry 3 starts a new row. Layout
        // chooses several columns only when no entry wraps, so the height of a row's last entry
        // holds for the whole row.
        if (m >= 2 && n % m != 0) {
            x += pitch;
        } else {
            x = lp->left;
            y += w->count > 1 ? w->count * e + e / 2 : p;
        }
    }
    return 0;
}

namespace {

// The checks of the legend's picture writers.
int CheckPicture(MORVELL_UTIL* u, uint16_t src, const FIGURE* fig, const TILE_REF* ref,
                 const DOCUMENT* doc) {
    if (Refuse(u, src)) return TopErr(u);
    if (!fig) return Fail(u, src, 0xD003);
    if (!doc) return Fail(u, src, 0xD001);
    // The layouts are required because Legend_WriteImage takes the picture's width from them.
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rhead || !ref->rhead->layouts)
        return Fail(u, src, 0xD005);
    // While updates are pending, the stored height and wraps may not match the figure, so no
    // picture is made from them.
    if (Tile_GetUpdFlags(ref)) return Fail(u, src, 0xD011);
    return 0;
}

} // namespace

int Legend_WriteImage(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int printable, int prefix,
                      const char* baseName, VSTR* imageText) {
    MORVELL_UTIL* u = U();
    if (int r = CheckPicture(u, kSrcImage, fig, ref, doc)) return r;
    const int width = ref->rhead->layouts->width;
    const int height = Fig_GetChartValue8(ref);
    if (Leave(u, kSrcImage)) return TopErr(u);
    // Nothing to draw counts as success, and imageText is left as the caller passed it.
    if (width <= 0 || height <= 0) return 0;
    const int dpi = printable ? Web_FigureResolution(doc) : kWebFigureDefaultDpi;
    PRINTPAINT pp;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    const WEB_FIG_PIECE piece{1, 0, 0, width, height};
    if (int r = Web_BeginFigureBitmap(doc, &pp, &dc, ref, dpi, &bitmap, &replaced, &piece))
        return Leave(u, kSrcImage) ? TopErr(u) : r;
    const LEGEND_PAINT lp{&pp, 0, 0, width, height, ref, doc, prefix};
    const int painted = Legend_Paint(fig, &lp);
    // Web_SaveFigureImage is not reached after a failed paint, so the job and the bitmap are ended
    // here before the paint's result is returned.
    if (painted) {
        ErrAside aside;
        pp.EndJob();
        Web_EndFigureBitmap(doc, &dc, &bitmap, replaced);
        return painted;
    }
    const std::string base = std::string(baseName ? baseName : "") + "Legend";
    return Web_SaveFigureImage(doc, &pp, &dc, printable, &bitmap, replaced, base.c_str(), 0,
                               "Legend", imageText);
}

// Writes the picture and, given a table, puts its text in column 0 of the row. The table may be
// null only for printable output, where just the picture is made.
int Legend_WriteHtml(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int printable, int prefix,
                     const char* baseName, RPT_TABLE* table, int row, int columns) {
    MORVELL_UTIL* u = U();
    if (int r = CheckPicture(u, kSrcHtml, fig, ref, doc)) return r;
    if (!printable && !table) return Fail(u, kSrcHtml, 0xD001);
    VSTR text;
    text.Initialize(0);
    struct Free {
        VSTR* v;
        ~Free() { v->DeAlloc(); }
    } free{&text};
    if (int r = Legend_WriteImage(fig, ref, doc, printable, prefix, baseName, &text)) return r;
    if (!table) return 0;
    TABLE_CELL cell;
    // A legend without a picture leaves column 0 unset, though the cells after it are still
    // written.
    if (text.nLength > 0) {
        TblCell_Init(&cell, 5);
        TblCell_SetText(&cell, text.pText);
        RptTbl_PutCell(table, row, 0, &cell);
    }
    // The other cells merge to the left, so the picture spans the whole row.
    for (int c = 1; c < columns; ++c) {
        TblCell_Init(&cell, 0);
        cell.flags |= TBLCELL_MERGE_LEFT;
        RptTbl_PutCell(table, row, c, &cell);
    }
    return Leave(u, kSrcHtml) ? TopErr(u) : 0;
}
