// The report table: the grid of cells that Data Table and Table + Bar
// figures are laid out into (and the short-lived tables of the HTML output
// of Table, Bar Graph and Pie Chart figures), its fitting and splitting into
// page pieces, and its output as painting, HTML and plain text.
//
// RPT_TABLE (tiles/tile_rcd.h) is the 16-byte record inside the tile; its
// stored form (0 utility pointer, 4 flag word, 8 padding, 10 piece gap,
// 12 grid array) is written by RptTbl_Encode with both pointers as zeros.
// Flag word: bits 0-3 figure type, bit 4 paint without shading, bits 5-9
// grid count; bits 10-31 are cleared when the first grid is set up.
//
// Everything behind the record is a layout cache in sized heap blocks:
// an array of TABLE_GRID (every operation works on the first), and in each
// grid its columns, row break bits, cells (column by column: the cell of
// row r and column c is element r + c x rows) and pieces.
//
// Rows and columns are 0-based indexes here, header rows and stub columns
// included; a piece records its runs as 1-based numbers of the same rows
// and columns. Lengths are twips.
//
// Every operation does nothing while an error is pending and reports its
// failures on the error-status stack: 0xD001 a missing argument, 0xD003 a
// null table, 0xD005 a bad argument, 0xD011 no grid.
#pragma once

#include <cstdint>
#include <string>

#include "tiles/tile_rcd.h"

struct PRINTPAINT;
struct TEXTWRAP;
struct TXSTY_RCD;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;
struct VSTR;

#pragma pack(push, 4)

// Column entry: flag bit 0 starts a new horizontal piece at this column
// (when it is not a piece's first), bit 1 is kept only; width 0..16383.
struct TABLE_COL {
    uint16_t flags;
    uint16_t width;
};

// A cell: flag word (TBLCELL_ bits) and, by kind, a text or a bar length in
// thousandths of the column's width.
struct TABLE_CELL {
    uint32_t flags;
    char* text;
    int32_t bar;
};

// One placed piece: page index from the figure's start page, top below the
// page body's top, width and height with padding (and the continuation
// label line of every piece but the first), the 1-based runs, and the row
// heights: the header rows', then the run's body rows'.
struct TABLE_PIECE {
    uint16_t page;
    uint16_t top;
    uint16_t width;
    uint16_t height;
    int32_t firstRow, lastRow;
    int32_t firstCol, lastCol;
    uint16_t* heights;
};

struct TABLE_GRID {
    int32_t key;     // layout key of the figure's layout cache (-1 unused)
    int32_t zeroPos; // where 0 lies across a bar column, thousandths
    uint16_t headRows;
    uint16_t stubCols;
    int32_t rows;
    int32_t cols;
    TABLE_COL* colEntries;
    uint16_t headHeights[8]; // fixed header-row heights, 0 computed
    uint8_t* rowBreaks;      // bit r % 8 of byte r / 8: a new piece before row r
    uint32_t shade1, shade2;
    TABLE_CELL* cells;
    int32_t pieceCount;
    TABLE_PIECE* pieces;
    // Figure problem 62 once a column reached its widest (16383 twips) or a
    // header its highest without its text wrapping; the split returns it.
    int32_t problem;
};

#pragma pack(pop)

// Cell flag word.
enum : uint32_t {
    TBLCELL_KIND = 7u,       // 0 empty, 1 text not owned, 2 owned text, 3 bar,
                             // 4 range (label, minimum, maximum), 5 HTML only
    TBLCELL_ALIGN = 3u << 3, // 0 left, 1 centre, 2 right
    TBLCELL_WRAP = 1u << 7,
    TBLCELL_MERGE_LEFT = 1u << 8,
    TBLCELL_MERGE_UP = 1u << 9,
    TBLCELL_SHADE = 3u << 10, // 0 none, 1 shade colour 1, 2 shade colour 2
    TBLCELL_VERT = 1u << 12,
    TBLCELL_VPLACE = 3u << 13, // 2: at the bottom of the cell
};
inline int TblCell_Kind(const TABLE_CELL& c) {
    return int(c.flags & TBLCELL_KIND);
}
inline int TblCell_Align(const TABLE_CELL& c) {
    return int((c.flags >> 3) & 3);
}
inline int TblCell_Shade(const TABLE_CELL& c) {
    return int((c.flags >> 10) & 3);
}

enum : uint32_t {
    RPTTBL_TYPE = 0xFu,
    RPTTBL_NO_SHADE = 1u << 4,
    RPTTBL_GRIDS = RPT_TABLE_GRIDS,
};
constexpr int kRptTblMaxWidth = 16383;
constexpr int kRptTblMaxHeadHeight = 4095;
constexpr uint32_t kRptTblShade1 = 0xFFE8E8; // light blue
constexpr uint32_t kRptTblShade2 = 0xE8FFFF; // light yellow

// ---- The record ----
void RptTbl_Encode(const RPT_TABLE& t, uint8_t* out); // 16 bytes
void RptTbl_Decode(const uint8_t* in, RPT_TABLE& t);  // pointers null, grid count 0
int RptTbl_GridCount(const RPT_TABLE* t);
TABLE_GRID* RptTbl_Grid(const RPT_TABLE* t); // the first grid, or null
// A cell by 0-based row and column; null outside the grid.
TABLE_CELL* RptTbl_Cell(const RPT_TABLE* t, int row, int col);

// ---- Building, copying, freeing ----
void RptTbl_Init(RPT_TABLE* t, int type);
void RptTbl_InitGrid(RPT_TABLE* t, int type, int rows, int cols, int headRows, int stubCols);
void RptTbl_SetupGrid(RPT_TABLE* t, int rows, int cols, int headRows, int stubCols, int lineHeight);
void RptTbl_Free(RPT_TABLE* t);
void RptTbl_FreeGrid(TABLE_GRID* g);
// For a byte copy of a tile: forgets the grids without freeing them.
void FigDraw_DetachColumns(RPT_TABLE* t);
void RptTbl_Copy(const RPT_TABLE* src, RPT_TABLE* dst, int deep);
void RptTbl_CopyGrid(const TABLE_GRID* src, TABLE_GRID* dst);

void RptTbl_SetColFlags(RPT_TABLE* t, int col, int flag0, int flag1);
void RptTbl_SetColWidth(RPT_TABLE* t, int col, int width);
int RptTbl_FitColWidth(RPT_TABLE* t, int col, int width);
void RptTbl_SetRowBreak(RPT_TABLE* t, int row, int on);
int RptTbl_RowBreak(const RPT_TABLE* t, int row);
void RptTbl_SetHeadHeight(RPT_TABLE* t, int row, int height);
int RptTbl_FitHeadHeight(RPT_TABLE* t, int row, int height);
// Moves the cell into the grid (the grid owns its text; the source's text
// is cleared). The grid cell is overwritten, not freed.
void RptTbl_PutCell(RPT_TABLE* t, int row, int col, TABLE_CELL* cell);
int RptTbl_RowHeight(const RPT_TABLE* t, int row, const TABLE_PIECE* piece);
// Spans from a cell over the cells merged into it, up to the grid's or the
// piece's end; the spanned width (height) includes padding.
int RptTbl_ColSpan(const RPT_TABLE* t, int row, int col, const TABLE_PIECE* piece, int* width);
int RptTbl_RowSpan(const RPT_TABLE* t, int row, int col, const TABLE_PIECE* piece, int* height);

void TblCell_Init(TABLE_CELL* c, int kind);
void TblCell_Free(TABLE_CELL* c);
void TblCell_SetText(TABLE_CELL* c, const char* text);
// Range cells: appends a zero-terminated part at *pos (grows with a
// reserve; the last part sizes the block exactly).
void TblCell_AppendPart(TABLE_CELL* c, const char* text, int* pos, int last);
const char* TblCell_GetText(const TABLE_CELL* c);

// ---- Fitting and pieces ----
// The fitting operations below wrap with the painter after selecting the
// style's font; where a text does not wrap even at the widest column the
// grid keeps figure problem 62 (RptTbl_GridProblem), which the split gives.
int RptTbl_GridProblem(const RPT_TABLE* t);
// The text with a line break put inside every word wider than the width,
// where the word reaches it (at least one character a line): how a body cell
// shows a word its column cannot hold.
std::string RptTbl_BreakLongWords(PRINTPAINT* pp, const char* text, int width);
// The painter's wrap of a text at the width (no indents, left aligned) into
// the caller's block, except that a word wider than the width is broken
// where the width ends, a line ending inside it, as a text that is read
// again to be painted must show such a word. 0, or 1 as the painter's wrap
// refuses (a word with formatting codes too wide, a width under one
// character, more lines than a block holds).
int RptTbl_WrapBreakingWords(PRINTPAINT* pp, const char* text, int width, TEXTWRAP** wrap);
void RptTbl_FitColumn(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int firstRow,
                      int lastRow, int col);
void RptTbl_FitVertHeader(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int row,
                          int firstCol, int lastCol);
int RptTbl_FitHeaderRow(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int row, int firstCol,
                        int lastCol);
// The heading of a bar column: rounds the limits, sets the grid's zero
// position and puts a range cell of label and limits at (row, col). The
// extent (widest line, height) of the wrapped label.
POINT RptTbl_MakeRangeCell(RPT_TABLE* t, POINT* extent, PRINTPAINT* pp, const TXSTY_RCD* style,
                           int row, int col, float* minimum, float* maximum, const char* label);
// Runs of data columns: *lastCol -1 before the first run; 1 none left, 0 a
// run [*firstCol, *lastCol], -1 not even one column fits.
int RptTbl_NextColPiece(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int width,
                        int stubWidth, int* firstCol, int* lastCol, int* usedWidth);
// Row heights for a run of data columns (a new heap block of one entry per
// row in *heights, freed by the caller), the header rows' height with
// padding and the total of all rows with padding.
void RptTbl_PieceRowHeights(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int firstCol,
                            int lastCol, uint16_t** heights, int* headHeight, int* total);
// Runs of body rows: *lastRow -1 before the first run; 0 none left, else 1
// with *placed telling whether a run [*firstRow, *lastRow] was found.
int RptTbl_NextRowPiece(RPT_TABLE* t, int height, int used, const uint16_t* heights, int* firstRow,
                        int* lastRow, int* usedHeight, int* finished, int* placed, int* full);
void RptTbl_AddPiece(RPT_TABLE* t, int page, int top, int firstRow, int lastRow, int firstCol,
                     int lastCol, int width, int height, const uint16_t* heights);
// 0 split, -1 needs more width, -2 move the figure to the next page, 87 the
// table cannot be split to fit the page.
int RptTbl_Split(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int keep, int width,
                 int pageHeight, int top, int* endPos);

// ---- Output ----
int RptTbl_Paint(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, const TILE_REF* ref,
                 DOCUMENT* doc, uint32_t barColour);
int RptTbl_WriteHtml(RPT_TABLE* t, WEB_OUT* out, const TXSTY_RCD* style, const TILE_REF* ref,
                     DOCUMENT* doc, int level);
void RptTbl_WriteText(RPT_TABLE* t, VSTR* text);
