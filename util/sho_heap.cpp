// The sized heap: small blocks carved out of 32738-byte chunks with a
// next-fit rover per chunk and lazy merging, large blocks with a system
// allocation each.
//
// Small chunk layout, in 16-bit words from the chunk's start: words 0-2
// unused, blocks from word 3, the end word (0) at word 16367 (byte 32734),
// word 16368 unused. A block is a header word (bits 0-13 data size in words,
// always even; bit 14 in use; bit 15 clear), the data, and a trailer word
// NOT(rotl1(header)). Blocks hold pointers, so every block's data starts on
// a multiple of 8 bytes: a block spans a multiple of 4 words, its data area
// being its size with bit 1 set (Span). A block in use whose size is a
// multiple of 4 words has 2 pad words after its data, the first of them a
// copy of the trailer; a free block's size is always its span. The size is
// what ShoSize gives: a block is never larger than its request rounded up
// to 4 bytes, and data written with its block's size reads back the same
// size (files store that size). A new chunk's free block has 16362 words.
// A handle is the address of the data, a multiple of 8 from the chunk's start.
//
// Large block: an allocation of n + 12 bytes: n (32-bit), the low 32 bits of
// the allocation's address, the n data bytes, NOT n (32-bit). The handle is
// the allocation + 8.
//
// Besides the table the heap keeps private structures (SHO_INDEX): the
// entries sorted by address, so that a handle finds its chunk without a walk
// of the table; a max-index over the table positions of what each entry can
// offer an allocation (see EntryKey), so that the allocation finds the first
// entry in table order that may serve it without visiting the others; and a
// bit for each chunk not merged, so that the chunks an allocation passes
// over get the full merge a visit would have given them (MergeSkipped).
// Each chunk keeps the bookkeeping of its free blocks after its data (SIDE).
// All of it only speeds up; the order of visits, the choices and the block
// layout are those of the plain walk over the table.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/vmem.h"
#include "util/morvell_util.h"
#include "util/vc_internal.h"

#if defined(ZQ_ASAN)
#include <sanitizer/asan_interface.h>
// Guard words lie in poisoned memory: the heap's own accessors skip the
// checks; callers touching a free block or a guard are caught.
#define SHO_NO_ASAN __attribute__((no_sanitize("address")))
#define SHO_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SHO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SHO_NO_ASAN
#define SHO_POISON(p, n) ((void)(p), (void)(n))
#define SHO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr int kEndWord = 16367;
constexpr int32_t kChunkBytes = 32738;
// A chunk's mapping: the chunk, then (from byte 32768) what lets a merge
// skip what it need not look at (SIDE). Every header lies at an odd word
// (word 1, then even sizes + 2), so bit b of a map stands for word 2b + 1.
// The free map has a bit at each free block's header; the run map a bit at
// each free block that may be followed by another free block (a superset of
// the real ones: a bit is set whenever such a pair is made and cleared when
// the block stops being free or its run is coalesced). Below the first run
// bit every free block stands alone, so a merge there coalesces nothing and
// is a search. The maps are cut into 128 groups of 64 bits; for each group a
// leaf holds its largest free block plus 1 (0: none), with the largest of
// each 16 leaves and of all of them above, so that the first free block of
// at least n words from a given word on is found without visiting the
// smaller ones.
constexpr int kMapBits = 8192;
constexpr int kGroups = kMapBits / 64;
constexpr size_t kSideAt = 32768;
constexpr size_t kChunkSpan = 32768 + 4096;
constexpr int kNewFreeWords = 16362;
constexpr int kFirstWord = 3; // the first block's header
constexpr int32_t kSmallMax = 15000;
constexpr int kTableMax = 2000;
constexpr int kMaxBlocks = 16368;
constexpr int32_t kLargeKeep = 5000; // a large block shrinks only by this much or more
constexpr int kLeaves = 2048;

constexpr uint16_t kCtlRover = 0x3FFF;
constexpr uint16_t kCtlMerged = 0x4000;
constexpr uint16_t kCtlLarge = 0x8000;
constexpr uint16_t kHdrSize = 0x3FFF;
constexpr uint16_t kHdrInUse = 0x4000;
constexpr uint16_t kHdrBad = 0x8000;

constexpr uint16_t kSrcAllocSmall = 0x2501;
constexpr uint16_t kSrcAlloc = 0x2502;
constexpr uint16_t kSrcFree = 0x2503;
constexpr uint16_t kSrcLocate = 0x2504;
constexpr uint16_t kSrcSize = 0x2506;
constexpr uint16_t kSrcResize = 0x2507;
constexpr uint16_t kSrcResizeIn = 0x2508;
constexpr uint16_t kSrcMerge = 0x250A;
constexpr uint16_t kSrcNext = 0x250B;
constexpr uint16_t kSrcCopy = 0x250D;

constexpr int32_t kKeyNone = -1;      // empty or large entry: never serves
constexpr int32_t kKeyVisit = 0x7FFF; // not merged: must be visited

// Walk position of HeapWalk, shared by all callers.
int g_walkChunk = 0;
uint8_t* g_walkPos = nullptr;
bool g_walkDone = true;

// Max-indexes over N 16-bit leaves (N a multiple of 16, at most 4096): the
// leaves, the largest of each 16 leaves (level 1) and the largest of each 16
// level-1 values (level 2). The first leaf of at least v from a given leaf
// on takes at most three 16-wide comparisons down and three up, and setting
// a leaf two 16-wide maxima; a pad of level 1 stays 0.
template <int N> struct MaxIndex {
    static constexpr int kN1 = N / 16;
    static constexpr int kN2 = (kN1 + 15) / 16;
    int16_t l0[N];
    int16_t l1[kN1 < 16 ? 16 : kN1];
    int16_t l2[16];
};

// Bit k set when p[k] >= v, for k from 0 to 15.
SHO_NO_ASAN inline unsigned AtLeast16(const int16_t* p, int v) {
#if defined(__SSE2__)
    __m128i t = _mm_set1_epi16(int16_t(v - 1));
    __m128i a = _mm_cmpgt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), t);
    __m128i b = _mm_cmpgt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), t);
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
#else
    unsigned m = 0;
    for (int k = 0; k < 16; ++k)
        m |= unsigned(p[k] >= v) << k;
    return m;
#endif
}

SHO_NO_ASAN inline int16_t Max16(const int16_t* p) {
#if defined(__SSE2__)
    __m128i m = _mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
    m = _mm_max_epi16(m, _mm_srli_epi32(m, 16));
    return int16_t(_mm_cvtsi128_si32(m));
#else
    int16_t m = p[0];
    for (int k = 1; k < 16; ++k)
        m = p[k] > m ? p[k] : m;
    return m;
#endif
}

// The largest of p[0..15] with p[k] taken as v, read before p[k] is
// written: a wide read right after a narrow write of the same bytes would
// wait for the write.
SHO_NO_ASAN inline int16_t Max16With(const int16_t* p, int k, int16_t v) {
#if defined(__SSE2__)
    __m128i sel = _mm_set1_epi16(int16_t(k));
    __m128i vv = _mm_set1_epi16(v);
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    __m128i ma = _mm_cmpeq_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), sel);
    __m128i mb = _mm_cmpeq_epi16(_mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15), sel);
    a = _mm_or_si128(_mm_and_si128(ma, vv), _mm_andnot_si128(ma, a));
    b = _mm_or_si128(_mm_and_si128(mb, vv), _mm_andnot_si128(mb, b));
    __m128i m = _mm_max_epi16(a, b);
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
    m = _mm_max_epi16(m, _mm_srli_epi32(m, 16));
    return int16_t(_mm_cvtsi128_si32(m));
#else
    int16_t m = v;
    for (int j = 0; j < 16; ++j)
        m = j != k && p[j] > m ? p[j] : m;
    return m;
#endif
}

template <int N> SHO_NO_ASAN void IndexSet(MaxIndex<N>* x, int i, int16_t v) {
    if (x->l0[i] == v) return;
    int j = i >> 4;
    // Both maxima are written whether they changed or not: cheaper than a
    // branch that goes either way.
    int16_t m1 = Max16With(&x->l0[j * 16], i & 15, v);
    int16_t m2 = Max16With(&x->l1[(j >> 4) * 16], j & 15, m1);
    x->l0[i] = v;
    x->l1[j] = m1;
    x->l2[j >> 4] = m2;
}

// Recomputes both levels from the leaves.
template <int N> void IndexRebuild(MaxIndex<N>* x) {
    for (int j = 0; j < MaxIndex<N>::kN1; ++j)
        x->l1[j] = Max16(&x->l0[j * 16]);
    for (int k = 0; k < MaxIndex<N>::kN2; ++k)
        x->l2[k] = Max16(&x->l1[k * 16]);
}

// The first leaf at or after from that is at least v, or N.
template <int N> SHO_NO_ASAN int IndexFirst(const MaxIndex<N>* x, int from, int v) {
    constexpr int kN1 = MaxIndex<N>::kN1, kN2 = MaxIndex<N>::kN2;
    if (from >= N) return N;
    int b = from >> 4;
    if (unsigned m = AtLeast16(&x->l0[b * 16], v) & (0xFFFFu << (from & 15)))
        return b * 16 + __builtin_ctz(m);
    int j = b + 1; // the level-1 value to look at next
    if (j >= kN1) return N;
    int c = j >> 4;
    unsigned m1 = AtLeast16(&x->l1[c * 16], v) & (0xFFFFu << (j & 15));
    if (kN1 < 16) m1 &= (1u << kN1) - 1;
    if (!m1) {
        int k = c + 1;
        if (k >= kN2) return N;
        unsigned m2 = AtLeast16(x->l2, v) & (0xFFFFu << k) & ((1u << kN2) - 1);
        if (!m2) return N;
        c = __builtin_ctz(m2);
        m1 = AtLeast16(&x->l1[c * 16], v);
    }
    j = c * 16 + __builtin_ctz(m1);
    return j * 16 + __builtin_ctz(AtLeast16(&x->l0[j * 16], v));
}

} // namespace

struct SHO_INDEX {
    // Entries sorted by memory address: base and table index.
    uintptr_t base[kTableMax];
    int16_t idx[kTableMax];
    int n;
    // EntryKey of each table position.
    MaxIndex<kLeaves> keys;
    // A bit for each table position that holds a small chunk not merged.
    uint64_t unmerged[kLeaves / 64];
};

namespace {

// ---- Words and blocks of a small chunk ----

SHO_NO_ASAN inline uint16_t Word(const uint8_t* mem, int w) {
    uint16_t v;
    __builtin_memcpy(&v, mem + 2 * w, 2);
    return v;
}
SHO_NO_ASAN inline void SetWord(uint8_t* mem, int w, uint16_t v) {
    __builtin_memcpy(mem + 2 * w, &v, 2);
}

inline uint16_t TrailerOf(uint16_t hdr) {
    return uint16_t(~((hdr << 1) | (hdr >> 15)));
}

inline int SizeOf(uint16_t hdr) {
    return hdr & kHdrSize;
}

// The words from a block's data to its trailer: its size, or its size + 2
// (pad) when that is a multiple of 4, so that the next block's data is
// 8-aligned as well.
inline int Span(uint16_t hdr) {
    return SizeOf(hdr) | 2;
}
inline int SpanOf(int size) {
    return size | 2;
}

// Laid out so that an operation on one block touches few cache lines: the
// first line holds what every operation reads, a group's two map words lie
// side by side.
struct SIDE {
    int16_t sum[16];  // the largest leaf of each 16 (8 in use, the rest 0)
    int16_t top;      // the largest leaf
    int16_t firstTop; // header word of the first of the largest free blocks (0: none)
    int16_t pad[6];
    uint64_t runSum[2]; // a bit for each group with a run bit
    int16_t leaf[kGroups];
    struct {
        uint64_t free, run;
    } map[kGroups];
};
static_assert(sizeof(SIDE) == 64 + 2 * kGroups + 16 * kGroups);
static_assert(kSideAt + sizeof(SIDE) <= kChunkSpan);

inline SIDE* Side(uint8_t* mem) {
    return reinterpret_cast<SIDE*>(mem + kSideAt);
}
inline int16_t& FirstTop(uint8_t* mem) {
    return Side(mem)->firstTop;
}

inline bool FreeBit(uint8_t* mem, int b) {
    return Side(mem)->map[b >> 6].free >> (b & 63) & 1;
}
inline void SetRunBit(uint8_t* mem, int b) {
    SIDE* s = Side(mem);
    int g = b >> 6;
    s->map[g].run |= uint64_t(1) << (b & 63);
    s->runSum[g >> 6] |= uint64_t(1) << (g & 63);
}
inline void ClearRunBit(uint8_t* mem, int b) {
    SIDE* s = Side(mem);
    int g = b >> 6;
    s->map[g].run &= ~(uint64_t(1) << (b & 63));
    if (!s->map[g].run) s->runSum[g >> 6] &= ~(uint64_t(1) << (g & 63));
}
// The first run bit at or after b, or kMapBits.
inline int RunNext(uint8_t* mem, int b) {
    if (b >= kMapBits) return kMapBits;
    SIDE* s = Side(mem);
    int g = b >> 6;
    uint64_t bits = s->map[g].run & (~uint64_t(0) << (b & 63));
    if (bits) return g * 64 + __builtin_ctzll(bits);
    for (int j = (g + 1) >> 6; j < kGroups / 64; ++j) {
        uint64_t sum = s->runSum[j];
        if (j == (g + 1) >> 6) sum &= ~uint64_t(0) << ((g + 1) & 63);
        if (sum) {
            int gg = j * 64 + __builtin_ctzll(sum);
            return gg * 64 + __builtin_ctzll(s->map[gg].run);
        }
    }
    return kMapBits;
}

// Sets group g's leaf and the maxima above it.
inline void LeafSet(uint8_t* mem, int g, int16_t v) {
    SIDE* s = Side(mem);
    if (s->leaf[g] == v) return;
    int16_t m1 = Max16With(&s->leaf[g & ~15], g & 15, v);
    int16_t top = Max16With(s->sum, g >> 4, m1);
    s->leaf[g] = v;
    s->sum[g >> 4] = m1;
    s->top = top;
}

// The first group at or after g whose leaf is at least v, or kGroups.
SHO_NO_ASAN inline int TreeFirst(uint8_t* mem, int g, int v) {
    if (g >= kGroups) return kGroups;
    SIDE* s = Side(mem);
    if (unsigned m = AtLeast16(&s->leaf[g & ~15], v) & (0xFFFFu << (g & 15)))
        return (g & ~15) + __builtin_ctz(m);
    int j = (g >> 4) + 1;
    unsigned m1 = AtLeast16(s->sum, v) & (0xFFFFu << j) & ((1u << (kGroups / 16)) - 1);
    if (!m1) return kGroups;
    j = __builtin_ctz(m1);
    return j * 16 + __builtin_ctz(AtLeast16(&s->leaf[j * 16], v));
}
inline int BitOf(int w) {
    return w >> 1;
}
inline int WordAt(int b) {
    return 2 * b + 1;
}
inline bool IsMapped(uint8_t* mem, int w) {
    return FreeBit(mem, BitOf(w));
}
inline bool HasRuns(uint8_t* mem) {
    return (Side(mem)->runSum[0] | Side(mem)->runSum[1]) != 0;
}

// Recomputes group g's leaf and the maxima above it.
void GroupUpdate(uint8_t* mem, int g) {
    int best = 0;
    for (uint64_t bits = Side(mem)->map[g].free; bits; bits &= bits - 1) {
        int s = SizeOf(Word(mem, WordAt(g * 64 + __builtin_ctzll(bits)))) + 1;
        if (s > best) best = s;
    }
    LeafSet(mem, g, int16_t(best));
}

// The size of the chunk's largest free block, 0 when it has none.
inline int LargestFree(uint8_t* mem) {
    int top = Side(mem)->top;
    return top ? top - 1 : 0;
}

// The first of the chunk's largest free blocks, or 0, from the maps.
int FindFirstLargest(uint8_t* mem) {
    int top = Side(mem)->top;
    if (!top) return 0;
    int g = TreeFirst(mem, 0, top);
    uint64_t bits = Side(mem)->map[g].free;
    // The group's only free block is its largest.
    if (!(bits & (bits - 1))) return WordAt(g * 64 + __builtin_ctzll(bits));
    for (; bits; bits &= bits - 1) {
        int w = WordAt(g * 64 + __builtin_ctzll(bits));
        if (SizeOf(Word(mem, w)) + 1 == top) return w;
    }
    return 0;
}

// The first of the chunk's largest free blocks, or kEndWord, as kept.
inline int FirstLargest(uint8_t* mem) {
    int w = FirstTop(mem);
    return w ? w : kEndWord;
}

// MapFree marks the block at w (header written) free in the maps, Unmap
// takes out one that stops being a free block of its own (header still as
// it was). A free block only grows while it stays free, so marking one free
// raises its group's leaf; only the largest block of a group leaving makes
// the group's leaf be recomputed.
inline void MapFree(uint8_t* mem, int w, int size) {
    SIDE* s = Side(mem);
    int b = BitOf(w), g = b >> 6;
    int16_t v = int16_t(size + 1);
    s->map[g].free |= uint64_t(1) << (b & 63);
    bool first = (v > s->top) | ((v == s->top) & (w < s->firstTop));
    s->firstTop = first ? int16_t(w) : s->firstTop;
    if (s->leaf[g] < v) LeafSet(mem, g, v);
}
inline void Unmap(uint8_t* mem, int w) {
    SIDE* s = Side(mem);
    int b = BitOf(w), g = b >> 6;
    uint64_t bit = uint64_t(1) << (b & 63);
    int16_t v = int16_t(SizeOf(Word(mem, w)) + 1);
    if (!(s->map[g].free & bit)) return;
    s->map[g].free &= ~bit;
    if (s->map[g].run & bit) ClearRunBit(mem, b);
    if (v >= s->leaf[g]) GroupUpdate(mem, g);
    if (s->firstTop == w) s->firstTop = int16_t(FindFirstLargest(mem));
}

// The first free block of at least want words with its header at or after
// word from and before word end, or kEndWord.
int FirstFit(uint8_t* mem, int from, int end, int want) {
    int b = BitOf(from);
    if (b >= kMapBits) return kEndWord;
    int g = b >> 6;
    SIDE* s = Side(mem);
    for (int pass = 0; pass < 2; ++pass) {
        uint64_t all = s->map[g].free;
        uint64_t bits = pass ? all : all & (~uint64_t(0) << (b & 63));
        // A group's only free block has the group's leaf for its size.
        if (bits && !(all & (all - 1))) {
            int w = WordAt(g * 64 + __builtin_ctzll(bits));
            if (w >= end) return kEndWord;
            if (s->leaf[g] > want) return w;
            bits = 0;
        }
        for (; bits; bits &= bits - 1) {
            int w = WordAt(g * 64 + __builtin_ctzll(bits));
            if (w >= end) return kEndWord;
            if (SizeOf(Word(mem, w)) >= want) return w;
        }
        if (pass) break;
        g = TreeFirst(mem, g + 1, want + 1);
        if (g >= kGroups) return kEndWord;
    }
    return kEndWord;
}

// Writes header and trailer of the block at word w.
// A block put in use leaves the maps while its header still tells its size.
// The size of a free block is its span; a block in use gets its pad's
// guard word.
inline void SetBlock(uint8_t* mem, int w, int size, bool inUse) {
    uint16_t hdr = uint16_t(size | (inUse ? kHdrInUse : 0));
    if (inUse) Unmap(mem, w);
    SetWord(mem, w, hdr);
    SetWord(mem, w + 1 + SpanOf(size), TrailerOf(hdr));
    if (SpanOf(size) != size) SetWord(mem, w + 1 + size, TrailerOf(hdr));
    if (!inUse) MapFree(mem, w, size);
}

// The block at w lies inside the chunk and its guards match.
inline bool Sound(const uint8_t* mem, int w) {
    if (w < 1 || w >= kEndWord) return false;
    uint16_t hdr = Word(mem, w);
    if (hdr & kHdrBad) return false;
    if (w + 2 + Span(hdr) > kEndWord) return false;
    if (Span(hdr) != SizeOf(hdr) && Word(mem, w + 1 + SizeOf(hdr)) != TrailerOf(hdr)) return false;
    return Word(mem, w + 1 + Span(hdr)) == TrailerOf(hdr);
}

inline bool IsFree(const uint8_t* mem, int w) {
    return !(Word(mem, w) & kHdrInUse);
}

// After a free block was made at w: a free block next to another one is
// the start of a run.
// A block cut off the end of one in use has only the next to look at.
void NoteFree(uint8_t* mem, int w, bool afterInUse = false) {
    int next = w + 2 + SizeOf(Word(mem, w));
    if (next < kEndWord && IsMapped(mem, next)) SetRunBit(mem, BitOf(w));
    if (w > kFirstWord && !afterInUse) {
        uint16_t t = uint16_t(~Word(mem, w - 1));
        uint16_t prev = uint16_t((t >> 1) | (t << 15)); // the previous block's header
        int pw = w - 2 - Span(prev);
        if (!(prev & kHdrInUse) && pw >= kFirstWord && IsMapped(mem, pw)) SetRunBit(mem, BitOf(pw));
    }
}

inline uint8_t* DataOf(uint8_t* mem, int w) {
    return mem + 2 * w + 2;
}

// ASan view: the data of blocks in use is addressable, the rest of a chunk
// is not. A block's part of the view runs from its data to the next block's
// data, both on 8-byte granules.
inline void MarkUsed(uint8_t* mem, int w, int size) {
    SHO_UNPOISON(DataOf(mem, w), size_t(size) * 2);
    SHO_POISON(DataOf(mem, w) + 2 * size, size_t(SpanOf(size) - size) * 2 + 4);
}
inline void MarkFree(uint8_t* mem, int w, int size) {
    SHO_POISON(DataOf(mem, w), size_t(size) * 2 + 4);
}

// ---- Large blocks ----

SHO_NO_ASAN inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}
SHO_NO_ASAN inline void Store32(uint8_t* p, uint32_t v) {
    __builtin_memcpy(p, &v, 4);
}

inline int32_t LargeLen(const uint8_t* alloc) {
    return int32_t(Load32(alloc));
}
inline bool LargeSound(const uint8_t* alloc) {
    int32_t n = LargeLen(alloc);
    return n > 0 && Load32(alloc + 8 + n) == ~uint32_t(n);
}

// The pages a large block of n bytes takes.
size_t LargeSpan(int32_t n) {
    size_t page = pbase::VmPageSize();
    return (size_t(n) + 12 + page - 1) / page * page;
}

uint8_t* NewLarge(int32_t n) {
    uint8_t* a = static_cast<uint8_t*>(pbase::VmAlloc(size_t(n) + 12));
    if (!a) return nullptr;
    Store32(a, uint32_t(n));
    Store32(a + 4, uint32_t(reinterpret_cast<uintptr_t>(a)));
    Store32(a + 8 + n, ~uint32_t(n));
    SHO_POISON(a, 8);
    SHO_POISON(a + 8 + n, LargeSpan(n) - size_t(n) - 8);
    return a;
}

bool ReleaseLarge(uint8_t* alloc) {
    int32_t n = LargeLen(alloc);
    SHO_UNPOISON(alloc, LargeSpan(n));
    return pbase::VmFree(alloc, size_t(n) + 12);
}

// ---- The heap proper, over one utility object ----

class Heap {
public:
    explicit Heap(MORVELL_UTIL* u) : u_(u), t_(u->m_pShoChunks), x_(u->m_pShoIndex) {}

    int Count() const { return u_->m_nShoChunks; }
    _SHO_CHUNK& E(int i) { return t_[i]; }
    static bool IsLarge(const _SHO_CHUNK& e) { return e.wCtl & kCtlLarge; }

    // The entry holding a handle, or -1 after reporting (0x2504, 0xD909).
    int Locate(const void* h) {
        uintptr_t a = reinterpret_cast<uintptr_t>(h);
        // lo becomes the number of bases at or below a; the steps depend
        // only on the count, the choices are conditional moves.
        int lo = 0;
        if (int len = x_->n) {
            const uintptr_t* p = x_->base;
            while (len > 1) {
                int half = len / 2;
                p = p[half] <= a ? p + half : p;
                len -= half;
            }
            lo = int(p - x_->base) + (*p <= a);
        }
        if (lo > 0) {
            int i = x_->idx[lo - 1];
            uintptr_t b = x_->base[lo - 1];
            if (IsLarge(t_[i]) ? a == b + 8 : a < b + kChunkBytes) return i;
        }
        u_->_ErrStat_report(kSrcLocate, MVERR_SHO_FOREIGN);
        return -1;
    }

    // Word position of a small handle in its chunk, or -1 when the handle
    // cannot be a block's data address.
    static int WordOf(const _SHO_CHUNK& e, const void* h) {
        ptrdiff_t off = static_cast<const uint8_t*>(h) - e.pMem;
        if (off < 2 * kFirstWord + 2 || (off & 7) || off >= 2 * kEndWord) return -1;
        return int(off / 2 - 1);
    }

    void SetCtl(int i, uint16_t ctl) {
        t_[i].wCtl = ctl;
        NoteMerged(i);
        SetKey(i, EntryKey(i));
    }
    void NoteMerged(int i) {
        uint64_t bit = uint64_t(1) << (i & 63);
        if (IsLarge(t_[i]) || (t_[i].wCtl & kCtlMerged))
            x_->unmerged[i >> 6] &= ~bit;
        else
            x_->unmerged[i >> 6] |= bit;
    }
    void MergeSkipped(int from, int upto);
    void ShiftUnmerged(bool up, int i);

    void* AllocSmall(int want, bool zero, uint16_t* err);
    bool Take(int i, int w, int want, bool zero, uint8_t** data);
    uint16_t Merge(int i, int want);
    bool AddChunk();
    int AddLarge(uint8_t* alloc);
    void RemoveEntry(int i);
    void FreeSmall(int i, int w, uint16_t src);
    void* ResizeInPlace(int i, void* h, int32_t n);
    int32_t SizeNoTest(const void* h, bool* large);
    int32_t SizeAt(int i, const void* h, bool* large);
    void RebuildKeys(int upto);
    void IndexInsert(uintptr_t base, int i);
    void IndexErase(uintptr_t base);

private:
    // What entry i can offer an allocation: a chunk not merged whose free
    // blocks may have free neighbours kKeyVisit (only a merge tells); any
    // other small chunk the size of its largest free block (0: none), others
    // kKeyNone. A merged chunk's rover is at its largest free block: every
    // change of a block clears the flag. A chunk not merged without free
    // neighbours is what a merge would leave it: an allocation that does not
    // fit there would merge it fully, and that is done without a visit (see
    // MergeSkipped).
    int32_t EntryKey(int i) {
        if (i >= Count()) return kKeyNone;
        const _SHO_CHUNK& e = t_[i];
        if (IsLarge(e)) return kKeyNone;
        if (!(e.wCtl & kCtlMerged) && HasRuns(e.pMem)) return kKeyVisit;
        return LargestFree(e.pMem);
    }
    void SetKey(int i, int32_t key) { IndexSet(&x_->keys, i, int16_t(key)); }

public:
    // The first table position at or after from whose key is at least want.
    int FindFirst(int from, int32_t want) const {
        int i = IndexFirst(&x_->keys, from, want);
        return i < kLeaves ? i : -1;
    }

private:
    MORVELL_UTIL* u_;
    _SHO_CHUNK* t_;
    SHO_INDEX* x_;
};

// Recomputes the leaves of table positions below upto (those from upto on
// are kKeyNone already) and the nodes above them.
void Heap::RebuildKeys(int upto) {
    for (int i = 0; i < upto; ++i)
        x_->keys.l0[i] = int16_t(EntryKey(i));
    IndexRebuild(&x_->keys);
}

void Heap::IndexInsert(uintptr_t base, int i) {
    int k = x_->n;
    while (k > 0 && x_->base[k - 1] > base) {
        x_->base[k] = x_->base[k - 1];
        x_->idx[k] = x_->idx[k - 1];
        --k;
    }
    x_->base[k] = base;
    x_->idx[k] = int16_t(i);
    ++x_->n;
}

void Heap::IndexErase(uintptr_t base) {
    int k = 0;
    while (k < x_->n && x_->base[k] != base)
        ++k;
    if (k == x_->n) return;
    std::memmove(&x_->base[k], &x_->base[k + 1], sizeof(uintptr_t) * size_t(x_->n - k - 1));
    std::memmove(&x_->idx[k], &x_->idx[k + 1], sizeof(int16_t) * size_t(x_->n - k - 1));
    --x_->n;
}

// A new chunk goes to entry 0; the others move up by one.
bool Heap::AddChunk() {
    int n = Count();
    if (n >= kTableMax) return false;
    uint8_t* mem = static_cast<uint8_t*>(pbase::VmAlloc(kChunkSpan));
    if (!mem) return false;
    SHO_POISON(mem, kChunkBytes);
    SetBlock(mem, kFirstWord, kNewFreeWords, false);
    std::memmove(&t_[1], &t_[0], sizeof(_SHO_CHUNK) * size_t(n));
    t_[0] = {uint16_t(kFirstWord | kCtlMerged), 0, mem};
    ++u_->m_nShoChunks;
    for (int k = 0; k < x_->n; ++k)
        ++x_->idx[k];
    IndexInsert(reinterpret_cast<uintptr_t>(mem), 0);
    // The keys move up with their entries.
    std::memmove(&x_->keys.l0[1], &x_->keys.l0[0], sizeof(int16_t) * size_t(n));
    x_->keys.l0[0] = int16_t(EntryKey(0));
    IndexRebuild(&x_->keys);
    ShiftUnmerged(true, 0);
    return true;
}

// A large block's entry goes after the others.
int Heap::AddLarge(uint8_t* alloc) {
    int i = Count();
    t_[i] = {uint16_t(kCtlLarge | kCtlMerged), 0, alloc};
    ++u_->m_nShoChunks;
    IndexInsert(reinterpret_cast<uintptr_t>(alloc), i);
    SetKey(i, kKeyNone);
    return i;
}

void Heap::RemoveEntry(int i) {
    int n = Count();
    IndexErase(reinterpret_cast<uintptr_t>(t_[i].pMem));
    std::memmove(&t_[i], &t_[i + 1], sizeof(_SHO_CHUNK) * size_t(n - i - 1));
    t_[n - 1] = {0, 0, nullptr};
    --u_->m_nShoChunks;
    for (int k = 0; k < x_->n; ++k)
        if (x_->idx[k] > i) --x_->idx[k];
    std::memmove(&x_->keys.l0[i], &x_->keys.l0[i + 1], sizeof(int16_t) * size_t(n - i - 1));
    x_->keys.l0[n - 1] = kKeyNone;
    IndexRebuild(&x_->keys);
    ShiftUnmerged(false, i);
}

// Takes the free block at w of entry i for want words.
bool Heap::Take(int i, int w, int want, bool zero, uint8_t** data) {
    uint8_t* mem = t_[i].pMem;
    if (!Sound(mem, w)) {
        u_->_ErrStat_report(kSrcAllocSmall, MVERR_SHO_DAMAGED_ALLOC);
        return false;
    }
    int size = SizeOf(Word(mem, w));
    int span = SpanOf(want);
    if (size >= span + 2) {
        // The rest first: while w is still mapped, the group's leaf of the
        // rest's group rarely changes twice.
        SetBlock(mem, w + 2 + span, size - span - 2, false);
        NoteFree(mem, w + 2 + span, true);
    }
    SetBlock(mem, w, want, true);
    SetCtl(i, uint16_t(((w + 2 + span) & kCtlRover) | (t_[i].wCtl & kCtlLarge)));
    MarkUsed(mem, w, want);
    if (zero) std::memset(DataOf(mem, w), 0, size_t(want) * 2);
    *data = DataOf(mem, w);
    return true;
}

// Merges the free neighbours of chunk i (asked for want words): returns 0
// or the damage code, reported with source 0x250A. Between two runs the free
// blocks stand alone: there the merge is a search for the first one that is
// large enough; each run is coalesced in address order, its blocks' guards
// checked, until a large enough block is found.
uint16_t Heap::Merge(int i, int want) {
    _SHO_CHUNK& e = t_[i];
    if (e.wCtl & kCtlMerged) return 0;
    uint8_t* mem = e.pMem;
    // The first free block large enough as the blocks stand; coalescing a run
    // before it leaves it where it is.
    int fit = FirstFit(mem, kFirstWord, kEndWord, want);
    for (int pos = kFirstWord;;) {
        int rb = RunNext(mem, BitOf(pos));
        int run = rb < kMapBits ? WordAt(rb) : kEndWord;
        int w = fit < run ? fit : kEndWord;
        if (w != kEndWord) {
            if (!Sound(mem, w) || !IsFree(mem, w)) {
                u_->_ErrStat_report(kSrcMerge, MVERR_SHO_DAMAGED);
                return MVERR_SHO_DAMAGED;
            }
            SetCtl(i, uint16_t((e.wCtl & ~kCtlRover) | w));
            return 0;
        }
        if (run == kEndWord) break;
        w = run;
        if (!Sound(mem, w) || !IsFree(mem, w)) {
            u_->_ErrStat_report(kSrcMerge, MVERR_SHO_DAMAGED);
            return MVERR_SHO_DAMAGED;
        }
        int size = SizeOf(Word(mem, w));
        for (int nw = w + 2 + size; nw != kEndWord && IsFree(mem, nw); nw = w + 2 + size) {
            if (!Sound(mem, nw)) {
                u_->_ErrStat_report(kSrcMerge, MVERR_SHO_DAMAGED);
                return MVERR_SHO_DAMAGED;
            }
            Unmap(mem, nw);
            size += SizeOf(Word(mem, nw)) + 2;
            SetBlock(mem, w, size, false);
        }
        ClearRunBit(mem, BitOf(w));
        if (size >= want) {
            SetCtl(i, uint16_t((e.wCtl & ~kCtlRover) | w));
            return 0;
        }
        pos = w + 2 + size;
    }
    // Fully merged: the rover goes to the first of the largest free blocks.
    SetCtl(i, uint16_t((e.wCtl & ~kCtlRover) | FirstLargest(mem) | kCtlMerged));
    return 0;
}

// The allocation passed over the entries from to upto: each chunk among
// them not merged has no free neighbours and no free block large enough, so
// a visit would have merged it fully. Its key stays what it was.
void Heap::MergeSkipped(int from, int upto) {
    if (from >= upto) return;
    int k0 = from >> 6, k1 = (upto - 1) >> 6;
    for (int k = k0; k <= k1; ++k) {
        uint64_t bits = x_->unmerged[k];
        if (k == k0) bits &= ~uint64_t(0) << (from & 63);
        if (k == k1) bits &= ~uint64_t(0) >> (63 - ((upto - 1) & 63));
        x_->unmerged[k] &= ~bits;
        for (; bits; bits &= bits - 1) {
            _SHO_CHUNK& e = t_[k * 64 + __builtin_ctzll(bits)];
            e.wCtl = uint16_t((e.wCtl & ~kCtlRover) | FirstLargest(e.pMem) | kCtlMerged);
        }
    }
}

// The entries moved up by one from position 0 on (a chunk was put first),
// or down by one above position i (entry i was removed).
void Heap::ShiftUnmerged(bool up, int i) {
    uint64_t* m = x_->unmerged;
    constexpr int kWords = kLeaves / 64;
    if (up) {
        for (int k = kWords - 1; k >= 0; --k)
            m[k] = (m[k] << 1) | (k ? m[k - 1] >> 63 : 0);
        return;
    }
    for (int k = i >> 6; k < kWords; ++k) {
        uint64_t down = (m[k] >> 1) | (k + 1 < kWords ? m[k + 1] << 63 : 0);
        uint64_t keep = k == i >> 6 ? (uint64_t(1) << (i & 63)) - 1 : 0;
        m[k] = (m[k] & keep) | (down & ~keep);
    }
}

// Allocates a small block of want words (even, at most 7500). On failure
// returns null with *err the cause: out of memory, or a damage code that
// has been reported.
void* Heap::AllocSmall(int want, bool zero, uint16_t* err) {
    uint8_t* data = nullptr;
    int span = SpanOf(want);
    for (int from = 0;;) {
        int i = FindFirst(from, span);
        if (i < 0 || i >= Count()) i = Count();
        MergeSkipped(from, i);
        if (i == Count()) {
            if (!AddChunk()) {
                *err = MVERR_NO_MEMORY;
                return nullptr;
            }
            i = 0;
        }
        _SHO_CHUNK& e = t_[i];
        int r = e.wCtl & kCtlRover;
        bool fits =
            r >= kFirstWord && r < kEndWord && IsFree(e.pMem, r) && SizeOf(Word(e.pMem, r)) >= span;
        if (!fits && !(e.wCtl & kCtlMerged)) {
            if (uint16_t d = Merge(i, span)) {
                u_->_ErrStat_report(kSrcAllocSmall, d);
                *err = d;
                return nullptr;
            }
            r = e.wCtl & kCtlRover;
            fits = r < kEndWord && IsFree(e.pMem, r) && SizeOf(Word(e.pMem, r)) >= span;
        }
        if (fits) {
            if (!Take(i, r, want, zero, &data)) {
                *err = MVERR_SHO_DAMAGED_ALLOC;
                return nullptr;
            }
            return data;
        }
        from = i + 1;
    }
}

// Frees the small block at w of entry i; no pending-error test.
void Heap::FreeSmall(int i, int w, uint16_t src) {
    t_[i].wCtl &= ~kCtlMerged;
    NoteMerged(i);
    uint8_t* mem = t_[i].pMem;
    if (w < 1 || w >= kEndWord || !Sound(mem, w)) {
        u_->_ErrStat_report(src, MVERR_SHO_DAMAGED);
    } else if (!(Word(mem, w) & kHdrInUse)) {
        u_->_ErrStat_report(src, MVERR_SHO_NOT_IN_USE);
    } else {
        int size = Span(Word(mem, w));
        SetBlock(mem, w, size, false);
        MarkFree(mem, w, size);
        NoteFree(mem, w);
    }
    SetKey(i, EntryKey(i));
}

int32_t Heap::SizeNoTest(const void* h, bool* large) {
    *large = false;
    if (!h) return 0;
    int i = Locate(h);
    return i < 0 ? 0 : SizeAt(i, h, large);
}

int32_t Heap::SizeAt(int i, const void* h, bool* large) {
    *large = false;
    if (IsLarge(t_[i])) {
        *large = true;
        return LargeLen(t_[i].pMem);
    }
    int w = WordOf(t_[i], h);
    if (w < 0 || !Sound(t_[i].pMem, w)) {
        u_->_ErrStat_report(kSrcSize, MVERR_SHO_DAMAGED);
        return 0;
    }
    return SizeOf(Word(t_[i].pMem, w)) * 2;
}

// Resizes the small block h of entry i to n bytes (at most 15000); returns
// the block's handle, or null after a failure (the block is unchanged). The
// contents are kept up to the smaller of n and the old size; every byte of
// the block after that reads zero, so that a block cut down to a shorter
// text holds no stale bytes after it that a writer of the whole block
// would store.
void* Heap::ResizeInPlace(int i, void* h, int32_t n) {
    uint8_t* mem = t_[i].pMem;
    int w = WordOf(t_[i], h);
    if (w < 0 || !Sound(mem, w)) {
        u_->_ErrStat_report(kSrcResizeIn, MVERR_SHO_DAMAGED);
        return nullptr;
    }
    if (!(Word(mem, w) & kHdrInUse)) {
        u_->_ErrStat_report(kSrcResizeIn, MVERR_SHO_NOT_IN_USE);
        return nullptr;
    }
    int want = ((n + 3) & ~3) / 2;
    int wantSpan = SpanOf(want);
    int oldBytes = SizeOf(Word(mem, w)) * 2;
    int size = Span(Word(mem, w));
    int rover = t_[i].wCtl & kCtlRover;
    if (wantSpan > size) {
        for (int nw = w + 2 + size; nw < kEndWord && IsFree(mem, nw); nw = w + 2 + size) {
            if (!Sound(mem, nw)) {
                u_->_ErrStat_report(kSrcResizeIn, MVERR_SHO_DAMAGED);
                return nullptr;
            }
            int fsize = SizeOf(Word(mem, nw));
            Unmap(mem, nw);
            if (nw == rover) rover = nw + 2 + fsize;
            size += fsize + 2;
            SetBlock(mem, w, size, true);
        }
        SetCtl(i, uint16_t(((t_[i].wCtl & ~(kCtlRover | kCtlMerged))) | (rover & kCtlRover)));
        MarkUsed(mem, w, size);
    }
    int next = w + 2 + size;
    bool nextFree = next < kEndWord && IsFree(mem, next);
    if (nextFree && !Sound(mem, next)) {
        u_->_ErrStat_report(kSrcResizeIn, MVERR_SHO_DAMAGED);
        return nullptr;
    }
    if (size >= wantSpan + 2 || (size > wantSpan && nextFree)) {
        int fw = w + 2 + wantSpan;
        int fsize = size - wantSpan - 2 + (nextFree ? SizeOf(Word(mem, next)) + 2 : 0);
        if ((nextFree && rover == next) || rover >= kEndWord) rover = fw;
        if (nextFree) Unmap(mem, next);
        SetBlock(mem, w, wantSpan, true);
        SetBlock(mem, fw, fsize, false);
        NoteFree(mem, fw, true);
        MarkFree(mem, fw, fsize);
        size = wantSpan;
        SetCtl(i, uint16_t((t_[i].wCtl & ~(kCtlRover | kCtlMerged)) | (rover & kCtlRover)));
    }
    uint8_t* data = DataOf(mem, w);
    if (size < wantSpan) {
        uint16_t err = 0;
        int entries = Count();
        uint8_t* nd = static_cast<uint8_t*>(AllocSmall(want, false, &err));
        if (!nd) {
            if (err == MVERR_NO_MEMORY) u_->_ErrStat_report(kSrcResize, MVERR_NO_MEMORY);
            return nullptr;
        }
        std::memcpy(nd, data, size_t(oldBytes));
        // A new chunk, if one was added, moved this block's entry up.
        FreeSmall(i + Count() - entries, w, kSrcResizeIn);
        data = nd;
    } else {
        SetBlock(mem, w, want, true);
        MarkUsed(mem, w, want);
    }
    int keep = n < oldBytes ? n : oldBytes;
    std::memset(data + keep, 0, size_t(want * 2 - keep));
    return data;
}

} // namespace

int32_t vc::BlockSize(MORVELL_UTIL* u, const void* block) {
    bool large;
    return Heap(u).SizeNoTest(block, &large);
}

// ---- Start and end ----

bool ShoHeap_Start(MORVELL_UTIL* u) {
    u->m_pShoChunks = static_cast<_SHO_CHUNK*>(pbase::VmAlloc(sizeof(_SHO_CHUNK) * kTableMax));
    u->m_pShoIndex = static_cast<SHO_INDEX*>(pbase::VmAlloc(sizeof(SHO_INDEX)));
    u->m_nShoChunks = 0;
    if (!u->m_pShoChunks || !u->m_pShoIndex) {
        pbase::VmFree(u->m_pShoChunks, sizeof(_SHO_CHUNK) * kTableMax);
        pbase::VmFree(u->m_pShoIndex, sizeof(SHO_INDEX));
        u->m_pShoChunks = nullptr;
        u->m_pShoIndex = nullptr;
        return false;
    }
    Heap(u).RebuildKeys(kLeaves);
    g_walkDone = true;
    return true;
}

void ShoHeap_End(MORVELL_UTIL* u) {
    if (!u->m_pShoChunks) return;
    for (int i = 0; i < u->m_nShoChunks; ++i) {
        _SHO_CHUNK& e = u->m_pShoChunks[i];
        if (e.wCtl & kCtlLarge) {
            ReleaseLarge(e.pMem);
        } else {
            SHO_UNPOISON(e.pMem, kChunkBytes);
            pbase::VmFree(e.pMem, kChunkSpan);
        }
    }
    pbase::VmFree(u->m_pShoChunks, sizeof(_SHO_CHUNK) * kTableMax);
    pbase::VmFree(u->m_pShoIndex, sizeof(SHO_INDEX));
    u->m_pShoChunks = nullptr;
    u->m_pShoIndex = nullptr;
    u->m_nShoChunks = 0;
    g_walkDone = true;
}

// ---- Members ----

void* MORVELL_UTIL::ShoAlloc(void** holder, int32_t n) {
    if (!holder) {
        _ErrStat_report(kSrcAlloc, MVERR_NULL_HOLDER);
        return nullptr;
    }
    void* old = vc::LoadPtr(holder);
    if (old) {
        _ErrStat_report(kSrcAlloc, MVERR_SHO_HOLDER_FULL);
        return old;
    }
    if (n < 0) {
        _ErrStat_report(kSrcAlloc, MVERR_RANGE);
        return nullptr;
    }
    if (n == 0) return nullptr;
    Heap heap(this);
    void* h = nullptr;
    if (n <= kSmallMax) {
        uint16_t err = 0;
        h = heap.AllocSmall(((n + 3) & ~3) / 2, true, &err);
        if (!h) _ErrStat_report(kSrcAlloc, err);
    } else {
        uint8_t* a = heap.Count() < kTableMax ? NewLarge(n) : nullptr;
        if (a) {
            heap.AddLarge(a);
            h = a + 8;
        } else {
            _ErrStat_report(kSrcAlloc, MVERR_NO_MEMORY);
        }
    }
    vc::StorePtr(holder, h);
    return h;
}

void MORVELL_UTIL::ShoFree(void** holder) {
    if (!holder) {
        _ErrStat_report(kSrcFree, MVERR_NULL_HOLDER);
        return;
    }
    void* h = vc::LoadPtr(holder);
    vc::StorePtr<void>(holder, nullptr);
    if (!h) return;
    Heap heap(this);
    int i = heap.Locate(h);
    if (vc::Pending(this)) return;
    _SHO_CHUNK& e = heap.E(i);
    if (Heap::IsLarge(e)) {
        if (!LargeSound(e.pMem)) {
            _ErrStat_report(kSrcFree, MVERR_SHO_DAMAGED);
            return;
        }
        if (!ReleaseLarge(e.pMem)) {
            _ErrStat_report(kSrcFree, MVERR_SHO_RELEASE);
            return;
        }
        heap.RemoveEntry(i);
        return;
    }
    heap.FreeSmall(i, Heap::WordOf(e, h), kSrcFree);
}

int32_t MORVELL_UTIL::ShoSize(const void* block) {
    if (!block) return 0;
    Heap heap(this);
    int i = heap.Locate(block);
    if (i < 0 || vc::Pending(this)) return 0;
    bool large;
    int32_t n = heap.SizeAt(i, block, &large);
    return vc::Pending(this) ? 0 : n;
}

void* MORVELL_UTIL::ShoReSize(void** holder, int32_t n) {
    if (!holder) {
        _ErrStat_report(kSrcResize, MVERR_NULL_HOLDER);
        return nullptr;
    }
    if (n < 0) {
        _ErrStat_report(kSrcResize, MVERR_RANGE);
        vc::StorePtr<void>(holder, nullptr);
        return nullptr;
    }
    if (n == 0) {
        ShoFree(holder);
        return nullptr;
    }
    void* h = vc::LoadPtr(holder);
    if (!h) return ShoAlloc(holder, n);
    Heap heap(this);
    int i = heap.Locate(h);
    if (i < 0) return h;
    bool large = Heap::IsLarge(heap.E(i));
    if (!large && n <= kSmallMax) {
        void* nh = heap.ResizeInPlace(i, h, n);
        if (nh) vc::StorePtr(holder, nh);
        return vc::LoadPtr(holder);
    }
    if (large && n > kSmallMax) {
        uint8_t* old = heap.E(i).pMem;
        int32_t oldLen = LargeLen(old);
        if (n <= oldLen && oldLen - n < kLargeKeep) {
            // The block stays; what lies after the new size reads zero.
            std::memset(old + 8 + n, 0, size_t(oldLen - n));
            return h;
        }
        uint8_t* a = NewLarge(n);
        if (!a) {
            _ErrStat_report(kSrcResize, MVERR_NO_MEMORY);
            vc::StorePtr<void>(holder, nullptr);
            return nullptr;
        }
        std::memcpy(a + 8, old + 8, size_t(n < oldLen ? n : oldLen));
        heap.IndexErase(reinterpret_cast<uintptr_t>(old));
        heap.E(i).pMem = a;
        heap.IndexInsert(reinterpret_cast<uintptr_t>(a), i);
        vc::StorePtr<void>(holder, a + 8);
        if (!ReleaseLarge(old)) {
            _ErrStat_report(kSrcResize, MVERR_RELEASE_REFUSED);
            vc::StorePtr<void>(holder, nullptr);
        }
        return vc::LoadPtr(holder);
    }
    // Between small and large: a new block, the contents, the old one freed.
    // The old block is freed without the pending test, so that a pending
    // error does not leave it allocated and unreachable.
    bool wasLarge;
    int32_t oldSize = heap.SizeNoTest(h, &wasLarge);
    void* nh = nullptr;
    ShoAlloc(&nh, n);
    if (!nh) return h;
    std::memcpy(nh, h, size_t(oldSize < n ? oldSize : n));
    i = heap.Locate(h);
    if (i >= 0) {
        if (Heap::IsLarge(heap.E(i))) {
            if (ReleaseLarge(heap.E(i).pMem))
                heap.RemoveEntry(i);
            else
                _ErrStat_report(kSrcResize, MVERR_RELEASE_REFUSED);
        } else {
            heap.FreeSmall(i, Heap::WordOf(heap.E(i), h), kSrcResize);
        }
    }
    vc::StorePtr(holder, nh);
    return nh;
}

void* MORVELL_UTIL::ShoCopy(void** holder, const void* source) {
    if (!holder) {
        _ErrStat_report(kSrcCopy, MVERR_NULL_HOLDER);
        return nullptr;
    }
    void* h = vc::LoadPtr(holder);
    if (source && source == h) {
        _ErrStat_report(kSrcCopy, MVERR_RANGE);
        return h;
    }
    if (!source) {
        ShoFree(holder);
        return vc::LoadPtr(holder);
    }
    bool large;
    int32_t n = Heap(this).SizeNoTest(source, &large);
    if (n <= 0) return h;
    void* nh = ShoReSize(holder, n);
    if (nh && ShoSize(nh) == n) std::memcpy(nh, source, size_t(n));
    return vc::LoadPtr(holder);
}

int MORVELL_UTIL::NextHeap(int* chunk, uint8_t** pos) {
    if (!chunk || !pos) return 0;
    int i = *chunk;
    uint8_t* p = *pos;
    for (;;) {
        if (i < 0 || i >= m_nShoChunks) return 0;
        _SHO_CHUNK& e = m_pShoChunks[i];
        if (e.wCtl & kCtlLarge) {
            if (!p) {
                if (!LargeSound(e.pMem)) {
                    _ErrStat_report(kSrcNext, MVERR_SHO_DAMAGED);
                    return 0;
                }
                *chunk = i;
                *pos = e.pMem;
                return 1;
            }
        } else {
            int nw;
            if (!p) {
                nw = kFirstWord;
            } else {
                int w = int((p - e.pMem) / 2);
                nw = w + 2 + Span(Word(e.pMem, w));
            }
            if (nw != kEndWord) {
                if (nw > kEndWord || !Sound(e.pMem, nw)) {
                    _ErrStat_report(kSrcNext, MVERR_SHO_DAMAGED);
                    return 0;
                }
                *chunk = i;
                *pos = e.pMem + 2 * nw;
                return 1;
            }
        }
        ++i;
        p = nullptr;
    }
}

namespace {

// The next block in use from (chunk, pos); fills size and large.
void* NextInUse(MORVELL_UTIL* u, int* chunk, uint8_t** pos, long* size, int* large) {
    while (u->NextHeap(chunk, pos)) {
        _SHO_CHUNK& e = u->m_pShoChunks[*chunk];
        if (e.wCtl & kCtlLarge) {
            if (size) *size = LargeLen(e.pMem);
            if (large) *large = 1;
            return e.pMem + 8;
        }
        uint16_t hdr = Word(*pos, 0);
        if (hdr & kHdrInUse) {
            if (size) *size = long(SizeOf(hdr)) * 2;
            if (large) *large = 0;
            return *pos + 2;
        }
    }
    return nullptr;
}

} // namespace

void* MORVELL_UTIL::HeapWalk(int n, long* size, int* large) {
    if (size) *size = 0;
    if (large) *large = 0;
    if (n > 0) {
        g_walkChunk = 0;
        g_walkPos = nullptr;
        g_walkDone = false;
        void* h = nullptr;
        for (int k = 0; k < n; ++k) {
            h = NextInUse(this, &g_walkChunk, &g_walkPos, size, large);
            if (!h) break;
        }
        if (!h) g_walkDone = true;
        return h;
    }
    if (n < 0 || g_walkDone) return nullptr;
    void* h = NextInUse(this, &g_walkChunk, &g_walkPos, size, large);
    if (!h) g_walkDone = true;
    return h;
}

int MORVELL_UTIL::HeapUsage(long* smallBytes, long* allBytes, long* systemBytes, int* smallChunks,
                            int* entries) {
    long small = 0, all = 0;
    int blocks = 0;
    int chunk = 0;
    uint8_t* pos = nullptr;
    long size;
    int large;
    while (!vc::Pending(this) && NextInUse(this, &chunk, &pos, &size, &large)) {
        ++blocks;
        all += size;
        if (!large) small += size;
    }
    if (smallBytes) *smallBytes = small;
    if (allBytes) *allBytes = all;
    if (systemBytes || smallChunks || entries) {
        long sys = 0;
        int nSmall = 0;
        for (int i = 0; i < m_nShoChunks; ++i) {
            const _SHO_CHUNK& e = m_pShoChunks[i];
            if (e.wCtl & kCtlLarge) {
                sys += LargeLen(e.pMem);
            } else {
                sys += kChunkBytes;
                ++nSmall;
            }
        }
        if (systemBytes) *systemBytes = sys;
        if (smallChunks) *smallChunks = nSmall;
        if (entries) *entries = m_nShoChunks;
    }
    return blocks;
}

void MORVELL_UTIL::InsertBaseMvIn20(void** holder) {
    if (vc::Pending(this) || !holder) return;
    void* h = vc::LoadPtr(holder);
    if (!h) return;
    int32_t n = ShoSize(h);
    uint8_t* p = static_cast<uint8_t*>(ShoReSize(holder, n + int32_t(sizeof(P_MORVELL_UTIL))));
    if (!p || vc::Pending(this)) return;
    InsertBaseMvIn20(p, n);
}

void MORVELL_UTIL::InsertBaseMvIn20(void* record, int32_t n) {
    if (vc::Pending(this) || !record || n < 0) return;
    uint8_t* p = static_cast<uint8_t*>(record);
    std::memmove(p + sizeof(P_MORVELL_UTIL), p, size_t(n));
    MORVELL_UTIL* u = Registered() ? Registered() : this;
    std::memcpy(p, &u, sizeof u);
}

// Walks the heap, so that any damage is reported. (The warning beep that
// goes with it is the user interface's.)
void HeapCheck() {
    if (MORVELL_UTIL* u = MORVELL_UTIL::Registered())
        u->HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr);
}
