// Questionnaires imported and published as their users meet them: a grid
// imported from XML answered on paper, in the text publish and in the pages
// of both web formats by the levels of its scales; a paged survey with a
// skip and a login published in the 3.0 format.
#include "scenario_fixture.h"

#include "interchange_ui/imp_qstsc_dlg.h"
#include "project/docaccess.h"
#include "project/newdoc.h"
#include "project/hdrftr.h"
#include "render/web_furniture.h"
#include "project/websettings.h"
#include "publish_ui/dqpub.h"
#include "publish_ui/wexpub30.h"
#include "tiles/skip_check.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

enum : int {
    kImportXml = 33123,
    kPublishText = 33093,
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileClose = 57602,
    kFileOpen = 32947,
    kDocProperties = 32857,
    // Document Properties of a paged survey: the Footer page, its cells
    // and full-width cell; the cell dialog, its text kind and text
    kFooterPage = 1447,
    kCellsKind = 4939,
    kFullCell = 4944,
    kCellDlg = 1446,
    kCellText = 4934,
    kCellTextBox = 4933,
    kCopyDocument = 32866,
    kDiskvane = 32861,
    kEditPageList = 33104,
    kWeb30Site = 33041,
    kWebSurveySetup = 33105,
    // Document Properties, General
    kWebMedium = 2143,
    kWebTitle = 5149,
    kEditLogins = 5146,
    kKioskMedium = 2146,
    // Document Properties, Welcome
    kWelcomePage = 1049,
    kWelcomeOn = 3023,
    kWelcomePassword = 3191,
    // The results of a publish
    kResultsDlg = 1120,
    kResultsLog = 3506,
    kResultsLock = 4029,
    // Web Survey Setup and its preview
    kSetupDlg = 1454,
    kPreview = 4164,
    kPreviewDlg = 1458,
    kPreviewFolder = 3042,
    kPreviewLaunch = 5069,
};

// A grid of three rows whose columns are on a rating scale of five levels
// and on a check-box scale of three boxes.
const char kGridXml[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
    "<ZentriqQuestionnaire_1>\r\n\r\n"
    "<Grid>\r\nDining\r\n"
    "   <Row>Service</Row>\r\n   <Row>Food</Row>\r\n   <Row>Price</Row>\r\n"
    "   <Column>Stars\r\n"
    "      <Ratings>1 to 5<Name>Stars</Name><L>Poor</L><L>Fair</L><L>Great</L>\r\n"
    "      </Ratings>\r\n   </Column>\r\n"
    "   <Column>Again\r\n"
    "      <Checkboxes><Name>Again</Name><L>Yes</L><L>No</L><L>Maybe</L>\r\n"
    "      </Checkboxes>\r\n   </Column>\r\n"
    "</Grid>\r\n\r\n"
    "</ZentriqQuestionnaire_1>\r\n";

// A survey of four questions, the last one Yes or No, the dining grid and a
// closing question.
std::string SurveyXml() {
    std::string x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
                    "<ZentriqQuestionnaire_1>\r\n\r\n";
    const char* const written[] = {"Your name?", "Your town?", "Your age?"};
    for (const char* q : written)
        x += std::string("<Question>\r\n") + q +
             "\r\n   <Text>   <Name>Words</Name>\r\n   </Text>\r\n</Question>\r\n";
    x += "<Question>\r\nHave you dined with us before?\r\n"
         "   <Checkboxes>   <Name>Before</Name><L>Yes</L><L>No</L>\r\n   </Checkboxes>\r\n"
         "</Question>\r\n";
    const std::string grid = kGridXml;
    const size_t from = grid.find("<Grid>"), to = grid.find("</Grid>") + 9;
    x += grid.substr(from, to - from);
    x += "<Question>\r\nAnything else?\r\n   <Text>   <Name>Words</Name>\r\n   </Text>\r\n"
         "</Question>\r\n";
    return x + "</ZentriqQuestionnaire_1>\r\n";
}

// The words of a log between two headings, blanks and line ends folded.
std::string Section(const std::string& log, const std::string& from, const std::string& to) {
    const size_t a = log.find(from);
    const size_t b = a == std::string::npos ? a : log.find(to, a);
    if (b == std::string::npos) return "?";
    std::string out;
    std::istringstream words(log.substr(a + from.size(), b - a - from.size()));
    for (std::string w; words >> w;)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The radio inputs of a page by their names, each with its values.
std::map<std::string, std::vector<std::string>> Radios(const std::string& page) {
    std::map<std::string, std::vector<std::string>> out;
    for (size_t at = page.find("<input"); at != std::string::npos;
         at = page.find("<input", at + 1)) {
        const std::string tag = page.substr(at, page.find('>', at) - at);
        std::string low = tag;
        for (char& c : low)
            c = char(std::tolower(uint8_t(c)));
        if (low.find("type=\"radio\"") == std::string::npos) continue;
        const size_t n = low.find("name=\"");
        if (n == std::string::npos) continue;
        const std::string name = tag.substr(n + 6, tag.find('"', n + 6) - n - 6);
        const size_t v = low.find("value=\"");
        out[name].push_back(
            v == std::string::npos ? "" : tag.substr(v + 7, tag.find('"', v + 7) - v - 7));
    }
    return out;
}

class QstnrWeb : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        LinkShippedWebFiles(ZQ_SHIPPED_PROGRAM_DIR, ZQ_SHIPPED_WEB_IMAGES);
    }

    DOCUMENT* Q() { return Doc(1); }
    static QST_STORE* Store() { return Qst_ProjectStore(); }

    // Document > Import Questionnaire > XML File, at the end; each imported
    // scale made a project scale from its definition in the matchup.
    void ImportXml(const std::string& xml) {
        const std::string path = WriteFile("import.xml", xml);
        Step(kImportXml, [&](Script& s) {
            s.OpenFile(path);
            if (Q()->body->count > 0) s.MsgBox(pui::kIdNo);
            s.Dialog(CImpQstScDlg::kTemplate, [&s](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                for (int step = 0; step < 20; ++step) {
                    const std::string item = d.GetItemText(CImpQstScDlg::kItemText) + "|" +
                                             d.GetItemText(CImpQstScDlg::kStepLabel);
                    s.Dialog(0, [](pui::TopWnd& e) { e.Press(pui::kIdOk); });
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kInsert)) << item;
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
                    if (d.GetItemText(CImpQstScDlg::kItemText) + "|" +
                            d.GetItemText(CImpQstScDlg::kStepLabel) ==
                        item)
                        break;
                }
                w.Press(pui::kIdOk);
            });
        });
    }

    // The dining grid's page: one radio box per level of each of its six
    // questions, the levels' labels over them, no write-in box.
    static void ExpectGridPage(const std::string& page) {
        const auto radios = Radios(page);
        int stars = 0, again = 0;
        for (const auto& [name, values] : radios) {
            if (values == std::vector<std::string>{"1", "2", "3", "4", "5"}) ++stars;
            if (values == std::vector<std::string>{"1", "2", "3"}) ++again;
        }
        EXPECT_EQ(stars, 3) << page;
        EXPECT_EQ(again, 3) << page;
        for (const char* label : {">Poor<", ">Great<", ">Yes<", ">No<", ">Maybe<"})
            EXPECT_NE(page.find(label), std::string::npos) << label;
        EXPECT_EQ(page.find("type=\"text\""), std::string::npos) << page;
    }

    // A new project whose questionnaire is made a paged web survey whose
    // respondents log in with a shared password.
    void StartSurvey() {
        StartEmpty();
        Step(kDocProperties, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                ASSERT_TRUE(w.SetActivePage(0));
                pui::PropertyPage& p = *w.GetPage(0);
                EXPECT_TRUE(p.Press(kWebMedium));
                p.Item(kWebTitle).SetText("Dining");
                s.Sheet([](pui::PropertySheet& l) {
                    EXPECT_TRUE(l.GetPage(0)->Item(2340).Click()); // Shared Password(s)
                    l.GetPage(0)->Item(4978).Type("Dine4ever");
                    EXPECT_TRUE(l.Press(pui::kIdOk));
                });
                EXPECT_TRUE(p.Press(kEditLogins));
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
        WEB_SETTINGS* web = Doc_WebSettings(Q());
        ASSERT_NE(web, nullptr);
    }

    // Document > Publish Questionnaire > Diskvane Template of the active
    // questionnaire, self-administered, to the template file, without mail;
    // the message boxes answered in turn. What the Password page shows (the
    // question chosen and whether a fixed value is on) and the log.
    std::string PublishDiskvane(std::string* password, const std::vector<int>& answers,
                                const std::vector<int>& before = {}) {
        std::string log;
        Step(kDiskvane, [&](Script& s) {
            for (int a : before)
                s.MsgBox(a);
            s.Sheet([&](pui::PropertySheet& w) {
                pui::PropertyPage& files = *w.GetPage(0);
                EXPECT_EQ(files.TemplateId(), CDqPub_Files::kTemplate);
                EXPECT_TRUE(files.Press(CDqPub_Files::kSelf));
                files.Item(CDqPub_Files::kPath).Type(root + "/dq/dining.sddt");
                if (files.IsItemChecked(CDqPub_Files::kMail)) {
                    EXPECT_TRUE(files.Item(CDqPub_Files::kMail).Click());
                }
                for (int i = 0; i < w.GetPageCount(); ++i)
                    if (w.GetPage(i)->TemplateId() == CDqPub_Pwd::kTemplate) {
                        ASSERT_TRUE(w.SetActivePage(i));
                        pui::PropertyPage& p = *w.GetPage(i);
                        pui::Control& list = p.Item(CDqPub_Pwd::kQstList);
                        *password = list.GetItemText(list.GetCurSel()) + "|" +
                                    std::to_string(p.IsItemChecked(CDqPub_Pwd::kFixed));
                    }
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
            for (int a : answers)
                s.MsgBox(a);
            s.Dialog(kResultsDlg, [&](pui::TopWnd& r) {
                log = r.AsDialog()->GetItemText(kResultsLog);
                // The design stays open to edits.
                if (r.AsDialog()->Item(kResultsLock).IsShown() &&
                    r.AsDialog()->IsItemChecked(kResultsLock)) {
                    EXPECT_TRUE(r.AsDialog()->Item(kResultsLock).Click());
                }
                r.Press(pui::kIdOk);
            });
        });
        return log;
    }

    // The tile index of the document's first grid, 0 when none.
    int GridTile() {
        for (int t = 1; t <= Q()->body->count; ++t)
            if (Tile_GetKindAt(Q()->body, t) == TILE_KIND_GRID) return t;
        return 0;
    }

    // For each column of the grid tile that shows a grid column: its scale's
    // number of levels (boxes) and the answer positions its layout offers.
    std::vector<std::pair<int, int>> ColumnPositions(int tile) {
        std::vector<std::pair<int, int>> out;
        TILE_REF ref;
        EXPECT_TRUE(Tile_GetRef(Q()->body, &ref, tile, Store()));
        for (bool ok = Grid_TileRestartCols(&ref); ok; ok = Grid_TileNextCol(&ref, nullptr)) {
            if (!Grid_TileColHasItem(&ref)) continue;
            const SCALE_RCD* sc = Scale_GetRecord(Store()->scales, Grid_TileColScaleNum(&ref));
            const int levels = !sc                           ? 0
                               : Scale_Kind(sc) == SC_RATING ? sc->rateMax - sc->rateMin + 1
                                                             : sc->boxCount;
            int positions = 0;
            if (ref.box)
                for (int p = -1; Qst_NextAnsPos(&ref, &p);)
                    ++positions;
            out.emplace_back(levels, positions);
        }
        return out;
    }
};

// A paper questionnaire: the imported grid's rating column offers one box per
// level and its check-box column one box per box, on the page and in the
// text publish, as a grid made in the grid sheet does.
TEST_F(QstnrWeb, AnImportedGridIsAnsweredByTheLevelsOfItsScalesOnPaper) {
    StartEmpty();
    ImportXml(kGridXml);
    const int grid = GridTile();
    ASSERT_GT(grid, 0);
    const auto columns = ColumnPositions(grid);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].first, 5);
    EXPECT_EQ(columns[1].first, 3);
    for (const auto& [levels, positions] : columns)
        EXPECT_EQ(positions, levels);

    const std::string text = root + "/docs/dining.txt";
    Step(kPublishText, [&](Script& s) { s.SaveFile(text); });
    const std::string t = ReadText(text);
    for (const char* row : {"Service\r\n", "Food\r\n", "Price\r\n"}) {
        const size_t at = t.find(row);
        ASSERT_NE(at, std::string::npos) << row << "\n" << t;
        const std::string after = t.substr(at + std::strlen(row));
        EXPECT_EQ(after.rfind("[ ] ", 0), 0u) << row << " has no answer line:\n" << t;
        EXPECT_NE(after.find("[ ] Yes\t[ ] No\t[ ] Maybe"), std::string::npos) << t;
    }
}

// A paged web survey whose respondents log in with a shared password, its
// questions imported from XML, a skip from page 2 past page 3, the dining
// grid on page 3.
TEST_F(QstnrWeb, APagedSurveyPublishedInBothFormats) {
    StartSurvey();
    ImportXml(SurveyXml());
    // The eleven imported questions and the hidden one of the login.
    ASSERT_EQ(Qst_Count(Store()), 12);
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Dining.zq5"); });
    // The welcome page, the four questions, the grid and the last question
    // each on a page of their own, the thanks page.
    ASSERT_EQ(Q()->body->count, 8);
    for (int t : {6, 7}) {
        ClickTile(1, t);
        Step(kEditPageList, [](Script& s) {
            s.Dialog(1442, [](pui::TopWnd& w) {
                EXPECT_TRUE(w.AsDialog()->Press(4165));
                w.Press(pui::kIdOk);
            });
        });
    }
    const int pages[] = {0, 1, 2, 2, 2, 2, 3, 4, 5};
    for (int t = 1; t <= 8; ++t)
        EXPECT_EQ(Tile_GetPageOf(Q()->body, t), pages[t]) << t;
    // Skip Patterns: from page 2, Have you dined with us before? No, to page 4.
    ChooseSkip(2, 2, 4);
    const SKIP_RCD* skip = Skip_GetForPage(Q()->body, 2);
    ASSERT_NE(skip, nullptr);
    TILE_REF dined;
    ASSERT_TRUE(Tile_GetRef(Q()->body, &dined, 5, Store()));
    const int before = Tile_GetQstNum(&dined);
    EXPECT_EQ(skip->question, before);

    // Web Survey Setup > Preview Survey: the 3.1 pages in a folder.
    const std::string preview = root + "/preview";
    Step(kWebSurveySetup, [&](Script& s) {
        s.Dialog(kSetupDlg, [&](pui::TopWnd& w) {
            s.Dialog(kPreviewDlg, [&](pui::TopWnd& p) {
                p.AsDialog()->Item(kPreviewFolder).Type(preview);
                p.AsDialog()->CheckItem(kPreviewLaunch, 0);
                p.Press(pui::kIdOk);
            });
            s.MsgBox(pui::kIdYes); // the folder made
            EXPECT_TRUE(w.AsDialog()->Press(kPreview));
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
    });
    ExpectGridPage(ReadText(preview + "/preview-3.htm"));

    // Document > Properties, Footer: a text in its full-width cell, which
    // the view shows on every page.
    Step(kDocProperties, [&](Script& s) {
        s.Sheet([&](pui::PropertySheet& w) {
            const int page = PageOf(w, kFooterPage);
            ASSERT_GE(page, 0);
            ASSERT_TRUE(w.SetActivePage(page));
            s.Dialog(kCellDlg, [](pui::TopWnd& c) {
                pui::Dialog& d = *c.AsDialog();
                EXPECT_TRUE(d.Press(kCellText));
                d.Rich(kCellTextBox).SetText("Dining at the Inn");
                c.Press(pui::kIdOk);
            });
            EXPECT_TRUE(w.GetPage(page)->Press(kCellsKind));
            EXPECT_TRUE(w.GetPage(page)->Press(kFullCell));
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    const auto shownCaption = [&](int templateId) {
        for (const pui::Request& r : shown)
            if (r.templateId == templateId) return r.caption;
        return std::string("?");
    };
    EXPECT_EQ(shownCaption(kCellDlg), "Footer Full-Width Cell");
    const auto footerWrap = [&] { return WebHF_CellWrap(Doc_WebSettings(Q())->footer, 0); };
    EXPECT_NE(footerWrap(), nullptr) << "the footer's text laid out for the view";

    // Document > Publish Questionnaire > Wexform 3.0 Site.
    const std::string pub30 = root + "/pub30";
    std::string log30;
    Step(kWeb30Site, [&](Script& s) {
        s.MsgBox(pui::kIdOk); // saved when needed
        s.MsgBox(pui::kIdOk); // the 3.1 login left out
        s.Sheet([&](pui::PropertySheet& w) {
            pui::PropertyPage& p = *w.GetActivePage();
            p.Item(CWexPub_Server_30::kLocalDir).Type(pub30);
            p.Item(CWexPub_Server_30::kBaseName).Type("dine");
            p.Item(CWexPub_Server_30::kScriptEdit).Type("/wxlib/");
            p.Item(CWexPub_Server_30::kContentUrl).Type("http://www.dining.example/dine/");
            p.Item(CWexPub_Server_30::kContentDir).Type("/srv/www/dine/");
            p.Item(CWexPub_Server_30::kProjectEdit).Type("/srv/data/dine/");
            p.Item(CWexPub_Server_30::kSurveyName).Type("Dining");
            p.Item(CWexPub_Server_30::kAdminPwd).Type("Adm1n-Secret");
            for (int i = 0; i < 3 && w.GetActiveIndex() < w.GetPageCount() - 1; ++i)
                EXPECT_TRUE(w.Press(pui::kIdWizNext)) << w.GetActiveIndex();
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.MsgBox(pui::kIdYes); // the local folder made
        s.Dialog(kResultsDlg, [&](pui::TopWnd& r) {
            log30 = r.AsDialog()->GetItemText(kResultsLog);
            r.Press(pui::kIdOk);
        });
    });
    ExpectGridPage(ReadText(pub30 + "/content/dine_3.asp"));
    EXPECT_NE(footerWrap(), nullptr) << "the footer's text still laid out for the view";
    // The wizard and its log say that the survey's shared password login is
    // not part of a 3.0 site; the log names the pages that still read the
    // welcome and thanks texts the survey started with.
    const std::string login = "The survey's respondent login, \"Fixed Password(s), not unique to "
                              "each respondent\", is part of the Wexform 3.1 format only: a 3.0 "
                              "site has no such login.";
    int told = 0;
    for (const pui::Request& r : shown)
        told += r.kind == pui::RequestKind::MessageBox && r.caption == "Wexform Publish" &&
                r.text.rfind(login, 0) == 0;
    EXPECT_EQ(told, 1);
    std::string text = log30;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(Section(text, "PASSWORD ACCESS TEST:", "WARNING"), login + " None") << text;
    EXPECT_NE(text.find("\n   Survey Name: Dining\n\n"
                        "   Page 1 still reads \"Welcome to the ??? survey!\": put in the "
                        "survey's own words before respondents see it.\n"
                        "   Page 5 still reads \"Thanks for taking the ??? survey!\": put in the "
                        "survey's own words before respondents see it.\n\n"),
              std::string::npos)
        << text;
    // The skip from page 2 goes on to page 4 for a No, and the question it
    // reads is sent with page 2 itself: nothing to carry to later pages.
    const std::string cfg = ReadText(pub30 + "/project/dine.cfg");
    char rule[80];
    std::snprintf(rule, sizeof rule, "\r\nNext_From_2\t3, Q%02d, 2=4, \r\n", before);
    EXPECT_NE(cfg.find(rule), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("Forward_Ans"), std::string::npos) << cfg;

    // Saved, closed and opened again: the skip read from the file still
    // leaves page 2 for page 4 on a No, and reads the same question.
    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(root + "/docs/Dining.zq5"); });
    ShowDoc(1);
    const SKIP_RCD* read = Skip_GetForPage(Q()->body, 2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->question, before);
    int cursor = 0, code = 0, target = 0;
    ASSERT_TRUE(Skip_NextPair(read, &cursor, &code, &target));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(target, 4);
}

// A copy of the paged survey made a Diskvane survey: its template asks for
// no password that nobody set, and a welcome password the user enables
// there has no value until the user gives one when publishing.
TEST_F(QstnrWeb, ACopiedSurveyMadeADiskvaneTemplateAsksNoPasswordNobodySet) {
    StartSurvey();
    ImportXml(SurveyXml());
    Step(kCopyDocument, [&](Script& s) {
        s.Sheet([&](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            EXPECT_TRUE(w.GetPage(0)->Press(kKioskMedium));
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Dining.zq5"); });
    const int copy = App_DocList()->count;
    ASSERT_TRUE(Doc(copy)->qstnr && Doc(copy)->qstnr->kiosk);
    ShowDoc(copy);
    auto activePassword = [] {
        const PWD_QST* p = Store()->pwd;
        return p && (p->flags & PWD_ACTIVE) ? int(p->question) : 0;
    };
    // The question of the welcome screen's password, 0 when it has none.
    auto welcomePassword = [&] {
        DOC_AUTO_CONTENT a;
        Doc_AutoInit(&a);
        EXPECT_EQ(Doc_AutoReadScreens(&a, Doc(copy)), 0);
        const int q = a.accessFlags & 4 ? a.accessQst : 0;
        Doc_AutoFree(&a);
        return q;
    };
    EXPECT_EQ(activePassword(), 0);
    EXPECT_EQ(welcomePassword(), 0);
    std::string page;
    std::string log = PublishDiskvane(&page, {pui::kIdYes}); // the folder made
    EXPECT_EQ(page, "None|0");
    EXPECT_EQ(Section(log, "PASSWORD ACCESS TEST:", "WARNING"), "None") << log;

    // Document Properties > Welcome: Enable Password. The first screen asks
    // for it; the publish offers the question with no value set.
    Step(kDocProperties, [&](Script& s) {
        s.Sheet([&](pui::PropertySheet& w) {
            for (int i = 0; i < w.GetPageCount(); ++i)
                if (w.GetPage(i)->TemplateId() == kWelcomePage) {
                    ASSERT_TRUE(w.SetActivePage(i));
                    pui::PropertyPage& p = *w.GetPage(i);
                    if (!p.IsItemChecked(kWelcomeOn)) {
                        EXPECT_TRUE(p.Item(kWelcomeOn).Click());
                    }
                    EXPECT_EQ(p.IsItemChecked(kWelcomePassword), 0);
                    EXPECT_TRUE(p.Item(kWelcomePassword).Click());
                }
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    EXPECT_GT(welcomePassword(), 0);
    EXPECT_EQ(activePassword(), 0);
    Step(kFileSave);
    // The edits made since the first publish are noted before the sheet.
    log = PublishDiskvane(&page, {pui::kIdYes}, {pui::kIdOk});
    EXPECT_EQ(page, "None|0");
    EXPECT_EQ(Section(log, "PASSWORD ACCESS TEST:", "WARNING"), "None") << log;
}

} // namespace
