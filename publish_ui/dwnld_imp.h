// The download and import of a web survey's answers: CWexDwnldImpDlg
// ("Wexform Download and Import") shows the project's status on its server,
// has the server archive the on-line data when asked, fetches the archived
// data files and backups not yet on this computer into the publish folder's
// "Project/DataArchive/" and "Project/Backup/", imports the new data files
// into the answer database and records the run in the import history
// (kind 7, flag bit 9, "<site>|<survey>"). Pub_ImportDataFile imports one
// downloaded data file and saves the project.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "publish/svr_status.h"

class CWexDwnldImpDlg : public pui::Dialog {
public:
    explicit CWexDwnldImpDlg(pui::Wnd* parent = nullptr);
    ~CWexDwnldImpDlg() override;

    // 1 when the dialog can be shown; else 0 (after a message when there is
    // something to say).
    int SetUp(DOCUMENT* doc, int siteNumber, FTP_CONN* ftp);

    const std::string& Log() const { return log_; }
    SERVER_STATUS& Status() { return status_; }
    // The status lines as OnInitDialog sets them, by control id.
    std::string StatusLine(int id);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    void AddLog(const std::string& text);
    // Steps 2 to 7 of the run; the failure text, "" when it went through.
    std::string RunSteps();
    void ViewOnlineLog();

    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int siteNumber_ = 0;
    SERVER_SITE* site_ = nullptr;
    int docNumber_ = 0;
    SERVER_STATUS status_{};
    std::string log_;
};

// A line of the status a download shows, by its control in the download
// and import dialog: 5234 the mode, 5239 the completions, 5235 the archive,
// 5236 the automatic archiving, 5240 the last download, 5237 the last
// import, 5238 the files to use.
std::string Pub_StatusLine(const SERVER_STATUS& st, int id);

// The project's number of the document (0 when it is not in the project).
int Pub_DocNumber(const DOCUMENT* doc);

// The data files ("*.sdh") of a folder of downloads that are new to the
// import: the name parses, partials only when asked, stamped later than the
// status's cut-off (a work file carries its local copy's time), of the
// survey's base name; a work file by the rule (0 as any other file, 1 left
// out, 2 taken without the history test); any other file unless an import
// history entry names its path.
std::vector<std::string> Pub_NewDataFiles(const std::string& folder, const SERVER_STATUS& st,
                                          bool partialsToo, int wipRule);

// Imports the data file at path into questionnaire docNumber and saves the
// project; result gets "Import OK", or why the file was not imported (for
// a file that could not be read, the line and field). Non-zero when
// imported and saved.
int Pub_ImportDataFile(pui::Wnd* window, const char* path, int docNumber, std::string* result);

// The download branch of the frame's Wexform import: with exactly one
// questionnaire on an enabled site that answers can be downloaded from, asks
// whether to download first and runs the download and import on Yes. true
// when the command ended here (Yes or Cancel); false for the plain import.
bool Pub_WexformImportDownload(pui::Wnd* frame);
