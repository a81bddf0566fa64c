// The GIF and JPEG encoders: what they write reads back through the
// picture readers (giflib's output through our GIF reader, libjpeg's
// through our JPEG reader) at the picture's size and, for GIF, with the
// picture's colours.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/paint/dib.h"
#include "platform/paint/picture_writers.h"
#include "platform/paint/pictures.h"

using namespace ppaint;

namespace {

// A 24-bit DIB of w x h whose pixel (x, y) (top row 0) is colour(x, y),
// colours as 0x00BBGGRR.
template <class F> std::vector<uint8_t> Dib24(int w, int h, F colour) {
    std::vector<uint8_t> dib = MakeDib(w, h, 24, {});
    DibView v;
    EXPECT_EQ(CheckDib(dib.data(), dib.size(), &v), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p =
                dib.data() + v.pixelOffset + v.rowBytes * size_t(h - 1 - y) + 3 * size_t(x);
            const uint32_t c = colour(x, y);
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    return dib;
}

// The colour of (x, y) of a decoded DIB.
uint32_t At(const std::vector<uint8_t>& dib, int x, int y) {
    DibView v;
    if (CheckDib(dib.data(), dib.size(), &v) != 0) return 0xFFFFFFFF;
    const int h = std::abs(v.header.height);
    const uint8_t* row =
        dib.data() + v.pixelOffset + v.rowBytes * size_t(v.header.height < 0 ? y : h - 1 - y);
    if (v.header.bitCount == 8) {
        const uint8_t* e = dib.data() + kDibHeaderSize + 4 * size_t(row[x]);
        return uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    }
    const uint8_t* p = row + size_t(x) * size_t(v.header.bitCount / 8);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST(PictureWriters, GifKeepsAFewColoursExactly) {
    const auto colour = [](int x, int y) {
        return (x + y) % 3 == 0 ? 0x0000FFu : 0x336699u + uint32_t(x % 4);
    };
    const std::vector<uint8_t> dib = Dib24(37, 11, colour);
    std::vector<uint8_t> gif, back;
    ASSERT_EQ(EncodeGif(dib.data(), dib.size(), &gif), 0);
    ASSERT_GE(gif.size(), 6u);
    EXPECT_EQ(std::memcmp(gif.data(), "GIF89a", 6), 0);
    ASSERT_EQ(ReadPicture(gif.data(), gif.size(), PictureKind::Gif, &back), 0);
    DibView v;
    ASSERT_EQ(CheckDib(back.data(), back.size(), &v), 0);
    EXPECT_EQ(v.header.width, 37);
    EXPECT_EQ(std::abs(v.header.height), 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(At(back, x, y), colour(x, y)) << x << "," << y;
}

TEST(PictureWriters, GifOfManyColoursAndBadInput) {
    // 64 x 64 distinct colours go to the colour cube: each pixel near its own.
    const auto colour = [](int x, int y) {
        return uint32_t(x * 4) | uint32_t(y * 4) << 8 | 0x800000u;
    };
    const std::vector<uint8_t> dib = Dib24(64, 64, colour);
    std::vector<uint8_t> gif, back;
    ASSERT_EQ(EncodeGif(dib.data(), dib.size(), &gif, 0x800000), 0);
    ASSERT_EQ(ReadPicture(gif.data(), gif.size(), PictureKind::Gif, &back), 0);
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 7) {
            const uint32_t a = At(back, x, y), b = colour(x, y);
            for (int shift : {0, 8, 16})
                EXPECT_LE(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)), 26);
        }
    std::vector<uint8_t> cut(dib.begin(), dib.begin() + 60);
    EXPECT_EQ(EncodeGif(cut.data(), cut.size(), &gif), kPictureBadFormat);
    EXPECT_TRUE(gif.empty());
}

TEST(PictureWriters, JpegReadsBackAtItsSize) {
    const std::vector<uint8_t> dib =
        Dib24(40, 30, [](int x, int) { return x < 20 ? 0xFFFFFFu : 0u; });
    std::vector<uint8_t> jpeg, back;
    ASSERT_EQ(EncodeJpeg(dib.data(), dib.size(), 90, &jpeg), 0);
    ASSERT_EQ(ReadPicture(jpeg.data(), jpeg.size(), PictureKind::Jpeg, &back), 0);
    DibView v;
    ASSERT_EQ(CheckDib(back.data(), back.size(), &v), 0);
    EXPECT_EQ(v.header.width, 40);
    EXPECT_EQ(std::abs(v.header.height), 30);
    EXPECT_GT(At(back, 5, 5) & 0xFF, 0xE0u);
    EXPECT_LT(At(back, 35, 5) & 0xFF, 0x20u);
    EXPECT_EQ(EncodeJpeg(dib.data(), dib.size(), 0, &jpeg), kPictureBadFormat);
}

} // namespace
