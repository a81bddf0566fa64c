/*
 * Places the body tiles of a questionnaire in rows down columns and pages. Qstnr_Paginate drives a
 * pass: Qstnr_FlowBegin tidies the head flags, finds the restart tile, saves the old places and
 * derives the page, column and y left by the tiles before it; the loop then places row after row;
 * Qstnr_FlowEnd gives handles and line codes and invalidates what differs. Places are kept in the
 * tile heads, and a saved entry is found by tile number less restart, so tiles must not be added
 * or moved between the halves.
 */
#include "render/qstnr_flow.h"

#include <algorithm>
#include <climits>

#include "project/docaccess.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "render/fmt_progress.h"
#include "render/gfx_layout.h"
#include "render/pagefurn.h"
#include "render/qst_tilelayout.h"
#include "render/render_util.h"
#include "render/web_furniture.h"
#include "tiles/skip_check.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_select.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcPaginate = 0x3B01,
    kSrcBegin = 0x3B02,
    kSrcEnd = 0x3B03,
    kSrcColumnSpan = 0x5201,
};

// The head flag word of question-like tiles.
enum : uint16_t {
    // Pending work, bits 0 to 2. With 0 or 1 the flow may just shift the tile; with bit 1 or 2 set
    // the tile is laid out again.
    kUpd = 7,
    kGripBelow = 1u << 3,
    kGripWidth = 1u << 4,
    kGrips = kGripBelow | kGripWidth,
    kBeside = 1u << 7,
    kNewPage = 1u << 9,
    kNewColumn = 1u << 10,
    kNewSection = 1u << 11,
    kBreaks = kNewPage | kNewColumn | kNewSection,
    kPageTop = 1u << 12,
    kColumnShift = 13,
};

constexpr int32_t kUnlimited = 1 << 30;
constexpr int kMaxItemNumber = 16000;
constexpr int16_t kOwnMargin = -32767; // 0x8001: the page's margin

enum Medium { kPaper, kKiosk, kWeb };

// The web record wins when both are there. A kiosk or web answer also means that the matching
// pointer is set, which callers rely on.
Medium MediumOf(const DOCUMENT* d) {
    if (d && d->qstnr && d->qstnr->web) return kWeb;
    if (d && d->qstnr && d->qstnr->kiosk) return kKiosk;
    return kPaper;
}

int EntryStyle(const DOCUMENT* d) {
    return d && d->qstnr ? (d->qstnr->flags >> 1) & 7 : 0;
}

// Tile numbers start at 1. A number outside the list gives null, so callers may ask for the tile
// after the last.
TILE_QHEAD* HeadAt(const TILE_LIST* list, int n) {
    if (!list || n < 1 || n > list->count || !list->tiles) return nullptr;
    void* rcd = list->tiles[n - 1].rcd;
    const int k = Tile_RcdKind(rcd);
    return k >= TILE_KIND_GRID && k <= TILE_KIND_QST_BOXES ? static_cast<TILE_QHEAD*>(rcd)
                                                           : nullptr;
}

const COL_SECTION* SectionRcd(const DOCUMENT* d, int n) {
    return d && d->sections && n >= 1 && n <= d->sectionCount ? &d->sections[n - 1] : nullptr;
}

int ColumnsOf(const DOCUMENT* d, int section) {
    return Fmt_SectionColumns(d, section);
}

// Pages and their limits: where a page's first row begins and the line rows
// must end above.
struct PAGE_GEOM {
    int32_t top;
    int32_t bottom;
};

int32_t WebHeaderHeight(const DOCUMENT* d) {
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    if (!w || !w->header) return 0;
    WEBHF_GEOM g{};
    WebHF_GetGeom(w->header, &g);
    return g.total;
}

// The kiosk frame's margins (laid out by Kiosk_LayoutFrame): top, bottom,
// left, right, then the border.
int32_t KTop(const KIOSK_SETTINGS* k) {
    return k->value24[0];
}
int32_t KLeft(const KIOSK_SETTINGS* k) {
    return k->value24[2];
}
int32_t KRight(const KIOSK_SETTINGS* k) {
    return k->value24[3];
}
int32_t KBorder(const KIOSK_SETTINGS* k) {
    return k->value32;
}

// Only paper and kiosk entry style 6 have a real bottom. Paper 15840 high with margins of 1440
// gives rows from 1440 to 14400.
PAGE_GEOM Geometry(const DOCUMENT* d) {
    switch (MediumOf(d)) {
    case kKiosk: {
        const KIOSK_SETTINGS* k = d->qstnr->kiosk;
        const int32_t border = KBorder(k), top = KTop(k);
        const int32_t bottom =
            EntryStyle(d) == 6 ? int32_t(k->frameHeight) - border - top : kUnlimited;
        return {border + top, bottom};
    }
    case kWeb:
        if (Doc_IsPagedSurvey(d)) return {WebHeaderHeight(d) + 360, kUnlimited};
        return {1080, kUnlimited};
    case kPaper:
    default:
        return {d->margin[2], int32_t(d->paperHeight) - d->margin[3]};
    }
}

// Tile to page of a paged survey's page list (index 0 unused; 0: none).
std::vector<int> ListPages(const DOCUMENT* d, int count) {
    std::vector<int> pages(size_t(count) + 1, 0);
    const PAGE_LIST* pl = Doc_GetPageList(d);
    for (int p = 1; pl && p <= pl->pages; ++p) {
        const PAGE_ENTRY* e = PageList_GetPage(pl, p);
        if (!e) continue;
        for (int t = e->firstTile; t < e->firstTile + e->tileCount; ++t)
            if (t >= 1 && t <= count) pages[size_t(t)] = p;
    }
    return pages;
}

void SetColumn(TILE_QHEAD* h, int column) {
    h->flags =
        uint16_t((h->flags & ~(7u << kColumnShift)) | (uint32_t(column & 7) << kColumnShift));
}

// Invalidates a tile's area (what 0) or its handles (what bit 0 below, bit
// 1 width) as they were at an earlier place.
void InvalidateAt(TILE_REF* t, const TILE_POS& at, uint16_t grips, int what, int doc, int* inv) {
    TILE_QHEAD* h = t->qhead;
    // Tile_InvalidateFrame takes the tile and no rectangle, so the old place and handle bits are
    // lent to the head for the call and put back after it.
    const TILE_POS keepPos = h->pos;
    const uint16_t keepFlags = h->flags;
    h->pos = at;
    h->flags = uint16_t((h->flags & ~kGrips) | (grips & kGrips));
    Tile_InvalidateFrame(t, inv, doc, what);
    h->pos = keepPos;
    h->flags = keepFlags;
}

// Enters an item number in its set; true when it was there already.
bool SeenBefore(std::vector<uint8_t>& bits, int n) {
    // Numbers outside 1 to 16000 count as not seen, so several tiles numbered 0 raise no
    // duplicate, and the index stays inside the set.
    if (n < 1 || n > kMaxItemNumber) return false;
    uint8_t& b = bits[size_t(n) / 8];
    const uint8_t m = uint8_t(1u << (n % 8));
    const bool seen = (b & m) != 0;
    b |= m;
    return seen;
}

} // namespace

int Fmt_GetColumnSpan(const DOCUMENT* d, int section, int page, int column, int32_t* left,
                      int32_t* right) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcColumnSpan)) return TopErr(u);
    if (!d) return Fail(u, kSrcColumnSpan, 0xD003);
    if (!left || !right) return Fail(u, kSrcColumnSpan, 0xD001);
    const COL_SECTION* s = SectionRcd(d, section);
    const int k = s ? std::max(1, s->flags & 7) : 1;
    if (column < 0 || column > k) return Fail(u, kSrcColumnSpan, 0xD005);
    int32_t l = 0, r = 0;
    switch (MediumOf(d)) {
    case kKiosk: {
        const KIOSK_SETTINGS* ks = d->qstnr->kiosk;
        const int32_t border = KBorder(ks);
        l = border + KLeft(ks);
        r = int32_t(ks->frameWidth) - KRight(ks) - border;
        break;
    }
    case kWeb: {
        const WEB_SETTINGS* w = d->qstnr->web;
        // With width 800 and side space 10 the span is (800 - 20) * 15 = 11700; a paged survey
        // then runs from 1230 to 12930, a single page from 630 to 12330.
        const int32_t span = (int32_t(w->width) - 2 * int32_t(w->sideSpace)) * 15;
        l = Doc_IsPagedSurvey(d) ? int32_t(w->sideSpace) * 15 + 1080 : 630;
        r = l + span;
        break;
    }
    case kPaper:
    default: {
        int32_t lm = d->margin[0], rm = d->margin[1];
        if (s && (s->flags & 0x20)) {
            if (s->left != kOwnMargin) lm = s->left;
            if (s->right != kOwnMargin) rm = s->right;
        }
        // Even pages mirror the margins. The swap comes after the section's own margins are in, so
        // those are mirrored too.
        if ((d->flags & DOC_FACING) && page % 2 == 0) std::swap(lm, rm);
        l = lm;
        r = int32_t(d->paperWidth) - rm;
        break;
    }
    }
    // Column 0 and one-column sections keep the whole width. More than one column can only come
    // from a section record, so s is not null inside.
    if (column >= 1 && k > 1) {
        const bool equal = (s->flags & 8) != 0 || k > 4;
        if (equal) {
            const int32_t gutter = s->gap[0];
            // Text from 1440 to 10800 in 3 columns with gutter 360 gives (9360 - 720) / 3 = 2880
            // each, so column 2 runs from 4680 to 7560. What the division drops stays empty at the
            // right.
            const int32_t w = (r - l - (k - 1) * gutter) / k;
            l += (gutter + w) * (column - 1);
            r = l + w;
        } else {
            // The last column ends at the text edge whatever width is stored for it, so it takes
            // up a change of the margins.
            const int32_t spanRight = r;
            for (int i = 1; i < column; ++i)
                l += s->gap[i - 1] + s->width[i - 1];
            r = column == k ? spanRight : l + s->width[column - 1];
        }
    }
    *left = l;
    *right = std::max(l, r);
    return 0;
}

int Fmt_SectionColumns(const DOCUMENT* d, int section) {
    const COL_SECTION* s = SectionRcd(d, section);
    return s ? std::max(1, s->flags & 7) : 1;
}

bool TileList_NeedsLayout(const TILE_LIST* list) {
    if (!list || !list->tiles) return false;
    for (int n = 1; n <= list->count; ++n)
        if (Tile_RcdUpdFlags(list->tiles[n - 1].rcd) != 0) return true;
    return false;
}

void Fmt_NotifyLayoutChanged(int doc) {
    // Made before the notice, so that Keep can hold the project to the state it had then. With an
    // error pending Keep is not called.
    const ProjUnchanged before;
    Proj_NotifyItemChanged(KIND_TILE, doc);
    if (!Pending(U())) before.Keep();
}

int Qst_TileLineCode(const TILE_REF* ref) {
    return ref && ref->box ? ref->box->reserved6 : 0;
}

// The order matters: the page list must exist before new-page flags are set, the flags must be
// final before the row start is sought, and the old heads are saved before fitting or placing
// changes them. out is not written after an error.
int Qstnr_FlowBegin(TILE_LIST* list, int a, DOCUMENT* d, std::vector<FLOW_SAVED_TILE>* saved,
                    FLOW_STATE* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!list) return Fail(u, kSrcBegin, 0xD003);
    if (!d || !saved || !out) return Fail(u, kSrcBegin, 0xD001);
    if (Tile_ListType(list) != TILE_LIST_QST || a > list->count || !saved->empty())
        return Fail(u, kSrcBegin, 0xD005);
    const int doc = d->owner;
    const int count = list->count;
    const bool web = MediumOf(d) == kWeb;
    const bool paged = Doc_IsPagedSurvey(d);
    if (paged && !Doc_GetPageList(d)) {
        if (!(d->qstnr->web->flagsD & WEB_D_CONVERTED)) return Fail(u, kSrcBegin, 0xD001);
        Doc_BuildPageList(d);
        if (Pending(u)) return Leave(u, kSrcBegin);
        if (DOC_LIST* l = rutil::Docs()) l->state |= DOCLIST_STATE_FORMAT_AGAIN;
    }
    if ((d->viewFlags & DOC_VIEW_SKIPS_TO_PAGES) && Doc_GetPageList(d)) {
        Skip_TilesToPages(list, doc);
        d->viewFlags &= uint16_t(~DOC_VIEW_SKIPS_TO_PAGES);
        if (Pending(u)) return Leave(u, kSrcBegin);
    }
    TileList_ApplyAutoNum(list, d);
    if (Pending(u)) return Leave(u, kSrcBegin);

    // The walk below lowers r to the first pending tile: with a at 12 and tiles 9 and 12 pending r
    // becomes 9, and 8 if tile 9 stands beside tile 8.
    int r = std::max(a, 1);
    d->viewFlags &= uint16_t(~DOC_VIEW_DUP_QST);
    // Question numbers and grid numbers are counted apart: question 3 and
    // grid 3 are different items.
    std::vector<uint8_t> qsts(kMaxItemNumber / 8 + 1), grids(kMaxItemNumber / 8 + 1);
    bool dup = false;
    const std::vector<int> listPage = paged ? ListPages(d, count) : std::vector<int>();
    bool prevAuto = false, prevSummary = false;
    int prevPage = 0;
    for (int i = 1; i <= count; ++i) {
        // Read from the records themselves: this walk runs on every flow.
        TILE_QHEAD* h = HeadAt(list, i);
        if (!h) continue;
        const int kind = h->kind & 0x3F;
        if (web) {
            h->flags &= uint16_t(~(kNewColumn | kNewSection));
            h->section = 0;
        }
        // The page list rules the breaks of a paged survey. Tiles on pages 1, 1, 2 get the flag
        // off, off, on; a first tile gets it only when its page is beyond 1.
        if (paged) {
            const int pg = listPage[size_t(i)];
            const bool np = i == 1 ? pg > 1 : pg != prevPage;
            h->flags = uint16_t(np ? h->flags | kNewPage : h->flags & ~kNewPage);
            prevPage = pg;
        }
        // A row cannot go on across a break, past an automatic-width tile or past an answer
        // summary. This must follow the page list step, which may just have set a new-page flag.
        if (i == 1 || prevAuto || (h->flags & kBreaks) || prevSummary)
            h->flags &= uint16_t(~kBeside);
        if (i < r && (h->flags & kUpd)) r = i;
        if (!dup) {
            if (kind == TILE_KIND_GRID)
                dup = SeenBefore(grids, reinterpret_cast<TILE_GRID*>(h)->gridNum);
            else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES)
                dup = SeenBefore(qsts, reinterpret_cast<TILE_QST*>(h)->qstNum);
        }
        prevAuto = h->width == TILE_AUTO;
        prevSummary = kind == TILE_KIND_INLINE &&
                      Gfx_Kind(&reinterpret_cast<TILE_INLINE*>(h)->graphic) == GFX_ANS_SUMMARY;
    }
    if (dup) d->viewFlags |= DOC_VIEW_DUP_QST;
    auto beside = [&](int i) {
        const TILE_QHEAD* h = HeadAt(list, i);
        return h && (h->flags & kBeside);
    };
    // A row is placed as a whole, because its height and bottom alignment depend on all its tiles,
    // so r goes back to the tile that starts it.
    while (r > 1 && r <= count && beside(r))
        --r;

    const PAGE_GEOM g = Geometry(d);
    FLOW_STATE st{};
    st.restart = r;
    st.page = 1;
    st.y = g.top;
    if (r > 1 && r <= count + 1) {
        const TILE_QHEAD* last = HeadAt(list, r - 1);
        st.page = last ? std::max(1, int(last->pos.page)) : 1;
        int32_t y = last ? last->pos.bottom : g.top;
        // The last row may have tiles of different height; the lowest bottom counts. Bottoms at
        // 3000 and 3600 give y 3600.
        for (int j = r - 1; j > 1 && beside(j); --j)
            if (const TILE_QHEAD* h = HeadAt(list, j - 1)) y = std::max(y, h->pos.bottom);
        st.y = y;
    }
    // A tile without a usable head still gets an empty entry, to keep index i - r right for those
    // after it.
    for (int i = r; i <= count; ++i) {
        const TILE_QHEAD* h = HeadAt(list, i);
        saved->push_back(h ? FLOW_SAVED_TILE{h->pos, h->flags} : FLOW_SAVED_TILE{});
    }

    // Sections: section numbers follow the New Section tiles; the state
    // at tile r comes from the tiles before it.
    int section = 0, page = 0, column = 1;
    int32_t sectionTop = g.top, lowest = g.top;
    for (int i = 1; i <= count; ++i) {
        TILE_QHEAD* h = HeadAt(list, i);
        if (!h) continue;
        if (h->flags & kNewSection)
            section = h->section;
        else
            h->section = int16_t(section);
        if (i >= r) continue;
        if (h->pos.page != page) {
            page = h->pos.page;
            sectionTop = lowest = g.top;
        }
        if (h->flags & kNewSection) sectionTop = h->pos.top;
        column = std::max(1, (h->flags >> kColumnShift) & 7);
        lowest = std::max(lowest, h->pos.bottom);
    }
    if (r > count) {
        *out = st;
        return 0;
    }
    // The section in which tile r lies (its own when it starts one).
    const TILE_QHEAD* hr = HeadAt(list, r);
    const int rs = hr ? hr->section : section;
    st.section = rs;
    st.columns = ColumnsOf(d, rs);
    st.column = r == 1 ? 1 : std::min(column, st.columns);
    // The tops gathered above hold only for the page the walk ended on. If the flow goes on at
    // another page, as when a stored page 0 is read as 1, the page top is taken.
    st.sectionTop = r == 1 ? g.top : (page == st.page ? sectionTop : g.top);
    st.lowest = r == 1 ? g.top : std::max(st.y, page == st.page ? lowest : g.top);

    // Tiles from r on fit their scales.
    QST_STORE* store = Qst_ProjectStore();
    for (int i = r; i <= count && !Pending(u); ++i) {
        TILE_REF t;
        Tile_GetRef(list, &t, i, store);
        if (!t.qhead || t.inl) continue;
        if (t.grid) {
            Grid_TileFitColumns(&t, d, 0);
        } else {
            // A tile whose record changes its kind is replaced in the list.
            Qst_TileFitToScale(&t, Qst_GetTileScale(store, Tile_GetQstNum(&t)), d);
        }
    }
    if (Pending(u)) return Leave(u, kSrcBegin);

    // The handle below tile r - 1 follows its breaks.
    if (r > 1) {
        TILE_REF t;
        Tile_GetRef(list, &t, r - 1, nullptr);
        if (TILE_QHEAD* h = t.qhead) {
            const bool breaks = (h->flags & kBreaks) != 0, has = (h->flags & kGripBelow) != 0;
            if (breaks != has) {
                int inv = 0;
                Tile_InvalidateFrame(&t, &inv, doc, 1);
                h->flags ^= kGripBelow;
                Tile_InvalidateFrame(&t, &inv, doc, 1);
            }
        }
    }
    *out = st;
    return Leave(u, kSrcBegin);
}

int Qstnr_Paginate(TILE_LIST* list, PRINTPAINT* painter, int a, int doc, int* invalidated) {
    MORVELL_UTIL* u = U();
    if (invalidated) *invalidated = 0;
    if (Refuse(u, kSrcPaginate)) return 0;
    if (!list) return Fail(u, kSrcPaginate, 0xD003), 0;
    DOCUMENT* d = rutil::Doc(doc);
    if (!d || d->body != list) return Fail(u, kSrcPaginate, 0xD005), 0;
    if (!painter) return Fail(u, kSrcPaginate, 0xD001), 0;
    const int count = list->count;
    const int at = a < 1 || a > count ? count : a;
    // Only this one tile is tested; other pending tiles are found once the flow runs, so the
    // caller must name one that is pending.
    if (at < 1 || Tile_RcdUpdFlags(list->tiles[at - 1].rcd) == 0) return d->pageCount;
    Fmt_NotifyLayoutChanged(doc);
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;

    const Medium medium = MediumOf(d);
    const bool paged = Doc_IsPagedSurvey(d);
    // A paged survey lays out its page header, the furniture of its pages
    // and its page footer first: the header's height is the pages' top.
    if (paged) {
        WEB_SETTINGS* w = d->qstnr->web;
        if ((w->flagsD & WEB_D_REBUILD_PAGES) && !(w->flagsD & WEB_D_CONVERTED)) {
            WebHF_Layout(d, 0, painter, nullptr);
            WebPage_LayoutFurniture(d, painter);
            WebHF_Layout(d, 1, painter, nullptr);
            w->flagsD &= ~WEB_D_REBUILD_PAGES;
            if (Pending(u)) return Leave(u, kSrcPaginate), 0;
        }
    }
    std::vector<FLOW_SAVED_TILE> saved;
    FLOW_STATE st{};
    Qstnr_FlowBegin(list, at, d, &saved, &st);
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    const PAGE_GEOM g = Geometry(d);
    const std::vector<int> listPage = paged ? ListPages(d, count) : std::vector<int>();

    int r = st.restart, page = st.page, column = st.column, section = st.section;
    int columns = st.columns;
    int32_t y = st.y, sectionTop = st.sectionTop, lowest = st.lowest;
    CFmtProgressLines* progress = FmtProg_Running();
    // again marks a row that is tried once more at a new place; newSection keeps its value for
    // that try.
    bool again = false, newSection = false;
    std::vector<TILE_REF> row; // the references of the row being placed
    while (r <= count && !Pending(u)) {
        int e = r;
        while (e < count) {
            const TILE_QHEAD* next = HeadAt(list, e + 1);
            if (!next || !(next->flags & kBeside)) break;
            ++e;
        }
        TILE_QHEAD* first = HeadAt(list, r);
        if (!first) {
            ++r;
            continue;
        }
        if (!again) {
            newSection = false;
            const uint16_t f = first->flags;
            if ((f & kNewPage) || ((f & kNewColumn) && column >= columns)) {
                // The listed page number is used, so a page without tiles keeps its number: the
                // tiles may go from page 2 to page 4.
                page = paged && listPage[size_t(r)] > 0 ? listPage[size_t(r)] : page + 1;
                y = sectionTop = lowest = g.top;
                column = 1;
            } else if (f & kNewColumn) {
                ++column;
                y = sectionTop;
            }
            // A section starts below the deepest column so far: columns ending at 5000 and 7200
            // put it at 7200. After a page break on the same tile, lowest is already the new
            // page's top.
            if (f & kNewSection) {
                section = first->section;
                columns = ColumnsOf(d, section);
                column = 1;
                sectionTop = y = lowest;
                newSection = true;
            }
        }
        again = false;
        int32_t left = 0, right = 0;
        Fmt_GetColumnSpan(d, section, page, column, &left, &right);
        if (Pending(u)) break;
        int32_t rowH = 0, x = left;
        row.clear();
        for (int i = r; i <= e && !Pending(u); ++i) {
            row.emplace_back();
            TILE_REF& t = row.back();
            Tile_GetRef(list, &t, i, nullptr);
            TILE_QHEAD* h = t.qhead;
            if (!h) continue;
            CFmtProgress::ShowTile(progress, i);
            h->pos.page = page;
            h->flags &= uint16_t(~kGrips);
            // A tile without layout work keeps its size and is only shifted. An automatic width is
            // the exception: a tile 9360 wide in a column now 4500 wide gets bit 1 and falls
            // through to the layout.
            if ((h->flags & kUpd) <= 1) {
                if (h->width == TILE_AUTO && right - left != h->pos.right - h->pos.left) {
                    h->flags |= 2;
                } else {
                    const int32_t dx = x - h->pos.left, dy = y - h->pos.top;
                    h->pos.left += dx, h->pos.right += dx;
                    h->pos.top += dy, h->pos.bottom += dy;
                    h->flags &= uint16_t(~kUpd);
                }
            }
            if (h->flags & kUpd) {
                // The layout gets the room left, up to the column's right edge and the page end,
                // as the tile's place; the extent it leaves there gives the row height.
                h->pos = TILE_POS{page, x, y, right, g.bottom};
                Qst_TileLayout(&t, painter, d);
                if (Pending(u)) break;
            }
            h->flags = uint16_t(y == g.top ? h->flags | kPageTop : h->flags & ~kPageTop);
            Qst_TileApplySpaceAbove(&t, d);
            rowH = std::max(rowH, h->pos.bottom - h->pos.top);
            x = h->pos.right;
        }
        if (Pending(u)) break;
        // A row at the top of its column is placed however tall it is; a row
        // that starts a section is at the top only at the top of its page.
        const bool atTop = newSection ? y <= g.top : y <= sectionTop;
        // At y 13000 with height 2000 and bottom 14400 the row moves on. At the top of its column
        // it stays, since a row taller than the page would otherwise move on without end.
        if (int64_t(y) + rowH > g.bottom && !atTop) {
            // Bit 0 keeps the tiles pending yet forces no layout: on the next try a tile with no
            // other bit set is shifted, unless an automatic width has to change.
            for (int i = r; i <= e; ++i)
                if (TILE_QHEAD* h = HeadAt(list, i)) h->flags |= 1;
            // A new section does not move on to the next column: its columns share one top, so it
            // starts on the next page instead.
            if (newSection || column >= columns) {
                ++page;
                y = sectionTop = lowest = g.top;
                column = 1;
            } else {
                ++column;
                y = sectionTop;
            }
            // Keeps the break flags from being obeyed twice for the same row.
            again = true;
            continue;
        }
        for (TILE_REF& t : row) {
            TILE_QHEAD* h = t.qhead;
            if (!h) continue;
            // Tiles with the answers right of the text go down to the row's bottom, which is known
            // only now: with y 2000, row height 900 and bottom 2600 the tile moves 300.
            if ((t.qst || t.qstBoxes) && Qst_AnsAreaIsRightOfText(&t)) {
                const int32_t dy = y + rowH - h->pos.bottom;
                h->pos.top += dy, h->pos.bottom += dy;
            }
            // A row kept at the top though too tall can run off the paper; its tile is cut to 100
            // above the edge. y still grows by the full height, so the next row moves on.
            if (medium == kPaper && h->pos.bottom > d->paperHeight)
                h->pos.bottom = int32_t(d->paperHeight) - 100;
            // A later flow that restarts below this tile reads its column from here.
            SetColumn(h, column);
        }
        y += rowH;
        lowest = std::max(lowest, y);
        r = e + 1;
    }
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    const int inv = Qstnr_FlowEnd(list, d, saved, st.restart, invalidated != nullptr);
    if (invalidated) *invalidated = inv;
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    return page;
}

// Line codes and handles are worked out over the whole list, as they depend on neighbouring tiles;
// only the comparison with the old places starts at restart.
int Qstnr_FlowEnd(TILE_LIST* list, DOCUMENT* d, const std::vector<FLOW_SAVED_TILE>& saved,
                  int restart, int invalidate) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEnd)) return 0;
    if (!list) return Report(u, kSrcEnd, 0xD003), 0;
    if (!d) return Report(u, kSrcEnd, 0xD001), 0;
    int inv = 0;
    const int count = list->count;
    const int doc = d->owner;
    if (EntryStyle(d) == 3) {
        QST_STORE* store = Qst_ProjectStore();
        int line = 1, page = 1;
        for (int i = 1; i <= count; ++i) {
            TILE_REF t;
            Tile_GetRef(list, &t, i, store);
            TILE_QHEAD* h = t.qhead;
            if (!h) continue;
            if (h->flags & kPageTop) {
                page = h->pos.page;
                line = page % 2 ? 1 : 26;
            }
            // Passed over only after the page top test, so a tile without a box still starts the
            // line count of its page.
            if (!t.box) continue;
            int lines = 1;
            const int q = Tile_GetQstNum(&t);
            const SCALE_RCD* sc =
                store && q >= 1 && q <= Qst_Count(store) ? Qst_GetScale(store, q) : nullptr;
            // A checkbox scale takes one line for each five answer positions begun: 12 positions
            // give 1 + 11 / 5 = 3 lines.
            if (sc && Scale_Kind(sc) == SC_CHECKBOX)
                lines = 1 + (std::max(1, Scale_GetAnsPosCount(sc)) - 1) / 5;
            const int limit = page % 2 ? 25 : 50;
            if (line + lines - 1 > limit) {
                t.box->reserved6 = 0;
            } else {
                t.box->reserved6 = uint16_t((1u << 8) | uint32_t(line));
                line += lines;
            }
        }
    }
    for (int i = 1; i <= count; ++i) {
        TILE_QHEAD* h = HeadAt(list, i);
        if (!h) continue;
        const TILE_QHEAD* next = HeadAt(list, i + 1);
        const bool nextBeside = next && (next->flags & kBeside);
        // The handle below goes to the last tile and to the end of a row before a break; the width
        // handle needs a fixed width and no tile beside it to the right.
        const bool below = i == count || (!nextBeside && next && (next->flags & kBreaks));
        const bool width = h->width != TILE_AUTO && !nextBeside;
        h->flags =
            uint16_t((h->flags & ~kGrips) | (below ? kGripBelow : 0) | (width ? kGripWidth : 0));
    }
    if (count > 0 && list->selCount == 0 && list->selPage == 0) Tile_Select(list, count, 1, doc);
    if ((d->viewFlags & DOC_VIEW_LIVE) && invalidate) {
        for (int i = restart; i <= count && size_t(i - restart) < saved.size(); ++i) {
            TILE_REF t;
            Tile_GetRef(list, &t, i, nullptr);
            TILE_QHEAD* h = t.qhead;
            if (!h) continue;
            const FLOW_SAVED_TILE& s = saved[size_t(i - restart)];
            const bool moved = s.pos.page != h->pos.page || s.pos.left != h->pos.left ||
                               s.pos.top != h->pos.top || s.pos.right != h->pos.right ||
                               s.pos.bottom != h->pos.bottom;
            // With bit 2 pending at the start a tile is invalidated even if its place is the same;
            // the new place needs its own call only after a move.
            if ((s.flags & 4) || moved) {
                InvalidateAt(&t, s.pos, s.flags, 0, doc, &inv);
                Tile_MarkAnchoredTo(d->pageGraphics, i);
                if (moved) Tile_InvalidateFrame(&t, &inv, doc, 0);
            }
            const uint16_t was = s.flags & kGrips, now = h->flags & kGrips;
            // Handles that appear, vanish or move with the tile need both the old and the new
            // place invalidated.
            if (was != now || (moved && (was | now))) {
                InvalidateAt(&t, s.pos, s.flags, 3, doc, &inv);
                Tile_InvalidateFrame(&t, &inv, doc, 3);
            }
        }
        // The page buttons follow the last tile of a web page.
        if (MediumOf(d) == kWeb && count > 0 && !saved.empty()) {
            TILE_REF t;
            Tile_GetRef(list, &t, count, nullptr);
            if (TILE_QHEAD* h = t.qhead) {
                int32_t l = 0, r = 0;
                Fmt_GetColumnSpan(d, 0, h->pos.page, 0, &l, &r);
                const FLOW_SAVED_TILE& s = saved.back();
                // The strip is 1440 high below the last tile; r + l adds the space left of the
                // text once more at the right, so it reaches past both text edges.
                const TILE_POS before{s.pos.page, 0, s.pos.bottom, r + l, s.pos.bottom + 1440};
                const TILE_POS after{h->pos.page, 0, h->pos.bottom, r + l, h->pos.bottom + 1440};
                InvalidateAt(&t, before, 0, 0, doc, &inv);
                InvalidateAt(&t, after, 0, 0, doc, &inv);
            }
        }
    }
    list->blockLeader = -1;
    Leave(u, kSrcEnd);
    return inv;
}
