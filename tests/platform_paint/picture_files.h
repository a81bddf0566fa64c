// Picture files built byte by byte from their documented layouts, for the
// readers' tests.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/base/codec.h"

namespace picture_files {

inline std::vector<uint8_t> BmpFile(int w, int h, int bits, const std::vector<uint8_t>& table,
                                    const std::vector<uint8_t>& pixels, int infoSize = 40) {
    std::vector<uint8_t> f;
    pbase::ByteWriter wr(f);
    uint32_t offset = 14 + uint32_t(infoSize) + uint32_t(table.size());
    wr.U16(0x4D42);
    wr.U32(offset + uint32_t(pixels.size()));
    wr.U32(0);
    wr.U32(offset);
    wr.U32(uint32_t(infoSize));
    wr.I32(w);
    wr.I32(h);
    wr.U16(1);
    wr.U16(uint16_t(bits));
    wr.U32(0);
    wr.U32(uint32_t(pixels.size()));
    wr.I32(2835);
    wr.I32(2835);
    wr.U32(0);
    wr.U32(0);
    wr.Zeros(size_t(infoSize - 40));
    wr.Bytes(table.data(), table.size());
    wr.Bytes(pixels.data(), pixels.size());
    return f;
}

// PCX header for a picture of w x h at the given depth.
inline std::vector<uint8_t> PcxHeader(int w, int h, int bpp, int planes, int bytesPerLine) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 0x0A;
    f[1] = 5;
    f[2] = 1;
    f[3] = uint8_t(bpp);
    pbase::StoreU16(&f[8], uint16_t(w - 1));
    pbase::StoreU16(&f[10], uint16_t(h - 1));
    pbase::StoreU16(&f[12], 300);
    pbase::StoreU16(&f[14], 300);
    f[65] = uint8_t(planes);
    pbase::StoreU16(&f[66], uint16_t(bytesPerLine));
    return f;
}

// A little-endian bilevel TIFF: header, the pixels, then one directory.
inline std::vector<uint8_t> TiffFile(uint32_t w, uint32_t h, uint16_t photometric,
                                     const std::vector<uint8_t>& pixels, uint32_t stripOffset = 8,
                                     uint32_t stripBytes = 0, uint16_t bitsPerSample = 1,
                                     uint16_t compression = 1) {
    std::vector<uint8_t> f;
    pbase::ByteWriter wr(f);
    uint32_t ifd = 8 + uint32_t(pixels.size());
    ifd += ifd & 1;
    wr.Bytes("II", 2);
    wr.U16(42);
    wr.U32(ifd);
    wr.Bytes(pixels.data(), pixels.size());
    while (f.size() < ifd)
        wr.U8(0);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {
        {256, 4, 1, w},
        {257, 4, 1, h},
        {258, 3, 1, bitsPerSample},
        {259, 3, 1, compression},
        {262, 3, 1, photometric},
        {273, 4, 1, stripOffset},
        {277, 3, 1, 1},
        {278, 4, 1, h},
        {279, 4, 1, stripBytes ? stripBytes : uint32_t(pixels.size())},
    };
    wr.U16(uint16_t(std::size(entries)));
    for (const Entry& e : entries) {
        wr.U16(e.tag);
        wr.U16(e.type);
        wr.U32(e.count);
        if (e.type == 3) {
            wr.U16(uint16_t(e.value));
            wr.U16(0);
        } else {
            wr.U32(e.value);
        }
    }
    wr.U32(0);
    return f;
}

} // namespace picture_files
