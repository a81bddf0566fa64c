/*
 * Checks the mapping from Windows face names to font families, the list of faces, and the design
 * metrics behind them, then draws text on bitmaps and compares its measured width with those
 * metrics. The expected numbers belong to particular Liberation and DejaVu fonts, so the results
 * depend on those families being installed. The tests share no state and can run in any order.
 */
#include "platform/paint/fonts.h"
#include "platform/paint/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace ppaint;

TEST(PaintFonts, WindowsNamesResolveThroughTheAliasTable) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Georgia", "DejaVu Serif"},
        {"Symbol", "DejaVu Sans"},
        {"Wingdings", "DejaVu Sans"},
        {"Liberation Serif", "Liberation Serif"},
        {"dejavu sans mono", "DejaVu Sans Mono"},
        {"No Such Face", ""},
    };
    // The table mixes Windows names, family names that resolve to themselves, other letter cases,
    // and one unknown name, which must give an empty string instead of a fallback family.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFace(c.face), c.family) << c.face;
    // The twelve styles the program checks for at start.
    for (const char* face : {"Times New Roman", "Arial", "Courier New"})
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(FaceStyleInstalled(face, b, i)) << face << b << i;
    EXPECT_FALSE(FaceStyleInstalled("No Such Face", false, false));
}

TEST(PaintFonts, EnumerationHoldsFamiliesAndWindowsNamesSorted) {
    std::vector<FaceInfo> faces = EnumTrueTypeFaces();
    auto find = [&](const char* n) {
        return std::find_if(faces.begin(), faces.end(),
                            [&](const FaceInfo& f) { return f.name == n; });
    };
    ASSERT_NE(find("Liberation Sans"), faces.end());
    auto arial = find("Arial");
    ASSERT_NE(arial, faces.end());
    // The low two bits hold the pitch and the high half the family class, as in Windows: 0x22 and
    // 0x12 are variable pitch, 0x31 is fixed.
    EXPECT_EQ(arial->pitchFamily, 0x22);
    EXPECT_EQ(find("Times New Roman")->pitchFamily, 0x12);
    EXPECT_EQ(find("Courier New")->pitchFamily, 0x31);
    EXPECT_EQ(find("Symbol")->charSet, 2);
    EXPECT_EQ(find("MS Sans Serif"), faces.end()); // not a TrueType face
    EXPECT_EQ(find("Liberation Mono")->pitchFamily & 3, kFixedPitch);
    // Lower-cased copies are compared because the expected order ignores case; equal neighbours
    // are allowed.
    for (size_t i = 1; i < faces.size(); ++i) {
        std::string a = faces[i - 1].name, b = faces[i].name;
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        EXPECT_LE(a, b);
    }
}

TEST(PaintFonts, DesignMetricsOfTheMetricCompatibleFaces) {
    DesignMetrics m;
    ASSERT_EQ(GetDesignMetrics("Arial", 400, false, 0, &m), 0);
    EXPECT_EQ(m.emSquare, 2048);
    EXPECT_EQ(m.ascent, 1854);
    EXPECT_EQ(m.descent, 434);
    EXPECT_EQ(m.advance[' '], 569);
    EXPECT_EQ(m.advance['A'], 1366);
    EXPECT_EQ(m.advance['W'], 1933);
    EXPECT_EQ(m.advance[0x80], 1139); // the euro sign of Windows-1252
    ASSERT_EQ(GetDesignMetrics("Arial", 700, false, 0, &m), 0);
    EXPECT_EQ(m.advance['A'], 1479);
    // In a fixed-pitch face the accented letter 0xE9 and the space must be as wide as W, in
    // italics too.
    ASSERT_EQ(GetDesignMetrics("Courier New", 400, true, 0, &m), 0);
    for (int c : {int('i'), int('W'), int(' '), 0xE9})
        EXPECT_EQ(m.advance[c], 1229) << c;
    ASSERT_EQ(GetDesignMetrics("Times New Roman", 400, false, 0, &m), 0);
    EXPECT_EQ(m.advance['A'], 1479);
    EXPECT_EQ(GetDesignMetrics("No Such Face", 400, false, 0, &m), 1);
}

TEST(PaintFonts, TextWidthFollowsDesignUnitsOnEveryDevice) {
    // The same text at the same physical size on a 96-dpi and a 300-dpi
    // bitmap covers the same physical width.
    DesignMetrics m;
    ASSERT_EQ(GetDesignMetrics("Arial", 400, false, 0, &m), 0);
    const char text[] = "Wrapping";
    double widths[2];
    int dpis[2] = {96, 300};
    for (int k = 0; k < 2; ++k) {
        auto dc = DeviceContext::CreateBitmap(2000, 300, dpis[k], dpis[k]);
        FontSpec f;
        f.face = "Arial";
        // A negative height sets the em and not the whole cell: 32 pixels at 96 dpi and 100 at 300
        // dpi, both a third of an inch.
        f.height = -(dpis[k] / 3); // a third of an inch
        dc->SetFont(f);
        dc->SetBkMode(BkMode::Transparent);
        dc->TextOut(0, 0, text, 8);
        int right = 0;
        // The text starts at x = 0, so the column after the rightmost ink, divided by the
        // resolution, is its width in inches.
        for (int y = 0; y < dc->Height(); ++y)
            for (int x = 0; x < dc->Width(); ++x)
                if (dc->Pixel(x, y) != Rgb(255, 255, 255)) right = std::max(right, x + 1);
        widths[k] = double(right) / dpis[k];
    }
    EXPECT_NEAR(widths[0], widths[1], 0.03);
    int units = 0;
    for (int i = 0; i < 8; ++i)
        units += m.advance[uint8_t(text[i])];
    // Advances are in 2048ths of an em, and the em is a third of an inch. The tolerance covers the
    // blank space after the last letter, which the ink does not show.
    double inches = units / 2048.0 / 3.0;
    EXPECT_NEAR(widths[1], inches, 0.04);
}
