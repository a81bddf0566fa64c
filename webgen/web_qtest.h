// Answer tests of web survey questions: which server-side test a question
// carries (ANS_TEST_KIND), and a scale's input pattern as the regular
// expression the server scripts test answers against. The configuration
// writers of both site formats and the publishing dialogs' answer-test pages
// call the same two operations.
#pragma once

#include "project/doc.h"
#include "project/websettings.h"

struct SCALE_RCD;

// The test kind of a question.
enum ANS_TEST_KIND : int {
    ANS_TEST_NONE = -1,
    ANS_TEST_EMAIL = 0,
    ANS_TEST_PIN4 = 1,
    ANS_TEST_PIN5 = 2,
    ANS_TEST_NUMBER = 3,
    ANS_TEST_DATE = 4,
    ANS_TEST_RANK = 5,
    ANS_TEST_ZIP = 6,
    ANS_TEST_OTHER = 7,
    ANS_TEST_SUM = 8,
};

// "E-Mail", "PIN4", "PIN5", "Number", "Date", "Forced Rank", "Zip-Postal",
// "Other", "Forced Sum" (shown after "Can test as "); "" for any other kind.
const char* Web_AnsTestLongName(int kind);
// "E-Mail", "PIN4", "PIN5", "Number", "Date", "Rank", "ZipPst", "Other",
// "Sum" (the question lists); "" for any other kind.
const char* Web_AnsTestShortName(int kind);

// The test of question q (0 or less: not a question of the store) on scale
// (null: nothing applies) in document doc (may be null). *pattern is set
// when the scale's pattern test applies, *kind gets the test kind; either
// may be null, both are always written when given. 1 when a kind applies or
// the pattern flag is set, else 0. Reports nothing.
//  written: the smart filter (bits 11-14) 1 e-mail, 2 PIN4, 3 PIN5, 4 postal
//    code; otherwise the pattern test when the scale has a pattern;
//  numbers: Forced Sum when the question's grid column has a column value
//    (a web questionnaire's grid question), else Number with the pattern;
//  dates/times: Date with the pattern;
//  forced rank: Forced Rank for a grid question whose scale asks for any
//    check (all levels required, skipping or ties not allowed);
//  checkboxes: Other in a paged survey for a scale with an Other box or a
//    multiple-answer scale with an explicit n/a box.
int Web_GetAnswerTest(const DOCUMENT* doc, int q, const SCALE_RCD* scale, int* pattern, int* kind);

// The regular expression of a pattern: "m/^\s*", one piece per element,
// "\s*$/"; an empty text for a null or empty pattern. Each element read by
// EnumScPattern (to the end, position 200 or the first element refused):
// "\s*" first for a leading-blanks mark; a literal with each character as
// "\s" (codes up to 32 and from 128), escaped with a backslash when it has a
// meaning in a regular expression, else as itself, a literal of several
// characters in brackets, "?" after it when optional; a code character by
// its class (0 "\d", 9 "\d?", # "[\d +-]", L "[a-zA-Z]", ? "[a-zA-Z]?",
// A "[a-zA-Z0-9]", a "[a-zA-Z0-9]?", & ".", C ".?"). out holds size bytes.
// 0, or the error code (source 0x52FB): 0xD003 no settings, 0xD001 no
// output, 0xD006 the expression does not fit (out then empty).
int Web_PatternToRegex(WEB_SETTINGS* w, const char* pattern, char* out, int size);
