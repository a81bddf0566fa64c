// Answer scales: the scale record in memory, answer positions, legends,
// labels, statistical values and encoded answer values. Errors report under
// module 4; every function does nothing while an error is pending.
//
// Kinds (bits 0-3 of the flag word): 1 written, 2 numbers, 3 rating, 4 a
// one-byte kind, 6 checkboxes, 7 dates and times, 8 forced rank. Flag 0x40
// gives a rating, checkbox or rank scale an n/a box.
//
// Answer positions are numbered from 1; the extras follow the ordinary ones:
// rating S + 1 n/a; checkboxes N + 1 n/a, then Other; rank R + 1 n/a. The
// codes Other 0xFFFE / 254, n/a 0xFFFD / 253 and no answer 0xFFFF / 0 name
// the extras everywhere.
#pragma once

#include <cstdint>

#include "questionnaire/calendar.h"
#include "questionnaire/languages.h"
#include "questionnaire/numfmt.h"
#include "util/morvell_util.h"

enum : int {
    SC_WRITTEN = 1,
    SC_NUMBERS = 2,
    SC_RATING = 3,
    SC_ONEBYTE = 4,
    SC_CHECKBOX = 6,
    SC_DATETIME = 7,
    SC_RANK = 8,
};

constexpr uint32_t kScHasNa = 0x40;
constexpr uint32_t kScProtected = 0x20000;
constexpr int16_t kScRatingEmpty = static_cast<int16_t>(0xEFFF);
constexpr int16_t kScRatingNa = 2530;
// Answer areas hold at most 250 boxes plus n/a and Other.
constexpr int kScMaxBoxes = 250;
constexpr int kScMaxPositions = kScMaxBoxes + 2;

// SC_BOXES flags.
constexpr uint32_t kBoxMulti = 0x1;
constexpr uint32_t kBoxOrderMask = 0x6; // 0 unordered, 1 ascending, 2 descending, 3 set values
constexpr uint32_t kBoxFirstBest = 0x8;
constexpr uint32_t kBoxOther = 0x10;
constexpr uint32_t kBoxNoValue = 0x20;

struct SCALE_IMPEXP_MAPS;

#pragma pack(push, 4)
// The checkbox sub-record (32 bytes in files, with 4-byte pointer places).
struct SC_BOXES {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    LANG_LABEL_SET* labels; // string n-1 for box n
    uint8_t* noAnswer;      // bit n-1 set: box n cannot be answered
    float* values;          // set values, one per box (and the Other box)
    uint8_t* legends;       // 4 bytes, then 2 per box
    uint8_t* renumber;      // box renumbering map (not stored)
    uint8_t renumberCount;
    uint8_t otherPosBefore;
    uint16_t reserved;
};

// One scale (96 bytes in files).
struct SCALE_RCD {
    P_MORVELL_UTIL mu;
    uint16_t type; // 0x203
    uint16_t reserved1;
    char* name;
    char* pattern;
    uint32_t flags;
    uint16_t numFmt;
    uint16_t reserved2;
    float numMin;
    float numMax;
    DATETIME_ANS dtMin;
    DATETIME_ANS dtMax;
    DATETIME_FMT dtFmt;
    int16_t rateMin;
    int16_t rateMax;
    uint16_t reserved3;
    LANG_LABEL_SET* endLabels;
    uint32_t rankFlags; // bit 0 first best; bits 6-13 ranks
    LANG_LABEL_SET* rankLabels;
    float* rankValues;
    uint8_t* rankLegends;
    int16_t boxCount;
    uint16_t reserved4;
    SC_BOXES* boxes;
    uint8_t ansSize;
    uint8_t number;
    uint16_t reserved5;
    SCALE_IMPEXP_MAPS* maps;
    char* naLabel;
};
#pragma pack(pop)

// The document's answer-label record: its own Other and n/a labels.
struct SC_ANS_LABELS {
    const char* other;
    const char* na;
};

inline int Scale_Kind(const SCALE_RCD* s) {
    return s ? static_cast<int>(s->flags & 0xF) : 0;
}
// The kinds the scale editor makes and a question tile shows: written,
// numbers, rating, checkboxes, dates and times, forced rank. A tile of a
// question on any other kind (the one-byte kind of older files, an undefined
// one) shows it as a question without a scale.
inline bool Scale_ShowsInTile(const SCALE_RCD* s) {
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
    case SC_NUMBERS:
    case SC_RATING:
    case SC_CHECKBOX:
    case SC_DATETIME:
    case SC_RANK:
        return true;
    }
    return false;
}
inline bool Scale_HasNa(const SCALE_RCD* s) {
    return s && (s->flags & kScHasNa);
}
inline int Scale_RankCount(const SCALE_RCD* s) {
    return static_cast<int>((s->rankFlags >> 6) & 0xFF);
}
inline void Scale_SetRankCount(SCALE_RCD* s, int n) {
    s->rankFlags = (s->rankFlags & ~(0xFFu << 6)) | (static_cast<uint32_t>(n & 0xFF) << 6);
}
bool Scale_HasOther(const SCALE_RCD* s);
bool Scale_IsMulti(const SCALE_RCD* s);
int Scale_BoxOrder(const SCALE_RCD* s);

// Positions and counts.
int Scale_GetBoxCount(const SCALE_RCD* s);
int Scale_GetAnsPosCount(const SCALE_RCD* s);
int Scale_IsOtherPos(const SCALE_RCD* s, int n);
int Scale_IsNaPos(const SCALE_RCD* s, int n);

// Labels.
const char* Scale_GetNaLabel(const SCALE_RCD* s, const SC_ANS_LABELS* doc);
const char* Scale_GetBoxLabel(const SCALE_RCD* s, int n, int slot, const SC_ANS_LABELS* doc);
int Scale_GetPosLabelCode(const SCALE_RCD* s, int previous, int slot, const SC_ANS_LABELS* doc,
                          const char** text);
int Scale_GetPosLabel(const SCALE_RCD* s, int previous, int slot, const SC_ANS_LABELS* doc,
                      const char** text);

// Legends.
uint8_t* Scale_GetLegendBlock(const SCALE_RCD* s);
void Scale_InitLegends(SCALE_RCD* s);
const char* Scale_GetLegend(const SCALE_RCD* s, int n);
void Scale_MakeDefLegend(int n, const char* legends, char* out);
void Scale_MakeNumLegend(char* out, int n, int terminate);
void Scale_GetPosLegend(const SCALE_RCD* s, int n, char* out);

// Statistical values.
float Scale_GetBoxValue(const SCALE_RCD* s, int n);
int Scale_GetStatValueRange(const SCALE_RCD* s, float* low, float* high);

// Answer values.
void Scale_SetAnsSize(SCALE_RCD* s);
void Scale_ClearAnsValue(const SCALE_RCD* s, void* value, int otherText);
int Scale_IsAnsEmpty(const SCALE_RCD* s, const void* value, int otherText);
int Scale_AnsEqual(const SCALE_RCD* s, const void* a, const void* b, int otherText);
int Scale_AnsHasOther(const SCALE_RCD* s, const void* value);
int Scale_AnsIsNa(const SCALE_RCD* s, const void* value);
void Scale_SetAnsOther(const SCALE_RCD* s, void* value, int on);
void Scale_SetAnsNa(const SCALE_RCD* s, void* value, int on);
int Scale_CheckAnsValue(const SCALE_RCD* s, void* value, int repair);
void Scale_InitBoxes(SC_BOXES* boxes);
void Scale_FreeBoxes(SC_BOXES* boxes);

// A written answer value holds a reference to its text; in memory that is a
// pointer (4 zero bytes in files).
const char* Scale_WrittenText(const void* value);
