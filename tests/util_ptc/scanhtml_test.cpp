// Web-form post files: field names, the name table and value decoding.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/base/files.h"
#include "tests/util_ptc/util_fixture.h"
#include "util/scanfile.h"
#include "util/scanhtml.h"

namespace {

// Checks how a mapped file of web-form posts is indexed and read back. Index maps the bytes and
// has ToHTML fill the counters and the name table; Pos then turns a name into its table position
// and Value asks GetRcdData for the decoded text of one record at that position. Pos and Value
// read the table in sf_, so Index has to come first. The grammar test needs no file and calls the
// decoder directly on single names.
class HtmlTest : public MappedFileTest {
protected:
    // Maps and indexes the posts; the result of ToHTML.
    int Index(const std::string& bytes) {
        // EXPECT rather than ASSERT, since a fatal check cannot stand in a function that returns a
        // value. Open closes the previous mapping first, so a test may call Index repeatedly.
        EXPECT_EQ(Open(bytes), 0);
        return sf_->ToHTML(&records_, &names_, &maxQst_, nullptr, &failing_, 2000, 999, 255);
    }
    int Pos(const char* name) {
        int found = 0, ins = 0;
        sf_->m_pNames->FindName(name, &found, &ins);
        return found;
    }
    // The text is taken up to the first zero byte, so GetRcdData has to terminate buf even when it
    // fails. A larger max must leave room in the 64 bytes for that zero.
    std::string Value(long rcd, const char* name, int max = 50, int* result = nullptr) {
        char buf[64];
        int r = sf_->GetRcdData(rcd, Pos(name), max, buf);
        if (result) *result = r;
        return buf;
    }

    long records_ = 0, failing_ = 0;
    short names_ = 0;
    int maxQst_ = 0;
};

TEST_F(HtmlTest, FieldNameGrammar) {
    struct Case {
        const char* name;
        bool ok;
        int qst, sub, kind;
        const char* letters;
        // Here len counts the characters used, so Q12S3R=yes gives 6 and stops before the equals
        // sign.
        int item, len;
    } cases[] = {
        {"Q0012S003R", true, 12, 3, 0, "R", 0, 10}, {"Q12S3R", true, 12, 3, 0, "R", 0, 6},
        {"Q12S3R=yes", true, 12, 3, 0, "R", 0, 6},  {"Q12345S1R", false, 0, 0, 0, "", 0, 0},
        {"Q12S1X", false, 0, 0, 0, "", 0, 0},       {"Q0S1R", false, 0, 0, 0, "", 0, 0},
        {"Q1S1R ", false, 0, 0, 0, "", 0, 0},       {"Q1S1DT", true, 1, 1, 0, "DT", 0, 6},
        {"Q1S1D", true, 1, 1, 0, "D", 0, 5},        {"Q1S1CO", true, 1, 1, 1, "CO", 0, 6},
        {"Q5S2M14", true, 5, 2, 0, "M", 14, 7},     {"Q5S2M", true, 5, 2, 0, "M", 0, 5},
        {"Q5S2M1234", false, 0, 0, 0, "", 0, 0},    {"Q5S2MO", true, 5, 2, 1, "MO", 0, 6},
        {"Q5S2R_fwd", true, 5, 0, 0, "R", 0, 9},    {"Q5S2M3_FWD=1", true, 5, 0, 0, "M", 0, 10},
        {"Q7FWD", true, 7, 0, 0, "", 0, 0},         {"Q7FWDanything", true, 7, 0, 0, "", 0, 0},
        {"FPG_M003", true, -2, 0, 0, "", 3, 8},     {"FPG_M", false, 0, 0, 0, "", 0, 0},
        {"FDT", true, 0, 0, 2, "", 0, 3},           {"FDOC", true, -1, 0, 0, "", 0, 4},
        {"FID", true, 0, 0, 3, "", 0, 3},           {"FNUM", true, 0, 0, 0, "", 0, 4},
        {"FPAGES", true, -3, 0, 0, "", 0, 6},       {"FSRC_Fwd", true, 0, 0, 0, "", 0, 8},
        {"FSRCX", false, 0, 0, 0, "", 0, 0},        {"name1", false, 0, 0, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        int q = 9, s = 9, k = 9, item = 9, len = 9;
        // No zero byte is preset, so the comparison below holds only if the decoder ends the text
        // itself, also for a rejected name.
        char letters[3] = {'x', 'x', 'x'};
        EXPECT_EQ(mv()->DecodeHtmlField(c.name, &q, &s, &k, letters, &item, &len), c.ok) << c.name;
        EXPECT_EQ(q, c.qst) << c.name;
        EXPECT_EQ(s, c.sub) << c.name;
        EXPECT_EQ(k, c.kind) << c.name;
        EXPECT_STREQ(letters, c.letters) << c.name;
        EXPECT_EQ(item, c.item) << c.name;
        EXPECT_EQ(len, c.len) << c.name;
    }
    // The limits apply to the question and the sub-question.
    int q = 0;
    EXPECT_EQ(mv()->ParseHtmlName("&Q12S3R", &q, nullptr, nullptr, nullptr, nullptr, 20, 5, 9), 1);
    EXPECT_EQ(q, 12);
    EXPECT_EQ(mv()->ParseHtmlName("Q12S3R", &q, nullptr, nullptr, nullptr, nullptr, 11, 5, 9), 0);
    EXPECT_EQ(mv()->ParseHtmlName("Q12S6R", &q, nullptr, nullptr, nullptr, nullptr, 20, 5, 9), 0);
    EXPECT_EQ(mv()->ParseHtmlName("", &q, nullptr, nullptr, nullptr, nullptr, 20, 5, 9), 1);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
    // A question limit of 1 still gives 1 but stacks an error, while the rejected names above give
    // 0 and stack none.
    EXPECT_EQ(mv()->ParseHtmlName("Q1S1R", &q, nullptr, nullptr, nullptr, nullptr, 1, 5, 9), 1);
    EXPECT_EQ(Errors(), (ErrList{{0x1933, 0xD005}}));
}

TEST_F(HtmlTest, IndexAndRead) {
    ASSERT_EQ(Index("Q1S1R=a%2Bb+c&Q1S2M3=1&Q3S1T=%00%ff%4a&FDT=x\r\n"
                    "\r\n"
                    "name1=x&name1=y&Q1S1R=&Q3S1T=50%25%2\r\n"
                    "Q1S1R=abcdef\r\n"),
              0);
    EXPECT_EQ(records_, 3);
    EXPECT_EQ(names_, 5);
    EXPECT_EQ(maxQst_, 3);
    EXPECT_EQ(failing_, 0);
    EXPECT_EQ(sf_->m_pNames->bAllValid, 0); // name1
    // The table is in StrCmp order.
    for (int i = 1; i < names_; ++i)
        EXPECT_LT(strcmp(sf_->m_pNames->Name(i), sf_->m_pNames->Name(i + 1)), 0);

    // An escaped plus survives as a plus while a bare plus becomes a space, so decoded characters
    // must not be translated again.
    EXPECT_EQ(Value(1, "Q1S1R"), "a+b c");
    EXPECT_EQ(Value(1, "Q3S1T"), "  J"); // bytes 0 and 255 read as spaces
    EXPECT_EQ(Value(1, "name1"), "");
    EXPECT_EQ(Value(2, "name1"), "x");
    EXPECT_EQ(Value(2, "Q1S1R"), "");
    EXPECT_EQ(Value(2, "Q3S1T"), "50%"); // a cut escape ends the value
    int r = 0;
    // Six characters against a limit of 4 give the first four and -1; a limit of 6 fits exactly.
    EXPECT_EQ(Value(3, "Q1S1R", 4, &r), "abcd");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(Value(3, "Q1S1R", 6, &r), "abcdef");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Value(4, "Q1S1R", 6, &r), "");
    EXPECT_EQ(r, 5);

    EXPECT_EQ(sf_->IsHtmlMultiVal(Pos("Q1S2M3")), 1);
    EXPECT_EQ(sf_->IsHtmlMultiVal(Pos("Q1S1R")), 0);
    // The raw bytes are compared, escapes undecoded. The 38 characters stop before &FDT=x, so the
    // explicit length matches while -1 finds the record longer.
    EXPECT_EQ(sf_->CompRcdData(1, "Q1S1R=a%2Bb+c&Q1S2M3=1&Q3S1T=%00%ff%4a", 38), 0);
    EXPECT_EQ(sf_->CompRcdData(1, "Q1S1R=a%2Bb+c&Q1S2M3=1&Q3S1T=%00%ff%4a", -1), -1);
    char line[64];
    EXPECT_EQ(sf_->CopyRcdData(3, line, sizeof line), 0);
    EXPECT_STREQ(line, "Q1S1R=abcdef");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

TEST_F(HtmlTest, ANameLeftEmptyByAZeroByteHasNoValue) {
    // The length 9 is given because the literal would otherwise end at its zero byte.
    ASSERT_EQ(Index(std::string("a=1&\0=2\r\n", 9)), 0);
    int empty = 0;
    for (int i = 1; i <= names_; ++i)
        if (!*sf_->m_pNames->Name(i)) empty = i;
    ASSERT_GT(empty, 0);
    char buf[8] = "x";
    EXPECT_EQ(sf_->GetRcdData(1, empty, 5, buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Value(1, "a"), "1");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

TEST_F(HtmlTest, MalformedPosts) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        long failing;
    } cases[] = {
        {"name without =", "a=1\r\nabc\r\n", 3, 2},
        {"& inside a name", "a&b=1\n", 3, 1},
        {"name of 21 characters", "abcdefghijklmnopqrstu=1\n", 3, 1},
        {"name of 20 characters", "abcdefghijklmnopqrst=1\n", 0, 0},
        {"line ends of two lengths", "a=1\r\nb=2\nc=3\r\n", 21, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Index(c.bytes), c.result);
        // The fourth row expects 0 after a row that gave 1, so ToHTML has to reset failing_
        // itself.
        EXPECT_EQ(failing_, c.failing);
    }
    std::string many;
    for (int i = 0; i < 3001; ++i)
        many += "n" + std::to_string(i) + "=1&";
    many += "z=\r\n";
    // Cutting six characters drops the z field and the last value, leaving 3001 names with n3000=
    // at the end; the table stops at 3000.
    EXPECT_EQ(Index(many.substr(0, many.size() - 6) + "\r\n"), 3);
    EXPECT_EQ(names_, 3000);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

TEST_F(HtmlTest, FindName) {
    ASSERT_EQ(Index("a=1&c=2&e=3\n"), 0);
    struct Case {
        const char* name;
        // Positions count from 1 and 0 means none: d is absent and belongs before e, at 3. A sorts
        // before a, so the case counts.
        int found, insert;
    } cases[] = {{"c", 2, 0}, {"d", 0, 3}, {"f", 0, 4}, {"A", 0, 1}, {"a", 1, 0}, {"e", 3, 0}};
    for (const Case& c : cases) {
        int found = -1, ins = -1;
        sf_->m_pNames->FindName(c.name, &found, &ins);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(ins, c.insert) << c.name;
    }
}

} // namespace
