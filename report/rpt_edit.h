// The edit set through which the rescale sheet and the fill-set editor work
// on a copy of one object: the working record, its object kind (256 rescale,
// 0x40000 fill set), whether it is new and the number it gets or replaces.
// The set and its working record are heap blocks of their own.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

#pragma pack(push, 4)
struct RPT_EDIT_SET {
    P_MORVELL_UTIL mu;
    void* work;       // RESCALE or FILL_SET
    uint32_t objKind; // OBJ_RESCALE or OBJ_FILL_SET
    uint8_t flags;    // bit 0 a new object
    int16_t target;
};
#pragma pack(pop)

constexpr uint8_t kRptEditNew = 1;
