#include <cstdio>
#include <string>
#include <unistd.h>

#include "../platform_paint/picture_files.h"
#include "paint_fixture.h"
#include "platform/base/files.h"

using namespace picture_files;

namespace {

// A file of the given bytes, open for reading.
struct TempFile {
    std::string path;
    pbase::File f;
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        static int n = 0;
        path = testing::TempDir() + "/pict_" + std::to_string(getpid()) + "_" + std::to_string(++n);
        FILE* fp = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
        f.Open(path, pbase::OpenMode::Read);
    }
    ~TempFile() {
        f.Close();
        std::remove(path.c_str());
    }
};

int32_t Width(void* dib) {
    return pbase::LoadI32(static_cast<uint8_t*>(dib) + 4);
}
int32_t Height(void* dib) {
    return pbase::LoadI32(static_cast<uint8_t*>(dib) + 8);
}

} // namespace

TEST_F(PaintTest, BitmapFilesAreReadAndTrimmed) {
    // 16 x 2, 1 bit, entry 1 white: all white but one black pixel at 9 of
    // the top row (stored second).
    std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
    std::vector<uint8_t> px = {0xFF, 0xFF, 0, 0, 0xFF, 0xBF, 0, 0};
    TempFile t(BmpFile(16, 2, 1, table, px));
    void* dib = nullptr;
    long sum = 0;
    ASSERT_EQ(mu.FileReadDib(&t.f, &dib, &sum), 0);
    EXPECT_EQ(Width(dib), 8);
    EXPECT_EQ(Height(dib), 1);
    EXPECT_EQ(static_cast<uint8_t*>(dib)[48], 0xBF);
    EXPECT_GT(sum, 0);
    mu.ShoFree(&dib);

    // 40 bytes after the file header; a pixel offset that does not match;
    // rows that are not in the file.
    std::vector<uint8_t> f = BmpFile(16, 2, 1, table, px);
    std::vector<uint8_t> shortFile(f.begin(), f.begin() + 54);
    TempFile a(shortFile);
    EXPECT_EQ(mu.FileReadDib(&a.f, &dib, nullptr), 3);
    std::vector<uint8_t> off = f;
    pbase::StoreU32(&off[10], 60);
    TempFile b(off);
    EXPECT_EQ(mu.FileReadDib(&b.f, &dib, nullptr), 3);
    std::vector<uint8_t> tall = f;
    pbase::StoreI32(&tall[22], 30000);
    TempFile c(tall);
    EXPECT_EQ(mu.FileReadDib(&c.f, &dib, nullptr), 3);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, PcxHeadersAreCheckedAndLinesDecoded) {
    for (auto [bpp, planes, bpl] :
         {std::tuple{1, 2, 2}, std::tuple{8, 1, 2}, std::tuple{1, 1, 401}}) {
        TempFile t(PcxHeader(16, 2, bpp, planes, bpl));
        mvPCX pcx;
        EXPECT_EQ(pcx.Start(&mu, &t.f), 3) << bpp << " " << planes << " " << bpl;
    }
    // 16 x 3: row 0 all white (0xFF 0xFF as one run), row 1 black at 0-7,
    // row 2 white; a 0 bit is black, and 0xFF itself is coded as a run.
    std::vector<uint8_t> f = PcxHeader(16, 3, 1, 1, 2);
    f.insert(f.end(), {0xC2, 0xFF, 0x00, 0xC1, 0xFF, 0xC2, 0xFF});
    TempFile t(f);
    mvPCX pcx;
    ASSERT_EQ(pcx.Start(&mu, &t.f), 0);
    void* dib = nullptr;
    ASSERT_EQ(pcx.FileRead(&dib), 0);
    EXPECT_EQ(Width(dib), 8);
    EXPECT_EQ(Height(dib), 1);
    EXPECT_EQ(static_cast<uint8_t*>(dib)[48], 0xFF); // black is entry 1
    mu.ShoFree(&dib);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, BilevelTiffIsCheckedAndDecoded) {
    TempFile bad8(TiffFile(8, 2, 0, {0xF0, 0x0F}, 8, 0, 8, 1));
    mvTIFF t8;
    EXPECT_EQ(t8.Start(&mu, &bad8.f), 3);
    TempFile bad5(TiffFile(8, 2, 0, {0xF0, 0x0F}, 8, 0, 1, 5));
    mvTIFF t5;
    EXPECT_EQ(t5.Start(&mu, &bad5.f), 3);
    std::vector<uint8_t> notTiff = {'X', 'X', 42, 0, 8, 0, 0, 0};
    TempFile bad(notTiff);
    mvTIFF tb;
    EXPECT_EQ(tb.Start(&mu, &bad.f), 3);

    // 16 x 2 black is one: only byte 1 of row 1 holds black.
    TempFile good(TiffFile(16, 2, 0, {0x00, 0x00, 0x00, 0x18}));
    mvTIFF tiff;
    ASSERT_EQ(tiff.Start(&mu, &good.f), 0);
    EXPECT_EQ(tiff.width, 16);
    EXPECT_EQ(tiff.strips, 1);
    void* dib = nullptr;
    ASSERT_EQ(tiff.FileRead(&dib), 0);
    EXPECT_EQ(Width(dib), 8);
    EXPECT_EQ(Height(dib), 1);
    EXPECT_EQ(static_cast<uint8_t*>(dib)[48], 0x18);
    mu.ShoFree(&dib);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}
