// The password question: the accepted values of one question of the store,
// a fixed text or a list read from a value file, and their matching.
//
// The value file is a plain list (values separated by spaces, control
// characters, ';' and ','), one column of a comma- or tab-delimited file
// (read through the scanned-file indexer, with an optional second and third
// column), or a PIN file ("PIN rev 1," or "PIN rev 2," header and fixed-width
// records). Loaded values are kept sorted in fixed-width entries so that a
// match is one binary search.
//
// The respondent password (the fixed value) is stored with the store as the
// project file requires; it is never logged or shown outside its own edit
// box.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

namespace pbase {
class File;
class MappedFile;
} // namespace pbase

enum : uint32_t {
    PWD_ACTIVE = 1u << 0,
    PWD_FROM_FILE = 1u << 1,
    PWD_HEADER = 1u << 7,
    PWD_NO_CASE = 1u << 8,
    PWD_COLMODE_MASK = 0x600,
    PWD_COLMODE_JOIN = 0x400, // value = value column "|" second column
};

constexpr int PWD_MAX_VALUE = 200;
constexpr int PWD_STATUS_SIZE = 15;

// In the order of the stored 96-byte image (the question store's file code
// writes it); the handles and tables are run-time members.
#pragma pack(push, 4)
struct PWD_QST {
    P_MORVELL_UTIL util;
    uint32_t flags;
    int16_t question;
    int16_t cleared10;
    char* text;         // the fixed value or the value file's path (sized heap string)
    uint8_t ignore[17]; // bit k: no password test in cleaning slot k (129 bits compared)
    int16_t valueCol;   // 1.. a delimited file's column, 0 a plain list, -1 a PIN file
    pbase::File* file;  // the open value file while a list is read
    pbase::MappedFile* map;
    const uint8_t* view;
    int16_t shortest; // 9999 before the first value
    int16_t longest;
    int32_t duplicates;
    int32_t reserved;
    int32_t count;
    char* values; // sorted fixed-width entries of longest + 1 bytes
    char* status; // 15 bytes per value: done flag, invalid flag, form ID
    int32_t cleared72;
    char separator; // of a delimited file, ',' by default
    int16_t secondCol;
    int16_t secondLongest;
    char* second; // entries of secondLongest + 1 bytes, in value order
    int16_t thirdCol;
    int16_t thirdLongest;
    char* third;
};
#pragma pack(pop)

void Qst_InitPwdQst(PWD_QST* r);
void Qst_FreePwdQst(PWD_QST* r);
// Loads the value list from the value file named by the text. Gives 0 (also
// when the settings are not active or not in file mode), -1 for an empty or
// unusable file or no value, -2 for a value (or second or third column)
// longer than 200 characters (its record number through badRecord), -3 when
// the delimited-file indexer names a bad record (through badRecord), 1 when
// the file does not open, 3 for a PIN file that does not match its header,
// or the scanner's result. With keep set the values already held stay and
// the new ones are added around them.
int Qst_LoadPwdValues(PWD_QST* r, int keep, int ignored, int minThirdWidth, int32_t* badRecord);
// With freeTables the value, status, second and third tables are freed (the
// counts stay); then the value file is unmapped and closed.
void Qst_ClosePwdValues(PWD_QST* r, int freeTables);
// Moves the value list loaded into `from` (tables, counts and lengths) to
// `to`, whose own list is freed first; `from` is left without a list.
void Qst_TakePwdValues(PWD_QST* to, PWD_QST* from);
// Loads the values of a plain list held in memory, as from a mapped file.
int Qst_LoadPwdList(PWD_QST* r, const char* data, int32_t size, int32_t* badRecord);
int Qst_MatchPwdValue(const PWD_QST* r, const char* text);
int Qst_PwdQstEqual(const PWD_QST* a, const PWD_QST* b);
// The ignore bit of cleaning slot k (0..128).
int Qst_PwdIgnoresSlot(const PWD_QST* r, int slot);
