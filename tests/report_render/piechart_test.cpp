// Pie chart figures: the diameters a layout picks, the refusals and width
// answers, the slices painted in their fills and pictures compared with
// those kept in tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1 writes them
// anew).
#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixture.h"
#include "render/pie.h"
#include "report_render/barchart.h"
#include "report_render/figdraw.h"
#include "report_render/piechart.h"
#include "tests/support/picture_compare.h"
#include "tiles/tile_rpt.h"

namespace {

class PieChartTest : public ChartFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        SetUpChart(FIG_TYPE_PIE, TILE_KIND_FIG_PIE);
        Fig_SetK9Value82(&chart, -32767);
        Fig_SetChartOpt1(&chart, 0);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    int Layout(int width = 9360, int y = 1440, bool pageTop = true, int* need = nullptr) {
        StartAt(&chart, width, y, pageTop);
        return PieChart_Layout(&fig, &painter, width, 1, &chart, &doc, need);
    }
    PAGE_PICTURE Paint() {
        return Shot([&](PRINTPAINT* p) { PieChart_Paint(&fig, p, 1, 0, &chart, &doc); });
    }
    // The centre of pie k (1-based) of the first row on the page.
    POINT Centre(int k) {
        const FIG_PIEDATA* d = Fig_GetPieData(&chart);
        const int top = 1440 + Fig_GetRowEntryHeight(&chart, 0) + kBarCaptionGap;
        return POINT{1440 + (k - 1) * Fig_GetValDispValue(&chart) + d->originX, top + d->originY};
    }
    // The pixel at an angle (degrees clockwise from 12 o'clock) a share of
    // the radius out from a centre.
    uint32_t AtAngle(const PAGE_PICTURE& pic, POINT c, double degrees, double share) {
        const double a = (degrees - 90) * 3.14159265358979 / 180;
        const double r = Fig_GetPieData(&chart)->diameter / 2.0 * share;
        return At(pic, c.x + int(r * std::cos(a)), c.y + int(r * std::sin(a)));
    }
};

TEST_F(PieChartTest, OnePieOf4500OrOneOf2500PerCrosstabColumn) {
    struct Case {
        bool crosstab;
        int diameter, pies;
    };
    for (const Case c : {Case{false, 4500, 1}, Case{true, 2500, 3}}) {
        SCOPED_TRACE(c.pies);
        if (c.crosstab) Crosstab({6});
        ASSERT_EQ(Layout(), 0) << std::hex << TopError();
        const FIG_PIEDATA* d = Fig_GetPieData(&chart);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->diameter, c.diameter);
        EXPECT_EQ(d->cellRows, c.pies);
        EXPECT_EQ(d->cellCols, 5);
        const int32_t* size = Fig_GetChartPartData(&chart);
        EXPECT_GE(size[0], c.diameter + 40);
        EXPECT_GE(size[1], c.diameter + 40);
        EXPECT_GE(d->originX, c.diameter / 2 + 20);
        ASSERT_EQ(Fig_GetRowCount(&chart), 1);
        EXPECT_EQ(Fig_GetRowEntryByte(&chart, 0), c.pies);
        EXPECT_EQ(Fig_GetValDispValue(&chart), size[0] + kBarGraphGap);

        const PAGE_PICTURE pic = Paint();
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        if (!c.crosstab) {
            // Cumulative shares 6.7, 20, 40, 66.7 and 100 %: slices end at 24,
            // 72, 144, 240 and 360 degrees.
            const POINT o = Centre(1);
            for (const auto& [degrees, fill] :
                 {std::pair{12.0, 1}, {48.0, 2}, {108.0, 3}, {190.0, 4}, {300.0, 5}})
                EXPECT_EQ(AtAngle(pic, o, degrees, 0.6), Fill(fill)) << degrees;
            EXPECT_EQ(AtAngle(pic, o, 300, 1.1), 0xFFFFFFu);
        } else {
            for (int k = 1; k <= 3; ++k)
                EXPECT_NE(AtAngle(pic, Centre(k), 200, 0.5), 0xFFFFFFu) << k;
        }
    }
}

TEST_F(PieChartTest, WidthPageAndRefusals) {
    int need = 0;
    EXPECT_EQ(Layout(2000, 1440, true, &need), -1);
    EXPECT_EQ(need, 4500);
    // A pie set to 1800 fits the same width.
    Fig_SetK9Value82(&chart, 1800);
    EXPECT_EQ(Layout(2000, 1440, true, &need), 0) << std::hex << TopError();
    EXPECT_EQ(Fig_GetPieData(&chart)->diameter, 1800);
    // Near a page's foot, not at a page top: the figure moves on.
    EXPECT_EQ(Layout(9360, 14000, false), -2);
    EXPECT_EQ(Layout(9360, 14000, true), 0);
    EXPECT_EQ(Fig_GetRowEntryBit8(&chart, 0), 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();

    // A missing figure is reported and answered, never an exit.
    EXPECT_EQ(PieChart_Layout(nullptr, &painter, 9360, 1, &chart, &doc, nullptr), 0xD003);
    EXPECT_EQ(mu.ErrStat_HowMany(), 1);
    mu.ErrStat_Clear(0);
    EXPECT_EQ(PieChart_Layout(&fig, nullptr, 9360, 1, &chart, &doc, nullptr), 0xD001);
    mu.ErrStat_Clear(0);
    EXPECT_EQ(PieChart_Layout(&fig, &painter, 9360, 1, &chart, nullptr, nullptr), 0xD005);
    mu.ErrStat_Clear(0);
    EXPECT_EQ(PieChart_Paint(nullptr, &painter, 1, 0, &chart, &doc), 0xD003);
    mu.ErrStat_Clear(0);
}

TEST_F(PieChartTest, WithoutAnswersThePieIsItsOutline) {
    LoadForms({});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    EXPECT_EQ(Pie_IsEmpty(&chart, 1), 1);
    const PAGE_PICTURE pic = Paint();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(AtAngle(pic, Centre(1), 190, 0.6), 0xFFFFFFu);
    int outline = 0;
    for (double share = 0.95; share < 1.05; share += 0.005)
        outline += AtAngle(pic, Centre(1), 90, share) != 0xFFFFFFu;
    EXPECT_GT(outline, 0);
}

// Whole figures against their kept pictures.
struct PiePicture {
    const char* file;
    bool threeD, labels, crosstab;
};

class PiePicturesTest : public PieChartTest, public ::testing::WithParamInterface<PiePicture> {};

const PiePicture kPictures[] = {
    // Labels with counts and percents on the wedges, the third pulled out.
    {"figures/pie_3d_labels_exploded.png", true, true, false},
    // Three pies under their captions with the legend below.
    {"figures/pie_crosstab_legend.png", false, false, true},
};

TEST_P(PiePicturesTest, MatchesTheKeptPicture) {
    const PiePicture& c = GetParam();
    Fig_SetChartOpt1(&chart, c.threeD);
    if (c.labels) {
        Fig_SetChartBits0(&chart, 1);
        Fig_SetK9Bit1(&chart, 1);
        Fig_SetK9Bit2(&chart, 1);
        *Fig_GetK9Block80(&chart) = 1u << 2;
    }
    if (c.crosstab) Crosstab({6});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Paint();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, c.file, PICTURE_TOLERANCE{0.005, 24}));
}

INSTANTIATE_TEST_SUITE_P(Pies, PiePicturesTest, ::testing::ValuesIn(kPictures));

} // namespace
