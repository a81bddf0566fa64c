// Compare Groups figures (type 8) and Line Graph figures (type 5).
//
// Charts of group breakdowns: Compare Groups figures, and Line Graphs with
// FIG_LINE_GROUPS set (one line per group-set entry). The group set names
// the compared groups; every component of the breakdown is a category. A
// Compare Groups figure draws its group set's chart kind (bits 2-4 of its
// flags): 0 bars of entry 1 less entry 2, 1 a scatterplot of entry 1
// against entry 2, 2 lines; a Line Graph of groups always draws lines.
// Crosstab line charts: Line Graphs without FIG_LINE_GROUPS, a category per
// crosstab column and a line per answer row of the item (at most 8).
//
// Value tables are (categories + 1) x series floats, row 0 left at zero
// (the whole-group row of the bar painter), category k in row k. The second
// table of breakdowns holds the bar kind's base counts (component k in row
// k - 1, as the bar painter's counts) or the scatterplot's entry 2 values.
//
// Layout keeps the axis layout, the chart size (chart part data) and the
// legend in the tile; paint gathers the values again and reads the rest
// back.
#pragma once

#include <cstdint>

#include "util/paint_win.h"

struct FIGURE;
struct FIG_CALC;
struct GROUP_BREAKDOWN;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;
struct VARARRAY1;
struct VARARRAY2;

// Chart kinds of the group set.
enum : int { CMPCHART_BARS = 0, CMPCHART_SCATTER = 1, CMPCHART_LINES = 2 };
constexpr int kCmpChartMaxLines = 8;
constexpr int kCmpChartLegendGap = 250;

// Series n (from 1) takes colour (n - 1) mod 6: black, magenta, cyan, red,
// green, blue.
COLORREF CmpChart_SeriesColour(int n);
// A solid pen 10 twips wide in the series colour when the painter paints
// in colour (the caller deletes it); null otherwise (the current pen stays).
HPEN CmpChart_SeriesPen(PRINTPAINT* painter, int n);

// The renderer's passes (figdraw.h).
int CmpChart_Layout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                    DOCUMENT* doc, int* needWidth);
int CmpChart_Paint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc);
int CmpChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level,
                       const char* imagePrefix);

// Paints the chart with its top-left corner at (x, y); legendMode receives
// the legend-mode flag its legend is drawn with. 0 or a figure problem.
int CmpChart_PaintGraph(FIGURE* fig, PRINTPAINT* painter, int x, int y, TILE_REF* ref,
                        DOCUMENT* doc, int* legendMode);

// The values of a breakdown chart walked from the breakdown's current
// component on. The tables are made here (the caller frees them with
// ShoFree); second may be null where it is not wanted. Ranges start at
// 1e38 / -1e38. 0 or the walk's problem.
struct CMP_VALUES {
    VARARRAY2* values = nullptr;
    VARARRAY2* second = nullptr;
    VARARRAY1* labels = nullptr;
    float lo = 1.0e38f, hi = -1.0e38f;   // of the values
    float lo2 = 1.0e38f, hi2 = -1.0e38f; // of the scatterplot's second values
    float largest = 0;                   // largest base (bar kind)
};
void CmpChart_FreeValues(CMP_VALUES* v);
int CmpChart_GroupValues(FIGURE* fig, GROUP_BREAKDOWN* bd, TILE_REF* ref, int kind,
                         CMP_VALUES* out);
// The values of a crosstab line chart from the calculation's columns (it is
// rewound first) with the column labels: problem 42 for an item without
// answer rows, 68 for more than 8.
int CmpChart_LineValues(FIGURE* fig, FIG_CALC* calc, TILE_REF* ref, CMP_VALUES* out);

// Lines and scatterplots painted from gathered values at the chart's corner
// (x, y); the axes are those laid out in the tile.
struct CMP_PAINT {
    PRINTPAINT* painter;
    int x, y;
    TILE_REF* ref;
    const char* title0; // value axis (scatter: axis 0)
    const char* title1; // category axis (scatter: axis 1)
    const CMP_VALUES* data;
    DOCUMENT* doc;
};
int CmpChart_PaintLines(FIGURE* fig, const CMP_PAINT* p);
int CmpChart_PaintScatter(FIGURE* fig, const CMP_PAINT* p);
