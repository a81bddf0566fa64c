// The answer-entry frame: a child window of the main frame, always
// maximised, split into the edit pane and the pick list on the left, one
// above the other, and the form view on the right, where the current form
// shows as its questionnaire with the answers filled in. The frame runs the
// commands of answer entry as a whole: saving, quitting, stepping between
// forms, deleting and voiding forms, copying from the last form, preload.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/docview.h"
#include "platform/ui/frame.h"

#include <memory>

struct ENTRY_SESSION;

// The form view: paints the current form through the painter.
class CDEntDocView : public pui::DocViewWnd {
public:
    CDEntDocView();
    ~CDEntDocView() override;

    // The paper-shaped frame of a voided or deleted form inside a client
    // rectangle, for paper height over width `ratio`.
    static pui::Rect PaperFrame(const pui::Rect& client, double ratio);

protected:
    void OnPaint(const ppaint::Surface& surface, const pui::Rect& paintRect) override;
    void OnDestroyWindow() override;
};

class CDEntSplit : public pui::ChildFrame {
public:
    // Private template of the window holding the panes.
    enum : int { kPanesTemplate = 29050 };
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
        kCmdNoAction1 = 33032,
        kCmdNoAction2 = 33081,
        kCmdNoAction3 = 33113,
    };

    CDEntSplit();
    ~CDEntSplit() override;

    // Builds the panes and sets them into the session; false when one could
    // not be made. The main tool bar and the object tree bar are hidden
    // while the frame is open.
    bool CreatePanes(ENTRY_SESSION* s);
    // The go-to step of message 1048.
    void GotoForm(int n);

    CDEntDocView* DocView() { return docView_.get(); }
    pui::Dialog* EditPane() { return edit_.get(); }
    pui::Dialog* PickPane() { return pick_.get(); }
    pui::Dialog* Panes() { return panes_.get(); }
    // The pane sizes (pixels) taken from the two pane forms.
    int PaneWidth() const { return paneW_; }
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
    void Redraw();
    void Fail(int rc);

    std::unique_ptr<pui::Dialog> panes_, edit_, pick_;
    std::unique_ptr<CDEntDocView> docView_;
    int paneW_ = 0, editH_ = 0, editMinH_ = 0, listMinH_ = 0;
    int rememberedForm_ = -1;
    bool ending_ = false;
    uint16_t barsAtDestroy_ = 0;
};

// Database > Answer Entry: starts the session, opens the frame on its first
// form. 1 when the frame is open.
int AnsEnt_Open();
// The open frame, null when none.
CDEntSplit* AnsEnt_Frame();
// Installs the frame's operations into the session engine (at start-up).
void AnsEnt_InstallFrameOps();
