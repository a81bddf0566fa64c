/*
 * Adjusts stored item numbers, and arrays with one bit per item, after an item is inserted,
 * deleted or moved. A move takes item a to just before the item that was b. Both renumbering
 * functions apply the same mapping, so a reference and its bit stay in step. The bit queries read
 * the same layout, and one of them lets the array version stop early when no bit is set.
 */
#include "util/renum.h"

#include <cstring>

#include "util/morvell_util.h"
#include "util/vc_internal.h"

namespace {

constexpr uint16_t kSrcRenumberBA = 0x020C;

inline bool GetBit(const unsigned char* bits, int k) {
    return bits[(k - 1) >> 3] >> ((k - 1) & 7) & 1;
}

// A bit array bounded by its block: bits past the block read clear and are
// not written.
struct BitSpan {
    unsigned char* p;
    int bytes;
    bool Get(int k) const { return (k - 1) >> 3 < bytes && GetBit(p, k); }
    void Set(int k, bool v) const {
        if ((k - 1) >> 3 >= bytes) return;
        unsigned char m = static_cast<unsigned char>(1u << ((k - 1) & 7));
        if (v)
            p[(k - 1) >> 3] |= m;
        else
            p[(k - 1) >> 3] &= static_cast<unsigned char>(~m);
    }
};

} // namespace

void RenumberAnItem(short* ref, int a, int b, int* changed) {
    if (!ref || a == b) return;
    int c = *ref, r = c;
    if (c < 1) return;
    if (a == 0) {
        if (c >= b) r = c + 1;
    } else if (b == 0) {
        if (c > a)
            r = c - 1;
        else if (c == a)
            r = 0;
    } else if (a < b) {
        // For the move (2, 5), items 3 and 4 become 2 and 3, item 2 becomes 4, and 5 stays.
        if (c > a && c < b)
            r = c - 1;
        else if (c == a)
            r = b - 1;
    } else {
        if (c >= b && c < a)
            r = c + 1;
        else if (c == a)
            r = b;
    }
    if (r != c) {
        *ref = short(r);
        // The flag is only set here, not cleared, so one flag can gather the changes over many
        // references.
        if (changed) *changed = 1;
    }
}

void RenumberAnItemBA(unsigned char** holder, int n, int a, int b, int* changed) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcRenumberBA) || a == b) return;
    if (!holder) {
        u->_ErrStat_report(kSrcRenumberBA, MVERR_NULL_HOLDER);
        return;
    }
    unsigned char* block = vc::LoadPtr(holder);
    if (n < 0 || (n == 0 && b != 0) || (n > 0 && !block)) {
        u->_ErrStat_report(kSrcRenumberBA, MVERR_RANGE);
        return;
    }
    if (!block) return;
    if (changed) *changed = 1;
    if (n == 0) {
        u->ShoFree(holder);
        return;
    }
    int prev = n;
    if (a == 0) {
        prev = n - 1;
        // One more item may need one more byte. The resize may move the block, so the pointer is
        // taken anew.
        block = static_cast<unsigned char*>(u->ShoReSize(holder, (n + 7) / 8));
        if (!block || vc::Pending(u)) return;
    } else if (b == 0) {
        prev = n + 1;
    }
    int bytes = u->ShoSize(block);
    if (bytes < (n + 7) / 8) {
        u->_ErrStat_report(kSrcRenumberBA, MVERR_DATA);
        return;
    }
    BitSpan bits{block, bytes};
    if (AreAllBits(block, prev < bytes * 8 ? prev : bytes * 8, 0)) return;
    if (a == 0) {
        // Runs from the top down so that each bit is copied before its place is overwritten; the
        // deletion below runs upwards for the same reason.
        for (int k = prev; k >= b; --k)
            bits.Set(k + 1, bits.Get(k));
        bits.Set(b, false);
    } else if (b == 0) {
        for (int k = a + 1; k <= prev; ++k)
            bits.Set(k - 1, bits.Get(k));
        bits.Set(prev, false);
    } else {
        bool kept = bits.Get(a);
        if (a < b) {
            for (int k = a + 1; k <= b - 1; ++k)
                bits.Set(k - 1, bits.Get(k));
            bits.Set(b - 1, kept);
        } else {
            for (int k = a - 1; k >= b; --k)
                bits.Set(k + 1, bits.Get(k));
            bits.Set(b, kept);
        }
    }
}

int BitsAreEqual(const unsigned char* x, const unsigned char* y, int n) {
    if (n <= 0) return 1;
    // A null array stands for one with all bits clear.
    if (!x) return AreAllBits(y, n, 0);
    if (!y) return AreAllBits(x, n, 0);
    int whole = n / 8, rest = n % 8;
    if (std::memcmp(x, y, size_t(whole)) != 0) return 0;
    // With n = 11, one whole byte is compared and then the low 3 bits under mask 0x07, so bits
    // past n do not count.
    unsigned char mask = static_cast<unsigned char>((1u << rest) - 1);
    return !rest || ((x[whole] ^ y[whole]) & mask) == 0;
}

int AreAllBits(const unsigned char* bits, int n, int value) {
    if (n <= 0) return 1;
    if (!bits) return !value;
    for (int k = 1; k <= n; ++k)
        if (GetBit(bits, k) != (value != 0)) return 0;
    return 1;
}

int CountBits(const unsigned char* bits, int n, int value) {
    if (!bits || n <= 0 || (value != 0 && value != 1)) return 0;
    int count = 0;
    for (int k = 1; k <= n; ++k)
        count += GetBit(bits, k) == (value == 1);
    return count;
}
