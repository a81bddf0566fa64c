// Skip checking: the repair of a questionnaire list's skip records after
// edits, reading and layout (Skip_Check), the conversion of records from
// tiles into records from pages in a paged survey (Skip_TilesToPages), the
// page-based lookups, and the answer code of a form for a record.
//
// Skip_Check clears the list's skip flags (bits 7-12, tiles/skip.h) and
// raises them again for what it changed or could not repair: bit 7 records
// changed, 8 question missing or unusable, 9 after-branch go-to unusable, 10
// destinations missing, 11 a skip or branch starting inside a branch, 12 a
// goto where gotos are not allowed.
#pragma once

#include <cstdint>

#include "tiles/skip.h"

struct SCALE_RCD;

// Checks and repairs every record of questionnaire list `list` of document
// doc. With dedupe, of several records from one source the first in slot
// order survives; gotosAllowed says whether gotos may stand.
void Skip_Check(TILE_LIST* list, int doc, int dedupe, int gotosAllowed);
// Records from tiles become records from pages (the tiles' page codes), then
// Skip_Check with gotos allowed.
void Skip_TilesToPages(TILE_LIST* list, int doc);

// The record from page n: in a paged survey the record from that page, else
// the first record from a tile laid out on page n; its 1-based slot number
// through num. Null (and 0) when none.
SKIP_RCD* Skip_FindForPage(TILE_LIST* list, int n, int* num);
SKIP_RCD* Skip_GetForPage(TILE_LIST* list, int n);
int Skip_NumForPage(TILE_LIST* list, int n);
// A branch in use whose source lies before page n and whose rejoin after it.
SKIP_RCD* Skip_BranchAroundPage(TILE_LIST* list, int n);
// The change hook for questions (4), scales (8) and rescales (256).
void Skip_ItemChanged(TILE_LIST* list, int cls, int n);
// The answer of form `form` to the record's question as an answer code: the
// box bits (32 bytes) of a multi-answer checkbox question, else the coded
// answer (a rating's code is made relative to its minimum); no answer gives
// code 0 and clear bits. Gives 0 or the answer reader's error code.
int Skip_GetAnswerCode(const SKIP_RCD* r, int form, const SCALE_RCD** scale, int* code,
                       uint8_t* bits);
