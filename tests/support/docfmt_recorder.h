// A recording layout and view for tests that run the document list's
// operations without windows: DocFmtRecorder_Install() puts it in
// DOC_FORMAT_HOOKS. It keeps a log of what was asked: a format request lists,
// per document, the tiles that were marked for re-layout and then clears
// their marks as the real formatter does. Its views are windowless: no
// handle is a live window, and none has a client rectangle or a scroll range.
// Pages map into the view in one column (see DocFmtRecorder_PageRectToView).
#pragma once

#include <cstdint>
#include <vector>

#include "project/docformat.h"
#include "project/doclist.h"
#include "tiles/tile_listops.h"

enum : int {
    DOCFMT_FORMAT = 1,     // a format request (mode, doc, window)
    DOCFMT_TILES = 2,      // after a format request: one document's marked tiles
    DOCFMT_INVALIDATE = 3, // a view invalidated (doc; rect when given)
    DOCFMT_CLOSE = 4,      // a view frame closed (window)
    DOCFMT_SCROLL = 5,     // a scroll bar set (doc, bar, pos or range)
};

struct DOCFMT_ENTRY {
    int what;
    int doc;
    int mode;
    void* window;
    // DOCFMT_TILES: which list (0 body, 1 page graphics), the first and last
    // marked tile and how many were marked; DOCFMT_SCROLL: bar, min, max,
    // pos (min and max -1 for a position).
    int list;
    int first;
    int last;
    int count;
    int hasRect;
    DOC_VIEW_RECT rect;
};

namespace docfmt_recorder {

inline std::vector<DOCFMT_ENTRY>& Log() {
    static std::vector<DOCFMT_ENTRY> log;
    return log;
}

// The marked tiles of one list: logged, then cleared as the layout clears
// them once it has laid the tiles out.
inline void TakeMarks(TILE_LIST* list, int doc, int which) {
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
    if (e.count) Log().push_back(e);
}

inline void Format(DOC_LIST* l, void* parent, int mode, int doc) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_FORMAT;
    e.doc = doc;
    e.mode = mode;
    e.window = parent;
    Log().push_back(e);
    for (int n = 1; l && n <= l->count; n++) {
        if (mode != 0 && n != doc) continue;
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) continue;
        TakeMarks(d->body, n, 0);
        TakeMarks(d->pageGraphics, n, 1);
    }
}

inline void Invalidate(DOCUMENT*, int doc, const DOC_VIEW_RECT* rect) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_INVALIDATE;
    e.doc = doc;
    if (rect) {
        e.hasRect = 1;
        e.rect = *rect;
    }
    Log().push_back(e);
}

inline void Close(void* wnd) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_CLOSE;
    e.window = wnd;
    Log().push_back(e);
}

inline DOCFMT_ENTRY Scroll(const DOCUMENT* d, int bar, int redraw) {
    DOCFMT_ENTRY e = {};
    e.what = DOCFMT_SCROLL;
    e.doc = d ? d->owner : 0;
    e.list = bar;
    e.mode = redraw;
    return e;
}

inline void ScrollRange(DOCUMENT* d, int bar, int min, int max, int redraw) {
    DOCFMT_ENTRY e = Scroll(d, bar, redraw);
    e.first = min;
    e.last = max;
    e.count = -1;
    Log().push_back(e);
}

inline void ScrollPos(DOCUMENT* d, int bar, int pos, int redraw) {
    DOCFMT_ENTRY e = Scroll(d, bar, redraw);
    e.first = e.last = -1;
    e.count = pos;
    Log().push_back(e);
}

// round(v / div), half up; div below 1 counts as 1.
inline int32_t ScaleHalfUp(int32_t v, int div) {
    if (div < 1) div = 1;
    int64_t q = (int64_t(v) * 2 + div) / (int64_t(div) * 2);
    if (int64_t(v) * 2 + div < 0 && (int64_t(v) * 2 + div) % (int64_t(div) * 2) != 0) q -= 1;
    return int32_t(q);
}

} // namespace docfmt_recorder

// One column of pages, page n's top at (n - 1) x row pitch y steps; twips
// become view units through the zoom divisors and view units become scroll
// steps, each rounding half up.
inline bool DocFmtRecorder_PageRectToView(const DOCUMENT* d, int page, const DOC_VIEW_RECT* t,
                                          DOC_VIEW_RECT* out) {
    using docfmt_recorder::ScaleHalfUp;
    const int xStep = d->xStep > 0 ? d->xStep : 1, yStep = d->yStep > 0 ? d->yStep : 1;
    const int64_t top = int64_t(page > 1 ? page - 1 : 0) * d->rowPitch * yStep;
    auto sx = [&](int32_t v) { return ScaleHalfUp(ScaleHalfUp(v, d->xDiv), xStep); };
    auto sy = [&](int32_t v) { return ScaleHalfUp(int32_t(top + ScaleHalfUp(v, d->yDiv)), yStep); };
    out->left = sx(t->left);
    out->right = sx(t->right);
    out->top = sy(t->top);
    out->bottom = sy(t->bottom);
    return true;
}

inline DOC_FORMAT_HOOKS DocFmtRecorder_Hooks() {
    namespace r = docfmt_recorder;
    DOC_FORMAT_HOOKS h{};
    h.formatDocs = r::Format;
    h.invalidateView = r::Invalidate;
    h.isWindow = [](void*) { return false; };
    h.closeViewFrame = r::Close;
    h.setScrollRange = r::ScrollRange;
    h.setScrollPos = r::ScrollPos;
    // A windowless view keeps no origin.
    h.updateOrigin = [](DOCUMENT*) {};
    h.pageRectToView = DocFmtRecorder_PageRectToView;
    h.clientRect = [](const DOCUMENT*, DOC_VIEW_RECT*) { return false; };
    h.scrollRange = [](const DOCUMENT*, int, int*, int*) { return false; };
    return h;
}

// Installs the recorder and empties its log.
inline void DocFmtRecorder_Install() {
    const DOC_FORMAT_HOOKS h = DocFmtRecorder_Hooks();
    DocFmt_SetHooks(&h);
    docfmt_recorder::Log().clear();
}

inline int DocFmt_LogCount() {
    return int(docfmt_recorder::Log().size());
}

// Entry i (0-based), null past the end.
inline const DOCFMT_ENTRY* DocFmt_LogEntry(int i) {
    const auto& log = docfmt_recorder::Log();
    return i >= 0 && i < int(log.size()) ? &log[size_t(i)] : nullptr;
}

// Entries of one kind.
inline int DocFmt_LogCountOf(int what) {
    int n = 0;
    for (const DOCFMT_ENTRY& e : docfmt_recorder::Log())
        n += e.what == what;
    return n;
}

inline void DocFmt_ClearLog() {
    docfmt_recorder::Log().clear();
}
