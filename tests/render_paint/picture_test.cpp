// A formatted questionnaire page painted at 96 dpi and compared with the
// picture kept in tests/data/ (ZQ_REGENERATE_GOLDEN=1 writes it anew).
#include "paint_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

TEST_F(PaintTest, AFormattedPageLooksAsKept) {
    const int d = SampleDoc();
    Format(d);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    ASSERT_FALSE(Pending(d));
    PAGE_PICTURE pic;
    ASSERT_EQ(Page_Shot(Doc(d), 1, 96, 0, &pic), 0) << std::hex << TopErr();
    EXPECT_EQ(pic.width, 816);
    EXPECT_EQ(pic.height, 1056);
    EXPECT_TRUE(ComparePicture(pic, "painted_page.png"));
    // The centre footer's text sits about the middle of the text width, a
    // shift the share of differing pixels is too small to show.
    int left = 816, right = 0;
    for (int y = 960; y < 1040; ++y)
        for (int x = 0; x < 816; ++x)
            if (pic.pixels[size_t(y) * 816 + size_t(x)] != 0xFFFFFF)
                left = std::min(left, x), right = std::max(right, x);
    ASSERT_LT(left, right) << "the footer";
    EXPECT_NEAR((left + right) / 2, 408, 8);
}

TEST_F(PaintTest, ThePictureComparisonCountsOnlyPixelsBeyondTheTolerance) {
    PAGE_PICTURE a;
    a.width = 10;
    a.height = 10;
    a.pixels.assign(100, 0xFFFFFF);
    const std::string name = ::testing::TempDir() + "/compare_probe.png";
    setenv("ZQ_REGENERATE_GOLDEN", "1", 1);
    ASSERT_TRUE(ComparePictureAt(a, name));
    unsetenv("ZQ_REGENERATE_GOLDEN");
    PAGE_PICTURE b = a;
    b.pixels[0] = 0xFFFFFF - 64; // within the tolerance in its one channel
    EXPECT_TRUE(ComparePictureAt(b, name));
    b.pixels[1] = 0x000000;
    EXPECT_FALSE(ComparePictureAt(b, name)) << "1% differ";
    EXPECT_TRUE(ComparePictureAt(b, name, PICTURE_TOLERANCE{0.01, 64}));
    std::remove(name.c_str());
}

} // namespace
