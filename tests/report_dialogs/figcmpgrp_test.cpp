// The Compare Groups page of the figure sheet through the interaction seam:
// a Compare Groups figure begun through the wizard.
#include "figgroups_fixture.h"

#include "answers/formsel.h"
#include "report_dialogs/figpage_cmpgrp.h"
#include "report_dialogs/figpage_groups.h"
#include "report_dialogs/figstats.h"

namespace {

using P = CFigDlg_For_CmpGrp;
// Drives the page that sets up a comparison of two question groups, inside the wizard that command
// 33049 starts. OnSheet takes the steps before the command runs, and they are carried out while
// the sheet is open. What is chosen on the page reaches the work figure when the page is left, so
// the tests go through Stored, which leaves and comes back, before they look at groups, form
// selects, labels or statistics.
constexpr int kCompareCommand = 33049;
const P::ENTRY_IDS& E1 = P::kEntry[0];
const P::ENTRY_IDS& E2 = P::kEntry[1];

struct FigCmpGrpTest : FigGroupsTest {
    // The record gets its own copy of the name, made by the application's allocator. The number
    // returned is what the form select combos carry as item data.
    int AddFormSel(const char* name) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = projutil::DupStr(App_GetUtil(), name);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    // Leaves the page forward and comes back: the group set as stored.
    static const FIG_GROUPS* Stored(CFigDlg& s) {
        s.Press(pui::kIdWizNext);
        EXPECT_NE(ActiveId(s), P::kTemplateId);
        // Read while the next page is in front, after the page has stored its choices. The pointer
        // leads into the work figure, so callers fetch it again after each change.
        const FIG_GROUPS* g = Val(s.Work()->groups);
        s.Press(pui::kIdWizBack);
        EXPECT_EQ(ActiveId(s), P::kTemplateId);
        return g;
    }
};

TEST_F(FigCmpGrpTest, ANewFigureFollowsItsGroupsLabelsAndModes) {
    const int young = NumberGroup("Young", {4, 5});
    const int old = NumberGroup("Old", {6, 7});
    const int women = AddFormSel("Women");
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(ActiveId(s), P::kTemplateId);
        EXPECT_EQ(s.HelpContext(), 427);
        pui::Dialog& p = Page(s);
        auto& page = *dynamic_cast<P*>(&p);
        EXPECT_EQ(p.IsItemChecked(P::kModeTwoGroups), 1);
        for (int id : {E1.group, E1.rescale, E1.formSel, E2.group, E2.rescale})
            EXPECT_EQ(Chosen(p, id), 0) << id;
        EXPECT_EQ(p.IsItemChecked(figgrp::kMeans), 1);
        EXPECT_EQ(p.Item(E1.label).GetText(), "");
        EXPECT_TRUE(page.Automatic(0) && page.Automatic(1));
        // In the two groups mode both entries share one form select, so the second combo gives way
        // to a note.
        EXPECT_FALSE(p.Item(E2.formSel).IsShown());
        EXPECT_EQ(p.Item(P::kLabelFormSel2).GetText(), "(Same Form Selection)");

        // The automatic label follows the group; a typed one stays.
        ChooseData(p, E1.group, GroupRef(young));
        EXPECT_EQ(p.Item(E1.label).GetText(), "Young");
        // Typing ends the automatic label of this entry: choosing Old next must not replace the
        // text.
        p.Item(E1.label).Type("The young");
        ChooseData(p, E1.group, GroupRef(old));
        EXPECT_EQ(p.Item(E1.label).GetText(), "The young");
        ChooseData(p, E1.group, GroupRef(young));
        ChooseData(p, E2.group, GroupRef(old));
        EXPECT_EQ(p.Item(E2.label).GetText(), "Old");

        // Mode 0: entry 2 takes entry 1's form select.
        ChooseData(p, E1.formSel, women);
        const FIG_GROUPS* g = Stored(s);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(FigGroups_Mode(g), 0);
        EXPECT_EQ(FigGroups_Count(g), 2);
        EXPECT_EQ(std::vector<int>({g->groups[0], g->groups[1]}), std::vector<int>({young, old}));
        EXPECT_EQ(std::vector<int>({g->formSels[0], g->formSels[1]}),
                  std::vector<int>({women, women}));
        // The list has a place for each entry even when a label is automatic. Entry 2 still
        // follows its group, so its place holds null and the label can go on following.
        ASSERT_EQ(PACKEDSTR::Count(g->labels), 2);
        EXPECT_STREQ(PACKEDSTR::GetStr(g->labels, 0), "The young");
        EXPECT_EQ(PACKEDSTR::GetStr(g->labels, 1), nullptr);

        // Mode 1: entry 2 repeats entry 1's group and rescale.
        p.Press(P::kModeTwoSelects);
        EXPECT_FALSE(p.Item(E2.group).IsShown());
        EXPECT_EQ(p.Item(P::kLabelGroup2).GetText(), "(Same Question Group)");
        // Entry 2 came back with entry 1's form select.
        EXPECT_EQ(p.Item(E2.label).GetText(), "Women");
        g = Stored(s);
        EXPECT_EQ(FigGroups_Mode(g), 1);
        // Entry 2 had Old stored a moment ago; in this mode the choice of entry 1 is written over
        // it.
        EXPECT_EQ(std::vector<int>({g->groups[0], g->groups[1]}),
                  std::vector<int>({young, young}));
        EXPECT_EQ(g->formSels[1], women);
    });
    EXPECT_TRUE(Frame()->RunCommand(kCompareCommand));
}

TEST_F(FigCmpGrpTest, TheStatisticIsOneBothGroupsHaveAndOnlyTypedLabelsAreStored) {
    const int young = NumberGroup("Young", {4, 5});
    const int old = NumberGroup("Old", {6, 7});
    const int decades = NumberRescale("Decades");
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        // Custom mode lets each entry have its own group and rescale, which the steps below need.
        p.Press(P::kModeCustom);
        ChooseData(p, E1.group, GroupRef(young));
        ChooseData(p, E2.group, GroupRef(old));
        ChooseData(p, E1.rescale, decades);
        ChooseData(p, E2.rescale, decades);
        // The four statistics are offered only while both entries have them, and here both groups
        // use the same rescale.
        for (int id : {figgrp::kMeans, figgrp::kMedians, figgrp::kTop, figgrp::kBottom})
            EXPECT_TRUE(p.Item(id).IsEnabled()) << id;
        ASSERT_TRUE(p.Press(figgrp::kTop));
        ASSERT_TRUE(p.Item(figgrp::kTopCombo).Choose(3));
        p.Item(E2.label).Type("Older");
        const FIG_GROUPS* g = Stored(s);
        EXPECT_EQ(g->stat.stats, 0x800u);
        // The combo counts boxes from 1 while its index counts from 0, so index 3 stands for 4 top
        // boxes.
        EXPECT_EQ(figstat::TopBoxes(g->stat), 4);
        EXPECT_EQ(std::vector<int>({g->rescales[0], g->rescales[1]}),
                  std::vector<int>({decades, decades}));
        ASSERT_EQ(PACKEDSTR::Count(g->labels), 2);
        EXPECT_EQ(PACKEDSTR::GetStr(g->labels, 0), nullptr);
        EXPECT_STREQ(PACKEDSTR::GetStr(g->labels, 1), "Older");
        EXPECT_EQ(p.Item(figgrp::kTopCombo).GetCurSel(), 3);

        // Without its rescale the second group shares no statistic.
        ChooseData(p, E2.rescale, 0);
        // Taking the rescale from one entry is enough. The buttons are unchecked as well as
        // disabled, so the Top choice made earlier is not stored with a figure that cannot use it.
        for (int id : {figgrp::kMeans, figgrp::kMedians, figgrp::kTop, figgrp::kBottom}) {
            EXPECT_FALSE(p.Item(id).IsEnabled()) << id;
            EXPECT_EQ(p.IsItemChecked(id), 0) << id;
        }
        EXPECT_EQ(Stored(s)->stat.stats, 0u);
    });
    EXPECT_TRUE(Frame()->RunCommand(kCompareCommand));
}

} // namespace
