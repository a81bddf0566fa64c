// The results of a web survey publish (CWexDone31, "Wexform Publish Results
// and Upload"): the publish log, the offer to lock the questionnaire designs
// and the upload of the published files to the site the survey was
// published for. What is still to be sent are the site's two send lists
// (content and project, "|a|b|"); a list that goes through completely is
// emptied, a list with failures stays for the advanced upload.
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "publish/svr_status.h"

class CWexDone31 : public pui::Dialog {
public:
    enum : int { kLater = 8, kAdvanced = 10, kLogMax = 9900 };

    explicit CWexDone31(pui::Wnd* parent = nullptr);

    // 1 when the enabled site of the number exists (the dialog may be
    // shown); the texts are not copied and must outlive the dialog.
    int SetResults(DOCUMENT* doc, int siteNumber, const char* log, int success, const char* note,
                   int offerLock, FTP_CONN* ftp);
    // After the dialog: whether the lock box was left checked, and the
    // control panel address to open ("" none).
    int LockChecked() const { return lockChecked_; }
    const std::string& ControlPanel() const { return controlPanel_; }

    // Sends the content (0) or project (1) list of the site; failures are
    // listed in failures, noneSent tells whether nothing went. 0 when the
    // set could not be sent at all (after its own message, if any).
    int SendFileSet(int kind, std::string* failures, int* noneSent);
    void OnUploadNow();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    void SetStatus(const std::string& text);
    void Warn(const std::string& text, const char* caption = "Upload");
    void LaunchControlPanel();
    // A send list of the site (0 content, 1 project); "" when empty.
    std::string SendList(int kind) const;
    void FreeSendList(int kind);

    int success_ = 0;
    const char* log_ = nullptr;
    const char* note_ = nullptr;
    int offerLock_ = 0;
    int lockChecked_ = 0;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int siteNumber_ = 0;
    SERVER_SITE* site_ = nullptr;
    int scrolled_ = 0;
    FTP_CONN* ftp_ = nullptr;
    std::string controlPanel_;
    // The server's answer to the first file it refused in this upload.
    std::string refusal_;
};

// The publish command's results: shows the dialog; "Advanced" opens the
// advanced upload sheet ("Wexform Publish Completed"), which locks
// questionnaire changes itself when asked. Otherwise a lock left checked is
// made and openAfter (may be null) gets the control panel address to open
// once the caller has closed. 0 when the dialog could not be shown.
int Pub_RunPublishResults(pui::Wnd* parent, DOCUMENT* doc, int siteNumber, const char* log,
                          int success, int offerLock, FTP_CONN* ftp, std::string* openAfter);
