// Parts of report sections built in the tests from the documented
// layouts: packed string lists of the current and the 2.0 layout, floats.
#pragma once

#include <string>
#include <vector>

#include "platform/base/codec.h"

using Bytes = std::vector<uint8_t>;

// A PACKEDSTR as files hold it: count, reserved, bytes used, one offset per
// string, the strings.
inline Bytes Packed(const std::vector<std::string>& t) {
    Bytes b(8 + 4 * t.size(), 0);
    pbase::StoreU16(b.data(), uint16_t(t.size()));
    for (size_t i = 0; i < t.size(); ++i) {
        pbase::StoreI32(&b[8 + 4 * i], int32_t(b.size()));
        b.insert(b.end(), t[i].begin(), t[i].end());
        b.push_back(0);
    }
    pbase::StoreI32(&b[4], int32_t(b.size()));
    return b;
}

// A packed list of the 2.0 layout with its size word (in 16-bit words).
inline Bytes Packed20(const std::vector<std::string>& t) {
    Bytes list(2 + 2 * t.size(), 0);
    pbase::StoreU16(list.data(), uint16_t(t.size()));
    for (size_t i = 0; i < t.size(); ++i) {
        pbase::StoreU16(&list[2 + 2 * i], uint16_t(list.size()));
        list.insert(list.end(), t[i].begin(), t[i].end());
        list.push_back(0);
    }
    if (list.size() % 2) list.push_back(0);
    Bytes b(2);
    pbase::StoreU16(b.data(), uint16_t(list.size() / 2));
    b.insert(b.end(), list.begin(), list.end());
    return b;
}

inline Bytes Floats(const std::vector<float>& v) {
    Bytes b(4 * v.size());
    for (size_t i = 0; i < v.size(); ++i)
        pbase::StoreF32(&b[4 * i], v[i]);
    return b;
}
