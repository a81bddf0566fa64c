// The question group sheet's scoring pages through the interaction seam:
// the pages each group kind brings, Weighting, Points and Output Bins, and
// what a saved cyclic group gives a figure.
#include "qgroup_fixture.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "app/objtree.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/tally.h"

namespace {

// Drives the scoring pages of the group sheet on a project whose four questions share one checkbox
// scale. A test puts a group in the project list, queues the page actions with OnSheet and calls
// Run; the actions run inside that call, so the locals they capture by reference are still alive.
// Afterwards the group is read back from the list to see what was stored. The helpers here turn
// pages, grid columns and lists into vectors that can be compared whole.
struct QGroupPagesTest : QGroupSheetTest {
    static std::vector<int> Templates(pui::PropertySheet& s) {
        std::vector<int> v;
        // Lists the page templates in order without opening a page, so looking does not set off
        // what a page does when it is shown.
        for (int i = 0; i < s.GetPageCount(); ++i)
            v.push_back(s.GetPage(i)->TemplateId());
        return v;
    }
    static std::vector<std::string> Column(pui::GridCtl& g, int col) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            v.push_back(g.GetValue(r, col));
        return v;
    }
    static std::vector<std::string> Entries(pui::Control& c) {
        std::vector<std::string> v;
        // List entries count from 0, while the grid rows in Column count from 1.
        for (int i = 0; i < c.GetCount(); ++i)
            v.push_back(c.GetItemText(i));
        return v;
    }
    // The minimum sits in the option bits from bit 11 up: a minimum of 3 is stored as 3 << 11 =
    // 6144 and comes back as 3.
    static int Minimum(const QGROUP* g) { return int((g->options & QG_MIN_ANSWERED) >> 11); }
    // Answer positions of the questions' checkbox scale.
    int Positions() { return Scale_GetAnsPosCount(Qst_GetScale(Store(), 1)); }
    // Every point of every item of group n set: answer j gives j, no answer 0.
    void GivePoints(int n) {
        MORVELL_UTIL* u = App_GetUtil();
        const int p = Positions();
        for (int k = 0; k < G(n)->itemCount; ++k) {
            QGROUP_ITEM& it = G(n)->items[k];
            // One float of 4 bytes for each answer and one more at index 0 for no answer: five
            // positions take 24 bytes. An earlier points block would be overwritten without being
            // freed, so this is for groups fresh from AddGroup.
            it.points = projutil::AllocBlk<float>(u, 4L * (p + 1));
            for (int j = 0; j <= p; ++j)
                it.points[j] = float(j);
        }
        // The points were written straight into the items, past the sheet, so the mark is cleared
        // before the group is asked for its value kind.
        G(n)->options &= ~QG_REFRESHED;
        ASSERT_EQ(QGroup_GetValueKind(G(n)), 0);
    }
};

TEST_F(QGroupPagesTest, TheKindBringsItsPagesAndAnInsertFinishesAfterThem) {
    const int n = AddGroup("Scored", {1, 2});
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        EXPECT_EQ(Templates(s), (std::vector<int>{CGSDLG_ITEMS, CGSDLG_EDITS}));
        s.SetActivePage(1);
        // The page set follows the button at once: weighted scores add a weights page and the
        // output page, and scoring on scales takes both away.
        Page(s).Press(2438); // "Weighted Scores"
        EXPECT_EQ(Templates(s),
                  (std::vector<int>{CGSDLG_ITEMS, CGSDLG_EDITS, CGSDLG_WGTS, CGSDLG_OUTPUTS}));
        Page(s).Press(4176); // "On Scales/Rescales"
        EXPECT_EQ(Templates(s), (std::vector<int>{CGSDLG_ITEMS, CGSDLG_EDITS}));
        Page(s).Press(2437); // "Point Scores"
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, n), n);
    EXPECT_EQ(QGroup_Kind(G(n)), QG_KIND_POINTS);
    // An edit shows the kind's pages from the start, on the page last left.
    std::vector<int> pages;
    int active = -1;
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        pages = Templates(s);
        active = s.GetActiveIndex();
    });
    // The sheet ends by Escape, so the result is 0 and the group stays as it is.
    EXPECT_EQ(Run(2, n), 0);
    EXPECT_EQ(pages, (std::vector<int>{CGSDLG_ITEMS, CGSDLG_EDITS, CGSDLG_POINTS, CGSDLG_OUTPUTS}));
    // The run before pressed OK on the second page, index 1, and the sheet opens there again.
    EXPECT_EQ(active, 1);

    // The insert wizard: Finish once Points was shown; Output Bins is last.
    const int count = Groups()->count;
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        Page(s).Item(2435).Type("Points");
        Grid(s).ClickCell(1, CGS_Items::kColIn);
        s.Press(pui::kIdWizNext);
        Page(s).Press(2437);
        // Choosing point scores adds pages that have not been seen yet, so Finish is held back
        // until the Points page has been shown.
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        s.Press(pui::kIdWizNext);
        ASSERT_EQ(Page(s).TemplateId(), CGSDLG_POINTS);
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        // Finish and Next are both open here: the bins page can be visited or left out.
        EXPECT_TRUE(s.Item(pui::kIdWizNext).IsEnabled());
        s.Press(pui::kIdWizNext);
        ASSERT_EQ(Page(s).TemplateId(), CGSDLG_OUTPUTS);
        EXPECT_TRUE(s.Item(pui::kIdWizBack).IsEnabled());
        EXPECT_FALSE(s.Item(pui::kIdWizNext).IsEnabled());
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        s.Press(pui::kIdWizFinish);
    });
    // A new group goes to the end of the list, so its number is the old count plus one.
    EXPECT_EQ(Run(1, 0), count + 1);
    EXPECT_EQ(QGroup_Kind(G(count + 1)), QG_KIND_POINTS);
    EXPECT_EQ(Refs(count + 1), std::vector<int>{1});
}

TEST_F(QGroupPagesTest, WeightingStartsAtTheRawRangeAndShowsUnknownTotals) {
    const int rating = ScaleOf(SC_RATING);
    const SCALE_RCD* sc = Scale_GetRecord(Store()->scales, rating);
    ASSERT_NE(sc, nullptr);
    // The expected bounds are read from the scale record, so the test holds for whatever range the
    // rating scale has.
    const std::string lo = std::to_string(sc->rateMin), hi = std::to_string(sc->rateMax);
    std::vector<ITEM_REF> refs;
    for (int i = 0; i < 3; ++i)
        refs.push_back(ITEM_REF(AddQ(("R" + std::to_string(i)).c_str(), rating)));
    const int n = AddGroup("Weighted", refs, QG_KIND_WEIGHTED);
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        s.SetActivePage(2);
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), CGSDLG_WGTS);
        EXPECT_EQ(Entries(p.Item(2454)), (std::vector<std::string>{"Any one", "2 or more", "All 3"}));
        pui::GridCtl& g = p.Grid(2448);
        ASSERT_EQ(g.GetRowCount(), 3);
        EXPECT_EQ(g.GetValue(1, CGS_Wgts::kColRaw), lo + " to " + hi);
        EXPECT_EQ(g.GetValue(1, CGS_Wgts::kColLow), lo);
        EXPECT_EQ(g.GetValue(1, CGS_Wgts::kColHigh), hi);
        EXPECT_EQ(g.GetValue(1, CGS_Wgts::kColWeight), "1");
        EXPECT_EQ(p.GetItemText(4178), "Total Weights = 3");
        // With equal weights the weighted range is the raw one. On a scale of 1 to 5 the top would
        // be (5 + 5 + 5) / 3 = 5.
        EXPECT_EQ(p.GetItemText(2450), "Raw weighted sum ranges " + lo + " to " + hi);
        // A blank weight: neither is known.
        g.TypeCell(2, CGS_Wgts::kColWeight, "");
        EXPECT_EQ(p.GetItemText(4178), "Total Weights = ?");
        EXPECT_EQ(p.GetItemText(2450), "Raw weighted sum ranges ? to ?");
        // No weight at all: nothing to divide by.
        for (int r = 1; r <= 3; ++r)
            g.TypeCell(r, CGS_Wgts::kColWeight, "0");
        // A total of 0 is a known number and is shown, unlike the blank weight above, but it
        // cannot be divided by, so the range is still unknown.
        EXPECT_EQ(p.GetItemText(4178), "Total Weights = 0");
        EXPECT_EQ(p.GetItemText(2450), "Raw weighted sum ranges ? to ?");
        g.TypeCell(2, CGS_Wgts::kColWeight, "2");
        EXPECT_EQ(p.GetItemText(4178), "Total Weights = 2");
        // Index 2 is "All 3", and the stored minimum is the index plus one, checked as 3 below.
        p.Item(2454).Choose(2);
        p.Press(2449); // "Add in as High value"
        p.Item(2451).Type("0");
        // A blank target is stored as the empty value, while the "0" typed for the low one is a
        // real bound. The two must not be confused.
        p.Item(2452).Type("");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, n), n);
    const QGROUP* g = G(n);
    ASSERT_EQ(g->itemCount, 3);
    EXPECT_EQ(Minimum(g), 3);
    EXPECT_EQ(int((g->options & QG_MISSING) >> 6), 1);
    EXPECT_EQ(g->targetLow, 0.0f);
    EXPECT_TRUE(Tally_IsEmptyValue(g->targetHigh));
    EXPECT_EQ(g->items[0].lowScore, float(sc->rateMin));
    EXPECT_EQ(g->items[0].highScore, float(sc->rateMax));
    // A weight of 0 is kept as typed; the item stays in the group and just adds nothing to the
    // sum.
    EXPECT_EQ(g->items[0].weight, 0.0f);
    EXPECT_EQ(g->items[1].weight, 2.0f);
}

TEST_F(QGroupPagesTest, PointsPerAnswerCopiedToTheSameScaleAndProblemItemsShowNoRows) {
    const int rating = ScaleOf(SC_RATING);
    const SCALE_RCD* sc = Scale_GetRecord(Store()->scales, rating);
    ASSERT_NE(sc, nullptr);
    const int rated = AddQ("Rated", rating);
    const int n = AddGroup("Points", {1, 2, ITEM_REF(rated), 3}, QG_KIND_POINTS);
    // The fourth item gets a rescale that does not exist, which gives the list an item whose
    // answers cannot be worked out.
    G(n)->items[3].rescale = 99; // no such rescale
    const int positions = Positions();
    ASSERT_GE(positions, 2);
    OnSheet([&](CGS& cgs, pui::PropertySheet& s) {
        s.SetActivePage(2);
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), CGSDLG_POINTS);
        pui::Control& list = p.Item(2440);
        pui::GridCtl& g = p.Grid(4177);
        ASSERT_EQ(list.GetCount(), 4);
        EXPECT_EQ(list.GetItemText(3), "4 *** Rescale mismatch");
        // Each answer, then no answer.
        ASSERT_EQ(g.GetRowCount(), positions + 1);
        EXPECT_EQ(g.GetValue(positions + 1, CGS_Points::kColAnswer), "No Answer");
        // Copying is open because the second item uses the same scale as the first, and it is
        // closed further down for the rating item, which has no partner.
        EXPECT_TRUE(p.Item(2439).IsEnabled());
        int row = 0, col = 0;
        g.SetCurrentCell(1, CGS_Points::kColPoints);
        g.PressKey(pui::kKeyEnter);
        g.GetCurrentCell(row, col);
        EXPECT_EQ(row, 2);
        // The spaces around the number are ignored: the summary shows "=2" and the stored point is
        // 2. The blank in the next row becomes "=?" and is stored as the empty value, not as 0.
        g.TypeCell(1, CGS_Points::kColPoints, " 2 ");
        g.TypeCell(2, CGS_Points::kColPoints, "");
        g.TypeCell(positions + 1, CGS_Points::kColPoints, "5");
        const std::string line = list.GetItemText(0);
        EXPECT_EQ(line.substr(0, 6), "1 Q1: ");
        EXPECT_NE(line.find("=2, "), std::string::npos) << line;
        EXPECT_NE(line.find("=?"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 6), ", na=5") << line;
        // The second item shares the scale: the points go to it too.
        p.Press(2439);
        // The first six characters are the item's own number and name, as in "1 Q1: ", so the
        // comparison starts after them.
        EXPECT_EQ(list.GetItemText(1).substr(6), line.substr(6));
        EXPECT_EQ(list.GetItemText(1).substr(0, 6), "2 Q2: ");
        // The rating item stands alone on its scale.
        list.Choose(2);
        // Selected() counts items from 1, while the list counts from 0, so entry 2 is item 3.
        EXPECT_EQ(cgs.points.Selected(), 3);
        EXPECT_FALSE(p.Item(2439).IsEnabled());
        // One row for each rating, one for N/A if the scale has it, and one for no answer: a scale
        // of 1 to 5 with N/A gives 5 + 1 + 1 = 7.
        ASSERT_EQ(g.GetRowCount(), sc->rateMax - sc->rateMin + 1 + (Scale_HasNa(sc) ? 1 : 0) + 1);
        for (int r = 1; r <= sc->rateMax - sc->rateMin + 1; ++r)
            EXPECT_EQ(g.GetValue(r, CGS_Points::kColAnswer),
                      "Rated " + std::to_string(sc->rateMin + r - 1));
        list.Choose(3);
        EXPECT_EQ(g.GetRowCount(), 0);
        p.Item(2454).Choose(3);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, n), n);
    const QGROUP* g = G(n);
    ASSERT_EQ(g->itemCount, 4);
    EXPECT_EQ(Minimum(g), 4);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(g->items[k].points, nullptr);
        EXPECT_EQ(g->items[k].points[1], 2.0f);
        EXPECT_TRUE(Tally_IsEmptyValue(g->items[k].points[2]));
        // No answer is the last row on the page but index 0 in the stored points, so the 5 typed
        // at the bottom is found here.
        EXPECT_EQ(g->items[k].points[0], 5.0f);
    }
}

TEST_F(QGroupPagesTest, OutputBinsAddDeleteLabelAndValue) {
    const int n = AddGroup("Binned", {1, 2}, QG_KIND_POINTS);
    GivePoints(n);
    // Two items, each worth from 0 up to the number of positions, so the total reaches twice that:
    // with five positions, 10.
    const int top = 2 * Positions();
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        s.SetActivePage(3);
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), CGSDLG_OUTPUTS);
        pui::GridCtl& g = p.Grid(2442);
        EXPECT_EQ(p.GetItemText(4181), "Points totals can range from 0 to " + std::to_string(top));
        EXPECT_FALSE(g.IsVisible());
        p.Press(2441);
        EXPECT_TRUE(g.IsVisible());
        EXPECT_EQ(Column(g, 1), std::vector<std::string>{"No Answer"});
        // An edge without a number is refused.
        p.Press(2443);
        p.Item(2444).Type("10");
        p.Press(2443);
        EXPECT_EQ(p.GetItemText(2444), "");
        EXPECT_EQ(Column(g, 1),
                  (std::vector<std::string>{"Below 10", "At or Above 10", "No Answer"}));
        p.Item(2444).Type("20");
        p.Press(2443);
        const std::vector<std::string> two = {"Below 10", "From 10 to Below 20", "At or Above 20",
                                              "No Answer"};
        EXPECT_EQ(Column(g, 1), two);
        // The same edge again adds nothing and picks its bin.
        p.Item(2444).Type("20");
        p.Press(2443);
        EXPECT_EQ(Column(g, 1), two);
        int row = 0, col = 0;
        g.GetCurrentCell(row, col);
        // Row 3 is "At or Above 20", the bin that starts at the repeated edge.
        EXPECT_EQ(row, 3);
        // A label typed for the first bin stays when edges come; the
        // others follow their ranges.
        g.SetCurrentCell(1, CGS_Outputs::kColLabel);
        // The carriage return ends the label and moves on to the next row, as Enter does in the
        // grid below.
        p.Rich(4172).SetText("Low\r");
        g.GetCurrentCell(row, col);
        EXPECT_EQ(row, 2);
        g.PressKey(pui::kKeyEnter);
        g.GetCurrentCell(row, col);
        EXPECT_EQ(row, 3);
        // Edge 5 splits "Below 10" in two. The typed "Low" stays with the first bin, now "Below
        // 5", and the new second bin takes its label from its range.
        p.Item(2444).Type("5");
        p.Press(2443);
        EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"Below 5", "From 5 to Below 10",
                                                          "From 10 to Below 20", "At or Above 20",
                                                          "No Answer"}));
        EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"Low", "From 5 to Below 10",
                                                          "From 10 to Below 20", "At or Above 20",
                                                          "No Answer"}));
        p.Press(4190); // "Descending to 1 by 1"
        // No answer gets no value in either direction, hence the blank at the end.
        EXPECT_EQ(Column(g, 4), (std::vector<std::string>{"4", "3", "2", "1", ""}));
        p.Press(4189); // "Ascending from 1 by 1"
        // The ascending choice is the last one made, so it is the one found in the options after
        // OK, as 1.
        EXPECT_EQ(Column(g, 4), (std::vector<std::string>{"1", "2", "3", "4", ""}));
        s.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk);
    EXPECT_EQ(Run(2, n), n);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please type a new bin edge and try adding again.");
    EXPECT_EQ(boxes[0].caption, "Groups");
    const QGROUP* g = G(n);
    EXPECT_TRUE(g->options & QG_BINS);
    EXPECT_EQ(int((g->options & QG_BIN_VALUES) >> 3), 1);
    // Four bins and no answer. It is shown last but stored at index 0, so the label of bin 1 is at
    // index 1.
    ASSERT_EQ(PACKEDSTR::Count(g->labels), 5);
    EXPECT_STREQ(PACKEDSTR::GetStr(g->labels, 0), "No Answer");
    EXPECT_STREQ(PACKEDSTR::GetStr(g->labels, 1), "Low");

    // Deleting the first bin makes the next one "Below"; deleting down to
    // one edge and then either bin leaves no answer alone.
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        s.SetActivePage(3);
        pui::Dialog& p = Page(s);
        pui::GridCtl& g = p.Grid(2442);
        g.SetCurrentCell(1, CGS_Outputs::kColLabel);
        // The edges are now 5, 10 and 20. The first bin has no lower edge, so deleting it removes
        // its upper one, 5; deleting a later bin removes its lower edge, first 10 and then 20.
        p.Press(2445);
        EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"Below 10", "From 10 to Below 20",
                                                          "At or Above 20", "No Answer"}));
        g.SetCurrentCell(2, CGS_Outputs::kColLabel);
        p.Press(2445);
        EXPECT_EQ(Column(g, 1),
                  (std::vector<std::string>{"Below 20", "At or Above 20", "No Answer"}));
        g.SetCurrentCell(2, CGS_Outputs::kColLabel);
        p.Press(2445);
        EXPECT_EQ(Column(g, 1), std::vector<std::string>{"No Answer"});
    });
    EXPECT_EQ(Run(2, n), 0);
}

TEST_F(QGroupPagesTest, WeightsThatGiveNoScoreCannotBeBinned) {
    const int n = AddGroup("Unusable", {1, 2}, QG_KIND_WEIGHTED);
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        // This goes straight to the bins page. The weights page, which fills in the raw range and
        // a weight of 1, is never opened, so the items still have the scores AddGroup left them
        // with.
        s.SetActivePage(3);
        pui::Dialog& p = Page(s);
        ASSERT_EQ(p.TemplateId(), CGSDLG_OUTPUTS);
        EXPECT_EQ(p.GetItemText(4181), "Weights do not produce a usable answer to be binned.");
        // The bin controls are hidden, not just disabled, when there is nothing to bin.
        for (int id : {2441, 2442, 4172, 2443, 2445, 4187})
            EXPECT_FALSE(p.Item(id).IsVisible()) << id;
    });
    EXPECT_EQ(Run(2, n), 0);
}

TEST_F(QGroupPagesTest, ASavedCyclicGroupGivesItsFigureAProblemNotARecursion) {
    // A group that holds a group holding it (as a project file may bring)
    // is saved with No at the check.
    const int a = AddGroup("A", {1});
    const int b = AddGroup("B", {GroupRef(a)});
    // A has to exist before B can refer to it, so the circle is closed afterwards by writing the
    // item directly: A holds B and B holds A.
    G(a)->items[0].item = GroupRef(b);
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        Page(s).Item(2435).Type("A again");
        s.Press(pui::kIdOk);
    });
    // The check asks when OK is pressed; with No the sheet saves the group as it stands, which the
    // return value and the unchanged reference confirm.
    script.MsgBox(pui::kIdNo);
    EXPECT_EQ(Run(2, a), a);
    ASSERT_EQ(Name(a), "A again");
    ASSERT_EQ(Refs(a), std::vector<int>{int(GroupRef(b))});
    // Both groups are tried, since the circle can be entered from either side. The request has to
    // come back with 82 instead of following the references without end.
    for (int n : {a, b}) {
        SCOPED_TRACE(n);
        TALLY_KEY k;
        ASSERT_EQ(Tally_MakeXtabKey(&k, GroupRef(n), 0, nullptr, 0, 0, nullptr, 0, 0), 0);
        TALLY_ENTRY* e = nullptr;
        EXPECT_EQ(Tally_GetEntry(Tally_ProjectCache(), &k, 1, &e), 82);
        // An entry may be handed out even when the call reports a problem, and it has to be given
        // back to the cache.
        if (e) Tally_ReleaseEntry(Tally_ProjectCache(), e);
    }
    // The problem is reported through the return value and leaves nothing on the error stack.
    EXPECT_EQ(App_GetUtil()->ErrStat_HowMany(), 0);
}

TEST_F(QGroupPagesTest, EditModifyOnAGroupInTheTreeOpensTheSheet) {
    const int n = AddGroup("Tree", {1});
    pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
    ASSERT_NE(tree, nullptr);
    // The group was put in the list directly, so the tree is told that its kind has changed and is
    // refreshed before the search.
    ObjTree_MarkKindsChanged(App_DocList(), OBJ_QGROUP);
    ObjTree_RefreshNow();
    const uint32_t want = ObjTree_MakeItemData(OBJ_QGROUP, n);
    pui::TreeCtl::Item found = 0;
    // Walks the tree with a stack of its own: each item taken off pushes its next sibling and its
    // first child. The zeros that mark no sibling or no child are dropped when they are taken off.
    std::vector<pui::TreeCtl::Item> stack = {tree->GetChildItem(pui::TreeCtl::kRoot)};
    while (!stack.empty() && !found) {
        const pui::TreeCtl::Item it = stack.back();
        stack.pop_back();
        if (!it) continue;
        if (uint32_t(tree->GetItemData(it)) == want) found = it;
        stack.push_back(tree->GetNextSibling(it));
        stack.push_back(tree->GetChildItem(it));
    }
    ASSERT_NE(found, 0u);
    ASSERT_TRUE(tree->ChooseItems({found}));
    std::string caption;
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        caption = s.GetText();
        Page(s).Item(2435).Type("Renamed");
        s.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Frame()->QueryCommand(32883).enabled);
    // The command runs the sheet to its end before it returns, so the caption and the new name can
    // be checked straight away.
    Frame()->RunCommand(32883);
    EXPECT_EQ(caption, "Edit Group");
    EXPECT_EQ(Name(n), "Renamed");
}

} // namespace
