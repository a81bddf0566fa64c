/*
 * Checks the painter, the tracker of device contexts and the cache of painted bitmaps. Most
 * drawing tests go through Canvas, which selects a bitmap into a tracked context and starts a
 * bitmap painter on it, so results can be read back pixel by pixel. Contexts must go back to the
 * tracker in the way they were obtained, as it has room for six. Expected errors are cleared
 * before the next step, because TopErr looks at the top entry only.
 */
#include "paint_fixture.h"

namespace {

// A bitmap painter at 1440 dots per inch: one twip is one pixel.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    PRINTPAINT p;
    Canvas(MORVELL_UTIL& mu, int w, int h) {
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        bmp = MvGdi_CreateBitmap(w, h, 0);
        old = MvGdi_SelectObject(dc, bmp);
        int bw, bh;
        // The painter counts both edges, so a rectangle of w - 1 twips covers the bitmap's w
        // pixels.
        p.InitializeForBitmap(dc, 1440, nullptr, RECT{0, 0, w - 1, h - 1}, &bw, &bh, nullptr);
    }
    // The order matters: the painter lets go of the context first, then the bitmap is selected
    // out, since GDI does not delete a bitmap that is still selected, and the context goes last.
    ~Canvas() {
        p.EndJob();
        MvGdi_SelectObject(dc, old);
        MvGdi_DeleteObject(bmp);
        MORVELL_UTIL::Registered()->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    }
    bool Black(int x, int y) { return MvGdi_GetPixel(dc, x, y) == 0; }
};

} // namespace

TEST_F(PaintTest, LengthsRoundAsTheDeviceKindSays) {
    HDC screen = nullptr;
    mu.m_HdcTrack.Get(nullptr, &screen);
    PRINTPAINT p;
    p.InitializeFormat(screen, nullptr, 15, 15, 0);
    // At 15 twips a pixel, lengths round as if 7 were added before a truncating division: 7 gives
    // 14 / 15 = 0, 8 gives 15 / 15 = 1, and -8 gives -1 / 15 = 0.
    EXPECT_EQ(p.TwipToPixWd(7), 0);
    EXPECT_EQ(p.TwipToPixWd(8), 1);
    EXPECT_EQ(p.TwipToPixWd(-8), 0);
    EXPECT_EQ(p.PixToTwipHt(3), 45);
    // Zero twips per pixel means ask the device: 1440 / 96 = 15.
    p.InitializeFormat(screen, nullptr, 0, 0, 1);
    EXPECT_EQ(p.twipsPerPixX, 15); // 96 dpi
    EXPECT_TRUE(p.flags & PRINTPAINT::kCallerFlag);
    p.EndJob();

    // Printer and bitmap painters scale by the resolution, truncating.
    PRINTPAINT b;
    int w = 0, h = 0;
    b.InitializeForBitmap(screen, 300, nullptr, RECT{0, 0, 1440, 720}, &w, &h, nullptr);
    EXPECT_EQ(b.TwipToPixWd(1440), 300);
    EXPECT_EQ(b.TwipToPixHt(-720), -149);
    EXPECT_EQ(b.PixToTwipWd(300), 1440);
    // 1440 twips at 300 dots per inch are 300 pixels, plus one for the far edge.
    EXPECT_EQ(w, 301);
    b.InitializeForBitmap(screen, 10, nullptr, RECT{0, 0, 1440, 720}, &w, &h, nullptr);
    // A resolution of 10 is too low and is replaced by 96 without an error, while 1999 below is
    // kept.
    EXPECT_EQ(b.dpiX, 96);
    b.InitializeForBitmap(screen, 1999, nullptr, RECT{0, 0, 1440, 720}, &w, &h, nullptr);
    EXPECT_EQ(b.dpiX, 1999);
    // Left equals right, so there is no width: the call logs a range error and reports a size of
    // 0.
    b.InitializeForBitmap(screen, 96, nullptr, RECT{10, 0, 10, 720}, &w, &h, nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    EXPECT_EQ(w, 0);
    mu.ErrStat_Clear(3);
    b.EndJob();
    mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, BitmapPainterMakesAPackedDib) {
    PRINTPAINT* p = nullptr;
    // CreateDib takes a narrower range of resolutions than the painter itself: 74 and 301 are both
    // refused, with 0 returned.
    EXPECT_EQ(CreateDib(&mu, &p, DOCRECT{1, 0, 0, 1440, 720}, 74, 1), 0);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(CreateDib(&mu, &p, DOCRECT{1, 0, 0, 1440, 720}, 301, 1), 0);
    mu.ErrStat_Clear(3);
    ASSERT_EQ(CreateDib(&mu, &p, DOCRECT{3, 0, 0, 1440, 720}, 96, 0), 1);
    // 1440 twips at 96 dots per inch are 96 pixels and 720 are 48; the far edge adds one to each.
    EXPECT_EQ(p->clip.right, 97);
    EXPECT_EQ(p->clip.bottom, 49);
    EXPECT_EQ(p->page, 3);
    EXPECT_EQ(p->kind, 3);
    // A black square in the top-left inch quarter.
    p->UseBrush(LOGBRUSH{0, 0, 0});
    p->FillRect(RECT{0, 0, 360, 360}, 0);
    void* bits = nullptr;
    BITMAPINFO* info = nullptr;
    long bitsSize = 0;
    int infoSize = 0;
    // Ends the job, sets p to null and hands both blocks to the caller, who frees them with
    // ShoFree.
    EndDib(&p, 0, &bits, &bitsSize, &info, &infoSize);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(p, nullptr);
    // A 40-byte header and two 4-byte colours.
    EXPECT_EQ(infoSize, 48);
    BITMAPINFOHEADER h;
    ASSERT_EQ(mu.UnpackDibInfo(info, nullptr, nullptr, &h), 0);
    EXPECT_EQ(h.biWidth, 97);
    EXPECT_EQ(h.biHeight, 49);
    EXPECT_EQ(h.biBitCount, 1);
    // 96 / 0.0254 is 3779.5, cut to a whole number.
    EXPECT_EQ(h.biXPelsPerMeter, 3779);
    // Rows fill up to 32 bits: 97 pixels need four groups, 16 bytes.
    EXPECT_EQ(bitsSize, 16 * 49);
    // Top row (stored last): 24 black pixels, then white.
    const uint8_t* top = static_cast<uint8_t*>(bits) + 16 * 48;
    EXPECT_EQ(top[0], 0x00);
    EXPECT_EQ(top[2], 0x00);
    EXPECT_EQ(top[3], 0xFF);
    int peak = 0, now = 0;
    mu.m_HdcTrack.Tracking(&peak, &now);
    EXPECT_EQ(now, 0);
    mu.ShoFree(&bits);
    mu.ShoFree(&info);
}

TEST_F(PaintTest, TilePageCodesAndVisibility) {
    // Code, page, expected result. A positive code shows on its own page alone and 0 on any page
    // tried; negative codes are rules, such as -1, which leaves out page 1, and -4, which leaves
    // out 1 and 2 but shows on 3.
    struct Case {
        int code, page, shown;
    } cases[] = {{2, 2, 1},  {2, 3, 0},  {0, 0, 1},  {0, 7, 1},  {-1, 1, 0}, {-1, 2, 1},
                 {-2, 1, 0}, {-2, 2, 0}, {-3, 1, 1}, {-3, 2, 0}, {-4, 1, 0}, {-4, 2, 0},
                 {-4, 3, 1}, {-5, 2, 1}, {-5, 3, 0}, {-6, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTileOnPage(c.code, c.page), c.shown) << c.code << "/" << c.page;
    Canvas cv(mu, 200, 200);
    cv.p.page = 2;
    EXPECT_EQ(cv.p.IsVisible(DOCRECT{2, 10, 10, 50, 50}), 1);
    EXPECT_EQ(cv.p.IsVisible(DOCRECT{-3, 10, 10, 50, 50}), 0); // inside the clip, wrong page
    EXPECT_EQ(cv.p.IsVisible(DOCRECT{0, 500, 500, 600, 600}), 0);
    POINT out;
    EXPECT_EQ(cv.p.TwipToPix(&out, POINT{200, 200}), 1); // the clip's edge counts
    EXPECT_EQ(cv.p.TwipToPix(&out, POINT{201, 0}), 0);
}

TEST_F(PaintTest, PensAreMadeOnceAndCallersPensStayTheirs) {
    Canvas cv(mu, 50, 50);
    PRINTPAINT& p = cv.p;
    // The form with separate values raises a width below 1 to 1; the LOGPEN form keeps -3 and only
    // clears the unused y.
    p.UsePen(0, -3, 0);
    EXPECT_EQ(p.penSpec.lopnWidth.x, 1);
    p.UsePen(LOGPEN{0, POINT{-3, 7}, 0});
    EXPECT_EQ(p.penSpec.lopnWidth.x, -3);
    EXPECT_EQ(p.penSpec.lopnWidth.y, 0);
    p.UsePen(0, 2, 0xFF);
    RECT r{5, 5, 20, 20};
    // UsePen only notes the pen; the first drawing call makes and selects it.
    p.Rectangle(r, 0);
    EXPECT_TRUE(p.flags & PRINTPAINT::kPenSelected);
    HPEN own = p.prevPen;
    p.UsePen(0, 2, 0xFF); // the same pen: nothing to make
    EXPECT_TRUE(p.flags & PRINTPAINT::kPenSelected);
    HPEN still = p.prevPen;
    EXPECT_EQ(still, own);

    HPEN mine = MvGdi_CreatePen(LOGPEN{0, POINT{1, 0}, 0});
    p.UsePen(mine);
    EXPECT_TRUE(p.flags & PRINTPAINT::kCallersPen);
    // The painter still has this pen in use, so the call also makes it forget the pen, clearing
    // prevPen and the flag with the handle.
    p.DeleteOwnPen(&mine);
    EXPECT_EQ(mine, nullptr);
    HPEN prev = p.prevPen;
    EXPECT_EQ(prev, nullptr);
    EXPECT_FALSE(p.flags & PRINTPAINT::kCallersPen);
    p.UsePen(static_cast<HPEN>(nullptr));
    EXPECT_EQ(TopErr(), 0xEF02);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, RectangleInsetsByThePenWidth) {
    Canvas cv(mu, 40, 40);
    cv.p.UsePen(0, 3, 0);
    cv.p.Rectangle(RECT{0, 0, 10, 10}, 0);
    // The outline runs on columns 1 and 7 (in by 1 and by 2), so that the
    // 3-pixel pen stays inside columns 0 to 8.
    EXPECT_TRUE(cv.Black(0, 5));
    EXPECT_TRUE(cv.Black(2, 5));
    EXPECT_FALSE(cv.Black(3, 5));
    EXPECT_TRUE(cv.Black(8, 5));
    EXPECT_FALSE(cv.Black(9, 5));
    EXPECT_TRUE(cv.Black(5, 0));
    EXPECT_FALSE(cv.Black(5, 9));
    EXPECT_FALSE(cv.Black(5, 5)); // an outline only

    // Filled and only 4 x 4: nothing at all.
    cv.p.UseBrush(LOGBRUSH{0, 0, 0});
    // The same inset puts the left side at 20 + 1 = 21 and the right at 24 - 3 = 21, so no box is
    // left. The scan goes two pixels past each side to catch stray pen marks.
    cv.p.Rectangle(RECT{20, 20, 24, 24}, 1);
    for (int x = 18; x < 26; ++x)
        for (int y = 18; y < 26; ++y)
            EXPECT_FALSE(cv.Black(x, y)) << x << "," << y;
    // Large enough, the inside is filled.
    cv.p.Rectangle(RECT{20, 20, 36, 36}, 1);
    EXPECT_TRUE(cv.Black(28, 28));
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, ShadowBoxOfNoDepthStillCastsAPixel) {
    Canvas cv(mu, 40, 40);
    cv.p.UseBrush(LOGBRUSH{0, 0, 0});
    // A depth of 0 is drawn as one pixel, on column and row 24, the last inside the rectangle.
    cv.p.ShadowBox(RECT{5, 5, 25, 25}, 0, 0);
    EXPECT_TRUE(cv.Black(24, 15)); // right shadow column
    EXPECT_TRUE(cv.Black(15, 24)); // bottom shadow row
    EXPECT_FALSE(cv.Black(15, 15));
}

TEST_F(PaintTest, TrackerHoldsAtMostSixContexts) {
    HDC dcs[7] = {};
    for (int i = 0; i < 6; ++i)
        mu.m_HdcTrack.CreateCompatible(nullptr, &dcs[i]);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    mu.m_HdcTrack.CreateCompatible(nullptr, &dcs[6]);
    EXPECT_EQ(TopErr(), MVERR_DATA);
    EXPECT_NE(dcs[6], nullptr); // left to the caller
    // The tracker has no entry for the seventh context, so it is deleted directly.
    MvGdi_DeleteDC(dcs[6]);
    mu.ErrStat_Clear(3);
    int peak = 0, now = 0;
    mu.m_HdcTrack.Tracking(&peak, &now);
    EXPECT_EQ(now, 6);
    EXPECT_EQ(peak, 6);
    for (int i = 0; i < 6; ++i)
        mu.m_HdcTrack.ReleaseDelete(nullptr, &dcs[i], 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    HDC got = nullptr;
    mu.m_HdcTrack.Get(nullptr, &got);
    // The last argument must match the origin: 1 for created contexts, 0 for obtained ones. A
    // mismatch leaves the handle as it was, so the right call can still follow.
    mu.m_HdcTrack.ReleaseDelete(nullptr, &got, 1); // obtained, not created
    EXPECT_EQ(TopErr(), MVERR_DATA);
    EXPECT_NE(got, nullptr);
    mu.ErrStat_Clear(3);
    mu.m_HdcTrack.ReleaseDelete(nullptr, &got, 0);
    EXPECT_EQ(got, nullptr);
    HDC filled = got;
    mu.m_HdcTrack.Get(nullptr, &filled);
    mu.m_HdcTrack.Get(nullptr, &filled); // a handle that is not null
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    mu.m_HdcTrack.ReleaseDelete(nullptr, &filled, 0);
}

TEST_F(PaintTest, FastPaintCacheKeepsThirteenMostRecentFirst) {
    HBITMAP made[14];
    for (int i = 0; i < 14; ++i)
        made[i] = MvGdi_CreateBitmap(2, 2, 1);
    mu.AddFastPaint(7, 101, 49, made[0]);
    mu.AddFastPaint(8, 1, 1, made[1]);
    // A size matches when width and height are each off by one at most: 101 x 49 serves 100 x 50,
    // but 99 is two away.
    EXPECT_EQ(mu.FindFastPaint(7, 100, 50), made[0]);
    EXPECT_EQ(mu.m_FastPaint[0].item, 7); // moved to the front
    EXPECT_EQ(mu.FindFastPaint(7, 99, 50), nullptr);
    EXPECT_EQ(mu.FindFastPaint(8, 2, 2), made[1]); // width 1 matches widths 1 and 2
    EXPECT_EQ(mu.FindFastPaint(8, 3, 1), nullptr);
    // Twelve more make fourteen entries. Item 8 was found last and item 7 before it, so 7 is the
    // one to drop out.
    for (int i = 2; i < 14; ++i)
        mu.AddFastPaint(20 + i, 5, 5, made[i]);
    EXPECT_EQ(mu.FindFastPaint(7, 100, 50), nullptr); // pushed out and deleted
    EXPECT_EQ(mu.FindFastPaint(8, 1, 1), made[1]);
    int changed = 0;
    // Deleting item 8 removes its entry and moves higher item numbers down by one, so 24 becomes
    // 23.
    mu.RenumberFastPaint(8, 0, &changed); // item 8 deleted
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(mu.FindFastPaint(8, 1, 1), nullptr);
    EXPECT_EQ(mu.FindFastPaint(23, 5, 5), made[4]); // 24 moved down
    mu.RenumberFastPaint(0, 23, &changed);          // an insertion at 23
    EXPECT_EQ(mu.FindFastPaint(24, 5, 5), made[4]);
    mu.ClearFastPaint(0);
    EXPECT_EQ(mu.m_FastPaint[0].bitmap, nullptr);
    mu.AddFastPaint(0, 1, 1, made[0]);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, SwitchFillsKeepsThePainterWithoutFills) {
    PRINTPAINT p;
    p.Initialize();
    RPT_FILLS a{}, b{};
    p.fills = &a;
    // Null means no change; the null result tells the caller that there is nothing to restore.
    EXPECT_EQ(p.SwitchFills(nullptr), nullptr);
    EXPECT_EQ(p.fills, &a);
    EXPECT_EQ(p.SwitchFills(&b), &a);
    p.RestoreFills(&a);
    EXPECT_EQ(p.fills, &a);
}
