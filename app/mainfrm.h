// The main frame: the program's one top-level window with the document
// windows as tabs, the menu bar, the default tool bar, the status bar and the
// docked object tree. It runs the error watchdog, keeps the window placement
// in the settings store, gives the timed-save reminder its turn before
// commands, and carries the commands of the frame, the Edit, Document and
// Database menus (mainfrm_cmds.cpp).
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CChildFrame;
struct DOCUMENT;

class CMainFrame : public pui::FrameWnd {
public:
    enum : int {
        kMenuId = 200,
        kWatchdogTimer = 7,
        kWatchdogMs = 2000,
        kStatusBarId = 601,
        kObjTreeBarId = 0xE850, // the object tree's docking bar
    };
    // The document's index in lParam; wParam 0, or the serial the document
    // must still carry (VIEW_MSG_REOPEN_DOC).
    enum : uint32_t { kMsgOpenDocWindow = 1062 };

    CMainFrame();
    ~CMainFrame() override;

    // Builds the window with menu 200, its bars and the watchdog.
    bool LoadFrame(int menuId = kMenuId);

    // True when the reminder was due and the user saved: the calling command
    // then does nothing more.
    bool TimedSaveReminder();
    // Closes the project (its document windows and contents).
    void CloseProject();
    // Activates document n's window, or opens one.
    void OpenDocWindow(int n);
    // The caption: the program's name and the project's title.
    void UpdateFrameTitle();
    // The status bar's message while nothing goes on ("Ready"), shown again
    // when a window that told the user where they are goes away.
    void ShowIdleMessage();

    // The watchdog's check: with an error pending, writes the recovery file,
    // shows the internal-error box and ends the program.
    void CheckPendingError();
    // Writes the open project beside its file under a new name (never over
    // it); the path written, or empty when none could be.
    std::string WriteRecoveryFile();
    // What ends the program after the internal-error box (tests replace it).
    std::function<void()> onFatal;

    // The document being given a window (1-based), 0 when none, and whether
    // that window is to open maximised when its document has no placement.
    int32_t pendingActivation = 1;
    int32_t maximiseNext = 1;

    // Document > Delete Document for the active document.
    void DeleteDocument();
    // Edit > Modify: the editor of the selected tree object or tile, and
    // whether there is one to open.
    void EditModify();
    bool CanEditModify();
    // The tool-bar Insert button: the popup of the items that can go above
    // the selection.
    void InsertButton();
    void RunImport(int type, int variant, int batch, const char* caption);
    void RunExport(int kind, int variant, const char* caption);
    // The save before publishing: true to go on. anyChange counts every
    // change, not only those of the kinds that invalidate computed data.
    bool SaveFirstCheck(bool anyChange);

protected:
    bool OnClose() override;
    bool OnQueryEndSession() override;
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(int timerId) override;
    void OnActiveChildChanged(pui::ChildFrame* child) override;

private:
    bool AskBeforeClosing();
    void RegisterFrameCommands();
    void RegisterMenuCommands(); // mainfrm_cmds.cpp
    void RegisterEditCommands();
    void RegisterPublishQstnrCommands();
    // The save dialog of the text and XML publishing: the chosen path, empty
    // when cancelled.
    std::string AskPublishPath(bool xml);
    // The active document and its number (0 when none).
    DOCUMENT* ActiveDoc(int* n = nullptr);

    bool endSessionAgreed_ = false;
    bool closed_ = false;
};

// The main frame, or null before it exists.
CMainFrame* MainFrame_Get();
