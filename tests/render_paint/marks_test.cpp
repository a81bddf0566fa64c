// Selection marks of body tiles: the hot frame's filled form for short
// tiles, grips of a single selection only, the handles in selection mode 1,
// outlines drawn once per shared edge and a closed outline for the last tile.
#include "paint_fixture.h"

#include "appstate/appglob.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

class MarksTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        d = PaperDoc();
        // With 15 twips a pixel and no scroll, the pixel rectangles given to Place are also the
        // bitmap's coordinates.
        PlainView(d);
        Doc(d)->viewMode = VIEW_MODE_TILES;
    }
    // Box tile n of the document placed at a pixel rectangle of page 1.
    void Place(int n, RECT px) {
        // The position is written straight into the tile, in twips: pixel 10 becomes 150. Call
        // this after Boxes, because a later Format lays the tiles out again.
        TILE_REF r{};
        Tile_GetRef(Doc(d)->body, &r, n, nullptr);
        *Tile_GetPosPtr(&r) = TILE_POS{1, px.left * 15, px.top * 15, px.right * 15, px.bottom * 15};
    }
    void Boxes(int n) {
        for (int i = 0; i < n; ++i)
            Box(d, 600);
        Format(d);
        // Paint_TileMarks refuses a tile that waits for layout with error 0xF200, so the boxes
        // must be settled before a test paints marks.
        ASSERT_FALSE(Pending(d));
    }
    // Pixels not white along a row from x0 to x1 (exclusive).
    static int InkRow(const Bitmap96& b, int y, int x0, int x1) {
        return b.Ink(RECT{x0, y, x1, y + 1});
    }
    int d = 0;
};

TEST_F(MarksTest, ATileTwoFrameHeightsHighGetsTheFilledFrame) {
    Boxes(1);
    const int h = GDIx_nHotFrameHt, w = GDIx_nHotFrameWd;
    ASSERT_GT(h, 0);
    Tile_Select(Doc(d)->body, 1, 0, d);
    struct Case {
        // Two bars of height h meet when the tile is 2h high. At 2h + 4 they leave four rows
        // between them, and the sampled middle, 10 + h + 2, falls into that gap.
        int height;
        bool filled;
    } cases[] = {{2 * h, true}, {2 * h + 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Bitmap96 b(mu, 200, 100, true);
        b.p.page = 1;
        // The tile is 20 bar widths wide, which keeps the sampled column, ten widths in, well away
        // from the side bars.
        Place(1, RECT{10, 10, 10 + 20 * w, 10 + c.height});
        Paint_TileMarks(Doc(d)->body, &b.p, 1, Doc(d));
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        const COLORREF middle = b.At(10 + 10 * w, 10 + c.height / 2);
        if (c.filled)
            EXPECT_NE(middle, kWhite);
        else
            EXPECT_EQ(middle, kWhite) << "four bars leave the middle";
        EXPECT_NE(b.At(10 + 10 * w, 11), kWhite) << "the top bar";
    }
}

TEST_F(MarksTest, OnlyASingleSelectionOffersTheSizeGrips) {
    Boxes(2);
    Tile_Select(Doc(d)->body, 1, 0, d);
    EXPECT_TRUE(View_IsGripAllowed(Doc(d), 1, 5));
    EXPECT_TRUE(View_IsGripAllowed(Doc(d), 1, 6));
    EXPECT_FALSE(View_IsGripAllowed(Doc(d), 1, 7));
    // Tile 2 joins the selection.
    TILE_LIST* body = Doc(d)->body;
    // ShoReSize takes the address of the pointer and may change it, so the block is resized
    // through a local and the result stored back. The second entry is filled before selCount is
    // raised to 2.
    void* h = body->sel;
    mu.ShoReSize(&h, 2 * int32_t(sizeof(int16_t)));
    body->sel = static_cast<int16_t*>(h);
    body->sel[1] = 2;
    body->selCount = 2;
    EXPECT_FALSE(View_IsGripAllowed(Doc(d), 1, 5));
    EXPECT_FALSE(View_IsGripAllowed(Doc(d), 1, 6));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(MarksTest, InSelectionModeOneTheHandleBelowIsHot) {
    Boxes(1);
    TILE_REF r{};
    Tile_GetRef(Doc(d)->body, &r, 1, nullptr);
    r.qhead->flags |= 0x18; // both handles
    Tile_Select(Doc(d)->body, 1, 0, d);
    // Bits 4 and 5 hold the selection mode as one number. Both are cleared first, then 1 is stored
    // in them.
    Doc(d)->body->flags = uint16_t((Doc(d)->body->flags & ~0x30u) | (1u << 4));
    Bitmap96 b(mu, 300, 200, true);
    b.p.page = 1;
    Place(1, RECT{20, 20, 120, 80});
    Paint_TileMarks(Doc(d)->body, &b.p, 1, Doc(d));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    TILE_RECT below{}, right{};
    ASSERT_TRUE(Tile_GetGripRect(&r, 1, d, &below));
    ASSERT_TRUE(Tile_GetGripRect(&r, 2, d, &right));
    // The grip rectangles are already in pixels of the view, so their centres are read from the
    // bitmap without dividing by 15.
    auto mid = [&](const TILE_RECT& g) {
        return b.At((g.left + g.right) / 2, (g.top + g.bottom) / 2);
    };
    EXPECT_EQ(mid(below), 0x4080FFu) << "hot brush";
    EXPECT_EQ(mid(right), 0xC04040u) << "inactive brush";
    EXPECT_EQ(b.At(70, 50), kWhite) << "a dotted outline, no hot frame";
}

TEST_F(MarksTest, StackedTilesShareAnEdgeAndTheLastIsClosed) {
    Boxes(3);
    struct Case {
        RECT lower;
        int bottomInk; // of the upper tile's bottom edge: 0 none, 1 some
    } cases[] = {
        {RECT{20, 60, 120, 100}, 0}, // same width: the edge is the lower's top
        {RECT{20, 60, 160, 100}, 0}, // wider: no bottom edge at all
        {RECT{20, 70, 120, 100}, 1}, // a gap: both edges
    };
    for (const Case& c : cases) {
        // The trace number joins the two values that tell the cases apart: right edge 120 and top
        // 60 show as 120060.
        SCOPED_TRACE(c.lower.right * 1000 + c.lower.top);
        Bitmap96 b(mu, 300, 300, true);
        b.p.page = 1;
        Place(1, RECT{20, 20, 120, 60});
        Place(2, c.lower);
        // Tile 3 stands far below the other two, so its edges share no row with theirs.
        Place(3, RECT{20, 200, 120, 240});
        Paint_TileMarks(Doc(d)->body, &b.p, 1, Doc(d));
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        // Row 59 is the last row of the upper tile, which spans 20 to 60. The columns 22 to 118
        // leave out its side edges. Tile 2 is not painted here, so ink on this row can come from
        // tile 1 alone.
        EXPECT_EQ(InkRow(b, 59, 22, 118) > 0, c.bottomInk == 1);
        EXPECT_GT(InkRow(b, 20, 22, 118), 0) << "the top edge";
        Paint_TileMarks(Doc(d)->body, &b.p, 3, Doc(d));
        EXPECT_GT(InkRow(b, 239, 22, 118), 0) << "the last tile is closed";
    }
}

TEST_F(MarksTest, ATileWaitingForLayoutIsRefused) {
    Boxes(1);
    // Marking the tile again after Format puts it back into the waiting state that both painters
    // must refuse.
    Tile_MarkUpdFrom(Doc(d)->body, 1, 4, d);
    Bitmap96 b(mu, 100, 100, true);
    b.p.page = 1;
    Paint_TileMarks(Doc(d)->body, &b.p, 1, Doc(d));
    EXPECT_EQ(TopErr(), 0xF200);
    Clear();
    Paint_Tile(Doc(d)->body, &b.p, 1, Doc(d), 0);
    EXPECT_EQ(TopErr(), 0xF200);
    Clear();
    // Checked after both calls: a refusal must come before the first pixel is drawn.
    EXPECT_EQ(b.Ink(RECT{0, 0, 100, 100}), 0);
}

} // namespace

namespace {

// The position reported by the entry hook. The hook is a plain function pointer made from a lambda
// without captures, so each case hands its value over through this variable.
int gEntryPos = 0;

TEST_F(MarksTest, InAnswerEntryTheFrameStopsAboveTheOtherBoxOrFramesIt) {
    Question(d, CheckScale(3, true), "Which of these?", ENTRY_CHECKBOXES);
    Format(d);
    ASSERT_FALSE(Pending(d));
    TILE_REF r{};
    Tile_GetRef(Doc(d)->body, &r, 1, nullptr);
    const TILE_POS pos = *Tile_GetPosPtr(&r);
    const RECT area = Qst_AnsAreaRect(&r);
    RECT other{};
    // The box is measured from the tile's corner once the answer area's left and top are passed
    // in. Adding the tile's own pixel position, L and T, turns it into page coordinates below.
    Qst_GetAnsBoxRect(&r, &other, ANS_BOX_EXTRA, area.left, area.top);
    ASSERT_GT(other.bottom, other.top) << "the Other box";
    const int L = pos.left / 15, T = pos.top / 15;
    const RECT box{L + other.left / 15, T + other.top / 15, L + other.right / 15,
                   T + other.bottom / 15};
    Doc(d)->viewMode = VIEW_MODE_ENTRY;
    Tile_Select(Doc(d)->body, 1, 0, d);
    // Marks in answer entry need it open.
    Bitmap96 closed(mu, 816, 400, true);
    closed.p.page = 1;
    Paint_TileMarks(Doc(d)->body, &closed.p, 1, Doc(d));
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    // A pointer that is not null is enough for the marks to treat answer entry as open. The former
    // pointer is kept and put back at the end, since this local ends with the test.
    int standIn = 0;
    void* saved = *App_GetAnsEntryPtr();
    *App_GetAnsEntryPtr() = &standIn;
    static const PAINT_ENTRY_HOOKS kEntry = {[](int* grid, int* p) {
        *grid = 0;
        *p = gEntryPos;
    }};
    Paint_SetEntryHooks(&kEntry);
    constexpr COLORREF kHot = 0x4080FF;
    auto hot = [](const Bitmap96& b, RECT r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += b.At(x, y) == kHot;
        return n;
    };
    struct Case {
        int position;
        // At position 1 the frame starts at the tile's top and stays off the Other box's bottom
        // edge. At position 2 it surrounds the Other box and leaves the tile's top free.
        bool aboveBox, onBox;
    } cases[] = {{1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        gEntryPos = c.position;
        Bitmap96 b(mu, 816, 400, true);
        b.p.page = 1;
        Paint_TileMarks(Doc(d)->body, &b.p, 1, Doc(d));
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(hot(b, RECT{L, T, pos.right / 15, T + 2}) > 0, c.aboveBox) << "the tile's top";
        EXPECT_EQ(hot(b, RECT{box.left, box.bottom - 2, box.right, box.bottom}) > 0, c.onBox)
            << "the Other box's bottom";
    }
    // The hooks and the entry pointer are global state and would otherwise reach into later tests.
    Paint_SetEntryHooks(nullptr);
    *App_GetAnsEntryPtr() = saved;
}

} // namespace
