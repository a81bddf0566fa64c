// The outer form of the project file (.zq5): the marker byte 1, the header
// record (a sized record of 392 bytes), the 31-byte build text record, the
// sections of the body in a fixed order, and the closing checksum of the
// header record at the end position. Also the recognition of the older
// generations of project files by their headers.
//
// Header record, 392 bytes, little-endian:
//   0 signature and revision text (34, NUL-terminated)
//   34 base name of the file (260, NUL-terminated)   294 zero (2)
//   296 revision number (i32)   300 flag word (u16)   302 zero (2)
//   304..372 the position table (18 x i32, PROJ_POS_*)
//   376 unique id (13 characters and a NUL)           390 zero (2)
// Files of revisions 2901 to 2917 have the first 376 bytes only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/vellcore.h"

constexpr int kProjHdrSize = 392;
constexpr int kProjHdrOldSize = 376;   // revisions 2901 to 2917
constexpr int kProjAdvEdHdrSize = 216; // revisions 1910 to 2900
constexpr int kProjBuildRcdSize = 31;
constexpr int kProjRevision = 5001;
extern const char kProjSignature[];  // "ZENTRIQNEX (tm) Win32 REV "
extern const char kProjRevText[];    // "5.0A"
extern const char kAdvEdSignature[]; // "ZENTRIQNEX (tm) AdvEd REV ", revisions 1910 to 2900

// Whether the first n bytes of text (up to a NUL) hold the signature,
// compared without regard to case.
bool Proj_HasSignature(const char* text, size_t n, const char* signature);

// Flag word bits; readers keep bits 0 to 4.
enum : uint16_t {
    PROJ_HDR_NEW_EMPTY = 0x0001, // the file holds the header only
    PROJ_HDR_SAMPLE = 0x0002,    // protected sample file
    PROJ_HDR_KEPT_FLAGS = 0x001F,
};

// The position table, in header order (offset 304 + 4 x index).
enum ProjHdrPos {
    PROJ_POS_HEADER = 0, // the header record's length word: always 1
    PROJ_POS_STYLES,
    PROJ_POS_LANGUAGES,
    PROJ_POS_PICTURES,
    PROJ_POS_SCALES,
    PROJ_POS_QSTORE,
    PROJ_POS_FORMSELS,
    PROJ_POS_QGROUPS,
    PROJ_POS_RESCALES,
    PROJ_POS_BANNERS,
    PROJ_POS_UNUSED, // always zero
    PROJ_POS_RPTLABELS,
    PROJ_POS_FIGURES,
    PROJ_POS_DOCUMENTS,
    PROJ_POS_PREFBITS,
    PROJ_POS_ANSWERS,
    PROJ_POS_ANSWERS_SEEK, // same value; readers seek here
    PROJ_POS_END,          // the closing header checksum
    PROJ_POS_COUNT
};

struct PROJ_FILE_HDR {
    char signature[34];
    char baseName[260];
    int32_t revision;
    uint16_t flags;
    int32_t pos[PROJ_POS_COUNT];
    char uid[14];
};

// The sections of the body in file order, with the error code the body
// reader answers when a section's reader reports a damaged record (0: none).
enum ProjSection {
    PROJ_SEC_BUILD = 0,
    PROJ_SEC_IMPORTS,
    PROJ_SEC_EXPORTS,
    PROJ_SEC_STYLES,
    PROJ_SEC_LANGUAGES,
    PROJ_SEC_PICTURES,
    PROJ_SEC_SCALES,
    PROJ_SEC_QSTORE,
    PROJ_SEC_FORMSELS,
    PROJ_SEC_QGROUPS,
    PROJ_SEC_RESCALES,
    PROJ_SEC_BANNERS,
    PROJ_SEC_RPTLABELS,
    PROJ_SEC_FILLSETS,
    PROJ_SEC_FIGURES,
    PROJ_SEC_DOCUMENTS,
    PROJ_SEC_ACCESS,
    PROJ_SEC_PREFBITS,
    PROJ_SEC_ANSWERS,
    PROJ_SEC_HISTORY,
    PROJ_SEC_CHECKSUM,
    PROJ_SEC_COUNT
};
int Proj_SectionErrorCode(ProjSection s);

// The 392 bytes of a header record, and back. Decode of a 376-byte record
// (size kProjHdrOldSize) leaves the unique id empty; other sizes are refused.
void Proj_EncodeHeader(const PROJ_FILE_HDR& h, uint8_t out[kProjHdrSize]);
bool Proj_DecodeHeader(const uint8_t* in, int size, PROJ_FILE_HDR* h);
// The revision number of a stored header record (of either size).
int Proj_HeaderRevision(const uint8_t* in);
// The header's layout, as the layout listing keeps it.
std::string Proj_HeaderLayouts();

// A header for a new file of the current revision: signature, revision,
// the base name of path, a new unique id, flag bit 0 and field 304 = 1.
void Proj_MakeNewHeader(const char* path, PROJ_FILE_HDR* h);

// The 31-byte build text record ("Build:  %s %d, %d at %02d:%02d",
// NUL-padded) from the program's build text.
void Proj_MakeBuildRecord(const char* buildText, char out[kProjBuildRcdSize]);

// Fills a header from a 216-byte header of revisions 1910 to 2900 (the
// AdvEd layout); nothing while an error is pending or without old.
void Proj_ConvertAdvEdHeader(PROJ_FILE_HDR* out, const uint8_t* old);

// Outcome codes of the header reader.
enum : int {
    PROJ_HDR_OK = 0,
    PROJ_HDR_IS_SAMPLE = -1,
    PROJ_HDR_ADVED = -2,
    PROJ_HDR_SINGLE_FILE = -3,
    PROJ_HDR_TAGGED = -4,
    PROJ_HDR_TOO_OLD = -5,
    PROJ_HDR_OLDEST_1_1 = -6,
    PROJ_HDR_OLDEST = -7,
    PROJ_HDR_NOT_PROJECT = -8,
    PROJ_HDR_MISSING = -9,
    PROJ_HDR_LATER = -10,
};

// Classifies a file by its header. Returns an outcome code (0 to -10), or a
// positive I/O code: 1 system failure or unreadable file time, 5 short file,
// 14 no name, 15 no handle. The header handed out has its flag word masked
// with 0x1F; outs may be null.
int Proj_ReadFileHeader(const char* path, MV_FILETIME* fileTime, PROJ_FILE_HDR* hdr, int* readOnly,
                        int* shared);
