// The sized heap: small blocks carved out of 32738-byte chunks, large
// blocks with a system allocation each.
//
// Small chunk layout, in 16-bit words from the chunk's start: the chunk's
// free lists (SIDE) in bytes 0-191, blocks from word 97 (byte 194), the end
// word (0) at word 16365 (byte 32730). A block is a header word (bits 0-13
// data size in words, always even; bit 14 in use; bit 15 clear), the data,
// and a trailer word NOT(rotl1(header)).
//
// Alignment: the records kept in blocks are packed to 4 bytes and begin
// with the 8-byte utility holder and a 4-byte word, so that their pointer
// fields (and the holders callers pass by address, as T**) lie 4 bytes past
// a multiple of 8 from the record's start. Every block's data therefore
// starts 4 bytes past a multiple of 8 (kDataPhase), which puts those fields
// on 8 bytes. A block spans a multiple of 4 words, its data area being its
// size with bit 1 set (Span): a block in use whose size is a multiple of 4
// words has 2 pad words after its data, the first of them a copy of the
// trailer; a free block's size is always its span. The size is what
// ShoSize gives: a block is never larger than its request rounded up to 4
// bytes, and data written with its block's size reads back the same size
// (files store that size). A new chunk's free block has 16266 words. A
// handle is the address of the data.
//
// Free blocks are coalesced when they are made, through the header and
// trailer words of their neighbours, so that no two free blocks touch and
// every chunk is always merged (its control word keeps the merged flag; its
// rover is the word after the block taken last). Each chunk keeps its free
// blocks in lists by size class (exact in 8-byte steps below 256 bytes,
// then 8 classes to each power of two), linked through the first two data
// words of each free block. An allocation takes the first table entry, in
// table order, that has a free block in a class whose every block is large
// enough (a max-index over the entries' largest classes finds it without a
// visit of the others), and in it the first block large enough among the
// first 16 of the request's own class (when that class holds smaller
// blocks too), else the first block of the smallest class that surely
// fits. Only when no entry has one does it look at the blocks of the
// request's own class in the first 8 entries whose largest class reaches
// it, and then add a chunk; a new chunk goes to entry 0, so that after a
// chunk was added the next allocation comes from it. No size depends on
// these choices: a block is its rounded request whichever block serves it.
//
// Large block: an allocation of n + 12 bytes: n (32-bit), the low 32 bits of
// the allocation's address, the n data bytes, NOT n (32-bit). The handle is
// the allocation + 8. A large block given back stays mapped in the heap's
// kept list (at most kKeptLarge of them, kKeptLargeBytes in all, the oldest
// unmapped first) for the next large block of the same span: a project
// closed and the next one opened, or a select's form bits given back and
// made again, then cost no mapping, no unmapping (on some virtual machines
// an unmapping stops every processor) and no first touch of new pages; the
// block is zeroed as a new mapping would read. Kept blocks count as memory
// held from the system.
//
// Besides the table the heap keeps private structures (SHO_INDEX): the
// entries sorted by address, so that a handle finds its chunk without a walk
// of the table (the entry found last is tried first), and the max-index of
// the largest class of each entry.
//
// Every operation checks that the headers of the blocks it touches keep
// them inside their chunk. The debug and sanitizer builds also check the
// guards of those blocks and of every free block a list leads to; the heap
// walk checks every guard in every build.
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

// Where block data starts in each 8 bytes (see the head comment).
constexpr int kDataPhase = 4;
constexpr int kEndWord = 16365;
constexpr int32_t kChunkBytes = 32738;
constexpr size_t kChunkSpan = 32768;
// Size classes: one for each number of units below 2^kExactBits, then
// 2^kSubBits to each power of two.
constexpr int kExactBits = 5;
constexpr int kSubBits = 3;
constexpr int kClasses = (1 << kExactBits) + (12 - kExactBits) * (1 << kSubBits);
constexpr int kClassWords = (kClasses + 63) / 64;
constexpr size_t kSideBytes = (8 * kClassWords + 2 * kClasses + 7) / 8 * 8;
constexpr int kFirstWord = int(kSideBytes / 2) + 1; // the first block's header
constexpr int kNewFreeWords = kEndWord - kFirstWord - 2;
constexpr int32_t kSmallMax = 15000;
constexpr int kTableMax = 2000;
constexpr int32_t kLargeKeep = 5000; // a large block shrinks only by this much or more
constexpr int kLeaves = 2048;
// Chunks and blocks of the request's own class looked at before a chunk is
// added.
constexpr int kOwnClassChunks = 8;
constexpr int kOwnClassBlocks = 16;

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
constexpr uint16_t kSrcNext = 0x250B;
constexpr uint16_t kSrcCopy = 0x250D;

constexpr int32_t kKeyNone = -1; // large entry: never serves
constexpr int kKeptLarge = 32;
constexpr size_t kKeptLargeBytes = size_t(16) << 20;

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
    // Large blocks given back, oldest first, with their spans.
    uint8_t* kept[kKeptLarge];
    size_t keptSpan[kKeptLarge];
    int nKept;
    size_t keptBytes;
    // The entry Locate found last: the next handle is most often in the
    // same chunk (a list's records read one after the other).
    int lastEntry;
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
// The header a trailer stands for.
inline uint16_t HeaderOf(uint16_t trailer) {
    uint16_t t = uint16_t(~trailer);
    return uint16_t((t >> 1) | (t << 15));
}

inline int SizeOf(uint16_t hdr) {
    return hdr & kHdrSize;
}

// The words from a block's data to its trailer: its size, or its size + 2
// (pad) when that is a multiple of 4, so that the next block's data is
// 8-aligned as well.
constexpr int SpanOf(int size) {
    return size | 2;
}
inline int Span(uint16_t hdr) {
    return SpanOf(SizeOf(hdr));
}

// Size classes of free blocks, by units of 8 bytes of the whole block (a
// free block of size f words has (f + 2) / 4 units, 1 to 4067): below 32
// units one class each, then 8 classes to each power of two. Class 0 is
// never used.
constexpr int ClassOf(int units) {
    if (units < (1 << kExactBits)) return units;
    int e = 31 - __builtin_clz(unsigned(units));
    return (1 << kExactBits) + (e - kExactBits) * (1 << kSubBits) +
           ((units >> (e - kSubBits)) & ((1 << kSubBits) - 1));
}
// The smallest block of a class, in units.
constexpr int ClassFloor(int c) {
    if (c < (1 << kExactBits)) return c;
    int k = c - (1 << kExactBits);
    int e = kExactBits + (k >> kSubBits);
    return ((1 << kSubBits) + (k & ((1 << kSubBits) - 1))) << (e - kSubBits);
}
// The first class whose every block has at least units units.
constexpr int ClassUp(int units) {
    int c = ClassOf(units);
    return ClassFloor(c) < units ? c + 1 : c;
}
constexpr int UnitsOf(int size) {
    return (size + 2) / 4;
}

// The free lists of a chunk, at its start: a bit for each class with a
// block, and the header word of each list's first block (0: none). A free
// block's first data word holds the next block of its list, its second the
// previous one (0: none).
struct SIDE {
    uint64_t bits[kClassWords];
    int16_t head[kClasses];
};
static_assert(sizeof(SIDE) <= kSideBytes);
static_assert((2 * kFirstWord + 2) % 8 == kDataPhase && (2 * kEndWord + 2) % 8 == kDataPhase &&
              SpanOf(kNewFreeWords) == kNewFreeWords);
static_assert(ClassUp(UnitsOf(SpanOf(kSmallMax / 2))) < kClasses);
static_assert(ClassOf(UnitsOf(kNewFreeWords)) < kClasses);

inline SIDE* Side(uint8_t* mem) {
    return reinterpret_cast<SIDE*>(mem);
}
// Starts the reads of a chunk's free lists, while the blocks an operation
// works on are read.
inline void PrefetchSide(const uint8_t* mem) {
    for (size_t k = 0; k < kSideBytes; k += 64)
        __builtin_prefetch(mem + k, 1);
}

// The largest class with a block, or 0.
inline int TopClass(uint8_t* mem) {
    const SIDE* s = Side(mem);
    for (int k = kClassWords - 1; k >= 0; --k)
        if (s->bits[k]) return 64 * k + 63 - __builtin_clzll(s->bits[k]);
    return 0;
}
// The first class at or after c with a block, or 0.
inline int FirstClass(uint8_t* mem, int c) {
    const SIDE* s = Side(mem);
    int k = c >> 6;
    if (uint64_t m = s->bits[k] & (~uint64_t(0) << (c & 63))) return 64 * k + __builtin_ctzll(m);
    for (++k; k < kClassWords; ++k)
        if (s->bits[k]) return 64 * k + __builtin_ctzll(s->bits[k]);
    return 0;
}

inline bool IsFree(const uint8_t* mem, int w) {
    return !(Word(mem, w) & kHdrInUse);
}

// The block's header says it lies inside the chunk.
inline bool Placed(const uint8_t* mem, int w) {
    if (w < kFirstWord || w >= kEndWord) return false;
    uint16_t hdr = Word(mem, w);
    return !(hdr & kHdrBad) && w + 2 + Span(hdr) <= kEndWord;
}

// The block at w lies inside the chunk and its guards match.
inline bool Sound(const uint8_t* mem, int w) {
    if (!Placed(mem, w)) return false;
    uint16_t hdr = Word(mem, w);
    if (Span(hdr) != SizeOf(hdr) && Word(mem, w + 1 + SizeOf(hdr)) != TrailerOf(hdr)) return false;
    return Word(mem, w + 1 + Span(hdr)) == TrailerOf(hdr);
}

// A block an allocation, free or resize works on. The guards at the far end
// of a block cost a read of memory the operation otherwise need not touch,
// so they are checked in the debug and sanitizer builds; the release build
// checks that the header keeps the block inside its chunk, and the heap
// walk (HeapCheck) checks every guard in every build.
#if defined(ZQ_ASAN) || !defined(NDEBUG)
constexpr bool kGuardChecks = true;
#else
constexpr bool kGuardChecks = false;
#endif
inline bool Usable(const uint8_t* mem, int w) {
    return kGuardChecks ? Sound(mem, w) : Placed(mem, w);
}

// A list link: 0, or a usable free block (with the guard checks).
inline bool LinkSound(const uint8_t* mem, int w) {
    if (!w) return true;
    if (w < kFirstWord || w >= kEndWord) return false;
    return !kGuardChecks || (Sound(mem, w) && IsFree(mem, w));
}

// Writes header and trailer of the block at word w. The size of a free
// block is its span; a block in use gets its pad's guard word.
inline void SetBlock(uint8_t* mem, int w, int size, bool inUse) {
    uint16_t hdr = uint16_t(size | (inUse ? kHdrInUse : 0));
    SetWord(mem, w, hdr);
    SetWord(mem, w + 1 + SpanOf(size), TrailerOf(hdr));
    if (SpanOf(size) != size) SetWord(mem, w + 1 + size, TrailerOf(hdr));
}

// Puts the free block at w (header written) first in its list.
inline void ListAdd(uint8_t* mem, int w) {
    SIDE* s = Side(mem);
    int c = ClassOf(UnitsOf(SizeOf(Word(mem, w))));
    int next = s->head[c];
    SetWord(mem, w + 1, uint16_t(next));
    SetWord(mem, w + 2, 0);
    if (next)
        SetWord(mem, next + 2, uint16_t(w));
    else
        s->bits[c >> 6] |= uint64_t(1) << (c & 63);
    s->head[c] = int16_t(w);
}

// Takes the free block at w (header as it was) out of its list; false when
// its links are damaged (nothing changed).
inline bool ListTake(uint8_t* mem, int w) {
    SIDE* s = Side(mem);
    int c = ClassOf(UnitsOf(SizeOf(Word(mem, w))));
    int next = Word(mem, w + 1), prev = Word(mem, w + 2);
    if (!LinkSound(mem, next) || !LinkSound(mem, prev)) return false;
    if (prev ? Word(mem, prev + 1) != w : s->head[c] != w) return false;
    if (prev)
        SetWord(mem, prev + 1, uint16_t(next));
    else
        s->head[c] = int16_t(next);
    if (next)
        SetWord(mem, next + 2, uint16_t(prev));
    else if (!prev)
        s->bits[c >> 6] &= ~(uint64_t(1) << (c & 63));
    return true;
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

void Unmap(uint8_t* alloc, size_t span) {
    SHO_UNPOISON(alloc, span);
    pbase::VmFree(alloc, span);
}

// A kept block of the span taken out of the list (the newest such), or null.
uint8_t* TakeKept(SHO_INDEX* x, size_t span) {
    for (int k = x->nKept - 1; k >= 0; --k) {
        if (x->keptSpan[k] != span) continue;
        uint8_t* a = x->kept[k];
        std::memmove(&x->kept[k], &x->kept[k + 1], sizeof(uint8_t*) * size_t(x->nKept - k - 1));
        std::memmove(&x->keptSpan[k], &x->keptSpan[k + 1],
                     sizeof(size_t) * size_t(x->nKept - k - 1));
        --x->nKept;
        x->keptBytes -= span;
        return a;
    }
    return nullptr;
}

uint8_t* NewLarge(SHO_INDEX* x, int32_t n) {
    const size_t span = LargeSpan(n);
    uint8_t* a = TakeKept(x, span);
    if (a) {
        SHO_UNPOISON(a, span);
        std::memset(a, 0, size_t(n) + 12);
    } else {
        a = static_cast<uint8_t*>(pbase::VmAlloc(span));
    }
    if (!a) return nullptr;
    Store32(a, uint32_t(n));
    Store32(a + 4, uint32_t(reinterpret_cast<uintptr_t>(a)));
    Store32(a + 8 + n, ~uint32_t(n));
    SHO_POISON(a, 8);
    SHO_POISON(a + 8 + n, LargeSpan(n) - size_t(n) - 8);
    return a;
}

// Gives a large block back: into the kept list (poisoned whole), or to the
// system when it is larger than a quarter of what the list keeps.
bool ReleaseLarge(SHO_INDEX* x, uint8_t* alloc) {
    const size_t span = LargeSpan(LargeLen(alloc));
    if (span > kKeptLargeBytes / 4) {
        SHO_UNPOISON(alloc, span);
        return pbase::VmFree(alloc, span);
    }
    while (x->nKept > 0 && (x->nKept == kKeptLarge || x->keptBytes + span > kKeptLargeBytes)) {
        Unmap(x->kept[0], x->keptSpan[0]);
        x->keptBytes -= x->keptSpan[0];
        std::memmove(&x->kept[0], &x->kept[1], sizeof(uint8_t*) * size_t(x->nKept - 1));
        std::memmove(&x->keptSpan[0], &x->keptSpan[1], sizeof(size_t) * size_t(x->nKept - 1));
        --x->nKept;
    }
#if defined(ZQ_ASAN)
    // Its old pointers would hide leaks from the leak checker, which reads
    // the heap's pages.
    SHO_UNPOISON(alloc, span);
    std::memset(alloc, 0, span);
#endif
    SHO_POISON(alloc, span);
    x->kept[x->nKept] = alloc;
    x->keptSpan[x->nKept] = span;
    ++x->nKept;
    x->keptBytes += span;
    return true;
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
        // The entry found last, when it holds the handle (whatever moved in
        // the table since: chunks do not overlap).
        if (unsigned(x_->lastEntry) < unsigned(Count())) {
            const _SHO_CHUNK& e = t_[x_->lastEntry];
            const uintptr_t b = reinterpret_cast<uintptr_t>(e.pMem);
            if (IsLarge(e) ? a == b + 8 : a - b < uintptr_t(kChunkBytes)) return x_->lastEntry;
        }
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
            if (IsLarge(t_[i]) ? a == b + 8 : a < b + kChunkBytes) {
                x_->lastEntry = i;
                return i;
            }
        }
        u_->_ErrStat_report(kSrcLocate, MVERR_SHO_FOREIGN);
        return -1;
    }

    // Starts the read of a small block's header while its chunk is looked
    // up (nothing for a handle that is not one).
    static void Prefetch(const void* h) {
        __builtin_prefetch(static_cast<const uint8_t*>(h) - 2, 1);
    }

    // Word position of a small handle in its chunk, or -1 when the handle
    // cannot be a block's data address.
    static int WordOf(const _SHO_CHUNK& e, const void* h) {
        ptrdiff_t off = static_cast<const uint8_t*>(h) - e.pMem;
        if (off < 2 * kFirstWord + 2 || (off & 7) != kDataPhase || off >= 2 * kEndWord) return -1;
        return int(off / 2 - 1);
    }

    void* AllocSmall(int want, bool zero, uint16_t* err);
    bool Take(int i, int w, int want, bool zero, uint8_t** data);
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
    // What entry i can offer an allocation: the largest class with a free
    // block of a small chunk (0: none), kKeyNone for others.
    int32_t EntryKey(int i) {
        if (i >= Count()) return kKeyNone;
        const _SHO_CHUNK& e = t_[i];
        return IsLarge(e) ? kKeyNone : TopClass(e.pMem);
    }
    void SetKey(int i, int32_t key) { IndexSet(&x_->keys, i, int16_t(key)); }
    void UpdateKey(int i) { SetKey(i, TopClass(t_[i].pMem)); }
    // The first table position at or after from whose key is at least
    // want, or -1.
    int FindFirst(int from, int32_t want) const {
        int i = IndexFirst(&x_->keys, from, want);
        return i < kLeaves && i < Count() ? i : -1;
    }
    // A block of at least span words in class c of entry i's lists, or 0.
    int FitInClass(int i, int c, int span) {
        uint8_t* mem = t_[i].pMem;
        int w = Side(mem)->head[c];
        for (int k = 0; w && k < kOwnClassBlocks; ++k) {
            if (w < kFirstWord || w >= kEndWord) return 0;
            if (SizeOf(Word(mem, w)) >= span) return w;
            w = Word(mem, w + 1);
        }
        return 0;
    }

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
    SHO_POISON(mem + kSideBytes, kChunkBytes - kSideBytes);
    SetBlock(mem, kFirstWord, kNewFreeWords, false);
    ListAdd(mem, kFirstWord);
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
}

// Takes the free block at w of entry i for want words: the block keeps what
// it needs, the rest becomes a free block after it.
bool Heap::Take(int i, int w, int want, bool zero, uint8_t** data) {
    uint8_t* mem = t_[i].pMem;
    if (!Usable(mem, w) || !IsFree(mem, w) || !ListTake(mem, w)) {
        u_->_ErrStat_report(kSrcAllocSmall, MVERR_SHO_DAMAGED_ALLOC);
        return false;
    }
    int size = SizeOf(Word(mem, w));
    int span = SpanOf(want);
    if (size >= span + 2) {
        int rw = w + 2 + span;
        SetBlock(mem, rw, size - span - 2, false);
        ListAdd(mem, rw);
    }
    SetBlock(mem, w, want, true);
    t_[i].wCtl = uint16_t(((w + 2 + span) & kCtlRover) | kCtlMerged);
    UpdateKey(i);
    MarkUsed(mem, w, want);
    if (zero) std::memset(DataOf(mem, w), 0, size_t(want) * 2);
    *data = DataOf(mem, w);
    return true;
}

// Allocates a small block of want words (even, at most 7500). On failure
// returns null with *err the cause: out of memory, or a damage code that
// has been reported.
void* Heap::AllocSmall(int want, bool zero, uint16_t* err) {
    uint8_t* data = nullptr;
    int span = SpanOf(want);
    int units = UnitsOf(span);
    int up = ClassUp(units);
    int own = ClassOf(units);
    int i = FindFirst(0, up), w = 0;
    if (i >= 0) {
        // A block of the request's own class fits closer.
        if (own < up) w = FitInClass(i, own, span);
        if (!w) w = Side(t_[i].pMem)->head[FirstClass(t_[i].pMem, up)];
    } else {
        // No class that surely fits: the request's own class may hold a
        // block large enough.
        for (int from = 0, k = 0; own < up && k < kOwnClassChunks; ++k) {
            int j = FindFirst(from, own);
            if (j < 0) break;
            if ((w = FitInClass(j, own, span))) {
                i = j;
                break;
            }
            from = j + 1;
        }
        if (i < 0) {
            if (!AddChunk()) {
                *err = MVERR_NO_MEMORY;
                return nullptr;
            }
            i = 0;
            w = kFirstWord;
        }
    }
    if (!Take(i, w, want, zero, &data)) {
        *err = MVERR_SHO_DAMAGED_ALLOC;
        return nullptr;
    }
    return data;
}

// Frees the small block at w of entry i, coalesced with the free blocks on
// either side; no pending-error test.
void Heap::FreeSmall(int i, int w, uint16_t src) {
    uint8_t* mem = t_[i].pMem;
    PrefetchSide(mem);
    if (!Usable(mem, w)) {
        u_->_ErrStat_report(src, MVERR_SHO_DAMAGED);
        return;
    }
    uint16_t hdr = Word(mem, w);
    if (!(hdr & kHdrInUse)) {
        u_->_ErrStat_report(src, MVERR_SHO_NOT_IN_USE);
        return;
    }
    int start = w, size = Span(hdr);
    int next = w + 2 + size, prev = 0;
    bool nextFree = next < kEndWord && IsFree(mem, next), prevFree = false;
    uint16_t ph = 0; // the header the trailer before the block stands for
    if (w > kFirstWord) {
        ph = HeaderOf(Word(mem, w - 1));
        prevFree = !(ph & kHdrInUse);
        prev = w - 2 - Span(ph);
    }
    // Neighbours are checked before anything changes.
    if ((nextFree && !Usable(mem, next)) ||
        (prevFree && (!Usable(mem, prev) || Word(mem, prev) != ph))) {
        u_->_ErrStat_report(src, MVERR_SHO_DAMAGED);
        return;
    }
    if (nextFree) {
        if (!ListTake(mem, next)) {
            u_->_ErrStat_report(src, MVERR_SHO_DAMAGED);
            return;
        }
        size += SizeOf(Word(mem, next)) + 2;
    }
    if (prevFree) {
        if (!ListTake(mem, prev)) {
            u_->_ErrStat_report(src, MVERR_SHO_DAMAGED);
            if (nextFree) ListAdd(mem, next);
            return;
        }
        size += SizeOf(Word(mem, prev)) + 2;
        start = prev;
    }
    SetBlock(mem, start, size, false);
    ListAdd(mem, start);
    MarkFree(mem, start, size);
    UpdateKey(i);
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
    if (w < 0 || !Usable(t_[i].pMem, w)) {
        u_->_ErrStat_report(kSrcSize, MVERR_SHO_DAMAGED);
        return 0;
    }
    return SizeOf(Word(t_[i].pMem, w)) * 2;
}

// Resizes the small block h of entry i to n bytes (at most 15000); returns
// the block's handle, or null after a failure (the block is unchanged). The
// block grows into the free block after it when that makes it large enough,
// else it moves; what it gives up joins the free block after it. The
// contents are kept up to the smaller of n and the old size; every byte of
// the block after that reads zero, so that a block cut down to a shorter
// text holds no stale bytes after it that a writer of the whole block
// would store.
void* Heap::ResizeInPlace(int i, void* h, int32_t n) {
    uint8_t* mem = t_[i].pMem;
    PrefetchSide(mem);
    int w = WordOf(t_[i], h);
    if (w < 0 || !Usable(mem, w)) {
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
    int keep = n < oldBytes ? n : oldBytes;
    int next = w + 2 + size;
    bool nextFree = next < kEndWord && IsFree(mem, next);
    if (nextFree && !Usable(mem, next)) {
        u_->_ErrStat_report(kSrcResizeIn, MVERR_SHO_DAMAGED);
        return nullptr;
    }
    int nextSize = nextFree ? SizeOf(Word(mem, next)) : 0;
    if (wantSpan > size && !(nextFree && size + 2 + nextSize >= wantSpan)) {
        uint16_t err = 0;
        int entries = Count();
        uint8_t* nd = static_cast<uint8_t*>(AllocSmall(want, false, &err));
        if (!nd) {
            if (err == MVERR_NO_MEMORY) u_->_ErrStat_report(kSrcResize, MVERR_NO_MEMORY);
            return nullptr;
        }
        std::memcpy(nd, DataOf(mem, w), size_t(oldBytes));
        std::memset(nd + keep, 0, size_t(want * 2 - keep));
        // A new chunk, if one was added, moved this block's entry up.
        FreeSmall(i + Count() - entries, w, kSrcResizeIn);
        return nd;
    }
    if (nextFree && (wantSpan > size || size > wantSpan)) {
        if (!ListTake(mem, next)) {
            u_->_ErrStat_report(kSrcResizeIn, MVERR_SHO_DAMAGED);
            return nullptr;
        }
        size += nextSize + 2;
    }
    if (size > wantSpan) {
        int fw = w + 2 + wantSpan, fsize = size - wantSpan - 2;
        SetBlock(mem, fw, fsize, false);
        ListAdd(mem, fw);
        MarkFree(mem, fw, fsize);
    }
    SetBlock(mem, w, want, true);
    MarkUsed(mem, w, want);
    UpdateKey(i);
    uint8_t* data = DataOf(mem, w);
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
    u->m_pShoIndex->lastEntry = -1;
    g_walkDone = true;
    return true;
}

void ShoHeap_End(MORVELL_UTIL* u) {
    if (!u->m_pShoChunks) return;
    for (int i = 0; i < u->m_nShoChunks; ++i) {
        _SHO_CHUNK& e = u->m_pShoChunks[i];
        if (e.wCtl & kCtlLarge) {
            Unmap(e.pMem, LargeSpan(LargeLen(e.pMem)));
        } else {
            SHO_UNPOISON(e.pMem, kChunkBytes);
            pbase::VmFree(e.pMem, kChunkSpan);
        }
    }
    SHO_INDEX* x = u->m_pShoIndex;
    for (int k = 0; k < x->nKept; ++k)
        Unmap(x->kept[k], x->keptSpan[k]);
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
        uint8_t* a = heap.Count() < kTableMax ? NewLarge(m_pShoIndex, n) : nullptr;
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
    Heap::Prefetch(h);
    Heap heap(this);
    int i = heap.Locate(h);
    if (vc::Pending(this)) return;
    _SHO_CHUNK& e = heap.E(i);
    if (Heap::IsLarge(e)) {
        if (!LargeSound(e.pMem)) {
            _ErrStat_report(kSrcFree, MVERR_SHO_DAMAGED);
            return;
        }
        if (!ReleaseLarge(m_pShoIndex, e.pMem)) {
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
    Heap::Prefetch(h);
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
        uint8_t* a = NewLarge(m_pShoIndex, n);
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
        if (!ReleaseLarge(m_pShoIndex, old)) {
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
            if (ReleaseLarge(m_pShoIndex, heap.E(i).pMem))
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
        if (systemBytes) *systemBytes = sys + long(m_pShoIndex->keptBytes);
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
