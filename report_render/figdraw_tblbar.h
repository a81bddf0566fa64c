// Table + Bar figures (type 3): a report table of one item against the
// crosstab columns with one statistic drawn as a bar in its last column.
// The layout pass builds the table into the tile's report table while the
// tile has pending updates and splits it into pieces every pass; paint and
// HTML hand the kept table to the report table operations.
//
// Two builds: percent bars (bar statistic kTblBarPercent) give a row per
// answer row of the item, a value column per crosstab column (or per value
// kind with one column) and each row's percent as a bar; statistic bars
// give a row per crosstab column, a column per answer row of the item and
// the bar of the chosen statistic of the column's forms.
#pragma once

#include <cstdint>
#include <string>

struct SCALE_RCD;
struct RESCALE;
struct FIGURE;
struct FIG_CALC;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct WEB_OUT;
struct RPT_TABLE;
struct TALLY_ITEM;
struct TXSTY_RCD;

// Puts an owned text (an empty cell for none) with the flags at (row,
// col) of a report table, freeing what the cell held.
void FigDraw_PutTextCell(RPT_TABLE* t, int row, int col, const std::string& text, uint32_t flags);

// The bar statistics.
constexpr uint32_t kTblBarPercent = 0x40000;
constexpr uint32_t kTblBarMean = 32, kTblBarMedian = 64, kTblBarMin = 256, kTblBarMax = 512;
constexpr uint32_t kTblBarTopBox = 2048, kTblBarBottomBox = 4096;

// The bar scale [*left, *right] of statistic stat: the stored ends where
// both are set; percents 0 to 100; Mean, Median, Minimum and Maximum the
// value range of the rescale, else of the scale (reversed for one that
// runs best first); Top and Bottom Box 0 to 100. Else, from the row values
// (n of them, the no-value marker for none): their least to their greatest,
// from 0 when all are above 0, and 0 to 0 when none has a value.
void FigDraw_TblBarRange(uint32_t stat, float storedLeft, float storedRight, const RESCALE* rescale,
                         const SCALE_RCD* scale, bool reversed, const float* values, int n,
                         float* left, float* right);
// A row's bar: (value - left) x 1000 / (right - left), truncated; value
// itself in place of (value - left) when the grid has a zero position.
// false (an empty bar cell) for the no-value marker or an empty scale.
bool FigDraw_TblBarValue(float value, float left, float right, bool zeroPosition, int* bar);

// What the builds share during one layout pass.
struct TBLBAR_CTX {
    FIGURE* fig;
    PRINTPAINT* pp; // the text style selected
    const TXSTY_RCD* style;
    RPT_TABLE* table;
    TILE_REF* ref;
    DOCUMENT* doc;
    FIG_CALC* calc;
    uint32_t stat; // the bar statistic
    int boxes;     // its top (bits 0-3) and bottom (4-7) box counts
    bool below;    // percents below counts
};

// 0, a figure problem, -1 (wider), -2 (move on) or an error.
int FigDraw_TblBarLayout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                         DOCUMENT* doc);
void FigDraw_TblBarPaint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                         DOCUMENT* doc);
// Refused with 0xD011 while the tile has pending updates.
int FigDraw_TblBarHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level);

// The builds into c->table: 0 or a figure problem (61 no crosstab column,
// 60 an item without rows, or the calculation's).
int FigDraw_TblBarPctBuild(TBLBAR_CTX* c);
int FigDraw_TblBarStatBuild(TBLBAR_CTX* c);

// Value cell modes: 1 the shown values on lines of one cell, 2 on one line,
// 3 each in a cell of its own from col on; negative for the item's total
// row. The item tally stands on the row. Widens the columns written.
int FigDraw_TblBarPutValues(FIGURE* fig, PRINTPAINT* painter, RPT_TABLE* table, int row, int col,
                            int mode, TILE_REF* ref, bool count, bool percent, bool cumulative,
                            TALLY_ITEM* t);
// The title cell's text (size bytes at out): the banner's crosstab label
// (with " -- " and its first item's label), or the name of the question
// group used as crosstab; empty otherwise.
void FigDraw_TblBarTitle(FIGURE* fig, FIG_CALC* calc, TILE_REF* ref, PRINTPAINT* painter,
                         DOCUMENT* doc, char* out, int size);
