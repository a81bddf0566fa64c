// Scale layout: rows, rulers, written entries and their failures, measured
// with fixed metrics (every character 20 twips wide).
#include "scales_fixture.h"

#include "project/websettings.h"

namespace {

// Two bits ORed into a scale's flags. In the size table below, the row that sets them gets three
// answer lines where the same layout without them gets one.
constexpr uint32_t kLongUnique = 0x180;

} // namespace

// The question does have a scale. It is the null scale passed to the layout that produces the
// notice, whose 17 characters at 20 twips make 340.
TEST_F(ScalesTest, TileWithoutScaleIsItsNoticeOneLineHigh) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    TILE_REF* t = Written(ENTRY_WRITE_IN, AddScale(SC_WRITTEN));
    Lay(t, nullptr, Paper(), 5000, &c.p);
    EXPECT_EQ(Width(t), 17 * 20) << "[Scale Undefined]";
    EXPECT_EQ(Height(t), Lh());
    RECT r = Qst_AnsAreaRect(t);
    EXPECT_EQ(r.right, 17 * 20);
    EXPECT_EQ(r.bottom, Lh());
}

// Five checkboxes labelled "Box n" (100 twips each) with labels to their
// right: one row while it fits the width, else columns; circle-the-answers
// keeps its row whatever the width.
TEST_F(ScalesTest, LabelsRightOfBoxesStayInARowOnlyWhileItFits) {
    // Taken from the style record and not written as a number, so the expected widths follow the
    // style's line height.
    const int h = Lh();
    const int cell = h * 13 / 10;
    // Five cells with their labels and four gaps of one line height. With a line height of 200 the
    // cell is 260 and the row 5 * 360 + 800 = 2600.
    const int boxRow = 5 * (cell + 100) + 4 * h;
    // Circled answers have no box cell, only the label text: with a line height of 200 the row is
    // 500 + 800 = 1300.
    const int circleRow = 5 * 100 + 4 * h;
    struct CASE {
        int layout, avail;
        bool row;
        // Expected area width: the row's own width while it stays a row, even beyond the available
        // width, but the whole available width once the boxes fall into columns.
        int width;
    } cases[] = {
        {ENTRY_CHECKBOXES, boxRow + 100, true, boxRow},
        {ENTRY_CHECKBOXES, boxRow - 100, false, boxRow - 100},
        {ENTRY_CIRCLE, circleRow - 300, true, circleRow},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << k.layout << " width " << k.avail);
        TextCanvas c(Util(), 64, 64);
        Fix(c);
        int sc = CheckScale(5, false);
        TILE_REF* t = Boxes(k.layout, sc, LABEL_RIGHT_OF_BOXES);
        Lay(t, Sc(sc), Paper(), k.avail, &c.p);
        ASSERT_EQ(Errors(), 0);
        // layout24 holds the row's width and is 0 for columns, while the column count is 0 for a
        // row, so exactly one of the two is set.
        EXPECT_EQ(t->box->layout24 != 0, k.row);
        EXPECT_EQ(ColumnsUsed(t) == 0, k.row);
        EXPECT_EQ(Width(t), k.width);
        if (k.row) {
            EXPECT_EQ(t->box->layout24, k.width);
        }
    }
}

// A numbered 1-5 ruler in an entry width wider than its row spreads the
// difference over its four gaps.
TEST_F(ScalesTest, RulerSpreadsAWiderEntryWidthOverItsGaps) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    DOCUMENT* d = Paper();
    int sc = RatingScale(1, 5);
    TILE_REF* t = Boxes(ENTRY_NUMBERED_RULER, sc, LABEL_RIGHT_OF_BOXES);
    const TXSTY_RCD* ls = TxSty_GetRcd(styles, 2);
    // Calls the box layout directly, after preparing the rectangles. It runs twice because the
    // entry width under test is derived from the row width that the first run finds.
    auto lay = [&]() {
        Qst_AnsAreaPrepareRects(t, Sc(sc), d);
        Scale_LayoutBoxes(Sc(sc), &c.p, t, d, ls, 9000, nullptr, nullptr);
    };
    lay();
    const int row = t->box->layout24, step = Qst_AnsAreaUsedBoxStep(t);
    EXPECT_EQ(step, 2 * Lh() + Lh() / 4);
    // 403 over four gaps is 100 each with 3 left over. The step is whole, so the row grows by 400
    // only, while the area still takes all 403.
    Qst_AnsAreaSetEntryWidth(t, row + 403);
    lay();
    ASSERT_EQ(Errors(), 0);
    EXPECT_EQ(Qst_AnsAreaUsedBoxStep(t), step + 100);
    EXPECT_EQ(t->box->layout24, row + 400);
    EXPECT_EQ(Width(t), row + 403) << "the area takes the entry width";
    EXPECT_EQ(Box(t, 2).left - Box(t, 1).left, step + 100);
    EXPECT_EQ(Box(t, 5).left - Box(t, 4).left, step + 100);
}

TEST_F(ScalesTest, WrittenEntriesTakeTheirSizeFromLayoutAndDocument) {
    // A width of -1 or a line count of 0 means that value is not checked for the case.
    struct CASE {
        const char* what;
        int layout;
        uint32_t scaleFlags;
        int webMode; // -1 paper
        int entryWidth;
        int width, lines, layoutAfter;
    };
    // Entry width for the cases that leave the size to the layout: the available 5000 for a line
    // to the margin, 1440 for the write-in box on paper, the notice's width for the bar code.
    const int auto_ = -32767;
    const CASE cases[] = {
        {"long unique answers get 3 lines", ENTRY_LINE_TO_MARGIN, kLongUnique, -1, auto_, 5000, 3,
         ENTRY_LINE_TO_MARGIN},
        {"other written answers 1", ENTRY_LINE_TO_MARGIN, 0, -1, auto_, 5000, 1,
         ENTRY_LINE_TO_MARGIN},
        {"patterned box without a pattern", ENTRY_PATTERN_BOX, 0, -1, 2000, -1, 0, ENTRY_TICK_BOX},
        {"write-in box of 120-twip characters", ENTRY_WRITE_IN, 0, WEB_MODE_PERL, 1500, 1580, 1,
         ENTRY_WRITE_IN},
        {"write-in box of a paged survey", ENTRY_WRITE_IN, 0, 8, 1500, 1500, 1, ENTRY_WRITE_IN},
        {"single-line write-in box on paper", ENTRY_WRITE_IN, 0, -1, auto_, 1440, 1,
         ENTRY_WRITE_IN},
        {"bar code without the font", ENTRY_BAR_CODE, 0, -1, auto_, 17 * 20, 0, ENTRY_BAR_CODE},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        TextCanvas c(Util(), 64, 64);
        Fix(c);
        DOCUMENT* d = k.webMode < 0 ? Paper() : Web(k.webMode);
        int sc = AddScale(SC_WRITTEN);
        Sc(sc)->flags |= k.scaleFlags;
        TILE_REF* t = Written(k.layout, sc);
        Qst_AnsAreaSetEntryWidth(t, k.entryWidth);
        Lay(t, Sc(sc), d, 5000, &c.p);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        if (k.width >= 0) {
            EXPECT_EQ(Width(t), k.width);
        }
        if (k.lines) {
            // The line count sits in bits 8 to 13 of the answer flags, so three lines read as
            // 0x300 there.
            EXPECT_EQ((t->ans->flags >> 8) & 0x3F, unsigned(k.lines));
            if (k.layout == ENTRY_LINE_TO_MARGIN) {
                // Lines to write on are spaced by the questionnaire's own spacing, not by the text
                // style's line height.
                EXPECT_EQ(Height(t), k.lines * d->qstnr->spacing[0]);
            }
        }
        // Layout may change the stored entry type: a pattern box whose scale has no pattern comes
        // back as a tick box.
        EXPECT_EQ(Qst_AnsAreaLayout(t), k.layoutAfter);
        if (k.layout == ENTRY_BAR_CODE) {
            EXPECT_EQ(Height(t), Lh());
            RECT r = Box(t, 1);
            EXPECT_TRUE(r.right == r.left) << "no bar-code rectangle";
        }
    }
}

TEST_F(ScalesTest, LayoutFailuresAndTilesWithoutPendingWork) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    int sc = AddScale(SC_WRITTEN);
    TILE_REF* t = Written(ENTRY_TICK_BOX, sc);
    Lay(t, Sc(sc), Web(WEB_MODE_PERL), 5000, &c.p);
    EXPECT_EQ(TopErr(), 0xD011) << "tick-mark boxes on a web questionnaire";
    Clear();

    int ofs = 0, gap = 0;
    // Lay leaves the update flags at 0, so they are set again here. Otherwise the calls below
    // would return without an error, as the last case of this test shows.
    Tile_SetUpdFlags(t, 4, 0);
    Scale_LayoutAnsArea(Sc(sc), nullptr, t, Paper(), 5000, &ofs, &gap, nullptr);
    EXPECT_EQ(TopErr(), 0xD001) << "no painter";
    Clear();
    Scale_LayoutAnsArea(Sc(sc), &c.p, t, Paper(), 5000, nullptr, nullptr, nullptr);
    EXPECT_EQ(TopErr(), 0xD001) << "a question tile without its out values";
    Clear();

    // Nothing is measured while nothing is pending.
    TILE_REF* w = Written(ENTRY_WRITE_IN, sc);
    // With the flags at 0 the call does nothing, so the width of the new tile stays 0.
    Tile_SetUpdFlags(w, 0, 0);
    Scale_LayoutAnsArea(Sc(sc), &c.p, w, Paper(), 5000, &ofs, &gap, nullptr);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(Width(w), 0);
}

TEST_F(ScalesTest, NumberedBoxesWidenTheirCellsByTheNumbersDigits) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    DOCUMENT* d = Paper();
    // Bits 1 to 3 of the questionnaire flags hold the box style; they are cleared first and then
    // set to style 1, the numbered one.
    d->qstnr->flags = uint16_t((d->qstnr->flags & ~0xEu) | (1u << 1));
    int nine = CheckScale(9, false), ten = CheckScale(10, false), other = CheckScale(9, true);
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, nine, LABEL_RIGHT_OF_BOXES);
    // This layout has to come before the digit width is read, because SetUp resets that width.
    Lay(t, Sc(nine), d, 20000, &c.p);
    ASSERT_GT(Scale_DigitWidth(), 0) << "measured by the first layout";
    const int plain = Lh() * 13 / 10, digit = Scale_DigitWidth();
    struct CASE {
        // One digit more than the highest box number has: 9 needs 2, 10 needs 3. Nine boxes made
        // with the second argument true need 3 as well, like ten boxes.
        int scale, digits;
    } cases[] = {{nine, 2}, {ten, 3}, {other, 3}};
    for (const CASE& k : cases) {
        int cell = 0;
        Scale_BoxCellMetrics(Sc(k.scale), &c.p, d, &cell, nullptr, nullptr);
        EXPECT_EQ(cell, plain + k.digits * digit) << "scale " << k.scale;
    }
}
