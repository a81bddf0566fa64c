// Skip records: the skips, branches and gotos of a questionnaire's body list.
//
// A list's skip array (TILE_LIST::skips, TILE_LIST::skipSlots slots) is a
// sized heap block of SKIP_RCD. The stored record is 24 bytes:
//  0 flags (bits 0-2 type 1 skip / 3 branch / 5 goto, bits 3-5 source kind
//    1 tile / 2 page, bit 6 in use, bit 7 cleared when read or copied)
//  4 question   6 rescale   8 text: block   12 source   14 target
// 16 entry count   18 unused   20 entries: block
// The entry block holds 16-bit values: (code, target) pairs for a skip,
// (code, first, last) triples for a branch, nothing for a goto.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tiles/tile_list.h"

#pragma pack(push, 4)
struct SKIP_RCD {
    uint32_t flags;
    int16_t question;
    int16_t rescale;
    char* text;
    int16_t source;
    int16_t target;
    int16_t count;
    uint16_t unused18;
    int16_t* entries;
};
#pragma pack(pop)

enum : uint32_t {
    SKIP_TYPE_SKIP = 1,
    SKIP_TYPE_BRANCH = 3,
    SKIP_TYPE_GOTO = 5,
    SKIP_FROM_TILE = 1,
    SKIP_FROM_PAGE = 2,
    SKIP_IN_USE = 0x40,
};
constexpr size_t SKIP_RCD_SIZE = 24;
constexpr int SKIP_GROW = 20;

// List flags raised by the checks and the renumbering.
enum : uint16_t {
    SKIP_LF_CHANGED = 1u << 7,
    SKIP_LF_QUESTION = 1u << 8,
    SKIP_LF_REJOIN = 1u << 9,
    SKIP_LF_DEST = 1u << 10,
    SKIP_LF_NESTED = 1u << 11,
    SKIP_LF_GOTO = 1u << 12,
    SKIP_LF_ALL = 0x1F80,
};

inline int Skip_Type(const SKIP_RCD* r) {
    return r ? int(r->flags & 7) : 0;
}
inline int Skip_SourceKind(const SKIP_RCD* r) {
    return r ? int((r->flags >> 3) & 7) : 0;
}
inline bool Skip_InUse(const SKIP_RCD* r) {
    return r && (r->flags & SKIP_IN_USE);
}

// What the operations need to know of the list's document (the document of
// the project's list that the list's owner names).
struct SKIP_DOC {
    int hasDoc;    // the list has a document
    int paged;     // the document is a paged survey
    int pageCount; // pages of the document (or of its page list when paged)
    int qstCount;  // questions of the question store
};
// The list's document as the operations see it, and the project's change
// broadcast for the list's owner (item kind 0x20000).
SKIP_DOC Skip_DocOf(const TILE_LIST* list);
void Skip_NotifyOwner(const TILE_LIST* list);

// The 24-byte stored record: pointer fields are written as 0 and come back
// null; bit 7 of the flags is cleared on reading.
void Skip_RcdEncode(const SKIP_RCD* r, uint8_t out[SKIP_RCD_SIZE]);
void Skip_RcdDecode(const uint8_t in[SKIP_RCD_SIZE], SKIP_RCD* r);

bool Skip_Next(TILE_LIST* list, int* cursor, SKIP_RCD** out);
int Skip_FindIndex(TILE_LIST* list, int a, int b, int* freeSlot);
SKIP_RCD* Skip_GetForTile(TILE_LIST* list, int n);
int Skip_NumForTile(TILE_LIST* list, int n);
SKIP_RCD* Skip_GetByNum(TILE_LIST* list, int n);
bool Skip_HasAny(TILE_LIST* list);
bool Skip_NextPair(const SKIP_RCD* r, int* cursor, int* code, int* target);
bool Skip_NextTriple(const SKIP_RCD* r, int* cursor, int* code, int* first, int* last);
int Skip_TargetForCode(const SKIP_RCD* r, int code);
int Skip_BranchForCode(const SKIP_RCD* r, int code, int* last);
int Skip_LookupTarget(TILE_LIST* list, int a, int b, int code);
int Skip_MaxTarget(const SKIP_RCD* r);
// Results: 0 stored; 1 question not set, 2 after-branch not set, 3 answer
// destinations unusable, 4 goto destination not set (nothing stored).
int Skip_Set(TILE_LIST* list, int type, int a, int b, int zero, int d, const char* text,
             const int16_t* first, const int16_t* last);
// The reason the skips dialog shows for a Skip_Set result 1-4 (else null).
const char* Skip_SetReason(int result);
void Skip_Clear(TILE_LIST* list, int a, int b);
void Skip_FreeAll(TILE_LIST* list);
void Skip_FreeBlocks(SKIP_RCD* r);
// Makes target a copy of a skip record with its own text and entry block
// (its pointers are overwritten, not freed; flag bit 7 is dropped). A null
// source gives 0xD003, a null target 0xD001; after a failed allocation the
// target holds null for what was not copied.
void Skip_CopyRcd(const SKIP_RCD* source, SKIP_RCD* target);
SKIP_RCD* Skip_BranchAroundTile(TILE_LIST* list, int n);

void Skip_RenumberDeleted(TILE_LIST* list, int a, int b);
void Skip_RenumberInserted(TILE_LIST* list, int a, int b);
void Skip_RenumberPageMove(TILE_LIST* list, int a, int b);
// Whether a skip record in use of the list is based on question q.
bool Skip_UsesQst(TILE_LIST* list, int q);
// The rejoin repair of the check: a rejoin not after the largest kept last m
// becomes m + 1; gives whether it moved.
bool Skip_FixRejoin(SKIP_RCD* r);
