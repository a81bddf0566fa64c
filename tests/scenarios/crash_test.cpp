// Whole tasks that ended the program: each run as the user ran it, through
// the menus, with every dialog answered from a modal loop.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "interchange_ui/impexp_done.h"
#include "project/docaccess.h"
#include "project/projhist.h"
#include "questionnaire/qst_store.h"
#include "tests/publish/svr_fixture.h"

namespace {

using pui::testing::Script;

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kImportXml = 33123,
    kDocProperties = 32857,
    kWebMedium = 2143,
    kWebTitle = 5149,
    kWebSurveySetup = 33105,
    kWebSetupDlg = 1454,
    kGetLatestData = 3952,
    kDownloadDlg = 1471,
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
    // Database > Import from > Comma Delimited ASCII, a new map through the
    // wizard to Finish, the map saved, the log's OK.
    void ImportCommaFile(const std::string& csv) {
        Script s;
        s.OpenFile(csv).Sheet([](pui::PropertySheet& w) {
            MatchCommaByQuestion(w, 2);
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        ImportCommaWithNewMap(s);
    }
};

// A questionnaire published as a paged web survey to site 1, the own server
// reached over FTP (the local servers), as a publish leaves it.
class WebScenario : public CrashScenario, protected SiteBench {
protected:
    void TearDown() override {
        StopBench();
        CrashScenario::TearDown();
    }
    void Publish() {
        // Document > Properties: the questionnaire becomes a web survey.
        {
            Script s;
            s.Sheet([](pui::PropertySheet& w) {
                EXPECT_TRUE(w.GetActivePage()->Press(kWebMedium));
                w.GetActivePage()->SetItemText(kWebTitle, "Visitor survey");
                w.Press(pui::kIdOk);
            });
            s.MsgBox(pui::kIdYes); // the reminder of what the change does
            Choose(kDocProperties);
            Idle();
        }
        DOCUMENT* d = Proj_GetDoc(App_DocList(), 1);
        ASSERT_NE(d, nullptr);
        WEB_SETTINGS* w = Doc_WebSettings(d);
        ASSERT_NE(w, nullptr);
        SiteBench::settings = CrashScenario::settings.get();
        StartBench(CrashScenario::root + "/web", *App_GetUtil(), w);
        StatusAnswer(kOwn, LiveStatus("CompletionsDayWkBefore=1,2,3\r\n"));
        Answer(kOwn, "svy-zq-download.asp", "backup_files", "FilesFound=0\r\n");
    }
    // Archived data files on the server, each its forms' posts.
    void ServerData(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const char* sub : {"DataArchive", "Backup"})
            std::filesystem::create_directories(Servers().Root() + "/data/svy/" + sub);
        std::string list = "FilesFound=" + std::to_string(files.size()) + "\r\n";
        for (const auto& [name, posts] : files) {
            NetServers::WriteFile(Servers().Root() + "/data/svy/DataArchive/" + name, posts);
            list += name + ",100,20240105120000\r\n";
        }
        Answer(kOwn, "svy-zq-download.asp", "data_files", list);
    }
    // The post of one form: Q1's written answer and Q2's number, then extra.
    static std::string Post(const std::string& text, int n, const std::string& extra = "") {
        QST_STORE* s = Qst_ProjectStore();
        return "Q1S" + std::to_string(Qst_Get(s, 1)->scale) + "W=" + text + "&Q2S" +
               std::to_string(Qst_Get(s, 2)->scale) + "N=" + std::to_string(n) + extra + "\r\n";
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

// Get Latest Data imports each new file and saves the project after each
// good one, inside the setup's and the download's modal loops; the first
// file's import fails on its form IDs.
TEST_F(WebScenario, GetLatestDataWithAFailedImportThenAReportTab) {
    StartWithQuestions();
    {
        Script s;
        s.SaveFile(CrashScenario::root + "/docs/Web.zq5");
        Choose(kFileSaveAs);
        Idle();
    }
    Publish();
    ServerData({{"svy_20240105_120000.sdh", Post("bad", 1, "&FID=x") + Post("worse", 2, "&FID=")},
                {"svy_20240106_120000.sdh", Post("good", 3)}});
    std::string log;
    {
        Script s;
        s.Dialog(kWebSetupDlg, [](pui::TopWnd& w) {
            EXPECT_TRUE(w.AsDialog()->Press(kGetLatestData));
            w.Press(pui::kIdCancel);
        });
        s.Dialog(kDownloadDlg, [&log](pui::TopWnd& w) {
            EXPECT_TRUE(w.AsDialog()->Press(pui::kIdOk));
            Idle(); // the user reads the log
            log = w.AsDialog()->GetItemText(5231);
            w.Press(pui::kIdCancel);
        });
        Choose(kWebSurveySetup);
        Idle();
    }
    EXPECT_NE(log.find("svy_20240105_120000.sdh -- Key setup is not importable"), std::string::npos)
        << log;
    EXPECT_NE(log.find("svy_20240106_120000.sdh -- Import OK"), std::string::npos) << log;
    EXPECT_EQ(Ans_GetFormCount(), 1);
    // A report's tab.
    Frame()->SendMessage(CMainFrame::kMsgOpenDocWindow, 0, 2);
    Idle();
    {
        Script s;
        Choose(kFileSave);
        Idle();
    }
    EXPECT_FALSE(Proj_IsChanged(0));
}

} // namespace
