/*
 * Turns bar, pie and stacked-bar charts into HTML by painting graphs into bitmaps, saving them as
 * numbered images and writing the image text to the web output. The chart entry points check their
 * arguments, build the figure calculation, and hand a paint callback to a shared writer. Bar and
 * pie charts go through a writer for several graphs, which places the pictures in a row or in a
 * grid under caption rows; the stacked bar goes through the single-picture writer. Picture sizes
 * come from the chart data stored with the tile, so layout has to be done before any of this runs.
 */
#include "report_render/chart_html.h"

#include <algorithm>
#include <functional>
#include <string>

#include "project/doc.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/tally_item.h"
#include "report_render/barchart.h"
#include "report_render/fig_cols.h"
#include "report_render/fig_iter.h"
#include "report_render/figdraw_text.h"
#include "report_render/legend.h"
#include "report_render/piechart.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "report_render/stackbar.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "webgen/web_figimage.h"
#include "webgen/web_html.h"
#include "webgen/web_out.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcBar = 0x6DA5;
constexpr uint16_t kSrcPie = 0x6DA6;
constexpr uint16_t kSrcStk = 0x6DA7;

// The refusals of every chart's HTML body.
int Check(MORVELL_UTIL* u, uint16_t src, const FIGURE* fig, const WEB_OUT* out, const TILE_REF* ref,
          const DOCUMENT* doc) {
    if (Refuse(u, src)) return TopErr(u);
    if (!fig) return Fail(u, src, 0xD003);
    if (!out || !doc) return Fail(u, src, 0xD001);
    // The tests run left to right, so rhead is read only from a reference that is non-null and
    // marked valid, and layouts only from a non-null rhead.
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rhead || !ref->rhead->layouts)
        return Fail(u, src, 0xD005);
    // A tile with update flags still set is turned away, because the picture sizes used later are
    // read from its stored layout.
    if (Tile_GetUpdFlags(ref)) return Fail(u, src, 0xD011);
    return 0;
}

// Owns a VSTR for one scope, so early returns release its buffer. Copying is disabled because two
// owners would free the same buffer. c_str gives an empty string while no text has been stored.
struct Text {
    VSTR v;
    Text() { v.Initialize(0); }
    ~Text() { v.DeAlloc(); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    const char* c_str() const { return v.pText ? v.pText : ""; }
};

// Paints one picture and saves it as image number, its <img> text into tag.
int Image(TILE_REF* ref, DOCUMENT* doc, int width, int height, CHART_HTML_PAINT paint,
          void* context, const char* prefix, int number, const char* alt, VSTR* tag) {
    MORVELL_UTIL* u = U();
    // An empty picture is not an error: the tag stays as it was, and callers that pass a fresh
    // Text then write an empty string.
    if (width <= 0 || height <= 0) return 0;
    PRINTPAINT pp;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    const WEB_FIG_PIECE piece{1, 0, 0, width, height};
    if (int r = Web_BeginFigureBitmap(doc, &pp, &dc, ref, kWebFigureDefaultDpi, &bitmap, &replaced,
                                      &piece))
        return Pending(u) ? TopErr(u) : r;
    pp.page = 1;
    const int painted = paint(context, &pp);
    // Either a nonzero paint result or a pending error discards the picture; the paint result wins
    // when both are present. The code is picked before ErrAside is built, so the cleanup calls
    // below cannot change what is returned.
    if (painted || Pending(u)) {
        const int r = painted ? painted : TopErr(u);
        ErrAside aside;
        pp.EndJob();
        Web_EndFigureBitmap(doc, &dc, &bitmap, replaced);
        return r;
    }
    // On success the device context and bitmap go on to the save call, which also fills the tag; a
    // null prefix is passed as an empty string.
    return Web_SaveFigureImage(doc, &pp, &dc, 0, &bitmap, replaced, prefix ? prefix : "", number,
                               alt, tag);
}

// The calculation of a pass and, once started, its graph iterator.
struct CalcPass {
    FIG_CALC* calc = nullptr;
    FIG_ITER iter;
    bool iterOpen = false;
    CalcPass() = default;
    CalcPass(const CalcPass&) = delete;
    CalcPass& operator=(const CalcPass&) = delete;
    // The iterator was begun on calc, so it is ended before calc is freed.
    ~CalcPass() {
        if (iterOpen) FigIter_End(&iter);
        Tally_FreeFigCalc(&calc);
    }
    int Iterate(FIGURE* fig, TILE_REF* ref, int mode) {
        // If the reset fails, iterOpen is still false and the destructor does not end an iterator
        // that was not begun. The flag is set before FigIter_Begin, so an iterator whose start
        // fails is ended as well.
        if (int p = Tally_ResetFigCalc(calc)) return p;
        iterOpen = true;
        return FigIter_Begin(&iter, fig, ref, nullptr, calc, mode);
    }
};

// The pictures of several graphs: written in a row, or into the caption
// grid's picture row.
struct Graphs {
    FIGURE* fig;
    WEB_OUT* out;
    TILE_REF* ref;
    DOCUMENT* doc;
    const char* prefix;
    int level;
    int legendPrefix;
    int tableType;
    const char* alt;
};

// The caption rows of the graphs: heads rows (0 for none), filled into the
// grid by fill.
struct Captions {
    int heads;
    // Called only when there are caption rows and at least one graph, so it may be empty when
    // heads is 0. A nonzero result stops the writing.
    std::function<int(RPT_TABLE*)> fill;
};

// Paints graphs 1 to graphs, all at the same stored size, using the graph number as the image
// number. Without caption rows the tags go straight to the output as they are made; with them the
// tags are collected in a table that is written at the end.
int WriteGraphs(const Graphs& g, const Captions& captions, int graphs,
                const std::function<int(int graph, PRINTPAINT* pp)>& paint) {
    MORVELL_UTIL* u = U();
    const int32_t* size = Fig_GetChartPartData(g.ref);
    if (Pending(u) || !size) return Pending(u) ? TopErr(u) : 0xD011;
    const int w = size[0], h = size[1];
    const bool legend = ChartHtml_HasLegend(g.ref);
    // With no graphs a grid would have no columns, so the row form is used whatever the captions
    // say.
    const int heads = graphs > 0 ? captions.heads : 0;
    if (heads == 0) {
        if (int r = ChartHtml_Open(g.out, g.level, legend)) return r;
    }
    RPT_TABLE table{};
    // Declared before the table is set up, so all later returns free it. The row form also frees
    // it, still in its zeroed state.
    struct Free {
        RPT_TABLE* t;
        ~Free() { RptTbl_Free(t); }
    } free{&table};
    if (heads > 0) {
        RptTbl_Init(&table, g.tableType);
        // Caption rows come first, then one picture row, then a legend row if there is a legend.
        // With 2 caption rows and a legend that is 4 rows: captions in 0 and 1, pictures in 2, the
        // legend in 3, which is the heads + 1 passed to Legend_WriteHtml.
        RptTbl_InitGrid(&table, g.tableType, heads + (legend ? 1 : 0) + 1, graphs, heads, 0);
        if (Pending(u)) return TopErr(u);
        if (int r = captions.fill(&table)) return r;
    }
    for (int k = 1; k <= graphs; ++k) {
        // The paint callback is a plain function pointer with a context, so the std::function and
        // graph number travel in this struct. It may live on the stack because Image calls the
        // callback before returning.
        struct Ctx {
            const std::function<int(int, PRINTPAINT*)>* paint;
            int graph;
        } ctx{&paint, k};
        Text tag;
        const int r = Image(
            g.ref, g.doc, w, h,
            [](void* c, PRINTPAINT* pp) {
                auto* x = static_cast<Ctx*>(c);
                return (*x->paint)(x->graph, pp);
            },
            &ctx, g.prefix, k, g.alt, &tag.v);
        if (r) return r;
        // Graphs count from 1 and grid columns from 0, so graph k lands in column k - 1 of the row
        // right below the captions.
        if (heads > 0) {
            TABLE_CELL cell;
            TblCell_Init(&cell, 5);
            TblCell_SetText(&cell, tag.c_str());
            RptTbl_PutCell(&table, heads, k - 1, &cell);
        } else if (int w2 = WebOut_Write(g.out, tag.c_str())) {
            return w2;
        }
    }
    if (heads == 0)
        return legend ? ChartHtml_CloseLegend(g.fig, g.out, g.ref, g.doc, g.level, g.legendPrefix,
                                              g.prefix)
                      : 0;
    if (legend)
        if (int r = Legend_WriteHtml(g.fig, g.ref, g.doc, 0, g.legendPrefix, g.prefix, &table,
                                     heads + 1, graphs))
            return r;
    // The grid reaches the output only here, so a picture or legend that fails earlier leaves none
    // of the table's markup behind.
    return RptTbl_WriteHtml(&table, g.out, FigDraw_TileTextStyle(g.ref), g.ref, g.doc, g.level);
}

// The captions of graphs that are crosstab columns: the iterator's levels.
Captions ColumnCaptions(FIG_ITER* iter) {
    // The row count is taken at once, so the iterator must already be begun. The fill function
    // keeps the pointer, so the iterator must also outlive the captions.
    return {FigCols_HeaderRows(iter),
            [iter](RPT_TABLE* t) { return FigCols_FillHeaders(iter, t, 1); }};
}

} // namespace

int ChartHtml_HasLegend(const TILE_REF* ref) {
    return Fig_IsChartFlag0(ref) && Fig_GetChartValue1(ref) > 0 && Fig_GetChartValue8(ref) > 0;
}

const char* ChartHtml_Indent(int level) {
    // Levels outside 0 to 10 use the nearest end: 12 indents like 10, and -1 like 0.
    return HTML_INDENT[std::clamp(level, 0, 10)];
}

// With a legend this leaves a table cell open for the pictures, and ChartHtml_CloseLegend must
// follow with the same level to finish the table. Without one it writes just the indent and
// nothing needs closing.
int ChartHtml_Open(WEB_OUT* out, int level, int legend) {
    if (!legend) return WebOut_Write(out, ChartHtml_Indent(level));
    return WebOut_Printf(
        out, "\r\n%s<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n%s<tr><td>",
        ChartHtml_Indent(level), ChartHtml_Indent(level + 1));
}

// Ends the picture cell opened by ChartHtml_Open, puts the legend image in a second row and closes
// the table.
int ChartHtml_CloseLegend(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level,
                          int legendPrefix, const char* prefix) {
    if (int r = WebOut_Printf(out, "</td></tr>\r\n%s<tr><td>", ChartHtml_Indent(level + 1)))
        return r;
    Text tag;
    if (int r = Legend_WriteImage(fig, ref, doc, 0, legendPrefix, prefix, &tag.v)) return r;
    return WebOut_Printf(out, "%s</td></tr>\r\n%s</table>\r\n\r\n", tag.c_str(),
                         ChartHtml_Indent(level));
}

int ChartHtml_Picture(TILE_REF* ref, DOCUMENT* doc, WEB_OUT* out, int width, int height,
                      CHART_HTML_PAINT paint, void* context, const char* prefix, int number,
                      const char* alt) {
    Text tag;
    if (int r = Image(ref, doc, width, height, paint, context, prefix, number, alt, &tag.v))
        return r;
    return WebOut_Write(out, tag.c_str());
}

// Writes a chart that is one picture, numbered 1, with the legend beneath it if asked for. The
// arguments are checked before any output, so a refused call writes nothing.
int ChartHtml_WriteSingle(uint16_t src, FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                          int level, const char* prefix, int legend, int legendPrefix, int width,
                          int height, CHART_HTML_PAINT paint, void* context, const char* alt) {
    MORVELL_UTIL* u = U();
    if (int r = Check(u, src, fig, out, ref, doc)) return r;
    if (!paint) return Fail(u, src, 0xD001);
    if (int r = ChartHtml_Open(out, level, legend)) return r;
    if (int r = ChartHtml_Picture(ref, doc, out, width, height, paint, context, prefix, 1, alt))
        return r;
    if (legend)
        if (int r = ChartHtml_CloseLegend(fig, out, ref, doc, level, legendPrefix, prefix))
            return r;
    return Pending(u) ? Leave(u, src) : 0;
}

int BarChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, const char* prefix,
                       int level) {
    MORVELL_UTIL* u = U();
    if (int r = Check(u, kSrcBar, fig, out, ref, doc)) return r;
    CalcPass pass;
    TALLY_ITEM tally{};
    BAR_DATA data;
    // Declared after pass, so it is destroyed first: the tally and the bar data are released while
    // the calculation they were collected with still exists.
    struct Free {
        TALLY_ITEM* tally;
        BAR_DATA* data;
        ~Free() {
            Tally_EndItem(tally);
            BarChart_FreeData(data);
        }
    } free{&tally, &data};
    if (int p = Tally_NewFigCalc(&pass.calc, fig, doc, ref, 1)) return p;
    // Collecting comes before the titles, the graph count and the captions, which are all taken
    // from the data and tally it fills.
    if (int p = BarChart_Collect(fig, pass.calc, &tally, ref, 0, &data)) return p;
    char valueTitle[kBarTitleSize], catTitle[kBarTitleSize];
    BarChart_ValueTitle(&data, tally.itemText, valueTitle);
    const bool hasCat = BarChart_CatTitle(fig, &tally, pass.calc, ref, catTitle);
    const int graphs = BarChart_Graphs(&data);
    Captions captions{0, nullptr};
    if (data.captions) {
        // Graphs of item rows: their captions, as the paint pass puts them
        // over the graphs.
        captions = {1, [&](RPT_TABLE* t) {
                        for (int k = 0; k < graphs; ++k) {
                            const auto* text =
                                static_cast<const char*>(VARARRAY1::GetValPtr(data.captions, k));
                            TABLE_CELL cell;
                            TblCell_Init(&cell, 2);
                            cell.flags |= (1u << 10) | (2u << 13);
                            TblCell_SetText(&cell, text ? text : "");
                            RptTbl_PutCell(t, 0, k, &cell);
                        }
                        return Pending(U()) ? TopErr(U()) : 0;
                    }};
    } else {
        // The iterator is started only for column captions. The graphs themselves are painted from
        // the collected data by number and do not depend on its position.
        if (int p = pass.Iterate(fig, ref, 0)) return p;
        captions = ColumnCaptions(&pass.iter);
    }
    const Graphs g{fig, out, ref, doc, prefix, level, 1, FIG_TYPE_BAR, "Bar Chart"};
    const int r = WriteGraphs(g, captions, graphs, [&](int k, PRINTPAINT* pp) {
        const BAR_GRAPH bg{pp, 0, 0, ref, k, valueTitle, hasCat ? catTitle : nullptr, &data, doc};
        return BarChart_PaintGraph(fig, &bg);
    });
    return r ? r : Leave(u, kSrcBar);
}

int PieChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, const char* prefix,
                       int level) {
    MORVELL_UTIL* u = U();
    if (int r = Check(u, kSrcPie, fig, out, ref, doc)) return r;
    CalcPass pass;
    if (int p = Tally_NewFigCalc(&pass.calc, fig, doc, ref, 1)) return p;
    if (int p = pass.Iterate(fig, ref, 0)) return p;
    const Graphs g{fig, out, ref, doc, prefix, level, 0, FIG_TYPE_PIE, "Pie Chart"};
    const int r = WriteGraphs(g, ColumnCaptions(&pass.iter), int(pass.calc->colCount),
                              [&](int k, PRINTPAINT* pp) {
                                  // The pies come in column order: the iterator stands on pie k.
                                  if (int s = FigIter_Seek(&pass.iter, k)) return s > 0 ? s : 0;
                                  const PIE_GRAPH pg{pp, 0, 0, ref, pass.calc};
                                  return PieChart_PaintGraph(fig, &pg);
                              });
    return r ? r : Leave(u, kSrcPie);
}

// A stacked-bar chart is a single picture without caption rows, so it uses ChartHtml_WriteSingle
// rather than the grid writer.
int StkChart_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, const char* prefix,
                       int level) {
    MORVELL_UTIL* u = U();
    if (int r = Check(u, kSrcStk, fig, out, ref, doc)) return r;
    FIG_CALC* calc = nullptr;
    VARARRAY1* labels = nullptr;
    // Holds the addresses of both pointers because they are filled in afterwards; labels that were
    // not created are skipped.
    struct Free {
        FIG_CALC** calc;
        VARARRAY1** labels;
        ~Free() {
            if (*labels) U()->ShoFree(labels);
            Tally_FreeFigCalc(calc);
        }
    } free{&calc, &labels};
    if (int p = Tally_NewFigCalc(&calc, fig, doc, ref, 1)) return p;
    if (int p = StkChart_Labels(fig, &labels, calc, ref)) return p;
    const int32_t* size = Fig_GetChartPartData(ref);
    if (Pending(u) || !size) return Pending(u) ? TopErr(u) : Fail(u, kSrcStk, 0xD011);
    // Carries the paint arguments through the callback's void pointer. It copies the calc and
    // labels pointers, so it has to be built after both have been filled in.
    struct Ctx {
        FIGURE* fig;
        TILE_REF* ref;
        FIG_CALC* calc;
        VARARRAY1* labels;
    } ctx{fig, ref, calc, labels};
    return ChartHtml_WriteSingle(
        kSrcStk, fig, out, ref, doc, level, prefix, ChartHtml_HasLegend(ref), 0, size[0], size[1],
        [](void* c, PRINTPAINT* pp) {
            auto* x = static_cast<Ctx*>(c);
            return StkChart_PaintGraph(x->fig, pp, 0, 0, x->ref, x->calc, x->labels);
        },
        &ctx, "Stacked bar");
}
