// Grid tile layout: the widths of the label, item and group-heading columns,
// the wrapped row labels (with their automatic numbers) and column texts,
// the heights of the rows and of the heading bands of blank rows, and the
// tile's size. Each item column's scale is laid out by scale layout in the
// column's width. Painting (render/grid_paint.h) only draws what is stored.
//
// Lengths are twips. Errors under module 0x3d: 0xD001 null painter, 0xD003
// null reference, 0xD005 a reference that is no grid tile or a null
// document.
#pragma once

#include <string>

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct DOCUMENT;
struct SCALE_RCD;

// Lays the tile out when its pending-update flags are set.
void Grid_TileLayout(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc);

// Wraps the row labels in width labelWidth (question rows at least ansHeight
// high); nonzero when a label does not fit.
int Grid_TileWrapRowLabels(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int labelWidth,
                           int ansHeight, int hasLabelCols);
// The columns' and rows' sizes: total width and body height in *size.
void Grid_TileLayoutColumns(TILE_REF* ref, POINT* size, PRINTPAINT* painter, const DOCUMENT* doc,
                            int labelWidth, int labelHeight, int showHeads);
// The text of the reference's current row as it is wrapped and drawn: its
// automatic number, then its label in the document's language.
std::string Grid_TileRowText(TILE_REF* ref, const DOCUMENT* doc);
// The scale of the reference's current column, or null.
const SCALE_RCD* Grid_TileColScale(const TILE_REF* ref);
// A label as it is drawn: empty for none or for an untranslated one.
std::string Grid_TileLabelText(const char* text);
// Selects text style n into the painter.
void Grid_TileSelectStyle(PRINTPAINT* painter, int n);
