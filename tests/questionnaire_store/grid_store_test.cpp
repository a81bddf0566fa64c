// Grid records of the question store: slots, positions, stepping, cell
// names, equality and copies, removal and the rank check.
#include <map>
#include <string>
#include <vector>

#include "questionnaire/scale.h"
#include "store_fixture.h"

namespace {

// Exercises grid records inside a store, where grids and questions refer to each other by number.
// Adding a grid marks its questions, removing it unmarks them, and deleting a question renumbers
// the cells. Walk collects the questions a grid steps through, starting at position 0 in either
// direction. The tests share the store s, the log of broadcasts and the error stack, which is
// cleared after each expected error.
std::vector<int> Walk(const GRID_RCD* g, int reverse) {
    std::vector<int> v;
    int pos = 0, q = 0;
    while (Grid_NextQst(g, &pos, &q, reverse))
        v.push_back(q);
    return v;
}

TEST_F(StoreTest, GridSlotsGrowByTenAndFreedSlotsAreReused) {
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(AddGrid(0, 0, {}), k);
    EXPECT_EQ(Val(s->gridSlots), 10);
    EXPECT_EQ(AddGrid(0, 0, {}), 11);
    EXPECT_EQ(Val(s->gridSlots), 20);
    // The log is emptied so that its first entry comes from the removal. There, grid 3 is
    // renumbered to 0, which stands for removed.
    Seen().clear();
    Grid_Remove(s, 3);
    EXPECT_EQ(Seen().front(), (BROADCAST_SEEN{"renumber", KIND_GRID, 3, 0}));
    EXPECT_FALSE(Qst_GridSlot(s, 3)->flags & GRID_F_IN_USE);
    // The freed slot 3 is taken before the unused slot 12.
    EXPECT_EQ(AddGrid(0, 0, {}), 3);
    // Slot 15 lies within the 20 allocated but holds no grid, so the removal is an error.
    Grid_Remove(s, 15);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    int pos = 0, seen = 0;
    GRID_RCD* g = nullptr;
    while (Grid_Next(s, &pos, &g))
        ++seen;
    // Of the 20 slots only the 11 in use are visited.
    EXPECT_EQ(seen, 11);
}

TEST_F(StoreTest, GridAddRefusesAnIdAnotherGridHolds) {
    int a = AddGrid(0, 0, {});
    GRID_RCD g;
    Grid_Init(&g, nullptr, Qst_GridSlot(s, a)->uid);
    EXPECT_EQ(Grid_Add(s, &g), 0);
    EXPECT_EQ(TopErr(), 0xD014);
    Clear();
    // The store refused the record, so it still belongs to the test and must be freed here.
    Grid_Free(&g);
    Grid_Init(&g, nullptr, "bad");
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(StoreTest, GridPositionsStepsAndCells) {
    for (int k = 1; k <= 20; ++k)
        AddQ(1);
    // Cells are listed column by column: 1, 2, 3 fill the first column and 4, 2, 6 the second.
    int g6 = AddGrid(3, 2, {1, 2, 3, 4, 2, 6});
    GRID_RCD* g = Qst_GridSlot(s, g6);
    int r = 0, c = 0;
    // The column is the result and the row comes back through r. Position 4 is the first cell
    // after a column of three, so row 1 of column 2. A position past the sixth cell gives 0 for
    // both.
    EXPECT_EQ(Grid_PosToRowCol(g, 4, &r, &c), 2);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Grid_PosToRowCol(g, 7, &r, &c), 0);
    EXPECT_EQ(r, 0);
    // Question 2 is at positions 2 and 5, and the later one is reported.
    EXPECT_EQ(Grid_FindQstPos(g, 2), 5);
    EXPECT_EQ(Grid_FindQstPos(g, 9), 0);
    EXPECT_EQ(*Grid_GetCellPtr(g, 3, 2), 6);
    EXPECT_EQ(Grid_GetCellPtr(g, 4, 1), nullptr);
    EXPECT_EQ(Grid_GetColQstNum(g, 2), 4);
    EXPECT_EQ(Grid_GetColScaleNum(g, 2), 1);
    EXPECT_EQ(Grid_GetColQstNum(g, 3), 0);

    // The last argument is a question outside the matrix. It comes after the cells going forward
    // and before them in reverse.
    int g4 = AddGrid(2, 2, {11, 12, 13, 14}, 20);
    GRID_RCD* h = Qst_GridSlot(s, g4);
    EXPECT_EQ(Walk(h, 0), (std::vector<int>{11, 12, 13, 14, 20}));
    EXPECT_EQ(Walk(h, 1), (std::vector<int>{20, 14, 13, 12, 11}));
    EXPECT_EQ(Grid_GetFirstQstNum(h), 11);
    EXPECT_EQ(Grid_GetMaxQstNum(h), 20);
    for (int q : {11, 14, 20})
        EXPECT_EQ(Qst_Get(s, q)->grid, g4);
    EXPECT_EQ(Grid_HoldsItem(h, KIND_QST, 20), 1);
    EXPECT_EQ(Grid_HoldsItem(h, KIND_QST, 15), 0);
    EXPECT_EQ(Grid_HoldsItem(h, KIND_SCALE, 1), 1);

    // Renumbering through the store: deleting question 12 empties its cell.
    Qst_Remove(s, 12);
    // The emptied cell is still stepped on and reads 0. The higher numbers each drop by one: 13,
    // 14 and 20 become 12, 13 and 19.
    EXPECT_EQ(Walk(h, 0), (std::vector<int>{11, 0, 12, 13, 19}));

    int only = AddGrid(0, 0, {}, 9);
    EXPECT_EQ(Walk(Qst_GridSlot(s, only), 0), (std::vector<int>{9}));
    EXPECT_EQ(Walk(Qst_GridSlot(s, only), 1), (std::vector<int>{9}));
    Grid_Remove(s, g4);
    // Removing the grid resets the link in its questions.
    EXPECT_EQ(Qst_Get(s, 11)->grid, 0);
}

TEST_F(StoreTest, GridCellNames) {
    int n = AddGrid(2, 3, {0, 0, 0, 0, 0, 0});
    GRID_RCD* g = Qst_GridSlot(s, n);
    char out[64];
    Grid_GetCellName(g, 2, 3, 0, out, sizeof out);
    EXPECT_STREQ(out, "Untitled 2-3");
    // Labels are indexed from 0, so the third one belongs to column 3.
    g->colRptLabels = Labels({"", "", "Price"});
    Grid_GetCellName(g, 2, 3, 0, out, sizeof out);
    EXPECT_STREQ(out, "Price");
    g->rowRptLabels = Labels({"Tea", "Coffee"});
    Grid_GetCellName(g, 2, 3, 0, out, sizeof out);
    EXPECT_STREQ(out, "Coffee-Price");
    // Column 1 has an empty label, so the row label stands alone without a dash.
    Grid_GetCellName(g, 1, 1, 0, out, sizeof out);
    EXPECT_STREQ(out, "Tea");
}

TEST_F(StoreTest, GridCopyEqualsItsSourceUntilALabelChanges) {
    int n = AddGrid(2, 1, {0, 0});
    GRID_RCD* g = Qst_GridSlot(s, n);
    g->rowLabels = Labels({"One", "Two"});
    GRID_RCD c;
    Grid_Copy(g, &c, 0);
    EXPECT_EQ(Grid_IsEqual(g, &c), 1);
    EXPECT_NE(Val(c.rowLabels), Val(g->rowLabels));
    // The copy owns its labels, so this changes the copy and leaves the source as it was.
    Lang_SetLabel(c.rowLabels, 0, "Deux", 1);
    EXPECT_EQ(Grid_IsEqual(g, &c), 0);
    Grid_Free(&c);
    GRID_RCD freeA, freeB;
    Grid_Init(&freeA, nullptr, nullptr);
    Grid_Init(&freeB, nullptr, nullptr);
    EXPECT_EQ(Grid_IsEqual(&freeA, &freeB), 1);
    EXPECT_EQ(Grid_IsEqual(&freeA, g), 0);
}

TEST_F(StoreTest, RankAnswersOfOneForm) {
    // Three ranks, all levels required, neither ties nor skips allowed.
    int rank = AddScale(SC_RANK, 0, (1u << 4) | (3u << 6));
    int loose = AddScale(SC_RANK, 0, (1u << 2) | (1u << 3) | (3u << 6));
    for (int k = 1; k <= 6; ++k)
        AddQ(k <= 3 ? rank : loose);
    int g = AddGrid(3, 1, {1, 2, 3});
    int h = AddGrid(3, 1, {4, 5, 6});
    // Form 1's answers.
    Fixture_UseAnswers(1);
    // Replaces the whole answer set, so nothing carries over from the case before. Keys are form
    // and question.
    auto answer = [](const std::map<int, int>& a) {
        Fixture_Answers().clear();
        for (const auto& [q, v] : a)
            Fixture_Answers()[{1, q}] = v;
    };
    struct Case {
        std::map<int, int> a;
        int result;
        const char* text;
    };
    // Answers 1, 1, 3 repeat level 1 and pass over 2. Answers 1, 2 skip nothing, because only gaps
    // below the highest answer count, but two answers are too few for three levels. A form with no
    // answers at all passes.
    const Case cases[] = {
        {{{1, 1}, {2, 1}, {3, 3}}, 1, "it has duplicates and skips levels"},
        {{{1, 1}, {2, 2}, {3, 3}}, 0, ""},
        {{{1, 1}, {2, 2}}, 1, "it does not have all levels answered"},
        {{{1, 1}, {2, 3}}, 1, "it skips levels and does not have all levels answered"},
        {{{1, 2}, {2, 2}},
         1,
         "it has duplicates, skips levels, and does not have all levels answered"},
        {{}, 0, ""},
    };
    char text[200];
    for (const Case& c : cases) {
        answer(c.a);
        EXPECT_EQ(Grid_CheckRankAns(Qst_GridSlot(s, g), 1, 1, text, sizeof text), c.result);
        EXPECT_STREQ(text, c.text);
    }
    answer({{4, 1}, {5, 1}, {6, 3}});
    EXPECT_EQ(Grid_CheckRankAns(Qst_GridSlot(s, h), 1, 1, text, sizeof text), 0);
    // The result 0 also comes back on this error, so only the error stack tells it from a good
    // ranking.
    EXPECT_EQ(Grid_CheckRankAns(Qst_GridSlot(s, g), 1, 1, nullptr, 0), 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

} // namespace
