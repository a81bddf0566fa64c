// The page commands of paged web surveys keep the page list and the tiles'
// page numbers in step.
#include "pages_fixture.h"
#include "project/pagecmd.h"
#include "tests/support/listed_doc.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"

namespace {

using Strs = std::vector<std::string>;
using Ints = std::vector<int>;

class PageCmdTest : public PagesTest {};

TEST_F(PageCmdTest, BreakingAPage) {
    // The braces give the tile count of each page, so the pages start at tiles 1, 5 and 10.
    Paged({4, 5, 3}); // page 2 holds tiles 5 to 9
    Name(2, "Second");
    Name(3, "Third");
    ASSERT_EQ(Doc_BreakPage(&d, 7), 0);
    // Each string is a page's name with its first and last tile. The split page keeps its name for
    // tiles 5 to 6, the part from tile 7 on gets the default name, and the old page 3 moves to
    // place 4.
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-4", "Second:5-6", "Untitled:7-9", "Third:10-12"}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(d.pageCount, 4);
    TILE_REF r;
    Tile_GetRef(d.body, &r, 7, nullptr);
    // Tile 7 now opens a page, so its own record must carry the page start as well as the list,
    // with bit 0 of its update flags set.
    EXPECT_EQ(Tile_GetNewPage(&r), 1);
    EXPECT_EQ(Tile_GetUpdFlags(&r) & 1, 1);
    EXPECT_TRUE(Proj_IsChanged(2));
    // The roles and progress of the pages follow the new list.
    EXPECT_EQ(Doc_PageRole(&d, 1), PAGE_ROLE_FIRST);
    // With four pages the last one is the closing page, so the final role falls to the page before
    // it.
    EXPECT_EQ(Doc_PageRole(&d, 2), PAGE_ROLE_MIDDLE);
    EXPECT_EQ(Doc_PageRole(&d, 3), PAGE_ROLE_FINAL);
    EXPECT_EQ(Doc_PageRole(&d, 4), PAGE_ROLE_CLOSING);
    // Progress is the share of tiles that lie before the page: 6 of 12 ahead of tile 7, 9 of 12
    // ahead of tile 10.
    EXPECT_DOUBLE_EQ(Doc_PageProgress(&d, 3), 6.0 / 12.0);
    EXPECT_DOUBLE_EQ(Doc_PageProgress(&d, 4), 9.0 / 12.0);
}

TEST_F(PageCmdTest, MergingPages) {
    Paged({2, 3, 2});
    Name(1, "One");
    Name(2, "Two");
    Name(3, "Three");
    // Page 3 from below into page 2: page 2's name stays.
    ASSERT_EQ(Doc_MergePage(&d, 2, 0), 0);
    EXPECT_EQ(Pages(), (Strs{"One:1-2", "Two:3-7"}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 2, 2, 2, 2, 2}));
    // Page 2 from above into page 1's place: page 2's name survives as page 1.
    ASSERT_EQ(Doc_MergePage(&d, 2, 1), 0);
    EXPECT_EQ(Pages(), (Strs{"Two:1-7"}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(d.pageCount, 1);
    EXPECT_EQ(Doc_PageRole(&d, 1), PAGE_ROLE_ONLY);
    // No neighbour.
    EXPECT_EQ(Doc_MergePage(&d, 1, 0), 0xD005);
    Clear();
}

TEST_F(PageCmdTest, DeletingAPage) {
    Paged({2, 3, 2});
    Name(3, "Three");
    // Tiles 3 to 5 go with the page. The tiles of questions 6 and 7 become tiles 3 and 4, and
    // their page number drops from 3 to 2.
    ASSERT_EQ(Doc_DeletePage(&d, 2), 0);
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-2", "Three:3-4"}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 2, 2}));
    EXPECT_EQ(TileQsts(), (Ints{1, 2, 6, 7}));
    EXPECT_EQ(d.pageCount, 2);
}

TEST_F(PageCmdTest, MovingPages) {
    Paged({2, 3, 1});
    Name(1, "A");
    Name(2, "B");
    Name(3, "C");
    const Strs before = Pages();
    // The target is the page to move in front of, counted before the move. Page 2 in front of
    // itself or of page 3 is already in place, so the call succeeds and changes nothing.
    for (int target : {2, 3}) {
        ASSERT_EQ(Doc_MovePage(&d, 2, target), 0);
        EXPECT_EQ(Pages(), before) << target;
    }
    // Target 4, one past the last of three pages, means the end of the list.
    ASSERT_EQ(Doc_MovePage(&d, 1, 4), 0);
    EXPECT_EQ(Pages(), (Strs{"B:1-3", "C:4-4", "A:5-6"}));
    EXPECT_EQ(TileQsts(), (Ints{3, 4, 5, 6, 1, 2}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 1, 2, 3, 3}));
    EXPECT_EQ(d.body->selCount, 0);
    // And back up: A before B.
    ASSERT_EQ(Doc_MovePage(&d, 3, 1), 0);
    EXPECT_EQ(Pages(), (Strs{"A:1-2", "B:3-5", "C:6-6"}));
    EXPECT_EQ(TileQsts(), (Ints{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 2, 2, 2, 3}));
    // Targets stop at one past the last page, here 4, and source pages start at 1.
    EXPECT_EQ(Doc_MovePage(&d, 1, 5), 0xD005);
    Clear();
    EXPECT_EQ(Doc_MovePage(&d, 0, 2), 0xD005);
    Clear();
}

TEST_F(PageCmdTest, CopyingPagesNamesTheCopy) {
    Paged({1, 2, 1});
    Name(2, "Intro");
    // The default name is matched without regard to case: the copy of this page is called plain
    // Untitled, not Copy of uNtItLeD.
    Name(3, "uNtItLeD");
    for (int q = 1; q <= 4; q++)
        AddQ("Label");
    // The last argument 1 lets the copied tiles share the source's questions, so questions 2 and 3
    // appear twice in the tile list while the store still counts 4.
    ASSERT_EQ(Doc_CopyPage(&d, 2, 4, 1), 0); // behind the source
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-1", "Intro:2-3", "uNtItLeD:4-4", "Copy of Intro:5-6"}));
    EXPECT_EQ(TileQsts(), (Ints{1, 2, 3, 4, 2, 3}));
    EXPECT_EQ(TilePages(), (Ints{1, 2, 2, 3, 4, 4}));
    ASSERT_EQ(Doc_CopyPage(&d, 3, 1, 1), 0);
    EXPECT_EQ(Doc_GetPage(&d, 1)->name, std::string("Untitled"));
    // Copied before the source: every copy steps over the shifted source.
    ASSERT_EQ(Doc_CopyPage(&d, 3, 2, 1), 0);
    EXPECT_EQ(TileQsts(), (Ints{4, 2, 3, 1, 2, 3, 4, 2, 3}));
    EXPECT_EQ(TilePages(), (Ints{1, 2, 2, 3, 4, 4, 5, 6, 6}));
    EXPECT_EQ(Pages()[1], "Copy of Intro:2-3");
    EXPECT_EQ(Qst_Count(store), 4); // same questions
    EXPECT_EQ(d.pageCount, 6);
}

TEST_F(PageCmdTest, CopyingWithNewQuestions) {
    Paged({1, 2});
    for (int q = 1; q <= 3; q++)
        AddQ("Age");
    // A grid of two questions on page 2, behind the question tiles.
    QST_RCD r;
    // These become questions 4 and 5, the numbers the grid's matrix refers to below.
    for (int q = 0; q < 2; q++) {
        Qst_Init(&r);
        r.scale = 1;
        Qst_Insert(store, &r, 0, 1);
    }
    GRID_RCD g;
    Grid_Init(&g, "Grid", nullptr);
    g.rows = 2;
    g.cols = 1;
    void* m = nullptr;
    Util().ShoAlloc(&m, 4);
    static_cast<int16_t*>(m)[0] = 4;
    static_cast<int16_t*>(m)[1] = 5;
    g.matrix = static_cast<int16_t*>(m);
    const int grid = Grid_Add(store, &g);
    ASSERT_GT(grid, 0);
    Grid_LinkQsts(store, grid);
    AddTile(2, TILE_KIND_GRID, grid);
    // The page entry must count the grid tile too, or the copy would work from a list that
    // disagrees with the tiles.
    Doc_GetPage(&d, 2)->tileCount = 3;
    // Resets the change marks so that the check after the copy shows what the copy itself marked.
    Proj_ClearChanged();

    ASSERT_EQ(Doc_CopyPage(&d, 2, 3, 0), 0);
    // The last argument 0 duplicates the questions: five existing, two for the question tiles and
    // two for the grid's cells.
    EXPECT_EQ(Qst_Count(store), 5 + 2 + 2);
    EXPECT_TRUE(Proj_IsChanged(1));
    // Grid tiles show as 0 here. Questions 2 and 3 are copied as 6 and 7, ahead of the grid's
    // questions 4 and 5, which become 8 and 9.
    EXPECT_EQ(TileQsts(), (Ints{1, 2, 3, 0, 6, 7, 0}));
    EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(store, 6), 0, 1), "Copy of Age");
    const int copyGrid = static_cast<TILE_GRID*>(d.body->tiles[6].rcd)->gridNum;
    EXPECT_NE(copyGrid, grid);
    const GRID_RCD* cg = Qst_GridSlot(store, copyGrid);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->matrix[0], 8);
    EXPECT_EQ(cg->matrix[1], 9);
    // The copied question must point back to the new grid, and it needs a uid of its own.
    EXPECT_EQ(Qst_Get(store, 8)->grid, copyGrid);
    EXPECT_STRNE(Qst_Get(store, 8)->uid, Qst_Get(store, 4)->uid);
}

TEST_F(PageCmdTest, InsertingEmptyPages) {
    Paged({2, 2});
    ASSERT_EQ(Doc_InsertPage(&d, 3), 0);
    // An empty page is written as +0 and holds the tile number that would come next, here 5 though
    // there are only four tiles.
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-2", "Untitled:3-4", "Untitled:5+0"}));
    ASSERT_EQ(Doc_InsertPage(&d, 2), 0);
    // The empty page and the page behind it both start at tile 3; only the count tells them apart.
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-2", "Untitled:3+0", "Untitled:3-4", "Untitled:5+0"}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 3, 3}));
    EXPECT_EQ(d.pageCount, 4);
}

TEST_F(PageCmdTest, MovingSelectedTilesToAPage) {
    Paged({2, 3, 2});
    Tile_Select(d.body, 4, 0, 1);
    Tile_Select(d.body, 5, 0, 1);
    // To the end of page 1 (before tile 3).
    ASSERT_EQ(Doc_MoveSelToPage(&d, 3, 1, 0), 0);
    // Before tile 3 is both the end of page 1 and the start of page 2, so the page argument
    // decides which page grows.
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-4", "Untitled:5-5", "Untitled:6-7"}));
    EXPECT_EQ(TileQsts(), (Ints{1, 2, 4, 5, 3, 6, 7}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 1, 1, 2, 3, 3}));
    // A target tile that is not at the page's end, and no target at all.
    Tile_Select(d.body, 1, 0, 1);
    EXPECT_EQ(Doc_MoveSelToPage(&d, 2, 3, 0), 0xD005);
    Clear();
    EXPECT_EQ(Doc_MoveSelToPage(&d, 0, 0, 0), 0xD005);
    Clear();
    // Tile 1 down to the first tile of page 3.
    Tile_ClearSel(d.body, 1);
    Tile_Select(d.body, 1, 0, 1);
    // With target tile 0 the page alone sets the place: question 1 lands ahead of question 6.
    ASSERT_EQ(Doc_MoveSelToPage(&d, 0, 3, 0), 0);
    EXPECT_EQ(TileQsts(), (Ints{2, 4, 5, 3, 1, 6, 7}));
    EXPECT_EQ(Pages(), (Strs{"Untitled:1-3", "Untitled:4-4", "Untitled:5-7"}));
    EXPECT_EQ(TilePages(), (Ints{1, 1, 1, 2, 3, 3, 3}));
}

TEST_F(PageCmdTest, RefusalsAndEntries) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    struct {
        int (*run)(DOCUMENT*);
        uint16_t src;
    } cmds[] = {
        {[](DOCUMENT* x) { return Doc_BreakPage(x, 1); }, 0xD1B1},
        {[](DOCUMENT* x) { return Doc_MergePage(x, 1, 0); }, 0xD1AF},
        {[](DOCUMENT* x) { return Doc_DeletePage(x, 1); }, 0xD1B2},
        {[](DOCUMENT* x) { return Doc_MovePage(x, 1, 2); }, 0xD1B3},
        {[](DOCUMENT* x) { return Doc_CopyPage(x, 1, 2, 1); }, 0xD1B3},
        {[](DOCUMENT* x) { return Doc_InsertPage(x, 1); }, 0xD1B4},
        {[](DOCUMENT* x) { return Doc_MoveSelToPage(x, 1, 1, 0); }, 0xD1B5},
    };
    for (auto c : cmds) {
        EXPECT_EQ(c.run(&d), 0xD011); // a paper questionnaire
        EXPECT_EQ(TopSrc(), c.src);
        Clear();
        EXPECT_EQ(c.run(nullptr), 0xD003);
        Clear();
    }
    PAGE_LIST* l = nullptr;
    ASSERT_EQ(PageList_New(&l, 1), 0);
    PAGE_ENTRY e = {};
    std::strcpy(e.name, "X");
    for (int i = 0; i < 12; i++) // past the room the new list had
        ASSERT_EQ(PageList_InsertEntry(l, 1, &e), 0);
    EXPECT_EQ(l->pages, 13);
    // Every insert went in at place 1, which pushed the list's original entry to the end.
    EXPECT_STREQ(PageList_GetPage(l, 13)->name, "Untitled");
    EXPECT_STREQ(PageList_GetPage(l, -1)->name, "On Error");
    EXPECT_EQ(PageList_InsertEntry(l, 15, &e), 0xD005);
    EXPECT_EQ(TopSrc(), 0xD1D1);
    Clear();
    ASSERT_EQ(PageList_DeleteEntry(l, 13), 0);
    // The first delete left 12 pages, so the same number is now out of range.
    EXPECT_EQ(PageList_DeleteEntry(l, 13), 0xD005);
    EXPECT_EQ(TopSrc(), 0xD1CF);
    Clear();
    EXPECT_EQ(PageList_DeleteEntry(nullptr, 1), 0xD003);
    Clear();
    PageList_Free(&l);
}

TEST_F(PageCmdTest, SkipRecordsFollowThePages) {
    Paged({1, 1, 1});
    ListedDoc listed(&d, 1);
    // A goto from page 1 to page 3.
    ASSERT_EQ(Skip_Set(d.body, SKIP_TYPE_GOTO, 1, 0, 0, 3, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(Doc_InsertPage(&d, 1), 0);
    int cursor = 0;
    SKIP_RCD* r = nullptr;
    ASSERT_TRUE(Skip_Next(d.body, &cursor, &r));
    // The page inserted in front shifts both ends of the goto by one, from 1 and 3 to 2 and 4;
    // deleting it shifts them back.
    EXPECT_EQ(r->source, 2);
    EXPECT_EQ(r->target, 4);
    ASSERT_EQ(Doc_DeletePage(&d, 1), 0);
    // The cursor keeps the scan position, so it must return to 0 to find the record again.
    cursor = 0;
    ASSERT_TRUE(Skip_Next(d.body, &cursor, &r));
    EXPECT_EQ(r->source, 1);
    EXPECT_EQ(r->target, 3);
}

} // namespace
