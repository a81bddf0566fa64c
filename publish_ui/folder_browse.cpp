/*
 * Shows the folders of an FTP site or of the local disks as a tree and lets the user choose,
 * create, rename or delete one. Setup has to run before the dialog opens, since OnInitDialog hands
 * its root and wanted folder to the tree and fills it. Folders are read level by level: an
 * unopened item with subfolders holds a placeholder child, which is replaced by the real list on
 * expanding. An item's path is not stored but put together from the item texts up to a drive or
 * start item, whose own path is in base_. OnOK leaves the chosen path, without the root, in
 * chosen_.
 */
#include "publish_ui/folder_browse.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "publish/sites_def.h"

namespace {

using Item = pui::TreeCtl::Item;

// The pictures as 16 rows of 16 characters, one colour per character.
const char* const kPictures[6][16] = {
    {// 1436: message entries and placeholders (a warning sign)
     "       rr       ", "      rrrr      ", "      ryyr      ", "     ryyyyr     ",
     "     ryKKyr     ", "    ryyKKyyr    ", "    ryyKKyyr    ", "   ryyyKKyyyr   ",
     "   ryyyKKyyyr   ", "  ryyyyKKyyyyr  ", "  ryyyyyyyyyyr  ", " ryyyyyKKyyyyyr ",
     " ryyyyyKKyyyyyr ", "ryyyyyyyyyyyyyyr", "rrrrrrrrrrrrrrrr", "                "},
    {// 415: a folder
     "                ", "                ", "  KKKKK         ", " KyyyyyK        ",
     "KyyyyyyyKKKKKKK ", "KyyyyyyyyyyyyyyK", "KYYYYYYYYYYYYYYK", "KyyyyyyyyyyyyyyK",
     "KyyyyyyyyyyyyyyK", "KyyyyyyyyyyyyyyK", "KyyyyyyyyyyyyyyK", "KyyyyyyyyyyyyyyK",
     "KyyyyyyyyyyyyyyK", "KKKKKKKKKKKKKKKK", "                ", "                "},
    {// 1433: a local volume
     "                ", "                ", "                ", "                ",
     "                ", " KKKKKKKKKKKKKK ", "KwwwwwwwwwwwwwwK", "KwwwwwwwwwwwwwwK",
     "KggggggggggggggK", "KgggggggggggGgGK", "KggggggggggggggK", " KKKKKKKKKKKKKK ",
     "                ", "                ", "                ", "                "},
    {// 1434: a network volume
     "                ", "                ", " KKKKKKKKKKKKKK ", "KwwwwwwwwwwwwwwK",
     "KwwwwwwwwwwwwwwK", "KggggggggggggggK", "KgggggggggggGgGK", "KggggggggggggggK",
     " KKKKKKKKKKKKKK ", "       GG       ", "       GG       ", "       GG       ",
     " GGGGGGGGGGGGGG ", "                ", "                ", "                "},
    {// 1437: "My Computer"
     "                ", " KKKKKKKKKKKKKK ", " KbbbbbbbbbbbbK ", " KbccbbbbbbbbbK ",
     " KbcbbbbbbbbbbK ", " KbbbbbbbbbbbbK ", " KbbbbbbbbbbbbK ", " KbbbbbbbbbbbbK ",
     " KbbbbbbbbbbbbK ", " KKKKKKKKKKKKKK ", "      KggK      ", "    KKKKKKKK    ",
     "  KwwwwwwwwwwK  ", "  KggggggggggK  ", "  KKKKKKKKKKKK  ", "                "},
    {// 1438: an open folder (selected folders)
     "                ", "                ", "  KKKKK         ", " KyyyyyK        ",
     "KyyyyyyyKKKKKK  ", "KyyyyyyyyyyyyK  ", "KyyyKKKKKKKKKKKK", "KyyKYYYYYYYYYYYK",
     "KyKYYYYYYYYYYYK ", "KyKYYYYYYYYYYYK ", "KKYYYYYYYYYYYK  ", "KKYYYYYYYYYYYK  ",
     "KYYYYYYYYYYYK   ", "KKKKKKKKKKKKK   ", "                ", "                "},
};

// Colours are alpha, red, green, blue from the high byte down. A blank, like any other unlisted
// character, gives 0, which is fully transparent.
uint32_t ColourOf(char c) {
    switch (c) {
    case 'K':
        return 0xFF202020;
    case 'r':
        return 0xFFC02020;
    case 'y':
        return 0xFFF0C850;
    case 'Y':
        return 0xFFF8DC80;
    case 'w':
        return 0xFFF0F0F0;
    case 'g':
        return 0xFFA0A0A0;
    case 'G':
        return 0xFF30A030;
    case 'b':
        return 0xFF3060C0;
    case 'c':
        return 0xFFB0D0F0;
    default:
        return 0;
    }
}

// Compares the first n characters only and is false when either text is shorter. Callers pass a
// path ending in a slash as the prefix, so "/a/b/" does not match "/a/bc/". The casts are needed
// because tolower is undefined for negative char values.
bool SameNoCase(const std::string& a, const std::string& b, size_t n) {
    if (a.size() < n || b.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Folders sorts with this order and InsertSorted relies on the same one, so the two have to stay
// in step.
bool LessNoCase(const std::string& a, const std::string& b) {
    return MORVELL_UTIL::StrCmpi(a.c_str(), b.c_str()) < 0;
}

// Gives a path with forward slashes and a slash at the end, so names can be appended directly:
// "web\img" becomes "web/img/". An empty text becomes "/", which is why callers test for an unset
// root first.
std::string Slashed(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// Blanks off both ends and every control character out.
std::string Cleaned(const std::string& text) {
    // Control characters go before the blanks are trimmed, so a tab followed by blanks leaves
    // nothing in front of the name. The unsigned comparison keeps bytes above 127, as in UTF-8
    // names. Only the first 360 characters are read.
    std::string t;
    for (char c : text.substr(0, 360))
        if (static_cast<unsigned char>(c) >= ' ') t += c;
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

} // namespace

// The position in the result is the picture number that Add and Fill use, so the order of
// kPictures matters: 0 warning, 1 folder, 2 local volume, 3 network volume, 4 computer, 5 open
// folder.
std::vector<pui::Image> Browse_TreeImages() {
    std::vector<pui::Image> v(6);
    for (int i = 0; i < 6; ++i) {
        v[size_t(i)].width = v[size_t(i)].height = 16;
        v[size_t(i)].argb.resize(256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                v[size_t(i)].argb[size_t(y * 16 + x)] = ColourOf(kPictures[i][y][x]);
    }
    return v;
}

std::vector<BROWSE_VOLUME> Browse_Volumes() {
    std::vector<BROWSE_VOLUME> v;
    v.push_back({"/  Local Drive", "/", false});
    std::string home = pbase::HomeFolder();
    // A home folder of "/" would only repeat the entry above.
    if (!home.empty() && home != "/") v.push_back({Slashed(home) + "  Home", Slashed(home), false});
    // Mounted volumes: devices and network shares, not the system's own
    // file systems.
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p"};
    while (std::getline(mounts, line)) {
        std::istringstream in(line);
        std::string device, point, type;
        // A line with fewer than three fields is skipped, and so is the root mount, which is
        // already in the list.
        if (!(in >> device >> point >> type) || point == "/") continue;
        // Blanks in mount points are written as \040.
        for (size_t at; (at = point.find("\\040")) != std::string::npos;)
            point.replace(at, 4, " ");
        bool network =
            std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork);
        // rfind from position 0 is a test for a prefix. A device under /dev/ mounted on /mnt/data
        // is taken, one on /boot/efi is not, and a tmpfs mount fails because its device is not
        // under /dev/.
        bool local = device.rfind("/dev/", 0) == 0 && point.rfind("/boot", 0) != 0 &&
                     point.rfind("/snap", 0) != 0;
        if (!network && !local) continue;
        std::string path = Slashed(point);
        // A path can be mounted more than once or be the home folder already listed; the first
        // entry wins. Both sides end in a slash, so plain equality is enough.
        if (std::any_of(v.begin(), v.end(), [&](const BROWSE_VOLUME& b) { return b.path == path; }))
            continue;
        v.push_back({path + "  " + (network ? device : std::string("Local Drive")), path, network});
    }
    return v;
}

// ---- the tree ----

void CBrowseTreeCtrl::Attach(pui::TreeCtl* tree, FTP_CONN* ftp, const std::string& root,
                             const std::string& wanted) {
    // The tree control and the connection are kept as pointers and have to outlive this object's
    // use of them. A null ftp makes the listings read the local disk.
    tree_ = tree;
    ftp_ = ftp;
    root_ = root;
    wanted_ = wanted;
}

// A null item gives 0, so a missing selection can be passed in without a test.
int CBrowseTreeCtrl::Kind(Item item) const {
    return item ? int(tree_->GetItemData(item)) : 0;
}

// The kind is stored as the item's data, where Kind reads it back. A start item looks like a
// folder but does not change to the open picture when selected; a network volume gets its own
// picture later, in Fill.
Item CBrowseTreeCtrl::Add(Item parent, const std::string& text, int kind, Item after) {
    int image = kind == BROWSE_MESSAGE || kind == BROWSE_PLACEHOLDER ? 0
                : kind == BROWSE_DRIVE                               ? 2
                : kind == BROWSE_COMPUTER                            ? 4
                                                                     : 1;
    int selected = kind == BROWSE_FOLDER ? 5 : image;
    return tree_->InsertItem(parent, text, image, selected, kind, after);
}

// Walks up from the item and puts each folder name in front until a drive or start item supplies
// the base. With base "/srv/" and items web and img the result is "/srv/web/img/". Messages,
// placeholders and the computer item give an empty path.
std::string CBrowseTreeCtrl::PathOf(Item item) const {
    std::string path;
    for (Item i = item; i; i = tree_->GetParentItem(i)) {
        int k = Kind(i);
        if (k == BROWSE_DRIVE || k == BROWSE_START) {
            auto it = base_.find(i);
            return (it == base_.end() ? std::string() : it->second) + path;
        }
        if (k != BROWSE_FOLDER) return std::string();
        path = tree_->GetItemText(i) + "/" + path;
    }
    return std::string();
}

// False means the folder could not be read; true with an empty list means it has no subfolders. On
// FTP, "no more files" from the first search counts as the latter.
bool CBrowseTreeCtrl::Folders(const std::string& path, std::vector<std::string>* out) {
    out->clear();
    if (ftp_) {
        std::string pattern = path + "*.*";
        if (pattern.size() >= INET_PATH_SIZE) return false;
        int rc = Inet_FtpFindFirst(ftp_, pattern.c_str());
        if (rc == INET_ERR_NO_MORE_FILES) return true;
        if (rc) return false;
        bool more = true;
        while (more) {
            // The loop tests this result only after the current entry has been read, so that entry
            // is still taken when the call returns 0.
            more = Inet_FtpFindNext(ftp_) != 0;
            char name[INET_PATH_SIZE];
            Inet_FtpFoundName(ftp_, name);
            // The entries for the folder itself and its parent are left out, since following them
            // would list the same folders again.
            if ((Inet_FtpFoundAttributes(ftp_) & INET_ATTR_DIRECTORY) && std::strcmp(name, ".") &&
                std::strcmp(name, ".."))
                out->push_back(name);
        }
        Inet_FtpFindEnd(ftp_);
    } else {
        std::vector<pbase::DirEntry> entries;
        if (!pbase::ListDir(path, "*", entries)) return false;
        for (const pbase::DirEntry& e : entries)
            if (e.isDir) out->push_back(e.name);
    }
    std::sort(out->begin(), out->end(), LessNoCase);
    return true;
}

// Counts files as well as folders, unlike Folders: 1 for some, 0 for none, -1 when the folder
// cannot be read. Rename and delete go on only for 0, so an unreadable folder is treated as not
// empty.
int CBrowseTreeCtrl::HasEntries(const std::string& path) {
    if (ftp_) {
        std::string pattern = path + "*.*";
        int rc = Inet_FtpFindFirst(ftp_, pattern.c_str());
        Inet_FtpFindEnd(ftp_);
        return rc == 0 ? 1 : rc == INET_ERR_NO_MORE_FILES ? 0 : -1;
    }
    std::vector<pbase::DirEntry> entries;
    if (!pbase::ListDir(path, "*", entries)) return -1;
    return entries.empty() ? 0 : 1;
}

// Adds the subfolders of path below item, then looks one level further to see which of them can be
// expanded, and finally goes down the branch leading to the wanted folder. A folder that cannot be
// read adds nothing.
void CBrowseTreeCtrl::List(Item item, const std::string& path) {
    std::vector<std::string> names;
    if (!Folders(path, &names)) return;
    Item onPath = 0;
    std::vector<std::pair<Item, std::string>> added;
    for (const std::string& name : names) {
        std::string full = path + name + "/";
        if (full.size() >= INET_PATH_SIZE) continue;
        Item child = Add(item, name, BROWSE_FOLDER);
        added.push_back({child, full});
        // full ends in a slash, so a match covers whole folder names. For a wanted "/www/img/",
        // the child "/www/" is on the way and "/www/img/", being of equal length, is the folder
        // itself.
        if (!found_ && !wanted_.empty() && SameNoCase(full, wanted_, full.size())) {
            if (full.size() == wanted_.size())
                found_ = child;
            else
                onPath = child;
        }
    }
    for (const auto& [child, full] : added) {
        // This child gets its real children below. A placeholder in front of them would make
        // ChildrenShown report it as not listed.
        if (child == onPath) continue;
        std::vector<std::string> grand;
        // The empty child makes the item expandable without adding its subfolders yet. The price
        // is one more listing for each child, which is noticeable on a slow connection.
        if (Folders(full, &grand) && !grand.empty()) Add(child, "", BROWSE_PLACEHOLDER);
    }
    // The recursion goes down a single branch, at most as deep as the wanted path. The item is
    // expanded after its children exist, so OnExpanded finds no placeholder and does nothing.
    if (onPath) {
        List(onPath, path + tree_->GetItemText(onPath) + "/");
        tree_->Expand(onPath, true);
    }
}

void CBrowseTreeCtrl::ListChildren(Item item) {
    Item first = tree_->GetChildItem(item);
    // The placeholder has to go first, because ChildrenShown and OnExpanded judge an item by its
    // first child.
    if (first && Kind(first) == BROWSE_PLACEHOLDER) tree_->DeleteItem(first);
    List(item, PathOf(item));
}

// False covers both an item not opened yet and one without subfolders, so callers that need an
// empty folder also ask HasEntries.
bool CBrowseTreeCtrl::ChildrenShown(Item item) const {
    Item first = tree_->GetChildItem(item);
    return first && Kind(first) != BROWSE_PLACEHOLDER;
}

// Looks at direct children only and compares the name exactly, upper and lower case included.
Item CBrowseTreeCtrl::FindChild(Item parent, const std::string& name) const {
    for (Item c = tree_->GetChildItem(parent); c; c = tree_->GetNextSibling(c))
        if (Kind(c) == BROWSE_FOLDER && tree_->GetItemText(c) == name) return c;
    return 0;
}

// Ends up after the last sibling that does not sort behind the new name, or first if there is
// none: "beta" goes between "alpha" and "gamma". This needs siblings that are already sorted, as
// Folders leaves them.
Item CBrowseTreeCtrl::InsertSorted(Item parent, const std::string& name, int kind) {
    Item after = pui::TreeCtl::kFirst;
    for (Item c = tree_->GetChildItem(parent); c; c = tree_->GetNextSibling(c))
        if (!LessNoCase(name, tree_->GetItemText(c))) after = c;
    return Add(parent, name, kind, after);
}

void CBrowseTreeCtrl::Fill() {
    pui::WaitCursor wait;
    tree_->DeleteAllItems();
    tree_->SetImages(Browse_TreeImages());
    // The stored items belong to the tree content just deleted, so base_ and found_ must not
    // outlive it.
    base_.clear();
    found_ = 0;
    Item top = 0;
    if (ftp_) {
        if (!Inet_FtpIsConnected(ftp_)) {
            Add(pui::TreeCtl::kRoot, "FTP is not connected", BROWSE_MESSAGE);
            return;
        }
        // Opening the root changes the connection's current folder, so the old one is kept here
        // and set again after the listing.
        char saved[INET_PATH_SIZE];
        if (!Inet_FtpGetDir(ftp_, saved)) {
            Add(pui::TreeCtl::kRoot, "FTP could not be accessed", BROWSE_MESSAGE);
            return;
        }
        std::string start = saved;
        if (!root_.empty()) {
            std::string root = Slashed(root_);
            // Changing to the root also tests that it exists. The server's own form of the path is
            // then used for the tree, with the given root as the fallback.
            if (!Inet_FtpSetDir(ftp_, root.c_str())) {
                Add(pui::TreeCtl::kRoot, root + " not available", BROWSE_MESSAGE);
                return;
            }
            char now[INET_PATH_SIZE];
            start = Inet_FtpGetDir(ftp_, now) ? now : root;
        }
        top = Add(pui::TreeCtl::kRoot, start, BROWSE_START);
        base_[top] = start;
        List(top, start);
        Inet_FtpSetDir(ftp_, saved);
    } else if (!root_.empty()) {
        std::string root = Slashed(root_);
        if (!pbase::DirExists(root)) {
            Add(pui::TreeCtl::kRoot, root + " not available", BROWSE_MESSAGE);
            return;
        }
        top = Add(pui::TreeCtl::kRoot, root, BROWSE_START);
        base_[top] = root;
        List(top, root);
    } else {
        top = Add(pui::TreeCtl::kRoot, "My Computer", BROWSE_COMPUTER);
        for (const BROWSE_VOLUME& v : Browse_Volumes()) {
            // A volume that is listed but cannot be reached stays visible as a message, which OnOK
            // refuses.
            if (!pbase::DirExists(v.path)) {
                Add(top, v.text + " not available", BROWSE_MESSAGE);
                continue;
            }
            Item drive = Add(top, v.text, BROWSE_DRIVE);
            // Add knows only the kind, and local and network volumes share one, so the picture is
            // changed afterwards.
            if (v.network) tree_->SetItemImage(drive, 3, 3);
            base_[drive] = v.path;
            // A volume's folders are listed when it is opened, unless the
            // wanted folder lies on it.
            if (!wanted_.empty() && SameNoCase(v.path, wanted_, v.path.size()) && v.path != "/") {
                List(drive, v.path);
                tree_->Expand(drive, true);
            } else {
                Add(drive, "", BROWSE_PLACEHOLDER);
            }
        }
        // Every absolute path starts with "/", so the root volume would match any wanted folder.
        // It is therefore tried last, when no other volume contained the folder: "/mnt/data/web/"
        // is looked for on a volume "/mnt/data/" first.
        if (!found_ && !wanted_.empty() && wanted_[0] == '/') {
            // On the root volume.
            for (Item d = tree_->GetChildItem(top); d && !found_; d = tree_->GetNextSibling(d))
                if (Kind(d) == BROWSE_DRIVE && base_[d] == "/") {
                    // The drive already has its placeholder at this point, so ListChildren is used
                    // here, not List.
                    ListChildren(d);
                    tree_->Expand(d, true);
                }
        }
    }
    // Without a match the top item is just opened. The wanted folder may be gone, and then the
    // user starts from the top.
    if (found_)
        tree_->SelectItem(found_);
    else if (top)
        tree_->Expand(top, true);
}

// Works once per item, because the placeholder is gone after the first listing. Items at the top
// level are left out; Fill lists their children itself.
void CBrowseTreeCtrl::OnExpanded(Item item) {
    Item first = tree_->GetChildItem(item);
    if (!item || !tree_->GetParentItem(item) || !first || Kind(first) != BROWSE_PLACEHOLDER) return;
    pui::WaitCursor wait;
    ListChildren(item);
    tree_->SelectItem(item);
}

// ---- the browser ----

CWebSiteBrowse::CWebSiteBrowse(pui::Wnd* parent) : Dialog(1432, parent) {
    On(pui::Notify::Clicked, 4840, [this] { NewFolder(); });
    On(pui::Notify::Clicked, 4841, [this] { RenameFolder(); });
    On(pui::Notify::Clicked, 4842, [this] { DeleteFolder(); });
    // The event's value is the item that was expanded.
    OnEvent(pui::Notify::Expanded, 4838, [this](const pui::Event& e) {
        tree_.OnExpanded(pui::TreeCtl::Item(e.value));
        return 0;
    });
}

// A null or empty root means browsing all volumes, or the connection's current folder on FTP.
// Earlier results are cleared so that the object can be set up again.
void CWebSiteBrowse::Setup(const char* root, const char* folder, FTP_CONN* ftp, int readOnly) {
    ftp_ = ftp;
    readOnly_ = readOnly;
    root_ = root && *root ? Slashed(root) : std::string();
    wanted_.clear();
    chosen_.clear();
    char norm[SITE_FOLDER_MAX + 1];
    // A folder that Site_NormaliseFolder rejects with a nonzero result leaves wanted_ empty, and
    // the tree opens without a selection. Otherwise it is joined straight to root_, which is empty
    // or ends in a slash.
    if (folder && *folder && !Site_NormaliseFolder(nullptr, folder, norm, root_.empty() ? 0 : 1))
        wanted_ = root_ + norm;
}

bool CWebSiteBrowse::OnInitDialog() {
    if (readOnly_)
        for (int id : {4840, 4841, 4842})
            ShowItem(id, false);
    // Fill works on what Attach stores, so the order is fixed.
    tree_.Attach(&Tree(4838), ftp_, root_, wanted_);
    tree_.Fill();
    return true;
}

// With root "/www/", the path "/www/img/" becomes "img/". The root is compared without regard to
// case, and a path outside it is returned whole.
std::string CWebSiteBrowse::WithoutRoot(const std::string& path) const {
    if (!root_.empty() && SameNoCase(path, root_, root_.size())) return path.substr(root_.size());
    return path;
}

void CWebSiteBrowse::Warn(const char* text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

// Only a real folder can be chosen; a drive, the start folder or the computer item counts as no
// selection. Each warning returns before EndDialog, so the dialog stays open.
void CWebSiteBrowse::OnOK() {
    pui::TreeCtl::Item sel = Tree(4838).GetSelection();
    int kind = tree_.Kind(sel);
    if (kind == BROWSE_MESSAGE)
        return Warn("Selected folder is not accessible or missing", "Browse");
    if (kind != BROWSE_FOLDER) return Warn("No folder is selected", "Browse");
    chosen_ = WithoutRoot(tree_.PathOf(sel));
    EndDialog(pui::kIdOk);
}

void CWebSiteBrowse::OnCancel() {
    // An empty chosen_ keeps a cancelled dialog from leaving an earlier choice behind.
    chosen_.clear();
    EndDialog(pui::kIdCancel);
}

void CWebSiteBrowse::OnHelp() {
    App_WebHelpTopic(768);
}

void CWebSiteBrowse::NewFolder() {
    pui::TreeCtl& t = Tree(4838);
    pui::TreeCtl::Item sel = t.GetSelection();
    int kind = tree_.Kind(sel);
    // These are the kinds for which PathOf can give a path to create the folder in.
    if (kind != BROWSE_FOLDER && kind != BROWSE_DRIVE && kind != BROWSE_START) return pui::Beep();
    std::string parent = tree_.PathOf(sel);
    CWexcDirName ask(this);
    // The name dialog checks the length of the whole path, so it needs the parent's length before
    // it runs.
    ask.parentLen = int(parent.size());
    if (ask.DoModal() != pui::kIdOk) return;
    std::string path = parent + ask.name;
    int rc;
    if (tree_.IsFtp())
        rc = Inet_FtpMakeDirs(tree_.Ftp(), path.c_str());
    else
        rc = App_GetUtil()->MakeNewDir(path.c_str());
    if (rc) {
        Warn(rc == 1   ? "Unable to make the new folder requested.  Possible illegal name or "
                         "permissions, or connection problem?"
             : rc == 2 ? "Folder name already exists."
                       : "Unknown error",
             "New Folder");
        return;
    }
    pui::TreeCtl::Item item;
    // An unlisted item is listed in full, which brings in the new folder too. Adding just the new
    // one would make ChildrenShown true and hide its siblings for good.
    if (!tree_.ChildrenShown(sel)) {
        tree_.ListChildren(sel);
        item = tree_.FindChild(sel, ask.name);
    } else {
        item = tree_.InsertSorted(sel, ask.name, BROWSE_FOLDER);
    }
    t.Expand(sel, true);
    // The item can be 0 when the fresh listing failed or spells the name differently.
    if (item) t.SelectItem(item);
}

void CWebSiteBrowse::RenameFolder() {
    pui::TreeCtl& t = Tree(4838);
    pui::TreeCtl::Item sel = t.GetSelection();
    int kind = tree_.Kind(sel);
    if (kind != BROWSE_FOLDER && kind != BROWSE_DRIVE && kind != BROWSE_START) return pui::Beep();
    std::string path = tree_.PathOf(sel);
    // Children in the tree settle the question without another listing. HasEntries then also finds
    // plain files, which the tree does not show.
    if (tree_.ChildrenShown(sel) || tree_.HasEntries(path) != 0)
        return Warn("Folder is not empty, so it cannot be renamed here", "Rename Folder");
    // Cuts the closing slash, then splits at the last one left: "/www/old/" gives the folder
    // "/www/old" and the parent "/www/".
    std::string old = path.substr(0, path.size() - 1);
    std::string parent = old.substr(0, old.rfind('/') + 1);
    CWexcDirName ask(this);
    ask.parentLen = int(parent.size());
    // The text of a drive or start item is a path or label, not a bare name, so the field starts
    // empty for those.
    if (kind == BROWSE_FOLDER) ask.name = t.GetItemText(sel);
    if (ask.DoModal() != pui::kIdOk) return;
    std::string renamed = parent + ask.name;
    // The two calls report in opposite ways: the FTP rename succeeds with nonzero, the local one
    // with 0.
    bool ok = tree_.IsFtp() ? Inet_FtpRename(tree_.Ftp(), old.c_str(), renamed.c_str()) != 0
                            : App_GetUtil()->RenameFile(old.c_str(), renamed.c_str()) == 0;
    if (!ok)
        return Warn("Unable to rename folder.  Possible permissions problem or duplicate name?",
                    "Rename Folder");
    if (kind == BROWSE_FOLDER) {
        // The parent is fetched before the item is deleted. The item is inserted anew because its
        // new name may sort elsewhere; being empty, it has no children to lose.
        pui::TreeCtl::Item parentItem = t.GetParentItem(sel);
        t.DeleteItem(sel);
        t.SelectItem(tree_.InsertSorted(parentItem, ask.name, BROWSE_FOLDER));
    } else {
        // A drive or start item keeps its path in the base, so the base and the text have to
        // change together or PathOf would go on giving the old path.
        tree_.SetBase(sel, renamed + "/");
        t.SetItemText(sel, renamed + "/");
    }
}

void CWebSiteBrowse::DeleteFolder() {
    pui::TreeCtl& t = Tree(4838);
    pui::TreeCtl::Item sel = t.GetSelection();
    if (tree_.Kind(sel) != BROWSE_FOLDER) return pui::Beep();
    std::string path = tree_.PathOf(sel);
    if (tree_.ChildrenShown(sel) || tree_.HasEntries(path) != 0)
        return Warn("Folder is not empty, so it cannot be deleted here", "Delete Folder");
    if (pui::MessageBox(this,
                        "You asked to delete the selected folder on the web server.  Are you sure?",
                        "Delete Folder", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return;
    // The item to select next is found while the deleted one still exists: the following sibling,
    // or the parent if it was the last.
    pui::TreeCtl::Item next = t.GetNextSibling(sel);
    if (!next) next = t.GetParentItem(sel);
    std::string folder = path.substr(0, path.size() - 1);
    bool ok;
    if (tree_.IsFtp()) {
        // If the connection's current folder is the one to be removed, it is first moved to the
        // next item's folder, since a server may refuse to remove the folder in use.
        char current[INET_PATH_SIZE];
        if (Inet_FtpGetDir(tree_.Ftp(), current) &&
            MORVELL_UTIL::StrCmpi(current, path.c_str()) == 0)
            Inet_FtpSetDir(tree_.Ftp(), tree_.PathOf(next).c_str());
        ok = Inet_FtpRemoveDir(tree_.Ftp(), folder.c_str()) != 0;
    } else {
        ok = pbase::RemoveDir(folder);
    }
    if (!ok)
        return Warn("Unable to delete folder.  Possible permissions problem?", "Delete Folder");
    t.DeleteItem(sel);
    if (next) t.SelectItem(next);
}

// ---- the folder name ----

bool CWexcDirName::OnInitDialog() {
    // name works both ways: the caller's suggestion goes in here, and OnOK overwrites it with the
    // accepted name.
    SetItemText(4879, name);
    return true;
}

void CWexcDirName::OnOK() {
    std::string typed = Cleaned(GetItemText(4879));
    // The first problem found is the one reported. The length test adds 1 for the closing slash:
    // below a parent of 200 characters a name of 59 just fits into 260, and one of 60 is refused.
    const char* problem = nullptr;
    if (typed.empty())
        problem = "Name not set";
    else if (typed.find_first_of("\\/") != std::string::npos)
        problem = "Cannot have folder dividers (\\ or /) in the name";
    else if (parentLen + int(typed.size()) + 1 > 260)
        problem = "This name when added to its path would have too many characters";
    if (problem) {
        pui::MessageBox(this, problem, "Folder Name", pui::kMbOk | pui::kMbIconWarning);
        // The dialog stays open with the typed text in place, and name is not touched.
        GotoItem(4879);
        return;
    }
    name = typed;
    EndDialog(pui::kIdOk);
}
