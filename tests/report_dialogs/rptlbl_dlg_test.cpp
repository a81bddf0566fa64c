// The report labels dialog through the interaction seam: the empty-label
// check, the label set OK writes, the user's defaults in the settings store,
// the resets and the Edit menu's command.
#include "../editing/editing_fixture.h"
#include "grid_fixture.h"
#include "appstate/objkind.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "report/rptlbl.h"
#include "report_dialogs/rptlbl_dlg.h"
#include "util/packedstr.h"

#include <functional>

namespace {

using DlgAct = std::function<void(CRptLblDlg&)>;

// Tests queue what will happen in the dialog first and then call Run(), because the modal run
// plays the script. Six fresh questions fill list entries 0 to 5 and the report labels follow from
// entry 6, so label 13 sits at entry 18.
struct RptLblDlgTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        FreshQuestions(6);
        // The settings store can outlive a test, and one test here leaves its preference behind on
        // purpose. Without this delete, label 13 could start with that text instead of the
        // built-in one.
        App_GetSettings().DeleteKey("Report", "RptLbl13");
    }

    // Entry index of label n.
    static int L(int n) { return 6 + n - 1; }
    // Only queues the action, which runs later inside Run(), so locals captured by reference must
    // live until then. An action that leaves the dialog open gets Escape, which makes Run() return
    // Cancel. A failed ASSERT inside the lambda leaves just the lambda, not the test.
    RptLblDlgTest& OnDlg(DlgAct a) {
        script.Dialog(CRptLblDlg::kTemplateId, [a](pui::TopWnd& w) {
            auto* d = dynamic_cast<CRptLblDlg*>(w.AsDialog());
            ASSERT_NE(d, nullptr);
            a(*d);
            if (!d->IsEnded()) d->PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    static void Pick(CRptLblDlg& d, int e) { d.Item(CRptLblDlg::kList).Choose(e); }
    static void Edit(CRptLblDlg& d, int e, const char* text) {
        Pick(d, e);
        d.Rich(CRptLblDlg::kEditor).Type(text);
    }
    static std::string EditorText(CRptLblDlg& d) { return d.Rich(CRptLblDlg::kEditor).GetText(); }
    int Run() { return RptLbl_RunDialog(Frame()); }
    PACKEDSTR* Texts() { return RptLbl_ProjectSet()->texts; }
    std::string Pref13() { return App_GetSettings().GetString("Report", "RptLbl13"); }

    Script script;
};

TEST_F(RptLblDlgTest, AnEmptyLabelKeepsTheDialogOpenNamingIt) {
    bool open = false;
    OnDlg([&](CRptLblDlg& d) {
        // Two spaces count as an empty label. Entry 4 is question 5, as entries are zero-based, so
        // the message has to name Q5.
        Edit(d, 4, "  ");
        d.Press(pui::kIdOk);
        open = !d.IsEnded() && d.Current() == 4;
    });
    // Answers the warning that OK raises while the dialog's own action is still running. The
    // dialog is therefore request 0 and the warning request 1.
    script.MsgBox(pui::kIdOk);
    const int16_t undo = Undo_GetStack()->count;
    EXPECT_EQ(Run(), pui::kIdCancel);
    EXPECT_TRUE(open);
    EXPECT_EQ(script.Shown()[1].text, "Q5 label is empty and cannot be saved.  Please supply one.");
    EXPECT_EQ(script.Shown()[1].caption, "Report Labels");
    EXPECT_EQ(Label(5), "Q5");
    EXPECT_EQ(Undo_GetStack()->count, undo);
}

TEST_F(RptLblDlgTest, OnlyLabelsThatDifferFromTheirTextsAreKept) {
    OnDlg([](CRptLblDlg& d) {
        Edit(d, L(13), "Average");
        EXPECT_EQ(d.Item(CRptLblDlg::kList).GetItemText(L(13)), "L13: Average");
        Edit(d, 1, "Second one");
        d.Press(pui::kIdOk);
    });
    const int16_t undo = Undo_GetStack()->count;
    EXPECT_EQ(Run(), pui::kIdOk);
    // A question label and a report label were both changed, yet OK adds a single undo step for
    // the two.
    EXPECT_EQ(Undo_GetStack()->count, undo + 1);
    ASSERT_NE(Texts(), nullptr);
    // Label n is stored at index n - 1. An unset slot may read as null or as an empty string, and
    // both count as not stored.
    for (int n = 1; n <= kRptLblCount; ++n) {
        const char* t = PACKEDSTR::GetStr(Texts(), n - 1);
        EXPECT_STREQ(t ? t : "", n == 13 ? "Average" : "") << n;
    }
    EXPECT_EQ(Label(2), "Second one");
    EXPECT_TRUE(Qst_Get(Store(), 2)->flags & QST_F_LABEL_FLAG);
    // Back to the built-in text: no list at all.
    OnDlg([](CRptLblDlg& d) {
        // "Mean" is the built-in text of label 13. That was the only stored label, so after this
        // OK nothing differs and the whole list goes, not just its entry.
        Edit(d, L(13), "Mean");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(), pui::kIdOk);
    EXPECT_EQ(Texts(), nullptr);
}

TEST_F(RptLblDlgTest, MakeDefaultAndResetFollowTheUsersPreference) {
    OnDlg([&](CRptLblDlg& d) {
        Edit(d, L(13), "Average");
        // Make Default writes to the settings store at once, without waiting for OK, so the next
        // line can read it back while the dialog is open.
        d.Press(CRptLblDlg::kMakeDefault);
        EXPECT_EQ(Pref13(), "Average");
        EXPECT_EQ(d.GetItemText(CRptLblDlg::kCaption), "Label Defaults:");
        // The multi-line box gives its line ends back as LF.
        EXPECT_EQ(d.GetItemText(CRptLblDlg::kText), "Zentriq: Mean\n\nYour Preference: Average");
        // The preference first, then the built-in text.
        Edit(d, L(13), "Avg");
        // "Avg" matches neither default, so the first reset goes to the preference. The second
        // finds the preference already in place and goes on to the built-in text.
        d.Press(CRptLblDlg::kReset);
        EXPECT_EQ(EditorText(d), "Average");
        d.Press(CRptLblDlg::kReset);
        EXPECT_EQ(EditorText(d), "Mean");
        // Make Default on the built-in text takes the preference away.
        d.Press(CRptLblDlg::kMakeDefault);
        EXPECT_EQ(d.GetItemText(CRptLblDlg::kCaption), "Label Default:");
        // Sets the preference once more, so that there is something to find in the store after the
        // dialog is cancelled.
        Edit(d, L(13), "Average");
        d.Press(CRptLblDlg::kMakeDefault);
    });
    EXPECT_EQ(Run(), pui::kIdCancel);
    // Cancel leaves the preference as Make Default wrote it.
    EXPECT_EQ(Pref13(), "Average");
    EXPECT_EQ(Texts(), nullptr);
}

TEST_F(RptLblDlgTest, QuestionsResetToTheirDefaultNames) {
    const int gn = AddTestGrid(Store(), "Grid", 2, 1, {5, 6});
    ASSERT_GT(gn, 0);
    // The line break in the full text must come out as a single space when the reset makes a label
    // of it.
    Qst_SetText(Qst_Get(Store(), 1), "What do\r\nyou think?", 0);
    QST_RCD* q2 = Qst_Get(Store(), 2);
    // Question 2 starts with a label of its own and the bit set, to contrast typing the default
    // name, which keeps the bit, with a reset, after which question 6 has it clear.
    q2->flags |= QST_F_LABEL_FLAG;
    Qst_SetRptLabel(q2, "Own", 0);
    OnDlg([&](CRptLblDlg& d) {
        Pick(d, 5);
        EXPECT_EQ(d.GetItemText(CRptLblDlg::kCaption), "In Grid " + std::to_string(gn) + ":");
        d.Press(CRptLblDlg::kReset);
        EXPECT_EQ(EditorText(d), "Untitled 2-1");
        Pick(d, 0);
        EXPECT_EQ(d.GetItemText(CRptLblDlg::kCaption), "Question's Full Text:");
        d.Press(CRptLblDlg::kReset);
        EXPECT_EQ(EditorText(d), "What do you think?");
        // Typed to its default name without a reset: the bit stays.
        Edit(d, 1, "Q2");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(), pui::kIdOk);
    EXPECT_EQ(Label(6), "Untitled 2-1");
    EXPECT_EQ(Label(1), "What do you think?");
    EXPECT_FALSE(Qst_Get(Store(), 6)->flags & QST_F_LABEL_FLAG);
    EXPECT_EQ(Label(2), "Q2");
    EXPECT_TRUE(Qst_Get(Store(), 2)->flags & QST_F_LABEL_FLAG);
}

TEST_F(RptLblDlgTest, TheEditMenuCommandOpensItUnlessQuestionnairesAreLocked) {
    EXPECT_TRUE(Frame()->QueryCommand(33069).enabled);
    // The answer must be queued before RunCommand, which does not return until the modal dialog
    // has closed.
    script.Cancel(pui::RequestKind::Dialog);
    Frame()->RunCommand(33069);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].templateId, CRptLblDlg::kTemplateId);
    // Asserted rather than expected, since the disabled state checked next means nothing unless
    // the lock was really taken.
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 1, 1));
    EXPECT_FALSE(Frame()->QueryCommand(33069).enabled);
}

} // namespace
