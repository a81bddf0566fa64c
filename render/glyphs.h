// The smallest marks of a questionnaire page: one answer box in the
// questionnaire's checkbox style (in twips), and the screen controls (in
// device pixels) with the 3-D look of the system colours or the colours of a
// touch-screen colour set.
#pragma once

#include <cstdint>

#include "util/paint.h"

struct DOCUMENT;
struct SCALE_RCD;

// Box alignments at x.
enum : int { BOX_ALIGN_LEFT = 0, BOX_ALIGN_CENTRE = 1, BOX_ALIGN_RIGHT = 2 };

// Draws one box with its top at y: drop-shadow square, numbered drop-shadow
// (the number in the small scale style to its right), thin-line bubble or
// square, the pre-printed form style's cell text ("##" without a form start;
// else row and letter: low byte the first row, high byte the place of the
// first letter in the alphabet, five letters a row) or a screen radio button
// or check box; the touch-screen style draws nothing here. Module 4; 0xD001
// for a missing painter or document.
void Scale_DrawBox(const SCALE_RCD* scale, PRINTPAINT* p, int x, int y, const DOCUMENT* doc,
                   int align, int answered, COLORREF colour, int number, int formStart);

// Control types.
enum : int {
    GFX_CHECK = 0,
    GFX_RADIO = 1,
    GFX_FIELD = 2, // text field or push button
    GFX_ICON_BUTTON = 3,
    GFX_ARROW_UP = 4,
    GFX_ARROW_DOWN = 5,
    GFX_TRACK = 6,
    GFX_LEGEND_BUTTON = 7,
    GFX_TOUCH_BUTTON = 8,
};
// A touch-screen colour set: face, highlight, dark shadow, selected
// indicator, unselected indicator.
constexpr int kGfxColours = 5;

// Draws one control into the rectangle (device pixels of the painter's
// context). colours is a colour set of kGfxColours or null for the system
// colours. Nothing without a painter or for a type above 8. The device
// context's pen, brush, colours, background mode and the painter's font
// height are put back.
void Gfx_DrawControl(PRINTPAINT* p, int type, int left, int top, int right, int bottom, int greyed,
                     int selected, int pressed, int framed, const char* text, void* icon,
                     POINT hotspot, const uint32_t* colours);
