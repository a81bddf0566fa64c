// The tile list record: the tiles of one document in their order, with the
// list's selection, skip records and selected block. The stored form is the
// list's 56-byte header record (0 utility holder, 4 tile count, 6 unused,
// 8 tile array, 12 owner, 14 selected count, 16 selection array, 20 flags,
// 22 skip slots, 24 skip array, 28 block leader, 30 unused, 32 block position,
// 52 selected page, 54 unused).
#pragma once

#include <cstdint>

#include "tiles/tile_rcd.h"

#pragma pack(push, 4)

// One element of a list's tile array: the record of a tile.
struct TILE_SLOT {
    void* rcd;
};

struct TILE_LIST {
    P_MORVELL_UTIL util;
    int16_t count;
    uint16_t unused6;
    TILE_SLOT* tiles; // sized heap block, element n-1 holds tile n
    int16_t owner;    // 1-based number of the owning document
    int16_t selCount;
    int16_t* sel;
    uint16_t flags; // bits 1-3 list type
    int16_t skipSlots;
    void* skips;
    int16_t blockLeader;
    uint16_t unused30;
    TILE_POS blockPos;
    int16_t selPage;
    uint16_t unused54;
};

#pragma pack(pop)
