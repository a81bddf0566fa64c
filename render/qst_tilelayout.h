// Layout and painting of one questionnaire tile: the dispatch to grid
// layout, graphic sizing and the question tile's own layout, and the
// question tile's layout and drawing (its text, its answer area below or
// beside the text and the dot leader that leads from the text's last line to
// an area on its right).
//
// All lengths are twips; the text and answer rectangles of a question tile
// are relative to the tile. Layout runs only for a tile with pending-update
// flags and clears them; painting refuses a tile that still has them.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct DOCUMENT;
struct QST_RCD;

// Lays out one questionnaire tile (grid, in-line graphic or question tile)
// when it has a pending update. Errors under module 0x3d.
void Qst_TileLayout(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc);
// Paints one laid-out questionnaire tile; extra is the form whose answers
// are shown (0 none). The result is the tile painter's. Errors under 0x3d.
int Qst_TilePaint(TILE_REF* ref, PRINTPAINT* painter, const DOCUMENT* doc, int extra);

// The question tile's layout and drawing (errors 0x0365 and 0x0366).
void Qst_LayoutQstTile(const QST_RCD* question, PRINTPAINT* painter, TILE_REF* ref,
                       const DOCUMENT* doc);
int Qst_DrawQstTile(const QST_RCD* question, PRINTPAINT* painter, TILE_REF* ref,
                    const DOCUMENT* doc, int extra);
// The width of one leader unit " ." in the painter's font; 0 without one.
int Qst_DotLeaderWidth(PRINTPAINT* painter);
// Draws count - 1 units from (x, y) in pieces of at most 250; nothing for a
// count below 1 or of 5000 or more.
void Qst_DrawDotLeader(PRINTPAINT* painter, int x, int y, int count);
