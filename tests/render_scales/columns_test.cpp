// Box columns: the column count, forced breaks, the Other row and the area
// growing until its labels fit, with fixed metrics.
#include "scales_fixture.h"

#include "render/scale_int.h"

namespace {

// Copies the first n pointers, so n must lie between 0 and 12. The strings are literals and
// outlive the returned vector.
std::vector<const char*> Letters(int n) {
    static const char* const kL[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    return std::vector<const char*>(kL, kL + n);
}

} // namespace

// Twelve one-line labels: the tallest column has 2 lines from 6 columns on,
// and the fewer columns win the tie. A requested count is taken as it is.
TEST_F(ScalesTest, ColumnCountTakesTheFewestLinesOrTheRequestedCount) {
    // A request of 0 leaves the count to the layout. Twelve labels then give 12 / 6 = 2 lines, and
    // three requested columns give 12 / 3 = 4.
    struct CASE {
        int requested, columns, lines;
    } cases[] = {{0, 6, 2}, {3, 3, 4}};
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.requested);
        TextCanvas c(Util(), 64, 64);
        Fix(c);
        int sc = CheckScale(12, false);
        SetLabels(sc, Letters(12));
        TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, 0);
        Tile_SetBoxColumns(t, k.requested);
        Lay(t, Sc(sc), Paper(), 9000, &c.p);
        ASSERT_EQ(Errors(), 0);
        EXPECT_EQ(ColumnsUsed(t), k.columns);
        EXPECT_EQ(t->box->layout20, k.lines);
        EXPECT_EQ(t->box->layout24, 0) << "no row width";
        EXPECT_EQ(Width(t), 9000);
        // Column by column: box k + 1 opens each column at the top.
        const int pitch = (9000 + Lh()) / k.columns;
        // The pitch is a column and the gap after it. The last column needs no gap, which is why
        // one Lh() is added to the width before dividing. With 3 columns of 4 lines, the boxes
        // looked at are 1, 5 and 9.
        for (int col = 0; col < k.columns; ++col) {
            RECT r = Box(t, col * k.lines + 1);
            EXPECT_EQ(r.left, col * pitch);
            EXPECT_EQ(r.top, 0);
        }
        // Three quarters of a line is the least row height, so with one-line labels the line
        // height decides.
        const int minRow = Lh() * 3 / 4;
        EXPECT_EQ(Height(t), k.lines * std::max(Lh(), minRow));
    }
}

TEST_F(ScalesTest, ForcedBreakStartsTheSecondColumnAtItsBox) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    int sc = CheckScale(8, false);
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, LABEL_RIGHT_OF_BOXES);
    // Bit 0 stands for box 1, so 0x10, which is bit 4, asks for a break before box 5. One byte
    // covers all eight boxes.
    const uint8_t breakAtFive = 0x10;
    Qst_AnsAreaSetBreakBoxes(t, &breakAtFive, 8);
    Lay(t, Sc(sc), Paper(), 9000, &c.p);
    ASSERT_EQ(Errors(), 0);
    EXPECT_EQ(ColumnsUsed(t), 2) << "a break rules out the one-row layout and fixes the count";
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(Box(t, b).left, 0) << b;
    EXPECT_GT(Box(t, 5).left, 0);
    EXPECT_EQ(Box(t, 5).top, 0);
    // With no further break, the rest of the boxes stay in the column that box 5 opened.
    for (int b = 6; b <= 8; ++b)
        EXPECT_EQ(Box(t, b).left, Box(t, 5).left) << b;
}

TEST_F(ScalesTest, OtherBoxTakesAFullWidthRowUnlessItStaysInTheColumns) {
    for (bool inColumns : {false, true}) {
        SCOPED_TRACE(inColumns ? "Other in the columns" : "Other below");
        TextCanvas c(Util(), 64, 64);
        Fix(c);
        DOCUMENT* d = Paper();
        int sc = CheckScale(4, true);
        TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, LABEL_RIGHT_OF_BOXES);
        Tile_SetBoxOption1(t, inColumns);
        Lay(t, Sc(sc), d, 9000, &c.p);
        ASSERT_EQ(Errors(), 0);
        RECT other = Box(t, ANS_BOX_OTHER), line = Box(t, ANS_BOX_EXTRA);
        // The columns may end at different heights, so Other has to clear the lowest of the four
        // boxes and not just the last one.
        int lowest = 0;
        for (int b = 1; b <= 4; ++b)
            lowest = std::max(lowest, int(Box(t, b).bottom));
        if (inColumns) {
            EXPECT_EQ(other.top, 0);
            EXPECT_GT(other.left, 0);
        } else {
            EXPECT_EQ(other.left, 0);
            EXPECT_GE(other.top, lowest);
            EXPECT_EQ(line.bottom - line.top, d->qstnr->spacing[0]);
        }
        EXPECT_EQ(line.right, Width(t)) << "the write-in line reaches the area's right edge";
        // Its label is "Other:" on one line, the line starting after it.
        const int cell = Lh() * 13 / 10;
        // From the left: the box cell of 1.3 lines, a gap of a third of a line, then the six
        // characters of "Other:" at 20 twips each.
        EXPECT_EQ(line.left, other.left + cell + Lh() / 3 + 6 * 20);
        // Labels count from 0. The four ordinary ones are 0 to 3, which makes Other's label number
        // 4.
        const TEXTWRAP* w = scl::LabelAt(t->box->textWrap, 4);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->count, 1);
        EXPECT_EQ(w->lines[0].width, 6 * 20);
    }
}

TEST_F(ScalesTest, AreaGrowsBy90TwipsUntilItsLongestWordFits) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    int sc = CheckScale(2, false);
    SetLabels(sc, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "B"});
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, 0);
    Lay(t, Sc(sc), Paper(), 600, &c.p);
    ASSERT_EQ(Errors(), 0);
    const int cell = Lh() * 13 / 10;
    // Repeats the growth by hand. The word needs 26 * 20 = 520 twips beside the cell. If Lh() were
    // 200, the cell would be 260 and the room 340, 430 and then 520, so the area would stop at
    // 780.
    int expect = 600;
    while (expect - cell < 26 * 20)
        expect += 90;
    EXPECT_EQ(Width(t), expect);
    EXPECT_EQ(ColumnsUsed(t), 1);
}

TEST_F(ScalesTest, BoxThatCannotBeAnsweredKeepsItsLabelWithoutABox) {
    TextCanvas c(Util(), 64, 64);
    Fix(c);
    int sc = CheckScale(3, false);
    // The bits count from box 1 here too: 0x02 is bit 1, which is box 2.
    Sc(sc)->boxes->noAnswer = Block<uint8_t>({0x02});
    TILE_REF* t = Boxes(ENTRY_CHECKBOXES, sc, 0);
    Lay(t, Sc(sc), Paper(), 600, &c.p);
    ASSERT_EQ(Errors(), 0);
    // The row checks below compare tops, and these follow the box order only while all boxes share
    // one column.
    ASSERT_EQ(ColumnsUsed(t), 1);
    RECT r = Box(t, 2);
    // The rectangle is empty but still has a position, so its top can be compared with its
    // neighbours'.
    EXPECT_EQ(r.right, r.left);
    EXPECT_EQ(r.bottom, r.top);
    EXPECT_LT(Box(t, 1).top, r.top) << "it still takes its row";
    EXPECT_LT(r.top, Box(t, 3).top);
}
