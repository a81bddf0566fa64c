// Legends over real tallies: the table fixture's Q6 on a bar graph tile
// (kind 8) with the text style of the project's style 1.
#pragma once

#include "report_render/legend.h"
#include "table_fixture.h"
#include "util/textwrap.h"

class LegendTileTest : public TableFigTest {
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
