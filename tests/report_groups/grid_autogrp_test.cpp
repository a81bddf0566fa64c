// The automatic question groups of grids and the grid repair of every
// project open, over a project with File New's documents whose
// questionnaire the question store sees.
#include <cstring>
#include <string>
#include <vector>

#include "../project_file/projfile_fixture.h"
#include "project/doc.h"
#include "project/projchange.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

// Returns a copy, because the gtest macros take their arguments by const reference and would
// otherwise be handed a reference straight into a record's field.
template <class T> T Val(T v) {
    return v;
}

const char kRepaired[] =
    "Zentriq has repaired a question usage problem introduced by previous grid edits.";
const char kAdjusted[] =
    "Zentriq adjusted some automatic report question groups tied to questionnare grids.";
const char kTail[] =
    "\r\n\r\nPlease check your questionnaire grids and/or report groups to verify these "
    "adustments are ok before saving this project file. (You may want to make a backup copy "
    "first.)\r\n\r\nIf you receive this message again on this same project file, contact "
    "Technical Support.";

// The helpers look up the store, the group list and the documents on each call and keep no
// pointer, so they can still be used after Reopen has loaded the project again. Tests should
// likewise fetch records anew after it.
class GridGroupsTest : public ProjFileTest {
protected:
    static DOCUMENT* Doc(int d) {
        return Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), d);
    }
    QST_STORE* S() { return Qst_ProjectStore(); }
    QGROUP_LIST* Groups() { return QGroup_ProjectList(); }
    // A missing group and a group without a name both give "", so comparing with "" cannot tell
    // them apart.
    std::string GroupName(int n) {
        const QGROUP* g = QGroup_Get(Groups(), n);
        return g && g->name ? g->name : "";
    }
    // Scales 1..n of the project (built-ins first); each new one a rating.
    void Scales(int n) {
        // Only the shortfall is added, and nothing when n scales are already there. The loop ends
        // only because each append raises l->count.
        auto* l = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
        while (l->count < n) {
            SCALE_RCD r;
            Scale_InitRecord(&r, -1, 0);
            Scale_InitRecord(&r, SC_RATING, 0);
            Scale_AppendRecord(l, &r);
        }
    }
    int AddQ(int scale = 1) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = int16_t(scale);
        return Qst_Add(S(), &r, 0);
    }
    // Label i heads column i + 1, as labels count from 0 and columns from 1.
    LANG_LABEL_SET* Labels(const std::vector<std::string>& t) {
        LANG_LABEL_SET* set = nullptr;
        Lang_CreateLabelSet(&set, 1);
        for (size_t i = 0; i < t.size(); ++i)
            Lang_SetLabel(set, 0, t[i].c_str(), int(i));
        return set;
    }
    // A grid of rows x cols over the cells (column by column).
    int Grid(int cols, const std::vector<int16_t>& cells, const char* name = "Grid",
             const std::vector<std::string>& heads = {}) {
        GRID_RCD g;
        Grid_Init(&g, name, nullptr);
        g.cols = int16_t(cols);
        // The row count follows from the cells: {1, 2, 3, 4} with 2 columns gives 2 rows, with 1
        // and 2 in the first column. The number of cells must be a multiple of cols, or the last
        // ones fall outside the rows.
        g.rows = int16_t(cells.size() / size_t(cols));
        void* m = nullptr;
        // Two bytes for each int16_t cell.
        mu.ShoAlloc(&m, int32_t(2 * cells.size()));
        std::memcpy(m, cells.data(), 2 * cells.size());
        g.matrix = static_cast<int16_t*>(m);
        if (!heads.empty()) g.colHeads = Labels(heads);
        const int n = Grid_Add(S(), &g);
        // Linking goes by grid number, so it has to come after the add that assigns one.
        Grid_LinkQsts(S(), n);
        return n;
    }
    GRID_RCD* G(int n) { return Qst_GridSlot(S(), n); }
    // A tile of the questionnaire for question q or grid g.
    void Tile(int q, int g = 0) {
        DOCUMENT* d = Doc(1);
        TILE_REF r;
        // A nonzero g selects a grid tile and q is then ignored. The kind given here decides what
        // r.owned points to, so the casts below must test g in the same way.
        Tile_NewRef(&r, g ? TILE_KIND_GRID : TILE_KIND_QST, 1, nullptr, nullptr);
        if (g)
            static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(g);
        else
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        Tile_Insert(d->body, &r, d->body->count + 1, 0, d->pageGraphics, 1, 1, 0);
    }
    // Saved and opened again; the text of the "File Open" box that the
    // open shows (box), or "" when none is expected.
    std::string Reopen(bool box = true) {
        const std::string path = Path("grid.zq5");
        pui::testing::Script save;
        EXPECT_EQ(Save(path), 1);
        pui::testing::Script open;
        if (box) open.MsgBox(pui::kIdOk);
        EXPECT_EQ(Open(path), 1);
        // This also covers a box that was expected but never came: the caller's text comparison
        // then fails on "".
        if (open.Shown().empty()) return "";
        EXPECT_EQ(open.Last().caption, "File Open");
        return open.Last().text;
    }
};

TEST_F(GridGroupsTest, GroupsAreNamedAfterTheGridAndItsHeadings) {
    for (int i = 0; i < 9; ++i)
        AddQ();
    // A single column takes the grid's name alone, several columns take name--heading, and a grid
    // without a name leaves just the heading.
    const struct {
        int cols;
        const char* name;
        std::vector<std::string> want;
    } cases[] = {
        {1, "Sat", {"Sat"}},
        {3, "Sat", {"Sat--A", "Sat--B", "Sat--C"}},
        {3, "", {"A", "B", "C"}},
    };
    int q = 1;
    for (const auto& c : cases) {
        std::vector<int16_t> cells;
        for (int i = 0; i < c.cols; ++i)
            cells.push_back(int16_t(q++));
        // The line break after "C" must not reach the group's name. The one-column grid gets the
        // three headings too, which shows that its group ignores them.
        const int g = Grid(c.cols, cells, c.name, {"A", "B", "C\r\n"});
        const int before = Groups()->count;
        ASSERT_EQ(Grid_SyncAutoGroups(S(), g, 0), 0);
        ASSERT_EQ(Groups()->count, before + c.cols);
        for (int col = 1; col <= c.cols; ++col) {
            const int n = Grid_GetColAutoGroup(G(g), col);
            // New groups are appended in column order: grid 1 takes group 1, grid 2 groups 2 to 4
            // and grid 3 groups 5 to 7.
            EXPECT_EQ(n, before + col);
            EXPECT_EQ(GroupName(n), c.want[size_t(col - 1)]);
            const QGROUP* grp = QGroup_Get(Groups(), n);
            EXPECT_EQ(Val(grp->grid), g);
            EXPECT_EQ(QGroup_Kind(grp), QG_KIND_SCALES);
            ASSERT_EQ(Val(grp->itemCount), 1);
            EXPECT_EQ(Val(grp->items[0].item), cells[size_t(col - 1)]);
        }
    }
    // A column past the last and a null grid both answer 0, the number of no group.
    EXPECT_EQ(Grid_GetColAutoGroup(G(2), 4), 0);
    EXPECT_EQ(Grid_GetColAutoGroup(nullptr, 1), 0);

    // A forced rebuild keeps the numbers; a plain one does nothing more.
    G(2)->matrix[0] = 9;
    const int groups = Groups()->count;
    ASSERT_EQ(Grid_SyncAutoGroups(S(), 2, 0), 0);
    // Group 2 belongs to the first column of grid 2. Its cell now holds 9, yet the plain call
    // leaves question 2 in the group; only the forced call below takes over the 9.
    EXPECT_EQ(Val(QGroup_Get(Groups(), 2)->items[0].item), 2);
    ASSERT_EQ(Grid_SyncAutoGroups(S(), 2, 1), 0);
    EXPECT_EQ(Groups()->count, groups);
    EXPECT_EQ(Val(QGroup_Get(Groups(), 2)->items[0].item), 9);
    EXPECT_EQ(GroupName(2), "Sat--A");

    // The return value is 0 as on success, so only the error stack tells a failure. It is cleared
    // in between so that the second check cannot read the first error.
    EXPECT_EQ(Grid_SyncAutoGroups(S(), 99, 0), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD001);
    ClearErrors();
    EXPECT_EQ(Grid_SyncAutoGroups(nullptr, 1, 0), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD003);
    ClearErrors();
}

TEST_F(GridGroupsTest, AnswerTestsLookAtTheRowsAndColumns) {
    for (int i = 0; i < 4; ++i)
        AddQ();
    const int g = Grid(2, {1, 2, 3, 4});
    Qst_Get(S(), 2)->flags |= QST_F_ANSWERED; // row 2, column 1
    EXPECT_EQ(Grid_RowHasAnswers(G(g), 2), 1);
    EXPECT_EQ(Grid_RowHasAnswers(G(g), 1), 0);
    EXPECT_EQ(Grid_ColHasAnswers(G(g), 1), 1);
    EXPECT_EQ(Grid_ColHasAnswers(G(g), 2), 0);
    EXPECT_EQ(Grid_HasAnswers(G(g)), 1);
    // The grid has two rows, so row 3 must answer 0 instead of reading past the cells.
    EXPECT_EQ(Grid_RowHasAnswers(G(g), 3), 0);
    EXPECT_EQ(Grid_ColHasAnswers(nullptr, 1), 0);
}

TEST_F(GridGroupsTest, AGridThatLostItsTileAndHasAnEmptyCellGoesAtTheNextOpen) {
    const int q = AddQ();
    // One column of two rows: the question, then an empty cell.
    const int g = Grid(1, {int16_t(q), 0});
    Tile(q); // the question shows elsewhere; no tile shows the grid
    Grid_SyncAutoGroups(S(), g, 0);
    // Only the question repair is reported, although the grid's group is unlinked as well.
    EXPECT_EQ(Reopen(), std::string(kRepaired) + kTail);
    // The slot can still be read after the removal; the grid is gone because its in-use flag is
    // cleared.
    EXPECT_FALSE(G(g)->flags & GRID_F_IN_USE);
    EXPECT_EQ(Val(Qst_Get(S(), q)->grid), 0);
    // Its group stays, as a group of no grid.
    ASSERT_EQ(Groups()->count, 1);
    EXPECT_EQ(Val(QGroup_Get(Groups(), 1)->grid), 0);
    // The repair runs as part of the open and is not yet in the file, so the project counts as
    // changed at once.
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
}

TEST_F(GridGroupsTest, AQuestionShownByATileAndInACellGivesTheGridACopy) {
    const int a = AddQ(), b = AddQ();
    const int g = Grid(2, {int16_t(a), int16_t(b)});
    Tile(a);
    Tile(0, g);
    Grid_SyncAutoGroups(S(), g, 0);
    // Copied into a string, since it is compared after the project has been reopened.
    const std::string uid = Qst_Get(S(), a)->uid;
    EXPECT_EQ(Reopen(), std::string(kRepaired) + "\r\n\r\n" + kAdjusted + kTail);
    ASSERT_EQ(Qst_Count(S()), 3);
    // The tile keeps the question; the copy follows it and the grid holds it.
    EXPECT_EQ(Val(static_cast<TILE_QST*>(Doc(1)->body->tiles[0].rcd)->qstNum), 1);
    EXPECT_EQ(Val(Qst_Get(S(), 1)->grid), 0);
    // The copy goes in as question 2, directly after question 1, which moves b from 2 to 3. The
    // cells go from {1, 2} to {2, 3}.
    EXPECT_EQ(Val(G(g)->matrix[0]), 2);
    EXPECT_EQ(Val(G(g)->matrix[1]), 3);
    EXPECT_EQ(Val(Qst_Get(S(), 2)->grid), g);
    EXPECT_STREQ(Qst_Get(S(), 1)->uid, uid.c_str());
    // The copy needs a uid of its own; the question on the tile keeps the old one.
    EXPECT_STRNE(Qst_Get(S(), 2)->uid, uid.c_str());
    // The column groups follow the cells.
    EXPECT_EQ(Val(QGroup_Get(Groups(), Grid_GetColAutoGroup(G(g), 1))->items[0].item), 2);
    // A second open finds nothing to do.
    EXPECT_EQ(Reopen(false), "");
}

TEST_F(GridGroupsTest, TheRepairTakesTheColumnsScaleAndRebuildsItsGroups) {
    Scales(5);
    // Scales 3 and 5 occur twice each, and 3 is the scale of the first row. Questions 2 and 4 are
    // the ones that change.
    for (int s : {3, 5, 3, 5})
        AddQ(s);
    const int g = Grid(1, {1, 2, 3, 4});
    Tile(0, g);
    pui::testing::Script box;
    box.MsgBox(pui::kIdOk);
    // Called directly, without a save and open. It returns -1 when it repaired something and
    // showed the box, and 0 when there was nothing to do.
    EXPECT_EQ(Grid_RepairAll(S()), -1);
    ASSERT_EQ(box.Shown().size(), 1u);
    EXPECT_EQ(box.Shown()[0].text, std::string(kRepaired) + "\r\n\r\n" + kAdjusted + kTail);
    for (int q = 1; q <= 4; ++q)
        EXPECT_EQ(Val(Qst_Get(S(), q)->scale), 3) << q;
    // The test never synced this grid, so group 1 was made by the repair itself, with one item for
    // each of the four rows.
    ASSERT_EQ(Grid_GetColAutoGroup(G(g), 1), 1);
    EXPECT_EQ(Val(QGroup_Get(Groups(), 1)->itemCount), 4);
    // Nothing left to repair: no box.
    EXPECT_EQ(Grid_RepairAll(S()), 0);
}

// Four groups are set up: 1 is the grid's own, 2 a stray, 3 a stray in use and 4 the user's. Only
// group 2 may go, so 3 becomes 2 and 4 becomes 3.
TEST_F(GridGroupsTest, GroupsWithoutTheirGridAreUnlinkedAndGoneUnlessUsed) {
    const int q = AddQ();
    const int g = Grid(1, {int16_t(q)});
    Tile(0, g);
    Grid_SyncAutoGroups(S(), g, 0);
    QGROUP stray;
    QGroup_Init(&stray);
    stray.grid = 7; // no such grid
    ASSERT_EQ(QGroup_Insert(Groups(), &stray, 0, 1), 2);
    QGROUP kept;
    QGroup_Init(&kept);
    kept.grid = 7;
    ASSERT_EQ(QGroup_Insert(Groups(), &kept, 0, 1), 3);
    // Group 3 is used by a group of the user's.
    QGROUP user;
    QGroup_Init(&user);
    user.itemCount = 1;
    void* items = nullptr;
    mu.ShoAlloc(&items, int32_t(sizeof(QGROUP_ITEM)));
    user.items = static_cast<QGROUP_ITEM*>(items);
    QGroupItem_Init(user.items);
    // The flag marks the 3 as a group number; without it the item would name question 3.
    user.items[0].item = ITEM_REF(3 | ITEM_REF_QGROUP);
    ASSERT_EQ(QGroup_Insert(Groups(), &user, 0, 1), 4);
    pui::testing::Script box;
    box.MsgBox(pui::kIdOk);
    EXPECT_EQ(Grid_RepairAll(S()), -1);
    // No question was touched, so the text about repaired questions is absent.
    EXPECT_EQ(box.Shown()[0].text, std::string(kAdjusted) + kTail);
    ASSERT_EQ(Groups()->count, 3);
    EXPECT_EQ(Val(QGroup_Get(Groups(), 2)->grid), 0); // kept, unlinked
    // The user's item named group 3 and has to follow it to number 2 when the stray before it is
    // deleted.
    EXPECT_EQ(Val(QGroup_Get(Groups(), 3)->items[0].item), 2 | ITEM_REF_QGROUP);
    EXPECT_EQ(Grid_GetColAutoGroup(G(g), 1), 1);
}

} // namespace
