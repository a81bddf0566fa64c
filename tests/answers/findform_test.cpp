// The navigators of answer entry: the duplicate sets and what counts as
// equal, the forms of the Same and Selection navigators, marks of saved
// forms, and the Find Duplicates setup.
#include "entry_fixture.h"

#include "answers/formsel.h"
#include "answers_ui/findform.h"

namespace {

constexpr int kOk = pui::kIdOk;

// Each test builds a questionnaire, saves its forms through Forms, opens one navigator with Shown
// and compares the rows Lines returns. An indented row belongs to the set led by the last
// unindented row above it.
class FindTest : public EntryTest {
protected:
    void TearDown() override {
        // The navigators are locals of the test bodies and are gone by now, so a pointer is used
        // only after IsWindow has accepted it.
        for (pui::Dialog* d : made)
            if (pui::IsWindow(d)) d->DestroyWindow();
        EntryTest::TearDown();
    }
    // The forms, each its answers to questions 1, 2, ... (nullptr: none);
    // an Other text follows the box as "4|text".
    void Forms(const std::vector<std::vector<const char*>>& forms) {
        // Begin runs once and SaveNew once per entry, so a form's number is its place in the list,
        // counted from 1.
        Begin();
        for (const auto& f : forms) {
            for (size_t q = 0; q < f.size(); q++) {
                if (!f[q]) continue;
                std::string a = f[q];
                // "4|Blue" is cut at index 1: box "4" is answered first, then "Blue" goes to the
                // same question with a last argument of 1.
                const size_t bar = a.find('|');
                if (bar != std::string::npos) {
                    Answer(int(q + 1), a.substr(0, bar).c_str());
                    Answer(int(q + 1), a.substr(bar + 1).c_str(), 1);
                } else {
                    Answer(int(q + 1), a.c_str());
                }
            }
            SaveNew();
        }
    }
    // The result is the select's number: tests put it in formSel and expect it after "FS" in the
    // caption.
    int AddSel(const char* rule) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = projutil::DupStr(App_GetUtil(), "pick");
        s.rule = projutil::DupStr(App_GetUtil(), rule);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    template <class T> T& Shown(T& nav) {
        // Noted before Create, so TearDown knows the navigator even when a later step fails.
        made.push_back(&nav);
        EXPECT_TRUE(nav.Create(Frame()));
        Frame()->Show();
        // This message fills the list. Tests send it again after changing the form, the question
        // or the select.
        nav.SendMessage(WM_DENT_NAVSHOW);
        return nav;
    }
    std::vector<std::string> Lines(CDEntNavigator& nav) { return Rows(nav, nav.ListId()); }
    using V = std::vector<std::string>;
    std::vector<pui::Dialog*> made;
};

TEST_F(FindTest, DuplicateSetsAreLedByTheirFirstFormAndTakeEachFormOnce) {
    Build({single, written});
    std::vector<std::vector<const char*>> forms;
    for (int i = 1; i <= 12; i++)
        forms.push_back({"1", (i == 2 || i == 5 || i == 9) ? "Same" : nullptr});
    forms[4][1] = "SAME"; // letter case does not count
    // Index 10 is form 11. No other form has its text, so it stays out of the list as long as Q2
    // is compared.
    forms[10][1] = "other";
    Forms(forms);
    CDEntFindDups nav;
    Shown(nav);
    // Forms without Q2 are not duplicates of one another while empty
    // answers are ignored.
    EXPECT_EQ(Lines(nav), (V{"2", "   5", "   9"}));
    EXPECT_EQ(nav.GetItemText(3683), "Compare all questions.");
    EXPECT_EQ(nav.GetItemText(3689), "All Forms");
    // Empty answers now equal one another, so the eight forms without Q2 make a set led by form 1,
    // ahead of the one led by form 2.
    nav.ignoreEmpty = 0;
    nav.FindDuplicates();
    EXPECT_EQ(Lines(nav), (V{"1", "   3", "   4", "   6", "   7", "   8", "   10", "   12", "2",
                             "   5", "   9"}));
    // Comparing Q1 alone puts every form in the first set.
    nav.SetCompared(2, false);
    nav.SendMessage(WM_DENT_NAVSHOW);
    EXPECT_EQ(Lines(nav).size(), 12u);
    EXPECT_EQ(nav.GetItemText(3683), "Compare question(s) 1");
}

TEST(FindPairs, TheSearchProgressCountsPairsPast32Bits) {
    // The expected counts are n * ((n - 1) / 2) with the division rounded down: 11 / 2 gives 5, so
    // 12 forms give 60. For 70000 forms the count is 2449930000, above the signed 32-bit limit of
    // 2147483647, hence the int64_t.
    EXPECT_EQ(DEnt_DupPairs(1), 0);
    EXPECT_EQ(DEnt_DupPairs(12), 12 * 5);
    EXPECT_EQ(DEnt_DupPairs(70000), int64_t(70000) * 34999);
}

TEST_F(FindTest, OtherTextsOfACheckedOtherBoxMustAgreeIgnoringCase) {
    const int other = AddScale(true, false);
    Build({other});
    // Forms 1 and 2 agree but for letter case. Form 3 ticks the same box with another text and so
    // matches nothing.
    Forms({{"4|Blue"}, {"4|bLUE"}, {"4|red"}, {"1"}, {"1"}});
    CDEntFindDups nav;
    Shown(nav);
    EXPECT_EQ(Lines(nav), (V{"1", "   2", "4", "   5"}));
}

TEST_F(FindTest, ASelectNoFormPassesLeavesTheSetsEmpty) {
    Build({single});
    Forms({{"1"}, {"1"}, {"2"}});
    CDEntFindDups nav;
    // The answers given are 1 and 2, so this rule is valid but passes no form, though forms 1 and
    // 2 are duplicates.
    nav.formSel = int16_t(AddSel("Q1 = 3"));
    ASSERT_GT(nav.formSel, 0);
    Shown(nav);
    EXPECT_TRUE(Lines(nav).empty());
    EXPECT_EQ(nav.GetItemText(3689), "FS" + std::to_string(nav.formSel) + ": pick");
    nav.formSel = int16_t(AddSel("Q1 = 1"));
    nav.FindDuplicates();
    EXPECT_EQ(Lines(nav), (V{"1", "   2"}));
}

TEST_F(FindTest, ASavedFormIsMarkedOnceAndTheCurrentFormIsFollowed) {
    Build({single});
    Forms({{"1"}, {"2"}, {"1"}, {"2"}});
    CDEntFindDups nav;
    Shown(nav);
    ASSERT_EQ(Lines(nav), (V{"1", "   3", "2", "   4"}));
    nav.SendMessage(WM_DENT_FORMSAVED, 0, 3);
    // The repeat shows that a second save adds no second asterisk.
    nav.SendMessage(WM_DENT_FORMSAVED, 0, 3);
    EXPECT_EQ(Lines(nav), (V{"1", "   3*", "2", "   4"}));
    ASSERT_EQ(Ent_GotoForm(S(), 4), 0);
    EXPECT_EQ(nav.SendMessage(WM_DENT_REFRESH), 1);
    // Rows count from 0, also across sets: form 4 is the fourth row, index 3.
    EXPECT_EQ(nav.Item(3684).GetCurSel(), 3);
    // Only four forms are saved, so form 5 has no row and the selection must be cleared, not left
    // on form 4.
    ASSERT_EQ(Ent_GotoForm(S(), 5), 0);
    nav.SendMessage(WM_DENT_REFRESH);
    EXPECT_EQ(nav.Item(3684).GetCurSel(), -1);
    // Close empties and hides.
    nav.Press(pui::kIdCancel);
    EXPECT_TRUE(Lines(nav).empty());
    EXPECT_FALSE(nav.IsShown());
}

TEST_F(FindTest, SameNavigatorOnAnEmptyAnswerListsTheFormsWithoutOne) {
    Build({single, written});
    Forms({{"1", "x"}, {"2", nullptr}, {"1", "X"}, {nullptr, "y"}, {"1", nullptr}});
    // The navigator matches the current question on the current form, here Q2 on form 2, which has
    // no answer.
    S()->curTile = 2;
    S()->curPart = 1;
    S()->ref.kindWord = 0;
    ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
    CDEntFindSame nav;
    Shown(nav);
    EXPECT_EQ(nav.GetItemText(3670), "Q2: Q2");
    EXPECT_EQ(nav.GetItemText(3682), "= Empty Answer");
    EXPECT_EQ(Lines(nav), (V{"2", "5"}));
    EXPECT_EQ(nav.Item(3672).GetCurSel(), 0);
    // A written answer matches ignoring case; a box answer by its value.
    ASSERT_EQ(Ent_GotoForm(S(), 1), 0);
    nav.SendMessage(WM_DENT_NAVSHOW);
    EXPECT_EQ(nav.GetItemText(3682), "= x");
    EXPECT_EQ(Lines(nav), (V{"1", "3"}));
    // Form 1 stays current while the question becomes Q1, so the forms with box 1 are listed. Form
    // 4, without an answer there, is not.
    S()->curTile = 1;
    S()->ref.kindWord = 0;
    nav.SendMessage(WM_DENT_NAVSHOW);
    EXPECT_EQ(Lines(nav), (V{"1", "3", "5"}));
}

TEST_F(FindTest, SelectionNavigatorListsThePassingFormsWithTheCurrentSelected) {
    Build({single});
    Forms({{"1"}, {"2"}, {"1"}, {"1"}});
    ASSERT_EQ(Ent_GotoForm(S(), 3), 0);
    CDEntFindSel nav;
    Shown(nav);
    // All Forms: every form.
    EXPECT_EQ(Lines(nav), (V{"1", "2", "3", "4"}));
    EXPECT_EQ(nav.Item(3672).GetCurSel(), 2);
    const int sel = AddSel("Q1 = 1");
    nav.formSel = int16_t(sel);
    nav.SendMessage(WM_DENT_NAVSHOW);
    EXPECT_EQ(Lines(nav), (V{"1", "3", "4"}));
    // Form 3 is still current, but without form 2 above it its row moves from 2 to 1.
    EXPECT_EQ(nav.Item(3672).GetCurSel(), 1);
}

TEST_F(FindTest, FindDuplicatesSetsTheComparedQuestionsAndTheEmptyRule) {
    Build({single, written, single});
    Forms({{"1"}});
    CDEntFindDups nav;
    made.push_back(&nav);
    ASSERT_TRUE(nav.Create(Frame()));
    nav.SetCompared(2000, false);
    EXPECT_FALSE(nav.IsCompared(2000));
    // A set bit means "not compared". Question 2000 is bit 1999 counted from 0, and 1999 = 249 * 8
    // + 7, so it is the top bit of byte 249.
    EXPECT_EQ(nav.notCompared[249], 0x80);
    {
        // Both answers are queued before DoModal, since the message box comes up in the middle of
        // the dialog's turn.
        Script s;
        s.Dialog(1334, [](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            EXPECT_EQ(Rows(*d, 3687), (V{"Q1: Q1", "Q2: Q2", "Q3: Q3"}));
            d->Press(3689); // None
            d->Item(3694).Click();
            // With nothing selected, OK must refuse and keep the dialog open. Selecting row 1,
            // which is Q2, lets the second OK through.
            w.Press(kOk);
            EXPECT_FALSE(w.IsEnded());
            d->Item(3687).SetSelected(1, true);
            w.Press(kOk);
        });
        s.MsgBox(kOk);
        CDEntSetDups dlg(Frame(), &nav);
        dlg.DoModal();
        ASSERT_EQ(s.Shown().size(), 2u);
        EXPECT_EQ(s.Shown()[1].text, "No questions selected to compare forms on.");
        EXPECT_EQ(s.Shown()[1].caption, "Duplicates");
    }
    EXPECT_EQ(nav.ignoreEmpty, 0);
    EXPECT_EQ((std::vector<bool>{nav.IsCompared(1), nav.IsCompared(2), nav.IsCompared(3)}),
              (std::vector<bool>{false, true, false}));
    nav.Describe();
    EXPECT_EQ(nav.GetItemText(3683), "Compare question(s) 2");
    // Once two of three questions are compared, the text names the one left out instead.
    nav.SetCompared(1, true);
    nav.Describe();
    EXPECT_EQ(nav.GetItemText(3683), "On all question(s) but 3");
}

} // namespace
