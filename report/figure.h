// Figures: the definitions of the project's report figures (object kind
// 0x200000), what each tabulates (its own item or a stub list of several),
// by what it is crosstabbed (a project banner or a banner of its own), the
// groups it compares and its title and caption. How a figure is laid out
// lives in the report tile that shows it, which holds the figure's number;
// a figure's number is its 1-based position in the project's one list.
//
// FIGURE, 68 bytes where stored (little-endian; pointer places 4 bytes):
//   0 utility, 4 u32 flags, 8 i16 type, 10 reserved, 12 title, 16 caption,
//   20 i16 banner number, 22 reserved, 24 own banner, 28 compare groups,
//   32 stub list, 36 the own FIG_ITEM (32 bytes)
// Flags: bit 1 crosstabbed (by the banner number when not 0, else by the
// own banner); bit 4 a Line Graph draws its compare groups; bit 5 a
// transient mark; bits 0, 2 and 3 are carried unchanged; only bits 0-5
// survive a detach, copy or read.
// A figure owns its title, caption, own banner, compare groups and stub
// list; the label of its own item is not kept (cleared on every detach).
// Records live in 4-byte aligned heap blocks: their pointer fields are
// never passed as holders (take them into a local holder and put it back).
//
// Every operation does nothing while an error is pending and reports its
// failures as (source, code): the list and figure operations under
// 0x62xx, the item, stub-list and group-set ones under 0x6Dxx.
#pragma once

#include <cstdint>

#include "report/banner.h"
#include "report/fig_items.h"
#include "report/itemref.h"
#include "util/morvell_util.h"

// The compare-groups record of a figure is the report renderer's group set.
using FIG_CMPGRP = FIG_GROUPS;
using FIG_STUB_LIST = FIG_ITEM_LIST;

constexpr int kFigListMax = 10000;
constexpr uint32_t kObjKindFigure = 0x200000;

enum : uint32_t {
    FIG_XTAB = 1u << 1,
    FIG_LINE_GROUPS = 1u << 4,
    FIG_MARK = 1u << 5,
    FIG_KEPT = 0x3Fu,
};

#pragma pack(push, 4)
struct FIGURE {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    int16_t type; // 0 to 10
    int16_t reserved;
    char* title;    // formatted text
    char* caption;  // formatted text, at most 2000 bytes
    int16_t banner; // project banner, 0 none
    int16_t reserved2;
    BANNER* ownBanner;
    FIG_CMPGRP* groups;
    FIG_STUB_LIST* stubs; // null: the figure is for its own item
    FIG_ITEM item;
};

// One entry of the list's array (packed: heap blocks are 4-byte aligned).
struct FIG_ENTRY {
    FIGURE* fig;
};

struct FIG_LIST {
    P_MORVELL_UTIL mu;
    int16_t count; // 0 to 10000
    int16_t reserved;
    FIG_ENTRY* recs; // figure n at n - 1; use Fig_Get
};
#pragma pack(pop)

// ---- Bins and statistics of tally keys ----
// Equal when the 8 bytes are equal.
bool Tally_SameBins(const BIN_SORT* a, const BIN_SORT* b);
// The same statistic word, and the same top-box and bottom-box counts where
// those statistics are chosen.
bool Tally_SameStatSel(const STAT_SEL* a, const STAT_SEL* b);

// ---- The list ----
int Fig_NewList(FIG_LIST** holder);
void Fig_FreeList(FIG_LIST** holder);
// Figure n, null outside 1 to the count.
FIGURE* Fig_Get(const FIG_LIST* list, int n);
// The number of figures of a list (0 for null).
int Fig_Count(const FIG_LIST* list);
// The list takes a byte copy of the figure (the caller then detaches its
// own: Fig_DetachContents); the figure's number, 0 after a failure.
int Fig_Insert(FIG_LIST* list, const FIGURE* fig, int position, int quiet);
// Clears the transient mark and inserts with the broadcasts.
int Fig_Add(FIG_LIST* list, FIGURE* fig, int position);
int Fig_Delete(FIG_LIST* list, int n);
int Fig_CopyOut(const FIG_LIST* list, FIGURE* target, int n);
int Fig_CopyList(const FIG_LIST* list, FIG_LIST** holder);
int Fig_ReleaseComputed(FIG_LIST* list);
int Fig_RenumberItems(FIG_LIST* list, uint32_t kind, int from, int to, int* changed);
int Fig_NotifyItemChanged(FIG_LIST* list, uint32_t kind, int n);
int Fig_IsItemInUse(const FIG_LIST* list, uint32_t kind, int n);
// The project's list (its manager slot), or null.
FIG_LIST* Fig_ProjectList();

// ---- One figure ----
int Fig_Init(FIGURE* fig);
void Fig_FreeContents(FIGURE* fig);
void Fig_DetachContents(FIGURE* fig);
int Fig_Copy(const FIGURE* src, FIGURE* dst);
// Kinds 4 questions, 64 banners, 128 form selects, 256 rescales, 1024
// question groups.
bool Fig_RefersToItem(const FIGURE* fig, uint32_t kind, int n);
int Fig_SetGroupAsXtab(FIGURE* fig, int group, int formSel, int wholeColumn);
bool Fig_IsGroupAsXtab(const FIGURE* fig);
bool Fig_HasGroupStatRows(const FIGURE* fig);
// The title of a figure: its title, else its caption; null when neither.
const char* Fig_GetTitle(const FIGURE* fig);

// ---- Items and stub lists ----
int FigItem_Copy(const FIG_ITEM* src, FIG_ITEM* dst);
bool FigItem_IsEqual(const FIG_ITEM* a, const FIG_ITEM* b);
// The text that names a row (not the caller's), null when none.
const char* FigItem_GetText(const FIG_ITEM* item, int ownLabel);
// The form-property name of flag bits 2-4 ("???" outside 0 to 4).
const char* FigItem_PropertyName(int property);
int Fig_CopyItemList(const FIG_STUB_LIST* src, FIG_STUB_LIST* dst);
bool Fig_ItemListsEqual(const FIG_STUB_LIST* a, const FIG_STUB_LIST* b);
void Fig_RenumberItemList(FIG_STUB_LIST* list, uint32_t kind, int from, int to, int* changed);
bool Fig_ItemListUses(const FIG_STUB_LIST* list, uint32_t kind, int n);
bool Fig_ItemListRefersTo(const FIG_STUB_LIST* list, uint32_t kind, int n);

// ---- Compare groups ----
// A new record: two groups, grid as quadrants.
int Fig_NewCmpGroups(FIG_CMPGRP** holder);
void Fig_FreeCmpGroups(FIG_CMPGRP** holder);
