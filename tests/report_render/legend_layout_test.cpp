// Legend layout over real tallies: the answers of Q6 as entries of a bar
// graph's legend, the question's label as its title.
#include <gtest/gtest.h>

#include "report_render/legend.h"
#include "table_fixture.h"
#include "util/textwrap.h"

namespace {

class LegendLayoutTest : public TableFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        fig.type = FIG_TYPE_BAR;
        Label("Favourite colour");
        Tile_NewRef(&bar, TILE_KIND_FIG_BAR, 1, nullptr, nullptr);
        FigTile_PrepareTile(&bar, 0, 1);
        Fig_SetTextStyle(&bar, 1);
        Tile_SetUpdFlags(&bar, 0, 0);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void TearDown() override {
        Tile_FreeSubRcds(&bar);
        TableFigTest::TearDown();
    }
    int Wraps() {
        const TEXTWRAPARRAY* w = Fig_GetChartWraps(&bar);
        return w ? w->nCount : 0;
    }
    TILE_REF bar{};
};

TEST_F(LegendLayoutTest, AnswersInColumnsUnderTheTitle) {
    ASSERT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 1), 0) << std::hex << TopError();
    const int e = FigCols_SelectStyle(&painter, &bar);
    const int entries = Wraps() - 1;
    ASSERT_GE(entries, 3);
    const int columns = Fig_GetChartValue1(&bar);
    EXPECT_GE(columns, 2);
    const int titleH = Fig_GetChartWraps(&bar)->GetWrapPtr(0)->count * e + e / 2;
    EXPECT_EQ(Fig_GetChartValue8(&bar), titleH + ((entries - 1) / columns + 1) * (e * 3 / 2));

    // Narrower than the swatch, or than a word: the text cannot be placed.
    EXPECT_EQ(Legend_Layout(&fig, &painter, e, &bar, &doc, 1), -1);
    EXPECT_EQ(Legend_Layout(&fig, &painter, 2 * e + 300, &bar, &doc, 1), -1);
    // Entries of crosstab columns are not taken from the item's rows.
    Fig_SetK8Bit1(&bar, 1);
    EXPECT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 1), 73);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(LegendLayoutTest, APieWithSliceLabelsKeepsItsTitleOnly) {
    fig.type = FIG_TYPE_PIE;
    TILE_REF pie{};
    Tile_NewRef(&pie, TILE_KIND_FIG_PIE, 1, nullptr, nullptr);
    FigTile_PrepareTile(&pie, 0, 1);
    Fig_SetTextStyle(&pie, 1);
    Tile_SetUpdFlags(&pie, 0, 0);
    Fig_SetChartBits0(&pie, 1);
    EXPECT_EQ(Legend_Layout(&fig, &painter, 9360, &pie, &doc, 0), 0) << std::hex << TopError();
    const TEXTWRAPARRAY* w = Fig_GetChartWraps(&pie);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->nCount, 1);
    EXPECT_EQ(Fig_GetChartValue1(&pie), 0);
    const int e = FigCols_SelectStyle(&painter, &pie);
    EXPECT_EQ(Fig_GetChartValue8(&pie), w->GetWrapPtr(0)->count * e + e / 2);
    Tile_FreeSubRcds(&pie);
}

TEST_F(LegendLayoutTest, PaintsSwatchesOrColouredLines) {
    RPT_FILLS fills{};
    fills.utilHolder.Initialize(&mu);
    fills.SetDefaults(1, "no-such-file.ini");
    auto paint = [&](int type) {
        fig.type = int16_t(type);
        EXPECT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 1), 0) << std::hex << TopError();
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* pp) {
                pp->fills = &fills;
                pp->colour = 1;
                const LEGEND_PAINT lp{pp, 1440, 1440, 1440 + 9360, 1440 + 2000, &bar, &doc, 1};
                EXPECT_EQ(Legend_Paint(&fig, &lp), 0);
                pp->fills = nullptr;
            },
            &pic);
        return pic;
    };
    const int e = FigCols_SelectStyle(&painter, &bar);
    const PAGE_PICTURE bars = paint(FIG_TYPE_BAR);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const int columns = Fig_GetChartValue1(&bar);
    ASSERT_GE(columns, 3);
    const int pitch = (9360 - 40 + 2 * e) / columns;
    const int top = 1440 + Fig_GetChartWraps(&bar)->GetWrapPtr(0)->count * e + e / 2;
    auto at = [](const PAGE_PICTURE& pic, int x, int y) {
        return pic.pixels[size_t(y / 15 * pic.width + x / 15)];
    };
    auto rgb = [](COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    // Entry n's swatch in fill n, one column pitch apart.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(at(bars, 1440 + (n - 1) * pitch + 3 * e / 4, top + e / 2),
                  rgb(fills.colourFirst[n]))
            << n;
    // A line graph's legend: lines in black, magenta and cyan.
    const PAGE_PICTURE line = paint(FIG_TYPE_LINE);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    for (int n = 1; n <= 3; ++n) {
        const COLORREF c = Legend_LineColour(n);
        bool found = false;
        for (int dy = -15; dy <= 15 && !found; dy += 15)
            found = at(line, 1440 + (n - 1) * pitch + 60, top + e / 2 + dy) == rgb(c);
        EXPECT_TRUE(found) << n;
    }
}

} // namespace
