/*
 * Checks the geometry of on-screen questionnaires: page sizes and buttons of web pages, the frame
 * and screens of a kiosk, and the split of screen pages over printed ones. Tiles and page heights
 * are placed by hand in twips. The split works from them, so they are set before it runs, and it
 * needs a view one page across. Its result is read from a list that ends at an entry without a
 * screen page.
 */
#include "tests/render_geometry/geometry_fixture.h"

namespace {

class Screen : public GeometryTest {};

TEST_F(Screen, PageSizesOfWebPages) {
    DOCUMENT* paged = Doc(WebQstnr(8));
    WEB_SETTINGS* w = paged->qstnr->web;
    int width = 0, height = 0, left = 0;
    ASSERT_EQ(Doc_GetPageSize(paged, &width, &height, 1, &left, nullptr), 0);
    // 96 pixels per inch make 15 twips per pixel, and 2160 is the margin of 1080 on both sides: a
    // width of 700 gives 12660.
    EXPECT_EQ(width, w->width * 15 + 2160);
    EXPECT_EQ(left, 1080);

    DOCUMENT* d = Doc(WebQstnr(1));
    w = d->qstnr->web;
    d->pageCount = 3;
    w->flagsA &= ~(1u << 12); // the last page holds only a thank-you text
    int page2 = 0, page3 = 0;
    ASSERT_EQ(Doc_GetPageSize(d, &width, &page2, 2, &left, nullptr), 0);
    EXPECT_EQ(width, (w->width - 2 * w->sideSpace) * 15 + 1260);
    EXPECT_EQ(left, 630);
    ASSERT_EQ(Doc_GetPageSize(d, nullptr, &page3, 3, nullptr, nullptr), 0);
    EXPECT_EQ(page2 - page3, 2 * Scr_LineHeight()) << "buttons take two screen lines";
}

TEST_F(Screen, ButtonsOfWebPages) {
    DOCUMENT* d = Doc(WebQstnr(1));
    WEB_SETTINGS* w = d->qstnr->web;
    d->pageCount = 3;
    struct {
        uint32_t flags;
        int page;
        std::vector<int> codes;
    } cases[] = {
        {0, 1, {0}},
        {0, 2, {6, 7, 8}}, // finish buttons before a closing page
        {0, 3, {}},
        {1u << 12, 2, {2, 3, 4}},
        {(1u << 12) | (1u << 28), 3, {6, 7}},
        {(1u << 12) | (1u << 22), -1, {2, 4, 5}},
    };
    for (const auto& c : cases) {
        // The bits of the case before are cleared first. Bit 12 decides what page 2 of 3 shows:
        // without it the last page only closes the survey, so page 2 gets 6, 7 and 8; with it page
        // 2 gets 2, 3 and 4.
        w->flagsA = (w->flagsA & ~((1u << 12) | (1u << 28) | (7u << 22))) | c.flags;
        int codes[8], setting = -1, login = -1;
        const int n = WebPage_GetButtons(d, c.page, codes, &setting, &login);
        std::vector<int> got(codes, codes + n);
        EXPECT_EQ(got, c.codes) << c.page;
        EXPECT_EQ(codes[n], -1);
    }
    EXPECT_EQ(WebPage_GetButtons(d, 4, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Err(), 0xD005);
    ClearErr();
}

TEST_F(Screen, KioskFrameSmallAndLarge) {
    DOCUMENT* d = Doc(ScreenQstnr());
    KIOSK_SETTINGS* k = d->qstnr->kiosk;
    k->flagsA &= ~(7u << 15);
    k->frameWidth = 14400;
    ASSERT_EQ(Kiosk_LayoutFrame(k, d), 0);
    const int L = k->value24[0];
    EXPECT_GT(L, 0);
    EXPECT_NE(L, 360);
    EXPECT_EQ(k->value24[1], 2 * L);
    EXPECT_EQ(k->value32, L);
    EXPECT_EQ(k->buttonRow[11], 14400 - L) << "button 1 ends at the right margin";
    // 14400 still counts as a small frame. One more switches the margin to 360, while the second
    // value goes on following the small margin L: an L of 100 would give 240 here and 200 above.
    k->frameWidth = 14401;
    ASSERT_EQ(Kiosk_LayoutFrame(k, d), 0);
    EXPECT_EQ(k->value24[0], 360);
    EXPECT_EQ(k->value24[1], int(2.4 * L));
    EXPECT_EQ(k->value32, 360);
    k->flagsA |= 1u << 15;
    ASSERT_EQ(Kiosk_LayoutFrame(k, d), 0);
    EXPECT_EQ(k->value24[0], 300);
    EXPECT_EQ(k->value32, 100);
}

TEST_F(Screen, KioskScreens) {
    const int doc = ScreenQstnr();
    DOCUMENT* d = Doc(doc);
    d->pageCount = 2;
    Place(doc, 1, 0, 500);
    Place(doc, 2, 0, 700);
    Place(doc, 2, 700, 900);
    KIOSK_SETTINGS* k = d->qstnr->kiosk;
    EXPECT_EQ(Kiosk_BuildScreenList(k, d), 2);
    int count = 0;
    KIOSK_SCREEN* s = Kiosk_GetScreens(k, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(s[1].firstTile, 2);
    EXPECT_EQ(s[1].lastTile, 3);
    EXPECT_EQ(s[1].bottom, 900);
    EXPECT_FALSE(k->flagsB & (1u << 5)) << "no question on the first screen";
}

// Gives a web questionnaire an 800 x 600 view at full size; the view is set before the zoom is
// applied to it.
class Split : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        doc = WebQstnr(1);
        d = Doc(doc);
        d->viewRect[2] = 800;
        d->viewRect[3] = 600;
        ASSERT_EQ(View_ApplyZoom(d, 2), 0);
    }
    // The printable depth in screen twips at the split's scale.
    int Depth() {
        // Needs a split already made, whose scale it reads. Dividing turns paper twips into screen
        // twips: a depth of 12000 at a scale of 0.5 holds 24000.
        float scale = 1;
        Doc_GetPrintSplit(d, nullptr, &scale);
        return int((d->paperHeight - d->margin[2] - d->margin[3]) / scale);
    }
    std::vector<PRINT_SPLIT_ENTRY> Entries() {
        std::vector<PRINT_SPLIT_ENTRY> v;
        const PRINT_SPLIT_ENTRY* e = Doc_GetPrintSplit(d, nullptr, nullptr);
        for (; e && e->screenPage; ++e)
            v.push_back(*e);
        return v;
    }
    int doc = 0;
    DOCUMENT* d = nullptr;
};

TEST_F(Split, TallScreenPageIsCutOverPrintedPages) {
    Place(doc, 1, 0, 60000);
    Pages(d, {62000});
    Doc_SplitScreenPages(d);
    ASSERT_EQ(Errors(), 0);
    const std::vector<PRINT_SPLIT_ENTRY> e = Entries();
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e.front().flags, SPLIT_STARTS_PAGE);
    EXPECT_EQ(e.back().flags, SPLIT_ENDS_PAGE);
    // One tile of 60000 runs through the whole split, so each entry starts with tile 1, on the
    // next printed page.
    for (size_t i = 0; i < e.size(); i++) {
        EXPECT_EQ(e[i].printedPage, int(i) + 1);
        EXPECT_EQ(e[i].firstTile, 1);
    }
    int printed = 0;
    Doc_GetPrintSplit(d, &printed, nullptr);
    EXPECT_EQ(printed, int(e.size()));
    EXPECT_TRUE(d->qstnr->web->flagsA & (1u << 3));
}

TEST_F(Split, RowMeetingLittleRoomMovesWhole) {
    // The first split gives the scale; the tiles then leave 2880 twips or
    // 2881 twips of room for the second row.
    Place(doc, 1, 0, 100);
    Pages(d, {1000});
    Doc_SplitScreenPages(d);
    ASSERT_EQ(Errors(), 0);
    const int D = Depth() - Scr_LineHeight();
    for (int room : {2880, 2881}) {
        TILE_LIST* body = d->body;
        while (body->count > 0)
            Tile_Delete(body, body->count, d->pageGraphics, doc, 0);
        // With D at 20000, a room of 2880 makes the first tile end at 17120 and the second reach
        // 21120, past the foot of the printed page. At 2880 the second tile moves whole to page 2;
        // at 2881 it is cut and belongs to both pages.
        const int first = D - room;
        Place(doc, 1, 0, first);
        Place(doc, 1, first, first + 4000);
        Pages(d, {first + 4000});
        // The split before left this bit set; it is cleared so that the next one is made anew for
        // the new tiles.
        d->qstnr->web->flagsA &= ~(1u << 3);
        Doc_SplitScreenPages(d);
        ASSERT_EQ(Errors(), 0);
        const std::vector<PRINT_SPLIT_ENTRY> e = Entries();
        ASSERT_EQ(e.size(), 2u) << room;
        EXPECT_EQ(e[0].lastTile, room <= 2880 ? 1 : 2) << room;
        EXPECT_EQ(e[1].firstTile, 2) << room;
    }
}

TEST_F(Split, RefusedForAViewOfSeveralPagesAcross) {
    Pages(d, {1000});
    d->across = 2;
    EXPECT_EQ(Doc_SplitScreenPages(d), -1);
    EXPECT_EQ(Err(), 0xD011);
    ClearErr();
}

TEST_F(Screen, KioskSplitPlacesTheScreensInTheView) {
    const int doc = ScreenQstnr();
    DOCUMENT* d = Doc(doc);
    d->viewRect[2] = 800;
    d->viewRect[3] = 600;
    Place(doc, 1, 0, 500);
    Place(doc, 2, 0, 700);
    Pages(d, {7200, 7200});
    KIOSK_SETTINGS* k = d->qstnr->kiosk;
    ASSERT_EQ(Kiosk_BuildScreenList(k, d), 2);
    ASSERT_EQ(View_ApplyZoom(d, 2), 0);
    EXPECT_TRUE(k->flagsB & (1u << 2)) << "the zoom's scroll range made the split";
    int count = 0;
    const KIOSK_SCREEN* s = Kiosk_GetScreens(k, &count);
    ASSERT_EQ(count, 2);
    // The height of page 1 plus a gap of 720, rounded to pixels of 15 twips: 7927 / 15 = 528. In
    // scroll steps of 16 pixels that is position 33 with a rest of 0.
    const int top2 = (7200 + 720 + 7) / 15;
    EXPECT_EQ(s[1].viewOffset, top2);
    EXPECT_EQ(Doc_PageOriginY(d, 2), top2 - d->yScroll * d->yStep);
    int pos = 0, rest = 0;
    View_PageYToScroll(d, 2, 0, &pos, &rest);
    EXPECT_EQ(pos, top2 / 16);
    EXPECT_EQ(rest, top2 % 16);
}

} // namespace
