// The banner section of the project file (its bytes, the older layouts,
// damaged sections) and the banner's clipboard item.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../fuzz/seed_out.h"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../tiles/txsty_fixture.h"
#include "banner_fixture.h"
#include "section_bytes.h"

namespace {

constexpr uint32_t k2D = BANNER_KIND_2D, k3D = BANNER_KIND_3D, kFilter = BANNER_KIND_FILTER;

// A stored item of the current layout: its flags, part 1 and 2, form
// select; stale pointer places as an old writer left them.
Bytes Item64(uint32_t flags, uint16_t p1 = 0, int16_t r1 = 0, uint16_t p2 = 0,
             int16_t formSel = 0) {
    // Numbers go in at fixed offsets and the rest stays zero. The filler at 0 and 8 must have no
    // effect on reading.
    Bytes b(64, 0);
    pbase::StoreU32(&b[0], 0xDEADBEEF);
    pbase::StoreU32(&b[4], flags);
    pbase::StoreU32(&b[8], 0xDEADBEEF);
    pbase::StoreU16(&b[36], p1);
    pbase::StoreI16(&b[38], r1);
    // The 2 here and at offset 58 is what the writer stores for an item whose bins were never set,
    // so written banners can be compared with this block.
    pbase::StoreU16(&b[46], 2);
    pbase::StoreU16(&b[48], p2);
    pbase::StoreU16(&b[58], 2);
    pbase::StoreI16(&b[60], formSel);
    return b;
}

// One banner's section: the count, the block, the name, seven empty label
// blocks per item (or the given ones), the checksum.
struct Section {
    int16_t count = 1;
    Bytes block;
    const char* name = "Regions"; // with its zero, a whole number of heap steps
    int items = 1;
    std::vector<Bytes> labels; // replaces the first label blocks
    // Handed on to the stream that builds the blocks. The tests set it for revisions up to 2917.
    bool wordBlocks = false;
    // The parts must come in the order the reader takes them. With a count of zero there is no
    // block, name or label, just the count and the checksum.
    Bytes Build() const {
        Stream s;
        s.wordBlocks = wordBlocks;
        s.Sized({uint8_t(count), uint8_t(count >> 8)});
        if (count > 0) {
            s.Block(block);
            s.Text(name);
            // Labels run item by item, seven each, and a missing one still takes an empty block.
            // Two items therefore need 14 blocks, which is why items must match the count inside
            // the block.
            for (int k = 0; k < 7 * items; ++k)
                s.Block(size_t(k) < labels.size() ? labels[size_t(k)] : Bytes{});
        }
        // Taken last, so a section that a test has altered still gets a checksum for its altered
        // content.
        s.Checksum();
        return s.bytes;
    }
};

// A 16-byte header comes first, with the item count sharing its word at offset 4 with the banner's
// flags; extra adds such flags. The 64-byte items follow.
Bytes CurrentBlock(const std::vector<Bytes>& items, int16_t sortOn = 1, uint32_t extra = 0) {
    Bytes b(16, 0);
    pbase::StoreU32(&b[4], uint32_t(items.size()) | extra);
    pbase::StoreI16(&b[12], sortOn);
    for (const Bytes& i : items)
        b.insert(b.end(), i.begin(), i.end());
    // The block has room for two items at least: 16 + 2 * 64 = 144. One item fills 80 bytes and
    // the rest is zeros; three items need 208.
    while (b.size() < 144)
        b.push_back(0);
    return b;
}

class BannerFileTest : public BannerTest {
protected:
    Bytes Write(const BANNER_LIST* l) {
        MemIO io(5001);
        EXPECT_EQ(BannerList_Write(l, io), 0);
        return io.out;
    }
    int Read(const Bytes& b, BANNER_LIST** out, int rev = 5001) {
        MemIO io(rev, b);
        return BannerList_ReadSection(io, out);
    }
    // The banner of a one-banner section, or null.
    BANNER_LIST* back = nullptr;
    void TearDown() override {
        // Goes before the base class takes the project down. Tests that read several sections also
        // free in between, because each read stores a new list in the same pointer.
        BannerList_Free(&back);
        BannerTest::TearDown();
    }
};

TEST_F(BannerFileTest, WritesTheDocumentedBytes) {
    EXPECT_EQ(Write(banners), (Bytes{2, 0, 0, 0, 2, 0, 0, 0}));
    BANNER* b = NewBanner("Regions", {{k2D | BNI_XTAB_LABEL, 5, 2, 0, 0, 3, {"Own"}}});
    b->flags |= BANNER_OVERALL; // never stored
    b->items[0].reserved = 0;
    Add(b);
    Section want;
    want.block = CurrentBlock({Item64(k2D | BNI_XTAB_LABEL, 5, 2, 0, 3)});
    // The writer stores zero in the pointer places.
    pbase::StoreU32(&want.block[16], 0);
    // The item starts after the 16-byte header, so its places at 0 and 8 are at 16 and 24 of the
    // block.
    pbase::StoreU32(&want.block[24], 0);
    // A label is stored with its terminating zero. The other six are expected as empty blocks.
    want.labels = {{'O', 'w', 'n', 0}};
    EXPECT_EQ(Write(banners), want.Build());
    ASSERT_EQ(want.block.size(), 144u);
}

TEST_F(BannerFileTest, ReadsAndWritesBack) {
    // The first item has a different text in each of the seven labels, so a label read into the
    // wrong place shows up. The banner without items checks that a block with no items is also
    // read to its end.
    Add(NewBanner("A", {{k3D | BNI_HEADER1,
                         1,
                         2,
                         ITEM_REF(0x2000 | 4),
                         0,
                         -1,
                         {"x", "o", "f", "h1", "h2", "h3", "c"}},
                        {kFilter},
                        {kFilter}}));
    // 3 is the last of the three items and so still valid; a value outside them would not survive
    // the reading.
    B(1)->sortOn = 3;
    Add(NewBanner("B", {}));
    const Bytes bytes = Write(banners);
    ASSERT_EQ(Read(bytes, &back), 0);
    ASSERT_EQ(back->count, 2);
    EXPECT_EQ(Banner_IsEqual(BannerList_Get(back, 1), B(1)), 1);
    EXPECT_EQ(Str(BannerList_Get(back, 1)->items[0].header[2]), "h3");
    EXPECT_EQ(Val(BannerList_Get(back, 1)->sortOn), 3);
    // Writing the list that was read must give the same bytes, which also covers fields not
    // compared above.
    EXPECT_EQ(Write(back), bytes);
}

// From revision 2916 on the stored kind is the one used in memory. Up to 2915 it is one lower, so
// a stored 1 means 3D in 2915 but 2D in 2916.
TEST_F(BannerFileTest, OlderRevisionsNumberKindsFromZero) {
    struct {
        int rev;
        uint32_t stored;
        int kind;
    } cases[] = {{2915, 1, BANNER_KIND_3D},
                 {2916, 1, BANNER_KIND_2D},
                 {2915, 2, kFilter},
                 {5001, 4, BANNER_KIND_GROUP}};
    for (const auto& c : cases) {
        Section s;
        // All upper flag bits are set, the sort item is 0 and the overall flag is on, to show what
        // the reader drops or corrects.
        s.block = CurrentBlock({Item64(c.stored | 0xFFFF0000u, 3)}, 0, BANNER_OVERALL);
        s.wordBlocks = c.rev <= 2917;
        ASSERT_EQ(Read(s.Build(), &back, c.rev), 0) << c.rev;
        const BANNER* b = BannerList_Get(back, 1);
        EXPECT_EQ(BannerItem_Kind(&b->items[0]), c.kind) << c.rev;
        EXPECT_EQ(b->items[0].flags & ~BNI_KEPT, 0u);
        EXPECT_EQ(Val(b->sortOn), 1); // 0 is outside the items
        EXPECT_EQ(b->flags & BANNER_OVERALL, 0u);
        EXPECT_EQ(Val(b->items[0].xtabLabel), nullptr);
        BannerList_Free(&back);
    }
    // Revisions 2901 to 2914: a 12-byte header.
    Bytes mid(12, 0);
    // In this header the sort item is at offset 8 and the item count is the byte at 10.
    pbase::StoreI16(&mid[8], 2);
    mid[10] = 2;
    for (int k = 0; k < 2; ++k) {
        // Kind 0 is 2D in this numbering. The parts 7 and 8 differ, so the second item proves that
        // items are read from offset 12 in steps of 64.
        Bytes i = Item64(0, uint16_t(7 + k));
        mid.insert(mid.end(), i.begin(), i.end());
    }
    Section s;
    s.block = mid;
    s.items = 2;
    s.wordBlocks = true;
    ASSERT_EQ(Read(s.Build(), &back, 2910), 0);
    EXPECT_EQ(Banner_Count(BannerList_Get(back, 1)), 2);
    EXPECT_EQ(Val(BannerList_Get(back, 1)->sortOn), 2);
    EXPECT_EQ(BannerItem_Kind(&BannerList_Get(back, 1)->items[1]), BANNER_KIND_2D);
    EXPECT_EQ(BannerList_Get(back, 1)->items[1].part1, 8);
}

TEST_F(BannerFileTest, TheOldestLayoutConvertsItsItems) {
    // An old item has 44 bytes. Its parts are signed: a positive number is a question, a negative
    // one a group.
    auto old = [](uint16_t flags, int16_t p1, int16_t r1, int16_t s1, int16_t p2, int16_t s2,
                  int16_t sel) {
        Bytes i(44, 0);
        pbase::StoreU16(&i[0], flags);
        pbase::StoreI16(&i[30], p1);
        pbase::StoreI16(&i[32], r1);
        pbase::StoreI16(&i[34], s1);
        pbase::StoreI16(&i[36], p2);
        pbase::StoreI16(&i[40], s2);
        pbase::StoreI16(&i[42], sel);
        return i;
    };
    Bytes blk(8, 0);
    // Sort item 9 lies outside the three items given at offset 6, so the reader falls back to 1.
    pbase::StoreI16(&blk[4], 9);
    blk[6] = 3;
    for (const Bytes& i :
         {old(0 | (1u << 12) | (1u << 5) | (1u << 6), -3, 2, 0, 0, 0, -7),
          old(1 | (1u << 13) | (1u << 9), 5, 0, 4, -2, 0, 3), old(6, 0, 0, 0, 0, 0, 0)})
        blk.insert(blk.end(), i.begin(), i.end());
    Section s;
    s.block = blk;
    s.items = 3;
    s.wordBlocks = true;
    ASSERT_EQ(Read(s.Build(), &back, 2900), 0);
    const BANNER* b = BannerList_Get(back, 1);
    EXPECT_EQ(Val(b->sortOn), 1);
    const BANNER_ITEM& a = b->items[0];
    EXPECT_EQ(a.flags, k2D | BNI_XTAB_LABEL);
    // A stored -3 is group 3 and becomes 0x2000 | 3. In the second item -2 becomes 0x2000 | 2 in
    // the same way, while 5 stays question 5.
    EXPECT_EQ(a.part1, 0x2000 | 3);
    EXPECT_EQ(a.rescale1, 2);
    // A stored sort of 0 becomes -1; other values stay, like the 4 in the second item.
    EXPECT_EQ(a.bins1.sort, -1);
    // Bits 5 and 6 of the old flags give 3 here; the second item has neither and gets 2.
    EXPECT_EQ(a.bins1.binFlags, 3);
    EXPECT_EQ(a.bins2.binFlags, 3);
    // The stored -7 is negative, and it comes back as -1.
    EXPECT_EQ(a.formSel, -1);
    const BANNER_ITEM& m = b->items[1];
    EXPECT_EQ(m.flags, k3D | BNI_HEADER1);
    EXPECT_EQ(m.part1, 5);
    EXPECT_EQ(m.bins1.sort, 4);
    EXPECT_EQ(m.part2, 0x2000 | 2);
    EXPECT_EQ(m.bins2.sort, -1);
    EXPECT_EQ(m.bins1.binFlags, 2);
    // The old kind 6 also ends up as a filter.
    EXPECT_EQ(BannerItem_Kind(&b->items[2]), kFilter);
}

TEST_F(BannerFileTest, DamagedSectionsGiveThreeAndKeepNothing) {
    Section good;
    good.block = CurrentBlock({Item64(k2D, 1)});
    ASSERT_EQ(Read(good.Build(), &back), 0);
    BannerList_Free(&back);
    // Except in the last case the checksum is made after the damage, so it cannot be what gives
    // the section away: the reader has to notice the bad count, size or label itself.
    std::vector<Bytes> bad;
    {
        Section s = good;
        // 101 banners are announced, with the data of one behind the count.
        s.count = 101;
        bad.push_back(s.Build());
    }
    {
        Section s = good;
        s.block.resize(208); // room for three items, a count of one
        bad.push_back(s.Build());
    }
    {
        Section s = good;
        // Three items would need 16 + 3 * 64 = 208 bytes, so reading them would run past the
        // block.
        pbase::StoreU32(&s.block[4], 3); // three items in 144 bytes
        bad.push_back(s.Build());
    }
    {
        Section s = good;
        s.labels = {{'a', 'b', 'c', 'd'}}; // no terminating zero
        bad.push_back(s.Build());
    }
    {
        Section s = good;
        s.labels = {Bytes(202, 'x')};
        s.labels[0].back() = 0; // 201 characters
        bad.push_back(s.Build());
    }
    {
        Bytes b = good.Build();
        // The last byte belongs to the checksum, so here the content is good and the sum is wrong.
        b.back() ^= 1;
        bad.push_back(b);
    }
    for (size_t k = 0; k < bad.size(); ++k) {
        // back is null before each read, and a failed read must leave no partly filled list in it.
        EXPECT_EQ(Read(bad[k], &back), 3) << k;
        EXPECT_EQ(back, nullptr) << k;
        Clear();
    }
}

class BannerClipTestF : public BannerClipTest {
protected:
    // The size is asked for first, and the writer must then move the pointer by exactly that much.
    // The 8 spare bytes take a small overrun, which the comparison then reports.
    Bytes Copy(int n) {
        const int size = Banner_SizeClip(banners, full, n);
        Bytes b(size_t(size) + 8, 0xEE);
        uint8_t* p = b.data();
        Banner_ToClip(banners, full, &p, n);
        EXPECT_EQ(p - b.data(), size);
        b.resize(size_t(size));
        return b;
    }
    // len cuts the data short; its default is larger than any buffer and so means all of it. used
    // tells how far the paste moved the read pointer.
    int Paste(const Bytes& b, int mode, size_t len = size_t(-1), size_t* used = nullptr) {
        const uint8_t* p = b.data();
        const uint8_t* end = b.data() + (len < b.size() ? len : b.size());
        int r = Banner_FromClip(banners, full, &p, end, 0, mode, &owner);
        if (used) *used = size_t(p - b.data());
        return r;
    }
};

TEST_F(BannerClipTestF, ABannerWithoutItemsIsTheTaggedItemAlone) {
    Add(NewBanner("Empty", {}));
    const Bytes b = Copy(1);
    ASSERT_EQ(b.size(), size_t(kBannerClipSize));
    EXPECT_EQ(pbase::LoadU32(b.data()), 64u);
    EXPECT_EQ(pbase::LoadI16(&b[4]), 1);
    // There is nothing to add: the result is 0, not a banner number, and the list keeps its one
    // banner.
    EXPECT_EQ(Paste(b, 1), 0);
    EXPECT_EQ(banners->count, 1);
}

TEST_F(BannerClipTestF, PasteModesAndWhatItemsBringAlong) {
    Questions(3);
    const int g = AddGroup("Brands", {1, 2});
    const int r = Insert(Make(RESCALE_SRC_NUMBERS, 3, 2, "Bands"));
    const int sel = AddFormSel("Adults");
    // Two other banners come first, so a result of 3 can only mean Region.
    Add(NewBanner("x", {{kFilter}}));
    Add(NewBanner("y", {{kFilter}}));
    // The first item has a label text but not the flag that puts it to use.
    Add(NewBanner(
        "Region",
        {{k2D | BNI_HEADER1, 3, int16_t(r), 0, 0, int16_t(sel), {"not in use", "", "", "Head"}},
         {k3D, 2, 0, ITEM_REF(0x2000 | g), int16_t(r)},
         {kFilter, 0, 0, 0, 0, -1, {"", "", "", "", "", "", "Col"}}}));
    const Bytes b = Copy(3);
    // A banner whose items bring a group, a rescale and a form select along.
    FuzzSeed_Keep("banner_clip_fuzz", "region", FuzzSeed_With({0}, b));
    B(3)->name[0] = 'r'; // only the name's case differs now
    size_t used = 0;
    // Mode 1 looks for an equal banner first. It finds number 3 although the case of the name
    // differs, and returns it without adding anything.
    EXPECT_EQ(Paste(b, 1, size_t(-1), &used), 3);
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(banners->count, 3);
    EXPECT_EQ(QGroup_ProjectList()->count, 1); // reused, not added
    // Mode 3 only searches and returns -1 if nothing matches. Mode 2 adds a copy even though an
    // equal banner exists; its number 4 shows that mode 3 added none.
    EXPECT_EQ(Paste(b, 3), 3);
    EXPECT_EQ(Paste(b, 2), 4);
    EXPECT_EQ(Str(B(4)->name), "Copy of Region");
    EXPECT_EQ(Val(B(4)->items[0].xtabLabel), nullptr); // its flag is clear
    EXPECT_EQ(B(4)->items[1].part2, 0x2000 | g);
    EXPECT_EQ(Banner_IsEqual(B(4), B(3)), 0);
    // Takes off the 8 characters of "Copy of ", moving the terminating zero along. The banners are
    // then equal, though only B(3) still has the unused label, so such a label does not count.
    std::memmove(B(4)->name, B(4)->name + 8, std::strlen(B(4)->name + 8) + 1);
    EXPECT_EQ(Banner_IsEqual(B(4), B(3)), 1);
    // A question the project no longer holds as it was: the item names none.
    Qst_Get(Qst_ProjectStore(), 3)->scale = int16_t(AddScale(SC_CHECKBOX, 20));
    // With question 3 on another scale the pasted banner no longer equals B(3). Mode 3 finds
    // nothing and mode 1 has to add it as number 5.
    EXPECT_EQ(Paste(b, 3), -1);
    EXPECT_EQ(Paste(b, 1), 5);
    EXPECT_EQ(B(5)->items[0].part1, 0);
    // Question 2 is unchanged, so only the item that used question 3 loses its reference.
    EXPECT_EQ(B(5)->items[1].part1, 2);
}

TEST_F(BannerClipTestF, MalformedDataAddsNothing) {
    Questions(2);
    const int g = AddGroup("Brands", {1, 2});
    const int sel = AddFormSel("Adults");
    Add(NewBanner("Region", {{k3D, 1, 0, ITEM_REF(0x2000 | g), 0, int16_t(sel), {"a"}}}));
    const Bytes b = Copy(1);
    // Another project: nothing the banner refers to but its questions.
    ASSERT_EQ(BannerList_Delete(banners, 1), 0);
    // With the group and the form select gone, a successful paste has to create them from the
    // clipboard data.
    ASSERT_EQ(QGroup_Delete(QGroup_ProjectList(), 1, 1), 0);
    ASSERT_EQ(FormSel_Delete(FormSel_ProjectList(), 1), 0);
    // Every shorter length is tried, so the data ends once inside each field. The lists must stay
    // empty, including those for the group and form select, and used must change from 99 to 0: the
    // read pointer stays at the start.
    for (size_t len = 0; len < b.size(); ++len) {
        size_t used = 99;
        EXPECT_EQ(Paste(b, 1, len, &used), -2) << len;
        EXPECT_EQ(used, 0u) << len;
        ASSERT_EQ(banners->count, 0) << len;
        ASSERT_EQ(QGroup_ProjectList()->count, 0) << len;
        ASSERT_EQ(FormSel_ProjectList()->count, 0) << len;
        ASSERT_EQ(Errors(), 0) << len;
    }
    // The same bytes in full are accepted, so the failures above come from the cut alone.
    EXPECT_EQ(Paste(b, 1), 1);
    EXPECT_EQ(QGroup_ProjectList()->count, 1);
    EXPECT_EQ(FormSel_ProjectList()->count, 1);
}

} // namespace
