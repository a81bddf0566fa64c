// Moving tiles within a list: the selected block, a swap with the next tile,
// a run of answer cells, and the break flags that travel with a moved block.
#pragma once

#include "tiles/tile_listops.h"

int Tile_GetSelRange(const TILE_LIST* list, int* first, int* last);
void Tile_MoveSel(TILE_LIST* list, int pos, int beside, int doc, int freeMove);
void Tile_SwapWithNext(TILE_LIST* list, int n, int doc);
void Tile_MoveKind16Run(TILE_LIST* list, int a, int b, int c);
int Tile_MoveBreaks(TILE_LIST* list, int a, int b, int doc);
// Moves the selected page graphics so that the selection block starts at
// (left, top) of the page code; a single anchored graphic keeps its anchor
// point.
void Tile_MovePageGraphics(TILE_LIST* list, int page, int left, int top, int doc);
