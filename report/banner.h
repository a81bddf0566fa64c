// Banners: the project's named definitions of report columns (object kind
// 64), each an ordered list of up to 100 items that crosstab, filter and
// head the columns of every figure crosstabbed by it. A figure and the
// report-on settings also own private banners of their own.
//
// In memory a BANNER is one sized heap block holding its header and its
// items inline, with room for at least two items. Stored and on the
// clipboard (little-endian; pointer places are 4 bytes that the writer
// stores as zero):
//   banner header, 16 bytes: 0 utility, 4 u32 flags, 8 name, 12 i16 sort-on
//     item, 14 reserved; then 64 bytes per item slot, at least two slots
//     (144 bytes for 0 to 2 items, else 16 + 64 x count)
//   BANNER_ITEM, 64 bytes: 0 utility, 4 u32 flags, 8 crosstab label,
//     12 outer label, 16 filter label, 20 24 28 header 1 to 3, 32 column
//     label, 36 part 1 ITEM_REF, 38 i16 part 1 rescale, 40 BIN_SORT part 1,
//     48 part 2 ITEM_REF, 50 i16 part 2 rescale, 52 BIN_SORT part 2,
//     60 i16 form select, 62 reserved
// Banner flags: bits 0-7 the item count; bit 10 a plain item without filter
// and column label is headed "Overall" (never stored); bit 11 a group used
// as crosstab adds a whole-group column.
// Item flags: bits 0-2 kind (1 2D crosstab, 2 3D crosstab: part 1 inner,
// part 2 outer, 3 filter only, 4 question group used as crosstab); 0x08
// "With No Answers"; 0x10 "Show Empty Crosstabs"; 0x20, 0x40, 0x80 the
// crosstab, outer and filter labels are in use; 0x100, 0x200, 0x400 header
// row 1, 2, 3 starts a span here. Bits above 12 are dropped when an item
// is copied or read.
// Form select of an item: 0 all forms, n form select n, -1 the report-on
// value of the report document's current step.
#pragma once

#include <cstdint>

#include "report/fig_items.h"
#include "report/itemref.h"
#include "report/rpt_edit.h"
#include "util/morvell_util.h"

class TILE_RCDIO;
struct RPT_LABEL_SET;
struct REPORT_ON;
namespace pui {
class Wnd;
} // namespace pui

constexpr int kBannerMax = 100;     // banners of a list
constexpr int kBannerItemMax = 100; // items of a banner
constexpr int kBannerTextMax = 200; // names and label texts
constexpr uint32_t kClipTagBanner = 64;
constexpr int kBannerItemSize = 64;  // stored item
constexpr int kBannerHeadSize = 16;  // stored header
constexpr int kBannerClipSize = 150; // tagged item: 6 + 144

enum : uint32_t {
    BANNER_COUNT = 0xFFu,
    BANNER_OVERALL = 1u << 10,
    BANNER_WHOLE_GROUP = 1u << 11,
    BANNER_KEPT = 0xFFFu,
};
enum : uint32_t {
    BNI_KIND = 7u,
    BNI_NO_ANSWERS = 0x08u,
    BNI_SHOW_EMPTY = 0x10u,
    BNI_XTAB_LABEL = 0x20u,
    BNI_OUTER_LABEL = 0x40u,
    BNI_FILTER_LABEL = 0x80u,
    BNI_HEADER1 = 0x100u,
    BNI_HEADER2 = 0x200u,
    BNI_HEADER3 = 0x400u,
    BNI_KEPT = 0x1FFFu,
};
enum : int {
    BANNER_KIND_2D = 1,
    BANNER_KIND_3D = 2,
    BANNER_KIND_FILTER = 3,
    BANNER_KIND_GROUP = 4,
};

#pragma pack(push, 4)
struct BANNER_ITEM {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    char* xtabLabel;   // flag 0x20: own text of part 1
    char* outerLabel;  // flag 0x40: own text of part 2
    char* filterLabel; // flag 0x80: own text in place of the form select's name
    char* header[3];   // flags 0x100, 0x200, 0x400
    char* colLabel;    // label of a filter-only column
    ITEM_REF part1;
    int16_t rescale1;
    BIN_SORT bins1;
    ITEM_REF part2;
    int16_t rescale2;
    BIN_SORT bins2;
    int16_t formSel;
    uint16_t reserved;
};

struct BANNER {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    char* name;
    int16_t sortOn; // 1-based item the columns are sorted on
    uint16_t reserved;
    BANNER_ITEM items[1]; // the block holds room for max(count, 2)
};

// One entry of the list's array. Heap blocks are 4-byte aligned, so the
// array holds packed entries rather than bare pointers.
struct BANNER_ENTRY {
    BANNER* banner;
};

struct BANNER_LIST {
    P_MORVELL_UTIL mu;
    int16_t count; // 0 to 100
    int16_t reserved;
    BANNER_ENTRY* recs; // banner n at n - 1
};
#pragma pack(pop)

inline int Banner_Count(const BANNER* b) {
    return b ? int(b->flags & BANNER_COUNT) : 0;
}
inline int BannerItem_Kind(const BANNER_ITEM* i) {
    return i ? int(i->flags & BNI_KIND) : 0;
}
// The stored size of a banner block of n items: 144 for up to two.
constexpr int32_t Banner_StoredSize(int n) {
    return kBannerHeadSize + kBannerItemSize * (n < 2 ? 2 : n);
}
// The heap size of a banner of room for n items.
long Banner_MemSize(int n);
// Item n (1-based), null outside 1 to the count.
BANNER_ITEM* Banner_GetItem(const BANNER* b, int n);

// ---- Codecs (the stored images; pointer places come back null) ----
void BannerItem_Encode(const BANNER_ITEM& i, uint8_t* out);
void BannerItem_Decode(const uint8_t* in, BANNER_ITEM& i);
// The 16-byte header, of a file's banner list (inFile) or of the clipboard.
void Banner_EncodeHead(const BANNER& b, uint8_t* out, bool inFile);
// The head's fields into b (the utility holder, the name and the items as
// they were).
void Banner_DecodeHead(const uint8_t* in, BANNER& b, bool inFile);

// ---- One banner ----
// Sizes the holder's block for n items (0 to 100), cleared and with n items
// initialised; the item count stays 0.
int Banner_Resize(BANNER** holder, int n);
void Banner_InitItem(BANNER_ITEM* i);
// A deep copy into a block with room for the source's items.
int Banner_CopyTo(const BANNER* src, BANNER* dst);
int Banner_CopyItem(const BANNER_ITEM* src, BANNER_ITEM* dst);
void Banner_Free(BANNER** holder);
void Banner_FreeContents(BANNER* b);
void Banner_FreeItemStrings(BANNER_ITEM* i);
// Label k of an item in the stored order (0 crosstab, 1 outer, 2 filter,
// 3 to 5 headers 1 to 3, 6 column label).
char* BannerItem_Label(const BANNER_ITEM* i, int k);
void BannerItem_SetLabel(BANNER_ITEM* i, int k, char* text);
// Forget the string pointers without freeing them (after a byte copy).
void Banner_ClearStrings(BANNER* b);
void Banner_ClearItemStrings(BANNER_ITEM* i);

// ---- Texts (each in a buffer of its own, valid until the next call) ----
const char* Banner_GetItemXtabText(const BANNER_ITEM* i, int generated);
const char* Banner_GetXtabText(const BANNER* b, int n, int generated);
const char* Banner_GetItemOuterText(const BANNER_ITEM* i, int generated);
const char* Banner_GetOuterText(const BANNER* b, int n, int generated);
// The filter row's label over item n and the run of items it spans; lookup
// gets the report label lookup's notes (RptLbl_GetText) for a report-on
// item. Any out-parameter may be null.
const char* Banner_GetFilterLabel(const BANNER* b, int n, int* first, int* last, int generated,
                                  uint8_t* lookup, const RPT_LABEL_SET* tileLabels);
// Header rows 1 to 3, and 4 the item's column label.
const char* Banner_GetHeaderLabel(const BANNER* b, int level, int n, int* first, int* last);

// Whether a column of the banner needs weighted or scored counts: a
// weighted form select, a scored group, or the report-on value while the
// report's report-on settings use sample weights (RptOn_UsesWeights).
int Banner_UsesWeightsOrScaleGroups(const BANNER* b, const REPORT_ON* reportOn);

// ---- References (kinds 4 questions, 128 form selects, 256 rescales, 1024
// question groups) ----
int Banner_Renumber(BANNER* b, uint32_t kind, int from, int to, int* changed);
int Banner_RefersToItem(const BANNER* b, uint32_t kind, int n);
// 1 when identical (names compared ignoring case), else 0.
int Banner_IsEqual(const BANNER* a, const BANNER* b);

// ---- The list ----
int BannerList_New(BANNER_LIST** holder);
void BannerList_Free(BANNER_LIST** holder);
BANNER* BannerList_Get(const BANNER_LIST* list, int n);
// The list takes the banner (the holder is cleared); its number, 0 after a
// failure (the banner then stays the caller's).
int BannerList_Insert(BANNER_LIST* list, BANNER** banner, int position);
int BannerList_Delete(BANNER_LIST* list, int n);
int BannerList_Move(BANNER_LIST* list, int to, int from);
// A copy of banner n into the holder, sized for 100 items when full is set.
int BannerList_CopyBanner(const BANNER_LIST* list, BANNER** holder, int n, int full);
int BannerList_Copy(const BANNER_LIST* list, BANNER_LIST** holder);
int BannerList_Renumber(BANNER_LIST* list, uint32_t kind, int from, int to, int* changed);
int BannerList_ItemChanged(BANNER_LIST* list, uint32_t kind, int n);
int BannerList_IsItemInUse(const BANNER_LIST* list, uint32_t kind, int n);
// The object tree: out holds 1001 characters.
void BannerList_GetTreeText(const BANNER_LIST* list, int n, char* out);
// The project's list (its manager slot), or null; the number of banners.
BANNER_LIST* BannerList_ProjectList();

// ---- The edit set of the banner dialogs ----
// Modes 1 new, 2 edit, 5 copy; a mode 2 of a number beyond the list comes
// back as mode 1.
int Banner_BeginEdit(BANNER_LIST* list, RPT_EDIT_SET** holder, int* mode, int n);
// 0 sound, else the reason (Banner_CheckText).
int Banner_CheckEdit(const BANNER_LIST* list, const RPT_EDIT_SET* set);
// "no items were defined" and so on, for "Unable to save this banner
// because %s."; null for 0.
const char* Banner_CheckText(int code);
// The committed banner's number, 0 after a failure.
int Banner_CommitEdit(BANNER_LIST* list, RPT_EDIT_SET** holder);
void Banner_EndEdit(BANNER_LIST* list, RPT_EDIT_SET** holder);
inline BANNER* Banner_EditWork(const RPT_EDIT_SET* set) {
    return set ? static_cast<BANNER*>(set->work) : nullptr;
}

// ---- The project file ----
int BannerList_Write(const BANNER_LIST* list, TILE_RCDIO& io);
// The holder must be empty. 0, 3 for a damaged section, or a file result.
int BannerList_ReadSection(TILE_RCDIO& io, BANNER_LIST** holder);
// One banner with its blocks, added to the caller's checksum (a figure's
// own banner).
int Banner_Write(const BANNER* b, TILE_RCDIO& io, uint32_t* cs);
// Into an empty holder: 0, 3 for a damaged banner (nothing kept) or a file
// result.
int Banner_Read(TILE_RCDIO& io, BANNER** holder, uint32_t* cs);
// A figure's own banner: null writes a first block of length 0, and such a
// block reads back as no banner (the holder stays null).
int Banner_WriteOwn(const BANNER* b, TILE_RCDIO& io, uint32_t* cs);
int Banner_ReadOwn(TILE_RCDIO& io, BANNER** holder, uint32_t* cs);

// ---- The clipboard (the private full format only) ----
int Banner_SizeClip(const BANNER_LIST* list, uint32_t format, int n);
void Banner_ToClip(const BANNER_LIST* list, uint32_t format, uint8_t** cursor, int n);
// The banner's number, -1 (mode 3 without an identical banner, or the
// limit), -2 for data without a sound banner at the cursor (nothing added),
// or a failed nested paste's result; 0 for an item of no banner.
int Banner_FromClip(BANNER_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                    int position, int mode, pui::Wnd* window);
// One banner, the list's or a figure's own (null: the empty item).
int Banner_SizeClipOne(const BANNER* b, uint32_t format, int number);
void Banner_ToClipOne(const BANNER* b, uint32_t format, uint8_t** cursor, int number);
// Reads the item at the cursor, pasting what it refers to: 0 with the
// banner in *out (null for an item of no banner) and the stored number, -2
// for malformed data (cursor unchanged), or a failed paste's result.
int Banner_ReadClipOne(uint32_t format, const uint8_t** cursor, const uint8_t* end, BANNER** out,
                       int* number, pui::Wnd* window);
