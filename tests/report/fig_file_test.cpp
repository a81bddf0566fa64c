// The figure section of the project file: the current layout written and
// read back byte for byte, the 4.0 records, captions cut on reading,
// damaged sections, and the layout of 2900 and older with its tiles.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../tiles/txsty_fixture.h"
#include "banner_fixture.h"
#include "report/fig_file.h"
#include "report/fig_tile.h"
#include "section_bytes.h"

namespace {

// Test base for reading and writing the figure section in memory. A test either fills the list
// figs and calls Write, or builds section bytes by hand, and Read then puts the outcome in back.
// Sections of revision 2900 and older also yield tiles and marks. These three belong to the
// fixture and are released before every new read and at the end of the test.
class FigFileTest : public BannerTest {
protected:
    void TearDown() override {
        Fig_FreeList(&back);
        FreeOldTiles();
        BannerTest::TearDown();
    }
    FIGURE Work(int16_t type, ITEM_REF ref = 0) {
        FIGURE f;
        EXPECT_EQ(Fig_Init(&f), 0);
        f.type = type;
        f.item.item = ref;
        return f;
    }
    // The figure arrives by value, so f holds the same title, stub and group pointers the caller
    // made. They are read later through the list, so the local copy lets go of them instead of
    // freeing them.
    int Put(FIGURE f) {
        const int n = Fig_Insert(figs, &f, 0, 1);
        Fig_DetachContents(&f);
        return n;
    }
    // A null label leaves the row without FIGITEM_OWN_LABEL. The count is set by hand after
    // sizing, and each row is initialised before its fields are stored, so that the initialising
    // cannot wipe them.
    FIG_STUB_LIST* Stubs(const std::vector<std::pair<ITEM_REF, const char*>>& rows) {
        FIG_STUB_LIST* l = nullptr;
        Fig_SizeItemList(&l, int(rows.size()));
        l->count = int16_t(rows.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            Fig_InitItem(&l->items[k]);
            l->items[k].item = rows[k].first;
            if (rows[k].second) {
                l->items[k].label = S(rows[k].second);
                l->items[k].flags |= FIGITEM_OWN_LABEL;
            }
        }
        return l;
    }
    FIG_CMPGRP* Groups(int n) {
        FIG_CMPGRP* g = nullptr;
        Fig_NewCmpGroups(&g);
        // The number of groups sits in the flags word from bit 9 up. The old count is masked out
        // first because OR alone would mix the two: for n = 3 the bits added are 3 << 9 = 0x600,
        // and the groups then hold 1, 2 and 3.
        g->flags = (g->flags & ~FIGGRP_COUNT) | (uint32_t(n) << 9);
        for (int e = 0; e < n; ++e)
            g->groups[e] = int16_t(e + 1);
        return g;
    }
    Bytes Write(const FIG_LIST* l) {
        MemIO io(5001);
        EXPECT_EQ(Fig_WriteList(l, io), 0);
        return io.out;
    }
    // Returns the reader's result, which these tests expect to be 0 for a good section and 3 for a
    // damaged one. Earlier results are freed first, so a test may read many times. Tiles and marks
    // are asked for only up to revision 2900; later revisions pass null for both.
    int Read(const Bytes& b, int rev = 5001) {
        Fig_FreeList(&back);
        FreeOldTiles();
        MemIO io(rev, b);
        return Fig_ReadSection(io, &back, rev <= 2900 ? &tiles : nullptr,
                               rev <= 2900 ? &marks : nullptr);
    }
    void FreeOldTiles() {
        Fig_FreeOldTiles(&tiles);
        // ShoFree takes the address of a void pointer, so it clears at most the copy h. Without
        // setting marks to null by hand, the next Read or TearDown would free the same block
        // twice.
        void* h = marks;
        Util().ShoFree(&h);
        marks = nullptr;
    }
    // One current figure of a section: the 68-byte record and its blocks.
    static void Figure68(Stream& s, int16_t type, uint32_t flags = 0, const Bytes& stubs = {},
                         const std::vector<Bytes>& labels = {}, const char* caption = nullptr) {
        Bytes r(68, 0);
        pbase::StoreU32(&r[4], flags);
        pbase::StoreI16(&r[8], type);
        pbase::StoreU16(&r[36 + 22], 2);
        s.Sized(r);
        // The blocks must follow the record in this order: title, caption, compare groups, stub
        // list with one label block per row, own banner. An absent part still takes its place as
        // an empty block.
        s.Text(nullptr);
        s.Text(caption);
        s.Block({}); // no compare groups
        s.Block(stubs);
        for (const Bytes& l : labels)
            s.Block(l);
        s.Block({}); // no own banner
    }
    // Count and size are independent, so a test can claim more rows than the block holds. The head
    // is 8 bytes, a row 32, with its item number at 12. Only rows whose number fits are filled:
    // count 3 in 72 bytes writes rows at 8 and 40, then stops, since 8 + 64 + 14 = 86 is past the
    // end. A negative count fills nothing.
    static Bytes StubBlock(int count, size_t size) {
        Bytes b(size, 0);
        pbase::StoreI16(&b[4], int16_t(count));
        for (int k = 0; k < count && 8 + 32 * size_t(k) + 14 <= size; ++k)
            pbase::StoreU16(&b[8 + 32 * size_t(k) + 12], uint16_t(k + 1));
        return b;
    }
    FIG_LIST* back = nullptr;
    FIG_OLD_TILES tiles;
    uint8_t* marks = nullptr;
};

TEST_F(FigFileTest, EveryFigureTypeWritesReadsAndWritesTheSameBytes) {
    for (int16_t t = 1; t <= 10; ++t) {
        FIGURE f = Work(t, ITEM_REF(t));
        f.title = S("Title");
        // The text code at the end of the caption has to survive the round trip unchanged.
        f.caption = S("Caption \xFF\x01");
        f.banner = int16_t(t % 3);
        if (t == 2) f.stubs = Stubs({{1, "Row one"}, {2, nullptr}, {3, "Three"}});
        if (t == 8) {
            f.groups = Groups(3);
            f.groups->labels = Texts({"First", "Second"});
            // Two little-endian words, 1 and 2.
            f.groups->words = Blk<uint16_t>("\x01\x00\x02\x00", 4);
        }
        if (t == 4 || t == 9) f.ownBanner = NewBanner("Own", {{BANNER_KIND_FILTER}});
        if (t == 5) f.flags |= FIG_XTAB | FIG_LINE_GROUPS;
        Put(f);
    }
    // A figure of type 0 must keep its number when read back, so the figure after it stays number
    // 12 instead of moving up to 11.
    Put(Work(0)); // an empty place
    Put(Work(3));
    const Bytes bytes = Write(figs);
    ASSERT_EQ(Read(bytes), 0);
    ASSERT_EQ(back->count, 12);
    EXPECT_EQ(Fig_Get(back, 11)->type, 0);
    EXPECT_EQ(Fig_Get(back, 12)->type, 3);
    EXPECT_STREQ(Fig_Get(back, 2)->stubs->items[0].label, "Row one");
    EXPECT_EQ(Val(Fig_Get(back, 2)->stubs->items[1].label), nullptr);
    EXPECT_EQ(Fig_ItemListsEqual(Fig_Get(back, 2)->stubs, Fig_Get(figs, 2)->stubs), true);
    EXPECT_EQ(Fig_CompareGroups(Fig_Get(back, 8)->groups, Fig_Get(figs, 8)->groups), 1);
    ASSERT_NE(Val(Fig_Get(back, 4)->ownBanner), nullptr);
    EXPECT_TRUE(Fig_Get(back, 4)->ownBanner->flags & BANNER_OVERALL);
    EXPECT_EQ(Fig_Get(back, 5)->flags, FIG_XTAB | FIG_LINE_GROUPS);
    EXPECT_EQ(Write(back), bytes);
    // The first record: count, then 68 bytes whose pointer words are 0.
    ASSERT_GE(bytes.size(), 72u);
    // Each sized record has a 2-byte length before it: length 2 at 0, the count 12 at 2, length 68
    // at 4, and the first record itself from 6.
    EXPECT_EQ(pbase::LoadU16(&bytes[0]), 2);
    EXPECT_EQ(pbase::LoadI16(&bytes[2]), 12);
    EXPECT_EQ(pbase::LoadU16(&bytes[4]), 68);
    const uint8_t* r = &bytes[6];
    // Figure 1 has a title and a caption, yet no heap address may reach the file; otherwise two
    // writes of equal lists could differ.
    for (int off : {0, 12, 16, 24, 28, 32, 36, 44})
        EXPECT_EQ(pbase::LoadU32(r + off), 0u) << off;
    EXPECT_EQ(pbase::LoadI16(r + 8), 1);
    // Figure 1 was given banner 1 % 3 = 1.
    EXPECT_EQ(pbase::LoadI16(r + 20), 1);
    EXPECT_EQ(pbase::LoadU16(r + 36 + 12), 1);
}

TEST_F(FigFileTest, CountRecords) {
    // An empty list is the length 2, the count 0 and a 4-byte checksum. The checksum is the sum of
    // the bytes before it, here 2 + 0 + 0 + 0 = 2.
    EXPECT_EQ(Write(figs), (Bytes{2, 0, 0, 0, 2, 0, 0, 0}));
    ASSERT_EQ(Read(Write(figs)), 0);
    EXPECT_EQ(back->count, 0);
    // The first case has a count record of 3 bytes instead of 2, the second a count of 0x2711 =
    // 10001. Both checksums are right (2 + 0x11 + 0x27 = 0x3A), so it is the count record that
    // gets them refused.
    for (Bytes b : {Bytes{3, 0, 1, 0, 0, 4, 0, 0, 0}, Bytes{2, 0, 0x11, 0x27, 0x3A, 0, 0, 0}}) {
        EXPECT_EQ(Read(b), 3);
        EXPECT_EQ(Fig_Count(back), 0);
        Clear();
    }
}

TEST_F(FigFileTest, FourPointZeroRecords) {
    // Revisions up to 2914 store 76 bytes: type at 4, crosstab bit 1 of the
    // word at 16, banner at 18, the own item at 32.
    auto section = [](int size, bool groups) {
        Stream s;
        s.wordBlocks = true;
        s.Sized({1, 0});
        // The filler is not zero, so a reader that takes a field from the wrong offset of the
        // 76-byte record gets 0xABAB instead of a harmless 0.
        Bytes r(size_t(size), 0xAB);
        if (size == 76) {
            pbase::StoreI16(&r[4], 4);
            // All 16 bits are set although only bit 1 means crosstab. The flags expected below
            // show that the others do not leak into the figure.
            pbase::StoreU16(&r[16], 0xFFFF);
            pbase::StoreI16(&r[18], 7);
            std::fill(r.begin() + 32, r.begin() + 64, 0);
            pbase::StoreU16(&r[32 + 12], 9);
        } else {
            std::fill(r.begin(), r.end(), 0);
            pbase::StoreI16(&r[8], 4);
        }
        s.Sized(r);
        s.Text(nullptr);
        s.Text(nullptr);
        if (groups) {
            // A group record with the count 2 from bit 9 of its flags, followed by two empty
            // blocks for its labels and words. Without groups a single empty block stands in for
            // all three.
            Bytes g(120, 0);
            pbase::StoreU32(&g[4], 2u << 9);
            s.Block(g);
            s.Block({});
            s.Block({});
        } else {
            s.Block({});
        }
        s.Block({});
        s.Block({});
        s.Checksum();
        return s.bytes;
    };
    ASSERT_EQ(Read(section(76, true), 2914), 0);
    const FIGURE* f = Fig_Get(back, 1);
    EXPECT_EQ(f->type, 4);
    EXPECT_EQ(f->flags, FIG_XTAB | FIG_LINE_GROUPS);
    EXPECT_EQ(f->banner, 7);
    EXPECT_EQ(f->item.item, 9);
    // The revision fixes the record size: 2914 takes 76 bytes and 2915 takes 68, and each refuses
    // the other with 3.
    EXPECT_EQ(Read(section(68, false), 2914), 3);
    Clear();
    ASSERT_EQ(Read(section(68, true), 2915), 0);
    // The stored flags word was 0, so the reader itself sets FIG_LINE_GROUPS.
    EXPECT_EQ(Fig_Get(back, 1)->flags, FIG_LINE_GROUPS) << "4.0 files mark their groups";
    EXPECT_EQ(Read(section(76, false), 2915), 3);
    Clear();
}

TEST_F(FigFileTest, LongCaptionsAreCutWithoutSplittingATextCode) {
    // The limit is 2000 bytes, and 0xFF starts a two-byte text code. Alone at 2000 it would lose
    // its second byte to the cut, so it goes too and 1999 remain. At 1999 and 2000 the two bytes
    // form a whole code and stay. A caption of exactly 2000 bytes is not cut, so its last byte is
    // left alone.
    struct {
        size_t len;
        std::vector<std::pair<size_t, uint8_t>> bytes; // 1-based positions
        size_t want;
    } cases[] = {
        {2500, {}, 2000},
        {2500, {{2000, 0xFF}}, 1999},
        {2500, {{1999, 0xFF}, {2000, 0xFF}}, 2000},
        {2000, {{2000, 0xFF}}, 2000},
    };
    for (const auto& c : cases) {
        std::string cap(c.len, 'a');
        for (auto [at, v] : c.bytes)
            cap[at - 1] = char(v);
        Stream s;
        s.Sized({1, 0});
        Figure68(s, 1, 0, {}, {}, cap.c_str());
        s.Checksum();
        ASSERT_EQ(Read(s.bytes), 0) << c.len;
        EXPECT_EQ(std::strlen(Fig_Get(back, 1)->caption), c.want) << c.bytes.size();
    }
}

TEST_F(FigFileTest, DamagedStubListsAndBannersGiveThreeAndKeepTheFiguresBefore) {
    // The four letters of open fill a whole heap step, leaving no spare byte behind them that
    // could pass for the missing zero.
    const Bytes two = {'a', 0}, open = {'a', 'b', 'c', 'd'}; // heap steps of 4
    // A block of 72 bytes has room for two rows (8 + 2 x 32), one of 104 for three. A count of 0
    // in 72 bytes is accepted. The block for 2001 rows is large enough for them, so there the
    // count itself is refused.
    struct Case {
        Bytes block;
        std::vector<Bytes> labels;
        int rc;
    } cases[] = {
        {StubBlock(2, 72), {two, two}, 0},
        {StubBlock(0, 72), {}, 0},
        {StubBlock(3, 72), {two, two, two}, 3}, // the count wants 104 bytes
        {StubBlock(1, 104), {two}, 3},          // more room than the count
        {StubBlock(-1, 72), {}, 3},
        {StubBlock(2001, 8 + 32 * 2001), {}, 3},
        {StubBlock(2, 72), {two, open}, 3}, // a label without its zero
        {Bytes(6, 0), {}, 3},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        Stream s;
        s.Sized({2, 0});
        Figure68(s, 2);
        Figure68(s, 2, 0, cases[k].block, cases[k].labels);
        s.Checksum();
        EXPECT_EQ(Read(s.bytes), cases[k].rc) << k;
        ASSERT_NE(back, nullptr);
        // The damaged figure is the second of two. It is dropped whole, while the good one before
        // it stays in the list.
        EXPECT_EQ(back->count, cases[k].rc ? 1 : 2) << k;
        EXPECT_EQ(Fig_Get(back, 1)->type, 2) << k;
        Clear();
    }
    // An own banner whose block cannot hold its items.
    Stream s;
    s.Sized({1, 0});
    Bytes r(68, 0);
    pbase::StoreI16(&r[8], 4);
    s.Sized(r);
    // Empty title, caption, groups and stub list, so that the next block is read as the own
    // banner.
    for (int k = 0; k < 4; ++k)
        s.Block({});
    Bytes banner(144, 0);
    pbase::StoreU32(&banner[4], 5);
    s.Block(banner);
    s.Checksum();
    EXPECT_EQ(Read(s.bytes), 3);
    EXPECT_EQ(back->count, 0);
    Clear();
}

// ---- The layout of 2900 and older ----

// One old figure: the 93-byte record and its blocks (word-count blocks).
struct OldFig {
    uint8_t type = 0;
    int16_t item = 5;
    // Bit 8 of w22 shows the title; with the bit clear the converted figure has none.
    uint16_t w22 = 1u << 8, w46 = 0, w40 = 0;
    int groups = 0; // entries of an old compare-groups record, 0 none
    std::vector<std::pair<int16_t, const char*>> rows;
    Bytes breaks;
    const char* title = "T";
    void Put(Stream& s) const {
        Bytes r(93, 0);
        r[4] = type;
        pbase::StoreI16(&r[10], 2);
        pbase::StoreU16(&r[22], w22);
        pbase::StoreI16(&r[26], 1000);
        pbase::StoreU16(&r[40], w40);
        pbase::StoreU16(&r[46], w46);
        // The old 18-byte item starts at 63 of the record and keeps its item number at 6, as the
        // stub rows below do.
        pbase::StoreI16(&r[63 + 6], item);
        s.Sized(r);
        s.Text(title);
        s.Text("Cap");
        if (groups) {
            Bytes g(56, 0);
            // The old layout counts groups from bit 6 of the first word, so 3 groups store 0xC0.
            // Only one block follows this record, where the 4.0 layout has two.
            pbase::StoreU16(&g[0], uint16_t(groups << 6));
            s.Block(g);
            s.Block({});
        } else {
            s.Block({});
        }
        if (rows.empty()) {
            s.Block({});
        } else {
            // A 2-byte head with the row count in its first byte, then 18 bytes a row. The labels
            // follow as separate texts, one for each row even when it is empty.
            Bytes b(2 + 18 * rows.size(), 0);
            b[0] = uint8_t(rows.size());
            for (size_t k = 0; k < rows.size(); ++k) {
                b[2 + 18 * k] = 1;
                pbase::StoreI16(&b[2 + 18 * k + 6], rows[k].first);
            }
            s.Block(b);
            for (auto& row : rows)
                s.Text(row.second);
        }
        s.Block({}); // no own banner
        s.Block(breaks);
    }
};

Bytes OldSection(const std::vector<OldFig>& figs) {
    Stream s;
    s.wordBlocks = true;
    // The count goes into a single byte with a zero above it, so a section built here can hold at
    // most 255 figures.
    s.Sized({uint8_t(figs.size()), 0});
    for (const OldFig& f : figs)
        f.Put(s);
    s.Checksum();
    return s.bytes;
}

TEST_F(FigFileTest, OldFiguresBecomeFiguresAndTilesWithoutTheInlineGraphics) {
    OldFig graphic;
    graphic.type = 7;
    OldFig cmp3, cmp2, bar;
    cmp3.type = cmp2.type = 5;
    cmp3.groups = 3;
    cmp2.groups = 2;
    bar.type = 2;
    bar.w22 = 0; // the title is not shown
    // The three settings make 2 + 32 + 256 = 0x122 and come back below as separate chart options
    // of the tile: 1, 1 and 2.
    bar.w40 = (1u << 1) | (1u << 5) | (2u << 7);
    bar.breaks = {1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(Read(OldSection({graphic, cmp3, graphic, cmp2, bar}), 2500), 0);
    // Five old figures give five tiles but only three figures, because the two of type 7 become
    // graphic tiles. The rest are numbered without gaps. Old type 5 splits by its groups: with
    // three it stays 5, with two it becomes 8.
    ASSERT_EQ(back->count, 3);
    EXPECT_EQ(Fig_Get(back, 1)->type, 5);
    EXPECT_EQ(Fig_Get(back, 2)->type, 8);
    EXPECT_EQ(Fig_Get(back, 3)->type, 4);
    EXPECT_EQ(Val(Fig_Get(back, 3)->title), nullptr);
    EXPECT_STREQ(Fig_Get(back, 2)->title, "T");
    struct {
        int tile, kind, figNum;
    } want[] = {{0, 15, 0}, {1, 14, 1}, {2, 15, 0}, {3, 11, 2}, {4, 8, 3}};
    for (auto w : want) {
        EXPECT_EQ(Tile_GetKind(&tiles.refs[w.tile]), w.kind) << w.tile;
        if (w.figNum) {
            EXPECT_EQ(Fig_GetTileFigNum(&tiles.refs[w.tile]), w.figNum) << w.tile;
        }
    }
    EXPECT_STREQ(tiles.refs[0].graphic->text, "Cap");
    TILE_REF* b = &tiles.refs[4];
    EXPECT_EQ(Fig_GetChartOpt1(b), 1);
    EXPECT_EQ(Fig_GetChartCounts(b), 1);
    EXPECT_EQ(Fig_GetChartOpt5(b), 2);
    EXPECT_EQ(Fig_GetAxisShort(b, 0), 1000);
    EXPECT_EQ(Fig_IsInValueList(b, 2, 1), 1);
    EXPECT_EQ(Fig_GetCaptionStyle1(b), 6) << "a style the project lacks keeps the default";
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(marks, nullptr);
}

TEST_F(FigFileTest, OldStubListsDropEmptyRowsAndOneRowBecomesTheOwnItem) {
    OldFig none, one, two;
    // Rows with item 0 are dropped, and what remains decides the form. No rows leave an empty
    // list, not a null one. A single row, 7, becomes the figure's own item without its label, and
    // the list goes. Two rows stay a list.
    none.rows = {{0, "a"}, {0, "b"}};
    one.rows = {{0, "a"}, {7, "seven"}};
    two.rows = {{3, ""}, {0, "x"}, {4, "four"}};
    ASSERT_EQ(Read(OldSection({none, one, two}), 2500), 0);
    ASSERT_EQ(back->count, 3);
    ASSERT_NE(Val(Fig_Get(back, 1)->stubs), nullptr);
    EXPECT_EQ(Fig_Get(back, 1)->stubs->count, 0);
    EXPECT_EQ(Val(Fig_Get(back, 2)->stubs), nullptr);
    EXPECT_EQ(Fig_Get(back, 2)->item.item, 7);
    EXPECT_EQ(Val(Fig_Get(back, 2)->item.label), nullptr);
    const FIG_STUB_LIST* l = Fig_Get(back, 3)->stubs;
    ASSERT_EQ(l->count, 2);
    EXPECT_EQ(l->items[0].flags & FIGITEM_OWN_LABEL, 0u) << "an empty label";
    EXPECT_STREQ(l->items[1].label, "four");
    EXPECT_EQ(l->items[1].flags & FIGITEM_OWN_LABEL, FIGITEM_OWN_LABEL);
}

TEST_F(FigFileTest, OldItemsConvert) {
    uint8_t old[18] = {};
    // All six low bits are set, making 0x3F. They spread over two fields: the item flags become 3
    // + 12 = 15 and binFlags becomes 1.
    old[0] = 1 | 2 | 4 | 8 | (3 << 4);
    pbase::StoreI16(old + 6, -4);
    pbase::StoreI16(old + 8, 2);
    pbase::StoreU32(old + 12, 0x800);
    old[16] = 0x21;
    FIG_ITEM i;
    ASSERT_EQ(FigItem_FromOld(old, &i, 1900), 0);
    EXPECT_EQ(i.flags, 3u | (3u << 2));
    EXPECT_EQ(i.bins.binFlags, 1);
    // A negative old number is stored as its absolute value with 0x2000 added, so -4 becomes
    // 0x2004. The positive 6 further down stays as it is.
    EXPECT_EQ(i.item, ITEM_REF(0x2000 | 4));
    EXPECT_EQ(i.rescale, 2);
    // The word at 10 is still 0 here and reads back as -1; once it holds 3, the sort is 3.
    EXPECT_EQ(i.bins.sort, -1);
    EXPECT_EQ(i.stat.stats, 0x800u);
    EXPECT_EQ(i.stat.boxes, 0x21);
    pbase::StoreI16(old + 6, 6);
    pbase::StoreI16(old + 10, 3);
    ASSERT_EQ(FigItem_FromOld(old, &i, 1900), 0);
    EXPECT_EQ(i.item, 6);
    EXPECT_EQ(i.bins.sort, 3);
    FigItem_FromOld(nullptr, &i, 1900);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
}

TEST_F(FigFileTest, DamagedOldSectionsGiveThree) {
    OldFig good;
    Bytes typed = OldSection({good});
    // The offset adds up the count's length (2), the count (2), the figure's length (2) and the
    // place of the type in the record (4).
    typed[2 + 2 + 2 + 4] = 9; // old type above 8
    EXPECT_EQ(Read(typed, 2500), 3);
    Clear();
    OldFig breaks = good;
    breaks.breaks = {1, 0, 2, 0}; // the second run has no zero
    EXPECT_EQ(Read(OldSection({good, breaks}), 2500), 3);
    EXPECT_EQ(back->count, 1);
    Clear();
}

} // namespace
