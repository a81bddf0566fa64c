/*
 * Manages web site definitions kept in the user's settings, or takes down one new or earlier site
 * for a project, and tests its addresses and FTP connection. Setup must run before the dialog
 * opens: it picks the mode and creates the connection shared with the embedded FTP settings
 * dialog. ShowSelection loads a definition into the fields and the controls, Refresh shows and
 * enables controls by mode and location, and CheckEntries brings typed values back into the fields
 * before OnOK writes them. Most commands first run StartCommand, which clears the status and
 * closes an open connection; browsing keeps it open. A separate small dialog asks what a changed
 * name should mean.
 */
#include "publish_ui/site_dlg.h"

#include <cstdio>
#include <cstring>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "platform/base/timeutil.h"
#include "platform/net/net.h"
#include "publish/sites_def.h"
#include "publish_ui/folder_browse.h"
#include "publish_ui/site_icons.h"

namespace {

enum : int {
    kListGroup = 5252,
    kList = 5244,
    kInsert = 5245,
    kModify = 5246,
    kDelete = 5247,
    kCopy = 5248,
    kModeCaption = 5253,
    kClipboard = 5255,
    kName = 4637,
    kNameLabel = 6001,
    kRevision = 4842,
    kRevisionLabel = 6002,
    kOwnRevision = 5243,
    kServerLabel = 5250,
    kHosted = 4638,
    kLocal = 4805,
    kFtp = 4806,
    kBrowserGroup = 4813,
    kSiteUrl = 3197,
    kTestUrls = 4887,
    kSvySubUrl = 4827,
    kLibSubUrl = 4830,
    kScriptGroup = 4831,
    kSvyScriptDir = 3198,
    kProjScriptDir = 3199,
    kUploadGroup = 4832,
    kSvyLoadDir = 4828,
    kProjLoadDir = 4829,
    kBrowseSvy = 3319,
    kBrowseProj = 3318,
    kStatus = 4812,
    kConnect = 3950,
    kAccountGroup = 5202,
    kAccountLabel = 5203,
    kAccount = 5204,
    kPasswordLabel = 5205,
    kPassword = 5206,
    kSavePassword = 5207,
};

constexpr int kBrowserLabels[] = {6003, 6004, 6005};
constexpr int kScriptLabels[] = {6006, 6007};
constexpr int kUploadLabels[] = {6008, 6009};

constexpr char kCaption[] = "Web Site Setup";
constexpr char kHostCaption[] = "Kestrova FTP Setup";

// The characters are overwritten before the string is cleared, because clear alone only resets the
// length and would leave the password in the buffer.
void Wipe(std::string& s) {
    s.assign(s.size(), '\0');
    s.clear();
}

std::string Revised(std::string rev) {
    // Only codes of exactly three characters are changed, and only their first and last letter:
    // "a2o" becomes "A2O". Any other length comes back as typed and is left to the caller's check.
    if (rev.size() == 3) {
        if (rev[0] >= 'a' && rev[0] <= 'z') rev[0] = char(rev[0] - 'a' + 'A');
        if (rev[2] >= 'a' && rev[2] <= 'z') rev[2] = char(rev[2] - 'a' + 'A');
    }
    return rev;
}

bool Found(int status) {
    // Success and redirect answers count as found. So does 403, since a server that forbids a
    // folder has still shown that the address exists; 404 does not count.
    return (status >= 200 && status <= 399) || status == 403;
}

} // namespace

// ---- the name-change question ----

CSvrNameChgDlg::CSvrNameChgDlg(pui::Wnd* parent, const std::string& oldName,
                               const std::string& newName)
    : Dialog(1439, parent), old_(oldName), new_(newName) {
    // Each button ends the dialog with its own code, which CheckEntries switches on. Cancel has a
    // code too, so closing the question does not pass for one of the other answers.
    On(pui::Notify::Clicked, 4951, [this] { EndDialog(SVRNAME_COPY); });
    On(pui::Notify::Clicked, 4952, [this] { EndDialog(SVRNAME_CHANGE); });
    On(pui::Notify::Clicked, 4953, [this] { EndDialog(SVRNAME_BACK); });
    On(pui::Notify::Clicked, pui::kIdCancel, [this] { EndDialog(SVRNAME_CANCEL); });
}

bool CSvrNameChgDlg::OnInitDialog() {
    SetItemText(4950, "This web site definition is saved in your Windows user profile and may "
                      "be in use by other survey projects.\r\n\r\nChanging its name from '" +
                          old_ + "' to '" + new_ +
                          "' will disconnect it from those other projects if any "
                          "exist.\r\n\r\nWhat would you like to do?");
    return true;
}

void CSvrNameChgDlg::OnHelp() {
    App_WebHelpTopic(767);
}

// ---- the definitions dialog ----

CWebSiteDlg::CWebSiteDlg(pui::Wnd* parent) : Dialog(1431, parent), ftpDlg_(this) {
    On(pui::Notify::SelChange, kList, [this] {
        // Selecting another entry drops any editing mode and loads the stored definition.
        // ShowSelection has to come before Refresh, which decides visibility from the fields it
        // fills.
        StartCommand();
        inserting_ = copying_ = modifying_ = false;
        ShowSelection();
        Refresh();
    });
    On(pui::Notify::Clicked, kInsert, [this] {
        StartCommand();
        inserting_ = true;
        copying_ = modifying_ = false;
        ShowSelection();
        Refresh();
    });
    On(pui::Notify::Clicked, kModify, [this] {
        StartCommand();
        // The mode is set only after a yes, so declining leaves the dialog as it was. The
        // definition is already loaded by the selection, and no ShowSelection is needed here.
        if (pui::MessageBox(this,
                            "Reminder: this web site may be used by other Wexform projects (it's "
                            "saved in your personal Windows settings).\r\nEdits will affect any "
                            "using project's next publish.\r\n\r\nDo you still wish to edit it?",
                            "Site Edit", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return;
        modifying_ = true;
        Refresh();
    });
    On(pui::Notify::Clicked, kCopy, [this] {
        StartCommand();
        // The mode must be set before ShowSelection, which reads it to rename the loaded
        // definition and detach it from its section.
        copying_ = true;
        inserting_ = modifying_ = false;
        ShowSelection();
        Refresh();
    });
    On(pui::Notify::Clicked, kDelete, [this] {
        StartCommand();
        // Without a section there is no stored definition to delete.
        if (section_.empty()) return;
        if (pui::MessageBox(this,
                            "You asked to DELETE this web site which is saved in your personal "
                            "Windows settings.\r\nDeleting will make it unavailable to any "
                            "project's that had been using it.\r\n\r\nDo you still wish to delete?",
                            "Site Delete", pui::kMbYesNo) != pui::kIdYes)
            return;
        Site_DeleteDefinition(section_.c_str());
        // With no wanted name, FillList falls back to the first remaining entry.
        wanted_.clear();
        FillList();
        ShowSelection();
        Refresh();
    });
    // The numbers are the location codes used throughout and stored with the definition: 1 for a
    // local or LAN disk, 2 for a remote FTP server, 3 for the hosted account.
    const std::pair<int, int> radios[] = {{kHosted, 3}, {kLocal, 1}, {kFtp, 2}};
    for (const auto& radio : radios) {
        const int location = radio.second;
        On(pui::Notify::Clicked, radio.first, [this, location] {
            StartCommand();
            if (location_ == location) return;
            // What was typed is taken into the fields before the location changes, so it is still
            // there when the user switches back.
            ReadTexts();
            location_ = location;
            Refresh();
        });
    }
    On(pui::Notify::Clicked, kBrowseSvy, [this] { Browse(kSvyLoadDir); });
    On(pui::Notify::Clicked, kBrowseProj, [this] { Browse(kProjLoadDir); });
    for (int id : {kAccount, kPassword})
        On(pui::Notify::Changed, id, [this] {
            // A connection made with the former account or password no longer matches what is
            // typed, so typing closes it. The flag keeps the dialog's own filling from doing the
            // same.
            if (!filling_) StartCommand();
        });
    On(pui::Notify::Clicked, kTestUrls, [this] {
        StartCommand();
        // CheckEntries is needed first for more than its verdict: it puts the normalised addresses
        // into the fields TestUrls reads.
        if (!CheckEntries(kCheckAddresses)) return;
        bool all = false;
        std::string text = TestUrls(&all);
        pui::MessageBox(this, text, "URL Test",
                        pui::kMbOk | (all ? pui::kMbIconInformation : pui::kMbIconWarning));
    });
    On(pui::Notify::Clicked, kConnect, [this] {
        // Any earlier connection is closed first, so the test result reflects the settings as they
        // are now.
        StartCommand();
        TestConnection();
    });
    On(pui::Notify::Clicked, kClipboard, [this] {
        StartCommand();
        CopyToClipboard();
    });
}

CWebSiteDlg::~CWebSiteDlg() {
    // The password is held twice, here and in the embedded FTP dialog, and both copies are wiped
    // before the connection is freed.
    WipePassword();
    Inet_FreeFtp(&conn_);
}

void CWebSiteDlg::WipePassword() {
    Wipe(password_);
    Wipe(ftpDlg_.password);
}

// Exactly one of three modes results. A new site takes precedence, then a non-empty previous name;
// otherwise the dialog manages the stored definitions, with current as the name to select. The
// site lists are kept as pointers and not copied, so they must outlive the dialog; either may be
// null as far as this class is concerned.
int CWebSiteDlg::Setup(pui::Wnd* parent, const char* current, int newSite, const char* previous,
                       int previousLocation, SERVER_SITE* sites, SERVER_SITE* sites2) {
    (void)parent;
    sites_ = sites;
    sites2_ = sites2;
    newSite_ = newSite != 0;
    previous_ = !newSite_ && previous && *previous;
    managing_ = !newSite_ && !previous_;
    previousOpen_ = false;
    previousLocation_ = 0;
    name_.clear();
    if (previous_) {
        name_ = std::string(previous).substr(0, SITE_NAME_MAX);
        previousLocation_ = previousLocation;
        // A previous location outside 1 to 3 is unknown: it is set to 0 and the user gets the
        // radios to choose one. A known location is taken over and its radios stay hidden.
        previousOpen_ = previousLocation < 1 || previousLocation > 3;
        if (previousOpen_) previousLocation_ = 0;
    } else if (managing_ && current) {
        wanted_ = std::string(current).substr(0, SITE_NAME_MAX);
    }
    // A second Setup reuses the existing connection object. The FTP dialog gets the same pointer,
    // so a connection made there is seen here as well.
    if (!conn_) Inet_NewFtp(&conn_, "Zentriq");
    ftpDlg_.conn = conn_;
    return 1;
}

bool CWebSiteDlg::OnInitDialog() {
    const std::pair<int, int> icons[] = {{kInsert, SITE_ICON_INSERT},
                                         {kModify, SITE_ICON_MODIFY},
                                         {kDelete, SITE_ICON_DELETE},
                                         {kCopy, SITE_ICON_CAMERA}};
    for (const auto& [id, icon] : icons)
        Item(id).SetImage(Site_ButtonIcon(icon));
    // The list must be filled and a selection made before ShowSelection reads it, and Refresh
    // comes last because it depends on the loaded fields.
    FillList();
    ShowSelection();
    Refresh();
    return true;
}

void CWebSiteDlg::OnDestroy() {
    WipePassword();
    // Emptying the password edit would raise its change handler and run StartCommand; the flag
    // suppresses that while the dialog is being taken down.
    filling_ = true;
    if (FindItem(kPassword)) SetItemText(kPassword, "");
    filling_ = false;
    if (conn_) Inet_FtpClose(conn_);
}

void CWebSiteDlg::OnHelp() {
    App_WebHelpTopic(766);
}

void CWebSiteDlg::Warn(const char* text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

void CWebSiteDlg::StartCommand() {
    if (FindItem(kStatus)) SetItemText(kStatus, "");
    // Commands thus start without a leftover connection, whose server or login may differ from
    // what is now selected or typed.
    if (conn_ && Inet_FtpIsConnected(conn_)) Inet_FtpClose(conn_);
}

void CWebSiteDlg::FillList() {
    pui::Control& list = Item(kList);
    list.ResetContent();
    selName_.clear();
    // For a project's site the list stays empty and nothing is selected.
    if (!managing_) return;
    int chosen = -1;
    std::string chosenName;
    for (const SITE_LIST_ENTRY& e : Site_ListEntries()) {
        char section[SITE_SECTION_SIZE];
        Site_SectionName(e.slot, section);
        std::string name = App_GetSettings().GetString(section, "Name");
        // The item data carries the settings slot, since the position in the list need not match
        // it. Later reads build the section name from this number.
        int index = list.AddString(e.text, e.slot);
        // The first name that matches without regard to case is selected; duplicates further on
        // are ignored.
        if (chosen < 0 && !wanted_.empty() &&
            MORVELL_UTIL::StrCmpi(name.c_str(), wanted_.c_str()) == 0) {
            chosen = index;
            chosenName = name;
        }
        if (index == 0 && chosen < 0) chosenName = name;
    }
    if (list.GetCount() == 0) return;
    // When the wanted name is missing or not given, the first entry is selected and its name read
    // from its slot. selName_ thus always goes with the selected entry, which the rename checks
    // depend on.
    if (chosen < 0) {
        chosen = 0;
        char section[SITE_SECTION_SIZE];
        Site_SectionName(int(list.GetItemData(0)), section);
        chosenName = App_GetSettings().GetString(section, "Name");
    }
    list.SetCurSel(chosen);
    selName_ = chosenName;
}

void CWebSiteDlg::ClearDefinition() {
    section_.clear();
    revision_.clear();
    location_ = 0;
    compatible_ = true;
    for (std::string* t : {&siteUrl_, &svySubUrl_, &libSubUrl_, &svyScriptDir_, &projScriptDir_,
                           &svyLoadDir_, &projLoadDir_, &account_})
        t->clear();
    // The password is wiped and not merely cleared with the other texts, so its characters do not
    // stay in memory.
    Wipe(password_);
    savePassword_ = 0;
}

void CWebSiteDlg::ReadDefinition(const std::string& section) {
    pui::Settings& st = App_GetSettings();
    siteUrl_ = st.GetString(section, "SiteURL");
    revision_ = st.GetString(section, "Revision");
    int n = Site_RevisionCode(revision_.c_str());
    int location = st.GetInt(section, "Location", 0);
    // A definition can be used when its revision code lies between 1 and the program's own. A
    // location of 0 passes as well, since nothing but the definition's name is set up then.
    compatible_ = (n >= 1 && n <= SITE_PROGRAM_REVISION_NUMBER) || location == 0;
    if (!compatible_) {
        // An incompatible definition loses its location, revision and address, so nothing of it is
        // shown or edited. The other texts were already emptied by ClearDefinition.
        location_ = 0;
        revision_.clear();
        siteUrl_.clear();
        return;
    }
    location_ = location;
    if (location_ == 0) return;
    svySubUrl_ = st.GetString(section, "SvySubURL");
    libSubUrl_ = st.GetString(section, "LibSubURL");
    svyScriptDir_ = st.GetString(section, "SvyScriptDir");
    projScriptDir_ = st.GetString(section, "ProjScriptDir");
    svyLoadDir_ = st.GetString(section, "SvyLoadDir");
    projLoadDir_ = st.GetString(section, "ProjLoadDir");
}

// Everything is emptied first, in both this dialog and the FTP one, so no value of the former
// selection can end up in the next. A new site then starts with the program's revision, and a
// previous site also keeps its name and its location if that is known.
void CWebSiteDlg::ShowSelection() {
    ClearDefinition();
    ftpDlg_.section.clear();
    ftpDlg_.address.clear();
    ftpDlg_.user.clear();
    Wipe(ftpDlg_.password);
    ftpDlg_.passive = ftpDlg_.savePassword = 0;
    ftpDlg_.saveLater = false;
    if (inserting_ || ProjectMode()) {
        if (!previous_) name_.clear();
        revision_ = SITE_PROGRAM_REVISION;
        if (previous_ && !previousOpen_) location_ = previousLocation_;
    } else {
        pui::Control& list = Item(kList);
        int index = list.GetCurSel();
        name_.clear();
        if (index >= 0) {
            char section[SITE_SECTION_SIZE];
            Site_SectionName(int(list.GetItemData(index)), section);
            section_ = section;
            name_ = App_GetSettings().GetString(section_, "Name");
            ReadDefinition(section_);
            ftpDlg_.section = section_;
            // LoadSettings reads by the section set just before; its user and password are then
            // copied into this dialog's own fields.
            ftpDlg_.LoadSettings();
            account_ = ftpDlg_.user;
            password_ = ftpDlg_.password;
            savePassword_ = ftpDlg_.savePassword;
            if (copying_) {
                // The prefix can push the name over the limit, so it is cut again to SITE_NAME_MAX
                // characters.
                name_ = ("Copy of " + name_).substr(0, SITE_NAME_MAX);
                // An empty section marks the copy as not stored yet. OnOK then writes it as a new
                // definition instead of over the original, and NameInUse counts any stored
                // definition of that name as a clash.
                section_.clear();
                // The copy takes the FTP settings with it.
                ftpDlg_.section.clear();
                // The FTP settings cannot be saved until the copy has a section, so OnOK saves
                // them after the definition is written.
                ftpDlg_.saveLater = true;
            }
        } else {
            // With nothing selected, the definition counts as incompatible, which makes Refresh
            // hide the server controls.
            compatible_ = false;
        }
    }
    ftpDlg_.siteName = name_;
    ftpDlg_.revision = revision_;
    FillControls();
}

void CWebSiteDlg::FillControls() {
    // Setting the account and password texts raises their change handlers; the flag keeps them
    // from closing a connection and clearing the status.
    filling_ = true;
    SetItemText(kName, name_);
    SetItemText(kRevision, revision_);
    SetItemText(kOwnRevision, std::string("(this Wexform is ") + SITE_PROGRAM_REVISION + ")");
    const std::pair<int, const std::string*> texts[] = {{kSiteUrl, &siteUrl_},
                                                        {kSvySubUrl, &svySubUrl_},
                                                        {kLibSubUrl, &libSubUrl_},
                                                        {kSvyScriptDir, &svyScriptDir_},
                                                        {kProjScriptDir, &projScriptDir_},
                                                        {kSvyLoadDir, &svyLoadDir_},
                                                        {kProjLoadDir, &projLoadDir_},
                                                        {kAccount, &account_},
                                                        {kPassword, &password_}};
    for (const auto& [id, text] : texts)
        SetItemText(id, *text);
    CheckItem(kSavePassword, savePassword_ == 1 ? 1 : 0);
    filling_ = false;
}

// The controls' texts into the selected definition, as typed.
void CWebSiteDlg::ReadTexts() {
    const std::pair<int, std::string*> texts[] = {{kSiteUrl, &siteUrl_},
                                                  {kSvySubUrl, &svySubUrl_},
                                                  {kLibSubUrl, &libSubUrl_},
                                                  {kSvyScriptDir, &svyScriptDir_},
                                                  {kProjScriptDir, &projScriptDir_},
                                                  {kSvyLoadDir, &svyLoadDir_},
                                                  {kProjLoadDir, &projLoadDir_}};
    for (const auto& [id, text] : texts)
        *text = GetItemText(id);
    account_ = GetItemText(kAccount);
    // The former password is wiped before the new one replaces it.
    Wipe(password_);
    password_ = GetItemText(kPassword);
    savePassword_ = IsItemChecked(kSavePassword) ? 1 : 0;
}

// Sets the state of the controls from the mode, the location and the compatibility alone, so it
// can be called after any change. It writes no definition texts.
void CWebSiteDlg::Refresh() {
    const bool editable = (Editing() || ProjectMode()) && !testing_;
    const bool ownServer = compatible_ && (location_ == 1 || location_ == 2);
    const bool connectable = compatible_ && (location_ == 3 || location_ == 2);
    const bool hosted = compatible_ && location_ == 3;

    filling_ = true;
    CheckItem(kHosted, location_ == 3);
    CheckItem(kLocal, location_ == 1);
    CheckItem(kFtp, location_ == 2);
    filling_ = false;
    // The location can be chosen only for a definition that is new or whose former location is
    // unknown. When a stored one is modified or copied, the radios stay hidden and its location
    // stands.
    const bool chooseServer = inserting_ || newSite_ || previousOpen_;
    for (int id : {kServerLabel, kHosted, kLocal, kFtp})
        ShowItem(id, chooseServer);

    for (int id : {kRevision, kRevisionLabel, kOwnRevision, kBrowserGroup, kSiteUrl, kTestUrls,
                   kSvySubUrl, kLibSubUrl, kScriptGroup, kSvyScriptDir, kProjScriptDir,
                   kUploadGroup, kSvyLoadDir, kProjLoadDir, kBrowseSvy, kBrowseProj})
        ShowItem(id, ownServer);
    for (int id : kBrowserLabels)
        ShowItem(id, ownServer);
    for (int id : kScriptLabels)
        ShowItem(id, ownServer);
    for (int id : kUploadLabels)
        ShowItem(id, ownServer);

    ShowItem(kConnect, connectable);
    ShowItem(kStatus, connectable);
    SetItemText(kConnect, location_ == 3 ? "Test Connection" : "Set FTP Connect");
    // During a test the button and the entries are disabled, so that no second test starts and no
    // value changes under the running one.
    EnableItem(kConnect, !testing_);
    for (int id :
         {kAccountGroup, kAccountLabel, kAccount, kPasswordLabel, kPassword, kSavePassword})
        ShowItem(id, hosted);

    for (int id : {kName, kRevision, kHosted, kLocal, kFtp, kSiteUrl, kSvySubUrl, kLibSubUrl,
                   kSvyScriptDir, kProjScriptDir, kSvyLoadDir, kProjLoadDir, kTestUrls, kAccount,
                   kPassword, kSavePassword, kBrowseSvy, kBrowseProj})
        EnableItem(id, editable);
    // This must follow the loop above, which has just enabled the name again: a previous site
    // keeps the name the project knows it by.
    if (previous_) EnableItem(kName, false);

    if (Editing() || ProjectMode()) {
        ShowItem(pui::kIdOk, true);
        SetItemText(pui::kIdCancel, "Cancel");
        for (int id : {kListGroup, kList, kInsert, kModify, kDelete, kCopy, kClipboard})
            ShowItem(id, false);
        const char* caption = previous_    ? "Defining a site previously used by this project"
                              : newSite_   ? "Defining a new site for this project"
                              : inserting_ ? "Adding a new site definition"
                              : copying_   ? "Editing a copy of another site definition"
                                           : "Editing an existing site definition";
        SetItemText(kModeCaption, caption);
        ShowItem(kModeCaption, true);
    } else {
        ShowItem(pui::kIdOk, false);
        SetItemText(pui::kIdCancel, "Close");
        ShowItem(kModeCaption, false);
        for (int id : {kListGroup, kList, kInsert, kModify, kDelete, kCopy, kClipboard})
            ShowItem(id, true);
        const bool any = Item(kList).GetCurSel() >= 0;
        EnableItem(kList, true);
        EnableItem(kInsert, true);
        EnableItem(kDelete, any);
        // An incompatible definition can still be deleted or put on the clipboard, but not copied
        // or modified, because its values were not loaded.
        EnableItem(kCopy, any && compatible_);
        EnableItem(kModify, any && compatible_);
        EnableItem(kClipboard, any);
    }
}

void CWebSiteDlg::LeaveEditing() {
    inserting_ = copying_ = modifying_ = false;
}

bool CWebSiteDlg::NameInUse(const std::string& name) {
    // The project's own site lists are searched first, and only entries flagged as in use count. A
    // previous site skips them, since its name is expected to be there already.
    if (!previous_) {
        for (SERVER_SITE* list : {sites_, sites2_}) {
            if (!list) continue;
            for (size_t i = 0; i < SERVER_SITE_COUNT; ++i)
                if ((list[i].flags & SITE_IN_USE) &&
                    MORVELL_UTIL::StrCmpi(list[i].name, name.c_str()) == 0)
                    return true;
        }
    }
    char section[SITE_SECTION_SIZE];
    if (!Site_FindByName(name.c_str(), section)) return false;
    // A stored definition with this name is a clash unless it is the one being edited. New and
    // copied definitions have no section yet, so any match counts for them.
    return section_.empty() || section_ != section;
}

// The scope decides how far the check goes. The full check covers name, revision, addresses and
// folders; the connection check stops after the revision; the address check skips name and
// revision and stops after the addresses. A hosted definition needs no more than its name here.
// Fields are updated as each part passes, so a later failure leaves the earlier ones already taken
// over.
bool CWebSiteDlg::CheckEntries(Scope scope) {
    if (scope != kCheckAddresses) {
        std::string name = GetItemText(kName).substr(0, 110);
        App_GetUtil()->TrimAnsiCrLf(name.data(), 1);
        // The trim works in place on the buffer and can move the terminator, so the string's
        // length is set again from it.
        name.resize(std::strlen(name.c_str()));
        if (name.size() > SITE_NAME_MAX) name.resize(SITE_NAME_MAX);
        if (name.empty()) {
            Warn("A name is required for the web site definition");
            return false;
        }
        // Case is ignored here: changing "Main" to "main" does not bring up the question.
        bool renamed = MORVELL_UTIL::StrCmpi(name.c_str(), selName_.c_str()) != 0;
        if (modifying_ && renamed) {
            CSvrNameChgDlg ask(this, selName_, name);
            switch (ask.DoModal()) {
            case SVRNAME_CHANGE:
                break;
            case SVRNAME_COPY:
                // The edit starts over as a copy of the stored definition. Returning false stops
                // the save, so the user can go over the copy first.
                modifying_ = false;
                copying_ = true;
                ShowSelection();
                Refresh();
                return false;
            case SVRNAME_BACK:
                // The old name is put back and the check goes on, so the other edits are still
                // saved under it.
                name = selName_;
                filling_ = true;
                SetItemText(kName, name);
                filling_ = false;
                renamed = false;
                break;
            default:
                return false;
            }
        }
        if ((!modifying_ || renamed) && NameInUse(name)) {
            Warn("This name is already in use.  Please make it unique among your survey projects "
                 "and web sites");
            return false;
        }
        name_ = name;
    }
    if (location_ == 3) return true;
    if (scope != kCheckAddresses) {
        std::string rev = GetItemText(kRevision).substr(0, 10);
        App_GetUtil()->TrimAnsiCrLf(rev.data(), 1);
        rev.resize(std::strlen(rev.c_str()));
        rev = Revised(rev);
        // A code that is not three characters long gets 0 and is refused by the same test as one
        // newer than the program.
        int n = rev.size() == 3 ? Site_RevisionCode(rev.c_str()) : 0;
        if (n < 1 || n > SITE_PROGRAM_REVISION_NUMBER) {
            char msg[200];
            std::snprintf(msg, sizeof msg,
                          "An installed server application revision code between A2A and %s is "
                          "required for the web site definition",
                          SITE_PROGRAM_REVISION);
            Warn(msg);
            return false;
        }
        revision_ = rev;
        filling_ = true;
        SetItemText(kRevision, rev);
        filling_ = false;
        if (scope == kCheckConnection) return true;
    }
    // Local and FTP definitions: the addresses.
    char root[SITE_URL_MAX + 1] = "", sub[SITE_URL_MAX + 1] = "", lib[SITE_URL_MAX + 1] = "";
    // The sub-URLs below are checked against the normalised root, so the root has to come first
    // and must be present.
    switch (Site_NormaliseUrl(&Item(kSiteUrl), root, nullptr, 0)) {
    case 1:
        Warn("Web root URL missing");
        return false;
    case 2:
        Warn("Web root URL is not a usable http:// or https://");
        return false;
    default:
        break;
    }
    int rc = Site_NormaliseUrl(&Item(kSvySubUrl), sub, root, 0);
    // A result of 1 means the edit is empty. That is allowed for a sub-URL, which then stands for
    // the root itself; other non-zero results are refused.
    if (rc != 0 && rc != 1) {
        Warn("Survey content node sub-URL is not usable appended to the site URL");
        return false;
    }
    if (rc == 1) sub[0] = 0;
    rc = Site_NormaliseUrl(&Item(kLibSubUrl), lib, root, 0);
    if (rc != 0 && rc != 1) {
        Warn("Library virtual node sub-URL is not usable appended to the site URL");
        return false;
    }
    if (rc == 1) lib[0] = 0;
    siteUrl_ = root;
    svySubUrl_ = sub;
    libSubUrl_ = lib;
    if (scope == kCheckAddresses) return true;

    char folder[SITE_FOLDER_MAX + 1];
    if (Site_NormaliseFolder(&Item(kSvyScriptDir), nullptr, folder, 0)) {
        Warn("Survey content node directory path for script use on server missing");
        return false;
    }
    svyScriptDir_ = folder;
    if (Site_NormaliseFolder(&Item(kProjScriptDir), nullptr, folder, 0)) {
        Warn("Project data node directory path for script use on server missing");
        return false;
    }
    projScriptDir_ = folder;
    // Upload folders of a local definition are paths of this computer; those
    // of an FTP server lie below its home folder.
    const int strip = location_ == 1 ? 0 : 1;
    const std::pair<int, std::string*> loads[] = {{kSvyLoadDir, &svyLoadDir_},
                                                  {kProjLoadDir, &projLoadDir_}};
    for (const auto& [id, text] : loads) {
        if (Site_NormaliseFolder(&Item(id), nullptr, folder, strip)) {
            if (location_ == 1) {
                Warn(id == kSvyLoadDir ? "Survey content node for upload to server missing"
                                       : "Project data node for upload to server missing");
                return false;
            }
            // For an FTP server an empty folder is accepted and stands for the home folder. For a
            // local definition it was refused just above, because the files would have no
            // destination.
            folder[0] = 0;
            SetItemText(id, "");
        }
        *text = folder;
    }
    return true;
}

// Checks the hosting address, then the account, then the password, and changes the fields only
// when all three are usable. Both copies of the login are set, as the FTP dialog saves its own.
// Afterwards ftpDlg_.address is ready for ConnectHosting, which relies on it.
bool CWebSiteDlg::CheckHostingAccount() {
    std::string address = Site_HostingFtpAddr();
    pnet::Url url;
    if (!pnet::ParseUrl(address, &url) || url.scheme != "ftp" || url.host.empty()) {
        std::string msg = "Kestrova FTP Address " + address + " is not usable";
        Warn(msg.c_str(), kHostCaption);
        return false;
    }
    std::string user = GetItemText(kAccount).substr(0, SITE_FOLDER_MAX);
    App_GetUtil()->TrimAnsiCrLf(user.data(), 1);
    user.resize(std::strlen(user.c_str()));
    if (user.empty()) {
        Warn("Kestrova FTP User ID missing", kHostCaption);
        return false;
    }
    std::string pwd = GetItemText(kPassword).substr(0, SITE_FOLDER_MAX);
    if (pwd.empty()) {
        Warn("Kestrova FTP password missing", kHostCaption);
        return false;
    }
    account_ = user;
    Wipe(password_);
    password_ = pwd;
    // The local copy is wiped once the password is in its field.
    Wipe(pwd);
    savePassword_ = IsItemChecked(kSavePassword) ? 1 : 0;
    ftpDlg_.address = address;
    ftpDlg_.user = account_;
    Wipe(ftpDlg_.password);
    ftpDlg_.password = password_;
    ftpDlg_.passive = 0;
    ftpDlg_.savePassword = savePassword_;
    // The account is not saved at this point, since the definition may have no section yet; OnOK
    // does it after writing.
    ftpDlg_.saveLater = true;
    return true;
}

void CWebSiteDlg::RenameSites(const std::string& from, const std::string& to) {
    // The project's entries refer to a definition by name, so they follow its new one. Matching
    // ignores case, and a name too long for the entry is cut to fit.
    for (SERVER_SITE* list : {sites_, sites2_}) {
        if (!list) continue;
        for (size_t i = 0; i < SERVER_SITE_COUNT; ++i)
            if (list[i].name[0] && MORVELL_UTIL::StrCmpi(list[i].name, from.c_str()) == 0)
                std::snprintf(list[i].name, sizeof list[i].name, "%s", to.c_str());
    }
}

void CWebSiteDlg::OnOK() {
    StartCommand();
    // Outside editing there is nothing to save, so the default key has no effect.
    if (!Editing() && !ProjectMode()) return;
    if (location_ < 1 || location_ > 3) {
        Warn("Please choose a web server location: Kestrova, Remote FTP or Local/LAN disk",
             "Server");
        return;
    }
    // The account check comes first because CheckEntries only looks at the name of a hosted
    // definition.
    if (location_ == 3 && !CheckHostingAccount()) return;
    if (!CheckEntries(kCheckAll)) return;

    SITE_DEF def;
    def.name = name_;
    def.location = location_;
    def.revision = revision_;
    // A hosted definition is written without addresses and folders, even if some remain in the
    // fields from another location.
    if (location_ != 3) {
        def.siteUrl = siteUrl_;
        def.svySubUrl = svySubUrl_;
        def.libSubUrl = libSubUrl_;
        def.svyScriptDir = svyScriptDir_;
        def.projScriptDir = projScriptDir_;
        def.svyLoadDir = svyLoadDir_;
        def.projLoadDir = projLoadDir_;
    }
    char section[SITE_SECTION_SIZE];
    // The buffer goes in with the present section, empty for a new definition, and is read back
    // below as the section that was written.
    std::snprintf(section, sizeof section, "%s", section_.c_str());
    if (!Site_WriteDefinition(section, def)) {
        Warn("No room is left for another web site definition.");
        return;
    }
    // This comparison is exact, so a change of case alone also reaches the project's entries.
    // selName_ still holds the old name here because FillList has not run yet.
    const bool renamed = modifying_ && !section_.empty() && name_ != selName_;
    section_ = section;
    if (renamed) RenameSites(selName_, name_);
    if (ftpDlg_.saveLater) {
        // The section is known only now, which is why the FTP settings had to wait until the
        // definition was written.
        ftpDlg_.section = section_;
        ftpDlg_.SaveSettings();
    }
    if (ProjectMode()) {
        EndDialog(pui::kIdOk);
        return;
    }
    // Back in the list, the saved name becomes the wanted one, so FillList selects it and
    // ShowSelection reads it again as stored.
    LeaveEditing();
    wanted_ = name_;
    FillList();
    ShowSelection();
    Refresh();
}

void CWebSiteDlg::OnCancel() {
    StartCommand();
    // While a definition is being edited, Cancel only drops the edit and reloads the stored
    // values; the next one closes the dialog. For a project's site it closes at once.
    if (Editing() && !ProjectMode()) {
        LeaveEditing();
        ShowSelection();
        Refresh();
        return;
    }
    EndDialog(0);
}

void CWebSiteDlg::Browse(int edit) {
    // The connection stays: the folders of a server are listed over it.
    SetItemText(kStatus, "");
    std::string text = GetItemText(edit).substr(0, 300);
    // A null connection tells the browser to list this computer's folders, which is where a local
    // definition's upload folders are.
    FTP_CONN* ftp = location_ == 1 ? nullptr : conn_;
    if (ftp && !Inet_FtpIsConnected(ftp)) {
        if (location_ == 3) {
            if (CheckHostingAccount()) ConnectHosting();
        } else {
            ShowFtpSettings();
        }
        // The connection itself is asked, since the account may have been refused or the settings
        // closed without connecting.
        if (!Inet_FtpIsConnected(ftp)) {
            Warn("Cannot browse until connected to remote site", "Browse");
            return;
        }
    }
    CWebSiteBrowse browse(this);
    browse.Setup(nullptr, text.c_str(), ftp, location_ == 3 ? 1 : 0);
    if (browse.DoModal() == pui::kIdOk) SetItemText(edit, browse.Chosen());
}

void CWebSiteDlg::ConnectHosting() {
    pnet::Url url;
    // The address is the one CheckHostingAccount has already parsed with success, so that check
    // must come first. Without a port in it, the FTP standard port 21 is used.
    pnet::ParseUrl(ftpDlg_.address, &url);
    Inet_FtpBindSite(conn_, section_.c_str());
    Inet_FtpConnect(conn_, this, url.host.c_str(), account_.c_str(), password_.c_str(),
                    uint16_t(url.port ? url.port : 21), 0);
}

// The embedded FTP settings, unlocked, for the definition as typed.
void CWebSiteDlg::ShowFtpSettings() {
    // The typed texts are kept in the fields first, and the FTP dialog is told the location, name
    // and revision of the definition as it now stands.
    ReadTexts();
    ftpDlg_.locked = 0;
    ftpDlg_.isLocal = location_ == 1;
    ftpDlg_.isFtp = location_ == 2;
    ftpDlg_.isHosted = location_ == 3;
    ftpDlg_.siteName = name_;
    ftpDlg_.revision = revision_;
    // The flag is reset so that TestConnection can tell a connection tried this time from one
    // tried earlier.
    ftpDlg_.connectPressed = false;
    ftpDlg_.DoModal();
}

// Tests the root, then the survey address, then the library and its page, and collects the
// findings in one message. A missing root ends it at once, since the others are built on it. The
// result flag starts false and is set only at the very end, so each early return counts as not
// found. It reads the normalised address fields but takes the revision from the edit.
std::string CWebSiteDlg::TestUrls(bool* allFound) {
    pui::WaitCursor wait;
    *allFound = false;
    char answer[1024];
    char fail[INET_MSG_SIZE];
    char msg[600];
    std::string text;
    const std::string root = siteUrl_;
    if (!Found(Inet_GetPage(conn_, root.c_str(), answer, sizeof answer, fail, sizeof fail))) {
        std::snprintf(msg, sizeof msg,
                      "The web root URL %s was not found.  An internet connection may not be "
                      "available or the URL may be incorrect.",
                      root.c_str());
        return msg;
    }
    std::snprintf(msg, sizeof msg, "The web root %s was found.\r\n\r\n", root.c_str());
    text += msg;
    bool all = true;
    const std::string survey = root + svySubUrl_;
    if (Found(Inet_GetPage(conn_, survey.c_str(), answer, sizeof answer, fail, sizeof fail))) {
        std::snprintf(msg, sizeof msg, "The combined survey content URL %s was found.\r\n\r\n",
                      survey.c_str());
    } else {
        // A missing survey folder does not stop the test, since it may simply not have been
        // created yet; it only keeps the overall result from being good.
        all = false;
        std::snprintf(msg, sizeof msg,
                      "The combined survey content URL %s was not found.  The URL may be "
                      "incorrect or the folder has not been created yet.\r\n\r\n",
                      survey.c_str());
    }
    text += msg;
    const std::string library = root + libSubUrl_;
    if (!Found(Inet_GetPage(conn_, library.c_str(), answer, sizeof answer, fail, sizeof fail))) {
        std::snprintf(msg, sizeof msg,
                      "The combined library URL %s was not found.  The folder security may be set "
                      "to hide it from outside access, the server installation may not have been "
                      "done or the URL may be incorrect.",
                      library.c_str());
        text += msg;
        return text;
    }
    std::string rev = GetItemText(kRevision).substr(0, 10);
    App_GetUtil()->TrimAnsiCrLf(rev.data(), 1);
    rev = Revised(std::string(rev.c_str()));
    int n = Site_RevisionCode(rev.c_str());
    if (n < 1 || n > SITE_PROGRAM_REVISION_NUMBER) {
        std::snprintf(msg, sizeof msg,
                      "The combined library URL %s was found but the revision %s is not "
                      "compatible with this Zentriq",
                      library.c_str(), rev.c_str());
        text += msg;
        return text;
    }
    // The program's own revision (also typed as its code "A2O") names its
    // library files as the published pages include them.
    if (n == SITE_PROGRAM_REVISION_NUMBER) rev = SITE_PROGRAM_REVISION;
    const std::string page = library + "WX_Survey_" + rev + ".asp";
    const std::string mark = "<!-- ASP Wexform Library revision " + rev + " -->";
    int status = Inet_GetPage(conn_, page.c_str(), answer, sizeof answer, fail, sizeof fail);
    // An answer alone is not enough, since a server may reply to an unknown page with one of its
    // own. The page must also contain the marker with the same revision, so a library of another
    // revision does not pass.
    if (Found(status) && App_GetUtil()->StrStr(answer, mark.c_str(), 1)) {
        std::snprintf(msg, sizeof msg,
                      "The combined library URL %s was found and contains a compatible Wexform "
                      "server application.",
                      library.c_str());
    } else {
        all = false;
        std::snprintf(msg, sizeof msg,
                      "The combined library URL %s was found but did not contain a compatible "
                      "Wexform server application.  Server installation may not have been done, "
                      "the revision code above may be wrong or the library URL may be incorrect.",
                      library.c_str());
    }
    text += msg;
    *allFound = all;
    return text;
}

void CWebSiteDlg::TestConnection() {
    if (!compatible_) {
        Warn("This web site is not compatible with this Zentriq version.", "Site Unlock");
        return;
    }
    bool hostedOk = location_ == 3 && CheckHostingAccount();
    if (hostedOk) {
        // Refresh shows the disabled state before the connection is tried; the flag is cleared and
        // the controls are enabled again at the end.
        testing_ = true;
        Refresh();
        ConnectHosting();
        SetItemText(kStatus, Inet_FtpIsConnected(conn_) ? "Connection test successful"
                                                        : "Connection test did not succeed");
    } else {
        // Only the name and the revision have to be in order to set up a connection; the addresses
        // and folders may still be incomplete.
        if (!CheckEntries(kCheckConnection)) return;
        testing_ = true;
        Refresh();
        ShowFtpSettings();
        // If the settings were closed without pressing connect, nothing was tried and the status
        // stays empty.
        if (ftpDlg_.connectPressed)
            SetItemText(kStatus, Inet_FtpIsConnected(conn_) ? "Connection test successful"
                                                            : "Connection test did not succeed");
    }
    testing_ = false;
    Refresh();
}

std::string CWebSiteDlg::ClipboardText() {
    MV_FILETIME now;
    uint64_t t = pbase::NowFileTime();
    // The 64-bit time is split into the two 32-bit halves of the structure: the low half by the
    // narrowing cast, the high half by the shift.
    now.dwLowDateTime = uint32_t(t);
    now.dwHighDateTime = uint32_t(t >> 32);
    char date[64] = "";
    FmtFileTime(&now, 1, date);
    std::string s =
        "Web Site named:  " + name_ + "\r\nDate: " + date + "\r\n\r\nDefinition:\r\n\r\n";
    if (!compatible_ || location_ < 1 || location_ > 3)
        return s + "Not compatible with this Wexform";
    if (location_ == 3) {
        // The password is replaced by a fixed row of asterisks, so neither its text nor its length
        // reaches the clipboard. The same holds for the FTP settings below.
        return s + "   Kestrova User Account ID: " + account_ +
               "\r\n   FTP Password: ********\r\n   Save Password: " +
               (savePassword_ == 1 ? "Yes" : "No");
    }
    s += std::string(location_ == 1 ? "   Local/LAN" : "   Remote FTP") +
         " server application revision " + revision_ +
         "\r\n\r\n   Respondent's browser site URL:\r\n";
    s += "      Web root http or https: " + siteUrl_ +
         "\r\n      Survey contents node Sub-URL: " + svySubUrl_ +
         "\r\n      Library script virtual sub-URL: " + libSubUrl_ + "\r\n\r\n";
    s += "   Script file references on server:\r\n";
    s += "      Survey content's node absolute path: " + svyScriptDir_ +
         "\r\n      Project data node absolute path: " + projScriptDir_ + "\r\n\r\n";
    s += "   File transfer upload/download:\r\n";
    s += "      Survey content node folder: " + svyLoadDir_ +
         "\r\n      Project data node folder: " + projLoadDir_ + "\r\n\r\n";
    // The FTP settings are listed only for a stored remote FTP definition, whose values
    // ShowSelection has loaded into the FTP dialog.
    if (location_ == 2 && !section_.empty()) {
        s += "   FTP Settings:\r\n";
        s += "      Address: " + ftpDlg_.address + "\r\n";
        s += "      User ID: " + ftpDlg_.user + "\r\n";
        s += std::string("      Passive mode: ") + (ftpDlg_.passive ? "On" : "Off") + "\r\n";
        s += "      Password: ********\r\n";
    }
    return s;
}

void CWebSiteDlg::CopyToClipboard() {
    std::string text = ClipboardText();
    App_CopyTextToClip(text.c_str());
}
