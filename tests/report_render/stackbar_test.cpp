// Stacked bar figures: bar geometry and segments over real tallies, the
// width answers, the bar labels, and pictures compared with those kept in
// tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "chart_fixture.h"
#include "report/qgroup.h"
#include "report_render/barchart.h"
#include "report_render/stackbar.h"
#include "tests/support/picture_compare.h"
#include "util/arrays.h"

namespace {

class StackBarTest : public ChartFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        SetUpChart(FIG_TYPE_STACKED_BAR, TILE_KIND_FIG_BAR2);
        Fig_SetAxisFloat1(&chart, 0, Chart_NoValue());
        Fig_SetAxisFloat2(&chart, 0, Chart_NoValue());
        Fig_SetAxisShort(&chart, 0, -32767);
        Fig_SetAxisInt(&chart, 0, 0);
        Fig_SetChartValue(&chart, -32767);
        Fig_SetChartOpt1(&chart, 0);
        Fig_SetChartOpt2(&chart, 1);
        Fig_SetChartOpt5(&chart, 1);
        Crosstab({6});
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    int Layout(int width = 9360, int y = 1440, bool pageTop = true, int* need = nullptr) {
        StartAt(&chart, width, y, pageTop);
        return StkChart_Layout(&fig, &painter, width, 1, &chart, &doc, need);
    }
    PAGE_PICTURE Paint() {
        return Shot([&](PRINTPAINT* p) { StkChart_Paint(&fig, p, 1, 0, &chart, &doc); });
    }
    int Origin(int c) { return Fig_GetAxisLblData(&chart, 0)[c]; }
    std::vector<std::string> Labels() {
        FIG_CALC* calc = nullptr;
        VARARRAY1* labels = nullptr;
        std::vector<std::string> out;
        EXPECT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &chart, 1), 0);
        EXPECT_EQ(StkChart_Labels(&fig, &labels, calc, &chart), 0);
        for (int k = 0; labels && k < labels->nCount; ++k)
            out.emplace_back(static_cast<const char*>(VARARRAY1::GetValPtr(labels, k)));
        if (labels) mu.ShoFree(reinterpret_cast<void**>(&labels));
        Tally_FreeFigCalc(&calc);
        return out;
    }
};

TEST_F(StackBarTest, ThreeColumnsStandAsThreeFullBarsFromHalfALineOut) {
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const int l = Lh();
    EXPECT_EQ(Fig_GetAxisLblShort14(&chart, 0), 4500);
    EXPECT_EQ(Fig_GetChartBits0(&chart), 0);
    const PAGE_PICTURE pic = Paint();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const int ox = 1440 + Origin(0), oy = 1440 + Origin(1), top = oy - 4500;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int left = ox + l / 2 + k * l, mid = left + l / 2;
        // The first row at the base, the last one up to the bar's top: the
        // rows sum to 100 %.
        EXPECT_EQ(At(pic, mid, oy - 30), Fill(1));
        EXPECT_EQ(At(pic, mid, top + 30), Fill(5));
        EXPECT_EQ(At(pic, mid, top - 45), 0xFFFFFFu);
    }
    // Bars touch: white only before the first and after the third.
    EXPECT_EQ(At(pic, ox + l / 2 - 45, oy - 300), 0xFFFFFFu);
    EXPECT_EQ(At(pic, ox + l / 2 + 3 * l + 45, oy - 300), 0xFFFFFFu);
}

// A grid's question group (three items on the rating scale) through a
// top-two-box rescale whose outputs stand in the order of their counts:
// every bar holds both outputs, counted as tests/data/tally_check.py counts
// the ratings (each form adds a share to the outputs of its answered items).
TEST_F(StackBarTest, AGroupThroughAnUnorderedRescaleStacksItsOutputs) {
    const auto want = LoadAndCount(Seeded(600, 20261220));
    ASSERT_TRUE(want.count("xtab.count.1.1")) << "python3 and tally_check.py are needed";
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1}, {}, "Visits");
    // Ratings 4 and 5 to output 1, 1 to 3 to output 2; n/a unanswered.
    fig.item.item = GroupRef(g);
    fig.item.rescale = int16_t(AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 2, 2, 2, 1, 1}, 2, 0));
    fig.item.bins.sort = -1;
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    // Each bar's rows: the forms of its Q6 box by output.
    FIG_CALC* calc = nullptr;
    ASSERT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &chart, 1), 0);
    for (int c = 1; Tally_NextFigColumn(calc) == 0; ++c) {
        SCOPED_TRACE(c);
        const std::string col = "." + std::to_string(c);
        const double top = want.at("xtab.count.4" + col) + want.at("xtab.count.5" + col);
        const double rest = want.at("xtab.count.1" + col) + want.at("xtab.count.2" + col) +
                            want.at("xtab.count.3" + col);
        TALLY_ITEM t{};
        ASSERT_EQ(Tally_BeginItem(&t, fig.type, &fig.item, calc, nullptr, 0, 1), 0);
        std::map<std::string, float> rows;
        while (Tally_NextItemRow(&t, 0, 0) == 0 && t.position != 0)
            rows[t.rowText] = t.count;
        EXPECT_FLOAT_EQ(t.base, float(top + rest));
        Tally_EndItem(&t);
        EXPECT_FLOAT_EQ(rows["Bin 1"], float(top));
        EXPECT_FLOAT_EQ(rows["Bin 2"], float(rest));
    }
    Tally_FreeFigCalc(&calc);
    // Painted: the larger output at the base of every bar, the other on top.
    const PAGE_PICTURE pic = Paint();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const int l = Lh(), ox = 1440 + Origin(0), oy = 1440 + Origin(1), top = oy - 4500;
    for (int k = 0; k < 3; ++k) {
        const int mid = ox + l / 2 + k * l + l / 2;
        EXPECT_NE(At(pic, mid, oy - 30), 0xFFFFFFu) << k;
        EXPECT_NE(At(pic, mid, top + 30), 0xFFFFFFu) << k;
        EXPECT_NE(At(pic, mid, oy - 30), At(pic, mid, top + 30)) << k;
    }
}

TEST_F(StackBarTest, WidthPageAndRefusals) {
    int need = 0;
    Fig_SetChartOpt2(&chart, 0);
    EXPECT_EQ(Layout(4000, 1440, true, &need), -1);
    EXPECT_EQ(need, 4500);
    // A graph wider than the width asks for the graph's width.
    Fig_SetChartOpt2(&chart, 1);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const int wide = Fig_GetChartPartData(&chart)[0];
    EXPECT_EQ(Layout(wide - 10, 1440, true, &need), -1);
    EXPECT_EQ(need, wide);
    EXPECT_EQ(Layout(9360, 14000, false), -2);
    EXPECT_EQ(Layout(9360, 14000, true), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(StkChart_Layout(nullptr, &painter, 9360, 1, &chart, &doc, nullptr), 0xD003);
    mu.ErrStat_Clear(0);
    EXPECT_EQ(StkChart_Layout(&fig, &painter, 9360, 1, &chart, nullptr, nullptr), 0xD005);
    mu.ErrStat_Clear(0);
}

TEST_F(StackBarTest, BarLabelsAreCodesOrColumnLabelsWithTheirCells) {
    Fig_SetChartOpt5(&chart, 0);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b", "c"}));
    Fig_SetChartOpt5(&chart, 1);
    Fig_SetShowCounts(&chart, 1);
    Fig_SetShowPcts(&chart, 0);
    const std::vector<std::string> labels = Labels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].substr(labels[0].size() - 5), " (20)");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

// Whole figures against their kept pictures.
struct StackPicture {
    const char* file;
    bool threeD, vertical;
    int legendMode;
};

class StackPicturesTest : public StackBarTest,
                          public ::testing::WithParamInterface<StackPicture> {};

const StackPicture kPictures[] = {
    {"figures/stacked_3d_counts.png", true, true, 1},
    {"figures/stacked_horizontal_coded.png", false, false, 0},
    {"figures/stacked_horizontal_3d.png", true, false, 2},
};

TEST_P(StackPicturesTest, MatchesTheKeptPicture) {
    const StackPicture& c = GetParam();
    Fig_SetChartOpt1(&chart, c.threeD);
    Fig_SetChartOpt2(&chart, c.vertical);
    Fig_SetChartOpt5(&chart, c.legendMode);
    Fig_SetChartCounts(&chart, 1);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Paint();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, c.file, PICTURE_TOLERANCE{0.005, 24}));
}

INSTANTIATE_TEST_SUITE_P(Stacks, StackPicturesTest, ::testing::ValuesIn(kPictures));

} // namespace
