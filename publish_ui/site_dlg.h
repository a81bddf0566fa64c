// The web site definitions dialog (CWebSiteDlg): lists, adds, copies,
// edits, deletes and tests the user's web site definitions, to manage them
// all or to define a site for the open questionnaire; and the question that
// a change of a definition's name asks (CSvrNameChgDlg).
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "project/sites.h"
#include "publish/inet.h"
#include "publish_ui/ftp_dlg.h"

class CWebSiteDlg : public pui::Dialog {
public:
    explicit CWebSiteDlg(pui::Wnd* parent = nullptr);
    ~CWebSiteDlg() override;

    // Prepares the dialog before it runs modally: with newSite a new site
    // for the project; else with a previous-site name the site the project
    // used before (name fixed, location 1 to 3 or open); else managing, with
    // the definition named current shown first. sites and sites2 are the
    // project's two site lists (SERVER_SITE_COUNT records each, or null).
    // Always 1.
    int Setup(pui::Wnd* parent, const char* current, int newSite, const char* previous,
              int previousLocation, SERVER_SITE* sites, SERVER_SITE* sites2);

    // The name of the definition (after IDOK: the one saved).
    const std::string& Name() const { return name_; }

    // The entry checks: kCheckAll for OK, kCheckAddresses for "Test URLs",
    // kCheckConnection for the connection test.
    enum Scope { kCheckAll, kCheckAddresses, kCheckConnection };
    bool CheckEntries(Scope scope);
    bool CheckHostingAccount();
    // The text "Copy to Clipboard" puts there.
    std::string ClipboardText();
    // The joined text of "Test URLs" and whether every address answered and
    // was compatible (after the entry check of the addresses).
    std::string TestUrls(bool* allFound);

    bool Editing() const { return inserting_ || copying_ || modifying_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    bool ProjectMode() const { return newSite_ || previous_; }
    void StartCommand();
    void FillList();
    void ShowSelection();
    void ReadDefinition(const std::string& section);
    void FillControls();
    void Refresh();
    void ClearDefinition();
    void LeaveEditing();
    void Browse(int edit);
    void TestConnection();
    void ConnectHosting();
    void ShowFtpSettings();
    void CopyToClipboard();
    void ReadTexts();
    bool NameInUse(const std::string& name);
    void RenameSites(const std::string& from, const std::string& to);
    void Warn(const char* text, const char* caption = "Web Site Setup");
    void WipePassword();

    FTP_CONN* conn_ = nullptr;
    CWebFtpDlg ftpDlg_;
    SERVER_SITE* sites_ = nullptr;
    SERVER_SITE* sites2_ = nullptr;

    // Modes and states.
    bool managing_ = true;
    bool previous_ = false;
    bool previousOpen_ = false; // the previous location is not known
    bool newSite_ = false;
    bool inserting_ = false, copying_ = false, modifying_ = false;
    bool testing_ = false;
    int previousLocation_ = 0;
    std::string wanted_; // the name the list selects when filled

    // The selected definition.
    std::string section_;
    std::string name_;
    std::string revision_;
    int location_ = 0;
    bool compatible_ = true;
    std::string siteUrl_, svySubUrl_, libSubUrl_, svyScriptDir_, projScriptDir_, svyLoadDir_,
        projLoadDir_;
    std::string account_, password_;
    int savePassword_ = 0;
    std::string selName_;
    bool filling_ = false;
};

// Results of the name-change question.
enum : int {
    SVRNAME_CANCEL = 0,
    SVRNAME_CHANGE = 1,
    SVRNAME_COPY = 2,
    SVRNAME_BACK = 3,
};

class CSvrNameChgDlg : public pui::Dialog {
public:
    CSvrNameChgDlg(pui::Wnd* parent, const std::string& oldName, const std::string& newName);

protected:
    bool OnInitDialog() override;
    void OnHelp() override;

private:
    std::string old_, new_;
};
