// The password question: the accepted values of one question of the store,
// a fixed text or a list read from a value file, and their matching.
//
// The respondent password (the fixed value) is stored with the store as the
// project file requires; it is never logged or shown outside its own edit
// box.
#pragma once

#include <cstdint>

enum : uint32_t {
    PWD_ACTIVE = 1u << 0,
    PWD_FROM_FILE = 1u << 1,
    PWD_HEADER = 1u << 7,
    PWD_NO_CASE = 1u << 8,
};

struct PWD_QST {
    uint32_t flags;
    int16_t question;
    char* text;         // the fixed value or the value file's path (sized heap string)
    uint8_t ignore[17]; // bit k: no password test in cleaning slot k (129 bits compared)
    int16_t valueCol;   // 1.. a delimited file's column, 0 a plain list, -1 a PIN file
    int16_t shortest;   // 9999 before the first value
    int16_t longest;
    int32_t duplicates;
    int32_t count;
    char* values; // sorted fixed-width entries of longest + 1 bytes
};

void Qst_InitPwdQst(PWD_QST* r);
void Qst_FreePwdQst(PWD_QST* r);
// Loads the values of a plain list held in memory (the mapped value file):
// values are separated by spaces, control characters, ';' and ','. Gives 0,
// -1 when no value was found, -2 for a value longer than 200 characters (its
// record number through badRecord).
int Qst_LoadPwdList(PWD_QST* r, const char* data, int32_t size, int32_t* badRecord);
int Qst_MatchPwdValue(const PWD_QST* r, const char* text);
int Qst_PwdQstEqual(const PWD_QST* a, const PWD_QST* b);
