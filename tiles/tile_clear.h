// Clearing of run-time fields after a byte copy of a record.
//
// Every byte-for-byte copy of a tile record, a tile list header or a skip
// record (reading a project file, copying a list, the clipboard, drag and
// drop) is followed by the clear operation of its kind: the copy then holds
// no pointer of the source and none of the bits that only mean something in
// the running program. The blocks that persist (texts, row and column lists,
// box order lists, the anchor) are nulled too; whoever made the copy gives
// the copy its own blocks afterwards.
//
// The operations work on the in-memory records; a null record is ignored.
// Offsets in the comments are those of the stored layout.
#pragma once

#include "tiles/skip.h"
#include "tiles/tile_list.h"
#include "tiles/tile_rcd.h"

// Tile list header: flag bits 13-15; tile array (8), selection (16), skip
// array (24).
void Tile_ClearListPtrs(TILE_LIST* list);
// Graphic contents: high byte of the flag word (24); text (36), caches 52, 56.
void Tile_ClearGraphicPtrs(TILE_GRAPHIC* g);
// Header of kinds 2-5: bits 7-8 of the second word (42); caches 72 and 80.
void Tile_ClearQstLikePtrs(TILE_QHEAD* h);
// Question text paragraph: caches 20 and 24.
void Tile_ClearQTextPtrs(QTEXT_PARA* p);
// Answer area: box rectangle array (32).
void Tile_ClearAnsAreaPtr(ANS_AREA* a);
// Answer-box layout: text wrap (12), box order and bit sets (32, 36, 40),
// list buffer (44).
void Tile_ClearBoxLayoutPtrs(BOX_LAYOUT* b);
// Grid, kind 2: its header, bits 13-15 of the grid word (84) and every
// pointer field of the grid part (92 to 344), the per-column arrays included
// (their elements are not touched).
void Tile_ClearGridPtrs(TILE_GRID* t);
// In-line graphic, kind 3: its header and its graphic (84).
void Tile_ClearInlineGraphicPtrs(TILE_INLINE* t);
// Question, kind 4: header, text paragraph (88), answer area (116).
void Tile_ClearQst4Ptrs(TILE_QST* t);
// Question with boxes, kind 5: as kind 4 and the box layout (152).
void Tile_ClearQst5Ptrs(TILE_QST_BOXES* t);
// Page graphic, kind 1: anchor (128), its graphic (48) and bits 0-4 of the
// second flag word (26).
void Tile_ClearPageGraphicPtrs(TILE_PAGE_GRAPHIC* t);
// Skip record: text (8) and entries (20); flag bit 7.
void Skip_ClearPtrs(SKIP_RCD* r);

// The clear operation of the record's kind (byte 0): kinds 1-5 as above,
// report tiles 6-15 through Tile_RptClear; kind 16 gets its text and block
// nulled. Any other kind is left alone.
void Tile_ClearRcdPtrs(void* rcd);
