// Picture files built byte by byte from their documented layouts, for the
// readers' tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "platform/base/codec.h"

namespace picture_files {

// Table and pixels are copied as given, so the caller pads rows to 4 bytes and passes a negative h
// for rows stored top first. The infoSize must be at least 40; what exceeds 40 is filled with
// zeros, as in a 124-byte V5 header.
inline std::vector<uint8_t> BmpFile(int w, int h, int bits, const std::vector<uint8_t>& table,
                                    const std::vector<uint8_t>& pixels, int infoSize = 40,
                                    int32_t pelsPerMeter = 2835) {
    std::vector<uint8_t> f;
    pbase::ByteWriter wr(f);
    // The pixels follow the 14-byte file header, the info header and the table: with 40 bytes and
    // a two-colour table the offset is 62.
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
    wr.I32(pelsPerMeter);
    wr.I32(pelsPerMeter);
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
    // The header stores the last column and row, not the size: a width of 16 is written as 15. The
    // first column and row at offsets 4 and 6 stay zero from the initial fill.
    pbase::StoreU16(&f[8], uint16_t(w - 1));
    pbase::StoreU16(&f[10], uint16_t(h - 1));
    pbase::StoreU16(&f[12], 300);
    pbase::StoreU16(&f[14], 300);
    f[65] = uint8_t(planes);
    // This is the length of one line in one plane, so a three-plane picture has three such
    // stretches per row.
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
    // TIFF wants the directory at an even offset: one pixel byte gives 9, which becomes 10, and
    // the loop below writes the padding byte.
    ifd += ifd & 1;
    wr.Bytes("II", 2);
    wr.U16(42);
    wr.U32(ifd);
    wr.Bytes(pixels.data(), pixels.size());
    while (f.size() < ifd)
        wr.U8(0);
    // Entries must stay in ascending tag order, as TIFF requires. Type 3 is a 16-bit and type 4 a
    // 32-bit value. The strip offset and length come from the caller, so they can point at data
    // the file does not hold.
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
            // A 16-bit value sits at the start of the 4-byte field, and the rest is filled up.
            wr.U16(uint16_t(e.value));
            wr.U16(0);
        } else {
            wr.U32(e.value);
        }
    }
    // A zero offset to the next directory ends the chain.
    wr.U32(0);
    return f;
}

// A JPEG of w x h at quality 95: the left half red, the right half blue.
inline std::vector<uint8_t> JpegFile(int w, int h) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows. The pointer and size are final
    // only after jpeg_finish_compress, and the caller has to free the buffer.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = x < w / 2 ? 255 : 0;
            row[size_t(x) * 3 + 1] = 0;
            row[size_t(x) * 3 + 2] = x < w / 2 ? 0 : 255;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buf, buf + size);
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

// A GIF of w x h in two colours (0x00BBGGRR), pixels 0 or 1 row by row.
// The codes are all literals, with a clear code after every two so that
// they stay 3 bits wide.
inline std::vector<uint8_t> GifFile(int w, int h, const std::vector<uint8_t>& pixels,
                                    uint32_t colour0 = 0xFFFFFF, uint32_t colour1 = 0) {
    std::vector<uint8_t> f;
    pbase::ByteWriter wr(f);
    wr.Bytes("GIF89a", 6);
    wr.U16(uint16_t(w));
    wr.U16(uint16_t(h));
    wr.U8(0x80);
    wr.U8(0);
    wr.U8(0);
    for (uint32_t c : {colour0, colour1}) {
        // Red is the low byte of the colour and comes first in the GIF table.
        wr.U8(uint8_t(c));
        wr.U8(uint8_t(c >> 8));
        wr.U8(uint8_t(c >> 16));
    }
    wr.U8(0x2C);
    wr.U16(0);
    wr.U16(0);
    wr.U16(uint16_t(w));
    wr.U16(uint16_t(h));
    wr.U8(0);
    wr.U8(2); // minimum code size
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int bits = 0;
    // Codes are packed from the lowest bit up. For the single pixel 1 the codes 4, 1 and 5 make 4
    // + 8 + 320 = 0x14C, stored as 0x4C and 0x01.
    auto code = [&](uint32_t c) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0) code(4);
        code(pixels[i] & 1);
    }
    code(5);
    // Bits left after the end code still need a byte of their own.
    if (bits) data.push_back(uint8_t(acc));
    // Image data goes out in blocks of at most 255 bytes, each after its length; a zero length
    // ends them.
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = data.size() - at < 255 ? data.size() - at : 255;
        wr.U8(uint8_t(n));
        wr.Bytes(data.data() + at, n);
    }
    wr.U8(0);
    wr.U8(0x3B);
    return f;
}

} // namespace picture_files
