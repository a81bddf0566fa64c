// The layout of one report figure tile (kinds 6 to 15). A report in-line
// graphic (kind 15) is sized here; every other figure is laid out by the
// report renderer's figure layout (FigDraw_Layout).
//
// Errors under module 0x3D.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct DOCUMENT;

// Lays out the figure tile ref (bound to the body list of doc) when it has
// pending updates; nothing otherwise. Pagination lays a figure out with one
// page column, so a part that does not fit goes on to the next page. *moved
// (when not null) is 1 when the figure gave up where it starts and must move
// on to the next column or page. Returns 0 (a figure problem is kept in the
// tile), or non-zero after an error (0xD003 no figure tile, 0xD001 no
// painter, 0xD005 no document).
int Fmt_LayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc, int* moved);

// Lays the figure tile ref out again where it starts (its page, column and
// top), at its width setting or, when that is automatic, across the rest of
// its column, inside a report-on run of its report; then its space above is
// applied (Fig_TileApplySpaceAbove). Used while the mouse sizes a figure.
// Returns 0, or non-zero after an error (as Fmt_LayoutFigureTile).
int Fmt_RelayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc);

// Twips to points, rounded to the nearest point, halves away from zero.
int Twips_ToPoints(int n);
