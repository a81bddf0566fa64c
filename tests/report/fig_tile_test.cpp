// The figure parts of report tiles: ranges and fallbacks of the accessors,
// the axis choice, break lists, decimal defaults, row entries and the label
// cut list; the step slots of the run-time arrays.
#include <deque>

#include "banner_fixture.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/docview.h"
#include "report/fig_tile.h"
#include "report_render/fig_steps.h"
#include "tiles/tile_rpt.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_access.h"
#include "tiles/txsty.h"
#include "tiles/txsty_mgr.h"

namespace {

// Checks the figure accessors of report tiles by writing a field through a setter or straight into
// the tile, reading it back and comparing the error pair a refusal leaves. SetUp puts a list of
// six text styles into the project, New makes tiles that TearDown frees, and Blk and Breaks build
// the blocks that tests hang into them. An error left on the stack blocks later accessors, so a
// test calls Popped or Clear before it goes on. FigRowsTest adds a table with row entries, and the
// last tests follow step slots through StepKeys.
class FigTileTest : public BannerTest {
protected:
    void SetUp() override {
        BannerTest::SetUp();
        styles.count = 6;
        oldStyles = Proj_Get()->slot[PS_TXSTY];
        oldOps = Proj_GetManagerOps(PS_TXSTY);
        Proj_Get()->slot[PS_TXSTY] = &styles;
        Proj_RegisterManager(PS_TXSTY, &TxSty_MgrOps);
    }
    void TearDown() override {
        // The styles list is a member of the fixture and goes away with it, so a project slot
        // still pointing at it would dangle.
        Proj_Get()->slot[PS_TXSTY] = oldStyles;
        Proj_RegisterManager(PS_TXSTY, oldOps);
        for (TILE_REF& r : refs) {
            // The head is reached through the ref, so it has to be freed while rhead still holds
            // it; clearing comes second.
            if (r.rhead) Tile_RptFree(r.rhead);
            Tile_ClearRef(&r, 1);
        }
        BannerTest::TearDown();
    }
    // A new tile of a kind, bound; owned by the fixture.
    TILE_REF* New(int kind) {
        // A deque does not move its elements when it grows at the end, so pointers from earlier
        // New calls stay good.
        refs.emplace_back();
        TILE_REF* r = &refs.back();
        Tile_NewRef(r, kind, 1, nullptr, nullptr);
        EXPECT_EQ(Errors(), 0);
        return r;
    }
    // The pair on top of the stack, then a clear stack.
    std::pair<uint16_t, uint16_t> Popped() {
        std::pair<uint16_t, uint16_t> p{0, 0};
        if (Errors()) p = {Util().ErrStat_GetSrc(0), Util().ErrStat_GetErr(0)};
        Clear();
        return p;
    }
    template <class T> T* Blk(int n) {
        void* b = nullptr;
        Util().ShoAlloc(&b, n);
        std::memset(b, 0, size_t(n));
        return static_cast<T*>(b);
    }
    void* Breaks(std::vector<int16_t> v) {
        // Two bytes per value and nothing after them, so a list without its closing zeros ends
        // right at the edge of what was asked for.
        auto* b = Blk<int16_t>(int(2 * v.size()));
        std::memcpy(b, v.data(), 2 * v.size());
        return b;
    }
    TXSTY_LIST styles{};
    void* oldStyles = nullptr;
    const PROJ_MGR_OPS* oldOps = nullptr;
    std::deque<TILE_REF> refs;
};

TEST_F(FigTileTest, ANewBarTileReadsItsDefaults) {
    TILE_REF* r = New(8);
    EXPECT_EQ(Fig_GetChartOpt1(r), 1);
    EXPECT_EQ(Fig_GetChartOpt2(r), 0);
    EXPECT_EQ(Fig_GetChartOpt5(r), 1) << "labels at bar bottom";
    EXPECT_EQ(Fig_GetChartCounts(r) + Fig_GetChartValues(r), 0);
    EXPECT_EQ(Fig_GetAxisInt(r, 0), 0);
    EXPECT_EQ(Fig_GetAxisShort(r, 0), -32767);
    EXPECT_EQ(Fig_GetChartValue(r), -32767);
    // An equality check works here only because the empty number is an ordinary value; a NaN would
    // be unequal to itself.
    for (float f : {Fig_GetAxisFloat1(r, 0), Fig_GetAxisFloat2(r, 0)})
        EXPECT_EQ(f, Tile_EmptyNumber());
    EXPECT_EQ(Fig_GetCaptionStyle1(r), 6);
    EXPECT_EQ(Fig_GetTitleStyle(r), 5);
    EXPECT_EQ(Fig_GetTextStyle(r), 4);
    EXPECT_EQ(Fig_GetNoteStyle(r), 4);
    EXPECT_EQ(Fig_GetQstNumStyle(r), 1);
    EXPECT_EQ((r->rhead->flags2 >> 22) & 7, 2u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigTileTest, SettersCheckTheirRangesAndChangeNothingOnRefusal) {
    TILE_REF* r = New(7);
    FIGURE f;
    Fig_Init(&f);
    f.type = 2;
    Fig_Insert(figs, &f, 0, 1);
    Fig_DetachContents(&f);
    struct Case {
        void (*set)(TILE_REF*, int);
        int (*get)(const TILE_REF*);
        int value;
        uint16_t src; // 0: accepted
    };
    // Values on both sides of a limit are tried: with six styles in the list, caption styles 0 and
    // 7 are refused, while -32767 is taken by a field that refuses -5. The cases share one tile,
    // so an accepted value is what the next case on that field finds.
    const Case cases[] = {
        {Fig_SetTileFigNum, Fig_GetTileFigNum, 0, 0},
        {Fig_SetTileFigNum, Fig_GetTileFigNum, 1, 0},
        {Fig_SetTileFigNum, Fig_GetTileFigNum, 2, 0x3E81},
        {Fig_SetCaptionStyle1, Fig_GetCaptionStyle1, 0, 0x3E8B},
        {Fig_SetCaptionStyle1, Fig_GetCaptionStyle1, 7, 0x3E8B},
        {Fig_SetCaptionStyle1, Fig_GetCaptionStyle1, 3, 0},
        {Fig_SetTitleStyle, Fig_GetTitleStyle, 6, 0},
        {Fig_SetTileValue34, Fig_GetTileValue34, -5, 0x3E8A},
        {Fig_SetTileValue34, Fig_GetTileValue34, -32767, 0},
        {Fig_SetListColumns, Fig_GetListColumns, -1, 0x3E9B},
        {Fig_SetListColumns, Fig_GetListColumns, 3, 0},
    };
    for (const Case& c : cases) {
        const int before = c.get(r);
        c.set(r, c.value);
        auto [src, err] = Popped();
        EXPECT_EQ(src, c.src) << std::hex << c.src << " " << std::dec << c.value;
        EXPECT_EQ(err, c.src ? 0xD005 : 0);
        EXPECT_EQ(c.get(r), c.src ? before : c.value) << c.value;
    }
    // Bit fields keep their neighbours: justification takes the low 2 bits.
    const uint32_t a = r->rhead->flags;
    // 7 is 111 in binary: the low two bits give 3, and the third must not reach bit 17. The
    // comparison masks out bits 15 and 16 and wants the rest of flags as it was.
    Fig_SetCaptionJustify(r, 7);
    EXPECT_EQ(Fig_GetCaptionBits15(r), 3);
    EXPECT_EQ(r->rhead->flags & ~(3u << 15), a & ~(3u << 15));
    Fig_SetTileFigNum(nullptr, 0);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3E81, 0xD003}));
}

TEST_F(FigTileTest, MissingPartsGiveTheirFallbackOrD011) {
    TILE_REF* cmp = New(11);
    TILE_REF* bar = New(8);
    TILE_REF* line = New(14);
    TILE_REF* q = New(4);
    EXPECT_EQ(Fig_GetShowCounts(cmp), 0);
    EXPECT_EQ(Fig_GetK7Value72(bar), -32767);
    EXPECT_EQ(Fig_GetK9Value82(bar), -32767);
    EXPECT_EQ(Fig_GetChartOpt1(line), 1);
    EXPECT_EQ(Fig_GetChartCounts(line), 0);
    EXPECT_EQ(Errors(), 0);
    Fig_GetShowCounts(q);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3E2C, 0xD011}));
    Fig_SetChartOpt1(line, 0);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EDB, 0xD011}));
    Fig_GetChartOpt5(New(9));
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3E71, 0xD011}));
    // One setter writes whichever word the tile has.
    Fig_SetDiffs(bar, 1);
    EXPECT_EQ(bar->figBar->word96 & 1u, 1u);
    Fig_SetChartOpt1(cmp, 0);
    EXPECT_EQ(cmp->figCmpGrp->word56 & 1, 0u);
    // A pending error stops every accessor.
    Fig_GetShowCounts(q);
    Fig_SetChartOpt1(cmp, 1);
    EXPECT_EQ(cmp->figCmpGrp->word56 & 1, 0u);
    Clear();
}

TEST_F(FigTileTest, AxisOneIsTheBarsOnlyAxisAndTheVerticalAxisOfCompareGroups) {
    TILE_REF* bar = New(8);
    TILE_REF* cmp = New(11);
    bar->figBar->axis.start = 5;
    cmp->figCmpGrp->axis1.start = 1;
    cmp->figCmpGrp->axis2.start = 2;
    EXPECT_EQ(Fig_GetAxisFloat1(bar, 1), 5.0f);
    EXPECT_EQ(Fig_GetAxisFloat1(cmp, 1), 2.0f);
    EXPECT_EQ(Fig_GetAxisFloat1(cmp, 0), 1.0f);
    // The field is three bits wide, bits 4-6 of word0, so 8 does not fit and 6 does. The 6 lands
    // in axis2 while axis1 stays 0, so index 1 reached the right axis.
    Fig_SetAxisBits4(cmp, 1, 8);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EC9, 0xD005}));
    Fig_SetAxisBits4(cmp, 1, 6);
    EXPECT_EQ((cmp->figCmpGrp->axis2.word0 >> 4) & 7, 6u);
    EXPECT_EQ((cmp->figCmpGrp->axis1.word0 >> 4) & 7, 0u);
}

TEST_F(FigTileTest, BreakListsAreReadRunByRunAndCheckedWhenSet) {
    TILE_REF* r = New(12);
    // A break block is two runs one after the other, each closed by a zero: the first holds 1 and
    // 3, the second is empty. The last argument of the readers picks the run.
    void* b = Breaks({1, 3, 0, 0});
    Fig_SetBreakLists(r, b);
    ASSERT_EQ(Errors(), 0);
    EXPECT_EQ(Fig_IsInValueList(r, 3, 0), 1);
    EXPECT_EQ(Fig_IsInValueList(r, 3, 1), 0);
    // The caller keeps the cursor and sets it back to 0 before each new walk. A result of 0 ends
    // the walk, so 0 cannot be a value in a list.
    int32_t cursor = 0;
    EXPECT_EQ(Fig_NextListValue(r, &cursor, 1), 0);
    cursor = 0;
    std::vector<int> seen;
    for (int v; (v = Fig_NextListValue(r, &cursor, 0)) != 0;)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    cursor = -1;
    EXPECT_EQ(Fig_NextListValue(r, &cursor, 0), 0);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EEF, 0x5005}));
    // A block without its second zero is refused; the tile keeps its own.
    void* bad = Breaks({2, 0, 4, 5});
    Fig_SetBreakLists(r, bad);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x39C5, 0xD005}));
    EXPECT_EQ(Fig_IsInValueList(r, 1, 0), 1);
    Fig_SetBreakLists(r, nullptr);
    EXPECT_EQ(Val(r->rhead->breakLists), nullptr);
    // A tile read with an unchecked block never reads past it.
    r->rhead->breakLists = Breaks({5, 6});
    cursor = 0;
    EXPECT_EQ(Fig_NextListValue(r, &cursor, 0), 0);
    EXPECT_EQ(Fig_IsInValueList(r, 5, 0), 0);
    for (void* p : {b, bad})
        Util().ShoFree(&p);
}

TEST_F(FigTileTest, DecimalDefaultsComeFromTheReportUnlessTheTileChoseItsOwn) {
    TILE_REF* r = New(7);
    RPT_SETTINGS rs{};
    DOCUMENT d{};
    d.rpt = &rs;
    // These arguments give 1, 2 and 3 in the three fields. With 0 and 100 the same report gives 0,
    // 1 and 2, which the weighted sum below packs into 0 * 100 + 1 * 10 + 2 = 12.
    Fig_ApplyDecimalDefaults(r, &d, 1, 2500);
    EXPECT_EQ(Fig_GetOptBits17(r), 1);
    EXPECT_EQ(Fig_GetOptBits6(r), 2);
    EXPECT_EQ(Fig_GetOptBits9(r), 3);
    Fig_ApplyDecimalDefaults(r, &d, 0, 100);
    EXPECT_EQ(Fig_GetOptBits17(r) * 100 + Fig_GetOptBits6(r) * 10 + Fig_GetOptBits9(r), 12);
    Doc_SetRptPercentDecimals(&d, 2, 1);
    Fig_ApplyDecimalDefaults(r, &d, 0, 100);
    EXPECT_EQ(Fig_GetOptBits6(r), 2);
    // Bit 20 of flags2 marks the tile's own choice and bits 6-8 hold it. The 5 survives the next
    // call, where the report would have given 2.
    r->rhead->flags2 = (r->rhead->flags2 & ~(7u << 6)) | (1u << 20) | (5u << 6);
    Fig_ApplyDecimalDefaults(r, &d, 0, 100);
    EXPECT_EQ(Fig_GetOptBits6(r), 5);
    Fig_ApplyDecimalDefaults(r, nullptr, 0, 100);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x39CF, 0xD001}));
}

// A table tile with one row cache holding n entries of capacity cap.
class FigRowsTest : public FigTileTest {
protected:
    // n must not be above cap, because rows has room for cap entries and the loop fills n of them.
    // The entries get 100, 101 and so on, so a later read tells where an entry came from.
    TILE_REF* Table(int n, int cap) {
        TILE_REF* r = New(7);
        auto* c = Blk<FIG_ROWCACHE>(int(sizeof(FIG_ROWCACHE)));
        c->rows = Blk<uint8_t>(cap * FIG_TBLROW_SIZE);
        c->rowCount = int16_t(n);
        r->figTable->entries = c;
        r->figTable->word68 |= 1u << 5;
        for (int i = 0; i < n; ++i)
            Fig_SetRowEntryValue(r, i, 100 + i);
        return r;
    }
};

TEST_F(FigRowsTest, MovesGrowTheBlockAndKeepTheGap) {
    TILE_REF* r = Table(10, 10);
    // The entries from index 3 on move to index 5: seven of them land in 5 to 11 and the count
    // goes from 10 to 12. That is over the old capacity, so the block grows to 32. Indexes 3 and 4
    // keep their old values, which is why 103 and 104 appear twice.
    Fig_MoveRows(r, 5, 3);
    EXPECT_EQ(Fig_GetRowCount(r), 12);
    EXPECT_EQ(Fig_GetRowCapacity(r), 32);
    std::vector<int> v;
    for (int i = 0; i < 12; ++i)
        v.push_back(Fig_GetRowEntryValue(r, i));
    EXPECT_EQ(v, (std::vector<int>{100, 101, 102, 103, 104, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(Fig_GetRowEntryValue(r, 12), 12);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3E34, 0xD005}));
    // A cursor walk visits every entry and flags the last.
    int cursor = -1, last = 0, visits = 0, lastAt = -1;
    while (Fig_NextRowEntry(r, &cursor, &last)) {
        ++visits;
        if (last) lastAt = cursor;
    }
    EXPECT_EQ(visits, 12);
    EXPECT_EQ(lastAt, 11);
    // Sizing keeps its rules.
    Fig_SizeRows(r, 40, -1);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EB7, 0xD005}));
    Fig_SizeRows(r, -1, 5);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EB7, 0xD005}));
    Fig_SizeRows(r, 3, 4);
    EXPECT_EQ(Fig_GetRowCount(r) * 100 + Fig_GetRowCapacity(r), 304);
    Fig_ClearRows(r);
    EXPECT_EQ(Fig_GetRowCount(r), 0);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigTileTest, TheLabelCutListIsMadeOnceForOneCount) {
    TILE_REF* r = New(8);
    auto* c = Blk<FIG_AXISLBL>(int(sizeof(FIG_AXISLBL)));
    r->figBar->axis.entries = c;
    r->figBar->axis.word0 |= 1u << 7;
    // Storing 0 does not make the list; the 9 does, for a count of 4. After that another count, 3,
    // is refused with D011 and an index above the count, 5 of 4, with D005.
    Fig_SetAxisLblListValue(r, 2, 4, 0);
    EXPECT_EQ(Val(c->cutList), nullptr);
    Fig_SetAxisLblListValue(r, 2, 4, 9);
    EXPECT_EQ(Fig_GetAxisLblListValue(r, 2), 9);
    EXPECT_EQ(Fig_GetAxisLblListValue(r, 5), 0);
    Fig_SetAxisLblListValue(r, 1, 3, 7);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x39D4, 0xD011}));
    EXPECT_EQ(Fig_GetAxisLblListValue(r, 1), 0);
    Fig_SetAxisLblListValue(r, 5, 4, 1);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x39D4, 0xD005}));
}

// A bar tile with one layout record, column cache and chart-label cache.
TEST_F(FigRowsTest, ColumnCachesAndWrapsSizeThemselvesAndReportTheirProblems) {
    TILE_REF* r = New(8);
    auto* lay = Blk<FIG_LAYOUT>(int(sizeof(FIG_LAYOUT)));
    r->rhead->layouts = lay;
    // The count has to go with the layouts pointer: 1 in bits 19-23 says there is one record. The
    // caches below are hung in the same way, a pointer plus a bit in the word beside it.
    r->rhead->flags |= 1u << 19;
    auto* col = Blk<FIG_COLCACHE>(int(sizeof(FIG_COLCACHE)));
    r->figBar->val.entries = col;
    r->figBar->val.word1 |= 1;
    auto* lbl = Blk<FIG_CHARTLBL>(int(sizeof(FIG_CHARTLBL)));
    r->figBar->chart.entries = lbl;
    r->figBar->chart.word0 |= 1u << 2;
    auto* data = Blk<FIG_BARDATA>(int(sizeof(FIG_BARDATA)));
    r->figBar->entries = data;
    r->figBar->word96 |= 1u << 11;

    EXPECT_EQ(Fig_ResetColCache(r, 600), 0);
    EXPECT_EQ(Fig_GetRowCapacity(r), 500) << "row entries for at most 500 columns";
    EXPECT_EQ(Util().ShoSize(Fig_GetColWidths(r)) >= 4 * 600 + 10, true);
    ASSERT_NE(Fig_GetColWraps(r), nullptr);
    // Trimming leaves no spare room: 3 widths at 4 bytes make 12, and 7 rows with a capacity of 7
    // make 7 * 100 + 7 = 707.
    Fig_TrimColCache(r, 3, 7);
    EXPECT_EQ(Util().ShoSize(Fig_GetColWidths(r)), 12);
    EXPECT_EQ(Fig_GetRowCount(r) * 100 + Fig_GetRowCapacity(r), 707);
    Fig_EnsureColWidths(r, 10);
    EXPECT_GE(Util().ShoSize(Fig_GetColWidths(r)), 4 * 10 + 100);
    EXPECT_EQ(Fig_NewColWraps(r, 70000), 65);
    EXPECT_EQ(Fig_NewChartWraps(r, 70000), 0);
    EXPECT_EQ(Fig_NewChartWraps(r, 4), 1);
    EXPECT_EQ(Fig_AddColWrap(r, nullptr), 0);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EA5, 0xD001}));
    // The label cache setters mark the label block as stored.
    EXPECT_EQ(Fig_IsChartFlag0(r), 0);
    Fig_SetChartValue8(r, 1440);
    EXPECT_EQ(Fig_IsChartFlag0(r), 1);
    EXPECT_EQ(Fig_GetChartValue8(r), 1440);
    // Pieces: the count is stored either way.
    EXPECT_EQ(Fig_SizePieces(r, 3), lay);
    EXPECT_EQ(Util().ShoSize(Val(lay->pieceRects)), 48);
    EXPECT_EQ(Fig_SizePieces(r, 0), lay);
    EXPECT_EQ(Val(lay->pieceRects), nullptr);
    EXPECT_EQ(Val(lay->pieceCount), 0);
    Fig_SetChartSize(r, 100, -1);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3EEA, 0xD005}));
    Fig_SetChartSize(r, 100, 200);
    EXPECT_EQ(Fig_GetChartPartData(r)[1], 200);
    EXPECT_EQ(Errors(), 0);
}

// ---- step slots ----

// The keys of a tile's layout records, in slot order.
std::vector<int> StepKeys(const TILE_REF* t) {
    std::vector<int> k;
    const int n = int((t->rhead->flags >> 19) & 0x1F);
    auto* b = static_cast<const uint8_t*>(
        Tile_LoadPtr(reinterpret_cast<const uint8_t*>(t->rhead) + offsetof(FIG_TILE, layouts)));
    for (int i = 0; b && i < n; ++i) {
        // The key is the first four bytes of a record; copying them out avoids reading an int
        // through a byte pointer.
        int32_t key;
        std::memcpy(&key, b + i * sizeof(FIG_LAYOUT), 4);
        k.push_back(key);
    }
    return k;
}

TEST_F(FigTileTest, WithoutReportOnEveryArrayHoldsOneSlotOfKeyZero) {
    for (int kind = 6; kind <= 14; ++kind) {
        TILE_REF* t = New(kind);
        EXPECT_FALSE(FigTile_HasStep(t, 0)) << kind;
        EXPECT_TRUE(FigTile_PrepareTile(t, 0, 0)) << kind;
        EXPECT_TRUE(FigTile_HasStep(t, 0)) << kind;
        EXPECT_EQ(StepKeys(t), std::vector<int>{0}) << kind;
        EXPECT_FALSE(FigTile_PrepareTile(t, 0, 0)) << kind;
        EXPECT_EQ(Errors(), 0) << kind;
    }
    TILE_REF* chart = refs[2].rhead ? &refs[2] : nullptr; // kind 8: every shared part
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(FigTile_ColumnsHasStep(chart, 0));
    EXPECT_TRUE(FigTile_ChartLblHasStep(chart, 0));
    EXPECT_TRUE(FigTile_AxisLblHasStep(chart, 0, 0));
    EXPECT_TRUE(FigTile_BarHasStep(chart, 0));
    EXPECT_TRUE(FigTile_HasStep(New(15), 3)); // imported graphics keep no slots
}

TEST_F(FigTileTest, RevisitedStepsOnlyMove) {
    TILE_REF* t = New(8);
    // Five steps give five slots. The new key goes in front, and -1 marks the four that hold no
    // step yet.
    ASSERT_TRUE(FigTile_PrepareTile(t, 3, 5));
    EXPECT_EQ(StepKeys(t), (std::vector<int>{3, -1, -1, -1, -1}));
    // A block in step 3's layout record stays with it.
    auto* layouts = static_cast<uint8_t*>(
        Tile_LoadPtr(reinterpret_cast<uint8_t*>(t->rhead) + offsetof(FIG_TILE, layouts)));
    void* wrap = nullptr;
    Util().ShoAlloc(&wrap, 16);
    Tile_StorePtr(layouts + offsetof(FIG_LAYOUT, captionWrap), wrap);
    EXPECT_TRUE(FigTile_PrepareTile(t, 5, 5));
    EXPECT_EQ(StepKeys(t), (std::vector<int>{5, 3, -1, -1, -1}));
    EXPECT_FALSE(FigTile_PrepareTile(t, 3, 5));
    EXPECT_EQ(StepKeys(t), (std::vector<int>{3, 5, -1, -1, -1}));
    layouts = static_cast<uint8_t*>(
        Tile_LoadPtr(reinterpret_cast<uint8_t*>(t->rhead) + offsetof(FIG_TILE, layouts)));
    EXPECT_EQ(Tile_LoadPtr(layouts + offsetof(FIG_LAYOUT, captionWrap)), wrap);
    EXPECT_TRUE(FigTile_HasStep(t, 3));
    // HasStep looks at the front alone: step 5 still has a slot here, yet the answer is false
    // until it is prepared again.
    EXPECT_FALSE(FigTile_HasStep(t, 5));

    // A step above the number of steps changes nothing.
    EXPECT_FALSE(FigTile_PrepareTile(t, 6, 5));
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3E01, 0xD005}));
    EXPECT_EQ(StepKeys(t), (std::vector<int>{3, 5, -1, -1, -1}));

    // Another number of steps rebuilds every array (the block is freed).
    EXPECT_TRUE(FigTile_PrepareTile(t, 3, 6));
    EXPECT_EQ(StepKeys(t), (std::vector<int>{3, -1, -1, -1, -1, -1}));
}

TEST_F(FigTileTest, ThirteenStepsAtMostTheLeastRecentGoesFirst) {
    TILE_REF* t = New(7);
    for (int step = 1; step <= 13; ++step)
        FigTile_PrepareTile(t, step, 20);
    EXPECT_EQ(StepKeys(t).size(), 13u);
    EXPECT_EQ(StepKeys(t).back(), 1);
    // The array is full, so step 14 takes the slot of step 1, the one prepared longest ago, and
    // the others move back by one.
    EXPECT_TRUE(FigTile_PrepareTile(t, 14, 20));
    const std::vector<int> k = StepKeys(t);
    EXPECT_EQ(k.front(), 14);
    EXPECT_EQ(k.back(), 2); // step 1's data is gone
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigTileTest, ADataTableSwitchingToTextLooksAtItsOtherEntries) {
    TILE_REF* t = New(12);
    ASSERT_TRUE(FigTile_PrepareTile(t, 2, 4));
    EXPECT_TRUE(FigTile_RptLayoutHasStep(t, 2));
    EXPECT_TRUE(FigTile_DataTblHasStep(t, 2));
    reinterpret_cast<TILE_FIG_DATATBL*>(t->rhead)->word72 |= 1; // bulleted text
    EXPECT_FALSE(FigTile_HasStep(t, 2));
    // The entries now in use have no slot for step 2, so this counts as a change although the same
    // step was prepared before.
    EXPECT_TRUE(FigTile_PrepareTile(t, 2, 4));
    EXPECT_TRUE(FigTile_RptGridHasStep(t, 2));
    EXPECT_TRUE(FigTile_HasStep(t, 2));
}

TEST_F(FigTileTest, CheckingAListMarksTheFirstFailureAndEverythingAfter) {
    TILE_LIST* list = nullptr;
    ASSERT_EQ(Tile_NewList(&list, TILE_LIST_RPT), 0);
    list->owner = 1;
    for (int n = 1; n <= 3; ++n) {
        TILE_REF r;
        Tile_NewRef(&r, 7, 1, nullptr, nullptr);
        ASSERT_GT(Tile_Insert(list, &r, n, 1, nullptr, 1, 1, 1), 0);
    }
    ASSERT_EQ(FigTile_PrepareSteps(list, 2, 3), 0);
    auto flags = [&](int n) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, nullptr);
        return Tile_GetUpdFlags(&r);
    };
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(flags(n) & 4, 4) << n; // every tile changed: laid out again
        TILE_REF r;
        Tile_GetRef(list, &r, n, nullptr);
        Tile_SetUpdFlags(&r, 0, 0);
    }
    EXPECT_EQ(FigTile_CheckSteps(list, 2), 1);
    // Tile 2 steps elsewhere.
    TILE_REF second;
    Tile_GetRef(list, &second, 2, nullptr);
    // Only tile 2 leaves step 2, but the tiles after it are marked too: it gets 4 itself, tile 3
    // gets 1, and tile 1 before it stays unmarked.
    FigTile_PrepareTile(&second, 3, 3);
    EXPECT_EQ(FigTile_CheckSteps(list, 2), 0);
    EXPECT_EQ(flags(1), 0);
    EXPECT_EQ(flags(2), 4);
    EXPECT_EQ(flags(3), 1);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(FigTile_CheckSteps(nullptr, 2), 0);
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3A5C, 0xD003}));
    Tile_FreeList(&list);
}

} // namespace
