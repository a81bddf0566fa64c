/*
 * Builds the tab-separated configuration lines of a published survey and the opening part of its
 * publish log. The head writer opens the output, leaves it with the caller and gathers in a bit
 * set the questions whose answers must travel to later pages. The page writer then adds one page's
 * next-page rule and answer checks to an open output, and reads such a set to note forwarding in
 * the log. Tiles are turned into pages through PageOf, so skips and checks rest on the same page
 * split. Both file writers compose their text in a string and pass it on with one Put.
 */
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "platform/ui/system.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "render/gfx_layout.h"
#include "tiles/skip.h"
#include "tiles/tile_ref.h"
#include "webgen/web30_int.h"
#include "webgen/web_cfgint.h"
#include "webgen/web_publog.h"
#include "webgen/web_qtest.h"

using namespace projutil;
using namespace web30;
using webcfg::Log;
using webcfg::Quoted;
using webcfg::Value;

namespace {

// Source numbers handed to Refuse, Fail, Leave and Report, one for each of the three writers, so
// that an error can be traced to the writer that raised it.
enum : uint16_t { kSrcHead = 0x52B4, kSrcPage = 0x52E9, kSrcLog = 0xD114 };
enum : int { kLabelMax = 100 };

// Stands in the log where a password would be. An unset administrator password prints as nothing
// instead, so the log still shows whether one exists.
constexpr const char* kMask = "********";
// Joins the items of one check line: each further item starts on a new line after a space and a
// tab. The comma between items is part of the item text.
constexpr const char* kCont = "\r\n \t";

// Yields the record only when the settings carry a password and the record is active. The question
// number is not tested here, so a caller that needs one must check it, as Web_WriteConfigHead30
// does.
const PWD_QST* Pwd(const WEB_SETTINGS* w) {
    if (!w || !(w->flagsA & WEB30_A_CARRY_PWD)) return nullptr;
    const QST_STORE* s = Qst_ProjectStore();
    const PWD_QST* p = s ? s->pwd : nullptr;
    return p && (p->flags & PWD_ACTIVE) ? p : nullptr;
}

std::string FileNameOf(const char* path) {
    std::string p = path ? path : "";
    const size_t k = p.find_last_of("/\\");
    return k == std::string::npos ? p : p.substr(k + 1);
}

// An unknown question gives an empty label. The buffer is one byte longer than the length passed
// on, which leaves room for the terminator.
std::string Label(int q) {
    char label[kLabelMax + 1] = "";
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q)) Qst_GetRptLabelAnsi(r, label, kLabelMax);
    return label;
}

// The texts are stored from 0 while questions count from 1, so question 3 reads string 2. A null
// list, a question below 1 or an absent string gives an empty text, which callers can append
// without a test.
const char* PerQst(const PACKEDSTR* list, int q) {
    const char* s = list && q > 0 ? PACKEDSTR::GetStr(list, q - 1) : nullptr;
    return s ? s : "";
}

TILE_REF RefAt(TILE_LIST* list, int n) {
    TILE_REF r{};
    Tile_GetRef(list, &r, n, Qst_ProjectStore());
    return r;
}

bool IsGraphic(const TILE_REF& r) {
    return Tile_GetKind(&r) == TILE_KIND_INLINE;
}

// The last tile of a page, 0 when the page holds none.
int LastTileOf(WEB_SETTINGS* w, int page) {
    const DOCUMENT* doc = WebSet_Doc(w);
    // Counts down so that the first hit is the page's last tile. A document without a body starts
    // at 0 and falls straight through.
    for (int t = doc && doc->body ? doc->body->count : 0; t >= 1; --t)
        if (PageOf(w, t) == page) return t;
    return 0;
}

// The source tile of a skip record: its tile, or the last tile of its page
// (a question anywhere on the page is answered when the page is sent).
int SourceTile(WEB_SETTINGS* w, const SKIP_RCD* r) {
    return Skip_SourceKind(r) == SKIP_FROM_PAGE ? LastTileOf(w, r->source) : r->source;
}

// A record from a page already holds the page number; one from a tile holds a tile number that has
// to be looked up.
int SourcePage(WEB_SETTINGS* w, const SKIP_RCD* r) {
    return Skip_SourceKind(r) == SKIP_FROM_PAGE ? r->source : PageOf(w, r->source);
}

// A place the record leads to (its target, or an entry's target, first or
// last) as a page: a record from a page names pages, one from a tile names
// tiles. An exit of the survey (-1) is no page.
int PlacePage(WEB_SETTINGS* w, const SKIP_RCD* r, int n) {
    // Both forms turn -1 into 0: here by the sign test, below because PageOf gives 0 for a tile
    // outside the document.
    if (Skip_SourceKind(r) == SKIP_FROM_PAGE) return n > 0 ? n : 0;
    return PageOf(w, n);
}

// The skip or branch that starts from page k, else the branch page k lies
// inside.
const SKIP_RCD* RecordForPage(WEB_SETTINGS* w, TILE_LIST* list, int k) {
    // A record that starts on page k wins over a branch around it, hence two passes; in each the
    // first match in list order is taken. The cursor has to go back to 0 before the second pass.
    int cur = 0;
    SKIP_RCD* r = nullptr;
    while (Skip_Next(list, &cur, &r)) {
        const int type = Skip_Type(r);
        if ((type == SKIP_TYPE_SKIP || type == SKIP_TYPE_BRANCH) && SourcePage(w, r) == k) return r;
    }
    cur = 0;
    // Page k lies inside when the source page is before it and the target page after it. For a
    // branch from page 2 to target page 7, pages 3 to 6 match and page 7 does not.
    while (Skip_Next(list, &cur, &r))
        if (Skip_Type(r) == SKIP_TYPE_BRANCH && SourcePage(w, r) < k &&
            PlacePage(w, r, r->target) > k)
            return r;
    return nullptr;
}

// The grid column of question q in grid g (0 when not found).
int ColumnOf(const GRID_RCD* g, int q) {
    int col = 0;
    if (const int pos = Grid_FindQstPos(g, q)) Grid_PosToRowCol(g, pos, nullptr, &col);
    return col;
}

// Expects at least one limit above 0, which the caller checks, so the last return is reached only
// with a maximum. Limits 2 and 4 give "between 2 and 4", 2 and 0 give "at least 2", 0 and 3 give
// "no more than 3". Scales other than multiple checkboxes have no count to speak of and get the
// fixed sentence.
std::string MustText(const QST_RCD* r, const SCALE_RCD* sc) {
    if (!(Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc))) return "Must Answer question.";
    if (r->minAns > 0 && r->maxAns > 0)
        return Fmt("Must have between %d and %d answers", r->minAns, r->maxAns);
    if (r->minAns > 0) return Fmt("Must have at least %d answers", r->minAns);
    return Fmt("Must have no more than %d answers", r->maxAns);
}

// The check sets of a page in the order their lines are written.
enum { S_EMAIL, S_PIN, S_NUMBER, S_DATE, S_ZIP, S_PATTERN, S_RANK, S_MUST, S_COUNT };
// Indexed by the sets S_EMAIL to S_ZIP, so the order must follow that enum. The sets from
// S_PATTERN on get their names in Web_WriteConfigPage30.
const char* const kPrefix[] = {"Test_EMail_", "Test_PIN_", "Test_Number_", "Test_DateTime_",
                               "Test_ZipPostal_"};
// Indexed by the ANS_TEST_ kind, not by the set, so its order differs from kPrefix: the two PIN
// kinds share one set but have a name each.
const char* const kLogName[] = {"e-mail",    "PIN4",       "PIN5",      "Number",
                                "Date/Time", "Force Rank", "Zip/Postal"};

} // namespace

// An empty setting falls back to the built-in constant, so the token is not blank just because the
// setting is. The pointer refers to a static string that the next call rewrites; copy the text to
// keep it longer.
const char* Web30_TestToken() {
    static std::string token;
    token = App_GetSettings().GetString("Web30", "TestToken", WEB30_TEST_TOKEN);
    if (token.empty()) token = WEB30_TEST_TOKEN;
    return token.c_str();
}

// Collects the text before opening the output, so a failed check leaves no file behind. On success
// the open output is in *file for the caller to continue and close; after a failed write it is not
// closed here either. Questions are added to whatever forwarded already holds.
int Web_WriteConfigHead30(WEB_SETTINGS* w, const char* path, WEB_OUT** file, uint8_t* forwarded) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcHead)) return TopErr(u);
    if (!w) return Fail(u, kSrcHead, MVERR_NULL_OBJECT);
    if (!file) return Fail(u, kSrcHead, MVERR_NULL_ARG);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!path || !*path || !doc || !forwarded) return Fail(u, kSrcHead, MVERR_RANGE);
    const bool asp = Web30_IsAsp(w), hosted = Web30_IsHosted(w);
    // D is the zero-padded width of question numbers: with 3 digits, question 7 is written as
    // Q007.
    const int D = WebSet_QstDigits(w);
    const char* project = Ans_GetDataFilePath(Ans_ProjectDb());
    std::string s =
        Fmt("Survey_Name\t%s\r\nComment\tFrom project %s\r\nComment\tFor %s "
            "Scripting\r\n\r\n",
            Value(Web30_Text(w, 5)).c_str(), Value(project).c_str(), asp ? "ASP" : "perl");
    // A hosted survey gets a marker in place of its content directory and, further down, of its
    // administrator password; its content URL is left out.
    s += Fmt("Cfg_Err_Msg\t%s\r\nRevision\t%s\r\nContent_Dir\t%s\r\n",
             Value(Web30_Text(w, 9)).c_str(), Web30_Revision(w),
             hosted ? "_KV_CONTDIR_" : Value(Web30_Text(w, 4)).c_str());
    if (*Web30_Text(w, 10) && !hosted)
        s += Fmt("Content_URL\t%s\r\n\r\n", Value(Web30_Text(w, 10)).c_str());
    if ((w->flagsA & WEB30_A_DONE_GOTO) && *Web30_Text(w, 11))
        s += Fmt("Done_Goto\t%s\r\n", Value(Web30_Text(w, 11)).c_str());
    if (hosted)
        s += "Proj_Admin_Pwd\t_KV_ADMINPWD_\r\n";
    else if (const std::string admin = Web30_AdminPassword(w); !admin.empty())
        s += Fmt("Proj_Admin_Pwd\t%s\r\n", Value(admin.c_str()).c_str());
    if (const PWD_QST* p = Pwd(w)) {
        s += Fmt("Pwd_Invalid_Msg\t%s\r\nPwd_Used_Msg\t%s\r\n", Value(Web30_Text(w, 6)).c_str(),
                 Value(Web30_Text(w, 7)).c_str());
        // A password test names its question; without one the server could
        // never match the answer.
        if (p->question < 1) return Fail(u, kSrcHead, MVERR_DATA);
        const int q = p->question;
        // Only the name of the password file is written, without its directory. ONCE is added
        // unless reuse is allowed. This form also forwards the password question, which the
        // fixed-value form does not do here.
        if (p->flags & PWD_FROM_FILE) {
            s += Fmt("Pwd_File\tQ%0*d=\"%s\"%s\r\n", D, q,
                     Quoted(FileNameOf(p->text).c_str()).c_str(),
                     (w->flagsA & WEB30_A_PWD_REUSE) ? "" : " ONCE");
            Add(forwarded, q);
        } else {
            s += Fmt("Pwd_Fixed\tQ%0*d=\"%s\"%s\r\n", D, q, Quoted(p->text).c_str(),
                     (p->flags & PWD_NO_CASE) ? ",TOUPPER" : "");
        }
    }
    if (*Web30_Text(w, 8)) s += Fmt("Ans_Err_Msg\t%s\r\n", Value(Web30_Text(w, 8)).c_str());

    const int count = Qst_Count(Qst_ProjectStore());
    // Flag value 1 asks for forwarding. Web_WriteConfigPage30 tests value 2 for required answers
    // and value 4 for answer tests.
    for (int q = 1; q <= count; ++q)
        if (webcfg::QstFlags(w, q) & 1) Add(forwarded, q);
    TILE_LIST* list = doc->body;
    if (list && Skip_HasAny(list)) {
        int cur = 0;
        SKIP_RCD* r = nullptr;
        while (Skip_Next(list, &cur, &r)) {
            // A record without a question has nothing to carry.
            if (r->question < 1) continue;
            // Pages inside a branch also choose their next page by the branch question (see
            // RecordForPage), so its answer is forwarded wherever the question stands.
            if (Skip_Type(r) == SKIP_TYPE_BRANCH) {
                Add(forwarded, r->question);
                continue;
            }
            const int t = SourceTile(w, r);
            const int page = PageOf(w, t);
            // Walks back from the source tile. Meeting the question ends the search, as its answer
            // arrives with this page; reaching an earlier page first means it has to be forwarded.
            // If the source page holds tiles 6 to 8 and the question is tile 4, tile 5 is already
            // on the earlier page and the question is added. On page 1 the walk runs out and adds
            // nothing, and a source tile of 0 never starts it.
            for (int i = t; i >= 1 && i <= list->count; --i) {
                const TILE_REF ref = RefAt(list, i);
                if (PageOf(w, i) < page) {
                    Add(forwarded, r->question);
                    break;
                }
                const int kind = Tile_GetKind(&ref);
                if (kind == TILE_KIND_GRID || kind == TILE_KIND_INLINE) continue;
                if (Tile_GetQstNum(&ref) == r->question) break;
            }
        }
    }
    // Errors the helpers recorded on the way are picked up here, while no output has been opened
    // yet.
    if (Pending(u)) return Leave(u, kSrcHead);
    std::string fwd;
    // The set has WEB30_QSET_SIZE bytes with one bit for each question, so the loop stops at its
    // end even if the project has more questions.
    for (int q = 1; q <= count && q < WEB30_QSET_SIZE * 8; ++q)
        if (Has(forwarded, q)) fwd += Fmt("Q%0*d, ", D, q);
    if (!fwd.empty()) s += "Forward_Ans\t" + fwd + "\r\n";

    // Fail records the error, but the comma makes the function return the output's own result
    // code.
    if (int rc = WebOut_Open(path, file)) return Fail(u, kSrcHead, uint16_t(rc)), rc;
    if (int rc = Put(*file, s)) return rc;
    return 0;
}

// Writes page k's file name, its next-page rule and one line for each kind of check in use. A null
// log drops only the log text. An error in a question's check returns before Put, so nothing of
// the page reaches the file, though the log may already have lines for it.
int Web_WriteConfigPage30(WEB_SETTINGS* w, WEB_OUT* file, int k, VSTR* log,
                          const uint8_t* forwarded) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcPage)) return TopErr(u);
    if (!w) return Fail(u, kSrcPage, MVERR_NULL_OBJECT);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!file || !doc) return Fail(u, kSrcPage, MVERR_RANGE);
    const int D = WebSet_QstDigits(w);
    const int N = Pages(w);
    TILE_LIST* list = doc->body;
    std::string s = Fmt("\r\nSurvey_Page_%d\t%s_%d.%s\r\n", k, Web30_Text(w, 1), k,
                        Web30_IsAsp(w) ? "asp" : "htm");
    if (log) Log(log, Fmt("\r\n    Output Page %d\r\n", k));

    // The next-page rule: reaching the last page ends the survey (written
    // negative) unless the last page has a form.
    const bool doneGoto = (w->flagsA & WEB30_A_DONE_GOTO) != 0;
    // With 5 pages and no done-goto, page 5 is written as -5; with a done-goto it stays 5. Page 0,
    // an exit, stays 0.
    const auto dest = [&](int p) { return p == N && !doneGoto ? -p : p; };
    // The default is the following page; the last page has none and gets 0.
    int T = k < N ? k + 1 : 0;
    std::string E;
    if (k < N && list) {
        if (const SKIP_RCD* r = RecordForPage(w, list, k)) {
            E = Fmt(", Q%0*d, ", D, r->question);
            int cur = 0, v = 0, a = 0, z = 0;
            if (Skip_Type(r) == SKIP_TYPE_BRANCH) {
                T = PlacePage(w, r, r->target);
                bool any = false;
                // Each entry holds an answer and its first and last place. Take a branch on page 2
                // with answer 1 for pages 3 to 4, answer 2 for pages 5 to 6, and target 7. On page
                // 3 answer 1 is already under way and goes to page 4, answer 2 goes to 5, and the
                // rest to 7. On page 4 the entry for answer 1 is used up and is left out, so that
                // answer goes to 7.
                while (Skip_NextTriple(r, &cur, &v, &a, &z)) {
                    if (PlacePage(w, r, z) <= k) continue;
                    const int p = PlacePage(w, r, a) > k ? PlacePage(w, r, a) : k + 1;
                    E += Fmt("%d=%d, ", v, dest(p));
                    any = true;
                }
                // With no entry reaching past page k, the question is dropped and only the target
                // remains.
                if (!any) E.clear();
            } else {
                // A skip lists answers with their destinations; T stays the following page for an
                // answer without an entry.
                while (Skip_NextPair(r, &cur, &v, &a))
                    E += Fmt("%d=%d, ", v, dest(PlacePage(w, r, a)));
            }
        }
    }
    s += Fmt("Next_From_%d\t%d%s\r\n", k, dest(T), E.c_str());
    if (Pending(u)) return Leave(u, kSrcPage);

    // The checks of the page's questions.
    struct ITEM {
        int q;
        std::string text;
    };
    std::vector<ITEM> sets[S_COUNT];
    const int pwdQ = PwdQst(w);
    QST_STORE* store = Qst_ProjectStore();
    const auto msgOf = [&](int q, bool must, const char* fallback) {
        // The question's own text comes first, then the fixed wording for the password question,
        // then the fallback. questionTexts1 holds the messages for required answers,
        // questionTexts2 those for answer tests.
        std::string m = PerQst(must ? w->questionTexts1 : w->questionTexts2, q);
        if (m.empty()) m = q == pwdQ ? "Password is not usable" : fallback;
        return Quoted(m.c_str());
    };
    // Adds one question's items to the sets and its notes to the log, and returns 0 or the error
    // that stops the page. lastRankCol belongs to the caller so that it lasts across the questions
    // of one grid.
    const auto check = [&](int q, const GRID_RCD* grid, int* lastRankCol) -> int {
        const QST_RCD* rec = Qst_Get(store, q);
        const SCALE_RCD* sc = Qst_GetScale(store, q);
        if (!rec) return 0;
        const uint16_t flags = webcfg::QstFlags(w, q);
        std::string names;
        const auto name = [&](const char* n) {
            names += (names.empty() ? "" : ", ") + std::string(n);
        };
        const std::string ref = Fmt("Q%0*d", D, q);
        // The password question is tested even when its flags do not ask for it.
        if (q == pwdQ || (flags & 4)) {
            int kind = ANS_TEST_NONE, patt = 0;
            Web_GetAnswerTest(doc, q, sc, &patt, &kind);
            const std::string M = msgOf(q, false, "Answer problem");
            switch (kind) {
            case ANS_TEST_RANK: {
                // Forced ranking compares the questions of a grid column, so a ranked question
                // outside a grid is a data error.
                if (!grid) return Fail(u, kSrcPage, MVERR_DATA);
                const int col = ColumnOf(grid, q);
                // One item covers a whole column. If question 4 comes first in a column with 7 and
                // 9, its item names Q04, Q07 and Q09, and 7 and 9 add nothing when they follow
                // directly.
                if (col == *lastRankCol) break;
                *lastRankCol = col;
                std::string item = "\"" + ref;
                for (int pos = 0, o = 0; Grid_NextQst(grid, &pos, &o, 0);)
                    if (o != q && ColumnOf(grid, o) == col) item += Fmt(",Q%0*d", D, o);
                item += "\"=\"" + webcfg::RankText(sc) + "\" Msg=\"" +
                        msgOf(q, false, "Does not meet forced ranking rules because _ERR_DETAIL") +
                        "\",";
                sets[S_RANK].push_back({q, item});
                name(kLogName[kind]);
                break;
            }
            case ANS_TEST_EMAIL:
            case ANS_TEST_PIN4:
            case ANS_TEST_PIN5:
            case ANS_TEST_NUMBER:
            case ANS_TEST_DATE:
            case ANS_TEST_ZIP: {
                std::string value;
                int set = S_EMAIL;
                if (kind == ANS_TEST_PIN4 || kind == ANS_TEST_PIN5) {
                    set = S_PIN;
                    // The digit comes from the scale: a written scale with 2 in flag bits 11 to 14
                    // gives 4, and everything else gives 5.
                    value =
                        Scale_Kind(sc) == SC_WRITTEN && ((sc->flags >> 11) & 15) == 2 ? "4" : "5";
                } else if (kind == ANS_TEST_NUMBER) {
                    set = S_NUMBER;
                } else if (kind == ANS_TEST_DATE) {
                    set = S_DATE;
                    char code[64] = "";
                    Scale_FmtCodeText(&sc->dtFmt, code);
                    value = Quoted(code);
                } else if (kind == ANS_TEST_ZIP) {
                    set = S_ZIP;
                }
                sets[set].push_back({q, ref + "=\"" + value + "\" Msg=\"" + M + "\","});
                name(kLogName[kind]);
                break;
            }
            default:
                break;
            }
            if (patt) {
                char re[4096];
                if (Web_PatternToRegex(w, sc->pattern, re, int(sizeof re)))
                    return Leave(u, kSrcPage);
                sets[S_PATTERN].push_back({q, ref + "=\"" + Quoted(re) + "\" Msg=\"" + M + "\","});
                name("Pattern");
            }
        }
        std::string must;
        // Required counts are written only outside grids and only with a limit above 0, which
        // MustText relies on.
        if (!grid && (flags & 2) && (rec->minAns > 0 || rec->maxAns > 0)) {
            sets[S_MUST].push_back({q, ref + Fmt("=\"%d,%d\" Msg=\"", rec->minAns, rec->maxAns) +
                                           msgOf(q, true, "Answer(s) required") + "\","});
            must = MustText(rec, sc);
        }
        const bool fwd = Has(forwarded, q);
        if (log && (fwd || !names.empty() || !must.empty())) {
            std::string b = Fmt("    Q%d: ", q) + Label(q) + "\r\n";
            if (fwd) b += "        Forwarding answers to following pages.\r\n";
            if (!names.empty())
                b += "        Has answer test on " + names +
                     "\r\n            Warning: " + PerQst(w->questionTexts2, q) + "\r\n";
            if (!must.empty())
                b += "        " + must +
                     "\r\n            Warning: " + PerQst(w->questionTexts1, q) + "\r\n";
            Log(log, b);
        }
        return 0;
    };
    // Page numbers never fall as tile numbers rise (see Web30_SplitPages), so the first tile of a
    // later page can end the loop.
    for (int t = 1; list && t <= list->count; ++t) {
        const int p = PageOf(w, t);
        if (p < k) continue;
        if (p > k) break;
        const TILE_REF ref = RefAt(list, t);
        if (IsGraphic(ref)) continue;
        if (Tile_GetKind(&ref) == TILE_KIND_GRID) {
            // Starts at -1 because ColumnOf gives 0 for a question it cannot place, and that must
            // not look like a column already done.
            int lastRankCol = -1;
            for (int pos = 0, q = 0; ref.gridRcd && Grid_NextQst(ref.gridRcd, &pos, &q, 0);)
                if (int rc = check(q, ref.gridRcd, &lastRankCol)) return rc;
        } else if (const int q = Tile_GetQstNum(&ref); q >= 1) {
            int none = -1;
            if (int rc = check(q, nullptr, &none)) return rc;
        }
        if (Pending(u)) return Leave(u, kSrcPage);
    }
    for (int set = 0; set < S_COUNT; ++set) {
        auto& items = sets[set];
        if (items.empty()) continue;
        // Items were gathered in page order; the line lists them by question number.
        std::stable_sort(items.begin(), items.end(),
                         [](const ITEM& a, const ITEM& b) { return a.q < b.q; });
        if (set < S_PATTERN)
            s += Fmt("%s%d\t", kPrefix[set], k);
        else
            s += Fmt(set == S_PATTERN ? "Test_Patt_%d\t"
                     : set == S_RANK  ? "Force_Rank_%d\t"
                                      : "Must_Ans_%d\t",
                     k);
        // On page 2, question 3 with limits 1 and 2 gives Must_Ans_2, a tab, then Q03="1,2" and
        // its Msg text, at a width of 2 digits.
        for (size_t i = 0; i < items.size(); ++i)
            s += (i ? kCont : "") + items[i].text;
        s += "\r\n";
    }
    if (Pending(u)) return Leave(u, kSrcPage);
    return Put(file, s);
}

// Has no result, so errors are only reported. The sections depend on the variant: Perl surveys get
// script URLs and management links, ASP surveys that are not hosted get directories and the
// administration page, and hosted ones get neither.
void Web_LogHead30(WEB_SETTINGS* w, VSTR* log) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcLog)) return;
    if (!w) return Report(u, kSrcLog, MVERR_NULL_OBJECT);
    if (!log) return Report(u, kSrcLog, MVERR_NULL_ARG);
    const DOCUMENT* doc = WebSet_Doc(w);
    if (!doc) return Report(u, kSrcLog, MVERR_DATA);
    const bool asp = Web30_IsAsp(w), hosted = Web30_IsHosted(w);
    const int mode = Web_SurveyMode(w);
    char now[64] = "";
    const uint64_t t = pbase::NowFileTime();
    // The 64-bit time is split into its low half, then its high half.
    const MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    FmtFileTime(&ft, 1, now);
    const auto text = [&](int n) { return std::string(Web30_Text(w, n)); };
    std::string s = Fmt("Log of Wexform publish of %d: %s\r\n    published to %s", int(doc->owner),
                        doc->name ? doc->name : "", Web30_Text(w, 0));
    s += std::string("\r\n        written at ") + now;
    s += logtext::ProjectLines() + "\r\n";
    s += "\r\nSERVER SETTINGS:\r\n\r\n";
    // Hosted is tested first because a hosted survey is also an ASP survey.
    if (hosted)
        s += "   Kestrova project\r\n\r\n";
    else if (!asp)
        s += "   Scripting language: perl (5.0+ recommended) Requires _p1b Wexform "
             "libraries.\r\n\r\n";
    else
        s += Fmt("   Scripting language: ASP 2.0+ and VB Script 5.0+. Requires _%s Wexform "
                 "libraries.\r\n\r\n",
                 mode == 6 ? "D1O" : "A1B");
    s += "   Survey Name: " + text(5) + "\r\n\r\n";
    if (const std::string note = Web_StarterTextNote(doc); !note.empty()) s += note + "\r\n";
    if (!asp) {
        // Follows the separator used inside the subdirectory text, or a slash when it holds no
        // backslash.
        const char sep = text(3).find('\\') != std::string::npos ? '\\' : '/';
        s += Fmt("   Project Sub-Directory: %c%s%c\r\n\r\n", sep, Web30_Text(w, 3), sep);
    } else if (!hosted) {
        s += "   Project Data Directory: " + text(14) + "\r\n\r\n";
    }
    s += "   Base Filename: " + text(1) + "\r\n\r\n";
    if (!asp)
        s += "   Script URL: " + text(2) + "\r\n\r\n";
    else if (!hosted)
        s += "   Library Directory: " + text(13) + "\r\n\r\n";
    if (!hosted)
        s +=
            "   Content URL: " + text(10) + "\r\n\r\n   Content Directory: " + text(4) + "\r\n\r\n";
    if (!text(11).empty()) s += "   Done goto URL: " + text(11) + "\r\n\r\n";
    const std::string admin = text(12).empty() ? "" : kMask;
    if (!hosted) s += "   Project Administrator Password: " + admin + "\r\n\r\n";
    if (!asp) {
        const std::string S = Fmt("&P2=%s/%s\r\n\r\n", Web30_Text(w, 3), Web30_Text(w, 1));
        s += "PROJECT MANAGEMENT:\r\n\r\n";
        s += "   Test Installation: " + text(2) +
             "wexc_p1b.pl?test_project_install=" + Web30_TestToken() + S;
        s += "   Make New SDH Files: " + text(2) + "wexc_p1b.pl?new_sdh_set=" + admin + S;
        s += "   Note: these must be typed exactly including upper/lower case (like P2 not "
             "p2).\r\n\r\n";
    } else if (!hosted) {
        s +=
            "PROJECT ADMINISTRATION:\r\n\r\n   After the files are uploaded to the server use this "
            "browser URL to prepare the server data files:\r\n\r\n      " +
            Fmt("%s%s_Admin.asp\r\n\r\n", Web30_Text(w, 10), Web30_Text(w, 1));
    }
    s += "PASSWORD ACCESS TEST:\r\n\r\n";
    if (const std::string login = Web_LoginNote30(w); !login.empty()) s += "   " + login + "\r\n";
    const PWD_QST* p = Pwd(w);
    if (p) {
        s += Fmt("    Password question Q%d: ", p->question) + Label(p->question) + "\r\n";
        // The log gives the password file as stored, path included, whereas the configuration has
        // only its name. A fixed value is masked.
        if (p->flags & PWD_FROM_FILE)
            s += Fmt("       On %sfile ", (w->flagsA & WEB30_A_PWD_REUSE) ? "" : "one-time-use ") +
                 std::string(p->text ? p->text : "") + "\r\n";
        else
            s += Fmt("       On the %s fixed value = ",
                     (p->flags & PWD_NO_CASE) ? "non-case-sensitive" : "case-sensitive") +
                 std::string(kMask) + "\r\n";
    } else {
        s += "   None\r\n";
    }
    s += "\r\nWARNING MESSAGES:\r\n\r\n";
    if (p) s += "   Password Invalid: " + text(6) + "\r\n\r\n";
    s += "   Answer Errors Found: " + text(8) + "\r\n\r\n";
    s += "   System/Configuration Error: " + text(9) + "\r\n\r\n";
    s += "CONTENT FILES:\r\n\r\n";
    Log(log, s);
    Leave(u, kSrcLog);
}
