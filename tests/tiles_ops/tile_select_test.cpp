// Selection blocks, walking, pages and handles after edits.
#include "../tiles/tiles_fixture.h"

#include "tiles/tile_move.h"
#include "tiles/tile_select.h"
#include "util/paint.h"

#include <utility>
#include <vector>

namespace {

std::vector<TILE_RECT> gInval;
void Inval(int, const TILE_RECT* r) {
    gInval.push_back(*r);
}

// Document 1 of a new project shows its pages in a view at a twip a pixel,
// scrolled so that every page lies 1000 pixels right of the view's origin,
// with a hot frame 5 pixels wide and high.
class TileSelectTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        ASSERT_EQ(AddDoc(DOC_QSTNR), 1);
        ShowAtOneTwipAPixel(Doc(1), 1000);
        savedHot = {GDIx_nHotFrameWd, GDIx_nHotFrameHt};
        GDIx_nHotFrameWd = GDIx_nHotFrameHt = 5;
        TILE_VIEW_HOOKS h = {Inval};
        Tile_SetViewHooks(&h);
        TILE_LAYOUT_HOOKS lay{};
        lay.invalidateView = [](int) {};
        Tile_SetLayoutHooks(&lay);
        gInval.clear();
    }
    void TearDown() override {
        Tile_FreeList(&list);
        Tile_SetViewHooks(nullptr);
        Tile_SetLayoutHooks(nullptr);
        GDIx_nHotFrameWd = savedHot.first;
        GDIx_nHotFrameHt = savedHot.second;
        Doc(1)->viewWnd = nullptr;
        TilesProjectTest::TearDown();
    }
    // A list of n tiles of a kind at (left, top) = (100 n, 100 n) on page 1.
    void Fill(int type, int kind, int n) {
        Tile_NewList(&list, type);
        for (int i = 1; i <= n; ++i) {
            TILE_REF r;
            Tile_NewRef(&r, kind, 1, nullptr, nullptr);
            Tile_RcdSetUpdFlags(r.owned, 0, 0);
            if (TILE_POS* p = Pos(r.owned)) *p = {1, 100 * i, 100 * i, 100 * i + 50, 100 * i + 50};
            Tile_Insert(list, &r, i, 0, nullptr, 1, 1, 0);
        }
    }
    static TILE_POS* Pos(void* rcd) {
        if (Tile_RcdKind(rcd) == 1) return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos;
        return &static_cast<TILE_QHEAD*>(rcd)->pos;
    }
    TILE_POS* At(int n) { return Pos(list->tiles[n - 1].rcd); }
    int Lead(std::vector<int> sel) {
        Tile_ClearSel(list, 0);
        for (int n : sel)
            Tile_Select(list, n, 0, 0);
        return Tile_CalcSelBlock(list, &block, 1);
    }
    std::pair<int, int> savedHot;
    TILE_LIST* list = nullptr;
    TILE_POS block{};
};

TEST_F(TileSelectTest, QuestionnaireBlocks) {
    Fill(TILE_LIST_QST, TILE_KIND_QST, 7);
    EXPECT_EQ(Lead({4, 5, 7}), 0);
    EXPECT_EQ(Lead({4, 5, 6}), 4);
    EXPECT_EQ(block.left, 400);
    EXPECT_EQ(block.bottom, 650);
    At(5)->page = 2;
    EXPECT_EQ(Lead({4, 5}), 0);
}

TEST_F(TileSelectTest, PageGraphicLeaders) {
    Fill(TILE_LIST_PAGE_GRAPHICS, TILE_KIND_PAGE_GRAPHIC, 5);
    struct Case {
        int left5, top5, lead;
    } cases[] = {{100, 200, 5}, {300, 200, 5}, {300, 600, 2}};
    *At(2) = {1, 100, 500, 150, 550};
    for (const Case& c : cases) {
        *At(5) = {1, c.left5, c.top5, c.left5 + 50, c.top5 + 50};
        EXPECT_EQ(Lead({2, 5}), c.lead) << c.left5 << "," << c.top5;
    }
}

TEST_F(TileSelectTest, WalkAndPage) {
    Fill(TILE_LIST_QST, TILE_KIND_QST, 4);
    Tile_Select(list, 3, 0, 0);
    Tile_Select(list, 1, 0, 0);
    int cursor = 0;
    std::vector<int> seen;
    while (int n = Tile_NextSel(list, &cursor, 1))
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    Tile_SelectPage(list, 1, 1); // tiles are selected: refused
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_FALSE(Tile_IsPageSelected(list));
}

TEST_F(TileSelectTest, HandlesFollowAMove) {
    Fill(TILE_LIST_QST, TILE_KIND_QST, 3);
    auto* h = static_cast<TILE_QHEAD*>(list->tiles[0].rcd);
    h->flags |= 1 << 3;         // a lower handle
    Tile_Select(list, 2, 1, 1); // tile 2 has no handle: nothing
    EXPECT_EQ(list->selCount, 0);
    EXPECT_TRUE(Tile_Select(list, 1, 1, 1));
    EXPECT_TRUE(Tile_IsHandleSel(list));
    // Selecting it plainly clears the handle selection first.
    Tile_Select(list, 1, 0, 1);
    EXPECT_FALSE(Tile_IsHandleSel(list));
    EXPECT_TRUE(Tile_IsSelected(list, 1));
    // Moved to the end, the tile keeps its selection and its handle.
    Tile_MoveSel(list, 4, 0, 1, 0);
    EXPECT_TRUE(Tile_IsSelected(list, 3));
    TILE_REF r;
    Tile_GetRef(list, &r, 3, nullptr);
    TILE_RECT g{};
    ASSERT_TRUE(Tile_GetGripRect(&r, 1, 1, &g));
    EXPECT_EQ(g.left, 1100);
    EXPECT_EQ(g.top, 151);
    EXPECT_EQ(g.bottom, 160);
    EXPECT_FALSE(Tile_GetGripRect(&r, 2, 1, &g));
    gInval.clear();
    int inval = 0;
    Tile_InvalidateFrame(&r, &inval, 1, 1);
    EXPECT_EQ(inval, 1);
    EXPECT_EQ(gInval.size(), 1u);
}

// Only a view that draws its document is invalidated; without the view's
// operation the invalidation is reported, not skipped.
TEST_F(TileSelectTest, InvalidationNeedsADrawingViewAndItsOperation) {
    Fill(TILE_LIST_QST, TILE_KIND_QST, 1);
    TILE_REF r;
    Tile_GetRef(list, &r, 1, nullptr);
    int inval = 0;
    Tile_InvalidateFrame(&r, &inval, 1, 0);
    ASSERT_EQ(gInval.size(), 1u);
    EXPECT_EQ(gInval[0].left, 1100);
    EXPECT_EQ(gInval[0].right, 1150);
    Doc(1)->viewFlags &= uint16_t(~DOC_VIEW_LAID_OUT);
    inval = 0;
    Tile_InvalidateFrame(&r, &inval, 1, 0);
    EXPECT_EQ(inval, 0);
    EXPECT_EQ(gInval.size(), 1u);
    Doc(1)->viewFlags |= DOC_VIEW_LAID_OUT;
    Tile_SetViewHooks(nullptr);
    Tile_InvalidateFrame(&r, nullptr, 1, 0);
    EXPECT_EQ(TopErr(), 0xD013);
    Clear();
}

// A report tile that waits for its first layout (its report held back
// until the next save) is not on screen yet: clearing a selection that
// holds it invalidates nothing and reports nothing.
TEST_F(TileSelectTest, ANewReportTileBeforeItsLayoutLeavesTheSelectionQuietly) {
    Tile_NewList(&list, TILE_LIST_RPT);
    for (int kind : {TILE_KIND_RPT_GRAPHIC, TILE_KIND_RPT_GRAPHIC}) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    ASSERT_EQ(TopErr(), 0);
    ASSERT_EQ(list->count, 2);
    Tile_Select(list, 1, 0, 1);
    Tile_Select(list, 2, 0, 1);
    gInval.clear();
    Tile_ClearSel(list, 1);
    EXPECT_EQ(TopErr(), 0);
    EXPECT_EQ(list->selCount, 0);
    EXPECT_TRUE(gInval.empty());
    Clear();
}

TEST_F(TileSelectTest, ClearingALargeSelectionShrinksItsBlock) {
    Fill(TILE_LIST_QST, TILE_KIND_QST, 30);
    for (int n = 1; n <= 30; ++n)
        Tile_Select(list, n, 0, 0);
    Tile_ClearSel(list, 0);
    // Shrunk to 25 bytes (the heap rounds sizes up to whole words).
    EXPECT_GE(mu.ShoSize(PtrOf(list->sel)), 25);
    EXPECT_LE(mu.ShoSize(PtrOf(list->sel)), 28);
    EXPECT_EQ(list->selCount, 0);
}

} // namespace
