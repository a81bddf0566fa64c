// Scale painting: draws the answer area of a question tile, or the answer
// part of a grid cell, where scale layout placed it: labels first, then the
// boxes, lines, cells or controls of the entry layout, and, when a form is
// shown, that form's answer. Twips through the page's painter; screen-like
// controls in device pixels. Module 4; a pending error stops painting.
#pragma once

#include <cstdint>
#include <string>

#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

struct DOCUMENT;
struct SCALE_RCD;

// The answer shown in an area.
enum : uint32_t {
    SHOWN_BITS = 1,   // the answer is a bit set of boxes
    SHOWN_ANSWER = 2, // an answer is present
    SHOWN_OTHER = 4,  // an Other text is present
};
struct SHOWN_ANS {
    uint32_t flags = 0;
    uint8_t bits[32] = {}; // bit k-1 for box k
    int coded = 0;         // rating value, box number or rank
    std::string text;      // a written answer, or the caller's text
    std::string other;     // the Other text
};

// The entry. form 0 shows no answer; pressedBox is a box code (0 none);
// text, when given, is shown as the answer. A tile still to be laid out is
// refused with 0xF200 and nothing is drawn.
void Scale_PaintAnsArea(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                        int form, int boxesOnly, int pressedBox, const char* text);
// Fills the shown answer of a question and form. screen is 1 for a screen or
// measuring painter: a question the current form skipped shows its answer
// there and nowhere else. The answer of a respondent login's question shows
// one "*" per character.
void Scale_LoadShownAnswer(SHOWN_ANS* shown, int question, const SCALE_RCD* scale,
                           const DOCUMENT* doc, int hasBoxLayout, int form, int screen,
                           const char* text);
// 1 when the box code is answered: n/a (-2), no answer (-7), Other (-8) by
// the scale's tests, box k by its bit or by the coded value.
int Scale_IsPosAnswered(const SHOWN_ANS* shown, int code, const SCALE_RCD* scale);

void Scale_PaintBoxes(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                      const TXSTY_RCD* labelStyle, TILE_REF* tile, int left, int top, int right,
                      int bottom, const SHOWN_ANS* shown, COLORREF labelColour, COLORREF boxColour,
                      int boxesOnly, int pressedBox);
void Scale_PaintEntry(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                      const TXSTY_RCD* labelStyle, TILE_REF* tile, int left, int top, int right,
                      int bottom, const SHOWN_ANS* shown, COLORREF colour, int boxesOnly);
void Scale_PaintUndefined(PRINTPAINT* p, const DOCUMENT* doc, const TXSTY_RCD* labelStyle,
                          const TILE_REF* tile, int x, int y);

// The per-layout painters; the rectangle is the area's.
void Scale_PaintBoxGlyphs(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                          const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                          int right, int bottom, const SHOWN_ANS* shown, COLORREF boxColour,
                          int pressedBox);
void Scale_PaintRowLabels(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                          const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                          int right, int bottom, COLORREF colour);
void Scale_PaintRatingLabels(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                             const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                             int right, int bottom, COLORREF colour);
void Scale_PaintRuler(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                      const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                      int right, int bottom, const SHOWN_ANS* shown, COLORREF colour);
void Scale_PaintBarGraph(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                         const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                         int right, int bottom, const SHOWN_ANS* shown, int pressedBox);
void Scale_PaintList(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                     const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                     int right, int bottom, const SHOWN_ANS* shown);
// A strip of n write-in cells with tick marks between them.
void Scale_PaintTickCells(PRINTPAINT* p, RECT cells, int n, COLORREF colour);
