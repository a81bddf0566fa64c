// The questionnaire page flow: pages, columns, sections and Beside rows of
// paper documents, the restart at the first edited tile, web pages, the
// duplicate check and the keyed-entry line codes.
#include "render_fixture.h"

#include <functional>

#include "questionnaire/grid_build.h"

namespace {

// Checks the page flow on small documents built tile by tile. A test adds boxes, questions or a
// grid, sets sections and document settings directly, and calls Flow, which lays the tiles out and
// returns the page count; the test then reads what the flow left in the tile heads and the
// document. Tests of a later edit change laid-out heads in place, mark the tiles with
// Tile_MarkUpdFrom and call Qstnr_Paginate themselves. One test asks for column spans without any
// flow.
constexpr uint16_t kBeside = 1u << 7, kNewPage = 1u << 9, kNewColumn = 1u << 10,
                   kNewSection = 1u << 11;

class FlowTest : public RenderTest {};

TEST_F(FlowTest, PaperDocumentsFlowOverPagesColumnsAndSections) {
    // Every case gets a new document, so its tiles are numbered from 1. The check function runs
    // only when the flow recorded no error.
    struct Case {
        const char* name;
        std::function<void(FlowTest&, int)> build;
        int pages;
        std::function<void(FlowTest&, int)> check;
    };
    const Case cases[] = {
        {"a tile taller than the page goes to the top of a page and is cut",
         [](FlowTest& t, int d) {
             t.Box(d, 3000);
             // Placed at the top margin, this tile would end at 1440 + 20000 = 21440, beyond the
             // 15840 of the paper, so even an empty page cannot hold it.
             t.Box(d, 20000);
         },
         2,
         [](FlowTest& t, int d) {
             EXPECT_EQ(t.Head(d, 2).pos.page, 2);
             EXPECT_EQ(t.Head(d, 2).pos.top, 1440);
             EXPECT_EQ(t.Head(d, 2).pos.bottom, 15840 - 100);
             EXPECT_TRUE(t.Head(d, 2).flags & (1u << 12)) << "page top";
         }},
        {"a Beside row that does not fit moves whole",
         [](FlowTest& t, int d) {
             t.Box(d, 11000);
             t.Box(d, 1000, 3000);
             // Tile 1 ends at 1440 + 11000 = 12440, so the row would reach 13440 with tile 2 but
             // 15440 with this one. The taller tile decides for both.
             t.Box(d, 3000, 3000, kBeside);
         },
         2,
         [](FlowTest& t, int d) {
             for (int n : {2, 3}) {
                 EXPECT_EQ(t.Head(d, n).pos.page, 2) << n;
                 EXPECT_EQ(t.Head(d, n).pos.top, 1440) << n;
             }
             EXPECT_EQ(t.Head(d, 3).pos.left, t.Head(d, 2).pos.right) << "beside";
         }},
        {"New Column moves on in a section and starts a page on its last column",
         [](FlowTest& t, int d) {
             t.Section(d, 1, 2);
             TILE_REF a = t.Box(d, 2000, TILE_AUTO, kNewSection);
             // The flag only says that a section starts here; which one is set separately. The
             // boxes that follow set no number and are still expected in its columns.
             a.qhead->section = 1;
             t.Box(d, 2000, TILE_AUTO, kNewColumn);
             t.Box(d, 2000, TILE_AUTO, kNewColumn);
         },
         2,
         [](FlowTest& t, int d) {
             EXPECT_EQ(t.Head(d, 2).pos.page, 1);
             EXPECT_EQ(t.Column(d, 2), 2);
             EXPECT_EQ(t.Head(d, 2).pos.top, 1440) << "the section's top";
             EXPECT_GT(t.Head(d, 2).pos.left, t.Head(d, 1).pos.right);
             EXPECT_EQ(t.Head(d, 3).pos.page, 2);
             EXPECT_EQ(t.Column(d, 3), 1);
         }},
        {"a New Section row that overflows starts a page, never a column",
         [](FlowTest& t, int d) {
             t.Section(d, 1, 2);
             TILE_REF a = t.Box(d, 11000, TILE_AUTO, kNewSection);
             a.qhead->section = 1;
             // Tile 1 reaches down to 12440, so 3000 more does not fit. Column 2 is still empty,
             // but a row that opens a section must not continue there.
             TILE_REF b = t.Box(d, 3000, TILE_AUTO, kNewSection);
             b.qhead->section = 1;
         },
         2,
         [](FlowTest& t, int d) {
             EXPECT_EQ(t.Head(d, 2).pos.page, 2);
             EXPECT_EQ(t.Column(d, 2), 1);
             EXPECT_EQ(t.Head(d, 2).pos.top, 1440);
         }},
        {"an overflowing row goes to the next column of its section",
         [](FlowTest& t, int d) {
             t.Section(d, 1, 2);
             TILE_REF a = t.Box(d, 11000, TILE_AUTO, kNewSection);
             a.qhead->section = 1;
             t.Box(d, 3000);
         },
         1,
         [](FlowTest& t, int d) {
             EXPECT_EQ(t.Column(d, 2), 2);
             EXPECT_EQ(t.Head(d, 2).pos.top, 1440);
         }},
        {"New Page starts a page",
         [](FlowTest& t, int d) {
             t.Box(d, 1000);
             t.Box(d, 1000, TILE_AUTO, kNewPage);
         },
         2, [](FlowTest& t, int d) { EXPECT_EQ(t.Head(d, 2).pos.top, 1440); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int d = PaperDoc();
        c.build(*this, d);
        EXPECT_EQ(Flow(d), c.pages);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        c.check(*this, d);
        // The low three flag bits mark layout work still to be done, so a finished flow must leave
        // them clear on every tile.
        for (int n = 1; n <= Doc(d)->body->count; ++n)
            EXPECT_EQ(Head(d, n).flags & 7, 0) << "tile " << n << " left pending";
    }
}

TEST_F(FlowTest, ColumnSpansOfPaperWebAndKioskDocuments) {
    const int paper = PaperDoc();
    Section(paper, 1, 3, 360);
    Doc(paper)->flags |= DOC_FACING;
    Doc(paper)->margin[0] = 1000;
    const int web = WebQstnr(1);
    Doc(web)->qstnr->web->width = 600;
    Doc(web)->qstnr->web->sideSpace = 20;
    // Page 1 has 12240 - 1000 - 1440 = 9800 for text. Less two gaps of 360 that is 9080, or 3026 a
    // column after integer division, so column 3 runs from 7772 to 10798, 2 short of the margin.
    // The web page keeps 600 - 2 * 20 = 560, times 15 is 8400, hence 630 to 9030. Column 0 stands
    // for the undivided width.
    struct Case {
        int doc, section, page, column;
        int32_t left, right;
    } cases[] = {
        {paper, 0, 1, 0, 1000, 12240 - 1440},
        {paper, 0, 2, 0, 1440, 12240 - 1000}, // facing pages swap the margins
        {paper, 1, 1, 1, 1000, 1000 + (9800 - 720) / 3},
        {paper, 1, 1, 3, 1000 + 2 * (360 + 3026), 1000 + 2 * (360 + 3026) + 3026},
        {web, 0, 1, 0, 630, 630 + 560 * 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doc << "/" << c.section << "/" << c.column);
        int32_t l = 0, r = 0;
        EXPECT_EQ(Fmt_GetColumnSpan(Doc(c.doc), c.section, c.page, c.column, &l, &r), 0);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
    }
    int32_t l = 0, r = 0;
    EXPECT_NE(Fmt_GetColumnSpan(Doc(paper), 1, 1, 4, &l, &r), 0) << "beyond the columns";
    Clear();
}

TEST_F(FlowTest, AutomaticWidthsFollowTheirColumnAndFixedWidthsStay) {
    const int d = PaperDoc();
    Box(d, 1000);
    Box(d, 1000);
    Box(d, 1000, 2000);
    ASSERT_EQ(Flow(d), 1);
    EXPECT_EQ(Head(d, 2).pos.right - Head(d, 2).pos.left, 12240 - 2880);
    // The tiles move into a section of two columns.
    Section(d, 1, 2);
    // These two writes go straight into the head, so the flow is not told of them. The
    // Tile_MarkUpdFrom call below makes it start again at tile 1.
    Head(d, 1).flags |= kNewSection;
    Head(d, 1).section = 1;
    Tile_MarkUpdFrom(Doc(d)->body, 1, 1, d);
    Qstnr_Paginate(Doc(d)->body, &painter, 0, d, nullptr);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    int32_t l = 0, r = 0;
    Fmt_GetColumnSpan(Doc(d), 1, 1, 1, &l, &r);
    EXPECT_EQ(Head(d, 2).pos.right - Head(d, 2).pos.left, r - l) << "re-wrapped";
    EXPECT_EQ(Head(d, 3).pos.right - Head(d, 3).pos.left, 2000) << "moved only";
    EXPECT_EQ(Head(d, 3).pos.left, l);
}

TEST_F(FlowTest, AnEditReflowsOnlyFromItsRow) {
    for (bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "tile 10 beside tile 9" : "tile 10 alone");
        const int d = PaperDoc();
        // Ten tiles of 500 stay well within one page. Tile 9 is only 2000 wide to leave room for
        // tile 10 next to it.
        for (int n = 1; n <= 10; ++n)
            Box(d, 500, n == 9 ? 2000 : TILE_AUTO, beside && n == 10 ? kBeside : 0);
        ASSERT_EQ(Flow(d), 1);
        // Tiles the flow visits go back to the column's left edge; the
        // others keep the mark.
        for (int n = 1; n <= 9; ++n) {
            Head(d, n).pos.left += 7;
            Head(d, n).pos.right += 7;
        }
        Tile_MarkUpdFrom(Doc(d)->body, 10, 4, d);
        Qstnr_Paginate(Doc(d)->body, &painter, 0, d, nullptr);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(Head(d, n).pos.left, 1447) << n;
        // A row is laid out as a whole, so a change to tile 10 beside it takes the restart back to
        // tile 9. When tile 10 is a row of its own, tile 9 is not visited.
        EXPECT_EQ(Head(d, 9).pos.left, beside ? 1440 : 1447) << "tile 9";
        EXPECT_EQ(Head(d, 10).pos.left, beside ? Head(d, 9).pos.right : 1440);
    }
}

TEST_F(FlowTest, WebQuestionnairesHaveOneColumn) {
    const int d = WebQstnr(1);
    // The list closes up after each deletion, so position 1 is always the next tile to go. The two
    // boxes then become tiles 1 and 2.
    while (Doc(d)->body->count > 0)
        Tile_Delete(Doc(d)->body, 1, Doc(d)->pageGraphics, d, 0);
    Section(d, 1, 2);
    Box(d, 1000);
    TILE_REF b = Box(d, 1000, TILE_AUTO, kNewColumn | kNewSection);
    b.qhead->section = 1;
    EXPECT_EQ(Flow(d), 1);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Head(d, 2).flags & (kNewColumn | kNewSection), 0);
    EXPECT_EQ(Head(d, 2).section, 0);
    EXPECT_EQ(Head(d, 2).pos.top, Head(d, 1).pos.bottom);
    EXPECT_EQ(Head(d, 1).pos.top, 1080);
}

TEST_F(FlowTest, OneItemOnTwoTilesIsFlaggedQuestionsAndGridsApart) {
    const int d = PaperDoc();
    const int scale = RatingScale();
    std::vector<int16_t> rows = Qsts(2, scale, "Row ");
    TILE_REF* g = New(TILE_KIND_GRID);
    int grid = 0;
    Grid_BuildFromQsts(g, &grid, 2, 1, rows.data(), 0, "Grid", Doc(d));
    Insert(d, g);
    TILE_REF q = QstTile(d, grid);
    // The check below means something only if both numbers are equal, so the test stops here when
    // they differ.
    ASSERT_EQ(Tile_GetQstNum(&q), TileAt(d, 1).grid->gridNum) << "question and grid share a number";
    Flow(d);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Doc(d)->viewFlags & DOC_VIEW_DUP_QST, 0);
    QstTile(d, grid);
    Flow(d);
    EXPECT_NE(Doc(d)->viewFlags & DOC_VIEW_DUP_QST, 0);
    Tile_Delete(Doc(d)->body, 3, Doc(d)->pageGraphics, d, 0);
    Flow(d);
    EXPECT_EQ(Doc(d)->viewFlags & DOC_VIEW_DUP_QST, 0) << "cleared with the duplicate";
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(FlowTest, KeyedEntryLinesRestartOnEveryPage) {
    const int d = PaperDoc();
    // Bits 1 to 3 form one field, cleared before it is set to 3 so that no old bit stays mixed in.
    Doc(d)->qstnr->flags = uint16_t((Doc(d)->qstnr->flags & ~0xEu) | (3u << 1));
    const int checks = CheckScale(12);
    auto boxes = [&](int q, uint16_t flags) {
        TILE_REF* t = New(TILE_KIND_QST_BOXES);
        Tile_SetQstNum(t, q);
        t->qhead->flags |= flags;
        return Insert(d, t);
    };
    boxes(AddQ(checks, "Twelve"), 0);
    boxes(AddQ(checks, "Next"), 0);
    boxes(AddQ(checks, "Page two"), kNewPage);
    boxes(AddQ(checks, "Page three"), kNewPage);
    ASSERT_EQ(Flow(d), 3);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    auto code = [&](int n) {
        TILE_REF t = TileAt(d, n);
        return Qst_TileLineCode(&t);
    };
    // On page one the line part of the code goes from 1 to 1 + 3 = 4. It does not run on from
    // there: page two starts at 26 and page three at 1 again.
    EXPECT_EQ(code(1), 0x101);
    EXPECT_EQ(code(2), 0x104) << "twelve boxes take three lines";
    EXPECT_EQ(code(3), 0x100 + 26);
    EXPECT_EQ(code(4), 0x101);
}

} // namespace
