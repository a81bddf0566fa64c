// Web-form post files: one line per submitted form, each a URL-encoded list
// of name=value pairs separated by "&", names of 1 to 20 characters. A post
// file is mapped as a SCANFILE and indexed with SCANFILE::ToHTML, which
// collects every field name into the sorted name table SCANHTML; values are
// read with SCANFILE::GetRcdData naming the field by its table position.
//
// Field names (DecodeHtmlField; q 1 to 4 digits, s and i 1 to 3 digits):
//   QqSsX (X one of K N R T W C D), QqSsDT      question q, sub s, kind 0
//   QqSsCO, QqSsMO                             kind 1
//   QqSsMi, QqSsM                              letters M, item i (or 0)
//   QqFWD                                      question q only; anything may follow
//   FDT (kind 2), FDOC (question -1), FID (kind 3), FNUM, FPG_Mi (question -2,
//   item i), FPAGES (question -3), FSRC (kind 1)
// Every form but QqFWD may end in "_FWD" (either case), which clears the sub,
// kind and item; the name then ends at the end of the text or at "=".
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

enum : int32_t {
    kHtmlMaxNames = 3000,
    kHtmlMaxName = 20,
};

#pragma pack(push, 4)

// A sized heap block held by the SCANFILE of a post file.
struct VELLCORE_API SCANHTML {
    P_MORVELL_UTIL utilHolder;
    int32_t nNames;
    int32_t bAllValid; // 1 until a name fails MORVELL_UTIL::ParseHtmlName
    char szNames[kHtmlMaxNames][kHtmlMaxName + 1]; // 1 to nNames in StrCmp order

    const char* Name(int pos) const { return szNames[pos - 1]; }
    // Binary search by StrCmp; 1-based positions: the found position of an
    // equal name, or the position a new name would take (the other is 0).
    void FindName(const char* name, int* found, int* insert);
};

#pragma pack(pop)
