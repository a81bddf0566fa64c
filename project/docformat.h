// What the document list's operations ask of the layout and the document
// view: formatting (pagination and layout) of the documents whose tiles are
// marked for it, repainting a document's view, closing its window, setting
// its scroll bars and mapping its pages into the view.
//
// The layout and the view windows lie above the document list; they reach
// it through DOC_FORMAT_HOOKS, which start-up installs. A call through an
// entry nobody installed reports MVERR_NO_OPERATION.
#pragma once

#include <cstdint>

struct DOC_LIST;
struct DOCUMENT;
struct TILE_LIST;

// A rectangle in view scroll units (left, top, right, bottom).
struct DOC_VIEW_RECT {
    int32_t left, top, right, bottom;
};

// Scroll bars of a view: 0 horizontal, 1 vertical.
enum : int { DOCFMT_HORZ = 0, DOCFMT_VERT = 1 };

struct DOC_FORMAT_HOOKS {
    // Fmt_FormatDocs: formats the documents that need it (mode 0: every one;
    // else document doc), parent being the owner of the progress dialog.
    void (*formatDocs)(DOC_LIST* l, void* parent, int mode, int doc);
    // Invalidates the view of document doc (rect null: all of it).
    void (*invalidateView)(DOCUMENT* d, int doc, const DOC_VIEW_RECT* rect);
    // Whether a view window handle names a live window.
    bool (*isWindow)(void* wnd);
    // Sends WM_CLOSE to the parent of the view window (its child frame).
    void (*closeViewFrame)(void* viewWnd);
    // Sets one scroll bar's range (redraw 0) or position (redraw 1).
    void (*setScrollRange)(DOCUMENT* d, int bar, int min, int max, int redraw);
    void (*setScrollPos)(DOCUMENT* d, int bar, int pos, int redraw);
    // Recomputes the view's origin from its scroll position.
    void (*updateOrigin)(DOCUMENT* d);
    // A page rectangle (page number, twips) of the document in view scroll
    // units counted from the top-left of the first row, through the view's
    // page arrangement; false when the page is not arranged.
    bool (*pageRectToView)(const DOCUMENT* d, int page, const DOC_VIEW_RECT* twips,
                           DOC_VIEW_RECT* out);
    // The view's client rectangle in scroll units (its top-left at the
    // scroll position); false when the view has none.
    bool (*clientRect)(const DOCUMENT* d, DOC_VIEW_RECT* out);
    // The scroll range of one bar in scroll units; false when the view has
    // none (the range is then 0 .. 0).
    bool (*scrollRange)(const DOCUMENT* d, int bar, int* min, int* max);
};

// Installs the layout's hooks (copied); null clears them.
void DocFmt_SetHooks(const DOC_FORMAT_HOOKS* hooks);
const DOC_FORMAT_HOOKS& DocFmt_Hooks();

// ---- Calls through the hooks ----
void Fmt_FormatDocs(DOC_LIST* l, void* parent, int mode, int doc);
void View_InvalidateDoc(DOCUMENT* d, int doc, const DOC_VIEW_RECT* rect);
