// Chart figures on HTML pages: every graph is painted into a bitmap by the
// painter that draws it on paper, saved beside the page as a numbered
// picture (webgen/web_figimage.h), and referred to from a small table; the
// legend becomes a picture of its own. Bar graphs, pie charts and stacked
// bars write their bodies here; other charts of one picture use
// ChartHtml_WriteSingle.
//
// Indentation is 3 spaces per level. With a legend the pictures stand in
// a borderless table:
//   "\r\n" ind(n) "<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n"
//   ind(n+1) "<tr><td>" pictures "</td></tr>\r\n" ind(n+1) "<tr><td>"
//   legend picture "</td></tr>\r\n" ind(n) "</table>\r\n\r\n"
// without one only ind(n) and the pictures' texts are written.
#pragma once

#include <cstdint>

struct FIGURE;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;

// Paints a chart picture with its top-left corner at (0, 0) of painter
// (set up on a white bitmap of the picture's size); 0 or a figure problem.
typedef int (*CHART_HTML_PAINT)(void* context, PRINTPAINT* painter);

// Whether the tile's legend record holds a laid-out legend (its columns
// and height set): the charts then write the legend picture.
int ChartHtml_HasLegend(const TILE_REF* ref);

// The indentation of level n (3 spaces a level).
const char* ChartHtml_Indent(int level);

// Paints one picture of width x height twips and saves it as image number
// under imagePrefix with the alternate text alt, writing its <img> text to
// out. 0, the painter's problem, or the picture's or the write's result.
int ChartHtml_Picture(TILE_REF* ref, DOCUMENT* doc, WEB_OUT* out, int width, int height,
                      CHART_HTML_PAINT paint, void* context, const char* imagePrefix, int number,
                      const char* alt);

// The wrapper around pictures: the opening (the table start when legend is
// set, else only the indentation) and, with a legend, the row between, the
// legend picture (Legend_WriteImage with legendPrefix) and the table's end.
int ChartHtml_Open(WEB_OUT* out, int level, int legend);
int ChartHtml_CloseLegend(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level,
                          int legendPrefix, const char* imagePrefix);

// A chart of one picture (the graph's size width x height twips) as image
// 1, in the wrapper above: ChartHtml_Open, ChartHtml_Picture,
// ChartHtml_CloseLegend when legend is set. Refuses (under the caller's
// source code src) a missing figure (0xD003), output or document (0xD001),
// an invalid tile (0xD005) and a tile waiting for layout (0xD011). 0, a
// figure problem or the first failed result.
int ChartHtml_WriteSingle(uint16_t src, FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                          int level, const char* imagePrefix, int legend, int legendPrefix,
                          int width, int height, CHART_HTML_PAINT paint, void* context,
                          const char* alt);

// The per-type HTML bodies (figdraw.h's html pass).
int BarChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                       const char* imagePrefix, int level);
int PieChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                       const char* imagePrefix, int level);
int StkChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                       const char* imagePrefix, int level);
