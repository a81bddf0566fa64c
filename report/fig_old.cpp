// The figure section of revisions 2900 and older: old figures become
// figures of the list and new figure tiles carrying the layout settings the
// old record held; old in-line graphics become kind-15 tiles and leave the
// list.
//
// Old figure record (89 or 93 bytes; the offsets read):
//    4 u8 old type 0-8 (0-6 figures of the new types 1, 2, 4, 6, 7, 8, 9;
//      7, 8 in-line graphics)   10 i16 caption style (graphics: text style)
//   12 i16 contents style   14 i16 note style   18 i16 title style
//   20 u16 exploded wedges  22 u16 (2-3 chart bits, 5 caption above, 6-7
//      caption justification, 8 title shown)  24 u16 (0 no note, 1
//      differences, 2 groups show components and whole)  26 i16 widths,
//      axis length (720 and below automatic), diameter, graphic height
//   28 i16 column width or axis indent   30, 34 f32 and 38 i16 the value axis
//   40 u16 chart options (0 bar bit 1, 1-3 3D, vertical, depth, 5 counts,
//      6 values, 7-8 label placement, 9-10 label lines)  46 u16 (0
//      crosstabbed, 1-3 counts, percents, centred labels, 4-6 lines, 7-9
//      list columns)  48 i16 frequency columns  50 u16 text and table
//      options  53, 55, 57 i16 data-table sort keys  63 the old item (18)
//   81 i16 questionnaire reported (1-100)   83 i16 banner number
// Old item (18 bytes): 0 u8 flags (0 own label, 1 no answers, 2 a sort code
// of 0 reads -1, 3 binned, 4-6 form property), 6 i16 reference, 8 i16
// rescale, 10 i16 sort code, 12 u32 statistics, 16 u8 box counts.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/codec.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "report/fig_file.h"
#include "report/fig_old.h"
#include "report/fig_tile.h"
#include "report/rpt_util.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_list.h"
#include "tiles/tile_number.h"
#include "tiles/txsty_mgr.h"

using namespace rptutil;
using namespace figfile;

namespace {

enum : uint16_t {
    kSrcReadOld = 0x62AD,
    kSrcFromOld = 0x6D25,
    kSrcUpgrade = 0x6DB9,
    kSrcReadList = 0x628F,
    kSrcReadItems = 0x6D18,
};

constexpr int kBad = 3;
constexpr int kMarksSize = 10000;
constexpr int kGraphicHeight = 2880;

int Bit(uint16_t w, int b) {
    return (w >> b) & 1;
}
int Bits(uint16_t w, int b, int n) {
    return (w >> b) & ((1 << n) - 1);
}

// The settings of the old record that go into the new tile.
struct OldRcd {
    const uint8_t* r;
    int rev;
    bool full; // a 93-byte record

    int I16(int off) const { return pbase::LoadI16(r + off); }
    uint16_t U16(int off) const { return pbase::LoadU16(r + off); }
    float F32(int off) const { return pbase::LoadF32(r + off); }
    // Axis lengths of 720 and below mean automatic.
    int AxisLength() const { return I16(26) > 720 ? I16(26) : -32767; }
};

// Old values the setters would refuse keep the new tile's defaults.
void Style(TILE_REF* t, void (*set)(TILE_REF*, int), int v) {
    if (v >= 1 && v <= Fig_StyleCount()) set(t, v);
}
void Width(TILE_REF* t, void (*set)(TILE_REF*, int), int v, int least) {
    if (v == -32767 || v >= least) set(t, v);
}

// The group bits of a figure for a question group's own item.
void GroupBits(FIGURE* f, const OldRcd& o) {
    if (f->stubs || !ItemRef_GroupNum(f->item.item)) return;
    f->item.flags = (f->item.flags & ~0x180u) | (Bit(o.U16(24), 2) ? 0x80u : 0x100u);
}

void ValueAxis(TILE_REF* t, int a, const OldRcd& o) {
    Fig_SetAxisFloat1(t, a, o.F32(30));
    Fig_SetAxisFloat2(t, a, o.F32(34));
    if (o.I16(38) >= 0) Fig_SetAxisInt(t, a, o.I16(38));
    Fig_SetAxisShort(t, a, o.AxisLength());
}

// Steps 7 to 10 of the conversion: the settings by the figure's type, then
// those of every figure tile, then the chart settings.
void ApplyOld(FIGURE* f, TILE_REF* t, const OldRcd& o, int kind, int kept, uint8_t** marks) {
    MORVELL_UTIL* u = U();
    const uint16_t w46 = o.U16(46), w40 = o.U16(40), w24 = o.U16(24), w22 = o.U16(22);
    const uint16_t w50 = o.U16(50);
    if ((f->flags & FIG_XTAB) && t->valPart) {
        Fig_SetListColumns(t, Bits(w46, 7, 3));
        Fig_SetShowCounts(t, Bit(w46, 1));
        Fig_SetShowPcts(t, Bit(w46, 2));
        Fig_SetCentreLabels(t, Bit(w46, 3));
    }
    switch (kind) {
    case 6: {
        int opts = Bit(w50, 3) | (Bit(w50, 5) << 1);
        if (o.rev >= 1920 && Bits(w50, 14, 2) == 1) opts |= 1 << 2;
        Fig_SetTextOpts(t, opts);
        if (Bit(w50, 4)) Fig_SetQstNumStyle(t, 2);
        if (o.I16(48) >= 0) Fig_SetK6Columns(t, o.I16(48));
        const int q = o.I16(81);
        if (q >= 1 && q <= 100 && !f->stubs && f->item.item == 0 && kept >= 1 &&
            kept <= kMarksSize) {
            if (!*marks) {
                *marks = AllocBlk<uint8_t>(u, kMarksSize);
                if (*marks) std::memset(*marks, 0, kMarksSize);
            }
            if (*marks) (*marks)[kept - 1] = uint8_t(q);
        }
        break;
    }
    case 7:
        Fig_SetDiffs(t, Bit(w24, 1));
        Fig_SetK7Bit1(t, Bit(w50, 0));
        Fig_SetK7Bit2(t, Bit(w50, 1));
        Fig_SetK7Bit3(t, Bit(w50, 2));
        Fig_SetK7Value74(t, o.I16(28));
        Fig_SetK7Value72(t, o.I16(26));
        GroupBits(f, o);
        break;
    case 8:
        if (o.rev <= 1914) f->item.stat.stats = 0x40000;
        Fig_SetDiffs(t, Bit(w24, 1));
        Fig_SetK8Bit1(t, Bit(w40, 0));
        Fig_SetChartValues(t, Bit(w40, 6));
        GroupBits(f, o);
        break;
    case 9:
        if (o.rev <= 1914) f->item.stat.stats = 0x40000;
        Width(t, Fig_SetK9Value82, o.I16(26), 1);
        if (uint16_t* wedges = Fig_GetK9Block80(t)) *wedges = o.U16(20);
        break;
    case 11:
        ValueAxis(t, 1, o);
        Fig_SetChartValues(t, Bit(w40, 6));
        break;
    case 12:
        for (int k = 1; k <= 3; ++k)
            Fig_SetK12Value(t, k, o.I16(51 + 2 * k));
        break;
    default:
        break;
    }
    Fig_SetCaptionJustify(t, Bits(w22, 6, 2));
    Style(t, Fig_SetCaptionStyle1, o.I16(10));
    Style(t, Fig_SetTextStyle, o.I16(12));
    Style(t, Fig_SetNoteStyle, o.I16(14));
    Style(t, Fig_SetTitleStyle, o.I16(18));
    Fig_SetCaptionAbove(t, Bit(w22, 5));
    Fig_SetNoNote(t, Bit(w24, 0));
    Tile_SetAutoNumLevel(t, 0, 0);
    Fig_SetOptBits0(t, Bits(w46, 5, 2) ? 1 : 0);
    Fig_SetOptBits3(t, Bits(w46, 4, 3) ? 1 : 0);
    const bool chart = kind == 8 || kind == 10 || kind == 11;
    if (chart || (kind == 9 && o.full)) Fig_SetChartOpt1(t, Bit(w40, 1));
    if (chart) {
        Fig_SetChartOpt2(t, Bit(w40, 2));
        Fig_SetChartDepth(t, Bit(w40, 3));
        Fig_SetChartCounts(t, Bit(w40, 5));
        Fig_SetChartOpt5(t, Bits(w40, 7, 2));
        Fig_SetChartOpt6(t, Bits(w40, 9, 2));
        Fig_SetChartValue(t, o.I16(28));
        ValueAxis(t, 0, o);
    }
    if (chart || kind == 9) Fig_SetChartBits0(t, Bits(w22, 2, 2));
}

// A break lists block as stored: both runs with their zeros.
bool BreaksOk(const void* b) {
    const int n = int(BlkSize(b) / 2);
    int zeros = 0;
    for (int i = 0; i < n && zeros < 2; ++i)
        if (pbase::LoadI16(static_cast<const uint8_t*>(b) + 2 * i) == 0) ++zeros;
    return zeros == 2;
}

} // namespace

int FigItem_FromOld(const uint8_t* old, FIG_ITEM* item, int revision) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromOld)) return TopErr(u);
    if (!old) return Fail(u, kSrcFromOld, 0xD003);
    if (!item) return Fail(u, kSrcFromOld, 0xD001);
    *item = {};
    item->util.m_pUtil = u;
    const uint8_t f = old[0];
    item->flags = uint32_t(f & 3) | (uint32_t((f >> 4) & 7) << 2);
    item->bins.binFlags = uint16_t((f >> 3) & 1);
    const int16_t ref = pbase::LoadI16(old + 6);
    if (revision < 1912)
        item->item = ref < 0 ? ITEM_REF(ITEM_REF_QGROUP | (-ref & ITEM_REF_NUMBER))
                             : ITEM_REF(ref & ITEM_REF_NUMBER);
    else
        item->item = ItemRef_FromOld(uint16_t(ref));
    item->rescale = pbase::LoadI16(old + 8);
    item->bins.sort = pbase::LoadI16(old + 10);
    if (item->bins.sort == 0 && (f & 4)) item->bins.sort = -1;
    item->stat.stats = pbase::LoadU32(old + 12);
    item->stat.boxes = old[16];
    return Leave(u, kSrcFromOld);
}

int FigOld_ReadItemList(TILE_RCDIO& io, FIG_STUB_LIST** holder, FIG_ITEM* own, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    int rc = 0;
    auto* blk = TakeBlk<uint8_t>(io, cs, &rc);
    if (rc || !blk) return FreeBlk(u, blk), rc;
    const int n = blk[0];
    const int32_t size = BlkSize(blk);
    if (size < 2 + kFigOldItemSize * n) {
        FreeBlk(u, blk);
        return kBad;
    }
    if (n == 0) return FreeBlk(u, blk), 0;
    Fig_SizeItemList(holder, n);
    FIG_STUB_LIST* l = *holder;
    if (!l) {
        FreeBlk(u, blk);
        return Leave(u, kSrcReadItems);
    }
    int kept = 0;
    for (int k = 0; !rc && k < n && !Pending(u); ++k) {
        char* label = TakeBlk<char>(io, cs, &rc);
        if (!rc && !TextOk(label)) rc = kBad;
        FIG_ITEM& row = l->items[kept];
        FigItem_FromOld(blk + 2 + kFigOldItemSize * k, &row, io.Revision());
        row.label = label;
        l->count = int16_t(kept + 1);
        if (rc) break;
        if (row.item == 0) {
            row.label = FreeBlk(u, row.label);
            l->count = int16_t(kept);
            continue;
        }
        if (!row.label || !*row.label) row.flags &= ~FIGITEM_OWN_LABEL;
        ++kept;
    }
    FreeBlk(u, blk);
    if (rc || Pending(u)) return rc ? rc : Leave(u, kSrcReadItems);
    l->count = int16_t(kept);
    if (kept == 1 && own) {
        FIG_ITEM row = l->items[0];
        row.label = FreeBlk(u, row.label);
        row.flags &= ~FIGITEM_OWN_LABEL;
        l->items[0].label = nullptr;
        Fig_FreeItemList(holder);
        *own = row;
    } else if (kept == 1) {
        return Fail(u, kSrcReadItems, 0xD001);
    }
    return Leave(u, kSrcReadItems);
}

int Fig_ReadOld(FIGURE* fig, TILE_RCDIO& io, TILE_REF* tile, int* kept, uint8_t** marks,
                uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const uint16_t src = kSrcReadOld;
    if (Refuse(u, src)) return TopErr(u);
    if (!fig) return Fail(u, src, 0xD003);
    if (!tile || !marks) return Fail(u, src, 0xD001);
    if (!kept || *kept < 0) return Fail(u, src, 0xD005);
    Fig_Init(fig);
    const int rev = io.Revision();
    uint8_t rec[kFigOldRcdSize] = {};
    int len = 0;
    int rc = io.ReadSized(rec, &len, kFigOldRcdSize, cs);
    if (rc) return rc;
    if (!(len == kFigOldRcdSize || (len == kFigOldRcdSizeShort && rev <= 2001)) || rec[4] > 8)
        return kBad;
    const OldRcd o{rec, rev, len == kFigOldRcdSize};
    const int oldType = rec[4];
    static constexpr int16_t kTypes[7] = {1, 2, 4, 6, 7, 8, 9};
    const bool graphic = oldType >= 7;
    if (!graphic) {
        fig->type = kTypes[oldType];
        if (Bit(o.U16(46), 0)) fig->flags |= FIG_XTAB;
        fig->banner = int16_t(o.I16(83));
        FigItem_FromOld(rec + 63, &fig->item, rev);
    } else {
        Tile_NewRef(tile, 15, 1, nullptr, nullptr);
    }
    rc = ReadTexts(fig, io, cs);
    if (!rc && !Bit(o.U16(22), 8)) fig->title = FreeBlk(u, fig->title);
    FIG_CMPGRP* groups = nullptr;
    if (!rc) rc = Fig_ReadGroups(&io, &groups, cs);
    fig->groups = groups;
    FIG_STUB_LIST* stubs = nullptr;
    if (!rc) rc = Fig_ReadItemList(io, &stubs, &fig->item, cs);
    fig->stubs = stubs;
    BANNER* own = nullptr;
    if (!rc) rc = Banner_ReadOwn(io, &own, cs);
    if (own) {
        own->flags |= BANNER_OVERALL;
        if ((own->flags & BANNER_COUNT) > 0)
            own->items[0].colLabel = FreeBlk(u, own->items[0].colLabel);
    }
    fig->ownBanner = own;
    void* breaks = nullptr;
    if (!rc && o.full) {
        breaks = ReadBlk(io, cs, &rc);
        if (!rc && breaks && !BreaksOk(breaks)) rc = kBad;
    }
    if (!rc && Pending(u)) rc = Leave(u, src);
    if (rc) return FreeBlk(u, breaks), rc;
    if (graphic) {
        FreeBlk(u, breaks);
        Tile_SetGraphicText(tile, fig->caption);
        Tile_SetGraphicKind(tile, 0);
        Tile_SetTextAlign(tile, Bits(o.U16(22), 6, 2));
        if (o.I16(10) >= 1 && o.I16(10) <= TxSty_ProjectCount()) Tile_SetTextStyle(tile, o.I16(10));
        const int h = o.I16(26) == -32767 ? kGraphicHeight : o.I16(26);
        if (oldType == 8 && h >= 1) Tile_SetHeight(tile, h);
        fig->type = 0;
        return Leave(u, src);
    }
    static constexpr int kKinds[7] = {6, 7, 8, 9, 10, 11, 12};
    int kind = kKinds[oldType];
    if (groups) {
        kind = 11;
        if (FigGroups_Count(groups) >= 3) {
            kind = 14;
            fig->type = 5;
        }
    }
    Tile_NewRef(tile, kind, 1, nullptr, nullptr);
    if (Pending(u)) return FreeBlk(u, breaks), Leave(u, src);
    ++*kept;
    // The list being read is not the project's yet: the number is the kept
    // count as it stands, without the setter's check against the project.
    tile->rhead->figNum = int16_t(*kept);
    if (breaks) Fig_SetBreakLists(tile, breaks);
    FreeBlk(u, breaks);
    ApplyOld(fig, tile, o, kind, *kept, marks);
    return Leave(u, src);
}

int FigOld_ReadList(FIG_LIST* list, TILE_RCDIO& io, FIG_OLD_TILES* oldTiles, uint8_t** marks) {
    MORVELL_UTIL* u = U();
    if (!oldTiles || !marks) return Fail(u, kSrcReadList, 0xD001);
    uint32_t cs = 0;
    int count = 0;
    int rc = ReadCountRcd(io, &cs, kFigListMax, &count);
    if (!rc && count > 0) {
        // References hold native pointers: an aligned array of the caller's.
        oldTiles->refs = new (std::nothrow) TILE_REF[size_t(count)]();
        if (!oldTiles->refs) return 13;
        oldTiles->count = count;
    }
    if (!rc) rc = SizeEntries(list, count);
    int kept = 0;
    for (int i = 0; !rc && i < count && !Pending(u); ++i) {
        SetProgress(io);
        FIGURE work;
        rc = Fig_ReadOld(&work, io, &oldTiles->refs[i], &kept, marks, &cs);
        if (rc || work.type == 0) {
            ErrAside aside;
            Fig_FreeContents(&work);
            continue;
        }
        rc = Keep(list, list->count, &work);
    }
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadList);
    if (!rc) rc = io.ReadCS(cs);
    return rc;
}

void Fig_FreeOldTiles(FIG_OLD_TILES* tiles) {
    if (!tiles) return;
    for (int i = 0; i < tiles->count; ++i)
        Tile_ClearRef(&tiles->refs[i], 1);
    delete[] tiles->refs;
    *tiles = {};
}

int Fig_UpgradeQstnrFigures(FIG_LIST* list, const uint8_t* marks) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcUpgrade)) return TopErr(u);
    if (!list) return Fail(u, kSrcUpgrade, 0xD003);
    if (!marks) return 0;
    PROJECT* p = Proj_Get();
    auto* docs = p ? static_cast<const DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    auto* store = p ? static_cast<QST_STORE*>(p->slot[PS_QST_STORE]) : nullptr;
    for (int i = 1; i <= list->count && i <= kMarksSize && !Pending(u); ++i) {
        FIGURE* f = Fig_Get(list, i);
        const int d = marks[i - 1];
        const DOCUMENT* doc = d ? Proj_GetDoc(docs, d) : nullptr;
        TILE_LIST* body = doc ? doc->body : nullptr;
        if (!f || !body || body->count <= 0) continue;
        // A grid's questions become rows in their order.
        std::vector<int> qsts;
        for (int k = 1; k <= body->count; ++k) {
            TILE_REF r;
            if (!Tile_GetRef(body, &r, k, store)) break;
            const int kind = Tile_GetKind(&r);
            if (kind == 4 || kind == 5) qsts.push_back(Tile_GetQstNum(&r));
            if (kind == 2 && r.gridRcd)
                for (int pos = 0, q = 0; Grid_NextQst(r.gridRcd, &pos, &q, 0);)
                    qsts.push_back(q);
            Tile_ClearRef(&r, 0);
        }
        FIG_STUB_LIST* stubs = f->stubs;
        Fig_FreeItemList(&stubs);
        const int n = int(std::min<size_t>(qsts.size(), kFigItemListMax));
        if (n > 0) Fig_SizeItemList(&stubs, n);
        for (int k = 0; stubs && k < n; ++k) {
            FIG_ITEM& row = stubs->items[k];
            Fig_InitItem(&row);
            row.item = ITEM_REF(qsts[size_t(k)] & ITEM_REF_NUMBER);
            row.stat = f->item.stat;
            row.bins = f->item.bins;
        }
        if (stubs) stubs->count = int16_t(n);
        f->stubs = stubs;
    }
    return Leave(u, kSrcUpgrade);
}
