// The renderer of each figure type. Types whose renderer is not built yet
// share one that answers "Unsupported combination or setup" (73) from its
// layout, so the figure shows that problem box in place of its body.
#include "report_render/figdraw.h"
#include "report_render/barchart.h"
#include "report_render/cmpchart.h"
#include "report_render/figdraw_datatbl.h"
#include "report_render/figdraw_tblbar.h"
#include "report_render/figdraw_text.h"

namespace {

int UnbuiltLayout(FIGURE*, PRINTPAINT*, int, int, TILE_REF*, DOCUMENT*, int*) {
    return 73;
}
void UnbuiltPaint(FIGURE*, PRINTPAINT*, int, int, TILE_REF*, DOCUMENT*) {}
int UnbuiltHtml(FIGURE*, WEB_OUT*, TILE_REF*, DOCUMENT*, int, const char*) {
    return 0;
}

constexpr FIG_RENDERER kUnbuilt = {UnbuiltLayout, UnbuiltPaint, UnbuiltHtml};

int TableLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int*) {
    return FigDraw_TableLayout(f, p, w, c, r, d);
}
int TableHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char*) {
    return FigDraw_TableHtml(f, o, r, d, l);
}
int TextLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int*) {
    return FigDraw_TextLayout(f, p, w, c, r, d);
}
int TextHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char*) {
    return FigDraw_TextHtml(f, o, r, d, l);
}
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

int BarLayout(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d, int* need) {
    return BarChart_Layout(f, p, w, c, r, 0, d, need);
}
void BarPaint(FIGURE* f, PRINTPAINT* p, int c, int pitch, TILE_REF* r, DOCUMENT* d) {
    BarChart_Paint(f, p, c, pitch, r, d);
}
// The chart pictures of HTML pages come with report publishing.
constexpr FIG_RENDERER kBar = {BarLayout, BarPaint, UnbuiltHtml};

int CmpHtml(FIGURE* f, WEB_OUT* o, TILE_REF* r, DOCUMENT* d, int l, const char* prefix) {
    return CmpChart_WriteHtml(f, o, r, d, l, prefix);
}
void CmpPaint(FIGURE* f, PRINTPAINT* p, int c, int pitch, TILE_REF* r, DOCUMENT* d) {
    CmpChart_Paint(f, p, c, pitch, r, d);
}
// Line graphs and compare-groups charts share one renderer.
constexpr FIG_RENDERER kCmp = {CmpChart_Layout, CmpPaint, CmpHtml};

const FIG_RENDERER* const kRenderers[kFigTypeCount] = {
    nullptr,   // 0 Undefined: no body
    &kText,    // 1 Text
    &kTable,   // 2 Table
    &kTblBar,  // 3 Table + Bar
    &kBar,     // 4 Bar Graph
    &kCmp,     // 5 Line Graph
    &kUnbuilt, // 6 Pie Chart
    &kUnbuilt, // 7 Stacked Bar
    &kCmp,     // 8 Compare Groups
    &kDataTbl, // 9 Data Table
    nullptr,   // 10 Imported Graphic: sized and drawn by the frame
};

FIG_RENDERER gReplaced[kFigTypeCount];
bool gIsReplaced[kFigTypeCount];

} // namespace

const FIG_RENDERER* FigDraw_Renderer(int type) {
    if (type < 0 || type >= kFigTypeCount) return nullptr;
    return gIsReplaced[type] ? &gReplaced[type] : kRenderers[type];
}

void FigDraw_SetRenderer(int type, const FIG_RENDERER* renderer) {
    if (type < 1 || type > 9) return;
    gIsReplaced[type] = renderer != nullptr;
    if (renderer) gReplaced[type] = *renderer;
}
