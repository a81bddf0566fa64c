// Copies of the questionnaire tile records that own blocks: grid tiles,
// in-line graphics and both kinds of question tiles, with the copies of
// their shared parts; Tile_Duplicate (tiles/tile_copy.h) copies these kinds
// through them.
//
// Every copy starts from a byte copy of the source into the target, clears
// in the target every pointer to a block the source owns and then gives the
// target its own copy of each block it keeps. Blocks of content (texts, row
// and column lists, box order lists and bit sets, per-column settings) are
// always copied. A full copy (full set) also copies the layout results
// (wraps, laid-out sizes, shown texts, box rectangles), so the copy paints at
// once; a plain copy leaves them empty and marks the copy for re-wrapping
// (pending-update flags 4).
//
// The target's pointer fields are overwritten, never freed. After a failure
// (the error stays on the stack) the target holds the blocks copied so far
// and null pointers for the rest, so it can still be freed. A null source
// reports 0xD003; a null target 0xD005 for the record copies, 0xD001 for the
// part copies. A source whose header holds a transient block (the run-time
// pointer at offset 80, which no operation sets) is refused with 0xD011.
// Errors report under module 0x3b.
#pragma once

#include "tiles/tile_rcd.h"

void Tile_CopyGridRcd(const TILE_GRID* src, TILE_GRID* dst, int full);
void Tile_CopyInlineGraphicRcd(const TILE_INLINE* src, TILE_INLINE* dst, int full);
void Tile_CopyQstRcd(const TILE_QST* src, TILE_QST* dst, int full);
void Tile_CopyQstBoxRcd(const TILE_QST_BOXES* src, TILE_QST_BOXES* dst, int full);

// The shared parts, each from a byte copy of its source part.
void Tile_CopyQstCommon(const TILE_QHEAD* src, TILE_QHEAD* dst, int full);
void Tile_CopyQstPart(const QTEXT_PARA* src, QTEXT_PARA* dst, int full);
void Tile_CopyAnsArea(const ANS_AREA* src, ANS_AREA* dst, int full);
void Tile_CopyBoxLayout(const BOX_LAYOUT* src, BOX_LAYOUT* dst, int full);
