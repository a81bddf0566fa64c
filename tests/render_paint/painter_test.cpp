// The page painter: a document waiting for layout, the order of page
// graphics, the Thumbnails zoom without marks and guides, column rules.
#include "paint_fixture.h"

namespace {

constexpr COLORREF kHot = 0x4080FF;
constexpr COLORREF kGuide = 0x32FF32;

int Count(const Bitmap96& b, COLORREF c) {
    int n = 0;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            n += b.At(x, y) == c;
    return n;
}

TEST_F(PaintTest, ADocumentWaitingForLayoutPaintsNothing) {
    const int d = SampleDoc();
    Bitmap96 b(mu, 816, 1056);
    Paint_QstnrPage(Doc(d), &b.p, 1, 1, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(b.Ink(RECT{0, 0, 816, 1056}), 0);
    Format(d);
    EXPECT_EQ(Paint_QstnrPage(Doc(d), &b.p, 1, 1, 0), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_GT(b.Ink(RECT{0, 0, 816, 1056}), 1000) << "painted once laid out";
}

TEST_F(PaintTest, ATextPageGraphicIsPaintedBeforeAPicture) {
    // A box graphic over a text graphic at the same place, the box first in
    // the list: the text still goes first, so the box's fill covers it.
    const int d = PaperDoc();
    const TILE_POS at{0, 1440, 1440, 4320, 2160};
    const int box = PageGraphic(d, GFX_BOX, nullptr, at);
    TILE_REF r{};
    Tile_GetRef(Doc(d)->pageGraphics, &r, box, nullptr);
    r.pageGraphic->outline.flags |= 0x8000; // a filled background
    r.pageGraphic->outline.bgColour = 0xC08040;
    PageGraphic(d, GFX_TEXT, "Covered text", at);
    Format(d);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    Bitmap96 painted(mu, 816, 1056);
    Paint_QstnrPage(Doc(d), &painted.p, 1, 1, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The same box alone.
    Tile_Delete(Doc(d)->pageGraphics, 2, nullptr, d, 0);
    Format(d);
    Bitmap96 alone(mu, 816, 1056);
    Paint_QstnrPage(Doc(d), &alone.p, 1, 1, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    int differ = 0;
    for (int y = 96; y < 144; ++y)
        for (int x = 96; x < 288; ++x)
            differ += painted.At(x, y) != alone.At(x, y);
    EXPECT_EQ(differ, 0) << "the text lies under the box";
    EXPECT_GT(alone.Ink(RECT{96, 96, 288, 144}), 1000);
}

TEST_F(PaintTest, TheThumbnailsZoomDrawsNoMarksAndNoGuides) {
    const int d = SampleDoc();
    Format(d);
    Docs()->activeDoc = int16_t(d);
    Doc(d)->viewMode = VIEW_MODE_TILES;
    Tile_Select(Doc(d)->body, 2, 0, d);
    struct Case {
        int zoom;
        bool marks;
    } cases[] = {{2, true}, {kZoomThumbnails, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Doc(d)->zoom = int16_t(c.zoom);
        Bitmap96 b(mu, 840, 1080, true);
        Paint_QstnrPage(Doc(d), &b.p, 1, 1, 0);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(Count(b, kHot) > 0, c.marks);
        EXPECT_EQ(Count(b, kGuide) > 0, c.marks);
    }
    Docs()->activeDoc = 0;
}

} // namespace
