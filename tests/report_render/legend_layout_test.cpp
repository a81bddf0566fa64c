// Legend layout over real tallies: the answers of Q6 as entries of a bar
// graph's legend, the question's label as its title.
#include <gtest/gtest.h>

#include "report/qgroup.h"
#include "legend_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

class LegendLayoutTest : public LegendTileTest {
protected:
    // A line graph comparing n question groups.
    void LineOfGroups(int n) {
        auto* g = projutil::AllocBlk<FIG_GROUPS>(&mu, long(sizeof(FIG_GROUPS)));
        std::memset(static_cast<void*>(g), 0, sizeof *g);
        g->util.m_pUtil = &mu;
        g->flags = (uint32_t(n) << 9) | (2u << 2);
        for (int k = 0; k < n; ++k)
            g->groups[k] = int16_t(AddItemGroup(QG_KIND_SCALES, {1, 1}, {},
                                                ("Visits " + std::to_string(k + 1)).c_str()));
        fig.groups = g;
        fig.type = FIG_TYPE_LINE;
        fig.flags |= FIG_LINE_GROUPS;
    }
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
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(LegendLayoutTest, EntriesOfColumnsAndOfGroupSets) {
    // Bars on each graph: one entry per crosstab column, under the
    // crosstab's label; the one whole column of a figure without a
    // crosstab has no title.
    Fig_SetK8Bit1(&bar, 1);
    ASSERT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 1), 0) << std::hex << TopError();
    EXPECT_EQ(Wraps(), 1);
    Crosstab({6});
    FIG_CALC* calc = nullptr;
    ASSERT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &bar, 1), 0);
    const int columns = calc->colCount;
    Tally_FreeFigCalc(&calc);
    ASSERT_GE(columns, 3);
    ASSERT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 1), 0) << std::hex << TopError();
    EXPECT_EQ(Wraps(), 1 + columns);

    // A line graph of compared groups: the group set's labels, no title.
    LineOfGroups(3);
    ASSERT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 0), 0) << std::hex << TopError();
    EXPECT_EQ(Wraps(), 3);
    const int e = FigCols_SelectStyle(&painter, &bar);
    EXPECT_EQ(Legend_Layout(&fig, &painter, e, &bar, &doc, 0), -1);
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

// All eight point markers in a line legend, against the kept picture
// (ZQ_REGENERATE_GOLDEN=1 writes it anew).
TEST_F(LegendLayoutTest, LineLegendOfEightMarkers) {
    LineOfGroups(8);
    ASSERT_EQ(Legend_Layout(&fig, &painter, 9360, &bar, &doc, 0), 0) << std::hex << TopError();
    PAGE_PICTURE pic;
    Page_ShotWith(
        &doc, 96,
        [&](PRINTPAINT* pp) {
            pp->colour = 1;
            const LEGEND_PAINT lp{pp, 1440, 1440, 1440 + 9360, 1440 + 2000, &bar, &doc, 0};
            EXPECT_EQ(Legend_Paint(&fig, &lp), 0);
        },
        &pic);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, "figures/legend_line_markers.png", PICTURE_TOLERANCE{0.005, 24}));
}

} // namespace
