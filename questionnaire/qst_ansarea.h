// Question tile answer areas and entry settings: the text paragraph
// (QTEXT_PARA) and the answer area (ANS_AREA with its entry-width word or
// BOX_LAYOUT) that question tiles carry and that every item column of a grid
// tile carries once per column, read and changed through a tile reference.
//
// A reference to a question tile (kind 4 or 5) points at the tile's own
// records; a reference to a grid tile points at the records of its current
// column, which the grid walk (questionnaire/grid_tile.h) sets. In a question
// tile the kind decides which companion the area has (kind 4 its entry-width
// word, kind 5 its box layout); in a grid column bit 6 (entry-width word) or
// bit 7 (box layout) of the area's option word does.
//
// The run-time box rectangle table of an area is a sized heap block that the
// area owns: an unsigned 16-bit slot count N, then N rectangles of four
// 16-bit values (left, top, right, bottom; twips relative to the tile).
// Rectangles are addressed by box codes (ANS_BOX_*, and 1 and up for the
// entry itself or the boxes, ranks and character cells in drawing order);
// which code has which slot follows the area's entry layout.
//
// Errors report under module 0x3d (Qst_TileDotFill and Qst_AnsAreaHasBreaks
// under 0x39). Every operation does nothing while an error is pending. A null
// reference reports 0xD003. Getters of the text paragraph report 0xD011 for a
// reference without one; getters of the answer area give their "none" value
// (0, an empty rectangle, -32767) for a reference without an area, without an
// error. Setters report 0xD011 when the reference lacks the record they set
// and 0xD005 for a value outside their range, changing nothing.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"
#include "util/paint_win.h"

struct DOCUMENT;
struct SCALE_RCD;
struct TEXTWRAP;

// Entry layouts (ANS_AREA option word bits 0-4).
enum : int {
    ENTRY_NONE = 0,
    ENTRY_LINE_TO_MARGIN = 1,
    ENTRY_SHORT_LINE = 2,
    ENTRY_WRITE_IN = 3,
    ENTRY_CIRCLE = 4,
    ENTRY_NUMBERED_RULER = 5,
    ENTRY_RULER = 6,
    ENTRY_NO_VISIBLE = 7,
    ENTRY_CHECKBOXES = 8,
    ENTRY_GRAPHIC = 9,
    ENTRY_LIST = 10,
    ENTRY_PULLDOWN = 11,
    ENTRY_BAR_GRAPH = 12,
    ENTRY_BUTTONS = 13,
    ENTRY_BUBBLES = 14,
    ENTRY_PATTERN_BOX = 15,
    ENTRY_TICK_BOX = 16,
    ENTRY_BAR_CODE = 17,
};

// ANS_AREA option word.
enum : uint16_t {
    ANS_F_LAYOUT = 0x1F,
    ANS_F_RIGHT_OF_TEXT = 1u << 5,
    ANS_F_ENTRY_WIDTH = 1u << 6, // grid columns: the entry-width word is in force
    ANS_F_BOX_LAYOUT = 1u << 7,  // grid columns: the box layout is in force
    ANS_F_LINES = 0x3Fu << 8,    // entry lines of a written answer, 0 automatic
};

// Label styles (BOX_LAYOUT option word bits 12-15).
enum : int {
    LABEL_RIGHT_OF_BOXES = 1,
    LABEL_HORIZONTAL_ABOVE = 2,
    LABEL_45_ABOVE = 3,
    LABEL_STACKED_ABOVE = 4,
    LABEL_VERTICAL_ABOVE = 5,
    LABEL_LISTED_ABOVE = 6,
    LABEL_NONE = 7,
};

// Box orderings (BOX_LAYOUT option word bits 21-22).
enum : int {
    BOX_ORDER_SCALE = 0,
    BOX_ORDER_RANDOM = 1,
    BOX_ORDER_REVERSED = 2,
    BOX_ORDER_DRAG = 3,
};

// BOX_LAYOUT option word.
enum : uint32_t {
    BOX_F_COLUMNS = 0x3F,            // preferred box columns, 0 automatic
    BOX_F_COLUMNS_USED = 0x3Fu << 6, // laid out
    BOX_F_LABEL_STYLE = 0xFu << 12,
    BOX_F_NO_LABELS_ABOVE = 1u << 16, // labels above are painted only while clear
    BOX_F_LABEL_LINES = 7u << 17,
    BOX_F_ORDERING = 3u << 21,
    BOX_F_OTHER_IN_COLUMNS = 1u << 23,
    BOX_F_END_LABELS = 1u << 24,
    BOX_F_WEB_NA_BOX = 3u << 25, // 0 automatic, 1 yes, 2 no
};

// Box codes besides 1 and up.
enum : int {
    ANS_BOX_EXTRA = -1, // a further rectangle of the area set by scale layout
    ANS_BOX_NA = -2,
    ANS_BOX_BAR1 = -3, // the three parts of an adjustable bar graph
    ANS_BOX_BAR2 = -4,
    ANS_BOX_BAR3 = -5,
    ANS_BOX_UNION = -6, // only when asking: the union of the boxes
    ANS_BOX_NO_ANSWER = -7,
    ANS_BOX_OTHER = -8,
};

// ---- Text paragraph ----
int Qst_TileTextAlign(const TILE_REF* ref);
int Qst_TileLeftIndent(const TILE_REF* ref);
int Qst_TileFirstIndent(const TILE_REF* ref);
int Qst_TileRightIndent(const TILE_REF* ref);
// The paragraph's text style; for an in-line graphic tile its graphic's.
int Qst_TileTextStyle(const TILE_REF* ref);
// The wrapped question text (owned by the tile), or null.
TEXTWRAP* Qst_TileTextWrap(const TILE_REF* ref);
// The question text rectangle: the tile's content rectangle (kinds 2-5).
RECT Qst_TileTextRect(const TILE_REF* ref);

// 0-3 (left, center, right, justify).
void Qst_TileSetTextAlign(TILE_REF* ref, int align);
// -32767 or 0-28800.
void Qst_TileSetLeftIndent(TILE_REF* ref, int twips);
void Qst_TileSetRightIndent(TILE_REF* ref, int twips);
// -32767 or -28800 to 28800 (negative hangs).
void Qst_TileSetFirstIndent(TILE_REF* ref, int twips);
// 1-32767.
void Qst_TileSetTextStyle(TILE_REF* ref, int style);
// The tile takes the wrap; the one it held is freed.
void Qst_TileSetTextWrap(TILE_REF* ref, TEXTWRAP* wrap);
void Qst_TileSetTextRect(TILE_REF* ref, const RECT* rect);

// ---- Answer area ----
RECT Qst_AnsAreaRect(const TILE_REF* ref);
TILE_RECT* Qst_AnsAreaRectPtr(const TILE_REF* ref);
int Qst_AnsAreaLayout(const TILE_REF* ref);
int Qst_AnsAreaLabelStyle(const TILE_REF* ref);
// 1 right of the question text, 0 below it.
int Qst_AnsAreaIsRightOfText(const TILE_REF* ref);
// The entry-width word, else the box layout's entry width, else -32767.
int Qst_AnsAreaEntryWidth(const TILE_REF* ref);
// The box layout's value; -32767 without a box layout.
int Qst_AnsAreaBoxStep(const TILE_REF* ref);
int Qst_AnsAreaFirstBoxOfs(const TILE_REF* ref);
int Qst_AnsAreaUsedBoxStep(const TILE_REF* ref);
int Qst_AnsAreaFirstBoxCentre(const TILE_REF* ref);
// 1 when the layout is checkboxes and a forced column break is set for one of
// the scale's boxes.
int Qst_AnsAreaHasBreaks(const TILE_REF* ref, const SCALE_RCD* scale);

void Qst_AnsAreaSetRect(TILE_REF* ref, const RECT* rect);
// 0-17.
void Qst_AnsAreaSetLayout(TILE_REF* ref, int layout);
// 1-32767.
void Qst_AnsAreaSetLabelStyle(TILE_REF* ref, int style);
// The low bit of on.
void Qst_AnsAreaSetRightOfText(TILE_REF* ref, int on);
// The entry-width word, else the box layout's entry width: -32767, 1-32767.
void Qst_AnsAreaSetEntryWidth(TILE_REF* ref, int twips);
// Box layout settings: -32767, 1-32767.
void Qst_AnsAreaSetBoxStep(TILE_REF* ref, int twips);
void Qst_AnsAreaSetFirstBoxOfs(TILE_REF* ref, int twips);
// 0-32767.
void Qst_AnsAreaSetUsedBoxStep(TILE_REF* ref, int twips);
// 1-32767.
void Qst_AnsAreaSetFirstBoxCentre(TILE_REF* ref, int twips);
// BOX_ORDER_* (0-3); a value out of range reports 0xD011.
void Qst_AnsAreaSetOrdering(TILE_REF* ref, int ordering);
// No-answer box of a paged web survey: 0 automatic, 1 yes, 2 no; out of
// range reports 0xD011.
void Qst_AnsAreaSetWebNaBox(TILE_REF* ref, int choice);
// The box order list becomes a copy of the given block; null frees it.
void Qst_AnsAreaSetBoxOrder(TILE_REF* ref, const uint8_t* list);
// Bit sets over the scale's boxes (bit n-1 for box n): (n+7)/8 bytes of bits
// are copied; null with n = 0 frees the set. bits and n must both be given or
// both be absent, n not negative (else 0xD011).
void Qst_AnsAreaSetHiddenBoxes(TILE_REF* ref, const uint8_t* bits, int n);
void Qst_AnsAreaSetBreakBoxes(TILE_REF* ref, const uint8_t* bits, int n);
// The box layout takes the wrapped labels block; the old one is freed first.
void Qst_AnsAreaSetLabelBlock(TILE_REF* ref, void* block);

// 1 when dots fill the gap between the question text and an answer area on
// its right: never in a web document; dot-fill mode 2 on, 3 off, 1 the
// document's choice (bit 0 of its questionnaire settings); mode 0 reports
// 0xD011.
int Qst_TileDotFill(const TILE_REF* ref, const DOCUMENT* doc);

// ---- Box rectangles ----
// Gives the current area a new zeroed table sized for its entry layout:
// answer positions + 4 (layouts 4, 5, 6, 8, 13), 2 (10, 11), 4 (12), one per
// character of the scale's pattern or the cells that fit the answer width
// (14-16), 1 otherwise; layout 9 or a code outside 1-17 reports 0xD011. A
// null scale releases the table.
void Qst_AnsAreaPrepareRects(TILE_REF* ref, const SCALE_RCD* scale, const DOCUMENT* doc);
// Gives the area a zeroed table of the character cells that fit width:
// (width + 1) / pitch, the pitch being 0.8 x the document's entry box height
// (rounded half up). No settings or a pitch below 1 give no cells (and no
// table). Returns the cell count.
int Qst_TickCellCount(TILE_REF* ref, int width, const DOCUMENT* doc);
// Stores the rectangle of a box code: a negative left or top is stored as 0,
// right at least the given left, bottom at least the given top. A code
// without a slot reports 0xD005.
void Qst_SetAnsBoxRect(TILE_REF* ref, int code, int left, int top, int right, int bottom);
// The same after checking that the area has a table (0xD011 otherwise).
void Qst_SetAnsBoxRectIfAny(TILE_REF* ref, int code, int left, int top, int right, int bottom);
// Steps *code (start with 0) to the next box code of the layout's drawing
// order whose rectangle is not empty: 1 with that rectangle, 0 at the end.
int Qst_NextAnsBox(const TILE_REF* ref, int* code, RECT* out);
// The rectangle of a code moved by dx and dy; empty when the code has no slot
// or the area no table. ANS_BOX_UNION gives the union (not moved) of what
// Qst_NextAnsBox yields from code 0, up to its end or to code -1.
void Qst_GetAnsBoxRect(const TILE_REF* ref, RECT* out, int code, int dx, int dy);

// 1 for a paper questionnaire: no questionnaire settings, or neither web
// survey nor disk/kiosk settings.
int Doc_IsPaperQstnr(const DOCUMENT* doc);
