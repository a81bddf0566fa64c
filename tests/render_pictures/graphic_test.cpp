// Graphic tiles: the size of texts that widen, page graphics that follow
// their anchored tile, callouts, the texts shown for pictures that cannot be
// drawn, and outlines drawn into a 96-dpi bitmap.
#include <cstring>
#include <string>

#include "pic_fixture.h"
#include "project/doc.h"
#include "render/anchor.h"
#include "render/gfx_draw.h"
#include "render/gra_edit.h"
#include "tiles/tile_access.h"
#include "tiles/tile_file.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

// Lays out and paints graphic tiles and compares the numbers with values worked out by hand. The
// fixture adds a screen DC and a painter set up on it to the base fixture, and PageGraphic puts a
// tile into document 1 for the layout tests. Those pass the tile's reference and the painter to
// the layout and read back the size, wrap, position or anchor it left in the record. The callout
// test needs an anchor and rectangles but no painter, and the outline test makes its own painter
// on a bitmap, so that single pixels can be read.
class GraphicTest : public PicTest {
protected:
    void SetUp() override {
        PicTest::SetUp();
        mu.m_HdcTrack.Get(nullptr, &screen);
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
    }
    // Runs SetUp backwards: the job ends while the DC it was set up on still exists, then the DC
    // goes, and the base fixture, which was set up first, is taken down last.
    void TearDown() override {
        painter.EndJob();
        mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        PicTest::TearDown();
    }
    DOCUMENT* Doc() {
        return Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
    }
    // A page graphic of the kind in document 1's page graphics; its
    // reference.
    TILE_REF PageGraphic(int kind, const char* text = nullptr) {
        // The tile is built in a local reference and inserted at count + 1, behind the graphics
        // already there. The reference handed back is fetched from the list by the number
        // Tile_Insert returned, so callers work on the list's tile and not on the local one.
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
        Tile_SetGraphicKind(&r, kind);
        if (text) Tile_SetGraphicText(&r, text);
        // Left equals right and top equals bottom, an inch from the page's corner, so a width seen
        // after a layout was put there by the layout.
        Tile_SetPos(&r, 1, 1440, 1440, 1440, 1440);
        TILE_LIST* l = Doc()->pageGraphics;
        const int n = Tile_Insert(l, &r, l->count + 1, 1, nullptr, 1, 1, 0);
        TILE_REF got;
        Tile_GetRef(l, &got, n, nullptr);
        return got;
    }

    HDC screen = nullptr;
    PRINTPAINT painter;
};

TEST_F(GraphicTest, AnAutomaticWidthTextWidensInMeasureSteps) {
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "word ";
    // The wrap limits come to 120 + 4230 = 4350 twips in inches and 120 + 4218 = 4338 in metric.
    // They lie only 12 twips apart, so both are written out as their products. The one-line case
    // does not use its limit.
    struct Case {
        const char* text;
        bool metric;
        int lines; // 0: more than one
        int most;  // the width the wrap may reach
    } cases[] = {
        {"Welcome", false, 1, 0},
        {longText.c_str(), false, 0, 120 + 45 * 94},
        {longText.c_str(), true, 0, 120 + 57 * 74},
    };
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case sets or clears the inches bit itself, so the order of the cases does not
        // matter.
        if (c.metric)
            docs->intl.numberWord &= uint16_t(~INTL_INCHES);
        else
            docs->intl.numberWord |= INTL_INCHES;
        TILE_REF r = PageGraphic(GFX_TEXT, c.text);
        POINT size{};
        ASSERT_EQ(Fmt_LayoutGraphic(r.graphic, &painter, TILE_AUTO, &size, 1, &r), 0);
        const TEXTWRAP* w = Gfx_Wrap(r.graphic);
        ASSERT_NE(w, nullptr);
        int widest = 0;
        for (int i = 0; i < w->count; ++i)
            widest = std::max<int>(widest, w->lines[i].width);
        if (c.lines == 1) {
            EXPECT_EQ(w->count, 1);
            // A line narrower than 120 twips still gives a graphic 120 wide; a wider one gives
            // exactly the line's width.
            EXPECT_EQ(size.x, std::max(120, widest));
        } else {
            EXPECT_GT(w->count, 1);
            EXPECT_LE(widest, c.most);
            // Lines break at words and so stop short of the limit. With inches the widest line
            // must lie above 4350 - 600 = 3750, which rules out a wrap that settled for a narrow
            // width too early.
            EXPECT_GT(widest, c.most - 600) << "filled up to the last step";
        }
        // The height is a whole number of line heights with nothing added for a border: three
        // lines give exactly three times the height for style 3.
        EXPECT_EQ(size.y, w->count * TxSty_GetLineHeight(
                                         static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]), 3));
    }
    // An empty text is 240 twips square.
    TILE_REF empty = PageGraphic(GFX_TEXT, "");
    POINT size{};
    Fmt_LayoutGraphic(empty.graphic, &painter, TILE_AUTO, &size, 1, &empty);
    EXPECT_EQ(size.x, 240);
    EXPECT_EQ(size.y, 240);
}

TEST_F(GraphicTest, AnAnchoredGraphicFollowsItsTile) {
    DOCUMENT* d = Doc();
    TILE_REF body;
    Tile_NewRef(&body, TILE_KIND_INLINE, 1, nullptr, nullptr);
    Tile_SetPos(&body, 2, 1000, 3000, 5000, 4000);
    // The anchor below names its tile by number, so the test can go on only if the body tile
    // really became number 1.
    ASSERT_EQ(Tile_Insert(d->body, &body, 1, 0, nullptr, 1, 1, 0), 1);
    TILE_REF g = PageGraphic(GFX_BOX);
    TILE_ANCHOR* a = nullptr;
    Tile_NewAnchor(&a);
    a->flags = 1; // a callout line, moved with its tile
    TILE_ANCHOR_AT at{};
    at.tile = 1;
    // Offsets count from the tile's left and top: 1000 + 200 = 1200 and 3000 - 600 = 2400. The
    // page comes from the tile too, so the graphic moves from page 1 to page 2.
    at.offX = 200;
    at.offY = -600;
    at.pointX = 100;    // inside the tile across
    at.pointY = -20000; // far above it
    Tile_SetAnchorAt(a, &at);
    Tile_SetAnchor(&g, a);
    // The local anchor can go once the graphic has been given it; from here on the test reads the
    // anchor through g.pageGraphic.
    Tile_FreeAnchor(&a);
    Tile_SetUpdFlags(&g, 4, 0);
    Fmt_LayoutPageGraphic(&g, &painter, 1);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    const TILE_POS& p = g.pageGraphic->pos;
    EXPECT_EQ(p.page, 2);
    EXPECT_EQ(p.left, 1200);
    EXPECT_EQ(p.top, 2400);
    EXPECT_EQ(p.right - p.left, 1440) << "a box on a page is an inch square";
    TILE_ANCHOR_AT now{};
    Tile_GetAnchorAt(g.pageGraphic->anchor, &now);
    // The point is kept relative to the graphic. Across, 1200 + 100 = 1300 lies between the tile's
    // 1000 and 5000 and stays. Down, 2400 - 20000 is outside 3000 to 4000, so pointY becomes 1100,
    // which is the middle, 3500, less the top, 2400.
    EXPECT_EQ(now.pointX, 100);
    EXPECT_EQ(p.top + now.pointY, 3500) << "snapped to the tile's middle";

    // The tile moves; the graphic goes with it.
    TILE_REF moved;
    Tile_GetRef(d->body, &moved, 1, nullptr);
    Tile_SetPos(&moved, 3, 2000, 500, 6000, 1500);
    Fmt_LayoutPageGraphic(&g, &painter, 1);
    EXPECT_EQ(g.pageGraphic->pos.page, 3);
    EXPECT_EQ(g.pageGraphic->pos.left, 2200);
    // 500 - 600 = -100: a top above the page's edge is kept and not pulled back to 0.
    EXPECT_EQ(g.pageGraphic->pos.top, -100);

    // An anchored tile that is gone takes the anchor with it.
    at.tile = 9;
    Tile_SetAnchorAt(g.pageGraphic->anchor, &at);
    Fmt_LayoutPageGraphic(&g, &painter, 1);
    // Read by value: the record is only 4-byte aligned.
    const TILE_ANCHOR* anchor = g.pageGraphic->anchor;
    // The layout sets the record's pointer itself to null, so code that runs after a layout has to
    // read the anchor again and test it.
    EXPECT_EQ(anchor, nullptr);
}

TEST_F(GraphicTest, CalloutGeometry) {
    TILE_ANCHOR* a = nullptr;
    Tile_NewAnchor(&a);
    a->flags = 1 | ANCHOR_CALL_ARROW | ANCHOR_END_ARROW;
    TILE_ANCHOR_AT at{};
    const RECT g{1000, 1000, 3000, 2000};
    // Straight down from the graphic's bottom-left corner: no arrow heads.
    at.pointX = 0;
    // The point counts from the graphic's left and top, so the line's far end is at 1000 + 0 and
    // 1000 + 2500 = 3500. The near end sits on the bottom edge, 2000.
    at.pointY = 2500;
    Tile_SetAnchorAt(a, &at);
    ANCHOR_GEOM geom{};
    Anchor_CalcGeometry(a, g, nullptr, &geom);
    EXPECT_EQ(geom.line[0].x, 1000);
    EXPECT_EQ(geom.line[0].y, 3500);
    EXPECT_EQ(geom.line[1].x, 1000);
    EXPECT_EQ(geom.line[1].y, 2000);
    // Both arrow flags are set, yet the head's points all fall together on the line's end, which
    // leaves nothing to see.
    for (const POINT& q : geom.endArrow) {
        EXPECT_EQ(q.x, geom.line[0].x);
        EXPECT_EQ(q.y, geom.line[0].y);
    }
    // Off to the right of a text line: the line runs out right of the text.
    at.pointX = 4000;
    at.pointY = 200;
    Tile_SetAnchorAt(a, &at);
    // The far point is now 1000 + 4000 = 5000 across. The line leaves the text at half its height,
    // (1100 + 1340) / 2 = 1220, starts 80 twips right of the text's end at 2400, and bends 240
    // twips right of the graphic's edge at 3000.
    const RECT line{1000, 1100, 2400, 1340};
    Anchor_CalcGeometry(a, g, &line, &geom);
    EXPECT_EQ(geom.line[1].x, 3000 + 240);
    EXPECT_EQ(geom.line[1].y, 1220);
    EXPECT_EQ(geom.line[2].x, 2400 + 80);
    EXPECT_NE(geom.endArrow[0].x, geom.endArrow[1].x) << "an arrow head";
    EXPECT_EQ(geom.bounds.left, 2480 - 45) << "the square dot's place counts too";
    EXPECT_GE(geom.bounds.right, 5000);
    Tile_FreeAnchor(&a);
}

TEST_F(GraphicTest, TextsShownInPlaceOfPictures) {
    PICTURE missing;
    Pic_Init(&missing, 0);
    Pic_LoadFile(&missing, "folder/a-very-long-picture-name-for-the-notice-test.gif",
                 project.c_str());
    ASSERT_EQ(Pic_AddToList(List(), &missing), 1);
    PICTURE embedded = Embedded(Dib(2, 2, 1));
    ASSERT_EQ(Pic_AddToList(List(), &embedded), 2);
    TILE_GRAPHIC g{};
    g.flags = GFX_PICTURE;
    char buf[128];
    struct Case {
        int picture, web;
        const char* text; // null: the picture is drawn
    } cases[] = {
        {1, 0, nullptr},         {2, 0, nullptr},         {2, 1, "HTML picture only from a file"},
        {0, 0, "Picture Empty"}, {7, 0, "Picture Empty"},
    };
    // The base name is cut with dots: the text before the extension stays
    // within 50 characters less the extension's 4.
    g.picNum = 1;
    // The notice is copied into a string because the loop below writes into the same buffer.
    const std::string missingText = Gfx_PictureNotice(&g, 0, buf, sizeof buf);
    EXPECT_EQ(missingText.rfind("Missing image a-very-long", 0), 0u) << missingText;
    EXPECT_EQ(missingText.substr(missingText.size() - 7), "...gif]") << missingText;
    // Taking off the 5 characters of ".gif]" leaves the part before the extension, at most 50 - 4
    // = 46. Uncut it would be 14 for "Missing image " and 44 for the name, 58 in all, so this name
    // has to be shortened.
    EXPECT_LE(missingText.size() - 5, 46u) << missingText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        if (c.picture == 1) continue;
        g.picNum = int16_t(c.picture);
        const char* shown = Gfx_PictureNotice(&g, c.web, buf, sizeof buf);
        if (!c.text) {
            EXPECT_EQ(shown, nullptr);
        } else {
            ASSERT_NE(shown, nullptr);
            EXPECT_STREQ(shown, c.text);
        }
    }
}

TEST_F(GraphicTest, DashedEdgesAndADropShadowIn96Dpi) {
    HDC dc = nullptr;
    mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
    // 1800 twips at 96 dpi are 120 pixels; the bitmap is one pixel larger each way.
    HBITMAP bmp = MvGdi_CreateBitmap(121, 121, 0);
    HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
    PRINTPAINT p;
    int bw = 0, bh = 0;
    p.InitializeForBitmap(dc, 96, nullptr, RECT{0, 0, 1800, 1800}, &bw, &bh, nullptr);
    auto black = [&](int x, int y) { return MvGdi_GetPixel(dc, x, y) == 0; };

    // A dashed box of 20-twip lines: 1 pixel thick, dashes of 6, gaps of 3.
    TILE_OUTLINE dashed{};
    Tile_InitOutline(&dashed);
    dashed.flags = 2 | 0x80;
    dashed.lineWidth = 20;
    dashed.lineColour = 0;
    Paint_OutlineAndFill(&dashed, &p, RECT{0, 0, 100, 100}, 1);
    // Dash and gap repeat every 9 pixels: 0 to 5 black, 6 to 8 clear, 9 to 14 black, 15 to 17
    // clear, black again from 18. The points tested are the ends of these runs.
    for (int x : {0, 5, 9, 14, 18})
        EXPECT_TRUE(black(x, 0)) << x;
    for (int x : {6, 8, 15, 17})
        EXPECT_FALSE(black(x, 0)) << x;
    EXPECT_TRUE(black(0, 1)) << "t + 1 pixels deep";
    EXPECT_FALSE(black(3, 3));
    EXPECT_TRUE(black(99, 5));
    EXPECT_FALSE(black(99, 7));
    // In the plain pattern 98 = 10 * 9 + 8 would be the last pixel of a gap, so black here shows
    // that the corner is closed.
    EXPECT_TRUE(black(98, 99)) << "the last dash runs to the end";

    // A drop shadow: a tenth of the smaller side, at most 120 twips (8 px).
    TILE_OUTLINE shadow{};
    Tile_InitOutline(&shadow);
    shadow.flags = 0x100;
    shadow.lineColour = 0;
    // The dashes are wiped first, or their black pixels would be taken for the shadow's.
    MvGdi_FillRect(dc, RECT{0, 0, 121, 121},
                   static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
    // A tenth of 120 pixels is 12, more than the 8 pixels that 120 twips make, so the depth is 8.
    // That puts x = 115 in the band at the right and y = 4 above its start.
    Paint_OutlineAndFill(&shadow, &p, RECT{0, 0, 120, 120}, 1);
    EXPECT_TRUE(black(115, 60));
    EXPECT_TRUE(black(60, 115));
    EXPECT_FALSE(black(115, 4)) << "the shadow starts one depth down";
    EXPECT_FALSE(black(4, 115));
    EXPECT_FALSE(black(110, 110) && black(60, 60));
    EXPECT_FALSE(black(119, 60)) << "the last column stays";
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    p.EndJob();
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
    // first.
    MvGdi_SelectObject(dc, old);
    MvGdi_DeleteObject(bmp);
    mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
}

TEST_F(GraphicTest, TheEditSetPlacesANewGraphicAndEditsTheSelection) {
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    QST_EDIT_SET* set = nullptr;
    docs->activeDoc = 0;
    EXPECT_EQ(Gra_BeginEdit(&set, GRA_EDIT_NEW, nullptr), 0);
    EXPECT_EQ(TopErr(), 0xD005) << "no active document";
    mu.ErrStat_Clear(3);
    docs->activeDoc = 1;
    DOCUMENT* d = Doc();
    d->margin[0] = 1080;
    d->margin[2] = 720;
    // The view is there but shows no centre yet.
    const GRA_EDIT_HOOKS noCentre{[](int, int32_t*, int32_t*, int32_t*) { return false; }};
    // Three states of the view are tried: an operation that returns false gives the margins, one
    // that returns true gives its own page and point, and no hooks at all refuse a new graphic.
    // The hooks are passed by address, so both structures live until the end of the test.
    Gra_SetEditHooks(&noCentre);
    int doc = 0;
    ASSERT_EQ(Gra_BeginEdit(&set, GRA_EDIT_NEW, &doc), 1);
    EXPECT_EQ(doc, 1);
    TILE_POS pos{};
    Tile_GetPos(set->tile, &pos);
    EXPECT_EQ(pos.page, 1);
    EXPECT_EQ(pos.left, 1080) << "the margins until the view tells its centre";
    EXPECT_EQ(pos.top, 720);
    // The kind is set before the commit so that the selection edit at the end can recognise this
    // graphic by it.
    Tile_SetGraphicKind(set->tile, GFX_LINE);
    Gra_CommitEdit(set);
    Gra_FreeEdit(&set);
    EXPECT_EQ(set, nullptr);
    ASSERT_EQ(d->pageGraphics->count, 1);
    EXPECT_TRUE(Tile_IsSelected(d->pageGraphics, 1));

    GRA_EDIT_HOOKS h{[](int, int32_t* page, int32_t* x, int32_t* y) {
        *page = 2;
        *x = 3000;
        *y = 4000;
        return true;
    }};
    Gra_SetEditHooks(&h);
    ASSERT_EQ(Gra_BeginEdit(&set, GRA_EDIT_NEW, nullptr), 1);
    Tile_GetPos(set->tile, &pos);
    EXPECT_EQ(pos.page, 2);
    EXPECT_EQ(pos.left, 3000);
    // Freed without a commit, so the line graphic committed earlier is still the selection that
    // the last edit opens.
    Gra_FreeEdit(&set);
    // Without the view's operation a new graphic is refused; the selection
    // does not ask the view.
    Gra_SetEditHooks(nullptr);
    EXPECT_EQ(Gra_BeginEdit(&set, GRA_EDIT_NEW, nullptr), 0);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(mu.ErrStat_GetErr(0), MVERR_NO_OPERATION);
    mu.ErrStat_Clear(3);

    ASSERT_EQ(Gra_BeginEdit(&set, GRA_EDIT_SELECTION, nullptr), 1);
    EXPECT_EQ(Gfx_Kind(set->tile->graphic), GFX_LINE);
    Gra_FreeEdit(&set);
}

} // namespace
