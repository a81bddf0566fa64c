// The low-level HTML writers every page of the system stands on: characters
// and plain texts as HTML, formatted text (plain characters with 0xFF
// formatting codes) as HTML with <font>, <b>, <i>, <u> and <p> tags, the
// <font> start tag of a text style in plain and in ASP-string form, URL
// (form-value) escaping, quote doubling for server-script strings, the
// VBScript literal form, alignment attributes and the indent table.
//
// The pages of the older site format, the HTML reports and the report tables
// use the font-tag converter (Web_PtcToHtml); the pages of the paged site
// format use the class-form converter of web_class.h, which shares the
// character conversion and the output cursor (web_out.h).
//
// Writers take the document for its utility object and report failures on
// its error-status stack (each with its own source code); every writer does
// nothing while an error is pending. They return 0, a file result of the
// output (web_out.h), or the error code they left on the stack.
//
// Formatting codes (0xFF, a code byte; lengths by the code-length rule of
// util/ptc.h): bold 0x19/0x11, italic 0x39/0x31, underline 0x29/0x21 (on and
// off); face 0x73 with 3 hex digits (a file face number, 0 ignored); size
// 0x83 with 3 decimal digits (percent of the text style's size); colour 0xC3
// with 6 hex digits (the COLORREF value written most significant first);
// text variables 0xD3 are skipped (callers expand variables before
// converting where they need them); other valid codes write nothing. A 0xFF
// that starts no whole code (one whose length the rule cannot give, or one
// cut by the end of the text) is the letter y with diaeresis of the page's
// character set and is written as such ("&yuml;").
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "tiles/txsty.h"
#include "webgen/web_out.h"

// The document type every generated page starts with, and the meta block
// of a page head (character set, no caching, script type).
#define WEB_HTML_DOCTYPE "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n\r\n"
#define WEB_HTML_META                                                                              \
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"             \
    "<meta http-equiv=\"Pragma\" content=\"no-cache\">\r\n"                                        \
    "<meta http-equiv=\"Expires\" content=-1>\r\n"                                                 \
    "<meta http-equiv=\"Content-Script-Type\" content=\"text/javascript\">\r\n"

// Indentation of generated HTML by nesting level: entry n holds 3n blanks
// (n = 0..10). A writer given level x puts <table> at x, <tr> at x + 1 and
// <td> at x + 2.
extern const char HTML_INDENT[11][31];

// Writes a character, or its entity, at *pos and advances it: a named entity
// for 34 quot, 38 amp, 60 lt, 62 gt, 159 Yuml, 160 nbsp, 169 copy, 174 reg
// and 192..255 the Latin-1 names (Agrave .. yuml) but 215 and 247; "&#n;"
// for every other byte from 128 up; a blank for a control character
// (Web_IsControl, web_escape.h); every other byte as it is. Returns the
// bytes written; with a null pos the bytes it would need (room not
// considered). 0 for a zero character, a room of 0 or less, or a form that
// does not fit the room (nothing written).
int Web_CharToHtml(int ch, int room, char** pos);

// Writes a plain text with every character through Web_CharToHtml. An empty
// text writes nothing. 3 when the converted text takes more than 199,999
// bytes (nothing written). Error source 0x52B5.
int Web_WriteText(DOCUMENT* doc, WEB_OUT* out, const char* text);

// Converts a plain text into out (size bytes): CR becomes "&nbsp;<br>" while
// at least 11 bytes are left (else it is dropped), LF is dropped, every other
// character goes through Web_CharToHtml (one whose form no longer fits is
// dropped); stops when fewer than 2 bytes are left. The output always ends
// with a zero; returns a pointer to it (null for a null output or a size
// below 1).
char* Web_TextBreaksToHtml(const char* text, char* out, int size);

// The text with every double quote written twice, in a buffer of 30,001
// bytes that the next call overwrites; the text itself when it is null,
// empty or holds no double quote. A result longer than the buffer is refused
// with error 0x5006 (source 0xD20F) and gives an empty text.
const char* Web_DoubleQuotes(const char* text);

// Form-value escaping, byte by byte: ASCII letters, digits, '_' and '-'
// unchanged; a blank as '+'; bytes 0..7 as "%FD" and the letter 'a' + byte;
// bytes 253..255 as "%FDA", "%FDB", "%FDC"; every other byte as '%' and two
// upper-case hexadecimal digits. len below 0 takes the text's length,
// otherwise exactly len bytes are escaped (zero bytes included); a null text
// gives an empty output. The output (size bytes; a byte takes at most 4)
// always ends with a zero. Returns the length written, or -1 when the output
// was too small (it then holds the whole escapes that fitted).
int Web_UrlEscapeN(const char* text, char* out, int size, int len);
// The names under which the publishing subsystem's HTTP requests use it.
inline int Web_UrlEscape(const char* text, char* out, int size, int len) {
    return Web_UrlEscapeN(text, out, size, len);
}
inline int Web_EncodeFormValue(const char* text, char* out, int size, int len) {
    return Web_UrlEscapeN(text, out, size, len);
}

// The body of a VBScript string literal for text (the caller writes the
// surrounding quotes), Web_VbsString (web_escape.h) into a buffer. Returns
// the length, or -1 when the result does not fit size bytes (out then holds
// an empty text). A null text gives an empty text.
int Web_VbsLiteral(const char* text, char* out, int size);

// The <font ...> start tag of a face (1 the document's best sans-serif
// faces, 2 its best serif faces, above 2 a face of the utility object's
// file-face table), an HTML size 1..7 (relative to the browsers' base size
// 3) and a colour (0: none). With asp set the tag is in the form that stands
// inside a quoted VBScript string (quotes as Chr(34)). The text lives in a
// buffer that the next call overwrites; "" on failure: 0xD003 without a
// document, 0xD005 for a face below 1 or a size outside 1..7 (source
// 0x52B8). Characters of face names that would end the attribute or the
// string (quotes, angle brackets, ampersands, semicolons, braces,
// backslashes, control characters) are left out.
const char* Web_FontTag(DOCUMENT* doc, int face, int size, uint32_t colour, int asp);

// The text style's font tag (its size as an HTML size) followed by "<b>",
// "<i>", "<u>" for its attributes; and the closing counterpart "</u>",
// "</i>", "</b>", "</font>". Error sources 0x52B7 and 0xD14B.
int Web_WriteStyleOpen(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style);
int Web_WriteStyleClose(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style);

// The font-tag converter: formatted text into out (room bytes; a null out
// measures only) in the given text style. ownFont set: the text opens its
// own font tag; clear: the caller has already written the style's font tag
// (and attribute tags), so only departures from it are tagged. ansDigits
// (0..5) is the number of digits of question numbers in the survey's answer
// field names; above 0 the text is written into a server page and its
// server markers become server calls ("_ANSWER_Q<n>_" and
// "_SERVER_SET_RID"); 0 leaves them as text.
// Line ends: the first CR of a run gives "<br>", a second one a new
// paragraph (the tags closed, "<p>", the pending style opened inside it);
// further CRs and every LF are dropped. Every tag opened is closed, innermost
// first, by the end of the text. The output ends with a zero. When the room
// runs out the conversion stops there (no closing tags). Returns the written
// count: the length of every tag plus one per character. Refused (0xD005,
// source 0x52BA, nothing written): no style, room below 10, ansDigits
// outside 0..5, or a document of a paged web survey (the class-form
// converter serves those); 0xD003 without a document.
int Web_PtcToHtml(DOCUMENT* doc, const char* ptc, char* out, int room, const TXSTY_RCD* style,
                  int ownFont, int ansDigits);
// The same into the output. An empty text writes nothing; 3 (nothing
// written) when the converted text takes more than 200,000 bytes. Error
// source 0x52B6.
int Web_WritePtc(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style, const char* ptc, int ownFont,
                 int ansDigits);

// Alignment attributes for 0, 1, 2: "", " align=\"center\"", " align=\"right\""
// and "", " valign=\"middle\"", " valign=\"bottom\""; "" for any other value.
const char* Web_AlignAttr(int align);
const char* Web_VAlignAttr(int align);
