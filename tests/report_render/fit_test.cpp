// Report table fitting: column widths, bar column ranges, row heights and the
// split into page pieces.
#include "rr_fixture.h"

namespace {

class FitTest : public RenderReportTest {
protected:
    void TearDown() override {
        RptTbl_Free(&t);
        RenderReportTest::TearDown();
    }
    void Put(int r, int c, const char* text, uint32_t flags = 0) {
        TABLE_CELL cell;
        TblCell_Init(&cell, 2);
        cell.flags |= flags;
        TblCell_SetText(&cell, text);
        RptTbl_PutCell(&t, r, c, &cell);
    }
    // Lines and widest line of a text wrapped at w.
    std::pair<int, int> WrapAt(const char* text, int w) {
        Lh();
        TEXTWRAP* wrap = nullptr;
        POINT ext{};
        int minimum = 0;
        EXPECT_EQ(painter.TextWrap(text, &wrap, &ext, w, 0, 0, 0, 0, nullptr, &minimum, nullptr),
                  0);
        const int lines = wrap ? wrap->count : 0;
        Util().ShoFree(&wrap);
        return {lines, int(ext.x)};
    }
    // A grid of rows x cols (one header row, one stub column) of short texts,
    // columns 1500 wide, split on a page of the height.
    int SplitGrid(int rows, int cols, int pageHeight, int top, int keep, int* end) {
        RptTbl_InitGrid(&t, 9, rows, cols, 1, 1);
        RptTbl_SetupGrid(&t, rows, cols, 1, 1, Lh());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                Put(r, c, r == 0 ? "Head" : "Cell");
        for (int c = 0; c < cols; ++c)
            RptTbl_SetColWidth(&t, c, 1500);
        return RptTbl_Split(&t, &painter, &style, keep, 9000, pageHeight, top, end);
    }
    RPT_TABLE t{};
};

TEST_F(FitTest, AColumnWidensInStepsUntilItsTextTakesTwoLinesAtLeast2160Wide) {
    const char* text = "Overall satisfaction with the helpdesk";
    for (int w : {1900, 2020, 2140})
        ASSERT_EQ(WrapAt(text, w).first, 2) << "the text is chosen to need two lines at " << w;
    const auto [lines, widest] = WrapAt(text, 2260);
    ASSERT_EQ(lines, 2);
    RptTbl_InitGrid(&t, 9, 3, 2, 1, 1);
    Put(0, 1, "Short");
    Put(1, 1, text);
    Put(2, 1, "Fits");
    RptTbl_SetColWidth(&t, 1, 1900);
    RptTbl_FitColumn(&t, &painter, &style, 0, 2, 1);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(RptTbl_Grid(&t)->colEntries[1].width, std::max(1900, widest));
    EXPECT_TRUE(RptTbl_Cell(&t, 1, 1)->flags & TBLCELL_WRAP);
    EXPECT_FALSE(RptTbl_Cell(&t, 0, 1)->flags & TBLCELL_WRAP);

    // Texts that fit on one line leave the width as it is.
    RptTbl_SetupGrid(&t, 1, 1, 0, 0, 0);
    Put(0, 0, "Yes");
    RptTbl_SetColWidth(&t, 0, 1900);
    RptTbl_FitColumn(&t, &painter, &style, 0, 0, 0);
    EXPECT_EQ(RptTbl_Grid(&t)->colEntries[0].width, 1900);
}

TEST_F(FitTest, ATextTheWrapRefusesAtEveryWidthStopsAtTheWidestWithProblem62) {
    // More lines than a wrap list holds: refused whatever the width.
    std::string lines;
    for (int i = 0; i < 9000; ++i)
        lines += "a\r";
    RptTbl_InitGrid(&t, 9, 1, 1, 0, 0);
    Put(0, 0, lines.c_str());
    RptTbl_SetColWidth(&t, 0, 16000);
    RptTbl_FitColumn(&t, &painter, &style, 0, 0, 0);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(RptTbl_Grid(&t)->colEntries[0].width, kRptTblMaxWidth);
    EXPECT_EQ(RptTbl_GridProblem(&t), 62);
    int end = 0;
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 12000, 0, &end), 62);
}

TEST_F(FitTest, BarColumnRangesAreRoundedToAStepAndPlaceTheZero) {
    struct {
        float lo, hi;
        float wantLo, wantHi;
        int zero;
        const char *minText, *maxText;
    } cases[] = {
        {-3.7f, 12.2f, -5, 15, 250, "-5", "15"},     {0, 100, 0, 100, 0, "0", "100"},
        {12.2f, -3.7f, 15, -5, 750, "15", "-5"}, // the order of the limits is kept
        {0.12f, 0.43f, 0.1f, 0.5f, 0, "0.1", "0.5"}, {2.5f, 2.5f, 1, 3, 0, "1", "3"},
    };
    for (const auto& c : cases) {
        RptTbl_InitGrid(&t, 3, 2, 1, 1, 0);
        float lo = c.lo, hi = c.hi;
        POINT ext{};
        RptTbl_MakeRangeCell(&t, &ext, &painter, &style, 0, 0, &lo, &hi, "Score");
        ASSERT_EQ(Errors(), 0) << c.lo;
        EXPECT_NEAR(lo, c.wantLo, 1e-5) << c.lo << " " << c.hi;
        EXPECT_NEAR(hi, c.wantHi, 1e-5) << c.lo << " " << c.hi;
        EXPECT_EQ(RptTbl_Grid(&t)->zeroPos, c.zero) << c.lo;
        const TABLE_CELL* cell = RptTbl_Cell(&t, 0, 0);
        EXPECT_EQ(TblCell_Kind(*cell), 4);
        EXPECT_EQ(TblCell_Align(*cell), 1);
        EXPECT_EQ(TblCell_Shade(*cell), 1);
        EXPECT_STREQ(cell->text, "Score");
        EXPECT_STREQ(cell->text + 6, c.minText);
        EXPECT_STREQ(cell->text + 7 + std::strlen(c.minText), c.maxText);
        EXPECT_EQ(RptTbl_Grid(&t)->colEntries[0].width, 2160);
        EXPECT_EQ(ext.x, Width("Score"));
        RptTbl_Free(&t);
    }
}

TEST_F(FitTest, ATableSplitsIntoPiecesDownThePagesWithTheLabelLineAboveLaterOnes) {
    const int lh = Lh();
    int end = 0;
    // 40 rows of 2 x padding + lh each on pages of about 12 rows.
    const int row = lh + 2 * (lh / 3);
    ASSERT_EQ(SplitGrid(40, 3, 12 * row + 10, 0, 0, &end), 0) << std::hex << TopErr();
    const TABLE_GRID* g = RptTbl_Grid(&t);
    ASSERT_GE(g->pieceCount, 4);
    const TABLE_PIECE& p0 = g->pieces[0];
    const TABLE_PIECE& p1 = g->pieces[1];
    EXPECT_EQ(p0.page, 0);
    EXPECT_EQ(p0.top, 0);
    EXPECT_EQ(p0.firstRow, 2) << "after the header row";
    EXPECT_EQ(p0.lastRow, 12);
    EXPECT_EQ(p0.height, 12 * row);
    EXPECT_EQ(p1.page, 1);
    EXPECT_EQ(p1.firstRow, 13);
    EXPECT_EQ(p1.height, lh + (1 + p1.lastRow - p1.firstRow + 1) * row) << "with the label line";
    EXPECT_EQ(p0.firstCol, 2);
    EXPECT_EQ(p0.lastCol, 3);
    EXPECT_EQ(p0.width, 3 * (1500 + 2 * (lh / 3)));
    const TABLE_PIECE& last = g->pieces[g->pieceCount - 1];
    EXPECT_EQ(last.lastRow, 40);
    EXPECT_EQ(end, last.top + last.height);
    const int entries = 1 + last.lastRow - last.firstRow + 1; // header, then body rows
    EXPECT_EQ(Util().ShoSize(last.heights), (2 * entries + 3) / 4 * 4);
}

TEST_F(FitTest, WhereTheHeadDoesNotFitTheFigureMovesOnOrGetsProblem87) {
    const int row = Lh() + 2 * (Lh() / 3);
    int end = 0;
    // Below a top of most of the page: the caller moves the figure on.
    EXPECT_EQ(SplitGrid(5, 3, 2000, 2000 - row, 0, &end), -2);
    EXPECT_EQ(RptTbl_Grid(&t)->pieceCount, 0);
    RptTbl_Free(&t);
    // At a page top already: nothing to gain from moving.
    EXPECT_EQ(SplitGrid(5, 3, 2000, 2000 - row, 1, &end), 87);
    RptTbl_Free(&t);
    // A later run of columns whose header is taller than the page.
    RptTbl_InitGrid(&t, 9, 3, 3, 1, 1);
    RptTbl_SetupGrid(&t, 3, 3, 1, 1, Lh());
    std::string tall;
    for (int i = 0; i < 20; ++i)
        tall += "Line\r";
    Put(0, 0, "Head");
    Put(0, 1, "Head");
    Put(0, 2, tall.c_str());
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Put(r, c, "Cell");
    for (int c = 0; c < 3; ++c)
        RptTbl_SetColWidth(&t, c, 1500);
    RptTbl_SetColFlags(&t, 2, 1, 0); // a new piece at column 3
    RptTbl_SetColWidth(&t, 2, 1500);
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 2000, 0, &end), 87);
    EXPECT_EQ(RptTbl_Grid(&t)->pieceCount, 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FitTest, RowBreaksColumnRunsAndEdgeCases) {
    int end = 0;
    // A break bit on the first body row of a run does not end it; one on a
    // later row starts a new piece on the same page, a gap below.
    RptTbl_InitGrid(&t, 9, 6, 2, 1, 1);
    RptTbl_SetupGrid(&t, 6, 2, 1, 1, Lh());
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c)
            Put(r, c, "x");
    RptTbl_SetColWidth(&t, 0, 1500);
    RptTbl_SetColWidth(&t, 1, 1500);
    RptTbl_SetRowBreak(&t, 1, 1);
    RptTbl_SetRowBreak(&t, 4, 1);
    ASSERT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 12000, 0, &end), 0);
    const TABLE_GRID* g = RptTbl_Grid(&t);
    ASSERT_EQ(g->pieceCount, 2);
    EXPECT_EQ(g->pieces[0].firstRow, 2);
    EXPECT_EQ(g->pieces[0].lastRow, 4);
    EXPECT_EQ(g->pieces[1].page, 0);
    EXPECT_EQ(g->pieces[1].top, g->pieces[0].height + 360);
    RptTbl_Free(&t);

    // Column runs: too narrow for one column is -1; a width below 100 too.
    EXPECT_EQ(SplitGrid(3, 3, 12000, 0, 0, &end), 0);
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 1600, 12000, 0, &end), -1);
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 99, 12000, 0, &end), -1);
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 719, 0, &end), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // Only Data Table and Table + Bar tables are split.
    t.flags = (t.flags & ~0xFu) | 2;
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 12000, 0, &end), 0);
    RptTbl_Free(&t);
    // No columns: no pieces.
    RptTbl_InitGrid(&t, 9, 0, 0, 0, 0);
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 12000, 0, &end), 0);
    EXPECT_EQ(RptTbl_Grid(&t)->pieceCount, 0);
    EXPECT_EQ(Errors(), 0);
}

} // namespace

namespace {

// A written answer with words wider than its column: the words are broken
// where the column ends, and the table splits without an error.
TEST_F(FitTest, WordsWiderThanTheirColumnAreBrokenInsideTheWord) {
    std::string answer;
    while (answer.size() < 2000)
        answer += std::string(131, 'w') + " and ";
    RptTbl_InitGrid(&t, 9, 2, 2, 1, 1);
    RptTbl_SetupGrid(&t, 2, 2, 1, 1, Lh());
    Put(0, 0, "Form");
    Put(0, 1, "Comment");
    Put(1, 0, "1");
    Put(1, 1, answer.c_str());
    RptTbl_SetColWidth(&t, 0, 800);
    RptTbl_SetColWidth(&t, 1, 6000);
    int end = 0;
    EXPECT_EQ(RptTbl_Split(&t, &painter, &style, 0, 9000, 30000, 0, &end), 0);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_TRUE(RptTbl_Cell(&t, 1, 1)->flags & TBLCELL_WRAP);
}

} // namespace
