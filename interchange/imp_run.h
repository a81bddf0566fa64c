// The answer import driver: IMPORT_RUN, the record of one import run from
// the moment the import sheet chose a source until its forms are part of the
// project. Imp_NewRun makes it, Imp_OpenSource opens, stamps and indexes the
// source (imp_index.cpp), Imp_Run runs a test import or a file import and
// writes the log, Imp_FreeRun ends it.
//
// A file import is completed in two phases: Imp_Run validates, writes the
// log head, adds an import-history entry and leaves the run pending; the
// caller saves the project at once, and the save transfers the answers
// column by column through the pending run (the answer source of mode 3),
// which logs each field's mismatches; the project writer then closes the
// log (Imp_FinishPending) and keeps it as the history entry's text, before
// the history section is written. A completion that fails drops the entry
// again (Imp_AbandonPending).
//
// Source kinds 1..10: 1 Typewell data, 2 another project, 3 delimited text,
// 4 fixed-field text (no run is made), 5 SQL database, 6 database file,
// 7 web-form posts, 8 Pollmark file, 9 Diskvane data, 10 Optiread file.
//
// The record pass (the record tests, conversion, keys and their log
// sections) lives in imp_scan.h.
#pragma once

#include <cstdint>
#include <string>

#include "interchange/imp_map.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_pwd.h"
#include "util/arrays.h"

struct ADO_DB;
struct ANS_DB;
struct DOC_LIST;
struct IMP_CORRECTIONS;
struct QST_STORE;
struct SCANFILE;
struct SCALE_LIST;
struct SURVEY_DATA_FILE;
class CPmlFile;
namespace pbase {
class File;
}

enum : int {
    IMP_KIND_TYPEWELL = 1,
    IMP_KIND_PROJECT = 2,
    IMP_KIND_DELIMITED = 3,
    IMP_KIND_FIXED = 4,
    IMP_KIND_SQL = 5,
    IMP_KIND_MDB = 6,
    IMP_KIND_WEBFORM = 7,
    IMP_KIND_POLLMARK = 8,
    IMP_KIND_DISKVANE = 9,
    IMP_KIND_OPTIREAD = 10,
};

// Flag word of IMPORT_RUN.
enum : uint32_t {
    IMP_RUN_KIND_MASK = 0xF,
    IMP_RUN_TAB = 1u << 4,
    IMP_RUN_DELIMITED = 1u << 5,
    IMP_RUN_NAMES_FIRST = 1u << 6,
    IMP_RUN_OWN_QSTNR = 1u << 8, // kinds 1, 2, 9
    IMP_RUN_SDF = 1u << 9,
    IMP_RUN_PROJECT = 1u << 10,
    IMP_RUN_WEBFORM = 1u << 11,
    IMP_RUN_TAGGED = 1u << 12,
    IMP_RUN_SQL = 1u << 13,
    IMP_RUN_MDB = 1u << 14,
    IMP_RUN_TABLE = 1u << 15, // kinds 3, 5, 6
    IMP_RUN_NO_PWD_TEST = 1u << 16,
    IMP_RUN_REINDEXED = 1u << 17,
    IMP_RUN_WEB_PAGES = 1u << 18,
    IMP_RUN_WEB_BAD_NAME = 1u << 19,
    IMP_RUN_KEYED = 1u << 20,     // the record pass keyed the import
    IMP_RUN_UID_RULES = 1u << 21, // the unique-ID rules are in force
};

// Source indexing limits.
constexpr int kImpSampleSlots = 2000;
constexpr int kImpSampleMax = 100;
constexpr int kImpFieldValueMax = 10000;
constexpr int kImpNameMax = 255;

// A sized heap block, so 4-byte aligned.
#pragma pack(push, 4)
struct IMPORT_RUN {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    char* path;
    const char* kindName;
    int16_t pwdStatus;
    int16_t mustStatus;
    int16_t impStatus;
    IMPORT_MAP working;
    IMPORT_MAP automatic;
    int16_t fieldCount;
    int32_t recordCount;
    int32_t formsAdded;
    int32_t formsBefore;
    PACKEDSTR* samples;
    PACKEDSTR* laterSamples; // delimited text: the samples from record 2 on
    PACKEDSTR* fieldNames;
    uint8_t docsWithForms[126];
    int32_t docField;
    DATETIME_ANS stamp;
    char shortName[13];
    SURVEY_DATA_FILE* sdf;
    ANS_DB* ansDb;
    QST_STORE* qst;
    SCALE_LIST* scales; // the source store's scales, kept when the store goes
    DOC_LIST* docs;
    pbase::File* file;
    SCANFILE* scan;
    ADO_DB* db;
    CPmlFile* pml;
    uint64_t fileTime;
    VSTR log;
    int32_t sameQsts;
    int32_t sameLayout;
    int32_t stopRecord;
    int32_t damagedForms; // form records of a survey data file not read whole
    int32_t mismatchCount;
    int32_t firstMismatch;
    uint32_t mismatchReasons;
    int32_t joinedCount; // answers of the field whose line breaks were joined
    // The field the pending save writes and the last of its forms counted:
    // the save reads a field's forms once more when it pools their texts,
    // and reads other fields of a form meanwhile.
    int16_t countedQst, countedPart;
    int32_t countedForm;
    // The record pass's own: its counters and record marks (freed with the
    // run).
    int32_t passCounts[3];
    uint8_t* recordMarks[3];
    PWD_QST pwd;
    IMPORT_QST_SETTINGS* qstSettings; // entry i - 1 for project question i
    int32_t qstSettingsCount;
    int16_t pageCount;
    int16_t completedField;
    int16_t pagesField;
    // The record conversion's own (imp_conv.cpp): its error count, first
    // record with an error and error set (bit -code - 1 of codes -1..-32),
    // the target form's matched record (index form - 1, 0 none), the record
    // marks of new and kept unique IDs, the records' target documents and
    // the defaults of new forms.
    int32_t convErrors;
    int32_t convFirstError;
    uint32_t convErrorSet;
    int32_t convErrorSeen;
    int32_t convJoined; // the answer given had its line breaks joined
    int32_t* matched;
    uint8_t* newIdMarks;
    uint8_t* keepIdMarks;
    int16_t* recordDocs;
    IMP_CORRECTIONS* corrections;
    DATETIME_ANS defCreated;
    char defCreator[15];
    // The scans' own (imp_scan.cpp): the disposition of every record (its
    // target form, or a reject code), the key index's counters, the record
    // reached by a scan that met a file error, and whether every record was
    // rejected by some scan.
    int32_t* dispositions;
    int32_t scanCounts[11];
    int32_t scanRecord;
    int32_t allRejected;
    // The working map's entries by target and part, made when a run starts
    // and kept for its pending save (freed with the run).
    IMPORT_MAP_INDEX* mapIndex;
    // The sizes (bytes) of matched and recordDocs as the scans made them, so
    // that reading every cell need not ask the heap; a block put in their
    // place otherwise is asked.
    const void* matchedBlock;
    int32_t matchedBytes;
    const void* docsBlock;
    int32_t docsBytes;
};
#pragma pack(pop)

// The display name (22 characters) and the short name (16) of a kind; tab
// picks the tab-delimited rows of kind 3. Short names have "<Pick One>" for
// kind 0.
// The sample of the source's field (1-based) as the field matchup shows it:
// without record 1 when the working map says record 1 holds the field names
// or is skipped. Null when there is none.
const char* Imp_FieldSample(const IMPORT_RUN* run, int field);
const char* Imp_KindName(int kind, int tab);
const char* Imp_KindShortName(int kind, int tab);
inline int Imp_RunKind(const IMPORT_RUN* r) {
    return int(r->flags & IMP_RUN_KIND_MASK);
}

void Imp_NewRun(IMPORT_RUN** holder, int kind, int tab);
// The source path (a copy).
void Imp_SetSourcePath(IMPORT_RUN* run, const char* path);
int Imp_OpenSource(IMPORT_RUN* run, void* window, int noSamples);
// What made Imp_OpenSource refuse a delimited file with result rc, in the
// user's words ("" when the result says it all): more fields than an import
// takes, or a field longer than the field length limit.
std::string Imp_OpenFaultCause(IMPORT_RUN* run, int rc);
int Imp_StampSource(IMPORT_RUN* run);
int Imp_Run(IMPORT_RUN* run, void* window, int test, std::string* out1, std::string* out2);
void Imp_FreeRun(IMPORT_RUN** holder);
int Imp_HasMatchups(const IMPORT_RUN* run);
const char* Imp_ErrorText(int code);
int Imp_NextRecord(IMPORT_RUN* run, int record, int direction, int mustAnswer, int password,
                   int key, int all);

// The import field typed for a question in the sheet's grid: 0 with the
// field number (0 none), R and S marks; -1 malformed, -3 an S mark on a
// question without a multi-answer checkbox scale, -4 past the field count
// or a letter the kind does not take. 0xD005 for a text over 79 characters
// or a run of kind 4.
int Imp_ParseFieldText(IMPORT_RUN* run, int question, const char* text, int* field, int* rMark,
                       int* sMark);
// Parses and assigns to question q, part and position; -2 when the field is
// marked in used (bit n - 1 for field n), which gets the new field's bit.
int Imp_AssignField(IMPORT_RUN* run, int question, int part, int position, const char* text,
                    uint8_t* used);

// Field numbers of a source with its own questionnaire.
int Imp_FieldIndex(IMPORT_RUN* run, int question, int part);
int Imp_SplitFieldIndex(IMPORT_RUN* run, int field, int* question, int* part);

// The log.
void Imp_LogHeader(IMPORT_RUN* run, int test);
void Imp_LogFieldLine(IMPORT_RUN* run, int field, int question, int part, int extra);

// The pending import and its completion at the project save.
// The working map's entry of target and part (answer position 0), as
// ImpMap_FindField gives it, through the run's index when there is one.
IMPORT_FIELD* Imp_MapEntry(const IMPORT_RUN* run, int target, int part, int* field);
IMPORT_RUN* Imp_Pending();
void Imp_BeginPending(IMPORT_RUN* run);
int Imp_GetFormCount();
void Imp_ResetMismatches();
void Imp_LogQstMismatches(int question, int part);
// Closes the log; the project writer keeps it as the newest import-history
// entry's text. 0, or the first error.
int Imp_FinishPending();
// The pending run after its completion: the caller takes it back (and frees
// it); the pending place is cleared.
IMPORT_RUN* Imp_TakePending();
// A completion that failed: the history entry goes, the pending place is
// cleared and the run is handed back.
IMPORT_RUN* Imp_AbandonPending();
