// Figure items, stub item lists and group sets: the records a report figure
// names its answers with, their stored and clipboard forms, and the helpers
// that free, detach, copy, compare, renumber and label them.
//
// Stored layouts (little-endian; pointer places are 4 zero bytes and come
// back null):
//  BIN_SORT, 8 bytes: 0 f32 bin value, 4 i16 sort code, 6 u16 bin flags
//    (bit 0 binned or rescaled, bits 1-15 the "at or under" count).
//  STAT_SEL, 8 bytes: 0 u32 statistic bits, 4 u8 box counts (bits 0-3 top,
//    4-7 bottom), 5 three bytes not used (kept).
//  FIG_ITEM, 32 bytes: 0 utility pointer, 4 u32 flags, 8 label, 12 u16
//    ITEM_REF, 14 i16 rescale, 16 BIN_SORT, 24 STAT_SEL.
//  Stub item list: 0 utility pointer, 4 i16 count, 6 reserved, then room for
//    max(count, 2) items of 32 bytes; at most 2000 items.
//  FIG_GROUPS, 120 bytes: 0 utility pointer, 4 u32 flags, 8 STAT_SEL,
//    16 16 x i16 groups, 48 16 x i16 rescales, 80 16 x i16 form selects,
//    112 label list (PACKEDSTR), 116 per-label words.
//  The older group-set layout of revisions 2900 and before, 56 bytes:
//    0 u16 flags (0-1 mode, 2-4 chart kind, 5 hide numbers, 6-9 entries, at
//    most 8, 10 quadrants), 2 u32 statistic bits, 6 u8 box counts, 7 not
//    used, 8 8 x i16 groups, 24 8 x i16 rescales, 40 8 x i16 form selects.
//
// Every operation does nothing (0) while an error is pending and reports its
// failures as (0x6D00 + its number, code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/fields.h"
#include "report/itemref.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

class TILE_RCDIO;
struct TILE_LIST;
namespace pui {
class Wnd;
}

#pragma pack(push, 4)

struct BIN_SORT {
    float bin;
    int16_t sort;
    uint16_t binFlags;
};

struct STAT_SEL {
    uint32_t stats;
    uint8_t boxes;
    uint8_t spare[3];
};

struct FIG_ITEM {
    P_MORVELL_UTIL util;
    uint32_t flags;
    char* label; // own label, used when flag bit 0 is set
    ITEM_REF item;
    int16_t rescale;
    BIN_SORT bins;
    STAT_SEL stat;
};

struct FIG_ITEM_LIST {
    P_MORVELL_UTIL util;
    int16_t count;
    uint16_t reserved;
    // The block holds max(count, 2) items from here (FigItemList_BlockSize);
    // declared as one, the way a trailing array of any length is read.
    FIG_ITEM items[1];
};

// Bytes of a list block with room for n items.
inline long FigItemList_BlockSize(int n) {
    return long(offsetof(FIG_ITEM_LIST, items)) + long(n > 2 ? n : 2) * long(sizeof(FIG_ITEM));
}

struct FIG_GROUPS {
    P_MORVELL_UTIL util;
    uint32_t flags;
    STAT_SEL stat;
    int16_t groups[16];
    int16_t rescales[16];
    int16_t formSels[16]; // 0 all forms, -1 the report's report-on value
    PACKEDSTR* labels;    // label of entry i at string i - 1; null when none
    uint16_t* words;      // one word per label string, null when none
};

#pragma pack(pop)

enum : size_t {
    BIN_SORT_SIZE = 8,
    STAT_SEL_SIZE = 8,
    FIG_ITEM_SIZE = 32,
    FIG_ITEM_LIST_HEAD = 8,
    FIG_GROUPS_SIZE = 120,
    FIG_GROUPS_OLD_SIZE = 56,
};
constexpr int kFigItemListMax = 2000;
constexpr int kFigGroupsMax = 16;
constexpr int kFigGroupLabelMax = 200;

enum : uint32_t {
    FIGITEM_OWN_LABEL = 1u << 0,
    FIGITEM_NO_ANSWERS = 1u << 1,
    FIGITEM_PROPERTY = 7u << 2,
    FIGITEM_KEPT = 0x7FFu, // what a reader keeps
};
enum : uint32_t {
    FIGGRP_MODE = 3u,
    FIGGRP_CHART = 7u << 2,
    FIGGRP_HIDE_NUMBERS = 1u << 5,
    FIGGRP_QUADRANTS = 1u << 6,
    FIGGRP_COUNT = 0x1Fu << 9,
    FIGGRP_RUNTIME = 3u << 14,
};
inline int FigGroups_Mode(const FIG_GROUPS* g) {
    return int(g->flags & FIGGRP_MODE);
}
inline int FigGroups_Count(const FIG_GROUPS* g) {
    return int((g->flags & FIGGRP_COUNT) >> 9);
}

// Figure-item statistic bits that the comparisons look at.
enum : uint32_t { STAT_TOP_BOX = 0x800, STAT_BOTTOM_BOX = 0x1000 };

// ---- Codecs ----
void BinSort_Encode(const BIN_SORT& b, uint8_t* out);
void BinSort_Decode(const uint8_t* in, BIN_SORT& b);
// The stored layouts of the item records, one description each for the
// reader, the writer and the layout listing (the records that hold them
// name them as nested records).
template <class IO> void Fields(IO& io, BIN_SORT& b) {
    io.F32("bin", b.bin);
    io.I16("sort", b.sort);
    io.U16("binFlags", b.binFlags);
}
template <class IO> void Fields(IO& io, STAT_SEL& s) {
    io.U32("stats", s.stats);
    io.U8("boxes", s.boxes);
    io.Bytes("spare", s.spare);
}
// The utility holder and the label come back null, and the flags above the
// kept ones clear.
template <class IO> void Fields(IO& io, FIG_ITEM& i) {
    ZQ_PTR(io, "util", i.util);
    io.UnkeptBits("flags", i.flags, uint32_t(~FIGITEM_KEPT));
    ZQ_PTR(io, "label", i.label);
    io.U16("item", i.item);
    io.I16("rescale", i.rescale);
    io.Sub("bins", i.bins);
    io.Sub("stat", i.stat);
}

void StatSel_Encode(const STAT_SEL& s, uint8_t* out);
void StatSel_Decode(const uint8_t* in, STAT_SEL& s);
bool StatSel_IsEqual(const STAT_SEL& a, const STAT_SEL& b);
void FigItem_Encode(const FIG_ITEM& i, uint8_t* out);
void FigItem_Decode(const uint8_t* in, FIG_ITEM& i);
// The list's stored bytes: 8 + 32 x max(count, 2).
int32_t FigItemList_StoredSize(int count);
void FigItemList_Encode(const FIG_ITEM_LIST* l, uint8_t* out);
// A list from its stored bytes (labels null): 0, or 3 for a count outside
// 0..2000 or bytes that do not hold it.
int FigItemList_Decode(const uint8_t* in, int32_t size, FIG_ITEM_LIST** out);
void FigGroups_Encode(const FIG_GROUPS& g, uint8_t* out);
void FigGroups_Decode(const uint8_t* in, FIG_GROUPS& g); // blocks null, run-time bits clear

// ---- Items and item lists ----
void Fig_InitItem(FIG_ITEM* i);
void Fig_FreeItem(FIG_ITEM* i);
void Fig_DetachItem(FIG_ITEM* i);
// Sizes the holder's list for n items (0..2000), cleared, count 0.
void Fig_SizeItemList(FIG_ITEM_LIST** holder, int n);
void Fig_FreeItems(FIG_ITEM_LIST* l);
void Fig_FreeItemList(FIG_ITEM_LIST** holder);
int Fig_ItemNeedsCountDecimal(const FIG_ITEM* i);
int Fig_ItemsNeedCountDecimal(const FIG_ITEM_LIST* l);

// ---- Group sets ----
// A new set: 2 entries, grid as quadrants.
void Fig_NewStubs(FIG_GROUPS** holder);
void Fig_FreeGroups(FIG_GROUPS** holder);
void Fig_DetachGroups(FIG_GROUPS* g);
void Fig_CopyGroups(const FIG_GROUPS* src, FIG_GROUPS* dst);
int Fig_CompareGroups(const FIG_GROUPS* a, const FIG_GROUPS* b);
// The stored form; 0 or a record-file result.
int Fig_WriteGroups(const FIG_GROUPS* g, TILE_RCDIO* io, uint32_t* cs);
// Reads by the file's revision into a new set (*out null on entry; null for
// a figure without one): 0, 3 for a damaged record (nothing kept) or a
// record-file result.
int Fig_ReadGroups(TILE_RCDIO* io, FIG_GROUPS** out, uint32_t* cs);
// Object kinds 128 form selects, 256 rescales, 1024 question groups.
void Fig_RenumberGroups(FIG_GROUPS* g, uint32_t kind, int from, int to, int* changed);
int Fig_GroupsRefer(const FIG_GROUPS* g, uint32_t kind, int n);
// out holds kFigGroupLabelMax + 1; 1 when the automatic label was given.
int Fig_GetGroupLabel(const FIG_GROUPS* g, int entry, char* out);
void Fig_DefaultGroupLabel(char* out, int mode, int group, int rescale, int formSel);
// reportOnWeighted: whether the report's report-on setting uses a form
// select with sample weights (what a report-on value of -1 stands for).
int Fig_GroupsNeedCountDecimal(const FIG_GROUPS* g, int reportOnWeighted);

// ---- Clipboard pieces (the private full format) ----
// What a paste needs: the clipboard data's end, the tile list the figure
// goes into (for its questions) and the window of the paste's messages.
struct FIG_PASTE_CTX {
    const uint8_t* end;
    TILE_LIST* target;
    pui::Wnd* window;
};
int Fig_SizeClipItem(const FIG_ITEM* i);
void Fig_ItemToClip(const FIG_ITEM* i, uint8_t** cursor);
// 0, -2 for malformed data (nothing changed), or a failed paste's result.
int Fig_ItemFromClip(FIG_ITEM* i, const uint8_t** cursor, const FIG_PASTE_CTX* ctx);
int Fig_SizeClipItemList(const FIG_ITEM_LIST* l, uint32_t format);
void Fig_ItemListToClip(const FIG_ITEM_LIST* l, uint32_t format, uint8_t** cursor);
int Fig_ItemListFromClip(uint32_t format, const uint8_t** cursor, FIG_ITEM_LIST** out,
                         const FIG_PASTE_CTX* ctx);
int Fig_SizeClipGroups(const FIG_GROUPS* g);
void Fig_GroupsToClip(const FIG_GROUPS* g, uint8_t** cursor);
int Fig_GroupsFromClip(const uint8_t** cursor, FIG_GROUPS** out, const FIG_PASTE_CTX* ctx);
