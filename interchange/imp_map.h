// Import maps: how the fields of an import source become answers. Every
// import run holds two (the automatic map of the indexed source and the
// working map the import sheet edits); the project keeps its saved maps in
// the list IMPORT_MAP_LIST, the manager of slot PS_IMP_SETUPS.
//
// IMPORT_MAP, 40 bytes in the project file (a sized record; the three owned
// blocks follow it):
//   0 utility (0)  4 name (0)  8 u32 flags  12 i16 from questionnaire
//   14 i16 into questionnaire  16 i16 field-name style  18 i16 field count
//   20 field entries (0)  24 not used (0)  28 parameter list (0)
//   32 i16 key question  34 i16 key field  36 u32 key options
// The field entries are IMPORT_FIELD records of 4 bytes (the answer-field
// entry the export maps and field-name sets use too), entry n for field n;
// the parameter list holds the nine connection parameters of a database
// source, the password (parameter 3) protected when the map remembers it and
// empty otherwise.
//
// Section: a sized record of 12 bytes (i16 slot count at 4, the rest 0);
// per slot its 40-byte record and, for a defined map, three blocks (name,
// field entries, parameter list); the running checksum.
//
// Slots are numbered 1..count; at most 126 maps are kept (saved map n keeps
// its per-question settings in cleaning slot n + 1 of every question, and
// the questions have slots up to 127). The list grows by 3 slots.
//
// Errors go on the error-status stack under modules 0x69/0x6A; every
// operation does nothing while an error is pending.
#pragma once

#include <cstdint>
#include <string>

#include "interchange/exp_map.h"

struct PACKEDSTR;
struct PROJ_MGR_OPS;
struct IMPORT_RUN;
class TILE_RCDIO;

// Field entry: target question (> 0), 0 the form pseudo-question, -1 the
// form number; flags bits 0-1 part, 2-9 answer position, 10 assigned, 11 S
// mark, 12 R mark.
using IMPORT_FIELD = EXP_FLD;
enum : uint16_t {
    IMP_FLD_ASSIGNED = EXP_FLD_IN_USE,
    IMP_FLD_S_MARK = EXP_FLD_S_MARK,
    IMP_FLD_R_MARK = 0x1000,
};

#pragma pack(push, 4)
struct IMPORT_MAP {
    P_MORVELL_UTIL mu;
    char* name;
    uint32_t flags;
    int16_t fromQstnr;
    int16_t intoQstnr;
    int16_t nameStyle;
    int16_t fieldCount;
    IMPORT_FIELD* fields;
    uint32_t unused;
    PACKEDSTR* params;
    int16_t keyQst;
    int16_t keyField;
    uint32_t keyOpts;
};

struct IMPORT_MAP_LIST {
    P_MORVELL_UTIL mu;
    int16_t count;
    IMPORT_MAP* slots;
};
#pragma pack(pop)

// Flag word of IMPORT_MAP.
enum : uint32_t {
    IMP_MAP_DEFINED = 1u << 0,
    IMP_MAP_KIND_SHIFT = 1,
    IMP_MAP_KIND_MASK = 0xFu << 1,
    IMP_MAP_SPLIT_BOXES = 1u << 6,
    IMP_MAP_KEYED = 1u << 7,
    IMP_MAP_HAS_R = 1u << 8,
    IMP_MAP_FIRST_SHIFT = 11, // first record: 1 names, 2 skipped, 0 data
    IMP_MAP_FIRST_MASK = 3u << 11,
    IMP_MAP_REVIEW = 1u << 14,
    IMP_MAP_BY_NAMES = 1u << 15,
    IMP_MAP_KEEP_PASSWORD = 1u << 16,
    IMP_MAP_SERVER_SHIFT = 17,
    IMP_MAP_SERVER_MASK = 0x1Fu << 17,
    IMP_MAP_RUNTIME = 0xFFC00000u, // bits 22-31, cleared when read
};

// IMPORT_QST_SETTINGS: one word per project question.
enum : uint32_t {
    IMP_QS_FILTER_MASK = 0x3,
    IMP_QS_VALMAP_SHIFT = 2,
    IMP_QS_VALMAP_MASK = 0xFu << 2,
    IMP_QS_CORR_SHIFT = 6,
    IMP_QS_CORR2_SHIFT = 8,
    IMP_QS_MULTILINE = 1u << 10,
    IMP_QS_MIN_SHIFT = 16,
    IMP_QS_MAX_SHIFT = 24,
};
using IMPORT_QST_SETTINGS = uint32_t;

constexpr int kImpMapRecordSize = 40;
constexpr int kImpMapListHeaderSize = 12;
constexpr int kImpMapsMax = 126;
constexpr int kImpConnParams = 9;
constexpr int kImpConnPassword = 3;
constexpr int kImpConnTable = 8;

inline int ImpMap_Kind(const IMPORT_MAP* m) {
    return int((m->flags & IMP_MAP_KIND_MASK) >> IMP_MAP_KIND_SHIFT);
}
inline int ImpMap_ServerType(const IMPORT_MAP* m) {
    return int((m->flags & IMP_MAP_SERVER_MASK) >> IMP_MAP_SERVER_SHIFT);
}
inline void ImpMap_SetServerType(IMPORT_MAP* m, int type) {
    m->flags = (m->flags & ~IMP_MAP_SERVER_MASK) |
               ((uint32_t(type) << IMP_MAP_SERVER_SHIFT) & IMP_MAP_SERVER_MASK);
}

// ---- one map ----
void ImpMap_Init(IMPORT_MAP* m, int kind);
void ImpMap_SetKeyDefaults(IMPORT_MAP* m, const IMPORT_RUN* run);
void ImpMap_Free(IMPORT_MAP* m);
void ImpMap_ClearKey(IMPORT_MAP* m);
void ImpMap_Copy(const IMPORT_MAP* from, IMPORT_MAP* to);
int ImpMap_Equal(const IMPORT_MAP* a, const IMPORT_MAP* b);
// Makes the map hold count entries: kept entries stay, new ones are empty.
bool ImpMap_SizeFields(IMPORT_MAP* m, int count);
IMPORT_FIELD* ImpMap_FindField(const IMPORT_MAP* m, int target, int part, int position, int* field);
// The first entry of every target and part (answer position 0) of a map, for
// the lookups of every cell of a run: made from the map as it is, it answers
// as ImpMap_FindField would while the map's entries stay as they were (a
// resized or replaced entry block is seen and looked up in the map itself).
struct IMPORT_MAP_INDEX;
IMPORT_MAP_INDEX* ImpMap_MakeIndex(const IMPORT_MAP* m);
void ImpMap_FreeIndex(IMPORT_MAP_INDEX** holder);
IMPORT_FIELD* ImpMap_IndexedField(const IMPORT_MAP_INDEX* x, const IMPORT_MAP* m, int target,
                                  int part, int* field);
// The field's number and " S" (at most 15 characters), empty when none.
void ImpMap_FieldLabel(const IMPORT_MAP* m, int target, int part, int position, char* out);
int ImpMap_HasUidField(const IMPORT_MAP* m);
// The map's connection parameters: text i (empty when none), and the list
// replaced by nine texts. The password is kept protected in the list when
// the map remembers it; Get opens it (false when it cannot be opened).
const char* ImpMap_Param(const IMPORT_MAP* m, int i);
void ImpMap_SetParams(IMPORT_MAP* m, const char* const texts[kImpConnParams]);
bool ImpMap_GetPassword(const IMPORT_MAP* m, std::string* clear);
// 40 bytes and back.
void ImpMap_EncodeRecord(const IMPORT_MAP* m, uint8_t out[kImpMapRecordSize]);
void ImpMap_DecodeRecord(const uint8_t in[kImpMapRecordSize], IMPORT_MAP* m);
// The record's layout, as the layout listing keeps it.
std::string ImpMap_Layouts();

// Sets or clears bit n of a bitmap.
void Imp_SetSlotBit(uint8_t* bits, int n, int on);

// ---- the list ----
void ImpMaps_New(IMPORT_MAP_LIST** holder);
void ImpMaps_Free(IMPORT_MAP_LIST** holder);
void ImpMaps_CopyForUndo(const IMPORT_MAP_LIST* list, IMPORT_MAP_LIST** holder);
int ImpMaps_Write(const IMPORT_MAP_LIST* list, TILE_RCDIO& io);
// 0, 3 for a damaged section, or a file result; *holder is set only on 0.
int ImpMaps_Read(TILE_RCDIO& io, IMPORT_MAP_LIST** holder);
IMPORT_MAP* ImpMaps_Next(IMPORT_MAP_LIST* list, int* position, int kind);
int ImpMaps_FreeSlot(const IMPORT_MAP_LIST* list);
int ImpMaps_Save(IMPORT_MAP_LIST* list, IMPORT_RUN* run, int n);
void ImpMaps_Load(IMPORT_MAP_LIST* list, IMPORT_RUN* run, int n, int noLimits);
int ImpMaps_IsChanged(IMPORT_MAP_LIST* list, IMPORT_RUN* run, int n);
void ImpMaps_Delete(IMPORT_MAP_LIST* list, int n);
int ImpMaps_UsesNameSet(const IMPORT_MAP_LIST* list, int n);
int ImpMaps_Renumber(IMPORT_MAP_LIST* list, uint32_t kind, int from, int to, int* changed);
int ImpMaps_OnItemChanged(IMPORT_MAP_LIST* list, uint32_t kind, int n);

// The open project's list (null when none).
IMPORT_MAP_LIST* ImpMaps_Project();
// Whether a saved import or export map of the open project names its fields
// with set n: the question store's in-use test of field-name sets.
int ImpMaps_NameSetInUse(int n);

// The manager of slot PS_IMP_SETUPS.
extern const PROJ_MGR_OPS ImpMaps_MgrOps;
