// Helpers over the online reports and report-viewer logins of a paged web
// survey, shared by the web page generator, the online-report dialogs and
// the publishing pages: stepping through reports and logins, the items a
// report can show in questionnaire order, look-up tables from question or
// group to entry, an entry's effective settings, item labels, the size of a
// picture in a web page cell and the default answer prompts.
//
// An item reference of a report entry is a question number (1-8191) with
// bit 13 clear, or a question-group number with bit 13 set.
#pragma once

#include <cstdint>

#include "project/websettings.h"
#include "questionnaire/scale.h"

constexpr uint16_t WEBRPT_GROUP_BIT = 0x2000;
enum : int { WEBRPT_LABEL_MAX = 250 };

int Doc_CountWebRpts(const WEB_SETTINGS* w, int kind);
// The cursor counts the filled slots already passed.
int Doc_NextWebRpt(const WEB_SETTINGS* w, int* cursor, int kind, WEB_RPT** out);
// bits, when given, holds 2 bytes: bit (kind - 1) per report.
int Doc_WebRptKinds(const WEB_SETTINGS* w, uint8_t* bits);
int Doc_NextRptLogin(const WEB_SETTINGS* w, int* cursor, LOGIN_REC** out);

// Start with the cursor at -3: the three login questions, the body tiles'
// questions and grids, then the hidden pages and elapsed-time questions.
int WebRpt_NextItem(const WEB_RPT* r, int* cursor, const TILE_LIST* body, const WEB_SETTINGS* w,
                    int* question, int* grid);
// qTable holds one entry per question of the project's store, gTable one per
// question group; -1 where the report has no entry.
void WebRpt_MapEntries(const WEB_RPT* r, int16_t* qTable, int16_t* gTable);
// The entry of the question (above 0) or else the group, or a shared entry
// of zeros.
const WEB_RPT_ENTRY* WebRpt_GetEntry(const WEB_RPT* r, int question, int group,
                                     const int16_t* qTable, const int16_t* gTable);
void WebRpt_ItemSettings(const WEB_RPT* r, const WEB_RPT_ENTRY* e, int* kind, uint32_t* value1,
                         uint32_t* value2, int* opt1, int* opt2, int* opt3);
// out holds at least 8 + WEBRPT_LABEL_MAX + 1 bytes.
void WebRpt_ItemLabel(const P_MORVELL_UTIL* holder, int item, char* out);

// A web page cell's size record (the layout's run-time cell): byte 0 bit 7
// fixed size, 2 width, 4 height (16-bit pixels; 0 or less not given).
struct WEB_CELL_SIZE {
    bool fixed;
    int16_t width;
    int16_t height;
};
WEB_CELL_SIZE Doc_CellSizeOf(const uint8_t* cell);
int Doc_CellPicSize(const WEB_CELL_SIZE* cell, int picWidth, int picHeight, int* width,
                    int* height);

const char* Doc_BadAnswerPrompt(const SCALE_RCD* scale);
const char* Doc_ReqAnswerPrompt();
