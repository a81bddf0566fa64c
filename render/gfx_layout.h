// The layout of graphics: the size of a graphic part (text, picture, line,
// box or answer summary) with its insets, and the placement of a page
// graphic that follows its anchored tile.
//
// The graphic part's first 24 bytes hold the layout result: the tile's
// total width and height (i32 at 0 and 4) and the content rectangle inside
// it (left, top, right, bottom at 8), relative to the tile's top-left.
// Cache block 52 holds the text's TEXTWRAP.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

// Graphic kinds (bits 0-2 of the part's flags).
enum : int { GFX_TEXT = 0, GFX_PICTURE = 1, GFX_LINE = 2, GFX_BOX = 3, GFX_ANS_SUMMARY = 4 };
constexpr uint16_t GFX_WEB_PLAIN = 0x80; // a web text written as it is

inline int Gfx_Kind(const TILE_GRAPHIC* g) {
    return g ? g->flags & 7 : -1;
}
POINT Gfx_TotalSize(const TILE_GRAPHIC* g);
RECT Gfx_ContentRect(const TILE_GRAPHIC* g);
void Gfx_SetLayout(TILE_GRAPHIC* g, POINT total, RECT content);
TEXTWRAP* Gfx_Wrap(const TILE_GRAPHIC* g);

struct DOCUMENT;

// doc: the document's number in the project. Errors under module 0x3C.
int Fmt_LayoutGraphic(TILE_GRAPHIC* g, PRINTPAINT* painter, int width, POINT* size, int doc,
                      TILE_REF* ref);
// Errors under module 0x39.
void Fmt_LayoutPageGraphic(TILE_REF* ref, PRINTPAINT* painter, int doc);

// Installs the layout as the tile engine's graphic measure.
void Gfx_InstallHooks();
