// Operations on the scale list (insert, delete, move, copies), the edit of
// one scale, its checks, the two comparisons of scales, the description
// shown beside scale pickers, the picker texts and the text styles scales
// are drawn with. Errors report under module 4.
//
// Scale numbers are 1-based; the scales up to the list's fixed count stay
// at their places, and a protected scale (flag 0x20000) is neither edited
// (except as the source of a copy) nor deleted.
#pragma once

#include <cstdint>

#include "questionnaire/scale_boxlist.h"
#include "questionnaire/scale_list.h"

namespace pui {
class Wnd;
}
struct TXSTY_RCD;

// List operations.
int Scale_InsertRecord(SCALE_LIST* list, SCALE_RCD* rcd, int position, int quiet);
void Scale_Delete(SCALE_LIST* list, int n);
void Scale_DeleteFirst(SCALE_LIST* list);
void Scale_Move(SCALE_LIST* list, int to, int from);
void Scale_CopyRecord(SCALE_LIST* list, SCALE_RCD* out, int n, int withMap);
void Scale_CopyBoxes(const SC_BOXES* src, SC_BOXES* dst, int withMap);
void Scale_DupList(SCALE_LIST* list, SCALE_LIST** out);
int Scale_CopyToNewList(SCALE_LIST* list, SCALE_LIST** out);
void Scale_SetName(SCALE_RCD* s, const char* text);

// After a language was added: extends every label set of every scale.
void Scale_ExtendLabelSets(SCALE_LIST* list);

// Comparisons.
int Scale_IsAnsCompatible(const SCALE_RCD* a, const SCALE_RCD* b, int withFilters);
int Scale_IsSameScale(const SCALE_RCD* a, const SCALE_RCD* b);

// Texts. The description is built into out (at least 1001 characters);
// SetDescriptionText puts it into a window in one go.
void Scale_FmtDescriptionText(const SCALE_RCD* s, int slot, int lines, char* out);
// The line budget of the description boxes of the editors and the import.
constexpr int kScDescriptionLines = 10;
void Scale_SetDescriptionText(const SCALE_RCD* s, pui::Wnd* window, int slot, int lines);
// out holds at least 1001 characters.
void Scale_GetPickText(const SCALE_LIST* list, int n, int slot, char* out);

// The edit set of the scale dialogs: the question editor's edit set as
// scales use it (kind tag 8). It lives in a sized heap block.
#pragma pack(push, 4)
struct SC_EDIT_SET {
    int kind;        // 8
    uint16_t flags;  // bit 0 a new scale
    SCALE_RCD* rcd;  // working record (a separate block, or the caller's)
    bool ownsRecord; // the record's block was allocated here
    BOX_EDIT_LIST* boxList;
    int target; // scale number it goes to
};
#pragma pack(pop)
constexpr int kScEditKind = 8;

// Modes: 1 new scale, 5 copy of scale n, other values edit scale n.
void Scale_EditBegin(SCALE_LIST* list, SC_EDIT_SET** holder, int* mode, int n, SCALE_RCD* supplied);
int Scale_EditCheck(const SCALE_LIST* list, const SC_EDIT_SET* set);
void Scale_EditCommit(SCALE_LIST* list, SC_EDIT_SET** holder, void* notice);
void Scale_EditFree(SCALE_LIST* list, SC_EDIT_SET** holder);

// The three text styles of scales: normal (face 1, 200 twips), small (face
// 1, 140 twips) and the bar-code style.
void Scale_ResetTextStyles();
int Scale_SetBarcodeStyle();
TXSTY_RCD* Scale_GetTextStyle(int which); // 0 normal, 1 small, 2 bar code
