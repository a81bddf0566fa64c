// The tiles of a paged survey page, written one group at a time into the
// contents cell: a tile alone, or a row of tiles that stand beside each
// other, becomes a table of its own preceded by an answer-error row whose
// server calls show the respondent the problems with the answers of those
// tiles when the page comes back; invisible question tiles (no visible
// entry and no text) become hidden fields; a raw HTML tile (an in-line text
// graphic written as it is) is copied unchanged; an answer-summary tile
// repeats the earlier pages with the respondent's answers.
//
// The page's question set is a bit array by question number (bit n in byte
// n / 8 at bit n % 8, 2008 bits) that collects every question whose field
// the page carries. The answer-test list holds lines "\r\n\"Q<digits><kind
// suffix>\",\"<message>\"" of the page's questions (the configuration
// writer makes it); its question keys have the publish's fixed digits.
//
// Returns as for the page writers (web_page.h).
#pragma once

#include <cstdint>

#include "project/websettings.h"
#include "tiles/tile_list.h"
#include "tiles/tile_ref.h"
#include "webgen/web_out.h"

// The bits of the page's question set.
enum : int { WEB_QST_SET_BITS = 2008 };

// Writes the group that starts at tile *tile (1-based) and sets *tile to its
// last tile. gridSets and scSets are the page's random-order set counters;
// errName is the publish's error-name buffer (required). Outside the static
// form and answer-summary mode the question set and the answer-test list
// must be given (else 0xD005). Source 0xD1A5.
int Web_WriteTiles31(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, int* tile, uint8_t* qstSet,
                     int* gridSets, int* scSets, const char* ansTests, char* errName);

// The answer-error row of tiles first..last with column span span; perTile
// is set when each tile got its own cell. Valid for one tile with a span of
// 1 or more, or several tiles (else 0xD005). The questions of the tiles are
// added to qstSet when given. Source 0xD1BE. The question writers
// write it above a tile they are given the number of.
int Web_WriteAnsErrRow31(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, int first, int last,
                         int span, int* perTile, uint8_t* qstSet, const char* ansTests);

// The next line of the answer-test list that begins with key (which must
// begin with "\r\n\"Q", else 0xD005), searched from *pos: its length without
// its leading CR LF, *pos then at its first character (a further search
// finds the next line of the same question); 0 when there is none.
int Web_NextAnsTestLine(WEB_SETTINGS* w, const char* key, const char** pos);

// Whether body tile n of the list is an answer-summary graphic.
bool Web_IsAnsSummaryTile(TILE_LIST* list, int n);

// The answer summary of pages 1 to page - 1 for the answer-summary tile ref
// on page page; answer-summary mode is on while it runs. Source 0xD212.
int Web_WriteAnswerSummary31(WEB_SETTINGS* w, WEB_OUT* out, TILE_LIST* list, const TILE_REF* ref,
                             int page, char* errName);
