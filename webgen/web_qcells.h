// The answer cells of one answer row of a question tile or of a grid cell on
// a paged survey page: text inputs and text areas, hidden inputs, checkboxes
// and radio buttons with their labels, list and pull-down selects, the Other
// row with its text input, and the server block that shuffles the boxes of
// a scale whose tile orders them at random. The cells go into a table row
// the caller has opened. Names, server calls, scripts and the random-order
// passes are those of web_qnames.h.
//
// level is the indentation level of the cells; attr an attribute text (a
// grid row's padding-and-background class, or empty) appended to the cells'
// attributes. Each writer returns 0, the output's write result, or the
// error left on the stack; a failed write stops it at once (what was
// written stays). Every writer does nothing while an error is pending;
// 0xD003 without settings, 0xD011 outside a paged survey, 0xD005 for a
// missing tile, output, attribute text or record, both random states
// active, a multiple-answer scale in a list, an Other box in a shuffled
// grid row or a scale shuffled inside a shuffled grid.
#pragma once

#include "webgen/web_qnames.h"
#include "webgen/web_out.h"

// The kept heading text of the options of a list: a heading label's plain
// text (at most 200 characters) and ": ".
enum : int { WEB_HEAD_TEXT_SIZE = 204 };

// One answer row (1-based) of a tile whose answer takes cols table columns
// (0 inside a grid cell); grid is the random-grid state of the row or null;
// scSets is raised to every random-scale set number written. Source 0xD194.
int Web_WriteAnsCells31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, WEB_QINFO* info, int row,
                        int cols, const char* attr, int level, WEB_RND_STATE* grid, int* scSets);

// Written, number and date answers (write-in box, hidden answer; lists in
// answer-summary mode). Source 0xD211.
int Web_WriteWrittenAns(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                        const char* attr, int level, WEB_RND_STATE* grid);

// The checkbox layout: boxes across with their labels above, all boxes in
// one line, or boxes in columns with their labels beside them. Source
// 0xD195.
int Web_WriteBoxes(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int row,
                   int cols, const char* attr, int level, WEB_RND_STATE* grid, WEB_RND_STATE* sc);

// One box or option at answer position pos: ids asks for element ids and
// label elements (never in answer-summary mode); labelPrefix (may be null)
// goes before the label; headText (WEB_HEAD_TEXT_SIZE bytes; required for
// lists) keeps a list's heading text. Written by the random-grid form when
// grid is given, else by the random-scale form when sc is given, else
// plainly; in mode 0 the three write the same. Source 0xD196.
int Web_WriteBox(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
                 int ids, const char* labelPrefix, char* headText, WEB_RND_STATE* grid,
                 WEB_RND_STATE* sc);
// The three forms (sources 0xD213, 0xD214, 0xD215).
int Web_WriteBoxPlain(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
                      int ids, const char* labelPrefix, char* headText);
int Web_WriteBoxRndGrid(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                        int pos, int ids, const char* labelPrefix, char* headText,
                        WEB_RND_STATE* grid);
int Web_WriteBoxRndSc(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info, int pos,
                      int ids, const char* labelPrefix, char* headText, WEB_RND_STATE* sc);

// A list or pull-down list: row kind 1 the select, 2 the Other row. Source
// 0xD197.
int Web_WriteSelect(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                    int rowKind, int cols, int level, WEB_RND_STATE* grid, WEB_RND_STATE* sc);

// The Other row: the Other box (withBox) or the questionnaire's Other
// caption, then the Other text input. Source 0xD19C.
int Web_WriteOtherSpecify(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_QINFO* info,
                          int withBox, int cols, int level, WEB_RND_STATE* grid);
