/*
 * Downloads collected survey data files from a project's server and imports them into the project,
 * either through a dialog or one file at a time. SetUp connects and reads the server status, which
 * the dialog then shows as text and uses to choose its options. Pressing OK runs archive, listing,
 * fetching, selection of new files and import in that order, all writing to one log text. A
 * finished run is stored with that log in the import history. The selection and single-file import
 * work without the dialog: the selection needs only a folder and a status, the import a path and a
 * document number.
 */
#include "publish_ui/dwnld_imp.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange_ui/imp_sheet.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projutil.h"
#include "publish/sites_def.h"
#include "publish_ui/ftp_dlg.h"
#include "util/packedstr.h"
#include "util/scanfile.h"
#include "util/scanhtml.h"
#include "webgen/web_paths.h"

using logtext::Fmt;
using projutil::Pending;

namespace {

// The ids from kGroup to kUse have a second role: OnInitDialog passes each one to StatusLine and
// puts the answer into the item with the same id. A status line added here therefore needs a case
// in Pub_StatusLine and an entry in that loop.
enum : int {
    kGroup = 5233,
    kMode = 5234,
    kCompletions = 5239,
    kArchive = 5235,
    kAutoArchive = 5236,
    kLastDownload = 5240,
    kLastImport = 5237,
    kUse = 5238,
    kLastArchive = 5226,
    kNewArchive = 5227,
    kArchived = 5230,
    kPartials = 3787,
    kLogBox = 5231,
    kCopy = 5232,
    kViewLog = 5251,
    kHelpTopic = 759,
};
// Set on a history entry only after RunSteps has come back without a failure text.
constexpr uint32_t kDownloadRun = 1u << 9;
constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
}

// A mode outside 1 to 3 gives an empty word, not null, because the result goes straight into %s
// formats.
const char* ModeName(int mode) {
    return mode == 1 ? "in test mode" : mode == 2 ? "in live mode" : mode == 3 ? "closed" : "";
}

// A month outside 1 to 12 falls back to entry 0, so a malformed stamp cannot index outside the
// table.
const char* Month(int m) {
    return MonthAbbrev[m >= 1 && m <= 12 ? m : 0];
}

// "%s %d at %s:%s" of a 14-digit server time, its parts as they stand.
std::string ServerTime(const char* stamp) {
    int y, mo, d, h, mi, s;
    Svr_SplitStamp14(stamp, &y, &mo, &d, &h, &mi, &s);
    // Hour and minute are cut from the text instead of printed from h and mi, which keeps their
    // leading zeros: "20240305140709" gives "14" and "07". A stamp shorter than 14 characters
    // shows 00:00.
    const std::string t = stamp;
    const std::string hh = t.size() >= 14 ? t.substr(8, 2) : "00";
    const std::string mm = t.size() >= 14 ? t.substr(10, 2) : "00";
    return Fmt("%s %d at %s:%s", Month(mo), d, hh.c_str(), mm.c_str());
}

std::string LocalTime(uint64_t t) {
    const MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    int d, mo, y, h, mi, s;
    SplitFileTime(&ft, &d, &mo, &y, &h, &mi, &s, 0);
    return Fmt("%s %d at %02d:%02d", Month(mo), d, h, mi);
}

// The site number sits in four bits of flagsC, starting at bit 9, so it ranges from 0 to 15. For
// example, 0x600 shifted right by 9 is 3. Missing settings give 0.
int SiteNumber(const WEB_SETTINGS* w) {
    return w ? int((w->flagsC >> 9) & 15) : 0;
}

// For an entry that did not get into the history. Once Proj_AddImportHist has returned 0, OnOK no
// longer frees these strings.
void FreeEntry(PROJ_HIST_ENTRY* e) {
    MORVELL_UTIL* u = U();
    u->ShoFree(reinterpret_cast<void**>(&e->text));
    u->ShoFree(reinterpret_cast<void**>(&e->log));
}

} // namespace

// ---- one data file ----

int Pub_DocNumber(const DOCUMENT* doc) {
    // Document numbers start at 1, which leaves 0 free to mean that no project is open or the
    // document is not in its list.
    DOC_LIST* l = Proj_Get() ? App_DocList() : nullptr;
    for (int n = 1; l && n <= l->count; ++n)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

namespace {

// Why an import of a data file failed, as the import sheet tells it: the
// refusal's text and the log's exception counts that stopped it.
std::string ImportFailure(IMPORT_RUN* run, int rc) {
    // rc can be 0 here, when the run itself succeeded but an error is pending. The reason then
    // comes from the log lines alone, or from the general text at the end.
    std::string why = rc < 0 ? Imp_ErrorText(rc) : "";
    if (rc > 0) why = "Import error " + std::to_string(rc);
    const char* log = run->log.GetTxt(0);
    const std::string text = log ? log : "";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Stepping one character past a CR lands on the LF of a CR LF pair. That yields an empty
        // line, which the blank-line test below drops.
        at = end + 1;
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first);
        const bool error = line.size() > 8 && line.compare(line.size() - 8, 8, " = ERROR") == 0;
        // Only counts that start with a non-zero digit are reasons: a line "3 bad codes = ERROR"
        // is added, while "0 bad codes = ERROR" is passed over. Several reasons are joined with
        // two spaces.
        if (error && line[0] >= '1' && line[0] <= '9') why += (why.empty() ? "" : "  ") + line;
    }
    return why.empty() ? "Import failed" : why;
}

bool LineEnd(uint8_t c) {
    return c == '\r' || c == '\n';
}

// Where the indexer stopped on a web-form post file, which names only the
// record: the line of the file that holds it, the field of that line and
// what is wrong there.
std::string PostFileFault(const IMPORT_RUN* run, int rc) {
    const SCANFILE* sf = run->scan;
    const long record = run->stopRecord;
    // stopRecord counts from 1, so its offset is at index record - 1. The empty return tells
    // OpenFailure to fall back on the general error text.
    if (!sf || !sf->m_pView || !sf->m_pIndex || record < 1 || record > sf->m_nIndex) return {};
    const uint8_t* d = sf->m_pView;
    const int32_t size = sf->m_size;
    const int32_t from = sf->m_pIndex[record - 1];
    if (from < 0 || from > size) return {};
    // A CR LF or LF CR pair ends one line; empty lines count as lines here.
    long line = 1;
    int32_t i = 0;
    auto pastLineEnd = [&] {
        // The second character is swallowed only if it differs from the first. CR LF therefore
        // adds one line, while LF LF adds two.
        if (i + 1 < size && LineEnd(d[i + 1]) && d[i + 1] != d[i]) ++i;
        ++i;
        ++line;
    };
    while (i < from) {
        if (LineEnd(d[i]))
            pastLineEnd();
        else
            ++i;
    }
    // The record's offset may lie on blank lines before its text. They are stepped over and
    // counted, so the number reported is that of the line with the fields.
    while (i < size && LineEnd(d[i]))
        pastLineEnd();
    const int32_t start = i;
    int field = 1;
    int32_t nameStart = i;
    bool inName = true;
    // The scan alternates between a field's name and its value, and byte 26 ends it as a line end
    // does. In "a=1&b&c=2" the "=" closes name a, the first "&" opens field 2, and the second "&"
    // arrives while still in name b, so field 2 is reported. Within a value only "&" counts, so a
    // further "=" there is harmless.
    for (; i < size && !LineEnd(d[i]) && d[i] != 26; ++i) {
        if (!inName) {
            if (d[i] == '&') {
                ++field;
                inName = true;
                nameStart = i + 1;
            }
        } else if (d[i] == '=') {
            inName = false;
        } else if (d[i] == '&') {
            return Fmt("Line %ld, field %d could not be read: its name has no \"=\" after it", line,
                       field);
        } else if (i - nameStart >= kHtmlMaxName) {
            return Fmt("Line %ld, field %d could not be read: its name is longer than %d "
                       "characters",
                       line, field, int(kHtmlMaxName));
        }
    }
    // The i > start test keeps an empty record from being reported as an unfinished name.
    if (inName && i > start)
        return Fmt("Line %ld, field %d could not be read: the line ends inside its name", line,
                   field);
    // The codes 21 and 3 are consulted only now, when the names on the line showed no fault of
    // their own; a field position is more use than the general cause.
    if (rc == 21)
        return Fmt("Line %ld could not be read: it ends otherwise than the first line", line);
    if (rc == 3)
        return Fmt("Line %ld could not be read: the file names more than %d fields", line,
                   int(kHtmlMaxNames));
    return Fmt("Line %ld could not be read", line);
}

// Why a data file could not be opened for its import.
std::string OpenFailure(IMPORT_RUN* run, int rc) {
    if (rc == -1) return "The file holds no forms to import";
    if (rc == -2) return "The file holds no fields to import";
    // Only positive codes are traced to a place in the file. If no place is found, the general
    // reason is used, and only that text gets the record number, since the traced one already
    // names a line.
    std::string why = rc > 0 ? PostFileFault(run, rc) : "";
    if (why.empty()) {
        const char* reason = Proj_FileErrorReason(rc);
        why = reason ? reason : Fmt("The file could not be read (error %d)", rc);
        if (run->stopRecord > 0) why += Fmt(" near record number %ld", long(run->stopRecord));
    }
    return why;
}

} // namespace

// Returns what ImpSheet_SaveImported returns, and 0 whenever the import does not get that far. The
// result text stays empty if there is no path, no run could be made, or an error was already
// pending at the start or while opening.
int Pub_ImportDataFile(pui::Wnd* window, const char* path, int docNumber, std::string* result) {
    if (result) result->clear();
    MORVELL_UTIL* u = U();
    if (!path || !*path || Pending(u)) return 0;
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, IMP_KIND_WEBFORM, 0);
    if (!run) return 0;
    Imp_SetSourcePath(run, path);
    const int opened = Imp_OpenSource(run, App_GetMainFrame(), 1);
    if (opened != 0 || Pending(u)) {
        // A pending error is the internal-error box's to tell.
        if (result && !Pending(u)) *result = OpenFailure(run, opened);
        Imp_FreeRun(&run);
        return 0;
    }
    // The automatic matching of the source, every question's cleaning
    // cleared, no password question.
    if (IMPORT_MAP_LIST* list = ImpMaps_Project()) {
        ImpMaps_Load(list, run, 0, 0);
    } else {
        // Without a project map list the automatic map becomes the working one. The old working
        // map has to be released before the copy overwrites it, and the flag then marks the new
        // one as defined.
        ImpMap_Free(&run->working);
        ImpMap_Copy(&run->automatic, &run->working);
        run->working.flags |= IMP_MAP_DEFINED;
    }
    run->flags |= IMP_RUN_NO_PWD_TEST;
    // Has to follow the map set-up above, because copying the automatic map into working would
    // overwrite a target set earlier.
    run->working.intoQstnr = int16_t(docNumber);
    std::string scan, file;
    // Setting up the maps can itself leave an error pending. In that case the run is not started
    // and -1 stands in for its result.
    const int rc = Pending(u) ? -1 : Imp_Run(run, window, 0, &scan, &file);
    int saved = 0;
    if (rc == 0 && !Pending(u)) {
        saved = ImpSheet_SaveImported(window);
        if (result) *result = "Import OK";
    } else {
        if (result) *result = ImportFailure(run, rc);
        // A run still registered as pending is given up before it is freed below, otherwise
        // Imp_Pending would go on pointing at freed memory.
        if (Imp_Pending() == run) Imp_AbandonPending();
    }
    // A saved import leaves the project unchanged.
    ImpSheet_FreeRun(&run);
    return saved;
}

// Returns bare file names from the folder, without their path. A name must parse as a data file,
// be later than the cut-off and belong to this project. wipRule decides on work-in-progress files:
// 1 leaves them out, 2 takes them without looking at the history, and any other value treats them
// like the rest, so they are skipped if already in the history.
std::vector<std::string> Pub_NewDataFiles(const std::string& folder, const SERVER_STATUS& st,
                                          bool partialsToo, int wipRule) {
    const std::string base = Web_Paths()->baseName;
    std::vector<pbase::DirEntry> entries;
    pbase::ListDir(folder, "*.sdh", entries);
    PROJECT* p = Proj_Get();
    PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
    std::vector<std::string> taken;
    for (const pbase::DirEntry& e : entries) {
        if (e.isDir) continue;
        char name[261], stamp[16];
        int partials = 0, wip = 0;
        MV_FILETIME t{0, 0};
        if (!Pub_ParseDataFileName(e.name.c_str(), name, nullptr, &partials, &wip, nullptr, stamp,
                                   &t, nullptr))
            continue;
        if (partials && !partialsToo) continue;
        // A work-in-progress file carries the time of its local copy.
        if (wip) t = MV_FILETIME{uint32_t(e.writeTime), uint32_t(e.writeTime >> 32)};
        // Strictly later than the cut-off: a file with exactly the cut-off time is left out. The
        // write time of a work-in-progress file must be in place before this test.
        if (CompFileTimeToSec(&t, &st.cutOff) <= 0) continue;
        if (strcasecmp(name, base.c_str()) != 0) continue;
        if (wip && wipRule == 1) continue;
        if (wip && wipRule == 2) {
            taken.push_back(e.name);
            continue;
        }
        // Folder and name are joined as they stand, so the folder must end with its separator. The
        // same full path is looked up in the history, ignoring case, which means a file imported
        // under another folder path counts as new.
        const std::string path = folder + e.name;
        bool before = false;
        int pos = 0;
        PROJ_HIST_ENTRY* he = nullptr;
        while (h && !before && Proj_NextHistEntry(h, &pos, &he))
            before = he->text && strcasecmp(he->text, path.c_str()) == 0;
        if (!before) taken.push_back(e.name);
    }
    return taken;
}

// ---- the dialog ----

CWexDwnldImpDlg::CWexDwnldImpDlg(pui::Wnd* parent) : Dialog(1471, parent) {
    // Clearing the status here lets the destructor close it even when SetUp was not called or
    // returned early.
    Pub_ClearServerStatus(&status_);
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kCopy, [this] { App_CopyTextToClip(log_.c_str()); });
    On(pui::Notify::Clicked, kViewLog, [this] { ViewOnlineLog(); });
}

// OnDestroy closes the script too, but a dialog whose SetUp failed has no window to destroy, so it
// is closed here as well. The password is wiped last, as RunSteps needs it for as long as the
// dialog works.
CWexDwnldImpDlg::~CWexDwnldImpDlg() {
    Pub_CloseStatusScript(&status_);
    std::memset(status_.password, 0, sizeof status_.password);
}

// Call this before DoModal and show the dialog only if it returns 1. The connection is kept in the
// status but remains the caller's to free, so it must outlive the dialog.
int CWexDwnldImpDlg::SetUp(DOCUMENT* doc, int siteNumber, FTP_CONN* ftp) {
    if (!doc) return 0;
    doc_ = doc;
    web_ = Doc_WebSettings(doc);
    siteNumber_ = siteNumber;
    site_ = web_ ? Proj_GetServerSite(web_, siteNumber, 1) : nullptr;
    if (!site_) return 0;
    docNumber_ = Pub_DocNumber(doc);
    pui::Wnd* parent = App_GetMainFrame();
    // Only FTP sites need a connection at this point. It has to be made before Svr_ReadStatus,
    // which works through the status holding it.
    if ((site_->flags & SITE_ACCESS_MASK) == SITE_FTP && !Svr_EnsureConnected(site_, parent, ftp))
        return 0;
    Pub_ClearServerStatus(&status_);
    status_.web = web_;
    status_.site = site_;
    status_.ftp = ftp;
    if (!Svr_ReadStatus(&status_, parent)) return 0;
    // The status is read first, so this message appears only when the server side is in order and
    // the local folder is the one obstacle.
    const std::string folder = Web_Paths()->projectFolder;
    if (!pbase::DirExists(folder)) {
        pui::MessageBox(parent,
                        Fmt("The project folder %s\r\n", folder.c_str()) +
                            "which was created on publish is not available to download the "
                            "server files into." +
                            "\r\n\r\nWas publish done on another system to a folder this one "
                            "cannot access?  Or has the folder been moved?",
                        "Download", kWarn);
        return 0;
    }
    return 1;
}

std::string CWexDwnldImpDlg::StatusLine(int id) {
    if (id == kGroup) return Fmt("Status on server %s", site_ ? site_->name : "");
    return Pub_StatusLine(status_, id);
}

// Works from the status alone, so it needs no dialog. An id without a line of its own gives an
// empty text; the group caption is handled by the dialog's StatusLine because it needs the site's
// name.
std::string Pub_StatusLine(const SERVER_STATUS& st, int id) {
    const char* mode = ModeName(st.mode);
    switch (id) {
    case kMode:
        return Fmt("Project has been %s since %s (server time)", mode,
                   ServerTime(st.switchedLocal).c_str());
    case kCompletions:
        // A closed project reports one total; otherwise the three counters are shown separately.
        if (st.mode == 3) return Fmt("%d surveys completed before closing", st.completionsSum);
        return Fmt("Surveys completed %s: %d today, %d previous week, %d before that", mode,
                   st.completions[0], st.completions[1], st.completions[2]);
    case kArchive:
        if (st.archived)
            return Fmt("Project files were last archived at %s (server time)%s",
                       ServerTime(st.archivedLocal).c_str(),
                       st.hasArchivable ? "" : " -- no new survey forms since");
        return st.hasArchivable ? "No project archive has been done yet"
                                : "No survey forms have been entered so nothing to archive yet";
    case kAutoArchive:
        return Fmt("Automatic archiving currently %s", st.autoArchive);
    case kLastDownload:
        if (st.lastDownload)
            return "Last download for this survey and server was at " +
                   LocalTime(st.lastDownload->opTime) + " (local time)";
        return "History shows no previous downloads for this survey and server";
    case kLastImport:
        if (st.lastLocalImport)
            return "Last Wexform import was at " + LocalTime(st.lastLocalImport->opTime) +
                   " (local time)";
        return "History shows no previous Wexform imports";
    case kUse:
        if (st.mode == 3) return "For this download and import use all files from the close:";
        return Fmt("For this download and import use all files %s through:", mode);
    default:
        return {};
    }
}

bool CWexDwnldImpDlg::OnInitDialog() {
    for (int id : {int(kGroup), int(kMode), int(kCompletions), int(kArchive), int(kAutoArchive),
                   int(kLastDownload), int(kLastImport), int(kUse)})
        SetItemText(id, StatusLine(id));
    // At most one of the two archive choices starts ticked. An existing archive wins; with
    // archived 0 and hasArchivable 1 the new archive is ticked instead; with neither, both are
    // disabled and clear.
    EnableItem(kLastArchive, status_.archived != 0);
    CheckItem(kLastArchive, status_.archived ? 1 : 0);
    EnableItem(kNewArchive, status_.hasArchivable != 0);
    CheckItem(kNewArchive, !status_.archived && status_.hasArchivable ? 1 : 0);
    CheckItem(kArchived, 1);
    CheckItem(kPartials, 0);
    return true;
}

void CWexDwnldImpDlg::OnHelp() {
    App_WebHelpTopic(kHelpTopic);
}

void CWexDwnldImpDlg::OnDestroy() {
    log_.clear();
    Pub_CloseStatusScript(&status_);
}

// The text is kept even when the log box does not exist. Update repaints the box at once, which
// matters because OnOK runs all the steps in one call and the user would otherwise see no
// progress.
void CWexDwnldImpDlg::AddLog(const std::string& text) {
    log_ += text;
    if (!FindItem(kLogBox)) return;
    SetItemText(kLogBox, log_);
    Item(kLogBox).Update();
}

// Returns an empty text on success, which includes finding nothing to download or import, and
// otherwise the message for OnOK to show. A failed step ends the run, but a data file that fails
// to import is only logged and the next one is tried.
std::string CWexDwnldImpDlg::RunSteps() {
    SERVER_STATUS& st = status_;
    char msg[SVR_MSG_SIZE] = "";
    if (IsItemChecked(kNewArchive)) {
        AddLog("Archiving server data files\r\n");
        if (!st.script) return "Unable to archive for this project [0]";
        pui::WaitCursor wait;
        const int status = Inet_ScriptRequest(st.script, st.password, "archive", "", "",
                                              "archive the on-line data", msg, sizeof msg);
        // The reasons are tried from the most specific down: the request's own message, then the
        // HTTP status, and last the script's "Error=" value, which counts only if the status lies
        // from 200 to 399.
        if (msg[0]) return msg;
        char error[INET_VALUE_SIZE];
        Inet_AnswerValue(st.script, "Error=", error);
        if (status == 404)
            return Fmt("Unable to archive via %s because URL or file not found [%d]",
                       st.script->address ? st.script->address : "", status);
        if (status < 200 || status >= 400)
            return Fmt("Unable to archive for this project [%d]", status);
        if (error[0]) return Fmt("Unable to archive for this project because %s", error);
    }
    AddLog("\r\nBuilding download file lists\r\n");
    std::string data, backups;
    int dataCount = 0, backupCount = 0;
    {
        pui::WaitCursor wait;
        // A message left in msg counts as failure even if the call itself reports success. The
        // same double test is used for the fetches below.
        if (!Svr_ListFiles(&st, 1, 1, &data, &dataCount, msg, sizeof msg) || msg[0])
            return msg[0] ? msg : "Unable to read data file list";
        if (!Svr_ListFiles(&st, 2, 1, &backups, &backupCount, msg, sizeof msg) || msg[0])
            return msg[0] ? msg : "Unable to read backup file list";
    }
    pui::Wnd* box = FindItem(kLogBox);
    bool fetchBackups = true;
    if (dataCount > 0) {
        AddLog("\r\nDownloading archived data files:\r\n");
        pui::WaitCursor wait;
        // The two calls number the kinds differently: archived data is 1 when listing but 0 when
        // fetching, and backups are 2 and then 1. The fetch gets log_ and the box directly, so its
        // progress does not pass through AddLog.
        if (!Svr_FetchFiles(&st, 0, data.c_str(), &log_, box, msg, sizeof msg) || msg[0])
            return msg;
    } else if (backupCount == 0) {
        // With both lists empty a single line covers both, and clearing fetchBackups suppresses
        // the separate backup message.
        AddLog("\r\n(no new files found to download)\r\n");
        fetchBackups = false;
    } else {
        AddLog("\r\n(no new archived data files found to download)\r\n");
    }
    if (fetchBackups) {
        if (backupCount > 0) {
            AddLog("\r\nDownloading backup files:\r\n");
            pui::WaitCursor wait;
            if (!Svr_FetchFiles(&st, 1, backups.c_str(), &log_, box, msg, sizeof msg) || msg[0])
                return msg;
        } else {
            AddLog("\r\n(no new backup files found to download)\r\n");
        }
    }

    AddLog("\r\nBuilding import file list\r\n");
    const std::string folder = Web_Paths()->archiveFolder;
    // The candidates come from the whole archive folder, not from the lists just fetched. Files
    // downloaded by an earlier run but not yet imported are therefore picked up even when nothing
    // new came down. Rule 0 puts work-in-progress files through the history check as well.
    const std::vector<std::string> taken =
        Pub_NewDataFiles(folder, st, IsItemChecked(kPartials) != 0, 0);
    if (taken.empty()) {
        AddLog("\r\n(no new files to import)\r\n");
        return {};
    }
    AddLog("\r\nImporting files:\r\n");
    for (const std::string& name : taken) {
        std::string result;
        Pub_ImportDataFile(this, (folder + name).c_str(), docNumber_, &result);
        AddLog(Fmt("     %s -- %s\r\n", name.c_str(), result.c_str()));
    }
    return {};
}

// The dialog stays open after the run so the log can be read. Hiding OK and disabling the choices
// limits it to one run, and Cancel becomes the way out.
void CWexDwnldImpDlg::OnOK() {
    MORVELL_UTIL* u = U();
    PROJ_HIST_ENTRY entry;
    Proj_InitImportHist(u, &entry, 7, 0);
    // Taken before the steps, so the history shows when the run began, not when it ended.
    entry.opTime = pbase::NowFileTime();
    for (int id : {int(kLastArchive), int(kNewArchive), int(kArchived), int(kPartials)})
        EnableItem(id, false);
    ShowItem(pui::kIdOk, false);
    SetItemText(pui::kIdCancel, "Close");
    log_.clear();
    // Adding nothing still writes the emptied log to the box, which removes the text of an online
    // log viewed earlier.
    AddLog("");
    const std::string failure = RunSteps();
    // A failed run leaves no history entry, even if some files had already been downloaded or
    // imported.
    if (!failure.empty()) {
        FreeEntry(&entry);
        pui::MessageBox(this, failure, "Download", kWarn);
        return;
    }
    entry.flags |= kDownloadRun;
    const char* survey = web_ ? PACKEDSTR::GetStr(web_->notices, 5) : nullptr;
    // The entry's text is the site name, a "|" and the survey text, which is left empty if there
    // is none.
    const std::string source = std::string(site_->name) + "|" + (survey ? survey : "");
    u->ShoStrCpy(&entry.text, source.c_str());
    u->ShoStrCpy(&entry.log, log_.c_str());
    PROJECT* p = Proj_Get();
    PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
    if (!h || Proj_AddImportHist(h, &entry) != 0) {
        FreeEntry(&entry);
        return;
    }
    // The entry is kept by the next save.
    Proj_SetChanged(PROJ_CHG_OTHER);
}

// Replaces the current log text, so the copy button then copies the online log. The fetch takes a
// list in which each name ends with "|", so a base name "demo" outside test mode gives
// "demo_WIP.log|". A fetch error is written into the log instead of a message box.
void CWexDwnldImpDlg::ViewOnlineLog() {
    log_.clear();
    const std::string name =
        std::string(Web_Paths()->baseName) + (status_.mode == 1 ? "_TEST_WIP.log" : "_WIP.log");
    char msg[SVR_MSG_SIZE] = "";
    {
        pui::WaitCursor wait;
        Svr_FetchFiles(&status_, 2, (name + "|").c_str(), &log_, nullptr, msg, sizeof msg);
    }
    if (msg[0]) log_ += std::string("Unable to fetch the log because ") + msg + "\r\n";
    if (FindItem(kLogBox)) SetItemText(kLogBox, log_);
}

// ---- the frame's Wexform import ----

bool Pub_WexformImportDownload(pui::Wnd* frame) {
    // Returns false if the user answers No or there is no single usable survey to offer, and true
    // if the user cancels, the connection object cannot be made, or the dialog has had its turn.
    DOC_LIST* l = Proj_Get() ? App_DocList() : nullptr;
    DOCUMENT* found = nullptr;
    int siteNumber = 0;
    for (int n = 0; l && Proj_NextDoc(l, &n, 1);) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        WEB_SETTINGS* w = Doc_WebSettings(d);
        const int s = SiteNumber(w);
        if (!w || !Proj_GetServerSite(w, s, 1)) continue;
        // A second document with a server site makes the choice ambiguous, so no download is
        // offered.
        if (found) return false;
        found = d;
        siteNumber = s;
    }
    if (!found) return false;
    SERVER_SITE* site = Proj_GetServerSite(Doc_WebSettings(found), siteNumber, 1);
    if (!Site_LoadDefinition(site, 0, nullptr) || !Site_IsCompatible(site)) return false;
    const int answer = pui::MessageBox(
        frame,
        Fmt("Would you like to download the latest data files from the\r\nserver %s before "
            "importing?",
            site->name),
        "Import Wexform", pui::kMbYesNoCancel | pui::kMbIconQuestion);
    if (answer == pui::kIdNo) return false;
    if (answer != pui::kIdYes) return true;
    FTP_CONN* ftp = nullptr;
    if (Inet_NewFtp(&ftp, "Zentriq") != 0 || !ftp) return true;
    {
        // The inner block destroys the dialog, and with it the status that refers to ftp, before
        // the connection is freed below.
        CWexDwnldImpDlg dlg(frame);
        if (dlg.SetUp(found, siteNumber, ftp)) dlg.DoModal();
    }
    Inet_FreeFtp(&ftp);
    return true;
}
