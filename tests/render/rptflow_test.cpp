// The report flow of Table figures laid out by the figure renderer (a row
// of Q6's counts for each stub item): figures running over pages, rows that
// move on whole, rows laid out again whole, the narrowest width, report
// in-line graphics at their real sizes; and the driver's report steps:
// suspension until the save, report-on steps and their problem code, and
// what a shown step leaves when the project closes.
#include <vector>

#include "project/docformat.h"
#include "project/projchange.h"
#include "render/fmt_driver.h"
#include "render/gfx_layout.h"
#include "render/pagefurn.h"
#include "render/qstnr_flow.h"
#include "render/render_util.h"
#include "render/rpt_flow.h"
#include "render/tree_hooks.h"
#include "editing/view_mouse.h"
#include "reports_fixture.h"
#include "report/rpton.h"
#include "tiles/tile_graphic.h"
#include "tests/report_render/arial_style.h"
#include "tests/support/docfmt_recorder.h"

namespace {

class RptFlowTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        Gfx_InstallHooks();
        Table_InstallArialStyle(mu);
        mu.m_HdcTrack.Get(nullptr, &screen);
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
        LetterPaper();
        LoadQ6Forms();
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void TearDown() override {
        painter.EndJob();
        mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        mu.PaintEnd();
        Fmt_SetTreeHooks(nullptr);
        DocFmt_SetHooks(nullptr);
        for (int n = 1; n <= Docs()->count; ++n)
            Doc(n)->viewWnd = nullptr;
        if (DOCUMENT* d = Doc(rpt); d && d->rpt) {
            auto* r = static_cast<REPORT_ON*>(d->rpt->reportOn);
            RptOn_Free(&r);
            d->rpt->reportOn = nullptr;
        }
        ReportsTest::TearDown();
    }
    int Fig(int rows, int width = TILE_AUTO, bool beside = false) {
        return TableFigure(rows, width, beside);
    }
    // A report box graphic of a height.
    void Box(int height) {
        TILE_REF t = Graphic(0);
        t.graphic->flags = uint16_t((t.graphic->flags & ~7u) | GFX_BOX);
        t.graphic->height = int16_t(height);
    }
    void Columns(int columns) {
        DOCUMENT* d = Doc(rpt);
        void* h = nullptr;
        mu.ShoAlloc(&h, int32_t(sizeof(COL_SECTION)));
        d->sections = static_cast<COL_SECTION*>(h);
        d->sections[0] = COL_SECTION{};
        d->sections[0].flags = uint16_t((columns & 7) | 8);
        d->sections[0].gap[0] = 360;
        d->sectionCount = 1;
    }
    int Flow(int a = 0) {
        Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
        return Rpt_Paginate(Doc(rpt)->body, &painter, a, rpt, 0, nullptr);
    }
    FIG_LAYOUT& L(int n) { return *Tile(rpt, n).rhead->layouts; }
    // A mark in figure n's layout record that only a layout of the figure
    // clears (it starts with no problem).
    void Mark(int n) { L(n).problem = kUnlaid; }
    bool LaidOut(int n) { return L(n).problem != kUnlaid; }
    static constexpr int16_t kUnlaid = 99;
    static int EndCol(const FIG_LAYOUT& l) { return int((l.flags >> 3) & 7); }
    void Install() {
        PROJ_HOOKS ph = Proj_Hooks();
        Fmt_FillProjHooks(&ph);
        Proj_SetHooks(&ph);
        DocFmtRecorder_Install();
        Fmt_InstallDriver();
        // No object tree here.
        FMT_TREE_HOOKS t{[] {}};
        Fmt_SetTreeHooks(&t);
        Doc(rpt)->viewWnd = &viewStandIn;
    }
    REPORT_ON* ReportOn() {
        auto* r = static_cast<REPORT_ON*>(Doc(rpt)->rpt->reportOn);
        if (!r) {
            EXPECT_EQ(RptOn_New(&r, rpt), 0);
            Doc(rpt)->rpt->reportOn = r;
        }
        return r;
    }
    int Pending() {
        int n = 0;
        for (int i = 1; i <= Doc(rpt)->body->count; ++i)
            n += Tile_RcdUpdFlags(Doc(rpt)->body->tiles[i - 1].rcd) != 0;
        return n;
    }

    HDC screen = nullptr;
    PRINTPAINT painter;
    int viewStandIn = 0;
};

TEST_F(RptFlowTest, AFigureRunsOverPagesInItsColumnAndTheNextStartsWhereItEnded) {
    Columns(2);
    const int a = Fig(10);
    TILE_REF first = Tile(rpt, a);
    Tile_SetNewSection(&first, 1);
    Tile_SetSectionNum(&first, 1);
    const int b = Fig(1);
    // A figure is laid out in one page column: what does not fit in column
    // 1 goes on to the next page, not to column 2.
    EXPECT_EQ(Flow(), 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(L(a).startPage, 1);
    EXPECT_EQ(L(a).endPage, 2);
    EXPECT_EQ(EndCol(L(a)), 1);
    EXPECT_NE(L(a).flags & 0x40u, 0u) << "split";
    EXPECT_EQ(L(b).startPage, 2);
    EXPECT_EQ(L(b).startY, L(a).endBottom);
    EXPECT_EQ(L(b).startX, 1440);
    EXPECT_EQ(L(b).width, 4500) << "the column's width";
    EXPECT_EQ(Pending(), 0);
}

TEST_F(RptFlowTest, ARowThatMustMoveOnMovesWholeAndIsLaidOutAgainWhole) {
    const int a = Fig(7);
    const int b = Fig(1, 3000);
    EXPECT_EQ(Flow(), 1) << "b alone fits under a";
    const int c = Fig(2, 3000, true);
    EXPECT_EQ(Flow(), 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(L(a).startPage, 1);
    for (int n : {b, c}) {
        EXPECT_EQ(L(n).startPage, 2) << n;
        EXPECT_EQ(L(n).startY, 1440) << n;
    }
    EXPECT_EQ(L(c).startX, L(b).startX + 3000);
    EXPECT_EQ(L(b).flags & 0x80u, 0x80u) << "at the top of its page";

    // Only c changes: its row is laid out again, the figure before it not.
    for (int n : {a, b, c})
        Mark(n);
    TILE_REF t = Tile(rpt, c);
    Tile_SetUpdFlags(&t, 4, 0);
    EXPECT_EQ(Rpt_Paginate(Doc(rpt)->body, &painter, 0, rpt, 0, nullptr), 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    // (It starts where figure a ended, and moves on again.)
    EXPECT_FALSE(LaidOut(a));
    EXPECT_TRUE(LaidOut(b));
    EXPECT_TRUE(LaidOut(c));
    EXPECT_EQ(L(b).startPage, 2);
    EXPECT_EQ(L(c).startPage, 2);
}

TEST_F(RptFlowTest, AFlowFromAnyFigureEndsAsTheWholeFlow) {
    Columns(2);
    Fig(1);
    const int a = Fig(2); // the section starts below the first figure
    TILE_REF first = Tile(rpt, a);
    Tile_SetNewSection(&first, 1);
    Tile_SetSectionNum(&first, 1);
    Fig(9); // moves on to column 2, then to page 2
    TILE_REF col = Tile(rpt, Fig(1));
    Tile_SetNewColumn(&col, 1);
    Fig(20); // runs on over pages
    TILE_REF np = Tile(rpt, Fig(1));
    Tile_SetNewPage(&np, 1);
    TILE_REF nc = Tile(rpt, Fig(1, 2000));
    Tile_SetNewColumn(&nc, 1);
    Fig(1, 2000, true);
    Fig(1);
    const int pages = Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const int count = Doc(rpt)->body->count;
    std::vector<FIG_LAYOUT> whole;
    for (int n = 1; n <= count; ++n)
        whole.push_back(L(n));
    EXPECT_EQ(whole[2].startPage, 2);
    EXPECT_EQ(whole[3].startY, 1440) << "column 2's top on page 2";
    EXPECT_EQ(whole[3].flags & 7, 2u);
    EXPECT_GT(whole[4].endPage, whole[4].startPage);
    EXPECT_EQ(whole[6].startPage, pages);
    for (int from = 1; from <= count; ++from) {
        TILE_REF t = Tile(rpt, from);
        Tile_SetUpdFlags(&t, 4, 0);
        EXPECT_EQ(Rpt_Paginate(Doc(rpt)->body, &painter, from, rpt, 0, nullptr), pages) << from;
        for (int n = 1; n <= count; ++n) {
            const FIG_LAYOUT& l = L(n);
            const FIG_LAYOUT& w = whole[size_t(n - 1)];
            EXPECT_EQ(l.startPage, w.startPage) << from << "/" << n;
            EXPECT_EQ(l.startX, w.startX) << from << "/" << n;
            EXPECT_EQ(l.startY, w.startY) << from << "/" << n;
            EXPECT_EQ(l.endPage, w.endPage) << from << "/" << n;
            EXPECT_EQ(l.endBottom, w.endBottom) << from << "/" << n;
            EXPECT_EQ(l.flags & 0x7FF, w.flags & 0x7FF) << from << "/" << n;
        }
    }
}

TEST_F(RptFlowTest, AWidthNeverFallsBelow120Twips) {
    Fig(1, 9300);
    // An in-line graphic takes the width it is given.
    TILE_REF box = Graphic(0);
    box.graphic->flags = uint16_t((box.graphic->flags & ~7u) | GFX_BOX);
    box.graphic->height = 700;
    Tile_SetBeside(&box, 1);
    const int b = Doc(rpt)->body->count;
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(L(b).width, 120);
    EXPECT_EQ(L(b).startX, 1440 + 9300);
}

TEST_F(RptFlowTest, SpaceAboveMovesTheEndOfAFigureThatIsNotSplit) {
    const int a = Fig(1);
    const int b = Fig(20);
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    TILE_REF ta = Tile(rpt, a), tb = Tile(rpt, b);
    // The end without the space above the layout left.
    const int endA = L(a).endBottom - L(a).indentTop, endB = L(b).endBottom;
    ASSERT_NE(L(b).flags & 0x40u, 0u) << "b is split";
    EXPECT_EQ(L(a).indentTop, 20) << "automatic at the top of a page";
    EXPECT_EQ(L(b).indentTop, 360) << "automatic below another figure";
    Fig_TileApplySpaceAbove(&ta);
    EXPECT_EQ(L(a).indentTop, 20) << "as the layout left it";
    EXPECT_EQ(L(a).endBottom, endA + 20);
    Tile_SetDownFromTop(&ta, 300);
    Fig_TileApplySpaceAbove(&ta);
    EXPECT_EQ(L(a).indentTop, 300);
    EXPECT_EQ(L(a).endBottom, endA + 300);
    Tile_SetDownFromTop(&tb, 300);
    Fig_TileApplySpaceAbove(&tb);
    EXPECT_EQ(L(b).indentTop, 300);
    EXPECT_EQ(L(b).endBottom, endB) << "a split figure ends at its own place";
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    TILE_REF q;
    Tile_NewRef(&q, TILE_KIND_QST, 1, nullptr, nullptr);
    Fig_TileApplySpaceAbove(&q);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();
    Tile_ClearRef(&q, 1);
}

TEST_F(RptFlowTest, InlineGraphicsTakeTheirRealSizes) {
    Box(700);
    Box(1300);
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    TILE_REF r1 = Tile(rpt, 1);
    POINT size{};
    Tile_SetUpdFlags(&r1, 4, 0);
    Tile_CalcGraphicSize(&r1, &painter, 9360, &size, rpt);
    Tile_SetUpdFlags(&r1, 0, 0);
    ASSERT_GT(size.y, 0);
    EXPECT_EQ(L(1).endBottom, 1440 + size.y);
    EXPECT_EQ(L(2).startY, L(1).endBottom);
    EXPECT_GT(L(2).endBottom - L(2).startY, size.y) << "the second box is the taller";
}

TEST_F(RptFlowTest, AQuestionEditSuspendsTheReportUntilTheSave) {
    Install();
    LoadForms(std::vector<TallyForm>(2));
    Fig(1);
    Fig(1);
    Mark(1);
    Mark(2);
    Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
    Proj_SetChanged(PROJ_CHG_STRUCT);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_FALSE(LaidOut(1));
    EXPECT_FALSE(LaidOut(2));
    EXPECT_NE(Doc(rpt)->viewFlags & 0x40, 0);
    // The save: every figure tabulated and flowed.
    Proj_ClearChanged();
    Rpt_ResumeAll(Docs());
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(LaidOut(1));
    EXPECT_TRUE(LaidOut(2));
    EXPECT_EQ(L(2).startY, L(1).endBottom);
    EXPECT_EQ(L(2).stepKey, 0);
    EXPECT_TRUE(Rpt_ListIsTabulated(Doc(rpt)->body));
    EXPECT_EQ(Pending(), 0);
}

// Settings just applied (no step shown yet): the driver lays out the first
// step, which the report then shows; nothing is left to lay out.
TEST_F(RptFlowTest, AReportWithStepsLaysOutItsFirstStep) {
    Install();
    LoadForms(std::vector<TallyForm>(4));
    REPORT_ON* r = ReportOn();
    r->filter = int16_t(AddSel("Q6 = 1"));
    r->curStep = -1;
    Fig(1);
    Fig(1);
    Mark(1);
    Mark(2);
    Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
    Proj_ClearChanged();
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(LaidOut(1));
    EXPECT_TRUE(LaidOut(2));
    EXPECT_EQ(L(1).stepKey, 1);
    EXPECT_EQ(r->curStep, 1);
    EXPECT_EQ(Pending(), 0);
    DOC_BITSET bits{};
    EXPECT_FALSE(Fmt_MarkDocsToFormat(Docs(), &bits, 0, 0));
    EXPECT_TRUE(Rpt_ListIsTabulated(Doc(rpt)->body));
}

TEST_F(RptFlowTest, AShownStepLeavesNothingOfItsProjectWithTheNext) {
    Install();
    LoadForms(std::vector<TallyForm>(4));
    REPORT_ON* r = ReportOn();
    r->flags = RPTON_REPEAT_QST;
    r->question = 6;
    Fig(1);
    Proj_ClearChanged();
    ASSERT_TRUE(Fmt_ShowReportStep(Doc(rpt), 1));
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const DOCUMENT* shown = Doc(rpt);
    ASSERT_NE(Doc_VarContext(shown)->rptOnLabels[0], nullptr) << "All Forms";
    // File New: the labels go with their project (a document of the new one
    // may take the old one's address).
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
    for (const char* label : Doc_VarContext(shown)->rptOnLabels)
        EXPECT_EQ(label, nullptr);
    // The new project's report is laid out with a context of its own.
    Clear(rpt);
    Doc(rpt)->rpt->flags &= ~uint32_t(0xF0);
    Doc(rpt)->viewWnd = &viewStandIn;
    Fmt_FormatDocs(Docs(), nullptr, 3, rpt);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    for (const char* label : Doc_VarContext(Doc(rpt))->rptOnLabels)
        EXPECT_EQ(label, nullptr);
}

TEST_F(RptFlowTest, AReportOnProblemReachesTheDocument) {
    Install();
    LoadForms(std::vector<TallyForm>(2));
    REPORT_ON* r = ReportOn();
    r->flags = RPTON_REPEAT_QST;
    r->question = 99; // no such question
    Fig(1);
    Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
    Proj_ClearChanged();
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(RptOn_OfDocument(Doc(rpt))->problem, 37);
}

} // namespace

TEST_F(RptFlowTest, DragLimitsOfAFigureAreMeasuredAndTheFigureIsRestored) {
    const int a = Fig(1);
    const int b = Fig(2);
    // As the driver does, the figures hold the report's step first.
    Rpt_MarkUntabulated(Doc(rpt)->body, Doc(rpt));
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const FIG_LAYOUT before = L(a);
    TILE_REF t = Tile(rpt, a);
    int32_t first = 0, second = 0;
    Tile_GetDragLimits(&t, &painter, rpt, 0, &first, &second);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    // Laid out at the narrowest width, the table widens to what its
    // columns need.
    EXPECT_GT(first, 120);
    EXPECT_LT(first, before.width);
    EXPECT_EQ(second, 12240 - 1440) << "the column's right edge";
    Tile_GetDragLimits(&t, &painter, rpt, 1, &first, &second);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(before.indentTop, 20) << "automatic at the top of a page";
    EXPECT_EQ(second, before.endBottom) << "with automatic space it ends where the flow ended it";
    EXPECT_EQ(first, before.endBottom - before.indentTop) << "with no space above";
    // The figure is as it was, its layout included, with its space above
    // applied again: the flow's.
    TILE_REF r = Tile(rpt, a);
    ASSERT_NE(r.rhead->layouts, nullptr);
    EXPECT_EQ(Tile_GetWidth(&r), TILE_AUTO);
    EXPECT_EQ(Tile_GetDownFromTop(&r), TILE_AUTO);
    EXPECT_EQ(L(a).width, before.width);
    EXPECT_EQ(L(a).indentTop, before.indentTop);
    EXPECT_EQ(L(a).endBottom, before.endBottom);

    // Below another figure the automatic space is larger; measured either
    // way the figure keeps its place.
    auto place = [&](int n) {
        const FIG_LAYOUT& l = L(n);
        return std::vector<int32_t>{l.startPage, l.startX,    l.startY,  l.width,
                                    l.indentTop, l.endBottom, l.endPage, int32_t(l.flags)};
    };
    const std::vector<int32_t> placed = place(b);
    EXPECT_EQ(L(b).indentTop, 360);
    for (const int vertical : {0, 1}) {
        TILE_REF tb = Tile(rpt, b);
        Tile_GetDragLimits(&tb, &painter, rpt, vertical, &first, &second);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        EXPECT_EQ(place(b), placed) << "vertical " << vertical;
        if (vertical) EXPECT_EQ(second, L(b).endBottom);
    }
}
