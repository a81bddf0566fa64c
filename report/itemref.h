// Item references: the 16-bit value through which report objects (figure
// items, banner items, question-group items, tally keys) name what they
// tabulate, a question of the question store or a question group.
//
//   bits 0-12  the item number, 1-based; 0 names nothing
//   bit 13     set: a question-group number; clear: a question number
//   bits 14-15 always 0 in current data
//
// Files of revision 2900 and older keep other flags: no flag a question,
// bit 15 a question group, bit 14 a question group counted after the groups
// that the old question-group section holds (ItemRef_FromOld converts them).
//
// REF_LIST is the small list of 16-bit values through which the old
// question-group reader takes such references out of an old file. It is
// held by its user and never stored.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

class TILE_RCDIO;

using ITEM_REF = uint16_t;
constexpr ITEM_REF ITEM_REF_QGROUP = 0x2000;
constexpr ITEM_REF ITEM_REF_NUMBER = 0x1FFF;
constexpr ITEM_REF ITEM_REF_KINDS = 0xE000;

// The question number a reference names, 0 for anything else.
constexpr int ItemRef_QstNum(ITEM_REF r) {
    return (r & ITEM_REF_KINDS) ? 0 : int(r & ITEM_REF_NUMBER);
}
// The question-group number a reference names, 0 for anything else.
constexpr int ItemRef_GroupNum(ITEM_REF r) {
    return (r & ITEM_REF_KINDS) == ITEM_REF_QGROUP ? int(r & ITEM_REF_NUMBER) : 0;
}

// The text that names the referenced item (not the caller's): a question's
// text in language slot 0, a group's name; null for a reference that names
// nothing, a question without text in slot 0 and a null pointer.
const char* ItemRef_GetText(const ITEM_REF* ref);
// Two null pointers are equal, one null pointer is not.
bool ItemRef_IsEqual(const ITEM_REF* a, const ITEM_REF* b);
// Whether the reference names item n of the kind (4 questions, 1024 groups).
bool ItemRef_Is(uint32_t kind, const ITEM_REF* ref, int n);
// Follows an insertion (0, n), deletion (n, 0) or move (n, m) of items of
// the kind; a reference to a deleted item becomes 0. changed is set when
// the value changed.
void ItemRef_Renumber(uint32_t kind, ITEM_REF* ref, int from, int to, int* changed);
// The current reference for a reference of an old file, with the number of
// groups the old question-group section held (ItemRef_SetOldGroupCount).
ITEM_REF ItemRef_FromOld(uint16_t old);
void ItemRef_SetOldGroupCount(int count);

struct REF_LIST {
    P_MORVELL_UTIL mu;
    uint16_t value;  // the single value when the count is 0 or 1
    uint16_t* block; // count values when the count is 2 or more
    int32_t count;   // 0 to 60000
};
constexpr int kRefListMax = 60000;

int RefList_Init(REF_LIST* list);
void RefList_Free(REF_LIST* list);
int RefList_Set(REF_LIST* list, int n, const uint16_t* values);
// Value n (1-based); 0 outside 1 to the count.
int RefList_Get(const REF_LIST* list, int n);
ITEM_REF* RefList_GetItemRef(const REF_LIST* list, ITEM_REF* out, int n);
// A list of a file of revision 2900 or older: a 4-byte sized record v; when
// v is above 0xFFFF a block of a u16 count and that many u16 values
// follows, else v (taken to 16 bits) is the one value. A record-file result,
// 3 for a record of another length or a block that does not hold its count.
int RefList_ReadOld(REF_LIST* list, TILE_RCDIO& io, int convert, uint32_t* checksum);
