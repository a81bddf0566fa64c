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
