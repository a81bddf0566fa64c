// The export job EXP_JOB: the context of one export run (test or real) from
// the project's forms into one target, the export field sequence every
// writer walks, the form selection, the run and its dispatch to the writers,
// the log, the answer values and the delimited text and Typewell data file
// writer.
//
// Export field sequence: with job flag bit 12 the form number (question -1)
// and the four form header fields (question 0, parts 0-3), then every
// question's answer (part 0) and, with bit 12, its Other text (part 1) when
// its scale is a checkbox scale with an Other box. A field belongs to the
// export when the working map has no field list or lists it. With map flag
// bit 7 the answer of a multi-answer checkbox question stands for one field
// per answer position (the boxes, the n/a box, the Other box). The running
// field number counts the fields that belong, from 1.
//
// Delimited text is written under a temporary name in the target's folder
// and put in place when a real run has written it whole; the Typewell data
// file the same way. A failed run leaves an existing target as it was.
//
// Results: 0 success, positive file results, 22 a database failure, -1 to -7
// the SQL results (ExpJob_SqlErrorText), FP_RESULT_CANCELLED a run its user
// cancelled in the progress window (every kind but the tagged file, which
// runs to its end). Argument and state errors go on the
// error-status stack under module 0x69 or 0x6A.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interchange/exp_map.h"
#include "util/arrays.h"

struct ADO_DB;
struct PACKEDSTR;
struct PROJ_HIST_ENTRY;
struct SURVEY_DATA_FILE;
class CPmlFile;
namespace pbase {
class SyncBatch;
}
struct EXP_FIELD_WALK;
namespace pbase {
class AtomicFile;
}

enum : int {
    EXP_KIND_TEXT = 1,
    EXP_KIND_FIXED = 2, // no export of this kind exists
    EXP_KIND_SDF = 3,
    EXP_KIND_PML = 4,
    EXP_KIND_SQL = 5,
    EXP_KIND_MDB = 6,
};

// Flag word of EXP_JOB.
enum : uint32_t {
    EXP_JOB_KIND_MASK = 0xF,
    EXP_JOB_TEXT = 1u << 5,
    EXP_JOB_TEXT_OPTIONS = 1u << 6,
    EXP_JOB_SDF = 1u << 8,
    EXP_JOB_PML = 1u << 9,
    EXP_JOB_SQL = 1u << 10,
    EXP_JOB_MDB = 1u << 11,
    EXP_JOB_SPECIAL_FIELDS = 1u << 12, // form number, header and Other-text fields
    EXP_JOB_NAMES = 1u << 13,
    EXP_JOB_DEFS_ONLY = 1u << 14,
};

constexpr int kExpAnsTextMax = 10000;
constexpr int kExpRecordBufSize = 100000;
constexpr int kExpTargetFieldsMax = 2000;
constexpr int kExpQuestionsMax = 2000;

#pragma pack(push, 4)
struct EXP_JOB {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    void* document;
    const char* kindName;
    EXP_MAP working;
    EXP_MAP fresh;
    char ansText[kExpAnsTextMax + 1];
    int32_t formsToExport;
    int16_t targetFieldCount;
    uint32_t targetRecordCount;
    PACKEDSTR* targetDescs;
    PACKEDSTR* targetNames;
    char* targetPath;
    pbase::AtomicFile* textFile; // the delimited text being written
    char* record;                // the record being built (sized block, grows)
    int32_t recordLen;
    ADO_DB* db;
    CPmlFile* pml;
    // The batch a definitions-only write replaces its file through (null:
    // the file replaces its target on its own).
    pbase::SyncBatch* batch;
    VSTR log;
    int32_t* truncations; // one counter per export field
    int16_t keyField;
    uint8_t* formMarks; // SQL kind: one byte per form, 0..form count
    int32_t keyCounts[5];
    int32_t keyResult;
    uint8_t slm[kExpQuestionsMax + 1]; // scale label map number per question
    int32_t recordCap;                 // the record block's size
    // The fields of a record, walked once while a delimited file or a
    // database file is written (the map and the questions do not change
    // then); null otherwise.
    std::vector<EXP_FIELD_WALK>* walk;
    int32_t ansLen; // the length of the text ExpJob_FmtTextValue left in ansText
};
#pragma pack(pop)

// The writers of the SQL, database-file and Pollmark kinds, installed by
// their module; a run of a kind without its writer fails with 0xD011 before
// its log is started.
struct EXP_WRITERS {
    // ExpJob_IndexSqlTarget: ExpJob_OpenTarget of the SQL kind.
    int (*openTarget)(EXP_JOB* job, void* sheet);
    int (*preCheck)(EXP_JOB* job, void* window);
    // ExpJob_MatchKeys of the SQL kind and the writers; each fills the
    // history entry's first time.
    int (*matchKeys)(EXP_JOB* job);
    int (*writeSql)(EXP_JOB* job, int test, void* window, PROJ_HIST_ENTRY* hist);
    int (*writeTagged)(EXP_JOB* job, const char* path, int test, PROJ_HIST_ENTRY* hist);
    // The database-file kind's steps of the file loop.
    int (*createMdb)(EXP_JOB* job);
    int (*defineMdbTable)(EXP_JOB* job);
    int (*writeMdbForm)(EXP_JOB* job, int form, int test);
    // After the last form: its records kept (commit) or dropped.
    int (*endMdbTable)(EXP_JOB* job, int commit);
    void (*mdbTableTime)(EXP_JOB* job, MV_FILETIME* out);
};
void ExpJob_SetWriters(const EXP_WRITERS* writers); // copied; null clears
const EXP_WRITERS& ExpJob_Writers();

// ---- the job ----
void ExpJob_New(EXP_JOB** holder, int kind, void* document);
int ExpJob_OpenTarget(EXP_JOB* job, void* sheet);
// Stores the target path (a copy).
void ExpJob_SetTargetPath(EXP_JOB* job, const char* path);
int ExpJob_HasMatchups(const EXP_JOB* job);
int ExpJob_CountFields(EXP_JOB* job);
int ExpJob_CheckMatchupCell(EXP_JOB* job, int question, const char* cell, int* field, int* out1,
                            int* out2);
int ExpJob_SetFldFromCell(EXP_JOB* job, int question, int part, int box, uint8_t* used,
                          const char* cell);
int ExpJob_PreCheck(EXP_JOB* job, void* window);
int ExpJob_SelectForms(EXP_JOB* job);
int ExpJob_Run(EXP_JOB* job, void* window, int test, const char** context, const char** fileName);
const char* ExpJob_SqlErrorText(int result);
void ExpJob_Free(EXP_JOB* job);

// Steps through the export field sequence: start with *q below -1; each call
// gives 1 and the next field that belongs to the export (question, part),
// with *positions the answer positions it stands for (1, or the positions
// of an expanded multi-answer field) and *scale its question's scale (null
// for the form and header fields); 0 after the last. A question without a
// scale has no field.
struct SCALE_RCD;
struct EXP_FIELD_WALK {
    int q = -2, part = 0, box = 0;
    int positions = 1;
    bool expanded = false;
    const SCALE_RCD* scale = nullptr;
};
int ExpJob_NextField(EXP_JOB* job, EXP_FIELD_WALK* w, int special);
// The fields of a record in the order they are written: the walk the file
// loop keeps (job->walk), else out filled anew.
const std::vector<EXP_FIELD_WALK>& ExpJob_RecordFields(EXP_JOB* job,
                                                       std::vector<EXP_FIELD_WALK>* out);
// The box code of answer position j (1-based) of a scale: the boxes, then
// 253 the n/a box and 254 the Other box where the scale has them.
int ExpJob_PosToBox(const SCALE_RCD* sc, int j);

// ---- the log ----
void ExpJob_LogHeader(EXP_JOB* job, int test);
void ExpJob_LogKeying(EXP_JOB* job);
void ExpJob_LogFieldList(EXP_JOB* job);

// ---- answer values ----
int ExpJob_FmtTextValue(EXP_JOB* job, int question, int part, int box, int form);
int ExpJob_PutDbValue(EXP_JOB* job, int form, int test, int question, int part, int* field,
                      int mode, int running);

// ---- delimited text and Typewell data file ----
int ExpJob_WriteFile(EXP_JOB* job, int test, void* window, PROJ_HIST_ENTRY* hist);
int ExpJob_WriteNamesRecord(EXP_JOB* job);
// The name as the names record writes it (quoted as the options say).
void ExpJob_FmtFieldName(EXP_JOB* job, std::string* out, int question, int part, int box);
int ExpJob_WriteTextRecord(EXP_JOB* job, int form, int first, int test);
