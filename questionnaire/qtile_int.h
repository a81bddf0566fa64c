// Shared helpers of the question and grid tile modules (answer areas, answer
// positions, grid tiles); not for callers outside them.
//
// Several fields of the tile records sit in places the tile engine's structs
// keep as reserved words or byte runs (the engine stores and copies them
// without knowing them). The accessors below name them by their stored
// offsets; byte runs hold the stored little-endian bytes.
#pragma once

#include <cstdint>

#include "platform/base/codec.h"
#include "questionnaire/qst_err.h"
#include "tiles/tile_ref.h"

// On entry: false (after reporting) when the caller must return at once, for
// a pending error or a null reference (0xD003).
inline bool QTile_Enter(uint16_t src, const TILE_REF* ref) {
    if (QErr_Enter(src)) return false;
    if (!ref) {
        QErr_Report(src, 0xD003);
        return false;
    }
    return true;
}

// The pending-update flags of a question-like tile (bits 0-2 of its flag word).
inline int QTile_UpdFlags(const TILE_QHEAD* h) {
    return h ? int(h->flags & 7) : 0;
}

// ---- BOX_LAYOUT ----
// 6-7 first box centre (laid out by the labels above the boxes).
inline int16_t Box_FirstCentre(const BOX_LAYOUT* b) {
    return int16_t(b->reserved6);
}
inline void Box_SetFirstCentre(BOX_LAYOUT* b, int v) {
    b->reserved6 = uint16_t(v);
}
// 28-29 number of answer positions; 30-31 kept.
inline int Box_PosCount(const BOX_LAYOUT* b) {
    return int16_t(b->reserved28 & 0xFFFF);
}
inline void Box_SetPosCount(BOX_LAYOUT* b, int n) {
    b->reserved28 = (b->reserved28 & 0xFFFF0000u) | uint16_t(n);
}
// Option word fields.
inline int Box_Ordering(const BOX_LAYOUT* b) {
    return int((b->flags >> 21) & 3);
}
inline void Box_SetOrdering(BOX_LAYOUT* b, int v) {
    b->flags = (b->flags & ~(3u << 21)) | (uint32_t(v & 3) << 21);
}
inline int Box_WebNaChoice(const BOX_LAYOUT* b) {
    return int((b->flags >> 25) & 3);
}

// ---- ANS_AREA ----
inline int Ans_Layout(const ANS_AREA* a) {
    return a ? int(a->flags & 0x1F) : 0;
}

// ---- TILE_GRID: 16-bit values inside the engine's reserved words ----
// 216-217 group-heading band, 218-219 column-heading band (laid out).
inline int Grid_GroupBand(const TILE_GRID* g) {
    return int16_t(g->reserved216 & 0xFFFF);
}
inline int Grid_ColHeadBand(const TILE_GRID* g) {
    return int16_t(g->reserved216 >> 16);
}
inline void Grid_SetBands(TILE_GRID* g, int group, int colHead) {
    g->reserved216 = uint32_t(uint16_t(group)) | (uint32_t(uint16_t(colHead)) << 16);
}
// 224-225 cell number of the extra question; 226-227 kept.
inline int Grid_ExtraCell(const TILE_GRID* g) {
    return int16_t(g->reserved224 & 0xFFFF);
}
inline void Grid_SetExtraCell(TILE_GRID* g, int n) {
    g->reserved224 = (g->reserved224 & 0xFFFF0000u) | uint16_t(n);
}
inline int Grid_ExtraBand(const TILE_GRID* g) {
    return g->extraBand;
}
inline void Grid_SetExtraBand(TILE_GRID* g, int v) {
    g->extraBand = int16_t(v);
}
inline uint16_t Grid_OptionC(const TILE_GRID* g) {
    return g->optionC;
}
inline void Grid_SetOptionC(TILE_GRID* g, uint16_t v) {
    g->optionC = v;
}

// Points the reference's current answer area at the records of column-list
// entry i of its grid tile (the entry-width word by bit 6 of the area, the
// box layout by bit 7); false, leaving the reference as it was, when the
// per-column arrays do not reach entry i.
inline bool QTile_PointAtColumn(TILE_REF* ref, int i) {
    TILE_GRID* g = ref ? ref->grid : nullptr;
    if (!g || i < 0 || !g->colAnsAreas) return false;
    MORVELL_UTIL* u = ScUtil();
    if (u->ShoSize(g->colAnsAreas) < int32_t((i + 1) * sizeof(ANS_AREA))) return false;
    ANS_AREA* a = &g->colAnsAreas[i];
    QST_TAIL* t = nullptr;
    BOX_LAYOUT* b = nullptr;
    if ((a->flags & 0x40) && g->colTails &&
        u->ShoSize(g->colTails) >= int32_t((i + 1) * sizeof(QST_TAIL)))
        t = &g->colTails[i];
    if ((a->flags & 0x80) && g->colBoxes &&
        u->ShoSize(g->colBoxes) >= int32_t((i + 1) * sizeof(BOX_LAYOUT)))
        b = &g->colBoxes[i];
    ref->ans = a;
    ref->tail = t;
    ref->box = b;
    return true;
}
