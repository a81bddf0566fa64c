// The callout of an anchored page graphic: the line from the anchor point
// to the graphic (or to its first text line), the two end markers and the
// rectangle they take. Everything is in twips. Errors go to module 0x3A.
#pragma once

#include "tiles/tile_rcd.h"
#include "util/paint.h"

// Anchor flag bits.
enum : uint32_t {
    ANCHOR_KIND_MASK = 7,  // 1: the callout line is drawn
    ANCHOR_CALL_ARROW = 8, // callout end styles
    ANCHOR_CALL_DOT = 16,
    ANCHOR_END_ARROW = 0x40, // anchor end styles
    ANCHOR_END_DOT = 0x80,
    ANCHOR_NOT_MOVED = 0x200, // the graphic does not follow its tile
};

struct ANCHOR_GEOM {
    POINT line[3];      // anchor point, start, elbow
    POINT callArrow[3]; // at the elbow
    POINT endArrow[3];  // at the anchor point
    RECT callDot;       // the square dots
    RECT endDot;
    RECT bounds;
};

void Rect_IncludePoint(RECT* r, int x, int y);
// rect: the graphic's rectangle; textLine (may be null) the rectangle of its
// first text line.
void Anchor_CalcGeometry(const TILE_ANCHOR* anchor, const RECT& rect, const RECT* textLine,
                         ANCHOR_GEOM* out);
// Draws the line and the markers of a callout (anchor kind 1 only).
void Paint_Callout(const TILE_ANCHOR* anchor, PRINTPAINT* painter, const ANCHOR_GEOM* geom);
