// The layout of one report figure tile: in-line graphics sized here, every
// other figure handed to the report renderer's figure layout (pending until
// that is installed), and the twips-to-points rounding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/fig_tilelayout.h"
#include "render/gfx_layout.h"
#include "render/pagefurn.h"
#include "report/fig_tile.h"
#include "report_render/fig_steps.h"
#include "tests/render/render_fixture.h"

namespace {

struct LAYOUT_CALL {
    FIGURE* fig;
    int n, owner, columns;
};
std::vector<LAYOUT_CALL>& Calls() {
    static std::vector<LAYOUT_CALL> v;
    return v;
}

class FigTileTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        rpt = DocList_AddNewDoc(Docs(), DOC_RPT, "Figures", 0);
        ASSERT_GT(rpt, 0);
        Calls().clear();
    }
    void TearDown() override {
        Fmt_SetFigureHooks(nullptr);
        RenderTest::TearDown();
    }
    // A figure tile of a kind at the end of the report, placed at (x, y) on
    // page 2 with a laid-out width and marked for layout.
    TILE_REF Figure(TILE_REF* t, int width = 4000) {
        TILE_REF r = Insert(rpt, t);
        if (Tile_GetKind(&r) != TILE_KIND_RPT_GRAPHIC) {
            EXPECT_TRUE(FigTile_PrepareTile(&r, 0, 0));
        } else {
            // An in-line graphic keeps one layout record whatever the step.
            void* l = nullptr;
            mu.ShoAlloc(&l, int32_t(sizeof(FIG_LAYOUT)));
            std::memset(l, 0, sizeof(FIG_LAYOUT));
            r.rhead->layouts = static_cast<FIG_LAYOUT*>(l);
            r.rhead->flags = (r.rhead->flags & ~(0x1Fu << 19)) | (1u << 19);
        }
        FIG_LAYOUT* l = r.rhead->layouts;
        l->startPage = 2;
        l->startX = 1440;
        l->startY = 2000;
        l->width = int16_t(width);
        Tile_SetUpdFlags(&r, 2, 0);
        return r;
    }
    TILE_REF Graphic(int widthSetting) {
        TILE_REF* t = New(TILE_KIND_RPT_GRAPHIC);
        t->rptGraphic->graphic.flags = uint16_t((t->rptGraphic->graphic.flags & ~7u) | GFX_BOX);
        t->rptGraphic->graphic.height = 600;
        t->rptGraphic->head.width = int16_t(widthSetting);
        return Figure(t);
    }
    int rpt = 0;
};

TEST(TwipsToPoints, RoundsToTheNearestPointHalvesAwayFromZero) {
    const int cases[][2] = {{0, 0},  {9, 0},  {10, 1},   {29, 1},
                            {30, 2}, {-9, 0}, {-10, -1}, {-30, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(Twips_ToPoints(c[0]), c[1]) << c[0];
}

TEST_F(FigTileTest, AnInlineGraphicIsSizedAtItsWidthOrItsLaidOutWidth) {
    for (int setting : {int(TILE_AUTO), 2000}) {
        TILE_REF r = Graphic(setting);
        Doc(rpt)->firstPage = 5;
        int moved = -1;
        EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), &moved), 0) << std::hex << TopErr();
        EXPECT_EQ(moved, 0);
        const POINT total = Gfx_TotalSize(&r.rptGraphic->graphic);
        EXPECT_EQ(total.x, setting == TILE_AUTO ? 4000 : 2000);
        EXPECT_GE(total.y, 600);
        EXPECT_EQ(Fig_GetEndPage(&r), 2);
        EXPECT_EQ(Fig_GetLayoutWidth(&r), total.x);
        EXPECT_EQ(Fig_GetEndBottom(&r), 2000 + total.y);
        EXPECT_EQ(Tile_GetUpdFlags(&r), 0);
        // The page variable counts from the document's first page number.
        EXPECT_EQ(Doc_VarContext(Doc(rpt))->page, 2 + 4);
    }
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(FigTileTest, OtherFiguresStayPendingUntilTheFigureLayoutIsInstalled) {
    TILE_REF r = Figure(New(TILE_KIND_FIG_PIE));
    const int n = int(r.kindWord >> 16);
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), nullptr), 0xD011);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x3DF0);
    Clear();
    EXPECT_EQ(Tile_GetUpdFlags(&r), 2);

    FMT_FIGURE_HOOKS h{};
    h.layoutFigure = [](FIGURE* fig, PRINTPAINT*, int n, int owner, int columns, int* moved) {
        Calls().push_back({fig, n, owner, columns});
        if (moved) *moved = 1;
        return 0;
    };
    Fmt_SetFigureHooks(&h);
    int moved = 0;
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), &moved), 0) << std::hex << TopErr();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].fig, nullptr); // no figure of that number
    EXPECT_EQ(Calls()[0].n, n);
    EXPECT_EQ(Calls()[0].owner, rpt);
    EXPECT_EQ(Calls()[0].columns, 1);
    EXPECT_EQ(moved, 1);

    // Nothing pending: nothing to do.
    Tile_SetUpdFlags(&r, 0, 0);
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), &moved), 0);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(FigTileTest, RefusesMissingArguments) {
    TILE_REF r = Graphic(TILE_AUTO);
    struct Case {
        TILE_REF* ref;
        PRINTPAINT* painter;
        DOCUMENT* doc;
        int err;
    } cases[] = {{nullptr, &painter, Doc(rpt), 0xD003},
                 {&r, nullptr, Doc(rpt), 0xD001},
                 {&r, &painter, nullptr, 0xD005}};
    for (const Case& c : cases) {
        EXPECT_EQ(Fmt_LayoutFigureTile(c.ref, c.painter, c.doc, nullptr), c.err);
        EXPECT_EQ(mu.ErrStat_GetErr(0), c.err);
        Clear();
    }
    EXPECT_EQ(Tile_GetUpdFlags(&r), 2);
}

} // namespace
