// Mass Delete and Mass Replace over the forms of an answer-entry session:
// the pick checks, the confirmation per form or all at once, the progress,
// the answer checks, the count of a replace and what is written to the
// session's data file.
#include "entry_fixture.h"

#include "answers/formsel.h"
#include "answers_ui/formsel_dlg.h"
#include "answers_ui/mass_edit.h"
#include "project/project.h"
#include "util/progress.h"

namespace {

constexpr int kOk = pui::kIdOk;

// Tests drive modal dialogs from a Script: handlers for the dialog, the confirmations and the
// message boxes are queued first, in the order the run will ask for them, and only then does
// DoModal run and use them up. Results are read afterwards from the form statuses, the size of the
// data file and the texts the handlers kept.
class MassTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        numbers = ScaleOf(SC_NUMBERS);
        // A fatal failure in SetUp makes gtest skip the test body, so no test builds its third
        // question on a missing scale.
        ASSERT_GT(numbers, 0);
    }
    // n saved forms: Q1 box 1 on the odd forms, box 2 on the even ones; Q2
    // "form i"; Q3 i.
    void Forms(int n) {
        Build({single, written, numbers});
        Begin();
        for (int i = 1; i <= n; i++) {
            // Five forms get boxes 1, 2, 1, 2, 1, so the rule "Q1 = 2" picks forms 2 and 4 and "Q1
            // = 3" picks none.
            Answer(1, i % 2 ? "1" : "2");
            Answer(2, ("form " + std::to_string(i)).c_str());
            Answer(3, std::to_string(i).c_str());
            SaveNew();
        }
        // ASSERT returns from this helper alone; a test that calls it still goes on to its next
        // line after a failure.
        ASSERT_EQ(Ans_GetFormCount(), n);
    }
    // Entry i - 1 belongs to form i. The tests expect 0 for an untouched form, 1 for a voided one
    // and 2 for a deleted one.
    std::vector<int> Statuses() {
        std::vector<int> v;
        for (int i = 1; i <= Ans_GetFormCount(); i++)
            v.push_back(Ans_GetFormStatus(i));
        return v;
    }
    // Taken before and after a run, the difference shows how much was written: zero when nothing
    // changed, kSdfVoidedLength when one form was voided or deleted.
    int64_t FileSize() { return pbase::FileSize(F()->name); }
    // Adds a rule to the project's form selects and returns the number FormSel_Insert gives it,
    // which the tests pass to Pick as the choice in the filter combo. Rules added here share the
    // name "pick", so tests tell them apart by that number.
    int AddSel(const char* rule) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = projutil::DupStr(App_GetUtil(), "pick");
        s.rule = projutil::DupStr(App_GetUtil(), rule);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    // Fills the pick of either dialog: mode 1 all, 2 the range, 3 the select.
    static void Pick(pui::Dialog* d, int mode, const char* from = nullptr, const char* to = nullptr,
                     int sel = -1) {
        // The three pick radios have consecutive ids, so mode 1 clicks 4041, mode 2 clicks 4042
        // and mode 3 clicks 4043. The click comes before the fields are filled, as a user would do
        // it.
        d->Item(4040 + mode).Click();
        if (from) d->SetItemText(4045, from);
        if (to) d->SetItemText(4046, to);
        // Zero is a usable position in the list, so -1 stands for leaving the combo alone. Null
        // texts leave their fields alone in the same way, which lets a test press OK with a part
        // of the pick missing.
        if (sel >= 0) d->Item(4047).Choose(sel);
    }
    // Answers the confirmation with a button, keeping its texts.
    void Confirm(Script& s, int button) {
        // Answers one confirmation, so a run that asks form by form needs one call per form. The
        // handler runs later, inside DoModal, and therefore holds its own copy of the button.
        // Button 4040 acts on the form shown, 3320 passes over it and 3950 acts on it and all the
        // selected forms after it.
        s.Dialog(1372, [this, button](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            // The order is fixed, as the tests index into it: 0 the caption, 1 the text on this
            // form, 2 the text on the forms remaining, then the captions of buttons 4040, 3320 and
            // 3950 as 3, 4 and 5.
            confirmations.push_back({d->GetText(), d->GetItemText(4037), d->GetItemText(4038),
                                     d->GetItemText(4040), d->GetItemText(3320),
                                     d->GetItemText(3950)});
            w.Press(button);
        });
    }
    // Queues the Mass Delete dialog: the action, the pick and OK, then Cancel
    // when it stayed open. The requests it makes are queued after it.
    void QueueDelete(Script& s, int action, std::function<void(pui::Dialog*)> pick) {
        // The handler outlives this call, so it copies the action and the pick. What the pick
        // itself captures by reference must live in the test until the dialog has run.
        s.Dialog(1373, [action, pick](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            // Action 0 clicks neither radio, which is how the missing action is tested.
            if (action) d->Item(action).Click();
            pick(d);
            w.Press(kOk);
            // A refused OK leaves the dialog open, and without this Cancel DoModal would have no
            // further input to end it. It also turns a refusal into a result of kIdCancel, which
            // the tests check.
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
    }
    int RunDelete() {
        CMassDelDlg dlg(Frame());
        return dlg.DoModal();
    }

    int numbers = 0;
    // Entries pile up over a whole test. A test with several runs clears the list or reads its
    // back() to get at the latest one.
    std::vector<std::vector<std::string>> confirmations;
};

// The ids have a meaning per dialog: 4050 is the delete radio here but the question combo in Mass
// Replace.
constexpr int kDelete = 4050, kVoid = 4051;

TEST_F(MassTest, ARangeOfOneDeletesThatFormAfterOneConfirmation) {
    Forms(3);
    // Read after the forms are saved, so that the difference below holds the deletion's write
    // alone.
    const int64_t before = FileSize();
    Script s;
    QueueDelete(s, kDelete, [](pui::Dialog* d) { Pick(d, 2, "1", "1"); });
    Confirm(s, 4040);
    EXPECT_EQ(RunDelete(), kOk);
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 0, 0}));
    // One record of the header alone.
    EXPECT_EQ(FileSize() - before, kSdfVoidedLength);
    ASSERT_EQ(confirmations.size(), 1u);
    const auto& c = confirmations[0];
    EXPECT_EQ(c[0], "Confirming Deletion");
    // rfind with position 0 is a test for a prefix; the part of the text after "Created by" is not
    // compared in full.
    EXPECT_EQ(c[1].rfind("Form 1 (Created by ", 0), 0u) << c[1];
    EXPECT_NE(c[1].find(") has been selected to be permanently deleted."), std::string::npos)
        << c[1];
    EXPECT_EQ(c[2], "Or the 1 selected forms remaining, including this one, can be deleted all at "
                    "once.");
    EXPECT_EQ((std::vector<std::string>{c[3], c[4], c[5]}),
              (std::vector<std::string>{"Delete Form", "Keep Form", "Delete All"}));
}

TEST_F(MassTest, ThePickIsCheckedBeforeAnythingChanges) {
    Forms(3);
    const int64_t before = FileSize();
    struct Case {
        // Action 0 and mode 0 stand for a choice not made. A null text is not typed, so the last
        // case picks the select mode without naming a select.
        int action, mode;
        const char *from, *to, *text;
    } cases[] = {
        {0, 1, nullptr, nullptr, "Select the delete or void action to take."},
        {kDelete, 0, nullptr, nullptr, "Select how to pick the forms"},
        {kDelete, 2, "0", "3", "From form must be a number greater than 1."},
        {kDelete, 2, "x", "3", "From form must be a number greater than 1."},
        {kDelete, 2, "2", "-1", "To form must be a number greater than 1."},
        {kDelete, 2, "3", "2", "To form cannot be less than from form."},
        {kDelete, 2, "1", "4", "To form cannot be bigger than the total number of forms 3."},
        {kVoid, 3, nullptr, nullptr, "Must specify the form selection filter to use."},
    };
    // The forms are built once for all cases. That works because a refused pick changes nothing,
    // so the next case starts from the same three forms.
    for (const Case& c : cases) {
        Script s;
        QueueDelete(s, c.action, [&](pui::Dialog* d) {
            if (c.mode) Pick(d, c.mode, c.from, c.to);
        });
        s.MsgBox(kOk);
        EXPECT_EQ(RunDelete(), pui::kIdCancel);
        // The dialog is request 0 and the message box request 1. A count of two also proves that
        // no confirmation came up, and the ASSERT guards the index used below.
        ASSERT_EQ(s.Shown().size(), 2u) << c.text;
        EXPECT_EQ(s.Shown()[1].text, c.text);
        EXPECT_EQ(s.Shown()[1].caption, "Mass Delete");
        // 0x30 is the Windows exclamation icon, MB_ICONEXCLAMATION.
        EXPECT_EQ(s.Shown()[1].icon, 0x30);
    }
    // Checked once after the loop, this covers all the cases: a change made by an earlier one
    // would still show here.
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(FileSize(), before);
}

TEST_F(MassTest, AFilterPicksItsFormsAndAllAtOnceCountsFromThem) {
    Forms(5);
    // A rule that can be evaluated but matches no form, since the answers are box 1 or box 2. It
    // must end in a message and not in an empty run.
    const int none = AddSel("Q1 = 3");
    const int even = AddSel("Q1 = 2");
    ASSERT_GT(even, 0);
    {
        Script s;
        QueueDelete(s, kDelete, [&](pui::Dialog* d) { Pick(d, 3, nullptr, nullptr, none); });
        s.MsgBox(kOk);
        RunDelete();
        EXPECT_EQ(s.Last().text, "No forms were found for this selection criteria.");
    }
    // The progress window sees the run's total and each step.
    pui::Dialog window(1200);
    window.Create();
    std::vector<std::pair<int, int>> progress;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    // The handler copies the total and the value as they stand when the message arrives, since the
    // run goes on changing the same FILE_PROGRESS.
    window.OnMsg(MV_WM_PROGRESS, [&](uintptr_t, intptr_t) {
        progress.push_back({fp->m_nBogey, fp->m_nValue});
        return intptr_t(0);
    });
    // The progress record outlives this test while the window is a local, so the old handle is put
    // back right after the run.
    const MV_HWND kept = fp->m_hWnd;
    // The cast to Wnd* comes first so that the handle is made from a pointer to the base class and
    // not from a Dialog pointer.
    fp->m_hWnd = static_cast<MV_HWND>(static_cast<pui::Wnd*>(&window));
    Script s;
    QueueDelete(s, kDelete, [&](pui::Dialog* d) { Pick(d, 3, nullptr, nullptr, even); });
    // One answer covers both forms: 3950 at form 2 deletes it and form 4 with no second
    // confirmation.
    Confirm(s, 3950);
    EXPECT_EQ(RunDelete(), kOk);
    fp->m_hWnd = kept;
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 2, 0, 2, 0}));
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0][1].rfind("Form 2 (", 0), 0u);
    EXPECT_EQ(confirmations[0][2],
              "Or the 2 selected forms remaining, including this one, can be deleted all at once.");
    // With at least three messages, the first and the last but one are different entries and
    // size() - 2 is a valid index.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), (std::pair<int, int>{2, 0}));
    // The total is the two picked forms, not the five in the file. The last message is left out of
    // the check; that the progress has ended is checked by IsStarted.
    EXPECT_EQ(progress[progress.size() - 2], (std::pair<int, int>{2, 2}));
    EXPECT_FALSE(fp->IsStarted());
}

TEST_F(MassTest, KeepingEveryFormOrCancellingPartWay) {
    Forms(5);
    const int64_t before = FileSize();
    {
        Script s;
        std::string all;
        QueueDelete(s, kDelete, [&](pui::Dialog* d) {
            all = d->GetItemText(4041);
            Pick(d, 1);
        });
        // Keeping a form does not end the run, so five forms need five answers. The result is
        // still kOk, although no status changed and the file did not grow.
        for (int i = 0; i < 5; i++)
            Confirm(s, 3320);
        EXPECT_EQ(RunDelete(), kOk);
        EXPECT_EQ(all, "All 5 Forms in Database");
    }
    EXPECT_EQ(Statuses(), (std::vector<int>(5, 0)));
    EXPECT_EQ(FileSize(), before);
    // Cancel at the third form: the first two are voided and stay so, and the
    // dialog is still open for the user's own Cancel.
    confirmations.clear();
    Script s;
    bool open = false;
    // Queued by hand and not through QueueDelete, because the state between OK and Cancel has to
    // be read.
    s.Dialog(1373, [&](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        d->Item(kVoid).Click();
        Pick(d, 1);
        w.Press(kOk);
        open = !w.IsEnded();
        w.Press(pui::kIdCancel);
    });
    Confirm(s, 4040);
    Confirm(s, 4040);
    Confirm(s, pui::kIdCancel);
    CMassDelDlg dlg(Frame());
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
    EXPECT_TRUE(open);
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 1, 0, 0, 0}));
    ASSERT_EQ(confirmations.size(), 3u);
    EXPECT_EQ(confirmations[0][0], "Confirming Voiding");
    EXPECT_NE(confirmations[2][1].find("to be permanently voided."), std::string::npos);
    // The count includes the form shown: five picked less the two already voided leaves three.
    EXPECT_EQ(confirmations[2][2],
              "Or the 3 selected forms remaining, including this one, can be voided all at once.");
}

TEST_F(MassTest, VoidingWritesOnlyFormsThatChangeAndLeavesDeletedFormsDeleted) {
    Forms(3);
    // A status is changed in three steps: go to the form, set the status on the current form,
    // write it to the file. Form 1 ends up voided and form 2 deleted before the run starts.
    ASSERT_EQ(Ent_GotoForm(S(), 1), 0);
    ASSERT_EQ(Ans_SdfSetFormStatus(F(), 1), 0);
    ASSERT_EQ(Ans_SdfWriteForm(F()), 0);
    ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
    ASSERT_EQ(Ans_SdfSetFormStatus(F(), 2), 0);
    ASSERT_EQ(Ans_SdfWriteForm(F()), 0);
    // Taken after the two writes above, so they do not count towards the growth checked at the
    // end.
    const int64_t before = FileSize();
    Script s;
    QueueDelete(s, kVoid, [](pui::Dialog* d) { Pick(d, 1); });
    Confirm(s, 3950);
    EXPECT_EQ(RunDelete(), kOk);
    // Form 1 was voided already, form 2 keeps its 2 although it was picked for voiding, and form 3
    // goes from 0 to 1.
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 2, 1}));
    // Form 3 alone was written.
    EXPECT_EQ(FileSize() - before, kSdfVoidedLength);
}

TEST_F(MassTest, ReplaceSetsTheAnswerOrStopsAtAnAnswerTheQuestionRefuses) {
    Forms(3);
    // Queues Mass Replace over forms 2 to `to`, question q, the answer.
    auto queue = [](Script& s, const char* to, int q, const char* answer) {
        s.Dialog(1374, [to, q, answer](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            Pick(d, 2, "2", to);
            // The combo counts questions from zero, so Q3 is item 2.
            d->Item(4050).Choose(q - 1);
            d->SetItemText(4052, answer);
            w.Press(kOk);
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
    };
    auto run = [this] {
        CMassRplDlg dlg(Frame());
        return dlg.DoModal();
    };
    {
        Script s;
        // The end of the range is 9 with three forms saved, so the pick is refused before the
        // answer 7 matters.
        queue(s, "9", 3, "7");
        s.MsgBox(kOk);
        EXPECT_EQ(run(), pui::kIdCancel);
        EXPECT_EQ(s.Last().text, "To form cannot be bigger than the total number of forms 3.");
        EXPECT_EQ(s.Last().caption, "Mass Replace");
    }
    {
        Script s;
        // The spaces around the number are there on purpose: the stored answer is expected to be
        // "42".
        queue(s, "3", 3, "  42 ");
        Confirm(s, 3950);
        s.MsgBox(kOk);
        EXPECT_EQ(run(), kOk);
        EXPECT_EQ(s.Last().text, "Set the answer to Q3 in 2 forms.");
        EXPECT_EQ(confirmations.back()[0], "Confirming Replacement");
        EXPECT_EQ((std::vector<std::string>{confirmations.back()[3], confirmations.back()[4],
                                            confirmations.back()[5]}),
                  (std::vector<std::string>{"Set Answer", "Skip Form", "Set All"}));
        // Form 1 lies outside the range 2 to 3 and keeps its "1"; the others had "2" and "3".
        EXPECT_EQ((std::vector<std::string>{Text(3, 1), Text(3, 2), Text(3, 3)}),
                  (std::vector<std::string>{"1", "42", "42"}));
    }
    {
        // A word for a number question is refused, with the reason, before
        // any form is offered; answer entry stays open.
        Script s;
        const size_t offered = confirmations.size();
        queue(s, "3", 3, "many");
        s.MsgBox(kOk);
        EXPECT_EQ(run(), pui::kIdCancel);
        EXPECT_EQ(s.Shown()[1].text,
                  "The answer is not valid for this question (answer is not usable for this "
                  "question).");
        EXPECT_EQ(confirmations.size(), offered);
        EXPECT_EQ(Text(3, 2), "42");
        // A refused answer leaves the session alive, unlike a select that cannot be evaluated,
        // which ends it.
        EXPECT_NE(S(), nullptr);
    }
    {
        // An empty answer asks first; No keeps the dialog, Yes clears them.
        Script s;
        // OK is pressed twice on the same dialog. The first is answered No and must leave it open
        // with its fields intact; the second is answered Yes and goes on to the confirmation.
        s.Dialog(1374, [](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            Pick(d, 2, "2", "3");
            d->Item(4050).Choose(1);
            // Spaces alone count as an empty answer.
            d->SetItemText(4052, "   ");
            w.Press(kOk);
            EXPECT_FALSE(w.IsEnded());
            w.Press(kOk);
        });
        // Queue order follows the run: No to the first question, Yes to the second, Set All at the
        // confirmation, then OK on the closing count.
        s.MsgBox(pui::kIdNo);
        s.MsgBox(pui::kIdYes);
        Confirm(s, 3950);
        s.MsgBox(kOk);
        EXPECT_EQ(run(), kOk);
        EXPECT_EQ(s.Shown()[1].text,
                  "The answer is empty which will set them to No Answer.\r\n\r\nOk to proceed?");
        // 0x20 is the Windows question icon, MB_ICONQUESTION.
        EXPECT_EQ(s.Shown()[1].icon, 0x20);
        EXPECT_EQ((std::vector<std::string>{Text(2, 1), Text(2, 2), Text(2, 3)}),
                  (std::vector<std::string>{"form 1", "", ""}));
    }
}

TEST_F(MassTest, TheFilterButtonsRunTheFormSelectsDialogInTheirModes) {
    Forms(2);
    const int one = AddSel("Q1 = 1");
    Script s;
    std::vector<std::string> modeLines;
    s.Dialog(1373, [&](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        // Off until a select may be made, edited or copied.
        EXPECT_FALSE(d->Item(4048).IsEnabled());
        Pick(d, 3);
        EXPECT_TRUE(d->Item(4048).IsEnabled());
        EXPECT_FALSE(d->Item(4049).IsEnabled());
        d->Item(4047).Choose(one);
        EXPECT_TRUE(d->Item(4049).IsEnabled());
        EXPECT_TRUE(d->Item(2991).IsEnabled());
        // Buttons 4048, 4049 and 2991 open the form selects dialog to insert, edit and copy, as
        // the mode lines below show. The first two are cancelled, so the list still holds one rule
        // and the copy becomes #2.
        d->Item(4048).Click();
        d->Item(4049).Click();
        // The copy is committed and becomes the choice.
        d->Item(2991).Click();
        pui::Control& c = d->Item(4047);
        EXPECT_EQ(c.GetItemData(c.GetCurSel()), 2);
        EXPECT_EQ(c.GetItemText(c.GetCurSel()), "F2: Copy of pick");
        w.Press(pui::kIdCancel);
    });
    // The handlers run after this loop has ended, so i is captured by value; by reference, all
    // three would read a dead variable.
    for (int i = 0; i < 3; i++)
        s.Dialog(FSDLG_TEMPLATE, [&, i](pui::TopWnd& w) {
            modeLines.push_back(w.AsDialog()->GetItemText(FSDLG_MODE_LINE));
            w.Press(i < 2 ? pui::kIdCancel : kOk);
        });
    CMassDelDlg dlg(Frame());
    dlg.DoModal();
    // The original and its copy. The cancelled insert added no rule.
    EXPECT_EQ(FormSel_ProjectList()->count, 2);
    EXPECT_EQ(modeLines,
              (std::vector<std::string>{"Inserting a new rule at #2.", "Editing existing rule #1.",
                                        "Copied a rule into new #2."}));
}

TEST_F(MassTest, AFailureOfTheSelectEndsTheRunAndAnswerEntry) {
    Forms(2);
    // A rule naming a question the project lacks cannot be evaluated.
    const int broken = AddSel("Q9 = 1");
    Script s;
    QueueDelete(s, kDelete, [&](pui::Dialog* d) { Pick(d, 3, nullptr, nullptr, broken); });
    s.MsgBox(kOk);
    EXPECT_EQ(RunDelete(), pui::kIdCancel);
    // The dialog and one message box: the failure came before a confirmation was offered.
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_NE(s.Shown()[1].text.find("answer entry"), std::string::npos) << s.Shown()[1].text;
    EXPECT_EQ(S(), nullptr);
    // The error has been reported and must not stay on the error stack, where later work would
    // find it.
    EXPECT_EQ(App_GetUtil()->ErrStat_HowMany(), 0);
}

// The same select runs twice with changes to the answers in between. Picks remembered from the
// first run would give form 2 alone, while the second run must also find the form changed by Mass
// Replace and the one typed afterwards.
TEST_F(MassTest, AFilterSeesTheFormsAsAnswerEntryHasChangedThem) {
    Forms(3);
    const int even = AddSel("Q1 = 2");
    {
        Script s;
        QueueDelete(s, kDelete, [&](pui::Dialog* d) { Pick(d, 3, nullptr, nullptr, even); });
        // One confirmation is enough, as form 2 is the sole match so far. Keeping it leaves it for
        // the second run.
        Confirm(s, 3320);
        EXPECT_EQ(RunDelete(), kOk);
    }
    // Form 3 now answers box 2, and a fourth form is typed with it.
    {
        Script s;
        s.Dialog(1374, [](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            Pick(d, 2, "3", "3");
            // Item 0 is Q1, and the answer "2" is the number of the box to tick.
            d->Item(4050).Choose(0);
            d->SetItemText(4052, "2");
            w.Press(kOk);
        });
        Confirm(s, 4040);
        s.MsgBox(kOk); // set in 1 form
        CMassRplDlg dlg(Frame());
        EXPECT_EQ(dlg.DoModal(), kOk);
    }
    // With three forms saved, position 4 is the new form, which SaveNew then adds to the file.
    ASSERT_EQ(Ent_GotoForm(S(), 4), 0);
    Answer(1, "2");
    SaveNew();
    Script s;
    QueueDelete(s, kVoid, [&](pui::Dialog* d) { Pick(d, 3, nullptr, nullptr, even); });
    Confirm(s, 3950);
    EXPECT_EQ(RunDelete(), kOk);
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 1, 1, 1}));
    ASSERT_FALSE(confirmations.empty());
    EXPECT_EQ(confirmations.back()[2],
              "Or the 3 selected forms remaining, including this one, can be voided all at once.");
}

} // namespace

namespace {

// Mass Replace on the password question sets only one of its PINs.
TEST_F(MassTest, ReplaceOnThePasswordQuestionTakesOnlyItsPins) {
    Build({single, written, numbers});
    // The PINs are set and the project saved before the session begins. Q2 then accepts "AB12" and
    // "K7QZ".
    PinQuestion(2, {"AB12", "K7QZ"});
    SaveProject();
    Begin();
    for (int i = 1; i <= 2; i++) {
        Answer(2, "AB12");
        SaveNew();
    }
    // Returns the dialog's result with the texts of the message boxes, so one helper serves both
    // the refused and the accepted answer. The button is not used when a refusal is expected.
    auto run = [this](const char* answer, int button, bool refused) {
        Script s;
        s.Dialog(1374, [answer](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            Pick(d, 2, "1", "2");
            d->Item(4050).Choose(1);
            d->SetItemText(4052, answer);
            w.Press(kOk);
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
        // A refused PIN is told before any form is offered; a replace ends
        // with its count.
        if (!refused) Confirm(s, button);
        s.MsgBox(kOk);
        CMassRplDlg dlg(Frame());
        const int rc = dlg.DoModal();
        std::vector<std::string> texts;
        for (const auto& r : s.Shown())
            if (r.kind == pui::RequestKind::MessageBox) texts.push_back(r.text);
        return std::make_pair(rc, texts);
    };
    // "0000" is not one of the two PINs. The run must stop with the reason and leave the stored
    // "AB12" as it was.
    const auto refused = run("0000", 4040, true);
    EXPECT_EQ(refused.first, pui::kIdCancel);
    EXPECT_EQ(refused.second, (std::vector<std::string>{"The answer is not valid for this question "
                                                        "(answer is not a valid password)."}));
    EXPECT_EQ(Text(2, 1), "AB12");
    const auto set = run("K7QZ", 3950, false);
    EXPECT_EQ(set.first, kOk);
    EXPECT_EQ(set.second, (std::vector<std::string>{"Set the answer to Q2 in 2 forms."}));
    EXPECT_EQ((std::vector<std::string>{Text(2, 1), Text(2, 2)}),
              (std::vector<std::string>{"K7QZ", "K7QZ"}));
}

} // namespace
