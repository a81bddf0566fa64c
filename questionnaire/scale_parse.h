// Turning typed or imported answer texts into encoded answer values, the
// messages of the parser's result codes, the answer token splitter and
// label matching.
#pragma once

#include <cstdint>

#include "questionnaire/scale.h"
#include "questionnaire/scale_map.h"

// Options of one question: flags bits 0-1 filter mode (0 test the pattern or
// smart filter, 1 let the pattern fill in its fixed characters, 2 accept the
// text as it is), bit 10 multi-line written answers; the least and most
// answers (0 = no limit).
struct ANS_CHECK_OPTS {
    uint16_t flags;
    uint8_t minAns;
    uint8_t maxAns;
};

enum : int {
    SC_ANS_OK = 0,
    SC_ANS_NONE = -1,
    SC_ANS_PATTERN = -3,
    SC_ANS_ABOVE = -4,
    SC_ANS_BELOW = -5,
    SC_ANS_PART_LONG = -6,
    SC_ANS_TOO_LONG = -7,
    SC_ANS_UNUSABLE = -8,
    SC_ANS_PASSWORD = -9,
    SC_ANS_TOO_FEW = -10,
    SC_ANS_TOO_MANY = -11,
};

constexpr int kScAnsTextMax = 10000;
constexpr int kScAnsTokenMax = 200;

// pwd: the PWD_QST of the password question, whose accepted values the
// answer must be one of, or null.
int Scale_CheckAnsText(const SCALE_RCD* s, const char* text, int otherText, int digitList,
                       const void* pwd, const ANS_CHECK_OPTS* opts, const SC_ANS_LABELS* doc);
// work holds at least 10,001 characters; written answers refer into it.
int Scale_ParseAnsText(const SCALE_RCD* s, const char* text, void* out, int otherText,
                       int digitList, const void* pwd, const ANS_CHECK_OPTS* opts,
                       const SC_ANS_LABELS* doc, char* work);
// Whether a written answer of the scale keeps the line breaks inside it
// under the options: a written scale of long unique answers without smart
// filter or pattern, whose options (when given) allow multi-line answers.
// Everywhere else the parser joins them (Scale_JoinAnsLines).
bool Scale_KeepsAnsLines(const SCALE_RCD* s, const ANS_CHECK_OPTS* opts);
// Each run of control characters inside the text (a line break) becomes one
// blank, none beside a blank or an answer separator, and blanks and control
// characters go at both ends, in place: the text as the parser cleans an
// answer that keeps no line breaks. The number of runs that stood between
// words.
int Scale_JoinAnsLines(char* text);
void Scale_GetAnsErrText(const SCALE_RCD* s, int code, int minAns, int maxAns, char* out);
int Scale_NextAnsToken(const char** cursor, int multi, int mode, char* token);
int Scale_MatchLabelText(const char* typed, const char* label);
int Scale_FindPosByLabel(const char* text, const SCALE_RCD* s, const SC_ANS_LABELS* doc);
// The position that an import-export mapping gives a text: 253 n/a, 254
// Other, else the position; -1 when none (the last matching string wins).
int Scale_FindPosByMapText(const SCALE_IMPEXP_MAP* map, const SCALE_RCD* s, const char* text);
