// Selection and moves that need the laid-out document: the question above a
// selection, report blocks and handles, invalidation piece by piece and page
// by page, and moving an anchored page graphic.
#include "tiles_fixture.h"

#include "tiles/tile_move.h"
#include "tiles/tile_select.h"
#include "util/paint.h"

#include <utility>
#include <vector>

namespace {

void Edges(int, int, int32_t, int, int32_t* l, int32_t* r) {
    *l = 100;
    *r = 5000;
}
void Shown(int, int* first, int* last) {
    *first = 1;
    *last = 4;
}
std::vector<TILE_RECT> gInval;
void Inval(int, const TILE_RECT* r) {
    gInval.push_back(*r);
}
TILE_LIST* gBody = nullptr;

// Document 1 of a new project: its view shows every page 1000 pixels right of the origin at a twip
// a pixel, with a hot frame of 5 pixels.
class TileLayoutSelTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        TILE_LAYOUT_HOOKS lay = {Edges, Shown, nullptr};
        Tile_SetLayoutHooks(&lay);
        TILE_VIEW_HOOKS view = {Inval};
        Tile_SetViewHooks(&view);
        gInval.clear();
        ASSERT_EQ(AddDoc(DOC_QSTNR), 1);
        ShowAtOneTwipAPixel(Doc(1), 1000);
        savedHot = {GDIx_nHotFrameWd, GDIx_nHotFrameHt};
        GDIx_nHotFrameWd = GDIx_nHotFrameHt = 5;
        base = Blocks();
    }
    void TearDown() override {
        Doc(1)->viewWnd = nullptr;
        if (bodyWas) Doc(1)->body = bodyWas;
        GDIx_nHotFrameWd = savedHot.first;
        GDIx_nHotFrameHt = savedHot.second;
        Tile_FreeList(&list);
        Tile_FreeList(&gBody);
        EXPECT_EQ(Blocks(), base);
        Tile_SetLayoutHooks(nullptr);
        Tile_SetViewHooks(nullptr);
        TilesProjectTest::TearDown();
    }
    void* Add(TILE_LIST* l, int kind) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        void* p = r.owned;
        Tile_RcdSetUpdFlags(p, 0, 0);
        Tile_Insert(l, &r, l->count + 1, 0, nullptr, 1, 1, 0);
        return p;
    }
    // A question tile at (left, right) on page 1, beside its predecessor or not.
    TILE_QHEAD* Qst(int left, int right, bool beside) {
        auto* h = static_cast<TILE_QHEAD*>(Add(list, TILE_KIND_QST));
        h->pos = {1, left, 0, right, 100};
        if (beside) h->flags |= 0x80;
        h->flags |= 3 << 3; // both handles
        return h;
    }
    // A figure tile showing figure f laid out on page 1 at (100 f, 100), 50
    // wide, down to 200 + f.
    FIG_TILE* Fig(int f, uint32_t layoutFlags) {
        auto* h = static_cast<FIG_TILE*>(Add(list, TILE_KIND_FIG_TEXT));
        h->figNum = int16_t(f);
        h->flags |= (1u << 19) | (3u << 3);
        auto* lay = Block<FIG_LAYOUT>(int(sizeof(FIG_LAYOUT)), 0);
        lay->flags = layoutFlags | (1u << 3);
        lay->startPage = 1;
        lay->startX = 100 * f;
        lay->startY = 100;
        lay->width = 50;
        lay->endPage = 1;
        lay->endBottom = 200 + f;
        h->layouts = lay;
        return h;
    }
    int Select(std::vector<int> sel, int mode = 0) {
        Tile_ClearSel(list, 0);
        for (int n : sel)
            Tile_Select(list, n, mode, 0);
        return int(list->selCount);
    }
    TILE_LIST* list = nullptr;
    TILE_LIST* bodyWas = nullptr;
    std::pair<int, int> savedHot;
    int base = 0;
};

TEST_F(TileLayoutSelTest, QuestionAbove) {
    Tile_NewList(&list, TILE_LIST_QST);
    Qst(100, 900, false);
    Qst(100, 1000, false);
    Qst(1000, 2000, true);
    Qst(100, 1000, false);
    struct Case {
        int tile, mode, want;
    } cases[] = {
        {4, 0, 2}, // passes over the tile beside the one above
        {3, 0, 0}, // beside at 1000: two rows up without a match
        {4, 2, 3}, // by the width handle: a question starting at its right edge
        {4, 1, 4}, // by the lower handle: the column's left edge, from itself
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Select({c.tile}, c.mode), 1);
        EXPECT_EQ(Tile_FindQstAbove(list, 1), c.want) << c.tile << " mode " << c.mode;
    }
    Tile_ClearSel(list, 0);
    EXPECT_EQ(Tile_FindQstAbove(list, 1), 0);
    TILE_LIST* pg = nullptr;
    Tile_NewList(&pg, TILE_LIST_PAGE_GRAPHICS);
    Tile_FindQstAbove(pg, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Tile_FreeList(&pg);
}

TEST_F(TileLayoutSelTest, ReportBlocksAndHandles) {
    Tile_NewList(&list, TILE_LIST_RPT);
    Fig(1, 0);
    Fig(2, 0);
    // Figure 3 may not be grouped: it runs on to page 2, down to 80 there.
    FIG_TILE* third = Fig(3, 0x40);
    PtrOf(third->layouts)->endPage = 2;
    PtrOf(third->layouts)->endBottom = 80;
    TILE_POS block{};
    Select({1, 2});
    EXPECT_EQ(Tile_CalcSelBlock(list, &block, 1), 1);
    EXPECT_EQ(block.page, 1);
    EXPECT_EQ(block.left, 100);
    EXPECT_EQ(block.right, 250);
    EXPECT_EQ(block.bottom, 202);
    Select({2, 3});
    EXPECT_EQ(Tile_CalcSelBlock(list, nullptr, 1), 0);
    Select({1, 3});
    EXPECT_EQ(Tile_CalcSelBlock(list, nullptr, 1), 0);
    Select({1, 2});
    EXPECT_EQ(Tile_CalcSelBlock(list, nullptr, 0), 1); // no document: no rectangle
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();

    TILE_REF r;
    Tile_GetRef(list, &r, 3, nullptr);
    TILE_RECT g{};
    ASSERT_TRUE(Tile_GetGripRect(&r, 2, 1, &g)); // right of the first piece
    EXPECT_EQ(g.left, 1351);
    EXPECT_EQ(g.right, 1359);
    EXPECT_EQ(g.top, 100);
    ASSERT_TRUE(Tile_GetGripRect(&r, 1, 1, &g)); // below the last piece
    EXPECT_EQ(g.left, 1300);
    EXPECT_EQ(g.top, 81);
    EXPECT_EQ(g.bottom, 89);
    int inval = 0;
    Tile_InvalidateFrame(&r, &inval, 1, 0);
    EXPECT_EQ(inval, 1);
    EXPECT_EQ(gInval.size(), 2u); // one rectangle per piece

    r.rhead->flags &= ~(1u << 19); // no layout entry: not laid out
    EXPECT_FALSE(Tile_GetGripRect(&r, 2, 1, &g));
    r.rhead->flags |= 1u << 19;
}

TEST_F(TileLayoutSelTest, GraphicOnEveryPageButTheFirst) {
    Tile_NewList(&list, TILE_LIST_PAGE_GRAPHICS);
    auto* pg = static_cast<TILE_PAGE_GRAPHIC*>(Add(list, TILE_KIND_PAGE_GRAPHIC));
    pg->pos = {-1, 10, 10, 20, 20};
    TILE_REF r;
    Tile_GetRef(list, &r, 1, nullptr);
    Tile_InvalidateFrame(&r, nullptr, 1, 0);
    EXPECT_EQ(gInval.size(), 3u); // pages 2, 3 and 4 of the four shown
}

TEST_F(TileLayoutSelTest, MovingAnAnchoredGraphicKeepsItsAnchorPoint) {
    // Document 1's body holds the tile the graphic is anchored to.
    Tile_NewList(&gBody, TILE_LIST_QST);
    bodyWas = Doc(1)->body;
    Doc(1)->body = gBody;
    Add(gBody, TILE_KIND_QST);
    static_cast<TILE_QHEAD*>(Add(gBody, TILE_KIND_QST))->pos = {1, 100, 200, 900, 400};
    Tile_NewList(&list, TILE_LIST_PAGE_GRAPHICS);
    auto* pg = static_cast<TILE_PAGE_GRAPHIC*>(Add(list, TILE_KIND_PAGE_GRAPHIC));
    pg->pos = {1, 500, 600, 700, 800};
    pg->anchor = Block<TILE_ANCHOR>(int(sizeof(TILE_ANCHOR)), 0);
    TILE_ANCHOR_AT at{2, 0, 400, 400, 10, 20};
    Tile_SetAnchorAt(PtrOf(pg->anchor), &at);
    Tile_Select(list, 1, 0, 0);
    Tile_MovePageGraphics(list, 3, 700, 900, 1);
    EXPECT_EQ(pg->pos.page, 3);
    EXPECT_EQ(pg->pos.left, 700);
    EXPECT_EQ(pg->pos.bottom, 1100);
    EXPECT_EQ(Tile_RcdUpdFlags(pg), 1);
    Tile_GetAnchorAt(PtrOf(pg->anchor), &at);
    EXPECT_EQ(at.offX, 600);
    EXPECT_EQ(at.offY, 700);
    EXPECT_EQ(at.pointX, -190);
    EXPECT_EQ(at.pointY, -280);
    EXPECT_EQ(list->blockLeader, -1);
    Tile_MovePageGraphics(gBody, 1, 0, 0, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

} // namespace
