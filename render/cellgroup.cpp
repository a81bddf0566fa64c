#include "render/cellgroup.h"

namespace {

int ColumnOf(const TILE_LIST* list, int n) {
    if (n < 1 || n > list->count || !list->tiles) return 0;
    const auto* t = static_cast<const TILE_SMALL*>(list->tiles[n - 1].rcd);
    return t && t->kind == 16 ? t->cell5 : 0;
}

} // namespace

int Tile_FindCellGroup(const TILE_LIST* list, int n, int* first, int* cell) {
    int f = 0, c = 0;
    if (list && n >= 1 && n <= list->count) {
        if (ColumnOf(list, n) >= 2) {
            int j = n;
            while (j >= 1 && ColumnOf(list, j) > 2)
                --j;
            if (j >= 1 && ColumnOf(list, j) == 2) c = j;
            if (c > 1 && ColumnOf(list, c - 1) == 1) {
                f = c - 1;
                while (f > 1 && ColumnOf(list, f - 1) == 1)
                    --f;
            }
        } else if (ColumnOf(list, n) == 1) {
            f = n;
            while (f > 1 && ColumnOf(list, f - 1) == 1)
                --f;
            int j = n + 1;
            while (j <= list->count && ColumnOf(list, j) == 1)
                ++j;
            if (j <= list->count && ColumnOf(list, j) == 2) c = j;
        }
    }
    if (first) *first = f;
    if (cell) *cell = c;
    return f;
}
