// Web-form post files (module 0x19): the name table, the indexer, the value
// reader and the field-name grammar.
#include "util/scanhtml.h"

#include <cctype>
#include <cstring>

#include "util/scanfile.h"
#include "util/scanfile_internal.h"
#include "util/vc_internal.h"

using namespace sfint;

namespace {

// Builds the name table and record index of a mapped post file in one pass, then reads single
// values back by rescanning a record. ToHTML must run before HtmlValue, since it replaces both the
// index and the table; an insertion shifts the names after it, so table positions hold only once
// it has returned. Every reading of a name's parts goes through Decode, which ParseHtmlName
// narrows with limits.
enum : uint16_t {
    kSrcToHtml = 0x192B,
    kSrcFindName = 0x1931,
    kSrcParseName = 0x1933,
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 1 to maxDigits decimal digits at p.
bool Digits(const char*& p, int maxDigits, int& value) {
    // On failure p stays where it was, but value may hold the digits read so far.
    int n = 0;
    value = 0;
    while (IsDigit(p[n])) {
        // One digit too many fails the name instead of being left for the next part: with
        // maxDigits 4, "12345" is refused at the 5.
        if (++n > maxDigits) return false;
        value = value * 10 + (p[n - 1] - '0');
    }
    p += n;
    return n > 0;
}

// A default-made object stands for a refused name. The third byte of letters keeps two-letter
// codes null-terminated, which the strcmp in IsHtmlMultiVal needs.
struct HtmlField {
    int qst = 0, sub = 0, kind = 0, item = 0, len = 0;
    char letters[3] = {};
};

// Consumes the name from left to right through p. A false return can leave f partly filled, so
// callers reset it or ignore it.
bool Decode(const char* name, HtmlField& f) {
    if (!name) return false;
    const char* p = name;
    if (*p == 'Q') {
        ++p;
        if (!Digits(p, 4, f.qst) || f.qst < 1) return false;
        // Returning here skips the end test below, so "Q12FWDxyz" is accepted as question 12.
        if (p[0] == 'F' && p[1] == 'W' && p[2] == 'D') return true; // length 0
        if (*p++ != 'S') return false;
        if (!Digits(p, 3, f.sub) || f.sub < 1) return false;
        // The pairs come before the single letters because D, C and M are also codes of their own:
        // "DT" taken as D would leave a T that fails the end test.
        if ((p[0] == 'D' && p[1] == 'T') || (p[0] == 'C' && p[1] == 'O') ||
            (p[0] == 'M' && p[1] == 'O')) {
            f.letters[0] = p[0];
            f.letters[1] = p[1];
            f.kind = p[0] == 'D' ? 0 : 1;
            p += 2;
        } else if (*p == 'M') {
            f.letters[0] = *p++;
            if (IsDigit(*p) && !Digits(p, 3, f.item)) return false;
        } else if (*p && strchr("KNRTWCD", *p)) {
            // The test of *p before strchr is needed: strchr also finds the terminating null, so a
            // name ending right after its sub would match and p would step past the end.
            f.letters[0] = *p++;
        } else {
            return false;
        }
    } else {
        static const struct {
            const char* name;
            int qst, kind;
        } kFixed[] = {{"FDT", 0, 2},  {"FDOC", -1, 0},   {"FID", 0, 3},
                      {"FNUM", 0, 0}, {"FPAGES", -3, 0}, {"FSRC", 0, 1}};
        bool matched = false;
        if (strncmp(p, "FPG_M", 5) == 0) {
            p += 5;
            if (!Digits(p, 3, f.item)) return false;
            f.qst = -2;
            matched = true;
        }
        for (const auto& k : kFixed) {
            size_t n = strlen(k.name);
            // p moves on a match, so without the matched flag "FDTFID" would match twice and be
            // accepted.
            if (!matched && strncmp(p, k.name, n) == 0) {
                p += n;
                f.qst = k.qst;
                f.kind = k.kind;
                matched = true;
            }
        }
        if (!matched) return false;
    }
    if (p[0] == '_' && toupper(static_cast<unsigned char>(p[1])) == 'F' &&
        toupper(static_cast<unsigned char>(p[2])) == 'W' &&
        toupper(static_cast<unsigned char>(p[3])) == 'D') {
        // The letters are kept: "Q3S2M4_FWD" gives question 3, sub 0 and item 0, still with M, and
        // the zero item stops IsHtmlMultiVal from counting it.
        f.sub = f.kind = f.item = 0;
        p += 4;
    }
    if (*p != 0 && *p != '=') return false;
    f.len = int(p - name);
    return true;
}

void Out(const HtmlField& f, int* qst, int* sub, int* kind, char* letters, int* item,
         int* nameLen) {
    if (qst) *qst = f.qst;
    if (sub) *sub = f.sub;
    if (kind) *kind = f.kind;
    if (letters) memcpy(letters, f.letters, 3);
    if (item) *item = f.item;
    if (nameLen) *nameLen = f.len;
}

bool HexDigit(uint8_t c, int& v) {
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else
        return false;
    return true;
}

// Includes the byte 26 so that scans stop there too; ToHTML then has to tell it from a real line
// end, which has a length to step over.
bool IsLineEnd(uint8_t c) {
    return c == '\r' || c == '\n' || c == 26;
}

} // namespace

bool MORVELL_UTIL::DecodeHtmlField(const char* name, int* qst, int* sub, int* kind, char* letters,
                                   int* item, int* nameLen) {
    HtmlField f;
    bool ok = Decode(name, f);
    if (!ok) f = HtmlField{};
    Out(f, qst, sub, kind, letters, item, nameLen);
    return ok;
}

// Gives 0 only for a name that Decode refuses or whose question or sub is above its limit. An
// empty name gives 1 with cleared outputs; limits out of range report an error and leave the
// outputs as they were. The negative questions of FDOC, FPG_M and FPAGES pass the limit.
int MORVELL_UTIL::ParseHtmlName(const char* name, int* qst, int* sub, int* kind, char* letters,
                                int* item, int maxQst, int maxSub, int maxItem) {
    if (!vc::Enter(this, kSrcParseName)) return 1;
    if (maxQst < 2 || maxQst > 9999 || maxSub < 1 || maxSub > 999 || maxItem < 2 || maxItem > 999) {
        _ErrStat_report(kSrcParseName, MVERR_RANGE);
        return 1;
    }
    HtmlField f;
    if (!name || !*name) {
        Out(f, qst, sub, kind, letters, item, nullptr);
        return 1;
    }
    if (*name == '&') ++name;
    bool ok = Decode(name, f);
    if (!ok) f = HtmlField{};
    Out(f, qst, sub, kind, letters, item, nullptr);
    return ok && f.qst <= maxQst && f.sub <= maxSub ? 1 : 0;
}

void SCANHTML::FindName(const char* name, int* found, int* insert) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    int f = 0, ins = 0;
    if (!vc::Enter(u, kSrcFindName)) {
        if (found) *found = 0;
        if (insert) *insert = 0;
        return;
    }
    auto cmp = [&](int i) { return u->StrCmp(name, Name(i)); };
    int n = nNames;
    if (n <= 0) {
        ins = 1;
    } else if (int c = cmp(1); c <= 0 || n == 1) {
        if (c == 0)
            f = 1;
        else
            ins = c < 0 ? 1 : 2;
    } else if (int c2 = cmp(n); c2 >= 0 || n == 2) {
        // c2 is below 0 here only when n is 2; the name then lies between the two entries and
        // takes position 2.
        if (c2 == 0)
            f = n;
        else
            ins = c2 > 0 ? n + 1 : 2;
    } else {
        // Throughout the loop the name sorts after entry low and before entry high. A span of 2
        // settles it: with low 3 and high 5, a name above entry 4 goes in at 5, one below it at 4.
        int low = 1, high = n;
        while (high - low > 1 && !f && !ins) {
            int mid = (low + high) / 2, c = cmp(mid);
            if (c == 0)
                f = mid;
            else if (high - low == 2)
                ins = c > 0 ? high : mid;
            else if (c < 0)
                high = mid;
            else
                low = mid;
        }
        // A span of 3 can shrink to 1 with nothing set: low 1, high 4, mid 2 and a smaller name
        // make high 2. The name then belongs at high.
        if (!f && !ins) {
            int c = cmp(high);
            if (c < 0)
                ins = high;
            else if (c == 0)
                f = high;
            else
                u->_ErrStat_report(kSrcFindName, MVERR_DATA);
        }
    }
    if (found) *found = f;
    if (insert) *insert = ins;
}

int SCANFILE::IsHtmlMultiVal(int pos) {
    if (m_kind != kSfWebForm || !m_pNames || pos < 1 || pos > m_pNames->nNames) return 0;
    HtmlField f;
    if (!Decode(m_pNames->Name(pos), f)) return 0;
    // Q5S1M2 counts; Q5S1M has item 0 and Q5S1MO has other letters, so both give 0.
    return f.qst <= 2000 && f.sub <= 999 && strcmp(f.letters, "M") == 0 && f.item > 0 ? 1 : 0;
}

// A result of 0 is not proof of success: null arguments and a missing block also return 0 and show
// only in the utility's error state.
int SCANFILE::ToHTML(long* records, short* names, int* maxQst, void* progressWnd, long* failing,
                     int qstLimit, int subLimit, int itemLimit) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcToHtml)) return 0;
    if (!records || !names) {
        u->_ErrStat_report(kSrcToHtml, MVERR_NULL_ARG);
        return 0;
    }
    *records = 0;
    *names = 0;
    if (maxQst) *maxQst = 0;
    if (failing) *failing = 0;
    m_readPos = 0;
    FreeIndex(this, u);
    void* h = m_pNames;
    u->ShoFree(&h);
    u->ShoAlloc(&h, int32_t(sizeof(SCANHTML)));
    m_pNames = static_cast<SCANHTML*>(h);
    if (!m_pNames) {
        if (!vc::Pending(u)) u->_ErrStat_report(kSrcToHtml, MVERR_MISSING_BLOCK);
        vc::Leave(u, kSrcToHtml);
        return 0;
    }
    SCANHTML* tbl = m_pNames;
    // nNames is not set because the heap hands out zeroed blocks.
    tbl->utilHolder.Initialize(u);
    tbl->bAllValid = 1;
    m_kind = kSfWebForm;
    m_eolLen = 0;
    m_curRcd = 0;
    int code = SizeChanged(this) ? 5 : 0;
    long n = 0;
    int topQst = 0;
    const uint8_t* d = m_pView;
    // Entry 0 starts record 1. Before each line the index holds n + 1 entries, the last being the
    // start of the record still to come.
    if (code == 0) AddIndex(this, u, 0);

    // Enters the name [s, e) in the table.
    auto addName = [&](int32_t s, int32_t e) {
        if (e == s) return 0;
        // The scan below refuses names above kHtmlMaxName bytes, so the copy and its null fit.
        char name[kHtmlMaxName + 1];
        memcpy(name, d + s, size_t(e - s));
        name[e - s] = 0;
        int found = 0, ins = 0;
        tbl->FindName(name, &found, &ins);
        if (found || vc::Pending(u)) return 0;
        int q = 0;
        // A refused name clears bAllValid but is still entered, so its values can be read by
        // position.
        if (!u->ParseHtmlName(name, &q, nullptr, nullptr, nullptr, nullptr, qstLimit, subLimit,
                              itemLimit))
            tbl->bAllValid = 0;
        else if (q > topQst)
            topQst = q;
        if (vc::Pending(u)) return 0;
        if (tbl->nNames >= kHtmlMaxNames || ins < 1) return 3;
        // Opens position ins: with 5 names and ins 3, positions 3 to 5 move to 4 to 6.
        memmove(tbl->szNames[ins], tbl->szNames[ins - 1],
                size_t(tbl->nNames - (ins - 1)) * sizeof tbl->szNames[0]);
        memcpy(tbl->szNames[ins - 1], name, sizeof name);
        ++tbl->nNames;
        return 0;
    };

    {
        Progress progress(progressWnd, m_size);
        int32_t pos = 0;
        while (code == 0 && !AtEnd(this, pos) && !vc::Pending(u)) {
            progress.Set(pos);
            int32_t i = pos, nameStart = pos;
            bool inName = true;
            while (code == 0 && i < m_size && !IsLineEnd(d[i])) {
                uint8_t c = d[i];
                // Only "&" ends a value, so a further "=" inside one is ordinary data.
                if (inName) {
                    if (c == '=') {
                        code = addName(nameStart, i);
                        inName = false;
                    } else if (c == '&' || i - nameStart >= kHtmlMaxName) {
                        // "=" is tested first, so it may stand at distance 20 and end a
                        // full-length name; another byte there fails.
                        code = 3;
                    }
                } else if (c == '&') {
                    inName = true;
                    nameStart = i + 1;
                }
                ++i;
            }
            if (code || vc::Pending(u)) break;
            bool empty = i == pos;
            if (inName && !empty) {
                code = 3; // the line ends inside a name
                break;
            }
            int32_t next = i;
            // At a byte 26 or the end of the data next stays at i, so a last line without a line
            // end still counts as a record.
            if (i < m_size && d[i] != 26) {
                int k = EolLen(this, i);
                if (!EolMatches(this, k)) {
                    code = 21;
                    break;
                }
                next = i + k;
            }
            // An empty line leaves n alone, so the waiting entry is moved, not added: with text in
            // bytes 0 to 4 and LF at 5 and 6, entry 1 becomes 6, then 7.
            if (!empty) ++n;
            // The next record starts on the next line (empty lines are not records).
            if (m_nIndex > n)
                m_pIndex[n] = next;
            else if (!AddIndex(this, u, next))
                break;
            pos = next;
        }
        if (code == 0 && SizeChanged(this)) code = 5;
    }
    TrimIndex(this, u);
    *records = n;
    *names = short(tbl->nNames);
    if (maxQst) *maxQst = topQst;
    // n counts finished records, so the one being scanned when the error arose is n + 1.
    if (code && failing) *failing = n + 1;
    m_curRcd = 0;
    vc::Leave(u, kSrcToHtml);
    return code;
}

namespace sfint {

// The wanted record must already be current, because the scan starts at m_curStart. Returns before
// the copy loop leave buffer unwritten.
int HtmlValue(SCANFILE* sf, MORVELL_UTIL* u, int pos, int maximum, char* buffer) {
    SCANHTML* tbl = sf->m_pNames;
    if (!tbl || !sf->m_pIndex || pos > tbl->nNames) {
        u->_ErrStat_report(kSrcField, MVERR_DATA);
        return 0;
    }
    // A name the posts left empty (a zero byte) has no value in any record.
    if (!*tbl->Name(pos)) return 0;
    const char* name = tbl->Name(pos);
    const int32_t nameLen = int32_t(strlen(name));
    const uint8_t* d = sf->m_pView;
    const int32_t size = sf->m_size;
    int32_t i = sf->m_curStart;
    for (;;) {
        int32_t s = i;
        while (i < size && !IsLineEnd(d[i]) && d[i] != '=' && d[i] != '&') {
            if (i - s >= kHtmlMaxName) return 3;
            ++i;
        }
        if (i >= size || IsLineEnd(d[i])) return 0; // no such field: empty
        if (d[i] == '&') return 3;
        ++i; // past "="
        // The lengths must agree before the bytes are compared, so "FDT" does not match "FDT_FWD".
        // The first match wins when a record repeats a name.
        if (i - 1 - s == nameLen && memcmp(d + s, name, size_t(nameLen)) == 0) break;
        while (i < size && !IsLineEnd(d[i]) && d[i] != '&')
            ++i;
        if (i >= size || d[i] != '&') return 0;
        ++i;
    }
    int w = 0;
    while (i < size) {
        uint8_t c = d[i];
        if (c == '&' || IsLineEnd(c) || c == 0) break;
        int step = 1, hi, lo;
        // Tested on the raw byte, so "+" becomes a space while "%2B" yields a real plus.
        if (c == '+') {
            c = ' ';
        } else if (c == '%') {
            // A broken or cut-off escape ends the value without an error: "50%zz" reads as "50".
            if (i + 2 >= size || !HexDigit(d[i + 1], hi) || !HexDigit(d[i + 2], lo)) break;
            c = uint8_t(hi * 16 + lo);
            // A decoded zero would end the caller's text early.
            if (c == 0 || c == 255) c = ' ';
            step = 3;
        }
        // Checked only when another character is waiting, so an exact fit is not reported as cut:
        // with maximum 3, "a%20b" gives "a b" and 0, "a%20bc" gives "a b" and -1.
        if (w == maximum) {
            buffer[w] = 0;
            return -1;
        }
        buffer[w++] = char(c);
        i += step;
    }
    buffer[w] = 0;
    return 0;
}

} // namespace sfint
