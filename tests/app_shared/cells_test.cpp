#include "app/ctrl_cells.h"
#include "app_fixture.h"
#include "tests/support/quiet_frame.h"
#include "tiles/tile_listops.h"
#include "util/paint.h"

namespace {

struct CellsTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText(R"(dialog 9930 "Cells" 200 150 {
            custom 40 "" class="QKCtrl_Cells" at 5 5 160 120
        })",
                                         "cells", &err))
            << err;
        ASSERT_TRUE(dlg.Create());
        dlg.Show(true);
        ctl = dlg.Custom(40);
        ASSERT_NE(ctl, nullptr);
        st = Cells_GetState(ctl);
        ASSERT_NE(st, nullptr);
        for (uint32_t m : {CELLS_SELCHANGED, CELLS_MOVED, CELLS_KEY, CELLS_DBLCLK})
            dlg.OnMsg(m, [this, m](uintptr_t w, intptr_t l) {
                EXPECT_EQ(l, reinterpret_cast<intptr_t>(st));
                notices.push_back(int(m) * 1000 + int(w));
                return intptr_t(0);
            });
        GDIx_nHotFrameWd = GDIx_nHotFrameHt = 4;
        // The cell lists' selections tell the object tree, as the tile
        // lists' do.
        QuietFrame_InstallTiles();
    }
    void TearDown() override {
        dlg.DestroyWindow();
        Tile_SetDocHooks(nullptr);
        AppFixture::TearDown();
    }
    // Appends a cell: column, number, and whether it waits for layout.
    TILE_SMALL* Add(int column, int number, uint16_t options = 0x10) {
        int n = st->tiles->count + 1;
        EXPECT_EQ(Tile_Insert(st->tiles, nullptr, n, 0, nullptr, 0, 1, 0), n);
        auto* t = static_cast<TILE_SMALL*>(st->tiles->tiles[n - 1].rcd);
        t->cell5 = uint8_t(column);
        t->cell8 = uint32_t(number);
        t->flags = uint16_t(options | 0x01);
        return t;
    }
    void Paint() { ASSERT_TRUE(pui::SaveWindowPng(*ctl, ::testing::TempDir() + "/cells.png")); }
    int Number(int n) { return int(static_cast<TILE_SMALL*>(st->tiles->tiles[n - 1].rcd)->cell8); }
    int Current() { return Tile_GetNthSel(st->tiles, 1, nullptr, nullptr); }
    int ClientUnits() { return (st->client.bottom - st->client.top) * 8 / st->baseY; }
    void Click(int n, int dx = 10, int dy = 2) {
        RECT r;
        ASSERT_TRUE(Cells_CellRect(st, n, false, &r));
        ctl->OnMouseDown(r.left + dx, r.top + dy);
        ctl->OnMouseUp(r.left + dx, r.top + dy);
    }

    pui::Dialog dlg{9930};
    pui::CustomCtl* ctl = nullptr;
    CELLS_CTRL* st = nullptr;
    std::vector<int> notices;
};

TEST_F(CellsTest, RowsAreLaidOutAndScrollRangeFollowsListHeight) {
    Paint(); // an empty list paints the background only
    EXPECT_EQ(st->lastLine, 1);
    EXPECT_EQ(Current(), 0);

    st->flags = Cells_LayoutFlags(1, 2);
    st->colWidthDu[0] = 60;
    TILE_SMALL* a = Add(1, 1);
    TILE_SMALL* b = Add(1, 2);
    a->flags &= ~1; // already laid out: 9 and 18 high
    a->cell2 = 0;
    a->cell4 = 9;
    b->flags &= ~1;
    b->cell2 = 9;
    b->cell4 = 18;
    TILE_SMALL* c = Add(2, 3);
    TILE_SMALL* d = Add(1, 4); // new: laid out 9 high
    TILE_SMALL* e = Add(2, 5);
    Paint();
    EXPECT_EQ(c->cell2, 0);
    EXPECT_EQ(c->cell4, 27); // spans both column-1 cells
    EXPECT_EQ(d->cell2, 27);
    EXPECT_EQ(d->cell4, 9);
    EXPECT_EQ(e->cell2, 27);
    EXPECT_EQ(e->cell4, 9);
    EXPECT_EQ(Current(), 1); // nothing was selected: the first cell is
    RECT rc, rb;
    ASSERT_TRUE(Cells_CellRect(st, 3, false, &rc));
    ASSERT_TRUE(Cells_CellRect(st, 2, false, &rb));
    EXPECT_EQ(rc.left, rb.right);
    EXPECT_EQ(rc.right, st->client.right);

    // Last line by list height against the client height.
    struct Case {
        int shorter; // list height below the client height, in vertical units
        int lastLine;
    };
    for (Case k : {Case{9, 1}, Case{18, 1}, Case{8, 2}, Case{0, 2}, Case{-9, 3}}) {
        SCOPED_TRACE(k.shorter);
        Tile_FreeList(&st->tiles);
        Tile_NewList(&st->tiles, 4);
        st->flags = Cells_LayoutFlags(1, 1);
        TILE_SMALL* t = Add(1, 1);
        t->flags &= ~1;
        t->cell4 = uint8_t(ClientUnits() - 9 - k.shorter);
        Add(1, 2); // pending: 9 more
        Paint();
        EXPECT_EQ(st->lastLine, k.lastLine);
    }
}

TEST_F(CellsTest, CellsOutsideTheRowRulesStopTheLayout) {
    st->flags = Cells_LayoutFlags(1, 2);
    Add(1, 1);
    Add(2, 2);
    Add(1, 3);
    Add(1, 4);
    Add(3, 5); // fine: a column above 2 fills the row
    Add(1, 6);
    Add(5, 7); // no such column
    Paint();
    auto errs = Errors();
    ASSERT_FALSE(errs.empty());
    EXPECT_EQ(errs.front(), std::make_pair(0x0118, 0xD011));
    util.ErrStat_Clear(3);

    // Modes 3 and 4 need four columns to paint.
    st->flags = Cells_LayoutFlags(3, 2);
    Paint();
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().front(), std::make_pair(0x0119, 0xD011));
    util.ErrStat_Clear(3);
}

TEST_F(CellsTest, KeysMoveTheSelectionAndReachTheParent) {
    st->flags = Cells_LayoutFlags(1, 2);
    st->colWidthDu[0] = 60;
    for (int i = 1; i <= 6; ++i)
        Add(i % 2 ? 1 : 2, i);
    Paint();
    ASSERT_EQ(Current(), 1);
    EXPECT_TRUE(ctl->OnKeyDown(pui::kKeyLeft)); // already first: stays
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(notices.empty());
    ctl->OnKeyDown(pui::kKeyRight);
    EXPECT_EQ(Current(), 2);
    ctl->OnKeyDown(pui::kKeyDown); // same column: the next row's column-2 cell
    EXPECT_EQ(Current(), 4);
    ctl->OnKeyDown(pui::kKeyDown);
    ctl->OnKeyDown(pui::kKeyDown); // the last of its column: nothing
    EXPECT_EQ(Current(), 6);
    ctl->OnKeyDown(pui::kKeyEnter);
    ctl->OnKeyDown(pui::kKeyDelete);
    EXPECT_EQ(notices, (std::vector<int>{1026000, 1026000, 1026000, 1029000 + pui::kKeyEnter,
                                         1029000 + pui::kKeyDelete}));
    // Cells that cannot be selected are passed over; read-only ignores keys.
    static_cast<TILE_SMALL*>(st->tiles->tiles[4].rcd)->flags &= ~0x10;
    ctl->OnKeyDown(pui::kKeyLeft);
    EXPECT_EQ(Current(), 4);
    ctl->SendMessage(CELLS_SETREADONLY, 1, 0);
    EXPECT_FALSE(ctl->OnKeyDown(pui::kKeyLeft));
    EXPECT_EQ(Current(), 4);
}

TEST_F(CellsTest, BandSelectsTheFirstCellItMeets) {
    st->flags = Cells_LayoutFlags(1, 1);
    for (int i = 1; i <= 3; ++i)
        Add(1, i);
    Paint();
    // Below the cells: nothing met, nothing sent.
    RECT last;
    ASSERT_TRUE(Cells_CellRect(st, 3, false, &last));
    ctl->OnMouseDown(10, last.bottom + 20);
    EXPECT_EQ(st->dragMode, 5);
    ctl->OnMouseMove(20, last.bottom + 30, true);
    ctl->OnMouseUp(20, last.bottom + 30);
    EXPECT_EQ(st->dragMode, 0);
    EXPECT_FALSE(ctl->HasTimer(2));
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(notices.empty());
    Click(3);
    EXPECT_EQ(Current(), 3);
    Click(3); // already the selection: no second notice
    EXPECT_EQ(notices, (std::vector<int>{1026000}));
    // A double click goes to the parent with the button flags.
    ctl->OnDoubleClick(10, 10);
    EXPECT_EQ(notices.back(), 1030001);
}

TEST_F(CellsTest, DraggingAMovableCellMovesItsRow) {
    st->flags = Cells_LayoutFlags(2, 2);
    st->colWidthDu[0] = 60;
    for (int i = 1; i <= 6; ++i)
        Add(i % 2 ? 1 : 2, i, 0x30); // selectable and movable
    Paint();
    Click(5); // select the third row
    ASSERT_EQ(Current(), 5);
    notices.clear();
    RECT r5, r1;
    Cells_CellRect(st, 5, false, &r5);
    Cells_CellRect(st, 1, false, &r1);
    ctl->OnMouseDown(r5.left + 1, r5.top + 1); // on the move handle
    ASSERT_EQ(st->dragMode, 1);
    // Drag so that the frame's top edge lies at the first row's top.
    ctl->OnMouseMove(r5.left + 1, r1.top + 2, true);
    EXPECT_EQ(st->dropTarget, 1);
    ctl->OnMouseUp(r5.left + 1, r1.top + 2);
    std::vector<int> order;
    for (int n = 1; n <= 6; ++n)
        order.push_back(Number(n));
    EXPECT_EQ(order, (std::vector<int>{5, 6, 1, 2, 3, 4}));
    EXPECT_EQ(notices, (std::vector<int>{1028000}));
    EXPECT_EQ(st->dropTarget, 0);

    // A drop outside the client area changes nothing.
    Paint();
    Cells_CellRect(st, 1, false, &r1);
    notices.clear();
    Click(1);
    ctl->OnMouseDown(r1.left + 1, r1.top + 1);
    ctl->OnMouseMove(r1.left + 1, st->client.bottom + 50, true);
    ctl->OnMouseUp(r1.left + 1, st->client.bottom + 50);
    EXPECT_EQ(Number(1), 5);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), 1028000), 0);
}

TEST_F(CellsTest, ScrollingIsClampedAndSelectTileBringsTheCellIntoView) {
    st->flags = Cells_LayoutFlags(1, 1);
    for (int i = 1; i <= 40; ++i)
        Add(1, i);
    Paint();
    int last = st->lastLine;
    ASSERT_GT(last, 10);
    ctl->SendMessage(pui::kMsgVScroll, pui::kSbLineUp, 0);
    EXPECT_EQ(st->topLine, 0);
    ctl->SendMessage(pui::kMsgVScroll, pui::kSbThumbTrack | (7u << 16), 0);
    EXPECT_EQ(st->topLine, 7);
    ctl->SendMessage(pui::kMsgVScroll, pui::kSbBottom, 0);
    EXPECT_EQ(st->topLine, last);
    ctl->SendMessage(pui::kMsgVScroll, pui::kSbPageDown, 0);
    EXPECT_EQ(st->topLine, last);
    ctl->SendMessage(pui::kMsgVScroll, pui::kSbTop, 0);
    ctl->SendMessage(CELLS_SELECTTILE, 0, 30); // below the view: a third down
    EXPECT_EQ(Current(), 30);
    EXPECT_EQ(st->topLine, 29 - st->linesPerPage / 3);
    int top = st->topLine;
    ctl->SendMessage(CELLS_SELECTTILE, 0, 30); // visible: stays
    EXPECT_EQ(st->topLine, top);

    ctl->SendMessage(pui::kMsgHScroll, 0, 0);
    EXPECT_EQ(Errors().back(), std::make_pair(0x0128, 0x5005));
    util.ErrStat_Clear(3);
}

TEST_F(CellsTest, TakingOverAStateKeepsTheListAndResetsTheView) {
    CELLS_CTRL given{};
    Tile_NewList(&given.tiles, 4);
    TILE_LIST* list = given.tiles;
    given.flags = Cells_LayoutFlags(1, 1);
    given.topLine = 5;
    ctl->SendMessage(CELLS_SETSTATE, 0, reinterpret_cast<intptr_t>(&given));
    EXPECT_EQ(st->tiles, list);
    EXPECT_EQ(given.tiles, nullptr);
    EXPECT_EQ(st->topLine, 0);
    EXPECT_EQ(st->lastLine, 1);
    EXPECT_EQ(st->wnd, ctl);
}

} // namespace
