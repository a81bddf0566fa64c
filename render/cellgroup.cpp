#include "render/cellgroup.h"

#include "tiles/tile_rcd.h"

namespace {

constexpr uint16_t kSrcFindLevels = 0x0130;

// The level of cell n; 0 for a missing record or an n out of range.
int LevelOf(const TILE_LIST* list, int n) {
    if (n < 1 || n > list->count || !list->tiles) return 0;
    if (MORVELL_UTIL::Registered()->ShoSize(list->tiles) < int32_t(n * sizeof(TILE_SLOT))) return 0;
    const auto* t = static_cast<const TILE_SMALL*>(list->tiles[n - 1].rcd);
    return t && t->kind == TILE_KIND_SMALL ? t->cell5 : 0;
}

} // namespace

void Tile_FindCellLevels(const TILE_LIST* list, int n, int* level1, int* level2) {
    int l1 = 0, l2 = 0;
    if (level1) *level1 = 0;
    if (level2) *level2 = 0;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u || u->ErrStat_HowMany() > 0) {
        if (u) u->_ErrStat_report(kSrcFindLevels, u->ErrStat_GetErr(0));
        return;
    }
    if (!list) {
        u->_ErrStat_report(kSrcFindLevels, 0xD003);
        return;
    }
    if (n >= 1 && n <= list->count) {
        // Back within the row: the levels fall from cell to cell, except
        // along the run of level-1 cells that heads the row.
        for (int j = n, prev = 0; j >= 1; --j) {
            const int level = LevelOf(list, j);
            if (j < n && !(level >= 1 && (level < prev || (level == 1 && prev == 1)))) break;
            if (level == 2) l2 = j;
            if (level == 1) l1 = j;
            prev = level;
        }
    }
    if (!l2) {
        for (int j = n < 0 ? 1 : n + 1; j <= list->count; ++j) {
            const int level = LevelOf(list, j);
            if (level == 2) {
                l2 = j;
                break;
            }
            if (level > 2) break;
        }
    }
    if (level1) *level1 = l1;
    if (level2) *level2 = l2;
}
