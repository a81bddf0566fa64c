// Automatic numbering: levels, triples, number texts, question labels and the
// small flags, in a document of the project.
#include "../tiles/tiles_fixture.h"

#include "../questionnaire_store/store_fixture.h"
#include "appstate/appglob.h"
#include "project/docsettings.h"
#include "questionnaire/grid_build.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "util/paint.h"

#include <cstdio>
#include <string>

namespace {

std::string Var(int v) {
    return std::string("\xFF\xD3") + char(v);
}

// Document n of the project numbers with "<n>." at each level (outline
// numbering when cumulative is set); it is shown in a view at 15 twips per
// pixel with a hot frame of 4 pixels. The store holds questions 1 to 12.
class TileNumberTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        n = AddDoc(DOC_QSTNR);
        ASSERT_GE(n, 1);
        d = Doc(n);
        ASSERT_NE(PtrOf(d->autoNum), nullptr);
        num().flags = AUTONUM_ON;
        for (int i = 0; i < 3; ++i)
            std::snprintf(num().level[i], sizeof num().level[i], "%s.", Var(11).c_str());
        num().indent[0] = num().indent[1] = TILE_AUTO;
        static int window;
        d->viewWnd = &window;
        d->xDiv = d->yDiv = 15;
        keptHot = GDIx_nHotFrameWd;
        GDIx_nHotFrameWd = 4;
        for (int q = 1; q <= 12; ++q)
            ASSERT_EQ(Fixture_AddQ(Store(), 1), q);
    }
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        GDIx_nHotFrameWd = keptHot;
        if (d) d->viewWnd = nullptr;
        TilesProjectTest::TearDown();
    }
    AUTONUM& num() { return *PtrOf(d->autoNum); }
    TILE_REF* New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, nullptr);
        return &refs.back();
    }
    // A grid tile with rows: a question row, a blank row, a heading row.
    TILE_REF* Grid() {
        TILE_REF* g = New(TILE_KIND_GRID);
        auto* rows = Block<int16_t>(6);
        rows[0] = 3;
        rows[1] = 0;
        rows[2] = -1;
        g->grid->rowList = rows;
        g->grid->rowCount = 3;
        return g;
    }
    std::string Expand(TILE_REF* r, int row) { return Expand(r, row, n); }
    std::string Expand(TILE_REF* r, int row, int docNum) {
        char buf[64] = "junk";
        int wrote = Tile_ExpandAutoNum(r, row, docNum, buf, sizeof buf);
        return (wrote ? "+" : "-") + std::string(buf);
    }
    int n = 0;
    DOCUMENT* d = nullptr;
    int keptHot = 0;
    std::vector<TILE_REF> refs;
};

TEST_F(TileNumberTest, LevelsByKindAndRow) {
    refs.reserve(8);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* g = Grid();
    TILE_REF* pic = New(TILE_KIND_INLINE);
    TILE_REF* pg = New(TILE_KIND_PAGE_GRAPHIC);
    TILE_REF* fig = New(TILE_KIND_FIG_TEXT);
    pic->graphic->flags = 1; // a picture
    struct Case {
        const char* what;
        TILE_REF* ref;
        int row, want;
        uint16_t err;
    } before[] = {
        {"new question tile", q, 0, 1, 0}, {"grid question row, field 0", g, 1, 1, 0},
        {"grid blank row", g, 2, 0, 0},    {"grid heading row, field 0", g, 3, 0, 0},
        {"grid own text", g, -1, 0, 0},    {"grid row beyond", g, 4, 0, 0xD011},
        {"in-line picture", pic, 0, 0, 0}, {"page graphic", pg, 0, 0, 0xD005},
        {"report tile", fig, 0, 1, 0},
    };
    for (const Case& c : before) {
        EXPECT_EQ(Tile_GetAutoNumLevel(c.ref, c.row), c.want) << c.what;
        EXPECT_EQ(mu.ErrStat_HowMany() ? TopErr() : 0, c.err) << c.what;
        Clear();
    }
    Tile_SetAutoNumLevel(g, 1, 2);
    Tile_SetAutoNumLevel(g, 0, 3);
    Tile_SetAutoNumLevel(q, 0, 0);
    Tile_SetAutoNumLevel(fig, 7, 3); // "which" does not matter for report tiles
    EXPECT_EQ(Tile_GetAutoNumLevel(g, 3), 2);
    EXPECT_EQ(Tile_GetAutoNumLevel(g, 1), 3);
    EXPECT_EQ(Tile_GetAutoNumLevel(q, 0), 0);
    EXPECT_EQ(Tile_GetAutoNumLevel(fig, 0), 3);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    struct Bad {
        TILE_REF* ref;
        int which, level;
        uint16_t err;
    } bad[] = {{q, 0, 4, 0xD005}, {q, 1, 1, 0xD011}, {g, 2, 1, 0xD011}, {pg, 0, 1, 0xD011}};
    for (const Bad& b : bad) {
        Tile_SetAutoNumLevel(b.ref, b.which, b.level);
        EXPECT_EQ(TopErr(), b.err) << b.which << " " << b.level;
        Clear();
    }
    EXPECT_EQ(Tile_GetAutoNumLevel(q, 0), 0) << "a refused level changes nothing";
}

TEST_F(TileNumberTest, TriplesStoreOnlyBelowNumberedLevels) {
    refs.reserve(4);
    TILE_REF* q = New(TILE_KIND_QST);
    struct Case {
        int32_t in[3], out[3];
        int got;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 1},
        {{2, 0, 5}, {2, 0, -1}, 1},
        {{2, -4, 5}, {2, -4, -1}, 1},
        {{0, 3, 4}, {-1, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        Tile_SetNumTriple(q, 0, c.in);
        int32_t v[3];
        EXPECT_EQ(Tile_GetNumTriple(q, 0, v), c.got);
        EXPECT_EQ(v[0], c.out[0]);
        EXPECT_EQ(v[1], c.out[1]);
        EXPECT_EQ(v[2], c.out[2]);
    }
    int32_t v[3];
    Tile_GetNumTriple(q, 1, v);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_GetNumTriple(q, 0, nullptr);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();

    // A grid makes its numbering array on first use: own text, extra
    // question, then one triple per tile row.
    TILE_REF* g = Grid();
    const int32_t own[3] = {4, 1, 0}, row2[3] = {5, 2, 1};
    Tile_SetNumTriple(g, -1, own);
    Tile_SetNumTriple(g, 2, row2);
    auto* arr = static_cast<int16_t*>(g->grid->p320[3]);
    ASSERT_NE(arr, nullptr);
    EXPECT_GE(mu.ShoSize(arr), 5 * 3 * 2);
    EXPECT_EQ(arr[0], 4);
    EXPECT_EQ(arr[9], 5);
    EXPECT_EQ(arr[11], 1);
    EXPECT_EQ(Tile_GetNumTriple(g, -2, v), 0);
    Tile_GetNumTriple(g, 4, v);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();

    // A report tile numbers its first text unless flag bit 8 moves the number
    // to the second; the other row has no triple and no error.
    TILE_REF* fig = New(TILE_KIND_FIG_TEXT);
    Tile_GetNumTriple(fig, 0, v);
    EXPECT_EQ(TopErr(), 0xD011) << "no layout record yet";
    Clear();
    FIG_LAYOUT layout{};
    layout.outlineNum[0] = 6;
    fig->rhead->layouts = &layout;
    EXPECT_EQ(Tile_GetNumTriple(fig, 0, v), 1);
    EXPECT_EQ(v[0], 6);
    EXPECT_EQ(Tile_GetNumTriple(fig, 1, v), 0);
    fig->rhead->flags |= 0x100;
    EXPECT_EQ(Tile_GetNumTriple(fig, 0, v), 0);
    EXPECT_EQ(Tile_GetNumTriple(fig, 1, v), 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    fig->rhead->layouts = nullptr;
}

TEST_F(TileNumberTest, NumberTextsByLevelAndOutlineOption) {
    refs.reserve(4);
    TILE_REF* q = New(TILE_KIND_QST);
    const int32_t t[3] = {3, 2, 7};
    Tile_SetNumTriple(q, 0, t);
    struct Case {
        const char* what;
        int level;
        uint32_t flags;
        std::string format2, want;
    } cases[] = {
        {"level 1", 1, AUTONUM_ON, "", "+3."},
        {"level 2 alone", 2, AUTONUM_ON, Var(11) + ")", "+2)"},
        {"level 2 outline", 2, AUTONUM_ON | AUTONUM_CUMULATIVE, Var(11) + "." + Var(11), "+3.2"},
        {"level 0", 0, AUTONUM_ON, "", "-"},
        {"numbering off", 1, 0, "", "-"},
    };
    for (const Case& c : cases) {
        num().flags = c.flags;
        if (!c.format2.empty())
            std::snprintf(num().level[1], sizeof num().level[1], "%s", c.format2.c_str());
        Tile_SetAutoNumLevel(q, 0, c.level);
        EXPECT_EQ(Expand(q, 0), c.want) << c.what;
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(Expand(q, 0, 0), "-");
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(TileNumberTest, QuestionLabelsFindTilesAndGridRows) {
    // Grid rows 1 and 2 show questions 4, 6 and 5, 11; question 12 is the
    // grid's extra question.
    int grid = Fixture_AddGrid(Store(), 2, 2, {4, 5, 6, 11}, 12);
    ASSERT_GE(grid, 1);
    TILE_LIST* list = nullptr;
    Tile_NewList(&list, TILE_LIST_QST);
    // 1 in-line graphic, 2 question 7, 3 the grid (with a blank row after
    // grid row 1), 4 question 9.
    for (int kind : {TILE_KIND_INLINE, TILE_KIND_QST, TILE_KIND_GRID, TILE_KIND_QST}) {
        TILE_REF t;
        Tile_NewRef(&t, kind, 1, nullptr, nullptr);
        if (kind == TILE_KIND_QST) t.qst->qstNum = int16_t(list->count == 1 ? 7 : 9);
        if (kind == TILE_KIND_GRID) {
            const int16_t cells[] = {4, 5, 6, 11};
            Grid_BuildFromQsts(&t, &grid, 2, 2, cells, 0, "Grid", d);
            ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopErr();
            // A blank row goes after the tile's first grid row.
            const int count = t.grid->rowCount;
            void* built = t.grid->rowList;
            const auto* was = static_cast<const int16_t*>(built);
            auto* rows = Block<int16_t>(2 * (count + 1));
            for (int i = 0, k = 0; i < count; ++i) {
                rows[k++] = was[i];
                if (was[i] == 1) rows[k++] = 0;
            }
            mu.ShoFree(&built);
            t.grid->rowList = rows;
            t.grid->rowCount = int16_t(count + 1);
        }
        Tile_Insert(list, &t, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    TILE_REF q7;
    Tile_GetRef(list, &q7, 2, nullptr);
    const int32_t t7[3] = {5, 0, 0};
    Tile_SetNumTriple(&q7, 0, t7);
    struct Case {
        int q, style, doc;
        std::string want;
    } cases[] = {
        {7, 2, 0, "Q7: "},
        {7, 4, 0, "(7) "},
        {7, 3, 0, "T2: "},
        {9, 5, 0, "(4) "},
        {11, 3, 0, "T3.2: "}, // the blank row is not counted
        {11, 5, 0, "(3.2) "},
        {4, 3, 0, "T3.1: "},
        {12, 3, 0, "T3.0: "}, // the extra question: the
                              // row counter starts at 0
        {10, 3, 0, ""},
        {7, 1, 1, "5."},
        {7, 1, 0, ""}, // style 1 only while the
                       // document numbers
        {7, 6, 1, ""},
        {0, 3, 1, ""},
    };
    for (const Case& c : cases) {
        char buf[32] = "junk";
        Tile_FmtQstLabel(list, c.q, c.style, c.doc ? n : 0, buf, sizeof buf);
        EXPECT_EQ(buf, c.want) << c.q << " style " << c.style;
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopErr();
    Tile_FreeList(&list);
}

TEST_F(TileNumberTest, SmallFlagsAgainstTheHotFrame) {
    refs.reserve(4);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* pg = New(TILE_KIND_PAGE_GRAPHIC);
    TILE_REF* dt = New(TILE_KIND_FIG_DATATBL);
    Tile_CalcSmallFlags(q, n);
    EXPECT_EQ(TopErr(), 0xF200) << "a new tile is not laid out";
    Clear();
    Tile_SetUpdFlags(q, 0, 0);
    Tile_SetUpdFlags(pg, 0, 0);
    // 3 hot frames = 12 pixels = 180 twips; 172 twips round to 11 pixels,
    // 187 to 12 and 188 to 13.
    Tile_SetPos(q, 1, 0, 0, 188, 187);
    Tile_CalcSmallFlags(q, n);
    EXPECT_EQ(Tile_GetNarrow(q), 0);
    EXPECT_EQ(Tile_GetLow(q), 1);
    Tile_SetPos(pg, 1, 100, 100, 272, 100 + 240);
    Tile_CalcSmallFlags(pg, n);
    EXPECT_EQ(Tile_GetNarrow(pg), 1);
    EXPECT_EQ(Tile_GetLow(pg), 0);
    EXPECT_EQ(pg->pageGraphic->flags & 0x80, 0x80) << "16 pixels: within four frames";

    // A zero view scale, or no view, changes nothing.
    Tile_SetPos(q, 1, 0, 0, 10, 10000);
    d->xDiv = 0;
    Tile_CalcSmallFlags(q, n);
    EXPECT_EQ(Tile_GetLow(q), 1);
    d->xDiv = 15;
    void* window = d->viewWnd;
    d->viewWnd = nullptr;
    Tile_CalcSmallFlags(q, n);
    EXPECT_EQ(Tile_GetLow(q), 1);
    d->viewWnd = window;
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // A report tile: its layout width and the height of its last piece. It
    // flows from page 1, where it runs to the foot of the page, onto page 2,
    // where it ends 100 twips below the top margin.
    FIG_LAYOUT layout{};
    layout.flags = 0x40;
    layout.startPage = 1;
    layout.startY = 2000;
    layout.endPage = 2;
    layout.endBottom = d->margin[2] + 100;
    layout.width = 1500;
    dt->rhead->layouts = &layout;
    Tile_SetUpdFlags(dt, 0, 0);
    Tile_CalcSmallFlags(dt, n);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopErr();
    EXPECT_EQ(Tile_GetNarrow(dt), 0);
    EXPECT_EQ(Tile_GetLow(dt), 1);
    layout.endPage = 1;
    layout.flags = 0;
    layout.endBottom = 2000 + 1000;
    Tile_CalcSmallFlags(dt, n);
    EXPECT_EQ(Tile_GetLow(dt), 0) << "one piece of 1000 twips";
    App_GetOptions()->flags |= 0x1000;
    Tile_CalcSmallFlags(dt, n);
    App_GetOptions()->flags &= ~0x1000u;
    EXPECT_EQ(Tile_GetNarrow(dt), 1) << "a data table while the preference is set";
    dt->rhead->layouts = nullptr;
    Tile_CalcSmallFlags(q, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

} // namespace
