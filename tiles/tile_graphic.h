// Graphic properties of tiles (page graphics, in-line and report graphics):
// kind, angle, text, and the orientation rule of page graphics.
#pragma once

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
