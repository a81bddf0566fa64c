/*
 * Tests the program's start and end, its options and folders, its fatal messages, edit reminders
 * and help, against a throwaway folder tree instead of an installation. The fixture fills an
 * APP_ENV with paths under that tree and with fakes for the font and help-page calls, which work
 * on the globals below. A test calls Start first, then App_LoadStartupSettings where it needs
 * folders or preferences. Message boxes are answered by a Script: answers are queued before the
 * call, and the boxes it recorded are checked after it.
 */
#include "app/appstart.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "util/vellcore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

namespace {

using pui::testing::Script;

uint16_t g_missing = 0; // styles the fake machine lacks, as mask bits
int g_trueType = 40;
std::vector<std::string> g_opened;

// The bit is the face's base (Times New Roman 0, Arial 4, other faces 8) plus 1 for bold and 2 for
// italic, so Arial italic is bit 6.
bool StyleInstalled(const char* face, bool bold, bool italic) {
    int base = std::string(face) == "Times New Roman" ? 0 : std::string(face) == "Arial" ? 4 : 8;
    return !(g_missing & (1u << (base + (bold ? 1 : 0) + (italic ? 2 : 0))));
}
int TrueTypeCount() {
    return g_trueType;
}
bool OpenPage(const std::string& path) {
    g_opened.push_back(path);
    return true;
}

void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

struct AppGlobTest : ::testing::Test {
    void SetUp() override {
        pui::EnsureApp();
        // mkdtemp replaces the six X's in place, so this has to be a writable array, and each test
        // gets a folder of its own.
        char tmpl[] = "/tmp/zqappglobXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
        for (const char* d : {"/prog", "/docs", "/cfg", "/Zentriq Samples"})
            ASSERT_TRUE(pbase::CreateDir(root + d));
        Touch(root + "/prog/zq50");
        Touch(root + "/Zentriq Samples/Sample.zqp");
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", root + "/cfg");
        env.programFile = root + "/prog/zq50";
        env.documentsFolder = root + "/docs";
        // A borrowed pointer: the fixture's unique_ptr keeps ownership and still holds the object
        // when TearDown calls App_Exit.
        env.settings = settings.get();
        env.styleInstalled = StyleInstalled;
        env.trueTypeCount = TrueTypeCount;
        env.openHelpPage = OpenPage;
        App_SetEnv(&env);
        // These globals outlive the fixture; without the reset, one test's missing fonts or opened
        // pages would reach the next.
        g_missing = 0;
        g_trueType = 40;
        g_opened.clear();
    }
    // ASSERT_EQ needs a void function, and its failure leaves Start, not the test that called it.
    void Start() {
        App_SetOptionDefaults();
        ASSERT_EQ(App_Start(nullptr, nullptr, "Zentriq", "Zentriq 5.0A Full", "Zentriq 5.0A Local"),
                  1);
    }
    // The program ends while env and its settings still exist, and before the tree is removed. A
    // test may have called App_Exit already, so this can be a repeated call.
    void TearDown() override {
        App_Exit();
        App_SetEnv(nullptr);
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string root;
    std::unique_ptr<pui::Settings> settings;
    APP_ENV env;
};

TEST_F(AppGlobTest, StartRegistersFormatsBuildTextAndDeletesStaleFiles) {
    Touch(root + "/prog/RF.tmp");
    Touch(root + "/prog/RS.tmp");
    EXPECT_EQ(App_GetOptions()->flags, 0u);
    Start();
    EXPECT_EQ(App_GetOptions()->flags, 0x302Fu);
    EXPECT_EQ(App_GetOptions()->spellOptions, 0x80000000u);
    EXPECT_EQ(App_GetOptions()->spellLex, 0x8000);
    const APP_START* st = App_GetStart();
    EXPECT_EQ(st->started, 1);
    EXPECT_EQ(st->util.m_pUtil, App_GetUtil());
    EXPECT_EQ(MORVELL_UTIL::Registered(), App_GetUtil());
    EXPECT_EQ(pui::ClipboardFormatName(st->clipFormatFull), "Zentriq 5.0A Full");
    EXPECT_EQ(pui::ClipboardFormatName(st->clipFormatLocal), "Zentriq 5.0A Local");
    EXPECT_NE(st->clipFormatFull, st->clipFormatLocal);
    EXPECT_TRUE(std::regex_match(App_GetBuildText(),
                                 std::regex("Build:  [A-Z][a-z]{2} [0-9]{1,2}, [0-9]{4} at "
                                            "[0-9]{2}:[0-9]{2}")))
        << App_GetBuildText();
    EXPECT_FALSE(pbase::FileExists(root + "/prog/RF.tmp"));
    EXPECT_FALSE(pbase::FileExists(root + "/prog/RS.tmp"));
    EXPECT_EQ(Util_PendingErr(), 0);
    App_GetUtil()->_ErrStat_report(0x1234, 0xD005);
    EXPECT_EQ(Util_PendingErr(), 0xD005);
    // A holder with a null pointer, and no holder at all, still see the code reported to the
    // registered object.
    P_MORVELL_UTIL holderOnly{nullptr};
    EXPECT_EQ(Util_PendingErrVia(&holderOnly), 0xD005);
    EXPECT_EQ(Util_PendingErrVia(nullptr), 0xD005);
    App_Exit();
    EXPECT_EQ(MORVELL_UTIL::Registered(), nullptr);
    App_Exit(); // once only
}

TEST_F(AppGlobTest, StartupSettingsFindFoldersAndReadPreferencesBack) {
    // libDir is expected to name this folder, beside /prog. No Web Images folder is made here, yet
    // its path is expected all the same.
    ASSERT_TRUE(pbase::CreateDir(root + "/Libraries"));
    Touch(root + "/prog/_TechSupp.txt");
    settings->WriteInt("Files", "AutosaveMin", 15);
    settings->WriteInt("Files", "AutosaveWarn", 1);
    settings->WriteInt("Edits", "EnableUndo", 0);
    settings->WriteInt("Files", "DataPathNoChg", 1);
    settings->WriteInt("Spelling", "Lex", 0x8003);
    // Dict2 without a Dict1: the key's number less one is the index in userDicts, so slot 0 stays
    // null.
    settings->WriteString("Spelling", "Dict2", "mine.dic");
    Start();
    App_GetOptions()->flags |= 0x50000; // the high bits stay
    Script s;                           // nothing may be shown
    EXPECT_EQ(App_LoadStartupSettings(nullptr), 1);
    const APP_OPTIONS* o = App_GetOptions();
    EXPECT_EQ(std::string(App_GetProgDir()), root + "/prog/");
    EXPECT_EQ(std::string(App_GetWebImagesDir()), root + "/Web Images/");
    EXPECT_EQ(std::string(App_GetDataDir()), root + "/docs/Zentriq Projects/");
    EXPECT_EQ(std::string(o->libDir), root + "/Libraries/");
    EXPECT_STREQ(o->libFilesDir, "");
    EXPECT_EQ(settings->GetString("Files", "DataPath4"), root + "/docs/Zentriq Projects/");
    // The autosave minutes start at bit 6: 15 << 6 is 0x3C0. The 0x50000 set by hand above has to
    // survive the load.
    EXPECT_EQ(o->flags, 0x50000u | 0x000Bu | (15u << 6) | 0x1000u | 0x4000u);
    EXPECT_EQ(o->spellLex, 0x8003);
    EXPECT_EQ(o->spellOptions, 0x80000000u);
    EXPECT_EQ(o->userDicts[0], nullptr);
    ASSERT_NE(o->userDicts[1], nullptr);
    EXPECT_STREQ(o->userDicts[1], "mine.dic");
    EXPECT_TRUE(App_HasTechSupport());
    EXPECT_FALSE(App_HasHostingExt());
    // The samples are copied read-only when the Samples folder is made, and
    // only then.
    const std::string copy = root + "/docs/Zentriq Projects/Samples/Sample.zqp";
    ASSERT_TRUE(pbase::FileExists(copy));
    EXPECT_TRUE(pbase::GetAttributes(copy) & pbase::kAttrReadOnly);
    ASSERT_TRUE(pbase::SetReadOnly(copy, false));
    ASSERT_TRUE(pbase::DeleteFile(copy));
    // With the stored path gone the folders are worked out again. The Samples folder still stands,
    // so the deleted copy must not come back.
    settings->DeleteKey("Files", "DataPath4");
    char data[APP_DIR_LEN];
    App_GetUserFolders(data, nullptr, nullptr);
    EXPECT_FALSE(pbase::FileExists(copy));
    EXPECT_EQ(s.Shown().size(), 0u);
}

TEST_F(AppGlobTest, DataFolderFallsBackToMySurveysThenTheBaseFolder) {
    Touch(root + "/afile");
    // A path below an ordinary file cannot become a folder whatever the user's rights, so this
    // fails for root too.
    env.documentsFolder = root + "/afile/docs"; // cannot be made
    App_SetEnv(&env);
    Start();
    ASSERT_EQ(App_LoadStartupSettings(nullptr), 1);
    EXPECT_EQ(std::string(App_GetDataDir()), root + "/");
    EXPECT_STREQ(App_GetOptions()->libDir, "");
    // The fallback is not stored, so the next call searches afresh and takes My Surveys, once it
    // exists, before the base folder.
    EXPECT_EQ(settings->GetString("Files", "DataPath4"), "");
    ASSERT_TRUE(pbase::CreateDir(root + "/My Surveys"));
    char data[APP_DIR_LEN];
    App_GetUserFolders(data, nullptr, nullptr);
    EXPECT_EQ(std::string(data), root + "/My Surveys/");
}

TEST_F(AppGlobTest, MissingFontsStopTheStartAndNameTheStyles) {
    struct Case {
        uint16_t missing;
        int trueType;
        const char* found;
    };
    // The masks follow StyleInstalled: 0x0008 is bit 3, Times bold italic; 0x0C10 is bits 4, 10
    // and 11, plain Arial, Courier italic and Courier bold italic. The last case sets all twelve
    // bits with a TrueType count of zero and gets a phrase of its own instead of twelve names.
    const Case cases[] = {
        {0x0008, 40, "Times Bold Italic missing."},
        {0x0C10, 40, "Arial, Courier Italic, Courier Bold Italic missing."},
        {0x0FFF, 0, "no TrueType fonts available."},
    };
    Start();
    for (const Case& c : cases) {
        g_missing = c.missing;
        g_trueType = c.trueType;
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(App_LoadStartupSettings(nullptr), 0);
        EXPECT_EQ(
            s.Last().text,
            std::string("Zentriq needs the set of Twelve Times New Roman, Arial and Courier "
                        "New TrueType fonts, but found ") +
                c.found +
                "\r\r\nUse the Windows Control Panel Fonts to install, then restart Zentriq.");
        EXPECT_EQ(s.Last().caption, "Fonts");
        EXPECT_EQ(s.Last().icon, 0x30);
    }
    EXPECT_STREQ(App_GetDataDir(), ""); // the start ended before the folders
}

TEST_F(AppGlobTest, InternalErrorListsThirteenCodes) {
    Start();
    MORVELL_UTIL* u = App_GetUtil();
    // Two more reports than the box lists: sources 0x0100 to 0x010C appear, and the last two
    // become the dots. 0xD011 is shown as 0x5011, without its top bit; entries with 0xD004 show
    // their source alone.
    for (int i = 0; i < 15; ++i)
        u->_ErrStat_report(uint16_t(0x0100 + i), i == 0 ? 0xD011 : 0xD004);
    Script s;
    s.MsgBox(pui::kIdOk);
    App_ShowInternalError("Zentriq");
    const std::string text = s.Last().text;
    EXPECT_EQ(s.Last().caption, "Internal Error");
    EXPECT_EQ(s.Last().icon, 0x10);
    const std::string head = "Zentriq encountered an internal error from which it could not "
                             "recover.\r\nThe following codes may be useful for Technical Support "
                             "to diagnose the problem:\r\n"
                             "\r\n      0x0100-0x5011"
                             "\r\n      0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106"
                             ",\r\n      0x0107, 0x0108, 0x0109, 0x010A, 0x010B, 0x010C, ..."
                             "\r\n      ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(App_GetBuildText()), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nUse Alt-Print Screen to copy this message and paste it into "
                        "Word to record it for Support.\r\n"),
              std::string::npos);
    EXPECT_EQ(u->ErrStat_HowMany(), 15); // not cleared
}

// The last argument of Edit_Remind says whether to remember the reminder. With 0 the box comes
// back on the next call; with 1 the next call returns the reminder's own bit, 64 here, instead of
// a button. A reminder without text also returns its bit unshown, and null options give 0, so the
// first six calls show three boxes.
TEST_F(AppGlobTest, RemindersComeOncePerRunWhenAsked) {
    Start();
    APP_OPTIONS* o = App_GetOptions();
    Script s;
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    EXPECT_EQ(Edit_Remind(o, 16, nullptr, 0), pui::kIdOk);
    EXPECT_EQ(Edit_Remind(o, 16, nullptr, 0), pui::kIdOk); // shown again
    EXPECT_EQ(s.Last().text, "Cannot edit, cut or delete certain built-in scales.");
    EXPECT_EQ(s.Last().caption, "Edit Reminder");
    EXPECT_EQ(Edit_Remind(o, 64, nullptr, 1), pui::kIdOk);
    EXPECT_EQ(s.Last().caption, "Import");
    EXPECT_EQ(Edit_Remind(o, 64, nullptr, 1), 64); // remembered
    EXPECT_EQ(Edit_Remind(o, 8, nullptr, 1), 8);   // no text
    EXPECT_EQ(Edit_Remind(nullptr, 1, nullptr, 1), 0);
    EXPECT_EQ(s.Shown().size(), 3u);

    // Cancel refuses the copy with 0, yet the question counts as asked: the second call returns 1
    // without a box.
    s.MsgBox(pui::kIdCancel);
    EXPECT_EQ(Edit_RemindObjCopy(o, 1, nullptr), 0);
    EXPECT_EQ(s.Last().caption, "Copy");
    EXPECT_EQ(Edit_RemindObjCopy(o, 1, nullptr), 1); // asked once
    EXPECT_EQ(s.Shown().size(), 4u);
}

TEST_F(AppGlobTest, HelpOpensAnInstalledTopicOrSaysHelpIsNotInstalled) {
    Start();
    ASSERT_EQ(App_LoadStartupSettings(nullptr), 1);
    ASSERT_TRUE(pbase::CreateDir(root + "/prog/Help/Zentriq4", true));
    Touch(root + "/prog/Help/Zentriq4/140.htm");
    App_HelpTopic(140);
    EXPECT_EQ(g_opened, std::vector<std::string>{root + "/prog/Help/Zentriq4/140.htm"});
    // Made after topic 140, which opens its page through the hook. The two answers are for topic
    // 141 and page 7, neither of which may add to g_opened.
    Script s;
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    App_HelpTopic(141);
    EXPECT_EQ(s.Last().text, "Help on this Zentriq topic is not available.\r\n\r\nHelp is not "
                             "installed with this program (topic 141).");
    EXPECT_EQ(s.Last().caption, "Help");
    App_HelpPage(7);
    EXPECT_EQ(s.Last().text.substr(0, 46), "Help on this Zentriq 5 topic is not available.");
    EXPECT_EQ(g_opened.size(), 1u);
}

} // namespace
