// Whole tasks that ended the program: each run as the user ran it, through
// the menus, with every dialog answered from a modal loop.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange/imp_fields.h"
#include "interchange/imp_general.h"
#include "interchange/imp_qstsc_dlg.h"
#include "interchange/impexp_done.h"
#include "project/projhist.h"

namespace {

using pui::testing::Script;

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kImportXml = 33123,
    kImportComma = 32838,
};

const char kSurveyXml[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
                          "<ZentriqQuestionnaire_1>\r\n\r\n"
                          "<Question>\r\nName\r\n   <Text>   <Name>T</Name>\r\n   </Text>\r\n"
                          "</Question>\r\n\r\n"
                          "<Question>\r\nCount\r\n   <Numbers>-1234.00<Name>N</Name>\r\n"
                          "   </Numbers>\r\n</Question>\r\n\r\n"
                          "</ZentriqQuestionnaire_1>\r\n";

class CrashScenario : public ScenarioTest {
protected:
    // File New's questionnaire in view, its questions read from an XML file.
    void StartWithQuestions() {
        {
            Script s;
            ASSERT_TRUE(Start());
        }
        Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 1);
        Idle();
        Script s;
        // The questions take a written and a number scale of the project.
        s.OpenFile(WriteFile("survey.xml", kSurveyXml)).Dialog(1481, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            const char* kinds[] = {"Written", "Number"};
            for (int step = 0; step < 2; ++step) {
                pui::Control& list = d.Item(CImpQstScDlg::kScales);
                std::string all;
                int pick = -1;
                for (int i = 0; i < list.GetCount(); ++i) {
                    all += list.GetItemText(i) + "|";
                    if (pick < 0 && list.GetItemText(i).find(kinds[step]) != std::string::npos)
                        pick = i;
                }
                ASSERT_GE(pick, 0) << all;
                list.SetCurSel(pick);
                if (step == 0) EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
            }
            w.Press(pui::kIdOk);
        });
        Choose(kImportXml);
        Idle();
    }
    // The row of question q's own field on the Field Matchup page.
    static int Row(CImp_Fields* page, int q) {
        CDlgGridCntl& g = page->GridCntl();
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
                g.GetCellText(r, CImp_Fields::kColQ + 1) == "0")
                return r;
        return 0;
    }
    // Database > Import from > Comma Delimited ASCII, a new map through the
    // wizard to Finish, the map saved, the log's OK.
    void ImportCommaFile(const std::string& csv) {
        Script s;
        s.OpenFile(csv).Sheet([](pui::PropertySheet& w) {
            auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
            ASSERT_TRUE(general);
            general->CheckItem(CImp_General::kFirstData, false);
            general->CheckItem(CImp_General::kFirstNames, true);
            ASSERT_TRUE(w.Press(pui::kIdWizNext));
            auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
            ASSERT_TRUE(fields);
            for (int q : {1, 2}) {
                const int r = Row(fields, q);
                ASSERT_GT(r, 0) << q;
                fields->GridCntl().Grid()->SetValue(r, CImp_Fields::kColField,
                                                    std::to_string(q).c_str());
            }
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
            w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Answers");
            w.Press(pui::kIdYes);
        });
        s.Press(CImpExpDone::kTemplate, pui::kIdOk);
        Choose(kImportComma);
        Idle();
    }
};

// The import saves the project, which rebuilds the menus (the recent files)
// while the Import menu's own item is still being chosen; the next modal loop
// used to free that menu under it.
TEST_F(CrashScenario, ACommaImportThroughTheSheetAfterTheFirstSave) {
    StartWithQuestions();
    const std::string path = root + "/docs/Survey.zq5";
    {
        Script s;
        s.SaveFile(path);
        Choose(kFileSaveAs);
        Idle();
    }
    ImportCommaFile(WriteFile("answers.csv", "Name,Count\r\nann,5\r\nbob,7\r\n"));
    EXPECT_EQ(Ans_GetFormCount(), 2);
    EXPECT_EQ(Proj_History(Proj_Get())->importCount, 1);
    {
        Script s;
        Choose(kFileSave);
        Idle();
    }
    EXPECT_FALSE(Proj_IsChanged(0));
}

} // namespace
