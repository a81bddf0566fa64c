// Question group breakdowns: the components of a compare-groups figure. The
// figure's rows are the items of a question group; for each of them the
// breakdown gives one statistic (mean, median, top or bottom boxes) and
// the count of forms behind it in every compared group, each under its form
// select.
//
// Begin checks that the compared groups can be set side by side component
// by component and makes the component labels; step until -1, reading the
// label, statistics and form counts after each step; end on every path.
// Problems of the figure are figure problem codes; a record comparing more
// than eight groups is problem 73.
#pragma once

#include <cstdint>

#include "report/figure.h"
#include "util/arrays.h"

struct DOCUMENT;
struct QGROUP;

constexpr int kGroupBdMax = 8;
constexpr int kGroupBdLabel = 200;

enum : uint32_t {
    GBD_LEGEND_PREFIX = 1u << 0,
    GBD_TWO_LABELS = 1u << 1, // two groups whose item labels differ: "a vs b"
};

struct GROUP_BREAKDOWN {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    FIG_CMPGRP* cmp;
    QGROUP* group;
    DOCUMENT* doc;
    uint8_t* tileLabels;
    int32_t component;
    int32_t componentCount;
    // In double, as the tallies give them.
    double stats[kGroupBdMax];
    double counts[kGroupBdMax];
    char label[kGroupBdLabel + 1];
    char statLabel[kGroupBdLabel + 1];
};

// labels, when given, receives the component labels (a list of 200-byte
// texts, one per component: legends with useLegends, else labels); it is
// made or resized here and belongs to the caller.
int Tally_BeginGroupBreakdown(GROUP_BREAKDOWN* bd, FIG_CMPGRP* cmp, VARARRAY1** labels,
                              int legendPrefix, int useLegends, DOCUMENT* doc, uint8_t* tileLabels);
// 0 with the next component ready, -1 after the last, or a problem code.
int Tally_NextGroupComponent(GROUP_BREAKDOWN* bd);
int Tally_EndGroupBreakdown();
// 1 when compared group n (0-based) shows a mean or median of a rescale or
// scale that runs best first (its axis is drawn reversed).
int Tally_GroupEntryReversed(const GROUP_BREAKDOWN* bd, int n);
