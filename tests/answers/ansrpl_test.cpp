// Replace Answers over the forms of an answer-entry session: which forms
// match the selected answers, what they are rewritten to, and the counts of
// the summary.
#include "entry_fixture.h"

#include "answers_ui/ansrpl.h"
#include "questionnaire/qst_store.h"

namespace {

// Each test builds a small questionnaire, saves a few forms through an entry session, runs the
// dialog under a script and then compares the message boxes and the stored answers. The script
// must be filled before the dialog opens, because the modal call returns only after the scripted
// steps have ended it. The forms must already be saved, since the replacement and the later checks
// both work on stored answers rather than on a form being typed.
constexpr int kOk = pui::kIdOk;
constexpr int kList = 2607, kCombo = 2362;

class RplTest : public EntryTest {
protected:
    // A checkbox scale of n boxes.
    int Boxes(int n, bool other, bool several) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_CHECKBOX, 1);
        r.boxCount = int16_t(n);
        // Other and multiple answer are scale-wide here, yet both flags sit on the first entry of
        // the box array.
        if (other) r.boxes->flags |= kBoxOther;
        if (several) r.boxes->flags |= kBoxMulti;
        Scale_SetAnsSize(&r);
        // Scale numbers start at 1, so the count after the append is the new scale's number, ready
        // for Build; 0 reports a failed append.
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }
    // The forms, each a list of answers to questions 1, 2, ... (nullptr: none).
    void Forms(const std::vector<std::vector<const char*>>& forms) {
        Begin();
        for (const auto& f : forms) {
            // The index is zero-based and question numbers start at 1, so {nullptr, "c"} leaves
            // question 1 unanswered and gives "c" to question 2.
            for (size_t q = 0; q < f.size(); q++)
                if (f[q]) Answer(int(q + 1), f[q]);
            // Saving also moves on to the next new form, so the following answers don't land in
            // the one just stored.
            SaveNew();
        }
    }
    // Runs the dialog on question q: the list lines with those texts are
    // selected and the combo's line `pick` (or the typed answer) is the new
    // answer; OK, then the message boxes are answered in turn. Gives the
    // texts of the boxes shown.
    std::vector<std::string> Replace(int q, std::vector<std::string> lines, const char* pick,
                                     const char* typed, std::vector<int> boxes, int other = 0) {
        Script s;
        s.Dialog(1016, [&](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            pui::Control& l = d->Item(kList);
            for (const std::string& t : lines) {
                const int i = l.FindStringExact(t);
                ASSERT_GE(i, 0) << t << " in " << ::testing::PrintToString(Rows(*d, kList));
                l.SetSelected(i, true);
            }
            // A typed answer wins over a combo pick; with both null the new answer stays as the
            // dialog set it.
            if (typed) {
                d->Press(4290);
                d->SetItemText(4291, typed);
            } else if (pick) {
                ASSERT_TRUE(d->Item(kCombo).ChooseText(pick)) << pick;
            }
            w.Press(kOk);
            // A refused OK leaves the dialog open after its message box. Cancel then ends it, as
            // the modal call would otherwise not return.
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
        // Replies are used in the order queued: a full run takes Yes for the confirmation and OK
        // for the summary, while a refused answer takes a single OK.
        for (int b : boxes)
            s.MsgBox(b);
        CAnsReplace dlg(Frame());
        QST_STORE* st = Qst_ProjectStore();
        // The dialog gets its question, scale and kind from the caller, so these fields must be
        // set before DoModal.
        dlg.qstNum = q;
        dlg.qst = Qst_Get(st, q);
        dlg.scale = Qst_GetScale(st, q);
        dlg.kind = Scale_Kind(dlg.scale);
        dlg.otherText = other;
        // The new answer is text for written and number scales, and for the Other text of any
        // scale; a plain checkbox question uses box codes.
        dlg.textAns = other || dlg.kind == SC_WRITTEN || dlg.kind == SC_NUMBERS;
        dlg.DoModal();
        std::vector<std::string> texts;
        // The script also records the dialog itself, so only message boxes are kept. That makes
        // index 0 the confirmation or refusal, and index 1 the summary.
        for (const auto& r : s.Shown())
            if (r.kind == pui::RequestKind::MessageBox) texts.push_back(r.text);
        return texts;
    }
    // Reads the main answer (second argument 0) of form n; "-" stands for a failed read or no
    // text.
    std::string Codes(int q, int n) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, 0, n, -1, &t) == 0 && t ? t : "-";
    }
    std::string OtherText(int q, int n) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, 1, n, -1, &t) == 0 && t ? t : "-";
    }
};

TEST_F(RplTest, NoAnswerWithOtherLinesReplacesOnlyTheUnansweredForms) {
    const int sc = Boxes(3, false, false);
    Build({sc, written});
    Forms({{"1", "a"}, {"2", "b"}, {nullptr, "c"}, {"1", "d"}});
    // Selecting "[no answer]" narrows the match to form 3. Forms 1 and 4 keep "1" although "1-" is
    // selected too and the confirmation lists both lines.
    const auto shown = Replace(1, {"1-", "[no answer]"}, "3-", nullptr, {pui::kIdYes, kOk});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Q1 for all 4 forms will have the answer(s):\r\n    1-\r\n    "
                            "[no answer]\r\n\r\nreplaced with:\r\n    3-"),
              std::string::npos)
        << shown[0];
    EXPECT_EQ(shown[1], "Completed replacements in 1 forms of 4 in database.");
    EXPECT_EQ((std::vector<std::string>{Codes(1, 1), Codes(1, 2), Codes(1, 3), Codes(1, 4)}),
              (std::vector<std::string>{"1", "2", "3", "1"}));
}

TEST_F(RplTest, ABoxOfAMultiAnswerIsSwappedAndUntouchedFormsAreNotCounted) {
    const int sc = Boxes(5, false, true);
    Build({sc});
    Forms({{"1 2"}, {"1"}, {"2 5"}});
    // Only box 2 is exchanged: "1 2" becomes "1 5", and "2 5" becomes just "5" because box 5 was
    // already checked. Form 2 lacks box 2, so the count is 2 of 3.
    const auto shown = Replace(1, {"2-"}, "5-", nullptr, {pui::kIdYes, kOk});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Completed replacements in 2 forms of 3 in database.");
    EXPECT_EQ(Codes(1, 1), "1 5");
    EXPECT_EQ(Codes(1, 2), "1");
    EXPECT_EQ(Codes(1, 3), "5");
    const uint8_t* bits = nullptr;
    ASSERT_EQ(Ans_GetMultiAnsBits(1, 0, 1, &bits), 0);
    // Box n is bit n-1, so boxes 1 and 5 give 0x01 + 0x10 = 0x11.
    EXPECT_EQ(bits[0], 0x11); // boxes 1 and 5
}

TEST_F(RplTest, AFormWithAnOtherTextKeepsItsOtherBox) {
    const int sc = Boxes(3, true, false);
    Build({sc});
    Begin();
    // The Other box is the position after the three boxes.
    ASSERT_EQ(Scale_GetAnsPosCount(Qst_GetScale(Qst_ProjectStore(), 1)), 4);
    Answer(1, "4");
    // The last argument 1 addresses the Other text. This form has box 4 and a text, while the next
    // has box 4 alone and is the only one that can change.
    Answer(1, "written", 1);
    SaveNew();
    Answer(1, "4");
    SaveNew();
    const auto shown =
        Replace(1, {"Other box (if no written other)"}, "1-", nullptr, {pui::kIdYes, kOk});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Completed replacements in 1 forms of 2 in database.\r\n\r\nSome forms "
                        "skipped because:\r\n    1 forms with other blank text kept box checked");
    EXPECT_EQ(Codes(1, 1), "4");
    EXPECT_EQ(OtherText(1, 1), "written");
    EXPECT_EQ(Codes(1, 2), "1");
}

TEST_F(RplTest, ATypedAnswerTheScaleRefusesIsReportedBeforeTheConfirmation) {
    const int numbers = ScaleOf(SC_NUMBERS);
    Build({numbers});
    Forms({{"4"}, {"5"}});
    // Only one OK is queued, because the refusal comes in place of the confirmation.
    const auto shown = Replace(1, {"4"}, nullptr, "abc", {kOk});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Answer cannot be used for this question ", 0), 0u) << shown[0];
    // Being longer than the fixed prefix shows that a reason follows, without tying the test to
    // its wording.
    EXPECT_GT(shown[0].size(), std::strlen("Answer cannot be used for this question "));
    // A typed answer the scale takes goes into the matching forms.
    const auto done = Replace(1, {"4"}, nullptr, "7", {pui::kIdYes, kOk});
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], "Completed replacements in 1 forms of 2 in database.");
    EXPECT_EQ(Text(1, 1), "7");
    EXPECT_EQ(Text(1, 2), "5");
}

TEST_F(RplTest, AnAnswerAFormsChecksRefuseIsCountedByItsReason) {
    const int sc = Boxes(3, false, true);
    Build({sc});
    // The minimum is set on the stored question before the forms are entered, and both forms meet
    // it with two boxes.
    Qst_Get(Store(), 1)->minAns = 2;
    Forms({{"1 2"}, {"2 3"}});
    // Dropping box 2 leaves one box where two are required.
    const auto shown = Replace(1, {"2-"}, "[no answer]", nullptr, {pui::kIdYes, kOk});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("Completed replacements in 0 forms of 2 in database.\r\n\r\nSome "
                             "forms skipped because:\r\n    2 not used because ",
                             0),
              0u)
        << shown[1];
    const uint8_t* bits = nullptr;
    ASSERT_EQ(Ans_GetMultiAnsBits(1, 0, 1, &bits), 0);
    // 0x03 is boxes 1 and 2, so the refused form kept its whole answer.
    EXPECT_EQ(bits[0], 0x03);
}

TEST_F(RplTest, FormsOfAQuestionnaireWithoutTheQuestionAreCounted) {
    Build({single, single});
    const int d2 = DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0);
    ASSERT_GT(d2, 1);
    DOCUMENT* d = Proj_GetDoc(List(), d2);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
    // The second questionnaire gets a tile for question 1 only, so its forms have no place for
    // question 2.
    static_cast<TILE_QST*>(r.owned)->qstNum = 1;
    ASSERT_GT(Tile_Insert(d->body, &r, 1, 1, nullptr, 1, 1, 1), 0);
    SaveProject();
    Script pick;
    pick.Dialog(1395, [&](pui::TopWnd& w) {
        ChooseData(*w.AsDialog(), 4289, 1);
        w.Press(pui::kIdOk);
    });
    ASSERT_EQ(Ent_Start(), 1);
    ASSERT_EQ(Ent_OpenFirstForm(S(), 1), 1);
    Answer(2, "1");
    SaveNew();
    // The questionnaire for new forms must be chosen before going to the position after the last
    // form, which opens the new one.
    S()->newFormQstnr = int16_t(d2);
    ASSERT_EQ(Ent_GotoForm(S(), Ans_GetFormCount() + 1), 0);
    Answer(1, "1");
    SaveNew();
    ASSERT_EQ(Ans_GetFormCount(), 2);
    const auto shown = Replace(2, {"1-Yes"}, "2-No", nullptr, {pui::kIdYes, kOk});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Completed replacements in 1 forms of 2 in database.\r\n\r\nSome forms "
                        "skipped because:\r\n    1 forms did not contain the question");
}

TEST_F(RplTest, NothingSelectedOrNoAtTheConfirmationChangesNothing) {
    Build({single});
    Forms({{"1"}});
    // With no line selected the dialog stops before the confirmation, so one OK is enough.
    auto shown = Replace(1, {}, "2-No", nullptr, {kOk});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "No answers are selected for replacement");
    // Answering No ends the run without a summary, hence a single box and an unchanged "1".
    shown = Replace(1, {"1-Yes"}, "2-No", nullptr, {pui::kIdNo});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Codes(1, 1), "1");
}

} // namespace

namespace {

TEST_F(RplTest, FormsOfTheProjectAndOfTheSessionAreBothReplaced) {
    Build({single, written});
    Forms({{"1", "red"}, {"2", "blue"}});
    {
        Script s;
        s.MsgBox(pui::kIdYes);
        // Closing the session leaves its two forms in the project; the next Forms call starts a
        // new session, whose form becomes number 3.
        ASSERT_EQ(Ent_Close(S(), ENT_END_QUIT), 1);
    }
    ASSERT_EQ(Ans_GetFormCount(), 2);
    Forms({{"1", "red"}});
    ASSERT_EQ(Ans_GetFormCount(), 3);
    // "red" is in form 1 from the project and form 3 from the open session, so a count of 2 shows
    // that both places were searched.
    const auto shown = Replace(2, {"red"}, nullptr, "green", {pui::kIdYes, kOk});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Completed replacements in 2 forms of 3 in database.");
    EXPECT_EQ((std::vector<std::string>{Text(2, 1), Text(2, 2), Text(2, 3)}),
              (std::vector<std::string>{"green", "blue", "green"}));
}

} // namespace

namespace {

// A typed replacement for the password question must be one of its PINs.
TEST_F(RplTest, ATypedAnswerToThePasswordQuestionMustBeAPin) {
    Build({written});
    PinQuestion(1, {"AB12", "K7QZ"});
    SaveProject();
    Forms({{"AB12"}, {"K7QZ"}});
    const auto shown = Replace(1, {"AB12"}, nullptr, "0000", {kOk});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Answer cannot be used for this question answer is not a valid password");
    EXPECT_EQ(Text(1, 1), "AB12");
    // A PIN already used by another form is accepted: form 2 holds "K7QZ" too, but only form 1
    // matched "AB12", so one form is counted.
    const auto done = Replace(1, {"AB12"}, nullptr, "K7QZ", {pui::kIdYes, kOk});
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], "Completed replacements in 1 forms of 2 in database.");
    EXPECT_EQ(Text(1, 1), "K7QZ");
}

} // namespace
