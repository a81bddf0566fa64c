// Page lists of paged surveys: layout, file form, pages and roles.
#include <cstring>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/pagelist.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds page lists in memory or from handmade file bytes and checks their layout, look-ups, roles
// and the walk through their pages. The entry block behind them starts with five special entries,
// reached as pages -1 to -5, and the ordinary pages follow from slot 5, so page 2 is slot 6. The
// tests share l, which TearDown frees before it expects no blocks in use; copies and lists made in
// a loop are freed by the test itself.
class PageListTest : public TilesTest {
protected:
    void TearDown() override {
        PageList_Free(&l);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // A list of pages holding the given tile counts, from tile 1 on.
    void Make(std::vector<int> counts) {
        ASSERT_EQ(PageList_New(&l, int(counts.size())), 0);
        // Tiles are numbered through the whole list: counts of 2, 2 and 4 give first tiles 1, 3
        // and 5.
        int first = 1;
        for (size_t i = 0; i < counts.size(); i++) {
            PAGE_ENTRY* e = PageList_GetPage(l, int(i) + 1);
            e->firstTile = int16_t(first);
            e->tileCount = int16_t(counts[i]);
            first += counts[i];
        }
    }
    PAGE_LIST* l = nullptr;
};

// The record and entry block of a two-page list as the file holds them.
Bytes FileBytes(uint32_t flags, int16_t pages, int entries) {
    Bytes f;
    pbase::ByteWriter w(f);
    w.U32(24);
    Bytes rec(24, 0);
    pbase::StoreU32(rec.data() + 4, flags);
    pbase::StoreI16(rec.data() + 8, pages);
    w.Bytes(rec.data(), rec.size());
    // The entry count is independent of the page count in the record, so a test can make the two
    // disagree. Seven entries, enough for the five specials and two pages, give a length of 812.
    w.U32(uint32_t(entries * 116));
    // Each entry gets values that tell its slot. Entry 6, which is page 2, has flags 6, top 6000,
    // first tile 7, 12 tiles and the name P6.
    for (int i = 0; i < entries; i++) {
        Bytes e(116, 0);
        pbase::StoreU32(e.data(), uint32_t(i));
        pbase::StoreI32(e.data() + 4, 1000 * i);
        pbase::StoreI16(e.data() + 8, int16_t(i + 1));
        pbase::StoreI16(e.data() + 10, int16_t(2 * i));
        std::snprintf(reinterpret_cast<char*>(e.data() + 12), 104, "P%d", i);
        w.Bytes(e.data(), e.size());
    }
    return f;
}

TEST_F(PageListTest, NewListAndItsLayout) {
    ASSERT_EQ(PageList_New(&l, 2), 0);
    // The holder is the address of the caller's own pointer variable, not of the list; a list that
    // was read follows the same rule.
    EXPECT_EQ(PtrOf(l->holder), &l);
    // A new list has room for ten pages beside the five specials, even when only two are asked
    // for: 15 * 116 = 1740 bytes.
    EXPECT_EQ(mu.ShoSize(PtrOf(l->entries)), int32_t((10 + 5) * 116));
    EXPECT_EQ(mu.ShoSize(PtrOf(l->pageRecs)), int32_t(2 * 216));
    const char* names[] = {"On Error", "On Pause", "On Returning", "Select Report", "???"};
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(PageList_GetPage(l, -1 - i)->name, names[i]);
    EXPECT_STREQ(PageList_GetPage(l, 1)->name, "Untitled");
    EXPECT_EQ(PageList_GetPage(l, 2), PtrOf(l->entries) + 6);

    l->flags = PAGELIST_EXPLICIT_ROLES;
    uint8_t b[PAGE_LIST_SIZE];
    // Just the flag word and the page count reach the file. The holder and block pointers are set
    // in memory but must encode as zeros.
    PageList_Encode(*l, b);
    Bytes want(24, 0);
    want[4] = 2;
    want[8] = 2;
    EXPECT_EQ(Bytes(b, b + 24), want);

    PAGE_ENTRY* e = PageList_GetPage(l, 2);
    e->flags = PAGE_FINAL | (1u << 13);
    e->top = -5;
    e->firstTile = 7;
    e->tileCount = 3;
    uint8_t eb[PAGE_ENTRY_SIZE];
    PageList_EncodeEntry(*e, eb);
    Bytes ew(116, 0);
    pbase::StoreU32(ew.data(), 2 | (1u << 13));
    // top (-5) is the layout's: stored as zero
    pbase::StoreI16(ew.data() + 8, 7);
    pbase::StoreI16(ew.data() + 10, 3);
    // The eight letters are copied without a terminator because the block is already zero, which
    // also requires the rest of the name field to be zero.
    std::memcpy(ew.data() + 12, "Untitled", 8);
    EXPECT_EQ(Bytes(eb, eb + 116), ew);
}

TEST_F(PageListTest, ReadsTheDocumentedBytesAndWritesThemBack) {
    Bytes f = FileBytes(PAGELIST_EXPLICIT_ROLES, 2, 7);
    MemIO in(5001, f);
    ASSERT_EQ(PageList_Read(in, &l, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(PtrOf(l->holder), &l);
    EXPECT_EQ(l->pages, 2);
    // Cells and page records are not part of the file form, so a list that was read has neither,
    // whereas PageList_New does make page records.
    EXPECT_EQ(PtrOf(l->cells), nullptr);
    EXPECT_EQ(PtrOf(l->pageRecs), nullptr);
    const PAGE_ENTRY* p2 = PageList_GetPage(l, 2);
    EXPECT_EQ(p2->flags, 6u);
    EXPECT_EQ(p2->top, 6000);
    EXPECT_EQ(p2->firstTile, 7);
    EXPECT_EQ(p2->tileCount, 12);
    EXPECT_STREQ(p2->name, "P6");
    EXPECT_EQ(PageList_PageRole(l, 2), PAGE_ROLE_FINAL); // explicit bit 1

    // Written back as read, but for each page's top in the view: the
    // layout's, stored as in a list never laid out.
    MemIO out(5001);
    ASSERT_EQ(PageList_Write(l, out, nullptr), 0);
    // The top of entry i lies at 4 + 24 + 4 + 116 * i + 4: byte 36 for entry 0, 152 for entry 1.
    Bytes laidOut = f;
    for (int i = 0; i < 7; i++)
        pbase::StoreI32(laidOut.data() + 4 + 24 + 4 + 116 * i + 4, 0);
    EXPECT_EQ(out.out, laidOut);

    // A deep copy owns its own blocks.
    PAGE_LIST* c = nullptr;
    ASSERT_EQ(PageList_Copy(l, &c), 0);
    EXPECT_NE(PtrOf(c->entries), PtrOf(l->entries));
    EXPECT_STREQ(PageList_GetPage(c, 1)->name, "P5");
    PageList_Free(&c);
    EXPECT_EQ(c, nullptr);

    // A null list is a block of length 0 and reads back as none.
    MemIO none(5001);
    ASSERT_EQ(PageList_Write(nullptr, none, nullptr), 0);
    MemIO back(5001, none.out);
    // Starting from a non-null value shows that the read itself stores the null. The list is still
    // owned by l.
    PAGE_LIST* r = l;
    ASSERT_EQ(PageList_Read(back, &r, nullptr), 0);
    EXPECT_EQ(r, nullptr);
}

TEST_F(PageListTest, MalformedCountsAndSizesGive3) {
    struct Case {
        const char* what;
        Bytes f;
    };
    Bytes shortRec = FileBytes(0, 2, 7);
    // The last four record bytes are removed along with the shorter length, so the entry block
    // still starts where the reader expects it and the record size is the only fault.
    pbase::StoreU32(shortRec.data(), 20);
    shortRec.erase(shortRec.begin() + 4 + 20, shortRec.begin() + 4 + 24);
    Bytes ragged = FileBytes(0, 2, 7);
    // Offset 28 is the entry block's length. 704 bytes is six entries and 8 bytes over; the file
    // is cut to match, so the block does not run past the end, which would give 5 instead.
    pbase::StoreU32(ragged.data() + 28, 6 * 116 + 8);
    ragged.resize(4 + 24 + 4 + 6 * 116 + 8);
    Bytes noEntries = FileBytes(0, 1, 0);
    const Case cases[] = {
        {"record not 24 bytes", shortRec},
        {"fewer entries than specials and pages", FileBytes(0, 3, 7)},
        {"negative page count", FileBytes(0, -1, 7)},
        {"entry block not whole entries", ragged},
        {"pages without an entry block", noEntries},
    };
    // Each failed read must leave l null, which also lets the next case reuse it.
    for (const Case& c : cases) {
        MemIO in(5001, c.f);
        EXPECT_EQ(PageList_Read(in, &l, nullptr), 3) << c.what;
        EXPECT_EQ(l, nullptr) << c.what;
    }
    // A block longer than the file ends early.
    Bytes cut = FileBytes(0, 2, 7);
    // The block still claims 812 bytes but only 802 remain.
    cut.resize(cut.size() - 10);
    MemIO in(5001, cut);
    EXPECT_EQ(PageList_Read(in, &l, nullptr), 5);
}

TEST_F(PageListTest, PageLookUps) {
    Make({2, 2, 4});
    l->cells = Block<uint8_t>(3 * 3 * 16, 0);
    struct Case {
        int page;
        int slot; // -1: null
    };
    // Ordinary pages map to slot page + 4 and specials to slot -1 - page. Page 0 and numbers
    // beyond either end give null.
    const Case cases[] = {{1, 5}, {3, 7}, {4, -1}, {0, -1}, {-1, 0}, {-5, 4}, {-6, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PageList_GetPage(l, c.page), c.slot < 0 ? nullptr : PtrOf(l->entries) + c.slot)
            << c.page;
    EXPECT_STREQ(PageList_GetPage(l, -5)->name, "???");
    EXPECT_EQ(PageList_GetPage(nullptr, 1), nullptr);
    // Pages count from 1 but cells from 0. With three cells to a page, page 2 cell 1 is cell 4 of
    // the block, at byte 64.
    EXPECT_EQ(PageList_GetPageCell(l, 2, 1), PtrOf(l->cells) + (3 + 1) * 16);
    EXPECT_EQ(PageList_GetPageCell(l, 2, 3), nullptr);
    EXPECT_EQ(PageList_GetPageCell(l, 4, 0), nullptr);
    // Page records have no special entries in front, so page 3 is at index 2.
    EXPECT_EQ(PageList_GetPageRec(l, 3), PtrOf(l->pageRecs) + 2 * 216);
    EXPECT_EQ(PageList_GetPageRec(l, 0), nullptr);

    // Progress at the start of each page: 0, 2/8, 4/8.
    const double want[] = {0, 0, 0.25, 0.5, 0};
    // Pages 0 and 4 lie outside the list and give 0. Page 3 has four of the eight tiles before it,
    // hence 0.5.
    for (int p = 0; p <= 4; p++)
        EXPECT_DOUBLE_EQ(PageList_PageProgress(l, p), want[p]) << p;
}

TEST_F(PageListTest, Roles) {
    struct Case {
        int pages;
        uint32_t listFlags;
        uint32_t lastFlags;
        std::vector<int> roles;
    };
    // Without flags the last of several pages gets role 5 and, given three pages, the one before
    // it role 4. If the list skips to the last page, or that page has content, role 4 moves to the
    // last page and no page gets 5. With explicit roles the last page's own PAGE_CLOSING flag
    // yields the 5.
    const Case cases[] = {
        {1, 0, 0, {3}},
        {3, 0, 0, {2, 4, 5}},
        {3, PAGELIST_SKIPS_TO_LAST, 0, {2, 1, 4}},
        {3, 0, PAGE_HAS_CONTENT, {2, 1, 4}},
        {2, 0, 0, {2, 5}},
        {3, PAGELIST_EXPLICIT_ROLES, PAGE_CLOSING, {2, 1, 5}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(PageList_New(&l, c.pages), 0);
        l->flags = c.listFlags;
        PageList_GetPage(l, c.pages)->flags = c.lastFlags;
        EXPECT_EQ(PageList_PageRole(l, 0), 0);
        for (int p = 1; p <= c.pages; p++)
            EXPECT_EQ(PageList_PageRole(l, p), c.roles[size_t(p - 1)]) << c.pages << " " << p;
        PageList_Free(&l);
    }
    ASSERT_EQ(PageList_New(&l, 2), 0);
    // Page 18 is within this count but would be slot 22 of a block of 15 entries, so the look-up
    // fails although the number seems valid.
    l->pages = 20; // more pages than the entry block holds
    EXPECT_EQ(PageList_PageRole(l, 18), 0xD001);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    l->pages = 2;
    EXPECT_EQ(PageList_PageRole(nullptr, 1), 0xD003);
    Clear();
}

TEST_F(PageListTest, SteppingThroughPagesAndSpecials) {
    Make({1, 1});
    std::vector<int> seen;
    int p = 0;
    PAGE_ENTRY* e = nullptr;
    // The result has to be compared with 1, since an error code is also non-zero. Page 0 serves as
    // both the start and the end of the walk, and page -5 is not visited.
    while (PageList_NextPage(l, &p, &e, 0, 1, 1) == 1) {
        seen.push_back(p);
        EXPECT_EQ(e, PageList_GetPage(l, p));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -1, -2, -3, -4}));
    EXPECT_EQ(p, 0);

    p = 2;
    EXPECT_EQ(PageList_NextPage(l, &p, &e, 0, 0, 1), 0); // without specials the walk ends
    EXPECT_EQ(e, nullptr);
    p = 0;
    EXPECT_EQ(PageList_NextPage(l, &p, &e, 1, 0, 0), 1); // started anyway
    EXPECT_EQ(p, 1);
    // The return value is the same 0 as at the end of a walk; only the recorded error tells the
    // two apart.
    p = 0;
    EXPECT_EQ(PageList_NextPage(l, &p, &e, 0, 0, 0), 0); // the check failed
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    p = 0;
    // A null list returns the error code itself, even with the start forced.
    EXPECT_EQ(PageList_NextPage(nullptr, &p, &e, 1, 0, 1), 0xD011);
    Clear();
}

} // namespace
