// The data-pipe lines, field names and descriptions, and the tail of the
// configuration file with its pipes, partial-response flags and page count.
#include <fstream>
#include <string>

#include "config_fixture.h"
#include "questionnaire/scale_map.h"

namespace {

// Checks the pipe formatter, the field names, the short descriptions and the whole tail of the
// configuration file against exact text. SetUp makes one question for each of four scales, and the
// tests build pipe records that refer to them. Lines and Describe work on a single record, while
// Tail writes the pipes attached to web and also fills the log, the project list and errName.
// Records that were never attached to web are released by the test itself.
class ConfigPipes : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        written = WrittenScale();
        multi = CheckScale(3, true, false, true);
        single = CheckScale(3, true);
        rating = RatingScale(1, 5);
        // Made in this order the questions are numbers 1 to 4, which the expected texts rely on:
        // Q0002M, Q0003C, Q0004R. The web role questions come after them so as not to take those
        // numbers.
        key = Q(written);
        boxes = Q(multi);
        choice = Q(single);
        rated = Q(rating);
        Qst_MakeWebRoleQsts(store);
        log.Initialize(0);
    }
    void TearDown() override {
        log.DeAlloc();
        ConfigTest::TearDown();
    }
    // The record is not const because formatting may correct it: PipeLines sees a flag cleared and
    // ScaleLabelLines sees label numbers reset. Tests look at the record again after this call.
    // Both path and rc may be left out.
    std::string Lines(DATA_PIPE* p, int n, std::string* path = nullptr, int* rc = nullptr) {
        std::string t;
        const int r = Web_FormatPipeLines(p, n, web, &t, path);
        if (rc) *rc = r;
        return t;
    }
    std::string Field(int q, int second = 0, int third = 0) {
        char b[WEB_PIPE_NAME_SIZE];
        Web_PipeFieldName(q, second, third, b);
        return b;
    }
    std::string Describe(const DATA_PIPE* p, int n) {
        char b[400];
        Web_DescribePipe(p, n, b, sizeof b);
        return b;
    }
    // The 2 and 3 passed here come back as the values of Random_Grids and Random_Scales.
    std::string Tail(int* result = nullptr) {
        return Html([&](WEB_OUT* out) {
            const int rc = Web_WriteConfigTail31(web, out, &log, &projectList, errName, site, 2, 3);
            if (result) *result = rc;
            return rc;
        });
    }
    // The value of a key of the tail.
    static std::string ValueOf(const std::string& text, const std::string& key) {
        // Searching for the line break together with the key finds it only at the start of a line.
        // The caller passes the separator as part of the key, "=" or a tab, and the 2 added below
        // steps over the CR LF.
        const size_t at = text.find("\r\n" + key);
        if (at == std::string::npos) return "<none>";
        const size_t from = at + 2 + key.size();
        return text.substr(from, text.find("\r\n", from) - from);
    }
    // Only this function's copy of the pointer is handed on by address, so the caller's own
    // pointer keeps its old value and must not be used afterwards.
    void FreePipe(DATA_PIPE* p) { Pipe_FreeHeld(&p); }

    int written = 0, multi = 0, single = 0, rating = 0;
    int key = 0, boxes = 0, choice = 0, rated = 0;
    VSTR log{};
};

TEST_F(ConfigPipes, FieldNames) {
    char kind[8];
    std::snprintf(kind, sizeof kind, "Q%04dW", key);
    struct Case {
        int q, second, third;
        std::string want;
    };
    const int pages = store->webPagesQst, elapsed = store->elapsedQst;
    // A page-count question numbered 0 would turn its case below into the same call as the first
    // one, which wants FDOC.
    ASSERT_GT(pages, 0);
    // With question 0 the second argument picks one of four response fields, and 4 is out of range
    // and gives an empty name. For a real question, second 1 adds the O of the other entry, and
    // third is the number of a box, written with three digits.
    const Case cases[] = {
        {0, 0, 0, "FDOC"},
        {0, 1, 0, "FSRC"},
        {0, 2, 0, "FDT"},
        {0, 3, 0, "FID"},
        {0, 4, 0, ""},
        {-1, 0, 0, ""},
        {pages, 0, 0, "FPAGES"},
        {elapsed, 0, 0, "FELAPSED"},
        {key, 0, 0, kind},
        {boxes, 0, 2, "Q0002M002"},
        {boxes, 0, 0, "Q0002M"},
        {boxes, 1, 0, "Q0002MO"},
        {choice, 1, 0, "Q0003CO"},
        {choice, 0, 0, "Q0003C"},
        {rated, 0, 0, "Q0004R"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Field(c.q, c.second, c.third), c.want)
            << c.q << "," << c.second << "," << c.third;
}

TEST_F(ConfigPipes, CleanTexts) {
    // Blanks at both ends go first, then one pair of enclosing quotes, and the quotes that remain
    // are doubled. A lone quote is no pair, so it stays and comes out as two. Line breaks and tabs
    // vanish without leaving a blank, hence "twolinesand".
    const std::pair<const char*, const char*> cases[] = {
        {"  \"Server=a;Name=\"x\"\"  ", "Server=a;Name=\"\"x\"\""},
        {"plain", "plain"},
        {"\"", "\"\""},
        {"  \t ", ""},
        {"two\r\nlines\tand tab", "twolinesand tab"},
    };
    for (const auto& [in, want] : cases) {
        // Starting from other text shows that the result is replaced and not appended to, also
        // when the input is blank.
        std::string out = "stale";
        Web_CleanPipeText(in, &out);
        EXPECT_EQ(out, want) << in;
    }
}

TEST_F(ConfigPipes, PipeLines) {
    // Field supplies the names, so this test depends on the layout of the lines and not on how a
    // name is built.
    const std::string k = Field(key), b = Field(boxes, 0, 1), r = Field(rated);
    // A text-file pipe-in gives its file's name; the full path is handed back.
    DATA_PIPE* in =
        Pipe(PIPE_TEXT_IN, 1u << 6, {{boxes, 0, 1, 3, nullptr}, {rated, 0, 0, 4, nullptr}});
    in->fileName = Dup("C:\\Imports\\data.txt");
    in->page = 2;
    in->keyQuestion = int16_t(key);
    in->keyPart = 0;
    std::string path;
    EXPECT_EQ(Lines(in, 1, &path), "Pipe_In_1\tAscii_File=\"data.txt\",\r\n \tPage=2,Key=" + k +
                                       ",Delimiter=Comma,Rcd_One=Labels,\r\n \t" + b + "=3," + r +
                                       "=4\r\n\r\n");
    EXPECT_EQ(path, "C:\\Imports\\data.txt");
    EXPECT_EQ(Describe(in, 1), "1: ASCII [data.txt][key=Q1][Q2=3,Q4=4]");

    // A database pipe-out: all duplicates exclude replacing by empty values,
    // in the record too; a quoted connection text loses its quotes.
    DATA_PIPE* db = Pipe(PIPE_DB_OUT, (1u << 9) | (1u << 11) | (1u << 12) | (1u << 13),
                         {{key, 0, 0, 0, "RespID"}, {0, 2, 0, 0, "When"}});
    db->connection = Dup(" \"Driver=x;Name=\"Q\";Pwd=s3\" ");
    db->table = Dup("Answers");
    // Question 0 with part 3 is the response field FID, the same pair as in the FieldNames cases.
    db->keyQuestion = 0;
    db->keyPart = 3;
    EXPECT_EQ(Lines(db, 2),
              "Pipe_Out_2\tSQL_Conn=\"Driver=x;Name=\"\"Q\"\";Pwd=s3\",\r\n \tTable=\"Answers\","
              "Key=FID,Key_SQL_Miss=Add,Key_SQL_Dup=All,Apply_Ans=Not_Empty,\r\n \t" +
                  k + "=\"RespID\",FDT=\"When\"\r\n\r\n");
    // Formatting has changed the record itself, not just the text.
    EXPECT_FALSE(db->flags & (1u << 12));
    const std::string d = Describe(db, 2);
    EXPECT_EQ(d, "2: SQL [Answers][key=FID][Q1=RespID,FDT=When]");
    // Descriptions go to the log, so the connection text with its password must not be part of
    // them; the table name stands for the pipe.
    EXPECT_EQ(d.find("Driver"), std::string::npos);

    // A text-file pipe-out with labels, quotes and no archive.
    DATA_PIPE* out = Pipe(PIPE_TEXT_OUT, (1u << 14) | (1u << 8) | (1u << 5) | PIPE_OPT_NO_PARTIALS,
                          {{key, 0, 0, 0, "ID"}, {rated, 0, 0, 0, "Score"}});
    // Unlike the pipe-in above, a pipe-out keeps the full path in its line; only the description
    // shortens it to the file name.
    out->fileName = Dup("D:\\out\\resp.txt");
    out->delimiter = '\t';
    EXPECT_EQ(Lines(out, 1),
              "Pipe_Out_1\tNo_Archive=T,Ascii_File=\"D:\\out\\resp.txt\",\r\n \t"
              "Delimiter=Tab,Rcd_One=Labels,CB_RK_As=Labels,Quotes=All,Empty_Blk=T,\r\n \t" +
                  k + "=\"ID\"," + r + "=\"Score\"\r\n\r\n");
    EXPECT_EQ(Describe(out, 1), "1: ASCII [resp.txt][no archive][no partials][Q1=ID,Q4=Score]");
    // Without this bit the field names are dropped from both texts: the items end in a bare "=" in
    // the lines and are plain Q1,Q4 in the description.
    out->flags &= ~(1u << 6);
    EXPECT_NE(Lines(out, 1).find("\r\n \t" + k + "=," + r + "=\r\n"), std::string::npos);
    EXPECT_EQ(Describe(out, 1), "1: ASCII [resp.txt][no archive][no partials][Q1,Q4]");
    for (DATA_PIPE* p : {in, db, out})
        FreePipe(p);
}

TEST_F(ConfigPipes, ScaleLabelLines) {
    // Value 0 is the n/a answer and is written last, after 1 to 5. The labels are cleaned on the
    // way, so the blanks around "n/a" and the tab inside "two" disappear.
    PACKEDSTR* texts =
        List({{0, " n/a "}, {1, "one"}, {2, " t\two "}, {3, "3"}, {4, "4"}, {5, "five"}});
    Sc(rating)->flags |= kScHasNa;
    ASSERT_EQ(Scale_SetImpExpMap(Sc(rating), 0, "Codes", texts), 1);
    // The list is released before the pipe is formatted, so the labels found below must come from
    // what the scale itself keeps.
    Util().ShoFree(reinterpret_cast<void**>(&texts));
    Item labelled{rated, 0, 0, 0, "R"};
    // The low four bits of the item flags number the label set to use, counted from 1. The rating
    // scale has one set: 1 finds it, 2 finds nothing, and the written scale has none to offer.
    // Requests that cannot be met are set back to 0 in the record.
    labelled.flags = 1;
    Item unusable{key, 0, 0, 0, "K"};
    unusable.flags = 1;
    Item missing{rated, 0, 0, 0, "R2"};
    missing.flags = 2;
    DATA_PIPE* p = Pipe(PIPE_DB_OUT, 0, {labelled, unusable, missing});
    // A key question of -1 means no key, and the Key= entry is left out.
    p->keyQuestion = -1;
    const std::string t = Lines(p, 3);
    EXPECT_NE(t.find("\r\n\r\nSL_Pipe_Out_3_4\tone,two,3,4,five,n/a\r\n\r\n"), std::string::npos)
        << t;
    EXPECT_EQ(t.find("Key="), std::string::npos);
    EXPECT_EQ(p->items[0].flags & 15, 1u);
    EXPECT_EQ(p->items[1].flags & 15, 0u);
    EXPECT_EQ(p->items[2].flags & 15, 0u);
    FreePipe(p);
}

TEST_F(ConfigPipes, TheStatusPipeNeedsItsKeyAndStatusItems) {
    // The item with the key question supplies Key_F and the item with question -1 supplies
    // Status_F. The pipe number 4 is ignored in both texts, since this line has a fixed name.
    DATA_PIPE* p = Pipe(PIPE_STATUS, 0, {{key, 0, 0, 0, "RespID"}, {-1, 0, 0, 0, "PgStat"}});
    p->connection = Dup("DSN=survey");
    p->table = Dup("Status");
    p->keyQuestion = int16_t(key);
    p->keyPart = 0;
    EXPECT_EQ(Lines(p, 4), "Pipe_Out_Status\tSQL_Conn=\"DSN=survey\",\r\n \tTable=\"Status\","
                           "Key_Q=Q0001,Key_F=\"RespID\",Status_F=\"PgStat\",Key_SQL_Miss=Skip");
    EXPECT_EQ(Describe(p, 4), "[Status][key=Q1][Q1=RespID,Status=PgStat]");
    // Now no item has question -1, so the status field is missing and formatting is refused.
    p->items[1].question = 3;
    int rc = 0;
    Lines(p, 4, nullptr, &rc);
    EXPECT_EQ(rc, 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD172, 0xD011));
    Clear();

    // In the tail the refusal names the configuration file.
    web->textPipeOut = p;
    Pages({1});
    Tail(&rc);
    EXPECT_EQ(rc, 0xD011);
    EXPECT_STREQ(errName, "svy.cfg");
    Clear();
}

TEST_F(ConfigPipes, Descriptions) {
    EXPECT_EQ(Describe(nullptr, 1), "<none>");
    std::vector<Item> many;
    // Forty-one items would run far past the limit, so the description is cut and ends in "...".
    // The bound is well below the 400 bytes of the buffer in Describe, so it is the function's own
    // limit that cuts. With two items the text closes normally.
    for (int i = 0; i < 40; ++i)
        many.push_back({rated, 0, 0, i + 1, nullptr});
    many.push_back({boxes, 0, 2, 9, nullptr});
    DATA_PIPE* p = Pipe(PIPE_TEXT_IN, 0, many);
    p->fileName = Dup("/x/in.csv");
    const std::string d = Describe(p, 5);
    EXPECT_EQ(d.substr(0, 30), "5: ASCII [in.csv][key=][Q4=1,Q");
    EXPECT_EQ(d.substr(d.size() - 3), "...");
    EXPECT_LT(d.size(), 120u);
    p->itemCount = 2;
    EXPECT_EQ(Describe(p, 5), "5: ASCII [in.csv][key=][Q4=1,Q4=2]");
    FreePipe(p);
}

TEST_F(ConfigPipes, TheTail) {
    Pages({1, 1, 1, 1, 1, 1, 1});
    // The pipe-in file lies in another folder; two pipes name it.
    const std::string imports = dir + "imports/";
    // The file must really exist, because writing the tail copies it into the Project folder. Two
    // pipes name it, yet the project list may hold it only once.
    std::filesystem::create_directories(imports);
    { std::ofstream(imports + "data.txt") << "1,2\r\n"; }
    for (int i = 0; i < 2; ++i) {
        DATA_PIPE* in = PipeIn(Pipe(PIPE_TEXT_IN, 0, {{rated, 0, 0, 2, nullptr}}));
        in->fileName = Dup((imports + "data.txt").c_str());
        in->keyQuestion = int16_t(key);
    }
    PipeIn(Pipe(PIPE_DB_IN, 0, {{rated, 0, 0, 0, "Score"}}))->keyQuestion = -1;
    for (int i = 0; i < 3; ++i)
        PipeOut(Pipe(PIPE_TEXT_OUT, 0))->fileName = Dup("resp.txt");
    PipeOut(Pipe(PIPE_TEXT_OUT, PIPE_OPT_NO_PARTIALS))->fileName = Dup("part.txt");
    PipeOut(Pipe(PIPE_DB_OUT, 0))->keyQuestion = -1;

    std::string t = Tail();
    char head[80];
    // These two lines must open the tail, which is why the search below wants position 0.
    std::snprintf(head, sizeof head, "\r\nFPAGES\tQ%04d\r\nFELAPSED\tQ%04dS%03dN\r\n",
                  store->webPagesQst, store->elapsedQst,
                  int(Qst_Get(store, store->elapsedQst)->scale));
    EXPECT_EQ(t.find(head), 0u) << t;
    EXPECT_EQ(ValueOf(t, "RspPartial="), "1111000000000");
    EXPECT_EQ(ValueOf(t, "PgsPerSvy="), "0007");
    EXPECT_EQ(ValueOf(t, "Random_Grids\t"), "2");
    EXPECT_EQ(ValueOf(t, "Random_Scales\t"), "3");
    // The two stamps are exact to the second and five hours apart, so the test needs a set clock
    // and time zone.
    EXPECT_EQ(ValueOf(t, "Published_Local\t"), "20240305090708");
    EXPECT_EQ(ValueOf(t, "Published_UTC\t"), "20240305140708");
    EXPECT_NE(t.find("\r\n\r\nPipe_In_1\tAscii_File=\"data.txt\""), std::string::npos);
    EXPECT_NE(t.find("\r\n\r\nPipe_In_2\tAscii_File=\"data.txt\""), std::string::npos);
    EXPECT_NE(t.find("Pipe_In_3\tSQL_Conn="), std::string::npos);
    EXPECT_NE(t.find("\r\n\r\nPipe_Out_1\tAscii_File=\"resp.txt\""), std::string::npos);
    EXPECT_NE(t.find("Pipe_Out_5\tSQL_Conn="), std::string::npos);
    EXPECT_EQ(t.find("Throttle"), std::string::npos);
    EXPECT_TRUE(pbase::FileExists(dir + "Project/data.txt"));
    EXPECT_STREQ(projectList, "|data.txt|");
    const std::string l = LogText(log);
    // The comparison stops before the first pipe-out; the end of the log is checked after the
    // second run.
    EXPECT_EQ(l.substr(0, l.find("Pipe Out 1")),
              "\r\nDATA PIPING:\r\n\r\n   Pipe In 1: ASCII [data.txt][key=Q1][Q4=2]\r\n   Pipe In "
              "2: ASCII "
              "[data.txt][key=Q1][Q4=2]\r\n   Pipe In 3: SQL [][key=][Q4=Score]\r\n   ");

    // A site of the hosting service cannot use SQL pipes; throttle lines.
    HostedSite();
    // This pipe has no items, which would normally be refused, but on a hosted site it is only
    // replaced by a comment line and the tail goes on.
    web->textPipeOut = Pipe(PIPE_STATUS, 0);
    // The throttle lines need this bit and the two notices: number 30 gives Throttle_To and 31
    // gives Throttle_From. The first run had none of these and wrote no such line.
    web->flagsC |= 1u << 31;
    Notice(30, "http://busy.example.com/");
    Notice(31, "http://www.example.com/");
    // A fresh log keeps the lines of the first run out of the checks below.
    log.DeAlloc();
    log.Initialize(0);
    t = Tail();
    EXPECT_NE(t.find("\r\nComment: SQL Pipe_In_3 cannot be used by Kestrova\r\n\r\nPipe_Out_1\t"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Comment: SQL Pipe_Out_5 cannot be used by Kestrova\r\n\r\nComment: SQL "
                     "Pipe_Out_Status "
                     "cannot be used by "
                     "Kestrova\r\n\r\nRandom_Grids\t2\r\nRandom_Scales\t3\r\n\r\nThrottle_To\t"
                     "http://busy.example.com/\r\nThrottle_From\thttp://www.example.com/"
                     "\r\n\r\nPublished_Local"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("SQL_Conn"), std::string::npos);
    EXPECT_NE(
        LogText(log).find("\r\n   Pipe In 3 is SQL, cannot be used by Kestrova\r\n   Pipe Out 1: "),
        std::string::npos);
    EXPECT_NE(LogText(log).find(
                  "\r\n   Pipe Out 5 is SQL, cannot be used by Kestrova\r\n   Pipe Status is SQL, "
                  "cannot be used by Kestrova"),
              std::string::npos);
}

} // namespace
