// The label line of a question as figures, tallies and tile captions show
// it: its number part in a numbering style, then its text or its report
// label, as plain text.
//
// Errors under module 0x3E.
#pragma once

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct DOCUMENT;

// The label of question q into out (capacity characters and a zero; a
// capacity below 30 is refused with 0xD005, as is a question that does not
// exist; a null owner is 0xD003, a null out 0xD001). The number part is
// Tile_FmtQstLabel's in style, numbered in doc's body list (without doc, the
// project's current questionnaire). With questionText the text part is the
// question's text in language slot 0, or its report label when that is
// empty; else the report label. Returns the width in twips of the number
// part in the painter's font (0 without painter or number).
int Fmt_GetQstLabel(const TILE_REF* owner, PRINTPAINT* painter, int q, int questionText, int style,
                    DOCUMENT* doc, char* out, int capacity);
