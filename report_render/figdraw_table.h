// Table figures (type 2): the row walk that the layout, paint and report
// table passes share, and the table layout record kept in the tile.
//
// The layout record is the tile's table row cache: label column width
// (Fig_GetTblLayWidth), percent and count text widths, value lines, the
// wrapped row labels (every label of every row in order, present only when
// some label must wrap) and the pieces. A piece is one band of the table on
// one page or page column, 16 bytes:
//   0 u16 data columns (low byte), bit 8 starts a new page column or page
//   2 i16 first step of its columns (the heading painter's cursor)
//   4 i16 header height   6 i16 body height   8 i16 row count
//  10 i16 index of its first wrapped label   12 i16 first row (1-based)
//  14 i16 first data column (1-based)
// Two layouts: Rows (each item's answer rows, its total row and its
// statistic rows; the columns are the crosstab columns) and Columns (one
// row per item with its count and percent in the label column; one column
// per statistic of the items).
#pragma once

#include <cstdint>

#include "report_render/fig_iter.h"

struct FIGURE;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;

struct TBL_PIECE {
    int cols;
    bool newColumn;
    int firstStep;
    int headerHeight;
    int bodyHeight;
    int rowCount;
    int labelIndex;
    int firstRow;
    int firstCol;
};
void TblPiece_Load(const uint8_t* at, TBL_PIECE* p);
void TblPiece_Store(uint8_t* at, const TBL_PIECE& p);

enum : uint16_t {
    TBLROW_GREY = 1u << 1,
    TBLROW_STAT_COLS = 1u << 2, // the Columns layout
    TBLROW_PCT_BELOW = 1u << 3,
    TBLROW_WRAPS = 1u << 4, // labels come from the tile's wrapped labels
};

constexpr int kTblMaxLabels = 2; // an item's label and the row's own

struct TBL_ROW_CTX {
    FIG_ITER rows;
    TILE_REF* tile;
    FIGURE* fig;
    PRINTPAINT* painter;
    FIG_CALC* calc;
    int h;
    int gapRow, gapRule;
    int rowHeight;
    int labelLines;
    int minValueLines;
    int colWidth;
    uint16_t flags;
    int row;        // 1-based number of the current row
    int wrapCursor; // index of the row's first wrapped label
    int valueLines; // Columns layout: stacked value lines of every row
    bool open;
    // The current row's labels (levels from the highest down) and their
    // wrapped line counts.
    int labelCount;
    int labelLevel[kTblMaxLabels];
    char labels[kTblMaxLabels][kFigIterText + 1];
    int labelLinesOf[kTblMaxLabels];
};

int FigDraw_TableRowsBegin(TBL_ROW_CTX* ctx, FIGURE* fig, PRINTPAINT* painter, FIG_CALC* calc,
                           TILE_REF* tile, int measuring);
// Rewinds and moves before row (1-based) with the wrapped-label index of its
// first label: the next FigDraw_TableNextRow gives that row.
int FigDraw_TableRowsSeek(TBL_ROW_CTX* ctx, int row, int wrapIndex);
void FigDraw_TableRowsEnd(TBL_ROW_CTX* ctx);
// 0 with the next row ready (labels, lines, height), -1 after the last.
int FigDraw_TableNextRow(TBL_ROW_CTX* ctx, int first);
// The row's label k (0-based) and its stored wrap (null: one line).
const TEXTWRAP* FigDraw_TableLabelWrap(const TBL_ROW_CTX* ctx, int k);
// The indent of a row's label k.
int FigDraw_TableLabelIndent(const TBL_ROW_CTX* ctx, int k);
// Whether the current row is an item's last (a rule below it).
bool FigDraw_TableRowEndsBlock(const TBL_ROW_CTX* ctx);

// The formatted statistic of the current row (Rows layout) or of statistic
// stat of the current item; notes gets the footnoted labels.
int FigDraw_TableStatText(TBL_ROW_CTX* ctx, uint32_t stat, double value, char* out);
int FigDraw_TableStatWidth(TBL_ROW_CTX* ctx, uint32_t stat, double value);
// Statistic stat of the current item (the Columns layout).
double FigDraw_TableItemStat(TBL_ROW_CTX* ctx, uint32_t stat);
// The label of the item's k-th statistic (1-based, lowest bit first), at
// least kFigIterText + 1 bytes.
void TblStat_Label(const FIG_ITEM* item, int k, char* out);
