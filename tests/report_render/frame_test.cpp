// The figure frame: which tiles a layout pass takes, where title, caption,
// body and note go down the pages, widening, the moved flag, problems, the
// paint pass's refusals and fills, the HTML table, the note text and the
// statistic texts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "report/figdraw_note.h"
#include "report/fillset.h"
#include "report/rpt_suspend.h"
#include "tests/support/html_parse.h"

namespace {

// A body renderer the tests steer: it asks for width until the text width
// reaches minWidth, then fits a block of height and marks labels for the
// note, or answers result.
struct FAKE_BODY {
    int minWidth = 0;
    int height = 1000;
    // Handed back unchanged when it isn't 0, but only once the width check has passed: a width
    // below minWidth answers -1 whatever is set here.
    int result = 0;
    std::vector<int> labels;
    // Counts every layout call, the ones refused for width included.
    int calls = 0;
};
// The renderer's functions have no room for state of their own, so they and the tests meet in this
// one object. It outlives a test, which is why SetUp assigns a fresh one.
FAKE_BODY& Body() {
    static FAKE_BODY b;
    return b;
}

// Three functions in order: layout, paint and HTML. The lambdas capture nothing, so that they
// convert to plain function pointers. The paint function draws nothing, so ink on a page comes
// from the frame itself.
const FIG_RENDERER kFake = {
    [](FIGURE* fig, PRINTPAINT*, int width, int columns, TILE_REF* ref, DOCUMENT* doc,
       int*) -> int {
        FAKE_BODY& b = Body();
        ++b.calls;
        if (width < b.minWidth) return -1;
        if (b.result) return b.result;
        // Labels are marked only after both early returns, so a refused or failed body leaves none
        // for the note.
        for (int n : b.labels)
            FigDraw_AddNoteLabel(ref->rhead->layouts->noteCodes, n);
        // The answer of the fit is dropped: the fake reports success even if the block went on to
        // another column or page.
        FigDraw_FitBlock(fig, doc, ref, columns, b.height, 0, 0);
        return 0;
    },
    [](FIGURE*, PRINTPAINT*, int, int, TILE_REF*, DOCUMENT*) {},
    [](FIGURE*, WEB_OUT* out, TILE_REF*, DOCUMENT*, int, const char*) {
        return WebOut_Write(out, "BODY");
    },
};

std::string Trim(const std::string& s) {
    // A string of blanks alone has no first character to find and gives an empty result; past that
    // check the search from the end must find one too.
    const size_t a = s.find_first_not_of(" \r\n");
    return a == std::string::npos ? std::string()
                                  : s.substr(a, s.find_last_not_of(" \r\n") - a + 1);
}

class FrameTestF : public FrameTest {
protected:
    // The body is reset before each test, as a result or label left by the last one would steer
    // this one's layout.
    void SetUp() override {
        FrameTest::SetUp();
        Body() = FAKE_BODY{};
        FigDraw_SetRenderer(FIG_TYPE_TABLE, &kFake);
    }
    // Twips a figure widens by at a time; the low bit of the document's numberWord picks one of
    // two steps, so width tests compute with it instead of a fixed number.
    int Step() const { return (docs->intl.numberWord & 1) ? 45 : 57; }
    // The y where the text area ends: 15840 - 1440 = 14400 with the fixture's paper.
    int Bottom() const { return rpt->paperHeight - rpt->margin[3]; }
};

TEST_F(FrameTestF, OnlyPendingTilesAreLaidOutAndNoneWhileTheProjectIsUnsaved) {
    Figure(FIG_TYPE_TABLE, "Title", "Caption");
    Tile_SetUpdFlags(&Ref(), 0, 0);
    // A marker value: a pass that did lay out the tile would overwrite it, so finding 777 again
    // shows the tile was skipped.
    L()->endBottom = 777;
    EXPECT_EQ(Layout(), 0);
    EXPECT_EQ(L()->endBottom, 777) << "a valid layout is kept";
    EXPECT_EQ(Body().calls, 0);

    // A change of the project's structure suspends the reports until the
    // next save, which asks for their tiles again.
    Tile_SetUpdFlags(&Ref(), 4, 0);
    // The tile is pending now, so only the changed project can keep the layout from running. The
    // pass still answers 0: waiting is no error.
    Proj_SetChanged(1);
    EXPECT_EQ(Layout(), 0);
    EXPECT_EQ(L()->endBottom, 777);
    EXPECT_EQ(Body().calls, 0);
    EXPECT_NE(Proj_GetDoc(docs, docNum)->viewFlags & DOC_VIEW_RPT_SUSPENDED, 0)
        << "the report waits for the next save";

    // The change has to be cleared first; while it stands, a layout pass skips the tiles that the
    // resume marks as pending.
    Proj_ClearChanged();
    Rpt_ResumeAll(docs);
    EXPECT_NE(Tile_GetUpdFlags(&Ref()), 0);
    EXPECT_EQ(Layout(), 0);
    EXPECT_EQ(Tile_GetUpdFlags(&Ref()), 0);
    EXPECT_EQ(Body().calls, 1);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(FrameTestF, PartsGoDownInTheOrderTheCaptionAsks) {
    // A note needs labels, so the body marks two. They stay set for both cases.
    Body().labels = {5, 29};
    struct {
        bool above;
        std::vector<const char*> order;
    } cases[] = {{true, {"title", "caption", "body", "note"}},
                 {false, {"title", "body", "note", "caption"}}};
    for (auto& c : cases) {
        // Each case inserts a further figure and tile, and the fixture's numbers move on to them,
        // so the second case doesn't reuse the first one's layout.
        Figure(FIG_TYPE_TABLE, "Title", "Caption");
        // Set before the layout, because the places are worked out there from the caption's side.
        Fig_SetCaptionAbove(&Ref(), c.above);
        ASSERT_EQ(Layout(), 0);
        ASSERT_EQ(L()->problem, 0);
        FIG_FRAME f{};
        ASSERT_TRUE(FigDraw_GetFrame(&Ref(), rpt, &f));
        // Pairs sort by their y first, so after the sort the names read from the top of the page
        // down. All parts are on page 1 here, which makes their y values comparable.
        std::vector<std::pair<int, const char*>> ys = {{f.y0, "title"},
                                                       {PlaceY(L()->captionPlace), "caption"},
                                                       {PlaceY(L()->bodyPlace), "body"},
                                                       {PlaceY(L()->notePlace), "note"}};
        std::sort(ys.begin(), ys.end());
        std::vector<const char*> order;
        for (auto& y : ys)
            order.push_back(y.second);
        // Turned into strings because comparing the char pointers would compare addresses, not
        // text.
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.end()),
                  std::vector<std::string>(c.order.begin(), c.order.end()))
            << "caption above: " << c.above;
        EXPECT_EQ(f.y0, 1440 + 20) << "the top gap of a figure at a page top";
        EXPECT_GE(PlaceY(L()->bodyPlace), f.y0 + kLh) << "the body keeps the title's line";
    }
}

TEST_F(FrameTestF, ACaptionBelowThatDoesNotFitGoesToTheNextPageAt20) {
    Figure(FIG_TYPE_TABLE, "Title", "Caption");
    // Without a note the caption follows the body directly, and the room left for it is known.
    Fig_SetNoNote(&Ref(), 1);
    // The body ends 100 twips above the bottom margin.
    Body().height = Bottom() - (1440 + 20 + 2 * kLh) - 100;
    // The title and its line end at 1440 + 20 + 480 = 1940, so the body is 14400 - 1940 - 100 =
    // 12360 high and ends at 14300. The 100 twips left can't hold the caption's 240-twip line.
    ASSERT_EQ(Layout(), 0);
    EXPECT_EQ(FigPlace_Page(L()->captionPlace), 2);
    // The stored offset counts from the top margin on a page other than the first, so 20 is drawn
    // at 1460.
    EXPECT_EQ(FigPlace_Offset(L()->captionPlace), 20);
    EXPECT_EQ(PlaceY(L()->captionPlace), 1440 + 20);
    EXPECT_EQ(L()->endPage, 2);
    EXPECT_NE(L()->flags & (1u << 6), 0u) << "the figure is split";
    EXPECT_EQ(FigPlace_Page(L()->bodyPlace), 1);
}

TEST_F(FrameTestF, ATitleThatDoesNotFitMovesTheFigureOnOnlyOffAPageTop) {
    Figure(FIG_TYPE_TABLE, "Title", nullptr);
    // 100 twips are left for a title line of 240. Place also marks the tile pending again.
    Place(1, Bottom() - 100, false);
    int moved = 0;
    EXPECT_EQ(Layout(&moved), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_NE(Tile_GetUpdFlags(&Ref()), 0) << "laid out again where it moves to";
    EXPECT_EQ(Body().calls, 0);

    // The same lack of room, now flagged as a page top: moving on would gain nothing, so the
    // figure is laid out where it stands. The single body call belongs to this pass, since the
    // first stopped at the title.
    Place(1, Bottom() - 100, true);
    EXPECT_EQ(Layout(&moved), 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(Tile_GetUpdFlags(&Ref()), 0);
    EXPECT_EQ(Body().calls, 1);
}

TEST_F(FrameTestF, ABodyThatDoesNotFitWhereTheFigureStartsMovesItOn) {
    Figure(FIG_TYPE_TABLE, "Title", nullptr);
    // With -2 a body says that it doesn't fit here. The frame turns that into a move, not a
    // problem, and does so even though Figure puts the tile at a page top.
    Body().result = -2;
    int moved = 0;
    EXPECT_EQ(Layout(&moved), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(L()->problem, 0);
    EXPECT_NE(Tile_GetUpdFlags(&Ref()), 0);
}

TEST_F(FrameTestF, ABlockThatDoesNotFitGoesToTheNextPageColumnOnePitchRight) {
    // Two page columns 200 twips apart over the 9360-twip text width.
    COL_SECTION sec{};
    sec.flags = 2;
    sec.gap[0] = 200;
    rpt->sections = Blk<COL_SECTION>(&sec, sizeof sec);
    rpt->sectionCount = 1;
    Figure(FIG_TYPE_TABLE, "Title", nullptr);
    // The tile gets its section only now because Figure creates it; the layout needs the section
    // to find the columns.
    Tile_SetSectionNum(&Ref(), 1);
    ASSERT_EQ(Layout(), 0);
    // Leaves 100 twips in column 1, too few for the block of 500 that follows.
    L()->endBottom = int16_t(Bottom() - 100);
    EXPECT_EQ(FigDraw_FitBlock(Fig(), rpt, &Ref(), 2, 500, 0, 0), 1);
    EXPECT_EQ(L()->endPage, 1) << "the next column of the same page";
    // Bits 3 to 5 of the flags hold the column the layout has reached, counted from 1.
    EXPECT_EQ((L()->flags >> 3) & 7, 2u);
    EXPECT_EQ(L()->endBottom, 1440 + 500 + 20);
    // A block of 14400 is taller than a whole column (14400 - 1440 = 12960). It still moves on
    // just once and is placed, so an oversized block can't send the fit round forever.
    EXPECT_EQ(FigDraw_FitBlock(Fig(), rpt, &Ref(), 2, Bottom(), 0, 0), 1);
    EXPECT_EQ(L()->endPage, 2) << "past the last column: the next page";
    EXPECT_EQ((L()->flags >> 3) & 7, 1u);

    FIG_FRAME f{};
    ASSERT_TRUE(FigDraw_GetFrame(&Ref(), rpt, &f));
    EXPECT_EQ(f.columns, 2);
    // Each column is (9360 - 200) / 2 = 4580 wide; with the gap of 200 the next one starts 4780
    // further right, the same as (200 + 9360) / 2.
    EXPECT_EQ(f.pitch, (200 + 9360) / 2);
    int x = 0, y = 0;
    // Offsets count from the figure's top only where both page and column are those it starts in;
    // elsewhere they count from the top margin.
    FigDraw_PlacePoint(&f, 1, 2, 20, &x, &y);
    EXPECT_EQ(x, f.x0 + f.pitch);
    EXPECT_EQ(y, 1440 + 20) << "from the top margin in another column";
    FigDraw_PlacePoint(&f, 1, 1, 20, &x, &y);
    EXPECT_EQ(x, f.x0);
    EXPECT_EQ(y, f.y0 + 20) << "from the figure's top where it starts";
    FigDraw_PlacePoint(&f, 2, 1, 20, &x, &y);
    EXPECT_EQ(y, 1440 + 20);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(FrameTestF, TheFigureWidensUntilTitleAndBodyFitAndStopsPast20Inches) {
    // The expected widths round up to whole steps. A shortfall of 60 takes 2 steps either way:
    // 1090 with a step of 45, 1114 with 57.
    const int step = Step();
    // A title of one 1000-twip word in a text width of 940.
    const std::string word(50, 'w');
    Figure(FIG_TYPE_TABLE, word.c_str(), nullptr, 1000);
    ASSERT_EQ(Layout(), 0);
    const int k = (1000 - 940 + step - 1) / step;
    EXPECT_EQ(L()->width, 1000 + k * step);
    ASSERT_NE(Fig_GetTitleWrap(&Ref()), nullptr);
    EXPECT_EQ(Fig_GetTitleWrap(&Ref())->count, 1) << "the title is not cut";

    // A renderer answering -1 without a width: one step at a time.
    Figure(FIG_TYPE_TABLE, "Title", nullptr, 1000);
    Body().minWidth = 1500;
    Body().calls = 0;
    ASSERT_EQ(Layout(), 0);
    // From a text width of 940 to 1500 are 560 twips: 13 steps of 45 or 10 of 57. The renderer is
    // called once per refused width and once more for the one it takes, hence k2 + 1 calls.
    const int k2 = (1500 - 940 + step - 1) / step;
    EXPECT_EQ(L()->width, 1000 + k2 * step);
    EXPECT_EQ(Body().calls, k2 + 1);
    EXPECT_EQ(L()->problem, 0);

    // One that never has enough ends with problem 63 at 20 inches.
    Figure(FIG_TYPE_TABLE, "Title", nullptr, 1000);
    // No figure can reach this width, so only the limit ends the widening.
    Body().minWidth = 1 << 30;
    ASSERT_EQ(Layout(), 0);
    EXPECT_EQ(L()->problem, 63);
    EXPECT_LE(L()->width, 28800);
    // The width stops at the last step that stays within 28800; one more would pass it.
    EXPECT_GT(L()->width + step, 28800);
    // A problem is a finished layout: the tile is no longer pending and won't be tried again on
    // the next pass.
    EXPECT_EQ(Tile_GetUpdFlags(&Ref()), 0);
}

TEST_F(FrameTestF, AProblemTakesTheBodysPlace) {
    // Code 42 from the renderer is kept as the problem. An undefined figure has no problem at all,
    // and so gets no box.
    struct {
        int type, result, problem;
    } cases[] = {{FIG_TYPE_TABLE, 42, 42}, {FIG_TYPE_UNDEFINED, 0, 0}};
    for (auto& c : cases) {
        Body().result = c.result;
        Figure(c.type, "Title", nullptr, 1000);
        ASSERT_EQ(Layout(), 0);
        EXPECT_EQ(L()->problem, c.problem) << "type " << c.type;
        if (c.problem) {
            EXPECT_EQ(L()->width, 2880) << "a problem box is at least 2 inches wide";
            // Adds up to 4120: top margin, top gap, title with the line below it, the 2160-twip
            // box and the gap under it.
            EXPECT_EQ(L()->endBottom, 1440 + 20 + 2 * kLh + 2160 + 20) << "title, its line, box";
        }
    }
}

TEST_F(FrameTestF, PaintingRefusesAPendingTileAndClearsAFillSetThatIsGone) {
    Figure(FIG_TYPE_TABLE, "Title", "Caption");
    const PAGE_PICTURE pending = Shot(
        1, [&](PRINTPAINT* p) { EXPECT_EQ(FigDraw_Paint(Fig(), p, tileNum, docNum), 0xF200); });
    // The refusal is both returned and posted, so it has to be cleared or the later check for no
    // errors would fail.
    EXPECT_EQ(TopErr(), 0xF200);
    Clear();
    for (uint32_t px : pending.pixels)
        ASSERT_EQ(px & 0xFFFFFF, 0xFFFFFFu) << "nothing drawn";

    ASSERT_EQ(Layout(), 0);
    const int count = Fill_ProjectList()->count;
    // Bits 24 to 30 of the flags hold the tile's fill set number. One past the list's count names
    // a set that doesn't exist.
    Ref().rhead->flags |= uint32_t(count + 1) << 24;
    const PAGE_PICTURE shown =
        Shot(1, [&](PRINTPAINT* p) { EXPECT_EQ(FigDraw_Paint(Fig(), p, tileNum, docNum), 0); });
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
    // Painting resets the stale number to 0 in the tile itself and goes on without posting an
    // error.
    EXPECT_EQ((Ref().rhead->flags >> 24) & 0x7F, 0u);
    int ink = 0;
    for (uint32_t px : shown.pixels)
        ink += (px & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 0) << "title and caption drawn";
}

TEST_F(FrameTestF, AProblemBoxIsDrawnWhereTheBodyGoes) {
    Body().result = 42;
    // With neither title nor caption nothing lies above the box, so it starts right at the top
    // gap, at y 1460.
    Figure(FIG_TYPE_TABLE, "", nullptr, 1000);
    ASSERT_EQ(Layout(), 0);
    const PAGE_PICTURE pic =
        Shot(1, [&](PRINTPAINT* p) { EXPECT_EQ(FigDraw_Paint(Fig(), p, tileNum, docNum), 0); });
    // At 96 dpi a pixel is 15 twips: the box from (1460, 1460) 2880 wide and
    // 2160 high, and nothing outside it.
    const int x0 = 1460 / 15, y0 = (1440 + 20) / 15, x1 = (1460 + 2880) / 15,
              y1 = (1440 + 20 + 2160) / 15;
    // In pixels the box spans x 97 to 289 and y 97 to 241. One pixel of slack on each side allows
    // for rounding and the outline's thickness.
    int inside = 0, outside = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            if ((pic.pixels[size_t(y * pic.width + x)] & 0xFFFFFF) == 0xFFFFFF) continue;
            const bool in = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 200) << "outline and the two lines of text";
    EXPECT_EQ(outside, 0);
}

TEST_F(FrameTestF, TheHtmlTableHoldsTitleCaptionAndBodyRows) {
    Figure(FIG_TYPE_TABLE, "A <b>title</b>", nullptr);
    ASSERT_EQ(Layout(), 0);
    std::string html = WriteHtml(1);
    EXPECT_EQ(html.rfind("\r\n   <table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n", 0),
              0u)
        << html;
    {
        const HTML_DOC d(html);
        EXPECT_EQ(d.errors, std::vector<std::string>{}) << html;
        EXPECT_EQ(d.Count("//table"), 1);
        EXPECT_EQ(d.Count("//tr"), 2);
        EXPECT_EQ(d.String("//tr[1]/td/@bgcolor"), "#FFFFC0");
        EXPECT_EQ(d.String("//tr[1]/td/@align"), "center");
        // The parser gives back the tags as characters, so the writer must have escaped the title;
        // as markup they would be missing from the cell's text.
        EXPECT_EQ(d.String("//tr[1]/td"), "A <b>title</b>") << "a title arrives as text";
        EXPECT_EQ(Trim(d.String("//tr[2]/td")), "BODY");
    }

    // Without a title the caption above takes the background; below it
    // keeps its own.
    Figure(FIG_TYPE_TABLE, "", "Cap");
    Fig_SetCaptionAbove(&Ref(), 1);
    ASSERT_EQ(Layout(), 0);
    html = WriteHtml(1);
    {
        const HTML_DOC d(html);
        EXPECT_EQ(d.Count("//tr"), 2);
        EXPECT_EQ(d.String("//tr[1]/td"), "Cap");
        EXPECT_EQ(d.String("//tr[1]/td/@bgcolor"), "#FFFFC0");
    }

    Body().result = 42;
    Figure(FIG_TYPE_TABLE, "T", nullptr);
    ASSERT_EQ(Layout(), 0);
    html = WriteHtml(4);
    EXPECT_NE(html.find("<b>Undefined</b> -- Figure is empty, has no answers"), std::string::npos)
        << html;
    EXPECT_EQ(html.rfind("\r\n            <table", 0), 0u) << "level 4 indents by 12";
    // The log receives the same sentence without the bold word. It is new for each WriteHtml call,
    // so nothing from the earlier tables is in it.
    EXPECT_EQ(logText, " -- Figure is empty, has no answers");

    // Body().result is still 42, yet no problem text appears: an undefined figure never reaches
    // the table renderer.
    Figure(FIG_TYPE_UNDEFINED, "T", nullptr);
    ASSERT_EQ(Layout(), 0);
    const HTML_DOC d(WriteHtml());
    EXPECT_EQ(d.Count("//tr"), 2);
    EXPECT_EQ(Trim(d.String("//tr[2]/td")), "") << "an undefined figure has an empty body cell";
}

TEST_F(FrameTestF, TheNoteListsItsLabelsOnceAndHoldsEight) {
    // A zero byte is a free slot, so the array has to start zeroed.
    uint8_t notes[kFigNoteSlots] = {};
    EXPECT_EQ(FigDraw_AddNoteLabel(notes, 5), 0);
    EXPECT_EQ(FigDraw_AddNoteLabel(notes, 29), 0);
    EXPECT_EQ(FigDraw_AddNoteLabel(notes, 5), 0);
    char text[1000];
    EXPECT_EQ(FigDraw_BuildNote(notes, text, sizeof text), 0);
    EXPECT_STREQ(text,
                 "* Note:  Multiple answer percentage-count totals not meaningful.  ChiSq has "
                 "over 20% low count cells.");
    EXPECT_EQ(FigDraw_BuildNote(notes, text, 40), 50) << "too long for the buffer";
    // Labels 11 to 16 join 5 and 29, which fills all eight slots.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(FigDraw_AddNoteLabel(notes, n + 10), 0);
    EXPECT_EQ(FigDraw_AddNoteLabel(notes, 41), 50) << "a ninth label";
    // A label already listed is found even when the slots are full, so repeating it succeeds where
    // a new one answers 50. That code is only returned; no error is posted.
    EXPECT_EQ(FigDraw_AddNoteLabel(notes, 29), 0) << "one already listed";
    EXPECT_EQ(Errors(), 0);

    // The layout's note comes from the labels its body marked.
    Body().labels = {5, 29};
    Figure(FIG_TYPE_TABLE, "Title", nullptr);
    ASSERT_EQ(Layout(), 0);
    ASSERT_NE(Fig_GetNoteWrap(&Ref()), nullptr);
    EXPECT_GE(Fig_GetNoteWrap(&Ref())->count, 1);
    EXPECT_EQ(FigPlace_Page(L()->notePlace), 1);
}

// Builds the float from its exact bits, since the formatter shows this pattern as a missing value.
// Copying the bytes avoids both a numeric conversion and an aliased pointer.
float NoValue() {
    const uint32_t bits = 0x013E8EE5;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST_F(FrameTestF, StatisticTextsFollowTheirKind) {
    const int time = AddScale(SC_DATETIME);
    // 3725.4 seconds are 1 hour, 2 minutes and 5.4 seconds. The sign of 0x1000000 picks the
    // wording: 97.5 gives Yes at, -90 gives Under. The \xB1 literal is split because the digits
    // after it would be read as part of the hex escape.
    struct {
        uint32_t stat;
        float value;
        bool timeScale;
        const char* text;
    } cases[] = {
        {0x20, 3725.4f, true, "1:02:05.4"},
        {0x20, 65.0f, true, "1:05.0"},
        {0x20, 5.25f, true, "05.3"}, // a half rounds away from zero
        {0x80000, 12.0f, false, "12.0"},
        {0x8000, 45.678f, false,
         "\xB1"
         "45.68%"},
        {0x400, 45.678f, false, "45.68%"},
        {0x4000, NoValue(), false, "\xB1-"},
        {0x20, NoValue(), false, "-"},
        {0x20, 2.5f, false, "2.500"},
        {0x1000000, 97.5f, false, "Yes at 97.5%"},
        {0x1000000, -90.0f, false, "Under 90%"},
        {0x1000000, NoValue(), false, "NA"},
    };
    for (auto& c : cases) {
        char out[kFigStatTextSize];
        // The numbers 1, 2 and 3 differ so that each text shows which one set its decimals: 12.0,
        // 45.68% and 2.500.
        EXPECT_EQ(FigDraw_FmtStat(c.stat, c.value, 1, 2, 3, c.timeScale ? Scale(time) : nullptr,
                                  out, nullptr),
                  0);
        EXPECT_STREQ(out, c.text) << std::hex << c.stat;
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(FrameTestF, ProblemTextsComeFromTheTableOrAreNumbered) {
    char text[kFigProblemTextSize];
    FigDraw_CodeText(42, text, sizeof text);
    EXPECT_STREQ(text, "Figure is empty, has no answers");
    FigDraw_CodeText(89, text, sizeof text);
    EXPECT_STREQ(text, "Question group uses an item whose group has an error");
    // 95 has no text in the table, so the number itself is shown.
    FigDraw_CodeText(95, text, sizeof text);
    EXPECT_STREQ(text, "Error 95");
}

} // namespace
