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
    EXPECT_EQ(sys, 32738);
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

// Blocks hold pointers: whatever the sizes before it, every block's data is
// 8-aligned (a misaligned pointer store is an error under the sanitizer).
TEST_F(HeapTest, EveryBlockIsAlignedForPointers) {
    struct Node {
        Node* next;
        double d;
    };
    std::vector<void*> held;
    for (int32_t n = 1; n <= 15004; n += n < 64 ? 1 : 37) {
        void* h = nullptr;
        mu.ShoAlloc(&h, n);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(h) % 8, 0u) << n;
        if (n >= int32_t(sizeof(Node))) static_cast<Node*>(h)->next = static_cast<Node*>(h);
        if (n % 3 == 0) mu.ShoReSize(&h, n / 3 + 1);
        if (n % 3 == 1) mu.ShoReSize(&h, n + 11);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(h) % 8, 0u) << n;
        if (n % 2) {
            held.push_back(h);
        } else {
            mu.ShoFree(&h);
        }
    }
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

TEST_F(HeapTest, FreeNeighboursMergeWhenAnAllocationNeedsThem) {
    // 5000 + 5000 + 6000 words leave a tail of 350 words.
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
    mu.ShoAlloc(&z, 700); // the rest of the merged block, where the rover now is
    // 14000 bytes, 4 pad bytes, the trailer and the next header.
    EXPECT_EQ(static_cast<uint8_t*>(z), static_cast<uint8_t*>(y) + 14008);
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

// The plain algorithm over a model of the chunk table, word by word: the
// heap must make the same choices (entry, word position, rover, merged flag)
// and leave the same block layout, whatever it does to find them faster.
class PlainHeap {
public:
    struct Chunk {
        uint16_t ctl;
        std::vector<uint16_t> w;
    };
    std::vector<Chunk> t;

    static uint16_t Trailer(uint16_t h) { return uint16_t(~((h << 1) | (h >> 15))); }
    static int Size(const Chunk& c, int w) { return c.w[size_t(w)] & 0x3FFF; }
    // Data and pad words: every block's data starts on 8 bytes.
    static int Span(int size) { return size | 2; }
    static int Span(const Chunk& c, int w) { return Span(Size(c, w)); }
    static bool Free(const Chunk& c, int w) { return !(c.w[size_t(w)] & 0x4000); }
    static void Set(Chunk& c, int w, int size, bool use) {
        uint16_t h = uint16_t(size | (use ? 0x4000 : 0));
        c.w[size_t(w)] = h;
        c.w[size_t(w + 1 + size)] = Trailer(h);
        c.w[size_t(w + 1 + Span(size))] = Trailer(h);
    }
    static bool Fits(const Chunk& c, int want) {
        int r = c.ctl & 0x3FFF;
        return r < kEnd && Free(c, r) && Size(c, r) >= Span(want);
    }
    static void Merge(Chunk& c, int want) {
        if (c.ctl & 0x4000) return;
        int largest = kEnd, largestSize = -1;
        for (int w = kFirst; w != kEnd; w += 2 + Span(c, w)) {
            if (!Free(c, w)) continue;
            int s = Size(c, w);
            for (int n = w + 2 + s; n != kEnd && Free(c, n); n = w + 2 + s) {
                s += Size(c, n) + 2;
                Set(c, w, s, false);
            }
            if (s >= Span(want)) {
                c.ctl = uint16_t((c.ctl & ~0x3FFF) | w);
                return;
            }
            if (s > largestSize) largestSize = s, largest = w;
        }
        c.ctl = uint16_t(largest | 0x4000);
    }
    // Returns (entry, header word) of the new block.
    std::pair<int, int> Alloc(int want) {
        for (size_t i = 0;; ++i) {
            if (i == t.size()) {
                Chunk c{uint16_t(kFirst | 0x4000), std::vector<uint16_t>(kEnd + 1, 0)};
                Set(c, kFirst, 16362, false);
                t.insert(t.begin(), c);
                i = 0;
            }
            Chunk& c = t[i];
            if (!Fits(c, want)) {
                Merge(c, want);
                if (!Fits(c, want)) continue;
            }
            int w = c.ctl & 0x3FFF, s = Size(c, w);
            if (s >= Span(want) + 2) Set(c, w + 2 + Span(want), s - Span(want) - 2, false);
            Set(c, w, want, true);
            c.ctl = uint16_t(w + 2 + Span(want));
            return {int(i), w};
        }
    }
    void FreeAt(int i, int w) {
        t[size_t(i)].ctl &= ~0x4000;
        Set(t[size_t(i)], w, Span(t[size_t(i)], w), false);
    }
    std::pair<int, int> Resize(int i, int w, int n) {
        Chunk& c = t[size_t(i)];
        int want = ((n + 3) & ~3) / 2, size = Span(c, w), rover = c.ctl & 0x3FFF;
        int span = Span(want);
        if (span > size) {
            for (int nw = w + 2 + size; nw < kEnd && Free(c, nw); nw = w + 2 + size) {
                if (nw == rover) rover = nw + 2 + Size(c, nw);
                size += Size(c, nw) + 2;
                Set(c, w, size, true);
            }
            c.ctl = uint16_t(rover);
        }
        int next = w + 2 + size;
        bool nextFree = next < kEnd && Free(c, next);
        if (size >= span + 2 || (size > span && nextFree)) {
            int fw = w + 2 + span;
            int fs = size - span - 2 + (nextFree ? Size(c, next) + 2 : 0);
            if ((nextFree && rover == next) || rover >= kEnd) rover = fw;
            Set(c, fw, fs, false);
            size = span;
            c.ctl = uint16_t(rover);
        }
        if (size >= span) {
            Set(c, w, want, true);
            return {i, w};
        }
        size_t before = t.size();
        std::pair<int, int> nb = Alloc(want);
        FreeAt(i + int(t.size() - before), w);
        return nb;
    }
    static constexpr int kEnd = 16367;
    static constexpr int kFirst = 3;
};

__attribute__((no_sanitize("address"))) uint16_t PeekWord(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

TEST_F(HeapTest, ChoicesAndLayoutMatchThePlainAlgorithm) {
    PlainHeap plain;
    constexpr int kSlots = 3000;
    std::vector<uint8_t*> slots(kSlots, nullptr);
    std::vector<std::pair<int, int>> at(kSlots);
    uint32_t r = 2024;
    auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 8); };
    // Entry and header word of a small handle of the real heap.
    auto where = [&](const uint8_t* h) {
        for (int i = 0; i < mu.m_nShoChunks; ++i) {
            const uint8_t* m = mu.m_pShoChunks[i].pMem;
            if (h >= m && h < m + 32738) return std::make_pair(i, int(h - m) / 2 - 1);
        }
        return std::make_pair(-1, -1);
    };
    auto sameLayout = [&] {
        ASSERT_EQ(size_t(mu.m_nShoChunks), plain.t.size());
        for (size_t i = 0; i < plain.t.size(); ++i) {
            const PlainHeap::Chunk& c = plain.t[i];
            ASSERT_EQ(mu.m_pShoChunks[i].wCtl, c.ctl) << i;
            const uint8_t* m = mu.m_pShoChunks[i].pMem;
            for (int w = PlainHeap::kFirst; w != PlainHeap::kEnd; w += 2 + PlainHeap::Span(c, w)) {
                ASSERT_EQ(PeekWord(m + 2 * w), c.w[size_t(w)]) << i << " " << w;
                int t = w + 1 + PlainHeap::Span(c, w);
                ASSERT_EQ(PeekWord(m + 2 * t), c.w[size_t(t)]) << i << " " << t;
            }
        }
    };
    for (int op = 0; op < 300000; ++op) {
        int s = int(next() % kSlots);
        int n = next() % 20 ? int(next() % 1993) + 8 : int(next() % 15000) + 1;
        int entries = mu.m_nShoChunks;
        if (!slots[size_t(s)]) {
            mu.ShoAlloc(&slots[size_t(s)], n);
            at[size_t(s)] = plain.Alloc(((n + 3) & ~3) / 2);
        } else if (next() % 2) {
            mu.ShoFree(&slots[size_t(s)]);
            plain.FreeAt(at[size_t(s)].first, at[size_t(s)].second);
        } else {
            mu.ShoReSize(&slots[size_t(s)], n);
            at[size_t(s)] = plain.Resize(at[size_t(s)].first, at[size_t(s)].second, n);
        }
        if (mu.m_nShoChunks != entries) // a new chunk moved the others up
            for (size_t k = 0; k < at.size(); ++k)
                if (slots[k] && int(k) != s) ++at[k].first;
        if (slots[size_t(s)]) {
            ASSERT_EQ(where(slots[size_t(s)]), at[size_t(s)]) << op;
        }
        if (op % 20000 == 0) {
            ASSERT_NO_FATAL_FAILURE(sameLayout()) << op;
        }
    }
    ASSERT_NO_FATAL_FAILURE(sameLayout());
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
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
