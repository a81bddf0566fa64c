// Stacked bar charts (figure type 7, tile kind 10): one graph with a
// 100-percent bar per crosstab column of the figure calculation, each bar
// divided into the answer rows of the figure's item by their cumulative
// percents, each row in its fill, the legend explaining the fills under the
// graph. Axes and bar geometry are the bar graphs' (chart_axis.h).
#pragma once

struct FIGURE;
struct FIG_CALC;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct VARARRAY1;

// The value axis of a tile that sets no length.
constexpr int kStkAxisLength = 4500;
constexpr int kStkLabelSize = 200;

// The bar labels, one kStkLabelSize-byte text per column of the
// calculation: the column's two-character code in a coded legend, else its
// label with its cell's percent and count in parentheses when the tile
// shows them. The caller frees *labels (ShoFree). 0 or a tallying problem.
int StkChart_Labels(FIGURE* fig, VARARRAY1** labels, FIG_CALC* calc, TILE_REF* ref);

// The renderer's passes (figdraw.h).
int StkChart_Layout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                    DOCUMENT* doc, int* needWidth);
int StkChart_Paint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc);

// Paints the graph (axes, bars, category labels) with its top-left corner
// at (x, y). 0 or a tallying problem.
int StkChart_PaintGraph(FIGURE* fig, PRINTPAINT* painter, int x, int y, TILE_REF* ref,
                        FIG_CALC* calc, VARARRAY1* labels);

// One stacked bar of the calculation's current column in the rectangle
// (twips); marker is kBarNoMarker. 0 or the item tally's problem.
int StkChart_DrawVBar(FIGURE* fig, PRINTPAINT* painter, int left, int top, int right, int bottom,
                      int marker, FIG_CALC* calc, TILE_REF* ref);
int StkChart_DrawHBar(FIGURE* fig, PRINTPAINT* painter, int left, int top, int right, int bottom,
                      int marker, FIG_CALC* calc, TILE_REF* ref);
