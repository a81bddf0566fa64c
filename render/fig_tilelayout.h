// The layout of one report figure tile (kinds 6 to 15). A report in-line
// graphic (kind 15) is sized here; every other figure is laid out by the
// report renderer's figure layout, reached through FMT_FIGURE_HOOKS.
// Without that hook such a tile keeps its pending updates and the call
// reports (0x3Dxx, 0xD011).
//
// Errors under module 0x3D.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct DOCUMENT;
struct FIGURE;

struct FMT_FIGURE_HOOKS {
    // The figure layout of tile n of the body list of document owner (its
    // owner number) for fig (null when the tile's figure number is out of
    // range). Pagination passes columns = 1. *moved (when not null) is set
    // to 1 when the figure gave up where it starts and must move on to the
    // next column or page, else 0. Returns 0 (a figure problem is kept in
    // the tile) or non-zero after an error.
    int (*layoutFigure)(FIGURE* fig, PRINTPAINT* painter, int n, int owner, int columns,
                        int* moved);
};
// Copied; null (or a null member) restores the default.
void Fmt_SetFigureHooks(const FMT_FIGURE_HOOKS* hooks);
const FMT_FIGURE_HOOKS* Fmt_FigureHooks();

// Lays out the figure tile ref (bound to the body list of doc) when it has
// pending updates; nothing otherwise. *moved (when not null) is 1 when the
// figure must move on. Returns 0, or non-zero after an error (0xD003 no
// figure tile, 0xD001 no painter, 0xD005 no document, 0xD011 no figure
// layout installed).
int Fmt_LayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc, int* moved);

// Lays the figure tile ref out again where it starts (its page, column and
// top), at its width setting or, when that is automatic, across the rest of
// its column, inside a report-on run of its report; then its space above is
// applied (Fig_TileApplySpaceAbove). Used while the mouse sizes a figure.
// Returns 0, or non-zero after an error (as Fmt_LayoutFigureTile).
int Fmt_RelayoutFigureTile(TILE_REF* ref, PRINTPAINT* painter, DOCUMENT* doc);

// Twips to points, rounded to the nearest point, halves away from zero.
int Twips_ToPoints(int n);
