#include "platform/paint/dib.h"

#include "platform/base/codec.h"

namespace ppaint {

void ReadDibHeader(const uint8_t* p, DibHeader* h) {
    pbase::ByteReader r(p, kDibHeaderSize);
    h->size = r.U32();
    h->width = r.I32();
    h->height = r.I32();
    h->planes = r.U16();
    h->bitCount = r.U16();
    h->compression = r.U32();
    h->imageSize = r.U32();
    h->xPelsPerMeter = r.I32();
    h->yPelsPerMeter = r.I32();
    h->coloursUsed = r.U32();
    h->coloursImportant = r.U32();
}

void WriteDibHeader(uint8_t* p, const DibHeader& h) {
    pbase::SpanWriter w(p, kDibHeaderSize);
    w.U32(h.size);
    w.I32(h.width);
    w.I32(h.height);
    w.U16(h.planes);
    w.U16(h.bitCount);
    w.U32(h.compression);
    w.U32(h.imageSize);
    w.I32(h.xPelsPerMeter);
    w.I32(h.yPelsPerMeter);
    w.U32(h.coloursUsed);
    w.U32(h.coloursImportant);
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
    if (h.coloursUsed == 0 && bits <= 8) table = size_t(4) << bits;
    if (h.compression == kBiBitfields) table += 12;
    if (table > size - kDibHeaderSize) return 3;
    v.tableBytes = table;
    v.pixelOffset = kDibHeaderSize + table;
    size_t avail = size - v.pixelOffset;
    v.rowBytes = DibRowBytes(h.width, bits);
    uint64_t rows = uint64_t(h.height < 0 ? -int64_t(h.height) : h.height);
    if (h.compression == kBiRgb || h.compression == kBiBitfields) {
        uint64_t need = uint64_t(v.rowBytes) * rows;
        if (need > avail) return 3;
        v.pixelBytes = size_t(need);
    } else {
        size_t n = h.imageSize ? h.imageSize : avail;
        if (n > avail) return 3;
        v.pixelBytes = n;
    }
    v.data = dib;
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
