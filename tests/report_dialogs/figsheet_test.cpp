/*
 * Drives the figure sheet through its popup commands and checks what is left behind in the figure
 * list, the report's tiles and the undo stack. A test that opens the sheet first queues a script
 * with OnSheet, then the answers to whatever appears on top of the sheet, and only then calls
 * RunCommand, which runs the sheet to its end. Scripts work on the sheet's own work figure; Finish
 * or OK stores it, while a sheet left open is cancelled by the fixture and must change nothing.
 * Later tests cover the question page, stub lists, number bins, layout after a save and when the
 * commands are enabled.
 */
#include "figsheet_fixture.h"

#include "project/projfile.h"
#include "project/projhist.h"
#include "render/fmt_driver.h"
#include "resources/grid_pictures.h"
#include "tiles/tile_access.h"

namespace {

// Takes head by value, so appending leaves the caller's list alone. The tests use it to put the
// General page, 1240, before the pages that Built finds.
std::vector<int> With(std::vector<int> head, const std::vector<int>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The type buttons of the General page. The tests below show 2325 as Text, 2318 as Table, 2320 as
// Bar Graph and 2323 as Pie Chart.
const int kTypeButtons[] = {2325, 2318, 2322, 2320, 2323, 2324, 2331, 2326, 2329};

} // namespace

TEST_F(FigSheetTest, InsertIsAWizardOfTheGeneralPageUntilATypeIsChosen) {
    const int figs = Figures(), tiles = Tiles();
    OnSheet([&](CFigDlg& s) {
        EXPECT_TRUE(s.IsWizard());
        // Command 32934 gives no type, so the wizard has nothing to show beyond General, and
        // neither Back nor Finish can be used.
        EXPECT_EQ(PageIds(s), std::vector<int>{1240});
        EXPECT_EQ(s.GetText(), "Figure Definition");
        for (int id : kTypeButtons)
            EXPECT_EQ(Page(s).IsItemChecked(id), 0) << id;
        EXPECT_FALSE(s.Item(pui::kIdWizBack).IsEnabled());
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        // Refused with a message box because no type is chosen; the box is answered by the MsgBox
        // queued after the script.
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(ActiveId(s), 1240);

        // The pages follow the button at once; the figure takes the type
        // when the page is left.
        Page(s).Press(2323);
        EXPECT_EQ(PageIds(s), With({1240}, Built(s, {FIGPG_FOR_QGS, FIGPG_CROSSBY, FIGPG_LAYOUT_PIE,
                                                     FIGPG_CAPTION})));
        EXPECT_EQ(s.GetText(), "Pie Chart Figure");
        // The title and page list already follow the Pie button, but the work figure still has
        // type 0 until Next leaves General.
        EXPECT_EQ(s.WorkType(), 0);
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_PIE);
        EXPECT_EQ(ActiveId(s), 1255);
        EXPECT_TRUE(s.Item(pui::kIdWizBack).IsEnabled());
        // Cancel with the changes made.
    });
    script.MsgBox(pui::kIdOk);
    ASSERT_TRUE(Frame()->RunCommand(32934));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Need to chose a figure type."});
    ASSERT_GE(script.Shown().size(), 2u);
    // Request 0 is the sheet itself and request 1 the box it raised, hence the size check before
    // indexing.
    EXPECT_EQ(script.Shown()[1].caption, "Figure");
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
    // The fixture's Escape ended the sheet after a type had been taken over, and still no figure,
    // tile or undo step may remain.
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(FigSheetTest, APresetTypeStartsAfterGeneralAndFinishCommitsOnce) {
    const int figs = Figures(), tiles = Tiles();
    OnSheet([&](CFigDlg& s) {
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        // General stays in the wizard as page 0, but a command that already names the type opens
        // on the page after it.
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(ActiveId(s), 1255);
        EXPECT_EQ(s.GetText(), "Table Figure");
        EXPECT_EQ(PageIds(s),
                  With({1240}, Built(s, {FIGPG_FOR_QGS, FIGPG_STAT_TBL_TXT, FIGPG_CROSSBY,
                                         FIGPG_LAYOUT_TBL, FIGPG_CAPTION})));
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        s.Press(pui::kIdWizFinish);
        EXPECT_TRUE(s.Committed());
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));
    ASSERT_EQ(Figures(), figs + 1);
    EXPECT_EQ(Tiles(), tiles + 1);
    EXPECT_EQ(Figure(figs + 1)->type, FIG_TYPE_TABLE);
    EXPECT_EQ(UndoText(), "&Undo Figure Insert\tCtrl+Z");
    // One undo has to take out the figure and its tile together. The fixture cleared the stack in
    // SetUp, so nothing may be left to undo afterwards.
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(FigSheetTest, SwitchingTypesBringsBackWhatWasSetForATypeAndCancelKeepsNothing) {
    const int figs = Figures(), tiles = Tiles();
    OnSheet([&](CFigDlg& s) {
        // A marker in the Table's tile settings; it is looked for again after the type has gone to
        // Bar Graph and back.
        Fig_SetK7Value72(s.WorkTile(), 1234);
        ASSERT_TRUE(GoTo(s, 1240));
        Page(s).Press(2320);
        // Still a Table here although the title and pages are those of a Bar Graph; the Next below
        // makes the change and gives the work tile the matching kind.
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        EXPECT_EQ(s.GetText(), "Bar Graph Figure");
        EXPECT_EQ(PageIds(s), With({1240}, Built(s, {FIGPG_FOR_QGS, FIGPG_STAT_BAR, FIGPG_CROSSBY,
                                                     FIGPG_LAYOUT_BAR, FIGPG_CAPTION})));
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_BAR);
        EXPECT_EQ(Tile_GetKind(s.WorkTile()), Fig_TypeTileKind(FIG_TYPE_BAR));
        ASSERT_TRUE(GoTo(s, 1240));
        Page(s).Press(2318);
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        // The Table's own tile settings were kept while the figure was a Bar Graph, so the marker
        // is back.
        EXPECT_EQ(Fig_GetK7Value72(s.WorkTile()), 1234);
        // Leaving General with the type it has changes nothing.
        TILE_REF* tile = s.WorkTile();
        ASSERT_TRUE(GoTo(s, 1240));
        s.Press(pui::kIdWizNext);
        // Compares addresses, so even an equal tile built anew would fail.
        EXPECT_EQ(s.WorkTile(), tile);
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(FigSheetTest, ALineGraphOfGroupsInAWizardLosesTheGeneralPage) {
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(s.WorkType(), FIG_TYPE_LINE);
        // Sets the flag directly and then calls SwitchLineMode, which rebuilds the pages from it;
        // the flag has to be set first.
        s.Work()->flags |= FIG_LINE_GROUPS;
        s.SwitchLineMode();
        std::vector<int> want = Built(s, {FIGPG_FOR_LINECG, FIGPG_LAYOUT_LINE, FIGPG_CAPTION});
        if (want.empty()) want = {1240}; // nothing to go to yet
        EXPECT_EQ(PageIds(s), want);
        // With General gone the group lines page moves to index 0, and the sheet must stand on it.
        EXPECT_EQ(s.GetActiveIndex(), 0);
    });
    ASSERT_TRUE(Frame()->RunCommand(33072));
}

TEST_F(FigSheetTest, EditsOpenOnTheRememberedPageAndModifyChangesTheFigure) {
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        s.Press(pui::kIdWizFinish);
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));
    const int fig = Figures();
    ASSERT_GT(fig, 0);
    // The insert was finished on the last page, yet the remembered page is 1, so finishing a
    // wizard does not carry its page over to the next edit.
    EXPECT_EQ(CFigDlg::RememberedPage(), 1);
    ASSERT_TRUE(Frame()->QueryCommand(32883).enabled);
    // Drops the insert's undo step, so that the edit's step is the only one that can be on the
    // stack below.
    Undo_Clear(Undo_GetStack());

    // An edit is a tabbed sheet on page 1; OK commits once, for the page
    // that is active.
    OnSheet([&](CFigDlg& s) {
        EXPECT_FALSE(s.IsWizard());
        EXPECT_EQ(s.Mode(), 2);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        EXPECT_FALSE(s.Item(pui::kIdApply).IsShown());
        // Changes the type on General and presses OK without leaving the page, so OK itself has to
        // take over what the active page holds.
        ASSERT_TRUE(s.SetActivePage(0));
        Page(s).Press(2325);
        s.Press(pui::kIdOk);
        EXPECT_TRUE(s.Committed());
    });
    ASSERT_TRUE(Frame()->RunCommand(32883));
    EXPECT_EQ(Figures(), fig);
    EXPECT_EQ(Figure(fig)->type, FIG_TYPE_TEXT);
    EXPECT_EQ(CFigDlg::RememberedPage(), 0);
    EXPECT_EQ(UndoText(), "&Undo Figure Edit\tCtrl+Z");
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Figure(fig)->type, FIG_TYPE_TABLE);
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));

    // The page an edit was cancelled on is where the next edit opens, when
    // the figure has that page.
    OnSheet([](CFigDlg& s) {
        // The last edit ended on page 0, but an edit still opens on page 1; a remembered 0 is not
        // used as the opening page.
        EXPECT_EQ(s.GetActiveIndex(), 1);
        ASSERT_TRUE(s.SetActivePage(s.GetPageCount() - 1));
    });
    ASSERT_TRUE(Frame()->RunCommand(32883));
    const int last = CFigDlg::RememberedPage();
    // Expects the page the cancelled edit was on, or page 1 if 0 was remembered.
    OnSheet([&](CFigDlg& s) { EXPECT_EQ(s.GetActiveIndex(), last > 0 ? last : 1); });
    ASSERT_TRUE(Frame()->RunCommand(32883));
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(FigSheetTest, ABarFigureCrosstabbedByAGroupOpensAsABarOfThatGroup) {
    const int g = AddGroup("Pair", {1, 2});
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        s.Press(pui::kIdWizFinish);
    });
    ASSERT_TRUE(Frame()->RunCommand(33046));
    const int fig = Figures();
    ASSERT_GT(fig, 0);
    struct CASE {
        // A nonzero value here is expected to leave an own banner in the work figure, and 0 to
        // leave none.
        int formSel;
        bool whole;
    };
    for (CASE c : {CASE{0, true}, CASE{4, false}}) {
        // Fetched anew for each case, and the group is set as the crosstab again, so the second
        // case does not build on what the first sheet did.
        FIGURE* f = Figure(fig);
        f->item.stat.stats = 0x20;
        ASSERT_EQ(Fig_SetGroupAsXtab(f, g, c.formSel, c.whole), 0);
        OnSheet([&](CFigDlg& s) {
            FIGURE* w = s.Work();
            // The stored figure has the group as its crosstab; on opening, the sheet turns it
            // round so that the group is the item. Whole groups read 1 in the flags field at bit
            // 7, the others 2.
            EXPECT_EQ(w->item.item, GroupRef(g));
            EXPECT_EQ((w->item.flags & FIGITEM_GROUP_AS) >> 7, c.whole ? 1u : 2u);
            if (c.formSel) {
                ASSERT_NE(Val(w->ownBanner), nullptr);
                // Once the group has moved to the item, the banner's first entry is a filter that
                // names no part.
                EXPECT_EQ(BannerItem_Kind(&w->ownBanner->items[0]), BANNER_KIND_FILTER);
                EXPECT_EQ(w->ownBanner->items[0].part1, 0);
            } else {
                EXPECT_EQ(Val(w->ownBanner), nullptr);
            }
        });
        ASSERT_TRUE(Frame()->RunCommand(32883));
    }
}

TEST_F(FigSheetTest, TheGeneralPageShowsTheSamplePictureOfTheChosenType) {
    for (int t = 1; t <= 10; ++t) {
        const pui::Image* pic = Res_DibFile(FigDlg_SamplePicture(t));
        ASSERT_NE(pic, nullptr) << t;
        EXPECT_FALSE(pic->Empty());
    }
    EXPECT_STREQ(FigDlg_SamplePicture(0), "");
    // A missing picture leaves the frame white inside its edge.
    const pui::Image blank = Res_FramedPicture(20, 10, 0xFF000000u, nullptr);
    EXPECT_EQ(blank.argb[0], 0xFF000000u);
    // Pixels lie row by row, so 5 * 20 + 5 = 105 is column 5 of row 5, well inside the 20 by 10
    // picture, while index 0 is its corner.
    EXPECT_EQ(blank.argb[size_t(5 * 20 + 5)], 0xFFFFFFFFu);
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, 1240));
        // Command 33046 presets the Bar Graph, so its button 2320 must be the one that is checked.
        for (int id : kTypeButtons)
            EXPECT_EQ(Page(s).IsItemChecked(id), id == 2320 ? 1 : 0) << id;
    });
    ASSERT_TRUE(Frame()->RunCommand(33046));
}

// ==== The question page ====

namespace {

// A stub list of the questions given, made as the stub items dialog makes one.
constexpr int kQst = 3426, kGrp = 3427, kStubList = 3428, kList = 2461, kAsXtab = 4388;

} // namespace

TEST_F(FigSheetTest, AStubListIsKeptAsideWhereTheTypeHasNoneAndComesBack) {
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(ActiveId(s), 1255);
        // The work figure takes over the list that StubsOf allocates.
        s.Work()->stubs = StubsOf({1, 3});
        // The Table's page shows it; a question and back give the same list.
        ASSERT_TRUE(GoTo(s, 1240));
        // The question page was already open when the list was written, so going to General and
        // back makes it read the figure again.
        ASSERT_TRUE(GoTo(s, 1255));
        pui::Dialog& p = Page(s);
        EXPECT_TRUE(p.Item(kStubList).IsShown());
        EXPECT_EQ(p.IsItemChecked(kStubList), 1);
        EXPECT_EQ(p.IsItemChecked(kQst), 0);
        EXPECT_EQ(Rows(p, kList), (std::vector<std::string>{"Q1: Q1", "Q3: Q3"}));
        EXPECT_EQ(s.CurItemNum(), 1);
        // The address is kept to show that the list is moved and not copied: it is either in
        // Work()->stubs or in SavedStubs(), and the other is null.
        FIG_ITEM_LIST* list = s.Work()->stubs;
        p.Press(kQst);
        EXPECT_EQ(Val(s.Work()->stubs), nullptr);
        EXPECT_EQ(Val(s.SavedStubs()), list);
        EXPECT_EQ(Rows(p, kList).size(), 3u);
        p.Press(kStubList);
        EXPECT_EQ(Val(s.Work()->stubs), list);
        EXPECT_EQ(Val(s.SavedStubs()), nullptr);
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));

    // A Bar Graph (say, of an older file) that carries a stub list: its page
    // keeps the list aside and the figure is stored without it.
    OnSheet([&](CFigDlg& s) {
        s.Work()->stubs = StubsOf({1, 3});
        ASSERT_TRUE(GoTo(s, 1240));
        // Opening the question page of a Bar Graph is enough to move the list of two items aside;
        // no button is pressed for it.
        ASSERT_TRUE(GoTo(s, 1255));
        EXPECT_FALSE(Page(s).Item(kStubList).IsShown());
        EXPECT_EQ(Val(s.Work()->stubs), nullptr);
        ASSERT_NE(Val(s.SavedStubs()), nullptr);
        EXPECT_EQ(s.SavedStubs()->count, 2);
        EXPECT_EQ(Page(s).IsItemChecked(kQst), 1);
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        s.Press(pui::kIdWizFinish);
    });
    ASSERT_TRUE(Frame()->RunCommand(33046));
    ASSERT_GT(Figures(), 0);
    const FIGURE* f = Figure(Figures());
    EXPECT_EQ(f->type, FIG_TYPE_BAR);
    EXPECT_EQ(Val(f->stubs), nullptr);
}

TEST_F(FigSheetTest, TheQuestionPageWritesTheChosenItem) {
    const int g = AddGroup("Pair", {1, 2});
    struct CASE {
        int command;         // the popup's figure kind
        bool groupAsXtab;    // the group is offered as the crosstab
        uint32_t statistics; // what the item stores, ~0 for whatever it had
    };
    // Text does not offer a group as the crosstab. Pie Chart and Stacked Bars must end with the
    // statistics 0x40000, while for the first two rows that check is skipped.
    const CASE cases[] = {
        {33043, false, ~0u},     // Text
        {33044, true, ~0u},      // Table
        {33047, true, 0x40000u}, // Pie Chart
        {33050, true, 0x40000u}, // Stacked Bars
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.command);
        OnSheet([&](CFigDlg& s) {
            pui::Dialog& p = Page(s);
            ASSERT_EQ(p.TemplateId(), 1255);
            EXPECT_EQ(p.IsItemChecked(kQst), 1);
            EXPECT_EQ(Rows(p, kList), (std::vector<std::string>{"Q1: Q1", "Q2: Q2", "Q3: Q3"}));
            EXPECT_EQ(s.Work()->item.item, 1);
            ChooseData(p, kList, 2);
            // The choice reaches the work figure at once, without leaving the page.
            EXPECT_EQ(s.Work()->item.item, 2);
            p.Press(kGrp);
            EXPECT_EQ(Rows(p, kList), std::vector<std::string>{"G1: Pair"});
            // Switching to groups picks the first one by itself. The same field holds plain
            // numbers for questions and a GroupRef for groups.
            EXPECT_EQ(s.Work()->item.item, GroupRef(g));
            EXPECT_EQ(p.Item(kAsXtab).IsShown(), c.groupAsXtab);
            if (s.WorkType() == FIG_TYPE_PIE || s.WorkType() == FIG_TYPE_STACKED_BAR)
                EXPECT_FALSE(p.Item(3926).IsShown());
            ASSERT_TRUE(GoTo(s, PageIds(s).back()));
            s.Press(pui::kIdWizFinish);
        });
        ASSERT_TRUE(Frame()->RunCommand(c.command));
        // Each pass adds a figure, so the highest number is the one just made.
        const FIGURE* f = Figure(Figures());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->item.item, GroupRef(g));
        if (c.statistics != ~0u) EXPECT_EQ(f->item.stat.stats, c.statistics);
    }
}

TEST_F(FigSheetTest, AGroupUsedAsTheCrosstabBecomesTheOwnBanner) {
    const int g = AddGroup("Pair", {1, 2});
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        p.Press(kGrp);
        // Moves the group out of the item: the figure is stored with item 0 and an own banner
        // whose first entry names the whole group.
        p.Press(kAsXtab);
        EXPECT_EQ(p.IsItemChecked(3926), 1);
        EXPECT_FALSE(p.Item(3927).IsShown());
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        s.Press(pui::kIdWizFinish);
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));
    const FIGURE* f = Figure(Figures());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->item.item, 0);
    ASSERT_NE(Val(f->ownBanner), nullptr);
    EXPECT_EQ(BannerItem_Kind(&f->ownBanner->items[0]), BANNER_KIND_GROUP);
    EXPECT_EQ(f->ownBanner->items[0].part1, GroupRef(g));
    EXPECT_TRUE(f->ownBanner->flags & BANNER_WHOLE_GROUP);
}

TEST_F(FigSheetTest, WithoutQuestionsTheItemNamesNone) {
    // Deletes from the highest number down until the store is empty, so renumbering after a delete
    // does not matter.
    while (Qst_Count(Store()) > 0)
        Qst_Delete(Store(), Qst_Count(Store()));
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        EXPECT_EQ(p.Item(kList).GetCount(), 0);
        EXPECT_EQ(s.Work()->item.item, 0);
        EXPECT_EQ(s.CurItemScale(), 0);
        // No item: the binning controls are all hidden.
        EXPECT_FALSE(p.Item(3425).IsShown());
        // The page can be left although there is no item to choose.
        s.Press(pui::kIdWizNext);
        EXPECT_NE(ActiveId(s), 1255);
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));
}

TEST_F(FigSheetTest, NewStubItemsStartFromTheStatisticsTheListShares) {
    FIGURE f;
    Fig_Init(&f);
    uint32_t w[2];
    // Word 0 receives the statistics. Word 1 holds the boxes in its low byte and, as the values
    // below show, spare[0] in the byte above.
    FigQgs_DefaultStubWords(&f, w); // nothing chosen anywhere
    EXPECT_EQ(w[0], 0x40020u);
    EXPECT_EQ(w[1], 0x11u);
    f.item.stat.stats = 0x80;
    f.item.stat.boxes = 0x23;
    FigQgs_DefaultStubWords(&f, w);
    EXPECT_EQ(w[0], 0x80u);
    EXPECT_EQ(w[1] & 0xFF, 0x23u);
    // With a list present its shared values win over the figure's own item, so 0x80 gives way to
    // 0x10.
    f.stubs = StubsOf({1, 2});
    f.stubs->items[0].stat.stats = f.stubs->items[1].stat.stats = 0x10;
    f.stubs->items[0].stat.boxes = f.stubs->items[1].stat.boxes = 0x31;
    f.stubs->items[0].stat.spare[0] = 7;
    FigQgs_DefaultStubWords(&f, w);
    EXPECT_EQ(w[0], 0x10u);
    // The first item's spare[0] of 7 shifted up by 8 bits gives 0x700, and the shared boxes 0x31
    // make it 0x731.
    EXPECT_EQ(w[1], 0x731u);
    f.stubs->items[1].stat.stats = 0x20; // they differ
    FigQgs_DefaultStubWords(&f, w);
    EXPECT_EQ(w[0], 0x40020u);
    // Once the statistics differ, both they and the boxes return to the defaults, although the
    // boxes are still equal; the 7 stays, which gives 0x711.
    EXPECT_EQ(w[1], 0x711u);
    // f is a local record outside the project, so the list it was given has to be released here.
    Fig_FreeContents(&f);
}

// ==== From the wizard to the page ====

TEST_F(FigSheetTest, ATableInsertedByTheWizardIsLaidOutAfterTheSaveAndUndoTakesItOut) {
    const std::string path = DataDir() + "/figures.zq5";
    ASSERT_EQ(Proj_SaveAs(path.c_str(), nullptr, 0, 0), 1);
    const int figs = Figures(), tiles = Tiles();
    // Run twice, before and after the undo; both runs must end with the same counts, which shows
    // that the undo left nothing behind.
    auto insert = [&] {
        OnSheet([](CFigDlg& s) {
            ChooseData(Page(s), 2461, 2);
            ASSERT_TRUE(GoTo(s, PageIds(s).back()));
            s.Press(pui::kIdWizFinish);
        });
        ASSERT_TRUE(Frame()->RunCommand(33044));
        ASSERT_EQ(Figures(), figs + 1);
        ASSERT_EQ(Tiles(), tiles + 1);
    };
    insert();
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
    insert();

    TILE_REF t{};
    // Searches the report's tiles for the new figure and leaves t on the tile found, so the checks
    // on t hold only after this has returned true.
    auto figTile = [&] {
        for (int n = 1; n <= Tiles(); ++n)
            if (Tile_GetRef(Rpt()->body, &t, n, nullptr) && Fig_GetTileFigNum(&t) == figs + 1)
                return true;
        return false;
    };
    ASSERT_TRUE(figTile());
    EXPECT_EQ(Tile_GetKind(&t), TILE_KIND_FIG_TABLE);
    EXPECT_EQ(Figure(figs + 1)->item.item, 2);

    // The report waits for the save; then its figure is laid out.
    ASSERT_EQ(Proj_SaveAs(path.c_str(), nullptr, 0, 0), 1);
    // The save must have cleared the structure change before formatting, since the report's figure
    // is laid out only after that.
    EXPECT_FALSE(Proj_IsChanged(PROJ_CHG_STRUCT));
    Fmt_FormatDoc(Rpt(), 1);
    // Finds the tile again, so that t shows its state after formatting. Update flags and problem
    // must both be 0.
    ASSERT_TRUE(figTile());
    EXPECT_EQ(Tile_GetUpdFlags(&t), 0);
    EXPECT_EQ(Fig_GetTileProblem(&t), 0);
}

// Every page of every figure type shows its texts whole (ZQ_DLGSHOT_DIR
// keeps a picture of each).
TEST_F(FigSheetTest, EveryPageOfEveryTypeShowsItsTextsWhole) {
    const int kinds[] = {33043, 33044, 33045, 33046, 33072, 33047, 33050, 33049, 33048};
    for (int command : kinds) {
        // The real page count is known only inside the sheet, so it starts at 1 to get the first
        // run, which then sets it. Each page gets a sheet run of its own.
        int pages = 1;
        for (int k = 0; k < pages; ++k) {
            OnSheet([&](CFigDlg& s) {
                pages = s.GetPageCount();
                ASSERT_TRUE(s.SetActivePage(k));
                for (const pui::TextMisfit& m : pui::FindTextMisfits(s))
                    ADD_FAILURE() << command << " page " << m.dialogId << " control " << m.controlId
                                  << " \"" << m.text << "\"";
            });
            ASSERT_TRUE(Frame()->RunCommand(command));
        }
    }
}

TEST_F(FigSheetTest, NumberBinsNeedAPositiveWidthBeforeThePageIsLeft) {
    const int q = AddQ("Age", ScaleOf(SC_NUMBERS));
    ASSERT_GT(q, 0);
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        EXPECT_EQ(s.HelpContext(), 435);
        ChooseData(p, kList, q);
        ASSERT_TRUE(p.Item(3421).IsShown());
        p.Press(3421);
        // Pressing the number bins button gives a width of 1 to start with and sets bit 19 of the
        // item's flags.
        EXPECT_EQ(s.CurItem()->bins.bin, 1.0f);
        EXPECT_TRUE(s.CurItem()->flags & (1u << 19));
        // An empty width has its own message, while 0 and -2 share the one about a positive
        // number; each keeps the page open.
        for (const char* width : {"", "0", "-2"}) {
            p.Item(3422).SetText(width);
            s.Press(pui::kIdWizNext);
            EXPECT_EQ(ActiveId(s), 1255) << width;
        }
        p.Item(3422).SetText("2.5");
        s.Press(pui::kIdWizNext);
        EXPECT_NE(ActiveId(s), 1255);
        // The typed width is in the figure once Next has been accepted.
        EXPECT_EQ(s.Work()->item.bins.bin, 2.5f);
    });
    // One answer for each refused width; the accepted 2.5 raises no box.
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    ASSERT_TRUE(Frame()->RunCommand(33044));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Must specify a width for each number bin",
                                                 "Number bin width must be a positive number",
                                                 "Number bin width must be a positive number"}));
}

TEST_F(FigSheetTest, EditItemListMakesTheStubListWithTheDefaultStatistics) {
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        p.Press(kStubList);
        EXPECT_TRUE(p.Item(3326).IsShown());
        EXPECT_EQ(p.Item(kList).GetCount(), 0);
        // Opens the stub items dialog on top of the sheet and returns when that closes, so the
        // list can be checked on the next line.
        p.Press(3326);
        ASSERT_NE(Val(s.Work()->stubs), nullptr);
        ASSERT_EQ(s.Work()->stubs->count, 2);
        EXPECT_EQ(Rows(p, kList), (std::vector<std::string>{"Q1: Q1", "Q3: Q3"}));
        EXPECT_EQ(s.CurItemNum(), 1);
        for (int k = 0; k < 2; ++k) {
            // The new items get 0x40020 and 0x11, the words FigQgs_DefaultStubWords gives for a
            // figure with nothing chosen.
            EXPECT_EQ(s.Work()->stubs->items[k].stat.stats, 0x40020u) << k;
            EXPECT_EQ(s.Work()->stubs->items[k].stat.boxes, 0x11u) << k;
        }
    });
    // Answers the dialog that the script above opens: picks Q1 and Q3, adds them together and
    // confirms, leaving Q2 out.
    script.Dialog(CStubItems::kTemplateId, [](pui::TopWnd& w) {
        pui::Control& pick = w.AsDialog()->Item(CStubItems::kPick);
        for (const char* t : {"Q1: Q1", "Q3: Q3"})
            pick.Choose(pick.FindStringExact(t));
        w.Press(CStubItems::kAdd);
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(33044));
}

TEST_F(FigSheetTest, TheFigureCommandsFollowTheFigureInsertionRule) {
    const int commands[] = {32934, 33043, 33044, 33045, 33046, 33072, 33047, 33050, 33049, 33048};
    // Checks the whole set of insert commands at once and names the id of one that differs.
    auto enabled = [&](bool want) {
        for (int id : commands)
            EXPECT_EQ(Frame()->QueryCommand(id).enabled, want) << id;
    };
    enabled(true); // the report in the tile view with an empty body
    // View mode, active document and lock are each broken alone and then put back, so a rule that
    // ignores one of them fails at its own step.
    Rpt()->viewMode = 1;
    enabled(false);
    Rpt()->viewMode = 2;
    List()->activeDoc = 1; // the questionnaire
    enabled(false);
    List()->activeDoc = int16_t(rpt);
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 3, 1));
    enabled(false);
    Proj_SetLock(Proj_Access(Proj_Get()), 3, 0);
    // Enabled again once the lock is off, so the state is worked out anew at each query.
    enabled(true);
}
