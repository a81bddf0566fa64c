// The page commands of a paged web survey: break, merge, delete, move, copy
// and insert pages, move the selected tiles to another page, and insert or
// delete a page entry.
//
// Every command keeps the page list and the body tiles in step: the regular
// pages cover the body tiles in order without gaps, page n holds tiles
// first(n) .. first(n) + count(n) - 1, and every tile's page number (its
// TILE_POS page) is the number of the page that holds it. The skip records
// learn of inserted, deleted and moved pages through the tile engine's page
// notices. Results are 0 or the error code left on the error-status stack.
#pragma once

#include "project/doc.h"
#include "project/pagelist.h"

int Doc_BreakPage(DOCUMENT* d, int tile);
// Page a absorbs page a - 1 (fromAbove) or a + 1; page a's entry survives.
int Doc_MergePage(DOCUMENT* d, int page, int fromAbove);
int Doc_DeletePage(DOCUMENT* d, int page);
// Moves the page and its tiles before target (1 .. pages + 1).
int Doc_MovePage(DOCUMENT* d, int page, int target);
// Inserts a copy of the page and its tiles before target; without
// sameQsts, question tiles get copied questions and grid tiles copied grids.
int Doc_CopyPage(DOCUMENT* d, int page, int target, int sameQsts);
int Doc_InsertPage(DOCUMENT* d, int pos);
// Moves the selected body tiles before targetTile (0: the target page's
// first tile) on targetPage (0: the page of the target tile).
int Doc_MoveSelToPage(DOCUMENT* d, int targetTile, int targetPage, int beside);

int PageList_InsertEntry(PAGE_LIST* l, int page, const PAGE_ENTRY* entry);
int PageList_DeleteEntry(PAGE_LIST* l, int page);
