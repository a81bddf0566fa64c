// Formatted text: code scanning, conversions, trimming, text variables and
// automatic numbers (module 0x24).
#include "util/ptc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/timeutil.h"
#include "util/vc_internal.h"

// Walks text in which a lead byte starts an embedded code of two to eight bytes, and converts,
// edits or expands it. The walkers share StepCode, which measures a code and makes them stop at
// one that is invalid or cut short. PtcToAnsi drops the codes, while PtcToUser and UserToPtc
// translate the bold, italic and underline codes to and from typed tags such as <B+>; PtcChange
// goes through both to switch an attribute in an edit control. ExpandVariables and ExpandAutoNum
// replace variable codes by text. This table is indexed by variable number.
extern "C" const char sPtcVarNames[kPtcNumVars][17] = {
    "Undefined",
    "Page",
    "Pages",
    "H:MM am/pm",
    "HH:MM",
    "MM D,YY",
    "MMM D,YYYY",
    "M/D/YY",
    "D.M.YY",
    "MyFile",
    "C:\\Path\\MyFile",
    "1",
    "I",
    "i",
    "A",
    "a",
    "RptOn Doc Sel",
    "RptOn Sel Sel",
    "RptOn Doc Repeat",
    "RptOn Sel Repeat",
    "RptOn Doc Step",
    "RptOn Sel Step",
    "Form Number",
    "Total Forms",
};

namespace {

enum : uint16_t {
    kErrPtcCode = 0xEF01, // an invalid formatting code
    kSrcCodeLen = 0x2407,
    kSrcExpandVars = 0x2408,
    kSrcToAnsi = 0x240B,
    kSrcToUser = 0x240D,
    kSrcUserToPtc = 0x240E,
    kSrcHasVars = 0x240F,
    kSrcChange = 0x2410,
    kSrcHasChar = 0x2416,
    kSrcRemoveChars = 0x2417,
    kSrcDecRoman = 0x2418,
    kSrcAutoNum = 0x2419,
    kSrcSkipCodes = 0x241A,
};

// Plain char may be signed: a byte such as 0xFF would then compare as -1 and never match an
// unsigned constant, and shifting a code byte would give a negative kind.
inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

// One step over the code at p while walking a text: its length, 0 when the
// text ends inside it, -1 for an invalid code. With mv the code byte goes
// through CodeLen, which reports an invalid kind.
int StepCode(MORVELL_UTIL* mv, const char* p) {
    if (p[1] == 0) return 0;
    // Both negative results of PtcCodeByteLen, and a 0 from CodeLen, become -1 below, so callers
    // only tell apart good, cut short and invalid.
    int n = mv ? mv->CodeLen(p) : PtcCodeByteLen(U(p[1]));
    if (n <= 0) return -1;
    // Looks at each argument byte before a caller may step over it, so no walk runs past the
    // terminator. It follows that an argument byte can't be zero.
    for (int i = 2; i < n; ++i)
        if (p[i] == 0) return 0;
    return n;
}

// Output that only counts when it has no buffer.
struct Sink {
    // Null for a measuring pass: n then ends at the length a real pass would write, without the
    // terminator, so the buffer needs n + 1 bytes.
    char* buf;
    int n = 0;
    void Put(char c) {
        if (buf) buf[n] = c;
        ++n;
    }
    void Put(const char* s, int k) {
        if (buf) memcpy(buf + n, s, size_t(k));
        n += k;
    }
    void End() {
        if (buf) buf[n] = 0;
    }
};

// Maps a selection (start in the low, end in the high 16 bits) of a source
// text onto the output being written from it.
struct SelMap {
    // s and e are the source positions, so and eo their places in the output; sm and em tell
    // whether each has been mapped yet.
    int s = 0, e = 0, so = 0, eo = 0;
    bool sm = false, em = false;
    explicit SelMap(const uint32_t* sel) {
        // A packed value of 0x00050002 means start 2, end 5. Sixteen bits each limit positions to
        // 65535. With no selection both stay 0 and Finish writes nothing back.
        if (sel) {
            s = int(*sel & 0xFFFF);
            e = int(*sel >> 16);
        }
    }
    // The end lies at or before source position pos: it maps to outLen.
    void End(int pos, int outLen) {
        // Only the first position that reaches the end counts; later calls leave the mapping
        // alone.
        if (!em && e <= pos) {
            eo = outLen;
            em = true;
        }
    }
    // Callers use this only at a text character, but End also at a code. Codes at the selection's
    // start thus stay outside it, and so do codes at its end.
    void Start(int pos, int outLen) {
        if (!sm && s <= pos) {
            so = outLen;
            sm = true;
        }
    }
    // Positions at or past the end of the source map to the result's length;
    // a selection that stays unmapped is reported and left as it was.
    void Finish(MORVELL_UTIL* mv, uint16_t src, uint32_t* sel, int srcLen, int outLen) {
        // Passing e itself as the position makes the test in End succeed, so a selection beyond
        // the text is pulled back to the output's end. What stays unmapped is a position between
        // an invalid code, where the walk stopped, and the end of the source.
        if (!em && e >= srcLen) End(e, outLen);
        if (!sm && s >= srcLen) Start(s, outLen);
        if (!sel) return;
        if (sm && em)
            *sel = uint32_t(so & 0xFFFF) | (uint32_t(eo & 0xFFFF) << 16);
        else
            mv->_ErrStat_report(src, MVERR_DATA);
    }
};

// Drops codes, turns a lone CR into CR LF and other control characters, tabs included, into
// spaces. A limit above 0 caps the characters but not the terminator, so out needs limit + 1
// bytes: limit 5 turns "abcdefg" into "abcde" and a zero byte. A limit of 0 or less means no cap.
int ToAnsi(MORVELL_UTIL* mv, char* out, const char* text, int limit) {
    Sink o{out};
    for (const char* p = text; p && *p;) {
        if (U(*p) == kPtcLead) {
            int k = StepCode(mv, p);
            if (k <= 0) break;
            p += k;
            continue;
        }
        unsigned char c = U(*p);
        if (c == '\r' && p[1] != '\n') {
            // Tested ahead of writing, so that the pair is never split: with limit 5 and three
            // characters written, the walk stops here.
            if (limit > 0 && o.n + 2 >= limit) break;
            o.Put('\r');
            o.Put('\n');
            ++p;
            continue;
        }
        o.Put((c < 0x20 && c != '\r' && c != '\n') ? ' ' : char(c));
        ++p;
        if (limit > 0 && o.n >= limit) break;
    }
    o.End();
    return o.n;
}

// Null means the system's conversion; PtcSetLocalTimeFn puts another in its place.
PTC_LOCALTIME_FN gLocalTimeFn = nullptr;

bool SystemLocalTime(uint64_t fileTime, PTC_LOCALTIME& out) {
    pbase::LocalTime lt;
    if (!pbase::FileTimeToLocal(fileTime, lt)) return false;
    out = {lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second};
    return true;
}

// The local time at DOS resolution (even seconds, years 1980 to 2107); a time
// that does not convert gives day 0, month 0, year 1980, 00:00:00.
PTC_LOCALTIME SplitLocal(uint64_t fileTime) {
    PTC_LOCALTIME t{};
    bool ok = (gLocalTimeFn ? gLocalTimeFn : SystemLocalTime)(fileTime, t);
    // The range check also guards the month tables, which are indexed by the month unchecked.
    if (!ok || t.year < 1980 || t.year > 2107 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > 31)
        return PTC_LOCALTIME{1980, 0, 0, 0, 0, 0};
    // Second 59 becomes 58. None of the formats in VarValue shows seconds.
    t.second = t.second / 2 * 2;
    return t;
}

// Entry 0 is empty for the month 0 that SplitLocal gives for a time it can't convert.
const char* const kMonthAbbrev[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthFull[13] = {"",        "January",  "February", "March",  "April",
                                    "May",     "June",     "July",     "August", "September",
                                    "October", "November", "December"};

// 1980 gives 80 and 2005 gives 5, which the callers' %02d prints as 05.
int TwoDigitYear(int year) {
    return year >= 2000 ? year - 2000 : year - 1900;
}

// The base name of a path: after the last folder separator, up to the last
// full stop after it. Stored paths may still use backslashes.
std::string BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    // Searched from the name, not from the path, so a full stop in a folder name cuts nothing:
    // "/x.y/file" gives "file", and "C:\Docs\a.b.txt" gives "a.b".
    const char* dot = strrchr(name, '.');
    return dot ? std::string(name, size_t(dot - name)) : std::string(name);
}

std::string NumOrDash(int v) {
    return v < 1 ? std::string("-") : std::to_string(v);
}

// The value of variable v in the context; false for a variable without one.
bool VarValue(int v, const PTCVARCONTEXT& ctx, std::string& out) {
    char buf[64];
    PTC_LOCALTIME t{};
    // Only the time and date variables pay for the conversion; for the others t stays zero and
    // unused.
    if (v >= 3 && v <= 8) t = SplitLocal(ctx.fileTime);
    switch (v) {
    case 1:
        out = NumOrDash(ctx.page);
        return true;
    case 2:
        out = NumOrDash(ctx.pages);
        return true;
    case 3:
        // Twelve-hour clock: hour 0 is shown as 12 am, hour 12 as 12 pm, and 13:05 as 1:05pm.
        if (t.hour == 0)
            snprintf(buf, sizeof buf, "12:%02dam", t.minute);
        else if (t.hour == 12)
            snprintf(buf, sizeof buf, "12:%02dpm", t.minute);
        else if (t.hour > 12)
            snprintf(buf, sizeof buf, "%d:%02dpm", t.hour - 12, t.minute);
        else
            snprintf(buf, sizeof buf, "%d:%02dam", t.hour, t.minute);
        break;
    case 4:
        snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
        break;
    case 5:
        snprintf(buf, sizeof buf, "%s %d, %02d", kMonthAbbrev[t.month], t.day,
                 TwoDigitYear(t.year));
        break;
    case 6:
        snprintf(buf, sizeof buf, "%s %d, %d", kMonthFull[t.month], t.day, t.year);
        break;
    case 7:
        snprintf(buf, sizeof buf, "%d/%d/%02d", t.month, t.day, TwoDigitYear(t.year));
        break;
    case 8:
        snprintf(buf, sizeof buf, "%d.%d.%02d", t.day, t.month, TwoDigitYear(t.year));
        break;
    case 9:
        out = (ctx.filePath && *ctx.filePath) ? BaseName(ctx.filePath) : "[Untitled]";
        return true;
    case 10:
        out = (ctx.filePath && *ctx.filePath) ? ctx.filePath : "[Untitled]";
        return true;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: {
        // Variables 16 to 21 take labels 0 to 5 in the same order as the name table; a missing
        // label shows as "na".
        const char* label = ctx.rptOnLabels[v - 16];
        out = label ? label : "na";
        return true;
    }
    case 22:
        out = NumOrDash(ctx.formNum);
        return true;
    case 23:
        out = NumOrDash(ctx.totalForms);
        return true;
    // Variables 11 to 15, the automatic numbers, have no value in a context, nor have 0 and
    // numbers above 23. ExpandVariables stops at such a code, so automatic numbers have to be
    // expanded before it runs with a context.
    default:
        return false;
    }
    out = buf;
    return true;
}

// Roman digits of one decimal place, in the standard subtractive form.
void AppendRoman(std::string& s, int digit, char one, char five, char ten) {
    // The patterns are the same for each decimal place: 1, 5 and X stand for the place's one, five
    // and ten. Digit 9 in the tens, called with X, L and C, follows "1X" and gives XC. The digit
    // must be 0 to 9.
    static const char* const kForms[10] = {"",  "1",  "11",  "111",  "15",
                                           "5", "51", "511", "5111", "1X"};
    for (const char* f = kForms[digit]; *f; ++f)
        s += *f == '1' ? one : *f == '5' ? five : ten;
}

} // namespace

// Finds a code's whole length, lead byte included, from its code byte: the low three bits pick the
// class, the high four the kind. Bit 3 plays no part, as it holds the on/off state of attribute
// codes. Thus 0x19 (class 1, kind 1) gives 2 and 0x73 (class 3, kind 7) gives 5. A known class
// with an unknown kind gives -2, an unknown class -1.
int PtcCodeByteLen(unsigned char b) {
    int kind = b >> 4;
    switch (b & 7) {
    case 1:
        return 2;
    case 2:
        if (kind >= 1 && kind <= 4) return 4;
        if (kind >= 9 && kind <= 0xC) return 2;
        return -2;
    case 3:
        switch (kind) {
        case 1:
        case 2:
        case 3:
        case 0xF:
            return 2;
        case 7:
        case 8:
            return 5;
        case 0xB:
        case 0xC:
            return 8;
        case 0xD:
            return 3;
        default:
            return -2;
        }
    default:
        return -1;
    }
}

// Like StepCode, but reports nothing and passes -1 and -2 on as they are. p must point at the lead
// byte.
int PtcCodeSpan(const char* p) {
    if (p[1] == 0) return 0;
    int n = PtcCodeByteLen(U(p[1]));
    if (n < 0) return n;
    for (int i = 2; i < n; ++i)
        if (p[i] == 0) return 0;
    return n;
}

// Folds a code cut short by the text's end into -1 as well, so here a positive result is the only
// usable one.
int vc::PtcCodeSpan(const char* p) {
    int n = ::PtcCodeSpan(p);
    return n > 0 ? n : -1;
}

// Compares two texts by their characters alone. A null text counts as empty, and a text ends at
// its first invalid or cut-off code, so what follows one has no influence.
int PtcEqualOnAnsi(const char* a, const char* b, int ignoreCase) {
    MORVELL_UTIL* mv = MORVELL_UTIL::Registered();
    // Next character of a text (codes skipped), 0 at its end or an invalid code.
    auto next = [mv](const char*& p) -> unsigned char {
        while (p && U(*p) == kPtcLead) {
            int k = StepCode(mv, p);
            if (k <= 0) {
                // A null cursor makes later calls return 0 too, instead of trying the same code
                // again.
                p = nullptr;
                return 0;
            }
            p += k;
        }
        if (!p || !*p) return 0;
        return U(*p++);
    };
    for (;;) {
        unsigned char ca = next(a), cb = next(b);
        if (ignoreCase) {
            ca = static_cast<unsigned char>(toupper(ca));
            cb = static_cast<unsigned char>(toupper(cb));
        }
        if (ca != cb) return 0;
        // Both characters are equal here, so a 0 means that both texts ended together.
        if (ca == 0) return 1;
    }
}

void PtcSetLocalTimeFn(PTC_LOCALTIME_FN fn) {
    gLocalTimeFn = fn;
}

// Frees the labels through the registered utility object; without one they are left as they are.
void PTCVARCONTEXT::DeAlloc() {
    MORVELL_UTIL* mv = MORVELL_UTIL::Registered();
    if (!mv) return;
    for (char*& label : rptOnLabels)
        if (label) mv->ShoFree(reinterpret_cast<void**>(&label));
}

int MORVELL_UTIL::CodeLen(const char* code) {
    if (!vc::Enter(this, kSrcCodeLen)) return 0;
    if (!code) {
        _ErrStat_report(kSrcCodeLen, MVERR_NULL_ARG);
        return 0;
    }
    int n = PtcCodeByteLen(U(code[1]));
    // Only a known class with a bad kind is reported. An unknown class returns -1 silently, and 0
    // is kept for a refused call or a null argument.
    if (n == -2) {
        _ErrStat_report(kSrcCodeLen, kErrPtcCode);
        return -1;
    }
    return n;
}

int MORVELL_UTIL::PtcSkipCodes(char** cursor) {
    return PtcSkipCodes(const_cast<const char**>(cursor));
}

// Moves the cursor to the next text character and returns the bytes skipped, plus one when there
// is such a character. A two-byte code before "A" gives 3, "A" alone gives 1, and 0 comes back for
// an empty text.
int MORVELL_UTIL::PtcSkipCodes(const char** cursor) {
    if (!vc::Enter(this, kSrcSkipCodes)) return 0;
    if (!cursor) {
        _ErrStat_report(kSrcSkipCodes, MVERR_NULL_HOLDER);
        return 0;
    }
    const char* p = *cursor;
    if (!p || !*p) return 0;
    int skipped = 0;
    while (U(*p) == kPtcLead) {
        int k = StepCode(this, p);
        // The cursor isn't moved, although the result counts the good codes before the invalid
        // one.
        if (k < 0) {
            vc::Leave(this, kSrcSkipCodes);
            return skipped;
        }
        // The cursor goes to the terminator and the cut-off bytes count as skipped, so a caller's
        // loop comes to its end.
        if (k == 0) { // the text ends inside this code
            size_t rest = strlen(p);
            *cursor = p + rest;
            return skipped + int(rest);
        }
        skipped += k;
        p += k;
    }
    *cursor = p;
    return *p ? skipped + 1 : skipped;
}

// The length PtcToAnsi gives without a limit, so a lone CR counts as two. The null utility object
// keeps an invalid code from being reported. Add one for the terminator when sizing a buffer.
int MORVELL_UTIL::NumPlainTextChars(const char* text) {
    return ToAnsi(nullptr, nullptr, text, 0);
}

int MORVELL_UTIL::PtcHasChar(const char* text, char ch) {
    if (!vc::Enter(this, kSrcHasChar)) return 0;
    int found = 0;
    for (const char* p = text; p && *p;) {
        if (U(*p) == kPtcLead) {
            // Stepping over whole codes keeps a code or argument byte that happens to equal ch
            // from counting as a match.
            int k = StepCode(this, p);
            if (k <= 0) break;
            p += k;
            continue;
        }
        if (*p++ == ch) {
            found = 1;
            break;
        }
    }
    vc::Leave(this, kSrcHasChar);
    return found;
}

// Works in place: the write position never passes the read position. Codes are copied whole even
// when one of their bytes is in the set, and the text ends at the first invalid or cut-off code.
void MORVELL_UTIL::PtcRemoveChars(char* text, const char* set) {
    if (!vc::Enter(this, kSrcRemoveChars)) return;
    if (!text || !*text || !set || !*set) return;
    char* w = text;
    const char* r = text;
    while (*r) {
        if (U(*r) == kPtcLead) {
            int k = StepCode(this, r);
            if (k <= 0) break;
            // The two ranges may overlap when fewer than k bytes have been removed so far, hence
            // memmove.
            memmove(w, r, size_t(k));
            w += k;
            r += k;
            continue;
        }
        if (strchr(set, *r))
            ++r;
        else
            *w++ = *r++;
    }
    *w = 0;
    vc::Leave(this, kSrcRemoveChars);
}

// Writes a two-byte attribute code without a terminator. Bit 0 marks the class and bit 3 the on
// state, so kind 1 gives 0x19 for on and 0x11 for off. The length grows even without a cursor,
// which lets a caller measure first.
void MORVELL_UTIL::PtcOutBIU(int attr, int on, char** cursor, int* len) {
    if (cursor && *cursor) {
        (*cursor)[0] = char(kPtcLead);
        (*cursor)[1] = char(attr | (on ? 9 : 1));
        *cursor += 2;
    }
    if (len) *len += 2;
}

int MORVELL_UTIL::PtcToAnsi(char* out, const char* text, int limit) {
    if (!vc::Enter(this, kSrcToAnsi)) {
        if (out) *out = 0;
        return 0;
    }
    int n;
    // Callers may convert in place; a lone CR grows the text, so go through a copy.
    if (out && text && out == text) {
        // Only an identical pointer is recognised; buffers that overlap in another way aren't
        // copied first.
        std::string copy(text);
        n = ToAnsi(this, out, copy.c_str(), limit);
    } else {
        n = ToAnsi(this, out, text, limit);
    }
    vc::Leave(this, kSrcToAnsi);
    return n;
}

// Rewrites attribute codes as tags, drops other codes and carries the selection along. Bold on,
// "Hi", bold off with selection 2 to 4 becomes <B+>Hi<B-> with selection 4 to 6. A null out only
// measures.
int MORVELL_UTIL::PtcToUser(char* out, const char* text, uint32_t* sel) {
    if (!vc::Enter(this, kSrcToUser)) {
        if (out) *out = 0;
        return 0;
    }
    // A two-byte code grows to a four-byte tag, so writing in place would overrun text not yet
    // read.
    if (out && out == text) {
        _ErrStat_report(kSrcToUser, MVERR_RANGE);
        return 0;
    }
    Sink o{out};
    SelMap map(sel);
    for (const char* p = text; p && *p;) {
        int pos = int(p - text);
        // Done before the code at this position is handled, so an end in front of a code stays in
        // front of its tag.
        map.End(pos, o.n);
        if (U(*p) == kPtcLead) {
            int k = StepCode(this, p);
            if (k <= 0) break;
            unsigned char b = U(p[1]);
            int kind = b >> 4;
            // Kinds 1, 2 and 3 are bold, underline and italic, the order of the letters indexed
            // below.
            if ((b & 7) == 1 && kind >= 1 && kind <= 3) {
                o.Put('<');
                o.Put("BUI"[kind - 1]);
                o.Put((b & 8) ? '+' : '-');
                o.Put('>');
            }
            p += k;
            continue;
        }
        map.Start(pos, o.n);
        if (*p == '\r' && p[1] != '\n') {
            o.Put('\r');
            o.Put('\n');
        } else {
            o.Put(*p);
        }
        ++p;
    }
    o.End();
    map.Finish(this, kSrcToUser, sel, text ? int(strlen(text)) : 0, o.n);
    vc::Leave(this, kSrcToUser);
    return o.n;
}

// The reverse of PtcToUser for the three attributes. The result is never longer than the input,
// since a four-byte tag shrinks to two bytes and the rest is copied as it is.
int MORVELL_UTIL::UserToPtc(char* out, const char* user, uint32_t* sel) {
    if (!vc::Enter(this, kSrcUserToPtc)) {
        if (out) *out = 0;
        return 0;
    }
    Sink o{out};
    SelMap map(sel);
    for (const char* p = user; p && *p;) {
        int pos = int(p - user);
        // Stays 0 unless a complete tag follows; "<b>" or "<B+" is kept as ordinary text.
        int attr = 0;
        if (p[0] == '<') {
            switch (p[1]) {
            case 'B':
            case 'b':
                attr = kPtcAttrBold;
                break;
            case 'I':
            case 'i':
                attr = kPtcAttrItal;
                break;
            case 'U':
            case 'u':
                attr = kPtcAttrUnder;
                break;
            }
            // Each byte is read only if the one before it matched, so a tag cut off by the end of
            // the text isn't read past its terminator.
            if (attr && !((p[2] == '+' || p[2] == '-') && p[3] == '>')) attr = 0;
        }
        if (attr) {
            map.End(pos + 4, o.n); // from the tag's first byte to just after it
            o.Put(char(kPtcLead));
            o.Put(char(attr | 1 | (p[2] == '+' ? 8 : 0)));
            p += 4;
            continue;
        }
        map.End(pos, o.n);
        // Not called for tags: a selection that starts on or inside one begins at the next
        // character. In "<B+>Hi", 0 to 6 becomes 2 to 4.
        map.Start(pos, o.n);
        o.Put(*p++);
    }
    o.End();
    map.Finish(this, kSrcUserToPtc, sel, user ? int(strlen(user)) : 0, o.n);
    vc::Leave(this, kSrcUserToPtc);
    return o.n;
}

// Switches one attribute over the control's selection. bold, ital and under give the state in
// force at the start of the text. In "Hello" with 0 to 2 selected and bold off, the control gets
// <B+>He<B->llo with "He" still selected, and the result is 9, the length with codes. An empty
// text or selection, or an invalid code, returns 0 and leaves the control alone.
int MORVELL_UTIL::PtcChange(PTC_EDIT* edit, int attr, int bold, int ital, int under) {
    if (!vc::Enter(this, kSrcChange)) return 0;
    if (!edit || !attr) return 0;
    std::string user = edit->GetText();
    int s0 = 0, e0 = 0;
    edit->GetSel(s0, e0);
    if (user.empty() || s0 == e0) return 0;
    if (s0 > e0) std::swap(s0, e0);
    // The text size plus a terminator is enough because UserToPtc never lengthens its input.
    std::string ptc(user.size() + 1, '\0');
    uint32_t sel = uint32_t(s0 & 0xFFFF) | (uint32_t(e0 & 0xFFFF) << 16);
    int len = UserToPtc(ptc.data(), user.c_str(), &sel);
    if (vc::Pending(this)) {
        vc::Leave(this, kSrcChange);
        return 0;
    }
    const int selStart = std::min(int(sel & 0xFFFF), len), selEnd = std::min(int(sel >> 16), len);

    // States and pending codes in the order bold, italic, underline.
    const int chosen = attr == kPtcAttrBold ? 0 : attr == kPtcAttrItal ? 1 : 2;
    static const int kAttr[3] = {kPtcAttrBold, kPtcAttrItal, kPtcAttrUnder};
    // The state the output has reached so far, against which each new code is compared.
    int cur[3] = {bold ? 1 : 0, ital ? 1 : 0, under ? 1 : 0};
    std::string out;
    int newStart = -1, newEnd = -1;
    bool changed = false;
    const char* text = ptc.c_str();
    // Each pass deals with one text position: mark the selection's end, collect the codes there,
    // mark its start, write the codes that change something, then copy one character.
    for (int pos = 0;;) {
        bool endHere = false, startHere = false;
        // Comes before the codes are collected, so codes at the end position fall outside the
        // selection.
        if (newEnd < 0 && selEnd <= pos) {
            newEnd = int(out.size());
            endHere = true;
        }
        // -1 means no code seen here. Of several codes for one attribute the last wins, and one
        // that changes nothing is left out of the output.
        int pending[3] = {-1, -1, -1};
        while (U(text[pos]) == kPtcLead) {
            int k = StepCode(this, text + pos);
            if (k < 0) {
                vc::Leave(this, kSrcChange);
                return 0; // an invalid code: the control is left alone
            }
            if (k == 0) {
                pos = int(strlen(text));
                break;
            }
            unsigned char b = U(text[pos + 1]);
            int kind = b >> 4;
            // Attribute codes are held back in the bold, italic, underline order; other codes go
            // straight out and so come ahead of them.
            if ((b & 7) == 1 && kind >= 1 && kind <= 3)
                pending[kind == 1 ? 0 : kind == 3 ? 1 : 2] = (b & 8) ? 1 : 0;
            else
                out.append(text + pos, size_t(k));
            pos += k;
        }
        if (newStart < 0 && selStart <= pos) {
            newStart = int(out.size());
            startHere = true;
            // The new state is the opposite of the one at the selection's first character,
            // counting the codes just in front of it. If such a code had turned bold on, the two
            // cancel out: nothing is written and changed stays false.
            int here = pending[chosen] >= 0 ? pending[chosen] : cur[chosen];
            pending[chosen] = here ^ 1;
            changed = pending[chosen] != cur[chosen];
        }
        const bool atEnd = text[pos] == 0;
        // Codes after the last character affect no text and are dropped, and a selection reaching
        // the end of the text needs no code to restore the attribute.
        if (!atEnd || startHere) {
            // The switched attribute is put back at the end of the selection
            // before the text's own codes there, so that they keep their effect.
            if (endHere && changed) {
                cur[chosen] ^= 1;
                out += char(kPtcLead);
                out += char(kAttr[chosen] | (cur[chosen] ? 9 : 1));
            }
            for (int a = 0; a < 3; ++a)
                if (pending[a] >= 0 && pending[a] != cur[a]) {
                    cur[a] = pending[a];
                    out += char(kPtcLead);
                    out += char(kAttr[a] | (cur[a] ? 9 : 1));
                }
        }
        if (atEnd) break;
        out += text[pos++];
    }
    // newStart lies before the switching code; PtcToUser then moves it behind the tag to the first
    // character.
    uint32_t newSel =
        uint32_t(std::max(newStart, 0) & 0xFFFF) | (uint32_t(std::max(newEnd, 0) & 0xFFFF) << 16);
    // Twice the size covers the worst growth, a two-byte code to a four-byte tag or a lone CR to
    // CR LF.
    std::string shown(2 * out.size() + 1, '\0');
    int n = PtcToUser(shown.data(), out.c_str(), &newSel);
    if (!vc::Pending(this)) {
        edit->SetText(std::string_view(shown.data(), size_t(n)));
        edit->SetSel(int(newSel & 0xFFFF), int(newSel >> 16));
    }
    vc::Leave(this, kSrcChange);
    return int(out.size());
}

// Looks for the variable numbered var, or for any variable when var is below 1. The search ends at
// the first invalid code.
int MORVELL_UTIL::HasVariables(const char* text, int var) {
    if (!vc::Enter(this, kSrcHasVars)) return 0;
    int found = 0;
    for (const char* p = text; p && *p;) {
        if (U(*p) != kPtcLead) {
            ++p;
            continue;
        }
        int k = StepCode(this, p);
        if (k <= 0) break;
        if (U(p[1]) == kPtcVar && (var < 1 || U(p[2]) == var)) {
            found = 1;
            break;
        }
        p += k;
    }
    vc::Leave(this, kSrcHasVars);
    return found;
}

// Writes the text with its variable codes replaced and returns the length. Plain output drops the
// other codes, formatted output keeps them. Output that doesn't fit ends quietly at the last whole
// piece.
int MORVELL_UTIL::ExpandVariables(char* out, const char* text, const PTCVARCONTEXT* ctx,
                                  int outSize, int plain) {
    if (!vc::Enter(this, kSrcExpandVars)) {
        if (out && outSize >= 1) *out = 0;
        return 0;
    }
    if (!out) {
        _ErrStat_report(kSrcExpandVars, MVERR_NULL_ARG);
        return 0;
    }
    if (outSize < 1) return 0;
    int n = 0;
    // Each piece is written whole while the length stays below outSize - 1.
    auto put = [&](const char* s, size_t k) {
        // An outSize of 10 takes at most 8 characters and the terminator. Codes go through here in
        // one piece, so none is cut in half.
        if (n + int(k) >= outSize - 1) return false;
        memcpy(out + n, s, k);
        n += int(k);
        return true;
    };
    std::string piece;
    for (const char* p = text; p && *p;) {
        if (U(*p) != kPtcLead) {
            // A lone CR becomes CR LF in plain output; a CR LF stays as it is.
            bool ok = (plain && *p == '\r' && p[1] != '\n') ? put("\r\n", 2) : put(p, 1);
            if (!ok) break;
            ++p;
            continue;
        }
        int k = StepCode(this, p);
        if (k <= 0) break;
        if (U(p[1]) == kPtcVar) {
            int v = U(p[2]);
            if (ctx) {
                // A variable without a value ends the expansion with an error; the text written up
                // to there is kept.
                if (!VarValue(v, *ctx, piece)) {
                    _ErrStat_report(kSrcExpandVars, MVERR_DATA);
                    break;
                }
                // A value is plain text (a file's name, a label the user
                // typed): in formatted output its characters start no code.
                if (!plain)
                    for (char& c : piece)
                        c = PtcTextChar(c);
            } else {
                // Without a context the variable's name stands in for its value. Formatted output
                // encloses it in a pair of codes that differ only in the on bit, 0x69 and 0x61; a
                // number outside the table shows as "Undefined".
                piece = plain ? "" : "\xFF\x69";
                piece += sPtcVarNames[v < kPtcNumVars ? v : 0];
                if (!plain) piece += "\xFF\x61";
            }
            if (!put(piece.data(), piece.size())) break;
        } else if (!plain && !put(p, size_t(k))) {
            break;
        }
        p += k;
    }
    out[n] = 0;
    vc::Leave(this, kSrcExpandVars);
    return n;
}

// Writes number as decimal (style 0), upper or lower case Roman (1, 2) or letters (3, 4); another
// style gives an empty string. out must hold 16 bytes: the longest result, MMMDCCCLXXXVIII for
// 3888, has 15 characters.
void MORVELL_UTIL::DecRomanAlpha(int number, int style, char* out) {
    if (!vc::Enter(this, kSrcDecRoman)) {
        if (out) *out = 0;
        return;
    }
    if (!out) {
        _ErrStat_report(kSrcDecRoman, MVERR_NULL_ARG);
        return;
    }
    std::string s;
    if (number < 1 || number > 3999) {
        s = "?";
    } else if (style == 0) {
        s = std::to_string(number);
    } else if (style == 1 || style == 2) {
        // 1994 is built place by place as M, CM, XC and IV.
        s.assign(size_t(number / 1000), 'M');
        AppendRoman(s, number / 100 % 10, 'C', 'D', 'M');
        AppendRoman(s, number / 10 % 10, 'X', 'L', 'C');
        AppendRoman(s, number % 10, 'I', 'V', 'X');
        if (style == 2)
            for (char& c : s)
                c = char(tolower(U(c)));
    } else if (style == 3 || style == 4) {
        // 1-26 one letter; 27-676 two (AA to YZ); 677-3999 three (AAA on).
        char a = style == 3 ? 'A' : 'a';
        if (number <= 26) {
            s += char(a + number - 1);
        } else if (number <= 676) {
            // 27 gives m = 26 and so AA, 676 gives m = 675 and so YZ. The -1 is there because the
            // first letter starts at A when m / 26 is 1.
            int m = number - 1;
            s += char(a + m / 26 - 1);
            s += char(a + m % 26);
        } else {
            // Counts on from 677 as AAA, 678 as AAB; the highest, 3999, gives EXU.
            int m = number - 677;
            s += char(a + m / 676);
            s += char(a + m % 676 / 26);
            s += char(a + m % 26);
        }
    }
    memcpy(out, s.c_str(), s.size() + 1);
}

// Replaces automatic-number codes and copies everything else, other codes included. The first
// three such codes take nums[0] to nums[2], so nums needs three entries. The result tells whether
// a number was written, not the length.
int MORVELL_UTIL::ExpandAutoNum(const int* nums, const char* text, char* out, int outSize) {
    if (!vc::Enter(this, kSrcAutoNum)) {
        if (out && outSize >= 1) *out = 0;
        return 0;
    }
    if (!nums || !out) {
        _ErrStat_report(kSrcAutoNum, MVERR_NULL_ARG);
        return 0;
    }
    if (outSize < 1) {
        _ErrStat_report(kSrcAutoNum, MVERR_RANGE);
        return 0;
    }
    int n = 0, used = 0, any = 0;
    auto put = [&](const char* s, int k) {
        if (n + k >= outSize) return false; // keeps a byte for the terminator
        memcpy(out + n, s, size_t(k));
        n += k;
        return true;
    };
    for (const char* p = text; p && *p;) {
        if (U(*p) != kPtcLead) {
            if (!put(p, 1)) break;
            ++p;
            continue;
        }
        int k = StepCode(this, p);
        if (k <= 0) break;
        int v = U(p[1]) == kPtcVar ? U(p[2]) : -1;
        if (v >= kPtcVarAutoFirst && v <= kPtcVarAutoLast) {
            // Just enough for the longest Roman number and its terminator.
            char num[16];
            // From the fourth automatic number on, 0 is passed, which comes out as "?". The
            // distance from the first automatic variable is the number style.
            DecRomanAlpha(used < 3 ? nums[used] : 0, v - kPtcVarAutoFirst, num);
            ++used;
            if (!put(num, int(strlen(num)))) break;
            any = 1;
        } else if (!put(p, k)) {
            break;
        }
        p += k;
    }
    out[n] = 0;
    vc::Leave(this, kSrcAutoNum);
    return any;
}
