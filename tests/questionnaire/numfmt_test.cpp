/*
 * Checks that packed 16-bit number formats turn floats into text and that answer text turns back
 * into floats. Word builds the formats that the tests hand to the writer, the sample maker and the
 * comparison. The fixture wants an empty error stack at the end of a test, so a provoked error is
 * read with TopErr and then cleared.
 */
#include <cstring>
#include <string>

#include "questionnaire/numfmt.h"
#include "sc_fixture.h"

namespace {

// The style takes bits 0 to 2, the decimals start at bit 3 and the currency at bit 7: Word(2, 2,
// 15) is 2 + 16 + 1920 = 1938. Nothing is masked, so a style above 7 would spill into the
// decimals.
uint16_t Word(int style, int dec, int cur = 0) {
    return static_cast<uint16_t>(style | (dec << 3) | (cur << 7));
}

class NumFmtTest : public ScaleTest {};

TEST_F(NumFmtTest, WritesByStyle) {
    struct Case {
        float v;
        uint16_t w;
        const char* want;
    } cases[] = {
        {-1234, Word(4, 2), "(1,234.00)"},
        {-1234, Word(2, 2, 0), "$(1,234.00)"},
        {-1234, Word(2, 2, 15), "(1,234.00)DM"},
        {-1234, Word(3, 0), "-1234%"},
        {1234567.5f, Word(4, 1), "1,234,567.5"},
        {0.25f, Word(0, 2), "0.25"},
        {-5, Word(0, 0), "-5"},
        {12, Word(7, 0), "12."},
        {1.23456f, Word(7, 5), "1.235"},
        {1234, Word(1, 2), "1.23E+03"},
        {2, Word(0, 7), "2.0000000E+00"},
        {0.0000001f, Word(0, 2), "1.00E-07"},
        {1234, Word(2, 0, 2),
         "\x80"
         "1,234"},
    };
    for (const Case& c : cases) {
        char out[64];
        Scale_FmtNumber(out, c.v, c.w);
        EXPECT_STREQ(out, c.want) << c.v << " word " << c.w;
    }
    // The buffer starts as "x" so that a writer leaving it untouched for a missing value would
    // fail the check.
    char out[64] = "x";
    Scale_FmtNumber(out, Scale_NoValue(), Word(0, 2));
    EXPECT_STREQ(out, "");
}

TEST_F(NumFmtTest, InvalidStylesAreReported) {
    char out[64];
    Scale_FmtNumber(out, 1, Word(5, 0));
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Scale_FmtNumber(nullptr, 1, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(NumFmtTest, ReadsAnswerNumbers) {
    EXPECT_FLOAT_EQ(Scale_ParseNumber("(1,234.50)"), -1234.5f);
    EXPECT_FLOAT_EQ(Scale_ParseNumber("  $12.5"), 12.5f);
    EXPECT_FLOAT_EQ(Scale_ParseNumber("1e3"), 1000.0f);
    EXPECT_FLOAT_EQ(Scale_ParseNumber("\xA3"
                                      "7"),
                    7.0f);
    for (const char* bad : {"12 3", "", "   ", "12a", "4e40", "1-2", "$",
                            "123456789012345678901234567890123456789012345678901"})
        EXPECT_TRUE(Scale_IsNoValue(Scale_ParseNumber(bad))) << bad;
}

TEST_F(NumFmtTest, SamplesReadBackToTheirWord) {
    for (uint16_t w :
         {Word(0, 2), Word(3, 0), Word(4, 2), Word(2, 2, 0), Word(2, 1, 15), Word(2, 0, 36)}) {
        char sample[64];
        Scale_FmtNumSample(w, sample);
        // The top two bits are set beforehand to show that the reader fills in the format and
        // leaves them alone.
        uint16_t back = 0xC000;
        ASSERT_EQ(Scale_ParseNumFmtText(&back, sample), 1) << sample;
        EXPECT_EQ(back, w | 0xC000) << sample;
    }
    char g[8];
    Scale_FmtNumSample(Word(7, 2), g);
    EXPECT_STREQ(g, "g");
    uint16_t w = 0;
    EXPECT_EQ(Scale_ParseNumFmtText(&w, "g"), 1);
    // The sample "g" carries no decimals, so a format with two of them comes back with one.
    EXPECT_EQ(w, Word(7, 1));
    EXPECT_EQ(Scale_ParseNumFmtText(&w, "-1.234E+03"), 1);
    EXPECT_EQ(w, Word(1, 0));
    EXPECT_EQ(Scale_ParseNumFmtText(&w, "1234"), 0);
    EXPECT_EQ(Scale_ParseNumFmtText(&w, "-1.0000000"), 0);
}

TEST_F(NumFmtTest, SameFormatIgnoresTopBits) {
    uint16_t a = Word(2, 2, 5), b = a | 0xC000, c = Word(2, 2, 6);
    EXPECT_TRUE(Scale_IsSameNumFmt(&a, &b));
    EXPECT_FALSE(Scale_IsSameNumFmt(&a, &c));
    EXPECT_TRUE(Scale_IsSameNumFmt(nullptr, nullptr));
    EXPECT_FALSE(Scale_IsSameNumFmt(&a, nullptr));
}

} // namespace
