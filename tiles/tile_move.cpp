// Moving tiles within a list.
#include "tiles/tile_move.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_err.h"
#include "tiles/tile_select.h"
#include "util/hook_call.h"

#include <initializer_list>

namespace {

// Reorders tiles inside one list and keeps the data that refers to tile numbers in step.
// Tile_MoveSel takes the block from Tile_GetSelRange, lets Tile_MoveBreaks hand break flags
// between the block and its neighbours, then shifts the tiles one by one with MoveOne, renumbering
// anchors and selection after each step. Break flags must change hands before the shifting starts,
// while the old tile numbers still hold. Tile_MoveKind16Run uses the same stepping for a cell
// list, while Tile_MovePageGraphics changes coordinates and leaves the order alone.
constexpr uint16_t kSrcMoveSel = 0x3A27;
constexpr uint16_t kSrcSwap = 0xB42A;
constexpr uint16_t kSrcMoveKind16 = 0x3A1E;
constexpr uint16_t kSrcMoveBreaks = 0x3B0F;
constexpr uint16_t kSrcMovePageGraphics = 0x3A09;

// Tile numbers start at 1. Null covers a number outside the list as well as a slot block too small
// to hold tile n, so callers need a single test.
void* RcdAt(const TILE_LIST* l, int n) {
    if (!l || n < 1 || n > l->count || !l->tiles) return nullptr;
    if (TSho_Size(l->tiles) < int32_t(n * sizeof(TILE_SLOT))) return nullptr;
    return l->tiles[n - 1].rcd;
}

// Moves tile m to before tile n (1 to count+1); it ends at n-1 when m < n,
// else at n, as the renumbering rule counts a move.
bool MoveOne(TILE_LIST* l, int m, int n, uint16_t src) {
    TILE_SLOT slot{};
    void* h = l->tiles;
    TUtil()->ArrayDelete(&h, &slot, m, int(sizeof(TILE_SLOT)), &l->count);
    // The array call gets the pointer by address, so the result is stored back before the error
    // test can leave the function.
    l->tiles = static_cast<TILE_SLOT*>(h);
    if (TErr_Exit(src)) return false;
    // Taking out tile m closes the gap, so a target behind it drops by one: m=2, n=5 inserts at 4,
    // while m=5, n=2 inserts at 2.
    int at = m < n ? n - 1 : n;
    h = l->tiles;
    TUtil()->ArrayInsert(&h, &slot, at, int(sizeof(TILE_SLOT)), &l->count);
    l->tiles = static_cast<TILE_SLOT*>(h);
    return !TErr_Exit(src);
}

// The beside flag: bit 7 of the header flags of question-like and report
// tiles.
bool Beside(const void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k >= 2 && k <= 5) return static_cast<const TILE_QHEAD*>(rcd)->flags & 0x80;
    if (k >= 6 && k <= 15) return static_cast<const FIG_TILE*>(rcd)->flags & 0x80;
    return false;
}

// Other kinds are left unchanged, and Beside keeps answering false for them.
void SetBeside(void* rcd, bool on) {
    int k = Tile_RcdKind(rcd);
    if (k >= 2 && k <= 5) {
        auto* h = static_cast<TILE_QHEAD*>(rcd);
        h->flags = uint16_t(on ? (h->flags | 0x80) : (h->flags & ~0x80));
    } else if (k >= 6 && k <= 15) {
        auto* h = static_cast<FIG_TILE*>(rcd);
        h->flags = on ? (h->flags | 0x80u) : (h->flags & ~0x80u);
    }
}

// The break flags of a tile (New Page, New Column, New Section in bits 0-2)
// and its section number.
struct Breaks {
    int bits;
    int16_t section;
};

// The three break bits start at bit 9 in a question head and at bit 10 in a figure tile; both come
// out as bits 0-2. False means that the kind carries no breaks.
bool GetBreaks(const void* rcd, Breaks* b) {
    int k = Tile_RcdKind(rcd);
    if (k >= 2 && k <= 5) {
        auto* h = static_cast<const TILE_QHEAD*>(rcd);
        *b = {(h->flags >> 9) & 7, h->section};
        return true;
    }
    if (k >= 6 && k <= 15) {
        auto* h = static_cast<const FIG_TILE*>(rcd);
        *b = {int(h->flags >> 10) & 7, h->section};
        return true;
    }
    return false;
}

void SetBreaks(void* rcd, const Breaks& b) {
    int k = Tile_RcdKind(rcd);
    if (k >= 2 && k <= 5) {
        auto* h = static_cast<TILE_QHEAD*>(rcd);
        h->flags = uint16_t((h->flags & ~(7u << 9)) | (unsigned(b.bits) << 9));
        h->section = b.section;
    } else if (k >= 6 && k <= 15) {
        auto* h = static_cast<FIG_TILE*>(rcd);
        h->flags = (h->flags & ~(7u << 10)) | (unsigned(b.bits) << 10);
        h->section = b.section;
    }
}

} // namespace

// Gives the two ends of the plain selection, or 0 and 0 when it is empty, in another mode or tied
// to a page. Gaps between the ends are not looked for, so callers that treat the range as a block
// take in the tiles between.
int Tile_GetSelRange(const TILE_LIST* list, int* first, int* last) {
    int f = 0, l = 0;
    if (list && list->selCount > 0 && !((list->flags >> 4) & 3) && !list->selPage) {
        f = list->sel[0];
        l = list->sel[list->selCount - 1];
    }
    if (first) *first = f;
    if (last) *last = l;
    return f > 0;
}

// Hands breaks from tile b over to tile a and returns 1 if something moved. Breaks that a already
// has are kept. Marking the tiles for layout is left to the caller.
int Tile_MoveBreaks(TILE_LIST* list, int a, int b, int doc) {
    if (TErr_Enter(kSrcMoveBreaks)) return 0;
    if (!list) {
        TErr_Report(kSrcMoveBreaks, 0xD003);
        return 0;
    }
    int type = Tile_ListType(list);
    if (type == TILE_LIST_CELLS) {
        TErr_Report(kSrcMoveBreaks, 0xD011);
        return 0;
    }
    if (type == TILE_LIST_PAGE_GRAPHICS || Tile_IsPagedList(list, doc)) return 0;
    void* ra = RcdAt(list, a);
    void* rb = RcdAt(list, b);
    Breaks from{}, to{};
    if (!ra || !rb || a == b || !GetBreaks(rb, &from) || !GetBreaks(ra, &to)) return 0;
    int moved = 0;
    // New Page and New Column move as they are; New Section only with its
    // section number.
    for (int bit : {1, 2}) {
        if (from.bits & bit) {
            to.bits |= bit;
            from.bits &= ~bit;
            moved = 1;
        }
    }
    // With bits 5 and section 3 on b, and none on a, a ends with bits 5 and section 3 and b with 0
    // and 0. A New Section flag whose section number is 0 stays on b.
    if ((from.bits & 4) && from.section != 0) {
        to.bits |= 4;
        to.section = from.section;
        from.bits &= ~4;
        from.section = 0;
        moved = 1;
    }
    if (moved) {
        SetBreaks(ra, to);
        SetBreaks(rb, from);
    }
    return moved;
}

// Moves the selected block to before tile pos, where count+1 means the end of the list. With
// freeMove set, breaks stay with their tiles and the question order is not rebuilt; a paged list
// accepts no other way of moving.
void Tile_MoveSel(TILE_LIST* list, int pos, int beside, int doc, int freeMove) {
    const uint16_t src = kSrcMoveSel;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    int type = Tile_ListType(list);
    if ((type != TILE_LIST_QST && type != TILE_LIST_RPT) || pos < 1 || pos > list->count + 1) {
        TErr_Report(src, 0xD005);
        return;
    }
    int first = 0, last = 0;
    if (!Tile_GetSelRange(list, &first, &last)) return;
    bool paged = Tile_IsPagedList(list, doc);
    if (paged && !freeMove) {
        TErr_Report(src, 0xD011);
        return;
    }
    if (doc >= 1) Hook_Call(src, Tile_LayoutHooks()->invalidateView, doc);
    Tile_NotifyDocChanged(doc);
    TILE_LIST* pageGraphics = Qst_DocPageGraphics(doc);
    if (pageGraphics == list) pageGraphics = nullptr;
    // The tile behind the block inherits the breaks of the block's first tile, so a page or
    // section still starts at the old place once the block has gone. A first tile standing beside
    // another hands nothing on.
    if (!Beside(RcdAt(list, first))) {
        int moved = freeMove ? 0 : Tile_MoveBreaks(list, last + 1, first, doc);
        if ((freeMove || moved) && last + 1 <= list->count)
            Tile_MarkUpdFrom(list, last + 1, 4, doc);
    }
    int mark = 1;
    // Changing the beside flag asks for a stronger update, 3 in place of 1, both here and in the
    // final mark.
    if (Beside(RcdAt(list, first)) != (beside != 0)) {
        SetBeside(RcdAt(list, first), beside != 0);
        Tile_MarkUpdFrom(list, first, 3, doc);
        mark = 3;
    }
    if (!Beside(RcdAt(list, first))) {
        // The block now takes over the breaks of the tile it will stand before. When pos is
        // last+1, this brings back what was handed on above.
        int moved = freeMove ? 0 : Tile_MoveBreaks(list, first, pos, doc);
        if ((freeMove || moved) && pos <= list->count) Tile_MarkUpdFrom(list, pos, 4, doc);
    }
    if (TErr_Exit(src)) return;
    bool down = first < pos;
    // A pos from first to last+1 leaves the block where it is, so just the flags and marks change.
    if (pos < first || pos > last + 1) {
        for (int i = 0; i <= last - first; ++i) {
            // Going down, the next tile of the block slides into position first each time: for
            // tiles 2-3 and pos 6, both steps move 2 to before 6, and the block ends at 4-5. Going
            // up, source and target advance together: tiles 5-6 and pos 2 give 5 to 2, then 6 to
            // 3.
            int from = down ? first : first + i;
            int to = down ? pos : pos + i;
            if (!MoveOne(list, from, to, src)) return;
            if (pageGraphics) Tile_RenumberAnchors(pageGraphics, from, to);
            int at = from < to ? to - 1 : to;
            int page = 0;
            // The page is looked up after the move, at the position where the tile has landed.
            if (paged) page = Tile_GetPageOf(list, at);
            Tile_RenumberSel(list, from, to, page);
            Tile_NoteListChanged(list);
            if (TErr_Exit(src)) return;
        }
    }
    if (!freeMove) Qst_OrderByCurQstnr();
    // Marking starts at the lowest position that the move touched.
    Tile_MarkUpdFrom(list, down ? first : pos, mark, doc);
    TErr_Exit(src);
}

// Exchanges just the record pointers of tiles n and n+1, so n must lie below the count.
void Tile_SwapWithNext(TILE_LIST* list, int n, int doc) {
    if (TErr_Enter(kSrcSwap)) return;
    if (!list) {
        TErr_Report(kSrcSwap, 0xD003);
        return;
    }
    if (n < 1 || n >= list->count || !RcdAt(list, n + 1)) {
        TErr_Report(kSrcSwap, 0xD005);
        return;
    }
    void* t = list->tiles[n - 1].rcd;
    list->tiles[n - 1].rcd = list->tiles[n].rcd;
    list->tiles[n].rcd = t;
    Tile_NotifyDocChanged(doc);
}

// Moves the c cells that start at b to before cell a, stepping as Tile_MoveSel does.
void Tile_MoveKind16Run(TILE_LIST* list, int a, int b, int c) {
    const uint16_t src = kSrcMoveKind16;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (Tile_ListType(list) != TILE_LIST_CELLS || c <= 0 || a <= 0 || b <= 0 ||
        b + c - 1 > list->count || a > list->count + 1) {
        TErr_Report(src, 0xD005);
        return;
    }
    // A target inside the run or directly behind it changes nothing: for b=3 and c=2, that is a
    // from 3 to 5.
    if (a >= b && a <= b + c) return;
    bool down = b < a;
    for (int i = 0; i < c; ++i) {
        int from = down ? b : b + i;
        int to = down ? a : a + i;
        if (!MoveOne(list, from, to, src)) return;
        Tile_RenumberSel(list, from, to, 0);
    }
    Tile_MarkUpdFrom(list, down ? b : a, 1, 0);
}

void Tile_MovePageGraphics(TILE_LIST* list, int page, int left, int top, int doc) {
    const uint16_t src = kSrcMovePageGraphics;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (Tile_ListType(list) != TILE_LIST_PAGE_GRAPHICS) {
        TErr_Report(src, 0xD005);
        return;
    }
    TILE_POS block{};
    if (!Tile_CalcSelBlock(list, &block, doc) || TErr_Exit(src)) return;
    if (list->selCount == 1) {
        auto* pg = static_cast<TILE_PAGE_GRAPHIC*>(RcdAt(list, list->sel[0]));
        TILE_ANCHOR_AT at;
        Tile_GetAnchorAt(pg ? pg->anchor : nullptr, &at);
        TILE_LIST* body = Qst_DocBody(doc);
        TILE_REF t{};
        if (pg && pg->anchor && at.tile >= 1 && body) Tile_GetRef(body, &t, at.tile, nullptr);
        if (TErr_Exit(src)) return;
        bool found = false;
        TILE_POS r{};
        // A question tile is measured as a whole, a report tile by the anchored piece. A piece
        // number beyond the tile's present span is lowered to the last piece first.
        if (t.qhead) {
            r = t.qhead->pos;
            found = true;
        } else if (t.rhead) {
            const DOCUMENT* d = App_Doc(doc);
            int last = Doc_TileColumnSpan(d, &t);
            if (at.piece > last) at.piece = int16_t(last > 0 ? last : 0);
            found = Doc_TilePieceRect(d, at.piece, &r, &t, nullptr);
        }
        if (found) {
            // The graphic's offset from the tile follows its new place; the
            // anchor point stays where it was on the page.
            int32_t offX = left - r.left, offY = top - r.top;
            // Offset plus point stays constant: offset 100 with point 20 becomes offset 130 with
            // point -10, both 120 from the tile's edge.
            at.pointX += at.offX - offX;
            at.pointY += at.offY - offY;
            at.offX = offX;
            at.offY = offY;
            Tile_SetAnchorAt(pg->anchor, &at);
        }
    }
    // One shift serves the whole selection, so the graphics keep their distances from each other.
    int32_t dx = left - block.left, dy = top - block.top;
    for (int i = 0; i < list->selCount; ++i) {
        void* r = RcdAt(list, list->sel[i]);
        if (Tile_RcdKind(r) != TILE_KIND_PAGE_GRAPHIC) continue;
        TILE_POS& p = static_cast<TILE_PAGE_GRAPHIC*>(r)->pos;
        p = {page, p.left + dx, p.top + dy, p.right + dx, p.bottom + dy};
        Tile_RcdSetUpdFlags(r, 1, 1);
    }
    list->blockLeader = -1;
    Tile_NotifyDocChanged(doc);
}
