#include "figsheet_fixture.h"

#include "resources/grid_pictures.h"

namespace {

std::vector<int> With(std::vector<int> head, const std::vector<int>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const int kTypeButtons[] = {2325, 2318, 2322, 2320, 2323, 2324, 2331, 2326, 2329};

} // namespace

TEST_F(FigSheetTest, InsertIsAWizardOfTheGeneralPageUntilATypeIsChosen) {
    const int figs = Figures(), tiles = Tiles();
    OnSheet([&](CFigDlg& s) {
        EXPECT_TRUE(s.IsWizard());
        EXPECT_EQ(PageIds(s), std::vector<int>{1240});
        EXPECT_EQ(s.GetText(), "Figure Definition");
        for (int id : kTypeButtons)
            EXPECT_EQ(Page(s).IsItemChecked(id), 0) << id;
        EXPECT_FALSE(s.Item(pui::kIdWizBack).IsEnabled());
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(ActiveId(s), 1240);

        // The pages follow the button at once; the figure takes the type
        // when the page is left.
        Page(s).Press(2323);
        EXPECT_EQ(PageIds(s), With({1240}, Built(s, {FIGPG_FOR_QGS, FIGPG_CROSSBY,
                                                     FIGPG_LAYOUT_PIE, FIGPG_CAPTION})));
        EXPECT_EQ(s.GetText(), "Pie Chart Figure");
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
    EXPECT_EQ(script.Shown()[1].caption, "Figure");
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(FigSheetTest, APresetTypeStartsAfterGeneralAndFinishCommitsOnce) {
    const int figs = Figures(), tiles = Tiles();
    OnSheet([&](CFigDlg& s) {
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(ActiveId(s), 1255);
        EXPECT_EQ(s.GetText(), "Table Figure");
        EXPECT_EQ(PageIds(s), With({1240}, Built(s, {FIGPG_FOR_QGS, FIGPG_STAT_TBL_TXT,
                                                     FIGPG_CROSSBY, FIGPG_LAYOUT_TBL,
                                                     FIGPG_CAPTION})));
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
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(FigSheetTest, SwitchingTypesBringsBackWhatWasSetForATypeAndCancelKeepsNothing) {
    const int figs = Figures(), tiles = Tiles();
    OnSheet([&](CFigDlg& s) {
        Fig_SetK7Value72(s.WorkTile(), 1234);
        ASSERT_TRUE(GoTo(s, 1240));
        Page(s).Press(2320);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        EXPECT_EQ(s.GetText(), "Bar Graph Figure");
        EXPECT_EQ(PageIds(s), With({1240}, Built(s, {FIGPG_FOR_QGS, FIGPG_STAT_BAR,
                                                     FIGPG_CROSSBY, FIGPG_LAYOUT_BAR,
                                                     FIGPG_CAPTION})));
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_BAR);
        EXPECT_EQ(Tile_GetKind(s.WorkTile()), Fig_TypeTileKind(FIG_TYPE_BAR));
        ASSERT_TRUE(GoTo(s, 1240));
        Page(s).Press(2318);
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        EXPECT_EQ(Fig_GetK7Value72(s.WorkTile()), 1234);
        // Leaving General with the type it has changes nothing.
        TILE_REF* tile = s.WorkTile();
        ASSERT_TRUE(GoTo(s, 1240));
        s.Press(pui::kIdWizNext);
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
        s.Work()->flags |= FIG_LINE_GROUPS;
        s.SwitchLineMode();
        std::vector<int> want = Built(s, {FIGPG_FOR_LINECG, FIGPG_LAYOUT_LINE, FIGPG_CAPTION});
        if (want.empty()) want = {1240}; // nothing to go to yet
        EXPECT_EQ(PageIds(s), want);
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
    EXPECT_EQ(CFigDlg::RememberedPage(), 1);
    ASSERT_TRUE(Frame()->QueryCommand(32883).enabled);
    Undo_Clear(Undo_GetStack());

    // An edit is a tabbed sheet on page 1; OK commits once, for the page
    // that is active.
    OnSheet([&](CFigDlg& s) {
        EXPECT_FALSE(s.IsWizard());
        EXPECT_EQ(s.Mode(), 2);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(s.WorkType(), FIG_TYPE_TABLE);
        EXPECT_FALSE(s.Item(pui::kIdApply).IsShown());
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
        EXPECT_EQ(s.GetActiveIndex(), 1);
        ASSERT_TRUE(s.SetActivePage(s.GetPageCount() - 1));
    });
    ASSERT_TRUE(Frame()->RunCommand(32883));
    const int last = CFigDlg::RememberedPage();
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
        int formSel;
        bool whole;
    };
    for (CASE c : {CASE{0, true}, CASE{4, false}}) {
        FIGURE* f = Figure(fig);
        f->item.stat.stats = 0x20;
        ASSERT_EQ(Fig_SetGroupAsXtab(f, g, c.formSel, c.whole), 0);
        OnSheet([&](CFigDlg& s) {
            FIGURE* w = s.Work();
            EXPECT_EQ(w->item.item, GroupRef(g));
            EXPECT_EQ((w->item.flags & FIGITEM_GROUP_AS) >> 7, c.whole ? 1u : 2u);
            if (c.formSel) {
                ASSERT_NE(w->ownBanner, nullptr);
                EXPECT_EQ(BannerItem_Kind(&w->ownBanner->items[0]), BANNER_KIND_FILTER);
                EXPECT_EQ(w->ownBanner->items[0].part1, 0);
            } else {
                EXPECT_EQ(w->ownBanner, nullptr);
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
    EXPECT_EQ(blank.argb[size_t(5 * 20 + 5)], 0xFFFFFFFFu);
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, 1240));
        for (int id : kTypeButtons)
            EXPECT_EQ(Page(s).IsItemChecked(id), id == 2320 ? 1 : 0) << id;
    });
    ASSERT_TRUE(Frame()->RunCommand(33046));
}
