// Graphic properties of tiles (page graphics, in-line and report graphics):
// kind, angle, text, and the orientation rule of page graphics.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

void Tile_SetGraphicKind(TILE_REF* ref, int kind);
void Tile_SetAngle(TILE_REF* ref, int angle);
void Tile_SetGraphicText(TILE_REF* ref, const char* text);
int Tile_IsHorizontalGraphic(const TILE_REF* ref);
int Tile_IsVerticalGraphic(const TILE_REF* ref);
// The graphic's text as a source of shown text: a text equal to the no-text
// marker counts as none, and its block is freed (the marker itself, when the
// graphic points at it, is only let go of).
const char* Tile_GraphicSourceText(TILE_GRAPHIC* g, const char* noTextMark);

struct PRINTPAINT;
struct POINT;

// ---- Outline ----
// The tile's TILE_OUTLINE (report tile, question-like tile, page graphic, in
// that order). The selector must be 0; cell tiles have no outline (0xD011).
TILE_OUTLINE* Tile_GetOutlineRcd(TILE_REF* ref, int selector);
int Tile_GetOutline(TILE_REF* ref, int selector);
int Tile_GetEdgeTop(TILE_REF* ref, int selector);
int Tile_GetEdgeRight(TILE_REF* ref, int selector);
int Tile_GetEdgeBottom(TILE_REF* ref, int selector);
int Tile_GetEdgeLeft(TILE_REF* ref, int selector);
int Tile_GetLineStyle(TILE_REF* ref, int selector);
int Tile_GetHAlign(TILE_REF* ref, int selector);
int Tile_GetVAlign(TILE_REF* ref, int selector);
int Tile_GetBackDrawn(TILE_REF* ref, int selector);
uint32_t Tile_GetBackColor(TILE_REF* ref, int selector);
uint32_t Tile_GetLineColor(TILE_REF* ref, int selector);
int Tile_GetInset(TILE_REF* ref, int selector);
int Tile_GetLineWidth(TILE_REF* ref, int selector);
// 0-2.
void Tile_SetOutline(TILE_REF* ref, int kind, int selector);
void Tile_SetEdgeTop(TILE_REF* ref, int on, int selector);
void Tile_SetEdgeRight(TILE_REF* ref, int on, int selector);
void Tile_SetEdgeBottom(TILE_REF* ref, int on, int selector);
void Tile_SetEdgeLeft(TILE_REF* ref, int on, int selector);
// 0-2.
void Tile_SetLineStyle(TILE_REF* ref, int style, int selector);
// 0-2; 3 is taken as 0.
void Tile_SetHAlign(TILE_REF* ref, int align, int selector);
// 0-2.
void Tile_SetVAlign(TILE_REF* ref, int align, int selector);
// The colour and the background-drawn bit together.
void Tile_SetBackColor(TILE_REF* ref, uint32_t colour, int selector, int drawn);
void Tile_SetLineColor(TILE_REF* ref, uint32_t colour, int selector);
// -32767, or 0 and more.
void Tile_SetInset(TILE_REF* ref, int inset, int selector);
// -32767, or 1 and more.
void Tile_SetLineWidth(TILE_REF* ref, int width, int selector);

// ---- Graphic ----
// 0-3.
void Tile_SetTextAlign(TILE_REF* ref, int align);
// -32767, or 1 and more.
void Tile_SetHeight(TILE_REF* ref, int height);
void Tile_SetPictWidth(TILE_REF* ref, int width);
void Tile_SetPictHeight(TILE_REF* ref, int height);
// 0 percent, 1 dimensions, 2 fit to tile.
void Tile_SetPictSizing(TILE_REF* ref, int sizing);
void Tile_SetTextIndent(TILE_REF* ref, int indent);
void Tile_SetFirstIndent(TILE_REF* ref, int indent);
// 1 to the number of styles of the project's text style list.
void Tile_SetTextStyle(TILE_REF* ref, int style);
void Tile_SetPictureNum(TILE_REF* ref, int n);
// The graphic's second cache block (page graphic, report in-line graphic,
// in-line graphic); null for other tiles.
void* Tile_GetGraphicCache(const TILE_REF* ref);
// Page graphics: frees the held anchor and holds a copy of anchor (none for
// null).
void Tile_SetAnchor(TILE_REF* ref, const TILE_ANCHOR* anchor);
// Page graphics: the rectangle in which the graphic was last painted (an
// empty one for other tiles).
TILE_RECT Tile_GetPaintRect(const TILE_REF* ref);
void Tile_SetPaintRect(TILE_REF* ref, int left, int top, int right, int bottom);
// Lays the graphic out within width (-32767 automatic) through the graphic
// layout and gives its result.
int Tile_CalcGraphicSize(TILE_REF* ref, PRINTPAINT* painter, int width, POINT* size, int doc);
// target is a byte copy of source: its run-time fields are cleared, then it
// gets its own text block and, with all, its own two cache blocks.
void Tile_CopyGraphic(const TILE_GRAPHIC* source, TILE_GRAPHIC* target, int all);
// Copies the whole page graphic record, with its own anchor and graphic.
void Tile_CopyPageGraphic(const TILE_PAGE_GRAPHIC* source, TILE_PAGE_GRAPHIC* target, int all);
