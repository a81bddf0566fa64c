/*
 * Talks to a publishing site's server about one project: it reads the status, lists and fetches
 * data, backup and log files, checks the target before an upload, archives on-line data and shows
 * the server's clock. Web paths must be prepared first, since local folders and the script
 * addresses of own servers come from Web_Paths(); Svr_ReadStatus does this itself. It also opens
 * the script connection and sets the cut-off time, both kept in SERVER_STATUS. Svr_ListFiles
 * filters by that time, and the names it gathers suit Svr_FetchFiles. A text in a msg buffer marks
 * a failure and stops the steps after it.
 */
#include "publish/svr_status.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "platform/ui/system.h"
#include "platform/ui/ui.h"
#include "project/project.h"
#include "project/projutil.h"
#include "publish/sites_def.h"
#include "questionnaire/calendar.h"
#include "util/packedstr.h"
#include "webgen/web_paths.h"

using namespace projutil;
using logtext::Fmt;

namespace {

// Codes handed to Leave, one for each of the four functions here that finish with it.
enum : uint16_t {
    kSrcPreUpload = 0xD192,
    kSrcHasArchivable = 0xD208,
    kSrcArchive = 0xD209,
    kSrcOffset = 0xD20A,
};

// Only a suffix: the project's base name goes in front, so each project has its own download
// script. The two scripts below have fixed names.
constexpr char kDownloadScript[] = "-zq-download.asp";
constexpr char kTimeScript[] = "svr-local-to-utc.asp";
constexpr char kPreUploadScript[] = "kv-pre-upload.asp";
// Indexed by the server's "AutoArchiveDay", 0 for daily and 1 to 7 from Sunday. The longest text,
// "on Wednesday", takes 13 of the 14 bytes with its final zero.
constexpr char kDayTexts[8][14] = {"Daily",        "on Sunday",   "on Monday", "on Tuesday",
                                   "on Wednesday", "on Thursday", "on Friday", "on Saturday"};
// Indexed by the kind of Svr_ListFiles. The word with "_files" after it is the request sent to the
// script, so these are part of the exchange with the server as well as of the messages.
constexpr const char* kKindWords[3] = {"project", "data", "backup"};

// Prefers the registered object and falls back to the application's own.
MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered() ? MORVELL_UTIL::Registered() : App_GetUtil();
}

// Formats into a fixed buffer, cutting off what does not fit. A null buffer or a size below 1 is
// ignored, so callers that want no message may pass nullptr and 0. The buffer must not be among
// the arguments, as vsnprintf does not allow overlap.
void Put(char* out, int size, const char* fmt, ...) {
    if (!out || size < 1) return;
    va_list a;
    va_start(a, fmt);
    std::vsnprintf(out, size_t(size), fmt, a);
    va_end(a);
}

// Overwrites the characters before the length is dropped, because clear() alone need not touch
// them. Used for local copies of passwords.
void Wipe(std::string& s) {
    s.assign(s.size(), '\0');
    s.clear();
}

// The access kind sits in some bits of the flags. A null site gives 0.
uint32_t Access(const SERVER_SITE* s) {
    return s ? s->flags & SITE_ACCESS_MASK : 0;
}

// Turns a missing list entry into "", so results can be compared and joined without a null test.
const char* Text(const PACKEDSTR* list, int n) {
    const char* t = PACKEDSTR::GetStr(list, n);
    return t ? t : "";
}

// Looks up one value of the script's last answer. The "=" is added here, so keys are passed
// without it.
std::string Value(SCRIPT_CONN* c, const char* key) {
    char out[INET_VALUE_SIZE];
    std::string k = std::string(key) + "=";
    Inet_AnswerValue(c, k.c_str(), out);
    return out;
}

// Looks at the first letter only: "True", "true" and "T" count as yes, while an empty value or "1"
// counts as no.
bool IsTrue(const std::string& v) {
    return !v.empty() && (v[0] == 'T' || v[0] == 't');
}

// Takes the 2xx and 3xx codes as success. A status of 0 fails as well as 404 or 500.
bool GoodStatus(int status) {
    return status >= 200 && status < 400;
}

// Copies with a final zero and cuts at size - 1 characters.
void CopyText(char* out, size_t size, const std::string& v) {
    std::snprintf(out, size, "%s", v.c_str());
}

// A 14-character answer value, else the zeros.
void Stamp(char* out, const std::string& v) {
    CopyText(out, SVR_STAMP_SIZE, v.size() == 14 ? v : std::string(14, '0'));
}

// Joins the two halves of a file time into one count of 100-nanosecond units, so it can be used in
// arithmetic. FromTicks is the reverse.
uint64_t Ticks(const MV_FILETIME& t) {
    return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}
MV_FILETIME FromTicks(uint64_t t) {
    return MV_FILETIME{uint32_t(t), uint32_t(t >> 32)};
}

// Days from 1601-01-01 of a proleptic Gregorian date.
int64_t DaysFrom1601(int y, int m, int d) {
    // January and February are counted as months 10 and 11 of the year before. A leap day then
    // falls at the very end of the counted year and needs no special case.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March, which is 0. For 1 January this is (153 * 10 + 2) / 5 +
    // 1 - 1 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1601-01-01, era is 4, yoe 0 and doe 306, so this gives 584388 + 306 - 719468 = -134774.
    // The shift in the next line brings that to day 0.
    const int64_t fromEpoch = era * 146097 + doe - 719468; // days from 1970-01-01
    return fromEpoch + 134774;                             // 1601-01-01 to 1970-01-01
}

// Reads exactly n digits. Any other character gives -1, which lets the caller tell a bad field
// from a real 0. There is no overflow test, so n has to stay small; the callers use 2 and 4.
int Digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Where the site's script lives: the content address of an own server, the
// web host and hosting folder of the hosting service.
std::string HostingBase(const SERVER_SITE* site) {
    // A host set without a scheme gets https. Final slashes are then cut so that exactly one
    // stands between host and folder.
    std::string host = Site_HostingWebHost();
    if (strncasecmp(host.c_str(), "http", 4) != 0) host = "https://" + host;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/" + Text(site->settings, SITE_UPLOAD_FOLDER) + "/";
}

// HostingBase does not test for an empty folder, so Svr_ScriptAddress and the pre-upload check ask
// this first.
bool HostingFolderSet(const SERVER_SITE* site) {
    return *Text(site->settings, SITE_UPLOAD_FOLDER) != 0;
}

// Finds the settings section by the site's name. The result is empty for a null site, a site
// without a name, or a name that no definition has.
std::string SiteSection(const SERVER_SITE* site) {
    char section[SITE_SECTION_SIZE] = "";
    if (site && site->name[0]) Site_FindByName(site->name, section);
    return section;
}

// Opens a script of the site: the address or the failure in fail.
bool OpenScript(const SERVER_SITE* site, const std::string& address, SCRIPT_CONN** holder,
                pui::Wnd* owner, char* fail, int failSize) {
    // The agent name is the product name when there is one. The utility object may be null here.
    MORVELL_UTIL* u = U();
    const char* agent = u && u->m_szProduct[0] ? u->m_szProduct : "Zentriq";
    const int rc = Inet_OpenScript(holder, agent, address.c_str(), fail, failSize);
    // Any text in fail counts as a failure, so callers pass it in empty. The function can also
    // return false with fail still empty, when no connection object came back; callers that report
    // must cover both cases.
    if (rc != 0 || fail[0]) return false;
    Inet_ScriptBindSite(*holder, SiteSection(site).c_str(), owner);
    return *holder != nullptr;
}

// Adds a final "/" where one is lacking. An empty path stays empty, so it does not turn into the
// root folder.
std::string FolderOf(const std::string& path) {
    return path.empty() || path.back() == '/' ? path : path + "/";
}

// The local copy's last-write time (a WIP file's own time), zero without
// one.
MV_FILETIME LocalTime(const std::string& path) {
    uint64_t t = 0;
    if (!pbase::GetWriteTime(path, t)) t = 0;
    return FromTicks(t);
}

} // namespace

// ---- names and stamps ----

bool Pub_CivilToFileTime(int year, int month, int day, int hour, int minute, int second,
                         MV_FILETIME* out) {
    // The result is cleared first, so every refusal leaves a zero time behind. The lower limit of
    // 1601 keeps the day count from going negative before it is cast to unsigned.
    if (out) *out = MV_FILETIME{0, 0};
    if (year < 1601 || year > 2199) return false;
    DATETIME_ANS v{};
    // These two calls reject impossible dates and times. The day arithmetic below would accept
    // them without complaint.
    if (!Scale_SetDate(&v, day, month, year)) return false;
    if (!Scale_SetTime(&v, hour, minute, second, 0, 0)) return false;
    const int64_t days = DaysFrom1601(year, month, day);
    const uint64_t secs =
        uint64_t(days) * 86400 + uint64_t(hour) * 3600 + uint64_t(minute) * 60 + uint64_t(second);
    // File times count units of 100 nanoseconds, 10,000,000 to the second. 1601-01-02 00:00:00 is
    // 86400 seconds and so 864,000,000,000 units. No time zone is applied.
    if (out) *out = FromTicks(secs * 10000000ull);
    return true;
}

// Needs exactly 14 digits, year first. Anything else gives the zero time, and so does the all-zero
// stamp used for a missing value, because year 0 is out of range. As a cut-off, zero lets every
// dated file through.
MV_FILETIME Pub_StampToFileTime(const char* text) {
    MV_FILETIME t{0, 0};
    if (!text || std::strlen(text) != 14) return t;
    for (int i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9') return t;
    int y, mo, d, h, mi, s;
    Svr_SplitStamp14(text, &y, &mo, &d, &h, &mi, &s);
    Pub_CivilToFileTime(y, mo, d, h, mi, s, &t);
    return t;
}

// Cuts the text by fixed widths: "20240229134500" gives 2024, 2, 29, 13, 45 and 0. Text after the
// first 14 characters is ignored, and null or shorter text gives six zeros. Digits and ranges are
// not checked here, and an unwanted part may be passed as nullptr.
void Svr_SplitStamp14(const char* text, int* year, int* month, int* day, int* hour, int* minute,
                      int* second) {
    int v[6] = {};
    if (text && std::strlen(text) >= 14) {
        const int widths[6] = {4, 2, 2, 2, 2, 2};
        const char* p = text;
        for (int i = 0; i < 6; ++i) {
            v[i] = std::atoi(std::string(p, size_t(widths[i])).c_str());
            p += widths[i];
        }
    }
    int* outs[6] = {year, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i)
        if (outs[i]) *outs[i] = v[i];
}

// Takes a file name apart from its end. "Poll_TEST_20240131_235959.sdh" gives the base name
// "Poll", test 1, the stamp "20240131_235959", its time and the extension "sdh". Returns 1 for a
// valid name. baseName and ext need 261 bytes and stamp 16; baseName and stamp are required, the
// other results may be null.
int Pub_ParseDataFileName(const char* name, char* baseName, int* test, int* partials, int* wip,
                          int* backup, char* stamp, MV_FILETIME* time, char* ext) {
    int marks[4] = {};
    if (baseName) baseName[0] = 0;
    if (stamp) stamp[0] = 0;
    if (time) *time = MV_FILETIME{0, 0};
    if (ext) ext[0] = 0;
    // Every exit goes through this, so the marks found so far are handed out even when the name is
    // refused.
    auto handOut = [&](int result) {
        int* outs[4] = {test, partials, wip, backup};
        for (int i = 0; i < 4; ++i)
            if (outs[i]) *outs[i] = marks[i];
        return result;
    };
    if (!name || !*name || !baseName || !stamp) return handOut(0);
    std::string n = name;
    const size_t a = n.find_first_not_of(' ');
    n = a == std::string::npos ? std::string() : n.substr(a, n.find_last_not_of(' ') - a + 1);
    std::string extension;
    auto cutExtension = [&] {
        const size_t dot = n.rfind('.');
        if (dot == std::string::npos) return;
        extension = n.substr(dot + 1);
        n.erase(dot);
    };
    cutExtension();
    // "bak" is a wrapper around the real extension: "x.sdh.bak" sets the backup mark and then
    // gives "sdh".
    if (strcasecmp(extension.c_str(), "bak") == 0) {
        marks[3] = 1;
        extension.clear();
        cutExtension();
    }
    if (ext) CopyText(ext, 261, extension);
    std::string stampText;
    size_t u = n.rfind('_');
    // A name ending in "_WIP" has no stamp, so the date parts are not looked for.
    if (u != std::string::npos && strcasecmp(n.c_str() + u, "_WIP") == 0) {
        marks[2] = 1;
        n.erase(u);
    } else {
        // The time part is "_" and six characters, 7 in all, and the date part before it "_" and
        // eight, 9 in all. Whether these are digits is checked further down.
        if (u == std::string::npos || n.size() - u != 7) return handOut(0);
        const size_t u2 = u == 0 ? std::string::npos : n.rfind('_', u - 1);
        if (u2 == std::string::npos || u - u2 != 9) return handOut(0);
        stampText = n.substr(u2 + 1, 8) + "_" + n.substr(u + 1, 6);
        n.erase(u2);
    }
    // Two rounds, because both marks may be present, in either order. The first ending that is
    // neither mark stops the search and stays part of the base name.
    for (int round = 0; round < 2; ++round) {
        u = n.rfind('_');
        if (u == std::string::npos) break;
        if (strcasecmp(n.c_str() + u, "_TEST") == 0)
            marks[0] = 1;
        else if (strcasecmp(n.c_str() + u, "_PARTIALS") == 0)
            marks[1] = 1;
        else
            break;
        n.erase(u);
    }
    // A name made up only of marks and a stamp has no project to belong to.
    if (n.empty()) return handOut(0);
    CopyText(baseName, 261, n);
    // A work-in-progress name is valid with an empty stamp and a zero time. The caller has to
    // supply a time, as Svr_ListFiles does.
    if (marks[2]) return handOut(1);
    CopyText(stamp, 16, stampText);
    const char* s = stampText.c_str();
    const int y = Digits(s, 4), mo = Digits(s + 4, 2), d = Digits(s + 6, 2);
    const int h = Digits(s + 9, 2), mi = Digits(s + 11, 2), sec = Digits(s + 13, 2);
    // Digits gives -1 for a field that is not a number. When the stamp is refused here or below,
    // baseName and stamp are already filled, so callers must go by the result.
    if (y < 1600 || y > 2199 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0) return handOut(0);
    MV_FILETIME t;
    if (!Pub_CivilToFileTime(y, mo, d, h, mi, sec, &t)) return handOut(0);
    if (time) *time = t;
    return handOut(1);
}

// Splits a list such as "a.sdh||b.sdh|" into its names. Empty parts are dropped, so the final bar
// that Svr_ListFiles writes adds no name.
std::vector<std::string> Svr_BarNames(const std::string& list) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < list.size()) {
        size_t bar = list.find('|', at);
        if (bar == std::string::npos) bar = list.size();
        if (bar > at) names.push_back(list.substr(at, bar - at));
        at = bar + 1;
    }
    return names;
}

// ---- the status record ----

void Pub_CloseStatusScript(SERVER_STATUS* st) {
    if (st && st->script) Inet_CloseScript(&st->script);
}

// The script is closed before the record is zeroed, or its only pointer would be lost. The site,
// web and FTP pointers are zeroed too, without being freed, so the caller must set them again
// before the next use.
void Pub_ClearServerStatus(SERVER_STATUS* st) {
    if (!st) return;
    Pub_CloseStatusScript(st);
    std::memset(st, 0, sizeof *st);
}

// Gives the address of a script and, when asked, the password that goes with it. For an own server
// both come from Web_Paths(), which must already be prepared for this site. Returns false for a
// null site or a hosting folder that is not set.
bool Svr_ScriptAddress(const SERVER_SITE* site, const char* script, std::string* address,
                       std::string* password, char* msg, int msgSize) {
    address->clear();
    if (password) Wipe(*password);
    if (!site) return false;
    if (Access(site) == SITE_HOSTED) {
        if (!HostingFolderSet(site)) {
            Put(msg, msgSize, "Kestrova folder not set");
            return false;
        }
        *address = HostingBase(site) + script;
        // The hosting service gets the definition's password with a bar after it, while an own
        // server gets the admin password as it is.
        if (password) *password = Site_DefinitionPassword(site) + "|";
        return true;
    }
    *address = std::string(Web_Paths()->contentUrl) + script;
    if (password) *password = Web_Paths()->adminPassword;
    return true;
}

// Fills the record from the server and returns 1, or returns 0 after a failure. The caller sets
// site and web beforehand. On success the script stays open in st for the list and fetch calls,
// and belongs to the record until Pub_CloseStatusScript or Pub_ClearServerStatus.
int Svr_ReadStatus(SERVER_STATUS* st, pui::Wnd* parent) {
    if (!st) return 0;
    MORVELL_UTIL* u = U();
    // All results get defaults first, so a failure at any later step leaves no values of an
    // earlier reading.
    std::strcpy(st->cfgRev, "000");
    st->newCfg = st->archived = st->hasArchivable = st->closedFromTest = 0;
    Stamp(st->archivedLocal, "");
    Stamp(st->archivedUtc, "");
    Stamp(st->switchedLocal, "");
    Stamp(st->switchedUtc, "");
    std::strcpy(st->autoArchive, "disabled");
    st->mode = 0;
    st->localToUtcMin = 0;
    st->completions[0] = st->completions[1] = st->completions[2] = st->completionsSum = 0;
    st->lastDownload = st->lastLocalImport = nullptr;
    st->cutOff = MV_FILETIME{0, 0};

    char msg[SVR_MSG_SIZE] = "";
    Web_PreparePublishPaths(st->web, st->site, msg, sizeof msg);
    std::string address;
    // A script still open from an earlier call is used again with the password kept in st. To read
    // another site, it must be closed first.
    if (!msg[0] && !st->script) {
        std::string password;
        if (Svr_ScriptAddress(st->site,
                              (std::string(Web_Paths()->baseName) + kDownloadScript).c_str(),
                              &address, &password, msg, sizeof msg)) {
            CopyText(st->password, sizeof st->password, password);
            Wipe(password);
            char fail[SVR_MSG_SIZE] = "";
            if (!OpenScript(st->site, address, &st->script, parent, fail, sizeof fail)) {
                if (fail[0])
                    Put(msg, sizeof msg, "Unable to connect to %s for server status because %s.",
                        address.c_str(), fail);
                else
                    Put(msg, sizeof msg, "Unable to connect to %s for server status.",
                        address.c_str());
                Pub_CloseStatusScript(st);
            }
        }
    }
    if (!msg[0] && st->script) {
        // Taken from the connection because address is still empty when an open script was used
        // again.
        address = st->script->address ? st->script->address : "";
        const int status = Inet_ScriptRequest(st->script, st->password, "status", "", "",
                                              "read the project's status", msg, sizeof msg);
        const std::string error = Value(st->script, "Error");
        // A message set by the request itself is kept, as the tests below would replace it with a
        // vaguer one.
        if (msg[0]) {
        } else if (status == 404) {
            Put(msg, sizeof msg,
                "Unable to read server status via %s because URL or file not found [%d]",
                address.c_str(), status);
        } else if (!GoodStatus(status)) {
            Put(msg, sizeof msg, "Unable to read server status for this project [%d]", status);
        } else if (!error.empty()) {
            Put(msg, sizeof msg, "Unable to read server status for this project because %s",
                error.c_str());
        }
    }
    if (!msg[0] && st->script) {
        SCRIPT_CONN* c = st->script;
        const std::string rev = Value(c, "CfgRev");
        // The field holds three characters. Any other length becomes "000", which the revision
        // test below refuses.
        CopyText(st->cfgRev, sizeof st->cfgRev, rev.size() == 3 ? rev : "000");
        st->newCfg = IsTrue(Value(c, "NewCfg"));
        const std::string archivedLocal = Value(c, "ArchivedLocal");
        st->archived = !archivedLocal.empty();
        Stamp(st->archivedLocal, archivedLocal);
        Stamp(st->archivedUtc, Value(c, "ArchivedUtc"));
        st->hasArchivable = IsTrue(Value(c, "HasArchivableForms"));
        const std::string day = Value(c, "AutoArchiveDay"), hour = Value(c, "AutoArchiveHour");
        // The day must be one or two digits from 0 to 7, otherwise "disabled" stays. Day "0" with
        // hour "3" gives "Daily at 03:00".
        if (day.size() <= 2 && hour.size() <= 2 && !day.empty()) {
            const int d = std::atoi(day.c_str());
            if (d >= 0 && d <= 7 && day.find_first_not_of("0123456789") == std::string::npos)
                Put(st->autoArchive, sizeof st->autoArchive, "%s at %02d:00", kDayTexts[d],
                    std::atoi(hour.c_str()));
        }
        const std::string mode = Value(c, "Mode");
        if (mode.size() == 1 && mode[0] >= '1' && mode[0] <= '3') st->mode = int16_t(mode[0] - '0');
        st->closedFromTest = IsTrue(Value(c, "ClosedFromTest"));
        Stamp(st->switchedLocal, Value(c, "SwitchedLocal"));
        Stamp(st->switchedUtc, Value(c, "SwitchedUtc"));
        st->localToUtcMin = std::atoi(Value(c, "LocalToUtcMin").c_str());
        const std::string counts = Value(c, "CompletionsDayWkBefore");
        const size_t c1 = counts.find(','),
                     c2 = c1 == std::string::npos ? std::string::npos : counts.find(',', c1 + 1);
        // The counts are used only when both commas are there: "4,20,11" gives 4, 20 and 11 with
        // the sum 35. Otherwise all stay 0.
        if (c2 != std::string::npos) {
            st->completions[0] = std::atoi(counts.c_str());
            st->completions[1] = std::atoi(counts.c_str() + c1 + 1);
            st->completions[2] = std::atoi(counts.c_str() + c2 + 1);
            st->completionsSum = st->completions[0] + st->completions[1] + st->completions[2];
        }
        if (st->newCfg || st->mode < 1 || st->mode > 3) {
            Put(msg, sizeof msg,
                "Newly uploaded project has not been processed by the Control Panel");
        } else {
            // Site_RevisionCode numbers "A2A" as 1, so codes from "A2D" (4) up to the program's 15
            // are accepted.
            const int code = Site_RevisionCode(st->cfgRev);
            if (code < 4 || code > SITE_PROGRAM_REVISION_NUMBER)
                Put(msg, sizeof msg,
                    "Project on server is revision %s which is not compatible with this Wexform",
                    st->cfgRev);
        }
        // Files count as new only after this time. In modes 1 and 2 it is the moment of the last
        // switch. In mode 3 it starts at the beginning of 2000, and Svr_ListFiles moves it forward
        // from the file names.
        st->cutOff = Pub_StampToFileTime(st->mode == 3 ? "20000101000000" : st->switchedUtc);
    }
    if (!msg[0]) {
        // The newest import entries of Wexform data: by download of this site
        // and survey, and by a plain import.
        PROJECT* p = Proj_Get();
        PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
        // A web import is recorded with the site name, a bar and the survey text. The same text is
        // built here to find the downloads of just this site and survey.
        const std::string source = std::string(st->site ? st->site->name : "") + "|" +
                                   (st->web ? Text(st->web->notices, 5) : "");
        int pos = 0;
        PROJ_HIST_ENTRY* e = nullptr;
        // Only a strictly later time wins, so of two entries with the same second the one met
        // first is kept.
        auto newer = [](PROJ_HIST_ENTRY* a, PROJ_HIST_ENTRY* b) {
            if (!b) return true;
            const MV_FILETIME ta = FromTicks(a->opTime), tb = FromTicks(b->opTime);
            return CompFileTimeToSec(&ta, &tb) > 0;
        };
        while (h && Proj_NextHistEntry(h, &pos, &e)) {
            // Entries of another import kind are passed over. st keeps pointers to the entries it
            // picks and does not own them.
            if (((e->flags >> HIST_IMP_KIND_SHIFT) & 0x1F) != 7) continue;
            if (e->flags & HIST_IMP_WEB_MASK) {
                if (e->text && strcasecmp(e->text, source.c_str()) == 0 &&
                    newer(e, st->lastDownload))
                    st->lastDownload = e;
            } else if (newer(e, st->lastLocalImport)) {
                st->lastLocalImport = e;
            }
        }
    }
    // With an error pending in the utility object the call ends without this message box, even if
    // msg is filled.
    if (Pending(u)) return 0;
    if (msg[0]) {
        pui::MessageBox(parent, msg, "Download", pui::kMbOk | pui::kMbIconWarning);
        return 0;
    }
    return 1;
}

// ---- file lists and fetches ----

int Svr_ListFiles(SERVER_STATUS* st, int kind, int keepExisting, std::string* names, int* count,
                  char* msg, int msgSize) {
    // Appends to names and count without clearing them, so lists of several kinds can be gathered
    // in one string. Returns 0 with a text in msg on a server failure; bad arguments or a pending
    // error can give 0 without one. No files at all is a success.
    if (msg && msgSize > 0) msg[0] = 0;
    if (!st || !st->script || kind < 0 || kind > 2 || !names || !count || !msg) return 0;
    const char* word = kKindWords[kind];
    const std::string req = std::string(word) + "_files";
    const std::string purpose = Fmt("\r\nget the %s file list", word);
    const int status = Inet_ScriptRequest(st->script, st->password, req.c_str(), "", "",
                                          purpose.c_str(), msg, msgSize);
    if (msg[0] || Pending(U())) return 0;
    const char* address = st->script->address ? st->script->address : "";
    if (status == 404) {
        Put(msg, msgSize, "Unable to get %s file list via %s because URL or file not found [%d]",
            word, address, status);
        return 0;
    }
    if (!GoodStatus(status)) {
        Put(msg, msgSize, "Unable to get %s file list for this project [%d]", word, status);
        return 0;
    }
    const std::string error = Value(st->script, "Error");
    if (!error.empty()) {
        Put(msg, msgSize, "Unable to get %s file list for this project because %s", word,
            error.c_str());
        return 0;
    }
    const int n = std::atoi(Value(st->script, "FilesFound").c_str());
    if (n <= 0) return 1;
    // The file lines follow the "FilesFound=" line, one for each file. The answer is copied by its
    // length, and the search below starts from that key.
    const std::string answer(st->script->answer, size_t(st->script->answerLen));
    size_t at = answer.find("FilesFound=");
    std::vector<std::string> listed;
    for (int i = 0; i < n; ++i) {
        // Moves to the line after the current one. Once no line break is left, the loop ends and
        // the count test below reports the short list.
        at = at == std::string::npos ? at : answer.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
        size_t end = answer.find_first_of("\r\n", at);
        if (end == std::string::npos) end = answer.size();
        const std::string line = answer.substr(at, end - at);
        const size_t c1 = line.find(',');
        // Each line needs at least two commas, and only the part before the first, the name, is
        // used.
        if (c1 == std::string::npos || line.find(',', c1 + 1) == std::string::npos) {
            Put(msg, msgSize, "Unable to read %s file list", word);
            return 0;
        }
        listed.push_back(line.substr(0, c1));
    }
    if (static_cast<int>(listed.size()) < n) {
        Put(msg, msgSize, "Unable to read %s file list", word);
        return 0;
    }
    const PUBLISH_PATHS* p = Web_Paths();
    const std::string local = kind == 1   ? p->archiveFolder
                              : kind == 2 ? p->backupFolder
                                          : p->projectFolder;
    char base[261], stamp[16], ext[261];
    int test = 0, wip = 0;
    MV_FILETIME t;
    // For a closed project the archive can hold both test and live data. The newest "sdh" file of
    // the other sort sets the cut-off: closed from live, with a test file of 3 March as the
    // newest, only files after 3 March are offered. The later time stays in st, so it applies to
    // lists asked for afterwards too.
    if (kind == 1 && st->mode == 3) {
        for (const std::string& name : listed) {
            if (Pub_ParseDataFileName(name.c_str(), base, &test, nullptr, &wip, nullptr, stamp, &t,
                                      ext) &&
                strcasecmp(ext, "sdh") == 0 && test != (st->closedFromTest ? 1 : 0) && !wip &&
                CompFileTimeToSec(&t, &st->cutOff) > 0)
                st->cutOff = t;
        }
    }
    for (const std::string& name : listed) {
        // A name that is not a plain file name is never looked up on the local disk. It can still
        // be listed, and Svr_FetchFiles then refuses it.
        const bool plain = Web_CheckFileName(name.c_str(), "", nullptr, 0) != 0;
        const std::string copy = local + name;
        const bool exists = plain && pbase::FileExists(copy);
        if (exists && keepExisting) continue;
        if (!Pub_ParseDataFileName(name.c_str(), base, nullptr, nullptr, &wip, nullptr, stamp, &t,
                                   nullptr))
            continue;
        // A work-in-progress file carries the time of its local copy; without
        // one it is new.
        if (wip) t = exists ? LocalTime(copy) : FromTicks(pbase::NowFileTime());
        // A file dated exactly at the cut-off counts as old.
        if (CompFileTimeToSec(&t, &st->cutOff) <= 0) continue;
        *names += name + "|";
        ++*count;
    }
    return 1;
}

// Fetches the files of a bar-separated list into the project folder or a subfolder. The kinds are
// not those of Svr_ListFiles: here 0 is the data archive, 1 the backups, 2 a log to be shown and 3
// files of the project folder itself. Stops at the first failure, leaving the files already
// fetched in place.
int Svr_FetchFiles(SERVER_STATUS* st, int kind, const char* names, std::string* progress,
                   pui::Wnd* progressWnd, char* msg, int msgSize) {
    if (msg && msgSize > 0) msg[0] = 0;
    if (!st || !st->site || !names || !progress || !msg || kind < 0 || kind > 3) return 0;
    MORVELL_UTIL* u = U();
    static const char* const kSubs[4] = {"DataArchive", "Backup", "", ""};
    const std::string sub = kSubs[kind];
    const std::string folder =
        std::string(Web_Paths()->projectFolder) + (sub.empty() ? "" : sub + "/");
    const uint32_t access = Access(st->site);
    std::string source;
    // Own servers need the source folder worked out first, for FTP relative to the home directory
    // of the connection. The hosting service needs none, as its script is given only the subfolder
    // and the name.
    if (access != SITE_HOSTED) {
        char home[INET_PATH_SIZE] = "";
        if (access == SITE_FTP) Inet_FtpHomeDir(st->ftp, home);
        if (Doc_SiteDownloadPath(st->site, access == SITE_FTP ? home : nullptr, &source) != 0) {
            Put(msg, msgSize, "The server's data folder of this site cannot be used.");
            return 0;
        }
        source = FolderOf(source) + (sub.empty() ? "" : sub + "/");
    }
    for (const std::string& name : Svr_BarNames(names)) {
        // The name becomes a local path: it must stay a plain file name.
        if (!Web_CheckFileName(name.c_str(), "", nullptr, 0)) {
            Put(msg, msgSize, "The server file name %s cannot be used as a local file name.",
                name.c_str());
            return 0;
        }
        // Tested for each file, but in practice made at the first one, so nothing is created when
        // the list is empty.
        if (!pbase::DirExists(folder) && !pbase::CreateDir(folder, true)) {
            Put(msg, msgSize, "Unable to make the folder %s", folder.c_str());
            return 0;
        }
        const std::string target = folder + name;
        if (access == SITE_HOSTED) {
            // The script is given the subfolder with a backslash, unlike the paths for FTP and
            // copying.
            const std::string subPath = sub.empty() ? "" : sub + "\\";
            Inet_ScriptDownload(st->script, st->password, subPath.c_str(), name.c_str(),
                                target.c_str(), msg, msgSize);
        } else if (access == SITE_FTP) {
            char remote[INET_PATH_SIZE];
            CopyText(remote, sizeof remote, source + name);
            if (!Inet_FtpGet(st->ftp, remote, target.c_str())) {
                // The server's refusal, when it gave one, says why.
                const char* why = Inet_FtpLastReason(st->ftp);
                if (why && *why)
                    Put(msg, msgSize, "Unable to FTP download file %s (%s)", name.c_str(), why);
                else
                    Put(msg, msgSize, "Unable to FTP download file %s", name.c_str());
            }
        } else {
            const int rc = u->CopyFileAsNormal((source + name).c_str(), target.c_str());
            if (rc != 0) Put(msg, msgSize, "Unable to copy file %s [%d]", name.c_str(), rc);
        }
        // Catches an error that was recorded in the utility object without a message from the
        // transfer.
        if (Pending(u) && !msg[0]) Put(msg, msgSize, "Unable to download file %s", name.c_str());
        if (msg[0]) return 0;
        // A log is read back into progress, and the call ends after this one file, whatever else
        // the list holds.
        if (kind == 2) {
            if (pbase::FileExists(target)) {
                std::string bytes;
                if (!pbase::ReadFileText(target, bytes)) {
                    Put(msg, msgSize, "Unable to read the log %s", name.c_str());
                    return 0;
                }
                if (!bytes.empty()) *progress += bytes + "\r\n";
            }
            // This looks at the whole progress text, so the note appears only if the caller passed
            // it in empty as well.
            if (progress->empty()) *progress += "Log is empty\r\n";
            if (progressWnd) progressWnd->SetText(*progress);
            return 1;
        }
        *progress += "     " + name + "\r\n";
        if (progressWnd) {
            progressWnd->SetText(*progress);
            progressWnd->Update();
        }
    }
    return 1;
}

// ---- the pre-upload check ----

bool Svr_HostUserFolder(const SERVER_SITE* site, std::string* out) {
    // Gives "/users/", the user and the upload folder, each with "/" after it. Both parts must be
    // plain file names, so neither can be empty or lead to another folder. Returns false too when
    // the path does not fit an INET_PATH_SIZE buffer, although out is then filled.
    out->clear();
    if (!site) return false;
    const std::string user = Text(site->definition, SITE_DEF_USER);
    const std::string folder = Text(site->settings, SITE_UPLOAD_FOLDER);
    if (!Web_CheckFileName(user.c_str(), "", nullptr, 0) ||
        !Web_CheckFileName(folder.c_str(), "", nullptr, 0))
        return false;
    *out = "/users/" + user + "/" + folder + "/";
    return out->size() < size_t(INET_PATH_SIZE);
}

namespace {

// The run of letters and digits (or digits only) after a key, blanks and
// control characters skipped.
std::string CfgValue(const std::string& text, const char* key, bool digitsOnly) {
    // Keys are passed with a line break in front, so they match only at the start of a line. With
    // digitsOnly, "\r\nPublished_UTC 20240131235959" gives "20240131235959". An "=" ends the value
    // at once, so it has to be part of the key, as in "\r\nMode=".
    size_t at = text.find(key);
    if (at == std::string::npos) return {};
    at += std::strlen(key);
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ')
        ++at;
    size_t end = at;
    while (end < text.size() && (digitsOnly ? std::isdigit(static_cast<unsigned char>(text[end]))
                                            : std::isalnum(static_cast<unsigned char>(text[end]))))
        ++end;
    return text.substr(at, end - at);
}

} // namespace

// Decides whether an upload may go ahead. 1 means yes, 0 with a text in msg that it is refused,
// and 0 with an empty msg that the user cancelled. clearFolder tells the caller to empty the
// target first; nothing is deleted here. live is set when the project on the server is in live
// mode.
int Svr_PreUploadCheck(SERVER_SITE* site, pui::Wnd* parent, FTP_CONN* ftp, int* clearFolder,
                       char* msg, int msgSize, int* live) {
    if (msg && msgSize > 0) msg[0] = 0;
    if (clearFolder) *clearFolder = 0;
    if (live) *live = 0;
    if (!site || !msg) return 0;
    MORVELL_UTIL* u = U();
    const uint32_t access = Access(site);
    // The caller has connected the site (Svr_EnsureConnected).
    const bool noConnection = !(site->flags & SITE_IN_USE) ||
                              (access != SITE_LOCAL && (!ftp || !Inet_FtpIsConnected(ftp)));
    bool cancelled = false;
    // cfgExists is found only on own servers, the other four only at the hosting service. contents
    // thus stays empty for the hosting service, and the revision and publish date questions do not
    // arise there.
    bool cfgExists = false, previous = false, different = false, isLive = false, diffBase = false;
    std::string contents;
    const std::string base = Web_Paths()->baseName;
    std::string cfgPath;
    {
        char home[INET_PATH_SIZE] = "";
        if (access == SITE_FTP) Inet_FtpHomeDir(ftp, home);
        std::string folder;
        // cfgPath stays empty for the hosting service or when the folder cannot be worked out, and
        // no configuration file is then looked for.
        if (access != SITE_HOSTED &&
            Doc_SiteDownloadPath(site, access == SITE_FTP ? home : nullptr, &folder) == 0)
            cfgPath = FolderOf(folder) + base + ".cfg";
    }
    auto ftpMessage = [&] {
        Put(msg, msgSize, "The required FTP connection to the server is not available for upload.");
    };
    {
        pui::WaitCursor wait;
        if (access == SITE_HOSTED) {
            if (!HostingFolderSet(site)) {
                Put(msg, msgSize, "Kestrova folder not set; cannot upload");
            } else {
                SCRIPT_CONN* c = nullptr;
                std::string address;
                Svr_ScriptAddress(site, kPreUploadScript, &address, nullptr, nullptr, 0);
                char fail[SVR_MSG_SIZE] = "";
                if (OpenScript(site, address, &c, parent, fail, sizeof fail)) {
                    const std::string body = "basename=" + base;
                    const int status = Inet_PostForm(
                        c, body.c_str(), "read the project's configuration", fail, sizeof fail);
                    if (!fail[0] && GoodStatus(status)) {
                        isLive = IsTrue(Value(c, "IsLive"));
                        diffBase = IsTrue(Value(c, "IsDiffBase"));
                    }
                }
                Inet_CloseScript(&c);
                std::string folder;
                if (noConnection || !Inet_FtpIsConnected(ftp)) {
                    ftpMessage();
                } else if (clearFolder && Svr_HostUserFolder(site, &folder)) {
                    int rc = Inet_FtpFindFirst(ftp, (folder + "*.*").c_str());
                    if (rc == INET_ERR_CONNECTION_RESET) {
                        Put(msg, msgSize, "Unable to access Kestrova over FTP");
                    } else {
                        // The entry is read after each Inet_FtpFindNext even when that returns 0,
                        // so the last entry is examined too. One ordinary file is enough to settle
                        // the question.
                        for (bool more = rc == 0; more && !previous;) {
                            more = Inet_FtpFindNext(ftp) != 0;
                            char name[INET_PATH_SIZE];
                            Inet_FtpFoundName(ftp, name);
                            if (!(Inet_FtpFoundAttributes(ftp) & INET_ATTR_DIRECTORY) &&
                                std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                                previous = true;
                        }
                        Inet_FtpFindEnd(ftp);
                        // Files of these types carry the project's base name. One with another
                        // title means that a different project is in the folder, and the search
                        // stops there.
                        for (const char* pattern : {"*.cfg", "*.pm3", "*.css"}) {
                            if (different) break;
                            rc = Inet_FtpFindFirst(ftp, (folder + pattern).c_str());
                            for (bool more = rc == 0; more && !different;) {
                                more = Inet_FtpFindNext(ftp) != 0;
                                char title[INET_PATH_SIZE];
                                Inet_FtpFoundTitle(ftp, title);
                                if (!(Inet_FtpFoundAttributes(ftp) & INET_ATTR_DIRECTORY) &&
                                    strcasecmp(title, base.c_str()) != 0)
                                    different = true;
                            }
                            Inet_FtpFindEnd(ftp);
                        }
                    }
                }
            }
        } else if (access == SITE_LOCAL) {
            cfgExists = !cfgPath.empty() && MORVELL_UTIL::FileExists(cfgPath.c_str());
        } else if (noConnection || !Inet_FtpIsConnected(ftp)) {
            ftpMessage();
        } else if (!cfgPath.empty()) {
            const int rc = Inet_FtpFindFirst(ftp, cfgPath.c_str());
            if (rc == INET_ERR_CONNECTION_RESET)
                Put(msg, msgSize, "Unable to access the server folder using FTP");
            else
                cfgExists = rc == 0;
            Inet_FtpFindEnd(ftp);
        }
        if (!msg[0] && cfgExists) {
            bool read = false;
            // Up to 20 tries with a pause of 100 ms after each failed one, about two seconds in
            // all, in case the file is in use for a moment. At most its first 60000 bytes are
            // read.
            for (int attempt = 0; attempt < 20 && !read; ++attempt) {
                if (access == SITE_LOCAL) {
                    MV_HFILE h = nullptr;
                    if (u->FileOpen(cfgPath.c_str(), MV_GENERIC_READ, &h, 0) == 0 && h) {
                        std::string buf(60000, '\0');
                        const int64_t size = pbase::FileSize(cfgPath);
                        const int32_t n = int32_t(size < 0 ? 0 : size > 60000 ? 60000 : size);
                        const int rc = u->BlockRead(h, n, buf.data(), nullptr);
                        u->FileClose(&h);
                        if (rc == 0 || rc == 5) {
                            contents = buf.substr(0, size_t(n));
                            read = true;
                        }
                    }
                } else {
                    INET_FILE* f = Inet_FtpOpenFile(ftp, cfgPath.c_str(), MV_GENERIC_READ);
                    if (f) {
                        std::string buf(60000, '\0');
                        size_t got = 0;
                        int32_t k = 0;
                        // FTP data can arrive in pieces, so reading goes on until the buffer is
                        // full or nothing more comes. A negative count is an error and makes the
                        // whole try fail.
                        while (got < buf.size() &&
                               (k = Inet_FileRead(f, buf.data() + got, int32_t(buf.size() - got))) >
                                   0)
                            got += size_t(k);
                        Inet_FileClose(&f);
                        if (k >= 0) {
                            contents = buf.substr(0, got);
                            read = true;
                        }
                    }
                }
                if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!read)
                Put(msg, msgSize,
                    "The configuration file %s currently on the server could not be opened to be "
                    "checked.",
                    cfgPath.c_str());
        }
    }
    if (!msg[0]) {
        const std::string revision = CfgValue(contents, "\r\nRevision", false);
        const std::string mode = CfgValue(contents, "\r\nMode=", false);
        const std::string published = CfgValue(contents, "\r\nPublished_UTC", true);
        const uint32_t ask = pui::kMbOkCancel | pui::kMbIconQuestion;
        // Live mode is refused outright, before any question is put. Own servers show it in the
        // configuration file, the hosting service through its script.
        if (strcasecmp(mode.c_str(), "Live") == 0 || isLive) {
            Put(msg, msgSize, "%s%s",
                "The project currently on-line in this server folder is in LIVE mode.",
                "  The project must be closed\r\nor taken back to TEST mode using the server "
                "Control Panel to assure any live data is protected.");
            if (live) *live = 1;
        } else {
            // Replacing another project can only be agreed to or cancelled, since the two cannot
            // share the folder. Earlier files of this project may also be left in place, in the
            // question below.
            if (diffBase || different) {
                const std::string q =
                    diffBase ? Fmt("This Kestrova on-line folder currently has a different "
                                   "project in it.\r\n\r\nOk to replace it with %s?",
                                   base.c_str())
                             : std::string("This Kestrova target folder has a different project "
                                           "in it.\r\n\r\nOk to clear it to continue upload?");
                if (pui::MessageBox(parent, q, "Upload Check", ask) == pui::kIdOk) {
                    if (clearFolder) *clearFolder = 1;
                } else {
                    cancelled = true;
                }
            } else if (previous) {
                const int a = pui::MessageBox(
                    parent,
                    "This Kestrova target folder has previously published files in it.\r\n\r\nYes "
                    "to remove them before the upload or Cancel to stop the upload?",
                    "Upload Check", pui::kMbYesNoCancel | pui::kMbIconQuestion);
                if (a == pui::kIdYes) {
                    // Yes clears the folder, No goes on with the files left there, and any other
                    // answer stops the upload.
                    if (clearFolder) *clearFolder = 1;
                } else if (a != pui::kIdNo) {
                    cancelled = true;
                }
            }
            // Only the beginning is compared, so a longer value that starts with the program's
            // revision raises no question. Nor does a file without a revision.
            if (!cancelled && !revision.empty() &&
                strncasecmp(revision.c_str(), SITE_PROGRAM_REVISION,
                            std::strlen(SITE_PROGRAM_REVISION)) != 0) {
                const std::string q =
                    Fmt("The configuration file %s currently on the server is for %s rather than "
                        "the current %s.\r\n\r\nIs the current revision supported?",
                        cfgPath.c_str(), revision.c_str(), SITE_PROGRAM_REVISION);
                if (pui::MessageBox(parent, q, "Upload Check", ask) != pui::kIdOk) cancelled = true;
            }
            if (!cancelled && !published.empty()) {
                int y, mo, d, h, mi, s;
                Svr_SplitStamp14(published.c_str(), &y, &mo, &d, &h, &mi, &s);
                pbase::LocalTime lt;
                lt.year = y, lt.month = mo, lt.day = d, lt.hour = h, lt.minute = mi, lt.second = s;
                uint64_t ft = 0;
                const MV_FILETIME last{site->lastPublish[2], site->lastPublish[3]};
                if (pbase::LocalToFileTime(lt, ft)) {
                    const MV_FILETIME onServer = FromTicks(ft);
                    // Unlike the questions above, a later publish on the server ends the check
                    // with a message and leaves no choice.
                    if (CompFileTimeToSec(&onServer, &last) > 0)
                        Put(msg, msgSize,
                            "The configuration file currently on the server was published at a "
                            "later date than this survey project file's last publish.");
                }
            }
        }
    }
    // A missing connection replaces any earlier message, as nothing can be uploaded without it.
    // Local sites need none.
    if (noConnection && access != SITE_LOCAL) ftpMessage();
    Leave(u, kSrcPreUpload);
    // A cancelled upload must not leave an order to clear the folder behind, even if an earlier
    // question had been answered with Ok.
    if (cancelled) {
        if (clearFolder) *clearFolder = 0;
        msg[0] = 0;
        return 0;
    }
    return msg[0] ? 0 : 1;
}

// ---- archive and the server's clock ----

int Svr_HasArchivable(SERVER_SITE* site, SCRIPT_CONN** script, char* password) {
    // Asks whether the server has forms to archive. *script must be null on entry. The connection
    // and password are left with the caller, who passes them to Svr_Archive and closes the script.
    // A failure gives 0 just like a plain no.
    if (password) password[0] = 0;
    if (!site || !script || *script || !password) return 0;
    std::string address, pwd;
    char fail[SVR_MSG_SIZE] = "";
    if (!Svr_ScriptAddress(site, (std::string(Web_Paths()->baseName) + kDownloadScript).c_str(),
                           &address, &pwd, fail, sizeof fail))
        return 0;
    CopyText(password, SVR_PWD_SIZE, pwd);
    Wipe(pwd);
    if (!OpenScript(site, address, script, nullptr, fail, sizeof fail)) return 0;
    const int status = Inet_ScriptRequest(*script, password, "has_archivable", "", "",
                                          "read if the project's archivable", fail, sizeof fail);
    Leave(U(), kSrcHasArchivable);
    if (fail[0] || !GoodStatus(status) || !Value(*script, "Error").empty()) return 0;
    return IsTrue(Value(*script, "HasArchivableForms")) ? 1 : 0;
}

// Uses the open script and password that Svr_HasArchivable handed out, and does not close the
// script. msg stays empty on success.
void Svr_Archive(SERVER_SITE*, SCRIPT_CONN* script, const char* password, char* msg, int msgSize) {
    if (msg && msgSize > 0) msg[0] = 0;
    if (!script || !msg) return;
    const int status = Inet_ScriptRequest(script, password, "archive", "", "",
                                          "archive the on-line data", msg, msgSize);
    Leave(U(), kSrcArchive);
    if (msg[0]) return;
    const std::string error = Value(script, "Error");
    if (!GoodStatus(status) || !error.empty())
        Put(msg, msgSize, "\r\n   Unable to archive for this project because %s\r\n\r\n",
            error.c_str());
}

// Gives the minutes to add to the server's local time to get UTC, from -1440 to 1440. Every
// failure gives SVR_OFFSET_UNKNOWN, so callers need only one test. The connection is opened and
// closed within the call.
int Svr_LocalToUtcMin(SERVER_SITE* site) {
    if (!site) return SVR_OFFSET_UNKNOWN;
    std::string address;
    char fail[SVR_MSG_SIZE] = "";
    if (!Svr_ScriptAddress(site, kTimeScript, &address, nullptr, fail, sizeof fail))
        return SVR_OFFSET_UNKNOWN;
    SCRIPT_CONN* c = nullptr;
    int result = SVR_OFFSET_UNKNOWN;
    if (OpenScript(site, address, &c, nullptr, fail, sizeof fail)) {
        const int status = Inet_PostForm(c, "", "read server local-to-utc", fail, sizeof fail);
        const std::string v = Value(c, "LocalToUtcMin");
        // A signed whole number of minutes: servers east of UTC answer a
        // negative one.
        char* end = nullptr;
        // The whole value must be a number: "-60" is accepted, while "60x", "+60", a lone "-" and
        // an empty value are not. end shows whether strtol used up all the text.
        const long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
        const bool number =
            !v.empty() &&
            (std::isdigit(static_cast<unsigned char>(v[0])) || (v[0] == '-' && v.size() > 1)) &&
            end && *end == 0;
        if (!fail[0] && GoodStatus(status) && number && n >= -1440 && n <= 1440) result = int(n);
    }
    Inet_CloseScript(&c);
    Leave(U(), kSrcOffset);
    return result;
}

std::string Svr_ClockText(int minutes, const MV_FILETIME& utc) {
    int d, mo, y, h, mi, s;
    // asIs 0 has the time converted to this computer's zone, and 1 shows it unchanged.
    auto line = [&](const char* label, const MV_FILETIME& t, int asIs) {
        SplitFileTime(&t, &d, &mo, &y, &h, &mi, &s, asIs);
        return Fmt("%s %s %d %02d:%02d", label, MonthAbbrev[mo >= 1 && mo <= 12 ? mo : 0], d, h,
                   mi);
    };
    std::string t = line("Local", utc, 0) + "\r\n";
    // A larger value stands for no known offset, and the server line is then left out.
    if (minutes <= 1440) {
        // The offset leads from local time to UTC, so it is subtracted here: with -60, 12:00 UTC
        // becomes 13:00 on the server. The arithmetic is signed because the shift may be negative.
        const int64_t shift = int64_t(minutes) * 60 * 10000000;
        t += line("Server", FromTicks(uint64_t(int64_t(Ticks(utc)) - shift)), 1) + "\r\n";
    }
    return t + line("UTC/GMT", utc, 1);
}

// With a reference, which holds the time last shown, nothing is redrawn while day, hour and minute
// are the same, so frequent calls do not make the text flicker. Without one the text is set on
// every call.
void Svr_ShowClock(int minutes, pui::Wnd* wnd, MV_FILETIME* reference) {
    const MV_FILETIME now = FromTicks(pbase::NowFileTime());
    if (reference) {
        int a[6], b[6];
        SplitFileTime(reference, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], 1);
        SplitFileTime(&now, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], 1);
        if (a[0] == b[0] && a[1] == b[1] && a[3] == b[3] && a[4] == b[4]) return;
        *reference = now;
    }
    if (wnd) wnd->SetText(Svr_ClockText(minutes, now));
}
