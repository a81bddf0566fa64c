// The class-form text converter of the paged web survey pages (survey
// modes 8 to 22), which carry no font tags: a formatted text stands inside a
// <span class=...> named after its text style (web_css.h), with
// <span style=...> runs only where its own formatting codes depart from the
// style, <br> line breaks, <p class=...> paragraphs, runs of blanks kept as
// "&nbsp;", and server markers turned into calls of the site's server
// library. The character conversion, output cursor and formatting codes are
// those of web_html.h; the class names, working style and open-element
// flags live in the style-class registry, so one text is converted at a
// time.
//
// Quote forms, for where the tag stands: 0 plain HTML (quote text "\""); 1
// inside a quoted ASP string ("\"\""); 2 inside a quoted ASP string built
// with Chr(34) ("\" & Chr(34) & \""). Inside an ASP string the line breaks
// and paragraphs are written without line ends, which such a string cannot
// hold.
#pragma once

#include "project/doc.h"
#include "webgen/web_css.h"
#include "webgen/web_out.h"

// Converts ptc in text style n (1-based) at the cursor; returns the written
// count. ansDigits (0..5) above 0 turns, unless the settings are in static
// (preview) form, "_ANSWER_Q<n>_" into "<%= WX_AnswerForHtml(...) %>" (with
// the scale number of a checkbox or forced-rank question, or the Other part
// for a marker holding "O") and "_SERVER_SET_RID", "_SERVER_SET_RPT_FORMS",
// "_SERVER_SET_RPT_FIRST", "_SERVER_SET_RPT_LAST", "_SERVER_SET_ERR_CODE"
// into their server calls; "_SERVER_SET_SVY_TITLE" always becomes the survey
// title (text 5 of the settings' texts, written through the character
// conversion). When the room runs out the conversion stops (no closing
// tags). Refused (0xD005, source 0xD1A1, nothing written): room below 10,
// ansDigits outside 0..5, a quote form outside 0..2, a document without web
// settings or a survey mode outside 8..22; 0xD003 without a document. A null
// or empty text gives an empty output and 0.
int Web_PtcToClassHtml(DOCUMENT* doc, const char* ptc, WEB_OUTCUR* cur, int style, int ansDigits,
                       int quoteForm);
// The same in quote form 0 into the output. An empty text writes nothing; 3
// (nothing written) when the converted text takes more than 200,000 bytes.
// Source 0xD19F.
int Web_WritePtcClass(DOCUMENT* doc, WEB_OUT* out, int style, const char* ptc, int ansDigits);

// Registry steps of the conversion; each needs a current text style (else
// 0xD011) and a cursor with a position (else 0xD001 or 0xD002), and gives 0,
// or 1 when the output is full.
// Closes an open inline span and opens one for the working style's
// departures from the base style (face list, size, colour, bold, italic,
// underline, each with its "normal" form when switched off); none when there
// is no departure. Source 0xD1BA.
int WebCss_InlineSpan(WEB_CSS_REG* reg, WEB_OUTCUR* cur, const char* quote);
// Closes the inline span, an open paragraph and the class span, opens
// "<p class=...>" of the current style and reopens the inline span. Source
// 0xD1BD.
int WebCss_NewPara(WEB_CSS_REG* reg, WEB_OUTCUR* cur, const char* quote);
// Closes what is open and forgets the current style. Source 0xD1BB.
int WebCss_CloseAll(WEB_CSS_REG* reg, WEB_OUTCUR* cur);
