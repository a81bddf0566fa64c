/*
 * Edits stored grids in place: adding rows from questions, appending another grid, splitting by
 * row or column, and removing rows. Each test builds a grid with Grid over questions made by
 * Questions, calls one edit, and compares the matrix, the labels and the questions' grid numbers.
 * Matrices run column by column, so a change of rows moves the cells of every later column.
 * Several tests also check the automatic question groups, one a column, which must name the grid
 * that now holds the column.
 */
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_gridedit.h"
#include "report/qgroup.h"

namespace {

int gGroupInUse = 0;

class GridEditTest : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        gGroupInUse = 0;
        ASSERT_NE(QGroup_ProjectList(), nullptr);
    }
    // The numbers of grid g's automatic question groups, one a column.
    std::vector<int> AutoGroups(int g) {
        std::vector<int> v;
        for (int c = 0; G(g)->autoGroups && c < G(g)->cols; ++c)
            v.push_back(G(g)->autoGroups[c]);
        return v;
    }
    // Whether every column of grid g has its automatic group, tied to g.
    bool GroupsTiedTo(int g) {
        const std::vector<int> v = AutoGroups(g);
        for (int n : v) {
            const QGROUP* r = QGroup_Get(QGroup_ProjectList(), n);
            if (!r || r->grid != g) return false;
        }
        return !v.empty() && int(v.size()) == G(g)->cols;
    }
    // Questions 1..n with texts "T1".."Tn".
    void Questions(int n) {
        while (s->count < n)
            AddQ(1, ("T" + std::to_string(s->count + 1)).c_str());
    }
    // A grid over the cells with row labels and report labels R1.., r1..
    // and column headings C1..
    int Grid(int rows, int cols, std::vector<int16_t> cells, const char* prefix = "R") {
        int g = AddGrid(rows, cols, cells);
        std::vector<std::string> rl, rr, ch;
        for (int r = 1; r <= rows; ++r) {
            rl.push_back(prefix + std::to_string(r));
            rr.push_back("own " + std::to_string(r));
        }
        for (int c = 1; c <= cols; ++c)
            ch.push_back("C" + std::to_string(c));
        G(g)->rowLabels = Make(rl);
        G(g)->rowRptLabels = Make(rr);
        G(g)->colHeads = Make(ch);
        G(g)->colRptLabels = Make(ch);
        return g;
    }
    // The pointers refer to the strings in v, which outlive the call to Labels.
    LANG_LABEL_SET* Make(const std::vector<std::string>& v) {
        std::vector<const char*> p;
        for (const std::string& t : v)
            p.push_back(t.c_str());
        return Labels(p);
    }
    GRID_RCD* G(int g) { return Qst_GridSlot(s, g); }
    // Six bytes hold three 16-bit group numbers, enough for a grid of three columns.
    static int16_t* Groups() {
        void* b = nullptr;
        Util().ShoAlloc(&b, 6);
        return static_cast<int16_t*>(b);
    }
    // Column by column: in a 3 x 2 grid the first three entries are column 1.
    std::vector<int> Cells(int g) {
        std::vector<int> v;
        for (int i = 0; i < G(g)->rows * G(g)->cols; ++i)
            v.push_back(G(g)->matrix[i]);
        return v;
    }
    // Reads language slot 0 only.
    static std::vector<std::string> Of(const LANG_LABEL_SET* set) {
        std::vector<std::string> v;
        const PACKEDSTR* l = Lang_GetLabelList(set, 0);
        for (int i = 0; i < PACKEDSTR::Count(l); ++i)
            v.push_back(PACKEDSTR::GetStr(l, i));
        return v;
    }
    using Strs = std::vector<std::string>;
};

TEST_F(GridEditTest, AddedRowsTakeListedQuestionsByStepOrder) {
    // Element 0 of the list is its length. Two new rows in two columns take four questions, 11 to
    // 14. Step order 0 fills column by column, so column 1 gets 11 and 12; order 1 fills row by
    // row, so column 1 gets 11 and 13. The new row labels are the texts of the questions in column
    // 1.
    struct Case {
        int step;
        std::vector<int> cells;
        Strs labels;
    } cases[] = {
        {0, {1, 2, 3, 11, 12, 4, 5, 6, 13, 14}, {"R1", "R2", "R3", "T11", "T12"}},
        {1, {1, 2, 3, 11, 13, 4, 5, 6, 12, 14}, {"R1", "R2", "R3", "T11", "T13"}},
    };
    Questions(14);
    for (const Case& c : cases) {
        int g = Grid(3, 2, {1, 2, 3, 4, 5, 6});
        const int16_t list[] = {4, 11, 12, 13, 14};
        Grid_AddQsts(G(g), g, 2, list, c.step, "Bigger");
        EXPECT_EQ(Cells(g), c.cells) << "step order " << c.step;
        EXPECT_EQ(Val(G(g)->rows), 5);
        EXPECT_EQ(Of(G(g)->rowLabels), c.labels);
        EXPECT_EQ(Of(G(g)->rowRptLabels), c.labels) << "short labels are their own report labels";
        EXPECT_STREQ(G(g)->name, "Bigger");
        EXPECT_EQ(Val(Qst_Get(s, 14)->grid), g);
        EXPECT_TRUE(GroupsTiedTo(g)) << "the grid's groups are rebuilt";
        // The next case builds its grid over the same six questions, so this one has to go first.
        Grid_Delete(s, g);
    }
    // A list shorter than the new cells leaves them empty.
    int g = Grid(1, 2, {1, 2});
    const int16_t shortList[] = {1, 11};
    Grid_AddQsts(G(g), g, 1, shortList, 0, "G");
    EXPECT_EQ(Cells(g), (std::vector<int>{1, 11, 2, 0}));
    const int16_t list[] = {1, 11};
    Grid_AddQsts(G(g), g, 0, list, 0, "G");
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Grid_AddQsts(G(g), g, 2000, list, 0, "G");
    EXPECT_EQ(TopErr(), 0xD005) << "more cells than a project holds";
    Clear();
    Grid_AddQsts(nullptr, g, 1, list, 0, "G");
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
}

TEST_F(GridEditTest, ALongLabelKeepsReportLabelsOfTheirOwn) {
    Questions(4);
    // The text of 120 characters is too long for a report label. The row label keeps it whole,
    // while the report label is cut to 99 characters.
    std::string longText(120, 'x');
    Qst_SetText(Qst_Get(s, 3), longText.c_str(), 0);
    int g = Grid(2, 1, {1, 2});
    const int16_t list[] = {2, 3, 4};
    Grid_AddQsts(G(g), g, 2, list, 0, "G");
    EXPECT_EQ(Of(G(g)->rowLabels), (Strs{"R1", "R2", longText, "T4"}));
    // One long label is enough to keep the old "own" report labels; in the test above, where all
    // were short, the row labels replaced them.
    EXPECT_EQ(Of(G(g)->rowRptLabels), (Strs{"own 1", "own 2", std::string(99, 'x'), "T4"}));
}

TEST_F(GridEditTest, AppendedRowsFollowEachColumn) {
    Questions(10);
    int g = Grid(3, 2, {1, 2, 3, 4, 5, 6});
    int o = Grid(2, 2, {7, 8, 9, 10}, "S");
    Grid_AppendGrid(G(g), g, o, "Both");
    // The other grid's rows go in at the end of each column, not at the end of the matrix: 7 and 8
    // follow 3, and 9 and 10 follow 6.
    EXPECT_EQ(Cells(g), (std::vector<int>{1, 2, 3, 7, 8, 4, 5, 6, 9, 10}));
    EXPECT_EQ(Of(G(g)->rowLabels), (Strs{"R1", "R2", "R3", "S1", "S2"}));
    EXPECT_EQ(Of(G(g)->rowRptLabels), (Strs{"R1", "R2", "R3", "S1", "S2"}));
    EXPECT_EQ(Cells(o), (std::vector<int>{7, 8, 9, 10})) << "the other grid stays";
    EXPECT_EQ(Val(Qst_Get(s, 9)->grid), g);
    // Three columns cannot be appended to two, so the call is refused.
    int three = Grid(1, 3, {1, 2, 3});
    Grid_AppendGrid(G(g), g, three, "x");
    EXPECT_EQ(TopErr(), 0xD005) << "another column count";
    Clear();
    Grid_AppendGrid(G(g), g, o, nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(GridEditTest, SplitAtARowMakesASecondGrid) {
    Questions(8);
    int g = Grid(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    // Kept to show that the first part stays the same grid while the second gets an ID of its own.
    std::string uid = G(g)->uid;
    // Row 3 is the first row of the new grid. Column 1 with 1, 2, 3, 4 splits into 1, 2 and 3, 4,
    // and column 2 likewise.
    int n = Grid_SplitAtRow(G(g), g, "Top", "Bottom", 3);
    ASSERT_GT(n, 0);
    ASSERT_NE(n, g);
    EXPECT_EQ(Cells(g), (std::vector<int>{1, 2, 5, 6}));
    EXPECT_EQ(Cells(n), (std::vector<int>{3, 4, 7, 8}));
    EXPECT_EQ(Of(G(g)->rowLabels), (Strs{"R1", "R2"}));
    EXPECT_EQ(Of(G(n)->rowLabels), (Strs{"R3", "R4"}));
    EXPECT_EQ(Of(G(n)->colHeads), (Strs{"C1", "C2"}));
    EXPECT_STREQ(G(g)->name, "Top");
    EXPECT_STREQ(G(n)->name, "Bottom");
    EXPECT_EQ(std::string(G(g)->uid), uid);
    EXPECT_NE(std::string(G(n)->uid), uid);
    EXPECT_EQ(Val(Qst_Get(s, 7)->grid), n);
    EXPECT_EQ(Val(Qst_Get(s, 5)->grid), g);
    EXPECT_TRUE(GroupsTiedTo(g));
    EXPECT_TRUE(GroupsTiedTo(n));
    // Row 1 would leave the first grid empty. Row 3 was valid before, but grid g has only two rows
    // left after the split.
    for (int row : {1, 3}) {
        EXPECT_EQ(Grid_SplitAtRow(G(g), g, "a", "b", row), 0);
        EXPECT_EQ(TopErr(), 0xD005) << "row " << row;
        Clear();
    }
}

TEST_F(GridEditTest, SplitAtAColumnTakesTheColumnsAndTheirGroups) {
    Questions(6);
    int g = Grid(2, 3, {1, 2, 3, 4, 5, 6});
    // Creates the groups before the split, so their numbers can be followed into the two grids.
    Grid_SyncAutoGroups(s, g, 0);
    const std::vector<int> groups = AutoGroups(g);
    ASSERT_EQ(groups.size(), 3u);
    int n = Grid_SplitAtCol(G(g), g, "Left", "Right", 2);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Cells(g), (std::vector<int>{1, 2}));
    EXPECT_EQ(Cells(n), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(Of(G(g)->colHeads), (Strs{"C1"}));
    EXPECT_EQ(Of(G(n)->colHeads), (Strs{"C2", "C3"}));
    EXPECT_EQ(Of(G(n)->rowLabels), (Strs{"R1", "R2"})) << "row labels stay whole";
    EXPECT_EQ(AutoGroups(g), (std::vector<int>{groups[0]}));
    // Two 16-bit numbers: the new array is sized for the columns that moved.
    ASSERT_EQ(Util().ShoSize(G(n)->autoGroups), 4);
    EXPECT_EQ(AutoGroups(n), (std::vector<int>{groups[1], groups[2]}));
    // The groups are rebuilt for the grid that now holds their column.
    EXPECT_TRUE(GroupsTiedTo(g));
    EXPECT_TRUE(GroupsTiedTo(n));
}

TEST_F(GridEditTest, RemovedRowsBecomeQuestions) {
    Questions(6);
    int g = Grid(3, 2, {1, 2, 3, 4, 5, 6});
    // Filled with 7 so that entries the call leaves alone would show up as 7.
    std::vector<int16_t> map(kQstMax, 7);
    int oldRows = 0;
    int16_t* old = nullptr;
    // Bit 0 stands for row 1, so 0x02 removes row 2, which holds questions 2 and 5.
    const uint8_t bits[] = {0x02};
    EXPECT_EQ(Grid_RemoveRows(G(g), g, "Kept", bits, map.data(), &oldRows, &old), 0);
    EXPECT_EQ(oldRows, 3);
    // The caller gets the matrix as it was before the removal and has to free it. Index 4 is row 2
    // of column 2, question 5.
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old[4], 5);
    Util().ShoFree(&old);
    // Maps old rows to new ones: row 1 stays 1, row 2 is gone (0), row 3 becomes 2. The entry past
    // the last row is 0 as well.
    EXPECT_EQ(std::vector<int16_t>(map.begin(), map.begin() + 4),
              (std::vector<int16_t>{1, 0, 2, 0}));
    EXPECT_EQ(Cells(g), (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ(Of(G(g)->rowLabels), (Strs{"R1", "R3"}));
    // Questions that leave the grid take the label of their row as text, and their grid number
    // becomes 0.
    EXPECT_EQ(Text(2), "R2");
    EXPECT_EQ(Text(5), "R2");
    EXPECT_EQ(Val(Qst_Get(s, 5)->grid), 0);
    EXPECT_EQ(Val(Qst_Get(s, 6)->grid), g);
    EXPECT_STREQ(G(g)->name, "Kept");
    Grid_RemoveRows(G(g), g, "x", nullptr, map.data(), &oldRows, &old);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(GridEditTest, RemovingEveryRowRemovesTheGridAndItsUnusedGroups) {
    // A user of question groups in the figures' slot.
    static const PROJ_MGR_OPS kUser = {nullptr,
                                       nullptr,
                                       [](PROJECT*, void** h, int) { *h = nullptr; },
                                       nullptr,
                                       [](void*, uint32_t, int, int, int*) { return 0; },
                                       [](void*, uint32_t, int) { return 0; },
                                       [](void*, uint32_t kind, int n) {
                                           return kind == KIND_QGROUP && n == gGroupInUse ? 1 : 0;
                                       }};
    static int dummy;
    // Both the manager and its slot are kept here and put back at the end, as they belong to the
    // whole project.
    const PROJ_MGR_OPS* figures = Proj_GetManagerOps(PS_FIGURES);
    void* figureList = Proj_Get()->slot[PS_FIGURES];
    Proj_RegisterManager(PS_FIGURES, &kUser);
    Proj_Get()->slot[PS_FIGURES] = &dummy;
    // Groups g1 to g6 of the list.
    for (const char* name : {"g1", "g2", "g3", "g4", "g5", "g6"}) {
        QGROUP r;
        QGroup_Init(&r);
        Util().ShoStrCpy(&r.name, name);
        ASSERT_NE(QGroup_Insert(QGroup_ProjectList(), &r, 0, 1), 0);
    }
    Questions(6);
    int g = Grid(2, 3, {1, 2, 3, 4, 5, 6});
    G(g)->autoGroups = Groups();
    // One group for each of the three columns; g2, g4 and g5 belong to no column and must survive.
    const int16_t groups[] = {1, 3, 6};
    std::memcpy(G(g)->autoGroups, groups, 6);
    // Group 3 becomes 2 once group 1 is gone, and something uses 2.
    gGroupInUse = 2;
    std::vector<int16_t> map(kQstMax);
    int oldRows = 0;
    int16_t* old = nullptr;
    // Both rows are marked, so nothing of the grid remains. The result is then 1, where a grid
    // that keeps rows gives 0.
    const uint8_t bits[] = {0x03};
    EXPECT_EQ(Grid_RemoveRows(G(g), g, "x", bits, map.data(), &oldRows, &old), 1);
    Util().ShoFree(&old);
    std::vector<std::string> left;
    for (int n = 1; n <= QGroup_ProjectList()->count; ++n)
        left.push_back(QGroup_Get(QGroup_ProjectList(), n)->name);
    // Once g1 is gone, g3 is number 2, which is in use, so it stays. g6 is then number 5 and goes.
    // Testing the original numbers instead would spare the wrong groups.
    EXPECT_EQ(left, (std::vector<std::string>{"g2", "g3", "g4", "g5"}));
    EXPECT_FALSE(G(g)->flags & GRID_F_IN_USE);
    for (int q = 1; q <= 6; ++q)
        EXPECT_EQ(Val(Qst_Get(s, q)->grid), 0);
    Proj_Get()->slot[PS_FIGURES] = figureList;
    Proj_RegisterManager(PS_FIGURES, figures);
}

} // namespace
