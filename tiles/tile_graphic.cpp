// Graphic properties of tiles.
#include "tiles/tile_graphic.h"
#include "tiles/tile_err.h"

#include <cstring>

namespace {

TILE_GRAPHIC* GraphicOr(TILE_REF* ref, uint16_t src) {
    if (TErr_Enter(src)) return nullptr;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return nullptr;
    }
    if (!ref->graphic) TErr_Report(src, 0xD011);
    return ref->graphic;
}

} // namespace

void Tile_SetGraphicKind(TILE_REF* ref, int kind) {
    TILE_GRAPHIC* g = GraphicOr(ref, 0x3982);
    if (!g) return;
    if (kind < 0 || kind > 4) {
        TErr_Report(0x3982, 0xD011);
        return;
    }
    g->flags = uint16_t((g->flags & ~7u) | unsigned(kind));
}

void Tile_SetAngle(TILE_REF* ref, int angle) {
    TILE_GRAPHIC* g = GraphicOr(ref, 0x3988);
    if (!g) return;
    if (angle < 0 || angle > 3600) {
        TErr_Report(0x3988, 0xD011);
        return;
    }
    g->angle = int16_t(angle);
}

void Tile_SetGraphicText(TILE_REF* ref, const char* text) {
    const uint16_t src = 0x398C;
    TILE_GRAPHIC* g = GraphicOr(ref, src);
    if (!g) return;
    if (!text) {
        g->text = TSho_Free(g->text);
        TErr_Exit(src);
        return;
    }
    if (g->text && std::strcmp(g->text, text) == 0) return;
    int32_t n = int32_t(std::strlen(text)) + 1;
    char* block = TSho_Alloc<char>(n);
    if (TErr_Exit(src) || !block) return;
    std::memcpy(block, text, size_t(n));
    g->text = TSho_Free(g->text);
    g->text = block;
    TErr_Exit(src);
}

namespace {
// Orientation of a page graphic: bit 0 horizontal, bit 1 vertical.
int Orientation(const TILE_REF* ref) {
    if (!ref || !ref->pageGraphic) return 0;
    const TILE_GRAPHIC& g = ref->pageGraphic->graphic;
    int a = g.angle;
    switch (g.flags & 7) {
    case 4:
        return 0;
    case 0: {
        bool h = a <= 450 || (a >= 1350 && a <= 2250) || a >= 3150;
        return h ? 1 : 2;
    }
    case 2:
        return a <= 450 ? 1 : 2;
    default:
        return 3;
    }
}
} // namespace

int Tile_IsHorizontalGraphic(const TILE_REF* ref) {
    return Orientation(ref) & 1;
}

int Tile_IsVerticalGraphic(const TILE_REF* ref) {
    return (Orientation(ref) >> 1) & 1;
}

const char* Tile_GraphicSourceText(TILE_GRAPHIC* g, const char* noTextMark) {
    if (!g || !g->text) return nullptr;
    if (!noTextMark || std::strcmp(g->text, noTextMark) != 0) return g->text;
    // Only a block of the heap is freed; a pointer to the marker string itself
    // is let go of.
    if (g->text == noTextMark)
        g->text = nullptr;
    else
        g->text = TSho_Free(g->text);
    return nullptr;
}
