/*
 * Converts text between Windows-1252 bytes and Unicode, and maps or tests letter case on the bytes
 * themselves. One 32-entry table serves both directions: it is indexed to turn a byte into a code
 * point and searched to go back, while bytes outside 0x80 to 0x9F equal their code points. The
 * string converters build a new string on top of these two lookups, and the ones going to the code
 * page put defaultChar where nothing maps.
 */
#include "platform/base/cp1252.h"

namespace pbase {

namespace {
// Code points of 0x80 to 0x9F; the unassigned five stay C1 controls.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the sequence length from the size of cp: 0x20AC takes the three-byte branch and gives E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
} // namespace

char32_t Cp1252ToCodePoint(uint8_t b) {
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
    return b;
}

int CodePointToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    // Only the table can match here, so 0x20AC gives 0x80 and 0x81 gives itself, but code point
    // 0x80 is not in the table and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(out, Cp1252ToCodePoint(c));
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out += char16_t(Cp1252ToCodePoint(c));
    return out;
}

std::string Utf8ToCp1252(std::string_view s, char defaultChar) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += defaultChar;
            ++i;
            continue;
        }
        // The length is tested before the loop, so a sequence cut off by the end of the text is
        // never read past it.
        bool ok = i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is given up, and decoding resumes at the next one: a text ending
            // in E2 82 yields two defaultChars, whereas a well-formed but unmappable sequence
            // yields one.
            out += defaultChar;
            ++i;
            continue;
        }
        i += len;
        int b = CodePointToCp1252(cp);
        out += b < 0 ? defaultChar : char(b);
    }
    return out;
}

std::string Utf16ToCp1252(std::u16string_view s, char defaultChar) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A surrogate without its partner fails this test and becomes a single defaultChar through
        // the lookup below.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            ++i; // a surrogate pair is never in the code page
            out += defaultChar;
            continue;
        }
        // Non-spacing combining marks are dropped, as the system's conversion does.
        if (cp >= 0x0300 && cp < 0x0370) continue;
        int b = CodePointToCp1252(cp);
        out += b < 0 ? defaultChar : char(b);
    }
    return out;
}

uint8_t Cp1252Upper(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    // 0xF7 is left out because subtracting 32 would turn the division sign into the multiplication
    // sign. 0xFF is handled in the switch, since its capital is 0x9F and not 0xDF.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

uint8_t Cp1252Lower(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

bool Cp1252IsAlpha(uint8_t c) {
    // The bytes named one by one are letters that neither case function changes, so the
    // comparisons alone would miss them.
    return Cp1252Upper(c) != c || Cp1252Lower(c) != c || c == 0xDF || c == 0x83 || c == 0xAA ||
           c == 0xBA || c == 0xB5;
}

// Works up to the terminating zero and keeps the length, as each byte maps to one byte; null is
// ignored.
void Cp1252UpperInPlace(char* text) {
    if (!text) return;
    for (; *text; ++text)
        *text = char(Cp1252Upper(uint8_t(*text)));
}

void Cp1252LowerInPlace(char* text) {
    if (!text) return;
    for (; *text; ++text)
        *text = char(Cp1252Lower(uint8_t(*text)));
}

} // namespace pbase
