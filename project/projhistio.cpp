// The history and access sections of the project file.
//
// History section, one running checksum from 0 over every part:
//   sized record of 56 bytes (the history record), SHOA block of the
//   created-as text, then for the import, data-export and publish lists in
//   turn each entry as a sized record of 32 bytes, a SHOA block of its text
//   and one of its log; the 4-byte checksum last.
// Access section: sized record of 72 bytes, then its 4-byte checksum.
#include <algorithm>
#include <cstring>

#include "platform/base/codec.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "tiles/txsty.h"
#include "tiles/textblock.h"

using namespace projutil;

namespace {

// Publish entries of 28 bytes (no log block) come from files of this revision
// and older; import kinds moved from bits 0-2 to bits 4-8 in revision 3002.
constexpr int kRevOldPublish = 2917;
constexpr int kRevImportKindMoved = 3002;
constexpr long kEntrySize = long(sizeof(PROJ_HIST_ENTRY));

struct LIST_IO {
    int32_t* count;
    PROJ_HIST_ENTRY* (*get)(PROJ_HISTORY*);
    void (*set)(PROJ_HISTORY*, PROJ_HIST_ENTRY*);
    uint16_t readSrc;
};

PROJ_HIST_ENTRY* GetImports(PROJ_HISTORY* h) {
    return h->imports;
}
PROJ_HIST_ENTRY* GetDataExps(PROJ_HISTORY* h) {
    return h->dataExps;
}
PROJ_HIST_ENTRY* GetPublishes(PROJ_HISTORY* h) {
    return h->publishes;
}
void SetImports(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e) {
    h->imports = e;
}
void SetDataExps(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e) {
    h->dataExps = e;
}
void SetPublishes(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e) {
    h->publishes = e;
}

// Reads a SHOA block into a fresh heap block (null for an empty one).
int ReadBlock(TILE_RCDIO& io, char** out, uint32_t* cs) {
    void* block = nullptr;
    int r = io.ReadBlock(&block, cs);
    *out = static_cast<char*>(block);
    return r;
}

} // namespace

int Proj_WriteHistoryIo(PROJ_HISTORY* h, TILE_RCDIO& io) {
    if (h == nullptr) return Fail(Proj_Get()->util, 0x3117, 0xD003);
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, 0x3117)) return TopErr(u);
    uint32_t cs = 0;
    uint8_t rec[kProjHistRcdSize];
    Proj_EncodeHistRcd(h, rec);
    int r = io.WriteSized(rec, kProjHistRcdSize, &cs);
    if (r == 0) r = TextBlock_Write(io, h->createdAs, &cs);
    const struct {
        int32_t count;
        const PROJ_HIST_ENTRY* entries;
    } lists[] = {{h->importCount, h->imports},
                 {h->dataExpCount, h->dataExps},
                 {h->publishCount, h->publishes}};
    for (const auto& l : lists) {
        for (int32_t i = 0; r == 0 && i < l.count && l.entries != nullptr; ++i) {
            uint8_t ent[kProjHistEntrySize];
            Proj_EncodeHistEntry(&l.entries[i], ent);
            r = io.WriteSized(ent, kProjHistEntrySize, &cs);
            if (r == 0) r = TextBlock_Write(io, l.entries[i].text, &cs);
            if (r == 0) r = TextBlock_Write(io, l.entries[i].log, &cs);
        }
    }
    if (r == 0) r = io.WriteCS(cs);
    Leave(u, 0x3117);
    return r;
}

int Proj_ReadHistoryIo(PROJ_HISTORY* h, TILE_RCDIO& io) {
    if (h == nullptr) return Fail(Proj_Get()->util, 0x3118, 0xD003);
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, 0x3118)) return TopErr(u);
    int rev = io.Revision();
    uint32_t cs = 0;
    uint8_t rec[kProjHistRcdSize];
    int len = 0;
    int r = io.ReadSized(rec, &len, kProjHistRcdSize, &cs);
    if (r != 0) return r;
    if (len != kProjHistRcdSize) return 3;
    PROJ_HISTORY read{};
    Proj_DecodeHistRcd(rec, &read);
    int32_t counts[3] = {read.importCount, read.dataExpCount, read.publishCount};
    for (int32_t c : counts)
        if (c < 0) return 3;
    h->created = read.created;
    h->changedSaved = read.changedSaved;
    h->saved = read.saved;
    char* createdAs = nullptr;
    r = ReadBlock(io, &createdAs, &cs);
    h->createdAs = FreeBlk(u, h->createdAs);
    h->createdAs = createdAs;
    if (r != 0) return r;
    const LIST_IO lists[] = {{&h->importCount, GetImports, SetImports, 0x311D},
                             {&h->dataExpCount, GetDataExps, SetDataExps, 0x3124},
                             {&h->publishCount, GetPublishes, SetPublishes, 0x312B}};
    for (int k = 0; k < 3; ++k) {
        const LIST_IO& l = lists[k];
        // The array grows as entries arrive, so a count beyond the file's data
        // ends in a short read and never in a huge allocation; it ends with
        // exactly count entries.
        for (int32_t i = 0; i < counts[k]; ++i) {
            uint8_t ent[kProjHistEntrySize];
            r = io.ReadSized(ent, &len, kProjHistEntrySize, &cs);
            if (r != 0) return r;
            bool oldPublish = k == 2 && len == kProjHistOldPublishSize && rev <= kRevOldPublish;
            if (len != kProjHistEntrySize && !oldPublish) return 3;
            PROJ_HIST_ENTRY* a = l.get(h);
            long cap = Size(u, a) / kEntrySize;
            if (i >= cap) {
                a = ReSizeBlk(u, a,
                              std::min<long>(counts[k], std::max<long>(16, 2 * cap)) * kEntrySize);
                if (a == nullptr) return Leave(u, l.readSrc);
                l.set(h, a);
            }
            PROJ_HIST_ENTRY& e = a[i];
            std::memset(&e, 0, sizeof(e));
            e.util = u;
            Proj_DecodeHistEntry(ent, len, &e);
            if (k == 0 && (rev < kRevImportKindMoved || (e.flags & 7) != 0))
                e.flags = (e.flags & ~0x1F7u) | ((e.flags & 7) << 4);
            *l.count = i + 1;
            char* block = nullptr;
            r = ReadBlock(io, &block, &cs);
            e.text = block;
            if (r == 0 && !oldPublish) {
                r = ReadBlock(io, &block, &cs);
                e.log = block;
            }
            if (r != 0) return r;
        }
        PROJ_HIST_ENTRY* a = l.get(h);
        if (a != nullptr && Size(u, a) != counts[k] * kEntrySize) {
            a = ReSizeBlk(u, a, counts[k] * kEntrySize);
            if (a == nullptr) return Leave(u, l.readSrc);
            l.set(h, a);
        }
    }
    r = io.ReadCS(cs);
    Leave(u, 0x3118);
    return r;
}

int Proj_WriteAccessIo(PROJ_ACCESS* a, TILE_RCDIO& io) {
    if (a == nullptr) return Fail(Proj_Get()->util, 0x3131, 0xD003);
    MORVELL_UTIL* u = a->util;
    if (Refuse(u, 0x3131)) return TopErr(u);
    uint32_t cs = 0;
    uint8_t rec[kProjAccessRcdSize];
    Proj_EncodeAccess(a, rec);
    int r = io.WriteSized(rec, kProjAccessRcdSize, &cs);
    if (r == 0) r = io.WriteCS(cs);
    Leave(u, 0x3131);
    return r;
}

int Proj_ReadAccessIo(PROJ_ACCESS* a, TILE_RCDIO& io) {
    if (a == nullptr) return Fail(Proj_Get()->util, 0x312F, 0xD003);
    MORVELL_UTIL* u = a->util;
    if (Refuse(u, 0x312F)) return TopErr(u);
    uint32_t cs = 0;
    uint8_t rec[kProjAccessRcdSize];
    int len = 0;
    int r = io.ReadSized(rec, &len, kProjAccessRcdSize, &cs);
    if (r != 0) return r;
    if (len != kProjAccessRcdSize) return 3;
    r = io.ReadCS(cs);
    if (r != 0) return r;
    Proj_DecodeAccess(a, rec);
    Leave(u, 0x312F);
    return 0;
}
