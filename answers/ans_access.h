// Answer access: the one layer through which the program counts forms and
// reads answers, whichever source is active. The answer-source mode says
// which:
//   1 the project's answer database
//   2 the survey data file of answer entry, the database behind it for the
//     forms the file does not hold
//   3 an import source, the database behind it
//   4 a survey data file opened to count its forms (answers not read here)
//   6 a tagged survey file, read through Ans_ReadPmlRcdAns
// Modes 2, 3, 4 and 6 are entered only while their source is installed.
//
// Forms are numbered from 1. Slot 0 of a form is its header, with 4 parts:
// 0 the flag word (FORM_FLAGS), 1 the originator (12 characters and a
// zero), 2 the creation date and time, 3 the unique ID (13 and a zero).
// Question parts count from 0: 0 the main answer, 1 the Other text of a
// checkbox scale with an Other box.
//
// Reads give 0 (answer), -1 (none; the value holds the scale's empty value
// where the source supplies one), 3 (not for this question or part, or a
// damaged cell), 76 (a multi-answer text without codes) or a file code;
// errors of the arguments go on the error stack. While an error is pending
// every operation gives 0 and a null text.
//
// The texts and bit sets handed out live in one shared buffer of 8000
// bytes: a result stays valid until the next call of any operation here
// (and until the project's structure changes, which frees the buffer).
#pragma once

#include <cstdint>

#include "questionnaire/calendar.h"

struct ANS_DB;
struct QST_STORE;
struct SCALE_RCD;
class CPmlFile;

constexpr int kAnsTextBufSize = 8000;

// FORM_FLAGS: bits 0-1 status (0 normal, 1 voided, 2 deleted), bit 2
// verified, bits 4-13 the questionnaire (document number, 0 none), bit 15
// cleared whenever the database is written.
enum : uint32_t {
    FORM_STATUS_MASK = 0x3,
    FORM_VERIFIED = 0x4,
    FORM_QSTNR_SHIFT = 4,
    FORM_QSTNR_MASK = 0x3FF,
};

// Keys 0 to 2 in order of precedence: a question number, or -1 originator,
// -2 creation date and time, -3 questionnaire, -4 unique ID, 0 none; then
// their descending flags.
struct SORT_KEYS {
    int32_t key[3];
    int32_t descending[3];
};

// A source of forms other than the database, filled by answer entry (its
// survey data file) and by import. Every member must be given.
struct ANS_SOURCE_OPS {
    // The forms the source holds; -1 while it does not know yet.
    int (*formCount)(void* source);
    // Whether the source supplies form n for slot q's part p: 0 with the
    // source's record of it, -1 when the database answers, else a file code.
    int (*findForm)(void* source, int n, int q, int p, int* record);
    // The answer from that record: 0, -1 none, -2 no data for the field (the
    // database answers), else a file code. Written answers and Other texts
    // come as a pointer to a zero-ended text.
    int (*readAns)(void* source, int q, int p, int record, int n, void* value, int importFlag);
    // The flag word of the form the source is editing (answer entry); 0 or a
    // code.
    int (*editFormFlags)(void* source, uint32_t* flags);
    // Told before and after the database writer writes a field.
    void (*beginField)(void* source, int q, int p);
    void (*endField)(void* source, int q, int p);
};
// The survey data file of answer entry and its open type (modes 2 and 4;
// open type 5 does not count the forms); null ops remove it and set the
// mode back to 1.
void Ans_SetDataFileSource(const ANS_SOURCE_OPS* ops, void* file, int openType);
// The open import source (mode 3); null ops remove it and set the mode
// back to 1.
void Ans_SetImportSource(const ANS_SOURCE_OPS* ops, void* source);
const ANS_SOURCE_OPS* Ans_ImportOps(void** source);

// What a tagged-format import hands over for mode 6 (the tagged file itself
// is the project's, Proj_GetPmlFile): the tagged file's field of each
// question (entry q, 0 not mapped), the file's base name and last-write
// time (a Windows file time) and the import's date/time format.
struct ANS_PML_IMPORT {
    const int16_t* fieldOf;
    int count; // entries of fieldOf, question 0 included
    char baseName[13];
    uint64_t fileTime;
    DATETIME_FMT format;
};
// Copies the table; null ends the import and sets the mode back to 1.
void Ans_SetPmlImport(const ANS_PML_IMPORT* imp);

void Ans_SetSourceMode(int mode);
int Ans_GetSourceMode();

// ---- forms ----
int Ans_GetFormCount();
int Ans_GetFormStatus(int n); // n < 0: the form answer entry edits
int Ans_GetFormFlags(int n, uint32_t* flags);

// ---- answers ----
// value: 32 bytes. isText (may be null) tells whether a written answer came
// as a text pointer (1) or as a pool index or index list (0).
int Ans_GetRawAns(int q, int p, int n, void* value, int* isText, int importFlag);
int Ans_CanReadAns(int q, int p, int n);
// Whether some form of the source answers slot q's part p, as Ans_CanReadAns
// of that form tells. Read straight from the question's mapped column when
// the database answers it: each cell value that reads as no answer is
// asked once.
int Ans_HasAnswers(int q, int p);
// mode: 0 and above labels of that language slot, -1 codes, -2 positions,
// -3 legends. q < 0 gives the form number.
int Ans_GetAnsText(int q, int p, int n, int mode, const char** text);
int Ans_FmtAnsText(ANS_DB* db, int q, int p, const SCALE_RCD* scale, const void* value, int isText,
                   int mode, const char** text);
// value: in the pool index or index list, out the text pointer (null when
// empty). 0, -1 empty, 3 an index past the pool.
int Ans_GetPooledText(ANS_DB* db, int q, int p, const SCALE_RCD* scale, void* value);
int Ans_GetNumberAns(int q, int p, int n, float* out);
int Ans_GetDateTimeAns(int q, int p, int n, DATETIME_ANS* out);
// The box bits of a multi-answer answer (bit k-1 for box k or pool string
// k), in the shared buffer.
int Ans_GetMultiAnsBits(int q, int p, int n, const uint8_t** bits);
int Ans_GetCodedAns(int q, int p, int n, int* out);
// The column the reads of question q's part p come from, when they come
// straight from the project's database: the database is the source, the
// structure is as saved and the question's answers are in its own slot
// (the reads above take every answer from the column's cell of the form,
// converting none). The field's N cells of fixed width (for the pooled and
// long types an index or an offset each) as Ans_FieldColumn gives them,
// with the field's storage type and N; null otherwise.
const uint8_t* Ans_OwnColumn(int q, int p, int* width, int* storage, int* forms);
// The date/time format of header dates: hours and minutes; day.month.year
// with the European-dates entry option, else month day, year.
void Ans_SetDefDateTimeFmt(DATETIME_FMT* out);
// Record r of the tagged file (mode 6).
int Ans_ReadPmlRcdAns(QST_STORE* store, int q, int p, int r, void* value, int* isText);
// The same from another tagged file (an import source) with its own table.
int Ans_ReadPmlFileAns(CPmlFile* pml, const ANS_PML_IMPORT* imp, QST_STORE* store, int q, int p,
                       int r, void* value, int* isText);

// ---- ordering ----
// Negative when form n sorts before the form at 0-based place i.
int Ans_CompareForms(const SORT_KEYS* keys, int n, const int32_t* sorted, int i);
// Binary search of form n in count sorted forms: the 1-based place found, or
// the place to insert it; exactly one is non-zero.
void Ans_FindSortPos(const SORT_KEYS* keys, int n, const int32_t* sorted, int count, int* found,
                     int* insert);

// ---- unsaved edits and change notices ----
// 1 when no stored answer is affected; 0 with the report in *text (a sized
// heap text the caller frees).
int Ans_CheckDbEdits(ANS_DB* db, char** text);
void Ans_OnItemsRenumbered(ANS_DB* db, uint32_t type, int deleted, int inserted, int* changed);
void Ans_OnItemChanged(ANS_DB* db, uint32_t type, int n);

// The form that preloads every new form of answer entry (a sized heap block
// the layer keeps from then on), dropped when questions come or go, when
// stored answers no longer fit, and when the project closes.
void Ans_SetPreloadForm(void* block);
const void* Ans_GetPreloadForm();
void Ans_DropPreloadForm();

// The shared buffer (made on first use), and its release: at every
// structural change, and with closing set (the project closes) the preload
// form goes too.
char* Ans_TextBuf();
void Ans_FreeSharedCache(int closing);
