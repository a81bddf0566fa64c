// Report publishing: the names of figure files by report, step, tile and
// piece; tabbed text; pictures at the report's resolution; the HTML pages
// with their rows of tiles, spacers and support images; the steps modes.
#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>
#include <unistd.h>

#include "app/filehist_dlg.h"
#include "project/doc.h"
#include "publish_ui/dqpub.h"
#include "publish_ui/twtpl.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tests/webgen/hostile_check.h"
#include "tests/webgen/rptweb_fixture.h"
#include "webgen/web30.h"
#include "webgen/web_qnames.h"

#include <functional>

namespace {

using namespace rptweb_test;

TEST_F(RptWebTest, FigureFilesAreNamedByTileAndPieceInTheirFormat) {
    Figures(4);
    // A table from the top of page 2 over two pages.
    TILE_REF table = Tile(rpt, TableFigure(10));
    Tile_SetNewPage(&table, 1);
    LoadQ6Forms();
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
    // The second is crosstabbed by a banner the project no longer has: its
    // layout lists nothing.
    TILE_REF second = Tile(rpt, 2);
    FIGURE* f = Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&second));
    f->flags |= FIG_XTAB;
    f->banner = 99;
    Format();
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

// A project never saved has no file time to give: every text that names
// when the project was saved says so in place of the year 1980 that a time
// of no file reads as.
TEST_F(RptWebTest, EveryRouteSaysANeverSavedProjectIsNotSavedYet) {
    Figures(1);
    DOCUMENT* q = Doc(qstnr);
    const std::string tw = out + "keys.sdt";
    mu.ShoStrCpy(&Docs()->twPath, tw.c_str());
    Pub_SetTypewellWriter(
        [](PROJECT*, void*, int, const char*, int, DOCUMENT*, MV_FILETIME*) { return 0; });
    const auto logged = [&](const std::function<void(VSTR*)>& write) {
        VSTR v{};
        v.Initialize(0);
        write(&v);
        std::string t = v.pText ? std::string(v.pText, size_t(v.nLength)) : "";
        v.DeAlloc();
        return t;
    };
    const auto lastPublish = [&] {
        PROJ_HIST_ENTRY* e = nullptr;
        PROJ_HIST_ENTRY* last = nullptr;
        for (int pos = 0; Proj_NextPublishHist(Proj_History(Proj_Get()), &pos, &e);)
            last = e;
        return last ? FileHist_FmtEntry(3, last) : std::string();
    };
    const std::string lines = "\r\n    from a project not saved yet\r\n";
    const struct {
        const char* route;
        std::function<std::string()> text;
        std::string says;
    } routes[] = {
        {"figures log", [&] { return Figs() == 0 ? Log() : ""; }, lines},
        {"web report log", [&] { return Html() == 0 ? Log() : ""; }, lines},
        {"web page comment", [&] { return Html() == 0 ? Read(p + "Sales.htm") : ""; },
         "<!-- Published by Zentriq from a project not saved yet -->"},
        {"publish history", [&] { return Figs() == 0 ? lastPublish() : ""; },
         "from a project not saved yet"},
        {"Typewell log",
         [&] {
             return logged([&](VSTR* v) { EXPECT_EQ(Pub_WriteTypewellTemplate(Docs(), v), 0); });
         },
         lines},
        {"Diskvane log",
         [&] {
             EXPECT_EQ(Doc_NewKioskSettings(q, 1), 0);
             return logged([&](VSTR* v) { Pub_LogDiskvanePublish(q->qstnr->kiosk, q, v); });
         },
         lines},
        {"3.0 web log",
         [&] {
             EXPECT_EQ(Doc_NewWebSettings(q), 0);
             WebSet_SetDoc(q->qstnr->web, q);
             return logged([&](VSTR* v) { Web_LogHead30(q->qstnr->web, v); });
         },
         lines},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        const std::string t = r.text();
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        mu.ErrStat_Clear(3);
        EXPECT_NE(t.find(r.says), std::string::npos) << t;
        EXPECT_EQ(t.find("1980"), std::string::npos) << t;
        EXPECT_EQ(t.find("last saved at"), std::string::npos) << t;
    }
    Pub_SetTypewellWriter(nullptr);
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
    ThreeTilesTwoBeside();
    EXPECT_EQ(Html(), 0);
    EXPECT_EQ(Read("wxspacer.gif"), "GIF89a");
    EXPECT_EQ(Read("bar_c0.gif"), "GIF89a");
    const std::string html = Read(p + "Sales.htm");
    const int spacer = Doc_PixelsToText(Doc(rpt), 360, 0);
    const int width = Doc_PixelsToText(Doc(rpt), 4000, 0);
    // Above the row the space the layout left above its first tile (360
    // twips below another figure), less 240 twips.
    ASSERT_EQ(Tile(rpt, 2).rhead->layouts->indentTop, 360);
    const std::string img = "<img src=\"wxspacer.gif\" width=\"1\" height=\"" +
                            std::to_string(Doc_PixelsToText(Doc(rpt), 360 - 240, 0)) +
                            "\" alt=\"wxspacer.gif\">";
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

// A base name that would name another folder is refused by either publish
// before anything is written, as the publish dialog refuses it, also when
// it comes from a project file.
TEST_F(RptWebTest, ABaseNameThatLeavesItsFolderIsRefused) {
    Figures(1);
    for (int html : {0, 1}) {
        RptWeb_SetTexts(Doc(rpt), html, out.c_str(), "../up");
        std::string path;
        EXPECT_EQ(html ? Html(&path) : Figs(&path), 1) << html;
        EXPECT_EQ(path, "../up");
        EXPECT_NE(Log().find("Base file name may not hold a folder separator"), std::string::npos)
            << Log();
        EXPECT_TRUE(Files().empty());
        std::vector<pbase::DirEntry> above;
        pbase::ListDir(dir + "/", "up*", above);
        EXPECT_TRUE(above.empty());
    }
}

// Every text of a report published as HTML holds, in turn, each hostile
// text: the report's name, the questions' texts and report labels and the
// scales' labels that its table shows. The page has
// the shape of the same publish with plain texts, and the texts read back.
TEST_F(RptWebTest, EveryTextStaysText) {
    LoadQ6Forms();
    TableFigure(3);
    const auto publishWith = [&](const std::string& text) {
        const char* t = text.c_str();
        DOCUMENT* d = Doc(rpt);
        mu.ShoStrCpy(&d->name, t);
        for (int q = 1; q <= Qst_Count(Store()); ++q) {
            QST_RCD* r = Qst_Get(Store(), q);
            Qst_SetText(r, t, 0);
            if (r->rptLabel) Lang_SetText(r->rptLabel, 0, t);
        }
        for (int n = 1; n <= Store()->scales->count; ++n) {
            SCALE_RCD* sc = Scale_GetRecord(Store()->scales, n);
            if (sc->boxes && sc->boxes->labels)
                for (int i = 0; i < sc->boxCount; ++i)
                    Lang_SetLabel(sc->boxes->labels, 0, t, i);
        }
        Tally_ClearCache(Tally_ProjectCache());
        Format();
        for (const std::string& f : Files("*.htm"))
            pbase::DeleteFile(out + f);
        EXPECT_EQ(Html(), 0);
        return PublishedFiles(out);
    };
    const auto plain = publishWith(PlainText());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(ShowsText(plain, PlainText()));
    for (const HOSTILE_TEXT& h : HostileTexts())
        ExpectSameShapes(plain, publishWith(h.text), h);
}

std::string Chromium() {
    for (const char* p :
         {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/chromium-headless-shell"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

// The page in headless Chromium (tools/setup installs it): with the real
// support images every picture loads and the row of tiles shows its cells.
TEST_F(RptWebTest, ThePageLoadsInABrowser) {
    const std::string chromium = Chromium();
    ASSERT_FALSE(chromium.empty()) << "Chromium is not installed (tools/setup installs it)";
    std::snprintf(App_GetOptions()->webImagesDir, sizeof App_GetOptions()->webImagesDir, "%s",
                  ZQ_SHIPPED_WEB_IMAGES);
    ThreeTilesTwoBeside();
    ASSERT_EQ(Html(), 0);
    // A copy of the page that reports, once loaded, whether its pictures did.
    const std::string check =
        Read(p + "Sales.htm") +
        "<script>window.onload = function() { var ok = document.images.length > 0;"
        " for (var i = 0; i < document.images.length; ++i)"
        " ok = ok && document.images[i].complete && document.images[i].naturalWidth > 0;"
        " document.body.setAttribute('data-images', ok ? 'loaded' : 'broken'); };</script>";
    ASSERT_TRUE(pbase::WriteFileAtomic(out + "check.htm", check));
    const std::string cmd = "timeout 60 '" + chromium +
                            "' --headless --no-sandbox --disable-gpu --no-first-run "
                            "--virtual-time-budget=5000 --user-data-dir='" +
                            dir + "/profile' --dump-dom 'file://" + out + "check.htm' 2>/dev/null";
    std::string dom;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t k; (k = fread(buf, 1, sizeof buf, f)) > 0;)
            dom.append(buf, k);
        pclose(f);
    }
    ASSERT_FALSE(dom.empty()) << "Chromium did not run";
    EXPECT_NE(dom.find("data-images=\"loaded\""), std::string::npos) << dom;
    Page page(dom);
    EXPECT_EQ(page.Count("//img[@src='wxspacer.gif']"), 2);
    EXPECT_EQ(page.Count("//table/tbody/tr[count(td)=3]"), 1) << "tiles 2 and 3 with the spacer";
}

TEST_F(RptWebTest, StepsModesMakeOnePageOrOnePerStep) {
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
}

TEST_F(RptWebTest, ManyReportsAndEveryStepNameTheDocumentAndTheStep) {
    for (int k = 0; k < 11; ++k) {
        DOCUMENT d{};
        ASSERT_EQ(Doc_InitDefaults(&d, DOC_RPT, "More"), 0);
        ASSERT_GT(Proj_InsertDoc(Docs(), &d, 0, 1), 0);
    }
    ASSERT_EQ(RptWeb_DocPrefix(Doc(rpt)),
              rpt < 10 ? "D0" + std::to_string(rpt) + "_" : "D" + std::to_string(rpt) + "_");
    Figures(1);
    AsImages(WEBIMG_JPEG80);
    REPORT_ON* r = Steps(1);
    ASSERT_EQ(r->stepCount, 3);
    Format();
    EXPECT_EQ(Figs(), 0);
    p = RptWeb_DocPrefix(Doc(rpt));
    EXPECT_EQ(Files(), (std::vector<std::string>{"Sales_" + p + "Step1_T1_1_P.jpg",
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
