#include "questionnaire/scale_file.h"

#include "questionnaire/lang_file.h"

#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale_map.h"
#include "tiles/textblock.h"
#include "tiles/txsty.h"

using namespace pbase;

namespace {

constexpr int kFormatError = 3;

// A mappings entry in the stored block: flag word, name place, list place.
constexpr int32_t kMapsHeader = 8;
constexpr int32_t kMapsEntry = 12;

MORVELL_UTIL* Util() {
    return MORVELL_UTIL::Registered();
}

bool KeepsPattern(int kind) {
    return kind == SC_WRITTEN || kind == SC_NUMBERS || kind == SC_DATETIME;
}

// Kinds whose groups carry label sets and mappings.
bool HasLabelSets(int kind) {
    return kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK;
}

// A SHOA block from a sized heap block (null: an empty block).
int WriteBlock(const void* block, TILE_RCDIO& io, uint32_t* cs) {
    return io.WriteBlock(block, cs);
}
int WriteText(const char* text, TILE_RCDIO& io, uint32_t* cs) {
    return TextBlock_Write(io, text, cs);
}

// Reads a block; a text block must hold its terminating zero. Record fields
// are 4-byte aligned only, so the block comes through a local holder.
int ReadBlock(void** block, bool text, TILE_RCDIO& io, uint32_t* cs) {
    int rc = io.ReadBlock(block, cs);
    if (!rc && text && !TextBlock_IsSound(*block)) rc = kFormatError;
    if (rc) Util()->ShoFree(block);
    return rc;
}

template <class T> int ReadText(T** field, TILE_RCDIO& io, uint32_t* cs) {
    void* block = nullptr;
    int rc = ReadBlock(&block, true, io, cs);
    std::memcpy(static_cast<void*>(field), &block, sizeof block);
    return rc;
}

// The stored mappings block: 8 header bytes and count entries of 12 bytes.
bool MapsBlockOk(const void* maps) {
    int32_t size = Util()->ShoSize(maps);
    const uint8_t* p = static_cast<const uint8_t*>(maps);
    int count = size >= kMapsHeader ? LoadI16(p + 4) : -1;
    return count >= 0 && count <= kScMapsMax && count <= (size - kMapsHeader) / kMapsEntry;
}

// The mappings of a kind that keeps none: the block is checked, each defined
// entry's two blocks are read past, and nothing is kept.
int SkipMaps(TILE_RCDIO& io, uint32_t* cs) {
    void* maps = nullptr;
    int rc = ReadBlock(&maps, false, io, cs);
    if (!rc && maps && !MapsBlockOk(maps)) rc = kFormatError;
    if (!rc && maps) {
        const uint8_t* p = static_cast<const uint8_t*>(maps);
        int count = LoadI16(p + 4);
        for (int i = 0; !rc && i < count; i++) {
            if (!(LoadU32(p + kMapsHeader + kMapsEntry * i) & 1)) continue;
            for (int k = 0; !rc && k < 2; k++) {
                void* skip = nullptr;
                rc = io.ReadBlock(&skip, cs);
                Util()->ShoFree(&skip);
            }
        }
    }
    Util()->ShoFree(&maps);
    return rc;
}

// A PACKEDSTR block read from a file: 0 count, 2 reserved, 4 bytes used,
// 8 one offset per string (0 for empty), then the strings. Every offset must
// point at a string that ends inside the used bytes.
bool PackedStrOk(const void* block) {
    return PackedStrIsSound(block, Util()->ShoSize(block));
}

int LanguageCount() {
    LANG_TABLE* t = Lang_ProjectTable();
    return t ? Lang_GetCount(t) : 1;
}

// A label set inside an owner's group, in the languages' own form.
int WriteLabelSet(const LANG_LABEL_SET* set, TILE_RCDIO& io, uint32_t* cs) {
    return Lang_WriteLabelSet(set, io, cs);
}

template <class T> int ReadLabelSet(T** field, TILE_RCDIO& io, uint32_t* cs) {
    LANG_LABEL_SET* set = nullptr;
    int rc = Lang_ReadLabelSet(io, &set, cs);
    std::memcpy(static_cast<void*>(field), &set, sizeof set); // a partial set goes with its owner
    return rc;
}

template <class T> int ReadData(T** field, TILE_RCDIO& io, uint32_t* cs) {
    void* block = nullptr;
    int rc = ReadBlock(&block, false, io, cs);
    std::memcpy(static_cast<void*>(field), &block, sizeof block);
    return rc;
}

int32_t SizeOf(const void* block) {
    return block ? Util()->ShoSize(block) : 0;
}

// Group marks of files up to revision 2916: a bar that is not the first
// character and not escaped by a backslash opens a group and the next one
// closes it.
void ConvertOldBars(char* pattern) {
    if (!pattern || !pattern[0]) return;
    bool open = true;
    for (char* p = pattern + 1; *p; p++) {
        if (*p != '|' || p[-1] == '\\') continue;
        *p = open ? '{' : '}';
        open = !open;
    }
}

// Three old built-in names of long-answer written scales.
void RenameOldBuiltIn(SCALE_RCD* r) {
    if (Scale_Kind(r) != SC_WRITTEN || (r->flags & 0x780) != 0x180 || !r->name) return;
    int filter = int((r->flags >> 11) & 0xF);
    const char* to = nullptr;
    if (filter == 2 && !std::strcmp(r->name, "Morvell 4-letter PIN"))
        to = "Morvell 4-alphanumeric user ID";
    else if (filter == 3 && !std::strcmp(r->name, "Morvell 5-letter PIN"))
        to = "Morvell 5-alphanumeric user ID";
    else if (filter == 0 && !std::strcmp(r->name, "All-digits PIN for scanning") && r->pattern &&
             !std::strcmp(r->pattern, "000-000"))
        to = "All-digits user ID for scanning";
    if (!to) return;
    char* name = r->name;
    Util()->ShoStrCpy(&name, to);
    std::memcpy(static_cast<void*>(&r->name), &name, sizeof name);
}

// Files up to revision 2912: multi-answer and Other-box scales are
// unordered, and only ascending or descending ones keep a first-best mark.
void NormaliseOrder(SC_BOXES* b) {
    if (b->flags & (kBoxMulti | kBoxOther)) b->flags &= ~kBoxOrderMask;
    int order = int((b->flags & kBoxOrderMask) >> 1);
    if (order != 1 && order != 2) b->flags &= ~kBoxFirstBest;
}

// Per-box blocks must cover the boxes they describe.
bool BoxBlocksOk(const SCALE_RCD* r) {
    const SC_BOXES* b = r->boxes;
    int n = r->boxCount;
    return !((b->values && SizeOf(b->values) < 4 * n) ||
             (b->noAnswer && SizeOf(b->noAnswer) < (n + 7) / 8));
}

int SkipBlock(TILE_RCDIO& io, uint32_t* cs) {
    void* skip = nullptr;
    int rc = io.ReadBlock(&skip, cs);
    Util()->ShoFree(&skip);
    return rc;
}

// A new label set whose slot 0 holds a list read from a 2.0 layout.
template <class T> int ReadOldLabels(T** field, TILE_RCDIO& io, uint32_t* cs) {
    PACKEDSTR* list = nullptr;
    if (int rc = RcdIo_ReadPkStr20(&list, io, cs)) return rc;
    LANG_LABEL_SET* set = nullptr;
    Lang_CreateLabelSet(&set, LanguageCount());
    if (!set) {
        Util()->ShoFree(&list);
        return 13;
    }
    std::memcpy(static_cast<void*>(&set->list[0]), &list, sizeof list);
    std::memcpy(static_cast<void*>(field), &set, sizeof set);
    return 0;
}

} // namespace

// A packed string list of the 2.0 layout: a 16-bit size word (low 14 bits
// the list's size in words, 0 for none), then the list itself: a 16-bit
// count n, n 16-bit offsets from the count, the strings. It comes back in
// the current layout, whose offsets are 8 + 4n - (2 + 2n) bytes further on.
int RcdIo_ReadPkStr20(PACKEDSTR** out, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t w[2];
    if (int rc = io.ReadBytes(w, 2, cs)) return rc;
    int32_t bytes = (LoadU16(w) & 0x3FFF) * 2;
    if (!bytes) return 0;
    if (bytes < 2) return kFormatError;
    std::vector<uint8_t> old(size_t(bytes), 0);
    if (int rc = io.ReadBytes(old.data(), bytes, cs)) return rc;
    int n = LoadU16(old.data());
    if (2 + 2 * n > bytes) return kFormatError;
    int32_t strBytes = bytes - 2 - 2 * n, table = 8 + 4 * n, shift = table - (2 + 2 * n);
    void* block = nullptr;
    if (!Util()->ShoAlloc(&block, table + strBytes)) return 13;
    uint8_t* p = static_cast<uint8_t*>(block);
    std::memset(p, 0, size_t(table));
    StoreU16(p, uint16_t(n));
    StoreI32(p + 4, table + strBytes);
    for (int i = 0; i < n; i++) {
        int o = LoadU16(old.data() + 2 + 2 * i);
        StoreI32(p + 8 + 4 * i, o ? o + shift : 0);
    }
    std::memcpy(p + table, old.data() + 2 + 2 * n, size_t(strBytes));
    if (!PackedStrOk(block)) {
        Util()->ShoFree(&block);
        return kFormatError;
    }
    *out = static_cast<PACKEDSTR*>(block);
    return 0;
}

int Scale_WriteImpExpMaps(const SCALE_IMPEXP_MAPS* maps, TILE_RCDIO& io, uint32_t* cs) {
    int count = Scale_ImpExpMapCount(maps);
    bool any = false;
    for (int i = 0; i < count; i++)
        any = any || (maps->entry[i].flags & kScMapDefined);
    if (!any) return io.WriteBlock(nullptr, cs);
    void* img = nullptr;
    if (!Util()->ShoAlloc(&img, kMapsHeader + kMapsEntry * count)) return 13;
    uint8_t* p = static_cast<uint8_t*>(img);
    std::memset(p, 0, size_t(kMapsHeader + kMapsEntry * count)); // pointer places stay zero
    StoreI16(p + 4, maps->count);
    StoreU16(p + 6, maps->reserved);
    for (int i = 0; i < count; i++)
        StoreU32(p + kMapsHeader + kMapsEntry * i, maps->entry[i].flags);
    int rc = io.WriteBlock(img, cs);
    Util()->ShoFree(&img);
    for (int i = 0; !rc && i < count; i++) {
        const SCALE_IMPEXP_MAP& e = maps->entry[i];
        if (!(e.flags & kScMapDefined)) continue;
        rc = WriteText(e.name, io, cs);
        if (!rc) rc = io.WriteBlock(e.texts, cs);
    }
    return rc;
}

int Scale_ReadImpExpMaps(SCALE_IMPEXP_MAPS** out, TILE_RCDIO& io, uint32_t* cs) {
    if (!out || *out) return kFormatError;
    void* block = nullptr;
    int rc = ReadBlock(&block, false, io, cs);
    if (rc || !block) return rc;
    if (!MapsBlockOk(block)) {
        Util()->ShoFree(&block);
        return kFormatError;
    }
    const uint8_t* p = static_cast<const uint8_t*>(block);
    int count = LoadI16(p + 4);
    SCALE_IMPEXP_MAPS* m = Scale_NewImpExpMaps(count);
    if (m) {
        m->reserved = LoadU16(p + 6);
        // Bits of the flag word past the two defined ones are kept as read.
        for (int i = 0; i < count; i++)
            m->entry[i].flags = LoadU32(p + kMapsHeader + kMapsEntry * i);
    }
    Util()->ShoFree(&block);
    if (!m) return 13;
    *out = m;
    for (int i = 0; i < count; i++) {
        SCALE_IMPEXP_MAP& e = m->entry[i];
        if (!(e.flags & kScMapDefined)) continue;
        if ((rc = ReadText(&e.name, io, cs))) return rc;
        void* list = nullptr;
        if ((rc = ReadBlock(&list, false, io, cs))) return rc;
        if (list && !PackedStrOk(list)) {
            Util()->ShoFree(&list);
            return kFormatError;
        }
        std::memcpy(static_cast<void*>(&e.texts), &list, sizeof list);
    }
    return 0;
}

void Scale_EncodeRcd(const SCALE_RCD& r, uint8_t* out) {
    std::memset(out, 0, kScaleRcdSize); // pointer places stay zero
    StoreU16(out + 4, r.type);
    StoreU16(out + 6, r.reserved1);
    StoreU32(out + 16, r.flags);
    StoreU16(out + 20, r.numFmt);
    StoreU16(out + 22, r.reserved2);
    StoreF32(out + 24, r.numMin);
    StoreF32(out + 28, r.numMax);
    std::memcpy(out + 32, r.dtMin.b, 5);
    std::memcpy(out + 37, r.dtMax.b, 5);
    std::memcpy(out + 42, r.dtFmt.date, 4);
    std::memcpy(out + 46, r.dtFmt.time, 4);
    StoreI16(out + 50, r.rateMin);
    StoreI16(out + 52, r.rateMax);
    StoreU16(out + 54, r.reserved3);
    StoreU32(out + 60, r.rankFlags);
    StoreI16(out + 76, r.boxCount);
    StoreU16(out + 78, r.reserved4);
    out[84] = r.ansSize;
    out[85] = r.number;
    StoreU16(out + 86, r.reserved5);
}

void Scale_DecodeRcd(const uint8_t* in, size_t len, SCALE_RCD& r) {
    uint8_t img[kScaleRcdSize] = {};
    std::memcpy(img, in, len < kScaleRcdSize ? len : kScaleRcdSize);
    ByteReader b(img, kScaleRcdSize);
    b.Skip(4);
    r.type = b.U16();
    r.reserved1 = b.U16();
    b.Skip(8);
    r.flags = b.U32();
    r.numFmt = b.U16();
    r.reserved2 = b.U16();
    r.numMin = b.F32();
    r.numMax = b.F32();
    b.Bytes(r.dtMin.b, 5);
    b.Bytes(r.dtMax.b, 5);
    b.Bytes(r.dtFmt.date, 4);
    b.Bytes(r.dtFmt.time, 4);
    r.rateMin = b.I16();
    r.rateMax = b.I16();
    r.reserved3 = b.U16();
    b.Skip(4);
    r.rankFlags = b.U32();
    b.Skip(12);
    r.boxCount = b.I16();
    r.reserved4 = b.U16();
    b.Skip(4);
    r.ansSize = b.U8();
    r.number = b.U8();
    r.reserved5 = b.U16();
    Scale_ClearRefs(&r);
}

void Scale_EncodeBoxes(const SC_BOXES& x, uint8_t* out) {
    std::memset(out, 0, kScBoxesSize);
    StoreU32(out + 4, x.flags);
    out[28] = x.renumberCount;
    out[29] = x.otherPosBefore;
    StoreU16(out + 30, x.reserved);
}

void Scale_DecodeBoxes(const uint8_t* in, SC_BOXES& x) {
    x.flags = LoadU32(in + 4);
    x.renumberCount = in[28];
    x.otherPosBefore = in[29];
    x.reserved = LoadU16(in + 30);
    Scale_ClearBoxRefs(&x);
}

void Scale_EncodeListHeader(const SCALE_LIST& l, uint8_t* out) {
    std::memset(out, 0, kScaleListHdrSize);
    StoreI16(out + 4, l.count);
    StoreI16(out + 6, l.fixed);
}

void Scale_ClearRefs(SCALE_RCD* r) {
    r->mu.m_pUtil = nullptr;
    r->name = nullptr;
    r->pattern = nullptr;
    r->endLabels = nullptr;
    r->rankLabels = nullptr;
    r->rankValues = nullptr;
    r->rankLegends = nullptr;
    r->boxes = nullptr;
    r->maps = nullptr;
    r->naLabel = nullptr;
    r->flags &= 0x3FFFF;
    r->rankFlags &= 0x3FFF;
}

void Scale_ClearBoxRefs(SC_BOXES* b) {
    b->mu.m_pUtil = nullptr;
    b->labels = nullptr;
    b->noAnswer = nullptr;
    b->values = nullptr;
    b->legends = nullptr;
    b->renumber = nullptr;
    b->flags &= 0x3F;
}

void Scale_SetOwnPositions(SC_BOXES* boxes, int boxCount) {
    if (!boxes) return;
    boxes->renumberCount = uint8_t(boxCount);
    boxes->otherPosBefore = uint8_t((boxes->flags & kBoxOther) ? boxCount + 1 : 0);
}

int Scale_WriteBoxes(const SC_BOXES* b, int boxCount, TILE_RCDIO& io, uint32_t* cs) {
    if (!b) return kFormatError;
    // The answers the file holds stand at the boxes' own positions, whatever
    // edits the record awaits: the file says so, as its reader takes it.
    SC_BOXES stored = *b;
    Scale_SetOwnPositions(&stored, boxCount);
    uint8_t img[kScBoxesSize];
    Scale_EncodeBoxes(stored, img);
    if (int rc = io.WriteSized(img, int(kScBoxesSize), cs)) return rc;
    if (int rc = WriteLabelSet(b->labels, io, cs)) return rc;
    if (int rc = WriteBlock(b->noAnswer, io, cs)) return rc;
    if (int rc = WriteBlock(b->values, io, cs)) return rc;
    return WriteBlock(b->legends, io, cs);
}

int Scale_ReadBoxes(SC_BOXES* b, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t img[kScBoxesSize];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, int(kScBoxesSize), cs)) return rc;
    if (len != int(kScBoxesSize)) return kFormatError;
    Scale_DecodeBoxes(img, *b);
    b->mu.Initialize(Util());
    if (int rc = ReadLabelSet(&b->labels, io, cs)) return rc;
    if (int rc = ReadData(&b->noAnswer, io, cs)) return rc;
    if (int rc = ReadData(&b->values, io, cs)) return rc;
    return ReadData(&b->legends, io, cs);
}

int Scale_WriteRecord(const SCALE_RCD* r, TILE_RCDIO& io, uint32_t* cs) {
    if (!r) return kFormatError;
    int kind = Scale_Kind(r);
    if (kind == SC_CHECKBOX && !r->boxes) return kFormatError;
    uint8_t img[kScaleRcdSize];
    Scale_EncodeRcd(*r, img);
    if (int rc = io.WriteSized(img, int(kScaleRcdSize), cs)) return rc;
    if (int rc = WriteText(r->name, io, cs)) return rc;
    if (KeepsPattern(kind))
        if (int rc = WriteText(r->pattern, io, cs)) return rc;
    if (kind == SC_RATING)
        if (int rc = WriteLabelSet(r->endLabels, io, cs)) return rc;
    if (kind == SC_CHECKBOX)
        if (int rc = Scale_WriteBoxes(r->boxes, r->boxCount, io, cs)) return rc;
    if (kind == SC_RANK) {
        if (int rc = WriteLabelSet(r->rankLabels, io, cs)) return rc;
        if (int rc = WriteBlock(r->rankValues, io, cs)) return rc;
        if (int rc = WriteBlock(r->rankLegends, io, cs)) return rc;
    }
    if (int rc = Scale_WriteImpExpMaps(r->maps, io, cs)) return rc;
    return WriteText(r->naLabel, io, cs);
}

int Scale_ReadRecord(SCALE_RCD* r, TILE_RCDIO& io, uint32_t* cs) {
    int rev = io.Revision();
    uint8_t img[kScaleRcdSize];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, int(kScaleRcdSize), cs)) return rc;
    bool ok = rev <= 2908 ? len == 88 : rev == 2909 ? (len == 92 || len == 96) : len == 96;
    if (!ok) return kFormatError;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    Scale_DecodeRcd(img, size_t(len), *r);
    r->mu.Initialize(Util());
    if (int rc = ReadText(&r->name, io, cs)) return rc;
    int kind = Scale_Kind(r);
    if (kind == SC_RATING)
        if (int rc = ReadLabelSet(&r->endLabels, io, cs)) return rc;
    if (kind == SC_RANK) {
        if (int rc = ReadLabelSet(&r->rankLabels, io, cs)) return rc;
        if (int rc = ReadData(&r->rankValues, io, cs)) return rc;
        if (int rc = ReadData(&r->rankLegends, io, cs)) return rc;
        if (SizeOf(r->rankValues) % 4 ||
            (r->rankValues && SizeOf(r->rankValues) < 4 * Scale_RankCount(r)))
            return kFormatError;
    }
    if (kind == SC_CHECKBOX) {
        if (r->boxCount < 0 || r->boxCount > kScMaxBoxes) return kFormatError;
        SC_BOXES* b = nullptr;
        if (!Util()->ShoAlloc(&b, int32_t(sizeof(SC_BOXES)))) return kFormatError;
        std::memset(static_cast<void*>(b), 0, sizeof *b);
        std::memcpy(static_cast<void*>(&r->boxes), &b, sizeof b);
        if (int rc = Scale_ReadBoxes(b, io, cs)) return rc;
        if (!BoxBlocksOk(r)) return kFormatError;
        Scale_SetOwnPositions(b, r->boxCount);
        if (rev <= 2912) NormaliseOrder(b);
        Scale_FixLegendBlock(r);
        if (rev <= 2904) Scale_ConvOldPlaceScale(r);
    }
    if (kind == SC_WRITTEN || (KeepsPattern(kind) && rev >= 2907))
        if (int rc = ReadText(&r->pattern, io, cs)) return rc;
    if (kind == SC_WRITTEN && rev < 2902) {
        uint32_t type = r->flags & 0x780;
        uint32_t t = type == 0x80 ? 0x180 : (r->flags & 0x8000) ? 0x100 : 0x80;
        r->flags = (r->flags & ~0x8780u) | t;
    }
    if (rev < 2903) {
        r->rankFlags &= ~0x22u;
        r->flags &= ~kScHasNa;
    }
    if (rev >= 2909) {
        if (HasLabelSets(kind)) {
            SCALE_IMPEXP_MAPS* maps = nullptr;
            int rc = Scale_ReadImpExpMaps(&maps, io, cs);
            r->maps = maps;
            if (rc) return rc;
        } else if (int rc = SkipMaps(io, cs)) {
            return rc;
        }
        if (len == 96) {
            if (int rc = ReadText(&r->naLabel, io, cs)) return rc;
            if (rev < 3003) {
                void* drop = nullptr;
                std::memcpy(&drop, static_cast<void*>(&r->naLabel), sizeof drop);
                Util()->ShoFree(&drop);
                std::memset(static_cast<void*>(&r->naLabel), 0, sizeof drop);
            }
        }
    }
    if (rev <= 2916) ConvertOldBars(r->pattern);
    return 0;
}

int Scale_ReadOldBoxes(SC_BOXES* b, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t img[kScBoxesSize];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, int(kScBoxesSize), cs)) return rc;
    if (len != int(kScBoxesSize)) return kFormatError;
    uint32_t flags = LoadU32(img + 4);
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    b->mu.Initialize(Util());
    // Bits 0-1 stay; bits 2-3 move up to the first-best mark and the Other box.
    b->flags = (flags & 3) | ((flags & 0xC) << 1);
    if (int rc = ReadOldLabels(&b->labels, io, cs)) return rc;
    if (int rc = SkipBlock(io, cs)) return rc;
    if (int rc = ReadData(&b->noAnswer, io, cs)) return rc;
    for (int k = 0; k < 2; k++)
        if (int rc = SkipBlock(io, cs)) return rc;
    if (int rc = ReadData(&b->values, io, cs)) return rc;
    return ReadData(&b->legends, io, cs);
}

// Old record, 60 bytes: 0 type, 6 kind code (bits 0-4), 8 answer size, 10
// bit 0 multiple written answers, 24 number format (bits 0-6), 36 date half,
// 40 time half, 44 rating minimum, 46 rating maximum, 50 bit 0 first-best
// mark, 54 box count; the other bytes have no use.
int Scale_ReadOldRecord(SCALE_RCD* r, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t img[60];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, int(sizeof img), cs)) return rc;
    if (len != int(sizeof img)) return kFormatError;
    int code = int(LoadU32(img + 6) & 0x1F);
    if (code > 14) return kFormatError;
    int kind = code == 3    ? SC_WRITTEN
               : code == 4  ? SC_NUMBERS
               : code == 5  ? SC_RATING
               : code == 9  ? SC_ONEBYTE
               : code == 10 ? 5
               : code == 13 ? SC_CHECKBOX
               : code == 14 ? SC_DATETIME
                            : 0;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    Scale_InitRecord(r, -1, 0);
    r->mu.Initialize(Util());
    r->flags = uint32_t(kind);
    r->type = LoadU16(img);
    r->ansSize = img[8];
    if (kind == SC_WRITTEN && (img[10] & 1)) r->flags |= 0x100;
    r->numFmt = uint16_t((r->numFmt & ~0x7Fu) | (LoadU16(img + 24) & 0x7F));
    std::memcpy(r->dtFmt.date, img + 36, 4);
    std::memcpy(r->dtFmt.time, img + 40, 4);
    if (kind == SC_RATING) {
        r->rateMin = LoadI16(img + 44);
        r->rateMax = LoadI16(img + 46);
        if (img[50] & 1) r->rankFlags |= 1;
    }
    int boxes = LoadI16(img + 54);
    if (int rc = ReadText(&r->name, io, cs)) return rc;
    uint8_t skip[201];
    if (int rc = io.ReadSized(skip, &len, int(sizeof skip), cs)) return rc;
    if (kind == SC_RATING) {
        if (int rc = ReadOldLabels(&r->endLabels, io, cs)) return rc;
        if (int rc = SkipBlock(io, cs)) return rc;
    }
    if (kind == SC_CHECKBOX) {
        if (boxes < 0 || boxes > kScMaxBoxes) return kFormatError;
        r->boxCount = int16_t(boxes);
        SC_BOXES* b = nullptr;
        if (!Util()->ShoAlloc(&b, int32_t(sizeof(SC_BOXES)))) return 13;
        std::memset(static_cast<void*>(b), 0, sizeof *b);
        std::memcpy(static_cast<void*>(&r->boxes), &b, sizeof b);
        if (int rc = Scale_ReadOldBoxes(b, io, cs)) return rc;
        if (!BoxBlocksOk(r)) return kFormatError;
        Scale_SetOwnPositions(b, r->boxCount);
        NormaliseOrder(b);
        Scale_FixLegendBlock(r);
    }
    return 0;
}

void Scale_FixLegendBlock(SCALE_RCD* r) {
    if (Scale_Kind(r) != SC_CHECKBOX || !r->boxes || !r->boxes->legends) return;
    int32_t want = 2 * r->boxCount + 4;
    int32_t have = SizeOf(r->boxes->legends);
    if (have >= want) return;
    void* block = r->boxes->legends;
    if (!Util()->ShoReSize(&block, want)) return;
    uint8_t* p = static_cast<uint8_t*>(block);
    int32_t moved = have > 2 ? have - 2 : 0;
    std::memmove(p + 4, p + 2, size_t(moved));
    std::memset(p + 4 + moved, 0, size_t(want - 4 - moved));
    std::memcpy(p, "NaOt", 4);
    r->boxes->legends = p;
}

int Scale_WriteList(const SCALE_LIST* list, TILE_RCDIO& io) {
    if (!list || list->count < 0 || (list->count > 0 && !list->recs)) return kFormatError;
    uint8_t hdr[kScaleListHdrSize];
    Scale_EncodeListHeader(*list, hdr);
    uint32_t cs = 0;
    if (int rc = io.WriteSized(hdr, int(kScaleListHdrSize), &cs)) return rc;
    for (int i = 0; i < list->count; i++)
        if (int rc = Scale_WriteRecord(&list->recs[i], io, &cs)) return rc;
    return io.WriteCS(cs);
}

int Scale_ReadList(TILE_RCDIO& io, SCALE_LIST** out) {
    if (!out || *out) return kFormatError;
    int rev = io.Revision();
    // Revision 2900 and older: count, fixed count and 2 ignored bytes.
    bool old = rev <= 2900;
    int want = old ? 6 : int(kScaleListHdrSize);
    uint8_t hdr[kScaleListHdrSize];
    int len = 0;
    uint32_t cs = 0;
    if (int rc = io.ReadSized(hdr, &len, want, &cs)) return rc;
    if (len != want) return kFormatError;
    int count = LoadI16(hdr + (old ? 0 : 4));
    if (count < 0 || count > kScListMax) return kFormatError;
    Scale_CreateList(out);
    SCALE_LIST* list = *out;
    if (!list) return kFormatError;
    list->fixed = LoadI16(hdr + (old ? 2 : 6));
    if (count > 0) {
        Util()->ShoAlloc(&list->recs, int32_t(count * sizeof(SCALE_RCD)));
        if (!list->recs) return kFormatError; // a new block reads zero
    }
    for (int i = 0; i < count; i++) {
        SCALE_RCD* r = &list->recs[i];
        // A list read in part keeps the records read so far.
        int rc = old ? Scale_ReadOldRecord(r, io, &cs) : Scale_ReadRecord(r, io, &cs);
        list->count = int16_t(i + 1);
        if (rc) return rc;
        r->number = uint8_t(i + 1);
        RenameOldBuiltIn(r);
    }
    if (int rc = io.ReadCS(cs)) return rc;
    if (rev >= 2901 && rev <= 2913) {
        Scale_AddBuiltIns(list, 0x50, rev);
        if (Util()->ErrStat_HowMany()) return 13;
    }
    return 0;
}
