// Labels above the boxes: rating end labels, requested label lines and the
// text angles, painted with the installed fonts into 96-dpi bitmaps.
#include "scales_fixture.h"

#include "render/scale_int.h"
#include "render/scale_labels.h"

namespace {

// The pixel columns of a band of a bitmap that hold ink.
std::vector<bool> InkColumns(const Bitmap96& b, RECT bandTw) {
    // Entry x is pixel column x. The band comes in twips and Ink takes pixels, hence the division
    // by 15: 1440 twips an inch / 96 dots an inch. Only the top and bottom of the band are used;
    // the scan covers the whole bitmap width.
    std::vector<bool> v(size_t(b.w), false);
    for (int x = 0; x < b.w; ++x)
        v[size_t(x)] = b.Ink(RECT{x, bandTw.top / 15, x + 1, bandTw.bottom / 15}) > 0;
    return v;
}
int FirstInk(const std::vector<bool>& v) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i]) return int(i);
    return -1;
}
int LastInk(const std::vector<bool>& v) {
    // The index is tested before it is lowered, so column 0 is still looked at and the unsigned
    // counter ends the loop without being used after it wraps.
    for (size_t i = v.size(); i-- > 0;)
        if (v[i]) return int(i);
    return -1;
}
// The width of the first run of ink, gaps of less than 4 columns bridged.
int FirstRun(const std::vector<bool>& v) {
    // With ink in columns 2, 3, 6 and 11, the two blanks at 4 and 5 are bridged, and the four from
    // 7 to 10 end the run. The result is 6 - 2 + 1 = 5. Without ink, first is -1, the loop is
    // skipped and the result is 0.
    int first = FirstInk(v), last = first, gap = 0;
    for (int x = first; first >= 0 && x < int(v.size()) && gap < 4; ++x) {
        if (v[size_t(x)]) {
            last = x;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST_F(ScalesTest, RatingEndLabelsStandLeftCentredAndRightReversedWithTheOrdering) {
    struct CASE {
        int layout;
        bool reversed;
    } cases[] = {{ENTRY_CHECKBOXES, false}, {ENTRY_CHECKBOXES, true}, {ENTRY_CIRCLE, false}};
    for (const CASE& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "layout " << k.layout << (k.reversed ? " reversed" : ""));
        Bitmap96 b(Util(), 400, 120);
        DOCUMENT* d = Paper();
        // The three labels differ clearly in length, so the width of the first run of ink tells
        // which one stands at the left.
        int sc = RatingScale(1, 7, {"L", "MM", "HHHHHHHH"});
        TILE_REF* t = Boxes(k.layout, sc, LABEL_HORIZONTAL_ABOVE);
        Qst_AnsAreaSetBoxStep(t, 600);
        if (k.reversed) Qst_AnsAreaSetOrdering(t, BOX_ORDER_REVERSED);
        Lay(t, Sc(sc), d, 9000, &b.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_TRUE(t->box->flags & BOX_F_END_LABELS);
        const int h = b.p.lineHeight, lines = t->box->layout20, w = Width(t);
        ASSERT_EQ(lines, 1);
        // Placed at the origin, the tile has the same coordinates as the bitmap, and its bands can
        // be given directly in twips.
        Tile_SetPos(t, 1, 0, 0, w, Height(t));
        Scale_PaintAnsArea(Sc(sc), &b.p, t, d, 0, 0, 0, nullptr);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();

        std::vector<bool> band = InkColumns(b, RECT{0, 0, w, lines * h});
        EXPECT_LE(FirstInk(band), 2) << "left-aligned";
        EXPECT_GE(LastInk(band), w / 15 - 3) << "right-aligned";
        // Half the width in pixels: w / 15 / 2. Ink in a single column within 6 pixels of it is
        // enough, since the exact middle may fall between two letters.
        const int mid = w / 30;
        bool centre = false;
        for (int x = mid - 6; x <= mid + 6; ++x)
            centre = centre || band[size_t(x)];
        EXPECT_TRUE(centre) << "the middle label is centred";
        // Converted to pixels because FirstRun counts pixel columns. The limits of three quarters
        // and one half leave room for the blank edges of the letters.
        const int highWidth = int(b.p.TwipToPixWd(b.p.TextLineLen("HHHHHHHH")));
        if (k.reversed)
            EXPECT_GT(FirstRun(band), highWidth * 3 / 4) << "the high label at the left";
        else
            EXPECT_LT(FirstRun(band), highWidth / 2) << "the low label at the left";

        // The step numbers stand in a line of their own only for checkboxes.
        RECT numbers{0, lines * h, w, lines * h + h};
        if (k.layout == ENTRY_CHECKBOXES)
            EXPECT_GT(b.InkTw(numbers), 0);
        else
            EXPECT_EQ(Height(t), lines * h + h) << "the label line and the circles' row";
    }
}

TEST_F(ScalesTest, RequestedLabelLinesWrapAtTheirWidth) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    DOCUMENT* d = Paper();
    int sc = CheckScale(3, false);
    SetLabels(sc, {"alpha beta gamma delta", "one two", "x"});
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, LABEL_HORIZONTAL_ABOVE);
    Lay(t, Sc(sc), d, 9000, &c.p);
    ASSERT_EQ(Errors(), 0);
    // The first label has four words, and a fifth line could not make it narrower.
    EXPECT_EQ(t->box->layout20, 4) << "narrower with every line";

    // Asks for two label lines, and the area is laid out again to apply it.
    Tile_SetBoxStyleVal(t, 2);
    Lay(t, Sc(sc), d, 9000, &c.p);
    ASSERT_EQ(Errors(), 0);
    int W[4];
    Scale_LabelWidthsByLines(Sc(sc), &c.p, t, d, TxSty_GetRcd(styles, 2), 2, 3, W);
    // W[i] is the width needed with i + 1 lines. On one line the longest label has 22 characters
    // of 20 twips. On two it splits into "alpha beta" with 10 and "gamma delta" with 11, and the
    // wider half counts.
    EXPECT_EQ(W[0], 22 * 20);
    EXPECT_EQ(W[1], 11 * 20) << "\"gamma delta\"";
    EXPECT_EQ(W[2], 65535) << "not computed";
    EXPECT_EQ(t->box->layout20, 2);
    const TEXTWRAP* first = scl::LabelAt(t->box->textWrap, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(first->lines[1].width, 11 * 20);
}

TEST_F(ScalesTest, AngledLabelsPutThePaintersAngleBack) {
    for (int style : {LABEL_45_ABOVE, LABEL_VERTICAL_ABOVE}) {
        SCOPED_TRACE(style);
        Bitmap96 b(Util(), 300, 200);
        DOCUMENT* d = Paper();
        int sc = CheckScale(3, false);
        TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, style);
        Lay(t, Sc(sc), d, 9000, &b.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        const int h = b.p.lineHeight;
        // The labels stand above their leaders, the boxes in the row below.
        EXPECT_GT(Box(t, 1).top, h);
        EXPECT_EQ(Height(t), Box(t, 1).top + h) << "the box row one line high";
        Tile_SetPos(t, 1, 0, 0, Width(t), Height(t));
        Scale_PaintAnsArea(Sc(sc), &b.p, t, d, 0, 0, 0, nullptr);
        ASSERT_EQ(Errors(), 0);
        // The angle is part of the painter's font. Left turned, it would also tilt text drawn
        // later with that font.
        EXPECT_EQ(b.p.logFont.lfEscapement, 0);
        // Covers only the part above the boxes, so ink from the boxes themselves can't satisfy the
        // check.
        EXPECT_GT(b.InkTw(RECT{0, 0, Width(t), Box(t, 1).top}), 0) << "labels and leaders";
    }
}
