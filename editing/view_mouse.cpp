/*
 * Turns mouse input over a document view into hits, selections, moves, resizes and scrolling of
 * its tiles. View_MouseDown resets d->drag, asks View_HitTest what lies under the pointer and
 * stores the drag mode, tile and starting rectangle there. View_TrackResize or View_TrackDrag then
 * updates that record as the pointer moves and returns old and new rectangles, and View_EndDrag
 * applies the result. A resize is written into the tile while it is tracked, so its undo step is
 * pushed at the first change and not at the end. Pointer positions are view pixels, tile places
 * are page units, and the two must not be mixed.
 */
#include "editing/view_mouse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "appstate/appglob.h"
#include "appstate/intl.h"
#include "app/zqview.h"
#include "editing/edit_ops.h"
#include "editing/edit_util.h"
#include "platform/ui/docview.h"
#include "platform/ui/wnd.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/pagearr.h"
#include "project/pagecmd.h"
#include "project/pagelist.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/qst_tilefit.h"
#include "render/fig_tilelayout.h"
#include "render/gfx_layout.h"
#include "render/page_frames.h"
#include "render/page_paint.h"
#include "render/pagefurn.h"
#include "render/qst_tilelayout.h"
#include "render/qstnr_flow.h"
#include "render/screen_geom.h"
#include "render/web_paint.h"
#include "report/fig_tile.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_move.h"
#include "tiles/tile_select.h"

using namespace projutil;
using namespace editutil;

namespace {

// Each value tells an error report which function of this file raised it.
constexpr uint16_t kSrcScrollToX = 0x527B, kSrcScrollToY = 0x527C, kSrcFindTileAt = 0x527F,
                   kSrcHitTest = 0x5280, kSrcMouseDown = 0x5281, kSrcTrackResize = 0x5282,
                   kSrcTrackDrag = 0x5283, kSrcAutoScroll = 0x5284, kSrcEndDragRects = 0x5285,
                   kSrcEndDrag = 0x5286, kSrcApplySelSet = 0x5287, kSrcSnapPoint = 0x528A,
                   kSrcOnScroll = 0x523E;
constexpr int16_t kNoPage = -999;
// Stands for an automatic size. It cannot clash with a real one, because the sizes stored here are
// clamped to 0 or 1 and above.
constexpr int32_t kAuto = -32767;
// Layout of the drag flags: bit 0 beside a tile, bit 1 over a page, bits 2 to 4 the waiting scroll
// direction (0 to 4), bit 5 scrolled since the last report, bit 6 size already changed.
constexpr uint16_t kBeside = 1, kOnPage = 2, kScrollShift = 2, kScrollMask = 7u << 2,
                   kScrolled = 1u << 5, kResized = 1u << 6;
constexpr uint16_t kViewShown = 0x20;

MORVELL_UTIL* Util() {
    return U();
}

// Selections and tile numbers refer to the list of the current view mode, so a number taken in one
// mode must not be used with the other list. The result can be null, and callers test it.
TILE_LIST* CurList(const DOCUMENT* d) {
    return d->viewMode == VIEW_MODE_PAGE_GRAPHICS ? d->pageGraphics : d->body;
}

int DocNum(const DOCUMENT* d) {
    return d->owner;
}

bool Missing(const DOCUMENT* d) {
    return (Doc_Kind(d) == DOC_QSTNR && !d->qstnr) || (Doc_Kind(d) == DOC_RPT && !d->rpt);
}

// A report waits for its re-layout while changes since the last save leave it
// to be recomputed.
bool ReportWaits(const DOCUMENT* d) {
    return Doc_Kind(d) == DOC_RPT && Proj_IsChanged(1);
}

bool Locked(const DOCUMENT* d) {
    return Doc_Kind(d) == DOC_RPT ? LockedR() : LockedQ();
}

// The record of tile n; kinds 1 to 5 keep their TILE_POS at byte 4.
void* RcdOf(const TILE_LIST* l, int n) {
    // Tile numbers start at 1, hence the n - 1. A number out of range gives null and not a
    // neighbouring record.
    return n >= 1 && n <= l->count && l->tiles ? l->tiles[n - 1].rcd : nullptr;
}
// Null for a record of another kind. Callers take that as the sign to ask for a report figure's
// pieces through Doc_TilePieceRect.
const TILE_POS* PosOf(const void* rcd) {
    const int k = rcd ? Tile_RcdKind(rcd) : 0;
    return k >= 1 && k <= 5
               ? reinterpret_cast<const TILE_POS*>(static_cast<const uint8_t*>(rcd) + 4)
               : nullptr;
}

// Left and top belong to the tile, right and bottom do not: with edges 100 and 200, the point 100
// is inside and 200 is not, so two tiles that share an edge do not both claim it.
bool Inside(const TILE_POS& p, int x, int y) {
    return x >= p.left && x < p.right && y >= p.top && y < p.bottom;
}
bool InRect(const TILE_RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// Rectangles that merely touch do not intersect. View_EndDrag widens its band by one pixel for
// that reason.
bool Intersect(const TILE_RECT& a, const TILE_RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Unlike the point tests, equal edges count as contained here, so a rectangle contains itself.
bool Contains(const TILE_RECT& outer, const TILE_RECT& in) {
    return in.left >= outer.left && in.right <= outer.right && in.top >= outer.top &&
           in.bottom <= outer.bottom;
}
RECT ToRect(const TILE_RECT& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}
TILE_RECT Empty() {
    return TILE_RECT{0, 0, 0, 0};
}
bool Same(const TILE_RECT& a, const TILE_RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Goes from page units to view pixels under the present scroll position, so the result is stale
// once the view has scrolled.
TILE_RECT ViewBox(const DOCUMENT* d, int page, const TILE_POS& p) {
    int l = 0, t = 0, r = 0, b = 0;
    Doc_PageBoxToView(d, &l, &t, &r, &b, page, p.left, p.top, p.right, p.bottom);
    return TILE_RECT{l, t, r, b};
}

// Piece m of a report tile, else the tile's own place; the page a page graphic
// is shown on replaces its page code.
bool TilePlace(const DOCUMENT* d, const TILE_REF* ref, int piece, int page, TILE_POS* out) {
    // A false result means that no place is known, and out must then not be relied on; callers
    // start from a zeroed record or supply their own.
    if (ref->rhead) return Doc_TilePieceRect(d, piece, out, ref, nullptr);
    const TILE_POS* p = Tile_GetPosPtr(ref);
    if (!p) return false;
    *out = *p;
    if (ref->pageGraphic) out->page = page;
    return true;
}

bool IsSelected(const TILE_LIST* l, int n) {
    for (int i = 0; i < l->selCount; ++i)
        if (l->sel[i] == n) return true;
    return false;
}

// 0 stands for a plain selection and also for none at all, so callers test selCount as well.
// View_MouseDown selects with 1 for a tile's lower handle and 2 for its right one.
int SelMode(const TILE_LIST* l) {
    int mode = 0;
    if (l->selCount > 0) Tile_GetNthSel(l, 1, &mode, nullptr);
    return mode;
}

// The set of tile indexes, bit i for tile i.
struct SEL_SET {
    // Tile n sits in byte n >> 3 at bit n & 7, so tile 19 is bit 3 of byte 2. Bit 0 stays unused,
    // as tiles count from 1, and numbers past the array are ignored.
    uint8_t bits[VIEW_SELSET_BYTES];
    int count;
    void Clear() {
        std::memset(bits, 0, sizeof bits);
        count = 0;
    }
    bool Has(int n) const {
        return n > 0 && n < VIEW_SELSET_BYTES * 8 && (bits[n >> 3] >> (n & 7)) & 1;
    }
    void Set(int n, bool on) {
        // Leaving when the bit already has the wanted state keeps count equal to the number of set
        // bits, and it makes the flip below correct.
        if (n <= 0 || n >= VIEW_SELSET_BYTES * 8 || Has(n) == on) return;
        bits[n >> 3] = uint8_t(bits[n >> 3] ^ (1u << (n & 7)));
        count += on ? 1 : -1;
    }
};

// At least one pixel, so that a handle stays reachable even when the system metric is 0.
int HotW() {
    return std::max(1, int(GDIx_nHotFrameWd));
}
int HotH() {
    return std::max(1, int(GDIx_nHotFrameHt));
}

void SetScrollDir(DOCUMENT* d, int dir) {
    // Replaces the direction bits and leaves the other flags alone: direction 3 is stored as 3 <<
    // 2 = 12.
    d->drag.flags = uint16_t((d->drag.flags & ~kScrollMask) | (uint16_t(dir) << kScrollShift));
}
int ScrollDir(const DOCUMENT* d) {
    return (d->drag.flags & kScrollMask) >> kScrollShift;
}

// Scrolls one line in the stored automatic-scroll direction and clears it.
bool ScrollPending(DOCUMENT* d) {
    const int dir = ScrollDir(d);
    if (!dir) return false;
    // Directions are 1 up, 2 down, 3 right and 4 left. The horizontal bar uses the same line
    // codes, with line down meaning right.
    static const uint32_t kMsg[5] = {0, VIEW_WM_VSCROLL, VIEW_WM_VSCROLL, VIEW_WM_HSCROLL,
                                     VIEW_WM_HSCROLL};
    static const int kCode[5] = {0, pui::kSbLineUp, pui::kSbLineDown, pui::kSbLineDown,
                                 pui::kSbLineUp};
    View_OnScroll(d, kMsg[dir], kCode[dir], 0);
    SetScrollDir(d, 0);
    // Tells the trackers that the view has moved, so that they report an empty previous rectangle:
    // the old one no longer matches the screen.
    d->drag.flags |= kScrolled;
    return true;
}

// The point is filled in even when the result is false; without pages it is all zeros.
bool PointToPage(const DOCUMENT* d, int x, int y, VIEW_PAGE_POINT* p) {
    int page = 0, px = 0, py = 0;
    const bool on = d->pageCount > 0 && Doc_ViewPointToPage(d, &page, &px, &py, x, y);
    *p = VIEW_PAGE_POINT{page, px, py};
    return on;
}

// One pixel in size, because a rectangle of no size would intersect nothing.
TILE_RECT PointRect(int x, int y) {
    return TILE_RECT{x, y, x + 1, y + 1};
}

// The answer position under a page point of a hit tile: for a grid the
// question cell under it (0 none); for a question 2 on the Other box of a
// checkbox scale, else 1; 0 for other tiles.
int AnswerHit(const TILE_REF* ref, const VIEW_PAGE_POINT& pt) {
    const int k = Tile_GetKind(ref);
    if (k == TILE_KIND_GRID) {
        int cell = 0, row = 0, col = 0;
        // A hit in the grid outside its question cells can give a negative cell, which is turned
        // into 0 for none.
        return Grid_TileHitTest(ref, pt.page, pt.x, pt.y, &cell, &row, &col) ? std::max(cell, 0)
                                                                             : 0;
    }
    if (k != TILE_KIND_QST && k != TILE_KIND_QST_BOXES) return 0;
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), Tile_GetQstNum(ref));
    if (sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) && ref->ans) {
        TILE_POS pos{};
        Tile_GetPos(ref, &pos);
        // The answer area is relative to the tile, so the tile's own left and top are added to
        // reach page units, in which the point is given.
        const RECT area = Qst_AnsAreaRect(ref);
        RECT box{};
        Qst_GetAnsBoxRect(ref, &box, ANS_BOX_EXTRA, pos.left + area.left, pos.top + area.top);
        // A box without width means that there is none to hit, and the answer is then the plain 1.
        if (box.right > box.left && pt.x >= box.left && pt.x < box.right && pt.y >= box.top &&
            pt.y < box.bottom)
            return 2;
    }
    return 1;
}

} // namespace

// ---- helpers of the view ----

int Doc_UsesGuides(const DOC_LIST* l) {
    return Proj_ShowGuides(l) ? 1 : 0;
}

int Doc_UsesDocGrid(const DOC_LIST* l) {
    return Proj_ShowSnapGrid(l) ? 1 : 0;
}

// Nonzero takes the width zone away in View_TileAllows; a missing tile or record reads as 0. The
// height version below works the same way.
int Tile_IsSmallWidth(const TILE_REF* ref) {
    return ref && Tile_RefRcd(ref) ? Tile_GetNarrow(ref) : 0;
}
int Tile_IsSmallHeight(const TILE_REF* ref) {
    return ref && Tile_RefRcd(ref) ? Tile_GetLow(ref) : 0;
}

// Text and lines size along their direction only; pictures and boxes both.
bool Gra_CanSizeWidth(const TILE_REF* ref) {
    // Anything that is not a page graphic is answered with true, since the rule concerns graphics
    // alone and View_TileAllows applies its other tests separately.
    if (!ref || !ref->pageGraphic) return true;
    const int k = Gfx_Kind(&ref->pageGraphic->graphic);
    if (k == GFX_TEXT || k == GFX_LINE) return !Tile_IsVerticalGraphic(ref);
    return true;
}
bool Gra_CanSizeHeight(const TILE_REF* ref) {
    if (!ref || !ref->pageGraphic) return true;
    const int k = Gfx_Kind(&ref->pageGraphic->graphic);
    if (k == GFX_TEXT || k == GFX_LINE) return Tile_IsVerticalGraphic(ref) != 0;
    return true;
}

// Decides whether tile n offers a handle zone. Moving belongs to the one tile that
// Tile_CalcSelBlock names for the whole selection, while sizing needs exactly one tile, plainly
// selected, whose size in that direction may change.
bool View_TileAllows(DOCUMENT* d, TILE_REF* ref, int n, int zone) {
    TILE_LIST* l = CurList(d);
    if (!l || !ref) return false;
    if (zone == VIEW_ZONE_MOVE) return Tile_CalcSelBlock(l, nullptr, DocNum(d)) == n;
    if (l->selCount != 1 || SelMode(l) != 0) return false;
    if (zone == VIEW_ZONE_WIDTH)
        return !Tile_IsSmallWidth(ref) && (!ref->pageGraphic || Gra_CanSizeWidth(ref));
    if (zone == VIEW_ZONE_HEIGHT)
        return !Tile_IsSmallHeight(ref) && (!ref->pageGraphic || Gra_CanSizeHeight(ref));
    return false;
}

void Doc_PagePosToViewSpace(const DOCUMENT* d, int page, int x, int y, int* vx, int* vy) {
    Doc_PagePointToView2(d, vx, vy, page, x, y);
}

// The rectangle is in page units, so compare it with a page point and not with the pointer. False
// for a document that is no paged survey or a page that has no such band; out may be null.
bool Doc_EmptyPageMarkRect(DOCUMENT* d, int page, TILE_RECT* out) {
    DOCRECT r{};
    if (!Doc_IsPagedSurvey(d) || !WebPage_InsertBand(d, nullptr, page, &r, nullptr)) return false;
    if (out) *out = TILE_RECT{r.left, r.top, r.right, r.bottom};
    return true;
}

// ---- finding tiles ----

int View_FindTileAt(DOCUMENT* d, int body, int selOnly, int page, int x, int y, int* piece) {
    // Tiles are searched in list order and the first match wins. The point is in page units, and
    // selOnly limits the search to selected tiles without changing that order.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcFindTileAt)) return 0;
    if (!d) return Fail(u, kSrcFindTileAt, 0xD003), 0;
    if (piece) *piece = 0;
    TILE_LIST* l = body ? d->body : d->pageGraphics;
    if (!l) return 0;
    for (int n = 1; n <= l->count; ++n) {
        const void* rcd = l->tiles[n - 1].rcd;
        if (selOnly && !IsSelected(l, n)) continue;
        if (const TILE_POS* p = PosOf(rcd)) {
            // A body tile lies on one page, whereas a page graphic's page field can be a code that
            // covers several, so it has to be asked through IsTileOnPage.
            const bool onPage = body ? p->page == page : IsTileOnPage(p->page, page) != 0;
            if (onPage && Inside(*p, x, y)) return n;
            continue;
        }
        TILE_REF ref;
        if (!Tile_GetRef(l, &ref, n, Qst_ProjectStore()) || !ref.rhead) continue;
        const int pieces = Doc_TileColumnSpan(d, &ref);
        // The count names the last piece, not how many there are, so the loop includes it; piece 0
        // is the first.
        for (int m = 0; m <= pieces; ++m) {
            TILE_POS p{};
            if (Doc_TilePieceRect(d, m, &p, &ref, nullptr) && p.page == page && Inside(p, x, y)) {
                if (piece) *piece = m;
                return n;
            }
        }
    }
    return 0;
}

// ---- hit test ----

int View_HitTest(DOCUMENT* d, int x, int y, int* tileOut, int* ansHit, int* pieceOut,
                 VIEW_PAGE_POINT* posOut) {
    // Returns 0 outside the view or on an error, 1 beside the pages, 2 on a blank part of a page,
    // 3 on a tile, 4 to 6 on its move, width and height zones, 8 and 9 on the right and lower
    // handle, 10 on an anchor point, 11 on an empty page's mark and 12 to 14 on the web page
    // cells.
    MORVELL_UTIL* u = Util();
    // The outputs are cleared before any early return, so a caller can read them whatever the
    // result is.
    if (tileOut) *tileOut = 0;
    if (ansHit) *ansHit = 0;
    if (pieceOut) *pieceOut = 0;
    if (Refuse(u, kSrcHitTest)) return 0;
    if (!d) return Fail(u, kSrcHitTest, 0xD003), 0;
    if (Missing(d)) return Fail(u, kSrcHitTest, 0xD011), 0;
    if (!(d->viewFlags & kViewShown)) return 0;
    if (x < d->viewRect[0] || x >= d->viewRect[2] || y < d->viewRect[1] || y >= d->viewRect[3])
        return 0;
    // The tile places are about to be recomputed, so no tile is searched for in them and the point
    // counts as lying beside the pages.
    if (ReportWaits(d)) return 1;
    VIEW_PAGE_POINT pt{};
    const bool onPage = PointToPage(d, x, y, &pt);
    // Handed out before the page test, so the caller gets the point even when it lies on no page.
    if (posOut) *posOut = pt;
    if (!onPage) return 1;
    int code = 2;
    // Thumbnails and the preview know pages but no tiles, so the search ends at the page.
    if (d->zoom == kZoomThumbnails || d->viewMode == VIEW_MODE_PREVIEW) return code;
    TILE_LIST* l = CurList(d);
    const bool pageGraphics = d->viewMode == VIEW_MODE_PAGE_GRAPHICS;
    const int doc = DocNum(d);
    // The codes 11 to 14 are provisional: if a tile is found at the same point further down, its
    // code replaces them.
    if (d->viewMode == VIEW_MODE_TILES && Doc_IsPagedSurvey(d)) {
        TILE_RECT mark{};
        if (Doc_EmptyPageMarkRect(d, pt.page, &mark) && InRect(mark, pt.x, pt.y)) {
            code = 11;
        } else if (const PAGE_LIST* pl = Doc_GetPageList(d)) {
            RECT frame{};
            for (int c = 0; c < 3; ++c) {
                const uint8_t* cell = PageList_GetPageCell(pl, pt.page, c);
                if (!cell) continue;
                if (c == 0) {
                    // The cells lie in the page's web frame.
                    PRINTPAINT p;
                    HDC dc = nullptr;
                    u->m_HdcTrack.Get(nullptr, &dc);
                    Paint_InitForDoc(d, dc, &p, nullptr);
                    Paint_SetPage(d, &p, pt.page, 0);
                    Paint_WebFrameRect(d, &p, -1, &frame, nullptr, nullptr, nullptr, nullptr);
                    p.EndJob();
                    u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 0);
                }
                int32_t v[4];
                // A cell begins with four 32-bit edges relative to the frame. They are copied out
                // because a byte pointer gives no promise of alignment.
                std::memcpy(v, cell, sizeof v);
                const TILE_RECT r{frame.left + v[0], frame.top + v[1], frame.left + v[2],
                                  frame.top + v[3]};
                if (InRect(r, pt.x, pt.y)) {
                    code = 12 + c;
                    break;
                }
            }
        }
    }
    if (!l) return code;
    int piece = 0;
    // Selected tiles are searched before the others, so that their handle zones stay reachable
    // where an unselected tile overlaps them.
    int n = View_FindTileAt(d, !pageGraphics, 1, pt.page, pt.x, pt.y, &piece);
    if (Pending(u)) return Leave(u, kSrcHitTest), 0;
    if (n) {
        code = 3;
        if (tileOut) *tileOut = n;
        if (pieceOut) *pieceOut = piece;
        TILE_REF ref;
        // Zones exist on the first piece only, and not in entry mode, where a hit serves the
        // answers.
        if (piece == 0 && d->viewMode != VIEW_MODE_ENTRY &&
            Tile_GetRef(l, &ref, n, Qst_ProjectStore())) {
            TILE_POS p{};
            if (TilePlace(d, &ref, 0, pt.page, &p)) {
                const TILE_RECT r = ViewBox(d, p.page, p);
                // The move corner is twice as large as the edge zones and is tested first, so on a
                // very small tile moving wins over sizing. With a hot width of 4 it reaches 8
                // pixels in from the left edge.
                if (View_TileAllows(d, &ref, n, VIEW_ZONE_MOVE) && x <= r.left + 2 * HotW() &&
                    y <= r.top + 2 * HotH())
                    code = 4;
                else if (View_TileAllows(d, &ref, n, VIEW_ZONE_WIDTH) && x >= r.right - HotW())
                    code = 5;
                else if (View_TileAllows(d, &ref, n, VIEW_ZONE_HEIGHT) && y >= r.bottom - HotH())
                    code = 6;
            }
            // A press on a zone is meant for the tile and not for an answer, so the answer
            // position is looked up for code 3 alone.
            if (ansHit && code == 3) *ansHit = AnswerHit(&ref, pt);
        }
        return Leave(u, kSrcHitTest) ? 0 : code;
    }
    // The anchor point of the one plainly selected page graphic.
    if (pageGraphics && l->selCount == 1 && SelMode(l) == 0) {
        const int g = l->sel[0];
        const auto* pg = static_cast<const TILE_PAGE_GRAPHIC*>(RcdOf(l, g));
        if (pg && Tile_RcdKind(pg) == TILE_KIND_PAGE_GRAPHIC && pg->anchor) {
            TILE_ANCHOR_AT at;
            Tile_GetAnchorAt(pg->anchor, &at);
            // A graphic shown on several pages has no page number of its own, so its anchor is
            // looked for on the page under the pointer.
            const int page = pg->pos.page > 0 ? pg->pos.page : pt.page;
            int ax = 0, ay = 0;
            // The anchor point is stored relative to the graphic's top left corner; adding the two
            // gives a page position, which is then turned into view pixels for the comparison.
            Doc_PagePointToView2(d, &ax, &ay, page, pg->pos.left + at.pointX,
                                 pg->pos.top + at.pointY);
            // The distance counts in both directions, so a hot width of 4 makes the target nine
            // pixels wide.
            if (std::abs(x - ax) <= HotW() && std::abs(y - ay) <= HotH()) {
                if (tileOut) *tileOut = g;
                return 10;
            }
        }
    }
    // Every tile in order: the handles of tiles beside the point, the tile
    // itself.
    const int hw = HotW(), hh = HotH();
    // Handle reach in page units, which is pixels times units per pixel: a hot width of 4 at 15
    // units per pixel gives 120. The divisors are held at 1 or more so that the reach cannot
    // vanish.
    const int xt = 2 * hw * std::max<int>(1, d->xDiv), yt = 2 * hh * std::max<int>(1, d->yDiv);
    for (int i = 1; i <= l->count; ++i) {
        const void* rcd = l->tiles[i - 1].rcd;
        const TILE_POS* p = PosOf(rcd);
        if (p) {
            // Page graphics have no handles beside them and are left to the search at the end.
            if (pageGraphics || p->page != pt.page) continue;
            // A cheap first test that drops tiles too far away even for their handles, which lie
            // right of and below the tile, before the costlier reference is fetched.
            if (pt.x < p->left || pt.y < p->top || pt.x >= p->right + xt || pt.y >= p->bottom + yt)
                continue;
        }
        TILE_REF ref;
        if (!Tile_GetRef(l, &ref, i, Qst_ProjectStore())) continue;
        TILE_RECT g{};
        // Handle rectangles are in view pixels and are compared with x and y, while the tile
        // itself is compared with the page point. The handles come first, as they may lie over the
        // tile's edge.
        if (Tile_GetGripRect(&ref, 2, doc, &g) && InRect(g, x, y)) {
            if (tileOut) *tileOut = i;
            return Leave(u, kSrcHitTest) ? 0 : 8;
        }
        if (Tile_GetGripRect(&ref, 1, doc, &g) && InRect(g, x, y)) {
            if (tileOut) *tileOut = i;
            return Leave(u, kSrcHitTest) ? 0 : 9;
        }
        if (ref.rhead) continue; // pieces were searched above
        if (p && Inside(*p, pt.x, pt.y)) {
            if (tileOut) *tileOut = i;
            if (ansHit) *ansHit = AnswerHit(&ref, pt);
            return Leave(u, kSrcHitTest) ? 0 : 3;
        }
    }
    if (pageGraphics) {
        // No selected graphic was hit, so the unselected ones are searched now; piece numbers have
        // no meaning for them.
        n = View_FindTileAt(d, 0, 0, pt.page, pt.x, pt.y, &piece);
        if (n) {
            if (tileOut) *tileOut = n;
            code = 3;
        }
    } else {
        // Finds the report figures that the loop above skipped, and with them the piece that was
        // hit.
        n = View_FindTileAt(d, 1, 0, pt.page, pt.x, pt.y, &piece);
        if (n) {
            if (tileOut) *tileOut = n;
            if (pieceOut) *pieceOut = piece;
            code = 3;
        }
    }
    return Leave(u, kSrcHitTest) ? 0 : code;
}

// ---- selection ----

bool View_ApplySelSet(DOCUMENT* d, const uint8_t* set, int count) {
    // Makes the selection equal to the set and returns true only if something changed, so the
    // caller can save a repaint. The count must be the number of set bits, since the comparison
    // relies on it.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcApplySelSet)) return false;
    if (!d || !set) return Fail(u, kSrcApplySelSet, d ? 0xD001 : 0xD003), false;
    TILE_LIST* l = CurList(d);
    if (!l) return false;
    auto has = [&](int n) {
        return n > 0 && n < VIEW_SELSET_BYTES * 8 && ((set[n >> 3] >> (n & 7)) & 1);
    };
    // With equal counts it is enough that each selected tile is in the set. A selection on a
    // handle is replaced even when the numbers agree, because its mode differs.
    bool differ = count != l->selCount || Tile_IsHandleSel(l);
    for (int i = 0; !differ && i < l->selCount; ++i)
        differ = !has(l->sel[i]);
    if (!differ) return false;
    Tile_ClearSel(l, DocNum(d));
    // Selecting in list order gives an ascending selection, whatever order the tiles were clicked
    // in. Numbers beyond the list are passed over.
    for (int n = 1; n <= l->count; ++n)
        if (has(n)) Tile_Select(l, n, 0, DocNum(d));
    return !Leave(u, kSrcApplySelSet);
}

// Clears the automatic type of the first selected tile. View_MouseDown returns 11 and starts no
// drag while that type is set, so a later press can drag the tile once it is gone.
void View_ClearSelAutoType(DOCUMENT* d) {
    if (!d) return;
    TILE_LIST* l = CurList(d);
    if (!l || l->selCount < 1) return;
    TILE_REF ref;
    if (!Tile_GetRef(l, &ref, l->sel[0], Qst_ProjectStore())) return;
    if (Tile_ReadAutoType(&ref)) {
        Tile_SetAutoType(&ref, 0);
        Proj_SetChanged(4);
        View_InvalidateDoc(d, DocNum(d), nullptr);
    }
}

// ---- mouse down ----

int View_MouseDown(DOCUMENT* d, int x, int y, uint32_t keys, RECT* rectOut, int anchorFlag) {
    // Returns 0 when nothing is to be tracked, 11 when an automatic type prevents the drag, and
    // otherwise the mode that is now stored in d->drag. The rectangle handed back is the first one
    // of the drag, in view pixels.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcMouseDown)) return 0;
    if (!d) return Fail(u, kSrcMouseDown, 0xD003), 0;
    if (!rectOut) return Fail(u, kSrcMouseDown, 0xD001), 0;
    DOC_DRAG& g = d->drag;
    // Clears everything an earlier drag left behind. The flags matter most: a leftover resized bit
    // would keep the next resize from getting its undo step.
    g = DOC_DRAG{};
    g.resizePage = kNoPage;
    *rectOut = RECT{};
    TILE_LIST* l = CurList(d);
    const int doc = DocNum(d);
    int tile = 0, piece = 0, hit;
    VIEW_PAGE_POINT pt{};
    if (anchorFlag) {
        // Started without the pointer being on the anchor: the hit is taken as given and the first
        // selected graphic is used.
        hit = 10;
        tile = l && l->selCount > 0 ? l->sel[0] : 0;
        PointToPage(d, x, y, &pt);
    } else {
        if (ReportWaits(d)) return 0;
        hit = View_HitTest(d, x, y, &tile, nullptr, &piece, &pt);
        if (Pending(u)) return Leave(u, kSrcMouseDown), 0;
    }
    bool selectionClick = false;
    if (d->zoom == kZoomThumbnails) {
        // In the thumbnail view a press changes the current page; pressing the current one again
        // repaints nothing.
        if (hit == 2 && pt.page != d->thumbPage) {
            const int old = d->thumbPage;
            d->thumbPage = int16_t(pt.page);
            // Both the page losing the mark and the page gaining it are repainted; a page number
            // below 1 stands for none.
            for (int p : {old, pt.page}) {
                if (p < 1) continue;
                TILE_RECT r{};
                Doc_PageRectToView(d, &r, p, -300, -300, d->paperWidth + 300, d->paperHeight + 300);
                const DOC_VIEW_RECT v{r.left, r.top, r.right, r.bottom};
                View_InvalidateDocRect(d, nullptr, &v);
            }
        }
    } else {
        const bool tiles = d->viewMode == VIEW_MODE_TILES;
        if (hit == 11 && d->body) {
            Tile_ClearSel(d->body, doc);
            // The page itself is selected in place of any tile. Setting selectionClick keeps a
            // band from starting, whose end would replace this selection.
            Tile_SelectPage(d->body, pt.page, doc);
            View_InvalidateDoc(d, doc, nullptr);
            selectionClick = true;
        } else if (hit >= 12 && hit <= 14 && d->body) {
            Tile_ClearSel(d->body, doc);
            View_InvalidateDoc(d, doc, nullptr);
        } else if (tiles && d->body && Tile_IsPageSelected(d->body)) {
            // A selected page and selected tiles exclude each other, so a press anywhere else
            // first drops the page.
            Tile_ClearSel(d->body, doc);
            View_InvalidateDoc(d, doc, nullptr);
        }
        // A report body holds one selected tile at a time, so Ctrl and Shift are ignored there and
        // the press is treated as a plain one.
        const bool rptBody = Doc_Kind(d) == DOC_RPT && tiles;
        if ((hit == 8 || hit == 9) && l && tile) {
            Tile_ClearSel(l, doc);
            Tile_Select(l, tile, hit == 8 ? 2 : 1, doc);
            selectionClick = true;
        } else if (!rptBody && l && tile && hit >= 3 && hit <= 6 &&
                   (keys & (pui::kMkControl | pui::kMkShift))) {
            SEL_SET set;
            set.Clear();
            if (keys & pui::kMkControl) {
                // Ctrl toggles: with 2 and 5 selected, pressing 5 leaves 2, and pressing 7 gives
                // 2, 5 and 7. A handle selection is not carried over, as it marks a place and not
                // a tile.
                if (!Tile_IsHandleSel(l))
                    for (int i = 0; i < l->selCount; ++i)
                        set.Set(l->sel[i], true);
                set.Set(tile, !set.Has(tile));
            } else {
                int first = 0, last = 0;
                if (tiles && Doc_Kind(d) == DOC_QSTNR && l->selCount > 0 && !Tile_IsHandleSel(l) &&
                    Tile_GetSelRange(l, &first, &last) && first > 0) {
                    // Shift extends a questionnaire's range from its far end: with 3 to 5
                    // selected, pressing 8 gives 3 to 8, pressing 1 gives 1 to 5, and pressing 4
                    // shortens it to 3 to 4.
                    const int a = tile < first ? tile : first;
                    const int b = tile < first ? last : tile;
                    for (int i = a; i <= b; ++i)
                        set.Set(i, true);
                } else {
                    // Without a range to extend, Shift adds the tile to what is selected.
                    if (!Tile_IsHandleSel(l))
                        for (int i = 0; i < l->selCount; ++i)
                            set.Set(l->sel[i], true);
                    set.Set(tile, true);
                }
            }
            View_ApplySelSet(d, set.bits, set.count);
            View_InvalidateDoc(d, doc, nullptr);
            selectionClick = true;
        } else if (l && tile && (hit == 3 || hit == 4 || hit == 5 || hit == 6 || hit == 10) &&
                   !(Locked(d) && hit != 3)) {
            // A document that Lock Changes keeps starts no move or resize:
            // the press selects as a plain click does.
            TILE_REF ref;
            if (!Tile_GetRef(l, &ref, tile, Qst_ProjectStore())) return Leave(u, kSrcMouseDown), 0;
            // A tile still marked for updating has a place that may not hold any more, so no drag
            // is started from it.
            if (Tile_GetUpdFlags(&ref)) return Fail(u, kSrcMouseDown, 0xD011), 0;
            TILE_POS p{};
            // If no place is known, an empty box at the pointer stands in for it.
            if (!TilePlace(d, &ref, 0, pt.page, &p)) p = TILE_POS{pt.page, pt.x, pt.y, pt.x, pt.y};
            TILE_RECT r = ViewBox(d, p.page, p);
            int mode = 0;
            if (hit == 4) {
                mode = VIEW_DRAG_MOVE;
                TILE_POS block{};
                // A move drags the outline of the whole selection, so the rectangle of the pressed
                // tile is replaced by that of the block.
                Tile_CalcSelBlock(l, &block, doc);
                const int bp = d->viewMode == VIEW_MODE_PAGE_GRAPHICS ? pt.page : block.page;
                if (block.right > block.left) r = ViewBox(d, bp, block);
                // Distance from the pointer to the corner, added back during tracking so that the
                // outline does not jump: a corner at 100 grabbed at 104 gives -4.
                g.offX = int16_t(r.left - x);
                g.offY = int16_t(r.top - y);
            } else if (hit == 5) {
                mode = VIEW_DRAG_WIDTH;
                g.resizePage = int16_t(p.page);
                // For a resize the offset runs to the edge that is being dragged, not to the top
                // left corner.
                g.offX = int16_t(r.right - x);
            } else if (hit == 6) {
                mode = VIEW_DRAG_HEIGHT;
                g.resizePage = int16_t(p.page);
                g.offY = int16_t(r.bottom - y);
            } else if (hit == 10) {
                if (!ref.pageGraphic || !ref.pageGraphic->anchor)
                    return Fail(u, kSrcMouseDown, 0xD011), 0;
                mode = VIEW_DRAG_ANCHOR;
                TILE_ANCHOR_AT at;
                Tile_GetAnchorAt(ref.pageGraphic->anchor, &at);
                const int dx = std::max<int>(1, d->xDiv), dy = std::max<int>(1, d->yDiv);
                // Page units to pixels, rounded to the nearest: an offset of 100 at 15 units per
                // pixel gives (100 + 7) / 15 = 7.
                const int ax = r.left + (at.pointX + dx / 2) / dx;
                const int ay = r.top + (at.pointY + dy / 2) / dy;
                // Not a box but a line: left and top hold the anchor end, right and bottom the
                // graphic's corner. Right may therefore be smaller than left.
                r = TILE_RECT{ax, ay, r.left, r.top};
                if (anchorFlag) {
                    // Placed from the keyboard: the anchor starts at the pointer.
                    r.left = x;
                    r.top = y;
                } else {
                    g.offX = int16_t(ax - x);
                    g.offY = int16_t(ay - y);
                }
            }
            // No mode has been stored at this point, so the drag record stays inactive.
            if (mode && Tile_ReadAutoType(&ref)) return Leave(u, kSrcMouseDown) ? 0 : 11;
            if (mode) {
                g.mode = mode;
                g.tile = int16_t(tile);
                g.rect = r;
                g.prevRect = r;
                if (mode == VIEW_DRAG_WIDTH || mode == VIEW_DRAG_HEIGHT) {
                    // The area takes in the tile and its handles, since both move when the edge
                    // does.
                    g.area = r;
                    TILE_RECT h{};
                    if (Tile_GetGripRect(&ref, 2, doc, &h))
                        g.area.right = std::max(g.area.right, h.right);
                    if (Tile_GetGripRect(&ref, 1, doc, &h))
                        g.area.bottom = std::max(g.area.bottom, h.bottom);
                    HDC dc = nullptr;
                    u->m_HdcTrack.Get(nullptr, &dc);
                    PRINTPAINT painter;
                    Paint_InitForDoc(d, dc, &painter, nullptr);
                    int32_t first = 0, second = 0;
                    // The limits depend on how the content is laid out, so they are measured with
                    // a painter set up for this document and the screen's device context.
                    Tile_GetDragLimits(&ref, &painter, doc, mode == VIEW_DRAG_HEIGHT, &first,
                                       &second);
                    painter.EndJob();
                    u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 0);
                    const bool vertical = mode == VIEW_DRAG_HEIGHT;
                    const int32_t origin = vertical ? p.top : p.left;
                    // Vertically a body tile's first limit is a bottom.
                    g.minPos = vertical && !ref.pageGraphic ? first : origin + first;
                    // The edge position that the content would take by itself; View_SnapPoint
                    // turns a drag close to it into an automatic size.
                    g.naturalPos = second;
                }
                *rectOut = ToRect(r);
                return Leave(u, kSrcMouseDown) ? 0 : mode;
            }
        }
    }
    if (Pending(u)) return Leave(u, kSrcMouseDown), 0;
    // A plain press on a tile also ends up here. The tile is selected when the button goes up, as
    // a band of one pixel, by the same code that handles a dragged band.
    if (!selectionClick && hit != 0 && d->viewMode != VIEW_MODE_PREVIEW && !ReportWaits(d)) {
        g.mode = VIEW_DRAG_BAND_MODE;
        // The band's ends are kept as page positions, so they stay on the same spot of the page
        // when the view scrolls under them.
        g.bandStart[0] = g.bandEnd[0] = pt.page;
        g.bandStart[1] = g.bandEnd[1] = pt.x;
        g.bandStart[2] = g.bandEnd[2] = pt.y;
        g.rect = g.prevRect = PointRect(x, y);
        *rectOut = ToRect(g.rect);
        return VIEW_DRAG_BAND_MODE;
    }
    return 0;
}

// ---- snapping ----

void View_SnapPoint(DOCUMENT* d, TILE_REF* ref, int maxX, int maxY, int32_t* x, int32_t* y) {
    // Works in page units and changes x and y in place. The order of precedence is automatic size,
    // then margins and column edges, then guides, then the pitch. An axis that the drag mode does
    // not move is left as it came.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcSnapPoint)) return;
    if (!d) return Report(u, kSrcSnapPoint, 0xD003);
    if (!x || !y) return Report(u, kSrcSnapPoint, 0xD001);
    const int mode = d->drag.mode;
    const int kind = Doc_Kind(d);
    // Moving body tiles looks for an insertion point and not for a position, so a call in that
    // state is reported as an error.
    if (!mode || d->viewMode == VIEW_MODE_PREVIEW || (kind != DOC_QSTNR && kind != DOC_RPT) ||
        (mode == VIEW_DRAG_MOVE && d->viewMode == VIEW_MODE_TILES))
        return Report(u, kSrcSnapPoint, 0xD011);
    DOC_LIST* l = Docs();
    const bool grid = Doc_UsesDocGrid(l) && d->snapGrid > 0;
    const INTL_SETTINGS* intl = Intl_Current();
    const bool metric = intl && !(intl->numberWord & INTL_INCHES);
    // The pitch is in thousandths of a page unit, which keeps a spacing such as 56.693 exact over
    // many steps.
    const int64_t pitch = grid ? d->snapGrid : metric ? 56693 : 45000;
    // With a grid the tolerance is half a pitch: 90000 gives 45 units. Without one the pitch is
    // fine, and the tolerance covers two steps: 45000 gives 90.
    const int32_t tol = int32_t(pitch / (grid ? 2000 : 500));
    bool doY = mode == VIEW_DRAG_MOVE || mode == VIEW_DRAG_HEIGHT || mode == VIEW_DRAG_ANCHOR;
    bool doX = mode == VIEW_DRAG_MOVE || mode == VIEW_DRAG_WIDTH || mode == VIEW_DRAG_ANCHOR;
    // Keeps a dragged graphic on the page, though it may pass the right edge by 2880 units. An
    // anchor is only clamped and returns, because it follows the pointer without snapping.
    if (mode == VIEW_DRAG_MOVE || mode == VIEW_DRAG_ANCHOR) {
        *x = std::clamp<int32_t>(*x, 0, maxX + 2880);
        *y = std::clamp<int32_t>(*y, 0, std::max(0, maxY));
        if (mode == VIEW_DRAG_ANCHOR) return;
    }
    if ((mode == VIEW_DRAG_WIDTH || mode == VIEW_DRAG_HEIGHT) && d->drag.naturalPos > 0) {
        int32_t& v = mode == VIEW_DRAG_HEIGHT ? *y : *x;
        const int32_t top = mode == VIEW_DRAG_HEIGHT ? maxY + 720 : maxX + 2880;
        // The lower limit is applied first and the upper one last, so the upper one holds if the
        // two ever conflict.
        v = std::min(std::max(v, d->drag.minPos), top);
        if (std::abs(v - d->drag.naturalPos) <= tol) {
            const bool body = ref && !ref->pageGraphic;
            // The caller receives the automatic mark in place of a position, so the tile's right
            // edge is set to the natural place here.
            if (body && mode == VIEW_DRAG_WIDTH && ref->qhead)
                ref->qhead->pos.right = d->drag.naturalPos;
            if (body && mode == VIEW_DRAG_WIDTH && ref->rhead)
                if (const int32_t* lp = Fig_GetLayoutPos(ref))
                    Fig_SetLayoutWidth(ref, std::clamp(d->drag.naturalPos - lp[1], 1, 32767));
            // Body tiles can store an automatic size; a page graphic gets the natural position as
            // an ordinary number.
            v = body ? kAuto : d->drag.naturalPos;
            return;
        }
    }
    if (doY) {
        // A drag near the top or bottom margin lands exactly on it. Clearing doY then keeps the
        // guides and the pitch from moving it off again.
        const int32_t top = d->margin[2], bottom = d->paperHeight - d->margin[3];
        if (std::abs(*y - top) <= tol) {
            *y = top;
            doY = false;
        } else if (std::abs(*y - bottom) <= tol) {
            *y = bottom;
            doY = false;
        }
    }
    if (doX && ref) {
        // A report figure's page is the one its layout starts on.
        int page = 1;
        if (ref->rhead) {
            const int32_t* lp = Fig_GetLayoutPos(ref);
            page = lp ? lp[0] : 1;
        } else if (const TILE_POS* p = Tile_GetPosPtr(ref)) {
            page = p->page;
        }
        // A page graphic's code for several pages is no page number, so the page it is being
        // dragged over is used, or the first one.
        if (ref->pageGraphic && page < 1) page = d->drag.drop[0] > 0 ? d->drag.drop[0] : 1;
        int32_t left = 0, right = 0;
        if (Fmt_GetColumnSpan(d, 0, page, 0, &left, &right) == 0) {
            if (std::abs(*x - left) <= tol) {
                *x = left;
                doX = false;
            } else if (std::abs(*x - right) <= tol) {
                *x = right;
                doX = false;
            }
        } else {
            // Having no columns on that page is no failure of the drag: the error is taken back
            // and the snapping goes on without them.
            u->ErrStat_Clear(1);
        }
    }
    auto toPitch = [&](int32_t v) {
        // Rounds to the nearest step, away from zero for halves, in 64 bits because the value is
        // multiplied by 2000. At a pitch of 45000, 100 becomes step 2 and so 90.
        const int64_t k = (int64_t(v) * 1000 * 2 + (v >= 0 ? pitch : -pitch)) / (2 * pitch);
        const int64_t t = k * pitch;
        return int32_t((t + (t >= 0 ? 500 : -500)) / 1000);
    };
    auto snapAxis = [&](int32_t* v, const int16_t* guides) {
        // The guide list ends at its first value that is not positive, or after 20. The first
        // guide within the tolerance is taken, even if a later one is nearer.
        if (Doc_UsesGuides(l))
            for (int i = 0; i < 20 && guides[i] > 0; ++i)
                if (std::abs(*v - guides[i]) <= tol) {
                    *v = guides[i];
                    return;
                }
        *v = toPitch(*v);
    };
    if (doY) snapAxis(y, d->hGuides);
    if (doX) snapAxis(x, d->vGuides);
    Leave(u, kSrcSnapPoint);
}

// ---- tracking ----

bool View_CheckAutoScroll(DOCUMENT* d, int x, int y, RECT* rect, RECT* marker) {
    // Decides only whether to scroll and where to; the scroll is made by the next tracking call.
    // True means that a direction was stored and that rect and marker hold the outlines as last
    // reported.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcAutoScroll)) return false;
    if (!d) return Fail(u, kSrcAutoScroll, 0xD003), false;
    if (!rect || !marker) return Fail(u, kSrcAutoScroll, 0xD001), false;
    DOC_DRAG& g = d->drag;
    if (!g.mode) return false;
    const int l = d->viewRect[0], t = d->viewRect[1], r = d->viewRect[2], b = d->viewRect[3];
    // The border pixels count as outside, so scrolling can start even when the pointer cannot
    // leave the view, as at the edge of the screen.
    auto in = [&](int px, int py) { return px > l && px < r - 1 && py > t && py < b - 1; };
    const int dx = x + g.offX, dy = y + g.offY;
    int dir = 0;
    if (!in(x, y) || !in(dx, dy)) {
        // The pointer and the dragged corner are looked at together, so either one reaching an
        // edge is enough.
        const int ty = std::min(y, dy), by = std::max(y, dy), rx = std::max(x, dx),
                  lx = std::min(x, dx);
        // Up and down are tested before right and left, so in a corner of the view it scrolls
        // vertically.
        if (ty <= t)
            dir = 1;
        else if (by >= b - 1)
            dir = 2;
        else if (rx >= r - 1)
            dir = 3;
        else if (lx <= l)
            dir = 4;
    }
    SetScrollDir(d, dir);
    if (!dir) return false;
    *rect = ToRect(g.rect);
    *marker = ToRect(g.marker);
    // The outlines have been handed to the caller, so the record no longer counts them as shown.
    g.prevRect = Empty();
    g.prevMarker = Empty();
    return true;
}

// Hands out the last outline and marker when a drag is over. It reads d->drag and empties just the
// previous rectangles, leaving the mode and the drop place for View_EndDrag.
void View_EndDragRects(DOCUMENT* d, RECT* rect, RECT* marker) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcEndDragRects)) return;
    if (!d) return Report(u, kSrcEndDragRects, 0xD003);
    if (!rect || !marker) return Report(u, kSrcEndDragRects, 0xD001);
    *rect = ToRect(d->drag.rect);
    *marker = ToRect(d->drag.marker);
    d->drag.prevRect = Empty();
    d->drag.prevMarker = Empty();
}

// Changes the size of the first selected tile while the pointer moves. Returns 1 with the old and
// new rectangles when the outline has changed or the view has scrolled, else 0.
int View_TrackResize(DOCUMENT* d, int x, int y, PRINTPAINT* painter, RECT* prev, RECT* now) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcTrackResize)) return 0;
    if (!d) return Fail(u, kSrcTrackResize, 0xD003), 0;
    if (!prev || !now || !painter) return Fail(u, kSrcTrackResize, 0xD001), 0;
    DOC_DRAG& g = d->drag;
    if (g.mode != VIEW_DRAG_WIDTH && g.mode != VIEW_DRAG_HEIGHT)
        return Fail(u, kSrcTrackResize, 0xD005), 0;
    // The scroll has to come first, because the page origins used below move with it.
    const bool scrolled = ScrollPending(d) || (g.flags & kScrolled);
    g.flags &= uint16_t(~kScrolled);
    const int doc = DocNum(d);
    TILE_LIST* l = CurList(d);
    TILE_REF ref;
    if (!l || l->selCount < 1 || !Tile_GetRef(l, &ref, l->sel[0], Qst_ProjectStore()))
        return Leave(u, kSrcTrackResize), 0;
    const int page = g.resizePage;
    int px = 0, py = 0;
    const int vx = x + g.offX, vy = y + g.offY;
    // Measured on the page where the resize began, even if the pointer is over another one: pixel
    // 160 with the page origin at 10 and 15 units per pixel gives 2250.
    px = (vx - Doc_PageOriginX(d, page)) * std::max<int>(1, d->xDiv);
    py = (vy - Doc_PageOriginY(d, page)) * std::max<int>(1, d->yDiv);
    int pw = 0, ph = 0;
    Doc_GetPageSize(d, &pw, &ph, page, nullptr, nullptr);
    int32_t sx = px, sy = py;
    View_SnapPoint(d, &ref, pw, ph, &sx, &sy);
    if (Pending(u)) return Leave(u, kSrcTrackResize), 0;
    const bool width = g.mode == VIEW_DRAG_WIDTH;
    // The size is stored while tracking, so the undo level is taken before
    // the first change.
    auto beforeChange = [&] {
        // One undo step serves the whole drag. The bit also tells View_EndDrag that a size was
        // stored, even if the drag is then abandoned.
        if (g.flags & kResized) return;
        g.flags |= kResized;
        Undo_Push(Undo_GetStack(), "Tile Resize");
    };
    if (ref.qhead) {
        TILE_QHEAD* h = ref.qhead;
        if (width) {
            // A width is at least 1, while the automatic mark passes unchanged, also through the
            // upper limit below, since it is negative.
            const int w = sx == kAuto ? kAuto : std::max<int>(1, sx - h->pos.left);
            if (w != h->width) {
                beforeChange();
                Tile_SetWidth(&ref, std::min(w, 32767));
                Tile_SetUpdFlags(&ref, 2, 1);
                // A new width can change how the content breaks and so the tile's height, which is
                // why it is laid out again on each step.
                Qst_TileLayout(&ref, painter, d);
                Qst_TileApplySpaceAbove(&ref, d);
            }
        } else {
            int down = kAuto;
            // Dragging the lower edge of a questionnaire tile changes the space above it by the
            // same distance: a space of 200 with the bottom at 900, dragged to 1000, becomes 300.
            // It cannot fall below 0.
            if (sy != kAuto) down = std::max(0, Qst_TileGetSpaceAbove(&ref) + (sy - h->pos.bottom));
            if (down != h->downFromTop) {
                beforeChange();
                Tile_SetDownFromTop(&ref, std::min(down, 32767));
                // No layout runs in this branch, so the bottom edge is set by hand for the outline
                // reported below.
                h->pos.bottom = sy == kAuto ? g.naturalPos : sy;
            }
        }
    } else if (ref.pageGraphic) {
        TILE_PAGE_GRAPHIC* pg = ref.pageGraphic;
        const int k = Gfx_Kind(&pg->graphic);
        bool changed = false;
        // A line has a length only, kept in its width, so dragging a vertical line's lower end
        // changes the width too.
        if (width || k == GFX_LINE) {
            const int v = width ? sx - pg->pos.left : sy - pg->pos.top;
            const int w = std::clamp(v, 1, 32767);
            if (w != pg->width) {
                beforeChange();
                Tile_SetWidth(&ref, w);
                // A picture keeps a size of its own beside the tile's, and both have to agree.
                if (k == GFX_PICTURE) Tile_SetPictWidth(&ref, w);
                changed = true;
            }
        } else {
            const int ht = std::clamp(sy - pg->pos.top, 1, 32767);
            if (ht != pg->graphic.height) {
                beforeChange();
                Tile_SetHeight(&ref, ht);
                if (k == GFX_PICTURE) Tile_SetPictHeight(&ref, ht);
                changed = true;
            }
        }
        if (changed) {
            // The mark is set before the layout, and both steps are left out when the size stayed
            // the same.
            Tile_SetUpdFlags(&ref, 1, 1);
            Fmt_LayoutPageGraphic(&ref, painter, doc);
        }
    } else if (ref.rhead) {
        // A figure is sized by its first piece; it ends on that piece's page.
        TILE_POS first{};
        if (!Doc_TilePieceRect(d, 0, &first, &ref, nullptr)) return Leave(u, kSrcTrackResize), 0;
        if (width) {
            const int w = sx == kAuto ? kAuto : std::max<int>(1, sx - first.left);
            if (w != ref.rhead->width) {
                beforeChange();
                Tile_SetWidth(&ref, std::min(w, 32767));
                Fmt_RelayoutFigureTile(&ref, painter, d);
            }
        } else {
            int down = kAuto;
            // The same rule as for questionnaire tiles, measured from the bottom of the first
            // piece.
            if (sy != kAuto) down = std::max(0, Qst_TileGetSpaceAbove(&ref) + (sy - first.bottom));
            if (down != ref.rhead->downFromTop) {
                beforeChange();
                Tile_SetDownFromTop(&ref, std::min(down, 32767));
                Fig_SetEndBottom(&ref, sy == kAuto ? g.naturalPos : sy);
                Fig_SetEndPage(&ref, first.page);
            }
        }
    } else {
        return Leave(u, kSrcTrackResize), 0;
    }
    if (Pending(u)) return Leave(u, kSrcTrackResize), 0;
    TILE_POS p{};
    // The outline is taken from the tile after its layout and not from the pointer, so it shows
    // what the limits and the snapping really allowed.
    TilePlace(d, &ref, 0, page, &p);
    const TILE_RECT r = ViewBox(d, page, p);
    if (Same(r, g.rect) && !scrolled) return 0;
    *prev = scrolled ? RECT{} : ToRect(g.rect);
    *now = ToRect(r);
    g.prevRect = g.rect;
    g.rect = r;
    return 1;
}

namespace {

// Where body tile n lies on page: a questionnaire tile's place, or the piece
// of a report figure that lies on that page.
struct BODY_PLACE {
    // Gives questionnaire tiles and report figures one common form, so that View_TrackDrag can
    // search insertion points without telling them apart.
    TILE_POS pos;
    int column;
    bool beside, fixedWidth, gripBelow, firstPage, lastPage;
};
bool BodyPlace(const DOCUMENT* d, int n, int page, BODY_PLACE* out) {
    const void* rcd = d->body->tiles[n - 1].rcd;
    if (const TILE_POS* p = PosOf(rcd)) {
        // A questionnaire tile lies on a single page, so for it that page is both the first and
        // the last.
        if (p->page != page) return false;
        // The column sits in bits 13 to 15 of the flags, the beside mark in bit 7, and the mark of
        // a lower handle in bit 3.
        const auto* head = static_cast<const TILE_QHEAD*>(rcd);
        *out = BODY_PLACE{*p,
                          (head->flags >> 13) & 7,
                          (head->flags & 0x80) != 0,
                          head->width != kAuto,
                          (head->flags & (1u << 3)) != 0,
                          true,
                          true};
        return true;
    }
    TILE_REF ref;
    if (!Tile_GetRef(d->body, &ref, n, nullptr) || !ref.rhead || !ref.rhead->layouts) return false;
    const FIG_LAYOUT* l = ref.rhead->layouts;
    // A figure can run over several pages; outside its range there is no place to report.
    if (page < l->startPage || page > l->endPage) return false;
    const int piece = Doc_TilePieceOnPage(d, &ref, page);
    int last = 0;
    TILE_POS p{};
    if (piece < 0 || !Doc_TilePieceRect(d, piece, &p, &ref, &last)) return false;
    const uint32_t f = ref.rhead->flags;
    *out = BODY_PLACE{p,
                      int(l->flags & 7),
                      (f & 0x80) != 0,
                      ref.rhead->width != kAuto,
                      (f & (1u << 3)) != 0,
                      piece == 0,
                      page == l->endPage};
    return true;
}

// The page position (page, x, y) lies below the last tile of the body: on
// a later page, or on the page the tile ends on and under it.
bool BelowLastTile(const DOCUMENT* d, const int32_t at[3]) {
    const TILE_LIST* body = d->body;
    if (!body || body->count < 1) return false;
    const int n = body->count;
    // Walks back from the clicked page to the nearest one that holds part of the last tile. If the
    // tile ends on an earlier page, any height on the clicked page is below it; on the same page
    // the point must lie under its bottom.
    for (int page = at[0]; page >= 1; --page) {
        BODY_PLACE b{};
        if (BodyPlace(d, n, page, &b)) return b.lastPage && (page < at[0] || at[2] > b.pos.bottom);
    }
    return false;
}

} // namespace

int View_TrackDrag(DOCUMENT* d, int x, int y, RECT* prev, RECT* now, RECT* prevMarker,
                   RECT* marker) {
    // Returns 0 when nothing has changed, 1 when the outline is to be redrawn, and 3 when the
    // marker is as well.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcTrackDrag)) return 0;
    if (!d) return Fail(u, kSrcTrackDrag, 0xD003), 0;
    if (!prev || !now || !prevMarker || !marker) return Fail(u, kSrcTrackDrag, 0xD001), 0;
    DOC_DRAG& g = d->drag;
    if (g.mode != VIEW_DRAG_MOVE && g.mode != VIEW_DRAG_BAND_MODE && g.mode != VIEW_DRAG_ANCHOR)
        return Fail(u, kSrcTrackDrag, 0xD005), 0;
    const bool scrolled = ScrollPending(d) || (g.flags & kScrolled);
    g.flags &= uint16_t(~kScrolled);
    *prevMarker = ToRect(g.marker);
    *marker = ToRect(g.marker);
    if (g.mode == VIEW_DRAG_BAND_MODE) {
        // The start is converted anew on each call, so after a scroll the band still begins at the
        // same spot on the page.
        int sx = 0, sy = 0;
        Doc_PagePointToView2(d, &sx, &sy, g.bandStart[0], g.bandStart[1], g.bandStart[2]);
        TILE_RECT r{std::min(sx, x), std::min(sy, y), std::max(sx, x), std::max(sy, y)};
        // Keeps the band at least one pixel wide and high, so that a drag along a straight line
        // stays visible.
        r.right = std::max(r.right, r.left + 1);
        r.bottom = std::max(r.bottom, r.top + 1);
        VIEW_PAGE_POINT pt{};
        PointToPage(d, x, y, &pt);
        // The page is compared too, because the end position can pass to another page while the
        // rectangle stays the same.
        if (!scrolled && pt.page == g.bandEnd[0] && Same(r, g.rect)) return 0;
        g.bandEnd[0] = pt.page;
        g.bandEnd[1] = pt.x;
        g.bandEnd[2] = pt.y;
        *prev = scrolled ? RECT{} : ToRect(g.rect);
        *now = ToRect(r);
        g.prevRect = g.rect;
        g.rect = r;
        return 1;
    }
    // The dragged corner and not the pointer: the offset stored at the press is added back.
    const int vx = x + g.offX, vy = y + g.offY;
    VIEW_PAGE_POINT pt{};
    if (PointToPage(d, vx, vy, &pt))
        g.flags |= kOnPage;
    else
        g.flags &= uint16_t(~kOnPage);
    const bool pageGraphics = d->viewMode == VIEW_MODE_PAGE_GRAPHICS;
    int rx = vx, ry = vy;
    TILE_LIST* l = CurList(d);
    if (pageGraphics && l) {
        int pw = 0, ph = 0;
        Doc_GetPageSize(d, &pw, &ph, pt.page, nullptr, nullptr);
        TILE_REF ref;
        TILE_REF* rp =
            g.tile > 0 && Tile_GetRef(l, &ref, g.tile, Qst_ProjectStore()) ? &ref : nullptr;
        int32_t sx = pt.x, sy = pt.y;
        // Snapping works in page units, so the corner is converted to the page, snapped and
        // converted back; the outline then jumps to the place where the graphic will really land.
        View_SnapPoint(d, rp, pw, ph, &sx, &sy);
        pt.x = sx;
        pt.y = sy;
        Doc_PagePointToView2(d, &rx, &ry, pt.page, sx, sy);
    }
    if (Pending(u)) return Leave(u, kSrcTrackDrag), 0;
    int result = 1;
    TILE_RECT r = g.rect;
    if (g.mode == VIEW_DRAG_ANCHOR) {
        // The anchor end follows the pointer; the graphic end stays.
        r.left = rx;
        r.top = ry;
        // For an anchor insertAt holds the tile under the pointer, to which the graphic would be
        // tied, or 0 for none. The marker is the outline of that tile.
        const int under = d->body ? View_FindTileAt(d, 1, 0, pt.page, pt.x, pt.y, nullptr) : 0;
        if (under != g.insertAt) {
            g.insertAt = int16_t(under);
            TILE_RECT m = Empty();
            TILE_REF t;
            TILE_POS p{};
            if (under && Tile_GetRef(d->body, &t, under, Qst_ProjectStore()) &&
                TilePlace(d, &t, 0, pt.page, &p))
                m = ViewBox(d, p.page, p);
            g.prevMarker = g.marker;
            g.marker = m;
            *marker = ToRect(m);
        }
        g.drop[0] = pt.page;
        g.drop[1] = pt.x;
        g.drop[2] = pt.y;
        result = 3;
    } else if (pageGraphics) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        r = TILE_RECT{rx, ry, rx + w, ry + h};
        g.drop[0] = pt.page;
        g.drop[1] = pt.x;
        g.drop[2] = pt.y;
    } else {
        const int w = r.right - r.left, h = r.bottom - r.top;
        // The outline follows the pointer without snapping, since a body tile goes to an insertion
        // point and not to a free position.
        r = TILE_RECT{vx, vy, vx + w, vy + h};
        // The insertion point under the pointer (not the dragged corner).
        VIEW_PAGE_POINT at{};
        PointToPage(d, x, y, &at);
        int index = g.insertAt, markerPage = g.markerPage;
        bool beside = (g.flags & kBeside) != 0;
        TILE_RECT mark{};
        const bool paged = Doc_IsPagedSurvey(d);
        int found = 0;
        bool after = false;
        if (paged && Doc_EmptyPageMarkRect(d, at.page, &mark) && InRect(mark, at.x, at.y)) {
            if (at.page != g.markerPage) {
                // Index 0 together with a page number means onto that empty page; View_EndDrag
                // accepts such a pair for paged surveys.
                index = 0;
                markerPage = at.page;
                beside = false;
            }
            result = 3;
        } else if (TILE_LIST* body = d->body) {
            int first = 0, last = 0;
            Tile_GetSelRange(body, &first, &last);
            const int hwT = 2 * HotW() * std::max<int>(1, d->xDiv);
            index = 0;
            markerPage = 0;
            beside = false;
            // Beside a tile of fixed width when the pointer is at its right
            // edge; otherwise the insertion point nearest the pointer: the
            // top of a tile (before it) or the bottom of a tile with a lower
            // handle (after it), measured down and across to the tile.
            int64_t best = INT64_MAX;
            for (int i = 1; i <= body->count; ++i) {
                // The selected range cannot be its own target, so its tiles offer no insertion
                // point.
                if (i >= first && i <= last) continue;
                BODY_PLACE b{};
                if (!BodyPlace(d, i, at.page, &b)) continue;
                const TILE_POS* p = &b.pos;
                // A tile in the first column that stands beside nothing counts as reaching to the
                // page's left edge, so a pointer in the margin is not judged to be far away from
                // it.
                const int left = !b.beside && b.column <= 1 ? 0 : p->left;
                // The zone is limited to a third of the tile, so that narrow tiles keep room for
                // the other insertion points: a width of 300 gives 100 even if the hot zone is
                // 120.
                const int hotW = std::min(hwT, (p->right - p->left) / 3);
                if (b.firstPage && b.fixedWidth && at.x >= p->right - hotW && at.x <= p->right &&
                    at.y >= p->top && at.y <= p->bottom) {
                    // This match ends the search at once, because the pointer is on the tile
                    // itself and no distance can be better.
                    index = i + 1;
                    beside = true;
                    after = false;
                    found = i;
                    break;
                }
                const int64_t across = at.x < left ? left - at.x : std::max(0, at.x - p->right);
                auto offer = [&](int32_t edge, int idx, bool below) {
                    // The sum of both distances: for a tile with its top at 1000 and its right
                    // edge at 3000, the point 3100, 1040 is 100 + 40 = 140 away.
                    const int64_t dist = across + std::abs(int64_t(at.y) - edge);
                    // On equal distances the earlier tile stays, so the result does not flicker
                    // between two neighbours.
                    if (dist >= best) return;
                    best = dist;
                    index = idx;
                    after = below;
                    found = i;
                };
                // A figure that runs over several pages offers its top on the page where it begins
                // and its bottom on the page where it ends, and nothing between.
                if (b.firstPage) offer(p->top, i, false);
                if (b.gripBelow && b.lastPage) offer(p->bottom, i + 1, true);
            }
            // After the last tile of its page in a paged survey: onto the
            // end of that page.
            if (found && after && paged && Tile_LastOnPage(body, found) == found)
                markerPage = at.page;
        }
        const bool besideNow = (g.flags & kBeside) != 0;
        // The marker is worked out again only when the insertion point changes, which spares a
        // redraw for each small movement.
        if (index != g.insertAt || markerPage != g.markerPage || beside != besideNow) {
            g.insertAt = int16_t(index);
            g.markerPage = int16_t(markerPage);
            g.flags = uint16_t(beside ? g.flags | kBeside : g.flags & ~kBeside);
            TILE_RECT m = Empty();
            BODY_PLACE b{};
            if (found && BodyPlace(d, found, at.page, &b)) {
                const TILE_POS* p = &b.pos;
                const TILE_RECT t = ViewBox(d, p->page, *p);
                if (beside)
                    m = TILE_RECT{t.right, t.top, t.right + 1, t.bottom};
                else if (after)
                    m = TILE_RECT{t.left, t.bottom, t.right, t.bottom + 1};
                else
                    m = TILE_RECT{t.left, t.top, t.right, t.top + 1};
            } else if (markerPage && Doc_EmptyPageMarkRect(d, markerPage, &mark)) {
                const TILE_POS mp{markerPage, mark.left, mark.top, mark.right, mark.bottom};
                m = ViewBox(d, markerPage, mp);
            }
            // The old marker is kept so that a caller can remove it before the new one is drawn.
            g.prevMarker = g.marker;
            g.marker = m;
            *marker = ToRect(m);
            result = 3;
        }
    }
    if (!scrolled && result == 1 && Same(r, g.rect)) return 0;
    *prev = scrolled ? RECT{} : ToRect(g.rect);
    // After a scroll neither old rectangle matches the screen any more, so both are reported
    // empty.
    if (scrolled) *prevMarker = RECT{};
    *now = ToRect(r);
    g.prevRect = g.rect;
    g.rect = r;
    return result;
}

// ---- button up ----

void View_EndDrag(DOCUMENT* d, int apply) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcEndDrag)) {
        // The drag is ended even when the call is refused, or later pointer moves would go on
        // tracking it.
        if (d) d->drag.mode = 0;
        return;
    }
    if (!d) return Report(u, kSrcEndDrag, 0xD003);
    // Works on a copy, because the mode in the document is cleared at once while the steps below
    // still need the finished drag.
    DOC_DRAG g = d->drag;
    d->drag.mode = 0;
    SetScrollDir(d, 0);
    const int doc = DocNum(d);
    TILE_LIST* l = CurList(d);
    // A resize stored its sizes while tracking: they stay wherever the
    // button goes up.
    const bool resized = (g.flags & kResized) != 0;
    // An abandoned drag ends here without touching the project, except for a resize, whose new
    // size is already stored and has to be followed up.
    if ((!apply && !resized) || !g.mode || !l) return;
    const bool pageGraphics = d->viewMode == VIEW_MODE_PAGE_GRAPHICS;
    switch (g.mode) {
    case VIEW_DRAG_MOVE:
        if (pageGraphics) {
            // The drop page starts at 0 and is filled in by tracking, so a press without any
            // movement moves nothing and pushes no undo step.
            if (g.drop[0] < 1) return;
            Undo_Push(Undo_GetStack(), "Tile Move");
            Tile_MovePageGraphics(l, g.drop[0], g.drop[1], g.drop[2], doc);
        } else if (Doc_IsPagedSurvey(d) && (g.insertAt || g.markerPage)) {
            Undo_Push(Undo_GetStack(), "Tile Move");
            // Either value is enough here: a page without a tile index means the empty page
            // itself.
            Doc_MoveSelToPage(d, g.insertAt, g.markerPage, (g.flags & kBeside) ? 1 : 0);
        } else if (g.insertAt) {
            Undo_Push(Undo_GetStack(), "Tile Move");
            Tile_MoveSel(l, g.insertAt, (g.flags & kBeside) ? 1 : 0, doc, 0);
        } else {
            return;
        }
        View_InvalidateDoc(d, doc, nullptr);
        break;
    case VIEW_DRAG_WIDTH:
    case VIEW_DRAG_HEIGHT:
        if (!resized) return;
        // The tiles after the resized one may have to shift, so they are marked for updating from
        // it onwards. The undo step was pushed while tracking.
        Tile_MarkUpdFrom(l, g.tile, 2, doc);
        View_InvalidateDoc(d, doc, nullptr);
        break;
    case VIEW_DRAG_BAND_MODE: {
        int ax = 0, ay = 0, bx = 0, by = 0;
        Doc_PagePosToViewSpace(d, g.bandStart[0], g.bandStart[1], g.bandStart[2], &ax, &ay);
        Doc_PagePosToViewSpace(d, g.bandEnd[0], g.bandEnd[1], g.bandEnd[2], &bx, &by);
        // One is added to the far edges so that a click, whose two ends are the same point, still
        // covers a pixel and can hit a tile.
        const TILE_RECT band{std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1,
                             std::max(ay, by) + 1};
        SEL_SET set;
        set.Clear();
        if (pageGraphics) {
            int first = d->firstShown > 0 ? d->firstShown : 1;
            // Without a range of shown pages, all pages from the first one on are searched.
            int last = d->lastShown >= first ? d->lastShown : std::max<int>(first, d->pageCount);
            bool nested = true;
            int inner = 0;
            TILE_RECT innerRect{};
            for (int n = 1; n <= l->count; ++n) {
                const TILE_POS* p = PosOf(l->tiles[n - 1].rcd);
                if (!p) continue;
                int page = 0;
                // A graphic can appear on several pages; the first shown page that carries it
                // supplies its rectangle.
                for (int q = first; q <= last && !page; ++q)
                    if (IsTileOnPage(p->page, q)) page = q;
                if (!page) continue;
                int l0 = 0, t0 = 0, r0 = 0, b0 = 0;
                Doc_PagePosToViewSpace(d, page, p->left, p->top, &l0, &t0);
                Doc_PagePosToViewSpace(d, page, p->right, p->bottom, &r0, &b0);
                const TILE_RECT r{l0, t0, r0, b0};
                if (!Intersect(r, band)) continue;
                set.Set(n, true);
                // Finds out whether the band lies wholly inside each graphic it touches, with each
                // one inside the one before it in the list. A click on a text within a box listed
                // earlier then selects the text and not both.
                if (!Contains(r, band))
                    nested = false;
                else if (inner && !Contains(innerRect, r))
                    nested = false;
                else {
                    inner = n;
                    innerRect = r;
                }
            }
            if (nested && inner) {
                set.Clear();
                set.Set(inner, true);
            }
        } else {
            for (int n = 1; n <= l->count; ++n) {
                TILE_REF ref;
                const TILE_POS* p = PosOf(l->tiles[n - 1].rcd);
                int pieces = 0;
                if (!p) {
                    if (!Tile_GetRef(l, &ref, n, Qst_ProjectStore()) || !ref.rhead) continue;
                    pieces = Doc_TileColumnSpan(d, &ref);
                }
                bool hit = false;
                // A tile with a position of its own has pieces at 0 and is tested once; a figure
                // is tested piece by piece until one meets the band.
                for (int m = 0; m <= pieces && !hit; ++m) {
                    TILE_POS q{};
                    if (p)
                        q = *p;
                    else if (!Doc_TilePieceRect(d, m, &q, &ref, nullptr))
                        continue;
                    int l0 = 0, t0 = 0, r0 = 0, b0 = 0;
                    Doc_PagePosToViewSpace(d, q.page, q.left, q.top, &l0, &t0);
                    Doc_PagePosToViewSpace(d, q.page, q.right, q.bottom, &r0, &b0);
                    hit = Intersect(TILE_RECT{l0, t0, r0, b0}, band);
                }
                if (!hit) continue;
                set.Set(n, true);
                // A report body holds one selected tile, so the first one met is taken.
                if (Doc_Kind(d) == DOC_RPT) break;
            }
        }
        if (!set.count && !pageGraphics && BelowLastTile(d, g.bandStart)) {
            // A click in the blank space after the last tile: the insertion
            // point after it, as its lower handle gives.
            Tile_ClearSel(l, doc);
            Tile_Select(l, l->count, 1, doc);
            View_InvalidateDoc(d, doc, nullptr);
            return;
        }
        if (View_ApplySelSet(d, set.bits, set.count)) View_InvalidateDoc(d, doc, nullptr);
        // A selection is no change to the project, so this leaves before the project is marked as
        // changed and before any undo step.
        return;
    }
    case VIEW_DRAG_ANCHOR: {
        TILE_REF ref;
        if (!Tile_GetRef(l, &ref, g.tile, Qst_ProjectStore()) || !ref.pageGraphic ||
            !ref.pageGraphic->anchor)
            return void(Report(u, kSrcEndDrag, 0xD011));
        TILE_ANCHOR* a = ref.pageGraphic->anchor;
        // With bit 9 set, this drop pushes no undo step and clears the bit, so that the next move
        // of the anchor gets one.
        if (a->flags & (1u << 9))
            a->flags &= ~(1u << 9);
        else
            Undo_Push(Undo_GetStack(), "Anchor Move");
        // The undo copy holds its own records: look the graphic up again.
        Tile_GetRef(l, &ref, g.tile, Qst_ProjectStore());
        a = ref.pageGraphic->anchor;
        TILE_ANCHOR_AT at;
        Tile_GetAnchorAt(a, &at);
        TILE_REF t;
        TILE_POS p{};
        const TILE_PAGE_GRAPHIC* pg = ref.pageGraphic;
        if (g.insertAt && d->body && Tile_GetRef(d->body, &t, g.insertAt, Qst_ProjectStore()) &&
            TilePlace(d, &t, 0, g.drop[0], &p)) {
            at.tile = g.insertAt;
            at.piece = 0;
            // The anchor stores two offsets: the graphic relative to its tile, and the anchor
            // point relative to the graphic. A drop at 2000 with the graphic's left edge at 1500
            // gives a pointX of 500.
            at.offX = pg->pos.left - p.left;
            at.offY = pg->pos.top - p.top;
            at.pointX = g.drop[1] - pg->pos.left;
            at.pointY = g.drop[2] - pg->pos.top;
            Tile_SetAnchorAt(a, &at);
        } else if (at.tile == 0) {
            Tile_SetAnchor(&ref, nullptr);
        }
        Tile_SetUpdFlags(&ref, 1, 1);
        View_InvalidateDoc(d, doc, nullptr);
        break;
    }
    default:
        return;
    }
    // Reached only by drags that changed the document; a selection and a drag without effect have
    // returned before.
    Proj_SetChanged(4);
    Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
    Leave(u, kSrcEndDrag);
}

// ---- scrolling ----

void View_OnScroll(DOCUMENT* d, uint32_t msg, int code, int pos) {
    // Accepts the two scroll messages and passes them on with the bar number, 1 for vertical and 0
    // for horizontal. ScrollPending uses it too, so automatic scrolling takes the same way as the
    // scroll bars.
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcOnScroll)) return;
    if (!d) return Report(u, kSrcOnScroll, 0xD003);
    if (msg != VIEW_WM_HSCROLL && msg != VIEW_WM_VSCROLL) return Report(u, kSrcOnScroll, 0x5005);
    // The thumb is followed only once it is let go.
    if (code == pui::kSbThumbTrack || code == pui::kSbEndScroll) return;
    View_ScrollDoc(d, msg == VIEW_WM_VSCROLL ? 1 : 0, code, pos);
}

namespace {

// Scrolls one bar so that a page position comes to the near edge of the view, or to the far edge
// with alignEnd. True only if the view really moved.
bool ScrollTo(DOCUMENT* d, int bar, int page, int v, int alignEnd, int extent, uint16_t src) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, src)) return false;
    if (!d) return Fail(u, src, 0xD003), false;
    // Both the divisor and the step are held at 1 or more, since the arithmetic below divides by
    // them.
    const int div = std::max<int>(1, bar ? d->yDiv : d->xDiv);
    const int unit = std::max<int>(1, bar ? d->yStep : d->xStep);
    int px = (v + div / 2) / div;
    const int size = bar ? d->viewRect[3] - d->viewRect[1] : d->viewRect[2] - d->viewRect[0];
    if (alignEnd) px -= size;
    const int offset = bar ? Doc_PageOriginY(d, page) : Doc_PageOriginX(d, page);
    // The origins are client pixels: back to the scrolled space.
    const int scroll = bar ? d->yScroll : d->xScroll;
    // The pixel position plus the page origin is a place in the view; adding what is already
    // scrolled makes it independent of that. With 67 pixels, an origin of -200 and 10 steps of 20
    // scrolled, the target is 67 / 20 = 3.
    int to = (px + offset + scroll * unit) / unit;
    const int min = d->scrollMin[bar], max = std::max(d->scrollMin[bar], d->scrollMax[bar]);
    // Something at least as large as the whole scroll range cannot be brought into place, so the
    // view goes to the start.
    if (extent > 0 && extent >= max - min) to = min;
    to = std::clamp(to, min, max);
    if (to == scroll) return false;
    // The thumb position counts from the lower limit of the range, hence the subtraction.
    View_ScrollDoc(d, bar, pui::kSbThumbPosition, to - min);
    // The position is read again and not assumed, because the scroll call may have ended elsewhere
    // or done nothing.
    return (bar ? d->yScroll : d->xScroll) != scroll;
}

} // namespace

// The unnamed argument is ignored, here and in the vertical version.
bool View_ScrollToX(DOCUMENT* d, int page, int x, int, int alignEnd, int extent) {
    return ScrollTo(d, 0, page, x, alignEnd, extent, kSrcScrollToX);
}

bool View_ScrollToY(DOCUMENT* d, int page, int y, int, int alignEnd, int extent) {
    return ScrollTo(d, 1, page, y, alignEnd, extent, kSrcScrollToY);
}
