// Shared by the import-file modules (scanfile.cpp, scanhtml.cpp): locating
// records, line ends, the record index and progress.
#pragma once

#include <cstdint>

#include "util/scanfile.h"

namespace sfint {

enum : uint16_t {
    kSrcLocate = 0x1926,
    kSrcField = 0x1928,
};

// Progress of one indexing run through the library's progress object: only
// for files above 5000 bytes with a progress window; ended when destroyed.
class Progress {
public:
    Progress(void* owner, int32_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void Set(int32_t value);

private:
    FILE_PROGRESS* fp_ = nullptr;
    int32_t last_ = 0;
};

// The length (1 or 2) of the line end at i.
int EolLen(const SCANFILE* sf, int32_t i);
// Checks a line end against the file's, which the first one sets.
bool EolMatches(SCANFILE* sf, int len);
// At the end of the data or at a byte 26.
bool AtEnd(const SCANFILE* sf, int32_t pos);
bool SizeChanged(const SCANFILE* sf);
// Finds the end of the record (line) at from, with the quote rules when
// quotes is set: 0 and the next record's start in *next, or 5, 8, 21.
int ScanRecord(SCANFILE* sf, int32_t from, bool quotes, int32_t* next);
// Makes record n (1-based) the current record: 0 or a result code.
int Locate(SCANFILE* sf, long n);
// The end of the current record n without its line end.
int32_t RecordEnd(SCANFILE* sf, long n);
// Makes room for want entries in all.
bool ReserveIndex(SCANFILE* sf, MORVELL_UTIL* u, int64_t want);
bool AddIndex(SCANFILE* sf, MORVELL_UTIL* u, int32_t start);
void TrimIndex(SCANFILE* sf, MORVELL_UTIL* u);
void FreeIndex(SCANFILE* sf, MORVELL_UTIL* u);

// The decoded value of the name at table position pos in the current record
// of a web-form file (scanhtml.cpp).
int HtmlValue(SCANFILE* sf, MORVELL_UTIL* u, int pos, int maximum, char* buffer);

} // namespace sfint
