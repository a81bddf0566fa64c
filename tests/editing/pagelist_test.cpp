/*
 * Drives the page list dialog by scripted button presses and checks what it shows and what it
 * leaves in the document. A test builds questions and pages, then queues an action for dialog
 * 1442; Page_RunListDlg opens the dialog, the action runs inside it and has to end it with OK or
 * Cancel. Layout and Tiles then read the document back, so they see the committed state and not
 * the dialog's own. Windows are queued before the call that opens them, in the order they will
 * appear. The last test reaches the dialogs through commands of the main frame instead.
 */
#include "editing/pagelist_dlg.h"
#include "editing_fixture.h"
#include "project/projhist.h"

#include <functional>

namespace {

enum : int {
    kList = 4912,
    kBreak = 4165,
    kDelete = 3318,
    kMergeUp = 3950,
    kMergeDown = 4164,
    kInsert = 4913,
    kMove = 4166,
    kCopy = 3951,
    kCopySame = 4167,
    kGroup = 5131,
    kProps = 4914,
    kClip = 4915,
};
// Rows carry their page plus 5.
constexpr int kBias = 5;

struct PageListTest : EditingTest {
    // Runs the page list over doc 1; the action works in it and ends it.
    void Run(std::function<void(pui::Dialog&)> action) {
        // The action is captured by value because the script holds the lambda until the dialog
        // opens, so the queueing has to come before the call below.
        script.Dialog(1442, [action](pui::TopWnd& w) { action(*w.AsDialog()); });
        Page_RunListDlg(Frame(), 1);
    }
    // The bias keeps the row data positive for the automatic pages too: page -2 is looked up as 3
    // and page 1 as 6. With three pages, page 4 means the row that adds a page. The method is
    // static so that lambdas without a capture can call it.
    static void Select(pui::Dialog& d, int page) { ChooseData(d, kList, page + kBias); }
    // Each page as "name:first+count".
    std::vector<std::string> Layout() {
        std::vector<std::string> v;
        for (int p = 1; Pages() && p <= Pages()->pages; p++) {
            const PAGE_ENTRY* e = PageList_GetPage(Pages(), p);
            v.push_back(std::string(e->name) + ":" + std::to_string(e->firstTile) + "+" +
                        std::to_string(e->tileCount));
        }
        return v;
    }
    // The question of every body tile and its page.
    std::vector<std::pair<int, int>> Tiles() {
        std::vector<std::pair<int, int>> v;
        for (int n = 1; n <= Doc()->body->count; n++) {
            TILE_REF r{};
            Tile_GetRef(Doc()->body, &r, n, nullptr);
            v.push_back({Tile_GetQstNum(&r), Tile_GetPageOf(Doc()->body, n)});
        }
        return v;
    }
    Script script;
};

TEST_F(PageListTest, RowsRolesAndClipboardText) {
    AddQuestions(3);
    struct Case {
        std::vector<std::vector<int>> pages;
        bool explicitThanks; // page 3 made done-thanks by the advanced exit settings
        std::vector<std::string> rows;
    };
    // A 0 stands for a tile without a question. In the second case that alone makes page 3
    // done-thanks, so page 2 becomes the finishing page. In the third case the roles come from
    // flags, and as no page is flagged as finishing, the row of page 2 names no role.
    const Case cases[] = {
        {{{1}, {2}, {3}},
         false,
         {"P1 Page 1 starts: Tile 1 only", "P2 Page 2: Tile 2 only",
          "P3 Page 3 finishes: Tile 3 only"}},
        {{{1}, {2, 3}, {0}},
         false,
         {"P1 Page 1 starts: Tile 1 only", "P2 Page 2 finishes: Tiles 2 to 3",
          "P3 Page 3 is done-thanks: Tile 4 only"}},
        {{{1}, {2}, {0}},
         true,
         {"P1 Page 1 starts: Tile 1 only", "P2 Page 2: Tile 2 only",
          "P3 Page 3 is done-thanks: Tile 3 only"}},
        {{{1, 2, 3}}, false, {"P1 Page 1 starts and finishes: Tiles 1 to 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.back());
        Paged(c.pages);
        if (c.explicitThanks) {
            Pages()->flags |= PAGELIST_EXPLICIT_ROLES;
            Doc_GetPage(Doc(), 3)->flags |= PAGE_CLOSING;
        }
        std::vector<std::string> rows;
        Run([&](pui::Dialog& d) {
            rows = Rows(d, kList);
            EXPECT_TRUE(d.Press(kClip));
            d.Press(pui::kIdCancel);
        });
        std::vector<std::string> want = c.rows;
        // The clipboard gets the survey pages only, each row ended by CR LF. The add row and the
        // automatic pages, appended to want below, stay out of it.
        std::string clip;
        for (const std::string& r : c.rows)
            clip += r + "\r\n";
        for (const char* r :
             {"<add a survey page>", "Auto Page: Errors", "Auto Page: Pausing enabled",
              "Auto Page: Resuming", "Auto Page: Report login page(s)"})
            want.push_back(r);
        EXPECT_EQ(rows, want);
        EXPECT_EQ(ClipText(), clip);
    }
    EXPECT_EQ(script.Shown().back().caption, "Page List for 1: Questionnaire");

    Doc()->qstnr->web->flagsA |= 1u << 28; // no pausing page
    std::vector<std::string> rows;
    Run([&](pui::Dialog& d) {
        rows = Rows(d, kList);
        d.Press(pui::kIdCancel);
    });
    // The last case left a single page, so index 0 is that page, 1 the add row, 2 the error page
    // and 3 the pausing page.
    EXPECT_EQ(rows[3], "Auto Page: Pausing disabled");
}

TEST_F(PageListTest, ButtonsFollowTheSelectedRow) {
    AddQuestions(3);
    Paged({{1}, {2}, {3}});
    struct Case {
        int page;
        std::vector<int> shown;
        std::vector<std::pair<int, std::string>> texts;
    };
    // With three pages, page 4 is the add row. Page 1 has no page before it and so offers only the
    // merge up; page 3 has none after it and offers only the merge down. The pausing page, -2,
    // offers none of these buttons. kCopySame is in no case because shared questions are not
    // allowed yet.
    const Case cases[] = {
        {4,
         {kBreak, kInsert},
         {{kInsert, "Insert a new page 4 at end"}, {kBreak, "No tile selected to break a page"}}},
        {1,
         {kBreak, kInsert, kDelete, kMove, kCopy, kMergeUp},
         {{kInsert, "Insert a new page 1"},
          {kDelete, "Delete page 1 and all of its tiles"},
          {kMove, "Move page 1 and its tiles"},
          {kCopy, "Copy page 1 and its tiles"},
          {kMergeUp, "Merge page 2 Up into page 1"}}},
        {3,
         {kBreak, kInsert, kDelete, kMove, kCopy, kMergeDown},
         {{kInsert, "Insert new page between 2 and 3"},
          {kMergeDown, "Merge page 2 Down into page 3"}}},
        {-2, {}, {}},
    };
    const int all[] = {kBreak, kDelete, kMergeUp, kMergeDown, kInsert, kMove, kCopy, kCopySame};
    Run([&](pui::Dialog& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.page);
            Select(d, c.page);
            for (int id : all) {
                bool want = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
                EXPECT_EQ(d.Item(id).IsShown(), want) << id;
            }
            for (const auto& t : c.texts)
                EXPECT_EQ(d.GetItemText(t.first), t.second);
            EXPECT_EQ(d.Item(kGroup).IsShown(), c.page > 0);
            EXPECT_EQ(d.Item(kProps).IsEnabled(), c.page != 4);
        }
        Select(d, 4);
        EXPECT_FALSE(d.Item(kBreak).IsEnabled());
        d.Press(pui::kIdCancel);
    });

    // With shared questions allowed the copy buttons name the questions.
    List()->options |= 1u << 7;
    Run([&](pui::Dialog& d) {
        Select(d, 2);
        EXPECT_EQ(d.GetItemText(kCopy), "Copy page 2 using copied questions");
        EXPECT_TRUE(d.Item(kCopySame).IsShown());
        EXPECT_EQ(d.GetItemText(kCopySame), "Copy page 2 using same questions");
        // A copy stays pending until it is inserted or cancelled, and meanwhile the break button
        // serves as its cancel button.
        EXPECT_TRUE(d.Press(kCopy));
        EXPECT_EQ(d.GetItemText(kBreak), "Cancel Copy with New Questions");
        EXPECT_TRUE(d.Press(kBreak)); // cancels the pending copy
        EXPECT_TRUE(d.Press(kCopySame));
        EXPECT_EQ(d.GetItemText(kBreak), "Cancel Copy with Same Questions");
        EXPECT_FALSE(d.Item(kDelete).IsShown());
        Select(d, 1);
        EXPECT_EQ(d.GetItemText(kInsert), "Insert copied page 2 at beginning");
        d.Press(pui::kIdCancel);
    });
}

TEST_F(PageListTest, BreakAtTheSelectedTile) {
    AddQuestions(3);
    Paged({{1, 2, 3}});
    Tile_Select(Doc()->body, 2, 0, 1);
    Run([&](pui::Dialog& d) {
        EXPECT_EQ(d.Item(kList).GetCurSel(), 0);
        EXPECT_EQ(d.GetItemText(kBreak), "Break page 1 at the selected tile 2");
        EXPECT_TRUE(d.Press(kBreak));
        // The selected tile becomes the first of the new page: of tiles 1 to 3, page 1 keeps tile
        // 1 and the new page takes 2 and 3, and with them the finishing role.
        EXPECT_EQ(Rows(d, kList)[1], "P2 Untitled finishes: Tiles 2 to 3");
        EXPECT_EQ(d.Item(kList).GetCurSel(), 0);
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Layout(), (std::vector<std::string>{"Page 1:1+1", "Untitled:2+2"}));
    // A tile selected by its handle does not break a page.
    Tile_ClearSel(Doc()->body, 1);
    Tile_Select(Doc()->body, 3, 1, 1);
    Run([&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kBreak), "No tile selected to break a page");
        EXPECT_FALSE(d.Item(kBreak).IsEnabled());
        d.Press(pui::kIdCancel);
    });
}

TEST_F(PageListTest, MergesMovesAndCopies) {
    struct Case {
        const char* what;
        std::function<void(pui::Dialog&)> act;
        std::vector<std::string> layout;
        std::vector<std::string> labels; // the question of each tile afterwards
    };
    // press and then only build actions, which run once the dialog is open. They copy their
    // arguments with [=], since the parameters are gone by that time.
    auto press = [](int page, int id) {
        return [=](pui::Dialog& d) {
            Select(d, page);
            EXPECT_TRUE(d.Press(id));
        };
    };
    auto then = [](std::function<void(pui::Dialog&)> a, std::function<void(pui::Dialog&)> b) {
        return [=](pui::Dialog& d) {
            a(d);
            b(d);
        };
    };
    const std::vector<std::string> same = {"Q1", "Q2", "Q3", "Q4"};
    // The cases start from tiles 1 | 2 | 3, 4. A merge up on page 1 or a merge down on page 3
    // pulls in page 2, and the page acted on keeps its name. An insert goes in front of the
    // selected page. Page 4 is the add row, so a move there puts page 1 last, as tile 4. A newly
    // inserted page is empty: its first tile is 2 and its count 0.
    const Case cases[] = {
        {"merge up", press(1, kMergeUp), {"Page 1:1+2", "Page 3:3+2"}, same},
        {"merge down", press(3, kMergeDown), {"Page 1:1+1", "Page 3:2+3"}, same},
        {"move to the end",
         then(press(1, kMove), press(4, kInsert)),
         {"Page 2:1+1", "Page 3:2+2", "Page 1:4+1"},
         {"Q2", "Q3", "Q4", "Q1"}},
        {"copy of a named page",
         then(press(2, kCopy), press(1, kInsert)),
         {"Copy of Page 2:1+1", "Page 1:2+1", "Page 2:3+1", "Page 3:4+2"},
         {"Copy of Q2", "Q1", "Q2", "Q3", "Q4"}},
        {"insert",
         press(2, kInsert),
         {"Page 1:1+1", "Untitled:2+0", "Page 2:2+1", "Page 3:3+2"},
         same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshQuestions(4);
        Paged({{1}, {2}, {3, 4}});
        Run([&](pui::Dialog& d) {
            c.act(d);
            d.Press(pui::kIdOk);
        });
        EXPECT_EQ(Layout(), c.layout);
        std::vector<std::string> labels;
        for (auto t : Tiles())
            labels.push_back(Label(t.first));
        EXPECT_EQ(labels, c.labels);
        // Every tile lies on the page whose entry holds it.
        for (int p = 1; p <= Pages()->pages; p++) {
            const PAGE_ENTRY* e = PageList_GetPage(Pages(), p);
            for (int n = e->firstTile; n < e->firstTile + e->tileCount; n++)
                EXPECT_EQ(Tile_GetPageOf(Doc()->body, n), p);
        }
    }

    // A move onto its own place or the next one offers no destination; an
    // insert there (as a click that gets through) ends the move and keeps
    // the pages.
    FreshQuestions(4);
    Paged({{1}, {2}, {3, 4}});
    const auto before = Layout();
    Run([&](pui::Dialog& d) {
        // An insert goes in front of the selected page, so putting page 2 before page 3 would
        // leave it where it is. The first round has to end its move, because the second one
        // presses kMove again.
        for (int target : {2, 3}) {
            Select(d, 2);
            ASSERT_TRUE(d.Press(kMove));
            Select(d, target);
            EXPECT_EQ(d.GetItemText(kInsert), "Select destination for moving page 2");
            EXPECT_FALSE(d.Item(kInsert).IsEnabled());
            d.Dispatch(pui::Event{pui::Notify::Clicked, kInsert});
            EXPECT_TRUE(d.Item(kMove).IsShown());
            EXPECT_EQ(d.GetItemText(kBreak), "No tile selected to break a page");
        }
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Layout(), before);

    // An untitled page's copy stays "Untitled"; a copy made with the same
    // questions asks them again.
    FreshQuestions(4);
    Paged({{1}, {2}});
    std::strcpy(Doc_GetPage(Doc(), 2)->name, "Untitled");
    List()->options |= 1u << 7;
    Run([&](pui::Dialog& d) {
        Select(d, 2);
        d.Press(kCopySame);
        Select(d, 3);
        EXPECT_EQ(d.GetItemText(kInsert), "Insert copied page 2 at end");
        d.Press(kInsert);
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Layout(), (std::vector<std::string>{"Page 1:1+1", "Untitled:2+1", "Untitled:3+1"}));
    // The copied tile is the third. It points to question 2 itself, not to a "Copy of Q2" as in
    // the table above.
    EXPECT_EQ(Tiles()[2].first, 2);
    EXPECT_EQ(Qst_Count(Store()), 2);
}

TEST_F(PageListTest, DeleteAsksAndTheOnlyPageStays) {
    AddQuestions(3);
    Paged({{1, 2, 3}});
    // The list dialog is queued first, then the box that kDelete opens while the list is still
    // running. Shown() has the same order: index 0 is the list and 1 the box.
    script.Dialog(1442, [](pui::TopWnd& w) {
        Select(*w.AsDialog(), 1);
        w.Press(kDelete);
        w.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk);
    Page_RunListDlg(Frame(), 1);
    EXPECT_EQ(script.Shown()[1].text,
              "You asked to delete the only page in the survey which is not permitted");
    EXPECT_EQ(script.Shown()[1].caption, "Page Delete");
    EXPECT_EQ(Doc()->body->count, 3);

    Paged({{1}, {2}, {3}});
    // Cancel has to come first. It leaves all three pages for the second round, which deletes page
    // 2, so that the tile of page 3 moves from number 3 to 2.
    for (int answer : {pui::kIdCancel, pui::kIdOk}) {
        const size_t shown = script.Shown().size();
        script.Dialog(1442, [](pui::TopWnd& w) {
            Select(*w.AsDialog(), 2);
            w.Press(kDelete);
            w.Press(pui::kIdOk);
        });
        script.MsgBox(answer);
        Page_RunListDlg(Frame(), 1);
        EXPECT_EQ(script.Shown()[shown + 1].text,
                  "You asked to delete page 2.  This will remove the page and all of its tiles.");
        EXPECT_EQ(script.Shown()[shown + 1].icon, 0x20);
    }
    EXPECT_EQ(Layout(), (std::vector<std::string>{"Page 1:1+1", "Page 3:2+1"}));
    EXPECT_EQ(Doc()->body->count, 2);
}

TEST_F(PageListTest, CancelLeavesTheDocumentAndOkIsOneUndoStep) {
    AddQuestions(4);
    Paged({{1}, {2}, {3, 4}});
    const auto layout = Layout();
    const auto tiles = Tiles();
    // Whatever the setup put on the undo stack is dropped, so that a step found later comes from
    // the dialog.
    Undo_Clear(Undo_GetStack());
    // The page numbers depend on the steps before them. From 1 | 2 | 3, 4 the merge gives 1, 2 |
    // 3, 4 and the insert gives 1, 2 | empty | 3, 4. Page 4 is then the add row again, so the move
    // gives empty | 3, 4 | 1, 2, and the copy of 3, 4 goes to the front.
    auto edits = [](pui::Dialog& d) {
        Select(d, 1);
        d.Press(kMergeUp);
        Select(d, 2);
        d.Press(kInsert);
        Select(d, 1);
        d.Press(kMove);
        Select(d, 4);
        d.Press(kInsert);
        Select(d, 2);
        d.Press(kCopy);
        Select(d, 1);
        d.Press(kInsert);
    };
    Run([&](pui::Dialog& d) {
        edits(d);
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Layout(), layout);
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));

    Run([&](pui::Dialog& d) {
        edits(d);
        d.Press(pui::kIdOk);
    });
    EXPECT_NE(Layout(), layout);
    char text[64];
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), text));
    EXPECT_NE(std::string(text).find("Page edits"), std::string::npos) << text;
    // A single undo has to take back the merge, the insert, the move and the copy together.
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(Layout(), layout);
}

TEST_F(PageListTest, PropertiesAreWrittenBackOnOk) {
    AddQuestions(2);
    Paged({{1}, {2}});
    // The dialogs nest: kProps opens 1443 for page 2 and 1464 for the pausing page while the list
    // is still running, so they are queued in that order.
    script.Dialog(1442, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        Select(d, 2);
        d.Press(kProps);
        EXPECT_EQ(Rows(d, kList)[1], "P2 Renamed finishes: Tile 2 only");
        Select(d, -2);
        d.Press(kProps);
        EXPECT_EQ(Rows(d, kList)[4], "Auto Page: Pausing disabled");
        d.Press(pui::kIdOk);
    });
    script.Dialog(1443, [](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(4915), "Page 2");
        w.AsDialog()->Item(4915).Type("  Renamed  ");
        w.Press(pui::kIdOk);
    });
    script.Dialog(1464, [](pui::TopWnd& w) {
        // Pressing 4999 disables the pausing page at once, so closing this dialog with Cancel does
        // not take it back.
        w.Press(4999);
        w.Press(pui::kIdCancel);
    });
    Page_RunListDlg(Frame(), 1);
    EXPECT_STREQ(Doc_GetPage(Doc(), 2)->name, "Renamed");
    EXPECT_TRUE(Doc()->qstnr->web->flagsA & (1u << 28));
}

TEST_F(PageListTest, DocumentCommandsFollowTheirEnableRules) {
    AddQuestions(2);
    Paper({{1, 2}});
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
    EXPECT_FALSE(Frame()->QueryCommand(33104).enabled);
    EXPECT_TRUE(Frame()->QueryCommand(33039).enabled);
    Paged({{1}, {2}});
    EXPECT_TRUE(Frame()->QueryCommand(33104).enabled);
    // Both entries have to be used up by the two commands below; a command that opened no dialog
    // would leave Pending above 0.
    script.Dialog(1442, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    script.Dialog(1346, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    EXPECT_TRUE(Frame()->RunCommand(33104));
    EXPECT_TRUE(Frame()->RunCommand(33039));
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(List()->nesting, 0);

    PROJ_ACCESS* a = Proj_Access(Proj_Get());
    // The lock disables both commands. It is taken off again before Reset, so that the last check
    // depends on the missing tiles and not on the lock.
    Proj_SetLock(a, 1, 1);
    EXPECT_FALSE(Frame()->QueryCommand(33104).enabled);
    EXPECT_FALSE(Frame()->QueryCommand(33039).enabled);
    Proj_SetLock(a, 1, 0);
    Reset(1);
    EXPECT_FALSE(Frame()->QueryCommand(33039).enabled); // no tiles
}

} // namespace
