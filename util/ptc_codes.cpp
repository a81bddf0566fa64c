// Formatted text: the codes that start with the byte 0xFF, and plain text.
// The code byte after 0xFF holds the class in its low three bits and the
// kind in its high four bits; the code's length follows from them alone.
#include "util/morvell_util.h"
#include "util/vc_internal.h"

namespace {

constexpr uint16_t kErrBadCode = 0xEF01;
constexpr uint16_t kSrcCodeLen = 0x2407;
constexpr uint16_t kSrcPtcToAnsi = 0x240B;

// Length of a code by its code byte: > 0, or -1 (invalid, no error), or -2
// (invalid kind of class 2 or 3, an error).
int RawCodeLen(uint8_t c) {
    int cls = c & 7, kind = c >> 4;
    switch (cls) {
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

} // namespace

int vc::PtcCodeSpan(const char* p) {
    int len = RawCodeLen(uint8_t(p[1]));
    if (len <= 0) return -1;
    for (int k = 1; k < len; ++k)
        if (!p[k]) return -1;
    return len;
}

int MORVELL_UTIL::CodeLen(const char* code) {
    if (!vc::Enter(this, kSrcCodeLen)) return 0;
    if (!code) {
        _ErrStat_report(kSrcCodeLen, MVERR_NULL_ARG);
        return 0;
    }
    int len = RawCodeLen(uint8_t(code[1]));
    if (len == -2) {
        _ErrStat_report(kSrcCodeLen, kErrBadCode);
        return -1;
    }
    return len;
}

namespace {

// Plain text of formatted text: codes skipped, a lone CR as CR LF, control
// characters other than CR and LF as spaces; a null output only counts.
// codeLen gives the length of the code at a 0xFF byte.
template <class CodeLenFn> int ToPlain(char* out, const char* ptc, int limit, CodeLenFn codeLen) {
    int n = 0;
    if (ptc) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ptc);
        while (*p) {
            if (*p == 0xFF) {
                int len = codeLen(reinterpret_cast<const char*>(p));
                if (len <= 0) break;
                int k = 1;
                while (k < len && p[k])
                    ++k;
                if (k < len) break;
                p += len;
                continue;
            }
            if (*p == '\r' && p[1] != '\n') {
                if (limit > 0 && n + 2 >= limit) break;
                if (out) {
                    out[n] = '\r';
                    out[n + 1] = '\n';
                }
                n += 2;
                ++p;
                continue;
            }
            unsigned char c = *p++;
            if (c < 0x20 && c != '\r' && c != '\n') c = ' ';
            if (out) out[n] = char(c);
            ++n;
            if (limit > 0 && n >= limit) break;
        }
    }
    if (out) out[n] = 0;
    return n;
}

} // namespace

int MORVELL_UTIL::PtcToAnsi(char* out, const char* ptc, int limit) {
    if (!vc::Enter(this, kSrcPtcToAnsi)) {
        if (out) *out = 0;
        return 0;
    }
    int n = ToPlain(out, ptc, limit, [this](const char* p) { return CodeLen(p); });
    vc::Leave(this, kSrcPtcToAnsi);
    return n;
}

int MORVELL_UTIL::NumPlainTextChars(const char* ptc) {
    return ToPlain(nullptr, ptc, 0, [](const char* p) { return vc::PtcCodeSpan(p); });
}
