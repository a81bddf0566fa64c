// Report publishing: the names of figure files by report, step, tile and
// piece; tabbed text; pictures at the report's resolution; the HTML pages
// with their rows of tiles, spacers and support images; the steps modes.
// Figures are laid out and painted by stand-ins of a known size.
#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/appglob.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/pagearr.h"
#include "render/fig_tilelayout.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "render/fmt_driver.h"
#include "render/render_util.h"
#include "render/rpt_flow.h"
#include "render/tile_paint.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/rpton.h"
#include "report/tally.h"
#include "tests/render/reports_fixture.h"
#include "util/paint.h"
#include "webgen/rptweb.h"
#include "webgen/web_figimage.h"

namespace {

std::map<int, int> gHeights; // tile -> height in twips

// Figures of their stand-in height, full column width; split over pages
// when they do not fit.
int FakeLayout(FIGURE*, PRINTPAINT*, int n, int owner, int, int* moved) {
    DOCUMENT* d = rutil::Doc(owner);
    TILE_REF t;
    Tile_GetRef(d->body, &t, n, nullptr);
    FIG_LAYOUT* l = t.rhead->layouts;
    const int height = gHeights.count(n) ? gHeights[n] : 1000;
    if (t.rhead->width != TILE_AUTO) l->width = t.rhead->width;
    const int32_t top = d->margin[2], limit = int32_t(d->paperHeight) - d->margin[3];
    if (l->startY + height <= limit) {
        l->endBottom = l->startY + height;
    } else if (l->startY > top && height <= limit - top) {
        *moved = 1;
        return 0;
    } else {
        const int32_t left = height - (limit - l->startY);
        l->endPage = int16_t(l->startPage + 1);
        l->endBottom = top + left;
        l->flags = (l->flags & ~0x38u) | (1u << 3) | 0x40u;
    }
    t.rhead->flags &= ~7u;
    return 0;
}

int FakePaint(int, PRINTPAINT*, int, int) {
    return 0;
}

class RptWebTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        gHeights.clear();
        FMT_FIGURE_HOOKS h{FakeLayout};
        Fmt_SetFigureHooks(&h);
        PAINT_FIGURE_HOOKS p{FakePaint};
        Paint_SetFigureHooks(&p);
        PROJ_HOOKS ph{};
        Fmt_FillProjHooks(&ph);
        Proj_SetHooks(&ph);
        Fmt_InstallDriver();
        FMT_REPORT_HOOKS f{};
        Rpt_FillReportHooks(&f);
        Fmt_SetReportHooks(&f);
        DOCUMENT* d = Doc(rpt);
        d->paperWidth = 12240;
        d->paperHeight = 15840;
        for (int16_t& m : d->margin)
            m = 1440;
        d->viewWnd = &viewStandIn;
        out = dir + "/out/";
        ASSERT_TRUE(pbase::CreateDir(out));
        RptWeb_SetTexts(d, 0, out.c_str(), "Sales");
        RptWeb_SetTexts(d, 1, out.c_str(), "Sales");
        images = dir + "/images/";
        ASSERT_TRUE(pbase::CreateDir(images));
        for (const char* f : {"wxspacer.gif", "bar_c0.gif"})
            ASSERT_TRUE(pbase::WriteFileAtomic(images + f, "GIF89a"));
        std::snprintf(App_GetOptions()->webImagesDir, sizeof App_GetOptions()->webImagesDir, "%s",
                      images.c_str());
        Proj_ClearChanged();
    }
    void TearDown() override {
        log.DeAlloc();
        Tally_ClearCache(Tally_ProjectCache());
        Fmt_SetFigureHooks(nullptr);
        Paint_SetFigureHooks(nullptr);
        Fmt_SetReportHooks(nullptr);
        DocFmt_SetHooks(nullptr);
        for (int n = 1; n <= Docs()->count; ++n)
            Doc(n)->viewWnd = nullptr;
        if (DOCUMENT* d = Doc(rpt); d && d->rpt) {
            auto* r = static_cast<REPORT_ON*>(d->rpt->reportOn);
            RptOn_End(r);
            RptOn_Free(&r);
            d->rpt->reportOn = nullptr;
        }
        ReportsTest::TearDown();
    }
    // n figure tiles, laid out.
    // n Text figure tiles, laid out.
    void Figures(int n) {
        for (int k = 0; k < n; ++k) {
            FIGURE f;
            Fig_Init(&f);
            f.type = FIG_TYPE_TEXT;
            const int fig = Fig_Add(Fig_ProjectList(), &f, 0);
            TILE_REF t = Append(rpt, TILE_KIND_FIG_TEXT);
            if (!Fig_GetTileFigNum(&t)) Fig_SetTileFigNum(&t, fig);
        }
        Format();
        p = RptWeb_DocPrefix(Doc(rpt));
    }
    void Format() {
        Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
        Fmt_FormatDocs(Docs(), nullptr, 0, 0);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void AsImages(int format) {
        Doc(rpt)->rpt->pubOptions &= ~1u;
        Web_SetFigureImageFormat(Doc(rpt), 1, format);
    }
    std::vector<std::string> Files(const char* pattern = "*") {
        std::vector<pbase::DirEntry> e;
        pbase::ListDir(out, pattern, e);
        std::vector<std::string> v;
        for (const auto& x : e)
            v.push_back(x.name);
        return v;
    }
    int Figs(std::string* path = nullptr) {
        std::string p;
        log.DeAlloc();
        log.Initialize(0);
        const int r = RptWeb_PublishFigures(Doc(rpt), path ? path : &p, &log, 0);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        return r;
    }
    int Html(std::string* path = nullptr) {
        std::string p;
        log.DeAlloc();
        log.Initialize(0);
        const int r = RptWeb_PublishHtml(Doc(rpt), path ? path : &p, &log);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        return r;
    }
    std::string Log() { return log.pText ? std::string(log.pText, size_t(log.nLength)) : ""; }
    std::string Read(const std::string& name) {
        std::string s;
        pbase::ReadFileText(out + name, s);
        return s;
    }
    // Report-on repeating on Q6 (three answers, so three steps).
    REPORT_ON* Steps(int mode) {
        auto* r = static_cast<REPORT_ON*>(Doc(rpt)->rpt->reportOn);
        if (!r) {
            EXPECT_EQ(RptOn_New(&r, rpt), 0);
            Doc(rpt)->rpt->reportOn = r;
        }
        r->flags = RPTON_REPEAT_QST | RPTON_PRINT_EMPTY;
        r->question = 6;
        RptWeb_SetStepsMode(Doc(rpt), mode);
        LoadForms(std::vector<TallyForm>(6));
        Proj_ClearChanged();
        EXPECT_TRUE(Fmt_ShowReportStep(Doc(rpt), 1));
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        return r;
    }
    int PublishCount() {
        PROJ_HISTORY* h = Proj_History(Proj_Get());
        return h ? h->publishCount : -1;
    }

    std::string out, images, p; // p: the document prefix
    VSTR log{};
    int viewStandIn = 0;
};

TEST_F(RptWebTest, FigureFilesAreNamedByTileAndPieceInTheirFormat) {
    Figures(5);
    gHeights[5] = 20000; // over two pages
    Format();
    AsImages(WEBIMG_DIB);
    const int before = PublishCount();
    EXPECT_EQ(Figs(), 0);
    const std::vector<std::string> files = Files();
    EXPECT_EQ(files.size(), 6u);
    EXPECT_TRUE(std::count(files.begin(), files.end(), "Sales_" + p + "T1_1_P.dib"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "Sales_" + p + "T5_1_P.dib"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "Sales_" + p + "T5_2_P.dib"));
    // The picture is the piece at the report's resolution (300 dpi).
    TILE_REF t = Tile(rpt, 1);
    TILE_POS pos{};
    ASSERT_TRUE(Doc_TilePieceRect(Doc(rpt), 0, &pos, &t, nullptr));
    const std::string bmp = Read("Sales_" + p + "T1_1_P.dib");
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const auto le32 = [&](size_t at) {
        return int32_t(uint8_t(bmp[at]) | uint8_t(bmp[at + 1]) << 8 | uint8_t(bmp[at + 2]) << 16 |
                       uint32_t(uint8_t(bmp[at + 3])) << 24);
    };
    EXPECT_NEAR(le32(18), (pos.right - pos.left) * 300 / 1440, 1);
    EXPECT_NEAR(std::abs(le32(22)), (pos.bottom - pos.top) * 300 / 1440, 1);
    EXPECT_NE(Log().find("\r\nResolution 300\r\n"), std::string::npos);
    EXPECT_NE(Log().find("\r\nText figures as image files\r\n"), std::string::npos);
    EXPECT_EQ(PublishCount(), before + 1);
    // An unset format becomes JPEG at quality 100 in the settings.
    Web_SetFigureImageFormat(Doc(rpt), 1, 0);
    EXPECT_EQ(Figs(), 0);
    EXPECT_EQ(Web_FigureImageFormat(Doc(rpt), 1), WEBIMG_JPEG100);
    EXPECT_EQ(Read("Sales_" + p + "T1_1_P.jpg").substr(0, 2), "\xFF\xD8");
}

TEST_F(RptWebTest, TextFiguresAsTabbedTextAndAnEmptyOneSaysSo) {
    Figures(2);
    Doc(rpt)->rpt->pubOptions |= 1u;
    EXPECT_EQ(Figs(), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Sales_" + p + "T1_Tabbed.txt",
                                                 "Sales_" + p + "T2_Tabbed.txt"}));
    EXPECT_EQ(Read("Sales_" + p + "T2_Tabbed.txt"), "Empty");
    EXPECT_NE(Log().find("\r\nText figures as tabbed text files\r\n"), std::string::npos);
}

TEST_F(RptWebTest, AFailedPictureEndsThePublishWithItsPath) {
    Figures(2);
    AsImages(WEBIMG_GIF);
    // A folder where the first picture must go.
    ASSERT_TRUE(pbase::CreateDir(out + "Sales_" + p + "T1_1_P.gif"));
    std::string path;
    const int before = PublishCount();
    EXPECT_NE(Figs(&path), 0);
    EXPECT_EQ(path, out + "Sales_" + p + "T1_1_P.gif");
    EXPECT_EQ(PublishCount(), before) << "no history entry";
    EXPECT_FALSE(pbase::FileExists(out + "Sales_" + p + "T2_1_P.gif"));
}

// The page parsed as HTML.
struct Page {
    explicit Page(const std::string& html) {
        doc = htmlReadMemory(html.data(), int(html.size()), "page.htm", "iso-8859-1",
                             HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    }
    ~Page() { xmlFreeDoc(doc); }
    int Count(const char* xpath) {
        xmlXPathContextPtr c = xmlXPathNewContext(doc);
        xmlXPathObjectPtr o = xmlXPathEvalExpression(BAD_CAST xpath, c);
        const int n = o && o->nodesetval ? o->nodesetval->nodeNr : 0;
        xmlXPathFreeObject(o);
        xmlXPathFreeContext(c);
        return n;
    }
    xmlDocPtr doc;
};

TEST_F(RptWebTest, TilesBesideEachOtherShareATableRowWithASpacerCell) {
    Figures(3);
    for (int n : {2, 3}) {
        TILE_REF t = Tile(rpt, n);
        Tile_SetWidth(&t, 4000);
        if (n == 3) Tile_SetBeside(&t, 1);
    }
    Format();
    EXPECT_EQ(Html(), 0);
    EXPECT_EQ(Read("wxspacer.gif"), "GIF89a");
    EXPECT_EQ(Read("bar_c0.gif"), "GIF89a");
    const std::string html = Read(p + "Sales.htm");
    const int spacer = Doc_PixelsToText(Doc(rpt), 360, 0);
    const int width = Doc_PixelsToText(Doc(rpt), 4000, 0);
    const std::string img = "<img src=\"wxspacer.gif\" width=\"1\" height=\"" +
                            std::to_string(spacer) + "\" alt=\"wxspacer.gif\">";
    // Tile 1 alone, then the row of tiles 2 and 3.
    const size_t row =
        html.find("\r\n   " + img + "\r\n" +
                  "\r\n   <table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n"
                  "   <tr>\r\n      <td width=\"" +
                  std::to_string(width) + "\">\r\n");
    ASSERT_NE(row, std::string::npos) << html;
    EXPECT_NE(html.find("      </td>\r\n      <td width=\"" + std::to_string(spacer) +
                            "\">\r\n      </td>\r\n      <td width=\"" +
                            std::to_string(width - spacer) + "\">\r\n",
                        row),
              std::string::npos);
    EXPECT_EQ(html.substr(0, 25), "<html>\r\n\r\n<head>\r\n<title>");
    EXPECT_EQ(html.substr(html.size() - 42),
              "\r\n</td></tr></table>\r\n\r\n</body>\r\n</html>\r\n");
    Page page(html);
    ASSERT_NE(page.doc, nullptr);
    EXPECT_EQ(page.Count("//img[@src='wxspacer.gif']"), 2);
    EXPECT_EQ(page.Count("//body/table/tr/td/table/tr[count(td)=3]"), 1);
    EXPECT_NE(Log().find("\r\nStart web page " + p + "Sales.htm\r\n"), std::string::npos);
    EXPECT_EQ(Web_FigureImageFormat(Doc(rpt), 0), WEBIMG_JPEG80);
}

TEST_F(RptWebTest, SpaceAboveLongNamesAndAMissingSupportImage) {
    Figures(2);
    EXPECT_EQ(Html(), 0);
    // Names too long for a page: 1 before any page.
    const std::string longBase(260 - out.size() - p.size(), 'x');
    RptWeb_SetTexts(Doc(rpt), 1, out.c_str(), longBase.c_str());
    pbase::DeleteFile(out + p + "Sales.htm");
    EXPECT_EQ(Html(), 1);
    EXPECT_FALSE(pbase::FileExists(out + p + longBase + ".htm"));
    // The page's path takes ".htm" too.
    RptWeb_SetTexts(Doc(rpt), 1, out.c_str(), longBase.substr(4).c_str());
    EXPECT_EQ(Html(), 0);
    // A support image missing: 15 with its path, no page.
    RptWeb_SetTexts(Doc(rpt), 1, out.c_str(), "Other");
    pbase::DeleteFile(images + "bar_c0.gif");
    std::string path;
    EXPECT_EQ(Html(&path), 15);
    EXPECT_EQ(path, images + "bar_c0.gif");
    EXPECT_FALSE(pbase::FileExists(out + p + "Other.htm"));
}

// Shown steps leave the format driver with state of this project, so every
// case that shows steps is in this last test.
TEST_F(RptWebTest, StepsModesAndEveryStepNameTheStep) {
    Figures(1);
    REPORT_ON* r = Steps(1);
    Format();
    EXPECT_EQ(Html(), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{p + "Sales.htm", "bar_c0.gif", "wxspacer.gif"}));
    const std::string one = Read(p + "Sales.htm");
    size_t spacers = 0;
    for (size_t at = 0; (at = one.find("wxspacer.gif\" width", at)) != std::string::npos; ++at)
        ++spacers;
    EXPECT_EQ(spacers, 3u) << "the tile once per step";
    pbase::DeleteFile(out + p + "Sales.htm");
    RptWeb_SetStepsMode(Doc(rpt), 2);
    EXPECT_EQ(Html(), 0);
    EXPECT_EQ(Files(),
              (std::vector<std::string>{p + "Sales_Step1.htm", p + "Sales_Step2.htm",
                                        p + "Sales_Step3.htm", "bar_c0.gif", "wxspacer.gif"}));
    // The current step only: its own page.
    RptWeb_SetStepsMode(Doc(rpt), 0);
    ASSERT_TRUE(Fmt_ShowReportStep(Doc(rpt), 2));
    pbase::DeleteFile(out + p + "Sales_Step2.htm");
    EXPECT_EQ(Html(), 0);
    EXPECT_TRUE(pbase::FileExists(out + p + "Sales_Step2.htm"));
    EXPECT_EQ(r->curStep, 2);
    // Twelve custom reports, every step: the document and the step in each name.

    for (int k = 0; k < 11; ++k) {
        DOCUMENT d{};
        ASSERT_EQ(Doc_InitDefaults(&d, DOC_RPT, "More"), 0);
        ASSERT_GT(Proj_InsertDoc(Docs(), &d, 0, 1), 0);
    }
    ASSERT_EQ(RptWeb_DocPrefix(Doc(rpt)),
              rpt < 10 ? "D0" + std::to_string(rpt) + "_" : "D" + std::to_string(rpt) + "_");
    for (int n = Doc(rpt)->body->count; n > 0; --n)
        Tile_Delete(Doc(rpt)->body, n, Doc(rpt)->pageGraphics, rpt, 0);
    Figures(1);
    AsImages(WEBIMG_JPEG80);
    r = Steps(1);
    ASSERT_EQ(r->stepCount, 3);
    Format();
    EXPECT_EQ(Figs(), 0);
    p = RptWeb_DocPrefix(Doc(rpt));
    EXPECT_EQ(Files("*.jpg"), (std::vector<std::string>{"Sales_" + p + "Step1_T1_1_P.jpg",
                                                        "Sales_" + p + "Step2_T1_1_P.jpg",
                                                        "Sales_" + p + "Step3_T1_1_P.jpg"}));
    EXPECT_NE(Log().find("\r\nReport On Step2\r\n\r\n"), std::string::npos);
    EXPECT_EQ(r->curStep, 1) << "the shown step is restored";
    EXPECT_EQ(Docs()->state & 2, 0);
    EXPECT_EQ(RptWeb_StepText(7, 12), "Step07");
    EXPECT_EQ(RptWeb_StepText(7, 9), "Step7");
    EXPECT_EQ(RptWeb_StepText(7, 100), "Step007");
}

} // namespace
