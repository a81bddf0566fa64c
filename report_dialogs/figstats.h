// The statistic choices of the figure sheet's pages: which statistics a
// figure reports for its item. A page edits a statistics block, a copy of
// the figure item it is for (FIG_ITEM, without its label), and writes it
// back when it is left. Table-like figures tick any number of statistics
// (the check boxes); charts choose one (the radio buttons), a bar graph
// with a range drawn around the value; top and bottom boxes take a count
// of 1 to 15 boxes from their combos.
//
// The functions work on the controls of the page they are given, by the
// ids below; a control the page lacks is left alone.
#pragma once

#include "app/item_output.h"
#include "platform/ui/ui.h"
#include "report/figure.h"

#include <cstdint>

namespace figstat {
// Statistic bits (those of Tally_GetAvailStats).
enum : uint32_t {
    kReplies = 0x1,
    kForms = 0x2,
    kSum = 0x10,
    kMean = 0x20,
    kMedian = 0x40,
    kStdDev = 0x80,
    kMin = 0x100,
    kMax = 0x200,
    kTopBox = 0x800,
    kBottomBox = 0x1000,
    kTwoStdDev = 0x2000,
    kMeanErr68 = 0x4000,
    kFreqErr68 = 0x8000,
    kMeanErr95 = 0x10000,
    kFreqErr95 = 0x20000,
    kPercent = 0x40000,
    kCounts = 0x80000,
    kCumPercent = 0x100000,
    kCumCounts = 0x200000,
    kChiSq = 0x1000000,
    // What a single choice may be: bits 4-9 and 11-21.
    kChoosable = 0x3FFBF0,
    kFrequencies = kPercent | kCounts | kCumPercent | kCumCounts,
    // The ranges a bar graph draws around its value: on the frequency of
    // boxes, and on a mean.
    kBoxRanges = kFreqErr68 | kFreqErr95,
    kMeanRanges = kMeanErr68 | kMeanErr95 | kStdDev | kTwoStdDev,
};

// Controls.
enum : int {
    // check boxes (dialogs 1242 and 1253)
    kChkReplies = 3361,
    kChkForms = 3359,
    kChkSum = 3367,
    kChkMean = 2398,
    kChkMedian = 3351,
    kChkStdDev = 3436,
    kChkMin = 3363,
    kChkMax = 3365,
    kChkTop = 3370,
    kChkTopCombo = 3372,
    kChkBottom = 3375,
    kChkBottomCombo = 3377,
    kChkTwoStdDev = 3356,
    kChkMeanErr68 = 3384,
    kChkFreqErr68 = 3379,
    kChkMeanErr95 = 3386,
    kChkFreqErr95 = 3381,
    kChkPercent = 2380,
    kChkCounts = 3434,
    kChkCumPercent = 3435,
    kChkChiSq = 2400,
    kTextFreqErr = 3468, // "Confidence Interval on Frequencies at "
    kTextMeanErr = 3440, // "Standard Error of Mean at"
    // radio buttons (dialogs 1253 and 1254)
    kRadPercent = 4325,
    kRadMean = 2399,
    kRadMedian = 3352,
    kRadStdDev = 4324,
    kRadTwoStdDev = 3357,
    kRadMin = 3364,
    kRadMax = 3366,
    kRadSum = 3368,
    kRadTop = 3371,
    kRadTopCombo = 3373,
    kRadBottom = 3376,
    kRadBottomCombo = 3378,
    // the line graph's frequency radio buttons
    kRadLinePercents = 4321,
    kRadLineCounts = 4320,
    kRadLineCumPercents = 4323,
    kRadLineCumCounts = 4322,
    // "Range around value"
    kRangeGroup = 3989,
    kRangeBoxNone = 3990,
    kRangeFreq68 = 3938,
    kRangeFreq95 = 3937,
    kRangeMeanNone = 3991,
    kRangeMeanErr68 = 3939,
    kRangeMeanErr95 = 3940,
    kRangeStdDev = 3941,
    kRangeTwoStdDev = 3942,
    // "With No Answers" and the sort controls
    kNoAnswers = 3419,
    kSortLabel = 3433,
    kSortCombo = 3420,
    kSortCountLabel = 3478,
    kSortCount = 3479,
    kSortOthersLabel = 3480,
};

// The binning and sort words of a block as the binning controls edit them.
ITEM_OUTPUT OutputOf(const BIN_SORT& b);
void TakeOutput(BIN_SORT& b, const ITEM_OUTPUT& o);

// The most boxes a count may name: the counts are 4-bit fields.
constexpr int kMaxBoxes = 15;
// The box counts of a selection (0 counts as 1).
int TopBoxes(const STAT_SEL& s);
int BottomBoxes(const STAT_SEL& s);
void SetTopBoxes(STAT_SEL& s, int n);    // n masked to 4 bits
void SetBottomBoxes(STAT_SEL& s, int n); // n masked to 4 bits

// The statistics block of item n: stub item n (1 to the stub count) of a
// figure with a stub list, else the figure's own item, or the question
// group its own banner uses as crosstab (*groupXtab becomes 1). Its
// statistic bits are narrowed to what the item can have; answers those
// (0 when n names no stub item), Replies and Forms always among them.
uint32_t LoadItem(const FIGURE* fig, int n, FIG_ITEM* block, int* groupXtab);
// Writes the block's binning and sort words, statistics and "With No
// Answers" back where LoadItem took them (with all, into every stub item).
void StoreItem(FIGURE* fig, int n, const FIG_ITEM* block, int groupXtab, int all);

// The sort controls of the block's item: *sortCtx receives whether the
// sort counts may be used. ReadSort takes the lump count (false after its
// message); TakeSortChoice the combo's new choice.
void FillSort(pui::Dialog* page, const FIGURE* fig, const FIG_ITEM* block, int* sortCtx);
bool ReadSort(pui::Dialog* page, FIG_ITEM* block);
void TakeSortChoice(pui::Dialog* page, FIG_ITEM* block, int sortCtx);

// The check boxes of table-like figures. *sortCtx receives whether the sort
// counts may be used (for Dlg_OnSortChoice).
void ShowChecks(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, uint32_t avail,
                int* sortCtx);
// 0 (after its message) when the sort count cannot be read.
int ReadChecks(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, uint32_t avail);

// The single choice of charts, on sel (the block's own, or the bar portion
// of a Table + Bar figure). full is set when the page becomes active; a
// click on a choice refreshes without it.
void ShowChoice(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, uint32_t avail, int full,
                STAT_SEL* sel, int* sortCtx);
int ReadChoice(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, STAT_SEL* sel);
// Ticks the statistic radio button id and clears the others (the box
// buttons' combos part them from the rest of their group).
void TickChoice(pui::Dialog* page, int id);
// A range button of a bar graph: its bits of the statistic bits.
void OnRange(STAT_SEL* sel, int button);

// A top or bottom box control clicked: a check box (otherCombo 0) or a
// radio button of a single choice.
void OnBoxCheck(pui::Dialog* page, bool top, int button, int combo, int otherCombo, STAT_SEL* sel);
} // namespace figstat

// Fills the two box-count combos ("Top Box", "Top 2 Boxes" .. "Top 15
// Boxes" and the same for the bottom) and selects the counts of sel.
void Fig_FillBoxCombos(pui::Dialog* page, const STAT_SEL* sel, int topCombo, int bottomCombo);
