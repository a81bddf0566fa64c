// Value axes and category axes of the bar-type charts (bar graphs, stacked
// bars, compare-groups and line charts): scaling a value axis, laying out a
// graph's category geometry, the value and count texts at the bars, and
// painting axes, ticks or grid lines, scale labels, axis titles and category
// labels.
//
// Layout stores its results in the tile's axis-label cache (report/fig_tile.h:
// origin in the label-area pair, category-axis length, value-axis length,
// label band, the title and label wraps, the label limits, the interval
// count, baseline tick and value, start and end); paint reads them back.
// Every stored wrap is replaced (the old one freed) by the next layout pass.
//
// Lengths are twips; L is the line height of the text style selected into
// the painter. Every operation does nothing while an error is pending.
#pragma once

#include <cstdint>

struct FIGURE;
struct PRINTPAINT;
struct TILE_REF;
struct TXSTY_RCD;
class TXSTY_PAINTER;
struct VARARRAY1;
struct POINT;

// The no-value marker of tallies and axis starts and ends, compared by bits.
constexpr uint32_t kChartNoValueBits = 0x013E8EE5u;
bool Chart_IsNoValue(float v);
float Chart_NoValue();

// Category geometry of a graph in twips (from the chart options and L).
struct CHART_GEOM {
    int pitch;     // from one bar to the next
    int thickness; // of a bar
    int first;     // offset of the first bar from the origin
    int depthX;    // back-wall offset across (3-D), else 0
    int depthY;    // and up
};
// 3-D geometry is used when threeD is set or for point charts.
CHART_GEOM Chart_Geometry(int lineHeight, bool threeD, bool vertical);

// 1 for a line graph, and for a compare-groups figure drawn as a line graph
// (chart kind 2 in bits 2-4 of its group set's flags); else 0.
int Chart_IsPointChart(const FIGURE* fig);
// Adds dx and dy to a point; a null point is ignored.
void ChartPt_Offset(POINT* pt, int dx, int dy);

// Scales value axis `axis` of the tile for data a..b (a > b: no data). The
// caller has put the start, end and interval count it wants into the axis
// layout. size receives the width and height the axis needs with its scale
// labels and title.
void ChartAxis_Scale(FIGURE* fig, PRINTPAINT* painter, float a, float b, TILE_REF* ref, int axis,
                     int32_t size[2], const char* title, const TXSTY_RCD* style);
// Scales both axes of a two-axis chart (axis 1 vertical) and aligns their
// origins; size is the size both need.
void ChartAxis_ScaleTwo(FIGURE* fig, PRINTPAINT* painter, float a0, float b0, float a1, float b1,
                        TILE_REF* ref, int32_t size[2], const char* title0, const char* title1,
                        const TXSTY_RCD* style);
// Lays out a bar-type graph: data a..b, largest count c, the available width
// and height, category labels (200-byte texts). size receives the graph's
// size. 0, or figure problem 63 (a category axis over 20 inches) or 66 (the
// label wraps cannot grow).
int ChartAxis_LayoutBars(FIGURE* fig, PRINTPAINT* painter, float a, float b, float c, int width,
                         int height, TILE_REF* ref, int32_t size[2], const char* valueTitle,
                         const char* catTitle, VARARRAY1* labels, const TXSTY_RCD* style);

// The value text of a bar ("-" without a value, "%" after percents), its
// count text, and both joined by ", ", as the tile shows them. Any out text
// may be null; each takes kChartValTextSize bytes.
constexpr int kChartValTextSize = 64;
void ChartVal_FmtTexts(const FIGURE* fig, const TILE_REF* ref, double value, char* valueText,
                       double count, char* countText, char* joined);

// Paint the value axis whose origin is at (x, y) on the page, its ticks or
// grid lines and scale labels, then the titles. Refused (0xD005, nothing
// drawn) for a value axis under 720 twips, no intervals, a line height
// under 20 or a painter without a device context.
void ChartAxis_Paint2D(FIGURE* fig, PRINTPAINT* painter, int x, int y, TILE_REF* ref, int axis,
                       const char* valueTitle, const char* catTitle, const TXSTY_RCD* style);
void ChartAxis_Paint3D(FIGURE* fig, PRINTPAINT* painter, int x, int y, TILE_REF* ref,
                       const char* valueTitle, const char* catTitle, const TXSTY_RCD* style);
void ChartAxis_PaintTitles(FIGURE* fig, PRINTPAINT* painter, int x, int y, TILE_REF* ref, int axis,
                           const char* valueTitle, const char* catTitle, const TXSTY_RCD* style);
// With vertical bars x is the left edge of the first bar and y the category
// axis; with horizontal bars x is the value axis and y the top of the first
// bar.
void ChartAxis_PaintCatLabels(FIGURE* fig, PRINTPAINT* painter, int x, int y, TILE_REF* ref,
                              int axis, VARARRAY1* labels, int catTitleShown,
                              const TXSTY_RCD* style);

// Fits a label into a box width long and lines lines deep: chars is the
// number of characters kept before an ellipsis (0 when the whole label
// fits), height how far the fitted label reaches along the box (its widest
// line): the depth of a label band the label takes, whichever way it reads.
void TxSty_FitLabelBox(const TXSTY_RCD* style, PRINTPAINT* painter, const char* text, int width,
                       int lines, int* chars, int* height);
