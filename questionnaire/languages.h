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

// A sized heap block: the utility holder, then one sized heap string (or
// null for an empty text) per slot; the entry count follows from the block's
// size. The set owns its strings.
struct LANG_TEXT_SET {
    P_MORVELL_UTIL mu;
    char* text[1];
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
// Clears the 16 name places of a copied or freshly read image, freeing nothing.
void Lang_ClearNames(LANG_TABLE* table);
// A null source frees the destination.
void Lang_CopyLabelSet(const LANG_LABEL_SET* src, LANG_LABEL_SET** dst);

// Bring one set up to the table after Lang_AddLanguage: room for the slot
// count, and the added slot a copy of the source slot (or untranslated).
void Lang_ExtendTextSet(const LANG_TABLE* table, LANG_TEXT_SET** set);
void Lang_ExtendLabelSet(const LANG_TABLE* table, LANG_LABEL_SET** set);

// Text sets; slots in use and the language count come from the project's
// table.
int Lang_TextSetEntries(const LANG_TEXT_SET* set);
void Lang_CreateTextSet(LANG_TEXT_SET** out, int n, int fill);
void Lang_FreeTextSet(LANG_TEXT_SET** set);
int Lang_ClearTextSet(LANG_TEXT_SET* set);
void Lang_CopyTextSet(const LANG_TEXT_SET* src, LANG_TEXT_SET** dst);
const char* Lang_GetText(const LANG_TEXT_SET* set, int slot, int nullFlag);
int Lang_SetText(LANG_TEXT_SET* set, int slot, const char* text);
int Lang_PutTextBlock(LANG_TEXT_SET* set, int slot, char** block);
int Lang_IsTextUnset(const LANG_TEXT_SET* set, int slot);
void Lang_FillUnsetText(LANG_TEXT_SET* set, int n, int m);
int Lang_IsSameTextSet(const LANG_TEXT_SET* a, const LANG_TEXT_SET* b);
int Lang_IsSameTextInUse(const LANG_TABLE* table, const LANG_TEXT_SET* a, const LANG_TEXT_SET* b);
int Lang_TextHasBreaks(const LANG_TABLE* table, const LANG_TEXT_SET* set);
void Lang_SetTextFromLabel(const LANG_TABLE* table, LANG_TEXT_SET* set,
                           const LANG_LABEL_SET* labels, int i);
void Lang_NewTextSetFromLabel(const LANG_LABEL_SET* labels, LANG_TEXT_SET** out, int i);
int Lang_TextEqualsLabel(const LANG_TABLE* table, const LANG_TEXT_SET* set,
                         const LANG_LABEL_SET* labels, int i);

// More on label sets.
int Lang_SetLabelList(LANG_LABEL_SET* set, int slot, PACKEDSTR** list);
int Lang_IsLabelUnset(const LANG_LABEL_SET* set, int slot, int i);
void Lang_FillUnsetLabels(LANG_LABEL_SET* set, int a, int b);
int Lang_IsSameLabelSet(const LANG_LABEL_SET* a, const LANG_LABEL_SET* b);
int Lang_IsSameLabelsInUse(const LANG_TABLE* table, const LANG_LABEL_SET* a,
                           const LANG_LABEL_SET* b);
