/*
 * Runs the sheet that copies marked files from a survey server to the local folders and imports
 * the data files found there. Choosing a server on the main page drops the old connection,
 * prepares the paths and reads the status, which also lists the new archive and backup files. The
 * file pages use those lists to mark files in advance, and refill their grids when next shown
 * after a server change. Pages reach the shared server status, lists and log through the sheet, so
 * SetUp must link them before the sheet runs. The collected log goes into the import history when
 * the sheet is applied.
 */
#include "publish_ui/dwnld_adv.h"

#include <strings.h>

#include <cstring>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "project/docaccess.h"
#include "project/projchange.h"
#include "project/project.h"
#include "publish/sites_def.h"
#include "publish_ui/dwnld_imp.h"
#include "publish_ui/ftp_dlg.h"
#include "publish_ui/xfer_adv.h"
#include "util/packedstr.h"
#include "webgen/web_paths.h"

using logtext::Fmt;

namespace {

constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;
constexpr uint32_t kAdvancedDownload = 1u << 10; // import history: an advanced download

// The registered utility object comes first; the program's own is the fallback when none is
// registered.
MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
}

// Splits the 64-bit time into its low and high 32-bit halves.
MV_FILETIME Now() {
    const uint64_t t = pbase::NowFileTime();
    return MV_FILETIME{uint32_t(t), uint32_t(t >> 32)};
}

std::string LongTime(const MV_FILETIME& t) {
    char text[40] = "";
    FmtFileTime(&t, 1, text);
    return text;
}

// Indexed by page kind: 0 is the site's download folder itself, 1 the data archive, 2 the backups.
// The closing slash is needed because file names are appended directly.
const char* const kSubs[3] = {"", "DataArchive/", "Backup/"};

} // namespace

// ---- the sheet ----

CWexDownload::CWexDownload(const char* caption, pui::Wnd* parent)
    : CXferSheet(caption ? caption : "", parent) {
    // Status and history entry are put into a known state here, since the destructor closes the
    // script and frees the text blocks even if SetUp refuses the document.
    Pub_ClearServerStatus(&status_);
    Proj_InitImportHist(U(), &entry_, 7, 0);
}

CWexDownload::~CWexDownload() {
    Pub_CloseStatusScript(&status_);
    std::memset(status_.password, 0, sizeof status_.password);
    MORVELL_UTIL* u = U();
    // These are blocks that no history save took over; a successful save sets both pointers to
    // null.
    u->ShoFree(reinterpret_cast<void**>(&entry_.text));
    u->ShoFree(reinterpret_cast<void**>(&entry_.log));
}

// Must succeed before DoModal. The three file pages are linked but not added, because whether they
// show depends on the server that SelectServer finds. The FTP connection object comes from the
// caller and is only borrowed.
int CWexDownload::SetUp(DOCUMENT* doc, int siteNumber, FTP_CONN* ftp) {
    if (!doc) return 0;
    doc_ = doc;
    web_ = Doc_WebSettings(doc);
    siteNumber_ = siteNumber;
    status_.web = web_;
    status_.site = web_ ? Proj_GetServerSite(web_, siteNumber, 1) : nullptr;
    status_.ftp = ftp;
    main_.Link(this);
    for (int k = 0; k < 3; ++k)
        static_cast<CDownloadAdvPage&>(FilePage(k)).Link(this);
    AddPage(&main_);
    return 1;
}

// The kind numbers also index newFiles_ and kSubs, so the three must stay in step. Whatever is not
// 1 or 2 falls to the project page.
CDownloadAdvPage& CWexDownload::FilePage(int kind) {
    if (kind == 1) return data_;
    if (kind == 2) return backup_;
    return project_;
}

// The page count serves as the state: 1 means that only the main page is present. Asking for what
// is already shown therefore does nothing. The order 1, 2, 0 puts archive and backup before
// project.
void CWexDownload::ShowFilePages(bool on) {
    if (!on && GetPageCount() > 1) {
        for (int k : {1, 2, 0})
            RemovePage(&FilePage(k));
    } else if (on && GetPageCount() == 1) {
        for (int k : {1, 2, 0})
            AddPage(&FilePage(k));
    }
}

// The pages share this as their apply step, and the active-page test lets one of them do the work.
// It returns true on each path, so a history that cannot be written does not keep the sheet open.
bool CWexDownload::SaveLogToHistory(pui::PropertyPage* page) {
    if (page != GetActivePage() || log_.empty()) return true;
    MORVELL_UTIL* u = U();
    PROJECT* p = Proj_Get();
    PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
    if (!h) return true;
    const char* survey = web_ ? PACKEDSTR::GetStr(web_->notices, 5) : nullptr;
    // Site name and survey text are joined with a bar, so a site "Main" and a survey "Poll" give
    // "Main|Poll". A missing part stays empty, but the bar remains.
    const std::string source =
        Fmt("%s|%s", status_.site ? status_.site->name : "", survey ? survey : "");
    entry_.flags |= kAdvancedDownload;
    // An earlier save that the history refused leaves its blocks in the entry, so they go before
    // new ones are made.
    u->ShoFree(reinterpret_cast<void**>(&entry_.text));
    u->ShoFree(reinterpret_cast<void**>(&entry_.log));
    u->ShoStrCpy(&entry_.text, source.c_str());
    u->ShoStrCpy(&entry_.log, log_.c_str());
    if (Proj_AddImportHist(h, &entry_) == 0) {
        // The list took the two blocks over; the entry is kept by the next save.
        entry_.text = entry_.log = nullptr;
        // Emptying the log keeps a second apply from adding the same entry again. When the add
        // fails the log stays, and the next apply tries once more.
        log_.clear();
        Proj_SetChanged(PROJ_CHG_OTHER);
    }
    return true;
}

// Callers append the file name directly to this folder, so the paths are expected to end in a
// separator.
std::string CWexDownload::LocalFolder(int kind) const {
    const PUBLISH_PATHS* p = Web_Paths();
    return kind == 1 ? p->archiveFolder : kind == 2 ? p->backupFolder : p->projectFolder;
}

// Empty when there is no site or its path cannot be worked out, which FillFileGrid takes as
// nothing to list. The home folder is asked for only over a live FTP connection; otherwise the
// path is built with an empty one.
std::string CWexDownload::ServerFolder(int kind) const {
    if (!status_.site) return {};
    char home[INET_PATH_SIZE] = "";
    if (Access() == SITE_FTP && Inet_FtpIsConnected(status_.ftp))
        Inet_FtpHomeDir(status_.ftp, home);
    std::string folder;
    if (Doc_SiteDownloadPath(status_.site, home, &folder) != 0) return {};
    // The slash is added only where it is missing: "/surveys" and "/surveys/" both give
    // "/surveys/DataArchive/" for kind 1. The result is cut at 260 characters.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return (folder + kSubs[kind]).substr(0, 260);
}

void CWexDownload::FillFileGrid(XferGrid& grid, int captionId, const std::string& folder,
                                const std::string& preMark, bool serverSide) {
    std::vector<XferFile> files;
    bool listed = false, ftpList = false;
    if (!serverSide) {
        listed = Xfer_ListFolder(folder, &files);
    } else if (!folder.empty()) {
        if (Access() == SITE_LOCAL) {
            listed = Xfer_ListFolder(folder, &files);
        } else if (Inet_FtpIsConnected(status_.ftp)) {
            Xfer_ListFtp(status_.ftp, folder, &files);
            listed = ftpList = true;
        }
    }
    // A folder that was not read passes null instead of an empty list, which keeps it apart from a
    // folder without files. Marks in advance apply to the server side alone.
    grid.Fill(captionId, folder, listed ? &files : nullptr, serverSide ? preMark : "", !ftpList);
}

// An unusable server outranks the other texts and also disables the Download button. The archive
// page has wording of its own because its marks depend on when the test or live mode started.
void CWexDownload::ShowPageStatus(CDownloadAdvPage* page, bool preMarked) {
    std::string t;
    if (unusable_)
        t = "This server selection definition incomplete";
    else if (!preMarked)
        t = "Mark any files to copy and click Download";
    else if (page->Kind() != 1)
        t = "Files not on local system were marked.\rChange the marks as desired and click the "
            "Download button to send.";
    else
        t = Fmt("Files since %s mode started but not on local system were marked.\rChange the "
                "marks as desired and click the Download button.",
                status_.mode == 1 ? "test" : "live");
    page->SetItemText(CDownloadAdvPage::kStatus, t);
    page->EnableItem(CDownloadAdvPage::kDownload, !unusable_);
}

// Returns 0 when nothing was marked, 1 when the marked files were all copied, and 2 when one
// failed or no connection could be made. ShowDownloadSummary uses these numbers as an index.
int CWexDownload::DownloadMarked(CDownloadAdvPage* page) {
    const int kind = page->Kind();
    // One time is taken for the whole batch, so the history entry and the log heading agree.
    const uint64_t now = pbase::NowFileTime();
    entry_.opTime = now;
    const bool local = Access() == SITE_LOCAL;
    FTP_CONN* ftp = status_.ftp;
    if (!local && !Inet_FtpIsConnected(ftp) && !Svr_EnsureConnected(status_.site, this, ftp))
        return 2;
    const std::string to = LocalFolder(kind).substr(0, 260), from = ServerFolder(kind);
    XferGrid& grid = page->ServerGrid();
    bool any = false, givenUp = false, headed = false;
    std::string failures;
    for (int r = 1; r <= grid.Rows(); ++r) {
        if (!grid.Marked(r)) continue;
        any = true;
        const std::string name = grid.Name(r);
        page->SetItemText(CDownloadAdvPage::kStatus, "Downloading file " + name);
        page->Update();
        // The name becomes a local path: it must stay a plain file name.
        const bool plain = Web_CheckFileName(name.c_str(), "", nullptr, 0) != 0;
        const std::string src = (from + name).substr(0, 260), dst = (to + name).substr(0, 260);
        // Kept as a lambda because it may run twice for one file, the second time after a
        // reconnect. Once givenUp is set it refuses without trying the server.
        auto copy = [&] {
            if (!plain) return false;
            if (!pbase::DirExists(to)) pbase::CreateDir(to, true);
            if (local) return U()->CopyFileAsNormal(src.c_str(), dst.c_str()) == 0;
            if (givenUp) return false;
            char remote[INET_PATH_SIZE];
            std::snprintf(remote, sizeof remote, "%s", src.c_str());
            pui::WaitCursor wait;
            return Inet_FtpGet(ftp, remote, dst.c_str()) != 0;
        };
        bool copied = copy();
        // The question comes up only when the connection is really gone; a failure on a live
        // connection counts against that file alone. If B of A, B and C loses the connection and
        // the user declines, A is logged, B and C are listed as failures, and the question is not
        // asked again.
        if (!copied && plain && !local && !givenUp && !Inet_FtpIsConnected(ftp)) {
            if (pui::MessageBox(this,
                                "The FTP connection to the server was lost during the "
                                "download.\r\n\r\nDo you want to try to re-connect?",
                                "Download", pui::kMbYesNo) == pui::kIdYes &&
                Svr_EnsureConnected(status_.site, this, ftp))
                copied = copy();
            else
                givenUp = true;
        }
        if (!copied) {
            failures +=
                failures.empty() ? "Unable to copy these marked files from the server: " : ", ";
            failures += name;
            continue;
        }
        // The heading waits for the first file that arrives, so a batch in which nothing was
        // copied adds nothing to the log.
        if (!headed) {
            headed = true;
            const MV_FILETIME at{uint32_t(now), uint32_t(now >> 32)};
            log_ +=
                Fmt("%sADVANCED DOWNLOAD:\r\n\r\n     From: %s\r\n     To: %s\r\n     At: "
                    "%s\r\n\r\n     Files copied:\r\n",
                    log_.empty() ? "" : "\r\n\r\n", from.c_str(), to.c_str(), LongTime(at).c_str());
        }
        // Only copied files lose their mark. Failed ones keep theirs, as the server grid is not
        // refilled here, and another click on Download tries just those.
        grid.SetMark(r, false);
        log_ += "          " + name + "\r\n";
    }
    if (!any) return 0;
    if (!failures.empty()) {
        page->RefreshLocal();
        std::string text = failures + "\r\n\r\n";
        if (!local && !Inet_FtpIsConnected(ftp))
            text += "The FTP connection to the server was lost during the download.";
        pui::MessageBox(this, text, "Download", kWarn);
    } else {
        // With the list empty, a later refresh of the server grid no longer marks these files in
        // advance.
        newFiles_[kind].clear();
        page->RefreshLocal();
    }
    ShowPageStatus(page, false);
    return failures.empty() ? 1 : 2;
}

// Returns 0 when importing was not asked for, 1 when nothing new was found, 2 when the imports
// succeeded and 3 when at least one failed. ShowDownloadSummary uses these numbers as an index.
int CWexDownload::ImportDownloaded(CDownloadAdvPage* page) {
    const int kind = page->Kind();
    if (!page->IsItemChecked(CDownloadAdvPage::kCompleted)) return 0;
    page->SetItemText(CDownloadAdvPage::kStatus, "Downloads completed ok\nScanning for imports");
    page->Update();
    const bool partialsToo = page->IsItemChecked(CDownloadAdvPage::kPartials) != 0;
    const std::string folder = LocalFolder(kind);
    // Work files only on the project page, every time they pass the time test.
    const std::vector<std::string> taken =
        Pub_NewDataFiles(folder, status_, partialsToo, kind == 0 ? 2 : 1);
    int result = 1;
    if (taken.empty()) {
        log_ += "\r\n(no new files to import)\r\n";
    } else {
        log_ += "\r\n     Importing files:\r\n";
        // Success is assumed first and one failure turns it into 3. Later successes do not turn it
        // back, and the remaining files are still tried.
        result = 2;
        const int docNumber = Pub_DocNumber(doc_);
        for (const std::string& name : taken) {
            std::string text;
            if (!Pub_ImportDataFile(this, (folder + name).c_str(), docNumber, &text)) result = 3;
            log_ += Fmt("          %s -- %s\r\n", name.c_str(), text.c_str());
        }
    }
    ShowPageStatus(page, false);
    return result;
}

void CWexDownload::ShowDownloadSummary(int copied, int imported, const char* folderWord,
                                       bool withImport) {
    static const char* const kCopy[3] = {"had no marked files.", "copied all files successfully.",
                                         "was unable to copy some files."};
    static const char* const kImport[4] = {
        "  Imports not requested.", "  Did not find any new files to import.",
        "  Imported some new files successfully.", "  Was unable to import all the new files."};
    // Numbers outside the tables are shown as the failure text. With copied 1, imported 2 and the
    // word "project", the message reads "Download for project folder copied all files
    // successfully.  Imported some new files successfully."
    std::string text =
        Fmt("Download for %s folder ", folderWord) + kCopy[copied < 0 || copied > 2 ? 2 : copied];
    if (withImport) text += kImport[imported < 0 || imported > 3 ? 3 : imported];
    pui::MessageBox(this, text, "Downloaded", pui::kMbOk);
}

// ---- the main page ----

CDownloadMain::CDownloadMain() : CXferPage(kTemplate) {
    clock_.Attach(this, kClock);
    On(pui::Notify::SelChange, kServer, [this] {
        Inet_FtpClose(sheet_->status_.ftp);
        view_ = kNone;
        SelectServer();
    });
    const std::pair<int, int> radios[] = {{kStatusView, kStatus},
                                          {kThisLog, kThis},
                                          {kLastDownload, kLastDl},
                                          {kLastImport, kLastImp},
                                          {kOnlineLog, kOnline}};
    // The view is copied into the handler by name, since C++17 does not allow a structured binding
    // to be captured directly, and a reference would outlive the loop.
    for (auto [id, view] : radios)
        On(pui::Notify::Clicked, id, [this, view = view] { ShowView(view); });
    On(pui::Notify::Clicked, kCopy, [this] { App_CopyTextToClip(viewText_.c_str()); });
    On(pui::Notify::Clicked, kArchive, [this] { ArchiveNow(); });
    On(pui::Notify::Clicked, kLaunch,
       [this] { Xfer_LaunchControlPanel(this, sheet_->status_.ftp, sheet_->status_.site); });
}

bool CDownloadMain::OnInitDialog() {
    // The combo must be filled first, because SelectServer reads its selection.
    sheet_->FillServerCombo(Item(kServer));
    SelectServer();
    return true;
}

bool CDownloadMain::OnSetActive() {
    sheet_->helpTopic = kHelpTopic;
    // The first activation is skipped because OnInitDialog has already read and shown the status.
    // Later ones show the view again, so log lines added on the file pages appear; the status view
    // asks the server anew.
    if (firstActivation_)
        firstActivation_ = false;
    else
        ShowView(view_);
    return true;
}

bool CDownloadMain::OnApply() {
    return sheet_->SaveLogToHistory(this);
}

void CDownloadMain::OnDestroy() {
    clock_.Reset();
    viewText_.clear();
}

void CDownloadMain::OnTimer(int id) {
    if (id == XferClock::kTimer) clock_.Tick();
}

// The text is kept beside the control because the copy button takes it from viewText_.
void CDownloadMain::SetView(const std::string& text) {
    viewText_ = text;
    SetItemText(kView, viewText_);
}

// Stops the clock and closes the connection and script before the new server is contacted, so
// nothing of the old one is reused. With nothing selected the site number is 0.
void CDownloadMain::SelectServer() {
    CWexDownload& s = *sheet_;
    SERVER_STATUS& st = s.status_;
    clock_.Reset();
    pui::Control& combo = Item(kServer);
    const int sel = combo.GetCurSel();
    s.siteNumber_ = sel >= 0 ? int(combo.GetItemData(sel)) : 0;
    st.site = s.web_ ? Proj_GetServerSite(s.web_, s.siteNumber_, 1) : nullptr;
    Inet_FtpClose(st.ftp);
    Pub_CloseStatusScript(&st);
    viewText_.clear();
    // The grids are not refilled now; each file page does it when it is next activated.
    for (int k = 0; k < 3; ++k)
        s.FilePage(k).refresh = true;
    s.unusable_ = 0;
    char msg[SVR_MSG_SIZE] = "";
    if (!st.site) {
        s.unusable_ = 1;
    } else {
        // The definition is loaded before the paths are prepared from it. A message left in msg
        // means that the server cannot be used.
        Site_LoadDefinition(st.site, 0, nullptr);
        Web_PreparePublishPaths(s.web_, st.site, msg, sizeof msg);
    }
    if (msg[0]) {
        // Only zero or not zero matters to the readers here. The cast to unsigned char keeps a
        // message that starts with a character above 127 from giving a negative number.
        s.unusable_ = static_cast<unsigned char>(msg[0]);
        pui::MessageBox(this,
                        std::string("Definition for this server is not usable for upload: ") + msg,
                        "Wexform", kWarn);
    } else if (!s.unusable_) {
        int offset = SVR_OFFSET_UNKNOWN;
        {
            pui::WaitCursor wait;
            // An FTP site is connected before its time offset is asked for. If the clock does not
            // start, the user is told, and the status is still tried below.
            if (s.Access() == SITE_FTP) Svr_EnsureConnected(st.site, this, st.ftp);
            offset = Svr_LocalToUtcMin(st.site);
        }
        if (!clock_.Start(offset))
            pui::MessageBox(this, "No web connection or site not responding", "Wexform", kWarn);
    }
    const bool hosted = s.Access() == SITE_HOSTED;
    // Hosted sites get neither the file pages nor the archive button. A site with an unusable
    // definition keeps its pages, but their Download button is disabled.
    s.ShowFilePages(!hosted && st.site);
    ShowItem(kArchive, !hosted);
    view_ = kStatus;
    CheckRadio(kStatusView, kLastImport, kStatusView);
    ShowStatus();
}

void CDownloadMain::ShowStatus() {
    CWexDownload& s = *sheet_;
    SERVER_STATUS& st = s.status_;
    viewText_.clear();
    // The lists are emptied and the buttons disabled before anything can fail, so a status that
    // cannot be read leaves no marks or actions from the previous one.
    for (std::string& l : s.newFiles_)
        l.clear();
    EnableItem(kLaunch, false);
    EnableItem(kArchive, false);
    if (s.unusable_) return SetView("Server selected is not usable");
    int read = 0;
    {
        pui::WaitCursor wait;
        read = Svr_ReadStatus(&st, this);
    }
    if (!read) {
        const char* text = "Unable to read status from the server.  Perhaps no web connection, "
                           "target folder is new or server definition outdated?";
        pui::MessageBox(this, text, "Server Status", kWarn);
        return SetView(text);
    }
    const char* const gap = "\r\n\r\n";
    std::string t = "Status at " + LongTime(Now()) + " (local time)\r\n\r\n";
    t += Pub_StatusLine(st, 5234) + gap;
    t += (st.mode == 3 ? "" : "   ") + Pub_StatusLine(st, 5239) + gap;
    t += "   " + Pub_StatusLine(st, 5235) + gap;
    t += "   " + Pub_StatusLine(st, 5236) + gap;
    t += "      " + Pub_StatusLine(st, 5240) + gap;
    t += (st.lastLocalImport ? "      " : "     ") + Pub_StatusLine(st, 5237) + gap;
    // Only archive and backup are listed, so the project page has no marks in advance. A list
    // starts as a single bar; RefreshServer asks Svr_BarNames whether it holds names.
    for (int kind : {1, 2}) {
        std::string& list = s.newFiles_[kind];
        list = "|";
        int count = 0;
        char msg[SVR_MSG_SIZE] = "";
        {
            pui::WaitCursor wait;
            Svr_ListFiles(&st, kind, 1, &list, &count, msg, sizeof msg);
        }
        t += std::string("         ") + msg + gap;
    }
    SetView(t);
    EnableItem(kLaunch, true);
    EnableItem(kArchive, true);
}

// The status and on-line log views contact the server each time they are chosen; the others show
// text that is already held.
void CDownloadMain::ShowView(int view) {
    CWexDownload& s = *sheet_;
    SERVER_STATUS& st = s.status_;
    view_ = view;
    switch (view) {
    case kStatus:
        return ShowStatus();
    case kThis:
        return SetView(s.log_);
    case kLastDl:
        return SetView(st.lastDownload && st.lastDownload->log ? st.lastDownload->log : "");
    case kLastImp:
        return SetView(st.lastLocalImport && st.lastLocalImport->log ? st.lastLocalImport->log
                                                                     : "");
    case kOnline: {
        // Test mode has a log of its own: a base name of "poll" gives "poll_TEST_WIP.log" in mode
        // 1 and "poll_WIP.log" otherwise. The bar added below ends the one-name list.
        const std::string name =
            std::string(Web_Paths()->baseName) + (st.mode == 1 ? "_TEST_WIP.log" : "_WIP.log");
        std::string text;
        char msg[SVR_MSG_SIZE] = "";
        {
            pui::WaitCursor wait;
            Svr_FetchFiles(&st, 2, (name + "|").c_str(), &text, nullptr, msg, sizeof msg);
        }
        // A failed fetch replaces whatever text had arrived.
        if (msg[0]) text = std::string("Unable to fetch the log because ") + msg + "\r\n";
        return SetView(text);
    }
    default:
        return SetView("");
    }
}

void CDownloadMain::ArchiveNow() {
    CWexDownload& s = *sheet_;
    SERVER_STATUS& st = s.status_;
    EnableItem(kArchive, false);
    // Logged and painted before the request, so the user sees the step while the server works. The
    // outcome is added to the same log line afterwards.
    s.log_ += "Archiving server data files";
    if (view_ == kThis) SetView(s.log_);
    Update();
    char fail[SVR_MSG_SIZE] = "";
    int status = 0;
    std::string error;
    {
        pui::WaitCursor wait;
        // Without an open script the status stays 0, which the checks below report as a failure
        // with [0].
        status = st.script ? Inet_ScriptRequest(st.script, st.password, "archive", "", "",
                                                "archive the on-line data", fail, sizeof fail)
                           : 0;
        char value[INET_VALUE_SIZE] = "";
        // A request can go through and still carry an error in its answer, so that value is read
        // when the request itself left no message.
        if (st.script && !fail[0]) Inet_AnswerValue(st.script, "Error=", value);
        error = value;
    }
    std::string problem;
    // The most specific cause wins: the request's own message, then 404, then a status outside 200
    // to 399, and last the error in the answer. A 302 without an error counts as success; a 500 is
    // reported with its number.
    if (fail[0])
        problem = fail;
    else if (status == 404)
        problem = Fmt("Unable to archive via %s because URL or file not found [%d]",
                      st.script && st.script->address ? st.script->address : "", status);
    else if (status < 200 || status > 399)
        problem = Fmt("\r\n   Unable to archive for this project [%d]\r\n\r\n", status);
    else if (!error.empty())
        problem =
            Fmt("\r\n   Unable to archive for this project because %s\r\n\r\n", error.c_str());
    if (!problem.empty()) {
        s.log_ += problem;
        pui::MessageBox(this, problem, "Archive", kWarn);
    } else {
        s.log_ += " successful\r\n\r\n";
        pui::MessageBox(this, "Archive successful", "Archive", kWarn);
    }
    // Comes before ShowStatus, which sets the button itself and leaves it disabled when the status
    // cannot be read.
    EnableItem(kArchive, true);
    if (view_ == kStatus)
        ShowStatus();
    else if (view_ == kThis)
        SetView(s.log_);
}

// ---- the file pages ----

CDownloadAdvPage::CDownloadAdvPage(int templateId, int kind) : CXferPage(templateId), kind_(kind) {
    On(pui::Notify::Clicked, kDownload, [this] { Download(); });
    On(pui::Notify::Clicked, kRefresh, [this] {
        RefreshServer();
        RefreshLocal();
    });
    OnMsg(GRID_MSG_CLICK, [this](uintptr_t item, intptr_t lp) {
        // The low 16 bits carry the row and the next 16 the column, both signed. A value of
        // 0x00020000 is row 0, column 2: a click on the header of the third column if columns
        // count from 0. Clicks on other rows are not handled here.
        const int row = int(int16_t(lp & 0xFFFF)), col = int(int16_t((lp >> 16) & 0xFFFF));
        if (row == 0) (int(item) == kLocalGrid ? local_ : server_).HeaderClick(col);
        return intptr_t(0);
    });
}

bool CDownloadAdvPage::OnInitDialog() {
    // The date column as wide as on the upload pages: its dates show whole.
    server_.Attach(this, kServerGrid, {"Copy", {10, 60, 30}, false});
    local_.Attach(this, kLocalGrid, {nullptr, {70, 30}, false});
    Item(kArrow).SetImage(Xfer_ArrowPicture(1347));
    // The backup page has no import step, so its two boxes are hidden. Completed files are ticked
    // at the start on the archive page and left unticked on the project page.
    if (kind_ == 2) {
        ShowItem(kCompleted, false);
        ShowItem(kPartials, false);
    } else {
        CheckItem(kCompleted, kind_ == 1 ? 1 : 0);
    }
    refresh = true;
    return true;
}

bool CDownloadAdvPage::OnSetActive() {
    sheet_->helpTopic = kHelpTopic;
    // The flag is set at the start and on each server change, so moving between tabs keeps the
    // marks the user has made.
    if (refresh) {
        RefreshServer();
        RefreshLocal();
        refresh = false;
    }
    return true;
}

bool CDownloadAdvPage::OnApply() {
    return sheet_->SaveLogToHistory(this);
}

void CDownloadAdvPage::RefreshServer() {
    // These names come from the last status read or are empty after a full download; they decide
    // both the marks and the status text.
    const std::string& marks = sheet_->NewFiles(kind_);
    sheet_->FillFileGrid(server_, kServerCaption, sheet_->ServerFolder(kind_), marks, true);
    sheet_->ShowPageStatus(this, !Svr_BarNames(marks).empty());
}

void CDownloadAdvPage::RefreshLocal() {
    sheet_->FillFileGrid(local_, kLocalCaption, sheet_->LocalFolder(kind_), "", false);
}

void CDownloadAdvPage::Download() {
    const int copied = sheet_->DownloadMarked(this);
    if (kind_ == 2) return sheet_->ShowDownloadSummary(copied, 0, "backup", false);
    // Runs whatever the copy returned, because it looks at the local folder and can find new files
    // there that this download did not bring.
    const int imported = sheet_->ImportDownloaded(this);
    sheet_->ShowDownloadSummary(copied, imported, kind_ == 1 ? "archived data" : "project", true);
}

// ---- the entry ----

int Pub_RunAdvancedDownload(pui::Wnd* parent, DOCUMENT* doc, int siteNumber, FTP_CONN* ftp,
                            const char* caption) {
    CWexDownload sheet(caption ? caption : "Wexform Download from Server", parent);
    // The 0 means that there was no document and no sheet was shown. The 1 below says only that
    // the sheet ran, not that files were copied.
    if (!sheet.SetUp(doc, siteNumber, ftp)) return 0;
    sheet.DoModal();
    return 1;
}
