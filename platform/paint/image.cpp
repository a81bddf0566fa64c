// Conversions between packed DIBs and Qt images.
#include "platform/paint/paint_p.h"

#include "platform/base/codec.h"

#include <cstring>

namespace ppaint {

// The tables are built on the first call and last for the whole run, so callers may hold on to the
// reference. A depth other than 1 or 4 gets the 256-colour table; ImageToDib passes an empty
// palette for 24 bits instead of asking here.
const std::vector<uint32_t>& StandardPalette(int bitCount) {
    static const std::vector<uint32_t> mono = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    // The 16 colours of a 4-bit device in their usual order.
    static const std::vector<uint32_t> vga = {
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
    // 216 colours in steps of 51, then 40 greys, which makes 256. A cube colour sits at r * 36 + g
    // * 6 + b, so pure red (5, 0, 0) is entry 180.
    static const std::vector<uint32_t> cube = [] {
        std::vector<uint32_t> t;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back(Rgb(r * 51, g * 51, b * 51));
        // The first and last grey repeat the cube's black and white. Nearest keeps the first
        // match, so it answers with the cube's entries for those two.
        for (int i = 0; i < 40; ++i)
            t.push_back(Rgb(i * 255 / 39, i * 255 / 39, i * 255 / 39));
        return t;
    }();
    return bitCount == 1 ? mono : bitCount == 4 ? vga : cube;
}

namespace {

QRgb TableColour(const uint8_t* table, size_t entries, size_t i) {
    // A pixel can hold an index past the end of a short colour table; it comes out black and
    // nothing beyond the table is read.
    if (i >= entries) return qRgb(0, 0, 0);
    const uint8_t* e = table + i * 4;
    return qRgb(e[2], e[1], e[0]);
}

int MaskShift(uint32_t m) {
    int s = 0;
    // A zero mask has no set bit to stop at, so the test of m itself is what ends the loop.
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}
int MaskBits(uint32_t m) {
    m >>= MaskShift(m);
    int n = 0;
    while (m & 1) {
        m >>= 1;
        ++n;
    }
    return n;
}
// Cuts one channel out of a pixel and spreads it over 0 to 255. With mask 0x03E0 the shift is 5
// and the width 5 bits, so a field of 16 gives 16 * 255 / 31 = 131.
int MaskValue(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    int bits = MaskBits(mask);
    uint32_t x = (v & mask) >> MaskShift(mask);
    // Shifting a 32-bit value by 32 is undefined, so a full mask gets its maximum directly.
    uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return max ? int(uint64_t(x) * 255 / max) : 0;
}

// Run-length coded rows (8 or 4 bits): pairs of a count and a value, or an
// escape 0 followed by 0 (end of row), 1 (end of bitmap), 2 (a jump by the
// next two bytes) or n >= 3 (n literal pixels, padded to 16 bits). Bytes
// outside the data or pixels outside the picture end the decoding.
bool DecodeRle(const DibView& v, const uint8_t* table, size_t entries, QImage* img) {
    const uint8_t* p = v.data + v.pixelOffset;
    size_t n = v.pixelBytes, i = 0;
    int w = v.header.width, h = v.header.height;
    bool four = v.header.compression == kBiRle4;
    int x = 0, y = 0; // y counts from the bottom
    // Pixels right of the picture or above it are dropped, yet x still moves on, so the position
    // stays that of the coded data.
    auto put = [&](int idx) {
        if (x < w && y < h)
            reinterpret_cast<QRgb*>(img->scanLine(h - 1 - y))[x] =
                TableColour(table, entries, size_t(idx));
        ++x;
    };
    while (i + 1 < n) {
        uint8_t a = p[i], b = p[i + 1];
        i += 2;
        if (a > 0) {
            // A 4-bit run alternates the two halves of its byte: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int k = 0; k < a; ++k)
                put(four ? ((k & 1) ? (b & 15) : (b >> 4)) : b);
        } else if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            return true;
        } else if (b == 2) {
            if (i + 1 >= n) return false;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {
            // Five literal 4-bit pixels take 3 bytes, and the padding below then moves i on by 4.
            size_t bytes = four ? (size_t(b) + 1) / 2 : b;
            if (i + bytes > n) return false;
            for (int k = 0; k < b; ++k)
                put(four ? ((k & 1) ? (p[i + k / 2] & 15) : (p[i + k / 2] >> 4)) : p[i + k]);
            i += (bytes + 1) & ~size_t(1);
        }
        // y may equal h, because the end-of-row mark of the top row leaves it there; anything
        // beyond is refused.
        if (y > h) return false;
    }
    // Data that stops without an end-of-bitmap mark still counts as a picture.
    return true;
}

} // namespace

// Expects a view that CheckDib has filled, since offsets and row lengths are used here without
// another test. A null result means that the image could not be created or that DecodeRle refused
// the data.
QImage DibToImage(const DibView& v) {
    const DibHeader& hd = v.header;
    int w = hd.width;
    int h = hd.height < 0 ? -hd.height : hd.height;
    bool topDown = hd.height < 0;
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull()) return img;
    const uint8_t* table = v.data + kDibHeaderSize;
    size_t entries = hd.bitCount <= 8 ? v.tableBytes / 4 : 0;
    if (hd.compression == kBiRle8 || hd.compression == kBiRle4) {
        // Jumps and short rows leave pixels unwritten; those keep table colour 0.
        img.fill(TableColour(table, entries, 0));
        if (!DecodeRle(v, table, entries, &img)) return QImage();
        return img;
    }
    uint32_t rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    if (hd.bitCount == 32) {
        rm = 0x00FF0000;
        gm = 0x0000FF00;
        bm = 0x000000FF;
    }
    if (hd.compression == kBiBitfields) {
        // The three channel masks are read from the 12 bytes just before the pixels.
        const uint8_t* m = v.data + v.pixelOffset - 12;
        rm = pbase::LoadU32(m);
        gm = pbase::LoadU32(m + 4);
        bm = pbase::LoadU32(m + 8);
    }
    const uint8_t* px = v.data + v.pixelOffset;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom first unless the height is negative: with 10 rows, image row 0 is
        // stored row 9.
        const uint8_t* row = px + size_t(topDown ? y : h - 1 - y) * v.rowBytes;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (hd.bitCount) {
            case 1:
                // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1.
                out[x] = TableColour(table, entries, (row[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                out[x] =
                    TableColour(table, entries, (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
                break;
            case 8:
                out[x] = TableColour(table, entries, row[x]);
                break;
            case 16: {
                uint32_t val = pbase::LoadU16(row + x * 2);
                out[x] = qRgb(MaskValue(val, rm), MaskValue(val, gm), MaskValue(val, bm));
                break;
            }
            case 24:
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default: {
                uint32_t val = pbase::LoadU32(row + x * 4);
                out[x] = qRgb(MaskValue(val, rm), MaskValue(val, gm), MaskValue(val, bm));
                break;
            }
            }
        }
    }
    return img;
}

namespace {

int Nearest(const std::vector<uint32_t>& pal, QRgb c) {
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < pal.size(); ++i) {
        long dr = RedOf(pal[i]) - qRed(c), dg = GreenOf(pal[i]) - qGreen(c),
             db = BlueOf(pal[i]) - qBlue(c);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

// 4-bit rows as runs of two alternating pixels, each row ending in 0 0 and
// the bitmap in 0 1.
std::vector<uint8_t> EncodeRle4(const std::vector<uint8_t>& idx, int w, int h) {
    std::vector<uint8_t> out;
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* row = idx.data() + size_t(y) * size_t(w);
        int x = 0;
        while (x < w) {
            uint8_t a = row[x], b = x + 1 < w ? row[x + 1] : 0;
            int n = 1;
            // Even places must match a and odd ones b, and a count has to fit one byte. The row 3,
            // 7, 3, 7, 7 becomes count 4 with 0x37, then count 1 with 0x70.
            while (x + n < w && n < 255 && row[x + n] == ((n & 1) ? b : a))
                ++n;
            out.push_back(uint8_t(n));
            out.push_back(uint8_t((a << 4) | (n > 1 ? b : 0)));
            x += n;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);
    }
    return out;
}

} // namespace

std::vector<uint8_t> ImageToDib(const QImage& image, int bitCount, bool rle4, int dpiX, int dpiY) {
    // A copy of an image that is being painted on would be a deep one: the
    // image is read where it is unless it needs converting.
    QImage converted;
    const QImage* src0 = &image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        converted = image.convertToFormat(QImage::Format_ARGB32);
        src0 = &converted;
    }
    const QImage& img = *src0;
    bool opaque = img.format() == QImage::Format_RGB32;
    int w = img.width(), h = img.height();
    const std::vector<uint32_t> empty;
    const std::vector<uint32_t>& pal = bitCount == 24 ? empty : StandardPalette(bitCount);
    std::vector<uint8_t> dib =
        MakeDib(w, h, bitCount, pal, int32_t(dpiX * 39.37), int32_t(dpiY * 39.37));
    DibView v;
    // The check also fills v, which tells where the pixels start and how long a padded row is.
    if (CheckDib(dib.data(), dib.size(), &v) != 0) return {};
    uint8_t* px = dib.data() + v.pixelOffset;
    std::vector<uint8_t> indexes;
    if (rle4 && bitCount == 4) indexes.resize(size_t(w) * size_t(h));
    // Nearest palette entries by 15-bit colour, found on first need.
    std::vector<int16_t> nearest(bitCount == 4 || bitCount == 8 ? 32768 : 0, -1);
    // Zero has no alpha, unlike an opaque pixel, so the first pixel differs from it and goes
    // through the lookup that sets lastIndex.
    QRgb lastColour = 0;
    int lastIndex = -1;
    auto index = [&](QRgb c) {
        // Runs of one colour (the white of a page) skip the lookup.
        if (c != lastColour) {
            // Five bits a channel give 32768 cells, white being 32767. Colours of one cell share
            // the entry found for the first of them.
            int key = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
            lastIndex = nearest[size_t(key)];
            if (lastIndex < 0) lastIndex = nearest[size_t(key)] = int16_t(Nearest(pal, c));
            lastColour = c;
        }
        return lastIndex;
    };
    if (opaque && bitCount == 4 && indexes.empty()) {
        // The painter's page bitmaps: two pixels a byte.
        for (int y = 0; y < h; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            uint8_t* row = px + size_t(h - 1 - y) * v.rowBytes;
            int x = 0;
            for (; x + 1 < w; x += 2)
                row[x >> 1] = uint8_t((index(src[x]) << 4) | index(src[x + 1]));
            if (x < w) row[x >> 1] = uint8_t(index(src[x]) << 4);
        }
        return dib;
    }
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uint8_t* row = px + size_t(h - 1 - y) * v.rowBytes;
        for (int x = 0; x < w; ++x) {
            QRgb c = src[x];
            int a = opaque ? 255 : qAlpha(c);
            // Transparency is laid over white, as a DIB written here has no alpha: a channel of
            // 100 at alpha 128 becomes (100 * 128 + 255 * 127) / 255 = 177.
            if (a != 255)
                c = qRgb((qRed(c) * a + 255 * (255 - a)) / 255,
                         (qGreen(c) * a + 255 * (255 - a)) / 255,
                         (qBlue(c) * a + 255 * (255 - a)) / 255);
            if (bitCount == 24) {
                row[x * 3] = uint8_t(qBlue(c));
                row[x * 3 + 1] = uint8_t(qGreen(c));
                row[x * 3 + 2] = uint8_t(qRed(c));
            } else if (bitCount == 1) {
                // Only white bits are set, so the pixels from MakeDib have to start out as zero;
                // the 4-bit branch below relies on that too.
                if (qGray(c) >= 128) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else {
                int i = index(c);
                if (bitCount == 8)
                    row[x] = uint8_t(i);
                else if (!indexes.empty())
                    indexes[size_t(y) * size_t(w) + size_t(x)] = uint8_t(i);
                else
                    row[x >> 1] |= uint8_t((x & 1) ? i : (i << 4));
            }
        }
    }
    if (!indexes.empty()) {
        std::vector<uint8_t> rle = EncodeRle4(indexes, w, h);
        DibHeader hd = v.header;
        hd.compression = kBiRle4;
        hd.imageSize = uint32_t(rle.size());
        // Header and palette stay, and the runs replace the plain rows. The insertion may move the
        // buffer, so px is dead from here on and the header is written through a fresh dib.data().
        dib.resize(v.pixelOffset);
        dib.insert(dib.end(), rle.begin(), rle.end());
        WriteDibHeader(dib.data(), hd);
    }
    return dib;
}

} // namespace ppaint
