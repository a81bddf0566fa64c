// The figure calculation record: how a report figure is walked column by
// column (its banner items, the columns of a question group, or one whole
// column), with the tally key of the current column, its header slots and
// the positions handed to the tally entries.
//
// Only the record is here yet; its set-up and stepping are still to come.
// The item tallies read the current column from it.
#pragma once

#include <cstdint>

#include "report/banner.h"
#include "report/tally.h"

struct DOCUMENT;
struct FIGURE;
struct QGROUP;
struct RESCALE;
struct SCALE_RCD;
struct TILE_REF;

enum : int {
    FIGCALC_BANNER = 1,
    FIGCALC_GROUP_COLUMNS = 2,
    FIGCALC_ONE_COLUMN = 3,
};
constexpr int kFigCalcHeadSlots = 8;
constexpr int kFigCalcHeadText = 220;
constexpr int kFigCalcMaxItems = 100;

enum : uint16_t {
    FIGCALC_P1_OTHER = 1u << 0,
    FIGCALC_P2_OTHER = 1u << 1,
    FIGCALC_P1_NA = 1u << 2,
    FIGCALC_P2_NA = 1u << 3,
    FIGCALC_NEW_ROW = 1u << 4,
    FIGCALC_LAST_IN_ROW = 1u << 5,
    FIGCALC_WHOLE_GROUP = 1u << 6,
    FIGCALC_OVERALL = 1u << 7,
    FIGCALC_NEW_ITEM = 1u << 8,
};

struct FIG_CALC {
    P_MORVELL_UTIL mu;
    int16_t mode;
    BANNER* banner; // not owned; null for one whole column
    int16_t curItem;
    int16_t itemKind;
    TALLY_SEL colSel;
    DOCUMENT* doc;
    TILE_REF* tile;
    FIGURE* fig;
    uint16_t part1Size;
    uint16_t part2Size;
    uint8_t* hidden;
    SCALE_RCD* part1Scale;
    RESCALE* part1Rescale;
    SCALE_RCD* part2Scale;
    RESCALE* part2Rescale;
    QGROUP* group;
    int16_t groupNum;
    ITEM_REF colItem;
    uint16_t* colOrder;
    uint16_t flags;
    uint16_t colCount;
    uint16_t curCol;
    int16_t itemCols[kFigCalcMaxItems];
    uint8_t headPresent;
    int16_t headRows;
    int16_t headCount;
    char headTexts[kFigCalcHeadSlots][kFigCalcHeadText + 1];
    int16_t headSpans[kFigCalcHeadSlots];
    int16_t headRemaining[kFigCalcHeadSlots];
    char legend[4];
    float itemTotal;
    TALLY_KEY colKey;
    uint8_t* tileLabels;
    uint16_t visibleInRow;
    uint16_t part1Col;
    uint16_t part1Passed;
    uint16_t part1Pos;
    uint16_t visibleRows;
    uint16_t part2Row;
    uint16_t rowsPassed;
    uint16_t part2Pos;
};

// The form-select number of the banner item being stepped (0 for none and
// for one whole column).
inline int FigCalc_ItemSelect(const FIG_CALC* c) {
    return c && c->banner && c->curItem >= 1 && c->curItem <= Banner_Count(c->banner)
               ? c->banner->items[c->curItem - 1].formSel
               : 0;
}
