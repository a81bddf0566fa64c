/*
 * Turns typed or imported answer text into the stored value of a scale, or into a code that says
 * why it is refused. Checking and storing share one parser: it cleans a copy of the text, applies
 * pattern, filter and password where the kind allows them, then converts by scale kind into a
 * local value that reaches the caller only when accepted. Checkbox and rank answers may be given
 * by number or by label, so the label search serves the parser too. The token splitter serves the
 * parser and the search through mapping texts. Parsing, splitting and the mapping search stop at
 * once while an error is pending.
 */
#include "questionnaire/scale_parse.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cp1252.h"
#include "pmlformat/pml_patt.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/sc_err.h"
#include "util/ptc.h"

namespace {
constexpr uint16_t kSrcParse = ScSrc(4, 0x40);

// Takes an unsigned char so that accented letters, 128 and up, are not read as negative and
// counted as control characters.
bool IsCtl(unsigned char c) {
    return c < 32;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Trims blanks and control characters at both ends; with inner set, each
// run of control characters inside (a line break among them) becomes one
// blank, none beside a blank or an answer separator, so the words on either
// side stay apart. The number of runs between words.
int Clean(char* t, bool inner) {
    // Edits in place: a run shrinks to one blank at most, so the write position never passes the
    // read position.
    char* o = t;
    int runs = 0;
    bool words = false, pending = false;
    for (char* p = t; *p; ++p) {
        if (!inner || !IsCtl(static_cast<unsigned char>(*p))) {
            if (*p != ' ') {
                // A run counts only once a non-blank follows it, and only if one came before: "a",
                // line break, "b" gives "a b" and 1, while a break at either end adds nothing.
                runs += pending ? 1 : 0;
                pending = false;
                words = true;
            }
            *o++ = *p;
            continue;
        }
        while (p[1] && IsCtl(static_cast<unsigned char>(p[1])))
            ++p;
        pending = pending || words;
        // A run at the very end may still write a blank here; the trimming below removes it.
        if (o > t && o[-1] != ' ' && o[-1] != ';' && p[1] != ' ' && p[1] != ';') *o++ = ' ';
    }
    *o = 0;
    int n = static_cast<int>(std::strlen(t));
    while (n > 0 && (t[n - 1] == ' ' || IsCtl(static_cast<unsigned char>(t[n - 1]))))
        t[--n] = 0;
    int lead = 0;
    while (t[lead] == ' ' || (t[lead] && IsCtl(static_cast<unsigned char>(t[lead]))))
        ++lead;
    // The extra 1 moves the closing zero along with the text.
    if (lead) std::memmove(t, t + lead, n - lead + 1);
    return runs;
}

// The leading integer of a text; 0 when it starts with no digit.
int LeadingInt(const char* t) {
    // Reading stops once the value has six digits, so a long digit string can't overflow. "3rd
    // choice" gives 3, which means a label that starts with a digit is taken as a number.
    long v = 0;
    for (; IsDigit(*t) && v < 100000; ++t)
        v = v * 10 + (*t - '0');
    return static_cast<int>(v);
}

struct PARSE {
    const SCALE_RCD* s;
    // Holds whichever form the kind stores: a float, tenths of a rating, one byte, a bit per box
    // (box n at bit n - 1), or a text pointer.
    uint8_t value[32];
    const char* text = nullptr;
};

// Reads the parts one by one, each as a number first and as a label second, and sets the value in
// P as it goes. On a refusal P.value may be half filled; the caller then clears the output instead
// of copying it.
int ParseBoxes(PARSE& P, char* t, int digitList, const ANS_CHECK_OPTS* opts,
               const SC_ANS_LABELS* doc) {
    const SCALE_RCD* s = P.s;
    bool multi = Scale_IsMulti(s);
    if (digitList) {
        char* o = t;
        bool run = false;
        for (char* p = t; *p; ++p) {
            if (IsDigit(*p)) {
                *o++ = *p;
                run = false;
            } else if (std::strchr(" ,;.+-*/", *p)) {
                // A whole run of separators becomes one semicolon. An empty part reads as the end
                // of the list, so "1, 2" turned into "1;;2" would lose the 2.
                if (!run) *o++ = ';';
                run = true;
            } else
                return SC_ANS_UNUSABLE;
        }
        *o = 0;
    }
    int count = 0;
    const char* cur = t;
    char tok[kScAnsTokenMax + 2];
    int nb = s->boxCount;
    // Other comes after the boxes and the n/a box: with 5 boxes it is 7 if the scale has n/a, else
    // 6.
    int otherPos = nb + 1 + (Scale_HasNa(s) ? 1 : 0);
    for (;;) {
        int r = Scale_NextAnsToken(&cur, multi, 0, tok);
        if (r < 0) return SC_ANS_UNUSABLE;
        if (r == 1) break;
        int n = LeadingInt(tok);
        if (n == 0) {
            n = Scale_FindPosByLabel(tok, s, doc);
            // "0" and "-2" have no usable leading number and usually no label, so they are
            // reported as too low rather than as unreadable.
            if (n == 0) return tok[0] == '0' || tok[0] == '-' ? SC_ANS_BELOW : SC_ANS_UNUSABLE;
        }
        if (Scale_IsOtherPos(s, n) || (Scale_HasOther(s) && n == otherPos)) {
            Scale_SetAnsOther(s, P.value, 1);
            ++count;
            if (!multi) break;
            continue;
        }
        // n/a ends the list even on a multiple-answer scale; parts after it are not read.
        if (Scale_IsNaPos(s, n)) {
            Scale_SetAnsNa(s, P.value, 1);
            ++count;
            break;
        }
        if (n < 1) return SC_ANS_BELOW;
        if (n > nb) return SC_ANS_ABOVE;
        // Boxes marked in this bitmap can't be chosen. It may be shorter than the box count, and
        // boxes past its end count as choosable.
        const uint8_t* na = s->boxes ? s->boxes->noAnswer : nullptr;
        if (na && (n - 1) / 8 < ScUtil()->ShoSize(na) && (na[(n - 1) / 8] & (1 << ((n - 1) % 8))))
            return SC_ANS_UNUSABLE;
        // Counts parts, not distinct boxes: "3;3" is two toward the limits though it sets one bit.
        ++count;
        if (!multi) {
            P.value[0] = static_cast<uint8_t>(n);
            break;
        }
        // Box 10 sets bit 1 of byte 1, as 9 / 8 = 1 and 9 % 8 = 1.
        P.value[(n - 1) / 8] = static_cast<uint8_t>(P.value[(n - 1) / 8] | (1 << ((n - 1) % 8)));
    }
    if (count == 0) return SC_ANS_NONE;
    if (multi && opts) {
        // A limit of 0 means no limit.
        if (opts->minAns && count < opts->minAns) return SC_ANS_TOO_FEW;
        if (opts->maxAns && count > opts->maxAns) return SC_ANS_TOO_MANY;
    }
    return SC_ANS_OK;
}

// Common path of checking and storing. Wrong arguments are reported and return before out is
// touched; from the clearing of P on, every way out passes the label done, which either copies the
// value or clears out.
int RunParser(const SCALE_RCD* s, const char* text, void* out, bool store, int otherText,
              int digitList, const void* pwd, const ANS_CHECK_OPTS* opts, const SC_ANS_LABELS* doc,
              char* work) {
    if (ScErr_Pending()) return SC_ANS_NONE;
    if (!s) {
        ScErr_Report(kSrcParse, MVERR_NULL_OBJECT);
        return SC_ANS_NONE;
    }
    int k = Scale_Kind(s);
    if ((otherText != 0 && otherText != 1) || (otherText && !Scale_HasOther(s))) {
        ScErr_Report(kSrcParse, MVERR_RANGE);
        return SC_ANS_NONE;
    }
    if (store && !out) {
        ScErr_Report(kSrcParse, MVERR_NULL_ARG);
        return SC_ANS_NONE;
    }
    // For written answers and the text of an Other box the stored value is a pointer to the
    // cleaned text, so storing needs a buffer of the caller's that outlives this call.
    bool freeText = k == SC_WRITTEN || otherText;
    if (store && freeText && !work) {
        ScErr_Report(kSrcParse, MVERR_RANGE);
        return SC_ANS_NONE;
    }
    PARSE P{s, {}, nullptr};
    Scale_ClearAnsValue(s, P.value, otherText);
    uint32_t type = s->flags & 0x180;
    // Decides whether semicolons split the text: on multiple-answer scales and on written ones of
    // type 0x100.
    bool multi = Scale_IsMulti(s) || (k == SC_WRITTEN && type == 0x100);
    int filter = static_cast<int>((s->flags >> 11) & 0xF);
    // The low two bits of the flags select pattern handling: 2 skips pattern and filter, 1 demands
    // that at least one of them exists. Without options both are skipped.
    int mode = opts ? opts->flags & 3 : 2;
    char local[kScAnsTextMax + 1]; // the text's copy when the caller gives no buffer
    int result = SC_ANS_NONE;
    size_t len = text ? std::strlen(text) : 0;
    if (len > kScAnsTextMax)
        result = SC_ANS_TOO_LONG;
    else {
        // A check works on the local copy even if a buffer was passed in, so it changes nothing of
        // the caller's.
        if (!work || !store) work = local;
        std::memcpy(work, text ? text : "", len + 1);
        Clean(work, !Scale_KeepsAnsLines(s, opts));
        if (!work[0]) goto done;
        // This pass only measures: the tokens are thrown away, and one part over the token limit
        // refuses the whole answer. Written scales of type 0x180 are exempt.
        if (freeText && !(k == SC_WRITTEN && type == 0x180)) {
            const char* cur = work;
            char tok[kScAnsTokenMax + 2];
            int r;
            while ((r = Scale_NextAnsToken(&cur, multi, 0, tok)) == 0) {
            }
            if (r < 0) {
                result = SC_ANS_PART_LONG;
                goto done;
            }
        }
        // Rating, checkbox and rank answers skip pattern, filter and password, and so does the
        // text of an Other box on such a scale.
        if (k != SC_RATING && k != SC_CHECKBOX && k != SC_RANK) {
            if (opts && mode != 2) {
                if (s->pattern) {
                    char o[PML_PATT_MAX + 1];
                    if (ApplyPattToAns(s->pattern, work, o, mode == 1) != 0) {
                        result = SC_ANS_PATTERN;
                        goto done;
                    }
                    std::strcpy(work, o);
                } else if (mode == 1 && !filter) {
                    ScErr_Report(kSrcParse, MVERR_RANGE);
                    goto done;
                }
                // The filter gets the text as the pattern rewrote it, so the order of the two
                // matters.
                if (filter) {
                    if (filter > 4) {
                        ScErr_Report(kSrcParse, MVERR_DATA);
                        goto done;
                    }
                    char o[PML_PATT_MAX + 1];
                    if (ApplyFilterToAns(filter, work, o) != 0) {
                        result = SC_ANS_PATTERN;
                        goto done;
                    }
                    std::strcpy(work, o);
                }
            }
            // Compared after pattern and filter, so the password has to match the rewritten text
            // and not the typed one.
            if (pwd && !Qst_MatchPwdValue(static_cast<const PWD_QST*>(pwd), work)) {
                result = SC_ANS_PASSWORD;
                goto done;
            }
        }
        if (freeText) {
            // Stores the address of the text, not its characters. In a check this address is that
            // of the local copy, but it is never handed out.
            const char* ref = work;
            std::memcpy(P.value, &ref, sizeof ref);
            result = SC_ANS_OK;
            goto done;
        }
        switch (k) {
        case SC_NUMBERS: {
            // Drops what surrounds the number, such as a currency sign or a unit: "$ 12.50 USD"
            // becomes "12.50". Signs, an opening parenthesis and a decimal point may start it.
            char* a = work;
            while (*a && !IsDigit(*a) && !std::strchr("+-(.", *a))
                ++a;
            int n = static_cast<int>(std::strlen(a));
            while (n > 0 && !IsDigit(a[n - 1]) && a[n - 1] != ')' && a[n - 1] != '.')
                --n;
            a[n] = 0;
            float f = Scale_ParseNumber(a);
            // A limit that holds the no-value mark is not applied; an answer equal to a limit is
            // accepted.
            if (Scale_IsNoValue(f))
                result = SC_ANS_UNUSABLE;
            else if (!Scale_IsNoValue(s->numMin) && f < s->numMin)
                result = SC_ANS_BELOW;
            else if (!Scale_IsNoValue(s->numMax) && f > s->numMax)
                result = SC_ANS_ABOVE;
            else {
                std::memcpy(P.value, &f, 4);
                result = SC_ANS_OK;
            }
            break;
        }
        case SC_RATING: {
            // "na" is the n/a position as the exports write it.
            if (Scale_HasNa(s) && (work[0] | 0x20) == 'n' && (work[1] | 0x20) == 'a' && !work[2]) {
                Scale_SetAnsNa(s, P.value, 1);
                result = SC_ANS_OK;
                break;
            }
            float f = Scale_ParseNumber(work);
            // Only whole ratings pass: "4.0" is good, "4.5" is not.
            if (Scale_IsNoValue(f) || f != std::floor(f)) {
                result = SC_ANS_UNUSABLE;
                break;
            }
            // No rating and no Not applicable position lies this far out,
            // and such a number would not fit an int.
            if (f > 100000.f || f < -100000.f) {
                result = f > 0 ? SC_ANS_ABOVE : SC_ANS_BELOW;
                break;
            }
            int v = static_cast<int>(f);
            // Tested before the range, since the n/a number may lie outside it and would otherwise
            // be refused as too large or too small.
            if (Scale_HasNa(s) && Scale_IsNaPos(s, v)) {
                Scale_SetAnsNa(s, P.value, 1);
                result = SC_ANS_OK;
            } else if (v > s->rateMax)
                result = SC_ANS_ABOVE;
            else if (v < s->rateMin)
                result = SC_ANS_BELOW;
            else {
                // Ratings are stored in tenths as 16 bits: 4 becomes 40.
                int16_t r = static_cast<int16_t>(v * 10);
                std::memcpy(P.value, &r, 2);
                result = SC_ANS_OK;
            }
            break;
        }
        case SC_RANK: {
            int n = LeadingInt(work);
            if (n == 0) {
                n = Scale_FindPosByLabel(work, s, doc);
                if (n == 0) {
                    result = work[0] == '0' || work[0] == '-' ? SC_ANS_BELOW : SC_ANS_UNUSABLE;
                    break;
                }
            }
            // n/a is recognized before the upper limit is tested, because a label match returns it
            // as 253, which would fail as a ranking.
            if (n < 1)
                result = SC_ANS_BELOW;
            else if (Scale_IsNaPos(s, n)) {
                P.value[0] = 253;
                result = SC_ANS_OK;
            } else if (n > Scale_RankCount(s))
                result = SC_ANS_ABOVE;
            else {
                P.value[0] = static_cast<uint8_t>(n);
                result = SC_ANS_OK;
            }
            break;
        }
        case SC_CHECKBOX:
            result = ParseBoxes(P, work, digitList, opts, doc);
            break;
        case SC_DATETIME: {
            DATETIME_ANS v{};
            if (!Scale_ParseDateTimeAns(&s->dtFmt, &v, work, nullptr, nullptr)) {
                result = SC_ANS_UNUSABLE;
                break;
            }
            // Each limit applies only when it is set, and an answer equal to it passes. Answer and
            // limits are compared under the scale's own format.
            if (Scale_AnsIsSet(&s->dtMin) &&
                Scale_CmpDateTimeAns(&s->dtFmt, &v, &s->dtFmt, &s->dtMin) < 0)
                result = SC_ANS_BELOW;
            else if (Scale_AnsIsSet(&s->dtMax) &&
                     Scale_CmpDateTimeAns(&s->dtFmt, &v, &s->dtFmt, &s->dtMax) > 0)
                result = SC_ANS_ABOVE;
            else {
                std::memcpy(P.value, &v, 5);
                result = SC_ANS_OK;
            }
            break;
        }
        }
    }
done:
    // Any result other than OK clears out, so an earlier answer doesn't survive a refused text.
    if (store && out) {
        if (result == SC_ANS_OK)
            std::memcpy(out, P.value, freeText || k == SC_WRITTEN ? sizeof(char*) : s->ansSize);
        else
            Scale_ClearAnsValue(s, out, otherText);
    }
    // Comes last so that a blank text on a question with a minimum is reported as a missing
    // answer. Without a minimum, blank is simply no answer.
    if (result == SC_ANS_NONE && opts && opts->minAns) result = SC_ANS_TOO_FEW;
    return result;
}
} // namespace

// A pattern, a filter or options without bit 0x400 make the answer single-line, and the parser
// then joins its lines.
bool Scale_KeepsAnsLines(const SCALE_RCD* s, const ANS_CHECK_OPTS* opts) {
    return s && Scale_Kind(s) == SC_WRITTEN && (s->flags & 0x180) == 0x180 &&
           !((s->flags >> 11) & 0xF) && !s->pattern && (!opts || (opts->flags & 0x400));
}

// Works in the caller's buffer; a result above 0 tells that line breaks or other control
// characters between words were joined.
int Scale_JoinAnsLines(char* text) {
    return text ? Clean(text, true) : 0;
}

int Scale_CheckAnsText(const SCALE_RCD* s, const char* text, int otherText, int digitList,
                       const void* pwd, const ANS_CHECK_OPTS* opts, const SC_ANS_LABELS* doc) {
    return RunParser(s, text, nullptr, false, otherText, digitList, pwd, opts, doc, nullptr);
}

// work needs room for kScAnsTextMax characters and the closing zero. For written answers and Other
// texts, out receives a pointer into it, so it must live as long as the value is used.
int Scale_ParseAnsText(const SCALE_RCD* s, const char* text, void* out, int otherText,
                       int digitList, const void* pwd, const ANS_CHECK_OPTS* opts,
                       const SC_ANS_LABELS* doc, char* work) {
    return RunParser(s, text, out, true, otherText, digitList, pwd, opts, doc, work);
}

// out comes without a size and must hold the longest message. Codes with no case of their own get
// the general text.
void Scale_GetAnsErrText(const SCALE_RCD* s, int code, int minAns, int maxAns, char* out) {
    if (!out) return;
    int k = Scale_Kind(s);
    const char* m = "answer is not usable for this question";
    switch (code) {
    case 0:
        m = "none";
        break;
    case -3:
        m = "answer does not match pattern or filter";
        break;
    case -4:
        m = k == SC_CHECKBOX   ? "answer is past last box"
            : k == SC_DATETIME ? "answer is later than maximum"
            : k == SC_RANK     ? "answer is past last ranking"
                               : "answer is larger than maximum";
        break;
    case -5:
        m = k == SC_CHECKBOX || k == SC_RANK ? "answer is less than 1"
            : k == SC_DATETIME               ? "answer is earlier than minimum"
                                             : "answer is smaller than minimum";
        break;
    case -6:
        m = "answer text is longer than 200";
        break;
    case -7:
        m = "answer text is longer than 10,000";
        break;
    case -9:
        m = "answer is not a valid password";
        break;
    case -10:
        // The number is named only for multiple-answer scales with a minimum; otherwise a text
        // without a number is used.
        if (Scale_IsMulti(s) && minAns) {
            std::sprintf(out, "answer must set at least %d selections", minAns);
            return;
        }
        m = Scale_IsMulti(s) ? "more answers are required for this question"
                             : "answer is required for this question";
        break;
    case -11:
        if (maxAns) {
            std::sprintf(out, "cannot set more than %d selections", maxAns);
            return;
        }
        m = "too many answers for this question";
        break;
    }
    std::strcpy(out, m);
}

// Returns 0 with a token, 1 at the end or for an empty part, and -1 for one that is too long, with
// its beginning in token. The cursor moves past the part in all three cases, so a caller may go on
// after -1. token needs kScAnsTokenMax + 1 bytes.
int Scale_NextAnsToken(const char** cursor, int multi, int mode, char* token) {
    if (!token) return 1;
    token[0] = 0;
    if (ScErr_Pending() || !cursor || !*cursor || !**cursor) return 1;
    const char* p = *cursor;
    int n = 0;
    bool tooLong = false;
    if (mode == 1) {
        // Mode 1 yields lowercase words of letters and digits and ignores multi: "New-York 2"
        // gives "new", "york" and "2".
        while (*p && !pbase::Cp1252IsAlpha(static_cast<uint8_t>(*p)) && !IsDigit(*p))
            ++p;
        while (*p && (pbase::Cp1252IsAlpha(static_cast<uint8_t>(*p)) || IsDigit(*p))) {
            if (n < kScAnsTokenMax)
                token[n++] = static_cast<char>(pbase::Cp1252Lower(static_cast<uint8_t>(*p)));
            else
                tooLong = true;
            ++p;
        }
        token[n] = 0;
        *cursor = p;
        if (tooLong) return -1;
        return n ? 0 : 1;
    }
    // With multi off the whole rest of the text is one part, semicolons included.
    const char* end = multi ? std::strchr(p, ';') : nullptr;
    if (!end) end = p + std::strlen(p);
    *cursor = *end ? end + 1 : end;
    // Trim the part at both ends before its length is judged.
    while (p < end && (*p == ' ' || IsCtl(static_cast<unsigned char>(*p))))
        ++p;
    while (end > p && (end[-1] == ' ' || IsCtl(static_cast<unsigned char>(end[-1]))))
        --end;
    for (; p < end; ++p) {
        if (IsCtl(static_cast<unsigned char>(*p))) continue;
        if (n == kScAnsTokenMax) {
            tooLong = true;
            break;
        }
        token[n++] = *p;
    }
    token[n] = 0;
    if (tooLong) return -1;
    if (mode != 0 && n) {
        static const char kCut[] = "-),. ";
        std::string_view t(token, n);
        std::string r(t);
        if (mode & 0x40) {
            if (mode <= 0x44) {
                // Modes 0x40 to 0x44 keep the part up to and including the first such character:
                // 0x42 makes "Smith, John" into "Smith,". If it doesn't occur, the token becomes
                // empty.
                size_t at = t.find(kCut[mode - 0x40]);
                r = at == std::string_view::npos ? "" : std::string(t.substr(0, at + 1));
            } else if (static_cast<int>(t.size()) > mode - 68)
                r = std::string(t.substr(0, mode - 68));
        } else if (mode >= 0x80 && mode <= 0x84) {
            static const char kLast[] = "-(,. ";
            // Modes 0x80 to 0x84 keep the part from the last such character on: 0x84 makes "Smith
            // John" into " John", blank included. A match at the very start gives an empty token.
            size_t at = t.rfind(kLast[mode - 0x80]);
            r = at == std::string_view::npos || at == 0 ? "" : std::string(t.substr(at));
        } else if (mode > 0x84 && static_cast<int>(t.size()) > mode - 132) {
            // Keeps trailing characters: 0x87 is 135, and 135 - 132 keeps the last 3.
            r = std::string(t.substr(t.size() - (mode - 132)));
        }
        // Each cut only shortens the part, so the result fits the token buffer.
        std::strcpy(token, r.c_str());
        n = static_cast<int>(r.size());
    }
    return n ? 0 : 1;
}

namespace {

// Steps over the formatting codes at p; a 0xFF that starts no valid code is
// a character of its own (typed and imported texts are plain text).
const char* PastCodes(const char* p) {
    while (static_cast<uint8_t>(*p) == kPtcLead) {
        const int n = PtcCodeSpan(p);
        if (n < 0) break;
        // A span of 0 skips the rest of the text, which also keeps this loop from standing still.
        p += n ? n : std::strlen(p);
    }
    return p;
}

} // namespace

// Walks both texts in step, ignoring case and formatting codes. 2 is a full match, 1 means typed
// is the beginning of a longer label, 0 is no match: against "Canada", "canada" gives 2, "can" 1
// and "Canada X" 0. A typed text with no character of its own gives 0.
int Scale_MatchLabelText(const char* typed, const char* label) {
    if (!typed || !label) return 0;
    const char* a = typed;
    const char* b = label;
    bool any = false;
    for (;;) {
        a = PastCodes(a);
        b = PastCodes(b);
        if (!*a) return !any ? 0 : !*b ? 2 : 1;
        if (!*b) return 0;
        if (pbase::Cp1252Lower(static_cast<uint8_t>(*a)) !=
            pbase::Cp1252Lower(static_cast<uint8_t>(*b)))
            return 0;
        any = true;
        ++a;
        ++b;
    }
}

// A full match wins over any beginning, and the first full match over later ones. A beginning
// counts only if exactly one label has it: with "Yes" and "Yellow", "ye" finds nothing and "yel"
// finds 2. n/a comes back as 253, Other as 254.
int Scale_FindPosByLabel(const char* text, const SCALE_RCD* s, const SC_ANS_LABELS* doc) {
    int k = Scale_Kind(s);
    if (!text || !text[0] || (k != SC_CHECKBOX && k != SC_RANK)) return 0;
    int c = Scale_GetBoxCount(s);
    const LANG_LABEL_SET* set = k == SC_RANK ? s->rankLabels
                                : s->boxes   ? s->boxes->labels
                                             : nullptr;
    int first = -1;
    int prefix = 0, prefixCount = 0;
    auto consider = [&](const char* label, int code) {
        int m = Scale_MatchLabelText(text, label);
        if (m == 2 && first < 0) first = code;
        if (m == 1) {
            prefix = code;
            ++prefixCount;
        }
    };
    // Labels are compared in the first language slot in use, or in slot 0 when there is no table
    // or no slot.
    int firstSlot = -1;
    LANG_TABLE* table = Lang_ProjectTable();
    if (!table || !Lang_NextSlot(table, &firstSlot)) firstSlot = 0;
    for (int n = 1; n <= c; ++n)
        consider(Lang_GetLabel(set, firstSlot, n - 1, 1), n);
    if (Scale_HasNa(s)) consider(Scale_GetBoxLabel(s, 0xFFFD, firstSlot, doc), 253);
    if (Scale_HasOther(s)) consider(Scale_GetBoxLabel(s, 0xFFFE, firstSlot, doc), 254);
    // Takes part like a label, at the position after all boxes: 8 for 5 boxes with n/a and Other.
    // It also makes beginnings ambiguous: with a box "No", typing "n" fits both and finds nothing.
    consider("No Answer", c + 1 + (Scale_HasNa(s) ? 1 : 0) + (Scale_HasOther(s) ? 1 : 0));
    if (first >= 0) return first;
    return prefixCount == 1 ? prefix : 0;
}

// Returns a position, 253 for n/a, 254 for Other, or -1. A null map or scale is reported as an
// error; an empty text or a mapping without texts just finds nothing.
int Scale_FindPosByMapText(const SCALE_IMPEXP_MAP* map, const SCALE_RCD* s, const char* text) {
    if (ScErr_Pending()) return -1;
    if (!map) {
        ScErr_Report(ScSrc(4, 0x41), MVERR_NULL_OBJECT);
        return -1;
    }
    if (!s) {
        ScErr_Report(ScSrc(4, 0x41), MVERR_NULL_ARG);
        return -1;
    }
    if (!text || !text[0] || !map->texts) return -1;
    int c = Scale_GetBoxCount(s);
    // With 5 boxes and Other, strings 0 to 6 are searched and a hit in string 6 gives 254. A
    // shorter list ends the search early.
    int last = c + (Scale_HasOther(s) ? 1 : 0);
    int found = -1;
    for (int i = 0; i <= last && i < PACKEDSTR::Count(map->texts); ++i) {
        const char* cursor = PACKEDSTR::GetStr(map->texts, i);
        char alt[kScAnsTokenMax + 1];
        bool hit = false;
        // Empty alternatives are passed over; a long one is cut to a token.
        while (cursor && *cursor) {
            Scale_NextAnsToken(&cursor, 1, 0, alt);
            hit = hit || (alt[0] && PtcEqualOnAnsi(alt, text, 1));
        }
        if (hit) found = i == 0 ? 253 : i == c + 1 ? 254 : i; // the last match wins
    }
    return found;
}
