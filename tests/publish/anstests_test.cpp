// The Wexform Answer Tests dialog on a paged survey: the list lines, the
// test switches and their captions, the sharing of grid columns, the error
// lines and the commit.
#include "logins_fixture.h"
#include "publish_ui/anstests_wx.h"

namespace {

using pui::Dialog;

// Each test builds questions and tiles, then has Run queue an action and start the command, which
// hands the open dialog to that action. Rows, captions and switches are checked inside the action;
// what was stored in Web() is checked after it. SetUp makes the scales email, patt and number
// afresh, and tests pick one to decide which answer test a question gets. Question numbers count
// from 1, while the flag and text stores are indexed from 0.
class AnsTests : public LoginsTest {
protected:
    void SetUp() override {
        LoginsTest::SetUp();
        email = AddScale(SC_WRITTEN, "E-mail address");
        // Bit 11 is set on this written scale alone; its questions are expected to be listed and
        // captioned as "E-Mail".
        Sc(email)->flags |= 1u << 11;
        patt = AddScale(SC_WRITTEN, "Part number");
        Sc(patt)->pattern = projutil::DupStr(App_GetUtil(), "000");
        number = AddScale(SC_NUMBERS, "Amount");
    }
    // Runs the dialog on doc 1 with the action, which must end it.
    void Run(std::function<void(Dialog&)> act) {
        // Queued before the command starts, because the call returns only once the dialog has
        // ended.
        script.Dialog(1456, [act](pui::TopWnd& w) { act(*w.AsDialog()); });
        Pub_RunAnswerTests(Frame(), 1);
        // An entry still pending would mean that the dialog never opened and the action's checks
        // never ran.
        EXPECT_EQ(script.Pending(), 0u);
    }
    void Select(Dialog& d, int q) { ChooseData(d, ANSTEST_LIST, q); }
    // Reads the array without a null check, so the flags must have been stored first, for example
    // by an earlier OK.
    uint16_t Flags(int q) { return Web()->questionFlags[q - 1]; }
    int email = 0, patt = 0, number = 0;
};

TEST_F(AnsTests, LinesAndCaptionsByTest) {
    const int qMail = AddQ("Your mail", email), qPatt = AddQ("Part", patt);
    const int qPlain = AddQ("Colour", ScaleOf(SC_CHECKBOX));
    for (int q : {qMail, qPatt, qPlain})
        AddTile(1, q);
    // The plain question must be answered but is switched off on the server:
    // its must box is off and says so; a question without counts has none.
    Qst_Get(Store(), qPlain)->minAns = 1;
    Run([&](Dialog& d) {
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[0],
                  "E-Mail\tQ1: Your mail\tS" + std::to_string(email) + ": E-mail address");
        // Nine characters cover the test name, the tab and "Q2: ", which leaves the rest of the
        // row out of the check.
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[1].substr(0, 9), "Patt\tQ2: ");
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[2].substr(0, 9), "Must\tQ3: ");
        // Nothing has been chosen yet, so these checks are for the row the dialog opens on, the
        // first one.
        EXPECT_EQ(d.GetItemText(ANSTEST_GROUP), "Can test as E-Mail");
        EXPECT_TRUE(d.Item(ANSTEST_ANSWER_ON).IsEnabled());
        EXPECT_EQ(d.GetItemText(ANSTEST_ANSWER_LINE), "Your answer below is not usable");
        // The mail question has no minimum count, so there is no must test to switch.
        EXPECT_FALSE(d.Item(ANSTEST_MUST_ON).IsEnabled());
        EXPECT_EQ(d.IsItemChecked(ANSTEST_MUST_ON), 0);
        EXPECT_FALSE(d.Item(ANSTEST_MUST_LINE).IsEnabled());
        Select(d, qPatt);
        EXPECT_EQ(d.GetItemText(ANSTEST_GROUP), "Can test on Pattern");
        Select(d, qPlain);
        EXPECT_EQ(d.GetItemText(ANSTEST_GROUP), "Answer Test Not Applicable");
        EXPECT_FALSE(d.Item(ANSTEST_ANSWER_ON).IsEnabled());
        EXPECT_TRUE(d.Item(ANSTEST_MUST_ON).IsEnabled());
        EXPECT_EQ(d.GetItemText(ANSTEST_MUST_LINE), "An answer is required below");
        // Switched off: the line loses "Must" and the error line empties.
        d.Item(ANSTEST_MUST_ON).Click();
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[2].substr(0, 4), "\tQ3:");
        EXPECT_EQ(d.GetItemText(ANSTEST_MUST_LINE), "");
        d.Press(pui::kIdOk);
    });
    // The whole value is compared: switching off the must test may not set another bit, even
    // though the answer test does not apply here.
    EXPECT_EQ(Flags(qPlain), ANSTEST_MUST_OFF);
    EXPECT_EQ(Flags(qMail), 0);
}

TEST_F(AnsTests, NoMustTestWhateverTheSwitch) {
    const int q = AddQ("Colour", ScaleOf(SC_CHECKBOX));
    AddTile(1, q);
    // OK on this first pass leaves a stored flag array for the next line to write to.
    Run([&](Dialog& d) { d.Press(pui::kIdOk); });
    Web()->questionFlags[0] = 0; // the test would be on
    Run([&](Dialog& d) {
        EXPECT_TRUE(d.Item(ANSTEST_MUST_ON).IsShown());
        EXPECT_FALSE(d.Item(ANSTEST_MUST_ON).IsEnabled());
        EXPECT_EQ(d.IsItemChecked(ANSTEST_MUST_ON), 0);
        d.Press(pui::kIdCancel);
    });
}

TEST_F(AnsTests, ForcedSumColumnSharesItsSwitch) {
    // Grid 1: two rows of one number column with a forced sum; grid 2: the
    // same without column values.
    std::vector<int16_t> q;
    for (int i = 0; i < 4; i++)
        q.push_back(int16_t(AddQ(("Row " + std::to_string(i)).c_str(), number)));
    // Two rows by one column, so q[0] and q[1] are in the same column.
    const int summed = AddGrid(2, 1, {q[0], q[1]});
    // One value for the one column; this is what turns the number test of grid 1 into a forced
    // sum.
    Qst_GridSlot(Store(), summed)->colValues = Block(std::vector<float>{100.0f});
    AddGrid(2, 1, {q[2], q[3]});
    Run([&](Dialog& d) {
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[0].substr(0, 12), "Sum\tG1/Q1: R");
        EXPECT_EQ(d.GetItemText(ANSTEST_GROUP), "Can test as Forced Sum");
        d.Item(ANSTEST_ANSWER_ON).Click();
        // Only the first row was clicked, yet the second one loses its test name too, because a
        // summed column has one switch.
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[1].substr(0, 6), "\tG1/Q2");
        Select(d, q[2]);
        d.Item(ANSTEST_ANSWER_ON).Click();
        // Without a sum each row keeps its own switch: q[2] is off and q[3] still shows its test.
        EXPECT_EQ(Rows(d, ANSTEST_LIST)[3].substr(0, 7), "Number\t");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Flags(q[0]) & ANSTEST_ANSWER_OFF, ANSTEST_ANSWER_OFF);
    EXPECT_EQ(Flags(q[1]) & ANSTEST_ANSWER_OFF, ANSTEST_ANSWER_OFF);
    EXPECT_EQ(Flags(q[2]) & ANSTEST_ANSWER_OFF, ANSTEST_ANSWER_OFF);
    EXPECT_EQ(Flags(q[3]) & ANSTEST_ANSWER_OFF, 0);
}

TEST_F(AnsTests, ErrorLinesAndTheirDefaults) {
    const int a = AddQ("A", email), b = AddQ("B", email);
    AddTile(1, a);
    AddTile(1, b);
    // Only question a gets a must test, so its must line can be typed in.
    Qst_Get(Store(), a)->minAns = 1;
    Run([&](Dialog& d) {
        // Typed equal to the default: nothing stored; a text of its own (with
        // blanks around it) is stored trimmed.
        d.SetItemText(ANSTEST_MUST_LINE, "An answer is required below");
        d.SetItemText(ANSTEST_ANSWER_LINE, "  Not an address  ");
        // Moving to b and back makes the dialog keep the typed text and load it again, which is
        // where the trimming shows.
        Select(d, b);
        Select(d, a);
        EXPECT_EQ(d.GetItemText(ANSTEST_ANSWER_LINE), "Not an address");
        d.Press(pui::kIdOk);
    });
    EXPECT_TRUE(Web()->questionTexts1 == nullptr);
    ASSERT_TRUE(Web()->questionTexts2 != nullptr);
    EXPECT_STREQ(PACKEDSTR::GetStr(Web()->questionTexts2, 0), "Not an address");
    EXPECT_EQ(PACKEDSTR::GetStr(Web()->questionTexts2, 1), nullptr);
    // The packed list has an entry for each question, so b has a place although its text is null.
    EXPECT_EQ(PACKEDSTR::Count(Web()->questionTexts2), Qst_Count(Store()));
}

TEST_F(AnsTests, EmptyNoticeKeepsTheDialogOpen) {
    AddTile(1, AddQ("A", email));
    // Queued by hand, since Run has no answer for a message box. The box opens while the dialog's
    // action is still running, at the first OK.
    script
        .Dialog(1456,
                [](pui::TopWnd& w) {
                    Dialog& d = *w.AsDialog();
                    d.SetItemText(5160, "  ");
                    d.Press(pui::kIdOk);
                    EXPECT_FALSE(d.IsEnded());
                    d.SetItemText(5160, "Please look again.");
                    d.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk);
    Pub_RunAnswerTests(Frame(), 1);
    // One dialog and one box: the second OK raised no further message.
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].text, "Required notice for the top of page message is empty.");
    EXPECT_EQ(Notice(Web(), 8), "Please look again.");
}

TEST_F(AnsTests, CountsStayAfterCancelAndUndoRestoresTheSwitches) {
    const int q = AddQ("Colours", MultiScale("Colours"));
    AddTile(1, q);
    ASSERT_GT(Qst_Get(Store(), q)->scale, 0);
    Run([&](Dialog& d) {
        // The choice is written straight into the question, which is why the count is still there
        // after Cancel.
        EXPECT_TRUE(d.Item(ANSTEST_MIN).Choose(1));
        d.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Qst_Get(Store(), q)->minAns, 1);
    // Stores a state with no switch off, so that the undo below has flags of 0 to go back to.
    Run([&](Dialog& d) { d.Press(pui::kIdOk); });
    Run([&](Dialog& d) {
        d.Item(ANSTEST_MUST_ON).Click();
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Flags(q), ANSTEST_MUST_OFF);
    ASSERT_TRUE(Undo_CanUndo(Undo_GetStack()));
    Undo_Undo(Undo_GetStack());
    // Flags would dereference a null array if undo had gone back past the first OK.
    ASSERT_TRUE(Web()->questionFlags != nullptr);
    EXPECT_EQ(Flags(q), 0);
}

TEST_F(AnsTests, ChangedQuestionCountTurnsEveryTestOn) {
    AddTile(1, AddQ("A", email));
    Run([&](Dialog& d) {
        d.Item(ANSTEST_ANSWER_ON).Click();
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Flags(1), ANSTEST_ANSWER_OFF);
    // Cleared so that the check at the end can only pass if the second run sets the bit again.
    Web()->flagsA &= ~WEB_A_TESTS_DROPPED;
    // The stored flags now cover one question while the survey has two.
    AddQ("B", email);
    Run([&](Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(ANSTEST_ANSWER_ON), 1);
        d.Press(pui::kIdOk);
    });
    // The switch turned off for question 1 is not carried over to the new count.
    EXPECT_EQ(Flags(1), 0);
    EXPECT_NE(Web()->flagsA & WEB_A_TESTS_DROPPED, 0u);
}

} // namespace
