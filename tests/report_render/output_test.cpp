// Report table output: the HTML table as a browser parses it, the
// tab-separated text, and painting's refusals.
#include "rr_fixture.h"
#include "tests/support/html_parse.h"
#include "project/docaccess.h"

namespace {

// Each test fills the table of one data table tile cell by cell, then writes or paints it and
// checks the result. The Put helpers build a cell on the stack and hand it to RptTbl_PutCell, so
// the grid must have been set up with RptTbl_InitGrid before them.
class OutputTest : public RenderReportTest {
protected:
    void SetUp() override {
        RenderReportTest::SetUp();
        tile = FigTile(TILE_KIND_FIG_DATATBL);
        t = tile->rptTable;
    }
    // Only kinds 2 and 5 take the text; for kind 0 it is ignored and callers pass nullptr. The
    // flags are added after TblCell_Init, so they join whatever it has set.
    void Put(int r, int c, const char* text, uint32_t flags = 0, int kind = 2) {
        TABLE_CELL cell;
        TblCell_Init(&cell, kind);
        cell.flags |= flags;
        if (kind == 2 || kind == 5) TblCell_SetText(&cell, text);
        RptTbl_PutCell(t, r, c, &cell);
    }
    // The value counts thousandths of the column width: 640 in a column 100 pixels wide gives a
    // bar of 64.
    void PutBar(int r, int c, int value) {
        TABLE_CELL cell;
        TblCell_Init(&cell, 3);
        cell.bar = value;
        RptTbl_PutCell(t, r, c, &cell);
    }
    void PutRange(int r, int c, const char* label, const char* lo, const char* hi) {
        TABLE_CELL cell;
        TblCell_Init(&cell, 4);
        // The three calls share pos, so they must run in the order label, low limit, high limit;
        // the 1 in the last call marks the final part.
        int pos = 0;
        TblCell_AppendPart(&cell, label, &pos, 0);
        TblCell_AppendPart(&cell, lo, &pos, 0);
        TblCell_AppendPart(&cell, hi, &pos, 1);
        RptTbl_PutCell(t, r, c, &cell);
    }
    std::string WriteHtml() {
        return Html([&](WEB_OUT* out) { return RptTbl_WriteHtml(t, out, &style, tile, &doc, 1); });
    }
    TILE_REF* tile = nullptr;
    RPT_TABLE* t = nullptr;
};

TEST_F(OutputTest, TheHtmlTableCarriesRowsSpansShadingAndEscapedTexts) {
    RptTbl_InitGrid(t, 9, 3, 3, 1, 1);
    Put(0, 0, "<b>x</b>&", 1u << 10);
    Put(0, 1, "Both years", 1u << 10);
    // This cell gives its place to the one on its left, which then spans two columns, so the row
    // has two td for three grid columns.
    Put(0, 2, nullptr, TBLCELL_MERGE_LEFT | (1u << 10), 0);
    Put(1, 0, "Line one\rLine two");
    Put(1, 1, "12", 2u << 3);
    Put(1, 2, "", 2u << 10);
    Put(2, 0, "Tall");
    // A cell of kind 0 without the merge flag still gets a td of its own, which is why the text
    // after it is found in td[3].
    Put(2, 1, nullptr, 0, 0);
    Put(2, 2, "x\"y");
    const std::string html = WriteHtml();
    const HTML_DOC d(html);
    EXPECT_EQ(d.errors, std::vector<std::string>{}) << html;
    EXPECT_EQ(d.Count("//tr"), 3) << html;
    // All cells of row 0 have shade 1 and the colour stands on the tr; in row 1 only one cell is
    // shaded and carries the colour on its td.
    EXPECT_EQ(d.String("//tr[1]/@bgcolor"), "#E8E8FF") << "shade 1 of red E8, green E8, blue FF";
    EXPECT_EQ(d.String("//tr[1]/td[2]/@colspan"), "2");
    EXPECT_EQ(d.Count("//tr[1]/td"), 2);
    EXPECT_EQ(d.String("//tr[1]/td[1]"), "<b>x</b>&") << "a label arrives as text";
    EXPECT_EQ(d.Count("//tr[1]/td[1]//b"), 0);
    EXPECT_EQ(d.Count("//tr[2]/td[1][@nowrap]"), 0) << "a text with a carriage return wraps";
    EXPECT_EQ(d.Count("//tr[2]/td[2][@nowrap]"), 1);
    EXPECT_EQ(d.String("//tr[2]/td[2]/@align"), "right");
    EXPECT_EQ(d.String("//tr[2]/td[3]/@bgcolor"), "#FFFFE8") << "a cell of its own shade";
    EXPECT_EQ(d.String("//tr[3]/td[3]"), "x\"y");
    EXPECT_EQ(d.Count("//font"), 1);
    EXPECT_NE(html.find("\r\n   <table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">\r\n"),
              std::string::npos)
        << "level 1 indents by 3 blanks";
}

TEST_F(OutputTest, HeaderRowsRepeatEvery15RowsUnlessTheTableEndsSoon) {
    struct {
        // With two header rows, 40 rows get them twice more (44) and 24 rows once more (26); 20
        // rows end too soon after the fifteenth for a repeat.
        int rows, want;
    } cases[] = {{40, 44}, {20, 20}, {24, 26}};
    for (const auto& c : cases) {
        RptTbl_InitGrid(t, 9, c.rows, 1, 2, 0);
        for (int r = 0; r < c.rows; ++r)
            Put(r, 0, r < 2 ? "Head" : "Row");
        const HTML_DOC d(WriteHtml());
        EXPECT_EQ(d.Count("//tr"), c.want) << c.rows;
        // The rows added beyond the table's own are the repeats, and 2 counts the original header:
        // 44 - 40 + 2 = 6.
        EXPECT_EQ(d.Count("//tr[td='Head']"), c.want - c.rows + 2) << c.rows;
        // The grid is freed because the next case sets up one of another size in the same table.
        RptTbl_Free(t);
    }
}

TEST_F(OutputTest, BarAndRangeCellsWriteTheirPicturesAndLimits) {
    // A column that the document shows 100 pixels wide.
    int tw = 1;
    // This looks for the smallest width that comes to 100 pixels, and the limit of 20000 ends the
    // search. The conversion could step over 100, so the exact value is asserted afterwards; the
    // picture widths expected below rest on it.
    while (Doc_PixelsToText(&doc, tw, 125) < 100 && tw < 20000)
        ++tw;
    ASSERT_EQ(Doc_PixelsToText(&doc, tw, 125), 100);
    RptTbl_InitGrid(t, 3, 2, 1, 1, 0);
    RptTbl_SetColWidth(t, 0, tw);
    PutRange(0, 0, "Mean <score>", "-5", "15");
    PutBar(1, 0, -250);
    // Zero now stands at the middle, pixel 50. A bar of -250 reaches 25 pixels to the left of it,
    // so a spacer of 50 - 25 = 25 comes first and then the bar of 25.
    RptTbl_Grid(t)->zeroPos = 500;
    const std::string html = WriteHtml();
    const HTML_DOC d(html);
    EXPECT_EQ(d.errors, std::vector<std::string>{}) << html;
    EXPECT_EQ(d.String("//img[@src='wxspacer.gif']/@width"), "25");
    EXPECT_EQ(d.String("//img[@src='bar_c0.gif']/@width"), "25");
    EXPECT_EQ(d.String("//tr[1]/td/table/tr[1]/td"), "Mean <score>");
    EXPECT_EQ(d.String("//tr[1]/td/table/tr[2]/td[1]"), "-5");
    EXPECT_EQ(d.String("//tr[1]/td/table/tr[2]/td[2]/@align"), "right");
    // Without a zero position only the bar.
    RptTbl_Grid(t)->zeroPos = 0;
    // The stored cell is changed in place. With no zero position the bar starts at the left edge
    // and needs no spacer.
    RptTbl_Cell(t, 1, 0)->bar = 640;
    const HTML_DOC plain(WriteHtml());
    EXPECT_EQ(plain.Count("//img[@src='wxspacer.gif']"), 0);
    EXPECT_EQ(plain.String("//img[@src='bar_c0.gif']/@width"), "64");
}

TEST_F(OutputTest, PlainTextIsTabSeparatedWithoutTabsForBarAndRangeCells) {
    RptTbl_InitGrid(t, 3, 2, 4, 1, 1);
    Put(0, 0, "Item");
    Put(0, 1, "Count");
    PutRange(0, 2, "Mean", "0", "5");
    Put(0, 3, "Tab\there");
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the B of Bold would become part of \x19.
    Put(1, 0,
        "\xFF\x19"
        "Bold\xFF\x11 one");
    Put(1, 1, nullptr, 0, 0);
    PutBar(1, 2, 300);
    Put(1, 3, nullptr, TBLCELL_MERGE_LEFT, 0);
    const std::string text = Text([&](VSTR* v) { RptTbl_WriteText(t, v); });
    // The range and bar cells leave neither text nor tab, while the empty and the merged cell
    // still give one tab each, hence the two at the end of the second line. A tab inside a text
    // becomes a blank, and the \xFF pairs vanish.
    EXPECT_EQ(text, "Item\tCount\tTab here\r\nBold one\t\t\r\n");
    EXPECT_EQ(Errors(), 0);
}

TEST_F(OutputTest, PaintingChecksItsTileAndDrawsNothingBeforeTheStartPage) {
    RptTbl_InitGrid(t, 9, 2, 2, 1, 1);
    Put(0, 0, "A");
    Put(0, 1, "B");
    Put(1, 0, "C");
    Put(1, 1, "D");
    RptTbl_SetColWidth(t, 0, 1000);
    RptTbl_SetColWidth(t, 1, 1000);
    int end = 0;
    // The split has to succeed first, so that the blank page below is due to the start page and
    // not to a failed layout.
    ASSERT_EQ(RptTbl_Split(t, &painter, &style, 0, 9000, 12000, 0, &end), 0);
    ASSERT_EQ(Errors(), 0);
    tile->rhead->layouts->startPage = 3;
    PAGE_PICTURE before =
        Shot(2, [&](PRINTPAINT* p) { EXPECT_EQ(RptTbl_Paint(t, p, &style, tile, &doc, 0), 0); });
    EXPECT_EQ(Errors(), 0) << "a page before the figure is no error";
    EXPECT_TRUE(std::all_of(before.pixels.begin(), before.pixels.end(),
                            [](uint32_t px) { return px == 0xFFFFFF; }));
    Tile_SetUpdFlags(tile, 1, 0);
    Shot(3, [&](PRINTPAINT* p) { RptTbl_Paint(t, p, &style, tile, &doc, 0); });
    EXPECT_EQ(TopErr(), 0xF200);
    Clear();
    // The flags go back before the tile is copied, so that the next calls meet only the refusal
    // they are meant to test.
    Tile_SetUpdFlags(tile, 0, 0);
    // The valid bit is cleared in a copy, since the call with the null document still needs a
    // valid tile.
    TILE_REF invalid = *tile;
    invalid.kindWord &= ~TILE_REF_VALID;
    EXPECT_EQ(RptTbl_Paint(t, &painter, &style, &invalid, &doc, 0), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(RptTbl_Paint(t, &painter, &style, tile, nullptr, 0), 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

} // namespace
