#include "app/mainfrm.h"

#include "answers_ui/ent_session.h"

#include "app/docwnd.h"
#include "app/file_prog_dlg.h"
#include "app/objtree.h"
#include "app/savenotice.h"
#include "app/textpal.h"
#include "app/zqapp.h"
#include "app/zqdoc.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "render/fmt_driver.h"

#include <cstdlib>
#include <cstring>

namespace {

CMainFrame* g_frame = nullptr;

// Saves the error stack, bottom entry first, and puts it back.
struct SavedErrors {
    std::vector<std::pair<uint16_t, uint16_t>> entries;
    void Take(MORVELL_UTIL* u) {
        for (int depth = -(u->ErrStat_HowMany() - 1); depth <= 0; ++depth)
            entries.emplace_back(u->ErrStat_GetSrc(depth), u->ErrStat_GetErr(depth));
        u->ErrStat_Clear(3);
    }
    void Restore(MORVELL_UTIL* u) const {
        u->ErrStat_Clear(3);
        for (auto [src, err] : entries)
            u->_ErrStat_report(src, err);
    }
};

// "<folder>/<name> recovered.zq5", then " recovered 2" and on: the first name
// that is free, so that no file is ever written over.
std::string RecoveryPath(const std::string& projectPath) {
    std::string folder, base;
    if (!projectPath.empty()) {
        folder = pbase::PathFolder(projectPath);
        base = pbase::PathName(projectPath);
        const size_t dot = base.rfind('.');
        if (dot != std::string::npos && dot > 0) base.erase(dot);
    } else {
        folder = App_GetDataDir();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        base = "Untitled";
    }
    if (folder.empty()) return {};
    for (int i = 1; i < 1000; ++i) {
        std::string name = base + " recovered" + (i > 1 ? " " + std::to_string(i) : "") + ".zq5";
        std::string path = pbase::PathJoin(folder, name);
        if (!pbase::PathExists(path)) return path;
    }
    return {};
}

} // namespace

CMainFrame* MainFrame_Get() {
    return g_frame;
}

CMainFrame::CMainFrame() {
    g_frame = this;
    onFatal = [] { std::abort(); };
}

CMainFrame::~CMainFrame() {
    if (HasTimer(kWatchdogTimer)) KillTimer(kWatchdogTimer);
    if (ObjTree_GetWnd()) ObjTree_Destroy();
    TextPal_Destroy();
    if (App_GetMainFrame() == this) App_SetMainFrame(nullptr);
    if (g_frame == this) g_frame = nullptr;
}

bool CMainFrame::LoadFrame(int menuId) {
    if (!Create(menuId, APP_PRODUCT)) return false;
    SetMinTrackSize(400, 300);
    // The default tool bar, docked at the top.
    if (!AddToolBar(pui::kDefaultToolBar, pui::DockSide::Top)) return false;
    // The status bar's four panes: the message, then caps, num and scroll lock.
    ShowIdleMessage();
    SetPaneText(1, "CAP");
    SetPaneText(2, "NUM");
    SetPaneText(3, "SCRL");
    // The object tree's docking bar (left or right only, 220 wide), shown as
    // option bit 0 says.
    const APP_OPTIONS* o = App_GetOptions();
    if (!ObjTree_Create(this)) return false;
    ShowDockBar(kObjTreeBarId, (o->flags & APP_OPT_OBJ_TREE) != 0);
    FileProg_Dialog().Create(this, Proj_GetFileProgress());
    TextPal_Create(this);
    ShowTabs((o->flags & APP_OPT_DOC_TABS) != 0);
    RegisterFrameCommands();
    RegisterMenuCommands();
    SetTimer(kWatchdogTimer, kWatchdogMs);
    return true;
}

void CMainFrame::ShowIdleMessage() {
    SetPaneText(0, "Ready");
}

void CMainFrame::UpdateFrameTitle() {
    std::string caption = APP_PRODUCT;
    if (CZQDoc* d = ZQDoc_Get()) caption = d->GetTitle() + " - " + caption;
    SetText(caption);
}

// ---- the watchdog ----

void CMainFrame::OnTimer(int timerId) {
    if (timerId == kWatchdogTimer) CheckPendingError();
}

void CMainFrame::CheckPendingError() {
    if (Util_PendingErr() == 0) return;
    KillTimer(kWatchdogTimer);
    const std::string recovery = WriteRecoveryFile();
    std::string note;
    if (!recovery.empty())
        note = "Your open project was written to the recovery file\r\n" + recovery +
               "\r\nThe project file itself was not changed.";
    else
        note = "No recovery file of the open project could be written.";
    App_ShowInternalError(APP_PRODUCT, note.c_str());
    DocList_DeleteTempFile(App_DocList());
    if (onFatal) onFatal();
}

std::string CMainFrame::WriteRecoveryFile() {
    PROJECT* p = Proj_Get();
    if (!p || !p->slot[PS_DOC_LIST]) return {};
    CZQDoc* doc = ZQDoc_Get();
    const std::string target = RecoveryPath(doc ? doc->GetPathName() : std::string());
    if (target.empty()) return {};
    MORVELL_UTIL* u = App_GetUtil();
    SavedErrors saved;
    saved.Take(u);
    // Written as a save that closes: the project is not bound to the new file,
    // and neither the recent files nor the data folder follow it.
    const int code = Proj_SaveCopyAs(target.c_str(), this) == 1 ? 0 : 1;
    const bool ok = code == 0 && Util_PendingErr() == 0 && pbase::FileExists(target);
    saved.Restore(u);
    return ok ? target : std::string();
}

// ---- the timed-save reminder ----

bool CMainFrame::TimedSaveReminder() {
    TIMED_SAVE* ts = Proj_GetTimedSave();
    if (!TimedSave_IsDue(ts)) return false;
    CTimedSave dlg(this);
    if (dlg.DoModal() == pui::kIdOk) {
        Proj_SaveForOperation(this, 1);
        return true;
    }
    TimedSave_Arm(ts, 1);
    return false;
}

// ---- close ----

bool CMainFrame::AskBeforeClosing() {
    // While answer entry is open its own quit asks what to do with the
    // session's forms.
    if (ENTRY_SESSION* s = Ent_Session()) return Ent_Close(s, ENT_END_APP) != 0;
    return Proj_AskSaveFirst(this, 4);
}

bool CMainFrame::OnClose() {
    if (closed_) return true;
    if (!endSessionAgreed_ && !AskBeforeClosing()) return false;
    pui::Placement pl = GetPlacement();
    if (pl.showCmd == pui::Placement::kShowMaximized)
        pl.flags |= pui::Placement::kRestoreToMaximized;
    App_GetSettings().WriteString("Desktop", "WindowPos", pui::FormatPlacement(pl));
    CloseProject();
    CZQApp* app = ZQApp_Get();
    if (app) app->DeleteDocument();
    // The bars' state is written before the global state ends (the settings
    // store lives on); start-up does not read it back.
    SaveBarState(App_GetSettings(), "Menu60");
    App_GetSettings().WriteInt("Menu60-ToolBarManager", "ToolTips", 1);
    App_GetSettings().WriteInt("Menu60-ToolBarManager", "CoolLook", 1);
    App_GetSettings().WriteInt("Menu60-ToolBarManager", "LargeButtons", 0);
    if (HasTimer(kWatchdogTimer)) KillTimer(kWatchdogTimer);
    if (app) app->ExitInstance();
    closed_ = true;
    pui::QuitEventLoop(0);
    return true;
}

bool CMainFrame::OnQueryEndSession() {
    endSessionAgreed_ = AskBeforeClosing();
    return endSessionAgreed_;
}

void CMainFrame::CloseProject() {
    Proj_Close(Proj_Get(), 1);
    if (CZQDoc* d = ZQDoc_Get()) d->DeleteContents();
    // The globals of the editing and answer code that go with the project
    // (a file name, two counters, a flag and the held anchor record) are
    // theirs to clear once they exist.
    Wnd::Update();
}

// ---- messages and document windows ----

intptr_t CMainFrame::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == kMsgOpenDocWindow) {
        const DOCUMENT* d = Proj_GetDoc(App_DocList(), int(lParam));
        if (wParam != 0 && (!d || d->viewWnd || uint16_t(d->serial) != wParam)) return 1;
        OpenDocWindow(int(lParam));
        return 1;
    }
    return FrameWnd::OnMessage(msg, wParam, lParam);
}

void CMainFrame::OpenDocWindow(int n) {
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (d && d->viewWnd) {
        Fmt_LayoutAsked(d); // shown again: a cancelled layout runs again
        DocWin_SetActive(l, n);
        if (auto* f = static_cast<pui::ChildFrame*>(d->frame)) f->Activate();
        Invalidate();
        return;
    }
    CZQApp* app = ZQApp_Get();
    if (!app) return;
    const ZQ_DOC_TEMPLATE& t = Doc_Kind(d) == DOC_QSTNR ? app->qstnrTemplate : app->rptTemplate;
    pendingActivation = n;
    maximiseNext = 0;
    if (!app->CreateDocFrame(t, n)) pui::MessageBox(this, "No frame", "", pui::kMbOk);
    pendingActivation = 0;
}

void CMainFrame::OnActiveChildChanged(pui::ChildFrame* child) {
    // A child's own activation makes its document active; with none left no
    // document is.
    DOC_LIST* l = App_DocList();
    if (!child && l && l->activeDoc > 0) DocWin_SetActive(l, 0);
}

DOCUMENT* CMainFrame::ActiveDoc(int* n) {
    DOC_LIST* l = App_DocList();
    const int a = l ? l->activeDoc : 0;
    if (n) *n = a > 0 ? a : 0;
    return a > 0 ? Proj_GetDoc(l, a) : nullptr;
}
