// A report page holding a bar graph of 12 bars (vertical 3-D, values and
// counts shown, coded legend): a single-answer checkbox question of 12
// boxes over 1,000 forms, tallies warmed once. Side by side, in one run,
// into the same 150-dpi page bitmap:
//   BM_BarLayoutPaint lays the figure out (collection, axes, graph rows,
//     legend) and paints it;
//   BM_DirectPaint draws the same 12 filled rectangles with their two faces
//     and outlines, the axis lines, the grid and the same label, value,
//     count and legend texts and swatches straight through the painter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "project/doc.h"
#include "questionnaire/scale_list.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/tally.h"
#include "report/tally_item.h"
#include "report_render/fig_steps.h"
#include "tiles/tile_access.h"
#include "report_render/barchart.h"
#include "report_render/chart_axis.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "bench/common/fig_page.h"
#include "tests/answers/ans_fixture.h"
#include "tests/report_render/arial_style.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "util/paint_win.h"

namespace {

// Both benchmarks use one BarProject, made on first use, whose Build loads the answers, describes
// the figure and its fills, and ends with a first layout so that neither benchmark times the first
// tally. BM_BarLayoutPaint repeats Layout and then paints through Page. BM_DirectPaint calls
// Layout once, reads the resulting positions back from the tile into plain lists of rectangles and
// texts, and times only the drawing of those lists. The layout leaves its results in the shared
// tile, so it has to come before any painting or reading of positions.
constexpr int kForms = 1000, kBars = 12, kDpi = 150;

class BarProject : public AnsTest, public FIG_BENCH_PAGE {
public:
    // Empty, but needed: a googletest fixture is abstract without it. No test runner drives this
    // object, so Build calls SetUp itself.
    void TestBody() override {}
    void Build() {
        SetUp();
        const int twelve = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = kBars; });
        AddQst(twelve);
        std::vector<uint32_t> flags(kForms, 0);
        std::vector<const char*> orig(kForms, ""), uids(kForms, "");
        std::vector<DATETIME_ANS> when(kForms, DATETIME_ANS{});
        Bytes single;
        // The fixed seed gives the same answers on each run, and unsigned arithmetic makes the
        // overflow in the step below well defined.
        unsigned seed = 12345;
        for (int f = 0; f < kForms; ++f) {
            seed = seed * 1103515245u + 12345u;
            const int a = int((seed >> 8) % 78); // box k taken by about k of 78
            int box = 1, sum = 1;
            // sum is the total 1 + 2 + ... + box, so box k takes k of the 78 values of a: a = 0
            // stays at box 1, a = 5 stops at sum 6 with box 3, and a = 77 stops at sum 78 with box
            // 12.
            while (sum <= a && box < kBars)
                sum += ++box;
            single.push_back(uint8_t(box));
        }
        std::vector<ColSpec> cols = HeaderCols(flags, orig, when, uids);
        cols.push_back(Cells(FldFlags(1, 0, 0, SC_CHECKBOX), int16_t(twelve), single));
        if (Load(AnsSection(kLead, kForms, {0, 4}, cols))) std::abort();
        Table_InstallArialStyle(mu);
        Init(mu, kDpi);
        Fig_Init(&fig);
        fig.type = FIG_TYPE_BAR;
        fig.item.item = 1;
        fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        Tile_NewRef(&tile, TILE_KIND_FIG_BAR, 1, nullptr, nullptr);
        FigTile_PrepareTile(&tile, 0, 1);
        Fig_SetTextStyle(&tile, 1);
        Fig_ApplyDecimalDefaults(&tile, &doc, 0, kForms);
        // The axis gets no fixed ends here; BM_DirectPaint reads the ends in use from the axis
        // label data after a layout.
        Fig_SetAxisFloat1(&tile, 0, Chart_NoValue());
        Fig_SetAxisFloat2(&tile, 0, Chart_NoValue());
        Fig_SetAxisShort(&tile, 0, -32767);
        Fig_SetChartValue(&tile, -32767);
        Fig_SetChartOpt1(&tile, 1);
        Fig_SetChartOpt2(&tile, 1);
        Fig_SetChartOpt5(&tile, 0);
        Fig_SetChartValues(&tile, 1);
        Fig_SetChartCounts(&tile, 1);
        // The fills get their utility object before SetDefaults runs. The ini name is one that
        // should match no file, so settings on the machine do not change the picture.
        fills.utilHolder.Initialize(&mu);
        fills.SetDefaults(1, "no-such-file.ini");
        if (Layout()) std::abort(); // warms the tallies
    }
    // Returns nonzero on failure. StartAt runs before each layout, so a repeat begins at the same
    // place as the first. The width of 9360 twips is 6.5 inches.
    int Layout() {
        StartAt(&tile);
        return BarChart_Layout(&fig, &measure, 9360, 1, &tile, 0, &doc, nullptr);
    }
    template <class F> void Page(F&& paint) {
        // The graph is painted on page 1 alone, so the page number handed to the callback is
        // dropped.
        Paint(1, &fills, [&](PRINTPAINT* p, int) { paint(p); });
    }

    FIGURE fig{};
    TILE_REF tile{};
    RPT_FILLS fills{};
};

BarProject& Project() {
    // The object is never deleted, so its destructor does not run at exit.
    static BarProject* p = [] {
        auto* t = new BarProject;
        t->Build();
        return t;
    }();
    return *p;
}

void BM_BarLayoutPaint(benchmark::State& state) {
    BarProject& t = Project();
    for (auto _ : state) {
        if (t.Layout()) state.SkipWithError("layout failed");
        t.Page([&](PRINTPAINT* p) { BarChart_Paint(&t.fig, p, 1, 0, &t.tile, &t.doc); });
    }
}

// What the graph shows, at the places the layout gave it.
struct Text {
    // Places are in twips. An align of 0 starts the text at x, 1 centres it there and 2 ends it
    // there.
    int x, y, align;
    bool vertical;
    std::string text;
};

// A face of a bar in the second colour of a fill, or white (fill -1).
void Face(PRINTPAINT* p, const POINT* pts, int fill) {
    // pts must hold five points, the last repeating the first.
    POINT dev[5];
    for (int k = 0; k < 5; ++k)
        p->TwipToPix(&dev[k], pts[k]);
    // A region is made in device pixels, unlike the painter's calls, which take twips, so the
    // corners are converted first. The region belongs to this function and is deleted after the
    // fill.
    HRGN rgn = MvGdi_CreatePolygonRgn(dev, 5, kRgnAlternate);
    if (fill >= 0)
        FigDraw_FillRgn(p, rgn, fill, 1);
    else
        MvGdi_FillRgn(p->hdc, rgn, static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
    MvGdi_DeleteObject(rgn);
}

void BM_DirectPaint(benchmark::State& state) {
    BarProject& t = Project();
    // One untimed layout; the getters below read what it left in the tile.
    t.Layout();
    BAR_DATA data;
    {
        // The item is ended before the calculation it was collected through is freed. data
        // outlives both and has its own release further down.
        FIG_CALC* calc = nullptr;
        TALLY_ITEM ti{};
        Tally_NewFigCalc(&calc, &t.fig, &t.doc, &t.tile, 1);
        BarChart_Collect(&t.fig, calc, &ti, &t.tile, 0, &data);
        Tally_EndItem(&ti);
        Tally_FreeFigCalc(&calc);
    }
    const int l = FigCols_SelectStyle(&t.measure, &t.tile);
    const CHART_GEOM g = Chart_Geometry(l, true, true);
    const int32_t* o = Fig_GetAxisLblData(&t.tile, 0);
    // As used below, length is the height of the value axis, cat the length of the category axis
    // and n the number of grid steps.
    const int length = Fig_GetAxisLblShort14(&t.tile, 0);
    const int cat = Fig_GetAxisLblShort12(&t.tile, 0);
    const int n = Fig_GetAxisLblShort36(&t.tile, 0);
    const float start = Fig_GetAxisLblFloat1(&t.tile, 0), end = Fig_GetAxisLblFloat2(&t.tile, 0);
    const int gh = Fig_GetChartPartData(&t.tile)[1];
    // The axes cross at the page margin of 1440 plus the layout's offsets, and vertically also
    // below the first row entry and a gap of 100.
    const int ox = 1440 + o[0], oy = 1440 + Fig_GetRowEntryHeight(&t.tile, 0) + 100 + o[1];
    std::vector<RECT> bars;
    std::vector<Text> texts;
    for (int j = 1; j <= BarChart_Bars(&data); ++j) {
        const float v = BarChart_Value(&data, j, 1);
        const int x = ox + g.first + (j - 1) * g.pitch;
        // y grows downwards, so the bar's height is taken off the axis line. With start 0, end 20
        // and length 3000, a value of 5 puts the top 750 above oy. end must differ from start.
        const int top = oy - int((v - start) * length / (end - start));
        bars.push_back(RECT{x, top, x + g.thickness, oy});
        char vt[kChartValTextSize], ct[kChartValTextSize];
        // BarChart_Value counts bars from 1, the count and label arrays from 0.
        const float count = *static_cast<float*>(VARARRAY2::GetValPtr(data.counts, j - 1, 0));
        ChartVal_FmtTexts(&t.fig, &t.tile, v, vt, count, ct, nullptr);
        // The value starts one and a half lines above the bar and the count one line higher;
        // depthY lifts both clear of the top face.
        texts.push_back({x + g.thickness / 2, top - l - l / 2 - g.depthY, 1, false, vt});
        texts.push_back({x + g.thickness / 2, top - 2 * l - l / 2 - g.depthY, 1, false, ct});
        texts.push_back({x + g.thickness / 2, oy + 20, 1, false,
                         static_cast<char*>(VARARRAY1::GetValPtr(data.labels, j - 1))});
    }
    // n steps have n + 1 marks, both ends included. Multiplying before dividing keeps rounding
    // from adding up: length 1000 in 3 steps gives 0, 333, 666 and 1000.
    for (int i = 0; i <= n; ++i) {
        char s[32];
        std::snprintf(s, sizeof s, "%.1f", start + double(i) * (end - start) / n);
        texts.push_back({ox - l / 2, oy - l * 4 / 10 - i * length / n, 2, false, s});
    }
    texts.push_back({ox - o[0], oy - length / 2, 1, true, "Frequency (%)"});
    // The legend under the graph: a swatch and a label per bar.
    const int legendTop = oy - o[1] + gh + 100 + 250;
    const int columns = std::max(1, Fig_GetChartValue1(&t.tile));
    const int pitch = (9360 - 40 + 2 * l) / columns;
    std::vector<RECT> swatches;
    for (int j = 0; j < BarChart_Bars(&data); ++j) {
        // Entries fill a row before starting the next: with 3 columns, j = 4 lands in the second
        // column of the second row. Rows are one and a half lines apart.
        const int x = 1440 + (j % columns) * pitch, y = legendTop + l * 2 + (j / columns) * l * 3 / 2;
        swatches.push_back(RECT{x, y, x + l * 3 / 2, y + l});
        texts.push_back({x + 2 * l, y, 0, false, "Answer label of the box"});
    }
    // The texts hold their own copies of the labels, so the collected data can go before the timed
    // loop.
    BarChart_FreeData(&data);
    for (auto _ : state) {
        t.Page([&](PRINTPAINT* p) {
            // Font and pen are state of the painter passed in, so they are set on every pass.
            FigCols_SelectStyle(p, &t.tile);
            p->UseHalfPtPen();
            POINT axis[3] = {{ox, oy - length}, {ox, oy}, {ox + cat, oy}};
            p->Polyline(axis, 3, 0);
            // The grid is drawn before the bars so that they cover it. Each line starts a little
            // left of the axis, slants to the back wall and crosses it.
            for (int i = 0; i <= n; ++i) {
                const int y = oy - i * length / n;
                POINT grid[3] = {{ox - l / 4, y}, {ox + g.depthX, y - g.depthY},
                                 {ox + g.depthX + cat, y - g.depthY}};
                p->Polyline(grid, 3, 0);
            }
            for (size_t k = 0; k < bars.size(); ++k) {
                const RECT& r = bars[k];
                const FIG_FILLRECT f{p, r.left, r.top, r.right, r.bottom, 0, int(k) + 1, 0, 0};
                FigDraw_FillRect(&f);
                POINT side[5] = {{r.right, r.bottom}, {r.right, r.top},
                                 {r.right + g.depthX, r.top - g.depthY},
                                 {r.right + g.depthX, r.bottom - g.depthY}, {r.right, r.bottom}};
                POINT top[5] = {{r.left, r.top}, {r.left + g.depthX, r.top - g.depthY},
                                {r.right + g.depthX, r.top - g.depthY}, {r.right, r.top},
                                {r.left, r.top}};
                Face(p, side, int(k) + 1);
                Face(p, top, -1);
                p->Polyline(side, 4, 0);
                // Four of the five points leave the ring open; the missing edge is the front's
                // upper one, which the front outline draws.
                p->Polyline(top, 4, 0);
                POINT front[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom},
                                  {r.left, r.bottom}, {r.left, r.top}};
                p->Polyline(front, 5, 0);
            }
            for (const RECT& r : swatches) {
                const FIG_FILLRECT f{p, r.left, r.top, r.right, r.bottom, 0, 1, 0, 1};
                FigDraw_FillRect(&f);
            }
            // Texts come last so that no fill covers them.
            for (const Text& x : texts)
                if (x.vertical)
                    p->TextOutVert(x.text.c_str(), POINT{x.x, x.y}, x.align);
                else
                    p->TextOutA(x.text.c_str(), POINT{x.x, x.y}, x.align);
        });
    }
    state.counters["texts"] = double(texts.size());
}

BENCHMARK(BM_BarLayoutPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectPaint)->Unit(benchmark::kMicrosecond);

} // namespace
