/*
 * Runs a modal upload sheet that sends the files of the last publish to a chosen server site and
 * can delete files there. Its main page picks the site, shows the publish log and offers a project
 * lock; two file pages, kind 0 and kind 1, each set a local folder beside a server folder.
 * Choosing a site closes the FTP connection, clears the sheet's failure flags and marks both file
 * pages for refresh. A refresh must then go in order: check the folders, fill the grids, show the
 * status, because the later steps read flags set by the earlier ones. The pages keep almost no
 * state of their own and work through the sheet's site, connection and flags. The lock is applied
 * after the sheet has closed.
 */
#include "publish_ui/upload_adv.h"

#include <strings.h>

#include <cstring>
#include <functional>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/project.h"
#include "project/projutil.h"
#include "publish/sites_def.h"
#include "publish/svr_status.h"
#include "publish_ui/ftp_dlg.h"
#include "publish_ui/xfer_adv.h"
#include "webgen/web_paths.h"

using logtext::Fmt;

namespace {

constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;
constexpr uint32_t kPublishedOk = 1u << 4; // site flags: the last publish succeeded
constexpr size_t kCfgRead = 60000;

// Uses the registered utility object when there is one and falls back to the application's own.
MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
}

const char* KindName(int kind) {
    return kind == 0 ? "Survey Content" : "Project Data";
}

// The text after a key line ("\r\n<key>" without regard to case, then
// blanks or tabs) of a configuration file; false when the line is missing.
bool CfgValue(const std::string& cfg, const char* key, std::string* value) {
    // The leading line break ties the match to the start of a line, so a key on the very first
    // line of the file is not found. For "\r\nRevision  4.2\r\n" and key "Revision" the value is
    // "4.2".
    const std::string k = std::string("\r\n") + key;
    for (size_t i = 0; i + k.size() <= cfg.size(); ++i) {
        if (strncasecmp(cfg.c_str() + i, k.c_str(), k.size()) != 0) continue;
        size_t j = i + k.size();
        // The key must be followed by a blank or a tab, or end the data. A longer key that merely
        // starts the same, such as "Revisions" for "Revision", is passed over and the search goes
        // on.
        if (j < cfg.size() && cfg[j] != ' ' && cfg[j] != '\t') continue;
        while (j < cfg.size() && (cfg[j] == ' ' || cfg[j] == '\t'))
            ++j;
        // The value runs to the next CR or LF, or to the end of the data; trailing blanks stay in
        // it.
        size_t end = cfg.find_first_of("\r\n", j);
        *value = cfg.substr(j, end == std::string::npos ? std::string::npos : end - j);
        return true;
    }
    return false;
}

// The first 60000 bytes of a file (all of a shorter one).
bool ReadHead(const std::string& path, std::string* out) {
    pbase::File f;
    if (!f.Open(path, pbase::OpenMode::Read)) return false;
    // The buffer starts at full size and is cut to the bytes actually read: a file of 1200 bytes
    // leaves a string of 1200. An empty file succeeds with an empty string, and a negative count
    // is a failed read.
    out->assign(kCfgRead, '\0');
    const int64_t n = f.Read(out->data(), kCfgRead);
    if (n < 0) return false;
    out->resize(size_t(n));
    return true;
}

} // namespace

// ---- the sheet ----

CWexUpload::CWexUpload(const char* caption, pui::Wnd* parent)
    : CXferSheet(caption ? caption : "", parent) {}

CWexUpload::~CWexUpload() = default;

// Returns 0 for a null document, with no page added, and 1 otherwise. Missing web settings are not
// an error here: the site stays null and SelectServer later marks the sheet unusable. The
// connection belongs to the caller and must outlive the sheet, which keeps the pointer.
int CWexUpload::SetUp(DOCUMENT* doc, int siteNumber, int offerLock, FTP_CONN* ftp) {
    if (!doc) return 0;
    doc_ = doc;
    siteNumber_ = siteNumber;
    offerLock_ = offerLock;
    ftp_ = ftp;
    web_ = Doc_WebSettings(doc);
    site_ = web_ ? Proj_GetServerSite(web_, siteNumber, 1) : nullptr;
    // Each page gets its link to the sheet before it is added, since the page handlers reach
    // everything through that pointer.
    main_.Link(this);
    content_.Link(this);
    project_.Link(this);
    AddPage(&main_);
    AddPage(&content_);
    AddPage(&project_);
    return 1;
}

// A local site needs no connection and so counts as connected.
bool CWexUpload::Connected() const {
    return Access() == SITE_LOCAL || Inet_FtpIsConnected(ftp_);
}

std::string CWexUpload::SendList(int kind) const {
    return Pub_SendList(site_, kind);
}

void CWexUpload::FreeSendList(int kind) {
    Pub_FreeSendList(site_, kind);
}

// True lets the sheet close. Both kinds are tested whichever page asks, so files waiting on one
// page are reported from another.
bool CWexUpload::ConfirmClose(pui::PropertyPage* page) {
    // Pages other than the active one agree without asking, so the question is put by one page at
    // most.
    if (page != GetActivePage()) return true;
    const bool content = !Svr_BarNames(SendList(0)).empty();
    const bool project = !Svr_BarNames(SendList(1)).empty();
    if (!content && !project) return true;
    const std::string q =
        (content && project ? Fmt("The last published %s and %s files ", KindName(0), KindName(1))
                            : Fmt("The last published %s files ", KindName(content ? 0 : 1))) +
        "have not been uploaded yet.\r\n\r\nDo you want to return to do them?";
    // Yes means going back to the sheet, so it is the answer that refuses the close.
    return pui::MessageBox(this, q, "Upload", pui::kMbYesNo) != pui::kIdYes;
}

std::string CWexUpload::LocalFolder(int kind) const {
    const PUBLISH_PATHS* p = Web_Paths();
    return kind == 0 ? p->contentFolder : p->projectFolder;
}

// Gives the folder that uploads are written to, ending in "/" so that file names can be appended
// directly. It is empty without a site or when the path lookup returns nonzero, and callers treat
// an empty folder as missing.
std::string CWexUpload::ServerFolder(int kind) const {
    if (!site_) return {};
    // The home directory can be asked for only over an open FTP connection; otherwise the lookup
    // gets an empty string.
    char home[INET_PATH_SIZE] = "";
    if (Access() == SITE_FTP && Inet_FtpIsConnected(ftp_)) Inet_FtpHomeDir(ftp_, home);
    std::string folder;
    if ((kind == 0 ? Doc_SiteUploadPath(site_, home, &folder)
                   : Doc_SiteDownloadPath(site_, home, &folder)) != 0)
        folder.clear();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Gives the folder whose files are shown and deleted. It differs from ServerFolder for a hosted
// site, where both kinds list the host's user folder, while uploads still go to ServerFolder.
std::string CWexUpload::ListFolder(int kind) const {
    if (Access() != SITE_HOSTED) return ServerFolder(kind);
    std::string folder;
    Svr_HostUserFolder(site_, &folder);
    return folder;
}

// Lists one side into a grid. A null file list tells the grid there is no listing, which is
// different from an empty one. The failure flags are read here, so CheckPublishSet or
// CheckServerFolder has to run first. Pre-marks apply to the local side alone.
void CWexUpload::FillFileGrid(XferGrid& grid, int captionId, const std::string& folder,
                              const std::string& preMark, bool serverSide) {
    std::vector<XferFile> files;
    bool listed = false;
    if (!serverSide) {
        listed = !localFailed_ && Xfer_ListFolder(folder, &files);
    } else if (!serverFailed_ && Connected() && !folder.empty()) {
        listed = Access() == SITE_LOCAL ? Xfer_ListFolder(folder, &files)
                                        : Xfer_ListFtp(ftp_, folder, &files);
        // A failed FTP listing can't be told from an empty folder here, so it is shown as empty.
        if (Access() != SITE_LOCAL && !listed) listed = true; // an empty folder
    }
    // The server's own order stays for an FTP listing.
    grid.Fill(captionId, folder, listed ? &files : nullptr, serverSide ? "" : preMark,
              !serverSide || Access() == SITE_LOCAL);
}

// Verifies that the publish set on this computer is complete and belongs to this project, setting
// localFailed_. The tests go from the outer folder to the file contents, and the first that fails
// supplies the message.
void CWexUpload::CheckPublishSet() {
    localFailed_ = 0;
    const PUBLISH_PATHS* p = Web_Paths();
    const std::string folder = p->publishFolder, content = p->contentFolder,
                      project = p->projectFolder;
    const std::string cfgPath = project + p->baseName + ".cfg";
    std::string problem;
    std::string cfg;
    if (!pbase::DirExists(folder)) {
        problem = Fmt("The directory for the last publish set, %s, does not exist", folder.c_str());
    } else if (!pbase::DirExists(content)) {
        problem = Fmt("The survey contents directory for the last publish set, %s, does not exist",
                      content.c_str());
    } else if (!pbase::DirExists(project)) {
        problem = Fmt("The project data directory for the last publish set, %s, does not exist",
                      project.c_str());
    } else if (!pbase::FileExists(cfgPath)) {
        problem = Fmt("The configuration file for the last publish set, %s, does not exist",
                      cfgPath.c_str());
    } else if (!ReadHead(cfgPath, &cfg)) {
        problem = Fmt("Unable to open or read configuration file for the last publish set, %s",
                      cfgPath.c_str());
    } else {
        std::string revision, published;
        // Comparison covers the length of the program's revision text, so the file's value may
        // carry more text after it.
        const size_t revLen = std::strlen(SITE_PROGRAM_REVISION);
        if (!CfgValue(cfg, "Revision", &revision) ||
            strncasecmp(revision.c_str(), SITE_PROGRAM_REVISION, revLen) != 0) {
            problem = Fmt("The configuration file for the last publish set, %s, is not %s revision",
                          cfgPath.c_str(), SITE_PROGRAM_REVISION);
        } else {
            // The stamp must begin with 14 digits. The search returns the position of the first
            // non-digit, or npos, which is larger than any position: 14 digits and a "Z" give 14
            // and pass, while a letter at position 13 fails.
            bool same = CfgValue(cfg, "Published_Local", &published) && published.size() >= 14 &&
                        published.find_first_not_of("0123456789") >= 14;
            // With a site, the stamp must equal the site's recorded last publish in all six
            // fields, to the second. Without a site the well-formed stamp is enough.
            if (same && site_) {
                int y, mo, d, h, mi, s;
                Svr_SplitStamp14(published.c_str(), &y, &mo, &d, &h, &mi, &s);
                int sd, smo, sy, sh, smi, ss;
                const MV_FILETIME local{site_->lastPublish[2], site_->lastPublish[3]};
                SplitFileTime(&local, &sd, &smo, &sy, &sh, &smi, &ss, 1);
                same = y == sy && mo == smo && d == sd && h == sh && mi == smi && s == ss;
            }
            if (!same)
                problem = Fmt("The configuration file, %s, was not published by this survey "
                              "project file",
                              cfgPath.c_str());
        }
    }
    // A passing check re-arms the warning, so a later failure is shown again.
    if (problem.empty()) {
        localShown_ = 0;
        return;
    }
    // The flag takes the first character of the message, which is nonzero because the message
    // isn't empty.
    localFailed_ = static_cast<unsigned char>(problem[0]);
    // One box is shown per run of failures; repeated refreshes with the fault still there stay
    // quiet.
    if (!localShown_) {
        localShown_ = 1;
        pui::MessageBox(this,
                        problem +
                            "\r\n\r\nCannot perform the upload due to the missing or conflicting "
                            "files",
                        "Upload", kWarn);
    }
}

// Sets the server-side flags for the page's kind: targetMissing_, live_ and serverFailed_. The
// folder is looked for first and the site's pre-upload check runs only if it exists. FillServer
// and the two status methods depend on the result.
void CWexUpload::CheckServerFolder(CUploadAdvPage* page) {
    const int kind = page->Kind();
    live_ = 0;
    serverFailed_ = 0;
    const std::string folder = ListFolder(kind);
    std::string problem;
    bool exists = false;
    if (Access() == SITE_LOCAL) {
        exists = !folder.empty() && pbase::DirExists(folder);
        if (!exists) problem = Fmt("The server destination folder %s is missing", folder.c_str());
    } else {
        int connected = 0;
        {
            pui::WaitCursor wait;
            connected = Svr_EnsureConnected(site_, this, ftp_);
            exists = connected && !folder.empty() && Inet_FtpDirExists(ftp_, folder.c_str());
        }
        if (!connected)
            problem = "The required FTP connection to server is not available.";
        else if (!exists)
            problem = Fmt("The server destination folder %s is missing", folder.c_str());
    }
    targetMissing_[kind] = exists ? 0 : 1;
    page->EnableItem(CUploadAdvPage::kMakeFolder, !exists && !unusable_);
    if (exists) {
        char msg[SVR_MSG_SIZE] = "";
        int live = 0;
        // The check may fail without leaving a message. The flag is then set but no box follows,
        // because the problem text is empty.
        if (!Svr_PreUploadCheck(site_, this, ftp_, nullptr, msg, sizeof msg, &live))
            serverFailed_ = 1;
        live_ = live;
        problem = msg;
    }
    if (problem.empty()) {
        // A silent failure counts as already shown; a clean pass clears the mark so that the next
        // problem is reported.
        serverShown_ = serverFailed_;
        return;
    }
    serverFailed_ = 1;
    if (!serverShown_) {
        serverShown_ = 1;
        pui::MessageBox(this,
                        problem +
                            "\r\n\r\nCannot perform the upload due to the conflicting files or "
                            "status on the server",
                        "Upload", kWarn);
    }
}

// The first matching state supplies the text. A missing folder also sets serverFailed_, so it has
// to be tested before that flag or its more exact message would never appear.
void CWexUpload::ShowUploadStatus(CUploadAdvPage* page) {
    const int kind = page->Kind();
    std::string t;
    if (unusable_)
        t = "This server selection definition incomplete";
    else if (localFailed_)
        t = "Unable to upload because the published files on this computer are unavailable or "
            "inconsistent with this survey project file history.";
    else if (targetMissing_[kind])
        t = "Unable to upload because the target directory on the server does not exist.";
    else if (live_)
        t = "Unable to upload because the project on the server is in \"live\" mode which cannot "
            "be overwritten.";
    else if (serverFailed_)
        t = "Unable to upload because the directories on the server are unavailable or "
            "inconsistent with the values saved in this survey project file.";
    else if (!Svr_BarNames(SendList(kind)).empty())
        t = "Files from the last publish have been marked.\rChange the marks as desired and click "
            "the Upload button to send.";
    else
        t = "Upload of published files was completed successfully\rMark any more files to send "
            "and click Upload";
    page->SetItemText(CUploadAdvPage::kUploadStatus, t);
    // A missing folder needs no test of its own, since CheckServerFolder sets serverFailed_ in the
    // same pass.
    page->EnableItem(CUploadAdvPage::kUpload, !unusable_ && !localFailed_ && !serverFailed_);
}

// Follows the order of ShowUploadStatus but leaves out localFailed_: deleting on the server
// doesn't depend on the publish set on this computer.
void CWexUpload::ShowDeleteStatus(CUploadAdvPage* page) {
    const int kind = page->Kind();
    std::string t;
    if (unusable_)
        t.clear();
    else if (targetMissing_[kind])
        t = "Unable to display files because the target directory on the server does not exist.";
    else if (live_)
        t = "Unable to delete because the project on the server is in \"live\" mode which cannot "
            "be overwritten.";
    else if (serverFailed_)
        t = "Unable to delete because the directories on the server are unavailable or "
            "inconsistent with the values saved in this survey project file.";
    else
        t = "Mark any files you wish to delete and click the Delete button below";
    page->SetItemText(CUploadAdvPage::kDeleteStatus, t);
    page->EnableItem(CUploadAdvPage::kDelete, !unusable_ && !serverFailed_);
}

namespace {

// One marked-file run of a page: each marked row in turn is done by the
// operation; a failure with the FTP connection lost asks once whether to
// re-connect (Yes tries the file again, No gives the connection up for the
// rest of the run). The names not done, joined by ", ".
struct MarkedRun {
    pui::Wnd* parent;
    SERVER_SITE* site;
    FTP_CONN* ftp;
    const char* lostQuestion;
    // Once this is set, the FTP operations passed to Do return false at once, so the remaining
    // marked files are reported as failures without a further question.
    bool givenUp = false;
    // Tells whether an operation was attempted at all, success or not; callers use it to skip the
    // result message when nothing was marked or confirmed.
    bool any = false;

    // Runs the operation, and a second time only after a lost connection has been restored. A
    // failure while still connected, or on a local site, is final for that file. If the retry
    // works and the connection drops again later, the question comes again; No or a failed
    // re-connect sets givenUp.
    bool Do(const std::function<bool()>& op) {
        any = true;
        bool done = op();
        const bool ftpSite = (site->flags & SITE_ACCESS_MASK) != SITE_LOCAL;
        if (!done && ftpSite && !givenUp && !Inet_FtpIsConnected(ftp)) {
            if (pui::MessageBox(parent, lostQuestion, "Upload", pui::kMbYesNo) == pui::kIdYes &&
                Svr_EnsureConnected(site, parent, ftp))
                done = op();
            else
                givenUp = true;
        }
        return done;
    }
};

// The lead sentence is put in front of the first name and ", " before later ones, so an empty list
// means that nothing failed.
void AddName(std::string* list, const char* lead, const std::string& name) {
    *list += list->empty() ? lead : ", ";
    *list += name;
}

} // namespace

// Copies or sends each marked local file to the server folder, unmarking those that succeed. Rows
// still marked afterwards are the ones to try again.
void CWexUpload::UploadMarked(CUploadAdvPage* page) {
    const int kind = page->Kind();
    const bool local = Access() == SITE_LOCAL;
    if (!local && !Inet_FtpIsConnected(ftp_) && !Svr_EnsureConnected(site_, this, ftp_)) {
        pui::MessageBox(this, "Unable to upload marked files without FTP connection", "File Upload",
                        kWarn);
        return;
    }
    const std::string from = LocalFolder(kind), to = ServerFolder(kind);
    XferGrid& grid = page->LocalGrid();
    MarkedRun run{this, site_, ftp_,
                  "The FTP connection to the server was lost during the upload.\r\n\r\nDo you want "
                  "to try to re-connect?"};
    std::string failures;
    // Grid rows count from 1; row 0 is the header.
    for (int r = 1; r <= grid.Rows(); ++r) {
        if (!grid.Marked(r)) continue;
        const std::string name = grid.Name(r);
        const std::string src = (from + name).substr(0, 260), dst = (to + name).substr(0, 260);
        page->SetItemText(CUploadAdvPage::kUploadStatus, "Uploading file " + name);
        page->Update();
        const bool sent = run.Do([&] {
            // The two operations report success differently: the local copy returns 0, the FTP put
            // returns nonzero.
            if (local) return U()->CopyFileAsNormal(src.c_str(), dst.c_str()) == 0;
            if (run.givenUp) return false;
            char remote[INET_PATH_SIZE];
            std::snprintf(remote, sizeof remote, "%s", dst.c_str());
            pui::WaitCursor wait;
            return Inet_FtpPut(ftp_, src.c_str(), remote) != 0;
        });
        if (sent)
            grid.SetMark(r, false);
        else
            AddName(&failures, "Unable to send these marked files to the server: ", name);
    }
    if (!run.any) {
        ShowUploadStatus(page);
        return;
    }
    // After a partial failure the send list is kept, so ConfirmClose still warns about files not
    // uploaded. The server grid is refilled to show what did arrive.
    if (!failures.empty()) {
        page->FillServer();
        std::string text = failures + "\r\n\r\n";
        if (!local && !Inet_FtpIsConnected(ftp_))
            text += "The FTP connection to the server was lost during the upload.";
        ShowUploadStatus(page);
        pui::MessageBox(this, text, "Upload", kWarn);
        return;
    }
    // The send list is dropped before the status is shown, because ShowUploadStatus reads it to
    // choose between "marked" and "completed successfully".
    FreeSendList(kind);
    page->FillServer();
    ShowUploadStatus(page);
    pui::MessageBox(this, "Successful upload of the marked files", "Upload", pui::kMbOk);
}

// Deletes the marked server files, asking about each one until the user chooses to delete the
// rest. Names come from the listing made by ListFolder, so the path is built from that folder and
// not from ServerFolder.
void CWexUpload::DeleteMarked(CUploadAdvPage* page) {
    const bool local = Access() == SITE_LOCAL;
    if (!local && !Inet_FtpIsConnected(ftp_) && !Svr_EnsureConnected(site_, this, ftp_)) {
        pui::MessageBox(this, "Unable to delete marked files without FTP connection", "File Upload",
                        kWarn);
        return;
    }
    const std::string folder = ListFolder(page->Kind());
    XferGrid& grid = page->ServerGrid();
    MarkedRun run{this, site_, ftp_,
                  "The FTP connection to the server was lost during the delete.\r\n\r\nDo you want "
                  "to try to re-connect?"};
    std::string failures;
    bool rest = false;
    for (int r = 1; r <= grid.Rows(); ++r) {
        if (!grid.Marked(r)) continue;
        const std::string name = grid.Name(r);
        page->SetItemText(CUploadAdvPage::kDeleteStatus, "Deleting file " + name);
        page->Update();
        if (!rest) {
            CUpldDelConfirm ask(this, name);
            const int answer = ask.DoModal();
            // Answer 1 deletes this file, 2 keeps it and goes on, and 3 deletes it and the
            // remaining marked ones without asking. Another result ends the run, leaving earlier
            // deletions done.
            if (answer == 2) continue;
            if (answer == 3) rest = true;
            if (answer != 1 && answer != 3) break;
        }
        const std::string path = (folder + name).substr(0, 260);
        const bool deleted = run.Do([&] {
            if (local) return U()->EraseFile(path.c_str()) == 0;
            if (run.givenUp) return false;
            pui::WaitCursor wait;
            return Inet_FtpDelete(ftp_, path.c_str()) != 0;
        });
        if (deleted)
            grid.SetMark(r, false);
        else
            AddName(&failures, "Unable to delete these marked files from the server: ", name);
    }
    // When every file was kept or the run was stopped at once, the status line is restored without
    // a result message.
    if (!run.any) {
        ShowDeleteStatus(page);
        return;
    }
    page->FillServer();
    ShowDeleteStatus(page);
    if (!failures.empty()) {
        std::string text = failures + "\r\n\r\n";
        if (!local && !Inet_FtpIsConnected(ftp_))
            text += "The FTP connection to the server was lost during the deletes.";
        pui::MessageBox(this, text, "Delete", kWarn);
        return;
    }
    pui::MessageBox(this, "Successfully deleted the marked files as confirmed", "Upload",
                    pui::kMbOk);
}

// Returns 1 when the folder was made and 0 after telling the user why not. The caller refreshes
// the server side on 1.
int CWexUpload::MakeServerFolder(CUploadAdvPage* page) {
    const std::string folder = ServerFolder(page->Kind());
    // Starting at 1 makes an empty folder name report as "Unable to make the new folder" without a
    // call to either maker.
    int rc = 1;
    {
        pui::WaitCursor wait;
        if (!folder.empty())
            rc = Access() == SITE_LOCAL ? U()->MakeNewDir(folder.c_str())
                                        : Inet_FtpMakeDirs(ftp_, folder.c_str());
    }
    if (rc == 0) return 1;
    pui::MessageBox(this,
                    rc == 1 ? "Unable to make the new folder requested.  Possible illegal name or "
                              "permissions, or connection problem?"
                    : rc == 2 ? "Folder name already exists."
                              : "Unknown error making the new folder requested",
                    "New Folder", pui::kMbOk);
    return 0;
}

// ---- the main page ----

CUploadMain::CUploadMain() : CXferPage(kTemplate) {
    clock_.Attach(this, kClock);
    On(pui::Notify::SelChange, kServer, [this] {
        Inet_FtpClose(sheet_->ftp_);
        SelectServer();
    });
    On(pui::Notify::Clicked, kLock, [this] {
        // Clicks on the hidden box are ignored, so the choice changes only while the lock is on
        // offer.
        if (Item(kLock).IsShown()) sheet_->lockChecked_ = IsItemChecked(kLock);
    });
    On(pui::Notify::Clicked, kCopy, [this] {
        // Copies the whole log from the history entry, not the shortened text in the box.
        PROJ_HIST_ENTRY* e = sheet_->publishEntry_;
        App_CopyTextToClip(e && e->log ? e->log : "");
    });
    On(pui::Notify::Clicked, kArchive, [this] { ArchiveNow(); });
    On(pui::Notify::Clicked, kLaunch,
       [this] { Xfer_LaunchControlPanel(this, sheet_->ftp_, sheet_->site_); });
}

bool CUploadMain::OnInitDialog() {
    // The combo must be filled first: SelectServer takes the site number from its current
    // selection.
    sheet_->FillServerCombo(Item(kServer));
    SelectServer();
    return true;
}

bool CUploadMain::OnSetActive() {
    sheet_->helpTopic = kHelpTopic;
    return true;
}

bool CUploadMain::OnApply() {
    return sheet_->ConfirmClose(this);
}

// Stops the clock before the page's window goes away.
void CUploadMain::OnDestroy() {
    clock_.Reset();
}

void CUploadMain::OnTimer(int id) {
    if (id == XferClock::kTimer) clock_.Tick();
}

// Makes the combo's selection the sheet's current site. The old site's connection, flags and
// history entry are cleared first, so nothing found for one server carries over to another. The
// log and lock box are then set, and the site definition and clock come last.
void CUploadMain::SelectServer() {
    CWexUpload& s = *sheet_;
    clock_.Reset();
    pui::Control& combo = Item(kServer);
    const int sel = combo.GetCurSel();
    // Without a selection the site number is 0.
    s.siteNumber_ = sel >= 0 ? int(combo.GetItemData(sel)) : 0;
    s.site_ = s.web_ ? Proj_GetServerSite(s.web_, s.siteNumber_, 1) : nullptr;
    Inet_FtpClose(s.ftp_);
    // The file pages are not refreshed here but when next activated, so their checks and listings
    // wait until a page is opened.
    s.content_.refresh = s.project_.refresh = true;
    s.localFailed_ = s.serverFailed_ = s.localShown_ = s.serverShown_ = 0;
    s.live_ = s.targetMissing_[0] = s.targetMissing_[1] = 0;
    s.publishEntry_ = nullptr;
    s.unusable_ = 0;

    PROJECT* p = Proj_Get();
    PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
    if (s.site_ && h) {
        // Joins two 32-bit halves, low part first, into the 64-bit time used by the history.
        // Halves 5 and 1 give 4294967301. An entry matches only on the exact value.
        const uint64_t last =
            uint64_t(s.site_->lastPublish[0]) | (uint64_t(s.site_->lastPublish[1]) << 32);
        int pos = 0;
        PROJ_HIST_ENTRY* e = nullptr;
        while (!s.publishEntry_ && Proj_NextPublishHist(h, &pos, &e))
            if (e->opTime == last) s.publishEntry_ = e;
    }
    PROJ_HIST_ENTRY* e = s.publishEntry_;
    if (!e || !e->log || !*e->log) {
        SetItemText(kLog, "No publish or log erased for this survey project on this server");
        EnableItem(kCopy, false);
    } else {
        std::string log = e->log;
        // The box shows at most 9900 characters plus the notice; the Copy button still gives the
        // full text.
        if (log.size() > 9900)
            log = log.substr(0, 9900) +
                  "\r\n\r\n... MORE -- Copy to clipboard and display elsewhere to see all ...";
        SetItemText(kLog, log);
        EnableItem(kCopy, true);
    }
    // The lock is offered if the caller asked for it and this site's last publish succeeded. The
    // box starts ticked and lockChecked_ is set with it, so leaving it untouched counts as yes.
    if (s.offerLock_ && s.site_ && (s.site_->flags & kPublishedOk)) {
        ShowItem(kLock, true);
        CheckItem(kLock, 1);
        s.lockChecked_ = 1;
    } else {
        ShowItem(kLock, false);
    }

    // Without a site the sheet is unusable: the file pages skip their checks and keep Upload and
    // Delete disabled.
    if (!s.site_) {
        s.unusable_ = 1;
        return;
    }
    char msg[SVR_MSG_SIZE] = "";
    Site_LoadDefinition(s.site_, 0, nullptr);
    Web_PreparePublishPaths(s.web_, s.site_, msg, sizeof msg);
    // A message means the definition can't be used. Its first character serves as the nonzero
    // flag, and the clock is not started.
    if (msg[0]) {
        s.unusable_ = static_cast<unsigned char>(msg[0]);
        pui::MessageBox(this,
                        std::string("Definition for this server is not usable for upload: ") + msg,
                        "Wexform", kWarn);
        return;
    }
    int offset = SVR_OFFSET_UNKNOWN;
    {
        pui::WaitCursor wait;
        offset = Svr_LocalToUtcMin(s.site_);
    }
    // A clock that can't start gives a warning but doesn't make the site unusable.
    if (!clock_.Start(offset))
        pui::MessageBox(this, "No web connection or site not responding", "Wexform", kWarn);
}

// Asks the server whether there is data to archive and, if so, archives it over the same script
// connection and password. The connection is closed on both paths, and an empty message means
// success.
void CUploadMain::ArchiveNow() {
    SERVER_SITE* site = sheet_->site_;
    SCRIPT_CONN* script = nullptr;
    char password[SVR_PWD_SIZE] = "";
    char msg[SVR_MSG_SIZE] = "";
    int archivable = 0;
    {
        pui::WaitCursor wait;
        archivable = Svr_HasArchivable(site, &script, password);
        if (archivable) Svr_Archive(site, script, password, msg, sizeof msg);
    }
    Inet_CloseScript(&script);
    std::memset(password, 0, sizeof password);
    const std::string text = !archivable ? "There is no data to be archived for this project on "
                                           "this server"
                             : msg[0]    ? msg
                                         : "Archive was successful";
    pui::MessageBox(this, text, "Archive", pui::kMbOk);
}

// ---- the file pages ----

CUploadAdvPage::CUploadAdvPage(int templateId, int kind) : CXferPage(templateId), kind_(kind) {
    On(pui::Notify::Clicked, kUpload, [this] { sheet_->UploadMarked(this); });
    On(pui::Notify::Clicked, kDelete, [this] { sheet_->DeleteMarked(this); });
    On(pui::Notify::Clicked, kConnect, [this] {
        if (Svr_EnsureConnected(sheet_->site_, this, sheet_->ftp_)) RefreshServer();
    });
    On(pui::Notify::Clicked, kMakeFolder, [this] {
        if (sheet_->MakeServerFolder(this)) RefreshServer();
    });
    On(pui::Notify::Clicked, kRefresh, [this] {
        RefreshLocal();
        RefreshServer();
    });
    OnMsg(GRID_MSG_CLICK, [this](uintptr_t item, intptr_t lp) {
        // The low 16 bits hold the row and the next 16 the column, both signed. 0x00020000 is row
        // 0, column 2, a header click; 0x00020005 is row 5 and is ignored.
        const int row = int(int16_t(lp & 0xFFFF)), col = int(int16_t((lp >> 16) & 0xFFFF));
        if (row != 0) return intptr_t(0);
        (int(item) == kLocalGrid ? local_ : server_).HeaderClick(col);
        return intptr_t(0);
    });
}

bool CUploadAdvPage::OnInitDialog() {
    local_.Attach(this, kLocalGrid, {"Copy", {10, 60, 30}, false});
    server_.Attach(this, kServerGrid, {"Del", {10, 60, 30}, true});
    Item(kArrow).SetImage(Xfer_ArrowPicture(1346));
    return true;
}

bool CUploadAdvPage::OnSetActive() {
    sheet_->helpTopic = kHelpTopic;
    // Refreshing is done once per server choice; returning to the page later keeps its grids and
    // the user's marks.
    if (refresh) {
        RefreshLocal();
        RefreshServer();
        refresh = false;
    }
    return true;
}

bool CUploadAdvPage::OnApply() {
    return sheet_->ConfirmClose(this);
}

// The check comes before the fill, because a failed publish set must leave the grid without a
// listing. Files in the send list come up marked.
void CUploadAdvPage::RefreshLocal() {
    if (!sheet_->unusable_) sheet_->CheckPublishSet();
    sheet_->FillFileGrid(local_, kLocalCaption, sheet_->LocalFolder(kind_), sheet_->SendList(kind_),
                         false);
}

void CUploadAdvPage::RefreshServer() {
    if (!sheet_->unusable_) {
        sheet_->CheckServerFolder(this);
    } else {
        // An unusable site is treated as a server failure, so FillServer makes no listing and both
        // action buttons are disabled.
        sheet_->serverFailed_ = 1;
        EnableItem(kMakeFolder, false);
    }
    FillServer();
    sheet_->ShowUploadStatus(this);
    sheet_->ShowDeleteStatus(this);
    // Tested last, since CheckServerFolder may have opened the connection; the button shows only
    // if a non-local site is still not connected.
    ShowItem(kConnect, sheet_->Access() != SITE_LOCAL && !Inet_FtpIsConnected(sheet_->ftp_));
}

void CUploadAdvPage::FillServer() {
    sheet_->FillFileGrid(server_, kServerCaption, sheet_->ListFolder(kind_), "", true);
}

// ---- Confirm Delete ----

CUpldDelConfirm::CUpldDelConfirm(pui::Wnd* parent, std::string file)
    : Dialog(kTemplate, parent), file_(std::move(file)) {
    // These codes are read by DeleteMarked and must stay in step with it: 1 deletes, 2 keeps, 3
    // deletes the rest.
    On(pui::Notify::Clicked, kDeleteThis, [this] { EndDialog(1); });
    On(pui::Notify::Clicked, kKeep, [this] { EndDialog(2); });
    On(pui::Notify::Clicked, kRest, [this] { EndDialog(3); });
}

bool CUpldDelConfirm::OnInitDialog() {
    SetItemText(kFile, file_);
    return true;
}

// ---- the entry ----

int Pub_RunAdvancedUpload(pui::Wnd* parent, DOCUMENT* doc, int siteNumber, int offerLock,
                          FTP_CONN* ftp, const char* caption, int* lockChecked) {
    // Cleared first so that the caller reads 0 even when a null document ends the call early.
    if (lockChecked) *lockChecked = 0;
    CWexUpload sheet(caption ? caption : "Wexform Upload to Server", parent);
    if (!sheet.SetUp(doc, siteNumber, offerLock, ftp)) return 0;
    sheet.DoModal();
    // The lock waits for the sheet to end and is set if the project offers access. The return
    // value of 1 says that the sheet ran, not that files were uploaded.
    if (offerLock && sheet.LockChecked()) {
        if (PROJECT* p = Proj_Get())
            if (Proj_Access(p)) Proj_SetLock(Proj_Access(p), 1, 1);
        if (lockChecked) *lockChecked = 1;
    }
    return 1;
}
