/*
 * Builds the opening part of a publish log: where the survey was published, its server settings
 * and URLs, and its login rules, buttons, messages and online reports. Small helpers each turn one
 * part of the settings into finished text, with missing strings shown as blanks.
 * Web_WritePublishLogHead31 gathers those texts in order and touches the log after the last one is
 * built. Paths, URLs and the base name come from the shared publish state of Web_Paths(), so that
 * state must be filled in first. Two further functions produce advisory notes as plain strings,
 * empty when there is nothing to say.
 */
#include "webgen/web_publog.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/timeutil.h"
#include "project/docaccess.h"
#include "project/newdoc.h"
#include "project/projutil.h"
#include "project/webrpt_help.h"
#include "publish/sites_def.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "webgen/web_cfgint.h"
#include "webgen/web_config.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"
#include "webgen/web_qnames.h"

using namespace projutil;
using namespace webcfg;
using webq::Fmt;
using webq::UtilOf;

namespace {

enum : uint16_t { kSrcLogHead = 0xD114 };
// kLabelMax leaves out the terminating null, so label buffers need one byte more. The goto buffer
// is also one byte larger, but there the full size is passed.
enum : int { kLabelMax = 100, kGotoMax = 10000 };

// Shown wherever a password would stand.
constexpr const char* kMask = "********";

// Turns a null list or a missing entry into "", so callers can join the result to a std::string,
// where a null pointer would be undefined behaviour.
const char* Text(const PACKEDSTR* list, int n) {
    const char* s = list ? PACKEDSTR::GetStr(list, n) : nullptr;
    return s ? s : "";
}

// The login itself must not be null; a missing description alone is tolerated.
const char* NameOf(const LOGIN_REC* l) {
    return l->description ? l->description : "";
}

// The survey address: the content URL, or for the hosting service its web
// address followed by the assigned folder.
std::string SurveyAddress(const SERVER_SITE* site, bool hosted) {
    // Callers append page names directly to the result, so contentUrl has to bring its own
    // trailing slash.
    if (!hosted) return Web_Paths()->contentUrl;
    std::string host = Site_HostingWebHost();
    // Avoids a doubled slash: host "h" and host "h/" with folder "f" both give "h/f/".
    if (!host.empty() && host.back() != '/') host += '/';
    return host + Text(site ? site->settings : nullptr, 2) + "/";
}

// Joins the captions in the order given, as in "A, B, C" plus a line end. The comma depends on
// text already being there, so an empty first caption leaves no leading comma, while an empty
// later one still shows its comma.
std::string Captions(const WEB_SETTINGS* w, std::initializer_list<int> numbers) {
    std::string s;
    for (int n : numbers)
        s += (s.empty() ? "" : ", ") + std::string(Caption(w, n));
    return s + "\r\n";
}

std::string PasswordTest(WEB_SETTINGS* w) {
    std::string s = "\r\nPASSWORD ACCESS TEST:\r\n\r\n";
    int qsts[3] = {};
    const LOGIN_REC* l = w->login;
    // The heading is already in s, so a survey without login questions or login record still gets
    // the section, with "None" under it.
    if (!Doc_GetLoginQsts(w, qsts) || !l) return s + "   None\r\n";
    static const char* const kRoles[] = {
        "    Fixed password question Q%d: ", "    Respondent ID question Q%d: ",
        "    Respondent \"name\" question Q%d: "};
    QST_STORE* store = Qst_ProjectStore();
    for (int i = 0; i < 3; ++i) {
        // The position in qsts decides the role, so kRoles must keep the same order. Zero or less
        // means that the role has no question.
        if (qsts[i] <= 0) continue;
        // Cleared on each pass, so a question that isn't found prints an empty label rather than
        // the previous one.
        char label[kLabelMax + 1] = "";
        if (const QST_RCD* r = Qst_Get(store, qsts[i])) Qst_GetRptLabelAnsi(r, label, kLabelMax);
        s += Fmt(kRoles[i], qsts[i]) + label + "\r\n";
    }
    const int m = Method(l);
    const char* once = (w->flagsA & WEB_A_REUSE_CODES) ? "" : "one-time-use ";
    const char* value = Login_GetPwdValue(l);
    // Methods 5 to 7 name a file after the publish base: base "abc" without code reuse gives "On
    // dynamic one-time-use file abc.pin". For 3 and 4 the stored value is itself the file name and
    // is printed. For the rest it is the password, so the mask stands in, or a blank if none is
    // set.
    if (m >= 5 && m <= 7)
        s += Fmt("       On dynamic %sfile ", once) + Web_Paths()->baseName + ".pin\r\n";
    else if (m == 3 || m == 4)
        s += Fmt("       On static %sfile ", once) + (value ? value : "") + "\r\n";
    else
        s += Fmt("       On the %s fixed value = ",
                 (Login_GetPwdFlags(l) & PWD_NO_CASE) ? "non-case-sensitive" : "case-sensitive") +
             (value && *value ? kMask : "") + "\r\n";
    if (l->flags & LOGIN_SHOW_CODE) s += "       Show typing rather than ***\r\n";
    return s;
}

std::string Messages(const WEB_SETTINGS* w) {
    std::string s = "\r\nMESSAGES:\r\n\r\n";
    const auto line = [&](const char* caption, int n) {
        s += std::string(caption) + Notice(w, n) + "\r\n\r\n";
    };
    int qsts[3] = {};
    // The return value alone matters here; the question numbers are not used.
    if (Doc_GetLoginQsts(w, qsts)) {
        line("   Login Code Invalid: ", 6);
        // With reusable codes a respondent ID is never used up, so this message is left out.
        if (!(w->flagsA & WEB_A_REUSE_CODES)) line("   One-time Respondent ID Used: ", 7);
    }
    line("   Answer Errors Found: ", 8);
    line("   System/Configuration Error: ", 9);
    if (w->flagsA & (1u << 28))
        s += "   Pause Page Disabled\r\n\r\n";
    else
        line("   Pause Page: ", 15);
    line("   Welcome back: ", 17);
    line("   IDs survey completed: ", 19);
    line("   IDs survey expired: ", 23);
    line("   Returning page: ", 24);
    return s;
}

std::string ReportsOnline(const WEB_SETTINGS* w) {
    std::string s;
    int cursor = 0;
    WEB_RPT* r = nullptr;
    while (Doc_NextWebRpt(w, &cursor, 0, &r)) {
        // Two different kinds are in play: the low three bits of flags give the report type, while
        // r->kind is a one-based login number. An r->kind of 2 picks rptLogins[1], and 0 means no
        // login.
        const int kind = int(r->flags & 7);
        const LOGIN_REC* l =
            r->kind >= 1 && r->kind <= WEB_RPT_LOGINS ? w->rptLogins[r->kind - 1] : nullptr;
        if (kind < 1 || kind > 3 || !l) continue;
        // The heading waits for the first report that qualifies, so a survey with none returns an
        // empty string.
        if (s.empty()) s = "REPORTS ONLINE:\r\n\r\n";
        s += Fmt("   %s is an %s using login page %s\r\n", r->name ? r->name : "",
                 kind == 1   ? "Instant Report"
                 : kind == 2 ? "Activity Log"
                             : "Zentriq Report",
                 NameOf(l));
    }
    return s.empty() ? s : s + "\r\n";
}

} // namespace

// Checks both starter texts, first with thanks 0, then 1; page 0 means that text needs no note.
// The quotation stops at the first carriage return, so "Hello\r\nMore" is quoted as "Hello".
std::string Web_StarterTextNote(const DOCUMENT* d) {
    std::string s;
    for (int thanks = 0; thanks < 2; ++thanks) {
        const int page = Doc_StarterTextPage(d, thanks);
        if (!page) continue;
        const char* text = Doc_StarterText(thanks);
        s += Fmt("   Page %d still reads \"%.*s\": put in the survey's own words before "
                 "respondents see it.\r\n",
                 page, int(std::strcspn(text, "\r")), text);
    }
    return s;
}

// Null settings count as method 0. Methods 2 to 7 produce the note; other values return an empty
// string.
std::string Web_LoginNote30(const WEB_SETTINGS* w) {
    const int m = w ? Method(w->login) : 0;
    if (m < 2 || m > 7) return "";
    return Fmt("The survey's respondent login, \"%s\", is part of the Wexform 3.1 format only: "
               "a 3.0 site has no such login.",
               MethodText(m));
}

int Web_WritePublishLogHead31(WEB_SETTINGS* w, VSTR* log, const SERVER_SITE* site) {
    // Fetched before w is tested, because reporting null settings needs it too.
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcLogHead)) return TopErr(u);
    if (!w) return Fail(u, kSrcLogHead, MVERR_NULL_OBJECT);
    if (!log) return Fail(u, kSrcLogHead, MVERR_NULL_ARG);
    const DOCUMENT* doc = WebSet_Doc(w);
    const PUBLISH_PATHS* p = Web_Paths();
    const bool hosted = IsHosted(site);
    // The two lists number their entries separately: entry 2 of project is the assigned folder,
    // while the URLs and folders below come from server. Without a site both are null and print as
    // blanks.
    const PACKEDSTR* server = site ? site->definition : nullptr;
    const PACKEDSTR* project = site ? site->settings : nullptr;
    const std::string base = p->baseName;
    // Text is held here because formatting a goto URL can still fail; the log then has no
    // half-written head.
    std::vector<std::string> parts;
    const auto add = [&](const std::string& text) { parts.push_back(text); };

    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    char when[64] = "";
    const uint64_t now = pbase::NowFileTime();
    // Splits the 64-bit time into low and high halves, in that order: 0x0000000200000001 becomes 1
    // and 2.
    const MV_FILETIME ft{uint32_t(now), uint32_t(now >> 32)};
    FmtFileTime(&ft, 1, when);
    add(Fmt("Log of Wexform publish of %d: %s\r\n   Published to %s\r\n", doc ? int(doc->owner) : 0,
            doc && doc->name ? doc->name : "", p->publishFolder));
    add(std::string("   From project ") + (path ? path : "") + "\r\n");
    add(std::string("   On ") + when + "\r\n");
    if (hosted)
        add("   Script support provided by Kestrova service.\r\n");
    else
        add(std::string("   Scripting language: ASP 2.0+ and VB Script 5.0+.\r\n   Requires ") +
            SITE_PROGRAM_REVISION + " Wexform libraries and .dll installed on server.\r\n");
    add(std::string("\r\n   Survey Name: ") + Notice(w, 5) + "\r\n");
    add(Web_StarterTextNote(doc));

    const int access = site ? int(site->flags & SITE_ACCESS_MASK) : 0;
    add(std::string("\r\nWEB SERVER SETUP: ") + (site ? site->name : "") + "\r\n\r\n   " +
        (access == SITE_LOCAL    ? "Server is on this computer or LAN connected"
         : access == SITE_FTP    ? "Remote server, FTP connected"
         : access == SITE_HOSTED ? "Kestrova server"
                                 : "") +
        "\r\n");
    if (!hosted)
        add(std::string("   Web site URL for respondents: ") + Text(server, 3) +
            "\r\n      Sub-URL for survey contents: " + Text(server, 5) +
            "\r\n      Sub-URL for script library: " + Text(server, 6) +
            "\r\n\r\n      Survey content folder for scripts: " + Text(server, 7) +
            "\r\n      Project data folder for scripts: " + Text(server, 8) +
            "\r\n\r\n      Survey content file upload destination: " + Text(server, 9) +
            "\r\n      Project data file upload destination: " + Text(server, 10) + "\r\n");

    add("\r\nPROJECT'S SERVER SETTINGS:\r\n\r\n   Base Filename: " + base + "\r\n");
    if (hosted) {
        add(std::string("   Assigned Kestrova folder: ") + Text(project, 2) + "\r\n");
    } else {
        add(std::string("   Library Virtual sub-URL: ") + p->libraryUrl + "\r\n");
        add(std::string("   Survey Content Sub-directory: ") + Text(server, 7) +
            "\r\n   Project Data Sub-directory: " + Text(server, 8) + "\r\n");
    }
    add("\r\nPROJECT CONTROL PANEL URL:\r\n");
    if (hosted)
        add("\r\n   " + Site_HostingControlPanel() + "\r\n");
    else
        add(std::string("\r\n   Project Control Panel Password: ") + kMask + "\r\n   " +
            p->contentUrl + base + "-cp.asp\r\n");

    const std::string a = SurveyAddress(site, hosted);
    add("\r\nSURVEY AND REPORT URLs:\r\n\r\n   Survey is\r\n      " + a + "\r\n");
    // Bits 12 to 14 of flagsB: 0 is no embedded launch, 1 optional, anything else is logged as the
    // sole way in.
    const int launch = int((w->flagsB >> 12) & 7);
    if (launch) add("   Embedded launch base is\r\n      " + a + base + ".asp?P1=EL0&\r\n");
    int cursor = 0;
    LOGIN_REC* rl = nullptr;
    while (Doc_NextRptLogin(w, &cursor, &rl))
        add(std::string("   Report login \"") + NameOf(rl) + "\" is\r\n      " + a +
            (rl->name ? rl->name : "") + ".asp\r\n");
    if (hosted) add("\r\n         (note: your Kestrova account may use https: instead)\r\n");

    const int m = Method(w->login);
    add(std::string("\r\nRESPONDENT MANAGEMENT:\r\n\r\n   ") +
        (m == 0 ? "<pick a scenario>" : MethodText(m)) + "\r\n");
    // Bits 26 to 28 of flagsB. Values other than 1 and 3, including an unset 0, are reported as a
    // window with a menu bar.
    const int popup = int((w->flagsB >> 26) & 7);
    add(std::string("   Popup_Window = ") +
        (popup == 1   ? "No"
         : popup == 3 ? "Yes, without menu bar"
                      : "Yes, with menu bar") +
        "\r\n");
    add(std::string("   Cookie ") +
        ((w->flagsA & (1u << 27)) ? "enabled for respondent return if available." : "disabled.") +
        "\r\n");
    // Needs a launch mode as well as 1 in bits 16 and 17. With flagsB 0x00011000 the line reads
    // "OPTIONAL, FILE, LOGIN_AT_EL,". The goto loop below can also set it.
    bool byFile = launch && ((w->flagsB >> 16) & 3) == 1;
    if (launch) {
        std::string s = std::string("   Embedded Launch: ") +
                        (launch == 1 ? "OPTIONAL," : "ONLY,") + (byFile ? " FILE," : " URL,") +
                        ((w->flagsB & (1u << 29)) ? " LOGIN_AT_P1," : " LOGIN_AT_EL,");
        for (const LAUNCH_FIELD& f : LaunchFields(w))
            s += f.kind == 1   ? Fmt("Q%d=Opt,", f.q)
                 : f.kind == 2 ? Fmt("Q%d=Rqd,", f.q)
                               : Fmt("Q%d=%s,", f.q, f.text.c_str());
        add(s + "\r\n");
    } else {
        add("   Embedded Launch: None\r\n");
    }
    static const char* const kGotos[] = {"   Complete Goto: ", "   Incomplete Goto: "};
    for (int which = 0; which < 2; ++which) {
        // A new zeroed buffer for each pass, so the emptiness test below can't see the previous
        // URL.
        std::vector<char> v(kGotoMax + 1);
        if (Web_FormatGotoUrl(w, v.data(), int(v.size()), which, 1)) return Leave(u, kSrcLogHead);
        // An empty goto is skipped before its kind is looked at, so it can't bring in the
        // operations folder line.
        if (!v[0]) continue;
        byFile = byFile || GotoKind(w, which) == 1;
        add(std::string(kGotos[which]) + v.data() + "\r\n");
    }
    if (byFile)
        add(std::string("   Embedded Operations Folder: ") + p->projectScriptFolder +
            "Embedded\"\r\n");

    add(PasswordTest(w));
    add("\r\nBUTTON BAR:\r\n\r\n   Start Page Buttons: " + Captions(w, {0, 1}) +
        "   Middle Page Buttons: " + Captions(w, {2, 3, 4}) + "   Finish Page Buttons: " +
        Captions(w, {6, 7, 8}) + "   Pause Page Button: " + Captions(w, {9}) +
        "   Returning Page Buttons: " + Captions(w, {10, 11}));
    add(Messages(w));
    if (App_HasHostingExt())
        add(std::string("BRAMWICK EXTENSIONS:\r\n\r\n   Project Manager:") + Notice(w, 20) +
            "\r\n");
    add(ReportsOnline(w));
    // Closes the head with a bare heading, so this part must stay last for file entries to follow
    // it.
    add("CONTENT FILES:\r\n\r\n");

    for (const std::string& s : parts) {
        Log(log, s);
        // Log's outcome is seen through the pending error, so it is checked after each part; parts
        // written before a failure remain in the log.
        if (Pending(u)) return Leave(u, kSrcLogHead);
    }
    return Leave(u, kSrcLogHead);
}
