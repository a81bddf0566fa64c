// Figure tile entries of report lists and their older record forms.
#include "../tiles/tiles_fixture.h"
#include "../tiles/txsty_fixture.h"
#include "section_bytes.h"

#include "tiles/tile_file.h"
#include "tiles/tile_listops.h"

namespace {

// Builds report list sections as bytes, reads them at a chosen revision, and checks the figure
// records that result. Read replaces the fixture's list and notes in atEnd whether the reader used
// up the whole section, which shows that it took the right number of blocks after each record.
// Tile then gives typed access to a record, counting from 1. Older, shorter records must come out
// in the current form, with defaults in the fields they lack.
class FigFileTest : public TilesTest {
protected:
    void TearDown() override {
        Tile_FreeList(&list);
        TilesTest::TearDown();
    }
    int Read(const std::vector<uint8_t>& bytes, int rev) {
        // A test may read several sections, so the list of the previous read is released before
        // the pointer is used again.
        Tile_FreeList(&list);
        MemIO io(rev, bytes);
        int r = Tile_ReadList(&io, &list, 2, 1, nullptr);
        atEnd = io.AtEnd();
        return r;
    }
    // The cast is unchecked: T must match the kind byte the test put in record n.
    template <class T> T* Tile(int n = 1) { return static_cast<T*>(list->tiles[n - 1].rcd); }

    TILE_LIST* list = nullptr;
    bool atEnd = false;
};

TEST_F(FigFileTest, OldHeaderMovesTheKindPart) {
    auto r = Rcd(6, 84);
    Put16(r, 2, 3);           // figure number
    Put32(r, 52, 0x00000005); // kind-6 value word, at 56 once moved
    Put32(r, 76, 0x0000000A); // word 80 once moved
    SectionBytes s(2918);
    s.Sized(ListHdr(2, 1)).Block(r).CS();
    ASSERT_EQ(Read(s.bytes, 2918), 0);
    EXPECT_TRUE(atEnd);
    auto* t = Tile<TILE_FIG_TEXT>();
    EXPECT_EQ(t->head.figNum, 3);
    EXPECT_EQ(t->val.word0, 5u);
    EXPECT_EQ(t->word80, 10u);
    // The record stored zero here; reading sets the update bits to 4 whatever the file held.
    EXPECT_EQ(t->head.flags & 7, 4u);
    EXPECT_EQ(t->head.outline.inset, TILE_AUTO);

    SectionBytes k(2918);
    k.Sized(ListHdr(2, 1)).Block(Rcd(11, 112)).CS();
    EXPECT_EQ(Read(k.bytes, 2918), 3);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(FigFileTest, ShortDataTableOf3003) {
    auto r = Rcd(12, 108);
    Put32(r, 72, 0x7FFF);
    Put32(r, 8, 0x6);
    std::vector<uint8_t> parts = {1, 0, 0, 0};
    // Short: no figure-part block follows. Full: one does; a kind-8 tile's
    // does not.
    SectionBytes s(3003);
    // The first record lacks its last 12 bytes and has no block after it. Were one expected, the
    // reader would take the second record for it, and atEnd and the later tiles would come out
    // wrong.
    s.Sized(ListHdr(2, 3)).Block(r).Block(Rcd(12, 120)).Block(parts).Block(Rcd(8, 108)).CS();
    ASSERT_EQ(Read(s.bytes, 3003), 0);
    EXPECT_TRUE(atEnd);
    auto* t = Tile<TILE_FIG_DATATBL>(1);
    // Bits 4, 13 and 14 are dropped from the old word: 0x7FFF becomes 0x1FEF.
    EXPECT_EQ(t->word72, 0x7FFFu & ~((1u << 4) | (1u << 13) | (1u << 14)));
    EXPECT_EQ(t->value108, TILE_AUTO);
    EXPECT_EQ(t->value110, TILE_AUTO);
    EXPECT_EQ(t->value114, TILE_AUTO);
    EXPECT_EQ(t->value116, TILE_AUTO);
    EXPECT_EQ(t->head.flags2, 1u);
    EXPECT_TRUE(t->head.breakLists == nullptr);
    EXPECT_TRUE(Tile<TILE_FIG_DATATBL>(2)->head.breakLists != nullptr);
    EXPECT_TRUE(Tile<TILE_FIG_BAR>(3)->head.breakLists == nullptr);
}

TEST_F(FigFileTest, ShortTableBarOf3003) {
    SectionBytes s(3003);
    s.Sized(ListHdr(2, 1)).Block(Rcd(13, 96)).CS();
    ASSERT_EQ(Read(s.bytes, 3003), 0);
    auto* t = Tile<TILE_FIG_TBLBAR>();
    uint32_t bits;
    // Copying the four bytes out compares the exact bit pattern instead of the numeric value.
    std::memcpy(&bits, &t->number96, 4);
    EXPECT_EQ(bits, TILE_EMPTY_NUMBER_BITS);
    std::memcpy(&bits, &t->number100, 4);
    EXPECT_EQ(bits, TILE_EMPTY_NUMBER_BITS);
    EXPECT_EQ(t->value104, 255u);
}

TEST_F(FigFileTest, GraphicWritesThreeBlocksAndOthersTwo) {
    auto g = Rcd(15, 120);
    Put16(g, 80, 0x80); // graphic flag bit 7: cleared on reading
    // The update flags are written as 4, so storing 4 already leaves the bit at offset 80 as the
    // only difference between input and output.
    Put32(g, 4, 4);
    auto f = Rcd(7, 80);
    Put32(f, 4, 4);
    SectionBytes s(5001);
    // The graphic's record is followed by an empty figure-part block and its text, the kind-7
    // record by its figure-part block alone.
    s.Sized(ListHdr(2, 2)).Block(g).Empty().Block({'p', 0, 0, 0}).Block(f).Block({2, 0, 0, 0}).CS();
    ASSERT_EQ(Read(s.bytes, 5001), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_STREQ(Tile<TILE_RPT_GRAPHIC>(1)->graphic.text, "p");
    EXPECT_TRUE(Tile<TILE_RPT_GRAPHIC>(1)->head.breakLists == nullptr);
    MemIO io(5001);
    ASSERT_EQ(Tile_WriteList(list, &io, 1), 0);
    Put16(g, 80, 0);
    SectionBytes w(5001);
    w.Sized(ListHdr(2, 2)).Block(g).Empty().Block({'p', 0, 0, 0}).Block(f).Block({2, 0, 0, 0}).CS();
    EXPECT_EQ(DiffAt(io.out, w.bytes), -1);
}

TEST_F(FigFileTest, MalformedRecords) {
    // A record of a current file shorter than its kind, and one past the end.
    SectionBytes s(5001);
    s.Sized(ListHdr(2, 1)).Block(Rcd(9, 80)).CS();
    EXPECT_EQ(Read(s.bytes, 5001), 3);
    SectionBytes e(5001);
    e.Sized(ListHdr(2, 1)).Block(Rcd(9, 88));
    // The length still promises 88 bytes but 87 remain, so the result is 5, the input running out,
    // and not 3, a malformed record.
    e.bytes.resize(e.bytes.size() - 1);
    EXPECT_EQ(Read(e.bytes, 5001), 5);
    // Revision 2918, a record already too long for the old header.
    SectionBytes o(2918);
    o.Sized(ListHdr(2, 1)).Block(Rcd(9, 88)).CS();
    EXPECT_EQ(Read(o.bytes, 2918), 3);
}

} // namespace
