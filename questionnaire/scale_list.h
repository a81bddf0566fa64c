// The scale list of the project and its 32 built-in scales.
#pragma once

#include <cstdint>

#include "questionnaire/scale.h"

constexpr int kScListMax = 999;
constexpr int kScBuiltInCount = 32;

#pragma pack(push, 4)
// One zero-filled sized heap block (16 bytes in files), then the records.
struct SCALE_LIST {
    P_MORVELL_UTIL mu;
    int16_t count;   // 0 to 999
    int16_t fixed;   // leading scales that stay at their place; 3 with the built-ins
    SCALE_RCD* recs; // scale n at index n - 1
    uint32_t reserved;
};
#pragma pack(pop)

void Scale_CreateList(SCALE_LIST** out);
void Scale_FreeList(SCALE_LIST** list);
SCALE_RCD* Scale_GetRecord(const SCALE_LIST* list, int n);
void Scale_InitRecord(SCALE_RCD* rcd, int kind, int withBoxes);
void Scale_FreeParts(SCALE_RCD* rcd, int kind);
// Appends a copy of the record (the list takes its parts); 0 when refused.
int Scale_AppendRecord(SCALE_LIST* list, SCALE_RCD* rcd);
// Modes 0x00 (a new list), 0x10 (the first three), 0x60 and 0x70 (every row
// without the emptiness check).
void Scale_AddBuiltIns(SCALE_LIST* list, int mode, int revision);

extern const char* const Scale_StateNames[51];
extern const char* const Scale_CountryNames[239];
extern const char Scale_StateLegends[];

// A deep copy of a list (undo levels).
void Scale_CopyList(const SCALE_LIST* list, SCALE_LIST** out);

struct PROJ_MGR_OPS;
// The object managers of the scale list and of the language table.
extern const PROJ_MGR_OPS Scale_ListMgrOps;
extern const PROJ_MGR_OPS Lang_TableMgrOps;
