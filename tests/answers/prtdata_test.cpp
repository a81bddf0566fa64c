// Print With Data: the checks of its choices, the order and count of the
// forms it hands the print job, the kept settings block, and forms printed
// with their answers through answer entry's print command.
#include "entry_fixture.h"

#include <cstdio>

#include "answers/formsel.h"
#include "answers_ui/dent_split.h"
#include "answers_ui/prtdata.h"
#include "app/view_print.h"

namespace {

constexpr int kOk = pui::kIdOk;
constexpr int kAllRadio = 4074, kRangeRadio = 4075, kFrom = 4076, kTo = 4077, kSelRadio = 4078,
              kSelCombo = 4079, kSort = 4085, kGrid = 4555;

// Returns what the command writes to standard output. It gives an empty string when the pipe
// cannot be opened and does not report the exit status, so a failed command shows up as missing
// text.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        // fread returns 0 at the end of the output, which ends the loop. The buffer has no
        // terminator, hence the append with a length.
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Most tests go through RunDlg, which queues the answers, runs the dialog and copies what it
// produced into an Outcome. Tests that need the dialog open between two presses, or the print
// command itself, write their own Script.
class PrintDataTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        numbers = ScaleOf(SC_NUMBERS);
        ASSERT_GT(numbers, 0);
    }
    // n forms: Q1 single box 1 or 2 (odd, even), Q2 "form i", Q3 the number
    // of `values` (empty: none).
    void Forms(int n, const std::vector<const char*>& values = {}) {
        Build({single, written, numbers});
        Begin();
        for (int i = 1; i <= n; i++) {
            Answer(1, i % 2 ? "1" : "2");
            Answer(2, ("form " + std::to_string(i)).c_str());
            // A list shorter than n, or a null in it, leaves Q3 unanswered on that form. Form i
            // reads entry i - 1.
            if (size_t(i) <= values.size() && values[size_t(i - 1)])
                Answer(3, values[size_t(i - 1)]);
            SaveNew();
        }
        ASSERT_EQ(Ans_GetFormCount(), n);
    }
    // Sets the given status on form n, not just the voided one: the sorting test passes 1 for one
    // form and 2 for another.
    void Void(int n, int status) {
        ASSERT_EQ(Ent_GotoForm(S(), n), 0);
        ASSERT_EQ(Ans_SdfSetFormStatus(F(), status), 0);
        ASSERT_EQ(Ans_SdfWriteForm(F()), 0);
    }
    int AddSel(const char* rule) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = projutil::DupStr(App_GetUtil(), "pick");
        s.rule = projutil::DupStr(App_GetUtil(), rule);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    struct Outcome {
        int result = 0;
        std::vector<int32_t> forms;
        int32_t pages = 0;
        std::vector<std::string> boxes; // texts of the message boxes
    };
    // Runs the dialog: `set` fills it, then OK; the boxes are answered in
    // turn, and Cancel ends it when it stayed open.
    Outcome RunDlg(std::function<void(pui::Dialog*)> set, std::vector<int> answers) {
        Outcome o;
        Script s;
        s.Dialog(1377, [&](pui::TopWnd& w) {
            set(w.AsDialog());
            w.Press(kOk);
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
        // Queued after the dialog, since the boxes come up while its OK is being handled.
        for (int a : answers)
            s.MsgBox(a);
        CPrintWithData dlg(Frame());
        // When Prepare refuses, DoModal must not run; the caller gets an Outcome with result 0 and
        // no forms.
        if (!dlg.Prepare(Doc())) return o;
        o.result = dlg.DoModal();
        // Copied out because dlg is destroyed when this function returns.
        o.forms.assign(dlg.forms, dlg.forms + dlg.formCount);
        o.pages = dlg.totalPages;
        for (const auto& r : s.Shown())
            if (r.kind == pui::RequestKind::MessageBox) o.boxes.push_back(r.text);
        return o;
    }
    static void Range(pui::Dialog* d, const char* from, const char* to) {
        d->Item(kRangeRadio).Click();
        d->SetItemText(kFrom, from);
        d->SetItemText(kTo, to);
    }
    // The raw settings block of the document list, null until one has been kept.
    const uint8_t* Kept() { return static_cast<const uint8_t*>(List()->printWithData); }
    int numbers = 0;
};

TEST_F(PrintDataTest, TheRangeIsCheckedAndARangeOfOnePrintsOneForm) {
    Forms(6);
    struct Case {
        const char *from, *to, *text;
    } cases[] = {
        {"0", "3", "From form must be a number greater than 1."},
        {"2", "x", "To form must be a number greater than 1."},
        {"5", "4", "To form cannot be less than from form."},
        {"1", "7", "To form cannot be bigger than the total number of forms 6."},
    };
    for (const Case& c : cases) {
        const Outcome o = RunDlg([&](pui::Dialog* d) { Range(d, c.from, c.to); }, {kOk});
        EXPECT_EQ(o.result, pui::kIdCancel);
        ASSERT_EQ(o.boxes.size(), 1u);
        EXPECT_EQ(o.boxes[0], c.text);
    }
    // From and to may be equal: 3 to 3 gives one form, and with it one page.
    const Outcome o = RunDlg([](pui::Dialog* d) { Range(d, "3", "3"); }, {pui::kIdYes});
    EXPECT_EQ(o.result, kOk);
    EXPECT_EQ(o.forms, (std::vector<int32_t>{3}));
    EXPECT_EQ(o.pages, 1);
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0], "This setup will print 1 forms, with answers from all questions, sorted "
                          "on form number.  If this will print a large number of pages you might "
                          "want to split the job.\r\n\r\nContinue with printing?");
}

TEST_F(PrintDataTest, ASelectNoFormPassesFindsNoForms) {
    Forms(3);
    const int none = AddSel("Q1 = 3");
    const Outcome o = RunDlg(
        [none](pui::Dialog* d) {
            d->Item(kSelRadio).Click();
            ChooseData(*d, kSelCombo, none);
        },
        {kOk});
    EXPECT_EQ(o.result, pui::kIdCancel);
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_EQ(o.boxes[0], "No forms were found for this selection criteria.");
    // Settings are stored after the checks have passed, so a failed run leaves no block behind.
    EXPECT_EQ(Kept(), nullptr) << "nothing is kept after a problem";
}

TEST_F(PrintDataTest, SortingOnANumberPutsUnansweredLastAndSkipsVoidedForms) {
    // Forms 5 and 7 hold the lowest numbers, 1 and 0, so they would come first if voided and
    // deleted forms were not skipped.
    Forms(7, {"5", nullptr, "2", "5", "1", "9", "0"});
    Void(5, 1);
    Void(7, 2);
    const Outcome o = RunDlg(
        [](pui::Dialog* d) {
            pui::Control& sort = d->Item(kSort);
            ASSERT_TRUE(sort.ChooseText("Q3: Q3"));
            // One question's answers hidden.
            d->Grid(kGrid).ClickCell(2, 2);
        },
        {pui::kIdYes});
    EXPECT_EQ(o.result, kOk);
    // Ascending by answer: form 3 has 2, forms 1 and 4 both have 5 and stay in form order, form 6
    // has 9, and form 2 without an answer goes last.
    EXPECT_EQ(o.forms, (std::vector<int32_t>{3, 1, 4, 6, 2}));
    EXPECT_EQ(o.pages, 5);
    ASSERT_EQ(o.boxes.size(), 1u);
    EXPECT_NE(o.boxes[0].find("print 5 forms, with answers from 2 questions, sorted on Q3."),
              std::string::npos)
        << o.boxes[0];
}

TEST_F(PrintDataTest, NoKeepsTheDialogOpenAndTheSettingsAreKeptByteForByte) {
    Forms(4);
    // A block as a file holds it: bytes the dialog does not name are kept,
    // the hidden set is cleared whole, question 2000's bit included.
    std::vector<uint8_t> old(PRINT_DATA_SETUP::kSize, 0);
    // The hidden set starts at byte 20 with one bit per question number: question n is bit n % 8
    // of byte 20 + n / 8. For 2000 that is byte 270, bit 0, the last byte of the set.
    old[20 + 250] = 0x01; // question 2000
    old[269] = 0xAA;      // inside the set: cleared
    old[271] = 0x5C;      // after the set: kept
    old[2000] = 0x77;
    // The block keeps the pick at offset 4, where 1 is the range, and the range itself as 32-bit
    // numbers at offsets 8 and 12.
    pbase::StoreI16(old.data() + 4, 1);
    pbase::StoreI32(old.data() + 8, 2);
    pbase::StoreI32(old.data() + 12, 3);
    ASSERT_EQ(DocList_SetPrintWithData(List(), old.data()), 0);
    int tries = 0;
    Script s;
    s.Dialog(1377, [&](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        // The kept range comes back.
        EXPECT_EQ(d->GetItemText(kFrom), "2");
        EXPECT_EQ(d->GetItemText(kTo), "3");
        d->Item(4084).Click();
        d->Grid(kGrid).ClickCell(1, 2);
        ASSERT_TRUE(d->Item(kSort).ChooseText("By Form ID"));
        // The first OK is answered No and must leave the dialog open; the second is answered Yes
        // and ends it. The settings are made once, so they have to survive the No.
        w.Press(kOk);
        tries++;
        EXPECT_FALSE(w.IsEnded());
        w.Press(kOk);
        tries++;
    });
    s.MsgBox(pui::kIdNo);
    s.MsgBox(pui::kIdYes);
    CPrintWithData dlg(Frame());
    ASSERT_EQ(dlg.Prepare(Doc()), 1);
    EXPECT_EQ(dlg.DoModal(), kOk);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(dlg.formCount, 2);
    EXPECT_NE(s.Shown()[1].text.find("sorted on form ID."), std::string::npos);
    const uint8_t* b = Kept();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pbase::LoadU32(b), 1u);
    EXPECT_EQ(pbase::LoadI16(b + 4), 1);
    EXPECT_EQ(pbase::LoadI32(b + 8), 2);
    EXPECT_EQ(pbase::LoadI32(b + 12), 3);
    EXPECT_EQ(pbase::LoadI16(b + 16), 2) << "no text style becomes style 2";
    // The sort is kept as a number, and -4 is the one for the form ID.
    EXPECT_EQ(pbase::LoadI16(b + 18), -4);
    EXPECT_EQ(b[20], 0x02) << "question 1 hidden";
    // Covers the rest of the set, bytes 21 to 270, including the 0xAA at 269 and the bit of
    // question 2000.
    for (int i = 21; i < 271; i++)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[271], 0x5C);
    EXPECT_EQ(b[2000], 0x77);
    PRINT_DATA_SETUP p;
    // The test's own block still has question 2000 hidden, so storing the new settings did not
    // write into it.
    PrintData_Decode(old.data(), &p);
    EXPECT_TRUE(p.IsHidden(2000));
    p.SetHidden(2000, false);
    p.SetHidden(3, true);
    std::vector<uint8_t> again(PRINT_DATA_SETUP::kSize);
    PrintData_Encode(&p, again.data());
    // Byte 270 loses the bit of question 2000, and question 3 sets bit 3 of byte 20, which is
    // 0x08.
    EXPECT_EQ(again[270], 0x00);
    EXPECT_EQ(again[20], 0x08);
}

// Written answers print in the text style the kept settings chose.
TEST_F(PrintDataTest, TheKeptTextStyleIsTheStyleOfWrittenAnswers) {
    Forms(1);
    EXPECT_EQ(PrintData_AnswerTextStyle(), 0) << "nothing kept";
    std::vector<uint8_t> block(PRINT_DATA_SETUP::kSize, 0);
    // Offset 16 holds the text style, the same field that is checked after the dialog has stored
    // its settings.
    pbase::StoreI16(block.data() + 16, 5);
    ASSERT_EQ(DocList_SetPrintWithData(List(), block.data()), 0);
    EXPECT_EQ(PrintData_AnswerTextStyle(), 5);
}

TEST_F(PrintDataTest, NoFormsNothingToPrint) {
    Build({single});
    Begin();
    Script s;
    s.MsgBox(kOk);
    CPrintWithData dlg(Frame());
    // Prepare shows the message itself and returns 0, so the box is request 0 and the dialog is
    // not opened at all.
    EXPECT_EQ(dlg.Prepare(Doc()), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].text, "There are no completed form to be printed");
    EXPECT_EQ(s.Shown()[0].caption, "Print with Data");
}

TEST_F(PrintDataTest, TheChosenFormsPrintWithTheirAnswers) {
    Build({single, written});
    Script open;
    Frame()->Move(pui::Rect{0, 0, 1400, 1000});
    // This command opens the answer-entry frame, which the next line requires, as the print
    // command is run from there.
    ASSERT_TRUE(Frame()->RunCommand(32831));
    ASSERT_NE(AnsEnt_Frame(), nullptr);
    for (int i = 1; i <= 3; i++) {
        Answer(2, ("answer" + std::to_string(i)).c_str());
        SaveNew();
    }
    pui::PrintChoice c;
    c.outputFile = DataDir() + "/forms.pdf";
    c.paperCode = 1;
    // The command asks in this order: the choices, the question whether to go on, then the print
    // request, which is answered with the output file set above.
    Script s;
    s.Dialog(1377, [](pui::TopWnd& w) {
        Range(w.AsDialog(), "2", "3");
        w.Press(kOk);
    });
    s.MsgBox(pui::kIdYes);
    s.Print(c);
    ASSERT_TRUE(Frame()->RunCommand(CDEntSplit::kCmdPrintWithData));
    // The "-" makes pdftotext write to standard output. Without the tool the text is empty, and
    // the checks for answer2 and answer3 fail.
    const std::string text = Shell("pdftotext '" + c.outputFile + "' -");
    EXPECT_EQ(text.find("answer1"), std::string::npos) << text;
    EXPECT_NE(text.find("answer2"), std::string::npos) << text;
    EXPECT_NE(text.find("answer3"), std::string::npos) << text;
    // Position in the extracted text stands for page order: form 2 must print before form 3.
    EXPECT_LT(text.find("answer2"), text.find("answer3"));
    if (S()) S()->keepTemp = true;
    // The form in entry is finished before the frame closes, and the question asked on closing is
    // answered No.
    Ent_FinishForm(S(), 0);
    Script quit;
    quit.MsgBox(pui::kIdNo);
    AnsEnt_Frame()->Close();
}

} // namespace
