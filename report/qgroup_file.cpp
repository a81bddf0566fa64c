// The question-group section of the project file (revision above 2900):
//   a sized record of 2 bytes: i16 count (0 to 2000);
//   per group a sized record of the 68-byte image, five blocks (an i32
//   length and the bytes, 0 for none): name, bin edges, output labels,
//   output legends, output values; then per item a sized record of the
//   52-byte image and two blocks: own label, point values;
//   the byte sum of all of it as the closing checksum.
// Revision 2918 and older store 72-byte (2918) or 56-byte group records,
// with no values block up to 2915 and one further block after the legends
// or values that is skipped.
// Revision 2900 and older store two parts, each closed by its checksum:
//   item-based groups: a 2-byte count, then per group the name, a legends
//     block (two characters per item) and an old reference list;
//   computed groups: a 2-byte count, then per group a 2-byte record (the
//     minimum answered in bits 3-10, from revision 2000), the name, an old
//     question list and rescale list, the output labels as a 2.0 packed
//     list, the legends, the bin edges and from revision 2003 one block
//     that must be empty.
#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "project/project.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale_file.h"
#include "report/qgroup.h"
#include "report/rpt_util.h"
#include "tiles/txsty.h"
#include "tiles/textblock.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcWriteSection = 0x6222,
    kSrcReadSection = 0x6223,
    kSrcReadCur = 0x6224,
    kSrcWriteGroup = 0x6225,
    kSrcReadGroup = 0x6226,
    kSrcReadOldItemGroup = 0x6236,
    kSrcReadOldScoreGroup = 0x6239,
    kSrcWriteItem = 0x623A,
    kSrcReadItem = 0x623B,
    kSrcReadOld = 0x6247,
};
constexpr int kBad = 3;
constexpr int kOldItemsMax = 250;
constexpr int kOldBigRcd = 100;

// Reads and drops a block.
void SkipBlk(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    if (void* b = ReadBlk(io, cs, rc)) FreeBlk(U(), b);
}

// count records of the list's block from index from on, zeroed and bound.
bool GrowList(QGROUP_LIST* l, int from, int count) {
    MORVELL_UTIL* u = U();
    if (count <= 0) return true;
    const long n = long(from) + count;
    QGROUP* recs = l->recs ? ReSizeBlk(u, l->recs, n * long(sizeof(QGROUP)))
                           : AllocBlk<QGROUP>(u, n * long(sizeof(QGROUP)));
    if (!recs) return false;
    l->recs = recs;
    std::memset(static_cast<void*>(recs + from), 0, size_t(count) * sizeof(QGROUP));
    for (int i = from; i < n; ++i)
        recs[i].mu.Initialize(u);
    return true;
}

// The group's item block for its item count, each item bound and empty.
bool MakeItems(QGROUP* g) {
    if (g->itemCount <= 0) return g->itemCount == 0;
    g->items = AllocBlk<QGROUP_ITEM>(U(), long(g->itemCount) * long(sizeof(QGROUP_ITEM)));
    if (!g->items) return false;
    for (int k = 0; k < g->itemCount; ++k)
        QGroupItem_Init(&g->items[k]);
    return true;
}

int WriteItem(const QGROUP_ITEM& i, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t img[kQGroupItemSize];
    QGroupItem_Encode(i, img);
    int rc = io.WriteSized(img, kQGroupItemSize, cs);
    if (!rc) rc = TextBlock_Write(io, i.label, cs);
    if (!rc) rc = io.WriteBlock(i.points, cs);
    return rc ? rc : Leave(U(), kSrcWriteItem);
}

int WriteGroup(const QGROUP& g, int number, TILE_RCDIO& io, uint32_t* cs) {
    QGROUP out = g;
    if (!out.items || out.itemCount < 0) out.itemCount = 0;
    uint8_t img[kQGroupRcdSize];
    QGroup_Encode(out, number, img);
    int rc = io.WriteSized(img, kQGroupRcdSize, cs);
    if (!rc) rc = TextBlock_Write(io, g.name, cs);
    const void* blocks[] = {g.binEdges, g.labels, g.legends, g.values};
    for (const void* b : blocks)
        if (!rc) rc = io.WriteBlock(b, cs);
    for (int k = 0; !rc && k < out.itemCount; ++k)
        rc = WriteItem(g.items[k], io, cs);
    return rc ? rc : Leave(U(), kSrcWriteGroup);
}

int ReadItem(QGROUP_ITEM* i, TILE_RCDIO& io, uint32_t* cs) {
    uint8_t img[kQGroupItemSize];
    int len = 0;
    if (int rc = io.ReadSized(img, &len, kQGroupItemSize, cs)) return rc;
    if (len != kQGroupItemSize) return kBad;
    QGroupItem_Decode(img, *i);
    i->mu.Initialize(U());
    int rc = 0;
    i->label = TakeBlk<char>(io, cs, &rc);
    i->points = TakeBlk<float>(io, cs, &rc);
    return rc ? rc : Leave(U(), kSrcReadItem);
}

int ReadGroup(QGROUP* g, TILE_RCDIO& io, uint32_t* cs) {
    const int rev = io.Revision();
    uint8_t img[kOldBigRcd] = {};
    int len = 0;
    if (rev > 2918) {
        if (int rc = io.ReadSized(img, &len, kQGroupRcdSize, cs)) return rc;
        if (len != kQGroupRcdSize) return kBad;
    } else {
        if (int rc = io.ReadSized(img, &len, kOldBigRcd, cs)) return rc;
        if (!(len == 72 && rev == 2918) && len != 56) return kBad;
    }
    QGroup_Decode(img, *g);
    g->mu.Initialize(U());
    if (len == 56) {
        g->targetLow = 0.0f;
        g->targetHigh = 100.0f;
    }
    if (g->itemCount < 0) return kBad;
    int rc = 0;
    g->name = TakeBlk<char>(io, cs, &rc);
    g->binEdges = TakeBlk<float>(io, cs, &rc);
    g->labels = TakeBlk<PACKEDSTR>(io, cs, &rc);
    g->legends = TakeBlk<char>(io, cs, &rc);
    if (rev > 2915) g->values = TakeBlk<float>(io, cs, &rc);
    if (rev <= 2918) SkipBlk(io, cs, &rc);
    if (rc) return rc;
    if (!MakeItems(g)) return Leave(U(), kSrcReadGroup);
    for (int k = 0; !rc && k < g->itemCount; ++k)
        rc = ReadItem(&g->items[k], io, cs);
    return rc ? rc : Leave(U(), kSrcReadGroup);
}

int ReadCurrent(QGROUP_LIST* l, TILE_RCDIO& io) {
    uint32_t cs = 0;
    int count = 0;
    int rc = ReadCountRcd(io, &cs, kQGroupMax, &count);
    if (!rc && !GrowList(l, 0, count)) rc = Leave(U(), kSrcReadCur);
    for (int i = 0; !rc && i < count; ++i) {
        // A group read in part goes with the list.
        l->count = int16_t(i + 1);
        rc = ReadGroup(&l->recs[i], io, &cs);
        if (!rc && !QGroup_BlocksSound(&l->recs[i])) rc = kBad;
    }
    if (!rc) rc = io.ReadCS(cs);
    return rc ? rc : Leave(U(), kSrcReadCur);
}

// One item-based group of the old layout's first part (kind 1).
int ReadOldItemGroup(QGROUP* g, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    QGroup_Init(g);
    g->options = uint32_t(QG_KIND_SCALES);
    int rc = 0;
    g->name = TakeBlk<char>(io, cs, &rc);
    char* legends = TakeBlk<char>(io, cs, &rc);
    REF_LIST refs;
    RefList_Init(&refs);
    if (!rc) rc = RefList_ReadOld(&refs, io, 1, cs);
    const int n = refs.count < kOldItemsMax ? refs.count : kOldItemsMax;
    if (!rc) {
        g->itemCount = int16_t(n);
        if (!MakeItems(g)) rc = Leave(u, kSrcReadOldItemGroup);
    }
    const int32_t have = BlkSize(legends);
    for (int k = 0; !rc && k < n; ++k) {
        QGROUP_ITEM& i = g->items[k];
        RefList_GetItemRef(&refs, &i.item, k + 1);
        if (have >= 2 * k + 2) std::memcpy(i.legend, legends + 2 * k, 2);
    }
    RefList_Free(&refs);
    if (legends) FreeBlk(u, legends);
    return rc ? rc : Leave(u, kSrcReadOldItemGroup);
}

// One computed group of the old layout's second part: a weighted-scores
// group marked as converted.
int ReadOldScoreGroup(QGROUP* g, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    QGroup_Init(g);
    g->options = uint32_t(QG_KIND_WEIGHTED) | QG_CONVERTED;
    uint8_t rec[2];
    int len = 0;
    if (int rc = io.ReadSized(rec, &len, 2, cs)) return rc;
    if (len != 2) return kBad;
    if (rev >= 2000) g->options |= uint32_t((pbase::LoadU16(rec) >> 3) & 0xFF) << 11;
    int rc = 0;
    g->name = TakeBlk<char>(io, cs, &rc);
    REF_LIST qsts, rescales;
    RefList_Init(&qsts);
    RefList_Init(&rescales);
    if (!rc) rc = RefList_ReadOld(&qsts, io, 1, cs);
    if (!rc) rc = RefList_ReadOld(&rescales, io, 1, cs);
    if (!rc && qsts.count > INT16_MAX) rc = kBad;
    if (!rc) {
        g->itemCount = int16_t(qsts.count);
        if (!MakeItems(g)) rc = Leave(u, kSrcReadOldScoreGroup);
    }
    for (int k = 0; !rc && k < g->itemCount; ++k) {
        QGROUP_ITEM& i = g->items[k];
        i.item = ITEM_REF(RefList_Get(&qsts, k + 1) & ITEM_REF_NUMBER);
        i.rescale = int16_t(RefList_Get(&rescales, k + 1));
    }
    RefList_Free(&qsts);
    RefList_Free(&rescales);
    if (!rc) {
        PACKEDSTR* labels = nullptr;
        rc = RcdIo_ReadPkStr20(&labels, io, cs);
        g->labels = labels;
    }
    g->legends = TakeBlk<char>(io, cs, &rc);
    g->binEdges = TakeBlk<float>(io, cs, &rc);
    if (!rc && g->labels) g->options |= QG_BINS;
    if (!rc && rev > 2002) {
        void* trailing = ReadBlk(io, cs, &rc);
        if (trailing) {
            FreeBlk(u, trailing);
            if (!rc) rc = kBad;
        }
    }
    return rc ? rc : Leave(u, kSrcReadOldScoreGroup);
}

int ReadOld(QGROUP_LIST* l, TILE_RCDIO& io) {
    uint32_t cs = 0;
    int items = 0, scored = 0;
    int rc = ReadCountRcd(io, &cs, kQGroupMax, &items);
    if (!rc) ItemRef_SetOldGroupCount(items);
    if (!rc && !GrowList(l, 0, items)) rc = Leave(U(), kSrcReadOld);
    for (int i = 0; !rc && i < items; ++i) {
        l->count = int16_t(i + 1);
        rc = ReadOldItemGroup(&l->recs[i], io, &cs);
    }
    if (!rc) rc = io.ReadCS(cs);
    cs = 0;
    if (!rc) rc = ReadCountRcd(io, &cs, kQGroupMax - items, &scored);
    if (!rc && !GrowList(l, items, scored)) rc = Leave(U(), kSrcReadOld);
    for (int i = items; !rc && i < items + scored; ++i) {
        l->count = int16_t(i + 1);
        rc = ReadOldScoreGroup(&l->recs[i], io, &cs);
    }
    for (int i = 0; !rc && i < l->count; ++i)
        if (!QGroup_BlocksSound(&l->recs[i])) rc = kBad;
    if (!rc) rc = io.ReadCS(cs);
    return rc ? rc : Leave(U(), kSrcReadOld);
}

} // namespace

// The stored layouts, one description each for the reader, the writer and
// the layout listing; the pointers come back null.
// The refreshed bit is the memory's: every reader clears it. The group's
// number in the computed word is the file's (the writer sets it from the
// group's place); a reader keeps neither it nor the transient bits.
template <class IO> void Fields(IO& io, QGROUP& g) {
    ZQ_PTR(io, "mu", g.mu);
    io.FlagBits("options", g.options, {.runTime = QG_REFRESHED, .unkept = QG_OPT_TRANSIENT});
    io.UnkeptBits("computed", g.computed, uint32_t(QG_C_NUMBER | QG_C_TRANSIENT));
    io.F32("totalWeight", g.totalWeight);
    io.I16("sharedScale", g.sharedScale);
    io.I16("letter", g.letter);
    ZQ_PTR(io, "name", g.name);
    io.I16("grid", g.grid);
    io.I16("itemCount", g.itemCount);
    ZQ_PTR(io, "items", g.items);
    io.F32("targetLow", g.targetLow);
    io.F32("targetHigh", g.targetHigh);
    io.F32("offset", g.offset);
    io.F32("slope", g.slope);
    io.RunTime("reserved", g.reserved);
    ZQ_PTR(io, "binEdges", g.binEdges);
    ZQ_PTR(io, "labels", g.labels);
    ZQ_PTR(io, "legends", g.legends);
    ZQ_PTR(io, "values", g.values);
}

template <class IO> void Fields(IO& io, QGROUP_ITEM& i) {
    ZQ_PTR(io, "mu", i.mu);
    io.UnkeptBits("flags", i.flags, uint32_t(QGI_TRANSIENT));
    io.U16("item", i.item);
    io.I16("rescale", i.rescale);
    ZQ_PTR(io, "label", i.label);
    io.Bytes("legend", i.legend);
    io.U16("reserved", i.reserved);
    ZQ_PTR(io, "points", i.points);
    io.F32("weight", i.weight);
    io.F32("lowScore", i.lowScore);
    io.F32("highScore", i.highScore);
    io.F32("lowValue", i.lowValue);
    io.F32("highValue", i.highValue);
    io.F32("offset", i.offset);
    io.F32("slope", i.slope);
}

void QGroup_Encode(const QGROUP& g, int number, uint8_t* out) {
    QGROUP stored = g;
    stored.computed = (g.computed & ~QG_C_NUMBER) | (uint32_t(number % 1024) << 2);
    pbase::WriteFields(out, kQGroupRcdSize, stored);
}

void QGroup_Decode(const uint8_t* in, QGROUP& g) {
    pbase::ReadFields(in, kQGroupRcdSize, g);
}

void QGroupItem_Encode(const QGROUP_ITEM& i, uint8_t* out) {
    pbase::WriteFields(out, kQGroupItemSize, i);
}

void QGroupItem_Decode(const uint8_t* in, QGROUP_ITEM& i) {
    pbase::ReadFields(in, kQGroupItemSize, i);
}

std::string QGroup_Layouts() {
    return pbase::LayoutText<QGROUP>("QGROUP", kQGroupRcdSize) +
           pbase::LayoutText<QGROUP_ITEM>("QGROUP_ITEM", kQGroupItemSize);
}

bool QGroup_BlocksSound(const QGROUP* g) {
    if (!g || g->itemCount < 0 || (g->itemCount > 0 && !g->items)) return false;
    if (!TextBlockOk(g->name, kQGroupNameMax) || !PackedBlockOk(g->labels)) return false;
    const int n = PACKEDSTR::Count(g->labels);
    if (n > 0) {
        if (g->binEdges && n >= 2 && BlkSize(g->binEdges) < 4 * (n - 2)) return false;
        if (g->legends && BlkSize(g->legends) < 2 * n) return false;
        if (g->values && BlkSize(g->values) < 4 * n) return false;
    }
    for (int k = 0; k < g->itemCount; ++k)
        if (!TextBlockOk(g->items[k].label, kQGroupNameMax)) return false;
    return true;
}

int QGroup_WriteSection(const QGROUP_LIST* list, TILE_RCDIO& io) {
    return ListWriteSection(
        list, io, 20, kSrcWriteSection,
        [&](const QGROUP& g, int n, uint32_t* cs) { return WriteGroup(g, n, io, cs); });
}

int QGroup_ReadSection(TILE_RCDIO& io, QGROUP_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadSection)) return TopErr(u);
    if (!out) return Fail(u, kSrcReadSection, 0xD002);
    if (*out) return Fail(u, kSrcReadSection, 0xD005);
    QGROUP_LIST* l = nullptr;
    if (QGroup_NewList(&l)) return Leave(u, kSrcReadSection);
    int rc = io.Revision() > 2900 ? ReadCurrent(l, io) : ReadOld(l, io);
    return ListEndRead(rc, l, out, QGroup_FreeList, kSrcReadSection);
}
