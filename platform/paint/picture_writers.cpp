/*
 * Turns a packed DIB into the bytes of a GIF, JPEG, TIFF or BMP file, and writes such bytes to
 * disk. For the first three, the DIB is unpacked to one 32-bit value per pixel, top row first, and
 * then passed to giflib, libjpeg or libtiff, whose output is gathered in memory and ends up in the
 * caller's vector. BMP needs no unpacking, only a file header in front. The vector is emptied
 * before the DIB is read, so the DIB must not lie inside it.
 */
#include "platform/paint/picture_writers.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <csetjmp>
#include <cstring>
#include <map>

#include "platform/base/files.h"
#include "platform/paint/dib.h"
#include "platform/paint/pictures.h"

namespace ppaint {
namespace {

// The pixels of a checked DIB, top row first: palette indices for a
// colour-mapped DIB, 0x00BBGGRR colours otherwise.
struct Pixels {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint32_t> table; // colour-mapped only
    std::vector<uint32_t> px;
};

// Handles uncompressed DIBs only. A negative height means the rows are stored top first; otherwise
// they are read from the last stored row backwards, so that px has the top row first either way.
// On failure p may be partly filled and must not be used.
bool Unpack(const uint8_t* dib, size_t size, Pixels* p) {
    DibView v;
    if (CheckDib(dib, size, &v) != 0 || v.header.compression != kBiRgb) return false;
    const int bits = v.header.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    p->width = v.header.width;
    p->height = v.header.height < 0 ? -v.header.height : v.header.height;
    p->indexed = bits <= 8;
    if (p->indexed) {
        const size_t n = v.tableBytes / 4;
        if (n == 0) return false;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* e = dib + kDibHeaderSize + 4 * i;
            // A table entry is stored blue, green, red and a spare byte, which is dropped.
            p->table.push_back(uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2]);
        }
    }
    p->px.resize(size_t(p->width) * size_t(p->height));
    const bool topFirst = v.header.height < 0;
    for (int y = 0; y < p->height; ++y) {
        const uint8_t* row =
            dib + v.pixelOffset + v.rowBytes * size_t(topFirst ? y : p->height - 1 - y);
        uint32_t* out = &p->px[size_t(y) * size_t(p->width)];
        for (int x = 0; x < p->width; ++x) {
            uint32_t c;
            switch (bits) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1. With 4
                // bits the even x takes the high half, so x = 3 is the low half of byte 1.
                c = (row[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case 4:
                c = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                break;
            case 8:
                c = row[x];
                break;
            default: {
                const uint8_t* q = row + size_t(x) * size_t(bits / 8);
                c = uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
            }
            }
            // Pixels may name entries beyond a short table. Index 0 exists because an empty table
            // was refused above, so later lookups in table stay in range.
            if (p->indexed && c >= p->table.size()) c = 0;
            out[x] = c;
        }
    }
    return true;
}

// giflib takes any return other than n as a failed write. UserData is the vector given to
// EGifOpen.
int GifWrite(GifFileType* f, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(f->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

// GIF pixels are indices into at most 256 colours. A colour-mapped DIB keeps its table, an image
// of up to 256 colours gets an exact palette, and one with more is mapped to a fixed colour cube.
// transparent is a 0x00BBGGRR colour to match against that palette; a negative value means none.
int EncodeGif(const uint8_t* dib, size_t size, std::vector<uint8_t>* out, int64_t transparent) {
    if (!out) return kPictureBadFormat;
    out->clear();
    Pixels p;
    if (!Unpack(dib, size, &p)) return kPictureBadFormat;
    std::vector<uint32_t> palette; // 0x00BBGGRR
    std::vector<GifByteType> index(p.px.size());
    if (p.indexed) {
        palette = p.table;
        for (size_t i = 0; i < p.px.size(); ++i)
            index[i] = GifByteType(p.px[i]);
    } else {
        std::map<uint32_t, int> seen;
        for (uint32_t c : p.px) {
            // Stops at the 257th colour, which already rules out an exact palette, so the map
            // stays small on a photograph.
            if (seen.size() > 256) break;
            seen.emplace(c, 0);
        }
        if (seen.size() <= 256) {
            // The counter is the palette size before the push, so each colour's number is its own
            // palette position.
            for (auto& [c, n] : seen) {
                n = int(palette.size());
                palette.push_back(c);
            }
            for (size_t i = 0; i < p.px.size(); ++i)
                index[i] = GifByteType(seen[p.px[i]]);
        } else {
            // 6 reds x 7 greens x 6 blues.
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        palette.push_back(uint32_t(b * 51) << 16 | uint32_t(g * 255 / 6) << 8 |
                                          uint32_t(r * 51));
            for (size_t i = 0; i < p.px.size(); ++i) {
                const uint32_t c = p.px[i];
                // Rounds each channel to its nearest step, then numbers the cube in the order the
                // loops above filled it. Red 200, green 100, blue 30 become steps 4, 2, 1, so the
                // index is (4 * 7 + 2) * 6 + 1 = 181, which holds 204, 85, 51. The highest index
                // is 251.
                const int r = ((c & 0xFF) * 5 + 127) / 255, g = (((c >> 8) & 0xFF) * 6 + 127) / 255,
                          b = (((c >> 16) & 0xFF) * 5 + 127) / 255;
                index[i] = GifByteType((r * 7 + g) * 6 + b);
            }
        }
    }
    int depth = 1;
    // A GIF colour table has a power of two entries: 5 colours need depth 3 and a map of 8. Even
    // one colour gets depth 1.
    while ((1 << depth) < int(palette.size()))
        ++depth;
    ColorMapObject* map = GifMakeMapObject(1 << depth, nullptr);
    if (!map) return kPictureBadFormat;
    for (size_t i = 0; i < palette.size(); ++i) {
        map->Colors[i].Red = GifByteType(palette[i] & 0xFF);
        map->Colors[i].Green = GifByteType((palette[i] >> 8) & 0xFF);
        map->Colors[i].Blue = GifByteType((palette[i] >> 16) & 0xFF);
    }
    int err = 0;
    GifFileType* f = EGifOpen(out, GifWrite, &err);
    if (!f) {
        GifFreeMapObject(map);
        return kPictureBadFormat;
    }
    // The graphics control extension below exists only in the 89a format, which this selects; it
    // must be set before the screen descriptor writes the signature.
    EGifSetGifVersion(f, true);
    bool ok = EGifPutScreenDesc(f, p.width, p.height, depth, 0, map) == GIF_OK;
    // The extension applies to the image that follows it, so it goes before the image descriptor.
    // An image has one transparent index, hence the stop at the first match; a colour not in the
    // palette adds no extension.
    if (ok && transparent >= 0) {
        for (size_t i = 0; i < palette.size(); ++i) {
            if (palette[i] != uint32_t(transparent)) continue;
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            gcb.TransparentColor = int(i);
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(f, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
            break;
        }
    }
    ok = ok && EGifPutImageDesc(f, 0, 0, p.width, p.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < p.height; ++y)
        ok = EGifPutLine(f, &index[size_t(y) * size_t(p.width)], p.width) == GIF_OK;
    // Called even after a failure, because it also frees f. On success it writes the trailer, so
    // its own result counts too.
    if (EGifCloseFile(f, &err) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    if (!ok) {
        out->clear();
        return kPictureBadFormat;
    }
    return kPictureOk;
}

namespace {

// mgr must stay the first member, because JpegExit casts the error manager's address back to this
// struct.
struct JpegFail {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Red, green and blue bytes of every pixel, top row first.
std::vector<uint8_t> RgbBytes(const Pixels& p) {
    std::vector<uint8_t> rgb(p.px.size() * 3);
    for (size_t i = 0; i < p.px.size(); ++i) {
        const uint32_t c = p.indexed ? p.table[p.px[i]] : p.px[i];
        rgb[3 * i] = uint8_t(c & 0xFF);
        rgb[3 * i + 1] = uint8_t((c >> 8) & 0xFF);
        rgb[3 * i + 2] = uint8_t((c >> 16) & 0xFF);
    }
    return rgb;
}

void JpegExit(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1);
}

} // namespace

int EncodeJpeg(const uint8_t* dib, size_t size, int quality, std::vector<uint8_t>* out) {
    if (!out || quality < 1 || quality > 100) return kPictureBadFormat;
    out->clear();
    Pixels p;
    if (!Unpack(dib, size, &p)) return kPictureBadFormat;
    // Built before setjmp, so the jump never skips the construction or destruction of a vector.
    std::vector<uint8_t> rgb = RgbBytes(p);
    jpeg_compress_struct c{};
    JpegFail fail;
    c.err = jpeg_std_error(&fail.mgr);
    fail.mgr.error_exit = JpegExit;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(fail.jump)) {
        jpeg_destroy_compress(&c);
        std::free(mem);
        out->clear();
        return kPictureBadFormat;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // that is set afterwards.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[size_t(c.next_scanline) * size_t(p.width) * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // Copied only after jpeg_finish_compress, which flushes the last data and sets the final mem
    // and memSize. The buffer is not part of c, so it needs its own free.
    out->assign(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return kPictureOk;
}

namespace {

// A growing byte buffer as libtiff's file.
struct TiffOut {
    std::vector<uint8_t>* bytes;
    size_t pos;
};
tsize_t TiffOutRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffOut*>(h);
    if (n < 0 || m->pos > m->bytes->size()) return 0;
    const size_t k = std::min(size_t(n), m->bytes->size() - m->pos);
    std::memcpy(buf, m->bytes->data() + m->pos, k);
    m->pos += k;
    return tsize_t(k);
}
tsize_t TiffOutWrite(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffOut*>(h);
    if (n < 0) return 0;
    // libtiff goes back to fill in offsets as well as appending, so a write may overlap old bytes
    // and the vector grows only past its end. Writing 4 bytes at 8 into 10 bytes makes 12.
    if (m->pos + size_t(n) > m->bytes->size()) m->bytes->resize(m->pos + size_t(n));
    std::memcpy(m->bytes->data() + m->pos, buf, size_t(n));
    m->pos += size_t(n);
    return n;
}
toff_t TiffOutSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffOut*>(h);
    const uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes->size() : 0;
    // Unlike the reader's seek, this may go past the end; the next write fills the gap with zeros,
    // and a read there returns 0.
    m->pos = size_t(base + off);
    return m->pos;
}
int TiffOutClose(thandle_t) {
    return 0;
}
toff_t TiffOutSize(thandle_t h) {
    return static_cast<TiffOut*>(h)->bytes->size();
}
int TiffOutMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void TiffOutUnmap(thandle_t, tdata_t, toff_t) {}
int TiffOutQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

int EncodeTiff(const uint8_t* dib, size_t size, std::vector<uint8_t>* out) {
    if (!out) return kPictureBadFormat;
    out->clear();
    Pixels p;
    if (!Unpack(dib, size, &p)) return kPictureBadFormat;
    std::vector<uint8_t> rgb = RgbBytes(p);
    TiffOut mem{out, 0};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffOutQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffOutQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", "w", &mem, TiffOutRead, TiffOutWrite, TiffOutSeek,
                                  TiffOutClose, TiffOutSize, TiffOutMap, TiffOutUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) return kPictureBadFormat;
    // The calls run from left to right and stop at the first failure. The strip height comes last
    // because libtiff derives it from the row size, which needs the width, samples and bits
    // already set.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height)) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    for (int y = 0; ok && y < p.height; ++y)
        ok = TIFFWriteScanline(tif, &rgb[size_t(y) * size_t(p.width) * 3], uint32_t(y), 0) >= 0;
    if (ok) ok = TIFFWriteDirectory(tif) != 0;
    // Closing may still write through mem into out, so mem must be alive here and out is cleared
    // only afterwards.
    TIFFClose(tif);
    if (!ok) {
        out->clear();
        return kPictureBadFormat;
    }
    return kPictureOk;
}

// Copies the DIB unchanged, so its depth, row order and any compression that CheckDib accepts are
// kept. pixelOffset counts from the start of the DIB, not of the file.
int EncodeBmp(const uint8_t* dib, size_t size, std::vector<uint8_t>* out) {
    if (!out) return kPictureBadFormat;
    out->clear();
    DibView v;
    if (!dib || CheckDib(dib, size, &v) != 0) return kPictureBadFormat;
    uint8_t head[kBmpFileHeaderSize];
    WriteBmpFileHeader(head, BmpFileHeaderFor(size, v.pixelOffset));
    out->assign(head, head + kBmpFileHeaderSize);
    out->insert(out->end(), dib, dib + size);
    return kPictureOk;
}

int WritePictureFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Gives plain 0 or 1, not one of the kPicture codes the encoders return.
    return pbase::WriteFileAtomic(path, bytes.data(), bytes.size()) ? 0 : 1;
}

} // namespace ppaint
