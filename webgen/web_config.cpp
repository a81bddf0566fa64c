/*
 * Writes the survey's configuration file in stages and copies the PIN, password and pipe-in files
 * it names into the project folder. Web_WriteConfigHead31 has to come first, since it creates the
 * file and hands the open output to its caller; the report login, report and tail writers append
 * to that output. The tail ends the settings with EndCfg and adds a block of fixed-format values.
 * The writers build their lines in strings, pass them to Put and stop at the first nonzero result.
 * Across the stages projectList gathers the names to upload, and errName tells which step or file
 * failed.
 */
#include "webgen/web_config.h"
#include "webgen/web_hdrftr.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/projutil.h"
#include "project/webrpt_help.h"
#include "publish/sites_def.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_ref.h"
#include "webgen/web_cfgint.h"
#include "webgen/web_config_pipes.h"
#include "webgen/web_html.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"
#include "webgen/web_qnames.h"
#include "webgen/web_qtest.h"
#include "webgen/web_userfiles.h"

using namespace projutil;
using webq::Fmt;
using webq::Put;
using webq::UtilOf;

// ---- Helpers shared with the page lines, the pipes and the log ----

namespace webcfg {

// The method number is the index, so entry 0 is a placeholder and the order must follow the
// numbering of the login record's bits.
const char* MethodName(int m) {
    static const char* const k[] = {"",
                                    "RID_NONE",
                                    "RID_FIXED_PWD",
                                    "RID_STATIC_PIN",
                                    "RID_STATIC_PIN_TWO",
                                    "RID_ASSIGN_PIN5",
                                    "RID_PWD_ASSIGN_PIN5",
                                    "RID_SELF_UNIQUE",
                                    "RID_SELF_HANDLE"};
    return m >= 1 && m <= 8 ? k[m] : "";
}

const char* MethodText(int m) {
    static const char* const k[] = {"",
                                    "Start without login password or name",
                                    "Fixed Password(s), not unique to each respondent",
                                    "Pre-assigned Respondent unique IDs",
                                    "Pre-assigned Respondent unique Name and ID pairs",
                                    "Server-assigned random unique resume codes",
                                    "Server-assigned random resume codes after password",
                                    "Embedded launch supplies respondent's unique ID"};
    return m >= 1 && m <= 7 ? k[m] : "";
}

namespace {
// Turns a missing list or a missing text into "", so callers can test the first character and
// format the result without a null check.
const char* Str(const PACKEDSTR* list, int n) {
    const char* s = list ? PACKEDSTR::GetStr(list, n) : nullptr;
    return s ? s : "";
}
} // namespace

const char* Notice(const WEB_SETTINGS* w, int n) {
    return w ? Str(w->notices, n) : "";
}
const char* Caption(const WEB_SETTINGS* w, int n) {
    return w ? Str(w->buttonTexts, n) : "";
}
const char* LoginText(const LOGIN_REC* l, int n) {
    return l ? Str(l->texts, n) : "";
}

// The first bit demands something, while the other two are permissions whose absence is written.
// With 5 ranks and flags 0x18 the result is "5,ALL_LEVELS,NO_TIES". The scale must not be null.
std::string RankText(const SCALE_RCD* sc) {
    std::string s = webq::Fmt("%d", Scale_RankCount(sc));
    if (sc->rankFlags & 0x10) s += ",ALL_LEVELS";
    if (!(sc->rankFlags & 0x8)) s += ",NO_SKIPS";
    if (!(sc->rankFlags & 0x4)) s += ",NO_TIES";
    return s;
}

bool IsHosted(const SERVER_SITE* site) {
    return site && (site->flags & SITE_ACCESS_MASK) == SITE_HOSTED;
}

// A question whose input information cannot be set up gives "", the same as no question.
std::string InputName(WEB_SETTINGS* w, int q) {
    if (q < 1) return std::string();
    WEB_QINFO info{};
    info.doc = WebSet_Doc(w);
    if (WebQ_InitInfo(w, q, &info)) return std::string();
    return Web_InputName(w, &info, 0, 0, 1, nullptr, nullptr);
}

std::string FileNameOf(const char* stored) {
    return pbase::PathName(pbase::PathFromStored(stored ? stored : ""));
}

int CopyToProject(MORVELL_UTIL* u, const char* stored, char** projectList, char* errName,
                  const char* what, bool pinFile) {
    const std::string from = pbase::PathFromStored(stored ? stored : "");
    const std::string name = pbase::PathName(from);
    // The file goes to the server: one the program keeps for itself, or a
    // PIN file that is none, is refused and named in the log.
    std::string why;
    // The order of the tests matters: Web_UserFileOk puts its own reason into why, and the PIN
    // check runs just for files it accepted. A path that does not exist skips both and is left to
    // the copy step to report.
    if (pbase::PathExists(from) && Web_UserFileOk(from, &why) && pinFile &&
        !Pin_GetFileRevision(from.c_str()))
        why = "Access code PIN file " + from +
              " is not a .pin file.  Please go to the Tools menu Make PIN File to convert it.";
    if (!why.empty()) {
        Web_NoteRefusedFile(why);
        if (errName) std::snprintf(errName, WEB_PATH_MAX + 1, "%s", from.c_str());
        return 3;
    }
    const PUBLISH_PATHS* p = Web_Paths();
    char folder[WEB_PATH_MAX + 1] = "", project[WEB_PATH_MAX + 1] = "";
    Site_NormaliseFolder(nullptr, pbase::PathFolder(from).c_str(), folder, 0);
    Site_NormaliseFolder(nullptr, p->projectFolder, project, 0);
    // A path without a usable folder is not taken as lying in the project, even if both normalised
    // names were empty.
    const bool here = folder[0] && MORVELL_UTIL::StrCmpi(folder, project) == 0;
    // Listed once, copied once, however many records name the file.
    if (!Web_AddUploadName(projectList, name.c_str(), nullptr) || here) return 0;
    // The name is joined on directly, so the project folder has to end with its separator.
    const std::string to = std::string(p->projectFolder) + name;
    int rc = from.size() > size_t(WEB_PATH_MAX) || to.size() > size_t(WEB_PATH_MAX)
                 ? 3
                 : WebOut_CopyFile(u, from.c_str(), to.c_str());
    // Here the buffer gets the step's name, unlike a refused file, which puts its path there.
    if (rc && errName) std::snprintf(errName, WEB_PATH_MAX + 1, "%s", what);
    if (!rc) Web_NoteCopiedFile(from);
    return rc;
}

uint16_t QstFlags(const WEB_SETTINGS* w, int q) {
    if (!w || !w->questionFlags || q < 1) return 0;
    // The flags are a packed run of 16-bit words, so the block's size gives the number stored;
    // question 3 reads bytes 4 and 5. Both that number and the settings' question count limit q,
    // because the block may be shorter than the count.
    const long words = Size(UtilOf(w), w->questionFlags) / 2;
    if (q > words || q > w->questionCount) return 0;
    return pbase::LoadU16(reinterpret_cast<const uint8_t*>(w->questionFlags) + 2 * (q - 1));
}

// Method 6 has both a password question and a session question, and the session question is the
// one returned. Method gives 0 for a null record, so the record is not touched in that case.
int LoginQst(const WEB_SETTINGS* w) {
    const LOGIN_REC* l = w ? w->login : nullptr;
    const int m = Method(l);
    if (m >= 5 && m <= 7) return l->idQuestion;
    if (m >= 2 && m <= 4) return Login_GetPwdQst(l);
    return 0;
}

std::vector<CFG_QST> TileQsts(TILE_LIST* list, int first, int last) {
    std::vector<CFG_QST> v;
    QST_STORE* store = Qst_ProjectStore();
    // Clips the range to the tiles of the list: a first below 1 starts at 1, and a last beyond the
    // count ends at the count. A null list gives an empty result.
    for (int n = first < 1 ? 1 : first; list && n <= last && n <= list->count; ++n) {
        const int kind = Tile_GetKindAt(list, n);
        if (kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES && kind != TILE_KIND_GRID)
            continue;
        TILE_REF ref{};
        Tile_GetRef(list, &ref, n, store);
        if (kind != TILE_KIND_GRID) {
            const int q = Tile_GetQstNum(&ref);
            if (q > 0) v.push_back({q, 0, 0});
            continue;
        }
        const GRID_RCD* g = Grid_TileGetGrid(&ref);
        if (!g || !ref.grid) continue;
        // A grid without rows or columns counts as no cells, so the column formula below, which
        // divides by the rows, is not reached for it.
        const int cells = g->rows > 0 && g->cols > 0 ? g->rows * g->cols : 0;
        // Grid_NextQst moves pos along, and the column follows from pos counted down the columns.
        // With 4 rows and 3 columns, position 5 gives (5-1)/4+1 = 2, while position 13 lies past
        // the 12 cells and gets column 0 as the extra question.
        int pos = 0, q = 0;
        while (Grid_NextQst(g, &pos, &q, 0))
            if (q > 0)
                v.push_back({q, ref.grid->gridNum, pos <= cells ? (pos - 1) / g->rows + 1 : 0});
    }
    return v;
}

std::vector<LAUNCH_FIELD> LaunchFields(const WEB_SETTINGS* w) {
    std::vector<LAUNCH_FIELD> v;
    // The number of entries that fit in the stored block limits the loop along with launchCount,
    // so a count larger than the block does not read past it.
    const long room = w && w->launch ? Size(UtilOf(w), w->launch) / WEB_LAUNCH_ENTRY_SIZE : 0;
    for (long i = 0; i < room && i < w->launchCount; ++i) {
        const WEB_LAUNCH e = WebSet_LaunchEntry(w->launch + i * WEB_LAUNCH_ENTRY_SIZE);
        if (!e.question || e.kind < 1 || e.kind > 3) continue;
        v.push_back({e.question, e.kind, e.text});
    }
    return v;
}

// A missing log or an empty text counts as success, so callers need not test for either.
bool Log(VSTR* log, const std::string& text) {
    return !log || text.empty() || log->AddStrs(text.c_str(), int32_t(text.size())) == 0;
}

} // namespace webcfg

using namespace webcfg;

namespace {

enum : uint16_t {
    kSrcHead = 0x52B4,
    kSrcGoto = 0x52C1,
    kSrcRptLogin = 0xD1FD,
    kSrcReport = 0xD168,
    kSrcTail = 0xD14D,
};

// Upper limits in bytes for one go-to value, by file or by URL, and for one message line of a
// report login.
enum : int {
    kGotoFileMax = 10000,
    kGotoUrlMax = 250,
    kRptMsgMax = 258, // a report login's message line with its key
};

// The built-in fields of a go-to, numbered -1 to -11 in the settings: field f is entry -f-1.
// kFieldTexts runs in the same order and must be kept in step with this table.
const char* const kFieldKeys[] = {"FID",      "FDOC",      "FDT",         "FPAGES",
                                  "ERR_NUM",  "ERR_LOGIN", "ERR_NESTING", "ERR_DESCR",
                                  "ERR_TEMP", "ERR_TIME",  "OFFLINE"};
const char* const kFieldTexts[] = {"Form's unique ID",  "Form's Document",   "Form's Date/Time",
                                   "Pages Completed",   "Error code",        "Login error",
                                   "Nested error code", "Error description", "Error maybe temp",
                                   "Time of exit",      "Offline reason"};

void ErrName(char* errName, const char* name) {
    if (errName) std::snprintf(errName, WEB_PATH_MAX + 1, "%s", name);
}

// Names the configuration file in the error-name buffer unless a step
// named itself already.
void NameCfgFile(char* errName) {
    // An empty buffer means no step has named itself yet, so a more exact name is kept. This
    // relies on the caller clearing the buffer before the publish step.
    if (errName && !errName[0])
        ErrName(errName, (std::string(Web_Paths()->baseName) + ".cfg").c_str());
}

// A message as the server shows it: its line breaks as "&nbsp;<br>", the
// other characters as HTML, at most room bytes.
std::string MsgHtml(const char* text, int room) {
    // Too little room for even a short text gives "", which also keeps a negative room, left by a
    // long key, away from the allocation.
    if (!text || !*text || room < 2) return std::string();
    // Room for the longest form, not filled: the conversion ends its text.
    std::unique_ptr<char[]> buf(new char[size_t(room) + 1]);
    Web_TextBreaksToHtml(text, buf.get(), room + 1);
    return Value(buf.get());
}

// key + message + CR LF; the message fills the line buffer's room at most.
std::string MsgLine(const std::string& key, const char* text) {
    // The text's room is the line buffer less the key and four more bytes, two of which the CR LF
    // takes.
    return key + MsgHtml(text, WEB_LINEBUF_SIZE - 4 - int(key.size())) + "\r\n";
}

// Stores the pointer back after a call that may have moved or freed the text; without this the
// settings would keep the old block.
void SetGotoText(WEB_SETTINGS* w, int which, char* text) {
    if (which)
        w->incompleteText = text;
    else
        w->completeText = text;
}

// The embedded-launch line (its values after the key) for mode 1 or 2.
std::string LaunchValues(WEB_SETTINGS* w, int mode) {
    const uint32_t b = w->flagsB, d = w->flagsD;
    // The values are positional, so an option that is off still writes " ," to hold its place.
    // Mode 2 by file, with login at page 1 and just the first option set, gives
    // "ONLY,FILE,LOGIN_AT_P1,NO_SKPBRCH, , ,".
    std::string t = mode == 1 ? "OPTIONAL," : "ONLY,";
    t += ((b >> 16) & 3) == 1 ? "FILE," : "URL,";
    t += (b & (1u << 29)) ? "LOGIN_AT_P1," : "LOGIN_AT_EL,";
    t += (d & (1u << 3)) ? "NO_SKPBRCH," : " ,";
    t += (d & (1u << 4)) ? "NO_JUMP2," : " ,";
    t += (d & (1u << 9)) ? "EL0_RESUME_OK," : " ,";
    for (const LAUNCH_FIELD& f : LaunchFields(w)) {
        t += InputName(w, f.q);
        // An optional field ends in "=", a required one in "=!", and a fixed one carries its text
        // in quotes; each entry closes with a comma.
        t += f.kind == 1   ? "=,"
             : f.kind == 2 ? "=!,"
                           : Fmt("=\"%s\",", Quoted(f.text.c_str()).c_str());
    }
    return t + "\r\n";
}

// The respondent login's lines (row 11 of the head) into text; 0, 3 for
// missing data, or the result of the PIN file's copy.
int LoginLines(WEB_SETTINGS* w, int m, char** projectList, char* errName, std::string* text) {
    const LOGIN_REC* l = w->login;
    const char* once = (w->flagsA & WEB_A_REUSE_CODES) ? "" : " ONCE";
    // Method 6 passes through both this part and the password part below, so it gets a Pin_File
    // line and a Pwd_Fixed line. Methods 5 and 7 are finished after this one.
    if (m >= 5 && m <= 7) {
        if (l->idQuestion < 1) return 3;
        *text += Fmt("Pin_File\t%s=\"%s.pin\"%s\r\n", InputName(w, l->idQuestion).c_str(),
                     Quoted(Web_Paths()->baseName).c_str(), once);
    }
    if (m != 2 && m != 3 && m != 4 && m != 6) return 0;
    const int pq = Login_GetPwdQst(l);
    if (pq < 1) return 3;
    const uint32_t pf = Login_GetPwdFlags(l);
    const char* value = Login_GetPwdValue(l);
    // A file is named just when the flag is set and the value is not empty; without one, methods 3
    // and 4 have nothing to check against and give 3.
    const bool file = (pf & PWD_FROM_FILE) && value && *value;
    const char* upper = (pf & PWD_NO_CASE) ? " TOUPPER" : "";
    const std::string name = InputName(w, pq);
    if (m == 3 || m == 4) {
        if (!file) return 3;
        *text += Fmt("Pin_File\t%s=\"%s\"%s%s\r\n", name.c_str(),
                     Quoted(FileNameOf(value).c_str()).c_str(), once, upper);
        if (m == 4) {
            // Rule 2 combines name and PIN, and then STRICT is left out even when its flag is set.
            const int rule = int((l->flags >> 17) & 3);
            *text += Fmt("Pin_Second\t%s%s%s\r\n", InputName(w, l->nameQuestion).c_str(),
                         (l->flags & LOGIN_STRICT) && rule != 2 ? " STRICT" : "",
                         rule == 2 ? " COMBINE" : "");
        }
    } else {
        *text += Fmt("Pwd_Fixed\t%s=\"%s\"%s\r\n", name.c_str(),
                     Quoted(file ? FileNameOf(value).c_str() : value).c_str(), upper);
    }
    // The copy comes after the lines are in text, so the caller can still write them when the copy
    // fails.
    return file ? CopyToProject(UtilOf(w), value, projectList, errName, "PIN file copy",
                                m == 3 || m == 4)
                : 0;
}

// Row 12: the progress bar of a header of cells. The header layout keeps
// its values at record offset 156: four cell widths (16 bits each), the bar
// width (16 bits; 2 or less means 80), then the bar height and the start,
// slider and end picture widths (8 bits each).
std::string ProgressLine(const WEB_SETTINGS* w) {
    const WEB_HDRFTR* h = w->header;
    // The line is written for a header whose low two flag bits are 1 and whose bits 5-7 are not
    // all zero; otherwise the result is empty and adds nothing to the head.
    if (!h || (h->flags & 3) != 1 || !((h->flags >> 5) & 7)) return std::string();
    const WEB_HDRFTR_LAYOUT v = Web_HdrFtrLayout(h);
    return Fmt("Progress_Bar\t%d, %d, %d, %d, %d\r\n", v.barWidth <= 2 ? 80 : v.barWidth,
               v.barHeight, v.startWidth, v.sliderWidth, v.endWidth);
}

// Row 17: the two messages of every report login; false when one lacks
// them.
bool RptLoginMsgs(const WEB_SETTINGS* w, std::string* text) {
    // k numbers the logins as Doc_NextRptLogin yields them, from 1, and becomes part of the key.
    // On a missing message the function returns false with text partly filled, and the caller then
    // writes none of it.
    int cursor = 0, k = 0;
    LOGIN_REC* l = nullptr;
    while (Doc_NextRptLogin(w, &cursor, &l)) {
        ++k;
        const char* under = LoginText(l, 10);
        const char* none = LoginText(l, 9);
        if (!*under || !*none) return false;
        const std::string a = Fmt("RptUnderMin_Msg_%d_0\t", k);
        const std::string b = Fmt("RptNoLogin_Msg_%d_0\t", k);
        *text += a + MsgHtml(under, kRptMsgMax - int(a.size())) + "\r\n";
        *text += b + MsgHtml(none, kRptMsgMax - int(b.size())) + "\r\n";
    }
    return true;
}

// Row 18: the date/time and ranking messages, when some question of the
// questionnaire has such a test.
std::string TestMsgs(WEB_SETTINGS* w, DOCUMENT* doc) {
    // Walks the questions on the questionnaire's tiles, including those inside grids, and notes
    // which of the two test kinds occur. The messages are fixed text, so one question of a kind is
    // enough to add its line.
    bool date = false, rank = false;
    const int login = LoginQst(w);
    QST_STORE* store = Qst_ProjectStore();
    const TILE_LIST* body = doc->body;
    for (const CFG_QST& t : TileQsts(doc->body, 1, body ? body->count : 0)) {
        // Questions with flag bit 8 are left out, but the login question is looked at even with
        // that bit.
        if ((QstFlags(w, t.q) & 8) && t.q != login) continue;
        int kind = ANS_TEST_NONE;
        Web_GetAnswerTest(doc, t.q, Qst_GetScale(store, t.q), nullptr, &kind);
        date = date || kind == ANS_TEST_DATE;
        rank = rank || kind == ANS_TEST_RANK;
        if (date && rank) break;
    }
    std::string s;
    if (date)
        s += "DateTime_Msgs_0\t\"the hour is missing or unusable|the minutes are missing or "
             "unusable|the seconds are missing or unusable"
             "|the year is missing or unusable|the month is missing or unusable|the day is "
             "missing or unusable"
             "|Ju could be Jun or Jul|J could be Jan, Jun or Jul"
             "|A could be Apr or Aug|M or Ma could be Mar or May"
             "|an alphabetic month abbreviation like Apr or Dec is required"
             "|it must have a year between 1600 and 2199|it requires a 4-digit year"
             "|it requires a 2-digit or 4-digit year|T could be Tu or Th|S could be Sa or Su"
             "|the day is too big for this month|there is extra information|it is too "
             "early|it is too late\"\r\n";
    if (rank)
        s += "ForceRank_Msgs_0\t\"the answer is not 1 to maximum ranked|it needs all the ranks "
             "from 1 down|ranks cannot be skipped |ranks cannot be duplicated\"\r\n";
    return s;
}

// The head after the file was created; 0 or a failing result.
int WriteHead(WEB_SETTINGS* w, WEB_OUT* out, char** projectList, char* errName,
              const SERVER_SITE* site, DOCUMENT* doc) {
    // Writes the rows in a fixed order, passing each finished part to Put before the next is
    // built, so a failure leaves the earlier rows in the file. The caller has already checked that
    // the login method is 1 to 7, hence login is not null here.
    MORVELL_UTIL* u = UtilOf(w);
    const PUBLISH_PATHS* p = Web_Paths();
    const LOGIN_REC* login = w->login;
    const int m = Method(login);
    const char* project = Ans_GetDataFilePath(Ans_ProjectDb());
    std::string t = Fmt("Survey_Name\t%s\r\nComment: From project %s\r\nComment: For ASP "
                        "Scripting\r\nRevision\t%s%s%s\r\n\r\n",
                        Value(Notice(w, 5)).c_str(), Value(project).c_str(), SITE_PROGRAM_REVISION,
                        "", IsHosted(site) ? " KV" : "");
    if (p->contentUrl[0]) t += Fmt("Content_URL\t%s\r\n\r\n", Value(p->contentUrl).c_str());
    if (p->contentScriptFolder[0])
        t += Fmt("Content_Dir\t%s\r\n\r\n", Value(p->contentScriptFolder).c_str());
    if (p->adminPassword[0]) t += Fmt("Proj_Admin_Pwd\t%s\r\n", Value(p->adminPassword).c_str());
    if (int rc = Put(out, t)) return rc;

    // A bookmark that fails takes precedence over one that starts a new login; at most one of the
    // two words is written.
    t = Fmt("Respondent_Mgmt\t%s%s%s\r\n", MethodName(m),
            (login->flags & (1u << 20)) ? " EASY_RETURN" : "",
            Web_BookmarkFails(w)      ? " ON_QNP_FAIL"
            : Web_BookmarkNewLogin(w) ? " ON_QNP_NEWSVY"
                                      : "");
    if (w->flagsA & (1u << 27)) t += "Cookie_Weeks\t52\r\n";
    if (int rc = Put(out, t)) return rc;

    const int popup = int((w->flagsB >> 26) & 7);
    // Kind 1 is NONE and 3 is MENULESS; the other values, 0 included, fall back to WITHMENU.
    t = Fmt("Popup_Window\t%s\r\n", popup == 1 ? "NONE" : popup == 3 ? "MENULESS" : "WITHMENU");
    if (int rc = Put(out, t)) return rc;

    const int launch = int((w->flagsB >> 12) & 7);
    // The field has room for 0 to 7, but 0 means no embedded launch and just modes 1 and 2 have a
    // line; larger values end the head with a data error.
    if (launch > 2) return Fail(u, kSrcHead, MVERR_DATA);
    if (launch) {
        if (int rc = Put(out, "Embedded_Launch\t" + LaunchValues(w, launch))) return rc;
    }
    // Set when the launch or either go-to works by file. The Embedded_Path line is then written
    // once, after both go-tos, however many of them need it.
    bool byFile = launch && ((w->flagsB >> 16) & 3) == 1;
    static const char* const kGotoKeys[] = {"Completed_GoTo\t", "Incomplete_GoTo\t"};
    for (int which = 0; which < 2; ++which) {
        std::vector<char> v(kGotoFileMax + 1);
        if (Web_FormatGotoUrl(w, v.data(), int(v.size()), which, 0)) return TopErr(u);
        // An empty result means no destination is set, so the key is left out altogether and the
        // go-to's kind does not count towards byFile.
        if (!v[0]) continue;
        byFile = byFile || GotoKind(w, which) == 1;
        if (int rc = Put(out, std::string(kGotoKeys[which]) + v.data() + "\r\n")) return rc;
    }
    if (byFile) {
        t = "Embedded_Path\t\"" + Quoted(p->projectScriptFolder) + "Embedded\\\"\r\n";
        if (int rc = Put(out, t)) return rc;
    }

    t.clear();
    if (int rc = LoginLines(w, m, projectList, errName, &t)) {
        // The lines collected so far are still written, and the result of this Put is passed over,
        // so that the caller receives the login failure itself.
        Put(out, t);
        return rc;
    }
    t += ProgressLine(w);
    t += "\r\nComment: These messages are for Translation 0:\r\n";
    if (int rc = Put(out, t)) return rc;

    static const struct {
        const char* key;
        int notice;
    } kMsgs[] = {{"Ans_Err_Msg_0\t", 8},
                 {"Wlcm_Back_Msg_0\t", 17},
                 {"Was_Done_Msg_0\t", 19},
                 {"Expired_Msg_0\t", 23}};
    // These messages are optional and an empty notice leaves its key out. The password and PIN
    // messages further down depend on the login method instead and are written even when their
    // text is empty.
    for (const auto& msg : kMsgs)
        if (*Notice(w, msg.notice)) {
            if (int rc = Put(out, MsgLine(msg.key, Notice(w, msg.notice)))) return rc;
        }
    if (m >= 2 && m <= 7) {
        t = MsgLine("Pwd_Invalid_Msg_0\t", Notice(w, 6));
        // The message for a used code has a place just when codes cannot be reused, the same
        // setting that adds ONCE to the Pin_File line.
        if (!(w->flagsA & WEB_A_REUSE_CODES)) t += MsgLine("Pwd_Used_Msg_0\t", Notice(w, 7));
        if (int rc = Put(out, t)) return rc;
    }
    if (m >= 3 && m <= 7) {
        t = MsgLine("Start_NG_Msg_0\t", Notice(w, 41)) +
            MsgLine("Resume_NG_Msg_0\t", Notice(w, 42));
        if (int rc = Put(out, t)) return rc;
    }
    t.clear();
    if (!RptLoginMsgs(w, &t)) return Fail(u, kSrcHead, MVERR_RANGE);
    if (int rc = Put(out, t)) return rc;
    if (int rc = Put(out, TestMsgs(w, doc))) return rc;
    return Leave(u, kSrcHead);
}

// The pass-through configuration text as lines of the file: a line that
// begins with a blank or a control character gets one blank and one tab in
// place of them; in any other line the first run of blanks and control
// characters after its first word becomes one tab. Line ends are copied.
std::string PassThrough(const char* text) {
    std::string s;
    const char* p = text;
    // Each round handles one line and then its line ends, so empty lines are kept. For example,
    // "Key", three blanks and "a b" become "Key", a tab and "a b": blanks after the first gap stay
    // as they are.
    while (p && *p) {
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n')
            ++end;
        const char* q = p;
        // Bounded by end, because CR and LF are also at or below 32 and would otherwise be
        // swallowed as blanks, joining two lines.
        const auto blank = [&](const char* c) {
            return c < end && static_cast<unsigned char>(*c) <= 32;
        };
        if (blank(q)) {
            while (blank(q))
                ++q;
            s += " \t";
        } else {
            while (q < end && !blank(q))
                ++q;
            s.append(p, size_t(q - p));
            if (blank(q)) {
                while (blank(q))
                    ++q;
                s += '\t';
            }
        }
        s.append(q, size_t(end - q));
        p = end;
        // Copies the whole run of line ends, which also moves p on when the line itself was empty,
        // so the loop ends.
        while (*p == '\r' || *p == '\n')
            s += *p++;
    }
    return s;
}

// The pipe kinds that work on a database. On a hosted site WritePipeGroup puts a comment line in
// their place.
bool IsDbPipe(const DATA_PIPE* p) {
    const uint32_t k = p->flags & PIPE_KIND_MASK;
    return k == PIPE_DB_IN || k == PIPE_DB_OUT || k == PIPE_STATUS;
}

std::string Describe(const DATA_PIPE* p, int n) {
    char buf[1024];
    Web_DescribePipe(p, n, buf, int(sizeof buf));
    return buf;
}

// The pipes of the tail (one group: pipe-ins, or pipe-outs) into the file
// and the log. partial, for the pipe-outs, gets '1' for each of the first 12
// written as a text-file pipe that keeps partial responses.
int WritePipeGroup(WEB_SETTINGS* w, WEB_OUT* out, VSTR* log, char** projectList, char* errName,
                   bool hosted, bool in, char* partial) {
    MORVELL_UTIL* u = UtilOf(w);
    const int count = in ? w->pipeInCount : w->pipeOutCount;
    bool first = true;
    // The number written is the slot's number, not a running count: with slot 2 empty, the next
    // line is still for pipe 3. Slots beyond WEB_PIPES are not read, whatever the stored count.
    for (int i = 1; i <= count && i <= WEB_PIPES; ++i) {
        DATA_PIPE* p = in ? w->pipeIn[i - 1] : w->pipeOut[i - 1];
        if (!p) continue;
        // A blank line sets off the group and is written with its first pipe, so a group without
        // pipes leaves no trace.
        std::string t = first ? "\r\n" : "", path;
        first = false;
        const char* what = in ? "In" : "Out";
        if (hosted && IsDbPipe(p)) {
            t +=
                Fmt("Comment: SQL Pipe_%s_%d cannot be used by Kestrova\r\n", in ? "In" : "Out", i);
            Log(log, Fmt("\r\n   Pipe %s %d is SQL, cannot be used by Kestrova", what, i));
        } else {
            if (int rc = Web_FormatPipeLines(p, i, w, &t, &path)) return rc;
            Log(log, std::string("\r\n   Pipe ") + what + " " + Describe(p, i));
            // The limit of 12 matches the caller's string, whose positions 1 to 12 belong to the
            // pipe-outs; a later pipe would overwrite its end.
            if (partial && i <= 12 && (p->flags & PIPE_KIND_MASK) == PIPE_TEXT_OUT &&
                !(p->flags & PIPE_OPT_NO_PARTIALS))
                partial[i] = '1';
        }
        if (int rc = Put(out, t)) return rc;
        // A text pipe-in reads a file on the server, so that file joins the upload. The kind test
        // also keeps out database pipes, for which path was left empty.
        if (in && (p->flags & PIPE_KIND_MASK) == PIPE_TEXT_IN && !path.empty())
            if (int rc = CopyToProject(u, path.c_str(), projectList, errName, "Pipe-in file copy",
                                       false))
                return rc;
        // Catches an error recorded along the way by a call whose result is not tested, such as
        // Log.
        if (Pending(u)) return TopErr(u);
    }
    return 0;
}

} // namespace

int Web_WriteConfigHead31(WEB_SETTINGS* w, const char* path, WEB_OUT** holder, char** projectList,
                          char* errName, const SERVER_SITE* site) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcHead)) return TopErr(u);
    if (!w) return Fail(u, kSrcHead, MVERR_NULL_OBJECT);
    if (!holder) return Fail(u, kSrcHead, MVERR_NULL_ARG);
    DOCUMENT* doc = WebSet_Doc(w);
    const int m = Method(w->login);
    // Method 8 is refused here as well as a missing login record, which Method reports as 0. The
    // test stands before the file is opened, so a refusal creates none.
    if (!doc || !path || !*path || m < 1 || m > 7) return Fail(u, kSrcHead, MVERR_RANGE);
    if (int rc = WebOut_Open(path, holder)) return rc;
    // The output stays in holder even when the head fails; nothing here closes it, so that falls
    // to the caller.
    const int rc = WriteHead(w, *holder, projectList, errName, site, doc);
    if (rc) NameCfgFile(errName);
    return rc;
}

int Web_FormatGotoUrl(WEB_SETTINGS* w, char* target, int size, int which, int plain) {
    MORVELL_UTIL* u = UtilOf(w);
    // Emptied before the checks, so the caller finds a terminated string whatever the result.
    if (target && size > 0) target[0] = 0;
    if (Refuse(u, kSrcGoto)) return TopErr(u);
    if (!w) return Fail(u, kSrcGoto, MVERR_NULL_OBJECT);
    if (!target || size < 1) return Fail(u, kSrcGoto, MVERR_NULL_ARG);
    if (which != 0 && which != 1) return Fail(u, kSrcGoto, MVERR_RANGE);
    char* stored = which ? w->incompleteText : w->completeText;
    if (!stored) return 0;
    // Trims a copy, so that formatting the value leaves the stored text alone apart from the two
    // corrections below.
    std::vector<char> buf(std::strlen(stored) + 1);
    std::memcpy(buf.data(), stored, buf.size());
    u->TrimAnsiCrLf(buf.data(), 1);
    std::string url = buf.data();
    if (url.empty()) return Leave(u, kSrcGoto);
    if (url[0] == '?') {
        // A bare query cannot be a destination: it is dropped from the settings.
        stored = FreeBlk(u, stored);
        SetGotoText(w, which, stored);
        return Leave(u, kSrcGoto);
    }
    // An address is relative when no ":" or "/" comes before its query. "done.htm?next=a/b" is
    // relative, since the slash is behind the question mark; "sub/done.htm" is not.
    const bool relative = url.substr(0, url.find('?')).find_first_of(":/") == std::string::npos;
    // A question mark with nothing after it is dropped. For an address that is not relative the
    // shortened form also replaces the stored one, and the pointer is set again because the string
    // copy may move the block.
    if (url.back() == '?') {
        url.pop_back();
        if (!relative) {
            u->ShoStrCpy(&stored, url.c_str());
            SetGotoText(w, which, stored);
        }
    }
    // Joined on directly, so the content URL has to end with its separator. The result is cut to
    // the length allowed for a content URL.
    if (relative) {
        url = std::string(Web_Paths()->contentUrl) + url;
        if (url.size() > size_t(WEB_CONTENT_URL_MAX)) url.resize(WEB_CONTENT_URL_MAX);
    }
    const int kind = GotoKind(w, which);
    std::string v = plain ? url : "\"" + Quoted(url.c_str()) + "\"";
    v += kind == 1 ? ", VIA_FILE" : ", VIA_URL";
    const uint8_t* fields = which ? w->passIncomplete : w->passComplete;
    // The list holds 16-bit field numbers and ends at the first 0 or at the end of the block, so
    // it needs no terminator when full.
    const long count = fields ? Size(u, fields) / 2 : 0;
    for (long i = 0; i < count; ++i) {
        const int f = pbase::LoadI16(fields + 2 * i);
        if (!f) break;
        // Numbers below -11 have no entry in the name tables and are skipped. Of the rest, 7
        // becomes Q0007 and -5 becomes entry 4, ERR_NUM, or its description in plain form.
        if (f < -11) continue;
        v += plain ? ", " : ",";
        v += f > 0 ? Fmt("Q%04d", f) : (plain ? kFieldTexts : kFieldKeys)[-f - 1];
    }
    // The smaller of the kind's limit and the caller's buffer less its terminator applies. With a
    // size of 100 a URL go-to is cut to 99 bytes instead of 250.
    size_t limit = kind == 1 ? kGotoFileMax : kGotoUrlMax;
    if (limit > size_t(size - 1)) limit = size_t(size - 1);
    if (v.size() > limit) v.resize(limit);
    std::memcpy(target, v.c_str(), v.size() + 1);
    return Leave(u, kSrcGoto);
}

int Web_WriteConfigRptLogin31(WEB_SETTINGS* w, WEB_OUT* out, char** projectList, char* errName,
                              int i, const LOGIN_REC* login) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcRptLogin)) return TopErr(u);
    if (!w) return Fail(u, kSrcRptLogin, MVERR_NULL_OBJECT);
    if (!login) return Fail(u, kSrcRptLogin, MVERR_NULL_ARG);
    if (!out) return Fail(u, kSrcRptLogin, MVERR_NULL_HOLDER);
    // A login that no report uses gets no line, and its files are not copied either.
    if (Doc_CountWebRpts(w, i) <= 0) return 0;
    // A report login that shares the respondent login takes its method,
    // password record and filter.
    const bool shared = (login->flags & (1u << 15)) && w->login;
    // src supplies the method, password record and rules, while the name and description below
    // still come from the report login itself.
    const LOGIN_REC* src = shared ? w->login : login;
    const int m = Method(src);
    if (m == 7) return Fail(u, kSrcRptLogin, MVERR_RANGE);
    std::string t = Fmt("\r\nRptLogin_%d\tName=\"%s\",HtmlFile=\"%s\",Rpts=", i,
                        Quoted(login->description).c_str(), Quoted(login->name).c_str());
    // cursor holds the number of the report just found, so reports 2 and 5 give "Rpts=2|5".
    int cursor = 0;
    for (bool first = true; Doc_NextWebRpt(w, &cursor, i, nullptr); first = false)
        t += (first ? "" : "|") + std::to_string(cursor);
    const uint32_t pf = Login_GetPwdFlags(src);
    const char* value = Login_GetPwdValue(src);
    const bool file = (pf & PWD_FROM_FILE) && value && *value;
    if (m == 4) {
        // Rule 3 has no word and leaves NamePwd empty. STRICT is added without a separator, for
        // example "NameUniqueStrict".
        const int rule = int((src->flags >> 17) & 3);
        t += ",NamePwd=";
        t += rule == 0 ? "NameUnique" : rule == 1 ? "PwdUnique" : rule == 2 ? "Combine" : "";
        if (src->flags & LOGIN_STRICT) t += "Strict";
    }
    if (m == 3 || m == 4 || m >= 8) {
        if (file) t += Fmt(",Pin=\"%s\"", Quoted(FileNameOf(value).c_str()).c_str());
    } else if (m == 2 || m == 6) {
        // The server gets the password clear: the project holds it protected.
        t += Fmt(",Pwd=\"%s\"", Quoted(file ? FileNameOf(value) : Login_PwdText(src)).c_str());
    }
    // Copied before the line is written, so a failed copy leaves no line for this login. A file
    // already in the upload list, such as one the respondent login named, is not copied again.
    if (file && m != 0 && m != 1 && m != 5)
        if (int rc = CopyToProject(u, value, projectList, errName, "Report login file copy",
                                   m == 3 || m == 4 || m >= 8))
            return rc;
    // Three sources for the filter, tried in order: a shared login takes it from the scale of the
    // password question, a password typed into the settings can just ask for upper case, and the
    // rest use the password flags when they are active.
    const char* filter = "";
    if (shared) {
        const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), Login_GetPwdQst(w->login));
        // Bits 11-14 are read for a written-answer scale alone; for another kind they count as 0
        // and give no filter.
        const uint32_t smart = Scale_Kind(sc) == SC_WRITTEN ? (sc->flags >> 11) & 15 : 0;
        filter = smart == 2 ? "PIN4" : smart == 3 ? "PIN5" : "";
    } else if ((m == 2 || m == 6) && !file) {
        filter = (pf & PWD_NO_CASE) ? "ToUpper" : "";
    } else if (pf & PWD_ACTIVE) {
        const uint32_t k = (pf >> 2) & 7;
        filter = k == 1 ? "PIN4" : k == 2 ? "PIN5" : k == 3 ? "ToUpper" : "";
    }
    t += ",Filter=";
    t += filter;
    t += "\r\n";
    if (int rc = Put(out, t)) return rc;
    return Leave(u, kSrcRptLogin);
}

int Web_WriteConfigReport31(WEB_SETTINGS* w, WEB_OUT* out, int r, const WEB_RPT* report) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcReport)) return TopErr(u);
    if (!w) return Fail(u, kSrcReport, MVERR_NULL_OBJECT);
    if (!report) return Fail(u, kSrcReport, MVERR_NULL_ARG);
    if (!out) return Fail(u, kSrcReport, MVERR_NULL_HOLDER);
    const int kind = int(report->flags & 7);
    const int32_t minimum = int32_t(report->spare16); // the responses a report needs
    // The login number comes from the field named kind, and the type from the low three flag bits.
    // Flags 10 with kind 1 and a minimum of 5 give "Type=Activity,Login=1,URL_Ok=T,MinResp=5". A
    // negative minimum is written as 0.
    const std::string t =
        Fmt("Report_%d\tName=\"%s\",Type=%s,Login=%d,URL_Ok=%c,MinResp=%ld\r\n", r,
            Quoted(report->name).c_str(),
            kind == 1   ? "Instant"
            : kind == 2 ? "Activity"
            : kind == 3 ? "FullZTrq"
                        : "",
            int(report->kind), (report->flags & 8) ? 'T' : 'F', long(minimum > 0 ? minimum : 0));
    if (int rc = Put(out, t)) return rc;
    return Leave(u, kSrcReport);
}

int Web_WriteConfigTail31(WEB_SETTINGS* w, WEB_OUT* out, VSTR* log, char** projectList,
                          char* errName, const SERVER_SITE* site, int gridSets, int scaleSets) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcTail)) return TopErr(u);
    if (!w || !out || !projectList) return Fail(u, kSrcTail, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!doc) return Fail(u, kSrcTail, MVERR_DATA);
    QST_STORE* store = Qst_ProjectStore();
    // Without a store the questions and the scale are all 0, and the lines are still written, as
    // Q0000 and Q0000S000N.
    const int pagesQst = store ? store->webPagesQst : 0;
    const int elapsedQst = store ? store->elapsedQst : 0;
    const QST_RCD* elapsed = elapsedQst > 0 ? Qst_Get(store, elapsedQst) : nullptr;
    std::string t = Fmt("\r\nFPAGES\tQ%04d\r\nFELAPSED\tQ%04dS%03dN\r\n", pagesQst, elapsedQst,
                        elapsed ? int(elapsed->scale) : 0);
    if (int rc = Put(out, t)) return rc;

    if (App_HasHostingExt()) {
        t = Fmt("\r\nBW_Lead\t%s\r\n", Value(Notice(w, 20)).c_str());
        const char* pass = Notice(w, 47);
        if (*pass) {
            t += "\r\n" + PassThrough(pass) + "\r\n";
            // The log shows the text as it was entered, while the file gets it with its blanks
            // turned into tabs.
            Log(log, std::string("\r\nCFG PASSTHRU:\r\n\r\n") + pass + "\r\n");
        }
        if (int rc = Put(out, t)) return rc;
    }

    const bool hosted = IsHosted(site);
    DATA_PIPE* status = w->textPipeOut;
    if (w->pipeInCount > 0 || w->pipeOutCount > 0 || status) Log(log, "\r\nDATA PIPING:\r\n");
    // Position i stands for pipe-out i, and position 0 is preset to '1'. If pipe 2 alone keeps
    // partial responses, the string becomes "1010000000000". Its 13 characters go unchanged into
    // RspPartial below.
    char partial[14] = "1000000000000";
    if (int rc = WritePipeGroup(w, out, log, projectList, errName, hosted, true, nullptr))
        return rc;
    if (int rc = WritePipeGroup(w, out, log, projectList, errName, hosted, false, partial))
        return rc;
    if (status) {
        // The status pipe is numbered after the last pipe-out slot, so with 3 pipe-outs it is 4. A
        // negative count is treated as 0.
        const int n = (w->pipeOutCount > 0 ? w->pipeOutCount : 0) + 1;
        if (hosted) {
            t = "\r\nComment: SQL Pipe_Out_Status cannot be used by Kestrova\r\n";
            Log(log, "\r\n   Pipe Status is SQL, cannot be used by Kestrova");
        } else {
            t = "\r\n";
            if (int rc = Web_FormatPipeLines(status, n, w, &t, nullptr)) {
                NameCfgFile(errName);
                Leave(u, kSrcTail);
                return rc;
            }
            Log(log, "\r\n   Pipe Status " + Describe(status, n));
        }
        if (int rc = Put(out, t)) return rc;
    }

    t = Fmt("\r\nRandom_Grids\t%d\r\nRandom_Scales\t%d\r\n", gridSets, scaleSets);
    // Both throttle lines are written together or not at all: the site must be hosted, the option
    // on and both texts present.
    if (hosted && (w->flagsC & (1u << 31)) && *Notice(w, 30) && *Notice(w, 31))
        t += Fmt("\r\nThrottle_To\t%s\r\nThrottle_From\t%s\r\n", Value(Notice(w, 30)).c_str(),
                 Value(Notice(w, 31)).c_str());
    // The site's second publish time is the publish moment in local time.
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (site) {
        const MV_FILETIME local{site->lastPublish[2], site->lastPublish[3]};
        SplitFileTime(&local, &day, &month, &year, &hour, &minute, &second, 1);
    }
    t += Fmt("\r\nPublished_Local\t%04d%02d%02d%02d%02d%02d\r\n", year, month, day, hour, minute,
             second);
    t += std::string("Published_UTC\t") + Web_PublishStamp;
    // The page list gives the count when there is one, otherwise the document's own count serves.
    const PAGE_LIST* pl = Doc_GetPageList(doc);
    const int pages = pl ? pl->pages : doc->pageCount;
    // From here on each value has a fixed width, as the comment line written into the file says. A
    // change of length in one value would shift the ones after it, so new values must be padded to
    // the same width.
    t += "\r\n\r\nComment: the following must be in an exact fixed format, zero-padded, no "
         "whitespace\r\n"
         "\r\nEndCfg\r\n"
         "NewCfg=T\r\n"
         "LastArchive=00000000000000\r\n"
         "ArchiveAt=Mo02\r\n"
         "RspE=012\r\n"
         "RspA=0000\r\n"
         "RspAuto=T\r\n"
         "RspSave=F\r\n"
         "RspPartial=";
    t += partial;
    t += "\r\nLastRspChk=00000000000000\r\n"
         "SvyPgsPerMin=00500\r\n";
    // Held between 0 and 9999 so that the value fills exactly four digits; 12 pages give 0012.
    t += Fmt("PgsPerSvy=%04d\r\n", pages < 0 ? 0 : pages > 9999 ? 9999 : pages);
    t += "SurveyStart=0000000000\r\n"
         "SurveyStop=0000000000\r\n"
         "MaxResp=00000000\r\n"
         "Maint=F\r\n"
         "Mode=Test\r\n"
         "SwitchedTLC=00000000000000\r\n"
         "ReportsStart=0000000000\r\n"
         "ReportsStop=0000000000\r\n";
    if (int rc = Put(out, t)) return rc;
    return Leave(u, kSrcTail);
}
