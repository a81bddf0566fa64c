#include "platform/base/codec.h"
#include "platform/paint/dib.h"
#include "platform/paint/paint.h"
#include "platform/paint/pictures.h"
#include "picture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace ppaint;
using namespace picture_files;

namespace {

// Pixel (x, y) of a packed DIB as 0x00BBGGRR; y = 0 is the top row.
uint32_t DibPixel(const std::vector<uint8_t>& dib, int x, int y) {
    DibView v;
    if (CheckDib(dib.data(), dib.size(), &v) != 0) return 0xFFFFFFFF;
    int h = v.header.height;
    const uint8_t* row = dib.data() + v.pixelOffset + size_t(h - 1 - y) * v.rowBytes;
    auto entry = [&](int i) {
        const uint8_t* e = dib.data() + 40 + i * 4;
        return Rgb(e[2], e[1], e[0]);
    };
    switch (v.header.bitCount) {
    case 1:
        return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        return entry((x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
    case 8:
        return entry(row[x]);
    case 24:
        return Rgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    return 0xFFFFFFFF;
}

std::vector<uint8_t> TgaHeader(int type, int w, int h, int bits, int desc) {
    std::vector<uint8_t> f(18, 0);
    f[2] = uint8_t(type);
    pbase::StoreU16(&f[12], uint16_t(w));
    pbase::StoreU16(&f[14], uint16_t(h));
    f[16] = uint8_t(bits);
    f[17] = uint8_t(desc);
    return f;
}

int Read(const std::vector<uint8_t>& f, PictureKind kind, std::vector<uint8_t>* dib) {
    return ReadPicture(f.data(), f.size(), kind, dib);
}

} // namespace

TEST(PaintPictures, BitmapFilesBecomePackedDibs) {
    // 3 x 2, 1 bit, table black/white; rows bottom first, padded to 4 bytes.
    std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
    std::vector<uint8_t> px = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
    std::vector<uint8_t> f = BmpFile(3, 2, 1, table, px);
    EXPECT_EQ(SniffPicture(f.data(), f.size()), PictureKind::Bmp);
    std::vector<uint8_t> dib;
    ASSERT_EQ(Read(f, PictureKind::Bmp, &dib), 0);
    ASSERT_EQ(dib.size(), 40u + 8 + 8);
    EXPECT_EQ(DibPixel(dib, 0, 1), Rgb(255, 255, 255)); // bottom row 101
    EXPECT_EQ(DibPixel(dib, 1, 1), Rgb(0, 0, 0));
    EXPECT_EQ(DibPixel(dib, 1, 0), Rgb(255, 255, 255)); // top row 010

    // 24 bits stored top row first (negative height) comes out bottom-up;
    // a V5 header becomes a 40-byte one.
    std::vector<uint8_t> px24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> g = BmpFile(2, -2, 24, {}, px24, 124);
    ASSERT_EQ(Read(g, PictureKind::Bmp, &dib), 0);
    DibHeader h;
    ReadDibHeader(dib.data(), &h);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(DibPixel(dib, 1, 0), Rgb(0, 255, 0));
    EXPECT_EQ(DibPixel(dib, 0, 1), Rgb(0, 0, 255));
}

TEST(PaintPictures, HostileBitmapFilesAreRefused) {
    std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
    std::vector<uint8_t> px = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
    std::vector<uint8_t> good = BmpFile(3, 2, 1, table, px);
    std::vector<uint8_t> dib;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes;
    } cases[] = {
        {"huge width", 18, 0x7FFFFFFF, 4},
        {"negative width", 18, 0xFFFFFFFE, 4},
        {"rows beyond the file", 22, 1000, 4},
        {"pixel offset past the end", 10, 0xFFFFFF00, 4},
        {"pixel offset inside the header", 10, 20, 4},
        {"odd header size", 14, 64, 4},
        {"huge header size", 14, 0xFFFFFFF0, 4},
        {"colour count past the table", 46, 0x10000000, 4},
        {"depth of 7 bits", 28, 7, 2},
        {"unknown compression", 30, 9, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = good;
        if (c.bytes == 4)
            pbase::StoreU32(&f[c.at], c.value);
        else
            pbase::StoreU16(&f[c.at], uint16_t(c.value));
        EXPECT_NE(Read(f, PictureKind::Bmp, &dib), 0) << c.what;
        EXPECT_TRUE(dib.empty()) << c.what;
    }
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_NE(Read(cut, PictureKind::Bmp, &dib), 0) << n;
    }
}

TEST(PaintPictures, PcxRunLengthDecoding) {
    // 16 x 2, 1 bit: row 0 = 0xFF 0x00 as a run of two 0xFF... no: a run of
    // one 0xFF (0xC1 0xFF) and a literal 0x00; row 1 = a run of 2 x 0x0F.
    std::vector<uint8_t> f = PcxHeader(16, 2, 1, 1, 2);
    f.insert(f.end(), {0xC1, 0xFF, 0x00, 0xC2, 0x0F});
    EXPECT_EQ(SniffPicture(f.data(), f.size()), PictureKind::Pcx);
    std::vector<uint8_t> dib;
    ASSERT_EQ(Read(f, PictureKind::Pcx, &dib), 0);
    DibHeader h;
    ReadDibHeader(dib.data(), &h);
    EXPECT_EQ(h.width, 16);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.xPelsPerMeter, 11811);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(DibPixel(dib, 8, 0), Rgb(0, 0, 0));
    EXPECT_EQ(DibPixel(dib, 3, 1), Rgb(0, 0, 0));
    EXPECT_EQ(DibPixel(dib, 4, 1), Rgb(255, 255, 255));

    // 24 bits in three planes.
    std::vector<uint8_t> c = PcxHeader(1, 1, 8, 3, 2);
    c.insert(c.end(), {10, 0, 20, 0, 30, 0});
    ASSERT_EQ(Read(c, PictureKind::Pcx, &dib), 0);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(10, 20, 30));
}

TEST(PaintPictures, HostilePcxFilesAreRefused) {
    std::vector<uint8_t> dib;
    std::vector<uint8_t> f = PcxHeader(16, 2, 1, 1, 2);
    pbase::StoreU16(&f[4], 100); // xmin past xmax
    EXPECT_EQ(Read(f, PictureKind::Pcx, &dib), kPictureBadFormat);
    f = PcxHeader(16, 2, 1, 1, 1); // lines shorter than the width
    EXPECT_EQ(Read(f, PictureKind::Pcx, &dib), kPictureBadFormat);
    f = PcxHeader(65535, 65535, 8, 3, 65535);
    EXPECT_EQ(Read(f, PictureKind::Pcx, &dib), kPictureTooLarge);
    f = PcxHeader(16, 2, 2, 2, 4); // two bits in two planes
    EXPECT_EQ(Read(f, PictureKind::Pcx, &dib), kPictureBadFormat);
    f = PcxHeader(4, 4, 8, 1, 4); // 8 bits without its palette
    f.insert(f.end(), 20, 0xC1);
    EXPECT_EQ(Read(f, PictureKind::Pcx, &dib), kPictureBadFormat);
    // A file that ends in the middle of a run still decodes what is there.
    f = PcxHeader(16, 4, 1, 1, 2);
    f.insert(f.end(), {0xFF});
    EXPECT_EQ(Read(f, PictureKind::Pcx, &dib), 0);
    // A header asking for thousands of wide four-plane lines over a few
    // bytes of data: decoding stops where the data does, the rest is clear.
    static const char kLongHeader[] =
        "0a050101000000000f0071742e636f72652e6c696272617279000000000000000000000200000040044004"
        "404240000000ffffff44404040400d000000ffffffff0102ffffffffffffffffffffffffffff0000000000"
        "0000000000000000004e30355f5f637878616269763131375f5f636c6173735f747970655f696e666f4500"
        "0000000000000000000000000000000000000000000000000000c1ff00c20f";
    f.clear();
    for (size_t i = 0; kLongHeader[i] && kLongHeader[i + 1]; i += 2)
        f.push_back(uint8_t(std::stoi(std::string(kLongHeader + i, 2), nullptr, 16)));
    ASSERT_EQ(Read(f, PictureKind::Pcx, &dib), 0);
    DibHeader lh;
    ReadDibHeader(dib.data(), &lh);
    EXPECT_GT(lh.height, 1000);
    EXPECT_EQ(DibPixel(dib, 0, lh.height - 1), DibPixel(dib, 0, lh.height - 2));
    std::vector<uint8_t> shortHeader(100, 0x0A);
    EXPECT_NE(Read(shortHeader, PictureKind::Pcx, &dib), 0);
}

TEST(PaintPictures, TargaUncompressedAndRunLength) {
    // 2 x 2 true colour, bottom row first: blue, green / red, white.
    std::vector<uint8_t> f = TgaHeader(2, 2, 2, 24, 0);
    f.insert(f.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    std::vector<uint8_t> dib;
    ASSERT_EQ(Read(f, PictureKind::Targa, &dib), 0);
    EXPECT_EQ(DibPixel(dib, 0, 1), Rgb(0, 0, 255));
    EXPECT_EQ(DibPixel(dib, 1, 1), Rgb(0, 255, 0));
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(DibPixel(dib, 1, 0), Rgb(255, 255, 255));

    // Run-length grey, top row first: a run of 3 x 40 and one raw 200.
    std::vector<uint8_t> g = TgaHeader(11, 2, 2, 8, 0x20);
    g.insert(g.end(), {0x82, 40, 0x00, 200});
    ASSERT_EQ(Read(g, PictureKind::Targa, &dib), 0);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(40, 40, 40));
    EXPECT_EQ(DibPixel(dib, 0, 1), Rgb(40, 40, 40));
    EXPECT_EQ(DibPixel(dib, 1, 1), Rgb(200, 200, 200));

    // Hostile: runs past the data, a colour map past the end, no size.
    std::vector<uint8_t> h = TgaHeader(10, 100, 100, 24, 0);
    h.insert(h.end(), {0xFF, 1, 2, 3});
    EXPECT_EQ(Read(h, PictureKind::Targa, &dib), kPictureBadFormat);
    std::vector<uint8_t> m = TgaHeader(1, 2, 2, 8, 0);
    m[1] = 1;
    pbase::StoreU16(&m[5], 60000);
    m[7] = 24;
    EXPECT_EQ(Read(m, PictureKind::Targa, &dib), kPictureBadFormat);
    EXPECT_EQ(Read(TgaHeader(2, 0, 5, 24, 0), PictureKind::Targa, &dib), kPictureBadFormat);
    EXPECT_TRUE(dib.empty());
}

TEST(PaintPictures, JpegThroughLibjpeg) {
    std::vector<uint8_t> f = JpegFile(32, 16);
    EXPECT_EQ(SniffPicture(f.data(), f.size()), PictureKind::Jpeg);
    std::vector<uint8_t> dib;
    ASSERT_EQ(Read(f, PictureKind::Jpeg, &dib), 0);
    DibHeader h;
    ReadDibHeader(dib.data(), &h);
    EXPECT_EQ(h.width, 32);
    EXPECT_EQ(h.height, 16);
    EXPECT_EQ(h.bitCount, 24);
    uint32_t left = DibPixel(dib, 4, 8), right = DibPixel(dib, 28, 8);
    EXPECT_GT(RedOf(left), 200);
    EXPECT_LT(BlueOf(left), 60);
    EXPECT_GT(BlueOf(right), 200);

    // Cut short, damaged in the middle, or claiming a vast size.
    std::vector<uint8_t> cut(f.begin(), f.begin() + 40);
    EXPECT_NE(Read(cut, PictureKind::Jpeg, &dib), 0);
    EXPECT_TRUE(dib.empty());
    std::vector<uint8_t> junk(f.begin(), f.begin() + 4);
    junk.resize(400, 0x55);
    EXPECT_NE(Read(junk, PictureKind::Jpeg, &dib), 0);
    std::vector<uint8_t> vast = f;
    for (size_t i = 0; i + 8 < vast.size(); ++i)
        if (vast[i] == 0xFF && vast[i + 1] == 0xC0) {
            vast[i + 5] = vast[i + 7] = 0x75; // 30000 x 30000, big-endian
            vast[i + 6] = vast[i + 8] = 0x30;
            break;
        }
    EXPECT_EQ(Read(vast, PictureKind::Jpeg, &dib), kPictureTooLarge);

    // A second scan header where the end marker belongs: libjpeg fails in
    // the markers after the last line, and the picture is kept whole.
    std::vector<uint8_t> extra(f.begin(), f.end() - 2);
    for (size_t i = 2; i + 4 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == 0xDA) {
            const size_t len = size_t(f[i + 2]) << 8 | f[i + 3];
            extra.insert(extra.end(), f.begin() + long(i), f.begin() + long(i + 2 + len));
            break;
        }
    extra.insert(extra.end(), {0xFF, 0xD9});
    ASSERT_EQ(Read(extra, PictureKind::Jpeg, &dib), 0);
    ASSERT_GE(dib.size(), 40u);
    ReadDibHeader(dib.data(), &h);
    EXPECT_EQ(h.width, 32);
    EXPECT_EQ(h.height, 16);
    EXPECT_GT(RedOf(DibPixel(dib, 4, 15)), 200);
    EXPECT_GT(BlueOf(DibPixel(dib, 28, 15)), 200);
}

TEST(PaintPictures, BilevelTiffThroughLibtiff) {
    // 8 x 2, black is one (photometric 0): row 0 = 0xF0, row 1 = 0x0F.
    std::vector<uint8_t> f = TiffFile(8, 2, 0, {0xF0, 0x0F});
    EXPECT_EQ(SniffPicture(f.data(), f.size()), PictureKind::Tiff);
    std::vector<uint8_t> dib;
    ASSERT_EQ(Read(f, PictureKind::Tiff, &dib), 0);
    DibHeader h;
    ReadDibHeader(dib.data(), &h);
    EXPECT_EQ(h.bitCount, 1);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(DibPixel(dib, 7, 0), Rgb(255, 255, 255));
    EXPECT_EQ(DibPixel(dib, 0, 1), Rgb(255, 255, 255));
    EXPECT_EQ(DibPixel(dib, 7, 1), Rgb(0, 0, 0));

    // Hostile: strip beyond the file, vast size, cut short.
    EXPECT_NE(Read(TiffFile(8, 2, 0, {0xF0, 0x0F}, 100000), PictureKind::Tiff, &dib), 0);
    EXPECT_EQ(Read(TiffFile(100000, 100000, 0, {0}), PictureKind::Tiff, &dib), kPictureTooLarge);
    std::vector<uint8_t> cut(f.begin(), f.begin() + 12);
    EXPECT_NE(Read(cut, PictureKind::Tiff, &dib), 0);
    EXPECT_TRUE(dib.empty());
}

TEST(PaintPictures, GifAndFiles) {
    // A 1 x 1 GIF87a: one global colour (red), one image, LZW min code 2.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 1, 0,    1,    0, 0x80, 0,
                                0,   255, 0,   0,   0,   0,   0, ',',  0,    0, 0,    0,
                                1,   0,   1,   0,   0,   2,   2, 0x44, 0x01, 0, ';'};
    std::vector<uint8_t> dib;
    ASSERT_EQ(Read(gif, PictureKind::Gif, &dib), 0);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(255, 0, 0));
    std::vector<uint8_t> vast = gif;
    vast[6] = vast[7] = vast[8] = vast[9] = 0xFF;
    EXPECT_NE(Read(vast, PictureKind::Gif, &dib), 0);

    std::string path = testing::TempDir() + "/pictures_test.tga";
    std::vector<uint8_t> tga = TgaHeader(3, 1, 1, 8, 0);
    tga.push_back(77);
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(fp);
    std::fwrite(tga.data(), 1, tga.size(), fp);
    std::fclose(fp);
    ASSERT_EQ(ReadPictureFile(path, &dib), 0);
    EXPECT_EQ(DibPixel(dib, 0, 0), Rgb(77, 77, 77));
    std::remove(path.c_str());
    EXPECT_EQ(ReadPictureFile(path, &dib), kPictureNoFile);
}
