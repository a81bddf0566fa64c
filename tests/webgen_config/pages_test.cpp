// The lines of each page of the configuration file: the next page from the
// skip records, the answer tests with the page's answer-test list and log
// notes, and the question line.
#include <cstdio>
#include <string>

#include "config_fixture.h"

namespace {

// Runs the page writer for one page at a time and compares its text, its return code and the two
// string lists it fills. A test first builds scales, questions, grids and tiles with the helpers
// of ConfigTest, then lays out the pages, then calls Page or NextFrom. The lists belong to the
// fixture and hold what the latest Page call left in them, so a test must read them before it
// calls Page again.
class ConfigPages : public ConfigTest {
protected:
    // The lines of page n, with the answer-test list and the log.
    std::string Page(int n, int* result = nullptr) {
        // Emptying both lists first keeps the entries of an earlier run out; TheAnswerTestsOfAPage
        // calls Page twice and checks what each run left.
        tests.DeAlloc();
        tests.Initialize(0);
        log.DeAlloc();
        log.Initialize(0);
        return Html([&](WEB_OUT* out) {
            const int rc = Web_WriteConfigPage31(web, out, n, &tests, &log);
            if (result) *result = rc;
            return rc;
        });
    }
    std::string NextFrom(int n) {
        const std::string t = Page(n);
        const std::string key = "Next_From_" + std::to_string(n) + "\t";
        const size_t at = t.find(key);
        if (at == std::string::npos) return "<none>";
        return t.substr(at + key.size(), t.find("\r\n", at) - at - key.size());
    }
    void TearDown() override {
        tests.DeAlloc();
        log.DeAlloc();
        ConfigTest::TearDown();
    }
    VSTR tests{}, log{};
};

TEST_F(ConfigPages, TheNextPageFollowsTheSkipRecords) {
    // The meaning of entries depends on type. Type 1 holds pairs of answer and page, type 3 holds
    // triples of answer, first page and last page of an arm, and type 5 uses target alone. In
    // {1,2,2,2,3,4} answer 1 leads through page 2 only and answer 2 through pages 3 to 4; target 5
    // is where the arms meet again.
    struct SkipSpec {
        int type, page, q, target;
        std::vector<int16_t> entries;
    };
    struct Case {
        const char* what;
        int pages;
        bool closing;
        std::vector<SkipSpec> skips;
        int page;
        const char* want;
    };
    // In the wanted values 0 ends the survey and a minus sign marks the final page of a closing
    // survey. With five such pages the pairs {1,3,2,-1,3,5} become 1=3, 2=0 and 3=-5, after the
    // leading 2 for the other answers. At the end of an arm the arms still to come are offered:
    // from page 2, answer 2 may go on to 3.
    const Case cases[] = {
        {"the last page", 3, false, {}, 3, "0"},
        {"a middle page", 3, false, {}, 1, "2"},
        {"before the final page", 3, true, {}, 2, "-3"},
        {"the final page", 3, true, {}, 3, "<none>"},
        {"a go-to", 5, false, {{5, 1, 0, 4, {}}}, 1, "4 "},
        {"a go-to to the end", 5, false, {{5, 2, 0, -1, {}}}, 2, "0 "},
        {"a go-to to the final page", 4, true, {{5, 1, 0, 4, {}}}, 1, "-4 "},
        {"answer skips",
         5,
         true,
         {{1, 1, 1, 0, {1, 3, 2, -1, 3, 5}}},
         1,
         "2, Q0001, 1=3, 2=0, 3=-5, "},
        {"a branch from the page",
         6,
         false,
         {{3, 1, 1, 5, {1, 2, 2, 2, 3, 4}}},
         1,
         "5, Q0001, 1=2, 2=3, "},
        {"a branch arm ending on the page",
         6,
         false,
         {{3, 1, 1, 5, {1, 2, 2, 2, 3, 4}}},
         2,
         "5, Q0001, 2=3, "},
        {"inside a branch arm", 6, false, {{3, 1, 1, 5, {1, 2, 2, 2, 3, 4}}}, 3, "4"},
        {"the last arm's end", 6, false, {{3, 1, 1, 5, {1, 2, 2, 2, 3, 4}}}, 4, "5"},
        {"an arm back before the page",
         6,
         false,
         {{3, 1, 1, 5, {1, 2, 3, 2, 1, 4}}},
         3,
         "5, Q0001, 2=4, "},
        {"a skip on an arm's end",
         6,
         false,
         {{3, 1, 1, 5, {1, 2, 2, 2, 3, 4}}, {1, 2, 2, 0, {1, 4}}},
         2,
         "3, Q0002, 1=4, | 5, Q0001, 2=3, "},
    };
    // The skip records name questions 1 and 2, which must exist for Q0001 and Q0002 to be printed.
    Q(ScaleOfKind(SC_CHECKBOX));
    Q(ScaleOfKind(SC_CHECKBOX));
    for (const Case& c : cases) {
        Pages(std::vector<int>(size_t(c.pages), 0), c.closing);
        // The store lives through the whole loop, so records of the previous case would otherwise
        // steer this one.
        Skip_FreeAll(paged.body);
        for (const auto& s : c.skips)
            Skip(s.type, s.page, s.q, s.target, s.entries);
        EXPECT_EQ(NextFrom(c.page), c.want) << c.what;
    }
}

TEST_F(ConfigPages, APageWithoutQuestions) {
    Pages({0, 1});
    EXPECT_EQ(Page(1), "\r\nSurvey_Page_1\tsvy-1.asp\r\nNext_From_1\t2\r\n");
    EXPECT_STREQ(LogText(log).c_str(), "\r\n    Output Page 1\r\n");
    // One bit per question, bit q % 8 of byte q / 8. Question 2007 falls in byte 250 as bit 7,
    // which makes 251 bytes the least that can hold it.
    uint8_t set[251] = {};
    // An empty set writes nothing at all, not even the key.
    EXPECT_EQ(Html([&](WEB_OUT* out) { return Web_WriteConfigQuestions31(web, out, 1, set); }), "");
    set[0] = 0x0A;        // questions 1 and 3
    set[2007 / 8] = 0x80; // question 2007
    EXPECT_EQ(Html([&](WEB_OUT* out) { return Web_WriteConfigQuestions31(web, out, 2, set); }),
              "Questions_2\t1,3,2007\r\n");
}

TEST_F(ConfigPages, TheAnswerTestsOfAPage) {
    // The declarators are initialised from left to right, so these questions get the numbers 1 to
    // 9 that the expected texts spell out. A question added in between shifts all the later ones.
    const int mail = Q(WrittenScale(1), "Mail"), pin = Q(WrittenScale(2)),
              amount = Q(NumberScale(1, 10, "99"), "Amount"),
              born = Q(DateScale({1, 1, 2000}, {31, 12, 2030})), zip = Q(WrittenScale(4)),
              other = Q(CheckScale(3, true)), multi = Q(CheckScale(4, false, true, true), "Tools"),
              must = Q(WrittenScale()), off = Q(WrittenScale(1));
    Qst_Get(store, multi)->minAns = 1;
    // Both limits give "1,2" on the Must_Ans line; question 8, with a minimum only, gives "1,0".
    Qst_Get(store, multi)->maxAns = 2;
    Qst_Get(store, must)->minAns = 1;
    const int rank = RankScale(3, 0);
    std::vector<int16_t> rankCells;
    for (int i = 0; i < 4; ++i) {
        rankCells.push_back(int16_t(Q(rank)));
        Qst_Get(store, rankCells.back())->minAns = 1;
    }
    // The four cells are questions 10 to 13. The rank and must-answer lines take them in pairs, 10
    // with 11 and 12 with 13.
    const int g1 = AddGrid(2, 2, rankCells);
    // Without limits these questions stay off the Test_Number line and appear only through the
    // column sums of their grid.
    const int numbers = NumberScale(Scale_NoValue(), Scale_NoValue());
    const int s1 = Q(numbers), s2 = Q(numbers);
    const int g2 = AddGrid(1, 2, {int16_t(s1), int16_t(s2)});
    Qst_GridSlot(store, g2)->colValues = Block(std::vector<float>{100, 50});
    for (int q = mail; q <= off; ++q)
        AddTile(1, TILE_KIND_QST, q);
    AddTile(1, TILE_KIND_GRID, g1);
    AddTile(1, TILE_KIND_GRID, g2);
    // Page 1 takes all eleven tiles made above, nine questions and two grids.
    Pages({11, 0});
    std::vector<uint16_t> flags(size_t(Qst_Count(store)), 0);
    // Flags are indexed by question number less one. Question 9 has the same scale as question 1,
    // and only this flag keeps it off the Test_EMail line.
    flags[size_t(off - 1)] = 8;
    web->questionFlags = Block(flags);
    web->questionCount = int16_t(flags.size());
    DOCSET_VIA_V(web->questionTexts2, ReplaceStrIdxPS(&via_, "Bad \"mail\"", mail - 1));

    char buf[64];
    // Returning a string copies the name out of buf, which matters because two names are made
    // within one expression below.
    const auto name = [&](int q, int s, char kind) {
        std::snprintf(buf, sizeof buf, "Q%04dS%03d%c", q, s, kind);
        return std::string(buf);
    };
    const std::string want =
        "\r\nSurvey_Page_1\tsvy-1.asp\r\nNext_From_1\t2\r\n"
        "Test_EMail_1\tQ0001=\"\",\r\n"
        "Test_PIN_1\tQ0002=\"4\",\r\n"
        "Test_Number_1\tQ0003=\"1.000000|10.000000\",\r\n"
        "Test_DateTime_1\tQ0004=\"d-m-y4||20000101000000|20301231000000\",\r\n"
        "Test_ZipPostal_1\tQ0005=\"\",\r\n"
        "Test_Other_1\t" +
        name(other, Qst_Get(store, other)->scale, 'C') + "," +
        name(multi, Qst_Get(store, multi)->scale, 'M') +
        ",\r\n"
        "Test_Patt_1\tQ0003=\"m/^\\s*\\d?\\d?\\s*$/\",\r\n"
        "Force_Rank_1\t\"Q0010,Q0011\"=\"3,NO_SKIPS,NO_TIES\",\"Q0012,Q0013\"=\"3,NO_SKIPS,NO_"
        "TIES\",\r\n"
        "Force_Sum_1\t\"Q0014\"=\"100.00\",\"Q0015\"=\"50.00\",\r\n"
        "Must_Ans_1\tQ0007=\"1,2\",Q0008=\"1,0\",\r\n"
        "Grid_Must_Ans_1\t\"Q0010,Q0011\"=\"1,0\",\"Q0012,Q0013\"=\"1,0\",\r\n";
    // The numbers are checked before the long text, so a shift in numbering shows up here and not
    // as a mismatch in many lines.
    ASSERT_EQ(amount, 3);
    ASSERT_EQ(born + zip + pin, 4 + 5 + 2);
    ASSERT_EQ(s1, 14);
    EXPECT_EQ(Page(1), want);

    const std::string list = LogText(tests);
    // The messages are shown as HTML by the server: HTML in a script string.
    EXPECT_EQ(list.find("\r\n\"Q0001em\",\"Bad &quot;mail&quot;\""), 0u) << list;
    EXPECT_NE(list.find("\r\n\"Q0008ma\",\"An answer is required below\""), std::string::npos);
    EXPECT_NE(list.find("\r\n\"Q0003pa\",\""), std::string::npos);
    // The message of a ranked pair hangs on its first question: 12 has one, 11 does not.
    EXPECT_NE(list.find("\r\n\"Q0012fr\",\""), std::string::npos);
    EXPECT_EQ(list.find("\r\n\"Q0011fr\""), std::string::npos);
    EXPECT_EQ(list.find("Q0009"), std::string::npos);
    const std::string notes = LogText(log);
    EXPECT_NE(
        notes.find("\r\n    Output Page 1\r\n    Q1: Mail\r\n        Has answer test on e-mail\r\n"
                   "            Warning: Bad \"mail\"\r\n"),
        std::string::npos)
        << notes;
    EXPECT_NE(notes.find("    Q3: Amount\r\n        Has answer test on Number, Pattern\r\n"),
              std::string::npos);
    EXPECT_NE(
        notes.find("    Q7: Tools\r\n        Has answer test on Other Blank/Box\r\n            "
                   "Warning: "),
        std::string::npos);
    EXPECT_NE(
        notes.find("        Must have between 1 and 2 answers\r\n            Warning: An answer is "
                   "required below\r\n"),
        std::string::npos);
    EXPECT_NE(notes.find("    Q8: \r\n        Must Answer question.\r\n"), std::string::npos);
    EXPECT_NE(notes.find("    Q10: \r\n        Has answer test on Force Rank\r\n"),
              std::string::npos);
    EXPECT_NE(notes.find("        Column must have at least 1 answers\r\n"), std::string::npos);
    EXPECT_EQ(notes.find("    Q9:"), std::string::npos);

    // The login question's test is never switched off; it comes first on
    // page 1 with its own default prompt.
    Method(web->login, 5);
    web->login->idQuestion = int16_t(off);
    // Question 9 still carries the flag that silenced it in the first run.
    const std::string withLogin = Page(1);
    EXPECT_NE(withLogin.find("Test_EMail_1\tQ0001=\"\",Q0009=\"\",\r\n"), std::string::npos)
        << withLogin;
    EXPECT_NE(LogText(tests).find("\r\n\"Q0009em\",\"Password is not usable\""), std::string::npos);
    // Both searches return the first match, so equal positions mean that no other question heading
    // precedes this one.
    EXPECT_EQ(LogText(log).find("    Q9: "), LogText(log).find("    Q"));
}

TEST_F(ConfigPages, AForcedRankOutsideAGridEndsThePage) {
    const int rank = RankScale(2, 0);
    const int a = Q(rank), b = Q(rank);
    AddGrid(1, 2, {int16_t(a), int16_t(b)});
    // The tile places the question by itself, although it is a cell of a grid. Ranking needs the
    // group, so the writer gives up with an error code.
    AddTile(1, TILE_KIND_QST, a);
    Pages({1});
    int rc = 0;
    Page(1, &rc);
    EXPECT_EQ(rc, 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0x52E9, 0xD011));
    Clear();
}

} // namespace
