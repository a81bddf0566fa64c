// RCD_FILE: the context through which the section readers and writers of the
// project file (and of the survey data files in the same record format)
// reach the open file. For reading it carries the file's revision number,
// set by the project-file reader from the header before any section reader
// runs, so that size-prefixed blocks are read in the right form.
#pragma once

#include <cstdint>

#include "util/vellcore.h"

#pragma pack(push, 4)
struct RCD_FILE {
    MV_HFILE hFile;      // null when no file is open
    char szName[261];    // copied at set-up
    int32_t nRev;        // reading: revision number, 0 until the header is read
    MV_FILETIME ftWrite; // reading: last-write time at set-up
};
#pragma pack(pop)

// Each returns 0 and does nothing while an error is pending; failures are
// reported on the utility object's stack.
int Proj_RcdFileInitRead(RCD_FILE* rf, MV_HFILE h, const char* name);
int Proj_RcdFileInitWrite(RCD_FILE* rf, MV_HFILE h, const char* name);
int Proj_RcdFileClose(RCD_FILE* rf);
// Pushes the written bytes to the disk and closes: 7 when the disk is full,
// 1 when either step failed otherwise (the file is closed either way).
int Proj_RcdFileCloseWrite(RCD_FILE* rf);
int Proj_RcdFileHandOver(RCD_FILE* from, RCD_FILE* to);
// The result of MORVELL_UTIL::FileReadSHOA / FileSkipSHOA.
int Proj_RcdFileReadBlock(RCD_FILE* rf, void** block, uint32_t* cs);
int Proj_RcdFileSkipBlock(RCD_FILE* rf, uint32_t* cs);
