// The questionnaire import record QSTNR_IMPORT: the context of a
// questionnaire XML or text import, and of the XML publish, which uses the
// same record for its document, its lists and its language slot. The
// command that runs the import or publish keeps it on its stack, clears it
// with Imp_InitQstnrImportOpts and frees what it holds with QImp_Free.
//
// An XML import runs in two passes. QImp_ReadXmlFile reads the file whole
// (at most kQImpFileMax bytes), finds its root, refuses blanks inside tags,
// counts the elements and makes room for one item per top-level tile element
// and one scale record per question and grid column. QImp_ImportXml parses
// every element into its item (a message stops it before anything is made),
// then, under one undo level "Import XML", makes the tiles of every item in
// file order; an item whose creation fails says so and the next one is still
// made. A translation file (root ZentriqTranslation_1) instead writes the
// translated texts into the tiles of the open project (translation.h).
//
// Messages the user must see go to the caller's message buffer (at least
// kQImpMessageMax + 1 characters), with an excerpt of the file at the
// failing place; the note about cut texts goes to the note buffer.
//
// Errors report under module 0x69: Imp_InitQstnrImportOpts 0x697B,
// QImp_ReadXmlFile 0x6985, QImp_ImportXml 0x6980, QImp_ParseTopElement
// 0x69A1, QImp_CreateItemTiles 0x69A2, QImp_ParseTextTile 0x6986,
// QImp_NewTextTile 0x698C, QImp_ParseQuestion 0x6987, QImp_NewQuestionTile
// 0x698D, QImp_ParseGrid 0x6988, QImp_NewGrid 0x698E, QImp_InitItem 0x698A,
// QImp_FreeItem 0x698B, QImp_Free 0x6982, QImp_InitForText 0x69A3,
// QImp_AddTextQst 0x69A4.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

struct DOCUMENT;
struct TILE_LIST;
struct IMPORTED_SCALE;

constexpr int kQImpMessageMax = 5000;
constexpr int kQImpTextMax = 2000;                   // decoded element texts
constexpr int64_t kQImpFileMax = 64LL * 1024 * 1024; // larger files are refused
constexpr int kQImpTextTileChoice = 1234;            // matchup: the question becomes a text tile

// Item kinds.
enum : int32_t { QIMP_INLINE = 0, QIMP_QUESTION = 1, QIMP_GRID = 2, QIMP_PAGE_TEXT = 3 };

#pragma pack(push, 4)
// One top-level tile element of the file (or one question of a text import).
struct QSTNR_IMPORT_ITEM {
    P_MORVELL_UTIL mu;
    int32_t kind;
    int32_t scale; // the question's scale record, -1 none
    // The decoded text (a grid's name); after the tiles are made a question's
    // text trimmed, a grid's "Grid rows:" list or "Grid: " and its name.
    char* text;
    int32_t rowCount;
    char** rowLabels; // rowCount strings (null for an empty label)
    int32_t questionRows;
    uint8_t* headingBits; // bit r for a heading row r (0-based)
    int32_t colCount;
    char** colLabels;
    int32_t* colScales; // scale record per column, -1 none
    int32_t tile;       // the created tile in its list, -1 none
    int32_t number;     // the created question or grid, -1 none
};

struct QSTNR_IMPORT {
    P_MORVELL_UTIL mu;
    int32_t language;    // language slot of the texts written or read; always 0
    DOCUMENT* doc;       // the questionnaire
    TILE_LIST* body;     // its body tiles
    TILE_LIST* pages;    // its page graphics
    int32_t translation; // 1 while a translation file is read or written
    // Translation publish: one bit per scale number and per page-graphic tile
    // already written (heap blocks, null until used).
    uint8_t* writtenScales;
    uint8_t* writtenPageTexts;
    // ---- the import ----
    int32_t textImport;     // 1 for the text questionnaire import
    char* fileText;         // the whole file and a zero (heap block)
    const char* content;    // just after the root start tag
    const char* contentEnd; // the root end tag, moved back over white space
    int32_t scaleMarkers;   // one of the 26 flag markers occurs after the root
    int32_t page;           // number of the Page element being read
    int32_t pageTexts, inlineTexts, questions, grids; // running counts
    int32_t nextLeft, nextTop;                        // twips, for the next imported page text
    QSTNR_IMPORT_ITEM* items;
    int32_t itemCount;
    int32_t itemRoom;
    IMPORTED_SCALE* scales;
    int32_t scaleCount;
    int32_t scaleRoom;
    int32_t stepCount; // matchup steps: questions and grid columns with a scale record
    // Run time of the import, not part of the record's documented fields.
    int32_t cursor;      // the item being parsed
    int32_t cutTexts;    // texts cut at kQImpTextMax
    int32_t importedMax; // highest "Imported n" among the project's grids
};
#pragma pack(pop)

// Clears the record and attaches the program's utility object (0xD003 for a
// null record).
void Imp_InitQstnrImportOpts(QSTNR_IMPORT* r);

// The utility object of the record: its own, else the registered one (for
// a null record too).
MORVELL_UTIL* QImp_Util(const QSTNR_IMPORT* r);

// Reads questionnaire or translation file path for document doc (a
// questionnaire, else 0xD005). Result 0, or the file result of the open or
// the read; a file the import refuses leaves a message (note and message
// are emptied first).
int QImp_ReadXmlFile(QSTNR_IMPORT* r, DOCUMENT* doc, const char* path, char* note, char* message);
// Imports what QImp_ReadXmlFile read: tiles go before body tile pos (0 at
// the end) on page (paged surveys). Result 0; a refusal writes message.
int QImp_ImportXml(QSTNR_IMPORT* r, int pos, int page, char* note, char* message);
// Frees items, scale records, the file text and both bit sets.
void QImp_Free(QSTNR_IMPORT* r);

// The text import: room for count question items of document doc, then one
// item per question made (its number, text and tile).
void QImp_InitForText(QSTNR_IMPORT* r, DOCUMENT* doc, int count);
void QImp_AddTextQst(QSTNR_IMPORT* r, int qst, const char* text, int tile);

void QImp_InitItem(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* item);
void QImp_FreeItem(QSTNR_IMPORT* r, QSTNR_IMPORT_ITEM* item);

// The first place in from where needle occurs without regard to case (the
// code page's case rules), null when none.
const char* QImp_FindNoCase(const char* from, const char* needle);

// The message of a refusal: text followed by an excerpt of the file at pos
// (count characters after it), replacing what message held.
void QImp_Message(QSTNR_IMPORT* r, char* message, const char* text, const char* pos, int count);

// A plain text file of questions, one per non-empty line (lines end with
// CR, LF or CR LF), made into questions without scales and question tiles
// of questionnaire doc before body tile pos (0 at the end) on page, under
// the undo level "Import Question Text"; r gets one item per question for
// the matchup that follows. Result 0, 3 for an empty file or one over
// 50,000 bytes, or the file result of the open or the read. message
// (at least 200 characters) gets what to show, or stays empty. Errors
// report under module 0xD2.
int Qst_ImportTextFile(DOCUMENT* doc, QSTNR_IMPORT* r, const char* path, int pos, int page,
                       char* message);
