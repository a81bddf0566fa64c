// Report tile records: clear, duplicate, reset before layout and free.
#include "tiles_fixture.h"

#include <set>

#include "tiles/tile_ref.h"

namespace {

// Builds one Bar tile with blocks in all of its arrays, then has the record operations copy,
// clear, reset and free it, with the heap's block count as the main evidence. A leaked block
// leaves the count too high at the end. The fixture's TearDown also fails on an error left on the
// stack, so a test that provokes one must clear it.
class TileRptTest : public TilesTest {
protected:
    // A Bar tile (kind 8) as a layout leaves it: a figure-part block, a
    // computed block, two layout entries, and one entry in each array, every
    // entry with its blocks.
    TILE_FIG_BAR* LaidOutBar(TILE_REF& r) {
        // The blocks hung on the record below come to 25: 2 in the head, 13 for the layouts, then
        // 3, 2, 3 and 2 for the four arrays. The record itself is one more.
        Tile_NewRef(&r, TILE_KIND_FIG_BAR, 1, nullptr, nullptr);
        TILE_FIG_BAR* t = r.figBar;
        t->head.breakLists = Block(10);
        t->head.extra = Block(16);
        // Filled with zero rather than the default 0x5A, so a pointer not set below reads as null
        // and not as a wild address.
        auto* lay = Block<FIG_LAYOUT>(2 * int(sizeof(FIG_LAYOUT)), 0);
        for (int i = 0; i < 2; i++) {
            lay[i].pieceRects = Block(32);
            lay[i].captionWrap = Block(8);
            lay[i].builtCaption = Block(8);
            lay[i].titleWrap = Block(8);
            lay[i].builtTitle = Block(8);
            lay[i].noteWrap = Block(8);
        }
        t->head.layouts = lay;
        // The layout count is a five-bit field starting at bit 19. Or-ing in 2 gives 2 only
        // because the field is still zero in a new record.
        t->head.flags |= 2u << 19;
        auto* v = Block<FIG_COLCACHE>(int(sizeof(FIG_COLCACHE)), 0);
        v->wraps = Block(4);
        v->widths = Block(4);
        t->val.entries = v;
        // Each array's count is a five-bit field at a different place: bit 0 here, bit 2 for the
        // chart labels, bit 7 for the axis labels and bit 11 in word96. A count must match its
        // array, since the record operations have no other length to go by.
        t->val.word1 |= 1;
        auto* c = Block<FIG_CHARTLBL>(int(sizeof(FIG_CHARTLBL)), 0);
        c->wraps = Block(4);
        t->chart.entries = c;
        t->chart.word0 |= 1u << 2;
        auto* a = Block<FIG_AXISLBL>(int(sizeof(FIG_AXISLBL)), 0);
        a->titleWrap = Block(4);
        a->cutList = Block(4);
        t->axis.entries = a;
        t->axis.word0 |= 1u << 7;
        auto* e = Block<FIG_BARDATA>(int(sizeof(FIG_BARDATA)), 0);
        e->rows = Block(4);
        t->entries = e;
        t->word96 |= 1u << 11;
        return t;
    }
};

int LayoutCount(const FIG_TILE& h) {
    return int((h.flags >> 19) & 0x1F);
}

} // namespace

TEST_F(TileRptTest, PlainDuplicateSharesNoBlockAndHasNoComputedParts) {
    TILE_REF src;
    TILE_FIG_BAR* s = LaidOutBar(src);
    int laidOut = Blocks();
    TILE_REF dst;
    Tile_NewRef(&dst, TILE_KIND_FIG_BAR, 0, nullptr, nullptr);
    Tile_RptDuplicate(s, dst.figBar, 0);
    // Stops the test here on failure, because the lines below follow pointers that only a
    // successful copy sets.
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    TILE_FIG_BAR* t = dst.figBar;
    EXPECT_NE(PtrOf(t->head.breakLists), nullptr);
    EXPECT_NE(PtrOf(t->head.breakLists), PtrOf(s->head.breakLists));
    EXPECT_EQ(std::memcmp(t->head.breakLists, s->head.breakLists, 10), 0);
    EXPECT_EQ(PtrOf(t->head.extra), nullptr);
    EXPECT_EQ(PtrOf(t->head.layouts), nullptr);
    EXPECT_EQ(LayoutCount(t->head), 0);
    EXPECT_EQ(t->val.word1 & 0x1F, 0u);
    EXPECT_EQ((t->chart.word0 >> 2) & 0x1F, 0u);
    EXPECT_EQ((t->axis.word0 >> 7) & 0x1F, 0u);
    EXPECT_EQ((t->word96 >> 11) & 0x1F, 0u);
    // 0x94 lies wholly below bit 11, where the entry count starts, so the count of 1 set in the
    // source is gone while the low bits came across.
    EXPECT_EQ(t->word96, 0x94u) << "the persistent bits stay";
    EXPECT_EQ(Blocks(), laidOut + 2) << "the record and its figure-part block";
    Tile_FreeSubRcds(&dst);
    Tile_FreeSubRcds(&src);
    EXPECT_EQ(Blocks(), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TileRptTest, FullDuplicateOwnsACopyOfEveryBlock) {
    TILE_REF src;
    TILE_FIG_BAR* s = LaidOutBar(src);
    int laidOut = Blocks();
    TILE_REF dst;
    Tile_NewRef(&dst, TILE_KIND_FIG_BAR, 0, nullptr, nullptr);
    Tile_RptDuplicate(s, dst.figBar, 1);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    TILE_FIG_BAR* t = dst.figBar;
    EXPECT_EQ(LayoutCount(t->head), 2);
    EXPECT_EQ(t->val.word1 & 0x1F, 1u);
    // The whole word is compared, entry count included, which the plain duplicate resets.
    EXPECT_EQ(t->word96, s->word96);
    // Every block of the copy is its own: the heap holds the source's blocks
    // twice over, plus the copy's record.
    EXPECT_EQ(Blocks(), 2 * laidOut);
    FIG_LAYOUT* tl = t->head.layouts;
    FIG_LAYOUT* sl = s->head.layouts;
    EXPECT_NE(tl, sl);
    // The last pointer of the last entry is checked, so a copy that handled only the first entry
    // would fail here.
    EXPECT_NE(PtrOf(tl[1].noteWrap), PtrOf(sl[1].noteWrap));
    EXPECT_NE(PtrOf(tl[1].noteWrap), nullptr);
    // Freeing both releases every block exactly once.
    Tile_FreeSubRcds(&src);
    // The source goes first here, the reverse of the plain test, so the copy has to stand without
    // it.
    Tile_FreeSubRcds(&dst);
    EXPECT_EQ(Blocks(), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TileRptTest, ByteCopyClearedFreesNothingOfTheSource) {
    TILE_REF src;
    TILE_FIG_BAR* s = LaidOutBar(src);
    int laidOut = Blocks();
    TILE_FIG_BAR copy;
    // Both records now hold the same pointers. Clearing the copy must null them without releasing
    // anything, or the source would be left with dead blocks.
    std::memcpy(&copy, s, sizeof copy);
    Tile_RptClear(&copy);
    EXPECT_EQ(PtrOf(copy.head.breakLists), nullptr);
    EXPECT_EQ(PtrOf(copy.entries), nullptr);
    Tile_RptFree(&copy);
    EXPECT_EQ(Blocks(), laidOut);
    Tile_FreeSubRcds(&src);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(TileRptTest, ClearKeepsThePersistentBits) {
    // Zeroed first so that every pointer is null; only the flag words are then filled with ones,
    // which makes each cleared bit visible.
    TILE_FIG_BAR t{};
    t.head.kind = TILE_KIND_FIG_BAR;
    t.head.flags = ~0u;
    t.head.flags2 = ~0u;
    t.val.word1 = ~0u;
    t.chart.word0 = ~0u;
    t.axis.word0 = ~0u;
    t.word96 = ~0u;
    Tile_RptClear(&t);
    // Lost are the layout count in bits 19 to 23 and bit 31.
    EXPECT_EQ(t.head.flags, ~((0x1Fu << 19) | (1u << 31)));
    EXPECT_EQ(t.head.flags2, 0x0FFFFFFFu);
    EXPECT_EQ(t.val.word1, 0xFE000000u);
    EXPECT_EQ(t.chart.word0, 0x3u);
    EXPECT_EQ(t.axis.word0, 0x7Fu);
    // Bits 0 to 10 and bit 16 stay: 0x7FF + 0x10000 = 0x107FF.
    EXPECT_EQ(t.word96, 0x107FFu);

    struct Case {
        int kind;
        size_t memOff;
        uint32_t kept;
    };
    // Kind 8 is absent because the Bar record is checked above. A mask need not be one run: kind
    // 10 keeps bits 0 to 7 and also bits 30 and 31.
    const Case cases[] = {
        {6, offsetof(TILE_FIG_TEXT, word80), 0xF},
        {7, offsetof(TILE_FIG_TABLE, word68), 0x1F},
        {9, offsetof(TILE_FIG_PIE, word56), 0xF},
        {10, offsetof(TILE_FIG_BAR2, word56), 0xC00000FF},
        {11, offsetof(TILE_FIG_CMPGRP, word56), 0x800003FF},
        {12, offsetof(TILE_FIG_DATATBL, word72), 0x7FFF},
        {13, offsetof(TILE_FIG_TBLBAR, word84), 0xF},
        {14, offsetof(TILE_FIG_LINE, word56), 0x1F},
    };
    for (const Case& c : cases) {
        // One zeroed buffer stands for every record type, so it must be at least as large as the
        // largest of them.
        alignas(8) uint8_t rec[512] = {};
        rec[0] = uint8_t(c.kind);
        uint32_t ones = ~0u;
        std::memcpy(rec + c.memOff, &ones, 4);
        Tile_RptClear(rec);
        uint32_t w;
        std::memcpy(&w, rec + c.memOff, 4);
        EXPECT_EQ(w, c.kept) << "kind " << c.kind;
    }
}

TEST_F(TileRptTest, ResetReleasesTheFirstEntriesOnly) {
    TILE_REF r;
    TILE_FIG_BAR* t = LaidOutBar(r);
    int before = Blocks();
    // Only the first entry's blocks go; the second layout entry and the arrays themselves remain
    // for the final free to release.
    Tile_RptResetLayout(t);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    // First layout entry: 6 blocks; value display 2, chart 1, axis 2, own 1.
    EXPECT_EQ(Blocks(), before - 12);
    FIG_LAYOUT* lay = t->head.layouts;
    EXPECT_EQ(PtrOf(lay[0].pieceRects), nullptr);
    EXPECT_NE(PtrOf(lay[1].pieceRects), nullptr);
    EXPECT_EQ(LayoutCount(t->head), 2) << "the arrays and counts stay";
    Tile_FreeSubRcds(&r);

    // A tile never laid out: 0xD011.
    TILE_REF n;
    Tile_NewRef(&n, TILE_KIND_FIG_PIE, 1, nullptr, nullptr);
    Tile_RptResetLayout(n.figPie);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Tile_FreeSubRcds(&n);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(TileRptTest, NewTableBarHoldsTheEmptyNumber) {
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_FIG_TBLBAR, 1, nullptr, nullptr);
    uint32_t a, b;
    // Copied out as raw bits, so the comparison does not depend on the field's type or alignment.
    std::memcpy(&a, &r.figTblBar->number96, 4);
    std::memcpy(&b, &r.figTblBar->number100, 4);
    EXPECT_EQ(a, TILE_EMPTY_NUMBER_BITS);
    EXPECT_EQ(b, TILE_EMPTY_NUMBER_BITS);
    EXPECT_EQ(r.rptTable->flags & 0xF, 3u);
    EXPECT_EQ(PtrOf(r.rptTable->util.m_pUtil), &mu);
    Tile_FreeSubRcds(&r);
}

TEST_F(TileRptTest, Failures) {
    TILE_FIG_TEXT t{};
    t.head.kind = 6;
    Tile_RptDuplicate(nullptr, &t, 0);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
    // The two null arguments give different codes: 0xD003 for the source, 0xD005 for the
    // destination.
    Tile_RptDuplicate(&t, nullptr, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_RptDefaults(&t, 5);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    t.head.kind = 4;
    Tile_RptFree(&t);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

// Without the figure drawing code's operations a table or line record is
// neither made nor freed as if it had been: the record operation reports the
// missing one (kind 12 reports as module 0x3A, kind 13 as 0x3B).
TEST_F(TileRptTest, MissingTableOperationsAreReported) {
    // Undoes what SetUp installed. TearDown sets null as well, so nothing has to be put back.
    Tile_SetFigTableOps(nullptr);
    const struct {
        int kind;
        uint16_t src;
    } cases[] = {{TILE_KIND_FIG_TEXT, 0x3B46},
                 {TILE_KIND_FIG_DATATBL, 0x3A4C},
                 {TILE_KIND_FIG_TBLBAR, 0x3B4D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> rcd(Tile_RcdMemSize(c.kind));
        Tile_RptDefaults(rcd.data(), c.kind);
        EXPECT_EQ(TopErr(), 0xD013);
        EXPECT_EQ(mu.ErrStat_GetSrc(0), c.src);
        Clear();
    }
}
