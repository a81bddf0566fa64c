// PACKEDSTR: a list of strings packed in one sized heap block, stored in
// files and clipboard data exactly as it is in memory. Layout
// (little-endian):
//   0  u16 count (at most 65534)      2  u16 reserved
//   4  i32 bytes used (header, offsets and strings)
//   8  i32 offset of each string from the block's start, 0 for empty
//   then the strings with their terminators, in any order.
// PACKEDSTR20 is the layout of 2.0 files (read only): u16 count, a u16
// offset per string, the strings.
//
// A list is reached through its holder (PACKEDSTR*, null for an empty list);
// the operations on a list take it as their first argument, so that a null
// list is a valid argument. Positions are 0-based in GetStr, ReplaceStrIdxPS
// and FindUnsorted, 1-based elsewhere.
#pragma once

#include <cstdint>

#include "util/vellcore_export.h"

struct VELLCORE_API PACKEDSTR {
    static int Count(const PACKEDSTR* list);
    static const char* GetStr(const PACKEDSTR* list, int pos);
    static void AddStr(PACKEDSTR* list, const char* text);
    static int UnPack(const PACKEDSTR* list, int capacity, int width, char* buf);
    static int IsEqual(const PACKEDSTR* list, const PACKEDSTR* other);
    static int FindUnsorted(const PACKEDSTR* list, const char* text, int ignoreCase);
    static void FindSorted(const PACKEDSTR* list, const char* text, int* found, int* insert);
    static void ReOrder(const PACKEDSTR* list, PACKEDSTR** holder, const int* map, int n);

    PACKEDSTR() = delete; // only ever a view of a heap block
};

struct VELLCORE_API PACKEDSTR20 {
    static const char* GetStr20(const PACKEDSTR20* list, int pos);

    PACKEDSTR20() = delete;
};

// Whether size bytes hold a sound list, as one read from a file or the
// clipboard must be before use: the header, the offset table and the bytes
// used inside the bytes, at most 65534 strings, every non-empty string inside
// the bytes used with its terminator.
VELLCORE_API bool PackedStrIsSound(const void* bytes, int32_t size);

// Sizing a list before Create: counts one more string of length len;
// returns 0 when the string would take the list over 10,000,000 bytes.
VELLCORE_API int PackedStrAccumSizes(int len, int* count, long* total);
VELLCORE_API void Create(PACKEDSTR** holder, int n, long total);
// From n texts stored stride bytes apart, or n text pointers stored stride
// bytes apart.
VELLCORE_API void Create(PACKEDSTR** holder, int n, int stride, const char* first);
VELLCORE_API void Create(PACKEDSTR** holder, int n, int stride, const char* const* first);
VELLCORE_API int InsertStrPS(PACKEDSTR** holder, const char* text, int pos);
VELLCORE_API int ReplaceStrNumPS(PACKEDSTR** holder, const char* text, int pos);
VELLCORE_API int ReplaceStrIdxPS(PACKEDSTR** holder, const char* text, int pos);
VELLCORE_API void Trim(PACKEDSTR** holder);
