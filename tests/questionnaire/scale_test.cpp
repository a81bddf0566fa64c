/*
 * Checks how a scale's answer positions are counted, labelled and given legends, and how answer
 * values are sized, cleared, repaired and turned into statistics. The tests share one numbering:
 * boxes or ratings come first from 1, then n/a, then Other, each only if the scale has it. The
 * same order decides which bit a multiple-answer value uses, so a change to the counting shows up
 * in the value tests as well. Calls that do not fit the scale's kind are expected to leave an
 * error code, which the test reads and clears.
 */
#include <cstring>
#include <string>
#include <vector>

#include "sc_fixture.h"

namespace {

using ScalePosTest = ScaleMakeTest;

TEST_F(ScalePosTest, CountsAndExtras) {
    SCALE_RCD* c = Boxes(3, true, true, true);
    EXPECT_EQ(Scale_GetBoxCount(c), 3);
    EXPECT_EQ(Scale_GetAnsPosCount(c), 5);
    // With three boxes n/a is position 4 and Other 5. Both can also be named by codes that do not
    // depend on the box count, such as 253 and 0xFFFE.
    EXPECT_TRUE(Scale_IsNaPos(c, 4));
    EXPECT_TRUE(Scale_IsNaPos(c, 253));
    EXPECT_TRUE(Scale_IsOtherPos(c, 5));
    EXPECT_TRUE(Scale_IsOtherPos(c, 0xFFFE));
    EXPECT_FALSE(Scale_IsOtherPos(c, 4));
    SCALE_RCD* r = Rating(1, 5, true);
    EXPECT_EQ(Scale_GetAnsPosCount(r), 6);
    EXPECT_TRUE(Scale_IsNaPos(r, 6));
    EXPECT_EQ(Scale_GetBoxCount(nullptr), 0);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
}

TEST_F(ScalePosTest, StepsThroughPositionLabels) {
    SCALE_RCD* c = Boxes(3, true, true, true);
    std::vector<int> codes;
    std::vector<std::string> labels;
    const char* text = nullptr;
    // Each returned code is passed back in to get the next one, starting from 0. A return of 0
    // also means failure, so the loop ends on it, and 0xFFFF for "No Answer" is the last step.
    for (int code = 0;;) {
        code = Scale_GetPosLabelCode(c, code, 0, nullptr, &text);
        if (code == 0) break;
        codes.push_back(code);
        labels.push_back(text);
        if (code == 0xFFFF) break;
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 0xFFFD, 0xFFFE, 0xFFFF}));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Box 1", "Box 2", "Box 3", "N/A", "Other", "No Answer"}));
    SCALE_RCD* r = Rating(1, 5, true);
    // The argument is the position before the wanted one: 2 gives rating 3, and 5, the last
    // rating, leads on to n/a as 253.
    EXPECT_EQ(Scale_GetPosLabel(r, 2, 0, nullptr, &text), 3);
    EXPECT_STREQ(text, "Rated 3");
    EXPECT_EQ(Scale_GetPosLabel(r, 5, 0, nullptr, &text), 253);
    EXPECT_EQ(Scale_GetPosLabelCode(Make(SC_NUMBERS), 0, 0, nullptr, &text), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(ScalePosTest, DocumentLabelsForTheExtras) {
    SCALE_RCD* c = Boxes(3, true, true, false);
    // The Other label comes first in this struct and the n/a label second, the reverse of their
    // position order.
    SC_ANS_LABELS doc{"Something else", "Does not apply"};
    EXPECT_STREQ(Scale_GetBoxLabel(c, 4, 0, &doc), "Does not apply");
    EXPECT_STREQ(Scale_GetBoxLabel(c, 5, 0, &doc), "Something else");
    EXPECT_STREQ(Scale_GetBoxLabel(c, 5, 0, nullptr), "Other");
    EXPECT_STREQ(Scale_GetBoxLabel(c, 2, 0, nullptr), "Box 2");
    EXPECT_STREQ(Scale_GetBoxLabel(c, 0, 0, nullptr), "No Answer");
    SC_ANS_LABELS empty{"", ""};
    EXPECT_STREQ(Scale_GetNaLabel(c, &empty), "N/A");
}

TEST_F(ScalePosTest, DefaultAndNumericLegends) {
    // Up to 26 a single letter is used. Beyond that the first character is number (n-27)/26 in the
    // row 0-9, a-z, A-Z and the second is the letter for the rest. For 1000, 973/26 is 37 with 11
    // left over, giving "Bl".
    struct Case {
        int n;
        const char* want;
    } def[] = {{0, "na"},  {0xFFFE, "ot"}, {0xFFFD, "xn"}, {1, "a"},    {26, "z"},
               {27, "0a"}, {52, "0z"},     {53, "1a"},     {287, "aa"}, {1000, "Bl"}};
    for (const Case& c : def) {
        char out[3];
        Scale_MakeDefLegend(c.n, nullptr, out);
        EXPECT_STREQ(out, c.want) << c.n;
    }
    char out[3];
    // (2000-27)/26 is 75, past the 62 characters available for the first place, so dots are given.
    Scale_MakeDefLegend(2000, nullptr, out);
    EXPECT_STREQ(out, "..");
    // A legend string holds two characters per position, so position 2 takes the second pair.
    Scale_MakeDefLegend(2, "AABBCC", out);
    EXPECT_STREQ(out, "BB");
    // From 100 on a letter stands for the tens: 250 is 15 tens past 100, which gives P, followed
    // by the digit 0.
    struct NumCase {
        int n;
        const char* want;
    } num[] = {{7, "7"}, {27, "27"}, {99, "99"}, {100, "A0"}, {109, "A9"}, {250, "P0"}};
    for (const NumCase& c : num) {
        char o[3] = {0, 0, 0};
        Scale_MakeNumLegend(o, c.n, 1);
        EXPECT_STREQ(o, c.want) << c.n;
    }
    // With 0 as the last argument just the two characters are written, so legends can be placed
    // side by side in a block.
    char keep[3] = {'x', 'x', 'x'};
    Scale_MakeNumLegend(keep, 42, 0);
    EXPECT_EQ(keep[2], 'x');
}

TEST_F(ScalePosTest, PositionLegends) {
    SCALE_RCD* c = Boxes(30, true, false, true);
    char out[3];
    Scale_GetPosLegend(c, 27, out);
    EXPECT_STREQ(out, "27");
    SCALE_RCD* r = Rating(1, 5, true);
    Scale_GetPosLegend(r, 5, out);
    EXPECT_STREQ(out, "e");
    // Once ratings go beyond one digit the legend shows the rating itself and not the position:
    // position 1 of 11 to 20 is "11".
    SCALE_RCD* r2 = Rating(11, 20, false);
    Scale_GetPosLegend(r2, 1, out);
    EXPECT_STREQ(out, "11");
    Scale_GetPosLegend(r2, 10, out);
    EXPECT_STREQ(out, "20");
    Scale_InitLegends(c);
    const uint8_t* block = Scale_GetLegendBlock(c);
    ASSERT_NE(block, nullptr);
    // Two bytes each for n/a and Other, then two per box: 4 + 2 * 30 = 64.
    EXPECT_EQ(mu.ShoSize(block), 64);
    EXPECT_EQ(std::memcmp(block, "naot", 4), 0);
    // Box n starts at byte 2n + 2, so box 3 is at byte 8.
    std::memcpy(c->boxes->legends + 2 * 3 + 2, "Q3", 2);
    Scale_GetPosLegend(c, 3, out);
    EXPECT_STREQ(out, "Q3");
    Scale_GetPosLegend(c, 4, out);
    EXPECT_STREQ(out, ""); // a stored legend is used even when empty
    EXPECT_EQ(Scale_GetLegend(c, 31), reinterpret_cast<const char*>(block)); // n/a uses bytes 0-1
    EXPECT_EQ(Scale_GetLegend(c, 40), nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(ScalePosTest, AnswerSizes) {
    SCALE_RCD* m = Boxes(10, true, true, true);
    // Ten boxes, n/a and Other need 12 bits, which take 2 bytes.
    EXPECT_EQ(m->ansSize, 2);
    // Other and multiple answers are both requested here, but an ordered scale has neither, so one
    // byte for the box number is enough.
    SCALE_RCD* ordered = Boxes(4, false, true, true, 1);
    EXPECT_EQ(ordered->ansSize, 1);
    EXPECT_FALSE(Scale_HasOther(ordered));
    EXPECT_FALSE(Scale_IsMulti(ordered));
    SCALE_RCD* big = Boxes(kScMaxBoxes, true, true, true);
    EXPECT_EQ(big->ansSize, 32);
    EXPECT_EQ(Scale_GetAnsPosCount(big), kScMaxPositions);
    EXPECT_EQ(Rating(1, 5, false)->ansSize, 2);
    SCALE_RCD* d = Make(SC_DATETIME);
    Scale_SetAnsSize(d);
    EXPECT_EQ(d->ansSize, 5);
}

TEST_F(ScalePosTest, NaOtherAndEmptyValues) {
    SCALE_RCD* r = Rating(1, 5, true);
    int16_t v = 0;
    Scale_SetAnsNa(r, &v, 1);
    EXPECT_EQ(v, 2530);
    EXPECT_TRUE(Scale_AnsIsNa(r, &v));
    // One step below the n/a value of 2530 must not be taken for n/a.
    v = 2520;
    EXPECT_FALSE(Scale_AnsIsNa(r, &v));
    Scale_ClearAnsValue(r, &v, 0);
    EXPECT_EQ(v, kScRatingEmpty);
    EXPECT_TRUE(Scale_IsAnsEmpty(r, &v, 0));

    SCALE_RCD* m = Boxes(10, true, true, true);
    uint8_t a[2] = {0x05, 0}, b[2] = {0x05, 0x80};
    EXPECT_TRUE(Scale_AnsEqual(m, a, b, 0)); // bit 15 lies beyond the 12 used bits
    Scale_SetAnsOther(m, a, 1);
    EXPECT_EQ(a[1], 0x08); // Other is bit 11
    EXPECT_TRUE(Scale_AnsHasOther(m, a));
    // Setting n/a clears all other bits, box answers and Other alike.
    Scale_SetAnsNa(m, a, 1);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0x04); // n/a alone, bit 10
    EXPECT_TRUE(Scale_AnsIsNa(m, a));

    SCALE_RCD* n = Make(SC_NUMBERS);
    float f = 1;
    Scale_ClearAnsValue(n, &f, 0);
    EXPECT_TRUE(Scale_IsNoValue(f));
    Scale_ClearAnsValue(n, nullptr, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    Scale_SetAnsOther(r, &v, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(ScalePosTest, CheckAndRepairValues) {
    SCALE_RCD* m = Boxes(10, true, true, true);
    uint8_t v[2] = {0x01, 0x20}; // bit 13 is past the last used bit
    // With the last argument 0 the stray bit is only reported. With 1, as below, it is removed,
    // the valid box 1 stays and the result is 1.
    EXPECT_EQ(Scale_CheckAnsValue(m, v, 0), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(Scale_CheckAnsValue(m, v, 1), 1);
    EXPECT_EQ(v[0], 0x01);
    EXPECT_EQ(v[1], 0x00);

    SCALE_RCD* r = Rating(1, 5, true);
    // A value between two ratings is rounded, 25 to 30, and still gives 0. A value outside 1 to 5
    // that is not n/a is emptied and gives 1.
    struct Case {
        int16_t in;
        int result;
        int16_t out;
    } rc[] = {{25, 0, 30},
              {50, 0, 50},
              {60, 1, kScRatingEmpty},
              {2530, 0, 2530},
              {0, 1, kScRatingEmpty},
              {kScRatingEmpty, 1, kScRatingEmpty}};
    for (const Case& c : rc) {
        int16_t x = c.in;
        EXPECT_EQ(Scale_CheckAnsValue(r, &x, 1), c.result) << c.in;
        EXPECT_EQ(x, c.out) << c.in;
    }
    SCALE_RCD* s = Boxes(4, false, true, false);
    uint8_t* na = nullptr;
    // Allocated through a local pointer and then handed to the scale. One byte covers the four
    // boxes, with box n at bit n-1.
    mu.ShoAlloc(&na, 1);
    s->boxes->noAnswer = na;
    s->boxes->noAnswer[0] = 0x02; // box 2 cannot be answered
    uint8_t one = 5;              // the Other position by number
    // Four boxes make Other position 5, and the check replaces that with the fixed code 254.
    // Barred box 2 and position 9, which does not exist, are set to 0.
    EXPECT_EQ(Scale_CheckAnsValue(s, &one, 1), 0);
    EXPECT_EQ(one, 254);
    one = 2;
    EXPECT_EQ(Scale_CheckAnsValue(s, &one, 1), 1);
    EXPECT_EQ(one, 0);
    one = 9;
    EXPECT_EQ(Scale_CheckAnsValue(s, &one, 1), 1);
    EXPECT_EQ(one, 0);
}

TEST_F(ScalePosTest, StatisticalValues) {
    SCALE_RCD* d = Boxes(5, false, false, false, 2);
    // The order is descending, so the first of five boxes has the highest value, 5.
    EXPECT_FLOAT_EQ(Scale_GetBoxValue(d, 1), 5);
    float lo, hi;
    EXPECT_EQ(Scale_GetStatValueRange(d, &lo, &hi), 1);
    EXPECT_FLOAT_EQ(hi, 5);
    SCALE_RCD* sv = Boxes(3, false, false, false, 3);
    // The scale takes its values from a table that has not been set up yet, so a box has no value.
    EXPECT_TRUE(Scale_IsNoValue(Scale_GetBoxValue(sv, 1)));
    float* vals = nullptr;
    mu.ShoAlloc(&vals, 12);
    sv->boxes->values = vals;
    sv->boxes->values[0] = 7;
    // A box without a value is left out of the range, which then runs from -2 to 7.
    sv->boxes->values[1] = Scale_NoValue();
    sv->boxes->values[2] = -2;
    EXPECT_EQ(Scale_GetStatValueRange(sv, &lo, &hi), 1);
    EXPECT_FLOAT_EQ(lo, -2);
    EXPECT_FLOAT_EQ(hi, 7);
    SCALE_RCD* rk = Make(SC_RANK);
    Scale_SetRankCount(rk, 4);
    // The first of four ranks counts most and is worth 4. The range call returns 0 for a rank
    // scale but still fills in the upper bound.
    EXPECT_FLOAT_EQ(Scale_GetBoxValue(rk, 1), 4);
    EXPECT_EQ(Scale_GetStatValueRange(rk, &lo, &hi), 0);
    EXPECT_FLOAT_EQ(hi, 4);
}

} // namespace
