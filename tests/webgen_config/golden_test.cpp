// Whole configuration files and publish logs of two small surveys, one for
// an own server and one for the hosting service, written in the order a
// publish writes them and compared with golden files byte for byte; the
// passwords of the log; values holding line breaks, tabs and quotes.
#include <fstream>
#include <string>
#include <vector>

#include "config_fixture.h"
#include "project/hdrftr.h"
#include "project/webrpt_help.h"

namespace {

// OwnSurvey or HostedSurvey fills the document, then Publish runs the writers over it and hands
// back both texts. The log member is shared by the writers of one publish and is still readable
// afterwards, before the edits that make the text comparable.
class ConfigGolden : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        log.Initialize(0);
    }
    void TearDown() override {
        // The log is released before the base fixture takes the document down.
        log.DeAlloc();
        ConfigTest::TearDown();
    }

    // The questions a page carries: the login's on page 1, then those of
    // its question and grid tiles (the tile writer's question set).
    std::vector<uint8_t> QuestionSet(int n) {
        // One bit for each question number: question 10 is bit 2 of byte 1. The 251 bytes reach up
        // to question 2007.
        std::vector<uint8_t> set(251, 0);
        const auto add = [&](int q) { set[size_t(q / 8)] |= uint8_t(1u << (q % 8)); };
        int login[3] = {};
        // Only the first page asks for the login, and entries of 0 or less stand for questions the
        // login does not use.
        if (n == 1 && Doc_GetLoginQsts(web, login))
            for (int q : login)
                if (q > 0) add(q);
        const PAGE_ENTRY* e = PageList_GetPage(web->pageList, n);
        // A page with a tile count of 0 runs no round and gives an empty set.
        for (int t = e->firstTile; t < e->firstTile + e->tileCount; ++t) {
            TILE_REF r{};
            Tile_GetRef(paged.body, &r, t, store);
            if (Tile_GetKind(&r) == TILE_KIND_GRID) {
                const GRID_RCD* g = Grid_TileGetGrid(&r);
                // Walks all cells, rows times columns; a null grid ends the loop at once, and
                // cells without a question are passed over.
                for (int c = 0; g && c < g->rows * g->cols; ++c)
                    if (g->matrix[c] > 0) add(g->matrix[c]);
            } else if (int q = Tile_GetQstNum(&r)) {
                // Reached only for a nonzero number, so tiles that carry no question add nothing.
                add(q);
            }
        }
        return set;
    }

    // The publish's configuration file and log, written in the publish's
    // order.
    std::pair<std::string, std::string> Publish(int gridSets, int scaleSets) {
        // The order of the calls is the order of the lines, since the writers append to the same
        // output and log: heads first, then each page followed by its questions, then each report
        // login followed by its reports, and the tail last.
        EXPECT_EQ(Web_WritePublishLogHead31(web, &log, site), 0);
        WEB_OUT* out = nullptr;
        EXPECT_EQ(Web_WriteConfigHead31(web, CfgPath().c_str(), &out, &projectList, errName, site),
                  0);
        for (int n = 1; n <= web->pageList->pages; ++n) {
            // Each page gets a fresh text for its tests, freed before the next page begins.
            VSTR tests{};
            tests.Initialize(0);
            EXPECT_EQ(Web_WriteConfigPage31(web, out, n, &tests, &log), 0);
            tests.DeAlloc();
            const std::vector<uint8_t> set = QuestionSet(n);
            EXPECT_EQ(Web_WriteConfigQuestions31(web, out, n, set.data()), 0);
        }
        int cursor = 0;
        LOGIN_REC* l = nullptr;
        for (int i = 1; i <= WEB_RPT_LOGINS; ++i) {
            // Unused login slots are skipped, and their reports with them.
            if (!(l = web->rptLogins[i - 1])) continue;
            EXPECT_EQ(Web_WriteConfigRptLogin31(web, out, &projectList, errName, i, l), 0);
            // The search starts over for each login. Doc_NextWebRpt moves the cursor to the report
            // it found, and the writer takes it as the report's number.
            cursor = 0;
            WEB_RPT* r = nullptr;
            while (Doc_NextWebRpt(web, &cursor, i, &r))
                EXPECT_EQ(Web_WriteConfigReport31(web, out, cursor, r), 0);
        }
        EXPECT_EQ(
            Web_WriteConfigTail31(web, out, &log, &projectList, errName, site, gridSets, scaleSets),
            0);
        EXPECT_EQ(WebOut_Close(&out), 0);
        std::string text = LogText(log);
        // The log tells when it was written.
        const size_t on = text.find("\r\n   On ");
        // The searched text is 8 characters long, so on + 8 is where the time begins. The search
        // for the line's end starts at on + 2, past the line break that the match itself begins
        // with.
        if (on != std::string::npos)
            text.replace(on + 8, text.find("\r\n", on + 2) - on - 8, "<time>");
        // And where the test folder is.
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>/");
        return {ReadFile(CfgPath()), text};
    }

    // The line breaks in texts 5 and 17 are there on purpose: the survey name, for one, must come
    // out as "VisitorSurvey".
    void Messages() {
        const std::pair<int, const char*> texts[] = {{5, "Visitor\r\nSurvey"},
                                                     {6, "Bad code"},
                                                     {7, "Code used"},
                                                     {8, "Answer errors"},
                                                     {9, "System error"},
                                                     {15, "Paused"},
                                                     {17, "Welcome\r\nback"},
                                                     {19, "Done already"},
                                                     {23, "Expired"},
                                                     {24, "Returning?"},
                                                     {41, "Cannot start"},
                                                     {42, "Cannot resume"},
                                                     {30, "http://busy.example.com/"},
                                                     {31, "http://www.example.com/"}};
        for (const auto& [n, text] : texts)
            Notice(n, text);
    }

    // The own server's survey: four pages (the last shown after the answers
    // were sent), a fixed password, reports and every kind of pipe.
    void OwnSurvey() {
        Messages();
        Method(web->login, 2);
        // The head test shows this bit adding the Cookie_Weeks line, and the value 3 in bits 26 to
        // 28 of flagsB giving MENULESS for the popup window.
        web->flagsA |= 1u << 27;
        Bits(web->flagsB, 26, 7, 3);
        web->flagsD = 0;
        const int written = WrittenScale();
        const int q1 = Q(written, "Access code");
        const int q2 = Q(NumberScale(0, 100, "999"), "Age");
        const int rank = RankScale(2, 0x10);
        // Both questions share the one rank scale and fill the two cells of the grid below, so the
        // page shows them through a single tile.
        const int q3 = Q(rank, "Rank A"), q4 = Q(rank, "Rank B");
        const int q5 = Q(DateScale({1, 1, 1990}, {31, 12, 2030}), "Start date");
        const int q6 = Q(CheckScale(3, true, false, true), "Sources");
        Qst_Get(store, q6)->minAns = 1;
        Qst_Get(store, q6)->maxAns = 2;
        const int g = AddGrid(2, 1, {int16_t(q3), int16_t(q4)});
        AddTile(1, TILE_KIND_QST, q1);
        AddTile(1, TILE_KIND_QST, q2);
        AddTile(2, TILE_KIND_GRID, g);
        AddTile(2, TILE_KIND_QST, q5);
        AddTile(3, TILE_KIND_QST, q6);
        // Splits the five tiles above: 1 and 2 on page 1, the grid and the date on page 2, the
        // check question on page 3, none on page 4. Adding a tile means changing these counts too.
        Pages({2, 2, 1, 0}, true);
        Skip(SKIP_TYPE_SKIP, 1, q2, 0, {1, 3});
        Qst_MakeWebRoleQsts(store);
        Password(web->login, q1, PWD_NO_CASE, "Open Sesame");
        // The relative address ends in "?", which the head drops after putting the content URL in
        // front; the field -1 is written as FID.
        Goto(0, "thanks.htm?", {int16_t(q2), -1});
        WEB_HDRFTR* h = web->header;
        h->flags = (h->flags & ~3u) | 1u;
        // The 16-bit value takes bytes 8 and 9, so the single bytes that follow start at 10.
        pbase::StoreI16(h->layout156 + 8, 200);
        h->layout156[10] = 12;
        h->layout156[11] = 4;
        h->layout156[12] = 6;
        h->layout156[13] = 4;

        LOGIN_REC* mgr = RptLogin(1, "Managers", "mgr", 2);
        Login_SetPwdValue(mgr, PWD_ACTIVE, "Rpt8x");
        // Quotes and a tab in the name test the quoting; ValuesKeepToTheirLines reads this name
        // back.
        WEB_RPT* sales = Report(1, 1, 1, "Sales \"Q1\"\treport");
        sales->flags |= 8;
        sales->spare16 = 5;
        Report(2, 2, 1, "Activity");
        // A login without any report: its own line is written and the report loop finds nothing.
        RptLogin(2, "Staff", "staff", 1);

        const std::string imports = dir + "imports/";
        std::filesystem::create_directories(imports);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the publish reads it. It lies outside "Project/" so that the copy made there can be
        // seen.
        std::ofstream(imports + "data.txt") << "1,30\r\n";
        DATA_PIPE* in = PipeIn(Pipe(PIPE_TEXT_IN, 0, {{q2, 0, 0, 2, nullptr}}));
        in->fileName = Dup((imports + "data.txt").c_str());
        in->page = 2;
        in->keyQuestion = int16_t(q1);
        in->keyPart = 0;
        DATA_PIPE* text =
            PipeOut(Pipe(PIPE_TEXT_OUT, 0, {{q1, 0, 0, 0, nullptr}, {q2, 0, 0, 0, nullptr}}));
        text->fileName = Dup("D:\\out\\resp.txt");
        // The second item has no question of its own: 0 with a 2 beside it, written to the column
        // "At".
        DATA_PIPE* db = PipeOut(Pipe(PIPE_DB_OUT, (1u << 11) | (1u << 12),
                                     {{q1, 0, 0, 0, "Code"}, {0, 2, 0, 0, "At"}}));
        // Holds quotes at its start, inside and at its end, so the value has to survive quoting in
        // the configuration file.
        db->connection = Dup("\"Provider=x;Data Source=\"s\"\"");
        db->table = Dup("Resp");
        db->keyQuestion = int16_t(q1);
        db->keyPart = 0;
        DATA_PIPE* status =
            Pipe(PIPE_STATUS, 1u << 9, {{q1, 0, 0, 0, "Code"}, {-1, 0, 0, 0, "Status"}});
        status->connection = Dup("DSN=svy");
        status->table = Dup("Progress");
        status->keyQuestion = int16_t(q1);
        status->keyPart = 0;
        // The status pipe has a pointer of its own and isn't counted among the output pipes.
        web->textPipeOut = status;
    }

    // The hosting service's survey: two pages, server-assigned codes, an
    // embedded launch by file and SQL pipes it cannot use.
    void HostedSurvey() {
        // Takes the place of the own site that SetUp prepared, in the same slot.
        HostedSite();
        Messages();
        // Method 5 needs the ID question set further down; the head test shows that the head ends
        // with 3 without it.
        Method(web->login, 5);
        web->flagsA |= WEB_A_REUSE_CODES | (1u << 28);
        web->flagsC |= 1u << 31;
        // Cleared before the go-to bits are set near the end, which would be lost the other way
        // round.
        web->flagsD = 0;
        // Together with the two lines below this is the combination the head test shows as
        // ONLY,FILE,LOGIN_AT_P1.
        Bits(web->flagsB, 12, 7, 2);
        Bits(web->flagsB, 16, 3, 1);
        web->flagsB |= 1u << 29;
        const int q1 = Q(WrittenScale(), "Visitor ID"), q2 = Q(WrittenScale(1), "E-mail");
        const int q3 = Q(CheckScale(2, true), "Contact");
        web->login->idQuestion = int16_t(q1);
        Launch({{q1, 1, ""}, {q2, 2, ""}});
        AddTile(1, TILE_KIND_QST, q1);
        AddTile(1, TILE_KIND_QST, q2);
        AddTile(2, TILE_KIND_QST, q3);
        Pages({2, 1});
        // A go-to from page 1 to page 2 that hangs on no question and has no entries.
        Skip(SKIP_TYPE_GOTO, 1, 0, 2);
        Qst_MakeWebRoleQsts(store);
        Goto(1, "exit.asp", {-4});
        // Makes the incomplete go-to pass its fields by file; the completed one has bits of its
        // own.
        Bits(web->flagsD, 7, 3, 1);
        PipeIn(Pipe(PIPE_DB_IN, 0, {{q2, 0, 0, 0, "Mail"}}))->keyQuestion = int16_t(q1);
        PipeOut(Pipe(PIPE_TEXT_OUT, PIPE_OPT_NO_PARTIALS, {{q3, 0, 0, 0, nullptr}}))->fileName =
            Dup("resp.txt");
        web->textPipeOut = Pipe(PIPE_STATUS, 0);
    }

    VSTR log{};
};

TEST_F(ConfigGolden, AnOwnServersSurvey) {
    OwnSurvey();
    const auto [cfg, text] = Publish(1, 0);
    ExpectGolden("config_own.cfg", cfg);
    ExpectGolden("config_own_log.txt", text);
    // The import file was copied beside the output and listed once.
    EXPECT_TRUE(pbase::FileExists(dir + "Project/data.txt"));
    EXPECT_STREQ(projectList, "|data.txt|");
}

TEST_F(ConfigGolden, AHostingServicesSurvey) {
    HostedSurvey();
    // No grid sets and two scale sets, the reverse case of the own server's one grid set and no
    // scale set.
    const auto [cfg, text] = Publish(0, 2);
    ExpectGolden("config_kv.cfg", cfg);
    ExpectGolden("config_kv_log.txt", text);
}

TEST_F(ConfigGolden, NoPasswordReachesTheLog) {
    OwnSurvey();
    const auto [cfg, text] = Publish(1, 0);
    for (const char* secret : {"Adm1nPw", "Open Sesame", "Rpt8x"}) {
        // Looks at the edited text and at the raw log, so that the replacing of times and folders
        // can't hide a password.
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(LogText(log).find(secret), std::string::npos) << secret;
    }
    // The configuration file does hold all three passwords. This shows that they were set, without
    // which their absence from the log would prove nothing.
    EXPECT_NE(cfg.find("\r\nProj_Admin_Pwd\tAdm1nPw\r\n"), std::string::npos);
    EXPECT_NE(cfg.find("=\"Open Sesame\" TOUPPER\r\n"), std::string::npos);
    EXPECT_NE(cfg.find(",Pwd=\"Rpt8x\","), std::string::npos);
    EXPECT_NE(text.find("   Project Control Panel Password: ********\r\n"), std::string::npos);
    EXPECT_NE(text.find("       On the non-case-sensitive fixed value = ********\r\n"),
              std::string::npos);
}

// Every line of the file is one key and its value (or a comment, an empty
// line, a continuation of a pipe or a line of the fixed block), and a quoted
// value reads back whole.
TEST_F(ConfigGolden, ValuesKeepToTheirLines) {
    // Walks the file line by line and sorts each into skipped, fixed block or key and value. A
    // line break let through from some value would show up as a line without a proper key.
    OwnSurvey();
    const std::string cfg = Publish(1, 0).first;
    size_t from = 0;
    bool fixed = false;
    while (from < cfg.size()) {
        const size_t end = cfg.find("\r\n", from);
        // The last line must end with a line break as well, or the walk stops here.
        ASSERT_NE(end, std::string::npos);
        const std::string line = cfg.substr(from, end - from);
        from = end + 2;
        // The line was cut at the first full "\r\n", so what is found here is half of a break,
        // left inside a value.
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        if (line.empty() || line.rfind("Comment: ", 0) == 0 || line.rfind(" \t", 0) == 0) continue;
        // The mark itself belongs to the block, so it too is checked for holding no blank or tab.
        if (line == "EndCfg") fixed = true;
        if (fixed) {
            EXPECT_EQ(line.find_first_of(" \t"), std::string::npos) << line;
            continue;
        }
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(line.find('\t', tab + 1), std::string::npos) << line;
        // The first character outside letters, digits and underscore has to be the tab itself. In
        // a line starting "Report_1" both are at position 8.
        EXPECT_EQ(line.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"),
                  tab)
            << line;
    }
    // The report's name reads back with its quotes, without its tab.
    const size_t at = cfg.find("Report_1\tName=\"");
    ASSERT_NE(at, std::string::npos);
    std::string name;
    // Starts 15 characters on, just past the opening quote. A doubled quote is one quote of the
    // name, a single one ends it; looking one character ahead is allowed at the end too, where a
    // string yields a zero character.
    for (size_t i = at + 15; i < cfg.size(); ++i) {
        if (cfg[i] == '"' && cfg[i + 1] == '"') {
            name += '"';
            ++i;
        } else if (cfg[i] == '"') {
            break;
        } else {
            name += cfg[i];
        }
    }
    EXPECT_EQ(name, "Sales \"Q1\"report");
    EXPECT_NE(cfg.find("Survey_Name\tVisitorSurvey\r\n"), std::string::npos);
}

TEST_F(ConfigGolden, TheLogOfAHostingPublish) {
    HostedSurvey();
    const std::string text = Publish(0, 2).second;
    EXPECT_NE(text.find("\r\n   Kestrova server\r\n"), std::string::npos);
    EXPECT_NE(text.find("   Script support provided by Kestrova service.\r\n"), std::string::npos);
    EXPECT_NE(text.find("   Assigned Kestrova folder: acme42\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n         (note: your Kestrova account may use https: instead)\r\n"),
              std::string::npos);
    // These labels belong to an own server or to data this survey lacks. "   Pause Page: " has its
    // colon so that it does not match the "Pause Page Disabled" line expected below.
    for (const char* absent : {"Web site URL", "Sub-URL", "Library Virtual", "Requires",
                               "Password:", "REPORTS ONLINE:", "   Pause Page: "})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_NE(text.find("   Pause Page Disabled\r\n\r\n   Welcome back: "), std::string::npos);
}

} // namespace
