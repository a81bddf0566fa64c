// The Table figure tests' project with a figure of another type in a tile
// of its kind: the layout pass as the frame makes it (body from the top of
// page 1, pending updates set for the pass and cleared after) and the HTML
// of the figure written to a file and read back.
#pragma once

#include <string>
#include <vector>

#include "table_fixture.h"
#include "webgen/web_out.h"

class FigKindTest : public TableFigTest {
protected:
    using LayoutFn = int (*)(FIGURE*, PRINTPAINT*, int, int, TILE_REF*, DOCUMENT*);
    using HtmlFn = int (*)(FIGURE*, WEB_OUT*, TILE_REF*, DOCUMENT*, int);

    void UseTile(int type, int kind) {
        Tile_FreeSubRcds(&tile);
        tile = TILE_REF{};
        fig.type = int16_t(type);
        Tile_NewRef(&tile, kind, 1, nullptr, nullptr);
        FigTile_PrepareTile(&tile, 0, 1);
        Fig_SetTextStyle(&tile, 1);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    int LayWith(LayoutFn layout, int width, bool pending = true) {
        FIG_LAYOUT* l = tile.rhead->layouts;
        l->startPage = l->endPage = 1;
        l->startX = l->startY = 1440;
        l->width = int16_t(width);
        l->endBottom = 1440;
        l->flags |= 1u << 7;
        l->bodyPlace = FigPlace_Make(1, 1, 0);
        if (pending) Tile_SetUpdFlags(&tile, 1, 1);
        Fig_ApplyDecimalDefaults(&tile, &doc, 0, 100);
        const int r = layout(&fig, &painter, width, 1, &tile, &doc);
        Tile_SetUpdFlags(&tile, 0, 0);
        return r;
    }
    // The HTML at level 2 with the writer's result in *rc.
    std::string HtmlWith(HtmlFn html, int* rc = nullptr) {
        const std::string path = Path("figure.htm");
        WEB_OUT* out = nullptr;
        EXPECT_EQ(WebOut_Open(path.c_str(), &out), 0);
        const int r = html(&fig, out, &tile, &doc, 2);
        if (rc)
            *rc = r;
        else
            EXPECT_EQ(r, 0) << std::hex << TopError();
        WebOut_Close(&out);
        const std::vector<uint8_t> bytes = Read(path);
        return std::string(bytes.begin(), bytes.end());
    }
};
