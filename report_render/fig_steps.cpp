// The step slots of report figure tiles.
//
// A slot array is a sized heap block of fixed-size slots whose 5-bit count
// sits in a flag word of the record that owns the array; the first 32 bits
// of every slot are its key. Spare slots (key -1) follow the used ones.
#include "report_render/fig_steps.h"

#include <cstddef>
#include <cstring>

#include "report/rpt_util.h"
#include "report_render/line_list.h"
#include "report_render/rpt_table.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcPrepareTile = 0x3E01,
    kSrcHasStep = 0x3E02,
    kSrcPrepareSteps = 0x3A5B,
    kSrcCheckSteps = 0x3A5C,
};

// ArrPrepare's search stops at the first negative key, so the used slots have to stay together at
// the front.
constexpr int32_t kSpareKey = -1;

// Frees the blocks at the given offsets of a slot.
template <size_t N> void FreeBlocksAt(void* slot, const size_t (&offs)[N]) {
    // The slot types are handled as raw bytes here, so the blocks are found by offset, and each
    // field takes FreeBlk's result in place of the old pointer.
    if (!slot) return;
    MORVELL_UTIL* u = U();
    auto* s = static_cast<uint8_t*>(slot);
    for (size_t off : offs)
        Tile_StorePtr(s + off, FreeBlk(u, Tile_LoadPtr(s + off)));
}

// One slot array of a tile: its pointer field, its count's word and bit
// position, the size of a slot and what frees a slot's contents.
struct SlotArray {
    // Address of the pointer field inside the owning record, not of the block, so a resized block
    // can be stored back. The descriptor is valid just as long as that record is.
    uint8_t* field = nullptr;
    uint32_t* word = nullptr;
    int shift = 0;
    int32_t size = 0;
    void (*freeSlot)(void*) = nullptr;

    // A default-made descriptor, with no field, stands for an array the tile has no record for.
    explicit operator bool() const { return field != nullptr; }
    uint8_t* Block() const { return static_cast<uint8_t*>(Tile_LoadPtr(field)); }
    void SetBlock(void* b) const { Tile_StorePtr(field, b); }
    // Five bits hold 0 to 31; SetCount leaves the word's other bits as they were. With shift 5 the
    // count is bits 5 to 9, and a count of 32 would be stored as 0.
    int Count() const { return int((*word >> shift) & 0x1F); }
    void SetCount(int n) const {
        *word = (*word & ~(0x1Fu << shift)) | (uint32_t(n & 0x1F) << shift);
    }
    // The slots really there: the count, bounded by the block's size.
    int Live() const {
        // Guards against a count larger than the block: a count of 4 over a block with room for 3
        // slots gives 3, and no block gives 0. Code that touches slots it did not just allocate
        // should go by this number.
        const int room = Block() ? int(BlkSize(Block()) / size) : 0;
        return Count() < room ? Count() : room;
    }
    // Does no range check, and the address is stale once the block is resized.
    uint8_t* Slot(int i) const { return Block() + size_t(i) * size_t(size); }
    int32_t Key(int i) const {
        // Copied bytewise, as the slot is an untyped stretch of bytes here; the key must remain
        // the first 32 bits of each slot type.
        int32_t k;
        std::memcpy(&k, Slot(i), 4);
        return k;
    }
    void SetKey(int i, int32_t k) const { std::memcpy(Slot(i), &k, 4); }
};

SlotArray Array(void* field, uint32_t* word, int shift, int32_t size, void (*freeSlot)(void*)) {
    SlotArray a;
    a.field = static_cast<uint8_t*>(field);
    a.word = word;
    a.shift = shift;
    a.size = size;
    a.freeSlot = freeSlot;
    return a;
}

void FreeTableGrid(void* slot) {
    RptTbl_FreeGrid(static_cast<TABLE_GRID*>(slot));
}
void FreeLineBlock(void* slot) {
    LineList_FreeBlock(static_cast<LINE_BLOCK*>(slot));
}
// For slots that own no blocks. ArrPrepare calls freeSlot without a null test, so such arrays
// still need a function.
void FreeNothing(void*) {}

// Gives 0 for a null or invalid tile. That is outside the figure kinds, so ArraysOf finds no
// arrays for it.
int KindOf(const TILE_REF* t) {
    return t && (t->kindWord & TILE_REF_VALID) ? int(t->kindWord & 0x3F) : 0;
}
uint8_t* Rec(const TILE_REF* t) {
    return reinterpret_cast<uint8_t*>(t->rhead);
}

// ---- the arrays of a tile ----

SlotArray LayoutArr(const TILE_REF* t) {
    if (!t->rhead) return {};
    return Array(Rec(t) + offsetof(FIG_TILE, layouts), &t->rhead->flags, 19,
                 int32_t(sizeof(FIG_LAYOUT)), FigTile_FreeLayoutSlot);
}
SlotArray ColumnArr(const TILE_REF* t) {
    if (!t->valPart) return {};
    auto* p = reinterpret_cast<uint8_t*>(t->valPart);
    return Array(p + offsetof(FIG_VALPART, entries), &t->valPart->word1, 0,
                 int32_t(sizeof(FIG_COLCACHE)), FigTile_FreeColumnSlot);
}
SlotArray ChartLblArr(const TILE_REF* t) {
    if (!t->chartPart) return {};
    auto* p = reinterpret_cast<uint8_t*>(t->chartPart);
    return Array(p + offsetof(FIG_CHARTPART, entries), &t->chartPart->word0, 2,
                 int32_t(sizeof(FIG_CHARTLBL)), FigTile_FreeChartLblSlot);
}
// Kind 11 keeps two axis parts in its own record, and any nonzero axis picks the second. Other
// kinds have the one axisPart, so asking them for axis 1 gives an empty descriptor.
SlotArray AxisLblArr(const TILE_REF* t, int axis) {
    FIG_AXISPART* a = nullptr;
    if (KindOf(t) == 11 && t->rhead) {
        auto* r = reinterpret_cast<TILE_FIG_CMPGRP*>(t->rhead);
        a = axis ? &r->axis2 : &r->axis1;
    } else if (axis == 0) {
        a = t->axisPart;
    }
    if (!a) return {};
    auto* p = reinterpret_cast<uint8_t*>(a);
    return Array(p + offsetof(FIG_AXISPART, entries), &a->word0, 7, int32_t(sizeof(FIG_AXISLBL)),
                 FigTile_FreeAxisLblSlot);
}
SlotArray RptLayoutArr(const TILE_REF* t) {
    RPT_TABLE* r = t->rptTable;
    if (!r) return {};
    auto* p = reinterpret_cast<uint8_t*>(r);
    return Array(p + offsetof(RPT_TABLE, grids), &r->flags, 5, int32_t(sizeof(TABLE_GRID)),
                 FreeTableGrid);
}
SlotArray RptGridArr(const TILE_REF* t) {
    LINE_LIST* l = t->lineList;
    if (!l) return {};
    auto* p = reinterpret_cast<uint8_t*>(l);
    return Array(p + offsetof(LINE_LIST, blocks), &l->flags, 1, int32_t(sizeof(LINE_BLOCK)),
                 FreeLineBlock);
}

// The kind's own array: row caches (7) or chart-data caches.
template <class R, class S>
SlotArray OwnArr(const TILE_REF* t, uint32_t R::*word, int shift, void (*freeSlot)(void*)) {
    // The cast is unchecked: R must be the record type that belongs to the tile's kind, which
    // KindArr's switch sees to. S just sets the slot size, so it has to be the type really stored
    // in entries.
    auto* r = reinterpret_cast<R*>(t->rhead);
    return Array(Rec(t) + offsetof(R, entries), &(r->*word), shift, int32_t(sizeof(S)), freeSlot);
}
SlotArray KindArr(const TILE_REF* t) {
    if (!t->rhead) return {};
    switch (KindOf(t)) {
    case 7:
        return OwnArr<TILE_FIG_TABLE, FIG_ROWCACHE>(t, &TILE_FIG_TABLE::word68, 5,
                                                    FigTile_FreeRowSlot);
    case 8:
        return OwnArr<TILE_FIG_BAR, FIG_BARDATA>(t, &TILE_FIG_BAR::word96, 11, FigTile_FreeBarSlot);
    case 9:
        return OwnArr<TILE_FIG_PIE, FIG_PIEDATA>(t, &TILE_FIG_PIE::word56, 4, FigTile_FreePieSlot);
    case 10:
        return OwnArr<TILE_FIG_BAR2, FIG_STKDATA>(t, &TILE_FIG_BAR2::word56, 8,
                                                  FigTile_FreeStackSlot);
    case 11:
        return OwnArr<TILE_FIG_CMPGRP, FIG_PLAINDATA>(t, &TILE_FIG_CMPGRP::word56, 10, FreeNothing);
    case 14:
        return OwnArr<TILE_FIG_LINE, FIG_PLAINDATA>(t, &TILE_FIG_LINE::word56, 5, FreeNothing);
    default:
        return {};
    }
}

// A data table reads its grid entries as bulleted text (option bit 0), its
// layout entries as a table.
bool DataTblBulleted(const TILE_REF* t) {
    // A tile without its record counts as not bulleted and so goes by its table grids.
    return t->rhead && (reinterpret_cast<TILE_FIG_DATATBL*>(t->rhead)->word72 & 1u);
}

// ---- one array ----

bool ArrHasStep(const SlotArray& a, int step) {
    // Looks at the front slot alone. A step kept further back counts as missing until ArrPrepare
    // brings it forward. A match says the slot is assigned to the step, not that it has been
    // filled, since ArrPrepare sets the key on an empty slot.
    return a && a.Block() && a.Live() >= 1 && a.Key(0) == step;
}

// Whether the array changed; refused arguments report 0xD005 with src.
bool ArrPrepare(const SlotArray& a, int step, int steps, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (!a || Pending(u)) return false;
    // A count without a block is an inconsistent record, and step may not exceed steps. A negative
    // step is let through and forces a rebuild below.
    if ((a.Count() != 0 && !a.Block()) || steps < 0 || steps < step)
        return Fail(u, src, 0xD005), false;
    // At least one slot is kept even for 0 steps, and at most kFigMaxStepSlots, however many steps
    // there are.
    const int n = steps < 1 ? 1 : (steps > kFigMaxStepSlots ? kFigMaxStepSlots : steps);
    const int live = a.Live();
    // A changed slot count, a block too short for its count or a negative step discards all cached
    // steps. Going from 2 slots to 3, for example, keeps neither of the old two.
    if (a.Count() != n || live != a.Count() || step < 0) {
        // Runs over the live slots, as the count may claim slots beyond the end of the block.
        for (int i = 0; i < live; ++i)
            a.freeSlot(a.Slot(i));
        const long bytes = long(n) * a.size;
        uint8_t* b = a.Block() ? ReSizeBlk(u, a.Block(), bytes) : AllocBlk<uint8_t>(u, bytes);
        if (!b) {
            // The slots' contents are already freed. A count of 0 makes Live give 0, so they are
            // not reached or freed a second time, and the result is true because the cached steps
            // are lost.
            a.SetCount(0);
            return Leave(u, src), true;
        }
        a.SetBlock(b);
        // Clears the pointer fields left from the freed slots. The spare keys must then be set one
        // by one, since a zero key would read as step 0.
        std::memset(b, 0, size_t(bytes));
        a.SetCount(n);
        a.SetKey(0, step);
        for (int i = 1; i < n; ++i)
            a.SetKey(i, kSpareKey);
        return true;
    }
    if (a.Key(0) == step) return false;
    if (n < 2) {
        a.freeSlot(a.Slot(0));
        std::memset(a.Slot(0), 0, size_t(a.size));
        a.SetKey(0, step);
        return true;
    }
    // Ends on the step's own slot, on the first spare one, or at n when all slots are used by
    // other steps.
    int i = 0;
    while (i < n && a.Key(i) >= 0 && a.Key(i) != step)
        ++i;
    const size_t sz = size_t(a.size);
    if (i < n && a.Key(i) == step) {
        // Still valid: brought to the front, the slots before it move down.
        uint8_t tmp[256];
        // Slots of up to 256 bytes go through the stack. If a larger one gets no heap block, the
        // array is left just as it was.
        uint8_t* keep = sz <= sizeof tmp ? tmp : AllocBlk<uint8_t>(u, long(sz));
        if (!keep) return Leave(u, src), false;
        // Block pointers travel with the bytes, so nothing is freed or copied deeply. Keys 5 3 8
        // with step 8 become 8 5 3, and the result is false because the slot's contents still
        // hold.
        std::memcpy(keep, a.Slot(i), sz);
        std::memmove(a.Slot(1), a.Slot(0), sz * size_t(i));
        std::memcpy(a.Slot(0), keep, sz);
        if (keep != tmp) FreeBlk(u, keep);
        return false;
    }
    // The least recently shown step gives up its slot.
    if (i >= n) a.freeSlot(a.Slot(n - 1));
    // The last slot drops out: it was either freed just now or is a spare that owns nothing. Keys
    // 5 3 8 with step 4 become 4 5 3, and so do keys 5 3 -1.
    std::memmove(a.Slot(1), a.Slot(0), sz * size_t(n - 1));
    // Slot 0 still holds the pointers that now belong to slot 1. Without the clearing both slots
    // would free the same blocks later.
    std::memset(a.Slot(0), 0, sz);
    a.SetKey(0, step);
    return true;
}

// ---- a tile: its arrays in order ----

struct TileArrays {
    int n = 0;
    // Kinds 8, 10, 11 and 14 add the most, five each, so Add needs no bounds test as long as no
    // kind goes beyond eight.
    SlotArray a[8];
    // An array without an owning record is left out, so a tile that lacks a part is neither
    // refused by ArrPrepare nor judged to miss the step.
    void Add(const SlotArray& s) {
        if (s) a[n++] = s;
    }
};

// The arrays a tile of its kind uses, the layout records first.
TileArrays ArraysOf(const TILE_REF* t) {
    TileArrays out;
    const int kind = KindOf(t);
    if (kind < 6 || kind > 14) return out;
    out.Add(LayoutArr(t));
    switch (kind) {
    case 6:
        out.Add(ColumnArr(t));
        out.Add(RptGridArr(t));
        break;
    case 7:
        out.Add(ColumnArr(t));
        out.Add(KindArr(t));
        break;
    case 8:
    case 10:
    case 14:
        out.Add(ColumnArr(t));
        out.Add(ChartLblArr(t));
        out.Add(AxisLblArr(t, 0));
        out.Add(KindArr(t));
        break;
    case 9:
        out.Add(ColumnArr(t));
        out.Add(ChartLblArr(t));
        out.Add(KindArr(t));
        break;
    case 11:
        out.Add(ChartLblArr(t));
        out.Add(AxisLblArr(t, 0));
        out.Add(AxisLblArr(t, 1));
        out.Add(KindArr(t));
        break;
    case 12:
        out.Add(DataTblBulleted(t) ? RptGridArr(t) : RptLayoutArr(t));
        break;
    case 13:
        out.Add(ColumnArr(t));
        out.Add(RptLayoutArr(t));
        break;
    default:
        break;
    }
    return out;
}

// True when each array has the step in front, and so also for a tile with no arrays.
bool TileHasStep(const TILE_REF* t, int step) {
    const TileArrays arrs = ArraysOf(t);
    for (int i = 0; i < arrs.n; ++i)
        if (!ArrHasStep(arrs.a[i], step)) return false;
    return true;
}

// Goes on after the first change, because the arrays must all end with the same step in front or
// TileHasStep would fail. A problem stops the loop, and the result may then be true with some
// arrays not yet prepared.
bool TilePrepare(const TILE_REF* t, int step, int steps, uint16_t src) {
    const TileArrays arrs = ArraysOf(t);
    bool changed = false;
    for (int i = 0; i < arrs.n && !Pending(U()); ++i)
        if (ArrPrepare(arrs.a[i], step, steps, src)) changed = true;
    return changed;
}

// The kinds' own families check and prepare the tile's arrays only for
// their kind.
bool KindHasStep(const TILE_REF* t, int step, int kind, int kind2 = 0) {
    // kind2 of 0 means there is no second kind. The test for it keeps an invalid tile, whose
    // KindOf is 0, from matching that default.
    const int k = KindOf(t);
    return (k == kind || (kind2 && k == kind2)) && TileHasStep(t, step);
}
bool KindPrepare(TILE_REF* t, int step, int steps, int kind) {
    return KindOf(t) == kind && TilePrepare(t, step, steps, kSrcPrepareTile);
}

bool ListIsReport(const TILE_LIST* list) {
    return Tile_ListType(list) == TILE_LIST_RPT;
}

} // namespace

// ---- slot contents ----

void FigTile_FreeLayoutSlot(void* slot) {
    // A field that owns a heap block has to be listed in its slot's table: ArrPrepare overwrites
    // the slot after this call, and the pointer to an unlisted block would be lost.
    static const size_t kBlocks[] = {
        offsetof(FIG_LAYOUT, pieceRects),   offsetof(FIG_LAYOUT, captionWrap),
        offsetof(FIG_LAYOUT, builtCaption), offsetof(FIG_LAYOUT, titleWrap),
        offsetof(FIG_LAYOUT, builtTitle),   offsetof(FIG_LAYOUT, noteWrap)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreeColumnSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_COLCACHE, wraps), offsetof(FIG_COLCACHE, widths)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreeChartLblSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_CHARTLBL, wraps)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreeAxisLblSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_AXISLBL, titleWrap),
                                     offsetof(FIG_AXISLBL, catTitleWrap),
                                     offsetof(FIG_AXISLBL, wraps), offsetof(FIG_AXISLBL, cutList)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreeRowSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_ROWCACHE, wraps), offsetof(FIG_ROWCACHE, rows)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreeBarSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_BARDATA, rows)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreePieSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_PIEDATA, cells), offsetof(FIG_PIEDATA, block52),
                                     offsetof(FIG_PIEDATA, rows)};
    FreeBlocksAt(slot, kBlocks);
}
void FigTile_FreeStackSlot(void* slot) {
    static const size_t kBlocks[] = {offsetof(FIG_STKDATA, rows)};
    FreeBlocksAt(slot, kBlocks);
}

// ---- the families ----

bool FigTile_LayoutHasStep(const TILE_REF* t, int step) {
    return t && ArrHasStep(LayoutArr(t), step);
}
bool FigTile_PrepLayoutSteps(TILE_REF* t, int step, int steps) {
    return t && ArrPrepare(LayoutArr(t), step, steps, kSrcPrepareTile);
}
bool FigTile_ColumnsHasStep(const TILE_REF* t, int step) {
    return t && ArrHasStep(ColumnArr(t), step);
}
bool FigTile_PrepColumnSteps(TILE_REF* t, int step, int steps) {
    return t && ArrPrepare(ColumnArr(t), step, steps, kSrcPrepareTile);
}
bool FigTile_ChartLblHasStep(const TILE_REF* t, int step) {
    return t && ArrHasStep(ChartLblArr(t), step);
}
bool FigTile_PrepChartLblSteps(TILE_REF* t, int step, int steps) {
    return t && ArrPrepare(ChartLblArr(t), step, steps, kSrcPrepareTile);
}
bool FigTile_AxisLblHasStep(const TILE_REF* t, int axis, int step) {
    return t && ArrHasStep(AxisLblArr(t, axis), step);
}
bool FigTile_PrepAxisLblSteps(TILE_REF* t, int axis, int step, int steps) {
    return t && ArrPrepare(AxisLblArr(t, axis), step, steps, kSrcPrepareTile);
}
// These two work on the grids of the tile's rptTable; the RptGrid pair after them works on the
// blocks of its lineList.
bool FigTile_RptLayoutHasStep(const TILE_REF* t, int step) {
    return t && ArrHasStep(RptLayoutArr(t), step);
}
bool FigTile_PrepRptLayoutSteps(TILE_REF* t, int step, int steps) {
    return t && ArrPrepare(RptLayoutArr(t), step, steps, kSrcPrepareTile);
}
bool FigTile_RptGridHasStep(const TILE_REF* t, int step) {
    return t && ArrHasStep(RptGridArr(t), step);
}
bool FigTile_PrepRptGridSteps(TILE_REF* t, int step, int steps) {
    return t && ArrPrepare(RptGridArr(t), step, steps, kSrcPrepareTile);
}

// From here on each pair covers all arrays of a tile, not one, and gives false for a tile of
// another kind. That false does not tell a wrong kind from a missing step or an unchanged tile.
bool FigTile_TextHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 6);
}
bool FigTile_PrepTextSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 6);
}
bool FigTile_TableHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 7);
}
bool FigTile_PrepTableSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 7);
}
bool FigTile_BarHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 8);
}
bool FigTile_PrepBarSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 8);
}
bool FigTile_PieHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 9);
}
bool FigTile_PrepPieSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 9);
}
// Kinds 10 and 14 share this check, while each has its own function to prepare it.
bool FigTile_StackLineHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 10, 14);
}
bool FigTile_PrepStackSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 10);
}
bool FigTile_PrepLineSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 14);
}
bool FigTile_CmpHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 11);
}
bool FigTile_PrepCmpSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 11);
}
bool FigTile_DataTblHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 12);
}
bool FigTile_PrepDataTblSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 12);
}
bool FigTile_TblBarHasStep(const TILE_REF* t, int step) {
    return KindHasStep(t, step, 13);
}
bool FigTile_PrepTblBarSteps(TILE_REF* t, int step, int steps) {
    return KindPrepare(t, step, steps, 13);
}

// ---- tiles and lists ----

bool FigTile_HasStep(const TILE_REF* t, int step) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHasStep)) return false;
    if (!t || !(t->kindWord & TILE_REF_VALID)) return Fail(u, kSrcHasStep, 0xD011), false;
    // Kind 15 has no step arrays and passes for any step.
    return KindOf(t) == 15 || TileHasStep(t, step);
}

// False covers an unchanged tile as well as a refused or failed call, so the pending problem has
// to be looked at separately.
bool FigTile_PrepareTile(TILE_REF* t, int step, int steps) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPrepareTile)) return false;
    if (!t || !(t->kindWord & TILE_REF_VALID)) return Fail(u, kSrcPrepareTile, 0xD011), false;
    return TilePrepare(t, step, steps, kSrcPrepareTile);
}

// Tells whether all figures of a report list have the step in front, and flags the tiles that need
// work. If the first figure has it, the second lacks it and a text tile and a third figure that
// has it follow, the flags are none, 4, 1 and 1, and the result is 0. A list that is no report
// gives 1, a problem 0.
int FigTile_CheckSteps(TILE_LIST* list, int step) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCheckSteps)) return 0;
    if (!list) return Fail(u, kSrcCheckSteps, 0xD003), 0;
    if (!ListIsReport(list)) return 1;
    int all = 1;
    for (int n = 1; n <= list->count && !Pending(u); ++n) {
        TILE_REF ref;
        if (!Tile_GetRef(list, &ref, n, nullptr) || Pending(u)) break;
        const int kind = KindOf(&ref);
        if (kind < 6 || kind > 15) {
            // Other tiles follow the figures before them.
            if (!all) Tile_SetUpdFlags(&ref, 1, 1);
            continue;
        }
        if (!FigTile_HasStep(&ref, step)) {
            all = 0;
            Tile_SetUpdFlags(&ref, 4, 1);
        } else if (!all) {
            Tile_SetUpdFlags(&ref, 1, 1);
        }
    }
    return Pending(u) ? (Leave(u, kSrcCheckSteps), 0) : all;
}

// Gives the step a front slot in each figure's arrays, after which FigTile_CheckSteps finds it
// there. Returns a problem code or 0, not whether something changed.
int FigTile_PrepareSteps(TILE_LIST* list, int step, int steps) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPrepareSteps)) return TopErr(u);
    if (!list) return Fail(u, kSrcPrepareSteps, 0xD003);
    if (!ListIsReport(list)) return 0;
    if (list->owner <= 0) return Fail(u, kSrcPrepareSteps, 0xD011);
    for (int n = 1; n <= list->count && !Pending(u); ++n) {
        TILE_REF ref;
        if (!Tile_GetRef(list, &ref, n, nullptr) || Pending(u)) break;
        const int kind = KindOf(&ref);
        if (kind < 6 || kind > 14) continue;
        // Marks from this tile on just when contents were lost or a new slot was begun. A step
        // whose slots merely moved to the front keeps its cached layout, so its tile causes no
        // marking.
        if (FigTile_PrepareTile(&ref, step, steps)) Tile_MarkUpdFrom(list, n, 4, list->owner);
    }
    return Leave(u, kSrcPrepareSteps);
}
