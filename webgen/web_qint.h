// Helpers shared by the question and grid writers of the paged survey pages
// (web_qnames.cpp, web_qcells.cpp, web_qtile.cpp, web_gridtile.cpp); not for
// callers outside them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "project/projutil.h"
#include "webgen/web_escape.h"
#include "webgen/web_html.h"
#include "webgen/web_qnames.h"

namespace webq {

// The spacer image and the rule of grid rows.
constexpr const char* kSpacer = "<img src=\"wxspacer.gif\" width=\"1\" height=\"1\" alt=\"\">";
constexpr const char* kRule = "<hr height=\"1\" noshade color=\"black\">";

inline MORVELL_UTIL* UtilOf(const WEB_SETTINGS* w) {
    return w && w->util ? w->util : MORVELL_UTIL::Registered();
}

// The entry test of every writer: 0 when it may go on, else the error left
// on the stack (pending error chained, 0xD003 no settings, 0xD011 not a
// paged survey or no document being published).
int Enter(WEB_SETTINGS* w, uint16_t src);

// Indentation level n (clamped to the table).
inline const char* Ind(int n) {
    return HTML_INDENT[n < 0 ? 0 : n > 10 ? 10 : n];
}

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Twips as whole pixels of the document (0 for the automatic value).
inline int Pix(const DOCUMENT* doc, int twips) {
    return Doc_PixelsToText(doc, twips, 0);
}

// "Q%0*d" and "Q%0*dS%0*d" of the publish's digits.
std::string QRef(const WEB_SETTINGS* w, int q);
std::string NamePart(const WEB_SETTINGS* w, int q, int s);
// The kind letters of a scale in form-field names: W written, N number, R
// rating, C or M single- or multiple-answer checkboxes, D and/or T date and
// time, K forced rank; "" for other kinds.
std::string KindLetters(const SCALE_RCD* s);

// Fills the question record of a question tile or the current grid cell
// (WebQ_GetInfo without its entry test); failures reported under src.
// otherApart: a checkbox scale with labels above writes its Other box in a
// row of its own, so its box columns leave it out.
int FillInfo(WEB_SETTINGS* w, const TILE_REF* ref, WEB_QINFO* info, uint16_t src, bool otherApart);

// A box of the scale's heading-label bit map (box numbers 1 to the box count).
bool IsHeading(const SCALE_RCD* s, int code);
// The value written for a box code: 999 no answer, 254 Other, 253 n/a, the
// box number or, on a rating scale, the rating minimum plus the box number
// minus 1.
int BoxValue(const SCALE_RCD* s, int code);

// The set line of a collect pass, formatted in Web_LineBuf. Each gives 0 or
// reports (source src) 0xD011 without a line buffer and 0xD006 when the
// line does not fit.
int LineBegin(MORVELL_UTIL* u, uint16_t src, const std::string& text);
int LineAppend(MORVELL_UTIL* u, uint16_t src, const std::string& text);
// Appends one element of the item's array: a comma unless it is the item's
// first (the state's string index 0), then body in double quotes (a VBScript
// literal body: quotes doubled, no line ends). The string index grows.
int LineAddStr(MORVELL_UTIL* u, uint16_t src, WEB_RND_STATE* st, const std::string& body);
// The same for an element already in double quotes.
int LineAddQuoted(MORVELL_UTIL* u, uint16_t src, WEB_RND_STATE* st, const std::string& quoted);

// A text to the output; 0 or its result.
inline int Put(WEB_OUT* out, const std::string& text) {
    return text.empty() ? 0 : WebOut_WriteN(out, text.data(), int(text.size()));
}

// The answer positions of the reference's box layout (0 without one).
int PosCount(const TILE_REF* ref);
inline bool LabelsAbove(const WEB_QINFO* info) {
    return info->labelStyle >= 2 && info->labelStyle <= 6;
}

inline bool Active(const WEB_RND_STATE* st) {
    return st && st->mode != WEB_RND_PLAIN;
}
inline int ModeOf(const WEB_RND_STATE* st) {
    return st ? st->mode : WEB_RND_PLAIN;
}

} // namespace webq
