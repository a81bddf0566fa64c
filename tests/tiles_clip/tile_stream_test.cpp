// Streams of the graphic tile kinds, against bytes of the documented layout.
#include <cstring>
#include <vector>

#include "../tiles/tiles_fixture.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Writes graphic tiles as clipboard streams and checks the bytes at fixed offsets. Each test asks
// for the stream's size, gives the writer a buffer, and checks that the writer moved its pointer
// by exactly that size. The format id here must be set in the application's start record first,
// which SetUp does; the size of a page graphic in another format is 0.
constexpr uint32_t kFull = 0xC123;

class TileStreamTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        App_GetStart()->clipFormatFull = uint16_t(kFull);
        TxSty_NewList(&styles);
        TxSty_AddDefaults(styles, 0, 0);
    }
    void TearDown() override {
        TxSty_FreeList(&styles);
        App_GetStart()->clipFormatFull = 0;
        TilesTest::TearDown();
    }
    TXSTY_LIST* styles = nullptr;
};

TEST_F(TileStreamTest, LineAndBoxPageGraphicsAre139Bytes) {
    TILE_PAGE_GRAPHIC t;
    Tile_InitPageGraphic(&t);
    for (int kind : {2, 3, 4}) {
        // The low three bits hold the graphic's kind, so only they are replaced and the other
        // flags stay as initialised.
        t.graphic.flags = uint16_t((t.graphic.flags & ~7u) | unsigned(kind));
        ASSERT_EQ(Tile_PageGraphicClipSize(&t, styles, kFull), 138);
        // Four spare bytes of 0xEE follow the stream; b[138] still holding 0xEE shows that the
        // writer did not run past its size.
        Bytes b(138 + 4, 0xEE);
        uint8_t* p = b.data();
        Tile_PageGraphicToClip(&t, styles, kFull, &p);
        ASSERT_EQ(p - b.data(), 138);
        EXPECT_EQ(pbase::LoadU32(b.data()), 0x4000u);
        EXPECT_EQ(pbase::LoadI16(b.data() + 4), 0);
        EXPECT_EQ(b[6], 1); // the record's kind byte
        EXPECT_EQ(pbase::LoadU16(b.data() + 6 + 48 + 24) & 7, kind);
        EXPECT_EQ(b[138], 0xEE);
    }
    EXPECT_EQ(Tile_PageGraphicClipSize(&t, styles, 0x1234), 0);
}

// A text graphic: the record, the text block, the style's item.
TEST_F(TileStreamTest, TextGraphicCarriesItsTextAndStyle) {
    TILE_INLINE t;
    Tile_InitInlineGraphic(&t);
    t.graphic.flags &= ~7u;
    char* text = nullptr;
    mu.ShoStrCpy(&text, "Hello");
    t.graphic.text = text;
    t.graphic.textStyle = 3;
    int styleSize = TxSty_ClipSize(styles, kFull, 3);
    int size = Tile_InlineClipSize(&t, styles, kFull);
    int held = mu.ShoSize(text); // the block's size, its zero and padding included
    // 154 bytes of header and record, a 4-byte text length, the text block, then the style. A held
    // size of 8, for example, would put the style at 158 + 8 = 166.
    EXPECT_EQ(size, 154 + 4 + held + styleSize);
    Bytes b(static_cast<size_t>(size));
    uint8_t* p = b.data();
    Tile_InlineToClip(&t, styles, kFull, &p);
    EXPECT_EQ(p - b.data(), size);
    EXPECT_EQ(pbase::LoadU32(b.data()), 0x8000u);
    EXPECT_EQ(b[6], 3);
    EXPECT_EQ(pbase::LoadU32(b.data() + 6 + 84 + 36), 0u); // pointer place zero
    EXPECT_EQ(pbase::LoadI32(b.data() + 154), held);
    EXPECT_EQ(std::memcmp(b.data() + 158, "Hello", 6), 0);
    const uint8_t* style = b.data() + 158 + held;
    EXPECT_EQ(pbase::LoadU32(style), 2u);
    EXPECT_EQ(pbase::LoadI16(style + 4), 3);
    EXPECT_EQ(style + styleSize, b.data() + size);
    // The test allocated the text and the graphic only points to it, so it is freed here, after
    // the last use of held and the stream.
    mu.ShoFree(&text);
}

} // namespace
