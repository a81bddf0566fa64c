// Automatic tile types.
#include "tiles/tile_auto.h"
#include "tiles/tile_err.h"

namespace {

// Page graphics keep the type in flags bits 8-12, question-like tiles in
// bits 0-4 of the header's second word, report tiles in bits 12-16 of the
// second flags.
int TypeOf(const TILE_REF* ref) {
    if (!ref || !(ref->kindWord & TILE_REF_VALID)) return 0;
    if (ref->pageGraphic) return (ref->pageGraphic->flags >> 8) & 31;
    if (ref->qhead) return ref->qhead->flags2 & 31;
    if (ref->rhead) return int((ref->rhead->flags2 >> 12) & 31);
    return 0;
}

} // namespace

int Tile_ReadAutoType(const TILE_REF* ref) {
    return TypeOf(ref);
}

int Tile_GetAutoType(const TILE_REF* ref) {
    return TypeOf(ref) & 31;
}

int Tile_IsAutoType(const TILE_REF* ref, int value) {
    int t = TypeOf(ref);
    if (value == TILE_AUTO_ANY) return t != 0;
    return (t & value) == value ? 1 : 0;
}

void Tile_SetAutoType(TILE_REF* ref, int type) {
    const uint16_t src = 0x3973;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    unsigned t = unsigned(type) & 31;
    if (ref->pageGraphic)
        ref->pageGraphic->flags = uint16_t((ref->pageGraphic->flags & ~0x1F00u) | (t << 8));
    else if (ref->qhead)
        ref->qhead->flags2 = uint16_t((ref->qhead->flags2 & ~0x1Fu) | t);
    else if (ref->rhead)
        ref->rhead->flags2 = (ref->rhead->flags2 & ~(0x1Fu << 12)) | (t << 12);
    else
        TErr_Report(src, 0xD011);
}
