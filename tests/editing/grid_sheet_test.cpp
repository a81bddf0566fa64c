/*
 * Drives the grid sheet through its own controls and then checks what it left in the document, the
 * grid record, the question store and the undo stack. A case first sets up the store and a paper
 * or screen questionnaire, then usually hands Run a lambda that types and presses while the sheet
 * is open; the lasting results are read after Run returns. Answers to message boxes go into the
 * shared script before the press that raises them, because the box comes up inside that press.
 * Cases that loop over several setups and make their own grids free those tiles at the end of each
 * pass, before the store is filled afresh.
 */
#include "grid_sheet_fixture.h"

namespace {

// ---- Inserting ----

TEST_F(GridSheetTest, InsertThroughTheQuickSetPage) {
    FreshQuestions(0);
    Paper({});
    ASSERT_GT(Rating(), 0);
    // The lambda runs while the sheet is open, so it may capture locals by reference. A failed
    // ASSERT in it leaves only the lambda; the checks after Run are still made.
    Run(1, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        EXPECT_EQ(s.GetPageCount(), 2);
        EXPECT_NE(gen.GetItemText(kIntro).find("Now inserting a new grid"), std::string::npos);
        EXPECT_FALSE(gen.Item(kScopeGroup).IsShown());
        EXPECT_FALSE(gen.Item(kNote).IsShown());
        EXPECT_EQ(gen.IsItemChecked(kNormal), 1);
        // The report name is required before the next step.
        script.MsgBox(pui::kIdOk);
        // Press reports true even when the sheet refuses to move on, so the active page index is
        // what shows the refusal.
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        EXPECT_EQ(s.GetActiveIndex(), kPageGeneral);
        EXPECT_EQ(script.Last().caption, "Grid");
        EXPECT_EQ(LastText(), "Please supply a name for the grid.");
        ASSERT_TRUE(gen.Item(kName).Type("Ratings"));
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        ASSERT_EQ(s.GetActiveIndex(), kPageQuick);
        pui::Dialog& q = Page(s, kPageQuick);
        EXPECT_FALSE(q.Item(kNote).IsShown());
        // A new grid's list opens with one blank row, not an empty list.
        EXPECT_EQ(ListOf(s).GetRowCount(), 1);
        EXPECT_EQ(ListOf(s).GetValue(1, 1), "");
        EXPECT_EQ(Rows(q, kScale1).at(0), "<pick one>");
        EXPECT_FALSE(q.Item(kScale2).IsShown());
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        // Each finishing check in turn.
        script.MsgBox(pui::kIdOk);
        // The checks come in a fixed order: a row label, then the scale of column one, then that
        // of column two. Each step below mends just the fault last reported, so the next Finish
        // reaches the next message.
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_EQ(LastText(), "Need at least one question row label filled in.");
        EXPECT_EQ(script.Last().caption, "Question Grid");
        TypeRows(s, {"Price", "Service"});
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_EQ(LastText(), "Column one must have a scale set for a valid grid.");
        ChooseData(q, kScale1, Rating());
        // A rating column lists the circle-the-answer style first, and the
        // rulers and circles call the first label style "At Rating Ends".
        EXPECT_EQ(Rows(q, kEntry1).at(0), "Circle-the-answer");
        ChooseData(q, kEntry1, 4);
        ASSERT_TRUE(q.Item(kBox1).IsShown());
        EXPECT_EQ(Rows(q, kBox1).at(0), "At Rating Ends");
        ASSERT_TRUE(q.Item(kLabel1).Type("How good"));
        // Adding the column without choosing its scale is what brings up the column two message.
        ASSERT_TRUE(q.Press(kAddCol2));
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_EQ(LastText(), "Column two must have a scale set or delete the column.");
        ChooseData(q, kScale2, ScaleOf(SC_WRITTEN));
        EXPECT_EQ(Rows(q, 3374).at(0), "Long blank");
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_TRUE(s.IsEnded());
    });
    // The tile and the grid's four questions, in tile order.
    ASSERT_EQ(Doc()->body->count, 1);
    TILE_REF t = Ref(1);
    EXPECT_EQ(Tile_GetKind(&t), TILE_KIND_GRID);
    // Two rows by two columns make four questions; the refused Finish presses before must not have
    // left any behind.
    ASSERT_EQ(Qst_Count(Store()), 4);
    // Run returns nothing, so the new grid's number is taken from its first question.
    const int g = Qst_Get(Store(), 1)->grid;
    ASSERT_GT(g, 0);
    EXPECT_STREQ(Grid(g)->name, "Ratings");
    EXPECT_EQ(RowLabel(g, 1), "Price");
    EXPECT_EQ(RowLabel(g, 2), "Service");
    EXPECT_EQ(Grid_GetColScaleNum(Grid(g), 1), Rating());
    EXPECT_EQ(Grid_GetColScaleNum(Grid(g), 2), ScaleOf(SC_WRITTEN));
    // The walk goes down column one and then column two: cells (1,1), (2,1), (1,2), (2,2).
    // Question numbers must rise along it, so all of column one comes before column two. Starting
    // from 0 also makes an empty first cell fail.
    int prev = 0;
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 2; ++r) {
            const int q = *Grid_GetCellPtr(Grid(g), r, c);
            EXPECT_EQ(Qst_Get(Store(), q)->grid, g);
            EXPECT_GT(q, prev);
            prev = q;
        }
    EXPECT_NE(UndoText().find("Grid Insert"), std::string::npos) << UndoText();
}

// The row list holds at most 249 rows (with the column-label row, the
// working grid's 250 entries).
TEST_F(GridSheetTest, RowListLimit) {
    FreshQuestions(0);
    Paper({});
    Run(1, [&](pui::PropertySheet& s) {
        ASSERT_TRUE(Page(s, kPageGeneral).Item(kName).Type("G"));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        pui::Dialog& q = Page(s, kPageQuick);
        pui::GridCtl& l = ListOf(s);
        // The list opens with one row, so 248 presses of Add fill it.
        while (l.GetRowCount() < 249)
            ASSERT_TRUE(q.Press(kAdd));
        int row = 0, col = 0;
        // Add makes the new row current, so the current row shows where the last one went.
        ASSERT_TRUE(l.GetCurrentCell(row, col));
        EXPECT_EQ(row, 249);
        // Two answers are queued at once: the first for the refused Add, the second for the
        // refused insert below.
        script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
        ASSERT_TRUE(q.Press(kAdd));
        EXPECT_EQ(LastText(), "Cannot add any more rows.");
        // Insert works at the current row, and a place in the middle of a full list is refused
        // just as one at the end is.
        ASSERT_TRUE(l.SetCurrentCell(5, 1));
        ASSERT_TRUE(q.Press(3079));
        EXPECT_EQ(LastText(), "Cannot insert any more rows.");
        EXPECT_EQ(l.GetRowCount(), 249);
        // Del takes the current row; the same row number stays current.
        ASSERT_TRUE(l.TypeCell(6, 1, "Sixth"));
        // Row 5 has to be current before Del. Taking it out brings the label typed in row 6 up to
        // row 5 and the count from 249 to 248.
        ASSERT_TRUE(l.SetCurrentCell(5, 1));
        ASSERT_TRUE(q.Press(3092));
        EXPECT_EQ(l.GetRowCount(), 248);
        EXPECT_EQ(l.GetValue(5, 1), "Sixth");
        ASSERT_TRUE(l.GetCurrentCell(row, col));
        EXPECT_EQ(row, 5);
        // With 248 rows there is room again: the insert puts a row in at current row 5 and pushes
        // "Sixth" back down to 6.
        ASSERT_TRUE(q.Press(3079));
        EXPECT_EQ(l.GetValue(6, 1), "Sixth");
        s.Press(pui::kIdCancel);
    });
}

// Finish on the General page after the Quick Set page was seen still makes
// the Quick Set page's checks.
TEST_F(GridSheetTest, FinishElsewhereChecksTheQuickSetPage) {
    FreshQuestions(0);
    Paper({});
    Run(1, [&](pui::PropertySheet& s) {
        ASSERT_TRUE(Page(s, kPageGeneral).Item(kName).Type("G"));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        // Going forward and back again is what counts the Quick Set page as seen, while the sheet
        // stands on General with nothing filled in there.
        ASSERT_TRUE(s.Press(pui::kIdWizBack));
        ASSERT_EQ(s.GetActiveIndex(), kPageGeneral);
        ASSERT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(LastText(), "Need at least one question row label filled in.");
        // The refusal also turns to the page at fault, so the user sees the empty row list.
        EXPECT_EQ(s.GetActiveIndex(), kPageQuick);
        s.Press(pui::kIdCancel);
    });
    // A refused Finish followed by Cancel must add neither a tile nor a question.
    EXPECT_EQ(Doc()->body->count, 0);
    EXPECT_EQ(Qst_Count(Store()), 0);
}

// With another questionnaire the insert asks where else the grid goes.
TEST_F(GridSheetTest, InsertIntoTheOtherQuestionnairesToo) {
    FreshQuestions(0);
    Paper({});
    const int other = DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0);
    ASSERT_GT(other, 1);
    DOCUMENT* d2 = Proj_GetDoc(List(), other);
    // A new questionnaire may already hold tiles, or have no body yet, so the later check counts
    // from here rather than from zero.
    const int before = d2->body ? d2->body->count : 0;
    // Questionnaire 1 is made active again whatever adding the second one did, so that the insert
    // starts from it and the second is the "other" one.
    List()->activeDoc = 1;
    Run(1, [&](pui::PropertySheet& s) {
        ASSERT_TRUE(Page(s, kPageGeneral).Item(kName).Type("Shared"));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        TypeRows(s, {"One"});
        ChooseData(Page(s, kPageQuick), kScale1, Rating());
        // Queued before Finish because the dialog asking about the other questionnaires opens
        // during that press.
        script.Press(1404, 4389);
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_TRUE(s.IsEnded());
    });
    ASSERT_EQ(Doc()->body->count, 1);
    ASSERT_EQ(d2->body->count, before + 1);
    // Counting by kind tells the grid from tiles the new questionnaire had from the start; exactly
    // one must have been added.
    int grids = 0;
    for (int t = 1; t <= d2->body->count; ++t) {
        TILE_REF r{};
        Tile_GetRef(d2->body, &r, t, Store());
        if (Tile_GetKind(&r) == TILE_KIND_GRID) ++grids;
    }
    EXPECT_EQ(grids, 1);
}

// Column buttons: whichever way the columns were swapped or deleted, Column 1
// ends in entry 1 and Column 2 (if any) in entry 2.
TEST_F(GridSheetTest, ColumnsEndInTheirEntries) {
    // Every case starts with the rating scale in Column 1 and the boxes in Column 2. A swap gives
    // boxes, rating; deleting Column 2 then leaves the boxes, while deleting Column 1 leaves the
    // rating, which must move up into entry 1. Deleting Column 2 without a swap leaves the rating
    // where it was.
    struct Case {
        std::vector<int> buttons;
        bool firstIsRating; // column 1 of the grid
        int cols;
    } cases[] = {
        {{kSwap}, false, 2},
        {{kSwap, kDelCol2}, false, 1},
        {{kSwap, kDelCol1}, true, 1},
        {{kDelCol2}, true, 1},
    };
    for (const Case& c : cases) {
        // The trace number differs for each case: 3333 for the swap alone, 3922 and 3921 for the
        // swap with a delete, 3912 for the delete alone.
        SCOPED_TRACE(c.buttons.size() * 10 + c.buttons.back());
        FreshQuestions(0);
        Paper({});
        Run(1, [&](pui::PropertySheet& s) {
            ASSERT_TRUE(Page(s, kPageGeneral).Item(kName).Type("G"));
            ASSERT_TRUE(s.Press(pui::kIdWizNext));
            pui::Dialog& q = Page(s, kPageQuick);
            TypeRows(s, {"A"});
            ChooseData(q, kScale1, Rating());
            ASSERT_TRUE(q.Item(kLabel1).Type("Rated"));
            ASSERT_TRUE(q.Press(kAddCol2));
            ChooseData(q, kScale2, Boxes());
            ASSERT_TRUE(q.Item(kLabel2).Type("Boxed"));
            for (int b : c.buttons)
                ASSERT_TRUE(q.Press(b));
            EXPECT_TRUE(s.Press(pui::kIdWizFinish));
            EXPECT_TRUE(s.IsEnded());
        });
        const int g = Qst_Get(Store(), 1)->grid;
        ASSERT_GT(g, 0);
        ASSERT_EQ(Grid(g)->cols, c.cols);
        EXPECT_EQ(Grid_GetColScaleNum(Grid(g), 1), c.firstIsRating ? Rating() : Boxes());
        // Labels count from 0 while grid columns count from 1, so index 0 is the heading of column
        // 1. The heading has to travel with its scale.
        const char* head = Lang_GetLabel(Grid(g)->colHeads, 0, 0, 1);
        EXPECT_STREQ(head, c.firstIsRating ? "Rated" : "Boxed");
        // Only the plain swap keeps two columns, and there the rating has moved to the second.
        if (c.cols == 2) EXPECT_EQ(Grid_GetColScaleNum(Grid(g), 2), Rating());
        FreeOwned();
    }
}

// The insert is refused at the start, so Grid_RunSheet is called directly with no sheet actions
// queued, and one message box is all that may be shown.
TEST_F(GridSheetTest, InsertRefusals) {
    FreshQuestions(0);
    Paper({});
    // 2000 question groups leave no room for the grid's own group.
    QGROUP_LIST* groups = QGroup_ProjectList();
    ASSERT_NE(groups, nullptr);
    // The real count is kept and put back right after the call, before any ASSERT can leave the
    // test with 2000 still in the project's list.
    const int16_t held = groups->count;
    groups->count = 2000;
    const std::string undo = UndoText();
    script.MsgBox(pui::kIdOk);
    Grid_RunSheet(Frame(), "Insert Grid", 1, 0, 1);
    groups->count = held;
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Last().caption, "Insert Grid");
    EXPECT_EQ(LastText(), "Cannot insert a question grid because there is no more room for its "
                          "matching automatic report question group.");
    EXPECT_EQ(Doc()->body->count, 0);
    EXPECT_EQ(UndoText(), undo);
}

// The questions a grid would add, against the store's 2000.
TEST_F(GridSheetTest, QuestionRoom) {
    // The total may reach 2000 but not pass it. A new grid of 2 on 1998 fits; 3 would make 2001.
    // An edited 2 x 1 grid adds its own 2 first: 1996 + 2 + 2 for a column is 2000 and fits, 1997
    // + 2 + 2 is 2001 and does not. Adding both a row and a column to 1995 + 2 takes 3 x 2 - 2 = 4
    // more, again 2001. The message gives the questions to be added, not the excess.
    struct Case {
        int stored;       // questions in the store besides the grid's
        int newRows;      // rows typed into a new grid (0: edit a 2 x 1 grid)
        bool addColumn;   // the edit adds Column 2
        bool addRow;      // the edit adds a row
        int refusedCount; // the message's count; 0 for none
    } cases[] = {
        {1998, 2, false, false, 0}, {1998, 3, false, false, 3}, {1996, 0, true, false, 0},
        {1997, 0, true, false, 2},  {1997, 0, false, true, 0},  {1995, 0, true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + std::to_string(c.newRows));
        FreshQuestions(c.stored);
        Paper({});
        const int mode = c.newRows ? 1 : 2;
        if (mode == 2) {
            // These two questions come on top of the stored ones, so the room left for the edit is
            // 2000 - stored - 2.
            MakeGrid(2, 1, Rating());
            Select(1);
        }
        Run(mode, [&](pui::PropertySheet& s) {
            if (mode == 1) {
                ASSERT_TRUE(Page(s, kPageGeneral).Item(kName).Type("G"));
                ASSERT_TRUE(s.Press(pui::kIdWizNext));
            } else {
                ASSERT_TRUE(s.SetActivePage(kPageQuick));
            }
            pui::Dialog& q = Page(s, kPageQuick);
            if (mode == 1) {
                std::vector<std::string> labels;
                for (int i = 0; i < c.newRows; ++i)
                    ASSERT_TRUE(([&] {
                        // Add is pressed only when the row is not there yet: row 1 needs no press,
                        // each later row needs one.
                        pui::GridCtl& g = ListOf(s);
                        while (g.GetRowCount() < i + 1)
                            q.Press(kAdd);
                        return g.TypeCell(i + 1, 1, "Row " + std::to_string(i + 1));
                    })());
                ChooseData(q, kScale1, Rating());
            }
            // The list of an existing grid ends in a spare blank row, so with two rows the third
            // can be typed into without pressing Add.
            if (c.addRow) ASSERT_TRUE(ListOf(s).TypeCell(3, 1, "Third"));
            if (c.addColumn) {
                ASSERT_TRUE(q.Press(kAddCol2));
                ChooseData(q, kScale2, Boxes());
            }
            if (c.refusedCount) script.MsgBox(pui::kIdOk);
            s.Press(mode == 1 ? pui::kIdWizFinish : pui::kIdOk);
            if (c.refusedCount) {
                EXPECT_FALSE(s.IsEnded());
                EXPECT_EQ(LastText(), "This grid definition requires adding " +
                                          std::to_string(c.refusedCount) +
                                          " questions which will exceed the maximum 2000 "
                                          "questions allowed");
                // A refusal keeps the sheet open, so it is cancelled here; either way it has ended
                // by the check below.
                s.Press(pui::kIdCancel);
            }
            EXPECT_TRUE(s.IsEnded());
        });
        // Must come before the next pass refills the store, as TearDown frees tiles just once,
        // after the last pass.
        FreeOwned();
    }
}

// ---- Editing ----

TEST_F(GridSheetTest, RowsKeepTheirQuestionsAndAnsweredRowsTheirLabels) {
    FreshQuestions(0);
    Paper({});
    const int g = MakeGrid(3, 1, Rating());
    // Marks the second row's question as having data, which is what stops its label from being
    // cleared.
    Qst_Get(Store(), *Grid_GetCellPtr(Grid(g), 2, 1))->flags |= QST_F_ANSWERED;
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        EXPECT_NE(gen.GetItemText(kIntro).find("editing Grid 1 with Q1 through Q3."),
                  std::string::npos)
            << gen.GetItemText(kIntro);
        // A single tile of a grid no other tile shows: no scope to choose.
        EXPECT_FALSE(gen.Item(kScopeGroup).IsShown());
        EXPECT_FALSE(gen.Item(kNote).IsShown());
        ASSERT_TRUE(s.SetActivePage(kPageQuick));
        EXPECT_FALSE(Page(s, kPageQuick).Item(kNote).IsShown());
        pui::GridCtl& l = ListOf(s);
        // Three grid rows and the spare blank one for typing a new row.
        ASSERT_EQ(l.GetRowCount(), 4);
        EXPECT_EQ(l.GetValue(2, 1), "R2");
        // The answered row may not lose its label.
        ASSERT_TRUE(l.TypeCell(2, 1, ""));
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdOk));
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(LastText(), "Question with data in row 2 has lost its label. Either add a "
                              "label or delete the row including its data.");
        ASSERT_TRUE(l.TypeCell(2, 1, "R2"));
        // Rows 1 and 3 trade places (as a drag would), a new row follows.
        ASSERT_TRUE(l.SetValue(1, 1, "R3") && l.SetValue(1, 2, "3"));
        // The list's second column holds the grid row a line came from, and the edit uses it to
        // tell which question belongs to the line. A drag carries both columns, so the label and
        // the number are both traded here; trading labels alone would be a renaming.
        ASSERT_TRUE(l.SetValue(3, 1, "R1") && l.SetValue(3, 2, "1"));
        // No source row is set for this line, so it must get a question of its own.
        ASSERT_TRUE(l.TypeCell(4, 1, "New"));
        EXPECT_TRUE(s.Press(pui::kIdOk));
        EXPECT_TRUE(s.IsEnded());
    });
    ASSERT_EQ(Grid(g)->rows, 4);
    EXPECT_EQ(RowLabel(g, 1), "R3");
    EXPECT_EQ(RowLabel(g, 3), "R1");
    EXPECT_EQ(RowLabel(g, 4), "New");
    // Three questions kept and one made for the new row; the reordering must not copy or drop any.
    EXPECT_EQ(Qst_Count(Store()), 4);
    // The questions went with their rows (renumbered in tile order).
    EXPECT_EQ(QText(*Grid_GetCellPtr(Grid(g), 1, 1)), "R3");
    EXPECT_EQ(QText(*Grid_GetCellPtr(Grid(g), 3, 1)), "R1");
    EXPECT_NE(UndoText().find("Grid Edit"), std::string::npos) << UndoText();
}

// Either variant gives the grid something the Quick Set page has no way to show, so the sheet must
// open on Advanced with its six pages and not let the user go back to Normal.
TEST_F(GridSheetTest, AGridBeyondQuickSetOpensOnTheAdvancedSetup) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        FreshQuestions(0);
        Paper({});
        const int g = MakeGrid(3, 1, Rating());
        // A tile's row count includes entry 0, the column-label row, so a grid of three rows has
        // 4. Cutting it to 3 leaves entries 0, 1 and 2 and hides row 3 while the grid itself still
        // has it.
        if (variant == 0) {
            // The tile leaves grid row 3 out: a hidden row.
            Ref(1).grid->rowCount = 3;
        } else {
            // A label of two lines.
            LANG_LABEL_SET* labels = Grid(g)->rowLabels;
            // The call takes the pointer's address and may change it, so the result is stored back
            // in the grid.
            ASSERT_TRUE(Grid_PutLabelList(&labels, 0, {"R1", "Two\r\nlines", "R3"}));
            Grid(g)->rowLabels = labels;
        }
        Select(1);
        Run(2, [&](pui::PropertySheet& s) {
            pui::Dialog& gen = Page(s, kPageGeneral);
            EXPECT_EQ(gen.IsItemChecked(kAdvanced), 1);
            EXPECT_EQ(gen.IsItemChecked(kNormal), 0);
            EXPECT_FALSE(gen.Item(kNormal).IsEnabled());
            EXPECT_EQ(s.GetPageCount(), 6);
            s.Press(pui::kIdCancel);
        });
        FreeOwned();
    }
}

TEST_F(GridSheetTest, StylesByMediumAndCancelLeavesAllAsItWas) {
    FreshQuestions(0);
    Screen({});
    // Inserting into a web questionnaire: tinted bands, each time the page
    // is entered.
    Run(1, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        EXPECT_EQ(gen.IsItemChecked(kStyle0 + 3), 1);
        // Picks another style so that the return to this page can be seen to set tinted bands
        // again.
        ASSERT_TRUE(gen.Press(kStyle0));
        ASSERT_TRUE(gen.Item(kName).Type("G"));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        ASSERT_TRUE(s.Press(pui::kIdWizBack));
        EXPECT_EQ(gen.IsItemChecked(kStyle0 + 3), 1);
        EXPECT_EQ(gen.IsItemChecked(kStyle0), 0);
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Doc()->body->count, 0);

    const int g = MakeGrid(2, 1, Rating());
    TILE_REF t = Ref(1);
    // Set on the tile directly, since the sheet does not offer this style for a web questionnaire.
    Grid_TileSetBoxStyle(&t, 2);
    Select(1);
    // Taken after the grid is made and before the sheet opens, so any undo step left by the
    // cancelled edit would show.
    const std::string undo = UndoText();
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        // No full border lines on the web: the style shows as dividers.
        EXPECT_FALSE(gen.Item(kStyle0 + 2).IsShown());
        EXPECT_EQ(gen.IsItemChecked(kStyle0 + 1), 1);
        // Each style sets its dot leaders.
        TILE_REF* tile = static_cast<CQGrid&>(s).Tile();
        // The dot leaders are a two-bit value in bits 5 and 6 of flags2, so shifting by 5 and
        // masking with 3 reads it: 1 for the first style, 3 for the fourth. It changes at the
        // press, on the sheet's working tile, without waiting for OK.
        ASSERT_TRUE(gen.Press(kStyle0));
        EXPECT_EQ((tile->qhead->flags2 >> 5) & 3, 1);
        ASSERT_TRUE(gen.Press(kStyle0 + 3));
        EXPECT_EQ((tile->qhead->flags2 >> 5) & 3, 3);
        EXPECT_EQ(Grid_TileBoxStyle(tile), 3);
        ASSERT_TRUE(gen.Item(kName).Type("Renamed"));
        ASSERT_TRUE(s.SetActivePage(kPageQuick));
        ASSERT_TRUE(ListOf(s).TypeCell(1, 1, "Changed"));
        // By now the style, the name and a row label have all been changed, on both pages; Cancel
        // has to drop the three of them.
        s.Press(pui::kIdCancel);
    });
    EXPECT_STREQ(Grid(g)->name, "Grid");
    EXPECT_EQ(RowLabel(g, 1), "R1");
    // (The web layout itself draws style 2 as dividers.)
    t = Ref(1);
    // Compared with 3, the style pressed last before Cancel, rather than with the 2 set above.
    EXPECT_NE(Grid_TileBoxStyle(&t), 3);
    EXPECT_EQ(UndoText(), undo);
}

TEST_F(GridSheetTest, OtherBoxScalesAreRefused) {
    FreshQuestions(0);
    Paper({});
    MakeGrid(2, 1, Boxes());
    SCALE_RCD* sc = Scale_GetRecord(Store()->scales, Boxes());
    ASSERT_TRUE(sc && sc->boxes);
    // The flag goes straight onto the scale's own record, so the grid already uses such a scale
    // when the sheet opens.
    sc->boxes->flags |= kBoxOther;
    Select(1);
    const std::string undo = UndoText();
    Run(2, [&](pui::PropertySheet& s) {
        script.MsgBox(pui::kIdOk);
        // OK is pressed with nothing changed: the scale is checked on every OK, not just when a
        // new one is chosen.
        EXPECT_TRUE(s.Press(pui::kIdOk));
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(script.Last().caption, "Question Grid");
        EXPECT_EQ(LastText(), "Scales with other blanks are not supported in grids.\r\nUse a "
                              "separate written answer question below the grid.");
        s.Press(pui::kIdCancel);
    });
    // The record outlives the sheet, so the flag is taken off again.
    sc->boxes->flags &= ~kBoxOther;
    EXPECT_EQ(UndoText(), undo);
}

// A grid shown in two questionnaires: the scope is offered, noted on every
// page, and remembered with the page for the next edit of the same grid.
TEST_F(GridSheetTest, ScopeAndPageAreRemembered) {
    FreshQuestions(0);
    Paper({});
    const int other = DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0);
    ASSERT_GT(other, 1);
    std::vector<int16_t> q;
    for (int i = 1; i <= 2; ++i)
        q.push_back(int16_t(AddQ(("R" + std::to_string(i)).c_str(), Rating())));
    // Starting from grid 0 makes a new grid; its number is passed to the second call, so both
    // tiles show one grid and the same two questions.
    const int g = TileOf(q, 2, 1, 1);
    TileOf(q, 2, 1, other, g);
    List()->activeDoc = 1;
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        ASSERT_TRUE(gen.Item(kScopeGroup).IsShown());
        ASSERT_TRUE(gen.Press(kScopeSel));
        EXPECT_EQ(gen.GetItemText(kNote), "Editing properties of the selected tile(s) only "
                                          "(selected on this dialog's General tab)");
        ASSERT_TRUE(s.SetActivePage(kPageQuick));
        EXPECT_TRUE(Page(s, kPageQuick).Item(kNote).IsShown());
        // The tiles alone are edited: the Quick Set page has nothing to set.
        EXPECT_TRUE(Page(s, kPageQuick).Item(3531).IsShown());
        EXPECT_EQ(Page(s, kPageQuick).GetItemText(3531),
                  "Multiple tile selection not suitable for Quick setting");
        // OK rather than Cancel, because the page and scope are remembered from the last OK.
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    // The tile still shows its grid's rows (the edit left them as they were).
    TILE_REF t = Ref(1);
    // Two rows and entry 0, the column-label row. An edit of the tile alone must not rebuild this
    // list from the unused Quick Set page.
    ASSERT_EQ(t.grid->rowCount, 3);
    EXPECT_EQ(t.grid->rowList[0], 0);
    EXPECT_EQ(t.grid->rowList[1], 1);
    EXPECT_EQ(t.grid->rowList[2], 2);
    Run(
        2,
        [&](pui::PropertySheet& s) {
            // The final true keeps Run from turning to General first; otherwise this would not
            // show which page the sheet opened on.
            EXPECT_EQ(s.GetActiveIndex(), kPageQuick);
            ASSERT_TRUE(s.SetActivePage(kPageGeneral));
            EXPECT_EQ(Page(s, kPageGeneral).IsItemChecked(kScopeSel), 1);
            s.Press(pui::kIdCancel);
        },
        true);
}

} // namespace
