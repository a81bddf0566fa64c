// Record files: sized records, size-prefixed heap blocks, raw and global
// blocks with running checksums, and the file and folder utilities around
// them. All integers in files are little-endian.
//
// Sized record: u16 length L (0 to 32767), then L bytes.
// Size-prefixed heap block, current form: i32 length L, then L bytes (L is
// the block's ShoSize, so a small block is written rounded up to 4 bytes).
// Old form (revision numbers 1000 to 2917): u16 word whose low 14 bits are
// the size in 16-bit words, then size x 2 bytes.
// Global block: i32 length L, then L bytes.
// Every length read is checked against the bytes left in the file before
// anything is allocated or read.
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/bytesum.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "platform/base/timeutil.h"
#include "util/morvell_util.h"
#include "util/vc_internal.h"

namespace {

// These codes go to vc::Enter, vc::Leave and _ErrStat_report, so that a reported error carries the
// number of the method that raised it.
constexpr uint16_t kSrcFileOpen = 0x1901;
constexpr uint16_t kSrcReadSized = 0x1902;
constexpr uint16_t kSrcWriteSized = 0x1903;
constexpr uint16_t kSrcSkipSized = 0x1904;
constexpr uint16_t kSrcBlockRead = 0x1905;
constexpr uint16_t kSrcBlockWrite = 0x1906;
constexpr uint16_t kSrcParseName = 0x1908;
constexpr uint16_t kSrcErase = 0x190B;
constexpr uint16_t kSrcRename = 0x190C;
constexpr uint16_t kSrcSetPos = 0x190D;
constexpr uint16_t kSrcSkipBlock = 0x190E;
constexpr uint16_t kSrcWriteGlobal = 0x191D;
constexpr uint16_t kSrcReadGlobal = 0x1923;
constexpr uint16_t kSrcMakeDir = 0x1936;
constexpr uint16_t kSrcCopyFile = 0x2749;
constexpr uint16_t kSrcSkipShoa = 0x274A;
constexpr uint16_t kSrcReadShoa = 0x274B;
constexpr uint16_t kSrcWriteShoa = 0x274C;

constexpr int kMaxPath = 260;
constexpr int kNewFormAbove = 2917; // revision numbers above it: 4-byte lengths
constexpr int kOldestRev = 1000;

constexpr size_t kReadAhead = 64 * 1024;
constexpr size_t kWriteBlock = 64 * 1024;

} // namespace

// An open file with its read-ahead. While bytes lie unread in buf, the system's position is ahead
// of the caller's by end - at, so whatever writes, seeks or reports a position has to allow for
// them: through Pos, through Drop, or by emptying the buffer before an absolute seek.
struct MV_FILE {
    pbase::File f;
    std::vector<uint8_t> buf; // read ahead: the unread bytes are buf[at, end)
    size_t at = 0, end = 0;
    // A file opened for reading only: its size, taken once at the open, and
    // the system's position, followed through the reads and seeks made here,
    // so that the checks before each block ask the system nothing (-1: ask).
    int64_t size = -1, sysPos = -1;

    // With 65536 bytes read from the start and 100 of them taken, the system stands at 65536, end
    // - at is 65436 and the result is 100. A negative answer from the system becomes -1, which
    // Remains treats as nothing left.
    int64_t Pos() const {
        int64_t p = sysPos >= 0 ? sysPos : f.Tell();
        return p < 0 ? -1 : p - int64_t(end - at);
    }
    int64_t Size() const { return size >= 0 ? size : f.Size(); }
    int64_t Read(void* p, size_t n) {
        const int64_t got = f.Read(p, n);
        // A failed read leaves the system's position unknown, so tracking stops and Pos asks the
        // system from then on.
        if (sysPos >= 0) sysPos = got < 0 ? -1 : sysPos + got;
        return got;
    }
    int64_t Seek(int64_t offset, pbase::SeekFrom from = pbase::SeekFrom::Begin) {
        const int64_t r = f.Seek(offset, from);
        if (sysPos >= 0) sysPos = r;
        return r;
    }
    // Gives the read-ahead back, so that the system's position is ours.
    void Drop() {
        // The step is relative and backwards: with 300 unread bytes the system moves back 300, to
        // the first byte the caller has not taken. Clearing at and end first would lose that
        // distance.
        if (at < end) Seek(-int64_t(end - at), pbase::SeekFrom::Current);
        at = end = 0;
    }
};

namespace {

inline uint32_t Sum(const uint8_t* p, size_t n) {
    return pbase::ByteSum(p, n);
}
inline void AddSum(uint32_t* cs, const void* p, size_t n) {
    if (cs) *cs += Sum(static_cast<const uint8_t*>(p), n);
}

// 0, 1 (the system refused) or 5 (the file ended first).
int ReadExact(MV_HFILE h, void* buf, size_t n) {
    // Takes what the read-ahead holds, then reads the rest directly if it is long, or refills the
    // buffer and copies from it. On result 5 the bytes that were there are already in buf and have
    // been used up, so a caller must not rely on buf unless the result is 0.
    if (!n) return 0;
    if (!h) return 1;
    uint8_t* dst = static_cast<uint8_t*>(buf);
    size_t k = std::min(n, h->end - h->at);
    if (k) std::memcpy(dst, h->buf.data() + h->at, k);
    h->at += k;
    if (k == n) return 0;
    size_t rest = n - k;
    // The buffer is used up at this point, since k was all it held, so reading straight into dst
    // keeps the order of the bytes and leaves Pos correct.
    if (rest >= kReadAhead) {
        int64_t got = h->Read(dst + k, rest);
        if (got < 0) return 1;
        return size_t(got) == rest ? 0 : 5;
    }
    h->buf.resize(kReadAhead);
    h->at = h->end = 0;
    int64_t got = h->Read(h->buf.data(), kReadAhead);
    if (got < 0) return 1;
    h->end = size_t(got);
    size_t m = std::min(rest, h->end);
    std::memcpy(dst + k, h->buf.data(), m);
    h->at = m;
    return m == rest ? 0 : 5;
}

// 0, 1 (refused) or 7 (fewer bytes written: the disk or the file is full).
int WriteExact(MV_HFILE h, const void* data, size_t n) {
    if (!n) return 0;
    if (!h) return 1;
    // Unread bytes put the system's position past the caller's. Without giving them back, the data
    // would land too far on by the number of bytes still unread.
    h->Drop();
    if (h->f.Write(data, n)) return 0;
    return pbase::LastErrorIsFull() ? 7 : 1;
}

// Whether n more bytes are there to read.
bool Remains(MV_HFILE h, int64_t n) {
    // A position or size that cannot be had counts as nothing remaining, so callers refuse the
    // block. The test subtracts pos from size instead of adding n to pos, so a large n cannot
    // overflow.
    int64_t pos = h->Pos(), size = h->Size();
    return pos >= 0 && size >= 0 && size - pos >= n;
}

// Moves past n bytes, or reads them summing each once where the read-ahead
// holds them.
// Runs this long or longer are summed through a view of the file.
constexpr int64_t kMappedSum = 1 << 20;

// Sums the next n bytes through a view of the file, without copying them out
// of the system's cache (the columns of a large answer section), and moves
// past them; false when the file cannot be viewed or ends first (the caller
// then reads them), else *rc is the result.
bool SumMapped(MV_HFILE h, int64_t n, uint32_t* cs, int* rc) {
    const int64_t pos = h->Pos(), size = h->Size();
    if (pos < 0 || size < 0 || n > size - pos) return false;
    pbase::MappedFile view;
    if (!view.Open(h->f) || int64_t(view.Size()) < pos + n) return false;
    *cs += pbase::ByteSum(view.Data() + pos, size_t(n));
    // The seek is absolute, so the buffered bytes are simply dropped. If they stayed, Pos would
    // subtract them from the new position and later reads would hand out old bytes.
    h->at = h->end = 0;
    *rc = h->Seek(pos + n) < 0 ? 1 : 0;
    return true;
}

int Skip(MV_HFILE h, int64_t n, uint32_t* cs) {
    // There are three ways past the bytes: a view for a summed run of 1 MiB or more, a seek when
    // no sum is wanted, and otherwise reading and summing buffer by buffer. The sum grows piece by
    // piece, so after a result other than 0 *cs may already include part of the run.
    if (!n) return 0;
    if (!h) return 1;
    int rc = 0;
    if (cs && n >= kMappedSum && SumMapped(h, n, cs, &rc)) return rc;
    if (!cs) {
        // A seek past the end of a file can succeed, so the length has to be checked here. On
        // result 5 the position has not moved.
        if (!Remains(h, n)) return 5;
        if (size_t(n) <= h->end - h->at) {
            h->at += size_t(n);
            return 0;
        }
        // The system already stands past the buffered bytes, so only the rest is sought: for n =
        // 1000 with 100 bytes unread, 900.
        int64_t beyond = n - int64_t(h->end - h->at);
        h->at = h->end = 0;
        return h->Seek(beyond, pbase::SeekFrom::Current) < 0 ? 1 : 0;
    }
    while (n > 0) {
        if (h->at == h->end) {
            h->buf.resize(kReadAhead);
            h->at = h->end = 0;
            const int64_t got = h->Read(h->buf.data(), kReadAhead);
            if (got < 0) return 1;
            if (got == 0) return 5;
            h->end = size_t(got);
        }
        const size_t k = std::min(size_t(n), h->end - h->at);
        *cs += Sum(h->buf.data() + h->at, k);
        h->at += k;
        n -= int64_t(k);
    }
    return 0;
}

} // namespace

// Opens a file and gives the caller a handle that FileClose must free. Misuse is reported through
// _ErrStat_report and returns 0, the same value as success, so a caller has to look at the error
// state or at *holder as well as the result. A name that is refused or a file that does not open
// returns 1 and leaves *holder null.
int MORVELL_UTIL::FileOpen(const char* name, uint32_t access, MV_HFILE* holder, int create) {
    if (!vc::Enter(this, kSrcFileOpen)) return 0;
    bool write = access & MV_GENERIC_WRITE;
    if (!(access & (MV_GENERIC_READ | MV_GENERIC_WRITE)) || !holder || *holder ||
        (create && !write)) {
        _ErrStat_report(kSrcFileOpen, MVERR_RANGE);
        return 0;
    }
    if (!name || std::strlen(name) > 360) return 1;
    char copy[361];
    std::strcpy(copy, name);
    Trim(copy);
    // An absolute native path below the root.
    size_t n = std::strlen(copy);
    if (n < 2 || n > size_t(kMaxPath) || copy[0] != '/') return 1;
    auto* f = new MV_FILE;
    pbase::OpenMode mode = create  ? pbase::OpenMode::CreateAlways
                           : write ? pbase::OpenMode::ReadWrite
                                   : pbase::OpenMode::Read;
    if (!f->f.Open(copy, mode)) {
        delete f;
        return 1;
    }
    // Only a file opened for reading keeps its size and position here; writes would put both out
    // of date. If the size cannot be had, sysPos stays -1 and the system is asked each time.
    if (mode == pbase::OpenMode::Read && (f->size = f->f.Size()) >= 0) f->sysPos = 0;
    *holder = f;
    return 0;
}

const pbase::File* MORVELL_UTIL::FileObject(MV_HFILE h) {
    if (!h) return nullptr;
    h->f.Drain();
    return &h->f;
}

void MORVELL_UTIL::FileGatherWrites(MV_HFILE h) {
    if (h) h->f.GatherWrites(kWriteBlock);
}

int MORVELL_UTIL::FileClose(MV_HFILE* holder) {
    if (!holder || !*holder) return 0;
    const bool closed = (*holder)->f.Close();
    delete *holder;
    *holder = nullptr;
    return closed ? 0 : 1;
}

// The record is taken only if it fits: a length above max gives 3 with the two length bytes
// already read, so the position is then at the record's data. The checksum and the length in
// outLen are filled in only after both reads succeed.
int MORVELL_UTIL::FileReadSizedRcd(MV_HFILE h, void* buf, int* outLen, int16_t max, uint32_t* cs) {
    if (outLen) *outLen = 0;
    if (!vc::Enter(this, kSrcReadSized)) return 0;
    if (!h || !buf || max < 0) {
        _ErrStat_report(kSrcReadSized, MVERR_RANGE);
        return 0;
    }
    uint8_t len[2];
    uint16_t n = 0;
    int r = ReadExact(h, len, 2);
    if (!r) {
        n = pbase::LoadU16(len);
        if (n > uint16_t(max))
            r = 3;
        else
            r = ReadExact(h, buf, n);
    }
    if (!r) {
        AddSum(cs, len, 2);
        AddSum(cs, buf, n);
        if (outLen) *outLen = n;
    }
    // An empty or failed read leaves an empty string in buf. A record with data is not terminated
    // here, so the caller has to go by outLen.
    if ((r || !n) && max > 0) static_cast<char*>(buf)[0] = 0;
    vc::Leave(this, kSrcReadSized);
    return r;
}

int MORVELL_UTIL::FileWriteSizedRcd(MV_HFILE h, const void* data, int16_t len, uint32_t* cs) {
    if (!vc::Enter(this, kSrcWriteSized)) return 0;
    if (!h || !data) {
        _ErrStat_report(kSrcWriteSized, MVERR_RANGE);
        return 0;
    }
    if (len < 0) return 1;
    uint8_t b[2];
    pbase::StoreU16(b, uint16_t(len));
    int r = WriteExact(h, b, 2);
    if (!r) r = WriteExact(h, data, size_t(len));
    if (!r) {
        AddSum(cs, b, 2);
        AddSum(cs, data, size_t(len));
    }
    vc::Leave(this, kSrcWriteSized);
    return r;
}

int MORVELL_UTIL::FileSkipSizedRcd(MV_HFILE h, int n, uint32_t* cs) {
    if (!vc::Enter(this, kSrcSkipSized)) return 0;
    if (!h || n < 0) {
        _ErrStat_report(kSrcSkipSized, MVERR_RANGE);
        return 0;
    }
    int r = 0;
    for (int i = 0; i < n && !r; ++i) {
        uint8_t len[2];
        if ((r = ReadExact(h, len, 2))) break;
        uint16_t l = pbase::LoadU16(len);
        if (l > 32767) {
            r = 3;
            break;
        }
        AddSum(cs, len, 2);
        r = Skip(h, l, cs);
    }
    vc::Leave(this, kSrcSkipSized);
    return r;
}

int MORVELL_UTIL::BlockRead(MV_HFILE h, int32_t n, void* buf, uint32_t* cs) {
    if (!vc::Enter(this, kSrcBlockRead)) return 0;
    if (n == 0) return 0;
    if (n < 0) return 3;
    if (!buf) {
        _ErrStat_report(kSrcBlockRead, MVERR_NULL_ARG);
        return 0;
    }
    int r = ReadExact(h, buf, size_t(n));
    if (!r) AddSum(cs, buf, size_t(n));
    vc::Leave(this, kSrcBlockRead);
    return r;
}

int MORVELL_UTIL::BlockWrite(MV_HFILE h, int32_t n, const void* data, uint32_t* cs) {
    if (!vc::Enter(this, kSrcBlockWrite)) return 0;
    // Zero bytes succeed before data is looked at. FileWriteSHOA relies on this when it writes a
    // null block as length 0 with nothing after it.
    if (n == 0) return 0;
    if (n < 0) return 3;
    if (!data) {
        _ErrStat_report(kSrcBlockWrite, MVERR_NULL_ARG);
        return 0;
    }
    int r = WriteExact(h, data, size_t(n));
    if (!r) AddSum(cs, data, size_t(n));
    vc::Leave(this, kSrcBlockWrite);
    return r;
}

int MORVELL_UTIL::SkipBlock(MV_HFILE h, int32_t n, uint32_t* cs) {
    if (!vc::Enter(this, kSrcSkipBlock)) return 0;
    if (n < 0) return 3;
    uint32_t local = 0;
    // Without a caller's sum a local one is passed, which sends Skip down its summing path: the
    // bytes are read or viewed instead of sought past.
    int r = Skip(h, n, cs ? cs : &local);
    vc::Leave(this, kSrcSkipBlock);
    return r;
}

int MORVELL_UTIL::AsciiWrite(MV_HFILE h, const char* text, int terminator) {
    int32_t n = int32_t(text ? std::strlen(text) : 0);
    if (text && terminator) ++n;
    return n ? BlockWrite(h, n, text, nullptr) : 0;
}

int MORVELL_UTIL::SetFilePos(MV_HFILE h, int64_t pos) {
    if (!vc::Enter(this, kSrcSetPos)) return 0;
    if (!h || pos < 0) {
        _ErrStat_report(kSrcSetPos, MVERR_RANGE);
        return 0;
    }
    h->at = h->end = 0;
    // A seek hands gathered writes to the system first: their failure is
    // the seek's.
    return h->Seek(pos) < 0 ? (pbase::LastErrorIsFull() ? 7 : 1) : 0;
}

int64_t MORVELL_UTIL::FileGetPos(MV_HFILE h) {
    return h ? h->Pos() : -1;
}

int MORVELL_UTIL::FileFlush(MV_HFILE h) {
    if (!h) return 1;
    h->Drop();
    return h->f.Flush() ? 0 : 1;
}

int MORVELL_UTIL::FileWriteCS(MV_HFILE h, uint32_t cs) {
    // The stored sum is written with a null cs, so it does not become part of a running checksum.
    // FileReadCS reads it the same way and answers 3 when it differs from the expected one.
    uint8_t b[4];
    pbase::StoreU32(b, cs);
    return BlockWrite(h, 4, b, nullptr);
}

int MORVELL_UTIL::FileReadCS(MV_HFILE h, uint32_t expected) {
    uint8_t b[4];
    if (int r = BlockRead(h, 4, b, nullptr)) return r;
    return pbase::LoadU32(b) == expected ? 0 : 3;
}

uint32_t MORVELL_UTIL::ChecksumStr(const char* text) {
    return text ? Sum(reinterpret_cast<const uint8_t*>(text), std::strlen(text)) : 0;
}

uint32_t MORVELL_UTIL::ChecksumBlk(const void* data, int32_t n) {
    return data && n > 0 ? Sum(static_cast<const uint8_t*>(data), size_t(n)) : 0;
}

int MORVELL_UTIL::FileWriteSHOA(MV_HFILE h, const void* block, uint32_t* cs) {
    if (!vc::Enter(this, kSrcWriteShoa)) return 0;
    if (!h) {
        _ErrStat_report(kSrcWriteShoa, MVERR_RANGE);
        return 0;
    }
    int32_t n = block ? ShoSize(block) : 0;
    uint8_t b[4];
    pbase::StoreI32(b, n);
    int r = BlockWrite(h, 4, b, cs);
    if (!r) r = BlockWrite(h, n, block, cs);
    vc::Leave(this, kSrcWriteShoa);
    return r;
}

// On success the holder has a block of at least the stored length, or none for length 0. Failures
// leave different things behind: in the new form a length that is negative or runs past the end
// keeps the old block, while the old form has freed it by then. A failed read of the data can
// leave the resized block partly filled.
int MORVELL_UTIL::FileReadSHOA(MV_HFILE h, int rev, void** holder, uint32_t* cs) {
    if (!vc::Enter(this, kSrcReadShoa)) return 0;
    if (!holder) {
        _ErrStat_report(kSrcReadShoa, MVERR_NULL_HOLDER);
        return 0;
    }
    if (!h || rev < kOldestRev) {
        _ErrStat_report(kSrcReadShoa, MVERR_RANGE);
        return 0;
    }
    int r = 0;
    int32_t n = 0;
    if (rev > kNewFormAbove) {
        uint8_t b[4];
        r = BlockRead(h, 4, b, cs);
        n = pbase::LoadI32(b);
        if (!r && n < 0) r = 3;
    } else {
        uint8_t b[2];
        r = BlockRead(h, 2, b, cs);
        // The top two bits of the word are masked off: 0x4003 gives 3 words, so 6 bytes. The
        // largest block in this form is 16383 words or 32766 bytes.
        n = (pbase::LoadU16(b) & 0x3FFF) * 2;
        // The old contents are not kept: the block is made anew.
        if (!r && n) ShoFree(holder);
    }
    if (!r && !n) ShoFree(holder);
    if (!r && n && !Remains(h, n)) r = 5;
    if (!r && n) {
        void* p = ShoReSize(holder, n);
        if (!p || ShoSize(p) < n)
            r = 1;
        else
            r = BlockRead(h, n, p, cs);
    }
    vc::Leave(this, kSrcReadShoa);
    return r;
}

int MORVELL_UTIL::FileSkipSHOA(MV_HFILE h, int rev, uint32_t* cs) {
    if (!vc::Enter(this, kSrcSkipShoa)) return 0;
    if (!h || rev < kOldestRev) {
        _ErrStat_report(kSrcSkipShoa, MVERR_RANGE);
        return 0;
    }
    int r;
    int64_t n;
    if (rev > kNewFormAbove) {
        uint8_t b[4];
        r = BlockRead(h, 4, b, cs);
        n = pbase::LoadI32(b);
        if (n < 0) n = 0;
    } else {
        uint8_t b[2];
        r = BlockRead(h, 2, b, cs);
        n = (pbase::LoadU16(b) & 0x3FFF) * 2;
    }
    if (!r) r = Skip(h, n, cs);
    vc::Leave(this, kSrcSkipShoa);
    return r;
}

// The progress bump after each 8000-byte piece belongs to the progress
// object, which this build of the library does not have yet.
int MORVELL_UTIL::FileWriteGlobal(MV_HFILE h, HGMEM g, uint32_t* cs) {
    if (!vc::Enter(this, kSrcWriteGlobal)) return 0;
    if (!h) {
        _ErrStat_report(kSrcWriteGlobal, MVERR_RANGE);
        return 0;
    }
    int32_t n = int32_t(GMem_Size(g));
    uint8_t b[4];
    pbase::StoreI32(b, n);
    int r = BlockWrite(h, 4, b, cs);
    if (!r && n) {
        const uint8_t* p = static_cast<const uint8_t*>(GMem_Lock(g));
        // The data goes out in pieces of 8000 bytes: 20000 bytes make 8000, 8000 and 4000. The sum
        // is additive, so it matches the one FileReadGlobal takes over the whole block at once.
        for (int32_t at = 0; at < n && !r; at += 8000)
            r = BlockWrite(h, n - at < 8000 ? n - at : 8000, p + at, cs);
        GMem_Unlock(g);
    }
    vc::Leave(this, kSrcWriteGlobal);
    return r;
}

int MORVELL_UTIL::FileReadGlobal(MV_HFILE h, HGMEM* holder, uint32_t* cs) {
    if (!vc::Enter(this, kSrcReadGlobal)) return 0;
    if (!holder) {
        _ErrStat_report(kSrcReadGlobal, MVERR_NULL_ARG);
        return 0;
    }
    if (*holder) {
        _ErrStat_report(kSrcReadGlobal, MVERR_RANGE);
        return 0;
    }
    uint8_t b[4];
    int r = BlockRead(h, 4, b, cs);
    int32_t n = pbase::LoadI32(b);
    if (!r && n < 0) r = 3;
    if (!r && n && !Remains(h, n)) r = 5;
    if (!r && n) {
        HGMEM g = GMem_Alloc(size_t(n));
        if (!g) {
            r = 13;
        } else {
            // The holder is filled only after the whole block has been read. On failure the new
            // block is freed, and the sum has taken in the length bytes but not the data.
            r = BlockRead(h, n, GMem_Lock(g), cs);
            GMem_Unlock(g);
            if (r)
                GMem_Free(g);
            else
                *holder = g;
        }
    }
    vc::Leave(this, kSrcReadGlobal);
    return r;
}

// Splits at the last '/' (the folder keeps it) and the last '.' after it.
int MORVELL_UTIL::ParseFileName(const char* path, char* folder, char* name, char* ext) {
    // The outputs are cleared before the first test, so result 0 leaves empty strings and not old
    // contents. As an example, /a/b.tar.gz gives /a/, b.tar and .gz. The parts are not checked
    // against the buffers, so each should have room for kMaxPath + 1 bytes.
    if (folder) *folder = 0;
    if (name) *name = 0;
    if (ext) *ext = 0;
    if (!vc::Enter(this, kSrcParseName)) return 0;
    size_t n = path ? std::strlen(path) : 0;
    if (n < 1 || n > size_t(kMaxPath)) return 0;
    if ((std::strchr(path, '[') || std::strchr(path, ']')) && !std::strchr(path, '/')) return 0;
    const char* slash = std::strrchr(path, '/');
    const char* start = slash ? slash + 1 : path;
    const char* dot = std::strrchr(start, '.');
    const char* stop = dot ? dot : path + n;
    if (folder) {
        std::memcpy(folder, path, size_t(start - path));
        folder[start - path] = 0;
    }
    if (name) {
        std::memcpy(name, start, size_t(stop - start));
        name[stop - start] = 0;
    }
    if (ext && dot) std::strcpy(ext, dot);
    return 1;
}

int MORVELL_UTIL::FileExists(const char* name) {
    return name && pbase::PathExists(name);
}

// Creates each missing folder along the path. The result is 0 when at least one was made, 2 when
// all were there already, and 1 on failure; folders made before a failure stay.
int MORVELL_UTIL::MakeNewDir(const char* path) {
    if (!vc::Enter(this, kSrcMakeDir)) return 1;
    if (!path) return 1;
    while (*path && uint8_t(*path) <= 32)
        ++path;
    if (*path != '/') return 1;
    std::string built = "/";
    bool created = false;
    for (const char* p = path + 1; *p;) {
        const char* e = p;
        while (*e && *e != '/')
            ++e;
        // Empty parts are passed over, so /a//b/ makes /a and then /a/b. The text in built ends in
        // a slash whenever a part is appended, and is tested and created without one.
        if (e > p) {
            built.append(p, size_t(e - p));
            if (!pbase::DirExists(built)) {
                if (!pbase::CreateDir(built)) return 1;
                created = true;
            }
            built += '/';
        }
        p = *e ? e + 1 : e;
    }
    return created ? 0 : 2;
}

// "5.0A" gives 5001: first digit x 1000, the digit two places on x 100, then
// the letter after it (A = 1 ... Z = 26). Other characters count 0.
int MORVELL_UTIL::RevToInt(const char* rev) {
    if (!rev) return 0;
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
    int r = digit(rev[0]) * 1000;
    if (!rev[0] || !rev[1]) return r;
    r += digit(rev[2]) * 100;
    if (!rev[2]) return r;
    char c = rev[3];
    if (c >= 'A' && c <= 'Z') r += c - 'A' + 1;
    if (c >= 'a' && c <= 'z') r += c - 'a' + 1;
    return r;
}

int MORVELL_UTIL::CopyFileAsNormal(const char* from, const char* to) {
    if (!vc::Enter(this, kSrcCopyFile)) return 0;
    if (!from || !*from || !to || !*to) {
        _ErrStat_report(kSrcCopyFile, MVERR_RANGE);
        return 0;
    }
    if (!pbase::FileExists(from)) return 15;
    if (!pbase::CopyFile(from, to, true)) return 1;
    pbase::SetReadOnly(to, false);
    return 0;
}

int MORVELL_UTIL::EraseFile(const char* name) {
    if (!vc::Enter(this, kSrcErase)) return 0;
    if (!name || !*name) return 0;
    if (std::strlen(name) > size_t(kMaxPath)) return 1;
    return pbase::DeleteFile(name) ? 0 : 1;
}

int MORVELL_UTIL::RenameFile(const char* from, const char* to) {
    if (!vc::Enter(this, kSrcRename)) return 0;
    if (!from || !*from || !to || !*to) {
        _ErrStat_report(kSrcRename, MVERR_RANGE);
        return 0;
    }
    return pbase::RenameFile(from, to, false) ? 0 : 1;
}

void MORVELL_UTIL::TempFileName(const char* folder, const char* prefix, const char* ext,
                                char* out) {
    // The name is only found free, not reserved: no file is created, so two calls in a row can
    // give the same name. On failure out is left untouched, so the caller should empty it first;
    // it needs kMaxPath + 1 bytes. With folder /tmp, prefix mv and a null ext the tries are
    // /tmp/mv0.tmp, /tmp/mv1.tmp and so on.
    if (!folder || !*folder || !prefix || !*prefix || !out) return;
    std::string base = folder;
    if (base.back() != '/') base += '/';
    base += prefix;
    for (int i = 0; i < 32000; ++i) {
        std::string name = base + std::to_string(i) + (ext ? ext : ".tmp");
        if (name.size() > size_t(kMaxPath)) return;
        if (!pbase::PathExists(name)) {
            std::strcpy(out, name.c_str());
            return;
        }
    }
}

// ---- File times ----

namespace {

uint64_t Join(const MV_FILETIME* ft) {
    return uint64_t(ft->dwHighDateTime) << 32 | ft->dwLowDateTime;
}

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void CivilFromDays(int64_t z, int* y, int* m, int* d) {
    // Counts years from 1 March, so that the leap day falls last, in eras of 400 years or 146097
    // days. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year, month
    // index 10. That is 1 January, and the year goes up by one to 1970.
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}

// The time's fields at DOS resolution; false when it has no DOS date (before
// 1980 or after 2107).
bool DosFields(const MV_FILETIME* ft, bool asIs, pbase::LocalTime& t) {
    // Times before 1979-12-31 (a day before the first DOS date, for the
    // local offset) or after 2108-01-02 have no DOS date.
    constexpr uint64_t kEarliest = 119599200000000000ULL, kLatest = 159993792000000000ULL;
    if (!ft) return false;
    uint64_t v = Join(ft);
    if (v < kEarliest || v > kLatest) return false;
    if (asIs) {
        int64_t secs = int64_t(v / 10000000ULL) - 11644473600LL;
        int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
        int64_t rest = secs - days * 86400;
        CivilFromDays(days, &t.year, &t.month, &t.day);
        t.hour = int(rest / 3600);
        t.minute = int(rest / 60 % 60);
        t.second = int(rest % 60);
    } else if (!pbase::FileTimeToLocal(v, t)) {
        return false;
    }
    if (t.year < 1980 || t.year > 2107) return false;
    // DOS times hold seconds in steps of two, so 59 becomes 58. CompFileTimeToSec works on these
    // rounded fields.
    t.second &= ~1;
    return true;
}

} // namespace

void SplitFileTime(const MV_FILETIME* ft, int* day, int* month, int* year, int* hour, int* minute,
                   int* second, int asIs) {
    pbase::LocalTime t;
    // A time without a DOS date gives the default LocalTime fields with the year 1980, so the
    // outputs are set in either case. The caller is not told which case it was.
    if (!DosFields(ft, asIs != 0, t)) {
        t = pbase::LocalTime();
        t.year = 1980;
    }
    if (day) *day = t.day;
    if (month) *month = t.month;
    if (year) *year = t.year;
    if (hour) *hour = t.hour;
    if (minute) *minute = t.minute;
    if (second) *second = t.second;
}

int IsFileTimeEmpty(const MV_FILETIME* ft) {
    pbase::LocalTime t;
    return !DosFields(ft, false, t);
}

int IsFileTimeEqual(const MV_FILETIME* a, const MV_FILETIME* b) {
    if (!a || !b) return !a && !b;
    return Join(a) == Join(b);
}

int CompFileTimeToSec(const MV_FILETIME* a, const MV_FILETIME* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    if (a->dwHighDateTime != b->dwHighDateTime)
        return a->dwHighDateTime > b->dwHighDateTime ? 1 : -1;
    if (a->dwLowDateTime == b->dwLowDateTime) return 0;
    int fa[6], fb[6];
    // Equal high words still leave a span of some seven minutes, so the times are broken into
    // fields and count as equal when these match at two-second steps. Otherwise the low words give
    // the order.
    SplitFileTime(a, &fa[0], &fa[1], &fa[2], &fa[3], &fa[4], &fa[5], 0);
    SplitFileTime(b, &fb[0], &fb[1], &fb[2], &fb[3], &fb[4], &fb[5], 0);
    if (std::memcmp(fa, fb, sizeof fa) == 0) return 0;
    return a->dwLowDateTime > b->dwLowDateTime ? 1 : -1;
}

void FmtFileTime(const MV_FILETIME* ft, int style, char* out) {
    if (!out) return;
    int d, m, y, h, mi;
    SplitFileTime(ft, &d, &m, &y, &h, &mi, nullptr, 0);
    // The callers' buffers are sized for these texts.
    if (style)
        std::snprintf(out, 32, "%s %d, %d %02d:%02d", MonthAbbrev[m], d, y, h, mi);
    else
        std::snprintf(out, 32, "%d-%d-%02d %02d:%02d", m, d, y >= 2000 ? y - 2000 : y - 1900, h,
                      mi);
}

// Entry 0 is empty so that a month of 1 to 12 indexes the table directly.
const char MonthAbbrev[13][4] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char MonthFullName[13][10] = {"",        "January",  "February", "March",  "April",
                                    "May",     "June",     "July",     "August", "September",
                                    "October", "November", "December"};
const int16_t MonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Unlike the month tables, this one starts at index 0, with Monday.
const char WeekdayName[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
