#include "questionnaire/scale_file.h"

#include <cstring>

#include "platform/base/codec.h"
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

// A SHOA block from a sized heap string or block (null: an empty block).
int WriteBlock(const void* block, TILE_RCDIO& io, uint32_t* cs) {
    return io.WriteBlock(block, cs);
}

// Reads a block; a text block must end in its terminating zero. Record
// fields are 4-byte aligned only, so the block comes through a local holder.
int ReadBlock(void** block, bool text, TILE_RCDIO& io, uint32_t* cs) {
    int rc = io.ReadBlock(block, cs);
    if (!rc && text && *block) {
        int32_t n = Util()->ShoSize(*block);
        if (n <= 0 || static_cast<const char*>(*block)[n - 1] != 0) rc = kFormatError;
    }
    if (rc) Util()->ShoFree(block);
    return rc;
}

template <class T> int ReadText(T** field, TILE_RCDIO& io, uint32_t* cs) {
    void* block = nullptr;
    int rc = ReadBlock(&block, true, io, cs);
    std::memcpy(static_cast<void*>(field), &block, sizeof block);
    return rc;
}

// The mappings of a kind that keeps none: the block is checked, each defined
// entry's two blocks are read past, and nothing is kept.
int SkipMaps(TILE_RCDIO& io, uint32_t* cs) {
    void* maps = nullptr;
    int rc = ReadBlock(&maps, false, io, cs);
    if (!rc && maps) {
        int32_t size = Util()->ShoSize(maps);
        const uint8_t* p = static_cast<const uint8_t*>(maps);
        int count = size >= kMapsHeader ? LoadI16(p + 4) : -1;
        if (count < 0 || count > (size - kMapsHeader) / kMapsEntry) rc = kFormatError;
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

} // namespace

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

int Scale_WriteBoxes(const SC_BOXES* b, TILE_RCDIO& io, uint32_t* cs) {
    if (!b) return kFormatError;
    uint8_t img[kScBoxesSize];
    Scale_EncodeBoxes(*b, img);
    if (int rc = io.WriteSized(img, int(kScBoxesSize), cs)) return rc;
    // The box-label set record is not written by this code yet.
    if (b->labels) return kFormatError;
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
    // Label sets are not read by this code yet: the group cannot go on.
    return kFormatError;
}

int Scale_WriteRecord(const SCALE_RCD* r, TILE_RCDIO& io, uint32_t* cs) {
    if (!r) return kFormatError;
    int kind = Scale_Kind(r);
    // Groups with label sets and mappings are not written by this code yet;
    // refusing beats writing a group no reader can follow.
    if (HasLabelSets(kind) || r->maps) return kFormatError;
    uint8_t img[kScaleRcdSize];
    Scale_EncodeRcd(*r, img);
    if (int rc = io.WriteSized(img, int(kScaleRcdSize), cs)) return rc;
    if (int rc = WriteBlock(r->name, io, cs)) return rc;
    if (KeepsPattern(kind))
        if (int rc = WriteBlock(r->pattern, io, cs)) return rc;
    if (int rc = WriteBlock(nullptr, io, cs)) return rc; // no mappings
    return WriteBlock(r->naLabel, io, cs);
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
    if (HasLabelSets(kind)) return kFormatError; // label sets: not read yet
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
        if (int rc = SkipMaps(io, cs)) return rc;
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
    return 0;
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
    if (io.Revision() <= 2900) return kFormatError; // older sections: not read yet
    uint8_t hdr[kScaleListHdrSize];
    int len = 0;
    uint32_t cs = 0;
    if (int rc = io.ReadSized(hdr, &len, int(kScaleListHdrSize), &cs)) return rc;
    if (len != int(kScaleListHdrSize)) return kFormatError;
    int count = LoadI16(hdr + 4);
    if (count < 0 || count > kScListMax) return kFormatError;
    Scale_CreateList(out);
    SCALE_LIST* list = *out;
    if (!list) return kFormatError;
    list->fixed = LoadI16(hdr + 6);
    if (count > 0) {
        Util()->ShoAlloc(&list->recs, int32_t(count * sizeof(SCALE_RCD)));
        if (!list->recs) return kFormatError;
        std::memset(static_cast<void*>(list->recs), 0, count * sizeof(SCALE_RCD));
    }
    for (int i = 0; i < count; i++) {
        SCALE_RCD* r = &list->recs[i];
        // A list read in part keeps the records read so far.
        int rc = Scale_ReadRecord(r, io, &cs);
        list->count = int16_t(i + 1);
        if (rc) return rc;
        r->number = uint8_t(i + 1);
    }
    return io.ReadCS(cs);
}
