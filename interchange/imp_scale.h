// Imported scale definitions: the scale part of an imported question or grid
// column (an Answers summary, a full definition or nothing) read into an
// IMPORTED_SCALE record. Equal records of one import are shared, so a scale
// used by many questions is matched once. The scale matchup dialog finds the
// project scales that match a record, describes it, makes a new scale from
// it and applies the user's choices to the imported questions and grids.
//
// Tri-state fields hold 0 not stated, 1 absent, 2 present: a flag is stated
// only when one of the 26 flag markers occurs anywhere after the root start
// tag of the file.
//
// Errors report under module 0x69: QImp_ParseScaleRef 0x6984,
// QImp_ParseScaleElement 0x6998, QImp_ParseLabels 0x6994, ImpScale_Init
// 0x6981, ImpScale_Free 0x6983, ImpScale_Equal 0x6991, ImpScale_FindMatches
// 0x6990, ImpScale_Matches 0x698F, ImpScale_Describe 0x6992,
// ImpScale_MakeScale 0x6996, QImp_ApplyQstScale 0x6993, QImp_ApplyGridScales
// 0x699A. A choice that does not fit its item reports 0xD005 and changes
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "questionnaire/calendar.h"
#include "util/morvell_util.h"

struct QSTNR_IMPORT;
struct SCALE_RCD;
struct DOCUMENT;
namespace pui {
class Wnd;
}

enum : int32_t { IMPSC_UNSTATED = 0, IMPSC_ABSENT = 1, IMPSC_PRESENT = 2 };
constexpr int kImpScaleNoBound = 999;
constexpr int kImpScaleDescribeMax = 5000;

#pragma pack(push, 4)
struct IMPORTED_SCALE {
    P_MORVELL_UTIL mu;
    char* description; // text of an Answers element
    char* name;
    int32_t kind; // 0 none, else the SCALE_RCD kind
    int32_t labelCount;
    char** labels; // null entries for empty labels
    int32_t multi, na;
    int32_t boxOrder; // -1 not stated, 0 unordered, 1 ascending, 2 descending, 3 set
    uint8_t* headingBits;
    float* values;        // no value: Scale_NoValue()
    int32_t legends;      // 0 not stated, 1 given, 2 automatic
    uint8_t* legendBlock; // labelCount * 2 + 4 bytes: the two special pairs, then one per label
    int32_t other;
    int32_t bestEnd;          // 0 not stated, 1 high best, 2 low best
    int32_t rateMin, rateMax; // kImpScaleNoBound when not given
    int32_t allLevels, skips, ties, shortCountable, disguised;
    int32_t filter; // -1 not stated, 0 none, 1 e-mail, 2 PIN4, 3 PIN5, 4 ZIP/postal
    DATETIME_FMT* dtFmt;
    DATETIME_ANS* dtMin;
    DATETIME_ANS* dtMax;
    uint16_t* numFmt;
    float* numMin;
    float* numMax;
    char* pattern;
};
#pragma pack(pop)

void ImpScale_Init(QSTNR_IMPORT* imp, IMPORTED_SCALE* s);
void ImpScale_Free(QSTNR_IMPORT* imp, IMPORTED_SCALE* s);

// Reads a scale part (a question's or column's children; null or empty for
// none) into a record of the import: 1 and its index, 0 when refused. In a
// translation file the part is applied to project scale expected instead
// (index -1).
int QImp_ParseScaleRef(QSTNR_IMPORT* imp, const char* part, int expected, int* index);
int QImp_ParseScaleElement(QSTNR_IMPORT* imp, IMPORTED_SCALE* s, const char* name, const char* text,
                           const char* children);
int QImp_ParseLabels(QSTNR_IMPORT* imp, IMPORTED_SCALE* s, const char* children);

// 1 when record a (new) defines the same scale as b (earlier).
int ImpScale_Equal(const IMPORTED_SCALE* a, const IMPORTED_SCALE* b);
// 1 when project scale n matches the record (labels in the slot).
int ImpScale_Matches(const IMPORTED_SCALE* s, const DOCUMENT* doc, int slot, int n);
// The number of matching project scales; bits (optional, (scale count + 8) /
// 8 bytes) gets bit n for each; *single the match when exactly one, else 0.
int ImpScale_FindMatches(const IMPORTED_SCALE* s, const DOCUMENT* doc, int slot, uint8_t* bits,
                         int* single);
// The record described for the matchup dialog (at most 5000 characters).
std::string ImpScale_DescribeText(const IMPORTED_SCALE* s);
void ImpScale_Describe(const IMPORTED_SCALE* s, pui::Wnd* window);
// Fills scale (reset first) from the record.
void ImpScale_MakeScale(const IMPORTED_SCALE* s, SCALE_RCD* scale);
// Puts the record's labels into slot 0 of the scale's label set (end
// labels, box labels or rank labels); the other slots keep theirs.
void ImpScale_SetLabels(const IMPORTED_SCALE* s, SCALE_RCD* scale);
// The two legend characters of position n of a legend block (static buffer).
const char* Scale_LegendPair(const uint8_t* block, int n);

// Gives imported question item its chosen scale, or (kQImpTextTileChoice)
// turns it into an in-line text tile; 0 leaves it.
void QImp_ApplyQstScale(QSTNR_IMPORT* imp, int item, int choice);
// Gives each column of imported grid item the chosen scale (count numbers).
void QImp_ApplyGridScales(QSTNR_IMPORT* imp, int item, const int* choices, int count);
