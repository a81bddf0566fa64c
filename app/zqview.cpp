/*
 * Shows one document of the project in its window and turns paint, scroll, mouse, key and menu
 * events into calls on the document, tile and formatting code. The view keeps no document pointer:
 * handlers look it up through the view registry, and a view without a document does little or
 * nothing. A mouse gesture runs from hover through BeginDrag and TrackMouse, also driven by a
 * timer, to OnLButtonUp; the grip, drag kind, hover code, saved cursor and tracker list are the
 * state these steps share. Painting formats the document first, then draws a notice or the page,
 * then the trackers. Editing in place and the print loop are here too.
 */
#include "app/zqview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/mainfrm.h"
#include "app/textpal.h"
#include "app/view_registry.h"
#include "app/zqapp.h"
#include "editing/docdlg.h"
#include "editing/edit_ops.h"
#include "editing/view_mouse.h"
#include "platform/ui/system.h"
#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "publish_ui/rspmgmt.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "render/fmt_driver.h"
#include "render/page_paint.h"
#include "render/render_util.h"
#include "render/screen_geom.h"
#include "render/view_zoom.h"
#include "report/fig_vocab.h"
#include "report/rpton.h"
#include "report_dialogs/rpton_step.h"
#include "tiles/tile_access.h"
#include "tiles/tile_select.h"
#include "tiles/txsty.h"

namespace {

// Commands of the context menus passed on to the main frame.
struct FORWARD {
    // The id in the view's context menus and the id the main frame knows for the same action, so
    // that the frame's handler and enabled state serve both.
    int view, frame;
};
constexpr FORWARD kForward[] = {
    {32942, 32933}, {32943, 32932}, {33051, 32936}, {33054, 32934}, {33055, 32937}, {33103, 33102},
    {33052, 32883}, {33076, 32884}, {33077, 57635}, {33078, 57634}, {33079, 57637},
};
// Ids the view claims and answers as handled without doing anything, which ends their routing
// here.
constexpr int kEmptyCommands[] = {33057, 32940, 33053};

constexpr int kMenuQstnr = 207, kMenuRpt = 208, kMenuPageGraphics = 214;
// Bit 7 of the document list's options: "Paste Same Questions" offered.
constexpr uint16_t kListPasteSame = 1u << 7;
constexpr uint32_t kOptNoDataTableWidth = 0x1000;

// 0 means the id is not forwarded, so callers can use the result directly as a condition. For
// example 33052 gives 32883.
int FrameIdOf(int id) {
    for (const FORWARD& f : kForward)
        if (f.view == id) return f.frame;
    return 0;
}

// Tiles in the body or in the page graphics count as content. A report with neither still counts
// when its Report On is in use.
bool ReportHasContent(const DOCUMENT* d) {
    if (!d) return false;
    if ((d->body && d->body->count > 0) || (d->pageGraphics && d->pageGraphics->count > 0))
        return true;
    return Doc_Kind(d) == DOC_RPT && RptOn_InUse(d);
}

// 0 stands for no problem and also for no document, a document that is not a report, or a report
// without a Report On record.
int ProblemOf(const DOCUMENT* d) {
    const REPORT_ON* r = d && Doc_Kind(d) == DOC_RPT ? RptOn_OfDocument(d) : nullptr;
    return r ? int(r->problem) : 0;
}

RECT ToRect(const pui::Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The frame and insertion marker of the drag under way (view pixels).
void DragRects(const DOCUMENT* d, RECT* frame, RECT* marker) {
    const TILE_RECT& f = d->drag.rect;
    const TILE_RECT& m = d->drag.marker;
    *frame = RECT{f.left, f.top, f.right, f.bottom};
    *marker = RECT{m.left, m.top, m.right, m.bottom};
}

// Both sides must be collapsed. A rectangle with width but no height is not empty, because
// insertion markers are drawn as such lines.
bool EmptyRect(const RECT& r) {
    return r.right <= r.left && r.bottom <= r.top;
}

// The text of a single line in pixels of a font (design widths scaled).
int TextWidth(HDC dc, const std::string& s, int pixelHeight) {
    int32_t w[256] = {};
    const int em = MvGdi_GetEmSquare(dc);
    // Without font measures each character is taken as half the pixel height wide, so 10
    // characters at 16 pixels give 80.
    if (em <= 0 || !MvGdi_GetCharWidths(dc, w)) return int(s.size()) * pixelHeight / 2;
    int64_t sum = 0;
    for (unsigned char c : s)
        sum += w[c];
    // Adding half the em square rounds to the nearest pixel. With an em of 2048, a sum of 10240
    // and 16 pixels this is (163840 + 1024) / 2048, which gives 80.
    return int((sum * pixelHeight + em / 2) / em);
}

// The registry's number for the document is handed out through n when asked for; the pointer stays
// null when the view has no document.
DOCUMENT* DocOfView(const CZQView* v, int* n) {
    DOCUMENT* d = nullptr;
    const int i = View_GetDoc(View_GetRegistry(), v, 1, &d);
    if (n) *n = i;
    return d;
}

// The view a document's scroll bars belong to.
// The window showing a document: a document view or answer entry's form view.
pui::DocViewWnd* ViewOfDoc(const DOCUMENT* d) {
    if (!d || !d->viewWnd) return nullptr;
    // A window of another class gives null, which the callers treat like a document without a
    // view.
    return dynamic_cast<pui::DocViewWnd*>(static_cast<pui::Wnd*>(d->viewWnd));
}

// The question a question tile shows (kinds 4 and 5), or null.
QST_RCD* QuestionOf(const TILE_REF* ref) {
    const int kind = Tile_GetKind(ref);
    // Other tiles have no question text to edit, so they are refused before the question number is
    // used.
    if (kind != 4 && kind != 5) return nullptr;
    return Qst_Get(Qst_ProjectStore(), Tile_GetQstNum(ref));
}

// Pixels per scroll step. At least 1, because the visible area is found by dividing by it.
int YUnit(const DOCUMENT* d) {
    return d->yStep > 0 ? d->yStep : 1;
}
int XUnit(const DOCUMENT* d) {
    return d->xStep > 0 ? d->xStep : 1;
}

} // namespace

// Decides whether painting shows the "Report will update" notice instead of the report. An empty
// report is not held back, although IsReportFrozen still blocks its input while the structural
// change is pending.
bool View_ReportHeldBack(const DOCUMENT* d) {
    return d && Doc_Kind(d) == DOC_RPT && ReportHasContent(d) && Proj_IsChanged(PROJ_CHG_STRUCT);
}

void View_GripOffset(int kind, int* dx, int* dy) {
    // The pointer is never moved to the sizing cursor's hot spot, so the
    // point under the sizing cursors is the point the hover tested: only
    // the keyboard's start of an anchor move keeps its offset.
    static const int kOff[4][2] = {{0, 0}, {0, 0}, {0, 0}, {-1, -1}};
    // A kind outside 0 to 3 counts as 0 and gets no offset. With kind 3 a pointer at (100, 50) is
    // handled as (99, 49).
    const int k = kind >= 0 && kind <= 3 ? kind : 0;
    *dx = kOff[k][0];
    *dy = kOff[k][1];
}

// Code 0 is the report waiting for a save, 32 to 89 have a text of their own, and other codes are
// shown as a number, so 7 gives "Err 7".
void View_NoticeLines(int code, std::string* first, std::string* second) {
    *first = code != 0 ? "Cannot display Report On because:" : "Report will update";
    if (code == 0) {
        *second = "after next file save";
    } else if (code >= 32 && code <= 89) {
        char text[101] = "";
        Fig_LoadProblemText(code - kFigProblemFirst, text, int(sizeof text));
        // Ends the text within the buffer whatever the loader wrote.
        text[100] = 0;
        *second = text;
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "Err %d", code);
        *second = text;
    }
}

// ---- scrolling ----

void View_ScrollDoc(DOCUMENT* d, int bar, int code, int pos) {
    // Positions are kept in the document in scroll steps between scrollMin and scrollMax, while
    // the window's bar counts from 0. That is why the minimum is subtracted on the way to the bar
    // and added to a thumb position coming from it.
    if (!d) return;
    bar = bar ? 1 : 0;
    // A reference into the document: the assignment further down is what moves the page.
    int16_t& cur = bar ? d->yScroll : d->xScroll;
    const int min = d->scrollMin[bar], max = d->scrollMax[bar];
    // A page step that is not set still moves by one, so the page keys and the bar's page areas
    // keep working.
    const int page = d->scrollPageStep[bar] > 0 ? d->scrollPageStep[bar] : 1;
    int to = cur;
    switch (code) {
    case pui::kSbLineUp:
        to = cur - 1;
        break;
    case pui::kSbLineDown:
        to = cur + 1;
        break;
    case pui::kSbPageUp:
        to = cur - page;
        break;
    case pui::kSbPageDown:
        to = cur + page;
        break;
    case pui::kSbThumbPosition:
        to = min + pos;
        break;
    case pui::kSbTop:
    case pui::kSbBottom: {
        // Both bars at once.
        const bool top = code == pui::kSbTop;
        d->xScroll = int16_t(top ? d->scrollMin[0] : d->scrollMax[0]);
        d->yScroll = int16_t(top ? d->scrollMin[1] : d->scrollMax[1]);
        if (pui::DocViewWnd* v = ViewOfDoc(d)) {
            v->SetScrollPos(0, d->xScroll - d->scrollMin[0], true);
            v->SetScrollPos(1, d->yScroll - d->scrollMin[1], true);
        }
        View_UpdateOrigin(d);
        View_InvalidateDoc(d, d->owner, nullptr);
        return;
    }
    default:
        return;
    }
    // The upper bound is raised to the minimum when the range is inverted, since clamp needs
    // ordered bounds. With a range of 0 to 10, a page step of 4 and position 9, a page down asks
    // for 13 and ends at 10.
    to = std::clamp(to, min, std::max(min, max));
    // At the end of the range nothing changes, so no repaint is asked for.
    if (to == cur) return;
    cur = int16_t(to);
    if (pui::DocViewWnd* v = ViewOfDoc(d)) v->SetScrollPos(bar, to - min, true);
    // The origin follows from the scroll position, so it is brought up to date before the repaint
    // is requested.
    View_UpdateOrigin(d);
    View_InvalidateDoc(d, d->owner, nullptr);
}

// Lets the formatting code reach the scroll bars and visible area without knowing the view
// classes. It starts from the hooks already installed and replaces four of them, so the others are
// kept.
void View_InstallScrollHooks() {
    DOC_FORMAT_HOOKS h = DocFmt_Hooks();
    h.setScrollRange = [](DOCUMENT* d, int bar, int min, int max, int redraw) {
        if (pui::DocViewWnd* v = ViewOfDoc(d)) v->SetScrollRange(bar, min, max, redraw != 0);
    };
    h.setScrollPos = [](DOCUMENT* d, int bar, int pos, int redraw) {
        if (pui::DocViewWnd* v = ViewOfDoc(d)) v->SetScrollPos(bar, pos, redraw != 0);
    };
    h.clientRect = [](const DOCUMENT* d, DOC_VIEW_RECT* out) {
        if (!d || !d->viewWnd) return false;
        const int w = d->viewRect[2] - d->viewRect[0], ht = d->viewRect[3] - d->viewRect[1];
        // Without a real area the caller is told that there is no answer, and out is left
        // untouched.
        if (w <= 0 || ht <= 0) return false;
        *out = DOC_VIEW_RECT{d->xScroll, d->yScroll, d->xScroll + w / XUnit(d),
                             d->yScroll + ht / YUnit(d)};
        return true;
    };
    // Reads the limits stored in the document, not those of the window's bar, which start from 0
    // only by the way positions are sent to it.
    h.scrollRange = [](const DOCUMENT* d, int bar, int* min, int* max) {
        if (!d || !d->viewWnd) return false;
        *min = d->scrollMin[bar ? 1 : 0];
        *max = d->scrollMax[bar ? 1 : 0];
        return true;
    };
    DocFmt_SetHooks(&h);
}

// ---- the view ----

CZQView::CZQView() {
    PrintJob_Clear(&job_);
}

CZQView::~CZQView() {
    // The teardown normally comes with the window's destruction; this covers a view deleted
    // without it. It has to run before the step window is deleted, because it hides that window.
    if (!destroyed_) OnDestroyWindow();
    // The step window its hook made goes with the view.
    delete stepWnd_;
}

// One remainder for the whole program: a part of a wheel notch turned over one view counts on in
// the next.
int16_t& CZQView::WheelRest() {
    static int16_t rest = 0;
    return rest;
}

bool CZQView::Create(pui::Wnd* frame) {
    frame_ = frame;
    return DocViewWnd::Create(frame);
}

DOCUMENT* CZQView::Doc(int* n) const {
    return DocOfView(this, n);
}

// Ties the view to document n: the step window is made first, once and for reports only, because
// attaching hands it over. Then the document becomes the active one and its view rectangle is
// computed.
void CZQView::OnInitialUpdate(int n) {
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return;
    if (Doc_Kind(d) == DOC_RPT && !stepWnd_) stepWnd_ = RptOn_CreateStepWindow(this, d);
    DocWin_AttachView(l, n, this, stepWnd_, this);
    DocWin_SetActive(l, n);
    const pui::Rect c = ViewClientRect();
    View_UpdateDocRect(l, n, 0, 0, 0, 0, 0, 0);
    (void)c;
}

// While a structural change waits for a save, scrolling, keys, mouse presses and menus of a report
// are ignored. Unlike View_ReportHeldBack, this does not ask whether the report has content.
bool CZQView::IsReportFrozen() const {
    const DOCUMENT* d = Doc();
    return d && Doc_Kind(d) == DOC_RPT && Proj_IsChanged(PROJ_CHG_STRUCT);
}

void CZQView::OnDestroyWindow() {
    if (destroyed_) return;
    // Set before anything else, so that a second call, such as the destructor's, does nothing.
    destroyed_ = true;
    int n = 0;
    // Looked up while the view is still attached, since the detaching below needs the document's
    // number.
    DOCUMENT* d = Doc(&n);
    if (RichChild()) {
        // The text palette was given a pointer to this control, so it must let go of it before the
        // control is destroyed.
        TextPal_Get().UnregisterEdit(RichChild());
        DestroyRichChild();
    }
    KillTimer(kTimerDrag);
    if (d) {
        if (stepWnd_) stepWnd_->Show(false);
        DocWin_DetachView(App_DocList(), n, this);
    }
    // A view that is no document's any more leaves the registry too.
    VIEW_REGISTRY* r = View_GetRegistry();
    if (r->count > 0) View_Unregister(r, this);
}

void CZQView::OnSetFocus() {
    int n = 0;
    // Focus makes the view's document the active one. The comparison spares the switch when it
    // already is.
    if (Doc(&n) && App_DocList() && App_DocList()->activeDoc != n)
        DocWin_SetActive(App_DocList(), n);
}

void CZQView::OnSize(int, int) {
    int n = 0;
    if (!Doc(&n)) return;
    View_UpdateDocRect(App_DocList(), n, 0, 0, 0, 0, 0, 0);
}

// ---- painting ----

void CZQView::PaintNotice(HDC dc, const pui::Rect& client, int code) {
    HBRUSH grey = MvGdi_CreateBrush(LOGBRUSH{0, 0xC0C0C0, 0});
    MvGdi_FillRect(dc, ToRect(client), grey);
    MvGdi_DeleteObject(grey);
    MvGdi_SetBkColor(dc, 0xC0C0C0);
    MvGdi_SetBkMode(dc, 1);
    std::string first, second;
    View_NoticeLines(code, &first, &second);
    LOGFONT lf{};
    const int px = 16;
    // A negative height asks for the em height, not the cell height. TextWidth scales by the em
    // square, so the centring below depends on this.
    lf.lfHeight = -px;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = MvGdi_CreateFont(lf);
    HGDIOBJ old = MvGdi_SelectObject(dc, font);
    const int lineH = px * 5 / 4;
    // Puts the pair of lines around the middle: in a window 300 high the lines are 20 apart and
    // start at 130 and 150. A very low window starts them at 0.
    const int top = std::max(0, client.Height() / 2 - lineH);
    int y = top;
    for (const std::string* s : {&first, &second}) {
        const int w = TextWidth(dc, *s, px);
        // A line wider than the window starts at the left edge, so its beginning stays readable.
        const int x = std::max(0, (client.Width() - w) / 2);
        MvGdi_TextOut(dc, x, y, s->c_str(), int(s->size()), nullptr);
        y += lineH;
    }
    // The earlier font goes back into the device context first, because a font still selected must
    // not be deleted.
    MvGdi_SelectObject(dc, old);
    MvGdi_DeleteObject(font);
}

// Chooses between white for no document, a notice, and the page itself. When formatting did not
// succeed the area stays white, and a Report On problem replaces the page with its notice.
void CZQView::OnPaint(const ppaint::Surface& surface, const pui::Rect& paintRect) {
    int n = 0;
    DOCUMENT* d = Doc(&n);
    DOC_LIST* l = App_DocList();
    // Formatting shows its progress and sets the scroll bars, which lets
    // other windows paint: it runs before this window's painter opens.
    bool formatted = false;
    if (d && !View_ReportHeldBack(d) && !App_IsAnsEntryOpen()) {
        formatted = Fmt_EnsureFormatted(l, n);
        // Other windows may have run during the formatting, so the document, its number and the
        // list are fetched again and the earlier values are not used.
        d = Doc(&n);
        l = App_DocList();
    }
    HDC dc = MvGdi_WrapSurface(surface.paintDevice, 0, 0, 0);
    if (!dc) return;
    const pui::Rect client = ViewClientRect();
    MvGdi_SetTextColor(dc, 0);
    if (!d) {
        HBRUSH white = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
        MvGdi_FillRect(dc, ToRect(paintRect), white);
        MvGdi_DeleteObject(white);
    } else if (View_ReportHeldBack(d) || App_IsAnsEntryOpen()) {
        PaintNotice(dc, client, 0);
    } else {
        MvGdi_SetBkColor(dc, 0xFFFFFF);
        HBRUSH window = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
        MvGdi_FillRect(dc, ToRect(paintRect), window);
        MvGdi_DeleteObject(window);
        if (formatted) {
            if (const int code = ProblemOf(d))
                PaintNotice(dc, client, code);
            else
                DocWin_PaintView(l, n, dc, &paintRect);
            MvGdi_SelectObject(dc, MvGdi_GetStockObject(7));
        }
    }
    // The trackers of a drag, drawn over what was painted.
    if (!trackers_.empty()) {
        // From here on drawing inverts what lies beneath, which keeps the outlines visible on
        // light and dark content. The mode is set back after the loop.
        MvGdi_SetROP2(dc, kR2Xor);
        MvGdi_SelectObject(dc, MvGdi_GetStockObject(5));
        for (const TRACKER& t : trackers_) {
            MvGdi_SelectObject(dc, t.marker ? GDIx_hpenIns : GDIx_hpenDrag);
            if (t.marker && t.kind != VIEW_DRAG_ANCHOR) {
                // An insertion marker is a single line along the top edge when it has width,
                // otherwise along the left edge.
                POINT line[2] = {{t.r.left, t.r.top},
                                 t.r.right > t.r.left ? POINT{t.r.right, t.r.top}
                                                      : POINT{t.r.left, t.r.bottom}};
                MvGdi_Polyline(dc, line, 2);
            } else if (!t.marker && t.kind >= 6 && t.kind <= 9) {
                // These kinds show only the top and left edges, and each edge only when it has
                // length.
                if (t.r.right > t.r.left) {
                    POINT a[2] = {{t.r.left, t.r.top}, {t.r.right, t.r.top}};
                    MvGdi_Polyline(dc, a, 2);
                }
                if (t.r.bottom > t.r.top) {
                    POINT b[2] = {{t.r.left, t.r.top}, {t.r.left, t.r.bottom}};
                    MvGdi_Polyline(dc, b, 2);
                }
            } else if (!t.marker && t.kind == VIEW_DRAG_ANCHOR) {
                // An anchor is a line from the first corner to the second, with a filled handle
                // centred on the first.
                POINT a[2] = {{t.r.left, t.r.top}, {t.r.right, t.r.bottom}};
                MvGdi_Polyline(dc, a, 2);
                const int hw = GDIx_nHotFrameWd, hh = GDIx_nHotFrameHt;
                MvGdi_FillRect(dc, RECT{t.r.left - hw, t.r.top - hh, t.r.left + hw, t.r.top + hh},
                               GDIx_hbrMove);
            } else {
                if (!t.marker && t.kind == 5) MvGdi_SelectObject(dc, GDIx_hpenSelect);
                MvGdi_Rectangle(dc, t.r);
                // A moved frame carries a filled handle in its top left corner. With a hot frame
                // width of 4 the handle is 7 pixels wide.
                if (!t.marker && t.kind == VIEW_DRAG_MOVE)
                    MvGdi_FillRect(dc,
                                   RECT{t.r.left, t.r.top, t.r.left + 2 * GDIx_nHotFrameWd - 1,
                                        t.r.top + 2 * GDIx_nHotFrameHt - 1},
                                   GDIx_hbrMove);
            }
        }
        MvGdi_SetROP2(dc, kR2Copy);
    }
    MvGdi_DeleteDC(dc);
}

// The page area itself: the trackers and the selection a drag changed.
void CZQView::RepaintArea() {
    ScrollContent(0, 0);
}

// Trackers are not painted here. They are switched on and off in a list that OnPaint draws, so a
// repaint in the middle of a drag shows them again.
void CZQView::DrawTracker(int mode, int kind, const RECT& r) {
    if (EmptyRect(r) && !(r.right > r.left || r.bottom > r.top)) return;
    // Modes 1 and 2 are the frame, 3 and 4 the marker. Drawing and erasing are the same switch, so
    // an erase must pass exactly the rectangle and kind that were drawn; one pixel of difference
    // would add a second outline.
    const bool marker = mode == 3 || mode == 4;
    // Drawing twice erases: the same tracker goes from the list again.
    for (size_t i = 0; i < trackers_.size(); ++i) {
        const TRACKER& t = trackers_[i];
        if (t.marker == marker && t.kind == kind && std::memcmp(&t.r, &r, sizeof r) == 0) {
            trackers_.erase(trackers_.begin() + ptrdiff_t(i));
            RepaintArea();
            return;
        }
    }
    if (mode == 2 || mode == 4) {
        // Erasing what is not drawn draws it, as XOR does.
    }
    trackers_.push_back(TRACKER{kind, marker, r});
    RepaintArea();
}

// ---- scrolling and keys ----

void CZQView::OnScroll(int bar, int code, int pos) {
    if (IsReportFrozen()) return;
    DOCUMENT* d = Doc();
    // Movement of the thumb is ignored until it is released: the page then jumps once, to the
    // thumb's position.
    if (!d || code == pui::kSbEndScroll || code == pui::kSbThumbTrack) return;
    const pui::ViewCursor old = Cursor();
    SetCursor(pui::ViewCursor::Wait);
    View_ScrollDoc(d, bar, code, pos);
    SetCursor(old);
}

// Gives the bar and code for a key. For any other key it returns false and leaves both outputs as
// they were. Home and End name the vertical bar, but View_ScrollDoc moves both bars for them.
bool View_ScrollKey(int key, int* bar, int* code) {
    static const struct {
        int key, bar, code;
    } kKeys[] = {
        {pui::kKeyPageUp, 1, pui::kSbPageUp}, {pui::kKeyPageDown, 1, pui::kSbPageDown},
        {pui::kKeyEnd, 1, pui::kSbBottom},    {pui::kKeyHome, 1, pui::kSbTop},
        {pui::kKeyUp, 1, pui::kSbLineUp},     {pui::kKeyDown, 1, pui::kSbLineDown},
        {pui::kKeyLeft, 0, pui::kSbLineUp},   {pui::kKeyRight, 0, pui::kSbLineDown},
    };
    for (const auto& k : kKeys)
        if (k.key == key) {
            *bar = k.bar;
            *code = k.code;
            return true;
        }
    return false;
}

// Collects wheel movement until a notch of 120 is full and keeps the rest with its sign. With a
// rest of 50, a delta of 100 makes 150: one notch, 30 left over. At 3 lines per notch the result
// is 3; positive means up.
int View_WheelLines(int16_t& rest, int delta) {
    rest = int16_t(rest + delta);
    int notches = 0;
    while (rest >= 120) {
        ++notches;
        rest = int16_t(rest - 120);
    }
    while (rest <= -120) {
        --notches;
        rest = int16_t(rest + 120);
    }
    return notches * pui::WheelScrollLines();
}

bool CZQView::OnKeyDown(int key) {
    // Reported as handled, so that the key does not go on to another handler while the report is
    // frozen.
    if (IsReportFrozen()) return true;
    int bar = 0, code = 0;
    if (!View_ScrollKey(key, &bar, &code)) return false;
    OnScroll(bar, code, 0);
    return true;
}

bool CZQView::OnWheel(int delta) {
    if (gripKind_ != 0 || dragKind_ != 0 || IsReportFrozen()) return false;
    // Each line is a scroll of its own through OnScroll, so the limits are applied at every step.
    // The loop counts towards zero from either side.
    for (int n = View_WheelLines(WheelRest(), delta); n != 0; n += n > 0 ? -1 : 1)
        OnScroll(1, n > 0 ? pui::kSbLineUp : pui::kSbLineDown, 0);
    return true;
}

// ---- mouse ----

void CZQView::SetGrip(int kind) {
    static const pui::ViewCursor kCursor[4] = {pui::ViewCursor::Arrow, pui::ViewCursor::SizeNS,
                                               pui::ViewCursor::SizeWE, pui::ViewCursor::Move};
    // The cursor is saved and the mouse captured only on the first grip. Going from one grip
    // straight to another therefore keeps the cursor from before the hover as the one to restore.
    if (!cursorSaved_) {
        savedCursor_ = Cursor();
        cursorSaved_ = true;
        CaptureMouse(true);
    }
    gripKind_ = kind;
    // The mask keeps the index within the four cursors.
    SetCursor(kCursor[kind & 3]);
}

// Puts back the cursor alone. The grip kind and the mouse capture are left to the caller, since a
// drag may need the capture to go on.
void CZQView::RestoreCursor() {
    if (!cursorSaved_) return;
    SetCursor(savedCursor_);
    cursorSaved_ = false;
}

// Asks the document code what a press at this point starts and sets up the timer, cursor and first
// frame for it. A start from the keyboard uses the offset of grip 3, whatever the pointer hovers
// over.
void CZQView::BeginDrag(int x, int y, uint32_t keys, bool keyboard) {
    DOCUMENT* d = Doc();
    if (!d) return;
    int dx, dy;
    View_GripOffset(keyboard ? 3 : gripKind_, &dx, &dy);
    const int lx = x + dx, ly = y + dy;
    RECT tracker{};
    int kind = View_MouseDown(d, lx, ly, keys, &tracker, keyboard ? 1 : 0);
    if (kind == VIEW_DRAG_MANAGED_TILE) {
        if (pui::MessageBox(this,
                            "This is a special title/logo/header/footer tile managed as a Document "
                            "Property. Do you want to switch it to a regular tile instead?",
                            "Mouse Drag", pui::kMbIconWarning | pui::kMbYesNo) == pui::kIdYes)
            View_ClearSelAutoType(d);
        // No drag follows, whichever answer is given: the question takes the place of the press.
        kind = 0;
    }
    if (kind == VIEW_DRAG_WIDTH && Doc_Kind(d) == DOC_RPT && d->viewMode == VIEW_MODE_TILES &&
        !(App_GetOptions()->flags & kOptNoDataTableWidth) && d->body) {
        int mode = 0;
        const int first = Tile_GetNthSel(d->body, 1, &mode, nullptr);
        TILE_REF ref;
        int tileKind = 0;
        // The reference is cleared only when it was obtained, and the kind is read from it before
        // that.
        if (first > 0 && Tile_GetRef(d->body, &ref, first, Qst_ProjectStore())) {
            tileKind = Tile_GetKind(&ref);
            Tile_ClearRef(&ref, 0);
        }
        if (tileKind == 12) {
            // "Cannot drag width of data table figures." once, then the
            // option is just disabled.
            kind = 0;
            Edit_Remind(App_GetOptions(), kOptNoDataTableWidth, this, 1);
            Proj_CalcReportSmallFlags(App_DocList());
        }
    }
    dragKind_ = kind;
    // Nothing to drag: the hover cursor and capture stay as they are until the next move or
    // release.
    if (kind == 0) return;
    // Ticks while the pointer rests, so that a page held at the window's edge goes on scrolling
    // without mouse moves.
    SetTimer(kTimerDrag, kDragMs);
    int grip = 0;
    if (kind == VIEW_DRAG_MOVE || kind == VIEW_DRAG_ANCHOR) {
        DrawTracker(1, kind, tracker);
        grip = 3;
    } else if (kind == VIEW_DRAG_WIDTH) {
        grip = 2;
    } else if (kind == VIEW_DRAG_HEIGHT) {
        grip = 1;
    }
    if (grip) {
        SetGrip(grip);
    } else if (hoverCode_ && cursorSaved_) {
        // The hover had already captured the mouse, and restoring the cursor does not release it,
        // so this drag needs no capture of its own.
        RestoreCursor();
        gripKind_ = 0;
    } else {
        CaptureMouse(true);
    }
    // The hover is over. With the code cleared, the first hover after the drag sets its cursor
    // afresh.
    hoverCode_ = 0;
}

// Moves the drag under way, or without one chooses the hover cursor. Both need tile positions, so
// the document must be formatted first.
void CZQView::TrackMouse(int x, int y, bool timer) {
    int n = 0;
    DOCUMENT* d = Doc(&n);
    if (!d || !Fmt_EnsureFormatted(App_DocList(), n)) return;
    int dx, dy;
    View_GripOffset(gripKind_, &dx, &dy);
    const int lx = x + dx, ly = y + dy;
    if (dragKind_) {
        RECT frame{}, marker{};
        bool erased = false;
        if (View_CheckAutoScroll(d, lx, ly, &frame, &marker)) {
            // The scroll hands back the outlines as they stood. They are taken off here and the
            // flag set, because erasing them again below would switch them back on.
            DrawTracker(2, dragKind_, frame);
            DrawTracker(4, dragKind_, marker);
            erased = true;
        } else if (timer) {
            // A tick without scrolling has nothing to do, as the pointer's own moves arrive
            // through OnMouseMove.
            return;
        }
        RECT oldFrame{}, oldMarker{};
        // Copied before the tracking call, which moves the drag on; the erase needs the rectangles
        // that were drawn.
        DragRects(d, &oldFrame, &oldMarker);
        if (dragKind_ == VIEW_DRAG_WIDTH || dragKind_ == VIEW_DRAG_HEIGHT) {
            PRINTPAINT p;
            // Resizing measures with a paint job on the screen, limited to the view's rectangle.
            // The job is ended before its device context is deleted.
            HDC dc = MvGdi_CreateDC("DISPLAY", nullptr, nullptr, nullptr);
            RECT clip{d->viewRect[0], d->viewRect[1], d->viewRect[2], d->viewRect[3]};
            Paint_InitForDoc(d, dc, &p, &clip);
            RECT nf{};
            RECT prev{};
            if (View_TrackResize(d, lx, ly, &p, &prev, &nf) == 1) {
                if (!erased) DrawTracker(2, dragKind_, oldFrame);
                DrawTracker(1, dragKind_, nf);
            }
            p.EndJob();
            MvGdi_DeleteDC(dc);
        } else {
            RECT nf{}, nm{};
            RECT prev{}, prevMarker{};
            if (View_TrackDrag(d, lx, ly, &prev, &nf, &prevMarker, &nm) != 0) {
                if (!erased) {
                    DrawTracker(2, dragKind_, oldFrame);
                    DrawTracker(4, dragKind_, oldMarker);
                }
                // The marker and frame go on as a pair, just as they came off, so the list holds
                // one of each.
                DrawTracker(3, dragKind_, nm);
                DrawTracker(1, dragKind_, nf);
            }
        }
        return;
    }
    const int code = View_HitTest(d, lx, ly, nullptr, nullptr, nullptr, nullptr);
    int grip = 0;
    if (code == VIEW_HIT_BLOCK_GRIP || code == VIEW_HIT_ANCHOR)
        grip = 3;
    else if (code == VIEW_HIT_WIDTH_GRIP)
        grip = 2;
    else if (code == VIEW_HIT_HEIGHT_GRIP)
        grip = 1;
    if (grip) {
        // Moves within the same kind of grip leave the cursor alone.
        if (code != hoverCode_) {
            SetGrip(grip);
            hoverCode_ = code;
        }
    } else if (hoverCode_ && cursorSaved_) {
        // The pointer has left a grip: cursor, grip kind, hover code and capture all go back, or
        // the view would keep receiving the mouse.
        RestoreCursor();
        gripKind_ = 0;
        hoverCode_ = 0;
        CaptureMouse(false);
    }
}

// The formatting's progress window lets mouse input through while the
// documents are laid out: a press or move then waits, a release is handled
// once the layout is done.
static bool Formatting() {
    const DOC_LIST* l = App_DocList();
    return l && (l->state & DOCLIST_STATE_FORMATTING);
}

void CZQView::OnLButtonDown(int x, int y, uint32_t keys) {
    if (dragKind_ || IsReportFrozen() || Formatting()) return;
    BeginDrag(x, y, keys, false);
}

void CZQView::OnMouseMove(int x, int y, uint32_t) {
    if (IsReportFrozen() || Formatting()) return;
    TrackMouse(x, y, false);
}

void CZQView::OnTimer(int timerId) {
    // Timers other than the drag's belong to the base class.
    if (timerId != kTimerDrag) return DocViewWnd::OnTimer(timerId);
    int x, y;
    // A timer brings no position, so the pointer is asked for its present one.
    PointerPos(&x, &y);
    TrackMouse(x, y, true);
}

void CZQView::OnLButtonUp(int x, int y, uint32_t) {
    if (Formatting()) {
        // The release is posted to this view again and tried later. Dropping it would leave the
        // drag, its timer and the capture in place. OnMessage unpacks the two coordinates.
        PostMessage(kMsgButtonUp, uintptr_t(uint32_t(x)), intptr_t(y));
        return;
    }
    DOCUMENT* d = Doc();
    if (dragKind_ && d) {
        RECT frame{}, marker{};
        DragRects(d, &frame, &marker);
        DrawTracker(2, dragKind_, frame);
        DrawTracker(4, dragKind_, marker);
    }
    // Removes whatever the two calls above left or added, so no outline outlives the button.
    trackers_.clear();
    RestoreCursor();
    int dx, dy;
    // The grip still decides the offset here, so it is cleared only after the release point is
    // known.
    View_GripOffset(gripKind_, &dx, &dy);
    const int lx = x + dx, ly = y + dy;
    const pui::Rect c = ViewClientRect();
    const bool inside = lx >= c.left && lx < c.right && ly >= c.top && ly < c.bottom;
    gripKind_ = 0;
    CaptureMouse(false);
    KillTimer(kTimerDrag);
    if (dragKind_ && d) {
        DOC_LIST* l = App_DocList();
        // The drop may change several things; the update bracket holds them together until the
        // drag has ended.
        const int level = Proj_BeginUpdate(l);
        View_EndDrag(d, inside ? 1 : 0);
        Proj_EndUpdate(l, level, this, 0);
    }
    dragKind_ = 0;
    RepaintArea();
}

// What opens depends on the spot: an empty page gives the context menu, the header and footer
// bands the document properties, the button band the respondent management, and other hits such as
// a tile the frame command that menu item 33052 also runs.
void CZQView::OnLButtonDblClk(int x, int y, uint32_t) {
    if (gripKind_ || dragKind_ || IsReportFrozen()) return;
    DOCUMENT* d = Doc();
    if (!d || Doc_IsEditBlocked(d) || d->viewMode == VIEW_MODE_PREVIEW) return;
    int tile = 0;
    const int code = View_HitTest(d, x, y, &tile, nullptr, nullptr, nullptr);
    switch (code) {
    case VIEW_HIT_NONE:
    case VIEW_HIT_OUTSIDE:
    case VIEW_HIT_RIGHT_STRIP:
    case VIEW_HIT_LOWER_STRIP:
    case VIEW_HIT_ANCHOR:
        return;
    case VIEW_HIT_PAGE: {
        TILE_LIST* list = d->viewMode == VIEW_MODE_PAGE_GRAPHICS ? d->pageGraphics : d->body;
        // A page that already has tiles ignores a double click on its blank part.
        if (!list || list->count == 0) ContextMenu(x, y);
        return;
    }
    case VIEW_HIT_HEADER_BAND:
    case VIEW_HIT_FOOTER_BAND:
        if (CMainFrame* mf = MainFrame_Get()) {
            int docN = 0;
            Doc(&docN);
            DocDlg_Properties(mf, docN, code == VIEW_HIT_HEADER_BAND ? 1 : 2);
        }
        return;
    case VIEW_HIT_BUTTON_BAND:
        // The second lookup is for the document's number, and nothing opens unless it still names
        // the same document.
        if (int n = 0; Doc(&n) == d) Pub_RunRespondentMgmt(MainFrame_Get(), n, nullptr);
        return;
    default:
        RunFrameCommand(32883);
    }
}

bool CZQView::OnRButtonDown(int x, int y, uint32_t) {
    return ContextMenu(x, y);
}

void CZQView::RunFrameCommand(int id) {
    if (CMainFrame* mf = MainFrame_Get()) mf->RunCommand(id);
}

// The main frame decides, so the context menu agrees with the frame's own commands. Without a
// frame the item is disabled.
bool CZQView::FrameEnabled(int id) const {
    CMainFrame* mf = MainFrame_Get();
    return mf && mf->QueryCommand(id).enabled;
}

// Selects what was clicked, then shows the menu for the document's kind and view mode. True means
// that a menu was shown, even when nothing was chosen from it; false means that the click had no
// menu.
bool CZQView::ContextMenu(int x, int y) {
    if (gripKind_ || dragKind_ || IsReportFrozen()) return false;
    DOCUMENT* d = Doc();
    if (!d || Doc_IsEditBlocked(d) || d->viewMode == VIEW_MODE_PREVIEW) return false;
    int tile = 0;
    const int code = View_HitTest(d, x, y, &tile, nullptr, nullptr, nullptr);
    const bool pageGraphics = d->viewMode == VIEW_MODE_PAGE_GRAPHICS;
    TILE_LIST* list = pageGraphics ? d->pageGraphics : d->body;
    const bool empty = !list || list->count == 0;
    // A tile has a menu in either mode. Blank page has one in page graphics mode or when there are
    // no tiles, and the strips beside and below a tile have one only outside that mode.
    bool show = code == VIEW_HIT_TILE || (code == VIEW_HIT_PAGE && (pageGraphics || empty)) ||
                (!pageGraphics && (code == VIEW_HIT_RIGHT_STRIP || code == VIEW_HIT_LOWER_STRIP));
    if (!show) return false;
    if (list) {
        // The selection changes before the item states are asked for below, so that they are asked
        // for the clicked tile and not for the earlier selection. A click on blank page leaves
        // nothing selected.
        Tile_ClearSel(list, d->owner);
        if (tile > 0) {
            const int mode = code == VIEW_HIT_RIGHT_STRIP   ? 2
                             : code == VIEW_HIT_LOWER_STRIP ? 1
                                                            : 0;
            Tile_Select(list, tile, mode, d->owner);
        }
        Invalidate();
    }
    const int menuId = pageGraphics             ? kMenuPageGraphics
                       : Doc_Kind(d) == DOC_RPT ? kMenuRpt
                                                : kMenuQstnr;
    const pui::MenuResource* menu = pui::FindMenu(menuId);
    if (!menu || menu->items.empty()) return false;
    DOC_LIST* l = App_DocList();
    std::vector<int> enabled;
    // Collects the ids to enable; an item whose id is missing from the list is not offered as
    // enabled.
    auto enable = [&](int id, bool on) {
        if (on) enabled.push_back(id);
    };
    if (pageGraphics) {
        enable(33051, FrameEnabled(32936));
    } else if (Doc_Kind(d) == DOC_RPT) {
        enable(33054, FrameEnabled(32934));
    } else {
        enable(32942, FrameEnabled(32933));
        enable(32943, FrameEnabled(32932));
        // Needs both the list's option bit and the frame's consent.
        enable(33103, l && (l->options & kListPasteSame) && FrameEnabled(33102));
    }
    if (!pageGraphics) enable(33055, FrameEnabled(32937));
    enable(33052, FrameEnabled(32883));
    // These three are decided by the editing code from the selection, not by the main frame,
    // although running them is still forwarded to it.
    enable(33076, Edit_CanDelCutCopy(l, 1, 0, nullptr, nullptr) != 0);
    enable(33077, Edit_CanDelCutCopy(l, 2, 0, nullptr, nullptr) != 0);
    enable(33078, Edit_CanDelCutCopy(l, 3, 0, nullptr, nullptr) != 0);
    enable(33079, FrameEnabled(57637));
    int sx = x, sy = y;
    ClientToScreen(sx, sy);
    const int chosen = pui::PopupMenuAt(this, menu->items.front(), enabled, sx, sy);
    // The choice comes back through this view's own commands, where the forwarding table passes it
    // to the main frame.
    if (chosen) OnCommand(chosen);
    return true;
}

// ---- in-place editing ----

bool CZQView::CanEditText() const {
    DOCUMENT* d = Doc();
    if (!d || !d->body || d->body->selCount != 1) return false;
    int mode = -1;
    const int n = Tile_GetNthSel(d->body, 1, &mode, nullptr);
    // Mode 0 is the tile itself; a selected strip beside or below it cannot be edited.
    if (n <= 0 || mode != 0) return false;
    TILE_REF ref;
    Tile_GetRef(d->body, &ref, n, Qst_ProjectStore());
    bool ok = false;
    if (QST_RCD* q = QuestionOf(&ref)) {
        const char* text = Lang_GetText(q->text, d->language, 0);
        // Text holding a line break is refused, because the editor takes one line: a break ends
        // the edit and is removed on commit. A question without text can be edited.
        ok = !text || !std::strchr(text, '\r');
    }
    Tile_ClearRef(&ref, 0);
    return ok;
}

void CZQView::EditText() {
    if (!CanEditText()) return;
    int docN = 0;
    DOCUMENT* d = Doc(&docN);
    int mode = 0;
    const int n = Tile_GetNthSel(d->body, 1, &mode, nullptr);
    TILE_REF ref;
    Tile_GetRef(d->body, &ref, n, Qst_ProjectStore());
    QST_RCD* q = QuestionOf(&ref);
    TILE_POS pos{};
    Tile_GetPos(&ref, &pos);
    const int style = ref.para ? ref.para->textStyle : 0;
    const char* text = q ? Lang_GetText(q->text, d->language, 0) : nullptr;
    // The text, style and position are taken out before the tile reference is cleared, since the
    // control is made and filled after that.
    const std::string copy = text ? text : "";
    Tile_ClearRef(&ref, 0);
    TILE_RECT r{};
    // The tile's place is in page coordinates, the control's in those of the view.
    Doc_PageRectToView(d, &r, pos.page, pos.left, pos.top, pos.right, pos.bottom);
    pui::RichCtl* e =
        CreateRichChild(kEditId, pui::Rect{r.left, r.top, r.right, r.bottom}, kEditLimit);
    if (!e) return;
    // Remembered for CommitEdit, which finds the question again by this tile number and not by the
    // selection at that time.
    editTile_ = n;
    TextPal_Get().RegisterEdit(e, copy.c_str(), style, 0, 0, d->language, docN, nullptr, false, -50,
                               10);
    e->SetFocus();
}

void CZQView::OnChildChanged(int id) {
    if (id != kEditId || !RichChild()) return;
    std::string text = RichChild()->GetText();
    // Shortens only this copy, not the control, so a break beyond the limit does not end the edit.
    if (text.size() > size_t(kEditLimit)) text.resize(size_t(kEditLimit));
    if (text.find('\r') != std::string::npos || text.find('\n') != std::string::npos) CommitEdit();
}

// Takes the text out of the control, removes the control and stores the text in the question for
// the document's language. Without an open control it does nothing.
void CZQView::CommitEdit() {
    pui::RichCtl* e = RichChild();
    DOCUMENT* d = Doc();
    if (!e || !d) return;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    TILE_REF ref;
    Tile_GetRef(d->body, &ref, editTile_, Qst_ProjectStore());
    QST_RCD* q = QuestionOf(&ref);
    const int style = ref.para ? ref.para->textStyle : 0;
    const int qn = Tile_GetQstNum(&ref);
    Tile_ClearRef(&ref, 0);
    std::string text;
    std::vector<char> buf(size_t(kEditLimit) * 4 + 16);
    TXSTY_LIST* styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    // The styled form is preferred. When it cannot be made or is empty, the control's plain text
    // is used.
    if (TxSty_UnloadRichEdit(styles, style, &d->faces, buf.data(), int(buf.size()), 0, e) == 0 &&
        buf[0])
        text = buf.data();
    else
        text = e->GetText();
    // Only now, with the text read, may the control go; the palette gives it up first.
    TextPal_Get().UnregisterEdit(e);
    DestroyRichChild();
    // Removes the break that ended the edit, so "Age?" followed by Enter is stored as "Age?".
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    // When the tile no longer shows a question the typed text is dropped. Otherwise the change is
    // announced, still inside the update bracket.
    if (q) {
        Qst_SetText(q, text.c_str(), d->language);
        Proj_NotifyItemChanged(4, qn);
    }
    Proj_EndUpdate(l, level, this, 0);
    editTile_ = 0;
    SetFocus();
}

// ---- printing ----

void CZQView::FilePrint() {
    // A web or kiosk questionnaire prints the sheets of its printed-page
    // split, which its view makes when it shows the document.
    if (DOCUMENT* d = Doc(); d && !App_IsAnsEntryOpen() && !Doc_EnsurePrintSplit(d)) return;
    if (!PrintJob_Prepare(&job_, this, Doc())) return;
    View_RunPrintJob(&job_, this);
}

// Runs a prepared job from the dialog to the last page. Each way out before printing starts
// cancels the job, and once the loop has been reached the job is ended instead, after success and
// failure alike.
void View_RunPrintJob(PRINT_JOB* job, pui::Wnd* owner) {
    PRINT_INFO info{};
    // The dialog offers the job's pages (every page when the total is not
    // known before the job).
    info.maxPage = job->totalPages > 0 ? job->totalPages : 65535;
    pui::PrintChoice choice;
    CZQApp* app = ZQApp_Get();
    // Noted before the dialog, which writes the chosen paper into the document; the comparison
    // below detects the change.
    const int16_t width = job->doc ? job->doc->paperWidth : 0;
    const int16_t height = job->doc ? job->doc->paperHeight : 0;
    if (!app || !app->PreparePrinting(&info, &choice, job->doc)) {
        PrintJob_Cancel(job);
        return;
    }
    // Paper of another size laid the document out again: the pages are
    // counted on it, and a print of every page runs to its new last page.
    if (job->doc && (job->doc->paperWidth != width || job->doc->paperHeight != height)) {
        if (!PrintJob_CountPagesAgain(job)) {
            PrintJob_Cancel(job);
            return;
        }
        info.maxPage = job->totalPages > 0 ? job->totalPages : 65535;
        // A range or selection the user chose is left as it is. If a new paper size turns 10 pages
        // into 12, a print of everything now ends at 12.
        if (!choice.pageRange && !choice.selection) info.toPage = info.maxPage;
    }
    std::string error;
    std::unique_ptr<pui::PrintTarget> target = pui::PrintTarget::Open(choice, &error);
    if (!target) {
        PrintJob_Cancel(job);
        pui::MessageBox(owner, error.empty() ? "No printers found" : error, "Print",
                        pui::kMbIconWarning);
        return;
    }
    const ppaint::Surface s = target->Surface();
    HDC dc = MvGdi_WrapSurface(s.paintDevice, 1, s.printOffsetX, s.printOffsetY);
    MORVELL_UTIL* u = rutil::Util();
    bool failed = dc == nullptr;
    if (!failed) {
        PrintJob_Begin(job, dc);
        failed = projutil::Pending(u);
    }
    // The framework's print loop: prepare, then a page, until the job ends.
    for (int printed = 0; !failed && printed < 100000;) {
        // Sets up the next page and says in info whether there is one, so the loop also ends
        // without knowing the total beforehand.
        PrintJob_PrepareDC(job, &info);
        if (!info.continuePrinting) break;
        // A new page is started before each page but the first, so 3 pages take 2 calls and no
        // blank sheet follows the last. If it fails, the page is not painted.
        if (printed > 0 && !MvGdi_NewPage(dc)) failed = true;
        if (!failed) PrintJob_PrintPage(job);
        ++printed;
        // The painters leave their errors on the stack: the first one ends
        // the job, abandoned, so that it does not look done.
        if (projutil::Pending(u)) failed = true;
    }
    PrintJob_End(job);
    if (dc) MvGdi_DeleteDC(dc);
    if (failed) {
        // Called after the device context on the target's paint device has been deleted.
        target->Abort();
        pui::MessageBox(owner,
                        target->IsPdf() ? "The document could not be printed: a page could not be "
                                          "painted. No file was written."
                                        : "The document could not be printed: a page could not be "
                                          "painted. The print job was cancelled.",
                        "Print", pui::kMbIconStop);
    }
}

// ---- commands ----

bool CZQView::HasCommand(int id) const {
    // Must name the same ids as OnCommand, since this is how the view claims a command.
    if (id == kCmdPrint || id == kCmdEditText || id == kCmdPlaceAnchor || FrameIdOf(id))
        return true;
    for (int e : kEmptyCommands)
        if (e == id) return true;
    return CmdTarget::HasCommand(id);
}

bool CZQView::OnCommand(int id) {
    if (id == kCmdPrint) {
        if (Doc()) FilePrint();
        return true;
    }
    if (id == kCmdEditText) {
        EditText();
        return true;
    }
    if (id == kCmdPlaceAnchor) {
        const pui::Rect c = ViewClientRect();
        // There is no pointer position to go by, so the anchor move starts from the middle of the
        // view.
        BeginDrag((c.left + c.right) / 2, (c.top + c.bottom) / 2, 0, true);
        return true;
    }
    if (const int f = FrameIdOf(id)) {
        RunFrameCommand(f);
        return true;
    }
    for (int e : kEmptyCommands)
        if (e == id) return true;
    return CmdTarget::OnCommand(id);
}

// Only printing and text editing have states of their own here; the forwarded menu ids get theirs
// in ContextMenu.
bool CZQView::OnUpdate(int id, pui::CmdUI& ui) {
    if (id == kCmdPrint) {
        ui.Enable(Doc() != nullptr);
        return true;
    }
    if (id == kCmdEditText) {
        ui.Enable(CanEditText());
        return true;
    }
    return CmdTarget::OnUpdate(id, ui);
}

intptr_t CZQView::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Lets an edit be committed by message, outside the handler that asks for it.
    if (msg == kMsgCommitEdit) {
        CommitEdit();
        return 1;
    }
    if (msg == kMsgButtonUp) {
        // Goes back through 32 bits so that a release left of the window keeps its sign: -5 was
        // posted as 4294967291 and becomes -5 again.
        OnLButtonUp(int(int32_t(uint32_t(wParam))), int(lParam), 0);
        return 1;
    }
    // The command's own id also serves as a message number, so the anchor move can be started by
    // message too.
    if (msg == uint32_t(kCmdPlaceAnchor)) {
        OnCommand(kCmdPlaceAnchor);
        return 1;
    }
    return DocViewWnd::OnMessage(msg, wParam, lParam);
}
