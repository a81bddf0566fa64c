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

} // namespace
