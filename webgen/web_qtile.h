// Question tiles of a paged survey page: the rows of the tile's table (the
// page writer opens and closes it) with the question text and, for each
// answer row, a thin spacer row and the row of answer cells; or, with the
// answer right of the text, the text cell beside the first answer row.
//
// level L is the tile table's level (rows at L + 1, cells at L + 2). The
// writers return 0, a write result or the error left on the stack: nothing
// while an error is pending, 0xD003 without settings, 0xD005 for a missing
// output or a reference that is not a valid question tile, 0xD011 outside a
// paged survey.
#pragma once

#include <cstdint>

#include "webgen/web_qnames.h"
#include "webgen/web_out.h"

// The question text in text style style: the paragraph's first-line indent
// and left indent as a div, the text that layout last laid out for the tile
// (else the question's text in language slot 0) as class-form HTML. Source
// 0xD19E.
int Web_WriteQstText31(WEB_SETTINGS* w, WEB_OUT* out, const TILE_REF* ref, int style,
                       const WEB_QINFO* info);

// Answer below the text (source 0xD193) and answer right of the text
// (source 0xD198). scSets: the page's random-scale set counter; tileIndex:
// the tile's number for its answer-error row (0: none, the tile stands in a
// group); qstSet and ansTests go to the answer-error row.
int Web_WriteQstTile31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int level, int* scSets,
                       int tileIndex, uint8_t* qstSet, const char* ansTests);
int Web_WriteQstTileBeside31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int level, int* scSets,
                             int tileIndex, uint8_t* qstSet, const char* ansTests);

// The widths in pixels of a question tile's text and answer: beside each
// other they split at the middle between the text's right and the answer's
// left; below, the text rectangle's width and the answer area's computed
// width. Other tiles give 0 and 0. Returns the answer width.
int Web_QstTileWidths(WEB_SETTINGS* w, const TILE_REF* ref, int* textWidth, int* ansWidth);
