/*
 * Reads one formatting code or server marker at a given place in a user text and reports its kind,
 * value and length. Nothing here keeps state or moves the caller's pointer: the converter steps on
 * by the returned length, which is 0 when a code ends early or cannot be measured.
 */
#include "webgen/web_ptc.h"

#include <cstring>

#include "tiles/txsty.h"
#include "util/ptc.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The n digits at p in base 16 or 10; -1 when one is not a digit.
int32_t Digits(const char* p, int n, int base) {
    int32_t v = 0;
    for (int i = 0; i < n; ++i) {
        int d = HexDigit(p[i]);
        // HexDigit also accepts letters, so the base test is what rejects an "A" among decimal
        // digits.
        if (d < 0 || d >= base) return -1;
        v = v * base + d;
    }
    return v;
}

} // namespace

WEB_PTC_CODE Web_ReadPtcCode(const char* p) {
    WEB_PTC_CODE c{WEB_PTC_SKIP, 0, 0, 0, 0};
    int n = PtcCodeSpan(p);
    if (n <= 0) {
        c.kind = n == 0 ? WEB_PTC_END : WEB_PTC_BAD;
        return c;
    }
    // Set before the digits are read, so a code with bad digits comes back as SKIP and can still
    // be stepped over.
    c.len = n;
    const unsigned char b = static_cast<unsigned char>(p[1]);
    switch (b) {
    case kPtcBoldOn:
    case kPtcBoldOff:
        c.attr = TXSTY_BOLD;
        break;
    case kPtcItalOn:
    case kPtcItalOff:
        c.attr = TXSTY_ITALIC;
        break;
    case kPtcUnderOn:
    case kPtcUnderOff:
        c.attr = TXSTY_UNDERLINE;
        break;
    case kPtcFace:
        c.value = Digits(p + 2, 3, 16);
        if (c.value >= 0) c.kind = WEB_PTC_FACE;
        return c;
    case kPtcSize:
        c.value = Digits(p + 2, 3, 10);
        if (c.value >= 0) c.kind = WEB_PTC_SIZE;
        return c;
    case kPtcColour:
        c.value = Digits(p + 2, 6, 16);
        if (c.value >= 0) c.kind = WEB_PTC_COLOUR;
        return c;
    default:
        return c;
    }
    c.kind = WEB_PTC_ATTR;
    // The on and off codes of an attribute share a case above; bit 3 of the code byte tells them
    // apart.
    c.on = (b & 8) ? 1 : 0;
    return c;
}

int Web_MatchMarker(const char* p, const char* marker) {
    size_t n = std::strlen(marker);
    return std::strncmp(p, marker, n) == 0 ? int(n) : 0;
}

int Web_MatchAnswerMarker(const char* p, int* number, int* len, int* letterO) {
    *number = *len = *letterO = 0;
    int head = Web_MatchMarker(p, "_ANSWER_Q");
    if (!head) return 0;
    const char* q = p + head;
    if (q[0] < '0' || q[0] > '9') return -1;
    // The digit and up to 3 further characters before the closing "_"; a
    // code byte is no marker character.
    int k = 1;
    // For "_ANSWER_Q12O_" the scan stops at k = 3, giving number 12, letterO 1 and len 9 + 3 + 1 =
    // 13. With "12345_" it stops at k = 4 on the "5", and the marker is refused.
    while (k <= 3 && q[k] && q[k] != '_' && static_cast<unsigned char>(q[k]) != kPtcLead)
        ++k;
    if (q[k] != '_') return -1;
    int v = 0;
    for (int i = 0; i < k && q[i] >= '0' && q[i] <= '9'; ++i)
        v = v * 10 + (q[i] - '0');
    for (int i = 0; i < k; ++i)
        if (q[i] == 'O' || q[i] == 'o') *letterO = 1;
    *number = v;
    *len = head + k + 1;
    return 1;
}
