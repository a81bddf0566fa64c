/*
 * Checks how answer text becomes a stored answer value, and which code comes back when it cannot.
 * The tests build a scale of one kind, pass text to Scale_ParseAnsText when the value matters or
 * to Scale_CheckAnsText when only the result does, and compare. A result of 0 means accepted, and
 * the negative codes name the reason for refusal. Both calls rest on splitting text into tokens
 * and matching labels, which the last test checks directly.
 */
#include <cstring>
#include <string>
#include <vector>

#include "questionnaire/scale_parse.h"
#include "sc_fixture.h"

namespace {

class ScaleParseTest : public ScaleMakeTest {
protected:
    SCALE_RCD* Simple(int kind) { return Make(kind); }
    // Room for the longest accepted text and its terminator. A written answer points into this
    // buffer, so the next parse that uses it overwrites the earlier answer.
    char work[kScAnsTextMax + 1];
};

TEST_F(ScaleParseTest, CheckboxAnswers) {
    SCALE_RCD* m = Boxes(5, false, false, true);
    // Box n sets bit n-1, so "1;3" gives 0x05. An empty part ends the list: "1;;3" keeps only box
    // 1. With digitList set, commas and spaces separate numbers as well, and "1, 3 5" gives 0x01 +
    // 0x04 + 0x10 = 0x15.
    struct Case {
        const char* text;
        int digitList;
        int result;
        uint8_t bits;
    } cases[] = {
        {"1;3", 0, 0, 0x05},   {"1;;3", 0, 0, 0x01},   {"0", 0, -5, 0},  {"6", 0, -4, 0},
        {"x", 0, -8, 0},       {"1, 3 5", 1, 0, 0x15}, {"1a", 1, -8, 0}, {"", 0, -1, 0},
        {"box 4", 0, 0, 0x08}, {"BOX 2;b", 0, -8, 0},
    };
    for (const Case& c : cases) {
        // Starting from all bits set shows that a refused text also clears the value.
        uint8_t v = 0xFF;
        EXPECT_EQ(
            Scale_ParseAnsText(m, c.text, &v, 0, c.digitList, nullptr, nullptr, nullptr, work),
            c.result)
            << c.text;
        EXPECT_EQ(v, c.bits) << c.text;
    }
    // A single-answer scale stores the box number instead of bits and takes the first of several
    // answers.
    SCALE_RCD* single = Boxes(5, false, false, false);
    uint8_t v = 0;
    EXPECT_EQ(Scale_ParseAnsText(single, "2;3", &v, 0, 0, nullptr, nullptr, nullptr, work), 0);
    EXPECT_EQ(v, 2);
    // A line break at the end, typed into answer entry, in the parser's own
    // work buffer: the cleaning stops at the text's end.
    for (const char* text : {"1;3\r\n", "1;3\x01", "\r\n"}) {
        v = 0;
        // No work buffer is passed: a checkbox value is stored in v itself, so nothing has to
        // outlive the call.
        const int r = Scale_ParseAnsText(m, text, &v, 0, 0, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(r, text[0] == '1' ? 0 : -1) << text;
        EXPECT_EQ(v, text[0] == '1' ? 0x05 : 0) << text;
    }
}

TEST_F(ScaleParseTest, NaReplacesAndOtherByLabel) {
    SCALE_RCD* m = Boxes(5, true, true, true);
    uint8_t v[1] = {0};
    EXPECT_EQ(Scale_ParseAnsText(m, "2;N/A;4", v, 0, 0, nullptr, nullptr, nullptr, work), 0);
    // Five boxes use bits 0 to 4, so n/a is bit 5. It removes box 2, which came before it, and
    // keeps box 4 from being added.
    EXPECT_EQ(v[0], 0x20); // n/a bit alone
    EXPECT_EQ(Scale_ParseAnsText(m, "other", v, 0, 0, nullptr, nullptr, nullptr, work), 0);
    EXPECT_TRUE(Scale_AnsHasOther(m, v));
    SCALE_RCD* twice = Boxes(3, false, false, false, 0, {"Xylophone", "xray", "Apple"});
    // A label may be shortened as long as one box fits. "x" begins two labels and is refused, "ap"
    // begins only one.
    EXPECT_EQ(Scale_CheckAnsText(twice, "x", 0, 0, nullptr, nullptr, nullptr), -8);
    EXPECT_EQ(Scale_CheckAnsText(twice, "ap", 0, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(ScaleParseTest, AnswerCountLimits) {
    SCALE_RCD* m = Boxes(5, false, false, true);
    // These options ask for two to three selections; too few gives -10 and too many gives -11.
    ANS_CHECK_OPTS o{2, 2, 3};
    EXPECT_EQ(Scale_CheckAnsText(m, "1", 0, 0, nullptr, &o, nullptr), -10);
    EXPECT_EQ(Scale_CheckAnsText(m, "", 0, 0, nullptr, &o, nullptr), -10);
    EXPECT_EQ(Scale_CheckAnsText(m, "1;2;3;4", 0, 0, nullptr, &o, nullptr), -11);
    EXPECT_EQ(Scale_CheckAnsText(m, "1;2", 0, 0, nullptr, &o, nullptr), 0);
    char msg[100];
    Scale_GetAnsErrText(m, -10, 2, 0, msg);
    EXPECT_STREQ(msg, "answer must set at least 2 selections");
    Scale_GetAnsErrText(m, -5, 0, 0, msg);
    EXPECT_STREQ(msg, "answer is less than 1");
    Scale_GetAnsErrText(m, -11, 0, 3, msg);
    EXPECT_STREQ(msg, "cannot set more than 3 selections");
}

TEST_F(ScaleParseTest, RatingAndNumbers) {
    SCALE_RCD* r = Simple(SC_RATING);
    r->flags |= kScHasNa;
    r->rateMin = 1;
    r->rateMax = 5;
    Scale_SetAnsSize(r);
    // Ratings are stored times ten, so 3 becomes 30. With ratings 1 to 5, the position after the
    // last, 6, means n/a, as does its code 253, and both are stored as 2530. Only 7 is above the
    // range.
    struct Case {
        const char* text;
        int result;
        int16_t value;
    } cases[] = {{"6", 0, 2530},
                 {"253", 0, 2530},
                 {"3", 0, 30},
                 {"2.5", -8, kScRatingEmpty},
                 {"0", -5, kScRatingEmpty},
                 {"7", -4, kScRatingEmpty},
                 // Whole numbers beyond an int are above or below, too.
                 {"5442144815169337272", -4, kScRatingEmpty},
                 {"-5442144815169337272", -5, kScRatingEmpty}};
    for (const Case& c : cases) {
        int16_t v = 1;
        EXPECT_EQ(Scale_ParseAnsText(r, c.text, &v, 0, 0, nullptr, nullptr, nullptr, work),
                  c.result)
            << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    SCALE_RCD* n = Simple(SC_NUMBERS);
    n->numMin = 0;
    Scale_SetAnsSize(n);
    float f = 0;
    // The currency sign, the thousands comma and the trailing word are all skipped.
    EXPECT_EQ(Scale_ParseAnsText(n, "$1,234.50 dollars", &f, 0, 0, nullptr, nullptr, nullptr, work),
              0);
    EXPECT_FLOAT_EQ(f, 1234.5f);
    EXPECT_EQ(Scale_CheckAnsText(n, "abc", 0, 0, nullptr, nullptr, nullptr), -8);
    EXPECT_EQ(Scale_CheckAnsText(n, "-3", 0, 0, nullptr, nullptr, nullptr), -5);
}

TEST_F(ScaleParseTest, LongTextsAndWrittenAnswers) {
    SCALE_RCD* w = Simple(SC_WRITTEN);
    w->flags |= 0x100;
    // One character over the limit for the whole text.
    std::string big(kScAnsTextMax + 1, 'a');
    EXPECT_EQ(Scale_CheckAnsText(w, big.c_str(), 0, 0, nullptr, nullptr, nullptr), -7);
    // The text as a whole fits, but its second part is one character over the 200 allowed for a
    // single answer.
    std::string part = "short;" + std::string(201, 'b');
    EXPECT_EQ(Scale_CheckAnsText(w, part.c_str(), 0, 0, nullptr, nullptr, nullptr), -6);
    const char* ref = nullptr;
    EXPECT_EQ(Scale_ParseAnsText(w, "  red\t;blue ", &ref, 0, 0, nullptr, nullptr, nullptr, work),
              0);
    EXPECT_STREQ(ref, "red;blue");
    EXPECT_EQ(ref, work);
    // A written answer is returned as a pointer into the caller's buffer, so a null buffer is an
    // error here, unlike for checkbox scales.
    EXPECT_EQ(Scale_ParseAnsText(w, "x", &ref, 0, 0, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(ScaleParseTest, Tokens) {
    // With multi set a semicolon ends the token, otherwise it is ordinary text. Mode 1 lowers the
    // case and stops at the comma. Modes with 0x40 take characters from the front and those with
    // 0x80 from the end. Result 1 reports an empty token.
    struct Case {
        const char* text;
        int multi, mode;
        const char* token;
        int result;
    } cases[] = {
        {" a b ;c", 1, 0, "a b", 0},
        {"a;b", 0, 0, "a;b", 0},
        {" ;x", 1, 0, "", 1},
        {"Hello, World", 0, 1, "hello", 0},
        {"12-34-56", 0, 0x40, "12-", 0},
        {"12-34-56", 0, 0x80, "-56", 0},
        {"abcdef", 0, 0x46, "ab", 0},
        {"abcdef", 0, 0x87, "def", 0},
        {"abc", 0, 0x83, "", 1},
    };
    for (const Case& c : cases) {
        const char* cur = c.text;
        char tok[kScAnsTokenMax + 1];
        EXPECT_EQ(Scale_NextAnsToken(&cur, c.multi, c.mode, tok), c.result) << c.text << c.mode;
        EXPECT_STREQ(tok, c.token) << c.text << " mode " << c.mode;
    }
    // The two bytes in front of the label text must not keep it from matching, and case is
    // ignored.
    EXPECT_EQ(Scale_MatchLabelText("yes", "\xFF\x19"
                                          "Yes"),
              2);
}

} // namespace
