// The picture readers of the layer's own: Windows bitmaps, PCX and Targa.
// JPEG, TIFF and GIF are in picture_codecs.cpp.
#include "platform/paint/pictures.h"

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/paint/dib.h"
#include "platform/paint/paint.h"

#include <algorithm>
#include <cstring>

namespace ppaint {

// ReadPicture hands JPEG, TIFF and GIF data to these three. They are declared here because
// pictures.h does not list them, so a changed signature has to be changed in this place too.
int ReadJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>* dib);
int ReadTiff(const uint8_t* data, size_t size, std::vector<uint8_t>* dib, int* compression);
int ReadGif(const uint8_t* data, size_t size, std::vector<uint8_t>* dib);

namespace {

// Windows bitmap file: a 14-byte file header ("BM", u32 file size, two
// reserved u16, u32 offset of the pixels), an info header of 12 (OS/2, with
// 3-byte colour entries), 40, 52, 56, 108 or 124 bytes, the colour table or
// masks, the pixels. The result always has a 40-byte header, bottom row
// first for uncompressed pixels.
int ReadBmp(const uint8_t* data, size_t size, std::vector<uint8_t>* dib) {
    if (size < kBmpFileHeaderSize) return kPictureBadFormat;
    BmpFileHeader file;
    ReadBmpFileHeader(data, &file);
    if (file.type != kBmpFileType) return kPictureBadFormat;
    pbase::ByteReader r(data, size);
    r.Skip(kBmpFileHeaderSize);
    uint32_t pixelOffset = file.pixelOffset;
    uint32_t infoSize = r.U32();
    // size is at least 14 here, so the subtraction cannot wrap. Once this passes, the whole info
    // header lies inside the data, which the direct reads at data + 14 further down rely on.
    if (!r.Ok() || infoSize > size - 14) return kPictureBadFormat;
    DibHeader h;
    size_t entryBytes = 4;
    if (infoSize == 12) {
        h.width = r.U16();
        // The 16-bit height is sign-extended, so 0xFFFF becomes -1, a picture of one row stored
        // top row first.
        h.height = int16_t(r.U16());
        h.planes = r.U16();
        h.bitCount = r.U16();
        entryBytes = 3;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
               infoSize == 124) {
        // The first 40 bytes are the device-independent header.
        ReadDibHeader(data + 14, &h);
        h.size = uint32_t(kDibHeaderSize);
        // The reader has already taken the four bytes of the size field, so 36 more bring it to
        // offset 54, the end of the 40-byte header.
        r.Skip(kDibHeaderSize - 4);
    } else {
        return kPictureBadFormat;
    }
    if (!r.Ok()) return kPictureBadFormat;
    if (h.planes != 1) return kPictureBadFormat;
    // Widening before the negation matters: the lowest 32-bit height has no positive 32-bit
    // counterpart. As 64 bits it becomes 2147483648, which the size check then refuses.
    int64_t absH = h.height < 0 ? -int64_t(h.height) : h.height;
    if (!PictureSizeAccepted(h.width, absH))
        return h.width > 0 && absH > 0 ? kPictureTooLarge : kPictureBadFormat;
    if (h.coloursUsed > 256) return kPictureBadFormat;
    bool topDown = h.height < 0;
    // Top-down pictures are turned over row by row below, which needs rows of a fixed length.
    // Run-length coded rows have none, so that combination is refused.
    if (topDown && h.compression != kBiRgb && h.compression != kBiBitfields)
        return kPictureBadFormat;

    // Colour table or masks.
    size_t entries = h.coloursUsed;
    // A count of zero stands for the full table: 16 entries at 4 bits, 256 at 8 bits.
    if (entries == 0 && h.bitCount <= 8) entries = size_t(1) << h.bitCount;
    std::vector<uint8_t> table;
    if (h.compression == kBiBitfields) {
        if (infoSize >= 52) {
            // The masks are part of the longer headers.
            table.assign(data + 14 + 40, data + 14 + 52);
        } else {
            // With a 40-byte header the three masks follow it, at offsets 54 to 65 of the file.
            // They take the place of the colour table in the result.
            const uint8_t* m = r.Take(12);
            if (!m) return kPictureBadFormat;
            table.assign(m, m + 12);
        }
        entries = 0;
    }
    // Puts the reader at the first byte after the header and masks, whichever path was taken
    // above: 26 for the 12-byte header, 54 for 40 bytes, 66 for 40 bytes with masks, 138 for 124
    // bytes.
    if (!r.Seek(14 + infoSize + (infoSize < 52 && h.compression == kBiBitfields ? 12 : 0)))
        return kPictureBadFormat;
    if (h.bitCount <= 8) {
        for (size_t i = 0; i < entries; ++i) {
            // Entries of three or four bytes both become four-byte ones with a zero last byte, so
            // an OS/2 table fits the 40-byte header written below.
            const uint8_t* e = r.Take(entryBytes);
            if (!e) return kPictureBadFormat;
            table.insert(table.end(), {e[0], e[1], e[2], 0});
        }
    } else {
        // Above 8 bits a colour table is only a hint; it is left out of the result and the stored
        // count becomes 0.
        entries = 0;
    }
    // The pixels may start later than the table's end but not inside the header or table. Being
    // below size also leaves at least one byte for the subtraction that gives avail.
    if (pixelOffset < r.Pos() || pixelOffset >= size) return kPictureBadFormat;

    h.size = 40;
    // A full table is stored as 0 and a short one by its count: 256 entries at 8 bits give 0,
    // while 20 entries stay 20.
    h.coloursUsed = uint32_t(h.bitCount <= 8 && entries != (size_t(1) << h.bitCount) ? entries : 0);
    h.height = int32_t(absH);
    size_t avail = size - pixelOffset;
    size_t pixelBytes;
    size_t rowBytes = DibRowBytes(h.width, h.bitCount);
    if (h.compression == kBiRgb || h.compression == kBiBitfields) {
        // The product is taken in 64 bits and compared with the bytes present before anything is
        // allocated for the pixels.
        uint64_t need = uint64_t(rowBytes) * uint64_t(absH);
        if (need > avail) return kPictureBadFormat;
        pixelBytes = size_t(need);
    } else {
        // Run-length coded data has no length that follows from the picture's sides. The header's
        // figure is used when it is set and fits, else everything up to the end of the file.
        pixelBytes = h.imageSize && h.imageSize <= avail ? h.imageSize : avail;
    }
    h.imageSize = uint32_t(pixelBytes);
    std::vector<uint8_t> out(kDibHeaderSize + table.size() + pixelBytes);
    WriteDibHeader(out.data(), h);
    if (!table.empty()) std::memcpy(out.data() + kDibHeaderSize, table.data(), table.size());
    uint8_t* px = out.data() + kDibHeaderSize + table.size();
    const uint8_t* src = data + pixelOffset;
    // File row 0 is the top one and goes to the last row of the result; with 3 rows, 0, 1, 2 land
    // in 2, 1, 0. The height was made positive above to match.
    if (topDown) {
        for (int64_t y = 0; y < absH; ++y)
            std::memcpy(px + size_t(absH - 1 - y) * rowBytes, src + size_t(y) * rowBytes, rowBytes);
    } else {
        std::memcpy(px, src, pixelBytes);
    }
    // The finished DIB is checked as a whole before it is handed over, so a refusal here leaves
    // the caller's vector untouched.
    if (CheckDib(out.data(), out.size(), nullptr) != 0) return kPictureBadFormat;
    *dib = std::move(out);
    return kPictureOk;
}

// PCX: a 128-byte header (0 maker 0x0A, 1 version, 2 encoding 1, 3 bits per
// pixel per plane, 4 u16 xmin, ymin, xmax, ymax, 12 u16 dpi x, y, 16 the
// 16-colour palette, 65 planes, 66 u16 bytes per line per plane), then the
// run-length coded scan lines (a byte with its two top bits set repeats the
// next byte its low six bits times), each holding bytes-per-line bytes of
// every plane in turn; 8-bit pictures end in 0x0C and a 768-byte palette.
int ReadPcx(const uint8_t* data, size_t size, std::vector<uint8_t>* dib) {
    if (size < 128 || data[0] != 0x0A || data[2] != 1) return kPictureBadFormat;
    int bpp = data[3];
    int xmin = pbase::LoadU16(data + 4), ymin = pbase::LoadU16(data + 6);
    int xmax = pbase::LoadU16(data + 8), ymax = pbase::LoadU16(data + 10);
    int dpiX = pbase::LoadU16(data + 12), dpiY = pbase::LoadU16(data + 14);
    int planes = data[65];
    int bytesPerLine = pbase::LoadU16(data + 66);
    // The bounds are inclusive: xmin 0 and xmax 639 make 640 pixels. A maximum below its minimum
    // by one or more gives zero or less and is refused.
    int64_t w = int64_t(xmax) - xmin + 1, hgt = int64_t(ymax) - ymin + 1;
    if (w < 1 || hgt < 1) return kPictureBadFormat;
    if (!PictureSizeAccepted(w, hgt)) return kPictureTooLarge;
    int outBits;
    if (bpp == 1 && planes == 1)
        outBits = 1;
    else if (bpp == 1 && planes == 4)
        outBits = 4;
    else if (bpp == 8 && planes == 1)
        outBits = 8;
    else if (bpp == 8 && planes == 3)
        outBits = 24;
    else
        return kPictureBadFormat;
    // Each plane's line must hold the full width: 10 pixels at 1 bit need 2 bytes. The unpacking
    // loops below index line by x and rely on this.
    if (bytesPerLine < 1 || int64_t(bytesPerLine) * 8 < w * bpp) return kPictureBadFormat;

    std::vector<uint32_t> table;
    if (outBits == 1) {
        table = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    } else if (outBits == 4) {
        for (int i = 0; i < 16; ++i)
            table.push_back(Rgb(data[16 + i * 3], data[16 + i * 3 + 1], data[16 + i * 3 + 2]));
    } else if (outBits == 8) {
        // The marker and palette take the last 769 bytes. Asking for 128 + 769 bytes keeps them
        // from overlapping the header.
        if (size < 128 + 769 || data[size - 769] != 0x0C) return kPictureBadFormat;
        const uint8_t* pal = data + size - 768;
        for (int i = 0; i < 256; ++i)
            table.push_back(Rgb(pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2]));
    }
    int32_t ppm = 0, ppmY = 0;
    if (dpiX > 0 && dpiY > 0) {
        // Dots per inch become pixels per metre, cut to a whole number: 96 gives 3779. If either
        // value is zero both stay 0.
        ppm = int32_t(dpiX * 39.37);
        ppmY = int32_t(dpiY * 39.37);
    }
    std::vector<uint8_t> out = MakeDib(int32_t(w), int32_t(hgt), outBits, table, ppm, ppmY);
    DibView v;
    CheckDib(out.data(), out.size(), &v);
    uint8_t* px = out.data() + v.pixelOffset;

    // Decoding stops before the marker and palette of an 8-bit picture, so a short file does not
    // have its palette read as pixels.
    size_t end = outBits == 8 ? size - 769 : size;
    size_t pos = 128;
    size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
    std::vector<uint8_t> line(lineBytes);
    // The run lives outside the row loop because a run may go on from one scan line, or one plane,
    // into the next.
    int run = 0;
    uint8_t runByte = 0;
    bool exhausted = false;
    for (int64_t y = 0; y < hgt && !exhausted; ++y) {
        // A file that ends early leaves the rest of the picture zero: the
        // line it ends in is finished with zeros and decoding stops there
        // (the picture's pixels start cleared), so a header asking for far
        // more lines than the data holds costs nothing.
        for (size_t i = 0; i < lineBytes; ++i) {
            if (run == 0) {
                if (pos >= end) {
                    exhausted = true;
                    runByte = 0;
                    // A run of a whole line is enough to fill what remains of this one. Any
                    // surplus is dropped, as the outer loop ends once exhausted is set.
                    run = int(lineBytes);
                } else {
                    uint8_t b = data[pos++];
                    if ((b & 0xC0) == 0xC0) {
                        // The bytes 0xC5 0x07 give five sevens. A single value of 0xC0 or more has
                        // to be coded as a run of one, such as 0xC1 0xFF.
                        run = b & 0x3F;
                        runByte = pos < end ? data[pos++] : 0;
                        if (run == 0) {
                            // A run of zero uses up its two bytes but writes nothing, so the index
                            // steps back to cancel the loop's increment. At index 0 the unsigned
                            // value wraps and the increment brings it back to 0.
                            --i;
                            continue;
                        }
                    } else {
                        run = 1;
                        runByte = b;
                    }
                }
            }
            line[i] = runByte;
            --run;
        }
        uint8_t* row = px + size_t(hgt - 1 - y) * v.rowBytes;
        if (outBits == 1 || outBits == 8) {
            // The file's line and the DIB's row may be padded differently, so the shorter length
            // bounds the copy.
            std::memcpy(row, line.data(), std::min(v.rowBytes, size_t(bytesPerLine)));
        } else if (outBits == 24) {
            for (int64_t x = 0; x < w; ++x) {
                // The line holds all red bytes, then all green, then all blue, while the DIB wants
                // blue, green, red for each pixel.
                row[x * 3] = line[size_t(2 * bytesPerLine + x)];
                row[x * 3 + 1] = line[size_t(bytesPerLine + x)];
                row[x * 3 + 2] = line[size_t(x)];
            }
        } else {
            for (int64_t x = 0; x < w; ++x) {
                // Each plane gives one bit of the colour index, plane 0 the lowest. Pixel 10 is
                // bit 5 of byte 1 in every plane; bits 1, 0, 1, 0 from planes 0 to 3 make index 5.
                int bit = 7 - int(x & 7);
                int idx = 0;
                for (int p = 0; p < 4; ++p)
                    idx |= ((line[size_t(p * bytesPerLine + (x >> 3))] >> bit) & 1) << p;
                uint8_t& b = row[x >> 1];
                // The even pixel goes into the high half of the byte and the odd one into the low
                // half, each keeping the other half.
                b = (x & 1) ? uint8_t((b & 0xF0) | idx) : uint8_t((b & 0x0F) | (idx << 4));
            }
        }
        if (outBits == 1 && (w & 7)) {
            // Bits past the width stay clear.
            size_t last = size_t((w - 1) >> 3);
            // At width 10 the last used byte is byte 1 and the mask is 0xC0, which keeps its two
            // leftmost pixels. Padding bytes after it are cleared too.
            row[last] &= uint8_t(0xFF << (8 - (w & 7)));
            for (size_t i = last + 1; i < v.rowBytes; ++i)
                row[i] = 0;
        }
    }
    *dib = std::move(out);
    return kPictureOk;
}

// Targa: an 18-byte header (0 id length, 1 colour map type, 2 image type:
// 1 colour-mapped, 2 true colour, 3 grey, +8 run-length coded; 3 u16 first
// map entry, 5 u16 map length, 7 map entry bits, 12 u16 width, 14 u16
// height, 16 pixel bits, 17 descriptor: bit 5 top row first, bit 4 right to
// left), the id, the colour map, the pixels (blue, green, red order).
int ReadTarga(const uint8_t* data, size_t size, std::vector<uint8_t>* dib) {
    if (size < 18) return kPictureBadFormat;
    int idLen = data[0], mapType = data[1], type = data[2];
    int mapFirst = pbase::LoadU16(data + 3), mapLen = pbase::LoadU16(data + 5);
    int mapBits = data[7];
    int w = pbase::LoadU16(data + 12), hgt = pbase::LoadU16(data + 14);
    int bits = data[16], desc = data[17];
    bool rle = type >= 9;
    // Types 9 to 11 fold onto 1 to 3, so the checks below serve both forms. Type 0 and anything
    // from 12 up fall outside the range and are refused.
    int base = rle ? type - 8 : type;
    if (base < 1 || base > 3 || mapType > 1) return kPictureBadFormat;
    if (w < 1 || hgt < 1) return kPictureBadFormat;
    if (!PictureSizeAccepted(w, hgt)) return kPictureTooLarge;
    if (base == 1 && (mapType != 1 || bits != 8)) return kPictureBadFormat;
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return kPictureBadFormat;
    if (base == 3 && bits != 8) return kPictureBadFormat;
    size_t pos = 18 + size_t(idLen);
    std::vector<uint32_t> map;
    // The map is read even when the pixels are true colour, because its bytes must be stepped over
    // to reach them.
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return kPictureBadFormat;
        size_t eb = size_t((mapBits + 7) / 8);
        if (pos + eb * size_t(mapLen) > size) return kPictureBadFormat;
        for (int i = 0; i < mapLen; ++i) {
            const uint8_t* e = data + pos + size_t(i) * eb;
            if (eb == 2) {
                int v = pbase::LoadU16(e);
                // Five-bit parts are stretched to the full range with whole-number division: 31
                // becomes 255 and 16 becomes 131.
                map.push_back(Rgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31,
                                  (v & 31) * 255 / 31));
            } else {
                map.push_back(Rgb(e[2], e[1], e[0]));
            }
        }
        pos += eb * size_t(mapLen);
    }
    std::vector<uint32_t> table;
    int outBits = base == 2 ? 24 : 8;
    if (base == 1) {
        // Index i of the file is entry i - first of the map.
        table.assign(256, 0);
        // With a first entry of 16, pixel value 16 takes map entry 0. Values outside the map stay
        // black, so no pixel byte can point past the table.
        for (int i = 0; i < 256; ++i)
            if (i >= mapFirst && i - mapFirst < int(map.size()))
                table[size_t(i)] = map[size_t(i - mapFirst)];
    } else if (base == 3) {
        for (int i = 0; i < 256; ++i)
            table.push_back(Rgb(i, i, i));
    }
    std::vector<uint8_t> out = MakeDib(w, hgt, outBits, table);
    DibView v;
    CheckDib(out.data(), out.size(), &v);
    uint8_t* px = out.data() + v.pixelOffset;
    // Whole bytes per pixel: 15 bits take 2, 32 bits take 4, which is also the size of the pixel
    // buffer.
    size_t pb = size_t((bits + 7) / 8);
    bool topFirst = (desc & 0x20) != 0, rightToLeft = (desc & 0x10) != 0;
    uint8_t pixel[4] = {};
    int run = 0;
    bool raw = false;
    for (int y = 0; y < hgt; ++y) {
        uint8_t* row = px + size_t(topFirst ? hgt - 1 - y : y) * v.rowBytes;
        for (int x = 0; x < w; ++x) {
            if (rle) {
                if (run == 0) {
                    if (pos >= size) return kPictureBadFormat;
                    uint8_t c = data[pos++];
                    // Control byte 0x82 repeats one stored pixel three times; 0x02 is followed by
                    // three pixels of their own. Packets may cross row ends, as run and raw
                    // outlive the row.
                    run = (c & 0x7F) + 1;
                    raw = (c & 0x80) == 0;
                    if (!raw) {
                        if (pos + pb > size) return kPictureBadFormat;
                        std::memcpy(pixel, data + pos, pb);
                        pos += pb;
                    }
                }
                if (raw) {
                    if (pos + pb > size) return kPictureBadFormat;
                    std::memcpy(pixel, data + pos, pb);
                    pos += pb;
                }
                --run;
            } else {
                // Missing pixel data refuses the whole picture here, unlike the PCX reader, which
                // leaves the rest zero.
                if (pos + pb > size) return kPictureBadFormat;
                std::memcpy(pixel, data + pos, pb);
                pos += pb;
            }
            int dx = rightToLeft ? w - 1 - x : x;
            if (outBits == 8) {
                row[dx] = pixel[0];
            } else if (pb == 2) {
                int val = pbase::LoadU16(pixel);
                row[dx * 3] = uint8_t((val & 31) * 255 / 31);
                row[dx * 3 + 1] = uint8_t(((val >> 5) & 31) * 255 / 31);
                row[dx * 3 + 2] = uint8_t(((val >> 10) & 31) * 255 / 31);
            } else {
                row[dx * 3] = pixel[0];
                row[dx * 3 + 1] = pixel[1];
                row[dx * 3 + 2] = pixel[2];
            }
        }
    }
    *dib = std::move(out);
    return kPictureOk;
}

// Only the characters of s are folded, so the suffix must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

// Signatures are tried before the name, so a file called .tga that starts with a known signature
// is read as that kind. Each length test comes first, which lets an empty buffer through without a
// read.
PictureKind SniffPicture(const uint8_t* d, size_t n, const std::string& name) {
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return PictureKind::Bmp;
    if (n >= 6 && std::memcmp(d, "GIF8", 4) == 0) return PictureKind::Gif;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return PictureKind::Jpeg;
    if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                   (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
        return PictureKind::Tiff;
    if (n >= 128 && d[0] == 0x0A && d[2] == 1) return PictureKind::Pcx;
    if (EndsWithNoCase(name, ".tga")) return PictureKind::Targa;
    return PictureKind::Unknown;
}

int ReadPicture(const uint8_t* data, size_t size, PictureKind kind, std::vector<uint8_t>* dib,
                PictureInfo* info) {
    // Both results are reset before any refusal, so callers never see values left from an earlier
    // picture.
    if (info) *info = PictureInfo{};
    if (!dib) return kPictureBadFormat;
    dib->clear();
    if (!data) return kPictureBadFormat;
    switch (kind) {
    case PictureKind::Bmp:
        return ReadBmp(data, size, dib);
    case PictureKind::Pcx:
        return ReadPcx(data, size, dib);
    case PictureKind::Targa:
        return ReadTarga(data, size, dib);
    case PictureKind::Jpeg:
        return ReadJpeg(data, size, dib);
    case PictureKind::Tiff:
        return ReadTiff(data, size, dib, info ? &info->tiffCompression : nullptr);
    case PictureKind::Gif:
        return ReadGif(data, size, dib);
    default:
        return kPictureBadFormat;
    }
}

int ReadPictureBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    if (!bytes) return kPictureBadFormat;
    bytes->clear();
    // Opening a pipe would wait for a writer and a device may never end.
    if (!pbase::FileExists(path)) return kPictureNoFile;
    pbase::File f;
    if (!f.Open(path, pbase::OpenMode::Read)) return kPictureNoFile;
    int64_t n = f.Size();
    if (n < 0) return kPictureNoFile;
    if (n > kMaxPictureFileBytes) return kPictureTooLarge;
    bytes->resize(static_cast<size_t>(n));
    // An empty file skips the read and succeeds with no bytes; it is the decoding step that then
    // refuses it. A failed read clears the buffer so that no partial data is left.
    if (n && !f.ReadAll(bytes->data(), size_t(n))) {
        bytes->clear();
        return kPictureNoFile;
    }
    return kPictureOk;
}

// The path doubles as the name for SniffPicture, which needs its extension to recognise Targa.
int ReadPictureFile(const std::string& path, std::vector<uint8_t>* dib) {
    if (!dib) return kPictureBadFormat;
    dib->clear();
    std::vector<uint8_t> bytes;
    if (int r = ReadPictureBytes(path, &bytes)) return r;
    return ReadPicture(bytes.data(), bytes.size(), SniffPicture(bytes.data(), bytes.size(), path),
                       dib);
}

} // namespace ppaint
