// The current questionnaire and the order of the question store.
//
// Question numbers are positions in the one store that every questionnaire
// shares, and answers, exports and report labels follow them; so the store is
// kept in the order of one questionnaire, the current one. Every change that
// can disturb that order (a committed document edit, deleting, cutting,
// pasting or moving tiles, editing a question, reading or converting a file,
// importing questionnaires, the preferences) ends with Proj_SetCurQstnr.
#pragma once

#include <cstdint>

#include "project/doclist.h"

struct TILE_REF;
struct TILE_LIST;

// Makes questionnaire n current (0: keep the current one, or the first
// questionnaire when there is none yet) and brings the store into its order:
// the questions its login slots and body tiles use come first, in the order
// of their first use; questions nothing uses are deleted (while the list's
// keep-unused bit is clear and nothing else holds them) or moved behind; the
// questions of grids it does not use are kept together. 1 when the store
// changed.
int Proj_SetCurQstnr(DOC_LIST* l, int n);
// How many questions the next Proj_SetCurQstnr(l, 0) deletes: those that the
// current questionnaire does not use and nothing else holds, while the
// keep-unused bit is clear (0 when it is set).
int Proj_CountQstsToDrop(DOC_LIST* l);
// 1 when a questionnaire's disk/kiosk settings or paged web-survey login
// settings link question q.
int Proj_IsQstUsedByLogins(DOC_LIST* l, int q);
// The one-time conversion of implicit grids after a 2.0 file was converted:
// in a project of one questionnaire, runs of two or more rows of question
// tiles laid out like a grid (placed beside each other, the same scales,
// widths and answer layouts column by column) become grid tiles. With two
// or more questionnaires nothing is converted and the user is told why.
int Proj_ConvertImplicitGrids(DOC_LIST* l);
