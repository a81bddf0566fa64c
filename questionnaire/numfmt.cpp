/*
 * Writes float answers as text under a 16-bit format word, and reads typed text back into floats
 * without one. Scale_FmtNumSample shows a word as a formatted -1234, and Scale_ParseNumFmtText
 * derives a word from the signs, separators and symbol of a picture of that kind. Currency formats
 * use one table in both directions, and the word stores the index into it. A missing answer is one
 * exact float bit pattern, which becomes empty text on output and is returned for text that cannot
 * be read.
 */
#include "questionnaire/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "questionnaire/sc_err.h"

namespace {
constexpr uint16_t kSrcFmtNumber = ScSrc(4, 0x30);

// Flag 1: the symbol follows the number.
constexpr SC_CURRENCY B(const char* s) {
    SC_CURRENCY c{0, 0, {}};
    // Stopping at 5 characters leaves the sixth byte of the zero-filled symbol as its terminator.
    for (int i = 0; i < 5 && s[i]; ++i)
        c.symbol[i] = s[i];
    return c;
}
constexpr SC_CURRENCY A(const char* s) {
    SC_CURRENCY c = B(s);
    c.flags = 1;
    return c;
}
} // namespace

// Format words hold the index into this table, so reordering entries changes the meaning of stored
// words: A("DM") is entry 15, stored as 15 << 7.
const SC_CURRENCY Scale_Currencies[kScCurrencyCount] = {
    B("$"),    A("$"),  B("\x80"), A("\x80"), B("$C"),    B("\xA3"), B("B"),      A("BF"),
    B("Bs"),   B("BZ"), B("C"),    B("C$"),   B("Ch$"),   B("CHF"),  A("Din."),   A("DM"),
    A("Esc."), A("F"),  A("FB"),   B("Fl"),   A("Ft"),    B("G"),    B("IR\xA3"), B("J$"),
    B("Kc"),   B("Kn"), B("kr"),   A("kr"),   B("L"),     B("L."),   A("LEI"),    A("Lek"),
    A("Ls"),   A("Lt"), A("mk"),   B("NU$"),  B("\xF6S"), B("PTA"),  A("pta."),   B("Pts"),
    B("Q"),    B("R"),  B("R$"),   B("RD$"),  B("Rp"),    B("S/"),   B("SFr."),   A("SIT"),
    A("Sk"),   A("TL"), B("TT$"),  A("zl"),
};

float Scale_NoValue() {
    float f;
    uint32_t b = kScNoValueBits;
    std::memcpy(&f, &b, 4);
    return f;
}

// Compares bits, so a float merely close to the marker still counts as a number.
bool Scale_IsNoValue(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b == kScNoValueBits;
}

void Scale_FmtNumber(char* out, float value, uint16_t fmt) {
    if (ScErr_Pending()) return;
    if (!out) {
        ScErr_Report(kSrcFmtNumber, MVERR_NULL_ARG);
        return;
    }
    out[0] = 0;
    if (Scale_IsNoValue(value)) return;
    int style = Scale_NumFmtStyle(fmt), dec = Scale_NumFmtDecimals(fmt);
    int cur = Scale_NumFmtCurrency(fmt);
    // The currency index is checked for style 2 alone, the one style that looks into the table.
    if (style == 5 || style == 6 || (style == 2 && cur >= kScCurrencyCount)) {
        ScErr_Report(kSrcFmtNumber, MVERR_DATA);
        return;
    }
    double v = value;
    // The first digit lies more than 5 places right of the point.
    bool tiny = v != 0 && std::fabs(v) < 1e-5 && std::floor(std::log10(std::fabs(v))) + 1 < -5;
    // 6e-7 gives floor(-6.2) + 1 = -6 and goes scientific; 5e-6 gives -5 and stays in fixed
    // notation.
    if (style == 1 || tiny || dec > 6) {
        std::snprintf(out, 64, "%.*E", dec, v);
        return;
    }
    bool general = style == 7;
    if (general && dec > 3) dec = 3;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*f", dec, std::fabs(v));
    const char* point = std::strchr(digits, '.');
    int intLen = point ? static_cast<int>(point - digits) : static_cast<int>(std::strlen(digits));
    bool neg = v < 0;
    bool paren = style == 2 || style == 4;
    const SC_CURRENCY* c = style == 2 ? &Scale_Currencies[cur] : nullptr;
    char* o = out;
    auto put = [&](const char* s) {
        while (*s)
            *o++ = *s++;
    };
    // Style 2 with entry 0 and two decimals turns -1234 into $(1,234.00); a symbol that follows
    // the number comes after the closing parenthesis.
    if (c && !(c->flags & 1)) put(c->symbol);
    if (neg) *o++ = paren ? '(' : '-';
    for (int i = 0; i < intLen; ++i) {
        if (paren && i > 0 && (intLen - i) % 3 == 0) *o++ = ',';
        *o++ = digits[i];
    }
    if (point)
        put(point);
    else if (general)
        *o++ = '.';
    if (style == 3) *o++ = '%';
    if (neg && paren) *o++ = ')';
    *o = 0;
    if (c && (c->flags & 1)) put(c->symbol), *o = 0;
}

void Scale_FmtNumSample(uint16_t fmt, char* out) {
    if (ScErr_Pending() || !out) return;
    if (Scale_NumFmtStyle(fmt) == 7) {
        std::strcpy(out, "g");
        return;
    }
    Scale_FmtNumber(out, -1234.0f, fmt);
    ScUtil()->Trim(out);
}

int Scale_ParseNumFmtText(uint16_t* fmt, const char* text) {
    if (!fmt || !text || !text[0]) return 0;
    // Bits 14-15 survive from the old word; on a 0 return *fmt is untouched.
    uint16_t w = *fmt & 0xC000;
    if (text[0] == 'g') {
        *fmt = static_cast<uint16_t>(w | 7 | (1 << 3));
        return 1;
    }
    int dec = 0;
    if (const char* p = std::strchr(text, '.'))
        while (p[1 + dec] == '0')
            ++dec;
    if (dec > 6) return 0;
    w = static_cast<uint16_t>(w | (dec << 3));
    if (std::strpbrk(text, "Ee")) {
        *fmt = static_cast<uint16_t>(w | 1);
        return 1;
    }
    // The remaining styles are told apart on a negative sample, so text without a minus or
    // parenthesis is refused.
    if (!std::strpbrk(text, "(-")) return 0;
    for (int i = 0; i < kScCurrencyCount; ++i) {
        const SC_CURRENCY& c = Scale_Currencies[i];
        // For "(1,234)$" entry 0 fails because the symbol is not at the start, and entry 1
        // matches, giving 2 | (1 << 7) = 130.
        const char* at = std::strstr(text, c.symbol);
        // A symbol before the number sits at the very start, one after it later.
        if (at && (c.flags & 1) && at == text) at = std::strstr(text + 1, c.symbol);
        if (at && ((c.flags & 1) || at == text)) {
            *fmt = static_cast<uint16_t>(w | 2 | (i << 7));
            return 1;
        }
    }
    if (std::strchr(text, '%'))
        w |= 3;
    else if (std::strchr(text, ','))
        w |= 4;
    *fmt = w;
    return 1;
}

float Scale_ParseNumber(const char* text) {
    if (!text) return Scale_NoValue();
    while (*text == ' ')
        ++text;
    if (!*text) return Scale_NoValue();
    // The kept characters go to a work string of at most 50 characters; a
    // longer number text is unreadable.
    char work[51];
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char ch = *p;
        // Separators and symbols are dropped and "(" becomes a minus, so "(1,234)" is read as
        // -1234.
        if (ch == ',' || ch == '$' || ch == '%' || ch == 0xA2 || ch == 0xA3 || ch == 0xA5 ||
            ch == ')')
            continue;
        if (ch == '(')
            ch = '-';
        else if (!((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' ||
                   ch == 'E'))
            return Scale_NoValue();
        if (n == 50) return Scale_NoValue();
        work[n++] = static_cast<char>(ch);
    }
    work[n] = 0;
    char* end = nullptr;
    double d = std::strtod(work, &end);
    if (end == work || *end) return Scale_NoValue();
    // Written as a negated comparison so that NaN is refused along with infinity and values too
    // large for the float cast.
    if (!(std::fabs(d) < 3.4e38)) return Scale_NoValue();
    return static_cast<float>(d);
}

int Scale_IsSameNumFmt(const uint16_t* a, const uint16_t* b) {
    if (!a || !b) return !a && !b;
    return (*a & 0x3FFF) == (*b & 0x3FFF);
}
