/*
 * Places and measures what surrounds the page flow, and numbers the tiles before it. The low three
 * bits of a tile's flags are the shared signal for pending layout: Doc_LayoutHeadFootH sets them
 * on the graphics whose place or width changes, and PageGfx_LayoutList lays out the graphics that
 * carry them. Doc_LayoutHeadFootV must come after that, because it aligns by the finished heights,
 * and it needs the index that the horizontal pass filled. Tile_GetDragLimits stands apart: it lays
 * a tile out at extreme sizes, reads the results and puts a copy back.
 */
#include "render/pagefurn.h"

#include <algorithm>

#include "project/docaccess.h"
#include "project/newdoc.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_tilefit.h"
#include "render/fmt_progress.h"
#include "render/fig_tilelayout.h"
#include "render/gfx_layout.h"
#include "render/qst_tilelayout.h"
#include "render/qstnr_flow.h"
#include "render/render_util.h"
#include "render/rpt_flow.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "tiles/tile_select.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcAutoNum = 0x3B10,
    kSrcPageGfx = 0x3B11,
    kSrcHeadFootH = 0x5210,
    kSrcHeadFootV = 0x5211,
    kSrcDragLimits = 0x3950,
};

constexpr int32_t kMinDrag = 120;
constexpr int32_t kUnlimited = 1 << 30;

// -32767 is 0x8001 read as a signed 16-bit value. Every other value, 0 included, is taken as the
// distance itself.
int32_t Dist(int16_t v) {
    return v == -32767 ? kHdrFtrAutoDist : v;
}

// Tile numbers count from 1. An empty slot (0), a number out of range or a tile of another kind
// gives null, so callers can pass index slots unchecked.
TILE_PAGE_GRAPHIC* GraphicAt(TILE_LIST* list, int n) {
    if (!list || n < 1 || n > list->count || !list->tiles) return nullptr;
    void* rcd = list->tiles[n - 1].rcd;
    return Tile_RcdKind(rcd) == TILE_KIND_PAGE_GRAPHIC ? static_cast<TILE_PAGE_GRAPHIC*>(rcd)
                                                       : nullptr;
}

// An anchor record alone does not count: it must also name a tile.
bool Anchored(const TILE_PAGE_GRAPHIC* g) {
    if (!g || !g->anchor) return false;
    TILE_ANCHOR_AT at{};
    Tile_GetAnchorAt(g->anchor, &at);
    return at.tile != 0;
}

// Starts at 1, so an empty or null list gives 1 and negative page codes cannot lower the result.
int HighestPage(TILE_LIST* list) {
    int high = 1;
    for (int n = 1; list && n <= list->count; ++n)
        if (const TILE_PAGE_GRAPHIC* g = GraphicAt(list, n))
            high = std::max(high, int(g->pos.page));
    return high;
}

// Puts a header or footer graphic at x with the width; it is laid out again
// when anything differs or it has work pending.
void Place(TILE_PAGE_GRAPHIC* g, int32_t x, int32_t width, bool picture) {
    const int32_t w = g->pos.right - g->pos.left;
    if (g->pos.left == x && w == width && g->width == width && !(g->flags & 7)) return;
    // The value 4 in the low three bits makes PageGfx_LayoutList pick the graphic up. Top and
    // bottom stay as they are until that layout has found the height.
    g->flags = uint16_t((g->flags & ~7u) | 4u);
    g->width = int16_t(width);
    if (picture) g->graphic.picWidth = int16_t(width);
    g->pos.left = x;
    g->pos.right = x + width;
}

// Keeps the height and sets no flag, since a vertical move does not call for a new layout.
void MoveTop(TILE_PAGE_GRAPHIC* g, int32_t top) {
    const int32_t h = g->pos.bottom - g->pos.top;
    g->pos.top = top;
    g->pos.bottom = top + h;
}

// Lays a question-like tile out afresh at its place, as wide as the space
// from its left to the column's right allows.
void LayQst(TILE_REF* t, PRINTPAINT* painter, DOCUMENT* d, int32_t right, int flags) {
    TILE_QHEAD* h = t->qhead;
    // The edges go in as limits and come back as results: Tile_GetDragLimits reads pos.right and
    // pos.bottom after this call. The huge bottom keeps the page's end from limiting the height.
    h->pos.right = right;
    h->pos.bottom = kUnlimited;
    h->flags = uint16_t((h->flags & ~7u) | uint32_t(flags & 7));
    Qst_TileLayout(t, painter, d);
    Qst_TileApplySpaceAbove(t, d);
}

} // namespace

void Doc_SetPageVars(DOCUMENT* d, int page, int pages) {
    PTCVARCONTEXT* c = Doc_VarContext(d);
    if (!c) return;
    // With a first page number of 5 the offset is 4, so page 1 of 10 becomes 5 of 14. A first page
    // of 1 or less shifts nothing.
    const int offset = d->firstPage >= 2 ? d->firstPage - 1 : 0;
    c->page = int16_t(offset + page);
    c->pages = int16_t(offset + pages);
}

void TileList_ApplyAutoNum(TILE_LIST* list, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAutoNum)) return;
    if (!list) return Report(u, kSrcAutoNum, 0xD003);
    if (!d) return Report(u, kSrcAutoNum, 0xD001);
    // The counters hold the next number of each level, and a kept start below 1 falls back to 1.
    int32_t c[3] = {1, 1, 1};
    if (d->autoNum) {
        int16_t starts[3] = {1, 1, 1};
        Doc_GetAutoNum(d, nullptr, nullptr, nullptr, nullptr, nullptr, starts);
        for (int i = 0; i < 3; ++i)
            c[i] = starts[i] >= 1 ? starts[i] : 1;
    }
    int prev = 0;
    bool flagging = false;
    // One numbered item of a level: its level's counters step; want gets
    // its numbers as a tile keeps them (-1 below an unnumbered level).
    auto Step = [&](int level, int32_t want[3]) {
        // With starts of 1, the levels 1, 2, 2, 1, 3 give (1,0,0), (1,1,0), (1,2,0), (2,0,0) and
        // (2,1,1): 0 stands for the levels below the item's own. An item without a level returns
        // false and leaves the counters and prev alone, so it does not interrupt the sequence.
        if (level < 1 || level > 3) return false;
        if (level == 1) {
            // The first numbered item takes the start value itself; later ones step on from it.
            if (prev != 0) ++c[0];
            c[1] = c[2] = 1;
        } else if (level == 2) {
            // A level 3 before this item has already used the current level 2 number, so it counts
            // as well: levels 1, 3, 2 give (1,1,1) and then (1,2,0).
            if (prev >= 2) ++c[1];
            c[2] = 1;
        } else if (prev == 3) {
            ++c[2];
        }
        prev = level;
        want[0] = c[0] >= 1 ? c[0] : -1;
        want[1] = want[0] >= 1 ? (level >= 2 ? c[1] : 0) : -1;
        want[2] = want[1] >= 1 ? (level >= 3 ? c[2] : 0) : -1;
        return true;
    };
    auto item = [&](TILE_REF* t, int row) {
        // Row 0 means the tile itself, 1 and up a grid row. Step runs before the comparison, so
        // the counters advance even when the kept numbers are already right.
        const int level = Tile_GetAutoNumLevel(t, row);
        int32_t want[3];
        if (Pending(u) || !Step(level, want)) return false;
        int32_t have[3] = {0, 0, 0};
        Tile_GetNumTriple(t, row, have);
        if (Pending(u)) return false;
        if (have[0] == want[0] && have[1] == want[1] && have[2] == want[2]) return false;
        Tile_SetNumTriple(t, row, want);
        return true;
    };
    for (int n = 1; n <= list->count && !Pending(u); ++n) {
        void* rcd = list->tiles ? list->tiles[n - 1].rcd : nullptr;
        const int kind = Tile_RcdKind(rcd);
        bool changed = false;
        if (kind == TILE_KIND_INLINE || kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
            // The head holds the level and the numbers: read without a
            // reference (the walk runs before every flow). An in-line
            // graphic is numbered only as a text graphic with a text: a
            // picture, a line, a box, or a text graphic holding no text
            // (the rule under a title) is passed over.
            auto* h = static_cast<TILE_QHEAD*>(rcd);
            const TILE_GRAPHIC* g =
                kind == TILE_KIND_INLINE ? &static_cast<TILE_INLINE*>(rcd)->graphic : nullptr;
            const bool text = !g || ((g->flags & 7) == 0 && g->text && g->text[0]);
            // Bits 10 to 12 hold the level plus one: a stored 2 is level 1, while 0 and 1 give -1
            // and 0, which Step passes over.
            const int level = text ? int((h->flags2 >> 10) & 7) - 1 : 0;
            int32_t want[3];
            if (Step(level, want)) {
                for (int i = 0; i < 3; ++i)
                    if (h->outlineNum[i] != want[i]) changed = true;
                if (changed)
                    for (int i = 0; i < 3; ++i)
                        h->outlineNum[i] = int16_t(want[i]);
            }
        } else {
            TILE_REF t;
            Tile_GetRef(list, &t, n, nullptr);
            // A report tile keeps its numbers in its layout block.
            if (!t.qhead && !(t.rhead && t.rhead->layouts)) continue;
            if (t.grid) {
                // The |= calls item for every row even after one has changed. A short-circuiting
                // || would skip rows and leave the counters behind.
                for (int r = 1; r <= t.grid->rowCount && !Pending(u); ++r)
                    changed |= item(&t, r);
            } else {
                changed = item(&t, 0);
            }
        }
        if (Pending(u)) break;
        flagging |= changed;
        // Once one tile has changed, the later ones are flagged too, even with unchanged numbers.
        // Tiles that left the loop early through the continue above are not.
        if (flagging) Tile_RcdSetUpdFlags(rcd, 4, 1);
    }
    Leave(u, kSrcAutoNum);
}

int PageGfx_LayoutList(TILE_LIST* list, PRINTPAINT* painter, int a, int doc, int skipAnchored,
                       int* invalidated) {
    MORVELL_UTIL* u = U();
    if (invalidated) *invalidated = 0;
    if (Refuse(u, kSrcPageGfx)) return 0;
    if (!list) return Fail(u, kSrcPageGfx, 0xD003), 0;
    if (Tile_ListType(list) != TILE_LIST_PAGE_GRAPHICS || a < 0 || a > list->count)
        return Fail(u, kSrcPageGfx, 0xD005), 0;
    if (!painter) return Fail(u, kSrcPageGfx, 0xD001), 0;
    Fmt_NotifyLayoutChanged(doc);
    CFmtProgressLines* progress = FmtProg_Running();
    int inv = 0;
    // With a = 0 the whole list is walked, otherwise only tile a.
    const int from = a ? a : 1, to = a ? a : list->count;
    for (int n = from; n <= to && !Pending(u); ++n) {
        TILE_PAGE_GRAPHIC* g = GraphicAt(list, n);
        if (!g || !(g->flags & 7)) continue;
        CFmtProgress::ShowTile(progress, n);
        TILE_REF t;
        Tile_GetRef(list, &t, n, nullptr);
        // The frame is invalidated before and after the layout, so that both the area the graphic
        // leaves and the one it takes are repainted.
        Tile_InvalidateFrame(&t, &inv, doc, 0);
        if (Anchored(g)) {
            if (skipAnchored) {
                // Clearing the bits drops the pending work without a layout, so a later call
                // passes this graphic over unless it is flagged again.
                g->flags &= uint16_t(~7u);
                continue;
            }
        }
        Fmt_LayoutPageGraphic(&t, painter, doc);
        if (Pending(u)) break;
        Tile_InvalidateFrame(&t, &inv, doc, 0);
    }
    if (invalidated) *invalidated = inv;
    // 0 can only mean an error, because HighestPage gives at least 1. It looks at the whole list,
    // even when only tile a was laid out.
    if (Pending(u)) return Leave(u, kSrcPageGfx), 0;
    return HighestPage(list);
}

int Doc_LayoutHeadFootH(DOCUMENT* d, HDRFTR_INDEX* index) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHeadFootH)) return 0;
    if (!d) return Fail(u, kSrcHeadFootH, 0xD003), 0;
    HDRFTR_INDEX local{};
    HDRFTR_INDEX& x = index ? *index : local;
    x = HDRFTR_INDEX{};
    // The eight index fields are used as one array, footers first. Their order must match the run
    // of type codes from AUTO_FOOTER_LINE to AUTO_HEADER_LINE + 3, and Doc_LayoutHeadFootV reads
    // them the same way.
    int32_t* slot = &x.footerLine;
    TILE_LIST* pg = d->pageGraphics;
    for (int n = 1; pg && n <= pg->count; ++n) {
        if (!GraphicAt(pg, n)) continue;
        TILE_REF t;
        Tile_GetRef(pg, &t, n, nullptr);
        const int type = Tile_GetAutoType(&t);
        // The first graphic of a type takes the slot; a second one of the same type is not placed.
        if (type >= AUTO_FOOTER_LINE && type <= AUTO_HEADER_LINE + 3 &&
            !slot[type - AUTO_FOOTER_LINE])
            slot[type - AUTO_FOOTER_LINE] = n;
    }
    const int32_t lm = d->margin[0], rm = d->margin[1];
    // Paper 12240 wide with margins of 1440 leaves 9360.
    const int32_t width = int32_t(d->paperWidth) - lm - rm;
    for (int band = 0; band < 2; ++band) {
        const int32_t* b = slot + band * 4;
        // The line spans the full text width however many texts the band has, even none.
        if (TILE_PAGE_GRAPHIC* line = GraphicAt(pg, b[0])) Place(line, lm, width, false);
        TILE_PAGE_GRAPHIC* texts[3] = {GraphicAt(pg, b[1]), GraphicAt(pg, b[2]),
                                       GraphicAt(pg, b[3])};
        const int count = (texts[0] != nullptr) + (texts[1] != nullptr) + (texts[2] != nullptr);
        if (count == 0) continue;
        auto place = [&](TILE_PAGE_GRAPHIC* g, int32_t at, int32_t w) {
            Place(g, at, w, Gfx_Kind(&g->graphic) == GFX_PICTURE);
        };
        if (count == 1) {
            for (TILE_PAGE_GRAPHIC* g : texts)
                if (g) place(g, lm, width);
        } else if (count == 2 && !texts[1]) {
            // Left and right without a centre share the width in halves, 4680 each of 9360. A pair
            // that includes the centre goes to the thirds below, so the centre text stays in the
            // middle.
            place(texts[0], lm, width / 2);
            place(texts[2], lm + width / 2, width / 2);
        } else {
            // With a width of 9360 and a left margin of 1440 the thirds start at 1440, 4560 and
            // 7680. A missing text leaves its third empty.
            const int32_t third = width / 3;
            for (int i = 0; i < 3; ++i)
                if (texts[i]) place(texts[i], lm + third * i, third);
        }
    }
    // The title and welcome tiles that lead the body, and the first of the
    // thanks tiles that end it.
    TILE_LIST* body = d->body;
    int leading = 0, thanks = 0;
    auto group = [&](int n) {
        TILE_REF t;
        Tile_GetRef(body, &t, n, nullptr);
        return Tile_AutoTypeGroup(Tile_GetAutoType(&t));
    };
    const int count = body ? body->count : 0;
    while (leading < count && (group(leading + 1) == 1 || group(leading + 1) == 2))
        ++leading;
    // Walks back from the end and stops at the first tile of another group. If only tiles 9 and 10
    // of 10 are thanks tiles, the result is 9; if the last tile is not one, it stays 0.
    for (int n = count; n > leading && group(n) == 3; --n)
        thanks = n;
    // The first value is a count of tiles, the second a tile number.
    d->layout[0] = int16_t(leading);
    d->layout[1] = int16_t(thanks);
    if (Pending(u)) return Leave(u, kSrcHeadFootH), 0;
    return HighestPage(pg);
}

void Doc_LayoutHeadFootV(DOCUMENT* d, const HDRFTR_INDEX* index) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHeadFootV)) return;
    if (!d) return Report(u, kSrcHeadFootV, 0xD003);
    if (!index) return Report(u, kSrcHeadFootV, 0xD001);
    TILE_LIST* pg = d->pageGraphics;
    const int32_t* slot = &index->footerLine;
    for (int band = 0; band < 2; ++band) {
        const int32_t* b = slot + band * 4;
        TILE_PAGE_GRAPHIC* texts[3] = {GraphicAt(pg, b[1]), GraphicAt(pg, b[2]),
                                       GraphicAt(pg, b[3])};
        int32_t tallest = 0;
        bool any = false;
        for (TILE_PAGE_GRAPHIC* g : texts)
            if (g) {
                any = true;
                // The tallest text sets the height of the band, so the graphics must have been
                // laid out at their new widths by now.
                tallest = std::max(tallest, g->pos.bottom - g->pos.top);
            }
        TILE_PAGE_GRAPHIC* line = GraphicAt(pg, b[0]);
        if (band == 0) {
            const int32_t top = int32_t(d->paperHeight) - Dist(d->footerDist) - tallest;
            for (TILE_PAGE_GRAPHIC* g : texts)
                if (g) MoveTop(g, top);
            if (line) MoveTop(line, any ? top - 30 : top);
        } else {
            // Header texts share their bottom edge instead. A distance of 720 and a tallest text
            // of 300 put it at 1020, so a text 200 high starts at 820 and the line goes to 1050.
            const int32_t bottom = Dist(d->headerDist) + tallest;
            for (TILE_PAGE_GRAPHIC* g : texts)
                if (g) MoveTop(g, bottom - (g->pos.bottom - g->pos.top));
            if (line) MoveTop(line, any ? bottom + 30 : bottom);
        }
    }
}

// Finds the limits by laying the real tile out at extreme sizes, which overwrites its width,
// position and flags. On success a copy taken beforehand is put back.
void Tile_GetDragLimits(TILE_REF* ref, PRINTPAINT* painter, int doc, int vertical, int32_t* first,
                        int32_t* second) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDragLimits)) return;
    if (!ref || !ref->list) return Report(u, kSrcDragLimits, 0xD003);
    if (!painter || !first || !second) return Report(u, kSrcDragLimits, 0xD001);
    DOCUMENT* d = rutil::Doc(doc);
    // The upper 16 bits of kindWord hold the tile's number in its list.
    const int n = int(ref->kindWord >> 16);
    TILE_LIST* list = ref->list;
    if (!d || n < 1 || n > list->count) return Report(u, kSrcDragLimits, 0xD005);
    *first = kMinDrag;
    *second = 0;
    TILE_REF copy{};
    Tile_Duplicate(ref, &copy, 1);
    if (Pending(u)) return void(Leave(u, kSrcDragLimits));
    TILE_REF t;
    Tile_GetRef(list, &t, n, ref->store);
    if (TILE_QHEAD* h = t.qhead) {
        int32_t l = 0, colRight = 0;
        Fmt_GetColumnSpan(d, h->section, h->pos.page, (h->flags >> 13) & 7, &l, &colRight);
        if (!vertical) {
            *second = colRight;
            // The layout starts from the least width and may move pos.right further out. The
            // larger of the result and 120 becomes the limit.
            h->width = int16_t(kMinDrag);
            LayQst(&t, painter, d, h->pos.left + kMinDrag, 4);
            *first = std::max(kMinDrag, h->pos.right - h->pos.left);
        } else {
            // Two layouts at full column width measure the bottom, first with an automatic
            // distance from the top for the second limit, then with 0 for the first.
            h->downFromTop = TILE_AUTO;
            LayQst(&t, painter, d, colRight, 4);
            *second = h->pos.bottom;
            h->downFromTop = 0;
            LayQst(&t, painter, d, colRight, 4);
            *first = h->pos.bottom;
        }
    } else if (FIG_TILE* f = t.rhead) {
        const int32_t* place = Fig_GetLayoutPos(&t);
        // A figure without a layout position is not measured, and the limits stay at 120 and 0.
        if (place) {
            const int page = place[0];
            const int32_t x = place[1];
            int32_t l = 0, colRight = 0;
            Fmt_GetColumnSpan(d, f->section, page, std::max(1, Fig_GetStartColumn(&t)), &l,
                              &colRight);
            if (!vertical) {
                *second = colRight;
                f->width = int16_t(kMinDrag);
                Fmt_RelayoutFigureTile(&t, painter, d);
                *first = std::max(kMinDrag, int32_t(Fig_GetLayoutWidth(&t)));
            } else {
                // The width is kept in 16 bits, so the space up to the column's right edge is
                // clamped to 1 to 32767.
                f->width = int16_t(std::clamp<int32_t>(colRight - x, 1, 32767));
                f->downFromTop = TILE_AUTO;
                Fmt_RelayoutFigureTile(&t, painter, d);
                *second = Fig_GetEndBottom(&t);
                f->downFromTop = 0;
                Fmt_RelayoutFigureTile(&t, painter, d);
                *first = Fig_GetEndBottom(&t);
            }
        }
    } else if (TILE_PAGE_GRAPHIC* g = t.pageGraphic) {
        // Only one limit is measured for a page graphic: a text is laid out 120 wide and gives the
        // first, any other kind is laid out at its automatic size and gives the second.
        const bool text = Gfx_Kind(&g->graphic) == GFX_TEXT;
        if (text) {
            g->width = int16_t(kMinDrag);
            g->graphic.picWidth = int16_t(kMinDrag);
        } else {
            g->width = TILE_AUTO;
            g->graphic.picWidth = TILE_AUTO;
            g->graphic.picHeight = TILE_AUTO;
        }
        g->flags = uint16_t((g->flags & ~7u) | 4u);
        Fmt_LayoutPageGraphic(&t, painter, doc);
        const int32_t w = g->pos.right - g->pos.left, ht = g->pos.bottom - g->pos.top;
        if (text)
            *first = std::max(kMinDrag, vertical ? ht : w);
        else
            *second = vertical ? g->pos.top + ht : g->pos.left + w;
    }
    // The measured tile goes back as it was.
    if (Pending(u)) {
        Tile_FreeSubRcds(&copy);
        return void(Leave(u, kSrcDragLimits));
    }
    // The exact copy carries the layout's caches too: nothing is laid out
    // again.
    Tile_Replace(list, &copy, n);
    // The reference is fetched again because the list now holds the copy's record. The caller gets
    // it through ref and must not go on using pointers taken from the tile before the call.
    Tile_GetRef(list, &t, n, ref->store);
    // A figure's copy holds its layout for the step it was made in.
    if (t.rhead) {
        Rpt_MarkUntabulated(list, d);
        Fig_TileApplySpaceAbove(&t);
    }
    *ref = t;
    Leave(u, kSrcDragLimits);
}
