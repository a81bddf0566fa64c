// The Web Survey Setup dialog on doc 1, a paged survey: which surveys open
// it, the five summary lines, the questionnaire-lock question before the
// editors and the transfers' site check.
#include "logins_fixture.h"
#include "project/project.h"
#include "project/newdoc.h"
#include "project/projhist.h"
#include "publish/sites_def.h"
#include "publish/web_field.h"
#include "publish_ui/pipe_page.h"
#include "publish_ui/websetup.h"
#include "publish_ui/xfer_grid.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/tile_graphic.h"
#include "webgen/web_publish.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

using pui::Dialog;

// Fixture for driving the setup hub, dialog 1454, from a script. The helpers put sites, logins and
// pipes straight into the document behind Web(); Run then opens the hub on it and Boxes reads back
// what was asked.
class WebSetup : public LoginsTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since the lines after it write to its settings and the
        // application options. The FTP address is a loopback port, so a transfer started by
        // mistake stays on this machine.
        LoginsTest::SetUp();
        settings->WriteString("Hosting", "FtpAddr", "ftp://127.0.0.1:1/");
        std::snprintf(App_GetOptions()->webImagesDir, APP_DIR_LEN, "%s", ZQ_SHIPPED_WEB_IMAGES);
    }
    void TearDown() override {
        // Several tests leave document 1 locked, so the lock is dropped here before the base
        // fixture takes the project down.
        Proj_SetLock(Access(), 1, 0);
        if (!prog_.empty())
            std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%s", prog_.c_str());
        LoginsTest::TearDown();
    }
    static PROJ_ACCESS* Access() { return Proj_Access(Proj_Get()); }

    // Runs the setup with the action; act works the hub, which is closed
    // afterwards when act left it open.
    void Run(std::function<void(COnlineWX31&)> act, int action = 0) {
        // The hub is modal, so its script must be queued before Pub_RunWebSetup, which returns
        // only when the hub has closed. A test that expects the hub to close by itself checks
        // IsEnded inside act, before the closing press below can hide the difference.
        script.Dialog(1454, [act](pui::TopWnd& w) {
            act(static_cast<COnlineWX31&>(w));
            if (!w.IsEnded()) w.AsDialog()->Press(2);
        });
        Pub_RunWebSetup(Frame(), 1, action);
        // A queued answer that nobody asked for fails the test, so a question that silently
        // disappears is noticed too.
        EXPECT_EQ(script.Pending(), 0u);
    }
    // Each call opens and closes the hub once, so whatever opening it changes in the document,
    // such as a cleared site selection or a shortened folder, has happened when the five texts
    // come back.
    std::array<std::string, 5> Lines() {
        std::array<std::string, 5> v;
        Run([&v](COnlineWX31& d) {
            for (int i = 0; i < 5; i++)
                v[size_t(i)] = d.Item(5141 + i).GetText();
        });
        return v;
    }
    // The list covers the whole test, not just the last Run, because Shown keeps growing. A test
    // with several runs has to compare counts before and after, as the publish checks do.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : script.Shown())
            if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.caption + ": " + r.text);
        return out;
    }

    // Sites count from 1 while the block counts from 0. The block must exist already; UseSite
    // makes it when it is absent.
    SERVER_SITE* Site(int n) { return &Web_Load(&Web()->sites)[n - 1]; }
    // Definition n (location 1 folder, 2 FTP, 3 hosting) and site n of the
    // survey using it with its content folder; site n selected.
    void UseSite(int n, const char* name, int location, const char* revision, const char* url,
                 const char* sub, const char* user, const char* folder) {
        char section[SITE_SECTION_SIZE];
        Site_SectionName(n, section);
        SITE_DEF def;
        def.name = name;
        def.location = location;
        def.revision = revision;
        def.siteUrl = url;
        def.svySubUrl = sub;
        def.svyLoadDir = root + "/server/www/";
        def.projLoadDir = root + "/server/data/";
        // The highest number is raised but not lowered, so definitions may be written in any
        // order: after site 2, writing site 1 leaves it at 2.
        if (Site_Highest() < n) settings->WriteInt("WX31_Sites", "Highest", n);
        ASSERT_TRUE(Site_WriteDefinition(section, def));
        SITE_FTP_KEYS k;
        k.address = "ftp://127.0.0.1:1/";
        k.user = user;
        ASSERT_TRUE(Site_WriteFtp(section, k));
        // The block is made once, with each entry initialised, and later calls fill further
        // entries of the same block. Sites set up earlier in a test therefore stay in place.
        if (!Web_Load(&Web()->sites)) {
            SERVER_SITE* block = nullptr;
            App_GetUtil()->ShoAlloc(reinterpret_cast<void**>(&block),
                                    int32_t(SERVER_SITE_COUNT * sizeof(SERVER_SITE)));
            for (size_t i = 0; i < SERVER_SITE_COUNT; i++)
                Doc_InitSite(&block[i]);
            Web_Store(&Web()->sites, block);
        }
        SERVER_SITE* s = Site(n);
        // The whole flag word is replaced, so a second call for the same site also drops marks
        // left by earlier use.
        s->flags = SITE_IN_USE;
        std::snprintf(s->name, sizeof s->name, "%s", name);
        // ReplaceStrIdxPS gets the address of the pointer and may leave a different block behind
        // it. The result therefore has to go back through Web_Store once the strings are in.
        PACKEDSTR* ps = Web_Load(&s->settings);
        ReplaceStrIdxPS(&ps, folder, SITE_UPLOAD_FOLDER);
        ReplaceStrIdxPS(&ps, (root + "/pub/").c_str(), SITE_PUBLISH_FOLDER);
        ReplaceStrIdxPS(&ps, "svy", SITE_BASE_NAME);
        ReplaceStrIdxPS(&ps, folder, SITE_DOWNLOAD_FOLDER);
        ReplaceStrIdxPS(&ps, "Adm1n-Secret", SITE_ADMIN_PASSWORD);
        Web_Store(&s->settings, ps);
        // The selected site sits in bits 9 to 12 of flagsC, so the old value is masked out first;
        // site 2 is stored as 2 << 9, or 1024. The last UseSite call decides the selection, and a
        // test that sets up several sites must select again if it wants another one.
        Web()->flagsC = (Web()->flagsC & ~(15u << 9)) | (uint32_t(n) << 9);
    }
    // Site 1 a folder site with its folders made, and the page templates the
    // publish reads beside the program (until the test ends).
    void FolderSite() {
        // This gives a publish what it asks for: a base name in notice 5, a login method that
        // needs no password and a selected site of the current revision. The folders are made as
        // well, since a missing publish folder raises a question that the callers have no answer
        // for.
        SetNotice(5, "svy");
        SetLogin(1);
        UseSite(1, "Office", 1, SITE_PROGRAM_REVISION, "https://example.org/", "", "", "svy/");
        for (const char* f : {"pub/Content", "pub/Project/DataArchive", "pub/Project/Backup",
                              "server/www/svy", "server/data/svy"})
            std::filesystem::create_directories(root + "/" + f);
        // The old program folder must be kept before it is overwritten, and TearDown puts it back
        // when prog_ is not empty. Call this once in a test, as a second call would keep the
        // replaced path instead.
        prog_ = App_GetOptions()->progDir;
        std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%s", ZQ_SHIPPED_PROGRAM_DIR);
    }
    std::string prog_;
    // Reads the stored upload folder, with an absent string given as empty, so that tests can see
    // what opening the hub wrote back.
    std::string Folder(int n) {
        const char* t = PACKEDSTR::GetStr(Web_Load(&Site(n)->settings), SITE_UPLOAD_FOLDER);
        return t ? t : "";
    }
    // Puts a pipe of kind 4 in the status place. The summary line counts it among the pipe-outs,
    // although no slot of pipeOut is filled.
    void AddStatusPipe() {
        DATA_PIPE* p = nullptr;
        App_GetUtil()->ShoAlloc(reinterpret_cast<void**>(&p), int32_t(sizeof(DATA_PIPE)));
        Pipe_Init(p, 4);
        Pipe_SetStatus(Web(), p);
    }
    // The method lies in bits 11 to 14 of the login flags and the other bits are kept; method 2 is
    // stored as 2 << 11, or 4096. A login record is made if the document has none, so the call
    // works in either state.
    void SetLogin(int method) {
        LOGIN_REC* l = Web_Load(&Web()->login);
        if (!l) {
            ASSERT_EQ(Doc_NewLoginRec(&l, 1, 0), 0);
            Web_Store(&Web()->login, l);
        }
        l->flags = (l->flags & ~(15u << 11)) | (uint32_t(method) << 11);
    }
};

TEST_F(WebSetup, OnlyPagedSurveysOpenTheDialog) {
    // A mode of the 3.0 site format opens no setup: it says why and how to
    // publish it or change it back; a document that is not a questionnaire
    // opens nothing.
    Web_SetSurveyMode(Web(), 5);
    script.MsgBox(pui::kIdOk);
    Pub_RunWebSetup(Frame(), 1, 0);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find("Wexform 3.0 site format"), std::string::npos);
    EXPECT_NE(script.Shown()[0].text.find("Document | Properties"), std::string::npos);
    // The mode is changed before document 2 is tried, so the mode refused above cannot be the
    // cause. The box count staying at 1 shows that the call ended silently.
    Web_SetSurveyMode(Web(), 12);
    Pub_RunWebSetup(Frame(), 2, 0); // not a questionnaire
    EXPECT_EQ(script.Shown().size(), 1u);
    // The 3.0 site format gets its wizard.
    AddQuestions(2);
    Paged({{1, 2}});
    Web_SetSurveyMode(Web(), 3);
    std::string caption;
    script.Sheet([&caption](pui::PropertySheet& s) {
        caption = s.GetText();
        s.PressKey(pui::kKeyEscape);
    });
    Pub_RunWebSetup(Frame(), 1, 0);
    EXPECT_EQ(caption, "Publish for Wexform");
    Web_SetSurveyMode(Web(), 12);
    // Prepare is called here without showing the dialog. It turns down action 3 with 0 and accepts
    // action 0 with 1, after which the FTP object is there.
    COnlineWX31 dlg(Frame());
    EXPECT_EQ(dlg.Prepare(1, 3), 0);
    EXPECT_EQ(dlg.Prepare(1, 0), 1);
    EXPECT_NE(dlg.Ftp(), nullptr);
}

TEST_F(WebSetup, NothingSetUpAndNoSites) {
    // The sites are freed while the selection below still says 3, so the hub opens on a choice
    // with nothing behind it. Opening must make a fresh block with no site in use and set the
    // selection back to 0.
    SERVER_SITE* sites = Web_Load(&Web()->sites);
    Site_FreeAll(&sites);
    Web_Store(&Web()->sites, sites);
    Web()->flagsC |= 3u << 9;
    Web_SetSurveyMode(Web(), 12);
    SetLogin(0);
    // Published settings that questionnaire edits may have touched: a note
    // at opening, once.
    Web()->flagsA |= 3u << 10;
    script.MsgBox(pui::kIdOk);
    const auto v = Lines();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Wexform Publish: Note: Questionnaire edits may have affected the "
                           "previously published settings in Logins, Answer Tests, Reports and "
                           "Embedding."}));
    // Of the two bits set above, the note clears bit 10 and leaves bit 11, so 3 << 10 becomes 1 <<
    // 11. That change is what keeps the note from coming at the next opening.
    EXPECT_EQ(Web()->flagsA & (3u << 10), 1u << 11);
    EXPECT_EQ(v[0], "UNDEFINED login and resume rules and buttons");
    EXPECT_EQ(v[1], "No testable questions.  No must answer tests.");
    EXPECT_EQ(v[2], "None");
    EXPECT_EQ(v[3], "No launch. Default completions. No Pipe-Ins No Pipe-Outs");
    EXPECT_EQ(v[4], "UNDEFINED target web site");
    EXPECT_EQ(Web_SurveyMode(Web()), WEB_MODE_NEW);
    EXPECT_EQ((Web()->flagsC >> 9) & 15, 0u);
    ASSERT_NE(Web_Load(&Web()->sites), nullptr);
    for (int n = 1; n <= 8; n++)
        EXPECT_EQ(Site(n)->flags & SITE_IN_USE, 0u);
}

TEST_F(WebSetup, SummaryLines) {
    SetLogin(2);
    Web()->flagsA |= 1u << 27;
    AddRptLogin("Managers", "mgr");
    AddReport("A", 1);
    AddReport("B", 1);
    // Report C has kind 0 and is defined but not connected, which gives 2 connected of 3 defined.
    // Once its kind is set to 1 further down, the two numbers agree and the bracketed count goes
    // away.
    WEB_RPT* c = AddReport("C", 0);
    AddStatusPipe();
    UseSite(1, "Own", 2, SITE_PROGRAM_REVISION, "http://example.org/", "surveys/", "me", "svy\\");
    auto v = Lines();
    EXPECT_EQ(v[0], "Fixed Password(s), not unique to each respondent. Bookmark resumes,  cookie "
                    "resumes.");
    EXPECT_EQ(v[2], "One login page with 2 reports connected (3 defined).");
    EXPECT_EQ(v[3], "No launch. Default completions. No Pipe-Ins 1 Pipe-Outs.");
    EXPECT_EQ(v[4], "On site Own, URL http://example.org/surveys/svy/");

    // A bookmark that fails the login clears the new-login switch.
    Web_SetBookmarkFails(Web(), true);
    Web_SetBookmarkNewLogin(Web(), true);
    // Bit 27 is swapped for bit 28, which changes the end of the login line from cookie resumes to
    // no cookie and no Pause page.
    Web()->flagsA = (Web()->flagsA & ~(1u << 27)) | 1u << 28;
    c->kind = 1;
    UseSite(1, "Own", 2, "A2K", "", "surveys/", "me", "svy");
    v = Lines();
    EXPECT_EQ(v[0], "Fixed Password(s), not unique to each respondent. Bookmark fails login,  no "
                    "cookie, no Pause page.");
    EXPECT_FALSE(Web_BookmarkNewLogin(Web()));
    EXPECT_EQ(v[2], "One login page with 3 reports connected.");
    EXPECT_EQ(v[4], "On site Own, URL ??svy (earlier rev A2K)");

    // Revision A2A, unlike A2K above, counts as incompatible, so the summary calls the site
    // undefined although it is selected and has a URL.
    UseSite(1, "Own", 2, "A2A", "http://example.org/", "", "me", "svy");
    EXPECT_EQ(Lines()[4], "UNDEFINED because target web site is not compatible with this Wexform");
}

TEST_F(WebSetup, HostedFolderStoredWithoutTheUserPrefix) {
    UseSite(2, "Kestrova", 3, "", "", "", "acme", "folder");
    UseSite(1, "Kestrova2", 3, "", "", "", "acme", "  USERS\\Acme\\panel ");
    // An own server keeps a folder that looks like the prefix.
    UseSite(3, "Own", 2, SITE_PROGRAM_REVISION, "http://example.org/", "", "acme",
            "users\\acme\\x");
    // The last UseSite call selected site 3, so site 1 has to be selected again before the summary
    // is read.
    Web()->flagsC = (Web()->flagsC & ~(15u << 9)) | (1u << 9);
    EXPECT_EQ(Lines()[4], "On server named Kestrova2 using Kestrova folder panel");
    EXPECT_EQ(Folder(1), "panel");
    EXPECT_EQ(Folder(2), "folder");
    EXPECT_EQ(Folder(3), "users\\acme\\x");
}

TEST_F(WebSetup, LockedEditsAskFirstTransfersDoNot) {
    ASSERT_TRUE(Proj_SetLock(Access(), 1, 1));
    const std::string no = "Get Data: No web site selected, so cannot %s.  Please select a site "
                           "definition.";
    Run([this](COnlineWX31& d) {
        EXPECT_TRUE(d.Item(5240).IsShown());
        // No keeps the lock: no editor opens.
        for (int id : {5068, 3316, 3317, 3318, 3319}) {
            // One answer for each press: the lock question is asked anew by each editor button,
            // because No leaves the lock in place.
            script.MsgBox(pui::kIdNo);
            d.Press(id);
        }
        // No lock question is queued for these three, as they move data and leave the design
        // alone. The one box each of them shows is the complaint about the missing site.
        for (int id : {3951, 3952, 3953}) {
            script.MsgBox(pui::kIdOk);
            d.Press(id);
        }
        EXPECT_FALSE(d.IsEnded());
        // Cancel closes the setup.
        script.MsgBox(pui::kIdCancel);
        d.Press(3316);
        EXPECT_TRUE(d.IsEnded());
    });
    const auto boxes = Boxes();
    // Nine boxes in the order of the presses: 0 to 4 are the editors' lock questions, 5 to 7 the
    // transfers' site messages and 8 the lock question answered with Cancel.
    ASSERT_EQ(boxes.size(), 9u);
    for (int i : {0, 1, 2, 3, 4, 8})
        EXPECT_EQ(boxes[size_t(i)].substr(0, 60),
                  "Web Setup: The questionnaire design is locked to prevent edi");
    const char* ops[] = {"advanced upload", "get latest data", "advanced download"};
    for (int i = 0; i < 3; i++) {
        std::string want = no;
        want.replace(want.find("%s"), 2, ops[i]);
        EXPECT_EQ(boxes[size_t(5 + i)], want);
    }
    // Neither No nor Cancel may unlock the questionnaire; Yes alone does, as the next test shows.
    EXPECT_TRUE(Proj_GetLock(Access(), 1));
}

TEST_F(WebSetup, EditButtonsRunTheirEditors) {
    ASSERT_TRUE(Proj_SetLock(Access(), 1, 1));
    std::vector<std::string> opened;
    auto dialog = [&](int id) {
        // The id is captured by value because the lambda runs during a later press, when the
        // helper's parameter is gone. The opened list belongs to the test and outlives the hub, so
        // a reference is enough for it.
        script.Dialog(id, [&opened, id](pui::TopWnd& w) {
            opened.push_back(std::to_string(id));
            w.PressKey(pui::kKeyEscape);
        });
    };
    auto sheet = [&] {
        script.Sheet([&opened](pui::PropertySheet& s) {
            opened.push_back(s.GetText());
            s.PressKey(pui::kKeyEscape);
        });
    };
    Run([&](COnlineWX31& d) {
        // Yes unlocks (no password is set) and the editor runs.
        script.MsgBox(pui::kIdYes);
        // The lock question and the editor both come up inside the one press, so both answers must
        // be queued before it.
        sheet();
        d.Press(5068);
        // Once unlocked, the lock mark is hidden and the remaining buttons open their editors
        // directly. No further box is queued, so a second lock question would have no answer.
        EXPECT_FALSE(d.Item(5240).IsShown());
        EXPECT_FALSE(Proj_GetLock(Access(), 1));
        dialog(1456);
        d.Press(3316);
        dialog(1455);
        d.Press(3317);
        sheet();
        d.Press(3318);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"Wexform Respondent Management", "1456", "1455",
                                                "Embedded Wexform"}));
}

} // namespace

namespace {

TEST_F(WebSetup, ServerButtonSavesANeverSavedProjectFirst) {
    bool opened = false;
    Run([&](COnlineWX31& d) {
        // Declined: the project stays unsaved and the server dialog closed.
        script.MsgBox(pui::kIdCancel);
        d.Press(3319);
        // One press uses all three answers: agreeing to save, giving the file name and then
        // working the server dialog. The declined press before it had neither a file name nor a
        // dialog queued.
        script.MsgBox(pui::kIdOk).SaveFile(root + "/svy.zq5").Dialog(1457, [&](pui::TopWnd& w) {
            opened = true;
            w.PressKey(pui::kKeyEscape);
        });
        d.Press(3319);
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(std::filesystem::exists(root + "/svy.zq5"));
}

// RecordOpen captures nothing, so the addresses go into a variable outside the test. The test
// empties it before use and takes the opener out again afterwards, which keeps later tests from
// writing to it.
std::vector<std::string> g_opened;
bool RecordOpen(const std::string& address) {
    g_opened.push_back(address);
    return true;
}

TEST_F(WebSetup, PreviewRunsOnceTheHubShowsAndStoresAnotherFolder) {
    AddQuestions(2);
    Paged({{1, 2}});
    SetNotice(5, "svy");
    Pub_SetBrowserOpener(RecordOpen);
    g_opened.clear();
    const std::string def = std::string(App_GetDataDir()) + "Preview Tmp/";
    const std::string other = root + "/my preview";
    std::string shown;
    // The browser preview command: the preview dialog comes at once, with
    // the default folder, which it makes after asking.
    script.Dialog(1458, [&](pui::TopWnd& w) {
        shown = w.AsDialog()->Item(3042).GetText();
        // The box is ticked at first, and this run opens the browser. The later run clears it, so
        // two previews are written but one address is recorded.
        EXPECT_EQ(w.AsDialog()->Item(5069).GetCheck(), 1);
        w.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdYes);
    // Action 1, passed after the lambda, starts the preview while the hub is opening. When this
    // lambda runs that preview is over and the hub is still open, unlike the upload command, which
    // closes the setup after publishing.
    Run(
        [&](COnlineWX31& d) {
            EXPECT_FALSE(d.IsEnded());
            // Another folder, after a folder that cannot be made.
            script.Dialog(1458, [&](pui::TopWnd& w) {
                Dialog* p = w.AsDialog();
                // Yes agrees to create the folder, and OK takes the message that it could not be
                // made, since directories cannot be added under /proc. The dialog must stay open
                // so that another folder can be typed.
                script.MsgBox(pui::kIdYes).MsgBox(pui::kIdOk);
                p->Item(3042).SetText("/proc/none/x");
                p->Press(pui::kIdOk);
                EXPECT_FALSE(p->IsEnded());
                script.MsgBox(pui::kIdYes);
                // The blank in front and the tab behind must be trimmed: the page is written to
                // the plain path and notice 43 stores it without them.
                p->Item(3042).SetText(" " + other + "\t");
                p->Item(5069).SetCheck(0);
                p->Press(pui::kIdOk);
            });
            d.Press(4164);
        },
        1);
    Pub_SetBrowserOpener(nullptr);
    EXPECT_EQ(shown, def);
    EXPECT_TRUE(std::filesystem::exists(def + "preview.htm"));
    EXPECT_TRUE(std::filesystem::exists(other + "/preview.htm"));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], Pub_FileUrl(def + "preview.htm"));
    // Blank, #, % and ? are escaped as %20, %23, %25 and %3F while the slashes stay. Left as they
    // are, # would start a fragment and ? a query, and the browser would look for a shorter path.
    EXPECT_EQ(Pub_FileUrl("/a b/c#%?.htm"), "file:///a%20b/c%23%25%3F.htm");
    EXPECT_EQ(Notice(Web(), 43), other);
    const auto boxes = Boxes();
    // The four boxes are the question for the default folder, the question for the /proc folder,
    // its failure message and the question for the last folder, so the failure is number 2.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0],
              "Wexform Preview: HTML Preview directory " + def + " does not exist -- create it?");
    EXPECT_EQ(boxes[2], "Wexform Preview: Unable to create local directory /proc/none/x.");
}

TEST_F(WebSetup, PreviewNeedsAPageName) {
    SetNotice(5, "");
    // The name is checked before the preview dialog: none is queued here, and one message is all
    // that the press may show.
    Run([&](COnlineWX31& d) {
        script.MsgBox(pui::kIdOk);
        d.Press(4164);
    });
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Publish Wexform: The survey does not have an HTML name for the pages.  "
                           "Go to Document Properties to enter one."}));
}

// The publish stops at the first problem, with its message.
TEST_F(WebSetup, PublishChecksStopAtTheFirstProblem) {
    AddQuestions(2);
    Paged({{1, 2}});
    SetNotice(5, "svy");
    // Changes the document, presses publish in a new hub and returns the one message that came. No
    // box, or more than one, gives the placeholder text and fails the comparison. The changes stay
    // from case to case, so each step below has to mend the earlier problem before the next check
    // can be reached.
    auto first = [&](std::function<void()> setUp) {
        setUp();
        const size_t before = Boxes().size();
        Run([&](COnlineWX31& d) {
            script.MsgBox(pui::kIdOk);
            d.Press(3950);
            EXPECT_FALSE(d.IsEnded());
        });
        const auto b = Boxes();
        return b.size() == before + 1 ? b.back() : std::string("(no message)");
    };
    const std::string title = "Publish Wexform: ";
    SetLogin(0);
    EXPECT_EQ(first([] {}), title +
                                "Login rules and server both undefined, so cannot publish yet.  "
                                "Please select a login and a server configuration.");
    SetLogin(1);
    EXPECT_EQ(first([] {}), title + "No server selected, so cannot publish yet.  Please select a "
                                    "server configuration.");
    // The summary merely remarks on A2K as an earlier revision, but publishing to it is refused.
    UseSite(1, "Own", 2, "A2K", "http://example.org/", "surveys/", "me", "svy/");
    EXPECT_EQ(first([] {}), title + "The web site selected has an earlier server application "
                                    "revision so cannot publish to it.  Please select a site "
                                    "matching this Wexform.");
    UseSite(1, "Own", 2, SITE_PROGRAM_REVISION, "http://example.org/", "surveys/", "me", "svy/");
    // Selection 9 points to no site set up here, and it must end in the same message as no
    // selection rather than in a read of some other entry. Site 1 is selected again afterwards so
    // that the login checks are reached.
    EXPECT_EQ(first([&] { Web()->flagsC = (Web()->flagsC & ~(15u << 9)) | (9u << 9); }),
              title + "No server selected, so cannot publish yet.  Please select a server "
                      "configuration.");
    Web()->flagsC = (Web()->flagsC & ~(15u << 9)) | (1u << 9);
    EXPECT_EQ(first([&] { SetLogin(7); }),
              title + "Login is for a unique ID supplied from another application, but the "
                      "embedded launch is not setup to supply it.  Please configure the embedded "
                      "launch.");
    SetLogin(1);
    EXPECT_EQ((Web()->flagsB >> 26) & 7, 1u); // no popup window
    // The survey login passes with method 1, so the check goes on to the report logins. This one
    // has no password value, and the message names it by its number.
    EXPECT_EQ(first([&] { AddRptLogin("Managers", "mgr"); }),
              title + "The login password question or its value is missing.  Please edit Report "
                      "Login 1 before publishing.");
    // The report logins are freed again, since their message would otherwise come before the pipe
    // check.
    for (int i = 0; i < WEB_RPT_LOGINS; i++)
        DOCSET_VIA(Web()->rptLogins[i], Login_Free(&via_));
    // File names are compared without regard to case, and each pair is listed once in the spelling
    // of its first pipe. Three pipes give the pairs 1-2, 1-3 and 2-3, so the last line reads
    // OUT.txt.
    EXPECT_EQ(first([&] {
                  const char* files[] = {"out.txt", "OUT.txt", "Out.TXT"};
                  for (int i = 0; i < 3; i++) {
                      DATA_PIPE* p = nullptr;
                      App_GetUtil()->ShoAlloc(reinterpret_cast<void**>(&p),
                                              int32_t(sizeof(DATA_PIPE)));
                      Pipe_Init(p, 1);
                      std::snprintf(p->name, 26, "P%d", i + 1);
                      p->fileName = projutil::DupStr(App_GetUtil(), files[i]);
                      // The old count is the slot number and is raised in the same step, so the
                      // pipes fill slots 0, 1 and 2.
                      Pipe_SetSlot(Web()->pipeOut, Web()->pipeOutCount++, p);
                  }
              }),
              title + "One or more ASCII Pipe-Outs point to the same file name which is not "
                      "permitted:\r\n\r\n1-P1 and 2-P2 share out.txt\r\n1-P1 and 3-P3 share "
                      "out.txt\r\n2-P2 and 3-P3 share OUT.txt");
}

TEST_F(WebSetup, PublishMakesTheFoldersAfterOneQuestion) {
    AddQuestions(2);
    Paged({{1, 2}});
    SetNotice(5, "svy");
    SetLogin(1);
    UseSite(1, "Office", 1, SITE_PROGRAM_REVISION, "http://example.org/", "", "", "svy/");
    Run([&](COnlineWX31& d) {
        // Yes makes the publish folder with its subfolders, and No stops at the final question.
        // The project is therefore not saved, and no file name is queued.
        script.MsgBox(pui::kIdYes).MsgBox(pui::kIdNo);
        d.Press(3950);
    });
    // The empty entry checks the publish folder itself; the single Yes has to cover it and the
    // four folders below it.
    for (const char* f : {"", "Content", "Project", "Project/DataArchive", "Project/Backup"})
        EXPECT_TRUE(std::filesystem::is_directory(root + "/pub/" + f)) << f;
    const auto b = Boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "Publish Wexform: Local publish-to directory " + root +
                        "/pub does not exist -- create it?");
    EXPECT_EQ(b[1], "Publish Wexform: Ready to publish.  The survey project file will be saved "
                    "first.\r\n\r\nContinue with publish?");
}

TEST_F(WebSetup, PublishToAFolderSiteFromTheUploadCommand) {
    AddQuestions(2);
    Paged({{1, 2}});
    FolderSite();
    bool results = false;
    // The upload command publishes at once; the results dialog follows and
    // the setup closes after the publish.
    script.MsgBox(pui::kIdYes).SaveFile(root + "/svy.zq5").Dialog(1438, [&](pui::TopWnd& w) {
        results = true;
        // Now: the files go to the site's folders; no control panel.
        script.MsgBox(pui::kIdNo);
        w.Press(4890);
        if (!w.IsEnded()) w.Press(4880);
    });
    // Called directly instead of through Run, because action 2 leaves no hub to work: the setup
    // publishes while opening and then closes itself.
    Pub_RunWebSetup(Frame(), 1, 2);
    EXPECT_TRUE(results);
    // A successful publish marks the site with bit 4, which UseSite had not set.
    EXPECT_NE(Site(1)->flags & (1u << 4), 0u);
    EXPECT_TRUE(std::filesystem::exists(root + "/svy.zq5"));
    EXPECT_TRUE(std::filesystem::exists(root + "/pub/Project/svy.cfg"));
    // The pages go under the survey load folder and the project files under the project load
    // folder, each in the site's folder svy. The local copy in pub/Project stays as well.
    EXPECT_TRUE(std::filesystem::exists(root + "/server/www/svy/svy-1.asp"));
    EXPECT_TRUE(std::filesystem::exists(root + "/server/data/svy/svy.cfg"));
    // The setup closed after the publish: nothing but the publish was shown.
    EXPECT_EQ(script.Shown().size(), 4u);
}

// A locked design is published and previewed after No to unlocking, as the
// question says (the editors stay closed, above); Cancel closes the setup
// and publishes nothing. The publish log names the page that still reads
// the welcome text the survey started with.
TEST_F(WebSetup, ALockedDesignIsPublishedAndPreviewedWithoutUnlocking) {
    AddQuestions(2);
    Paged({{0}, {1, 2}});
    TILE_REF welcome;
    ASSERT_TRUE(Tile_GetRef(Doc()->body, &welcome, 1, Store()));
    // Puts the starter text back into the first tile, so that page 1 is the one the publish log
    // has to name.
    Tile_SetGraphicText(&welcome, Doc_StarterText(0));
    FolderSite();
    ASSERT_TRUE(Proj_SetLock(Access(), 1, 1));
    const std::string cfg = root + "/pub/Project/svy.cfg";
    // Cancel differs from No here: it closes the hub at once, so neither the final publish
    // question nor a file name is queued.
    Run([&](COnlineWX31& d) {
        script.MsgBox(pui::kIdCancel);
        d.Press(3950);
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_FALSE(std::filesystem::exists(cfg));
    bool previewed = false;
    std::string log;
    Run([&](COnlineWX31& d) {
        // After No the preview dialog still opens, whereas the same answer keeps an editor closed.
        // The design stays locked, so the publish below asks again.
        script.MsgBox(pui::kIdNo).Dialog(1458, [&](pui::TopWnd& w) {
            previewed = true;
            w.Press(pui::kIdCancel);
        });
        d.Press(4164);
        script.MsgBox(pui::kIdNo)
            .MsgBox(pui::kIdYes) // ready to publish
            .SaveFile(root + "/svy.zq5")
            .Dialog(1438, [&](pui::TopWnd& w) {
                // The log is read while the results dialog is still open, as it cannot be asked
                // once the press below has closed it.
                log = w.AsDialog()->GetItemText(4873);
                w.Press(4880);
            });
        d.Press(3950);
    });
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(std::filesystem::exists(cfg));
    EXPECT_TRUE(Proj_GetLock(Access(), 1));
    // The log as shown, its lines ended by line feeds alone.
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    // The line feeds at both ends make the search match whole lines, and the remark must come
    // directly after the survey name.
    EXPECT_NE(log.find("\n   Survey Name: svy\n   Page 1 still reads \"Welcome to the ??? "
                       "survey!\": put in the survey's own words before respondents see it.\n"),
              std::string::npos)
        << log;
}

// A publish that fails on an internal error (one left on the error stack,
// here by the tagged-format writer) names the file and the error's codes in
// the File Error box and the log, instead of ending without a word; the
// stack is cleared and the results follow.
TEST_F(WebSetup, AFailureLeftOnTheErrorStackIsNamed) {
    AddQuestions(2);
    Paged({{1, 2}});
    SetNotice(5, "svy");
    SetLogin(1);
    // The site is set up by hand with just the local publish folders, since this publish fails
    // before anything is sent to the server. The program folder is kept in a local and restored
    // below, because prog_ stays empty and TearDown would not do it.
    UseSite(1, "Office", 1, SITE_PROGRAM_REVISION, "https://example.org/", "", "", "svy/");
    for (const char* f : {"pub/Content", "pub/Project/DataArchive", "pub/Project/Backup"})
        std::filesystem::create_directories(root + "/" + f);
    const std::string prog = App_GetOptions()->progDir;
    std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%s", ZQ_SHIPPED_PROGRAM_DIR);
    // Question 2 carries an identifier of no shape the system makes (a
    // damaged file's): the tagged-format writer gives up on it.
    std::snprintf(const_cast<QST_RCD*>(Qst_Get(Store(), 2))->uid, kQstUidSize, "%s",
                  "not an id!!!");
    std::string heading, log;
    Run([&](COnlineWX31& d) {
        // The answers in turn: go ahead, name the project file, dismiss the File Error box and
        // read the results. The results dialog has to appear after a failure too.
        script.MsgBox(pui::kIdYes)
            .SaveFile(root + "/svy.zq5")
            .MsgBox(pui::kIdOk)
            .Dialog(1438, [&](pui::TopWnd& w) {
                heading = w.AsDialog()->GetItemText(4874);
                log = w.AsDialog()->GetItemText(4873);
                w.Press(4880);
            });
        d.Press(3950);
    });
    std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%s", prog.c_str());
    EXPECT_EQ(script.Pending(), 0u);
    // An error left on the stack would be taken for a failure of the next operation, so it must be
    // empty once it has been reported.
    EXPECT_EQ(App_GetUtil()->ErrStat_HowMany(), 0);
    const auto b = Boxes();
    ASSERT_EQ(b.size(), 2u);
    // A search backwards from position 0 can match only at the start, so this is a prefix test. It
    // stops after the two codes, and the rest of the message is left open.
    EXPECT_EQ(b[1].rfind("File Error: Error in Publishing on file\r\n" + root +
                             "/pub/Project/svy.pm3\r\n\nError number -4\r\n\r\nThe publish "
                             "stopped on an internal error (0x6613-0x5011, ",
                         0),
              0u)
        << b[1];
    EXPECT_EQ(heading.rfind("UNsuccessfully attempted", 0), 0u) << heading;
    EXPECT_NE(log.find("The publish stopped on an internal error (0x6613-0x5011, "),
              std::string::npos)
        << log;
}

// The login check: questions for the respondent login only, an access file
// that must be a PIN file for methods 2, 3, 4 and 6 from a file.
TEST_F(WebSetup, LoginCheck) {
    AddQuestions(2);
    // Both files exist, so the refusal of codes.txt comes from its extension and not from a
    // missing file.
    const std::string pin = root + "/ok.pin", txt = root + "/codes.txt";
    std::ofstream(pin) << "PIN rev 1,004,004,00000002,\r\n0,0,             ,ABCD,\r\n"
                          "0,0,             ,WXYZ,\r\n";
    std::ofstream(txt) << "ABCD WXYZ\r\n";
    // In each case n is 0 for the survey login and 1 for the first report login, which also
    // decides the closing sentence. A question number of 0 means none, and that is an error for
    // the survey login alone: method 3 with the PIN file passes for the report login but not for
    // the survey's.
    struct Case {
        int n, method, question;
        std::string file; // empty: no password settings
        std::string want;
    };
    const std::string survey = "  Please edit survey Login before publishing.";
    const std::string report = "  Please edit Report Login 1 before publishing.";
    const std::vector<Case> cases = {
        {1, 3, 0, "", "The login respondent access file name is missing." + report},
        {1, 4, 0, txt, "Login respondent access file " + txt + " is not a .pin file." + report},
        {1, 3, 0, pin, ""},
        {0, 3, 0, pin, "The login respondent ID question is missing." + survey},
        {0, 2, 1, txt, "Login respondent access file " + txt + " is not a .pin file." + survey},
        {0, 2, 1, root + "/none.pin",
         "The Login respondent access " + root + "/none.pin does not exist." + survey},
        {0, 2, 0, pin, "The login password question is missing." + survey},
        {1, 2, 0, "", "The login password question or its value is missing." + report},
        {0, 5, 0, "", "The login assigned ID question is missing." + survey},
        {1, 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        LOGIN_REC* l = nullptr;
        // The two flags are opposites: 1, 0 makes a survey login, as in SetLogin, and 0, 1 a
        // report login.
        ASSERT_EQ(Doc_NewLoginRec(&l, c.n == 0, c.n != 0), 0);
        l->flags = (l->flags & ~(15u << 11)) | (uint32_t(c.method) << 11);
        PWD_QST* pwd = nullptr;
        // Without a file the record keeps the password settings it was made with, which is how the
        // missing file name and missing value cases arise.
        if (!c.file.empty()) {
            App_GetUtil()->ShoAlloc(reinterpret_cast<void**>(&pwd), int32_t(sizeof(PWD_QST)));
            Qst_InitPwdQst(pwd);
            pwd->flags = PWD_ACTIVE | PWD_FROM_FILE;
            pwd->question = int16_t(c.question);
            pwd->text = projutil::DupStr(App_GetUtil(), c.file.c_str());
            // A new record may already carry password settings. Their contents are freed first and
            // then the block, before the new pointer replaces it, or both would be lost.
            PWD_QST* old = static_cast<PWD_QST*>(Web_Load(&l->pwd));
            if (old) {
                Qst_FreePwdQst(old);
                App_GetUtil()->ShoFree(reinterpret_cast<void**>(&old));
            }
            Web_Store(&l->pwd, static_cast<void*>(pwd));
        }
        char msg[PUB_LOGIN_MSG_SIZE];
        Pub_CheckLogin(l, c.n, Web(), msg);
        EXPECT_EQ(msg, c.want) << "method " << c.method << " login " << c.n;
        // Where a password file was given and accepted, valueCol must read -1 after the check.
        if (c.want.empty() && pwd) EXPECT_EQ(pwd->valueCol, -1);
        // The record is not stored in the document, so nothing else frees it, and each round
        // starts with a fresh one.
        Login_Free(&l);
    }
}

} // namespace
