#include "answers_ui/dent_split.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "answers/ans_access.h"
#include "answers/sdf.h"
#include "answers_ui/ansrpl.h"
#include "answers_ui/dent_ansview.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_scrn.h"
#include "answers_ui/ent_dlgs.h"
#include "answers_ui/ent_session.h"
#include "answers_ui/findform.h"
#include "answers_ui/mass_edit.h"
#include "app/docwnd.h"
#include "app/mainfrm.h"
#include "app/prefdlg.h"
#include "app/view_print.h"
#include "appstate/appglob.h"
#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "render/fmt_driver.h"

namespace {

CDEntSplit* gSplit = nullptr;

// Form flag of a form set aside from the navigators' steps.
constexpr uint32_t kFormSetAside = 0x4000;

DOC_LIST* Docs() {
    return App_DocList();
}

// A data file is open for answer entry.
bool HasDataFile() {
    return Ent_Session() && Ans_SdfSession();
}

// The form being left may be left: its changes are saved first.
bool CanLeave(ENTRY_SESSION* s) {
    return s && Ent_FinishForm(s, 0) == 1;
}

pui::FrameWnd* MainFrame() {
    return dynamic_cast<pui::FrameWnd*>(App_GetMainFrame());
}

// Sizes of the pane forms, measured from their templates without showing
// them (pixels).
struct PaneSizes {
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

// The divider between the left column and the form view: dragging it
// moves the column's right edge.
class CEntDivider : public pui::CustomCtl {
public:
    static constexpr const char* kClass = "DEnt_Divider";
    std::function<void(int left)> onDrag;

    void OnPaint(pui::Painter& p) override {
        const pui::Rect r = ClientRect();
        p.FillRect(r, pui::GetSysColour(pui::SysColour::ButtonFace));
        p.Line(r.left, r.top, r.left, r.bottom, pui::GetSysColour(pui::SysColour::Light));
        p.Line(r.right - 1, r.top, r.right - 1, r.bottom,
               pui::GetSysColour(pui::SysColour::Shadow));
    }
    void OnMouseDown(int x, int) override {
        grab_ = x;
        dragging_ = true;
        CaptureMouse(true);
    }
    void OnMouseMove(int x, int, bool down) override {
        if (!dragging_ || !down) return;
        if (onDrag) onDrag(GetRect().left + x - grab_);
    }
    void OnMouseUp(int x, int) override {
        if (!dragging_) return;
        dragging_ = false;
        CaptureMouse(false);
        if (onDrag) onDrag(GetRect().left + x - grab_);
    }
    void OnCancelMode() override {
        dragging_ = false;
        CaptureMouse(false);
    }

private:
    int grab_ = 0;
    bool dragging_ = false;
};

// The window holding the panes: Enter and Escape that no pane takes do not
// close it.
class CPanesHolder : public pui::Dialog {
public:
    CPanesHolder() : pui::Dialog(CDEntSplit::kPanesTemplate) {}

protected:
    void OnOK() override {}
    void OnCancel() override {}
};

void RegisterDivider() {
    if (!pui::IsControlClassRegistered(CEntDivider::kClass))
        pui::RegisterControlClass(CEntDivider::kClass,
                                  [] { return std::unique_ptr<pui::CustomCtl>(new CEntDivider); });
}

} // namespace

// ---- the frame ----

CDEntSplit::CDEntSplit(int frontDoc) : frontDoc_(frontDoc) {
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
    editH_ = m.h1 + 2 * m.boxH;
    editMinH_ = std::min(m.h1, editH_);
    listMinH_ = m.h2;

    colW_ = paneW_;
    RegisterDivider();
    panes_ = std::make_unique<CPanesHolder>();
    if (!panes_->Create(this)) return false;
    if (auto* bar = dynamic_cast<CEntDivider*>(panes_->FindItem(kDividerId))) {
        divider_ = bar;
        bar->onDrag = [this](int left) {
            const pui::Rect c = panes_->ClientRect();
            // The column is never narrower than the edit form; the form
            // view keeps some room.
            colW_ = std::max(paneW_, std::min(left, c.right - c.left - kDividerW - 40));
            LayOutPanes(c.right - c.left, c.bottom - c.top);
        };
    }
    panes_->AllowResize();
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
    MakeNavigators(s);
    const pui::Rect r = panes_->ClientRect();
    LayOutPanes(r.right - r.left, r.bottom - r.top);
    return true;
}

void CDEntSplit::LayOutPanes(int width, int height) {
    if (!edit_ || !pick_ || !docView_) return;
    // The left column is the edit form's width or what the divider made
    // it; the list takes what the edit pane leaves, never less than its own
    // form.
    const int w = std::min(colW_, std::max(0, width));
    const int e = std::max(editMinH_, std::min(editH_, height));
    const int listH = std::max(listMinH_, height - e - 10);
    edit_->Move(pui::Rect{0, 0, w, e});
    pick_->Move(pui::Rect{0, e, w, e + listH});
    const int bar = divider_ ? kDividerW : 0;
    if (divider_) divider_->Move(pui::Rect{w, 0, w + bar, std::max(0, height)});
    docView_->Move(pui::Rect{w + bar, 0, std::max(w + bar, width), std::max(0, height)});
}

void CDEntSplit::RegisterCommands() {
    auto open = [](pui::CmdUI& ui) { ui.Enable(HasDataFile()); };
    for (int id : {int(kCmdSave), int(kCmdSave2), int(kCmdQuit), int(kCmdCopyLastAns),
                   int(kCmdCopyLastForm), int(kCmdNextForm), int(kCmdPrevForm), int(kCmdDeleteForm),
                   int(kCmdVoidForm), int(kCmdProtect), int(kCmdFillPasswords), int(kCmdOptions),
                   int(kCmdJumpBox), int(kCmdRefreshLists)})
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

    // Print with Data needs forms, and the dialog that chooses them.
    OnUpdateCmd(kCmdPrintWithData,
                [](pui::CmdUI& ui) { ui.Enable(HasDataFile() && Ans_GetFormCount() > 0); });
    OnCmd(kCmdPrintWithData, [this] {
        if (CanLeave(Ent_Session()) && docView_) docView_->PrintWithData();
    });
    // The editing commands go to the edit pane.
    static const struct {
        int cmd;
        uint32_t msg;
    } kEdits[] = {{kCmdCut, WM_DENT_CUT},
                  {kCmdCopy, WM_DENT_COPY},
                  {kCmdPaste, WM_DENT_PASTE},
                  {kCmdDelete, WM_DENT_CLEAR},
                  {kCmdClearAnswer, WM_DENT_CLEARANS}};
    for (const auto& e : kEdits) {
        OnUpdateCmd(e.cmd, [](pui::CmdUI& ui) {
            ENTRY_SESSION* s = Ent_Session();
            ui.Enable(s && s->editPane && Ans_SdfSession());
        });
        OnCmd(e.cmd, [msg = e.msg] {
            ENTRY_SESSION* s = Ent_Session();
            if (s && s->editPane) s->editPane->SendMessage(msg);
        });
    }
    OnCmd(kCmdProtect, [this] { Protect(); });
    OnUpdateCmd(kCmdNewFormQstnr, [](pui::CmdUI& ui) {
        ENTRY_SESSION* s = Ent_Session();
        ui.Enable(HasDataFile() && !(s->state & ENT_ST_ONE_QSTNR));
    });
    OnCmd(kCmdNewFormQstnr, [this] { NewFormQstnr(); });
    OnCmd(kCmdFillPasswords, [this] { FillPasswords(); });
    OnUpdateCmd(kCmdSpellCheck,
                [](pui::CmdUI& ui) { ui.Enable(HasDataFile() && Ent_Session()->curForm != -2); });
    OnCmd(kCmdSpellCheck, [this] {
        ENTRY_SESSION* s = Ent_Session();
        if (!s) return;
        Ent_SpellCheckCmd(s, this);
        Redraw();
        if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
    });
    OnCmd(kCmdOptions, [this] { Pref_RunSheet(this); });
    OnCmd(kCmdJumpBox, [] {
        ENTRY_SESSION* s = Ent_Session();
        auto* pane = s ? dynamic_cast<pui::Dialog*>(s->editPane) : nullptr;
        if (pane && pane->FindItem(2604)) pane->GotoItem(2604);
    });
    OnCmd(kCmdRefreshLists, [this] { RefreshLists(); });

    // The dialogs of finding forms, mass edits (modal over the frame) and
    // data cleaning.
    static const struct {
        int cmd;
        void (*run)(pui::Wnd* frame);
        bool mass;
    } kDialogs[] = {{kCmdMassDelete, MassEdit_RunDelete, true},
                    {kCmdMassReplace, MassEdit_RunReplace, true},
                    {kCmdAnswerReplace, AnsRpl_RunDlg, false},
                    {kCmdFindDups, DEnt_RunFindDups, false},
                    {kCmdDataCleaning, DEnt_RunDataCleaning, false}};
    for (const auto& d : kDialogs) {
        OnUpdateCmd(d.cmd, [](pui::CmdUI& ui) { ui.Enable(HasDataFile()); });
        OnCmd(d.cmd, [this, run = d.run, mass = d.mass] {
            if (mass) {
                MassStep(run);
                return;
            }
            // Each of them reads or rewrites the forms of the file and goes
            // back to the current form afterwards, so its edits are finished
            // (checked and saved) first, as when leaving it.
            if (!CanLeave(Ent_Session())) return;
            run(this);
            GotoForm(Ent_Session() ? Ent_Session()->curForm : 0);
        });
    }
    for (const auto& [cmd, which] : {std::pair{int(kCmdFindSelect), 1}, {int(kCmdFindSame), 2}}) {
        OnUpdateCmd(cmd, [this, which = which](pui::CmdUI& ui) {
            ui.Enable(HasDataFile() && navigators_[which] != nullptr);
        });
        OnCmd(cmd, [this, which = which] { ShowNavigator(which); });
    }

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

void CDEntSplit::GotoForm(int n) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s || n == 0) return;
    if (int rc = Ent_GotoForm(s, n)) {
        Fail(rc);
        return;
    }
    Redraw();
    if (n > Ans_GetFormCount()) {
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
    const int count = Ans_GetFormCount();
    RefreshFormSet();
    if (s->curForm > count) return;
    int target = Ent_StepFormNum(s, 1, s->curForm);
    if (target == 0) {
        if (count < 0) {
            pui::Beep();
            if (s->curForm == 0) return;
            target = s->curForm;
        } else {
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
        target = s->curForm;
    }
    RefreshFormSet();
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
    if (s->curForm > count) {
        // A new form: back to the last stored one, if there is one.
        if (count > 0) Fail(Ent_GotoForm(s, count));
        return;
    }
    if (int rc = Ans_SdfSetFormStatus(Ans_SdfSession(), status)) {
        Fail(rc);
        return;
    }
    RefreshFormSet();
    Redraw();
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
}

void CDEntSplit::SaveStep(int type) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    if (!Ent_EndSession(s, type)) return;
    // The answers went into the project: typing goes on in a fresh file.
    if (!Ans_SdfSession() && !Ent_OpenTempFile(s, App_GetMainFrame())) return;
    if (!Ent_OpenFirstForm(s, 0)) return;
    s->state &= uint16_t(~ENT_ST_ENDING);
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
    Redraw();
}

void CDEntSplit::CopyLast(bool all) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    if (s->curForm <= Ans_GetFormCount()) {
        pui::Beep();
        return;
    }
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
    if (s->curForm == -1) {
        target = rememberedForm_;
        rememberedForm_ = -1;
    } else {
        rememberedForm_ = s->curForm;
        target = -1;
    }
    GotoForm(target);
}

void CDEntSplit::MassStep(void (*run)(pui::Wnd*)) {
    ENTRY_SESSION* s = Ent_Session();
    if (!CanLeave(s)) return;
    // The panes show nothing of the form while the dialog changes forms.
    s->state |= ENT_ST_ENDING;
    Redraw();
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
    run(this);
    s = Ent_Session();
    if (!s) return;
    RefreshFormSet();
    const int rc = Ent_GotoForm(s, s->curForm);
    s->state &= uint16_t(~ENT_ST_ENDING);
    if (rc) {
        Fail(rc);
        return;
    }
    Redraw();
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
}

void CDEntSplit::NewFormQstnr() {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    CNewFormQstnr dlg(this, s);
    const int b = dlg.DoModal();
    if (b <= 0 || b == s->newFormQstnr) return;
    Proj_SetChanged(PROJ_CHG_OTHER);
    s->newFormQstnr = int16_t(b);
    if (dlg.choice == 1) {
        // The typed new form is saved; the next one uses the questionnaire.
        NextForm();
    } else if (dlg.choice == 2 && s->curForm > Ans_GetFormCount()) {
        // The current new form starts again as a blank form of it.
        GotoForm(s->curForm);
    }
}

void CDEntSplit::Protect() {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    CDEntProtect dlg(this);
    if (dlg.DoModal() != 1) return;
    Proj_SetChanged(PROJ_CHG_OTHER);
    GotoForm(s->curForm);
}

void CDEntSplit::FillPasswords() {
    ENTRY_SESSION* s = Ent_Session();
    // The fill writes forms: the form being typed is saved first, and read
    // again after.
    if (!CanLeave(s)) return;
    CDEntFillPwd dlg(this, s);
    if (dlg.DoModal() != pui::kIdOk || !Ent_Session()) return;
    GotoForm(s->curForm);
}

void CDEntSplit::RefreshLists() {
    ENTRY_SESSION* s = Ent_Session();
    if (!CanLeave(s)) return;
    Qst_FreeAllWritAnsLists(Qst_ProjectStore());
    Ent_RebuildAnsLists(s);
    GotoForm(s->curForm);
    if (s->pickPane) s->pickPane->SendMessage(WM_DENT_REFRESH);
}

const std::vector<int32_t>& CDEntSplit::SelectableForms() {
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    if (!formSetStale_ || !f) return formSet_;
    formSet_.clear();
    // Reading a form's flags loads it into the data file's buffers: the
    // form being typed is put back as it was, changes and all.
    const SDF_FORM edit = f->edit, stored = f->stored;
    uint8_t head[sizeof f->head];
    std::memcpy(head, f->head, sizeof head);
    const int count = Ans_GetFormCount();
    for (int n = 1; n <= count; n++) {
        uint32_t flags = 0;
        if (Ans_GetFormFlags(n, &flags) == 0 && (flags & FORM_STATUS_MASK) == 0 &&
            !(flags & kFormSetAside))
            formSet_.push_back(n);
    }
    f->edit = edit;
    f->stored = stored;
    std::memcpy(f->head, head, sizeof head);
    formSetStale_ = false;
    return formSet_;
}

pui::Wnd* CDEntSplit::Navigator(int which) const {
    return which >= 0 && which < 4 ? navigators_[which] : nullptr;
}

void CDEntSplit::ShowNavigator(int which) {
    if (!CanLeave(Ent_Session())) return;
    if (pui::Wnd* n = Navigator(which)) n->PostMessage(WM_DENT_NAVSHOW);
}

// The Cleaning (0), Selection (1), Same (2) and Duplicates (3) navigators,
// made hidden with the frame as parent and destroyed with it; message 1033
// brings one up.
void CDEntSplit::MakeNavigators(ENTRY_SESSION* s) {
    for (int i = 0; i < 4; i++) {
        navigators_[i] = i == 0 ? DEnt_MakeScrnNavigator(this) : DEnt_MakeNavigator(i, this);
        s->navigators[i] = navigators_[i];
    }
}

void CDEntSplit::DestroyNavigators() {
    ENTRY_SESSION* s = Ent_Session();
    for (int i = 0; i < 4; i++) {
        if (s && s->navigators[i] == navigators_[i]) s->navigators[i] = nullptr;
        if (navigators_[i] && !DEnt_DestroyNavigator(navigators_[i]))
            DEnt_DestroyScrnNavigator(navigators_[i]);
        navigators_[i] = nullptr;
    }
}

void CDEntSplit::CloseFromEngine(ENTRY_SESSION* s) {
    if (s) barsAtDestroy_ = s->state;
    // Inside the quit step of the window's own close the close goes on by
    // itself.
    if (ending_) return;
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
    if (!closed) ending_ = false;
    return closed != 0;
}

void CDEntSplit::OnDestroy() {
    DestroyNavigators();
    ENTRY_SESSION* s = Ent_Session();
    const uint16_t bars = s && s->split == this ? s->state : barsAtDestroy_;
    if (pui::FrameWnd* main = MainFrame()) {
        if (bars & ENT_ST_FRAME_A) main->ShowToolBar(pui::kDefaultToolBar, true);
        if (bars & ENT_ST_FRAME_B) main->ShowDockBar(CMainFrame::kObjTreeBarId, true);
    }
    if (s && s->split == this) s->split = s->editPane = s->pickPane = s->formView = nullptr;
    if (gSplit == this) gSplit = nullptr;
    // Posted: the frame brings up the next window of its own once this one
    // has gone.
    if (pui::FrameWnd* main = MainFrame(); main && frontDoc_ > 0)
        main->PostMessage(CMainFrame::kMsgOpenDocWindow, 0, frontDoc_);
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
    if (Ent_Session() && gSplit) {
        gSplit->Activate();
        return 1;
    }
    auto* main = MainFrame();
    if (!main || !Ent_Start()) return 0;
    ENTRY_SESSION* s = Ent_Session();
    const DOC_LIST* l = App_DocList();
    auto* split = static_cast<CDEntSplit*>(
        main->AddChild(std::make_unique<CDEntSplit>(l ? l->activeDoc : 0)));
    if (!split || !split->CreatePanes(s)) {
        if (split) split->Close();
        Ent_Close(s, ENT_END_QUIT);
        return 0;
    }
    split->SetCaption("Answer Entry");
    split->SetTabTitle("Answer Entry");
    split->Maximize();
    split->Activate();
    if (!Ent_OpenFirstForm(s, 1)) return 0;
    split->GotoForm(s->curForm);
    return 1;
}

void AnsEnt_CloseFrame(ENTRY_SESSION* s) {
    if (gSplit) gSplit->CloseFromEngine(s);
}

void AnsEnt_RepaintFrame() {
    if (gSplit && gSplit->DocView()) gSplit->DocView()->Invalidate();
}

void AnsEnt_ShowIdleStatus() {
    if (CMainFrame* main = MainFrame_Get()) main->ShowIdleMessage();
}
