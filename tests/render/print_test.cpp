// Printing from the document view to PDF files through the seam's print
// dialog, read back with poppler's tools; the paper a printer dialog gives a
// document; the preview mode.
#include "tests/render_paint/paint_fixture.h"
#include "tests/support/picture_compare.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/view_print.h"
#include "app/view_registry.h"
#include "app/zqapp.h"
#include "platform/base/codec.h"
#include "platform/ui/testing/script.h"
#include "project/projhist.h"
#include "app/zqview.h"
#include "render/view_zoom.h"

namespace {

namespace fs = std::filesystem;

// Returns what the command wrote to its standard output, or an empty string if it could not be
// started. The exit status is dropped, so callers must judge by the text.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class PrintTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        View_ResetRegistry();
        View_InstallScrollHooks();
        // The installed hooks are copied and two of them replaced, so the others from the base
        // fixture stay in force.
        DOC_FORMAT_HOOKS fh = DocFmt_Hooks();
        fh.updateOrigin = View_UpdateOrigin;
        fh.pageRectToView = View_PageRectToScroll;
        DocFmt_SetHooks(&fh);
        // The process number keeps test processes that run side by side out of each other's files.
        dir = fs::temp_directory_path() / ("zq-print-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        app = std::make_unique<CZQApp>();
    }
    void TearDown() override {
        // Taken down in the reverse order of use: the view goes before the application object, and
        // both before the base fixture.
        view.reset();
        app.reset();
        View_ResetRegistry();
        fs::remove_all(dir);
        PaintTest::TearDown();
    }

public:
    // The sample questionnaire run on to four pages.
    int FourPages() {
        const int n = SampleDoc();
        // Two boxes of 10000 twips cannot share a page 15840 high, so each of the three opens a
        // new page after the sample's first.
        for (int i = 0; i < 3; ++i)
            Box(n, 10000);
        Format(n);
        EXPECT_EQ(Doc(n)->pageCount, 4);
        return n;
    }
    CZQView& Open(int n) {
        view = std::make_unique<CZQView>();
        view->Create(nullptr);
        // The view gets its size before the first update attaches document n to it.
        view->Move(pui::Rect{0, 0, 600, 400});
        view->OnInitialUpdate(n);
        return *view;
    }
    // Prints through File > Print with the dialog's answer.
    void Print(pui::PrintChoice c, bool messageAfter = false) {
        // The answers are queued before the command runs, since the dialogs take them from the
        // script. The script ends with this method, so its requests are copied to shown for the
        // test to read.
        pui::testing::Script s;
        s.Print(c);
        if (messageAfter) s.MsgBox(pui::kIdOk);
        view->OnCommand(CZQView::kCmdPrint);
        shown = s.Shown();
    }
    pui::PrintChoice ToFile(const std::string& name, int from = 0, int to = 0) {
        pui::PrintChoice c;
        c.outputFile = (dir / name).string();
        c.paperCode = 1;
        // Without page numbers the range stays off. A test that wants a range of 0 to 0 has to set
        // the flag itself.
        c.pageRange = from || to;
        c.fromPage = from;
        c.toPage = to;
        return c;
    }
    int PdfPages(const std::string& path) {
        std::istringstream in(Shell("pdfinfo '" + path + "'"));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
        // A file that is missing or unreadable to pdfinfo yields no such line and so gives -1,
        // never a count.
        return -1;
    }
    std::string PdfSize(const std::string& path) {
        std::istringstream in(Shell("pdfinfo '" + path + "'"));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("Page size:", 0) == 0)
                return line.substr(line.find_first_not_of(' ', 10));
        // The search in the loop starts at 10, the length of "Page size:", and skips the padding
        // after it.
        return "";
    }
    // Page p of a PDF file at 96 dpi.
    PAGE_PICTURE PdfPage(const std::string& path, int p) {
        const std::string base = (dir / "ras").string();
        // With -singlefile the output is base.png without a page number, so each call overwrites
        // the picture of the one before.
        Shell("pdftoppm -png -r 96 -f " + std::to_string(p) + " -l " + std::to_string(p) +
              " -singlefile '" + path + "' '" + base + "'");
        PAGE_PICTURE pic;
        Page_ReadPng(base + ".png", &pic);
        return pic;
    }
    // The painter's own picture of page p with the page variables as printed.
    ::testing::AssertionResult SameAsPainter(const PAGE_PICTURE& got, int doc, int page, int shown,
                                             int pages) {
        // The page number and total are set first because a page may print them. In a range job
        // the shown number is the document's, not the position in the file.
        Doc_SetPageVars(Doc(doc), shown, pages);
        PAGE_PICTURE want;
        if (Page_Shot(Doc(doc), page, 96, 0, &want) != 0)
            return ::testing::AssertionFailure() << "no picture";
        const std::string kept = (dir / ("want" + std::to_string(page) + ".png")).string();
        // The comparison reads its reference from a file, so the wanted picture is written out
        // first.
        Page_WritePng(want, kept);
        return ComparePictureAt(got, kept, PICTURE_TOLERANCE{0.01, 96});
    }

    fs::path dir;
    std::unique_ptr<CZQApp> app;
    std::unique_ptr<CZQView> view;
    std::vector<pui::Request> shown;
};

TEST_F(PrintTest, PdfHoldsEveryPageLikeThePainter) {
    const int n = FourPages();
    Open(n);
    // A range of 0 to 0 is every page.
    pui::PrintChoice c = ToFile("all.pdf", 0, 0);
    c.pageRange = true;
    Print(c);
    ASSERT_EQ(Util_PendingErr(), 0);
    ASSERT_TRUE(fs::exists(c.outputFile));
    EXPECT_EQ(PdfPages(c.outputFile), 4);
    // 612 by 792 points is the letter page of 12240 by 15840 twips, at 20 twips a point.
    EXPECT_EQ(PdfSize(c.outputFile).substr(0, 14), "612 x 792 pts ");
    EXPECT_TRUE(SameAsPainter(PdfPage(c.outputFile, 1), n, 1, 1, 4));
    // Views paint again once the job is over.
    EXPECT_EQ(App_DocList()->state & 2, 0);
}

TEST_F(PrintTest, RangePrintsItsPagesWithTheirNumbers) {
    const int n = FourPages();
    Open(n);
    const pui::PrintChoice c = ToFile("range.pdf", 2, 3);
    Print(c);
    ASSERT_TRUE(fs::exists(c.outputFile));
    ASSERT_EQ(PdfPages(c.outputFile), 2);
    // The first page in the file is page 2 of the document and still counts itself as 2 of 4.
    EXPECT_TRUE(SameAsPainter(PdfPage(c.outputFile, 1), n, 2, 2, 4));
    EXPECT_TRUE(SameAsPainter(PdfPage(c.outputFile, 2), n, 3, 3, 4));
}

TEST_F(PrintTest, PainterErrorMidJobLeavesNoFile) {
    // A text on page 2 alone; after the layout it is given a variable code
    // that does not exist, which fails when the printing lays the text out
    // for its page.
    const int n = FourPages();
    const int tile = PageGraphic(n, GFX_TEXT, (std::string("Page ") + kPageVar).c_str(),
                                 TILE_POS{2, 1440, 1440, 4320, 1800});
    Format(n);
    // A clean error list here shows that the text was good at layout, so the later failure comes
    // from the altered text.
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    TILE_REF r;
    Tile_GetRef(Doc(n)->pageGraphics, &r, tile, nullptr);
    char* text = r.graphic ? r.graphic->text : nullptr;
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(std::string(text).substr(0, 5), "Page ");
    mu.ShoStrCpy(&text, (std::string("Page ") + kPageVar + " \xFF\xD3\x0B").c_str());
    // The copy gets the pointer by address and may change it, so the result has to be stored back
    // in the graphic.
    r.graphic->text = text;
    Open(n);
    // Page 1 alone prints with the bad text already in place, which ties the failure to page 2.
    const pui::PrintChoice first = ToFile("first.pdf", 1, 1);
    Print(first);
    EXPECT_EQ(PdfPages(first.outputFile), 1) << "page 1 prints";
    const pui::PrintChoice c = ToFile("broken.pdf");
    Print(c, true);
    EXPECT_FALSE(fs::exists(c.outputFile));
    // The first request is the print dialog, the second the message.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, pui::RequestKind::MessageBox);
    EXPECT_EQ(shown[1].text,
              "The document could not be printed: a page could not be painted. No file was "
              "written.");
    Clear();
}

TEST_F(PrintTest, PrinterPaperTakenIntoTheDocument) {
    const int n = PaperDoc();
    DOCUMENT* d = Doc(n);
    uint8_t dm[DOC_DEVMODE_SIZE] = {};
    pbase::StoreI16(dm + 44, 2); // landscape
    pbase::StoreI16(dm + 46, 1); // Letter
    ASSERT_EQ(Doc_ApplyPrinterPaper(d, dm, 1), 0);
    // Landscape swaps the letter sides: 12240 by 15840 becomes 15840 by 12240.
    EXPECT_EQ(d->paperWidth, 15840);
    EXPECT_EQ(d->paperHeight, 12240);
    EXPECT_TRUE(d->viewFlags & DOC_VIEW_PAPER_CHANGED);
    const uint8_t* setup = d->pageSetup;
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(pbase::LoadI16(setup + 46), 1);

    pbase::StoreI16(dm + 46, 256); // a size of the user's own
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    // A result of 1 means the paper was refused. The document must keep the size taken before, as
    // the width below shows.
    EXPECT_EQ(Doc_ApplyPrinterPaper(d, dm, 1), 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Last().text, "Paper size selection is not supported.");
    EXPECT_EQ(s.Last().caption, "Print Setup");
    EXPECT_EQ(d->paperWidth, 15840);

    struct {
        // Codes 0 and 256 give -1 and the unlisted 42 gives -2, so callers can tell the two apart;
        // zero and above is a table row.
        int code, row;
    } const codes[] = {{0, -1}, {256, -1}, {9, 2}, {41, 37}, {42, -2}};
    for (const auto& c : codes)
        EXPECT_EQ(Paper_FindByCode(c.code), c.row) << c.code;
}

TEST_F(PrintTest, PreviewOfALockedDocumentStaysInEditing) {
    const int n = PaperDoc();
    DOCUMENT* d = Doc(n);
    d->viewMode = VIEW_MODE_TILES;
    PROJ_ACCESS* a = Proj_Access(Proj_Get());
    // While the lock is held the toggle must leave the mode alone. After its release the same call
    // goes to the preview and back, which shows that the lock was what stopped it.
    Proj_SetLock(a, 1, 1);
    EXPECT_TRUE(Doc_IsEditBlocked(d));
    Doc_TogglePreview(d);
    EXPECT_EQ(d->viewMode, VIEW_MODE_TILES);
    Proj_SetLock(a, 1, 0);
    Doc_TogglePreview(d);
    EXPECT_EQ(d->viewMode, VIEW_MODE_PREVIEW);
    Doc_TogglePreview(d);
    EXPECT_EQ(d->viewMode, VIEW_MODE_TILES);
}

} // namespace
