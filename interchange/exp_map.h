// Export maps: the saved export setups of the project (EXP_MAP), their list
// of numbered slots (EXP_MAP_LIST, the project's manager of export maps) and
// the 4-byte answer-field entry (EXP_FLD) that export maps, import maps and
// field-name sets share.
//
// Slots are numbered from 1 and never move: deleting a map frees its slot.
// The usable slots are 1 to 127 (the questions keep one scale-label-map
// number per slot); the list grows by 3 slots at a time.
//
// Project-file section (sized records and blocks of the record file, one
// running checksum over all of them, written as 4 bytes at the end):
//   list header, sized record of 12 bytes: 4 i16 slot count, the rest 0
//   per slot a sized record of 44 bytes (below) and, for a used slot, three
//   blocks: the name (text and its zero, empty for none), the field list
//   (field count x 4 bytes), the database settings (a packed string list)
//   checksum
// Slot record: 8 u32 flags, 12 u32 reserved word (bits 0-8 cleared on
//   reading), 16 i16 form select, 18 i16 answer length limit, 20 2 bytes
//   kept, 22 i16 field-name set, 24 i16 document, 26 i16 field count,
//   36 i16 server type, 38 i16 key question, 40 u32 key rules (bits 9-31
//   cleared on reading); bytes 0-7 and 28-35 are 0.
// Older files: from revision 3001 a slot record may be 36 bytes long (no
// settings block; server type, key question and key rules read as 0), full
// records from 3005; a record of another length is read and dropped (an
// unused slot). Before 2908 every slot carries a name and a field list and
// only a Pollmark map with a name is in use; up to 2912 flag bit 17 is
// cleared.
//
// The fourth database setting, the remembered password, is kept protected in
// memory and in the file (Site_ProtectPassword); a clear one of an older file
// is protected as it is read. ExpMap_GetPassword opens it for the connection.
//
// Errors go on the error-status stack under module 0x6A; every operation
// does nothing while an error is pending.
#pragma once

#include <cstdint>
#include <string>

#include "util/morvell_util.h"

struct PACKEDSTR;
struct PROJ_MGR_OPS;
struct EXP_JOB;
class TILE_RCDIO;

#pragma pack(push, 4)

// One answer field: question -1 the form number, 0 a form header field (the
// part: 0 document, 1 creator, 2 creation time, 3 unique ID), n question n.
struct EXP_FLD {
    int16_t question;
    uint16_t flags;
};

enum : uint16_t {
    EXP_FLD_PART_MASK = 0x3,
    EXP_FLD_BOX_SHIFT = 2,
    EXP_FLD_BOX_MASK = 0xFF,
    EXP_FLD_IN_USE = 0x400,
    EXP_FLD_S_MARK = 0x800,
};

inline int ExpFld_Part(const EXP_FLD& f) {
    return f.flags & EXP_FLD_PART_MASK;
}
inline int ExpFld_Box(const EXP_FLD& f) {
    return (f.flags >> EXP_FLD_BOX_SHIFT) & EXP_FLD_BOX_MASK;
}
inline bool ExpFld_InUse(const EXP_FLD& f) {
    return (f.flags & EXP_FLD_IN_USE) != 0;
}

struct EXP_MAP {
    P_MORVELL_UTIL mu;
    char* name; // null for an unnamed map
    uint32_t flags;
    uint32_t reserved;
    int16_t formSel;
    int16_t ansLimit;
    uint8_t spare[2];
    int16_t nameSet;
    int16_t document;
    int16_t fldCount;
    EXP_FLD* flds;         // null when there is no list
    PACKEDSTR* dbSettings; // the nine texts of the connection (SQL maps)
    int16_t serverType;
    int16_t keyQst;
    uint32_t keyRules;
};

struct EXP_MAP_LIST {
    P_MORVELL_UTIL mu;
    int16_t count;
    EXP_MAP* slots; // count records
};

#pragma pack(pop)

// Flag word of EXP_MAP.
enum : uint32_t {
    EXP_MAP_IN_USE = 1u << 0,
    EXP_MAP_KIND_SHIFT = 1,
    EXP_MAP_KIND_MASK = 0xFu << 1,
    EXP_MAP_NAMES_RECORD = 1u << 6,
    EXP_MAP_SPLIT_BOXES = 1u << 7,
    EXP_MAP_KEYED = 1u << 8,
    EXP_MAP_BLANK_EMPTY = 1u << 9,
    EXP_MAP_LABELS = 1u << 10,
    EXP_MAP_QUOTE_ALL = 1u << 11,
    EXP_MAP_ALL_SCALES = 1u << 12,
    EXP_MAP_PML20 = 1u << 13,
    EXP_MAP_NO_DATA = 1u << 14,
    EXP_MAP_TAB = 1u << 15,
    EXP_MAP_AFFECTED = 1u << 16,
    EXP_MAP_SPLIT_LIST = 1u << 17,
    EXP_MAP_SHORT_NAMES = 1u << 18,
    EXP_MAP_KEEP_PASSWORD = 1u << 22,
    EXP_MAP_DB_RESERVED = 1u << 23,
};

constexpr uint32_t kExpKeyRulesDefault = 0x149;
constexpr int kExpMapSlotsMax = 127;
constexpr int kExpMapRecordSize = 44;
constexpr int kExpMapShortRecordSize = 36;
constexpr int kExpMapListHeaderSize = 12;

// The head of a stored list of maps, export and import maps alike: a
// pointer place, the count, two spare bytes, a pointer place.
struct MAP_LIST_HEAD {
    int16_t count;
};
void MapList_EncodeHead(const MAP_LIST_HEAD& h, uint8_t* out); // 12 bytes
void MapList_DecodeHead(const uint8_t* in, MAP_LIST_HEAD& h);
constexpr int kExpDbSettingCount = 9;
constexpr int kExpDbPassword = 3; // 0-based place of the password among the settings
constexpr uint32_t kExpMapChangeKind = 0x2000000;

inline int ExpMap_Kind(const EXP_MAP* m) {
    return int((m->flags & EXP_MAP_KIND_MASK) >> EXP_MAP_KIND_SHIFT);
}

// ---- the field entry ----
const EXP_FLD* ExpFld_Find(const EXP_FLD* entries, int count, int question, int part, int box,
                           int* index, int start, int anyPart);

// ---- the map record ----
void ExpMap_Init(EXP_MAP* m, int kind);
void ExpMap_DefaultKeyRules(EXP_MAP* m);
void ExpMap_Free(EXP_MAP* m);
void ExpMap_Copy(const EXP_MAP* from, EXP_MAP* to);
bool ExpMap_IsSame(const EXP_MAP* a, const EXP_MAP* b);
const EXP_FLD* ExpMap_FindFld(const EXP_MAP* m, int question, int part, int box, int* index,
                              int start);
void ExpMap_FldNumberText(const EXP_MAP* m, char* text, int question, int part, int box);
void ExpMap_FillFromNames(EXP_MAP* m, const PACKEDSTR* names, int count, int otherTexts);
// The clear password of the connection (empty when none or when it cannot
// be opened), and storing one: protected when the map remembers passwords,
// else an empty text. Both give false when the protection failed.
bool ExpMap_GetPassword(const EXP_MAP* m, std::string* clear);
bool ExpMap_SetPassword(EXP_MAP* m, const char* clear);
// 44 bytes of the slot record, and back (len bytes read, zero-filled past).
void ExpMap_EncodeRecord(const EXP_MAP* m, uint8_t out[kExpMapRecordSize]);
void ExpMap_DecodeRecord(const uint8_t in[kExpMapRecordSize], EXP_MAP* m);
// The record's layout, as the layout listing keeps it.
std::string ExpMap_Layouts();

// ---- the list ----
void ExpMaps_New(EXP_MAP_LIST** holder);
void ExpMaps_Free(EXP_MAP_LIST** holder);
void ExpMaps_Copy(const EXP_MAP_LIST* list, EXP_MAP_LIST** holder);
int ExpMaps_Write(const EXP_MAP_LIST* list, TILE_RCDIO& io);
// 0, 3 for a damaged section, or a file result; *holder is set only on 0.
int ExpMaps_Read(TILE_RCDIO& io, EXP_MAP_LIST** holder);
EXP_MAP* ExpMaps_NextOfKind(EXP_MAP_LIST* list, int* position, int kind, int variant);
int ExpMaps_FreeSlot(const EXP_MAP_LIST* list);
void ExpMaps_Load(EXP_MAP_LIST* list, EXP_JOB* job, int slot);
int ExpMaps_Save(EXP_MAP_LIST* list, EXP_JOB* job, int slot);
bool ExpMaps_IsChanged(EXP_MAP_LIST* list, EXP_JOB* job, int slot);
void ExpMaps_Delete(EXP_MAP_LIST* list, int slot);
int ExpMaps_UsesNameSet(const EXP_MAP_LIST* list, int set);
int ExpMaps_Renumber(EXP_MAP_LIST* list, uint32_t kind, int from, int to, int* changed);
int ExpMaps_MarkAffected(EXP_MAP_LIST* list, uint32_t kind, int n);

// The open project's list (null when it has none).
EXP_MAP_LIST* ExpMaps_Project();
// Whether a saved map of the open project names its fields with set n: the
// question store's in-use test of field-name sets.
int ExpMaps_NameSetInUse(int n);

// The manager of slot PS_EXP_MAPS.
extern const PROJ_MGR_OPS ExpMaps_MgrOps;
