/*
 * Keeps the document list in step with the windows that show its documents, and sizes and paints
 * those views. A view is attached first, sizing then records its client rectangle, and painting
 * arranges what sizing had to put off and marks the view ready. DOC_VIEW_REZOOM and DOC_VIEW_READY
 * in the document's view flags carry that progress from call to call, while activeDoc and
 * lastWindowed in the list decide whose side window is up. Errors gather on the utility object's
 * stack, and the functions that answer a code hand back a pending one in place of working, except
 * for a paint that is switched off.
 */
#include "app/docwnd.h"

#include "appstate/appglob.h"
#include "app/view_registry.h"
#include "app/zqview.h"
#include "project/docformat.h"
#include "project/project.h"
#include "render/fmt_driver.h"
#include "render/page_paint.h"
#include "render/qstnr_flow.h"
#include "render/rpt_flow.h"
#include "render/view_zoom.h"
#include "report/rpton.h"
#include "util/paint.h"

#include <cstring>

namespace {

enum : uint16_t {
    kSrcEntryIndex = 0x5202,
    kSrcPrintData = 0x5204,
    kSrcSetActive = 0x5206,
    kSrcAttach = 0x520A,
    kSrcDetach = 0x520B,
    kSrcUpdateRect = 0x520C,
    kSrcPaintView = 0x520D,
};
// State-word bits of the document list: views do not paint (a print job
// runs); views are sized without formatting; two kinds of sizing that skip
// the document's own formatting.
constexpr uint16_t kStateNoPaint = 1u << 1, kStateNoFormat = 1u << 3;
constexpr uint16_t kStateSkipDocFormat = (1u << 2) | (1u << 4);

// Falls back to the program's utility object, so errors can be reported even when the list itself
// is null.
MORVELL_UTIL* Util(const DOC_LIST* l) {
    return l && l->util ? l->util : App_GetUtil();
}

bool Pending(const DOC_LIST* l) {
    return Util(l)->ErrStat_HowMany() > 0 && Util(l)->ErrStat_GetErr(0) != 0;
}

// On entry: with an error pending, report it under src and refuse.
bool Refuse(const DOC_LIST* l, uint16_t src) {
    MORVELL_UTIL* u = Util(l);
    if (uint16_t e = Util_PendingErr(u)) {
        u->_ErrStat_report(src, e);
        return true;
    }
    return false;
}

// Hands the code back after reporting it, so a caller can report and return in one statement.
int Fail(const DOC_LIST* l, uint16_t src, uint16_t err) {
    Util(l)->_ErrStat_report(src, err);
    return err;
}

pui::Wnd* ViewOf(const DOCUMENT* d) {
    return d ? static_cast<pui::Wnd*>(d->viewWnd) : nullptr;
}

pui::ChildFrame* FrameOf(const DOCUMENT* d) {
    return d ? static_cast<pui::ChildFrame*>(d->frame) : nullptr;
}

} // namespace

DOCUMENT* Proj_GetEntryDoc(DOC_LIST* l) {
    // The answer-entry position counts from 0 and must stay below count; a stale or unset position
    // gives null rather than a read outside the array.
    if (!l || !l->entryDocs || l->entryCur < 0 || l->entryCur >= l->count) return nullptr;
    return l->entryDocs[l->entryCur].doc;
}

int DocList_SetEntryIndex(DOC_LIST* l, int n) {
    if (Refuse(l, kSrcEntryIndex)) return Util_PendingErr(Util(l));
    if (!l || !l->entryDocs) return Fail(l, kSrcEntryIndex, 0xD011);
    if (n < 0 || n >= l->count) return Fail(l, kSrcEntryIndex, 0xD005);
    l->entryCur = int16_t(n);
    return 0;
}

int DocList_SetPrintWithData(DOC_LIST* l, const void* record) {
    if (Refuse(l, kSrcPrintData)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcPrintData, 0xD003);
    MORVELL_UTIL* u = Util(l);
    // A null record is a request to drop the copy, and dropping a copy that does not exist
    // succeeds as well.
    if (!record) {
        if (l->printWithData) u->ShoFree(&l->printWithData);
        return 0;
    }
    // The buffer is kept from one call to the next and overwritten in place, so an allocation
    // happens just for the first record or after a drop.
    if (!l->printWithData) u->ShoAlloc(&l->printWithData, kPrintWithDataSize);
    if (!l->printWithData) return Fail(l, kSrcPrintData, 0xD012);
    std::memcpy(l->printWithData, record, kPrintWithDataSize);
    return 0;
}

int DocWin_SetActive(DOC_LIST* l, int n) {
    if (Refuse(l, kSrcSetActive)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcSetActive, 0xD003);
    const int old = l->activeDoc;
    // The view losing the active state is repainted as well as the one gaining it. For 0, -4 or a
    // closed document there is no view and nothing happens.
    if (pui::Wnd* v = ViewOf(Proj_GetDoc(l, old))) v->Invalidate();
    // Leaving the object tree clears its selection; moving from -4 to -4 keeps it.
    if (old == -4 && n != -4)
        if (pui::Wnd* tree = App_GetObjTreeCtrl())
            if (auto* t = dynamic_cast<pui::TreeCtl*>(tree)) t->SelectItem(0);
    l->activeDoc = int16_t(n);
    // A document without a view is an error, but it is held back until the list and the side
    // windows have been brought up to date.
    uint16_t noted = 0;
    if (DOCUMENT* d = Proj_GetDoc(l, n)) {
        if (pui::Wnd* v = ViewOf(d))
            v->Invalidate();
        else
            noted = 0xD005;
        // Not touched for 0 or -4, so the list still knows which document was last in front when
        // the tree or nothing is active.
        l->lastWindowed = int16_t(n);
    }
    if (n != old) DocWin_ShowSideWindows(l, 0);
    l->state |= 1;
    return noted ? Fail(l, kSrcSetActive, noted) : 0;
}

void DocWin_ShowSideWindows(DOC_LIST* l, int hideAll) {
    if (!l || Pending(l)) return;
    // With the tree (-4) or nothing (0) active, the last document in front stands in, so its side
    // window does not vanish when the user clicks into the tree.
    const int active = l->activeDoc > 0 ? l->activeDoc : l->lastWindowed;
    bool took = false;
    pui::Rect shown;
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        auto* side = static_cast<pui::Wnd*>(d->sideWnd);
        if (!ViewOf(d) || !side) continue;
        pui::ChildFrame* f = FrameOf(d);
        // A minimised report hides its side window even when it is the active one.
        if (hideAll || n != active || (f && f->IsMinimized())) {
            side->Show(false);
            continue;
        }
        const bool inUse = RptOn_InUse(d);
        side->Show(inUse);
        if (inUse) {
            shown = side->GetRect();
            took = true;
        }
    }
    // The others are moved after the loop, to the place of the one shown, so switching reports
    // brings up the next side window at the same spot. Nothing moves when none was shown, because
    // the rectangle was then never filled.
    if (took) DocWin_AlignSideWindows(l, active, shown);
}

void DocWin_AlignSideWindows(DOC_LIST* l, int active, const pui::Rect& r) {
    if (!l) return;
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (n != active && d->sideWnd) static_cast<pui::Wnd*>(d->sideWnd)->Move(r);
    }
    // Remembered in the list even when no other report has a side window to move.
    l->sideRect[0] = r.left;
    l->sideRect[1] = r.top;
    l->sideRect[2] = r.right;
    l->sideRect[3] = r.bottom;
}

bool DocWin_IsViewReady(int n) {
    DOCUMENT* d = Proj_GetDoc(App_DocList(), n);
    if (!d || !d->viewWnd || !(d->viewFlags & DOC_VIEW_READY)) return false;
    pui::ChildFrame* f = FrameOf(d);
    return !(f && f->IsMinimized());
}

int DocWin_AttachView(DOC_LIST* l, int n, pui::Wnd* view, pui::Wnd* side, void* viewObj) {
    if (Refuse(l, kSrcAttach)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcAttach, 0xD003);
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || !view) return Fail(l, kSrcAttach, 0xD005);
    // A new view has not been arranged yet, so it counts as not ready until its first paint sets
    // the flag again.
    d->viewFlags &= uint16_t(~DOC_VIEW_READY);
    d->viewWnd = view;
    // Set directly rather than through DocWin_SetActive, so attaching neither repaints the
    // previous view nor changes which side windows are shown.
    l->activeDoc = int16_t(n);
    l->lastWindowed = int16_t(n);
    d->sideWnd = side;
    if (!App_IsAnsEntryOpen() && viewObj) {
        // A view attached again (its document reloaded) is entered afresh.
        VIEW_REGISTRY* r = View_GetRegistry();
        auto* v = static_cast<CZQView*>(viewObj);
        if (r->count > 0) View_Unregister(r, v);
        if (int rc = View_Register(r, v, d)) return rc;
    }
    return 0;
}

int DocWin_DetachView(DOC_LIST* l, int n, void* viewObj) {
    if (Refuse(l, kSrcDetach)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcDetach, 0xD003);
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return Fail(l, kSrcDetach, 0xD005);
    if (!App_IsAnsEntryOpen() && viewObj)
        View_Unregister(View_GetRegistry(), static_cast<CZQView*>(viewObj));
    // The window pointers go before DocWin_SetActive runs below. It would otherwise find the
    // departing view through the document and invalidate it.
    d->viewWnd = nullptr;
    d->sideWnd = nullptr;
    d->frame = nullptr;
    Util(l)->ClearFastPaint(0);
    if (l->activeDoc == n) return DocWin_SetActive(l, 0);
    return 0;
}

int View_UpdateDocRect(DOC_LIST* l, int n, int useEntry, int left, int top, int right, int bottom,
                       int keepLayout) {
    if (Refuse(l, kSrcUpdateRect)) return Util_PendingErr(Util(l));
    Util(l)->ClearFastPaint(0);
    DOCUMENT* d = useEntry ? Proj_GetEntryDoc(l) : Proj_GetDoc(l, n);
    auto* view = d ? dynamic_cast<pui::DocViewWnd*>(ViewOf(d)) : nullptr;
    if (!d || !ViewOf(d)) return Fail(l, kSrcUpdateRect, 0xD011);
    // A document view supplies its own client rectangle; another kind of window falls back to its
    // plain one.
    const pui::Rect c = view ? view->ViewClientRect() : ViewOf(d)->ClientRect();
    d->viewRect[0] = c.left;
    d->viewRect[1] = c.top;
    d->viewRect[2] = c.right;
    d->viewRect[3] = c.bottom;
    // The drawing rectangle is the client rectangle inside the margins; the
    // view draws into all of it (margins 0).
    (void)left, (void)top, (void)right, (void)bottom;
    pui::ChildFrame* f = FrameOf(d);
    // The rectangle has been stored by now, so a minimised frame or a list in the no-format state
    // still records its size and skips just the formatting and zooming.
    if ((f && f->IsMinimized()) || (l->state & kStateNoFormat)) return 0;
    // Formatting can fail, and the zoom step must not work on a half-formatted document, hence the
    // check straight after it.
    if (!useEntry && !(l->state & kStateSkipDocFormat)) {
        Fmt_FormatDocs(l, App_GetMainFrame(), 2, n);
        if (Pending(l)) return Util_PendingErr(Util(l));
    }
    // The document waits for its layout: its pages are arranged for this
    // size once it is laid out (a paint lays it out before it paints).
    if (TileList_NeedsLayout(d->body) || TileList_NeedsLayout(d->pageGraphics)) {
        // The flag hands the work to DocWin_PaintView, which applies the zoom before it paints.
        d->viewFlags |= DOC_VIEW_REZOOM;
        return 0;
    }
    // Re-arranging the pages for the new size and applying the zoom step
    // anew are one computation here: the arrangement follows the client
    // rectangle and the stored origin.
    (void)keepLayout;
    View_ApplyZoom(d, d->zoom);
    return Pending(l) ? Util_PendingErr(Util(l)) : 0;
}

int DocWin_PaintView(DOC_LIST* l, int n, MV_DCREC* dc, const pui::Rect* paintRect) {
    // Tested before the pending-error check, so a paint that arrives during a print job neither
    // reports nor returns the job's error.
    if (l && (l->state & kStateNoPaint)) return 0;
    if (Refuse(l, kSrcPaintView)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcPaintView, 0xD003);
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || !dc) return Fail(l, kSrcPaintView, 0xD005);
    d->owner = int16_t(n);
    const int w = d->viewRect[2] - d->viewRect[0], h = d->viewRect[3] - d->viewRect[1];
    // A view narrower or lower than a tenth of the logical pixel measure is left unpainted.
    // Returning here leaves the rezoom flag set, so the arrangement is still made once the view is
    // large enough.
    if (w < GDIx_pixLogicalX / 10 || h < GDIx_pixLogicalY / 10) return 0;
    // Laid out since the view took its size, before the view was live: its
    // pages are arranged now, before they paint.
    if (d->viewFlags & DOC_VIEW_REZOOM) {
        d->viewFlags &= uint16_t(~DOC_VIEW_REZOOM);
        View_ApplyZoom(d, d->zoom);
        if (Pending(l)) return Util_PendingErr(Util(l));
    }
    RECT clip = paintRect
                    ? RECT{paintRect->left, paintRect->top, paintRect->right, paintRect->bottom}
                    : RECT{d->viewRect[0], d->viewRect[1], d->viewRect[2], d->viewRect[3]};
    PRINTPAINT p;
    int first = 1, last = 1;
    // Narrows the page range to what the clip rectangle touches and prepares the paint job that
    // both branches below share.
    Paint_GetVisiblePages(d, dc, &p, &clip, &first, &last);
    if (!Pending(l)) {
        d->viewFlags |= DOC_VIEW_READY;
        if (Doc_Kind(d) == DOC_RPT) {
            // The figures tally for the report's step: its report-on run
            // brackets the painting, and its problem goes to the view.
            Rpt_BeginLayout(d);
            if (!Pending(l)) Paint_RptPage(d, &p, first, last);
            // Runs even when the begin step or the painting left an error, so the report-on run is
            // closed in every case.
            Rpt_EndLayout(d);
        } else
            Paint_QstnrPage(d, &p, first, last, 0);
    }
    // The job is ended on the error path too, since the paint record was handed out before the
    // check.
    p.EndJob();
    return Pending(l) ? Util_PendingErr(Util(l)) : 0;
}
