// The FTP settings of a web site definition and the connection dialogs:
// CWebFtpDlg for own servers (address, user id, password, passive mode,
// whether the password is saved), CWebFtpDlgKV for the hosting service
// (the stored account, nothing to edit). Their ConnectSite first tries the
// stored settings without a dialog and shows it only when that fails.
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "publish/inet.h"
#include "publish/sites_def.h"

class CWebFtpDlg : public pui::Dialog {
public:
    explicit CWebFtpDlg(pui::Wnd* parent = nullptr);
    ~CWebFtpDlg() override;

    static void ConnectSite(CWebFtpDlg* dlg, pui::Wnd* parent, FTP_CONN* conn, const char* site,
                            const char* section, int* locked);
    // The five keys of the bound section.
    void LoadSettings();
    void SaveSettings();

    // The binding, set by ConnectSite or by the definition dialog.
    FTP_CONN* conn = nullptr;
    bool isLocal = false; // counts as connected
    bool isFtp = true;
    bool isHosted = false;
    std::string section, siteName, revision;
    int locked = 1;
    bool connectPressed = false;
    bool connecting = false;
    bool modified = false;
    std::string address, user, password;
    int port = 21;
    int passive = 0;
    int savePassword = 0;
    // No section yet: the definition dialog saves the settings once it has
    // one.
    bool saveLater = false;

protected:
    bool OnInitDialog() override;
    void OnCancel() override; // "Close"
    void OnHelp() override;

private:
    bool Connected();
    void Refresh();
    void Connect();
    void ReadControls();
    bool filling_ = false;
};

class CWebFtpDlgKV : public pui::Dialog {
public:
    explicit CWebFtpDlgKV(pui::Wnd* parent = nullptr);
    ~CWebFtpDlgKV() override;

    static void ConnectSite(CWebFtpDlgKV* dlg, pui::Wnd* parent, FTP_CONN* conn, const char* site,
                            const char* section);
    void LoadSettings();
    // The password of this run for a definition whose password is not saved.
    static void ForgetSessionPasswords();

    FTP_CONN* conn = nullptr;
    std::string siteName, section, revision;
    bool connecting = false;
    std::string address, user, password;
    int passive = 0;
    int savePassword = 0;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    bool TryConnect();
    void Refresh();
    bool failed_ = false;
};

// 1 when the site can be used for transfer now: a local site at once, an
// FTP or hosting site connected, through its stored settings or else the
// login dialog of its kind.
int Svr_EnsureConnected(SERVER_SITE* site, pui::Wnd* parent, FTP_CONN* ftp);
