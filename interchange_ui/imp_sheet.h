// The import sheet CImpDlg: the modal property sheet through which the user
// brings the answers of one source into the open project. The frame's import
// commands construct it with a caption, call PrepareImport with the source
// kind, the tab-delimited flag and the batch flag, and show it modally only
// when that answered 1. The sheet owns the import run from then on and frees
// it when it is destroyed.
#pragma once

#include <memory>
#include <string_view>

#include "interchange_ui/impexp_page.h"

struct IMPORT_RUN;
struct IMPORT_MAP_LIST;
class CImpDlg;

// The base of the import sheet's pages: the shared protocol on the run.
class CImpPage : public CImpExpPage {
public:
    enum : int { kTestImport = 3602 };
    CImpPage(int templateId, CImpDlg* sheet);
    CImpDlg* ImpSheet() const;
    // The sheet's run (null before CImpDlg::PrepareImport succeeded).
    IMPORT_RUN* Run() const;
};

// The frame's import command: the sheet prepared for the kind and run
// modally inside an update bracket.
void ImpSheet_Run(pui::Wnd* frame, int kind, int tab, int batch, const char* caption);
// Frees a run; an import that saved or changed nothing leaves the project's
// change state as it was.
void ImpSheet_FreeRun(IMPORT_RUN** run);
// After a file import: saves the project to its file (which completes the
// pending import), notes the automatic-save agreement and takes the pending
// run back. True when saved.
bool ImpSheet_SaveImported(pui::Wnd* window);
// Whether a new map can be saved into the list: a free slot among the usable
// ones.
bool ImpSheet_HasRoom(const IMPORT_MAP_LIST* list);

class CImpDlg : public CImpExpSheet {
public:
    enum : int {
        kHelpResults = 208,
        kHelpMatchup = 725,
        kHelpKey = 723,
        kPathMax = 260,
    };

    CImpDlg(std::string_view caption, pui::Wnd* parent = nullptr, int firstPage = 0);
    ~CImpDlg() override;

    // 1 when the caller is to show the sheet, 0 when the import ended here
    // (cancelled or stopped with a message; the run is then freed).
    int PrepareImport(int kind, int tab, int batch, pui::Wnd* parent);
    int ConfirmSetup(CImpExpPage* page) override;
    void RunImport(CImpExpPage* page);
    void TestImport();
    // Clears the working map's mark that questionnaire edits may have
    // affected it and the changed mark of its field-name set.
    void ClearReviewMarks();
    int AskSaveOnClose(CImpExpPage* page) override;
    // mode: 0 preparing, 1 after a real import, 2 after a test.
    void ShowImportError(int code, const char* log, const char* path, int mode);
    void RunJob(CImpExpPage* page) override { RunImport(page); }
    void TestJob() override { TestImport(); }
    void SaveMapOnClose() override;

    IMPORT_RUN* Run() const { return run_; }
    int Kind() const;
    // The General page's help topic of the run's kind.
    int GeneralHelp() const { return generalHelp_; }
    // Set when the source did not match the project cleanly (and always for
    // an SQL source): the General page then starts from a new map.
    bool CheckFields() const { return checkFields_ != 0; }
    void SetCheckFields() { checkFields_ = 1; }
    // Whether the working map can be saved under the current number.
    bool CanSaveMap() const;

protected:
    bool OnInitSheet() override;

private:
    void FreeRun();
    void SweepStaleMaps();
    void ShowResults(const char* log, int success, int test, const char* note);
    int OpenDatabaseFile(pui::Wnd* parent);

    std::unique_ptr<CImpPage> general_;
    std::unique_ptr<CImpPage> fields_;
    std::unique_ptr<CImpPage> key_;
    std::unique_ptr<CImpPage> clean_;
    IMPORT_RUN* run_ = nullptr;
    int generalHelp_ = 0;
    int checkFields_ = 0;
    // The window of the preparation's messages (the sheet once shown).
    pui::Wnd* owner_ = nullptr;
};
