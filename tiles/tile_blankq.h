// A question tile that shows nothing: no visible entry and no question text.
#pragma once

#include "tiles/tile_ref.h"

// 1 for a question tile (kinds 4 and 5) whose answer area has the layout
// "No visible entry" and whose question has no text in language slot 0 (a
// missing question, or a slot not in use, counts as no text); 0 for every
// other tile and for a null reference. Such a tile stands on a web page as a
// hidden field.
int Tile_IsBlankQuestion(const TILE_REF* ref);
