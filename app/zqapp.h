// The application object: starts and ends the program, owns the three
// document templates, the one project document and the recent-file list,
// and carries File New, Open, Save, Save As, Close and Help > About. Every
// way of opening or creating a project ends in OpenOrNewProject.
#pragma once

#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CChildFrame;
class CZQDoc;
struct DOCUMENT;
struct PRINT_INFO;

// A document template: the menu its windows show and the kind of window.
struct ZQ_DOC_TEMPLATE {
    int menuId = 0;
    int kind = 0; // 1 questionnaire, 2 report, 3 answer entry
};

class CZQApp : public pui::CmdTarget {
public:
    static constexpr int kRecentFiles = 9;
    static constexpr int kMaxPath = 260;

    CZQApp();
    ~CZQApp() override;
    CZQApp(const CZQApp&) = delete;
    CZQApp& operator=(const CZQApp&) = delete;

    // The start-up; false ends the program at once. args are the command
    // line without the program's name.
    bool InitInstance(const std::vector<std::string>& args);
    int ExitInstance();

    // The recent-file list and the shell: opens through the core and answers
    // the project document whatever the outcome.
    CZQDoc* OpenDocumentFile(const char* name);
    void AddToRecentFileList(const char* path);
    // A save wrote the project to path: the project is that file from now on
    // (its path and title, the recent files, the object tree's root), and
    // the path is noted for an open that saved a conversion.
    void ProjectSavedAs(const char* path);
    // The open/new core: a null name is File New. Null when refused.
    CZQDoc* OpenOrNewProject(const char* name);

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    // The print dialog of a view's print job for a document: the range
    // starts at page 1, the document's paper is offered and the chosen one
    // taken into it; true only on OK.
    bool PreparePrinting(PRINT_INFO* info, pui::PrintChoice* choice, DOCUMENT* d);
    // The print dialog (or, with setupOnly, the set-up) with the document's
    // stored paper; the result (1 OK, 2 Cancel).
    int DoDocPrintDialog(pui::PrintChoice* choice, DOCUMENT* d, int flag);
    void DoPrintSetup(DOCUMENT* d, int flag);
    void OnFilePrintSetup();

    // A window for document n through a template; null when it cannot be
    // made ("No frame").
    CChildFrame* CreateDocFrame(const ZQ_DOC_TEMPLATE& t, int n);
    // Closes every document window of the project (not the answer entry).
    void CloseDocWindows();

    CMainFrame* MainFrame() const { return frame_.get(); }
    CZQDoc* Document() const { return doc_.get(); }
    void DeleteDocument();
    pui::RecentFileList& RecentFiles() { return recent_; }

    ZQ_DOC_TEMPLATE qstnrTemplate, rptTemplate, entryTemplate;
    // When set, the core first offers to save the open project.
    int32_t askSaveFirst = 0;
    // The start-up steps as they ran (tests read the order).
    std::vector<std::string> startSteps;

private:
    void MakeNewProject();
    void Step(const char* name) { startSteps.emplace_back(name); }

    std::unique_ptr<CZQDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    pui::RecentFileList recent_{kRecentFiles};
    bool exited_ = false;
    // The printer the user chose last, offered again.
    pui::PrintChoice printer_;
    bool hasPrinter_ = false;
};

// The running application, or null.
CZQApp* ZQApp_Get();
// The path the last save wrote (empty when none since the last call).
std::string ZQApp_TakeLastSavedPath();
void ZQApp_NoteSavedPath(const char* path);
