// Legend columns, line colours and point markers, and the fill helpers.
#include <gtest/gtest.h>

#include "report_render/legend.h"
#include "rr_fixture.h"

namespace {

// These tests draw through Shot into a 96 dpi picture and then read single pixels or boxes of it,
// so each expected position is given in the twips used for drawing.
class LegendTest : public RenderReportTest {
protected:
    // Colour of the picture at a point in twips (96 dpi: 15 twips a pixel).
    static uint32_t At(const PAGE_PICTURE& pic, int x, int y) {
        // The division by 15 comes before the multiplication by the width, so y is cut down to a
        // whole row first: 2250, 2250 reads row 150, column 150. Nothing checks the range; the
        // point must lie inside the picture.
        return pic.pixels[size_t(y / 15 * pic.width + x / 15)];
    }
    static bool AnyDark(const PAGE_PICTURE& pic, int l, int t, int r, int b) {
        // Both ends count, so 3900 to 4100 covers columns 260 to 273. Anything but pure white is
        // dark, even a faint edge.
        for (int y = t / 15; y <= b / 15; ++y)
            for (int x = l / 15; x <= r / 15; ++x)
                if (pic.pixels[size_t(y * pic.width + x)] != 0xFFFFFF) return true;
        return false;
    }
};

TEST_F(LegendTest, ColumnsByTheWidestFirstLine) {
    // A width exactly at the limit still fits: 1280 gives three columns, 780 four, and one twip
    // more costs a column. For two columns the limit is 3000 - 720 = 2280, so 2281 leaves one.
    // Five entries in three columns fill two rows, hence 2p = 720, plus 600 if there is a title.
    const int e = 240, p = 360, t = 600;
    // (5760 + e) / 3 - 3e = 1280 and / 4: 780.
    struct Case {
        int width, entries, widest;
        bool multi;
        int multiHeight, title, columns, height;
    } cases[] = {
        {5760, 5, 1000, false, 0, t, 3, t + 2 * p},
        {5760, 6, 1280, false, 0, 0, 3, 2 * p},
        {5760, 5, 781, false, 0, 0, 3, 2 * p},
        {5760, 5, 780, false, 0, 0, 4, 2 * p},
        {5760, 5, 2281, false, 0, 0, 1, 5 * p}, // wider than two columns allow
        {5760, 5, 100, true, 1800, t, 1, t + 1800},
        {5760, 0, 0, false, 0, t, 0, t}, // a title alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " widest " << c.widest);
        const LEGEND_FIT f =
            Legend_FitColumns(c.width, e, c.entries, c.widest, c.multi, c.multiHeight, c.title);
        // Without entries the column count is left unchecked; only the height, the title's 600,
        // matters.
        if (c.entries) EXPECT_EQ(f.columns, c.columns);
        EXPECT_EQ(f.height, c.height);
    }
}

TEST_F(LegendTest, LineColoursAndABlackPenWithoutColour) {
    const COLORREF want[7] = {0x000000, 0xFF00FF, 0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000, 0};
    for (int colour = 1; colour >= 0; --colour) {
        const PAGE_PICTURE pic = Shot(1, [&](PRINTPAINT* pp) {
            pp->colour = colour;
            for (int n = 1; n <= 7; ++n) {
                // A failed ASSERT in here leaves only the lambda, not the test, which then goes on
                // to the checks after Shot.
                HPEN pen = Legend_LinePen(pp, n);
                ASSERT_NE(pen, nullptr);
                pp->UsePen(pen);
                // Line n lies at 1500 + 300n, 20 pixels below the one before, and is sampled at x
                // 3000, its middle.
                POINT line[2] = {{1500, 1500 + n * 300}, {4500, 1500 + n * 300}};
                pp->Polyline(line, 2, 0);
                // Another pen goes into use before this one is deleted, because GDI must not
                // delete a pen that is still selected.
                pp->UseHalfPtPen();
                MvGdi_DeleteObject(pen);
            }
        });
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        for (int n = 1; n <= 7; ++n) {
            // With colour 0 black is expected for each n. With colour 1, n = 4 wants 0x0000FF,
            // which the swap turns into the picture's red, 0xFF0000.
            const COLORREF c = colour ? want[n - 1] : 0;
            // COLORREF is 0xBBGGRR, the picture 0xRRGGBB.
            const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            EXPECT_EQ(At(pic, 3000, 1500 + n * 300), rgb) << n << " colour " << colour;
        }
    }
    EXPECT_EQ(Legend_LinePen(nullptr, 1), nullptr);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(LegendTest, EightMarkersEachInsideItsBox) {
    const PAGE_PICTURE pic = Shot(1, [&](PRINTPAINT* pp) {
        pp->lineHeight = 960; // r = 240
        for (int s = 0; s < 9; ++s)
            Legend_DrawMarker(pp, 1500 + s * 900, 3000, s);
    });
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    for (int s = 0; s < 9; ++s) {
        const int x = 1500 + s * 900;
        // The box reaches 255 twips from the centre, which is r and one pixel more.
        EXPECT_TRUE(AnyDark(pic, x - 255, 2745, x + 255, 3255)) << s;
        // This strip lies between neighbours: the marker before is centred at x - 900 and with r =
        // 240 ends at x - 660, so ink here means that a marker has left its box.
        EXPECT_FALSE(AnyDark(pic, x - 600, 2400, x - 300, 3600)) << s;
    }
    // Style 8 draws the square of style 0; the centre of a cross is inked,
    // that of a square is not.
    EXPECT_EQ(At(pic, 1500 + 8 * 900, 3000), 0xFFFFFFu);
    EXPECT_NE(At(pic, 1500 + 7 * 900, 3000), 0xFFFFFFu);
    Legend_DrawMarker(nullptr, 0, 0, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(LegendTest, FillsInTheReportColours) {
    RPT_FILLS fills{};
    fills.utilHolder.Initialize(&Util());
    fills.SetDefaults(1, "no-such-file.ini");
    const PAGE_PICTURE pic = Shot(1, [&](PRINTPAINT* pp) {
        pp->fills = &fills;
        pp->colour = 1;
        FIG_FILLRECT f{pp, 1500, 1500, 3000, 3000, 0, 3, 0, 1};
        FigDraw_FillRect(&f);
        // Left equals right, so the rectangle has no width and must leave no ink, not even an
        // edge.
        FIG_FILLRECT empty{pp, 4000, 1500, 4000, 3000, 0, 3, 0, 1};
        FigDraw_FillRect(&empty);
        // fills is a local of this test, so the painter gives the pointer back before the lambda
        // ends.
        pp->fills = nullptr;
    });
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The expected colour is read from fills instead of being spelled out, so the check holds
    // whatever default entry 3 has.
    const COLORREF c = fills.colourFirst[3];
    EXPECT_EQ(At(pic, 2250, 2250), ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    EXPECT_FALSE(AnyDark(pic, 3900, 1400, 4100, 3100));
    FIG_FILLRECT none{&painter, 0, 0, 100, 100, 0, 1, 0, 0};
    FigDraw_FillRect(&none); // a painter without fills
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

} // namespace
