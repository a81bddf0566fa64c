// The step slots of figure tiles: one slot of key 0 without report-on, slots
// moved when a step comes back, the least recent step given up, refusals,
// the data table's two kinds of entries, and the re-layout marks of a list.
#include <deque>
#include <vector>

#include "banner_fixture.h"
#include "project/doc.h"
#include "report/fig_steps.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"

namespace {

// Puts figure tiles through step changes and reads the keys of their layout records back to see
// which step sits in which slot. FigTile_PrepareTile gives a step the front slot, Keys lists the
// slots from the most recent step to the least, and FigTile_HasStep asks whether the wanted step
// is in front. Popped takes the newest error pair and empties the error stack, so it has to follow
// a refused call directly. The last test does the same through a tile list, where update flags
// tell what must be laid out again.
class FigStepsTest : public BannerTest {
protected:
    void TearDown() override {
        for (TILE_REF& r : refs) {
            if (r.rhead) Tile_RptFree(r.rhead);
            Tile_ClearRef(&r, 1);
        }
        BannerTest::TearDown();
    }
    TILE_REF* New(int kind) {
        refs.emplace_back();
        TILE_REF* r = &refs.back();
        Tile_NewRef(r, kind, 1, nullptr, nullptr);
        EXPECT_EQ(Errors(), 0);
        return r;
    }
    // The keys of the layout records, in slot order.
    static std::vector<int> Keys(const TILE_REF* t) {
        std::vector<int> k;
        // Bits 19-23 of flags hold the number of layout records. A tile whose layouts pointer is
        // null gives an empty vector, whatever the count says.
        const int n = int((t->rhead->flags >> 19) & 0x1F);
        auto* b = static_cast<const uint8_t*>(
            Tile_LoadPtr(reinterpret_cast<const uint8_t*>(t->rhead) + offsetof(FIG_TILE, layouts)));
        for (int i = 0; b && i < n; ++i) {
            int32_t key;
            std::memcpy(&key, b + i * sizeof(FIG_LAYOUT), 4);
            k.push_back(key);
        }
        return k;
    }
    std::pair<uint16_t, uint16_t> Popped() {
        std::pair<uint16_t, uint16_t> p{0, 0};
        if (Errors()) p = {Util().ErrStat_GetSrc(0), Util().ErrStat_GetErr(0)};
        Clear();
        return p;
    }
    std::deque<TILE_REF> refs;
};

TEST_F(FigStepsTest, WithoutReportOnEveryArrayHoldsOneSlotOfKeyZero) {
    for (int kind = 6; kind <= 14; ++kind) {
        TILE_REF* t = New(kind);
        EXPECT_FALSE(FigTile_HasStep(t, 0)) << kind;
        EXPECT_TRUE(FigTile_PrepareTile(t, 0, 0)) << kind;
        EXPECT_TRUE(FigTile_HasStep(t, 0)) << kind;
        EXPECT_EQ(Keys(t), std::vector<int>{0}) << kind;
        EXPECT_FALSE(FigTile_PrepareTile(t, 0, 0)) << kind;
        EXPECT_EQ(Errors(), 0) << kind;
    }
    // The kinds started at 6, so index 2 is the tile of kind 8.
    TILE_REF* chart = refs[2].rhead ? &refs[2] : nullptr; // kind 8: every shared part
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(FigTile_ColumnsHasStep(chart, 0));
    EXPECT_TRUE(FigTile_ChartLblHasStep(chart, 0));
    EXPECT_TRUE(FigTile_AxisLblHasStep(chart, 0, 0));
    EXPECT_TRUE(FigTile_BarHasStep(chart, 0));
    EXPECT_TRUE(FigTile_HasStep(New(15), 3)); // imported graphics keep no slots
}

TEST_F(FigStepsTest, RevisitedStepsOnlyMove) {
    TILE_REF* t = New(8);
    ASSERT_TRUE(FigTile_PrepareTile(t, 3, 5));
    EXPECT_EQ(Keys(t), (std::vector<int>{3, -1, -1, -1, -1}));
    // A block in step 3's layout record stays with it.
    auto* layouts = static_cast<uint8_t*>(
        Tile_LoadPtr(reinterpret_cast<uint8_t*>(t->rhead) + offsetof(FIG_TILE, layouts)));
    void* wrap = nullptr;
    Util().ShoAlloc(&wrap, 16);
    Tile_StorePtr(layouts + offsetof(FIG_LAYOUT, captionWrap), wrap);
    // True tells that step 5 had no slot until now. The call after it returns false because step 3
    // is found in the second slot and only moves to the front.
    EXPECT_TRUE(FigTile_PrepareTile(t, 5, 5));
    EXPECT_EQ(Keys(t), (std::vector<int>{5, 3, -1, -1, -1}));
    EXPECT_FALSE(FigTile_PrepareTile(t, 3, 5));
    EXPECT_EQ(Keys(t), (std::vector<int>{3, 5, -1, -1, -1}));
    layouts = static_cast<uint8_t*>(
        Tile_LoadPtr(reinterpret_cast<uint8_t*>(t->rhead) + offsetof(FIG_TILE, layouts)));
    EXPECT_EQ(Tile_LoadPtr(layouts + offsetof(FIG_LAYOUT, captionWrap)), wrap);
    EXPECT_TRUE(FigTile_HasStep(t, 3));
    EXPECT_FALSE(FigTile_HasStep(t, 5));

    // A step above the number of steps changes nothing.
    EXPECT_FALSE(FigTile_PrepareTile(t, 6, 5));
    EXPECT_EQ(Popped(), (std::pair<uint16_t, uint16_t>{0x3E01, 0xD005}));
    EXPECT_EQ(Keys(t), (std::vector<int>{3, 5, -1, -1, -1}));

    // Another number of steps rebuilds every array (the block is freed).
    EXPECT_TRUE(FigTile_PrepareTile(t, 3, 6));
    EXPECT_EQ(Keys(t), (std::vector<int>{3, -1, -1, -1, -1, -1}));
}

TEST_F(FigStepsTest, ThirteenStepsAtMostTheLeastRecentGoesFirst) {
    TILE_REF* t = New(7);
    // Twenty steps are announced, but the array stops at 13 slots. After the loop the keys run
    // from 13 down to 1, so step 14 pushes out step 1 and step 2 becomes the last.
    for (int step = 1; step <= 13; ++step)
        FigTile_PrepareTile(t, step, 20);
    EXPECT_EQ(Keys(t).size(), 13u);
    EXPECT_EQ(Keys(t).back(), 1);
    EXPECT_TRUE(FigTile_PrepareTile(t, 14, 20));
    const std::vector<int> k = Keys(t);
    EXPECT_EQ(k.front(), 14);
    EXPECT_EQ(k.back(), 2); // step 1's data is gone
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FigStepsTest, ADataTableSwitchingToTextLooksAtItsOtherEntries) {
    TILE_REF* t = New(12);
    ASSERT_TRUE(FigTile_PrepareTile(t, 2, 4));
    EXPECT_TRUE(FigTile_RptLayoutHasStep(t, 2));
    EXPECT_TRUE(FigTile_DataTblHasStep(t, 2));
    // This bit picks which entries are looked at. The grid entries have not been prepared for step
    // 2, so HasStep turns false although the tile was prepared for that step, and the next
    // PrepareTile returns true.
    reinterpret_cast<TILE_FIG_DATATBL*>(t->rhead)->word72 |= 1; // bulleted text
    EXPECT_FALSE(FigTile_HasStep(t, 2));
    EXPECT_TRUE(FigTile_PrepareTile(t, 2, 4));
    EXPECT_TRUE(FigTile_RptGridHasStep(t, 2));
    EXPECT_TRUE(FigTile_HasStep(t, 2));
}

TEST_F(FigStepsTest, CheckingAListMarksTheFirstFailureAndEverythingAfter) {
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
        // Cleared so that the marks read further down come from FigTile_CheckSteps and not from
        // the preparation.
        Tile_SetUpdFlags(&r, 0, 0);
    }
    EXPECT_EQ(FigTile_CheckSteps(list, 2), 1);
    // Tile 2 steps elsewhere.
    TILE_REF second;
    Tile_GetRef(list, &second, 2, nullptr);
    // A ref fetched from the list reaches the list's own tile, so step 3 goes to the front of tile
    // 2 and step 2 to a later slot. The check then fails at tile 2, which gets 4; tile 3 gets 1
    // although its own step is right, and tile 1 keeps 0.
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
