/*
 * Lays the figures of a report out row by row down columns and pages, where a figure may run on
 * over several places. Rpt_FlowReport sees that the figures have layout records, then hands the
 * last pending one to Rpt_Paginate, which sets its loop between Rpt_FlowBegin and Rpt_FlowEnd. A
 * figure's start and end are kept in its layout record, and the end read back from there by RowEnd
 * tells where the next row starts. The current step of the report's settings decides which records
 * are looked for.
 */
#include "render/rpt_flow.h"

#include <algorithm>
#include <cstring>

#include "appstate/appglob.h"
#include "project/docformat.h"
#include "project/pagearr.h"
#include "project/projutil.h"
#include "render/autorpt.h"
#include "render/fig_tilelayout.h"
#include "render/fmt_driver.h"
#include "render/fmt_progress.h"
#include "render/pagefurn.h"
#include "render/qstnr_flow.h"
#include "render/render_util.h"
#include "render/view_zoom.h"
#include "report/rpton.h"
#include "report/tally.h"
#include "report_render/fig_steps.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_select.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcPaginate = 0x3B10,
    kSrcBegin = 0x3B11,
    kSrcEnd = 0x3B12,
    kSrcSpaceAbove = 0x3B13,
    kSrcMark = 0x3B14,
    kSrcShowStep = 0xD10E,
};

// The head flag word of figure tiles.
enum : uint32_t {
    // Pending work, as in the question heads, but no figure is merely shifted here: from the
    // restart on they are laid out again.
    kUpd = 7,
    kGripBelow = 1u << 3,
    kGripWidth = 1u << 4,
    kGrips = kGripBelow | kGripWidth,
    kBeside = 1u << 7,
    // The three breaks are bits 10 to 12, one higher than in the question heads, so the masks of
    // the two flows cannot be swapped.
    kNewPage = 1u << 10,
    kNewColumn = 1u << 11,
    kNewSection = 1u << 12,
    kBreaks = kNewPage | kNewColumn | kNewSection,
};
// The layout record's flag word: start column 0-2, end column 3-5, split 6,
// page top 7, column 8-10.
enum : uint32_t {
    kSplit = 1u << 6,
    kPageTop = 1u << 7,
};

constexpr int kMinWidth = 120;
constexpr int kMaxPieces = 64;

FIG_TILE* HeadAt(const TILE_LIST* list, int n) {
    if (!list || n < 1 || n > list->count || !list->tiles) return nullptr;
    void* rcd = list->tiles[n - 1].rcd;
    const int k = Tile_RcdKind(rcd);
    return k >= TILE_KIND_FIG_TEXT && k <= TILE_KIND_RPT_GRAPHIC ? static_cast<FIG_TILE*>(rcd)
                                                                 : nullptr;
}

int EndCol(const FIG_LAYOUT* l) {
    return l ? std::max(1, int((l->flags >> 3) & 7)) : 1;
}
// Start, end and page column get the same number, as if the figure ended where it starts; the
// masks 0x738 and 7 clear the three fields first. Column 2 gives 0x212.
void SetCols(FIG_LAYOUT* l, int column) {
    const uint32_t c = uint32_t(column & 7);
    l->flags = (l->flags & ~0x738u & ~7u) | c | (c << 3) | (c << 8);
}

// A report in-line graphic has only its layout record; figures get theirs
// with the slots of their other arrays for the report's step.
void EnsureLayout(TILE_REF* t, int step, int slots) {
    if (!t->rhead) return;
    // A figure without records for the step gets bit 2 pending when FigTile_PrepareTile answers
    // true, so that the next flow lays it out.
    if (Tile_GetKind(t) != TILE_KIND_RPT_GRAPHIC) {
        if (!FigTile_HasStep(t, step) && FigTile_PrepareTile(t, step, slots))
            Tile_SetUpdFlags(t, 4, 1);
        return;
    }
    // Bits 19 to 23 of the head hold the number of layout records. A block with a count of 0 is
    // replaced by one zeroed record, and the count is set to 1.
    if (t->rhead->layouts && ((t->rhead->flags >> 19) & 0x1F) != 0) return;
    MORVELL_UTIL* u = U();
    if (t->rhead->layouts) t->rhead->layouts = FreeBlk(u, t->rhead->layouts);
    auto* l = AllocBlk<FIG_LAYOUT>(u, sizeof(FIG_LAYOUT));
    if (!l) return;
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->stepKey = step;
    t->rhead->layouts = l;
    t->rhead->flags = (t->rhead->flags & ~(0x1Fu << 19)) | (1u << 19);
}

// The pieces a figure covers as laid out.
std::vector<TILE_POS> PiecesOf(const DOCUMENT* d, const TILE_REF* t) {
    std::vector<TILE_POS> out;
    if (!t->rhead || !t->rhead->layouts) return out;
    for (int piece = 0; piece < kMaxPieces; ++piece) {
        TILE_POS p{};
        int last = 0;
        if (!Doc_TilePieceRect(d, piece, &p, t, &last)) break;
        out.push_back(p);
        if (last) break;
    }
    return out;
}

bool SamePieces(const std::vector<TILE_POS>& a, const std::vector<TILE_POS>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const TILE_POS& x, const TILE_POS& y) {
               return x.page == y.page && x.left == y.left && x.top == y.top &&
                      x.right == y.right && x.bottom == y.bottom;
           });
}

void InvalidatePieces(DOCUMENT* d, const std::vector<TILE_POS>& pieces, int* inv) {
    for (const TILE_POS& p : pieces) {
        DOCRECT r{p.page, p.left, p.top, p.right, p.bottom};
        if (View_InvalidateDocRect(d, &r, nullptr)) *inv = 1;
    }
}

// The document whose body a report list is.
DOCUMENT* DocOfList(const TILE_LIST* list) {
    DOCUMENT* d = list ? rutil::Doc(list->owner) : nullptr;
    return d && d->body == list ? d : nullptr;
}

// Where the row that ends at figure e (with the Beside figures before it)
// ends: the furthest end page and end column, and the end bottom there.
struct ROW_END {
    int page = 0;
    int column = 0;
    int32_t bottom = 0;
};
// The bottom is taken only at the furthest place: figures ending on page 2 at 7000 and, in one
// column of page 3, at 2500 and 3100 give page 3, bottom 3100. Page 0 comes back when no figure of
// the row has a record.
ROW_END RowEnd(const TILE_LIST* list, int first, int e) {
    ROW_END end;
    for (int i = first; i <= e; ++i) {
        const FIG_TILE* h = HeadAt(list, i);
        const FIG_LAYOUT* l = h ? h->layouts : nullptr;
        if (!l) continue;
        const int ec = EndCol(l);
        if (l->endPage > end.page || (l->endPage == end.page && ec > end.column)) {
            end = ROW_END{l->endPage, ec, l->endBottom};
        } else if (l->endPage == end.page && ec == end.column) {
            // Only figures that end in the same column raise its bottom: a
            // figure that ended a page or column earlier says nothing about
            // the room left where the row ends.
            end.bottom = std::max(end.bottom, l->endBottom);
        }
    }
    return end;
}

} // namespace

void Rpt_BeginLayout(DOCUMENT* d) {
    // A report whose settings were just applied or read shows no step yet:
    // the run brings its current step into range, and that step is laid
    // out, painted and shown in its step window.
    RptOn_BeginLayout(d);
}

void Rpt_EndLayout(DOCUMENT* d) {
    RptOn_EndLayout(d);
}

// Answers the last page reached, or the stored page count if no figure is pending. The records are
// made first, because a new one marks its figure pending.
int Rpt_FlowReport(DOCUMENT* d, int doc, PRINTPAINT* painter, int* invalidated) {
    MORVELL_UTIL* u = U();
    if (invalidated) *invalidated = 0;
    if (Refuse(u, kSrcPaginate)) return 0;
    if (!d || !d->body) return Fail(u, kSrcPaginate, 0xD003), 0;
    Rpt_MarkUntabulated(d->body, d);
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    // The flow starts from the last figure with pending work, so that a
    // figure flagged on its own is laid out too.
    int last = 0;
    // Rpt_Paginate tests only the tile it is given, and Rpt_FlowBegin goes back from it to the
    // first pending figure: with 3 and 8 pending, 8 is passed and the flow restarts at 3.
    for (int n = d->body->count; n >= 1 && !last; --n)
        if (HeadAt(d->body, n) && (HeadAt(d->body, n)->flags & kUpd)) last = n;
    if (!last) return d->pageCount;
    return Rpt_Paginate(d->body, painter, last, doc, 0, invalidated);
}

int RptOn_ShowStep(DOCUMENT* d, int step, int printing) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcShowStep)) return TopErr(u);
    if (!d) return Fail(u, kSrcShowStep, 0xD003);
    auto* r = d->rpt ? static_cast<REPORT_ON*>(d->rpt->reportOn) : nullptr;
    if (!r) return 0;
    // Set before the formatting, since Rpt_CurrentStep reads the step to lay out from here.
    r->curStep = int16_t(step);
    r->flags &= uint16_t(~RPTON_PREPARING);
    DOC_LIST* l = rutil::Docs();
    // A step the user chose is laid out behind the formatting dialog, with
    // its Cancel; a print or publish lays its steps out inside its own run.
    Fmt_FormatDocs(l, printing ? nullptr : App_GetMainFrame(), 2, d->owner);
    if (!printing && !Pending(u)) {
        View_InvalidateDoc(d, d->owner, nullptr);
        Doc_NotifyReportWnd(l, d->owner);
    }
    return Leave(u, kSrcShowStep);
}

// 0 stands for no step: no settings, or a current step not above 0.
int Rpt_CurrentStep(const DOCUMENT* d) {
    const REPORT_ON* r = RptOn_OfDocument(d);
    return r && RptOn_HasSettings(r) && r->curStep > 0 ? r->curStep : 0;
}

int Rpt_StepSlots(const DOCUMENT* d) {
    const REPORT_ON* r = RptOn_OfDocument(d);
    return r && RptOn_HasSettings(r) ? std::max(1, int(r->stepCount)) : 1;
}

bool Rpt_ListIsTabulated(const TILE_LIST* list) {
    const DOCUMENT* d = DocOfList(list);
    // A list that is not a report body has nothing to tabulate and answers true, as does an empty
    // one.
    if (!d || Tile_ListType(list) != TILE_LIST_RPT) return true;
    const int step = Rpt_CurrentStep(d);
    for (int n = 1; n <= list->count; ++n) {
        const FIG_TILE* h = HeadAt(list, n);
        if (!h) continue;
        TILE_REF t;
        Tile_GetRef(const_cast<TILE_LIST*>(list), &t, n, nullptr);
        const bool graphic = Tile_GetKind(&t) == TILE_KIND_RPT_GRAPHIC;
        // An in-line graphic has a single record whatever the step, so the step is asked of
        // figures only.
        if (!h->layouts || (!graphic && !FigTile_HasStep(&t, step))) return false;
    }
    return true;
}

// Makes the missing records for the current step and marks their figures with bit 2. The loop
// leaves a figure that already has its records unmarked, so it can be repeated.
int Rpt_MarkUntabulated(TILE_LIST* list, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMark)) return TopErr(u);
    if (!list || !d) return Fail(u, kSrcMark, 0xD003);
    if (list->owner <= 0) return Fail(u, kSrcMark, 0xD011);
    const int step = Rpt_CurrentStep(d), slots = Rpt_StepSlots(d);
    FigTile_PrepareSteps(list, step, slots);
    for (int n = 1; n <= list->count && !Pending(u); ++n) {
        TILE_REF t;
        if (!HeadAt(list, n) || !Tile_GetRef(list, &t, n, nullptr)) continue;
        // Noted before EnsureLayout, which makes the record of an in-line graphic without marking
        // it.
        const bool had = t.rhead->layouts != nullptr;
        EnsureLayout(&t, step, slots);
        if (!had) Tile_SetUpdFlags(&t, 4, 1);
    }
    return Pending(u) ? Leave(u, kSrcMark) : 0;
}

// Null for a tile that had no entry; Rpt_FlowEnd takes that as changed.
const RPT_SAVED_TILE* Rpt_FindSavedTile(const std::vector<RPT_SAVED_TILE>& saved, int tile) {
    for (const RPT_SAVED_TILE& s : saved)
        if (s.tile == tile) return &s;
    return nullptr;
}

// A set distance wins anywhere. An automatic one is 20 at the page top and 360 elsewhere, so it
// can change when a figure moves.
int Fig_SpaceAbove(const TILE_REF* t) {
    const int down = Tile_GetDownFromTop(t);
    if (down != TILE_AUTO) return down;
    return Tile_GetPageTop(t) ? 20 : 360;
}

void Fig_TileApplySpaceAbove(TILE_REF* t) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSpaceAbove)) return;
    if (!t || !t->rhead || !t->rhead->layouts) return Report(u, kSrcSpaceAbove, 0xD005);
    FIG_LAYOUT* l = t->rhead->layouts;
    const int v = Fig_SpaceAbove(t);
    if (Pending(u)) return void(Leave(u, kSrcSpaceAbove));
    // Only the difference is applied, so a second call changes nothing: going from 360 to 20 lifts
    // endBottom by 340. A split figure's endBottom belongs to the later place where it ends and
    // stays.
    const int change = v - l->indentTop;
    l->indentTop = v;
    if (!(l->flags & kSplit)) l->endBottom += change;
}

// Makes records and numbers, finds the restart figure, saves the old pieces and rebuilds the state
// from the records of the figures before it. The save must come before the loop, which overwrites
// these records; saved has to be empty on entry.
int Rpt_FlowBegin(TILE_LIST* list, int a, DOCUMENT* d, std::vector<RPT_SAVED_TILE>* saved,
                  FLOW_STATE* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!saved) return Fail(u, kSrcBegin, 0xD002);
    if (!list || !d || !out) return Fail(u, kSrcBegin, 0xD001);
    if (Tile_ListType(list) != TILE_LIST_RPT || d->body != list || a < 0 || a > list->count ||
        !saved->empty())
        return Fail(u, kSrcBegin, 0xD005);
    const int count = list->count;
    const int32_t top = d->margin[2];
    const int step = Rpt_CurrentStep(d), slots = Rpt_StepSlots(d);
    // Every figure has a layout record to flow into (and to keep its
    // numbers in); one made now is laid out.
    for (int i = 1; i <= count && !Pending(u); ++i) {
        TILE_REF t;
        if (!HeadAt(list, i) || !Tile_GetRef(list, &t, i, nullptr)) continue;
        const bool had = t.rhead->layouts != nullptr;
        EnsureLayout(&t, step, slots);
        if (!had) Tile_SetUpdFlags(&t, 4, 1);
    }
    TileList_ApplyAutoNum(list, d);
    if (Pending(u)) return Leave(u, kSrcBegin);

    // Here 0 means the last figure, where Qstnr_FlowBegin takes it as the first.
    int r = a >= 1 ? a : count;
    bool first = true, prevAuto = false;
    for (int i = 1; i <= count; ++i) {
        FIG_TILE* h = HeadAt(list, i);
        if (!h) continue;
        // The first figure, one with a break and one after an automatic width each start a row.
        // first marks the first figure found, which need not be tile 1.
        if (first || prevAuto || (h->flags & kBreaks)) h->flags &= ~kBeside;
        if (i < r && (h->flags & kUpd)) r = i;
        first = false;
        prevAuto = h->width == TILE_AUTO;
    }
    auto beside = [&](int i) {
        const FIG_TILE* h = HeadAt(list, i);
        return h && (h->flags & kBeside);
    };
    while (r > 1 && beside(r))
        --r;

    for (int i = r; i <= count && !Pending(u); ++i) {
        TILE_REF t;
        // A tile that is skipped leaves no entry, hence the tile number in each. startPage 0 marks
        // a figure without a place yet, which has no old pieces to save.
        if (!HeadAt(list, i) || !Tile_GetRef(list, &t, i, nullptr)) continue;
        const uint32_t f = t.rhead->flags;
        saved->push_back(RPT_SAVED_TILE{i, uint16_t(f & kUpd), uint16_t(f & kGrips),
                                        t.rhead->layouts->startPage > 0 ? PiecesOf(d, &t)
                                                                        : std::vector<TILE_POS>()});
    }
    if (Pending(u)) return Leave(u, kSrcBegin);

    // Sections and where the figures before r leave the flow.
    FLOW_STATE st{};
    st.restart = r;
    st.page = 1;
    st.y = st.sectionTop = st.lowest = top;
    st.column = 1;
    int section = 0, page = 0, rowFirst = 1;
    int32_t sectionTop = top, lowest = top;
    int sectionAt = 0; // the section of figure r
    for (int i = 1; i <= count; ++i) {
        FIG_TILE* h = HeadAt(list, i);
        if (!h) continue;
        if (h->flags & kNewSection)
            section = h->section;
        else
            h->section = int16_t(section);
        if (i == r) sectionAt = section;
        if (i >= r) continue;
        const FIG_LAYOUT* l = h->layouts;
        if (!l) continue;
        // r starts a row, so this ends as the first figure of the whole row just before it, as
        // RowEnd needs.
        if (!(h->flags & kBeside)) rowFirst = i;
        // A new page starts its columns at the top, unless a section starts
        // further down it.
        if (l->endPage != page) {
            page = l->endPage;
            lowest = sectionTop = top;
        }
        // The section's start is the top of its columns only if its first figure ends on the page
        // it starts on. One that runs from page 2 to page 3 leaves the columns of page 3 at the
        // page top.
        if ((h->flags & kNewSection) && l->startPage == page) sectionTop = l->startY;
        lowest = std::max(lowest, l->endBottom);
    }
    if (r > count) {
        *out = st;
        return Leave(u, kSrcBegin);
    }
    st.section = sectionAt;
    st.columns = Fmt_SectionColumns(d, sectionAt);
    if (r > 1) {
        const ROW_END end = RowEnd(list, rowFirst, r - 1);
        st.page = std::max(1, end.page);
        st.column = std::min(std::max(1, end.column), st.columns);
        st.y = end.bottom;
        // page is that of figure r - 1 alone; a neighbour in its row may end further on, and there
        // the columns start at the page top.
        st.sectionTop = page == st.page ? sectionTop : top;
        st.lowest = std::max(st.y, page == st.page ? lowest : top);
        // The handle below figure r - 1 follows its breaks.
        TILE_REF t;
        Tile_GetRef(list, &t, r - 1, nullptr);
        if (FIG_TILE* h = t.rhead) {
            const bool breaks = (h->flags & kBreaks) != 0, has = (h->flags & kGripBelow) != 0;
            if (breaks != has) {
                int inv = 0;
                Tile_InvalidateFrame(&t, &inv, d->owner, 1);
                h->flags ^= kGripBelow;
                Tile_InvalidateFrame(&t, &inv, d->owner, 1);
            }
        }
    }
    *out = st;
    return Leave(u, kSrcBegin);
}

// Answers the last page reached. It is 0 after an error, with clear set, and when tile a has
// nothing pending, so Rpt_FlowReport tests for pending work itself and gives the stored count.
int Rpt_Paginate(TILE_LIST* list, PRINTPAINT* painter, int a, int doc, int clear,
                 int* invalidated) {
    MORVELL_UTIL* u = U();
    if (invalidated) *invalidated = 0;
    if (Refuse(u, kSrcPaginate)) return 0;
    DOCUMENT* d = rutil::Doc(doc);
    if (!list || !d || d->body != list || Tile_ListType(list) != TILE_LIST_RPT)
        return Fail(u, kSrcPaginate, 0xD005), 0;
    if (!painter) return Fail(u, kSrcPaginate, 0xD001), 0;
    const int count = list->count;
    const int at = a < 1 || a > count ? count : a;
    if (at < 1 || !HeadAt(list, at) || Tile_RcdUpdFlags(list->tiles[at - 1].rcd) == 0) return 0;
    Fmt_NotifyLayoutChanged(doc);
    if (Rpt_CurrentStep(d) > 0) View_InvalidateDoc(d, doc, nullptr);
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;

    std::vector<RPT_SAVED_TILE> saved;
    FLOW_STATE st{};
    Rpt_FlowBegin(list, at, d, &saved, &st);
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    // clear drops the pending work from the restart on without placing anything; Rpt_FlowBegin has
    // by then made the records, section numbers and auto numbers.
    if (clear) {
        for (int i = st.restart; i <= count; ++i)
            if (FIG_TILE* h = HeadAt(list, i)) h->flags &= ~kUpd;
        return 0;
    }

    const int32_t top = d->margin[2];
    const int32_t limit = int32_t(d->paperHeight) - d->margin[3];
    int r = st.restart, page = st.page, column = st.column, section = st.section;
    int columns = st.columns;
    int32_t y = st.y, sectionTop = st.sectionTop, lowest = st.lowest;
    CFmtProgressLines* progress = FmtProg_Running();
    bool again = false;
    while (r <= count && !Pending(u)) {
        int e = r;
        while (e < count && HeadAt(list, e + 1) && (HeadAt(list, e + 1)->flags & kBeside))
            ++e;
        FIG_TILE* first = HeadAt(list, r);
        if (!first) {
            r = e + 1;
            continue;
        }
        // A row tried again has already had its breaks obeyed; obeying a new page twice would
        // leave an empty page.
        if (!again) {
            const uint32_t f = first->flags;
            if ((f & kNewPage) || ((f & kNewColumn) && column >= columns)) {
                ++page;
                y = sectionTop = lowest = top;
                column = 1;
            } else if (f & kNewColumn) {
                ++column;
                y = sectionTop;
            }
            if (f & kNewSection) {
                section = first->section;
                columns = Fmt_SectionColumns(d, section);
                column = 1;
                sectionTop = y = lowest;
            }
        }
        again = false;
        int32_t left = 0, right = 0;
        Fmt_GetColumnSpan(d, section, page, column, &left, &right);
        if (Pending(u)) break;
        int32_t x = left, rowH = 0;
        bool moveOn = false;
        for (int i = r; i <= e && !Pending(u); ++i) {
            TILE_REF t;
            Tile_GetRef(list, &t, i, nullptr);
            FIG_TILE* h = t.rhead;
            FIG_LAYOUT* l = h ? h->layouts : nullptr;
            if (!l) continue;
            CFmtProgress::ShowTile(progress, i);
            // The record still has the values of an earlier flow, so start, end, columns, page top
            // and split are all reset: the figure is taken to end where it starts until the layout
            // says otherwise.
            l->startPage = page;
            l->endPage = int16_t(page);
            SetCols(l, column);
            h->flags &= ~kGrips;
            l->flags = y == top ? l->flags | kPageTop : l->flags & ~kPageTop;
            l->flags &= ~kSplit;
            // A figure with nothing pending gets bit 1, because at another place it may break
            // differently.
            if (!(h->flags & kUpd)) h->flags |= 2;
            l->startX = x;
            l->startY = y;
            l->endBottom = y;
            // width is a 16-bit field, hence the upper limit. The lower one counts when the row
            // has used up the column: 50 left over gives 120.
            l->width = int16_t(std::min<int32_t>(32767, std::max<int32_t>(kMinWidth, right - x)));
            int moved = 0;
            if (Fmt_LayoutFigureTile(&t, painter, d, &moved) != 0 || Pending(u)) break;
            l = t.rhead->layouts;
            if (moved) {
                moveOn = true;
                break;
            }
            const int32_t bottom = (l->flags & kSplit) ? limit : l->endBottom;
            rowH = std::max(rowH, bottom - y);
            x += std::max<int32_t>(kMinWidth, l->width);
        }
        if (Pending(u)) break;
        if (moveOn) {
            // One figure that has to start elsewhere takes the whole row along, also those placed
            // before it; the next try places them all from the row's start.
            for (int i = r; i <= e; ++i)
                if (FIG_TILE* h = HeadAt(list, i)) h->flags |= 1;
            if (column < columns) {
                ++column;
                y = sectionTop;
            } else {
                ++page;
                y = sectionTop = lowest = top;
                column = 1;
            }
            // A figure that never fits anywhere would move on for ever.
            if (page > kFmtMaxPages + 1) break;
            again = true;
            continue;
        }
        for (int i = r; i <= e; ++i) {
            FIG_TILE* h = HeadAt(list, i);
            FIG_LAYOUT* l = h ? h->layouts : nullptr;
            // Brings figures whose start the layout has moved back into line with the row: with y
            // 2000, start 2120 and bottom 3120 become 2000 and 3000. A split figure is left alone,
            // as its end lies at another place.
            if (!l || (l->flags & kSplit) || l->startY == y) continue;
            l->endBottom += y - l->startY;
            l->startY = y;
        }
        const ROW_END end = RowEnd(list, r, e);
        if (end.page > 0) {
            // On a page reached by a split figure the columns start at the page top.
            if (end.page != page) sectionTop = lowest = top;
            page = end.page;
            column = std::min(end.column, columns);
            y = end.bottom;
        }
        lowest = std::max(lowest, y);
        r = e + 1;
    }
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    const int inv = Rpt_FlowEnd(list, d, saved, st.restart, invalidated != nullptr);
    if (invalidated) *invalidated = inv;
    if (Pending(u)) return Leave(u, kSrcPaginate), 0;
    return page;
}

int Rpt_FlowEnd(TILE_LIST* list, DOCUMENT* d, const std::vector<RPT_SAVED_TILE>& saved, int restart,
                int invalidate) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEnd)) return 0;
    if (!list) return Report(u, kSrcEnd, 0xD003), 0;
    if (!d) return Report(u, kSrcEnd, 0xD001), 0;
    const int count = list->count;
    const int doc = d->owner;
    int lastFig = 0;
    for (int i = 1; i <= count; ++i) {
        FIG_TILE* h = HeadAt(list, i);
        if (!h) continue;
        // The last tile of the list may have no figure head, so the last one found is kept for the
        // selection.
        lastFig = i;
        const FIG_TILE* next = HeadAt(list, i + 1);
        const bool nextBeside = next && (next->flags & kBeside);
        // A figure with another beside it gets neither handle, unless it is the last tile. The
        // Beside and break flags are final by now, which these tests need.
        const bool below = i == count || (!nextBeside && next && (next->flags & kBreaks));
        const bool width = h->width != TILE_AUTO && !nextBeside;
        h->flags = (h->flags & ~kGrips) | (below ? uint32_t(kGripBelow) : 0u) |
                   (width ? uint32_t(kGripWidth) : 0u);
    }
    if (lastFig && list->selCount == 0 && list->selPage == 0) Tile_Select(list, lastFig, 1, doc);
    int inv = 0;
    if ((d->viewFlags & DOC_VIEW_LIVE) && invalidate) {
        for (int i = std::max(1, restart); i <= count && !Pending(u); ++i) {
            TILE_REF t;
            if (!HeadAt(list, i) || !Tile_GetRef(list, &t, i, nullptr)) continue;
            const RPT_SAVED_TILE* s = Rpt_FindSavedTile(saved, i);
            const std::vector<TILE_POS> now = PiecesOf(d, &t);
            // s is tested first, as the later terms read it. Bit 2 counts as a change even when
            // the pieces are the same.
            const bool changed = !s || (s->updFlags & 4) || !SamePieces(s->pieces, now) ||
                                 s->grips != (t.rhead->flags & kGrips);
            if (!changed) continue;
            // The old pieces come from the saved copy; the records already hold the new place,
            // which the calls after this use.
            if (s) InvalidatePieces(d, s->pieces, &inv);
            Tile_InvalidateFrame(&t, &inv, doc, 0);
            Tile_InvalidateFrame(&t, &inv, doc, 3);
            Tile_MarkAnchoredTo(d->pageGraphics, i);
        }
    }
    list->blockLeader = -1;
    Leave(u, kSrcEnd);
    return inv;
}
