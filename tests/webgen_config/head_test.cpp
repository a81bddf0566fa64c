// The head of the survey configuration file: respondent management, the
// embedded launch, the go-to values, the login lines by method and the
// failures of the head.
#include <cstdio>
#include <fstream>
#include <string>

#include "config_fixture.h"
#include "webgen/web_userfiles.h"
#include "webgen/web_cfgint.h"

namespace {

// Builds the field name the lines are compared with: question 2 on scale 1 with "W" gives
// "Q0002S001W".
std::string InName(int q, int scale, const char* kind) {
    char b[32];
    std::snprintf(b, sizeof b, "Q%04dS%03d%s", q, scale, kind);
    return b;
}

// The tests change a few bits or the login, call Head and compare the lines as they stand next to
// each other. The expected texts therefore run across line ends, which also proves that no further
// line was written between them.
class ConfigHead : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        written = WrittenScale();
        q1 = Q(written);
        q2 = Q(written);
        q3 = Q(written);
        // The method asks for no login data, so the head succeeds until a test picks another one.
        Method(web->login, 1);
    }
    int written = 0, q1 = 0, q2 = 0, q3 = 0;
};

TEST_F(ConfigHead, RespondentManagementAndTheCookieLine) {
    struct Case {
        uint32_t loginBits, flagsA, flagsB, flagsD;
        const char* want;
    };
    // The popup word follows bits 26 to 28 of flagsB: 0 is WITHMENU, 1 NONE and 3 MENULESS. Bit 2
    // of flagsD adds an ON_QNP word, which is ON_QNP_FAIL in the case with bit 31 of flagsB set
    // and ON_QNP_NEWSVY in the one without.
    const Case cases[] = {
        {0, 0, 0, 0, "Respondent_Mgmt\tRID_NONE\r\nPopup_Window\tWITHMENU\r\n"},
        {0, 1u << 27, 0, 0,
         "Respondent_Mgmt\tRID_NONE\r\nCookie_Weeks\t52\r\nPopup_Window\tWITHMENU\r\n"},
        {1u << 20, 0, 1u << 31, 1u << 2,
         "Respondent_Mgmt\tRID_NONE EASY_RETURN ON_QNP_FAIL\r\nPopup_Window\tWITHMENU\r\n"},
        {0, 0, 1u << 26, 1u << 2,
         "Respondent_Mgmt\tRID_NONE ON_QNP_NEWSVY\r\nPopup_Window\tNONE\r\n"},
        {0, 0, 3u << 26, 0, "Respondent_Mgmt\tRID_NONE\r\nPopup_Window\tMENULESS\r\n"},
    };
    // Kept so that each case adds its bits to the same starting flags and not to those of the case
    // before.
    const uint32_t login = web->login->flags;
    for (const Case& c : cases) {
        web->login->flags = login | c.loginBits;
        web->flagsA = c.flagsA;
        // Bits 21 to 25 keep the value the document came with; the case decides all the others.
        web->flagsB = (web->flagsB & (31u << 21)) | c.flagsB;
        web->flagsD = c.flagsD;
        const std::string cfg = Head();
        // Tied to the end of the password line, so the wanted lines must follow it directly.
        EXPECT_NE(cfg.find(std::string("Adm1nPw\r\n") + c.want), std::string::npos)
            << c.want << "\n"
            << cfg;
    }
}

TEST_F(ConfigHead, TheFirstLinesNameTheSurveyAndTheRevision) {
    // The break and the tab vanish without a space in their place, which gives
    // "VisitorSurvey2024".
    Notice(5, "Visitor\r\nSurvey\t2024");
    const std::string cfg = Head();
    EXPECT_EQ(
        cfg.substr(0, cfg.find("Respondent_Mgmt")),
        "Survey_Name\tVisitorSurvey2024\r\nComment: From project \r\nComment: For ASP "
        "Scripting\r\nRevision\tV2A\r\n\r\nContent_URL\thttp://www.example.com/surveys/svy/\r\n\r\n"
        "Content_Dir\tD:\\web\\svy/\r\n\r\nProj_Admin_Pwd\tAdm1nPw\r\n");
    HostedSite();
    const std::string kv = Head();
    // Compared from the revision on, because the lines above it are covered by the first half.
    EXPECT_EQ(
        kv.substr(kv.find("Revision"), kv.find("Respondent_Mgmt") - kv.find("Revision")),
        "Revision\tV2A KV\r\n\r\nContent_URL\t_KV_CONTURL_\r\n\r\nContent_Dir\t_KV_CONTDIR_\r\n\r\n"
        "Proj_Admin_Pwd\t_KV_ADMINPWD_\r\n");
}

TEST_F(ConfigHead, AnEmbeddedLaunchOnlyByFileWithTheLoginOnPageOne) {
    web->flagsD = 0;
    Bits(web->flagsB, 12, 7, 2);
    Bits(web->flagsB, 16, 3, 1);
    web->flagsB |= 1u << 29;
    // Five entries go in and three come out: the one with question 0 and the one with kind 5 are
    // left out. The third shows that a fixed text is quoted, with a"b written as a""b.
    Launch({{q1, 1, ""}, {q2, 2, ""}, {q3, 3, "a\"b"}, {0, 1, ""}, {q1, 5, ""}});
    const std::string cfg = Head();
    EXPECT_NE(cfg.find("Popup_Window\tWITHMENU\r\nEmbedded_Launch\tONLY,FILE,LOGIN_AT_P1, , , ," +
                       InName(q1, written, "W") + "=," + InName(q2, written, "W") + "=!," +
                       InName(q3, written, "W") + "=\"a\"\"b\",\r\n" +
                       "Embedded_Path\t\"D:\\data\\svy\\Embedded\\\"\r\n"),
              std::string::npos)
        << cfg;

    // The options, by URL, login at the launch.
    Bits(web->flagsB, 16, 3, 0);
    web->flagsB &= ~(1u << 29);
    Bits(web->flagsB, 12, 7, 1);
    web->flagsD |= (1u << 3) | (1u << 4) | (1u << 9);
    // Only the count is cleared; the writer then lists no question although the block is still
    // there.
    web->launchCount = 0;
    const std::string url = Head();
    EXPECT_NE(
        url.find("Embedded_Launch\tOPTIONAL,URL,LOGIN_AT_EL,NO_SKPBRCH,NO_JUMP2,EL0_RESUME_OK,\r\n"
                 "\r\nComment"),
        std::string::npos)
        << url;

    // The value 3 in this field is refused, while 1 gave OPTIONAL and 2 ONLY. The code comes back
    // from the head and is also recorded as an error.
    Bits(web->flagsB, 12, 7, 3);
    int rc = 0;
    Head(&rc);
    EXPECT_EQ(rc, 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0x52B4, 0xD011));
    Clear();
}

TEST_F(ConfigHead, GoToValues) {
    // A relative address ending in "?" takes the content URL; one that
    // begins with "?" is dropped from the settings.
    Goto(0, " thanks.htm? ");
    // Has no address before the "?", so there is nothing to go to.
    Goto(1, "?code=1");
    std::string cfg = Head();
    EXPECT_NE(
        cfg.find("Popup_Window\tWITHMENU\r\nCompleted_GoTo\t\"http://www.example.com/surveys/svy/"
                 "thanks.htm\", VIA_URL\r\n\r\nComment"),
        std::string::npos)
        << cfg;
    EXPECT_EQ(cfg.find("Incomplete_GoTo"), std::string::npos);
    // Writing the head changes the document: the unusable address is gone from it, whereas the
    // usable one keeps its blanks and its "?" although the file has neither.
    EXPECT_TRUE(web->incompleteText == nullptr);
    EXPECT_STREQ(web->completeText, " thanks.htm? ");

    // By URL with question 12 and the form's ID; by file, with the fields of
    // the log; the trailing "?" of an absolute address leaves the settings.
    ClearGoto(0);
    // The first address is still set and needed ClearGoto. The incomplete side was emptied by the
    // head, so the next Goto can simply assign it.
    Goto(0, "http://www.example.com/done.asp", {12, -1});
    // Four fields give three words, FPAGES, OFFLINE and Q0003; question numbers are positive and
    // padded to four digits.
    Goto(1, "https://x.example.com/back.asp?", {-4, -11, -12, 3});
    Bits(web->flagsD, 7, 3, 1);
    cfg = Head();
    EXPECT_NE(
        cfg.find(
            "Completed_GoTo\t\"http://www.example.com/done.asp\", VIA_URL,Q0012,FID\r\n"
            "Incomplete_GoTo\t\"https://x.example.com/back.asp\", VIA_FILE,FPAGES,OFFLINE,Q0003\r\n"
            "Embedded_Path\t\"D:\\data\\svy\\Embedded\\\"\r\n"),
        std::string::npos)
        << cfg;
    // The calls below therefore read the shortened address, which is why they show no "?" either.
    EXPECT_STREQ(web->incompleteText, "https://x.example.com/back.asp");
    char v[400];
    // The last argument picks the wording: 1 gives the readable form with spelled-out fields and
    // no quotes, 0 the quoted form of the configuration file.
    ASSERT_EQ(Web_FormatGotoUrl(web, v, sizeof v, 0, 1), 0);
    EXPECT_STREQ(v, "http://www.example.com/done.asp, VIA_URL, Q0012, Form's unique ID");
    ASSERT_EQ(Web_FormatGotoUrl(web, v, sizeof v, 1, 1), 0);
    EXPECT_STREQ(
        v, "https://x.example.com/back.asp, VIA_FILE, Pages Completed, Offline reason, Q0003");

    // A quote inside the address stays inside its value.
    ClearGoto(0);
    // Given without fields, so the value ends after VIA_URL.
    Goto(0, "http://x.example.com/a\"b\r\n.asp");
    ASSERT_EQ(Web_FormatGotoUrl(web, v, sizeof v, 0, 0), 0);
    EXPECT_STREQ(v, "\"http://x.example.com/a\"\"b.asp\", VIA_URL");
}

TEST_F(ConfigHead, LoginLinesByMethod) {
    const std::string pins = dir + "pins/";
    std::filesystem::create_directories(pins);
    {
        // The inner block closes the stream, so the file is on disk before the head reads it. The
        // first line is what sets it apart from notes.txt, which has none like it.
        std::ofstream(pins + "ids.txt")
            << "PIN rev 1,004,004,00000001,\r\n0,0,             ,ABCD,\r\n";
    }
    { std::ofstream(pins + "notes.txt") << "not a PIN file\r\n"; }
    web->login->idQuestion = int16_t(q2);
    web->login->nameQuestion = int16_t(q3);
    const std::string n1 = InName(q1, written, "W"), n2 = InName(q2, written, "W"),
                      n3 = InName(q3, written, "W");

    // Fixed password, compared without case.
    Method(web->login, 2);
    Password(web->login, q1, PWD_NO_CASE, "Open Sesame");
    EXPECT_NE(Head().find("Popup_Window\tWITHMENU\r\nPwd_Fixed\t" + n1 +
                          "=\"Open Sesame\" TOUPPER\r\n\r\nComment"),
              std::string::npos);
    // Server-assigned codes after a password, used once.
    Method(web->login, 6);
    // The codes are marked ONCE as long as WEB_A_REUSE_CODES is not set; the PIN file carries the
    // project's name.
    EXPECT_NE(Head().find("Pin_File\t" + n2 + "=\"svy.pin\" ONCE\r\nPwd_Fixed\t" + n1 +
                          "=\"Open Sesame\" TOUPPER\r\n"),
              std::string::npos);
    // Name and ID pairs from a PIN file of another folder: copied once.
    FreshLogin();
    Password(web->login, q1, PWD_FROM_FILE | PWD_NO_CASE, (pins + "ids.txt").c_str());
    // Set again because the fresh record lost it.
    web->login->nameQuestion = int16_t(q3);
    Method(web->login, 4);
    web->login->flags |= LOGIN_STRICT;
    web->flagsA |= WEB_A_REUSE_CODES;
    EXPECT_NE(Head().find("Pin_File\t" + n1 + "=\"ids.txt\" TOUPPER\r\nPin_Second\t" + n3 +
                          " STRICT\r\n"),
              std::string::npos);
    EXPECT_TRUE(pbase::FileExists(dir + "Project/ids.txt"));
    // Only the bare file name is listed, since the copy lies in the project folder.
    EXPECT_STREQ(projectList, "|ids.txt|");
    Bits(web->login->flags, 17, 3, 2);
    // The new value in bits 17 and 18 takes the place of STRICT. This second head finds the file
    // listed already and must not add it again.
    EXPECT_NE(Head().find("Pin_Second\t" + n3 + " COMBINE\r\n"), std::string::npos);
    EXPECT_STREQ(projectList, "|ids.txt|");
    // A PIN file that is none goes nowhere; the log will say why.
    FreshLogin();
    Password(web->login, q1, PWD_FROM_FILE, (pins + "notes.txt").c_str());
    Method(web->login, 3);
    // Drops notes left by the earlier heads, so that what is taken below comes from the next one.
    Web_ClearFileNotes();
    int rc = 0;
    Head(&rc);
    EXPECT_EQ(rc, 3);
    // The failure names the full path of the source, not that of the copy which was never made.
    EXPECT_EQ(std::string(errName), pins + "notes.txt");
    EXPECT_FALSE(pbase::FileExists(dir + "Project/notes.txt"));
    EXPECT_NE(
        Web_TakeFileNotes().find("Access code PIN file " + pins + "notes.txt is not a .pin file."),
        std::string::npos);
}

TEST_F(ConfigHead, MissingLoginDataEndsTheHead) {
    struct Case {
        int method;
        bool pwdQst, pinFile, idQst;
        int want;
    };
    // Methods 5, 6 and 7 fail without the ID question, 3 and 4 without a PIN file, and 2 without a
    // password. Those are missing data and give 3, whereas methods 0 and 8 are no valid methods
    // and give 0xD005.
    const Case cases[] = {
        {5, true, true, false, 3}, {6, true, true, false, 3},     {7, true, true, false, 3},
        {3, true, false, true, 3}, {4, true, false, true, 3},     {2, false, false, true, 3},
        {3, true, true, true, 0},  {0, true, true, true, 0xD005}, {8, true, true, true, 0xD005},
    };
    for (const Case& c : cases) {
        FreshLogin();
        LOGIN_REC* l = web->login;
        // The PIN file path already points into the project folder. This test creates no such
        // file, and the complete method 3 case still succeeds.
        if (c.pwdQst || c.pinFile)
            Password(l, c.pwdQst ? q1 : 0, c.pinFile ? PWD_FROM_FILE : 0,
                     c.pinFile ? (dir + "Project/ids.txt").c_str() : "abc");
        l->idQuestion = int16_t(c.idQst ? q2 : 0);
        Method(l, c.method);
        // Emptied for each case, as a name left by the previous one would satisfy the check below.
        errName[0] = 0;
        int rc = -1;
        Head(&rc);
        EXPECT_EQ(rc, c.want) << c.method;
        if (c.want == 3) EXPECT_STREQ(errName, "svy.cfg");
        if (c.want == 0xD005) EXPECT_EQ(FirstErr(), std::make_pair(0x52B4, 0xD005));
        Clear();
    }
}

TEST_F(ConfigHead, ReportLoginMessages) {
    LOGIN_REC* a = RptLogin(1, "Managers", "mgr", 2);
    // Text 10 is the message for too few responses and 9 the one for a failed login. A line break
    // in them becomes "&nbsp;<br>", so the value stays on one line. The second login sets neither
    // and gets the standard sentences.
    Text(a, 10, "Too few\r\nso far");
    Text(a, 9, "No login");
    RptLogin(2, "Staff", "staff", 1);
    std::string cfg = Head();
    EXPECT_NE(
        cfg.find("RptUnderMin_Msg_1_0\tToo few&nbsp;<br>so far\r\nRptNoLogin_Msg_1_0\tNo login\r\n"
                 "RptUnderMin_Msg_2_0\tThere are not enough responses yet to generate this "
                 "report, please try again later.\r\nRptNoLogin_Msg_2_0\tThe report login was "
                 "incomplete or not valid.\r\n"),
        std::string::npos)
        << cfg;
    // Each message keeps to 258 characters with its key.
    Text(a, 10, std::string(400, 'x').c_str());
    cfg = Head();
    const size_t at = cfg.find("RptUnderMin_Msg_1_0\t");
    // The key and its tab take 20 characters, so at most 238 of the 400 remain. The lower bound
    // makes sure the text is cut and not dropped.
    EXPECT_LE(cfg.find("\r\n", at) - at, 258u);
    EXPECT_GT(cfg.find("\r\n", at) - at, 250u);

    // An emptied message is an error, unlike one that was never set.
    Text(a, 9, "");
    int rc = 0;
    Head(&rc);
    EXPECT_EQ(rc, 0xD005);
    EXPECT_EQ(FirstErr(), std::make_pair(0x52B4, 0xD005));
    Clear();
}

} // namespace

TEST(ConfigValues, QuotedDoublesQuotesAndDropsLineBreaksAndTabs) {
    // A text of breaks and tabs alone ends up empty, the same as null does. The surrounding quotes
    // aren't part of the result; the writers add them.
    struct {
        const char *text, *quoted;
    } cases[] = {
        {nullptr, ""},      {"", ""},
        {"plain", "plain"}, {"a\"b", "a\"\"b"},
        {"\"", "\"\""},     {"l1\r\nl2\tx", "l1l2x"},
        {"\r\n\t", ""},     {"\"\"x\"", "\"\"\"\"x\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webcfg::Quoted(c.text), c.quoted) << c.quoted;
}
