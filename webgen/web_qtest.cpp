/*
 * Derives a question's answer test from its scale, its grid column and the survey mode, names the
 * tests, and rewrites an input pattern as a match expression. The two main operations share no
 * state and do not call each other. A pattern flag of 1 from the first means the pattern text is
 * not empty, so the second has something to translate.
 */
#include "webgen/web_qtest.h"

#include <cstring>
#include <string>

#include "pmlformat/pml_patt.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcPatternToRegex = 0x52FB;

// Both name tables are indexed by ANS_TEST_KIND: entry 5 is the rank test, entry 8 the sum test.
// Reordering the enum means reordering both.
const char* const kLongNames[] = {"E-Mail",      "PIN4",       "PIN5",  "Number",    "Date",
                                  "Forced Rank", "Zip-Postal", "Other", "Forced Sum"};
const char* const kShortNames[] = {"E-Mail", "PIN4",   "PIN5",  "Number", "Date",
                                   "Rank",   "ZipPst", "Other", "Sum"};

bool HasPattern(const SCALE_RCD* s) {
    return s->pattern && s->pattern[0];
}

// The grid of question q of the project's store; 0 when none.
int GridOfQst(int q) {
    QST_STORE* st = Qst_ProjectStore();
    if (q < 1 || q > Qst_Count(st)) return 0;
    const QST_RCD* r = st->qsts[q - 1].rcd;
    return r ? r->grid : 0;
}

// Characters with a meaning in a regular expression; inside a class the
// hyphen has one too.
bool Special(unsigned char c, bool inClass) {
    // strchr also finds the terminating zero, so a zero character would count as special; the
    // caller's loop ends before one.
    return std::strchr("()[]{}^$?*+.|\\/", c) || (inClass && c == '-');
}

} // namespace

const char* Web_AnsTestLongName(int kind) {
    return kind >= 0 && kind <= ANS_TEST_SUM ? kLongNames[kind] : "";
}

const char* Web_AnsTestShortName(int kind) {
    return kind >= 0 && kind <= ANS_TEST_SUM ? kShortNames[kind] : "";
}

int Web_GetAnswerTest(const DOCUMENT* doc, int q, const SCALE_RCD* scale, int* pattern, int* kind) {
    int k = Scale_Kind(scale), test = ANS_TEST_NONE;
    bool patt = false;
    const int g = q > 0 && (k == SC_NUMBERS || k == SC_RANK) ? GridOfQst(q) : 0;
    switch (k) {
    case SC_WRITTEN:
        // A filter of 1 to 4 wins over the pattern, whose flag then stays 0. Flags 0x1800 shifted
        // by 11 give 3, the PIN5 test.
        switch ((scale->flags >> 11) & 15) {
        case 1:
            test = ANS_TEST_EMAIL;
            break;
        case 2:
            test = ANS_TEST_PIN4;
            break;
        case 3:
            test = ANS_TEST_PIN5;
            break;
        case 4:
            test = ANS_TEST_ZIP;
            break;
        default:
            patt = HasPattern(scale);
        }
        break;
    case SC_NUMBERS: {
        float v = Grid_NoValue();
        if (doc && doc->qstnr && doc->qstnr->web && g > 0)
            v = Grid_GetColValueOfQst(Qst_GridSlot(Qst_ProjectStore(), g), q);
        uint32_t bits;
        // Compared by bits, not as floats: the test stays exact even for a marker that does not
        // compare equal to itself.
        std::memcpy(&bits, &v, sizeof bits);
        if (bits != kGridNoValueBits) {
            test = ANS_TEST_SUM;
        } else {
            test = ANS_TEST_NUMBER;
            patt = HasPattern(scale);
        }
        break;
    }
    case SC_DATETIME:
        test = ANS_TEST_DATE;
        patt = HasPattern(scale);
        break;
    case SC_RANK: {
        // True only with 0x10 clear and both 0x8 and 0x4 set: rank flags 0x0C carry no test, while
        // 0x1C or 0x08 give the rank test inside a grid.
        const bool noCheck =
            !(scale->rankFlags & 0x10) && (scale->rankFlags & 0x8) && (scale->rankFlags & 0x4);
        test = g == 0 || noCheck ? ANS_TEST_NONE : ANS_TEST_RANK;
        break;
    }
    case SC_CHECKBOX: {
        const WEB_SETTINGS* w = doc && doc->qstnr ? doc->qstnr->web : nullptr;
        if (w && Web_IsPagedMode(Web_SurveyMode(w)) &&
            (Scale_HasOther(scale) || (Scale_IsMulti(scale) && Scale_HasNa(scale))))
            test = ANS_TEST_OTHER;
        break;
    }
    default:
        break;
    }
    if (pattern) *pattern = patt ? 1 : 0;
    if (kind) *kind = test;
    // Groups as (kind or pattern) ? 1 : 0. A written scale with just a pattern gives 1 while *kind
    // is ANS_TEST_NONE, so a caller has to look at both outputs.
    return test != ANS_TEST_NONE || patt ? 1 : 0;
}

int Web_PatternToRegex(WEB_SETTINGS* w, const char* pattern, char* out, int size) {
    MORVELL_UTIL* u = w && w->util ? w->util : MORVELL_UTIL::Registered();
    if (out && size > 0) out[0] = 0;
    if (Refuse(u, kSrcPatternToRegex)) return TopErr(u);
    if (!w) return Fail(u, kSrcPatternToRegex, MVERR_NULL_OBJECT);
    if (!out || size < 1) return Fail(u, kSrcPatternToRegex, MVERR_NULL_ARG);
    if (!pattern || !*pattern) return 0;
    std::string re = "m/^\\s*";
    int pos = 0;
    for (;;) {
        char literal[PML_PATT_MAX + 1] = {}, code[2] = {};
        int upper = 0, lower = 0, optional = 0, tilde = 0, bad = 0;
        // pos carries the place in the pattern from call to call. The codes 0, 0 and 9 in turn
        // give "m/^\s*\d\d\d?\s*$/", two or three digits with blanks allowed around them.
        if (!EnumScPattern(pattern, &pos, literal, code, &upper, &lower, &optional, &tilde, &bad))
            break;
        if (tilde) re += "\\s*";
        if (literal[0]) {
            // Several characters are alternatives for one position, not a sequence: the literal
            // "-/" becomes "[\-\/]".
            const bool group = literal[1] != 0;
            if (group) re += '[';
            for (const char* p = literal; *p; ++p) {
                const unsigned char c = static_cast<unsigned char>(*p);
                if (c <= 32 || c >= 128)
                    re += "\\s";
                else if (Special(c, group))
                    re += std::string("\\") + char(c);
                else
                    re += char(c);
            }
            if (group) re += ']';
            if (optional) re += '?';
            continue;
        }
        switch (code[0]) {
        case '0':
            re += "\\d";
            break;
        case '9':
            re += "\\d?";
            break;
        case '#':
            re += "[\\d +-]";
            break;
        case 'L':
            re += "[a-zA-Z]";
            break;
        case '?':
            re += "[a-zA-Z]?";
            break;
        case 'A':
            re += "[a-zA-Z0-9]";
            break;
        case 'a':
            re += "[a-zA-Z0-9]?";
            break;
        case '&':
            re += ".";
            break;
        case 'C':
            re += ".?";
            break;
        default:
            break;
        }
    }
    re += "\\s*$/";
    // The terminating zero needs a byte too: an expression of 18 characters is refused at size 18
    // and fits at 19.
    if (int(re.size()) >= size) return Fail(u, kSrcPatternToRegex, MVERR_LIMIT);
    std::memcpy(out, re.c_str(), re.size() + 1);
    return 0;
}
