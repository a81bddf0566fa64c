// The finders over tile references, as a table of questions and answers.
#include "../tiles/tiles_fixture.h"

#include "tiles/tile_refs.h"

namespace {

int Count() {
    return 20;
}
bool GridOk(int g) {
    return g >= 1 && g <= 3;
}
int Scale(int q) {
    return q == 6 ? 2 : 0;
}
bool Fig(int f, int cls, int n) {
    return f == 1 && cls == TILE_CLASS_QST && n == 11;
}

class TileRefsTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        TILE_ITEM_HOOKS h = {nullptr, nullptr, nullptr, Count, Scale, Fig, GridOk};
        h.gridHoldsItem = [](GRID_RCD*, int, int, int) { return false; };
        h.gridFirstQst = [](GRID_RCD*) { return 0; };
        h.gridMaxQst = [](GRID_RCD*) { return 0; };
        Tile_SetItemHooks(&h);
    }
    void TearDown() override {
        Tile_FreeList(&qst);
        Tile_FreeList(&rpt);
        Tile_SetItemHooks(nullptr);
        TilesTest::TearDown();
    }
    void* Add(TILE_LIST* l, int kind) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        void* p = r.owned;
        Tile_Insert(l, &r, l->count + 1, 0, nullptr, 1, 1, 0);
        return p;
    }
    TILE_LIST* qst = nullptr;
    TILE_LIST* rpt = nullptr;
};

TEST_F(TileRefsTest, Finders) {
    Tile_NewList(&qst, TILE_LIST_QST);
    Tile_NewList(&rpt, TILE_LIST_RPT);
    static_cast<TILE_QST*>(Add(qst, TILE_KIND_QST))->qstNum = 5;
    auto* g = static_cast<TILE_GRID*>(Add(qst, TILE_KIND_GRID));
    g->gridNum = 2;
    g->headStyle = 9;
    auto* q6 = static_cast<TILE_QST_BOXES*>(Add(qst, TILE_KIND_QST_BOXES));
    q6->qstNum = 6;
    q6->ans.labelStyle = 4;
    static_cast<TILE_QST*>(Add(qst, TILE_KIND_QST))->qstNum = 5;
    static_cast<FIG_TILE*>(Add(rpt, TILE_KIND_FIG_TEXT))->figNum = 1;
    auto* d = static_cast<TILE_FIG_DATATBL*>(Add(rpt, TILE_KIND_FIG_DATATBL));
    d->head.figNum = 2;
    d->dtValue[1] = 7;
    d->head.flags |= 3u << 24;
    struct Case {
        TILE_LIST** list;
        int cls, item, deep, want;
    } users[] = {
        {&qst, TILE_CLASS_QST, 5, 0, 1},        {&qst, TILE_CLASS_QST, 6, 0, 3},
        {&qst, TILE_CLASS_GRID, 2, 0, 2},       {&qst, TILE_CLASS_TEXT_STYLE, 9, 0, 2},
        {&qst, TILE_CLASS_TEXT_STYLE, 4, 0, 3}, {&qst, TILE_CLASS_QST, 0, 0, 0},
        {&rpt, TILE_CLASS_FIGURE, 2, 0, 2},     {&rpt, TILE_CLASS_QST, 7, 0, 2},
        {&rpt, TILE_CLASS_COLOUR_SET, 3, 0, 2}, {&rpt, TILE_CLASS_QST, 11, 0, 0},
    };
    for (const Case& c : users)
        EXPECT_EQ(Tile_FindItemUser(*c.list, c.cls, c.item, 0), c.want) << c.cls << " " << c.item;
    // Deep tests: the figure's own items, a question's scale.
    EXPECT_TRUE(Tile_RefersToItem(rpt, 1, TILE_CLASS_QST, 11, 0, 1));
    EXPECT_TRUE(Tile_RefersToItem(qst, 3, TILE_CLASS_SCALE, 2, 0, 1));
    EXPECT_FALSE(Tile_RefersToItem(qst, 3, TILE_CLASS_SCALE, 2, 0, 0));
    EXPECT_FALSE(Tile_RefersToItem(qst, 9, TILE_CLASS_QST, 5, 0, 0));
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // The highest tile showing a question; the first grid tile.
    EXPECT_EQ(Tile_FindQst(qst, 5), 4);
    EXPECT_EQ(Tile_FindQst(qst, 8), 0);
    EXPECT_EQ(Tile_FindGrid(qst, 2), 2);
    EXPECT_EQ(Tile_FindGrid(qst, 3), 0);
    EXPECT_EQ(Tile_FindQst(qst, 21), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

} // namespace
