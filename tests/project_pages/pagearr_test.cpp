// Where pages lie in the document view, the hit test from view points to
// pages, the conversions back, and the pieces of flowing report figures.
#include <cstring>

#include "../tiles/tiles_fixture.h"
#include "project/docaccess.h"
#include "project/pagearr.h"
#include "tiles/tile_access.h"

namespace {

class PageArrTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
        d.xDiv = d.yDiv = 10;
        d.xStep = d.yStep = 10;
        d.fixedPage = DOC_NO_FIXED_PAGE;
    }
    void TearDown() override {
        if (fig.rhead) fig.rhead->layouts = nullptr;
        Tile_ClearRef(&fig, 1);
        Doc_Free(&d);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // Pages of w x h twips laid out in the per-page layout block.
    void LayOut(int pages, int w, int h) {
        d.pageCount = int16_t(pages);
        d.pageLayout = Block(pages * int(sizeof(DOC_PAGE_SIZE)));
        for (int i = 0; i < pages; i++)
            static_cast<DOC_PAGE_SIZE*>(d.pageLayout)[i] = DOC_PAGE_SIZE{w, h};
    }
    // A report figure with a layout entry of its own.
    FIG_LAYOUT* Figure(int section) {
        Tile_NewRef(&fig, TILE_KIND_FIG_TEXT, 1, nullptr, nullptr);
        fig.rhead->layouts = &layout;
        fig.rhead->section = int16_t(section);
        return &layout;
    }
    // A document with one two-column section of gutter 200 and its own margins.
    void TwoColumns() {
        d.sectionCount = 1;
        d.sections = Block<COL_SECTION>(int(sizeof(COL_SECTION)), 0);
        d.sections[0].flags = 2 | (1u << 5);
        d.sections[0].left = 1000;
        d.sections[0].right = DOC_AUTO; // the document's right margin
        d.sections[0].gap[0] = 200;
    }
    DOCUMENT d = {};
    TILE_REF fig = {};
    FIG_LAYOUT layout = {};
};

TEST_F(PageArrTest, PagePlacesAcrossAndInSpreads) {
    d.across = 2;
    d.pagePitch = 1000;
    d.spreadOffset = 450;
    d.flags |= DOC_FACING;
    struct {
        int page, x, row;
    } facing[] = {{1, 450, 0}, {2, 0, 1}, {3, 450, 1}, {4, 0, 2}};
    for (auto c : facing) {
        EXPECT_EQ(Doc_PageOffsetX(&d, c.page), c.x) << c.page;
        EXPECT_EQ(Doc_PageRow(&d, c.page), c.row) << c.page;
    }
    d.flags &= ~DOC_FACING;
    d.across = 3;
    struct {
        int page, x, row;
    } plain[] = {{1, 0, 0}, {3, 2000, 0}, {4, 0, 1}, {6, 2000, 1}};
    for (auto c : plain) {
        EXPECT_EQ(Doc_PageOffsetX(&d, c.page), c.x) << c.page;
        EXPECT_EQ(Doc_PageRow(&d, c.page), c.row) << c.page;
    }
    d.across = 1;
    EXPECT_EQ(Doc_PageOffsetX(&d, 5), 0);
    EXPECT_EQ(Doc_PageRow(&d, 5), 4);
    // Scrolled by 3 steps each way; row pitch 120 steps.
    d.across = 3;
    d.xScroll = 3;
    d.yScroll = 3;
    d.rowPitch = 120;
    EXPECT_EQ(Doc_PageOriginX(&d, 2), 1000 - 30);
    EXPECT_EQ(Doc_PageOriginY(&d, 5), 10 * (120 - 3));
}

TEST_F(PageArrTest, OneColumnHitTest) {
    LayOut(3, 12240, 15840);
    d.across = 1;
    d.rowPitch = 170; // 1700 view units from page to page
    d.pageHeightV = 1584;
    int page = 0, x = 0, y = 0;
    struct {
        int vx, vy, page, x, y;
        bool on;
    } cases[] = {
        {100, 50, 1, 1000, 500, true},                // on page 1
        {100, -5000, 1, 1000, -50000, false},         // above the first page
        {100, 1750, 2, 1000, 500, true},              // page 2 starts at 1700
        {1300, 1750, 2, 13000, 500, false},           // right of its content
        {100, 90000, 3, 1000, 900000 - 34000, false}, // below the last page
    };
    for (auto c : cases) {
        EXPECT_EQ(Doc_ViewPointToPage(&d, &page, &x, &y, c.vx, c.vy), c.on) << c.vy;
        EXPECT_EQ(page, c.page) << c.vy;
        EXPECT_EQ(x, c.x) << c.vy;
        EXPECT_EQ(y, c.y) << c.vy;
    }
    // A zero y step or row pitch puts every point in row 0.
    d.rowPitch = 0;
    Doc_ViewPointToPage(&d, &page, &x, &y, 100, 90000);
    EXPECT_EQ(page, 1);
    d.rowPitch = 170;
    d.yStep = 0;
    Doc_ViewPointToPage(&d, &page, &x, &y, 100, 90000);
    EXPECT_EQ(page, 1);
    // A fixed page wins over every point.
    d.yStep = 10;
    d.fixedPage = 2;
    for (int vy : {-100, 50, 90000}) {
        Doc_ViewPointToPage(&d, &page, &x, &y, 0, vy);
        EXPECT_EQ(page, 2) << vy;
    }
    // Without a per-page layout block no point is on content.
    d.fixedPage = DOC_NO_FIXED_PAGE;
    Clear();
    void* blk = d.pageLayout;
    mu.ShoFree(&blk);
    d.pageLayout = blk;
    EXPECT_FALSE(Doc_ViewPointToPage(&d, &page, &x, &y, 100, 50));
    EXPECT_FALSE(Doc_ViewPointToPage(&d, nullptr, &x, &y, 100, 50));
    EXPECT_EQ(Stack(), (Pairs{{0x5205, 0xD001}}));
    Clear();
}

TEST_F(PageArrTest, SpreadsHitTest) {
    LayOut(5, 12240, 15840);
    d.flags |= DOC_FACING;
    d.across = 2;
    d.rows = 3;
    d.pagePitch = 3000;
    d.spreadOffset = 1224;
    d.pageWidthV = 1224;
    d.pageHeightV = 1584;
    d.rowPitch = 170;
    d.paperWidth = 12240;
    int page = 0, x = 0, y = 0;
    // Row 0 holds page 1 on the right; row 1 pages 2 and 3; far rows clamp.
    struct {
        int vx, vy, page;
    } cases[] = {{100, 50, 1}, {1500, 50, 1}, {100, 1750, 2}, {1500, 1750, 3}, {1500, 99999, 5}};
    for (auto c : cases) {
        Doc_ViewPointToPage(&d, &page, &x, &y, c.vx, c.vy);
        EXPECT_EQ(page, c.page) << c.vx << "," << c.vy;
    }
    Doc_ViewPointToPage(&d, &page, &x, &y, 1500, 1750);
    EXPECT_EQ(x, (1500 - 1224) * 10);
}

TEST_F(PageArrTest, ScreenSurveysUseTheirPageTops) {
    LayOut(3, 9000, 30000);
    ASSERT_EQ(Doc_NewKioskSettings(&d, 1), 0);
    KIOSK_SETTINGS* k = d.qstnr->kiosk;
    k->pageTable = Block(12, 0);
    int32_t* tops = static_cast<int32_t*>(k->pageTable);
    tops[0] = 0;
    tops[1] = 3000;
    tops[2] = 7000;
    d.yScroll = 10;                          // 100 view units
    EXPECT_EQ(Doc_PageOriginY(&d, 2), -100); // the table counts only while laid out
    k->flagsB |= 4;
    EXPECT_EQ(Doc_PageOriginY(&d, 2), 2900);
    EXPECT_EQ(Doc_PageOriginY(&d, 4), -100); // beyond the pages
    int page = 0, x = 0, y = 0;
    struct {
        int vy, page;
    } cases[] = {{0, 1}, {2899, 1}, {2900, 2}, {6950, 3}};
    for (auto c : cases) {
        EXPECT_TRUE(Doc_ViewPointToPage(&d, &page, &x, &y, 0, c.vy)) << c.vy;
        EXPECT_EQ(page, c.page) << c.vy;
    }
}

TEST_F(PageArrTest, PagePointsToTheView) {
    d.across = 2;
    d.pagePitch = 1300;
    d.rowPitch = 170;
    d.xDiv = 3;
    d.yDiv = 3;
    int vx = 0, vy = 0;
    // Page 2 starts at (1300, 0): (1000 + 3900 + 1) div 3 and (1001 + 1) div 3.
    Doc_PagePointToView(&d, &vx, &vy, 2, 1000, 1001);
    EXPECT_EQ(vx, 1633);
    EXPECT_EQ(vy, 334);
    vx = vy = -1;
    Doc_PagePointToView2(&d, nullptr, &vy, 3, 0, 30);
    EXPECT_EQ(vy, 1700 + 10);
    TILE_RECT r = {};
    Doc_PageRectToView(&d, &r, 1, 0, 0, 300, 600);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 200);
    int l, t, rr, b;
    Doc_PageBoxToView(&d, &l, &t, &rr, &b, 2, 1000, 1001, 1300, 1601);
    EXPECT_EQ(l, 1633);
    EXPECT_EQ(rr - l, 100);
    EXPECT_EQ(b - t, 200);
}

TEST_F(PageArrTest, FigurePiecesInTwoColumns) {
    TwoColumns();
    d.paperWidth = 12240;
    d.paperHeight = 15840;
    d.margin[1] = 1040;
    d.margin[2] = 720;
    d.margin[3] = 900;
    FIG_LAYOUT* l = Figure(1);
    // From column 2 of page 3 to column 1 of page 4.
    l->flags = 2 | (1u << 3) | (1u << 6);
    l->startPage = 3;
    l->startX = 6100;
    l->startY = 4000;
    l->endPage = 4;
    l->endBottom = 5000;
    l->width = 4000;
    EXPECT_EQ(Doc_TileColumnSpan(&d, &fig), 1);
    EXPECT_EQ(Doc_TilePieceOnPage(&d, &fig, 3), 0);
    EXPECT_EQ(Doc_TilePieceOnPage(&d, &fig, 4), 1);
    EXPECT_EQ(Doc_TilePieceOnPage(&d, &fig, 5), -1);
    // Column width: (12240 - 1040 - 1000 - 200) / 2 = 5000.
    TILE_POS p = {};
    int last = -1;
    ASSERT_TRUE(Doc_TilePieceRect(&d, 0, &p, &fig, &last));
    EXPECT_EQ(p.page, 3);
    EXPECT_EQ(p.left, 6100 + 5200);
    EXPECT_EQ(p.top, 4000);
    EXPECT_EQ(p.right, 6100 + 5200 + 4000);
    EXPECT_EQ(p.bottom, 15840 - 900);
    EXPECT_EQ(last, 0);
    ASSERT_TRUE(Doc_TilePieceRect(&d, 1, &p, &fig, &last));
    EXPECT_EQ(p.page, 4);
    EXPECT_EQ(p.left, 6100);
    EXPECT_EQ(p.top, 720);
    EXPECT_EQ(p.bottom, 5000);
    EXPECT_EQ(last, 1);
    EXPECT_FALSE(Doc_TilePieceRect(&d, 4, &p, &fig, &last));
    EXPECT_EQ(p.page, DOC_NO_PIECE);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // A figure that does not flow is one piece.
    l->flags = 0;
    EXPECT_EQ(Doc_TileColumnSpan(&d, &fig), 0);
    ASSERT_TRUE(Doc_TilePieceRect(&d, 0, &p, &fig, &last));
    EXPECT_EQ(p.page, 3);
    EXPECT_EQ(p.right, 10100);
    EXPECT_EQ(p.bottom, 5000);
    EXPECT_FALSE(Doc_TilePieceRect(&d, 1, &p, &fig, &last));
}

TEST_F(PageArrTest, FigureErrors) {
    TwoColumns();
    FIG_LAYOUT* l = Figure(1);
    l->startPage = 2;
    l->endPage = 2;
    TILE_POS p = {};
    struct {
        int section, upd, endPage, piece;
        uint16_t spanErr, rectErr;
    } cases[] = {
        {2, 0, 2, 0, 0xD011, 0xD011},  // beyond the document's sections
        {-1, 0, 2, 0, 0xD011, 0xD011}, // negative section
        {1, 1, 2, 0, 0xD011, 0},       // pending layout updates
        {1, 0, 1, 0, 0xD011, 0},       // ends before it starts
        {1, 0, 2, -1, 0, 0xD005},      // negative piece
    };
    for (auto c : cases) {
        fig.rhead->section = int16_t(c.section);
        fig.rhead->flags = uint32_t(c.upd);
        l->endPage = c.endPage;
        EXPECT_EQ(Doc_TileColumnSpan(&d, &fig), c.spanErr ? -1 : 0) << c.section;
        EXPECT_EQ(c.spanErr ? TopErr() : 0, c.spanErr);
        Clear();
        Doc_TilePieceRect(&d, c.piece, &p, &fig, nullptr);
        EXPECT_EQ(mu.ErrStat_HowMany() ? TopErr() : 0, c.rectErr) << c.section;
        Clear();
    }
    TILE_REF none = {};
    EXPECT_EQ(Doc_TilePieceOnPage(&d, &none, 2), -1);
    EXPECT_EQ(Stack(), (Pairs{{0x5208, 0xD005}}));
    Clear();
    EXPECT_EQ(Doc_TilePieceOnPage(nullptr, &fig, 2), -1);
    EXPECT_EQ(Stack(), (Pairs{{0x5208, 0xD003}}));
    Clear();
}

} // namespace
