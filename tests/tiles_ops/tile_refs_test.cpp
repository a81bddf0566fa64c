// The finders over tile references, as a table of questions and answers.
#include "../tiles/tiles_fixture.h"

#include "../questionnaire_store/store_fixture.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "tiles/tile_refs.h"

namespace {

// The project holds 20 questions (question 6 on File New's scale 2, the
// others on scale 1), grids 1 to 3 and figure 1, which tabulates question 11.
class TileRefsTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        for (int q = 1; q <= 20; ++q)
            ASSERT_EQ(Fixture_AddQ(Store(), q == 6 ? 2 : 1), q);
        // Adding to an empty list numbers the grids from 1, and the finders below look them up by
        // these numbers.
        for (int g = 1; g <= 3; ++g) {
            GRID_RCD r{};
            Grid_Init(&r, "Grid", nullptr);
            ASSERT_EQ(Grid_Add(Store(), &r), g);
        }
        FIGURE f;
        Fig_Init(&f);
        f.type = FIG_TYPE_TABLE;
        f.item.item = 11;
        ASSERT_EQ(Fig_Insert(Fig_ProjectList(), &f, 0, 1), 1);
        Fig_DetachContents(&f);
    }
    void TearDown() override {
        Tile_FreeList(&qst);
        Tile_FreeList(&rpt);
        TilesProjectTest::TearDown();
    }
    // Appends a new tile and returns its record. The pointer is taken before Tile_Insert hands the
    // record to the list, so what a test writes through it afterwards changes the tile in the
    // list.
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
    // Tiles 1 and 4 now both show question 5, which separates the two searches: Tile_FindItemUser
    // returns the lowest, 1, and Tile_FindQst the highest, 4.
    static_cast<TILE_QST*>(Add(qst, TILE_KIND_QST))->qstNum = 5;
    static_cast<FIG_TILE*>(Add(rpt, TILE_KIND_FIG_TEXT))->figNum = 1;
    auto* d = static_cast<TILE_FIG_DATATBL*>(Add(rpt, TILE_KIND_FIG_DATATBL));
    d->head.figNum = 2;
    // A data table refers to more than its figure: this value is found as question 7, and the 3
    // stored from bit 24 of the flags as colour set 3.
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
    // Without the deep test, question 11 has no user, although figure 1 on the first report tile
    // tabulates it. Item 0 matches nothing.
    for (const Case& c : users)
        EXPECT_EQ(Tile_FindItemUser(*c.list, c.cls, c.item, 0), c.want) << c.cls << " " << c.item;
    // Deep tests: the figure's own items, a question's scale.
    EXPECT_TRUE(Tile_RefersToItem(rpt, 1, TILE_CLASS_QST, 11, 0, 1));
    EXPECT_TRUE(Tile_RefersToItem(qst, 3, TILE_CLASS_SCALE, 2, 0, 1));
    // Tile 3 shows question 6, which uses scale 2, but the tile itself does not name the scale, so
    // the plain test fails.
    EXPECT_FALSE(Tile_RefersToItem(qst, 3, TILE_CLASS_SCALE, 2, 0, 0));
    // The list has four tiles, so position 9 raises 0xD005 as well as returning false.
    EXPECT_FALSE(Tile_RefersToItem(qst, 9, TILE_CLASS_QST, 5, 0, 0));
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // The highest tile showing a question; the first grid tile.
    EXPECT_EQ(Tile_FindQst(qst, 5), 4);
    EXPECT_EQ(Tile_FindQst(qst, 8), 0);
    EXPECT_EQ(Tile_FindGrid(qst, 2), 2);
    EXPECT_EQ(Tile_FindGrid(qst, 3), 0);
    // Question 8 is in the store but on no tile; 21 is past the 20 stored questions. Both return
    // 0, and 21 also raises 0xD005.
    EXPECT_EQ(Tile_FindQst(qst, 21), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

} // namespace
