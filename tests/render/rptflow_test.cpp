// The report flow: figures running over columns and pages, rows that move
// on whole, rows laid out again whole, the narrowest width, report in-line
// graphics at their real sizes; and the driver's report steps: suspension
// until the save, report-on steps and their problem code, and what a shown
// step leaves when the project closes.
#include <map>
#include <vector>

#include "project/docformat.h"
#include "project/projchange.h"
#include "render/fig_tilelayout.h"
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
#include "tests/support/docfmt_recorder.h"

namespace {

// What the figure layout stand-in makes of a figure: its height, and
// whether it splits over columns and pages when it does not fit.
struct FAKE_FIG {
    int height = 1000;
    bool splits = false;
};
std::map<int, FAKE_FIG> gFakes;
std::map<int, int> gCalls;

int FakeLayout(FIGURE*, PRINTPAINT*, int n, int owner, int, int* moved) {
    DOCUMENT* d = rutil::Doc(owner);
    TILE_REF t;
    Tile_GetRef(d->body, &t, n, nullptr);
    FIG_LAYOUT* l = t.rhead->layouts;
    ++gCalls[n];
    const FAKE_FIG f = gFakes[n];
    if (t.rhead->width != TILE_AUTO) l->width = t.rhead->width;
    const int32_t top = d->margin[2], limit = int32_t(d->paperHeight) - d->margin[3];
    if (l->startY + f.height <= limit) {
        l->endBottom = l->startY + f.height;
    } else if (f.splits) {
        int32_t left = f.height - (limit - l->startY);
        int page = l->startPage, col = int(l->flags & 7);
        const int cols = Fmt_SectionColumns(d, t.rhead->section);
        for (;;) {
            if (++col > cols) ++page, col = 1;
            if (left <= limit - top) break;
            left -= limit - top;
        }
        l->endPage = int16_t(page);
        l->endBottom = top + left;
        l->flags = (l->flags & ~0x38u) | (uint32_t(col) << 3) | 0x40u;
    } else if (l->startY > top) {
        *moved = 1;
        return 0;
    } else {
        l->endBottom = limit;
    }
    t.rhead->flags &= ~7u;
    return 0;
}

class RptFlowTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        gFakes.clear();
        gCalls.clear();
        Gfx_InstallHooks();
        FMT_FIGURE_HOOKS h{FakeLayout};
        Fmt_SetFigureHooks(&h);
        mu.m_HdcTrack.Get(nullptr, &screen);
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
        DOCUMENT* d = Doc(rpt);
        d->paperWidth = 12240;
        d->paperHeight = 15840;
        for (int16_t& m : d->margin)
            m = 1440;
    }
    void TearDown() override {
        painter.EndJob();
        mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        Fmt_SetFigureHooks(nullptr);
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
    // A figure tile at the end of the report of a height and width.
    int Fig(int height, bool splits = false, int width = TILE_AUTO, bool beside = false) {
        TILE_REF t = Append(rpt, TILE_KIND_FIG_TEXT);
        Tile_SetWidth(&t, width);
        if (beside) Tile_SetBeside(&t, 1);
        const int n = Doc(rpt)->body->count;
        gFakes[n] = FAKE_FIG{height, splits};
        return n;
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
    const FIG_LAYOUT& L(int n) { return *Tile(rpt, n).rhead->layouts; }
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

TEST_F(RptFlowTest, AFigureRunsOverColumnsAndPagesAndTheNextStartsWhereItEnded) {
    Columns(2);
    const int a = Fig(30000, true);
    TILE_REF first = Tile(rpt, a);
    Tile_SetNewSection(&first, 1);
    Tile_SetSectionNum(&first, 1);
    const int b = Fig(1000);
    // 12960 twips a column: column 1 and 2 of page 1, then 4080 on page 2.
    EXPECT_EQ(Flow(), 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(L(a).startPage, 1);
    EXPECT_EQ(L(a).endPage, 2);
    EXPECT_EQ(EndCol(L(a)), 1);
    EXPECT_EQ(L(a).endBottom, 1440 + 4080);
    EXPECT_EQ(L(b).startPage, 2);
    EXPECT_EQ(L(b).startY, 1440 + 4080);
    EXPECT_EQ(L(b).startX, 1440);
    EXPECT_EQ(L(b).width, 4500) << "the column's width";
    EXPECT_EQ(Pending(), 0);
}

TEST_F(RptFlowTest, ARowThatMustMoveOnMovesWholeAndIsLaidOutAgainWhole) {
    const int a = Fig(12000);
    const int b = Fig(500, false, 3000);
    const int c = Fig(2000, false, 3000, true);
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
    gCalls.clear();
    TILE_REF t = Tile(rpt, c);
    Tile_SetUpdFlags(&t, 4, 0);
    EXPECT_EQ(Rpt_Paginate(Doc(rpt)->body, &painter, 0, rpt, 0, nullptr), 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    // (It starts where figure a ended, and moves on again.)
    EXPECT_EQ(gCalls[a], 0);
    EXPECT_EQ(gCalls[b], 2);
    EXPECT_EQ(gCalls[c], 2);
    EXPECT_EQ(L(b).startPage, 2);
    EXPECT_EQ(L(c).startPage, 2);
}

TEST_F(RptFlowTest, AFlowFromAnyFigureEndsAsTheWholeFlow) {
    Columns(2);
    Fig(2000);
    const int a = Fig(3000); // the section starts below the first figure
    TILE_REF first = Tile(rpt, a);
    Tile_SetNewSection(&first, 1);
    Tile_SetSectionNum(&first, 1);
    Fig(12000); // moves on to column 2, then to page 2
    TILE_REF col = Tile(rpt, Fig(1000));
    Tile_SetNewColumn(&col, 1);
    Fig(20000, true); // runs on to page 3
    TILE_REF np = Tile(rpt, Fig(1000));
    Tile_SetNewPage(&np, 1);
    TILE_REF nc = Tile(rpt, Fig(500, false, 2000));
    Tile_SetNewColumn(&nc, 1);
    Fig(800, false, 2000, true);
    Fig(700);
    const int pages = Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const int count = Doc(rpt)->body->count;
    std::vector<FIG_LAYOUT> whole;
    for (int n = 1; n <= count; ++n)
        whole.push_back(L(n));
    EXPECT_EQ(whole[2].startPage, 2);
    EXPECT_EQ(whole[3].startY, 1440) << "column 2's top on page 2";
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
    Fig(1000, false, 9300);
    const int b = Fig(1000, false, TILE_AUTO, true);
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(L(b).width, 120);
    EXPECT_EQ(L(b).startX, 1440 + 9300);
}

TEST_F(RptFlowTest, SpaceAboveMovesTheEndOfAFigureThatIsNotSplit) {
    const int a = Fig(1000);
    const int b = Fig(30000, true);
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    TILE_REF ta = Tile(rpt, a), tb = Tile(rpt, b);
    const int endA = L(a).endBottom, endB = L(b).endBottom;
    Fig_TileApplySpaceAbove(&ta, Doc(rpt));
    EXPECT_EQ(L(a).indentTop, 0) << "automatic at the top of a page";
    EXPECT_EQ(L(a).endBottom, endA);
    Tile_SetDownFromTop(&ta, 300);
    Fig_TileApplySpaceAbove(&ta, Doc(rpt));
    EXPECT_EQ(L(a).indentTop, 300);
    EXPECT_EQ(L(a).endBottom, endA + 300);
    Fig_TileApplySpaceAbove(&tb, Doc(rpt));
    EXPECT_EQ(L(b).indentTop, 120);
    EXPECT_EQ(L(b).endBottom, endB) << "a split figure ends at its own place";
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    TILE_REF q;
    Tile_NewRef(&q, TILE_KIND_QST, 1, nullptr, nullptr);
    Fig_TileApplySpaceAbove(&q, Doc(rpt));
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
    Fig(1000);
    Fig(1000);
    Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
    Proj_SetChanged(PROJ_CHG_STRUCT);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_NE(Doc(rpt)->viewFlags & 0x40, 0);
    // The save: every figure tabulated and flowed.
    Proj_ClearChanged();
    Rpt_ResumeAll(Docs());
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(gCalls[1], 1);
    EXPECT_EQ(gCalls[2], 1);
    EXPECT_EQ(L(2).startY, 1440 + 1000);
    EXPECT_EQ(L(2).stepKey, 0);
    EXPECT_TRUE(Rpt_ListIsTabulated(Doc(rpt)->body));
    EXPECT_EQ(Pending(), 0);
}

TEST_F(RptFlowTest, AReportWithStepsWaitsForAStepToBeShown) {
    Install();
    LoadForms(std::vector<TallyForm>(4));
    REPORT_ON* r = ReportOn();
    r->filter = int16_t(AddSel("Q6 = 1"));
    Fig(1000);
    Fig(1000);
    Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
    Proj_ClearChanged();
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(gCalls.empty()) << "no pages of figures from the driver";
    EXPECT_EQ(Pending(), 0);
    EXPECT_LT(r->curStep, 1) << "still no step shown";
    // Nothing to do until a step is shown.
    DOC_BITSET bits{};
    EXPECT_FALSE(Fmt_MarkDocsToFormat(Docs(), &bits, 0, 0));

    ASSERT_TRUE(Fmt_ShowReportStep(Doc(rpt), 1));
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(gCalls[1], 1);
    EXPECT_EQ(gCalls[2], 1);
    EXPECT_EQ(L(1).stepKey, 1);
    EXPECT_EQ(r->curStep, 1);
}

TEST_F(RptFlowTest, AShownStepLeavesNothingOfItsProjectWithTheNext) {
    Install();
    LoadForms(std::vector<TallyForm>(4));
    REPORT_ON* r = ReportOn();
    r->flags = RPTON_REPEAT_QST;
    r->question = 6;
    Fig(1000);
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
    Fig(1000);
    Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
    Proj_ClearChanged();
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(RptOn_OfDocument(Doc(rpt))->problem, 37);
}

} // namespace

TEST_F(RptFlowTest, DragLimitsOfAFigureAreMeasuredAndTheFigureIsRestored) {
    const int a = Fig(1000);
    Fig(2000);
    // As the driver does, the figures hold the report's step first.
    Rpt_MarkUntabulated(Doc(rpt)->body, Doc(rpt));
    Flow();
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const FIG_LAYOUT before = L(a);
    TILE_REF t = Tile(rpt, a);
    int32_t first = 0, second = 0;
    Tile_GetDragLimits(&t, &painter, rpt, 0, &first, &second);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(first, 120) << "laid out at the narrowest width";
    EXPECT_EQ(second, 12240 - 1440) << "the column's right edge";
    Tile_GetDragLimits(&t, &painter, rpt, 1, &first, &second);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_EQ(second, 1440 + 1000) << "at the top of its page the automatic space is 0";
    EXPECT_EQ(first, 1440 + 1000);
    // The figure is as it was, its layout included.
    TILE_REF r = Tile(rpt, a);
    ASSERT_NE(r.rhead->layouts, nullptr);
    EXPECT_EQ(Tile_GetWidth(&r), TILE_AUTO);
    EXPECT_EQ(Tile_GetDownFromTop(&r), TILE_AUTO);
    EXPECT_EQ(L(a).width, before.width);
    EXPECT_EQ(L(a).endBottom, before.endBottom);
}
