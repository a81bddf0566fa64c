// Captions, automatic tile groups, the Edit > Modify analysis and the
// per-type tiles of a figure edit.
#include "tiles_fixture.h"

#include "../questionnaire_store/store_fixture.h"
#include "questionnaire/scale.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "tiles/tile_access.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_fig.h"

#include <string>
#include <vector>

namespace {

// The project: questions 1-12 (question 12 reads "Label 12"), grid 2 named
// "Brands" over questions 5-9, figure 3 titled "Sales", questionnaire 1 and
// an Executive Summary, report 2.
class TileCaptionTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        const int scale = Fixture_AddScale(Store(), SC_RATING);
        for (int q = 1; q <= 12; ++q)
            ASSERT_EQ(Fixture_AddQ(Store(), scale, q == 12 ? "Label 12" : "Question"), q);
        // Grid 1 only takes up the first number, so that the grid under test is number 2 and a
        // caption that mixed up grid numbers would show.
        for (int g = 1; g <= 2; ++g) {
            GRID_RCD r{};
            Grid_Init(&r, g == 2 ? "Brands" : "Other", nullptr);
            if (g == 2) {
                // One row of five cells, column-major.
                r.rows = 1;
                r.cols = 5;
                void* m = nullptr;
                // Ten bytes hold the five 16-bit cells, which get the question numbers 5 to 9; the
                // caption's "Q5-9" comes from these.
                mu.ShoAlloc(&m, 10);
                auto* cells = static_cast<int16_t*>(m);
                for (int c = 0; c < 5; ++c)
                    cells[c] = int16_t(5 + c);
                r.matrix = cells;
            }
            ASSERT_EQ(Grid_Add(Store(), &r), g);
        }
        for (int f = 1; f <= 3; ++f) {
            FIGURE fig;
            Fig_Init(&fig);
            fig.type = FIG_TYPE_TABLE;
            if (f == 3) {
                char* title = nullptr;
                // The title ends in a line break on purpose: the captions below expect plain
                // "Sales", so the break must not reach them.
                mu.ShoStrCpy(&title, "Sales\r\n");
                fig.title = title;
            }
            ASSERT_EQ(Fig_Insert(Fig_ProjectList(), &fig, 0, 1), f);
            Fig_DetachContents(&fig);
        }
        ASSERT_EQ(AddDoc(DOC_QSTNR), 1);
        ASSERT_EQ(AddDoc(DOC_RPT, RPT_EXSUMM), 2);
        // Counted once the project stands, so the comparison in TearDown sees only what a test
        // itself left allocated.
        base = Blocks();
    }
    // The list has to go before the count is compared, and the count has to be compared before the
    // base class takes the project down; in another order the numbers would not match.
    void TearDown() override {
        Tile_FreeList(&list);
        EXPECT_EQ(Blocks(), base);
        TilesProjectTest::TearDown();
    }
    // Drops the list of an earlier call first, so one test can go through several list types. The
    // owner is a document number: 1 is the questionnaire, 2 the Executive Summary. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void Make(int type, int owner) {
        Tile_FreeList(&list);
        ASSERT_EQ(Tile_NewList(&list, type), 0);
        list->owner = int16_t(owner);
    }
    // Appends a tile of a kind and gives back its record.
    template <class T> T* Add(int kind) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        // The record's address is read before the insert and callers write through it afterwards,
        // so this relies on the list keeping that very record. The cast is unchecked: T must be
        // the record type of the kind.
        void* p = r.owned;
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
        return static_cast<T*>(p);
    }
    std::string Caption(int n) {
        char buf[TILE_CAPTION_MAX + 1];
        Tile_FmtCaption(list, n, buf);
        return buf;
    }
    TILE_LIST* list = nullptr;
    int base = 0;
};

TEST_F(TileCaptionTest, Captions) {
    Make(TILE_LIST_QST, 1);
    Add<TILE_INLINE>(TILE_KIND_INLINE)->graphic.flags = 1; // picture
    Add<TILE_GRID>(TILE_KIND_GRID)->gridNum = 2;
    Add<TILE_QST>(TILE_KIND_QST)->qstNum = 12;
    auto* title = Add<TILE_QST_BOXES>(TILE_KIND_QST_BOXES);
    title->head.flags2 |= 1;                               // automatic type 1
    Add<TILE_INLINE>(TILE_KIND_INLINE)->graphic.flags = 4; // answer summary
    Add<TILE_QST>(TILE_KIND_QST)->head.flags2 |= 14;       // a type without a name
    // The last entry keeps the space after "[auto]", since an automatic type without a name still
    // gets the mark but no text.
    const char* want[] = {
        "T1: Picture In-line Graphic", "T2/Q5-9/G2: Brands", "T3/Q12: Label 12", "T4: [auto] Title",
        "T5: Text In-line Graphic",    "T6: [auto] "};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Caption(n), want[n - 1]);
    // The list has six tiles; a number past the end gives an empty caption.
    EXPECT_EQ(Caption(7), "");

    Make(TILE_LIST_RPT, 2); // an Executive Summary
    Add<TILE_RPT_GRAPHIC>(TILE_KIND_RPT_GRAPHIC)->graphic.flags = 1;
    Add<FIG_TILE>(TILE_KIND_FIG_BAR2)->figNum = 3;
    // With no such figure the caption ends after the type name, without a trailing space.
    Add<FIG_TILE>(TILE_KIND_FIG_BAR)->figNum = 99; // not in the figure list
    EXPECT_EQ(Caption(1), "T1: Picture In-line Graphic");
    EXPECT_EQ(Caption(2), "T2: [auto] [Bar] Sales");
    EXPECT_EQ(Caption(3), "T3: [auto] [Bar]");
    // Same tile, other owner: under the questionnaire the "[auto]" mark disappears, so it depends
    // on the owning document and not on the tile alone.
    list->owner = 1;
    EXPECT_EQ(Caption(2), "T2: [Bar] Sales");

    Make(TILE_LIST_PAGE_GRAPHICS, 1);
    Add<TILE_PAGE_GRAPHIC>(TILE_KIND_PAGE_GRAPHIC)->graphic.flags = 2;
    EXPECT_EQ(Caption(1), "T1: Line Page Graphic");

    // Filled beforehand, so the empty result shows that the buffer is written even without a list.
    char buf[TILE_CAPTION_MAX + 1] = "x";
    Tile_FmtCaption(nullptr, 1, buf);
    EXPECT_STREQ(buf, "");
}

TEST_F(TileCaptionTest, AutoTypeGroups) {
    // Pairs of automatic type and expected group. Group 0 means none: it is expected for -1 and 28
    // as well as for 25, which lies between types that have groups.
    const int groups[][2] = {{0, 0},  {1, 1},  {2, 1},  {3, 5},  {7, 4},  {11, 2},
                             {14, 2}, {15, 3}, {18, 6}, {22, 6}, {23, 1}, {24, 1},
                             {25, 0}, {26, 2}, {27, 3}, {28, 0}, {-1, 0}};
    for (const auto& g : groups)
        EXPECT_EQ(Tile_AutoTypeGroup(g[0]), g[1]) << g[0];
}

TEST_F(TileCaptionTest, MixedSelections) {
    Make(TILE_LIST_QST, 1);
    Add<TILE_QST>(TILE_KIND_QST)->head.width = 1440;
    Add<TILE_QST>(TILE_KIND_QST)->head.width = 2000;
    Add<TILE_GRID>(TILE_KIND_GRID);
    Add<TILE_QST>(TILE_KIND_QST)->head.flags2 |= 1; // a title
    // The value -5 marks an output that must stay untouched. Tiles 1 and 4 are of the same kind,
    // but 4 is an automatic title, which alone makes the selection mixed.
    struct Case {
        std::vector<int> sel;
        int mixed, mixedAuto, sameWidth, width;
    } cases[] = {
        {{1, 2}, 0, 0, -5, -5}, // two questions: not mixed, nothing written
        {{1, 3}, 1, 0, 0, TILE_AUTO},
        {{1, 4}, 1, 1, 0, TILE_AUTO},
        {{2}, 0, 0, -5, -5},
    };
    for (const Case& c : cases) {
        // Selecting adds to what is already selected, so each case starts from an empty selection.
        Tile_ClearSel(list, 0);
        for (int n : c.sel)
            Tile_Select(list, n, 0, 0);
        int sameW = -5, w = -5, sameD = -5, d = -5, mixAuto = -5;
        EXPECT_EQ(Tile_AnalyseMixedSel(list, &sameW, &w, &sameD, &d, &mixAuto), c.mixed);
        EXPECT_EQ(mixAuto, c.mixedAuto);
        EXPECT_EQ(sameW, c.sameWidth);
        EXPECT_EQ(w, c.width);
        if (c.mixed) {
            EXPECT_EQ(sameD, 1);
            EXPECT_EQ(d, TILE_AUTO);
        }
    }
    Tile_ClearSel(list, 0);
    Tile_Select(list, 1, 0, 0);
    Tile_Select(list, 3, 0, 0);
    Tile_RcdSetUpdFlags(list->tiles[2].rcd, 0, 0);
    Tile_ApplyMixedSel(list, 1, 3000, 0, 0);
    for (int n : {1, 3}) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, nullptr);
        EXPECT_EQ(Tile_GetWidth(&r), 3000);
        EXPECT_EQ(Tile_GetUpdFlags(&r) & 4, 4);
    }
    // Tile 2 was not selected and keeps its own width.
    TILE_REF r2;
    Tile_GetRef(list, &r2, 2, nullptr);
    EXPECT_EQ(Tile_GetWidth(&r2), 2000);
}

TEST_F(TileCaptionTest, FigureTypeKinds) {
    // Indexed by figure type; types 0 and 11 have no tile kind and give 0.
    const int kinds[] = {0, 6, 7, 13, 8, 14, 9, 10, 11, 12, 15, 0};
    for (int t = 0; t <= 11; ++t)
        EXPECT_EQ(Fig_TypeTileKind(t), kinds[t]) << t;
    EXPECT_STREQ(Tile_RptKindName(Fig_TypeTileKind(7)), "Bar"); // stacked bar
    EXPECT_STREQ(Tile_RptKindName(Fig_TypeTileKind(4)), "Bar");
    // Kind 15 is what type 10 maps to, yet it has no name, so callers must expect a null pointer.
    EXPECT_EQ(Tile_RptKindName(15), nullptr);
}

TEST_F(TileCaptionTest, PerTypeTilesFollowTheCurrentType) {
    // One slot per figure type, empty until a sync needs it: here the table uses slot 1, the table
    // with bars slot 2 and the bar slot 3.
    TILE_REF* slots[10] = {};
    FIGURE table{}, bar{}, tblbar{};
    table.type = FIG_TYPE_TABLE;
    bar.type = FIG_TYPE_BAR;
    tblbar.type = FIG_TYPE_TABLE_BAR;
    tblbar.item.item = 1; // a rating question
    Fig_SyncTypeTiles(nullptr, nullptr, &table, nullptr, slots);
    ASSERT_NE(slots[1], nullptr);
    EXPECT_EQ(Tile_GetKind(slots[1]), TILE_KIND_FIG_TABLE);
    // The table's settings: a text style, its figure parts and value display.
    slots[1]->rhead->textStyle = 9;
    slots[1]->rhead->breakLists = Block(6, 0x33);
    slots[1]->valPart->word0 = 3;

    Fig_SyncTypeTiles(nullptr, &table, &bar, nullptr, slots);
    ASSERT_NE(slots[3], nullptr);
    TILE_REF* b = slots[3];
    EXPECT_EQ(Tile_GetKind(b), TILE_KIND_FIG_BAR);
    EXPECT_EQ(b->rhead->kind, TILE_KIND_FIG_BAR);
    EXPECT_EQ(b->rhead->textStyle, 9);
    // The new tile has a block of its own with the same bytes; a shared block would be freed
    // twice.
    EXPECT_NE(PtrOf(b->rhead->breakLists), PtrOf(slots[1]->rhead->breakLists));
    EXPECT_EQ(static_cast<uint8_t*>(PtrOf(b->rhead->breakLists))[5], 0x33);
    EXPECT_EQ(b->valPart->word0, 3u);
    EXPECT_EQ(b->chartPart->word0, 0u); // the table has no chart part
    EXPECT_EQ(slots[1]->rhead->textStyle, 9);

    slots[1]->rhead->textStyle = 4; // the table's tile goes its own way
    Fig_SyncTypeTiles(nullptr, &bar, &tblbar, nullptr, slots);
    ASSERT_NE(slots[2], nullptr);
    EXPECT_EQ(slots[2]->rhead->textStyle, 9);
    // The 4 set above is gone: the sync carries the bar's text style to the table's existing tile
    // too, not just to the new one.
    EXPECT_EQ(slots[1]->rhead->textStyle, 9);
    EXPECT_EQ(slots[2]->figTblBar->value88, 0x20u); // the mean, which the question has
    EXPECT_EQ(slots[2]->rptTable->flags & 0xF, 3u);
    // Without an item no statistic is available.
    tblbar.item.item = 0;
    // Slot 2 is already filled, so this call shows that the available statistics are worked out
    // again for an existing tile.
    Fig_SyncTypeTiles(nullptr, &bar, &tblbar, nullptr, slots);
    EXPECT_EQ(slots[2]->figTblBar->value88, 0u);

    Fig_SyncTypeTiles(nullptr, nullptr, nullptr, nullptr, slots);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    // These tiles belong to no list, so they must be freed here or the block count in TearDown
    // would be off.
    Fig_FreeTypeTiles(slots);
    for (TILE_REF* s : slots)
        EXPECT_EQ(s, nullptr);
}

} // namespace
