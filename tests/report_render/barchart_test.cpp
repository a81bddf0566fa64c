// Bar graph figures over real tallies: 60 forms of the tally tests'
// project, the rating rescaled into five bins (five answers), crosstabbed
// by the rating in three bins; layout, the collected data and the painted
// bars, and pictures compared with those kept in tests/data/figures/
// (ZQ_REGENERATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "report/qgroup.h"
#include "report/rescale.h"
#include "report_render/barchart.h"
#include "report_render/chart_axis.h"
#include "report_render/legend.h"
#include "table_fixture.h"
#include "tests/support/picture_compare.h"
#include "util/arrays.h"

namespace {

// Lays out, collects and paints bar figures from tallied forms, then compares result codes, tile
// fields and pixels with expected values. SetUp loads the forms and prepares one bar tile; a test
// changes options on that tile, calls BarLayout, and then reads the geometry the layout left in
// it. Collect fills the shared bar data, while PaintFigure paints from the tile, so a layout has
// to come before painting. BarGraphTest puts hand-made values in place of the tallied ones, and
// BarPicturesTest runs the same layout and paint path against kept pictures.
class BarChartTest : public TableFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        // Ratings 1 to 5 taken by 1, 2, 3, 4 and 5 forms of each 15.
        const int kRatings[15] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
        std::vector<TallyForm> forms(60);
        for (size_t i = 0; i < forms.size(); ++i) {
            // As 4 and 15 have no common factor, each run of 15 forms visits each index once, so
            // 60 forms give the ratings 4, 8, 12, 16 and 20 times. The i / 15 term shifts the
            // pairing with wbox from run to run: form 0 takes index 0, form 15 takes index 61 % 15
            // = 1.
            forms[i].rating = kRatings[(i * 4 + i / 15) % 15];
            forms[i].wbox = int(i % 3) + 1;
        }
        LoadForms(forms);
        bins5 = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 3, 4, 5}, 5, 4);
        fig.type = FIG_TYPE_BAR;
        fig.item.item = 1;
        fig.item.rescale = int16_t(bins5);
        fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        Label("Overall rating");
        Tile_NewRef(&bar, TILE_KIND_FIG_BAR, 1, nullptr, nullptr);
        FigTile_PrepareTile(&bar, 0, 1);
        Fig_SetTextStyle(&bar, 1);
        Tile_SetUpdFlags(&bar, 0, 0);
        Fig_ApplyDecimalDefaults(&bar, &doc, 0, 60);
        // Chart_NoValue means that an axis end is not set. A 0 here would be a real end of the
        // scale.
        Fig_SetAxisFloat1(&bar, 0, Chart_NoValue());
        Fig_SetAxisFloat2(&bar, 0, Chart_NoValue());
        Fig_SetAxisShort(&bar, 0, -32767);
        Fig_SetAxisInt(&bar, 0, 0);
        Fig_SetChartValue(&bar, -32767);
        Fig_SetChartOpt2(&bar, 1);
        Fig_SetChartOpt5(&bar, 1);
        // The fills need their utility holder before SetDefaults runs. The tests take expected
        // colours from this same object, so their pixel checks do not depend on particular default
        // colours.
        fills.utilHolder.Initialize(&mu);
        fills.SetDefaults(1, "no-such-file.ini");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built figure. TearDown still runs.
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void TearDown() override {
        // The data and the tile are released before the base fixture, the reverse of the order in
        // which SetUp built them.
        BarChart_FreeData(&data);
        Tile_FreeSubRcds(&bar);
        TableFigTest::TearDown();
    }
    // Crosstab by the three answers of Q6.
    void AnswerCrosstab() { Crosstab({6}); }
    // Returns 0 for a finished layout, -1 when the width is too small, -2 when the figure should
    // start on the next page, and a positive number for a problem. When the graph itself is too
    // wide, need receives the width it asks for.
    int BarLayout(int width = 9360, int y = 1440, bool pageTop = true, int* need = nullptr) {
        StartAt(&bar, width, y, pageTop);
        return BarChart_Layout(&fig, &painter, width, 1, &bar, 0, &doc, need);
    }
    int Collect(int layout = 1) {
        FIG_CALC* calc = nullptr;
        int r = Tally_NewFigCalc(&calc, &fig, &doc, &bar, 1);
        TALLY_ITEM t{};
        // Collection runs only when the calculation was made, but both clean-up calls run either
        // way. That is why the item starts zeroed and the pointer null.
        if (!r) r = BarChart_Collect(&fig, calc, &t, &bar, layout, &data);
        Tally_EndItem(&t);
        Tally_FreeFigCalc(&calc);
        return r;
    }
    // The fills belong to the fixture and are lent to the painter just for the callback; the
    // pointer is taken back before Page_ShotWith goes on with its painter. The page is fixed at 1,
    // so a test of other pages has to take its own shot.
    PAGE_PICTURE Shot(const std::function<void(PRINTPAINT*)>& paint) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = 1;
                p->fills = &fills;
                p->colour = 1;
                paint(p);
                p->fills = nullptr;
            },
            &pic);
        return pic;
    }
    PAGE_PICTURE PaintFigure() {
        return Shot([&](PRINTPAINT* p) { BarChart_Paint(&fig, p, 1, 0, &bar, &doc); });
    }
    static uint32_t At(const PAGE_PICTURE& pic, int x, int y) {
        // At 96 dpi a pixel is 1440 / 96 = 15 twips, so the point (1440, 1440) is column 96 of row
        // 96. There is no range check: the caller must pass a point on the page.
        return pic.pixels[size_t(y / 15 * pic.width + x / 15)];
    }
    static uint32_t Rgb(COLORREF c) {
        // COLORREF keeps red in the low byte, whereas the picture's pixels have it in the third.
        // The swap turns 0x0000FF into 0xFF0000 and leaves green in place.
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    uint32_t Fill(int n) const { return Rgb(fills.colourFirst[n]); }
    // Distance of the axis origin from the graph's corner, across for c = 0 and down for c = 1. It
    // is valid only after a layout has run.
    int Origin(int c) { return Fig_GetAxisLblData(&bar, 0)[c]; }
    // Where the graphs of the first row begin: the figure starts at 1440, and the row entry's
    // height and the caption gap come before the graph. It reads the tile, so it too needs a
    // finished layout.
    int GraphTop() { return 1440 + Fig_GetRowEntryHeight(&bar, 0) + kBarCaptionGap; }

    TILE_REF bar{};
    RPT_FILLS fills{};
    BAR_DATA data;
    int bins5 = 0;
};

TEST_F(BarChartTest, FiveAnswersMakeOneGraphOfTouchingBars) {
    struct Case {
        bool threeD;
        double pitch, thickness, first;
    };
    // The factors are multiples of the line height. At a line height of 240, flat bars are 240
    // thick and 240 apart, so they touch, while 3-D bars are 360 thick and 672 apart. Each product
    // is cut to a whole twip before it is multiplied by a bar count, so that rounding does not
    // build up differently from the layout.
    for (const Case c : {Case{false, 1, 1, 0.5}, Case{true, 2.8, 1.5, 1.8}}) {
        SCOPED_TRACE(c.threeD);
        Fig_SetChartOpt1(&bar, c.threeD);
        ASSERT_EQ(BarLayout(), 0) << std::hex << TopError();
        const int l = Lh();
        EXPECT_EQ(Fig_GetRowCount(&bar), 1);
        EXPECT_EQ(Fig_GetRowEntryByte(&bar, 0), 1);
        // A single graph gets a value axis of 4500 twips; the crosstab test expects 2500 for its
        // several graphs.
        EXPECT_EQ(Fig_GetAxisLblShort14(&bar, 0), 4500);
        EXPECT_EQ(Fig_GetAxisLblShort12(&bar, 0), l + 5 * int(l * c.pitch));
        ASSERT_EQ(Collect(), 0);
        EXPECT_EQ(BarChart_Bars(&data), 5);
        EXPECT_EQ(BarChart_Graphs(&data), 1);
        EXPECT_EQ(data.statMode, 0);
        EXPECT_STREQ(static_cast<char*>(VARARRAY1::GetValPtr(data.labels, 0)), "Bin 1");

        // Bar j in fill j, from origin.x + first offset, one pitch apart.
        const PAGE_PICTURE pic = PaintFigure();
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        const int ox = 1440 + Origin(0), oy = GraphTop() + Origin(1);
        for (int j = 1; j <= 5; ++j) {
            const int x = ox + int(l * c.first) + (j - 1) * int(l * c.pitch);
            // The probe is in the middle of the bar and 45 twips, or 3 pixels, above the axis. The
            // smallest answer has a fifth of the largest one's forms, so even its bar reaches that
            // high.
            EXPECT_EQ(At(pic, x + int(l * c.thickness) / 2, oy - 45), Fill(j)) << j;
        }
        EXPECT_EQ(At(pic, ox + int(l * c.first) - 30, oy - 45), 0xFFFFFFu);
    }
}

TEST_F(BarChartTest, WidthAndPageProblems) {
    // Horizontal bars on an axis longer than the width: -1 without a width.
    Fig_SetChartOpt2(&bar, 0);
    int need = 0;
    EXPECT_EQ(BarLayout(4000, 1440, true, &need), -1);
    EXPECT_EQ(need, 0);
    EXPECT_EQ(BarLayout(9360, 1440, true, &need), 0) << std::hex << TopError();
    // A graph wider than the width asks for the graph's width.
    const int wide = Fig_GetChartPartData(&bar)[0];
    EXPECT_EQ(BarLayout(wide - 10, 1440, true, &need), -1);
    EXPECT_EQ(need, wide);
    // Near a page's foot, not at a page top: the figure moves on.
    EXPECT_EQ(BarLayout(9360, 14000, false), -2);
    // At a page top the same height no longer gives -2. The layout succeeds, and the row itself is
    // marked as moved to the next page.
    EXPECT_EQ(BarLayout(9360, 14000, true), 0);
    EXPECT_EQ(Fig_GetRowEntryBit8(&bar, 0), 1);
    // The frame's reserved flag must be 0.
    EXPECT_EQ(BarChart_Layout(&fig, &painter, 9360, 1, &bar, 1, &doc, nullptr), 0xD005);
    // The expected error is cleared so that it cannot show up in a later check of the error stack.
    mu.ErrStat_Clear(0);
}

TEST_F(BarChartTest, ProblemsLeaveNoLegend) {
    Fig_SetChartOpt5(&bar, 0);
    // A good layout with a legend comes first, so that the failing layouts below have something to
    // remove. Without it the zero checks would pass on a tile that never had a legend.
    ASSERT_EQ(BarLayout(), 0) << std::hex << TopError();
    EXPECT_GT(Fig_GetChartValue1(&bar), 0);
    EXPECT_TRUE(Fig_GetRowEntryBit9(&bar, 0));
    // No statistic and no frequencies: nothing to draw.
    fig.item.stat.stats = 0;
    EXPECT_EQ(BarLayout(), 41);
    EXPECT_EQ(Fig_GetChartValue1(&bar), 0);
    const TEXTWRAPARRAY* wraps = Fig_GetChartWraps(&bar);
    EXPECT_TRUE(!wraps || wraps->nCount == 0);
    // No answers at all.
    fig.item.stat.stats = FIG_SHOW_PERCENTS;
    LoadForms({});
    EXPECT_EQ(BarLayout(), 42);
    // Results 41 and 42 are answers to the caller, not program errors, so the error stack must
    // stay empty.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(BarChartTest, CrosstabStepsAsGraphsOrAsBars) {
    AnswerCrosstab();
    struct Case {
        int each, graphs, bars;
    };
    // Three crosstab answers and five bins can be arranged two ways: three graphs of five bars, or
    // five graphs of three bars when the bit is set.
    for (const Case c : {Case{0, 3, 5}, Case{1, 5, 3}}) {
        SCOPED_TRACE(c.each);
        Fig_SetK8Bit1(&bar, c.each);
        ASSERT_EQ(BarLayout(), 0) << std::hex << TopError();
        EXPECT_EQ(Fig_GetAxisLblShort14(&bar, 0), 2500);
        // The graphs are summed over the rows because the number of rows depends on how many
        // graphs fit side by side.
        int placed = 0;
        for (int k = 0; k < Fig_GetRowCount(&bar); ++k)
            placed += Fig_GetRowEntryByte(&bar, k);
        EXPECT_EQ(placed, c.graphs);
        ASSERT_EQ(Collect(), 0);
        EXPECT_EQ(BarChart_Graphs(&data), c.graphs);
        EXPECT_EQ(BarChart_Bars(&data), c.bars);
        // Separate graphs of the same answers add up column by column.
        const PAGE_PICTURE pic = PaintFigure();
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    // Statistic figures take the steps as bars by themselves.
    Fig_SetK8Bit1(&bar, 0);
    fig.item.stat.stats = TS_MEAN;
    ASSERT_EQ(Collect(), 0);
    // Collect sets the bit in the tile itself although the test has just cleared it. A mean has no
    // answers to spread over bars, so the three steps become the bars of one graph.
    EXPECT_EQ(Fig_GetK8Bit1(&bar), 1);
    EXPECT_EQ(data.statMode, 1);
    EXPECT_EQ(BarChart_Graphs(&data), 1);
    EXPECT_EQ(BarChart_Bars(&data), 3);
}

TEST_F(BarChartTest, RowsOfGraphsRunOnToTheNextPageWithTheLegendOnEach) {
    Crosstab({1});
    // The crosstab item is the rating again, and giving it the five-bin rescale makes enough
    // graphs to pass the end of the first page.
    fig.ownBanner->items[0].rescale1 = int16_t(bins5);
    Fig_SetChartOpt5(&bar, 0);
    ASSERT_EQ(BarLayout(), 0) << std::hex << TopError();
    const int rows = Fig_GetRowCount(&bar);
    ASSERT_GE(rows, 4);
    EXPECT_EQ(bar.rhead->layouts->endPage, 2);
    // The loop keeps the last moved row. It starts at 1 because moved - 1 is used below and has to
    // be a row.
    int moved = -1;
    for (int k = 1; k < rows; ++k)
        if (Fig_GetRowEntryBit8(&bar, k)) moved = k;
    ASSERT_GT(moved, 0);
    // The page that ends with a moved row shows the legend too.
    EXPECT_TRUE(Fig_GetRowEntryBit9(&bar, moved - 1));
    EXPECT_TRUE(Fig_GetRowEntryBit9(&bar, rows - 1));
    // This lambda hides the fixture's fills, hence this->fills inside it. It does not use Shot,
    // which would put the page back to 1.
    auto fills = [&](int page) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = page;
                p->fills = &this->fills;
                p->colour = 1;
                BarChart_Paint(&fig, p, 1, 0, &bar, &doc);
                p->fills = nullptr;
            },
            &pic);
        int n = 0;
        for (uint32_t px : pic.pixels)
            n += px == Fill(1);
        return n;
    };
    // Bars (and the legend's first swatch) on both pages, nothing on a third.
    EXPECT_GT(fills(1), 0);
    EXPECT_GT(fills(2), 0);
    EXPECT_EQ(fills(3), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(BarChartTest, GroupComponentsAgainstTheWholeGroup) {
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1}, {}, "Visits");
    fig.item.item = GroupRef(g);
    fig.item.rescale = 0;
    fig.item.flags |= 0x80;
    fig.item.stat.stats = TS_MEAN;
    ASSERT_EQ(Collect(), 0) << std::hex << TopError();
    EXPECT_EQ(Fig_GetK8Bit1(&bar), 0);
    EXPECT_EQ(data.whole, 1);
    const int bars = BarChart_Bars(&data);
    ASSERT_GE(bars, 3);
    // Index 0 holds the value of the whole group and the components start at 1. Both are copied
    // out here because the second Collect refills the same data.
    const float whole = BarChart_Value(&data, 0, 1);
    std::vector<float> plain;
    for (int j = 1; j <= bars; ++j)
        plain.push_back(BarChart_Value(&data, j, 1));
    // Differences: each component less the whole group, and no line.
    Fig_SetDiffs(&bar, 1);
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(data.whole, 0);
    for (int j = 1; j <= 3; ++j)
        EXPECT_FLOAT_EQ(BarChart_Value(&data, j, 1), plain[size_t(j - 1)] - whole) << j;
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

// One graph of hand-made values on an axis from -4 to 12.
class BarGraphTest : public BarChartTest {
protected:
    // Value j of the graph (kept in double, as the collection keeps it).
    static void Put(VARARRAY2* values, int j, double v) {
        // Bars are numbered from 0, with 0 kept for the whole group, but the graph index here is
        // 0-based, whereas BarChart_Value counts graphs from 1.
        std::memcpy(VARARRAY2::GetValPtr(values, j, 0), &v, sizeof v);
    }
    PAGE_PICTURE Paint(bool vertical, const std::vector<float>& values, int* ox, int* oy,
                       int* zero) {
        Fig_SetChartOpt1(&bar, 0);
        Fig_SetChartOpt2(&bar, vertical);
        BarChart_FreeData(&data);
        const int n = int(values.size());
        CreateVarArray(&data.labels, 200, n);
        // One more value than there are labels: values 1 to n are the bars, and value 0 is set to
        // no value below, so there is no whole-group line.
        CreateVarArray(&data.values, int(sizeof(double)), n + 1, 1);
        for (int j = 0; j < n; ++j) {
            std::snprintf(static_cast<char*>(VARARRAY1::GetValPtr(data.labels, j)), 200, "B%d",
                          j + 1);
            Put(data.values, j + 1, double(values[size_t(j)]));
        }
        Put(data.values, 0, double(Chart_NoValue()));
        Fig_SetAxisLblShort14(&bar, 0, 4500);
        int32_t size[2];
        Lh();
        EXPECT_EQ(ChartAxis_LayoutBars(&fig, &painter, -3, 12, 0, 9360, 12960, &bar, size, nullptr,
                                       nullptr, data.labels, nullptr),
                  0);
        // The range -3 to 12 is widened to -4 to 12 in steps of 2. That makes 8 intervals with
        // zero at tick 2, so the zero tick lies 4500 * 2 / 8 = 1125 twips from the axis start.
        EXPECT_FLOAT_EQ(Fig_GetAxisLblFloat1(&bar, 0), -4);
        EXPECT_EQ(Fig_GetAxisLblShort38(&bar, 0), 2);
        *ox = 1440 + Origin(0);
        *oy = 1440 + Origin(1);
        *zero = 4500 * 2 / Fig_GetAxisLblShort36(&bar, 0);
        return Shot([&](PRINTPAINT* p) {
            const BAR_GRAPH g{p, 1440, 1440, &bar, 1, nullptr, nullptr, &data, &doc};
            EXPECT_EQ(BarChart_PaintGraph(&fig, &g), 0);
        });
    }
};

TEST_F(BarGraphTest, NegativeBarsGrowFromTheZeroTickAndMissingOnesSayNa) {
    int ox = 0, oy = 0, zero = 0;
    const int l = Lh();
    // Vertical: bar 1 below the zero tick, bar 2 above it, bar 3 "na".
    PAGE_PICTURE pic = Paint(true, {-3, 12, Chart_NoValue()}, &ox, &oy, &zero);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    // The first bar starts half a line from the origin, and another half line reaches its middle.
    // With a line height of 240 the middles are 240, 480 and 720 twips from the origin.
    const int x1 = ox + l / 2 + l / 2, x2 = x1 + l, x3 = x2 + l;
    // Page y grows downwards, so adding 60 looks 4 pixels below the zero tick and subtracting
    // looks above it. Checking both sides shows that a bar starts at zero and not at the axis end.
    EXPECT_EQ(At(pic, x1, oy - zero + 60), Fill(1));
    EXPECT_EQ(At(pic, x1, oy - zero - 60), 0xFFFFFFu);
    EXPECT_EQ(At(pic, x2, oy - zero - 60), Fill(2));
    EXPECT_EQ(At(pic, x2, oy - zero + 60), 0xFFFFFFu);
    int dark = 0;
    // Counts dark pixels in a box two lines high above the axis at the third bar. A low limit
    // proves that text is there without depending on the exact shape of the letters.
    for (int y = oy - 2 * l; y < oy; y += 15)
        for (int x = x3 - l / 2; x < x3 + l / 2; x += 15)
            dark += (At(pic, x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 3);
    EXPECT_EQ(At(pic, x3, oy - zero - 60), 0xFFFFFFu);

    // Horizontal: bar 1 left of the zero tick, bar 2 right of it.
    pic = Paint(false, {-3, 12}, &ox, &oy, &zero);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    // Horizontal bars are stacked downwards from the far end of the category axis, so the first
    // bar's top is the axis length above the origin, plus the half-line offset.
    const int top = oy - Fig_GetAxisLblShort12(&bar, 0) + l / 2;
    EXPECT_EQ(At(pic, ox + zero - 60, top + l / 2), Fill(1));
    EXPECT_EQ(At(pic, ox + zero + 60, top + l / 2), 0xFFFFFFu);
    EXPECT_EQ(At(pic, ox + zero + 60, top + l + l / 2), Fill(2));
}

TEST_F(BarGraphTest, AMissingQuestionGroupIsAProblem) {
    int ox, oy, zero;
    // This valid paint leaves a laid-out tile and filled data behind, so the missing group is the
    // one thing wrong in the call below.
    Paint(true, {1, 2}, &ox, &oy, &zero);
    fig.item.item = GroupRef(40);
    const BAR_GRAPH g{&painter, 1440, 1440, &bar, 1, nullptr, nullptr, &data, &doc};
    EXPECT_EQ(BarChart_PaintGraph(&fig, &g), 37);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

// Whole figures against their kept pictures.
struct BarPicture {
    const char* file;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It takes the
    // base type because BarPicturesTest is declared later; the casts down hold because the only
    // caller passes a BarPicturesTest.
    void (*setUp)(BarChartTest*);
};

class BarPicturesTest : public BarChartTest, public ::testing::WithParamInterface<BarPicture> {
public:
    // The tile is protected in the base fixture, and the lambdas in the table are not members, so
    // they need public ways in.
    TILE_REF* Tile() { return &bar; }
    void Crosstab3() { AnswerCrosstab(); }
};

const BarPicture kPictures[] = {
    {"figures/bar_vertical_values_counts.png",
     [](BarChartTest* t) {
         auto* b = static_cast<BarPicturesTest*>(t)->Tile();
         Fig_SetChartOpt1(b, 0);
         Fig_SetChartValues(b, 1);
         Fig_SetChartCounts(b, 1);
     }},
    {"figures/bar_horizontal_3d_coded.png",
     [](BarChartTest* t) {
         auto* b = static_cast<BarPicturesTest*>(t)->Tile();
         Fig_SetChartOpt1(b, 1);
         Fig_SetChartOpt2(b, 0);
         Fig_SetChartOpt5(b, 0);
         Fig_SetChartValues(b, 1);
     }},
    {"figures/bar_crosstab_separate.png",
     [](BarChartTest* t) { static_cast<BarPicturesTest*>(t)->Crosstab3(); }},
    {"figures/bar_crosstab_each.png",
     [](BarChartTest* t) {
         static_cast<BarPicturesTest*>(t)->Crosstab3();
         Fig_SetK8Bit1(static_cast<BarPicturesTest*>(t)->Tile(), 1);
     }},
    {"figures/bar_stacked_labels.png",
     [](BarChartTest* t) { Fig_SetChartOpt5(static_cast<BarPicturesTest*>(t)->Tile(), 2); }},
};

TEST_P(BarPicturesTest, MatchesTheKeptPicture) {
    // Runs after the fixture's SetUp, so a table entry states just what differs from the defaults.
    // It must come before the layout, which reads these options.
    GetParam().setUp(this);
    ASSERT_EQ(BarLayout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = PaintFigure();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, GetParam().file, PICTURE_TOLERANCE{0.005, 24}));
}

INSTANTIATE_TEST_SUITE_P(Bars, BarPicturesTest, ::testing::ValuesIn(kPictures));

} // namespace
