// Scanned import files: a whole file read through a read-only memory mapping
// and indexed as delimited records (comma or tab), fixed-width lines or
// web-form posts (util/scanhtml.h), then read field by field.
//
// Text rules of the indexed kinds: records are lines ended by CR, LF, CR LF
// or LF CR (the last two one 2-character line end); every line end of a file
// has the length of its first one; the byte 26 ends the data. Delimited
// fields may be enclosed in double quotes, inside which delimiters and line
// ends are ordinary characters and a doubled quote stands for one quote;
// spaces and control characters before a field are skipped, and after a
// closing quote only they may come before the delimiter; a quote inside an
// unquoted field must be doubled.
//
// Result codes: 0 success; 1 a negative position; 3 a malformed post line or
// record (web-form files); 5 the position is past the data (or at a byte 26),
// or the file changed size while mapped; 8 unbalanced quotes; 10 a record of
// another shape (field count, a field longer than allowed, a fixed-width line
// of another length); 15 no file or an empty one; 21 line ends of different
// lengths.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

namespace pbase {
class File;
class MappedFile;
} // namespace pbase

struct SCANHTML;

enum : uint8_t {
    kSfNotIndexed = 0,
    kSfDelimited = 3,
    kSfFixed = 4,
    kSfWebForm = 7,
};

#pragma pack(push, 4)

// Kept in a sized heap block made by CreateSF and freed by DestroySF.
struct VELLCORE_API SCANFILE {
    P_MORVELL_UTIL utilHolder;
    uint8_t m_kind;
    uint8_t m_res1[3];
    int32_t m_size;
    const uint8_t* m_pView;    // the mapped bytes (null for an empty file)
    pbase::MappedFile* m_pMap; // the mapping
    int32_t m_readPos;         // sequential readers
    int32_t m_curRcd;          // 1-based; 0 none; -1 after a failed locate
    int32_t m_curStart;
    int32_t m_nextFld; // field scanner's place within the current record:
    int32_t m_scanOff; //   the field that starts at this offset (-1: record ended)
    uint8_t m_delim;
    uint8_t m_eolLen; // 0 not known yet, 1 or 2
    uint8_t m_res2[2];
    int32_t m_fixFirst;
    int32_t m_fixLen;
    SCANHTML* m_pNames; // web-form name table
    int32_t* m_pIndex;  // entry k - 1: start of record k; one more after the last
    int32_t m_nIndex;   // entries in use
    int32_t m_capIndex; // entries the index block holds
    uint32_t* m_pPlaces; // delimited: the field scanner's place in every indexed record
                         //   (made at the first field read, freed with the index)

    // Sets *out to the view at pos: 0, 1 for a negative position, 5 at or past
    // the end (*out null) or at a byte 26 of a delimited or fixed file (*out
    // set). With a null out the position itself is returned.
    int GetBuffPtr(int32_t pos, char** out);
    // Sets the read position and forgets the current record: 0, 1, or 5.
    int RePos(int32_t pos);
    // Copies the next n bytes (out may be null), adding them to the checksum:
    // 0, or 5 when the data ends first (the rest of the output is cleared).
    int GetNextData(int32_t n, void* out, uint32_t* checksum);
    // One sized record (a 16-bit length and the bytes) at the read position.
    int FileReadSizedRcd(void* buffer, int* length, int maximum, uint32_t* checksum);
    // 4 bytes at the read position compared with the expected checksum.
    int FileReadCS(uint32_t expected);
    // The line at *pos with all the line-end characters after it; advances
    // *pos past them. 1 with a line, 0 (pointer null) at the end or a byte 26.
    int GetNextLine(long* pos, char** line, int* length);

    // Indexing; the failing record gets the record where a non-zero result
    // arose (0 on success).
    int ToDASCII(char delim, int maxFieldLen, int headerLine, long* records, short* fields,
                 void* progressWnd, long* failing);
    int ToFASCII(long* records, short* shortest, void* progressWnd, long* failing);
    int ToHTML(long* records, short* names, int* maxQst, void* progressWnd, long* failing,
               int qstLimit, int subLimit, int itemLimit);

    // One field (delimited: field number; fixed: 1-based start column; web
    // form: position of the name in the name table) of record n into buffer
    // (maximum + 1 bytes): 0, -1 when cut to the maximum, or a result code.
    int GetRcdData(long n, int field, int maximum, char* buffer);
    // The whole record n without its line end; length at least the record's
    // and at least 10.
    int CopyRcdData(long n, char* buffer, int length);
    // 0 when record n equals the text (its first length bytes; a negative
    // length: the whole text), else -1. With a length given, a last part of
    // the record that starts "&FDT=" is left out.
    int CompRcdData(long n, const char* text, int length);
    // 1 when the name at position pos of a web-form file's name table is one
    // item of a multiple-choice question.
    int IsHtmlMultiVal(int pos);
};

#pragma pack(pop)

// Maps the open file read-only into a new SCANFILE in *holder (which must be
// null): 0, or 15 for a null handle or an empty file (the object is made for
// an empty file).
VELLCORE_API int CreateSF(SCANFILE** holder, pbase::File* file);
// Unmaps the file and frees the object and its blocks; *holder becomes null.
VELLCORE_API void DestroySF(SCANFILE** holder);
