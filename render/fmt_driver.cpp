#include "render/fmt_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/timeutil.h"
#include "platform/ui/busy.h"
#include "platform/ui/frame.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "render/gfx_layout.h"
#include "render/screen_geom.h"
#include "render/screen_style.h"
#include "render/tree_hooks.h"
#include "render/view_zoom.h"
#include "platform/base/codec.h"
#include "render/pagefurn.h"
#include "render/qstnr_flow.h"
#include "render/autorpt.h"
#include "render/rpt_flow.h"
#include "render/render_util.h"
#include "tiles/skip_check.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "util/hook_call.h"
#include "report/rpton.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcFormatDocs = 0xD101,
    kSrcMark = 0xD102,
    kSrcRunDocs = 0xD103,
    kSrcEnsure = 0xD104,
    kSrcFormatDoc = 0x5220,
    kSrcPrintPages = 0x5221,
};

constexpr uint32_t kAllKinds = 0xFFFFF;
constexpr uint32_t kWebPrintedPages = 1u << 3;  // second web flags word
constexpr uint32_t kWebLastPageQsts = 1u << 12; // second web flags word

FMT_TREE_HOOKS gTree{};

bool IsWeb(const DOCUMENT* d) {
    return d && d->qstnr && d->qstnr->web;
}
bool IsKiosk(const DOCUMENT* d) {
    return d && d->qstnr && d->qstnr->kiosk;
}
bool IsScreen(const DOCUMENT* d) {
    return IsWeb(d) || IsKiosk(d);
}

// A screen questionnaire whose printed pages are not computed: the live view
// computes them when a layout reports a change (a kiosk's from the screen
// list that the layout builds), and until then the document has work.
bool PrintedPagesMissing(const DOCUMENT* d) {
    return (IsWeb(d) && !(d->qstnr->web->flagsA & kWebPrintedPages)) ||
           (IsKiosk(d) && !(d->qstnr->kiosk->flagsB & KIOSK_B_LAID_OUT));
}

bool AutoRefreshPending(const DOCUMENT* d) {
    if (Doc_Kind(d) != DOC_RPT || !d->rpt) return false;
    const uint32_t f = d->rpt->flags;
    return ((f & RPT_EXSUMM) && (f & RPT_EXSUMM_REFRESH)) ||
           ((f & RPT_DATA_TABLE) && (f & RPT_DATA_TABLE_REFRESH));
}

bool ListNeedsLayout(const DOCUMENT* d, const TILE_LIST* list) {
    if (TileList_NeedsLayout(list)) return true;
    return Doc_Kind(d) == DOC_RPT && list == d->body && !Rpt_ListIsTabulated(list);
}

// What the page painter refuses to paint: a tile list waiting for its layout,
// a managed report waiting to be built again.
bool NeedsPaintLayout(const DOCUMENT* d) {
    return TileList_NeedsLayout(d->body) || TileList_NeedsLayout(d->pageGraphics) ||
           AutoRefreshPending(d);
}

// The view shows the document and its frame is not minimised.
bool ViewShown(const DOCUMENT* d) {
    if (!d->viewWnd) return false;
    auto* frame = static_cast<pui::ChildFrame*>(d->frame);
    return !frame || !frame->IsMinimized();
}

// A report is laid out for every document only when the user has it in
// front: its frame is the active child (laying out every report at once
// held the program for minutes on a large survey). Other reports are laid
// out when they are first painted, printed, published or stepped.
bool InFront(const DOCUMENT* d) {
    if (!ViewShown(d)) return false;
    auto* frame = static_cast<pui::ChildFrame*>(d->frame);
    return !frame || frame->IsActive();
}

bool Live(const DOCUMENT* d) {
    return d->viewWnd && (d->viewFlags & DOC_VIEW_LIVE);
}

// Tiles whose texts hold text variables are laid out again: the variables
// change with every run.
void MarkVarTiles(TILE_LIST* list, const DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    QST_STORE* store = Qst_ProjectStore();
    for (int n = 1; list && n <= list->count; ++n) {
        TILE_REF t;
        Tile_GetRef(list, &t, n, store);
        const char* text = nullptr;
        if (t.graphic && Gfx_Kind(t.graphic) == GFX_TEXT)
            text = t.graphic->text;
        else if ((t.qst || t.qstBoxes) && store) {
            const int q = Tile_GetQstNum(&t);
            if (q >= 1 && q <= Qst_Count(store))
                text = Qst_GetText(Qst_Get(store, q), d->language, 1);
        }
        if (text && u->HasVariables(text, 0)) Tile_SetUpdFlags(&t, 4, 1);
    }
}

// The laid-out extent of every page: the page itself widened and deepened by
// what lies on it.
void BuildExtents(DOCUMENT* d, bool* changed) {
    MORVELL_UTIL* u = U();
    const int pages = d->pageCount;
    if (pages < 1) {
        d->pageLayout = FreeBlk(u, d->pageLayout);
        return;
    }
    struct PAGE_INFO {
        int left, foot;
    };
    std::vector<DOC_PAGE_SIZE> ext(static_cast<size_t>(pages));
    std::vector<PAGE_INFO> info(static_cast<size_t>(pages));
    for (int page = 1; page <= pages; ++page) {
        int w = 0, h = 0, left = 0, foot = 0;
        Doc_GetPageSize(d, &w, &h, page, &left, &foot);
        ext[size_t(page - 1)] = DOC_PAGE_SIZE{w, h};
        info[size_t(page - 1)] = PAGE_INFO{left, foot};
    }
    if (Pending(u)) return;
    TILE_LIST* pg = d->pageGraphics;
    for (int n = 1; pg && n <= pg->count; ++n) {
        TILE_REF t;
        Tile_GetRef(pg, &t, n, nullptr);
        if (!t.pageGraphic) continue;
        const TILE_POS& p = t.pageGraphic->pos;
        for (int page = 1; page <= pages; ++page) {
            if (!IsTileOnPage(p.page, page)) continue;
            DOC_PAGE_SIZE& e = ext[size_t(page - 1)];
            e.width = std::max(e.width, p.right + info[size_t(page - 1)].left);
            e.height = std::max(e.height, p.bottom + info[size_t(page - 1)].foot);
        }
    }
    const bool screen = IsScreen(d);
    TILE_LIST* body = d->body;
    const PAGE_LIST* pl = Doc_GetPageList(d);
    if (pl) {
        for (int page = 1; page <= std::min(pages, int(pl->pages)); ++page) {
            const PAGE_ENTRY* e = PageList_GetPage(pl, page);
            DOC_PAGE_SIZE& x = ext[size_t(page - 1)];
            for (int n = e ? e->firstTile : 0; e && n < e->firstTile + e->tileCount; ++n) {
                TILE_REF t;
                Tile_GetRef(body, &t, n, nullptr);
                if (t.qhead) x.width = std::max(x.width, t.qhead->pos.right);
            }
            if (const uint8_t* c = PageList_GetPageCell(pl, page, 2))
                x.height = pbase::LoadI32(c + 12) + 1080;
        }
    } else {
        for (int n = 1; body && n <= body->count; ++n) {
            TILE_REF t;
            Tile_GetRef(body, &t, n, nullptr);
            TILE_POS p{};
            if (t.qhead) {
                p = t.qhead->pos;
            } else if (t.rhead) {
                if (!Doc_TilePieceRect(d, 0, &p, &t, nullptr)) continue;
            } else {
                continue;
            }
            if (p.page < 1 || p.page > pages) continue;
            DOC_PAGE_SIZE& e = ext[size_t(p.page - 1)];
            e.width = std::max(e.width, p.right);
            if (screen) e.height = std::max(e.height, p.bottom + info[size_t(p.page - 1)].foot);
        }
    }
    const long bytes = long(ext.size() * sizeof(DOC_PAGE_SIZE));
    auto* old = static_cast<DOC_PAGE_SIZE*>(d->pageLayout);
    const bool same =
        old && Size(u, old) == bytes && std::memcmp(old, ext.data(), size_t(bytes)) == 0;
    if (screen && !*changed && !same) *changed = true;
    if (same) return;
    auto* block = AllocBlk<DOC_PAGE_SIZE>(u, bytes);
    if (!block) return;
    std::memcpy(block, ext.data(), size_t(bytes));
    d->pageLayout = FreeBlk(u, d->pageLayout);
    d->pageLayout = block;
}

// A non-paged web questionnaire notes whether its last page holds
// questions (or it has at most one page).
void NoteLastPageQsts(DOCUMENT* d) {
    WEB_SETTINGS* w = d->qstnr->web;
    w->flagsA &= ~kWebLastPageQsts;
    bool holds = d->pageCount <= 1;
    TILE_LIST* body = d->body;
    for (int n = body ? body->count : 0; n >= 1 && !holds; --n) {
        TILE_REF t;
        Tile_GetRef(body, &t, n, nullptr);
        if (!t.qhead || t.qhead->pos.page != d->pageCount) break;
        holds = t.grid || t.qst || t.qstBoxes;
    }
    if (holds) w->flagsA |= kWebLastPageQsts;
}

// The document laid out when a run was cancelled, 0 when none is under way.
int gLayingOut = 0;
// The document in whose layout the last run failed, 0 for none.
int gFailedDoc = 0;
uint32_t gRefreshAtStart = 0; // its refresh bits before it

bool LayoutCancelled(const DOCUMENT* d) {
    return d && (d->viewFlags & DOC_VIEW_LAYOUT_CANCELLED);
}

uint32_t RefreshBits(const DOCUMENT* d) {
    if (Doc_Kind(d) != DOC_RPT || !d->rpt) return 0;
    return d->rpt->flags & (RPT_EXSUMM_REFRESH | RPT_DATA_TABLE_REFRESH);
}

// After a run that stopped inside document at (cancelled, or failed on an
// error): the document is marked to be laid out whole again (its refresh as
// it was before the run), never left half laid out, and it waits until
// asked for (a failed one would fail again at every paint). After a cancel
// the documents the run had not reached wait as well; after a failure they
// keep their marks for the next run.
void AfterStop(DOC_LIST* l, const DOC_BITSET& bits, int at, uint32_t refresh, bool cancelled) {
    for (int n = at; n >= 1 && n <= l->count; ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d || !DocBits_Test(bits, n)) continue;
        if (n == at) {
            TileList_SetUpdFlags(d->body, 4);
            TileList_SetUpdFlags(d->pageGraphics, 4);
            if (d->rpt) d->rpt->flags |= refresh;
        } else if (!cancelled) {
            break;
        }
        d->viewFlags |= DOC_VIEW_LAYOUT_CANCELLED;
    }
}

int DocNumber(DOC_LIST* l, const DOCUMENT* d) {
    for (int n = 1; l && n <= l->count; ++n)
        if (Proj_GetDoc(l, n) == d) return n;
    return 0;
}

} // namespace

bool Fmt_ShowReportStep(DOCUMENT* d, int step) {
    return RptOn_ShowStep(d, step, 1) == 0;
}

// ---- The changed kinds ----

void Proj_SetKindsChanged(DOC_LIST* l, uint32_t kinds, int flag) {
    if (!l) return;
    l->changedKinds = kinds & kAllKinds;
    const bool stale = flag && (kinds & kAllKinds) != kAllKinds;
    l->state = uint16_t(stale ? l->state | DOCLIST_STATE_TREE_STALE
                              : l->state & ~DOCLIST_STATE_TREE_STALE);
}

void Proj_MarkAllChanged(DOC_LIST* l) {
    if (!l) return;
    Proj_MarkKindsChanged(l, kAllKinds);
    l->state &= uint16_t(~DOCLIST_STATE_TREE_STALE);
}

void Proj_MarkTreeStale(DOC_LIST* l) {
    if (!l) return;
    l->state |= DOCLIST_STATE_TREE_STALE;
    Undo_NoteTreeKinds(Undo_GetStack(), 0, 1);
}

void Fmt_SetTreeHooks(const FMT_TREE_HOOKS* hooks) {
    gTree = hooks ? *hooks : FMT_TREE_HOOKS{};
}

const FMT_TREE_HOOKS& Fmt_TreeHooks() {
    return gTree;
}

void Doc_NotifyReportWnd(DOC_LIST* l, int n) {
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || !d->frame) return;
    auto* frame = static_cast<pui::ChildFrame*>(d->frame);
    frame->SendMessage(FMT_MSG_REPORT_WND, 0, intptr_t(d));
}

int Doc_GetPrintPageCount(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPrintPages)) return 0;
    if (!d) return Fail(u, kSrcPrintPages, 0xD003), 0;
    if (TileList_NeedsLayout(d->body)) return Fail(u, kSrcPrintPages, 0xD011), 0;
    if (IsWeb(d)) {
        const WEB_SETTINGS* w = d->qstnr->web;
        if (!(w->flagsA & kWebPrintedPages)) return Fail(u, kSrcPrintPages, 0xD011), 0;
        return w->printedPages;
    }
    if (IsKiosk(d)) {
        const KIOSK_SETTINGS* k = d->qstnr->kiosk;
        if (!(k->flagsB & KIOSK_B_LAID_OUT)) return Fail(u, kSrcPrintPages, 0xD011), 0;
        return k->printedPages;
    }
    return d->pageCount;
}

void Proj_RepaintAllDocs(DOC_LIST* l) {
    for (int n = 1; l && n <= l->count; ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (d && d->viewWnd) View_InvalidateDoc(d, n, nullptr);
    }
}

// ---- Choosing and running ----

bool Fmt_ReportRefreshPending(const DOCUMENT* d) {
    return d && AutoRefreshPending(d);
}

bool Fmt_DocNeedsFormat(const DOCUMENT* d) {
    if (!d) return false;
    if (ListNeedsLayout(d, d->pageGraphics) || ListNeedsLayout(d, d->body)) return true;
    if (Doc_Kind(d) == DOC_QSTNR) return PrintedPagesMissing(d);
    return AutoRefreshPending(d);
}

bool Fmt_MarkDocsToFormat(DOC_LIST* l, DOC_BITSET* bits, int mode, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMark)) return false;
    if (!l) return Fail(u, kSrcMark, 0xD003), false;
    if (!bits) return Fail(u, kSrcMark, 0xD001), false;
    *bits = DOC_BITSET{};
    if (l->state & DOCLIST_STATE_FORMATTING) return Fail(u, kSrcMark, 0xD011), false;
    if (l->nesting > 0) return false;
    const bool one = mode == 2 || mode == 3;
    const bool structChanged = Proj_IsChanged(PROJ_CHG_STRUCT);
    bool any = false;
    for (int n = one ? doc : 1; n <= (one ? doc : l->count); ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) continue;
        const bool qstnr = Doc_Kind(d) == DOC_QSTNR;
        const bool work = Fmt_DocNeedsFormat(d);
        const bool shown = qstnr || mode != 0 ? ViewShown(d) : InFront(d);
        // A layout the user cancelled waits for a run that must lay it out
        // (mode 3: printed, published, painted after it was asked for).
        const bool waits = mode != 3 && LayoutCancelled(d);
        const bool eligible = work && !waits && ((mode == 1 && qstnr) || shown);
        if (!qstnr && structChanged) {
            if (work || !(d->viewFlags & DOC_VIEW_RPT_SUSPENDED)) Rpt_Suspend(d);
            continue;
        }
        if (mode == 3 || (qstnr && eligible) || (!qstnr && eligible && mode != 1)) {
            DocBits_Set(*bits, n, true);
            any = true;
        }
    }
    return any;
}

void Fmt_RunFormatDocs(DOC_LIST* l, void* parent, int mode, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormatDocs)) return;
    if (!l) return Report(u, kSrcFormatDocs, 0xD003);
    if ((mode == 2 || mode == 3) && (doc < 1 || doc > l->count))
        return Report(u, kSrcFormatDocs, 0xD005);
    if (mode < 0 || mode > 3) return Report(u, kSrcFormatDocs, 0xD005);
    CFmtProgress dlg(static_cast<pui::Wnd*>(parent));
    DOC_BITSET bits{};
    const bool any = Fmt_MarkDocsToFormat(l, &bits, mode, doc);
    if (Pending(u)) return void(Leave(u, kSrcFormatDocs));
    if (!any && l->changedKinds == 0) return;
    l->state |= DOCLIST_STATE_FORMATTING;
    dlg.SetDocBits(&bits);
    gLayingOut = 0;
    gFailedDoc = 0;
    gRefreshAtStart = 0;
    dlg.Run();
    // The run ends also after an error; the error stays for the caller. A
    // cancel stopped the work through the error stack: its entries go.
    const bool cancelled = dlg.Cancelled();
    if (cancelled && u->ErrStat_HowMany() > 0 &&
        u->ErrStat_GetErr(1 - u->ErrStat_HowMany()) == FMTPROG_CANCELLED)
        u->ErrStat_Clear(3);
    if (gLayingOut) AfterStop(l, bits, gLayingOut, gRefreshAtStart, cancelled);
    gFailedDoc = cancelled ? 0 : gLayingOut;
    gLayingOut = 0;
    if (l->changedKinds != 0 || (l->state & DOCLIST_STATE_TREE_STALE)) {
        Hook_Call(kSrcFormatDocs, gTree.refresh);
        l->changedKinds = 0;
        l->state &= uint16_t(~DOCLIST_STATE_TREE_STALE);
    }
    l->state &= uint16_t(~DOCLIST_STATE_FORMATTING);
    Proj_RepaintAllDocs(l);
    Leave(u, kSrcFormatDocs);
}

void Fmt_RunDocs(DOC_LIST* l, DOC_BITSET* bits) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRunDocs)) return;
    if (!l || !bits) return Report(u, kSrcRunDocs, 0xD003);
    CFmtProgressLines* progress = FmtProg_Running();
    while ((l->state & DOCLIST_STATE_FORMATTING) && (l->nesting == 0 || !DocBits_Any(*bits))) {
        l->state &= uint16_t(~DOCLIST_STATE_FORMAT_AGAIN);
        for (int i = 1; i <= l->count && !Pending(u); ++i) {
            DOCUMENT* d = Proj_GetDoc(l, i);
            if (!d) continue;
            if (IsKiosk(d)) Kiosk_LayoutFrame(d->qstnr->kiosk, d);
            if (Pending(u)) break;
            if (!DocBits_Test(*bits, i)) continue;
            // The progress names the report-on step the report is at.
            const REPORT_ON* on = Doc_Kind(d) == DOC_RPT ? RptOn_OfDocument(d) : nullptr;
            const int step = on && RptOn_HasSettings(on) ? int(on->curStep) : 0;
            gLayingOut = i;
            gRefreshAtStart = RefreshBits(d);
            CFmtProgress::ShowDocument(progress, i, step);
            const bool live = Live(d);
            const bool changed = Fmt_FormatDoc(d, !live);
            if (Pending(u)) break;
            gLayingOut = 0;
            d->viewFlags &= uint16_t(~DOC_VIEW_LAYOUT_CANCELLED);
            if (live && (changed || (d->viewFlags & DOC_VIEW_REZOOM))) {
                if (d->viewFlags & DOC_VIEW_REZOOM) {
                    View_ApplyZoom(d, d->zoom);
                    d->viewFlags &= uint16_t(~DOC_VIEW_REZOOM);
                } else {
                    View_SetScrollRange(d, nullptr, 0);
                }
                if (Pending(u)) break;
                View_InvalidateDoc(d, i, nullptr);
            }
        }
        if (Pending(u) || !(l->state & DOCLIST_STATE_FORMAT_AGAIN)) break;
        // A page list was made: every web questionnaire is laid out again.
        for (int i = 1; i <= l->count; ++i) {
            DOCUMENT* d = Proj_GetDoc(l, i);
            const bool web = IsWeb(d);
            DocBits_Set(*bits, i, web);
            if (web && d->body && d->body->count > 0) Tile_MarkUpdFrom(d->body, 0, 1, i);
        }
    }
    Leave(u, kSrcRunDocs);
}

bool Fmt_FormatDoc(DOCUMENT* d, int noInvalidate) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormatDoc)) return false;
    if (!d) return Fail(u, kSrcFormatDoc, 0xD003), false;
    DOC_LIST* l = rutil::Docs();
    const int doc = DocNumber(l, d);
    if (doc == 0) return Fail(u, kSrcFormatDoc, 0xD011), false;
    const bool rpt = Doc_Kind(d) == DOC_RPT;
    if (rpt && Proj_IsChanged(PROJ_CHG_STRUCT)) {
        Rpt_Suspend(d);
        return false;
    }
    bool changed = false;
    if (rpt && AutoRefreshPending(d)) AutoRpt_Rebuild(d, doc);
    const bool paged = Doc_IsPagedSurvey(d);
    if (!rpt && !Pending(u) && !((d->viewFlags & DOC_VIEW_SKIPS_TO_PAGES) && paged))
        Skip_Check(d->body, doc, 0, paged ? 1 : 0);
    if (Pending(u)) return Leave(u, kSrcFormatDoc), false;

    HDC dc = nullptr;
    u->m_HdcTrack.Get(nullptr, &dc);
    PRINTPAINT painter;
    painter.InitializeFormat(dc, &d->faces, d->xDiv > 0 ? d->xDiv : 15, d->yDiv > 0 ? d->yDiv : 15,
                             paged ? 1 : 0);
    // Screen documents measure their furniture in the program's screen
    // text styles (made on first use).
    if (IsScreen(d)) {
        Scr_SelectTextStyle(&painter);
        if (IsWeb(d)) Scr_FixedStyle();
    }
    int* inv = nullptr;
    int invalidated = 0;
    if (!noInvalidate) inv = &invalidated;
    do {
        if (rpt) Rpt_BeginLayout(d);
        if (Pending(u)) break;
        PTCVARCONTEXT* vars = Doc_VarContext(d);
        vars->DeAlloc();
        *vars = PTCVARCONTEXT{};
        vars->filePath = Ans_GetDataFilePath(Ans_ProjectDb());
        vars->fileTime = pbase::NowFileTime();
        vars->formNum = 0;
        vars->totalForms = Ans_GetFormCount();
        if (REPORT_ON* on = rpt ? RptOn_OfDocument(d) : nullptr) RptOn_SetLabels(on);
        Doc_NotifyReportWnd(l, doc);
        MarkVarTiles(d->pageGraphics, d);
        MarkVarTiles(d->body, d);
        HDRFTR_INDEX index{};
        int need = Doc_LayoutHeadFootH(d, &index);
        if (Pending(u)) break;
        if (paged) {
            WEB_SETTINGS* w = d->qstnr->web;
            w->flagsA &= ~kWebLastPageQsts;
            if (PAGE_LIST* pl = Doc_GetPageList(d)) {
                PageList_RefreshFlags(pl, d->body);
                need = std::max(need, int(pl->pages));
            }
        }
        if (!rpt) Qst_RebuildMarkedBoxOrders(d->body, d);
        if (Pending(u)) break;
        const bool anyTiles =
            (d->body && d->body->count > 0) || (d->pageGraphics && d->pageGraphics->count > 0);
        // Printed pages still to compute take the flow's steps even with no
        // tile to lay out: those report the change on which the view computes
        // them (else every paint would format the document again).
        if (!ListNeedsLayout(d, d->pageGraphics) && !ListNeedsLayout(d, d->body) &&
            !AutoRefreshPending(d) && (!IsScreen(d) || anyTiles) && !PrintedPagesMissing(d)) {
            for (TILE_LIST* list : {d->pageGraphics, d->body})
                for (int n = 1; list && n <= list->count; ++n) {
                    TILE_REF t;
                    Tile_GetRef(list, &t, n, nullptr);
                    Tile_CalcSmallFlags(&t, doc);
                }
        } else {
            need = std::max(need, 1);
            int pages = d->pageCount;
            if (!rpt) {
                if (IsKiosk(d)) d->qstnr->kiosk->flagsB &= ~KIOSK_B_LAID_OUT;
                if (IsWeb(d)) d->qstnr->web->flagsA &= ~kWebPrintedPages;
                pages = Qstnr_Paginate(d->body, &painter, 0, doc, inv);
                if (paged && !Pending(u)) WebPage_LayoutCells(d);
            } else {
                pages = Rpt_FlowReport(d, doc, &painter, inv);
            }
            if (Pending(u)) break;
            if (pages > kFmtMaxPages) {
                Report(u, kSrcFormatDoc, 0x5006);
                break;
            }
            need = std::max(need, pages);
            Doc_VarContext(d)->pages = int16_t(need);
            PageGfx_LayoutList(d->pageGraphics, &painter, 0, doc, 0, inv);
            if (Pending(u)) break;
            Doc_LayoutHeadFootV(d, &index);
            if (Pending(u)) break;
            if (need != d->pageCount || (IsWeb(d) && !(d->qstnr->web->flagsA & kWebPrintedPages))) {
                d->pageCount = int16_t(need);
                changed = true;
            }
            if (IsKiosk(d)) {
                Kiosk_BuildScreenList(d->qstnr->kiosk, d);
                changed = true;
            }
            if (IsWeb(d) && !paged) NoteLastPageQsts(d);
        }
        BuildExtents(d, &changed);
    } while (false);
    if (rpt) Rpt_EndLayout(d);
    Scr_ReleasePainter(u, &painter, &dc);
    if (Pending(u)) return Leave(u, kSrcFormatDoc), false;
    return changed;
}

bool Fmt_EnsureFormatted(DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEnsure)) return false;
    if (!l) return Fail(u, kSrcEnsure, 0xD003), false;
    if (l->state & DOCLIST_STATE_FORMAT_BUSY) return false;
    // Painted while long work lets the event loop run: no layout of its own.
    if (pui::BusyPumping()) return false;
    // Its layout cancelled: it waits until it is asked for again.
    if (LayoutCancelled(Proj_GetDoc(l, n))) return false;
    if (l->nesting == 0) {
        if (App_IsAnsEntryOpen()) return true;
        // A paint has no one to pass a failure to: one over the page limit
        // is told to the user (the document waits, marked to be laid out).
        Fmt_FormatDocs(l, App_GetMainFrame(), 0, 0);
        if (Pending(u)) return Fmt_TakePageLimitFailure(App_GetMainFrame()), false;
        // The document asked for is laid out even when the run chose it not
        // (managers just swapped by an undo, a redo or an open, whose views
        // are not yet joined to their documents): nothing paints a tile list
        // that still waits for its layout.
        const DOCUMENT* d = Proj_GetDoc(l, n);
        if (d && NeedsPaintLayout(d)) Fmt_FormatDocs(l, App_GetMainFrame(), 3, n);
        if (Pending(u)) return Fmt_TakePageLimitFailure(App_GetMainFrame()), false;
        d = Proj_GetDoc(l, n);
        return d && !NeedsPaintLayout(d);
    }
    const DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || ListNeedsLayout(d, d->body) || ListNeedsLayout(d, d->pageGraphics) ||
        AutoRefreshPending(d))
        return false;
    return Doc_Kind(d) != DOC_RPT || Ans_GetSourceMode() == 1;
}

void Fmt_LayoutAsked(DOCUMENT* d) {
    if (d) d->viewFlags &= uint16_t(~DOC_VIEW_LAYOUT_CANCELLED);
}

bool Fmt_TakePageLimitFailure(pui::Wnd* owner) {
    MORVELL_UTIL* u = U();
    const int n = gFailedDoc;
    gFailedDoc = 0;
    const int depth = 1 - u->ErrStat_HowMany();
    if (n == 0 || u->ErrStat_HowMany() == 0 || u->ErrStat_GetSrc(depth) != kSrcFormatDoc ||
        u->ErrStat_GetErr(depth) != 0x5006)
        return false;
    u->ErrStat_Clear(3);
    char text[320];
    std::snprintf(text, sizeof text,
                  "Document %d could not be laid out: it would take more than %d pages.\r\n\r\n"
                  "It is laid out again when you bring it to the front, print or publish it.",
                  n, kFmtMaxPages);
    pui::MessageBox(owner, text, "Automatic Layout", pui::kMbOk | pui::kMbIconWarning);
    return true;
}

// ---- Installing ----

void Fmt_InstallDriver() {
    DOC_FORMAT_HOOKS f = DocFmt_Hooks();
    f.formatDocs = Fmt_RunFormatDocs;
    DocFmt_SetHooks(&f);
}

void Fmt_RefreshAfterUndo(void* list, uint32_t kinds, int stale) {
    auto* l = static_cast<DOC_LIST*>(list);
    if (!l) return;
    Proj_SetKindsChanged(l, kinds, stale);
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT))
        Doc_NotifyReportWnd(l, n);
    Fmt_FormatDocs(l, App_GetMainFrame(), 0, 0);
    // The documents that came back keep the layout they had, which the
    // formatting leaves alone: their views scroll over it again.
    n = 0;
    while (Proj_NextDoc(l, &n, 0))
        if (DOCUMENT* d = Proj_GetDoc(l, n); d && Live(d)) View_SetScrollRange(d, nullptr, 0);
    Proj_RepaintAllDocs(l);
}

void Fmt_FillProjHooks(PROJ_HOOKS* h) {
    if (!h) return;
    h->markAllChanged = [](void* list) { Proj_MarkAllChanged(static_cast<DOC_LIST*>(list)); };
    h->refreshAfterUndo = Fmt_RefreshAfterUndo;
}
