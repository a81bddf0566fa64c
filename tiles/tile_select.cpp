// Walking the selection, pages, the selected block and the tile handles.
#include "tiles/tile_select.h"
#include "project/docview.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "tiles/tile_err.h"
#include "util/hook_call.h"
#include "util/paint.h"

#include <initializer_list>

namespace {

// Works on a tile list's selection: steps through the selected tile numbers, marks a page as
// selected, finds the rectangle around a selected block, places the grip handles, invalidates
// tiles in the view and looks for a question tile further up. Selected numbers count from 1 and
// become records through the list's slots, so 0 can stand for "none" in the results. The block's
// leader and rectangle are cached in the list itself. Positions are kept in page coordinates and
// converted just before they are handed out as grips or invalidated. Painting and column edges go
// through two hook tables, which have to be installed first.
constexpr uint16_t kSrcNextSel = 0x3C18;
constexpr uint16_t kSrcSelectPage = 0x3ABB;
constexpr uint16_t kSrcCalcSelBlock = 0x3A16;
constexpr uint16_t kSrcGripRect = 0x395C;
constexpr uint16_t kSrcFindQstAbove = 0x3B09;
// More pieces than any laid-out report tile has: the end of a piece walk
// when the layout keeps answering.
constexpr int kMaxPieces = 1000;

// Tile_InvalidateFrame has no source of its own: a missing view operation is
// reported under the handles' source.
constexpr uint16_t kSrcInvalidate = kSrcGripRect;

// Starts with no operation installed; Tile_SetViewHooks replaces the whole table at once.
TILE_VIEW_HOOKS gView{};

// Whether the document's view draws it (view flag 0x20): only then is
// anything invalidated.
bool ViewShown(int doc) {
    const DOCUMENT* d = App_Doc(doc);
    return d && d->viewWnd && (d->viewFlags & DOC_VIEW_LAID_OUT);
}

// A page rectangle of the document to its view's coordinates, in place.
void PageRectToView(int doc, int32_t page, TILE_RECT* r) {
    // Without a document the rectangle is left as it came in, still in page coordinates.
    const DOCUMENT* d = App_Doc(doc);
    if (!d) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    Doc_PageBoxToView(d, &left, &top, &right, &bottom, page, r->left, r->top, r->right, r->bottom);
    *r = TILE_RECT{left, top, right, bottom};
}

void InvalidateRect(int doc, const TILE_RECT* r) {
    Hook_Call(kSrcInvalidate, gView.invalidateRect, doc, r);
}

TILE_LAYOUT_HOOKS gLayout{};

// The laid-out pieces of a placed report tile: the page code and rectangle
// of piece i (from 0), false when there is no such piece.
bool PieceRect(int doc, int piece, const TILE_REF* ref, TILE_POS* out) {
    return Doc_TilePieceRect(App_Doc(doc), piece, out, ref, nullptr);
}

// The first layout entry of a laid-out report tile, or null.
const FIG_LAYOUT* LayoutOf(const FIG_TILE* h) {
    // The count sits in bits 19-23, so flags of 0x180000 mean three entries. Both the array and a
    // non-zero count are needed, and the block must have room for at least one entry before the
    // first is read.
    if (!h || !h->layouts || ((h->flags >> 19) & 0x1F) == 0) return nullptr;
    if (TSho_Size(h->layouts) < int32_t(sizeof(FIG_LAYOUT))) return nullptr;
    return h->layouts;
}

// Report lists: the leader's first piece starts the block; each further tile
// must follow the previous one on the block's page and may be grouped.
int RptBlock(TILE_LIST* l, int doc) {
    // Works on a local rectangle and stores it in the list only once every tile has passed, so a
    // refused selection leaves blockPos as it was. The leader is always the first selected tile.
    int lead = l->sel[0];
    TILE_REF r;
    Tile_GetRef(l, &r, lead, nullptr);
    if (!r.rhead || Tile_RcdUpdFlags(r.rhead)) return 0;
    if (doc < 1) {
        TErr_Report(kSrcCalcSelBlock, 0xD011);
        return lead;
    }
    TILE_POS block{};
    if (!PieceRect(doc, 0, &r, &block)) return 0;
    // One unsuitable tile refuses the whole block: no layout, pending update flags, another start
    // page, layout flag 0x40, or a gap in the numbers. Selected 4, 5, 6 passes; 4, 6 does not.
    for (int i = 1; i < l->selCount; ++i) {
        TILE_REF t;
        Tile_GetRef(l, &t, l->sel[i], nullptr);
        const FIG_LAYOUT* f = LayoutOf(t.rhead);
        if (!f || Tile_RcdUpdFlags(t.rhead) || f->startPage != block.page || (f->flags & 0x40) ||
            l->sel[i] != l->sel[i - 1] + 1)
            return 0;
        if (f->startX < block.left) block.left = f->startX;
        if (f->startY < block.top) block.top = f->startY;
        if (f->startX + f->width > block.right) block.right = f->startX + f->width;
        if (f->endBottom > block.bottom) block.bottom = f->endBottom;
    }
    l->blockPos = block;
    return lead;
}

// Takes the page rectangle by reference but converts a copy, since PageRectToView overwrites its
// argument and callers keep using theirs.
void InvalidatePage(int doc, int32_t page, const TILE_RECT& pr) {
    TILE_RECT r = pr;
    PageRectToView(doc, page, &r);
    InvalidateRect(doc, &r);
}

// Bits 4-5 of the list flags: 0 when the tiles themselves are selected, otherwise the selected
// handle, 1 for the lower and 2 for the right one. Flags of 0x20 give 2.
int SelMode(const TILE_LIST* l) {
    return (l->flags >> 4) & 3;
}

// Tile numbers start at 1, so tile n is slot n - 1. The slot block's size is checked as well as
// the count: for n = 3 it must hold at least three slots, otherwise the result is null.
void* RcdAt(const TILE_LIST* l, int n) {
    if (!l || n < 1 || n > l->count || !l->tiles) return nullptr;
    if (TSho_Size(l->tiles) < int32_t(n * sizeof(TILE_SLOT))) return nullptr;
    return l->tiles[n - 1].rcd;
}

// Points into the record, so it lasts only as long as the record does. Report tiles get null
// because their place comes from the layout, which is why Block sends them to RptBlock.
TILE_POS* PosOf(void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k == 1) return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos;
    if (k >= 2 && k <= 5) return &static_cast<TILE_QHEAD*>(rcd)->pos;
    return nullptr;
}

// Grows b to take in p but leaves b's page alone, so the caller must first make sure that both lie
// on the same page.
void Union(TILE_POS& b, const TILE_POS& p) {
    if (p.left < b.left) b.left = p.left;
    if (p.top < b.top) b.top = p.top;
    if (p.right > b.right) b.right = p.right;
    if (p.bottom > b.bottom) b.bottom = p.bottom;
}

// Returns the leader's tile number, or 0 when the selection forms no block. A handle selection
// never forms one. Lists other than cell lists also get their blockPos updated on success.
int Block(TILE_LIST* l, int doc) {
    int type = Tile_ListType(l);
    if (l->selCount <= 0 || type == 5) return 0;
    if (SelMode(l)) return 0;
    if (type == TILE_LIST_RPT) return RptBlock(l, doc);
    int lead = l->sel[0];
    void* r = RcdAt(l, lead);
    if (!r || Tile_RcdUpdFlags(r)) return 0;
    // Cells need only be consecutive and free of update flags; no rectangle is computed, so
    // blockPos keeps its earlier value.
    if (type == TILE_LIST_CELLS) {
        for (int i = 1; i < l->selCount; ++i) {
            void* t = RcdAt(l, l->sel[i]);
            if (!t || Tile_RcdUpdFlags(t) || l->sel[i] != l->sel[i - 1] + 1) return 0;
        }
        return lead;
    }
    TILE_POS* p = PosOf(r);
    if (!p) return 0;
    TILE_POS block = *p;
    for (int i = 1; i < l->selCount; ++i) {
        void* t = RcdAt(l, l->sel[i]);
        TILE_POS* q = PosOf(t);
        if (!q || Tile_RcdUpdFlags(t) || q->page != block.page) return 0;
        // Question tiles must be consecutive, while page graphics may be picked with gaps as long
        // as they share the page.
        if (type == TILE_LIST_QST && l->sel[i] != l->sel[i - 1] + 1) return 0;
        TILE_POS before = block;
        Union(block, *q);
        // Page graphics: the leftmost one leads, else the highest; ties keep
        // the earlier leader.
        if (type == TILE_LIST_PAGE_GRAPHICS && (block.left < before.left || block.top < before.top))
            lead = l->sel[i];
    }
    l->blockPos = block;
    return lead;
}

} // namespace

// The table is copied, so the caller's structure need not outlive the call; null removes all
// operations.
void Tile_SetViewHooks(const TILE_VIEW_HOOKS* hooks) {
    gView = hooks ? *hooks : TILE_VIEW_HOOKS{};
}

const TILE_VIEW_HOOKS& Tile_ViewHooks() {
    return gView;
}

void Tile_SetLayoutHooks(const TILE_LAYOUT_HOOKS* hooks) {
    gLayout = hooks ? *hooks : TILE_LAYOUT_HOOKS{};
}

// Gives the address of the live table, never null; single operations in it may still be missing.
const TILE_LAYOUT_HOOKS* Tile_LayoutHooks() {
    return &gLayout;
}

int Tile_IsPageSelected(const TILE_LIST* list) {
    return list && list->selPage > 0;
}

int Tile_IsHandleSel(const TILE_LIST* list) {
    return list && list->selCount > 0 && SelMode(list) != 0;
}

// The caller starts the cursor at 0 and calls until 0 comes back. With tiles 3 and 5 selected the
// calls return 3, 5, 0 and the cursor goes 1, 2, 2.
int Tile_NextSel(TILE_LIST* list, int* cursor, int plainOnly) {
    if (TErr_Enter(kSrcNextSel)) return 0;
    if (!list) {
        TErr_Report(kSrcNextSel, 0xD003);
        return 0;
    }
    if (!cursor || *cursor < 0) {
        TErr_Report(kSrcNextSel, 0xD005);
        return 0;
    }
    // With plainOnly a handle selection looks empty, and the cursor does not move.
    if (plainOnly && SelMode(list)) return 0;
    if (*cursor >= list->selCount) return 0;
    return list->sel[(*cursor)++];
}

void Tile_SelectPage(TILE_LIST* list, int page, int doc) {
    if (TErr_Enter(kSrcSelectPage)) return;
    if (!list) {
        TErr_Report(kSrcSelectPage, 0xD003);
        return;
    }
    if (page == 0) return;
    int pages = 0;
    PAGE_ENTRY* pl = Tile_DocPageList(doc, &pages);
    // A page can be selected only while no tile and no other page is; the page must lie between 1
    // and the document's page count. Page 0 was already ignored without a report.
    if (page < 0 || page > pages || !pl || list->selCount || list->selPage) {
        TErr_Report(kSrcSelectPage, 0xD005);
        return;
    }
    list->selPage = int16_t(page);
}

int Tile_CalcSelBlock(TILE_LIST* list, TILE_POS* out, int doc) {
    if (TErr_Enter(kSrcCalcSelBlock)) return 0;
    if (!list) {
        TErr_Report(kSrcCalcSelBlock, 0xD003);
        return 0;
    }
    // A blockLeader of -1 means "not computed yet". Any other value, including 0 for "no block",
    // is reused, so a change to the selection or to tile positions takes effect here only after
    // the field is set back to -1.
    if (list->selCount <= 0 || Tile_ListType(list) == 5)
        list->blockLeader = 0;
    else if (list->blockLeader == -1)
        list->blockLeader = int16_t(Block(list, doc));
    // The rectangle is copied out even when the leader is 0, so callers should look at the return
    // value before using it.
    if (out) *out = list->blockPos;
    return list->blockLeader;
}

// Handle 2 is the strip at the right edge, handle 1 the strip below. Returns 1 with the strip in
// view coordinates, or 0 when the tile has no such grip; out may be null.
int Tile_GetGripRect(const TILE_REF* ref, int handle, int doc, TILE_RECT* out) {
    if (TErr_Enter(kSrcGripRect)) return 0;
    if (!ref) {
        TErr_Report(kSrcGripRect, 0xD003);
        return 0;
    }
    if (doc < 1) {
        TErr_Report(kSrcGripRect, 0xD001);
        return 0;
    }
    if (ref->pageGraphic) return 0;
    if (ref->rhead) {
        // Report tiles: the width handle right of the first laid-out piece,
        // the lower handle below the last.
        const FIG_TILE* h = ref->rhead;
        const FIG_LAYOUT* f = LayoutOf(h);
        bool laidOut = f && f->width && f->startPage && ((f->flags >> 3) & 7) && f->endBottom;
        // Bits 3-4 of the header flags say which grips the tile offers, using the same values as
        // handle: 0x10 offers only the right one, 0x18 both.
        if (!laidOut || !(((h->flags >> 3) & 3) & handle)) return 0;
        // The piece index counts from 0, and a negative column span falls back to the first piece.
        int piece = handle == 2 ? 0 : Doc_TileColumnSpan(App_Doc(doc), ref);
        TILE_POS p{};
        if (!PieceRect(doc, piece < 0 ? 0 : piece, ref, &p)) return 0;
        TILE_RECT r{p.left, p.top, p.right, p.bottom};
        PageRectToView(doc, p.page, &r);
        TILE_RECT g =
            handle == 2
                ? TILE_RECT{r.right + 1, r.top, r.right + 2 * GDIx_nHotFrameWd - 1, r.bottom}
                : TILE_RECT{r.left, r.bottom + 1, r.right, r.bottom + 2 * GDIx_nHotFrameHt - 1};
        if (out) *out = g;
        return 1;
    }
    if (!ref->qhead) {
        TErr_Report(kSrcGripRect, 0xD011);
        return 0;
    }
    const TILE_QHEAD* h = ref->qhead;
    int grips = (h->flags >> 3) & 3;
    const TILE_POS& p = h->pos;
    // A tile with an empty or inverted rectangle has no grips, whatever its flags say.
    if (!(grips & handle) || p.right <= p.left || p.bottom <= p.top) return 0;
    TILE_RECT r{p.left, p.top, p.right, p.bottom};
    PageRectToView(doc, p.page, &r);
    // Starts one unit outside the tile. With a right edge of 100 and a hot frame width of 4 the
    // strip runs from 101 to 108; the report strip above ends one unit earlier, at 107.
    TILE_RECT g = handle == 2
                      ? TILE_RECT{r.right + 1, r.top, r.right + 2 * GDIx_nHotFrameWd, r.bottom}
                      : TILE_RECT{r.left, r.bottom + 1, r.right, r.bottom + 2 * GDIx_nHotFrameHt};
    if (out) *out = g;
    return 1;
}

// A what of 0 or less invalidates the tile's own area; a positive one is a mask of handles, 2
// right and 1 lower, and 3 does both. The flag behind invalidated is only ever set, never cleared,
// so the caller zeroes it and can collect the result over several calls.
void Tile_InvalidateFrame(const TILE_REF* ref, int* invalidated, int doc, int what) {
    void* rcd = Tile_RefRcd(ref);
    if (!rcd || doc < 1 || !ViewShown(doc)) return;
    bool any = false;
    if (what <= 0) {
        int k = Tile_RcdKind(rcd);
        TILE_RECT r{};
        if (k == 1 && ref->pageGraphic->pos.page > 0) {
            // The painted rectangle goes to the view as it is, without the page conversion the
            // other cases need.
            r = ref->pageGraphic->painted;
            InvalidateRect(doc, &r);
            any = true;
        } else if (k == 1) {
            // A graphic on several pages: every shown page it is drawn on.
            const TILE_POS& p = ref->pageGraphic->pos;
            // The range starts out empty, so nothing is invalidated if the hook does not fill it
            // in.
            int first = 1, last = 0;
            Hook_Call(kSrcInvalidate, gLayout.shownPages, doc, &first, &last);
            for (int page = first; page <= last; ++page)
                if (IsTileOnPage(p.page, page)) {
                    InvalidatePage(doc, page, {p.left, p.top, p.right, p.bottom});
                    any = true;
                }
        } else if (k >= 2 && k <= 5) {
            const TILE_POS& p = ref->qhead->pos;
            InvalidatePage(doc, p.page, {p.left, p.top, p.right, p.bottom});
            any = true;
        } else if (k >= 6 && k <= 15 && LayoutOf(ref->rhead)) {
            // A report tile is drawn once it is laid out: one that waits for
            // its first layout (a report held back until the next save) has
            // nothing on screen yet.
            TILE_POS p{};
            for (int piece = 0; piece < kMaxPieces && PieceRect(doc, piece, ref, &p); ++piece) {
                InvalidatePage(doc, p.page, {p.left, p.top, p.right, p.bottom});
                any = true;
            }
        }
    }
    for (int handle : {2, 1}) {
        if (what > 0 && (what & handle)) {
            TILE_RECT g;
            if (Tile_GetGripRect(ref, handle, doc, &g)) {
                InvalidateRect(doc, &g);
                any = true;
            }
        }
    }
    if (any && invalidated) *invalidated = 1;
}

// Searches backwards from the first selected tile for a question tile whose left edge equals the
// wanted edge exactly, and returns its number or 0. The selection mode decides the edge, where the
// search starts and how far it may go.
int Tile_FindQstAbove(TILE_LIST* list, int doc) {
    const uint16_t src = kSrcFindQstAbove;
    if (TErr_Enter(src)) return 0;
    if (Tile_ListType(list) != TILE_LIST_QST) {
        TErr_Report(src, 0xD011);
        return 0;
    }
    if (list->selCount <= 0) return 0;
    int s = list->sel[0];
    auto* h = static_cast<TILE_QHEAD*>(RcdAt(list, s));
    if (!h) return 0;
    // A tile with flag 0x80 continues the row of the tile before it; one without it begins a row.
    auto beside = [](const TILE_QHEAD* q) { return (q->flags & 0x80) != 0; };
    int32_t edge;
    int start, count;
    switch (SelMode(list)) {
    case 1: {
        // The column the tile lies in, of the section the latest New Section
        // tile up to it starts.
        int section = 0;
        // Walks back from the tile itself and stops at the first section tile with a non-zero
        // section; if there is none, section 0 is passed on.
        for (int i = s; i >= 1 && !section; --i) {
            auto* q = static_cast<TILE_QHEAD*>(RcdAt(list, i));
            if (q && (q->flags & (1u << 11)) && q->section) section = q->section;
        }
        int32_t left = 0, right = 0;
        Hook_Call(src, gLayout.columnEdges, doc, section, h->pos.page, (h->flags >> 13) & 7, &left,
                  &right);
        edge = left;
        // The search begins at the tile itself, so it can be its own answer when it already lies
        // at the column's left edge.
        start = s;
        count = 0;
        break;
    }
    case 2:
        edge = h->pos.right;
        // Starting the count at 1 ends the search at the first row start reached, so a tile in
        // mid-row is compared only with those before it in its own row.
        start = s - 1;
        count = 1;
        break;
    default:
        edge = h->pos.left;
        start = s - 1;
        // A tile inside a row may look through the rest of that row and the row above. If tiles 1
        // and 3 begin rows and 2 and 4 continue them, a search from 4 tests 3, 2 and 1; one from 3
        // starts the count at 1 and tests 2 and 1.
        count = beside(h) ? 0 : 1;
        break;
    }
    for (int i = start; i >= 1; --i) {
        auto* q = static_cast<TILE_QHEAD*>(RcdAt(list, i));
        if (!q) break;
        // The match is tested before the row count, so the row start that ends the search can
        // still be returned.
        if ((q->kind == TILE_KIND_QST || q->kind == TILE_KIND_QST_BOXES) && q->pos.left == edge)
            return i;
        if (!beside(q) && ++count > 1) break;
    }
    return 0;
}
