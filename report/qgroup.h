// Question groups: the project's list of named, scored items that report
// figures, banners and tallies use in place of a question (object kind
// 1024). A group lists items (questions or other groups, each optionally
// through a rescale). Besides the groups users define, every column of a
// grid of questions has an automatic group that the grid code keeps
// (questionnaire/grid_autogrp.h): it carries the grid's number.
//
// QGROUP, 68 bytes in files and on the clipboard (little-endian; the
// pointer places and the utility holder are 4 zero bytes):
//   0 utility, 4 u32 options, 8 u32 computed word, 12 f32 total weight,
//   16 i16 shared scale, 18 i16 value-kind letter, 20 name, 24 i16 grid,
//   26 i16 item count, 28 items, 32 f32 target low, 36 f32 target high,
//   40 f32 offset, 44 f32 slope, 48 u32 reserved, 52 bin edges,
//   56 output labels, 60 output legends, 64 output values.
// QGROUP_ITEM, 52 bytes:
//   0 utility, 4 u32 flags, 8 ITEM_REF, 10 i16 rescale, 12 own label,
//   16 two legend characters, 18 u16 reserved, 20 point values, 24 f32
//   weight, 28 f32 score at the low end, 32 f32 score at the high end,
//   36 f32 lowest value, 40 f32 highest value, 44 f32 offset, 48 f32 slope.
// Blocks: the name and the item labels are formatted text with their zero
// (at most 200 characters); bin edges hold outputs - 1 floats (the lower
// edges of bins 2 to last); output labels a PACKEDSTR of outputs + 1
// labels (output 0 is no answer); legends two characters per output,
// output 0 first; values one float per output, output 0 first; an item's
// point values one float per answer position 0 to positions.
//
// The computed fields (total weight, shared scale, letter, offset, slope,
// the item values) are derived from the items and kept behind the
// refreshed bit: everything that may change them clears the bit, and their
// readers refresh first. A group's own number is its place in the list; the
// stored computed word holds it modulo 1024 in bits 2-11, which nothing in
// memory reads.
#pragma once

#include <cstdint>

#include "report/itemref.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

class TILE_RCDIO;
struct SCALE_RCD;
struct RESCALE;
namespace pui {
class Wnd;
} // namespace pui

constexpr int kQGroupRcdSize = 68;
constexpr int kQGroupItemSize = 52;
constexpr int kQGroupMax = 2000;
constexpr int kQGroupNameMax = 200;
constexpr uint32_t kClipTagQGroup = 1024;
// The report model's empty value (3.500001e-38).
constexpr uint32_t kQGroupNoValueBits = 0x013E8EE5;

// Options.
enum : uint32_t {
    QG_KIND = 7u,            // 1 on scales/rescales, 2 point, 3 weighted, 4 spreadsheet
    QG_BIN_VALUES = 7u << 3, // 0 none, 1 ascending, 2 descending, 3 custom
    QG_MISSING = 7u << 6,    // weighted: 0 as low, 1 as high, 2 removed from the weight
    QG_OPT_9 = 1u << 9,      // compared by the identical test (kind 1)
    QG_OPT_10 = 1u << 10,    // compared by the identical test (kind 1 automatic groups)
    QG_MIN_ANSWERED = 0xFFu << 11,
    QG_TYPED_LEGENDS = 1u << 19,
    QG_BINS = 1u << 20,
    QG_DIRECTION = 1u << 21,
    QG_CONVERTED = 1u << 22,
    QG_REFRESHED = 1u << 25,
    QG_OPT_TRANSIENT = 0xFCu << 24, // bits 26-31
};
enum : int { QG_KIND_SCALES = 1, QG_KIND_POINTS = 2, QG_KIND_WEIGHTED = 3, QG_KIND_SHEET = 4 };
// Computed word.
enum : uint32_t {
    QG_C_OWN_POSITIONS = 1u << 0,
    QG_C_UNORDERED = 1u << 1,
    QG_C_NUMBER = 0x3FFu << 2,
    QG_C_NA_BOX = 1u << 12,
    QG_C_OTHER_BOX = 1u << 13,
    QG_C_STATS = 1u << 14,
    QG_C_TRANSIENT = 0xFFFF8000u, // bits 15-31
};
// Item flags.
enum : uint32_t {
    QGI_OWN_LABEL = 1u << 0,
    QGI_KIND1_MARK = 1u << 1,
    QGI_POSITIONS = 0xFFu << 2,
    QGI_REFERS_NOTHING = 0x400,
    QGI_RESCALE_MISFIT = 0x800,
    QGI_NO_POSITIONS = 0x1000,
    QGI_UNORDERED = 0x2000,
    QGI_LOOPS_BACK = 0x4000,
    QGI_MULTI = 0x8000,
    QGI_TRANSIENT = 0xFFFF0000u,
};

#pragma pack(push, 4)
struct QGROUP_ITEM {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    ITEM_REF item;
    int16_t rescale;
    char* label;
    char legend[2];
    uint16_t reserved;
    float* points;
    float weight;
    float lowScore;
    float highScore;
    float lowValue;
    float highValue;
    float offset;
    float slope;
};

struct QGROUP {
    P_MORVELL_UTIL mu;
    uint32_t options;
    uint32_t computed;
    float totalWeight;
    int16_t sharedScale;
    int16_t letter;
    char* name;
    int16_t grid;
    int16_t itemCount;
    QGROUP_ITEM* items; // item n at n - 1
    float targetLow;
    float targetHigh;
    float offset;
    float slope;
    uint32_t reserved;
    float* binEdges;
    PACKEDSTR* labels;
    char* legends;
    float* values;
};

struct QGROUP_LIST {
    P_MORVELL_UTIL mu;
    int16_t count; // 0 to 2000
    int16_t reserved;
    QGROUP* recs; // group n at n - 1
};
#pragma pack(pop)

inline int QGroup_Kind(const QGROUP* g) {
    return g ? int(g->options & QG_KIND) : 0;
}
// Item flag bits 2-9.
inline int QGroupItem_Positions(const QGROUP_ITEM* i) {
    return i ? int((i->flags & QGI_POSITIONS) >> 2) : 0;
}

// ---- Records ----
void QGroup_Init(QGROUP* g);
void QGroup_FreeContents(QGROUP* g);
void QGroupItem_Init(QGROUP_ITEM* i);
void QGroupItem_FreeContents(QGROUP_ITEM* i);
QGROUP_ITEM* QGroup_GetItem(const QGROUP* g, int n);
// The item's own label (when its flag bit 0 or force is set), else the
// referred group's name or the referred question's report label in slot 0.
const char* QGroupItem_GetText(const QGROUP_ITEM* i, int force);
// What the item refers to: a question's scale and the item's rescale, or
// the referred group; each out may be null, unused ones become null.
void QGroupItem_GetTargets(const QGROUP_ITEM* i, const SCALE_RCD** scale, const RESCALE** rescale,
                           const QGROUP** group);
// Deep copies into records whose contents are not freed; 0 or an error code.
int QGroup_Copy(const QGROUP* src, QGROUP* dst);
int QGroupItem_Copy(const QGROUP_ITEM* src, QGROUP_ITEM* dst);
// Groups equal in name, kind, options, outputs and items as the identical
// test compares them; a kind-4 group or a non-zero reserved word fails
// with 0xD011.
bool QGroup_IsIdentical(const QGROUP* a, const QGROUP* b);
// 1 when an item uses question n (kind 4), group n (1024) or rescale n (256).
int QGroup_RefersTo(const QGROUP* g, uint32_t kind, int n);
// Renumbers the items' references after a broadcast: items of a deleted
// question or group are dropped, a deleted rescale leaves its item with
// rescale 0. 1 when an item was dropped or a rescale cleared.
int QGroup_RenumberRefs(QGROUP* g, uint32_t kind, int from, int to, int* changed);

// ---- The list ----
int QGroup_NewList(QGROUP_LIST** out);
void QGroup_FreeList(QGROUP_LIST** holder);
QGROUP* QGroup_Get(const QGROUP_LIST* list, int n);
// The number of a group of the list (its place), 0 for another record.
int QGroup_NumberOf(const QGROUP_LIST* list, const QGROUP* g);
// Inserts at 1 to count + 1 (else at the end); refuses with 0xD009 at 2000.
// The list takes over the record's blocks (the record forgets them). The
// position, or 0 after a report.
int QGroup_Insert(QGROUP_LIST* list, QGROUP* rec, int position, int quiet);
// Refuses with 0xD010 while the project uses group n.
int QGroup_Delete(QGROUP_LIST* list, int n, int quiet);
int QGroup_DeleteCmd(QGROUP_LIST* list, int n);
// Moves group b before the group at a (a outside 1 to count: to the end).
int QGroup_Move(QGROUP_LIST* list, int a, int b);
// Group n takes the record's place; the record is left empty.
int QGroup_Replace(QGROUP_LIST* list, QGROUP* rec, int n);
int QGroup_CopyOut(const QGROUP_LIST* list, QGROUP* dst, int n);
int QGroup_CopyList(const QGROUP_LIST* list, QGROUP_LIST** out);
// The list's side of the project's three broadcasts (kinds 4, 256, 1024).
int QGroup_OnRenumber(QGROUP_LIST* list, uint32_t kind, int from, int to, int* changed);
int QGroup_OnItemChanged(QGROUP_LIST* list, uint32_t kind, int n);
int QGroup_IsUsed(const QGROUP_LIST* list, uint32_t kind, int n);

// ---- Labels and the object tree ----
// "G%d: " (an automatic group "G%d [Auto on grid %d]: " or "G%d [Auto on
// grid %d-C%d]: ") and the name as plain text, cut with an ellipsis to fit
// length - 1 characters; length must exceed 4.
int QGroup_GetLabel(const QGROUP_LIST* list, int n, char* buf, int length);
// The same with the name alone cut to nameLen characters (out holds
// nameLen + 30 bytes): the object pickers' entries.
void QGroup_GetPickLabel(const QGROUP_LIST* list, int n, char* out, int nameLen);
// out holds 1001 characters; "Add New Question Group" beyond the last.
void QGroup_GetTreeText(const QGROUP_LIST* list, int n, char* out);

// ---- The project file ----
int QGroup_WriteSection(const QGROUP_LIST* list, TILE_RCDIO& io);
// Makes the list (*out null on entry) and reads the section by the file's
// revision; 0, 3 for a damaged section (nothing is kept) or a record-file
// result.
int QGroup_ReadSection(TILE_RCDIO& io, QGROUP_LIST** out);
// The stored images (pointer places zero, the group's number modulo 1024
// in the computed word) and back (pointers null, transient bits clear).
void QGroup_Encode(const QGROUP& g, int number, uint8_t* out);
void QGroup_Decode(const uint8_t* in, QGROUP& g);
void QGroupItem_Encode(const QGROUP_ITEM& i, uint8_t* out);
void QGroupItem_Decode(const uint8_t* in, QGROUP_ITEM& i);
// Whether the blocks are what the records say: names and labels end in
// their zero within 200 characters, a sound label list, edges, legends and
// values that hold the outputs the labels count.
bool QGroup_BlocksSound(const QGROUP* g);

// ---- The clipboard ----
// The private full format only (else 0xD005). The paste returns the
// group's number, 0 for a group without items (nothing added), -1 in mode 3
// without an identical group or at the object limit, -2 when no group item
// is at the cursor or the item is malformed or nested too deep (nothing
// added, the cursor unchanged).
int QGroup_SizeClip(const QGROUP_LIST* list, uint32_t format, int n);
void QGroup_ToClip(const QGROUP_LIST* list, uint32_t format, uint8_t** cursor, int n);
int QGroup_FromClip(QGROUP_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                    int position, int mode, pui::Wnd* window);

// The project's list (its manager slot, report/rpt_mgr.h), null while the
// slot holds another manager.
QGROUP_LIST* QGroup_ProjectList();

// ---- Scoring and outputs (report/qgroup_score.cpp) ----
//
// A group's outputs are derived from its items by the refresh: kind 1 takes
// the answer positions its items share (their labels, legends and values),
// kinds 2 and 3 score each form and may cut the score into output bins. The
// refresh also decides whether the group is usable at all: its value-kind
// letter (0 usable) is the character code of a figure problem.
//
// Output 0 stands for no answer. The positions of a scale with both boxes
// follow the scale's own order: the boxes, the n/a box, the Other box last.

struct QGRP_ITEM_EDIT;
struct QGRP_BIN_EDIT;

enum : int {
    QG_LETTER_SPREADSHEET = 'I',
    QG_LETTER_CONVERTED = 'M',
    QG_LETTER_RESCALE = 'N',
    QG_LETTER_POINTS = 'O',
    QG_LETTER_WEIGHTS = 'P',
    QG_LETTER_POSITIONS = 'Q',
    QG_LETTER_LOOP = 'R',
    QG_LETTER_MISSING = 'S',
    QG_LETTER_ITEM_GROUP = 'Y',
};

// One output's share of a form in a kind 1 group (8 bytes).
struct QGROUP_SHARE {
    uint16_t output;
    float share;
};
static_assert(sizeof(QGROUP_SHARE) == 8, "16-bit output, float share");

// Mode 0 the normal refresh (stops at the first problem), 1 the sheet's
// preview (marks problems on the items instead; needs the editor), 2 the
// output-bins page's check (points and weights as mode 0; needs the
// editor). range, the sheet's bin editor when given, receives the lowest
// and highest possible score as its raw low and high. The letter.
int QGroup_Refresh(QGROUP* g, QGRP_ITEM_EDIT* editor, QGRP_BIN_EDIT* range, int mode);
// The letter, refreshing first when needed; 'Q' for a missing group.
int QGroup_GetValueKind(QGROUP* g);
int QGroup_GetOutputCount(QGROUP* g);
const char* QGroup_GetOutputLabel(QGROUP* g, int output);
// out holds 3 characters.
void QGroup_GetOutputCode(QGROUP* g, int output, char* out);
float QGroup_GetOutputValue(QGROUP* g, int output);
int QGroup_GetOutputRange(QGROUP* g, float* low, float* high);
int QGroup_GetScale(QGROUP* g);
int QGroup_IsItemBased(QGROUP* g);
int QGroup_HasUnorderedItems(QGROUP* g);
int QGroup_HasOutputValues(QGROUP* g);
int QGroup_HasScaleDirFlag(QGROUP* g);
int QGroup_HasRankScale(QGROUP* g);
// Whether the group gives numbers for numeric statistics: outputs with
// values, or a score that is not cut into bins.
int QGroup_IsNumeric(QGROUP* g);
// The label index of an output number: 0xFFFF no answer, 0xFFFE Other,
// 0xFFFD n/a.
int QGroup_MapOutput(QGROUP* g, int output);

// Kind 1: the shares of form f per output (*shares, made for outputs + 1
// entries when null; output 0 where nothing was given) and the mean value.
// 0, -1 when no item was answered, a letter or a walk problem.
int QGroup_ScoreItemsForm(QGROUP* g, int rescale, int form, float* mean, QGROUP_SHARE** shares);
// Kinds 2 and 3: form f's score and output bin (0xFFFF none). 0, -1 without
// a score, a letter or a walk problem.
int QGroup_ScoreForm(QGROUP* g, int form, float* score, int* bin);
// 1 when every weight and item score is present (the weighted low and high
// of the item scores); the editor's items when given.
int QGroup_GetWeightedRange(const QGROUP* g, const QGRP_ITEM_EDIT* editor, float* total, float* low,
                            float* high);
// The group at which a walk from group n (the editor's items when given;
// only item k when it lies within them) meets a group a second time; 0 when
// none.
int QGroup_FindLoop(const QGROUP_LIST* list, int n, const QGRP_ITEM_EDIT* editor, int k);

QGROUP_ITEM* QGroup_GetEditItem(QGROUP* g, int n, QGRP_ITEM_EDIT* editor);
const char* QGroup_GetItemText(QGROUP* g, int n);
// out holds 3 characters; "na" outside the items.
void QGroup_GetItemLegend(QGROUP* g, int n, char* out, QGRP_ITEM_EDIT* editor);
// An answer position of what the item refers to. The "Rated %d" texts live
// in one shared buffer, valid until the next call.
const char* QGroupItem_GetPosLabel(const QGROUP_ITEM* i, int position);
void QGroupItem_GetPosLegend(const QGROUP_ITEM* i, int position, char* out);
float QGroupItem_GetPosValue(const QGROUP_ITEM* i, int position);

// The names other modules use.
inline int QGroup_GetSharedScale(QGROUP* g) {
    return QGroup_GetScale(g);
}
inline int QGroup_GetChoiceCount(QGROUP* g) {
    return QGroup_GetOutputCount(g);
}
inline int QGroup_HasNumericValues(QGROUP* g) {
    return QGroup_HasOutputValues(g);
}
inline int QGroup_GetFormOutput(QGROUP* g, int form, float* score, int* bin) {
    return QGroup_ScoreForm(g, form, score, bin);
}
inline int QGroup_GetFormComponents(QGROUP* g, int rescale, int form, float* mean,
                                    QGROUP_SHARE** shares) {
    return QGroup_ScoreItemsForm(g, rescale, form, mean, shares);
}
inline int QGroup_FindSelfRef(const QGROUP_LIST* list, int n, const QGRP_ITEM_EDIT* editor, int k) {
    return QGroup_FindLoop(list, n, editor, k);
}
