// The question matrix of a grid: positions, cells and stepping.
#include "questionnaire/qst_grid.h"

int Grid_CellToPos(const GRID_MATRIX* m, int row, int col) {
    if (!m || row < 1 || col < 1 || row > m->rows || col > m->cols) return 0;
    return (col - 1) * m->rows + row;
}

bool Grid_PosToCell(const GRID_MATRIX* m, int p, int* row, int* col) {
    if (!m || m->rows < 1 || p < 1 || p > m->rows * m->cols) return false;
    if (row) *row = (p - 1) % m->rows + 1;
    if (col) *col = (p - 1) / m->rows + 1;
    return true;
}

int Grid_NextQst(const GRID_MATRIX* m, int* pos, int* qst, int reverse, int* err) {
    if (err) *err = 0;
    if (qst) *qst = 0;
    if (!m || !pos || !qst) {
        if (err) *err = m ? 0xD001 : 0xD003;
        return 0;
    }
    int cells = m->rows * m->cols;
    if (cells > 0 && !m->cells) {
        if (err) *err = 0xD011;
        return 0;
    }
    int p = *pos;
    int n = 0;
    if (p <= 0) {
        if (!reverse)
            n = cells >= 1 ? m->cells[0] : m->extra;
        else
            n = m->extra > 0 ? m->extra : cells >= 1 ? m->cells[cells - 1] : 0;
        if (n <= 0) return 0;
        *qst = n;
        *pos = 1;
        return 1;
    }
    if (!reverse) {
        if (p < cells)
            n = m->cells[p];
        else if (p == cells && m->extra > 0)
            n = m->extra;
        else
            return 0;
    } else {
        int e = m->extra > 0 ? 1 : 0;
        if (p >= e + cells) return 0;
        n = m->cells[e + cells - p - 1];
    }
    *qst = n;
    *pos = p + 1;
    return 1;
}
