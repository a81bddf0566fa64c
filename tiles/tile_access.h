// Placement properties of tiles through a tile reference: breaks, sections,
// widths, offsets, handle state and pending updates, and the question labels.
//
// Each accessor looks for its property in the question-like header (kinds
// 2-5), then the report header (6-15), then the page graphic (1), then the
// cell tile (16). A null reference fails with 0xD003, a kind without the
// property (or a report tile without its layout record) with 0xD011; getters
// give 0 on a failure.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

int Tile_GetUpdFlags(const TILE_REF* ref);
int Tile_GetGripBits(const TILE_REF* ref);
int Tile_GetNarrow(const TILE_REF* ref);
int Tile_GetLow(const TILE_REF* ref);
int Tile_GetNewPage(const TILE_REF* ref);
int Tile_GetNewColumn(const TILE_REF* ref);
int Tile_GetNewSection(const TILE_REF* ref);
int Tile_GetSectionNum(const TILE_REF* ref);
int Tile_GetPageTop(const TILE_REF* ref);
int Tile_GetColumn(const TILE_REF* ref);
int Tile_GetWidth(const TILE_REF* ref);
int Tile_GetDownFromTop(const TILE_REF* ref);
int Tile_GetBeside(const TILE_REF* ref);

void Tile_SetUpdFlags(TILE_REF* ref, int flags, int add);
void Tile_SetGripBits(TILE_REF* ref, int bits, int add);
void Tile_ClearGripBits(TILE_REF* ref, int bits);
void Tile_SetNewPage(TILE_REF* ref, int on);
void Tile_SetNewColumn(TILE_REF* ref, int on);
void Tile_SetNewSection(TILE_REF* ref, int on);
void Tile_SetSectionNum(TILE_REF* ref, int n);
void Tile_SetPageTop(TILE_REF* ref, int on);
void Tile_SetColumn(TILE_REF* ref, int column);
void Tile_SetWidth(TILE_REF* ref, int width);
void Tile_SetDownFromTop(TILE_REF* ref, int offset);
void Tile_SetBeside(TILE_REF* ref, int on);

// The label before question q in style 2 ("Q%d: "), 4 ("(%d) "), or 3 and 5
// ("T%d: ", "(%d) " with the number of the tile that shows q). Grid tiles
// are passed over: their rows are walked by the grid code. The buffer is emptied first; other
// styles leave it empty.
void Tile_FmtQstLabel(TILE_LIST* list, int q, int style, char* buf, int size);
