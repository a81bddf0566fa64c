// Form selects: named filters over the forms of the answer source (object
// kind 128). A select holds a name, a selection rule (answers/rule.h) that
// every form passes or fails, and optionally a weighting list of sample
// weights (answers/formwgt.h). Evaluated once over all forms, a select
// answers each form from one bit.
//
// FORM_BITSET: one bit per form, (forms evaluated + 7) / 8 bytes; form n is
// bit (n - 1) % 8 of byte (n - 1) / 8; a set bit passes. The block is freed
// whenever every evaluated form passed.
//
// Project-file section: a sized record of 2 bytes (i16 count, 0 to 2000);
// per select three blocks (an i32 length and the bytes, 0 for none): the
// name and its zero, the rule and its zero, the weighting list exactly as
// held; then the byte sum of all of it. Revisions up to 2900 keep an older
// weighting block in the third place, converted when read.
//
// Clipboard item (private full format): tag 128 with the select's number as
// its value and no data (0 for an absent select or an empty rule, and then
// nothing follows); the name and the rule as zero-ended texts; the weighting
// list as a block; per weighting entry its question's item and its rescale's
// item.
#pragma once

#include <cstdint>

#include "report/rpt_edit.h"
#include "util/morvell_util.h"

namespace pui {
class Wnd;
} // namespace pui
class TILE_RCDIO;
struct PROJ_MGR_OPS;

constexpr int kFormSelMax = 2000;
constexpr int kFormSelNameMax = 200;
constexpr int kFormSelRuleMax = 5000;
constexpr uint32_t kClipTagFormSel = 128;

enum : uint16_t {
    FORMSEL_EVALUATED = 1u << 0,
    FORMSEL_RECHECK = 1u << 3, // needs re-check after question edits
    FORMSEL_BUSY = 1u << 4,    // an evaluation of this select is under way
};

// Figure problem codes that selects store or return.
enum : int16_t {
    FSP_RULE = 32,
    FSP_RESCALE = 36,
    FSP_OUT_OF_RANGE = 47,
    FSP_WGT_RESCALE = 49,
    FSP_WGT_MISMATCH = 69,
    FSP_NESTED_WEIGHTS = 70,
    FSP_CALLS_ITSELF = 72,
    FSP_WGT_CHECK = 85,
    FSP_WGT_NO_ANSWERS = 86,
};

#pragma pack(push, 4)
struct FORM_SEL {
    P_MORVELL_UTIL mu;
    char* name;       // null when empty
    char* rule;       // null when empty: every form passes
    uint8_t* weights; // FORM_WEIGHTS, null when none
    uint16_t flags;
    int16_t result;    // 0 or the problem code of the last evaluation
    int32_t formsEval; // forms of the answer source when evaluated
    int32_t formsPass;
    uint8_t* bits; // FORM_BITSET, null when every evaluated form passed
};

struct FORM_SEL_LIST {
    P_MORVELL_UTIL mu;
    int16_t count;
    int16_t reserved;
    FORM_SEL* recs; // select n at n - 1
};
#pragma pack(pop)

// ---- records ----
void FormSel_InitRecord(FORM_SEL* s);
void FormSel_FreeRecord(FORM_SEL* s);
// Forgets the parts without freeing them (after a plain copy moved them).
void FormSel_ClearRecord(FORM_SEL* s);
// A deep copy of select n into target (whose parts are not freed); the form
// bits too with keepBits, else the copy is not evaluated.
int FormSel_CopyRecord(const FORM_SEL_LIST* list, FORM_SEL* target, int n, int keepBits);
int FormSel_CopySelect(const FORM_SEL* from, FORM_SEL* to, int keepBits);
int FormSel_Equal(const FORM_SEL* a, const FORM_SEL* b);
void FormSel_Invalidate(FORM_SEL* s);
// Replaces the weighting list by a copy of w (null: none); the select is to
// be evaluated again.
int FormSel_SetWeights(FORM_SEL* s, const uint8_t* w);
// 0 passes, -1 fails, or the select's result code.
int FormSel_TestForm(FORM_SEL* s, int n);

// ---- the list ----
int FormSel_NewList(FORM_SEL_LIST** out);
void FormSel_FreeList(FORM_SEL_LIST** holder);
// n = 0 gives null quietly; outside 1..count null and 0xD005.
FORM_SEL* FormSel_Get(const FORM_SEL_LIST* list, int n);
int FormSel_CopyList(const FORM_SEL_LIST* list, FORM_SEL_LIST** out);
// The list takes over the record's parts (the record is cleared).
int FormSel_Insert(FORM_SEL_LIST* list, FORM_SEL* s, int position, int quiet);
int FormSel_Delete(FORM_SEL_LIST* list, int n);
int FormSel_Move(FORM_SEL_LIST* list, int to, int from);
void FormSel_InvalidateAll(FORM_SEL_LIST* list);
FORM_SEL_LIST* FormSel_ProjectList();

// ---- the broadcasts (kinds 4 questions, 128 form selects, 256 rescales) ----
int FormSel_RenumberItems(FORM_SEL_LIST* list, uint32_t kind, int from, int to, int* changed);
int FormSel_ItemChanged(FORM_SEL_LIST* list, uint32_t kind, int n);
int FormSel_IsItemInUse(const FORM_SEL_LIST* list, uint32_t kind, int n);
// After an edit of question n (4), scale n (8) or rescale n (256).
void FormSel_MarkItemUsers(FORM_SEL_LIST* list, uint32_t kind, int n);

// ---- the object tree ----
// out holds 1000 bytes: "%d: " and the name, or "Add New Filter" past the count.
void FormSel_GetTreeText(const FORM_SEL_LIST* list, int n, char* out);

// ---- the project file ----
int FormSel_WriteSection(const FORM_SEL_LIST* list, TILE_RCDIO& io);
int FormSel_ReadSection(TILE_RCDIO& io, FORM_SEL_LIST** out);

// ---- the clipboard ----
// The paste gives the select's number, 0 for an item of number 0, -1 in
// mode 3 without an equal select or at the object limit, -2 for another item
// (cursor unchanged) or a malformed one (nothing changes).
int FormSel_SizeClip(const FORM_SEL_LIST* list, uint32_t format, int n);
void FormSel_ToClip(const FORM_SEL_LIST* list, uint32_t format, uint8_t** cursor, int n);
int FormSel_FromClip(FORM_SEL_LIST* list, uint32_t format, const uint8_t** cursor,
                     const uint8_t* end, int position, int mode, pui::Wnd* window);

// ---- the edit set of the Form Selects dialog (object kind 128) ----
// Modes 1 insert, 2 edit, 5 copy; *mode becomes 1 for an n outside the list.
int FormSel_BeginEdit(FORM_SEL_LIST* list, RPT_EDIT_SET** out, int* mode, int n);
// 0, or a check code 1 to 12 with its position (1-based) in *position.
int FormSel_CheckEdit(FORM_SEL_LIST* list, RPT_EDIT_SET* set, int* position);
int FormSel_CommitEdit(FORM_SEL_LIST* list, RPT_EDIT_SET** holder);
void FormSel_EndEdit(FORM_SEL_LIST* list, RPT_EDIT_SET** holder);

// ---- evaluation (answers/rule_eval.cpp) ----
struct RULE_PROGRAM;
// Brings the select to the evaluated state and computes its weights when
// due; the result code.
int FormSel_Update(FORM_SEL* s);
int FormSel_Evaluate(FORM_SEL* s, const RULE_PROGRAM* prog);
// The two ways FormSel_Evaluate takes, on a select whose bits are made and
// cleared and whose formsEval is set: by columns (1 when it evaluated the
// rule, 0 when the rule or the source is not one it evaluates, or a form
// gave a problem; the bits and counts are then to be cleared), or form by
// form (the result code).
int FormSel_EvaluateByColumns(FORM_SEL* s, const RULE_PROGRAM* prog);
int FormSel_EvaluateByForms(FORM_SEL* s, const RULE_PROGRAM* prog);
// The dialog's Test Rule: the working select against the listed select it
// replaces (0 none); with a question, the percent of passing forms per
// answer position (percent holds its answer-position count).
int FormSel_Test(FORM_SEL* work, int editing, int question, double* percent, int* passing,
                 int* errKind, int* errPos);

// ---- the project's manager and the application's hooks ----
extern const PROJ_MGR_OPS FormSel_MgrOps;
// The object limits' count, the object pickers' names, the question store's
// and scale editor's notices, and the edit operations of kind 128.
void FormSel_InstallHooks();
bool FormSel_ManagerCount(uint32_t kind, int* count);
