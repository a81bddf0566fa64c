// The language table of the project and the per-language containers of
// translatable texts. Failures report under module 0x32.
//
// The no-text marker is the two-byte string 0xFF 0xD3: a text not given in a
// language.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"
#include "util/packedstr.h"

constexpr int kLangMax = 16;

#pragma pack(push, 4)
// One per project, in one zero-filled sized heap block.
struct LANG_TABLE {
    P_MORVELL_UTIL mu;
    int16_t count;              // languages, 1 to 16
    int16_t slots;              // slots every set must have room for, 1 to 16
    int16_t addedSlot;          // slot of the language added last; -1 none
    int16_t sourceSlot;         // slot whose texts it started with; -1 none
    int16_t clipSlot;           // slot of the plain-text clipboard form
    int16_t pastedCount;        // languages named in the clipboard data being pasted
    uint8_t pasteMap[kLangMax]; // pasted language i -> local slot; 255 none
    uint8_t langNum[kLangMax];  // slot -> language number 1.., 0 not in use
    char* names[kLangMax];
};

// A sized heap block: the utility holder, then one PACKEDSTR (or null) per
// slot; the entry count follows from the block's size.
struct LANG_LABEL_SET {
    P_MORVELL_UTIL mu;
    PACKEDSTR* list[1];
};
#pragma pack(pop)

const char* Lang_GetNoTextMark();
bool Lang_IsNoTextMark(const char* s);

void Lang_CreateTable(LANG_TABLE** out);
void Lang_FreeTable(LANG_TABLE** table);
int Lang_GetCount(const LANG_TABLE* table);
int Lang_GetSlotOfLang(const LANG_TABLE* table, int n);
int Lang_NextSlot(const LANG_TABLE* table, int* cursor);
int Lang_AddLanguage(LANG_TABLE* table, int sourceSlot);

// The project's language table (null when the project has none: one
// language in slot 0 is assumed then).
LANG_TABLE* Lang_ProjectTable();

int Lang_LabelSetEntries(const LANG_LABEL_SET* set);
void Lang_CreateLabelSet(LANG_LABEL_SET** out, int n);
void Lang_FreeLabelSet(LANG_LABEL_SET** set);
PACKEDSTR* Lang_GetLabelList(const LANG_LABEL_SET* set, int slot);
const char* Lang_GetLabel(const LANG_LABEL_SET* set, int slot, int i, int nullFlag);
int Lang_SetLabel(LANG_LABEL_SET* set, int slot, const char* text, int i);

void Lang_CopyTable(const LANG_TABLE* table, LANG_TABLE** out);
// A null source frees the destination.
void Lang_CopyLabelSet(const LANG_LABEL_SET* src, LANG_LABEL_SET** dst);
