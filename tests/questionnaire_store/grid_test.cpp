// The question matrix of a grid: positions, cells and stepping.
#include <gtest/gtest.h>

#include <vector>

#include "questionnaire/qst_grid.h"

namespace {

// Checks the grid arithmetic on a bare GRID_MATRIX of rows, columns, cells and one extra question,
// without a store. Errors come back through a pointer, and Walk expects none.
std::vector<int> Walk(const GRID_MATRIX& m, int reverse) {
    std::vector<int> v;
    int pos = 0, q = 0, err = 0;
    while (Grid_NextQst(&m, &pos, &q, reverse, &err))
        v.push_back(q);
    EXPECT_EQ(err, 0);
    return v;
}

TEST(GridMatrix, PositionsAreColumnMajor) {
    const int16_t cells[6] = {1, 2, 3, 4, 5, 6};
    GRID_MATRIX m{3, 2, cells, 0};
    int r = 0, c = 0;
    // Position 4 follows a full column of three, hence row 1, column 2. Backwards, row 3 of column
    // 2 is 3 + 3 = 6.
    ASSERT_TRUE(Grid_PosToCell(&m, 4, &r, &c));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(Grid_CellToPos(&m, 3, 2), 6);
    EXPECT_EQ(Grid_CellToPos(&m, 4, 1), 0);
    EXPECT_FALSE(Grid_PosToCell(&m, 7, &r, &c));
}

TEST(GridMatrix, SteppingBothWays) {
    const int16_t cells[4] = {11, 12, 13, 14};
    struct Case {
        GRID_MATRIX m;
        std::vector<int> fwd, rev;
    };
    const int16_t zeroFirst[1] = {0};
    // A matrix without cells still yields its extra question, while a single cell of 0 with no
    // extra question yields no step.
    const Case cases[] = {
        {{2, 2, cells, 20}, {11, 12, 13, 14, 20}, {20, 14, 13, 12, 11}},
        {{2, 2, cells, 0}, {11, 12, 13, 14}, {14, 13, 12, 11}},
        {{0, 0, nullptr, 9}, {9}, {9}},
        {{1, 1, zeroFirst, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Walk(c.m, 0), c.fwd);
        EXPECT_EQ(Walk(c.m, 1), c.rev);
    }
    // A null cell array is an error only when the dimensions claim cells; the 0 by 0 case above is
    // valid.
    GRID_MATRIX missing{2, 2, nullptr, 0};
    int pos = 0, q = 0, err = 0;
    EXPECT_EQ(Grid_NextQst(&missing, &pos, &q, 0, &err), 0);
    EXPECT_EQ(err, 0xD011);
}

} // namespace
