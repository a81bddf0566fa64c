// The Form Selects dialog through the interaction seam, over the answers of
// the form select fixture: the picker, the clauses Insert writes, AND, Test
// Rule, the checks on OK and what OK commits; and the answer percents and
// weights of a weighting question with n/a and Other boxes.
#include "formsel_fixture.h"

#include "answers_ui/formsel_dlg.h"
#include "appstate/objkind.h"
#include "editing/edit_ops.h"
#include "editing/edit_tree.h"
#include "platform/ui/testing/script.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/edit_kinds.h"
#include "report/item_lookup.h"
#include "report/rpt_mgr.h"
#include "tests/util/obj_counts.h"
#include "report_dialogs/sampwgt.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using DlgAct = std::function<void(pui::Dialog&)>;

// Tests drive a modal dialog, so its turn must be queued before it opens. Queue stores the turn,
// then Run or Open calls FormSel_RunDlg, which plays it and returns 1 when OK committed and 0 when
// the turn ended in Cancel. The commit is then checked in the select list and the undo stack.
struct FormSelDlgTest : FormSelTest {
    void SetUp() override {
        FormSelTest::SetUp();
        Tally_InstallAnsListHooks();
        Rpt_InstallItemLookup();
        FormSel_InstallHooks();
        TestCounts_Install(nullptr);
    }
    void TearDown() override {
        // The stack holds this test's utility object: back to its first state.
        Undo_Clear(Undo_GetStack());
        // Zeroing comes after the clear, because the clear needs the stack's contents to find what
        // it has to drop.
        std::memset(static_cast<void*>(Undo_GetStack()), 0, sizeof(UNDO_STACK));
        TestCounts_Remove();
        Rpt_ResetItemLookup();
        FormSelTest::TearDown();
    }

    // Queues the dialog's turn: the action, then Cancel unless it ended the
    // dialog.
    void Queue(DlgAct act) {
        // The action is captured by value because it runs later, inside FormSel_RunDlg, when Queue
        // has already returned. The closing Cancel keeps a turn that stopped early, or whose OK
        // was refused, from leaving the dialog open.
        script.Dialog(FSDLG_TEMPLATE, [act](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            ASSERT_NE(d, nullptr);
            act(*d);
            if (!d->IsEnded()) d->Press(pui::kIdCancel);
        });
    }
    // For turns that need no other box or dialog. n is the number of the select to edit or copy,
    // and the insert tests pass 0.
    int Run(int mode, int n, DlgAct act) {
        Queue(std::move(act));
        return FormSel_RunDlg(nullptr, mode, n);
    }
    // For tests that queue further answers after the dialog's own turn: call Queue, then add the
    // message boxes or inner dialogs, then Open.
    static int Open(int mode, int n) { return FormSel_RunDlg(nullptr, mode, n); }

    // Chooses the picker's entry that begins with the text, as the user does.
    static void Pick(pui::Dialog& d, const std::string& lead) {
        // Only the start of an entry is compared, so the lead needs its colon: "Q1:" cannot match
        // an entry that begins with "Q10:".
        pui::Control& c = d.Item(FSDLG_PICKER);
        for (int i = 0; i < c.GetCount(); ++i)
            if (c.GetItemText(i).rfind(lead, 0) == 0) {
                ASSERT_TRUE(c.Choose(i));
                return;
            }
        // Reached only when no entry matched. The test is marked as failed, but the rest of the
        // turn still runs.
        ADD_FAILURE() << "no entry " << lead;
    }
    static std::vector<std::string> Entries(pui::Control& c) {
        std::vector<std::string> out;
        for (int i = 0; i < c.GetCount(); ++i)
            out.push_back(c.GetItemText(i));
        return out;
    }
    // Puts the caret behind the text and the focus on the rule, as if it had just been typed.
    static void SetRule(pui::Dialog& d, const std::string& rule) {
        d.SetItemText(FSDLG_RULE, rule);
        d.Item(FSDLG_RULE).SetSel(int(rule.size()), int(rule.size()));
        d.GotoItem(FSDLG_RULE);
    }
    // "= Equal" on the question, the entries chosen, then Insert; the rule.
    static std::string InsertEqual(pui::Dialog& d, const std::string& lead,
                                   const std::vector<int>& entries) {
        // Entries are list positions from 0. "=" on a box question offers the list that takes
        // several values, while the other relations use FSDLG_VALUES_ONE. A written question first
        // asks which list to show, so it does not fit this helper.
        Pick(d, lead);
        d.Press(FSDLG_REL_FIRST);
        pui::Control& list = d.Item(FSDLG_VALUES_MANY);
        for (int i : entries)
            list.SetSelected(i, true);
        EXPECT_TRUE(d.Press(FSDLG_INSERT_CLAUSE));
        return d.GetItemText(FSDLG_RULE);
    }
    std::string LastText() const {
        return script.Shown().empty() ? "" : script.Shown().back().text;
    }

    // Holds the queued turns and also records each box shown, with its text and caption, for
    // checks after the dialog has closed.
    pui::testing::Script script;
};

TEST_F(FormSelDlgTest, EditingASelectLeavesItOutOfThePickerAndRefusesACircle) {
    AddSel("one", "Q1 = 1");
    // Refers to select 3 before that exists. This is half of the circle: the edit below makes 3
    // refer back to 2.
    AddSel("two", "FS3 = T");
    AddSel("three", "Q1 = 2");
    AddSel("four", "Q1 = 3");
    Queue([&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(FSDLG_MODE_LINE), "Editing existing rule #3.");
        EXPECT_EQ(d.GetItemText(FSDLG_NAME), "three");
        std::vector<std::string> sels;
        for (const std::string& e : Entries(d.Item(FSDLG_PICKER)))
            if (e.rfind("FS", 0) == 0) sels.push_back(e);
        // Select 3 is the one being edited, so it is not offered as a part of its own rule.
        EXPECT_EQ(sels, (std::vector<std::string>{"FS1: one", "FS2: two", "FS4: four"}));
        // Picking a select offers "= Equal" alone, with True and False.
        Pick(d, "FS1:");
        EXPECT_TRUE(d.Item(FSDLG_REL_FIRST).IsShown());
        EXPECT_FALSE(d.Item(FSDLG_REL_FIRST + 1).IsShown());
        EXPECT_EQ(Entries(d.Item(FSDLG_VALUES_ONE)), (std::vector<std::string>{"True", "False"}));
        // FS2 needs FS3, and FS3 would now need FS2, so OK must refuse. FS2 takes letters 12 to 14
        // of this text, and the message names the next one, 15.
        SetRule(d, "Q1 = 1 AND FS2 = T");
        d.Press(pui::kIdOk);
        EXPECT_FALSE(d.IsEnded());
    });
    script.Press(5001, pui::kIdOk);
    // The refused OK leaves the dialog open, the queued turn then cancels it, and the stored rule
    // stays as it was.
    EXPECT_EQ(Open(FORMSEL_DLG_EDIT, 3), 0);
    const pui::Request& box = script.Shown().back();
    EXPECT_EQ(box.text, "Circular FS reference near letter 15.");
    EXPECT_EQ(box.caption, "Form Selects");
    EXPECT_STREQ(Sel(3)->rule, "Q1 = 2");
}

// The object tree reaches the dialog through the kind's editor; a copy gets
// a new number and "Copy of " before the name.
TEST_F(FormSelDlgTest, TheTreeCopiesASelectThroughTheDialog) {
    // The stack is started here because the test reads the undo text that the commit leaves
    // behind.
    ASSERT_EQ(Undo_Init(Undo_GetStack(), 1), 0);
    AddSel("one", "Q1 = 1");
    EXPECT_EQ(FormSel_RunDlg(nullptr, 3, 1), 0); // no such mode: nothing shown
    FormSel_InstallEditor();
    ASSERT_TRUE(Edit_TreeHasEditor(OBJ_FORM_SEL, EDIT_EDIT));
    Queue([](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(FSDLG_MODE_LINE), "Copied a rule into new #2.");
        EXPECT_EQ(d.GetItemText(FSDLG_NAME), "Copy of one");
        EXPECT_EQ(d.GetItemText(FSDLG_RULE), "Q1 = 1");
        d.Press(pui::kIdOk);
    });
    // Passes select 1 as the source. The copy is added only when OK is pressed in the queued turn,
    // and it then takes number 2.
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_FORM_SEL, FORMSEL_DLG_COPY, 1, nullptr, nullptr));
    ASSERT_EQ(List()->count, 2);
    EXPECT_STREQ(Sel(2)->name, "Copy of one");
    EXPECT_STREQ(Sel(2)->rule, "Q1 = 1");
    char undo[64] = "";
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), undo));
    EXPECT_NE(std::string(undo).find("Form Select Copy"), std::string::npos) << undo;
    // Takes the editor out again, as the registration is not part of this fixture's own tear-down.
    Edit_SetKindEditor(OBJ_FORM_SEL, nullptr);
}

TEST_F(FormSelDlgTest, AnEmptyRuleNeedsWeightsAndThenPassesEveryForm) {
    ASSERT_EQ(Undo_Init(Undo_GetStack(), 1), 0);
    // This turn gives a name but neither rule nor weights, so OK is refused and the list stays
    // empty.
    Queue([](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(FSDLG_MODE_LINE), "Inserting a new rule at #1.");
        d.SetItemText(FSDLG_NAME, "all");
        d.Press(pui::kIdOk);
    });
    script.Press(5001, pui::kIdOk);
    EXPECT_EQ(Open(FORMSEL_DLG_INSERT, 0), 0);
    EXPECT_EQ(LastText(), "No selection rule to save.");
    EXPECT_EQ(List()->count, 0);

    // With weights set through Sample Weights... the same OK saves.
    Queue([](pui::Dialog& d) {
        // The blanks around the name are there to be trimmed: the saved name is "all".
        d.SetItemText(FSDLG_NAME, "  all  ");
        d.Press(FSDLG_WEIGHTS);
        EXPECT_EQ(d.GetItemText(FSDLG_STATUS), "Empty rule selects all forms.");
        d.Press(pui::kIdOk);
    });
    // Queued second because it is opened from within the first turn, when that presses
    // FSDLG_WEIGHTS. The first turn goes on once this one has pressed OK.
    script.Dialog(CSampWgtDlg::kTemplateId, [](pui::TopWnd& w) {
        auto& s = *dynamic_cast<CSampWgtDlg*>(w.AsDialog());
        pui::Control& q = s.Item(4462);
        // Chooses the question by its item data, 4, so the test does not depend on its place in
        // the list.
        for (int i = 0; i < q.GetCount(); ++i)
            if (q.GetItemData(i) == 4) q.Choose(i);
        // Rows 1 and 2 are the two boxes, and their targets of 50 and 50 add up to 100 percent.
        s.Grid(CSampWgtDlg::kGrid).TypeCell(1, 3, "50");
        s.Grid(CSampWgtDlg::kGrid).TypeCell(2, 3, "50");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Open(FORMSEL_DLG_INSERT, 0), 1);
    ASSERT_EQ(List()->count, 1);
    EXPECT_STREQ(Sel(1)->name, "all");
    EXPECT_TRUE(Sel(1)->rule == nullptr); // by value: the record is packed
    ASSERT_TRUE(Sel(1)->weights != nullptr);
    // The pass counts are read only after this update. A select without a rule must pass as many
    // forms as it evaluates.
    EXPECT_EQ(FormSel_Update(Sel(1)), 0);
    EXPECT_EQ(Sel(1)->formsPass, Sel(1)->formsEval);
    char undo[64] = "";
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), undo));
    EXPECT_NE(std::string(undo).find("Form Select Insert"), std::string::npos) << undo;
}

TEST_F(FormSelDlgTest, InsertWritesRangesOfAdjacentEntriesAndNoAnswer) {
    // Entries count from 0 and answers from 1, so entries 1, 2, 3 and 5 are answers 2, 3, 4 and 6.
    // The run 2 to 4 becomes "2..4" and 6 stands alone. "No Answer" is written as a quoted text
    // and never joins a range, even right after 6.
    struct Case {
        const char* lead;
        std::vector<int> entries;
        const char* rule;
    };
    // Q3 lists positions 1 to 6 and then "No Answer" (entry 6).
    const Case cases[] = {
        {"Q3:", {1, 2, 3, 5}, "Q3 = 2..4, 6"},
        {"Q3:", {1, 6}, "Q3 = 2, \"No Answer\""},
        {"Q3:", {0, 1, 2, 3, 4, 5, 6}, "Q3 = 1..6, \"No Answer\""},
        {"Q1:", {0, 2}, "Q1 = 1, 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case opens a dialog of its own and ends in Cancel, so it starts from an empty rule
        // and adds no select.
        Run(FORMSEL_DLG_INSERT, 0,
            [&](pui::Dialog& d) { EXPECT_EQ(InsertEqual(d, c.lead, c.entries), c.rule); });
    }
    // Form Number builds a range from its edits.
    Run(FORMSEL_DLG_INSERT, 0, [&](pui::Dialog& d) {
        Pick(d, "Form Number");
        EXPECT_EQ(d.GetItemText(FSDLG_MESSAGE), "Database has 101 forms");
        // A form number takes no relation from the user: the two edits alone make the clause,
        // always with "=".
        EXPECT_FALSE(d.Item(FSDLG_REL_FIRST).IsShown());
        d.SetItemText(FSDLG_FN_FROM, "10");
        d.SetItemText(FSDLG_FN_TO, "20");
        ASSERT_TRUE(d.Press(FSDLG_INSERT_CLAUSE));
        EXPECT_EQ(d.GetItemText(FSDLG_RULE), "FN = 10..20");
    });
}

TEST_F(FormSelDlgTest, RescaledValuesAreOutputsAndKeywordsStandOneByOne) {
    Run(FORMSEL_DLG_INSERT, 0, [](pui::Dialog& d) {
        Pick(d, "Q1:");
        // The modifier means nothing without a rescale, so it stays disabled until one is chosen.
        EXPECT_FALSE(d.Item(FSDLG_RESCALE_MOD).IsEnabled());
        pui::Control& rescales = d.Item(FSDLG_RESCALE);
        ASSERT_EQ(rescales.GetCount(), 2); // "None" and R1
        ASSERT_TRUE(rescales.Choose(1));
        EXPECT_TRUE(d.Item(FSDLG_RESCALE_MOD).IsEnabled());
        d.Press(FSDLG_REL_FIRST + 1); // "<>"
        pui::Control& list = d.Item(FSDLG_VALUES_ONE);
        ASSERT_EQ(list.GetCount(), 3); // two outputs and "No Answer"
        // Entry 2 comes after the two outputs and is "No Answer". It is quoted in the rule, while
        // the question is wrapped as R1(Q1).
        list.SetCurSel(2);
        ASSERT_TRUE(d.Press(FSDLG_INSERT_CLAUSE));
        EXPECT_EQ(d.GetItemText(FSDLG_RULE), "R1(Q1) <> \"No Answer\"");
    });
    Run(FORMSEL_DLG_INSERT, 0, [](pui::Dialog& d) {
        Pick(d, "Q2:");
        d.Press(FSDLG_REL_FIRST);
        d.Press(FSDLG_KEYWORDS);
        pui::Control& list = d.Item(FSDLG_VALUES_MANY);
        ASSERT_GE(list.GetCount(), 2);
        // "No Answer" belongs to the list of whole answers, not to the keywords.
        EXPECT_EQ(list.FindStringExact("No Answer"), -1);
        // Entries 0 and 1 are neighbours, yet they must not merge into a range as box numbers do.
        // Each is written as its own quoted text with a leading "~".
        list.SetSelected(0, true);
        list.SetSelected(1, true);
        ASSERT_TRUE(d.Press(FSDLG_INSERT_CLAUSE));
        EXPECT_EQ(d.GetItemText(FSDLG_RULE),
                  "Q2 = \"~" + list.GetItemText(0) + "\", \"~" + list.GetItemText(1) + "\"");
    });
}

TEST_F(FormSelDlgTest, TooManyNumbersForAListShowTheReasonAndTheirRange) {
    // With 300 forms Q5 has more different numbers than the 250 a list may hold, and the dialog
    // shows the lowest and highest instead.
    LoadForms(300);
    Run(FORMSEL_DLG_INSERT, 0, [](pui::Dialog& d) {
        Pick(d, "Q5:");
        d.Press(FSDLG_REL_FIRST + 3); // ">"
        // The message takes the place of the list, so just one of the two may be visible.
        EXPECT_FALSE(d.Item(FSDLG_VALUES_ONE).IsShown());
        EXPECT_TRUE(d.Item(FSDLG_MESSAGE).IsShown());
        EXPECT_EQ(d.GetItemText(FSDLG_MESSAGE),
                  "No value list because there were more than 250 different ones.  Type values "
                  "into rule at left.\r\n\r\nRange from 1.0 to 300.0");
        EXPECT_EQ(d.GetItemText(FSDLG_VALUES_CAPTION), "Pick Value to be >:");
    });
}

TEST_F(FormSelDlgTest, AndWrapsTheRuleAndLeavesTheCaretAtTheEnd) {
    Run(FORMSEL_DLG_INSERT, 0, [](pui::Dialog& d) {
        SetRule(d, "Q1 = 1");
        ASSERT_TRUE(d.Press(FSDLG_AND));
        EXPECT_EQ(d.GetItemText(FSDLG_RULE), "(Q1 = 1) AND ()");
        int a = 0, b = 0;
        d.Item(FSDLG_RULE).GetSel(a, b);
        // "(Q1 = 1) AND ()" has 15 letters, so 15 is the place behind the last one. Equal ends
        // mean that nothing is selected.
        EXPECT_EQ(a, 15);
        EXPECT_EQ(b, 15);
    });
}

TEST_F(FormSelDlgTest, TestRuleReportsCountsErrorsAndProblems) {
    struct Case {
        const char* rule;
        const char* status;
    };
    // No form answers Q4 with both 2 and 1, so the second rule is valid but finds nothing. In the
    // last one "Q1 = 1 AND " takes 11 letters, so the unknown question starts at letter 12.
    const Case cases[] = {
        {"Q4 = 1", "Found 29 Forms."}, // forms 1-30 without voided form 5
        {"Q4 = 2 AND Q4 = 1", "No forms found for this rule."},
        {"", "Empty rule selects all forms."},
        {"Q1 = 1 AND Q99 = 1", "Invalid question number near letter 12."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Run(FORMSEL_DLG_INSERT, 0, [&](pui::Dialog& d) {
            d.SetItemText(FSDLG_RULE, c.rule);
            // The test reads the text in the edit as it stands, so nothing has to be saved first.
            d.Press(FSDLG_TEST);
            EXPECT_EQ(d.GetItemText(FSDLG_STATUS), c.status);
            // An edit of the rule clears the status.
            d.SetItemText(FSDLG_RULE, "Q1 = 1");
            EXPECT_EQ(d.GetItemText(FSDLG_STATUS), "");
        });
    }
}

TEST_F(FormSelDlgTest, AWrittenAnswerWithQuotesIsInsertedDoubledAndFindsItsForm) {
    // Must be set before LoadForms, which puts the text into the answers.
    writtenAt4 = "He said \"hi\"";
    LoadForms(101);
    Run(FORMSEL_DLG_INSERT, 0, [](pui::Dialog& d) {
        Pick(d, "Q2:");
        d.Press(FSDLG_REL_FIRST);
        // "=" on a written question asks which list first.
        EXPECT_TRUE(d.Item(FSDLG_ANSWERS).IsShown());
        EXPECT_FALSE(d.Item(FSDLG_VALUES_MANY).IsShown());
        d.Press(FSDLG_ANSWERS);
        pui::Control& list = d.Item(FSDLG_VALUES_MANY);
        // The list shows the answer as it was written, with single quotes marks inside. Doubling
        // happens only when the clause is inserted.
        const int at = list.FindStringExact("He said \"hi\"");
        ASSERT_GE(at, 0);
        list.SetSelected(at, true);
        ASSERT_TRUE(d.Press(FSDLG_INSERT_CLAUSE));
        // Each quote inside the answer is doubled and the whole is quoted once more, so the rule
        // ends in three: two for the last inner quote and one that closes the text.
        EXPECT_EQ(d.GetItemText(FSDLG_RULE), "Q2 = \"He said \"\"hi\"\"\"");
        d.Press(FSDLG_TEST);
        EXPECT_EQ(d.GetItemText(FSDLG_STATUS), "Found 1 Forms.");
    });
    // With true as second argument the text gets the "~" that marks a keyword, placed inside the
    // quotes.
    EXPECT_EQ(FormSel_QuoteValue("a\"b", true), "\"~a\"\"b\"");
}

TEST_F(FormSelDlgTest, AWeightingScaleThatGainedABoxWarnsUntilTheWeightsAreSetAgain) {
    AddSel("weighted", "Q1 = 1", Targets(50, 50));
    // Only the scale grows here. The weights of the select were made for two boxes, and this
    // difference is what OK has to notice.
    Qst_GetScale(Qst_ProjectStore(), 4)->boxCount = 3;
    Queue([&](pui::Dialog& d) {
        // The first OK warns and keeps the dialog open. After the weights are set again, the
        // second OK commits.
        d.Press(pui::kIdOk);
        ASSERT_FALSE(d.IsEnded());
        EXPECT_EQ(LastText(), "Sample weights may have been affected by scale "
                              "edits.  Please check too.");
        EXPECT_EQ(script.Shown().back().caption, "Weights");
        d.Press(FSDLG_WEIGHTS);
        d.Press(pui::kIdOk);
    });
    // The order of the queue follows the turn: first the warning raised by OK, then the weights
    // dialog.
    script.MsgBox(pui::kIdOk);
    script.Dialog(CSampWgtDlg::kTemplateId, [](pui::TopWnd& w) {
        auto& s = *dynamic_cast<CSampWgtDlg*>(w.AsDialog());
        pui::GridCtl& g = s.Grid(CSampWgtDlg::kGrid);
        // Three boxes and one row above them, so the box rows are 1 to 3.
        ASSERT_EQ(g.GetRowCount(), 4);
        g.TypeCell(1, 3, "50");
        g.TypeCell(2, 3, "50");
        // The new box gets an explicit 0, which keeps the targets at 100 in total.
        g.TypeCell(3, 3, "0");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Open(FORMSEL_DLG_EDIT, 1), 1);
    // The saved weights now cover three boxes, as the scale does.
    EXPECT_EQ(FormWgt_Boxes(Sel(1)->weights, 0), 3);
}

// Percents and weights of a weighting question count the n/a and Other
// answers at their positions (3 and 4 of Q9).
struct FormSelNaOtherTest : FormSelDlgTest {
    // The flag is set before the base SetUp, so that the questionnaire and answers made there
    // already include the n/a and Other boxes.
    void SetUp() override {
        naOtherQst = true;
        FormSelDlgTest::SetUp();
    }
};

TEST_F(FormSelNaOtherTest, NaAndOtherAnswersCountInPercentsAndWeights) {
    // This record never enters the select list, so the test frees it itself.
    FORM_SEL work;
    FormSel_InitRecord(&work);
    work.mu.Initialize(&mu);
    work.rule = projutil::DupStr(&mu, "FN <= 100");
    // Forms 1 to 100 without voided form 5: by n % 4 box 1, box 2, n/a and
    // Other 25, 24, 25 and 25 times.
    const double counts[] = {25, 24, 25, 25};
    double pct[4] = {};
    int passing = 0;
    // Passing question 9 asks for the percent of each of its positions among the passing forms: 25
    // of 99 is about 25.25 and 24 of 99 about 24.24.
    EXPECT_EQ(FormSel_Test(&work, 0, 9, pct, &passing, nullptr, nullptr), 0);
    EXPECT_EQ(passing, 99);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(pct[j], counts[j] * 100 / 99, 1e-9) << "position " << j + 1;
    FormSel_FreeRecord(&work);

    uint8_t* w = nullptr;
    ASSERT_EQ(FormWgt_New(&w, 0, 4), 0);
    FormWgt_SetEntry(w, 0, 9, 0, 4);
    // The targets add up to 100. Only the first differs, so a weight taken from the wrong position
    // shows up.
    const float targets[] = {40, 20, 20, 20};
    for (int b = 1; b <= 4; ++b)
        *FormWgt_TargetAt(w, 0, b) = targets[b - 1];
    const int n = AddSel("weighted", "FN <= 100", w);
    // The weights depend on how many forms gave each answer, so the select is updated before they
    // are read.
    ASSERT_EQ(FormSel_Update(Sel(n)), 0);
    // Forms 4, 1, 2 and 3 answer positions 1 to 4.
    const int forms[] = {4, 1, 2, 3};
    for (int b = 1; b <= 4; ++b) {
        float f = 0;
        EXPECT_EQ(FormWgt_GetFormWeight(Sel(n)->weights, forms[b - 1], &f), 0);
        // A form's weight is the target percent divided by the actual one: 40 / 25.25 is about
        // 1.584 for position 1, 20 / 24.24 is 0.825 for position 2, and positions 3 and 4 get
        // 0.792.
        EXPECT_NEAR(f, targets[b - 1] / (counts[b - 1] * 100 / 99), 1e-5) << "position " << b;
    }
}

} // namespace
