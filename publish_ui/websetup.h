// The web survey setup of a paged web questionnaire (COnlineWX31, "Web
// Survey Setup"): one summary line for each area of the survey's on-line
// settings (respondent login, answer tests, online reports, embedded
// operation, server) with an "Edit" button opening that area's editor, and
// the buttons that preview, publish and transfer the survey. The dialog
// works on the questionnaire's own web-survey settings; each editor it opens
// works on a copy and hands it back as one undoable edit. It owns the one
// FTP connection that every transfer opened from it shares.
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "publish/inet.h"

struct WEB_SETTINGS;
struct LOGIN_REC;

class COnlineWX31 : public pui::Dialog {
public:
    // The commands the initial action posts to the dialog once it shows.
    enum : int { kCmdPreview = 33106, kCmdPublish = 33107, kHelpTopic = 764 };
    explicit COnlineWX31(pui::Wnd* parent = nullptr);
    ~COnlineWX31() override;

    // 1 when the dialog can be shown: docNumber names a questionnaire with
    // web-survey settings in survey mode 8 to 22 and the action is 0 (none),
    // 1 (preview) or 2 (publish). Settings without server sites get eight
    // empty ones and survey mode 22.
    int Prepare(int docNumber, int action);

    // Fills the five summary lines (5141 to 5145).
    void UpdateSummary();
    // Counts question q into the answer-test counts.
    void CountQstTests(int q, int* testable, int* enabled, int* must) const;
    // Stores the content folders of hosting-service sites without the
    // service's "users\<id>\" prefix.
    void TrimHostedFolders();
    // The questionnaire-lock question run before every edit, the preview and
    // the publish: 1 when questionnaire changes are not locked (any more), or
    // for the preview and the publish (edits 0), which change no question,
    // unless the user cancelled.
    int AskUnlockEdits(int edits = 1);
    // 1 when a compatible site is selected; otherwise a message naming the
    // operation and 0.
    int CheckSiteSelected(const char* operation);

    // The handlers of the buttons.
    void OnEditLogins();
    void OnEditAnswerTests();
    void OnEditReports();
    void OnEditEmbedded();
    void OnEditServer();
    void OnAdvancedUpload();
    void OnGetLatestData();
    void OnAdvancedDownload();
    // Writes a preview of the survey after the checks of a preview.
    void OnPreview();
    // The checks before a preview (mode 0) or a publish (1) of the
    // questionnaire: 1 when it may go on, else 0 after the message.
    int CheckBeforePublish(int mode, DOCUMENT* doc);
    // Publishes the survey to its site after the checks; the results
    // dialog follows, and a successful publish ends the dialog with 1.
    void OnPublish();

    DOCUMENT* Doc() const;
    WEB_SETTINGS* Web() const;
    int SiteNumber() const;
    FTP_CONN* Ftp() const { return ftp_; }
    // The address to open once the dialog has closed ("" none).
    const std::string& OpenAfter() const { return openAfter_; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    enum : uint32_t { kMsgCommand = pui::kMsgUser + 0x152 };
    void RunCommand(int command);
    void ShowLockLabel();
    // Runs an editor after the lock question, then refreshes the lines.
    template <class F> void Edit(F run);
    void FreeFtp();
    int CheckPublish(DOCUMENT* doc, WEB_SETTINGS* w);

    int docNumber_ = 0;
    int action_ = 0;
    FTP_CONN* ftp_ = nullptr;
    std::string openAfter_;
};

// The local preview of a paged web survey (CPreviewWX, "Preview HTML"): the
// folder it is written to (kept in the settings' text 43 when it is not the
// default "Preview Tmp/" of the data folder) and whether the browser shows
// it afterwards.
class CPreviewWX : public pui::Dialog {
public:
    enum : int { kHelpTopic = 771, kFolderText = 43 };
    explicit CPreviewWX(pui::Wnd* parent = nullptr);
    ~CPreviewWX() override;
    // 0 without a document or its web-survey settings; else works on a copy
    // of the settings.
    int Prepare(DOCUMENT* doc);
    // The address of the preview's first page to open once the dialog has
    // closed ("" none).
    const std::string& LaunchAddress() const { return launch_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    void Warn(const std::string& text);
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    std::string shown_, default_, launch_;
};

// The "file:///" address of a file on this computer (an absolute path),
// its characters that may not stand in an address escaped.
std::string Pub_FileUrl(const std::string& path);

// The first problem of login l (0 the respondent login, n the n-th report
// login) with the request to edit it, into msg (PUB_LOGIN_MSG_SIZE bytes);
// empty when the login can be published. A valid access file marks the
// password settings as read from a PIN file.
enum : int { PUB_LOGIN_MSG_SIZE = 1000 };
void Pub_CheckLogin(LOGIN_REC* l, int n, const WEB_SETTINGS* w, char* msg);

// Runs the setup of questionnaire docNumber with the action (0 none, 1
// preview, 2 publish): the 3.0 publish wizard for a survey in the 3.0 site
// format, the setup dialog for a paged one. After a successful publish the
// project is saved and the control panel address opened.
void Pub_RunWebSetup(pui::Wnd* parent, int docNumber, int action);
