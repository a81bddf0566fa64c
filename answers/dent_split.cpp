/*
 * Runs answer entry in one child window that drives the session engine. AnsEnt_Open starts the
 * session, adds the frame and lets CreatePanes build the edit pane, the pick list and the form
 * view and enter them in the session, so session and frame point at each other until OnDestroy
 * cuts the links. Most commands go to the engine first, then redraw the form view and refresh the
 * edit pane by message. Closing can begin at the window or in the engine, and ending_ keeps the
 * two from asking twice. AnsEnt_InstallFrameOps gives the engine its way back to the frame.
 */
#include "answers/dent_split.h"

#include <algorithm>
#include <cstdio>

#include "answers/ans_access.h"
#include "answers/dent_ansview.h"
#include "answers/dent_edit.h"
#include "answers/ent_session.h"
#include "answers/sdf.h"
#include "app/appglob.h"
#include "app/docwnd.h"
#include "app/mainfrm.h"
#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "render/fmt_driver.h"
#include "render/page_paint.h"
#include "util/paint_win.h"

namespace {

// Set near the end of CreatePanes, once all three panes stand, and cleared by OnDestroy or the
// destructor. The engine's operations are plain functions and find the frame through it.
CDEntSplit* gSplit = nullptr;

enum : int { kStockLtGrayBrush = 1 };

DOC_LIST* Docs() {
    return App_DocList();
}

// A data file is open for answer entry.
bool HasDataFile() {
    return Ent_Session() && Ans_SdfSession();
}

// The form being left may be left: its changes are saved first.
bool CanLeave(ENTRY_SESSION* s) {
    // Only an answer of 1 lets the form go; without a session the answer is no, so callers need no
    // null test of their own before this one.
    return s && Ent_FinishForm(s, 0) == 1;
}

pui::FrameWnd* MainFrame() {
    return dynamic_cast<pui::FrameWnd*>(App_GetMainFrame());
}

// Sizes of the pane forms, measured from their templates without showing
// them (pixels).
struct PaneSizes {
    // w, h1 and the box values come from the edit form, h2 is the height of the list form; each
    // stays 0 when its template is not found.
    int w = 0, h1 = 0, boxH = 0, boxX = 0, boxY = 0, h2 = 0;
};
PaneSizes MeasurePanes() {
    PaneSizes m;
    if (const pui::DialogTemplate* e = pui::FindDialogTemplate(1018)) {
        m.w = pui::DluToPixelsX(e->width);
        m.h1 = pui::DluToPixelsY(e->height);
        if (const pui::TemplateControl* box = e->Find(3459)) {
            m.boxH = pui::DluToPixelsY(box->rect.h);
            m.boxX = pui::DluToPixelsX(box->rect.x);
            m.boxY = pui::DluToPixelsY(box->rect.y);
        }
    }
    if (const pui::DialogTemplate* l = pui::FindDialogTemplate(1017))
        m.h2 = pui::DluToPixelsY(l->height);
    return m;
}

// The formatter and the view go by a questionnaire's number: the entry copy
// carries its questionnaire's and stands in its slot while it is formatted.
void FormatEntryCopy(DOCUMENT* d) {
    DOC_LIST* l = Docs();
    if (!d || !l || !l->entryDocs || !l->docs) return;
    for (int n = 1; n <= l->count; n++) {
        if (l->entryDocs[n - 1].doc != d) continue;
        // The number is set even when no formatting is due, because painting goes by it too.
        d->owner = int16_t(n);
        if (!Fmt_DocNeedsFormat(d)) return;
        // The swap lasts only for the formatting call. The questionnaire's own document must be
        // back in its slot before anything else looks there, so no return may come between the two
        // assignments.
        DOCUMENT* own = l->docs[n - 1].doc;
        l->docs[n - 1].doc = d;
        Fmt_FormatDoc(d, 1);
        l->docs[n - 1].doc = own;
        return;
    }
}

} // namespace

// ---- the form view ----

CDEntDocView::CDEntDocView() = default;

CDEntDocView::~CDEntDocView() {
    // Runs the same unlinking as the window's destruction, for a view that goes without one. Doing
    // it twice does no harm, since the session's pointer is compared with this view first.
    OnDestroyWindow();
}

// The longer side of the paper gets a margin of a twentieth of the client at both ends, and the
// other side follows from the ratio and is centred. For a client of 1000 by 800 and ratio 1.25 the
// frame runs from 40 to 760 down, is 720 / 1.25 = 576 wide, and so runs from 212 to 788 across.
pui::Rect CDEntDocView::PaperFrame(const pui::Rect& client, double ratio) {
    pui::Rect r = client;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (ratio >= 1.0) {
        r.top += ch / 20;
        r.bottom -= ch / 20;
        const int side = int((cw - (r.bottom - r.top) / ratio) / 2);
        // When the paper would be wider than the client the side comes out negative, and the frame
        // keeps the full width instead of growing past it.
        if (side > 0) r.left += side, r.right -= side;
    } else {
        r.left += cw / 20;
        r.right -= cw / 20;
        const int side = int((ch - ratio * (r.right - r.left)) / 2);
        if (side > 0) r.top += side, r.bottom -= side;
    }
    return r;
}

void CDEntDocView::OnPaint(const ppaint::Surface& surface, const pui::Rect& paintRect) {
    HDC dc = MvGdi_WrapSurface(surface.paintDevice, 0, 0, 0);
    if (!dc) return;
    // The background is filled before the session is looked at, so a view with no form to show is
    // plain white and keeps nothing of the last one.
    const RECT clip{paintRect.left, paintRect.top, paintRect.right, paintRect.bottom};
    MvGdi_SetTextColor(dc, 0);
    MvGdi_SetBkColor(dc, 0xFFFFFF);
    HBRUSH window = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
    MvGdi_FillRect(dc, clip, window);
    MvGdi_DeleteObject(window);

    ENTRY_SESSION* s = Ent_Session();
    DOCUMENT* d = Proj_GetEntryDoc(Docs());
    if (!s || !d || !Ans_SdfSession() || (s->state & ENT_ST_ENDING) || s->curForm == 0) return;
    // The layout of the copy is made when a form first shows it.
    if (d->layout[0] == -9999) return;
    const int status = Ans_GetFormStatus(-1);
    if (status == 0) {
        PRINTPAINT p;
        int first = 1, last = 1;
        Paint_GetVisiblePages(d, dc, &p, &clip, &first, &last);
        // The painters differ by the kind of document: a questionnaire page also needs the form
        // number to fill in its answers.
        if (Doc_Kind(d) == DOC_RPT)
            Paint_RptPage(d, &p, first, last);
        else
            Paint_QstnrPage(d, &p, first, last, s->curForm);
        p.EndJob();
    } else if (status == 1 || status == 2) {
        // A voided or deleted form: a page-shaped frame with its shadow.
        const pui::Rect c = ViewClientRect();
        const double ratio =
            d->paperWidth > 0 ? double(d->paperHeight) / double(d->paperWidth) : 1.0;
        const pui::Rect f = PaperFrame(c, ratio);
        HGDIOBJ oldPen = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockBlackPen));
        HGDIOBJ oldBrush = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullBrush));
        MvGdi_Rectangle(dc, RECT{f.left, f.top, f.right, f.bottom});
        // The shadow is a fortieth of the frame's width and is shifted by as much: for a frame 576
        // wide it is 14 thick, one strip below and one to the right.
        const int w = (f.right - f.left) / 40;
        HBRUSH grey = static_cast<HBRUSH>(MvGdi_GetStockObject(kStockLtGrayBrush));
        MvGdi_FillRect(dc, RECT{f.left + w, f.bottom, f.right + w, f.bottom + w}, grey);
        MvGdi_FillRect(dc, RECT{f.right, f.top + w, f.right + w, f.bottom + w}, grey);
        // The old pen and brush go back so that the device context is left as it was found.
        MvGdi_SelectObject(dc, oldPen);
        MvGdi_SelectObject(dc, oldBrush);
    }
}

void CDEntDocView::OnDestroyWindow() {
    if (ENTRY_SESSION* s = Ent_Session())
        if (s->formView == this) s->formView = nullptr;
}

// ---- the frame ----

CDEntSplit::CDEntSplit() {
    // Always maximised, with no close box of its own: closing goes through
    // the quit step.
    SetMenuId(205);
    RegisterCommands();
}

CDEntSplit::~CDEntSplit() {
    if (gSplit == this) gSplit = nullptr;
}

bool CDEntSplit::CreatePanes(ENTRY_SESSION* s) {
    if (!s) return false;
    // The main tool bar and the object tree bar give the panes their room.
    if (pui::FrameWnd* main = MainFrame()) {
        // The two flags record which bars this frame has hidden. They are cleared first and set
        // only for a bar that was showing, so OnDestroy does not bring up a bar the user had
        // already closed.
        s->state &= uint16_t(~(ENT_ST_FRAME_A | ENT_ST_FRAME_B));
        if (main->IsToolBarShown(pui::kDefaultToolBar)) {
            s->state |= ENT_ST_FRAME_A;
            main->ShowToolBar(pui::kDefaultToolBar, false);
        }
        if (main->IsDockBarShown(CMainFrame::kObjTreeBarId)) {
            s->state |= ENT_ST_FRAME_B;
            main->ShowDockBar(CMainFrame::kObjTreeBarId, false);
        }
    }
    const PaneSizes m = MeasurePanes();
    paneW_ = m.w;
    // Room for the form and two more answer boxes: a form 200 high with a box of 30 gives 260.
    // LayOutPanes can take the extra back, down to editMinH_.
    editH_ = m.h1 + 2 * m.boxH;
    editMinH_ = std::min(m.h1, editH_);
    listMinH_ = m.h2;

    panes_ = std::make_unique<pui::Dialog>(kPanesTemplate);
    if (!panes_->Create(this)) return false;
    panes_->AllowResize();
    // The size message packs the width into the low 16 bits and the height into the next 16. It
    // can arrive while the panes are still being built, which is why LayOutPanes first tests that
    // all three exist.
    panes_->OnMsg(pui::kMsgSize, [this](uintptr_t, intptr_t l) {
        LayOutPanes(int(l & 0xFFFF), int((l >> 16) & 0xFFFF));
        return intptr_t(0);
    });
    auto edit = std::make_unique<CDEntEditView>();
    auto pick = std::make_unique<CDEntAnsView>();
    docView_ = std::make_unique<CDEntDocView>();
    if (!edit->BuildAsChild(panes_.get(), pui::Rect{0, 0, paneW_, editH_}) ||
        !pick->BuildAsChild(panes_.get(), pui::Rect{0, editH_, paneW_, editH_ + listMinH_}) ||
        !docView_->Create(panes_.get()))
        return false;
    // The answer box and the lists keep their places in the forms as the
    // panes grow.
    const pui::Rect box = edit->Item(CDEntEditView::kAnswer).GetRect();
    edit->SetBoxOrigin(box.left, box.top);
    pick->MeasureLayout();
    edit->Show();
    pick->Show();
    // The frame owns the panes from here on; the session gets bare pointers a few lines below,
    // which OnDestroy must clear before the panes go.
    edit_ = std::move(edit);
    pick_ = std::move(pick);
    docView_->Show();
    SetContent(panes_.get());
    panes_->Show();

    s->split = this;
    s->editPane = edit_.get();
    s->pickPane = pick_.get();
    s->formView = docView_.get();
    gSplit = this;
    const pui::Rect r = panes_->ClientRect();
    LayOutPanes(r.right - r.left, r.bottom - r.top);
    return true;
}

void CDEntSplit::LayOutPanes(int width, int height) {
    if (!edit_ || !pick_ || !docView_) return;
    // The left column keeps the edit form's width; the list takes what the
    // edit pane leaves, never less than its own form.
    const int w = std::min(paneW_, std::max(0, width));
    // With a minimum of 200, a full height of 260 and a list form of 150, a window 500 high gives
    // the edit pane 260 and the list 500 - 260 - 10 = 230. At 300 the list would get 30, so it
    // keeps 150 and runs past the lower edge.
    const int e = std::max(editMinH_, std::min(editH_, height));
    const int listH = std::max(listMinH_, height - e - 10);
    edit_->Move(pui::Rect{0, 0, w, e});
    pick_->Move(pui::Rect{0, e, w, e + listH});
    docView_->Move(pui::Rect{w, 0, std::max(w, width), std::max(0, height)});
}

void CDEntSplit::RegisterCommands() {
    auto open = [](pui::CmdUI& ui) { ui.Enable(HasDataFile()); };
    // These commands are greyed together while no data file is open. The handlers still test the
    // session and the form themselves, since they can also be reached while the file is open but
    // the form cannot be left.
    for (int id : {int(kCmdSave), int(kCmdSave2), int(kCmdQuit), int(kCmdCopyLastAns),
                   int(kCmdCopyLastForm), int(kCmdNextForm), int(kCmdPrevForm),
                   int(kCmdDeleteForm), int(kCmdVoidForm)})
        OnUpdateCmd(id, open);
    OnCmd(kCmdSave, [this] { SaveStep(ENT_END_SAVE); });
    OnCmd(kCmdSave2, [this] { SaveStep(ENT_END_SAVE_AS); });
    OnCmd(kCmdQuit, [this] { Close(); });
    OnCmd(kCmdNextForm, [this] { NextForm(); });
    OnCmd(kCmdPrevForm, [this] { PrevForm(); });
    OnCmd(kCmdDeleteForm, [this] { DeleteOrVoid("DELETE", 2); });
    OnCmd(kCmdVoidForm, [this] { DeleteOrVoid("VOID", 1); });
    OnCmd(kCmdCopyLastAns, [this] { CopyLast(false); });
    OnCmd(kCmdCopyLastForm, [this] { CopyLast(true); });
    OnUpdateCmd(kCmdPreload, [](pui::CmdUI& ui) {
        ui.Enable(HasDataFile());
        ENTRY_SESSION* s = Ent_Session();
        ui.SetCheck(s && s->curForm == -1 ? 1 : 0);
    });
    OnCmd(kCmdPreload, [this] { Preload(); });
    // Commands with nothing to do while answers are typed.
    OnUpdateCmd(kCmdNoAction1, [](pui::CmdUI& ui) { ui.Enable(false); });
    OnCmd(kCmdNoAction1, [] {});
    OnUpdateCmd(kCmdNoAction2, [](pui::CmdUI& ui) { ui.Enable(true); });
    OnCmd(kCmdNoAction2, [] {});
    OnCmd(kCmdNoAction3, [] {});
}

void CDEntSplit::Redraw() {
    if (docView_) docView_->Invalidate();
}

void CDEntSplit::Fail(int rc) {
    if (rc) Ent_FileError(Ent_Session(), rc);
}

// The one way to show another form: 0 is ignored, -1 is the preload form and a number past the
// count is a new form. The engine must have moved before the redraw, because painting reads the
// session's current form.
void CDEntSplit::GotoForm(int n) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s || n == 0) return;
    if (int rc = Ent_GotoForm(s, n)) {
        Fail(rc);
        return;
    }
    Redraw();
    if (n > Ans_GetFormCount()) {
        // A new form starts without a current tile, so the old reference is dropped before the
        // form view is told to move; a stored form only needs the edit pane refreshed.
        Tile_ClearRef(&s->ref, 0);
        s->curTile = 0;
        if (s->formView) s->formView->SendMessage(WM_DENT_MOVETO, 0, 0);
    } else if (s->editPane) {
        s->editPane->SendMessage(WM_DENT_REFRESH);
    }
}

void CDEntSplit::NextForm() {
    ENTRY_SESSION* s = Ent_Session();
    if (!CanLeave(s)) return;
    // The count is read after CanLeave, so that a form stored by that step is already in it.
    const int count = Ans_GetFormCount();
    if (s->curForm > count) return;
    int target = Ent_StepFormNum(s, 1, s->curForm);
    if (target == 0) {
        if (count < 0) {
            pui::Beep();
            if (s->curForm == 0) return;
            target = s->curForm;
        } else {
            // Past the last stored form comes one new form: with 10 forms the step from the last
            // leads to 11, and from 11 the test above goes no further.
            target = count + 1;
        }
    }
    GotoForm(target);
}

void CDEntSplit::PrevForm() {
    ENTRY_SESSION* s = Ent_Session();
    if (!CanLeave(s)) return;
    int target = Ent_StepFormNum(s, -1, s->curForm);
    // From a new form the step back is to the last stored one.
    if (target == 0 && s->curForm > Ans_GetFormCount()) target = Ans_GetFormCount();
    if (target == 0) {
        pui::Beep();
        // With nothing before it the form is shown again after the beep, as CanLeave has already
        // finished it.
        target = s->curForm;
    }
    if (target != 0) GotoForm(target);
}

void CDEntSplit::DeleteOrVoid(const char* word, int status) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s || s->curForm <= 0) return;
    const std::string fmt = pui::LoadString(12490);
    char text[400];
    std::snprintf(text, sizeof text, fmt.c_str(), word, long(s->curForm));
    if (pui::MessageBox(this, text, "Find Next",
                        pui::kMbYesNo | pui::kMbIconWarning | pui::kMbDefButton2) != pui::kIdYes)
        return;
    const int count = Ans_GetFormCount();
    // A form past the count has no stored status to set, so the step goes to the last stored form
    // instead.
    if (s->curForm > count) {
        Fail(Ent_GotoForm(s, count));
        return;
    }
    if (int rc = Ans_SdfSetFormStatus(Ans_SdfSession(), status)) {
        Fail(rc);
        return;
    }
    Redraw();
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
}

void CDEntSplit::SaveStep(int type) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    // A refused or failed end leaves the session and its form as they are.
    if (!Ent_EndSession(s, type)) return;
    // The answers went into the project: typing goes on in a fresh file.
    if (!Ans_SdfSession() && !Ent_OpenTempFile(s, App_GetMainFrame())) return;
    if (!Ent_OpenFirstForm(s, 0)) return;
    // OnPaint draws no form while this flag is set, so it has to go before the redraw below.
    s->state &= uint16_t(~ENT_ST_ENDING);
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
    Redraw();
}

void CDEntSplit::CopyLast(bool all) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    // Copying is for a new form only; a stored form answers with a beep and keeps its answers.
    if (s->curForm <= Ans_GetFormCount()) {
        pui::Beep();
        return;
    }
    // Slot -1 stands for the whole form, otherwise it is the number of the current question, which
    // must be above 0.
    int slot = -1;
    if (!all) {
        DOCUMENT* d = nullptr;
        int q = 0;
        if (Ent_GetCurQst(s, &d, &q, nullptr, nullptr) != 1 || q <= 0) return;
        slot = q;
    }
    if (int rc = Ans_SdfCopyFromLast(Ans_SdfSession(), slot, 0)) {
        Fail(rc);
        return;
    }
    Redraw();
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
}

void CDEntSplit::Preload() {
    ENTRY_SESSION* s = Ent_Session();
    if (!CanLeave(s)) return;
    int target;
    // The command is a switch: from form 7 it remembers 7 and goes to -1, and the next time it
    // goes back to 7 and forgets it.
    if (s->curForm == -1) {
        target = rememberedForm_;
        rememberedForm_ = -1;
    } else {
        rememberedForm_ = s->curForm;
        target = -1;
    }
    GotoForm(target);
}

void CDEntSplit::CloseFromEngine(ENTRY_SESSION* s) {
    // The bar flags are copied now because the session may no longer point at this frame when
    // OnDestroy needs them.
    if (s) barsAtDestroy_ = s->state;
    // Inside the quit step of the window's own close the close goes on by
    // itself.
    if (ending_) return;
    // Set before Close so that OnClose agrees at once and does not start the quit step again.
    ending_ = true;
    Close();
}

bool CDEntSplit::OnClose() {
    if (ending_) return true;
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return true;
    // The window's close is the quit step: it asks to merge, and the engine
    // takes the frame down when the session ends.
    ending_ = true;
    const int closed = Ent_Close(s, ENT_END_QUIT);
    // A quit that did not go through takes the mark back, or the next close would pass without
    // asking.
    if (!closed) ending_ = false;
    return closed != 0;
}

void CDEntSplit::OnDestroy() {
    ENTRY_SESSION* s = Ent_Session();
    const uint16_t bars = s && s->split == this ? s->state : barsAtDestroy_;
    if (pui::FrameWnd* main = MainFrame()) {
        if (bars & ENT_ST_FRAME_A) main->ShowToolBar(pui::kDefaultToolBar, true);
        if (bars & ENT_ST_FRAME_B) main->ShowDockBar(CMainFrame::kObjTreeBarId, true);
    }
    // Cleared only while the session still belongs to this frame, so that a later session keeps
    // its own panes.
    if (s && s->split == this) s->split = s->editPane = s->pickPane = s->formView = nullptr;
    if (gSplit == this) gSplit = nullptr;
}

intptr_t CDEntSplit::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == WM_DENT_GOTOFORM) {
        GotoForm(int(lParam));
        return 1;
    }
    return pui::ChildFrame::OnMessage(msg, wParam, lParam);
}

// ---- starting and the engine's operations ----

CDEntSplit* AnsEnt_Frame() {
    return gSplit;
}

int AnsEnt_Open() {
    // A second start only brings the open frame forward; there is one session and one frame at a
    // time.
    if (Ent_Session() && gSplit) {
        gSplit->Activate();
        return 1;
    }
    auto* main = MainFrame();
    // The session has to exist before the frame is added, because CreatePanes writes the panes
    // into it.
    if (!main || !Ent_Start()) return 0;
    ENTRY_SESSION* s = Ent_Session();
    auto* split = static_cast<CDEntSplit*>(main->AddChild(std::make_unique<CDEntSplit>()));
    if (!split || !split->CreatePanes(s)) {
        if (split) split->Close();
        Ent_Close(s, ENT_END_QUIT);
        return 0;
    }
    split->SetCaption("Answer Entry");
    split->Maximize();
    split->Activate();
    if (!Ent_OpenFirstForm(s, 1)) return 0;
    split->GotoForm(s->curForm);
    return 1;
}

void AnsEnt_InstallFrameOps() {
    // Both tables are static because the engine is handed their addresses. Each operation looks
    // the frame up when it is called, so the table can be installed before any frame exists.
    static const ENT_FRAME_OPS ops = {
        [](ENTRY_SESSION* s) {
            CDEntSplit* f = gSplit;
            if (!f) return;
            f->CloseFromEngine(s);
        },
        [](ENTRY_SESSION*) {
            if (gSplit && gSplit->DocView()) gSplit->DocView()->Invalidate();
        },
        nullptr,
        [] {
            if (pui::FrameWnd* main = MainFrame()) main->SetPaneText(0, "");
        },
    };
    Ent_SetFrameOps(&ops);
    // The copy answer entry shows is formatted before it is first laid out
    // for the form view.
    static ENT_VIEW_OPS view = Ent_DefaultViewOps();
    // The engine's own layout function is kept in a static so that the replacement, which captures
    // nothing, can still call it after the formatting.
    static int (*const defaultLayOut)(DOCUMENT*, int) = Ent_DefaultViewOps().layOut;
    view.layOut = [](DOCUMENT* d, int zoom) {
        FormatEntryCopy(d);
        return defaultLayOut ? defaultLayOut(d, zoom) : 0;
    };
    Ent_SetViewOps(&view);
}
