// The answer-entry frame: a child window of the main frame, always
// maximised, split into the edit pane and the pick list on the left, one
// above the other, and the form view on the right, where the current form
// shows as its questionnaire with the answers filled in. The frame runs the
// commands of answer entry as a whole: saving, quitting, stepping between
// forms, deleting and voiding forms, copying from the last form, preload,
// protection, the questionnaire of new forms, and the dialogs that work on
// many forms at once.
#pragma once

#include "answers_ui/dent_docview.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

#include <memory>
#include <vector>

struct ENTRY_SESSION;

class CDEntSplit : public pui::ChildFrame {
public:
    // Private template of the window holding the panes, and its divider
    // between the left column and the form view.
    enum : int { kPanesTemplate = 29050, kDividerId = 29051, kDividerW = 5 };
    enum : int {
        kCmdSave = 32788,
        kCmdSave2 = 32789,
        kCmdQuit = 32791,
        kCmdCopyLastAns = 32780,
        kCmdCopyLastForm = 32781,
        kCmdPreload = 32821,
        kCmdNextForm = 32811,
        kCmdPrevForm = 32812,
        kCmdDeleteForm = 32816,
        kCmdVoidForm = 32817,
        kCmdPrintWithData = 32797,
        kCmdCut = 32776,
        kCmdCopy = 32777,
        kCmdPaste = 32778,
        kCmdDelete = 33092,
        kCmdClearAnswer = 33091,
        kCmdProtect = 32819,
        kCmdNewFormQstnr = 33071,
        kCmdFindSelect = 32813,
        kCmdFindSame = 33034,
        kCmdFindDups = 33035,
        kCmdMassDelete = 32769,
        kCmdMassReplace = 32770,
        kCmdAnswerReplace = 32772,
        kCmdFillPasswords = 33036,
        kCmdSpellCheck = 32955,
        kCmdDataCleaning = 32957,
        kCmdOptions = 32792,
        kCmdJumpBox = 3514,
        kCmdRefreshLists = 32775,
        kCmdNoAction1 = 33032,
        kCmdNoAction2 = 33081,
        kCmdNoAction3 = 33113,
    };

    // frontDoc: the document whose window is in front as the session starts.
    explicit CDEntSplit(int frontDoc = 0);
    ~CDEntSplit() override;

    // Builds the panes and sets them into the session; false when one could
    // not be made. The main tool bar and the object tree bar are hidden
    // while the frame is open.
    bool CreatePanes(ENTRY_SESSION* s);
    // The go-to step of message 1048.
    void GotoForm(int n);
    // The forms a navigator may step to: normal status and not set aside
    // (form flag 0x4000), in number order.
    const std::vector<int32_t>& SelectableForms();
    pui::Wnd* Navigator(int which) const;

    CDEntDocView* DocView() { return docView_.get(); }
    pui::Dialog* EditPane() { return edit_.get(); }
    pui::Dialog* PickPane() { return pick_.get(); }
    pui::Dialog* Panes() { return panes_.get(); }
    // The pane sizes (pixels) taken from the two pane forms.
    int PaneWidth() const { return paneW_; }
    // The left column's width (the divider's place).
    int ColumnWidth() const { return colW_; }
    pui::CustomCtl* Divider() const { return divider_; }
    int EditHeight() const { return editH_; }
    int ListMinHeight() const { return listMinH_; }

    // The session ends: the frame goes (the engine's destroy operation).
    void CloseFromEngine(ENTRY_SESSION* s);
    // Registers the frame's commands with their enablers.
    void RegisterCommands();

protected:
    bool OnClose() override;
    void OnDestroy() override;
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void LayOutPanes(int width, int height);
    void NextForm();
    void PrevForm();
    void DeleteOrVoid(const char* word, int status);
    void SaveStep(int type);
    void CopyLast(bool all);
    void Preload();
    void MassStep(void (*run)(pui::Wnd*));
    void NewFormQstnr();
    void Protect();
    void FillPasswords();
    void RefreshLists();
    void ShowNavigator(int which);
    // The selectable set is built again when next asked for.
    void RefreshFormSet() { formSetStale_ = true; }
    void MakeNavigators(ENTRY_SESSION* s);
    void DestroyNavigators();
    void Redraw();
    void Fail(int rc);

    std::unique_ptr<pui::Dialog> panes_, edit_, pick_;
    std::unique_ptr<CDEntDocView> docView_;
    pui::CustomCtl* divider_ = nullptr;
    int colW_ = 0;
    int paneW_ = 0, editH_ = 0, editMinH_ = 0, listMinH_ = 0;
    int rememberedForm_ = -1;
    bool ending_ = false;
    uint16_t barsAtDestroy_ = 0;
    // In front again when the session's window goes.
    int frontDoc_ = 0;
    std::vector<int32_t> formSet_;
    bool formSetStale_ = true;
    pui::Wnd* navigators_[4] = {};
};

// Database > Answer Entry: starts the session, opens the frame on its first
// form. 1 when the frame is open.
int AnsEnt_Open();
// The open frame, null when none.
CDEntSplit* AnsEnt_Frame();
// What the session asks of the open frame (nothing without one): closing
// it as the session ends, repainting its form view, and the main frame's
// status line back to its idle message once the form's place is gone.
void AnsEnt_CloseFrame(ENTRY_SESSION* s);
void AnsEnt_RepaintFrame();
void AnsEnt_ShowIdleStatus();
