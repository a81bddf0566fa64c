// Import-export mappings of a scale: up to 15 named mappings, each a list
// of texts per answer position. String 0 holds the texts of the n/a box,
// strings 1 to P those of the ordinary positions (P = Scale_GetBoxCount) and
// string P + 1, on a checkbox scale with an Other box, those of the Other box;
// a string may hold several alternatives separated by semicolons.
//
// Stored block (SCALE_IMPEXP_MAPS), 32-bit image: 0 utility, 4 entry count
// (i16), 6 reserved, then 12-byte entries: flag word (bit 0 defined, bit 1
// cleared with it), name place, list place. Entry n (1 to the count) is at
// index n - 1.
#pragma once

#include <cstdint>

#include "questionnaire/scale.h"

constexpr int kScMapsMax = 15;
constexpr uint32_t kScMapDefined = 0x1;

#pragma pack(push, 4)
struct SCALE_IMPEXP_MAP {
    uint32_t flags;
    char* name;
    PACKEDSTR* texts;
};
struct SCALE_IMPEXP_MAPS {
    P_MORVELL_UTIL mu;
    int16_t count;
    uint16_t reserved;
    SCALE_IMPEXP_MAP entry[1];
};
#pragma pack(pop)

int Scale_ImpExpMapCount(const SCALE_IMPEXP_MAPS* maps);
SCALE_IMPEXP_MAP* Scale_GetImpExpMap(const SCALE_RCD* s, int n);
int Scale_NextImpExpMap(const SCALE_RCD* s, int* pos);
int Scale_NextFreeImpExpMap(const SCALE_RCD* s);
// texts: one string for the n/a box and one per position, Other included.
int Scale_SetImpExpMap(SCALE_RCD* s, int n, const char* name, const PACKEDSTR* texts);
void Scale_ClearImpExpMap(SCALE_RCD* s, int n);
// A null or entry-less source frees the out block.
void Scale_CopyImpExpMaps(const SCALE_IMPEXP_MAPS* src, SCALE_IMPEXP_MAPS** out);
void Scale_FreeImpExpMaps(SCALE_IMPEXP_MAPS** maps);
int Scale_IsSameImpExpMaps(const SCALE_IMPEXP_MAPS* a, const SCALE_IMPEXP_MAPS* b);
// A block of count entries, zeroed (entries not defined); null on failure.
SCALE_IMPEXP_MAPS* Scale_NewImpExpMaps(int count);
