// Answer entry as a user works it: a questionnaire of a gender, a rating
// with n/a, an age and a PIN imported from XML and saved; forms typed in the
// edit pane's box; a PIN question set in Tools > Data Cleaning during the
// session, the rating's n/a typed as the export writes it, Form > Find Form
// Select over all forms, and Database > Mass Replace.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_scrn.h"
#include "answers_ui/dent_split.h"
#include "answers_ui/ent_session.h"
#include "answers_ui/findform.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "interchange_ui/scrngrid.h"
#include "questionnaire/qst_store.h"

namespace {

enum : int {
    kFileSaveAs = 32946,
    kImportXml = 33123,
    kAnswerEntry = 32831,
    kAnsErrDlg = 1015, // the mismatch box of a refused answer
    kAnsErrText = 2803,
    kAnsErrRetype = 2802,
    kMassReplaceDlg = 1374,
    kMassConfirmDlg = 1372,
};

std::string Question(const std::string& text, const std::string& scale) {
    return "<Question>\r\n" + text + "\r\n" + scale + "</Question>\r\n\r\n";
}

std::string SurveyXml() {
    return "<?xml version=\"1.0\" "
           "encoding=\"ISO-8859-1\"?>\r\n\r\n<ZentriqQuestionnaire_1>\r\n\r\n" +
           Question("Your gender",
                    "   <Checkboxes>   <Name>Gender</Name><L>Female</L><L>Male</L>\r\n"
                    "   </Checkboxes>\r\n") +
           Question("How satisfied are you?",
                    "   <Ratings>1 to 5<Name>Satisfaction</Name>\r\n      <ExplicitNA />\r\n"
                    "   </Ratings>\r\n") +
           Question("Your age", "   <Numbers>-1234<Name>Age</Name>\r\n   </Numbers>\r\n") +
           Question("Your PIN", "   <Text>   <Name>PIN</Name>\r\n   </Text>\r\n") +
           "</ZentriqQuestionnaire_1>\r\n";
}

class AnswersEntry : public ScenarioTest {
protected:
    // A new project of the questionnaire, saved.
    void StartSurvey() {
        {
            Script s;
            ASSERT_TRUE(Start());
        }
        ShowDoc(1);
        const std::string xml = WriteFile("survey.xml", SurveyXml());
        Step(kImportXml, [&](Script& s) {
            s.OpenFile(xml).Dialog(CImpQstScDlg::kTemplate, [&s](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                for (int step = 0; step < 6; ++step) {
                    const std::string item = d.GetItemText(CImpQstScDlg::kItemText);
                    s.Dialog(0, [](pui::TopWnd& e) { e.Press(pui::kIdOk); });
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kInsert)) << item;
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
                    if (d.GetItemText(CImpQstScDlg::kItemText) == item) break;
                }
                w.Press(pui::kIdOk);
            });
        });
        ASSERT_EQ(Qst_Count(Qst_ProjectStore()), 4);
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Entry.zq5"); });
    }

    // The survey started and answer entry opened on its first new form.
    void StartEntry() {
        ASSERT_NO_FATAL_FAILURE(StartSurvey());
        ASSERT_FALSE(HasFailure());
        Step(kAnswerEntry);
        ASSERT_NE(AnsEnt_Frame(), nullptr);
    }
    pui::Control& Box() { return AnsEnt_Frame()->EditPane()->Item(CDEntEditView::kAnswer); }
    // One answer typed into the box and Tab pressed; a refusal's mismatch
    // box, when refused is given, has its text kept there and is answered
    // with its OK, to type the answer again.
    void TypeAnswer(const std::string& answer, std::string* refused = nullptr) {
        Act(
            [&] {
                if (!answer.empty()) {
                    EXPECT_TRUE(Box().Type(answer));
                }
                EXPECT_TRUE(Box().PressKey(pui::kKeyTab));
            },
            [&](Script& s) {
                if (refused)
                    s.Dialog(kAnsErrDlg, [refused](pui::TopWnd& w) {
                        *refused = w.AsDialog()->GetItemText(kAnsErrText);
                        w.Press(kAnsErrRetype);
                    });
            });
        if (refused) Box().SetText("");
    }
    // The forms typed one after the other, each ended by Form > Next Form.
    void TypeForms(const std::vector<std::vector<std::string>>& forms) {
        for (const auto& form : forms) {
            for (const std::string& answer : form)
                TypeAnswer(answer);
            Step(CDEntSplit::kCmdNextForm);
        }
    }
    void QuitEntry() {
        Step(CDEntSplit::kCmdQuit, [](Script& s) { s.MsgBox(pui::kIdYes); });
        ASSERT_EQ(AnsEnt_Frame(), nullptr);
    }
    static std::string Answer(int q, int form) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, 0, form, -1, &t) == 0 && t ? t : "";
    }
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> v;
        for (const pui::Request& r : shown)
            if (r.kind == pui::RequestKind::MessageBox) v.push_back(r.text);
        return v;
    }
};

// Tools > Data Cleaning in a running session makes Q4 the PIN question with
// a file of PINs: the PINs of the file are taken at once, another is refused
// as no valid password.
TEST_F(AnswersEntry, APinQuestionSetInDataCleaningTestsThePinsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartEntry());
    const std::string pins = WriteFile("pins.txt", "11250\r\n22360\r\n");
    Step(CDEntSplit::kCmdDataCleaning, [&](Script& s) {
        s.Dialog(CDEntSetScrns::kTemplate, [&](pui::TopWnd& w) {
            auto* d = dynamic_cast<CDEntSetScrns*>(w.AsDialog());
            ASSERT_TRUE(d);
            CScrnGrid& p = d->Panel();
            d->GridCntl().Grid()->SetCurrentCell(CScrnGrid::GridRow(3), p.QuestionCol());
            ASSERT_EQ(p.CurRow(), 3);
            EXPECT_TRUE(d->Item(CScrnGrid::kPwdFile).Click());
            EXPECT_TRUE(d->Item(CScrnGrid::kPwdFileName).Type(pins));
            w.Press(pui::kIdOk);
        });
    });
    TypeForms({{"1", "4", "40", "11250"}});
    for (const char* a : {"2", "5", "33"})
        TypeAnswer(a);
    std::string refused;
    TypeAnswer("99999", &refused);
    EXPECT_NE(refused.find("\"99999\""), std::string::npos) << refused;
    EXPECT_NE(refused.find("answer is not a valid password"), std::string::npos) << refused;
    TypeAnswer("22360");
    Step(CDEntSplit::kCmdNextForm);
    QuitEntry();
    ASSERT_EQ(Ans_GetFormCount(), 2);
    EXPECT_EQ(Answer(4, 1), "11250");
    EXPECT_EQ(Answer(3, 2), "33");
    EXPECT_EQ(Answer(4, 2), "22360");
}

// The rating's n/a typed as the comma export writes it ("na") is taken as
// n/a, in either case; a number past the scale is still refused.
TEST_F(AnswersEntry, NaInTheRatingBoxIsNotApplicable) {
    ASSERT_NO_FATAL_FAILURE(StartEntry());
    TypeForms({{"1", "na"}, {"2", "NA"}});
    TypeAnswer("1");
    std::string refused;
    TypeAnswer("7", &refused);
    EXPECT_NE(refused.find("answer is larger than maximum"), std::string::npos) << refused;
    TypeAnswer("2");
    Step(CDEntSplit::kCmdNextForm);
    QuitEntry();
    ASSERT_EQ(Ans_GetFormCount(), 3);
    for (int n : {1, 2}) {
        const char* t = nullptr;
        ASSERT_EQ(Ans_GetAnsText(2, 0, n, -2, &t), 0) << n;
        EXPECT_STREQ(t, "na") << n;
    }
    EXPECT_EQ(Answer(2, 3), "2");
}

// Form > Find Form Select with its "All Forms": every form but the voided
// one is listed, in order.
TEST_F(AnswersEntry, FindFormSelectOverAllFormsListsTheLiveForms) {
    ASSERT_NO_FATAL_FAILURE(StartEntry());
    TypeForms({{"1", "3", "30"}, {"2", "4", "41"}, {"1", "5", "52"}});
    Step(CDEntSplit::kCmdPrevForm);
    Step(CDEntSplit::kCmdPrevForm);
    Step(CDEntSplit::kCmdVoidForm, [](Script& s) { s.MsgBox(pui::kIdYes); });
    Step(CDEntSplit::kCmdFindSelect);
    CDEntFindSel& nav = DEnt_SelNavigator();
    ASSERT_TRUE(nav.IsShown());
    pui::Control& combo = nav.Item(3679);
    EXPECT_EQ(combo.GetItemText(combo.GetCurSel()), "All Forms");
    pui::Control& list = nav.Item(3672);
    std::vector<std::string> listed;
    for (int i = 0; i < list.GetCount(); ++i)
        listed.push_back(list.GetItemText(i));
    EXPECT_EQ(listed, (std::vector<std::string>{"1", "3"}));
    nav.Press(pui::kIdCancel);
    QuitEntry();
}

// Database > Mass Replace of Q3 over all forms: a word for the age is
// refused before any form is offered, with its reason; a number is set in
// every form after Set All, and the end says in how many.
TEST_F(AnswersEntry, MassReplaceRefusesAnInvalidAnswerFirstAndCountsWhatItSet) {
    ASSERT_NO_FATAL_FAILURE(StartEntry());
    TypeForms({{"1", "3", "30"}, {"2", "4", "41"}, {"1", "5", "52"}});
    Step(CDEntSplit::kCmdMassReplace, [](Script& s) {
        s.Dialog(kMassReplaceDlg, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            EXPECT_TRUE(d.Item(4041).Click());
            pui::Control& q = d.Item(4050);
            for (int i = 0; i < q.GetCount(); ++i)
                if (q.GetItemData(i) == 3) {
                    EXPECT_TRUE(q.Choose(i));
                }
            d.Item(4052).SetText("many");
            EXPECT_TRUE(d.Press(pui::kIdOk));
            EXPECT_FALSE(w.IsEnded());
            d.Item(4052).SetText("65");
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdOk);
        s.Press(kMassConfirmDlg, 3950); // Set All
        s.MsgBox(pui::kIdOk);
    });
    const std::vector<std::string> texts = ShownTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("The answer is not valid for this question", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("not usable"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Set the answer to Q3 in 3 forms.");
    QuitEntry();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Answer(3, n), "65") << n;
}

} // namespace
