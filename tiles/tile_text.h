// The text a tile shows: its stored text (graphic text, grid text, question
// text in the document's language, figure texts) with the automatic number
// written in front and the text variables expanded, kept in the tile's cache
// block; the computed indents that layout uses; the marks that variable texts
// need; and the language fill of a tile's texts.
#pragma once

#include "tiles/tile_ref.h"

struct PRINTPAINT;

// The text to paint (grid tiles: only row -1, the grid's own text), or null.
const char* Tile_GetShownText(TILE_REF* ref, PRINTPAINT* painter, int row, int doc);
// Stores the computed left and first-line indents of the tile's text (row
// index as for numbering) for a number text numWidth twips wide.
void Tile_CalcIndents(TILE_REF* ref, int row, int doc, int numWidth);
// Marks the tiles whose text uses variables for a new layout (update flags
// 4) and every later tile but page graphics with flags 1; 1 when any did.
int Tile_MarkVariableTexts(TILE_LIST* list, int doc);
// There are no alternate texts: always null, and callers use the stored text.
const char* Tile_GetAltText(const void* object, int slot, int which);
// Fills language slot to of the texts a question or grid tile shows from
// slot from wherever slot to holds the no-text marker; 0xD005 for report
// tiles.
void Tile_FillUnsetLangTexts(TILE_REF* ref, int from, int to);
