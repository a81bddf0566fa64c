/*
 * Gets an FTP connection ready for a web site and runs a dialog when the stored settings do not do
 * it. Svr_EnsureConnected finds the site's section by name and passes it to the ConnectSite of the
 * dialog that fits the access kind. ConnectSite binds the dialog to the connection and section,
 * loads the settings and tries them; failing that, the dialog runs and its Connect button tries
 * again with its own fields. Both dialogs work on the caller's FTP_CONN, so the state of that
 * connection, not a dialog result, tells the outcome.
 */
#include "publish_ui/ftp_dlg.h"

#include <map>

#include "appstate/appglob.h"
#include "platform/net/net.h"
#include "publish/sites_def.h"
#include "util/vc_internal.h"

namespace {

// The source code of the connection's error reports.
constexpr uint16_t kSrcEnsure = 0xD191;

enum : int {
    kSiteName = 4844,
    kStatus = 4846,
    kAddress = 4855,
    kPassive = 4854,
    kUser = 4856,
    kPassword = 4852,
    kPasswordLabel = 4851,
    kSavePassword = 4853,
    kUnlock = 4847,
    kConnect = 4845,
    kDisconnect = 4894,
};

// Passwords of hosting accounts typed in this run, by section; never stored.
std::map<std::string, std::string>& SessionPasswords() {
    static std::map<std::string, std::string> m;
    return m;
}

// Overwrites the characters before dropping them, because clear() alone just sets the length to 0
// and leaves the old bytes in the buffer.
void Wipe(std::string& s) {
    s.assign(s.size(), '\0');
    s.clear();
}

std::string Trimmed(std::string t) {
    // Blank text has to return here, since substr would throw with npos as its start. For " ab "
    // the first and last positions are 1 and 2, so 2 characters are kept.
    size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

// An FTP address with a server: its host and port.
bool FtpAddress(const std::string& text, std::string* host, int* port) {
    // host and port are written on success alone. Callers rely on this: an empty host means
    // failure to Connect, and a port set beforehand survives a bad address.
    pnet::Url u;
    if (!pnet::ParseUrl(text, &u) || u.scheme != "ftp" || !pnet::IsValidHost(u.host)) return false;
    *host = u.host;
    *port = u.port ? u.port : 21;
    return true;
}

// The five keys of the dialog's section into its fields (both dialogs name
// them alike).
template <class D> void ReadKeys(D& d) {
    SITE_FTP_KEYS k;
    Site_ReadFtp(d.section.c_str(), &k);
    d.address = k.address;
    d.user = k.user;
    // The old password is wiped before the assignment, as a shorter new one could leave the tail
    // of the old one in the buffer. The copy in k is wiped for the same reason once it has been
    // handed over.
    Wipe(d.password);
    d.password = k.password;
    Wipe(k.password);
    d.passive = k.passive;
    d.savePassword = k.savePassword;
}

// The silent try of ConnectSite with what the dialog read; true when
// connected.
template <class D> bool ConnectStored(D& d, pui::Wnd* parent) {
    std::string host;
    int port = 21;
    // An address without a usable FTP host counts as not connected, with no attempt made, so
    // ConnectSite goes on to show the dialog where it can be seen.
    if (!FtpAddress(d.address, &host, &port)) return false;
    Inet_FtpBindSite(d.conn, d.section.c_str());
    return Inet_FtpConnect(d.conn, parent, host.c_str(), d.user.c_str(), d.password.c_str(),
                           uint16_t(port), d.passive) != 0;
}

} // namespace

// ---- own servers ----

CWebFtpDlg::CWebFtpDlg(pui::Wnd* parent) : Dialog(1433, parent) {
    // filling_ is up while the program itself writes to the controls, so that those changes do not
    // count as edits and bring up the save question on closing.
    for (int id : {kAddress, kUser, kPassword})
        On(pui::Notify::Changed, id, [this] {
            if (!filling_) modified = true;
        });
    for (int id : {kPassive, kSavePassword})
        On(pui::Notify::Clicked, id, [this] {
            if (!filling_) modified = true;
        });
    On(pui::Notify::Clicked, kUnlock, [this] {
        if (pui::MessageBox(
                this,
                "This web site setup may be used by other Wexform projects (it's saved in your "
                "personal Windows settings).  Edits will affect those other project's next "
                "publish too.\r\n\r\nDo you still wish to unlock?",
                "Site Unlock", pui::kMbOkCancel | pui::kMbIconQuestion) == pui::kIdOk)
            locked = 0;
        Refresh();
    });
    On(pui::Notify::Clicked, kDisconnect, [this] {
        Inet_FtpClose(conn);
        Refresh();
    });
    On(pui::Notify::Clicked, kConnect, [this] { Connect(); });
}

CWebFtpDlg::~CWebFtpDlg() {
    Wipe(password);
}

void CWebFtpDlg::LoadSettings() {
    ReadKeys(*this);
    std::string host;
    // The port is derived from the address and not a key of its own. FtpAddress leaves it alone on
    // failure, so a port from an earlier address must be reset to 21 here.
    if (!FtpAddress(address, &host, &port)) port = 21;
}

void CWebFtpDlg::SaveSettings() {
    // Without a section there is nowhere to write, so the request is just noted in saveLater and
    // the fields keep the values.
    if (section.empty()) {
        saveLater = true;
        return;
    }
    // The values are matched to the fields of SITE_FTP_KEYS by position, so this list must follow
    // the order in which that structure declares them.
    SITE_FTP_KEYS k{address, user, password, passive, savePassword};
    Site_WriteFtp(section.c_str(), k);
    Wipe(k.password);
    saveLater = false;
}

bool CWebFtpDlg::Connected() {
    return isLocal || Inet_FtpIsConnected(conn);
}

bool CWebFtpDlg::OnInitDialog() {
    // The settings are read again even if ConnectSite has just loaded them, so values put into the
    // fields before DoModal are replaced by the stored ones.
    LoadSettings();
    if (isHosted && address.empty()) address = Site_HostingFtpAddr();
    filling_ = true;
    SetItemText(kSiteName,
                siteName.empty() ? std::string("<new un-named server>") : "Site: " + siteName);
    SetItemText(kAddress, address);
    SetItemText(kUser, user);
    SetItemText(kPassword, password);
    CheckItem(kPassive, passive ? 1 : 0);
    CheckItem(kSavePassword, savePassword == 1 ? 1 : 0);
    filling_ = false;
    Refresh();
    // Cleared last, so that a freshly filled dialog starts out as unchanged.
    modified = false;
    return true;
}

void CWebFtpDlg::Refresh() {
    bool on = Connected();
    // Fields are open for editing when the site is unlocked, not connected and no attempt is
    // running. A locked, unconnected site thus has grey fields but working Unlock and Connect
    // buttons.
    bool edit = !locked && !on && !connecting;
    for (int id : {kAddress, kPassive, kUser, kPassword, kSavePassword})
        EnableItem(id, edit);
    EnableItem(kUnlock, locked && !on && !connecting);
    EnableItem(kConnect, !on && !connecting);
    EnableItem(kDisconnect, on && !connecting);
    SetItemText(kStatus, on ? "Connected to server" : "Not connected to server");
}

void CWebFtpDlg::ReadControls() {
    address = Trimmed(GetItemText(kAddress)).substr(0, 260);
    user = Trimmed(GetItemText(kUser)).substr(0, 260);
    // The password is taken exactly as typed, while address and user are trimmed: blanks at its
    // ends may belong to it.
    Wipe(password);
    password = GetItemText(kPassword).substr(0, 260);
    passive = IsItemChecked(kPassive) ? 1 : 0;
    savePassword = IsItemChecked(kSavePassword) ? 1 : 0;
}

void CWebFtpDlg::Connect() {
    connectPressed = true;
    ReadControls();
    std::string host;
    if (!FtpAddress(address, &host, &port)) {
        std::string prefixed = ("ftp://" + address).substr(0, 260);
        if (FtpAddress(prefixed, &host, &port)) {
            address = prefixed;
            filling_ = true;
            SetItemText(kAddress, address);
            filling_ = false;
        }
    }
    // The checks run in the order of the fields and report the first gap only. host is still empty
    // if both tries above failed.
    const char* problem = nullptr;
    if (host.empty())
        problem = "FTP Address is not usable";
    else if (user.empty())
        problem = "FTP User ID missing";
    else if (password.empty())
        problem = "FTP password missing";
    if (problem) {
        pui::MessageBox(this, problem, "FTP Setup", pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // The flag must be up before Refresh, which greys all buttons and fields during the attempt,
    // and down again before the second Refresh, which frees them.
    connecting = true;
    Refresh();
    Inet_FtpBindSite(conn, section.c_str());
    Inet_FtpConnect(conn, this, host.c_str(), user.c_str(), password.c_str(), uint16_t(port),
                    passive);
    connecting = false;
    Refresh();
    // Settings are stored after a connection has been made. When it fails, the dialog stays open
    // with what was typed and nothing is written.
    if (Inet_FtpIsConnected(conn)) {
        SaveSettings();
        modified = false;
        EndDialog(pui::kIdOk);
    }
}

void CWebFtpDlg::OnCancel() {
    if (modified && pui::MessageBox(this, "Do you want to save changes before closing?", "FTP",
                                    pui::kMbYesNo | pui::kMbIconWarning) == pui::kIdYes) {
        // The members still hold the values of the last load or connect attempt, so the controls
        // must be read before saving.
        ReadControls();
        SaveSettings();
        EndDialog(pui::kIdOk);
        return;
    }
    EndDialog(0);
}

void CWebFtpDlg::OnHelp() {
    App_WebHelpTopic(769);
}

void CWebFtpDlg::ConnectSite(CWebFtpDlg* dlg, pui::Wnd* parent, FTP_CONN* conn, const char* site,
                             const char* section, int* locked) {
    // A connection that is already open is left as it is, and a missing site or section name ends
    // the call without a dialog.
    if (!dlg || !conn || Inet_FtpIsConnected(conn) || !site || !*site || !section || !*section)
        return;
    dlg->conn = conn;
    dlg->siteName = site;
    dlg->section = section;
    dlg->revision = SITE_PROGRAM_REVISION;
    // Without a caller's lock value the site counts as locked.
    dlg->locked = locked ? *locked : 1;
    dlg->isFtp = true;
    dlg->isLocal = dlg->isHosted = false;
    dlg->LoadSettings();
    if (ConnectStored(*dlg, parent)) return;
    dlg->DoModal();
    if (locked) *locked = dlg->locked;
}

// ---- the hosting service ----

CWebFtpDlgKV::CWebFtpDlgKV(pui::Wnd* parent) : Dialog(1470, parent) {
    On(pui::Notify::Clicked, kConnect, [this] {
        if (TryConnect()) EndDialog(pui::kIdOk);
    });
}

CWebFtpDlgKV::~CWebFtpDlgKV() {
    Wipe(password);
}

void CWebFtpDlgKV::LoadSettings() {
    ReadKeys(*this);
    if (address.empty()) address = Site_HostingFtpAddr();
    // A saved password comes first; the one typed earlier in this run fills in when none is
    // stored.
    if (password.empty()) {
        auto it = SessionPasswords().find(section);
        if (it != SessionPasswords().end()) password = it->second;
    }
}

void CWebFtpDlgKV::ForgetSessionPasswords() {
    // The map's strings are overwritten first, since clear() would release them with the passwords
    // still in memory.
    for (auto& [s, p] : SessionPasswords())
        Wipe(p);
    SessionPasswords().clear();
}

bool CWebFtpDlgKV::OnInitDialog() {
    LoadSettings();
    SetItemText(kSiteName, "Site: " + siteName);
    SetItemText(kUser, "User: " + user);
    // An account whose password was not saved is asked for it here.
    bool ask = password.empty();
    ShowItem(kPasswordLabel, ask);
    ShowItem(kPassword, ask);
    Refresh();
    return true;
}

void CWebFtpDlgKV::Refresh() {
    bool on = Inet_FtpIsConnected(conn);
    // The order of the tests decides: a running attempt hides the other states, and a failure
    // shows only while not connected. failed_ is set by TryConnect, so a failed try of the stored
    // settings still shows the invitation to click.
    SetItemText(kStatus, connecting ? "Making connection to server"
                         : on       ? "Connected to server"
                         : failed_  ? "Unable to connect to Kestrova server"
                                    : "Click Connect button to access Kestrova server");
    EnableItem(kConnect, !on && !connecting);
}

bool CWebFtpDlgKV::TryConnect() {
    std::string host;
    int port = 21;
    if (!FtpAddress(address, &host, &port)) return false;
    std::string typed;
    // The box counts only when OnInitDialog has shown it. Left empty, it keeps the password
    // already loaded.
    if (FindItem(kPassword) && FindItem(kPassword)->IsShown()) {
        typed = GetItemText(kPassword).substr(0, 260);
        if (!typed.empty()) {
            Wipe(password);
            password = typed;
        }
    }
    connecting = true;
    Refresh();
    Inet_FtpBindSite(conn, section.c_str());
    int ok = Inet_FtpConnect(conn, this, host.c_str(), user.c_str(), password.c_str(),
                             uint16_t(port), passive);
    connecting = false;
    failed_ = !ok;
    // Remembered after success only, so that a mistyped password is not offered again by the next
    // LoadSettings.
    if (ok && !typed.empty()) SessionPasswords()[section] = typed;
    Wipe(typed);
    Refresh();
    return ok != 0;
}

void CWebFtpDlgKV::OnCancel() {
    EndDialog(0);
}

void CWebFtpDlgKV::OnHelp() {
    App_WebHelpTopic(770);
}

void CWebFtpDlgKV::ConnectSite(CWebFtpDlgKV* dlg, pui::Wnd* parent, FTP_CONN* conn,
                               const char* site, const char* section) {
    if (!dlg || !conn || Inet_FtpIsConnected(conn) || !site || !*site || !section || !*section)
        return;
    dlg->conn = conn;
    dlg->siteName = site;
    dlg->section = section;
    dlg->revision = SITE_PROGRAM_REVISION;
    dlg->LoadSettings();
    // With neither a stored nor a remembered password the first try is skipped and the dialog asks
    // at once.
    if (!dlg->password.empty() && ConnectStored(*dlg, parent)) return;
    dlg->DoModal();
}

// ---- connecting a site ----

int Svr_EnsureConnected(SERVER_SITE* site, pui::Wnd* parent, FTP_CONN* ftp) {
    if (!site || !(site->flags & SITE_IN_USE)) return 0;
    const uint32_t access = site->flags & SITE_ACCESS_MASK;
    // A local site needs no connection, so it is answered before ftp is tested and may come with a
    // null ftp.
    if (access == SITE_LOCAL) return 1;
    if (!ftp) return 0;
    if (Inet_FtpIsConnected(ftp)) return 1;
    char section[SITE_SECTION_SIZE] = "";
    if (!Site_FindByName(site->name, section)) return 0;
    if (access == SITE_HOSTED) {
        CWebFtpDlgKV dlg(parent);
        CWebFtpDlgKV::ConnectSite(&dlg, parent, ftp, site->name, section);
    } else {
        CWebFtpDlg dlg(parent);
        int locked = 1;
        CWebFtpDlg::ConnectSite(&dlg, parent, ftp, site->name, section, &locked);
    }
    MORVELL_UTIL* u = MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
    vc::Leave(u, kSrcEnsure);
    // The connection itself is asked, because ConnectSite returns nothing and the user may have
    // closed the dialog without connecting.
    return Inet_FtpIsConnected(ftp) ? 1 : 0;
}
