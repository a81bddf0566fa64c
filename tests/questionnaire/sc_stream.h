// Section bytes built in the tests from the documented layouts.
#pragma once

#include <cstring>
#include <vector>

#include "platform/base/codec.h"

namespace {

// A section stream in the record file's forms: sized records (16-bit
// length), blocks (32-bit length) and the running byte sum.
struct Stream {
    std::vector<uint8_t> bytes;
    uint32_t cs = 0;
    void Put(const void* p, size_t n, bool sum = true) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        if (sum)
            for (size_t i = 0; i < n; i++)
                cs += b[i];
    }
    void Sized(const std::vector<uint8_t>& r) {
        uint8_t l[2];
        pbase::StoreU16(l, uint16_t(r.size()));
        Put(l, 2);
        Put(r.data(), r.size());
    }
    // Files up to revision 2917 give a block's length as a 16-bit word count.
    bool wordBlocks = false;
    void Block(std::vector<uint8_t> b) {
        if (wordBlocks) {
            if (b.size() % 2) b.push_back(0);
            uint8_t l[2];
            pbase::StoreU16(l, uint16_t(b.size() / 2));
            Put(l, 2);
        } else {
            uint8_t l[4];
            pbase::StoreI32(l, int32_t(b.size()));
            Put(l, 4);
        }
        Put(b.data(), b.size());
    }
    void Text(const char* s) {
        if (s)
            Block(std::vector<uint8_t>(s, s + std::strlen(s) + 1));
        else
            Block({});
    }
    void Checksum() {
        uint8_t c[4];
        pbase::StoreU32(c, cs);
        Put(c, 4, false);
    }
};

std::vector<uint8_t> Header(int16_t count, int16_t fixed) {
    std::vector<uint8_t> h(16, 0);
    pbase::StoreI16(&h[4], count);
    pbase::StoreI16(&h[6], fixed);
    return h;
}

// A written scale's 96-byte image built from the layout.
std::vector<uint8_t> WrittenImage(uint32_t flags) {
    std::vector<uint8_t> r(96, 0);
    pbase::StoreU16(&r[4], 0x203);
    pbase::StoreU32(&r[16], flags);
    pbase::StoreU32(&r[24], 0x013E8EE5);
    pbase::StoreU32(&r[28], 0x013E8EE5);
    pbase::StoreI16(&r[50], int16_t(0xEFFF));
    pbase::StoreI16(&r[52], int16_t(0xEFFF));
    r[84] = 4;
    return r;
}

} // namespace
