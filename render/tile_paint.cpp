/*
 * Paints one tile of a questionnaire, report or page-graphic list, and separately the marks the
 * view lays over it: selection frame, thin outline and grips. Both entry points turn a tile number
 * into a TILE_REF, refuse a tile that is not valid or still has update flags set, and then branch
 * on the list type. Tile positions are in twips and pass through the painter to become pixels
 * before marks are drawn. While answers are entered, the marks follow the position supplied by the
 * installed entry hooks, so these must be set before marks are painted in that view.
 */
#include "render/tile_paint.h"

#include <algorithm>
#include <cmath>

#include "appstate/appglob.h"
#include "project/docaccess.h"
#include "project/pagearr.h"
#include "project/projutil.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/figure.h"
#include "render/anchor.h"
#include "render/gfx_draw.h"
#include "render/gfx_layout.h"
#include "render/page_paint.h"
#include "render/qst_tilelayout.h"
#include "render/render_util.h"
#include "report_render/figdraw.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_select.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcTile = 0x3B20,
    kSrcMarks = 0x3B21,
};

// Empty until Paint_SetEntryHooks fills it; the marks read the current entry position through it.
PAINT_ENTRY_HOOKS gEntry{};

// Both outputs are zeroed before the call, so a hook that writes nothing yields grid tile 0 and
// position 0.
void EntryPosition(int* gridTile, int* position) {
    *gridTile = 0;
    *position = 0;
    Hook_Call(kSrcMarks, gEntry.current, gridTile, position);
}

RECT ToRect(const TILE_POS& p) {
    return RECT{p.left, p.top, p.right, p.bottom};
}

DOCRECT ToDocRect(const TILE_POS& p) {
    return DOCRECT{p.page, p.left, p.top, p.right, p.bottom};
}

// Rectangle draws with the selected pen as well as the brush, so callers select the null pen first
// when they want a bare fill.
void Fill(HDC dc, const RECT& r) {
    MvGdi_Rectangle(dc, r);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    POINT pts[2] = {{x1, y1}, {x2, y2}};
    MvGdi_Polyline(dc, pts, 2);
}

void Outline(HDC dc, const RECT& r) {
    POINT pts[5];
    RectToPoly(pts, r);
    MvGdi_Polyline(dc, pts, 5);
}

// The rectangle of a body tile or page graphic in pixels of the painter.
RECT PixRect(PRINTPAINT* p, const TILE_POS& pos) {
    RECT v{};
    p->TwipToPix(&v, ToRect(pos));
    return v;
}

// The rectangle a report figure shows on the painter's page, false when none.
bool FigurePiece(DOCUMENT* d, const TILE_REF& r, int page, TILE_POS* out, int* piece) {
    const int m = Doc_TilePieceOnPage(d, &r, page);
    if (m < 0) return false;
    if (!Doc_TilePieceRect(d, m, out, &r, nullptr)) return false;
    if (piece) *piece = m;
    return true;
}

} // namespace

// Keeps a copy of the structure, so the caller's own need not outlive the call; null puts the
// empty set back.
void Paint_SetEntryHooks(const PAINT_ENTRY_HOOKS* hooks) {
    gEntry = hooks ? *hooks : PAINT_ENTRY_HOOKS{};
}

const PAINT_ENTRY_HOOKS& Paint_EntryHooks() {
    return gEntry;
}

// The result comes from the questionnaire or figure painter; graphics, tiles out of view and
// refused calls give 0. With a screen painter (kind 1) a tile out of view is skipped, while other
// painters get each tile they ask for.
int Paint_Tile(TILE_LIST* list, PRINTPAINT* painter, int n, DOCUMENT* d, int form) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTile)) return 0;
    if (!painter) return Fail(u, kSrcTile, 0xD001);
    if (!list) return Fail(u, kSrcTile, 0xD003);
    const int type = Tile_ListType(list);
    if (type == 4 || type == 5) return Fail(u, kSrcTile, 0xD011);
    TILE_REF r{};
    Tile_GetRef(list, &r, n, nullptr);
    if (!(r.kindWord & TILE_REF_VALID)) return Fail(u, kSrcTile, 0xD005);
    if (Tile_GetUpdFlags(&r) != 0) return Fail(u, kSrcTile, 0xF200);
    const bool screen = painter->kind == 1;
    // The document may be null for questionnaire and page-graphic lists, where the list's own
    // owner stands in; the report branch reports an error without it.
    const int doc = d ? d->owner : list->owner;
    int result = 0;
    switch (type) {
    case TILE_LIST_QST: {
        const TILE_POS* p = Tile_GetPosPtr(&r);
        // A tile without a position cannot be tested for visibility, so it goes on to the painter.
        if (screen && p && !painter->IsVisible(ToDocRect(*p))) break;
        result = Qst_TilePaint(&r, painter, d, form);
        break;
    }
    case TILE_LIST_RPT: {
        if (!d) {
            Report(u, kSrcTile, 0xD001);
            break;
        }
        if (screen) {
            TILE_RECT g{};
            // A figure with a grip rectangle counts as visible at once. Otherwise its pieces are
            // tried from 0 up, until one is in view or there is no further piece.
            bool visible = Tile_GetGripRect(&r, 2, doc, &g) || Tile_GetGripRect(&r, 1, doc, &g);
            TILE_POS piece{};
            for (int m = 0; !visible && Doc_TilePieceRect(d, m, &piece, &r, nullptr); ++m)
                visible = painter->IsVisible(ToDocRect(piece)) != 0;
            if (!visible) break;
        }
        if (Tile_GetKind(&r) == TILE_KIND_RPT_GRAPHIC && r.graphic) {
            // The layout position holds page, left and top in that order; a graphic not laid out
            // is drawn at 0, 0.
            const int32_t* lp = Fig_GetLayoutPos(&r);
            Paint_DrawGraphicAt(r.graphic, painter, lp ? lp[1] : 0, lp ? lp[2] : 0, doc, &r);
        } else {
            // A figure number outside the list paints no figure.
            FIGURE* fig = Fig_Get(Fig_ProjectList(), r.rhead ? r.rhead->figNum : 0);
            result = FigDraw_Paint(fig, painter, n, d->owner);
        }
        break;
    }
    case TILE_LIST_PAGE_GRAPHICS: {
        TILE_PAGE_GRAPHIC* g = r.pageGraphic;
        if (!g) {
            Report(u, kSrcTile, 0xD005);
            break;
        }
        if (screen) {
            RECT all = ToRect(g->pos);
            const TILE_ANCHOR* a = g->anchor;
            // The anchor point can lie outside the graphic, so the tested area grows to include
            // it: a graphic from 2000 to 3000 with its anchor at x = 500 is tested from 500 to
            // 3000. Without this the callout would vanish once the graphic itself scrolled out of
            // view.
            if (a && (a->flags & ANCHOR_KIND_MASK) != 0) {
                ANCHOR_GEOM geom{};
                Anchor_CalcGeometry(a, ToRect(g->pos), nullptr, &geom);
                // Leaves the switch, not the function, so the clip is still reset and the error
                // still passes through Leave below.
                if (Pending(u)) break;
                all.left = std::min(all.left, geom.line[0].x);
                all.top = std::min(all.top, geom.line[0].y);
                all.right = std::max(all.right, geom.line[0].x);
                all.bottom = std::max(all.bottom, geom.line[0].y);
            }
            // A page below 1 stands for whichever page the painter is on.
            const int page = g->pos.page >= 1 ? g->pos.page : painter->page;
            if (!painter->IsVisible(DOCRECT{page, all.left, all.top, all.right, all.bottom})) break;
        }
        Paint_PageGraphic(&r, painter, doc);
        break;
    }
    default:
        Report(u, kSrcTile, 0xD005);
        break;
    }
    // Removes any clip rectangle left on the screen device context, so that it cannot cut off what
    // is drawn next. The branches above therefore end with break instead of returning.
    if (screen && painter->hdc) MvGdi_SetClipRect(painter->hdc, nullptr);
    if (Pending(u)) return Leave(u, kSrcTile);
    return result;
}

// Draws up to three layers: the thick frame of a selected tile, the thin outline, and the grips.
// During answer entry only the frame is drawn, moved to the box being entered where one can be
// found.
void Paint_TileMarks(TILE_LIST* list, PRINTPAINT* painter, int n, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMarks)) return;
    if (!list) return Report(u, kSrcMarks, 0xD003);
    if (!painter || !painter->hdc || !d) return Report(u, kSrcMarks, 0xD001);
    const int type = Tile_ListType(list);
    if (type == TILE_LIST_CELLS) return Report(u, kSrcMarks, 0xD011);
    TILE_REF r{};
    Tile_GetRef(list, &r, n, nullptr);
    if (!(r.kindWord & TILE_REF_VALID)) return Report(u, kSrcMarks, 0xD005);
    if (Tile_GetUpdFlags(&r) != 0) return Report(u, kSrcMarks, 0xF200);
    const bool entry = d->viewMode == VIEW_MODE_ENTRY;
    if (entry && !App_IsAnsEntryOpen()) return Report(u, kSrcMarks, 0xD011);
    const int doc = d->owner;
    HDC dc = painter->hdc;
    int entryGrid = 0, entryPos = 0;
    if (entry) EntryPosition(&entryGrid, &entryPos);

    TILE_POS pos{};
    int piece = 0;
    const SCALE_RCD* scale = nullptr;
    if (type == TILE_LIST_RPT) {
        // A figure with no piece on the painter's page simply has no marks there; this is not an
        // error.
        if (!FigurePiece(d, r, painter->page, &pos, &piece)) return Leave(u, kSrcMarks), void();
    } else {
        if (entry && Tile_GetKind(&r) == TILE_KIND_INLINE) return Leave(u, kSrcMarks), void();
        const TILE_POS* p = Tile_GetPosPtr(&r);
        if (!p) return Report(u, kSrcMarks, 0xD005);
        pos = *p;
        if (entry && r.grid) {
            // The answer boxes of the grid cell being entered.
            int row = 0, col = 0, q = 0;
            // The entry position counts questions within the grid tile; when it finds none, no
            // frame is drawn, rather than one around the whole grid.
            if (!Grid_TileFindNthQst(&r, entryPos, &row, &col, &q, 1))
                return Leave(u, kSrcMarks), void();
            const RECT a = Grid_TileCellAnsRect(&r);
            pos = TILE_POS{p->page, a.left, a.top, a.right, a.bottom};
        } else if (entry) {
            const int q = Tile_GetQstNum(&r);
            // Question numbers start at 1. Outside the range the scale stays null, which turns off
            // the Other box handling further down.
            if (r.store && q >= 1 && q <= Qst_Count(r.store)) scale = Qst_GetScale(r.store, q);
        }
    }
    if (!painter->IsTileOnPage(pos.page)) return Leave(u, kSrcMarks), void();
    // Done only after the page test, which has to see the tile's own page number.
    if (pos.page < 1) pos.page = painter->page;
    const RECT v = PixRect(painter, pos);
    int L = v.left, T = v.top, R = v.right, B = v.bottom;

    // Mode 0 means the tile as a whole is selected; 1 and 2 mean the grip of that number is. With
    // selPage set, the selection is treated as mode 0.
    int selMode = 0;
    Tile_GetNthSel(list, 1, &selMode, nullptr);
    if (list->selPage) selMode = 0;
    const bool selected = Tile_IsSelected(list, n) != 0;
    // The old pen and brush go back on both ways out from here: the early return for answer entry
    // and the end of the function.
    HGDIOBJ oldPen = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
    HGDIOBJ oldBrush = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullBrush));
    const int w = GDIx_nHotFrameWd, h = GDIx_nHotFrameHt;

    if (selected && (selMode == 0 || entry)) {
        MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullPen));
        MvGdi_SelectObject(dc, GDIx_hbrHotTile);
        // Masking ANDs the brush with what is already there, so dark text under the frame stays
        // readable. Pictures and web questionnaires get the brush copied over them instead.
        int rop = kR2Mask;
        if (type == TILE_LIST_PAGE_GRAPHICS) {
            if (r.pageGraphic && Gfx_Kind(&r.pageGraphic->graphic) == GFX_PICTURE) rop = kR2Copy;
        } else if (Doc_WebSettings(d)) {
            rop = kR2Copy;
        }
        const int oldRop = MvGdi_SetROP2(dc, rop);
        bool block = false, width = false, height = false;
        // Only the first piece of a split figure shows these marks; for other lists piece stays 0,
        // so the test passes.
        if (!entry && piece == 0) {
            block = View_IsGripAllowed(d, n, 4);
            width = View_IsGripAllowed(d, n, 5);
            height = View_IsGripAllowed(d, n, 6);
        }
        if (scale && Scale_Kind(scale) == SC_CHECKBOX && Scale_HasOther(scale)) {
            // The frame stops above the Other box, or is the Other box while
            // its text is entered.
            const RECT area = Qst_AnsAreaRect(&r);
            RECT box{};
            Qst_GetAnsBoxRect(&r, &box, ANS_BOX_EXTRA, area.left, area.top);
            // An empty box leaves the frame around the whole tile.
            if (box.right > box.left && box.bottom > box.top) {
                const int boxL = int(painter->TwipToPixWd(box.left));
                const int boxT = int(painter->TwipToPixHt(box.top));
                if (!entryGrid && entryPos == 2) {
                    // R and B are worked out before L and T move, since all four offsets count
                    // from the tile's corner. With the tile at 100, 50 and the box from 10, 80 to
                    // 90, 100 pixels, the frame becomes 110, 130 to 190, 150; at another entry
                    // position only B changes, to 130.
                    R = L + int(painter->TwipToPixWd(box.right));
                    B = T + int(painter->TwipToPixHt(box.bottom));
                    L += boxL;
                    T += boxT;
                } else {
                    B = T + boxT;
                }
            }
        }
        // Bands on opposite sides would meet in a tile this small: with h = 4, a height of 8
        // pixels or less is short. Such a tile is filled whole instead of framed.
        const bool isShort = B - T <= 2 * h;
        const bool narrow = R - L <= 2 * w;
        if (!isShort && !narrow) {
            // With the null pen, Rectangle leaves out the last row and column, hence the + 1: for
            // T = 10 and h = 4 it fills rows 10 to 13. The bands overlap at the corners, which
            // does no harm, as masking twice with the same brush changes nothing more.
            Fill(dc, RECT{L, T, R, T + h + 1});
            Fill(dc, RECT{R - w, T, R, B});
            Fill(dc, RECT{L, T, L + w + 1, B});
            Fill(dc, RECT{L, B - h, R, B});
            if (block) Fill(dc, RECT{L, T, L + 2 * w, T + 2 * h});
            MvGdi_SetROP2(dc, kR2Copy);
            MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
            Outline(dc, RECT{L, T, R, B});
            if (block) {
                // Only the inner two sides of the corner block are drawn; the outline just made
                // supplies the outer two.
                POINT pts[3] = {
                    {L + 2 * w - 1, T}, {L + 2 * w - 1, T + 2 * h - 1}, {L, T + 2 * h - 1}};
                MvGdi_Polyline(dc, pts, 3);
            }
        } else {
            MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
            Fill(dc, RECT{L, T, R, B});
            MvGdi_SetROP2(dc, kR2Copy);
            // On a filled tile the marks are set off by single lines. The block line runs across
            // the longer direction, and a tile both short and narrow gets none, having no room for
            // it.
            if (block && isShort && !narrow) Line(dc, L + w, T, L + w, B);
            if (block && narrow && !isShort) Line(dc, L, T + h, R, T + h);
            if (width && !narrow) Line(dc, R - w - 1, T, R - w - 1, B);
            if (height && !isShort) Line(dc, L, B - h - 1, R, B - h - 1);
        }
        // A page graphic's anchor: a square at the anchor point, and the band
        // along the line to the graphic while no callout line is shown.
        if (type == TILE_LIST_PAGE_GRAPHICS && list->selCount == 1 && r.pageGraphic &&
            r.pageGraphic->anchor) {
            const TILE_ANCHOR* a = r.pageGraphic->anchor;
            ANCHOR_GEOM geom{};
            Anchor_CalcGeometry(a, ToRect(r.pageGraphic->pos), nullptr, &geom);
            // After a failed calculation the points are not used, but control still reaches the
            // lines that restore the drawing mode and objects.
            if (!Pending(u)) {
                POINT an{}, st{};
                painter->TwipToPix(&an, geom.line[0]);
                painter->TwipToPix(&st, geom.line[1]);
                MvGdi_SetROP2(dc, kR2Mask);
                MvGdi_SelectObject(dc, GDIx_hbrHotTile);
                Fill(dc, RECT{an.x - w, an.y - w, an.x + w, an.y + w});
                const double dx = st.x - an.x, dy = st.y - an.y;
                const double len = std::sqrt(dx * dx + dy * dy);
                // The band needs a line longer than 2 * w, so with w = 4 more than 8 pixels. The
                // test also keeps a zero length out of the divisions below.
                if ((a->flags & ANCHOR_KIND_MASK) == 0 && 2 * len > 4 * w) {
                    int ox = int(dy * w / (2 * len)), oy = int(dx * w / (2 * len));
                    if (ox == 0 && dy > dx) ox = 1;
                    if (oy == 0 && dx > dy) oy = 1;
                    POINT band[4] = {{an.x - ox, an.y - oy},
                                     {st.x - ox, st.y - oy},
                                     {st.x + ox, st.y + oy},
                                     {an.x + ox, an.y + oy}};
                    MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullPen));
                    MvGdi_Polygon(dc, band, 4);
                }
            }
        }
        MvGdi_SetROP2(dc, oldRop);
        if (entry) {
            MvGdi_SelectObject(dc, oldPen);
            MvGdi_SelectObject(dc, oldBrush);
            return Leave(u, kSrcMarks), void();
        }
    }

    // Also drawn for a selected tile when only one of its grips is selected, since the thick frame
    // was left out then.
    if (!entry && (!selected || selMode == 1 || selMode == 2)) {
        MvGdi_SelectObject(dc, GDIx_hpenUnselTile);
        MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullBrush));
        // Page graphics lie freely and the last tile has no successor, so these get all four
        // sides. Other tiles leave out edges that a following tile draws as its own left or top
        // side.
        if (type == TILE_LIST_PAGE_GRAPHICS || n + 1 > list->count) {
            Outline(dc, RECT{L, T, R, B});
        } else {
            POINT lt[3] = {{L, B - 1}, {L, T}, {R - 1, T}};
            MvGdi_Polyline(dc, lt, 3);
            TILE_REF nx{};
            Tile_GetRef(list, &nx, n + 1, nullptr);
            if (!((nx.kindWord & TILE_REF_VALID) && Tile_GetBeside(&nx)))
                Line(dc, R - 1, B - 1, R - 1, T);
            // Finds how much of the bottom edge the tiles below already cover with their top
            // sides; only the rest is drawn. With L = 0, R = 600 and one tile below reaching to
            // 400, the line runs from 400 to 599. If the next tile is selected, nothing is taken
            // off, as it may have no thin outline.
            int start = L;
            if (!Tile_IsSelected(list, n + 1)) {
                for (int m = n + 1; m <= list->count; ++m) {
                    TILE_REF t{};
                    Tile_GetRef(list, &t, m, nullptr);
                    if (!(t.kindWord & TILE_REF_VALID) || Tile_IsSelected(list, m)) break;
                    RECT tv{};
                    if (type == TILE_LIST_QST) {
                        const TILE_POS* tp = Tile_GetPosPtr(&t);
                        if (!tp || tp->page != pos.page) break;
                        tv = PixRect(painter, *tp);
                    } else {
                        const int32_t* lp = Fig_GetLayoutPos(&t);
                        const int endPage = Fig_GetEndPage(&r);
                        // A following figure can share the edge only if it starts on the page
                        // where this one ends.
                        if (!lp || lp[0] != endPage) break;
                        TILE_POS tp{};
                        tp.page = endPage;
                        tp.left = lp[1];
                        tp.top = lp[2];
                        tp.right = lp[1] + Fig_GetLayoutWidth(&t);
                        // The rectangle has no height because only its top and right are read
                        // below.
                        tp.bottom = lp[2];
                        tv = PixRect(painter, tp);
                    }
                    // Compared in pixels, after conversion. Tiles starting higher, such as those
                    // beside this one, are passed over; the first one starting lower ends the
                    // search.
                    if (tv.top == B) {
                        start = std::max<int>(start, tv.right);
                    } else if (tv.top > B) {
                        break;
                    }
                }
            }
            if (start < R - 1) Line(dc, start, B - 1, R - 1, B - 1);
        }
        MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
    }

    if (!entry) {
        int first = list->selCount > 0 ? list->sel[0] : 0;
        // Grip 2 goes first, so grip 1 lies on top where they overlap. A grip is shown hot only on
        // the first selected tile and when the selection mode is its number.
        for (int handle = 2; handle >= 1; --handle) {
            TILE_RECT g{};
            if (!Tile_GetGripRect(&r, handle, doc, &g)) continue;
            const bool hot = selMode == handle && list->selCount > 0 && first == n;
            MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullPen));
            MvGdi_SelectObject(dc, hot ? GDIx_hbrHotTile : GDIx_hbrUnselIns);
            // Grip rectangles are already in pixels, unlike tile positions, and must not be
            // converted again.
            Fill(dc, RECT{g.left, g.top, g.right, g.bottom});
        }
    }
    MvGdi_SelectObject(dc, oldPen);
    MvGdi_SelectObject(dc, oldBrush);
    Leave(u, kSrcMarks);
}
