// The crosstab and filter page of the figure sheet, through the interaction
// seam: figures made through the wizard, then edited on the page.
#include "figsheet_fixture.h"

#include "answers/formsel.h"
#include "project/projutil.h"
#include "report/banner.h"
#include "report/rescale.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/figpage_crossby.h"

namespace {

using P = CFigDlg_CrossBy;

// Makes figures through the wizard, edits them on the crosstab and filter page and checks what is
// stored. Insert returns a figure number, Edit opens the sheet on the page and runs the given
// steps, and the results are read from the figure itself. A crosstab is kept either as the number
// of a project banner or as a banner of the figure's own, and a plain filter also takes the form
// of an own banner. Tests that expect message boxes queue the answers before the sheet opens.
struct FigCrossByTest : FigSheetTest {
    // A filter-only project banner; its number.
    int AddBanner(const char* name) {
        BANNER* b = nullptr;
        // Resizing from null makes a new banner with room for one item, which must succeed before
        // the fields are filled.
        EXPECT_EQ(Banner_Resize(&b, 1), 0);
        b->flags |= 1;
        b->items[0].flags = BANNER_KIND_FILTER;
        b->name = projutil::DupStr(App_GetUtil(), name);
        BANNER_LIST* l = BannerList_ProjectList();
        EXPECT_NE(l, nullptr);
        // Count + 1 puts the banner after the last one, so existing banner numbers stay as they
        // are; in an empty list it becomes number 1. Without a list the result is 0, which callers
        // can test for.
        return l ? BannerList_Insert(l, &b, l->count + 1) : 0;
    }
    int AddFormSel(const char* name) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = projutil::DupStr(App_GetUtil(), name);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    // The kinds of the items of figure fig's own banner, in the stored order.
    std::vector<int> OwnKinds(int fig) {
        std::vector<int> v;
        const BANNER* b = Val(Figure(fig)->ownBanner);
        for (int k = 0; k < Banner_Count(b); ++k)
            v.push_back(BannerItem_Kind(&b->items[k]));
        return v;
    }
    static bool On(pui::Dialog& d, int id) { return d.IsItemChecked(id) == 1; }
};

} // namespace

TEST_F(FigCrossByTest, ATableAndBarNeverOffersABannerAndOpensWithNoneOnOne) {
    const int banner = AddBanner("Regions");
    ASSERT_GT(banner, 0);
    for (int command : {33045, 33044}) {
        const int fig = Insert(command, 1);
        // The banner is set straight on the figure because the page would not let a table and bar
        // have one. This way the test sees how the page opens on such a figure.
        Figure(fig)->banner = int16_t(banner);
        Figure(fig)->flags |= FIG_XTAB;
        const bool tblBar = command == 33045;
        ASSERT_TRUE(Edit(
            P::kTemplateId,
            [&](CFigDlg&, pui::Dialog& p) {
                EXPECT_EQ(p.Item(P::kBanner).IsEnabled(), !tblBar);
                // The stored banner and flag are passed over for a table and bar: the page opens
                // on None, and the filter combo is there to use.
                EXPECT_EQ(On(p, P::kNone), tblBar);
                EXPECT_EQ(On(p, P::kBanner), !tblBar);
                EXPECT_EQ(p.Item(P::kCombo).IsShown(), !tblBar);
                // A banner carries its own filters.
                EXPECT_EQ(p.Item(P::kFilterCombo).IsShown(), tblBar);
            },
            false))
            << command;
    }
}

TEST_F(FigCrossByTest, NoneKeepsAFilterOnlyItemForAFormSelectAndNothingForAllForms) {
    const int sel = AddFormSel("Women");
    ASSERT_GT(sel, 0);
    const int fig = Insert(33044, 1);
    ASSERT_TRUE(Edit(P::kTemplateId, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_TRUE(On(p, P::kNone));
        EXPECT_FALSE(p.Item(P::kCombo).IsShown());
        ChooseData(p, P::kFilterCombo, sel);
    }));
    // A filter without a crosstab is kept as an own banner with a single filter item. FIG_XTAB
    // stays clear, so having an own banner does not by itself mean that the figure is a crosstab.
    EXPECT_EQ(OwnKinds(fig), std::vector<int>{BANNER_KIND_FILTER});
    EXPECT_EQ(Figure(fig)->ownBanner->items[0].formSel, sel);
    EXPECT_FALSE(Figure(fig)->flags & FIG_XTAB);

    ASSERT_TRUE(Edit(P::kTemplateId, [&](CFigDlg&, pui::Dialog& p) {
        pui::Control& c = p.Item(P::kFilterCombo);
        EXPECT_EQ(c.GetItemData(c.GetCurSel()), sel);
        ChooseData(p, P::kFilterCombo, 0);
    }));
    // Item data 0 is All Forms. Nothing is left to keep, so the own banner goes away altogether
    // rather than staying with an empty filter.
    EXPECT_EQ(Val(Figure(fig)->ownBanner), nullptr);
}

TEST_F(FigCrossByTest, TheOverallColumnGoesFirstOrLastAndReopensThatWay) {
    struct CASE {
        int button;
        std::vector<int> stored;
    };
    // The overall column is a filter item, and its place among the items tells where it goes:
    // after the question's item for last, before it for first, absent for none.
    const CASE cases[] = {
        {P::kLast, {BANNER_KIND_2D, BANNER_KIND_FILTER}},
        {P::kFirst, {BANNER_KIND_FILTER, BANNER_KIND_2D}},
        {P::kNoOverall, {BANNER_KIND_2D}},
    };
    for (const CASE& c : cases) {
        const int fig = Insert(33044, 1);
        ASSERT_TRUE(Edit(P::kTemplateId, [&](CFigDlg&, pui::Dialog& p) {
            p.Press(P::kQuestion);
            EXPECT_TRUE(p.Item(P::kCombo).IsShown());
            EXPECT_TRUE(p.Item(P::kModifiers).IsShown());
            ChooseData(p, P::kCombo, 2);
            p.Press(c.button);
        }));
        EXPECT_EQ(OwnKinds(fig), c.stored) << c.button;
        const BANNER* b = Val(Figure(fig)->ownBanner);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(Figure(fig)->flags & FIG_XTAB);
        // The flag is set in all three cases, even with no overall column, so it cannot tell them
        // apart; the items do.
        EXPECT_TRUE(b->flags & BANNER_OVERALL);
        EXPECT_EQ(b->sortOn, 1);
        // The question's item is looked up by kind because its index moves: 1 when the overall
        // column is first, 0 otherwise.
        for (int k = 0; k < Banner_Count(b); ++k)
            if (BannerItem_Kind(&b->items[k]) == BANNER_KIND_2D) EXPECT_EQ(b->items[k].part1, 2);

        // Opens the figure a second time only to look, to check that the button is worked out
        // again from the stored items.
        ASSERT_TRUE(Edit(
            P::kTemplateId,
            [&](CFigDlg&, pui::Dialog& p) {
                EXPECT_TRUE(On(p, P::kQuestion));
                pui::Control& combo = p.Item(P::kCombo);
                EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), 2);
                for (int id : {int(P::kFirst), int(P::kLast), int(P::kNoOverall)})
                    EXPECT_EQ(On(p, id), id == c.button) << c.button << " " << id;
            },
            false));
    }
}

TEST_F(FigCrossByTest, NumberBinsOfTheCrosstabNeedAPositiveWidth) {
    const int age = AddQ("Age", ScaleOf(SC_NUMBERS));
    const int fig = Insert(33044, 1);
    ASSERT_TRUE(Edit(
        P::kTemplateId,
        [&](CFigDlg& s, pui::Dialog& p) {
            p.Press(P::kQuestion);
            ChooseData(p, P::kCombo, age);
            // The bins are offered here because the crosstab question is on the numbers scale.
            ASSERT_TRUE(p.Item(P::kNumBins).IsShown());
            p.Press(P::kNumBins);
            // An empty width has a message of its own, while 0 and -1 share the one about a
            // positive number. Each failed OK uses up one of the three queued answers.
            for (const char* width : {"", "0", "-1"}) {
                p.Item(P::kWidth).SetText(width);
                s.Press(pui::kIdOk);
                EXPECT_FALSE(s.IsEnded()) << width;
            }
            p.Item(P::kWidth).SetText("5");
            // The steps press OK themselves, for the refused widths as well as the good one.
            s.Press(pui::kIdOk);
        },
        false, [](Script& sc) { sc.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk).MsgBox(pui::kIdOk); }));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Must specify a width for each number bin",
                                                 "Number bin width must be a positive number",
                                                 "Number bin width must be a positive number"}));
    ASSERT_EQ(OwnKinds(fig), std::vector<int>{BANNER_KIND_2D});
    EXPECT_EQ(Figure(fig)->ownBanner->items[0].bins1.bin, 5.0f);
    // No step asks for this flag; it comes with the bins.
    EXPECT_TRUE(Figure(fig)->ownBanner->items[0].bins1.binFlags & ITEM_OUT_NOT_AUTOCODED);
}

TEST_F(FigCrossByTest, ATypedLabelOutlivesARescaleChangeAndAGeneratedOneFollowsIt) {
    const int age = AddQ("Age", ScaleOf(SC_NUMBERS));
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_NUMBERS;
    r.name = projutil::DupStr(App_GetUtil(), "Decades");
    const int rescale = Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
    ASSERT_GT(rescale, 0);
    const int fig = Insert(33044, 1);
    ASSERT_TRUE(Edit(P::kTemplateId, [&](CFigDlg&, pui::Dialog& p) {
        p.Press(P::kQuestion);
        ChooseData(p, P::kCombo, age);
        EXPECT_EQ(p.Item(P::kLabel).GetText(), "Age");
        p.Press(P::kRescale);
        ChooseData(p, P::kRescaleCombo, rescale);
        // The generated label names the rescale and the question, such as "Decades on Q4:Age" when
        // Age is question 4.
        EXPECT_EQ(p.Item(P::kLabel).GetText(), "Decades on Q" + std::to_string(age) + ":Age");
        p.Item(P::kLabel).Type("Age in years");
        // Each of these two changes would write a new label if it were still the generated one, so
        // the text surviving both shows that typing took it over.
        ChooseData(p, P::kRescaleCombo, 0);
        ChooseData(p, P::kRescaleCombo, rescale);
        EXPECT_EQ(p.Item(P::kLabel).GetText(), "Age in years");
    }));
    ASSERT_EQ(OwnKinds(fig), std::vector<int>{BANNER_KIND_2D});
    const BANNER_ITEM& x = Figure(fig)->ownBanner->items[0];
    EXPECT_TRUE(x.flags & BNI_XTAB_LABEL);
    EXPECT_STREQ(Val(x.xtabLabel), "Age in years");
    EXPECT_EQ(x.rescale1, rescale);
}

TEST_F(FigCrossByTest, ALineGraphByCrosstabCannotGoOnWithoutOne) {
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(s.WorkType(), FIG_TYPE_LINE);
        // The page may already be in front when the sheet opens, so reaching it by GoTo or being
        // on it both count.
        ASSERT_TRUE(GoTo(s, P::kTemplateId) || ActiveId(s) == P::kTemplateId);
        pui::Dialog& p = Page(s);
        EXPECT_EQ(s.HelpContext(), 710);
        // The first refusal is for having no crosstab at all; the next one is for choosing
        // Question without picking which.
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(ActiveId(s), P::kTemplateId);
        p.Press(P::kQuestion);
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(ActiveId(s), P::kTemplateId); // no question picked yet
        ChooseData(p, P::kCombo, 1);
        s.Press(pui::kIdWizNext);
        EXPECT_NE(ActiveId(s), P::kTemplateId);
    });
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    ASSERT_TRUE(Frame()->RunCommand(33072));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Line Graph requires a crosstab question or banner.",
                                        "No Question or Group/Score specified"}));
    ASSERT_GE(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].caption, "Line Graph");
}

TEST_F(FigCrossByTest, ANewBannerFromThePageBecomesTheFiguresCrosstab) {
    // Takes banner number 1, so the one made from the page has to become number 2, in the combo
    // and in the figure.
    AddBanner("Regions");
    const int fig = Insert(33044, 1);
    OnSheet([&](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, P::kTemplateId));
        pui::Dialog& p = Page(s);
        p.Press(P::kBanner);
        EXPECT_TRUE(p.Item(P::kBannerNew).IsShown());
        EXPECT_FALSE(p.Item(P::kFilterCombo).IsShown());
        EXPECT_FALSE(p.Item(P::kModifiers).IsShown());
        // Without a banner picked the page is kept.
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        p.Press(P::kBannerNew);
        pui::Control& combo = p.Item(P::kCombo);
        EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), 2);
        s.Press(pui::kIdOk);
    });
    // Answers the box of the first OK, pressed with no banner picked. The banner dialog below
    // opens later, when New is pressed.
    script.MsgBox(pui::kIdOk);
    script.Dialog(CBannerDlg::kTemplateId, [](pui::TopWnd& w) {
        w.AsDialog()->Item(CBannerDlg::kName).Type("Ages");
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->RunCommand(32883));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Banner specified"});
    EXPECT_EQ(Figure(fig)->banner, 2);
    EXPECT_TRUE(Figure(fig)->flags & FIG_XTAB);
    // The figure refers to the project banner by number and keeps no banner of its own beside it.
    EXPECT_EQ(Val(Figure(fig)->ownBanner), nullptr);
}

TEST_F(FigCrossByTest, AGroupUsedAsTheCrosstabKeepsItsBannerAndTakesOnlyTheFilter) {
    const int sel = AddFormSel("Women");
    const int group = AddGroup("Brands", {1, 2});
    const int fig = Insert(33044, 1);
    // A group used as the crosstab is held as a group item in the figure's own banner, so the page
    // must not rebuild that banner from its buttons.
    ASSERT_EQ(Fig_SetGroupAsXtab(Figure(fig), group, 0, 1), 0);
    Figure(fig)->item.item = 0;
    ASSERT_TRUE(Edit(P::kTemplateId, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_TRUE(p.Item(P::kGroupNote).IsShown());
        for (int id : {int(P::kNone), int(P::kQuestion), int(P::kGroup), int(P::kBanner)})
            EXPECT_FALSE(p.Item(id).IsShown()) << id;
        ChooseData(p, P::kFilterCombo, sel);
    }));
    // The form select goes into the group item that is already there; no filter item is added, and
    // the group reference must come through unchanged.
    ASSERT_EQ(OwnKinds(fig), std::vector<int>{BANNER_KIND_GROUP});
    EXPECT_EQ(Figure(fig)->ownBanner->items[0].formSel, sel);
    EXPECT_EQ(ItemRef_GroupNum(Figure(fig)->ownBanner->items[0].part1), group);
    EXPECT_FALSE(Figure(fig)->flags & FIG_XTAB);
}
