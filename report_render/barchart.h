// Bar graphs (figure type 4, tile kind 8): one graph of bars per crosstab
// step ("Separate graphs"), or one graph per row of the item with a bar for
// each step ("Bars on each graph"); the data collection behind them, the
// layout and paint passes of the figure renderer and the painter of one
// graph, which the chart HTML and the compare-groups charts use too.
//
// Layout keeps the axis layout (chart_axis.h), the graph size, the rows of
// graphs (row entries: graphs in the low byte, first step, caption height;
// bit 8 a row that starts a new page column or page, bit 9 a row after
// which the legend stands) and the legend in the tile. Paint recollects the
// data and reads the rest back.
#pragma once

#include <cstdint>

struct FIGURE;
struct FIG_CALC;
struct TALLY_ITEM;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct VARARRAY1;
struct VARARRAY2;

// What a graph row keeps in its row entry besides the split's fields.
constexpr int kBarRowNewColumn = 8; // bit of the row entry's first word
constexpr int kBarRowLegend = 9;

// Layout spacing in twips.
constexpr int kBarGraphGap = 250;   // between graphs in a row, and between rows
constexpr int kBarCaptionGap = 100; // under a row's captions
constexpr int kBarLegendGap = 250;  // above the legend

// The collected data of a bar graph figure (every array owned by the
// caller, freed with ShoFree, or all at once by BarChart_FreeData):
//  labels  one 200-byte text per bar of a graph;
//  values  (bars + 1) x graphs doubles: row 0 the whole group's value, rows
//          1..bars the bars' (the no-value marker where there is none);
//  ranges  bars x graphs half-widths of the bars' error ranges (only for
//          statistics with a second value), else null;
//  counts  bars x graphs counts (when the tile shows counts), else null.
struct BAR_DATA {
    VARARRAY1* labels = nullptr;
    VARARRAY2* values = nullptr;
    VARARRAY2* ranges = nullptr;
    VARARRAY2* counts = nullptr;
    // Captions of the graphs when each graph is an item row (Bars on each
    // graph), one 200-byte text per graph; else null.
    VARARRAY1* captions = nullptr;
    float minimum = 1.0e38f;
    float maximum = -1.0e38f;
    float largestCount = 0;
    int statMode = 0;   // 1 statistic mode, 0 frequency mode
    int reversed = 0;   // the item's scale runs best first
    int whole = 0;      // the graphs are of a question group's components
};
void BarChart_FreeData(BAR_DATA* data);
int BarChart_Bars(const BAR_DATA* data);
int BarChart_Graphs(const BAR_DATA* data);
// Value j (0 the whole group, 1..bars) of graph c (1-based).
double BarChart_Value(const BAR_DATA* data, int j, int c);

// Collects the figure's bars, walking the calculation's columns from the
// start. With layout set the labels are always the answers' labels (never
// their codes). 0 or a figure problem: 41 no statistic value, 42 no bars or
// no value at all, or the tallying's own problems. Statistic figures switch
// the tile to "Bars on each graph".
int BarChart_Collect(FIGURE* fig, FIG_CALC* calc, TALLY_ITEM* tally, TILE_REF* ref, int layout,
                     BAR_DATA* out);

// The category-axis title (kBarTitleSize bytes into out); false for none.
constexpr int kBarTitleSize = 420;
bool BarChart_CatTitle(FIGURE* fig, const TALLY_ITEM* tally, const FIG_CALC* calc,
                       TILE_REF* ref, char* out);
// The value-axis title: "Frequency (%)" (report label 10) in frequency
// mode, the item's label in statistic mode.
void BarChart_ValueTitle(const BAR_DATA* data, const char* itemText, char* out);

// The renderer's passes (figdraw.h); reserved must be 0 (else 0xD005).
int BarChart_Layout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                    int reserved, DOCUMENT* doc, int* needWidth);
int BarChart_Paint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc);

// Paints graph c (1-based) of the collected data with its top-left corner
// at (x, y). 0 or problem 37 (the figure's question group is gone).
struct BAR_GRAPH {
    PRINTPAINT* painter;
    int x, y;
    TILE_REF* ref;
    int graph;
    const char* valueTitle;
    const char* catTitle;
    const BAR_DATA* data;
    DOCUMENT* doc;
};
int BarChart_PaintGraph(FIGURE* fig, const BAR_GRAPH* g);

// One bar between (left, top) and (right, bottom), twips, in report fill
// fill; marker is the position of a range's centre line (x for horizontal
// bars, y for vertical ones), 0xEFFF for none. The value and count texts go
// beside it.
constexpr int kBarNoMarker = 0xEFFF;
struct BAR_RECT {
    PRINTPAINT* painter;
    int left, top, right, bottom;
    int marker;
    int fill;
    TILE_REF* ref;
    double value;
    double count;
};
void BarChart_DrawHBar(FIGURE* fig, const BAR_RECT* bar);
void BarChart_DrawVBar(FIGURE* fig, const BAR_RECT* bar);
