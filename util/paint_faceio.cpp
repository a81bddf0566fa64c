// The file forms of the face preferences and of the file-face table.
//
// Face preferences: a sized record (a 16-bit length, 32, then 32 bytes:
// 0 i16 entries of best list 1, 2 i16 entries of best list 2, 4..11 the two
// list pointers (zero in the file), 12 i16 target faces, 14..23 spare and the
// target list and flags pointers, 24 i16 render-as count, 26..31 spare), then
// four size-prefixed blocks: best list 1, best list 2, target list (34-byte
// face entries) and target flags (a byte per target face).
//
// File-face table: the i16 count with no length prefix, then one
// size-prefixed block of the entries.
//
// A size-prefixed block is an i32 length and that many bytes; files of
// revision 2917 and older hold a 16-bit word instead, whose low 14 bits give
// the size in 16-bit words. Every byte read or written is added to the
// caller's running checksum.
#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

constexpr uint16_t kSrcPrefsWrite = 0x2803;
constexpr uint16_t kSrcPrefsRead = 0x2804;
constexpr uint16_t kSrcWriteFaces = 0x2809;
constexpr uint16_t kSrcReadFaces = 0x280A;

constexpr int kOk = 0, kRefused = 1, kBadData = 3, kShort = 5, kShortWrite = 7;
constexpr int kFaceBytes = int(sizeof(MV_FACE));
constexpr int kPrefsRecord = 32;

void Sum(const void* p, size_t n, long* checksum) {
    if (!checksum) return;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint32_t s = uint32_t(*checksum);
    for (size_t i = 0; i < n; ++i)
        s += b[i];
    *checksum = long(int32_t(s));
}

int Write(pbase::File* f, const void* p, size_t n, long* checksum) {
    if (n && !f->Write(p, n)) return kShortWrite;
    Sum(p, n, checksum);
    return kOk;
}

int Read(pbase::File* f, void* p, size_t n, long* checksum) {
    int64_t got = n ? f->Read(p, n) : 0;
    if (got < 0) return kRefused;
    if (size_t(got) < n) return kShort;
    Sum(p, n, checksum);
    return kOk;
}

int WriteBlock(MORVELL_UTIL* u, pbase::File* f, const void* block, long* checksum) {
    int32_t n = block ? u->ShoSize(block) : 0;
    uint8_t len[4];
    pbase::StoreI32(len, n);
    int r = Write(f, len, 4, checksum);
    return r ? r : Write(f, block, size_t(n), checksum);
}

// Reads a size-prefixed block into the holder; a block of 0 bytes frees it.
template <class T>
int ReadBlock(MORVELL_UTIL* u, pbase::File* f, int revision, T** holder, int32_t* size,
              long* checksum) {
    int32_t n;
    int r;
    if (revision > 2917) {
        uint8_t len[4];
        if ((r = Read(f, len, 4, checksum))) return r;
        n = pbase::LoadI32(len);
    } else {
        uint8_t word[2];
        if ((r = Read(f, word, 2, checksum))) return r;
        n = int32_t(pbase::LoadU16(word) & 0x3FFF) * 2;
    }
    // A length beyond the file is refused before anything is allocated.
    int64_t left = f->Size() - f->Tell();
    if (n < 0 || n > left) return kBadData;
    *size = n;
    if (n == 0) {
        u->ShoFree(holder);
        return kOk;
    }
    void* b = u->ShoReSize(holder, n);
    if (!b) return kRefused;
    return Read(f, b, size_t(n), checksum);
}

} // namespace

int MV_FACE_PREFS::FileWrite(void* file, long* checksum) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsWrite)) return 0;
    if (!file) {
        u->_ErrStat_report(kSrcPrefsWrite, MVERR_RANGE);
        return 0;
    }
    pbase::File* f = static_cast<pbase::File*>(file);
    uint8_t rec[2 + kPrefsRecord] = {};
    pbase::StoreI16(rec, kPrefsRecord);
    pbase::StoreI16(rec + 2, bestCount[0]);
    pbase::StoreI16(rec + 4, bestCount[1]);
    pbase::StoreI16(rec + 2 + 12, targetCount);
    pbase::StoreI16(rec + 2 + 24, renderCount);
    int r = Write(f, rec, sizeof rec, checksum);
    if (!r) r = WriteBlock(u, f, bestList[0], checksum);
    if (!r) r = WriteBlock(u, f, bestList[1], checksum);
    if (!r) r = WriteBlock(u, f, targetList, checksum);
    if (!r) r = WriteBlock(u, f, targetFlags, checksum);
    return r;
}

int MV_FACE_PREFS::FileRead(void* file, int revision, long* checksum) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsRead)) return 0;
    if (!file || revision < 1000) {
        u->_ErrStat_report(kSrcPrefsRead, MVERR_RANGE);
        return 0;
    }
    pbase::File* f = static_cast<pbase::File*>(file);
    uint8_t len[2];
    int r = Read(f, len, 2, nullptr);
    if (r) return r;
    if (pbase::LoadU16(len) != kPrefsRecord) return kBadData;
    uint8_t rec[kPrefsRecord];
    if ((r = Read(f, rec, kPrefsRecord, nullptr))) return r;
    Sum(len, 2, checksum);
    Sum(rec, kPrefsRecord, checksum);
    // The record's pointers mean nothing in the file.
    NullPtrs();
    bestCount[0] = pbase::LoadI16(rec);
    bestCount[1] = pbase::LoadI16(rec + 2);
    targetCount = pbase::LoadI16(rec + 12);
    int32_t sizes[4] = {};
    if (!r) r = ReadBlock(u, f, revision, &bestList[0], &sizes[0], checksum);
    if (!r) r = ReadBlock(u, f, revision, &bestList[1], &sizes[1], checksum);
    if (!r) r = ReadBlock(u, f, revision, &targetList, &sizes[2], checksum);
    if (!r) r = ReadBlock(u, f, revision, &targetFlags, &sizes[3], checksum);
    // Every count must be held by its block.
    if (!r && (bestCount[0] < 0 || bestCount[1] < 0 || targetCount < 0 ||
               bestCount[0] * kFaceBytes > sizes[0] || bestCount[1] * kFaceBytes > sizes[1] ||
               targetCount * kFaceBytes > sizes[2] || targetCount > sizes[3]))
        r = kBadData;
    if (r) {
        // Nothing half read stays: the lists are emptied.
        u->ShoFree(&bestList[0]);
        u->ShoFree(&bestList[1]);
        u->ShoFree(&targetList);
        u->ShoFree(&targetFlags);
        bestCount[0] = bestCount[1] = targetCount = 0;
    }
    return r;
}

int MORVELL_UTIL::WriteFileFaces(void* file, long* checksum) {
    if (!vc::Enter(this, kSrcWriteFaces)) return 0;
    if (!file) {
        _ErrStat_report(kSrcWriteFaces, MVERR_RANGE);
        return 0;
    }
    pbase::File* f = static_cast<pbase::File*>(file);
    uint8_t count[2];
    pbase::StoreI16(count, m_nFileFaces);
    int r = Write(f, count, 2, checksum);
    return r ? r : WriteBlock(this, f, m_pFileFaces, checksum);
}

int MORVELL_UTIL::ReadFileFaces(void* file, int revision, long* checksum) {
    if (!vc::Enter(this, kSrcReadFaces)) return 0;
    if (!file || revision < 1000) {
        _ErrStat_report(kSrcReadFaces, MVERR_RANGE);
        return 0;
    }
    pbase::File* f = static_cast<pbase::File*>(file);
    uint8_t count[2];
    int r = Read(f, count, 2, checksum);
    if (r) return r;
    int n = pbase::LoadI16(count);
    if (n < 0 || n > 1000) return kBadData;
    ShoFree(&m_pFileFaces);
    m_nFileFaces = 0;
    int32_t size = 0;
    if ((r = ReadBlock(this, f, revision, &m_pFileFaces, &size, checksum))) return r;
    // A block holding fewer entries than the count gives the entries it holds.
    if (n * kFaceBytes > size) n = size / kFaceBytes;
    m_nFileFaces = int16_t(n);
    for (int i = 0; i < n; ++i)
        m_pFileFaces[i].name[sizeof m_pFileFaces[i].name - 1] = 0;
    if (n > 0) {
        PaintGrowOwnRenderAs(this, n);
        for (int i = 1; i <= n; ++i)
            SetRenderAs(i, &m_FacePrefs);
    }
    vc::Leave(this, kSrcReadFaces);
    return vc::Pending(this) ? 0 : kOk;
}
