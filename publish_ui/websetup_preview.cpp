/*
 * Writes a paged survey as local HTML pages and, if wanted, opens the first one. OnPreview asks
 * the lock question and runs the shared checks, then shows the preview dialog, which works on its
 * own copy of the settings. OnOK makes the folder if needed, points the shared publish paths at
 * it, writes the pages and leaves the address for OnPreview to open after the dialog is gone.
 */
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "appstate/appglob.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/websettings.h"
#include "publish/web_field.h"
#include "publish_ui/websetup.h"
#include "publish_ui/xfer_grid.h"
#include "render/web_furniture.h"
#include "util/packedstr.h"
#include "webgen/web_paths.h"
#include "webgen/web_publish.h"

namespace {

enum : int { kFolder = 3042, kBrowse = 3043, kLaunch = 5069, kFolderMax = 260 };
constexpr const char* kCaption = "Wexform Preview";

std::string Text(const PACKEDSTR* ps, int n) {
    const char* t = ps ? PACKEDSTR::GetStr(ps, n) : nullptr;
    return t ? t : "";
}

} // namespace

std::string Pub_FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

void COnlineWX31::OnPreview() {
    if (!AskUnlockEdits(0)) return;
    DOCUMENT* d = Doc();
    if (!CheckBeforePublish(0, d)) return;
    std::string launch;
    {
        CPreviewWX dlg(this);
        if (!dlg.Prepare(d)) return;
        dlg.DoModal();
        // Copied out because the dialog and its strings end with this block. It is empty after a
        // cancel or when the launch box was not checked.
        launch = dlg.LaunchAddress();
    }
    if (!launch.empty()) Pub_OpenFileUrl(launch);
}

// ---- the preview dialog ----

CPreviewWX::CPreviewWX(pui::Wnd* parent) : pui::Dialog(1458, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kBrowse, [this] {
        std::string folder = GetItemText(kFolder);
        if (pui::FolderDialog(this, "Preview Folder", folder)) SetItemText(kFolder, folder);
    });
}

CPreviewWX::~CPreviewWX() {
    if (web_) Doc_FreeWebSettings(&web_);
}

int CPreviewWX::Prepare(DOCUMENT* doc) {
    const WEB_SETTINGS* w = doc ? Doc_WebSettings(doc) : nullptr;
    if (!w) return 0;
    doc_ = doc;
    if (web_) Doc_FreeWebSettings(&web_);
    // The dialog owns this copy until the document accepts it in OnOK; otherwise OnDestroy or the
    // destructor frees it.
    if (Doc_CopyWebSettings(w, &web_, 1) != 0 || !web_) return 0;
    return 1;
}

bool CPreviewWX::OnInitDialog() {
    default_ = std::string(App_GetDataDir() ? App_GetDataDir() : "") + "Preview Tmp/";
    const std::string stored = Text(web_ ? web_->notices : nullptr, kFolderText);
    if (!stored.empty()) default_.clear();
    shown_ = stored.empty() ? default_ : stored;
    Item(kFolder).SetLimit(kFolderMax);
    SetItemText(kFolder, shown_);
    CheckItem(kLaunch, 1);
    return true;
}

void CPreviewWX::Warn(const std::string& text) {
    pui::MessageBox(this, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
}

void CPreviewWX::OnOK() {
    std::string folder = GetItemText(kFolder);
    if (folder.size() > size_t(kFolderMax)) folder.resize(kFolderMax);
    DocSet_Util()->TrimAnsiCrLf(folder.data(), 1);
    // The trim works on the raw characters, so the string's length is brought back in line with
    // its terminator.
    folder.resize(std::strlen(folder.c_str()));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        char q[400];
        std::snprintf(q, sizeof q, "HTML Preview directory %s does not exist -- create it?",
                      folder.c_str());
        if (pui::MessageBox(this, q, kCaption, pui::kMbYesNo | pui::kMbIconQuestion) !=
            pui::kIdYes)
            return;
        // An empty name is refused here, which is what lets the code below look at the last
        // character of the folder.
        if (folder.empty() || DocSet_Util()->MakeNewDir(folder.c_str()) == 1 ||
            !std::filesystem::is_directory(folder, ec)) {
            DocSet_Util()->ErrStat_Clear(3);
            Warn("Unable to create local directory " + folder + ".");
            return;
        }
    }
    // Paths left from an earlier publish are cleared first; the preview sets only its folder and
    // base name. For "/tmp/prev" the first page is "/tmp/prev/preview.htm".
    Web_ClearPublishPaths();
    PUBLISH_PATHS* p = Web_Paths();
    std::string out = folder;
    if (out.back() != '/') out += '/';
    std::snprintf(p->previewFolder, sizeof p->previewFolder, "%s", out.c_str());
    std::snprintf(p->baseName, sizeof p->baseName, "%s", "preview");
    char msg[WEB_PATH_MAX + 1] = "";
    int rc = 0;
    {
        pui::WaitCursor wait;
        rc = Web_PublishPreview31(web_, doc_, msg);
    }
    // A failed write keeps the dialog open, so another folder can be tried.
    if (rc != 0) {
        DocSet_Util()->ErrStat_Clear(3);
        char text[WEB_PATH_MAX + 80];
        std::snprintf(text, sizeof text, "Unable write preview -- error %d -- file %s", rc, msg);
        Warn(text);
        return;
    }
    launch_ = IsItemChecked(kLaunch) ? Pub_FileUrl(std::string(p->previewFolder) + p->baseName +
                                                   ".htm")
                                     : "";
    // The folder is stored only if it differs from the one first shown, ignoring case. A result of
    // 0 means the document has taken the copy over, so web_ is cleared to keep it from being freed
    // here.
    if (strcasecmp(folder.c_str(), shown_.c_str()) != 0) {
        ReplaceStrIdxPS(&web_->notices, folder.c_str(), kFolderText);
        if (Doc_SetWebSettings(doc_, web_) == 0) web_ = nullptr;
    }
    EndDialog(pui::kIdOk);
}

void CPreviewWX::OnHelp() {
    App_WebHelpTopic(kHelpTopic);
}

void CPreviewWX::OnDestroy() {
    if (web_) Doc_FreeWebSettings(&web_);
}
