// Packed string lists (layout in packedstr.h). Lists come from files and the
// clipboard, so every offset is checked against the block before use: a
// string is only given out when it lies inside the block with its
// terminator.
#include "util/packedstr.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codec.h"
#include "util/morvell_util.h"
#include "util/vc_internal.h"

namespace {

constexpr uint16_t kSrcCreateStride = 0x2620;
constexpr uint16_t kSrcCreatePtrs = 0x2621;
constexpr uint16_t kSrcUnPack = 0x2623;
constexpr uint16_t kSrcIsEqual = 0x2624;
constexpr uint16_t kSrcReOrder = 0x2625;
constexpr uint16_t kSrcAccum = 0x2627;
constexpr uint16_t kSrcCreate = 0x2628;
constexpr uint16_t kSrcAddStr = 0x2629;
constexpr uint16_t kSrcFindSorted = 0x262A;
constexpr uint16_t kSrcInsert = 0x262B;
constexpr uint16_t kSrcTrim = 0x262C;
constexpr uint16_t kSrcFindUnsorted = 0x262D;
constexpr uint16_t kSrcReplace = 0x262E;
constexpr uint16_t kSrcReadPk20 = 0x1920;

// The count is stored in 16 bits, so this limit keeps SetCount from cutting it.
constexpr int kMaxCount = 65534;
constexpr long kMaxBytes = 10000000;

inline uint8_t* B(PACKEDSTR* l) {
    return reinterpret_cast<uint8_t*>(l);
}
inline const uint8_t* B(const PACKEDSTR* l) {
    return reinterpret_cast<const uint8_t*>(l);
}

int CountOf(const uint8_t* b) {
    return pbase::LoadU16(b);
}
int32_t Used(const uint8_t* b) {
    return pbase::LoadI32(b + 4);
}
// Offsets count from the start of the block. 0 can stand for an empty string because the header
// lies there.
int32_t Off(const uint8_t* b, int i) {
    return pbase::LoadI32(b + 8 + 4 * i);
}
void SetCount(uint8_t* b, int n) {
    pbase::StoreU16(b, uint16_t(n));
}
void SetUsed(uint8_t* b, int32_t n) {
    pbase::StoreI32(b + 4, n);
}
void SetOff(uint8_t* b, int i, int32_t o) {
    pbase::StoreI32(b + 8 + 4 * i, o);
}

inline size_t Len(const char* s) {
    return s ? std::strlen(s) : 0;
}

// A list block and its real size; the count is cut to the offsets the
// block holds.
struct View {
    uint8_t* b = nullptr;
    int32_t size = 0;
    int count = 0;
    View(MORVELL_UTIL* u, const PACKEDSTR* l) {
        if (!l) return;
        b = const_cast<uint8_t*>(B(l));
        size = vc::BlockSize(u, l);
        if (size < 8) {
            b = nullptr;
            return;
        }
        count = CountOf(b);
        // A count too large for the block is cut: with a size of 20 and a stored count of 5, only
        // (20 - 8) / 4 = 3 offsets are used.
        if (8 + 4 * int64_t(count) > size) count = (size - 8) / 4;
    }
    // String i (0-based), or null when empty or not inside the block.
    const char* Str(int i) const {
        if (!b || i < 0 || i >= count) return nullptr;
        int32_t o = Off(b, i);
        // Finding the terminator inside the block is what lets callers run strlen on the result,
        // which points into the block and does not outlive it.
        if (o <= 0 || o >= size || !std::memchr(b + o, 0, size_t(size - o))) return nullptr;
        return reinterpret_cast<const char*>(b + o);
    }
    // Bytes used as the strings show them: the end of the string at the
    // largest offset.
    int32_t UsedNow() const {
        // A list without strings ends with its offset table. With "ab" at 16 and "c" at 19 the
        // result is 19 + 1 + 1 = 21.
        int32_t best = 0, end = 8 + 4 * count;
        for (int i = 0; i < count; ++i) {
            int32_t o = Off(b, i);
            if (o > best && Str(i)) {
                best = o;
                end = o + int32_t(std::strlen(Str(i))) + 1;
            }
        }
        return end;
    }
};

// A text that lies inside the list's own block is copied out first, since
// the block may move.
const char* Detach(const PACKEDSTR* l, int32_t size, const char* text, std::string& keep) {
    // The result may be the copy held in keep, so keep must live as long as the result is used.
    const char* b = reinterpret_cast<const char*>(l);
    if (l && text && text >= b && text < b + size) {
        keep = text;
        return keep.c_str();
    }
    return text;
}

} // namespace

// Stricter than View, which makes do with a damaged list: one bad offset refuses the whole block.
// Each string must lie between the offset table and the used length; with count 2 and used 21,
// offsets 16 to 20 pass if a zero byte comes before byte 21.
bool PackedStrIsSound(const void* bytes, int32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (!p || size < 8) return false;
    int count = CountOf(p);
    int32_t used = Used(p);
    int32_t table = 8 + 4 * count;
    if (count > kMaxCount || used < table || used > size) return false;
    for (int i = 0; i < count; i++) {
        int32_t off = Off(p, i);
        if (off == 0) continue;
        if (off < table || off >= used || !std::memchr(p + off, 0, size_t(used - off)))
            return false;
    }
    return true;
}

int PACKEDSTR::Count(const PACKEDSTR* list) {
    return View(vc::Util(), list).count;
}

// pos is 0-based, unlike in InsertStrPS and ReplaceStrNumPS. Null comes back for a string stored
// with offset 0 as well as for a position outside the list.
const char* PACKEDSTR::GetStr(const PACKEDSTR* list, int pos) {
    return View(vc::Util(), list).Str(pos);
}

// Adds a string of len characters to running totals that fit the n and total of Create. Returns 0
// only when the list would pass kMaxBytes; 1 also follows a report.
int PackedStrAccumSizes(int len, int* count, long* total) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcAccum)) return 1;
    if (!count || !total) {
        u->_ErrStat_report(kSrcAccum, MVERR_NULL_ARG);
        return 1;
    }
    if (len < 0 || *count < 0) {
        u->_ErrStat_report(kSrcAccum, MVERR_RANGE);
        return 1;
    }
    // Raised before the size test so that the test includes this string's own offset: a first
    // string of 5 characters is checked as 8 + 4 + 0 + 6 = 18 bytes.
    ++*count;
    // The list's real size with this string: header, 4 bytes per offset,
    // the strings.
    long bytes = len ? len + 1 : 0;
    if (8 + 4L * *count + *total + bytes > kMaxBytes) return 0;
    *total += bytes;
    return 1;
}

void Create(PACKEDSTR** holder, int n, long total) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcCreate)) return;
    if (!holder) {
        u->_ErrStat_report(kSrcCreate, MVERR_NULL_HOLDER);
        return;
    }
    if (n < 0 || total < 0 || 8 + 4L * n + total > kMaxBytes) {
        u->_ErrStat_report(kSrcCreate, MVERR_RANGE);
        return;
    }
    int32_t size = int32_t(8 + 4 * n + total);
    uint8_t* b = static_cast<uint8_t*>(u->ShoReSize(holder, size));
    if (b && !vc::Pending(u)) {
        std::memset(b, 0, size_t(size));
        // The count stays 0, but the used length already skips the whole table, so that AddStr
        // writes the first text behind it. For n = 2 and total = 10 the block has 26 bytes and the
        // texts start at 16.
        SetUsed(b, 8 + 4 * n);
    }
    vc::Leave(u, kSrcCreate);
}

// Appends within the block's present size and never resizes it, so Create must have been given
// enough offsets and text bytes; otherwise MVERR_LIMIT is reported and nothing is added.
void PACKEDSTR::AddStr(PACKEDSTR* list, const char* text) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcAddStr)) return;
    View v(u, list);
    if (!v.b) {
        u->_ErrStat_report(kSrcAddStr, MVERR_NULL_OBJECT);
        return;
    }
    int n = CountOf(v.b);
    int32_t used = Used(v.b);
    size_t s = Len(text);
    // The new offset must lie before the first string and the text inside
    // the block.
    int32_t first = used;
    for (int i = 0; i < n && 8 + 4 * i + 4 <= v.size; ++i)
        if (Off(v.b, i) > 0) {
            first = Off(v.b, i);
            break;
        }
    // In a list created for two strings the texts start at 16, so a third offset, which would end
    // at 8 + 4 * 2 + 4 = 20, is refused.
    if (n >= kMaxCount || 8 + 4 * n + 4 > first || used < 8 ||
        (s && used + int64_t(s) + 1 > v.size)) { // an empty text takes no string bytes
        u->_ErrStat_report(kSrcAddStr, MVERR_LIMIT);
        return;
    }
    if (s) {
        std::memcpy(v.b + used, text, s + 1);
        SetOff(v.b, n, used);
        SetUsed(v.b, used + int32_t(s) + 1);
    } else {
        SetOff(v.b, n, 0);
    }
    SetCount(v.b, n + 1);
}

namespace {

// Builds a list from n texts, text(i) giving each one.
template <class TextAt>
void CreateFrom(PACKEDSTR** holder, int n, bool nullFirst, uint16_t src, int64_t strideBytes,
                TextAt text) {
    // Works in two passes: the first measures the texts and fixes their offsets, the second copies
    // them after a resize to the exact size. The texts must not lie in the holder's own block,
    // since they are read again after that resize.
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, src)) return;
    if (!holder) {
        u->_ErrStat_report(src, MVERR_NULL_HOLDER);
        return;
    }
    if (nullFirst && n > 0) {
        u->_ErrStat_report(src, MVERR_NULL_ARG);
        return;
    }
    if (n < 0 || n > kMaxCount || strideBytes > kMaxBytes) {
        u->_ErrStat_report(src, MVERR_LIMIT);
        return;
    }
    int32_t head = 8 + 4 * n;
    void* h = vc::LoadPtr(reinterpret_cast<void**>(holder));
    if (vc::BlockSize(u, h) < head) {
        if (!u->ShoReSize(holder, head) || vc::Pending(u)) return;
        std::memset(*holder, 0, size_t(head));
    }
    std::vector<int32_t> offs(size_t(n), 0);
    int64_t at = head;
    for (int i = 0; i < n; ++i) {
        size_t s = Len(text(i));
        if (!s) continue;
        if (at + int64_t(s) + 1 > kMaxBytes) {
            u->_ErrStat_report(src, MVERR_LIMIT);
            return;
        }
        offs[size_t(i)] = int32_t(at);
        at += int64_t(s) + 1;
    }
    uint8_t* b = static_cast<uint8_t*>(u->ShoReSize(holder, int32_t(at)));
    if (!b || vc::Pending(u)) return;
    // Only the header needs clearing, since the offsets and texts written below fill the rest of
    // the block without gaps.
    std::memset(b, 0, 8);
    SetCount(b, n);
    SetUsed(b, int32_t(at));
    for (int i = 0; i < n; ++i) {
        SetOff(b, i, offs[size_t(i)]);
        if (offs[size_t(i)]) std::memcpy(b + offs[size_t(i)], text(i), Len(text(i)) + 1);
    }
}

} // namespace

void Create(PACKEDSTR** holder, int n, int stride, const char* first) {
    CreateFrom(holder, n, !first, kSrcCreateStride, int64_t(n) * stride,
               [&](int i) { return first + int64_t(i) * stride; });
}

// stride is the distance in bytes from one pointer to the next, so the pointers may be a field
// inside larger records.
void Create(PACKEDSTR** holder, int n, int stride, const char* const* first) {
    CreateFrom(holder, n, !first, kSrcCreatePtrs, 0, [&](int i) {
        const char* p;
        std::memcpy(&p, reinterpret_cast<const char*>(first) + int64_t(i) * stride, sizeof p);
        return p;
    });
}

namespace {

// The common start of insert and replace: false after a report.
bool EditStart(MORVELL_UTIL* u, PACKEDSTR** holder, uint16_t src) {
    if (!vc::Enter(u, src)) return false;
    if (!holder) {
        u->_ErrStat_report(src, MVERR_NULL_HOLDER);
        return false;
    }
    return true;
}

} // namespace

// Inserts before the 1-based pos; count + 1 appends. Returns 0 only when the list is full: 1 also
// follows a report, so failures have to be read from the error stack.
int InsertStrPS(PACKEDSTR** holder, const char* text, int pos) {
    MORVELL_UTIL* u = vc::Util();
    if (!EditStart(u, holder, kSrcInsert)) return 1;
    View v(u, vc::LoadPtr(holder));
    std::string keep;
    text = Detach(vc::LoadPtr(holder), v.size, text, keep);
    int32_t s = int32_t(Len(text));
    if (!v.b) {
        // Without a list, one with this single string is made whatever pos says, with room for
        // later inserts.
        Create(holder, 1, s + 2000);
        if (!vc::Pending(u)) PACKEDSTR::AddStr(vc::LoadPtr(holder), text);
        vc::Leave(u, kSrcInsert);
        return 1;
    }
    if (pos < 1 || pos > v.count + 1) {
        u->_ErrStat_report(kSrcInsert, MVERR_RANGE);
        return 1;
    }
    if (v.count >= kMaxCount) return 0;
    int32_t used = v.UsedNow();
    int32_t need = used + (s ? s + 5 : 4);
    if (v.size < need) {
        // Spare space keeps a run of inserts from resizing each time: a need of 100 bytes gets
        // 2100, one of 30000 gets 33000.
        uint8_t* b = static_cast<uint8_t*>(
            u->ShoReSize(holder, need > 20000 ? need + need / 10 : need + 2000));
        if (!b || vc::Pending(u)) {
            vc::Leave(u, kSrcInsert);
            return 1;
        }
        v = View(u, vc::LoadPtr(holder));
    }
    uint8_t* b = v.b;
    // Opening a slot in the table pushes the later offsets and all texts up by 4. With pos 2 the
    // slot is at 12, and everything from 12 up to the used length moves to 16.
    int32_t slot = 8 + 4 * (pos - 1);
    std::memmove(b + slot + 4, b + slot, size_t(used - slot));
    int n = v.count + 1;
    SetCount(b, n);
    used += 4;
    // The slot at pos - 1 still holds stale bytes and is set below; a zero offset means an empty
    // string and must stay 0.
    for (int i = 0; i < n; ++i)
        if (i != pos - 1 && Off(b, i) > 0) SetOff(b, i, Off(b, i) + 4);
    if (s) {
        std::memcpy(b + used, text, size_t(s) + 1);
        SetOff(b, pos - 1, used);
        used += s + 1;
    } else {
        SetOff(b, pos - 1, 0);
    }
    SetUsed(b, used);
    return 1;
}

// pos is 1-based and may lie past the end: the list then grows to pos strings, the ones in between
// empty. The result is 1 on every path, so failures show only on the error stack.
int ReplaceStrNumPS(PACKEDSTR** holder, const char* text, int pos) {
    MORVELL_UTIL* u = vc::Util();
    if (!EditStart(u, holder, kSrcReplace)) return 1;
    if (pos < 1 || pos > kMaxCount) {
        u->_ErrStat_report(kSrcReplace, MVERR_RANGE);
        return 1;
    }
    View v(u, vc::LoadPtr(holder));
    std::string keep;
    text = Detach(vc::LoadPtr(holder), v.size, text, keep);
    int32_t s = int32_t(Len(text));
    if (!v.b) {
        Create(holder, pos, s + 201);
        if (vc::Pending(u)) {
            vc::Leave(u, kSrcReplace);
            return 1;
        }
        uint8_t* b = reinterpret_cast<uint8_t*>(vc::LoadPtr(holder));
        int32_t used = Used(b);
        // An empty text is stored here as a lone terminator with an offset of its own, whereas
        // AddStr and InsertStrPS store offset 0.
        std::memcpy(b + used, text ? text : "", size_t(s) + 1);
        SetOff(b, pos - 1, used);
        SetCount(b, pos);
        SetUsed(b, used + s + 1);
        return 1;
    }
    int32_t used = v.UsedNow();
    int extra = pos > v.count ? pos - v.count : 0;
    const char* old = v.Str(pos - 1);
    int32_t oldLen = old ? int32_t(std::strlen(old)) : 0;
    bool oldEmpty = !old || !oldLen;
    int32_t oldOff = old ? Off(v.b, pos - 1) : 0;
    // An empty or missing string has no place to overwrite, so the new text goes to the end and
    // needs its whole length; otherwise only the difference counts. For 3 strings, pos 5 and "abc"
    // that is 4 * 2 + 3 + 1 = 12 bytes.
    int32_t growth = oldEmpty ? 4 * extra + s + 1 : s - oldLen;
    int32_t before = used;
    if (growth > 0 && v.size < used + growth) {
        if (!u->ShoReSize(holder, used + growth + 200) || vc::Pending(u)) {
            vc::Leave(u, kSrcReplace);
            return 1;
        }
        v = View(u, vc::LoadPtr(holder));
    }
    uint8_t* b = v.b;
    int n = CountOf(b);
    if (oldEmpty) {
        if (extra > 0) {
            // The table is widened in front of the texts: they move up by 4 bytes per new string,
            // their offsets follow, and the new slots are cleared.
            int32_t head = 8 + 4 * n;
            std::memmove(b + head + 4 * extra, b + head, size_t(used - head));
            std::memset(b + head, 0, size_t(4 * extra));
            for (int i = 0; i < n; ++i)
                if (Off(b, i) > 0) SetOff(b, i, Off(b, i) + 4 * extra);
            used += 4 * extra;
        }
        std::memcpy(b + used, text ? text : "", size_t(s) + 1);
        SetOff(b, pos - 1, used);
        used += s + 1;
        if (n < pos) SetCount(b, pos);
    } else {
        // The texts behind the old one close up or make room before the new one is copied.
        // Replacing "abc" at 20 by "z" gives tail 24 and diff -2: what follows moves to 22, and
        // offsets above 20 drop by 2.
        int32_t tail = oldOff + oldLen + 1, diff = s - oldLen;
        std::memmove(b + tail + diff, b + tail, size_t(used - tail));
        for (int i = 0; i < n; ++i)
            if (Off(b, i) > oldOff) SetOff(b, i, Off(b, i) + diff);
        used += diff;
        std::memcpy(b + oldOff, text, size_t(s) + 1);
        // A shorter string leaves the old last bytes past the end: the
        // block is stored as it is, so they are cleared.
        if (diff < 0) std::memset(b + used, 0, size_t(-diff));
    }
    SetUsed(b, used);
    // Only a large cut gives memory back, and 200 spare bytes remain, so that small edits do not
    // keep resizing the block.
    if (before - used > 500) u->ShoReSize(holder, used + 200);
    return 1;
}

int ReplaceStrIdxPS(PACKEDSTR** holder, const char* text, int pos) {
    return ReplaceStrNumPS(holder, text, pos + 1);
}

void Trim(PACKEDSTR** holder) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcTrim)) return;
    if (!holder) {
        u->_ErrStat_report(kSrcTrim, MVERR_NULL_HOLDER);
        return;
    }
    View v(u, vc::LoadPtr(holder));
    if (!v.b) return;
    int32_t used = Used(v.b);
    // A stored length that ends inside the offset table or past the block leaves the block alone:
    // cutting there would lose offsets, or the block would grow.
    if (used >= 8 + 4 * v.count && used <= v.size) u->ShoReSize(holder, used);
    vc::Leave(u, kSrcTrim);
}

// Writes string i with its terminator at buf + i * width, so a text may have width - 1 characters
// at most. The count comes back even after MVERR_LIMIT; a too long string ends the copy with the
// earlier rows already written.
int PACKEDSTR::UnPack(const PACKEDSTR* list, int capacity, int width, char* buf) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcUnPack)) return 0;
    View v(u, list);
    if (!v.b) {
        u->_ErrStat_report(kSrcUnPack, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!buf) {
        u->_ErrStat_report(kSrcUnPack, MVERR_NULL_ARG);
        return 0;
    }
    if (capacity < v.count || width < 1) {
        u->_ErrStat_report(kSrcUnPack, MVERR_LIMIT);
        return v.count;
    }
    for (int i = 0; i < v.count; ++i) {
        const char* s = v.Str(i);
        size_t n = Len(s);
        if (n >= size_t(width)) {
            u->_ErrStat_report(kSrcUnPack, MVERR_LIMIT);
            return v.count;
        }
        std::memcpy(buf + int64_t(i) * width, s ? s : "", n + 1);
    }
    vc::Leave(u, kSrcUnPack);
    return v.count;
}

// Compares string by string, not the blocks, since equal lists can differ in spare room and in the
// order their texts are stored.
int PACKEDSTR::IsEqual(const PACKEDSTR* list, const PACKEDSTR* other) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcIsEqual)) return 0;
    if (!list || !other) return !list && !other;
    View a(u, list), b(u, other);
    if (a.count != b.count) return 0;
    for (int i = 0; i < a.count; ++i)
        if (u->StrCmp(a.Str(i), b.Str(i)) != 0) return 0;
    return 1;
}

// Returns the 0-based index of the first match, or -1. An empty text is never looked up, so empty
// strings cannot be found this way.
int PACKEDSTR::FindUnsorted(const PACKEDSTR* list, const char* text, int ignoreCase) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcFindUnsorted)) return -1;
    if (!list) {
        u->_ErrStat_report(kSrcFindUnsorted, MVERR_NULL_OBJECT);
        return -1;
    }
    if (!text || !*text) return -1;
    View v(u, list);
    for (int i = 0; i < v.count; ++i) {
        const char* s = v.Str(i);
        if (!(ignoreCase ? MORVELL_UTIL::StrCmpi(text, s) : u->StrCmp(text, s))) return i;
    }
    return -1;
}

// Binary search in a list sorted by StrCmpi; positions 1-based.
void PACKEDSTR::FindSorted(const PACKEDSTR* list, const char* text, int* found, int* insert) {
    MORVELL_UTIL* u = vc::Util();
    // At most one output becomes nonzero: found for a match, insert for the position InsertStrPS
    // needs to keep the order. Both are 0 after a report.
    int f = 0, ins = 0;
    auto put = [&] {
        if (found) *found = f;
        if (insert) *insert = ins;
    };
    if (!vc::Enter(u, kSrcFindSorted)) return put();
    if (!list) {
        u->_ErrStat_report(kSrcFindSorted, MVERR_NULL_OBJECT);
        return put();
    }
    View v(u, list);
    int n = v.count;
    auto cmp = [&](int pos) { return MORVELL_UTIL::StrCmpi(text, v.Str(pos - 1)); };
    if (n == 0) {
        ins = 1;
        return put();
    }
    // Both ends are compared first, so that the loop can rely on the text lying after lo and
    // before hi.
    int c = cmp(1);
    if (c == 0) f = 1;
    if (c <= 0 || n == 1) {
        if (c < 0) ins = 1;
        if (c > 0) ins = 2;
        return put();
    }
    c = cmp(n);
    if (c == 0) f = n;
    if (c >= 0 || n == 2) {
        if (c > 0) ins = n + 1;
        if (c < 0) ins = 2;
        return put();
    }
    // With the strings a, c, e, g, i and the text f, mid 3 is smaller and becomes lo; then mid 4
    // is larger with hi - lo at 2, which gives insert 4.
    int lo = 1, hi = n;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        c = cmp(mid);
        if (c == 0) {
            f = mid;
            return put();
        }
        if (hi - lo == 2) {
            ins = c > 0 ? hi : mid;
            return put();
        }
        if (c < 0)
            hi = mid;
        else
            lo = mid;
    }
    c = cmp(hi);
    if (c < 0)
        ins = hi;
    else if (c == 0)
        f = hi;
    else
        u->_ErrStat_report(kSrcFindSorted, MVERR_DATA);
    put();
}

// map[i] is the new 0-based place of string i, negative to drop it, and map needs an entry for
// each string of the list. For a, b, c with map 2, -1, 0 and n = 3 the result is c, empty, a.
void PACKEDSTR::ReOrder(const PACKEDSTR* list, PACKEDSTR** holder, const int* map, int n) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcReOrder)) return;
    if (!list) return u->_ErrStat_report(kSrcReOrder, MVERR_NULL_OBJECT);
    if (!map) return u->_ErrStat_report(kSrcReOrder, MVERR_NULL_ARG);
    if (!holder) return u->_ErrStat_report(kSrcReOrder, MVERR_NULL_HOLDER);
    View v(u, list);
    if (n < 0 || n > kMaxCount) return u->_ErrStat_report(kSrcReOrder, MVERR_RANGE);
    int64_t size = 8 + 4 * int64_t(n);
    for (int i = 0; i < v.count; ++i) {
        if (map[i] >= n) return u->_ErrStat_report(kSrcReOrder, MVERR_DATA);
        if (map[i] >= 0 && v.Str(i)) size += int64_t(std::strlen(v.Str(i))) + 1;
    }
    // The source may be the holder's own block: build apart, then copy.
    std::vector<uint8_t> out(size_t(size), 0);
    SetCount(out.data(), n);
    int32_t at = 8 + 4 * n;
    for (int i = 0; i < v.count; ++i) {
        const char* s = v.Str(i);
        if (map[i] < 0 || !s || !*s) continue;
        size_t len = std::strlen(s) + 1;
        std::memcpy(out.data() + at, s, len);
        SetOff(out.data(), map[i], at);
        at += int32_t(len);
    }
    SetUsed(out.data(), int32_t(size));
    uint8_t* b = static_cast<uint8_t*>(u->ShoReSize(holder, int32_t(size)));
    if (b && !vc::Pending(u)) std::memcpy(b, out.data(), out.size());
    vc::Leave(u, kSrcReOrder);
}

// The 2.0 layout is a u16 count followed by u16 offsets from the block's start, so the offset for
// pos 3 is at bytes 8 and 9.
const char* PACKEDSTR20::GetStr20(const PACKEDSTR20* list, int pos) {
    if (!list || pos < 0) return nullptr;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(list);
    int32_t size = vc::BlockSize(vc::Util(), list);
    if (size < 2 || pos >= pbase::LoadU16(b) || 2 + 2 * pos + 2 > size) return nullptr;
    int o = pbase::LoadU16(b + 2 + 2 * pos);
    if (!o || o >= size || !std::memchr(b + o, 0, size_t(size - o))) return nullptr;
    return reinterpret_cast<const char*>(b + o);
}

// On disk: u16 size word (low 14 bits: the old block's size in words), u16
// count n, n u16 offsets, then size x 2 - 2 - 2n bytes of strings. Offsets
// move by (8 + 4n) - (2 + 2n) into the new layout.
int MORVELL_UTIL::FileReadPkStr20(MV_HFILE h, PACKEDSTR** holder, uint32_t* cs) {
    if (!vc::Enter(this, kSrcReadPk20)) return 0;
    if (!holder) {
        _ErrStat_report(kSrcReadPk20, MVERR_NULL_HOLDER);
        return 0;
    }
    if (*holder) {
        _ErrStat_report(kSrcReadPk20, MVERR_RANGE);
        return 0;
    }
    if (!h) return 15;
    uint8_t w[2];
    if (int r = BlockRead(h, 2, w, cs)) return r;
    int32_t oldBytes = (pbase::LoadU16(w) & 0x3FFF) * 2;
    if (!oldBytes) return 0;
    if (int r = BlockRead(h, 2, w, cs)) return r;
    int n = pbase::LoadU16(w);
    int32_t strBytes = oldBytes - 2 - 2 * n;
    if (strBytes < 0 || n > kMaxCount) return 3;
    std::vector<uint8_t> offs(size_t(2 * n));
    if (int r = BlockRead(h, 2 * n, offs.data(), cs)) return r;
    // With an old size of 28 bytes and n = 3 there are 20 string bytes; the new size is 40 and the
    // shift 12, so old offset 8 becomes 20.
    int32_t size = 8 + 4 * n + strBytes, shift = (8 + 4 * n) - (2 + 2 * n);
    // From here on the holder owns the block, also when a bad offset or a short read ends the call
    // with an error.
    ShoAlloc(holder, size);
    uint8_t* b = reinterpret_cast<uint8_t*>(vc::LoadPtr(holder));
    if (!b) {
        if (!vc::Pending(this)) _ErrStat_report(kSrcReadPk20, MVERR_MISSING_BLOCK);
        vc::Leave(this, kSrcReadPk20);
        return 0;
    }
    SetCount(b, n);
    SetUsed(b, size);
    for (int i = 0; i < n; ++i) {
        int o = pbase::LoadU16(offs.data() + 2 * i);
        if (o && (o < 2 + 2 * n || o >= oldBytes)) return 3;
        SetOff(b, i, o ? o + shift : 0);
    }
    // Terminators are not looked for here; GetStr checks for one each time it gives out a string.
    int r = BlockRead(h, strBytes, b + 8 + 4 * n, cs);
    vc::Leave(this, kSrcReadPk20);
    return r;
}
