// Tile references: filling from a list, binding, clearing and freeing.
#include "tiles_fixture.h"

#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_ref.h"

namespace {

// The project's question store holds one grid.
class TileRefTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        Proj_Init(Proj_Get(), &mu);
        ASSERT_NE(Qst_NewStore(&store), 0);
        Proj_Get()->slot[PS_QST_STORE] = store;
        GRID_RCD g{};
        Grid_Init(&g, "Brands", nullptr);
        ASSERT_EQ(Grid_Add(store, &g), 1);
        storeBlocks = Blocks();
        list.util.m_pUtil = &mu;
        list.owner = 7;
    }
    void TearDown() override {
        for (int i = 1; i <= list.count; i++) {
            TILE_REF r;
            Tile_GetRef(&list, &r, i, nullptr);
            Tile_FreeSubRcds(&r);
            void* rec = list.tiles[i - 1].rcd;
            mu.ShoFree(&rec);
        }
        void* v = list.tiles;
        mu.ShoFree(&v);
        Proj_Get()->slot[PS_QST_STORE] = nullptr;
        Qst_FreeStore(&store);
        Proj_Init(Proj_Get(), nullptr);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // Appends a new tile of kind k, as a list insertion takes it over.
    void* Add(int k) {
        TILE_REF r;
        Tile_NewRef(&r, k, 1, nullptr, nullptr);
        void* v = list.tiles;
        mu.ShoReSize(&v, int32_t((list.count + 1) * sizeof(TILE_SLOT)));
        list.tiles = static_cast<TILE_SLOT*>(v);
        list.tiles[list.count++].rcd = r.owned;
        return r.owned;
    }

    TILE_LIST list{};
    QST_STORE* store = nullptr;
    int storeBlocks = 0; // the blocks of the project's store
};

bool AllZero(const TILE_REF& r) {
    TILE_REF z{};
    return std::memcmp(&r, &z, sizeof r) == 0;
}

} // namespace

TEST_F(TileRefTest, IndexOutOfRangeGivesTheZeroReference) {
    Add(TILE_KIND_QST);
    TILE_REF r;
    std::memset(&r, 0x55, sizeof r);
    Tile_GetRef(&list, &r, 0, nullptr);
    EXPECT_TRUE(AllZero(r));
    Tile_GetRef(&list, &r, 2, nullptr);
    EXPECT_TRUE(AllZero(r));
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TileRefTest, FilledFieldsFollowTheKind) {
    auto* q = static_cast<TILE_QST*>(Add(TILE_KIND_QST));
    q->qstNum = 42;
    auto* pie = static_cast<TILE_FIG_PIE*>(Add(TILE_KIND_FIG_PIE));
    auto* cmp = static_cast<TILE_FIG_CMPGRP*>(Add(TILE_KIND_FIG_CMPGRP));
    auto* tb = static_cast<TILE_FIG_TBLBAR*>(Add(TILE_KIND_FIG_TBLBAR));

    TILE_REF r;
    Tile_GetRef(&list, &r, 1, nullptr);
    EXPECT_EQ(r.kindWord, 4u | 0x40u | (1u << 16));
    EXPECT_EQ(r.docNum, 7);
    EXPECT_EQ(r.list, &list);
    EXPECT_EQ(r.qst, q);
    EXPECT_EQ(r.qhead, &q->head);
    EXPECT_EQ(r.para, &q->para);
    EXPECT_EQ(r.ans, &q->ans);
    EXPECT_EQ(r.tail, &q->tail);
    EXPECT_EQ(r.box, nullptr);
    EXPECT_EQ(r.store, store) << "no store given: the project's";
    EXPECT_EQ(Tile_GetQstNum(&r), 42);
    EXPECT_EQ(Tile_GetKind(&r), 4);

    // Kind 9: value display at 60, chart at 72 (the layout test fixes where
    // these members are stored); no axis.
    Tile_GetRef(&list, &r, 2, nullptr);
    EXPECT_EQ(r.figPie, pie);
    EXPECT_EQ(r.rhead, &pie->head);
    EXPECT_EQ(r.valPart, &pie->val);
    EXPECT_EQ(r.chartPart, &pie->chart);
    EXPECT_EQ(r.axisPart, nullptr);
    EXPECT_EQ(r.store, nullptr);
    EXPECT_EQ(Tile_GetQstNum(&r), 0);

    // Kind 11: chart at 60 and no axis part, no value display.
    Tile_GetRef(&list, &r, 3, nullptr);
    EXPECT_EQ(r.chartPart, &cmp->chart);
    EXPECT_EQ(r.axisPart, nullptr);
    EXPECT_EQ(r.valPart, nullptr);

    // Kind 13: the report table and the value display at 72.
    Tile_GetRef(&list, &r, 4, nullptr);
    EXPECT_EQ(r.rptTable, &tb->table);
    EXPECT_EQ(r.valPart, &tb->val);
    EXPECT_EQ(r.lineList, nullptr);
}

TEST_F(TileRefTest, GridPointerOnlyForAGridSlot) {
    auto* g = static_cast<TILE_GRID*>(Add(TILE_KIND_GRID));
    TILE_REF r;
    for (int num : {0, store->gridSlots + 1, -1}) {
        g->gridNum = int16_t(num);
        Tile_GetRef(&list, &r, 1, nullptr);
        EXPECT_EQ(r.gridRcd, nullptr) << "grid number " << num;
    }
    g->gridNum = 1;
    Tile_GetRef(&list, &r, 1, nullptr);
    EXPECT_EQ(r.gridRcd, &store->grids[0]);
}

TEST_F(TileRefTest, BindingRecordsReadFromAFile) {
    // A grid record as read: option words clear; binding sets bit 0 of both.
    auto* g = static_cast<TILE_GRID*>(Add(TILE_KIND_GRID));
    g->optionA = 0;
    g->optionB = 0x10;
    // Data Table and Table + Bar records as copied: the type nibble is wrong
    // and the holders point nowhere (no grids: bit 4 is no grid count bit).
    auto* dt = static_cast<TILE_FIG_DATATBL*>(Add(TILE_KIND_FIG_DATATBL));
    auto* tb = static_cast<TILE_FIG_TBLBAR*>(Add(TILE_KIND_FIG_TBLBAR));
    dt->table.flags = 0x10;
    dt->table.util.m_pUtil = nullptr;
    dt->lines.util.m_pUtil = nullptr;
    tb->table.flags = 0x5;
    TILE_REF r;
    Tile_GetRef(&list, &r, 1, nullptr);
    Tile_BindRef(&r, g, 0, nullptr, nullptr);
    EXPECT_EQ(g->optionA, 1);
    EXPECT_EQ(g->optionB, 0x11);
    EXPECT_EQ(r.kindWord >> 16, 1u) << "binding keeps the index bits";
    Tile_BindRef(&r, dt, 0, nullptr, nullptr);
    EXPECT_EQ(dt->table.flags, 0x19u);
    EXPECT_EQ(PtrOf(dt->table.util.m_pUtil), &mu);
    EXPECT_EQ(PtrOf(dt->lines.util.m_pUtil), &mu);
    EXPECT_EQ(r.kindWord & 0x7F, 12u | 0x40u);
    Tile_BindRef(&r, tb, 0, nullptr, nullptr);
    EXPECT_EQ(tb->table.flags & 0xF, 3u);
}

TEST_F(TileRefTest, FreeingABorrowedReferenceKeepsTheRecord) {
    auto* q = static_cast<TILE_QST*>(Add(TILE_KIND_QST));
    int base = Blocks();
    q->para.cache24 = Block(20);
    TILE_REF r;
    Tile_GetRef(&list, &r, 1, nullptr);
    Tile_FreeSubRcds(&r);
    EXPECT_EQ(Blocks(), base) << "the blocks went, the record stayed";
    EXPECT_EQ(PtrOf(q->para.cache24), nullptr);
    EXPECT_EQ(r.kindWord, 0u);
    EXPECT_EQ(r.qst, nullptr);
    EXPECT_EQ(r.util.m_pUtil, &mu);
    // An invalid reference is left alone.
    Tile_FreeSubRcds(&r);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TileRefTest, ClearRefKeepsListStateAndFreesOnRequest) {
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
    r.kindWord |= 5u << 16;
    r.docNum = 3;
    r.walk.row = 9;
    Tile_ClearRef(&r, 0);
    EXPECT_EQ(r.kindWord, 5u << 16);
    EXPECT_EQ(r.docNum, 3);
    EXPECT_EQ(r.walk.row, 9);
    EXPECT_EQ(r.inl, nullptr);
    EXPECT_NE(r.owned, nullptr);
    Tile_ClearRef(&r, 1);
    EXPECT_EQ(r.owned, nullptr);
    EXPECT_EQ(Blocks(), storeBlocks);
}

TEST_F(TileRefTest, Failures) {
    TILE_REF r;
    Tile_NewRef(&r, 17, 1, nullptr, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x395F, 0xD005}}));
    EXPECT_EQ(r.owned, nullptr);
    Clear();
    Tile_NewRef(&r, 0, 1, nullptr, nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(Tile_BindNewRef(&r, 4, nullptr), 0xD001);
    Clear();
    Tile_BindRef(&r, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x395E, 0xD005}}));
    Clear();
    Tile_GetRef(nullptr, &r, 1, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x3A3E, 0xD003}}));
    Clear();

    list.count = 1; // a count without a tile array
    Tile_GetRef(&list, &r, 1, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x3A3E, 0xD011}}));
    Clear();
    list.count = 0;

    Add(TILE_KIND_QST);
    EXPECT_EQ(Tile_GetKindAt(&list, 1), 4);
    EXPECT_EQ(Tile_GetKindAt(&list, 2), -1);
    EXPECT_EQ(Stack(), (Pairs{{0x3A3F, 0xD005}}));
    Clear();

    // A record whose kind byte is no kind: the reference keeps its header.
    auto* bad = static_cast<uint8_t*>(list.tiles[0].rcd);
    bad[0] = 40;
    Tile_GetRef(&list, &r, 1, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x3A3E, 0xD011}}));
    EXPECT_EQ(r.list, &list);
    EXPECT_EQ(r.qst, nullptr);
    Clear();
    bad[0] = 4;

    // A pending error: the reference is zero and the source pushed.
    mu._ErrStat_report(0x1111, 0xD012);
    Tile_GetRef(&list, &r, 1, nullptr);
    EXPECT_TRUE(AllZero(r));
    EXPECT_EQ(Stack(), (Pairs{{0x1111, 0xD012}, {0x3A3E, 0xD012}}));
    Clear();
}
