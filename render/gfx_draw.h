// Drawing of graphics: the outline and background of a tile, its dashed or
// solid edges and drop shadow, the graphic part's text, picture, line, box
// or answer-summary placeholder, and a page graphic with its callout.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

// Edges of Paint_OutlineEdge.
enum : int { EDGE_TOP = 1, EDGE_RIGHT = 2, EDGE_BOTTOM = 3, EDGE_LEFT = 4 };

// rect in device pixels. Errors under module 0x3C.
void Paint_OutlineAndFill(const TILE_OUTLINE* o, PRINTPAINT* painter, RECT rect, int doc);
void Paint_OutlineEdge(const TILE_OUTLINE* o, PRINTPAINT* painter, RECT rect, int edge);
// x, y in twips; doc the document's number. Errors under module 0x3C.
void Paint_DrawGraphicAt(TILE_GRAPHIC* g, PRINTPAINT* painter, int x, int y, int doc,
                         TILE_REF* ref);
// Errors under module 0x39.
void Paint_DrawGraphic(TILE_REF* ref, PRINTPAINT* painter, int x, int y, int doc);
void Paint_PageGraphic(TILE_REF* ref, PRINTPAINT* painter, int doc);

// The text a picture graphic shows in place of its picture ("Missing image
// name.gif]" and the like), or null when the picture is drawn.
const char* Gfx_PictureNotice(const TILE_GRAPHIC* g, int web, char* buf, int size);
