// Translation XML: a questionnaire written for translators, and the
// translated file written back into the same project.
//
// The file (root ZentriqTranslation_1, with its document type) holds every
// translatable text of the questionnaire with a placeholder to overwrite
// ("Translate question here") and its present text in a Was element, grouped
// by pages; every tile carries the numbers that identify it:
//   InlineText / FixedText  T="tile"
//   Question                Q="tile|question|unique ID|scale"
//   Grid                    G="tile|grid|unique ID|rows|columns"
//   Column                  S="scale"
//   Checkboxes / Rankings   S="scale|boxes or ranks"; Ratings S="scale|3"
// Each rating, checkbox and ranking scale is written once, under the first
// question or column that uses it; a page text once, under the first page it
// shows on.
//
// Reading it back creates and deletes nothing: the file must match the
// project tile for tile. The translated texts go into language slot 0; the
// labels of the other slots of the translated grids and scales are kept.
#pragma once

#include "interchange/qstnr_import.h"

// Writes questionnaire doc (its body tiles, or with selectedOnly the
// selected ones in selection order) as a translation file to path (none:
// built and dropped). Result 0, or 1 when the file could not be written.
int XmlTr_Publish(QSTNR_IMPORT* ctx, DOCUMENT* doc, int selectedOnly, const char* path);

// The tile-count check of a translation file: pageTexts FixedText elements
// against the page graphics of text, bodyTiles InlineText, Question and Grid
// elements against the questions, grids and in-line texts of the body. 1
// when they match, else 0 with the message written.
int XmlTr_CheckTileCount(QSTNR_IMPORT* r, int pageTexts, int bodyTiles, char* message);

// Apply one translated element: 0 applied, else the part refused (1 the
// element, 2 a row, 3 a column, 4 a scale).
int XmlTr_ApplyTextTile(QSTNR_IMPORT* r, int pageText, const char* text, const char* attrs,
                        const char* children);
int XmlTr_ApplyQuestion(QSTNR_IMPORT* r, const char* text, const char* attrs, const char* children);
int XmlTr_ApplyGrid(QSTNR_IMPORT* r, const char* attrs, const char* children);
// A translated scale part for project scale expected (0: the question has
// none): 1 accepted (the labels replaced when it carries a scale), 0 refused.
int XmlTr_ApplyScale(QSTNR_IMPORT* r, const char* part, int expected);
