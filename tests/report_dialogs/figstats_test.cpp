// The statistics pages and the title-caption page of the figure sheet,
// through the interaction seam: a figure is inserted through the wizard,
// changed in the project where a case needs it, and edited on the page.
#include "figsheet_fixture.h"

#include "appstate/appglob.h"
#include "questionnaire/scale.h"
#include "report_dialogs/figpage_caption.h"
#include "report_dialogs/figpage_stats.h"
#include "report_dialogs/figstats.h"
#include "tiles/tile_number.h"
#include "tiles/tile_rcd.h"

using namespace figstat;

namespace {

// Checks which statistics the table, text, bar and table-and-bar pages offer, show and save, and
// what the caption page stores. Each case inserts a figure with Insert, may write its stored bits
// directly through Figure, runs Edit to act on one page by its number, then reads the project
// back. A figure's table statistics sit in its item, while placement, numbering and the bar half
// of a table-and-bar figure sit in the report tile that FigTile looks up. SetUp leaves question 4
// as a rating with a mean and question 3 with answers that have no order, and the cases rely on
// those numbers.
struct FigStatsTest : FigSheetTest {
    void SetUp() override {
        FigSheetTest::SetUp();
        // The base fixture must be set up first: the new question gets number 4 only because three
        // are already there, and the case table below names 3 and 4 directly.
        rating = AddQ("Rating", ScaleOf(SC_RATING));
        ASSERT_EQ(rating, 4);
        // Question 3's answers have no order: no numbers.
        int unordered = 0;
        // Scale numbers start at 1, so 0 can mean "none found yet" and also ends the loop at the
        // first match. The boxes pointer is tested before its flags are read.
        for (int n = 1; !unordered && n <= Store()->scales->count; ++n) {
            const SCALE_RCD* r = Scale_GetRecord(Store()->scales, n);
            if (Scale_Kind(r) == SC_CHECKBOX && r->boxes && r->boxes->flags == 0) unordered = n;
        }
        // A fatal failure here keeps the test body from running, so no case works on a question 3
        // that still has its old scale.
        ASSERT_GT(unordered, 0);
        Qst_Get(Store(), 3)->scale = int16_t(unordered);
        Qst_SetRptLabel(Qst_Get(Store(), 3), "Words", 0);
    }

    // The report tile that shows figure fig (kind 0 when none does).
    TILE_REF FigTile(int fig) {
        TILE_REF r{};
        TILE_LIST* body = Rpt()->body;
        for (int n = 1; body && n <= body->count; ++n) {
            // The same ref is refilled for each tile, and rhead is tested before the figure number
            // is asked for.
            Tile_GetRef(body, &r, n, Store());
            if (r.rhead && Fig_GetTileFigNum(&r) == fig) return r;
        }
        // A fresh empty ref is returned because r still describes the last tile looked at, which
        // is not the figure asked for.
        return TILE_REF{};
    }
    static std::vector<std::string> Entries(pui::Dialog& d, int id) {
        std::vector<std::string> v;
        pui::Control& c = d.Item(id);
        for (int i = 0; i < c.GetCount(); ++i)
            v.push_back(c.GetItemText(i));
        return v;
    }
    // Only the value 1 counts as ticked; any other state reads as off.
    static bool On(pui::Dialog& d, int id) { return d.IsItemChecked(id) == 1; }
    static bool Enabled(pui::Dialog& d, int id) { return d.Item(id).IsEnabled(); }

    int rating = 0;
};

TEST_F(FigStatsTest, ATableTicksCountsAndMeanWhereTheItemHasThemAndDropsWhatItCannotGive) {
    struct CASE {
        int q;
        // Statistic bits written to the figure before the page opens; 0 stands for a figure with
        // nothing chosen yet.
        uint32_t stored;
        bool meanOffered;
        // Bits expected in the figure after the edit, and also what the ticks must show while the
        // page is still open.
        uint32_t saved;
    };
    // Defaults fill in only when nothing usable is left. On question 3 a stored kMean | kMedian
    // loses both bits, so kCounts comes back; on question 4 kMedian | kChiSq is kept as it is,
    // with no counts or mean added.
    const CASE cases[] = {
        {4, 0, true, kCounts | kMean},        // a new figure on a rating
        {3, 0, false, kCounts},               // answers of no order have no mean
        {3, kMean | kMedian, false, kCounts}, // nor a stored one
        {4, kMedian | kChiSq, true, kMedian | kChiSq},
    };
    const int fig = Insert(33044, rating);
    ASSERT_GT(fig, 0);
    for (const CASE& c : cases) {
        // One figure serves all the cases, so both its question and its bits are overwritten
        // before each edit; otherwise a case would start from what the previous one saved.
        Figure(fig)->item.item = ITEM_REF(c.q);
        Figure(fig)->item.stat.stats = c.stored;
        EXPECT_TRUE(Edit(1242, [&](CFigDlg&, pui::Dialog& p) {
            EXPECT_EQ(Enabled(p, kChkMean), c.meanOffered);
            // The ticks are compared with the saved bits before anything is pressed, so the
            // dropping and the defaults must happen when the page is filled, not only when it is
            // stored.
            EXPECT_EQ(On(p, kChkMean), (c.saved & kMean) != 0);
            EXPECT_EQ(On(p, kChkCounts), (c.saved & kCounts) != 0);
            EXPECT_TRUE(p.Item(kChkChiSq).IsShown());
            EXPECT_EQ(p.GetItemText(CFigDlg_Stat_Tbl_Txt::kItemText),
                      c.q == 4 ? "For Question: Rating" : "For Question: Words");
            EXPECT_FALSE(p.Item(CFigDlg_Stat_Tbl_Txt::kItemList).IsShown());
        })) << c.q;
        EXPECT_EQ(Figure(fig)->item.stat.stats, c.saved) << c.q << " " << c.stored;
    }
}

TEST_F(FigStatsTest, ATextFigureNamesItsQuestionAndHasNoChiSquared) {
    const int fig = Insert(33043, rating);
    ASSERT_GT(fig, 0);
    // The chi-squared bit is planted although this page hides its box. Nothing is pressed in the
    // edit, yet only kPercent may remain afterwards, so a hidden statistic is not carried along.
    Figure(fig)->item.stat.stats = kChiSq | kPercent;
    EXPECT_TRUE(Edit(1242, [](CFigDlg& s, pui::Dialog& p) {
        EXPECT_EQ(s.HelpContext(), 433);
        EXPECT_EQ(p.GetItemText(CFigDlg_Stat_Tbl_Txt::kItemText), "For Question: Rating");
        EXPECT_FALSE(p.Item(CFigDlg_Stat_Tbl_Txt::kItemList).IsShown());
        EXPECT_FALSE(p.Item(CFigDlg_Stat_Tbl_Txt::kApplyAll).IsShown());
        EXPECT_FALSE(p.Item(kChkChiSq).IsShown());
        EXPECT_TRUE(On(p, kChkPercent));
    }));
    EXPECT_EQ(Figure(fig)->item.stat.stats, kPercent);
}

TEST_F(FigStatsTest, BoxCombosListFifteenCountsAndUntickingTheBoxGoesBackToOne) {
    const int fig = Insert(33044, rating);
    ASSERT_GT(fig, 0);
    EXPECT_TRUE(Edit(1242, [](CFigDlg&, pui::Dialog& p) {
        std::vector<std::string> top = Entries(p, kChkTopCombo);
        // The size is asserted before entries 1 and 14 are indexed. A fatal assertion inside the
        // lambda leaves only the lambda, not the whole test.
        ASSERT_EQ(top.size(), 15u);
        EXPECT_EQ(top[0], "Top Box");
        EXPECT_EQ(top[1], "Top 2 Boxes");
        EXPECT_EQ(top[14], "Top 15 Boxes");
        EXPECT_EQ(Entries(p, kChkBottomCombo)[14], "Bottom 15 Boxes");
        EXPECT_FALSE(Enabled(p, kChkTopCombo));
        p.Press(kChkTop);
        EXPECT_TRUE(Enabled(p, kChkTopCombo));
        // List index i stands for i + 1 boxes, so this picks five. Unticking the box must throw
        // that choice away and return to index 0, which is saved as a count of 1.
        p.Item(kChkTopCombo).Choose(4);
        p.Press(kChkTop);
        EXPECT_FALSE(Enabled(p, kChkTopCombo));
        EXPECT_EQ(p.Item(kChkTopCombo).GetCurSel(), 0);
        // The largest counts fit their four bits.
        p.Press(kChkBottom);
        // Index 14 means 15 boxes, binary 1111, the largest value four bits can hold.
        p.Item(kChkBottomCombo).Choose(14);
    }));
    const STAT_SEL& s = Figure(fig)->item.stat;
    EXPECT_FALSE(s.stats & kTopBox);
    EXPECT_TRUE(s.stats & kBottomBox);
    EXPECT_EQ(TopBoxes(s), 1);
    EXPECT_EQ(BottomBoxes(s), 15);
    // The second edit only reads the page: the saved count of 15 has to come back as index 14,
    // with the box ticked.
    EXPECT_TRUE(Edit(
        1242,
        [](CFigDlg&, pui::Dialog& p) {
            EXPECT_TRUE(On(p, kChkBottom));
            EXPECT_EQ(p.Item(kChkBottomCombo).GetCurSel(), 14);
        },
        false));
}

TEST_F(FigStatsTest, StubItemsKeepTheirOwnStatisticsUntilAppliedToAll) {
    const int fig = Insert(33044, rating);
    ASSERT_GT(fig, 0);
    FIG_STUB_LIST* stubs = nullptr;
    Fig_SizeItemList(&stubs, 3);
    ASSERT_NE(stubs, nullptr);
    stubs->count = 3;
    // Item 1 asks question 1 and items 2 and 3 the rating, all starting with counts alone, so any
    // later difference between them comes from the page.
    for (int k = 0; k < 3; ++k) {
        Fig_InitItem(&stubs->items[k]);
        stubs->items[k].item = ITEM_REF(k == 0 ? 1 : rating);
        stubs->items[k].stat.stats = kCounts;
    }
    Figure(fig)->stubs = stubs;
    EXPECT_TRUE(Edit(1242, [](CFigDlg& s, pui::Dialog& p) {
        EXPECT_EQ(Entries(p, CFigDlg_Stat_Tbl_Txt::kItemList),
                  (std::vector<std::string>{"I1: Q1", "I2: Rating", "I3: Rating"}));
        EXPECT_EQ(p.GetItemText(CFigDlg_Stat_Tbl_Txt::kItemText), "Pick the Item:");
        EXPECT_TRUE(p.Item(CFigDlg_Stat_Tbl_Txt::kApplyAll).IsShown());
        // Item 1's change stays with it when item 2 is shown.
        p.Press(kChkPercent);
        p.Item(CFigDlg_Stat_Tbl_Txt::kItemList).Choose(1);
        // Choosing another item writes the ticks of the one being left into the sheet's working
        // figure. Item 1 now holds kCounts | kPercent, while item 2 still shows its own bits with
        // percent off.
        EXPECT_EQ(s.Work()->stubs->items[0].stat.stats, kCounts | kPercent);
        EXPECT_FALSE(On(p, kChkPercent));
        EXPECT_TRUE(Enabled(p, kChkMean));
        p.Press(kChkMedian);
        p.Press(kChkTop);
        p.Item(kChkTopCombo).Choose(2);
        p.Press(kNoAnswers);
        // Item 2 now has counts, median, three top boxes (index 2) and the no-answers tick, and
        // this press gives the same settings to all three items.
        p.Press(CFigDlg_Stat_Tbl_Txt::kApplyAll);
    }));
    // The list is fetched again through the figure, since stubs was taken before the edit.
    const FIG_STUB_LIST* l = Figure(fig)->stubs;
    ASSERT_NE(l, nullptr);
    for (int k = 0; k < 3; ++k) {
        const FIG_ITEM& it = l->items[k];
        // Applying replaces an item's bits and does not merge them: the kPercent ticked on item 1
        // is gone.
        EXPECT_EQ(it.stat.stats, kCounts | kMedian | kTopBox) << k;
        EXPECT_EQ(TopBoxes(it.stat), 3) << k;
        EXPECT_TRUE(it.flags & FIGITEM_NO_ANSWERS) << k;
        EXPECT_EQ(it.bins.sort, l->items[1].bins.sort) << k;
    }
}

TEST_F(FigStatsTest, ABarGraphChoosesOneStatisticWithItsRange) {
    const int fig = Insert(33046, rating);
    ASSERT_GT(fig, 0);
    // Clearing the bits makes the page open with no stored choice, which it must show as the
    // frequency.
    Figure(fig)->item.stat.stats = 0;
    EXPECT_TRUE(Edit(1254, [](CFigDlg&, pui::Dialog& p) {
        // Nothing chosen yet: the frequency.
        EXPECT_TRUE(On(p, kRadPercent));
        EXPECT_FALSE(p.Item(kRangeMeanNone).IsShown());
        p.Press(kRadMean);
        EXPECT_TRUE(p.Item(kRangeMeanErr95).IsShown());
        // The range buttons follow the statistic: choosing the mean shows the mean's ranges,
        // starting at none, and keeps the frequency range hidden.
        EXPECT_TRUE(On(p, kRangeMeanNone));
        EXPECT_FALSE(p.Item(kRangeFreq95).IsShown());
        p.Press(kRangeMeanErr95);
    }));
    EXPECT_EQ(Figure(fig)->item.stat.stats, kMean | kMeanErr95);
    EXPECT_TRUE(Edit(1254, [](CFigDlg&, pui::Dialog& p) {
        EXPECT_TRUE(On(p, kRadMean));
        EXPECT_TRUE(On(p, kRangeMeanErr95));
        p.Press(kRadMedian);
    }));
    // The stored kMeanErr95 belongs to the mean, so moving to the median must drop it together
    // with kMean.
    EXPECT_EQ(Figure(fig)->item.stat.stats, kMedian);
    EXPECT_TRUE(Edit(1254, [](CFigDlg&, pui::Dialog& p) {
        p.Press(kRadTop);
        EXPECT_FALSE(On(p, kRadMedian));
        EXPECT_TRUE(Enabled(p, kRadTopCombo));
        EXPECT_FALSE(Enabled(p, kRadBottomCombo));
        // A top box count is a share of answers, so it brings up the frequency range and not the
        // mean's.
        EXPECT_TRUE(p.Item(kRangeFreq95).IsShown());
        p.Item(kRadTopCombo).Choose(2);
        p.Press(kRangeFreq95);
    }));
    const STAT_SEL& s = Figure(fig)->item.stat;
    // Exactly one statistic and its range are stored; the earlier kMedian is gone. Index 2 in the
    // list gives the 3 boxes checked next.
    EXPECT_EQ(s.stats, kTopBox | kFreqErr95);
    EXPECT_EQ(TopBoxes(s), 3);
}

TEST_F(FigStatsTest, WithNoAnswersStaysTheUsersWhileAFrequencyStaysChosen) {
    const int fig = Insert(33046, rating);
    ASSERT_GT(fig, 0);
    Figure(fig)->item.stat.stats = kPercent;
    Figure(fig)->item.flags |= FIGITEM_NO_ANSWERS;
    EXPECT_TRUE(Edit(1254, [](CFigDlg&, pui::Dialog& p) {
        EXPECT_TRUE(Enabled(p, kNoAnswers));
        EXPECT_TRUE(On(p, kNoAnswers));
        // Pressing the button that is already chosen must not disturb the tick.
        p.Press(kRadPercent);
        EXPECT_TRUE(On(p, kNoAnswers));
        p.Press(kRadMean);
        EXPECT_FALSE(Enabled(p, kNoAnswers));
        // Under the mean the box is disabled and shown unticked, but the user's choice is
        // remembered: going back to the frequency ticks it again without a press.
        EXPECT_FALSE(On(p, kNoAnswers));
        p.Press(kRadPercent);
        EXPECT_TRUE(Enabled(p, kNoAnswers));
        EXPECT_TRUE(On(p, kNoAnswers));
    }));
    EXPECT_TRUE(Figure(fig)->item.flags & FIGITEM_NO_ANSWERS);
    // A statistic that is no frequency stores it cleared.
    EXPECT_TRUE(Edit(1254, [](CFigDlg&, pui::Dialog& p) { p.Press(kRadMean); }));
    // The remembered tick lives only while the page is open. Leaving with the mean chosen clears
    // the flag in the figure.
    EXPECT_FALSE(Figure(fig)->item.flags & FIGITEM_NO_ANSWERS);
    EXPECT_EQ(Figure(fig)->item.stat.stats, kMean);
}

TEST_F(FigStatsTest, ABarGraphCrosstabbedByAGroupOffersOnlyTheFrequency) {
    const int g = AddGroup("Pair", {ITEM_REF(rating), ITEM_REF(rating)});
    const int fig = Insert(33046, rating);
    ASSERT_GT(fig, 0);
    FIGURE* f = Figure(fig);
    f->item.stat.stats = kPercent; // kept as a crosstab when the sheet opens
    // The call returns 0 on success; without the crosstab the page would offer the other
    // statistics too.
    ASSERT_EQ(Fig_SetGroupAsXtab(f, g, 0, 1), 0);
    EXPECT_TRUE(Edit(1254, [](CFigDlg&, pui::Dialog& p) {
        EXPECT_TRUE(Enabled(p, kRadPercent));
        EXPECT_TRUE(On(p, kRadPercent));
        // The other nine buttons are tried one by one, and the id is printed so that a failure
        // names the button.
        for (int id : {kRadMean, kRadMedian, kRadStdDev, kRadTwoStdDev, kRadMin, kRadMax, kRadSum,
                       kRadTop, kRadBottom})
            EXPECT_FALSE(Enabled(p, id)) << id;
    }));
    EXPECT_EQ(Figure(fig)->item.stat.stats, kPercent);
}

TEST_F(FigStatsTest, ATableAndBarKeepsItsTableAndItsBarApart) {
    const int fig = Insert(33045, rating);
    ASSERT_GT(fig, 0);
    EXPECT_TRUE(Edit(1253, [](CFigDlg&, pui::Dialog& p) {
        EXPECT_FALSE(p.Item(kChkChiSq).IsShown());
        // Press toggles a check box, so it is used only when the state is wrong. The table ends
        // with mean on and median off whatever the defaults are.
        if (!On(p, kChkMean)) p.Press(kChkMean);
        if (On(p, kChkMedian)) p.Press(kChkMedian);
        // The median is chosen for the bar just after being switched off for the table, so a
        // mix-up between the two would show in either place.
        p.Press(kRadMedian);
        EXPECT_TRUE(On(p, kRadMedian));
        EXPECT_FALSE(On(p, kRadPercent));
    }));
    FIGURE* f = Figure(fig);
    EXPECT_TRUE(f->item.stat.stats & kMean);
    EXPECT_FALSE(f->item.stat.stats & kMedian);
    TILE_REF ref = FigTile(fig);
    ASSERT_NE(ref.figTblBar, nullptr);
    // The bar's statistic is kept in the tile's value88, apart from the table's bits in the
    // figure's item.
    EXPECT_EQ(ref.figTblBar->value88, kMedian);
}

TEST_F(FigStatsTest, ASortCountThatCannotBeReadKeepsThePage) {
    const int fig = Insert(33044, 3);
    ASSERT_GT(fig, 0);
    EXPECT_TRUE(Edit(
        1242,
        [&](CFigDlg& s, pui::Dialog& p) {
            pui::Control& sort = p.Item(kSortCombo);
            ASSERT_GT(sort.GetCount(), 1);
            sort.Choose(1); // by frequency, with a count
            ASSERT_TRUE(Enabled(p, kSortCount));
            // The field is emptied first so that the typed word is all it holds, and it cannot be
            // read as a number.
            p.Item(kSortCount).SetText("");
            p.Item(kSortCount).Type("many");
            // OK goes to the sheet, not the page. The failed reading must stop the sheet from
            // closing and leave the statistics page in front; the scripted answer dismisses the
            // message.
            s.Press(pui::kIdOk);
            EXPECT_FALSE(s.IsEnded());
            EXPECT_EQ(ActiveId(s), 1242);
        },
        false, [](Script& sc) { sc.Dialog(5001, [](pui::TopWnd& w) { w.Press(pui::kIdOk); }); }));
    bool told = false;
    // Every request shown during the test is searched, so the message may come at any place among
    // them.
    for (const pui::Request& r : script.Shown())
        told |= r.text == "Other threshold must be between 0 and 32767";
    EXPECT_TRUE(told);
}

// ---- The title and caption page ----

TEST_F(FigStatsTest, TheCaptionPageWritesTextsPlacementAndNumbering) {
    const int fig = Insert(33044, 1);
    ASSERT_GT(fig, 0);
    TILE_REF ref = FigTile(fig);
    ASSERT_NE(ref.rhead, nullptr);
    // Clears the three bits 22 to 24, and the next line confirms that this reads as level -1,
    // whatever numbering the new figure was given.
    ref.rhead->flags2 &= ~(7u << 22); // not numbered
    ASSERT_EQ(Tile_GetAutoNumLevel(&ref, 0), -1);
    EXPECT_TRUE(Edit(1241, [](CFigDlg& s, pui::Dialog& p) {
        EXPECT_EQ(s.HelpContext(), 439);
        EXPECT_TRUE(On(p, CFigDlg_Caption::kNumNone));
        EXPECT_TRUE(On(p, CFigDlg_Caption::kLeft));
        EXPECT_TRUE(On(p, CFigDlg_Caption::kBelow));
        EXPECT_TRUE(On(p, CFigDlg_Caption::kOnCaption));
        p.Item(CFigDlg_Caption::kCaption).Type("Counts by region");
        // 120 characters are typed on purpose: the title read back at the end may hold at most
        // 100.
        p.Item(CFigDlg_Caption::kTitle).Type(std::string(120, 'T'));
        p.Press(CFigDlg_Caption::kRight);
        p.Press(CFigDlg_Caption::kAbove);
        p.Press(CFigDlg_Caption::kOnTitle);
    }));
    FIGURE* f = Figure(fig);
    const char* caption = f->caption;
    const char* title = f->title;
    ASSERT_NE(caption, nullptr);
    // The text is searched for and not compared whole, so the stored caption may hold more than
    // what was typed.
    EXPECT_NE(std::string(caption).find("Counts by region"), std::string::npos);
    ASSERT_NE(title, nullptr);
    ref = FigTile(fig);
    ASSERT_NE(ref.rhead, nullptr);
    // The level has moved from -1 to 0 although no numbering level was pressed, so the other
    // changes on the page are enough to start numbering.
    EXPECT_EQ(Tile_GetAutoNumLevel(&ref, 0), 0);
    // Placement and numbering are stored in the report tile, unlike the two texts, which are in
    // the figure: 2 for right, 1 for above and bit 8 of flags for numbering on the title.
    EXPECT_EQ(Fig_GetCaptionBits15(&ref), 2);
    EXPECT_EQ(Fig_GetCaptionBit14(&ref), 1);
    EXPECT_TRUE(ref.rhead->flags & (1u << 8));
    EXPECT_TRUE(Edit(
        1241,
        [](CFigDlg&, pui::Dialog& p) {
            EXPECT_LE(p.Item(CFigDlg_Caption::kTitle).GetText().size(), 100u);
            EXPECT_TRUE(On(p, CFigDlg_Caption::kRight));
            EXPECT_TRUE(On(p, CFigDlg_Caption::kAbove));
            EXPECT_TRUE(On(p, CFigDlg_Caption::kOnTitle));
        },
        false));
}

TEST_F(FigStatsTest, CopyingAStyleAsksTheReuseQuestionFirst) {
    const int fig = Insert(33044, 1);
    ASSERT_GT(fig, 0);
    // The reminder must count as not yet shown, or the question might be skipped and the scripted
    // Cancel left unused.
    App_GetOptions()->copyReminderShown = 0;
    int style = 0;
    EXPECT_TRUE(Edit(
        1241,
        [&](CFigDlg& s, pui::Dialog& p) {
            // The style is taken from the sheet's working tile before the press, so the next check
            // proves that Cancel changed nothing there.
            style = Fig_GetCaptionStyle1(s.WorkTile());
            p.Press(CFigDlg_Caption::kCaptionCpy);
            EXPECT_EQ(Fig_GetCaptionStyle1(s.WorkTile()), style);
        },
        true, [](Script& sc) { sc.MsgBox(pui::kIdCancel); }));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("Ok to copy?"), std::string::npos);
    // No text style dialog ran.
    for (const pui::Request& r : script.Shown())
        EXPECT_NE(r.templateId, 1210);
}

} // namespace
