// Data cleaning in answer entry: the forms the Cleaning Navigator lists and
// why, its marks and picks, and the Data Cleaning dialog storing the screens
// and bringing the navigator up.
#include "entry_fixture.h"

#include "answers_ui/dent_scrn.h"
#include "platform/ui/system.h"

namespace {

class ScrnTest : public EntryTest {
protected:
    void TearDown() override {
        CDEntFindScrn& n = DEnt_ScrnNavigator();
        if (pui::IsWindow(&n)) n.DestroyWindow();
        EntryTest::TearDown();
    }
    // A multiple-answer checkbox scale of five boxes.
    int FiveBoxes() { return AddScale(false, true, 5); }
    // A written scale with a smart input filter (1 e-mail).
    int Filtered(int filter) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_WRITTEN, 0);
        r.flags |= uint32_t(filter) << 11;
        Scale_SetAnsSize(&r);
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }
    CDEntFindScrn& Navigator(int q) {
        CDEntFindScrn& n = DEnt_ScrnNavigator();
        EXPECT_NE(DEnt_MakeScrnNavigator(Frame()), nullptr);
        Frame()->Show();
        n.SendMessage(WM_DENT_NAVSHOW, 0, q);
        return n;
    }
    // The list as "text:code" entries.
    static std::vector<std::string> Listed(CDEntFindScrn& n) {
        std::vector<std::string> out;
        pui::Control& l = n.Item(CDEntFindScrn::kFormList);
        for (int i = 0; i < l.GetCount(); ++i)
            out.push_back(l.GetItemText(i) + ":" + std::to_string(l.GetItemData(i) % 16));
        return out;
    }
    static std::string ErrText(int q, int code) {
        char t[600] = {};
        const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q);
        Scale_GetAnsErrText(Qst_GetScale(Qst_ProjectStore(), q), code, r->minAns, r->maxAns, t);
        return t;
    }
    using V = std::vector<std::string>;
};

TEST_F(ScrnTest, CheckedBoxesOutsideTheCountsAreListedWithTheirCodes) {
    Build({FiveBoxes(), written});
    SaveForms({{"1"}, {"1 2"}, {"1 2 3"}, {"1 2 3 4"}, {nullptr, "no boxes"}});
    QST_RCD* q1 = Qst_Get(Store(), 1);
    q1->minAns = 2;
    q1->maxAns = 3;
    CDEntFindScrn& n = Navigator(1);
    EXPECT_TRUE(n.IsShown());
    EXPECT_EQ(n.GetItemText(CDEntFindScrn::kQstText).rfind("Q1: ", 0), 0u);
    EXPECT_EQ(Listed(n), (V{"1:10", "4:11", "5:10"}));
    // The first entry is selected (the current form is a new one).
    EXPECT_EQ(n.Item(CDEntFindScrn::kFormList).GetCurSel(), 0);
    EXPECT_EQ(n.GetItemText(CDEntFindScrn::kCheckText), "Form " + ErrText(1, -10));
    n.Item(CDEntFindScrn::kFormList).Choose(1);
    EXPECT_EQ(n.GetItemText(CDEntFindScrn::kCheckText), "Form " + ErrText(1, -11));
    // A saved form is marked once.
    n.SendMessage(WM_DENT_FORMSAVED, 0, 4);
    n.SendMessage(WM_DENT_FORMSAVED, 0, 4);
    EXPECT_EQ(Listed(n), (V{"1:10", "4*:11", "5:10"}));
    // Following the current form selects its entry, or none.
    ASSERT_EQ(Ent_GotoForm(S(), 5), 0);
    n.SendMessage(WM_DENT_REFRESH);
    EXPECT_EQ(n.Item(CDEntFindScrn::kFormList).GetCurSel(), 2);
    ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
    n.SendMessage(WM_DENT_REFRESH);
    EXPECT_EQ(n.Item(CDEntFindScrn::kFormList).GetCurSel(), -1);
    EXPECT_EQ(n.GetItemText(CDEntFindScrn::kCheckText), "");
    // Without a minimum and a maximum nothing is listed.
    q1->minAns = q1->maxAns = 0;
    EXPECT_TRUE(n.Press(CDEntFindScrn::kRefresh));
    EXPECT_TRUE(Listed(n).empty());
    // Close hides the window; it stays.
    n.Press(pui::kIdCancel);
    EXPECT_FALSE(n.IsShown());
    EXPECT_TRUE(pui::IsWindow(&n));
}

TEST_F(ScrnTest, AnEmailQuestionListsWhatItsFilterModeRejects) {
    Build({Filtered(1), written});
    SaveForms({{"someone@example.com"}, {"not an address"}, {nullptr, "no address"}});
    QST_RCD* q1 = Qst_Get(Store(), 1);
    q1->minAns = 1; // must be answered
    struct {
        int mode;
        V listed;
    } cases[] = {{2, {"3:10"}}, {0, {"2:3", "3:10"}}};
    for (const auto& c : cases) {
        Qst_SetInFilterMode(q1, 0, c.mode);
        CDEntFindScrn& n = Navigator(1);
        EXPECT_EQ(Listed(n), c.listed) << "mode " << c.mode;
    }
}

TEST_F(ScrnTest, APickGoesToItsFormOnlyWhenTheCurrentFormMayBeLeft) {
    Build({FiveBoxes()});
    SaveForms({{"1"}, {"2"}});
    Qst_Get(Store(), 1)->minAns = 2;
    Pane frame, typing;
    S()->split = &frame.dlg;
    CDEntFindScrn& n = Navigator(1);
    ASSERT_EQ(Listed(n), (V{"1:10", "2:10"}));
    pui::ProcessEvents();
    frame.got.clear();
    // The typed answer is not taken: the text shows, the form stays.
    S()->editPane = &typing.dlg;
    if (!S()->curTile) S()->curTile = 1;
    const int form = S()->curForm;
    n.Item(CDEntFindScrn::kFormList).Choose(1);
    pui::ProcessEvents();
    EXPECT_EQ(n.GetItemText(CDEntFindScrn::kCheckText), "Form " + ErrText(1, -10));
    EXPECT_TRUE(frame.got.empty());
    EXPECT_EQ(S()->curForm, form);
    // Taken: the frame is asked to go to the form.
    typing.dlg.OnMsg(WM_DENT_COMMIT, [this](uintptr_t, intptr_t) {
        S()->state |= ENT_ST_ACCEPTED;
        return intptr_t(0);
    });
    n.Item(CDEntFindScrn::kFormList).Choose(0);
    pui::ProcessEvents();
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(frame.got[0], (std::vector<int>{WM_DENT_GOTOFORM, 0, 1}));
    S()->split = nullptr;
    S()->editPane = nullptr;
}

TEST_F(ScrnTest, DataCleaningStoresTheScreensAndBringsUpTheNavigator) {
    Build({FiveBoxes(), Filtered(1)});
    SaveForms({{"1"}});
    Pane navigator;
    S()->navigators[0] = &navigator.dlg;
    Script s;
    s.Dialog(CDEntSetScrns::kTemplate, [&](pui::TopWnd& w) {
        auto* d = dynamic_cast<CDEntSetScrns*>(w.AsDialog());
        ASSERT_TRUE(d);
        pui::GridCtl& g = *d->GridCntl().Grid();
        EXPECT_EQ(g.GetValue(0, 1), "Screens");
        EXPECT_EQ(g.GetValue(0, 2), "Question or Grid Column");
        EXPECT_EQ(g.GetValue(0, 3), "Its Scale");
        CScrnGrid& p = d->Panel();
        ASSERT_EQ(p.RowCount(), 2);
        // The e-mail question: accept all.
        g.SetCurrentCell(CScrnGrid::GridRow(1), p.QuestionCol());
        ASSERT_EQ(p.CurRow(), 1);
        EXPECT_TRUE(d->Press(CScrnGrid::kAcceptAll));
        EXPECT_TRUE(d->Press(CDEntSetScrns::kApplyClean));
    });
    DEnt_RunDataCleaning(Frame());
    EXPECT_EQ(Qst_GetInFilterMode(Qst_Get(Store(), 2), 0), 2);
    EXPECT_EQ(Qst_GetInFilterMode(Qst_Get(Store(), 1), 0), 0);
    pui::ProcessEvents();
    ASSERT_EQ(navigator.got.size(), 1u);
    EXPECT_EQ(navigator.got[0], (std::vector<int>{WM_DENT_NAVSHOW, 0, 2}));
    S()->navigators[0] = nullptr;
}

// A report label longer than the question column holds is cut with "..."
// to the column's 100 characters (the label was written one byte past its
// buffer).
TEST_F(ScrnTest, ALongReportLabelIsCutToTheQuestionColumn) {
    Build({FiveBoxes(), Filtered(1)});
    SaveForms({{"1"}});
    Qst_SetRptLabel(Qst_Get(Store(), 1), std::string(240, 'x').c_str(), 0);
    std::string shown;
    Script s;
    s.Dialog(CDEntSetScrns::kTemplate, [&](pui::TopWnd& w) {
        auto* d = dynamic_cast<CDEntSetScrns*>(w.AsDialog());
        ASSERT_TRUE(d);
        shown = d->GridCntl().Grid()->GetValue(CScrnGrid::GridRow(0), d->Panel().QuestionCol());
        w.Press(pui::kIdCancel);
    });
    DEnt_RunDataCleaning(Frame());
    EXPECT_EQ(shown, "Q1: " + std::string(93, 'x') + "...");
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace
