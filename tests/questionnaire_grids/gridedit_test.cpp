// Grid edits: the work area committed to a new or an edited grid and applied
// to its tiles, grids built from questions, appended rows and splits, and
// merges over every questionnaire.
#include "grids_fixture.h"

#include "questionnaire/grid_build.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_merge.h"

namespace {

// Gives the tests an edit set that a test fills by hand or loads from a tile, then commits to the
// grid and, where needed, applies to the tile. Row and column numbers count from 1 in a grid;
// entry 0 of a tile's list is the blank heading row or column.
class GridEditTest : public GridsTest {
protected:
    void TearDown() override {
        // The edit set must go before the base teardown, because it was allocated from the
        // fixture's memory utility.
        if (set) Grid_FreeEditSet(&set);
        GridsTest::TearDown();
    }
    // An edit set of a grid edit (or insert) with every mask item set.
    QST_EDIT_SET* NewSet(bool insert) {
        void* p = nullptr;
        mu.ShoAlloc(&p, sizeof(QST_EDIT_SET));
        set = static_cast<QST_EDIT_SET*>(p);
        // The memory comes from an allocator and no constructor runs, so it is zeroed before its
        // members are set up.
        std::memset(static_cast<void*>(set), 0, sizeof *set);
        set->util.Initialize(&mu);
        set->objKind = KIND_QST;
        set->editKind = QST_EDIT_KIND_GRID;
        if (insert) set->flags |= QST_EDIT_INSERT;
        void* w = nullptr;
        mu.ShoAlloc(&w, sizeof(GRID_EDIT_WORK));
        set->work = w;
        Grid_InitEditWork(Work());
        set->tile = new TILE_REF{};
        Tile_NewRef(set->tile, TILE_KIND_GRID, 1, nullptr, s);
        Edit_PropMaskFill(&set->marks, 1);
        // The store points at the open edit set as well, so the set has to outlive the store's use
        // of it.
        s->edit = set;
        return set;
    }
    GRID_EDIT_WORK* Work() { return static_cast<GRID_EDIT_WORK*>(set->work); }
    // Appends a row to the work area. An oldNum of 0 means that no existing grid row stands behind
    // it, so a commit creates the row; another value ties it to that grid row.
    void AddWorkRow(const char* label, int oldNum = 0) {
        GRID_EDIT_WORK* w = Work();
        GRID_EDIT_ROW* r = &w->rows[w->rowCount++];
        Grid_InitEditRow(r, 0);
        r->oldNum = int16_t(oldNum);
        Lang_SetText(r->label, 0, label);
        Lang_SetText(r->rptLabel, 0, label);
    }
    // Works like AddWorkRow for columns. The scale given here becomes the scale of the questions
    // created for the column.
    void AddWorkCol(const char* label, int scale, int oldNum = 0) {
        GRID_EDIT_WORK* w = Work();
        GRID_EDIT_COL* c = &w->cols[w->colCount++];
        Grid_InitEditCol(c, 0);
        c->oldNum = int16_t(oldNum);
        c->scale = int16_t(scale);
        Lang_SetText(c->heading, 0, label);
        Lang_SetText(c->rptLabel, 0, label);
    }
    // A grid of rows x cols new questions on a scale and its tile in the
    // body of document doc.
    int MakeGrid(int rows, int cols, int scale, int doc = 1, TILE_REF* tile = nullptr) {
        // Questions are laid out row by row, so for 3 x 2 the first two belong to row 1.
        std::vector<int16_t> q = Qsts(rows * cols, scale);
        TILE_REF* t = New(TILE_KIND_GRID);
        int g = 0;
        Grid_BuildFromQsts(t, &g, rows, cols, q.data(), 1, "Grid", Doc(doc));
        // The tile is built first and inserted afterwards; callers that go on to edit it need the
        // reference into the document, which Insert returns.
        TILE_REF r = Insert(doc, t);
        if (tile) *tile = r;
        return g;
    }
    GRID_RCD* Grid(int g) { return Qst_GridSlot(s, g); }

    QST_EDIT_SET* set = nullptr;
};

TEST_F(GridEditTest, ANewGridWithoutANameGetsTheDefaultName) {
    const int rating = RatingScale();
    NewSet(true);
    AddWorkRow("Speed");
    AddWorkRow("Price");
    AddWorkCol("Now", rating);
    AddWorkCol("Then", rating);
    const int before = s->count;
    const int g = Grid_CommitEdit(s, set, 0, Doc(1));
    ASSERT_GT(g, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const GRID_RCD* grid = Grid(g);
    EXPECT_STREQ(grid->name, kGridDefaultName);
    EXPECT_STREQ(kGridDefaultName, "Untitiled Grid");
    EXPECT_EQ(grid->rows, 2);
    EXPECT_EQ(grid->cols, 2);
    // Two rows by two columns make four questions, numbered straight after the existing ones.
    EXPECT_EQ(s->count, before + 4);
    EXPECT_EQ(RowLabel(grid, 2), "Price");
    EXPECT_EQ(ColLabel(grid, 1), "Now");
    for (int q = before + 1; q <= s->count; ++q) {
        EXPECT_EQ(Qst_Get(s, q)->scale, rating);
        EXPECT_EQ(Qst_Get(s, q)->grid, g);
    }
    // Cell (2, 1) takes its report label from the row label, a hyphen and the column label.
    EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(s, *Grid_GetCellPtr(Grid(g), 2, 1)), 0, 1), "Price-Now");
    // Inserting with a grid number is refused.
    EXPECT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(GridEditTest, AnEditThatChangesNothingSendsNoNotice) {
    TILE_REF tile;
    const int g = MakeGrid(2, 2, RatingScale(), 1, &tile);
    NewSet(false);
    Grid_LoadEditWork(&tile, set, Doc(1));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // A loaded work area has one more row and column than the 2 x 2 grid, since the blank ones
    // come first.
    EXPECT_EQ(Work()->rowCount, 3);
    EXPECT_EQ(Work()->colCount, 3);
    // The first commit gives the cells their report labels.
    EXPECT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), g);
    // Loads again so that the work area holds the labels the first commit made; otherwise the
    // second commit would be compared with outdated data. The notices seen so far are cleared to
    // count those of the second commit alone.
    Grid_LoadEditWork(&tile, set, Doc(1));
    Seen().clear();
    EXPECT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), g);
    EXPECT_EQ(SeenOf(KIND_GRID), 0);
    EXPECT_EQ(SeenOf(KIND_QST), 0);
    // A label changed is a change.
    Lang_SetText(Work()->rows[1].label, 0, "Quality");
    EXPECT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), g);
    EXPECT_GE(SeenOf(KIND_GRID), 1);
    EXPECT_EQ(RowLabel(Grid(g), 1), "Quality");
}

TEST_F(GridEditTest, ADeletedRowsQuestionsMoveToTheEndWithTheirTexts) {
    TILE_REF tile;
    const int g = MakeGrid(3, 2, RatingScale(), 1, &tile);
    const int after = AddQ(WrittenScale(), "Later");
    // The numbers and texts are copied before the commit, which renumbers questions. Later checks
    // go by text because the numbers no longer identify the same questions.
    const int16_t r2c1 = *Grid_GetCellPtr(Grid(g), 2, 1), r2c2 = *Grid_GetCellPtr(Grid(g), 2, 2);
    const std::string t1 = Text(r2c1), t2 = Text(r2c2);
    NewSet(false);
    Grid_LoadEditWork(&tile, set, Doc(1));
    // Work rows: the blank row, then grid rows 1-3; row 2 goes.
    GRID_EDIT_WORK* w = Work();
    ASSERT_EQ(w->rows[2].oldNum, 2);
    // The row's own texts are freed first, since the move overwrites its pointers. The move is a
    // plain byte copy, so entry 3 then holds the same pointers as entry 2; lowering rowCount keeps
    // that duplicate out of use.
    Grid_FreeEditRow(&w->rows[2]);
    std::memmove(static_cast<void*>(&w->rows[2]), &w->rows[3], sizeof(GRID_EDIT_ROW));
    --w->rowCount;
    ASSERT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), g);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Grid(g)->rows, 2);
    // The two questions of row 2 keep their order at the end of the store and no longer belong to
    // a grid. "Later" stood behind the whole grid, so it moves up by two.
    EXPECT_EQ(Text(s->count - 1), t1);
    EXPECT_EQ(Text(s->count), t2);
    EXPECT_EQ(Qst_Get(s, s->count)->grid, 0);
    EXPECT_EQ(Text(after - 2), "Later");
    // The tile follows: the blank row and rows 1, 2.
    Grid_ApplyToTile(set->tile, set, &tile, Doc(1));
    // Former row 3 has become row 2, so the tile's list must be renumbered and not merely lose an
    // entry.
    EXPECT_EQ(RowList(tile), (std::vector<int>{0, 1, 2}));
}

TEST_F(GridEditTest, AnAddedColumnGetsNewQuestionsAfterTheGrid) {
    TILE_REF tile;
    const int g = MakeGrid(3, 2, RatingScale(), 1, &tile);
    const int last = Grid_GetMaxQstNum(Grid(g));
    const int after = AddQ(WrittenScale(), "Later");
    const int checks = CheckScale(3);
    NewSet(false);
    Grid_LoadEditWork(&tile, set, Doc(1));
    AddWorkCol("Extra", checks);
    ASSERT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), g);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Grid(g)->cols, 3);
    for (int r = 1; r <= 3; ++r) {
        const int q = *Grid_GetCellPtr(Grid(g), r, 3);
        // The three new cells take the numbers right behind the grid's highest one, in row order.
        // "Later" therefore moves from after to after + 3.
        EXPECT_EQ(q, last + r);
        EXPECT_EQ(Qst_Get(s, q)->scale, checks);
        EXPECT_EQ(std::string(Qst_GetRptLabel(Qst_Get(s, q), 0, 1)),
                  RowLabel(Grid(g), r, 0, true) + "-Extra");
    }
    EXPECT_EQ(Text(after + 3), "Later");
    Grid_ApplyToTile(set->tile, set, &tile, Doc(1));
    EXPECT_EQ(ColList(tile), (std::vector<int>{0, 1, 2, 3}));
    // Going to a cell makes the tile reference point at that column's answer area, so the layout
    // can be read only after this call succeeds.
    ASSERT_EQ(Grid_TileGoToCell(&tile, 1, 3), 1);
    EXPECT_EQ(Qst_AnsAreaLayout(&tile), ENTRY_CHECKBOXES) << "a new column fits its scale";
}

TEST_F(GridEditTest, AnUntranslatedRowTextBecomesAnEmptyLabel) {
    const int slot1 = 0;
    // The second language is added before the grid exists, so that the work rows are loaded with
    // both slots available.
    const int slot2 = Lang_AddLanguage(Lang_ProjectTable(), 0);
    ASSERT_EQ(slot2, 1);
    TILE_REF tile;
    const int g = MakeGrid(2, 1, RatingScale(), 1, &tile);
    NewSet(false);
    Grid_LoadEditWork(&tile, set, Doc(1));
    GRID_EDIT_WORK* w = Work();
    Lang_SetText(w->rows[1].label, slot1, "First");
    Lang_SetText(w->rows[1].label, slot2, "Premier");
    Lang_SetText(w->rows[2].label, slot1, "Second");
    // The no-text mark stands for a missing translation in the work area. It must not reach the
    // grid as a label; slot 2 becomes empty while slot 1 keeps "Second".
    Lang_SetText(w->rows[2].label, slot2, Lang_GetNoTextMark());
    ASSERT_EQ(Grid_CommitEdit(s, set, g, Doc(1)), g);
    EXPECT_EQ(RowLabel(Grid(g), 1, slot2), "Premier");
    EXPECT_EQ(RowLabel(Grid(g), 2, slot2), "");
    EXPECT_EQ(RowLabel(Grid(g), 2, slot1), "Second");
}

TEST_F(GridEditTest, GridsBuiltFromQuestions) {
    const int rating = RatingScale();
    struct Case {
        int rows, cols;
        std::vector<std::string> heads;
    } cases[] = {{2, 1, {""}}, {2, 3, {"Column 1", "Column 2", "Column 3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        std::vector<int16_t> q = Qsts(c.rows * c.cols, rating, "Text ");
        TILE_REF* t = New(TILE_KIND_GRID);
        int g = 0;
        Grid_BuildFromQsts(t, &g, c.rows, c.cols, q.data(), 1, "Built", Doc(1));
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        ASSERT_GT(g, 0);
        const GRID_RCD* grid = Grid(g);
        for (int r = 1; r <= c.rows; ++r) {
            // Each row is named after its first question: in the 2 x 3 grid, row 2 starts at index
            // (2 - 1) * 3 = 3.
            EXPECT_EQ(RowLabel(grid, r), Text(q[size_t((r - 1) * c.cols)]));
            EXPECT_EQ(RowLabel(grid, r, 0, true), RowLabel(grid, r));
        }
        for (int j = 1; j <= c.cols; ++j)
            EXPECT_EQ(ColLabel(grid, j), c.heads[size_t(j - 1)]);
        // Row by row: cell (1, 2) holds the second question.
        if (c.cols > 1) {
            EXPECT_EQ(*Grid_GetCellPtr(Qst_GridSlot(s, g), 1, 2), q[1]);
        }
        EXPECT_EQ(Qst_Get(s, q[0])->grid, g);
        // The expected lists begin with 0 for the blank heading row and column that a built tile
        // also shows.
        std::vector<int> rows{0}, cols{0};
        for (int i = 1; i <= c.rows; ++i)
            rows.push_back(i);
        for (int i = 1; i <= c.cols; ++i)
            cols.push_back(i);
        EXPECT_EQ(RowList(*t), rows);
        EXPECT_EQ(ColList(*t), cols);
        ASSERT_EQ(Grid_TileGoToCell(t, 1, 1), 1);
        EXPECT_NE(t->box, nullptr) << "rating columns use boxes";
    }
    // A text longer than 98 characters makes plain report labels of 98.
    std::string longText(120, 'x');
    // The space offers a word break at position 50, and the expected label shows that the cut
    // still falls at 98 characters.
    longText[50] = ' ';
    std::vector<int16_t> q{int16_t(AddQ(rating, longText.c_str())), int16_t(AddQ(rating, "Short"))};
    TILE_REF* t = New(TILE_KIND_GRID);
    int g = 0;
    Grid_BuildFromQsts(t, &g, 2, 1, q.data(), 0, "Long", Doc(1));
    EXPECT_EQ(RowLabel(Grid(g), 1, 0, true), longText.substr(0, 98));
    EXPECT_EQ(RowLabel(Grid(g), 2, 0, true), "Short");
    // Refusals.
    int none = 0;
    // Zero rows are refused with 0xD005.
    Grid_BuildFromQsts(t, &none, 0, 1, q.data(), 0, "No", Doc(1));
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(GridEditTest, SplittingATileByRows) {
    // The split is given as the first grid row to move. With 3, rows 3 to 5 leave the first case
    // and become rows 1 to 3 of the new tile, behind a blank row of its own. Rows listed out of
    // order, as {2, 1, 3}, are put in order first, and the notice reports that. Negative entries
    // stay beside the row they follow: -1 is kept with row 1 and -2 moves with row 3.
    struct Case {
        std::vector<int> rows;
        std::vector<int> keep, moved;
        int notice;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5}, {0, 1, 2}, {0, 1, 2, 3}, 0},
        {{2, 1, 3}, {0, 1}, {0, 1, 2}, 1},
        {{0, 1, -1, 2, 3, -2}, {0, 1, -1, 2}, {0, 1, -2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        TILE_REF tile;
        const int g = MakeGrid(5, 1, RatingScale(), 1, &tile);
        (void)g;
        tile.grid->rowList = QSho_Free(tile.grid->rowList);
        // The size is in bytes, two for each 16-bit entry. rowCount has to be set to match,
        // because the list carries no length of its own.
        tile.grid->rowList = QSho_Alloc<int16_t>(int32_t(c.rows.size() * 2));
        for (size_t i = 0; i < c.rows.size(); ++i)
            tile.grid->rowList[i] = int16_t(c.rows[i]);
        tile.grid->rowCount = int16_t(c.rows.size());
        // The tile was inserted last, so its position equals the body's count; the part split off
        // must land right behind it.
        const int n = Doc(1)->body->count;
        int notice = 0;
        Grid_TileSplitRows(&tile, 1, Doc(1)->body, n, c.rows.size() == 3 ? 2 : 3, g, &notice);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(RowList(TileAt(1, n)), c.keep);
        EXPECT_EQ(RowList(TileAt(1, n + 1)), c.moved);
    }
}

TEST_F(GridEditTest, SplittingATileByColumnsMovesTheirAnswerAreas) {
    TILE_REF tile;
    const int rating = RatingScale();
    const int g = MakeGrid(2, 3, rating, 1, &tile);
    ASSERT_EQ(Grid_TileGoToCell(&tile, 1, 3), 1);
    // An unusual box step marks the answer area of column 3, so it can be recognised in the new
    // tile.
    Qst_AnsAreaSetBoxStep(&tile, 500);
    const int n = Doc(1)->body->count;
    Grid_TileSplitCols(&tile, 1, Doc(1)->body, n, 3, g, nullptr);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(ColList(TileAt(1, n)), (std::vector<int>{0, 1, 2}));
    TILE_REF moved = TileAt(1, n + 1);
    // Column 3 is column 1 in the new tile. Its answer area must move along, which the step of 500
    // at cell (1, 1) confirms.
    EXPECT_EQ(ColList(moved), (std::vector<int>{0, 1}));
    ASSERT_EQ(Grid_TileGoToCell(&moved, 1, 1), 1);
    EXPECT_EQ(Qst_AnsAreaBoxStep(&moved), 500);
}

TEST_F(GridEditTest, RowsTurnedIntoQuestionTiles) {
    TILE_REF tile;
    const int g = MakeGrid(3, 2, RatingScale(), 1, &tile);
    const int n = Doc(1)->body->count;
    const int16_t r2 = *Grid_GetCellPtr(Grid(g), 2, 1), r2b = *Grid_GetCellPtr(Grid(g), 2, 2);
    // The matrix is copied by value, row by row, so the original cell numbers remain at hand
    // through both splits.
    std::vector<int16_t> matrix(Grid(g)->matrix, Grid(g)->matrix + 6);
    // The map gives each old row its new number, and 0 takes a row out: row 1 stays, row 2 becomes
    // question tiles and row 3 becomes row 2.
    const int16_t map[3] = {1, 0, 2};
    Grid_TileSplitToQsts(&tile, 1, Doc(1)->body, n, map, 3, 2, matrix.data());
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(RowList(TileAt(1, n)), (std::vector<int>{0, 1, 2}));
    // Row 2 has two cells, so two tiles follow the grid tile, in column order.
    TILE_REF a = TileAt(1, n + 1), b = TileAt(1, n + 2);
    EXPECT_EQ(Tile_GetKind(&a), TILE_KIND_QST_BOXES);
    EXPECT_EQ(Tile_GetQstNum(&a), r2);
    EXPECT_EQ(Tile_GetQstNum(&b), r2b);
    // Without a row map the grid tile gives way to all its questions.
    Grid_TileSplitToQsts(&tile, 1, Doc(1)->body, n, nullptr, 3, 2, matrix.data());
    // The first split added two tiles. The second replaces one grid tile by its 3 x 2 = 6
    // questions, a gain of five, and they start at the same position n.
    EXPECT_EQ(Doc(1)->body->count, n + 2 + 5);
    TILE_REF first = TileAt(1, n);
    EXPECT_EQ(Tile_GetQstNum(&first), matrix[0]);
}

TEST_F(GridEditTest, AppendingRowsToATile) {
    TILE_REF tile;
    MakeGrid(4, 1, RatingScale(), 1, &tile);
    struct Case {
        // The grid has four rows, so zero, a negative count and the full row count are all
        // refused.
        int n;
        uint16_t err;
    } refused[] = {{0, 0xD005}, {4, 0xD005}, {-1, 0xD005}};
    for (const Case& c : refused) {
        Grid_TileAppendRows(&tile, c.n);
        EXPECT_EQ(TopErr(), c.err) << c.n;
        Clear();
    }
    // A transposed tile refuses merged rows. The flag is cleared again because the later cases use
    // the same tile.
    tile.grid->gridWord |= GRID_TF_TRANSPOSED;
    Grid_TileAppendMergedRows(&tile, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    tile.grid->gridWord &= ~GRID_TF_TRANSPOSED;
    // The copied reference shares the tile's grid part, so clearing gridNum through gridless also
    // clears it in tile. The number is saved here and put back afterwards.
    const int16_t g = tile.grid->gridNum;
    TILE_REF gridless = tile;
    gridless.gridRcd = nullptr;
    gridless.grid->gridNum = 0;
    Grid_TileAppendRows(&gridless, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    tile.grid->gridNum = g;
    // The count is cut to three entries, 0, 1 and 2, as if the grid had just grown by two rows.
    // Appending two then adds the grid's last two rows, 3 and 4.
    tile.grid->rowCount = 3; // the tile shows rows 1 and 2
    Grid_TileAppendRows(&tile, 2);
    EXPECT_EQ(RowList(tile), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(GridEditTest, AMergeRebuildsTheGridTilesOfEveryQuestionnaire) {
    const int rating = RatingScale();
    const int second = AddQstnr("Second");
    std::vector<int16_t> q = Qsts(4, rating);
    for (int doc : {1, second})
        for (int16_t n : q) {
            TILE_REF* t = New(TILE_KIND_QST_BOXES);
            Tile_SetQstNum(t, n);
            Insert(doc, t);
        }
    // The list starts with its own length, followed by that many question numbers.
    std::vector<int16_t> list{4};
    list.insert(list.end(), q.begin(), q.end());
    Docs()->activeDoc = 1;
    // The last numbers ask for 2 x 2 cells. Question tiles stand in both questionnaires, so the
    // merge must work on the second one as well as on the active one.
    ASSERT_EQ(Grid_MergeInDocs(Docs(), 0, "Merged", list.data(), 0, 2, 2, 1), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    int grid = 0;
    for (int doc : {1, second}) {
        // The four question tiles of each questionnaire give way to a single grid tile.
        ASSERT_EQ(Doc(doc)->body->count, 1);
        TILE_REF t = TileAt(doc, 1);
        ASSERT_EQ(Tile_GetKind(&t), TILE_KIND_GRID);
        EXPECT_EQ(RowList(t), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(ColList(t), (std::vector<int>{0, 1, 2}));
        if (!grid) grid = t.grid->gridNum;
        EXPECT_EQ(t.grid->gridNum, grid) << "one grid for both";
    }
    // More questions join the grid: every tile of it gets the rows.
    std::vector<int16_t> more = Qsts(2, rating, "More");
    std::vector<int16_t> list2{2, more[0], more[1]};
    // Passing an existing grid number appends to that grid: one row of two questions makes row 3.
    // The new questions have no tiles of their own, so the grid tiles must be extended through the
    // grid itself.
    ASSERT_EQ(Grid_MergeInDocs(Docs(), grid, "Merged", list2.data(), 0, 1, 2, 1), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    for (int doc : {1, second})
        EXPECT_EQ(RowList(TileAt(doc, 1)), (std::vector<int>{0, 1, 2, 3}));
}

} // namespace
