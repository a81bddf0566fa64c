// Figure legends: the entries of a chart's legend with their colour swatches
// or, for point charts, coloured lines with point markers; and the fill
// helpers with which charts paint bars, slices and swatches in the report's
// fill colours.
//
// The legend record of a chart tile is its chart-label cache
// (report/fig_tile.h): the entry wraps (the title first when there is one),
// the column count and the height.
#pragma once

#include <cstdint>

#include "util/paint_win.h"

struct PRINTPAINT;
struct TILE_REF;
struct FIGURE;
struct DOCUMENT;
struct RPT_TABLE;
struct VSTR;

// Lays the legend out width wide: its entries (title first) wrapped into the
// tile's legend record, its columns and height. prefix joins each entry's
// prefix label, " - " and its label. 0, a tallying problem, or -1 when a text
// cannot be wrapped. Pie charts with slice labels keep only their title.
int Legend_Layout(FIGURE* fig, PRINTPAINT* painter, int width, TILE_REF* ref, DOCUMENT* doc,
                  int prefix);

// Columns and height of a legend: entries wrapped at the entry width, the
// widest first line of one-line entries, whether any took more lines, their
// summed height (e/2 + lines x e each once one wrapped), the title height
// T and the full width. e is the line height.
struct LEGEND_FIT {
    int columns;
    int height;
};
LEGEND_FIT Legend_FitColumns(int width, int e, int entries, int widestFirstLine, bool multiLine,
                             int multiLineHeight, int titleHeight);
// Paints the laid-out legend into a rectangle of the page: swatches in the
// report fills, or for point charts lines in the entry colours with their
// markers. 0 or a tallying result.
struct LEGEND_PAINT {
    PRINTPAINT* painter;
    int left, top, right, bottom;
    TILE_REF* ref;
    DOCUMENT* doc;
    int prefix;
};
int Legend_Paint(FIGURE* fig, const LEGEND_PAINT* paint);
// The legend alone drawn into a picture as wide as the laid-out figure
// and as high as the legend, saved beside the HTML page as baseName +
// "Legend0" in the report's picture format (printable: the figure
// publishing format at the report's picture resolution); its <img> tag is
// appended to imageText (may be null). Refused (0xD011) while the tile has
// pending updates. 0, a tallying problem or the picture's file result.
int Legend_WriteImage(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int printable, int prefix,
                      const char* baseName, VSTR* imageText);
// Makes the legend picture; with a table, its tag becomes the kind-5 cell
// of column 0 in row, and columns 1 to columns - 1 of the row are merged
// into it so that the picture spans the table.
int Legend_WriteHtml(FIGURE* fig, TILE_REF* ref, DOCUMENT* doc, int printable, int prefix,
                     const char* baseName, RPT_TABLE* table, int row, int columns);
// Stores columns and height in the tile's legend record.
void Legend_Store(TILE_REF* ref, int columns, int height);
// A fresh legend record with room for n entry wraps; 0 clears the legend
// (no wraps, no columns, no height).
int Fig_SetLegendCount(TILE_REF* ref, int n);

// Line colour of legend entry n (from 1): black, magenta, cyan, red, green,
// blue, then again.
COLORREF Legend_LineColour(int n);
// A solid half-point pen in the line colour of entry n; the caller deletes
// it. A painter that draws without colour gets a black pen.
HPEN Legend_LinePen(PRINTPAINT* painter, int n);
// The point marker of style (taken mod 8) centred at (x, y) in the current
// pen: square, triangles up, down, right and left, diamond, circle, cross.
void Legend_DrawMarker(PRINTPAINT* painter, int x, int y, int style);

// Fills a rectangle with the report fill number fill (second: the darker
// colour list); outline draws the rectangle with the current pen around it.
// pixels: the rectangle is in device pixels, else in twips.
struct FIG_FILLRECT {
    PRINTPAINT* painter;
    int left, top, right, bottom;
    int pixels;
    int fill;
    int second;
    int outline;
};
void FigDraw_FillRect(const FIG_FILLRECT* r);
// Fills a device region with the fill brush (copy-pen raster operation).
void FigDraw_FillRgn(PRINTPAINT* painter, HRGN region, int fill, int second);
