// The corrections of one import run: texts the user typed over a source
// field's value, per source field and import record. The record conversion
// reads a correction in place of the file's text. Nothing of it is stored in
// the project; it belongs to the run and goes with it.
//
// Every corrected field has a slot: a state per record and a text pool.
// A state is -1 uncorrected, -3 reviewed and left as in the file, -4
// corrected to an empty text, or (0 and up) the offset of the corrected text
// in the slot's pool. The pool only grows: a longer replacement leaves the
// old text behind.
#pragma once

#include <cstdint>

#include "util/arrays.h"

struct IMPORT_RUN;

enum : int32_t {
    IMP_CORR_NONE = -1,
    IMP_CORR_ACCEPTED = -3,
    IMP_CORR_EMPTY = -4,
};

// A sized heap block, so 4-byte aligned: pass its pointers through locals.
#pragma pack(push, 4)
struct IMP_CORRECTIONS {
    P_MORVELL_UTIL mu;
    IMPORT_RUN* run;
    int16_t fieldCount;
    int16_t* fieldSlots; // slot + 1 of field n at n - 1, 0 none
    int32_t recordCount;
    int16_t slotCapacity;
    int16_t slotsUsed;
    int32_t** markers; // per slot: [0] bytes used in the pool, [r] state of record r
    char** pools;      // per slot: zero-terminated texts
};
#pragma pack(pop)

// Makes the store for the run's field and record counts and links it to the
// run (an older store is freed): 1, or 0 when either count is not positive.
int ImpCorr_New(IMPORT_RUN* run);
void ImpCorr_Free(IMP_CORRECTIONS** holder);
// Gives source field n (1-based) a slot when it has none: 0, or an error.
int ImpCorr_AddField(IMP_CORRECTIONS* store, int field);
// The 0-based slot of a field, -1 when it has none.
int ImpCorr_SlotOfField(IMP_CORRECTIONS* store, int field);
// The state of record r of a field, null when the field has no slot.
int32_t* ImpCorr_Entry(IMP_CORRECTIONS* store, int field, int32_t record);
int ImpCorr_SetAccepted(IMP_CORRECTIONS* store, int field, int32_t record);
int ImpCorr_SetText(IMP_CORRECTIONS* store, int field, int32_t record, const char* text);
// 1 with the corrected text (null when corrected to empty); 0 when the
// record reads as in the file.
int ImpCorr_GetText(IMP_CORRECTIONS* store, int field, int32_t record, const char** text);
