// Answer positions and box orders of answer areas: the row of positions an
// answer area with boxes shows (its boxes in the order the tile wants, then
// the Other box, then the n/a box or a no-answer box), what each position
// answers, under which box code its rectangle lies and the label printed
// beside it.
//
// The positions live in the area's BOX_LAYOUT: their count, the box order
// list (one byte per position, present only when the order differs from the
// scale's or boxes are hidden: box numbers, 254 the Other box, 253 the n/a
// box, 0 the no-answer box) and the three special positions (255 none).
// Positions are 0-based, in drawing order.
//
// Errors report under module 0x3d (the two tile-list operations under 0x3a).
// Every operation does nothing while an error is pending.
#pragma once

#include "tiles/tile_ref.h"

struct DOCUMENT;
struct SCALE_RCD;

// Rebuilds the positions of a box layout of the reference's current answer
// area for a rating, checkbox or forced-rank scale; other scales, a null
// scale or a null box layout leave it unchanged. Randomized orders draw from
// the C library's generator (pbase::CRand).
void Qst_BuildBoxPositions(TILE_REF* ref, const SCALE_RCD* scale, BOX_LAYOUT* box,
                           const DOCUMENT* doc);
// The answer value of a position (what the answer database stores): 253 n/a,
// 254 Other, 0 no answer, else the box number, rating value or rank. An
// invalid reference, a missing box layout or a position outside 0..P-1
// reports 0xD005 and gives 0.
int Qst_AnsPosToValue(const TILE_REF* ref, int pos, const SCALE_RCD* scale);
// The box code of a position's rectangle: -2 n/a, -8 Other, -7 no answer,
// else the 1-based box, step or rank in scale order. Failures as above.
int Qst_AnsPosToBoxCode(const TILE_REF* ref, int pos, const SCALE_RCD* scale);
// Steps *pos (below 0 to 0, else up by 1): 1 while the position is below P.
int Qst_NextAnsPos(const TILE_REF* ref, int* pos);
// Writes the label of a position into out (size bytes, the label cut to fit)
// in the document's language, by format (0 the number, 1 number and label,
// 2 label, line break and number, 3 "number = label", 4 the label, 5 number
// and label, or for boxes and ranks legend "=" label); its answer value goes
// to *value when asked. A missing scale, document or buffer reports 0xD001.
void Qst_AnsPosLabel(const TILE_REF* ref, int pos, const SCALE_RCD* scale, const DOCUMENT* doc,
                     int format, char* out, int size, int* value);
// Marks the tiles of a body list whose boxes are shown in random order for
// rebuilding (update flags 4, and 1 from the first marked tile on); nothing
// in a document with web-survey settings. 1 when a tile was marked.
int Qst_MarkRandomOrderTiles(TILE_LIST* list);
// Rebuilds the positions of every tile of the list with update flag 4: each
// item column of a grid tile, a question tile with its question's scale.
void Qst_RebuildMarkedBoxOrders(TILE_LIST* list, const DOCUMENT* doc);
