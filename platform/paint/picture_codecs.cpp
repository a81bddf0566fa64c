// JPEG through libjpeg, TIFF through libtiff and GIF through Qt's reader,
// each into a packed DIB. The sizes a file claims are checked against the
// readers' limits before anything is allocated.
#include "platform/paint/paint_p.h"
#include "platform/paint/pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <tiffio.h>
}

namespace ppaint {

namespace {

// Entry i is the grey of level i, so a grey JPEG's samples serve as palette indices unchanged.
std::vector<uint32_t> GreyTable() {
    std::vector<uint32_t> t;
    for (int i = 0; i < 256; ++i)
        t.push_back(Rgb(i, i, i));
    return t;
}

// libjpeg hands its callbacks only the cinfo, whose err points at mgr. As the first member, mgr
// shares its address with the whole struct, so the handler can cast back and reach the jump
// buffer. A member placed before it would break that.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// error_exit must not return to libjpeg, and the library's own handler would end the process; the
// jump does neither.
extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(e->jump, 1);
}
extern "C" void JpegOutputMessage(j_common_ptr) {}

} // namespace

// libjpeg reports errors by a long jump back here; the only C++ object that
// lives across it is the caller's vector, reached through its pointer. A
// failure once every line is in (in the markers after the image) keeps the
// picture; one before leaves nothing.
int ReadJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>* dib) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegOutputMessage;
    // Changed after setjmp and read after the jump, which the language defines only for a volatile
    // local.
    volatile bool linesIn = false;
    // Armed before jpeg_create_decompress, since libjpeg can report errors from that call on.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (linesIn) return kPictureOk;
        dib->clear();
        return kPictureBadFormat;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return kPictureBadFormat;
    }
    if (!PictureSizeAccepted(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return kPictureTooLarge;
    }
    // libjpeg does not turn CMYK or YCCK into RGB, so both are taken as CMYK and mixed down in the
    // loop below. The choice must come before jpeg_start_decompress, which sets up the conversion
    // and output_components from it.
    bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    int w = int(cinfo.output_width), h = int(cinfo.output_height);
    int comps = cinfo.output_components;
    int32_t ppmX = 0, ppmY = 0;
    // A DIB counts pixels per metre. Unit 1 is per inch and unit 2 per centimetre: 72 per inch
    // gives 2834.64, cut to 2834, and 28 per centimetre gives 2800. Without a unit the densities
    // are only an aspect ratio, so both values stay 0.
    if (cinfo.density_unit == 1 && cinfo.X_density && cinfo.Y_density) {
        ppmX = int32_t(cinfo.X_density * 39.37);
        ppmY = int32_t(cinfo.Y_density * 39.37);
    } else if (cinfo.density_unit == 2 && cinfo.X_density && cinfo.Y_density) {
        ppmX = int32_t(cinfo.X_density * 100);
        ppmY = int32_t(cinfo.Y_density * 100);
    }
    *dib = MakeDib(w, h, grey ? 8 : 24, grey ? GreyTable() : std::vector<uint32_t>{}, ppmX, ppmY);
    DibView v;
    CheckDib(dib->data(), dib->size(), &v);
    uint8_t* px = dib->data() + v.pixelOffset;
    // Taken from libjpeg's own pool instead of a vector, because the long jump would skip a
    // destructor. Destroying cinfo releases it on success and failure alike.
    JSAMPLE* line = static_cast<JSAMPLE*>((*cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, size_t(w) * size_t(comps)));
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {line};
        jpeg_read_scanlines(&cinfo, rows, 1);
        uint8_t* row = px + size_t(h - 1 - y) * v.rowBytes;
        if (grey) {
            std::memcpy(row, line, size_t(w));
        } else if (cmyk) {
            // Adobe writes inverted CMYK; K scales the inverted inks.
            for (int x = 0; x < w; ++x) {
                // Samples 200, 100, 50 with K 128 give red 100, green 50 and blue 50 * 128 / 255 =
                // 25. The third sample lands first because a DIB pixel is stored blue, green, red.
                const JSAMPLE* s = line + x * 4;
                int k = s[3];
                row[x * 3] = uint8_t(s[2] * k / 255);
                row[x * 3 + 1] = uint8_t(s[1] * k / 255);
                row[x * 3 + 2] = uint8_t(s[0] * k / 255);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                row[x * 3] = line[x * 3 + 2];
                row[x * 3 + 1] = line[x * 3 + 1];
                row[x * 3 + 2] = line[x * 3];
            }
        }
    }
    linesIn = true;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return kPictureOk;
}

namespace {

// The caller's bytes as libtiff's file, borrowed and not copied. pos never passes size: TiffRead
// advances by at most what is left and TiffSeek refuses to go further, so size - pos cannot wrap.
struct TiffMemory {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t n) {
    TiffMemory* m = static_cast<TiffMemory*>(h);
    if (n < 0) return 0;
    size_t k = std::min(size_t(n), m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, k);
    m->pos += k;
    return tsize_t(k);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    TiffMemory* m = static_cast<TiffMemory*>(h);
    uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    // off is unsigned, so a step back works by wrapping: from 100, a step of -20 gives 80. A step
    // to before the start wraps to a huge value and is refused by the same test.
    uint64_t to = base + off;
    if (to > m->size) return toff_t(-1);
    m->pos = size_t(to);
    return to;
}
int TiffClose(thandle_t) {
    return 0;
}
toff_t TiffSize(thandle_t h) {
    return static_cast<TiffMemory*>(h)->size;
}
int TiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void TiffUnmap(thandle_t, tdata_t, toff_t) {}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

// Untiled bilevel rows are copied as they are into a 1-bit DIB; other accepted pictures become
// 24-bit. Once the file is open, failures go into result instead of returning, so that TIFFClose
// runs and a half-filled dib is emptied in one place.
int ReadTiff(const uint8_t* data, size_t size, std::vector<uint8_t>* dib, int* compression) {
    TiffMemory mem{data, size, 0};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffQuiet, nullptr);
    // Room for four bytes per accepted pixel plus 64 KB. A tag that claims more makes libtiff fail
    // instead of allocating it.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxPicturePixels) * 4 + 65536);
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &mem, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                  TiffSize, TiffMap, TiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) return kPictureBadFormat;
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
    uint16_t scheme = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &scheme);
    // Set before the size checks, so the caller learns the scheme even when the picture is then
    // refused.
    if (compression) *compression = scheme;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    int result = kPictureOk;
    if (w == 0 || h == 0) {
        result = kPictureBadFormat;
    } else if (!PictureSizeAccepted(w, h)) {
        result = kPictureTooLarge;
    }
    int32_t ppmX = 0, ppmY = 0;
    // Below 1e6, even the factor 100 keeps the result under 1e8, which fits an int32_t; a NaN
    // fails the comparisons. A missing or refused value leaves both resolutions 0.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) &&
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && xres > 0 && yres > 0 && xres < 1e6 &&
        yres < 1e6) {
        double f = unit == RESUNIT_CENTIMETER ? 100.0 : 39.37;
        ppmX = int32_t(xres * f);
        ppmY = int32_t(yres * f);
    }
    if (result == kPictureOk && bps == 1 && spp == 1 && !TIFFIsTiled(tif) &&
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)) {
        // Bilevel: the rows as they are, the palette as the file means it.
        std::vector<uint32_t> table = photometric == PHOTOMETRIC_MINISWHITE
                                          ? std::vector<uint32_t>{Rgb(255, 255, 255), Rgb(0, 0, 0)}
                                          : std::vector<uint32_t>{Rgb(0, 0, 0), Rgb(255, 255, 255)};
        *dib = MakeDib(int32_t(w), int32_t(h), 1, table, ppmX, ppmY);
        DibView v;
        CheckDib(dib->data(), dib->size(), &v);
        tmsize_t lineSize = TIFFScanlineSize(tif);
        // The copy below takes (w + 7) / 8 bytes from a buffer of lineSize bytes, so a shorter
        // line would be read past its end.
        if (lineSize <= 0 || size_t(lineSize) < (w + 7) / 8) {
            result = kPictureBadFormat;
        } else {
            std::vector<uint8_t> line(static_cast<size_t>(lineSize));
            uint8_t* px = dib->data() + v.pixelOffset;
            for (uint32_t y = 0; y < h && result == kPictureOk; ++y) {
                if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
                    result = kPictureBadFormat;
                    break;
                }
                uint8_t* row = px + size_t(h - 1 - y) * v.rowBytes;
                size_t n = (w + 7) / 8;
                std::memcpy(row, line.data(), n);
                // Clears the unused bits after the last pixel: w = 10 needs 2 bytes with 2 bits
                // used in the second, and 0xFF << 6 cut to a byte is the mask 0xC0.
                if (w & 7) row[n - 1] &= uint8_t(0xFF << (8 - (w & 7)));
            }
        }
    } else if (result == kPictureOk) {
        // Anything else through libtiff's RGBA reading, bottom row first as a
        // DIB stores it.
        std::vector<uint32_t> raster(size_t(w) * size_t(h));
        // The final 0 tells libtiff not to stop at the first decoding error.
        if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_BOTLEFT, 0)) {
            result = kPictureBadFormat;
        } else {
            *dib = MakeDib(int32_t(w), int32_t(h), 24, {}, ppmX, ppmY);
            DibView v;
            CheckDib(dib->data(), dib->size(), &v);
            uint8_t* px = dib->data() + v.pixelOffset;
            for (uint32_t y = 0; y < h; ++y) {
                uint8_t* row = px + size_t(y) * v.rowBytes;
                const uint32_t* s = raster.data() + size_t(y) * w;
                for (uint32_t x = 0; x < w; ++x) {
                    // Over white where the picture is transparent.
                    uint32_t p = s[x];
                    int a = int(TIFFGetA(p));
                    row[x * 3] = uint8_t((TIFFGetB(p) * a + 255 * (255 - a)) / 255);
                    row[x * 3 + 1] = uint8_t((TIFFGetG(p) * a + 255 * (255 - a)) / 255);
                    row[x * 3 + 2] = uint8_t((TIFFGetR(p) * a + 255 * (255 - a)) / 255);
                }
            }
        }
    }
    TIFFClose(tif);
    if (result != kPictureOk) dib->clear();
    return result;
}

int ReadGif(const uint8_t* data, size_t size, std::vector<uint8_t>* dib) {
    EnsureGuiApp();
    // The fixed start of a GIF is a 6-byte signature, then width and height, low byte first: 0x40,
    // 0x01 is 320. They are read here so that Qt never starts on an oversized picture.
    if (size < 10) return kPictureBadFormat;
    int64_t w = data[6] | (data[7] << 8), h = data[8] | (data[9] << 8);
    if (!PictureSizeAccepted(w, h)) return w && h ? kPictureTooLarge : kPictureBadFormat;
    // The array borrows data without copying, so the caller's bytes must stay in place until the
    // reader is done.
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
    QImage img = reader.read();
    if (img.isNull()) return kPictureBadFormat;
    // Tested again because this size comes from the decoder and need not match the header fields.
    if (!PictureSizeAccepted(img.width(), img.height())) return kPictureTooLarge;
    if (img.format() == QImage::Format_Indexed8) {
        std::vector<uint32_t> table;
        for (QRgb c : img.colorTable())
            table.push_back(qAlpha(c) < 128 ? Rgb(255, 255, 255) : FromQRgb(c));
        // A pixel byte can be any value up to 255, so the table is filled up with black to give
        // each one an entry.
        table.resize(256, 0);
        *dib = MakeDib(img.width(), img.height(), 8, table);
        DibView v;
        CheckDib(dib->data(), dib->size(), &v);
        uint8_t* px = dib->data() + v.pixelOffset;
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(px + size_t(img.height() - 1 - y) * v.rowBytes, img.constScanLine(y),
                        size_t(img.width()));
    } else {
        *dib = ImageToDib(img, 24, false, 0, 0);
    }
    return kPictureOk;
}

} // namespace ppaint
