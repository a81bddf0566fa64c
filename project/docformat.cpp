#include "project/docformat.h"

#include <vector>

#include "project/doclist.h"
#include "tiles/tile_listops.h"

namespace {

std::vector<DOCFMT_ENTRY> gLog;
DOC_FORMAT_HOOKS gHooks;
bool gInstalled = false;

void Log(const DOCFMT_ENTRY& e) {
    gLog.push_back(e);
}

// The marked tiles of one list: logged, then cleared as the layout clears
// them once it has laid the tiles out.
void TakeMarks(TILE_LIST* list, int doc, int which) {
    if (!list || !list->tiles) return;
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_TILES;
    e.doc = doc;
    e.list = which;
    for (int n = 1; n <= list->count; n++) {
        void* rcd = list->tiles[n - 1].rcd;
        if (!rcd || Tile_RcdUpdFlags(rcd) == 0) continue;
        if (e.count++ == 0) e.first = n;
        e.last = n;
        Tile_RcdSetUpdFlags(rcd, 0, 0);
    }
    if (e.count) Log(e);
}

void RecFormat(DOC_LIST* l, void* parent, int mode, int doc) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_FORMAT;
    e.doc = doc;
    e.mode = mode;
    e.window = parent;
    Log(e);
    for (int n = 1; l && n <= l->count; n++) {
        if (mode != 0 && n != doc) continue;
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) continue;
        TakeMarks(d->body, n, 0);
        TakeMarks(d->pageGraphics, n, 1);
    }
}

void RecInvalidate(DOCUMENT*, int doc, const DOC_VIEW_RECT* rect) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_INVALIDATE;
    e.doc = doc;
    if (rect) {
        e.hasRect = 1;
        e.rect = *rect;
    }
    Log(e);
}

void RecClose(void* wnd) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_CLOSE;
    e.window = wnd;
    Log(e);
}

int DocNumber(const DOCUMENT* d) {
    return d ? d->owner : 0;
}

void RecRange(DOCUMENT* d, int bar, int min, int max, int redraw) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_SCROLL;
    e.doc = DocNumber(d);
    e.list = bar;
    e.first = min;
    e.last = max;
    e.count = -1;
    e.mode = redraw;
    Log(e);
}

void RecPos(DOCUMENT* d, int bar, int pos, int redraw) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_SCROLL;
    e.doc = DocNumber(d);
    e.list = bar;
    e.first = e.last = -1;
    e.count = pos;
    e.mode = redraw;
    Log(e);
}

void RecBeep(unsigned type) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_BEEP;
    e.mode = int(type);
    Log(e);
}

const DOC_FORMAT_HOOKS kDefault = {
    RecFormat, RecInvalidate, nullptr, RecClose, RecRange, RecPos,  nullptr,
    nullptr,   nullptr,       nullptr, nullptr,  nullptr,  RecBeep,
};

} // namespace

void DocFmt_SetHooks(const DOC_FORMAT_HOOKS* hooks) {
    gInstalled = hooks != nullptr;
    gHooks = hooks ? *hooks : DOC_FORMAT_HOOKS{};
}

const DOC_FORMAT_HOOKS& DocFmt_Hooks() {
    return gInstalled ? gHooks : kDefault;
}

void Fmt_FormatDocs(DOC_LIST* l, void* parent, int mode, int doc) {
    if (auto f = DocFmt_Hooks().formatDocs) f(l, parent, mode, doc);
}

void View_InvalidateDoc(DOCUMENT* d, int doc, const DOC_VIEW_RECT* rect) {
    if (auto f = DocFmt_Hooks().invalidateView) f(d, doc, rect);
}

bool DocFmt_IsWindow(void* wnd) {
    auto f = DocFmt_Hooks().isWindow;
    return wnd != nullptr && f != nullptr && f(wnd);
}

void DocFmt_CloseViewFrame(void* wnd) {
    if (auto f = DocFmt_Hooks().closeViewFrame) f(wnd);
}

void DocFmt_Beep(unsigned type) {
    if (auto f = DocFmt_Hooks().beep) f(type);
}

int32_t DocFmt_ScaleHalfUp(int32_t v, int div) {
    if (div < 1) div = 1;
    int64_t q = (int64_t(v) * 2 + div) / (int64_t(div) * 2);
    if (int64_t(v) * 2 + div < 0 && (int64_t(v) * 2 + div) % (int64_t(div) * 2) != 0) q -= 1;
    return int32_t(q);
}

void DocFmt_PlainPageRectToView(const DOCUMENT* d, int page, const DOC_VIEW_RECT* t,
                                DOC_VIEW_RECT* out) {
    const int xStep = d->xStep > 0 ? d->xStep : 1, yStep = d->yStep > 0 ? d->yStep : 1;
    const int64_t top = int64_t(page > 1 ? page - 1 : 0) * d->rowPitch * yStep;
    auto sx = [&](int32_t v) { return DocFmt_ScaleHalfUp(DocFmt_ScaleHalfUp(v, d->xDiv), xStep); };
    auto sy = [&](int32_t v) {
        return DocFmt_ScaleHalfUp(int32_t(top + DocFmt_ScaleHalfUp(v, d->yDiv)), yStep);
    };
    out->left = sx(t->left);
    out->right = sx(t->right);
    out->top = sy(t->top);
    out->bottom = sy(t->bottom);
}

int DocFmt_LogCount() {
    return int(gLog.size());
}

const DOCFMT_ENTRY* DocFmt_LogEntry(int i) {
    return i >= 0 && i < int(gLog.size()) ? &gLog[size_t(i)] : nullptr;
}

int DocFmt_LogCountOf(int what) {
    int n = 0;
    for (const DOCFMT_ENTRY& e : gLog)
        n += e.what == what;
    return n;
}

void DocFmt_ClearLog() {
    gLog.clear();
}
