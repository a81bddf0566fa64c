// Scanned import files (module 0x19): the mapping, the sequential readers,
// the delimited and fixed-width indexers and the field reader.
#include "util/scanfile.h"

#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "util/progress.h"
#include "util/scanfile_internal.h"
#include "util/scanhtml.h"
#include "util/vc_internal.h"

namespace {

enum : uint16_t {
    kSrcCreate = 0x1920,
    kSrcDestroy = 0x1921,
    kSrcNextData = 0x1922,
    kSrcNextLine = 0x1924,
    kSrcSizedRcd = 0x1925,
    kSrcGetRcd = 0x1927,
    kSrcToD = 0x1929,
    kSrcToF = 0x192A,
    kSrcCopyRcd = 0x192D,
    kSrcCompRcd = 0x192E,
};

constexpr int32_t kProgressMin = 5000;   // smaller files index without progress
constexpr int32_t kProgressStep = 65536; // the window repaints at most this often
constexpr int kNoMax = 0x7FFFFFFF;

} // namespace

namespace sfint {

// Progress is shown only when there is an owner, the size is above kProgressMin and StartFP did
// start. Otherwise fp_ is not set here, and Set and the destructor do nothing without it, so the
// indexers need no test of their own.
Progress::Progress(void* owner, int32_t total) {
    FILE_PROGRESS* fp = MORVELL_UTIL::Progress();
    if (owner && total > kProgressMin && fp) {
        fp->StartFP(owner, total, "Indexing", "", "");
        if (fp->IsStarted()) fp_ = fp;
    }
}

void Progress::Set(int32_t value) {
    if (fp_ && value - last_ >= kProgressStep) {
        fp_->SetValue(value);
        last_ = value;
    }
}

Progress::~Progress() {
    if (fp_) fp_->EndFP();
}

int EolLen(const SCANFILE* sf, int32_t i) {
    const uint8_t* d = sf->m_pView;
    // Expects i to be at a CR or LF. CR LF and LF CR both count as one line end of 2 bytes,
    // anything else as 1. The last byte of the file is not paired, so nothing past the view is
    // read.
    if (i + 1 < sf->m_size &&
        ((d[i] == '\r' && d[i + 1] == '\n') || (d[i] == '\n' && d[i + 1] == '\r')))
        return 2;
    return 1;
}

bool EolMatches(SCANFILE* sf, int len) {
    // The first line end met fixes the length for the file, and later ones must have the same
    // length. Only the length is compared, so a lone CR and a lone LF match each other. The
    // indexers set m_eolLen back to 0 before they start.
    if (sf->m_eolLen == 0) sf->m_eolLen = uint8_t(len);
    return sf->m_eolLen == len;
}

bool AtEnd(const SCANFILE* sf, int32_t pos) {
    // A byte 26 ends the data just as the end of the file does. The size is tested first so that
    // no byte past the view is read.
    return pos >= sf->m_size || sf->m_pView[pos] == 26;
}

bool SizeChanged(const SCANFILE* sf) {
    return sf->m_pMap && sf->m_pMap->SizeChanged();
}

int ScanRecord(SCANFILE* sf, int32_t from, bool quotes, int32_t* next) {
    // Finds where the record starting at from ends and puts the start of the next in *next. Line
    // ends inside quotes belong to the field. Results are 0, 5 for no data, 8 for a quote left
    // open and 21 for a line end of another length; *next is set only with 0.
    if (AtEnd(sf, from)) return 5;
    const uint8_t* d = sf->m_pView;
    bool inQuotes = false;
    int32_t i = from;
    while (i < sf->m_size) {
        uint8_t c = d[i];
        if (c == 26) break;
        if (c == '"' && quotes) {
            // A doubled quote is passed over without switching inQuotes, which comes to the same
            // as switching twice: in "a""b" the state changes only at the first and the last
            // quote.
            if (i + 1 < sf->m_size && d[i + 1] == '"') {
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
        } else if ((c == '\r' || c == '\n') && !inQuotes) {
            int k = EolLen(sf, i);
            if (!EolMatches(sf, k)) return 21;
            *next = i + k;
            return 0;
        }
        ++i;
    }
    // The data ends (or a byte 26 ends it) without a line end: the last
    // record, whatever the file's line ends are.
    if (inQuotes) return 8;
    *next = i;
    return 0;
}

int Locate(SCANFILE* sf, long n) {
    // The record is current already, so m_nextFld and m_scanOff are kept. This is what lets
    // reading fields 1, 2 and 3 of one record carry on instead of starting over.
    if (n == sf->m_curRcd && n > 0) return 0;
    int32_t start = 0;
    int code = 0;
    if (n < 1) {
        code = 5;
    } else if (sf->m_kind == kSfFixed) {
        // Worked out in 64 bits, since a large n times the record length can pass the int32_t
        // range. The result is narrowed only once it is known to be below m_size.
        int64_t s = int64_t(sf->m_fixFirst) + int64_t(n - 1) * sf->m_fixLen;
        if (s >= sf->m_size) code = 5;
        start = int32_t(s < sf->m_size ? s : 0);
    } else if (sf->m_pIndex) {
        // The delimited index has one more entry than there are records, for the end of the data.
        // Asking for the record after the last therefore finds a start, and the AtEnd test below
        // turns it into 5.
        if (n - 1 < sf->m_nIndex)
            start = sf->m_pIndex[n - 1];
        else
            code = 5;
    } else {
        long r = 1;
        // Without an index, records are found by scanning. The scan starts at the current record
        // when that is not past n, so going forwards is cheap while going backwards starts over
        // from the first.
        if (sf->m_curRcd > 0 && sf->m_curRcd <= n) {
            r = sf->m_curRcd;
            start = sf->m_curStart;
        }
        bool quotes = sf->m_kind != kSfWebForm;
        while (r < n && code == 0) {
            int32_t next = 0;
            code = ScanRecord(sf, start, quotes, &next);
            start = next;
            ++r;
        }
    }
    if (code == 0 && AtEnd(sf, start)) code = 5;
    if (code) {
        sf->m_curRcd = -1;
        return code;
    }
    sf->m_curRcd = int32_t(n);
    sf->m_curStart = start;
    sf->m_nextFld = 1;
    sf->m_scanOff = 0;
    return 0;
}

int32_t RecordEnd(SCANFILE* sf, long n) {
    // Needs Locate(n) to have succeeded just before, because it starts from m_curStart. Gives the
    // end of the record's text, cut at a byte 26 and with the CR and LF bytes at its end left off.
    int32_t start = sf->m_curStart, end;
    if (sf->m_kind == kSfFixed) {
        end = start + sf->m_fixLen;
        if (end > sf->m_size) end = sf->m_size;
    } else if (sf->m_pIndex && n < sf->m_nIndex) {
        // Index entries count from 0, so entry n is the start of record n + 1, which is where
        // record n stops.
        end = sf->m_pIndex[n];
    } else {
        end = start;
        if (ScanRecord(sf, start, sf->m_kind != kSfWebForm, &end) != 0) end = start;
    }
    for (int32_t i = start; i < end; ++i)
        if (sf->m_pView[i] == 26) end = i;
    while (end > start && (sf->m_pView[end - 1] == '\r' || sf->m_pView[end - 1] == '\n'))
        --end;
    return end;
}

bool ReserveIndex(SCANFILE* sf, MORVELL_UTIL* u, int64_t want) {
    if (want <= sf->m_capIndex) return true;
    // Heap blocks are sized by an int32_t, so an index too large for that is refused before its
    // size is narrowed.
    if (want * 4 > 0x7FFFFFFF) return false;
    // The resize may move the block, so the pointer goes through h and is stored back whatever the
    // outcome. The capacity drops to 0 if no block is left.
    void* h = sf->m_pIndex;
    u->ShoReSize(&h, int32_t(want * 4));
    sf->m_pIndex = static_cast<int32_t*>(h);
    sf->m_capIndex = sf->m_pIndex ? int32_t(want) : 0;
    return sf->m_pIndex && vc::Pending(u) == 0;
}

bool AddIndex(SCANFILE* sf, MORVELL_UTIL* u, int32_t start) {
    // Geometric growth keeps indexing linear; the index is trimmed at the end.
    int32_t cap = sf->m_capIndex;
    // The capacity grows by half, but by at least 200 entries: 0, 200, 400, 600, 900, 1350.
    if (sf->m_nIndex >= cap && !ReserveIndex(sf, u, int64_t(cap) + (cap / 2 > 200 ? cap / 2 : 200)))
        return false;
    sf->m_pIndex[sf->m_nIndex++] = start;
    return true;
}

void TrimIndex(SCANFILE* sf, MORVELL_UTIL* u) {
    if (!sf->m_pIndex || vc::Pending(u)) return;
    void* h = sf->m_pIndex;
    u->ShoReSize(&h, sf->m_nIndex * 4);
    sf->m_pIndex = static_cast<int32_t*>(h);
    sf->m_capIndex = sf->m_nIndex;
}

void FreeIndex(SCANFILE* sf, MORVELL_UTIL* u) {
    void* places = sf->m_pPlaces;
    u->ShoFree(&places);
    sf->m_pPlaces = nullptr;
    void* h = sf->m_pIndex;
    u->ShoFree(&h);
    sf->m_pIndex = nullptr;
    sf->m_nIndex = 0;
    sf->m_capIndex = 0;
}

} // namespace sfint

using namespace sfint;

namespace {

// The scan of one delimited record for one field, from its start or from the
// remembered place.
struct FieldScan {
    enum { kFound, kEnded, kQuote, kTooLong } what;
    int32_t start = 0, len = 0; // the field found
    int fields = 0;             // the fields of the record, when it ended first
    int32_t at = -1;            // where the field found begins (before its blanks)
};

// A record's place, kept so that reading a file column by column scans each
// record once: the next field (2..4095) in bits 20-31 and the offset of its
// start in the record in bits 0-19 (all ones: the record ended), 0 none; and
// beside it the offset of the start of the field before it, the one read
// last (all ones: none), so that a column read again (a pooled answer's
// column is read for its pool, then for its cells) starts there too. Two
// 32-bit words a record (the heap's blocks are aligned to 4 bytes).
constexpr uint32_t kPlaceEnded = 0xFFFFF;

uint32_t* Places(SCANFILE* sf, MORVELL_UTIL* u) {
    // Made on first need and kept until FreeIndex. The limit keeps 8 bytes a record within
    // int32_t, and a null result only means that fields are scanned without remembered places.
    if (sf->m_pPlaces || !sf->m_pIndex || sf->m_nIndex < 1 || sf->m_nIndex > 0x7FFFFFFF / 8)
        return sf->m_pPlaces;
    void* h = nullptr;
    u->ShoAlloc(&h, sf->m_nIndex * 8); // a new block reads zero
    sf->m_pPlaces = static_cast<uint32_t*>(h);
    return sf->m_pPlaces;
}

// Takes record n's kept place when it is nearer to the field than the
// scanner's own (record n is the current record).
void UsePlace(SCANFILE* sf, const uint32_t* places, long n, int field) {
    const uint32_t p = places[2 * (n - 1)];
    int next = int(p >> 20);
    uint32_t off = p & kPlaceEnded;
    const uint32_t last = places[2 * (n - 1) + 1] & kPlaceEnded;
    // Reading the same column again asks for the field before the stored next one, so that field's
    // own start is used. Field 1 needs no such help, as it begins with the record.
    if (field == next - 1 && next > 2 && last != kPlaceEnded) {
        next = field;
        off = last;
    }
    // A place after the wanted field is of no use, as the scan only goes forwards, and the
    // scanner's own place stays when it is nearer. If neither applies, ScanFields starts from the
    // first field.
    if (next < 2 || next > field || (sf->m_nextFld > next && sf->m_nextFld <= field)) return;
    sf->m_nextFld = next;
    sf->m_scanOff = off == kPlaceEnded ? -1 : int32_t(off);
}

void KeepPlace(const SCANFILE* sf, uint32_t* places, long n, int field, int32_t fieldAt) {
    const int next = sf->m_nextFld;
    const int32_t off = sf->m_scanOff;
    // A place that does not fit the packed form is not kept; the older entry stays and still holds
    // for the record. The offset 0xFFFFF itself is refused because it is the mark for a record
    // that ended.
    if (next < 2 || next > 4095 || off >= int32_t(kPlaceEnded)) return;
    const uint32_t last = next == field + 1 && fieldAt >= 0 && fieldAt < int32_t(kPlaceEnded)
                              ? uint32_t(fieldAt)
                              : kPlaceEnded;
    // If field 3 starts at offset 10 and field 4 at offset 15, reading field 3 stores 4 in the
    // high bits with 15 below it, and 10 in the second word.
    places[2 * (n - 1)] = uint32_t(next) << 20 | (off < 0 ? kPlaceEnded : uint32_t(off));
    places[2 * (n - 1) + 1] = last;
}

// Reading column by column goes through the records in order, and a file
// larger than the cache is read from memory at every record: ask for the
// bytes a later record's read will touch while this one is scanned.
void PrefetchAhead(const SCANFILE* sf, const uint32_t* places, long n) {
    constexpr long kAhead = 8;
    const long m = n + kAhead;
    if (m > sf->m_nIndex) return;
    const uint32_t p = places[2 * (m - 1)];
    const uint32_t off = p & kPlaceEnded;
    const int32_t start = sf->m_pIndex[m - 1];
    if (start >= sf->m_size) return;
    __builtin_prefetch(sf->m_pView + start); // the record's first byte is looked at
    const int64_t at = int64_t(start) + (p && off != kPlaceEnded ? off : 0);
    if (at / 64 != start / 64 && at < sf->m_size) __builtin_prefetch(sf->m_pView + at);
}

bool IsBlank(uint8_t c, uint8_t delim) {
    // A tab is below 32 and would pass as a blank, so the delimiter has to be excluded. Line ends
    // and byte 26 must stop a scan too.
    return c <= 32 && c != delim && c != '\r' && c != '\n' && c != 26;
}

// Walks the fields from the remembered place or the record's start until target is found or the
// record ends. The place in m_nextFld and m_scanOff changes only on those two outcomes, so after a
// quote error or a field too long the old one still holds. The length found counts raw bytes, a
// doubled quote as 2.
FieldScan ScanFields(SCANFILE* sf, int target, int maxLen) {
    const uint8_t* d = sf->m_pView;
    const int32_t size = sf->m_size;
    const uint8_t delim = sf->m_delim;
    int32_t pos = sf->m_curStart;
    int fld = 1;
    if (target >= sf->m_nextFld && sf->m_nextFld > 1) {
        // An offset of -1 means that the record ended before field m_nextFld, so it has m_nextFld
        // - 1 fields and nothing needs scanning.
        if (sf->m_scanOff < 0) return {FieldScan::kEnded, 0, 0, sf->m_nextFld - 1};
        pos += sf->m_scanOff;
        fld = sf->m_nextFld;
    }
    for (;; ++fld) {
        const int32_t at = pos;
        while (pos < size && IsBlank(d[pos], delim))
            ++pos;
        int32_t fs, len = 0, i;
        if (pos < size && d[pos] == '"') {
            fs = i = pos + 1;
            for (;;) {
                if (i >= size || d[i] == 26) return {FieldScan::kQuote};
                if (d[i] == '"') {
                    if (i + 1 < size && d[i + 1] == '"') {
                        len += 2;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++len;
                ++i;
            }
            while (i < size && IsBlank(d[i], delim))
                ++i;
            if (i < size && d[i] != delim && d[i] != '\r' && d[i] != '\n' && d[i] != 26)
                return {FieldScan::kQuote};
        } else {
            // Leading blanks are already passed, but blanks at the end of an unquoted field count
            // as part of it. A lone quote in such a field is an error, while a doubled one is
            // text.
            fs = i = pos;
            while (i < size) {
                uint8_t c = d[i];
                if (c == delim || c == '\r' || c == '\n' || c == 26) break;
                if (c == '"') {
                    if (i + 1 < size && d[i + 1] == '"') {
                        len += 2;
                        i += 2;
                        continue;
                    }
                    return {FieldScan::kQuote};
                }
                ++len;
                ++i;
            }
        }
        if (len > maxLen) return {FieldScan::kTooLong, fs, maxLen + 1, 0};
        bool more = i < size && d[i] == delim;
        if (fld == target) {
            sf->m_nextFld = target + 1;
            sf->m_scanOff = more ? i + 1 - sf->m_curStart : -1;
            return {FieldScan::kFound, fs, len, 0, at};
        }
        if (!more) {
            // The field after the last is remembered with offset -1, which lets a later call for
            // it answer at once. ToDASCII uses this outcome to count fields, by asking for one
            // that is not reached.
            sf->m_nextFld = fld + 1;
            sf->m_scanOff = -1;
            return {FieldScan::kEnded, 0, 0, fld};
        }
        pos = i + 1;
    }
}

// The bytes that end an unquoted field or need the careful scan.
struct Specials {
    const uint8_t* d;
    int32_t size;
    uint8_t delim;
    // The windows are 16 bytes long and start at multiples of 16. The last mask is kept, so
    // several short fields in one window cost one comparison.
    int32_t base = -1;
    uint32_t mask = 0;

    uint32_t Mask(int32_t b) const {
        uint8_t tail[16];
        const uint8_t* p = d + b;
        // Near the end of the file fewer than 16 bytes may be left, so they are copied into a
        // zeroed buffer instead of reading past the view. The zeros match none of the special
        // bytes.
        if (b + 16 > size) {
            memset(tail, 0, sizeof tail);
            memcpy(tail, d + b, size_t(size - b));
            p = tail;
        }
#if defined(__SSE2__)
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(delim))),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                                 _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                           _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8(26))));
        return uint32_t(_mm_movemask_epi8(m));
#else
        uint32_t m = 0;
        for (int k = 0; k < 16; ++k) {
            uint8_t c = p[k];
            if (c == delim || c == '"' || c == '\r' || c == '\n' || c == 26) m |= 1u << k;
        }
        return m;
#endif
    }
    // The first special byte at or after pos, or the size.
    int32_t Next(int32_t pos) {
        while (pos < size) {
            int32_t b = pos & ~15;
            if (b != base) {
                base = b;
                mask = Mask(b);
            }
            // Drops the bits before pos: for pos 21 the window starts at 16 and the low 5 bits are
            // cleared.
            uint32_t m = mask & (0xFFFFu << (pos - b));
            if (m) return b + __builtin_ctz(m);
            pos = b + 16;
        }
        return size;
    }
};

// The common shape of a record (fields unquoted or quoted without blanks
// around them, no doubled quote outside quotes, no field too long, the file's
// line end): its field count and the next record's start. False sends the
// record to the careful scan, which gives the exact result.
bool QuickRecord(SCANFILE* sf, Specials& sp, int32_t start, int maxLen, int* fields,
                 int32_t* next) {
    const uint8_t* d = sf->m_pView;
    const int32_t size = sf->m_size;
    const uint8_t delim = sf->m_delim;
    int32_t pos = start;
    int n = 0;
    for (;;) {
        int32_t e;
        if (pos < size && d[pos] == '"') {
            // Inside quotes only a quote matters: a doubled one stands for one.
            int32_t i = pos + 1;
            for (;;) {
                i = sp.Next(i);
                if (i >= size || d[i] == 26) return false;
                if (d[i] != '"') {
                    ++i;
                    continue;
                }
                if (i + 1 < size && d[i + 1] == '"') {
                    i += 2;
                    continue;
                }
                break;
            }
            // The length between the quotes, with a doubled quote as 2 bytes, is measured as
            // ScanFields does it, so both scans apply the same limit.
            if (i - pos - 1 > maxLen) return false;
            e = i + 1;
            if (e < size && d[e] != delim && d[e] != '\r' && d[e] != '\n' && d[e] != 26)
                return false;
        } else {
            if (pos < size && IsBlank(d[pos], delim)) return false;
            e = sp.Next(pos);
            if (e - pos > maxLen) return false;
        }
        ++n;
        if (e >= size || d[e] == 26) {
            *next = e;
            break;
        }
        uint8_t c = d[e];
        if (c == delim) {
            pos = e + 1;
            continue;
        }
        if (c == '"') return false;
        int k = EolLen(sf, e);
        if (sf->m_eolLen != k) {
            if (sf->m_eolLen) return false;
            sf->m_eolLen = uint8_t(k);
        }
        *next = e + k;
        break;
    }
    *fields = n;
    return true;
}

// 64 bytes of the file as bit masks, bit i for byte b + i.
struct BlockMasks {
    uint64_t quote = 0, delim = 0, cr = 0, lf = 0, sub = 0;
};

#if defined(__SSE2__)
struct ClassifySse2 {
    // The classifiers must give identical masks for the same bytes, since BulkRecordsT runs with
    // whichever one the build and the processor allow.
    static inline __attribute__((always_inline)) BlockMasks Run(const uint8_t* p, uint8_t delim) {
        BlockMasks m;
        const __m128i vq = _mm_set1_epi8('"'), vd = _mm_set1_epi8(char(delim)),
                      vcr = _mm_set1_epi8('\r'), vlf = _mm_set1_epi8('\n'),
                      vsub = _mm_set1_epi8(26);
        for (int k = 0; k < 4; ++k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            auto bits = [&](__m128i x) {
                return uint64_t(uint32_t(_mm_movemask_epi8(x))) << (16 * k);
            };
            m.quote |= bits(_mm_cmpeq_epi8(v, vq));
            m.delim |= bits(_mm_cmpeq_epi8(v, vd));
            m.cr |= bits(_mm_cmpeq_epi8(v, vcr));
            m.lf |= bits(_mm_cmpeq_epi8(v, vlf));
            m.sub |= bits(_mm_cmpeq_epi8(v, vsub));
        }
        return m;
    }
};

// The same 32 bytes at a time, on processors that have AVX2.
struct ClassifyAvx2 {
    static inline __attribute__((target("avx2"))) BlockMasks Run(const uint8_t* p, uint8_t delim) {
        BlockMasks m;
        const __m256i vq = _mm256_set1_epi8('"'), vd = _mm256_set1_epi8(char(delim)),
                      vcr = _mm256_set1_epi8('\r'), vlf = _mm256_set1_epi8('\n'),
                      vsub = _mm256_set1_epi8(26);
        for (int k = 0; k < 2; ++k) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
            const int sh = 32 * k;
#define ZQ_BITS(x) (uint64_t(uint32_t(_mm256_movemask_epi8(x))) << sh)
            m.quote |= ZQ_BITS(_mm256_cmpeq_epi8(v, vq));
            m.delim |= ZQ_BITS(_mm256_cmpeq_epi8(v, vd));
            m.cr |= ZQ_BITS(_mm256_cmpeq_epi8(v, vcr));
            m.lf |= ZQ_BITS(_mm256_cmpeq_epi8(v, vlf));
            m.sub |= ZQ_BITS(_mm256_cmpeq_epi8(v, vsub));
#undef ZQ_BITS
        }
        return m;
    }
};
#else
struct ClassifyPlain {
    static BlockMasks Run(const uint8_t* p, uint8_t delim) {
        BlockMasks m;
        for (int i = 0; i < 64; ++i) {
            uint64_t bit = uint64_t(1) << i;
            uint8_t c = p[i];
            if (c == '"') m.quote |= bit;
            if (c == delim) m.delim |= bit;
            if (c == '\r') m.cr |= bit;
            if (c == '\n') m.lf |= bit;
            if (c == 26) m.sub |= bit;
        }
        return m;
    }
};
#endif

// Indexes whole records from pos, 64 bytes at a time, while the blocks hold
// only records of the common shape: fields unquoted, or quoted from their
// first to their last byte with doubled quotes inside; every gap between separators within the
// maximum; the file's line end (CR LF, or LF alone); no byte 26; every record of ref fields. Inside
// quotes is the running parity of the quotes (a doubled quote flips it twice).
// Returns the start of the first record not taken; *stop gets the end of the
// block that ended the run, up to which the careful scan takes over.
template <class Classify>
inline __attribute__((always_inline)) int32_t
BulkRecordsT(SCANFILE* sf, MORVELL_UTIL* u, int32_t pos, int maxLen, int ref, bool crlf, long* n,
             Progress& progress, int32_t* stop) {
    const uint8_t* d = sf->m_pView;
    const int32_t size = sf->m_size;
    const uint8_t delim = sf->m_delim;
    const int eol = crlf ? 2 : 1;
    // None of this state outlives the call. When a block is refused, the record being read is
    // scanned again from its start by the careful path, while records already indexed stand.
    int32_t rec = pos; // start of the record being read
    int32_t lastSep = pos - 1;
    int fieldsSoFar = 0; // delimiters of the current record in earlier blocks
    uint64_t inside = 0; // parity carried from the previous block
    uint64_t prevSep = 1, prevCloser = 0, prevCR = 0;
    *stop = size;
    // The bound is strict so that the byte after the block, read as peek, exists. The last 1 to 64
    // bytes are left to the careful scan.
    for (int32_t b = pos; b + 64 < size; b += 64) {
        *stop = b + 64;
        progress.Set(b);
        BlockMasks m = Classify::Run(d + b, delim);
        if (m.sub) return rec;
        uint64_t x = m.quote;
        if (x) {
            // Turns quote positions into a running parity: bit i ends up as the XOR of bits 0 to
            // i. Quotes at bits 2 and 5 give bits 2, 3 and 4 set, so an opening quote counts as
            // inside and a closing one as outside.
            x ^= x << 1;
            x ^= x << 2;
            x ^= x << 4;
            x ^= x << 8;
            x ^= x << 16;
            x ^= x << 32;
        }
        const uint64_t after = x ^ (inside ? ~uint64_t(0) : 0); // inside quotes after each byte
        const uint64_t out = ~after;
        const uint64_t cr = m.cr & out, lf = m.lf & out, dl = m.delim & out;
        const uint64_t sep = dl | cr | lf;
        const uint8_t peek = d[b + 64];
        if (m.quote) {
            // A quote opens a field at its first byte, closes one before a
            // separator, or is one of a doubled pair inside quotes.
            const bool outAt63 = (after >> 63) == 0;
            const uint64_t sepNext =
                (sep >> 1) |
                (uint64_t(outAt63 && (peek == delim || peek == '\r' || peek == '\n')) << 63);
            const uint64_t quoteNext = (m.quote >> 1) | (uint64_t(peek == '"') << 63);
            const uint64_t fieldStart = (sep << 1) | prevSep;
            const uint64_t opener = m.quote & after, closer = m.quote & out;
            // An opening quote that neither starts a field nor follows a closing one, as in ab"c,
            // breaks the common shape. So does a closing quote followed by anything but a
            // separator or another quote.
            if (opener & ~fieldStart & ~((closer << 1) | prevCloser)) return rec;
            if (closer & ~(sepNext | quoteNext)) return rec;
            prevCloser = closer >> 63;
        } else {
            prevCloser = 0;
        }
        uint64_t ends;
        if (crlf) {
            // Outside quotes each LF must follow a CR, and each CR must be followed by an LF. The
            // carried prevCR and peek cover a pair split between two blocks.
            if (lf != ((cr << 1) | prevCR)) return rec;
            if ((cr >> 63) && peek != '\n') return rec;
            ends = cr;
        } else {
            if (cr) return rec;
            ends = lf;
        }
        if (sep) {
            // Only the gap up to the block's first separator needs a test. Two separators within
            // one block have at most 62 bytes between them, which is why ToDASCII comes here only
            // with a maximum of 64 or more.
            if (b + __builtin_ctzll(sep) - lastSep - 1 > maxLen) return rec;
            lastSep = b + 63 - __builtin_clzll(sep);
        } else if (b + 63 - lastSep > maxLen) {
            return rec;
        }
        // The records that end in this block.
        uint64_t delims = dl;
        while (ends) {
            int i = __builtin_ctzll(ends);
            ends &= ends - 1;
            // Picks the delimiters before this line end. With i = 0 there are none, and the shift
            // would be by 64, which is undefined, so that case is handled apart.
            uint64_t below = i ? delims & (~uint64_t(0) >> (64 - i)) : 0;
            delims &= ~below;
            int fields = fieldsSoFar + __builtin_popcountll(below) + 1;
            if (fields != ref) return rec;
            ++*n;
            if (!AddIndex(sf, u, rec)) return -1;
            fieldsSoFar = 0;
            rec = b + i + eol;
            if (rec >= size) return rec;
        }
        fieldsSoFar += __builtin_popcountll(delims);
        inside = after >> 63;
        prevSep = sep >> 63;
        prevCR = cr >> 63;
    }
    *stop = size;
    return rec;
}

#if defined(__SSE2__)
int32_t BulkSse2(SCANFILE* sf, MORVELL_UTIL* u, int32_t pos, int maxLen, int ref, bool crlf,
                 long* n, Progress& progress, int32_t* stop) {
    return BulkRecordsT<ClassifySse2>(sf, u, pos, maxLen, ref, crlf, n, progress, stop);
}
__attribute__((target("avx2"))) int32_t BulkAvx2(SCANFILE* sf, MORVELL_UTIL* u, int32_t pos,
                                                 int maxLen, int ref, bool crlf, long* n,
                                                 Progress& progress, int32_t* stop) {
    return BulkRecordsT<ClassifyAvx2>(sf, u, pos, maxLen, ref, crlf, n, progress, stop);
}
#endif

int32_t BulkRecords(SCANFILE* sf, MORVELL_UTIL* u, int32_t pos, int maxLen, int ref, bool crlf,
                    long* n, Progress& progress, int32_t* stop) {
#if defined(__SSE2__)
    // The processor is asked once, on the first call. BulkAvx2 is compiled for AVX2 whatever the
    // rest is built for, so it must not be reached without this test.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return (avx2 ? BulkAvx2 : BulkSse2)(sf, u, pos, maxLen, ref, crlf, n, progress, stop);
#else
    return BulkRecordsT<ClassifyPlain>(sf, u, pos, maxLen, ref, crlf, n, progress, stop);
#endif
}
} // namespace

int CreateSF(SCANFILE** holder, pbase::File* file) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcCreate)) return 0;
    if (!holder) {
        u->_ErrStat_report(kSrcCreate, MVERR_NULL_HOLDER);
        return 0;
    }
    if (*holder) {
        u->_ErrStat_report(kSrcCreate, MVERR_RANGE);
        return 0;
    }
    if (!file || !file->IsOpen()) return 15;
    int64_t size = file->Size();
    auto* map = new (std::nothrow) pbase::MappedFile;
    // Offsets are held as int32_t, so a file above 0x7FFFFFFF bytes is refused. The mapped size
    // must equal the file's, or m_size would not describe the file that was measured.
    if (!map || size < 0 || size > 0x7FFFFFFF || !map->Open(*file) || map->Size() != size_t(size)) {
        delete map;
        u->_ErrStat_report(kSrcCreate, MVERR_DATA);
        return 0;
    }
    u->ShoAlloc(holder, int32_t(sizeof(SCANFILE)));
    SCANFILE* sf = *holder;
    if (!sf) {
        delete map;
        if (!vc::Pending(u)) u->_ErrStat_report(kSrcCreate, MVERR_MISSING_BLOCK);
        vc::Leave(u, kSrcCreate);
        return 0;
    }
    sf->utilHolder.Initialize(u);
    // From here the block owns the mapping, and DestroySF deletes it. A size of 0 gives 15 but
    // leaves the holder filled all the same, so DestroySF is still due.
    sf->m_pMap = map;
    sf->m_pView = map->Data();
    sf->m_size = int32_t(map->Size());
    sf->m_delim = ',';
    return sf->m_size == 0 ? 15 : 0;
}

// The mapping and its file are released even while an error is pending, so
// that a failed import does not keep the file open; the heap blocks follow
// the heap's own rule (while an error is pending only the holders clear).
void DestroySF(SCANFILE** holder) {
    MORVELL_UTIL* u = vc::Util();
    bool clean = vc::Enter(u, kSrcDestroy);
    if (!holder) {
        if (clean) u->_ErrStat_report(kSrcDestroy, MVERR_NULL_HOLDER);
        return;
    }
    SCANFILE* sf = *holder;
    if (!sf) return;
    delete sf->m_pMap;
    sf->m_pMap = nullptr;
    sf->m_pView = nullptr;
    FreeIndex(sf, u);
    void* names = sf->m_pNames;
    u->ShoFree(&names);
    sf->m_pNames = nullptr;
    u->ShoFree(holder);
    if (clean) vc::Leave(u, kSrcDestroy);
}

int SCANFILE::GetBuffPtr(int32_t pos, char** out) {
    if (!out) return pos;
    if (pos < 0) {
        *out = nullptr;
        return 1;
    }
    if (pos >= m_size) {
        *out = nullptr;
        return 5;
    }
    *out = reinterpret_cast<char*>(const_cast<uint8_t*>(m_pView + pos));
    // In an indexed text file a byte 26 means the end, so the result is 5, but the pointer is set
    // all the same.
    if (m_pView[pos] == 26 && (m_kind == kSfDelimited || m_kind == kSfFixed)) return 5;
    return 0;
}

int SCANFILE::RePos(int32_t pos) {
    if (pos < 0) return 1;
    m_readPos = pos;
    // Moving the read position also forgets the current record and its field place, so the next
    // Locate cannot return early. A position past the end is stored, and GetNextData then finds
    // nothing left.
    m_curRcd = 0;
    m_nextFld = 1;
    m_scanOff = 0;
    return pos >= m_size ? 5 : 0;
}

int SCANFILE::GetNextData(int32_t n, void* out, uint32_t* checksum) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (n < 0) {
        u->_ErrStat_report(kSrcNextData, MVERR_RANGE);
        return 1;
    }
    // A short read copies what is left, fills the rest with zeros and returns 5: asked for 10
    // bytes with 4 left, it gives 4 bytes and 6 zeros, and only the 4 enter the checksum.
    int32_t have = m_readPos < m_size ? m_size - m_readPos : 0;
    int32_t k = n < have ? n : have;
    const uint8_t* src = m_pView + m_readPos;
    if (out && k > 0) memcpy(out, src, size_t(k));
    if (out && k < n) memset(static_cast<uint8_t*>(out) + k, 0, size_t(n - k));
    if (checksum)
        for (int32_t i = 0; i < k; ++i)
            *checksum += src[i];
    m_readPos += k;
    return k < n ? 5 : 0;
}

int SCANFILE::FileReadSizedRcd(void* buffer, int* length, int maximum, uint32_t* checksum) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcSizedRcd)) return 0;
    if (length) *length = 0;
    int code;
    uint8_t lenBytes[2];
    int32_t at = m_readPos;
    if (!buffer || maximum < 0) {
        u->_ErrStat_report(kSrcSizedRcd, MVERR_RANGE);
        return 0;
    }
    if ((code = GetNextData(2, lenBytes, nullptr)) == 0) {
        int len = lenBytes[0] | (lenBytes[1] << 8);
        // An oversized record gives 3 with the position just after its length. The checksum is
        // added only once the whole record is there, so a failed read leaves it as it was.
        if (len > maximum) {
            code = 3;
        } else if ((code = GetNextData(len, buffer, nullptr)) == 0) {
            if (checksum) {
                *checksum += uint32_t(lenBytes[0]) + lenBytes[1];
                for (int i = 0; i < len; ++i)
                    *checksum += static_cast<uint8_t*>(buffer)[i];
            }
            if (length) *length = len;
            if (len == 0 && maximum > 0) static_cast<char*>(buffer)[0] = 0;
            return 0;
        }
    }
    if (code == 3) m_readPos = at + 2;
    if (maximum > 0) static_cast<char*>(buffer)[0] = 0;
    vc::Leave(u, kSrcSizedRcd);
    return code;
}

int SCANFILE::FileReadCS(uint32_t expected) {
    uint8_t b[4];
    int code = GetNextData(4, b, nullptr);
    if (code) return code;
    uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return v == expected ? 0 : 3;
}

int SCANFILE::GetNextLine(long* pos, char** line, int* length) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcNextLine)) return 0;
    if (!pos || !length) {
        u->_ErrStat_report(kSrcNextLine, MVERR_NULL_ARG);
        return 0;
    }
    if (!line) {
        u->_ErrStat_report(kSrcNextLine, MVERR_NULL_HOLDER);
        return 0;
    }
    *line = nullptr;
    *length = 0;
    if (*pos < 0 || *pos >= m_size || m_pView[*pos] == 26) return 0;
    int32_t i = int32_t(*pos);
    while (i < m_size && m_pView[i] != '\r' && m_pView[i] != '\n' && m_pView[i] != 26)
        ++i;
    // Takes a whole run of CR and LF bytes, so blank lines join the line before them: for a, LF,
    // LF, b the first call gives length 3 and the next starts at b. The length includes the line
    // end, and the text is not terminated.
    while (i < m_size && (m_pView[i] == '\r' || m_pView[i] == '\n'))
        ++i;
    *line = reinterpret_cast<char*>(const_cast<uint8_t*>(m_pView + *pos));
    *length = int(i - *pos);
    *pos = i;
    return 1;
}

// Indexes a delimited file in one pass. A record is checked by QuickRecord and, if that refuses
// it, by the careful pair ScanRecord and ScanFields. Once the line end and the field count are
// known, BulkRecords takes the long regular runs. Codes are 5 when the file's size changed, 8 for
// bad quotes, 10 for a field too long or a wrong field count, and 21 for mixed line ends.
int SCANFILE::ToDASCII(char delim, int maxFieldLen, int headerLine, long* records, short* fields,
                       void* progressWnd, long* failing) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcToD)) return 0;
    if (!records || !fields) {
        u->_ErrStat_report(kSrcToD, MVERR_NULL_ARG);
        return 0;
    }
    if ((delim != ',' && delim != '\t') || maxFieldLen < 1 || maxFieldLen > 32000) {
        u->_ErrStat_report(kSrcToD, MVERR_RANGE);
        return 0;
    }
    *records = 0;
    *fields = 0;
    if (failing) *failing = 0;
    FreeIndex(this, u);
    m_kind = kSfDelimited;
    m_delim = uint8_t(delim);
    m_eolLen = 0;
    m_curRcd = 0;
    m_readPos = 0;
    int code = SizeChanged(this) ? 5 : 0;
    long n = 0;
    int ref = -1;
    {
        Progress progress(progressWnd, m_size);
        Specials sp{m_pView, m_size, m_delim};
        int32_t pos = 0, exactUntil = 0;
        int mode = 0; // block scan: 0 not known yet, 1 LF, 2 CR LF, -1 none
        while (code == 0 && !AtEnd(this, pos)) {
            // The block scan needs the line end, the reference count and a limit of 64 or more.
            // After it stops, records go one by one until exactUntil, so a block it refused is not
            // tried again for each record in it.
            if (mode > 0 && ref >= 0 && maxFieldLen >= 64 && pos >= exactUntil) {
                // Room for the rest at the records' length so far, and a quarter more.
                if (m_capIndex < 100000 && pos > 0)
                    ReserveIndex(this, u, n + 256 + int64_t(m_size - pos) * n / pos * 5 / 4);
                int32_t r = BulkRecords(this, u, pos, maxFieldLen, ref, mode == 2, &n, progress,
                                        &exactUntil);
                if (r < 0) break;
                pos = r;
                if (AtEnd(this, pos)) break;
            }
            ++n;
            if (!AddIndex(this, u, pos)) break;
            progress.Set(pos);
            // A header line may have fields of any length and a count of its own, so it is
            // measured against neither the limit nor the reference count.
            bool header = headerLine && n == 1;
            int limit = header ? kNoMax : maxFieldLen;
            int count = 0;
            int32_t next = pos;
            if (!QuickRecord(this, sp, pos, limit, &count, &next)) {
                code = ScanRecord(this, pos, true, &next);
                if (code) break;
                // ScanFields starts from m_curStart, so the current record is set by hand. The
                // target kNoMax is not reached, which makes the scan run to the record's end and
                // give the field count.
                m_curRcd = int32_t(n);
                m_curStart = pos;
                m_nextFld = 1;
                FieldScan fs = ScanFields(this, kNoMax, limit);
                if (fs.what == FieldScan::kQuote) code = 8;
                if (fs.what == FieldScan::kTooLong) code = 10;
                if (code) break;
                count = fs.fields;
            }
            // The reference count is record 1's, or record 2's after a header line.
            if (!header && ref < 0)
                ref = count;
            else if (!header && count != ref)
                code = 10;
            if (code) break;
            // The kind of line end is read from the first record that has one. LF CR and a lone CR
            // set -1, which keeps such files on the record by record path.
            if (mode == 0 && m_eolLen && next > pos) {
                uint8_t last = m_pView[next - 1];
                if (m_eolLen == 1 && last == '\n')
                    mode = 1;
                else if (m_eolLen == 2 && last == '\n' && m_pView[next - 2] == '\r')
                    mode = 2;
                else if (last == '\r' || last == '\n')
                    mode = -1;
            }
            pos = next;
        }
        if (code == 0 && vc::Pending(u) == 0) {
            // One last entry marks the end of the data, so that RecordEnd can find the end of the
            // last record and Locate can refuse the one after it.
            AddIndex(this, u, pos);
            if (SizeChanged(this)) code = 5;
        }
    }
    TrimIndex(this, u);
    if (code == 0) {
        *records = n;
        *fields = short(ref < 0 ? 0 : ref);
    } else {
        *records = n - 1;
        if (failing) *failing = n;
    }
    m_curRcd = 0;
    if (n > 0 && code == 0) Locate(this, 1);
    vc::Leave(u, kSrcToD);
    return code;
}

int SCANFILE::ToFASCII(long* records, short* shortest, void* progressWnd, long* failing) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcToF)) return 0;
    if (!records || !shortest) {
        u->_ErrStat_report(kSrcToF, MVERR_NULL_ARG);
        return 0;
    }
    *records = 0;
    *shortest = 0;
    if (failing) *failing = 0;
    FreeIndex(this, u);
    // No index is built for this kind: Locate works out a record's start from m_fixLen, so records
    // must have the length of the first, line end included.
    m_kind = kSfFixed;
    m_fixFirst = 0;
    m_fixLen = 0;
    m_eolLen = 0;
    m_curRcd = 0;
    m_readPos = 0;
    int code = SizeChanged(this) ? 5 : 0;
    long n = 0;
    int32_t minLen = 0x7FFFFFFF;
    {
        Progress progress(progressWnd, m_size);
        int32_t pos = 0;
        const uint8_t* d = m_pView;
        while (code == 0 && !AtEnd(this, pos)) {
            ++n;
            progress.Set(pos);
            int32_t i = pos;
            while (i < m_size && d[i] != '\r' && d[i] != '\n' && d[i] != 26)
                ++i;
            // For abcd followed by CR LF, content is 4 and len becomes 6: m_fixLen takes the 6,
            // while *shortest is found from the 4.
            int32_t content = i - pos, len = content;
            bool cut = i >= m_size || d[i] == 26; // no line end: the data ends here
            if (!cut) len += EolLen(this, i);
            // A last line cut by a byte 26 or by the end of the data is a record
            // of any length.
            if (n == 1)
                m_fixLen = len;
            else if (!cut && len != m_fixLen)
                code = 10;
            if (code) break;
            if (content < minLen) minLen = content;
            pos += len;
        }
        if (code == 0 && SizeChanged(this)) code = 5;
    }
    if (code == 0) {
        *records = n;
        *shortest = short(n ? minLen : 0);
    } else {
        *records = n - 1;
        if (failing) *failing = n;
    }
    m_curRcd = 0;
    vc::Leave(u, kSrcToF);
    return code;
}

int SCANFILE::GetRcdData(long n, int field, int maximum, char* buffer) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcGetRcd)) return 0;
    if (!buffer || n < 1 || field < 1 || maximum < 0) {
        u->_ErrStat_report(kSrcGetRcd, MVERR_RANGE);
        return 0;
    }
    *buffer = 0;
    if (m_kind == kSfNotIndexed) {
        u->_ErrStat_report(kSrcLocate, MVERR_DATA);
        vc::Leave(u, kSrcGetRcd);
        return 0;
    }
    int code = Locate(this, n);
    if (code) return code;
    if (m_kind == kSfWebForm) {
        code = HtmlValue(this, u, field, maximum, buffer);
        vc::Leave(u, kSrcGetRcd);
        return code;
    }
    if (m_kind == kSfFixed) {
        int32_t end = RecordEnd(this, n);
        // In a fixed file, field is a 1-based column, and the text runs from there for maximum
        // bytes or to the record's end. A column past the end gives an empty string.
        int32_t from = m_curStart + field - 1;
        int32_t k = from < end ? end - from : 0;
        if (k > maximum) k = maximum;
        if (k > 0) memcpy(buffer, m_pView + from, size_t(k));
        buffer[k] = 0;
        return 0;
    }
    uint32_t* places = n < m_nIndex ? Places(this, u) : nullptr;
    if (places) {
        UsePlace(this, places, n, field);
        PrefetchAhead(this, places, n);
    }
    FieldScan fs = ScanFields(this, field, kNoMax);
    if (places && fs.what != FieldScan::kQuote)
        KeepPlace(this, places, n, field,
                  fs.what == FieldScan::kFound ? fs.at - m_curStart : int32_t(-1));
    if (fs.what == FieldScan::kQuote) return 8;
    // A record with fewer fields gives an empty string and 0, not an error.
    if (fs.what == FieldScan::kEnded) return 0;
    // The length is still the raw one here. Doubled quotes are made single in place afterwards, so
    // a""b is copied as 4 bytes and ends as 3. The buffer needs room for maximum + 1 bytes.
    int32_t k = fs.len > maximum ? maximum : fs.len;
    memcpy(buffer, m_pView + fs.start, size_t(k));
    buffer[k] = 0;
    // A doubled quote stands for one.
    char* w = buffer;
    for (const char* r = buffer; *r; ++r) {
        *w++ = *r;
        if (r[0] == '"' && r[1] == '"') ++r;
    }
    *w = 0;
    return fs.len > maximum ? -1 : 0;
}

int SCANFILE::CopyRcdData(long n, char* buffer, int length) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcCopyRcd)) return 0;
    if (!buffer || (!m_pIndex && m_kind != kSfFixed)) {
        u->_ErrStat_report(kSrcCopyRcd, MVERR_NULL_ARG);
        return 0;
    }
    int code = Locate(this, n);
    if (code) return code;
    int32_t end = RecordEnd(this, n);
    int32_t len = end - m_curStart;
    // The record and its terminator must fit.
    if (length < 10 || length <= len) {
        u->_ErrStat_report(kSrcCopyRcd, MVERR_RANGE);
        return 0;
    }
    memcpy(buffer, m_pView + m_curStart, size_t(len));
    buffer[len] = 0;
    return 0;
}

int SCANFILE::CompRcdData(long n, const char* text, int length) {
    MORVELL_UTIL* u = utilHolder.GetUtil();
    if (!vc::Enter(u, kSrcCompRcd)) return 0;
    if (m_kind == kSfNotIndexed) {
        u->_ErrStat_report(kSrcLocate, MVERR_DATA);
        vc::Leave(u, kSrcCompRcd);
        return -1;
    }
    if (Locate(this, n)) return -1;
    const uint8_t* rec = m_pView + m_curStart;
    int32_t len = RecordEnd(this, n) - m_curStart;
    if (!text) text = "";
    // A negative length means that text runs to its terminator.
    int32_t tlen = length < 0 ? int32_t(strlen(text)) : length;
    // Only with a length given is a last part beginning &FDT= left out of the comparison:
    // a=1&FDT=9 then compares as a=1. The search stops at the last & in the record, so the part is
    // kept if another one follows it.
    if (length >= 0) {
        for (int32_t i = len - 1; i >= 0; --i)
            if (rec[i] == '&') {
                if (len - i >= 5 && memcmp(rec + i, "&FDT=", 5) == 0) len = i;
                break;
            }
    }
    return (len == tlen && memcmp(rec, text, size_t(len)) == 0) ? 0 : -1;
}
