// What the document list's operations ask of the layout and the document
// view: formatting (pagination and layout) of the documents whose tiles are
// marked for it, repainting a document's view, closing its window, setting
// its scroll bars and the warning beep of refused view commands.
//
// The layout and the view reach the operations through DOC_FORMAT_HOOKS.
// Until the layout installs its own, the default keeps a log of what was
// asked: a format request lists, per document, the tiles that were marked
// for re-layout and then clears their marks as the real formatter does, so
// that the operations run, and are tested, without a window.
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

// Warning beep (the warning icon's sound).
constexpr unsigned DOCFMT_BEEP_WARNING = 0x30;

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
    // page arrangement; false when the page is not arranged. Without it the
    // plain arrangement is taken (DocFmt_PlainPageRectToView).
    bool (*pageRectToView)(const DOCUMENT* d, int page, const DOC_VIEW_RECT* twips,
                           DOC_VIEW_RECT* out);
    // The view's client rectangle in scroll units (its top-left at the
    // scroll position); false when the view has none.
    bool (*clientRect)(const DOCUMENT* d, DOC_VIEW_RECT* out);
    // The scroll range of one bar in scroll units; false when the view has
    // none (the default: a range of 0 .. 0).
    bool (*scrollRange)(const DOCUMENT* d, int bar, int* min, int* max);
    // The hot frame (handle) width and height in twips at zoom 1.
    int (*hotFrameWidth)();
    int (*hotFrameHeight)();
    // MessageBeep.
    void (*beep)(unsigned type);
};

// Installs the layout's hooks (copied); null puts back the recording default.
void DocFmt_SetHooks(const DOC_FORMAT_HOOKS* hooks);
const DOC_FORMAT_HOOKS& DocFmt_Hooks();

// ---- Calls through the hooks ----
void Fmt_FormatDocs(DOC_LIST* l, void* parent, int mode, int doc);
void View_InvalidateDoc(DOCUMENT* d, int doc, const DOC_VIEW_RECT* rect);
bool DocFmt_IsWindow(void* wnd);
void DocFmt_CloseViewFrame(void* viewWnd);
void DocFmt_Beep(unsigned type);
// The plain arrangement: one column of pages, page n's top at (n - 1) x row
// pitch y steps; twips become view units through the zoom divisors and view
// units become scroll steps, each rounding half up.
void DocFmt_PlainPageRectToView(const DOCUMENT* d, int page, const DOC_VIEW_RECT* twips,
                                DOC_VIEW_RECT* out);
// round(v / div), half up; div below 1 counts as 1.
int32_t DocFmt_ScaleHalfUp(int32_t v, int div);

// ---- The default's log ----
enum : int {
    DOCFMT_FORMAT = 1,     // a format request (mode, doc, window)
    DOCFMT_TILES = 2,      // after a format request: one document's marked tiles
    DOCFMT_INVALIDATE = 3, // a view invalidated (doc; rect when given)
    DOCFMT_CLOSE = 4,      // a view frame closed (window)
    DOCFMT_SCROLL = 5,     // a scroll bar set (doc, bar, pos or range)
    DOCFMT_BEEP = 6,       // a beep (mode holds the type)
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

int DocFmt_LogCount();
// Entry i (0-based), null past the end.
const DOCFMT_ENTRY* DocFmt_LogEntry(int i);
// Entries of one kind (for tests).
int DocFmt_LogCountOf(int what);
void DocFmt_ClearLog();
