#include "app/zqapp.h"

#include "appstate/appglob.h"
#include "app/appstart.h"
#include "app/childfrm.h"
#include "app/ctrl_classes.h"
#include "app/docwnd.h"
#include "app/filehist_dlg.h"
#include "app/mainfrm.h"
#include "app/objtree.h"
#include "app/startup_hooks.h"
#include "app/ui_system.h"
#include "app/view_print.h"
#include "app/zqdoc.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/doc.h"
#include "project/docops.h"
#include "render/fmt_driver.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/scale_edit.h"
#include "util/vellcore.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

CZQApp* g_app = nullptr;
std::string g_lastSaved;

enum : int {
    kCmdFileNew = 57600,
    kCmdFileOpen = 32947,
    kCmdFileSave = 32945,
    kCmdFileSaveAs = 32946,
    kCmdFileClose = 57602,
    kCmdRecentFirst = 57616,
    kCmdPrintPreviewMfc = 57609,
    kCmdPrintSetup = 57606,
};

// The 148-byte device mode of a choice, over the document's stored one (as
// far as its block goes).
void ChoiceToDevMode(const pui::PrintChoice& c, const DOCUMENT* d, uint8_t* out) {
    DOC_DEVMODE m = Doc_PageSetup(d);
    std::memset(m.deviceName, 0, sizeof m.deviceName);
    std::strncpy(m.deviceName, c.printer.c_str(), 31);
    m.specVersion = 0x0401;
    m.size = uint16_t(DOC_DEVMODE_SIZE);
    m.fields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    m.orientation = int16_t(c.landscape ? 2 : 1);
    m.paperSize = int16_t(c.paperCode);
    m.copies = int16_t(c.copies);
    Doc_EncodeDevMode(m, out);
}

// A full path: relative names are taken from the current folder; a symbolic
// link (the shell's shortcut) is resolved to its target.
std::string FullPath(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(name);
    if (p.is_relative()) {
        fs::path cwd = fs::current_path(ec);
        if (!ec) p = cwd / p;
    }
    p = p.lexically_normal();
    if (fs::is_symlink(p, ec)) {
        fs::path target = fs::read_symlink(p, ec);
        if (!ec) {
            if (target.is_relative()) target = p.parent_path() / target;
            std::string t = target.lexically_normal().string();
            if (t.size() <= size_t(CZQApp::kMaxPath)) return t;
        }
    }
    return p.string();
}

} // namespace

CZQApp* ZQApp_Get() {
    return g_app;
}

std::string ZQApp_TakeLastSavedPath() {
    std::string s;
    s.swap(g_lastSaved);
    return s;
}

void ZQApp_NoteSavedPath(const char* path) {
    g_lastSaved = path ? path : "";
}

CZQApp::CZQApp() {
    g_app = this;
    OnCmd(kCmdFileNew, [this] { OnFileNew(); });
    OnCmd(kCmdFileOpen, [this] { OnFileOpen(); });
    OnCmd(kCmdFileSave, [this] { OnFileSave(); });
    OnCmd(kCmdFileSaveAs, [this] { OnFileSaveAs(); });
    OnCmd(kCmdFileClose, [this] { OnFileClose(); });
    OnUpdateCmd(kCmdPrintPreviewMfc, [](pui::CmdUI& ui) { ui.Enable(false); });
    OnCmd(kCmdPrintSetup, [this] { OnFilePrintSetup(); });
    OnUpdateCmd(kCmdPrintSetup, [](pui::CmdUI& ui) {
        DOC_LIST* l = App_DocList();
        ui.Enable(App_IsAnsEntryOpen() || (l && l->activeDoc > 0));
    });
}

bool CZQApp::PreparePrinting(PRINT_INFO* info, pui::PrintChoice* choice, DOCUMENT* d) {
    if (!info || !choice) return false;
    info->minPage = 1;
    if (info->maxPage < info->minPage) info->maxPage = info->minPage;
    choice->minPage = info->minPage;
    choice->maxPage = info->maxPage;
    choice->fromPage = 1;
    choice->toPage = info->maxPage;
    choice->setupOnly = false;
    if (DoDocPrintDialog(choice, d, 0) != pui::kIdOk) return false;
    if (choice->pageRange) {
        info->fromPage = choice->fromPage;
        info->toPage = choice->toPage;
    } else {
        info->fromPage = 1;
        info->toPage = choice->selection ? 0 : info->maxPage;
    }
    return true;
}

int CZQApp::DoDocPrintDialog(pui::PrintChoice* choice, DOCUMENT* d, int flag) {
    if (!choice || !d) return pui::kIdCancel;
    // The printer chosen last, with the document's own paper and orientation.
    if (hasPrinter_) {
        choice->printer = printer_.printer;
        choice->copies = printer_.copies;
        choice->collate = printer_.collate;
        choice->paperCode = printer_.paperCode;
        choice->landscape = printer_.landscape;
    }
    if (d->pageSetup) {
        const DOC_DEVMODE m = Doc_PageSetup(d);
        choice->paperCode = m.paperSize;
        choice->landscape = m.orientation == 2;
    }
    if (!pui::PrintDialog(MainFrame(), *choice)) {
        d->prevZoom = -99;
        return pui::kIdCancel;
    }
    printer_ = *choice;
    hasPrinter_ = true;
    uint8_t dm[DOC_DEVMODE_SIZE];
    ChoiceToDevMode(*choice, d, dm);
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    Doc_ApplyPrinterPaper(d, dm, flag);
    Proj_EndUpdate(l, level, MainFrame(), 0);
    d->prevZoom = -99;
    return pui::kIdOk;
}

void CZQApp::DoPrintSetup(DOCUMENT* d, int flag) {
    if (!d) return;
    pui::PrintChoice c;
    c.setupOnly = true;
    DoDocPrintDialog(&c, d, flag);
}

void CZQApp::OnFilePrintSetup() {
    if (frame_ && frame_->TimedSaveReminder()) return;
    DOC_LIST* l = App_DocList();
    DOCUMENT* d = App_IsAnsEntryOpen()
                      ? Proj_GetEntryDoc(l)
                      : (l && l->activeDoc > 0 ? Proj_GetDoc(l, l->activeDoc) : nullptr);
    DoPrintSetup(d, 0);
}

CZQApp::~CZQApp() {
    frame_.reset();
    doc_.reset();
    if (g_app == this) g_app = nullptr;
}

bool CZQApp::InitInstance(const std::vector<std::string>& args) {
    startSteps.clear();
    // The settings live under the company's name and the application's
    // (App_GetSettings: APP_COMPANY / APP_NAME).
    Step("names");
    const std::string full = std::string(APP_PRODUCT) + " " + APP_VERSION + " Full";
    const std::string local = std::string(APP_PRODUCT) + " " + APP_VERSION + " Local";
    if (App_Start(nullptr, nullptr, APP_PRODUCT, full.c_str(), local.c_str()) == 0) return false;
    Step("globals");
    pui::EnsureApp();
    App_GetUtil()->PaintStart();
    App_InstallWinsSystem();
    pui::SetHelpHandler([](int topic) { App_HelpTopic(topic); });
    StartupHooks_Install();
    Ctrl_RegisterClasses(App_GetInstance(), 0);
    Step("window classes");
    App_SetOptionDefaults();
    Step("options");
    // The ActiveX control that was registered here does not exist on this
    // platform, and loading a library found beside the program unchecked is
    // not done: that step is left out.
    recent_.Load(App_GetSettings());
    if (App_LoadStartupSettings(nullptr) == 0) return false;
    Step("startup settings");

    qstnrTemplate = {203, DOC_QSTNR};
    rptTemplate = {204, DOC_RPT};
    entryTemplate = {205, 3};
    doc_ = std::make_unique<CZQDoc>();
    Step("templates");

    frame_ = std::make_unique<CMainFrame>();
    frame_->SetApp(this);
    if (!frame_->LoadFrame(CMainFrame::kMenuId)) return false;
    App_SetMainFrame(frame_.get());
    pui::SetMainWindow(frame_.get());
    frame_->SetRecentFiles(&recent_, kCmdRecentFirst,
                           [this](const std::string& path) { OpenDocumentFile(path.c_str()); });
    Step("main frame");

    askSaveFirst = 1;
    TimedSave_Reset(Proj_GetTimedSave());
    Undo_Init(Undo_GetStack(), (App_GetOptions()->flags & APP_OPT_UNDO) ? 1 : 0);

    // The command line: the first argument that is not a switch names a file.
    std::string openName;
    for (const std::string& a : args)
        if (!a.empty() && a[0] != '-') {
            openName = a;
            break;
        }

    frame_->Show(true);
    pui::Placement pl;
    if (pui::ParsePlacement(App_GetSettings().GetString("Desktop", "WindowPos", ""), pl))
        frame_->SetPlacement(pl);
    Step("placement");
    OnFileNew();
    Step("file new");
    frame_->Invalidate();
    frame_->Wnd::Update();
    if (!openName.empty()) {
        askSaveFirst = 0;
        OpenDocumentFile(openName.c_str());
        Step("command line file");
    }
    frame_->Invalidate();
    return true;
}

int CZQApp::ExitInstance() {
    if (exited_) return 0;
    exited_ = true;
    recent_.Save(App_GetSettings());
    if (MORVELL_UTIL* u = App_GetUtil()) u->PaintEnd();
    App_Exit();
    return 0;
}

CZQDoc* CZQApp::OpenDocumentFile(const char* name) {
    OpenOrNewProject(name);
    return doc_.get();
}

void CZQApp::AddToRecentFileList(const char* path) {
    if (!path || !*path) return;
    recent_.Add(path);
    if (frame_) frame_->RecentFilesChanged();
}

CChildFrame* CZQApp::CreateDocFrame(const ZQ_DOC_TEMPLATE& t, int n) {
    if (!frame_ || !Proj_GetDoc(App_DocList(), n)) return nullptr;
    auto* c =
        static_cast<CChildFrame*>(frame_->AddChild(std::make_unique<CChildFrame>(n, t.menuId)));
    if (!c) return nullptr;
    c->ActivateFrame();
    return c;
}

void CZQApp::CloseDocWindows() {
    if (!frame_) return;
    // The windows behind first, the one in front last: closing the window in
    // front brings the next one to the front, and a document brought to the
    // front is laid out (a report of a large survey for minutes, and with the
    // project half closed), only to be closed in turn.
    pui::ChildFrame* front = frame_->ActiveChild();
    for (pui::ChildFrame* c : frame_->Children())
        if (c != front && dynamic_cast<CChildFrame*>(c)) c->Close();
    if (dynamic_cast<CChildFrame*>(front)) front->Close();
}

void CZQApp::DeleteDocument() {
    doc_.reset();
}

CZQDoc* CZQApp::OpenOrNewProject(const char* name) {
    if (!doc_ || qstnrTemplate.menuId == 0 || (name && std::strlen(name) > size_t(kMaxPath))) {
        askSaveFirst = 1;
        return nullptr;
    }
    CMainFrame* mf = frame_.get();
    if (App_IsAnsEntryOpen()) {
        pui::MessageBox(mf,
                        "Cannot open files from inside answer entry screen.  Please Quit back to "
                        "main screen first.",
                        "File Open", pui::kMbOk | pui::kMbIconWarning);
        return nullptr;
    }
    if (askSaveFirst && !Proj_AskSaveFirst(mf, 2)) return nullptr;

    DOC_LIST* l = nullptr;
    if (name) {
        std::string path = name;
        if (!path.empty() && path.front() == '"') path.erase(0, 1);
        if (!path.empty() && path.back() == '"') path.pop_back();
        path = FullPath(path);
        const bool opened = doc_->OnOpenDocument(path.c_str()) != 0;
        if (!opened) {
            // An open that gave up after reading (a question answered No)
            // has closed the project it read: a new one takes its place.
            // Any other failure left the open project as it was.
            if (!Proj_GetDoc(App_DocList(), 1)) MakeNewProject();
        } else if (FileHist_NoDocWindows()) {
            // "Do not open document windows" was ticked in the file history.
            FileHist_SetNoDocWindows(false);
        } else {
            l = App_DocList();
            // The reader keeps the document to activate; a file saved with its
            // window layout opens the windows that were open (those with a
            // stored placement), in the documents' order so that their tabs
            // keep it, then brings the one to activate to the top. A file
            // without any layout opens a window for every document.
            bool anyPlaced = false;
            for (int n = 0; Proj_NextDoc(l, &n, 0);)
                if (Proj_GetDoc(l, n)->placement) anyPlaced = true;
            const int toActivate = anyPlaced && l ? l->toActivate : 0;
            // The document to activate comes to the top as it was stored:
            // the windows opened after it may have restored it.
            DOC_PLACEMENT top{};
            const bool topMaximised = toActivate > 0 &&
                                      Doc_GetWindowPlacement(Proj_GetDoc(l, toActivate), &top) &&
                                      top.v[1] == pui::Placement::kShowMaximized;
            auto open = [&](int n) {
                DOCUMENT* d = Proj_GetDoc(l, n);
                if (!d || (anyPlaced && !d->placement)) return;
                mf->pendingActivation = n;
                mf->maximiseNext = 0;
                CreateDocFrame(Doc_Kind(d) == DOC_QSTNR ? qstnrTemplate : rptTemplate, n);
                mf->pendingActivation = 0;
                mf->maximiseNext = 0;
            };
            // The windows open as one update: each comes to the front as it
            // opens, and is laid out only if it is still in front at the
            // end. The others are laid out when they are first shown,
            // printed or published (a report of a large survey takes long).
            const int level = Proj_BeginUpdate(l);
            for (int n = 0; Proj_NextDoc(l, &n, 0);)
                open(n);
            if (toActivate > 0) mf->OpenDocWindow(toActivate);
            if (DOCUMENT* d = topMaximised ? Proj_GetDoc(l, toActivate) : nullptr)
                if (auto* f = static_cast<pui::ChildFrame*>(d->frame)) f->Maximize();
            // A front document over the page limit leaves the project open.
            Proj_EndUpdate(l, level, mf, 0);
            Fmt_TakePageLimitFailure(mf);
            DocWin_ShowSideWindows(l, 0);
        }
    } else {
        MakeNewProject();
    }
    // The object tree lists what the new or opened project holds.
    if (l) ObjTree_RefreshNow();
    askSaveFirst = 1;
    return doc_.get();
}

// A new project with its four windows, the first maximised and active.
void CZQApp::MakeNewProject() {
    CMainFrame* mf = frame_.get();
    mf->CloseProject();
    Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
    DOC_LIST* l = App_DocList();
    Proj_ResetTreeState(l);
    doc_->SetPathName("", false);
    doc_->SetFileRevision(0);
    // The scales' text styles follow the fonts, which are loaded by now.
    Scale_ResetTextStyles();
    for (int n = 1; n <= 4; ++n) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) break;
        mf->pendingActivation = n;
        mf->maximiseNext = n == 1;
        CreateDocFrame(n == 1 ? qstnrTemplate : rptTemplate, n);
    }
    mf->pendingActivation = 0;
    mf->maximiseNext = 0;
    if (DOCUMENT* first = Proj_GetDoc(l, 1); first && first->viewWnd) {
        DocWin_SetActive(l, 1);
        if (auto* f = static_cast<pui::ChildFrame*>(first->frame)) f->Activate();
    }
}

void CZQApp::OnFileNew() {
    if (!Proj_AskSaveFirst(frame_.get(), 2)) return;
    askSaveFirst = 0;
    OpenOrNewProject(nullptr);
}

void CZQApp::OnFileOpen() {
    if (!Proj_AskSaveFirst(frame_.get(), 2)) return;
    pui::FileDialogArgs a;
    a.title = "File Open";
    a.defaultExt = "*.zq5";
    // A tagged survey file opens as a new project too.
    a.filter = "Zentriq 5.0 (.zq5)|*.zq5|Zentriq 4.0 (.zq4)|*.zq4|Zentriq 3.0 (.ZQ3)|*.ZQ3|Zentriq "
               "2.0 (.sva)|*.sva|Pollmark 3.0 (.pm3)|*.pm3|Pollmark 2.0 (.pml)|*.pml|Backup "
               "(.bak)|*.bak||";
    a.filterIndex = 1;
    a.flags = pui::kFileMustExist | pui::kHideReadOnly;
    std::string folder = App_GetDataDir();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    a.initialFolder = folder;
    if (!pui::FileDialog(frame_.get(), a) || a.fileName.empty()) return;
    askSaveFirst = 0;
    OpenOrNewProject(a.fileName.c_str());
}

void CZQApp::ProjectSavedAs(const char* path) {
    ZQApp_NoteSavedPath(path);
    if (!path || !*path || !doc_) return;
    doc_->SetPathName(path);
    doc_->SetFileRevision(5001);
    // The tree's root names the project's file from now on.
    if (pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd()))
        ObjTree_SetRootText(App_DocList(), tree);
}

void CZQApp::OnFileSave() {
    if (!doc_) return;
    // A file read from revision 2900 or lower is saved under a new name.
    const bool keepName = !doc_->GetPathName().empty() && doc_->FileRevision() >= 2901;
    Proj_SaveAs(keepName ? doc_->GetPathName().c_str() : nullptr, frame_.get(), 1, 0);
}

void CZQApp::OnFileSaveAs() {
    if (!doc_) return;
    Proj_SaveAs(nullptr, frame_.get(), 1, 0);
}

void CZQApp::OnFileClose() {
    // Closing the one project leaves a fresh one in its place, so that the
    // program always has a project to show.
    if (!Proj_AskSaveFirst(frame_.get(), 3)) return;
    askSaveFirst = 0;
    OpenOrNewProject(nullptr);
}
