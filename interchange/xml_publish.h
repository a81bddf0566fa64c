// The questionnaire XML publish: a questionnaire document written as one
// questionnaire XML text (ISO-8859-1 declared, Windows-1252 bytes, CR LF
// lines) built in memory and written to its file in one piece.
//
// Layout of the file:
//   <?xml version="1.0" encoding="ISO-8859-1"?>, an empty line,
//   <ZentriqQuestionnaire_1>, an empty line,
//   the body tiles in tile order (or the selected ones in selection order),
//   each element followed by an empty line: InlineText (in-line text
//   graphics: the automatic number and the plain text), Question (number and
//   text, then the scale part), Grid (the grid's name, a Row per heading row
//   or grid row, a Column with its scale part per grid column); pictures,
//   lines, boxes and answer summaries are left out. Grouped by pages, each
//   page opens with "<Page>" and its number and the FixedText elements of
//   the page graphics shown on it, and closes with "</Page>",
//   with "Scale descriptions and samples list" a SampleAnswers element with
//   the summary of every scale of the project,
//   </ZentriqQuestionnaire_1>.
// An element with text or children is "<Name>" CR LF, the escaped text and
// CR LF, the children, "</Name>" CR LF; one without is "<Name />" CR LF.
//
// The scale part of a question or grid column, by the detail chosen:
//   XMLPUB_DESCRIPTIONS, XMLPUB_SAMPLES: <Answers> with the scale's summary
//     ("[name] = " and what the answers are; label lists stop before the
//     label that would take the summary past 575 characters and end with
//     "... and %d more ...");
//   XMLPUB_FULL: the whole definition: a Text, Numbers, Ratings,
//     Checkboxes, DateTimes or Rankings element with the scale's name, labels
//     (<L> each), flag elements, Headings, SetValues and Legends lists
//     (items joined by "|") and its Pattern;
//   no scale: <Answers>?</Answers> under every choice.
// Every text is escaped into the growing output, so no text of a project is
// too long to be published.
//
// Errors report under module 0x69: XmlPub_Publish 0x6979, XmlPub_Scale
// 0x697A, XmlPub_Element 0x697D, XmlPub_PageTexts and XmlPub_TextTile
// 0x699E, XmlPub_Question 0x699F, XmlPub_Grid 0x69A0, XmlPub_ScaleSummary
// 0x6997. Every operation does nothing while an error is pending.
#pragma once

#include "interchange/qstnr_import.h"
#include "tiles/tile_ref.h"

#include <functional>

struct DOCUMENT;
struct SCALE_RCD;
struct TILE_LIST;
struct VSTR;

// Scale detail choices (the options dialog's "XML File Contents").
enum : int {
    XMLPUB_DESCRIPTIONS = 0, // "Scale descriptions"
    XMLPUB_SAMPLES = 1,      // "Scale descriptions and samples list"
    XMLPUB_FULL = 2,         // "Fully detailed scale definitions"
    XMLPUB_TRANSLATION = 3,  // "Language translation format" (translation.h)
};

constexpr int kXmlPubSummaryLabels = 575;

// Writes questionnaire doc to path (none: the text is built and dropped).
// Result 0, or the file result (1: the file could not be written, and an
// existing file is left as it was). With selectedOnly and no selected body
// tile, message (size bytes) gets "No tiles were selected to be published"
// and nothing is written. The translation choice writes the translation
// file of translation.h (grouped by pages whatever byPages says).
int XmlPub_Publish(QSTNR_IMPORT* ctx, DOCUMENT* doc, int selectedOnly, int byPages, int choice,
                   const char* path, char* message, int size);

// The body walk of both XML forms: the tiles of body in order (the selected
// ones only with selectedOnly); with byPages a Page element is opened at each
// new page (pageTexts writes its FixedText elements) and closed after the
// page's last tile. Each tile goes to tile; the walk stops at a pending error.
void XmlPub_WalkBody(QSTNR_IMPORT* ctx, TILE_LIST* body, int selectedOnly, bool byPages,
                     VSTR* out, const std::function<void(int page)>& pageTexts,
                     const std::function<void(int n, TILE_REF* ref)>& tile);

// The writers of the parts, each appending to out.
// The FixedText elements of the page graphics of the context's document
// shown on page.
void XmlPub_PageTexts(QSTNR_IMPORT* ctx, int page, VSTR* out);
// An InlineText (or, with pageText, FixedText) element for a text graphic
// tile, followed by CR LF; other graphics write nothing.
void XmlPub_TextTile(QSTNR_IMPORT* ctx, int pageText, int tile, TILE_REF* ref, VSTR* out);
void XmlPub_Question(QSTNR_IMPORT* ctx, int choice, int tile, TILE_REF* ref, VSTR* out);
void XmlPub_Grid(QSTNR_IMPORT* ctx, int choice, int tile, TILE_REF* ref, VSTR* out);
// The scale part of scale number scale (0: none) with an indent of blanks
// (more than 20 are dropped).
void XmlPub_Scale(QSTNR_IMPORT* ctx, int choice, const char* indent, VSTR* out, int scale);
// One element: name, optional attribute text, element text (escaped here)
// and children prepared by the caller.
void XmlPub_Element(QSTNR_IMPORT* ctx, VSTR* out, const char* indent, const char* name,
                    const char* attrs, const char* text, const char* children);
// The start tag of a scale's full definition and, without attributes and
// except for numbers and ratings, its Name child; answers the element name.
const char* XmlPub_ScaleStart(QSTNR_IMPORT* ctx, const char* indent, const SCALE_RCD* scale,
                              const char* attrs, VSTR* out);
// The scale's summary, escaped.
void XmlPub_ScaleSummary(QSTNR_IMPORT* ctx, const SCALE_RCD* scale, VSTR* out);
