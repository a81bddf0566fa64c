/*
 * Builds the form-field names, question records and random-order lines that the question and grid
 * writers put on a paged survey page. Enter guards the two record functions, after which FillInfo
 * takes question, scale and box layout from the tile reference and works out rows and columns.
 * Web_InputName joins NamePart and KindLetters to a name, then returns it plain, as a quoted
 * element or as a server call, depending on the mode of the random state it is given. Collected
 * elements gather in the shared Web_LineBuf, which LineBegin must empty before the appends, while
 * the state's set, item and index counters say which element is meant.
 */
#include "webgen/web_qnames.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <sys/types.h>
#include <cstring>

#include "project/docaccess.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcGetInfo = 0xD19D,
    kSrcInputName = 0xD1AA,
};

// A reference that carries its own store is answered from it; otherwise the project's store is
// used.
QST_STORE* StoreOf(const TILE_REF* ref) {
    return ref && ref->store ? ref->store : Qst_ProjectStore();
}

// Bit p of a bit set held in a sized block (bits past the block are clear).
bool PosBit(MORVELL_UTIL* u, const void* bits, int p) {
    // The size test comes before the byte is read, so a position beyond a short bit set counts as
    // clear. Position 10 reads bit 2 of byte 1.
    if (!bits || p < 0 || p / 8 >= u->ShoSize(bits)) return false;
    return (static_cast<const uint8_t*>(bits)[p / 8] >> (p % 8)) & 1;
}

// Question numbers are 1-based. The number is recorded even when it is out of range or its slot
// holds no record; the question and scale fields then keep what the caller put there, so callers
// clear them first.
void FillQst(QST_STORE* st, int q, WEB_QINFO* info) {
    info->qstNum = int16_t(q);
    if (q < 1 || q > Qst_Count(st)) return;
    info->qst = st->qsts[q - 1].rcd;
    if (!info->qst) return;
    info->scaleNum = info->qst->scale;
    info->scale = Scale_GetRecord(st->scales, info->scaleNum);
    info->scaleKind = int16_t(Scale_Kind(info->scale));
}

} // namespace

namespace webq {

int Enter(WEB_SETTINGS* w, uint16_t src) {
    MORVELL_UTIL* u = UtilOf(w);
    // A pending error is handled before the settings are looked at, so the first failure is the
    // one that travels on and is not replaced by a follow-up error.
    if (Refuse(u, src)) return TopErr(u);
    if (!w) return Fail(u, src, MVERR_NULL_OBJECT);
    if (!Web_IsPagedMode(Web_SurveyMode(w)) || !WebSet_Doc(w)) return Fail(u, src, MVERR_DATA);
    return 0;
}

namespace {

// Where formatted text goes: a fixed buffer, and past its end a string that
// takes the text so far and the rest.
struct FMT_SINK {
    char* begin;
    char* at;
    char* end;
    std::string* spill;
    bool spilled = false;

    // n bytes of the buffer to fill, or null when the text goes to the
    // string from now on.
    char* Room(size_t n) {
        // An exact fit is allowed because the buffer holds no terminator; its length is known from
        // the write position.
        if (!spilled && n <= size_t(end - at)) {
            char* p = at;
            at += n;
            return p;
        }
        // The text so far moves over once. From then on even short pieces must go to the string,
        // or they would land out of order in the buffer.
        if (!spilled) spill->assign(begin, size_t(at - begin));
        spilled = true;
        return nullptr;
    }
    void append(const char* p, size_t n) {
        if (char* r = Room(n))
            std::memcpy(r, p, n);
        else
            spill->append(p, n);
    }
    void append(const char* p) { append(p, std::strlen(p)); }
    void append(size_t n, char c) {
        if (char* r = Room(n))
            std::memset(r, c, n);
        else
            spill->append(n, c);
    }
    FMT_SINK& operator+=(char c) {
        append(1, c);
        return *this;
    }
};

// The decimal digits of v, written backwards from end; their first.
char* Decimal(unsigned long long v, char* end) {
    char* p = end;
    // The loop body runs before the test so that zero still gives one digit.
    do {
        // A constant divisor: the compiler multiplies instead.
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    return p;
}

// "%0*d" of a number that is not negative, after what s holds.
void AppendPadded(std::string* s, int width, int v) {
    // A 64-bit number has at most 20 decimal digits, so 24 bytes suffice.
    char digits[24];
    char* end = digits + sizeof digits;
    const char* p = Decimal(static_cast<unsigned long long>(v), end);
    const size_t n = size_t(end - p);
    // Width is a minimum: width 3 turns 7 into 007, while 1234 is written whole.
    if (width > 0 && size_t(width) > n) s->append(size_t(width) - n, '0');
    s->append(p, n);
}

// The conversions the writers format, into out: d i u x X c s and %%, with
// the flags - and 0, a width and (for s) a precision, either given or taken
// with *, and the lengths hh h l ll z. Anything else (another flag or
// conversion, a precision on a number, a null string) gives false; the
// caller then formats the whole text with vsnprintf, which gives the same
// bytes for what is done here.
bool FormatFast(FMT_SINK& out, const char* f, va_list ap) {
    // Each round copies the literal text up to the next percent sign, then handles one conversion.
    // Returning false midway may leave partial text in the sink and some arguments consumed, so
    // the caller has to start over with its own copy of the arguments.
    for (;;) {
        const char* pct = std::strchr(f, '%');
        if (!pct) {
            out.append(f);
            return true;
        }
        out.append(f, size_t(pct - f));
        f = pct + 1;
        if (*f == '%') {
            out += '%';
            ++f;
            continue;
        }
        bool left = false, zero = false;
        for (;; ++f) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else
                break;
        }
        int width = 0;
        if (*f == '*') {
            width = va_arg(ap, int);
            // As in printf, a negative width taken from the arguments means left-aligned with the
            // positive width. INT_MIN has no positive counterpart in an int, so it becomes
            // INT_MAX, which the limit below then hands to vsnprintf.
            if (width < 0) {
                left = true;
                width = width == INT_MIN ? INT_MAX : -width;
            }
            if (width > 100000) return false;
            ++f;
        } else {
            for (; *f >= '0' && *f <= '9'; ++f) {
                // Testing before the multiplication keeps the number at 1000009 or less, so it
                // cannot overflow an int.
                if (width > 100000) return false;
                width = width * 10 + (*f - '0');
            }
        }
        int precision = -1;
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                precision = va_arg(ap, int);
                // A negative precision from the arguments counts as none given.
                if (precision < 0) precision = -1;
                ++f;
            } else {
                precision = 0;
                for (; *f >= '0' && *f <= '9'; ++f) {
                    if (precision > 100000) return false;
                    precision = precision * 10 + (*f - '0');
                }
            }
        }
        int length = 0; // -2 hh, -1 h, 1 l, 2 ll, 3 z
        if (*f == 'h') {
            length = f[1] == 'h' ? -2 : -1;
            f += length == -2 ? 2 : 1;
        } else if (*f == 'l') {
            length = f[1] == 'l' ? 2 : 1;
            f += length;
        } else if (*f == 'z') {
            length = 3;
            ++f;
        }
        // After a percent sign at the very end this is the terminator, which reaches the default
        // case and returns before f is read again.
        const char conv = *f++;
        const auto pad = [&](size_t n, char c) {
            if (n) out.append(n, c);
        };
        switch (conv) {
        case 's': {
            const char* text = va_arg(ap, const char*);
            if (!text || zero || length) return false;
            // With a precision the text need not be terminated, so no more than that many bytes
            // may be examined.
            const size_t n = precision < 0 ? std::strlen(text) : strnlen(text, size_t(precision));
            const size_t fill = size_t(width) > n ? size_t(width) - n : 0;
            if (!left) pad(fill, ' ');
            out.append(text, n);
            if (left) pad(fill, ' ');
            break;
        }
        case 'c': {
            const char c = char(va_arg(ap, int));
            if (zero || length || precision >= 0) return false;
            const size_t fill = width > 1 ? size_t(width) - 1 : 0;
            if (!left) pad(fill, ' ');
            out += c;
            if (left) pad(fill, ' ');
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': {
            if (precision >= 0) return false;
            const bool sign = conv == 'd' || conv == 'i';
            unsigned long long mag = 0;
            bool negative = false;
            if (sign) {
                long long v = length == 1   ? va_arg(ap, long)
                              : length == 2 ? va_arg(ap, long long)
                              : length == 3 ? va_arg(ap, ssize_t)
                                            : va_arg(ap, int);
                // Arguments shorter than int arrive promoted to int, so they are fetched as int
                // and narrowed afterwards.
                if (length == -1) v = short(v);
                if (length == -2) v = static_cast<signed char>(v);
                negative = v < 0;
                // Negating in unsigned arithmetic also works for the lowest long long, whose
                // magnitude does not fit the signed type.
                mag = negative ? 0ULL - static_cast<unsigned long long>(v)
                               : static_cast<unsigned long long>(v);
            } else {
                mag = length == 1   ? va_arg(ap, unsigned long)
                      : length == 2 ? va_arg(ap, unsigned long long)
                      : length == 3 ? va_arg(ap, size_t)
                                    : va_arg(ap, unsigned);
                if (length == -1) mag = static_cast<unsigned short>(mag);
                if (length == -2) mag = static_cast<unsigned char>(mag);
            }
            char digits[24];
            char* end = digits + sizeof digits;
            char* p = end;
            if (conv == 'x' || conv == 'X') {
                const char* set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                do {
                    *--p = set[mag & 15];
                    mag >>= 4;
                } while (mag);
            } else {
                p = Decimal(mag, end);
            }
            const size_t n = size_t(end - p) + (negative ? 1 : 0);
            const size_t fill = size_t(width) > n ? size_t(width) - n : 0;
            // Left alignment is tested first because the minus flag overrides the zero flag.
            if (left) {
                if (negative) out += '-';
                out.append(p, size_t(end - p));
                pad(fill, ' ');
            } else if (zero) {
                // The sign goes before the zeros: -42 in width 5 with the zero flag has n = 3 and
                // fill = 2, giving -0042. With blanks the padding comes before the sign instead.
                if (negative) out += '-';
                pad(fill, '0');
                out.append(p, size_t(end - p));
            } else {
                pad(fill, ' ');
                if (negative) out += '-';
                out.append(p, size_t(end - p));
            }
            break;
        }
        default:
            return false;
        }
    }
}

} // namespace

std::string Fmt(const char* format, ...) {
    char buf[2048];
    std::string s;
    FMT_SINK sink{buf, buf, buf + sizeof buf, &s};
    va_list ap, again;
    va_start(ap, format);
    // FormatFast uses up ap, so the fallback needs a copy taken before the first argument is read.
    va_copy(again, ap);
    const bool done = FormatFast(sink, format, ap);
    va_end(ap);
    if (done) {
        // If the text spilled over, s already holds all of it and must not be overwritten from the
        // buffer.
        if (!sink.spilled) s.assign(buf, size_t(sink.at - buf));
    } else {
        // The first vsnprintf may only measure, and it consumes its list; the second run needs
        // another copy. Both assignments to s replace whatever the abandoned fast attempt left
        // there.
        va_list twice;
        va_copy(twice, again);
        const int n = std::vsnprintf(buf, sizeof buf, format, again);
        if (n < int(sizeof buf)) {
            s.assign(buf, size_t(n < 0 ? 0 : n));
        } else {
            // One extra byte takes the terminator that vsnprintf writes; the resize drops it
            // again.
            s.assign(size_t(n) + 1, '\0');
            std::vsnprintf(&s[0], s.size(), format, twice);
            s.resize(size_t(n));
        }
        va_end(twice);
    }
    va_end(again);
    return s;
}

// Both are made for every question of a page: without the formatter where
// the numbers have no sign.
std::string QRef(const WEB_SETTINGS* w, int q) {
    // AppendPadded converts to unsigned and cannot show a sign, so negative numbers take the
    // formatter.
    if (q < 0) return Fmt("Q%0*d", WebSet_QstDigits(w), q);
    std::string r(1, 'Q');
    AppendPadded(&r, WebSet_QstDigits(w), q);
    return r;
}

std::string NamePart(const WEB_SETTINGS* w, int q, int s) {
    if (q < 0 || s < 0) return Fmt("Q%0*dS%0*d", WebSet_QstDigits(w), q, WebSet_ScDigits(w), s);
    std::string r(1, 'Q');
    AppendPadded(&r, WebSet_QstDigits(w), q);
    r += 'S';
    AppendPadded(&r, WebSet_ScDigits(w), s);
    return r;
}

std::string KindLetters(const SCALE_RCD* s) {
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
        return "W";
    case SC_NUMBERS:
        return "N";
    case SC_RATING:
        return "R";
    case SC_CHECKBOX:
        return Scale_IsMulti(s) ? "M" : "C";
    case SC_DATETIME:
        // A scale with both formats gives DT, one with neither gives an empty text.
        return std::string(s->dtFmt.date[0] ? "D" : "") + (s->dtFmt.time[0] ? "T" : "");
    case SC_RANK:
        return "K";
    default:
        return "";
    }
}

bool IsHeading(const SCALE_RCD* s, int code) {
    if (Scale_Kind(s) != SC_CHECKBOX || !s->boxes || code < 1 || code > s->boxCount) return false;
    const uint8_t* bits = s->boxes->noAnswer;
    // Box codes start at 1 and bits at 0, so box 1 is bit 0.
    return PosBit(MORVELL_UTIL::Registered(), bits, code - 1);
}

int BoxValue(const SCALE_RCD* s, int code) {
    switch (code) {
    case ANS_BOX_NO_ANSWER:
        return 999;
    case ANS_BOX_OTHER:
        return 254;
    case ANS_BOX_NA:
        return 253;
    default:
        // A rating scale with minimum 0 gives 2 for box 3; with minimum 1 the value equals the box
        // number.
        return Scale_Kind(s) == SC_RATING ? s->rateMin + code - 1 : code;
    }
}

int LineBegin(MORVELL_UTIL* u, uint16_t src, const std::string& text) {
    if (!Web_LineBuf) return Fail(u, src, MVERR_DATA);
    Web_LineBuf[0] = 0;
    return LineAppend(u, src, text);
}

int LineAppend(MORVELL_UTIL* u, uint16_t src, const std::string& text) {
    if (!Web_LineBuf) return Fail(u, src, MVERR_DATA);
    const size_t used = std::strlen(Web_LineBuf);
    // Reaching the size exactly is refused too, since the terminator needs a byte. A refused text
    // leaves the line as it was.
    if (used + text.size() >= size_t(WEB_LINEBUF_SIZE)) return Fail(u, src, MVERR_LIMIT);
    std::memcpy(Web_LineBuf + used, text.c_str(), text.size() + 1);
    return 0;
}

int LineAddQuoted(MORVELL_UTIL* u, uint16_t src, WEB_RND_STATE* st, const std::string& quoted) {
    // The comma depends on the index before it grows. Without a state there is no count, so no
    // comma is written.
    const bool first = !st || st->index == 0;
    if (st) ++st->index;
    return LineAppend(u, src, (first ? "" : ",") + quoted);
}

int LineAddStr(MORVELL_UTIL* u, uint16_t src, WEB_RND_STATE* st, const std::string& body) {
    return LineAddQuoted(u, src, st, "\"" + body + "\"");
}

int PosCount(const TILE_REF* ref) {
    int n = 0;
    // The walk starts from -1, before the first position, and Qst_NextAnsPos moves p on until it
    // reports no further one.
    for (int p = -1; ref && ref->box && Qst_NextAnsPos(ref, &p);)
        ++n;
    return n;
}

} // namespace webq

using namespace webq;

void WebSet_SetDigits(WEB_SETTINGS* w, int question, int scale, int answer) {
    if (!w) return;
    // Each digit count takes three bits of the low nine, and the other flags stay. Counts 3, 2 and
    // 1 give 3 + 16 + 64 = 83. A count above 7 loses its high bits.
    w->flagsC = (w->flagsC & ~0x1FFu) | uint32_t(question & 7) | (uint32_t(scale & 7) << 3) |
                (uint32_t(answer & 7) << 6);
}

int WebQ_InitInfo(WEB_SETTINGS* w, int q, WEB_QINFO* info) {
    if (int rc = Enter(w, kSrcGetInfo)) return rc;
    if (!info) return Fail(w->util, kSrcGetInfo, MVERR_RANGE);
    // Only the question and scale fields are reset and filled; the rest of the record keeps its
    // contents. The reset matters because FillQst returns early for a number without a record.
    info->qst = nullptr;
    info->scale = nullptr;
    info->scaleNum = info->scaleKind = 0;
    FillQst(Qst_ProjectStore(), q, info);
    return 0;
}

int WebQ_GetInfo(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info) {
    if (int rc = Enter(w, kSrcGetInfo)) return rc;
    return FillInfo(w, ref, info, kSrcGetInfo, false);
}

namespace webq {

// Clears the whole record first, so nothing a caller stored in it survives. The scale comes from
// the grid column in a cell and from the question elsewhere; the row and column counts are then
// derived from the box layout.
int FillInfo(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info, uint16_t src, bool otherApart) {
    MORVELL_UTIL* u = UtilOf(w);
    if (!ref || !info || !(ref->kindWord & TILE_REF_VALID)) return Fail(u, src, MVERR_RANGE);
    *info = WEB_QINFO{};
    info->doc = WebSet_Doc(w);
    QST_STORE* st = StoreOf(ref);
    if (ref->grid) {
        TILE_POS cell{}, ans{};
        Grid_TileCellAreas(ref, &cell, &ans);
        info->width = int16_t(ans.right - ans.left);
        // A column without an item has no scale to look up, so it counts as one column and the
        // layout steps are skipped.
        if (!Grid_TileColHasItem(ref)) {
            info->columns = 1;
            return Leave(u, src);
        }
        info->scaleNum = int16_t(Grid_TileColScaleNum(ref));
        info->scale = Scale_GetRecord(st ? st->scales : nullptr, info->scaleNum);
        info->scaleKind = int16_t(Scale_Kind(info->scale));
    } else if (ref->qst || ref->qstBoxes) {
        FillQst(st, Tile_GetQstNum(ref), info);
        const RECT r = Qst_AnsAreaRect(ref);
        info->width = int16_t(r.right - r.left);
    } else {
        return Fail(u, src, MVERR_RANGE);
    }
    const BOX_LAYOUT* box = ref->box;
    info->layout = int16_t(Qst_AnsAreaLayout(ref));
    info->labelStyle = int16_t(box ? (box->flags & BOX_F_LABEL_STYLE) >> 12 : 0);
    const int kind = info->scaleKind;
    info->hasOther = Scale_HasOther(info->scale) ? 1 : 0;
    info->hasNa =
        (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) && Scale_HasNa(info->scale)
            ? 1
            : 0;
    const bool above = info->labelStyle >= 2 && info->labelStyle <= 6;
    // Lists, write-in answers and the like take one row, with Other in row 2 when the scale has
    // it.
    if (info->layout != ENTRY_CHECKBOXES || (box && box->layout24 > 0)) {
        info->rows = int16_t(1 + info->hasOther);
        info->otherRow = int16_t(info->hasOther ? 2 : 0);
        info->columns = 1;
    } else {
        const int n = PosCount(ref);
        if (above) {
            info->rows = 1;
            // PosCount includes the Other box, so six positions with Other leave five columns when
            // Other is written apart.
            info->columns = int16_t(otherApart ? n - info->hasOther : n);
        } else {
            info->columns = int16_t(box ? (box->flags & BOX_F_COLUMNS_USED) >> 6 : 0);
            int rows = 0, count = 0;
            // The Other box is last in the walk and gets its own row below, so it must not
            // lengthen the last column.
            const int walk = info->hasOther ? n - 1 : n;
            for (int p = 0; p < walk; ++p) {
                ++count;
                // A set bit marks the last box of a column, and the longest column decides the row
                // count. Seven boxes with bits 2 and 4 set form columns of 3, 2 and 2, so rows is
                // 3.
                if (PosBit(u, box->listBuf, p)) {
                    rows = std::max(rows, count);
                    count = 0;
                }
            }
            // A last column the laid-out breaks leave open ends at the last box.
            info->rows = int16_t(std::max(rows, count));
        }
        if (info->hasOther) {
            ++info->rows;
            info->otherRow = info->rows;
        }
    }
    // The additional row is counted after otherRow is set, so the Other row keeps its number: a
    // list with both has three rows and Other in row 2.
    if (info->hasOther && info->hasNa) ++info->rows;
    return Leave(u, src);
}

} // namespace webq

void Web_RndScStep(int code, WEB_RND_STATE* st, const WEB_QINFO* info) {
    if (!st) return;
    if (code >= 1) {
        if (IsHeading(info ? info->scale : nullptr, code)) {
            // A heading closes a set only if the set has items, so leading or consecutive headings
            // open no empty sets. From set 1, item 0, two boxes, a heading and a box lead to set
            // 2, item 1.
            if (st->item > 0) {
                ++st->set;
                st->item = 0;
            }
        } else {
            ++st->item;
        }
    }
    // The index restarts for every code, even one below 1, so that the next collected element is
    // written without a comma.
    st->index = 0;
}

const char* Web_InputName(WEB_SETTINGS* w, const WEB_QINFO* info, int other, int box, int bare,
                          WEB_RND_STATE* grid, WEB_RND_STATE* sc) {
    // The result lives in this one buffer and lasts until the next call; a caller that needs two
    // names must copy the first.
    static char buf[400];
    buf[0] = 0;
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcInputName)) return buf;
    if (!w) return Fail(u, kSrcInputName, MVERR_NULL_OBJECT), buf;
    if (!info || (Active(grid) && Active(sc))) return Fail(u, kSrcInputName, MVERR_RANGE), buf;
    const SCALE_RCD* s = info->scale;
    std::string name = NamePart(w, info->qstNum, info->scaleNum) + KindLetters(s);
    const auto done = [&](const std::string& text) {
        // Text longer than 399 bytes is cut to leave room for the terminator.
        const size_t n = std::min(text.size(), sizeof buf - 1);
        std::memcpy(buf, text.data(), n);
        buf[n] = 0;
        return buf;
    };
    const auto plain = [&](const std::string& n) { return bare ? n : "name=\"" + n + "\""; };
    // The error is reported, yet the name without the letter O is still returned, so the caller
    // has to check the error stack.
    if (other && !Scale_HasOther(s)) {
        Report(u, kSrcInputName, MVERR_RANGE);
        return done(plain(name));
    }
    if (other) name += 'O';
    if (box) {
        // Codes 253 and 254 are n/a and Other. They are exempt from the position limit and from
        // scale shuffling, so their names stay fixed while the other boxes change places.
        const bool special = box == 253 || box == 254;
        if (!Scale_IsMulti(s) || other || box < 0 || box > 254 ||
            (!special && box > Scale_GetAnsPosCount(s))) {
            Report(u, kSrcInputName, MVERR_RANGE);
            return done(plain(name));
        }
        // With three digits each for question and scale, box 5 of question 7 on multiple-answer
        // scale 12 becomes Q007S012M005.
        const std::string full = name + Fmt("%03d", box);
        if (!special && ModeOf(sc) == WEB_RND_COLLECT) {
            LineAddQuoted(u, kSrcInputName, sc, "\"" + full + "\"");
            return done(plain(name));
        }
        // The server supplies the name at run time. The set is passed 0-based and the index grows
        // before use: set 1, item 2, index 0 asks for (0,2,1). Each call therefore advances the
        // state and must match the order of the collect pass.
        if (!special && ModeOf(sc) == WEB_RND_WRITE)
            return done(std::string(bare ? "" : "name=") + Fmt("<%%=WX_RndScGetQtStr(%d,%d,%d)%%>",
                                                               sc->set - 1, sc->item, ++sc->index));
        name = full;
    }
    // A collected grid name is returned in quotes whatever bare says; unlike the scale pass,
    // nothing is added to the line here and the index does not move.
    if (ModeOf(grid) == WEB_RND_COLLECT) return done("\"" + name + "\"");
    if (ModeOf(grid) == WEB_RND_WRITE)
        return done(std::string(bare ? "" : "name=") + Fmt("<%%=WX_RndGridGetQtStr(%d,%d,%d)%%>",
                                                           grid->set - 1, grid->item,
                                                           ++grid->index));
    return done(plain(name));
}
