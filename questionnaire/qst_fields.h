// Answer-field names of the built-in naming styles.
//
// A field is (q, part, box): q -1 the form number, q 0 a form-header field by
// part (0 questionnaire number, 1 originator, 2 origination date, 3 unique
// ID), q >= 1 a question's answer (part 0), its Other text (part 1) or one
// box of a multi-answer question split into one field per box (box = the box
// code: 1.. the box position, 253 explicit n/a, 254 Other).
#pragma once

#include <cstddef>

// Naming styles: -1 question numbers, -2 question and scale, -3 question,
// scale and unique ID, -4 unique ID, -5 report labels, 0 none, 1..20 a set.
enum {
    QST_STYLE_QNUM = -1,
    QST_STYLE_QSCALE = -2,
    QST_STYLE_QSCALE_ID = -3,
    QST_STYLE_ID = -4,
    QST_STYLE_RPT_LABEL = -5,
};

// What a name is made of, gathered by the caller from the question store and
// the scale list.
struct QST_FLD_FACTS {
    int qstCount;      // questions of the store
    int scaleCount;    // scales of the project's scale list
    int scaleNum;      // the question's scale
    const char* kinds; // the scale's kind letters (Qst_FldKindLetters)
    int multi;         // the scale is a multi-answer checkbox scale
    const char* uid;   // the question's unique ID text
};

// Scale kinds as the letters name them.
enum {
    QST_SCK_WRITTEN = 1,
    QST_SCK_NUMBER = 2,
    QST_SCK_RATING = 3,
    QST_SCK_CHECKBOX = 6,
    QST_SCK_DATETIME = 7,
    QST_SCK_RANK = 8,
};

// The letters of a scale kind: W, N, R, M (multi-answer) or C, D and/or T by
// the halves of a date/time format, K; empty for any other kind.
const char* Qst_FldKindLetters(int kind, int multi, int hasDate, int hasTime);

// The name of a field in styles -1 to -4 into out (size bytes); the header
// fields' names need no facts. Gives 0, or 0xD005 for a style outside -4..-1
// or part and box both non-zero or negative (out then empty).
int Qst_FormatFldName(const QST_FLD_FACTS* f, int style, int q, int part, int box, char* out,
                      size_t size);

// ---- Fields of a question store ----
struct QST_STORE;
struct FLD_NAME_SET;

// Steps through the answer fields: start with *q below -1, call while it
// gives 1. order set: the form number first (with special fields), then the
// questions, then the four header fields; order clear: the questions, the
// header fields, then the form number. splitBoxes gives one field per box of
// a multi-answer question, otherTexts the Other box's written text. A
// question without a scale (imported as text, none assigned yet) holds no
// answers and has no field: every walk passes over it.
int Qst_NextAnsFld(QST_STORE* s, int order, int splitBoxes, int otherTexts, int special, int* q,
                   int* part, int* box);
// The field's label into text (at most length characters, capped at 200);
// withoutKeyNote leaves out the key notes of the form fields.
void Qst_GetFldLabel(QST_STORE* s, char* text, int length, int withoutKeyNote, int q, int part,
                     int box);
// The field's name in a naming style (-5..-1, or set 1..20): a constant or a
// shared buffer that the next call overwrites; null for style 0, a field
// the set does not name, and on failure.
const char* Qst_GetFldName(QST_STORE* s, int style, int q, int part, int box);
const char* Qst_GetNamingStyleName(QST_STORE* s, int style);
// From 0: -1 .. -5, then the sets in use whose split-boxes flag equals
// splitBoxes; 0 after the last.
int Qst_NextNamingStyle(QST_STORE* s, int* style, int splitBoxes);
int Qst_IsNamingStyleValid(QST_STORE* s, int style);

FLD_NAME_SET* FldSet_Get(QST_STORE* s, int n, int onlyInUse);
int FldSet_New(QST_STORE* s, FLD_NAME_SET** out);
void FldSet_Delete(QST_STORE* s, int n);
int FldSet_IsSplitBoxes(QST_STORE* s, int n);
int FldSet_IsChanged(QST_STORE* s, int n);
void Qst_ClearFldNamesChanged(QST_STORE* s, int n);
void FldSet_Copy(const FLD_NAME_SET* set, FLD_NAME_SET* target);
