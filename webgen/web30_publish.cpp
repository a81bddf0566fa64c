/*
 * Publishes a survey document as a set of web files: once the base name, folder and addresses pass
 * their text checks, it writes the pages, a config file, a redirect, a notice and a log, and
 * enters the run in the project's export history. One function drives it all, splitting the
 * document into pages and then walking its tiles, closing a page and opening the next where the
 * page number changes. The config file stays open across that walk and gains a part for each page.
 * A RUN object holds the open outputs, the page split and the history strings, so each return
 * after its construction releases them and detaches the document from the settings.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "project/projhist.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "webgen/web30_int.h"
#include "webgen/web_escape.h"
#include "webgen/web_gfx.h"
#include "webgen/web_paths.h"
#include "webgen/web_userfiles.h"

using namespace projutil;
using namespace web30;

namespace {

enum : uint16_t { kSrcPublish = 0x52A7 };

// The sub-folders of a 3.0 publish folder, as the 3.0 wizard makes them.
constexpr const char* kContentDir = "content/";
constexpr const char* kProjectDir = "project/";

const char* const kNotice =
    "<HTML><HEAD><TITLE>\r\nNotice</TITLE></HEAD>\r\n<BODY BGCOLOR=\"#ffffff\">\r\n\r\n"
    "<H1>No survey found</H1>\r\n<P>This directory does not contain an active survey.\r\n"
    "<P>If you expected to find a survey, please check the web address and try again.\r\n\r\n"
    "</BODY>\r\n</HTML>\r\n";

// Digit width for numbers up to count, at least 2 and at most 4: 99 gives 2, 100 gives 3, 1000
// gives 4.
int DigitsFor(int count) {
    return count < 100 ? 2 : count < 1000 ? 3 : 4;
}

// The publish folder as a native folder path ending with its separator.
std::string Folder(const char* text) {
    std::string f = text ? text : "";
    for (char& c : f)
        if (c == '\\') c = '/';
    // An empty folder stays empty, since a lone "/" would turn the paths built on it into root
    // paths. "C:\site" comes out as "C:/site/".
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

// The first name wins: one already set by a writer that was handed errName is more exact than the
// path the caller would add here. This needs errName to be emptied before the first step.
void Name(char* errName, const std::string& path) {
    if (errName && !errName[0]) std::snprintf(errName, WEB30_ERRNAME_SIZE, "%s", path.c_str());
}

struct RUN {
    WEB_SETTINGS* w;
    MORVELL_UTIL* u;
    VSTR* log;
    bool logged = false; // the file notes are in the log
    WEB_OUT* page = nullptr;
    WEB_OUT* cfg = nullptr;
    WEB30_PAGES pages{};
    PROJ_HIST_ENTRY hist{};
    // Runs on success and on failure alike, so it must cope with a run stopped at any point;
    // outputs not yet closed are discarded.
    ~RUN() {
        // After an early return the notes gathered so far still reach the caller's log; the flag
        // stops a finished run from adding them again.
        if (!logged) log->AddStrs(Web_TakeFileNotes().c_str());
        Web_FreeLineBuf();
        WebOut_Discard(&page);
        WebOut_Discard(&cfg);
        // The shared page pointer is cleared before the pages it refers to are freed, or it would
        // be left dangling.
        Web30_SetCurrentPages(nullptr);
        Web30_FreePages(&pages);
        if (hist.text) u->ShoFree(reinterpret_cast<void**>(&hist.text));
        if (hist.log) u->ShoFree(reinterpret_cast<void**>(&hist.log));
        WebSet_SetDoc(w, nullptr);
    }
};

// A failed step: the name, and the result on the stack when the step left
// none there.
int Failed(RUN& run, char* errName, const std::string& path, int rc) {
    Name(errName, path);
    // An error already pending is kept, as it was left nearer the cause. With rc 0 the caller has
    // seen a pending error, and the top of the stack becomes the result, so a failure does not
    // come back as 0.
    if (!Pending(run.u)) Report(run.u, kSrcPublish, uint16_t(rc ? rc : MVERR_CALL_FAILED));
    return rc ? rc : int(TopErr(run.u));
}

void Message(char* msg, int size, const std::string& text) {
    if (msg && size > 0) std::snprintf(msg, size_t(size), "%s", text.c_str());
}

bool HasControl(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    return false;
}

bool StartsNoCase(const std::string& s, const char* head) {
    const size_t n = std::strlen(head);
    return s.size() >= n && MORVELL_UTIL::StrCmpi(s.substr(0, n).c_str(), head) == 0;
}

// The server page's complaints about a URL that a publish cannot take.
bool UrlOk(const std::string& url, const char* label, char* msg, int size) {
    const std::string what = label;
    if (url.empty()) {
        Message(msg, size, "The required " + what + " is empty.  A full URL is required here.");
        return false;
    }
    if (!StartsNoCase(url, "http://") && !StartsNoCase(url, "https://")) {
        Message(msg, size,
                "The " + what +
                    " does not begin with http:// or https://. A full URL is expected here, "
                    "normally beginning with http://www. or https://www. and ending with a type "
                    "like .com or .ca, or when testing starting http://localhost.");
        return false;
    }
    if (url.find(' ') != std::string::npos || HasControl(url)) {
        Message(msg, size, "The " + what + " should not contain any blanks.");
        return false;
    }
    return true;
}

} // namespace

// Returns 1 when the name will do, else 0 with the reason in msg. The tests form one chain, so
// only the first failing rule is reported. Blanks are refused for ASP only: "my poll" passes for
// Perl. The "_TEST" ending is matched by exact case. The length rule counts folder, name and 14
// more characters: with a folder of 200, a name of 46 makes 260 and passes, while 47 fails.
int Web30_CheckBaseName(const char* name, bool asp, bool hosted, const char* folder, char* msg,
                        int msgSize) {
    const std::string base = name ? name : "";
    const char* why = nullptr;
    if (base.empty())
        why = "Base file name is empty.";
    else if (hosted && base.size() >= 5 && base.compare(base.size() - 5, 5, "_TEST") == 0)
        why = "Base file name for Kestrova cannot end in \"_TEST\" because this is used to "
              "distinguish data files between its test and on-line modes.";
    else if (asp && base.find_first_of("/\\. ") != std::string::npos)
        why = "Base file name for ASP cannot contain \\ or / or . characters, or blanks.";
    else if (!asp && base.find_first_of("/\\.") != std::string::npos)
        why = "Base file name for Perl cannot contain \\ or / or . characters.";
    else if (HasControl(base) || base.find_first_of("\"<>%") != std::string::npos)
        why = "Base file name cannot contain quotes, <, >, % or control characters.";
    else if (base.size() + std::strlen(folder ? folder : "") + 14 > 260)
        why = "Base file name plus Local directory combined are too long.";
    if (!why) return 1;
    Message(msg, msgSize, why);
    return 0;
}

// Returns 1 when the texts can be used, else 0 with a message; null settings give 0 and leave msg
// untouched.
int Web30_CheckTexts(const WEB_SETTINGS* w, char* msg, int msgSize) {
    if (!w) return 0;
    const bool asp = Web30_IsAsp(w), hosted = Web30_IsHosted(w);
    if (!Web30_CheckBaseName(Web30_Text(w, 1), asp, hosted, Web30_Text(w, 0), msg, msgSize))
        return 0;
    // A hosted site needs no addresses from the user, so the base name is its only test.
    if (hosted) return 1;
    if (asp) {
        const std::string lib = Web30_Text(w, 13);
        const char* why = nullptr;
        if (lib.empty())
            why = "Required server ASP Library Script Virtual Sub-Directory is empty.";
        else if (lib.find(':') != std::string::npos)
            why = "ASP Library Script Virtual Sub-Directory has a : in it.  It should only be the "
                  "portion below the server web root.";
        else if (HasControl(lib) || lib.find_first_of("\"<>%") != std::string::npos)
            why = "ASP Library Script Virtual Sub-Directory cannot contain quotes, <, >, % or "
                  "control characters.";
        if (why) {
            Message(msg, msgSize, why);
            return 0;
        }
    } else if (!UrlOk(Web30_Text(w, 2), "server Script URL", msg, msgSize)) {
        return 0;
    }
    // Both ASP and Perl sites need the content URL, because the redirect page is built from it.
    return UrlOk(Web30_Text(w, 10), "server Content URL", msg, msgSize) ? 1 : 0;
}

int Web_Publish30(WEB_SETTINGS* w, DOCUMENT* doc, char* errName, VSTR* log) {
    MORVELL_UTIL* u = UtilOf(w);
    PROJ_HIST_ENTRY hist{};
    if (Proj_InitExportHist(u, &hist, 2)) return Leave(u, kSrcPublish);
    if (!w) return Fail(u, kSrcPublish, MVERR_NULL_OBJECT);
    if (!doc || !doc->body || !errName || !log) return Fail(u, kSrcPublish, MVERR_RANGE);
    // A document without tiles is turned away with 3, before anything is written and with no error
    // put on the stack.
    if (doc->body->count < 1) return 3;
    if (!Web30_IsPublishable(w)) return Fail(u, kSrcPublish, MVERR_DATA);
    // The base name becomes the name of every file of the site, and the
    // server's addresses stand in its pages.
    char msg[WEB_MSG_SIZE] = "";
    // A refused text goes into the log and also into errName, which here carries a message and not
    // a file name. This runs before the first file is created, so a refusal leaves the folder as
    // it was.
    if (!Web30_CheckTexts(w, msg, int(sizeof msg))) {
        log->AddStrs("\r\n    ", msg, "\r\n");
        std::snprintf(errName, WEB30_ERRNAME_SIZE, "%s", msg);
        return 1;
    }

    RUN run{w, u, log};
    run.hist = hist;
    // Drops notes left from earlier work, so that the log takes in only those of this run.
    Web_ClearFileNotes();
    uint8_t forwarded[WEB30_QSET_SIZE] = {};
    uint8_t carried[WEB30_QSET_SIZE] = {};
    WebSet_SetDoc(w, doc);
    if (Web30_SplitPages(doc, &run.pages)) return Fail(u, kSrcPublish, MVERR_NO_MEMORY);
    Web30_SetCurrentPages(&run.pages);

    Web_LogHead30(w, log);
    if (Pending(u)) return Leave(u, kSrcPublish);
    QST_STORE* store = Qst_ProjectStore();
    Qst_MakeWebRoleQsts(store);
    if (Pending(u)) return Leave(u, kSrcPublish);
    // Must be empty from here on, since Name fills it only while it is empty.
    errName[0] = 0;
    if (Web_AllocLineBuf(u)) return Leave(u, kSrcPublish);
    const bool asp = Web30_IsAsp(w), hosted = Web30_IsHosted(w);
    const int qd = DigitsFor(Qst_Count(store));
    WebSet_SetDigits(w, qd, DigitsFor(store && store->scales ? store->scales->count : 0),
                     asp ? qd : 0);

    const std::string F = Folder(Web30_Text(w, 0));
    const std::string B = Web30_Text(w, 1);
    // A hosted site is flat: content and project files both go straight into the publish folder.
    const std::string C = hosted ? F : F + kContentDir;
    const std::string P = hosted ? F : F + kProjectDir;

    if (asp) {
        const std::string main = C + B + ".asp";
        if (int rc = Web_WriteMainPage30(w, main.c_str())) return Failed(run, errName, main, rc);
        if (!hosted) {
            const std::string admin = C + B + "_Admin.asp";
            if (int rc = Web_WriteAdminPage30(w, admin.c_str()))
                return Failed(run, errName, admin, rc);
        }
    }
    // In a hosted site this is the same path as the redirect written with page 1, which then
    // replaces it; the notice therefore has to come first.
    const std::string notice = P + "index.htm";
    if (int rc = WriteSmallFile(notice.c_str(), kNotice)) return Failed(run, errName, notice, rc);
    const std::string cfgPath = P + B + ".cfg";
    // Leaves the config file open in run.cfg; the page loop adds to it and the end mark closes it.
    if (int rc = Web_WriteConfigHead30(w, cfgPath.c_str(), &run.cfg, forwarded))
        return Failed(run, errName, cfgPath, rc);
    // A writer can return 0 and still leave an error on the stack, so both are tested here and
    // after the later writers.
    if (Pending(u)) return Failed(run, errName, cfgPath, 0);
    const std::string spacer = std::string(App_GetWebImagesDir()) + "wxspacer.gif";
    if (int rc = u->CopyFileAsNormal(spacer.c_str(), (C + "wxspacer.gif").c_str()))
        return Failed(run, errName, "wxspacer.gif", rc);

    TILE_LIST* list = doc->body;
    const int n = list->count;
    int k = 0;
    std::string pagePath;
    uint64_t firstPageTime = 0;
    // Tiles count from 1, and the extra pass at n + 1 exists only to close the last page. With
    // tiles 1 and 2 on page 1 and tile 3 on page 2, page 1 closes at i = 3 and page 2 at i = 4.
    for (int i = 1; i <= n + 1; ++i) {
        TILE_REF r{};
        if (i <= n) Tile_GetRef(list, &r, i, store);
        // The n + 1 test comes first, so pageOf is not read beyond the last tile. As k rises by
        // one per page, page numbers must run 1, 2, 3 without gaps.
        const bool ends = i == n + 1 || (run.page && run.pages.pageOf[i] != k);
        if (ends && run.page) {
            // 2 marks the last page, even when it is the only one; 0 is a first page with more to
            // follow, and 1 a page in between.
            const int closing = i == n + 1 ? 2 : k >= 2 ? 1 : 0;
            if (int rc = Web_WritePageEnd30(w, run.page, k, closing))
                return Failed(run, errName, pagePath, rc);
            if (int rc = WebOut_Close(&run.page)) return Failed(run, errName, pagePath, rc);
            // Read only after the close, when writing to the file is over.
            if (k == 1) pbase::GetWriteTime(pagePath, firstPageTime);
        }
        if (i == n + 1) break;
        if (!run.page) {
            if (k == 0) {
                // Done once, ahead of the first page. The redirect leads to the main page for ASP
                // and to page 1 otherwise: base name "poll" gives "poll.asp" or "poll_1.htm".
                const std::string redirect = (hosted ? F : C) + "index.htm";
                const std::string text =
                    Fmt("<html>\r\n<head>\r\n<title></title>\r\n<meta http-equiv=\"refresh\" "
                        "content=\"0; URL=%s%s%s\">\r\n</head>\r\n<body></body>\r\n</html>\r\n",
                        Web_UrlAttr(hosted ? "_KV_CONTURL_" : Web30_Text(w, 10)).c_str(),
                        Web_UrlAttr(B).c_str(), asp ? ".asp" : "_1.htm");
                if (int rc = WriteSmallFile(redirect.c_str(), text))
                    return Failed(run, errName, redirect, rc);
                if (int rc = Web_CopyGraphicFiles(doc, C.c_str(), log, errName, nullptr))
                    return Failed(run, errName, C, rc);
                if (Pending(u)) return Failed(run, errName, C, 0);
            }
            ++k;
            pagePath = C + B + Fmt("_%d.%s", k, asp ? "asp" : "htm");
            if (int rc = WebOut_Open(pagePath.c_str(), &run.page))
                return Failed(run, errName, pagePath, rc);
            if (int rc = Web_WritePageHead30(w, run.page, carried, k))
                return Failed(run, errName, pagePath, rc);
            if (Pending(u)) return Failed(run, errName, pagePath, 0);
            if (int rc = Web_WriteConfigPage30(w, run.cfg, k, log, forwarded))
                return Failed(run, errName, cfgPath, rc);
            if (Pending(u)) return Failed(run, errName, cfgPath, 0);
        }
        // Takes i by address, so the writer can move it past tiles it has dealt with; the loop
        // then steps on from there.
        if (int rc = Web_WriteTiles30(w, run.page, list, &i, forwarded, carried, errName))
            return Failed(run, errName, pagePath, rc);
        if (Pending(u)) return Failed(run, errName, pagePath, 0);
    }
    if (int rc = Put(run.cfg, "\r\nEndCfg\r\n")) return Failed(run, errName, cfgPath, rc);
    if (int rc = WebOut_Close(&run.cfg)) return Failed(run, errName, cfgPath, rc);

    // The notes must be in the log before its text is copied into the history entry below.
    log->AddStrs(Web_TakeFileNotes().c_str());
    run.logged = true;

    // The history entry: page 1's time, the project file's time, where it
    // went and the log.
    run.hist.opTime = firstPageTime;
    run.hist.secondTime = logtext::ProjectSaved().time;
    u->ShoStrCpy(&run.hist.text, (F + B).c_str());
    const char* text = log->GetTxt(0);
    u->ShoStrCpy(&run.hist.log, text ? text : "");
    if (Pending(u)) return Leave(u, kSrcPublish);
    if (PROJ_HISTORY* h = Proj_Get() ? Proj_History(Proj_Get()) : nullptr) {
        if (Proj_AddExportHist(h, &run.hist)) return Leave(u, kSrcPublish);
        // The history now holds the two strings, so they are cleared here to keep the destructor
        // from freeing them. If the project has no history, they stay set and are freed there.
        run.hist.text = run.hist.log = nullptr;
    }

    const std::string logPath = F + "publish_log.txt";
    text = log->GetTxt(0);
    // A log file that cannot be written does not fail the publish, as the site is already
    // complete. The warning reaches the caller's log but not the history entry, whose copy was
    // taken earlier.
    if (WriteSmallFile(logPath.c_str(), text ? text : ""))
        log->AddStrs("\r\n\r\nWARNING: Unable to write log as ", logPath.c_str(), "\r\n");
    return Leave(u, kSrcPublish);
}
