#include <functional>
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_merge.h"

namespace {

// What the grid-tile side was asked to do: operation, document, tile and
// the numbers it was given.
struct TILE_CALL {
    std::string op;
    int doc, tile, a, b;
    bool operator==(const TILE_CALL&) const = default;
};
std::vector<TILE_CALL> gCalls;
int gDropIn = 0;  // the document whose tile drops its headings
int gOrdered = 0; // calls of the store's reordering
uint32_t gKinds = 0;
std::vector<int16_t> gRowMap;
int gOldMatrix5 = 0;

class MergeTest : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        gCalls.clear();
        gDropIn = gOrdered = 0;
        gKinds = 0;
        QST_STORE_HOOKS h{};
        h.orderByCurQstnr = [] { ++gOrdered; };
        h.markKindsChanged = [](uint32_t k) { gKinds |= k; };
        Qst_SetStoreHooks(&h);
        GRID_TILE_MERGE_OPS ops{};
        ops.buildNew = [](void* ref, int* grid, int rows, int cols, const int16_t* list, int step,
                          const char* name, int doc) {
            gCalls.push_back({"build", doc, 0, rows, *grid});
            QST_STORE* st = Qst_ProjectStore();
            if (!*grid) {
                GRID_RCD g;
                Grid_Init(&g, name, nullptr);
                g.cols = int16_t(cols);
                *grid = Grid_Add(st, &g);
                Grid_AddQsts(Qst_GridSlot(st, *grid), *grid, rows, list, step, name);
            }
            auto* r = static_cast<TILE_REF*>(ref);
            static_cast<TILE_GRID*>(r->owned)->gridNum = int16_t(*grid);
            return 0;
        };
        ops.addQstRows = [](TILE_LIST*, int n, int doc, int added) {
            gCalls.push_back({"qst rows", doc, n, added, 0});
            return 0;
        };
        ops.addGridRows = [](TILE_LIST*, int n, int doc, int added) {
            gCalls.push_back({"grid rows", doc, n, added, 0});
            return 0;
        };
        ops.splitAtRow = [](TILE_LIST*, int n, int doc, int second, int row, int* dropped) {
            gCalls.push_back({"row", doc, n, second, row});
            *dropped = doc == gDropIn;
            return 0;
        };
        ops.splitAtCol = [](TILE_LIST*, int n, int doc, int second, int col, int* dropped) {
            gCalls.push_back({"col", doc, n, second, col});
            *dropped = doc == gDropIn;
            return 0;
        };
        ops.splitRows = [](TILE_LIST*, int n, int doc, const int16_t* map, int oldRows, int oldCols,
                           const int16_t* old) {
            gCalls.push_back({"rows", doc, n, oldRows, oldCols});
            gRowMap.assign(map, map + 4);
            gOldMatrix5 = old[5];
            return 0;
        };
        Grid_SetTileMergeOps(&ops);
        docs.util = &Util();
    }
    void TearDown() override {
        Grid_SetTileMergeOps(nullptr);
        ClipTest::TearDown();
    }
    // Documents 1.. of the list; a report document when report is set.
    void Docs(std::vector<TILE_LIST*> bodies, int active, int report = 0) {
        documents.assign(bodies.size(), DOCUMENT{});
        slots.clear();
        for (size_t i = 0; i < bodies.size(); ++i) {
            documents[i].body = bodies[i];
            if (int(i) + 1 == report) {
                TILE_LIST* r = nullptr;
                Tile_NewList(&r, TILE_LIST_RPT);
                lists.push_back(r);
                documents[i].body = r;
            }
        }
        for (DOCUMENT& d : documents)
            slots.push_back({&d});
        docs.docs = slots.data();
        docs.count = int16_t(bodies.size());
        docs.activeDoc = int16_t(active);
    }
    std::vector<int> Shown(TILE_LIST* l) {
        std::vector<int> v;
        for (int i = 1; i <= l->count; ++i) {
            void* r = l->tiles[i - 1].rcd;
            v.push_back(Tile_RcdKind(r) == TILE_KIND_GRID ? -static_cast<TILE_GRID*>(r)->gridNum
                                                          : static_cast<TILE_QST*>(r)->qstNum);
        }
        return v; // grid tiles as minus their grid number
    }
    GRID_RCD* G(int g) { return Qst_GridSlot(s, g); }
    DOC_LIST docs{};
    std::vector<DOCUMENT> documents;
    std::vector<DOC_SLOT> slots;
};

using Ints = std::vector<int>;

TEST_F(MergeTest, ANewGridFromQuestionsTakesThePlaceOfTheirFirstTile) {
    for (int i = 1; i <= 9; ++i)
        AddQ(1, "q");
    TILE_LIST* one = List({7, 8, 9, 1, 2, 3, 4, 5, 6});
    TILE_LIST* two = List({6, 5, 4, 3, 2, 1});
    TILE_LIST* none = List({7});
    Docs({one, two, none, nullptr}, 2, 4);
    const int16_t list[] = {6, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(Grid_MergeInDocs(&docs, 0, "New", list, 0, 0, 2, 0), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    ASSERT_EQ(gCalls.size(), 2u);
    // The active questionnaire first makes the grid; the others reuse it.
    EXPECT_EQ(gCalls[0], (TILE_CALL{"build", 2, 0, 3, 0}));
    int g = gCalls[1].b;
    EXPECT_EQ(gCalls[1], (TILE_CALL{"build", 1, 0, 3, g}));
    EXPECT_EQ(Shown(one), (Ints{7, 8, 9, -g}));
    EXPECT_EQ(Shown(two), (Ints{-g}));
    EXPECT_EQ(Shown(none), (Ints{7}));
    EXPECT_EQ(Val(G(g)->rows), 3);
    EXPECT_EQ(gKinds, uint32_t(KIND_QST | KIND_QGROUP | KIND_GRID));
    EXPECT_EQ(gOrdered, 1);
}

TEST_F(MergeTest, MergingAGridDeletesItsTilesAndWidensTheOther) {
    for (int i = 1; i <= 6; ++i)
        AddQ(1, "q");
    int a = AddGrid(1, 2, {1, 2});
    int c = AddGrid(2, 2, {3, 4, 5, 6});
    TILE_LIST* one = List({}, {a, c});
    TILE_LIST* two = List({}, {c, a});
    Docs({one, two}, 2);
    ASSERT_EQ(Grid_MergeInDocs(&docs, a, "Merged", nullptr, c, 2, 2, 0), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(one), (Ints{-a}));
    EXPECT_EQ(Shown(two), (Ints{-a}));
    EXPECT_EQ(gCalls,
              (std::vector<TILE_CALL>{{"grid rows", 2, 1, 2, 0}, {"grid rows", 1, 1, 2, 0}}));
    EXPECT_EQ(Val(G(a)->rows), 3);
    EXPECT_STREQ(G(a)->name, "Merged");
    // The merged grid's record goes: its questions belong to grid a alone.
    EXPECT_FALSE(G(c)->flags & GRID_F_IN_USE);
    for (int q = 1; q <= 6; ++q)
        EXPECT_EQ(Val(Qst_Get(s, q)->grid), a) << "question " << q;
}

TEST_F(MergeTest, AddingQuestionsDeletesOnlyTheirQuestionTiles) {
    for (int i = 1; i <= 6; ++i)
        AddQ(1, "q");
    // Grid a holds questions 1 and 3, so its question range takes in 2.
    int a = AddGrid(1, 2, {1, 3});
    TILE_LIST* one = List({2, 4});
    AddTile(one, TILE_KIND_GRID, a);
    Docs({one}, 1);
    const int16_t list[] = {2, 2, 4};
    ASSERT_EQ(Grid_MergeInDocs(&docs, a, "Wider", list, 0, 1, 2, 1), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(one), (Ints{-a}));
    EXPECT_EQ(gCalls, (std::vector<TILE_CALL>{{"qst rows", 1, 1, 1, 0}}));
    EXPECT_EQ(Val(G(a)->rows), 2);
    EXPECT_EQ(G(a)->matrix[1], 2);
    EXPECT_EQ(G(a)->matrix[3], 4);
}

TEST_F(MergeTest, SplitsReachEveryTileOfTheGrid) {
    struct Case {
        const char* op;
        int rows, cols, at;
    } cases[] = {{"row", 4, 2, 3}, {"col", 2, 3, 2}};
    for (int i = 1; i <= 8; ++i)
        AddQ(1, "q");
    for (const Case& c : cases) {
        gCalls.clear();
        std::vector<int16_t> cells;
        for (int i = 1; i <= c.rows * c.cols; ++i)
            cells.push_back(int16_t(i));
        int g = AddGrid(c.rows, c.cols, cells);
        TILE_LIST* one = List({1}, {g});
        TILE_LIST* two = List({}, {g});
        Docs({one, two, List({})}, 1);
        gDropIn = 2;
        int dropped = 7;
        bool byRow = std::string(c.op) == "row";
        int r = byRow ? Grid_SplitAtRowInDocs(&docs, g, "A", "B", c.at, &dropped)
                      : Grid_SplitAtColInDocs(&docs, g, "A", "B", c.at, &dropped);
        ASSERT_EQ(r, 0) << c.op;
        ASSERT_EQ(gCalls.size(), 2u) << c.op;
        int second = gCalls[0].a;
        EXPECT_NE(second, g);
        EXPECT_TRUE(G(second)->flags & GRID_F_IN_USE);
        EXPECT_EQ(gCalls[0], (TILE_CALL{c.op, 1, 2, second, c.at}));
        EXPECT_EQ(gCalls[1], (TILE_CALL{c.op, 2, 1, second, c.at}));
        EXPECT_EQ(dropped, 1) << c.op;
        EXPECT_STREQ(G(g)->name, "A");
        EXPECT_STREQ(G(second)->name, "B");
        gDropIn = 0;
    }
    EXPECT_EQ(gOrdered, 2);
}

TEST_F(MergeTest, RowsSplitOffBecomeQuestionsInEveryTile) {
    for (int i = 1; i <= 6; ++i)
        AddQ(1, "q");
    int g = AddGrid(3, 2, {1, 2, 3, 4, 5, 6});
    G(g)->rowLabels = Labels({"R1", "R2", "R3"});
    Docs({List({}, {g})}, 1);
    const uint8_t bits[] = {0x01};
    ASSERT_EQ(Grid_SplitRowsInDocs(&docs, g, "Rest", bits), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(gCalls, (std::vector<TILE_CALL>{{"rows", 1, 1, 3, 2}}));
    EXPECT_EQ(gRowMap, (std::vector<int16_t>{0, 1, 2, 0}));
    EXPECT_EQ(gOldMatrix5, 6) << "the tile code sees the matrix as it was";
    EXPECT_EQ(Val(G(g)->rows), 2);
    EXPECT_EQ(Text(4), "R1");
}

TEST_F(MergeTest, RefusedArguments) {
    for (int i = 1; i <= 4; ++i)
        AddQ(1, "q");
    int g = AddGrid(2, 2, {1, 2, 3, 4});
    TILE_LIST* body = List({}, {g});
    Docs({body, nullptr}, 1, 2);
    const int16_t list[] = {2, 1, 2};
    const uint8_t bits[] = {1};
    int dropped = 0;
    struct Case {
        const char* what;
        std::function<int()> call;
        uint16_t err;
    } cases[] = {
        {"no document list", [&] { return Grid_MergeInDocs(nullptr, g, "n", list, 0, 1, 2, 0); },
         0xD003},
        {"no name", [&] { return Grid_MergeInDocs(&docs, g, nullptr, list, 0, 1, 2, 0); }, 0xD001},
        {"no list", [&] { return Grid_MergeInDocs(&docs, g, "n", nullptr, 0, 1, 2, 0); }, 0xD001},
        {"no scaled columns", [&] { return Grid_MergeInDocs(&docs, g, "n", list, 0, 1, 0, 0); },
         0xD005},
        {"no such grid", [&] { return Grid_MergeInDocs(&docs, g + 1, "n", list, 0, 1, 2, 0); },
         0xD005},
        {"no such second grid", [&] { return Grid_MergeInDocs(&docs, g, "n", list, 9, 1, 2, 0); },
         0xD005},
        {"split of no grid", [&] { return Grid_SplitAtRowInDocs(&docs, 9, "a", "b", 2, &dropped); },
         0xD005},
        {"rows without bits", [&] { return Grid_SplitRowsInDocs(&docs, g, "a", nullptr); }, 0xD005},
        {"no tile code",
         [&] {
             Grid_SetTileMergeOps(nullptr);
             return Grid_SplitRowsInDocs(&docs, g, "a", bits);
         },
         0xD011},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 1) << c.what;
        EXPECT_EQ(TopErr(), c.err) << c.what;
        Clear();
    }
    EXPECT_EQ(Shown(body), (Ints{-g}));
    // A report document active: nothing to merge in.
    docs.activeDoc = 2;
    EXPECT_EQ(Grid_MergeInDocs(&docs, g, "n", list, 0, 1, 2, 0), 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

} // namespace
