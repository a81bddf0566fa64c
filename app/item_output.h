// The words an item of a report figure or of a banner keeps beside each
// other: the reference to what it tabulates (ITEM_REF) and how that item's
// answers become categories and in which order they are listed
// (ITEM_OUTPUT). The rescale number (16 bits, 0 none) sits between them in
// the figure and banner item records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "report/itemref.h"

// Stored form, 8 bytes little-endian:
//   0 bin (float): 0 none; above 0 the width of number bins; -1 days,
//     -2 weeks, -3 months, -4 quarters, -5 years; -10 one hour, -11 two,
//     -12 four, -13 six, -14 eight, -15 twelve hours
//   4 sort choice (int16): 0 the natural order, -1 by frequency, n >= 2 the
//     biggest n categories
//   6 options (uint16): bit 0 the item is not coded automatically from its
//     distinct answers; bits 1-15 the count at or under which categories
//     are gathered into "Others" (0 to 32767)
struct ITEM_OUTPUT {
    float bin;
    int16_t sort;
    uint16_t options;
};
constexpr size_t ITEM_OUTPUT_SIZE = 8;
constexpr uint16_t ITEM_OUT_NOT_AUTOCODED = 0x0001;
constexpr int ITEM_OUT_THRESHOLD_MAX = 32767;
constexpr int16_t ITEM_SORT_NATURAL = 0;
constexpr int16_t ITEM_SORT_FREQUENCY = -1;

void ItemOutput_Encode(const ITEM_OUTPUT& o, uint8_t* out);
void ItemOutput_Decode(const uint8_t* in, ITEM_OUTPUT& o);
// The record's layout, as the layout listing keeps it.
std::string ItemOutput_Layouts();

inline int ItemOutput_Threshold(const ITEM_OUTPUT& o) {
    return o.options >> 1;
}
// Keeps bit 0; the count is taken to 15 bits.
inline void ItemOutput_SetThreshold(ITEM_OUTPUT& o, int count) {
    o.options = uint16_t((o.options & ITEM_OUT_NOT_AUTOCODED) | ((unsigned(count) & 0x7FFF) << 1));
}
// The sort choice and the options as the one 32-bit word that follows the
// bin in the stored form: the choice in the low half.
inline uint32_t ItemOutput_SortWord(const ITEM_OUTPUT& o) {
    return uint32_t(uint16_t(o.sort)) | (uint32_t(o.options) << 16);
}
