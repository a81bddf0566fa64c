// Saved project bytes without the places of the document windows, which the
// window area lays out afresh at every open.
#pragma once

#include "platform/base/codec.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

// The bytes without the blocks that hold a window placement text
// ("flags:show:minX:minY:maxX:maxY:left:top:right:bottom", its length
// word before it and zeros to its block's end).
inline std::vector<uint8_t> WithoutWindowPlaces(const std::vector<uint8_t>& b) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < b.size()) {
        size_t len = 0;
        if (i + 4 < b.size()) {
            const int32_t n = pbase::LoadI32(&b[i]);
            size_t j = i + 4, colons = 0, digits = 0;
            while (j < b.size() && j < i + 4 + size_t(std::max(n, 0)) &&
                   (std::isdigit(b[j]) || b[j] == ':' || b[j] == '-')) {
                colons += b[j] == ':';
                digits += std::isdigit(b[j]) != 0;
                ++j;
            }
            const size_t end = i + 4 + size_t(std::max(n, 0));
            if (n > 0 && colons == 9 && digits >= 10 && end <= b.size() &&
                std::all_of(b.begin() + long(j), b.begin() + long(end),
                            [](uint8_t c) { return c == 0; }))
                len = end - i;
        }
        if (len) {
            out.push_back('P');
            i += len;
        } else {
            out.push_back(b[i++]);
        }
    }
    return out;
}
