// Pie and stacked bar figures over real tallies: 60 forms of the tally
// tests' project, the rating rescaled into five bins (five answers taken by
// 4, 8, 12, 16 and 20 forms), optionally crosstabbed by the three answers of
// Q6; one chart tile of the figure's kind with the report's fills.
#pragma once

#include <functional>

#include "report/rescale.h"
#include "report_render/chart_axis.h"
#include "table_fixture.h"

class ChartFigTest : public TableFigTest {
protected:
    void SetUpChart(int figType, int tileKind) {
        // Ratings 1 to 5 taken by 1, 2, 3, 4 and 5 forms of each 15.
        const int kRatings[15] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
        std::vector<TallyForm> forms(60);
        for (size_t i = 0; i < forms.size(); ++i) {
            forms[i].rating = kRatings[(i * 4 + i / 15) % 15];
            forms[i].wbox = int(i % 3) + 1;
        }
        LoadForms(forms);
        bins5 = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 3, 4, 5}, 5, 4);
        fig.type = int16_t(figType);
        fig.item.item = 1;
        fig.item.rescale = int16_t(bins5);
        fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        Label("Overall rating");
        Tile_NewRef(&chart, tileKind, 1, nullptr, nullptr);
        FigTile_PrepareTile(&chart, 0, 1);
        Fig_SetTextStyle(&chart, 1);
        Tile_SetUpdFlags(&chart, 0, 0);
        Fig_ApplyDecimalDefaults(&chart, &doc, 0, 60);
        fills.utilHolder.Initialize(&mu);
        fills.SetDefaults(1, "no-such-file.ini");
    }
    void TearDown() override {
        Tile_FreeSubRcds(&chart);
        TableFigTest::TearDown();
    }
    PAGE_PICTURE Shot(const std::function<void(PRINTPAINT*)>& paint, int page = 1) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = page;
                p->fills = &fills;
                p->colour = 1;
                paint(p);
                p->fills = nullptr;
            },
            &pic);
        return pic;
    }
    // The pixel at a page position in twips (96 dpi: 15 twips a pixel).
    static uint32_t At(const PAGE_PICTURE& pic, int x, int y) {
        return pic.pixels[size_t(y / 15 * pic.width + x / 15)];
    }
    static uint32_t Rgb(COLORREF c) {
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    uint32_t Fill(int n) const { return Rgb(fills.colourFirst[n]); }

    TILE_REF chart{};
    RPT_FILLS fills{};
    int bins5 = 0;
};
