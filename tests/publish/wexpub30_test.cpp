// The 3.0 publish sheet driven through the seam on the older-format survey
// fixture: opening it, the wizard's buttons, the server page's checks, the
// folders and PIN file checked before a run, the password page, the answer
// tests page, and runs that write the site into the fixture's publish
// folder.
#include <filesystem>
#include <functional>

#include "../webgen/web30_fixture.h"
#include "platform/ui/testing/script.h"
#include "project/sites.h"
#include "publish_ui/wexpub30.h"

namespace {

using pui::testing::Script;
namespace fs = std::filesystem;

// Runs the publish sheet without a screen: a test queues handlers and answers in a Script, starts
// the sheet, and the handlers press buttons and read fields while it is open. Some tests go
// through the whole publish command and then look at the files written and the settings stored;
// others prepare a sheet object directly, so that its working copy can be read before and after it
// closes. The questionnaire's settings can be replaced by a run, so the shared web pointer has to
// be fetched again before it is used.
constexpr uint32_t kPublished = WEXPUB30_A_PUBLISHED;

class WexPub30 : public Web30Test {
protected:
    void SetUp() override {
        Web30Test::SetUp();
        // An assertion that fails in the base class returns only from there; the rest would then
        // work on an incomplete fixture.
        if (HasFatalFailure()) return;
        pui::EnsureApp();
        // Eight characters, the shortest administrator password the server page accepts, so a test
        // that leaves this field alone gets past the page.
        Texts({{12, "Adm1nPw8"}});
    }
    void TearDown() override {
        // A test may have called the command without renewing web, so the pointer is fetched again
        // before the base class cleans up.
        web = Doc_WebSettings(&paged);
        Web30Test::TearDown();
    }
    // After a run the questionnaire holds new settings.
    void Renew() { web = Doc_WebSettings(&paged); }
    // Reads what the questionnaire has stored, fetching the settings afresh. Text below reads the
    // open sheet instead, so the two can differ until a run stores the sheet's values.
    std::string Entry(int n) { return Web30_Text(Doc_WebSettings(&paged), n); }
    static std::string Text(CWexPubDlg_30& s, int n) { return s.GetPubText(n, nullptr); }
    // Gives one letter for each of Back, Next and Finish in that order: a dash when hidden, E when
    // enabled, d when disabled. "dEd" is therefore a page where only Next can be pressed.
    static std::string Buttons(pui::PropertySheet& w) {
        std::string st;
        for (int id : {pui::kIdWizBack, pui::kIdWizNext, pui::kIdWizFinish}) {
            pui::Control& c = w.Item(id);
            st += !c.IsShown() ? '-' : c.IsEnabled() ? 'E' : 'd';
        }
        return st;
    }
    // Runs the command's sheet with the action, then the results dialog
    // when asked, and takes the questionnaire's new settings.
    void Run(Script& s, bool results = true) {
        // This step goes behind whatever the test has queued, because the results dialog comes
        // last. Pass false when the run is expected to stop before it; a step that never comes up
        // would otherwise be left over.
        if (results)
            s.Dialog(1120, [this](pui::TopWnd& w) {
                resultsLog = w.AsDialog()->GetItemText(3506);
                w.Press(pui::kIdOk);
            });
        Pub_RunWexPublish30(nullptr, &paged);
        // The run may have put new settings in place, and the tests read web directly afterwards.
        Renew();
    }
    // Filled by Run from the results dialog; it keeps its earlier value when no results are asked
    // for.
    std::string resultsLog;
};

TEST_F(WexPub30, OpensOnlyWithTiles) {
    {
        // The inner block ends this script before the next one is made, so their queues and
        // records stay apart.
        Script s;
        s.MsgBox(pui::kIdOk);
        Pub_RunWexPublish30(nullptr, &paged);
        // The message is the single thing shown, which proves that the sheet never opened.
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].text, "No question tiles in survey to publish.");
        EXPECT_EQ(s.Shown()[0].caption, "Publish");
    }
    // One text graphic is enough for the sheet to open.
    Add(Graphic(GFX_TEXT, "Welcome"));
    Script s;
    s.Sheet([](pui::PropertySheet& w) { w.Press(pui::kIdCancel); });
    Pub_RunWexPublish30(nullptr, &paged);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "Publish for Wexform");
    // The page order matters to the other tests, which go by index: the server page is 0, the
    // password page 1 and the answer tests page 3.
    EXPECT_EQ(s.Shown()[0].pages, (std::vector<int>{1160, 1349, 1350, 1348}));
}

// A first publish is a wizard whose Finish waits for the Answer Tests page;
// the run writes the site and marks it published, so the next one is tabbed.
TEST_F(WexPub30, FirstPublishIsAWizardThenTabs) {
    SmallSurvey();
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        EXPECT_TRUE(w.IsWizard());
        // On the first page there is nothing to go back to, and Finish is still off.
        EXPECT_EQ(Buttons(w), "dEd");
        w.Press(pui::kIdWizNext);
        EXPECT_EQ(w.GetActiveIndex(), 1);
        EXPECT_EQ(Buttons(w), "EEd");
        w.Press(pui::kIdWizNext);
        w.Press(pui::kIdWizNext);
        EXPECT_EQ(w.GetActiveIndex(), 3);
        // On the last page Next is off and Finish comes on.
        EXPECT_EQ(Buttons(w), "EdE");
        w.Press(pui::kIdWizBack);
        // Finish stays enabled after going back: it depends on the last page having been visited,
        // not on being there now.
        EXPECT_EQ(Buttons(w), "EEE");
        w.Press(pui::kIdWizFinish);
    });
    Run(s);
    // The sheet and the results dialog, with no question between them, as the publish folder holds
    // no files of an earlier run.
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_NE(s.Shown()[1].text.find("Successfully completed a Wexform publish."),
              std::string::npos);
    EXPECT_NE(s.Shown()[1].text.find("Next follow the Project Install documentation."),
              std::string::npos);
    EXPECT_TRUE(fs::exists(pub + "project/svy.cfg"));
    EXPECT_TRUE(fs::exists(pub + "content/svy_1.htm"));
    EXPECT_TRUE(web->flagsA & kPublished);
    EXPECT_TRUE(web->flagsA & WEXPUB30_A_TESTS_STORED);
    // The administrator password is kept protected, as a site's is.
    EXPECT_TRUE(Site_IsProtected(Entry(12).c_str()));
    // Entry 12 holds the protected form, so the plain password has to be read through this
    // function.
    EXPECT_EQ(Web30_AdminPassword(web), "Adm1nPw8");
    EXPECT_EQ(Entry(3), "surveys/acme");
    EXPECT_EQ(Entry(6), "Bad password");
    ASSERT_TRUE(store->pwd && (store->pwd->flags & PWD_ACTIVE));
    EXPECT_STREQ(store->pwd->text, "Secret7");

    Script again;
    again.Sheet([&](pui::PropertySheet& w) {
        // The first run set the published flag, and that decides between wizard and tabs.
        EXPECT_FALSE(w.IsWizard());
        EXPECT_EQ(w.GetPageCount(), 4);
        // Files of the first run are there: the run asks before replacing,
        // and No keeps the sheet.
        w.Press(pui::kIdOk);
        EXPECT_FALSE(w.IsEnded());
        w.Press(pui::kIdCancel);
    });
    // Queued after the sheet's handler but answered during it, because OK brings up the question
    // while the handler is still running.
    again.MsgBox(pui::kIdNo);
    Run(again, false);
    ASSERT_EQ(again.Shown().size(), 2u);
    EXPECT_EQ(again.Shown()[1].text.rfind("Files like " + pub + "content/svy*.* exist already.", 0),
              0u);
}

// One server page field typed, Next pressed, the answers to its questions;
// the message shown (empty: none, the page is left) and what is stored.
struct ServerCase {
    const char* name;
    std::function<void(CWexPubDlg_30&)> type;
    std::vector<int> answers;
    std::string message;
    // Called after Next while the sheet is still open, so it sees the sheet's own values before
    // Cancel drops them. It may be null when the message is all there is to check.
    std::function<void(CWexPubDlg_30&)> check;
};

TEST_F(WexPub30, ServerPageChecks) {
    SmallSurvey();
    auto type = [](int id, std::string text) {
        // The id and text are captured by value, since the returned function runs long after this
        // call has ended. The sheet comes in as a parameter because it is made later, one for each
        // case.
        return [id, text](CWexPubDlg_30& s) { s.server.Item(id).Type(text); };
    };
    const std::string incomplete =
        " appears incomplete. A full URL is expected here, normally beginning with http://www. "
        "or https://www. and ending with a type like .com or .ca, or when testing starting "
        "http://localhost.\r\n\r\nDo you want to go back to fix this URL?";
    // The part before the letters has 23 characters, so 23 + 57 gives 80. That alone would fit,
    // but the closing slash the page adds, as in the localhost case, makes it 81 and the address
    // is refused.
    const std::string url80 = "http://www.example.com/" + std::string(57, 'a');
    // One more than the 246 allowed. The case that uses it swaps the first letter for a slash,
    // which keeps the length at 247.
    const std::string long247(247, 'd');
    // The cases are independent, as each gets a new sheet. Where a limit is tested, the cases
    // stand close to it: passwords of 8 and 7 characters, for instance. An address kept by
    // answering No is stored just as typed, without the added slash.
    const ServerCase cases[] = {
        {"short url",
         type(3052, "http"),
         {pui::kIdYes},
         "The server Content URL" + incomplete,
         nullptr},
        {"localhost",
         type(3052, "http://localhost/svy"),
         {},
         "",
         [](CWexPubDlg_30& s) { EXPECT_EQ(Text(s, 10), "http://localhost/svy/"); }},
        {"no www kept on No",
         type(3052, "http://example.com/svy"),
         {pui::kIdNo},
         "",
         [](CWexPubDlg_30& s) { EXPECT_EQ(Text(s, 10), "http://example.com/svy"); }},
        {"80 without slash",
         type(3052, url80),
         {pui::kIdYes},
         "The server Content URL is more than the 80 characters allowed.\r\n\r\nDo you want to "
         "go back to fix this URL?",
         nullptr},
        {"local dir separators",
         type(3042, "/tmp\\wex\\site"),
         {},
         "",
         [](CWexPubDlg_30& s) {
             // Backslashes are turned round and a closing slash is added, both in the stored text
             // and in the field the user sees.
             EXPECT_EQ(Text(s, 0), "/tmp/wex/site/");
             EXPECT_EQ(s.server.GetItemText(3042), "/tmp/wex/site/");
         }},
        {"local dir 247",
         type(3042, "/" + long247.substr(1)),
         {},
         "Local directory name is more than 246 characters.",
         nullptr},
        {"perl sub-directory",
         type(3049, "/sub/"),
         {},
         "",
         [](CWexPubDlg_30& s) {
             // The stored text loses its outer slashes while the field goes on showing them, so
             // the two must not be compared with each other.
             EXPECT_EQ(Text(s, 3), "sub");
             EXPECT_EQ(s.server.GetItemText(3049), "/sub/");
         }},
        {"perl sub-directory blank",
         type(3049, "/my sub/"),
         {},
         "Server Project sub-directory has spaces or other characters besides the allowed "
         "alphanumeric, hyphen and/or underbar",
         nullptr},
        {"admin 8",
         type(3054, "abcdefgh"),
         {},
         "",
         [](CWexPubDlg_30& s) { EXPECT_EQ(Text(s, 12), "abcdefgh"); }},
        {"admin 7",
         type(3054, "abcdefg"),
         {},
         "An Administrative Password is required of 8 to 25 characters and no blanks",
         nullptr},
        {"admin blank",
         type(3054, "abcd efgh"),
         {},
         "Administrative Password is more than 25 characters or has embedded blanks",
         nullptr},
        {"unix yes",
         [](CWexPubDlg_30& s) {
             s.server.Item(4243).Click();
             // This text needs each of the conversions: capitals become small letters, the space
             // an underbar and the backslash a slash. With the closing slash added, "My Dir\Sub"
             // ends as "my_dir/sub/".
             s.server.Item(3050).Type("My Dir\\Sub");
         },
         {pui::kIdYes},
         "",
         [](CWexPubDlg_30& s) { EXPECT_EQ(Text(s, 4), "my_dir/sub/"); }},
        {"unix no",
         [](CWexPubDlg_30& s) {
             s.server.Item(4243).Click();
             // The same text answered with No: nothing is converted and the page is not left.
             s.server.Item(3050).Type("My Dir\\Sub");
         },
         {pui::kIdNo},
         "The Content Directory has upper-case letters, backslash and/or spaces which are not "
         "Unix compatible.\r\n\r\nDo you want Wexform to convert then to lower-case, / and _ for "
         "you?",
         nullptr},
        {"hosted _TEST",
         [](CWexPubDlg_30& s) {
             s.server.Item(3055).Click();
             // The ending is refused in capitals; the next case shows that the same ending in
             // small letters passes.
             s.server.Item(3043).Type("Wave_TEST");
         },
         {},
         "Base file name for Kestrova cannot end in \"_TEST\" because this is used to "
         "distinguish data files between its test and on-line modes.",
         nullptr},
        {"hosted _test",
         [](CWexPubDlg_30& s) {
             s.server.Item(3055).Click();
             s.server.Item(3043).Type("Wave_test");
         },
         {},
         "",
         [](CWexPubDlg_30& s) {
             EXPECT_EQ(Text(s, 1), "Wave_test");
             // The hosted choice hides the administrator password, so that field is not asked for.
             EXPECT_FALSE(s.server.Item(3054).IsShown());
         }},
        {"layouts keep their texts",
         [](CWexPubDlg_30& s) {
             // The directory fields are shared by two layouts, and each layout has to keep its own
             // texts. The case types into one, switches, types into the other, and then goes back
             // and forth to see both sets return.
             s.server.Item(3049).Type("/perlsub/");
             s.server.Item(3048).Click();
             EXPECT_EQ(s.server.GetItemText(4241), "Project Directory:");
             s.server.Item(3049).Type("/data/proj/");
             s.server.Item(3044).Type("/wxlib/");
             s.server.Item(3047).Click();
             // The text typed before the first switch is back, not the "/data/proj/" typed under
             // the other layout.
             EXPECT_EQ(s.server.GetItemText(3049), "/perlsub/");
             EXPECT_EQ(s.server.GetItemText(3044), "http://www.example.com/cgi-bin/");
             s.server.Item(3048).Click();
             EXPECT_EQ(s.server.GetItemText(3049), "/data/proj/");
             EXPECT_EQ(s.server.GetItemText(3044), "/wxlib/");
         },
         {},
         "",
         [](CWexPubDlg_30& s) { EXPECT_EQ(Text(s, 14), "/data/proj/"); }},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWexPubDlg_30 sheet;
        // Prepare fills the sheet from the questionnaire and has to succeed before the sheet is
        // shown.
        ASSERT_TRUE(sheet.Prepare(&paged));
        Script s;
        s.Sheet([&](pui::PropertySheet& w) {
            c.type(sheet);
            w.Press(pui::kIdWizNext);
            // An accepted value moves on to page 1; a message keeps the server page at 0.
            EXPECT_EQ(w.GetActiveIndex(), c.message.empty() ? 1 : 0);
            if (c.check) c.check(sheet);
            w.Press(pui::kIdCancel);
        });
        for (int a : c.answers)
            s.MsgBox(a);
        // A plain message has no answers listed in its case, so its OK is queued here. Questions
        // have had theirs queued by the loop above.
        if (!c.message.empty() && c.answers.empty()) s.MsgBox(pui::kIdOk);
        sheet.DoModal();
        if (!c.message.empty()) {
            // The first entry is the sheet itself, so a message makes at least two. The last entry
            // is the one compared.
            ASSERT_GE(s.Shown().size(), 2u);
            EXPECT_EQ(s.Shown().back().text, c.message);
        }
    }
    // Nothing reached the questionnaire.
    EXPECT_FALSE(web->flagsA & kPublished);
    // All the cases were cancelled, so the address is still the fixture's, although several of
    // them typed another one.
    EXPECT_EQ(Entry(10), "http://www.example.com/svy/");
}

// The checks before the run: a missing folder is made with its two
// sub-folders after one question; a password file that is no PIN file stops
// the run before anything is stored.
TEST_F(WexPub30, FoldersAndPinFileBeforeTheRun) {
    SmallSurvey();
    const std::string fresh = dir + "fresh/site/";
    Texts({{0, fresh}});
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        // Three steps lead from the first page to the last, which has to be visited before Finish
        // can be pressed.
        for (int i = 0; i < 3; ++i)
            w.Press(pui::kIdWizNext);
        w.Press(pui::kIdWizFinish);
    });
    s.MsgBox(pui::kIdYes);
    Run(s);
    // The sheet, the question about the folder and the results dialog.
    ASSERT_EQ(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[1].text,
              "Local publish-to directory " + dir + "fresh/site does not exist -- create it?");
    EXPECT_TRUE(fs::is_directory(fresh + "content"));
    EXPECT_TRUE(fs::exists(fresh + "project/svy.cfg"));

    // A folder that exists gets its missing sub-folders without a question.
    const std::string bare = dir + "bare/";
    fs::create_directories(bare);
    Texts({{0, bare}});
    // The run above marked the questionnaire as published. Clearing the flag brings the wizard
    // back, whose Next and Finish the handler presses.
    web->flagsA &= ~kPublished;
    Script there;
    there.Sheet([&](pui::PropertySheet& w) {
        for (int i = 0; i < 3; ++i)
            w.Press(pui::kIdWizNext);
        w.Press(pui::kIdWizFinish);
    });
    Run(there);
    // Two entries mean that no question came between the sheet and the results.
    ASSERT_EQ(there.Shown().size(), 2u) << there.Shown()[1].text;
    EXPECT_EQ(there.Shown()[1].templateId, 1120);
    EXPECT_TRUE(fs::exists(bare + "content/svy_1.htm"));
    EXPECT_TRUE(fs::exists(bare + "project/svy.cfg"));

    const std::string notPin = dir + "codes.txt";
    ASSERT_TRUE(pbase::WriteFileAtomic(notPin, "1234\r\n5678\r\n"));
    // With PWD_FROM_FILE set, the password text is taken as the name of a file of access codes.
    Util().ShoStrCpy(&store->pwd->text, notPin.c_str());
    store->pwd->flags |= PWD_FROM_FILE;
    // A new plain password serves as a marker: a completed run would store it in protected form,
    // so finding it unchanged below shows that nothing was stored.
    Texts({{12, "Changed99"}});
    const uint32_t before = web->flagsA;
    Script pin;
    pin.Sheet([&](pui::PropertySheet& w) {
        // The sheet has tabs again after the last run, so the run is started with OK. It stays
        // open when the check fails, and Cancel ends it.
        w.Press(pui::kIdOk);
        EXPECT_FALSE(w.IsEnded());
        w.Press(pui::kIdCancel);
    });
    // Yes lets the run go on as far as the PIN file check, whose message is then closed with OK.
    pin.MsgBox(pui::kIdYes).MsgBox(pui::kIdOk);
    Run(pin, false);
    ASSERT_EQ(pin.Shown().size(), 3u);
    EXPECT_EQ(pin.Shown()[2].text,
              "Access code PIN file " + notPin +
                  " is not a .pin file.  Please go to the Tools menu Make PIN File to convert it.");
    EXPECT_EQ(Entry(12), "Changed99");
    EXPECT_EQ(web->flagsA, before);

    // Hosted: the folder alone.
    const std::string hosted = dir + "hosted/";
    Texts({{0, hosted}});
    Mode(6, 1);
    web->flagsA &= ~kPublished;
    // Without this the password set up above would still point to the file that is not a PIN file,
    // and stop this run as well.
    store->pwd->flags = 0;
    Script host;
    host.Sheet([&](pui::PropertySheet& w) {
        for (int i = 0; i < 3; ++i)
            w.Press(pui::kIdWizNext);
        w.Press(pui::kIdWizFinish);
    });
    host.MsgBox(pui::kIdYes);
    Run(host);
    EXPECT_EQ(host.Shown().size(), 3u);
    EXPECT_TRUE(fs::is_directory(hosted));
    // The site goes straight into the one folder, so neither sub-folder may appear.
    EXPECT_FALSE(fs::exists(hosted + "content"));
    EXPECT_FALSE(fs::exists(hosted + "project"));
}

TEST_F(WexPub30, PasswordPage) {
    SmallSurvey();
    // Q6: a written question on page 2.
    const int late = AddQ(ScaleOfKind(SC_WRITTEN), "Late code");
    Add(QstTile(late, ENTRY_WRITE_IN), true);
    CWexPubDlg_30 sheet;
    ASSERT_TRUE(sheet.Prepare(&paged));
    CWexPub_Pwd_30& p = sheet.password;
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        w.Press(pui::kIdWizNext);
        pui::Control& list = p.Item(3733);
        // Q6 is left out of the list: it is a written question too, but it stands on page 2.
        ASSERT_EQ(list.GetCount(), 2); // None and Q1
        EXPECT_EQ(list.GetItemText(1).rfind("Q1: ", 0), 0u);
        // The fixture's survey already has its password on Q1, so that row is chosen at the start.
        EXPECT_EQ(list.GetCurSel(), 1);
        EXPECT_EQ(p.IsItemChecked(3739), 1);
        list.Choose(0);
        // Choosing None switches the password off in the sheet's own copy; choosing Q1 again below
        // switches it back on.
        EXPECT_FALSE(sheet.Pwd()->flags & PWD_ACTIVE);
        EXPECT_FALSE(p.Item(3739).IsShown());
        list.Choose(1);
        EXPECT_TRUE(sheet.Pwd()->flags & PWD_ACTIVE);
        // One completion per password: the used response is required even
        // on a fixed value, where its edit is hidden.
        p.Item(3741).Click();
        EXPECT_TRUE(p.Item(3738).IsShown());
        // The response is emptied while its edit can be seen. The next click hides the edit, but
        // the empty text still has to be refused.
        p.Item(3738).Type("");
        p.Item(3739).Click();
        EXPECT_FALSE(p.Item(3738).IsShown());
        w.Press(pui::kIdWizNext);
        EXPECT_EQ(w.GetActiveIndex(), 1);
        // Set directly, since a hidden edit cannot be typed into.
        p.Item(3738).SetText("Used up");
        p.Item(3740).Type("");
        w.Press(pui::kIdWizNext);
        EXPECT_EQ(w.GetActiveIndex(), 1);
        p.Item(3740).Type("  Open Sesame  ");
        w.Press(pui::kIdWizNext);
        EXPECT_EQ(w.GetActiveIndex(), 2);
        // The blanks at both ends are cut off, the one between the words stays.
        EXPECT_STREQ(sheet.Pwd()->text, "Open Sesame");
        w.Press(pui::kIdCancel);
    });
    // One OK for each refused Next, in the order of the two texts checked below.
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    sheet.DoModal();
    ASSERT_EQ(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[1].text, "Required password used message is empty.");
    EXPECT_EQ(s.Shown()[2].text, "Password value is missing.");
}

TEST_F(WexPub30, AnswerTestsPage) {
    SmallSurvey();
    // Q6 an e-mail address, Q7 a written answer with a pattern only.
    const int email = AddScale(SC_WRITTEN);
    Sc(email)->flags |= 1u << 11;
    const int patterned = AddScale(SC_WRITTEN);
    Util().ShoStrCpy(&Sc(patterned)->pattern, "999");
    Add(QstTile(AddQ(email, "E-mail"), ENTRY_WRITE_IN));
    Add(QstTile(AddQ(patterned, "Code"), ENTRY_WRITE_IN));
    // The tests were stored for fewer questions: they are dropped, with a
    // warning at the start.
    QFlags(1, 4);
    // The survey now has seven questions, five from the fixture and two added above. The stored
    // count of 5 no longer fits, and that is what makes the tests invalid.
    web->questionCount = 5;
    web->flagsA |= WEXPUB30_A_TESTS_STORED | kPublished;
    CWexPubDlg_30 sheet;
    ASSERT_TRUE(sheet.Prepare(&paged));
    CWexPub_AnsTest_30& a = sheet.ansTests;
    Script s;
    // Queued ahead of the sheet, because the warning comes first.
    s.MsgBox(pui::kIdOk);
    s.Sheet([&](pui::PropertySheet& w) {
        w.SetActivePage(3);
        pui::Control& list = a.Item(3763);
        ASSERT_EQ(list.GetCount(), 7);
        // A row starts with its test's short name and a tab. A leading tab therefore means that no
        // test is on, also for question 1, whose flag was set above.
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetItemText(i).rfind("\t", 0), 0u) << i; // no test on
        // Rows count from 0 and questions from 1, so row 5 is Q6 and row 6 is Q7.
        list.Choose(5);
        EXPECT_EQ(a.GetItemText(3764), "Can test as E-Mail");
        list.Choose(6);
        EXPECT_EQ(a.GetItemText(3764), "Can test on Pattern");
        a.Item(3760).Click();
        // Switching the test on puts its name in front of the row and offers a standard prompt for
        // the user to replace.
        EXPECT_EQ(list.GetItemText(6).rfind("Patt\tQ7: ", 0), 0u);
        EXPECT_EQ(a.GetItemText(3753), "<your answer correction prompt>");
        w.Press(pui::kIdCancel);
    });
    sheet.DoModal();
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[0].text.rfind("Questionnaire edits may have affected", 0), 0u);
    // The sheet's copy takes over the present count, and the old flag of question 1 is gone.
    EXPECT_EQ(sheet.Web()->questionCount, Qst_Count(store));
    EXPECT_EQ(sheet.Web()->questionFlags[0], 0);
}

// The answer test of a forced-ranking column is switched, and its prompt
// copied, for the whole column.
TEST_F(WexPub30, ForcedRankColumnSharesItsAnswerTest) {
    SmallSurvey();
    const int rank = AddScale(SC_RANK);
    Scale_SetRankCount(Sc(rank), 3);
    Sc(rank)->rankFlags |= 0x10; // every rank must be given: the server checks
    Scale_SetAnsSize(Sc(rank));
    const int q6 = AddQ(rank, "Price"), q7 = AddQ(rank, "Service"), q8 = AddQ(rank, "Speed");
    // Three rows and one column: the three questions stand below each other and are ranked against
    // one another.
    const int g = AddGrid(3, 1, {int16_t(q6), int16_t(q7), int16_t(q8)});
    Add(GridTile(g, {0, 1, 2, 3}, {0, 1}, ENTRY_CHECKBOXES));
    CWexPubDlg_30 sheet;
    ASSERT_TRUE(sheet.Prepare(&paged));
    CWexPub_AnsTest_30& a = sheet.ansTests;
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        w.SetActivePage(3);
        pui::Control& list = a.Item(3763);
        // Five questions of the small survey and the three ranked ones, which take rows 5 to 7.
        ASSERT_EQ(list.GetCount(), 8);
        list.Choose(6); // Q7, in the middle of the column
        EXPECT_EQ(a.GetItemText(3764), "Can test as Rank");
        // Just this one row is switched, yet all three rows must show the test afterwards.
        a.Item(3760).Click();
        EXPECT_EQ(a.GetItemText(3753), "<your forced ranking correction prompt> _ERR_DETAIL_");
        a.Item(3753).Type("Rank each once _ERR_DETAIL_");
        list.Choose(0);
        for (int i : {5, 6, 7})
            EXPECT_EQ(list.GetItemText(i).rfind("Rank\t", 0), 0u) << i;
        w.Press(pui::kIdCancel);
    });
    sheet.DoModal();
    // The sheet object outlives its window, so its copy can still be read after Cancel. The flags
    // are stored from index 0, hence q - 1.
    for (int q : {q6, q7, q8}) {
        EXPECT_TRUE(sheet.Web()->questionFlags[q - 1] & 4) << q;
        EXPECT_EQ(sheet.FixPrompt(q), "Rank each once _ERR_DETAIL_") << q;
    }
}

// A paged survey's mode shows as "ASP" on the server page, and the publish
// is the ASP site the page shows; the survey stays a paged one (its mode
// and its chosen 3.1 site).
TEST_F(WexPub30, APagedSurveyPublishesAsTheAspItShows) {
    SmallSurvey();
    Mode(22);
    // Four bits of flagsC, from bit 9 up, hold the chosen 3.1 site. They are cleared and set to 2,
    // and the run must leave that value alone.
    web->flagsC = (web->flagsC & ~(15u << 9)) | (2u << 9);
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        pui::PropertyPage* p = w.GetActivePage();
        // The page shows the ASP layout although the stored mode is 22.
        EXPECT_EQ(p->IsItemChecked(3048), 1);
        EXPECT_EQ(p->IsItemChecked(3047), 0);
        for (int i = 0; i < 3; ++i)
            w.Press(pui::kIdWizNext);
        w.Press(pui::kIdWizFinish);
    });
    Run(s);
    ASSERT_EQ(s.Shown().size(), 2u) << s.Shown()[1].text;
    EXPECT_NE(s.Shown()[1].text.find("Successfully completed a Wexform publish."),
              std::string::npos)
        << s.Shown()[1].text;
    // The run publishes as ASP but must not write that mode back to the questionnaire.
    EXPECT_EQ(Web_SurveyMode(web), 22);
    EXPECT_EQ((web->flagsC >> 9) & 15u, 2u);
    // The pages end in .asp here, where the first publish above writes svy_1.htm.
    EXPECT_TRUE(fs::exists(pub + "content/svy.asp"));
    EXPECT_TRUE(fs::exists(pub + "content/svy_1.asp"));
    EXPECT_NE(Pub("project/svy.cfg").find("Revision\tA1B"), std::string::npos);
    EXPECT_EQ(Errors(), 0);
}

// A generator that fails, or a sheet cancelled, leaves the questionnaire's
// settings and the question store's password test as they were; the File
// Error box and the log's last line tell of the failure.
TEST_F(WexPub30, AFailedOrCancelledRunChangesNothing) {
    SmallSurvey();
    Password(1, "Secret7");
    Texts({{12, "Adm1nPw9"}, {43, "/tmp/preview/"}});
    // The 3.1 site is set to 1, so that a change to it would show in the flagsC comparison.
    web->flagsC = (web->flagsC & ~(15u << 9)) | (1u << 9);
    const uint32_t flagsA = web->flagsA, flagsC = web->flagsC;
    // A file cannot be written where a folder of the same name stands, so the run fails partway
    // through.
    fs::create_directories(pub + "project/index.htm"); // a folder where a file goes
    // The failing run goes first and the cancelled one second. Both are held against the same
    // starting values, so anything left behind by the first would show up in either round.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        Script s;
        s.Sheet([&](pui::PropertySheet& w) {
            w.Press(pui::kIdWizNext);
            // The password page: another value typed.
            w.GetActivePage()->SetItemText(3740, "Other9");
            w.Press(pui::kIdWizNext);
            w.Press(pui::kIdWizNext);
            w.Press(cancel ? pui::kIdCancel : pui::kIdWizFinish);
        });
        // The error box comes before the results dialog, so its answer is queued before Run adds
        // that step. A cancelled sheet brings up neither.
        if (!cancel) s.MsgBox(pui::kIdOk);
        Run(s, !cancel);
        if (!cancel) {
            ASSERT_EQ(s.Shown().size(), 3u);
            EXPECT_EQ(s.Shown()[1].caption, "File Error");
            EXPECT_NE(s.Shown()[1].text.find("Publishing"), std::string::npos);
            EXPECT_NE(s.Shown()[2].text.find("UNsuccessfully attempted a Wexform publish."),
                      std::string::npos);
            const std::string tail = "\n****** Publishing incomplete due to error.";
            // The length is checked first, since a log shorter than the tail would make the
            // subtraction below wrap round.
            ASSERT_GE(resultsLog.size(), tail.size());
            EXPECT_EQ(resultsLog.substr(resultsLog.size() - tail.size()), tail);
        }
        EXPECT_EQ(web->flagsA, flagsA);
        EXPECT_EQ(web->flagsC, flagsC);
        EXPECT_EQ(Web_SurveyMode(web), 3);
        // Still the plain text, not the protected form a completed run stores.
        EXPECT_EQ(Entry(12), "Adm1nPw9");
        EXPECT_EQ(Entry(43), "/tmp/preview/");
        ASSERT_TRUE(store->pwd && (store->pwd->flags & PWD_ACTIVE));
        // Neither the failed run nor the cancelled sheet may carry "Other9" over into the store.
        EXPECT_STREQ(store->pwd->text, "Secret7");
        EXPECT_EQ(Errors(), 0);
    }
}

} // namespace
