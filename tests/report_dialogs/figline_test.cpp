// The two "For" pages of line graphs through the interaction seam: a Line
// Graph figure is begun through the wizard and driven on its pages.
#include "figgroups_fixture.h"

#include "report_dialogs/figpage_crossby.h"
#include "report_dialogs/figpage_groups.h"
#include "report_dialogs/figpage_line.h"
#include "report_dialogs/figstats.h"

namespace {

using X = CFigDlg_For_LineXtb;
using LG = CFigDlg_For_LineCG;
// RunCommand with this id opens the sheet as a Line Graph wizard. The script for the sheet has to
// be queued with OnSheet before the call, because the sheet runs and closes inside it.
constexpr int kLineCommand = 33072;

struct FigLineTest : FigGroupsTest {
    // The active page must be an LG, since the result of the cast is dereferenced; assert
    // ActiveId(s) before calling this.
    static LG& Lines(CFigDlg& s) { return *dynamic_cast<LG*>(s.GetActivePage()); }
};

TEST_F(FigLineTest, GroupsSwitchedToACrosstabCarryTheFirstLineAndTheSetIsFreedOnLeaving) {
    // Three filler groups push Ages to number 4 while the rescale used is number 2, so a mix-up of
    // the two numbers, or a default of 1, fails the checks below.
    for (int k = 1; k <= 3; ++k)
        NumberGroup(("Set " + std::to_string(k)).c_str(), {4, 5});
    const int g4 = NumberGroup("Ages", {4, 5, 6});
    ASSERT_EQ(g4, 4);
    NumberRescale("Decades");
    const int r2 = NumberRescale("Halves");
    ASSERT_EQ(r2, 2);
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(ActiveId(s), X::kTemplateId);
        Page(s).Press(X::kCompare);
        ASSERT_EQ(ActiveId(s), LG::kTemplateId);
        pui::Dialog& p = Page(s);
        EXPECT_EQ(Rows(p, LG::kList), std::vector<std::string>{"1: [empty]"});
        // This combo identifies a group by its GroupRef, whereas the crosstab page's combo is read
        // back below as the plain number g4, so the switch has to convert between the two.
        ChooseData(p, LG::kGroupCombo, GroupRef(g4));
        ChooseData(p, LG::kRescaleCombo, r2);
        ASSERT_TRUE(p.Item(figgrp::kMedians).IsEnabled());
        p.Press(figgrp::kMedians);
        p.Press(LG::kVersusXtab);
        ASSERT_EQ(ActiveId(s), X::kTemplateId);
        pui::Dialog& x = Page(s);
        EXPECT_EQ(x.IsItemChecked(X::kGroup), 1);
        EXPECT_EQ(Chosen(x, X::kCombo), g4);
        EXPECT_EQ(x.IsItemChecked(X::kRescale), 1);
        EXPECT_EQ(Chosen(x, X::kRescaleCombo), r2);
        EXPECT_EQ(x.IsItemChecked(figstat::kRadMedian), 1);
        // Switching only clears the flag. The set of lines stays in the work figure until Next
        // leaves the page; then the set is gone and group 4, rescale 2 and the median are in the
        // item.
        EXPECT_FALSE(s.Work()->flags & FIG_LINE_GROUPS);
        EXPECT_NE(Val(s.Work()->groups), nullptr);
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(ActiveId(s), CFigDlg_CrossBy::kTemplateId);
        EXPECT_EQ(Val(s.Work()->groups), nullptr);
        EXPECT_EQ(s.Work()->item.item, GroupRef(g4));
        EXPECT_EQ(s.Work()->item.rescale, r2);
        EXPECT_EQ(s.Work()->item.stat.stats, figstat::kMedian);
    });
    // The script leaves the sheet open on the crosstab page, so the fixture cancels it with
    // Escape.
    EXPECT_TRUE(Frame()->RunCommand(kLineCommand));
}

TEST_F(FigLineTest, BinningAndTypedSettingsAreKeptAndFinishWantsACrosstab) {
    const int when = AddQ("When", ScaleOf(SC_DATETIME));
    const int rating = AddQ("Rating", ScaleOf(SC_RATING));
    const int decades = NumberRescale("Decades");
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(ActiveId(s), X::kTemplateId);
        // p is taken once and used again after each Back, so the test relies on the sheet keeping
        // the same page object while other pages are active.
        pui::Dialog& p = Page(s);
        EXPECT_EQ(s.HelpContext(), 191);
        // "Days" drops a rescale chosen before.
        ChooseData(p, X::kCombo, 4);
        p.Press(X::kRescale);
        ChooseData(p, X::kRescaleCombo, decades);
        ChooseData(p, X::kCombo, when);
        p.Press(3392);
        s.Press(pui::kIdWizNext);
        ASSERT_EQ(ActiveId(s), CFigDlg_CrossBy::kTemplateId);
        // "Days" is stored as -1 in the field that further down holds the typed width 2.5.
        EXPECT_EQ(s.Work()->item.bins.bin, -1.0f);
        EXPECT_EQ(s.Work()->item.rescale, 0);
        // A typed width and a box count survive leaving and coming back.
        s.Press(pui::kIdWizBack);
        ChooseData(p, X::kCombo, 4);
        p.Press(X::kNumBins);
        p.Item(X::kWidth).Type("2.5");
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.Work()->item.bins.bin, 2.5f);
        s.Press(pui::kIdWizBack);
        EXPECT_EQ(p.Item(X::kWidth).GetText(), "2.5");
        ChooseData(p, X::kCombo, rating);
        ASSERT_TRUE(p.Press(figstat::kRadTop));
        ASSERT_TRUE(p.Item(figstat::kRadTopCombo).Choose(2));
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(s.Work()->item.stat.stats, figstat::kTopBox);
        // The combo counts from 0: choosing entry 2 stores three top boxes, and coming back shows
        // entry 2 again.
        EXPECT_EQ(figstat::TopBoxes(s.Work()->item.stat), 3);
        s.Press(pui::kIdWizBack);
        EXPECT_EQ(p.Item(figstat::kRadTopCombo).GetCurSel(), 2);
        // "No Answers" with a frequency.
        p.Press(figstat::kRadLinePercents);
        ASSERT_TRUE(p.Press(figstat::kNoAnswers));
        s.Press(pui::kIdWizNext);
        EXPECT_TRUE(s.Work()->item.flags & FIGITEM_NO_ANSWERS);
        // Through to the end with a crosstab; then without one Finish on
        // the page is refused, while Next went on.
        pui::Dialog& c = Page(s);
        c.Press(CFigDlg_CrossBy::kQuestion);
        ChooseData(c, CFigDlg_CrossBy::kCombo, 1);
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        ASSERT_TRUE(GoTo(s, CFigDlg_CrossBy::kTemplateId));
        Page(s).Press(CFigDlg_CrossBy::kNone);
        ASSERT_TRUE(GoTo(s, X::kTemplateId));
        // The number of requests shown so far, so that Boxes(before) lists just what Finish brings
        // up.
        const size_t before = script.Shown().size();
        s.Press(pui::kIdWizFinish);
        EXPECT_EQ(Boxes(before),
                  std::vector<std::string>{"Line Graph requires a crosstab question or banner."});
        EXPECT_FALSE(s.IsEnded());
    });
    // Queued after the sheet because the box appears while the sheet is already running. The
    // refused Finish leaves the sheet open, the fixture then cancels it, and so no figure is made.
    script.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(kLineCommand));
    EXPECT_EQ(Figures(), 0);
}

TEST_F(FigLineTest, ComponentsTakeAwayTheWholeGroupsFrequencies) {
    const int ages = NumberGroup("Ages", {4, 5});
    const int decades = NumberRescale("Decades");
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        p.Press(X::kGroup);
        ChooseData(p, X::kCombo, ages);
        p.Press(X::kRescale);
        ChooseData(p, X::kRescaleCombo, decades);
        // Counts are chosen first so that pressing kBoth has a frequency to take away.
        ASSERT_TRUE(p.Press(figstat::kRadLineCounts));
        p.Press(X::kBoth);
        for (int id : {figstat::kRadLinePercents, figstat::kRadLineCounts,
                       figstat::kRadLineCumPercents})
            EXPECT_FALSE(p.Item(id).IsEnabled()) << id;
        s.Press(pui::kIdWizNext);
        // The mask leaves cumulative counts out of the check: the other frequency bits must be 0,
        // while that one may be either.
        EXPECT_EQ(s.Work()->item.stat.stats & figstat::kFrequencies & ~figstat::kCumCounts, 0u);
        // A group shown together with its components is kept as the value 1 in the flags field
        // that starts at bit 7.
        EXPECT_EQ((s.Work()->item.flags & FIGITEM_GROUP_AS) >> 7, 1u);
    });
    EXPECT_TRUE(Frame()->RunCommand(kLineCommand));
}

TEST_F(FigLineTest, LinesOfGroupsAreInsertedCheckedAndStored) {
    const int g1 = NumberGroup("First", {4, 5, 6, 7, 8});
    const int g2 = NumberGroup("Second", {4, 5, 6, 7, 8});
    // The third group has 4 items against 5 in the other two, which brings up the problem text
    // until its line is deleted.
    const int g3 = NumberGroup("Third", {4, 5, 6, 7});
    const int decades = NumberRescale("Decades");
    OnSheet([&](CFigDlg& s) {
        Page(s).Press(X::kCompare);
        ASSERT_EQ(ActiveId(s), LG::kTemplateId);
        pui::Dialog& p = Page(s);
        LG& page = Lines(s);
        // An empty first line is refused.
        s.Press(pui::kIdWizNext);
        ASSERT_EQ(ActiveId(s), LG::kTemplateId);
        // Lines are built from the top: each insert comes before the
        // selected line.
        ChooseData(p, LG::kGroupCombo, GroupRef(g3));
        ChooseData(p, LG::kRescaleCombo, decades);
        p.Press(LG::kInsert);
        ChooseData(p, LG::kGroupCombo, GroupRef(g2));
        ChooseData(p, LG::kRescaleCombo, decades);
        p.Press(LG::kInsert);
        ChooseData(p, LG::kGroupCombo, GroupRef(g1));
        ChooseData(p, LG::kRescaleCombo, decades);
        ASSERT_EQ(page.Lines(), 3);
        EXPECT_EQ(Rows(p, LG::kList), (std::vector<std::string>{
                                         "1: GS1/R1 First", "2: GS2/R1 Second", "3: GS3/R1 Third"}));
        // Groups of 5, 5 and 4 items share no one set of items.
        EXPECT_TRUE(p.Item(LG::kProblem).IsShown());
        EXPECT_EQ(p.Item(LG::kProblem).GetText(),
                  "Groups do not all have the same number of items");
        EXPECT_FALSE(p.Item(figgrp::kMeans).IsShown());
        s.Press(pui::kIdWizNext);
        // Insert New on line 3: a copy of line 2 there.
        p.Item(LG::kList).Choose(2);
        p.Press(LG::kInsert);
        ASSERT_EQ(page.Lines(), 4);
        EXPECT_EQ(page.Selected(), 2);
        EXPECT_EQ(page.Line(2).group, g2);
        EXPECT_EQ(page.Line(3).group, g3);
        // The first delete removes the copy and the second removes Third, which had moved up into
        // its place. First and Second remain with 5 items each, so the problem text goes.
        p.Press(LG::kDelete);
        p.Press(LG::kDelete);
        ASSERT_EQ(page.Lines(), 2);
        EXPECT_FALSE(p.Item(LG::kProblem).IsShown());
        // An own label left empty names its line.
        p.Item(LG::kList).Choose(1);
        p.Item(LG::kLabel).Type("");
        s.Press(pui::kIdWizNext);
        ASSERT_EQ(ActiveId(s), LG::kTemplateId);
        p.Item(LG::kLabel).Type("Later");
        // Six inserts take the two lines to the maximum of 8; the one after the loop is refused
        // with a message box.
        for (int k = page.Lines(); k < LG::kMaxLines; ++k)
            p.Press(LG::kInsert);
        p.Press(LG::kInsert);
        EXPECT_EQ(page.Lines(), LG::kMaxLines);
        while (page.Lines() > 2)
            p.Press(LG::kDelete);
        s.Press(pui::kIdWizNext);
        EXPECT_NE(ActiveId(s), LG::kTemplateId);
        // The set is read inside the script because the sheet is cancelled as soon as the script
        // returns.
        const FIG_GROUPS* set = Val(s.Work()->groups);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(FigGroups_Count(set), 2);
        EXPECT_EQ(FigGroups_Mode(set), 2);
        EXPECT_EQ(set->groups[0], g1);
        EXPECT_EQ(set->stat.stats, 0x20u);
        // The packed labels keep an entry for each line: the first line has no label of its own
        // and gives nullptr, yet the count is 2.
        EXPECT_EQ(PACKEDSTR::Count(set->labels), 2);
        EXPECT_EQ(PACKEDSTR::GetStr(set->labels, 0), nullptr);
        EXPECT_STREQ(PACKEDSTR::GetStr(set->labels, 1), "Later");
    });
    // One answer for each refusal, in the order met: the empty first line, the unequal groups, the
    // empty label and the ninth line. The texts are checked by position below, so another box in
    // between would shift them.
    for (int k = 0; k < 4; ++k)
        script.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(kLineCommand));
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0], "No lines defined or first item empty, so figure is empty.");
    EXPECT_EQ(boxes[1], "Cannot use this combination of groups for lines because to different "
                        "number of items in each group.");
    EXPECT_EQ(boxes[2], "The label for line 2 is empty");
    EXPECT_EQ(boxes[3], "Graph is full -- maximum of 8 lines");
}

} // namespace
