// Headers and footers sharing the text width, page graphics kept where they
// are, the automatic numbering, the page variables and the drag limits.
#include "render_fixture.h"

#include "project/newdoc.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_number.h"

namespace {

// Tests what surrounds and numbers the questions of a page, using page graphics and body tiles put
// into new paper documents. Header and footer layout takes two calls in a fixed order:
// Doc_LayoutHeadFootH sets the horizontal places, fills an index and returns a page number, and
// Doc_LayoutHeadFootV uses that index for the heights. The numbering tests change the body and run
// TileList_ApplyAutoNum again to see which tiles count. The drag limit test needs a finished flow
// first, as it compares a laid-out tile before and after the call.
class PageFurnTest : public RenderTest {
protected:
    // A page graphic of an automatic type (0 none) on a page code.
    TILE_PAGE_GRAPHIC* Graphic(int doc, int type, int page = 0) {
        TILE_REF* g = New(TILE_KIND_PAGE_GRAPHIC);
        if (type) Tile_SetAutoType(g, type);
        // The box is 400 wide and 200 high. The width is replaced for footer texts, while the
        // height of 200 returns in their expected top.
        g->pageGraphic->pos = TILE_POS{page, 500, 600, 900, 800};
        TILE_LIST* pg = Doc(doc)->pageGraphics;
        const int n = Tile_Insert(pg, g, pg->count + 1, page, nullptr, doc, 1, 0);
        EXPECT_GT(n, 0);
        // The insert position counts from 1. The record returned is the one in the document's
        // list, so tests see layout changes through it and do not own it.
        return static_cast<TILE_PAGE_GRAPHIC*>(pg->tiles[n - 1].rcd);
    }
    static int32_t Width(const TILE_PAGE_GRAPHIC* g) { return g->pos.right - g->pos.left; }
};

TEST_F(PageFurnTest, FooterTextsShareTheTextWidth) {
    constexpr int W = 12240 - 2880, L = 1440;
    // The text width is 9360. A lone text gets all of it, and left with right get 4680 each, the
    // right one starting at 1440 + 4680 = 6120. Once the centre is used with a side, the width is
    // cut in thirds of 3120 even if the other side is empty, so the centre text starts at 4560 and
    // stays in the middle.
    struct Case {
        bool left, centre, right;
        int32_t at[3], width[3];
    } cases[] = {
        {false, true, false, {0, L, 0}, {0, W, 0}},
        {true, false, true, {L, 0, L + W / 2}, {W / 2, 0, W / 2}},
        {true, true, false, {L, L + W / 3, 0}, {W / 3, W / 3, 0}},
        {true, true, true, {L, L + W / 3, L + 2 * (W / 3)}, {W / 3, W / 3, W / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << c.centre << c.right);
        const int d = PaperDoc();
        Doc(d)->footerDist = -32767;
        TILE_PAGE_GRAPHIC* line = Graphic(d, AUTO_FOOTER_LINE);
        const bool on[3] = {c.left, c.centre, c.right};
        TILE_PAGE_GRAPHIC* g[3] = {};
        // This relies on the automatic types for left, centre and right following the footer
        // line's type in that order.
        for (int i = 0; i < 3; ++i)
            if (on[i]) g[i] = Graphic(d, AUTO_FOOTER_LINE + 1 + i);
        HDRFTR_INDEX index{};
        EXPECT_EQ(Doc_LayoutHeadFootH(Doc(d), &index), 1);
        EXPECT_EQ(line->pos.left, L);
        EXPECT_EQ(Width(line), W);
        for (int i = 0; i < 3; ++i) {
            if (!g[i]) continue;
            EXPECT_EQ(g[i]->pos.left, c.at[i]) << i;
            EXPECT_EQ(Width(g[i]), c.width[i]) << i;
            EXPECT_EQ(g[i]->flags & 7, 4) << "laid out again";
        }
        Doc_LayoutHeadFootV(Doc(d), &index);
        const int32_t top = 15840 - kHdrFtrAutoDist - 200; // automatic distance, 200 high
        for (TILE_PAGE_GRAPHIC* t : g)
            if (t) EXPECT_EQ(t->pos.top, top);
        EXPECT_EQ(line->pos.top, top - 30);
    }
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PageFurnTest, OtherPageGraphicsStayAndNameTheHighestPage) {
    const int d = PaperDoc();
    TILE_PAGE_GRAPHIC* a = Graphic(d, 0, 3);
    TILE_PAGE_GRAPHIC* b = Graphic(d, 0, 0);
    const TILE_POS pa = a->pos, pb = b->pos;
    EXPECT_EQ(Doc_LayoutHeadFootH(Doc(d), nullptr), 3);
    // With an index that names no header or footer, the vertical step has nothing to move.
    HDRFTR_INDEX none{};
    Doc_LayoutHeadFootV(Doc(d), &none);
    EXPECT_EQ(std::memcmp(&a->pos, &pa, sizeof pa), 0);
    EXPECT_EQ(std::memcmp(&b->pos, &pb, sizeof pb), 0);
    EXPECT_EQ(Doc_LayoutHeadFootH(Doc(PaperDoc()), nullptr), 1) << "at least 1";
}

TEST_F(PageFurnTest, ANewFirstQuestionRenumbersEveryLaterTile) {
    const int d = PaperDoc();
    const int scale = WrittenScale();
    for (int i = 0; i < 3; ++i) {
        TILE_REF t = QstTile(d, AddQ(scale, "Q"));
        Tile_SetAutoNumLevel(&t, 0, 1);
    }
    Box(d, 500); // not numbered
    TILE_LIST* body = Doc(d)->body;
    TileList_ApplyAutoNum(body, Doc(d));
    auto number = [&](int n) {
        TILE_REF t = TileAt(d, n);
        int32_t v[3] = {};
        Tile_GetNumTriple(&t, 0, v);
        return v[0];
    };
    EXPECT_EQ(number(3), 3);
    for (int n = 1; n <= body->count; ++n)
        Tile_RcdSetUpdFlags(body->tiles[n - 1].rcd, 0, 0);
    TILE_REF* first = New(TILE_KIND_QST);
    Tile_SetQstNum(first, AddQ(scale, "New"));
    Tile_SetAutoNumLevel(first, 0, 1);
    ASSERT_GT(Tile_Insert(body, first, 1, 0, Doc(d)->pageGraphics, d, 1, 0), 0);
    // Cleared once more after the insert, so that the update flags found at the end can only come
    // from the renumbering.
    for (int n = 1; n <= body->count; ++n)
        Tile_RcdSetUpdFlags(body->tiles[n - 1].rcd, 0, 0);
    TileList_ApplyAutoNum(body, Doc(d));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(number(n), n);
    // The loop covers the whole body, so the box without a number must be marked for layout as
    // well.
    for (int n = 1; n <= body->count; ++n)
        EXPECT_EQ(Tile_RcdUpdFlags(body->tiles[n - 1].rcd), 4) << n;
}

TEST_F(PageFurnTest, TheTitleAndTheRuleUnderItAreNotNumbered) {
    // A title with "Line Below" leads the body; every question is numbered
    // from 1, also when the rule came from a file that numbered it, and an
    // in-line text with a text of its own still takes a number.
    const int d = PaperDoc();
    DOC_AUTO_CONTENT a;
    Doc_AutoInit(&a);
    a.titleFlags |= 1;
    a.titleText = projutil::DupStr(&mu, "Our Survey");
    ASSERT_EQ(Doc_AutoApplyTitle(&a, Doc(d)), 0);
    Doc_AutoFree(&a);
    TILE_LIST* body = Doc(d)->body;
    // The title and its rule take positions 1 and 2, which puts the questions added below at 3 and
    // 4.
    ASSERT_EQ(body->count, 2);
    TILE_REF under = TileAt(d, 2);
    ASSERT_EQ(Tile_GetAutoType(&under), AUTO_TITLE_UNDER);
    const int scale = WrittenScale();
    for (int i = 0; i < 2; ++i) {
        TILE_REF t = QstTile(d, AddQ(scale, "Q"));
        Tile_SetAutoNumLevel(&t, 0, 1);
    }
    auto number = [&](int n) {
        TILE_REF t = TileAt(d, n);
        int32_t v[3] = {};
        Tile_GetNumTriple(&t, 0, v);
        return v[0];
    };
    TileList_ApplyAutoNum(body, Doc(d));
    EXPECT_EQ(number(3), 1);
    EXPECT_EQ(number(4), 2);
    TILE_REF rule = TileAt(d, 2);
    // Gives the rule a number setting by hand, as a loaded file might. The first question must
    // still be 1.
    Tile_SetAutoNumLevel(&rule, 0, 1);
    TileList_ApplyAutoNum(body, Doc(d));
    EXPECT_EQ(number(3), 1);
    TILE_REF* note = New(TILE_KIND_INLINE);
    Tile_SetGraphicText(note, "A note");
    Tile_SetAutoNumLevel(note, 0, 1);
    ASSERT_GT(Tile_Insert(body, note, 3, 0, Doc(d)->pageGraphics, d, 1, 0), 0);
    TileList_ApplyAutoNum(body, Doc(d));
    // The note now holds position 3 and number 1, so the first question moves to position 4 and
    // becomes 2.
    EXPECT_EQ(number(3), 1);
    EXPECT_EQ(number(4), 2);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PageFurnTest, FirstPageNumberShiftsThePageVariables) {
    const int d = PaperDoc();
    // The shift is the first page number less 1: with 5, page 1 of 3 becomes 5 of 7. A first
    // number of 0 counts as 1 and shifts nothing.
    struct Case {
        int16_t first;
        int page, pages;
    } cases[] = {{5, 5, 7}, {0, 1, 3}, {1, 1, 3}, {2, 2, 4}};
    for (const Case& c : cases) {
        Doc(d)->firstPage = c.first;
        Doc_SetPageVars(Doc(d), 1, 3);
        EXPECT_EQ(Doc_VarContext(Doc(d))->page, c.page) << c.first;
        EXPECT_EQ(Doc_VarContext(Doc(d))->pages, c.pages) << c.first;
    }
}

TEST_F(PageFurnTest, DragLimitsLeaveTheTileAsItWas) {
    const int d = PaperDoc();
    Box(d, 1000);
    TILE_REF q = QstTile(d, AddQ(WrittenScale(), "How many miles do you drive in a week?"));
    ASSERT_EQ(Flow(d), 1);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // Fetches the tile anew on each call and copies position, indents and answer area into one
    // list, so a single comparison covers them all.
    auto snapshot = [&] {
        TILE_REF t = TileAt(d, 2);
        std::vector<int32_t> v = {
            t.qhead->pos.page,     t.qhead->pos.left,       t.qhead->pos.top,
            t.qhead->pos.right,    t.qhead->pos.bottom,     t.qhead->contents.left,
            t.qhead->contents.top, t.qhead->contents.right, t.qhead->contents.bottom,
            t.qhead->flags,        t.qhead->flags2,         t.qhead->width,
            t.qhead->downFromTop,  t.para->calcLeftIndent,  t.para->calcFirstIndent,
            t.ans->rect.left,      t.ans->rect.top,         t.ans->rect.right,
            t.ans->rect.bottom,    t.ans->ansWidth,         t.ans->ansHeight};
        return v;
    };
    const std::vector<int32_t> before = snapshot();
    for (int vertical : {0, 1}) {
        TILE_REF t = TileAt(d, 2);
        int32_t first = 0, second = 0;
        Tile_GetDragLimits(&t, &painter, d, vertical, &first, &second);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_GE(first, 120);
        if (!vertical) EXPECT_EQ(second, 12240 - 1440) << "the column's right edge";
        if (vertical) EXPECT_GE(second, first);
        // Compared after each direction, so a failure names the one that changed the tile.
        EXPECT_EQ(snapshot(), before) << "vertical " << vertical;
    }
}

} // namespace
