/*
 * Gives the report modules their common helpers for the utility object, heap blocks, section
 * records, clipboard data and array moves. Failures stick: ReadBlk and WriteCountRcd do nothing
 * once *rc is set, and ClipIn refuses further reads once ok is false, so callers can chain calls
 * and check at the end.
 */
#include "report/rpt_util.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "project/doclist.h"
#include "project/project.h"
#include "tiles/textblock.h"
#include "tiles/txsty.h"
#include "util/packedstr.h"
#include "util/progress.h"

namespace rptutil {

// Prefers the project's utility object to the registered one and calls FatalExit when there is
// neither, so callers use the result unchecked.
MORVELL_UTIL* U() {
    MORVELL_UTIL* u = Proj_Get()->util;
    if (!u) u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

ErrAside::ErrAside() {
    MORVELL_UTIL* u = U();
    n_ = u->ErrStat_HowMany();
    if (n_ > 256) n_ = 256;
    for (int i = 0; i < n_; ++i) {
        // With 3 errors the depths are -2, -1 and 0, and the destructor reports them back in that
        // order. Beyond 256 errors, those farthest from depth 0 are not kept.
        int depth = -(n_ - 1 - i);
        src_[i] = u->ErrStat_GetSrc(depth);
        err_[i] = u->ErrStat_GetErr(depth);
    }
    u->ErrStat_Clear(3);
}

ErrAside::~ErrAside() {
    MORVELL_UTIL* u = U();
    // Errors raised while the old ones were aside are dropped here, before the old ones return.
    u->ErrStat_Clear(3);
    for (int i = 0; i < n_; ++i)
        u->_ErrStat_report(src_[i], err_[i]);
}

void* DupBlk(const void* block) {
    if (!block) return nullptr;
    void* h = nullptr;
    U()->ShoCopy(&h, block);
    return h;
}

bool SameBlk(const void* a, const void* b) {
    if (!a || !b) return !a && !b;
    int32_t n = BlkSize(a);
    return n == BlkSize(b) && std::memcmp(a, b, size_t(n)) == 0;
}

bool SameBytes(const void* a, const void* b, int32_t n) {
    if (n <= 0) return true;
    if (!a || !b) return !a && !b;
    // A block shorter than n is compared whole: with n 8, sizes 4 and 12 differ, but two equal
    // blocks of 4 match.
    if (BlkSize(a) < n || BlkSize(b) < n) return SameBlk(a, b);
    return std::memcmp(a, b, size_t(n)) == 0;
}

char* CopyOfName(const char* name) {
    char text[kNameMax + 1] = "Copy of ";
    U()->StrCat(text, name ? name : "", kNameMax);
    return DupStr(U(), text);
}

void BumpProgress() {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (fp && fp->IsStarted()) fp->DoBump(1);
}

bool TextBlockOk(const void* block, int max) {
    return TextBlock_IsSound(block, max);
}

bool PackedBlockOk(const void* block) {
    return !block || PackedStrIsSound(block, BlkSize(block));
}

void* ReadBlk(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    if (*rc) return nullptr;
    void* h = nullptr;
    *rc = io.ReadBlock(&h, cs);
    return h;
}

int ReadCountRcd(TILE_RCDIO& io, uint32_t* cs, int max, int* count) {
    uint8_t rec[2];
    int len = 0;
    *count = 0;
    if (int rc = io.ReadSized(rec, &len, 2, cs)) return rc;
    *count = pbase::LoadI16(rec);
    return len != 2 || *count < 0 || *count > max ? 3 : 0;
}

void WriteCountRcd(TILE_RCDIO& io, int count, uint32_t* cs, int* rc) {
    if (*rc) return;
    uint8_t rec[2];
    pbase::StoreI16(rec, int16_t(count));
    *rc = io.WriteSized(rec, 2, cs);
}

int WriteCsRcd(TILE_RCDIO& io, uint32_t cs) {
    return io.WriteCS(cs);
}

char* ClipIn::Str(int max) {
    if (!ok || p >= end) return ok = false, nullptr;
    const void* z = std::memchr(p, 0, size_t(end - p));
    if (!z) return ok = false, nullptr;
    size_t len = size_t(static_cast<const uint8_t*>(z) - p);
    size_t keep = len < size_t(max) ? len : size_t(max);
    char* s = nullptr;
    if (keep) {
        s = AllocBlk<char>(U(), long(keep + 1));
        if (!s) return ok = false, nullptr;
        std::memcpy(s, p, keep);
        s[keep] = 0;
    }
    // The reader passes the whole text even when the copy is cut: with max 3, "abcde" yields "abc"
    // and p moves on by 6.
    p += len + 1;
    return s;
}

void* ClipIn::Block() {
    if (!ok || end - p < 4) return ok = false, nullptr;
    int32_t n = pbase::LoadI32(p);
    // The length is held against the bytes left, not added to p first, so a huge one cannot carry
    // the pointer past the end.
    if (n < 0 || end - p - 4 < n) return ok = false, nullptr;
    const uint8_t* from = p + 4;
    p += 4 + n;
    if (!n) return nullptr;
    void* b = AllocBlk<void>(U(), n);
    if (!b) return ok = false, nullptr;
    std::memcpy(b, from, size_t(n));
    return b;
}

int MoveRec(void* base, int count, int size, int to, int from) {
    if (to <= 0 || to > count) to = count + 1;
    // The record already stands there, as the last one does when sent to the end.
    if (to == from || to == from + 1) return to;
    auto* b = static_cast<uint8_t*>(base);
    std::vector<uint8_t> moved(b + size_t(from - 1) * size, b + size_t(from) * size);
    std::memmove(b + size_t(from - 1) * size, b + size_t(from) * size, size_t(count - from) * size);
    // Moving 2 before 4 in A B C D E first closes the gap to A C D E, so the target is now place 3
    // and the result A C B D E. Moving 4 before 2 keeps place 2 and gives A D B C E.
    int place = from < to ? to - 1 : to; // 1-based place after the removal
    std::memmove(b + size_t(place) * size, b + size_t(place - 1) * size,
                 size_t(count - place) * size);
    std::memcpy(b + size_t(place - 1) * size, moved.data(), size_t(size));
    return to;
}

void PlainCaption(int n, const char* name, char* out) {
    int len = std::snprintf(out, 1001, "%d: ", n);
    if (name) U()->PtcToAnsi(out + len, name, 1000 - len);
}

} // namespace rptutil
