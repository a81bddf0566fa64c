// Mouse input of the document view on the program's questionnaire laid out
// at full size: the hit codes, selection by click, Ctrl, Shift and band,
// moves, resizes, snapping, anchor moves, automatic scrolling and the
// scroll bars.
#include "view_mouse_fixture.h"

#include "appstate/intl.h"
#include "editing/edit_paste.h"
#include "project/pagecmd.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_file.h"

#include <algorithm>
#include <cmath>
#include "project/projhist.h"

namespace {

// Three question tiles on page 1, the middle one with both handles, the
// first one selected.
struct HitTest : ViewMouseTest {
    // Hit tests work on laid-out positions, so the layout comes before the handles and the
    // selection. Tile 1 is selected because corner and edge zones belong to selected tiles.
    void SetUp() override {
        ViewMouseTest::SetUp();
        AddQuestions(4);
        Paper({{1, 2, 3}});
        LayOut();
        TILE_REF r;
        Tile_GetRef(Doc()->body, &r, 2, Store());
        Tile_SetGripBits(&r, 3, 1);
        SelectOnly({1});
    }
};

// Walks through the hit codes one place at a time. The corner, right edge and bottom edge of a
// selected tile give 4, 5 and 6, and a handle is hit one hot frame outside the tile's edge.
TEST_F(HitTest, CodesOfTheViewPagesTilesZonesAndHandles) {
    const TILE_RECT t1 = View(1), t2 = View(2), t3 = View(3);
    const int hw = GDIx_nHotFrameWd, hh = GDIx_nHotFrameHt;
    const int mid = (t1.left + t1.right) / 2;
    struct Case {
        const char* what;
        int x, y, code, tile;
    } const cases[] = {
        {"outside the view", -1, 100, 0, 0},
        {"below the view", 100, Doc()->viewRect[3] + 3, 0, 0},
        {"beside the page", 3, 300, 1, 0},
        {"an empty part of the page", mid, t3.bottom + 200, 2, 0},
        {"on a tile", mid, (t2.top + t2.bottom) / 2, 3, 2},
        {"the selected tile's corner", t1.left + 1, t1.top + 1, 4, 1},
        {"its right edge", t1.right - 1, (t1.top + t1.bottom) / 2, 5, 1},
        {"its bottom edge", mid, t1.bottom - 2, 6, 1},
        {"a width handle", t2.right + hw, (t2.top + t2.bottom) / 2, 8, 2},
        {"a below handle", mid, t2.bottom + hh, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1 so that a 0 shows the hit test really wrote the number for no tile.
        int tile = -1;
        EXPECT_EQ(Hit(c.x, c.y, &tile), c.code);
        EXPECT_EQ(tile, c.tile);
    }
    // With two tiles selected only the block's leader has its corner and no
    // tile has edge zones.
    SelectOnly({1, 2});
    // The same point gave 5 while tile 1 was selected alone. With two tiles selected it counts as
    // the plain inside of a tile, code 3.
    EXPECT_EQ(Hit(t1.right - 1, (t1.top + t1.bottom) / 2), 3);
    EXPECT_EQ(Hit(t2.left + 1, t2.top + 1), 3);
    // Locking puts the views into preview; a document opened locked may
    // still be shown for editing.
    Doc()->viewMode = VIEW_MODE_TILES;
    EXPECT_EQ(Hit(t1.left + 1, t1.top + 1), 4);
}

TEST_F(HitTest, ANarrowTileHasNoRightEdgeZone) {
    // A box graphic three hot frames wide at 15 twips a pixel.
    Paper({{1, 0}});
    TILE_REF r;
    Tile_GetRef(Doc()->body, &r, 2, Store());
    r.inl->graphic.flags = uint16_t((r.inl->graphic.flags & ~7u) | 3);
    r.inl->graphic.height = 600;
    // The width is in twips. At 15 twips a pixel this makes the tile three hot frames wide on the
    // screen.
    Tile_SetWidth(&r, 3 * GDIx_nHotFrameWd * 15);
    LayOut();
    Doc_CalcSmallFlags(Doc());
    SelectOnly({2});
    const TILE_RECT t = View(2);
    // Makes sure the tile is as narrow as the case needs. One pixel is allowed for rounding.
    ASSERT_LE(t.right - t.left, 3 * GDIx_nHotFrameWd + 1);
    EXPECT_EQ(Hit(t.right - 1, (t.top + t.bottom) / 2), 3);
    // The bottom edge still works on the narrow tile: even its lower right corner gives 6 and not
    // 5.
    EXPECT_EQ(Hit(t.right - 1, t.bottom - 1), 6);
}

// Tile 3 is moved to a second page so that there is a page to click other than the current one.
TEST_F(HitTest, AtThumbnailsAClickMakesThePageCurrentAndStartsABand) {
    TILE_REF r;
    Tile_GetRef(Doc()->body, &r, 3, Store());
    Tile_SetNewPage(&r, 1);
    LayOut(kZoomThumbnails);
    DOCUMENT* d = Doc();
    ASSERT_GE(d->pageCount, 2);
    // Set to page 1 first, so the 2 found later can only come from the click.
    d->thumbPage = 1;
    int x = 0, y = 0;
    ToView(2, 2000, 2000, &x, &y);
    const TILE_RECT t1 = View(1);
    EXPECT_EQ(Hit(t1.left + 1, t1.top + 1), 2) << "no zone at thumbnails";
    RECT band{};
    EXPECT_EQ(View_MouseDown(d, x, y, 0, &band, 0), VIEW_DRAG_BAND_MODE);
    EXPECT_EQ(d->thumbPage, 2);
    // Ending with 0 counts as a release outside the view, which drops the band without a
    // selection.
    View_EndDrag(d, 0);
}

// Covers a page graphic's edge zones at two angles, then the life of its anchor: hit by the
// pointer, dragged from a free point, bound to a tile, and moved once more.
TEST_F(HitTest, PageGraphicZonesAndTheAnchorPoint) {
    DOCUMENT* d = Doc();
    d->viewMode = VIEW_MODE_PAGE_GRAPHICS;
    const int text = PageGraphic(0, TILE_POS{1, 2880, 5760, 5760, 7200});
    SelectOnly({text}, true);
    TILE_RECT g = View(text, true);
    struct Case {
        // Turning the graphic swaps its edges. At angle 0 the right edge can be dragged and the
        // bottom cannot; at 900 the bottom gives 6 and the right edge is plain inside.
        int angle, right, bottom;
    } const cases[] = {{0, 5, 3}, {900, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        TILE_REF r;
        Tile_GetRef(d->pageGraphics, &r, text, Store());
        Tile_SetAngle(&r, c.angle);
        EXPECT_EQ(Hit(g.right - 1, (g.top + g.bottom) / 2), c.right);
        EXPECT_EQ(Hit((g.left + g.right) / 2, g.bottom - 1), c.bottom);
    }
    // An anchor 300 twips right and below of the graphic's corner.
    TILE_REF r;
    Tile_GetRef(d->pageGraphics, &r, text, Store());
    TILE_ANCHOR* a = nullptr;
    Tile_NewAnchor(&a);
    TILE_ANCHOR_AT at{};
    Tile_GetAnchorAt(a, &at);
    // The point is measured from the graphic's top left corner, so -1500 puts it to the left and
    // above, at 1380 and 4260 twips on the page.
    at.pointX = -1500;
    at.pointY = -1500;
    Tile_SetAnchorAt(a, &at);
    Tile_SetAnchor(&r, a);
    // ShoFree takes the address of a void pointer, hence the second variable. From here on the
    // anchor is reached through the graphic.
    void* h = a;
    App_GetUtil()->ShoFree(&h);
    int ax = 0, ay = 0;
    ToView(1, 2880 - 1500, 5760 - 1500, &ax, &ay);
    int tile = 0;
    EXPECT_EQ(Hit(ax + 1, ay - 1, &tile), 10);
    EXPECT_EQ(tile, text);
    RECT drag{};
    EXPECT_EQ(View_MouseDown(d, ax, ay, 0, &drag, 0), VIEW_DRAG_ANCHOR);
    // For an anchor drag the rectangle holds two points and not a box: the anchor in left and top,
    // the graphic's corner in right and bottom.
    EXPECT_NEAR(drag.left, ax, 1);
    EXPECT_NEAR(drag.top, ay, 1);
    EXPECT_EQ(drag.right, g.left);
    EXPECT_EQ(drag.bottom, g.top);
    // Dropped on tile 2: the anchor is bound to it.
    const TILE_RECT t2 = View(2);
    Step(VIEW_DRAG_ANCHOR, t2.left + 20, t2.top + 10);
    View_EndDrag(d, 1);
    Tile_GetRef(d->pageGraphics, &r, text, Store());
    ASSERT_TRUE(r.pageGraphic->anchor != nullptr);
    Tile_GetAnchorAt(r.pageGraphic->anchor, &at);
    EXPECT_EQ(at.tile, 2);
    const TILE_POS p2 = Pos(2), pg = Pos(text, true);
    // The offset runs from the tile's corner to the graphic's corner, which ties the graphic's
    // place to tile 2.
    EXPECT_EQ(at.offX, pg.left - p2.left);
    EXPECT_EQ(at.offY, pg.top - p2.top);
    // The drop was 20 pixels inside tile 2, which is 300 twips, and the point is again counted
    // from the graphic's corner. The tolerance of 30 twips is two pixels.
    EXPECT_NEAR(at.pointX, p2.left + 20 * 15 - pg.left, 30);
    // Placing a new anchor is no undo step; moving it later is.
    EXPECT_FALSE(r.pageGraphic->anchor->flags & (1u << 9));
    EXPECT_EQ(UndoText().find("Anchor Move"), std::string::npos);
    // The anchor's place has changed, so the view is laid out anew before its pixel position is
    // worked out for the second drag.
    LayOut();
    ToView(1, pg.left + at.pointX, pg.top + at.pointY, &ax, &ay);
    ASSERT_EQ(Drag(ax, ay, ax + 5, ay + 5), VIEW_DRAG_ANCHOR);
    EXPECT_NE(UndoText().find("Anchor Move"), std::string::npos);
}

// ---- selection ----

TEST_F(HitTest, BandsAndClicksSelect) {
    const TILE_RECT t1 = View(1), t2 = View(2), t3 = View(3);
    const int mid = (t1.left + t1.right) / 2;
    // A band from below the tiles up into tile 2, released outside the
    // view: nothing changes.
    EXPECT_EQ(Drag(mid, t3.bottom + 100, mid + 5, t2.bottom - 5, 0, false), VIEW_DRAG_BAND_MODE);
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // The same band, now released inside the view. It ends five pixels within tile 2, so touching
    // a tile is enough to select it; covering it is not needed.
    EXPECT_EQ(Drag(mid, t3.bottom + 100, mid + 5, t2.bottom - 5), VIEW_DRAG_BAND_MODE);
    EXPECT_EQ(Selected(), std::vector<int>({2, 3}));
    // A plain click inside a tile selects it when the button goes up.
    EXPECT_EQ(Click(mid, (t1.top + t1.bottom) / 2), VIEW_DRAG_BAND_MODE);
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // A click beside the page selects nothing.
    Click(3, 300);
    EXPECT_EQ(Selected(), std::vector<int>());
}

// Each case goes on from the selection the one before it left, so their order matters. Starting
// from {1}, Ctrl adds 3 and then removes 1, a plain click leaves {2}, and Shift stretches that to
// 4, shortens it to 3 and finally extends it up to 1.
TEST_F(HitTest, CtrlTogglesAndShiftExtendsOrShortensTheRange) {
    Paper({{1, 2, 3, 4}});
    // SetUp laid out three tiles. The new set of four has no valid places until it is laid out as
    // well.
    LayOut();
    auto at = [&](int n) {
        const TILE_RECT r = View(n);
        return std::pair<int, int>{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    struct Case {
        uint32_t keys;
        int tile;
        std::vector<int> selected;
    } const cases[] = {
        {pui::kMkControl, 3, {1, 3}},  {pui::kMkControl, 1, {3}},  {0, 2, {2}},
        {pui::kMkShift, 4, {2, 3, 4}}, {pui::kMkShift, 3, {2, 3}}, {pui::kMkShift, 1, {1, 2, 3}},
    };
    SelectOnly({1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const auto p = at(c.tile);
        Click(p.first, p.second, c.keys);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(HitTest, PressingTheCornerMovesTheBlock) {
    const TILE_RECT t1 = View(1), t3 = View(3);
    RECT r{};
    ASSERT_EQ(View_MouseDown(Doc(), t1.left + 1, t1.top + 1, 0, &r, 0), VIEW_DRAG_MOVE);
    // The rectangle given back starts at the block's own corner, not at the pointer, which is one
    // pixel inside it.
    EXPECT_EQ(r.left, t1.left);
    EXPECT_EQ(r.top, t1.top);
    // The pointer just inside the top of tile 3: the block goes before it.
    Step(VIEW_DRAG_MOVE, t3.left + 30, t3.top + 1);
    // The insertion place is a tile number, and the block goes before that tile.
    EXPECT_EQ(Doc()->drag.insertAt, 3);
    View_EndDrag(Doc(), 1);
    // The tiles show Q2, Q1 and Q3, and the store follows their order.
    EXPECT_EQ(Qsts(), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(Label(1) + Label(2) + Label(3), "Q2Q1Q3");
    EXPECT_NE(UndoText().find("Tile Move"), std::string::npos);
}

// The lock acts on the press and not on the hit test: the corner is still reported as 4, but
// pressing it starts a band and not a move.
TEST_F(HitTest, ALockedDocumentMovesNothing) {
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 1, 1));
    const TILE_RECT t1 = View(1), t3 = View(3);
    // Locking puts the views into preview; a document opened locked may
    // still be shown for editing.
    Doc()->viewMode = VIEW_MODE_TILES;
    EXPECT_EQ(Hit(t1.left + 1, t1.top + 1), 4);
    const int mode = Drag(t1.left + 1, t1.top + 1, t3.left + 30, t3.top + 1);
    EXPECT_EQ(mode, VIEW_DRAG_BAND_MODE);
    EXPECT_EQ(Qsts(), std::vector<int>({1, 2, 3}));
    // Selecting tile 2 first makes the next check meaningful: the click on tile 1's corner has to
    // change the selection.
    SelectOnly({2});
    EXPECT_EQ(Click(t1.left + 1, t1.top + 1), VIEW_DRAG_BAND_MODE);
    EXPECT_EQ(Selected(), std::vector<int>({1}));
    // No resize either.
    RECT r{};
    // Tile 1 is the selected tile again, and its right edge is where a width drag would otherwise
    // begin.
    EXPECT_EQ(View_MouseDown(Doc(), t1.right - 1, t1.top + 10, 0, &r, 0), VIEW_DRAG_BAND_MODE);
    View_EndDrag(Doc(), 0);
    // The lock is taken off again before the fixture clears up.
    Proj_SetLock(Proj_Access(Proj_Get()), 1, 0);
}

// A press on a managed tile returns 11, which tells the caller to ask first. No drag has begun, so
// the mode stays 0 and no release is needed. Clearing the type makes the selected tile a regular
// one.
TEST_F(HitTest, AManagedTileAsksBeforeItMoves) {
    TILE_REF r;
    Tile_GetRef(Doc()->body, &r, 1, Store());
    Tile_SetAutoType(&r, 1);
    const TILE_RECT t1 = View(1);
    RECT drag{};
    EXPECT_EQ(View_MouseDown(Doc(), t1.left + 1, t1.top + 1, 0, &drag, 0), 11);
    EXPECT_EQ(Doc()->drag.mode, 0);
    View_ClearSelAutoType(Doc());
    Tile_GetRef(Doc()->body, &r, 1, Store());
    EXPECT_EQ(Tile_ReadAutoType(&r), 0);
}

// The view's own mouse handling goes by the edit layer's hit test: its
// context menu, and the question before a managed tile is dragged.
TEST_F(HitTest, TheViewsMenuGoesByWhatLiesUnderThePointer) {
    auto& v = *static_cast<CZQView*>(static_cast<pui::Wnd*>(Doc()->viewWnd));
    const TILE_RECT t1 = View(1), t3 = View(3);
    const int mid = (t1.left + t1.right) / 2;
    Script s;
    // A page spot of a questionnaire that has tiles shows none; a tile shows
    // the tile menu.
    EXPECT_FALSE(v.ContextMenu(mid, t3.bottom + 200));
    s.Cancel(pui::RequestKind::Popup);
    v.UserMouse(4, mid, (t3.top + t3.bottom) / 2);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].kind, pui::RequestKind::Popup);
    // Tile 1 was selected before, so the request for a menu also moves the selection to the tile
    // under the pointer.
    EXPECT_EQ(Selected(), std::vector<int>({3})) << "the tile under the pointer";
    // Preview shows none.
    Doc()->viewMode = VIEW_MODE_PREVIEW;
    EXPECT_FALSE(v.ContextMenu(mid, (t3.top + t3.bottom) / 2));
    Doc()->viewMode = VIEW_MODE_TILES;
    // Still the one popup from above, so neither refused call put up a menu.
    EXPECT_EQ(s.Shown().size(), 1u);
}

// Built on the plain fixture because the page must hold no tile: only then does a spot on the page
// itself bring up a menu.
TEST_F(ViewMouseTest, TheViewsMenuOnAnEmptyPageOffersTheInsertions) {
    AddQuestions(1);
    Paper({{}});
    LayOut();
    auto& v = *static_cast<CZQView*>(static_cast<pui::Wnd*>(Doc()->viewWnd));
    int x = 0, y = 0;
    ToView(1, 3000, 3000, &x, &y);
    ASSERT_EQ(Hit(x, y), VIEW_HIT_PAGE);
    Script s;
    s.Cancel(pui::RequestKind::Popup);
    v.UserMouse(4, x, y);
    ASSERT_EQ(s.Shown().size(), 1u);
    const pui::Request& menu = s.Shown()[0];
    EXPECT_EQ(menu.kind, pui::RequestKind::Popup);
    EXPECT_NE(menu.text.find("Edit Text"), std::string::npos);
    EXPECT_NE(menu.text.find("Insert Question..."), std::string::npos);
    EXPECT_EQ(std::count(menu.buttons.begin(), menu.buttons.end(), 32939), 0);
}

// Three presses on the same corner: the first is answered No, the second Yes, and the third finds
// a regular tile and drags it.
TEST_F(HitTest, TheViewAsksBeforeAManagedTileIsDragged) {
    auto& v = *static_cast<CZQView*>(static_cast<pui::Wnd*>(Doc()->viewWnd));
    TILE_REF r;
    Tile_GetRef(Doc()->body, &r, 1, Store());
    Tile_SetAutoType(&r, 1);
    const TILE_RECT t1 = View(1);
    const int x = t1.left + 1, y = t1.top + 1;
    {
        // The script lives in a block of its own, so each press has its own answer and its own
        // list of shown windows.
        Script s;
        s.MsgBox(pui::kIdNo);
        v.UserMouse(0, x, y);
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].caption, "Mouse Drag");
        EXPECT_EQ(s.Shown()[0].text,
                  "This is a special title/logo/header/footer tile managed as a Document "
                  "Property. Do you want to switch it to a regular tile instead?");
    }
    // After No there is neither a drag nor a timer, and the tile is still managed.
    EXPECT_EQ(v.DragKind(), 0);
    EXPECT_FALSE(v.HasTimer(CZQView::kTimerDrag));
    EXPECT_NE(Tile_ReadAutoType(&r), 0);
    v.UserMouse(2, x, y);
    {
        Script s;
        s.MsgBox(pui::kIdYes);
        v.UserMouse(0, x, y);
    }
    EXPECT_EQ(Tile_ReadAutoType(&r), 0) << "a regular tile now";
    // Yes changes the tile but does not go on to drag it. A move needs a fresh press.
    EXPECT_EQ(v.DragKind(), 0);
    v.UserMouse(2, x, y);
    // Now a move drag runs the timer and the move cursor until the release.
    v.UserMouse(0, x, y);
    EXPECT_EQ(v.DragKind(), VIEW_DRAG_MOVE);
    EXPECT_TRUE(v.HasTimer(CZQView::kTimerDrag));
    EXPECT_EQ(v.Cursor(), pui::ViewCursor::Move);
    v.UserMouse(2, x, y);
    EXPECT_EQ(v.DragKind(), 0);
    EXPECT_FALSE(v.HasTimer(CZQView::kTimerDrag));
    EXPECT_EQ(v.Cursor(), pui::ViewCursor::Arrow);
    // The release came at the point of the press, so the order stays as it was.
    EXPECT_EQ(Qsts(), std::vector<int>({1, 2, 3}));
}

// What a click selects depends on the order of the two graphics. With the small one inserted last,
// it is selected alone; with the large one last, both are selected.
TEST_F(HitTest, ASmallPageGraphicInsideALargeOne) {
    DOCUMENT* d = Doc();
    d->viewMode = VIEW_MODE_PAGE_GRAPHICS;
    const TILE_POS big{1, 1440, 4320, 8640, 10080}, small{1, 2880, 5760, 4320, 7200};
    struct Case {
        bool smallFirst;
        size_t chosen;
    } const cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smallFirst);
        // Deletes from the highest number down, so each case starts with an empty list and its
        // graphics are numbered from 1.
        while (d->pageGraphics->count > 0)
            Tile_Delete(d->pageGraphics, d->pageGraphics->count, nullptr, 1, 0);
        const int a = PageGraphic(3, c.smallFirst ? small : big);
        const int b = PageGraphic(3, c.smallFirst ? big : small);
        const int s = c.smallFirst ? a : b;
        Tile_ClearSel(d->pageGraphics, 1);
        const TILE_RECT r = View(s, true);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const std::vector<int> sel = Selected(true);
        ASSERT_EQ(sel.size(), c.chosen);
        if (c.chosen == 1) EXPECT_EQ(sel[0], s);
    }
}

// ---- snapping and resizing ----

struct SnapTest : HitTest {
    // The dialogs' settings with the measure (the layer keeps the pointer).
    void Measure(bool metric) {
        // Static because the settings are handed on by address and have to outlive this call. They
        // are refreshed from the kept ones each time, so a case changes nothing but the unit.
        static INTL_SETTINGS s;
        s = *kept;
        s.numberWord = uint16_t(metric ? s.numberWord & ~INTL_INCHES : s.numberWord | INTL_INCHES);
        Intl_SetCurrent(&s);
    }
    void SetUp() override {
        HitTest::SetUp();
        kept = Intl_Current();
    }
    void TearDown() override {
        // The original settings go back before the base class clears up, so nothing later reads
        // the test's own copy.
        Intl_SetCurrent(kept);
        HitTest::TearDown();
    }
    const INTL_SETTINGS* kept = nullptr;
};

// Drags a page graphic under both measures and checks that it lands on a multiple of the pitch.
// The second case starts from where the first one left the graphic.
TEST_F(SnapTest, APageGraphicLandsOnTheMeasurePitch) {
    DOCUMENT* d = Doc();
    d->viewMode = VIEW_MODE_PAGE_GRAPHICS;
    List()->options &= uint16_t(~(DOCLIST_OPT_SHOW_SNAP | DOCLIST_OPT_SHOW_GUIDES));
    const int g = PageGraphic(3, TILE_POS{1, 2880, 5760, 4320, 7200});
    struct Case {
        bool metric;
        double pitch;
    } const cases[] = {{true, 56.693}, {false, 45.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric);
        Measure(c.metric);
        SelectOnly({g}, true);
        const TILE_RECT r = View(g, true);
        // Far from margins and guides: 37 pixels right and 23 down.
        ASSERT_EQ(Drag(r.left + 1, r.top + 1, r.left + 38, r.top + 24), VIEW_DRAG_MOVE);
        const TILE_POS p = Pos(g, true);
        for (int v : {p.left, p.top}) {
            // Finds the nearest step and compares with that step rounded to whole twips. Step 60
            // of the metric pitch is 3401.58, so 3402 is the value accepted there.
            const double k = std::round(v / c.pitch);
            EXPECT_EQ(v, int(std::lround(k * c.pitch))) << v;
        }
        // The starting place 2880 is itself 64 steps of 45, so the pitch check alone would not
        // show that the graphic had moved.
        EXPECT_NE(p.left, 2880);
        LayOut();
    }
    // A body move in the in-line view is never snapped.
    d->viewMode = VIEW_MODE_TILES;
    // The mode is set by hand to make the call look like part of a move, and put back to 0
    // afterwards.
    d->drag.mode = VIEW_DRAG_MOVE;
    int32_t x = 1001, y = 1003;
    View_SnapPoint(d, nullptr, 12240, 15840, &x, &y);
    d->drag.mode = 0;
    // Asking for a snap in this view is recorded as an error and leaves the point alone. The error
    // is read first and then cleared, so it does not linger.
    EXPECT_EQ(App_GetUtil()->ErrStat_GetErr(0), 0xD011);
    App_GetUtil()->ErrStat_Clear(3);
    EXPECT_EQ(x, 1001);
}

// A first drag gives the tile a fixed height. A second one ends near the natural bottom and must
// bring back the automatic height instead of storing a fixed height that is almost the same.
TEST_F(SnapTest, AHeightDraggedBackToItsNaturalSizeIsAutomatic) {
    Measure(false);
    SelectOnly({1});
    TILE_RECT t1 = View(1);
    const int mid = (t1.left + t1.right) / 2;
    ASSERT_EQ(Drag(mid, t1.bottom - 1, mid, t1.bottom + 30), VIEW_DRAG_HEIGHT);
    TILE_REF r;
    Tile_GetRef(Doc()->body, &r, 1, Store());
    EXPECT_GT(Tile_GetDownFromTop(&r), 0);
    EXPECT_NE(UndoText().find("Tile Resize"), std::string::npos);
    LayOut();
    t1 = View(1);
    // Back to within the tolerance (90 twips) of the natural bottom.
    RECT dr{};
    ASSERT_EQ(View_MouseDown(Doc(), mid, t1.bottom - 1, 0, &dr, 0), VIEW_DRAG_HEIGHT);
    // Known only once the press has begun the drag. It is a position on the page in twips, so it
    // is converted to pixels before it is used.
    const int nat = Doc()->drag.naturalPos;
    int vx = 0, vy = 0;
    ToView(1, 0, nat, &vx, &vy);
    // Two pixels below the natural bottom is 30 twips, well within the tolerance. offY is
    // subtracted because the pointer did not grip the edge exactly.
    Step(VIEW_DRAG_HEIGHT, mid, vy + 2 - Doc()->drag.offY);
    View_EndDrag(Doc(), 1);
    Tile_GetRef(Doc()->body, &r, 1, Store());
    // The stored value for an automatic height.
    EXPECT_EQ(Tile_GetDownFromTop(&r), -32767);
}

// ---- automatic scrolling and the scroll bars ----

TEST_F(HitTest, ADragAboveTheViewScrollsOneLinePerTick) {
    DOCUMENT* d = Doc();
    // Three lines down first, so there is room to scroll back up during the drag.
    View_OnScroll(d, VIEW_WM_VSCROLL, pui::kSbLineDown, 0);
    View_OnScroll(d, VIEW_WM_VSCROLL, pui::kSbLineDown, 0);
    View_OnScroll(d, VIEW_WM_VSCROLL, pui::kSbLineDown, 0);
    const int top = d->yScroll;
    ASSERT_GT(top, d->scrollMin[1]);
    const TILE_RECT t2 = View(2);
    RECT r{}, a{}, b{}, c{}, e{};
    ASSERT_EQ(View_MouseDown(d, t2.left + 5, t2.bottom + 200, 0, &r, 0), VIEW_DRAG_BAND_MODE);
    for (int tick = 1; tick <= 2; ++tick) {
        // Four pixels above the view asks for scrolling. Together with the tracking call after it,
        // one tick moves the view by a single line.
        EXPECT_TRUE(View_CheckAutoScroll(d, t2.left + 5, -4, &a, &b));
        View_TrackDrag(d, t2.left + 5, -4, &a, &b, &c, &e);
        EXPECT_EQ(d->yScroll, top - tick);
    }
    // Back inside: no more scrolling.
    EXPECT_FALSE(View_CheckAutoScroll(d, t2.left + 5, 50, &a, &b));
    View_TrackDrag(d, t2.left + 5, 50, &a, &b, &c, &e);
    EXPECT_EQ(d->yScroll, top - 2);
    View_EndDrag(d, 0);
}

// Dragging the thumb leaves the view where it is; the position counts when the thumb is released,
// and it is taken from the lower scroll limit.
TEST_F(HitTest, TheThumbScrollsWhenItIsLetGo) {
    DOCUMENT* d = Doc();
    const int top = d->yScroll;
    View_OnScroll(d, VIEW_WM_VSCROLL, pui::kSbThumbTrack, 5);
    EXPECT_EQ(d->yScroll, top);
    View_OnScroll(d, VIEW_WM_VSCROLL, pui::kSbThumbPosition, 5);
    EXPECT_EQ(d->yScroll, d->scrollMin[1] + 5);
    // This message is not one of the scroll messages, so the call records an error, which is
    // cleared before the next check.
    View_OnScroll(d, 0x113, pui::kSbLineDown, 0);
    EXPECT_EQ(App_GetUtil()->ErrStat_GetErr(0), 0x5005);
    App_GetUtil()->ErrStat_Clear(3);
    // Scroll to a place: page 1, 3000 twips down to the top edge.
    EXPECT_TRUE(View_ScrollToY(d, 1, 3000, 0, 0, 0));
    int vx = 0, vy = 0;
    ToView(1, 0, 3000, &vx, &vy);
    // Scrolling goes in steps of yStep, so the place can miss the top edge by up to one step.
    EXPECT_NEAR(vy, 0, d->yStep);
    // The view is already there, so a second call reports that nothing was scrolled.
    EXPECT_FALSE(View_ScrollToY(d, 1, 3000, 0, 0, 0));
}

TEST_F(HitTest, TheCentreOfTheViewIsOnThePage) {
    // Where pasted page graphics go: a quarter across and half down the view.
    int32_t page = 0, x = 0, y = 0;
    ASSERT_EQ(View_GetCenterPos(List(), &page, &x, &y), 0);
    int px = 0, py = 0, vp = 0;
    Doc_ViewPointToPage(Doc(), &vp, &px, &py, Doc()->viewRect[2] / 4, Doc()->viewRect[3] / 2);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(y, py);
    EXPECT_EQ(x, px);
    // Rules out that both calculations agree merely because they left zeros.
    EXPECT_GT(y, 0);
}

TEST_F(HitTest, TilesDroppedOnAnEmptyPageOfAPagedSurveyGoThere) {
    Paged({{1, 2}});
    ASSERT_EQ(Doc_InsertPage(Doc(), 2), 0);
    LayOut();
    DOCUMENT* d = Doc();
    TILE_RECT mark{};
    // The mark is given in page coordinates and has to be converted before it can serve as a
    // target for the mouse.
    ASSERT_TRUE(Doc_EmptyPageMarkRect(d, 2, &mark));
    TILE_RECT v{};
    Doc_PageBoxToView(d, &v.left, &v.top, &v.right, &v.bottom, 2, mark.left, mark.top, mark.right,
                      mark.bottom);
    const int mx = (v.left + v.right) / 2, my = (v.top + v.bottom) / 2;
    // The mark on an empty page has a hit code of its own, unlike other empty spots on a page,
    // which give 2.
    EXPECT_EQ(Hit(mx, my), 11);
    SelectOnly({1});
    const TILE_RECT t1 = View(1);
    ASSERT_EQ(Drag(t1.left + 1, t1.top + 1, mx, my), VIEW_DRAG_MOVE);
    // Page 1 began with two tiles. One has gone to page 2 and one has stayed.
    EXPECT_EQ(Doc_GetPage(d, 2)->tileCount, 1);
    EXPECT_EQ(Doc_GetPage(d, 1)->tileCount, 1);
}

} // namespace
