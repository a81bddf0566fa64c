// Report tile records: defaults, clear, duplicate, reset and free per kind.
#include "tiles/tile_rpt.h"
#include "tiles/tile_err.h"
#include "util/hook_call.h"

#include <cstddef>
#include <cstring>

namespace {

// ---- Source codes ----
// Module 0x3A: the common part and kinds 12 and 14; module 0x3B: the rest.
constexpr uint16_t kSrcInitRHead = 0x3BA5;
constexpr uint16_t kSrcClearRHead = 0x3A50;
constexpr uint16_t kSrcDupCommon = 0x3A60;
constexpr uint16_t kSrcFreeCommon = 0x3A80;
constexpr uint16_t kSrcShared = 0x3A90; // shared parts and entries

// Gives each kind its own code within a group of operations. Clearing kind 7 is 0x3B50 + 7 =
// 0x3B57; for kind 12 the sum 0x3B5C drops by 0x100 to 0x3A5C.
uint16_t KindSrc(uint16_t base, int kind) {
    // base is 0x3B40 (defaults), 0x3B50 (clear), 0x3B60 (duplicate),
    // 0x3B70 (reset) or 0x3B80 (free); kinds 12 and 14 report as module 0x3A.
    uint16_t s = uint16_t(base + kind);
    return (kind == 12 || kind == 14) ? uint16_t(s - 0x100) : s;
}

// One table of operations serves all report records. It is empty until Tile_SetFigTableOps fills
// it.
TILE_FIGTABLE_OPS gOps{};

// ---- Computed arrays ----

// The shape of an entry: its memory size and the offsets of its blocks.
struct EntryKind {
    int32_t size;
    int nBlocks;
    // Six is what the largest entry, the layout entry, needs. An entry with more blocks needs a
    // larger array here.
    size_t blocks[6];
};

// These tables drive both freeing and copying. A block pointer added to an entry type must be
// listed here too, or it would not be freed, and a copied entry would go on pointing at the
// source's block.
const EntryKind kLayoutEntry = {
    int32_t(sizeof(FIG_LAYOUT)),
    6,
    {offsetof(FIG_LAYOUT, pieceRects), offsetof(FIG_LAYOUT, captionWrap),
     offsetof(FIG_LAYOUT, builtCaption), offsetof(FIG_LAYOUT, titleWrap),
     offsetof(FIG_LAYOUT, builtTitle), offsetof(FIG_LAYOUT, noteWrap)}};
const EntryKind kValEntry = {int32_t(sizeof(FIG_COLCACHE)),
                             2,
                             {offsetof(FIG_COLCACHE, wraps), offsetof(FIG_COLCACHE, widths)}};
const EntryKind kChartEntry = {int32_t(sizeof(FIG_CHARTLBL)), 1, {offsetof(FIG_CHARTLBL, wraps)}};
const EntryKind kAxisEntry = {int32_t(sizeof(FIG_AXISLBL)),
                              4,
                              {offsetof(FIG_AXISLBL, titleWrap),
                               offsetof(FIG_AXISLBL, catTitleWrap), offsetof(FIG_AXISLBL, wraps),
                               offsetof(FIG_AXISLBL, cutList)}};
const EntryKind kTableEntry = {int32_t(sizeof(FIG_ROWCACHE)),
                               2,
                               {offsetof(FIG_ROWCACHE, wraps), offsetof(FIG_ROWCACHE, rows)}};
const EntryKind kBarEntry = {int32_t(sizeof(FIG_BARDATA)), 1, {offsetof(FIG_BARDATA, rows)}};
const EntryKind kPieEntry = {
    int32_t(sizeof(FIG_PIEDATA)),
    3,
    {offsetof(FIG_PIEDATA, cells), offsetof(FIG_PIEDATA, block52), offsetof(FIG_PIEDATA, rows)}};
const EntryKind kBar2Entry = {int32_t(sizeof(FIG_STKDATA)), 1, {offsetof(FIG_STKDATA, rows)}};
// These entries own no blocks, so freeing or copying the array itself is enough. Kinds 11 and 14
// use them.
const EntryKind kPlainEntry = {int32_t(sizeof(FIG_PLAINDATA)), 0, {}};

constexpr auto LoadPtr = Tile_LoadPtr;
constexpr auto StorePtr = Tile_StorePtr;

// One computed array of a record: where its pointer is, and the word and bit
// position of its 5-bit count.
struct ArrRef {
    // This points into the record itself, so an ArrRef is good only while the record stays where
    // it is.
    uint8_t* ptrField;
    uint32_t* countWord;
    // The count shares its word with other bits, at a position that differs by kind and part.
    int shift;
    const EntryKind* kind;
    bool shared; // a value-display, chart or axis part

    void* Arr() const { return LoadPtr(ptrField); }
    void SetArr(void* p) const { StorePtr(ptrField, p); }
    int Count() const { return int((*countWord >> shift) & 0x1F); }
    // Replaces the five count bits and leaves the rest of the word alone. At shift 19 a count of 3
    // is stored as 0x180000. The largest count that fits is 31; 32 would be stored as 0.
    void SetCount(int n) const {
        *countWord = (*countWord & ~(0x1Fu << shift)) | (uint32_t(n & 0x1F) << shift);
    }
    // The entries really there: the count, bounded by the block's size.
    int Live() const {
        // If the count says 5 but the block has room for 3 entries, the result is 3, so loops over
        // the entries stay inside the block.
        int n = Count();
        int room = TSho_Size(Arr()) / kind->size;
        return n < room ? n : room;
    }
};

// The count is in bits 0-4 of word1, inside the range that Tile_ClearValPart zeroes.
ArrRef ValArr(uint8_t* rec, size_t partOff) {
    auto* part = reinterpret_cast<FIG_VALPART*>(rec + partOff);
    return {rec + partOff + offsetof(FIG_VALPART, entries), &part->word1, 0, &kValEntry, true};
}
// The count is in bits 2-6 of word0, just above the two bits that Tile_ClearChartPart keeps.
ArrRef ChartArr(uint8_t* rec, size_t partOff) {
    auto* part = reinterpret_cast<FIG_CHARTPART*>(rec + partOff);
    return {rec + partOff + offsetof(FIG_CHARTPART, entries), &part->word0, 2, &kChartEntry, true};
}
// The count is in bits 7-11 of word0, just above the seven bits that Tile_ClearAxisPart keeps.
ArrRef AxisArr(uint8_t* rec, size_t partOff) {
    auto* part = reinterpret_cast<FIG_AXISPART*>(rec + partOff);
    return {rec + partOff + offsetof(FIG_AXISPART, entries), &part->word0, 7, &kAxisEntry, true};
}
ArrRef OwnArr(uint8_t* rec, size_t ptrOff, size_t wordOff, int shift, const EntryKind* k) {
    return {rec + ptrOff, reinterpret_cast<uint32_t*>(rec + wordOff), shift, k, false};
}
// The count is in bits 19-23 of the head's flags, the same five bits that Tile_ClearRHead zeroes.
ArrRef LayoutArr(uint8_t* rec) {
    auto* h = reinterpret_cast<FIG_TILE*>(rec);
    return {rec + offsetof(FIG_TILE, layouts), &h->flags, 19, &kLayoutEntry, false};
}

// The arrays of a record of kind 6-15 (the layout array not included): the
// kind's own array first (own), then the shared parts in record order.
struct KindArrays {
    int nShared = 0;
    // Three is the most that a kind adds in ArraysOf, and add does not test the bound; a kind with
    // a fourth part needs a larger array.
    ArrRef shared[3];
    bool hasOwn = false;
    ArrRef own;
};

// The one place that knows which arrays a kind has and where their counts are. Clear, duplicate,
// reset and free all work from it, so a new array must be entered here. Its word and shift must
// also agree with the mask in ClearKindWords, which has to drop the count bits.
KindArrays ArraysOf(uint8_t* r, int kind) {
    KindArrays a;
    auto add = [&](ArrRef x) { a.shared[a.nShared++] = x; };
    auto own = [&](ArrRef x) {
        a.own = x;
        a.hasOwn = true;
    };
    switch (kind) {
    case 6:
        add(ValArr(r, offsetof(TILE_FIG_TEXT, val)));
        break;
    case 7:
        own(OwnArr(r, offsetof(TILE_FIG_TABLE, entries), offsetof(TILE_FIG_TABLE, word68), 5,
                   &kTableEntry));
        add(ValArr(r, offsetof(TILE_FIG_TABLE, val)));
        break;
    case 8:
        own(OwnArr(r, offsetof(TILE_FIG_BAR, entries), offsetof(TILE_FIG_BAR, word96), 11,
                   &kBarEntry));
        add(ValArr(r, offsetof(TILE_FIG_BAR, val)));
        add(ChartArr(r, offsetof(TILE_FIG_BAR, chart)));
        add(AxisArr(r, offsetof(TILE_FIG_BAR, axis)));
        break;
    case 9:
        own(OwnArr(r, offsetof(TILE_FIG_PIE, entries), offsetof(TILE_FIG_PIE, word56), 4,
                   &kPieEntry));
        add(ValArr(r, offsetof(TILE_FIG_PIE, val)));
        add(ChartArr(r, offsetof(TILE_FIG_PIE, chart)));
        break;
    case 10:
        own(OwnArr(r, offsetof(TILE_FIG_BAR2, entries), offsetof(TILE_FIG_BAR2, word56), 8,
                   &kBar2Entry));
        add(ValArr(r, offsetof(TILE_FIG_BAR2, val)));
        add(ChartArr(r, offsetof(TILE_FIG_BAR2, chart)));
        add(AxisArr(r, offsetof(TILE_FIG_BAR2, axis)));
        break;
    case 11:
        // This kind has two axis parts and no value part.
        own(OwnArr(r, offsetof(TILE_FIG_CMPGRP, entries), offsetof(TILE_FIG_CMPGRP, word56), 10,
                   &kPlainEntry));
        add(ChartArr(r, offsetof(TILE_FIG_CMPGRP, chart)));
        add(AxisArr(r, offsetof(TILE_FIG_CMPGRP, axis1)));
        add(AxisArr(r, offsetof(TILE_FIG_CMPGRP, axis2)));
        break;
    case 13:
        add(ValArr(r, offsetof(TILE_FIG_TBLBAR, val)));
        break;
    case 14:
        own(OwnArr(r, offsetof(TILE_FIG_LINE, entries), offsetof(TILE_FIG_LINE, word56), 5,
                   &kPlainEntry));
        add(ValArr(r, offsetof(TILE_FIG_LINE, val)));
        add(ChartArr(r, offsetof(TILE_FIG_LINE, chart)));
        add(AxisArr(r, offsetof(TILE_FIG_LINE, axis)));
        break;
    default:
        break; // 12 and 15 hold no computed arrays of their own
    }
    return a;
}

// Frees the blocks of entries [0, n) of an array; false when an error is
// pending afterwards (src pushed).
bool FreeEntryBlocks(void* arr, int n, const EntryKind& k, uint16_t src) {
    auto* base = static_cast<uint8_t*>(arr);
    for (int i = 0; i < n; i++) {
        uint8_t* e = base + size_t(i) * size_t(k.size);
        for (int b = 0; b < k.nBlocks; b++) {
            // The field takes the result of TSho_Free before the error check, so the record is up
            // to date even when the loop stops here.
            StorePtr(e + k.blocks[b], TSho_Free(LoadPtr(e + k.blocks[b])));
            if (TErr_Exit(src)) return false;
        }
    }
    return true;
}

// Frees every entry's blocks, the array, and sets the count to 0.
bool FreeArray(const ArrRef& a, uint16_t src) {
    // The entries' blocks go first, because the only pointers to them are inside the array. The
    // count is zeroed last, so after a failure it still describes the entries that are left.
    if (!FreeEntryBlocks(a.Arr(), a.Live(), *a.kind, src)) return false;
    a.SetArr(TSho_Free(a.Arr()));
    if (TErr_Exit(src)) return false;
    a.SetCount(0);
    return true;
}

// Gives target array t its own copy of source array s with its entries'
// blocks, and s's count. False on a failure (t then holds what was copied).
bool CopyArray(const ArrRef& s, const ArrRef& t, uint16_t src) {
    // The target began as a byte copy, so its pointer may still be the source's. It is dropped
    // before anything can fail.
    t.SetArr(nullptr);
    t.SetCount(0);
    void* from = s.Arr();
    // A source without an array is a success: the target stays empty with a count of 0.
    if (!from) return true;
    void* to = TSho_Dup(from);
    if (TErr_Exit(src)) return false;
    // The copy's entries still point at the source's blocks: null them
    // first, so that a failure half way leaves nothing shared.
    int n = s.Live();
    const EntryKind& k = *s.kind;
    auto* sb = static_cast<uint8_t*>(from);
    auto* tb = static_cast<uint8_t*>(to);
    // Every entry the block has room for is cleared, not just the counted ones. With room for 4
    // and a count of 2, all four lose the source's pointers and then two get blocks of their own.
    int room = TSho_Size(to) / k.size;
    for (int i = 0; i < room; i++)
        for (int b = 0; b < k.nBlocks; b++)
            StorePtr(tb + size_t(i) * k.size + k.blocks[b], nullptr);
    // The array is attached only now that it holds no pointer of the source. From here on the
    // target owns it and can be freed after a failure in the loop below.
    t.SetArr(to);
    // The count stored is the number of entries really there, which can be lower than the count in
    // the source's word.
    t.SetCount(n);
    for (int i = 0; i < n; i++) {
        for (int b = 0; b < k.nBlocks; b++) {
            size_t at = size_t(i) * size_t(k.size) + k.blocks[b];
            StorePtr(tb + at, TSho_Dup(LoadPtr(sb + at)));
            if (TErr_Exit(src)) return false;
        }
    }
    return true;
}

// Kind of a report record, or 0 after reporting (src, 0xD003 / 0xD005).
int RptKind(const void* rcd, uint16_t src, uint16_t nullErr = 0xD003) {
    if (!rcd) {
        TErr_Report(src, nullErr);
        return 0;
    }
    int k = Tile_RcdKind(rcd);
    if (k < 6 || k > 15) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    return k;
}

// Null means that the kind has no report table, and callers use that as their test. LinesOf works
// the same way for line lists; kind 12 has both.
RPT_TABLE* TableOf(void* r, int kind) {
    if (kind == 12) return &static_cast<TILE_FIG_DATATBL*>(r)->table;
    if (kind == 13) return &static_cast<TILE_FIG_TBLBAR*>(r)->table;
    return nullptr;
}
LINE_LIST* LinesOf(void* r, int kind) {
    if (kind == 6) return &static_cast<TILE_FIG_TEXT*>(r)->lines;
    if (kind == 12) return &static_cast<TILE_FIG_DATATBL*>(r)->lines;
    return nullptr;
}

// The persistent bits of each kind's own count word.
void ClearKindWords(void* r, int kind) {
    // Where a kind keeps its own array's count in this word, the mask drops it. For kind 8,
    // 0x107FF keeps bits 0-10 and 16 and clears the count in bits 11-15.
    switch (kind) {
    case 6:
        static_cast<TILE_FIG_TEXT*>(r)->word80 &= 0xFu;
        break;
    case 7:
        static_cast<TILE_FIG_TABLE*>(r)->word68 &= 0x1Fu;
        break;
    case 8:
        static_cast<TILE_FIG_BAR*>(r)->word96 &= 0x107FFu;
        break;
    case 9:
        static_cast<TILE_FIG_PIE*>(r)->word56 &= 0xFu;
        break;
    case 10:
        // Keeps bits 0-7 and 30-31; the count in bits 8-12 is cleared with the rest.
        static_cast<TILE_FIG_BAR2*>(r)->word56 &= 0xC00000FFu;
        break;
    case 11:
        static_cast<TILE_FIG_CMPGRP*>(r)->word56 &= 0x800003FFu;
        break;
    case 12:
        static_cast<TILE_FIG_DATATBL*>(r)->word72 &= 0x7FFFu;
        break;
    case 13:
        static_cast<TILE_FIG_TBLBAR*>(r)->word84 &= 0xFu;
        break;
    case 14:
        static_cast<TILE_FIG_LINE*>(r)->word56 &= 0x1Fu;
        break;
    default:
        break;
    }
}

// Drops the pointers without freeing them, for a graphic whose blocks belong to the record it was
// copied from.
void ClearGraphicPtrs(TILE_GRAPHIC& g) {
    g.text = nullptr;
    g.cache52 = nullptr;
    g.cache56 = nullptr;
}

} // namespace

void Tile_SetFigTableOps(const TILE_FIGTABLE_OPS* ops) {
    // The table is copied, so the caller's need not outlive the call. Null puts back the empty
    // table.
    gOps = ops ? *ops : TILE_FIGTABLE_OPS{};
}

const TILE_FIGTABLE_OPS& Tile_FigTableOps() {
    return gOps;
}

// ---- Shared parts ----

void Tile_InitAxisPart(FIG_AXISPART* a) {
    if (TErr_Enter(kSrcShared)) return;
    if (!a) {
        TErr_Report(kSrcShared, 0xD003);
        return;
    }
    *a = {};
    a->length = TILE_AUTO;
    // Zeroing the part would leave 0 as both ends; the empty number marks them as not set.
    a->start = Tile_EmptyNumber();
    a->end = Tile_EmptyNumber();
}

void Tile_ClearValPart(FIG_VALPART* v) {
    // Keeps bits 25-31 and drops the count and the entry pointer without freeing anything. The
    // caller must know that another record owns the entries.
    v->word1 &= 0xFE000000u;
    v->entries = nullptr;
}

void Tile_ClearChartPart(FIG_CHARTPART* c) {
    c->word0 &= 0x3u;
    c->entries = nullptr;
}

void Tile_ClearAxisPart(FIG_AXISPART* a) {
    a->word0 &= 0x7Fu;
    a->entries = nullptr;
}

void Tile_ClearRHead(FIG_TILE* h) {
    if (TErr_Enter(kSrcClearRHead)) return;
    if (!h) {
        TErr_Report(kSrcClearRHead, 0xD003);
        return;
    }
    // Clears the layout count in bits 19-23 and the flag in bit 31. The colour set number between
    // them, in bits 24-30, is kept.
    h->flags &= ~((0x1Fu << 19) | (1u << 31));
    h->flags2 &= 0x0FFFFFFFu;
    // The three pointers are abandoned, not freed. On a record that still owns these blocks they
    // would be lost.
    h->breakLists = nullptr;
    h->extra = nullptr;
    h->layouts = nullptr;
}

// ---- Defaults ----

void Tile_InitRHead(FIG_TILE* h, int kind) {
    const uint16_t src = kSrcInitRHead;
    if (TErr_Enter(src)) return;
    if (!h) {
        TErr_Report(src, 0xD003);
        return;
    }
    *h = {};
    // The head is already zeroed at this point, so a wrong kind leaves an empty head behind along
    // with the error.
    if (kind < 6 || kind > 15) {
        TErr_Report(src, 0xD005);
        return;
    }
    h->kind = uint8_t(kind);
    Tile_InitOutline(&h->outline);
    h->width = TILE_AUTO;
    h->downFromTop = TILE_AUTO;
    h->indent = TILE_AUTO;
    // These are text style numbers, the ones that RHeadRefers compares when a style's users are
    // looked up.
    h->captionStyle = 6;
    h->textStyle = 4;
    h->noteStyle = 4;
    h->titleStyle = 5;
    // Numbering level plus one in bits 22-24 (level 1; the report in-line
    // graphic is not numbered), bit 25 set at creation.
    uint32_t level = kind == 15 ? 1 : 2;
    // Level 2 gives 0x800000 | 0x2000000 = 0x2800000, and kind 15 gives 0x2400000. Kinds 7 and 12
    // then add one low bit each.
    h->flags2 = (level << 22) | (1u << 25);
    if (kind == 7) h->flags2 |= 1u << 3;
    if (kind == 12) h->flags2 |= 1u;
    TErr_Exit(src);
}

void Tile_RptDefaults(void* rcd, int kind) {
    uint16_t src = kSrcInitRHead;
    if (TErr_Enter(src)) return;
    if (!rcd) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (kind < 6 || kind > 15) {
        TErr_Report(src, 0xD005);
        return;
    }
    // Now that the kind is known to be in range, errors are passed on under its own code.
    src = KindSrc(0x3B40, kind);
    // Zeroes the whole record for its kind, first byte included; Tile_InitRHead writes the kind
    // again. Old pointers are lost, so the record must not own blocks on entry. The cases below
    // set just what differs from zero.
    std::memset(rcd, 0, Tile_RcdMemSize(kind));
    Tile_InitRHead(static_cast<FIG_TILE*>(rcd), kind);
    if (TErr_Exit(src)) return;
    switch (kind) {
    case 6:
        Hook_Call(src, gOps.linesInit, &static_cast<TILE_FIG_TEXT*>(rcd)->lines);
        break;
    case 7: {
        auto* t = static_cast<TILE_FIG_TABLE*>(rcd);
        t->value72 = TILE_AUTO;
        t->value74 = TILE_AUTO;
        break;
    }
    case 8: {
        auto* t = static_cast<TILE_FIG_BAR*>(rcd);
        Tile_InitAxisPart(&t->axis);
        // The value is 0x94. It stays below the array count in bits 11-15, so the record starts
        // with no entries.
        t->word96 = (1u << 2) | (1u << 4) | (1u << 7);
        t->chartValue = TILE_AUTO;
        break;
    }
    case 9: {
        auto* t = static_cast<TILE_FIG_PIE*>(rcd);
        t->word56 = 1;
        t->value82 = TILE_AUTO;
        break;
    }
    case 10: {
        auto* t = static_cast<TILE_FIG_BAR2*>(rcd);
        t->word56 = (1u << 0) | (1u << 2) | (1u << 4);
        Tile_InitAxisPart(&t->axis);
        t->chartValue = TILE_AUTO;
        break;
    }
    case 11: {
        auto* t = static_cast<TILE_FIG_CMPGRP*>(rcd);
        // The value is 0x4D, below the array count that starts at bit 10.
        t->word56 = (1u << 0) | (1u << 2) | (1u << 3) | (1u << 6);
        Tile_InitAxisPart(&t->axis1);
        Tile_InitAxisPart(&t->axis2);
        t->chartValue = TILE_AUTO;
        break;
    }
    case 12: {
        auto* t = static_cast<TILE_FIG_DATATBL*>(rcd);
        // The type numbers, 9 here and 3 for kind 13, are the ones that Tile_BindRef puts back
        // into a record it binds without init.
        Hook_Call(src, gOps.tableInit, &t->table, 9);
        Hook_Call(src, gOps.linesInit, &t->lines);
        t->value108 = TILE_AUTO;
        t->value110 = TILE_AUTO;
        t->value114 = TILE_AUTO;
        t->value116 = TILE_AUTO;
        break;
    }
    case 13: {
        auto* t = static_cast<TILE_FIG_TBLBAR*>(rcd);
        Hook_Call(src, gOps.tableInit, &t->table, 3);
        t->word84 = 1u << 3;
        t->value88 = 32;
        t->number96 = Tile_EmptyNumber();
        t->number100 = Tile_EmptyNumber();
        t->value104 = 255;
        break;
    }
    case 14: {
        auto* t = static_cast<TILE_FIG_LINE*>(rcd);
        t->word56 = (1u << 0) | (1u << 1);
        Tile_InitAxisPart(&t->axis);
        t->chartValue = TILE_AUTO;
        break;
    }
    case 15:
        Tile_InitGraphic(&static_cast<TILE_RPT_GRAPHIC*>(rcd)->graphic);
        break;
    }
    TErr_Exit(src);
}

// ---- Clear ----

void Tile_RptClear(void* rcd) {
    // Turns a byte copy into a record that owns nothing: pointers and counts go, settings stay,
    // and nothing is freed. A record that owns its blocks needs Tile_RptFree instead.
    int kind = RptKind(rcd, kSrcClearRHead);
    if (!kind) return;
    const uint16_t src = KindSrc(0x3B50, kind);
    if (TErr_Enter(src)) return;
    auto* r = static_cast<uint8_t*>(rcd);
    Tile_ClearRHead(static_cast<FIG_TILE*>(rcd));
    // This works out addresses and reads no pointers, so it makes no difference that the head is
    // already cleared.
    KindArrays a = ArraysOf(r, kind);
    // The shared parts and the kinds' count words keep their persistent bits.
    switch (kind) {
    case 6:
        Tile_ClearValPart(&static_cast<TILE_FIG_TEXT*>(rcd)->val);
        break;
    case 7:
        Tile_ClearValPart(&static_cast<TILE_FIG_TABLE*>(rcd)->val);
        break;
    case 8: {
        auto* t = static_cast<TILE_FIG_BAR*>(rcd);
        Tile_ClearValPart(&t->val);
        Tile_ClearChartPart(&t->chart);
        Tile_ClearAxisPart(&t->axis);
        break;
    }
    case 9: {
        auto* t = static_cast<TILE_FIG_PIE*>(rcd);
        Tile_ClearValPart(&t->val);
        Tile_ClearChartPart(&t->chart);
        break;
    }
    case 10: {
        auto* t = static_cast<TILE_FIG_BAR2*>(rcd);
        Tile_ClearValPart(&t->val);
        Tile_ClearChartPart(&t->chart);
        Tile_ClearAxisPart(&t->axis);
        break;
    }
    case 11: {
        auto* t = static_cast<TILE_FIG_CMPGRP*>(rcd);
        Tile_ClearChartPart(&t->chart);
        Tile_ClearAxisPart(&t->axis1);
        Tile_ClearAxisPart(&t->axis2);
        break;
    }
    case 13:
        Tile_ClearValPart(&static_cast<TILE_FIG_TBLBAR*>(rcd)->val);
        break;
    case 14: {
        auto* t = static_cast<TILE_FIG_LINE*>(rcd);
        Tile_ClearValPart(&t->val);
        Tile_ClearChartPart(&t->chart);
        Tile_ClearAxisPart(&t->axis);
        break;
    }
    case 15:
        ClearGraphicPtrs(static_cast<TILE_RPT_GRAPHIC*>(rcd)->graphic);
        break;
    }
    if (a.hasOwn) a.own.SetArr(nullptr);
    // The mask takes the own array's count away together with the word's other transient bits, so
    // no SetCount(0) is needed.
    ClearKindWords(rcd, kind);
    // Tables and line lists are let go through the installed operations, since their inner blocks
    // are managed there.
    if (RPT_TABLE* t = TableOf(rcd, kind)) Hook_Call(src, gOps.tableDetach, t);
    if (LINE_LIST* l = LinesOf(rcd, kind)) Hook_Call(src, gOps.linesDetach, l);
    TErr_Exit(src);
}

// ---- Duplicate ----

void Tile_RptDuplicate(const void* source, void* target, int full) {
    if (TErr_Enter(kSrcDupCommon)) return;
    if (!source) {
        TErr_Report(kSrcDupCommon, 0xD003);
        return;
    }
    if (!target) {
        TErr_Report(kSrcDupCommon, 0xD005);
        return;
    }
    int kind = RptKind(source, kSrcDupCommon);
    if (!kind) return;
    const uint16_t src = KindSrc(0x3B60, kind);
    // The address helpers take a writable pointer; this function itself writes nothing through s.
    auto* s = const_cast<uint8_t*>(static_cast<const uint8_t*>(source));
    auto* t = static_cast<uint8_t*>(target);
    std::memcpy(t, s, Tile_RcdMemSize(kind));
    // Must follow the byte copy at once. Until it has run, the target holds the source's pointers,
    // and freeing it would free the source's blocks.
    Tile_RptClear(target);
    if (TErr_Exit(src)) return;

    auto* sh = reinterpret_cast<const FIG_TILE*>(s);
    auto* th = static_cast<FIG_TILE*>(target);
    // Break lists, graphic text, tables and line lists are content and are copied in both modes.
    // The caches and computed arrays wait for full.
    th->breakLists = TSho_Dup(sh->breakLists);
    if (TErr_Exit(src)) return;
    if (kind == 15) {
        auto& sg = reinterpret_cast<TILE_RPT_GRAPHIC*>(s)->graphic;
        auto& tg = static_cast<TILE_RPT_GRAPHIC*>(target)->graphic;
        tg.text = TSho_Dup(sg.text);
        if (TErr_Exit(src)) return;
        if (full) {
            tg.cache52 = TSho_Dup(sg.cache52);
            if (TErr_Exit(src)) return;
            tg.cache56 = TSho_Dup(sg.cache56);
            if (TErr_Exit(src)) return;
        }
    }
    if (RPT_TABLE* tt = TableOf(target, kind)) {
        Hook_Call(src, gOps.tableCopy, TableOf(s, kind), tt, full);
        if (TErr_Exit(src)) return;
    }
    if (LINE_LIST* tl = LinesOf(target, kind)) {
        Hook_Call(src, gOps.linesCopy, LinesOf(s, kind), tl, full);
        if (TErr_Exit(src)) return;
    }
    // A plain copy ends here. The clear has already zeroed its counts and computed pointers, so it
    // reads as a record that has not been laid out.
    if (!full) return;

    th->extra = TSho_Dup(sh->extra);
    if (TErr_Exit(src)) return;
    if (!CopyArray(LayoutArr(s), LayoutArr(t), src)) return;
    // Both records have the same kind, so the two sets list the same arrays in the same order and
    // can be paired by index.
    KindArrays sa = ArraysOf(s, kind), ta = ArraysOf(t, kind);
    for (int i = 0; i < sa.nShared; i++)
        if (!CopyArray(sa.shared[i], ta.shared[i], src)) return;
    // Nothing follows this copy, so its result is not tested; a failure stays pending for the
    // caller.
    if (sa.hasOwn) CopyArray(sa.own, ta.own, src);
}

// ---- Reset before layout ----

void Tile_RptResetLayout(void* rcd) {
    // Frees the blocks of entry 0 in each array and keeps the arrays and their counts, so that a
    // new layout can fill the entry again. Later entries are not touched.
    int kind = RptKind(rcd, 0x3B70);
    if (!kind) return;
    const uint16_t src = KindSrc(0x3B70, kind);
    if (TErr_Enter(src)) return;
    auto* r = static_cast<uint8_t*>(rcd);
    KindArrays a = ArraysOf(r, kind);
    // Order: the kind's own array (kinds 7-10), the layout array, the shared
    // parts in record order.
    if (a.hasOwn && kind >= 7 && kind <= 10 && a.own.Live() > 0) {
        if (!FreeEntryBlocks(a.own.Arr(), 1, *a.own.kind, src)) return;
    }
    ArrRef lay = LayoutArr(r);
    // The layout array and the shared parts must have at least one entry, else 0xD011 is reported.
    // The kind's own array may be empty and is then passed over.
    if (lay.Live() < 1) {
        TErr_Report(src, 0xD011);
        return;
    }
    if (!FreeEntryBlocks(lay.Arr(), 1, *lay.kind, src)) return;
    // Kinds 12 and 15 have no shared parts, so for them the work ends with the layout entry.
    for (int i = 0; i < a.nShared; i++) {
        if (a.shared[i].Live() < 1) {
            TErr_Report(src, 0xD011);
            return;
        }
        if (!FreeEntryBlocks(a.shared[i].Arr(), 1, *a.shared[i].kind, src)) return;
    }
}

// ---- Free ----

void Tile_RptFree(void* rcd) {
    // Frees everything the record points to but not the record itself, which Tile_FreeSubRcds
    // releases if the reference owns it.
    int kind = RptKind(rcd, kSrcFreeCommon);
    if (!kind) return;
    const uint16_t src = KindSrc(0x3B80, kind);
    if (TErr_Enter(src)) return;
    auto* r = static_cast<uint8_t*>(rcd);
    KindArrays a = ArraysOf(r, kind);
    // The work stops at the first failure. Arrays already freed have a count of 0 by then, and
    // those not reached are still attached to the record.
    for (int i = 0; i < a.nShared; i++)
        if (!FreeArray(a.shared[i], src)) return;
    if (a.hasOwn && !FreeArray(a.own, src)) return;
    if (!FreeArray(LayoutArr(r), src)) return;
    auto* h = static_cast<FIG_TILE*>(rcd);
    TILE_FREE_FIELD(h->breakLists, src);
    TILE_FREE_FIELD(h->extra, src);
    // The report graphic has no table or line list, so it ends after its own blocks.
    if (kind == 15) {
        Tile_FreeGraphic(&static_cast<TILE_RPT_GRAPHIC*>(rcd)->graphic);
        TErr_Exit(src);
        return;
    }
    if (RPT_TABLE* t = TableOf(rcd, kind)) {
        Hook_Call(src, gOps.tableFree, t);
        if (TErr_Exit(src)) return;
    }
    // Kind 12 reaches this after its table has been freed; for kind 6 the line list is the only
    // part freed through the installed operations.
    if (LINE_LIST* l = LinesOf(rcd, kind)) {
        Hook_Call(src, gOps.linesFree, l);
        TErr_Exit(src);
    }
}
