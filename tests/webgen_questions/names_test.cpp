// Answer tests, regular expressions of patterns and the form-field names.
#include <cstring>

#include "questions_fixture.h"
#include "webgen/web_escape.h"
#include "webgen/web_qint.h"
#include "webgen/web_qtest.h"

namespace {

class AnswerTests : public QuestionsTest {};

// Each row goes through Web_GetAnswerTest, which hands back three things: its return value (1 when
// the answer has to be checked), a flag saying that the scale's pattern is what checks it, and the
// kind of test. A pattern can ask for a check by itself, so a result of 1 may come with
// ANS_TEST_NONE.
TEST_F(AnswerTests, KindOfEachQuestion) {
    const int email = AddScale(SC_WRITTEN), filter5 = AddScale(SC_WRITTEN);
    // The filter number sits in the flags from bit 11 up. Filter 1 gives the e-mail test; filter 5
    // has no test kind here. Both scales get the same pattern below, so the two rows differ only
    // in whether the filter or the pattern decides.
    Sc(email)->flags |= 1u << 11;
    Sc(filter5)->flags |= 5u << 11;
    for (int n : {email, filter5})
        Sc(n)->pattern = projutil::DupStr(&Util(), "000");
    const int number = AddScale(SC_NUMBERS), date = AddScale(SC_DATETIME);
    const int rankChecked = AddScale(SC_RANK), rankFree = AddScale(SC_RANK);
    // Only the rank flags differ between these two scales: with 0x10 a rank in a grid is tested,
    // with 0x8 and 0x4 alone it is not.
    Sc(rankChecked)->rankFlags = 0x10;
    Sc(rankFree)->rankFlags = 0x8 | 0x4;
    const int other = CheckScale(3, true), naOnly = CheckScale(3, false, true);
    const int multiNa = CheckScale(3, false, true, true), rating = RatingScale(1, 5);
    // Question 1 stands alone; 2 and 3 are the two columns of a grid whose
    // first column has a forced sum; 4 and 5 are ranks in a grid.
    const int alone = AddQ(number), summed = AddQ(number), unsummed = AddQ(number);
    const int g = AddGrid(1, 2, {int16_t(summed), int16_t(unsummed)});
    GRID_RCD* grid = Qst_GridSlot(store, g);
    // One value per grid column: 100 is the sum forced on the first, and Grid_NoValue() marks the
    // second as having none. A plain 0 would not say the same thing as that marker.
    grid->colValues = Block(std::vector<float>{100.0f, Grid_NoValue()});
    // rankAlone shares its scale with rank1 but is left out of the grid below, so being in a grid
    // is the only difference between their rows.
    const int rank1 = AddQ(rankChecked), rank2 = AddQ(rankFree), rankAlone = AddQ(rankChecked);
    AddGrid(1, 2, {int16_t(rank1), int16_t(rank2)});
    struct {
        const char* what;
        const DOCUMENT* doc;
        int q, scale;
        int result, pattern, kind;
    } cases[] = {
        {"e-mail filter beats the pattern", &paged, 0, email, 1, 0, ANS_TEST_EMAIL},
        {"unknown filter: the pattern", &paged, 0, filter5, 1, 1, ANS_TEST_NONE},
        {"number alone", &paged, alone, number, 1, 0, ANS_TEST_NUMBER},
        {"number in a forced-sum column", &paged, summed, number, 1, 0, ANS_TEST_SUM},
        {"number in a column without a sum", &paged, unsummed, number, 1, 0, ANS_TEST_NUMBER},
        {"forced sum needs web settings", &plain, summed, number, 1, 0, ANS_TEST_NUMBER},
        {"date", &paged, 0, date, 1, 0, ANS_TEST_DATE},
        {"rank in a grid", &paged, rank1, rankChecked, 1, 0, ANS_TEST_RANK},
        {"rank asking no check", &paged, rank2, rankFree, 0, 0, ANS_TEST_NONE},
        {"rank outside a grid", &paged, rankAlone, rankChecked, 0, 0, ANS_TEST_NONE},
        {"Other box, paged survey", &paged, 0, other, 1, 0, ANS_TEST_OTHER},
        {"Other box, paper", &plain, 0, other, 0, 0, ANS_TEST_NONE},
        {"Other box, no document", nullptr, 0, other, 0, 0, ANS_TEST_NONE},
        {"single answer with n/a only", &paged, 0, naOnly, 0, 0, ANS_TEST_NONE},
        {"multiple answers with n/a", &paged, 0, multiNa, 1, 0, ANS_TEST_OTHER},
        {"rating", &paged, 0, rating, 0, 0, ANS_TEST_NONE},
        {"no scale", &paged, 0, 0, 0, 0, ANS_TEST_NONE},
    };
    for (const auto& c : cases) {
        // Starting from -5, which no row expects, shows that both outputs are written even when
        // the result is 0.
        int pattern = -5, kind = -5;
        EXPECT_EQ(Web_GetAnswerTest(c.doc, c.q, c.scale ? Sc(c.scale) : nullptr, &pattern, &kind),
                  c.result)
            << c.what;
        EXPECT_EQ(pattern, c.pattern) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
    }
    // This has to follow the loop, whose date row expects no pattern. The same scale now reports
    // one, and the call also shows that the kind pointer may be null.
    Sc(date)->pattern = projutil::DupStr(&Util(), "00/00");
    int pattern = 0;
    EXPECT_EQ(Web_GetAnswerTest(&paged, 0, Sc(date), &pattern, nullptr), 1);
    EXPECT_EQ(pattern, 1);
    EXPECT_STREQ(Web_AnsTestLongName(ANS_TEST_RANK), "Forced Rank");
    EXPECT_STREQ(Web_AnsTestShortName(ANS_TEST_ZIP), "ZipPst");
    // A kind without a test has an empty name, not a null pointer; EXPECT_STREQ tells the two
    // apart.
    EXPECT_STREQ(Web_AnsTestShortName(ANS_TEST_NONE), "");
    // The rows with a null document or a null scale count as ordinary input and must not log an
    // error.
    EXPECT_EQ(Errors(), 0);
}

// Elements are translated one at a time between a fixed start and end that allow surrounding
// blanks. In "^{xy}~9", ^ makes the set after it optional, giving [xy]?, ~ becomes \s* and 9
// becomes \d?. An empty pattern gives an empty text, without the frame.
TEST_F(AnswerTests, PatternsAsRegularExpressions) {
    struct {
        const char* pattern;
        const char* regex;
    } cases[] = {
        {"(000) 000-0000", "m/^\\s*\\(\\d\\d\\d\\)\\s\\d\\d\\d-\\d\\d\\d\\d\\s*$/"},
        {"", ""},
        {"###", "m/^\\s*[\\d +-][\\d +-][\\d +-]\\s*$/"},
        // Letters that are codes stand for themselves escaped.
        {"{\\a\\b}", "m/^\\s*[ab]\\s*$/"},
        {"{x y}", "m/^\\s*[x\\sy]\\s*$/"},
        {"^{xy}~9", "m/^\\s*[xy]?\\s*\\d?\\s*$/"},
        {"LA?aC&", "m/^\\s*[a-zA-Z][a-zA-Z0-9][a-zA-Z]?[a-zA-Z0-9]?.?.\\s*$/"},
        // Characters with a meaning in an expression stand for themselves.
        {"\\a|b", "m/^\\s*a\\|b\\s*$/"},
        {"\\{0\\}.", "m/^\\s*\\{\\d\\}\\.\\s*$/"},
        {"{x-z}", "m/^\\s*[x\\-z]\\s*$/"},
        // A refused element ends the expression.
        {"0{ab", "m/^\\s*\\d\\s*$/"},
    };
    for (const auto& c : cases) {
        // The buffer starts as "x" so that the empty pattern proves the function clears it.
        char out[400] = "x";
        EXPECT_EQ(Web_PatternToRegex(web, c.pattern, out, sizeof out), 0) << c.pattern;
        EXPECT_STREQ(out, c.regex) << c.pattern;
    }
    char small[12] = "x";
    // The expression for "000" is 17 characters plus the terminator, too long for 12 bytes. The
    // call must then leave an empty string, not a cut-off expression.
    EXPECT_EQ(Web_PatternToRegex(web, "000", small, sizeof small), 0xD006);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(FirstErr(), std::make_pair(0x52FB, 0xD006));
    Clear();
    EXPECT_EQ(Web_PatternToRegex(nullptr, "0", small, sizeof small), 0xD003);
    Clear();
}

class InputNames : public QuestionsTest {
protected:
    // Question 12 on a scale numbered 3 in the names.
    WEB_QINFO Info(int scale) {
        // Both numbers are set by hand and need not match the scale's place in the store; only the
        // scale pointer and its kind come from the real record.
        WEB_QINFO q{};
        q.qstNum = 12;
        q.scaleNum = 3;
        q.scale = Sc(scale);
        q.scaleKind = int16_t(Scale_Kind(q.scale));
        return q;
    }
};

// A name is built from its parts: question 12, scale 3 and box 2 of a multiple-answer scale give
// Q0012, S003 and M002. With bare set, the name comes without the name="..." around it. Boxes 253
// and 254 are accepted although the scale has 4 boxes, while 7 is refused further down.
TEST_F(InputNames, EveryKindAndPart) {
    const int single = CheckScale(4, true), multi = CheckScale(4, true, true, true);
    const int written = AddScale(SC_WRITTEN), number = AddScale(SC_NUMBERS);
    const int rating = RatingScale(1, 5), rank = AddScale(SC_RANK);
    const int both = AddScale(SC_DATETIME), date = AddScale(SC_DATETIME),
              time = AddScale(SC_DATETIME);
    // The first group of the format is the date and the second the time; a non-zero first member
    // switches the part on, which selects DT, D or T as the ending.
    Sc(both)->dtFmt = DATETIME_FMT{{1, 0, 0, 0}, {1, 0, 0, 0}};
    Sc(date)->dtFmt = DATETIME_FMT{{1, 0, 0, 0}, {0, 0, 0, 0}};
    Sc(time)->dtFmt = DATETIME_FMT{{0, 0, 0, 0}, {1, 0, 0, 0}};
    struct {
        int scale, other, box, bare;
        const char* name;
    } cases[] = {
        {single, 0, 0, 0, "name=\"Q0012S003C\""},
        {single, 0, 0, 1, "Q0012S003C"},
        {single, 1, 0, 1, "Q0012S003CO"},
        {multi, 0, 2, 0, "name=\"Q0012S003M002\""},
        {multi, 0, 254, 1, "Q0012S003M254"},
        {multi, 0, 253, 1, "Q0012S003M253"},
        {multi, 1, 0, 1, "Q0012S003MO"},
        {written, 0, 0, 1, "Q0012S003W"},
        {number, 0, 0, 1, "Q0012S003N"},
        {rating, 0, 0, 1, "Q0012S003R"},
        {rank, 0, 0, 1, "Q0012S003K"},
        {both, 0, 0, 1, "Q0012S003DT"},
        {date, 0, 0, 1, "Q0012S003D"},
        {time, 0, 0, 1, "Q0012S003T"},
    };
    for (const auto& c : cases) {
        WEB_QINFO q = Info(c.scale);
        EXPECT_STREQ(Web_InputName(web, &q, c.other, c.box, c.bare, nullptr, nullptr), c.name);
        EXPECT_EQ(Errors(), 0) << c.name;
    }
    // Refused: the Other text of a scale without one, a box of a
    // single-answer scale, a box with the Other flag, a box past the end.
    const int plainBoxes = CheckScale(3);
    struct {
        int scale, other, box;
    } refused[] = {{plainBoxes, 1, 0}, {single, 0, 2}, {multi, 1, 2}, {multi, 0, 7}};
    for (const auto& c : refused) {
        WEB_QINFO q = Info(c.scale);
        Web_InputName(web, &q, c.other, c.box, 1, nullptr, nullptr);
        EXPECT_EQ(FirstErr(), std::make_pair(0xD1AA, 0xD005)) << c.scale << " " << c.box;
        // Without clearing, FirstErr would still show the previous row's error and the check would
        // prove nothing.
        Clear();
    }
}

// The digits are a minimum width: 12345 stays whole at 2 digits, and 0 digits means no padding. A
// minus sign takes up one place, so -5 at 4 digits becomes -005.
TEST_F(InputNames, QuestionReferencesPadToThePublishDigits) {
    struct {
        int qDigits, sDigits, q, s;
        const char *ref, *part;
    } cases[] = {
        {4, 3, 12, 3, "Q0012", "Q0012S003"},      {0, 0, 7, 5, "Q7", "Q7S5"},
        {2, 1, 12345, 67, "Q12345", "Q12345S67"}, {7, 7, 0, 0, "Q0000000", "Q0000000S0000000"},
        {4, 3, -5, 2, "Q-005", "Q-005S002"},
    };
    for (const auto& c : cases) {
        WebSet_SetDigits(web, c.qDigits, c.sDigits, 4);
        EXPECT_EQ(webq::QRef(web, c.q), c.ref);
        EXPECT_EQ(webq::NamePart(web, c.q, c.s), c.part);
    }
}

TEST_F(InputNames, RandomForms) {
    const int single = CheckScale(4), multi = CheckScale(4, false, true, true);
    WEB_QINFO s = Info(single), m = Info(multi);
    // When collecting, the name comes back only in quotes, ready for the script's array. When
    // writing, a script call that fetches it comes back instead: state values 2, 3, 4 become
    // arguments 1, 3, 5, and the bare form asks for the entry after that, 6.
    WEB_RND_STATE grid{WEB_RND_COLLECT, 2, 3, 0};
    EXPECT_STREQ(Web_InputName(web, &s, 0, 0, 0, &grid, nullptr), "\"Q0012S003C\"");
    grid = {WEB_RND_WRITE, 2, 3, 4};
    EXPECT_STREQ(Web_InputName(web, &s, 0, 0, 0, &grid, nullptr),
                 "name=<%=WX_RndGridGetQtStr(1,3,5)%>");
    EXPECT_STREQ(Web_InputName(web, &s, 0, 0, 1, &grid, nullptr), "<%=WX_RndGridGetQtStr(1,3,6)%>");
    // The box names of a shuffled scale go into the set line.
    std::strcpy(Web_LineBuf, "Array(");
    // Collecting box names appends each numbered name to Web_LineBuf, with a comma except straight
    // after the opening parenthesis. The returned name carries no box number, since the order is
    // only settled when the page is served.
    WEB_RND_STATE sc{WEB_RND_COLLECT, 1, 1, 0};
    EXPECT_STREQ(Web_InputName(web, &m, 0, 2, 0, nullptr, &sc), "name=\"Q0012S003M\"");
    EXPECT_STREQ(Web_InputName(web, &m, 0, 4, 0, nullptr, &sc), "name=\"Q0012S003M\"");
    EXPECT_STREQ(Web_LineBuf, "Array(\"Q0012S003M002\",\"Q0012S003M004\"");
    sc = {WEB_RND_WRITE, 2, 1, 1};
    EXPECT_STREQ(Web_InputName(web, &m, 0, 3, 0, nullptr, &sc),
                 "name=<%=WX_RndScGetQtStr(1,1,2)%>");
    // The n/a box keeps its place and its name.
    EXPECT_STREQ(Web_InputName(web, &m, 0, 253, 0, nullptr, &sc), "name=\"Q0012S003M253\"");
    // Checked before the next call, which is meant to log an error.
    EXPECT_EQ(Errors(), 0);
    grid.mode = WEB_RND_WRITE;
    Web_InputName(web, &m, 0, 0, 0, &grid, &sc);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD1AA, 0xD005));
    Clear();
}

} // namespace

// A plain TEST, because the conversion needs no survey or web settings.
TEST(HtmlTexts, EveryCharacterThatIsNotItselfBecomesItsEntity) {
    struct {
        std::string text;
        const char* html;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a\"b&c<d>e", "a&quot;b&amp;c&lt;d&gt;e"},
        {"\"&<>", "&quot;&amp;&lt;&gt;"},
        {"x&", "x&amp;"},
        {std::string("a\0b", 3), "ab"},
        {"\xE9t\xE9", "&eacute;t&eacute;"},
        {"\xD7\x80z", "&#215;&#128;z"},
        {"\xA0\xA9", "&nbsp;&copy;"},
    };
    // The text goes in as std::string, so the row with a zero byte reaches the function at its
    // full length of 3, and the zero is dropped. Bytes above 127 become a named entity or else
    // their decimal code: 0xE9 gives &eacute; and 0xD7 gives &#215;.
    for (const auto& c : cases)
        EXPECT_EQ(Web_HtmlText(c.text), c.html) << c.html;
}
