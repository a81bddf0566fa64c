// A grid added to the project's question store for a test: rows by cols
// questions, column by column, linked to their grid.
#pragma once

#include "appstate/appglob.h"
#include "questionnaire/qst_store.h"

#include <cstring>
#include <vector>

inline int AddTestGrid(QST_STORE* s, const char* name, int rows, int cols,
                       const std::vector<int16_t>& cells) {
    GRID_RCD g;
    Grid_Init(&g, name, nullptr);
    g.rows = int16_t(rows);
    g.cols = int16_t(cols);
    void* m = nullptr;
    App_GetUtil()->ShoAlloc(&m, int32_t(sizeof(int16_t) * cells.size()));
    std::memcpy(m, cells.data(), sizeof(int16_t) * cells.size());
    g.matrix = static_cast<int16_t*>(m);
    const int n = Grid_Add(s, &g);
    if (n > 0) Grid_LinkQsts(s, n);
    return n;
}
