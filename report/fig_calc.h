// The figure calculation record: how a report figure is walked column by
// column (its banner items, the columns of a question group, or one whole
// column), with the tally key of the current column, its header slots and
// the positions handed to the tally entries.
//
// Create a calculation (Tally_NewFigCalc or Tally_NewBannerCalc), rewind it
// (Tally_ResetFigCalc), step it with Tally_NextFigColumn until -1, reading
// the current column, its header slots, legend and positions and starting
// the item tallies of the figure's rows on it; rewind for the next pass and
// free it with Tally_FreeFigCalc. Problems of the figure's definition or
// data are figure problem codes; faults of the caller go on the error stack.
//
// Set-up works on a private copy of the banner (its sort-on item put in
// range, the sorting of ordered crosstab parts cleared): the project's
// banners and figures never change here.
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
    FIGCALC_LAST_ROW = 1u << 9,
    FIGCALC_RPTON = 1u << 12,
};
constexpr int kFigCalcMaxColumns = 500;

#pragma pack(push, 4)
struct FIG_CALC {
    P_MORVELL_UTIL mu;
    int16_t mode;
    BANNER* banner; // the calculation's own copy; null for one whole column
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
    double itemTotal;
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
#pragma pack(pop)

int Tally_NewFigCalc(FIG_CALC** out, FIGURE* fig, DOCUMENT* doc, TILE_REF* tile, int tileLabels);
int Tally_NewBannerCalc(FIG_CALC** out, FIGURE* fig, BANNER* banner, DOCUMENT* doc, TILE_REF* tile,
                        int tileLabels, int reportOn);
int Tally_InitFigCalc(FIG_CALC* c, FIGURE* fig, DOCUMENT* doc, TILE_REF* tile, int tileLabels);
int Tally_InitBannerCalc(FIG_CALC* c, FIGURE* fig, BANNER* banner, DOCUMENT* doc, TILE_REF* tile,
                         int tileLabels, int reportOn);
int Tally_ResetFigCalc(FIG_CALC* c);
// 0 with the next column ready, -1 after the last, or a problem code.
int Tally_NextFigColumn(FIG_CALC* c);
// Rewinds and positions on column n (0 to the column count).
int Tally_SeekFigColumn(FIG_CALC* c, int n);
// The next header slot after n (before n when downward) that holds a text
// and, unless any is set, whose span starts in the current column; -1 none.
int Tally_FindHeadSlot(const FIG_CALC* c, int n, int any, int downward);
int Tally_GetSortItemSelect(const FIG_CALC* c);
// what 2 the cell's count, 3 (two-part items) the total of the current
// part-2 row; the percent is on the item total (empty when none).
int Tally_GetCellValue(FIG_CALC* c, int what, double* count, double* percent);
// The cell as texts: percent and count (19 characters), and both joined
// (39); any out may be null.
int Tally_FmtCellPctCount(FIG_CALC* c, int pctDecimals, char* pctText, int countDecimals,
                          char* countText, char* joined, int parens);
void Tally_FreeFigCalc(FIG_CALC** holder);
// Internal steps.
int Tally_SetupBannerItem(FIG_CALC* c);
int Tally_SortGroupColumns(FIG_CALC* c);
int Tally_StepInItem(FIG_CALC* c);
int Tally_SetColumnHeads(FIG_CALC* c);

// The number the tally engine knows a document by: its place in the
// project's document list (0 none).
int FigCalc_DocNumber(const DOCUMENT* doc);

// The form-select number of the banner item being stepped (0 for none and
// for one whole column).
inline int FigCalc_ItemSelect(const FIG_CALC* c) {
    return c && c->banner && c->curItem >= 1 && c->curItem <= Banner_Count(c->banner)
               ? c->banner->items[c->curItem - 1].formSel
               : 0;
}
