// Grid tiles laid out (column widths, label widths, column labels, blank
// rows, dot fill, web styles) and painted in each grid style.
#include "tiles_fixture.h"

#include "questionnaire/grid_build.h"
#include "questionnaire/grid_tile_int.h"

namespace {

class GridLayoutTest : public TilesTest {
protected:
    // A grid of rows x cols questions on a scale, its tile in document doc at
    // the top left of page 1 with a set width.
    TILE_REF MakeGrid(int rows, int cols, int scale, int width, int doc = 1,
                      const char* prefix = "Row ") {
        std::vector<int16_t> q = Qsts(rows * cols, scale, prefix);
        TILE_REF* t = New(TILE_KIND_GRID);
        int g = 0;
        Grid_BuildFromQsts(t, &g, rows, cols, q.data(), 0, "Grid", Doc(doc));
        Tile_SetWidth(t, width);
        Tile_SetPos(t, 1, 0, 0, width, 0);
        return Insert(doc, t);
    }
    // The tile's width settings of its columns (block 204).
    void SetColWidth(TILE_REF* t, int col, int twips) {
        TILE_GRID* g = t->grid;
        if (!g->p188[4]) {
            auto* w = QSho_Alloc<int16_t>(2 * g->colCount);
            for (int i = 0; i < g->colCount; ++i)
                w[i] = TILE_AUTO;
            g->p188[4] = w;
        }
        static_cast<int16_t*>(g->p188[4])[col] = int16_t(twips);
    }
    int ColAns(const TILE_REF& t, int col) { return gridtile::Value16(t.grid->p320[6], col); }
    int ColWidth(const TILE_REF& t, int col) { return gridtile::Value16(t.grid->p188[6], col); }
    int SumWidths(const TILE_REF& t) {
        int sum = 0;
        for (int c = 0; c < t.grid->colCount; ++c)
            if (t.grid->colList[c] >= 0) sum += ColWidth(t, c);
        return sum;
    }
    // The cell and answer part of tile row r and column c (from 0).
    void Cell(TILE_REF t, int r, int c, TILE_POS* cell, TILE_POS* ans) {
        Grid_TileRestartRows(&t);
        while (t.walk.row < r && Grid_TileNextRow(&t, nullptr)) {
        }
        Grid_TileRestartCols(&t);
        while (t.walk.col < c && Grid_TileNextCol(&t, nullptr)) {
        }
        Grid_TileCellAreas(&t, cell, ans);
    }
};

// A grid tile whose grid lost every row or column (files hold such tiles)
// lays out with no height and paints nothing, without an internal error;
// lists missing while their counts are not zero still are one.
TEST_F(GridLayoutTest, ATileShowingNoRowOrColumnTakesNoRoomAndPaintsNothing) {
    for (bool noRows : {true, false}) {
        SCOPED_TRACE(noRows);
        TILE_REF t = MakeGrid(2, 2, CheckScale(2), 3000);
        TILE_GRID* g = t.grid;
        if (noRows) {
            g->rowList = QSho_Free(g->rowList);
            g->rowCount = 0;
        } else {
            g->colList = QSho_Free(g->colList);
            g->colCount = 0;
        }
        g->head.pos.bottom = 5000;
        Lay(&t);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(g->head.pos.bottom, g->head.pos.top);
        EXPECT_EQ(TileWidth(t), 3000);
        EXPECT_EQ(Tile_GetUpdFlags(&t), 0);
        Bitmap96 bmp(mu, 300, 200);
        EXPECT_EQ(Grid_TilePaint(&t, &bmp.p, Doc(1), 0), 0);
        EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(bmp.Ink(RECT{0, 0, 300, 200}), 0);
    }
    TILE_REF t = MakeGrid(2, 2, CheckScale(2), 3000);
    t.grid->rowList = QSho_Free(t.grid->rowList); // count left at 2
    Lay(&t);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(GridLayoutTest, WideItemColumnsLeaveLabelColumnsAt360AndGrowTheTile) {
    TILE_REF t = MakeGrid(2, 3, RatingScale(1, 10), 2000, 1, "");
    Lay(&t);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(ColAns(t, 0), 360);
    EXPECT_GT(TileWidth(t), 2000);
    EXPECT_EQ(TileWidth(t), SumWidths(t));
    EXPECT_EQ(Tile_GetUpdFlags(&t), 0);
}

TEST_F(GridLayoutTest, AnExplicitLabelWidthMakesTheTileItsColumnsWidth) {
    for (int width : {3000, 20000}) {
        SCOPED_TRACE(width);
        TILE_REF t = MakeGrid(2, 2, CheckScale(2), width);
        SetColWidth(&t, 0, 1500);
        Lay(&t);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(ColAns(t, 0), 1500);
        EXPECT_EQ(TileWidth(t), SumWidths(t));
        EXPECT_LT(TileWidth(t), 20000);
    }
}

TEST_F(GridLayoutTest, ALongColumnLabelWidensItsColumnIn180TwipSteps) {
    const char* word = "Extraordinarilyunderstandable";
    TILE_REF t = MakeGrid(2, 1, RatingScale(1, 2), 9000);
    GRID_RCD* g = Grid_TileGetGrid(&t);
    Lang_SetLabel(g->colHeads, 0, word, 0);
    Lay(&t);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    ASSERT_EQ(Grid_TileGoToCell(&t, 1, 1), 1);
    const int scaleWidth = t.ans->ansWidth;
    const int ww = Width(t.grid->scaleStyle, word);
    const int col = ColAns(t, 1);
    EXPECT_GE(col, ww);
    EXPECT_EQ((col - scaleWidth) % 180, 0) << col << " " << scaleWidth;
    if (col > scaleWidth) {
        EXPECT_LT(col - 180, ww);
    }
    TEXTWRAP* wrap = Grid_TileColWrap(&t);
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->count, 1);
    EXPECT_GT(Grid_ColHeadBand(t.grid), 0);
}

TEST_F(GridLayoutTest, AGridWithoutBlankRowsWrapsNoHeadings) {
    TILE_REF t = MakeGrid(2, 2, CheckScale(2), 6000);
    // Rows 1 and 2 only.
    t.grid->rowList[0] = 1;
    t.grid->rowList[1] = 2;
    t.grid->rowCount = 2;
    Lay(&t);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Grid_ColHeadBand(t.grid), 0);
    EXPECT_EQ(Grid_GroupBand(t.grid), 0);
    for (int c = 1; c <= 2; ++c) {
        ASSERT_EQ(Grid_TileGoToCell(&t, 0, c), 1);
        TEXTWRAP* w = Grid_TileColWrap(&t);
        EXPECT_TRUE(!w || w->count == 0) << c;
    }
}

TEST_F(GridLayoutTest, AWebGridWithFullLinesIsStoredWithDividers) {
    const int web = WebQstnr();
    TILE_REF t = MakeGrid(2, 2, CheckScale(2), 6000, web);
    Grid_TileSetBoxStyle(&t, GRID_STYLE_FULL);
    Lay(&t, web);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Grid_TileBoxStyle(&t), GRID_STYLE_DIVIDERS);
    // On paper the style stays.
    TILE_REF p = MakeGrid(2, 2, CheckScale(2), 6000);
    Grid_TileSetBoxStyle(&p, GRID_STYLE_FULL);
    Lay(&p);
    EXPECT_EQ(Grid_TileBoxStyle(&p), GRID_STYLE_FULL);
}

TEST_F(GridLayoutTest, AOneLineRowLabelGetsDotFillOnlyWhenThreeUnitsFit) {
    const int u = Width(1, " .");
    const int text = Width(1, "Row 1");
    ASSERT_GT(u, 0);
    struct Case {
        int room; // twips beyond the label's text
        bool dots;
    } cases[] = {{u * 5 / 2, false}, {u * 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        TILE_REF t = MakeGrid(1, 1, CheckScale(2), 8000);
        t.grid->head.flags2 = uint16_t((t.grid->head.flags2 & ~(3u << 5)) | (2u << 5));
        SetColWidth(&t, 0, text + c.room);
        Lay(&t);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_NE(t.grid->gridWord & GRID_TF_DOT_FILL, 0);
        TILE_POS cell{}, ans{};
        Cell(t, 1, 0, &cell, &ans);
        Bitmap96 bmp(mu, 700, 200);
        Grid_TilePaint(&t, &bmp.p, Doc(1), 0);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        // Ink between the text's end and the answer part's right edge.
        const RECT gap{ans.left + text + 30, ans.top, ans.right, ans.bottom};
        EXPECT_EQ(bmp.InkTw(gap) > 0, c.dots);
    }
}

TEST_F(GridLayoutTest, EachGridStyleDrawsItsLinesAndTints) {
    const int checks = CheckScale(2);
    const COLORREF shade = 0x30C030;
    Doc(1)->shade = shade;
    struct Case {
        int style;
        bool rowLine; // a line under the first question row
        int colEdge;  // a line at the left of the second item column
        int frame;    // the tile's right edge (-1: under a tint, not looked at)
        bool tint1;   // the first question row tinted
        bool tint2;   // the second
    } cases[] = {
        {GRID_STYLE_PLAIN, false, 0, 0, false, false},
        {GRID_STYLE_DIVIDERS, true, 0, 0, false, false},
        {GRID_STYLE_FULL, true, 1, 1, false, false},
        {GRID_STYLE_BANDS, false, -1, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TILE_REF t = MakeGrid(3, 4, checks, 9000);
        Grid_TileSetBoxStyle(&t, c.style);
        Lay(&t);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        Bitmap96 bmp(mu, 700, 400);
        EXPECT_EQ(Grid_TilePaint(&t, &bmp.p, Doc(1), 0), 0);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        TILE_POS cell{}, ans{}, item{}, itemAns{}, row2{}, row2Ans{};
        Cell(t, 1, 0, &cell, &ans);
        Cell(t, 1, 2, &item, &itemAns);
        Cell(t, 2, 0, &row2, &row2Ans);
        // A thin strip along the row's bottom right of the label text.
        const int y = cell.bottom / 15;
        const RECT under{(ans.left + Width(1, "Row 1") + 60) / 15, y - 1, cell.right / 15, y + 1};
        EXPECT_EQ(bmp.Ink(under) > 0, c.rowLine);
        const int x = item.left / 15;
        const RECT edge{x - 1, (item.top + 30) / 15, x + 2, (itemAns.top) / 15};
        if (c.colEdge >= 0) {
            EXPECT_EQ(bmp.Ink(edge) > 0, c.colEdge == 1);
        }
        const int right = t.grid->head.pos.right / 15;
        const RECT frame{right - 1, (cell.top + 90) / 15, right + 1, (cell.bottom - 90) / 15};
        if (c.frame >= 0) {
            EXPECT_EQ(bmp.Ink(frame) > 0, c.frame == 1);
        }
        // Tints between the cell's edge and its answer part.
        auto tinted = [&](const TILE_POS& p, const TILE_POS& a) {
            const int px = (p.left + p.right) / 30, py = (a.top + a.bottom) / 30;
            for (int dx = 0; dx < 60; ++dx)
                if (bmp.At(px + dx, py) == shade) return true;
            return false;
        };
        EXPECT_EQ(tinted(cell, ans), c.tint1);
        EXPECT_EQ(tinted(row2, row2Ans), c.tint2);
    }
}

TEST_F(GridLayoutTest, LinesBetweenScalesStartHalfwayInTheFirstRow) {
    TILE_REF t = MakeGrid(2, 3, CheckScale(2), 9000);
    t.grid->gridWord = uint16_t((t.grid->gridWord & ~(7u << 10)) | (2u << 10)); // red
    Lay(&t);
    Bitmap96 bmp(mu, 700, 400);
    Grid_TilePaint(&t, &bmp.p, Doc(1), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    TILE_POS cell{}, ans{};
    Cell(t, 1, 2, &cell, &ans);
    const int x = (cell.left + (ans.left - cell.left) / 2) / 15;
    auto red = [&](int py) {
        for (int dx = -1; dx <= 1; ++dx)
            if (bmp.At(x + dx, py) == 0x0000FF) return true;
        return false;
    };
    EXPECT_TRUE(red((ans.top + ans.bottom) / 30)) << "beside the boxes";
    EXPECT_FALSE(red((cell.top + 5) / 15)) << "not up to the cell's top in the first row";
}

} // namespace
