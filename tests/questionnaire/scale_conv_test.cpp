/*
 * Checks how an answer is written as text and how it is converted from one scale to another. The
 * fixture's makers build small scales, and each test passes a raw answer in the form its scale
 * uses: a byte or bit set for boxes, tenths for ratings, a float for numbers. Conversion gives 0
 * on success and a negative code otherwise.
 */
#include <cstring>
#include <string>

#include "questionnaire/scale_conv.h"
#include "sc_fixture.h"

namespace {

class ScaleConvTest : public ScaleMakeTest {};

TEST_F(ScaleConvTest, AnswersAsText) {
    SCALE_RCD* m = Boxes(3, true, true, true);
    // Box n is bit n - 1, and Other is bit 4 here, which is why mode -1 writes it as 5.
    uint8_t v[1] = {0x05 | 0x10}; // boxes 1 and 3, Other
    char out[kScAnsTextMax + 1];
    struct Case {
        int mode;
        const char* want;
    } cases[] = {{0, "Box 1; Box 3; Other"}, {-1, "1 3 5"}, {-2, "1; 3; ot"}, {-3, "1; 3; ot"}};
    for (const Case& c : cases) {
        Scale_FmtAnsText(m, v, c.mode, nullptr, out);
        EXPECT_STREQ(out, c.want) << c.mode;
    }
    SCALE_RCD* r = Rating(1, 5, true);
    // Ratings are held in tenths, so the n/a code 253 becomes 2530. Mode -1 counts it as 6, the
    // place after the five steps.
    int16_t na = 2530;
    Scale_FmtAnsText(r, &na, 0, nullptr, out);
    EXPECT_STREQ(out, "na");
    Scale_FmtAnsText(r, &na, -1, nullptr, out);
    EXPECT_STREQ(out, "6");
    SCALE_RCD* n = Make(SC_NUMBERS);
    n->numFmt = static_cast<uint16_t>(2 | (2 << 3)); // currency, 2 decimals
    float f = -1234;
    Scale_FmtAnsText(n, &f, 0, nullptr, out);
    EXPECT_STREQ(out, "$(1,234.00)");
    Scale_FmtAnsText(n, &f, -1, nullptr, out);
    // Mode -1 keeps the two decimals but drops the currency sign, the comma and the parentheses.
    EXPECT_STREQ(out, "-1234.00");
}

TEST_F(ScaleConvTest, NumbersAndRatings) {
    SCALE_RCD* r5 = Rating(1, 5, false);
    SCALE_RCD* r3 = Rating(1, 3, false);
    SCALE_RCD* n = Make(SC_NUMBERS);
    Scale_SetAnsSize(n);
    int16_t four = 40;
    float f = 0;
    EXPECT_EQ(Scale_ConvAns(&f, 0, r5, n, &four, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(f, 4.0f);
    int16_t r = 0;
    // A rating of 4 does not fit 1 to 3. The target is set to empty instead of the nearest step.
    EXPECT_EQ(Scale_ConvAns(&r, 0, r5, r3, &four, nullptr, nullptr, nullptr, nullptr), -4);
    EXPECT_EQ(r, kScRatingEmpty);
    float x = 2.5f;
    EXPECT_EQ(Scale_ConvAns(&r, 0, n, r5, &x, nullptr, nullptr, nullptr, nullptr), 0);
    // 2.5 goes to the whole step 3, stored as 30.
    EXPECT_EQ(r, 30);
    x = -5000;
    // In tenths this would be -50000, more than an int16_t can hold, and it must still come out as
    // out of range.
    EXPECT_EQ(Scale_ConvAns(&r, 0, n, r5, &x, nullptr, nullptr, nullptr, nullptr), -4);
    SCALE_RCD* c = Boxes(3, true, false, false);
    SCALE_RCD* rn = Rating(1, 5, true);
    uint8_t cna = 253;
    EXPECT_EQ(Scale_ConvAns(&r, 0, c, rn, &cna, nullptr, nullptr, nullptr, nullptr), 0);
    // The n/a code moves from the box byte to the rating, where it is ten times as large.
    EXPECT_EQ(r, 2530);
}

TEST_F(ScaleConvTest, BoxesByLabel) {
    SCALE_RCD* src = Boxes(2, false, false, false, 0, {"Yes", "No"});
    SCALE_RCD* plain = Boxes(2, false, false, false, 0, {"no", "yes"});
    SCALE_RCD* none = Boxes(1, false, false, false, 0, {"Maybe"});
    SCALE_RCD* withOther = Boxes(1, false, true, false, 0, {"Maybe"});
    uint8_t yes = 1, out = 0;
    EXPECT_EQ(Scale_ConvAns(&out, 0, src, plain, &yes, nullptr, nullptr, nullptr, nullptr), 0);
    // Boxes are matched by label without regard to case, not by position: "Yes" is box 1 in the
    // source and box 2 here.
    EXPECT_EQ(out, 2);
    // A label with no match fails only where the target has no Other box. With one, the answer
    // becomes 254.
    EXPECT_EQ(Scale_ConvAns(&out, 0, src, none, &yes, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Scale_ConvAns(&out, 0, src, withOther, &yes, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(out, 254);
    const char* text = nullptr;
    // The second argument of 1 asks for the text that goes with Other, so the output is a string
    // pointer and not an answer byte.
    EXPECT_EQ(Scale_ConvAns(&text, 1, src, withOther, &yes, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(text, "Yes");

    SCALE_RCD* msrc = Boxes(3, false, false, true, 0, {"Red", "Green", "Blue"});
    // Bits 0 and 1 are Red and Green. Neither has a match, so both names are joined into one text.
    uint8_t two = 0x03;
    EXPECT_EQ(Scale_ConvAns(&text, 1, msrc, withOther, &two, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(text, "Red; Green");

    SCALE_RCD* single = Boxes(3, false, true, false, 0, {"Red", "Green", "Blue"});
    uint8_t both = 0x05;
    EXPECT_EQ(Scale_ConvAns(&out, 0, msrc, single, &both, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(out, 254); // the second answer stays unmatched and selects Other
}

TEST_F(ScaleConvTest, DatesKeepWhatTheFormatShows) {
    SCALE_RCD* a = Make(SC_DATETIME);
    Scale_SetDateFmt(&a->dtFmt, '/', 'a', 'e', 'i');
    SCALE_RCD* b = Make(SC_DATETIME);
    // The target format lacks the part 'a', the day, so 17/5/2004 arrives with day 1 and the month
    // and year kept.
    Scale_SetDateFmt(&b->dtFmt, '/', 'e', 'i', 0);
    DATETIME_ANS v{}, out{};
    Scale_SetDate(&v, 17, 5, 2004);
    ASSERT_EQ(Scale_ConvAns(&out, 0, a, b, &v, nullptr, nullptr, nullptr, nullptr), 0);
    int d, m, y;
    Scale_SplitDate(&out, &d, &m, nullptr, nullptr, &y);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(y, 2004);
}

} // namespace
