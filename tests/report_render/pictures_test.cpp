// Pages of a split report table and of a line list painted at 96 dpi and
// compared with the pictures kept in tests/data/figures/
// (ZQ_REGENERATE_GOLDEN=1 writes them anew).
#include "rr_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

const PICTURE_TOLERANCE kFigureTolerance{0.005, 24};

// Both tests build a figure with fixed contents, lay it out, make sure that no error was reported
// and only then compare the page. A layout fault thus shows up as an error code before it shows as
// a picture difference.
class PicturesTest : public RenderReportTest {
protected:
    void SetUp() override {
        RenderReportTest::SetUp();
        // 1440 twips are 96 pixels at 96 dpi, the same offset that Place gives the figure.
        for (int16_t& m : doc.margin)
            m = 1440;
    }
    // The figure placed at the top-left corner of page 1's body.
    void Place(TILE_REF* t, int width) {
        FIG_LAYOUT* l = t->rhead->layouts;
        l->startPage = 1;
        l->startX = 1440;
        l->startY = 1440;
        // The field has 16 bits, so a width above 32767 would not survive the cast; the tests pass
        // 9360.
        l->width = int16_t(width);
        l->bodyPlace = 1; // page 1, no offset
    }
};

TEST_F(PicturesTest, TheSecondPageOfASplitTableStartsWithTheContinuationLabel) {
    TILE_REF* tile = FigTile(TILE_KIND_FIG_TBLBAR);
    Place(tile, 9360);
    RPT_TABLE* t = tile->rptTable;
    // One header row and 30 branches, more than the height given to RptTbl_Split can hold.
    const int rows = 31;
    RptTbl_InitGrid(t, 3, rows, 4, 1, 1);
    RptTbl_SetupGrid(t, rows, 4, 1, 1, Lh());
    auto text = [&](int r, int c, const std::string& s, uint32_t flags = 0) {
        TABLE_CELL cell;
        TblCell_Init(&cell, 2);
        cell.flags |= flags;
        TblCell_SetText(&cell, s.c_str());
        RptTbl_PutCell(t, r, c, &cell);
    };
    text(0, 0, "Store", 1u << 10);
    text(0, 1, "Visits", (2u << 3) | (1u << 10));
    text(0, 2, "Rating", (2u << 3) | (1u << 10));
    float lo = 0, hi = 4.7f;
    RptTbl_MakeRangeCell(t, nullptr, &painter, &style, 0, 3, &lo, &hi, "Mean rating");
    for (int r = 1; r < rows; ++r) {
        // Even rows get shade 2 and odd rows none, so the picture also shows the shading carried
        // across the page break.
        text(r, 0, "Branch " + std::to_string(r), r % 2 ? 0 : 2u << 10);
        // The remainder is taken before the 100 is added, so the values stay within 100 to 499:
        // row 11 gives 407 % 400 + 100 = 107.
        text(r, 1, std::to_string(100 + 37 * r % 400), 2u << 3);
        text(r, 2, std::to_string(1 + r % 5) + ".0", 2u << 3);
        TABLE_CELL bar;
        TblCell_Init(&bar, 3);
        // The bars run from 120 to 919 thousandths of the column, so none fills it: row 9 gives
        // 120 + 873 % 800 = 193.
        bar.bar = 120 + (r * 97) % 800;
        RptTbl_PutCell(t, r, 3, &bar);
    }
    // Only the three text columns are fitted to their contents, before the split; the bar column
    // is left out.
    RptTbl_FitColumn(t, &painter, &style, 0, rows - 1, 0);
    RptTbl_FitColumn(t, &painter, &style, 0, rows - 1, 1);
    RptTbl_FitColumn(t, &painter, &style, 0, rows - 1, 2);
    int end = 0;
    ASSERT_EQ(RptTbl_Split(t, &painter, &style, 1, 9360, 5760, 0, &end), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const TABLE_GRID* g = RptTbl_Grid(t);
    ASSERT_GE(g->pieceCount, 2);
    // Piece pages count from 0 at the figure's start page. That is page 1 here, so piece 1 falls
    // on page 2, the page painted next.
    ASSERT_EQ(g->pieces[1].page, 1);
    const PAGE_PICTURE pic = Shot(
        2, [&](PRINTPAINT* p) { EXPECT_EQ(RptTbl_Paint(t, p, &style, tile, &doc, 0x0000FF), 0); });
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_TRUE(ComparePicture(pic, "figures/split_table_page2.png", kFigureTolerance));
}

TEST_F(PicturesTest, ALineListPageWithBulletsLabelsColumnsAndLeaders) {
    TILE_REF* tile = FigTile(TILE_KIND_FIG_TEXT);
    Place(tile, 9360);
    LINE_LIST* l = tile->lineList;
    LineList_InitBlock(l);
    auto add = [&](uint32_t flags, std::vector<std::string> parts, int lines = 0, int label = 0,
                   int indent = 0) {
        LINE_ITEM it;
        LineItem_Init(&it, 2);
        it.flags |= flags;
        int pos = 0;
        // pos runs through all parts, and the last one is marked as final.
        for (size_t i = 0; i < parts.size(); ++i)
            LineItem_AppendPart(&it, parts[i].c_str(), &pos, i + 1 == parts.size());
        it.lines = uint16_t(lines);
        it.labelWidth = uint16_t(label);
        it.indent = uint16_t(indent);
        // The list takes over the item's text and leaves the local pointer null, so there is
        // nothing to free here.
        LineList_Append(l, &it);
    };
    const uint32_t right = 2u << 3, leaders = LINEITEM_LEADERS, bullet = LINEITEM_BULLET;
    add(0, {"\xFF\x19"
            "Comments on the new opening hours\xFF\x11"});
    // 1u << 17 puts one blank line before the item, setting the bullets apart from the heading.
    add(bullet | (1u << 17), {"Open earlier on Saturdays"}, 0, 0, 360);
    add(bullet, {"The evening hours suit me well"}, 0, 0, 360);
    add(bullet, {"Parking is hard after six"}, 0, 0, 360);
    // Two columns of a label and a value over three lines need 2 * 2 * 3 = 12 parts, listed line
    // by line. The line count is passed as 3 because items with columns keep the caller's count.
    add((1u << 17) | (2u << 13) | right | leaders,
        {"Branch", "North", "Forms", "212", "Branch", "South", "Forms", "187", "Branch", "East",
         "Forms", "96"},
        3, 1080);
    int used = 0;
    // The answer 1 means that the first item can start on this page; 0 would mean that it lacks
    // the room.
    ASSERT_EQ(LineList_Paginate(l, Lh(), 12960, 0, &used, 0), 1);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const PAGE_PICTURE pic =
        Shot(1, [&](PRINTPAINT* p) { EXPECT_EQ(LineList_Paint(l, p, &style, tile, &doc), 0); });
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_TRUE(ComparePicture(pic, "figures/line_list_page.png", kFigureTolerance));
}

} // namespace
