#include "app/view_registry.h"

#include <cstring>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/zqview.h"
#include "platform/ui/wnd.h"
#include "project/projutil.h"
#include "render/render_util.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcRegister = 0xD150,
    kSrcUnregister = 0xD151,
    kSrcGetDoc = 0xD152,
    kSrcReconcile = 0xD153,
};

VIEW_REGISTRY& Reg() {
    static VIEW_REGISTRY r{};
    return r;
}

MORVELL_UTIL* U() {
    return rutil::Util();
}

int IndexOf(const VIEW_REGISTRY* r, const CZQView* v) {
    for (int i = 0; i < r->count; ++i)
        if (r->views[i] == v) return i;
    return -1;
}

void Remove(VIEW_REGISTRY* r, int i) {
    for (int k = i; k + 1 < r->count; ++k) {
        r->views[k] = r->views[k + 1];
        r->serials[k] = r->serials[k + 1];
    }
    --r->count;
    r->views[r->count] = nullptr;
    r->serials[r->count] = 0;
}

// The document carrying a serial; the list is read afresh on each step, as
// it may change while a view asks.
int FindDoc(uint16_t serial, DOCUMENT** out) {
    if (out) *out = nullptr;
    if (!serial) return 0;
    DOC_LIST* l = App_DocList();
    for (int n = 1; l && n <= l->count; ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (d && uint16_t(d->serial) == serial) {
            if (out) *out = d;
            return n;
        }
    }
    return 0;
}

} // namespace

VIEW_REGISTRY* View_GetRegistry() {
    VIEW_REGISTRY& r = Reg();
    if (!r.util) r.util = U();
    return &r;
}

void View_ResetRegistry() {
    VIEW_REGISTRY& r = Reg();
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.util = U();
}

int View_Register(VIEW_REGISTRY* r, CZQView* view, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRegister)) return TopErr(u);
    if (!r || !view || !d) return Fail(u, kSrcRegister, 0xD001);
    auto held = [&](uint16_t s) {
        for (int i = 0; i < r->count; ++i)
            if (r->serials[i] == s) return true;
        return false;
    };
    // A document may still carry the serial of a window that went with an
    // undo: it marks the window as asked for again, and the new view takes
    // over from it.
    if (r->count >= VIEW_REGISTRY_MAX || (d->serial != 0 && held(uint16_t(d->serial))) ||
        IndexOf(r, view) >= 0)
        return Fail(u, kSrcRegister, 0xD011);
    uint16_t serial = uint16_t(r->counter + 1);
    // Serial 0 means none; a serial still in use, by a view or by a document
    // whose window is asked for again, is passed over.
    auto used = [&](uint16_t s) { return held(s) || FindDoc(s, nullptr) != 0; };
    while (serial == 0 || used(serial))
        ++serial;
    r->counter = serial;
    r->views[r->count] = view;
    r->serials[r->count] = serial;
    ++r->count;
    d->serial = int16_t(serial);
    return 0;
}

int View_Unregister(VIEW_REGISTRY* r, CZQView* view) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcUnregister)) return TopErr(u);
    if (!r || r->count < 1 || r->count > VIEW_REGISTRY_MAX) return Fail(u, kSrcUnregister, 0xD011);
    const int i = IndexOf(r, view);
    if (i < 0) return 0;
    DOCUMENT* d = nullptr;
    FindDoc(r->serials[i], &d);
    if (d) d->serial = 0;
    Remove(r, i);
    return 0;
}

int View_GetDoc(VIEW_REGISTRY* r, const CZQView* view, int quiet, DOCUMENT** out) {
    if (out) *out = nullptr;
    MORVELL_UTIL* u = U();
    if (!view) {
        if (!quiet) Fail(u, kSrcGetDoc, 0xD001);
        return 0;
    }
    const int i = r ? IndexOf(r, view) : -1;
    const int n = i >= 0 ? FindDoc(r->serials[i], out) : 0;
    if (!n && !quiet) Fail(u, kSrcGetDoc, 0xD011);
    return n;
}

bool View_ReconcileRegistry(VIEW_REGISTRY* r) {
    MORVELL_UTIL* u = U();
    DOC_LIST* l = App_DocList();
    if (!l || Pending(u)) return false;
    if (!r || r->count < 0 || r->count > VIEW_REGISTRY_MAX) {
        Fail(u, kSrcReconcile, 0xD011);
        return false;
    }
    bool changed = false;
    for (int i = 0; i < r->count;) {
        CZQView* v = r->views[i];
        if (!v || !r->serials[i] || !pui::IsWindow(v)) {
            Fail(u, kSrcReconcile, 0xD011);
            return changed;
        }
        if (FindDoc(r->serials[i], nullptr)) {
            ++i;
            continue;
        }
        if (pui::Wnd* frame = v->Frame()) frame->PostMessage(VIEW_MSG_CLOSE);
        Remove(r, i);
        changed = true;
    }
    for (int n = 1; n <= l->count; ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d || !d->serial) continue;
        bool held = false;
        for (int i = 0; i < r->count && !held; ++i)
            held = r->serials[i] == uint16_t(d->serial);
        if (held) continue;
        // Its window went, frame and all, after the copy was made. The
        // document keeps the serial until its window opens again: a redo
        // that takes it away before the message arrives, and an undo that
        // brings it back once more, leave it asking for its window.
        d->viewWnd = nullptr;
        d->sideWnd = nullptr;
        d->frame = nullptr;
        if (pui::Wnd* mf = App_GetMainFrame())
            mf->PostMessage(VIEW_MSG_REOPEN_DOC, uint16_t(d->serial), n);
        changed = true;
    }
    return changed;
}
