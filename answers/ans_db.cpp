#include "answers/ans_db.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "pmlformat/pml_uid.h"
#include "project/projfile.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_conv.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "util/packedstr.h"
#include "util/progress.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcInitDb = 0x4201;
constexpr uint16_t kSrcReadDb = 0x4202;
constexpr uint16_t kSrcReadLayout = 0x4203;
constexpr uint16_t kSrcReadFld = 0x4204;
constexpr uint16_t kSrcOwnScales = 0x4205;
constexpr uint16_t kSrcMap = 0x4206;
constexpr uint16_t kSrcReadCol = 0x4207;
constexpr uint16_t kSrcConvDb = 0x0453; // of the scale module

// File offsets are signed 32-bit: a file of 2 GiB or more cannot be read
// through them.
constexpr int64_t kMaxFileSize = int64_t(1) << 31;
constexpr int kNameMax = 260;

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = Proj_Get()->util;
    return u ? u : MORVELL_UTIL::Registered();
}

int64_t ViewSize(const ANS_DB* db) {
    return db->view ? int64_t(db->viewLast) - db->viewFirst + 1 : 0;
}

// Whether n bytes at file offset at lie in the view.
bool InView(const ANS_DB* db, int64_t at, int64_t n) {
    return db->view && at >= db->viewFirst && n >= 0 && at + n <= ViewSize(db);
}

// A zero-ended text at a file offset, or null when it does not end inside
// the view.
const char* TextAt(const ANS_DB* db, int64_t at) {
    if (!InView(db, at, 1)) return nullptr;
    const void* end = std::memchr(db->view + at, 0, size_t(ViewSize(db) - at));
    return end ? reinterpret_cast<const char*>(db->view + at) : nullptr;
}

// A list of u16 pool indexes ended by 0 at a file offset, or null when the
// end is not inside the view.
const uint8_t* ListAt(const ANS_DB* db, int64_t at) {
    for (int64_t pos = at; InView(db, pos, 2); pos += 2)
        if (pbase::LoadU16(db->view + pos) == 0) return db->view + at;
    return nullptr;
}

// A packed list of 20-byte strings (data revisions up to 2900): u16 count,
// a u16 offset per string from the list's start, the strings.
bool Pool20IsSound(const ANS_DB* db, int64_t at) {
    if (!InView(db, at, 2)) return false;
    const int n = pbase::LoadU16(db->view + at);
    if (!InView(db, at, 2 + 2 * int64_t(n))) return false;
    for (int i = 0; i < n; ++i) {
        const int o = pbase::LoadU16(db->view + at + 2 + 2 * i);
        if (o && (o < 2 + 2 * n || !TextAt(db, at + o))) return false;
    }
    return true;
}

bool OldData(const ANS_DB* db) {
    return Ans_DataRevision(db) <= 2900;
}

// The pool of every pooled field, checked once: a pool that does not lie
// whole in the view is left out, and its cells read as damaged.
void PlacePools(ANS_DB* db) {
    for (int i = 0; i < db->fieldCount; ++i) {
        ANS_FLD& f = db->fields[i];
        f.pool = nullptr;
        const int st = Ans_FldStorage(&f);
        if (st != ANS_STORE_POOL_INDEX && st != ANS_STORE_POOL_LIST) continue;
        int64_t at = int64_t(f.colOffset) + int64_t(Ans_FldWidth(&f)) * db->formCount;
        if (OldData(db)) {
            at += 2;
            if (Pool20IsSound(db, at)) f.pool = db->view + at;
        } else if (InView(db, at, 8) &&
                   PackedStrIsSound(db->view + at, int32_t(ViewSize(db) - at))) {
            f.pool = db->view + at;
        }
    }
}

// The descriptor of slot q's part p: 0 found, -1 none, 3 when the slot
// index names a field past the table.
int FindFld(const ANS_DB* db, int q, int p, const ANS_FLD** out) {
    *out = nullptr;
    if (!db || !db->slotIndex || q < 0 || q > db->slotCount || p < 0) return -1;
    const int entry = db->slotIndex[q];
    if (entry < 0) return -1;
    if (entry >= db->fieldCount) return 3;
    const int i = entry + p;
    if (i >= db->fieldCount) return -1;
    const ANS_FLD* f = &db->fields[i];
    if (p > 0 && Ans_FldPart(f) != p) return -1;
    *out = f;
    return 0;
}

// A written part 0 or an Other text, by the scale of the slot's part 0.
bool TextField(const SCALE_RCD* slotScale, int q, int p) {
    return q > 0 && (p > 0 || Scale_Kind(slotScale) == SC_WRITTEN);
}

const SCALE_RCD* SlotScale(const ANS_DB* db, int q) {
    const ANS_FLD* f0 = nullptr;
    return FindFld(db, q, 0, &f0) == 0 ? Ans_GetDbScale(db, f0->scale) : nullptr;
}

void StorePtr(void* value, const void* ptr) {
    std::memcpy(value, &ptr, sizeof ptr);
}

// The kinds whose values are data (no pointers) and whose emptiness the
// scale can tell.
bool CellKind(int kind) {
    switch (kind) {
    case SC_NUMBERS:
    case SC_RATING:
    case SC_ONEBYTE:
    case SC_CHECKBOX:
    case SC_DATETIME:
    case SC_RANK:
        return true;
    default:
        return false;
    }
}

char gPath[kNameMax + 1], gDir[kNameMax + 1], gFolder[kNameMax + 1], gNameExt[kNameMax + 1],
    gBase[kNameMax + 1];

// Copies a name into a service's buffer, cut at 260 characters.
void CopyName(char* out, const std::string& name) {
    const size_t n = name.size() < size_t(kNameMax) ? name.size() : size_t(kNameMax);
    std::memcpy(out, name.data(), n);
    out[n] = 0;
}

// Splits the open file's name: false without an open file or for a name
// the utility object refuses.
bool SplitName(const ANS_DB* db, char* folder, char* base, char* ext) {
    if (!db || !db->file.hFile) return false;
    char f[kNameMax + 1], b[kNameMax + 1], e[kNameMax + 1];
    if (!U()->ParseFileName(db->file.szName, f, b, e)) return false;
    if (folder) CopyName(folder, f);
    if (base) CopyName(base, b);
    if (ext) CopyName(ext, e);
    return true;
}

// ---- the manager ----

int MgrCreate(PROJECT*, void** holder) {
    return Ans_InitDb(reinterpret_cast<ANS_DB**>(holder));
}

void MgrFree(PROJECT*, void** holder, int) {
    Ans_FreeDb(reinterpret_cast<ANS_DB**>(holder));
}

int MgrRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    // Insertions come as (0, n), deletions as (n, 0), moves as (n, m).
    Ans_OnItemsRenumbered(static_cast<ANS_DB*>(mgr), kind, from && !to, !from && to, changed);
    return 0;
}

int MgrItemChanged(void* mgr, uint32_t kind, int n) {
    Ans_OnItemChanged(static_cast<ANS_DB*>(mgr), kind, n);
    return 0;
}

} // namespace

const PROJ_MGR_OPS Ans_DbMgrOps = {
    MgrCreate, nullptr, MgrFree, nullptr, MgrRenumber, MgrItemChanged, Proj_NotInUse,
};

const uint8_t* Ans_CellColumn(const ANS_DB* db, int q, int p, int* width) {
    if (width) *width = 0;
    const ANS_FLD* f = nullptr;
    if (!db || FindFld(db, q, p, &f) != 0 || !f || Ans_FldStorage(f) != ANS_STORE_CELLS)
        return nullptr;
    return Ans_FieldColumn(db, q, p, width);
}

const uint8_t* Ans_FieldColumn(const ANS_DB* db, int q, int p, int* width) {
    if (width) *width = 0;
    const ANS_FLD* f = nullptr;
    if (!db || FindFld(db, q, p, &f) != 0 || !f) return nullptr;
    const int w = Ans_FldWidth(f);
    if (w <= 0 || !InView(db, f->colOffset, int64_t(w) * db->formCount)) return nullptr;
    if (width) *width = w;
    return db->view + f->colOffset;
}

namespace {

void DropLiveBits(ANS_DB* db) {
    delete[] db->liveBits;
    db->liveBits = nullptr;
    db->liveState = 0;
    db->liveForms = 0;
    db->liveHead = nullptr;
}

} // namespace

const uint64_t* Ans_LiveFormBits(ANS_DB* db, bool* all) {
    *all = false;
    int hw = 0;
    const uint8_t* head = Ans_CellColumn(db, 0, 0, &hw);
    if (!head) return nullptr;
    if (db->liveState && (db->liveHead != head || db->liveForms != db->formCount)) DropLiveBits(db);
    if (!db->liveState) {
        const int64_t forms = db->formCount;
        bool every = true;
        // The status bits of 256 forms at a time, or'ed together (a loop the
        // compiler widens for the usual 4-byte flag word).
        for (int64_t from = 0; from < forms && every; from += 256) {
            const int64_t to = std::min<int64_t>(forms, from + 256);
            uint32_t any = 0;
            if (hw == 4) {
                // The flag words' first bytes are their low bytes.
                for (int64_t n = from; n < to; ++n) {
                    uint32_t word;
                    std::memcpy(&word, head + 4 * n, 4);
                    any |= word;
                }
            } else {
                for (int64_t n = from; n < to; ++n)
                    any |= head[hw * n];
            }
            every = (any & 3) == 0;
        }
        if (!every) {
            const size_t words = size_t((forms + 63) / 64);
            db->liveBits = new (std::nothrow) uint64_t[words]();
            if (!db->liveBits) return nullptr;
            for (int64_t n = 0; n < forms; ++n)
                if ((head[hw * n] & 3) == 0) db->liveBits[n >> 6] |= uint64_t(1) << (n & 63);
        }
        db->liveState = every ? 1 : 2;
        db->liveForms = db->formCount;
        db->liveHead = head;
    }
    *all = db->liveState == 1;
    return db->liveBits;
}

int Ans_DataRevision(const ANS_DB* db) {
    return db ? db->dataRevision : 0;
}

void Ans_SetDbSettings(ANS_DB* db, const uint8_t* settings) {
    if (!db || !settings) return;
    std::memcpy(db->settings, settings, kAnsSettingsSize);
    db->dataRevision = Proj_HeaderRevision(db->settings);
}

ANS_DB* Ans_ProjectDb() {
    return static_cast<ANS_DB*>(Proj_Get()->slot[PS_ANS_DB]);
}

bool Ans_DbFileOpen(const ANS_DB* db) {
    return db && db->file.hFile;
}

MV_HFILE Ans_HeldProjectFile(const char* path) {
    const ANS_DB* db = Ans_ProjectDb();
    if (!db || !db->file.hFile || !path) return nullptr;
    const pbase::File* f = MORVELL_UTIL::FileObject(db->file.hFile);
    return f && pbase::IsSameFile(*f, path) ? db->file.hFile : nullptr;
}

// ---- descriptors ----

// The stored layouts, one description each for the reader, the writer and the
// layout listing.

// A field descriptor of today's layout: bits 14-15 of the flags are never
// kept.
template <class IO> void Fields(IO& io, ANS_FLD& f) {
    io.U32("reserved", f.reserved);
    io.I32("colOffset", f.colOffset);
    ZQ_PTR(io, "pool", f.pool);
    io.I16("scale", f.scale);
    io.RunTimeBits("flags", f.flags, uint16_t(0xC000));
}

// The database record of today's layout (the counts; the last word is the
// slot index's place).
template <class IO> void Fields(IO& io, ANS_DB_RCD& d) {
    io.ReadOnly("reserved", d.reserved);
    io.I16("fieldCount", d.fieldCount);
    io.Zero("spare6", 2);
    io.I32("formCount", d.formCount);
    io.I16("slotCount", d.slotCount);
    io.Zero("spare14", 2);
    io.Zero("slotIndex", 4);
}

void Ans_DecodeFld(const uint8_t* in, int revision, ANS_FLD* out) {
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    if (revision > 2900) {
        pbase::ReadFields(in, kAnsFldSize, *out);
        return;
    }
    out->colOffset = pbase::LoadI32(in);
    if (revision > 2002) {
        out->flags = pbase::LoadU16(in + 4) & 0x3FFF;
        out->scale = int16_t(pbase::LoadU16(in + 6) & 0x3FF);
    } else {
        // A packed word: bits 0-4 width, 5-6 storage, 7-13 scale, 14-15
        // part; then the kind in bits 0-4 of a byte, and a spare byte.
        const uint16_t w = pbase::LoadU16(in + 4);
        out->scale = int16_t((w >> 7) & 0x7F);
        out->flags = uint16_t((w & 0x7F) | (((w >> 14) & 3) << 7) | ((in[6] & 0x1F) << 9));
    }
}

void Ans_EncodeFld(const ANS_FLD& f, uint8_t out[kAnsFldSize]) {
    pbase::WriteFields(out, kAnsFldSize, f);
}

void Ans_EncodeDbRcd(const ANS_DB_RCD& d, uint8_t out[kAnsDbRcdSize]) {
    pbase::WriteFields(out, kAnsDbRcdSize, d);
}

template <class IO> void Fields(IO& io, ANS_SLOT_INDEX& x) {
    io.Run("first", x.first, size_t(x.count));
}

void Ans_EncodeSlotIndex(const ANS_SLOT_INDEX& x, uint8_t* out) {
    pbase::WriteFields(out, 2 * size_t(x.count), x);
}

void Ans_DecodeSlotIndex(const uint8_t* in, ANS_SLOT_INDEX& x) {
    pbase::ReadFields(in, 2 * size_t(x.count), x);
}

std::string Ans_DbLayouts() {
    return pbase::LayoutText<ANS_FLD>("ANS_FLD", kAnsFldSize) +
           pbase::LayoutText<ANS_DB_RCD>("ANS_DB_RCD", kAnsDbRcdSize) +
           pbase::LayoutText<ANS_SLOT_INDEX>("ANS_SLOT_INDEX");
}

// ---- making and reading ----

int Ans_InitDb(ANS_DB** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitDb)) return TopErr(u);
    if (!holder) return Fail(u, kSrcInitDb, MVERR_NULL_HOLDER);
    if (*holder) return Fail(u, kSrcInitDb, MVERR_RANGE);
    ANS_DB* db = new (std::nothrow) ANS_DB{};
    if (!db) return Fail(u, kSrcInitDb, MVERR_NO_MEMORY);
    db->mu.Initialize(u);
    *holder = db;
    return 0;
}

int Ans_ReadDb(RCD_FILE* file, const uint8_t* settings, SCALE_LIST* scales, ANS_DB** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadDb)) return TopErr(u);
    if (!out || !scales || !settings) return Fail(u, kSrcReadDb, MVERR_NULL_ARG);
    if (!file || !file->hFile || *out) return Fail(u, kSrcReadDb, MVERR_RANGE);
    if (int rc = Ans_InitDb(out)) return rc;
    ANS_DB* db = *out;
    Ans_SetDbSettings(db, settings);
    db->scales = scales;
    int rc = Ans_ReadDbLayout(db, file);
    // The scale list is the caller's until the database has its own copy.
    if (rc) db->scales = nullptr;
    if (!rc) rc = Ans_OwnScaleList(db);
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadDb);
    return rc;
}

int Ans_ReadFld(ANS_FLD* f, RCD_FILE* file, uint32_t* checksum) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadFld)) return TopErr(u);
    if (!f || !file || !file->hFile) return Fail(u, kSrcReadFld, MVERR_NULL_ARG);
    const int n = file->nRev > 2900 ? kAnsFldSize : kAnsFldOldSize;
    uint8_t b[kAnsFldSize];
    if (int rc = u->BlockRead(file->hFile, n, b, checksum)) return rc;
    if (Pending(u)) return Leave(u, kSrcReadFld);
    Ans_DecodeFld(b, file->nRev, f);
    return 0;
}

int Ans_ReadDbLayout(ANS_DB* db, RCD_FILE* file) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadLayout)) return TopErr(u);
    if (!db) return Fail(u, kSrcReadLayout, MVERR_NULL_OBJECT);
    if (!file || !file->hFile) return Fail(u, kSrcReadLayout, MVERR_RANGE);
    MV_HFILE h = file->hFile;
    uint32_t cs = 0;
    int len = 0;
    int fields = 0, slots = 0;
    int32_t forms = 0;
    if (file->nRev > 2900) {
        uint8_t rec[kAnsDbRcdSize];
        if (int rc = u->FileReadSizedRcd(h, rec, &len, kAnsDbRcdSize, &cs)) return rc;
        if (len != kAnsDbRcdSize) return 3;
        ANS_DB_RCD d{};
        pbase::ReadFields(rec, kAnsDbRcdSize, d);
        db->reserved = d.reserved;
        fields = d.fieldCount;
        forms = d.formCount;
        slots = d.slotCount;
    } else {
        uint8_t rec[kAnsDbOldRcdSize];
        if (int rc = u->FileReadSizedRcd(h, rec, &len, kAnsDbOldRcdSize, &cs)) return rc;
        if (len != kAnsDbOldRcdSize) return 3;
        fields = pbase::LoadI16(rec + 2);
        forms = pbase::LoadI32(rec + 4);
        slots = pbase::LoadI16(rec + 8);
    }
    if (Pending(u)) return Leave(u, kSrcReadLayout);
    // The slot index is one sized record: at most 16382 slots fit.
    if (fields < 0 || slots < 0 || 2 * (slots + 1) > 32767) return 3;
    db->fieldCount = int16_t(fields);
    db->formCount = forms < 0 ? 0 : forms;
    db->slotCount = int16_t(slots);

    const int indexSize = 2 * (slots + 1);
    db->slotIndex = AllocBlk<int16_t>(u, indexSize);
    if (!db->slotIndex) return Pending(u) ? Leave(u, kSrcReadLayout) : 3;
    uint8_t* raw = reinterpret_cast<uint8_t*>(db->slotIndex);
    if (int rc = u->FileReadSizedRcd(h, raw, &len, int16_t(indexSize), &cs)) return rc;
    if (Pending(u)) return Leave(u, kSrcReadLayout);
    if (len != indexSize) return 3;
    ANS_SLOT_INDEX index{db->slotIndex, slots + 1};
    Ans_DecodeSlotIndex(raw, index); // in place: each word from its own bytes

    db->fields = AllocBlk<ANS_FLD>(u, long(fields + 1) * long(sizeof(ANS_FLD)));
    if (!db->fields) return Pending(u) ? Leave(u, kSrcReadLayout) : 3;
    for (int i = 0; i <= fields; ++i)
        if (int rc = Ans_ReadFld(&db->fields[i], file, &cs)) return rc;

    // The columns are summed in pieces, never kept.
    if (db->formCount > 0 && fields > 0) {
        FILE_PROGRESS* progress = Proj_GetFileProgress();
        for (int i = 0; i < fields; ++i) {
            if (progress && progress->IsStarted())
                progress->SetValue(int32_t(MORVELL_UTIL::FileGetPos(h)));
            const int64_t gap = int64_t(db->fields[i + 1].colOffset) - db->fields[i].colOffset;
            if (gap < 0 || gap >= kMaxFileSize) return 3;
            if (int rc = u->SkipBlock(h, int32_t(gap), &cs)) return rc;
            if (Pending(u)) return Leave(u, kSrcReadLayout);
        }
    }
    if (int rc = u->FileReadCS(h, cs)) return rc;
    return Leave(u, kSrcReadLayout);
}

int Ans_OwnScaleList(ANS_DB* db) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOwnScales)) return TopErr(u);
    if (!db) return Fail(u, kSrcOwnScales, MVERR_NULL_OBJECT);
    // Always a copy: the list handed in stays its owner's, whoever frees it
    // first.
    SCALE_LIST* copy = nullptr;
    if (db->scales) Scale_DupList(db->scales, &copy);
    if (Pending(u)) {
        if (copy) Scale_FreeList(&copy);
        db->scales = nullptr;
        return Leave(u, kSrcOwnScales);
    }
    db->scales = copy;
    return 0;
}

int Ans_MapDbFile(ANS_DB* db, RCD_FILE* file) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMap)) return TopErr(u);
    if (!db) return Fail(u, kSrcMap, MVERR_NULL_OBJECT);
    if (!file) return Fail(u, kSrcMap, MVERR_NULL_ARG);
    if (db->file.hFile) Ans_CloseDbFile(db);
    Proj_RcdFileHandOver(file, &db->file);
    if (Pending(u)) return Leave(u, kSrcMap);
    auto* m = new (std::nothrow) pbase::MappedFile;
    const pbase::File* f = MORVELL_UTIL::FileObject(db->file.hFile);
    if (!m || !f || !m->Open(*f) || m->Size() == 0 || int64_t(m->Size()) >= kMaxFileSize) {
        delete m;
        return Fail(u, kSrcMap, MVERR_DATA);
    }
    DropLiveBits(db);
    db->mapping = m;
    db->view = m->Data();
    db->viewFirst = 0;
    db->viewLast = int32_t(m->Size() - 1);
    PlacePools(db);
    return 0;
}

const ANS_FLD* Ans_GetFld(const ANS_DB* db, int q, int p) {
    const ANS_FLD* f = nullptr;
    FindFld(db, q, p, &f);
    return f;
}

const SCALE_RCD* Ans_GetDbScale(const ANS_DB* db, int n) {
    return db && db->scales ? Scale_GetRecord(db->scales, n) : nullptr;
}

bool Ans_IsTextField(const ANS_DB* db, int q, int p) {
    return TextField(SlotScale(db, q), q, p);
}

int Ans_PoolCount(const ANS_DB* db, const ANS_FLD* f) {
    return db && f && f->pool ? pbase::LoadU16(f->pool) : 0;
}

const char* Ans_PoolString(const ANS_DB* db, const ANS_FLD* f, int k) {
    if (k < 1 || k > Ans_PoolCount(db, f)) return nullptr;
    const int32_t o = OldData(db) ? pbase::LoadU16(f->pool + 2 + 2 * (k - 1))
                                  : pbase::LoadI32(f->pool + 8 + 4 * (k - 1));
    return o ? reinterpret_cast<const char*>(f->pool + o) : "";
}

int Ans_ReadColValue(ANS_DB* db, int q, int p, int n, void* value, int lookup) {
    return Ans_ReadCell(db, q, p, n, value, lookup, nullptr);
}

int Ans_ReadCell(ANS_DB* db, int q, int p, int n, void* value, int lookup, int* holdsText) {
    MORVELL_UTIL* u = U();
    if (holdsText) *holdsText = 0;
    if (Pending(u)) return 0;
    if (!db) return Fail(u, kSrcReadCol, MVERR_NULL_OBJECT);
    const ANS_FLD* f = nullptr;
    const int found = FindFld(db, q, p, &f);
    if (found == 3) return 3;
    if (found < 0) {
        if (q < 1) return Fail(u, kSrcReadCol, MVERR_RANGE);
        // A part the slot's scale does not have, unlike a question added
        // since the save, which has no stored answers.
        if (SlotScale(db, q)) return Fail(u, kSrcReadCol, MVERR_RANGE);
        if (value) std::memset(value, 0, kAnsValueSize);
        return -1;
    }
    if (!value) return Fail(u, kSrcReadCol, MVERR_NULL_ARG);
    if (n < 1 || n > db->formCount) return Fail(u, kSrcReadCol, MVERR_RANGE);
    std::memset(value, 0, kAnsValueSize);
    const int w = Ans_FldWidth(f);
    if (w == 0) return -1;
    const int64_t cell = int64_t(f->colOffset) + int64_t(w) * (n - 1);
    if (!InView(db, cell, w)) return 3;
    // Forms are mostly read in order, every column of a form before the
    // next form: the column's next cache line is asked for early, so that
    // the many columns read side by side do not each wait for memory.
    if (InView(db, cell + 64, 1)) __builtin_prefetch(db->view + cell + 64);
    auto* v = static_cast<uint8_t*>(value);
    std::memcpy(v, db->view + cell, size_t(w));
    const int rev = Ans_DataRevision(db);

    if (q == 0) {
        if (p == 0 && (v[0] & 2)) v[0] = uint8_t((v[0] & ~3) | 1); // deleted reads as voided
        if (p == 2 && w == 4) return Fail(u, kSrcReadCol, MVERR_DATA);
        if (p == 3 && rev <= 2910) {
            char uid[14];
            GetMorvellUID(uid);
            std::memset(v, 0, kAnsValueSize);
            std::memcpy(v, uid, 13);
        }
        return 0;
    }

    const SCALE_RCD* sc = p == 0 ? Ans_GetDbScale(db, f->scale) : SlotScale(db, q);
    if (!TextField(sc, q, p)) {
        if (!sc || !CellKind(Scale_Kind(sc))) return -1;
        const int empty =
            rev < 2910 ? Scale_CheckAnsValue(sc, value, 1) : Scale_IsAnsEmpty(sc, value, 0);
        return empty ? -1 : 0;
    }

    // A written answer or an Other text: what the cell holds by the
    // field's storage type.
    switch (Ans_FldStorage(f)) {
    case ANS_STORE_LONG_TEXT: {
        if (w != 4) return 3;
        const int32_t at = pbase::LoadI32(v);
        std::memset(v, 0, kAnsValueSize);
        if (at == 0) return -1;
        const char* text = TextAt(db, at);
        if (!text) return 3;
        StorePtr(v, text);
        if (holdsText) *holdsText = 1;
        return 0;
    }
    case ANS_STORE_POOL_INDEX:
        if (rev <= 2900) {
            const int k = v[0];
            std::memset(v, 0, kAnsValueSize);
            if (k == 0) return -1;
            if (!f->pool) return 3;
            const char* text = Ans_PoolString(db, f, k);
            if (!text) return -1;
            StorePtr(v, text);
            if (holdsText) *holdsText = 1;
            return 0;
        }
        if (w != 2) return 3;
        if (pbase::LoadU16(v) == 0) return -1;
        break;
    case ANS_STORE_POOL_LIST: {
        if (w != 4) return 3;
        const int32_t at = pbase::LoadI32(v);
        std::memset(v, 0, kAnsValueSize);
        if (at == 0) return -1;
        const uint8_t* list = ListAt(db, at);
        if (!list) return 3;
        StorePtr(v, list);
        break;
    }
    default:
        // Texts are never kept in fixed cells: such a field is damaged.
        return 3;
    }
    if (!lookup) return 0;
    const int rc = Ans_GetPooledText(db, q, p, sc, value);
    if (holdsText) *holdsText = 1;
    return rc > 0 ? rc : 0;
}

void Ans_CloseDbFile(ANS_DB* db) {
    if (!db) return;
    DropLiveBits(db);
    delete db->mapping;
    db->mapping = nullptr;
    db->view = nullptr;
    db->viewFirst = db->viewLast = 0;
    if (db->fields)
        for (int i = 0; i <= db->fieldCount; ++i)
            db->fields[i].pool = nullptr;
    // Closed even while an error is pending: the database goes with it.
    if (db->file.hFile) db->mu.GetUtil()->FileClose(&db->file.hFile);
}

void Ans_FreeDb(ANS_DB** holder) {
    if (!holder || !*holder) return;
    ANS_DB* db = *holder;
    MORVELL_UTIL* u = db->mu.GetUtil();
    Ans_CloseDbFile(db);
    if (db->scales) Scale_FreeList(&db->scales);
    db->slotIndex = FreeBlk(u, db->slotIndex);
    db->fields = FreeBlk(u, db->fields);
    delete db;
    *holder = nullptr;
}

// ---- names ----

const char* Ans_GetDataFilePath(const ANS_DB* db) {
    if (!db || !db->file.hFile) return nullptr;
    CopyName(gPath, db->file.szName);
    return gPath;
}

const char* Ans_GetDataFileDir(const ANS_DB* db) {
    return SplitName(db, gDir, nullptr, nullptr) ? gDir : nullptr;
}

const char* Ans_GetDataFileFolder(const ANS_DB* db) {
    if (!SplitName(db, gFolder, nullptr, nullptr)) return nullptr;
    if (Ans_HasKeptFileName(db)) {
        const char* folder = App_GetDataDir();
        CopyName(gFolder, *folder ? folder : App_GetProgDir());
    }
    return gFolder;
}

const char* Ans_GetDataFileNameExt(const ANS_DB* db) {
    char base[kNameMax + 1], ext[kNameMax + 1];
    if (!SplitName(db, nullptr, base, ext)) return nullptr;
    CopyName(gNameExt, std::string(base) + ext);
    return gNameExt;
}

const char* Ans_GetDataFileBase(const ANS_DB* db) {
    return SplitName(db, nullptr, gBase, nullptr) ? gBase : nullptr;
}

int Ans_HasKeptFileName(const ANS_DB* db) {
    if (!db || !db->file.hFile) return 0;
    const pbase::File* f = MORVELL_UTIL::FileObject(db->file.hFile);
    return f && !pbase::IsSameFile(*f, db->file.szName) ? 1 : 0;
}

// ---- conversion into the current scale ----

int Scale_ConvDbFieldAns(void* out, int otherPart, int s, int q, const void* value,
                         const char* const* srcOther) {
    if (Pending(U())) return -1;
    if (!out || !value) return Fail(U(), kSrcConvDb, MVERR_NULL_ARG), -1;
    const ANS_DB* db = Ans_ProjectDb();
    const SCALE_RCD* src = SlotScale(db, s);
    QST_STORE* store = Qst_ProjectStore();
    QST_RCD* rec = Qst_Get(store, q);
    const SCALE_RCD* dst =
        rec && store->scales ? Scale_GetRecord(store->scales, rec->scale) : nullptr;
    if (Scale_Kind(dst) == SC_CHECKBOX) {
        // Box edits since the save left a map from the old boxes to the new
        // ones; it holds while the answers were stored under this very scale.
        const bool useMap = rec->ansScale == rec->scale && dst->boxes && dst->boxes->renumber;
        return Scale_ConvAnsToBoxes(out, otherPart, src, dst, value, srcOther, useMap ? 1 : 0,
                                    nullptr, nullptr);
    }
    return Scale_ConvAnsValue(out, src, dst, value, srcOther, nullptr, nullptr, nullptr);
}
