// The vocabulary that the answer HTML of the paged survey pages shares with
// the server's script library and the answer import: the form-field names,
// the question references, the records that describe a question while its
// answer HTML is written (WEB_QINFO) and the state of a random-order pass
// (WEB_RND_STATE).
//
// Settings words read here (WEB_SETTINGS): the publish word (flagsC) bits
// 0-2 question-number digits, 3-5 scale-number digits, 6-8 the answer digits
// handed to the class-form converter; the flag word (flagsA) bit 31, the
// off-line preview, which leaves out every server call and every random
// order; the option word (flagsD) bit 10, answer-summary mode, in which
// inputs become answer-summary calls and no scripts, ids or label elements
// are written; the mode word's survey mode, which must be a paged one (8 to
// 22) for everything here (else 0xD011).
//
// Random order: grid rows and the boxes of a checkbox scale are shuffled per
// respondent by the server. Items are split into sets at heading rows
// (heading labels); sets are numbered from 1 and written 0-based, items from
// 1 within their set. A collect pass (mode 1) lists every text an item's HTML
// needs in a "...SetSet set, item, Array(...)" statement built in
// Web_LineBuf; the write pass (mode 2) writes the layout once per position
// and puts a lookup call with the set, item and next string index wherever
// an item's own text stands.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "project/websettings.h"
#include "tiles/tile_ref.h"
#include "webgen/web_paths.h"

struct QST_RCD;
struct SCALE_RCD;

// Option word (flagsD) bit 10: answer-summary mode.
constexpr uint32_t WEB_D_ANS_SUMMARY = 1u << 10;

inline int WebSet_QstDigits(const WEB_SETTINGS* w) {
    return w ? int(w->flagsC & 7) : 0;
}
inline int WebSet_ScDigits(const WEB_SETTINGS* w) {
    return w ? int((w->flagsC >> 3) & 7) : 0;
}
inline int WebSet_AnsDigits(const WEB_SETTINGS* w) {
    return w ? int((w->flagsC >> 6) & 7) : 0;
}
// Sets the three digit counts of the publish word (the paged publish and
// the preview set 4, 3 and 4).
void WebSet_SetDigits(WEB_SETTINGS* w, int question, int scale, int answer);
inline bool WebSet_IsStatic(const WEB_SETTINGS* w) {
    return w && (w->flagsA & WEB_A_STATIC_FORM);
}
inline bool WebSet_IsAnsSummary(const WEB_SETTINGS* w) {
    return w && (w->flagsD & WEB_D_ANS_SUMMARY);
}
// The document being published: the settings' run-time pointer at record
// offset 208, set by the publishes and cleared at their end.
inline DOCUMENT* WebSet_Doc(const WEB_SETTINGS* w) {
    return w ? static_cast<DOCUMENT*>(w->runtime208) : nullptr;
}
inline void WebSet_SetDoc(WEB_SETTINGS* w, DOCUMENT* d) {
    if (w) w->runtime208 = d;
}

// One question tile, or the current cell of a grid tile, while its answer
// HTML is written. All fields are cleared first.
struct WEB_QINFO {
    int16_t qstNum; // 1-based; 0 for a grid column without a question
    QST_RCD* qst;
    int16_t scaleNum; // 0 when none
    int16_t scaleKind;
    SCALE_RCD* scale;
    DOCUMENT* doc;
    int16_t layout;     // ENTRY_LAYOUT of the answer area
    int16_t rows;       // answer rows the question needs
    int16_t columns;    // box columns (1 for other layouts); in a grid the cells the column takes
    int16_t width;      // width of the answer area in twips
    int16_t otherRow;   // the answer row of the Other box and its text; 0 none
    int16_t labelStyle; // the box layout's label style (0 without one)
    int16_t hasOther;   // a checkbox scale with an Other box
    int16_t hasNa;      // a rating, checkbox or rank scale with an explicit n/a box
};

enum : int { WEB_RND_PLAIN = 0, WEB_RND_COLLECT = 1, WEB_RND_WRITE = 2 };

// The state of one random-order pass: mode, set (1-based), item within the
// set (1-based), and the last string index used within the current item.
struct WEB_RND_STATE {
    int32_t mode;
    int32_t set;
    int32_t item;
    int32_t index;
};

// Fills the record for a question tile or for the current cell of a grid
// tile (the question number of a grid cell is left 0; the grid writer sets
// it per row). 0, or the error left on the stack (source 0xD19D): 0xD003 no
// settings, 0xD005 no reference or record, 0xD011 not a paged survey.
int WebQ_GetInfo(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info);
// Fills the question part (question, its scale number, scale and kind) from
// question number q of the project's question store.
int WebQ_InitInfo(WEB_SETTINGS* w, int q, WEB_QINFO* info);

// Keeps a random-scale state in step with an answer position of box code
// code: a heading label closes the current set when it holds items, any
// other box of 1 or more is the next item; the string index returns to 0.
void Web_RndScStep(int code, WEB_RND_STATE* st, const WEB_QINFO* info);

// The form-field name of the question: "Q" and the question number, "S" and
// the scale number, the kind letter (W, N, R, C, M, D and/or T, K), "O" for
// the Other text, "%03d" for box value box (multiple-answer checkboxes only;
// 0 none). Forms: plain name="...", bare (the name alone), random grid
// (mode 1 the name in double quotes; mode 2 name= and a
// WX_RndGridGetQtStr call), random scale (for boxes 1 to n: mode 1 appends
// the box's name to the set line in Web_LineBuf and gives the name without
// its box suffix; mode 2 name= and a WX_RndScGetQtStr call). The text lives
// in a buffer that the next call overwrites. Refused (0xD005, source
// 0xD1AA; the text as far as it was built): the Other flag on a scale
// without an Other box, a box value on any other scale or with the Other
// flag, a box number above the scale's positions, both states active.
const char* Web_InputName(WEB_SETTINGS* w, const WEB_QINFO* info, int other, int box, int bare,
                          WEB_RND_STATE* grid, WEB_RND_STATE* sc);
