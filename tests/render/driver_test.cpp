// The formatting driver: which documents a run lays out, the update
// brackets, minimised views, the repeated pass of paged surveys, screen
// records whose printed pages are still to compute, report suspension and a
// failure in one document.
#include "render_fixture.h"

#include <memory>

#include "app/childfrm.h"
#include "platform/ui/frame.h"
#include "platform/ui/resources.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/kiosk.h"
#include "project/websettings.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "render/view_zoom.h"
#include "tiles/tile_select.h"
#include "tests/support/quiet_frame.h"

namespace {

class DriverTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        PROJ_HOOKS h{};
        QuietFrame_Fill(&h);
        Fmt_FillProjHooks(&h);
        Proj_SetHooks(&h);
        Proj_ClearChanged();
        // The tile frames of a shown document are invalidated in its view.
        const TILE_VIEW_HOOKS v = {View_InvalidateTileRect};
        Tile_SetViewHooks(&v);
    }
    void TearDown() override {
        for (int n = 1; n <= Docs()->count; ++n) {
            Doc(n)->viewWnd = nullptr;
            Doc(n)->frame = nullptr;
        }
        frame_.reset();
        Tile_SetViewHooks(nullptr);
        RenderTest::TearDown();
    }
    // The document shows in a (stand-in) view window.
    void Shown(int doc) { Doc(doc)->viewWnd = &viewStandIn_; }
    bool Pending(int doc) {
        return TileList_NeedsLayout(Doc(doc)->body) || TileList_NeedsLayout(Doc(doc)->pageGraphics);
    }
    // A paper questionnaire with two boxes, laid out, shown in a view.
    int LaidOutDoc() {
        const int d = PaperDoc();
        Box(d, 1000);
        Box(d, 1000);
        Shown(d);
        Fmt_FormatDocs(Docs(), nullptr, 0, 0);
        EXPECT_FALSE(Pending(d));
        return d;
    }
    void Edit(int doc) { Tile_MarkUpdFrom(Doc(doc)->body, 1, 4, doc); }
    // A report's page graphic with pending work.
    int PendingReport() {
        int r = 0;
        Proj_NextDoc(Docs(), &r, DOC_RPT);
        TILE_REF* g = New(TILE_KIND_PAGE_GRAPHIC);
        TILE_LIST* pg = Doc(r)->pageGraphics;
        EXPECT_GT(Tile_Insert(pg, g, pg->count + 1, 1, nullptr, r, 1, 0), 0);
        Tile_MarkUpdFrom(pg, 1, 4, r);
        Shown(r);
        return r;
    }
    // A child frame of a main frame for the document's view.
    pui::ChildFrame* Frame(int doc) {
        if (!frame_) {
            frame_ = std::make_unique<pui::FrameWnd>();
            EXPECT_TRUE(frame_->Create(200, "Zentriq"));
        }
        auto* c = frame_->AddChild(std::make_unique<CChildFrame>(doc, 203));
        Doc(doc)->frame = c;
        return c;
    }

    int viewStandIn_ = 0;
    std::unique_ptr<pui::FrameWnd> frame_;
};

TEST_F(DriverTest, AnOpenUpdateWaitsForItsEnd) {
    const int d = LaidOutDoc();
    const int level = Proj_BeginUpdate(Docs());
    Edit(d);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_TRUE(Pending(d)) << "nothing is laid out while the update is open";
    Proj_EndUpdate(Docs(), level, nullptr, 0);
    EXPECT_FALSE(Pending(d));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(DriverTest, ModesChooseTheirDocuments) {
    const int d = LaidOutDoc();
    const int r = PendingReport();
    Fmt_FormatDocs(Docs(), nullptr, 1, 0);
    EXPECT_TRUE(Pending(r)) << "mode 1 lays out no report";
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_FALSE(Pending(r));
    // Mode 3 lays its document out with nothing pending (the text context
    // is made again); mode 2 does not.
    PTCVARCONTEXT* vars = Doc_VarContext(Doc(d));
    vars->fileTime = 0;
    Fmt_FormatDocs(Docs(), nullptr, 2, d);
    EXPECT_EQ(vars->fileTime, 0u);
    Fmt_FormatDocs(Docs(), nullptr, 3, d);
    EXPECT_NE(vars->fileTime, 0u);
    // A questionnaire without a view is laid out in mode 1 only.
    Doc(d)->viewWnd = nullptr;
    Edit(d);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_TRUE(Pending(d));
    Fmt_FormatDocs(Docs(), nullptr, 1, 0);
    EXPECT_FALSE(Pending(d));
    EXPECT_FALSE(Proj_IsChanged(0)) << "laying documents out changes no project";
    Fmt_FormatDocs(Docs(), nullptr, 3, Docs()->count + 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(DriverTest, AMinimisedViewWaitsUntilItIsRestored) {
    const int d = LaidOutDoc();
    pui::ChildFrame* f = Frame(d);
    f->Minimize();
    ASSERT_TRUE(f->IsMinimized());
    Edit(d);
    for (int mode : {0, 2}) {
        Fmt_FormatDocs(Docs(), nullptr, mode, d);
        EXPECT_TRUE(Pending(d)) << "mode " << mode;
    }
    f->Restore();
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_FALSE(Pending(d));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(DriverTest, AQuestionEditSuspendsReportsUntilTheSave) {
    const int r = PendingReport();
    Proj_SetChanged(PROJ_CHG_STRUCT);
    EXPECT_NE(Doc(r)->viewFlags & DOC_VIEW_RPT_SUSPENDED, 0);
    EXPECT_FALSE(Pending(r)) << "its work is dropped";
    Tile_MarkUpdFrom(Doc(r)->pageGraphics, 1, 4, r);
    DOC_BITSET bits{};
    EXPECT_FALSE(Fmt_MarkDocsToFormat(Docs(), &bits, 0, 0) && DocBits_Test(bits, r));
    EXPECT_FALSE(Pending(r));
    // The save clears the change bits and resumes every report.
    Proj_ClearChanged();
    Rpt_ResumeAll(Docs());
    int n = 0;
    while (Proj_NextDoc(Docs(), &n, DOC_RPT)) {
        DOCUMENT* rd = Doc(n);
        EXPECT_EQ(rd->viewFlags & DOC_VIEW_RPT_SUSPENDED, 0) << n;
        for (TILE_LIST* l : {rd->body, rd->pageGraphics})
            for (int t = 1; l && t <= l->count; ++t)
                EXPECT_EQ(Tile_RcdUpdFlags(l->tiles[t - 1].rcd), 4) << n << "/" << t;
    }
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(DriverTest, AFailureLeavesTheLaterDocumentsForTheNextRun) {
    // A paged survey without a page list that may not make one fails (its
    // first tile let the layout make one; that is taken back).
    const int bad = WebQstnr(8);
    Box(bad, 500);
    Doc(bad)->qstnr->web->flagsD &= ~WEB_D_CONVERTED;
    Shown(bad);
    const int d = PaperDoc();
    Box(d, 500);
    Shown(d);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    EXPECT_TRUE(Pending(d));
    EXPECT_EQ(Docs()->state & DOCLIST_STATE_FORMATTING, 0) << "the run ended";
    Doc(bad)->viewWnd = nullptr;
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_FALSE(Pending(d));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(DriverTest, APageListMadeDuringThePassRunsItAgain) {
    // A web questionnaire with nothing to do is laid out in the second pass.
    const int web = WebQstnr(1);
    Shown(web);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    Doc(web)->qstnr->web->flagsA |= 1u << 3;
    ASSERT_FALSE(Fmt_DocNeedsFormat(Doc(web)));
    Doc_VarContext(Doc(web))->fileTime = 0;
    const int paged = WebQstnr(8);
    Doc(paged)->qstnr->web->flagsD |= WEB_D_CONVERTED;
    // A converted survey's tiles keep the pages they had.
    Box(paged, 500).qhead->pos.page = 1;
    Shown(paged);
    ASSERT_EQ(Doc_GetPageList(Doc(paged)), nullptr);
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_NE(Doc_GetPageList(Doc(paged)), nullptr);
    EXPECT_NE(Doc_VarContext(Doc(web))->fileTime, 0u);
    EXPECT_EQ(Docs()->state & DOCLIST_STATE_FORMAT_AGAIN, 0);
}

// The view stand-in: each invalidation asks for one paint, and each paint
// formats first, as the document view does.
int gInvalidations = 0;

TEST_F(DriverTest, ANewScreenRecordWithNothingToLayOutSettlesAfterOnePass) {
    DOC_FORMAT_HOOKS f = DocFmt_Hooks();
    f.invalidateView = [](DOCUMENT*, int, const DOC_VIEW_RECT*) { ++gInvalidations; };
    DocFmt_SetHooks(&f);
    for (const bool kiosk : {true, false}) {
        SCOPED_TRACE(kiosk ? "kiosk" : "web");
        const int d = kiosk ? ScreenQstnr() : WebQstnr(1);
        Box(d, 1000);
        Shown(d);
        Doc(d)->viewFlags |= DOC_VIEW_LIVE;
        Fmt_FormatDocs(Docs(), nullptr, 0, 0);
        ASSERT_FALSE(Fmt_DocNeedsFormat(Doc(d)));
        // A new record for the laid-out document, as the settings' editors
        // and undo give it: no printed pages (nor screens), no tile to lay
        // out.
        if (kiosk) {
            KIOSK_SETTINGS* copy = nullptr;
            ASSERT_EQ(Kiosk_CopySettings(&copy, Doc(d)->qstnr->kiosk), 0);
            ASSERT_EQ(Doc_SetKioskSettings(Doc(d), copy), 0);
        } else {
            WEB_SETTINGS* copy = nullptr;
            ASSERT_EQ(Doc_CopyWebSettings(Doc(d)->qstnr->web, &copy, 0), 0);
            ASSERT_EQ(Doc_SetWebSettings(Doc(d), copy), 0);
        }
        ASSERT_FALSE(Pending(d));
        ASSERT_TRUE(Fmt_DocNeedsFormat(Doc(d)));
        gInvalidations = 1;
        int paints = 0;
        for (; gInvalidations > 0 && paints < 10; ++paints) {
            gInvalidations = 0;
            EXPECT_TRUE(Fmt_EnsureFormatted(Docs(), d));
        }
        EXPECT_EQ(paints, 2) << "one paint lays out, the next has nothing to do";
        EXPECT_FALSE(Fmt_DocNeedsFormat(Doc(d)));
        EXPECT_EQ(Doc_GetPrintPageCount(Doc(d)), 1);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        Doc(d)->viewWnd = nullptr;
    }
}

// An undo, a redo or an open swaps the managers before the views are joined
// to their documents again: a run of the driver then passes the document by,
// yet a paint asked for it lays it out first (the page painter refuses a
// tile list that still waits for its layout).
TEST_F(DriverTest, APaintLaysOutItsDocumentBeforeItsViewIsJoinedAgain) {
    const int d = LaidOutDoc();
    Edit(d);
    Doc(d)->viewWnd = nullptr;
    ASSERT_TRUE(Pending(d));
    EXPECT_TRUE(Fmt_EnsureFormatted(Docs(), d));
    EXPECT_FALSE(Pending(d));
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
}

TEST_F(DriverTest, PrintedPagesWaitForTheLayout) {
    const int d = LaidOutDoc();
    EXPECT_EQ(Doc_GetPrintPageCount(Doc(d)), 1);
    Edit(d);
    EXPECT_EQ(Doc_GetPrintPageCount(Doc(d)), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(DriverTest, ChangedKindsGoToTheTreeAndUndo) {
    Proj_MarkAllChanged(Docs());
    EXPECT_EQ(Docs()->changedKinds, 0xFFFFFu);
    EXPECT_EQ(Docs()->state & DOCLIST_STATE_TREE_STALE, 0);
    struct Case {
        uint32_t kinds;
        int flag;
        bool stale;
    } cases[] = {{4, 1, true}, {4, 0, false}, {0xFFFFF, 1, false}};
    for (const Case& c : cases) {
        Proj_SetKindsChanged(Docs(), c.kinds, c.flag);
        EXPECT_EQ(Docs()->changedKinds, c.kinds & 0xFFFFF);
        EXPECT_EQ((Docs()->state & DOCLIST_STATE_TREE_STALE) != 0, c.stale) << c.kinds;
    }
    // A run with changed kinds clears them.
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_EQ(Docs()->changedKinds, 0u);
}

// The object tree is told once per run that left changed kinds or stale
// marks; a run without the tree's notice says so on the error stack.
TEST_F(DriverTest, ARunThatChangedKindsRefreshesTheTree) {
    struct Case {
        uint32_t kinds;
        int stale;
        int refreshes;
    } cases[] = {{0xFFFFF, 0, 1}, {4, 1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        TreeRefreshes() = 0;
        Proj_SetKindsChanged(Docs(), c.kinds, c.stale);
        Fmt_FormatDocs(Docs(), nullptr, 0, 0);
        EXPECT_EQ(TreeRefreshes(), c.refreshes) << c.kinds;
        EXPECT_EQ(Docs()->changedKinds, 0u);
        EXPECT_EQ(Docs()->state & DOCLIST_STATE_TREE_STALE, 0);
    }
    EXPECT_EQ(TopErr(), 0);
    Fmt_SetTreeHooks(nullptr);
    Proj_MarkAllChanged(Docs());
    Fmt_FormatDocs(Docs(), nullptr, 0, 0);
    EXPECT_EQ(TopErr(), MVERR_NO_OPERATION);
    EXPECT_EQ(Docs()->changedKinds, 0u);
    Clear();
}

} // namespace
