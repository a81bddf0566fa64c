// The question matrix of a grid: rows x columns of 16-bit question numbers
// held column-major (position p = (column - 1) x rows + row, 1-based), and one
// extra question outside the matrix.
#pragma once

#include <cstdint>

struct GRID_MATRIX {
    int rows;
    int cols;
    const int16_t* cells; // rows x cols, column-major
    int extra;            // 0 none
};

// Position (1-based) of cell (row, column); 0 outside the matrix.
int Grid_CellToPos(const GRID_MATRIX* m, int row, int col);
// Row and column of position p; false outside the matrix.
bool Grid_PosToCell(const GRID_MATRIX* m, int p, int* row, int* col);
// Steps through the grid's questions: the cells column-major, then the
// extra question (reverse: the exact opposite). Start with *pos at 0; gives 1
// while a number was produced. A first number of 0 yields nothing. Cells
// without a matrix give 0xD011 through err.
int Grid_NextQst(const GRID_MATRIX* m, int* pos, int* qst, int reverse, int* err);
