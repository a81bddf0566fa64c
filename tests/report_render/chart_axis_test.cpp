// Value-axis scaling, bar geometry, value texts and the axis painters, on a
// painter of fixed metrics: 240-twip lines, characters 20 twips wide.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_render/chart_axis.h"
#include "report_render/fig_steps.h"
#include "rr_fixture.h"
#include "tiles/tile_rpt.h"

namespace {

// Checks value-axis scaling, bar layout, value texts and axis painting against numbers worked out
// by hand. SetUp replaces the painter's font metrics with fixed ones, so text widths are plain
// multiples of 20 twips. Scale and Bars write their wishes into one tile, run the layout on it,
// and leave the results in that tile and in size, where the tests read them. Each call overwrites
// the results of the one before, so values needed for a comparison have to be copied first.
class ChartAxisTest : public RenderReportTest {
protected:
    static constexpr int kLh = 240;
    static constexpr float kNone = 3.500001e-38f;

    void SetUp() override {
        RenderReportTest::SetUp();
        style.lineHeight = kLh;
        SelectFixed();
        Fig_Init(&fig);
        fig.type = FIG_TYPE_BAR;
        t = FigTile(TILE_KIND_FIG_BAR);
        FigTile_PrepareTile(t, 0, 0);
        Fig_ApplyDecimalDefaults(t, &doc, 0, 100);
        for (int a = 0; a < 2; ++a) {
            Fig_SetAxisFloat1(t, a, Chart_NoValue());
            Fig_SetAxisFloat2(t, a, Chart_NoValue());
        }
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    }
    void TearDown() override {
        // The painter borrows the fixture's width table, so the pointer is dropped before the base
        // fixture takes the painter down.
        painter.charWidths = nullptr;
        Fig_FreeContents(&fig);
        RenderReportTest::TearDown();
    }
    void SelectFixed() {
        TXSTY_PRINTPAINT tp(&painter);
        // The font is selected first, and the fixed table is then laid over its widths. A width of
        // 100 in an em of 1000 makes 20 twips for 200-twip text. The flag goes last, because it
        // declares the installed table to be current.
        TxSty_SelectFont(&style, &tp);
        for (int& w : widths)
            w = 100;
        painter.charWidths = widths;
        painter.emSquare = 1000;
        painter.flags |= PRINTPAINT::kWidthsCurrent;
    }

    // Puts the wanted start, end and interval count into the layout and
    // scales axis a.
    void Scale(float lo, float hi, float start, float end, int ticks = 0, int a = 0,
               int length = 4500, bool vertical = true) {
        // kNone for an end and 0 for the interval count ask for an automatic choice. The scaling
        // writes its results into these same fields, so they have to be set again before each
        // call.
        Fig_SetAxisLblShort14(t, a, length);
        Fig_SetAxisLblFloat1(t, a, start);
        Fig_SetAxisLblFloat2(t, a, end);
        Fig_SetAxisLblShort36(t, a, ticks);
        Fig_SetAxisBit2(t, a, vertical);
        ChartAxis_Scale(&fig, &painter, lo, hi, t, a, size, nullptr, &style);
    }
    float BaseValue(int a = 0) {
        int32_t* area = Fig_GetAxisLblData(t, a);
        // Fig_GetAxisLblData points at areaWidth inside the axis record, so taking off that
        // field's offset gives the start of the record, from which baseValue can be reached. This
        // breaks if the getter ever points at another field.
        auto* rec = reinterpret_cast<uint8_t*>(area) - offsetof(FIG_AXISLBL, areaWidth);
        float v;
        std::memcpy(&v, rec + offsetof(FIG_AXISLBL, baseValue), 4);
        return v;
    }
    // The fixture keeps the array and frees it at the end, so callers must not free the result.
    // The 200 in snprintf has to match the element size given to CreateVarArray.
    VARARRAY1* Labels(int n) {
        VARARRAY1* arr = nullptr;
        CreateVarArray(&arr, 200, n);
        for (int i = 0; i < n; ++i)
            std::snprintf(static_cast<char*>(VARARRAY1::GetValPtr(arr, i)), 200, "A%d", i + 1);
        arrays.push_back(arr);
        return arr;
    }
    int Bars(int n, bool threeD, bool vertical = true, int width = 9000,
             const char* valueTitle = nullptr, const char* catTitle = nullptr) {
        Fig_SetChartOpt1(t, threeD);
        Fig_SetChartOpt2(t, vertical);
        Fig_SetChartOpt5(t, 1);
        // The length is put back to 4500 on each call, because a layout can change it and one test
        // shortens it on purpose.
        Fig_SetAxisLblShort14(t, 0, 4500);
        return ChartAxis_LayoutBars(&fig, &painter, 0, 40, 40, width, 9000, t, size, valueTitle,
                                    catTitle, Labels(n), &style);
    }

    int widths[256];
    FIGURE fig{};
    TILE_REF* t = nullptr;
    int32_t size[2] = {0, 0};
    struct Arrays {
        std::vector<VARARRAY1*> v;
        void push_back(VARARRAY1* a) { v.push_back(a); }
        // Fixture members are destroyed after TearDown has run, so Util() must still work by then.
        ~Arrays() {
            for (VARARRAY1*& a : v)
                Util().ShoFree(reinterpret_cast<void**>(&a));
        }
    } arrays;
};

TEST_F(ChartAxisTest, AutomaticAndUserScales) {
    // The base is where bars start. It is the tick at 0 when 0 lies inside the axis, as in -4 + 2
    // * 2 = 0 for the range -3 to 12. With data above 0 it is the low end, such as 10, and with
    // data below 0 it is the end nearest to 0, such as -2.
    struct Case {
        float lo, hi, start, end;
        int ticks;
        float wantStart, wantEnd;
        int wantN, wantBase;
        float wantBaseValue;
    } cases[] = {
        {0, 7.3f, kNone, kNone, 0, 0, 8, 4, 0, 0},           // steps of 2
        {0, 100, kNone, kNone, 0, 0, 100, 5, 0, 0},          // percents: 5 steps of 20
        {-3, 12, 0, kNone, 0, -4, 12, 8, 2, 0},              // the bar layout's start 0
        {5, 5, 5, kNone, 0, 5, 6, 1, 0, 5},                  // no range: one interval of 1
        {5, 5, 0, kNone, 0, 0, 5, 5, 0, 0},                  // start 0 widens the range
        {2, 1, kNone, kNone, 0, 0, 1, 1, 0, 0},              // no data
        {2, 1, 3, kNone, 0, 3, 4, 1, 0, 3},                  // no data, a start
        {10, 50, 20, 30, 0, 10, 50, 4, 0, 10},               // settings never cut data
        {0, 10, kNone, kNone, 101, 0, 10, 5, 0, 0},          // 101 ticks: automatic
        {0, 10, kNone, kNone, 2, 0, 10, 2, 0, 0},            // the user's count
        {-10, -2, kNone, kNone, 0, -10, -2, 4, 4, -2},       // all below 0
        {20, 80, 100, 0, 0, 100, 0, 5, 0, 0},                // reversed
        {-20, 80, 100, -20, 0, 100, -20, 6, 5, 0},           // reversed, 0 inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " start " << c.start);
        // Reversed cases set this bit, so it is cleared to keep each case independent of its
        // neighbours.
        Fig_SetAxisBit3(t, 0, 0);
        Scale(c.lo, c.hi, c.start, c.end, c.ticks);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_FLOAT_EQ(Fig_GetAxisLblFloat1(t, 0), c.wantStart);
        EXPECT_FLOAT_EQ(Fig_GetAxisLblFloat2(t, 0), c.wantEnd);
        EXPECT_EQ(Fig_GetAxisLblShort36(t, 0), c.wantN);
        EXPECT_EQ(Fig_GetAxisLblShort38(t, 0), c.wantBase);
        EXPECT_FLOAT_EQ(BaseValue(), c.wantBaseValue);
    }
    // Start 100 and end 0 set the reversed bit.
    Scale(20, 80, 100, 0);
    EXPECT_EQ(Fig_GetAxisBit3(t, 0), 1);
    // The bit is still set from the call above, so this also shows that scaling clears it and does
    // not merely leave it alone.
    Scale(20, 80, 0, 100);
    EXPECT_EQ(Fig_GetAxisBit3(t, 0), 0);
}

TEST_F(ChartAxisTest, OriginAndSizeOfVerticalAndHorizontalAxes) {
    // Labels "0" and "8": 20 twips each at two decimals "0.00", "8.00": 80.
    Fig_SetAxisBits4(t, 0, 2);
    Scale(0, 7.3f, kNone, kNone, 0, 0, 4500, true);
    // The pointer leads into the tile, so after the second Scale the same o shows the horizontal
    // axis.
    const int32_t* o = Fig_GetAxisLblData(t, 0);
    // On a vertical axis the label width, one line and three quarters of a line lie left of the
    // origin: 80 + 240 + 180 = 500 twips.
    EXPECT_EQ(o[0], 80 + kLh + 3 * kLh / 4);
    EXPECT_EQ(o[1], 4500 + 96);
    EXPECT_EQ(size[0], o[0] + kLh / 4);
    EXPECT_EQ(size[1], o[1] + 144);
    Scale(0, 7.3f, kNone, kNone, 0, 0, 4500, false);
    // Half of the 80-twip label hangs over each end of a horizontal axis, which gives 40 before
    // the origin and 40 again in the total width of 4580.
    EXPECT_EQ(o[0], 40);
    EXPECT_EQ(o[1], kLh / 4);
    EXPECT_EQ(size[0], 4500 + 40 + 40);
    EXPECT_EQ(size[1], int(kLh * 3.25));
    // A title with a word longer than the axis lengthens it (at least 720).
    Fig_SetAxisLblShort14(t, 0, 100);
    // The title is 12 characters or 240 twips wide, more than the axis length of 100, so the axis
    // grows; the lower limit then lifts it to 720.
    ChartAxis_Scale(&fig, &painter, 0, 8, t, 0, size, "Satisfaction", &style);
    EXPECT_EQ(Fig_GetAxisLblShort14(t, 0), 720);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(ChartAxisTest, TwoAxesShareOneOrigin) {
    fig.type = FIG_TYPE_CMP_GROUPS;
    TILE_REF* cmp = FigTile(TILE_KIND_FIG_CMPGRP);
    FigTile_PrepareTile(cmp, 0, 0);
    // Each axis scaled alone, as the pair scales it.
    int32_t alone[2][2], o0[2], o1[2];
    for (int a = 0; a < 2; ++a) {
        Fig_SetAxisLblShort14(cmp, a, 3000);
        Fig_SetAxisFloat1(cmp, a, kNone);
        Fig_SetAxisFloat2(cmp, a, kNone);
        Fig_SetAxisLblFloat1(cmp, a, kNone);
        Fig_SetAxisLblFloat2(cmp, a, kNone);
        Fig_SetAxisLblShort36(cmp, a, Fig_GetAxisInt(cmp, a));
        Fig_SetAxisBit2(cmp, a, a == 1);
        ChartAxis_Scale(&fig, &painter, 0, a ? 1000.f : 5.f, cmp, a, alone[a], nullptr, &style);
        // The origins are copied because ChartAxis_ScaleTwo writes its shared origin over them.
        int32_t* o = a ? o1 : o0;
        o[0] = Fig_GetAxisLblData(cmp, a)[0];
        o[1] = Fig_GetAxisLblData(cmp, a)[1];
    }
    ChartAxis_ScaleTwo(&fig, &painter, 0, 5, 0, 1000, cmp, size, nullptr, nullptr, &style);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const int32_t* p0 = Fig_GetAxisLblData(cmp, 0);
    const int32_t* p1 = Fig_GetAxisLblData(cmp, 1);
    EXPECT_EQ(p0[0], p1[0]);
    EXPECT_EQ(p0[1], p1[1]);
    for (int c = 0; c < 2; ++c) {
        // The shared origin is the larger of the two in each direction, and the axis with the
        // smaller one is pushed out by the difference. With origins of 40 and 500, the first axis
        // moves by 460 and needs 460 more room, while the second keeps its size.
        const int d = o0[c] - o1[c];
        const int want = d > 0 ? std::max(alone[0][c], alone[1][c] + d)
                               : std::max(alone[1][c], alone[0][c] - d);
        EXPECT_EQ(size[c], want) << c;
        EXPECT_EQ(p0[c], std::max(o0[c], o1[c])) << c;
    }
    EXPECT_EQ(Fig_GetAxisBits0(cmp, 0), 2);
}

TEST_F(ChartAxisTest, BarGeometry) {
    ASSERT_EQ(Bars(5, false), 0) << std::hex << TopErr();
    EXPECT_EQ(Fig_GetAxisLblShort12(t, 0), 240 + 5 * 240);
    EXPECT_EQ(Fig_GetAxisLblShort14(t, 0), 4500);
    ASSERT_EQ(Bars(5, true), 0) << std::hex << TopErr();
    // In 3-D the bars are 2.8 lines apart, or 672 twips, so five bars need 240 + 3360 = 3600 twips
    // against 1440 when flat.
    EXPECT_EQ(Fig_GetAxisLblShort12(t, 0), 240 + 5 * 672);
    const CHART_GEOM g3 = Chart_Geometry(kLh, true, true);
    EXPECT_EQ(g3.thickness, 360);
    EXPECT_EQ(g3.first, 432);
    EXPECT_EQ(g3.depthX, 216);
    EXPECT_EQ(g3.depthY, 144);
    EXPECT_EQ(Chart_Geometry(kLh, false, true).first, 120);
    // 240 + 120 x 240 = 29040 twips: more than 20 inches.
    EXPECT_EQ(Bars(120, false), 63);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(ChartAxisTest, RoomForValueTextsBeyondTheLongestBar) {
    fig.item.stat.stats = 0x400; // a percent
    Fig_SetChartValues(t, 1);
    Fig_SetChartCounts(t, 1);
    // The width of 20000 leaves ample room, so the size checked below comes from the axis and its
    // texts and not from a width limit.
    ASSERT_EQ(Bars(3, false, false, 20000), 0) << std::hex << TopErr();
    const int32_t* o = Fig_GetAxisLblData(t, 0);
    // The automatic axis ends at 40: the bar tip at the axis end, then
    // "40.0%" (100), "40" (40), ", " (the painter drops its blank) and L/2.
    const int comma = Width(", ");
    SelectFixed();
    EXPECT_EQ(size[0], o[0] + 4500 + 100 + 40 + comma + kLh / 2);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(ChartAxisTest, ValueTexts) {
    struct Case {
        uint32_t stats;
        int values, counts;
        float value, count;
        const char *v, *c, *joined;
    } cases[] = {
        {0x400, 1, 1, 45.26f, 12, "45.3%", "12", "45.3%, 12"},
        {0x1, 1, 0, 7, 7, "7", "", "7"},
        {0x100000, 1, 0, 3.14159f, 0, "3.14", "", "3.14"},
        {0x400, 1, 1, kNone, kNone, "-", "0", "-, 0"},
        {0x400, 0, 1, 45, 9, "", "9", "9"},
    };
    // The figure and the tile keep their settings between cases, so each case sets all three. A
    // text that is switched off comes out empty and takes its comma with it; a missing value
    // becomes "-" and a missing count "0".
    for (const Case& c : cases) {
        fig.item.stat.stats = c.stats;
        Fig_SetChartValues(t, c.values);
        Fig_SetChartCounts(t, c.counts);
        char v[kChartValTextSize], n[kChartValTextSize], j[kChartValTextSize];
        ChartVal_FmtTexts(&fig, t, c.value, v, c.count, n, j);
        EXPECT_STREQ(v, c.v);
        EXPECT_STREQ(n, c.c);
        EXPECT_STREQ(j, c.joined);
    }
}

TEST_F(ChartAxisTest, PointCharts) {
    FIGURE f{};
    FIG_GROUPS g{};
    f.type = FIG_TYPE_LINE;
    EXPECT_EQ(Chart_IsPointChart(&f), 1);
    f.type = FIG_TYPE_BAR;
    EXPECT_EQ(Chart_IsPointChart(&f), 0);
    f.type = FIG_TYPE_CMP_GROUPS;
    EXPECT_EQ(Chart_IsPointChart(&f), 0);
    f.groups = &g;
    // Flag 0x8 makes a group comparison a point chart, and 0x3 and 0x20 do not disturb that. In
    // the next loop 0x4 cancels it even beside 0x8, and 0x10 alone does not bring it about.
    for (uint32_t flags : {0x8u, 0x8u | 0x3u | 0x20u}) {
        g.flags = flags;
        EXPECT_EQ(Chart_IsPointChart(&f), 1) << flags;
    }
    for (uint32_t flags : {0x4u, 0xCu, 0x1Cu, 0x10u}) {
        g.flags = flags;
        EXPECT_EQ(Chart_IsPointChart(&f), 0) << flags;
    }
    POINT p{3, 4};
    ChartPt_Offset(&p, 10, -20);
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.y, -16);
    // A null point has to be accepted; the check is simply that the call returns.
    ChartPt_Offset(nullptr, 1, 1);
}

TEST_F(ChartAxisTest, PaintersRefuseAShortAxisAndDrawAFrame) {
    ASSERT_EQ(Bars(5, false), 0);
    // Set after the layout, because Bars puts 4500 back. A length of 700 is just under the 720
    // that scaling keeps as its minimum.
    Fig_SetAxisLblShort14(t, 0, 700);
    ChartAxis_Paint2D(&fig, &painter, 2000, 6000, t, 0, nullptr, nullptr, &style);
    EXPECT_EQ(TopErr(), 0xD005);
    // The expected error has to go, or the check for no errors after painting would fail.
    Clear();
    ASSERT_EQ(Bars(5, false), 0);
    for (int threeD = 0; threeD < 2; ++threeD) {
        ASSERT_EQ(Bars(5, threeD, true, 9000, "Percent", "Answers"), 0);
        const PAGE_PICTURE pic = Shot(1, [&](PRINTPAINT* p) {
            SelectFixed();
            if (threeD)
                ChartAxis_Paint3D(&fig, p, 2000, 6000, t, "Percent", "Answers", &style);
            else
                ChartAxis_Paint2D(&fig, p, 2000, 6000, t, 0, "Percent", "Answers", &style);
            ChartAxis_PaintCatLabels(&fig, p, 2120, 6000, t, 0, arrays.v.back(), 1, &style);
        });
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        // Dark pixels on the axis line (x = 2000 twips at 96 dpi: 133).
        int dark = 0;
        // 2000 / 15 is 133.3, so one column on either side allows for rounding and line width. The
        // axis is 300 pixels long, and more than 150 dark ones are enough to show that its line
        // was drawn.
        for (int y = 0; y < pic.height; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if ((pic.pixels[size_t(y * pic.width + 133 + dx)] & 0xFF) < 0x80) ++dark;
        EXPECT_GT(dark, 4500 / 15 / 2) << threeD;
    }
}

} // namespace
