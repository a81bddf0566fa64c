// The file forms of the face preferences and of the file-face table.
//
// Face preferences: a sized record of 32 bytes (0 i16 entries of best list
// 1, 2 i16 entries of best list 2, 4..11 the two list pointers (zero in the
// file), 12 i16 target faces, 14..23 spare and the target list and flags
// pointers, 24 i16 render-as count, 26..31 spare), then four size-prefixed
// heap blocks: best list 1, best list 2, target list (34-byte face entries)
// and target flags (a byte per target face).
//
// File-face table: the i16 count with no length prefix, then one
// size-prefixed heap block of the entries.
#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

constexpr uint16_t kSrcPrefsWrite = 0x2803;
constexpr uint16_t kSrcPrefsRead = 0x2804;
constexpr uint16_t kSrcWriteFaces = 0x2809;
constexpr uint16_t kSrcReadFaces = 0x280A;

constexpr int kBadData = 3;
constexpr int kFaceBytes = int(sizeof(MV_FACE));
constexpr int kPrefsRecord = MV_FACE_PREFS_SIZE;

} // namespace

// The record's stored layout, one description for the reader, the writer and
// the layout listing. The list places are zero (the lists follow as blocks);
// the file holds the render count as the writer had it and a reader leaves
// its own.
template <class IO> void Fields(IO& io, MV_FACE_PREFS& p) {
    io.Array("bestCount", p.bestCount);
    io.Zero("bestList", 8);
    io.I16("targetCount", p.targetCount);
    io.Zero("spare14", 2);
    io.Zero("targetList", 4);
    io.Zero("targetFlags", 4);
    io.Unkept("renderCount", p.renderCount);
    io.Zero("spare26", 2);
    io.Zero("renderAs", 4);
}

void FacePrefs_Encode(const MV_FACE_PREFS& p, uint8_t out[MV_FACE_PREFS_SIZE]) {
    pbase::WriteFields(out, MV_FACE_PREFS_SIZE, p);
}

void FacePrefs_Decode(const uint8_t in[MV_FACE_PREFS_SIZE], MV_FACE_PREFS& p) {
    pbase::ReadFields(in, MV_FACE_PREFS_SIZE, p);
}

std::string FacePrefs_Layouts() {
    return pbase::LayoutText<MV_FACE_PREFS>("MV_FACE_PREFS", MV_FACE_PREFS_SIZE);
}

int MV_FACE_PREFS::FileWrite(MV_FILE* file, uint32_t* checksum) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsWrite)) return 0;
    uint8_t rec[kPrefsRecord];
    FacePrefs_Encode(*this, rec);
    int r = u->FileWriteSizedRcd(file, rec, kPrefsRecord, checksum);
    if (!r) r = u->FileWriteSHOA(file, bestList[0], checksum);
    if (!r) r = u->FileWriteSHOA(file, bestList[1], checksum);
    if (!r) r = u->FileWriteSHOA(file, targetList, checksum);
    if (!r) r = u->FileWriteSHOA(file, targetFlags, checksum);
    vc::Leave(u, kSrcPrefsWrite);
    return r;
}

int MV_FACE_PREFS::FileRead(MV_FILE* file, int revision, uint32_t* checksum) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsRead)) return 0;
    uint8_t rec[kPrefsRecord] = {};
    int len = 0;
    int r = u->FileReadSizedRcd(file, rec, &len, kPrefsRecord, checksum);
    if (r) return r;
    if (len != kPrefsRecord) return kBadData;
    // The record's pointers mean nothing in the file.
    NullPtrs();
    FacePrefs_Decode(rec, *this);
    r = u->FileReadSHOA(file, revision, reinterpret_cast<void**>(&bestList[0]), checksum);
    if (!r) r = u->FileReadSHOA(file, revision, reinterpret_cast<void**>(&bestList[1]), checksum);
    if (!r) r = u->FileReadSHOA(file, revision, reinterpret_cast<void**>(&targetList), checksum);
    if (!r) r = u->FileReadSHOA(file, revision, reinterpret_cast<void**>(&targetFlags), checksum);
    // Every count must be held by its block.
    if (!r && (bestCount[0] < 0 || bestCount[1] < 0 || targetCount < 0 ||
               bestCount[0] * kFaceBytes > u->ShoSize(bestList[0]) ||
               bestCount[1] * kFaceBytes > u->ShoSize(bestList[1]) ||
               targetCount * kFaceBytes > u->ShoSize(targetList) ||
               targetCount > u->ShoSize(targetFlags)))
        r = kBadData;
    if (r) {
        // Nothing half read stays: the lists are emptied.
        u->ShoFree(&bestList[0]);
        u->ShoFree(&bestList[1]);
        u->ShoFree(&targetList);
        u->ShoFree(&targetFlags);
        bestCount[0] = bestCount[1] = targetCount = 0;
    }
    vc::Leave(u, kSrcPrefsRead);
    return r;
}

int MORVELL_UTIL::WriteFileFaces(MV_HFILE file, uint32_t* checksum) {
    if (!vc::Enter(this, kSrcWriteFaces)) return 0;
    uint8_t count[2];
    pbase::StoreI16(count, m_nFileFaces);
    int r = BlockWrite(file, 2, count, checksum);
    if (!r) r = FileWriteSHOA(file, m_pFileFaces, checksum);
    vc::Leave(this, kSrcWriteFaces);
    return r;
}

int MORVELL_UTIL::ReadFileFaces(MV_HFILE file, int revision, uint32_t* checksum) {
    if (!vc::Enter(this, kSrcReadFaces)) return 0;
    uint8_t count[2];
    int r = BlockRead(file, 2, count, checksum);
    if (r) return r;
    int n = pbase::LoadI16(count);
    if (n < 0 || n > 1000) return kBadData;
    ShoFree(&m_pFileFaces);
    m_nFileFaces = 0;
    if ((r = FileReadSHOA(file, revision, reinterpret_cast<void**>(&m_pFileFaces), checksum)))
        return r;
    // A block holding fewer entries than the count gives the entries it holds.
    int32_t size = m_pFileFaces ? ShoSize(m_pFileFaces) : 0;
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
    return 0;
}
