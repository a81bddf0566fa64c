// The layout of one report figure tile: in-line graphics sized here, every
// other figure laid out by the report renderer's figure layout, and the
// twips-to-points rounding.
#include <gtest/gtest.h>

#include <cstring>

#include "project/projchange.h"
#include "render/fig_tilelayout.h"
#include "render/gfx_layout.h"
#include "render/pagefurn.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_render/fig_steps.h"
#include "tests/render/render_fixture.h"

namespace {

class FigTileTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        rpt = DocList_AddNewDoc(Docs(), DOC_RPT, "Figures", 0);
        ASSERT_GT(rpt, 0);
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

TEST_F(FigTileTest, OtherFiguresAreLaidOutByTheFigureLayout) {
    FIGURE f;
    Fig_Init(&f);
    f.type = FIG_TYPE_PIE;
    const int num = Fig_Add(Fig_ProjectList(), &f, 0);
    TILE_REF r = Figure(New(TILE_KIND_FIG_PIE));
    // Laid out only while the project has no unsaved changes.
    Proj_ClearChanged();
    // A figure number outside the list passes no figure.
    r.rhead->figNum = int16_t(num + 1);
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), nullptr), 0xD003);
    Clear();
    EXPECT_EQ(Tile_GetUpdFlags(&r), 2);

    r.rhead->figNum = int16_t(num);
    int moved = -1;
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), &moved), 0) << std::hex << TopErr();
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(Tile_GetUpdFlags(&r), 0);
    EXPECT_EQ(Fig_GetEndPage(&r), 2);
    EXPECT_GT(Fig_GetEndBottom(&r), 2000);

    // Nothing pending: nothing to do.
    const int end = Fig_GetEndBottom(&r);
    r.rhead->layouts->startY = 3000;
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), &moved), 0);
    EXPECT_EQ(Fig_GetEndBottom(&r), end);

    // Where it does not fit, below the top of its page, it must move on and
    // stays pending.
    const DOCUMENT* d = Doc(rpt);
    r.rhead->layouts->startY = d->paperHeight - d->margin[3] - 100;
    Tile_SetUpdFlags(&r, 2, 0);
    EXPECT_EQ(Fmt_LayoutFigureTile(&r, &painter, Doc(rpt), &moved), 0) << std::hex << TopErr();
    EXPECT_EQ(moved, 1);
    EXPECT_NE(Tile_GetUpdFlags(&r), 0);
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
