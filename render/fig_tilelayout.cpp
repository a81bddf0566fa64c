/*
 * Lays out one report figure tile during pagination and again while the mouse sizes it. The
 * relayout path works out the width left in the tile's column, marks the tile as needing layout,
 * then goes through the same routine as pagination. That routine sizes an in-line graphic here and
 * hands other kinds to the figure renderer. Results are kept in the tile itself, and errors travel
 * on the shared error stack, which is checked between steps.
 */
#include "render/fig_tilelayout.h"

#include <algorithm>

#include "project/doc.h"
#include "project/projutil.h"
#include "render/pagefurn.h"
#include "render/qstnr_flow.h"
#include "render/render_util.h"
#include "render/rpt_flow.h"
#include "report/rpton.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report_render/figdraw.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_number.h"
#include "tiles/tile_rpt.h"

using namespace projutil;

namespace {

enum : uint16_t { kSrcLayoutFigure = 0x3DF0, kSrcRelayoutFigure = 0x3DF1 };

MORVELL_UTIL* U() {
    return rutil::Util();
}

// A report in-line graphic: sized at its width setting, or at its laid-out
// width when the setting is automatic; it never runs over columns or pages.
void LayoutGraphic(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc, const int32_t* place) {
    // An automatic width reads the layout width already stored in the tile, so the caller must
    // have set it before this runs.
    const int setting = Tile_GetWidth(ref);
    const int width = setting == TILE_AUTO ? Fig_GetLayoutWidth(ref) : setting;
    POINT size{};
    Tile_CalcGraphicSize(ref, painter, width, &size, doc->owner);
    if (Pending(U())) return;
    Fig_SetEndPage(ref, place[0]);
    Fig_SetLayoutWidth(ref, size.x);
    // The graphic stays on its start page, so its bottom is its top plus its height: top 2000 and
    // height 1500 give 3500.
    Fig_SetEndBottom(ref, place[2] + size.y);
    if (Pending(U())) return;
    Tile_SetUpdFlags(ref, 0, 0);
    Tile_CalcSmallFlags(ref, doc->owner);
}

} // namespace

int Twips_ToPoints(int n) {
    // Integer division truncates toward zero, so the half is added with the sign of n: 30 gives 2,
    // 29 gives 1 and -30 gives -2.
    if (n > 0) return (n + 10) / 20;
    if (n < 0) return (n - 10) / 20;
    return 0;
}

int Fmt_LayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc, int* moved) {
    MORVELL_UTIL* u = U();
    if (moved) *moved = 0;
    if (Refuse(u, kSrcLayoutFigure)) return TopErr(u);
    if (!ref) return Fail(u, kSrcLayoutFigure, 0xD003);
    if (!painter) return Fail(u, kSrcLayoutFigure, 0xD001);
    const int32_t* place = Fig_GetLayoutPos(ref);
    if (Pending(u)) return Leave(u, kSrcLayoutFigure);
    if (!doc || !ref->rhead || !place) return Fail(u, kSrcLayoutFigure, 0xD005);
    if (Tile_GetUpdFlags(ref) == 0) return Leave(u, kSrcLayoutFigure);

    const bool graphic = Tile_GetKind(ref) == TILE_KIND_RPT_GRAPHIC;
    // Text variables see the printed page number: with firstPage 3, layout page 1 becomes 3, while
    // a firstPage below 2 shifts nothing.
    if (PTCVARCONTEXT* vars = Doc_VarContext(doc))
        vars->page = int16_t(place[0] + (doc->firstPage >= 2 ? doc->firstPage - 1 : 0));
    Tile_RptResetLayout(ref->rhead);
    if (Pending(u)) return Leave(u, kSrcLayoutFigure);

    if (graphic) {
        LayoutGraphic(ref, painter, doc, place);
        return Leave(u, kSrcLayoutFigure);
    }
    const int n = int(ref->kindWord >> 16);
    // A figure number outside the list passes no figure.
    FIGURE* fig = Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(ref));
    FigDraw_Layout(fig, painter, n, doc->owner, 1, moved);
    if (Pending(u)) return Leave(u, kSrcLayoutFigure);
    // Flags still set mean the layout is unfinished, so the small flags wait.
    if (Tile_GetUpdFlags(ref) == 0) Tile_CalcSmallFlags(ref, doc->owner);
    return Leave(u, kSrcLayoutFigure);
}

int Fmt_RelayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRelayoutFigure)) return TopErr(u);
    if (!ref || !ref->rhead) return Fail(u, kSrcRelayoutFigure, 0xD003);
    if (!painter || !doc) return Fail(u, kSrcRelayoutFigure, 0xD001);
    const int32_t* place = Fig_GetLayoutPos(ref);
    const int column = std::max(1, Fig_GetStartColumn(ref));
    if (Pending(u) || !place) return Leave(u, kSrcRelayoutFigure);
    const int page = place[0], x = place[1];
    int32_t left = 0, right = 0;
    // With x at 1440 and the column's right edge at 9000, the room is 7560.
    Fmt_GetColumnSpan(doc, ref->rhead->section, page, column, &left, &right);
    if (Pending(u)) return Leave(u, kSrcRelayoutFigure);
    // The room the flow gives it; a width setting replaces it.
    Fig_SetLayoutWidth(ref, std::clamp<int32_t>(right - x, 120, 32767));
    // Without a pending update, Fmt_LayoutFigureTile would return before doing any layout.
    Tile_SetUpdFlags(ref, 2, 1);
    if (Pending(u)) return Leave(u, kSrcRelayoutFigure);
    RptOn_BeginLayout(doc);
    const int rc = Pending(u) ? 1 : Fmt_LayoutFigureTile(ref, painter, doc, nullptr);
    // Runs even when the layout failed, so the begun run is closed.
    RptOn_EndLayout(doc);
    if (rc == 0 && !Pending(u)) Fig_TileApplySpaceAbove(ref);
    return Leave(u, kSrcRelayoutFigure);
}
