/*
 * Reads, checks and builds packed bitmaps without casting memory to structs. One field template
 * per header names every member with its width and order, and the read, write and layout functions
 * all pass through it, so a layout change is made in one place. CheckDib turns raw bytes into a
 * DibView whose offsets and sizes lie inside the given data, while MakeDib goes the other way and
 * returns header, colour table and zeroed rows as one buffer. A file header is separate: its
 * offsets count from the start of the file.
 */
#include "platform/paint/dib.h"

#include "platform/base/codec.h"
#include "platform/base/fields.h"

namespace ppaint {

// The header's layout, one description for the reader, the writer and the
// layout listing.
template <class IO> void Fields(IO& io, DibHeader& h) {
    // The order and widths are the byte layout and add up to the 40 bytes of kDibHeaderSize, so a
    // field moved or resized here shifts all those after it.
    io.U32("size", h.size);
    io.I32("width", h.width);
    io.I32("height", h.height);
    io.U16("planes", h.planes);
    io.U16("bitCount", h.bitCount);
    io.U32("compression", h.compression);
    io.U32("imageSize", h.imageSize);
    io.I32("xPelsPerMeter", h.xPelsPerMeter);
    io.I32("yPelsPerMeter", h.yPelsPerMeter);
    io.U32("coloursUsed", h.coloursUsed);
    io.U32("coloursImportant", h.coloursImportant);
}

void ReadDibHeader(const uint8_t* p, DibHeader* h) {
    pbase::ReadFields(p, kDibHeaderSize, *h);
}

void WriteDibHeader(uint8_t* p, const DibHeader& h) {
    pbase::WriteFields(p, kDibHeaderSize, h);
}

std::string DibHeaderLayout() {
    return pbase::LayoutText<DibHeader>("DibHeader", kDibHeaderSize);
}

template <class IO> void Fields(IO& io, BmpFileHeader& h) {
    io.U16("type", h.type);
    io.U32("fileSize", h.fileSize);
    io.U16("reserved6", h.reserved6);
    io.U16("reserved8", h.reserved8);
    io.U32("pixelOffset", h.pixelOffset);
}

void ReadBmpFileHeader(const uint8_t* p, BmpFileHeader* h) {
    pbase::ReadFields(p, kBmpFileHeaderSize, *h);
}

void WriteBmpFileHeader(uint8_t* p, const BmpFileHeader& h) {
    pbase::WriteFields(p, kBmpFileHeaderSize, h);
}

BmpFileHeader BmpFileHeaderFor(size_t size, size_t pixelOffset) {
    BmpFileHeader h;
    h.fileSize = uint32_t(kBmpFileHeaderSize + size);
    // Both sums shift by the 14 bytes in front of the DIB. An 8-bit image with a full table has
    // its pixels at 40 + 1024 = 1064 in the DIB, so at 1078 in the file.
    h.pixelOffset = uint32_t(kBmpFileHeaderSize + pixelOffset);
    return h;
}

std::string BmpFileHeaderLayout() {
    return pbase::LayoutText<BmpFileHeader>("BmpFileHeader", kBmpFileHeaderSize);
}

int CheckDib(const uint8_t* dib, size_t size, DibView* out) {
    if (!dib || size < kDibHeaderSize) return 3;
    DibView v;
    ReadDibHeader(dib, &v.header);
    const DibHeader& h = v.header;
    if (h.size != kDibHeaderSize) return 3;
    if (h.width < 1 || h.width > 32767 || h.height == 0 || h.height < -32767 || h.height > 32767)
        return 3;
    if (h.planes != 1) return 3;
    int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 3;
    switch (h.compression) {
    case kBiRgb:
        break;
    case kBiRle8:
        if (bits != 8 || h.height < 0) return 3;
        break;
    case kBiRle4:
        if (bits != 4 || h.height < 0) return 3;
        break;
    case kBiBitfields:
        if (bits != 16 && bits != 32) return 3;
        break;
    default:
        return 3;
    }
    if (h.coloursUsed > 256) return 3;
    size_t table = size_t(h.coloursUsed) * 4;
    // A count of 0 means the full table for the depth: 4 << 8 = 1024 bytes at 8 bits. Above 8 bits
    // it means no table.
    if (h.coloursUsed == 0 && bits <= 8) table = size_t(4) << bits;
    if (h.compression == kBiBitfields) table += 12;
    // The size was checked against the header at the top, so this subtraction cannot wrap.
    if (table > size - kDibHeaderSize) return 3;
    v.tableBytes = table;
    v.pixelOffset = kDibHeaderSize + table;
    size_t avail = size - v.pixelOffset;
    v.rowBytes = DibRowBytes(h.width, bits);
    uint64_t rows = uint64_t(h.height < 0 ? -int64_t(h.height) : h.height);
    if (h.compression == kBiRgb || h.compression == kBiBitfields) {
        // A 24-bit image 5 wide has rows of 16 bytes (120 bits rounded up to 128), so a height of
        // -3 needs 48 bytes. Data beyond that is accepted and left out of pixelBytes.
        uint64_t need = uint64_t(v.rowBytes) * rows;
        if (need > avail) return 3;
        v.pixelBytes = size_t(need);
    } else {
        // Compressed rows have no fixed length, so the header's image size counts, or all the
        // remaining bytes when it is 0.
        size_t n = h.imageSize ? h.imageSize : avail;
        if (n > avail) return 3;
        v.pixelBytes = n;
    }
    v.data = dib;
    // The view is written only on success, and a null out just runs the check. It points into the
    // caller's bytes, which must outlive it.
    if (out) *out = v;
    return 0;
}

std::vector<uint8_t> MakeDib(int32_t width, int32_t height, int bitCount,
                             const std::vector<uint32_t>& table, int32_t xPelsPerMeter,
                             int32_t yPelsPerMeter) {
    DibHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = uint16_t(bitCount);
    size_t rowBytes = DibRowBytes(width, bitCount);
    size_t rows = size_t(height < 0 ? -int64_t(height) : height);
    h.imageSize = uint32_t(rowBytes * rows);
    h.xPelsPerMeter = xPelsPerMeter;
    h.yPelsPerMeter = yPelsPerMeter;
    size_t entries = bitCount <= 8 ? (size_t(1) << bitCount) : 0;
    // A short table is stored short: 16 colours at 8 bits give coloursUsed 16 and pixels at 40 +
    // 64 = 104. An empty table leaves the count at 0, which readers take as full, so all 256
    // entries are then written as zeros.
    if (bitCount <= 8 && table.size() < entries) h.coloursUsed = uint32_t(table.size());
    if (bitCount <= 8 && h.coloursUsed) entries = h.coloursUsed;
    std::vector<uint8_t> out(kDibHeaderSize + entries * 4 + h.imageSize, 0);
    WriteDibHeader(out.data(), h);
    for (size_t i = 0; i < entries && i < table.size(); ++i) {
        uint8_t* e = out.data() + kDibHeaderSize + i * 4;
        uint32_t c = table[i];
        e[0] = uint8_t(c >> 16); // blue
        e[1] = uint8_t(c >> 8);  // green
        e[2] = uint8_t(c);       // red
        e[3] = 0;
    }
    return out;
}

} // namespace ppaint
