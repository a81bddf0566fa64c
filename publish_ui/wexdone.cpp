/*
 * Shows the outcome and log of a publish and uploads the published files to the server site.
 * Pub_RunPublishResults fills the dialog through SetResults, which must succeed before it is
 * shown, and acts on the way it was closed. OnUploadNow runs the upload in order: paths,
 * connection, pre-upload check, archive, removal of old files, then SendFileSet for the content
 * files (kind 0) and the project files (kind 1). The site's send lists say what is still to go and
 * are freed once a set has gone through. controlPanel_ carries the address to open back to the
 * caller and stays empty unless the page answered.
 */
#include "publish_ui/wexdone.h"

#include <cstring>
#include <vector>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/project.h"
#include "project/projutil.h"
#include "publish/sites_def.h"
#include "publish_ui/ftp_dlg.h"
#include "publish_ui/xfer_adv.h"
#include "publish_ui/xfer_grid.h"
#include "util/packedstr.h"
#include "webgen/web_page.h"
#include "webgen/web_paths.h"

using logtext::Fmt;

namespace {

enum : int {
    kHeading = 4874,
    kLogBox = 4873,
    kNow = 4890,
    kLaterBtn = 4880,
    kAdvancedBtn = 4893,
    kLock = 4872,
    kCopy = 4875,
    kHelpTopic = 761,
};
constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;

// Prefers the registered utility object and falls back on the application's own.
MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
}

uint32_t Access(const SERVER_SITE* s) {
    return s ? s->flags & SITE_ACCESS_MASK : 0;
}

std::string Text(const PACKEDSTR* list, int n) {
    const char* t = PACKEDSTR::GetStr(list, n);
    return t ? t : "";
}

} // namespace

CWexDone31::CWexDone31(pui::Wnd* parent) : Dialog(1438, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kNow, [this] { OnUploadNow(); });
    // Leaving by this button or by the advanced one drops the control panel address, so the caller
    // opens nothing.
    On(pui::Notify::Clicked, kLaterBtn, [this] {
        controlPanel_.clear();
        EndDialog(kLater);
    });
    On(pui::Notify::Clicked, kAdvancedBtn, [this] {
        controlPanel_.clear();
        EndDialog(kAdvanced);
    });
    On(pui::Notify::Clicked, kLock, [this] {
        // Kept in a member because the caller asks for it after the dialog has closed.
        if (offerLock_ && success_) lockChecked_ = IsItemChecked(kLock);
    });
    On(pui::Notify::Clicked, kCopy, [this] { App_CopyTextToClip(log_ ? log_ : ""); });
}

// Keeps the pointers to the log and the note, not copies, so both texts must outlive the dialog.
// Gives 0 when the document or the site cannot be found, and the dialog must not be shown then.
int CWexDone31::SetResults(DOCUMENT* doc, int siteNumber, const char* log, int success,
                           const char* note, int offerLock, FTP_CONN* ftp) {
    doc_ = doc;
    siteNumber_ = siteNumber;
    log_ = log;
    success_ = success;
    note_ = note;
    offerLock_ = offerLock;
    ftp_ = ftp;
    web_ = doc ? Doc_WebSettings(doc) : nullptr;
    site_ = web_ ? Proj_GetServerSite(web_, siteNumber, 1) : nullptr;
    return doc && site_ ? 1 : 0;
}

bool CWexDone31::OnInitDialog() {
    std::string heading = success_ ? "Successfully completed " : "UNsuccessfully attempted ";
    heading += "a Wexform publish.\r\n";
    heading += success_ ? "A copy of the log below will be attached to the File History."
                        : "This log will not be kept unless you copy it to the clipboard now.";
    if (note_ && *note_) heading += std::string("\r\n") + note_;
    SetItemText(kHeading, heading);
    std::string log = log_ ? log_ : "";
    // Only the displayed text is cut; the Copy button still takes the whole log.
    if (log.size() > size_t(kLogMax))
        log = log.substr(0, size_t(kLogMax)) +
              "\r\n\r\n... MORE -- Copy to clipboard and display elsewhere to see all ...";
    SetItemText(kLogBox, log);
    EnableItem(kNow, success_ != 0);
    if (!success_) SetItemText(kLaterBtn, "Close");
    // The box starts checked, and lockChecked_ is set along with it because otherwise only a click
    // would update it.
    if (offerLock_ && success_) {
        CheckItem(kLock, 1);
        lockChecked_ = 1;
    } else {
        ShowItem(kLock, false);
    }
    Item(kLogBox).SetSel(0, 0);
    scrolled_ = 1;
    return true;
}

void CWexDone31::OnCancel() {
    controlPanel_.clear();
    Dialog::OnCancel();
}

void CWexDone31::OnHelp() {
    App_WebHelpTopic(kHelpTopic);
}

// The heading doubles as the progress line, so the first call replaces the publish result shown
// there.
void CWexDone31::SetStatus(const std::string& text) {
    SetItemText(kHeading, text);
    Update();
}

void CWexDone31::Warn(const std::string& text, const char* caption) {
    pui::MessageBox(this, text, caption, kWarn);
}

std::string CWexDone31::SendList(int kind) const {
    return Pub_SendList(site_, kind);
}

void CWexDone31::FreeSendList(int kind) {
    Pub_FreeSendList(site_, kind);
}

// A result of 0 means the set could not be started and the whole upload should stop. A result of 1
// means every file was tried, even if some or all failed: their names are then in failures, and
// noneSent stays 1 if not one got through.
int CWexDone31::SendFileSet(int kind, std::string* failures, int* noneSent) {
    if (!failures || !noneSent || !site_) return 0;
    MORVELL_UTIL* u = U();
    const PUBLISH_PATHS* p = Web_Paths();
    const uint32_t access = Access(site_);
    const std::string local =
        p->publishFolder[0] ? (kind == 0 ? p->contentFolder : p->projectFolder) : "";
    char home[INET_PATH_SIZE] = "";
    if (access == SITE_FTP) Inet_FtpHomeDir(ftp_, home);
    std::string server;
    if ((kind == 0 ? Doc_SiteUploadPath(site_, home, &server)
                   : Doc_SiteDownloadPath(site_, home, &server)) != 0)
        server.clear();
    // File names are appended directly to the folder, so it must end with a slash.
    if (!server.empty() && server.back() != '/') server += '/';
    // The hosting service shows the account and its folder.
    const std::string display = access == SITE_HOSTED
                                    ? Text(site_->definition, SITE_DEF_USER) + "/" +
                                          Text(site_->settings, SITE_UPLOAD_FOLDER) + "/"
                                    : server;
    // An unprepared publish folder or an unknown server path ends the set here without a message.
    if (local.empty() || server.empty()) return 0;

    bool exists = false;
    {
        pui::WaitCursor wait;
        exists = access == SITE_LOCAL ? pbase::DirExists(server)
                                      : Inet_FtpDirExists(ftp_, server.c_str()) != 0;
    }
    if (!exists) {
        // A missing folder on the hosting service ends the upload; for the other kinds of site the
        // user may have it created.
        if (access == SITE_HOSTED) {
            Warn(Fmt("The Kestrova upload target folder %s does not exist.  Possible name error or "
                     "connection problem.",
                     server.c_str()));
            return 0;
        }
        if (pui::MessageBox(this,
                            Fmt("The server upload target folder %s does not exist.  Do you want "
                                "to create it now in order to continue the upload process?",
                                server.c_str()),
                            "Upload", pui::kMbYesNo) != pui::kIdYes)
            return 0;
        int rc = 0;
        {
            pui::WaitCursor wait;
            // A local failure is mapped to 1 so that it shares the first message below with the
            // FTP codes.
            rc = access == SITE_LOCAL ? (pbase::CreateDir(server, true) ? 0 : 1)
                                      : Inet_FtpMakeDirs(ftp_, server.c_str());
        }
        if (rc != 0) {
            Warn(rc == 1   ? "Unable to make the new folder requested.  Possible illegal name or "
                             "permissions, or connection problem?"
                 : rc == 2 ? "Folder name already exists."
                           : "Unknown error making the new folder requested",
                 "Upload Files");
            return 0;
        }
    }
    if (kind == 0 && access == SITE_LOCAL) {
        // The survey's start page and, without a pause page, its pause script
        // of an earlier publish must not stay.
        const std::string index = server + "index.htm";
        if (pbase::FileExists(index)) pbase::DeleteFile(index);
        if (web_ && (web_->flagsA & WEB_A_NO_PAUSE)) {
            const std::string pause = server + p->baseName + "-pause.asp";
            if (pbase::FileExists(pause)) pbase::DeleteFile(pause);
        }
    }

    *noneSent = 1;
    // Set once the user declines to reconnect or the attempt fails. The remaining files are then
    // listed as failed without another try or question.
    bool givenUp = false;
    for (const std::string& name : Svr_BarNames(SendList(kind))) {
        const std::string from = (local + name).substr(0, 260);
        const std::string to = (server + name).substr(0, 260);
        SetStatus(from + "\r To \r" + display + name);
        auto send = [&] {
            if (access == SITE_LOCAL) return u->CopyFileAsNormal(from.c_str(), to.c_str()) == 0;
            if (givenUp) return false;
            char remote[INET_PATH_SIZE];
            std::snprintf(remote, sizeof remote, "%s", to.c_str());
            pui::WaitCursor wait;
            return Inet_FtpPut(ftp_, from.c_str(), remote) != 0;
        };
        bool sent = send();
        // Only a lost connection leads to a second try, and the same file is sent again after
        // reconnecting. A file refused over a live connection is not repeated.
        if (!sent && access != SITE_LOCAL && !givenUp && !Inet_FtpIsConnected(ftp_)) {
            if (pui::MessageBox(this,
                                "The FTP connection to the server was lost during the "
                                "upload.\r\n\r\nDo you want to try to re-connect?",
                                "Upload", pui::kMbYesNo) == pui::kIdYes &&
                Svr_EnsureConnected(site_, this, ftp_))
                sent = send();
            else
                givenUp = true;
        }
        if (sent) {
            *noneSent = 0;
        } else {
            // Keeps the first reason the server gave, across both file sets, for the closing
            // message.
            if (refusal_.empty() && access != SITE_LOCAL && !givenUp) {
                const char* reason = Inet_FtpLastReason(ftp_);
                if (reason && *reason) refusal_ = reason;
            }
            *failures += failures->empty() ? "Unable to upload these files to the server: " : ", ";
            *failures += name;
        }
    }
    SetStatus("");
    return 1;
}

void CWexDone31::OnUploadNow() {
    controlPanel_.clear();
    // The buttons are disabled so that no second upload or other exit can be started while this
    // one runs.
    for (int id : {int(kNow), int(kLaterBtn), int(kAdvancedBtn)})
        EnableItem(id, false);
    SetStatus("Starting the upload sequence");
    char msg[SVR_MSG_SIZE] = "";
    Web_PreparePublishPaths(web_, site_, msg, sizeof msg);
    if (msg[0]) {
        Warn(msg);
        EndDialog(kLater);
        return;
    }
    {
        pui::WaitCursor wait;
        if (!Svr_EnsureConnected(site_, this, ftp_)) {
            Warn("Unable to upload without an FTP connection");
            EndDialog(kLater);
            return;
        }
    }
    // The check sets clear when the old files in the user's folder are to be removed first. It may
    // also refuse without a message, in which case the dialog just closes.
    int clear = 0;
    if (!Svr_PreUploadCheck(site_, this, ftp_, &clear, msg, sizeof msg, nullptr)) {
        if (msg[0]) Warn(msg);
        EndDialog(kLater);
        return;
    }
    SCRIPT_CONN* script = nullptr;
    char password[SVR_PWD_SIZE] = "";
    // Every exit from here on goes through this, so that the script connection is closed and the
    // password overwritten. The returns above come before either of them exists.
    auto finish = [&] {
        Inet_CloseScript(&script);
        std::memset(password, 0, sizeof password);
        EndDialog(kLater);
    };
    int archivable = 0;
    {
        pui::WaitCursor wait;
        archivable = Svr_HasArchivable(site_, &script, password);
        if (archivable) Svr_Archive(site_, script, password, msg, sizeof msg);
    }
    // A message from the archive step stops the upload before anything on the server is deleted or
    // replaced.
    if (archivable && msg[0]) {
        Warn(msg);
        return finish();
    }
    std::string folder;
    if (clear && Svr_HostUserFolder(site_, &folder)) {
        // The paths are gathered first and deleted only after the search has ended, so the folder
        // does not change while it is being listed.
        std::vector<std::string> old;
        {
            pui::WaitCursor wait;
            int rc = Inet_FtpFindFirst(ftp_, (folder + "*.*").c_str());
            // Inet_FtpFindNext moves to the next entry and tells whether more follow, so it is
            // called before the name is read. With one file it returns 0 and that file is still
            // handled in this pass.
            for (bool more = rc == 0; more;) {
                more = Inet_FtpFindNext(ftp_) != 0;
                char name[INET_PATH_SIZE], path[INET_PATH_SIZE];
                Inet_FtpFoundName(ftp_, name);
                Inet_FtpFoundPath(ftp_, path);
                if (!(Inet_FtpFoundAttributes(ftp_) & INET_ATTR_DIRECTORY) &&
                    std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    old.push_back(path);
            }
            Inet_FtpFindEnd(ftp_);
        }
        for (const std::string& path : old) {
            pui::WaitCursor wait;
            // The first file that cannot be deleted ends the upload; those before it are already
            // gone.
            if (!Inet_FtpDelete(ftp_, path.c_str())) {
                Warn(Fmt("Unable to remove old Kestrova file\r\n%s as requested.  Stopping upload.",
                         path.c_str()));
                return finish();
            }
        }
    }
    std::string contentFail, projectFail;
    int contentNone = 0, projectNone = 0;
    refusal_.clear();
    // Noted before sending, so that an empty list is not later mistaken for a set of which nothing
    // was sent.
    const bool content = !SendList(0).empty(), project = !SendList(1).empty();
    if (content && !SendFileSet(0, &contentFail, &contentNone)) return finish();
    if (project && !SendFileSet(1, &projectFail, &projectNone)) return finish();
    if (!contentFail.empty() || !projectFail.empty()) {
        std::string text;
        const bool noContent = content && contentNone, noProject = project && projectNone;
        if (noContent && noProject) {
            text = "Unable to send any of the published files to the server\r\n\r\n";
        } else {
            // A set that went through completely has its list freed, while a set with any failure
            // keeps its whole list. If all content files arrive but one of two project files
            // fails, only the project list remains, with both names.
            if (noContent)
                text += "Unable to send any of the published survey content files to the "
                        "server.\r\n\r\n";
            else if (!contentFail.empty())
                text += contentFail + "\r\n\r\n";
            else
                FreeSendList(0);
            if (noProject)
                text += "Unable to send any of the published project data files to the "
                        "server.\r\n\r\n";
            else if (!projectFail.empty())
                text += projectFail + "\r\n\r\n";
            else
                FreeSendList(1);
        }
        // A lost connection is named instead of a refusal, since it explains the missing files
        // better than an earlier reason would.
        if (Access(site_) != SITE_LOCAL && !Inet_FtpIsConnected(ftp_))
            text += "The FTP connection to the server was lost during the upload.";
        else if (!refusal_.empty())
            text += "The server refused with: " + refusal_;
        Warn(text);
        return finish();
    }
    SetStatus("File upload to server completed successfully");
    FreeSendList(0);
    FreeSendList(1);
    EnableItem(kNow, false);
    SetItemText(kLaterBtn, "Close");
    // Asked before finish, which closes the dialog; the address has to be in controlPanel_ by
    // then.
    if (pui::MessageBox(this,
                        "Successful upload.\r\n\r\nWould you like to access this project's Control "
                        "Panel to finish the setup on the server?",
                        "Upload", pui::kMbYesNo) == pui::kIdYes)
        LaunchControlPanel();
    finish();
}

// Fetches the page once as a trial and keeps the address only for a status from 200 to 399. A
// redirect such as 302 passes, while a 404 brings the message and leaves controlPanel_ empty.
void CWexDone31::LaunchControlPanel() {
    const std::string address = Pub_ControlPanelAddress(site_);
    char fail[INET_MSG_SIZE] = "";
    int status = 0;
    {
        pui::WaitCursor wait;
        status = Inet_GetPage(ftp_, address.c_str(), nullptr, 0, fail, sizeof fail);
    }
    if (status < 200 || status >= 400) {
        pui::MessageBox(this,
                        Fmt("Unable to launch the control panel at %s.\r\n\r\nInternet connection "
                            "may not be available, file or server scripts may not be uploaded, or "
                            "typo in URL setup?",
                            address.c_str()),
                        "Launch Control Panel", kWarn);
        return;
    }
    controlPanel_ = address;
    SetStatus("Closing publish windows and starting the Control Panel");
}

int Pub_RunPublishResults(pui::Wnd* parent, DOCUMENT* doc, int siteNumber, const char* log,
                          int success, int offerLock, FTP_CONN* ftp, std::string* openAfter) {
    // Cleared first so that every way out, including the failed setup and the advanced upload,
    // leaves a defined value.
    if (openAfter) openAfter->clear();
    CWexDone31 dlg(parent);
    if (!dlg.SetResults(doc, siteNumber, log, success, "", offerLock, ftp)) return 0;
    // The advanced upload takes over the offer to lock, so the check box of this dialog is not
    // applied on that path.
    if (dlg.DoModal() == CWexDone31::kAdvanced) {
        Pub_RunAdvancedUpload(parent, doc, siteNumber, offerLock, ftp, "Wexform Publish Completed",
                              nullptr);
        return 1;
    }
    // Depends on the check box alone: any way of closing the dialog other than the advanced button
    // applies the lock.
    if (offerLock && dlg.LockChecked())
        if (PROJECT* p = Proj_Get())
            if (Proj_Access(p)) Proj_SetLock(Proj_Access(p), 1, 1);
    if (openAfter) *openAfter = dlg.ControlPanel();
    return 1;
}
