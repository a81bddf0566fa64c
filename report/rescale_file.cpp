// The rescale section of the project file:
//   a sized record of 2 bytes: i16 count (0 to 1200);
//   per rescale a sized record of the 56-byte image, then six blocks (an
//   i32 length and the bytes, 0 for none): name, mapping table, labels,
//   legends, values, input block;
//   the byte sum of all of it as the closing checksum.
// Files of revision 2900 and older hold a 44-byte record per rescale:
//   4 i16 source, 8 u16 flags A, 10 u16 flags B, 12 and 14 i16 lowest and
//   highest rating, 16 the 8-byte date/time format;
// followed by the name, the old mapping table, the labels as a 2.0 packed
// list, the legends, the values and the input block (a 2.0 packed list of
// texts for written answers).
#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "project/project.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_list.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "tiles/txsty.h"
#include "util/progress.h"
#include "tiles/textblock.h"

using namespace rptutil;

namespace {

constexpr uint16_t kSrcWriteList = 0x658B;
constexpr uint16_t kSrcReadList = 0x658C;
constexpr int kBad = 3;
constexpr int kOldRcdSize = 44;

bool EdgesOk(const void* block, int size) {
    if (!block) return true;
    int32_t have = BlkSize(block);
    return have >= 2 &&
           2 + int64_t(pbase::LoadU16(static_cast<const uint8_t*>(block))) * size <= have;
}

PACKEDSTR* TakePk20(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    if (*rc) return nullptr;
    PACKEDSTR* h = nullptr;
    *rc = RcdIo_ReadPkStr20(&h, io, cs);
    return h;
}

int ReadRecord(TILE_RCDIO& io, RESCALE* r, uint32_t* cs) {
    uint8_t img[kRescaleRcdSize];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, kRescaleRcdSize, cs)) return rc;
    if (len != kRescaleRcdSize) return kBad;
    Rescale_DecodeRcd(img, *r);
    r->mu.Initialize(U());
    int rc = 0;
    r->name = TakeBlk<char>(io, cs, &rc);
    r->map = TakeBlk<uint8_t>(io, cs, &rc);
    r->labels = TakeBlk<PACKEDSTR>(io, cs, &rc);
    r->legends = TakeBlk<char>(io, cs, &rc);
    r->values = TakeBlk<float>(io, cs, &rc);
    r->input = TakeBlk<void>(io, cs, &rc);
    return rc;
}

int ReadOldRecord(TILE_RCDIO& io, RESCALE* r, uint32_t* cs) {
    uint8_t img[kOldRcdSize];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, kOldRcdSize, cs)) return rc;
    if (len != kOldRcdSize) return kBad;
    Rescale_InitRecord(r);
    r->source = pbase::LoadI16(img + 4);
    const uint32_t a = pbase::LoadU16(img + 8), b = pbase::LoadU16(img + 10);
    r->rateLow = pbase::LoadI16(img + 12);
    r->rateHigh = pbase::LoadI16(img + 14);
    std::memcpy(r->dtFmt.date, img + 16, 4);
    std::memcpy(r->dtFmt.time, img + 20, 4);
    uint32_t f = (a >> 2) & 0xF;
    uint32_t kind = (f >> 1) & 7;
    if (kind > 2) f = (f & ~RESCALE_VALUE_KIND) | ((kind + 1) << 1);
    f |= ((a >> 6) & 0xFF) << 4;
    f |= ((b >> 5) & 7) << 14;
    f |= (b & 3) << 18;
    r->flags = f;
    int rc = 0;
    r->name = TakeBlk<char>(io, cs, &rc);
    uint8_t* oldMap = TakeBlk<uint8_t>(io, cs, &rc);
    r->labels = TakePk20(io, cs, &rc);
    r->legends = TakeBlk<char>(io, cs, &rc);
    r->values = TakeBlk<float>(io, cs, &rc);
    r->input =
        r->source == RESCALE_SRC_WRITTEN ? TakePk20(io, cs, &rc) : TakeBlk<void>(io, cs, &rc);
    // The inputs, by source, and where the old table keeps the Other box.
    bool otherFirst = false, otherLast = false;
    long inputs = 0;
    if (!rc) {
        if (r->source > 0) {
            const auto* scales = static_cast<const SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
            const SCALE_RCD* s = Scale_GetRecord(scales, r->source);
            if (!s) {
                r->source = RESCALE_SRC_NONE;
                r->flags |= RESCALE_INVALID;
            } else {
                inputs = Scale_GetBoxCount(s);
                otherLast = Scale_Kind(s) == SC_CHECKBOX && Scale_HasOther(s);
            }
        } else if (r->source == RESCALE_SRC_RATING) {
            inputs = long(r->rateHigh) - r->rateLow + 1;
        } else if (r->source == RESCALE_SRC_WRITTEN) {
            if (!PackedBlockOk(r->input)) rc = kBad;
            inputs = PACKEDSTR::Count(static_cast<const PACKEDSTR*>(r->input));
            otherFirst = true;
        } else if (r->source == RESCALE_SRC_NUMBERS || r->source == RESCALE_SRC_DATETIME) {
            if (!EdgesOk(r->input, r->source == RESCALE_SRC_NUMBERS ? 4 : 5)) rc = kBad;
            if (r->input) inputs = pbase::LoadU16(static_cast<const uint8_t*>(r->input)) + 1;
        }
    }
    if (!rc && (inputs < 0 || inputs > 0xFFFF)) rc = kBad;
    int labels = PACKEDSTR::Count(r->labels);
    if (!rc) {
        r->inputs = uint16_t(inputs);
        r->outputs = uint16_t(labels > 0 ? labels - 1 : 0);
    }
    if (!rc && oldMap) {
        const int32_t have = BlkSize(oldMap);
        const long need = inputs + (otherFirst || otherLast ? 1 : 0);
        if (have < need) rc = kBad;
        uint8_t* map = rc ? nullptr : AllocBlk<uint8_t>(U(), inputs + 3);
        if (map) {
            std::memset(map, 0, size_t(inputs + 3));
            const uint8_t* from = oldMap + (otherFirst ? 1 : 0);
            std::memcpy(map + 3, from, size_t(inputs));
            if (otherFirst) map[2] = oldMap[0];
            if (otherLast) map[2] = oldMap[inputs];
            r->map = map;
        } else if (!rc) {
            rc = 13;
        }
    }
    oldMap = FreeBlk(U(), oldMap);
    return rc;
}

} // namespace

// The stored layout, one description for the reader, the writer and the
// layout listing: the pointers come back null, the working bit and bits 20-31
// clear (the file holds them as the writer had them).
template <class IO> void Fields(IO& io, RESCALE& r) {
    io.Zero("mu", 4);
    io.UnkeptBits("flags", r.flags, uint32_t(RESCALE_WORKING | 0xFFF00000u));
    ZQ_PTR(io, "name", r.name);
    io.I16("source", r.source);
    io.I16("rateLow", r.rateLow);
    io.I16("rateHigh", r.rateHigh);
    io.Bytes("dtFmt.date", r.dtFmt.date);
    io.Bytes("dtFmt.time", r.dtFmt.time);
    io.Bytes("reserved", r.reserved);
    io.U16("inputs", r.inputs);
    io.U16("outputs", r.outputs);
    ZQ_PTR(io, "input", r.input);
    ZQ_PTR(io, "map", r.map);
    ZQ_PTR(io, "labels", r.labels);
    ZQ_PTR(io, "legends", r.legends);
    ZQ_PTR(io, "values", r.values);
}

void Rescale_EncodeRcd(const RESCALE& r, uint8_t* out) {
    pbase::WriteFields(out, kRescaleRcdSize, r);
}

void Rescale_DecodeRcd(const uint8_t* in, RESCALE& r) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    pbase::ReadFields(in, kRescaleRcdSize, r);
}

std::string Rescale_Layouts() {
    return pbase::LayoutText<RESCALE>("RESCALE", kRescaleRcdSize);
}

bool Rescale_BlocksSound(const RESCALE* r) {
    if (!r || !TextBlockOk(r->name)) return false;
    if (r->map && BlkSize(r->map) < int32_t(r->inputs) + 3) return false;
    if (r->labels &&
        (!PackedBlockOk(r->labels) || PACKEDSTR::Count(r->labels) < int(r->outputs) + 1))
        return false;
    if (r->legends && BlkSize(r->legends) < 2 + 2 * int32_t(r->outputs)) return false;
    if (r->values && BlkSize(r->values) < 4 * (int32_t(r->outputs) + 1)) return false;
    switch (r->source) {
    case RESCALE_SRC_WRITTEN:
        return PackedBlockOk(r->input);
    case RESCALE_SRC_NUMBERS:
        return EdgesOk(r->input, 4);
    case RESCALE_SRC_DATETIME:
        return EdgesOk(r->input, 5);
    default:
        return true;
    }
}

int Rescale_WriteList(const RESCALE_LIST* list, TILE_RCDIO& io) {
    return ListWriteSection(list, io, 4, kSrcWriteList, [&](const RESCALE& r, int, uint32_t* cs) {
        uint8_t img[kRescaleRcdSize];
        Rescale_EncodeRcd(r, img);
        int rc = io.WriteSized(img, kRescaleRcdSize, cs);
        if (!rc) rc = TextBlock_Write(io, r.name, cs);
        const void* blocks[] = {r.map, r.labels, r.legends, r.values, r.input};
        for (const void* b : blocks)
            if (!rc) rc = io.WriteBlock(b, cs);
        return rc;
    });
}

int Rescale_ReadList(TILE_RCDIO& io, RESCALE_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadList)) return TopErr(u);
    if (!out || *out) return Fail(u, kSrcReadList, 0xD005);
    const int rev = io.Revision();
    uint32_t cs = 0;
    int count = 0;
    if (int rc = ReadCountRcd(io, &cs, kRescaleMax, &count)) return rc;
    RESCALE_LIST* l = nullptr;
    if (Rescale_NewList(&l)) return Leave(u, kSrcReadList);
    int rc = 0;
    if (count > 0) {
        l->recs = AllocBlk<RESCALE>(u, long(count) * long(sizeof(RESCALE)));
        if (!l->recs)
            rc = 13;
        else
            std::memset(static_cast<void*>(l->recs), 0, size_t(count) * sizeof(RESCALE));
    }
    for (int i = 0; !rc && i < count; ++i) {
        RESCALE* r = &l->recs[i];
        // A rescale read in part goes with the list.
        l->count = int16_t(i + 1);
        rc = rev <= 2900 ? ReadOldRecord(io, r, &cs) : ReadRecord(io, r, &cs);
        if (!rc && !Rescale_BlocksSound(r)) rc = kBad;
        if (!rc && rev <= 3003 && r->source == RESCALE_SRC_NUMBERS) {
            int most = Rescale_GetMaxDecimals(r);
            if (Rescale_Decimals(r) < most)
                r->flags = (r->flags & ~RESCALE_DECIMALS) | (uint32_t(most) << 14);
        }
    }
    if (!rc) rc = io.ReadCS(cs);
    return ListEndRead(rc, l, out, Rescale_FreeList, kSrcReadList);
}
