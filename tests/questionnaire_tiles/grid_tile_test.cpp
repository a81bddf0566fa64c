/*
 * Exercises the grid tile's calls against a small known grid: stepping through rows and columns,
 * reading labels and cells, finding a question by number, hit testing, and computing borders and
 * areas. SetUp builds the scale, questions and grid, and a helper hands each test a tile whose row
 * and column lists index that grid. Tests then write layout tables such as heights and widths
 * straight into the tile, because no layout run fills them here. The calls share the tile's
 * current row and column, so a test restarts the rows, steps to one, then restarts and steps the
 * columns before it reads a cell.
 */
#include "qtiles_fixture.h"

#include <functional>

#include "questionnaire/grid_tile.h"
#include "util/packedstr.h"

namespace {

// Holds one grid shared by the tests, with three rows, two columns and one extra question, all on
// the same checkbox scale of three boxes.
class GridTileTest : public QTilesTest {
protected:
    void SetUp() override {
        QTilesTest::SetUp();
        scale = CheckScale(3, false);
        for (int i = 0; i < 7; ++i)
            q[i] = AddQ(scale);
        // 3 rows x 2 columns, column-major, and an extra question.
        grid = AddGrid(3, 2,
                       {int16_t(q[0]), int16_t(q[1]), int16_t(q[2]), int16_t(q[3]), int16_t(q[4]),
                        int16_t(q[5])},
                       q[6]);
        // The labels go into the store's own grid record, so tiles pick them up through the grid
        // number and need no label tables of their own.
        GRID_RCD* g = Qst_GridSlot(s, grid);
        g->rowLabels = Labels({"Row 1", "Row 2", "Row 3"});
        g->colHeads = Labels({"Col A", "Col B"});
        g->rowRptLabels = Labels({"r1", "r2", "r3"});
    }

    // A grid tile on the fixture's grid with its lists, an answer area per
    // column-list entry (box layouts for the item columns) and no pending
    // update.
    TILE_REF* Tile(std::vector<int16_t> rows, std::vector<int16_t> cols) {
        // In both lists a positive entry is a grid row or column number, 0 is the blank row or the
        // label column, and a negative entry is a heading.
        TILE_REF* t = New(TILE_KIND_GRID);
        Grid_TileSetGrid(t, grid);
        TILE_GRID* g = t->grid;
        // The list is copied to a heap block because the vector dies when this helper returns
        // while the tile keeps the pointer.
        g->rowList = Block(rows);
        g->rowCount = int16_t(rows.size());
        g->colList = Block(cols);
        g->colCount = int16_t(cols.size());
        // Areas and box layouts run parallel to the column list, headings and label column
        // included, so entry i of each belongs to entry i of that list.
        std::vector<ANS_AREA> areas(cols.size());
        std::vector<BOX_LAYOUT> boxes(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            Tile_InitAnsArea(&areas[i]);
            Tile_InitBoxLayout(&boxes[i]);
            if (cols[i] > 0) areas[i].flags = 0x80 | ENTRY_CHECKBOXES;
        }
        g->colAnsAreas = Block(areas);
        g->colBoxes = Block(boxes);
        // These bits must be clear for positions to be worked out. With bit 2 set, the row walk
        // reports page 0 and top 0.
        g->head.flags &= uint16_t(~7u);
        return t;
    }
    void* I16(std::vector<int16_t> v) { return Block(v); }

    std::vector<int> Walk(TILE_REF* t, std::function<int(TILE_REF*)> step,
                          std::function<int(TILE_REF*)> what) {
        std::vector<int> seen;
        while (step(t))
            seen.push_back(what(t));
        return seen;
    }

    int scale = 0, grid = 0;
    // The first six fill the grid column by column, so row r and column c hold q[(c - 1) * 3 + r -
    // 1]; row 1, column 2 is q[3]. The last, q[6], is the extra question.
    int q[7] = {};
};

TEST_F(GridTileTest, NewTileDefaults) {
    TILE_REF* t = New(TILE_KIND_GRID);
    EXPECT_EQ(Grid_TileBoxStyle(t), 0);
    EXPECT_EQ(Grid_TileRowLabelStyle(t), 1);
    EXPECT_EQ(Grid_TileHeadingStyle(t), 1);
    EXPECT_EQ(Grid_TileScLabelStyle(t), 2);
    EXPECT_EQ(Grid_TileColHeadingStyle(t), 2);
    EXPECT_EQ(Grid_TileColLabelAlign(t), 1);
    EXPECT_EQ(Grid_TileColHeadingAlign(t), 1);
    EXPECT_EQ(Grid_TileBorderWidth(t), TILE_AUTO);
    EXPECT_EQ(Grid_TileBorderHeight(t), TILE_AUTO);
    EXPECT_EQ(Val(t->grid->size134), TILE_AUTO); // heading row height
    EXPECT_EQ(Val(t->grid->qRowIndent), TILE_AUTO);
    EXPECT_EQ(Val(t->grid->headRowIndent), TILE_AUTO);
    EXPECT_EQ(Grid_TileRowCount(t), 0);
    EXPECT_EQ(Grid_TileGetGrid(t), nullptr);
    // No lists to walk.
    Grid_TileRestartRows(t);
    // Starting a walk without a row list is reported on the error stack, which has to be cleared
    // before the next check.
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    // A question tile has no grid part, so a grid call on it gives the same error.
    Grid_TileRowCount(New(TILE_KIND_QST));
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

// Each top is the one before plus the height of the row just left. The first is 1000 + 50 = 1050,
// then the heights 100, 200 and 300 lead to 1150, 1350 and 1650.
TEST_F(GridTileTest, StepsRowsWithTheirTops) {
    TILE_REF* t = Tile({0, 1, 2, 3}, {0, 1, 2});
    TILE_GRID* g = t->grid;
    g->head.pos = TILE_POS{2, 100, 1000, 3000, 3000};
    g->reserved128 = 50; // space above
    g->p136[7] = I16({100, 200, 300, 400});
    auto top = [](TILE_REF* r) { return r->walk.pos[2]; };
    auto flags = [](TILE_REF* r) {
        return r->walk.flags & (GRID_WALK_FIRST_ROW | GRID_WALK_LAST_ROW);
    };
    EXPECT_EQ(Grid_TileRestartRows(t), 1);
    EXPECT_EQ(t->walk.pos[0], 2);
    // The restart already stands on the first row, so that row is recorded before the loop, which
    // records only after a step.
    std::vector<int> tops{top(t)}, fl{flags(t)};
    int index = -1;
    while (Grid_TileNextRow(t, &index)) {
        tops.push_back(top(t));
        fl.push_back(flags(t));
    }
    EXPECT_EQ(tops, (std::vector<int>{1050, 1150, 1350, 1650}));
    EXPECT_EQ(fl, (std::vector<int>{GRID_WALK_FIRST_ROW, 0, 0, GRID_WALK_LAST_ROW}));
    EXPECT_EQ(index, 3);
    // A step past the end returns 0 and leaves the index, current row and top on the last row.
    EXPECT_EQ(Grid_TileNextRow(t, &index), 0); // a fifth step
    EXPECT_EQ(Grid_TileCurRow(t), 3);
    EXPECT_EQ(top(t), 1650);

    // A title band, with full borders: the band and the border height twice.
    g->reserved252 = 120;
    g->reserved350 = 60;
    g->boxStyle = GRID_STYLE_FULL;
    Grid_TileRestartRows(t);
    EXPECT_EQ(top(t), 1000 + 50 + 120 + 60 + 60);
    // While the layout is pending nothing moves.
    g->head.flags |= 2;
    Grid_TileRestartRows(t);
    Grid_TileNextRow(t, nullptr);
    EXPECT_EQ(t->walk.pos[0], 0);
    EXPECT_EQ(top(t), 0);
    // Only the position is withheld while an update is pending; the row number still advances.
    EXPECT_EQ(Grid_TileCurRow(t), 1);
}

// A heading takes no width of its own. It starts at 600 like the first item column, and its 900 is
// the sum of the 400 and 500 it spans.
TEST_F(GridTileTest, GroupHeadingSpansItsColumns) {
    TILE_REF* t = Tile({0, 1}, {0, -1, 1, 2});
    TILE_GRID* g = t->grid;
    g->head.pos = TILE_POS{1, 100, 0, 3000, 1000};
    // Spans are given per column-list entry, so the 2 belongs to the heading at entry 1.
    g->p188[5] = Block(std::vector<uint8_t>{0, 2, 0, 0}); // spans
    g->p188[6] = I16({500, 900, 400, 500});               // widths
    std::vector<int> lefts, last;
    std::vector<bool> boxes;
    Grid_TileRestartRows(t);
    Grid_TileNextRow(t, nullptr); // the question row
    for (int ok = Grid_TileRestartCols(t); ok; ok = Grid_TileNextCol(t, nullptr)) {
        lefts.push_back(t->walk.pos[1]);
        // The heading counts as last column too, since its span reaches the tile's right edge.
        last.push_back(t->walk.flags & GRID_WALK_LAST_COL ? 1 : 0);
        boxes.push_back(t->box != nullptr);
    }
    EXPECT_EQ(lefts, (std::vector<int>{100, 600, 600, 1000}));
    EXPECT_EQ(last, (std::vector<int>{0, 1, 0, 1}));
    // The current answer area follows the item columns.
    EXPECT_EQ(boxes, (std::vector<bool>{false, false, true, true}));
    // The failed last step left the walk on entry 3, so the calls below read that cell.
    EXPECT_EQ(t->ans, &g->colAnsAreas[3]);
    EXPECT_EQ(Grid_TileCellQstNum(t), q[3]); // grid row 1, column 2
    EXPECT_EQ(Grid_TileColScaleNum(t), scale);
    EXPECT_EQ(std::string(Grid_TileColLabel(t, 0, 1)), "Col B");
    EXPECT_STREQ(Grid_TileRowRptLabel(t, 0, 1), "r1");
    EXPECT_EQ(Grid_TileColRptLabel(t, 0, 1), nullptr); // none set
}

// The lists still name grid rows and columns; only their use is swapped. Three rows and two
// columns give a tile of two rows and three columns.
TEST_F(GridTileTest, TransposedTileSwapsRowsAndColumns) {
    TILE_REF* t = Tile({1, 2, 3}, {1, 2});
    t->grid->gridWord |= GRID_TF_TRANSPOSED;
    EXPECT_EQ(Grid_TileRowCount(t), 2);
    EXPECT_EQ(Grid_TileColCount(t), 3);
    std::vector<std::string> labels;
    for (int ok = Grid_TileRestartRows(t); ok; ok = Grid_TileNextRow(t, nullptr))
        labels.push_back(Grid_TileRowLabel(t, 0, 1));
    EXPECT_EQ(labels, (std::vector<std::string>{"Col A", "Col B"}));
    // The second tile row shows grid column 2 and takes its answer area.
    EXPECT_EQ(t->ans, &t->grid->colAnsAreas[1]);
    Grid_TileRestartCols(t);
    Grid_TileNextCol(t, nullptr);
    Grid_TileNextCol(t, nullptr);
    EXPECT_STREQ(Grid_TileColLabel(t, 0, 1), "Row 3");
    int r = 0, c = 0;
    // The items come back in grid terms, not tile terms: tile row 2, column 3 is grid row 3,
    // column 2, hence q[5].
    EXPECT_EQ(Grid_TileCellItems(t, &r, &c), 1);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(Grid_TileCellQstNum(t), q[5]);
    RECT box = Grid_TileCellAnsRect(t);
    EXPECT_EQ(box.right - box.left, 0);
    EXPECT_EQ(box.bottom - box.top, 0);
}

// Questions are numbered across each row, then down, skipping blank and heading entries. Number 2
// would be q[3], beside q[0], and number 3 is q[1] in the next item row.
TEST_F(GridTileTest, FindsTheNthQuestionCell) {
    TILE_REF* t = Tile({0, 1, -1, 2, 3}, {0, 1, 2});
    PACKEDSTR* headings = nullptr;
    const char* texts[] = {"Part two"};
    Create(&headings, 1, int(sizeof(char*)), texts);
    t->grid->p96 = headings;
    Grid_TileSetExtraCellNum(t, 7); // 3 x 2, plus 1
    Grid_TileSetNoExtraQst(t, 0);
    // Row and column are positions in the lists counted from 1, so the blank row and label column
    // make the first question 2, 2. The extra question answers with row -2 and column 0.
    struct Case {
        int n, found, row, col, qst;
    } cases[] = {
        {1, 1, 2, 2, q[0]},                      // below the blank first row
        {3, 1, 4, 2, q[1]},                      // after the heading row
        {6, 1, 5, 3, q[5]}, {7, 1, -2, 0, q[6]}, // the extra question
        {8, 0, 0, 0, 0},    {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Values no call returns show that the outputs are written even when nothing is found, in
        // which case they become 0.
        int row = -9, col = -9, qst = -9;
        EXPECT_EQ(Grid_TileFindNthQst(t, c.n, &row, &col, &qst, 0), c.found);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(qst, c.qst);
    }
    // Leaving the extra question out of the numbering.
    Grid_TileSetNoExtraQst(t, 1);
    EXPECT_EQ(Grid_TileFindNthQst(t, 7, nullptr, nullptr, nullptr, 0), 0);
    // With move the reference stands on the cell.
    int row, col, qst;
    EXPECT_EQ(Grid_TileFindNthQst(t, 4, &row, &col, &qst, 1), 1);
    // The current row counts from 0 while the found row counts from 1, so row 4 of the result is 3
    // here.
    EXPECT_EQ(Grid_TileCurRow(t), 3);
    EXPECT_EQ(Grid_TileCellQstNum(t), q[4]);
    Grid_TileRestartRows(t);
    Grid_TileNextRow(t, nullptr);
    Grid_TileNextRow(t, nullptr);
    EXPECT_EQ(Grid_TileRowIsHeading(t), 1);
    EXPECT_STREQ(Grid_TileRowLabel(t, 0, 1), "Part two");
    // Leaving the extra question out of the numbering does not detach it; the tile still gives its
    // number.
    EXPECT_EQ(Grid_TileExtraQst(t), q[6]);
}

// Each setter gets an accepted value, then one outside its range. The refusal must raise the error
// and leave the accepted value in place.
TEST_F(GridTileTest, SettersRefuseValuesOutsideTheirRanges) {
    using Set = std::function<void(TILE_REF*, int)>;
    struct Case {
        const char* name;
        Set set;
        int good, bad;
    } cases[] = {
        {"style", Grid_TileSetBoxStyle, 15, 16},
        {"label align", Grid_TileSetColLabelAlign, 0, 2},
        {"heading align", Grid_TileSetColHeadingAlign, 1, -1},
        {"row style", Grid_TileSetRowLabelStyle, 32767, 0},
        {"heading style", Grid_TileSetHeadingStyle, 1, 32768},
        {"scale labels", Grid_TileSetScLabelStyle, 3, 0},
        {"column headings", Grid_TileSetColHeadingStyle, 3, -1},
        {"border width", Grid_TileSetBorderWidth, 0, -1},
        {"border height", Grid_TileSetBorderHeight, TILE_AUTO, -2},
        {"used height", Grid_TileSetUsedBorderHeight, 32767, -1},
        {"used width", Grid_TileSetUsedBorderWidth, 0, 32768},
        {"heading rows", Grid_TileSetHeadingRowHeight, 1, 0},
        {"question indent", Grid_TileSetQstRowIndent, 0, -1},
        {"heading indent", Grid_TileSetHeadingRowIndent, TILE_AUTO, -32768},
        {"extra cell", Grid_TileSetExtraCellNum, 0, -1},
        {"grid", Grid_TileSetGrid, 0, -1},
        {"grid slot", Grid_TileSetGrid, 1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tile for each case keeps one setter's value from affecting the next.
        TILE_REF* t = New(TILE_KIND_GRID);
        c.set(t, c.good);
        EXPECT_EQ(Errors(), 0);
        // The whole grid part is compared byte by byte, so a refused call that touches a
        // neighbouring field also fails the test.
        std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(t->grid),
                                    reinterpret_cast<uint8_t*>(t->grid) + sizeof(TILE_GRID));
        c.set(t, c.bad);
        EXPECT_EQ(TopErr(), 0xD005);
        Clear();
        EXPECT_EQ(std::memcmp(before.data(), t->grid, sizeof(TILE_GRID)), 0);
    }
    TILE_REF* t = New(TILE_KIND_GRID);
    Grid_TileSetGrid(t, grid);
    EXPECT_EQ(t->gridRcd, Qst_GridSlot(s, grid));
    EXPECT_EQ(Grid_TileGetGrid(t), t->gridRcd);
    // Grid 0 is allowed and means no grid, so the cached record pointer must be dropped with the
    // number.
    Grid_TileSetGrid(t, 0);
    EXPECT_EQ(t->gridRcd, nullptr);
    // The laid-out answer sizes need their tables.
    Grid_TileSetColAnsWidth(t, 100);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

// The tile covers 1000 to 4000 across and 5000 to 7000 down. Half the border height widens each
// band: the title band ends at 5000 + 200 + 30 = 5230, and the extra band starts at 7000 - 150 -
// 30 = 6820, both edges included.
TEST_F(GridTileTest, HitTestFindsBandsRowsAndCells) {
    TILE_REF* t = Tile({0, 1, 2}, {0, 1, 2});
    TILE_GRID* g = t->grid;
    g->head.pos = TILE_POS{1, 1000, 5000, 4000, 7000};
    g->reserved252 = 200; // title band
    g->reserved350 = 60;  // border height used: half is 30
    g->extraBand = 150;
    g->p136[7] = I16({300, 400, 400});
    g->p188[6] = I16({1000, 800, 800});
    Grid_TileSetExtraCellNum(t, 5);
    // Rows and columns count from 1, with -1 for the title band and -2 for the extra band. Cells
    // number the questions across: row 3, column 3 is the second of the second item row, so 4.
    // Points on labels or blanks give cell 0.
    struct Case {
        int x, y, hit, row, col, cell;
    } cases[] = {
        {1500, 5230, 1, -1, 0, 0}, // the lower edge of the title band
        {1500, 6820, 1, -2, 0, 5}, // the extra-question band
        {2500, 5600, 1, 2, 2, 1},  {2900, 6000, 1, 3, 3, 4},
        {1100, 6000, 1, 3, 1, 0}, // the label column
        {2500, 5240, 1, 1, 2, 0}, // the blank row
        {3990, 6700, 1, 3, 3, 4}, // below the rows: the last row
        {500, 6000, 0, 0, 0, 0},  // left of the tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int cell = -9, row = -9, col = -9;
        EXPECT_EQ(Grid_TileHitTest(t, 1, c.x, c.y, &cell, &row, &col), c.hit);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(cell, c.cell);
    }
    // The tile lies on page 1, so a point inside its bounds on page 2 misses. Outputs may be null.
    EXPECT_EQ(Grid_TileHitTest(t, 2, 2500, 5600, nullptr, nullptr, nullptr), 0);
}

TEST_F(GridTileTest, BordersBandsAndCellAreas) {
    TILE_REF* t = Tile({0, 1}, {0, -1, 1});
    TILE_GRID* g = t->grid;
    g->head.pos = TILE_POS{1, 0, 0, 3000, 2000};
    g->reserved280 = 40; // border width used
    g->reserved350 = 60; // border height used
    g->p136[7] = I16({900, 500});
    g->p188[6] = I16({1000, 800, 800});
    g->p320[5] = I16({700, 380});        // answer heights
    g->p320[6] = I16({920, 720, 720});   // answer widths
    // One word carries both band heights, 200 in the low half and 300 in the high half.
    g->reserved216 = 200 | (300u << 16); // group-heading and column-heading bands
    // Row and column here are the number of steps after a restart, so column 2 is the item column
    // and column 1 the group heading.
    struct Borders {
        int style, row, col;
        int l, t, r, b;
    } cases[] = {
        {GRID_STYLE_PLAIN, 0, 0, 0, 0, 40, 60}, // blank row, label column
        {GRID_STYLE_PLAIN, 0, 2, 40, 60, 0, 0}, // blank row, item column
        {GRID_STYLE_PLAIN, 1, 2, 40, 60, 0, 0}, // last row, last column
        {GRID_STYLE_FULL, 0, 0, 40, 60, 40, 60}, {GRID_STYLE_DIVIDERS, 1, 0, 0, 60, 40, 60},
    };
    for (const Borders& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.row << " " << c.col);
        Grid_TileSetBoxStyle(t, c.style);
        // The column walk is restarted after the rows are stepped, so both positions are set anew
        // for each case.
        Grid_TileRestartRows(t);
        for (int i = 0; i < c.row; ++i)
            Grid_TileNextRow(t, nullptr);
        Grid_TileRestartCols(t);
        for (int i = 0; i < c.col; ++i)
            Grid_TileNextCol(t, nullptr);
        int l, tp, r, b;
        Grid_TileCellBorders(t, &l, &tp, &r, &b);
        EXPECT_EQ(std::vector<int>({l, tp, r, b}), std::vector<int>({c.l, c.t, c.r, c.b}));
    }
    int l, tp, r, b;
    // The tile still has the dividers style from the last case of the loop.
    Grid_TileBorderSpaces(t, &l, &tp, &r, &b); // dividers
    EXPECT_EQ(std::vector<int>({l, tp, r, b}), std::vector<int>({0, 0, 0, 60}));
    Grid_TileBorderSpaces2(t, &l, &tp, &r, &b);
    EXPECT_EQ(std::vector<int>({l, tp, r, b}), std::vector<int>({0, 60, 0, 60}));

    // The item column of the blank row lies below the group-heading band,
    // which takes the band, the border height and the cell's top border.
    Grid_TileSetBoxStyle(t, GRID_STYLE_FULL);
    Grid_TileRestartRows(t);
    Grid_TileRestartCols(t);
    Grid_TileNextCol(t, nullptr);
    Grid_TileNextCol(t, nullptr);
    EXPECT_EQ(Grid_TileGroupBandHeight(t), 200 + 60 + 60);
    EXPECT_EQ(Grid_TileColHeadingBandHeight(t), 300 + 60 + 60 + 60);
    TILE_POS cell, ans;
    // The cell starts at 1000, past the label column, and its top moves from 0 to 320 for the
    // band. The answer area's top is 320 + 60 = 380, but its bottom is measured from the row's own
    // top: 60 + 700 = 760.
    Grid_TileCellAreas(t, &cell, &ans);
    EXPECT_EQ(std::vector<int>({cell.left, cell.top, cell.right, cell.bottom}),
              std::vector<int>({1000, 320, 1800, 900}));
    EXPECT_EQ(std::vector<int>({ans.left, ans.top, ans.right, ans.bottom}),
              std::vector<int>({1040, 380, 1760, 760}));
    // Its answer boxes are the scale's labels at the bottom of the cell.
    Grid_TileCellAnsRect(t);
    EXPECT_EQ(TopErr(), 0xD011); // no label heights laid out
    Clear();
    // Label heights are per column-list entry. The 250 of entry 2 is taken up from the cell's
    // bottom, so the boxes run from 900 - 250 = 650 to 900.
    g->p112 = I16({0, 0, 250});
    RECT box = Grid_TileCellAnsRect(t);
    EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
              std::vector<int>({1040, 650, 1760, 900}));
    // In the question row dot fill raises the top to the answer height.
    Grid_TileNextRow(t, nullptr);
    g->gridWord |= GRID_TF_DOT_FILL;
    // The question row starts at 900, so its answers end at 900 + 60 + 380 = 1340, and a height of
    // 200 puts the top at 1140.
    t->ans->ansHeight = 200;
    box = Grid_TileCellAnsRect(t);
    EXPECT_EQ(std::vector<int>({box.left, box.top, box.right, box.bottom}),
              std::vector<int>({1040, 1140, 1760, 1340}));
}

} // namespace
