// Shared definitions of the tagged survey format library: the export macro,
// the result codes, the file header record, the field code of a record value
// and the tag table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pmlformat/pml_export.h"

// Result codes: signed 16-bit, 0 success, negative failure, -3 a warning that
// does not stop an operation.
constexpr int16_t PML_OK = 0;
constexpr int16_t PML_END = -1;     // no further element, record or answer
constexpr int16_t PML_FAIL = -2;    // a condition is not met (cut text, bad encoding, ...)
constexpr int16_t PML_WARN = -3;    // success; unknown content was skipped
constexpr int16_t PML_BADARG = -4;  // bad argument, undefined item, wrong state
constexpr int16_t PML_EOF = -5;     // end of file while reading, or a short write
constexpr int16_t PML_FILEERR = -6; // a file, mapping or write operation failed
constexpr int16_t PML_MALFORMED = -7;
constexpr int16_t PML_WRONGPLACE = -9;
constexpr int16_t PML_NOMEM = -10;
constexpr int16_t PML_OTHERGEN = -11; // a scale keyword of the other generation

constexpr int PML_REV_CURRENT = 910;
constexpr int PML_REV_OLD = 907;
constexpr size_t PML_SHARED_BUF = 10004; // the library's one text buffer
constexpr size_t PML_MAX_VALUE = 10000;  // longest tag value read into it

// The opening tag of a file in memory. It crosses the library boundary and is
// copied out whole, so its field order and widths are fixed (484 bytes, no
// padding: every text field is a byte array and the one number sits at 8).
struct PML_FILEHDR {
    char revision[8];
    int32_t revNumber;
    char createdOn[21];
    char createdBy[201];
    char createdUid[14];
    char templateUid[14];
    char lastOn[21];
    char lastBy[201];
};
static_assert(sizeof(PML_FILEHDR) == 484, "PML_FILEHDR is 484 bytes");
static_assert(offsetof(PML_FILEHDR, revNumber) == 8);
static_assert(offsetof(PML_FILEHDR, createdOn) == 12);
static_assert(offsetof(PML_FILEHDR, createdBy) == 33);
static_assert(offsetof(PML_FILEHDR, createdUid) == 234);
static_assert(offsetof(PML_FILEHDR, templateUid) == 248);
static_assert(offsetof(PML_FILEHDR, lastOn) == 262);
static_assert(offsetof(PML_FILEHDR, lastBy) == 283);

// Codes of the record-header values; field numbers 1 to 2000 name answers.
constexpr int16_t PML_FC_FID = -5;
constexpr int16_t PML_FC_FDOC = -4;
constexpr int16_t PML_FC_FDT = -3;
constexpr int16_t PML_FC_FSRC = -2;
constexpr int16_t PML_FC_FNUM = -1;

// What a value of a data record is: the field (or a header code), whether it
// is the field's Other text, and the box of a multiple-answer checkbox field.
struct PML_FIELDCODE {
    int16_t code;
    int16_t other;
    int16_t box;
};

// Tag identifiers. The first eleven names also have a closing tag.
constexpr int16_t PML_TAG_PML = 1;
constexpr int16_t PML_TAG_PML_END = 2;
constexpr int16_t PML_TAG_SCALES = 3;
constexpr int16_t PML_TAG_SCALE = 4;
constexpr int16_t PML_TAG_LEVEL = 5; // SL (and SH, recognised but refused)
constexpr int16_t PML_TAG_SCALE_END = 6;
constexpr int16_t PML_TAG_SCALES_END = 7;
constexpr int16_t PML_TAG_FIELDS = 8;
constexpr int16_t PML_TAG_FIELD = 9;
constexpr int16_t PML_TAG_FIELD_END = 10;
constexpr int16_t PML_TAG_FIELDS_END = 11;
constexpr int16_t PML_TAG_QSTNRS = 12;
constexpr int16_t PML_TAG_QSTNRS_END = 13;
constexpr int16_t PML_TAG_QSTNR = 14;
constexpr int16_t PML_TAG_QSTNR_END = 15;
constexpr int16_t PML_TAG_PAGE = 16;
constexpr int16_t PML_TAG_PAGE_END = 17;
constexpr int16_t PML_TAG_QUESTION = 18;
constexpr int16_t PML_TAG_GROUP = 20;
constexpr int16_t PML_TAG_LAYOUT = 21;
constexpr int16_t PML_TAG_ENTRY = 22;
constexpr int16_t PML_TAG_QUESTION_END = 23;
constexpr int16_t PML_TAG_PRIVATE = 24;
constexpr int16_t PML_TAG_PRIVATE_END = 25;
constexpr int16_t PML_TAG_TILE = 26;
constexpr int16_t PML_TAG_TILE_END = 27;
constexpr int16_t PML_TAG_FLDROW = 28;
constexpr int16_t PML_TAG_FLDCOL = 29;

// A clock that gives the current time as a Windows file time (UTC); writers
// and the file object take one so that tests can fix the time.
using PmlClock = uint64_t (*)();

// Progress of record indexing: called once per well-formed record with the
// caller's command id and the record's start position.
using PmlProgressFn = void (*)(void* context, int commandId, int32_t recordStart);
