// Tile list sections: bytes built from the stored layout, read, and written
// again.
#include "../tiles/tiles_fixture.h"
#include "../tiles/txsty_fixture.h"
#include "section_bytes.h"

#include "tiles/tile_access.h"
#include "tiles/tile_file.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

class TileFileTest : public TilesTest {
protected:
    void TearDown() override {
        Tile_FreeList(&list);
        TilesTest::TearDown();
    }
    // Reads a section of the given revision; the list stays for the test.
    int Read(const std::vector<uint8_t>& bytes, int rev, int type) {
        Tile_FreeList(&list);
        MemIO io(rev, bytes);
        int r = Tile_ReadList(&io, &list, type, 1, nullptr);
        atEnd = io.AtEnd();
        return r;
    }
    std::vector<uint8_t> Write(int rev = 5001) {
        MemIO io(rev);
        EXPECT_EQ(Tile_WriteList(list, &io, 1), 0);
        return io.out;
    }
    template <class T> T* Tile(int n) { return static_cast<T*>(list->tiles[n - 1].rcd); }

    TILE_LIST* list = nullptr;
    bool atEnd = false;
};

TEST_F(TileFileTest, EmptyListIs62Bytes) {
    SectionBytes s(5001);
    s.Sized(ListHdr(1, 0)).CS();
    ASSERT_EQ(s.bytes.size(), 62u);
    ASSERT_EQ(Read(s.bytes, 5001, 1), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->owner, 1);
    EXPECT_EQ(DiffAt(Write(), s.bytes), -1);
}

// The selection is the window's (its page, mode, block leader and block
// position): a list saves without it, as the bytes it was read from.
TEST_F(TileFileTest, TheSelectionIsStoredAsNone) {
    SectionBytes s(5001);
    s.Sized(ListHdr(1, 0)).CS();
    ASSERT_EQ(Read(s.bytes, 5001, 1), 0);
    list->selPage = 2;
    list->flags |= 0x30;
    list->blockLeader = -1;
    list->blockPos = TILE_POS{1, 20, 30, 400, 500};
    EXPECT_EQ(DiffAt(Write(), s.bytes), -1);
}

TEST_F(TileFileTest, HeaderLengthsByRevision) {
    struct Case {
        size_t len;
        int rev;
        int result;
    } cases[] = {{44, 2913, 3}, {52, 3006, 3}, {56, 2901, 0}, {44, 2912, 0},
                 {52, 3005, 0}, {56, 5001, 0}, {40, 2901, 3}};
    for (const Case& c : cases) {
        SectionBytes s(c.rev);
        auto h = ListHdr(1, 0, 0, c.len);
        if (c.len > 20) Put16(h, 20, (1 << 1) | 0x80 | 0x30); // skip-check bit, selection mode
        s.Sized(h).CS();
        EXPECT_EQ(Read(s.bytes, c.rev, 1), c.result) << c.len << " " << c.rev;
        if (c.result == 0) {
            EXPECT_EQ(list->flags & 0x30, 0);
            EXPECT_EQ((list->flags & 0x80) != 0, c.len != 44);
        }
    }
}

TEST_F(TileFileTest, WrongTypeAndChecksumAreRefused) {
    SectionBytes s(5001);
    s.Sized(ListHdr(2, 0)).CS();
    EXPECT_EQ(Read(s.bytes, 5001, 1), 3);

    SectionBytes q(5001);
    auto r = Rcd(4, 156);
    q.Sized(ListHdr(1, 1)).Block(r).CS();
    auto bad = q.bytes;
    bad[2 + 56 + 4 + 90] ^= 1; // a byte inside the record
    EXPECT_EQ(Read(bad, 5001, 1), 3);
    EXPECT_EQ(list->count, 1); // read so far stays
    bad = q.bytes;
    bad.resize(bad.size() - 10);
    EXPECT_EQ(Read(bad, 5001, 1), 5);
}

TEST_F(TileFileTest, QuestionTileReadsAndWritesItsBytes) {
    auto r = Rcd(4, 156);
    Put16(r, 84, 7);          // question number
    Put16(r, 42, 0x180);      // run-time bits 7-8, drawing choice 0
    Put32(r, 72, 0xDEADBEEF); // a stored pointer: meaningless
    Put16(r, 58, 0);          // inset
    Put32(r, 64, 0xFFFFFF);   // background colour
    SectionBytes s(3003);
    s.Sized(ListHdr(1, 1)).Block(r).CS();
    ASSERT_EQ(Read(s.bytes, 3003, 1), 0);
    ASSERT_TRUE(atEnd);
    auto* t = Tile<TILE_QST>(1);
    EXPECT_EQ(t->qstNum, 7);
    EXPECT_EQ(t->head.flags & 7, 4);
    EXPECT_EQ(t->head.flags2, 1 << 5);
    EXPECT_EQ(t->head.outline.inset, TILE_AUTO);
    EXPECT_EQ(t->head.outline.flags & 0x8000, 0);
    // Narrow and low, as a layout at some view scale sets them: the window's
    // state, stored clear.
    t->head.flags |= 0x60;

    auto exp = Rcd(4, 156);
    Put16(exp, 84, 7);
    Put16(exp, 40, 4);
    Put16(exp, 42, 1 << 5);
    Put16(exp, 58, uint16_t(TILE_AUTO));
    Put32(exp, 64, 0xFFFFFF);
    SectionBytes w(5001);
    w.Sized(ListHdr(1, 1)).Block(exp).CS();
    EXPECT_EQ(DiffAt(Write(), w.bytes), -1);
}

// The size bits that a layout sets from the view's scale (narrow, low, and a
// page graphic's bit 7) are stored clear and the pending-update flags as 4 in
// every tile kind, whatever the tile holds in memory; the flag bits beside
// them are the tile's own and stay.
TEST_F(TileFileTest, EveryKindStoresTheViewsSizeBitsClear) {
    const std::vector<uint8_t> text = {'t', 0, 0, 0};
    struct Case {
        int listType, kind;
        size_t size, flagsAt;
        uint16_t own, view;
        std::vector<std::vector<uint8_t>> after; // the blocks after the record
    } cases[] = {
        // Auto type 3 (bits 8-12).
        {3, TILE_KIND_PAGE_GRAPHIC, 132, 24, 0x0304, 0xE0, {text}},
        // Beside and New Page; the drawing choice (at 42) as read.
        {1, TILE_KIND_QST, 156, 40, 0x0284, 0x60, {}},
        // Beside and New Page; the figure-part block.
        {2, TILE_KIND_FIG_DATATBL, 120, 4, 0x0484, 0x60, {{}}},
        {2, TILE_KIND_FIG_TABLE, 80, 4, 0x0084, 0x60, {{}}},
        {2, TILE_KIND_RPT_GRAPHIC, 120, 4, 0x0404, 0x60, {{}, text}},
    };
    for (const Case& c : cases) {
        auto section = [&](uint16_t flags) {
            auto r = Rcd(c.kind, c.size);
            Put16(r, c.flagsAt, flags);
            if (c.kind == TILE_KIND_QST) Put16(r, 42, 1 << 5);
            SectionBytes s(5001);
            s.Sized(ListHdr(c.listType, 1)).Block(r);
            for (const auto& b : c.after)
                s.Block(b);
            return s.CS().bytes;
        };
        ASSERT_EQ(Read(section(c.own | c.view), 5001, c.listType), 0) << c.kind;
        EXPECT_TRUE(atEnd) << c.kind;
        // Pending at the save: a minor update (1), as a tile with text
        // variables has after an open.
        TILE_REF r;
        Tile_GetRef(list, &r, 1, nullptr);
        Tile_SetUpdFlags(&r, 1, 1);
        EXPECT_EQ(DiffAt(Write(), section(c.own)), -1) << c.kind;
    }
}

// The blocks of a grid with no data in a file of the revision.
SectionBytes GridSection(const std::vector<uint8_t>& rcd, int rev) {
    SectionBytes s(rev);
    s.Sized(ListHdr(1, 1)).Block(rcd).Empty(4);
    if (rev <= 2916) s.Empty();
    s.Empty(4);
    if (rev <= 2916) s.Empty();
    s.Empty(3).Empty(2).CS();
    return s;
}

TEST_F(TileFileTest, ShortGridRecords) {
    auto r = Rcd(2, 352);
    Put16(r, 348, 150);
    ASSERT_EQ(Read(GridSection(r, 2916).bytes, 2916, 1), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(Tile<TILE_GRID>(1)->size348, 150);
    EXPECT_EQ(Read(GridSection(r, 2917).bytes, 2917, 1), 3);
}

TEST_F(TileFileTest, GridRowIndents) {
    struct Case {
        int a, b, wantA, wantB;
    } cases[] = {{1440, 1441, TILE_AUTO, TILE_AUTO}, {1440, TILE_AUTO, 1440, TILE_AUTO}};
    for (const Case& c : cases) {
        auto r = Rcd(2, 356);
        Put16(r, 348, 10);
        Put16(r, 352, c.a);
        Put16(r, 354, c.b);
        ASSERT_EQ(Read(GridSection(r, 3000).bytes, 3000, 1), 0);
        EXPECT_EQ(Tile<TILE_GRID>(1)->qRowIndent, c.wantA);
        EXPECT_EQ(Tile<TILE_GRID>(1)->headRowIndent, c.wantB);
    }
}

TEST_F(TileFileTest, GridColumnsMustBeHeldByTheirBlocks) {
    // Two columns; the answer areas hold two, the second with box blocks.
    auto r = Rcd(2, 356);
    Put16(r, 100, 2);
    Put16(r, 296, 1); // box style
    std::vector<uint8_t> cols = {1, 0, 2, 0};
    std::vector<uint8_t> ans(72, 0);
    ans[36] = 0x80;
    std::vector<uint8_t> boxes(104, 0);
    boxes[52 + 48] = 9;
    SectionBytes s(5001);
    s.Sized(ListHdr(1, 1)).Block(r).Empty().Empty().Block(cols).Empty(5);
    s.Block(ans)
        .Block({5, 0, 0, 0, 6, 0, 0, 0})
        .Block(boxes)
        .Block({1, 2, 0, 0})
        .Empty(2)
        .Empty(2)
        .CS();
    ASSERT_EQ(Read(s.bytes, 5001, 1), 0);
    ASSERT_TRUE(atEnd);
    auto* g = Tile<TILE_GRID>(1);
    EXPECT_EQ(g->colAnsAreas[1].flags, 0x80);
    EXPECT_EQ(g->colTails[1].entryWidth, 6);
    EXPECT_EQ(g->colBoxes[1].naPlace, 9);
    ASSERT_TRUE(g->colBoxes[1].boxOrder != nullptr);
    EXPECT_EQ(g->colBoxes[1].boxOrder[1], 2);
    EXPECT_EQ(g->head.flags2 >> 5 & 3, 3); // drawing choice off for a boxed grid
    auto back = Write();
    Put16(r, 40, 4);
    Put16(r, 42, 3 << 5);
    SectionBytes w(5001);
    w.Sized(ListHdr(1, 1)).Block(r).Empty().Empty().Block(cols).Empty(5);
    w.Block(ans)
        .Block({5, 0, 0, 0, 6, 0, 0, 0})
        .Block(boxes)
        .Block({1, 2, 0, 0})
        .Empty(2)
        .Empty(2)
        .CS();
    EXPECT_EQ(DiffAt(back, w.bytes), -1);

    // The column count past the column list, and past the answer areas
    // (blocks are held in 4-byte units).
    for (int bad : {0, 1}) {
        SectionBytes f(5001);
        auto rr = r;
        Put16(rr, 100, bad ? 3 : 2);
        std::vector<uint8_t> one(36, 0);
        f.Sized(ListHdr(1, 1)).Block(rr).Empty().Empty().Block(cols);
        f.Empty(5).Block(bad ? ans : one).Block({}).Block(boxes).Block({1, 2, 0, 0});
        f.Empty(2).Empty(2).CS();
        EXPECT_EQ(Read(f.bytes, 5001, 1), 3) << bad;
    }
}

TEST_F(TileFileTest, BadKindIsRefused) {
    SectionBytes s(5001);
    s.Sized(ListHdr(1, 1)).Block(Rcd(6, 88)).CS();
    EXPECT_EQ(Read(s.bytes, 5001, 1), 3);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    SectionBytes e(5001);
    e.Sized(ListHdr(1, 1)).Empty().CS();
    EXPECT_EQ(Read(e.bytes, 5001, 1), 3);
    Clear();
    // A record shorter than its kind.
    SectionBytes sh(5001);
    sh.Sized(ListHdr(1, 1)).Block(Rcd(4, 100)).CS();
    EXPECT_EQ(Read(sh.bytes, 5001, 1), 3);
}

TEST_F(TileFileTest, OldQuestionWithBoxes) {
    auto r = Rcd(5, 200);
    Put32(r, 152 + 16, 1u << 23 | 1);
    SectionBytes s(2909);
    s.Sized(ListHdr(1, 1)).Block(r).Empty().Empty(3).CS();
    ASSERT_EQ(Read(s.bytes, 2909, 1), 0);
    EXPECT_TRUE(atEnd);
    auto* t = Tile<TILE_QST_BOXES>(1);
    EXPECT_EQ(t->box.naPlace, 0xFF);
    EXPECT_EQ(t->box.otherPlace, 0xFF);
    EXPECT_EQ(t->box.noAnsPlace, 0xFF);
    EXPECT_EQ(t->box.flags, 1u);
}

TEST_F(TileFileTest, PageGraphicAnchors) {
    auto r = Rcd(1, 132);
    Put32(r, 128, 0x12345678);
    std::vector<uint8_t> anchor(32, 0);
    Put16(anchor, 8, 20);
    Put32(anchor, 4, 1u << 9);
    SectionBytes s(5001);
    s.Sized(ListHdr(3, 1)).Block(r).Block({'a', 0, 0, 0}).Block(anchor).CS();
    ASSERT_EQ(Read(s.bytes, 5001, 3), 0);
    EXPECT_TRUE(atEnd);
    auto* t = Tile<TILE_PAGE_GRAPHIC>(1);
    ASSERT_TRUE(t->anchor != nullptr);
    EXPECT_EQ(t->anchor->lineWeight, 20);
    EXPECT_STREQ(t->graphic.text, "a");
    // Written back, the stored pointer says only that an anchor follows.
    auto exp = Rcd(1, 132);
    Put16(exp, 24, 4);
    Put32(exp, 128, 1);
    SectionBytes w(5001);
    w.Sized(ListHdr(3, 1)).Block(exp).Block({'a', 0, 0, 0}).Block(anchor).CS();
    EXPECT_EQ(DiffAt(Write(), w.bytes), -1);

    // Revision 3000: no anchor block, whatever the stored pointer.
    SectionBytes o(3000);
    o.Sized(ListHdr(3, 1)).Block(r).Empty().CS();
    ASSERT_EQ(Read(o.bytes, 3000, 3), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(Tile<TILE_PAGE_GRAPHIC>(1)->anchor == nullptr);

    TILE_ANCHOR* a = nullptr;
    Tile_NewAnchor(&a);
    ASSERT_TRUE(a != nullptr);
    EXPECT_EQ(a->lineWeight, 20);
    EXPECT_EQ(a->flags, 1u << 9);
    Tile_FreeAnchor(&a);
    EXPECT_TRUE(a == nullptr);
}

std::vector<uint8_t> SkipRcd(uint32_t flags, int src, int target, int count) {
    std::vector<uint8_t> b(24, 0);
    Put32(b, 0, flags);
    Put16(b, 4, 3);
    Put16(b, 12, src);
    Put16(b, 14, target);
    Put16(b, 16, count);
    return b;
}

// The byte form only: the list is written as it is (the document's writer
// repairs the skips, and would release these records, whose tiles the list
// does not hold).
TEST_F(TileFileTest, SkipRecordsCurrentForm) {
    // In use with entries, in use with none, not in use.
    auto a = SkipRcd(0xC9, 1, 2, 1); // skip from a tile, in use, run-time bit
    auto b = SkipRcd(0x49, 2, 3, 0);
    auto c = SkipRcd(0x09, 3, 4, 0);
    std::vector<uint8_t> arr = a;
    arr.insert(arr.end(), b.begin(), b.end());
    arr.insert(arr.end(), c.begin(), c.end());
    SectionBytes s(2901);
    s.Sized(ListHdr(1, 0, 3))
        .Block(arr)
        .Block({'t', 0, 0, 0})
        .Block({1, 0, 2, 0})
        .Block({'u', 0, 0, 0});
    s.Empty().CS();
    ASSERT_EQ(Read(s.bytes, 2901, 1), 0);
    EXPECT_TRUE(atEnd);
    ASSERT_EQ(list->skipSlots, 3);
    auto* r = static_cast<SKIP_RCD*>(list->skips);
    EXPECT_EQ(r[0].flags, 0x49u);
    EXPECT_STREQ(r[0].text, "t");
    EXPECT_EQ(r[0].entries[1], 2);
    EXPECT_TRUE(r[1].entries == nullptr);

    Put32(arr, 0, 0x49);
    SectionBytes w(5001);
    w.Sized(ListHdr(1, 0, 3))
        .Block(arr)
        .Block({'t', 0, 0, 0})
        .Block({1, 0, 2, 0})
        .Block({'u', 0, 0, 0});
    w.Empty().CS();
    EXPECT_EQ(DiffAt(Write(), w.bytes), -1);

    // An entry count past its block.
    Put16(arr, 16, 5);
    SectionBytes f(5001);
    f.Sized(ListHdr(1, 0, 3))
        .Block(arr)
        .Block({'t', 0, 0, 0})
        .Block({1, 0, 2, 0})
        .Block({'u', 0, 0, 0});
    f.Empty().CS();
    EXPECT_EQ(Read(f.bytes, 5001, 1), 3);
}

TEST_F(TileFileTest, SkipRecordsOldestForm) {
    // Revision 2913, type 2: 0 type, 2 source, 4 question, 6 value, 8 count,
    // 10 the entries.
    std::vector<uint8_t> old(14, 0);
    Put16(old, 0, 2);
    Put16(old, 2, 5);
    Put16(old, 4, 9);
    Put16(old, 8, 1);
    Put16(old, 10, 11);
    Put16(old, 12, 12);
    // Intermediate form: type 1 with its text block after it.
    std::vector<uint8_t> mid(22, 0);
    Put16(mid, 0, 1);
    Put16(mid, 2, 6);
    Put16(mid, 8, 7);
    Put16(mid, 16, 1);
    Put16(mid, 18, 21);
    Put16(mid, 20, 22);
    SectionBytes s(2913);
    s.Sized(ListHdr(1, 0, 2)).Block(old).Block(mid).Block({'x', 0, 0, 0}).CS();
    ASSERT_EQ(Read(s.bytes, 2913, 1), 0);
    EXPECT_TRUE(atEnd);
    auto* r = static_cast<SKIP_RCD*>(list->skips);
    EXPECT_EQ(r[0].flags, 0x49u);
    EXPECT_EQ(r[0].source, 5);
    EXPECT_EQ(r[0].question, 9);
    EXPECT_EQ(r[0].count, 1);
    EXPECT_EQ(r[0].entries[0], 11);
    EXPECT_EQ(r[0].entries[1], 12);
    EXPECT_EQ(r[1].source, 6);
    EXPECT_EQ(r[1].target, 7);
    EXPECT_STREQ(r[1].text, "x");
    EXPECT_EQ(r[1].entries[1], 22);
}

TEST_F(TileFileTest, OtherListTypesWriteNoTiles) {
    SectionBytes s(5001);
    s.Sized(ListHdr(1, 1)).Block(Rcd(4, 156)).CS();
    ASSERT_EQ(Read(s.bytes, 5001, 1), 0);
    list->flags = uint16_t((list->flags & ~0xEu) | (4 << 1));
    MemIO io(5001);
    EXPECT_EQ(Tile_WriteList(list, &io, 1), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    SectionBytes w(5001);
    w.Sized(ListHdr(4, 0)).CS();
    EXPECT_EQ(DiffAt(io.out, w.bytes), -1);
}

} // namespace
