#include "app/docwnd.h"

#include "app/appglob.h"
#include "app/childfrm.h"
#include "project/project.h"

#include <cstring>

namespace {

enum : uint16_t {
    kSrcEntryIndex = 0x5202,
    kSrcPrintData = 0x5204,
    kSrcSetActive = 0x5206,
    kSrcAttach = 0x520A,
    kSrcDetach = 0x520B,
};

bool (*g_reportOnInUse)(const DOCUMENT* d) = nullptr;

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

int Fail(const DOC_LIST* l, uint16_t src, uint16_t err) {
    Util(l)->_ErrStat_report(src, err);
    return err;
}

pui::Wnd* ViewOf(const DOCUMENT* d) {
    return d ? static_cast<pui::Wnd*>(d->viewWnd) : nullptr;
}

CChildFrame* FrameOf(const DOCUMENT* d) {
    return d ? static_cast<CChildFrame*>(d->frame) : nullptr;
}

} // namespace

DOC_LIST* App_DocList() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

DOCUMENT* Proj_GetEntryDoc(DOC_LIST* l) {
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
    if (!record) {
        if (l->printWithData) u->ShoFree(&l->printWithData);
        return 0;
    }
    if (!l->printWithData) u->ShoAlloc(&l->printWithData, kPrintWithDataSize);
    if (!l->printWithData) return Fail(l, kSrcPrintData, 0xD012);
    std::memcpy(l->printWithData, record, kPrintWithDataSize);
    return 0;
}

int DocWin_SetActive(DOC_LIST* l, int n) {
    if (Refuse(l, kSrcSetActive)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcSetActive, 0xD003);
    const int old = l->activeDoc;
    if (pui::Wnd* v = ViewOf(Proj_GetDoc(l, old))) v->Invalidate();
    if (old == -4 && n != -4)
        if (pui::Wnd* tree = App_GetObjTreeCtrl())
            if (auto* t = dynamic_cast<pui::TreeCtl*>(tree)) t->SelectItem(0);
    l->activeDoc = int16_t(n);
    uint16_t noted = 0;
    if (DOCUMENT* d = Proj_GetDoc(l, n)) {
        if (pui::Wnd* v = ViewOf(d))
            v->Invalidate();
        else
            noted = 0xD005;
        l->lastWindowed = int16_t(n);
    }
    if (n != old) DocWin_ShowSideWindows(l, 0);
    l->state |= 1;
    return noted ? Fail(l, kSrcSetActive, noted) : 0;
}

void DocWin_ShowSideWindows(DOC_LIST* l, int hideAll) {
    if (!l || Pending(l)) return;
    const int active = l->activeDoc > 0 ? l->activeDoc : l->lastWindowed;
    bool took = false;
    pui::Rect shown;
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        auto* side = static_cast<pui::Wnd*>(d->sideWnd);
        if (!ViewOf(d) || !side) continue;
        CChildFrame* f = FrameOf(d);
        if (hideAll || n != active || (f && f->IsMinimized())) {
            side->Show(false);
            continue;
        }
        const bool inUse = g_reportOnInUse && g_reportOnInUse(d);
        side->Show(inUse);
        if (inUse) {
            shown = side->GetRect();
            took = true;
        }
    }
    if (took) DocWin_AlignSideWindows(l, active, shown);
}

void DocWin_AlignSideWindows(DOC_LIST* l, int active, const pui::Rect& r) {
    if (!l) return;
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (n != active && d->sideWnd) static_cast<pui::Wnd*>(d->sideWnd)->Move(r);
    }
    l->sideRect[0] = r.left;
    l->sideRect[1] = r.top;
    l->sideRect[2] = r.right;
    l->sideRect[3] = r.bottom;
}

bool DocWin_IsViewReady(int n) {
    DOCUMENT* d = Proj_GetDoc(App_DocList(), n);
    if (!d || !d->viewWnd || !(d->viewFlags & DOC_VIEW_READY)) return false;
    CChildFrame* f = FrameOf(d);
    return !(f && f->IsMinimized());
}

int DocWin_AttachView(DOC_LIST* l, int n, pui::Wnd* view, pui::Wnd* side, void* viewObj) {
    if (Refuse(l, kSrcAttach)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcAttach, 0xD003);
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || !view) return Fail(l, kSrcAttach, 0xD005);
    d->viewFlags &= uint16_t(~DOC_VIEW_READY);
    d->viewWnd = view;
    l->activeDoc = int16_t(n);
    l->lastWindowed = int16_t(n);
    d->sideWnd = side;
    // The registry of open views belongs to the document view (not built):
    // viewObj goes there once it exists.
    (void)viewObj;
    return 0;
}

int DocWin_DetachView(DOC_LIST* l, int n, void* viewObj) {
    if (Refuse(l, kSrcDetach)) return Util_PendingErr(Util(l));
    if (!l) return Fail(l, kSrcDetach, 0xD003);
    (void)viewObj;
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return Fail(l, kSrcDetach, 0xD005);
    d->viewWnd = nullptr;
    d->sideWnd = nullptr;
    d->frame = nullptr;
    Util(l)->ClearFastPaint(0);
    if (l->activeDoc == n) return DocWin_SetActive(l, 0);
    return 0;
}

void DocWin_SetReportOnTest(bool (*inUse)(const DOCUMENT* d)) {
    g_reportOnInUse = inUse;
}

void App_CopyTextToClip(const char* text) {
    if (!text || !*text) return;
    pui::ClipData data;
    data.SetText(text);
    pui::ClipboardSet(data);
}

CDocView::CDocView() : Dialog(60950, nullptr) {}

void CDocView::SetDocText(const std::string& text) {
    SetItemText(60951, text);
}

std::string CDocView::DocText() {
    return GetItemText(60951);
}
