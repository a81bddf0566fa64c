/*
 * Checks the sizing and trimming of packed bitmaps, the report fill settings read from an ini
 * file, and region geometry. The bitmaps are built by MakeDib and inspected by byte offset, with
 * the block pointer fetched again after TrimDib because that call takes its address and may
 * replace it. Brushes and regions are checked by painting into a bitmap selected into a memory
 * context and reading single pixels back. The previous object is selected again before the bitmap
 * is deleted, and the context is released last.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "paint_fixture.h"
#include "platform/base/codec.h"

namespace {

// A packed DIB in a sized heap block: header, table, zeroed rows.
void* MakeDib(MORVELL_UTIL& mu, int w, int h, int bits, uint32_t used, int tableEntries) {
    // Rows are padded to four bytes: 30 pixels of 1 bit take 4 bytes, and 3 pixels of 24 bits take
    // 12 rather than 9.
    size_t row = ((size_t(w) * bits + 31) / 32) * 4;
    size_t size = 40 + size_t(tableEntries) * 4 + row * size_t(h);
    void* block = nullptr;
    uint8_t* p = static_cast<uint8_t*>(mu.ShoAlloc(&block, int32_t(size)));
    // Header fields not stored below, such as the compression, must read as 0.
    std::memset(p, 0, size);
    pbase::StoreU32(p, 40);
    pbase::StoreI32(p + 4, w);
    pbase::StoreI32(p + 8, h);
    pbase::StoreU16(p + 12, 1);
    pbase::StoreU16(p + 14, uint16_t(bits));
    pbase::StoreU32(p + 32, used);
    return block;
}

} // namespace

TEST_F(PaintTest, UnpackDibInfoSizesTheColourTable) {
    void* d4 = MakeDib(mu, 4, 4, 4, 0, 16);
    int table = 0, head = 0;
    // A used count of 0 at 4 bits stands for the full 16 entries: 64 bytes, and 104 with the
    // 40-byte header.
    EXPECT_EQ(mu.UnpackDibInfo(d4, &table, &head, nullptr), 0);
    EXPECT_EQ(table, 64);
    EXPECT_EQ(head, 104);
    void* d24 = MakeDib(mu, 4, 4, 24, 0, 0);
    EXPECT_EQ(mu.UnpackDibInfo(d24, &table, &head, nullptr), 0);
    EXPECT_EQ(table, 0);
    // Only the header size is set. 12 is the size of the older core header, which is refused with
    // 3.
    uint8_t os2[40] = {12};
    EXPECT_EQ(mu.UnpackDibInfo(os2, &table, &head, nullptr), 3);
    mu.ShoFree(&d4);
    mu.ShoFree(&d24);
}

TEST_F(PaintTest, TrimDibCutsWhiteMargins) {
    // 1 bit, 32 x 4, entry 1 white; all white (bits set).
    void* d = MakeDib(mu, 32, 4, 1, 0, 2);
    uint8_t* p = static_cast<uint8_t*>(d);
    // Entry 1 starts at 40 + 4, and the rows follow the two entries at 48.
    p[44] = p[45] = p[46] = 255;
    std::memset(p + 48, 0xFF, 16);
    EXPECT_EQ(mu.TrimDib(&d), 1);
    p = static_cast<uint8_t*>(d);
    // Columns are cut in whole bytes, so an all-white bitmap shrinks to 8 x 1 and not to nothing:
    // 48 bytes and one 4-byte row.
    EXPECT_EQ(pbase::LoadI32(p + 4), 8);
    EXPECT_EQ(pbase::LoadI32(p + 8), 1);
    EXPECT_EQ(mu.ShoSize(d), 48 + 4);
    mu.ShoFree(&d);

    // One black pixel at column 17 of stored row 2: kept is byte 2 of row 2.
    d = MakeDib(mu, 30, 4, 1, 0, 2);
    p = static_cast<uint8_t*>(d);
    p[44] = p[45] = p[46] = 255;
    std::memset(p + 48, 0xFF, 16);
    // 0xBF clears the second-highest bit of byte 2, which is column 16 + 1.
    p[48 + 2 * 4 + 2] = 0xBF;
    // The bits past the width (30) in the last byte do not count.
    p[48 + 0 * 4 + 3] = 0xFC;
    // 0xFC clears only columns 30 and 31 of row 0. If they counted as black, that row and its last
    // byte would be kept too.
    EXPECT_EQ(mu.TrimDib(&d), 1);
    p = static_cast<uint8_t*>(d);
    EXPECT_EQ(pbase::LoadI32(p + 4), 8);
    EXPECT_EQ(pbase::LoadI32(p + 8), 1);
    EXPECT_EQ(p[48], 0xBF);
    mu.ShoFree(&d);

    void* d24 = MakeDib(mu, 3, 3, 24, 0, 0);
    int32_t before = mu.ShoSize(d24);
    // Zeroed 24-bit pixels are black, so there is no margin to cut; the call succeeds and the
    // bitmap keeps its size.
    EXPECT_EQ(mu.TrimDib(&d24), 1);
    EXPECT_EQ(mu.ShoSize(d24), before);
    EXPECT_EQ(pbase::LoadI32(static_cast<uint8_t*>(d24) + 4), 3);
    mu.ShoFree(&d24);
    void* none = nullptr;
    EXPECT_EQ(mu.TrimDib(&none), 0);
}

TEST_F(PaintTest, ReportFillsFromIniOrDefaults) {
    RPT_FILLS* f = nullptr;
    // A missing file is no failure: the record is filled with the defaults.
    ASSERT_EQ(Create(&mu, &f, "no-such-file.ini"), 1);
    EXPECT_EQ(f->fillFlags & 1, 1);
    EXPECT_EQ(f->colourFirst[0], 16777215u);
    EXPECT_EQ(f->colourFirst[1], 255u);
    EXPECT_EQ(f->colourSecond[0], 8421504u);
    EXPECT_EQ(f->colourSecond[15], 8388608u);
    EXPECT_EQ(f->patternFirst[0], 26);
    EXPECT_EQ(f->patternSecond[15], 22);
    mu.ShoFree(&f);

    // The process id in the name keeps test runs going on at the same time from sharing the file.
    std::string path = testing::TempDir() + "/fills_" + std::to_string(getpid()) + ".ini";
    FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(fp);
    std::fputs("[Other]\nFillCF=1,2,3\n[Report]\nFillCF = 255,65280\nFillGF=300, -1,x\n", fp);
    std::fclose(fp);
    ASSERT_EQ(Create(&mu, &f, path.c_str()), 1);
    // The value 255 and not 1 shows that the key under [Other] is passed over.
    EXPECT_EQ(f->colourFirst[0], 255u);
    EXPECT_EQ(f->colourFirst[1], 65280u);
    EXPECT_EQ(f->colourFirst[2], 0u);    // kept from the new record
    EXPECT_EQ(f->colourSecond[1], 128u); // key missing: the default
    // 300 - 256 = 44, and -1 wraps to 255 in the same way; the x, which is no number, gives 0.
    EXPECT_EQ(f->patternFirst[0], 44);   // 300 in one byte
    EXPECT_EQ(f->patternFirst[1], 255);
    EXPECT_EQ(f->patternFirst[2], 0);
    std::remove(path.c_str());

    // Fill brushes cycle 1 to 15; without colour they are black.
    f->colourFirst[1] = 0x123456;
    // Index 16 wraps round to 1, so the brush takes the colour just set in entry 1.
    HBRUSH b = f->GetFillBrush(1, 0, 16);
    HDC dc = nullptr;
    mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
    HBITMAP bmp = MvGdi_CreateBitmap(4, 4, 0);
    HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
    MvGdi_FillRect(dc, RECT{0, 0, 2, 2}, b);
    EXPECT_EQ(MvGdi_GetPixel(dc, 1, 1), 0x123456u);
    MvGdi_DeleteObject(b);
    b = f->GetFillBrush(0, 1, 5);
    MvGdi_FillRect(dc, RECT{0, 0, 2, 2}, b);
    EXPECT_EQ(MvGdi_GetPixel(dc, 1, 1), 0u);
    MvGdi_DeleteObject(b);
    MvGdi_SelectObject(dc, old);
    MvGdi_DeleteObject(bmp);
    mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    mu.ShoFree(&f);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, RegionsByTheWindingOrAlternateRuleJoinTestAndFill) {
    // A five-pointed star drawn in one stroke: its centre is inside by the
    // winding rule only.
    const POINT star[5] = {{50, 0}, {80, 95}, {2, 36}, {98, 36}, {20, 95}};
    // The outline goes round the centre twice in the same direction. The winding rule counts that
    // as inside, while the alternate rule takes an even number of crossings as outside.
    HRGN winding = MvGdi_CreatePolygonRgn(star, 5, kRgnWinding);
    HRGN alternate = MvGdi_CreatePolygonRgn(star, 5, kRgnAlternate);
    const RECT centre{48, 48, 52, 52};
    EXPECT_EQ(MvGdi_RectInRegion(winding, centre), 1);
    EXPECT_EQ(MvGdi_RectInRegion(alternate, centre), 0);
    EXPECT_EQ(MvGdi_RectInRegion(winding, RECT{0, 80, 5, 90}), 0);

    HRGN joined = MvGdi_CreateRectRgn(RECT{0, 0, 0, 0});
    RECT box{};
    EXPECT_EQ(MvGdi_GetRgnBox(joined, &box), 0);
    HRGN square = MvGdi_CreateRectRgn(RECT{200, 10, 210, 20});
    // The target is also the first source here and the second source in the next call, so a union
    // must not clear its target before reading both.
    EXPECT_EQ(MvGdi_UnionRgn(joined, joined, square), 1);
    EXPECT_EQ(MvGdi_UnionRgn(joined, winding, joined), 1);
    EXPECT_EQ(MvGdi_GetRgnBox(joined, &box), 1);
    // The star's tips are single points: the box holds the pixels inside.
    EXPECT_NEAR(box.left, 2, 2);
    EXPECT_NEAR(box.top, 0, 2);
    // The right edge comes from the square alone, as the star reaches only 98, so it can be exact.
    EXPECT_EQ(box.right, 210);
    EXPECT_NEAR(box.bottom, 95, 2);

    HDC dc = nullptr;
    mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
    HBITMAP bmp = MvGdi_CreateBitmap(220, 100, 0);
    HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
    HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, 0x123456, 0});
    EXPECT_EQ(MvGdi_FillRgn(dc, joined, b), 1);
    EXPECT_EQ(MvGdi_GetPixel(dc, 50, 50), 0x123456u);
    EXPECT_EQ(MvGdi_GetPixel(dc, 205, 15), 0x123456u);
    // This point lies in the gap between star and square: the fill must follow the region, not its
    // box.
    EXPECT_NE(MvGdi_GetPixel(dc, 150, 50), 0x123456u);
    // A region is never selected into a context.
    EXPECT_EQ(MvGdi_SelectObject(dc, joined), nullptr);
    MvGdi_DeleteObject(b);
    MvGdi_SelectObject(dc, old);
    MvGdi_DeleteObject(bmp);
    mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    for (HRGN r : {winding, alternate, joined, square})
        MvGdi_DeleteObject(r);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}
