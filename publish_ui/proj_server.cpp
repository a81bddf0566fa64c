/*
 * Edits the server sites of a project on a private copy of the document's web settings, which
 * replaces the document's own when the dialog ends with OK. The list joins the sites in the
 * project's slots with those defined just on this computer. Choosing an entry sets cur_ and the
 * state flags, and these decide which controls, note and button label appear. Project settings
 * travel from the slot through member strings to the controls with LoadFields and FillFields, and
 * back with ReadFields and StoreFields, in that order. The list must be filled before the fields
 * are loaded, because filling it is what sets cur_.
 */
#include "publish_ui/proj_server.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "publish/sites_def.h"
#include "publish_ui/folder_browse.h"
#include "publish_ui/ftp_dlg.h"
#include "publish_ui/site_dlg.h"
#include "webgen/web_paths.h"
#include "webgen/web_site.h"

using namespace projutil;

namespace {

enum : int {
    kList = 4636,
    kNote = 4862,
    kSiteButton = 4861,
    kEditAll = 5249,
    kSiteGroup = 6101,
    kPublishGroup = 6102,
    kProjectGroup = 6103,
    kLocalLabel = 4863,
    kLocalDir = 3042,
    kLocalBrowse = 3044,
    kBaseLabel = 4245,
    kBaseName = 3043,
    kContentLabel = 4868,
    kContentSub = 4867,
    kContentBrowse = 3319,
    kDataLabel = 4869,
    kDataSub = 4866,
    kDataBrowse = 3318,
    kPasswordLabel = 4249,
    kPassword = 3054,
    kPasswordHint = 5208,
    kScriptLabel = 5154,
    kScript = 5153,
};

// The selected slot takes bits 9 to 12 of the settings' flagsC, so slot 3 is stored as 0x600.
constexpr int kSelShift = 9;
constexpr uint32_t kSelMask = 15u << kSelShift;
// Bits 5 to 7 of a slot's flags keep the location last seen for its site, for use when the
// definition cannot be loaded.
constexpr int kListedShift = 5;
constexpr uint32_t kListedMask = 7u << kListedShift;
constexpr int kOwnRevision = SITE_PROGRAM_REVISION_NUMBER;

// The location is a site's access bits shifted right by one.
const char* Word(int location) {
    switch (location) {
    case 1:
        return "local/LAN    ";
    case 2:
        return "remote FTP   ";
    case 3:
        return "Kestrova     ";
    default:
        return "";
    }
}

// Zeros overwrite the characters first, because clear alone would set the length and leave the old
// text in the buffer.
void Wipe(std::string& s) {
    s.assign(s.size(), '\0');
    s.clear();
}

// Trimming happens between the two cuts, so characters that it removes do not count towards
// keepMax. It works on the buffer in place, and the length is then taken again from the closing
// zero.
std::string Cleaned(std::string t, size_t readMax, size_t keepMax) {
    if (t.size() > readMax) t.resize(readMax);
    App_GetUtil()->TrimAnsiCrLf(t.data(), 1);
    t.resize(std::strlen(t.c_str()));
    if (t.size() > keepMax) t.resize(keepMax);
    return t;
}

// A null list, a position past its end and a null entry all read as empty text, so callers need no
// checks of their own.
const char* Text(const PACKEDSTR* list, int pos) {
    const char* s = list && pos < PACKEDSTR::Count(list) ? PACKEDSTR::GetStr(list, pos) : nullptr;
    return s ? s : "";
}

// "what" of an entry text: the hosting account or the revision.
std::string What(int location, const PACKEDSTR* def) {
    if (location == 3) {
        std::string user = Text(def, SITE_T_FTP_USER);
        return "user=" + (user.empty() ? std::string("???") : user);
    }
    return Text(def, SITE_T_REVISION);
}

// A local folder as this computer resolves it, for comparing two of them.
std::string LocalKey(const std::string& path) {
    // Resolves links and dots in the part of the path that exists and keeps the rest, so a folder
    // that has not been made yet can still be compared. If that fails, the path is tidied as text
    // alone.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec) p = std::filesystem::path(path).lexically_normal();
    std::string s = p.string();
    // Without its closing slash "/a/b/" equals "/a/b". The root keeps its single slash.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The settings' block of eight sites, made when missing.
bool EnsureSites(WEB_SETTINGS* w) {
    if (!w) return false;
    if (!w->sites) {
        MORVELL_UTIL* u = DocSet_Util();
        SERVER_SITE* sites =
            AllocBlk<SERVER_SITE>(u, long(SERVER_SITE_COUNT * sizeof(SERVER_SITE)));
        // The block has no usable content until each site has been initialised.
        for (size_t i = 0; sites && i < SERVER_SITE_COUNT; i++)
            Doc_InitSite(&sites[i]);
        w->sites = sites;
    }
    // False means that the block could not be allocated.
    return w->sites != nullptr;
}

// Two project settings lists alike; a missing list or entry reads as empty.
bool SameSettings(const PACKEDSTR* a, const PACKEDSTR* b) {
    if (PACKEDSTR::IsEqual(a, b)) return true;
    // Lists that differ in form can still mean the same: a null list equals one of eight empty
    // texts.
    for (int i = 0; i < 8; ++i)
        if (std::strcmp(Text(a, i), Text(b, i)) != 0) return false;
    return true;
}

} // namespace

// Connects the controls to their methods. The browse buttons do nothing without a current slot,
// whose definition supplies the start folder.
CProjServerWX::CProjServerWX(pui::Wnd* parent) : Dialog(1457, parent) {
    On(pui::Notify::SelChange, kList, [this] { ListChanged(); });
    On(pui::Notify::Clicked, kSiteButton, [this] { SiteButton(); });
    On(pui::Notify::Clicked, kEditAll, [this] { EditAllSites(); });
    On(pui::Notify::Clicked, kLocalBrowse, [this] { BrowseLocal(); });
    On(pui::Notify::Clicked, kContentBrowse, [this] {
        if (!cur_) return;
        if (AccessKind() == SITE_HOSTED) {
            // False means that a warning has already been shown. True with an empty folder means
            // that no user ID is known, which is reported here.
            if (!HostUserFolder()) return;
            if (hostFolder_.empty()) {
                pui::MessageBox(this, "Unable to browse without Kestrova user set", "Browse",
                                pui::kMbOk);
                return;
            }
            BrowseFolder(kContentSub, hostFolder_);
            return;
        }
        BrowseFolder(kContentSub, Text(cur_->definition, SITE_T_SVY_LOAD_DIR));
    });
    On(pui::Notify::Clicked, kDataBrowse, [this] {
        if (cur_) BrowseFolder(kDataSub, Text(cur_->definition, SITE_T_PROJ_LOAD_DIR));
    });
}

CProjServerWX::~CProjServerWX() {
    Wipe(password_);
    // Frees the copy when the dialog ends without saving. After a successful OK web_ is null,
    // because the document owns the settings by then.
    Doc_FreeWebSettings(&web_);
}

// Must succeed before the dialog runs, since the other methods use web_ and doc_ unchecked. The
// document and the connection are borrowed and have to outlive the dialog.
bool CProjServerWX::Prepare(DOCUMENT* doc, FTP_CONN* conn) {
    if (!doc || !doc->qstnr || !Doc_WebSettings(doc) || !conn) return false;
    doc_ = doc;
    conn_ = conn;
    // Frees the copy left by an earlier call before a new one is made.
    Doc_FreeWebSettings(&web_);
    if (Doc_CopyWebSettings(Doc_WebSettings(doc), &web_, 1) != 0 || !web_) return false;
    return EnsureSites(web_);
}

// Slots count from 1, and 0 means that no site is selected.
int CProjServerWX::Selected() const {
    return web_ ? int((web_->flagsC & kSelMask) >> kSelShift) : 0;
}

// Replaces the four selection bits and keeps the other flags. The choice is part of the settings
// copy, so it reaches the document together with them.
void CProjServerWX::Select(int n) {
    web_->flagsC = (web_->flagsC & ~kSelMask) | (uint32_t(n & 15) << kSelShift);
}

SERVER_SITE* CProjServerWX::Site(int n) const {
    return Proj_GetServerSite(web_, n, 0);
}

// Gives 0 when the project has no current slot.
int CProjServerWX::AccessKind() const {
    return cur_ ? int(cur_->flags & SITE_ACCESS_MASK) : 0;
}

void CProjServerWX::Warn(const char* text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

bool CProjServerWX::OnInitDialog() {
    // Filling the list also selects an entry and sets cur_, which LoadFields reads.
    FillSiteList();
    LoadFields();
    FillFields();
    return true;
}

void CProjServerWX::OnHelp() {
    App_WebHelpTopic(765);
}

void CProjServerWX::OnDestroy() {
    // The password is cleared from the member and from the edit control, which holds a copy of its
    // own.
    Wipe(password_);
    if (FindItem(kPassword)) SetItemText(kPassword, "");
}

// Builds entries_ in three steps: a placeholder at index 0, the project's used slots, then sites
// defined on this computer whose names the project does not use. It ends by choosing an entry and
// showing the controls for it, but leaves the fields alone, so callers load or fill them
// afterwards.
void CProjServerWX::FillSiteList() {
    entries_.clear();
    entries_.push_back(Entry{0, false, 0, 0, 0, false, "<pick one or define new>"});
    noSite_ = true;
    int chosen = 0;
    for (int n = 1; n <= int(SERVER_SITE_COUNT); ++n) {
        SERVER_SITE* s = Site(n);
        if (!s) continue;
        if (!(s->flags & SITE_IN_USE)) {
            // A slot that is not in use cannot stay selected.
            if (Selected() == n) Select(0);
            continue;
        }
        noSite_ = false;
        Entry e;
        e.slot = n;
        std::string name = s->name;
        // The list text goes on after the name with a remark in brackets, so the name's length is
        // kept to take it out again.
        e.nameLen = name.size();
        if (Site_LoadDefinition(s, 0, nullptr)) {
            e.hasDefinition = true;
            e.revision = Site_RevisionCode(Text(s->definition, SITE_T_REVISION));
            int location = int((s->flags & SITE_ACCESS_MASK) >> 1);
            if (Site_RevisionUsable(e.revision, location)) {
                e.location = location;
                // Remembered in the slot, so the branch for an undefined site below still has a
                // location to offer.
                s->flags = (s->flags & ~kListedMask) | (uint32_t(location) << kListedShift);
                e.text = name + "    [site used is " + Word(location) + " " +
                         What(location, s->definition) + "]";
            } else {
                e.incompatible = true;
                e.text = name + "    [site referenced is incompatible]";
            }
        } else {
            e.location = int((s->flags & kListedMask) >> kListedShift);
            e.text = name + "    [site referenced is undefined]";
        }
        // Taken before the entry is added, when the size equals the index the entry is about to
        // get.
        if (Selected() == n) chosen = int(entries_.size());
        entries_.push_back(e);
    }
    // Marks where the project's sites end. Names from this computer are compared with these alone,
    // not with one another.
    const size_t projectEntries = entries_.size();
    const int highest = std::min(Site_Highest(), int(SITE_MAX_SLOTS));
    for (int n = 1; n <= highest; ++n) {
        char section[SITE_SECTION_SIZE];
        Site_SectionName(n, section);
        std::string name = App_GetSettings().GetString(section, "Name");
        if (name.empty()) continue;
        bool listed = false;
        // Starts at 1 to pass over the placeholder. Case is ignored, so "Main" and "main" count as
        // the same site.
        for (size_t i = 1; i < projectEntries && !listed; ++i)
            listed = MORVELL_UTIL::StrCmpi(entries_[i].Name().c_str(), name.c_str()) == 0;
        if (listed) continue;
        noSite_ = false;
        SERVER_SITE scratch;
        // The scratch site exists just to load one definition. It is initialised before the load
        // and freed after the entry's text is made, because What reads the definition.
        Doc_InitSite(&scratch);
        Entry e;
        e.hasDefinition = true;
        e.nameLen = name.size();
        if (Site_LoadDefinition(&scratch, 1, section)) {
            e.revision = Site_RevisionCode(Text(scratch.definition, SITE_T_REVISION));
            e.location = int((scratch.flags & SITE_ACCESS_MASK) >> 1);
        }
        if (Site_RevisionUsable(e.revision, e.location)) {
            e.text = name + " [site unused by project is " + Word(e.location) + " " +
                     What(e.location, scratch.definition) + "]";
        } else {
            e.revision = e.location = 0;
            e.incompatible = true;
            e.text = name + " [site is incompatible]";
        }
        Doc_FreeSite(&scratch);
        entries_.push_back(e);
    }
    pui::Control& list = Item(kList);
    list.ResetContent();
    // List position, item data and index in entries_ are the same number, which lets OnSiteChosen
    // use the selection as an index.
    for (size_t i = 0; i < entries_.size(); ++i)
        list.AddString(entries_[i].text, intptr_t(i));
    list.SetCurSel(chosen);
    OnSiteChosen();
    ShowForSite();
}

// Works out the state the other methods rely on from the selected entry. It does not touch the
// fields, so anything typed must be stored before this moves cur_ to another slot.
void CProjServerWX::OnSiteChosen() {
    int sel = Item(kList).GetCurSel();
    // No selection counts as the placeholder.
    index_ = sel >= 0 && sel < int(entries_.size()) ? sel : 0;
    const Entry& e = entries_[size_t(index_)];
    // A site defined just on this computer has slot 0, so choosing it leaves the project with no
    // selected site.
    Select(e.slot);
    hasDef_ = e.hasDefinition;
    incompatible_ = e.incompatible;
    ownRev_ = earlierRev_ = false;
    // For a hosted site any revision above 0 counts as the current one. Elsewhere it must equal
    // this program's revision, and a lower one counts as earlier.
    if (e.location == 3) {
        ownRev_ = e.revision > 0;
    } else if (e.hasDefinition) {
        ownRev_ = e.revision == kOwnRevision;
        earlierRev_ = e.revision >= 1 && e.revision < kOwnRevision;
    }
    fieldsShown_ = false;
    // A null cur_ is how the other methods know that the chosen site is not in the project.
    cur_ = e.slot ? Site(e.slot) : nullptr;
    if (cur_ && !(cur_->flags & SITE_IN_USE)) cur_ = nullptr;
    if (cur_) Site_LoadDefinition(cur_, 0, nullptr);
    curName_ = e.Name();
    curSection_.clear();
    if (!curName_.empty()) {
        char section[SITE_SECTION_SIZE];
        // The section name gives access to the site's settings on this computer, such as the user
        // ID for hosted browsing.
        Site_FindByName(curName_.c_str(), section);
        curSection_ = section;
    }
}

void CProjServerWX::ShowForSite() {
    // With no site at all, the list, the note, the edit button and OK disappear. The site button
    // comes back in ShowSiteNote, so defining a new site is still possible.
    for (int id : {int(kList), int(kNote), int(kSiteButton), int(kEditAll), int(pui::kIdOk)})
        ShowItem(id, !noSite_);
    // The project's settings appear when the site is in a slot, has a definition on this computer
    // and is compatible. Other methods use this flag to tell whether the controls hold values
    // worth reading.
    fieldsShown_ = Selected() != 0 && cur_ && hasDef_ && !incompatible_;
    // A hosted site has one folder for both directions and no password or script of its own, so
    // those controls are hidden and the folder label changes.
    const bool hosted = AccessKind() == SITE_HOSTED;
    for (int id : {kPublishGroup, kProjectGroup, kLocalLabel, kLocalDir, kLocalBrowse, kBaseLabel,
                   kBaseName, kContentLabel, kContentSub, kContentBrowse})
        ShowItem(id, fieldsShown_);
    SetItemText(kContentLabel, hosted ? "Kestrova Folder:" : "Survey Content Sub-path:");
    SetItemText(kDataLabel, "Project Data Sub-Path:");
    for (int id : {kPasswordLabel, kPassword, kPasswordHint, kScriptLabel, kScript, kDataLabel,
                   kDataSub, kDataBrowse})
        ShowItem(id, fieldsShown_ && !hosted);
    ShowSiteNote();
}

void CProjServerWX::ShowSiteNote() {
    const std::string& n = curName_;
    std::string note;
    // The order matters: fieldsShown_ implies cur_, so it must be tested before the branch for a
    // site in the project without a local definition.
    if (incompatible_) {
        note = "Site '" + n +
               "' is defined for your Windows logon, but is for an incompatible (possibly later) "
               "revision";
    } else if (fieldsShown_) {
        note = "Site '" + n + "' is " +
               (ownRev_ ? "the same revision as this Wexform with full publish, upload and "
                          "download."
                        : "an earlier revision than this Wexform and can no longer be published "
                          "to, though files can be uploaded or downloaded.");
    } else if (cur_) {
        note = "Site '" + n + "' is defined for this project, but not yet for your Windows logon";
    } else if (ownRev_) {
        note = "Site '" + n +
               "' is defined for your Windows logon, but is not used in this survey project. It "
               "is the same revision as this Wexform and would have full publish, upload and "
               "download.";
    } else if (earlierRev_) {
        note = "Site '" + n +
               "' is defined for your Windows logon, but is not used in this survey project. It "
               "is for an earlier revision than this Wexform and can no longer be published to, "
               "though files could be uploaded or downloaded.";
    }
    SetItemText(kNote, note);
    if (incompatible_) {
        ShowItem(kSiteButton, false);
        return;
    }
    ShowItem(kSiteButton, true);
    // The four labels stand for the four combinations of cur_ and hasDef_, and SiteButton branches
    // on the same ones. A change here needs the matching change there.
    SetItemText(kSiteButton, !cur_ && !hasDef_ ? "Define New Site"
                             : cur_ && hasDef_ ? "Stop Using Site"
                             : cur_            ? "Define Site"
                                               : "Use Site");
}

void CProjServerWX::ClearBuffers() {
    localDir_.clear();
    baseName_.clear();
    contentSub_.clear();
    dataSub_.clear();
    Wipe(password_);
}

// Takes the settings of the current slot into the members. Without a slot the members end up
// empty, which blanks the controls at the next FillFields.
void CProjServerWX::LoadFields() {
    ClearBuffers();
    script_.clear();
    if (!cur_) return;
    const PACKEDSTR* p = cur_->settings;
    localDir_ = Text(p, SITE_PUBLISH_FOLDER);
    // Folders of older files were written with backslashes.
    for (char& c : localDir_)
        if (c == '\\') c = '/';
    baseName_ = Text(p, SITE_BASE_NAME);
    contentSub_ = Text(p, SITE_UPLOAD_FOLDER);
    dataSub_ = Text(p, SITE_DOWNLOAD_FOLDER);
    // The password is kept in protected form, and one that cannot be opened is shown as empty.
    if (!Site_OpenPassword(Text(p, SITE_ADMIN_PASSWORD), &password_)) password_.clear();
    script_ = Text(p, 7);
}

void CProjServerWX::FillFields() {
    // The lengths shown match the limits ReadFields applies when it takes the texts back.
    SetItemText(kLocalDir, localDir_.substr(0, 260));
    SetItemText(kBaseName, baseName_.substr(0, 30));
    SetItemText(kContentSub, contentSub_.substr(0, 260));
    SetItemText(kDataSub, dataSub_.substr(0, 260));
    SetItemText(kPassword, password_.substr(0, 25));
    SetItemText(kScript, script_.substr(0, 250));
}

void CProjServerWX::ReadFields() {
    ClearBuffers();
    script_.clear();
    // Hidden controls are not read, so the members stay empty. In CheckOk this ends at the test
    // for an empty local directory.
    if (!fieldsShown_) return;
    localDir_ = Cleaned(GetItemText(kLocalDir), 260, 260);
    baseName_ = Cleaned(GetItemText(kBaseName), 30, 30);
    if (AccessKind() == SITE_HOSTED) {
        std::string t = Cleaned(GetItemText(kContentSub), 260, 260);
        std::string typed = t;
        // One slash is removed at each end, so "/surveys/" becomes "surveys". The result serves as
        // both upload and download folder.
        if (!t.empty() && (t.front() == '\\' || t.front() == '/')) t.erase(0, 1);
        if (!t.empty() && (t.back() == '\\' || t.back() == '/')) t.pop_back();
        contentSub_ = dataSub_ = t;
        if (t != typed) SetItemText(kContentSub, t);
    } else {
        char folder[SITE_FOLDER_MAX + 1];
        // A result of 0 means success. Otherwise the member keeps the empty text that ClearBuffers
        // gave it.
        if (Site_NormaliseFolder(&Item(kContentSub), nullptr, folder, 1) == 0) contentSub_ = folder;
        if (Site_NormaliseFolder(&Item(kDataSub), nullptr, folder, 1) == 0) dataSub_ = folder;
    }
    std::string pwd = Cleaned(GetItemText(kPassword), 25, 25);
    password_ = pwd;
    // The local copy is zeroed once the member has the password.
    Wipe(pwd);
    if (AccessKind() != SITE_HOSTED) script_ = Cleaned(GetItemText(kScript), 250, 250);
}

// Packs the members into a new settings list for the current slot. ReadFields must run first when
// the controls may have been edited.
void CProjServerWX::StoreFields() {
    if (!cur_) return;
    // The stored password stays as it is when it opens to the same text, so
    // that an unchanged site does not count as changed.
    std::string stored = Text(cur_->settings, SITE_ADMIN_PASSWORD);
    std::string open;
    if (password_.empty()) {
        stored.clear();
    } else if (!Site_OpenPassword(stored.c_str(), &open) || open != password_ ||
               stored == password_) {
        // Protects the password when the stored text does not open, opens to something else, or is
        // the plain password itself. If protecting fails, nothing is stored for it.
        if (!Site_ProtectPassword(password_.c_str(), &stored)) stored.clear();
    }
    Wipe(open);
    // A text's place in this array is its position in the packed list, so the order must agree
    // with the positions LoadFields reads.
    const std::string texts[8] = {localDir_, baseName_, contentSub_, dataSub_,
                                  "",        "",        stored,      script_};
    // The sizes are added up first, because the list is created with its full count and length
    // before texts go in.
    int count = 0;
    long total = 0;
    for (const std::string& t : texts)
        PackedStrAccumSizes(int(t.size()), &count, &total);
    PACKEDSTR* list = nullptr;
    ::Create(&list, count, total);
    // The old settings are still in place here, so a failed allocation leaves the slot as it was.
    if (!list) return;
    for (const std::string& t : texts)
        PACKEDSTR::AddStr(list, t.c_str());
    cur_->settings = FreeBlk(DocSet_Util(), cur_->settings);
    cur_->settings = list;
}

// Suggests a local directory and base name from the project's data file. It leaves everything
// alone if a directory is already set or the data file has no folder or base name.
void CProjServerWX::FillDefaults() {
    if (!localDir_.empty()) return;
    ANS_DB* db = Ans_ProjectDb();
    const char* folder = db ? Ans_GetDataFileFolder(db) : nullptr;
    std::string f = folder ? folder : "";
    const char* b = db ? Ans_GetDataFileBase(db) : nullptr;
    std::string base = b ? b : "";
    if (f.empty() || base.empty()) return;
    if (f.back() != '/') f += '/';
    std::string dir = f + base + "-";
    if (dir.size() < 245) {
        // The site's name is appended with blanks turned into single underscores and other unusual
        // characters dropped. Folder "/data", base "survey" and site "My Site" give
        // "/data/survey-My_Site". CheckOk adds the closing slash later.
        for (char c : curName_) {
            std::string add;
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
                add = c;
            else if (c == ' ' && dir.back() != '_')
                add = "_";
            if (!add.empty() && dir.size() + add.size() <= 246) dir += add;
        }
        localDir_ = dir;
    }
    baseName_.clear();
    // Letters, digits and underscores stay, and a run of blanks and hyphens becomes one
    // underscore, so "a - b" gives "a_b". The name stops at 30 characters.
    for (char c : base) {
        if (baseName_.size() >= 30) break;
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            baseName_ += c;
        else if ((c == '-' || c == ' ') && (baseName_.empty() || baseName_.back() != '_'))
            baseName_ += '_';
    }
}

// The result counts from 0, unlike Site and Select, and is -1 when every slot is taken.
int CProjServerWX::FreeSlot() {
    for (int i = 0; i < int(SERVER_SITE_COUNT); ++i) {
        SERVER_SITE* s = Site(i + 1);
        if (s && !(s->flags & SITE_IN_USE)) return i;
    }
    return -1;
}

// Takes a slot counted from 0 and makes it the selected site of the copy, with default settings
// filled in.
void CProjServerWX::UseSlot(int slot, const std::string& name) {
    SERVER_SITE* s = Site(slot + 1);
    if (!s) return;
    Doc_FreeSite(s);
    Doc_InitSite(s);
    // The flag and the selection must be set before FillSiteList runs, since that deselects a slot
    // that is not in use.
    s->flags |= SITE_IN_USE;
    Select(slot + 1);
    // name can be a reference to curName_, which FillSiteList sets anew, so it is copied into the
    // slot before that.
    std::snprintf(s->name, sizeof s->name, "%s", name.substr(0, SITE_NAME_MAX).c_str());
    cur_ = s;
    ClearBuffers();
    FillSiteList();
    // Runs after the list is filled, because the suggested directory uses curName_, and after
    // ClearBuffers, because it needs an empty directory to act.
    FillDefaults();
    FillFields();
}

// Compares one slot of the copy with the document's. A slot the document does not use counts as
// changed once the copy uses it, while a slot the copy has given up does not count here.
bool CProjServerWX::SlotChanged(int slot) {
    if (slot < 1 || slot > int(SERVER_SITE_COUNT)) return false;
    SERVER_SITE* mine = Site(slot);
    SERVER_SITE* theirs = Proj_GetServerSite(Doc_WebSettings(doc_), slot, 0);
    const bool mineUsed = mine && (mine->flags & SITE_IN_USE);
    if (theirs && (theirs->flags & SITE_IN_USE))
        return mineUsed && fieldsShown_ && !SameSettings(mine->settings, theirs->settings);
    return mineUsed;
}

// Returns false just for Cancel. After No the edits stay in the copy, so a later OK still saves
// them.
bool CProjServerWX::AskSaveChanges() {
    const int slot = Selected();
    if (!SlotChanged(slot)) return true;
    std::string text = "These project settings have been changed for the server " +
                       std::string(Site(slot)->name) + ".\r\n\r\nSave them now?";
    int answer = pui::MessageBox(this, text, "Servers", pui::kMbYesNoCancel | pui::kMbIconQuestion);
    if (answer == pui::kIdCancel) return false;
    WEB_SETTINGS* own = Doc_WebSettings(doc_);
    // Yes writes this one slot straight into the document's settings, without waiting for OK. The
    // slot number is passed counted from 0.
    if (answer == pui::kIdYes && EnsureSites(own)) Web_StoreSiteSlot(own, slot - 1, web_->sites);
    return true;
}

void CProjServerWX::ListChanged() {
    int sel = Item(kList).GetCurSel();
    // Choosing the same entry again must not reload the fields over what was typed.
    if (sel == index_) return;
    if (fieldsShown_) {
        // cur_ still points to the previous slot here, so the typed values go where they belong
        // before the selection moves.
        ReadFields();
        StoreFields();
        if (!AskSaveChanges()) {
            // index_ has not changed yet, so it still names the entry to go back to.
            Item(kList).SetCurSel(index_);
            return;
        }
    }
    OnSiteChosen();
    LoadFields();
    FillFields();
    ShowForSite();
}

void CProjServerWX::SiteButton() {
    // Typed values go into the slot before any branch fills the list and the fields again.
    if (fieldsShown_ && cur_) {
        ReadFields();
        StoreFields();
    }
    const SERVER_SITE* stored = Doc_WebSettings(doc_) ? Doc_WebSettings(doc_)->sites : nullptr;
    // Neither in the project nor defined on this computer: a new site is defined, and it takes a
    // slot once the dialog returns OK with a name.
    if (!cur_ && !hasDef_) {
        int slot = FreeSlot();
        if (slot < 0) {
            Warn("All project file site definition slots are used; no room to add a new site.",
                 "Project WSeb Site");
            return;
        }
        CWebSiteDlg dlg(this);
        dlg.Setup(this, curName_.c_str(), 1, nullptr, 0, web_->sites,
                  const_cast<SERVER_SITE*>(stored));
        if (dlg.DoModal() == pui::kIdOk && !dlg.Name().empty()) UseSlot(slot, dlg.Name());
    } else if (cur_ && hasDef_) {
        // Stops using the site in the copy alone. The document keeps it until OK.
        Doc_FreeSite(cur_);
        cur_->flags &= ~uint32_t(SITE_IN_USE);
        Select(0);
        ClearBuffers();
        FillSiteList();
        FillFields();
    } else if (cur_) {
        // The location remembered in the slot is passed on, as this site has no definition here to
        // tell it.
        int listed = int((cur_->flags & kListedMask) >> kListedShift);
        CWebSiteDlg dlg(this);
        dlg.Setup(this, curName_.c_str(), 0, curName_.c_str(), listed, web_->sites,
                  const_cast<SERVER_SITE*>(stored));
        dlg.DoModal();
        FillSiteList();
        LoadFields();
        FillFields();
    } else {
        // Defined on this computer but not used by the project, so the site just needs a free slot
        // under its present name.
        int slot = FreeSlot();
        if (slot < 0) {
            Warn("All project file site definition slots are used; no room to add this site.",
                 "Project Web Site");
            return;
        }
        UseSlot(slot, curName_);
    }
}

void CProjServerWX::EditAllSites() {
    // The fields as typed go into the slot, which the list then shows again.
    if (fieldsShown_ && cur_) {
        ReadFields();
        StoreFields();
    }
    const SERVER_SITE* stored = Doc_WebSettings(doc_) ? Doc_WebSettings(doc_)->sites : nullptr;
    CWebSiteDlg dlg(this);
    dlg.Setup(this, curName_.c_str(), 0, nullptr, 0, web_->sites, const_cast<SERVER_SITE*>(stored));
    dlg.DoModal();
    // Sites may have been added, changed or removed in the dialog, so the list, the state and the
    // fields are all made again whatever it returned.
    FillSiteList();
    LoadFields();
    FillFields();
}

// Sets hostFolder_ from the site's user ID, so "ab12" gives "/users/ab12/". True with an empty
// folder means that no ID is known, and false means that the ID was refused and a warning shown.
bool CProjServerWX::HostUserFolder() {
    char folder[SITE_FOLDER_MAX + 1];
    if (Site_NormaliseFolder(&Item(kContentSub), nullptr, folder, 1) == 0) contentSub_ = folder;
    hostFolder_.clear();
    if (AccessKind() != SITE_HOSTED || curSection_.empty()) return true;
    std::string id = App_GetSettings().GetString(curSection_, "FtpUserID");
    if (id.empty()) return true;
    // The id becomes a folder name: nothing that leaves /users/ or the limit.
    const std::string built = "/users/" + id + "/";
    if (id.find_first_of("/\\") != std::string::npos || id.find("..") != std::string::npos ||
        built.size() > size_t(SITE_FOLDER_MAX)) {
        Warn("The Kestrova user ID of this site cannot be used as a folder name.", "Browse");
        return false;
    }
    hostFolder_ = built;
    return true;
}

void CProjServerWX::BrowseFolder(int edit, const std::string& start) {
    const int kind = AccessKind();
    // A local site is browsed through the file system and needs no connection. Other sites connect
    // first, with a dialog that depends on whether the site is hosted.
    if (!Inet_FtpIsConnected(conn_) && kind != SITE_LOCAL) {
        if (kind == SITE_HOSTED) {
            CWebFtpDlgKV dlg(this);
            CWebFtpDlgKV::ConnectSite(&dlg, this, conn_, curName_.c_str(), curSection_.c_str());
        } else {
            CWebFtpDlg dlg(this);
            int locked = 1;
            CWebFtpDlg::ConnectSite(&dlg, this, conn_, curName_.c_str(), curSection_.c_str(),
                                    &locked);
        }
        ShowSiteNote();
    }
    // Tested again because the connect dialog can end without a connection.
    if (!Inet_FtpIsConnected(conn_) && kind != SITE_LOCAL) {
        Warn("Cannot browse until connected to remote site", "Browse");
        return;
    }
    std::string text = GetItemText(edit).substr(0, 300);
    CWebSiteBrowse browse(this);
    browse.Setup(start.c_str(), text.c_str(), kind == SITE_LOCAL ? nullptr : conn_,
                 kind == SITE_HOSTED ? 1 : 0);
    // The chosen folder goes into the control alone, and the members get it at the next
    // ReadFields.
    if (browse.DoModal() == pui::kIdOk) SetItemText(edit, browse.Chosen());
}

void CProjServerWX::BrowseLocal() {
    std::string folder = GetItemText(kLocalDir);
    if (pui::FolderDialog(this, "Local Directory", folder)) {
        // Adds the closing slash that CheckOk would otherwise add, without doubling an existing
        // one.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        SetItemText(kLocalDir, folder);
    }
}

// Reads the controls and stops at the first problem after telling the user. It also writes tidied
// values back to the controls, so StoreFields can follow directly when it returns true.
bool CProjServerWX::CheckOk() {
    ReadFields();
    char msg[200];
    if (localDir_.empty()) return Warn("Local directory name is empty."), false;
    if (localDir_.size() > size_t(WEB_PUBLISH_FOLDER_MAX)) {
        std::snprintf(msg, sizeof msg, "Local directory name is more than %d characters.",
                      int(WEB_PUBLISH_FOLDER_MAX));
        return Warn(msg), false;
    }
    for (char& c : localDir_)
        if (c == '\\') c = '/';
    if (localDir_.back() != '/') localDir_ += '/';
    SetItemText(kLocalDir, localDir_);

    // ReadFields has already cut the base name to 30 characters, so the control is read again with
    // a wider limit to notice one that was too long.
    std::string typedBase = Cleaned(GetItemText(kBaseName), 260, 260);
    if (!baseName_.empty() && typedBase.size() > size_t(WEB_BASE_NAME_MAX))
        return Warn("Base file name is over 30 characters."), false;
    if (!Web_CheckBaseName(baseName_.c_str(), localDir_.c_str(), msg, int(sizeof msg)))
        return Warn(msg), false;
    SetItemText(kBaseName, baseName_);

    const int kind = AccessKind();
    // A missing hosted folder is a question rather than an error, and OK lets the user save
    // without it.
    if (kind == SITE_HOSTED && contentSub_.empty() &&
        pui::MessageBox(this,
                        "Kestrova will require a folder set before publishing.\r\n\r\nDo you want "
                        "to save without it for now?",
                        "Server Setup", pui::kMbOkCancel | pui::kMbIconQuestion) != pui::kIdOk)
        return false;
    if (kind == SITE_LOCAL) {
        // Neither of the two local output folders may be the server's upload or download folder.
        // The paths are resolved first, so different spellings of one folder still match.
        const std::string content = LocalKey(localDir_ + WEB_CONTENT_SUBDIR);
        const std::string project = LocalKey(localDir_ + WEB_PROJECT_SUBDIR);
        std::string upload = Text(cur_->definition, SITE_T_SVY_LOAD_DIR);
        std::string download = Text(cur_->definition, SITE_T_PROJ_LOAD_DIR);
        // The slash is added before joining, so "/web" and "docs" become "/web/docs" and not
        // "/webdocs".
        if (!upload.empty() && upload.back() != '/') upload += '/';
        if (!download.empty() && download.back() != '/') download += '/';
        upload = LocalKey(upload + contentSub_);
        download = LocalKey(download + dataSub_);
        for (const std::string& mine : {content, project})
            if (mine == upload || mine == download)
                return Warn("Cannot publish files directly to the web site.  Local publish-to "
                            "directory must be different from server upload/download "
                            "directories."),
                       false;
    }
    if (kind != SITE_HOSTED) {
        // Read again at full length, because password_ was cut to 25 characters.
        std::string typed = GetItemText(kPassword);
        if (typed.size() > 25 || password_.find(' ') != std::string::npos)
            return Warn("Administrative Password is more than 25 characters or has embedded "
                        "blanks"),
                   false;
        Wipe(typed);
        if (password_.size() < 8)
            return Warn("An Administrative Password is required of 8 to 25 characters and no "
                        "blanks"),
                   false;
        // Each variable is a flag for a kind of character, not a count, and at least two kinds are
        // needed. "abcdefgh" gives 1 and is refused, while "abcdefg1" gives 2 and passes.
        int letters = 0, digits = 0, others = 0;
        for (char c : password_) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (std::isalpha(u))
                letters = 1;
            else if (std::isdigit(u))
                digits = 1;
            else
                others = 1;
        }
        if (letters + digits + others < 2)
            return Warn("An Administrative Password needs to have a mix of letters, numbers "
                        "and/or punctuation."),
                   false;
        if (!script_.empty()) {
            // The script text holds at most 250 characters after ReadFields, so a part of it fits
            // each buffer.
            char folder[261] = "", name[261] = "", ext[261] = "";
            App_GetUtil()->ParseFileName(script_.c_str(), folder, name, ext);
            if (!name[0] || MORVELL_UTIL::StrCmpi(ext, ".asp") != 0)
                return Warn("Custom script must be empty or an .asp virtual file name"), false;
            for (const char* p = name; *p; ++p) {
                const unsigned char u = static_cast<unsigned char>(*p);
                if (!std::isalnum(u) && u != '-' && u != '_' && u != '\\' && u != '/')
                    return Warn("Custom script .asp file name can only contain alphanumeric, "
                                "hyphens or underbar (_) characters; no blanks or other "
                                "punctuation."),
                           false;
            }
        }
    }
    return true;
}

void CProjServerWX::OnOK() {
    // With no current slot there are no fields to check or store, and the settings are saved with
    // no site selected.
    if (cur_) {
        if (!CheckOk()) return;
        StoreFields();
    }
    // The snapshot has to be taken before the document's settings are replaced, or Undo would have
    // nothing older to go back to.
    Undo_Push(Undo_GetStack(), "Server Edit");
    // On failure the dialog stays open and the copy still belongs to it.
    if (Doc_SetWebSettings(doc_, web_) != 0) return;
    // The document owns the settings now. Clearing the pointer keeps the destructor from freeing
    // them.
    web_ = nullptr;
    // The document changed since the snapshot: Undo puts the old settings back.
    Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
    EndDialog(pui::kIdOk);
}

void Pub_RunProjServer(pui::Wnd* parent, DOCUMENT* doc, FTP_CONN* conn) {
    CProjServerWX dlg(parent);
    if (!dlg.Prepare(doc, conn)) return;
    DOC_LIST* list = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    // Begun after Prepare has succeeded, so the early return above leaves no update open. The
    // level goes back to Proj_EndUpdate to close this same update, whichever way the dialog ended.
    const int level = Proj_BeginUpdate(list);
    dlg.DoModal();
    Proj_EndUpdate(list, level, parent, 0);
}
