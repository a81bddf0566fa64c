// The report table grid: set-up, cells, spans, copies and the record's
// stored form.
#include "rr_fixture.h"
#include "tiles/tile_rpt.h"

namespace {

class GridTest : public RenderReportTest {
protected:
    // A text cell of a kind put at (r, c).
    void Put(int r, int c, const char* text, uint32_t flags = 0, int kind = 2) {
        // The flags are or-ed in after the init, so that what it set for the kind stays.
        TABLE_CELL cell;
        TblCell_Init(&cell, kind);
        cell.flags |= flags;
        // Kind 1 holds the caller's pointer itself; kinds 2 and 5 get their text through
        // TblCell_SetText, and other kinds have none.
        if (kind == 1)
            cell.text = const_cast<char*>(text);
        else if (kind == 2 || kind == 5)
            TblCell_SetText(&cell, text);
        RptTbl_PutCell(&t, r, c, &cell);
        // The grid takes the text over and the local cell is left without a pointer, so nothing is
        // freed here and the block has one owner.
        EXPECT_EQ(Val(cell.text), nullptr);
    }
    void TearDown() override {
        RptTbl_Free(&t);
        RenderReportTest::TearDown();
    }
    // Starts zeroed because TearDown frees it even after tests that never set it up.
    RPT_TABLE t{};
};

TEST_F(GridTest, AnEmptyGridSetsUpWithNoBlocksAndBadCountsAreRefused) {
    RptTbl_InitGrid(&t, 9, 0, 0, 0, 0);
    ASSERT_EQ(Errors(), 0);
    const TABLE_GRID* g = RptTbl_Grid(&t);
    ASSERT_NE(g, nullptr);
    // A grid of no rows and columns still counts as one; only its blocks are absent, and asking
    // for a cell gives null.
    EXPECT_EQ(RptTbl_GridCount(&t), 1);
    EXPECT_EQ(Val(g->cells), nullptr);
    EXPECT_EQ(Val(g->colEntries), nullptr);
    EXPECT_EQ(Val(g->rowBreaks), nullptr);
    EXPECT_EQ(RptTbl_Cell(&t, 0, 0), nullptr);
    EXPECT_EQ(Val(t.gap), 360);
    EXPECT_EQ(Val(g->shade1), 0xFFE8E8u);

    // In turn: more header rows than rows, more stub columns than columns, a negative count, and
    // nine header rows, which are refused even though the grid has 20 rows.
    struct {
        int rows, cols, head, stub;
    } bad[] = {{2, 2, 3, 0}, {2, 2, 0, 3}, {2, 2, -1, 0}, {20, 2, 9, 0}};
    for (const auto& b : bad) {
        RptTbl_SetupGrid(&t, b.rows, b.cols, b.head, b.stub, 0);
        EXPECT_EQ(TopErr(), 0xD005) << b.rows << " " << b.head << " " << b.stub;
        Clear();
    }
    // This table has its type but no grid yet, and set-up only works on an existing one.
    RPT_TABLE none{};
    RptTbl_Init(&none, 3);
    RptTbl_SetupGrid(&none, 1, 1, 0, 0, 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    // Set-up keeps the type, derives the padding and clears bits 10-31.
    t.flags |= 0xFFFFFC00u;
    RptTbl_SetupGrid(&t, 3, 2, 1, 1, 230);
    EXPECT_EQ(Val(t.flags) & ~0x3FFu, 0u);
    EXPECT_EQ(Val(t.flags) & 0xF, 9u);
    // A third of the last argument, rounded down: 230 / 3 = 76.
    EXPECT_EQ(Val(t.padding), 76);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GridTest, RowBreaksColumnsAndHeaderHeights) {
    RptTbl_InitGrid(&t, 9, 12, 3, 2, 1);
    // Breaks are kept one bit per row: row 9 is bit 1 of byte 1, hence 0x02.
    RptTbl_SetRowBreak(&t, 9, 1);
    EXPECT_EQ(RptTbl_Grid(&t)->rowBreaks[1], 0x02);
    EXPECT_EQ(RptTbl_RowBreak(&t, 9), 1);
    RptTbl_SetRowBreak(&t, 9, 0);
    EXPECT_EQ(RptTbl_Grid(&t)->rowBreaks[1], 0);
    RptTbl_SetColWidth(&t, 1, 900);
    // Fitting only ever widens: 500 leaves the 900 alone, 1200 replaces it. Header heights below
    // behave the same way.
    EXPECT_EQ(RptTbl_FitColWidth(&t, 1, 500), 900);
    EXPECT_EQ(RptTbl_FitColWidth(&t, 1, 1200), 1200);
    // The two arguments become the two low flag bits, 1 + 2 = 3, and the width of 900 to 1200 set
    // before is lost, so flags have to come before widths.
    RptTbl_SetColFlags(&t, 1, 1, 1);
    EXPECT_EQ(RptTbl_Grid(&t)->colEntries[1].flags, 3);
    EXPECT_EQ(RptTbl_Grid(&t)->colEntries[1].width, 0) << "flags clear the width";
    EXPECT_EQ(RptTbl_FitHeadHeight(&t, 1, 600), 600);
    EXPECT_EQ(RptTbl_FitHeadHeight(&t, 1, 300), 600);
    EXPECT_EQ(Errors(), 0);
    RptTbl_SetColWidth(&t, 0, 16384);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    RptTbl_SetHeadHeight(&t, 2, 100); // row 2 is a body row
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(GridTest, SpansStopAtThePiecesEdgeAndCountPadding) {
    RptTbl_InitGrid(&t, 9, 2, 4, 0, 0);
    RptTbl_SetupGrid(&t, 2, 4, 0, 0, 300); // padding 100
    for (int c = 0; c < 4; ++c)
        RptTbl_SetColWidth(&t, c, 1000 + 100 * c);
    Put(0, 0, "Wide");
    // The three cells to the right hold no text and are marked as merged to the left, which makes
    // the first cell span the whole row.
    for (int c = 1; c < 4; ++c)
        Put(0, c, nullptr, TBLCELL_MERGE_LEFT, 0);
    Put(1, 0, "Tall");
    int w = 0;
    EXPECT_EQ(RptTbl_ColSpan(&t, 0, 0, nullptr, &w), 4);
    // The columns give 4600 and the padding of 100 counts on both sides of each, so the span is
    // 5400 wide.
    EXPECT_EQ(w, 1000 + 1100 + 1200 + 1300 + 2 * 100 * 4);
    TABLE_PIECE piece{};
    // Piece columns count from 1 while cell columns count from 0, so this piece covers columns 0
    // and 1: 2100 + 400 = 2500.
    piece.firstCol = 1;
    piece.lastCol = 2; // the piece's last column is the grid's second
    EXPECT_EQ(RptTbl_ColSpan(&t, 0, 0, &piece, &w), 2);
    EXPECT_EQ(w, 1000 + 1100 + 400);
    EXPECT_EQ(RptTbl_ColSpan(&t, 1, 0, nullptr, &w), 1);
    // Row heights come from the piece: no piece is 0xD001.
    EXPECT_EQ(RptTbl_RowHeight(&t, 1, nullptr), 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    uint16_t heights[2] = {250, 400};
    piece.firstRow = 1;
    piece.lastRow = 2;
    piece.heights = heights;
    piece.heights = static_cast<uint16_t*>(Blk(heights, sizeof heights));
    // Heights are indexed from the piece's first row, so grid row 1 reads the second entry. The
    // bare height comes back here; only the span below adds padding.
    EXPECT_EQ(RptTbl_RowHeight(&t, 1, &piece), 400);
    int h = 0;
    EXPECT_EQ(RptTbl_RowSpan(&t, 0, 0, &piece, &h), 1);
    EXPECT_EQ(h, 250 + 200);
    Util().ShoFree(&piece.heights);
}

TEST_F(GridTest, ACopiedRangeCellIsIndependentAndADetachedTableOwnsNothing) {
    TILE_REF* tile = FigTile(TILE_KIND_FIG_TBLBAR);
    RPT_TABLE* src = tile->rptTable;
    EXPECT_EQ(Val(src->flags) & 0xF, 3u) << "the tile's table is made with its type";
    RptTbl_InitGrid(src, 3, 1, 2, 0, 0);
    TABLE_CELL cell;
    TblCell_Init(&cell, 4);
    int pos = 0;
    // Each part ends in a zero byte: Satisfaction takes bytes 0 to 12, so the next parts start at
    // 13 and 15.
    TblCell_AppendPart(&cell, "Satisfaction", &pos, 0);
    TblCell_AppendPart(&cell, "0", &pos, 0);
    TblCell_AppendPart(&cell, "100", &pos, 1);
    RptTbl_PutCell(src, 0, 1, &cell);
    TABLE_CELL bar;
    TblCell_Init(&bar, 3);
    bar.bar = 640;
    RptTbl_PutCell(src, 0, 0, &bar);

    RPT_TABLE copy{};
    RptTbl_Copy(src, &copy, 1);
    ASSERT_EQ(Errors(), 0);
    const TABLE_CELL* a = RptTbl_Cell(src, 0, 1);
    const TABLE_CELL* b = RptTbl_Cell(&copy, 0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(Val(a->text), Val(b->text));
    EXPECT_EQ(std::memcmp(a->text, b->text, 17), 0);
    EXPECT_EQ(RptTbl_Cell(&copy, 0, 0)->bar, 640);
    // Freed before the source is read again: a text shared by the two would be gone by then.
    RptTbl_Free(&copy);
    EXPECT_STREQ(TblCell_GetText(a), "Satisfaction");
    EXPECT_STREQ(a->text + 13, "0");
    EXPECT_STREQ(a->text + 15, "100");

    // A byte copy is detached: it keeps the type and holds no grid.
    RPT_TABLE bytes = *src;
    // The byte copy points at the source's grid, so it must drop the pointer without freeing; the
    // source goes on owning the grid.
    FigDraw_DetachColumns(&bytes);
    EXPECT_EQ(RptTbl_GridCount(&bytes), 0);
    EXPECT_EQ(Val(bytes.grids), nullptr);
    EXPECT_EQ(Val(bytes.flags) & 0xF, 3u);
    // Not deep: a fresh table of the type.
    RptTbl_Copy(src, &copy, 0);
    EXPECT_EQ(RptTbl_GridCount(&copy), 0);
    EXPECT_EQ(Val(copy.flags), 3u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GridTest, TheTileEngineDuplicatesAndFreesATilesTableThroughItsOwnOperations) {
    TILE_REF* tile = FigTile(TILE_KIND_FIG_TBLBAR);
    RptTbl_InitGrid(tile->rptTable, 3, 1, 1, 0, 0);
    TABLE_CELL cell;
    TblCell_Init(&cell, 2);
    TblCell_SetText(&cell, "Owned");
    RptTbl_PutCell(tile->rptTable, 0, 0, &cell);
    std::vector<uint8_t> copy(Tile_RcdMemSize(TILE_KIND_FIG_TBLBAR));
    Tile_RptDuplicate(tile->figTblBar, copy.data(), 1);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    auto* dup = reinterpret_cast<TILE_FIG_TBLBAR*>(copy.data());
    ASSERT_EQ(RptTbl_GridCount(&dup->table), 1);
    EXPECT_NE(Val(RptTbl_Cell(&dup->table, 0, 0)->text),
              Val(RptTbl_Cell(tile->rptTable, 0, 0)->text));
    // Frees only the duplicate's table; the tile's own text is read afterwards to show that it
    // survived.
    Tile_RptFree(copy.data());
    EXPECT_EQ(RptTbl_GridCount(&dup->table), 0);
    EXPECT_STREQ(TblCell_GetText(RptTbl_Cell(tile->rptTable, 0, 0)), "Owned");
    // A byte copy is cleared: it holds no grid of the tile's.
    std::memcpy(copy.data(), tile->figTblBar, copy.size());
    // Clearing, unlike freeing, leaves the blocks alone. That matters here because the raw copy
    // shares them with the tile.
    Tile_RptClear(copy.data());
    EXPECT_EQ(RptTbl_GridCount(&dup->table), 0);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GridTest, RangePartsGrowWithAReserveAndTheLastTrimsToTheExactSize) {
    TABLE_CELL cell;
    TblCell_Init(&cell, 4);
    int pos = 0;
    TblCell_AppendPart(&cell, "Label", &pos, 0);
    EXPECT_EQ(pos, 6);
    // The 6 bytes in use plus a reserve of 300, so that further parts needn't grow the block each
    // time.
    EXPECT_GE(Util().ShoSize(cell.text), 306);
    TblCell_AppendPart(&cell, nullptr, &pos, 0); // an empty part is one zero byte
    EXPECT_EQ(pos, 7);
    TblCell_AppendPart(&cell, "12.5", &pos, 1);
    EXPECT_EQ(pos, 12);
    // The last part trims the block: 7 + 5 = 12 bytes, ending zero included.
    EXPECT_EQ(Util().ShoSize(cell.text), 12);
    // The second zero is written with three octal digits so that the 12 after it isn't read into
    // the escape.
    EXPECT_EQ(std::memcmp(cell.text, "Label\0\00012.5", 12), 0);
    // Only range cells take parts, and the position must lie in the block.
    TblCell_AppendPart(&cell, "x", &pos, 1);
    EXPECT_EQ(Errors(), 0);
    // The position 12 above was the block's very end and still allowed; 40 lies outside and is
    // refused.
    pos = 40;
    TblCell_AppendPart(&cell, "x", &pos, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    TblCell_Free(&cell);
    EXPECT_EQ(TblCell_Kind(cell), 0);
    TABLE_CELL text;
    TblCell_Init(&text, 2);
    pos = 0;
    TblCell_AppendPart(&text, "x", &pos, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    TblCell_Init(&text, 6);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(GridTest, TheRecordIsStoredWithItsPointersAsZeros) {
    RptTbl_InitGrid(&t, 9, 1, 1, 0, 0);
    RptTbl_SetupGrid(&t, 1, 1, 0, 0, 240);
    t.flags |= RPTTBL_NO_SHADE;
    uint8_t b[16];
    // A filler other than zero shows any byte the encoder leaves unwritten, the pointer fields
    // above all.
    std::memset(b, 0xAA, sizeof b);
    RptTbl_Encode(t, b);
    // Little-endian: flags in bytes 4 to 7, the padding 240 / 3 = 80 at 8, and the gap 0x0168 =
    // 360 at 10.
    const uint8_t want[16] = {0, 0, 0, 0, 0x39, 0, 0, 0, 80, 0, 0x68, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(b, b + 16), Bytes(want, want + 16));
    RPT_TABLE back;
    RptTbl_Decode(b, back);
    EXPECT_EQ(Val(back.grids), nullptr);
    EXPECT_EQ(RptTbl_GridCount(&back), 0);
    // Bit 0x20 of the stored 0x39 isn't taken over on reading, while type 9 and bit 0x10 are.
    EXPECT_EQ(Val(back.flags), 0x19u);
    EXPECT_EQ(Val(back.padding), 80);
}

} // namespace
