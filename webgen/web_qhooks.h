// What the question and grid writers of the paged survey pages call in the
// page writer, which fills the table in later. A null entry answers
// "nothing there": the writers then write nothing in its place.
#pragma once

#include <cstdint>

#include "project/websettings.h"
#include "tiles/tile_list.h"
#include "webgen/web_out.h"

// The answer-error row of tiles first..last of a tile list with column span
// span (Web_WriteAnsErrRow31): perTile is set when per-tile cells were
// written; qstSet is the page's question bit set and ansTests the page's
// answer-test list. 0 or a write result.
using WEB_ANSERR_ROW_FN = int (*)(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, int first,
                                  int last, int span, int* perTile, uint8_t* qstSet,
                                  const char* ansTests);

struct WEB_QST_HOOKS {
    WEB_ANSERR_ROW_FN ansErrRow;
};

// Installs the entries (copied); null clears them.
void Web_SetQstHooks(const WEB_QST_HOOKS* hooks);
const WEB_QST_HOOKS& Web_QstHooks();
