// The renderer of each figure type.
#include "report_render/figdraw.h"
#include "report_render/barchart.h"
#include "report_render/chart_html.h"
#include "report_render/cmpchart.h"
#include "report_render/piechart.h"
#include "report_render/stackbar.h"
#include "report_render/figdraw_datatbl.h"
#include "report_render/figdraw_tblbar.h"
#include "report_render/figdraw_text.h"

namespace {

// The renderer slot passes a trailing int* that the table, text and table-with-bars layouts do not
// take. These adapters drop it, so the caller's value stays untouched and must be set before the
// call.
int TableLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int*) {
    return FigDraw_TableLayout(f, p, w, c, r, d);
}
// The name prefix is dropped here, as in the text, table-with-bars and data table adapters; the
// chart adapters further down pass it on.
int TableHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char*) {
    return FigDraw_TableHtml(f, o, r, d, l);
}
int TextLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int*) {
    return FigDraw_TextLayout(f, p, w, c, r, d);
}
int TextHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char*) {
    return FigDraw_TextHtml(f, o, r, d, l);
}
// The initialisers are positional: layout, paint, HTML. A function whose signature already matches
// its slot goes in directly, the others through an adapter.
constexpr FIG_RENDERER kText = {TextLayout, FigDraw_TextPaint, TextHtml};

int TblBarLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int*) {
    return FigDraw_TblBarLayout(f, p, w, c, r, d);
}
int TblBarHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char*) {
    return FigDraw_TblBarHtml(f, o, r, d, l);
}
constexpr FIG_RENDERER kTblBar = {TblBarLayout, FigDraw_TblBarPaint, TblBarHtml};

int DataTblHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char*) {
    return DataTbl_WriteHtml(f, o, r, d, l);
}
constexpr FIG_RENDERER kDataTbl = {DataTbl_Layout, DataTbl_Paint, DataTblHtml};

constexpr FIG_RENDERER kTable = {TableLayout, FigDraw_TablePaint, TableHtml};

// Unlike the table adapters, this one hands need on to the chart. The extra 0 is an argument of
// BarChart_Layout that the slot has no counterpart for.
int BarLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int* need) {
    return BarChart_Layout(f, p, w, c, r, 0, d, need);
}
void BarPaint(FIGURE* f, PRINTPAINT* p, int c, int pitch, TILE_REF* r, DOCUMENT* d) {
    BarChart_Paint(f, p, c, pitch, r, d);
}
// Prefix and level change places here and for pies and stacked bars, while CmpChart_WriteHtml
// takes them in the slot's own order.
int BarHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char* prefix) {
    return BarChart_WriteHtml(f, o, r, d, prefix, l);
}
constexpr FIG_RENDERER kBar = {BarLayout, BarPaint, BarHtml};

void PiePaint(FIGURE* f, PRINTPAINT* p, int c, int pitch, TILE_REF* r, DOCUMENT* d) {
    PieChart_Paint(f, p, c, pitch, r, d);
}
int PieHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char* prefix) {
    return PieChart_WriteHtml(f, o, r, d, prefix, l);
}
constexpr FIG_RENDERER kPie = {PieChart_Layout, PiePaint, PieHtml};

void StkPaint(FIGURE* f, PRINTPAINT* p, int c, int pitch, TILE_REF* r, DOCUMENT* d) {
    StkChart_Paint(f, p, c, pitch, r, d);
}
int StkHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char* prefix) {
    return StkChart_WriteHtml(f, o, r, d, prefix, l);
}
constexpr FIG_RENDERER kStacked = {StkChart_Layout, StkPaint, StkHtml};

int CmpHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char* prefix) {
    return CmpChart_WriteHtml(f, o, r, d, l, prefix);
}
void CmpPaint(FIGURE* f, PRINTPAINT* p, int c, int pitch, TILE_REF* r, DOCUMENT* d) {
    CmpChart_Paint(f, p, c, pitch, r, d);
}
// Line graphs and compare-groups charts share one renderer.
constexpr FIG_RENDERER kCmp = {CmpChart_Layout, CmpPaint, CmpHtml};

// Indexed by figure type, so the order of the rows is the mapping itself. A null row means no
// renderer, which callers of FigDraw_Renderer must expect.
const FIG_RENDERER* const kRenderers[kFigTypeCount] = {
    nullptr,   // 0 Undefined: no body
    &kText,    // 1 Text
    &kTable,   // 2 Table
    &kTblBar,  // 3 Table + Bar
    &kBar,     // 4 Bar Graph
    &kCmp,     // 5 Line Graph
    &kPie,     // 6 Pie Chart
    &kStacked, // 7 Stacked Bar
    &kCmp,     // 8 Compare Groups
    &kDataTbl, // 9 Data Table
    nullptr,   // 10 Imported Graphic: sized and drawn by the frame
};

// Replacements are held by value. Both arrays start zeroed, so the built-in table applies until
// FigDraw_SetRenderer is called.
FIG_RENDERER gReplaced[kFigTypeCount];
bool gIsReplaced[kFigTypeCount];

} // namespace

// Gives null for a type out of range as well as for types 0 and 10. For a replaced type the
// pointer leads into gReplaced, so a later replacement of that type changes what it points to.
const FIG_RENDERER* FigDraw_Renderer(int type) {
    if (type < 0 || type >= kFigTypeCount) return nullptr;
    return gIsReplaced[type] ? &gReplaced[type] : kRenderers[type];
}

// A null renderer brings the built-in one back. The struct is copied, so the caller need not keep
// it. Types outside 1 to 9 are ignored, which keeps 0 and 10 without a renderer.
void FigDraw_SetRenderer(int type, const FIG_RENDERER* renderer) {
    if (type < 1 || type > 9) return;
    gIsReplaced[type] = renderer != nullptr;
    if (renderer) gReplaced[type] = *renderer;
}
