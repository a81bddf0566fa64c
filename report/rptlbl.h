// Report labels: the project's own texts of the 42 labels that report tables
// and charts print (the frequency columns, totals, statistics, special
// answers, chi-squared results, error bars and notes), the lookup of a
// label's text and of a statistic's label, the project-file section and the
// copy for undo. A label without a text of its own shows the built-in one
// (string-table entry 11619 + n); a new project takes the user's own
// defaults (settings section "Report", keys "RptLbl%d"). A text holding '|'
// is footnoted: the part before the first '|' shows in the table with the
// mark '*', the part after it is the note printed below.
//
// RPT_LABEL_SET, 12 bytes in files: 0 utility, 4 reserved, 8 the texts (a
// PACKEDSTR of exactly 42 strings, string n - 1 the text of label n; none
// when the project has no texts of its own).
#pragma once

#include <cstdint>

#include "util/morvell_util.h"
#include "util/packedstr.h"

class TILE_RCDIO;

constexpr int kRptLblCount = 42;
constexpr int kRptLblMax = 200;
// A text buffer of the lookups: 200 characters, the mark and the zero.
constexpr int kRptLblTextSize = kRptLblMax + 2;
constexpr int kRptLblStringBase = 11619;
constexpr int kRptLblSetSize = 12;

#pragma pack(push, 4)
struct RPT_LABEL_SET {
    P_MORVELL_UTIL mu;
    uint32_t reserved;
    PACKEDSTR* texts;
};
#pragma pack(pop)

// With empty 0 the set takes the user's own defaults; with 1 it has no
// texts.
int RptLbl_NewSet(RPT_LABEL_SET** out, int empty);
void RptLbl_FreeSet(RPT_LABEL_SET** holder);
int RptLbl_CopySet(const RPT_LABEL_SET* set, RPT_LABEL_SET** out);
// Label n's built-in text and the user's default (either out may be null;
// each holds kRptLblMax + 1), trimmed of surrounding blanks; with plain the
// formatting codes are taken out.
int RptLbl_LoadDefault(const P_MORVELL_UTIL* mu, int n, char* builtIn, char* user, int plain);
// Part 0 the whole text, 1 the shown part with '*' after it, 2 the note.
// A footnoted label goes into the 8-byte note list when one is given: 50
// when the list is full (the text is delivered all the same).
int RptLbl_GetText(const RPT_LABEL_SET* set, int n, char* out, int part, uint8_t* notes);
// The label of a statistic bit, the top and bottom box counts in bits 0-3
// and 4-7 of boxCounts; an empty text for a bit without a label.
int RptLbl_GetStatText(const RPT_LABEL_SET* set, uint32_t stat, int boxCounts, char* out, int part,
                       uint8_t* notes);

// Labels 24 ("Rated %d"), 33 and 34 ("Top %d Boxes", "Bottom %d Boxes")
// take a whole number, 26 and 27 ("Yes at %.1f%%", "Under %.0f%%") a
// percentage. Their texts come from project files and the user's settings,
// so every user formats them only here: a text holding anything but one
// conversion of its label's kind (%d, or %f with an optional precision)
// besides "%%" is replaced by the label's built-in text of that part.
// Other labels' texts are copied as they are. out holds size bytes.
void RptLbl_FormatValue(int n, int part, const char* text, double value, char* out, int size);
// Whether the text may serve as label n's format.
bool RptLbl_IsSoundFormat(int n, const char* text);

int RptLbl_WriteSet(const RPT_LABEL_SET* set, TILE_RCDIO& io);
int RptLbl_ReadSet(TILE_RCDIO& io, RPT_LABEL_SET** out);
// Files of revision 2900 and older: 40 texts.
int RptLbl_ReadOldSet(TILE_RCDIO& io, RPT_LABEL_SET** out);

RPT_LABEL_SET* RptLbl_ProjectSet();
