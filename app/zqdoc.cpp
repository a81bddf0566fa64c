#include "app/zqdoc.h"

#include "appstate/appglob.h"
#include "app/mainfrm.h"
#include "app/zqapp.h"
#include "platform/base/files.h"
#include "project/projfile.h"
#include "project/project.h"

namespace {
CZQDoc* g_doc = nullptr;
}

CZQDoc* ZQDoc_Get() {
    return g_doc;
}

CZQDoc::CZQDoc() {
    g_doc = this;
}

CZQDoc::~CZQDoc() {
    if (g_doc == this) g_doc = nullptr;
}

int CZQDoc::OnNewDocument() {
    DeleteContents();
    Proj_Reset(Proj_Get(), PROJ_NEW_QSTNR | PROJ_NEW_EXSUMM | PROJ_NEW_CUSTOM_RPT);
    path_.clear();
    SetTitle("Untitled");
    revision_ = 0;
    App_InvalidateObjTree();
    return 1;
}

int CZQDoc::OnOpenDocument(const char* path) {
    pui::Wnd* frame = App_GetMainFrame();
    RCD_FILE ctx{};
    int outcome = 0, readOnly = 0;
    PROJ_FILE_HDR hdr{};
    ZQApp_TakeLastSavedPath();
    if (!Proj_ValidateOpen(path, frame, &ctx, &outcome, &readOnly, &hdr)) return 0;
    // The open project and its windows stay until the new project is read
    // whole: the reader closes them then, and a failed read leaves them as
    // they were, with the project's name.
    if (!Proj_OpenConvert(path, frame, &ctx, outcome, readOnly, &hdr)) return 0;
    revision_ = int(hdr.revision);
    // A conversion may have saved the project under a new name.
    const std::string saved = ZQApp_TakeLastSavedPath();
    SetPathName(saved.empty() ? std::string(path) : saved);
    if (!saved.empty()) revision_ = 5001;
    return 1;
}

int CZQDoc::OnSaveDocument(const char*) {
    pui::MessageBox(App_GetMainFrame(),
                    "Error: got to OnSaveDocument on saving.  Report how to R&D.", "File Save",
                    pui::kMbOk);
    return 0;
}

void CZQDoc::DeleteContents() {}

void CZQDoc::SetPathName(const std::string& path, bool addToRecent) {
    path_ = path;
    SetTitle(path.empty() ? std::string("Untitled") : pbase::PathName(path));
    if (addToRecent && !path.empty())
        if (CZQApp* app = ZQApp_Get()) app->AddToRecentFileList(path.c_str());
}

void CZQDoc::SetTitle(const std::string& title) {
    title_ = title;
    if (CMainFrame* mf = MainFrame_Get()) mf->UpdateFrameTitle();
}
