// A web survey and a published report: a paged web questionnaire of eight
// questions with a page skip and texts a page must escape, published in the
// 3.1 format to a folder site, to an own server over FTP whose account may
// only read (the uploads refused) and to one that takes them (the local
// servers on 127.0.0.1), from the 3.0 wizard in the 3.0 format, switched to
// the 3.0 format and back through Document Properties; every page parsed as
// a browser parses it; a PIN file; answers downloaded from the FTP site and
// imported; a report published as HTML pages; File > Exit.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "project/docaccess.h"
#include "project/logins.h"
#include "project/picture.h"
#include "project/websettings.h"
#include "publish_ui/wexpub30.h"
#include "questionnaire/qst_store.h"
#include "tests/publish/svr_fixture.h"
#include "tests/support/html_parse.h"
#include "tests/support/tiny_picture.h"
#include "tests/webgen/hostile_check.h"
#include "tiles/skip.h"
#include "webgen/web30.h"

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileExit = 57665,
    kImportXml = 33123,
    kDocProperties = 32857,
    kSkips = 33039,
    kEditPageList = 33104,
    kWeb30Site = 33041,
    kWebSurveySetup = 33105,
    kMakePinFile = 33042,
    kPublishReport = 32860,
    // Document Properties, General
    kWebMedium = 2143,
    kWebTitle = 5149,
    kAsp = 4529,
    kPerl = 4528,
    kEditLogins = 5146,
    // Web Survey Setup and its server page
    kSetupDlg = 1454,
    kEditServer = 3319,
    kPublish = 3950,
    kGetLatestData = 3952,
    kServerDlg = 1457,
    kSiteList = 4636,
    kSiteButton = 4861,
    kLocalDir = 3042,
    kBaseName = 3043,
    kContentSub = 4867,
    kDataSub = 4866,
    kAdminPassword = 3054,
    // The publish results
    kResultsDlg = 1438,
    kResultsHeading = 4874,
    kResultsLog = 4873,
    kUploadNow = 4890,
    kResultsClose = 4880,
    kResultsLock = 4872,
};

// Texts a page must escape: markup, an ampersand, quotes, accented letters
// (Windows-1252).
const char kTitle[] = "Caf\xE9 <Visitors> & \"Friends\"";
const char* const kQuestions[] = {
    "Is this your first visit to <b>Caf\xE9 Noir</b>?",
    "How do you rate the \"Fish & Chips\"?",
    "Which of our <i>desserts</i> did you try?",
    "How many times did you visit this year?",
    "Cr\xE8me br\xFBl\xE9"
    "e: how was it?",
    "What would you change at the caf\xE9?",
    "Your age (years) & your town?",
    "Anything else? Say it with <u>\"quotes\"</u> & more",
};

std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s)
        out += c == '<'   ? "&lt;"
               : c == '>' ? "&gt;"
               : c == '&' ? "&amp;"
               : c == '"' ? "&quot;"
                          : std::string(1, c);
    return out;
}

// The questionnaire in four pages of two questions each.
std::string SurveyXml() {
    const std::string scales[] = {
        "   <Checkboxes>   <Name>First visit</Name><L>Yes</L><L>No</L>\r\n   </Checkboxes>\r\n",
        "   <Ratings>1 to 5<Name>Dish rating</Name>\r\n      <ExplicitNA />\r\n   </Ratings>\r\n",
        "   <Checkboxes>   <Name>Desserts</Name><L>Tart</L><L>Mousse</L><L>Sorbet</L>\r\n"
        "      <MultiAns /><Other />\r\n   </Checkboxes>\r\n",
        "   <Numbers>-1234<Name>Visits</Name>\r\n   </Numbers>\r\n",
        "   <Ratings>1 to 5<Name>Pastry rating</Name>\r\n      <ExplicitNA />\r\n   </Ratings>\r\n",
        "   <Text>   <Name>Change</Name>\r\n   </Text>\r\n",
        "   <Numbers>-1234<Name>Age</Name>\r\n   </Numbers>\r\n",
        "   <Text>   <Name>Else</Name>\r\n   </Text>\r\n",
    };
    std::string x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
                    "<ZentriqQuestionnaire_1>\r\n\r\n";
    for (int p = 0; p < 4; ++p) {
        x += "<Page>" + std::to_string(p + 1) + "\r\n";
        for (int q = 2 * p; q < 2 * p + 2; ++q)
            x += "<Question>\r\n" + XmlText(kQuestions[q]) + "\r\n" + scales[q] + "</Question>\r\n";
        x += "</Page>\r\n\r\n";
    }
    return x + "</ZentriqQuestionnaire_1>\r\n";
}

// The files of a folder and below it, by their paths under it.
std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file())
            out[fs::relative(e.path(), folder).string()] = NetServers::ReadFile(e.path().string());
    return out;
}

// The uploaded copies of a publish: every local file there, with the same
// bytes, and nothing else.
void ExpectSameFiles(const std::map<std::string, std::string>& local,
                     const std::map<std::string, std::string>& copies) {
    for (const auto& [name, bytes] : local) {
        auto it = copies.find(name);
        if (it == copies.end())
            ADD_FAILURE() << name << " not uploaded";
        else if (it->second != bytes)
            ADD_FAILURE() << name << " differs: " << bytes.size() << " bytes here, "
                          << it->second.size() << " there";
    }
    for (const auto& [name, bytes] : copies)
        if (!local.count(name)) ADD_FAILURE() << name << " uploaded but not published";
}

// Whether the bytes are valid UTF-8.
bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = uint8_t(s[i]);
        const int n = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
        if (n < 0 || i + size_t(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= n; ++k)
            if ((uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
        i += size_t(n) + 1;
    }
    return true;
}
// The charset a page declares ("" none), lower case.
std::string DeclaredCharset(const std::string& page) {
    std::string low = page;
    for (char& c : low)
        c = char(std::tolower(uint8_t(c)));
    const size_t at = low.find("charset=");
    if (at == std::string::npos) return "";
    size_t end = at + 8;
    while (end < low.size() &&
           (std::isalnum(uint8_t(low[end])) || low[end] == '-' || low[end] == '_'))
        ++end;
    return low.substr(at + 8, end - at - 8);
}

// Every page of a published folder as a browser reads it: it parses in the
// charset it declares, whose bytes it holds; a user's text shows as the
// text typed (its markup escaped, never markup of the page). Returns the
// number of pages that show at least one of the texts.
int ExpectPagesSound(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& texts) {
    int showing = 0, pages = 0;
    for (const auto& [name, bytes] : files) {
        const std::string ext = fs::path(name).extension().string();
        if (ext != ".asp" && ext != ".htm" && ext != ".html") continue;
        ++pages;
        SCOPED_TRACE(name);
        const std::string cs = DeclaredCharset(bytes);
        if (cs == "utf-8")
            EXPECT_TRUE(IsUtf8(bytes));
        else if (!cs.empty())
            EXPECT_TRUE(cs == "iso-8859-1" || cs == "windows-1252") << cs;
        HTML_DOC doc(bytes, cs.empty() ? "windows-1252" : cs.c_str());
        EXPECT_EQ(doc.Count("/html"), 1) << "not parsed";
        const std::string shown = doc.String("/html");
        bool any = false;
        for (const std::string& t : texts) {
            // A text with markup never stands in the page as it was typed.
            if (t.find_first_of("<>&\"") != std::string::npos)
                EXPECT_EQ(bytes.find(t), std::string::npos) << "unescaped: " << t;
            if (shown.find(AsUtf8(t)) != std::string::npos) any = true;
        }
        if (any) ++showing;
    }
    EXPECT_GT(pages, 0);
    return showing;
}

class WebPublish : public ScenarioTest {
protected:
    using Servers = NetServers;

    void SetUp() override {
        ScenarioTest::SetUp();
        LinkShippedWebFiles(ZQ_SHIPPED_PROGRAM_DIR, ZQ_SHIPPED_WEB_IMAGES);
        ASSERT_TRUE(Servers::Get().Ok()) << "the local servers did not start";
        Servers::Get().ClearRoot();
        std::error_code ec;
        fs::remove_all(Servers::Get().Work() + "/http", ec);
        fs::create_directories(Servers::Get().Work() + "/http");
        Site_SetKeyFolder((root + "/cfg").c_str());
        // The user's site definitions, made on another day through Web Site
        // Setup: a folder on the office server and an own server over FTP.
        settings->WriteString("Internet", "CaFile", Servers::Get().Text("ca"));
        http = "http://127.0.0.1:" + std::to_string(Servers::Get().Port("http")) + "/";
        office = root + "/office/";
        for (const char* d : {"www/svy", "data/svy"})
            fs::create_directories(office + d);
        SiteBench::WriteDefinition(*settings, 1, "Office folder", 1, http, office + "www/",
                                   office + "data/", "");
        const std::string ftp =
            "ftp://127.0.0.1:" + std::to_string(Servers::Get().Port("ftp")) + "/";
        SiteBench::WriteDefinition(*settings, 2, "Our server", 2, http, "www/", "data/", ftp);
        SiteBench::WriteDefinition(*settings, 3, "Read-only server", 2, http, "www/", "data/", ftp);
        char section[SITE_SECTION_SIZE];
        Site_SectionName(3, section);
        settings->WriteString(section, "FtpUserID", "reader");
        fs::create_directories(Servers::Get().Root() + "/www/svy");
        fs::create_directories(Servers::Get().Root() + "/data/svy");
    }
    void TearDown() override {
        Web_ClearPublishPaths();
        ScenarioTest::TearDown();
        Site_SetKeyFolder(nullptr);
    }

    DOCUMENT* Q() { return Doc(1); }
    WEB_SETTINGS* Web() { return Q() ? Doc_WebSettings(Q()) : nullptr; }
    std::string Notice(int n) {
        const char* t = Web() ? PACKEDSTR::GetStr(Web()->notices, n) : nullptr;
        return t ? t : "";
    }
    int SelectedSite() { return Web() ? int((Web()->flagsC >> 9) & 15) : -1; }

    // Document > Import Questionnaire > XML File; each imported scale made
    // a project scale from its definition in the matchup.
    void ImportQuestionnaire() {
        const std::string xml = WriteFile("survey.xml", SurveyXml());
        Step(kImportXml, [&](Script& s) {
            s.OpenFile(xml).MsgBox(pui::kIdNo); // at the end
            s.Dialog(CImpQstScDlg::kTemplate, [&s](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                for (int step = 0; step < 8; ++step) {
                    const std::string item = d.GetItemText(CImpQstScDlg::kItemText);
                    s.Dialog(0, [](pui::TopWnd& e) { e.Press(pui::kIdOk); });
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kInsert)) << item;
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
                    if (d.GetItemText(CImpQstScDlg::kItemText) == item) break;
                }
                w.Press(pui::kIdOk);
            });
        });
    }

    // Document > Properties > General: the medium and its script system;
    // what the title edit showed.
    std::string Properties(const std::function<void(pui::PropertyPage&)>& general, bool remind) {
        std::string title;
        Step(kDocProperties, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                ASSERT_TRUE(w.SetActivePage(0));
                pending = &s;
                general(*w.GetPage(0));
                pending = nullptr;
                title = w.GetPage(0)->GetItemText(kWebTitle);
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
            if (remind) s.MsgBox(pui::kIdYes);
        });
        return title;
    }

    // Web Survey Setup > Server: site n of the user's definitions used by
    // the project, its local folder, base name, folders and password.
    void UseSite(const std::string& name) {
        Step(kWebSurveySetup, [&](Script& s) {
            s.Dialog(kSetupDlg, [&](pui::TopWnd& w) {
                s.Dialog(kServerDlg, [&](pui::TopWnd& sv) {
                    pui::Dialog& d = *sv.AsDialog();
                    pui::Control& list = d.Item(kSiteList);
                    int pick = -1;
                    std::string all;
                    for (int i = 0; i < list.GetCount(); ++i) {
                        all += list.GetItemText(i) + "|";
                        if (pick < 0 && list.GetItemText(i).rfind(name, 0) == 0) pick = i;
                    }
                    ASSERT_GE(pick, 0) << all;
                    EXPECT_TRUE(list.Choose(pick));
                    if (d.GetItemText(kSiteButton) == "Use Site") EXPECT_TRUE(d.Press(kSiteButton));
                    d.Item(kLocalDir).Type(root + "/pub");
                    d.Item(kBaseName).Type("svy");
                    d.Item(kContentSub).Type("svy");
                    d.Item(kDataSub).Type("svy");
                    d.Item(kAdminPassword).Type("Adm1n-Secret");
                    sv.Press(pui::kIdOk);
                });
                EXPECT_TRUE(w.AsDialog()->Press(kEditServer));
                w.Press(pui::kIdCancel);
            });
        });
    }

    // Web Survey Setup > Publish, the results' Now: the log shown (a
    // failure's File Error box first, its text into error; an upload that
    // fails, its message into refused).
    std::string Publish31(std::string* error = nullptr, std::string* refused = nullptr) {
        std::string heading, log;
        Step(kWebSurveySetup, [&](Script& s) {
            s.Dialog(kSetupDlg, [&](pui::TopWnd& w) {
                if (!fs::is_directory(root + "/pub/Project/Backup"))
                    s.MsgBox(pui::kIdYes); // the local folders made
                s.MsgBox(pui::kIdYes);     // ready to publish
                if (error) s.MsgBox(pui::kIdOk);
                s.Dialog(kResultsDlg, [&](pui::TopWnd& r) {
                    heading = r.AsDialog()->GetItemText(kResultsHeading);
                    log = r.AsDialog()->GetItemText(kResultsLog);
                    // The design stays open to edits.
                    if (r.AsDialog()->Item(kResultsLock).IsShown())
                        EXPECT_TRUE(r.AsDialog()->Item(kResultsLock).Click());
                    if (r.AsDialog()->Item(kUploadNow).IsEnabled()) {
                        s.MsgBox(refused ? pui::kIdOk : pui::kIdNo); // the control panel not opened
                        EXPECT_TRUE(r.AsDialog()->Press(kUploadNow));
                    }
                    if (!r.IsEnded()) r.Press(kResultsClose);
                });
                EXPECT_TRUE(w.AsDialog()->Press(kPublish));
                if (!w.IsEnded()) w.Press(pui::kIdCancel);
            });
        });
        for (const pui::Request& r : shown) {
            if (error && r.caption == "File Error") *error = r.text;
            if (refused && r.text.rfind("Unable to send", 0) == 0) *refused = r.text;
        }
        return heading + "\n" + log;
    }

    // A new project, its questionnaire imported and saved, made a paged
    // web survey with its title, open to every respondent (Edit Login
    // Setup: open access).
    void StartSurvey() {
        {
            Script s;
            ASSERT_TRUE(Start());
        }
        ShowDoc(1);
        Properties(
            [this](pui::PropertyPage& p) {
                EXPECT_TRUE(p.Press(kWebMedium));
                p.Item(kWebTitle).SetText(kTitle);
                pending->Sheet([](pui::PropertySheet& s) {
                    EXPECT_TRUE(s.GetPage(0)->Item(5070).Click());
                    EXPECT_TRUE(s.Press(pui::kIdOk));
                });
                EXPECT_TRUE(p.Press(kEditLogins));
            },
            false);
        ASSERT_NE(Web(), nullptr);
        EXPECT_EQ(Notice(5), kTitle);
        ImportQuestionnaire();
        ASSERT_EQ(Qst_Count(Qst_ProjectStore()), 8);
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Cafe.zq5"); });
        // Edit Page List: two questions a page, each break at the tile
        // clicked.
        for (int t : {4, 6, 8}) {
            ClickTile(1, t);
            Step(kEditPageList, [](Script& s) {
                s.Dialog(1442, [](pui::TopWnd& w) {
                    EXPECT_TRUE(w.AsDialog()->Press(4165));
                    w.Press(pui::kIdOk);
                });
            });
        }
        // A skip from the first question's No past the next page.
        Step(kSkips, [&](Script& s) {
            s.Dialog(1346, [&](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                pui::Control& list = d.Item(3720);
                std::string all;
                for (int i = 0; i < list.GetCount(); ++i) {
                    all += list.GetItemText(i) + "=" + std::to_string(list.GetItemData(i)) + "|";
                    if (list.GetItemData(i) == 2) EXPECT_TRUE(list.Choose(i));
                }
                ASSERT_NE(all.find("=2|"), std::string::npos) << all;
                EXPECT_TRUE(d.Press(5265));
                w.Press(pui::kIdOk);
            });
            s.Dialog(1347, [&](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                pui::Control& answers = d.Item(3726);
                for (int i = 0; i < answers.GetCount(); ++i)
                    if (answers.GetItemData(i) == 2) EXPECT_TRUE(answers.Choose(i));
                pui::Control& dests = d.Item(3725);
                std::string all;
                for (int i = 0; i < dests.GetCount(); ++i) {
                    all += dests.GetItemText(i) + "=" + std::to_string(dests.GetItemData(i)) + "|";
                    if (dests.GetItemData(i) == 4) EXPECT_TRUE(dests.Choose(i));
                }
                ASSERT_NE(all.find("=4|"), std::string::npos) << all;
                w.Press(pui::kIdOk);
            });
        });
        ASSERT_EQ(Q()->body->count, 10);
        for (int t = 2; t <= 9; ++t)
            EXPECT_EQ(Tile_GetPageOf(Q()->body, t), 1 + t / 2) << t;
        SKIP_RCD* skip = nullptr;
        int at = 0;
        ASSERT_TRUE(Skip_Next(Q()->body, &at, &skip));
        ASSERT_NE(skip, nullptr);
        EXPECT_EQ(skip->source, 2);
        int cursor = 0, code = 0, target = 0;
        ASSERT_TRUE(Skip_NextPair(skip, &cursor, &code, &target));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(target, 4);
    }

    // Document > Publish Questionnaire > Wexform 3.0 Site: the wizard's
    // server page filled by fill as the user fills it, Next to the last page,
    // Finish, the local folder made; the results' heading and log.
    std::string Publish30(const std::function<void(pui::PropertyPage&)>& fill) {
        std::string results;
        Step(kWeb30Site, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                fill(*w.GetActivePage());
                for (int i = 0; i < 3 && w.GetActiveIndex() < w.GetPageCount() - 1; ++i)
                    EXPECT_TRUE(w.Press(pui::kIdWizNext)) << w.GetActiveIndex();
                EXPECT_EQ(w.GetActiveIndex(), w.GetPageCount() - 1);
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
            s.MsgBox(pui::kIdYes); // the local folder made
            s.Dialog(1120, [&](pui::TopWnd& r) {
                results = r.AsDialog()->GetItemText(3001) + "\n" + r.AsDialog()->GetItemText(3506);
                // The design stays open to edits.
                if (r.AsDialog()->Item(4029).IsShown() && r.AsDialog()->IsItemChecked(4029))
                    EXPECT_TRUE(r.AsDialog()->Item(4029).Click());
                r.Press(pui::kIdOk);
            });
        });
        return results;
    }

    std::string http, office;
    Script* pending = nullptr; // the script of the step running
};

TEST_F(WebPublish, ASurveyPublishedInBothFormatsAndAReport) {
    StartSurvey();
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> texts(std::begin(kQuestions), std::end(kQuestions));
    texts.push_back(kTitle);

    // 3.1 to the office folder: the pages parse, the copies there equal the
    // local files.
    UseSite("Office folder");
    EXPECT_EQ(SelectedSite(), 1);
    const std::string first = Publish31();
    ASSERT_NE(first.find("Successfully completed"), std::string::npos) << first;
    const auto content = Files(root + "/pub/Content"), project = Files(root + "/pub/Project");
    EXPECT_GT(ExpectPagesSound(content, texts), 4);
    ExpectSameFiles(content, Files(office + "www/svy"));

    // 3.1 to a server whose FTP account may only read: the publish is
    // whole, every upload refused, and the message gives the server's reply.
    UseSite("Read-only server");
    std::string refused;
    const std::string second = Publish31(nullptr, &refused);
    ASSERT_NE(second.find("Successfully completed"), std::string::npos) << second;
    EXPECT_EQ(refused.rfind("Unable to send any of the published files to the server", 0), 0u)
        << refused;
    EXPECT_NE(refused.find("550"), std::string::npos) << refused;
    EXPECT_TRUE(Files(Servers::Get().Root() + "/www/svy").empty());

    // The site the survey uses from now on: our server over FTP.
    UseSite("Our server");
    const int ours = SelectedSite();
    EXPECT_GT(ours, 1);

    // Document > Publish Questionnaire > Wexform 3.0 Site: the wizard's
    // server page as the user fills it for the ASP it shows, Next to the
    // last page, Finish; the results.
    const std::string pub30 = root + "/pub30";
    const std::string results30 = Publish30([&](pui::PropertyPage& p) {
        EXPECT_EQ(p.IsItemChecked(CWexPub_Server_30::kAsp), 1);
        p.Item(CWexPub_Server_30::kLocalDir).Type(pub30);
        p.Item(CWexPub_Server_30::kBaseName).Type("svy30");
        p.Item(CWexPub_Server_30::kScriptEdit).Type("/wxlib/");
        p.Item(CWexPub_Server_30::kContentUrl).Type("http://www.cafe-noir.example/svy30/");
        p.Item(CWexPub_Server_30::kContentDir).Type("/srv/www/svy30/");
        p.Item(CWexPub_Server_30::kProjectEdit).Type("/srv/data/svy30/");
        p.Item(CWexPub_Server_30::kSurveyName).Type(kTitle);
        p.Item(CWexPub_Server_30::kAdminPwd).Type("Adm1n-Secret");
    });
    ASSERT_NE(results30.find("Successfully completed a Wexform publish."), std::string::npos)
        << results30;
    EXPECT_GT(ExpectPagesSound(Files(pub30), texts), 0);
    // The survey stays a paged one with its 3.1 site.
    EXPECT_EQ(Web_SurveyMode(Web()), 22);
    EXPECT_EQ(SelectedSite(), ours) << "the 3.0 publish keeps the 3.1 site";

    // Document Properties, General: Perl makes it a survey of the 3.0
    // format, which Web Survey Setup leaves to the 3.0 wizard; ASP takes it
    // back to the 3.1 format with its title.
    Properties([](pui::PropertyPage& p) { EXPECT_TRUE(p.Press(kPerl)); }, false);
    EXPECT_EQ(Web_SurveyMode(Web()), 3);
    const std::string title =
        Properties([](pui::PropertyPage& p) { EXPECT_TRUE(p.Press(kAsp)); }, false);
    EXPECT_EQ(title, kTitle);
    EXPECT_EQ(Web_SurveyMode(Web()), 22);
    EXPECT_EQ(SelectedSite(), ours);
    EXPECT_EQ(Notice(5), kTitle);
    ASSERT_FALSE(HasFailure());

    // 3.1 again, to our server over FTP: whole, and the uploaded files
    // equal the local ones.
    const std::string third = Publish31();
    ASSERT_NE(third.find("Successfully completed"), std::string::npos) << third;
    const auto content3 = Files(root + "/pub/Content");
    ExpectSameFiles(content3, Files(Servers::Get().Root() + "/www/svy"));
    ExpectPagesSound(content3, texts);

    // Tools > Make PIN File: 2,000 PINs, each once.
    const std::string pins = root + "/docs/visitors.pin";
    Step(kMakePinFile, [&](Script& s) {
        s.MsgBox(pui::kIdOk); // the note on invitations
        s.Dialog(1358, [&](pui::TopWnd& w) {
            w.AsDialog()->Item(3835).Type("2000");
            w.AsDialog()->Item(3839).Type(pins);
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdOk);
    });
    {
        std::istringstream in(ReadText(pins));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line.rfind("PIN rev ", 0), 0u) << line;
        std::set<std::string> seen;
        int lines = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line == "\r") continue;
            ++lines;
            std::vector<std::string> f;
            std::stringstream fs(line);
            for (std::string x; std::getline(fs, x, ',');)
                f.push_back(x);
            ASSERT_GE(f.size(), 4u) << line;
            seen.insert(f[3]);
        }
        EXPECT_EQ(lines, 2000);
        EXPECT_EQ(seen.size(), 2000u);
    }

    // Web Survey Setup > Get Latest Data: on the server an answer file
    // whose form IDs are invalid, a valid one and one whose second line ends
    // inside a field's name; the valid one imported, the others named with
    // their reasons, the unreadable one with its line and field.
    QST_STORE* st = Qst_ProjectStore();
    auto post = [st](const std::string& text, int n, const std::string& extra = "") {
        return "Q4S" + std::to_string(Qst_Get(st, 4)->scale) + "N=" + std::to_string(n) + "&Q6S" +
               std::to_string(Qst_Get(st, 6)->scale) + "W=" + text + extra + "\r\n";
    };
    for (const char* sub : {"DataArchive", "Backup"})
        fs::create_directories(Servers::Get().Root() + "/data/svy/" + sub);
    const std::pair<std::string, std::string> data[] = {
        {"svy_20240105_120000.sdh", post("bad", 1, "&FID=x") + post("worse", 2, "&FID=")},
        {"svy_20240106_120000.sdh", post("good", 3) + post("fine", 4)},
        {"svy_20240107_120000.sdh",
         post("cut", 5) + "Q4S" + std::to_string(Qst_Get(st, 4)->scale) + "N=6&Q6S\r\n"},
    };
    std::string list = "FilesFound=3\r\n";
    for (const auto& [name, posts] : data) {
        NetServers::WriteFile(Servers::Get().Root() + "/data/svy/DataArchive/" + name, posts);
        list += name + ",100,20240105120000\r\n";
    }
    SiteBench::StatusAnswer(SiteBench::kOwn,
                            SiteBench::LiveStatus("CompletionsDayWkBefore=1,2,3\r\n"));
    SiteBench::Answer(SiteBench::kOwn, "svy-zq-download.asp", "backup_files", "FilesFound=0\r\n");
    SiteBench::Answer(SiteBench::kOwn, "svy-zq-download.asp", "data_files", list);
    std::string log;
    Step(kWebSurveySetup, [&](Script& s) {
        s.Dialog(kSetupDlg, [&](pui::TopWnd& w) {
            s.Dialog(1471, [&](pui::TopWnd& d) {
                EXPECT_TRUE(d.AsDialog()->Press(pui::kIdOk));
                Idle();
                log = d.AsDialog()->GetItemText(5231);
                d.Press(pui::kIdCancel);
            });
            EXPECT_TRUE(w.AsDialog()->Press(kGetLatestData));
            w.Press(pui::kIdCancel);
        });
    });
    EXPECT_NE(log.find("svy_20240105_120000.sdh -- "), std::string::npos) << log;
    EXPECT_EQ(log.find("svy_20240105_120000.sdh -- \r"), std::string::npos) << log;
    EXPECT_NE(log.find("svy_20240106_120000.sdh -- Import OK"), std::string::npos) << log;
    EXPECT_NE(log.find("svy_20240107_120000.sdh -- Line 2, field 2 could not be read: the line "
                       "ends inside its name"),
              std::string::npos)
        << log;
    EXPECT_EQ(Ans_GetFormCount(), 2);

    // The Executive Summary published as HTML pages.
    int report = 0;
    for (int n = 1; n <= App_DocList()->count && !report; ++n)
        if (Doc_Kind(Doc(n)) == DOC_RPT) report = n;
    ASSERT_GT(report, 0);
    ShowDoc(report);
    const std::string rpt = root + "/report";
    std::string rptLog;
    Step(kPublishReport, [&](Script& s) {
        s.Dialog(1357, [&](pui::TopWnd& w) {
            w.AsDialog()->Item(3809).Type(rpt);
            w.AsDialog()->Item(3810).Type("summary");
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdYes); // the folder made
        s.Dialog(1120, [&](pui::TopWnd& r) {
            rptLog = r.AsDialog()->GetItemText(3001);
            r.Press(pui::kIdOk);
        });
    });
    EXPECT_NE(rptLog.find("Successfully completed"), std::string::npos) << rptLog;
    const auto pages = Files(rpt);
    EXPECT_FALSE(pages.empty());
    ExpectPagesSound(pages, {});

    // File > Exit, saving what changed.
    const bool changed = Proj_IsChanged(0);
    Step(kFileExit, [&](Script& s) {
        if (changed) s.MsgBox(pui::kIdYes);
    });
    for (const pui::Request& r : shown)
        EXPECT_EQ(r.text.find("No recovery file"), std::string::npos) << r.text;
}

// A project file whose name holds a line feed, "%>" and "-->" (legal here,
// and kept by tar and zip), and a send confirmation typed with a server
// block: the pages of both formats name the file in their comments on one
// line with nothing live in it, the confirmation stays text, and the saved
// project holds neither administrator password nor the report login's
// password in the clear.
TEST_F(WebPublish, AFileNameAndATextThatTryToRunOnTheServerStayText) {
    StartSurvey();
    ASSERT_FALSE(HasFailure());
    // Edit Login Setup, Notices: the confirmation of the last page.
    const std::string confirm = "Send?<% Response.Write(Chr(88)+Chr(89)) %></form><script>";
    Properties(
        [&](pui::PropertyPage& p) {
            pending->Sheet([&](pui::PropertySheet& w) {
                bool found = false;
                for (int i = 0; i < w.GetPageCount() && !found; ++i) {
                    ASSERT_TRUE(w.SetActivePage(i));
                    if (!w.GetPage(i)->FindItem(5140)) continue;
                    w.GetPage(i)->Item(5140).SetText(confirm);
                    found = true;
                }
                EXPECT_TRUE(found);
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
            EXPECT_TRUE(p.Press(kEditLogins));
        },
        false);
    ASSERT_EQ(Notice(34), confirm);
    // The project saved, then moved under the hostile name and opened again.
    Step(kFileSave);
    const std::string name =
        "Su\nResponse.Write(\"FNINJ\")\n%>--><img src=x onerror=alert(1)>rvey.zq5";
    const std::string hostile = root + "/docs/" + name;
    Step(kFileExit);
    ASSERT_TRUE(pbase::RenameFile(root + "/docs/Cafe.zq5", hostile, false));
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    Step(32947, [&](Script& s) { s.OpenFile(hostile); });
    ASSERT_NE(Web(), nullptr);

    UseSite("Office folder");
    const std::string log = Publish31();
    ASSERT_NE(log.find("Successfully completed"), std::string::npos) << log;
    const std::string shown =
        "Su?Response.Write(\"FNINJ\")?% >- -><img src=x onerror=alert(1)>rvey.zq5";
    // Server comments and HTML comments alike: the name on its line, and
    // nothing of it a server block, a comment end or an element.
    const auto check = [&](const std::map<std::string, std::string>& files) {
        int named = 0;
        for (const auto& [file, bytes] : files) {
            SCOPED_TRACE(file);
            EXPECT_EQ(bytes.find("\nResponse.Write(\"FNINJ\")"), std::string::npos);
            EXPECT_EQ(bytes.find("%>-->"), std::string::npos);
            for (size_t at = bytes.find("published from file"); at != std::string::npos;
                 at = bytes.find("published from file", at + 1)) {
                const std::string line = bytes.substr(at, bytes.find("\r\n", at) - at);
                EXPECT_NE(line.find(shown), std::string::npos) << line;
                ++named;
            }
            if (file.find(".htm") != std::string::npos || file.find(".asp") != std::string::npos)
                EXPECT_EQ(HTML_DOC(BlankServerBlocks(bytes)).Count("//*[@onerror]"), 0);
        }
        EXPECT_GT(named, 0);
    };
    check(Files(root + "/pub/Content"));
    // The confirmation: text in the script string of the last page's form.
    int asking = 0;
    for (const auto& [file, bytes] : Files(root + "/pub/Content")) {
        EXPECT_EQ(bytes.find("<% Response.Write(Chr(88)"), std::string::npos) << file;
        if (bytes.find("asksend('Send?&lt;% Response.Write(Chr(88)+Chr(89)) %&gt;&lt;/form&gt;"
                       "&lt;script&gt;')") != std::string::npos)
            ++asking;
    }
    EXPECT_EQ(asking, 1);

    // The 3.0 format (Perl: static pages with HTML comments).
    const std::string pub30 = root + "/pub30";
    const std::string results30 = Publish30([&](pui::PropertyPage& p) {
        EXPECT_TRUE(p.Press(CWexPub_Server_30::kPerl));
        p.Item(CWexPub_Server_30::kLocalDir).Type(pub30);
        p.Item(CWexPub_Server_30::kBaseName).Type("svy30");
        p.Item(CWexPub_Server_30::kScriptEdit).Type("http://www.cafe-noir.example/cgi-bin/");
        p.Item(CWexPub_Server_30::kContentUrl).Type("http://www.cafe-noir.example/svy30/");
        p.Item(CWexPub_Server_30::kContentDir).Type("/srv/www/svy30/");
        p.Item(CWexPub_Server_30::kProjectEdit).Type("svy30");
        p.Item(CWexPub_Server_30::kSurveyName).Type(kTitle);
        p.Item(CWexPub_Server_30::kAdminPwd).Type("Adm1n-Secret30");
    });
    EXPECT_NE(results30.find("Successfully completed"), std::string::npos) << results30;
    check(Files(pub30 + "/content"));

    // Saved: neither password is there in the clear.
    Step(kFileSave);
    const std::string saved = ReadText(hostile);
    ASSERT_FALSE(saved.empty());
    const std::string rptPwd = Login_PwdText(Web()->rptLogins[0]);
    ASSERT_EQ(rptPwd.size(), 5u);
    for (const std::string& secret :
         {std::string("Adm1n-Secret30"), std::string("Adm1n-Secret"), rptPwd})
        EXPECT_EQ(saved.find(secret), std::string::npos) << secret;
    // Opened again, the passwords are there as typed.
    Step(kFileExit);
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    Step(32947, [&](Script& s) { s.OpenFile(hostile); });
    ASSERT_NE(Web(), nullptr);
    EXPECT_EQ(Web30_AdminPassword(Web()), "Adm1n-Secret30");
    EXPECT_EQ(Login_PwdText(Web()->rptLogins[0]), rptPwd);
}

// A project that names as linked pictures a file that is no picture, inside
// its folder and outside it (a private key): nothing of them is copied or
// uploaded, and the results name them; a real picture from outside the
// project's folder is copied and named as such.
TEST_F(WebPublish, OnlyPicturesLeaveTheComputer) {
    StartSurvey();
    ASSERT_FALSE(HasFailure());
    fs::create_directories(root + "/home/.ssh");
    fs::create_directories(root + "/pics");
    const std::string key = root + "/home/.ssh/id_rsa", notes = WriteFile("notes.gif", "notes"),
                      logo = root + "/pics/logo.gif";
    std::ofstream(key) << "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    std::ofstream(logo, std::ios::binary) << TinyGif();
    // The project's pictures as a project file from elsewhere names them:
    // the web page's background, the questionnaire's background and a cell
    // of the page header (a header's picture that is no picture stops the
    // publish before anything is written, as its check says).
    PIC_LIST* pics = Pic_ProjectList();
    const auto link = [&](int n, const std::string& path) {
        PICTURE* p = Pic_Get(pics, n);
        ASSERT_NE(p, nullptr);
        p->flags = PIC_USED | PIC_LINKED;
        char* name = nullptr;
        App_GetUtil()->ShoStrCpy(&name, path.c_str());
        p->name = name;
        p->widthPx = p->heightPx = 1;
        p->widthTw = p->heightTw = 15;
    };
    link(1, notes);
    link(2, key);
    link(3, logo);
    WEB_SETTINGS* w = Web();
    w->flagsC = (w->flagsC & ~(3u << 13)) | (2u << 13);
    w->bgPicture = 1;
    Doc_SetBackgroundKind(Q(), 5);
    Q()->bgPicture = 2;
    w->header->flags = (w->header->flags & ~3u) | 1u;
    w->header->cells[0]->flags = (w->header->cells[0]->flags & ~7u) | HDRFTR_PICTURE;
    w->header->cells[0]->picture = 3;
    Step(kFileSave);

    UseSite("Office folder");
    const std::string log = Publish31();
    ASSERT_NE(log.find("Successfully completed"), std::string::npos) << log;
    const auto uploaded = Files(office + "www/svy");
    EXPECT_FALSE(uploaded.count("notes.gif"));
    EXPECT_FALSE(uploaded.count("id_rsa"));
    EXPECT_TRUE(uploaded.count("logo.gif"));
    for (const auto& [name, bytes] : uploaded)
        EXPECT_EQ(bytes.find("PRIVATE KEY"), std::string::npos) << name;
    EXPECT_NE(log.find("FILES NOT COPIED:"), std::string::npos) << log;
    for (const std::string& f : {notes, key})
        EXPECT_NE(log.find(f + " is not a picture a web page shows (GIF, JPEG or BMP)"),
                  std::string::npos)
            << log;
    const size_t outside = log.find("FILES COPIED FROM OUTSIDE THE PROJECT FOLDER:");
    ASSERT_NE(outside, std::string::npos) << log;
    EXPECT_LT(log.find(logo, outside), log.find("FILES NOT COPIED:")) << log;
}

// A program folder without one of its page templates: the publish names the
// missing file, not the copy it was to become.
TEST_F(WebPublish, APublishWithoutAShippedTemplateNamesIt) {
    StartSurvey();
    ASSERT_FALSE(HasFailure());
    UseSite("Office folder");
    const std::string missing = root + "/prog/Template_WX_indexnosvy.txt";
    ASSERT_TRUE(fs::remove(missing));
    std::string error;
    const std::string results = Publish31(&error);
    EXPECT_NE(results.find("UNsuccessfully attempted"), std::string::npos) << results;
    EXPECT_EQ(error, "Error in Publishing on file\r\n" + missing + "\r\n\nUnable to open") << error;
}

} // namespace
