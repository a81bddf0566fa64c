// The figure tile layout for test programs built before the library has
// its own: weak definitions that the library's, once there, replace. A
// report in-line graphic is sized by the graphic layout; every other figure
// goes to the figure layout hook.
#include "render/fig_tilelayout.h"

#include "project/doc.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

namespace {
FMT_FIGURE_HOOKS gHooks{};
}

__attribute__((weak)) void Fmt_SetFigureHooks(const FMT_FIGURE_HOOKS* hooks) {
    gHooks = hooks ? *hooks : FMT_FIGURE_HOOKS{};
}

__attribute__((weak)) const FMT_FIGURE_HOOKS* Fmt_FigureHooks() {
    return &gHooks;
}

__attribute__((weak)) int Fmt_LayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc,
                                               int* moved) {
    if (moved) *moved = 0;
    if (!ref || !ref->rhead || !ref->rhead->layouts || !painter || !doc) return 1;
    if (!(ref->rhead->flags & 7)) return 0;
    FIG_LAYOUT* l = ref->rhead->layouts;
    if (Tile_GetKind(ref) == TILE_KIND_RPT_GRAPHIC) {
        POINT size{};
        const int width = ref->rhead->width == TILE_AUTO ? l->width : ref->rhead->width;
        Tile_CalcGraphicSize(ref, painter, width, &size, doc->owner);
        l->endPage = int16_t(l->startPage);
        l->width = int16_t(size.x);
        l->endBottom = l->startY + size.y;
        ref->rhead->flags &= ~7u;
        return 0;
    }
    if (!gHooks.layoutFigure) return 1;
    return gHooks.layoutFigure(nullptr, painter, int(ref->kindWord >> 16), doc->owner, 1, moved);
}
