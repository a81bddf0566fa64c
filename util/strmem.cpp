// String and memory helpers of the utility object, global-memory copies and
// the ANSI/UTF-16 conversions. A null string reads as the empty string.
#include <cstring>
#include <string>

#include "platform/base/cp1252.h"
#include "util/morvell_util.h"
#include "util/vc_internal.h"

namespace {

// Copies, joins, trims, compares and pads null-terminated texts, handles raw and global memory
// blocks, and converts between Windows-1252 and UTF-16. The plain text helpers write into buffers
// whose size the caller must guarantee, while ShoStrCpy and ShoStrCat size a heap block through
// ShoReSize and ShoFree. Errors go to _ErrStat_report under a source code that tells which method
// failed. Formatted text carries codes led by byte 0xFF, whose length comes from vc::PtcCodeSpan,
// so the methods that walk such text step over a code as a unit.
constexpr uint16_t kSrcStrCpy = 0x2601;
constexpr uint16_t kSrcStrCpyN = 0x2602;
constexpr uint16_t kSrcStrCat = 0x2603;
constexpr uint16_t kSrcPadStr = 0x2609;
constexpr uint16_t kSrcStrCatN = 0x260B;
constexpr uint16_t kSrcMemMove = 0x260C;
constexpr uint16_t kSrcMemCmp = 0x260D;
constexpr uint16_t kSrcMemSet = 0x260E;
constexpr uint16_t kSrcGlobalCpy = 0x260F;
constexpr uint16_t kSrcGlobalCpyN = 0x2610;
constexpr uint16_t kSrcGlobalCmp = 0x2611;
constexpr uint16_t kSrcShoStr = 0x2612;
constexpr uint16_t kSrcShoStrCpy = 0x2613;
constexpr uint16_t kSrcShoStrCat = 0x2614;
constexpr uint16_t kSrcStrCatEllipsis = 0x2618;
// These two codes have the high byte 0x24, which the text wrap functions use as well, not the 0x26
// of the codes above.
constexpr uint16_t kSrcTrimPtc = 0x241B;
constexpr uint16_t kSrcPtcCpyEllipsis = 0x241C;

// One limit for two things in StrCatEllipsis: the length of its working text and the largest n it
// takes.
constexpr int kEllipsisMax = 5000;

inline size_t Len(const char* s) {
    return s ? std::strlen(s) : 0;
}
// Plain char may be signed, and byte 0xFF would then read as -1, upsetting the tests against 0xFF
// and 32 below.
inline uint8_t U(char c) {
    return uint8_t(c);
}

} // namespace

// dst must have room for Len(src) + 1 bytes. memmove lets the two texts overlap, as when a text is
// shifted within its own buffer.
void MORVELL_UTIL::StrCpy(char* dst, const char* src) {
    if (!dst) {
        _ErrStat_report(kSrcStrCpy, MVERR_NULL_DEST);
        return;
    }
    size_t n = Len(src);
    std::memmove(dst, src ? src : "", n + 1);
}

// n leaves out the terminator, so dst may need n + 1 bytes. Returns 1 when the text was cut:
// "abcdef" with n = 4 copies "abcd", ends it at dst[4] and gives 1. A reported error gives 0, the
// same as a full copy.
int MORVELL_UTIL::StrCpy(char* dst, const char* src, int n) {
    if (!dst) {
        _ErrStat_report(kSrcStrCpyN, MVERR_NULL_ARG);
        return 0;
    }
    if (n < 0) {
        _ErrStat_report(kSrcStrCpyN, MVERR_RANGE);
        return 0;
    }
    size_t s = Len(src);
    int cut = s > size_t(n);
    if (cut) s = size_t(n);
    // For a null src s is 0, so this test keeps the null pointer out of memmove.
    if (s) std::memmove(dst, src, s);
    dst[s] = 0;
    return cut;
}

void MORVELL_UTIL::StrCat(char* dst, const char* src) {
    size_t s = Len(src);
    // Settled before dst is tested, so a null dst with an empty src is not reported.
    if (!s) return;
    if (!dst) {
        _ErrStat_report(kSrcStrCat, MVERR_NULL_DEST);
        return;
    }
    // The length was taken before the write and memmove allows overlap, so a text can be appended
    // to itself: "ab" moves 3 bytes to dst + 2 and becomes "abab".
    std::memmove(dst + std::strlen(dst), src, s + 1);
}

// n limits the whole result.
int MORVELL_UTIL::StrCat(char* dst, const char* src, int n) {
    // Tested before the casts to size_t, which would turn a negative n into a huge limit.
    if (n < 0) {
        _ErrStat_report(kSrcStrCatN, MVERR_RANGE);
        return 0;
    }
    size_t s = Len(src);
    if (!dst) {
        if (!s) return 0;
        _ErrStat_report(kSrcStrCatN, MVERR_NULL_ARG);
        return 1;
    }
    size_t a = std::strlen(dst);
    // A dst already n bytes long or longer is left untouched and counts as cut, even when src is
    // empty.
    if (a >= size_t(n)) return 1;
    if (a + s <= size_t(n)) {
        std::memmove(dst + a, src ? src : "", s + 1);
        return 0;
    }
    // s exceeds the room left, so src is not null here. With "abc", "defg" and n = 5, a is 3 and 2
    // bytes are moved, giving "abcde".
    std::memmove(dst + a, src, size_t(n) - a);
    dst[n] = 0;
    return 1;
}

// Converts ptc to plain text and trims it before appending, so the lengths compared below are
// those of the final characters. An empty text changes nothing, and dst and n are not tested then.
int MORVELL_UTIL::StrCatEllipsis(char* dst, const char* ptc, int n) {
    if (!vc::Enter(this, kSrcStrCatEllipsis)) return 0;
    std::string text(size_t(kEllipsisMax) + 1, '\0');
    PtcToAnsi(text.data(), ptc, kEllipsisMax);
    TrimAnsiCrLf(text.data(), 1);
    size_t s = std::strlen(text.c_str());
    int result = 0;
    if (s) {
        if (!dst || n > kEllipsisMax) {
            _ErrStat_report(kSrcStrCatEllipsis, MVERR_RANGE);
            return 0;
        }
        size_t a = std::strlen(dst);
        size_t lim = n < 0 ? 0 : size_t(n);
        if (a + s <= lim) {
            std::memcpy(dst + a, text.c_str(), s + 1);
        } else if (a > lim) {
            // dst alone is already over the limit, so it is shortened and gets no dots.
            dst[lim] = 0;
            result = 1;
        } else if (a < lim) {
            // Three of the free bytes go to the dots. With a = 2 and lim = 10, keep is 5, and 2 +
            // 5 + 3 fills the 10. With just 2 bytes free keep is -1, no text is copied and the
            // loop below writes two dots.
            int keep = int(lim - a) - 3;
            if (keep > 0) {
                std::memcpy(dst + a, text.c_str(), size_t(keep));
                a += size_t(keep);
            }
            for (int dots = 0; dots < 3 && a < lim; ++dots)
                dst[a++] = '.';
            dst[a] = 0;
            result = 1;
        }
    }
    vc::Leave(this, kSrcStrCatEllipsis);
    return result;
}

int MORVELL_UTIL::StrLen(const char* text) const {
    return int(Len(text));
}

// Null and empty are equal and sort before other text. Callers should test the sign of the result,
// since differing first bytes return their difference and not -1 or 1.
int MORVELL_UTIL::StrCmp(const char* a, const char* b) const {
    bool ea = !a || !*a, eb = !b || !*b;
    if (ea || eb) return ea && eb ? 0 : (ea ? -1 : 1);
    // First bytes compare as signed, unlike the rest: 0xE9 against 'a' gives -23 - 97 = -120, yet
    // after an equal first byte the same pair gives 1.
    if (a[0] != b[0]) return int(int8_t(a[0])) - int(int8_t(b[0]));
    int c = std::strcmp(a, b); // compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int MORVELL_UTIL::StrCmpi(const char* a, const char* b) {
    bool ea = !a || !*a, eb = !b || !*b;
    if (ea || eb) return ea && eb ? 0 : (ea ? -1 : 1);
    // First bytes are folded through Cp1252Upper and compared as signed; the loop below folds just
    // A to Z and compares as unsigned.
    uint8_t fa = pbase::Cp1252Upper(U(a[0])), fb = pbase::Cp1252Upper(U(b[0]));
    if (fa != fb) return int(int8_t(fa)) - int(int8_t(fb));
    for (size_t i = 0;; ++i) {
        uint8_t ca = U(a[i]), cb = U(b[i]);
        // Folding to lower case decides where the signs between 'Z' and 'a' sort: in "aB" against
        // "a_", 'B' becomes 98 and '_' is 95, so the result is 1.
        if (ca >= 'A' && ca <= 'Z') ca = uint8_t(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = uint8_t(cb + 32);
        if (ca != cb) return ca < cb ? -1 : 1;
        // The bytes are equal here, so a zero means both texts ended together.
        if (!ca) return 0;
    }
}

// As with strchr, a ch of 0 finds the terminator. The result points into the caller's text, with
// const cast away.
char* MORVELL_UTIL::StrChr(const char* text, int ch) const {
    return text ? const_cast<char*>(std::strchr(text, ch)) : nullptr;
}

char* MORVELL_UTIL::StrStr(const char* text, const char* pattern, int ignoreCase) const {
    // strstr would return text itself for an empty pattern; here that counts as not found.
    if (!text || !pattern || !*pattern) return nullptr;
    if (!ignoreCase) return const_cast<char*>(std::strstr(text, pattern));
    for (const char* t = text; *t; ++t) {
        size_t k = 0;
        while (pattern[k] && t[k] &&
               pbase::Cp1252Upper(U(t[k])) == pbase::Cp1252Upper(U(pattern[k])))
            ++k;
        if (!pattern[k]) return const_cast<char*>(t);
        // The text ran out before the pattern, so a later start leaves even less and cannot match:
        // the search for "abc" in "xab" ends at the 'a'.
        if (!t[k]) return nullptr;
    }
    return nullptr;
}

// Removes spaces but no other white space, in place. For "  ab " b is 2 and n drops to 4, so 2
// bytes move to the front and text[2] ends them. A text of blanks ends with b == n and becomes
// empty.
void MORVELL_UTIL::Trim(char* text) {
    if (!text) return;
    size_t n = std::strlen(text), b = 0;
    while (b < n && text[b] == ' ')
        ++b;
    while (n > b && text[n - 1] == ' ')
        --n;
    std::memmove(text, text + b, n - b);
    text[n - b] = 0;
}

// Bytes up to 32, blanks and controls alike, are cut from both ends whatever the flag says; the
// flag governs the inside of the text.
void MORVELL_UTIL::TrimAnsiCrLf(char* text, int controls) {
    if (!text) return;
    size_t n = std::strlen(text), b = 0;
    while (b < n && U(text[b]) <= 32)
        ++b;
    while (n > b && U(text[n - 1]) <= 32)
        --n;
    // o cannot get ahead of i, so the text is packed within its own buffer. With the flag an inner
    // tab vanishes, while inner spaces stay.
    size_t o = 0;
    for (size_t i = b; i < n; ++i)
        if (!controls || U(text[i]) >= 32) text[o++] = text[i];
    text[o] = 0;
}

// Leading codes move to the front, leading blanks go; from the first visible
// character on codes are copied and (with the flag) control characters
// dropped; the text ends after its last visible character. An invalid code
// ends the text.
void MORVELL_UTIL::TrimPtcCrLf(char* ptc, int controls) {
    if (!vc::Enter(this, kSrcTrimPtc) || !ptc) return;
    // in reads, out writes and end marks where the kept text stops. Blanks and codes after a
    // visible character are written without moving end, so they survive if another visible
    // character follows and are cut if none does.
    size_t in = 0, out = 0, end = 0;
    bool visible = false;
    for (;;) {
        uint8_t c = U(ptc[in]);
        if (!c) break;
        if (c == 0xFF) {
            int len = vc::PtcCodeSpan(ptc + in);
            if (len <= 0) break;
            // out is at or behind in, so the two ranges can overlap.
            std::memmove(ptc + out, ptc + in, size_t(len));
            in += size_t(len);
            out += size_t(len);
            // Before visible text a code moves end itself, so a text of codes alone keeps them.
            if (!visible) end = out;
            continue;
        }
        ++in;
        if (!visible) {
            if (c <= 32) continue;
            visible = true;
        }
        if (controls && c < 32) continue;
        ptc[out++] = char(c);
        if (c > 32) end = out;
    }
    ptc[end] = 0;
    vc::Leave(this, kSrcTrimPtc);
}

// n counts characters; codes are copied whole and uncounted, and the dots come on top. "abcdef"
// with n = 3 becomes "abc...", so dst needs room for n characters, the codes, 3 dots and the
// terminator.
void MORVELL_UTIL::PtcCpyEllipsis(char* dst, const char* ptc, int n) {
    if (!vc::Enter(this, kSrcPtcCpyEllipsis)) return;
    if (!dst) {
        _ErrStat_report(kSrcPtcCpyEllipsis, MVERR_NULL_ARG);
        return;
    }
    if (n < 1) {
        _ErrStat_report(kSrcPtcCpyEllipsis, MVERR_RANGE);
        return;
    }
    size_t in = 0, out = 0;
    int chars = 0;
    const char* p = ptc ? ptc : "";
    while (p[in]) {
        // Tested while input is left, so a text that ends right at its nth character gets no dots.
        if (chars == n) {
            std::memcpy(dst + out, "...", 3);
            out += 3;
            break;
        }
        if (U(p[in]) == 0xFF) {
            int len = vc::PtcCodeSpan(p + in);
            if (len <= 0) break;
            std::memcpy(dst + out, p + in, size_t(len));
            in += size_t(len);
            out += size_t(len);
            continue;
        }
        dst[out++] = p[in++];
        ++chars;
    }
    dst[out] = 0;
    vc::Leave(this, kSrcPtcCpyEllipsis);
}

// The buffer must hold n + 1 bytes: "ab" with n = 5 gets 3 spaces from offset 2 and its end at
// text[5]. Text of n or more characters is left whole.
void MORVELL_UTIL::PadStr(char* text, int n) {
    if (!vc::Enter(this, kSrcPadStr)) return;
    if (n < 0 || (!text && n > 0)) {
        _ErrStat_report(kSrcPadStr, MVERR_RANGE);
        return;
    }
    if (!text) return;
    size_t a = std::strlen(text);
    if (a >= size_t(n)) return;
    std::memset(text + a, ' ', size_t(n) - a);
    text[n] = 0;
}

void MORVELL_UTIL::MemMove(void* dst, const void* src, int32_t n) {
    // A count of zero or less is settled before the pointers are tested, so null with n = 0 is no
    // error.
    if (!vc::Enter(this, kSrcMemMove) || n <= 0) return;
    if (!dst || !src) {
        _ErrStat_report(kSrcMemMove, MVERR_NULL_ARG);
        return;
    }
    std::memmove(dst, src, size_t(n));
}

void MORVELL_UTIL::MemSet(void* dst, int value, int32_t n) {
    if (!vc::Enter(this, kSrcMemSet) || n <= 0) return;
    if (!dst) {
        _ErrStat_report(kSrcMemSet, MVERR_NULL_ARG);
        return;
    }
    // memset uses the low byte of value, so 0x141 fills with 0x41.
    std::memset(dst, value, size_t(n));
}

// 1 when EQUAL.
int MORVELL_UTIL::MemCmp(const void* a, const void* b, int32_t n) {
    // A refused entry reads as equal here, but as different in GlobalCmp.
    if (!vc::Enter(this, kSrcMemCmp)) return 1;
    // Comes before the count test, so a null against a real block is unequal even with n = 0.
    if (!a || !b) return !a && !b;
    if (n <= 0) return 1;
    return std::memcmp(a, b, size_t(n)) == 0;
}

// Puts a newly allocated copy in *holder. The handle held there before is neither read nor freed,
// so it stays the caller's to release. A null or empty source leaves *holder as it was.
void MORVELL_UTIL::GlobalCpy(HGMEM* holder, HGMEM source) {
    if (!vc::Enter(this, kSrcGlobalCpy) || !source) return;
    if (!holder) {
        _ErrStat_report(kSrcGlobalCpy, MVERR_RANGE);
        return;
    }
    size_t n = GMem_Size(source);
    if (!n) return;
    HGMEM h = GMem_Alloc(n);
    if (!h) {
        _ErrStat_report(kSrcGlobalCpy, MVERR_NO_MEMORY);
        return;
    }
    *holder = h;
    std::memcpy(GMem_Lock(h), GMem_Lock(source), n);
    GMem_Unlock(h);
    GMem_Unlock(source);
}

void MORVELL_UTIL::GlobalCpy(HGMEM* holder, const void* source, int32_t n) {
    if (!vc::Enter(this, kSrcGlobalCpyN)) return;
    if (n < 0 || !holder) {
        _ErrStat_report(kSrcGlobalCpyN, MVERR_RANGE);
        return;
    }
    // An empty copy leaves *holder unchanged and does not require a source.
    if (!n) return;
    if (!source) {
        _ErrStat_report(kSrcGlobalCpyN, MVERR_NULL_ARG);
        return;
    }
    HGMEM h = GMem_Alloc(size_t(n));
    if (!h) {
        _ErrStat_report(kSrcGlobalCpyN, MVERR_NO_MEMORY);
        return;
    }
    std::memcpy(GMem_Lock(h), source, size_t(n));
    GMem_Unlock(h);
    *holder = h;
}

int MORVELL_UTIL::GlobalCmp(HGMEM a, HGMEM b) {
    if (!vc::Enter(this, kSrcGlobalCmp)) return 0;
    if (!a || !b) return !a && !b;
    size_t n = GMem_Size(a);
    if (n != GMem_Size(b)) return 0;
    // Two blocks of size 0 are equal without being locked, which is why the unlocks below depend
    // on n.
    int eq = n == 0 || std::memcmp(GMem_Lock(a), GMem_Lock(b), n) == 0;
    if (n) {
        GMem_Unlock(a);
        GMem_Unlock(b);
    }
    return eq;
}

namespace {

// The shared step of ShoStrCpy and ShoStrCat. A text inside the holder's own
// block (but not the block itself) is copied first, since the resize may
// move the block.
void ShoStrSet(MORVELL_UTIL* u, char** holder, const char* text, bool append) {
    if (!holder) {
        u->_ErrStat_report(kSrcShoStr, MVERR_NULL_HOLDER);
        return;
    }
    char* block = vc::LoadPtr(holder);
    if (block && text == block) {
        u->_ErrStat_report(kSrcShoStr, MVERR_RANGE);
        return;
    }
    // Declared outside the test because text may point into it until the last memcpy.
    std::string inside;
    if (block && text && text > block && text < block + u->ShoSize(block)) {
        inside = text;
        text = inside.c_str();
    }
    size_t s = Len(text);
    if (!append) {
        if (!s) {
            // An empty text frees the block instead of storing a lone terminator.
            u->ShoFree(holder);
        } else if (char* p = static_cast<char*>(u->ShoReSize(holder, int32_t(s + 1)));
                   p && !vc::Pending(u)) {
            std::memcpy(p, text, s + 1);
        }
    } else if (s) {
        // Measured before the resize, after which block may be stale. "ab" plus "cde" gives a = 2
        // and s = 3, so 6 bytes are requested and 4 go to p + 2.
        size_t a = Len(block);
        if (char* p = static_cast<char*>(u->ShoReSize(holder, int32_t(a + s + 1)));
            p && !vc::Pending(u)) {
            std::memcpy(p + a, text, s + 1);
        }
    }
}

void ShoStr(MORVELL_UTIL* u, char** holder, const char* text, bool append, uint16_t src) {
    ShoStrSet(u, holder, text, append);
    // Two reports trace the path outwards: first the shared step, then the public method named by
    // src.
    if (vc::Pending(u)) {
        u->_ErrStat_report(kSrcShoStr, MVERR_CALL_FAILED);
        u->_ErrStat_report(src, MVERR_CALL_FAILED);
    }
}

} // namespace

void MORVELL_UTIL::ShoStrCpy(char** holder, const char* text) {
    ShoStr(this, holder, text, false, kSrcShoStrCpy);
}

// A null or empty text leaves the block as it is, where ShoStrCpy would free it.
void MORVELL_UTIL::ShoStrCat(char** holder, const char* text) {
    ShoStr(this, holder, text, true, kSrcShoStrCat);
}

// ---- ANSI and UTF-16 ----

namespace {

// Windows-1252 letters that decompose into a base letter and one combining
// mark, for composing on the way back to ANSI.
struct Composite {
    // In a row, base followed by mark is replaced by ansi: 'E' with U+0301 becomes 0xC9.
    uint8_t ansi;
    char base;
    char16_t mark;
};
// The bases are plain ASCII letters, so a letter already composed matches no row and a second mark
// on it is dropped.
const Composite kComposites[] = {
    {0x8A, 'S', 0x30C}, {0x8E, 'Z', 0x30C}, {0x9A, 's', 0x30C}, {0x9E, 'z', 0x30C},
    {0x9F, 'Y', 0x308}, {0xC0, 'A', 0x300}, {0xC1, 'A', 0x301}, {0xC2, 'A', 0x302},
    {0xC3, 'A', 0x303}, {0xC4, 'A', 0x308}, {0xC5, 'A', 0x30A}, {0xC7, 'C', 0x327},
    {0xC8, 'E', 0x300}, {0xC9, 'E', 0x301}, {0xCA, 'E', 0x302}, {0xCB, 'E', 0x308},
    {0xCC, 'I', 0x300}, {0xCD, 'I', 0x301}, {0xCE, 'I', 0x302}, {0xCF, 'I', 0x308},
    {0xD1, 'N', 0x303}, {0xD2, 'O', 0x300}, {0xD3, 'O', 0x301}, {0xD4, 'O', 0x302},
    {0xD5, 'O', 0x303}, {0xD6, 'O', 0x308}, {0xD9, 'U', 0x300}, {0xDA, 'U', 0x301},
    {0xDB, 'U', 0x302}, {0xDC, 'U', 0x308}, {0xDD, 'Y', 0x301}, {0xE0, 'a', 0x300},
    {0xE1, 'a', 0x301}, {0xE2, 'a', 0x302}, {0xE3, 'a', 0x303}, {0xE4, 'a', 0x308},
    {0xE5, 'a', 0x30A}, {0xE7, 'c', 0x327}, {0xE8, 'e', 0x300}, {0xE9, 'e', 0x301},
    {0xEA, 'e', 0x302}, {0xEB, 'e', 0x308}, {0xEC, 'i', 0x300}, {0xED, 'i', 0x301},
    {0xEE, 'i', 0x302}, {0xEF, 'i', 0x308}, {0xF1, 'n', 0x303}, {0xF2, 'o', 0x300},
    {0xF3, 'o', 0x301}, {0xF4, 'o', 0x302}, {0xF5, 'o', 0x303}, {0xF6, 'o', 0x308},
    {0xF9, 'u', 0x300}, {0xFA, 'u', 0x301}, {0xFB, 'u', 0x302}, {0xFC, 'u', 0x308},
    {0xFD, 'y', 0x301}, {0xFF, 'y', 0x308},
};

// Covers the Unicode blocks of combining marks, including those for symbols and the half marks.
inline bool IsNonSpacing(char32_t cp) {
    return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE20 && cp <= 0xFE2F);
}

} // namespace

// size counts UTF-16 units with the terminator, so size = 4 takes at most 3 characters. Longer
// text is cut without telling the caller.
void AnsiToUnicode(char16_t* dst, const char* src, int size) {
    if (!dst || size <= 0) return;
    int n = 0;
    for (const char* p = src ? src : ""; *p && n < size - 1; ++p)
        dst[n++] = char16_t(pbase::Cp1252ToCodePoint(U(*p)));
    dst[n] = 0;
}

void UnicodeToAnsi(char* dst, const char16_t* src, int size) {
    if (!dst || size <= 0) return;
    int n = 0;
    for (const char16_t* p = src ? src : u""; *p && n < size - 1; ++p) {
        char32_t cp = *p;
        // A surrogate pair is joined first so that it yields one output character: D83D DE00
        // becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. Reading p[1] stays within the text, since *p
        // is not the terminator.
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (IsNonSpacing(cp)) {
            // A mark after a letter composes with it where the code page has
            // the composite; otherwise it is dropped.
            if (n > 0)
                for (const Composite& c : kComposites)
                    if (c.mark == cp && c.base == dst[n - 1]) {
                        // Replaces the letter already written and leaves n alone: 'e' then U+0301
                        // ends as the single byte 0xE9.
                        dst[n - 1] = char(c.ansi);
                        break;
                    }
            continue;
        }
        int b = pbase::CodePointToCp1252(cp);
        dst[n++] = b < 0 ? '?' : char(b);
    }
    dst[n] = 0;
}
