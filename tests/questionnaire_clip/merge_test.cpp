#include <functional>
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_merge.h"

using Ints = std::vector<int>;

namespace {

class MergeTest : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        // The test's documents are the project's; the store keeps questions
        // no questionnaire shows.
        docs.util = &Util();
        docs.options = DOCLIST_OPT_KEEP_UNUSED;
        keptDocs = Proj_Get()->slot[PS_DOC_LIST];
        Proj_Get()->slot[PS_DOC_LIST] = &docs;
        // The blank text-style manager holds no style list: the fit of the
        // tiles made in these documents finds none.
        keptStyles = Proj_Get()->slot[PS_TXSTY];
        Proj_Get()->slot[PS_TXSTY] = nullptr;
    }
    void TearDown() override {
        Proj_Get()->slot[PS_DOC_LIST] = keptDocs;
        Proj_Get()->slot[PS_TXSTY] = keptStyles;
        ClipTest::TearDown();
    }
    // A questionnaire body with a question tile per listed question, then a
    // grid tile built for each listed grid.
    TILE_LIST* Body(std::vector<int> qsts, std::vector<int> grids = {}) {
        TILE_LIST* l = List(qsts);
        for (int g : grids)
            GridTile(l, g);
        return l;
    }
    void GridTile(TILE_LIST* l, int g) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_GRID, 1, nullptr, s);
        const int16_t unused = 0;
        Grid_BuildFromQsts(&r, &g, 1, 1, &unused, 0, "", nullptr);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        Tile_Insert(l, &r, l->count + 1, 0, nullptr, 1, 1, 0);
    }
    TILE_REF At(TILE_LIST* l, int n) {
        TILE_REF r{};
        Tile_GetRef(l, &r, n, s);
        return r;
    }
    // The tile's grid rows or columns (0 the heading row, the label column).
    Ints Entries(TILE_LIST* l, int n, bool cols) {
        TILE_REF r = At(l, n);
        if (!r.grid) return {};
        const int16_t* e = cols ? r.grid->colList : r.grid->rowList;
        return Ints(e, e + (cols ? r.grid->colCount : r.grid->rowCount));
    }
    Ints Rows(TILE_LIST* l, int n) { return Entries(l, n, false); }
    Ints Cols(TILE_LIST* l, int n) { return Entries(l, n, true); }
    int GridsInUse() {
        int n = 0, pos = 0;
        GRID_RCD* g = nullptr;
        while (Grid_Next(s, &pos, &g))
            if (g->flags & GRID_F_IN_USE) ++n;
        return n;
    }
    // Documents 1.. of the list; a report document when report is set.
    void Docs(std::vector<TILE_LIST*> bodies, int active, int report = 0) {
        documents.assign(bodies.size(), DOCUMENT{});
        slots.clear();
        for (size_t i = 0; i < bodies.size(); ++i) {
            documents[i].body = bodies[i];
            documents[i].flags = int(i) + 1 == report ? DOC_RPT : DOC_QSTNR;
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
        docs.activeDoc = docs.curQstnr = int16_t(active);
        docs.changedKinds = 0;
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
    void* keptDocs = nullptr;
    void* keptStyles = nullptr;
    std::vector<DOCUMENT> documents;
    std::vector<DOC_SLOT> slots;
};

TEST_F(MergeTest, ANewGridFromQuestionsTakesThePlaceOfTheirFirstTile) {
    for (int i = 1; i <= 9; ++i)
        AddQ(1, "q");
    TILE_LIST* one = Body({7, 8, 9, 1, 2, 3, 4, 5, 6});
    TILE_LIST* two = Body({6, 5, 4, 3, 2, 1});
    TILE_LIST* none = Body({7});
    Docs({one, two, none, nullptr}, 2, 4);
    const int16_t list[] = {6, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(Grid_MergeInDocs(&docs, 0, "New", list, 0, 0, 2, 0), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The active questionnaire makes the grid; the others show the same one.
    EXPECT_EQ(GridsInUse(), 1);
    ASSERT_EQ(Shown(two).size(), 1u);
    const int g = -Shown(two)[0];
    EXPECT_EQ(Shown(one), (Ints{7, 8, 9, -g}));
    EXPECT_EQ(Shown(none), (Ints{7}));
    for (TILE_LIST* l : {one, two}) {
        EXPECT_EQ(Rows(l, l->count), (Ints{0, 1, 2, 3}));
        EXPECT_EQ(Cols(l, l->count), (Ints{0, 1, 2}));
    }
    EXPECT_EQ(Val(G(g)->rows), 3);
    // The object kinds of the merge, and the tile lists its deletions and
    // insertion announced.
    EXPECT_EQ(docs.changedKinds, uint32_t(KIND_QST | KIND_QGROUP | KIND_GRID | KIND_TILE));
}

TEST_F(MergeTest, MergingAGridDeletesItsTilesAndWidensTheOther) {
    for (int i = 1; i <= 6; ++i)
        AddQ(1, "q");
    int a = AddGrid(1, 2, {1, 2});
    int c = AddGrid(2, 2, {3, 4, 5, 6});
    TILE_LIST* one = Body({}, {a, c});
    TILE_LIST* two = Body({}, {c, a});
    Docs({one, two}, 2);
    ASSERT_EQ(Grid_MergeInDocs(&docs, a, "Merged", nullptr, c, 2, 2, 0), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(one), (Ints{-a}));
    EXPECT_EQ(Shown(two), (Ints{-a}));
    // Every tile of grid a shows the two rows it gained.
    EXPECT_EQ(Rows(one, 1), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(Rows(two, 1), (Ints{0, 1, 2, 3}));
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
    TILE_LIST* one = Body({2, 4}, {a});
    Docs({one}, 1);
    const int16_t list[] = {2, 2, 4};
    ASSERT_EQ(Grid_MergeInDocs(&docs, a, "Wider", list, 0, 1, 2, 1), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(one), (Ints{-a}));
    EXPECT_EQ(Rows(one, 1), (Ints{0, 1, 2}));
    EXPECT_EQ(Val(G(a)->rows), 2);
    EXPECT_EQ(G(a)->matrix[1], 2);
    EXPECT_EQ(G(a)->matrix[3], 4);
}

TEST_F(MergeTest, SplitsReachEveryTileOfTheGrid) {
    struct Case {
        const char* op;
        int rows, cols, at;
        Ints first, second; // the split tiles' rows (by row) or columns
    } cases[] = {{"row", 4, 2, 3, {0, 1, 2}, {0, 1, 2}}, {"col", 2, 3, 2, {0, 1}, {0, 1, 2}}};
    for (int i = 1; i <= 10; ++i)
        AddQ(1, "q");
    for (const Case& c : cases) {
        std::vector<int16_t> cells;
        for (int i = 1; i <= c.rows * c.cols; ++i)
            cells.push_back(int16_t(i));
        int g = AddGrid(c.rows, c.cols, cells);
        // The current questionnaire shows question 10 before the grid.
        TILE_LIST* one = Body({10}, {g});
        TILE_LIST* two = Body({}, {g});
        Docs({one, two, Body({})}, 1);
        const bool byRow = std::string(c.op) == "row";
        // The second questionnaire shows the grid's rows out of order: its
        // tile loses its heading rows, which the caller is told.
        TILE_REF t = At(two, 1);
        std::swap(t.grid->rowList[1], t.grid->rowList[2]);
        int dropped = 7;
        int r = byRow ? Grid_SplitAtRowInDocs(&docs, g, "A", "B", c.at, &dropped)
                      : Grid_SplitAtColInDocs(&docs, g, "A", "B", c.at, &dropped);
        ASSERT_EQ(r, 0) << c.op;
        ASSERT_EQ(Errors(), 0) << c.op << std::hex << TopErr();
        ASSERT_EQ(Shown(two).size(), 2u) << c.op;
        const int second = -Shown(two)[1];
        EXPECT_NE(second, g);
        EXPECT_TRUE(G(second)->flags & GRID_F_IN_USE);
        // The store follows the current questionnaire: question 10 is 1.
        EXPECT_EQ(Shown(one), (Ints{1, -g, -second})) << c.op;
        EXPECT_EQ(Shown(two), (Ints{-g, -second})) << c.op;
        if (byRow) {
            EXPECT_EQ(Rows(one, 2), c.first);
            EXPECT_EQ(Rows(one, 3), c.second);
        } else {
            EXPECT_EQ(Cols(one, 2), c.first);
            EXPECT_EQ(Cols(one, 3), c.second);
        }
        EXPECT_EQ(dropped, byRow ? 1 : 0) << c.op;
        EXPECT_STREQ(G(g)->name, "A");
        EXPECT_STREQ(G(second)->name, "B");
    }
}

TEST_F(MergeTest, RowsSplitOffBecomeQuestionsInEveryTile) {
    for (int i = 1; i <= 6; ++i)
        AddQ(1, "q");
    int g = AddGrid(3, 2, {1, 2, 3, 4, 5, 6});
    G(g)->rowLabels = Labels({"R1", "R2", "R3"});
    TILE_LIST* one = Body({}, {g});
    TILE_LIST* two = Body({5}, {g});
    Docs({one, two}, 1);
    const uint8_t bits[] = {0x01};
    ASSERT_EQ(Grid_SplitRowsInDocs(&docs, g, "Rest", bits), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // Row 1 (questions 1 and 4 of the matrix as it was) stands alone after
    // each tile of the grid, which keeps the other rows renumbered; the
    // store then follows the current questionnaire: the grid's questions
    // 2, 3, 5 and 6 come first, 1 and 4 are questions 5 and 6.
    EXPECT_EQ(Shown(one), (Ints{-g, 5, 6}));
    EXPECT_EQ(Shown(two), (Ints{3, -g, 5, 6}));
    EXPECT_EQ(Rows(one, 1), (Ints{0, 1, 2}));
    EXPECT_EQ(Rows(two, 2), (Ints{0, 1, 2}));
    EXPECT_EQ(Val(G(g)->rows), 2);
    EXPECT_EQ(Text(6), "R1");
}

TEST_F(MergeTest, RefusedArguments) {
    for (int i = 1; i <= 4; ++i)
        AddQ(1, "q");
    int g = AddGrid(2, 2, {1, 2, 3, 4});
    TILE_LIST* body = Body({}, {g});
    Docs({body, nullptr}, 1, 2);
    const int16_t list[] = {2, 1, 2};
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
