// The conversion of one import record: the raw text of a source field by
// source kind, its normalising, the errors a conversion counts, and the
// import record that fills a target form.
//
// Record marks (new and kept unique IDs) hold bit r - 1 for import record r.
#pragma once

#include <cstdint>
#include <string>

struct IMPORT_RUN;

// The raw text of field (1-based) of record (1-based) into text (maxLen + 1
// bytes): 0 with the text, -1 when the field is empty (or a tagged file's
// field has no value), or a positive file error. *truncated is set when the
// text was cut to maxLen. A source with its own questionnaire has its
// questions' fields first, then the header parts 0 to 3 and the form
// number; their stored values come formatted as text (labels of the first
// language), part 1 the Other text or the second part.
int Imp_GetFieldText(IMPORT_RUN* run, int32_t record, int field, int part, int maxLen,
                     int* truncated, char* text);
// Normalises a field text in place: leading and trailing blanks and controls
// go, a line end becomes one CR (keepCr) or one backslash, other controls
// are dropped and a doubled quote becomes one.
void Imp_CleanText(char* text, int keepCr);
// Counts a conversion error of a record.
void Imp_NoteError(IMPORT_RUN* run, int32_t record, int code);
// The import record that fills target form (0 none, -1 without a run); for
// the unique ID (question 0, part 3) of a record that keeps the project's
// ID, 0. A form outside 1..forms before plus forms added is 0xD005.
int32_t Imp_RecordOfForm(IMPORT_RUN* run, int32_t form, int question, int part);

// Converts the field or fields mapped to question (0 the form header, -1
// the form number) and part for one import record into value (32 bytes; a
// written answer refers into a work area that the next conversion reuses).
// With checkOnly and no value it only tests the text. 0 stored, -1 empty,
// another negative code when the text is unusable, or a positive file
// error; with logErrors every unusable code is counted (Imp_NoteError).
// A source with its own questionnaire gives its stored answer, carried
// into the target scale where the scales or the import settings differ;
// a question with a value mapping reads its field as text instead.
int Imp_ConvertField(IMPORT_RUN* run, int32_t record, int question, int part, int checkOnly,
                     void* value, int logErrors);

// The answer of question (0 the form header, -1 the form number) and part
// for an import record filling target form: the converted field with the
// defaults of new forms and, with merge, the replace rules of an existing
// form. As Imp_ConvertField, plus -2: keep the existing answer.
int Imp_GetAnswer(IMPORT_RUN* run, int question, int part, int32_t record, int32_t form, int merge,
                  void* value, int logErrors);

// Imp_ConvertField reads a field of a pending delimited import through a
// quick reader where the field's answer depends on its own text alone;
// the readers are made at the fields' first cells and dropped when the run
// ends or is pending again. Turned off, every cell goes the whole way (the
// same answers; for comparisons).
void Imp_DropQuickReaders(const IMPORT_RUN* run);
void Imp_UseQuickReaders(int on);

// ---- steps of a field's conversion ----

// The longest text a field or a correction gives the conversion.
constexpr int kImpConvTextMax = 10000;
// The text of a text or database source's field for the conversion: the
// run's correction when there is one (an emptied correction is an empty
// field), else the source's text; at most 10,000 characters, *cut set when
// it was longer. 0 with the text, -1 empty, or a positive file error.
int Imp_SourceText(IMPORT_RUN* run, int32_t record, int field, int part, std::string* text,
                   int* cut);
// Whether a box's own field marks it: "on" in any case, or a text that
// begins with Y, y, T, t or 1.
bool Imp_BoxMarked(const char* text);
// The text of a multi-answer question without a value mapping as the parser
// takes it: codes with their separators turned to blanks (" 254" appended
// for an Other text), 1 for codes mode; or, when the text holds anything but
// codes, the text as labels ("; Other" appended for an Other text), 0.
int Imp_MultiAnswerText(const char* text, int other, std::string* out);

inline bool Imp_RecordMarked(const uint8_t* marks, int32_t record) {
    return marks && record >= 1 && (marks[(record - 1) >> 3] >> ((record - 1) & 7) & 1) != 0;
}
