/*
 * Turns one survey page into configuration text: in one call its file, next page and answer tests,
 * in another the list of its questions. The page writer gathers the questions of the page, sorts
 * their tests into one map per kind of line and joins the maps only at the end, so that entries
 * found question by question come out grouped by key. The next-page helpers read the skip records
 * of the document body, the others the question, its grid and its scale. The same pass fills the
 * caller's answer-test list and the log. Helpers that return only text leave their errors pending,
 * which is why the pending state is tested before anything is put out.
 */
#include "webgen/web_config_pages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "project/docaccess.h"
#include "project/projutil.h"
#include "project/webrpt_help.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "webgen/web_cfgint.h"
#include "webgen/web_qint.h"
#include "webgen/web_qtest.h"

using namespace projutil;
using namespace webcfg;
using webq::Fmt;
using webq::Put;
using webq::QRef;
using webq::UtilOf;

namespace {

enum : uint16_t { kSrcPage = 0x52E9, kSrcQuestions = 0xD173 };
// 2008 bits are 251 bytes, so the highest question number a set can hold is 2007.
enum : int { kLabelMax = 100, kQstSetBits = 2008 };

// The test lines of a page in the order they are written: the key (the
// first six take the page number after them, the others are formats), the
// suffix of the answer-test list and whether the message is the required
// prompt.
enum TestSet : int {
    T_EMAIL,
    T_PIN,
    T_NUMBER,
    T_DATE,
    T_ZIP,
    T_OTHER,
    // From here on the keys in kSets are formats with a %d. The writing loop compares against this
    // value, so a new set must go on the right side of it and at the same place in the table.
    T_PATTERN,
    T_RANK,
    T_SUM,
    T_MUST,
    T_GRID_MUST,
    T_SETS
};
const struct {
    const char* key;
    const char* suffix;
    // Picks the message when an entry is made: true takes the required prompt, false the
    // bad-answer prompt.
    bool required;
} kSets[T_SETS] = {
    {"Test_EMail_", "em", false},       {"Test_PIN_", "pn", false},
    {"Test_Number_", "nm", false},      {"Test_DateTime_", "dt", false},
    {"Test_ZipPostal_", "zp", false},   {"Test_Other_", "ob", false},
    {"Test_Patt_%d\t", "pa", false},    {"Force_Rank_%d\t", "fr", false},
    {"Force_Sum_%d\t", "fs", false},    {"Must_Ans_%d\t", "ma", true},
    {"Grid_Must_Ans_%d\t", "gm", true},
};

// Indexed directly by the ANS_TEST_ kind, so the order must follow those constants. It is read
// only for a kind other than ANS_TEST_NONE.
const char* const kTestNames[] = {"e-mail",    "PIN4",       "PIN5",       "Number",
                                  "Date/Time", "Force Rank", "Zip/Postal", "Other Blank/Box",
                                  "Forced Sum"};

// Page p as a destination: a final page (shown after the answers were
// sent) is written negative.
int Dest(const PAGE_LIST* l, int p) {
    // Page 7 gives 7, or -7 when it is a closing page.
    return PageList_PageRole(l, p) == PAGE_ROLE_CLOSING ? -p : p;
}

// True when page n is the last page of one of the branch's arms. The cursor has to start at 0;
// Skip_NextTriple moves it on.
bool EndsOn(const SKIP_RCD* r, int n) {
    int cur = 0, code = 0, first = 0, last = 0;
    while (Skip_NextTriple(r, &cur, &code, &first, &last))
        if (last == n) return true;
    return false;
}

// The triples of a branch that go on after page n, each destination not
// after page n replaced by the next page; the number written.
int BranchArms(const SKIP_RCD* r, const PAGE_LIST* l, int n, std::string* v) {
    int cur = 0, code = 0, first = 0, last = 0, written = 0;
    while (Skip_NextTriple(r, &cur, &code, &first, &last)) {
        // An arm that ends at or before n is already passed. With n = 4, an arm of code 2 over
        // pages 3 to 6 is written "2=5, " because its start is moved up to the next page, while
        // one over pages 7 to 9 keeps 7.
        if (last <= n) continue;
        *v += Fmt("%d=%d, ", code, Dest(l, first > n ? first : n + 1));
        ++written;
    }
    // Zero tells the caller that no arm goes on, so that it can drop the text it began.
    return written;
}

// The value of Next_From_n: the default next page, or the page's skip or
// branch as "default, question, answer=page, ...", or a go-to's page and a
// blank.
std::string NextValue(WEB_SETTINGS* w, DOCUMENT* doc, int n) {
    const PAGE_LIST* l = Doc_GetPageList(doc);
    const int pages = l ? l->pages : 0;
    int def = 0;
    SKIP_RCD* start = nullptr;
    SKIP_RCD* span = nullptr;
    // The last page, or a document without a page list, keeps the default 0 and no skip records,
    // and the value becomes "0".
    if (n < pages) {
        def = Dest(l, n + 1);
        start = Skip_GetForPage(doc->body, n);
        span = Skip_BranchAroundPage(doc->body, n);
    }
    const bool startBranch = start && Skip_Type(start) == SKIP_TYPE_BRANCH;
    std::string v;
    if ((start && !startBranch) || span) {
        if (start && Skip_Type(start) == SKIP_TYPE_GOTO) {
            // A target of -1 is written as 0 here and in the pairs below; other targets go through
            // Dest.
            v = Fmt("%d ", start->target == -1 ? 0 : Dest(l, start->target));
        } else if (start) {
            // With default 5 and the pairs 1 to page 8 and 2 to -1, the text is "5, " and the
            // question, then "1=8, 2=0, ".
            v = Fmt("%d, %s, ", def, QRef(w, start->question).c_str());
            int cur = 0, code = 0, target = 0;
            while (Skip_Type(start) == SKIP_TYPE_SKIP && Skip_NextPair(start, &cur, &code, &target))
                v += Fmt("%d=%d, ", code, target == -1 ? 0 : Dest(l, target));
        }
        // At the end of one of its arms a branch goes on to the page after
        // it, or into another arm that goes on.
        if (span && EndsOn(span, n)) {
            // The default itself is changed, not just the text: when no arm goes on after page n,
            // the value returned is the page after the branch.
            def = Dest(l, span->target);
            if (!v.empty()) v += "| ";
            v += Fmt("%d, %s, ", def, QRef(w, span->question).c_str());
            if (!BranchArms(span, l, n, &v)) v.clear();
        }
    } else if (startBranch) {
        // Reached only when no branch lies around the page. The default becomes the branch's
        // target page, and it alone is returned if no arm goes on.
        def = Dest(l, start->target);
        v = Fmt("%d, %s, ", def, QRef(w, start->question).c_str());
        if (!BranchArms(start, l, n, &v)) v.clear();
    }
    return v.empty() ? std::to_string(def) : v;
}

// The other questions of the question's grid column, after it: the grid
// list "Qa,Qb,..." in double quotes.
std::string GridList(WEB_SETTINGS* w, int q, int grid, int col) {
    // The asking question comes first, whatever its row, and the others follow in row order.
    // Without a matrix, or with a column out of range, the list holds this question alone.
    std::string s = "\"" + QRef(w, q);
    const GRID_RCD* g = Qst_GridSlot(Qst_ProjectStore(), grid);
    if (g && g->matrix && col >= 1 && col <= g->cols)
        for (int r = 1; r <= g->rows; ++r) {
            // The matrix is stored column by column: with 4 rows, row 3 of column 2 is at 2 + 4 *
            // 1 = 6. Cells of 0 or less hold no question.
            const int other = g->matrix[(r - 1) + g->rows * (col - 1)];
            if (other > 0 && other != q) s += "," + QRef(w, other);
        }
    return s + "\"";
}

// The date/time bound in the form of its format's family.
std::string DateBound(const SCALE_RCD* sc, const DATETIME_ANS* v) {
    // An unset bound gives empty text, so DateText can keep its place between the bars.
    if (!Scale_AnsIsSet(v)) return std::string();
    const DATETIME_FMT& f = sc->dtFmt;
    int h = 0, m = 0, s = 0, t = 0, day = 0, month = 0, doy = 0, y2 = 0, year = 0;
    Scale_SplitTime(v, &h, &m, &s, &t, &f);
    Scale_SplitDate(v, &day, &month, &doy, &y2, &year);
    // Hours take three digits here, so 26 hours, 5 minutes, 7 seconds and a last part of 3 give
    // "0260507.3".
    if (f.time[0] && (f.time[1] == 'e' || f.time[1] == 'h'))
        return Fmt("%03d%02d%02d.%01d", h, m, s, t);
    // Year and day of the year: day 61 of 2024 at 13:05:09 gives "2024061130509", where the form
    // below gives "20240301130509".
    if (f.date[0] && f.date[2] == 'c') return Fmt("%4d%03d%02d%02d%02d", year, doy, h, m, s);
    return Fmt("%4d%02d%02d%02d%02d%02d", year, month, day, h, m, s);
}

// The bar is written as soon as one bound is set, so the side it stands on tells which one: a
// minimum of 1 gives "1.000000|", a maximum of 10 gives "|10.000000". With no bound the text is
// empty.
std::string NumberBounds(const SCALE_RCD* sc) {
    const bool lo = !Scale_IsNoValue(sc->numMin), hi = !Scale_IsNoValue(sc->numMax);
    if (!lo && !hi) return std::string();
    return (lo ? Fmt("%f", double(sc->numMin)) : std::string()) + "|" +
           (hi ? Fmt("%f", double(sc->numMax)) : std::string());
}

// The format code stands alone when neither bound is set. Otherwise both bars are written, with
// nothing in the place of a missing bound.
std::string DateText(const SCALE_RCD* sc) {
    char code[64] = "";
    Scale_FmtCodeText(&sc->dtFmt, code);
    std::string s = code;
    if (Scale_AnsIsSet(&sc->dtMin) || Scale_AnsIsSet(&sc->dtMax))
        s += "|" + DateBound(sc, &sc->dtMin) + "|" + DateBound(sc, &sc->dtMax);
    return s;
}

// The required-answer text of the log.
std::string RequiredText(const QST_RCD* r, const SCALE_RCD* sc, bool grid) {
    // Only a grid column or a multiple-answer checkbox gets counts in its text; 2 and 4 in a grid
    // give "Column must have between 2 and 4 answers". The last form is for a maximum without a
    // minimum, as the caller asks only when one of the two is nonzero.
    const int lo = r->minAns, hi = r->maxAns;
    if (!grid && !(Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc)))
        return "Must Answer question.";
    const char* pre = grid ? "Column must have" : "Must have";
    if (lo > 0 && hi > 0) return Fmt("%s between %d and %d answers", pre, lo, hi);
    if (lo > 0) return Fmt("%s at least %d answers", pre, lo);
    return Fmt("%s no more than %d answers", pre, hi);
}

// Entries are stored from 0 while questions count from 1. A missing list or entry gives "", never
// null, so callers can test for empty and take the default prompt.
const char* PerQstText(const PACKEDSTR* list, int q) {
    const char* s = list && q > 0 ? PACKEDSTR::GetStr(list, q - 1) : nullptr;
    return s ? s : "";
}

struct ENTRY {
    std::string text; // the entry of the line
    std::string msg;  // its message
};

} // namespace

// The text is built in a local string and put out in one piece at the end, so an error on the way
// writes nothing to the file, though the log may already hold notes of the page. The utility
// object is taken before w is tested because the failure itself is reported through it.
int Web_WriteConfigPage31(WEB_SETTINGS* w, WEB_OUT* out, int n, VSTR* ansTests, VSTR* log) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcPage)) return TopErr(u);
    if (!w) return Fail(u, kSrcPage, MVERR_NULL_OBJECT);
    if (!out || !ansTests) return Fail(u, kSrcPage, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!doc) return Fail(u, kSrcPage, MVERR_DATA);
    const PAGE_LIST* l = Doc_GetPageList(doc);
    // Every page has these lines: put together in place.
    const std::string page = std::to_string(n);
    std::string t;
    t.reserve(1024); // the page's lines, grown test by test
    t.append("\r\nSurvey_Page_").append(page).append("\t").append(Web_Paths()->baseName);
    t.append("-").append(page).append(".asp\r\n");
    Log(log, "\r\n    Output Page " + page + "\r\n");
    if (PageList_PageRole(l, n) != PAGE_ROLE_CLOSING)
        t.append("Next_From_")
            .append(page)
            .append("\t")
            .append(NextValue(w, doc, n))
            .append("\r\n");
    // NextValue returns only text, so an error raised beneath it is picked up here.
    if (Pending(u)) return Leave(u, kSrcPage);

    // The items of the page: the login's questions first on page 1, then
    // the questions of its tiles.
    std::vector<CFG_QST> items;
    if (n == 1) {
        int login[3] = {};
        Doc_GetLoginQsts(w, login);
        // Unused login slots stay 0 and are passed over. Grid and column 0 make the login
        // questions count as standing outside a grid.
        for (int q : login)
            if (q > 0) items.push_back({q, 0, 0});
    }
    // The tile range is given by its last tile, not by its end: first tile 5 and a count of 3 give
    // 5 to 7.
    if (const PAGE_ENTRY* e = PageList_GetPage(l, n)) {
        const std::vector<CFG_QST> tiles =
            TileQsts(doc->body, e->firstTile, e->firstTile + e->tileCount - 1);
        items.insert(items.end(), tiles.begin(), tiles.end());
    }

    QST_STORE* store = Qst_ProjectStore();
    const int loginQ = LoginQst(w);
    // The maps are keyed by question number, so each line lists its entries in increasing order,
    // whatever their order on the page.
    std::map<int, ENTRY> sets[T_SETS];
    // The test kind is part of the key, so a column with both a rank and a sum test gets an entry
    // for each. Required columns are counted apart in mustCols.
    std::set<std::tuple<int, int, int>> testCols;
    std::set<std::pair<int, int>> mustCols;
    for (const CFG_QST& it : items) {
        const int q = it.q;
        const QST_RCD* rec = Qst_Get(store, q);
        const SCALE_RCD* sc = Qst_GetScale(store, q);
        // A missing record is an error only if one is pending; otherwise the item is left out.
        if (!rec) {
            if (Pending(u)) return Leave(u, kSrcPage);
            continue;
        }
        const uint16_t flags = QstFlags(w, q);
        const bool isLogin = q == loginQ;
        int kind = ANS_TEST_NONE, patt = 0;
        // Flag bit 8 switches the answer test off, except for the login question, which is always
        // asked for one. Bit 16 below switches off the requirement.
        if (!(flags & 8) || isLogin) Web_GetAnswerTest(doc, q, sc, &patt, &kind);
        const bool grid = it.grid > 0;
        const bool required = !(flags & 16) && (rec->minAns || rec->maxAns);
        // A question without test, pattern or requirement gets no entry and no note in the log.
        if (kind == ANS_TEST_NONE && !patt && !required) continue;

        // The question's own text wins over the default prompts, both for a bad answer and for a
        // required one.
        std::string bad = PerQstText(w->questionTexts2, q);
        if (bad.empty()) bad = isLogin ? "Password is not usable" : Doc_BadAnswerPrompt(sc);
        std::string need = PerQstText(w->questionTexts1, q);
        if (need.empty()) need = Doc_ReqAnswerPrompt();
        const std::string ref = QRef(w, q);
        // Assigning by question number means that a question met again replaces its entry in the
        // same set instead of adding a second one.
        const auto add = [&](int set, std::string text) {
            sets[set][q] = ENTRY{std::move(text), kSets[set].required ? need : bad};
        };
        switch (kind) {
        case ANS_TEST_RANK:
        case ANS_TEST_SUM:
            // Counted once per grid column: the column's first question
            // stands for the column.
            if (!grid) {
                // Outside a grid a rank test ends the page with a data error, while a sum test
                // just adds no entry.
                if (kind == ANS_TEST_RANK) return Fail(u, kSrcPage, MVERR_DATA);
                break;
            }
            // The break leaves only the switch, so a later question of the column still gets its
            // own pattern and required checks.
            if (!testCols.insert({kind, it.grid, it.col}).second) break;
            if (kind == ANS_TEST_RANK)
                add(T_RANK, GridList(w, q, it.grid, it.col) + "=\"" + webcfg::RankText(sc) + "\",");
            else
                add(T_SUM, GridList(w, q, it.grid, it.col) +
                               Fmt("=\"%0.2f\",",
                                   double(Grid_GetColValueOfQst(Qst_GridSlot(store, it.grid), q))));
            break;
        case ANS_TEST_EMAIL:
            add(T_EMAIL, ref + "=\"\",");
            break;
        case ANS_TEST_PIN4:
        case ANS_TEST_PIN5: {
            // The length comes from the scale, not from the kind: bits 11 to 14 of its flags equal
            // to 2, as in 0x1000, on a written scale give "4", anything else "5".
            const bool four = Scale_Kind(sc) == SC_WRITTEN && ((sc->flags >> 11) & 15) == 2;
            add(T_PIN, ref + (four ? "=\"4\"," : "=\"5\","));
            break;
        }
        case ANS_TEST_NUMBER:
            add(T_NUMBER, ref + "=\"" + NumberBounds(sc) + "\",");
            break;
        case ANS_TEST_DATE:
            add(T_DATE, ref + "=\"" + Quoted(DateText(sc).c_str()) + "\",");
            break;
        case ANS_TEST_ZIP:
            add(T_ZIP, ref + "=\"\",");
            break;
        case ANS_TEST_OTHER: {
            // The ending is "M" for a multiple-answer checkbox, or for a written scale whose flag
            // bits 7 to 10 equal 2 (0x100 under the mask 0x780), and "C" otherwise.
            const bool multi = (Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc)) ||
                               (Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x780) == 0x100);
            add(T_OTHER, webq::NamePart(w, q, rec->scale) + (multi ? "M," : "C,"));
            break;
        }
        default:
            break;
        }
        // Separate from the switch, because a question can have a pattern besides another test and
        // then stands in both lines.
        if (patt) {
            char re[4096];
            if (Web_PatternToRegex(w, sc->pattern, re, int(sizeof re))) return Leave(u, kSrcPage);
            add(T_PATTERN, ref + "=\"" + Quoted(re) + "\",");
        }
        if (required) {
            // A minimum of 1 and a maximum of 3 give ="1,3", with the comma that parts it from the
            // next entry. A grid column gets this once, through its first required question.
            const std::string counts = "=\"" + std::to_string(int(rec->minAns)) + "," +
                                       std::to_string(int(rec->maxAns)) + "\",";
            if (!grid)
                add(T_MUST, ref + counts);
            else if (mustCols.insert({it.grid, it.col}).second)
                add(T_GRID_MUST, GridList(w, q, it.grid, it.col) + counts);
        }

        char label[kLabelMax + 1] = "";
        Qst_GetRptLabelAnsi(rec, label, kLabelMax);
        std::string note;
        note.reserve(512);
        note.append("    Q").append(std::to_string(q)).append(": ").append(label).append("\r\n");
        if (kind != ANS_TEST_NONE || patt) {
            note += "        Has answer test on ";
            note += kind != ANS_TEST_NONE ? kTestNames[kind] : "";
            // Both together read "Number, Pattern"; a pattern alone reads "Pattern".
            if (patt) note += kind != ANS_TEST_NONE ? ", Pattern" : "Pattern";
            note += "\r\n            Warning: " + bad + "\r\n";
        }
        if (required)
            note += "        " + RequiredText(rec, sc, grid) + "\r\n            Warning: " + need +
                    "\r\n";
        Log(log, note);
    }

    for (int s = 0; s < T_SETS; ++s) {
        if (sets[s].empty()) continue;
        // For page 3 the first form appends the number, "Test_PIN_3", and the second fills it into
        // the key, "Force_Sum_3", each followed by a tab.
        t += s < T_PATTERN ? Fmt("%s%d\t", kSets[s].key, n) : Fmt(kSets[s].key, n);
        for (const auto& [q, e] : sets[s]) {
            t += e.text;
            // The message stands in a server-script string of the page,
            // which the server shows as HTML.
            const std::string line = "\r\n\"" + QRef(w, q) + kSets[s].suffix + "\",\"" +
                                     Web_VbsString(Web_HtmlText(e.msg)) + "\"";
            ansTests->AddStrs(line.c_str(), int32_t(line.size()));
        }
        t += "\r\n";
    }
    // The last test before output: an error left pending by a helper keeps the whole page text out
    // of the file.
    if (Pending(u)) return Leave(u, kSrcPage);
    if (int rc = Put(out, t)) return rc;
    return Leave(u, kSrcPage);
}

// The key is written with the first question found, so an empty or null set leaves the string
// empty and puts out nothing at all, not even a bare key.
int Web_WriteConfigQuestions31(WEB_SETTINGS* w, WEB_OUT* out, int n, const uint8_t* qstSet) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcQuestions)) return TopErr(u);
    if (!w) return Fail(u, kSrcQuestions, MVERR_NULL_OBJECT);
    if (!out) return Fail(u, kSrcQuestions, MVERR_RANGE);
    std::string t;
    // The set is mostly empty: eight bytes without questions are passed at
    // once.
    constexpr int kBytes = (kQstSetBits + 7) / 8;
    for (int at = 0; qstSet && at < kBytes; at += 8) {
        uint64_t word = 0;
        // 251 bytes do not divide by eight: the last step starts at byte 248 and copies only 3, so
        // nothing is read past the set.
        const int k = std::min(8, kBytes - at);
        // The word is compared only with zero, so the byte order of the machine does not matter.
        // The bits are then read from the set itself.
        std::memcpy(&word, qstSet + at, size_t(k));
        if (!word) continue;
        // A block at byte 8 covers questions 64 to 127. Bit 0 is left out, as questions start at
        // 1. Questions 5 and 12 on page 3 give "Questions_3", a tab and "5,12".
        for (int q = std::max(1, at * 8); q < (at + k) * 8 && q < kQstSetBits; ++q)
            if (qstSet[q / 8] & (1u << (q % 8)))
                (t.empty() ? t = Fmt("Questions_%d\t", n) : t += ',') += std::to_string(q);
    }
    if (t.empty()) return 0;
    if (int rc = Put(out, t + "\r\n")) return rc;
    return Leave(u, kSrcQuestions);
}
