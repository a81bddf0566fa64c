// The export sheet CExpDlg: the modal property sheet through which the user
// sends the project's answers to one target. The frame's export commands
// construct it with a caption, call PrepareExport with the job kind and
// variant, and show it modally only when that answered 1. The sheet owns
// the export job from then on and frees it when it is destroyed.
#pragma once

#include <memory>
#include <string_view>

#include "interchange_ui/exp_sheet_page.h"
#include "platform/ui/ui.h"

struct EXP_JOB;
struct EXP_MAP_LIST;
class CExp_NonZQ;
class CExp_ZqColl;

// The frame's export command: the sheet prepared for kind and variant and
// run modally inside an update bracket.
void ExpSheet_Run(pui::Wnd* frame, int kind, int variant, const char* caption);
// Whether a new map can be saved into the list: a free slot among the 127
// usable ones.
bool ExpSheet_HasRoom(const EXP_MAP_LIST* list);

class CExpDlg : public CImpExpSheet {
public:
    enum : int {
        kHelpResults = 207,
        kHelpMatchup = 731,
        kHelpKey = 732,
        kSaveAsFlags = 0x8806,
    };

    CExpDlg(std::string_view caption, pui::Wnd* parent = nullptr, int firstPage = 0);
    ~CExpDlg() override;

    // 1 when the caller is to show the sheet, 0 when the export ended here
    // (cancelled or stopped with a message; the job is then freed).
    int PrepareExport(int kind, int variant, pui::Wnd* parent);
    // 1 when the export may go ahead; 1 at once for a page that is not
    // the active one.
    int ConfirmSetup(CImpExpPage* page) override;
    void RunExport(CImpExpPage* page);
    void TestExport();
    // kIdYes, kIdNo, kIdCancel, or 0 for a page that is not the active one.
    int AskSaveOnClose(CImpExpPage* page) override;
    void RunJob(CImpExpPage* page) override { RunExport(page); }
    void TestJob() override { TestExport(); }
    void SaveMapOnClose() override;
    void ShowExportError(int code, const char* action, const char* path);

    EXP_JOB* Job() const { return job_; }
    // Whether the working map can be saved under the current number: a new
    // map needs a free slot of the project's list, and with all slots used
    // no save is offered.
    bool CanSaveMap() const;

protected:
    bool OnInitSheet() override;

private:
    void AddPages(int variant);
    void FreeJob();
    void ShowResults(int success, int test);

    std::unique_ptr<CExp_NonZQ> nonZq_;
    std::unique_ptr<CExp_ZqColl> zqColl_;
    std::unique_ptr<CExpPage> fields_;
    std::unique_ptr<CExpPage> fieldsSql_;
    std::unique_ptr<CExpPage> keySql_;
    EXP_JOB* job_ = nullptr;
};
