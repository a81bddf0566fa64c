#include <string>

#include "paint_fixture.h"
#include "text_canvas.h"

TEST_F(PaintTest, WrapBreaksLinesAndCountsTrailingBytes) {
    TextCanvas c(mu, 50, 50);
    c.FixMetrics();
    TEXTWRAP* wrap = nullptr;
    POINT ext;
    EXPECT_EQ(c.p.TextWrap("A\r\nB", &wrap, &ext, 1440, 0, 0, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(wrap->count, 2);
    EXPECT_EQ(LineBytes(wrap->lines[0]), 3);
    EXPECT_EQ(LineTrailing(wrap->lines[0]), 2);
    EXPECT_EQ(wrap->lines[0].width, 20);
    EXPECT_EQ(LineBytes(wrap->lines[1]), 1);
    EXPECT_EQ(ext.y, 2 * 240);

    // Blanks at a break are the first line's; the second starts with the word.
    int words = 0;
    EXPECT_EQ(c.p.TextWrap("aaaa   bbbb", &wrap, &ext, 100, 0, 0, 0, 0, nullptr, nullptr, &words),
              0);
    ASSERT_EQ(wrap->count, 2);
    EXPECT_EQ(LineBytes(wrap->lines[0]), 7);
    EXPECT_EQ(LineTrailing(wrap->lines[0]), 3);
    EXPECT_EQ(wrap->lines[0].width, 80);
    EXPECT_EQ(words, 2);

    // A hyphen stays on the first line.
    EXPECT_EQ(c.p.TextWrap("well-known", &wrap, &ext, 120, 0, 0, 0, 0, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(wrap->count, 2);
    EXPECT_EQ(LineBytes(wrap->lines[0]), 5);
    EXPECT_EQ(wrap->lines[0].width, 100);
    mu.ShoFree(&wrap);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, LongWordsBreakEveryFiftyBytes) {
    TextCanvas c(mu, 50, 50);
    c.FixMetrics();
    std::string word(120, 'x');
    TEXTWRAP* wrap = nullptr;
    int widest = 0, over = 0;
    // 50 letters to a line of 1000 twips: broken after 50 and 100 bytes.
    EXPECT_EQ(c.p.TextWrap(word.c_str(), &wrap, nullptr, 1000, 0, 0, 0, 0, &widest, &over, nullptr),
              0);
    ASSERT_EQ(wrap->count, 3);
    EXPECT_EQ(LineBytes(wrap->lines[0]), 50);
    EXPECT_EQ(LineBytes(wrap->lines[1]), 50);
    EXPECT_EQ(LineBytes(wrap->lines[2]), 20);
    EXPECT_EQ(widest, 1000);
    EXPECT_EQ(over, 400); // the last line's 20 letters overflowed least
    // At 1440 twips two pieces do not fit together, a piece and the rest do.
    EXPECT_EQ(
        c.p.TextWrap(word.c_str(), &wrap, nullptr, 1440, 0, 0, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(wrap->count, 2);
    EXPECT_EQ(LineBytes(wrap->lines[1]), 70);
    mu.ShoFree(&wrap);
    // At a width where 50 letters do not fit, the wrap ends with one empty line.
    EXPECT_EQ(c.p.TextWrap(word.c_str(), &wrap, nullptr, 500, 0, 0, 0, 0, nullptr, &over, nullptr),
              1);
    ASSERT_EQ(wrap->count, 1);
    EXPECT_EQ(LineBytes(wrap->lines[0]), 0);
    EXPECT_EQ(over, 500);
    mu.ShoFree(&wrap);
    // Centred text ignores the first-line indent; -32767 means none.
    POINT ext;
    EXPECT_EQ(c.p.TextWrap("ab", &wrap, &ext, 1000, 1, -32767, 300, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(ext.x, 40);
    EXPECT_EQ(c.p.TextWrap("ab", &wrap, &ext, 1000, 0, 100, -200, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(wrap->count, 0);
    mu.ShoFree(&wrap);
}

TEST_F(PaintTest, JustifiedLastLineStretchesOnlyPastTheThreshold) {
    // Courier New at 200 twips: 120.02 twips a character. Eight characters
    // are 961 twips, past 95 % of 1000; seven are 841.
    struct Case {
        const char* text;
        int width;
        bool stretched;
    } cases[] = {{"HHHH HHH", 961, true}, {"HHH HHH", 841, false}};
    for (const Case& k : cases) {
        TextCanvas c(mu, 1200, 400);
        c.p.SetFont(mu.GetSysFaceNumber("Courier New", -1, -1), 200, 0, 0, 0, 0, 240, 1);
        TEXTWRAP* wrap = nullptr;
        ASSERT_EQ(c.p.TextWrap(k.text, &wrap, nullptr, 1000, 3, 0, 0, 0, nullptr, nullptr, nullptr),
                  0);
        ASSERT_EQ(wrap->count, 1);
        EXPECT_EQ(wrap->lines[0].width, k.width);
        c.p.TextOutA(k.text, wrap, POINT{0, 0}, 1000, 3, 0, 0, 0);
        RECT ink = c.Ink();
        // The last H's ink ends about 10 twips before its cell does.
        if (k.stretched)
            EXPECT_GT(ink.right, 975) << k.text;
        else
            EXPECT_LT(ink.right, k.width + 5) << k.text;
        mu.ShoFree(&wrap);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, TextIsDrawnWhereItIsMeasured) {
    TextCanvas c(mu, 1600, 600);
    LINEWRAP line;
    ASSERT_EQ(c.p.TextLineWrap("Hello World", &line, nullptr), 0);
    // Liberation Sans at 200 twips: the advances in design units, rounded up.
    int w = c.p.TextOutA("Hello World", POINT{100, 100}, 0);
    EXPECT_EQ(w, line.width);
    // Liberation Sans advances of the letters, 10584 of 2048 units, at 200 twips.
    EXPECT_EQ(w, 1034);
    RECT ink = c.Ink();
    EXPECT_NEAR(ink.left, 100 + 15, 12);
    EXPECT_NEAR(ink.right, 100 + w, 25);
    EXPECT_GE(ink.top, 100);
    EXPECT_LE(ink.bottom, 100 + 200 * 1854 / 2048 + 2);
    EXPECT_EQ(c.p.TextLineLen("Hello World"), w);

    // Centred on a point, and upwards.
    TextCanvas v(mu, 600, 1600);
    int vw = v.p.TextOutVert("Upwards", POINT{200, 1400}, 0);
    RECT vi = v.Ink();
    EXPECT_GT(vi.bottom - vi.top, vw - 60);
    EXPECT_LE(vi.bottom, 1401);
    EXPECT_EQ(v.p.logFont.lfEscapement, 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, FormattingCodesChangeTheFontState) {
    TextCanvas c(mu, 400, 400);
    LINEWRAP line;
    // Bold on, then size 150 % of the 200-twip base.
    ASSERT_EQ(c.p.TextLineWrap("a\xFF\x19"
                               "b\xFF\x83"
                               "150c",
                               &line, nullptr),
              0);
    EXPECT_EQ(c.p.logFont.lfWeight, 700);
    EXPECT_EQ(c.p.GetPixLF(), -300);
    EXPECT_EQ(c.p.fontSize, 200); // spacing still follows the current size
    // Colour: six hex digits read as one number.
    c.p.TextLineWrap("\xFF\xC3"
                     "0000FF",
                     &line, nullptr);
    EXPECT_EQ(c.p.textColour, 0xFFu);
    c.p.TextLineWrap("x\xFF\xB3"
                     "000000",
                     &line, nullptr);
    EXPECT_EQ(TopErr(), 0xEF01);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, TextOutputRefusals) {
    TextCanvas c(mu, 100, 100);
    int face = mu.GetSysFaceNumber("Arial", -1, -1);
    c.p.SetFont(face, 79, 0, 0, 0, 0, 240, 1);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    c.p.SetFont(face, 2881, 0, 0, 0, 0, 240, 1);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(c.p.TextOutA("x", POINT{0, 0}, 3), 0);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    // A set angle is undone by SetFont with unchanged values.
    c.p.SetAngle(900);
    EXPECT_EQ(c.p.logFont.lfEscapement, 900);
    c.p.SetFont(face, 200, 0, 0, 0, 0, 240, 1);
    EXPECT_EQ(c.p.logFont.lfEscapement, 0);
    EXPECT_EQ(c.Ink().right, 0); // nothing drawn
}
