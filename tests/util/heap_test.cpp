#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tests/util/util_fixture.h"

#if defined(ZQ_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

class HeapTest : public UtilTest {
protected:
    bool IsLarge(void* h) {
        long size;
        int large = 0;
        for (void* b = mu.HeapWalk(1, &size, &large); b; b = mu.HeapWalk(0, &size, &large))
            if (b == h) return large != 0;
        ADD_FAILURE() << "block not in the walk";
        return false;
    }
    std::vector<void*> Walk() {
        std::vector<void*> v;
        for (void* b = mu.HeapWalk(1, nullptr, nullptr); b; b = mu.HeapWalk(0, nullptr, nullptr))
            v.push_back(b);
        return v;
    }
    // Writes over a guard, past what AddressSanitizer lets the program touch.
    static void Scribble(uint8_t* p, uint8_t v) {
#if defined(ZQ_ASAN)
        __asan_unpoison_memory_region(p, 1);
#endif
        *p = v;
    }
};

TEST_F(HeapTest, AllocArgumentsAndSizes) {
    void* h = nullptr;
    EXPECT_EQ(mu.ShoAlloc(&h, 0), nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    mu.ShoAlloc(&h, -1);
    EXPECT_EQ(Stack(), (Pairs{{0x2502, 0xD005}}));
    mu.ErrStat_Clear(3);
    mu.ShoAlloc(static_cast<void**>(nullptr), 4);
    EXPECT_EQ(Stack(), (Pairs{{0x2502, 0xD002}}));
    mu.ErrStat_Clear(3);

    uint8_t* p = nullptr;
    mu.ShoAlloc(&p, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
    EXPECT_EQ(mu.ShoSize(p), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], 0);

    uint8_t* keep = p;
    mu.ShoAlloc(&p, 16);
    EXPECT_EQ(Stack(), (Pairs{{0x2502, 0xD905}}));
    EXPECT_EQ(p, keep);
    mu.ErrStat_Clear(3);
    mu.ShoFree(&p);
    EXPECT_EQ(p, nullptr);

    void *s = nullptr, *l = nullptr;
    mu.ShoAlloc(&s, 15000);
    mu.ShoAlloc(&l, 15001);
    EXPECT_EQ(mu.ShoSize(s), 15000);
    EXPECT_EQ(mu.ShoSize(l), 15001);
    EXPECT_FALSE(IsLarge(s));
    EXPECT_TRUE(IsLarge(l));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l) % 8, 0u);
    mu.ShoFree(&s);
    mu.ShoFree(&l);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(HeapTest, ResizeLargeInPlaceAndIntoSmall) {
    uint8_t* h = nullptr;
    mu.ShoAlloc(&h, 20000);
    h[0] = 7;
    h[13999] = 9;
    uint8_t* first = h;
    mu.ShoReSize(&h, 16000); // saves less than 5000 bytes
    EXPECT_EQ(h, first);
    EXPECT_EQ(mu.ShoSize(h), 20000);
    mu.ShoReSize(&h, 14000);
    EXPECT_FALSE(IsLarge(h));
    EXPECT_EQ(mu.ShoSize(h), 14000);
    EXPECT_EQ(h[0], 7);
    EXPECT_EQ(h[13999], 9);
    mu.ShoReSize(&h, 40000); // small to large keeps the bytes, the rest zero
    EXPECT_TRUE(IsLarge(h));
    EXPECT_EQ(h[13999], 9);
    EXPECT_EQ(h[14000], 0);
    EXPECT_EQ(h[39999], 0);
    uint8_t* before = h;
    mu.ShoReSize(&h, 30000); // saves 10000: a new allocation
    EXPECT_EQ(mu.ShoSize(h), 30000);
    EXPECT_EQ(h[0], 7);
    (void)before;
    mu.ShoFree(&h);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    long sys = 0;
    int entries = -1;
    mu.HeapUsage(nullptr, nullptr, &sys, nullptr, &entries);
    EXPECT_EQ(entries, 1); // the small chunk stays; the large entries are gone
    // The large blocks given back (20000, 40000 and 30000 bytes) stay
    // mapped for reuse: held from the system with the chunk, in whole pages.
    EXPECT_EQ(sys, 32738 + 20480 + 40960 + 32768);
}

TEST_F(HeapTest, ALargeBlockGivenBackServesTheNextOfItsSpanZeroed) {
    long before = 0;
    mu.HeapUsage(nullptr, nullptr, &before, nullptr, nullptr);
    uint8_t* a = nullptr;
    mu.ShoAlloc(&a, 100000);
    std::memset(a, 0x5A, 100000);
    uint8_t* const at = a;
    mu.ShoFree(&a);
    // A block of another span does not take it; one of the same span does,
    // reading zero as a new one.
    uint8_t *other = nullptr, *b = nullptr;
    mu.ShoAlloc(&other, 200000);
    mu.ShoAlloc(&b, 99000);
    EXPECT_NE(other, at);
    ASSERT_EQ(b, at);
    EXPECT_EQ(mu.ShoSize(b), 99000);
    for (int i = 0; i < 99000; ++i)
        ASSERT_EQ(b[i], 0) << i;
    mu.ShoFree(&b);
    mu.ShoFree(&other);
    // Very large blocks are not kept.
    uint8_t* huge = nullptr;
    mu.ShoAlloc(&huge, 5 << 20);
    mu.ShoFree(&huge);
    long sys = 0;
    mu.HeapUsage(nullptr, nullptr, &sys, nullptr, nullptr);
    EXPECT_EQ(sys - before, 102400 + 200704);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(HeapTest, ResizeSmallInPlaceAndByMoving) {
    uint8_t *a = nullptr, *b = nullptr;
    mu.ShoAlloc(&a, 100);
    std::memset(a, 0xAB, 100);
    uint8_t* at = a;
    mu.ShoReSize(&a, 40); // shrink in place
    EXPECT_EQ(a, at);
    EXPECT_EQ(mu.ShoSize(a), 40);
    mu.ShoReSize(&a, 200); // grows into the free space after it
    EXPECT_EQ(a, at);
    EXPECT_EQ(a[39], 0xAB);
    EXPECT_EQ(a[40], 0);
    EXPECT_EQ(a[199], 0);
    mu.ShoAlloc(&b, 8); // b follows a: a can no longer grow in place
    std::memset(a, 0xCD, 200);
    mu.ShoReSize(&a, 400);
    EXPECT_NE(a, at);
    EXPECT_EQ(a[199], 0xCD);
    EXPECT_EQ(a[200], 0);
    EXPECT_EQ(a[399], 0);
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), 2);

    mu.ShoReSize(&a, 0);
    EXPECT_EQ(a, nullptr);
    mu.ShoReSize(&b, -1);
    EXPECT_EQ(b, nullptr); // the holder is cleared, the block is not freed
    EXPECT_EQ(Stack(), (Pairs{{0x2507, 0xD005}}));
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    void* n = nullptr;
    mu.ShoReSize(&n, 12); // a null holder value allocates
    EXPECT_EQ(mu.ShoSize(n), 12);
}

// A block cut down keeps its bytes up to the new size and reads zero after
// it, up to its whole size: writers store whole blocks.
TEST_F(HeapTest, ShrinkLeavesNothingAfterTheNewSize) {
    struct {
        int32_t from, to;
    } cases[] = {
        {12, 9},        // the same rounded size
        {100, 41},      // in place, the rest split off
        {20000, 16001}, // a large block kept (shrinks by less than 5000)
        {30000, 14001}, // large to small
        {40000, 20001}, // a new large allocation
    };
    for (auto& c : cases) {
        uint8_t* h = nullptr;
        mu.ShoAlloc(&h, c.from);
        std::memset(h, 0xAB, size_t(c.from));
        mu.ShoReSize(&h, c.to);
        ASSERT_NE(h, nullptr);
        int32_t size = mu.ShoSize(h);
        ASSERT_GE(size, c.to);
        int stale = 0;
        for (int32_t k = 0; k < size; ++k)
            stale += h[k] != (k < c.to ? 0xAB : 0);
        EXPECT_EQ(stale, 0) << c.from << " to " << c.to;
        mu.ShoFree(&h);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

// Records in blocks are packed to 4 bytes: the utility holder, a 4-byte
// word, then pointers that callers store through by address. Whatever the
// sizes before it, every small block puts those pointers on 8 bytes (a
// misaligned pointer store is an error under the sanitizer); a large block
// starts on 8 bytes.
TEST_F(HeapTest, RecordPointersAreAlignedInEveryBlock) {
    std::vector<void*> held;
    for (int32_t n = 20; n + 11 <= 15000; n += n < 84 ? 1 : 37) {
        void* h = nullptr;
        mu.ShoAlloc(&h, n);
        if (n % 3 == 0) mu.ShoReSize(&h, n / 3 + 20);
        if (n % 3 == 1) mu.ShoReSize(&h, n + 11);
        auto* field = reinterpret_cast<void**>(static_cast<uint8_t*>(h) + 12);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(field) % 8, 0u) << n;
        *field = h;
        if (n % 2) {
            held.push_back(h);
        } else {
            mu.ShoFree(&h);
        }
    }
    void* big = nullptr;
    mu.ShoAlloc(&big, 40000);
    *static_cast<void**>(big) = big;
    mu.ShoFree(&big);
    for (void*& h : held)
        mu.ShoFree(&h);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(HeapTest, FreeErrors) {
    void *a = nullptr, *other = nullptr;
    mu.ShoAlloc(&a, 16);
    other = a;
    mu.ShoFree(&a);
    mu.ShoFree(&other);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x2503, 0xD904}}));
    mu.ErrStat_Clear(3);

    int local[4];
    void* foreign = &local[1];
    mu.ShoFree(&foreign);
    EXPECT_EQ(foreign, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x2504, 0xD909}}));
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.ShoSize(&local[1]), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x2504, 0xD909}}));
    mu.ErrStat_Clear(3);

    uint8_t* b = nullptr;
    mu.ShoAlloc(&b, 8);
    Scribble(b + 8, 0x55); // the trailer
    uint8_t* keep = b;
    mu.ShoFree(&b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x2503, 0xD906}}));
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.ShoSize(keep), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x2506, 0xD906}}));
    mu.ErrStat_Clear(3);
    mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x250B, 0xD906}}));
}

TEST_F(HeapTest, WhilePendingFreeOnlyClearsTheHolder) {
    void* a = nullptr;
    mu.ShoAlloc(&a, 16);
    void* keep = a;
    mu._ErrStat_report(0x0101, 0x4242);
    EXPECT_EQ(mu.ShoSize(a), 0);
    mu.ShoFree(&a);
    EXPECT_EQ(a, nullptr);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.ShoSize(keep), 16); // still allocated
}

TEST_F(HeapTest, CopyMakesAnExactCopy) {
    uint8_t *src = nullptr, *dst = nullptr;
    mu.ShoAlloc(&src, 20);
    for (int i = 0; i < 20; ++i)
        src[i] = uint8_t(i + 1);
    mu.ShoAlloc(&dst, 100);
    mu.ShoCopy(&dst, src);
    EXPECT_EQ(mu.ShoSize(dst), 20);
    EXPECT_EQ(std::memcmp(dst, src, 20), 0);
    mu.ShoCopy(&dst, dst);
    EXPECT_EQ(Stack(), (Pairs{{0x250D, 0xD005}}));
    mu.ErrStat_Clear(3);
    mu.ShoCopy(&dst, nullptr);
    EXPECT_EQ(dst, nullptr);
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(HeapTest, NewChunkIsTriedFirstAndWalkFollowsTheTable) {
    EXPECT_EQ(mu.HeapWalk(1, nullptr, nullptr), nullptr);
    void *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    mu.ShoAlloc(&a, 15000);
    mu.ShoAlloc(&b, 15000);
    mu.ShoAlloc(&c, 15000); // does not fit: a second chunk, now entry 0
    mu.ShoAlloc(&d, 8);
    EXPECT_EQ(Walk(), (std::vector<void*>{c, d, a, b}));
    long small = 0, all = 0, sys = 0;
    int chunks = 0, entries = 0;
    EXPECT_EQ(mu.HeapUsage(&small, &all, &sys, &chunks, &entries), 4);
    EXPECT_EQ(small, 45008);
    EXPECT_EQ(all, 45008);
    EXPECT_EQ(sys, 2 * 32738);
    EXPECT_EQ(chunks, 2);
    EXPECT_EQ(entries, 2);
    void* big = nullptr;
    mu.ShoAlloc(&big, 50000); // large entries follow the chunks
    EXPECT_EQ(Walk().back(), big);
    mu.HeapUsage(&small, &all, &sys, &chunks, &entries);
    EXPECT_EQ(all, 95008);
    EXPECT_EQ(sys, 2 * 32738 + 50000);
    EXPECT_EQ(entries, 3);
}

// A handle is found through the entry found last while that entry still
// holds it: an entry added before it or removed moves the table, and a
// handle of another chunk, of a block given back or of no block at all is
// never taken for it.
TEST_F(HeapTest, HandlesAreFoundAgainAfterTheTableMoves) {
    uint8_t *a = nullptr, *b = nullptr, *c = nullptr, *big = nullptr, *big2 = nullptr;
    mu.ShoAlloc(&a, 15000);
    EXPECT_EQ(mu.ShoSize(a), 15000);
    mu.ShoAlloc(&b, 15000);
    mu.ShoAlloc(&c, 15000); // a second chunk, before the first in the table
    EXPECT_EQ(mu.ShoSize(a), 15000);
    EXPECT_EQ(mu.ShoSize(c), 15000);
    EXPECT_EQ(mu.ShoSize(b), 15000);
    mu.ShoAlloc(&big, 50000);
    mu.ShoAlloc(&big2, 60000);
    EXPECT_EQ(mu.ShoSize(big), 50000);
    EXPECT_EQ(mu.ShoSize(big2), 60000);
    uint8_t* const gone = big;
    mu.ShoFree(&big); // its entry goes; the one after it moves down
    EXPECT_EQ(mu.ShoSize(big2), 60000);
    EXPECT_EQ(mu.ShoSize(gone), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x2504, 0xD909}}));
    mu.ErrStat_Clear(3);
    // Inside a chunk's mapping but past its blocks (c is the first block of
    // its chunk, its header at byte 194), and not in the heap.
    EXPECT_EQ(mu.ShoSize(c), 15000);
    EXPECT_EQ(mu.ShoSize(c - 196 + 32740), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x2504, 0xD909}}));
    mu.ErrStat_Clear(3);
    int local = 0;
    EXPECT_EQ(mu.ShoSize(&local), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x2504, 0xD909}}));
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.ShoSize(big2 + 8), 0); // a large block is found by its handle alone
    EXPECT_EQ(Stack(), (Pairs{{0x2504, 0xD909}}));
    mu.ErrStat_Clear(3);
    for (uint8_t** p : {&a, &b, &c, &big2})
        mu.ShoFree(p);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(HeapTest, FreeNeighboursMergeWhenFreed) {
    // 5000 + 5000 + 6000 words leave a tail of 254 words.
    void *x1 = nullptr, *x2 = nullptr, *x3 = nullptr, *y = nullptr, *z = nullptr;
    mu.ShoAlloc(&x1, 10000);
    mu.ShoAlloc(&x2, 10000);
    mu.ShoAlloc(&x3, 12000);
    void* at = x1;
    mu.ShoFree(&x1);
    mu.ShoFree(&x2);
    mu.ShoAlloc(&y, 14000); // fits only in x1 and x2 merged
    EXPECT_EQ(y, at);
    int entries = 0;
    mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, &entries);
    EXPECT_EQ(entries, 1);
    mu.ShoAlloc(&z, 700); // too large for the tail: the rest of the merged block
    // 14000 bytes, 4 pad bytes, the trailer and the next header.
    EXPECT_EQ(static_cast<uint8_t*>(z), static_cast<uint8_t*>(y) + 14008);
    // Freed in any order, the blocks and the tail become one free block.
    mu.ShoFree(&z);
    mu.ShoFree(&x3);
    mu.ShoFree(&y);
    int chunk = 0;
    uint8_t* pos = nullptr;
    int blocks = 0;
    while (mu.NextHeap(&chunk, &pos))
        ++blocks;
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(HeapTest, InsertBaseMvIn20PutsTheUtilityPointerFirst) {
    uint8_t* h = nullptr;
    mu.ShoAlloc(&h, 8);
    for (int i = 0; i < 8; ++i)
        h[i] = uint8_t(0x10 + i);
    mu.InsertBaseMvIn20(reinterpret_cast<void**>(&h));
    ASSERT_EQ(mu.ShoSize(h), int32_t(8 + sizeof(P_MORVELL_UTIL)));
    MORVELL_UTIL* stored;
    std::memcpy(&stored, h, sizeof stored);
    EXPECT_EQ(stored, &mu);
    EXPECT_EQ(h[sizeof(P_MORVELL_UTIL)], 0x10);
    EXPECT_EQ(h[sizeof(P_MORVELL_UTIL) + 7], 0x17);
}

TEST_F(HeapTest, ManyBlocksSurviveRandomTraffic) {
    std::vector<uint8_t*> slots(3000, nullptr);
    std::vector<int> sizes(3000, 0);
    uint32_t r = 12345;
    auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 8); };
    for (int op = 0; op < 40000; ++op) {
        int i = int(next() % slots.size());
        int n = int(next() % 2000) + 8;
        if (next() % 50 == 0) n += 20000;
        if (slots[i] && next() % 2) {
            for (int k = 0; k < sizes[i]; ++k)
                ASSERT_EQ(slots[i][k], uint8_t(i)) << op;
            mu.ShoFree(&slots[i]);
            sizes[i] = 0;
            continue;
        }
        mu.ShoReSize(&slots[i], n);
        ASSERT_NE(slots[i], nullptr);
        int keep = sizes[i] < n ? sizes[i] : n;
        for (int k = 0; k < keep; ++k)
            ASSERT_EQ(slots[i][k], uint8_t(i)) << op;
        std::memset(slots[i], uint8_t(i), size_t(n));
        sizes[i] = n;
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    int live = 0;
    for (auto* p : slots)
        live += p != nullptr;
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), live);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

__attribute__((no_sanitize("address"))) uint16_t PeekWord(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Random traffic of the program's sizes: after every step the chunks are
// laid out as the heap promises (every block sound, its data 4 bytes past
// a multiple of 8 as the records need, sizes the
// rounded requests, no two free blocks side by side), the contents are
// intact, and the memory held stays close to the live bytes.
TEST_F(HeapTest, LayoutStaysCoalescedAndTight) {
    constexpr int kSlots = 3000;
    std::vector<uint8_t*> slots(kSlots, nullptr);
    std::vector<int32_t> sizes(kSlots, 0);
    uint32_t r = 2024;
    auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 8); };
    // Block contents as they must be: slot s's own byte, then zeros.
    std::vector<std::vector<uint8_t>> fill(256, std::vector<uint8_t>(15000));
    for (int v = 0; v < 256; ++v)
        std::memset(fill[size_t(v)].data(), v, 15000);
    auto intact = [&](int s) {
        return std::memcmp(slots[size_t(s)], fill[size_t(s % 256)].data(),
                           size_t(sizes[size_t(s)])) == 0;
    };
    auto checkLayout = [&] {
        int chunk = 0, lastChunk = -1;
        uint8_t* pos = nullptr;
        bool lastFree = false;
        long inUse = 0;
        while (mu.NextHeap(&chunk, &pos)) {
            if (mu.m_pShoChunks[chunk].wCtl & 0x8000) {
                ++inUse;
                lastChunk = -1;
                continue;
            }
            uint16_t hdr = PeekWord(pos);
            bool free = !(hdr & 0x4000);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(pos + 2) % 8, 4u);
            ASSERT_FALSE(free && lastFree && chunk == lastChunk) << "free blocks side by side";
            inUse += !free;
            lastFree = free;
            lastChunk = chunk;
        }
        ASSERT_EQ(mu.ErrStat_HowMany(), 0);
        long live = 0;
        for (auto* p : slots)
            live += p != nullptr;
        ASSERT_EQ(inUse, live);
    };
    // The program's typical sizes first, then with some of up to 15000 bytes.
    long live = 0, held = 0;
    for (int op = 0; op < 300000; ++op) {
        if (op == 150000) mu.HeapUsage(&live, nullptr, &held, nullptr, nullptr);
        int s = int(next() % kSlots);
        int32_t n =
            op < 150000 || next() % 20 ? int32_t(next() % 1993) + 8 : int32_t(next() % 15000) + 1;
        uint8_t*& h = slots[size_t(s)];
        if (h && next() % 2) {
            ASSERT_TRUE(intact(s)) << op;
            mu.ShoFree(&h);
            sizes[size_t(s)] = 0;
        } else {
            if (h) {
                ASSERT_TRUE(intact(s)) << op;
            }
            int32_t keep = sizes[size_t(s)] < n ? sizes[size_t(s)] : n;
            mu.ShoReSize(&h, n);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(mu.ShoSize(h), (n + 3) & ~3) << op;
            ASSERT_EQ(std::memcmp(h, fill[size_t(s % 256)].data(), size_t(keep)), 0) << op;
            ASSERT_EQ(std::memcmp(h + keep, fill[0].data(), size_t(((n + 3) & ~3) - keep)), 0)
                << op;
            std::memset(h, uint8_t(s), size_t(n));
            sizes[size_t(s)] = n;
        }
        if (op % 20000 == 0) {
            ASSERT_NO_FATAL_FAILURE(checkLayout()) << op;
        }
    }
    ASSERT_NO_FATAL_FAILURE(checkLayout());
    EXPECT_LT(double(held), 1.35 * double(live));
}

#if defined(ZQ_ASAN)
TEST_F(HeapTest, SanitizerCatchesUseAfterFreeAndOverrun) {
    uint8_t* p = nullptr;
    mu.ShoAlloc(&p, 24);
    uint8_t* kept = p;
    EXPECT_DEATH(kept[24] = 1, "use-after-poison");
    mu.ShoFree(&p);
    EXPECT_DEATH((void)*(volatile uint8_t*)kept, "use-after-poison");
}
#endif

} // namespace

namespace {

// Whatever a block went through, a small block's size is its last request
// rounded up to 4: files and clipboard data write that size.
TEST_F(HeapTest, SizeIsTheRoundedRequestAfterAnyHistory) {
    std::vector<std::pair<void*, int32_t>> live(400, {nullptr, 0});
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int step = 0; step < 200000; step++) {
        auto& [h, n] = live[next() % live.size()];
        const uint32_t r = next();
        const int32_t want = int32_t(1 + r % ((r >> 20) & 1 ? 64 : 2000));
        const int op = int(next() % 3);
        const int32_t had = h ? mu.ShoSize(h) : -1;
        switch (op) {
        case 0:
            mu.ShoFree(&h);
            n = 0;
            break;
        case 1:
            if (!h) {
                ASSERT_NE(mu.ShoAlloc(&h, want), nullptr);
                n = want;
            }
            break;
        default:
            ASSERT_NE(mu.ShoReSize(&h, want), nullptr);
            n = want;
            break;
        }
        if (h) {
            ASSERT_EQ(mu.ShoSize(h), (n + 3) & ~3)
                << "step " << step << " op " << op << " from " << had << " to " << want;
        }
    }
    for (auto& [h, n] : live)
        mu.ShoFree(&h);
}

} // namespace
