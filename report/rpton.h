// Report On: the settings of a report document that compute it for a part of
// the forms (its filter) or once for each step of a repeat (the answer
// choices of one question, or the columns of one banner), and the run state
// of the step being shown.
//
// REPORT_ON lives in one sized heap block owned by the report settings. Its
// stored form is one SHOA block of 48 bytes (little-endian):
//   0 u32 utility (written 0), 4 i16 document (ignored when read), 6 i16
//   filter, 8 i16 question, 10 i16 rescale, 12 f32 bin value, 16 i16 sort
//   code, 18 u16 bin flags, 20 i16 banner, 22 u16 flags, 24 i16 current step
//   (written 0, read as 0), 26 i16 step count, 28 reserved u32 and four run
//   state pointers (written 0, ignored when read).
// Files of revision 2900 and older hold at least 9 bytes: i16 filter, i16
// question, i16 rescale, i16 banner, and a byte of flag bits 0-6.
//
// Flags: bit 0 filter scope (set: "Report-On Selections Only"), 1 repeat on
// the question, 2 repeat on the banner, 3 repeat scope, 4 page numbers
// restart in each report document, 5 "Print Empty Steps", 6 "Show Overall",
// 7 being prepared by RptOn_Begin (the record then counts as absent).
//
// Scopes: every tally of the report carries the step word as its selection C
// (scope 0, "Whole Report"); a figure or banner item whose form select is -1
// carries it as selection A (scope 1, "Report-On Selections Only"). The filter
// and the repeat act on a selection only when their scope bit equals the
// selection's scope.
#pragma once

#include <cstdint>

#include "report/fig_items.h"
#include "report/tally.h"
#include "util/morvell_util.h"

class TILE_RCDIO;
struct BANNER;
struct DOCUMENT;
struct FIG_CALC;
struct VAL_WALK;

constexpr int kRptOnStoredSize = 48;
constexpr int kRptOnOldMinSize = 9;
constexpr int kRptOnOldRevision = 2900;

enum : uint16_t {
    RPTON_FILTER_SCOPE = 1u << 0,
    RPTON_REPEAT_QST = 1u << 1,
    RPTON_REPEAT_BANNER = 1u << 2,
    RPTON_REPEAT_SCOPE = 1u << 3,
    RPTON_RENUMBER_PAGES = 1u << 4,
    RPTON_PRINT_EMPTY = 1u << 5,
    RPTON_OVERALL = 1u << 6,
    RPTON_PREPARING = 1u << 7,
    RPTON_KEPT = 0x3FF, // bits 0-9
};

#pragma pack(push, 4)
struct REPORT_ON {
    P_MORVELL_UTIL mu;
    int16_t doc;
    int16_t filter;
    int16_t question;
    int16_t rescale;
    BIN_SORT bins;
    int16_t banner;
    uint16_t flags;
    int16_t curStep;
    int16_t stepCount;
    // ---- run state (never stored) ----
    uint32_t reserved;
    BANNER* stepBanner; // the private banner of a question repeat (owned)
    FIG_CALC* calc;     // the step calculation (owned)
    VAL_WALK* walk1;    // the current step item's first part (owned)
    VAL_WALK* walk2;    // its second part (owned)
    int16_t problem;    // what the last RptOn_Begin of the report gave (0 none)
};
#pragma pack(pop)

// ---- the stored image ----
void RptOn_Encode(const REPORT_ON& r, uint8_t out[kRptOnStoredSize]);
// Settings only: the utility, the document and the run state are left.
void RptOn_Decode(const uint8_t in[kRptOnStoredSize], REPORT_ON& r);

// ---- the record ----
int RptOn_New(REPORT_ON** holder, int doc);
void RptOn_Free(REPORT_ON** holder);
void RptOn_ClearRun(REPORT_ON* r);
int RptOn_Copy(const REPORT_ON* src, REPORT_ON** holder, int withRun);
int RptOn_Write(const REPORT_ON* r, TILE_RCDIO& io, uint32_t* checksum);
// A block that is not exactly 48 bytes (at least 9 in the old form) is 3.
int RptOn_Read(TILE_RCDIO& io, REPORT_ON** holder, int doc, uint32_t* checksum);
int RptOn_Renumber(REPORT_ON* r, uint32_t kind, int from, int to, int* changed);
int RptOn_RefersToItem(const REPORT_ON* r, uint32_t kind, int n);
int RptOn_IsEqual(const REPORT_ON* a, const REPORT_ON* b);
// After an edit of something the settings refer to: current step -1, step
// count 0 (the next RptOn_Begin brings the step into range).
void RptOn_Reset(REPORT_ON* r);
// Whether the record has a filter or a repeat bit (with its question or
// banner).
int RptOn_HasSettings(const REPORT_ON* r);

// ---- the run ----
int RptOn_Begin(REPORT_ON* r);
void RptOn_End(REPORT_ON* r);
int RptOn_FindFirstForm(REPORT_ON* r);
int RptOn_TestForm(REPORT_ON* r, int form, int scope);
TALLY_SEL RptOn_GetStepSel(const REPORT_ON* r);
int RptOn_GetFormSel(const REPORT_ON* r, TALLY_SEL word, int scope, int slot);
int RptOn_UsesWeights(const REPORT_ON* r);
int RptOn_SetLabels(REPORT_ON* r);
// Makes the edited settings the report's own; its step window is the
// caller's to show or hide after it.
int RptOn_Apply(DOCUMENT* d, const REPORT_ON* edited);

// The bracket of a report's layout: prepares the report's current step and
// keeps the problem in the record, or does nothing while the answers cannot
// be tallied (the project's structure changed since its save, or the answers
// are not the project's own); and its end.
void RptOn_BeginLayout(DOCUMENT* d);
void RptOn_EndLayout(DOCUMENT* d);

// The record of report document n while it is not being prepared, or null.
REPORT_ON* RptOn_OfDoc(int doc);
REPORT_ON* RptOn_OfDocument(const DOCUMENT* d);
// Whether report d's step window is wanted (its record has settings).
bool RptOn_InUse(const DOCUMENT* d);

// Other pieces' names for the same operations.
inline int RptOn_OnRenumber(REPORT_ON* r, uint32_t kind, int from, int to, int* changed) {
    return RptOn_Renumber(r, kind, from, to, changed);
}
inline int RptOn_UsesItem(const REPORT_ON* r, uint32_t kind, int n) {
    return RptOn_RefersToItem(r, kind, n);
}
inline int RptOn_FillVarLabels(REPORT_ON* r) {
    return RptOn_SetLabels(r);
}
inline int RptOn_IsWeighted(const REPORT_ON* r) {
    return RptOn_UsesWeights(r);
}
inline TALLY_SEL RptOn_GetStepTest(const REPORT_ON* r) {
    return RptOn_GetStepSel(r);
}
