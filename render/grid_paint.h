// Grid tile painting: row labels with their numbers and dot fill, heading
// rows, the column texts and answer labels of blank rows, each question
// cell's answer area through scale painting, the lines of the grid styles,
// tinted bands and the lines between scales. Only what layout stored is
// drawn.
//
// Errors under module 0x3d: 0xD001 null painter, 0xD003 null reference,
// 0xD005 a reference that is no grid tile or a null document, 0xF200 a tile
// whose layout is pending.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct DOCUMENT;

// form: the form whose answers the cells show (0 none). The result is the
// last cell painter's (0 normally).
int Grid_TilePaint(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int form);

// Helpers of the painter, on the reference's current cell.
void Grid_TilePaintHeadingRow(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int form);
void Grid_TilePaintLabelCell(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int tint);
void Grid_TilePaintQstCell(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int form,
                           int prevHadScale, int firstRow, int tint);
void Grid_TileShadeCell(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int tint,
                        int labelIndents);
// The left and top edges of a cell rectangle (twips) as one polyline.
void Grid_TileCellEdges(PRINTPAINT* painter, const TILE_POS& cell);
