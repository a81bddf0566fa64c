/*
 * Converts between plain or styled text and the escaped forms of the survey format: field codes,
 * data values, quoted tags and formatted text. Encoders write bytes outside their plain set as
 * %XX, and decoders read the digits back through HexVal. A decoded %00 or %FF becomes a blank,
 * because 0 ends a text and 0xFF opens a style switch. PmlPtcToPml and PmlDecodePtc are
 * counterparts that turn those switches into tags and back.
 */
#include "pmlformat/pml_codec.h"

#include <cstdio>
#include <cstring>

namespace {

const char kHex[] = "0123456789ABCDEF";

bool IsAlnum(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Entry 0 is false, so a scan over letters and digits stops at the end of a text by itself.
struct AlnumTable {
    bool t[256];
    AlnumTable() {
        for (int i = 0; i < 256; ++i)
            t[i] = IsAlnum(uint8_t(i));
    }
};
const AlnumTable kAlnum;

// Takes both cases, though kHex writes capitals. The terminator gives -1 too, so testing the first
// digit before the second keeps a reader inside the text.
int HexVal(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

thread_local char g_shared[PML_SHARED_BUF];

// Style switches of formatted text: 0xFF and a code byte whose low three bits
// are 1, with the class in the high nibble and 0x08 for on.
constexpr uint8_t kBold = 0x10, kUnderline = 0x20, kItalic = 0x30;

} // namespace

// Each thread has its own buffer, so the pointer must not outlive the calling thread, and the next
// use on that thread overwrites the contents.
char* PmlSharedBuffer() {
    return g_shared;
}

// The size of out is not passed: the longest result, such as "&F0007M012=" for code 7 and box 12
// with wrap, needs 12 bytes with its terminator. The named codes skip the range check below.
int16_t PML_EncodeField(const PML_FIELDCODE* fc, char* out, int wrap) {
    if (!fc || !out) return PML_BADARG;
    const char* name = nullptr;
    switch (fc->code) {
    case PML_FC_FID:
        name = "FID";
        break;
    case PML_FC_FDOC:
        name = "FDOC";
        break;
    case PML_FC_FDT:
        name = "FDT";
        break;
    case PML_FC_FSRC:
        name = "FSRC";
        break;
    case PML_FC_FNUM:
        name = "FNUM";
        break;
    default:
        if (fc->code < 0 || fc->code > 2000) return PML_BADARG;
        break;
    }
    char* o = out;
    if (wrap) *o++ = '&';
    if (name) {
        size_t k = std::strlen(name);
        std::memcpy(o, name, k);
        o += k;
    } else {
        // "F%04d", then "O" or "M%03d".
        int v = fc->code;
        *o++ = 'F';
        *o++ = char('0' + v / 1000);
        *o++ = char('0' + v / 100 % 10);
        *o++ = char('0' + v / 10 % 10);
        *o++ = char('0' + v % 10);
        // The "other" mark wins over a box number; a box outside 1 to 999 is left out without an
        // error.
        if (fc->other) {
            *o++ = 'O';
        } else if (fc->box >= 1 && fc->box <= 999) {
            int b = fc->box;
            *o++ = 'M';
            *o++ = char('0' + b / 100);
            *o++ = char('0' + b / 10 % 10);
            *o++ = char('0' + b % 10);
        }
    }
    if (wrap) *o++ = '=';
    *o = 0;
    return PML_OK;
}

// Reads at most avail bytes, so text needs no terminator. It must begin at the F, without the '&'
// that wrap adds. "F0012M003=" gives code 12, box 3 and length 9; the '=' is checked but not
// counted.
int16_t PML_DecodeFieldN(const char* text, int avail, PML_FIELDCODE* fc, int* length) {
    PML_FIELDCODE r = {0, 0, 0};
    auto done = [&](int len) {
        if (fc) *fc = r;
        if (length) *length = len;
        return PML_OK;
    };
    // Failure clears both outputs, so a half-read code does not reach the caller.
    auto bad = [&]() {
        if (fc) *fc = PML_FIELDCODE{0, 0, 0};
        if (length) *length = 0;
        return PML_FAIL;
    };
    if (!text || avail <= 0) return bad();
    auto endsAt = [&](int i) { return i >= avail || text[i] == '=' || text[i] == 0; };
    static const struct {
        const char* name;
        int16_t code;
    } named[] = {{"FID", PML_FC_FID},
                 {"FDOC", PML_FC_FDOC},
                 {"FDT", PML_FC_FDT},
                 {"FSRC", PML_FC_FSRC},
                 {"FNUM", PML_FC_FNUM}};
    // A name counts only when the field ends right after it; otherwise the numeric form is tried.
    for (const auto& nm : named) {
        int k = int(std::strlen(nm.name));
        if (avail >= k && std::memcmp(text, nm.name, size_t(k)) == 0 && endsAt(k)) {
            r.code = nm.code;
            return done(k);
        }
    }
    if (text[0] != 'F') return bad();
    int i = 1, v = 0;
    // Takes up to five digits although four are allowed: a fifth leaves i at 6, which the next
    // line rejects instead of reading a shortened number.
    while (i < avail && i <= 5 && text[i] >= '0' && text[i] <= '9')
        v = v * 10 + (text[i++] - '0');
    if (i == 1 || i > 5 || v < 1 || v > 2000) return bad();
    r.code = int16_t(v);
    if (i < avail && text[i] == 'O') {
        r.other = 1;
        ++i;
    } else if (i < avail && text[i] == 'M') {
        int j = ++i, b = 0;
        // The same way, a fourth box digit is read just to be refused.
        while (i < avail && i - j <= 3 && text[i] >= '0' && text[i] <= '9')
            b = b * 10 + (text[i++] - '0');
        if (i == j || i - j > 3) return bad();
        r.box = int16_t(b);
    }
    if (!endsAt(i)) return bad();
    return done(i);
}

int16_t PML_DecodeField(const char* text, PML_FIELDCODE* fc, int* length) {
    return PML_DecodeFieldN(text, text ? int(std::strlen(text)) : 0, fc, length);
}

// Size counts the terminator. Text that does not fit is cut before a whole character or escape,
// still terminated, and reported as PML_FAIL: "a&b" with size 5 leaves "a%26".
int16_t _PML_AnsiToData(const char* text, char* out, int size) {
    if (!out || size <= 0) return PML_FAIL;
    size_t cap = size_t(size) - 1, n = 0;
    for (const uint8_t* s = reinterpret_cast<const uint8_t*>(text ? text : ""); *s; ++s) {
        if (*s == ' ' || kAlnum.t[*s]) {
            if (n + 1 > cap) {
                out[n] = 0;
                return PML_FAIL;
            }
            out[n++] = *s == ' ' ? '+' : char(*s);
        } else {
            if (n + 3 > cap) {
                out[n] = 0;
                return PML_FAIL;
            }
            out[n++] = '%';
            out[n++] = kHex[*s >> 4];
            out[n++] = kHex[*s & 15];
        }
    }
    out[n] = 0;
    return PML_OK;
}

// Count leaves out the terminator, so buf needs count + 1 bytes; a null buf only measures, still
// within count. Decoding "A%2CB&" gives "A,B" with used 5, which leaves the caller at the '&'.
int16_t _PML_DataToAnsi(const char* enc, int avail, char* buf, int count, int* used) {
    int i = 0, n = 0;
    int16_t rc = PML_OK;
    const uint8_t* e = reinterpret_cast<const uint8_t*>(enc);
    while (enc && i < avail) {
        uint8_t c = e[i];
        if (c == '&' || c == '\r' || c == '\n' || c == 0x1A || c == 0) break;
        uint8_t out;
        int step = 1;
        if (c == '+') {
            out = ' ';
        } else if (c == '%') {
            int h = i + 1 < avail ? HexVal(e[i + 1]) : -1;
            int l = i + 2 < avail ? HexVal(e[i + 2]) : -1;
            // A broken escape ends the value without an error; used then points at its '%'.
            if (h < 0 || l < 0) break;
            out = uint8_t(h * 16 + l);
            if (out == 0 || out == 0xFF) out = ' ';
            step = 3;
        } else {
            out = c;
        }
        // Tested before i moves on, so used points at the first character that did not fit.
        if (n >= count) {
            rc = PML_FAIL;
            break;
        }
        if (buf) buf[n] = char(out);
        ++n;
        i += step;
    }
    if (buf && count >= 0) buf[n] = 0;
    if (used) *used = i;
    return rc;
}

int16_t _PML_AnsiToTag(const char* text, char* out, int size, int* count) {
    // Quoted; bytes up to 0x20 as blanks, letters and digits as they are,
    // every other byte as %XX; at most 200 bytes with the quotes.
    char tmp[256];
    size_t n = 0;
    int16_t rc = PML_OK;
    tmp[n++] = '"';
    for (const uint8_t* s = reinterpret_cast<const uint8_t*>(text ? text : ""); *s; ++s) {
        size_t need = (*s <= 0x20 || IsAlnum(*s)) ? 1 : 3;
        // The 1 holds a place for the closing quote, so even a shortened tag is closed in tmp and
        // no escape is split.
        if (n + need + 1 > 200) {
            rc = PML_FAIL;
            break;
        }
        if (need == 1) {
            tmp[n++] = *s <= 0x20 ? ' ' : char(*s);
        } else {
            tmp[n++] = '%';
            tmp[n++] = kHex[*s >> 4];
            tmp[n++] = kHex[*s & 15];
        }
    }
    tmp[n++] = '"';
    tmp[n] = 0;
    if (count) *count = int(n);
    if (out) {
        if (size <= 0) return PML_FAIL;
        // A small out cuts the finished tag, closing quote included, while count still tells the
        // full length.
        size_t k = n < size_t(size) ? n : size_t(size) - 1;
        if (k < n) rc = PML_FAIL;
        std::memcpy(out, tmp, k);
        out[k] = 0;
    }
    return rc;
}

// Raw control bytes are dropped, but escaped ones such as %0D are decoded and kept. A '%' without
// two hex digits stands for itself, and quotes pass through as ordinary bytes. A null buf only
// counts.
int16_t _PML_TagToAnsi(const char* text, char* buf, int size, int* count) {
    int n = 0;
    int16_t rc = PML_OK;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text ? text : "");
    int cap = buf ? size - 1 : 0x7FFFFFFF;
    if (buf && size <= 0) return PML_BADARG;
    for (; *s; ++s) {
        uint8_t c = *s;
        if (c < 0x20) continue;
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && HexVal(s[1]) >= 0 && HexVal(s[2]) >= 0) {
            c = uint8_t(HexVal(s[1]) * 16 + HexVal(s[2]));
            if (c == 0 || c == 0xFF) c = ' ';
            s += 2;
        }
        if (n >= cap) {
            rc = PML_BADARG;
            break;
        }
        if (buf) buf[n] = char(c);
        ++n;
    }
    if (buf) buf[n] = 0;
    if (count) *count = n;
    return rc;
}

// Out needs cap + 1 bytes, since the terminator may follow cap bytes of text. On overflow neither
// the terminator nor len is written. The bytes FF 19, "Hi", FF 11 come out as "<B>Hi</B>" between
// quotes.
int16_t PmlPtcToPml(const char* text, bool attrForm, char* out, size_t cap, size_t* len) {
    size_t n = 0;
    bool over = false;
    // A piece goes in whole or not at all. Once over is set the call fails, even if a shorter
    // piece still fits later.
    auto put = [&](const char* s, size_t k) {
        if (n + k > cap) {
            over = true;
            return;
        }
        std::memcpy(out + n, s, k);
        n += k;
    };
    put("\"", 1);
    bool bold = false, underline = false, italic = false;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text ? text : "");
    while (*s && !over) {
        uint8_t c = *s++;
        if (c == 0xFF) {
            uint8_t code = *s;
            // A lone 0xFF at the end must stop here, or s would step past the terminator.
            if (!code) break;
            ++s;
            uint8_t cls = code & 0xF0;
            if ((code & 7) != 1 || (cls != kBold && cls != kUnderline && cls != kItalic)) continue;
            bool on = (code & 0x08) != 0;
            bool& state = cls == kBold ? bold : cls == kUnderline ? underline : italic;
            // A switch to the state already in force writes nothing, so a style is not opened
            // twice.
            if (state == on) continue;
            state = on;
            char tag[5] = "</B>";
            tag[2] = cls == kBold ? 'B' : cls == kUnderline ? 'U' : 'I';
            // tag + 2 is the letter and the '>', so the one array serves both the opening and the
            // closing tag.
            if (on)
                put("<", 1), put(tag + 2, 2);
            else
                put(tag, 4);
            continue;
        }
        if (c == '\r') continue;
        if (c == '\n') {
            if (attrForm) continue;
            put("%0D%0A", 6);
            const uint8_t* q = s;
            // The raw line break is mere layout, which PmlDecodePtc skips. It follows the last of
            // several line feeds, looking past the carriage returns that are dropped anyway.
            while (*q == '\r')
                ++q;
            if (*q != '\n') put("\r\n", 2);
            continue;
        }
        if (c <= 0x20) {
            if (n < cap)
                out[n++] = '+';
            else
                over = true;
        } else if (kAlnum.t[c]) {
            // A run of letters and digits stands for itself: copied whole.
            const uint8_t* run = s - 1;
            while (kAlnum.t[*s])
                ++s;
            put(reinterpret_cast<const char*>(run), size_t(s - run));
        } else {
            char h[3] = {'%', kHex[c >> 4], kHex[c & 15]};
            put(h, 3);
        }
    }
    // Styles still on are closed in this fixed order, whatever order they were opened in; the
    // decoder treats tags as independent switches, so crossing does no harm.
    if (bold) put("</B>", 4);
    if (italic) put("</I>", 4);
    if (underline) put("</U>", 4);
    put("\"", 1);
    if (over) return PML_FAIL;
    if (n < cap + 1) out[n] = 0;
    if (len) *len = n;
    return PML_OK;
}

// Blanks must come as '+' or %20, because raw bytes up to 0x20 are skipped as layout. The contents
// of buf count only when the result is not PML_FAIL; used stays 0 on failure and otherwise points
// past the closing quote.
int16_t PmlDecodePtc(const uint8_t* p, size_t n, bool quoted, char* buf, size_t size,
                     bool keepStyles, bool dropLineBreaks, size_t* used) {
    size_t i = 0, o = 0;
    int16_t rc = PML_OK;
    if (used) *used = 0;
    if (!buf || size == 0) return PML_BADARG;
    buf[0] = 0;
    size_t cap = size - 1;
    auto put = [&](uint8_t c) {
        if (o >= cap) return false;
        buf[o++] = char(c);
        return true;
    };
    if (quoted) {
        while (i < n && p[i] <= 0x20)
            ++i;
        if (i >= n || p[i] != '"') return PML_FAIL;
        ++i;
    }
    // Unquoted text ends at n and needs no closing mark; quoted text that runs out before its
    // quote fails.
    bool closed = !quoted;
    while (i < n) {
        uint8_t c = p[i];
        if (quoted && c == '"') {
            ++i;
            closed = true;
            break;
        }
        if (c <= 0x20) {
            ++i;
            continue;
        }
        if (c == '+') {
            if (!put(' ')) return PML_FAIL;
            ++i;
            continue;
        }
        if (c == '%') {
            int h = i + 1 < n ? HexVal(p[i + 1]) : -1;
            int l = i + 2 < n ? HexVal(p[i + 2]) : -1;
            if (h < 0 || l < 0) return PML_FAIL;
            uint8_t b = uint8_t(h * 16 + l);
            i += 3;
            // The carriage return is dropped and the line feed writes both bytes, so %0D%0A and a
            // lone %0A each give one CR LF.
            if (b == '\r') continue;
            if (b == '\n') {
                if (!dropLineBreaks && !(put('\r') && put('\n'))) return PML_FAIL;
                continue;
            }
            // A decoded 0x00 would end the text and 0xFF would start a code.
            if (b == 0 || b == 0xFF) b = ' ';
            if (!put(b)) return PML_FAIL;
            continue;
        }
        if (c == '<') {
            size_t j = i + 1;
            // The '>' must come within 101 bytes of the '<', or the text is refused.
            while (j < n && j - i <= 100 && p[j] != '>')
                ++j;
            if (j >= n || p[j] != '>') return PML_FAIL;
            size_t k = i + 1;
            if (k < j && p[k] == '/') ++k;
            bool off = k > i + 1;
            // Clearing 0x20 makes small and capital letters alike.
            uint8_t letter = k < j ? uint8_t(p[k] & ~0x20) : 0;
            uint8_t cls = letter == 'B'   ? kBold
                          : letter == 'U' ? kUnderline
                          : letter == 'I' ? kItalic
                                          : 0;
            if (cls) {
                // "<B>" becomes FF 19 and "</B>" FF 11; without keepStyles the tag vanishes
                // silently.
                if (keepStyles && !(put(0xFF) && put(uint8_t(cls | (off ? 0x01 : 0x09)))))
                    return PML_FAIL;
            } else {
                // Other tags are skipped, and decoding goes on with a warning as the result.
                rc = PML_WARN;
            }
            i = j + 1;
            continue;
        }
        if (!put(c)) return PML_FAIL;
        ++i;
    }
    buf[o] = 0;
    if (!closed) return PML_FAIL;
    if (used) *used = i;
    return rc;
}
