// Tile list sections built byte by byte from the stored layout: sized
// records (16-bit length), blocks (32-bit length; up to revision 2917 a
// 16-bit word count) and the section checksum, the sum of every byte before
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/codec.h"

class SectionBytes {
public:
    explicit SectionBytes(int rev) : rev_(rev) {}
    std::vector<uint8_t> bytes;

    SectionBytes& Sized(const std::vector<uint8_t>& b) {
        pbase::ByteWriter w(bytes);
        w.U16(uint16_t(b.size()));
        w.Bytes(b.data(), b.size());
        return *this;
    }
    SectionBytes& Block(const std::vector<uint8_t>& b) {
        pbase::ByteWriter w(bytes);
        if (rev_ > 2917)
            w.U32(uint32_t(b.size()));
        else
            w.U16(uint16_t(b.size() / 2));
        w.Bytes(b.data(), b.size());
        return *this;
    }
    SectionBytes& Empty(int n = 1) {
        for (int i = 0; i < n; ++i)
            Block({});
        return *this;
    }
    SectionBytes& CS() {
        uint32_t s = 0;
        for (uint8_t c : bytes)
            s += c;
        pbase::ByteWriter(bytes).U32(s);
        return *this;
    }

private:
    int rev_;
};

// A record of n zero bytes with the given kind byte.
inline std::vector<uint8_t> Rcd(int kind, size_t n) {
    std::vector<uint8_t> b(n, 0);
    b[0] = uint8_t(kind);
    return b;
}
inline void Put16(std::vector<uint8_t>& b, size_t off, int v) {
    pbase::StoreU16(b.data() + off, uint16_t(v));
}
inline void Put32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    pbase::StoreU32(b.data() + off, v);
}
// A list header of document 1 with the given type, tile and skip counts.
inline std::vector<uint8_t> ListHdr(int type, int count, int skips = 0, size_t len = 56) {
    std::vector<uint8_t> b(len, 0);
    Put16(b, 4, count);
    Put16(b, 12, 1); // owner: document 1
    Put16(b, 20, type << 1);
    if (len > 22) Put16(b, 22, skips);
    return b;
}

// The first offset at which two byte strings differ, -1 when they are equal.
inline long DiffAt(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(n);
}
