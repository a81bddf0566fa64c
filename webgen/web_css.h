// Style classes and the style sheet of a paged web survey site.
//
// While the pages of a publish are written, every background colour,
// background picture, padding-and-background combination and free style
// text a page needs is registered here and replaced in the page by a class
// attribute (" class=\"bgcolor-3\"", written into the element's start tag);
// the project's text styles become classes named after the styles. At the
// end WebCss_WriteStyleSheet writes the style sheet: fixed basic styles, the
// built-in classes the server scripts rely on, the registered classes and
// the named text-style classes; then the registry is empty again.
//
// One process-wide registry (WebCss_Reg) serves a publish: the publish
// drivers begin it for the questionnaire document before the first page and
// end it with the style sheet. Class numbers are 1-based positions in their
// table, never reused within a publish; equal style texts share one class.
// The class-form converter (web_class.h) keeps its current text style,
// working style and open-element flags here, so one text is converted at a
// time.
//
// Registration kinds: 0 a numbered class of the function's table; 1 header,
// 2 footer, 3 logins, 4 page buttons. Kinds 1..4 replace the style text of
// that area (whichever function registered it last wins) and give
// " class=\"wxauto-header\"", " class=\"wxauto-footer\"",
// " class=\"wxauto-logins\"" or " class=\"wxauto-page-buttons\"".
//
// Class attribute outputs are caller buffers of at least WEBCSS_ATTR_SIZE
// bytes; they are emptied first and stay empty on failure. Errors go on the
// utility object's stack: 0xD003 no registry; 0xD001 no document or output
// (0xD002 no output position for WebCss_SpanOpen); 0xD005 a kind outside
// 0..4; 0xD011 a text style or picture that does not exist (or a registry
// not begun). A table that cannot grow keeps its classes and count.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "tiles/txsty.h"
#include "webgen/web_out.h"

enum : int {
    WEBCSS_ATTR_SIZE = 48,
    WEBCSS_SLOT_SIZE = 30, // class name of a text style, terminator included
    WEBCSS_PROPS_SIZE = 600,
};
enum WEBCSS_KIND : int {
    WEBCSS_NUMBERED = 0,
    WEBCSS_HEADER = 1,
    WEBCSS_FOOTER = 2,
    WEBCSS_LOGINS = 3,
    WEBCSS_PAGE_BUTTONS = 4,
};

struct WEB_CSS_REG {
    MORVELL_UTIL* util;
    char* slots; // WEBCSS_SLOT_SIZE bytes per text style (style n at 30 x (n - 1))
    int slotCount;
    DOCUMENT* doc;
    const TXSTY_RCD* curStyle; // the base style of the text being converted, null between texts
    char* curName;             // its slot
    TXSTY_RCD work;            // the style of the run being written (no name, attributes only)
    int spanOpen;              // a <span class=...> of the current text is open
    int paraOpen;              // a <p class=...> is open
    int inlineOpen;            // a <span style=...> is open
    int aspString;             // the current text stands inside a quoted ASP string
    char* area[4];             // style texts of header, footer, logins, page buttons (heap texts)
    // Numbered tables: the style texts one after another, each with its zero.
    int bgColorCount;
    char* bgColors;
    int bgImageCount;
    char* bgImages;
    int miscCount;
    char* misc;
    // Padding-background classes: four paddings (left, right, top, bottom; -1
    // not set) and an 8-byte colour text ("#RRGGBB" or 7 blanks) per class;
    // room grows by 5 classes at a time.
    int padCount;
    int padRoom;
    int16_t* pads;
    char* padColours;
    uint8_t cellBits[121]; // bit n: text style n is used in an activity-table cell
};

// The registry of the process.
WEB_CSS_REG* WebCss_Reg();

// Empties the registry, links it to the document and its utility object and
// makes a class-name slot for each of the project's text styles. Source
// 0xD1B8.
int WebCss_Begin(WEB_CSS_REG* reg, DOCUMENT* doc);

// "background-color: #RRGGBB;", then a blank and the extra text when given.
// Source 0xD1C1.
int WebCss_BgColorClass(WEB_CSS_REG* reg, uint32_t colour, const char* extra, int kind, char* out);
// "background-image: url(<name>.<ext>); background-attachment: fixed;"
// ("scroll" without fixed) with the base name and extension of the stored
// file name of picture n of the project's picture list (which must be there
// and in use), then a blank and the extra text when given. Characters that
// an unquoted url() cannot hold are written as %XX. Source 0xD1C7.
int WebCss_BgImageClass(WEB_CSS_REG* reg, int picture, int fixed, const char* extra, int kind,
                        char* out);
// The style text unchanged; an empty text registers nothing and gives an
// empty output. Source 0xD1D3.
int WebCss_MiscClass(WEB_CSS_REG* reg, const char* text, int kind, char* out);
// A padding-background class (paddings in pixels, below 0 not set; colour
// null for none) and " class=\"pad-bkgnd-%d\"". A class matches when its four
// paddings are equal and its colour text is equal without regard to case.
// Source 0xD1E1.
int WebCss_PadBkgndClass(WEB_CSS_REG* reg, int left, int right, int top, int bottom,
                         const uint32_t* colour, char* out);

// Marks text style n as used in an activity-table cell.
void WebCss_MarkCellStyle(WEB_CSS_REG* reg, int n);
// The class-name slot of text style n (empty until the name is made), null
// outside 1..the number of styles.
char* WebCss_StyleSlot(WEB_CSS_REG* reg, int n);

// Makes text style n the current style (its class name made on first use,
// the working style a copy of it, the open flags cleared), appends
// "<span class=" quote name quote ">" at the cursor and marks the class span
// open. 0, or 1 when the output is full. Source 0xD1B9.
//
// Class names: from the style's name, digits and hyphens stay, blanks, control
// characters and bytes from 128 up become "-", ASCII letters become lower
// case, everything else is dropped (a name left empty becomes "style"); while
// the candidate equals, without regard to case, a reserved "wxauto-" name or
// the class name of another style, a suffix "-1", "-2", ... follows it.
int WebCss_SpanOpen(WEB_CSS_REG* reg, int n, WEB_OUTCUR* cur, const char* quote);
// WebCss_SpanOpen with the quote "\"\"" (for a tag inside a quoted ASP string)
// into out (room bytes), ended with a zero; then the current style is
// forgotten, so that nothing closes the span later.
int WebCss_AspSpanOpen(WEB_CSS_REG* reg, int n, char* out, int room);

// Appends "font-family: ", the style's face list and "; " to out (size
// bytes): for a face above 2 its name with generic fallbacks; for faces 1
// and 2 the document's best-face list (list 1 from its second entry for a
// style above 260 twips). Source 0xD1C4.
int WebCss_FontFamily(WEB_CSS_REG* reg, const TXSTY_RCD* style, char* out, int size);
// Sets out (size bytes, WEBCSS_PROPS_SIZE is enough) to the properties of
// text style n: the font family, " font-size: %dpx;", " color: #RRGGBB;" for a
// colour, " font-weight: bold;", " font-style: italic;",
// " text-decoration: underline;" for its attributes.
int WebCss_StyleProps(WEB_CSS_REG* reg, int n, char* out, int size);

// "#RRGGBB" of a COLORREF (0x00BBGGRR), in a buffer that the next call
// overwrites.
const char* Web_ColorHex(uint32_t colour);

// Writes the style sheet to out (nothing without an output) and empties the
// registry in every case; 0 or the first write result. Source 0xD1BC.
// In order: the basic styles with the publish stamp (Web_PublishStamp), the
// built-in "wxauto-" classes, an activity-cell class per marked text style,
// the notice, page-number and progress classes (colours and side margin of
// the document's web settings), the four areas that were set, the
// background section (when any numbered or padding class was registered)
// and the classes of the text styles whose names were made, in style order
// (a class name that starts with a digit is escaped in its selector).
// Pieces go out line by line through the output's buffer.
int WebCss_WriteStyleSheet(WEB_CSS_REG* reg, WEB_OUT* out);

// MORVELL_UTIL::StrChr on the registry's utility object (for stepping
// through the zero-separated tables).
char* Web_StrChr(WEB_CSS_REG* reg, const char* text, int ch);
