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

// ---- Position, pieces and the report layout ----
// The tile's TILE_POS (question-like tiles and page graphics).
TILE_POS* Tile_GetPosPtr(const TILE_REF* ref);
// A copy into out: zeros for report and cell tiles.
void Tile_GetPos(const TILE_REF* ref, TILE_POS* out);
int Tile_GetPageNum(const TILE_REF* ref);
// Report tiles: the layout's piece rectangles; page graphics: the painted
// rectangle.
const TILE_RECT* Tile_GetPaintRects(const TILE_REF* ref);
int Tile_GetPieceCount(const TILE_REF* ref);
// Question-like tiles: the contents rectangle.
TILE_RECT* Tile_GetInnerRect(const TILE_REF* ref);
int Fig_GetStartColumn(const TILE_REF* ref);
int Fig_GetEndColumn(const TILE_REF* ref);
// The layout's start page, followed by its horizontal and vertical position.
const int32_t* Fig_GetLayoutPos(const TILE_REF* ref);
int Fig_GetEndPage(const TILE_REF* ref);
int Fig_GetEndBottom(const TILE_REF* ref);
int Fig_GetLayoutBit6(const TILE_REF* ref);
int Fig_GetLayoutWidth(const TILE_REF* ref);

void Tile_SetPos(TILE_REF* ref, int page, int left, int top, int right, int bottom);

// ---- Question tile sub-records ----
// No range checks: values are cut to the field's width. A tile without the
// sub-record fails with 0xD011.
// 1 to the number of questions of the reference's question store.
void Tile_SetQstNum(TILE_REF* ref, int q);
void Tile_SetQHeadLayoutFlag(TILE_REF* ref, int on);
void Tile_SetTextParaValA(TILE_REF* ref, int v);
void Tile_SetTextParaValB(TILE_REF* ref, int v);
void Tile_SetEntryLines(TILE_REF* ref, int lines);
void Tile_SetAnsAreaSize(TILE_REF* ref, int v);
void Tile_SetAnsIndent(TILE_REF* ref, int v);
void Tile_SetAnsWidth(TILE_REF* ref, int v);
void Tile_SetAnsHeight(TILE_REF* ref, int32_t v);
void Tile_SetBoxColumns(TILE_REF* ref, int v);
void Tile_SetBoxScaleValA(TILE_REF* ref, int v);
void Tile_SetBoxScaleValB(TILE_REF* ref, int v);
void Tile_SetScaleLayoutBit(TILE_REF* ref, int on);
void Tile_SetBoxStyleVal(TILE_REF* ref, int v);
void Tile_SetBoxOption1(TILE_REF* ref, int on);
void Tile_SetBoxOption2(TILE_REF* ref, int on);
void Tile_SetBoxTileVal(TILE_REF* ref, int v);
void Tile_SetBoxScaleValC(TILE_REF* ref, int v);
// 0-65535.
void Tile_SetBoxScaleValD(TILE_REF* ref, int v);
void Tile_SetBoxScaleValE(TILE_REF* ref, int32_t v);
// Free the held block and take the given one (ownership passes on success;
// after a failure the caller still owns it).
void Tile_SetBoxBitSet2(TILE_REF* ref, uint8_t* block);
void Tile_SetBoxListBuf(TILE_REF* ref, void* block);

// ---- Cell tiles (kind 16) ----
void Tile_SetCellValue16(TILE_REF* ref, int v);
void Tile_SetCellByteA(TILE_REF* ref, int v);
void Tile_SetCellByteB(TILE_REF* ref, int v);
void Tile_SetCellOpt2(TILE_REF* ref, int v);
void Tile_SetCellOptA(TILE_REF* ref, int on);
void Tile_SetCellOptB(TILE_REF* ref, int on);
void Tile_SetCellOptC(TILE_REF* ref, int on);
void Tile_SetCellValue32(TILE_REF* ref, uint32_t v);
// A null or empty text frees the block.
void Tile_SetCellText(TILE_REF* ref, const char* text);
