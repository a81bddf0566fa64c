// The older-format configuration file (head, forwarded questions, page
// lines, checks) and the publish log head.
#include "questionnaire/calendar.h"
#include "web30_fixture.h"

namespace {

// Builds small surveys in memory, runs the older-format writers on them and compares the text they
// produce, as a whole or by fragments. The head writer fills a set of forwarded questions that the
// page writer then receives, so the tests take the head before the pages; page calls also add to a
// log that is read back as text. A second fixture does the same for the head of the publish log.
// Within a test, modes, texts and flags set on the survey stay in force for later calls, so the
// order of the steps matters.
class Config30 : public Web30Test {
protected:
    void SetUp() override {
        Web30Test::SetUp();
        // Two-digit question numbers give the Q01 style in the expected text; NextPageRules
        // switches to three digits and expects Q004.
        WebSet_SetDigits(web, 2, 2, 0);
        log.Initialize(0);
    }
    void TearDown() override {
        log.DeAlloc();
        Web30Test::TearDown();
    }
    // Clears the forwarded set and deletes the file of an earlier call first, so "-" means that
    // this call made no file. The return code is not checked here; a test that cares passes
    // result.
    std::string Head(int* result = nullptr) {
        std::memset(forwarded, 0, sizeof forwarded);
        const std::string path = dir + "c.cfg";
        std::filesystem::remove(path);
        WEB_OUT* out = nullptr;
        // The head writer is given a path and a null output, which it sets itself. The close below
        // also runs after a refusal and must still return 0.
        const int rc = Web_WriteConfigHead30(web, path.c_str(), &out, forwarded);
        if (result) *result = rc;
        EXPECT_EQ(WebOut_Close(&out), 0);
        return std::filesystem::exists(path) ? ReadFile(path) : "-";
    }
    // The lines of page k (the forwarded set of the last head).
    std::string Page(int k, int* result = nullptr) {
        const std::string path = dir + "p.cfg";
        WEB_OUT* out = nullptr;
        // The page writer needs an output that is already open. The whole-text comparisons of
        // repeated pages rely on each open starting from an empty file.
        EXPECT_EQ(WebOut_Open(path.c_str(), &out), 0);
        const int rc = Web_WriteConfigPage30(web, out, k, &log, forwarded);
        if (result) *result = rc;
        EXPECT_EQ(WebOut_Close(&out), 0);
        return ReadFile(path);
    }
    std::string LogText() {
        const char* t = log.GetTxt(0);
        return t ? t : "";
    }
    // n pages of one written question each; the question numbers.
    std::vector<int> OnePerPage(int n) {
        // Only the first tile stays on the current page and each later one starts a new page, so
        // in a fresh survey tile k is on page k.
        const int s = AddScale(SC_WRITTEN);
        std::vector<int> q;
        for (int i = 0; i < n; ++i) {
            q.push_back(AddQ(s, "Q"));
            Add(QstTile(q.back(), ENTRY_WRITE_IN), i > 0);
        }
        return q;
    }
    // Clears bits 2 to 4 of rankFlags and keeps the others. With 2 ranks the grid test then
    // expects "2,NO_SKIPS,NO_TIES".
    int RankScale(int ranks) {
        const int n = AddScale(SC_RANK);
        Scale_SetRankCount(Sc(n), ranks);
        Sc(n)->rankFlags &= ~0x1Cu;
        return n;
    }
    // Makes a writable copy through ShoStrCpy, as the fixture does for the password text, so that
    // a scale can hold it in its pattern field.
    static char* Dup(const char* text) {
        char* t = nullptr;
        Util().ShoStrCpy(&t, text);
        return t;
    }

    uint8_t forwarded[WEB30_QSET_SIZE] = {};
    VSTR log{};
};

TEST_F(Config30, HeadOfEachVariant) {
    OnePerPage(1);
    // Comparing the whole text fixes the order of the keys and the blank lines. The fixture fills
    // notice 11 with a done address, yet no Done_Goto appears until its flag is set.
    const std::string minimal =
        "Survey_Name\tStaff Survey\r\nComment\tFrom project /surveys/Survey.zq5\r\nComment\tFor "
        "perl Scripting\r\n\r\nCfg_Err_Msg\tServer problem\r\nRevision\tp1b\r\nContent_Dir\tD:\\web"
        "\\svy\r\nContent_URL\thttp://www.example.com/svy/\r\n\r\nProj_Admin_Pwd\tAdm1nPw\r\n"
        "Ans_Err_Msg\tPlease correct your answers\r\n";
    EXPECT_EQ(Head(), minimal);
    // Without the optional texts the minimal head remains.
    Texts({{8, ""}, {10, ""}, {12, ""}});
    // Empty notices 8, 10 and 12 drop Ans_Err_Msg, Content_URL and Proj_Admin_Pwd, key included,
    // and the blank line after Content_URL goes too.
    EXPECT_EQ(Head(), "Survey_Name\tStaff Survey\r\nComment\tFrom project /surveys/Survey.zq5\r\n"
                      "Comment\tFor perl Scripting\r\n\r\nCfg_Err_Msg\tServer problem\r\nRevision\t"
                      "p1b\r\nContent_Dir\tD:\\web\\svy\r\n");
    Texts(
        {{8, "Please correct your answers"}, {10, "http://www.example.com/svy/"}, {12, "Adm1nPw"}});
    web->flagsA |= WEB30_A_DONE_GOTO;
    EXPECT_TRUE(
        Has(Head(), "\r\n\r\nDone_Goto\thttp://www.example.com/done.htm\r\nProj_Admin_Pwd"));
    // A hosted survey gets placeholders for the content folder and the admin password. Content_URL
    // is left out with its blank line, so Done_Goto, still switched on from above, directly
    // follows Content_Dir.
    Mode(6, 1);
    const std::string hosted = Head();
    EXPECT_TRUE(Has(hosted, "For ASP Scripting\r\n\r\nCfg_Err_Msg\tServer problem\r\nRevision\t"
                            "D1O\r\nContent_Dir\t_KV_CONTDIR_\r\nDone_Goto\t"));
    EXPECT_TRUE(Has(hosted, "Proj_Admin_Pwd\t_KV_ADMINPWD_\r\n"));
    EXPECT_FALSE(Has(hosted, "Content_URL"));
    Mode(4);
    EXPECT_TRUE(Has(Head(), "Revision\tA1B\r\n"));
}

// Each setting is one line of key, tab and value, so a line break kept inside a value would begin
// a new setting. Breaks and tabs are dropped, not turned into spaces: "Staff\r\n\tSurvey" becomes
// "StaffSurvey". In the password a quote is also doubled, so a"b, tab, c is written as a""bc.
TEST_F(Config30, ValuesCannotStartLinesOfTheirOwn) {
    OnePerPage(1);
    Texts({{5, "Staff\r\n\tSurvey"}, {9, "Line one\r\nRevision\tX"}});
    Password(1, "a\"b\tc");
    const std::string head = Head();
    EXPECT_TRUE(Has(head, "Survey_Name\tStaffSurvey\r\n"));
    EXPECT_TRUE(Has(head, "Cfg_Err_Msg\tLine oneRevisionX\r\n"));
    EXPECT_TRUE(Has(head, "Pwd_Fixed\tQ01=\"a\"\"bc\"\r\n"));
    // Only the real Revision line may remain, although the error message also contained one.
    EXPECT_EQ(Count(head, "\r\nRevision\t"), 1u);
}

TEST_F(Config30, PasswordTests) {
    OnePerPage(2);
    // A fixed value is written in the line itself. A list file is written by its last path part,
    // with either kind of slash, and gets ONCE unless reuse is allowed. Only the file variants
    // also forward the question.
    struct {
        uint32_t flags;
        const char* value;
        bool reuse;
        std::string line;
        bool forwarded;
    } cases[] = {
        {0, "Secret7", false, "Pwd_Fixed\tQ01=\"Secret7\"\r\n", false},
        {PWD_NO_CASE, "Secret7", false, "Pwd_Fixed\tQ01=\"Secret7\",TOUPPER\r\n", false},
        {PWD_FROM_FILE, "/lists/codes.txt", false, "Pwd_File\tQ01=\"codes.txt\" ONCE\r\n", true},
        {PWD_FROM_FILE, "C:\\lists\\codes.txt", true, "Pwd_File\tQ01=\"codes.txt\"\r\n", true},
    };
    for (const auto& c : cases) {
        Password(1, c.value, c.flags);
        // The reuse bit is set or cleared for each case, so no case inherits it from the one
        // before.
        web->flagsA = c.reuse ? web->flagsA | WEB30_A_PWD_REUSE : web->flagsA & ~WEB30_A_PWD_REUSE;
        const std::string head = Head();
        EXPECT_TRUE(Has(head, "Proj_Admin_Pwd\tAdm1nPw\r\nPwd_Invalid_Msg\tBad password\r\n"
                              "Pwd_Used_Msg\tPassword used\r\n" +
                                  c.line + "Ans_Err_Msg"))
            << head;
        EXPECT_EQ(Has(head, "Forward_Ans\tQ01, \r\n"), c.forwarded) << c.line;
    }
    // Without its flag the test is off.
    web->flagsA &= ~WEB30_A_CARRY_PWD;
    // The store still holds an active password test here; clearing the survey's own flag is enough
    // to drop the Pwd_ lines.
    EXPECT_FALSE(Has(Head(), "Pwd_"));
    // A password test without a question is refused; no file is made.
    Password(0, "Secret7");
    int rc = 0;
    // Password above has set the carry flag again, so the refusal comes from question 0 and not
    // from a switched-off test.
    EXPECT_EQ(Head(&rc), "-");
    EXPECT_EQ(rc, 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0x52B4, 0xD011));
    Clear();
}

TEST_F(Config30, SkipsForwardAnswersAskedOnEarlierPages) {
    // Tiles 1 and 2 on page 1, tile 3 on page 2.
    const std::vector<int> q = OnePerPage(1);
    const int s = AddScale(SC_WRITTEN);
    const int q2 = AddQ(s, "Two"), q3 = AddQ(s, "Three");
    Add(QstTile(q2, ENTRY_WRITE_IN));
    Add(QstTile(q3, ENTRY_WRITE_IN), true);
    // What counts is the page of the source tile against the page of the question. Tile 2 shares
    // page 1 with Q01, so that answer is at hand; tile 3 is on page 2, so Q01 has to be carried
    // there.
    struct {
        int type, source, question;
        std::string forward;
    } cases[] = {
        {SKIP_TYPE_SKIP, 2, q[0], ""},                       // asked on the source's page
        {SKIP_TYPE_SKIP, 3, q[0], "Forward_Ans\tQ01, \r\n"}, // asked on an earlier page
        {SKIP_TYPE_SKIP, 3, 0, ""},                          // no question: nothing to carry
        {SKIP_TYPE_BRANCH, 2, q2, "Forward_Ans\tQ02, \r\n"}, // branches always carry
    };
    for (const auto& c : cases) {
        // Each case must stand alone, so the previous record is freed first. The record of the
        // last case stays for the check after the loop.
        Skip_FreeAll(paged.body);
        // The same three numbers serve both types. A branch reads one triple, answer 1 to tiles 3
        // through 3; a skip has count 3 / 2 = 1, reads the pair 1 to 3 and leaves the last number
        // unused.
        SkipFromTile(c.type, c.source, c.question, 3, {1, 3, 3});
        const std::string head = Head();
        if (c.forward.empty()) {
            EXPECT_FALSE(Has(head, "Forward_Ans")) << c.source << "/" << c.question;
        } else {
            EXPECT_TRUE(Has(head, c.forward)) << c.source << "/" << c.question;
        }
        // The lowest bit stays clear in all four cases, both when the skip has question 0 and when
        // the line lists Q01.
        EXPECT_FALSE(forwarded[0] & 1);
    }
    // Per-question flags forward too, in ascending order.
    QFlags(q3, 1);
    // Q02 comes from the branch left by the last case, Q03 from its flag.
    EXPECT_TRUE(Has(Head(), "Forward_Ans\tQ02, Q03, \r\n"));
}

TEST_F(Config30, NextPageRules) {
    // Five pages of one question each, 3-digit question numbers.
    const std::vector<int> q = OnePerPage(5);
    WebSet_SetDigits(web, 3, 3, 0);
    Texts({{1, "survey"}});
    // Tile and page numbers agree here, so on Q004 answer 1 leads to page 3 and answer 2 to page
    // 4. The rule for page 2 starts with the default, page 3, then names the question and the two
    // jumps.
    SkipFromTile(SKIP_TYPE_SKIP, 2, q[3], 0, {1, 3, 2, 4});
    Head();
    EXPECT_EQ(Page(2), "\r\nSurvey_Page_2\tsurvey_2.htm\r\nNext_From_2\t3, Q004, 1=3, 2=4, \r\n");
    // Reaching the last page ends the survey unless the last page has a form.
    EXPECT_EQ(Page(4), "\r\nSurvey_Page_4\tsurvey_4.htm\r\nNext_From_4\t-5\r\n");
    EXPECT_EQ(Page(5), "\r\nSurvey_Page_5\tsurvey_5.htm\r\nNext_From_5\t0\r\n");
    web->flagsA |= WEB30_A_DONE_GOTO;
    EXPECT_EQ(Page(4), "\r\nSurvey_Page_4\tsurvey_4.htm\r\nNext_From_4\t5\r\n");
    web->flagsA &= ~WEB30_A_DONE_GOTO;

    // A branch from page 1 rejoining at page 5: answer 1 takes pages 2 and
    // 3, answer 2 page 4. Entries ending on or before the current page are
    // left out, and with none left the rule text goes.
    Skip_FreeAll(paged.body);
    SkipFromTile(SKIP_TYPE_BRANCH, 1, q[0], 5, {1, 2, 3, 2, 4, 4});
    // The leading -5 is the page where the branch rejoins, negative because it is the last. An
    // entry names the next page of its range: answer 1 covers pages 2 to 3 and reads 1=2 from page
    // 1, 1=3 from page 2 and nothing from page 3. Answer 2 reads 2=4 until page 4 is reached.
    const std::pair<int, std::string> rules[] = {
        {1, "Next_From_1\t-5, Q001, 1=2, 2=4, \r\n"},
        {2, "Next_From_2\t-5, Q001, 1=3, 2=4, \r\n"},
        {3, "Next_From_3\t-5, Q001, 2=4, \r\n"},
        {4, "Next_From_4\t-5\r\n"},
    };
    for (const auto& [k, rule] : rules)
        EXPECT_TRUE(Has(Page(k), rule)) << k << ": " << Page(k);
}

// Four questions share a scale of 2 ranks, and the expected groups pair consecutive cells: Q01
// with Q02, Q03 with Q04.
TEST_F(Config30, ForcedRankingColumnsOfAGrid) {
    const int s = RankScale(2);
    std::vector<int16_t> cells;
    for (int i = 0; i < 4; ++i) {
        cells.push_back(int16_t(AddQ(s, "Rank")));
        Qst_SetRptLabel(Qst_Get(store, cells.back()), "Rank", 0);
        QFlags(cells.back(), 4);
    }
    const int g = AddGrid(2, 2, cells);
    Add(GridTile(g, {0, 1, 2}, {0, 1, 2}, ENTRY_CHECKBOXES));
    // Q03 is the first question of the second group, and its text becomes the message of that
    // whole group. The first group has no text and gets the standard one.
    QText(&web->questionTexts2, 3, "Rank each once");
    Head();
    const std::string lines = Page(1);
    EXPECT_TRUE(Has(lines, "Force_Rank_1\t\"Q01,Q02\"=\"2,NO_SKIPS,NO_TIES\" Msg=\"Does not meet "
                           "forced ranking rules because _ERR_DETAIL\",\r\n \t\"Q03,Q04\"=\"2,"
                           "NO_SKIPS,NO_TIES\" Msg=\"Rank each once\",\r\n"))
        << lines;
    // The log lists a group under its first question. A missing text leaves Warning empty here,
    // although the configuration line carries the standard message.
    EXPECT_TRUE(Has(LogText(), "    Q1: Rank\r\n        Has answer test on Force Rank\r\n"
                               "            Warning: \r\n    Q3: Rank\r\n        Has answer test "
                               "on Force Rank\r\n            Warning: Rank each once\r\n"))
        << LogText();
}

TEST_F(Config30, MustAnswerAndAnswerTests) {
    const int multi = CheckScale(3, false, false, true);
    const int email = AddScale(SC_WRITTEN), pin4 = AddScale(SC_WRITTEN), zip = AddScale(SC_WRITTEN);
    // The value stored from bit 11 of the scale flags selects the test: 1 gives Test_EMail, 2
    // gives Test_PIN with "4", and 4 gives Test_ZipPostal. The pattern and number tests below come
    // from the pattern field and the scale type.
    Sc(email)->flags |= 1u << 11;
    Sc(pin4)->flags |= 2u << 11;
    Sc(zip)->flags |= 4u << 11;
    const int patt = AddScale(SC_WRITTEN);
    Sc(patt)->pattern = Dup("99");
    const int number = AddScale(SC_NUMBERS);
    const int qm = AddQ(multi, "Pick"), qe = AddQ(email, "Mail"), qp = AddQ(pin4, "Pin"),
              qz = AddQ(zip, "Zip"), qt = AddQ(patt, "Code"), qn = AddQ(number, "Count");
    Qst_Get(store, qm)->minAns = 2;
    for (const auto& [q, label] : {std::pair{qm, "Pick"}, {qe, "Mail"}, {qt, "Code"}})
        Qst_SetRptLabel(Qst_Get(store, q), label, 0);
    for (int q : {qm, qe, qp, qz, qt, qn})
        Add(QstTile(q, q == qm ? ENTRY_CHECKBOXES : ENTRY_WRITE_IN));
    // Bit 1 asks for an answer and bit 2 for an answer test, so Q01 must appear under Must_Ans and
    // the other five under the Test_ keys.
    QFlags(qm, 2);
    for (int q : {qe, qp, qz, qt, qn})
        QFlags(q, 4);
    QText(&web->questionTexts2, qe, "Not an address");
    Head();
    const std::string lines = Page(1);
    // Lines are ordered by kind of test and not by question, so Q06 comes before Q04. Only Q02 has
    // a text of its own; the others fall back to "Answer problem".
    EXPECT_TRUE(Has(lines, "Test_EMail_1\tQ02=\"\" Msg=\"Not an address\",\r\n"
                           "Test_PIN_1\tQ03=\"4\" Msg=\"Answer problem\",\r\n"
                           "Test_Number_1\tQ06=\"\" Msg=\"Answer problem\",\r\n"
                           "Test_ZipPostal_1\tQ04=\"\" Msg=\"Answer problem\",\r\n"
                           "Test_Patt_1\tQ05=\"m/^\\s*"))
        << lines;
    EXPECT_TRUE(Has(lines, "Must_Ans_1\tQ01=\"2,0\" Msg=\"Answer(s) required\",\r\n")) << lines;
    const std::string l = LogText();
    EXPECT_TRUE(Has(l, "    Q1: Pick\r\n        Must have at least 2 answers\r\n            "
                       "Warning: \r\n"))
        << l;
    // The log writes question numbers without padding, Q2 where the configuration has Q02.
    EXPECT_TRUE(Has(l, "    Q2: Mail\r\n        Has answer test on e-mail\r\n            Warning: "
                       "Not an address\r\n"));
    EXPECT_TRUE(Has(l, "    Q5: Code\r\n        Has answer test on Pattern\r\n"));
}

// The questions carry no flags, so nothing follows the page line. The head writer is not given the
// log and adds nothing to it.
TEST_F(Config30, APageWithoutChecksLogsOnlyItsLine) {
    OnePerPage(2);
    Head();
    Page(1);
    EXPECT_EQ(LogText(), "\r\n    Output Page 1\r\n");
}

class Log30 : public Web30Test {
protected:
    void SetUp() override {
        Web30Test::SetUp();
        SmallSurvey();
        log.Initialize(0);
    }
    void TearDown() override {
        log.DeAlloc();
        Web30Test::TearDown();
    }
    // Starts a fresh log each time, so that the checks for absent text see this head alone and not
    // one of an earlier mode. SetUp has already initialized the log that the first call frees.
    std::string Head() {
        log.DeAlloc();
        log.Initialize(0);
        Web_LogHead30(web, &log);
        const char* t = log.GetTxt(0);
        return t ? t : "";
    }
    VSTR log{};
};

// The added separators follow the kind already used inside the text: slashes for surveys/acme,
// backslashes for surveys\acme.
TEST_F(Log30, PerlSubDirectoryBetweenItsSeparators) {
    const std::pair<const char*, const char*> cases[] = {
        {"surveys/acme", "   Project Sub-Directory: /surveys/acme/\r\n\r\n"},
        {"surveys\\acme", "   Project Sub-Directory: \\surveys\\acme\\\r\n\r\n"},
    };
    for (const auto& [sub, line] : cases) {
        Texts({{3, sub}});
        EXPECT_TRUE(Has(Head(), line)) << sub;
    }
}

TEST_F(Log30, ServerPreparationOfEachVariant) {
    // Short fragments such as "Directory" or "PROJECT" rule out whole sections at once. The hosted
    // head still has a "Done goto URL", so the missing content address has to be excluded by its
    // full text.
    struct {
        int mode, hosting;
        std::vector<std::string> has, hasNot;
    } cases[] = {
        {3,
         0,
         {"   Test Installation: http://www.example.com/cgi-bin/wexc_p1b.pl?test_project_install="
          "TlvvRgmrNxn&P2=surveys/acme/svy\r\n\r\n",
          "   Make New SDH Files: "
          "http://www.example.com/cgi-bin/wexc_p1b.pl?new_sdh_set=********&P2="
          "surveys/acme/svy\r\n\r\n"},
         {"PROJECT ADMINISTRATION"}},
        {6,
         0,
         {"Requires _D1O Wexform libraries.", "   Project Data Directory: D:\\data\\svy\r\n\r\n",
          "   Library Directory: /wxlib/\r\n\r\n",
          "prepare the server data files:\r\n\r\n      "
          "http://www.example.com/svy/svy_Admin.asp\r\n"},
         {"Script URL", "Sub-Directory", "PROJECT MANAGEMENT"}},
        {6,
         1,
         {"SERVER SETTINGS:\r\n\r\n   Kestrova project\r\n\r\n   Survey Name: Staff Survey\r\n\r\n"
          "   Base Filename: svy\r\n\r\n   Done goto URL: "},
         {"Directory", "URL: http://www.example.com/svy/", "Script URL", "Password:", "PROJECT"}},
    };
    for (const auto& c : cases) {
        Mode(c.mode, c.hosting);
        const std::string text = Head();
        for (const std::string& h : c.has)
            EXPECT_TRUE(Has(text, h)) << c.mode << "/" << c.hosting << ": " << h << "\n" << text;
        for (const std::string& h : c.hasNot)
            EXPECT_FALSE(Has(text, h)) << c.mode << "/" << c.hosting << ": " << h;
    }
}

TEST_F(Log30, PasswordsNeverReachTheLog) {
    for (int mode : {3, 4}) {
        Mode(mode);
        Password(1, "Secret7", PWD_NO_CASE);
        std::string text = Head();
        EXPECT_TRUE(Has(text, "       On the non-case-sensitive fixed value = ********\r\n"));
        Password(1, "/lists/codes.txt", PWD_FROM_FILE);
        // Both heads are joined so that the two checks at the end cover the fixed value and the
        // list file together. The log shows the full path of the list, while the configuration
        // keeps only the file name.
        text += Head();
        EXPECT_TRUE(Has(text, "       On one-time-use file /lists/codes.txt\r\n"));
        EXPECT_FALSE(Has(text, "Secret7"));
        EXPECT_FALSE(Has(text, "Adm1nPw"));
    }
    // Without a password test.
    web->flagsA &= ~WEB30_A_CARRY_PWD;
    // With the test off, the warning messages begin with the answer errors, and no password
    // message comes before them.
    const std::string text = Head();
    EXPECT_TRUE(Has(text, "PASSWORD ACCESS TEST:\r\n\r\n   None\r\n\r\nWARNING MESSAGES:\r\n\r\n"
                          "   Answer Errors Found:"));
}

// ServerPreparationOfEachVariant leaves this setting unwritten and expects a different token in
// the same place.
TEST_F(Log30, TestInstallationTokenIsASetting) {
    settings->WriteString("Web30", "TestToken", "Zx9Token");
    EXPECT_TRUE(Has(Head(), "?test_project_install=Zx9Token&P2="));
}

} // namespace
