/*
 * Draws on small in-memory bitmaps and reads single pixels back, which covers shapes, raster
 * operations, clipping, text and DIB transfer without reference images. Pens, brushes, fonts,
 * modes and clips stay set on a context until replaced, so the order of calls inside a test
 * matters. The ink measurements count pixels that are not white and therefore rely on a fresh
 * bitmap being white. The PDF test goes through the same drawing interface but checks a file on
 * disk.
 */
#include "platform/paint/dib.h"
#include "platform/paint/paint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace ppaint;

namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);

// ASSERT_TRUE works only in functions returning void, so a failed creation is recorded with
// EXPECT_TRUE and the null pointer still goes back to the caller.
std::unique_ptr<DeviceContext> Bitmap(int w = 100, int h = 100, int dpi = 96) {
    auto dc = DeviceContext::CreateBitmap(w, h, dpi, dpi);
    EXPECT_TRUE(dc);
    return dc;
}

// Bounding box of the pixels that are not white.
Rect InkBox(const DeviceContext& dc) {
    // The box starts inside out, so the first ink pixel sets all four sides. A bitmap without ink
    // returns this starting value, with left at the width and right at 0.
    Rect b{dc.Width(), dc.Height(), 0, 0};
    for (int y = 0; y < dc.Height(); ++y)
        for (int x = 0; x < dc.Width(); ++x)
            if (dc.Pixel(x, y) != kWhite) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                // Right and bottom are exclusive, like the rectangles passed to the drawing calls:
                // a single ink pixel at (5, 7) gives {5, 7, 6, 8}.
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

} // namespace

TEST(PaintDevice, BitmapStartsWhiteAndKeepsItsResolution) {
    auto dc = Bitmap(40, 30, 150);
    EXPECT_EQ(dc->Width(), 40);
    EXPECT_EQ(dc->Height(), 30);
    EXPECT_EQ(dc->DpiX(), 150);
    EXPECT_EQ(dc->Kind(), DeviceKind::Bitmap);
    EXPECT_EQ(dc->Pixel(0, 0), kWhite);
    EXPECT_EQ(dc->Pixel(39, 29), kWhite);
    // A bitmap without area must give a null pointer, not an empty device.
    EXPECT_EQ(DeviceContext::CreateBitmap(0, 10, 96, 96), nullptr);
}

TEST(PaintDevice, FillRectExcludesRightAndBottomEdges) {
    auto dc = Bitmap();
    dc->FillRect(Rect{10, 20, 30, 40}, BrushSpec{kBrushSolid, Rgb(255, 0, 0), 0});
    // Columns 10 to 29 and rows 20 to 39 are painted; the probes take two opposite corners and
    // then the first pixel outside on the right, bottom and left.
    EXPECT_EQ(dc->Pixel(10, 20), Rgb(255, 0, 0));
    EXPECT_EQ(dc->Pixel(29, 39), Rgb(255, 0, 0));
    EXPECT_EQ(dc->Pixel(30, 39), kWhite);
    EXPECT_EQ(dc->Pixel(29, 40), kWhite);
    EXPECT_EQ(dc->Pixel(9, 20), kWhite);
}

TEST(PaintDevice, RectangleDrawsOutlineWithPenAndInsideWithBrush) {
    auto dc = Bitmap();
    dc->SetPen(PenSpec{kPenSolid, 1, Rgb(0, 0, 255)});
    dc->SetBrush(BrushSpec{kBrushSolid, Rgb(0, 255, 0), 0});
    dc->Rectangle(Rect{10, 10, 20, 20});
    EXPECT_EQ(dc->Pixel(10, 10), Rgb(0, 0, 255));
    EXPECT_EQ(dc->Pixel(19, 19), Rgb(0, 0, 255));
    EXPECT_EQ(dc->Pixel(15, 15), Rgb(0, 255, 0));
    EXPECT_EQ(dc->Pixel(20, 15), kWhite);
    // The one-pixel outline lies wholly inside the rectangle, so column 19 is the last one with
    // ink.
    EXPECT_EQ(InkBox(*dc).right, 20);

    // A null brush leaves the inside alone.
    dc->SetBrush(StockBrushSpec(kNullBrush));
    dc->Rectangle(Rect{40, 40, 60, 60});
    EXPECT_EQ(dc->Pixel(50, 50), kWhite);
    // The blue pen selected earlier still draws the outline, since only the brush was changed.
    EXPECT_EQ(dc->Pixel(40, 50), Rgb(0, 0, 255));
}

TEST(PaintDevice, EllipsePolygonPolylineAndArc) {
    auto dc = Bitmap();
    dc->SetPen(StockPenSpec(kBlackPen));
    dc->SetBrush(StockBrushSpec(kBlackBrush));
    dc->Ellipse(Rect{0, 0, 40, 40});
    EXPECT_EQ(dc->Pixel(20, 20), kBlack);
    EXPECT_EQ(dc->Pixel(1, 1), kWhite); // outside the curve

    // The slanted side runs along x + y = 100, so (55, 15) with sum 70 is inside and (85, 45) with
    // sum 130 is outside, though both are in the bounding box.
    Point tri[3] = {{50, 10}, {90, 10}, {50, 50}};
    dc->Polygon(tri, 3);
    EXPECT_EQ(dc->Pixel(55, 15), kBlack);
    EXPECT_EQ(dc->Pixel(85, 45), kWhite);

    // The path turns at the right edge and runs down column 99, where part of the wide pen falls
    // off the bitmap; the part on the bitmap must still be drawn.
    Point line[3] = {{0, 60}, {99, 60}, {99, 99}};
    dc->SetPen(PenSpec{kPenSolid, 3, Rgb(255, 0, 0)});
    dc->Polyline(line, 3);
    EXPECT_EQ(dc->Pixel(50, 60), Rgb(255, 0, 0));
    EXPECT_EQ(dc->Pixel(50, 61), Rgb(255, 0, 0)); // 3 pixels wide
    EXPECT_EQ(dc->Pixel(99, 80), Rgb(255, 0, 0));

    // Upper half of a circle: from the right point counter-clockwise to the left.
    auto arc = Bitmap();
    arc->SetPen(StockPenSpec(kBlackPen));
    // The circle has its centre near (50, 50) and a radius of about 40. Drawn in the wrong
    // direction, the ink would lie in the lower half and break both the top and the bottom check.
    arc->Arc(Rect{10, 10, 91, 91}, Point{90, 50}, Point{10, 50});
    Rect ink = InkBox(*arc);
    EXPECT_LE(ink.top, 11);
    EXPECT_LE(ink.bottom, 52);
    EXPECT_GE(ink.Width(), 78);
}

TEST(PaintDevice, DottedPenLeavesGaps) {
    auto dc = Bitmap();
    dc->SetPen(PenSpec{kPenDot, 1, kBlack});
    Point line[2] = {{0, 5}, {60, 5}};
    dc->Polyline(line, 2);
    int black = 0;
    for (int x = 0; x < 60; ++x)
        black += dc->Pixel(x, 5) == kBlack;
    // A solid line would give 60 black pixels and a missing one 0; the wide limits avoid fixing
    // the exact dot pattern.
    EXPECT_GT(black, 15);
    EXPECT_LT(black, 45);
}

TEST(PaintDevice, HatchedBrushShowsPatternOverBackground) {
    auto dc = Bitmap();
    dc->SetBkColour(Rgb(255, 255, 0));
    // Opaque mode fills the gaps between the hatch lines with the background colour. Without it
    // they would stay white, and black plus yellow would not add up to all 1024 pixels.
    dc->SetBkMode(BkMode::Opaque);
    dc->FillRect(Rect{0, 0, 32, 32}, BrushSpec{kBrushHatched, kBlack, kHatchCross});
    int black = 0, yellow = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            black += dc->Pixel(x, y) == kBlack;
            yellow += dc->Pixel(x, y) == Rgb(255, 255, 0);
        }
    EXPECT_GT(black, 32);
    EXPECT_GT(yellow, 32 * 16);
    EXPECT_EQ(black + yellow, 32 * 32);
}

TEST(PaintDevice, XorTwiceRestoresAndInvertFlips) {
    auto dc = Bitmap();
    dc->FillRect(Rect{0, 0, 50, 50}, BrushSpec{kBrushSolid, Rgb(10, 200, 30), 0});
    dc->SetRop(Rop::Xor);
    BrushSpec b{kBrushSolid, Rgb(255, 255, 255), 0};
    dc->FillRect(Rect{0, 0, 50, 50}, b);
    // Xor with white flips every bit of each channel: 10 becomes 245, 200 becomes 55 and 30
    // becomes 225. The second fill flips them back.
    EXPECT_EQ(dc->Pixel(5, 5), Rgb(245, 55, 225));
    dc->FillRect(Rect{0, 0, 50, 50}, b);
    EXPECT_EQ(dc->Pixel(5, 5), Rgb(10, 200, 30));
    dc->SetRop(Rop::Invert);
    dc->FillRect(Rect{0, 0, 10, 10}, b);
    EXPECT_EQ(dc->Pixel(5, 5), Rgb(245, 55, 225));
    // This pixel lies outside all the fills above and must be untouched.
    EXPECT_EQ(dc->Pixel(60, 60), kWhite);
}

TEST(PaintRegion, UnionIntersectionAndClipping) {
    Region a(Rect{0, 0, 10, 10});
    Region b(Rect{5, 5, 20, 20});
    Region u = a.United(b);
    EXPECT_TRUE(u.Contains({2, 2}));
    EXPECT_TRUE(u.Contains({19, 19}));
    // The point (15, 2) is inside the bounding box of the union but in neither rectangle, so it
    // tells a true region from its box.
    EXPECT_FALSE(u.Contains({15, 2}));
    EXPECT_EQ(u.BoundingBox().right, 20);
    Region i = a.Intersected(b);
    EXPECT_EQ(i.BoundingBox().left, 5);
    EXPECT_EQ(i.BoundingBox().right, 10);
    EXPECT_TRUE(a.Subtracted(a).IsEmpty());
    Region e = Region::Ellipse(Rect{0, 0, 20, 20});
    EXPECT_TRUE(e.Contains({10, 10}));
    EXPECT_FALSE(e.Contains({0, 0}));

    auto dc = Bitmap();
    dc->SetClipRegion(&u);
    EXPECT_EQ(dc->ClipBox().right, 20);
    // The fill covers the whole bitmap, so whatever stays white was held back by the clip.
    dc->FillRect(Rect{0, 0, 100, 100}, StockBrushSpec(kBlackBrush));
    EXPECT_EQ(dc->Pixel(2, 2), kBlack);
    EXPECT_EQ(dc->Pixel(15, 2), kWhite);
    EXPECT_EQ(dc->Pixel(30, 30), kWhite);
    // The old clip has to go first, because the next call narrows the current one: the rectangle
    // from 50 to 60 has nothing in common with u, and nothing would be drawn.
    dc->SetClipRegion(nullptr);
    dc->IntersectClipRect(Rect{50, 50, 60, 60});
    dc->FillRect(Rect{0, 0, 100, 100}, StockBrushSpec(kBlackBrush));
    EXPECT_EQ(dc->Pixel(55, 55), kBlack);
    EXPECT_EQ(dc->Pixel(61, 55), kWhite);
}

TEST(PaintText, TextLandsInItsCellWithGivenAdvances) {
    auto dc = Bitmap(300, 100);
    FontSpec f;
    f.face = "Arial";
    f.height = -40;
    dc->SetFont(f);
    dc->SetBkMode(BkMode::Transparent);
    TextMetricsPx m = dc->FontMetrics();
    // Liberation Sans: ascent 1854 and descent 434 of 2048 units.
    EXPECT_EQ(m.ascent, 36);
    // With 40 pixels to the em, 1854 * 40 / 2048 = 36.2 gives 36 and 434 * 40 / 2048 = 8.48 gives
    // 8.
    EXPECT_EQ(m.descent, 8);
    // These advances replace the font's own, so the letters start at 20, 70, 120 and 170. With
    // natural widths the ink would end near 136, which the check on the right edge would catch.
    int adv[4] = {50, 50, 50, 50};
    dc->TextOut(20, 10, "HHHH", 4, adv);
    Rect ink = InkBox(*dc);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 25);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + m.ascent + 1);
    // The last H starts 150 pixels in; an H is about 29 pixels wide.
    EXPECT_GE(ink.right, 20 + 150 + 20);
    EXPECT_LE(ink.right, 20 + 150 + 32);
    // The letters stand on the baseline: the ink ends at it.
    EXPECT_GE(ink.bottom, 10 + m.ascent - 1);
}

TEST(PaintText, TextAfterAnOpaqueFillStillLandsAtItsPoint) {
    auto dc = Bitmap(300, 100);
    FontSpec f;
    f.face = "Arial";
    f.height = -13;
    dc->SetFont(f);
    dc->SetBkMode(BkMode::Opaque);
    // White on white adds no ink, so the box below measures the text alone; a position left over
    // from the fill would show as text away from (200, 40).
    dc->FillRect(Rect{0, 0, 300, 100}, BrushSpec{0, Rgb(255, 255, 255), 0});
    dc->SetBkMode(BkMode::Transparent);
    dc->TextOut(200, 40, "HH", 2);
    Rect ink = InkBox(*dc);
    EXPECT_GE(ink.left, 200);
    EXPECT_GE(ink.top, 40);
}

TEST(PaintText, OpaqueBackgroundAndRotation) {
    auto dc = Bitmap(200, 200);
    FontSpec f;
    f.face = "Times New Roman";
    f.height = -30;
    dc->SetFont(f);
    dc->SetBkMode(BkMode::Opaque);
    dc->SetBkColour(Rgb(0, 255, 0));
    dc->SetTextColour(Rgb(255, 0, 0));
    dc->TextOut(10, 10, "Ab", 2);
    EXPECT_EQ(dc->Pixel(11, 11), Rgb(0, 255, 0)); // ground of the cell

    // Rotated by 90 degrees the text reads upwards from the start point.
    auto up = Bitmap(200, 200);
    // Escapement counts tenths of a degree, counter-clockwise.
    f.escapement = 900;
    up->SetFont(f);
    up->SetBkMode(BkMode::Transparent);
    up->TextOut(50, 150, "Rotated", 7);
    Rect ink = InkBox(*up);
    EXPECT_GT(ink.Height(), ink.Width() * 2);
    // The start point is the lower left corner of the turned text: it runs up from y = 150, and
    // its cell extends to the right of x = 50. Each limit leaves one pixel of slack.
    EXPECT_LE(ink.bottom, 151);
    EXPECT_GE(ink.left, 49);
}

TEST(PaintDib, StretchesOneBitDibWithMask) {
    // 2 x 2 pixels, 1 bit: table black, white; bottom row first:
    // bottom row black then white, top row white then black.
    std::vector<uint8_t> dib = MakeDib(2, 2, 1, {Rgb(0, 0, 0), Rgb(255, 255, 255)});
    // The pixels begin at 48, after a 40-byte header and two table entries of 4 bytes. Each row is
    // padded to 4 bytes, and the leftmost pixel is the highest bit.
    dib[48] = 0x40;     // bottom row: pixel 0 = 0 (black), pixel 1 = 1 (white)
    dib[48 + 4] = 0x80; // top row: white, black
    ASSERT_EQ(dib.size(), 56u);

    auto dc = Bitmap(40, 40);
    dc->FillRect(Rect{0, 0, 40, 40}, BrushSpec{kBrushSolid, Rgb(255, 0, 0), 0});
    EXPECT_EQ(
        dc->StretchDib(Rect{0, 0, 20, 20}, Rect{0, 0, 2, 2}, dib.data(), dib.size(), Rop::And), 0);
    // Each source pixel covers 10 x 10 target pixels, so (2, 2) falls in the white top left one;
    // And with white leaves the red as it was.
    EXPECT_EQ(dc->Pixel(2, 2), Rgb(255, 0, 0)); // white keeps the ground
    EXPECT_EQ(dc->Pixel(15, 2), kBlack);        // black blackens
    EXPECT_EQ(dc->Pixel(2, 15), kBlack);
    EXPECT_EQ(dc->Pixel(15, 15), Rgb(255, 0, 0));
    EXPECT_EQ(dc->Pixel(25, 25), Rgb(255, 0, 0)); // outside the target

    // A damaged DIB is refused.
    EXPECT_EQ(dc->StretchDib(Rect{0, 0, 20, 20}, Rect{0, 0, 2, 2}, dib.data(), 50, Rop::Copy), 3);
}

TEST(PaintDib, ShrinkingLineArtKeepsBlackPixels) {
    // 8 x 8 white 8-bit picture with one black pixel, drawn at 2 x 2.
    std::vector<uint32_t> grey;
    // With this table a pixel's index is also its grey level, so 255 is white and 0 is black.
    for (int i = 0; i < 256; ++i)
        grey.push_back(Rgb(i, i, i));
    std::vector<uint8_t> dib = MakeDib(8, 8, 8, grey);
    DibView v;
    // The view filled in here supplies the pixel offset and row length that the next lines use to
    // address pixels.
    ASSERT_EQ(CheckDib(dib.data(), dib.size(), &v), 0);
    std::fill(dib.begin() + long(v.pixelOffset), dib.end(), 255);
    // Rows are stored bottom first, so the eighth stored row, index 7, is the top one.
    dib[v.pixelOffset + 7 * v.rowBytes + 1] = 0; // top row, pixel 1
    auto dc = Bitmap(10, 10);
    dc->StretchDib(Rect{0, 0, 2, 2}, Rect{0, 0, 8, 8}, dib.data(), dib.size(), Rop::Copy);
    // Each target pixel stands for 4 x 4 source pixels. The lone black one must win outright;
    // averaging would leave a light grey.
    EXPECT_EQ(dc->Pixel(0, 0), kBlack);
    EXPECT_EQ(dc->Pixel(1, 1), kWhite);
}

TEST(PaintDib, BitmapAsPackedDibFollowsTheLayout) {
    auto dc = Bitmap(10, 3, 150);
    dc->FillRect(Rect{0, 0, 1, 1}, StockBrushSpec(kBlackBrush)); // top-left pixel
    std::vector<uint8_t> out;
    ASSERT_EQ(dc->ToPackedDib(1, false, &out), 0);
    // Ten pixels at one bit take 2 bytes, padded to 4 for each of the three rows.
    ASSERT_EQ(out.size(), 40u + 8u + 3u * 4u);
    DibHeader h;
    ReadDibHeader(out.data(), &h);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 10);
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(h.bitCount, 1);
    EXPECT_EQ(h.imageSize, 12u);
    // 150 dpi is 150 / 0.0254 = 5905.5 pixels per metre, cut to a whole number.
    EXPECT_EQ(h.xPelsPerMeter, 5905);
    // Table: black, white.
    EXPECT_EQ(out[40], 0);
    EXPECT_EQ(out[44], 255);
    // Top row is stored last: first pixel black, the other nine white, bits
    // past the width clear.
    EXPECT_EQ(out[48 + 8], 0x7F);
    // The 0x7F before this is a 0 followed by seven ones, for pixels 0 to 7; 0xC0 holds pixels 8
    // and 9 and six clear bits.
    EXPECT_EQ(out[48 + 9], 0xC0);
    EXPECT_EQ(out[48], 0xFF);

    // 4 bits, run-length coded: draws back the same.
    dc->FillRect(Rect{5, 0, 10, 3}, BrushSpec{kBrushSolid, Rgb(255, 0, 0), 0});
    // The picture now has three colours, black, white and red, which fit the 16 entries of a 4-bit
    // table, so the comparison can ask for exact equality.
    ASSERT_EQ(dc->ToPackedDib(4, true, &out), 0);
    ReadDibHeader(out.data(), &h);
    EXPECT_EQ(h.compression, kBiRle4);
    auto back = Bitmap(10, 3);
    ASSERT_EQ(
        back->StretchDib(Rect{0, 0, 10, 3}, Rect{0, 0, 10, 3}, out.data(), out.size(), Rop::Copy),
        0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(back->Pixel(x, y), dc->Pixel(x, y)) << x << "," << y;
}

TEST(PaintDib, MonoBitmapBlitsAsBlackAndWhite) {
    auto mono = DeviceContext::CreateBitmap(4, 4, 96, 96, true);
    mono->FillRect(Rect{0, 0, 2, 4}, BrushSpec{kBrushSolid, Rgb(50, 50, 50), 0});
    mono->FillRect(Rect{2, 0, 4, 4}, BrushSpec{kBrushSolid, Rgb(200, 200, 200), 0});
    auto dc = Bitmap(8, 8);
    dc->FillRect(Rect{0, 0, 8, 8}, BrushSpec{kBrushSolid, Rgb(0, 0, 255), 0});
    // The mono bitmap has turned the dark grey 50 into black and the light grey 200 into white.
    // And then makes the left half black and keeps the blue on the right.
    dc->StretchBlt(Rect{0, 0, 4, 4}, *mono, Rect{0, 0, 4, 4}, Rop::And);
    EXPECT_EQ(dc->Pixel(0, 0), kBlack);
    EXPECT_EQ(dc->Pixel(3, 0), Rgb(0, 0, 255));
}

TEST(PaintDevice, PdfPagesAreWritten) {
    // The process id keeps test runs going on at the same time from sharing one file.
    std::string path = testing::TempDir() + "/paint_test_" + std::to_string(getpid()) + ".pdf";
    {
        // The page size is in 1440ths of an inch: 12240 * 300 / 1440 = 2550 pixels. The inner
        // block destroys the context before the file is read back.
        auto pdf = DeviceContext::CreatePdf(path, 12240, 15840, 300);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->Kind(), DeviceKind::Pdf);
        EXPECT_NEAR(pdf->Width(), 2550, 2);
        FontSpec f;
        f.face = "Arial";
        f.height = -50;
        pdf->SetFont(f);
        pdf->TextOut(100, 100, "Page one", 8);
        EXPECT_EQ(pdf->NewPage(), 0);
        pdf->Rectangle(Rect{100, 100, 500, 500});
        EXPECT_EQ(pdf->Finish(), 0);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // The fifth byte stays zero and ends the string after the four bytes read.
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(head), "%PDF");
    std::remove(path.c_str());
}
