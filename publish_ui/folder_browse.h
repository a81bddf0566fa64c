// The server folder browser: the folders of this computer or of an FTP
// server as a tree, from which the user picks one and in which folders are
// made, renamed and deleted; and the dialog that asks for a folder name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "publish/inet.h"

// Item kinds of the tree (item data).
enum : int {
    BROWSE_FOLDER = 1,
    BROWSE_MESSAGE = 2, // a folder or volume that is not available, or an FTP problem
    BROWSE_DRIVE = 3,   // a volume of this computer
    BROWSE_START = 4,   // the start folder (the given root, or the FTP current folder)
    BROWSE_COMPUTER = 5,
    BROWSE_PLACEHOLDER = 6, // a folder whose sub-folders are not listed yet
};

// The six 16 by 16 pictures of the tree, resources 1436, 415, 1433, 1434,
// 1437 and 1438 as images 0 to 5: message and placeholder, folder, local
// volume, network volume, "My Computer", open folder.
std::vector<pui::Image> Browse_TreeImages();

// The volumes that stand in for drive letters under "My Computer": the
// file-system root, the home folder and the mounted volumes. text is what the
// tree shows, path the folder (ending with "/").
struct BROWSE_VOLUME {
    std::string text, path;
    bool network = false;
};
std::vector<BROWSE_VOLUME> Browse_Volumes();

// The tree of a browser: fills itself, lists sub-folders when an item is
// opened, and tells paths of items.
class CBrowseTreeCtrl {
public:
    using Item = pui::TreeCtl::Item;
    void Attach(pui::TreeCtl* tree, FTP_CONN* ftp, const std::string& root,
                const std::string& wanted);
    // Fills the tree (the wait cursor shows).
    void Fill();
    // The user opened an item: its placeholder gives way to its sub-folders.
    void OnExpanded(Item item);
    int Kind(Item item) const;
    // The folder of an item, ending with "/"; "" for kinds without one.
    std::string PathOf(Item item) const;
    // Lists the sub-folders of an item (any placeholder removed first).
    void ListChildren(Item item);
    // Whether the folder holds any entry; -1 when it cannot be listed.
    int HasEntries(const std::string& path);
    // Places a child of parent at its place by name.
    Item InsertSorted(Item parent, const std::string& name, int kind);
    Item FindChild(Item parent, const std::string& name) const;
    bool ChildrenShown(Item item) const;
    pui::TreeCtl* Tree() const { return tree_; }
    bool IsFtp() const { return ftp_ != nullptr; }
    FTP_CONN* Ftp() const { return ftp_; }
    // A volume's or start folder's base path after it changed.
    void SetBase(Item item, const std::string& path) { base_[item] = path; }

private:
    // Sub-folder names of a folder, sorted; false when it cannot be listed.
    bool Folders(const std::string& path, std::vector<std::string>* out);
    Item Add(Item parent, const std::string& text, int kind, Item after = pui::TreeCtl::kLast);
    void List(Item item, const std::string& path);

    pui::TreeCtl* tree_ = nullptr;
    FTP_CONN* ftp_ = nullptr;
    std::string root_, wanted_;
    std::map<Item, std::string> base_; // volumes and the start folder
    Item found_ = 0;
};

class CWebSiteBrowse : public pui::Dialog {
public:
    explicit CWebSiteBrowse(pui::Wnd* parent = nullptr);
    // Prepares the dialog: the root (null for none), the folder wanted
    // (below the root when one is given), the connection (null: this
    // computer) and whether folders may be changed.
    void Setup(const char* root, const char* folder, FTP_CONN* ftp, int readOnly);
    const std::string& Chosen() const { return chosen_; }
    const std::string& Wanted() const { return wanted_; }
    CBrowseTreeCtrl& BrowseTree() { return tree_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    void NewFolder();
    void RenameFolder();
    void DeleteFolder();
    void Warn(const char* text, const char* caption);
    std::string WithoutRoot(const std::string& path) const;

    CBrowseTreeCtrl tree_;
    FTP_CONN* ftp_ = nullptr;
    std::string root_;
    std::string wanted_;
    int readOnly_ = 0;
    std::string chosen_;
};

class CWexcDirName : public pui::Dialog {
public:
    explicit CWexcDirName(pui::Wnd* parent = nullptr) : Dialog(1437, parent) {}
    int parentLen = 0; // the length of the parent folder's path
    std::string name;  // in: the name shown; out: the name typed

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
