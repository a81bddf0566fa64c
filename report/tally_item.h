// Item tallies: the rows one figure item shows in the current column of a
// figure calculation, one at a time: its answer rows (label, count, percent,
// cumulative count and percent), then one row per statistic the item asks
// for, lowest statistic bit first.
// The figure item is read, never changed: begin works on its own copy.
//
// Call Tally_BeginItem, then Tally_NextItemRow until it gives -1, reading the
// fields after each call, and Tally_EndItem (also after a failed begin).
// Begin returns a figure problem code (0 none).
#pragma once

#include <cstdint>

#include "report/fig_calc.h"
#include "report/figure.h"
#include "report/tally.h"

struct QGROUP;
struct RESCALE;
struct SCALE_RCD;

constexpr float kTallyItemEmpty = 3.500001e-38f;
constexpr uint16_t kTallyPosNoAnswer = 0xFFFF;
constexpr uint16_t kTallyPosOther = 0xFFFE;
constexpr uint16_t kTallyPosNa = 0xFFFD;
constexpr int kTallyItemRowText = 205;
constexpr int kTallyItemText = 400;

enum : uint16_t {
    TI_BREAKDOWN = 1u << 0,
    TI_TOTAL_BASE = 1u << 1,
    TI_CAN_OTHER = 1u << 2,
    TI_SORT_NONE = 1u << 3,
    TI_LAST_ANSWER = 1u << 4,
    TI_FIRST_ROW = 1u << 5,
    TI_LAST_IN_BLOCK = 1u << 6,
    TI_LAST_ROW = 1u << 7,
};

struct TALLY_ITEM {
    P_MORVELL_UTIL mu;
    FIG_CALC* calc;
    FIG_ITEM* item;
    int32_t figType;
    uint32_t callerWord;
    SCALE_RCD* scale;
    RESCALE* rescale;
    int32_t row;
    int32_t answerRows;
    int32_t statRows;
    int32_t totalRows;
    uint32_t position;
    uint32_t stat;
    uint32_t statParams;
    QGROUP* group;
    int16_t component;
    int16_t componentItem;
    int16_t componentCount;
    uint16_t* componentOrder;
    char rowText[kTallyItemRowText + 1];
    char legend[3];
    char itemText[kTallyItemText + 1];
    uint16_t flags;
    TALLY_ENTRY* rowEntry;
    TALLY_ENTRY* groupEntry;
    uint8_t* tileLabels;
    // In double, as the tally counted them.
    double count;
    double percent;
    double cumCount;
    double cumPercent;
    double base;
    double countTotal;
    // The figure item as the tally reads it: a byte copy whose binning and
    // sort code begin normalises, so the figure itself never changes here
    // (item points at it; its label stays the figure's).
    FIG_ITEM work;
};

int Tally_BeginItem(TALLY_ITEM* item, int figType, FIG_ITEM* figItem, FIG_CALC* calc,
                    uint8_t* tileLabels, uint32_t callerWord, int reportFreqProblems);
// 0 when a row was made, -1 after the last row. With skipTexts the row's
// texts and legend are not made.
int Tally_NextItemRow(TALLY_ITEM* item, int legendPrefix, int skipTexts);
// Makes n rows (0 to total rows - 1, else 0xD011), the texts only for the
// last; stops at the first non-zero result and gives it.
int Tally_SkipItemRows(TALLY_ITEM* item, int n);
// Skips n - 1 rows (n above 0) and makes the next one with its texts.
int Tally_GotoItemRow(TALLY_ITEM* item, int n, int legendPrefix);
void Tally_EndItem(TALLY_ITEM* item);

// Breakdown set-up (part of begin): the whole group's entry and, when the
// figure item sorts its components by a statistic, the component order.
int Tally_BeginBreakdown(TALLY_ITEM* item);
// 1 for a breakdown of means or medians whose rescale or scale runs best
// first (renderers then reverse the axis); else 0.
int Tally_IsItemBestFirst(const TALLY_ITEM* item);
inline int Tally_ItemReversed(const TALLY_ITEM* item) {
    return Tally_IsItemBestFirst(item);
}
// Whether mean or median values of a rescale, else of a scale, run best
// first.
int Tally_RunsBestFirst(const RESCALE* rescale, const SCALE_RCD* scale);

// A statistic and what it belongs to (a group item or a column), sorted
// with the empty value last either way; equal values keep their order.
struct TALLY_STAT_PAIR {
    double value;
    int16_t index;
    int16_t spare;
};
int Tally_CmpStatAsc(const void* a, const void* b);
int Tally_CmpStatDesc(const void* a, const void* b);
void Tally_SortStatPairs(TALLY_STAT_PAIR* pairs, int n, int ascending);

inline int Tally_SkipRows(TALLY_ITEM* item, int n) {
    return Tally_SkipItemRows(item, n);
}
inline int Tally_SeekItemRow(TALLY_ITEM* item, int n, int legendPrefix) {
    return Tally_GotoItemRow(item, n, legendPrefix);
}
