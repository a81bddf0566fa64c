// The clear operations after a byte copy: run-time bits and pointers go, the
// rest of the record stays as copied.
#include <gtest/gtest.h>

#include <cstring>

#include "tiles/tile_clear.h"

namespace {

// Fills a record with 0xFF bytes, clears it, and checks what changed. With all bits set
// beforehand, a cleared flag or pointer shows up as zero, while an untouched signed field still
// reads -1. The expected masks therefore show exactly which bits each clear operation removes.
template <class T> T Filled() {
    T t;
    std::memset(static_cast<void*>(&t), 0xFF, sizeof t);
    return t;
}

TEST(TileClear, ListHeader) {
    auto l = Filled<TILE_LIST>();
    Tile_ClearListPtrs(&l);
    // 0x1FFF means that bits 13 to 15 are cleared and the lower thirteen stay.
    EXPECT_EQ(l.flags, 0x1FFF);
    EXPECT_TRUE(l.tiles == nullptr);
    EXPECT_TRUE(l.sel == nullptr);
    EXPECT_TRUE(l.skips == nullptr);
    // The counts survive although the arrays they describe are now null, so a caller must not
    // index by them until it has attached new blocks.
    EXPECT_EQ(l.count, -1);
    EXPECT_EQ(l.skipSlots, -1);
}

TEST(TileClear, QuestionTilesKeepTheirValues) {
    auto q = Filled<TILE_QST_BOXES>();
    Tile_ClearQst5Ptrs(&q);
    EXPECT_EQ(q.head.flags2, 0xFE7F); // bits 7-8
    EXPECT_TRUE(q.head.cache72 == nullptr);
    EXPECT_TRUE(q.head.cache80 == nullptr);
    EXPECT_TRUE(q.para.cache20 == nullptr);
    EXPECT_TRUE(q.para.cache24 == nullptr);
    EXPECT_TRUE(q.ans.boxRects == nullptr);
    EXPECT_TRUE(q.box.textWrap == nullptr);
    EXPECT_TRUE(q.box.boxOrder == nullptr);
    EXPECT_TRUE(q.box.boxBits1 == nullptr);
    EXPECT_TRUE(q.box.boxBits2 == nullptr);
    EXPECT_TRUE(q.box.listBuf == nullptr);
    // The box flags hold no run-time bits that this call removes, unlike flags2 of the head above.
    EXPECT_EQ(q.box.flags, 0xFFFFFFFFu);
    EXPECT_EQ(q.qstNum, -1);
    EXPECT_EQ(q.head.flags, 0xFFFF);

    auto g = Filled<TILE_GRID>();
    Tile_ClearGridPtrs(&g);
    EXPECT_EQ(g.gridWord, 0x1FFF);
    EXPECT_TRUE(g.head.cache72 == nullptr);
    // The typed pointers are cast to void* because a braced list in a range for needs a single
    // element type.
    for (void* p : {g.p96, g.p108, g.p112, g.p220, g.text228, g.p244, g.p248, g.p268,
                    static_cast<void*>(g.rowList), static_cast<void*>(g.colList),
                    static_cast<void*>(g.colAnsAreas), static_cast<void*>(g.colTails),
                    static_cast<void*>(g.colBoxes)})
        EXPECT_TRUE(p == nullptr);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(g.p136[i] == nullptr) << i;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(g.p188[i] == nullptr) << i;
        EXPECT_TRUE(g.p320[i] == nullptr) << i;
    }
    EXPECT_EQ(g.colCount, -1);
    EXPECT_EQ(g.size348, -1);
}

TEST(TileClear, GraphicsAndSkips) {
    auto p = Filled<TILE_PAGE_GRAPHIC>();
    Tile_ClearPageGraphicPtrs(&p);
    EXPECT_TRUE(p.anchor == nullptr);
    // Bits 0 to 4 go here, while in the graphic's own flags below it is the high byte, bits 8 to
    // 15.
    EXPECT_EQ(p.flags2, 0xFFE0);
    EXPECT_EQ(p.graphic.flags, 0x00FF);
    EXPECT_TRUE(p.graphic.text == nullptr);
    EXPECT_TRUE(p.graphic.cache52 == nullptr);
    EXPECT_TRUE(p.graphic.cache56 == nullptr);
    EXPECT_EQ(p.graphic.picNum, -1);

    auto i = Filled<TILE_INLINE>();
    // Tile_ClearRcdPtrs gets the record without its type, so the kind must be real; the fill would
    // have left 0xFF in it.
    i.head.kind = TILE_KIND_INLINE;
    Tile_ClearRcdPtrs(&i);
    EXPECT_TRUE(i.graphic.text == nullptr);
    EXPECT_TRUE(i.head.cache80 == nullptr);

    auto s = Filled<SKIP_RCD>();
    Skip_ClearPtrs(&s);
    // Only bit 7 is cleared; the other 31 bits are kept.
    EXPECT_EQ(s.flags, 0xFFFFFF7Fu);
    EXPECT_TRUE(s.text == nullptr);
    EXPECT_TRUE(s.entries == nullptr);
    EXPECT_EQ(s.count, -1);
}

} // namespace
