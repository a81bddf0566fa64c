// Pie charts laid out from tallies made here and drawn into bitmaps: slice
// angles and fills, pulled-out slices, label wrapping and placement, the
// 3-D geometry and empty pies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/page_shot.h"
#include "render/pie.h"
#include "report/fig_tile.h"
#include "report_render/fig_steps.h"
#include "tests/render_tiles/tiles_fixture.h"
#include "tiles/tile_rpt.h"

namespace {

// A code of 0xFFFF makes the no-answer slice, which gets fill 0; with the default code the first
// slice gets fill 1.
struct SLICE {
    float count;
    std::string label;
    int code = 0;
};

class PieTest : public TilesTest {
protected:
    // The wrap buffer is freed first, while the base fixture still stands.
    void TearDown() override {
        if (wrap) mu.ShoFree(reinterpret_cast<void**>(&wrap));
        TilesTest::TearDown();
    }

    // A pie figure tile of a diameter in the first text style.
    TILE_REF* Pie(int diameter, bool threeD = false, int labels = 1) {
        // With labels at 0 the label text comes out empty even if count and percentage are
        // switched on, so tests of angles and offsets pass 0 to keep text out of the way.
        TILE_REF* t = New(TILE_KIND_FIG_PIE);
        EXPECT_TRUE(FigTile_PrepareTile(t, 0, 0));
        Fig_SetPieDiameterUsed(t, diameter);
        Fig_SetChartOpt1(t, threeD);
        Fig_SetChartBits0(t, labels);
        Fig_SetTextStyle(t, 1);
        return t;
    }
    // Lays pie 1 out as the report renderer does; the extent.
    RECT Layout(TILE_REF* t, const std::vector<SLICE>& slices, float lastCum = -1) {
        // The order matters: geometry first, then the slices in turn, then the labels once the
        // slices are set up. A negative lastCum keeps the computed cumulative share; zero or more
        // replaces it in the last row, so a test can feed in a sum that misses 100.
        float total = 0;
        for (const SLICE& s : slices)
            total += s.count;
        RECT extent{};
        const PIE_TALLY tally{int(slices.size()), 1, 1, total};
        Pie_InitGeometry(t, &tally, &extent);
        // Pie_SetupSlice gets the angle by address and moves it on, so each slice begins where the
        // one before it ended. It has to live outside the loop.
        int angle = 0;
        float cum = 0;
        for (size_t i = 0; i < slices.size(); ++i) {
            // Counts 1, 1 and 2 total 4 and give 25, 50 and 100. A total of zero gives shares of 0
            // instead of a division by zero.
            cum += total > 0 ? slices[i].count * 100 / total : 0;
            const bool last = i + 1 == slices.size();
            PIE_ROW row{1,
                        int(i) + 1,
                        slices[i].code,
                        slices[i].label.c_str(),
                        slices[i].count,
                        total > 0 ? slices[i].count * 100 / total : 0,
                        last && lastCum >= 0 ? lastCum : cum,
                        last};
            char text[300];
            Pie_FmtSliceLabel(t, &row, text, sizeof text);
            float share = 0;
            Pie_SetupSlice(t, &painter, &row, &share, &angle, text, &wrap);
        }
        Pie_PlaceLabels(t, &painter, 1, &extent);
        return extent;
    }
    // This is a reference into the tile's own cell, so it shows later changes; a test that needs
    // the state of one moment copies the cell.
    PIE_CELL& Cell(TILE_REF* t, int slice, int pie = 1) {
        return *reinterpret_cast<PIE_CELL*>(Fig_GetK9Cell(t, slice, pie));
    }
    PIE_GEOMETRY Geometry(TILE_REF* t) {
        // This is a copy. Pie_SliceCell changes the slice centre kept with the pie, so fetch the
        // geometry again after calling it.
        PIE_GEOMETRY g;
        EXPECT_EQ(Pie_GetGeometry(t, &g), 1);
        return g;
    }
    int Lh() {
        // The line height is valid once the style's font is selected, and that selection stays in
        // the shared painter afterwards.
        TXSTY_PRINTPAINT tp(&painter);
        TxSty_SelectFontByIndex(Styles(), &tp, 1);
        return painter.lineHeight;
    }
    // The pie drawn at origin into a letter page at 96 dpi (15 twips a
    // pixel), with its labels.
    PAGE_PICTURE Draw(TILE_REF* t, POINT origin, bool labels = true) {
        DOCUMENT* d = Doc(1);
        d->paperWidth = 12240;
        d->paperHeight = 15840;
        fills.utilHolder.Initialize(&mu);
        for (int i = 0; i < 16; ++i) {
            // These colours hold red in the low byte, while picture pixels hold it in the high
            // one: 0x0000FF here is read back as 0xFF0000.
            fills.colourFirst[i] = 0x0000FF;  // red
            fills.colourSecond[i] = 0xFF0000; // blue
        }
        PAGE_PICTURE pic;
        Page_ShotWith(
            d, 96,
            [&](PRINTPAINT* p) {
                p->fills = &fills;
                p->colour = 1;
                p->UseOnePtPen();
                Pie_Draw(t, p, origin, 1);
                if (!labels) return;
                // labelTexts must hold a text for each slice before a drawing with labels, since
                // slice s takes entry s - 1 without a check. The texts are not taken from Layout,
                // so a test has to give both the same wording, count line included.
                for (int s = 1; s <= Geometry(t).slices; ++s) {
                    // Each label starts with no wrap buffer and frees its own, apart from the
                    // member that Layout reuses.
                    TEXTWRAP* w = nullptr;
                    Pie_DrawLabel(t, p, origin, s, 1, labelTexts[size_t(s - 1)].c_str(), &w);
                    if (w) mu.ShoFree(reinterpret_cast<void**>(&w));
                }
            },
            &pic);
        return pic;
    }
    static uint32_t At(const PAGE_PICTURE& pic, int xTw, int yTw) {
        // Twips become pixels by whole division: x 5700 is column 380. Nothing checks the bounds,
        // so the point must lie on the page.
        return pic.pixels[size_t(yTw / 15) * size_t(pic.width) + size_t(xTw / 15)];
    }
    // Dark pixels in a rectangle of twips.
    static int Dark(const PAGE_PICTURE& pic, int l, int t, int r, int b) {
        // A pixel counts when red, green and blue are all below 128. The pure red and blue fills
        // have one channel at 255 and are not counted, which leaves black text and lines.
        int n = 0;
        for (int y = t / 15; y < b / 15; ++y)
            for (int x = l / 15; x < r / 15; ++x) {
                const uint32_t c = pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)];
                n += ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
            }
        return n;
    }

    // Pie_SetupSlice gets this by address for each slice in Layout, and TearDown frees what is
    // left in it.
    TEXTWRAP* wrap = nullptr;
    RPT_FILLS fills{};
    std::vector<std::string> labelTexts;
};

TEST_F(PieTest, SlicesRunFromTheTopAndTheLastEndsAtTheFullCircle) {
    // Whatever the last row's cumulative share, the last slice closes the
    // circle; the no-answer row has fill 0.
    for (float lastCum : {97.5f, 100.4f, 0.0f}) {
        // Angles are in hundredths of a degree. Counts 1, 1 and 2 end at 9000, 18000 and 36000,
        // and the last end must not follow the 97.5, 100.4 or 0 put into its row.
        TILE_REF* t = Pie(1440, false, 0);
        Layout(t, {{1, "A"}, {1, "B"}, {2, "None", 0xFFFF}}, lastCum);
        EXPECT_EQ(Cell(t, 1).start, 0) << lastCum;
        EXPECT_EQ(Cell(t, 1).end, 9000) << lastCum;
        EXPECT_EQ(Cell(t, 2).start, 9000) << lastCum;
        EXPECT_EQ(Cell(t, 2).end, 18000) << lastCum;
        EXPECT_EQ(Cell(t, 3).start, 18000) << lastCum;
        EXPECT_EQ(Cell(t, 3).end, 36000) << lastCum;
        EXPECT_EQ(Cell(t, 1).fill, 1);
        EXPECT_EQ(Cell(t, 3).fill, 0);
        EXPECT_EQ(Pie_IsEmpty(t, 1), 0);
    }
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, SliceLabelTextShowsCountAndPercentAsTheFigureAsks) {
    TILE_REF* t = Pie(1440);
    // 12.5 is exact in a float, so showing it without decimals really tests a half: it gives 13,
    // where rounding to even would give 12.
    const PIE_ROW row{1, 1, 1, "Yes", 12.5f, 41.666f, 41.666f, 0};
    struct Case {
        int labels, count, pct, countDec, pctDec;
        const char* text;
    } cases[] = {
        {0, 1, 1, 0, 0, ""},
        {1, 0, 0, 0, 0, "Yes"},
        {1, 1, 0, 1, 0, "Yes\r\n12.5"},
        {1, 0, 1, 0, 2, "Yes\r\n41.67%"},
        {1, 1, 1, 0, 1, "Yes\r\n13, 41.7%"}, // a half rounds away from zero
    };
    for (const Case& c : cases) {
        Fig_SetChartBits0(t, c.labels);
        Fig_SetK9Bit1(t, c.count);
        Fig_SetK9Bit2(t, c.pct);
        // Bits 17 and 18 hold the decimals of the count, bits 6 to 8 those of the percentage. Both
        // fields are cleared first because the cases share one tile and would otherwise mix their
        // settings.
        t->rhead->flags2 = (t->rhead->flags2 & ~(3u << 17 | 7u << 6)) | uint32_t(c.countDec) << 17 |
                           uint32_t(c.pctDec) << 6;
        char text[64];
        Pie_FmtSliceLabel(t, &row, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, OnlyTheFirstSixteenSlicesArePulledOut) {
    TILE_REF* t = Pie(2880, false, 0);
    *Fig_GetK9Block80(t) = 0xFFFF;
    // Eighteen equal slices of 2000 each put two beyond the sixteen that the pull-out bits cover.
    std::vector<SLICE> slices(18, SLICE{1, ""});
    Layout(t, slices);
    const PIE_GEOMETRY g = Geometry(t);
    for (int s : {1, 16, 17, 18}) {
        // This call is made for its effect: it sets the slice centre that the next Geometry reads.
        Pie_SliceCell(t, nullptr, s, 1);
        const PIE_GEOMETRY c = Geometry(t);
        const bool moved = c.sliceX != c.centreX || c.sliceY != c.centreY;
        EXPECT_EQ(moved, s <= 16) << s;
        if (moved) {
            // A pulled-out slice moves along its middle angle by 0.3 of each radius. Slice 1 runs
            // from 0 to 2000, so its middle is 1000, or 10 degrees. The tolerance of 1 allows for
            // rounding to whole twips.
            const double a = Pie_Radians((Cell(t, s).start + Cell(t, s).end + 1) / 2);
            EXPECT_NEAR(c.sliceX - c.centreX, 0.3 * g.rx * std::cos(a), 1) << s;
            EXPECT_NEAR(c.sliceY - c.centreY, 0.3 * g.ry * std::sin(a), 1) << s;
        }
    }
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, ATallThreeLineLabelWidensBySixthsOfTheDiameter) {
    const int lh = Lh();
    // If the two words are 900 wide, d is 1809: a third is 603, too narrow for both, and a sixth
    // more makes 904, which holds them. The added 3 makes up for what the whole divisions drop.
    // Three lines thus become two after one widening.
    const int two = Width(1, "Word Word");
    // A third of the diameter holds one word a line, a half holds two.
    const int d = 3 * (2 * two / 3 + 3);
    TILE_REF* t = Pie(d, false, 1);
    Layout(t, {{1, "Word Word Word"}, {1, "Other"}});
    const PIE_CELL& c = Cell(t, 1);
    EXPECT_EQ(c.bottom - c.top, 2 * lh);
    EXPECT_GT(c.right - c.left, d / 3);
    EXPECT_LE(c.right - c.left, d / 3 + d / 6);

    // Three lines wider than tall stay as they are.
    const std::string word = "Wwwwwwwwwwwwwwwwwwwwwwwwww";
    const int w = Width(1, word.c_str());
    // The case needs a word wider than three lines are tall; with another font this stops the test
    // rather than letting it check something else.
    ASSERT_GT(w, 3 * lh);
    // A third of this diameter is w + 10, enough for one word a line but not for two.
    TILE_REF* wide = Pie(3 * (w + 10), false, 1);
    Layout(wide, {{1, word + " " + word + " " + word}, {1, "Other"}});
    EXPECT_EQ(Cell(wide, 1).bottom - Cell(wide, 1).top, 3 * lh);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, LabelsStandBesideThePieAlignedTowardsItWithLeaders) {
    TILE_REF* t = Pie(2880, false, 1);
    // Showing the count gives each label a short second line, "7", whose position reveals the
    // alignment.
    Fig_SetK9Bit1(t, 1);
    labelTexts = {"Right side label\r\n7", "Left side label\r\n7"};
    Layout(t, {{7, "Right side label"}, {7, "Left side label"}});
    const PIE_GEOMETRY g = Geometry(t);
    // Cells are measured from the pie's centre, so left of it is negative and the drawing origin
    // is added to find them on the page.
    const PIE_CELL right = Cell(t, 1), left = Cell(t, 2);
    EXPECT_GT(right.left, g.rx);
    EXPECT_LT(left.right, -g.rx);

    const POINT origin{5000, 5000};
    const PAGE_PICTURE pic = Draw(t, origin);
    ASSERT_GT(pic.width, 0);
    const int lh = Lh(), h = lh / 2;
    // The short last line: at the left edge of the right label, at the
    // right edge of the left one.
    auto line2 = [&](const PIE_CELL& c, bool atLeft) {
        // The last line is the bottom line height of the cell. The digit is narrow, so ink within
        // 200 twips of one end and none at the other tells which way the text is aligned.
        const int bottom = origin.y + c.bottom, top = bottom - lh;
        const int l = origin.x + c.left, r = origin.x + c.right;
        return atLeft ? Dark(pic, l, top, l + 200, bottom) > 0 &&
                            Dark(pic, r - 200, top, r, bottom) == 0
                      : Dark(pic, r - 200, top, r, bottom) > 0 &&
                            Dark(pic, l, top, l + 200, bottom) == 0;
    };
    EXPECT_TRUE(line2(right, true));
    EXPECT_TRUE(line2(left, false));
    // The leaders run level into the near edges at the labels' middles.
    const int rMid = origin.y + (right.top + right.bottom) / 2;
    const int rEdge = origin.x + right.left;
    // The window stops one pixel short of the label so that its text cannot pass for the leader.
    // It reaches back almost half a line height and 30 twips above and below the middle.
    EXPECT_GT(Dark(pic, rEdge - h + 15, rMid - 30, rEdge - 15, rMid + 30), 0);
    const int lMid = origin.y + (left.top + left.bottom) / 2;
    const int lEdge = origin.x + left.right;
    EXPECT_GT(Dark(pic, lEdge + 15, lMid - 30, lEdge + h - 15, lMid + 30), 0);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, AThreeDPieIsTiltedWithARimAndFillsItsSidesInTheSecondColours) {
    TILE_REF* t = Pie(2880, true, 1);
    // Taken before any label is placed, this extent is that of the pie alone.
    RECT pie{};
    const PIE_TALLY tally{2, 1, 1, 2};
    Pie_InitGeometry(t, &tally, &pie);
    const PIE_GEOMETRY g0 = Geometry(t);
    EXPECT_EQ(g0.rx, 1440);
    // The tilt makes the upright radius 0.45 of the level one: 1440 becomes 648. The rim adds 288,
    // a tenth of the diameter, below it.
    EXPECT_EQ(g0.ry, 648);
    EXPECT_EQ(pie.bottom, 648 + 288);

    labelTexts = {"Yes", "No"};
    Layout(t, {{1, "Yes"}, {1, "No"}});
    // The first placement keeps each label level with its slice's middle.
    for (int s : {1, 2}) {
        // Two equal slices have their labels on opposite sides, so neither label pushes the other
        // from its first place.
        PIE_CELL* c = Pie_SliceCell(t, nullptr, s, 1);
        int m = 0, x = 0, y = 0;
        Pie_SliceMidPoint(t, c, &m, &x, &y);
        EXPECT_EQ(c->top, y - (c->bottom - c->top) / 2) << s;
    }

    const POINT origin{5000, 5000};
    // Labels are left out so that no text can cover the sampled pixels.
    const PAGE_PICTURE pic = Draw(t, origin, false);
    // The face in the first colours, the rim below its front in the second.
    EXPECT_EQ(At(pic, origin.x + 700, origin.y), 0xFF0000u);
    EXPECT_EQ(At(pic, origin.x - 700, origin.y), 0xFF0000u);
    // At x 300 the front edge of the face lies about 634 below the centre, so 792 falls within the
    // rim's 288. The offset from x 0 keeps the sample off the seam between the slices.
    EXPECT_EQ(At(pic, origin.x + 300, origin.y + 648 + 144), 0x0000FFu);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, APieWithoutAnswersIsAnEmptyEllipseWithoutLabels) {
    TILE_REF* t = Pie(2880, false, 1);
    labelTexts = {"Yes", "No"};
    RECT extent = Layout(t, {{0, "Yes"}, {0, "No"}});
    EXPECT_EQ(Pie_IsEmpty(t, 1), 1);
    // The labels must not widen the extent: it may pass the radius by 40 twips at most.
    EXPECT_LE(extent.right, 1440 + 40);
    const POINT origin{5000, 5000};
    // Labels are asked for here, so the blank areas checked below show that drawing them leaves no
    // mark on an empty pie.
    const PAGE_PICTURE pic = Draw(t, origin);
    // The outline only: white inside, nothing beside it.
    EXPECT_EQ(At(pic, origin.x + 500, origin.y + 300), 0xFFFFFFu);
    EXPECT_GT(Dark(pic, origin.x + 1440 - 60, origin.y - 60, origin.x + 1440 + 60, origin.y + 60),
              0);
    EXPECT_EQ(Dark(pic, origin.x + 1600, origin.y - 1000, origin.x + 5000, origin.y + 1000), 0);
    EXPECT_EQ(Dark(pic, origin.x - 5000, origin.y - 1000, origin.x - 1600, origin.y + 1000), 0);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, CrowdedLabelsStepApartWithoutOverlapping) {
    // Six thin slices at the top right and two at the top left crowd their
    // labels together; each side steps them apart.
    TILE_REF* t = Pie(2880, false, 1);
    // The counts total 48, so a thin slice spans 750, or 7.5 degrees. The first six fill 0 to
    // 4500, the big one runs to 34500 and the last two close the circle.
    Layout(t, {{1, "One"},
               {1, "Two"},
               {1, "Three"},
               {1, "Four"},
               {1, "Five"},
               {1, "Six"},
               {40, "Big"},
               {1, "Seven"},
               {1, "Eight"}});
    const PIE_GEOMETRY g = Geometry(t);
    auto overlap = [](const PIE_CELL& a, const PIE_CELL& b) {
        // The comparisons are strict, so labels that merely touch do not overlap.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (int a = 1; a <= g.slices; ++a) {
        const PIE_CELL& ca = Cell(t, a);
        // An empty rectangle would pass the overlap check without having been placed.
        ASSERT_GT(ca.right, ca.left) << a;
        // Clear of the pie: its nearest point lies outside the ellipse.
        const double dx = ca.left > 0 ? ca.left : ca.right < 0 ? -ca.right : 0;
        const double dy = ca.top > 0 ? ca.top : ca.bottom < 0 ? -ca.bottom : 0;
        // Inside the ellipse the sum is below 1. The limit of 0.9 lets a corner reach in by about
        // 5 percent of the radius.
        EXPECT_GT(dx * dx / (g.rx * g.rx) + dy * dy / (g.ry * g.ry), 0.9) << a;
        for (int b = a + 1; b <= g.slices; ++b)
            EXPECT_FALSE(overlap(ca, Cell(t, b))) << a << " and " << b;
    }
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, LabelsOfPiesWithMoreThan254SlicesArePlaced) {
    TILE_REF* t = Pie(2880, false, 1);
    std::vector<SLICE> slices(300, SLICE{1, ""});
    // Four labels are enough to reach both ends of the numbering; the rest stay empty so that
    // crowding plays no part.
    for (int s : {1, 150, 299, 300})
        slices[size_t(s - 1)].label = "L" + std::to_string(s);
    Layout(t, slices);
    const PIE_GEOMETRY g = Geometry(t);
    // Every label left the pie: the upper-left ones above slice 254 too.
    for (int s : {1, 150, 299, 300}) {
        const PIE_CELL& c = Cell(t, s);
        // Lying beyond one side of the pie's bounding box is enough. A cell left at zeros fails
        // all four conditions.
        EXPECT_TRUE(c.left > g.rx || c.right < -g.rx || c.bottom < -g.ry || c.top > g.ry) << s;
    }
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(PieTest, RefusesTilesWithoutGeometryAndTalliesWithoutSlices) {
    TILE_REF* t = Pie(1440);
    RECT r{};
    PIE_TALLY none{0, 1, 1, 5};
    EXPECT_EQ(Pie_InitGeometry(t, &none, &r), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    // Clearing between the refusals makes entry 0 the error of the call just made.
    Clear();
    TILE_REF* table = New(7);
    const PIE_TALLY two{2, 1, 1, 5};
    EXPECT_EQ(Pie_InitGeometry(table, &two, &r), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    Clear();
    EXPECT_EQ(Pie_InitGeometry(nullptr, &two, &r), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD003);
    Clear();
}

} // namespace
