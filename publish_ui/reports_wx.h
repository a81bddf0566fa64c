// Wexform Reports (dialog 1455): the online reports of a paged web survey
// and the report login pages that lead to them. The list holds the report
// logins, the grid the reports with the login each is reached through;
// the buttons run the online report sheet and the report-login sheet on the
// dialog's working copy of the web settings, which OK hands to the
// questionnaire as one undo step.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/websettings.h"

class CReportsWX : public pui::Dialog {
public:
    explicit CReportsWX(pui::Wnd* parent = nullptr);
    ~CReportsWX() override;

    // 0 without a document or web settings; else the working copy is made.
    int Prepare(DOCUMENT* doc);
    void FillLoginList(int select);
    void FillReportGrid(int row);
    // The grid's login choices into the working copy: 1 when some report is
    // left without a login.
    int StoreReportLogins();
    WEB_SETTINGS* Work() const { return work_; }
    CDlgGridCntl& ReportGrid() { return grid_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    int CountReports() const;
    int CountLogins() const;
    int CurrentRow(int* col) const;
    void EnableReportButtons(bool insert, bool others);
    void OnReport(int mode);
    void OnDeleteReport();
    void OnLogin(int mode);
    void OnDeleteLogin();

    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* work_ = nullptr;
    CDlgGridCntl grid_;
    bool filling_ = false;
};

// The dialog for questionnaire n, run inside an update bracket.
void Pub_RunOnlineReports(pui::Wnd* parent, int doc);
