/*
 * Shows the form being entered, moves the current position within it and prints forms with their
 * data. Clicks and the next and previous messages first have the edit pane commit the typed
 * answer, and the position changes only if the session's accepted flag comes back set. GotoPos
 * then writes the new tile, part and reference into the shared session, selects the tile for the
 * painter and tells the edit pane to refresh. Painting depends on the session's form number
 * agreeing with the form held in the data file, and stays blank otherwise.
 */
#include "answers_ui/dent_docview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "answers_ui/ent_session.h"
#include "app/docwnd.h"
#include "app/zqview.h"
#include "appstate/appglob.h"
#include "editing/view_mouse.h"
#include "platform/base/codec.h"
#include "platform/paint/dib.h"
#include "platform/ui/frame.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "render/page_paint.h"
#include "resources/grid_pictures.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "util/paint_win.h"

namespace {

enum : int { kStockLtGrayBrush = 1 };
// Form > Next Form of the frame.
constexpr int kCmdNextForm = 32811;

DOCUMENT* EntryDoc() {
    return Proj_GetEntryDoc(App_DocList());
}

// The form the session's data file holds in its edit buffer (0 none).
int HeldForm() {
    const SURVEY_DATA_FILE* f = Ans_SdfSession();
    // The form number is read as a 32-bit integer at byte 8 of the file's header; with no data
    // file open the result is also 0.
    return f ? int(pbase::LoadI32(f->head + 8)) : 0;
}

// A null or destroyed window is passed over, so callers may address panes that are not there.
void Send(pui::Wnd* w, uint32_t msg, uintptr_t wp = 0, intptr_t lp = 0) {
    if (w && pui::IsWindow(w)) w->SendMessage(msg, wp, lp);
}

// The edit pane takes the answer being typed: true when it accepted it.
bool CommitTyped(ENTRY_SESSION* s) {
    // The flag is cleared first so that an earlier acceptance cannot count for this answer. The
    // message is handled before Send returns, and without an edit pane the flag stays clear, so
    // the caller does not move.
    s->state &= uint16_t(~ENT_ST_ACCEPTED);
    Send(s->editPane, WM_DENT_COMMIT, 0, 0);
    return (s->state & ENT_ST_ACCEPTED) != 0;
}

// Forward steps pass over the Other text of a checkbox question unless its
// stored answer has the Other box ticked.
bool SkipOtherText(ENTRY_SESSION* s) {
    const SCALE_RCD* sc = nullptr;
    int q = 0;
    if (Ent_GetCurQst(s, nullptr, &q, nullptr, &sc) != 1 || !sc) return false;
    if (Scale_Kind(sc) != SC_CHECKBOX || !Scale_HasOther(sc)) return false;
    const int kind = Tile_GetKind(&s->ref);
    // When the position is already part 2 of such a tile, the step is not told to pass over the
    // Other text.
    if ((kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) && s->curPart == 2) return false;
    // The stored answer is looked up only for a current form with status 0, and not while the
    // session is ending.
    if ((s->state & ENT_ST_ENDING) || s->curForm <= 0 || Ans_GetFormStatus(-1) != 0) return false;
    uint8_t value[kAnsValueSize] = {};
    int isText = 0;
    // When no answer can be fetched, the Other box counts as not ticked and its text is passed
    // over.
    return Ans_GetRawAns(q, 0, s->curForm, value, &isText, 0) != 0 || !Scale_AnsHasOther(sc, value);
}

// A picture as a packed DIB of 24 bits (header and bottom-up rows).
std::vector<uint8_t> PackDib(const pui::Image& img) {
    // Rows of a DIB are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int stride = (img.width * 3 + 3) & ~3;
    std::vector<uint8_t> dib(size_t(40 + stride * img.height), 0);
    uint8_t* h = dib.data();
    ppaint::DibHeader head;
    head.width = img.width;
    head.height = img.height;
    head.bitCount = 24;
    head.imageSize = uint32_t(stride * img.height);
    ppaint::WriteDibHeader(h, head);
    for (int y = 0; y < img.height; ++y) {
        // The first row of a bottom-up DIB is the lowest one, so picture row 0 is written last in
        // memory, after the 40 header bytes.
        uint8_t* row = h + 40 + size_t(img.height - 1 - y) * size_t(stride);
        for (int x = 0; x < img.width; ++x) {
            const uint32_t c = img.argb[size_t(y * img.width + x)];
            // The bytes go out as blue, green and red; the alpha byte is dropped.
            row[x * 3] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return dib;
}

} // namespace

CDEntDocView::CDEntDocView() {
    PrintJob_Clear(&job_);
}

CDEntDocView::~CDEntDocView() {
    // The window's own teardown may have run this already; a second run finds that the session no
    // longer names this view and does nothing.
    OnDestroyWindow();
}

// One value for all views of this class, kept between wheel events and passed to View_WheelLines
// with each new delta.
int16_t& CDEntDocView::WheelRest() {
    static int16_t rest = 0;
    return rest;
}

// Fits a page of the given height-to-width ratio into the client area, with a margin of one
// twentieth at each end of the page's longer side. A client of 1000 by 800 and ratio 1.25 give top
// 40 and bottom 760, so height 720, width 576 and left 212.
pui::Rect CDEntDocView::PaperFrame(const pui::Rect& client, double ratio) {
    pui::Rect r = client;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (ratio >= 1.0) {
        r.top += ch / 20;
        r.bottom -= ch / 20;
        const int side = int((cw - (r.bottom - r.top) / ratio) / 2);
        // A negative side means the page would be wider than the client; the frame then keeps the
        // full width and gives up the ratio.
        if (side > 0) r.left += side, r.right -= side;
    } else {
        r.left += cw / 20;
        r.right -= cw / 20;
        const int side = int((ch - ratio * (r.right - r.left)) / 2);
        if (side > 0) r.top += side, r.bottom -= side;
    }
    return r;
}

// ---- painting ----

void CDEntDocView::OnPaint(const ppaint::Surface& surface, const pui::Rect& paintRect) {
    HDC dc = MvGdi_WrapSurface(surface.paintDevice, 0, 0, 0);
    if (!dc) return;
    const RECT clip{paintRect.left, paintRect.top, paintRect.right, paintRect.bottom};
    MvGdi_SetTextColor(dc, 0);
    MvGdi_SetBkColor(dc, 0xFFFFFF);
    HBRUSH window = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
    MvGdi_FillRect(dc, clip, window);
    MvGdi_DeleteObject(window);

    ENTRY_SESSION* s = Ent_Session();
    DOCUMENT* d = EntryDoc();
    // Blank while a save runs, before a form is loaded, while another form
    // is in the data file and before the copy is laid out.
    const bool blank = !s || !d || !Ans_SdfSession() || (s->state & ENT_ST_ENDING) ||
                       s->curForm == 0 || HeldForm() != s->curForm || d->layout[0] == -9999;
    // Status 0 paints the form, 1 and 2 the frame with its picture. The -1 of the blank case
    // matches neither branch and leaves just the white ground.
    const int status = blank ? -1 : Ans_GetFormStatus(-1);
    if (status == 0) {
        PRINTPAINT p;
        int first = 1, last = 1;
        Paint_GetVisiblePages(d, dc, &p, &clip, &first, &last);
        if (Doc_Kind(d) == DOC_RPT)
            Paint_RptPage(d, &p, first, last);
        else
            Paint_QstnrPage(d, &p, first, last, s->curForm);
        p.EndJob();
    } else if (status == 1 || status == 2) {
        // A voided or deleted form: a page-shaped frame with its shadow and
        // the picture that says which.
        const pui::Rect c = ViewClientRect();
        // An unset paper width gives a square page instead of a division by zero.
        const double ratio =
            d->paperWidth > 0 ? double(d->paperHeight) / double(d->paperWidth) : 1.0;
        const pui::Rect f = PaperFrame(c, ratio);
        HGDIOBJ oldPen = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
        HGDIOBJ oldBrush = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullBrush));
        MvGdi_Rectangle(dc, RECT{f.left, f.top, f.right, f.bottom});
        // The shadow is one fortieth of the frame's width, drawn as two strips moved right and
        // down by that amount.
        const int w = (f.right - f.left) / 40;
        HBRUSH grey = static_cast<HBRUSH>(MvGdi_GetStockObject(kStockLtGrayBrush));
        MvGdi_FillRect(dc, RECT{f.left + w, f.bottom, f.right + w, f.bottom + w}, grey);
        MvGdi_FillRect(dc, RECT{f.right, f.top + w, f.right + w, f.bottom + w}, grey);
        MvGdi_SelectObject(dc, oldPen);
        MvGdi_SelectObject(dc, oldBrush);
        PaintStatusPicture(dc, f, status);
    }
    // Leaves stock objects selected, whatever the painters chose, so that no created pen or brush
    // is still in use when the context goes.
    MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
    MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockWhiteBrush));
    MvGdi_DeleteDC(dc);
}

void CDEntDocView::PaintStatusPicture(HDC dc, const pui::Rect& f, int status) {
    // Without its picture the frame shows alone.
    const pui::Image* img = Res_DibFile(status == 2 ? "DEntry_D" : "DEntry_V");
    if (!img || img->Empty()) return;
    const std::vector<uint8_t> dib = PackDib(*img);
    // Centred on the frame; a picture too large for that starts at 0 instead of off the surface.
    const int left = std::max(0, (f.left + f.right - img->width) / 2);
    const int top = std::max(0, (f.top + f.bottom - img->height) / 2);
    MvGdi_StretchDib(dc, RECT{left, top, left + img->width, top + img->height}, dib.data(),
                     long(dib.size()), kRopSrcCopy);
}

// ---- positions ----

void CDEntDocView::GotoPos(int n, int p) {
    ENTRY_SESSION* s = Ent_Session();
    if (n <= 0 || !s) return;
    // The form shown must be the one in the data file.
    if (Ans_SdfSession() && HeldForm() != s->curForm)
        Send(s->split, WM_DENT_GOTOFORM, 0, s->curForm);
    // Fetched after the form change above, so the tile number is applied to the document as it
    // stands now.
    DOCUMENT* d = EntryDoc();
    if (!d || !d->body) return;
    Invalidate();
    s->curTile = int16_t(n);
    s->curPart = int16_t(p);
    Tile_ClearRef(&s->ref, 0);
    Tile_GetRef(d->body, &s->ref, n, Qst_ProjectStore());
    // The painter marks the selected tile as the current one.
    Tile_ClearSel(d->body, d->owner);
    Tile_Select(d->body, n, 0, d->owner);
    Ent_ShowCurTile(s);
    // Comes last, when tile, part, reference and selection already describe the new position.
    Send(s->editPane, WM_DENT_REFRESH);
}

void CDEntDocView::StepPos(uint32_t msg, int value) {
    ENTRY_SESSION* s = Ent_Session();
    DOCUMENT* d = EntryDoc();
    if (!s || !d || !d->body) return;
    // A positive value names a tile to go to. Ent_CanEnterPos gives the part to enter, and zero or
    // less refuses the move with a beep.
    if (msg == WM_DENT_MOVETO && value > 0) {
        TILE_REF ref;
        const int part = Tile_GetRef(d->body, &ref, value, Qst_ProjectStore())
                             ? Ent_CanEnterPos(s, value, &ref, 0, 0)
                             : 0;
        if (part <= 0) {
            pui::Beep();
            return;
        }
        GotoPos(value, part);
        return;
    }
    const bool back = msg == WM_DENT_PREVPOS;
    const int noOther = back ? 0 : (SkipOtherText(s) ? 1 : 0);
    int tile = 0, part = 0;
    // Only a MOVETO with value -1 can go on to the next form. The next and previous messages pass
    // 0 and beep when no position is left.
    if (!Ent_NextPos(s, back ? -1 : 1, noOther, &tile, &part)) {
        // Past the last question: the next form when the option says so.
        if (msg == WM_DENT_MOVETO && value == -1 && (*Ent_OptionsWord() & ENT_OPT_NEXT_FORM)) {
            if (auto* frame = dynamic_cast<pui::CmdTarget*>(s->split))
                frame->OnCommand(kCmdNextForm);
        } else {
            pui::Beep();
        }
        return;
    }
    GotoPos(tile, part);
}

intptr_t CDEntDocView::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    ENTRY_SESSION* s = Ent_Session();
    switch (msg) {
    case WM_DENT_GOTOPOS: {
        if (!s) return 1;
        DOCUMENT* d = EntryDoc();
        const int t = int(wParam);
        if (d && d->body && t >= 1 && t <= d->body->count) {
            GotoPos(t, int(lParam));
        } else {
            // A tile number out of range, such as 0, means the first position that can be entered:
            // the position is cleared so that the search starts from the beginning. If none is
            // found, the session stays without a current tile.
            s->curPart = 0;
            s->curTile = 0;
            Tile_ClearRef(&s->ref, 0);
            int tile = 0, part = 0;
            if (Ent_NextPos(s, 1, 1, &tile, &part)) GotoPos(tile, part);
        }
        Invalidate();
        return 1;
    }
    // Unlike the two messages below, this one steps without asking the edit pane to commit.
    case WM_DENT_MOVETO:
        StepPos(msg, int(lParam));
        return 1;
    case WM_DENT_PREVPOS:
    case WM_DENT_NEXTPOS:
        // A nonzero stepLock blocks the step before the commit is even tried.
        if (s && s->stepLock == 0 && CommitTyped(s)) StepPos(msg, 0);
        return 1;
    default:
        return pui::DocViewWnd::OnMessage(msg, wParam, lParam);
    }
}

// ---- input ----

void CDEntDocView::OnLButtonDown(int x, int y, uint32_t) {
    ENTRY_SESSION* s = Ent_Session();
    DOCUMENT* d = EntryDoc();
    if (!s || !d || !d->body || (s->state & ENT_ST_ENDING)) return;
    int tile = 0, pos = 0;
    if (View_HitTest(d, x, y, &tile, &pos, nullptr, nullptr) != VIEW_HIT_TILE || pos <= 0 ||
        tile <= 0)
        return;
    // A position the form passes over (a skip) takes no click.
    TILE_REF ref;
    // The part that may be entered must be the very one clicked; if another part or none comes
    // back, the click is dropped. This is tested before the commit, so a click that leads nowhere
    // does not commit the typed answer.
    if (!Tile_GetRef(d->body, &ref, tile, Qst_ProjectStore()) ||
        Ent_CanEnterPos(s, tile, &ref, pos, 0) != pos)
        return;
    if (CommitTyped(s)) GotoPos(tile, pos);
}

void CDEntDocView::OnScroll(int bar, int code, int pos) {
    DOCUMENT* d = EntryDoc();
    if (!Ent_Session() || !d) return;
    const pui::ViewCursor old = Cursor();
    SetCursor(pui::ViewCursor::Wait);
    View_OnScroll(d, bar ? VIEW_WM_VSCROLL : VIEW_WM_HSCROLL, code, pos);
    SetCursor(old);
}

bool CDEntDocView::OnKeyDown(int key) {
    int bar = 0, code = 0;
    // A key that does not scroll returns false and is left to the caller.
    if (!Ent_Session() || !View_ScrollKey(key, &bar, &code)) return false;
    OnScroll(bar, code, 0);
    return true;
}

bool CDEntDocView::OnWheel(int delta) {
    if (!Ent_Session()) return false;
    // Counts toward zero from either side, one line per round: 3 scrolls up three lines, -2
    // scrolls down two.
    for (int n = View_WheelLines(WheelRest(), delta); n != 0; n += n > 0 ? -1 : 1)
        OnScroll(1, n > 0 ? pui::kSbLineUp : pui::kSbLineDown, 0);
    return true;
}

void CDEntDocView::OnSize(int, int) {
    ENTRY_SESSION* s = Ent_Session();
    DOC_LIST* l = App_DocList();
    if (!s || !l || s->curDoc <= 0 || !EntryDoc()) return;
    View_UpdateDocRect(l, l->entryCur + 1, 1, 0, 0, 0, 0, 1);
}

// ---- printing ----

namespace {
// The form that was current when Print with Data began.
int gPrintReturnForm = 0;
} // namespace

void AnsEnt_ReturnFromPrint() {
    ENTRY_SESSION* s = Ent_Session();
    // Does nothing outside a print run, when the stored form is 0, or when that form is still the
    // current one.
    if (s && gPrintReturnForm && s->curForm != gPrintReturnForm)
        Send(s->split, WM_DENT_GOTOFORM, 0, gPrintReturnForm);
}

void CDEntDocView::PrintWithData() {
    DOCUMENT* d = EntryDoc();
    ENTRY_SESSION* s = Ent_Session();
    if (!d || !s) return;
    // The job loads each chosen form in turn; the form being typed comes
    // back after.
    gPrintReturnForm = s->curForm;
    // The return follows even if the preparation was refused; the current form has then not
    // changed and no message is sent. The stored form is cleared only after that, because the
    // return reads it.
    if (PrintJob_Prepare(&job_, nullptr, d)) View_RunPrintJob(&job_, this);
    AnsEnt_ReturnFromPrint();
    gPrintReturnForm = 0;
    Invalidate();
}

DOCUMENT* AnsEnt_LoadPrintForm(int32_t form) {
    ENTRY_SESSION* s = Ent_Session();
    // Loading moves the session itself to the form, which is why PrintWithData has to bring the
    // old one back. Null tells that the form could not be reached.
    if (!s || Ent_GotoForm(s, form) != 0) return nullptr;
    return EntryDoc();
}

void AnsEnt_LayOutEntryCopy(DOCUMENT* d) {
    ENTRY_SESSION* s = Ent_Session();
    if (s) Ent_LayOutCopy(d, s->zoom);
}

void AnsEnt_InvalidateFormView() {
    ENTRY_SESSION* s = Ent_Session();
    if (s && s->formView) s->formView->Invalidate();
}

void CDEntDocView::OnDestroyWindow() {
    // Other code reaches this view through the session's formView, so the pointer is dropped with
    // the window, but only if it still names this view.
    if (ENTRY_SESSION* s = Ent_Session())
        if (s->formView == this) s->formView = nullptr;
}
