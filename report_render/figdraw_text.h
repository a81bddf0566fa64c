// Text figures (type 1): the figure's items as running text in the tile's
// line list, built by the layout pass while the tile has pending updates and
// broken into pages each pass; paint and HTML read the list.
#pragma once

#include <cstdint>

struct FIGURE;
struct FIG_ITEM;
struct FIG_CALC;
struct TALLY_ITEM;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;
struct LINE_LIST;
struct WEB_OUT;
struct TXSTY_RCD;

// The project's text style record of the figure tile's text style.
const TXSTY_RCD* FigDraw_TileTextStyle(const TILE_REF* ref);

// What the item builders share during one layout pass.
struct TEXT_CTX {
    TILE_REF* ref;
    DOCUMENT* doc;
    PRINTPAINT* pp; // the text style selected
    LINE_LIST* list;
    FIG_CALC* calc;
    int width; // available width W
    int h;     // line height
    int countDec, pctDec, statDec;
};

// A context for building the tile's line list with the tile's text style
// selected (decimals 0).
TEXT_CTX FigDraw_TextContext(PRINTPAINT* pp, TILE_REF* ref, DOCUMENT* doc, LINE_LIST* list,
                             int width);
// Breaks a figure's line list into pages from the tile's end position and
// moves the end position past it: 0, or -2 when the list cannot start where
// the figure starts.
int FigDraw_PaginateList(LINE_LIST* list, TILE_REF* ref, DOCUMENT* doc, int lineHeight);

// 0, a figure problem, -1 (a line does not fit the width) or -2 (the list
// cannot start where the figure starts).
int FigDraw_TextLayout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                       DOCUMENT* doc);
void FigDraw_TextPaint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                       DOCUMENT* doc);
// Refused with 0xD011 while the tile has pending updates.
int FigDraw_TextHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level);

// The item builders; each appends to the list. Heading gives the indent of
// the item's following lines; a column heading may deepen it.
int FigDraw_TextHeading(TEXT_CTX* c, FIG_ITEM* item, int* indent);
int FigDraw_TextColHeading(TEXT_CTX* c, FIGURE* fig, int* indent);
int FigDraw_TextFreqs(TEXT_CTX* c, TALLY_ITEM* t, int indent);
// rows: the item tally had answer rows (then no "[None]" without answers).
int FigDraw_TextWritten(TEXT_CTX* c, TALLY_ITEM* t, FIG_ITEM* item, int indent, bool rows);
// The frame lays the figure of the tile record out again, wider, because a
// line did not fit: the answers its text figure listed are kept for that try
// instead of being listed again (null: the frame's pass has ended).
void FigDraw_TextWidening(const void* tileRecord);
int FigDraw_TextAddItem(TEXT_CTX* c, const char* text, uint32_t flags, int indent, int wrapWidth);

// The number of text columns for answers cells: h line height, width W,
// indent I, labelW the widest label on one line, wordW the widest word of
// the labels (the least a wrapped label needs), valueW the value texts'
// width, fixed the tile's column count (0 automatic). -1 when not even a
// wrapped label fits (the frame widens the figure), 0 for one answer a line
// with wrapped labels.
int FigDraw_TextColumns(int h, int width, int indent, int labelW, int wordW, int valueW,
                        int answers, int fixed);
