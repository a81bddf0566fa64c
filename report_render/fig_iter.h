// The step iterator over a figure calculation: in column mode one step per
// crosstab column (an answer of the crosstab question, a banner column, or
// the one whole-group column), in row mode one step per row of the figure's
// items (answer rows, the item's total row, statistic rows), each step with
// up to 8 nested heading levels (level 0 the step's own label, higher
// levels the labels spanning several steps).
//
// Begin, step with FigIter_Next until -1, rewind or seek for another pass,
// and end (also after a failed begin). A level's label starts at the current
// step when its remaining count equals its span.
#pragma once

#include <cstdint>

#include "report/fig_calc.h"
#include "report/tally_item.h"

struct FIGURE;
struct TILE_REF;
struct PRINTPAINT;

constexpr int kFigIterLevels = 8;
constexpr int kFigIterText = 2 * kTallyItemText + 4;

enum : uint16_t {
    FIGITER_ROWS = 1u << 0,
    FIGITER_TOTAL = 1u << 1,
    FIGITER_FREQ = 1u << 2,
    FIGITER_NEW_ITEM = 1u << 3,
    FIGITER_XTAB = 1u << 4,
    FIGITER_GROUP_STATS = 1u << 5,
    FIGITER_ITEMS = 1u << 6, // row mode: one step per item (statistics as columns)
};

struct FIG_ITER {
    MORVELL_UTIL* mu;
    FIGURE* fig;
    TILE_REF* tile;
    PRINTPAINT* painter;
    int16_t countDec, pctDec, statDec;
    FIG_CALC* calc;
    char text[kFigIterText + 1];
    int16_t itemCount;
    int16_t itemIndex; // row mode: 1-based number of the current item, 0 none
    FIG_ITEM* item;
    TALLY_ITEM tally;
    bool tallyOpen;
    bool totalNext; // the item's total row comes next
    uint16_t flags;
    uint8_t rowKinds; // bit 0 percent, 1 count, 2 cumulative percent
    int16_t rowKindCount;
    int16_t step;
    int16_t lastStep;
    uint8_t present;
    uint8_t everPresent;
    int16_t spans[kFigIterLevels];
    int16_t remaining[kFigIterLevels];
    // Row mode: the current row's values and statistic (0 for a frequency or
    // total row), and what the item shows.
    double count, percent, cumPercent, base;
    uint32_t stat;
    int16_t itemRows; // rows of the current item, its total rows included
};

// mode bit 0: row mode; bit 1 with it: one step per item, whose tally is
// begun and not walked. 0 or a tallying problem.
int FigIter_Begin(FIG_ITER* it, FIGURE* fig, TILE_REF* tile, PRINTPAINT* painter, FIG_CALC* calc,
                  int mode);
int FigIter_Rewind(FIG_ITER* it);
int FigIter_Seek(FIG_ITER* it, int n);
// 0 with a step ready, -1 after the last, or a problem code.
int FigIter_Next(FIG_ITER* it);
void FigIter_End(FIG_ITER* it);
// The next present level after from (before it when backwards; from -1 or 8
// to start), -1 when none; without any only levels whose label starts here.
int FigIter_NextLevel(const FIG_ITER* it, int from, int any, int backwards);
// The label of a level at the current step (the iterator's buffer), null when
// the level has none; withValues adds the column's total in column mode.
const char* FigIter_LevelText(FIG_ITER* it, int level, int withValues);

inline bool FigIter_LevelStarts(const FIG_ITER* it, int level) {
    return level >= 0 && level < kFigIterLevels && (it->present & (1u << level)) &&
           it->remaining[level] == it->spans[level];
}
// Whether the current row ends its item (row mode).
inline bool FigIter_RowEndsItem(const FIG_ITER* it) {
    return it->remaining[1] <= 1;
}
