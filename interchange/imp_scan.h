// The record pass of an import run: the scans that decide, record by
// record, which questionnaire the record goes into, which records are
// rejected (password, must answer, voided or foreign source forms, keys) and
// which form of the open project each remaining record fills; the key index
// that matches records to existing forms; the log sections that report
// them. The same scans serve the test import, the file import and the
// correction dialog.
//
// Dispositions: per import record its target form number, or a reject code
// (IMP_REJ_*). Record sets (key, must answer, password) and the record marks
// hold bit r - 1 for record r.
#pragma once

#include <cstdint>
#include <string>

#include "questionnaire/calendar.h"

struct IMPORT_RUN;
struct VSTR;

enum : int {
    IMP_REJ_MUST = -1,
    IMP_REJ_PWD = -2,
    IMP_REJ_DUPKEY = -3,
    IMP_REJ_NOKEY = -4,
    IMP_REJ_NOFIND = -5,
    IMP_REJ_DUPUID = -6,
    IMP_REJ_NOUID = -7,
    IMP_REJ_VOID = -8,
    IMP_REJ_FROMQ = -9,
};

// The record sets: recordMarks[i] of the run.
enum : int { IMP_SET_KEY = 0, IMP_SET_MUST = 1, IMP_SET_PWD = 2 };
// passCounts[i] of the run.
enum : int { IMP_CNT_MUST_REJECTED = 0, IMP_CNT_PWD_REJECTED = 1 };
// scanCounts[i] of the run.
enum : int {
    IMP_SC_MATCHED,
    IMP_SC_DUPKEY,
    IMP_SC_EMPTYKEY,
    IMP_SC_MULTI,
    IMP_SC_NOTMATCHED,
    IMP_SC_DUPUID,
    IMP_SC_MISSUID,
    IMP_SC_DIFFUID,
    IMP_SC_VOID,
    IMP_SC_FOREIGN,
    IMP_SC_REJECTED,
    IMP_SC_COUNT
};

// The excluded question when no question is under correction.
constexpr int kImpNoExcluded = -999;

// ---- the scans ----
// Runs the scans: 0, or the first non-zero scan result. *scanName names the
// scan a file error happened in (empty after success), *fileName the import
// file or password file that failed; run->scanRecord is the record reached.
int Imp_RunScans(IMPORT_RUN* run, void* window, int test, int excluded, std::string* scanName,
                 std::string* fileName);
int Imp_IsKeyed(const IMPORT_RUN* run);
// A step of a scan at value (a record or form number): the progress run
// under way shows it and takes its window's input. FP_RESULT_CANCELLED
// (util/progress.h) when the user cancelled the run, else 0.
int Imp_ScanStep(int32_t value);
// Whether project question q has a scale that takes answers.
bool Imp_TakesAnswers(int question);
int Imp_IsRejected(const IMPORT_RUN* run, int32_t record, int mustAnswer, int password, int key);
// The record sets; a record outside 1..record count is 0xD011.
void Imp_NewRecordBits(IMPORT_RUN* run, int set);
void Imp_SetRecordBit(IMPORT_RUN* run, int set, int32_t record);
int Imp_TestRecordBit(const IMPORT_RUN* run, int set, int32_t record);
void Imp_SetDisposition(IMPORT_RUN* run, int value, int32_t record);
int Imp_GetDisposition(const IMPORT_RUN* run, int32_t record);
void Imp_SetFormRecord(IMPORT_RUN* run, int32_t form, int32_t record);
void Imp_ClearFormRecords(IMPORT_RUN* run);

// ---- the key index ----
// The key indexing scans; the key result.
int Imp_BuildKeyIndex(IMPORT_RUN* run, int excluded, std::string* scanName, std::string* fileName);
// The key kind of question and part: -4 the form number (question -1); for
// the form header the negative of the part; for a question its scale kind
// (its format in *fmt for dates); 0 when neither exists.
int Imp_KeyKindOfQst(int question, int part, DATETIME_FMT* fmt);

struct IMP_KEY_INDEX;
// Index kinds: keyKind of Imp_KeyKindOfQst; longest the longest text key
// (text kinds); capacity in entries.
void KeyIdx_Create(IMP_KEY_INDEX** holder, int keyKind, int longest, const DATETIME_FMT* fmt,
                   int32_t capacity);
void KeyIdx_Free(IMP_KEY_INDEX** holder);
// The key of an answer value of the kind (a written answer, a text pointer
// for text keys of other kinds, the inline text of a creator or unique ID)
// inserted with number after any equal entry.
int KeyIdx_Add(IMP_KEY_INDEX* idx, int keyKind, const void* value, int32_t number);
int KeyIdx_FindFirstOf(IMP_KEY_INDEX* idx, int keyKind, const void* value, int32_t* position);
int KeyIdx_NextEqual(IMP_KEY_INDEX* idx, int keyKind, const void* value, int32_t* position);
int32_t KeyIdx_NumberAt(const IMP_KEY_INDEX* idx, int32_t position);
int32_t KeyIdx_Count(const IMP_KEY_INDEX* idx);

// ---- the log sections ----
void Imp_LogPasswords(IMPORT_RUN* run, VSTR* log);
void Imp_LogMustAnswer(IMPORT_RUN* run, VSTR* log);
void Imp_LogKeying(IMPORT_RUN* run, VSTR* log);
void Imp_LogDispositions(IMPORT_RUN* run, VSTR* log);

// ---- the pass in the import driver ----
// One field of one record converted for the test import's log, counting its
// mismatches in the run; -1 for a question that takes no answers.
int Imp_ConvertForLog(IMPORT_RUN* run, int record, int question, int part);
// The answer source of a pending run (the forms of the answer writer): the
// record of form n (-1 none), and the answer of a record for form n (-2: an
// existing form keeps its answer).
int Imp_PendingFindForm(IMPORT_RUN* run, int n, int q, int p, int* record);
int Imp_PendingReadAns(IMPORT_RUN* run, int q, int p, int record, int n, void* value);
