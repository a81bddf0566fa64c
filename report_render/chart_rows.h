// Rows of graphs: how charts of several graphs (bar graphs, pie charts)
// place the rows of graphs their layout made (row entries: graphs in the
// low byte, first step, caption height) down the page columns and pages,
// and walk them again when they paint, with the legend after the rows that
// carry it.
#pragma once

#include <cstdint>
#include <functional>

#include "util/paint_win.h"

struct FIGURE;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;

// Places the tile's rows, each its caption height + graphHeight +
// kBarCaptionGap high, the first at the tile's end position and the others
// kBarGraphGap below the one before; the last row carries the legend
// (legend: its height with the gap above it, 0 for none), and so does the
// last row of a page that a row leaves. 0, or -2 when the first row moves
// and the tile is not at a page top.
int ChartRows_Place(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, int columns, int graphHeight,
                    int legend);

// One graph of a row while painting: graph numbers run from 1 over the
// whole figure; c (1-based) of count is its place in row k; (x, rowTop) is
// the top-left corner of its caption band of height caption. 0 to go on, a
// problem above 0 to stop painting with it, -1 to leave the row.
struct CHART_ROW_GRAPH {
    PRINTPAINT* painter;
    int graph, row, c, count;
    int x, rowTop, caption;
    int graphWidth;
};
using ChartRowPaint = std::function<int(const CHART_ROW_GRAPH&)>;
// Told of the graphs of rows on earlier pages, which are not painted.
using ChartRowSkip = std::function<void(int graphs)>;

// Paints the graphs of the rows on the painter's current page and the
// legend (with prefix) below the rows that carry it. 0 or the first
// problem.
int ChartRows_Paint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                    DOCUMENT* doc, int legendPrefix, const ChartRowPaint& paint,
                    const ChartRowSkip& skip);

// The frame's checks of a chart layout (0xD003 no figure, 0xD001 no
// painter, 0xD005 an invalid tile or no document, reported under src), then
// the chart's own layout; a figure that ends with a problem keeps no
// legend.
int ChartRows_Layout(uint16_t src, FIGURE* fig, PRINTPAINT* painter, TILE_REF* ref, DOCUMENT* doc,
                     const std::function<int()>& layout);

// After the axis layout of a graph of size (twips): an axis indent beyond
// origin.x moves the origin there and widens the graph; a graph wider than
// width answers -1 with its width in *needWidth; else the size is kept in
// the tile. 0, -1 or the error (0xD011 without the axis layout).
int ChartRows_FitGraph(uint16_t src, TILE_REF* ref, int width, int32_t size[2], int* needWidth);

// Fills a polygon of n device points (at most 5) with variant 1 of report
// fill fill, or with white (copying, whatever the raster operation): the
// 3-D faces of bars.
void ChartRows_FillFace(PRINTPAINT* painter, const POINT* points, int n, int fill, bool white);
