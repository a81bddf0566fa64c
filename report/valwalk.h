// Value walks: the answers of one item (a question, through an optional
// rescale and its binning settings) turned into numbered outputs, form by
// form. Set up once (the input positions, how they map to outputs: natural
// order with hidden boxes dropped and the Other and n/a outputs last, or by
// frequency from the item's own tally entry: sorted, the biggest n, a
// minimum count, the cut to 250), then loaded with each form and asked for
// the outputs it falls into.
//
// Outputs 1 to m are the numbered positions; then the Other output when
// flag bit 0 is set; then the n/a output, last, when flag bit 1 is set.
//
// A pair walk drives the column and layer walks of a tally key together and
// gives their combinations.
//
// Tallying reads a saved project's own answers: set-up refuses (0xD011)
// while the structure has unsaved changes, when the answers come from
// another source than the project's answer database, or when there is none.
#pragma once

#include <cstdint>

#include "questionnaire/calendar.h"
#include "report/tally.h"

struct ANS_VALUE_LIST;
struct RESCALE;
struct SCALE_RCD;
struct QGROUP;
struct QGROUP_SHARE;

enum : uint16_t {
    VW_OTHER_OUTPUT = 1u << 0,
    VW_NA_OUTPUT = 1u << 1,
    VW_OTHER_BOX = 1u << 2,
    VW_NA_BOX = 1u << 3,
    VW_MULTI = 1u << 4,
    VW_NO_ANSWER_MAPPED = 1u << 6,
    VW_GROUP_SHARES = 1u << 7,
    VW_KEEP_ALL = 1u << 8,
};

// Map codes of the position and written maps.
constexpr int32_t kVwDropped = -1;
constexpr int32_t kVwToOther = -2;
constexpr int32_t kVwToNa = -3;

constexpr int kVwOutputBits = 65536;
constexpr int kVwCut = 250;

#pragma pack(push, 4)
struct VAL_WALK {
    P_MORVELL_UTIL util;
    int32_t coded;         // single coded answer (253 n/a, 254 Other) or a written answer's place
    float number;          // the loaded number answer
    DATETIME_ANS dateTime; // the loaded date/time answer
    float value;           // statistical value of the output last given
    int32_t writOutput;    // output of the loaded written Other answer
    int32_t state;         // -2 when the loaded form has no usable answer
    int32_t lastOutput;
    ITEM_REF item;
    BIN_SORT bins; // bin width, biggest count, option word (bit 0, bits 1-15 minimum count)
    int doc;
    int16_t question;
    SCALE_RCD* scale;
    int16_t scaleKind;
    ANS_VALUE_LIST* ansList;
    QGROUP* group;
    float groupScore;          // the loaded form's score or mean (empty when none)
    int16_t groupOutput;       // the loaded form's output bin; 999 with shares
    int16_t shareCursor;       // the share slot last given
    QGROUP_SHARE* groupShares; // kind 1: one (output, share) per output
    QGROUP_SHARE* scoreShares; // kind 1: the group's own shares of the form
    int16_t rescaleNum;
    RESCALE* rescale;
    uint16_t binCount;
    PACKEDSTR* binLabels;
    int32_t* binStarts; // sized block: float bits for number bins, day numbers or tenths
    // Counted in 32 bits: a number question can have as many different
    // answers as forms.
    int32_t outputs;
    uint16_t flags;
    int32_t inputs;
    int32_t writCount;
    int32_t* posMap;  // one code per input position; null: every position its own output
    int32_t* writMap; // one code per extra written answer
    int32_t* outMap;  // a rescale's outputs in frequency order (codes as above); null: as they are
    TALLY_SEL sel;
    // The question's cells straight in the database's view, when its stored
    // answers are its own and fit its scale (null: read through the answer
    // access).
    const uint8_t* cells;
    int32_t cellWidth;
    int32_t cellForms;
    // The loaded form's outputs, one bit each (at least kVwOutputBits, one
    // for every output), for walks that give several outputs a form; null
    // for single-answer walks.
    uint8_t* outBits;
    int32_t bitsSet; // outputs set in outBits for the loaded form
};

struct PAIR_WALK {
    P_MORVELL_UTIL util;
    uint16_t flags; // bit 0 the column walk, bit 1 the layer walk
    uint16_t* colOut;
    float* colShare;
    uint16_t* layerOut;
    float* layerShare;
    int32_t colAt;
    int32_t layerAt;
    VAL_WALK col;
    VAL_WALK layer;
};
#pragma pack(pop)

inline int ValWalk_MinCount(const BIN_SORT& b) {
    return b.binFlags >> 1;
}

int ValWalk_Begin(VAL_WALK* w, const ITEM_REF* item, int rescale, int keepAll, const BIN_SORT* bins,
                  int selNumber, int doc);
int ValWalk_Init(VAL_WALK* w, const ITEM_REF* item, int rescale, int keepAll, const BIN_SORT* bins,
                 TALLY_SEL sel, int doc);
void ValWalk_End(VAL_WALK* w);
int ValWalk_Dup(const VAL_WALK* w, VAL_WALK** out);
int ValWalk_LoadForm(VAL_WALK* w, int form);
// The next output of the loaded form (0 ends, -1 the form has no answer).
int ValWalk_Next(VAL_WALK* w, int* output, float* share);
int ValWalk_PosOutput(const VAL_WALK* w, int position);
int ValWalk_WritOutput(const VAL_WALK* w, int written);
int ValWalk_CountOutputs(const VAL_WALK* w);
int ValWalk_IsPositional(const VAL_WALK* w);
float ValWalk_GetNumber(VAL_WALK* w, int form, int* empty);
int ValWalk_FormHasOutput(int* result, int form, int a, VAL_WALK* w, int b, VAL_WALK* w2);
// Builds the output map of a set-up walk (part of ValWalk_Init).
int ValWalk_MapOutputs(VAL_WALK* w);

int PairWalk_New(PAIR_WALK** out, const TALLY_KEY* key, int doc);
int PairWalk_LoadForm(PAIR_WALK* p, int form);
// 1 while a combination is given.
int PairWalk_Next(PAIR_WALK* p, int* col, int* layer, float* share);
void PairWalk_Reset(PAIR_WALK* p);
void PairWalk_Free(PAIR_WALK** holder);

// ---- automatic bins (report/autobin.cpp) ----
int ValWalk_AutoBin(VAL_WALK* w);
int ValWalk_MakeNumBins(float width, uint16_t numFmt, float min, float max, int* count,
                        int32_t** starts, PACKEDSTR** labels);
int ValWalk_MakeDateBins(int code, const DATETIME_FMT* fmt, const DATETIME_ANS* min,
                         const DATETIME_ANS* max, int* count, int32_t** starts, PACKEDSTR** labels,
                         int32_t* end);
void ValWalk_NumBinLabel(float width, int count, const int32_t* starts, uint16_t numFmt, int i,
                         char* out);
void ValWalk_DateBinLabel(int code, int count, const int32_t* starts, const DATETIME_FMT* fmt,
                          int i, char* out);
void ValWalk_FmtDateBin(int code, const DATETIME_FMT* fmt, const DATETIME_ANS* v, int first,
                        char* out);
// The whole number a date/time answer bins by: the day number for date
// codes, else elapsed or time-of-day tenths.
int32_t ValWalk_DateBinNumber(int code, const DATETIME_FMT* fmt, const DATETIME_ANS* v);
// The bin of a value: the number of bin starts not above it.
int ValWalk_BinOf(const VAL_WALK* w, int32_t bits);
