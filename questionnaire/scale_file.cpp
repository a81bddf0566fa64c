#include "questionnaire/scale_file.h"

#include "questionnaire/lang_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale_map.h"
#include "tiles/textblock.h"
#include "tiles/txsty.h"

using namespace pbase;

template <class IO> void Fields(IO& io, SCALE_IMPEXP_MAP& e) {
    io.U32("flags", e.flags); // bits past the defined ones kept as read
    ZQ_PTR(io, "name", e.name);
    ZQ_PTR(io, "texts", e.texts);
}

// The mappings block: a header, then count entries.
template <class IO> void Fields(IO& io, SCALE_IMPEXP_MAPS& m) {
    io.Zero("mu", 4);
    io.I16("count", m.count);
    io.U16("reserved", m.reserved);
    io.Tail("entry", m.entry, m.count);
}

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
// The mappings record of a stored block whose count has been checked; null
// when there is no memory.
SCALE_IMPEXP_MAPS* DecodeMaps(const void* block) {
    ByteReader r(block, size_t(Util()->ShoSize(block)));
    SCALE_IMPEXP_MAPS* m = Scale_NewImpExpMaps(LoadI16(r.Data() + 4));
    if (m) ReadFields(r, *m);
    return m;
}

// The mappings of a kind that keeps none: the block is checked, each defined
// entry's two blocks are read past, and nothing is kept.
int SkipMaps(TILE_RCDIO& io, uint32_t* cs) {
    void* maps = nullptr;
    int rc = ReadBlock(&maps, false, io, cs);
    if (!rc && maps && !MapsBlockOk(maps)) rc = kFormatError;
    if (!rc && maps) {
        SCALE_IMPEXP_MAPS* m = DecodeMaps(maps);
        if (!m) rc = 13;
        for (int i = 0; !rc && i < m->count; i++) {
            if (!(m->entry[i].flags & 1)) continue;
            for (int k = 0; !rc && k < 2; k++) {
                void* skip = nullptr;
                rc = io.ReadBlock(&skip, cs);
                Util()->ShoFree(&skip);
            }
        }
        Scale_FreeImpExpMaps(&m);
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
    WriteFields(img, size_t(kMapsHeader + kMapsEntry * count), *maps);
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
    SCALE_IMPEXP_MAPS* m = DecodeMaps(block);
    const int count = m ? m->count : 0;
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

// The stored layouts, one description each for the reader, the writer and the
// layout listing: pointers (the utility holder among them) are zero and come
// back null, and reading cuts the flag bits a stored record does not keep
// (stored as they stand).

template <class IO> void Fields(IO& io, SCALE_RCD& r) {
    ZQ_PTR(io, "mu", r.mu);
    io.U16("type", r.type);
    io.U16("reserved1", r.reserved1);
    ZQ_PTR(io, "name", r.name);
    ZQ_PTR(io, "pattern", r.pattern);
    io.UnkeptBits("flags", r.flags, ~uint32_t(0x3FFFF));
    io.U16("numFmt", r.numFmt);
    io.U16("reserved2", r.reserved2);
    io.F32("numMin", r.numMin);
    io.F32("numMax", r.numMax);
    io.Bytes("dtMin", r.dtMin.b);
    io.Bytes("dtMax", r.dtMax.b);
    io.Bytes("dtFmt.date", r.dtFmt.date);
    io.Bytes("dtFmt.time", r.dtFmt.time);
    io.I16("rateMin", r.rateMin);
    io.I16("rateMax", r.rateMax);
    io.U16("reserved3", r.reserved3);
    ZQ_PTR(io, "endLabels", r.endLabels);
    io.UnkeptBits("rankFlags", r.rankFlags, ~uint32_t(0x3FFF));
    ZQ_PTR(io, "rankLabels", r.rankLabels);
    ZQ_PTR(io, "rankValues", r.rankValues);
    ZQ_PTR(io, "rankLegends", r.rankLegends);
    io.I16("boxCount", r.boxCount);
    io.U16("reserved4", r.reserved4);
    ZQ_PTR(io, "boxes", r.boxes);
    io.U8("ansSize", r.ansSize);
    io.U8("number", r.number);
    io.U16("reserved5", r.reserved5);
    ZQ_PTR(io, "maps", r.maps);
    ZQ_PTR(io, "naLabel", r.naLabel);
}

template <class IO> void Fields(IO& io, SC_BOXES& b) {
    ZQ_PTR(io, "mu", b.mu);
    io.UnkeptBits("flags", b.flags, ~uint32_t(0x3F));
    ZQ_PTR(io, "labels", b.labels);
    ZQ_PTR(io, "noAnswer", b.noAnswer);
    ZQ_PTR(io, "values", b.values);
    ZQ_PTR(io, "legends", b.legends);
    ZQ_PTR(io, "renumber", b.renumber);
    io.U8("renumberCount", b.renumberCount);
    io.U8("otherPosBefore", b.otherPosBefore);
    io.U16("reserved", b.reserved);
}

// The list's header; its last word is not kept.
template <class IO> void Fields(IO& io, SCALE_LIST& l) {
    io.Zero("mu", 4);
    io.I16("count", l.count);
    io.I16("fixed", l.fixed);
    ZQ_PTR(io, "recs", l.recs);
    io.Zero("reserved", 4);
}

void Scale_EncodeRcd(const SCALE_RCD& r, uint8_t* out) {
    WriteFields(out, kScaleRcdSize, r);
}

void Scale_DecodeRcd(const uint8_t* in, size_t len, SCALE_RCD& r) {
    uint8_t img[kScaleRcdSize] = {};
    std::memcpy(img, in, len < kScaleRcdSize ? len : kScaleRcdSize);
    ReadFields(img, kScaleRcdSize, r);
}

void Scale_EncodeBoxes(const SC_BOXES& x, uint8_t* out) {
    WriteFields(out, kScBoxesSize, x);
}

void Scale_DecodeBoxes(const uint8_t* in, SC_BOXES& x) {
    ReadFields(in, kScBoxesSize, x);
}

void Scale_EncodeListHeader(const SCALE_LIST& l, uint8_t* out) {
    WriteFields(out, kScaleListHdrSize, l);
}

void Scale_ClearRefs(SCALE_RCD* r) {
    ClearRunTime(*r);
}

void Scale_ClearBoxRefs(SC_BOXES* b) {
    ClearRunTime(*b);
}

std::string Scale_FileLayouts() {
    return LayoutText<SCALE_RCD>("SCALE_RCD", kScaleRcdSize) +
           LayoutText<SC_BOXES>("SC_BOXES", kScBoxesSize) +
           LayoutText<SCALE_LIST>("SCALE_LIST (header)", kScaleListHdrSize) +
           LayoutText<SCALE_IMPEXP_MAPS>("SCALE_IMPEXP_MAPS (block)",
                                         size_t(kMapsHeader + kMapsEntry));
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
    SCALE_LIST head{};
    if (old) {
        head.count = LoadI16(hdr);
        head.fixed = LoadI16(hdr + 2);
    } else {
        ReadFields(hdr, kScaleListHdrSize, head);
    }
    int count = head.count;
    if (count < 0 || count > kScListMax) return kFormatError;
    Scale_CreateList(out);
    SCALE_LIST* list = *out;
    if (!list) return kFormatError;
    list->fixed = head.fixed;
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
