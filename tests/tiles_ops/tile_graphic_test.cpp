// Graphic text, kind and orientation of page graphics.
#include "../tiles/tiles_fixture.h"

#include "tiles/tile_graphic.h"

namespace {

using TileGraphicTest = TilesTest;

TEST_F(TileGraphicTest, Orientation) {
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
    struct Case {
        int kind, angle, horizontal, vertical;
    } cases[] = {
        {0, 900, 0, 1}, {0, 1800, 1, 0}, {0, 450, 1, 0}, {0, 3150, 1, 0}, {0, 3000, 0, 1},
        {2, 450, 1, 0}, {2, 451, 0, 1},  {1, 900, 1, 1}, {3, 0, 1, 1},    {4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Tile_SetGraphicKind(&r, c.kind);
        Tile_SetAngle(&r, c.angle);
        EXPECT_EQ(Tile_IsHorizontalGraphic(&r), c.horizontal) << c.kind << " " << c.angle;
        EXPECT_EQ(Tile_IsVerticalGraphic(&r), c.vertical) << c.kind << " " << c.angle;
    }
    Tile_SetAngle(&r, 3601);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Tile_FreeSubRcds(&r);
}

TEST_F(TileGraphicTest, TextAndTheNoTextMarker) {
    static const char kMark[] = "\xFF\xD3";
    int base = Blocks();
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
    Tile_SetGraphicText(&r, "Hello");
    char* first = PtrOf(r.graphic->text);
    Tile_SetGraphicText(&r, "Hello"); // the same text: the block stays
    EXPECT_EQ(PtrOf(r.graphic->text), first);
    EXPECT_STREQ(Tile_GraphicSourceText(r.graphic, kMark), "Hello");
    // A stored copy of the marker is freed: no block is left over.
    Tile_SetGraphicText(&r, kMark);
    EXPECT_EQ(Tile_GraphicSourceText(r.graphic, kMark), nullptr);
    EXPECT_EQ(PtrOf(r.graphic->text), nullptr);
    // A pointer to the marker itself is let go of, never freed.
    r.graphic->text = const_cast<char*>(kMark);
    EXPECT_EQ(Tile_GraphicSourceText(r.graphic, kMark), nullptr);
    EXPECT_EQ(PtrOf(r.graphic->text), nullptr);
    Tile_SetGraphicText(&r, nullptr);
    Tile_FreeSubRcds(&r);
    EXPECT_EQ(Blocks(), base);
}

} // namespace
