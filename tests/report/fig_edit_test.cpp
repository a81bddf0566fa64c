// Figure edit sets: new figures and their tiles in the report document,
// switching types with the parked figures, editing in place, and the
// crosstab of Table + Bar figures.
#include <cstring>
#include <string>

#include "project/doc.h"
#include "project/doclist.h"
#include "report/fig_edit.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/rpt_mgr.h"
#include "tally_fixture.h"
#include "tiles/tile_access.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

namespace {

template <class T> T Val(T v) {
    return v;
}

// Packed record fields are read through a copy.
const char* Title(const FIGURE* f) {
    const char* t = f->title;
    return t;
}

class FigEditTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        for (int n = 1; Proj_GetDoc(Docs(), n); ++n)
            if (Doc_Kind(Proj_GetDoc(Docs(), n)) == DOC_RPT) doc = n;
        if (!doc) doc = DocList_AddNewDoc(Docs(), DOC_RPT, "Report", 0);
        ASSERT_GT(doc, 0);
        Docs()->activeDoc = int16_t(doc);
        figs = Fig_ProjectList();
        ASSERT_NE(figs, nullptr);
    }
    void TearDown() override {
        Fig_EndEdit(figs, &set);
        Fig_FreeTypeFigures(parked);
        Fig_FreeTypeTiles(tiles);
        TallyTest::TearDown();
    }
    TILE_LIST* Body() { return Proj_GetDoc(Docs(), doc)->body; }
    // A new figure of a type through the whole edit.
    int AddFigure(int type, const char* title = nullptr) {
        const int mode = 1;
        int swapped = 0;
        Fig_BeginEdit(figs, &set, &mode, 0, 0, &swapped);
        EXPECT_NE(set, nullptr);
        if (!set) return 0;
        EXPECT_EQ(Fig_ChangeType(figs, set, type, parked, tiles), 1);
        FIGURE* f = Fig_EditFigure(set);
        if (title) f->title = projutil::DupStr(&mu, title);
        EXPECT_EQ(Fig_CommitEdit(figs, set, swapped), 0);
        Fig_EndEdit(figs, &set);
        Fig_FreeTypeFigures(parked);
        Fig_FreeTypeTiles(tiles);
        return Fig_Count(figs);
    }
    TILE_REF Tile(int n) {
        TILE_REF r{};
        Tile_GetRef(Body(), &r, n, nullptr);
        return r;
    }

    int doc = 0;
    FIG_LIST* figs = nullptr;
    QST_EDIT_SET* set = nullptr;
    FIGURE* parked[kFigEditTypes] = {};
    TILE_REF* tiles[kFigEditTypes] = {};
};

} // namespace

TEST_F(FigEditTest, NewFiguresAndWhereTheirTilesGo) {
    ASSERT_EQ(Fig_Count(figs), 0);
    const int before = Body()->count;
    ASSERT_EQ(AddFigure(FIG_TYPE_TABLE, "First"), 1);
    ASSERT_EQ(Body()->count, before + 1);
    // Nothing was selected: place 1, selected by the handle below.
    TILE_REF t = Tile(1);
    EXPECT_EQ(Tile_GetKind(&t), TILE_KIND_FIG_TABLE);
    EXPECT_EQ(Fig_GetTileFigNum(&t), 1);
    EXPECT_EQ(Tile_GetNewPage(&t), 0);
    int mode = 0;
    EXPECT_EQ(Tile_GetNthSel(Body(), 1, &mode, nullptr), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_STREQ(Fig_Get(figs, 1)->title, "First");
    EXPECT_EQ(Val(Fig_Get(figs, 1)->type), FIG_TYPE_TABLE);
    // The second keeps the tile's default and goes after the handle.
    TILE_REF fresh{};
    Tile_NewRef(&fresh, TILE_KIND_FIG_TABLE, 1, nullptr, nullptr);
    const int defaultNewPage = Tile_GetNewPage(&fresh);
    Tile_ClearRef(&fresh, 1);
    ASSERT_EQ(AddFigure(FIG_TYPE_TABLE), 2);
    t = Tile(2);
    EXPECT_EQ(Fig_GetTileFigNum(&t), 2);
    EXPECT_EQ(Tile_GetNewPage(&t), defaultNewPage);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigEditTest, TypesParkAndShareTheirSettings) {
    const int mode = 1;
    int swapped = 0;
    Fig_BeginEdit(figs, &set, &mode, 0, 0, &swapped);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_TABLE, parked, tiles), 1);
    FIGURE* table = Fig_EditFigure(set);
    table->item.item = 1;
    table->item.flags = FIGITEM_GROUP_AS;
    table->item.stat.stats = FIG_STATS_DEFAULT;
    table->banner = 3;
    table->flags |= FIG_XTAB;
    ASSERT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_BAR, parked, tiles), 1);
    FIGURE* bar = Fig_EditFigure(set);
    EXPECT_EQ(parked[FIG_TYPE_TABLE - 1], table);
    EXPECT_EQ(Val(bar->type), FIG_TYPE_BAR);
    EXPECT_EQ(Val(bar->banner), 3);
    EXPECT_EQ(Tile_GetKind(set->tile), TILE_KIND_FIG_BAR);
    bar->title = projutil::DupStr(&mu, "Renamed");
    // Back to the parked Table, the new title carried over.
    ASSERT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_TABLE, parked, tiles), 1);
    EXPECT_EQ(Fig_EditFigure(set), table);
    EXPECT_STREQ(Title(table), "Renamed");
    EXPECT_EQ(Tile_GetKind(set->tile), TILE_KIND_FIG_TABLE);
    // Table + Bar keeps its own crosstab: no banner number.
    ASSERT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_TABLE_BAR, parked, tiles), 1);
    EXPECT_EQ(Val(Fig_EditFigure(set)->banner), 0);
    // Pie Chart: percents only, no group-as bits.
    ASSERT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_PIE, parked, tiles), 1);
    FIGURE* pie = Fig_EditFigure(set);
    EXPECT_EQ(Val(pie->item.stat.stats), uint32_t(FIG_SHOW_PERCENTS));
    EXPECT_EQ(Val(pie->item.flags) & FIGITEM_GROUP_AS, 0u);
    // The same type again changes nothing; a type outside 1 to 10 is refused.
    EXPECT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_PIE, parked, tiles), 1);
    EXPECT_EQ(Fig_EditFigure(set), pie);
    EXPECT_EQ(Fig_ChangeType(figs, set, 11, parked, tiles), 0);
    EXPECT_EQ(projutil::TopErr(&mu), 0xD005);
    ClearErrors();
}

TEST_F(FigEditTest, EditingInPlaceAndGraphicTiles) {
    ASSERT_EQ(AddFigure(FIG_TYPE_TABLE, "Old"), 1);
    // Edit the selected tile: a copy of its figure, stored back on commit.
    const int edit = 2;
    int swapped = 0;
    Fig_BeginEdit(figs, &set, &edit, 0, 0, &swapped);
    ASSERT_NE(set, nullptr);
    FIGURE* f = Fig_EditFigure(set);
    EXPECT_STREQ(Title(f), "Old");
    EXPECT_NE(Title(f), Title(Fig_Get(figs, 1)));
    f->title = projutil::DupStr(&mu, "New");
    ASSERT_EQ(Fig_CommitEdit(figs, set, 0), 0);
    Fig_EndEdit(figs, &set);
    EXPECT_STREQ(Fig_Get(figs, 1)->title, "New");
    EXPECT_EQ(Fig_Count(figs), 1);

    // A graphic tile that still holds a figure number loses that figure
    // when it is edited (figure 2 shows in no other tile).
    FIGURE extra;
    Fig_Init(&extra);
    extra.type = FIG_TYPE_TABLE;
    ASSERT_EQ(Fig_Insert(figs, &extra, 0, 1), 2);
    const int add = 1;
    Fig_BeginEdit(figs, &set, &add, 0, 1, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Fig_EditFigure(set), nullptr);
    ASSERT_EQ(Fig_CommitEdit(figs, set, 0), 0);
    Fig_EndEdit(figs, &set);
    EXPECT_EQ(Fig_Count(figs), 2);
    int mode = 0;
    const int at = Tile_GetNthSel(Body(), 1, &mode, nullptr);
    TILE_REF g = Tile(at);
    ASSERT_EQ(Tile_GetKind(&g), TILE_KIND_RPT_GRAPHIC);
    Fig_SetTileFigNum(&g, 2);
    Fig_BeginEdit(figs, &set, &edit, 0, 1, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(Fig_CommitEdit(figs, set, 0), 0);
    EXPECT_EQ(Fig_Count(figs), 1);
    EXPECT_STREQ(Title(Fig_Get(figs, 1)), "New");
    g = Tile(at);
    EXPECT_EQ(Tile_GetKind(&g), TILE_KIND_RPT_GRAPHIC);
    EXPECT_EQ(Fig_GetTileFigNum(&g), 0);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigEditTest, AFailedCommitLeavesNoFigureBehind) {
    const int mode = 1;
    int swapped = 0;
    Fig_BeginEdit(figs, &set, &mode, 0, 0, &swapped);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(Fig_ChangeType(figs, set, FIG_TYPE_TABLE, parked, tiles), 1);
    Fig_EditFigure(set)->title = projutil::DupStr(&mu, "Kept");
    const int tilesBefore = Body()->count;
    // A tile reference whose record is not its own cannot be inserted.
    void* owned = set->tile->owned;
    set->tile->owned = nullptr;
    EXPECT_NE(Fig_CommitEdit(figs, set, 0), 0);
    ClearErrors();
    set->tile->owned = owned;
    EXPECT_EQ(Fig_Count(figs), 0);
    EXPECT_EQ(Body()->count, tilesBefore);
    // The working figure keeps what the sheet made of it.
    EXPECT_STREQ(Title(Fig_EditFigure(set)), "Kept");
    EXPECT_EQ(Fig_CommitEdit(figs, set, 0), 0);
    EXPECT_EQ(Fig_Count(figs), 1);
    EXPECT_STREQ(Fig_Get(figs, 1)->title, "Kept");
}

TEST_F(FigEditTest, TableBarTakesTheCrosstabBesideAPlainColumn) {
    FIGURE src;
    Fig_Init(&src);
    BANNER* b = nullptr;
    ASSERT_EQ(Banner_Resize(&b, 1), 0);
    b->flags = 1;
    b->items[0].flags = BANNER_KIND_2D;
    b->items[0].part1 = 6;
    b->items[0].formSel = 2;
    src.ownBanner = b;
    src.banner = 4;
    for (int option : {0, 1}) {
        FIGURE tb;
        Fig_Init(&tb);
        tb.type = FIG_TYPE_TABLE_BAR;
        tb.banner = 5;
        ASSERT_EQ(Fig_FixXtabBanner(figs, &src, &tb, option), 0);
        const BANNER* own = tb.ownBanner;
        ASSERT_EQ(Banner_Count(own), 2);
        const int xtab = option ? 0 : 1;
        EXPECT_EQ(BannerItem_Kind(&own->items[xtab]), BANNER_KIND_2D);
        EXPECT_EQ(Val(own->items[xtab].part1), 6);
        EXPECT_EQ(BannerItem_Kind(&own->items[1 - xtab]), BANNER_KIND_FILTER);
        EXPECT_EQ(Val(own->items[1 - xtab].formSel), 2);
        EXPECT_EQ(Val(tb.banner), 0);
        Fig_FreeContents(&tb);
    }
    Fig_FreeContents(&src);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}
