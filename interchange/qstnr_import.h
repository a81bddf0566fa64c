// The questionnaire import record QSTNR_IMPORT: the context of a
// questionnaire XML or text import, and of the XML publish, which uses the
// same record for its document, its lists and its language slot. The
// command that runs the import or publish keeps it on its stack, clears it
// with Imp_InitQstnrImportOpts and frees what it holds at the end.
//
// Only the fields of the publish are declared so far; the import's file
// text, root range, counts, items and scale records join them with the XML
// import.
//
// Errors report under module 0x69 (Imp_InitQstnrImportOpts 0x697B).
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

struct DOCUMENT;
struct TILE_LIST;

#pragma pack(push, 4)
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
};
#pragma pack(pop)

// Clears the record and attaches the program's utility object (0xD003 for a
// null record).
void Imp_InitQstnrImportOpts(QSTNR_IMPORT* r);

// The utility object of the record: its own, else the registered one (for
// a null record too).
MORVELL_UTIL* QImp_Util(const QSTNR_IMPORT* r);
