// Packed device-independent bitmaps: a 40-byte BITMAPINFOHEADER, its colour
// table and the pixel rows, bottom row first (top first for a negative
// height), each row padded to a multiple of 4 bytes.
//
// BITMAPINFOHEADER, little-endian:
//   0 u32 size (40)       4 i32 width        8 i32 height     12 u16 planes
//  14 u16 bit count      16 u32 compression  20 u32 image size
//  24 i32 x pels/metre   28 i32 y pels/metre 32 u32 colours used
//  36 u32 colours important
// Colour table entries are 4 bytes: blue, green, red, 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ppaint {

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

struct DibHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};
constexpr size_t kDibHeaderSize = 40;

void ReadDibHeader(const uint8_t* p, DibHeader* h); // 40 bytes there
void WriteDibHeader(uint8_t* p, const DibHeader& h);
// The header's layout, as the layout listing keeps it.
std::string DibHeaderLayout();

// The 14-byte file header of a bitmap file, before the packed DIB:
//   0 u16 type ("BM")   2 u32 file size   6 u16, u16 reserved
//  10 u32 offset of the pixel bits from the file's start
struct BmpFileHeader {
    uint16_t type = 0x4D42;
    uint32_t fileSize = 0;
    uint16_t reserved6 = 0;
    uint16_t reserved8 = 0;
    uint32_t pixelOffset = 0;
};
constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint16_t kBmpFileType = 0x4D42;

void ReadBmpFileHeader(const uint8_t* p, BmpFileHeader* h); // 14 bytes there
void WriteBmpFileHeader(uint8_t* p, const BmpFileHeader& h);
// The file header of a packed DIB of size bytes whose pixel bits start at
// pixelOffset in it.
BmpFileHeader BmpFileHeaderFor(size_t size, size_t pixelOffset);
std::string BmpFileHeaderLayout();

// Bytes of one stored row of an uncompressed bitmap.
inline size_t DibRowBytes(int32_t width, int bitCount) {
    return ((size_t(width < 0 ? 0 : width) * size_t(bitCount) + 31) / 32) * 4;
}

// A checked view of a packed DIB.
struct DibView {
    DibHeader header;
    size_t tableBytes = 0;  // colour table (or the three masks)
    size_t pixelOffset = 0; // header + table
    size_t pixelBytes = 0;  // bytes of pixel data there
    size_t rowBytes = 0;    // stored row (uncompressed)
    const uint8_t* data = nullptr;
};

// Checks a packed DIB of size bytes: a 40-byte header, 1, 4, 8, 16, 24 or 32
// bits per pixel, width and height within 1..32767, the colour table and
// (uncompressed) every row inside the data. 0, or 3 when refused.
int CheckDib(const uint8_t* dib, size_t size, DibView* out);

// Builds an uncompressed packed DIB of width x height at bitCount (1, 4, 8,
// 24) with the given colour table (entries as 0x00BBGGRR) and zeroed rows.
std::vector<uint8_t> MakeDib(int32_t width, int32_t height, int bitCount,
                             const std::vector<uint32_t>& table, int32_t xPelsPerMeter = 0,
                             int32_t yPelsPerMeter = 0);

} // namespace ppaint
