// Clipboard buffer items, written and read through a cursor.
// String item: optional tab, the text (with CLIP_PTC only its plain
// characters), optional CR LF, optional terminating zero.
// Block item: i32 length L (the block's ShoSize, 0 for none), then L bytes.
#include <cstring>

#include "platform/base/codec.h"
#include "util/morvell_util.h"
#include "util/vc_internal.h"

namespace {

constexpr uint16_t kSrcToClipStr = 0x1705;
constexpr uint16_t kSrcFromClipStr = 0x1706;
constexpr uint16_t kSrcSizeClipShoa = 0x1707;
constexpr uint16_t kSrcToClipShoa = 0x1708;
constexpr uint16_t kSrcFromClipShoa = 0x1709;
constexpr uint16_t kSrcSizeClipStr = 0x170A;

// Walks a string item, writing it at out when out is not null; returns the
// number of bytes. Sizing and writing share this walk, so that the size
// always fits what is written.
int32_t StrItem(MORVELL_UTIL* u, unsigned char* out, const char* text, uint16_t flags) {
    int32_t n = 0;
    auto put = [&](unsigned char c) {
        if (out) out[n] = c;
        ++n;
    };
    if (flags & CLIP_TAB) put(9);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    if (!(flags & CLIP_PTC)) {
        size_t len = std::strlen(reinterpret_cast<const char*>(p));
        if (out) std::memcpy(out + n, p, len);
        n += int32_t(len);
    } else {
        while (*p) {
            if (*p != 0xFF) {
                put(*p++);
                continue;
            }
            int len = u->CodeLen(reinterpret_cast<const char*>(p));
            if (len < 0 || (len > 0 && vc::PtcCodeSpan(reinterpret_cast<const char*>(p)) < 0))
                return n; // an invalid code ends the item
            if (len > 0) {
                p += len;
            } else {
                put(0xFF);
                if (!p[1]) break;
                p += 2;
            }
        }
    }
    if (flags & CLIP_CRLF) {
        put(13);
        put(10);
    }
    if (flags & CLIP_TERM) put(0);
    return n;
}

// The stored string at the cursor: its length, or -1 when no terminator
// comes before the end.
int32_t StoredLen(const unsigned char* p, const unsigned char* end) {
    if (!end || p >= end) return -1;
    const void* z = std::memchr(p, 0, size_t(end - p));
    return z ? int32_t(static_cast<const unsigned char*>(z) - p) : -1;
}

} // namespace

int MORVELL_UTIL::SizeClipStr(const char* text, uint16_t flags) {
    if (!vc::Enter(this, kSrcSizeClipStr)) return 0;
    return StrItem(this, nullptr, text, flags);
}

void MORVELL_UTIL::ToClipStr(unsigned char** cursor, const char* text, uint16_t flags) {
    if (!vc::Enter(this, kSrcToClipStr)) return;
    if (!cursor || !*cursor) {
        _ErrStat_report(kSrcToClipStr, MVERR_NULL_HOLDER);
        return;
    }
    *cursor += StrItem(this, *cursor, text, flags);
}

namespace {

// The checks of the string readers: the stored string's length, or -1 after
// a report. holderOk is false for a null output or holder.
int32_t ClipStrStart(MORVELL_UTIL* u, unsigned char** cursor, const unsigned char* end,
                     bool holderOk, bool outOk, int n) {
    if (!vc::Enter(u, kSrcFromClipStr)) return -1;
    if (!cursor || !*cursor || !holderOk) {
        u->_ErrStat_report(kSrcFromClipStr, MVERR_NULL_HOLDER);
        return -1;
    }
    if (!outOk || n < 0) {
        u->_ErrStat_report(kSrcFromClipStr, MVERR_RANGE);
        return -1;
    }
    int32_t len = StoredLen(*cursor, end);
    if (len < 0) u->_ErrStat_report(kSrcFromClipStr, MVERR_DATA);
    return len;
}

} // namespace

void MORVELL_UTIL::FromClipStr(unsigned char** cursor, const unsigned char* end, char* out, int n) {
    int32_t len = ClipStrStart(this, cursor, end, true, out != nullptr, n);
    if (len < 0) return;
    int32_t keep = n > 0 && len > n ? n : len;
    std::memcpy(out, *cursor, size_t(keep));
    out[keep] = 0;
    *cursor += len + 1;
}

void MORVELL_UTIL::FromClipShoStr(unsigned char** cursor, const unsigned char* end, char** holder,
                                  int n) {
    int32_t len = ClipStrStart(this, cursor, end, holder != nullptr, true, n);
    if (len < 0) return;
    if (len == 0) {
        ShoFree(holder);
        *cursor += 1;
        return;
    }
    int32_t keep = n > 0 && len > n ? n : len;
    char* s = static_cast<char*>(ShoReSize(holder, keep + 1));
    if (!s || vc::Pending(this)) return;
    std::memcpy(s, *cursor, size_t(keep));
    s[keep] = 0;
    *cursor += len + 1;
}

int32_t MORVELL_UTIL::SizeClipSHOA(const void* block) {
    if (!vc::Enter(this, kSrcSizeClipShoa)) return 0;
    return 4 + (block ? ShoSize(block) : 0);
}

void MORVELL_UTIL::ToClipSHOA(unsigned char** cursor, const void* block) {
    if (!vc::Enter(this, kSrcToClipShoa)) return;
    if (!cursor || !*cursor) {
        _ErrStat_report(kSrcToClipShoa, MVERR_NULL_HOLDER);
        return;
    }
    int32_t n = block ? ShoSize(block) : 0;
    pbase::StoreI32(*cursor, n);
    if (n) std::memcpy(*cursor + 4, block, size_t(n));
    *cursor += 4 + n;
}

void MORVELL_UTIL::FromClipSHOA(unsigned char** cursor, const unsigned char* end, void** holder) {
    if (!vc::Enter(this, kSrcFromClipShoa)) return;
    if (!cursor || !*cursor || !holder) {
        _ErrStat_report(kSrcFromClipShoa, MVERR_NULL_HOLDER);
        return;
    }
    if (!end || end - *cursor < 4) {
        _ErrStat_report(kSrcFromClipShoa, MVERR_DATA);
        return;
    }
    int32_t n = pbase::LoadI32(*cursor);
    if (n <= 0) {
        ShoFree(holder);
        *cursor += 4;
        return;
    }
    if (end - *cursor - 4 < n) {
        _ErrStat_report(kSrcFromClipShoa, MVERR_DATA);
        return;
    }
    void* b = ShoReSize(holder, n);
    if (!b || vc::Pending(this)) return;
    std::memcpy(b, *cursor + 4, size_t(n));
    *cursor += 4 + n;
}
