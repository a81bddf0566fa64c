// Rescales: the project's list of mappings of a question's answers onto a
// smaller set of outputs for reports (object kind 256), with the mapping,
// the outputs' labels, legends and values, the list operations with their
// broadcasts, the edit set of the rescale sheet, the object tree's folder,
// the project-file section and the clipboard item.
//
// RESCALE, 56 bytes in files and on the clipboard (little-endian; the
// pointer places and the utility holder are 4 zero bytes):
//   0 utility, 4 u32 flags, 8 name, 12 i16 source, 14 i16 lowest rating,
//   16 i16 highest rating, 18 date half and 22 time half of the edges'
//   date/time format, 26 reserved (6), 32 u16 inputs, 34 u16 outputs,
//   36 input block, 40 mapping table, 44 output labels, 48 legends,
//   52 output values.
// Source: a scale number (1 and up, a checkbox or ranking scale), -1 written
// answers, -2 number bins, -3 date/time bins, -4 a rating range, 0 none.
// Flags: bit 0 invalid (the source scale was edited), bits 1-3 the value
// kind (0 unordered, 1 ordered, 2 ascending, 3 descending, 4 own values),
// bits 4-11 the token mode of written answers (1 word by word), bits 14-16
// the decimals of number-bin edge labels, bit 17 a working mark, bit 18
// "Reverse Low-best Rating", bit 19 "Sort Outputs Low-best".
// Blocks: input block (-1 a sorted PACKEDSTR of texts; -2 a u16 count and
// that many f32 edges; -3 a u16 count and that many 5-byte date/time edges),
// mapping table of inputs + 3 output numbers (byte 0 no answer, 1 the n/a
// box, 2 the Other box, 2 + k input k), a PACKEDSTR of outputs + 1 labels
// (0 the label of a value beyond the outputs), legends of 2 + 2 x outputs
// characters (the first two for no answer), outputs + 1 f32 values.
#pragma once

#include <cstdint>

#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "report/rpt_edit.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

class TILE_RCDIO;
namespace pui {
class Wnd;
} // namespace pui

constexpr int kRescaleRcdSize = 56;
constexpr int kRescaleMax = 1200;
constexpr int kRescaleMaxOutputs = 250;
constexpr int kRescaleMaxInputs = 64000;
constexpr uint32_t kClipTagRescale = 256;

enum : int16_t {
    RESCALE_SRC_NONE = 0,
    RESCALE_SRC_WRITTEN = -1,
    RESCALE_SRC_NUMBERS = -2,
    RESCALE_SRC_DATETIME = -3,
    RESCALE_SRC_RATING = -4,
};

enum : uint32_t {
    RESCALE_INVALID = 1u << 0,
    RESCALE_VALUE_KIND = 7u << 1,
    RESCALE_TOKEN_MODE = 0xFFu << 4,
    RESCALE_DECIMALS = 7u << 14,
    RESCALE_WORKING = 1u << 17,
    RESCALE_REVERSE = 1u << 18,
    RESCALE_LOW_BEST = 1u << 19,
};

#pragma pack(push, 4)
struct RESCALE {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    char* name;
    int16_t source;
    int16_t rateLow;
    int16_t rateHigh;
    DATETIME_FMT dtFmt;
    uint8_t reserved[6];
    uint16_t inputs;
    uint16_t outputs;
    void* input;
    uint8_t* map;
    PACKEDSTR* labels;
    char* legends;
    float* values;
};

struct RESCALE_LIST {
    P_MORVELL_UTIL mu;
    int16_t count; // 0 to 1200
    int16_t reserved;
    RESCALE* recs; // rescale n at n - 1
};
#pragma pack(pop)

inline int Rescale_ValueKind(const RESCALE* r) {
    return r ? int((r->flags & RESCALE_VALUE_KIND) >> 1) : 0;
}
inline int Rescale_TokenMode(const RESCALE* r) {
    return r ? int((r->flags & RESCALE_TOKEN_MODE) >> 4) : 0;
}
inline int Rescale_Decimals(const RESCALE* r) {
    return r ? int((r->flags & RESCALE_DECIMALS) >> 14) : 0;
}

// ---- One rescale ----
// A cleared record with the utility object attached.
void Rescale_InitRecord(RESCALE* r);
// Input 1 to inputs, or 0xFFFF no answer, 0xFFFD n/a, 0xFFFE Other.
int Rescale_MapInput(const RESCALE* r, int input);
uint8_t* Rescale_GetMapEntry(const RESCALE* r, int input);
// The input of a number (source -2, value a 32-bit float) or a date/time
// (source -3, value a DATETIME_ANS in valueFmt) by the rescale's edges
// e1 < ... < ec: 1 below e1, else the smallest j from 2 to c with the value at
// most ej, else c + 1. 0 for any other source.
int Rescale_EdgeInput(const RESCALE* r, const void* value, const DATETIME_FMT* valueFmt);
int Rescale_GetOutputCount(const RESCALE* r);
// i is 0-based: label i + 1 and i + 1 below the output count, else label 0
// and 0xFFFF; i of 0xFFFF gives no text and 0.
int Rescale_GetOutputLabel(const RESCALE* r, int i, const char** text);
// Output n (0xFFFF for 0) into three characters.
void Rescale_GetOutputLegend(const RESCALE* r, int n, char* out);
float Rescale_GetOutputValue(const RESCALE* r, int n);
int Rescale_GetValueRange(const RESCALE* r, float* low, float* high);
// Against the project's scales and questions.
int Rescale_FitsScale(const RESCALE* r, int scale);
int Rescale_CheckQuestion(const RESCALE* r, int question);
int Rescale_IsMultiAnswer(const RESCALE* r, int question);
int Rescale_IsMultiForScale(const RESCALE* r, int scale);
int Rescale_ValueDecimals(float v);
int Rescale_GetMaxDecimals(const RESCALE* r);
int Rescale_IsSame(const RESCALE* a, const RESCALE* b);
void Rescale_FreeParts(RESCALE* r);
void Rescale_ClearLinks(RESCALE* r);
// A deep copy into out (whose parts are not freed); 0 or an error code.
int Rescale_CopyRecord(const RESCALE* from, RESCALE* out);

// ---- The list ----
int Rescale_NewList(RESCALE_LIST** out);
void Rescale_FreeList(RESCALE_LIST** holder);
RESCALE* Rescale_Get(const RESCALE_LIST* list, int n);
// The list takes over the record's parts (the record's links are cleared).
int Rescale_Insert(RESCALE_LIST* list, RESCALE* r, int position, int noBroadcast);
int Rescale_Delete(RESCALE_LIST* list, int n);
int Rescale_Move(RESCALE_LIST* list, int to, int from);
int Rescale_CopyTo(const RESCALE_LIST* list, RESCALE* out, int n);
int Rescale_CopyList(const RESCALE_LIST* list, RESCALE_LIST** out);
// The list's side of the project's three broadcasts: the scales (kind 8)
// that sources name.
int Rescale_RenumberItems(RESCALE_LIST* list, uint32_t kind, int from, int to, int* changed);
int Rescale_NotifyItemChanged(RESCALE_LIST* list, uint32_t kind, int n);
int Rescale_IsItemInUse(const RESCALE_LIST* list, uint32_t kind, int n);
// Scale s was edited: the rescales built on it are marked invalid, and the
// form selects and the documents are told.
int Rescale_ScaleEdited(RESCALE_LIST* list, uint32_t kind, int scale);

// ---- The object tree ----
// out holds at least 1001 characters.
void Rescale_GetTreeText(const RESCALE_LIST* list, int n, char* out);

// ---- The project file ----
int Rescale_WriteList(const RESCALE_LIST* list, TILE_RCDIO& io);
int Rescale_ReadList(TILE_RCDIO& io, RESCALE_LIST** out);
// The 56-byte image, and back (pointers come back null, the working mark
// and bits 20-31 cleared).
void Rescale_EncodeRcd(const RESCALE& r, uint8_t* out);
void Rescale_DecodeRcd(const uint8_t* in, RESCALE& r);
// Whether the blocks agree with the record's counts (as a file or the
// clipboard must give them).
bool Rescale_BlocksSound(const RESCALE* r);

// ---- The clipboard ----
// The private full format only. The paste returns the rescale's number, 0
// for another item (cursor unchanged) or a rescale of no source, -1 in mode
// 3 without an identical rescale or at the object limit, and -2 for a
// malformed item (nothing changes).
int Rescale_SizeClip(const RESCALE_LIST* list, uint32_t format, int n);
void Rescale_ToClip(const RESCALE_LIST* list, uint32_t format, uint8_t** cursor, int n);
int Rescale_FromClip(RESCALE_LIST* list, uint32_t format, const uint8_t** cursor,
                     const uint8_t* end, int position, int mode, pui::Wnd* window);

// ---- The edit set of the rescale sheet ----
// Modes 1 new (its source from the scale), 2 edit, 5 copy.
int Rescale_BeginEdit(RESCALE_LIST* list, RPT_EDIT_SET** out, int mode, int scale, int n);
int Rescale_CheckEdit(const RPT_EDIT_SET* set);
int Rescale_CommitEdit(RESCALE_LIST* list, RPT_EDIT_SET** holder);
void Rescale_EndEdit(RPT_EDIT_SET** holder);

// The project's list (its manager slot), or null.
RESCALE_LIST* Rescale_ProjectList();
