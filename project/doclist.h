// The document list: every questionnaire and report of a project in its
// fixed order (a document's number is its position), with the settings that
// belong to the project as a whole.
//
// List record of the project file, 96 bytes (little-endian): 0 count, 2
// reserved, 4 holder slot, 8 options word, 10 current questionnaire, 12
// holder slot of the international settings, 16 list separator, 17
// currency, 18 thousands and 19 decimal separator, 20 number bits, 22 short
// date [16], 38 long date [30], 68 time separator, 69 morning [8] and 77
// afternoon suffix [8], 85 reserved, 86 time bits, 88 active document, 90
// last windowed document, 92 pointer slot. Files up to revision 2919 may
// hold the first 88 bytes, up to 3001 the first 92.
// Section: the list record; blocks of the Typewell template path and the
// carried path; the Executive Summary (20) and Data Table (16) records; the
// print-with-data block; the documents; the checksum.
// The form of files below revision 2901: a 179-byte record (0 count, 2 lock
// byte, 4 options and current questionnaire, 108 the international settings
// from the list separator on), three special documents, the documents and a
// trailing block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "appstate/intl.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "tiles/txsty.h"

enum : size_t {
    DOC_LIST_RCD_SIZE = 96,
    DOC_LIST_RCD_SIZE_88 = 88,
    DOC_LIST_RCD_SIZE_92 = 92,
    DOC_LIST_RCD_SIZE_20 = 179,
    DOC_OLD_SPECIAL_SIZE = 275,
};
enum : int { DOC_LIST_MAX = 1000 };
enum : uint16_t {
    DOCLIST_OPT_CREATED = 1u << 0,
    DOCLIST_OPT_KEEP_UNUSED = 1u << 4,
    DOCLIST_OPT_INSERT_RULE = 3u << 5,
    DOCLIST_STATE_FORMATTING = 1u << 2,
    DOCLIST_STATE_TEMP = 1u << 15,
};
enum : uint32_t { RPT_EXSUMM = 0x10, RPT_DATA_TABLE = 0x40 };

#pragma pack(push, 4)
// One element of the document array.
struct DOC_SLOT {
    DOCUMENT* doc;
};

struct DOC_LIST {
    MORVELL_UTIL* util;
    int16_t count;
    uint16_t reserved;
    MORVELL_UTIL* optHolder;
    uint16_t options;
    int16_t curQstnr;
    INTL_SETTINGS intl;
    int16_t activeDoc;
    int16_t lastWindowed;
    char* twPath;
    EXSUMM_OPTIONS exSumm;
    DATATABLE_OPTIONS dataTable;
    uint32_t reservedWord;
    DOC_SLOT* docs; // slot n-1 holds document n
    uint32_t changedKinds;
    uint16_t state;
    char* carried;
    int16_t toActivate;
    int32_t sideRect[4];
    void* printWithData;
    void* treeSel;
    void* treeState; // the object tree's, never stored
    DOC_SLOT* entryDocs;
    int16_t entryCur;
    int32_t nesting;
};
#pragma pack(pop)

void DocList_EncodeRecord(const DOC_LIST& l, uint8_t* out);
// Decodes len bytes (96, 92 or 88) of a list record.
void DocList_DecodeRecord(const uint8_t* in, int len, DOC_LIST& l);
// The record's layout, as the layout listing keeps it.
std::string DocList_Layouts();

// The project's document list, or null.
DOC_LIST* App_DocList();
// Document n (1-based) of the program's document list; null when there is none.
DOCUMENT* App_Doc(int n);
// Document n (1..count), else null.
DOCUMENT* Proj_GetDoc(const DOC_LIST* l, int n);
// Iteration and counts: kind 0 any, 1 questionnaires, 2 reports.
int Proj_NextDoc(const DOC_LIST* l, int* n, int kind);
int Proj_CountQstnrs(const DOC_LIST* l);
int Proj_CountRpts(const DOC_LIST* l, int customOnly);
int Proj_FindExSumm(const DOC_LIST* l);
int Proj_FindDataTable(const DOC_LIST* l);

int Proj_CurQstnrIndex(DOC_LIST* l);
int Proj_SetCurQstnrIndex(DOC_LIST* l, int n);
int Proj_SetTwTemplatePath(DOC_LIST* l, const char* text);
int Proj_NewDocList(DOC_LIST** holder);
void DocList_DeleteTempFile(DOC_LIST* l);
int Proj_FreeDocList(DOC_LIST** holder);
void Proj_DocListNullPtrs(DOC_LIST* l);
int Proj_NumberDocs(DOC_LIST* l);
// Appends a new document of the kind and name (report flag 0x10, 0x40 or 0)
// with the paper of the list's measure setting: its number, or 0 after an
// error (0xD009 when the list holds 1000 documents).
int DocList_AddNewDoc(DOC_LIST* l, int kind, const char* name, uint32_t rptFlag);
// A deep copy of the list for an undo level.
int Proj_DupDocList(const DOC_LIST* l, DOC_LIST** out);

// Result: 0, 3 a malformed section, -1 the user refused an upgrade, or a
// record-file result. sources: what a 2.0 project's documents draw on
// (doc.h); null for other files.
int Proj_ReadDocList(TILE_RCDIO& io, DOC_LIST** holder, int surveyDataFile, int stripReports,
                     void* qstStore, const DOC_OLD_SOURCES* sources = nullptr);
int Proj_WriteDocList(DOC_LIST* l, TILE_RCDIO& io, int surveyDataFile, int singleDoc);

// The manager of the project slot PS_DOC_LIST.
extern const PROJ_MGR_OPS DocList_MgrOps;
// Fills the document-list members of the project hooks (addDoc,
// setCurQstnrIndex, countCustomReports, findReport, docAt).
