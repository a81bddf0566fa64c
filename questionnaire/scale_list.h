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
// Modes (taken AND 0x70): 0x00 a new list, 0x10 the first three, 0x20 the
// built-ins of an older questionnaire, 0x30 and 0x40 restore the protected
// ones, 0x50 upgrade of a list read from a file of revision 2901 to 2913,
// 0x60 and 0x70 every row without the emptiness check.
void Scale_AddBuiltIns(SCALE_LIST* list, int mode, int revision);
// The number of the scale that matches built-in row 1 to 32, or 0.
int Scale_FindBuiltIn(const SCALE_LIST* list, int row);
// Stores each scale's number and drops the checkbox renumbering maps.
void Scale_RenumberList(SCALE_LIST* list);
// Files up to revision 2904: "States and Provinces" with at most 50 boxes
// becomes "States" with the 51 states, and "Countries" with fewer than 239
// boxes gets the 239 countries.
void Scale_ConvOldPlaceScale(SCALE_RCD* s);

extern const char* const Scale_StateNames[51];
extern const char* const Scale_CountryNames[239];
extern const char Scale_StateLegends[];

struct PROJ_MGR_OPS;
// The object managers of the scale list and of the language table.
extern const PROJ_MGR_OPS Scale_ListMgrOps;
extern const PROJ_MGR_OPS Lang_TableMgrOps;
