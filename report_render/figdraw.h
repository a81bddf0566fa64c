// The figure renderer: the three passes every report figure goes through
// (layout by report pagination, paint by the page painter, HTML by report
// publishing), the services the per-type renderers call, and the renderer
// each figure type hands its body to.
//
// The frame places a figure's title, caption and note itself and asks the
// renderer of the figure's type (FIGURE::type, never the tile kind) for the
// body. A renderer's results live in the figure tile (layout record and
// caches, report/fig_tile.h); paint and HTML read them and never lay out.
//
// Lengths are twips; pages, page columns and tiles count from 1.
#pragma once

#include <cstdint>

struct FIGURE;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;
struct VSTR;
struct SCALE_RCD;
struct REPORT_ON;

// ---- Per-type renderers ----
// layout: places the body from the tile's current end position (end page,
//   end column, end bottom), moving it on as blocks are placed (normally by
//   FigDraw_FitBlock), and may enter labels into the tile's note list.
//   width is the text width W; columns the page columns of the flow;
//   needWidth is where a renderer that can ask for a width writes it (null
//   for the types that take none: Text, Table, Table + Bar, the form-list
//   Data Table). Answers 0 done, a figure problem above 0, -1 needs more
//   width (the frame widens the figure), -2 the first part does not fit
//   where the figure starts and the figure is not at a page top.
// paint: draws the body's parts on the painter's current page; columns is
//   the number of page columns of the figure's section, pitch the distance
//   from one page column to the next (see FigDraw_PlacePoint).
// html: writes the body as HTML at the given indentation level; imagePrefix
//   (output folder, base name and "T%d_") names the pictures that charts
//   write beside the page. 0 or the first failed write's result.
struct FIG_RENDERER {
    int (*layout)(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                  DOCUMENT* doc, int* needWidth);
    void (*paint)(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                  DOCUMENT* doc);
    int (*html)(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level,
                const char* imagePrefix);
};

constexpr int kFigTypeCount = 11; // types 0 to 10

// The renderer of figure type t: null for type 0, type 10 (the frame sizes
// and draws imported graphics itself) and any other number.
const FIG_RENDERER* FigDraw_Renderer(int type);
// Puts another renderer in place of type t's (1 to 9); null puts the
// built one back.
void FigDraw_SetRenderer(int type, const FIG_RENDERER* renderer);

// Table figures (type 2).
int FigDraw_TableLayout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                        DOCUMENT* doc);
void FigDraw_TablePaint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                        DOCUMENT* doc);
int FigDraw_TableHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level);
// The table as tab-separated text appended to text.
int FigDraw_TableText(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, VSTR* text);

// ---- The three passes ----
// Lays out tile n of the body list of report document d (a 1-based number
// in the project's document list). columns is the page columns of the flow
// (report pagination passes 1). Returns 0; a figure problem is kept in the
// tile. *moved is 1 when a part did not fit where the figure starts and the
// tile is not at a page top (pagination moves the figure on and asks
// again). While the project has unsaved changes nothing is laid out.
int FigDraw_Layout(FIGURE* fig, PRINTPAINT* painter, int n, int d, int columns, int* moved);
// Draws the parts of tile n of document d that lie on the painter's current
// page. 0, or 50 when the note no longer fits its 1000 characters; a tile
// with pending updates is refused (0xF200).
int FigDraw_Paint(FIGURE* fig, PRINTPAINT* painter, int n, int d);
// Writes the figure as one HTML table at level (1, or 4 for figures set
// side by side) and appends what it wrote to log.
int FigDraw_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                      const char* imagePrefix, int level, VSTR* log);

// ---- Services to the renderers ----
// Fits a block of height h (with extra room b that counts only in the test,
// and gap c above it) at the tile's end position: 0 when it fits (end
// bottom += h + c); 1 when it went to the next page column or page (end
// bottom = top margin + h + 20, split bit set).
int FigDraw_FitBlock(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, int columns, int h, int b, int c);
// The note text of a note list (8 report-label numbers, 0 empty): "* Note:"
// and each label's note, two blanks before each and a full stop after.
// 0, or 50 (figure problem) when it would not fit in size bytes.
int FigDraw_BuildNote(const uint8_t* notes, char* text, int size);
// 1 when the figure's counts can be fractional (sample weights, question
// groups of group kind 1); reportOn is the report's REPORT_ON or null.
int FigDraw_NeedsCountDecimal(const FIGURE* fig, const REPORT_ON* reportOn);
// The text of a figure problem code into text (kFigProblemTextSize bytes):
// the problem table for 32 to 89, "Error %d" otherwise. ProblemText is the
// tile's problem (empty without a figure or a valid tile).
constexpr int kFigProblemTextSize = 300;
void FigDraw_CodeText(int code, char* text, int size);
void FigDraw_ProblemText(const FIGURE* fig, const TILE_REF* ref, char* text);
// One statistic value as tables and charts show it. stat is the statistic
// bit, decimals as the tile sets them, scale the question's (or null), out
// at least kFigStatTextSize bytes, notes the tile's note list (or null) for
// the chi-square labels. 0 or the report-label lookup's result (50 when the
// note list is full).
constexpr int kFigStatTextSize = 256;
int FigDraw_FmtStat(uint32_t stat, double value, int countDec, int pctDec, int statDec,
                    const SCALE_RCD* scale, char* out, uint8_t* notes);

// The fills of the tile's own fill set, null when it names none; a number
// the project has no fill set for is reset to 0 in the tile.
struct RPT_FILLS;
RPT_FILLS* FigDraw_TileFills(TILE_REF* ref);

// Where a placement (page, page column, offset) of the figure is drawn: the
// figure's frame from its first piece on the start page, the column pitch of
// its section. x and y in twips; false when the tile has no placed piece.
struct FIG_FRAME {
    int x0, y0;    // top left of the figure's text on its start page
    int width;     // text width W
    int columns;   // page columns of the figure's section (1 without one)
    int pitch;     // distance from one page column to the next
    int startPage; // page and column the figure starts on
    int startColumn;
    int topMargin; // of the document, the base on following pages
};
bool FigDraw_GetFrame(const TILE_REF* ref, const DOCUMENT* doc, FIG_FRAME* out);
void FigDraw_PlacePoint(const FIG_FRAME* f, int page, int column, int offset, int* x, int* y);
// The frame of a figure's paint pass: from its placed piece, else (a tile
// not placed among a document's tiles) from the start its layout record
// keeps, with the page columns and pitch the pass was given; (bx, by) is
// where its body starts.
void FigDraw_GetBodyFrame(const TILE_REF* ref, const DOCUMENT* doc, int columns, int pitch,
                          FIG_FRAME* out, int* bx, int* by);

// FIG_PLACE word: page in bits 0-12, page column in bits 13-15, the signed
// vertical offset in the high 16 bits.
inline uint32_t FigPlace_Make(int page, int column, int offset) {
    return (uint32_t(page) & 0x1FFFu) | ((uint32_t(column) & 7u) << 13) |
           (uint32_t(uint16_t(int16_t(offset))) << 16);
}
inline int FigPlace_Page(uint32_t p) {
    return int(p & 0x1FFFu);
}
inline int FigPlace_Column(uint32_t p) {
    return int((p >> 13) & 7u);
}
inline int FigPlace_Offset(uint32_t p) {
    return int16_t(uint16_t(p >> 16));
}

// Other subsystems' names for the same entries.
inline int Rpt_LayoutFigure(FIGURE* fig, PRINTPAINT* painter, int n, int d, int columns,
                            int* moved) {
    return FigDraw_Layout(fig, painter, n, d, columns, moved);
}
inline int Rpt_PaintFigure(FIGURE* fig, PRINTPAINT* painter, int n, int d) {
    return FigDraw_Paint(fig, painter, n, d);
}
inline int Fig_WriteHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc,
                         const char* imagePrefix, int level, VSTR* log) {
    return FigDraw_WriteHtml(fig, out, ref, doc, imagePrefix, level, log);
}
inline int Fig_TableTabText(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, VSTR* text) {
    return FigDraw_TableText(fig, doc, ref, text);
}
