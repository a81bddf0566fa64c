// The questionnaire as plain text, to a file or to the clipboard: each body
// tile in order, with CR LF line ends:
//   a text graphic: its automatic number and plain text, an empty line;
//   a question: its number and text, then its answer lines;
//   a grid: each heading row (number and label, an empty line) and each
//     question row (number and label, then the answer lines of every grid
//     column it crosses);
//   pictures, lines and boxes write nothing.
// Answer lines of rating, checkbox and forced-rank scales: every position
// of the tile's answer area in display order, "[ ] " and its label, the
// positions separated by a tab, the Other box followed by a blank and 16
// underscores, then an empty line. Other scales: 16 underscores and an
// empty line. A question without a scale writes its line alone.
//
// Errors report under module 0xD1 (Doc_PublishText 0xD1C8,
// Doc_PublishScaleText 0xD1C9); a pending error stops the walk and nothing
// is written or copied.
#pragma once

struct DOCUMENT;
struct SCALE_RCD;
struct TILE_REF;
struct VSTR;

// With a path the text replaces the file (written whole under a temporary
// name, so a failure leaves an existing file as it was); without one it
// goes to the clipboard. Result 0, or 1 when the file could not be written.
int Doc_PublishText(DOCUMENT* doc, const char* path);
// Appends the answer lines of scale for the tile's current answer area.
void Doc_PublishScaleText(DOCUMENT* doc, VSTR* text, TILE_REF* ref, const SCALE_RCD* scale);
