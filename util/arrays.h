// Arrays and text buffers over sized heap blocks.
//
// VARARRAY1 and VARARRAY2 are the headers of their blocks, the elements
// follow the header (sizeof the struct): VARARRAY2 element (i, j) at
// i + j x A. They are reached through their holders; the operations take the
// array as their first argument, so that a null array is a valid argument.
//
// VSTR is a growable text embedded in its owner, with an optional limit on
// its capacity (0: none, at most 10,000,000).
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

#pragma pack(push, 4)

struct VELLCORE_API VARARRAY1 {
    P_MORVELL_UTIL mu;
    int32_t nElemSize;
    int32_t nCount;

    static void* GetValPtr(VARARRAY1* array, int i);
};

struct VELLCORE_API VARARRAY2 {
    P_MORVELL_UTIL mu;
    int32_t nElemSize;
    int32_t nA; // first extent, varies fastest
    int32_t nB;

    static void* GetValPtr(VARARRAY2* array, int i, int j);
};

VELLCORE_API void CreateVarArray(VARARRAY1** holder, int size, int count);
VELLCORE_API void CreateVarArray(VARARRAY2** holder, int size, int a, int b);

struct VELLCORE_API VSTR {
    P_MORVELL_UTIL mu;
    char* pText;       // heap block of the text and its terminator, null while empty
    int32_t nCapacity; // size of the text block
    int32_t nLimit;    // largest capacity allowed, 0 for none
    int32_t nLength;

    void Initialize(int32_t limit);
    void DeAlloc();
    // Each returns 0, or 20 when the text would pass the limit (then
    // nothing is appended).
    int AddStrs(const char* a, const char* b = nullptr, const char* c = nullptr);
    int AddStrs(const char* text, int32_t n);
    int AddStrs(const VSTR* other);
    // With detach the caller takes the block over and the buffer is empty.
    char* GetTxt(int detach);
    void Trim();
    void Backup(int32_t n);
};

#pragma pack(pop)
