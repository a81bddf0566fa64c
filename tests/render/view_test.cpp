// The document view on the offscreen platform: what a view window shows of a
// formatted questionnaire, scrolling by keys and the wheel, the notices, the
// in-place editor and the registry of open views (the context menus and the
// special-tile question, which go by the edit layer's hit test, are tested
// with the view's mouse input in the editing tests).
#include "tests/render_paint/paint_fixture.h"
#include "tests/support/picture_compare.h"

#include <filesystem>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/ui_system.h"
#include "app/textpal.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "app/view_registry.h"
#include "app/zqview.h"
#include "render/view_zoom.h"
#include "tiles/tile_access.h"
#include "tiles/tile_select.h"
#include "util/wins.h"

namespace {

class ViewTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        View_ResetRegistry();
        DOC_FORMAT_HOOKS fh = DocFmt_Hooks();
        fh.updateOrigin = View_UpdateOrigin;
        fh.pageRectToView = View_PageRectToScroll;
        fh.invalidateView = [](DOCUMENT* d, int, const DOC_VIEW_RECT*) {
            if (d && d->viewWnd) static_cast<pui::Wnd*>(d->viewWnd)->Invalidate();
        };
        DocFmt_SetHooks(&fh);
        View_InstallScrollHooks();
        const TILE_VIEW_HOOKS v = {View_InvalidateTileRect};
        Tile_SetViewHooks(&v);
        CZQView::WheelRest() = 0;
    }
    void TearDown() override {
        Tile_SetViewHooks(nullptr);
        views.clear();
        View_ResetRegistry();
        PaintTest::TearDown();
    }

public:
    CZQView& Open(int doc, int w = 700, int h = 500) {
        views.push_back(std::make_unique<CZQView>());
        CZQView& v = *views.back();
        v.Create(nullptr);
        v.Move(pui::Rect{0, 0, w, h});
        v.Show();
        v.OnInitialUpdate(doc);
        return v;
    }
    static PAGE_PICTURE ToPicture(const pui::Image& img, const pui::Rect& r) {
        PAGE_PICTURE p;
        p.width = r.Width();
        p.height = r.Height();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                p.pixels.push_back(img.argb[size_t(y) * size_t(img.width) + size_t(x)] & 0xFFFFFF);
        return p;
    }
    std::vector<std::unique_ptr<CZQView>> views;
};

TEST_F(ViewTest, WindowShowsThePagePainterPicture) {
    const int n = SampleDoc();
    Format(n);
    ASSERT_FALSE(Pending(n));
    DOCUMENT* d = Doc(n);
    // Without a selection or handles: their marks are the view's, not the
    // page's.
    Tile_ClearSel(d->body, n);
    for (int t = 1; t <= d->body->count; ++t) {
        TILE_REF r;
        Tile_GetRef(d->body, &r, t, nullptr);
        Tile_ClearGripBits(&r, 3);
    }
    CZQView& v = Open(n, 900, 700);
    d->zoom = 2;
    View_ApplyZoom(d, 2);
    ASSERT_EQ(Util_PendingErr(), 0);
    const pui::Image shot = v.Grab();
    ASSERT_FALSE(shot.Empty());
    if (const char* dir = std::getenv("ZQ_VIEW_SHOT_DIR"))
        Page_WritePng(ToPicture(shot, v.ViewClientRect()), std::string(dir) + "/view.png");
    // Page 1 where the arrangement puts it, against the painter's own bitmap
    // of the page at the view's resolution.
    TILE_RECT r{};
    Doc_PageRectToView(d, &r, 1, 0, 0, d->paperWidth, d->paperHeight);
    const pui::Rect client = v.ViewClientRect();
    const pui::Rect page{std::max(0, r.left), std::max(0, r.top), std::min(client.right, r.right),
                         std::min(client.bottom, r.bottom)};
    ASSERT_GT(page.Width(), 100);
    ASSERT_GT(page.Height(), 100);
    PAGE_PICTURE want;
    ASSERT_EQ(Page_Shot(d, 1, 1440 / std::max<int>(d->xDiv, 1), 0, &want), 0);
    PAGE_PICTURE cut;
    cut.width = page.Width();
    cut.height = page.Height();
    for (int y = page.top - r.top; y < page.bottom - r.top; ++y)
        for (int x = page.left - r.left; x < page.right - r.left; ++x)
            cut.pixels.push_back(y < want.height && x < want.width
                                     ? want.pixels[size_t(y) * size_t(want.width) + size_t(x)]
                                     : 0xFFFFFFu);
    const std::string kept = std::filesystem::temp_directory_path() / "zq-view-page1.png";
    ASSERT_TRUE(Page_WritePng(cut, kept));
    EXPECT_TRUE(ComparePictureAt(ToPicture(shot, page), kept, PICTURE_TOLERANCE{0.02, 64}));

    // A narrower window arranges the page anew.
    const int before = d->viewRect[2];
    v.Move(pui::Rect{0, 0, 500, 700});
    EXPECT_LT(d->viewRect[2], before);
    EXPECT_EQ(d->viewRect[2], v.ViewClientRect().right);
}

TEST_F(ViewTest, PageDownAndTheWheelScroll) {
    const int n = SampleDoc();
    Format(n);
    DOCUMENT* d = Doc(n);
    CZQView& v = Open(n, 600, 300);
    View_ApplyZoom(d, 2);
    ASSERT_GT(d->scrollMax[1] - d->scrollMin[1], 10);
    const int top = d->yScroll;
    v.UserKey(pui::kKeyPageDown);
    EXPECT_EQ(d->yScroll, top + d->scrollPageStep[1]);
    EXPECT_EQ(v.GetScrollPos(1), d->yScroll - d->scrollMin[1]);
    const int paged = d->yScroll;
    // Two halves of a notch make one notch up, the desktop's lines (three
    // unless set otherwise); two notches back, twice as many down.
    const int lines = pui::WheelScrollLines();
    EXPECT_EQ(lines, 3);
    v.UserWheel(60);
    EXPECT_EQ(d->yScroll, paged);
    v.UserWheel(60);
    EXPECT_EQ(d->yScroll, paged - lines);
    v.UserWheel(-240);
    EXPECT_EQ(d->yScroll, paged + lines);
    v.UserKey(pui::kKeyHome);
    EXPECT_EQ(d->yScroll, d->scrollMin[1]);
}

TEST_F(ViewTest, NoticesOfReportsAndAnswerEntry) {
    struct {
        int code;
        const char *first, *second;
    } const cases[] = {
        {0, "Report will update", "after next file save"},
        {57, "Cannot display Report On because:",
         "Question group empty or items/scales/rescales do not match"},
        {5, "Cannot display Report On because:", "Err 5"},
    };
    // The problem texts are the program's string table.
    App_InstallWinsSystem();
    for (const auto& c : cases) {
        std::string a, b;
        View_NoticeLines(c.code, &a, &b);
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(b, c.second);
    }
    Wins_SetSystem(nullptr);
    // While answer entry is open a questionnaire view shows the grey notice.
    const int n = SampleDoc();
    Format(n);
    CZQView& v = Open(n, 400, 300);
    int session = 0;
    *App_GetAnsEntryPtr() = &session;
    const pui::Image img = v.Grab();
    *App_GetAnsEntryPtr() = nullptr;
    ASSERT_FALSE(img.Empty());
    EXPECT_EQ(img.argb[size_t(5) * size_t(img.width) + 5] & 0xFFFFFF, 0xC0C0C0u);
}

TEST_F(ViewTest, InPlaceEditorCommitsWithoutTheLineBreak) {
    const int n = PaperDoc();
    TILE_REF t = Question(n, RatingScale(1, 5), "How satisfied are you?");
    const int q = Tile_GetQstNum(&t);
    Format(n);
    DOCUMENT* d = Doc(n);
    d->viewMode = VIEW_MODE_TILES;
    CZQView& v = Open(n, 700, 500);
    Tile_ClearSel(d->body, n);
    Tile_Select(d->body, d->body->count, 0, n);
    ASSERT_TRUE(v.CanEditText());
    v.EditText();
    pui::RichCtl* e = v.RichChild();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Id(), CZQView::kEditId);
    // As the user: the text replaced, then Enter.
    e->SetSel(0, -1);
    e->ReplaceSel("How happy are you?");
    e->PressKey(pui::kKeyEnter);
    v.DeliverPosted();
    EXPECT_EQ(v.RichChild(), nullptr);
    QST_RCD* rcd = Qst_Get(Qst_ProjectStore(), q);
    ASSERT_NE(rcd, nullptr);
    EXPECT_STREQ(Lang_GetText(rcd->text, d->language, 0), "How happy are you?");
    // A text that holds a line break stays out of the in-place editor.
    Qst_SetText(rcd, "Two\rlines", d->language);
    EXPECT_FALSE(v.CanEditText());
}

TEST_F(ViewTest, RegistryHoldsAThousandViewsAndReconciles) {
    const int n = PaperDoc();
    VIEW_REGISTRY* r = View_GetRegistry();
    std::vector<std::unique_ptr<CZQView>> many(VIEW_REGISTRY_MAX + 1);
    std::vector<DOCUMENT> docs(VIEW_REGISTRY_MAX + 1);
    for (int i = 0; i < VIEW_REGISTRY_MAX; ++i) {
        many[size_t(i)] = std::make_unique<CZQView>();
        docs[size_t(i)] = DOCUMENT{};
        ASSERT_EQ(View_Register(r, many[size_t(i)].get(), &docs[size_t(i)]), 0);
        EXPECT_EQ(docs[size_t(i)].serial, i + 1);
    }
    many.back() = std::make_unique<CZQView>();
    docs.back() = DOCUMENT{};
    EXPECT_EQ(View_Register(r, many.back().get(), &docs.back()), 0xD011);
    Clear();
    for (int i = 0; i < VIEW_REGISTRY_MAX; ++i)
        ASSERT_EQ(View_Unregister(r, many[size_t(i)].get()), 0);
    EXPECT_EQ(r->count, 0);

    // A deleted document's frame gets WM_CLOSE; the serial goes with it.
    struct FRAME : pui::DocViewWnd {
        std::vector<uint32_t> got;
        intptr_t OnMessage(uint32_t m, uintptr_t w, intptr_t l) override {
            got.push_back(m);
            return DocViewWnd::OnMessage(m, w, l);
        }
    } frame;
    frame.Create(nullptr);
    auto view = std::make_unique<CZQView>();
    view->Create(&frame);
    view->OnInitialUpdate(n);
    DOCUMENT* d = Doc(n);
    ASSERT_NE(d->serial, 0);
    int index = 0;
    EXPECT_EQ(View_GetDoc(r, view.get(), 0, nullptr), n);
    d->serial = 0; // the document is gone from the list
    EXPECT_TRUE(View_ReconcileRegistry(r));
    EXPECT_EQ(r->count, 0);
    frame.DeliverPosted();
    EXPECT_EQ(frame.got, std::vector<uint32_t>{VIEW_MSG_CLOSE});
    EXPECT_EQ(View_GetDoc(r, view.get(), 1, nullptr), 0);
    (void)index;
}

} // namespace
