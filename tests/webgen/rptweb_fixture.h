// A report with figures laid out and painted by the figure renderer in a
// 10-point Arial text style, its publishing texts set to a folder "out/" and
// base name "Sales", and a web images folder of its own holding the two
// support images.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/pagearr.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "render/fmt_driver.h"
#include "render/render_util.h"
#include "render/rpt_flow.h"
#include "render/tile_paint.h"
#include "render/tree_hooks.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/rpton.h"
#include "report/tally.h"
#include "tests/render/reports_fixture.h"
#include "tests/report_render/arial_style.h"
#include "tests/support/docfmt_recorder.h"
#include "util/paint.h"
#include "webgen/rptweb.h"
#include "webgen/web_figimage.h"

namespace rptweb_test {

// Lays out a small report, publishes it into out and hands back the files and log for checking.
// Figures appends tiles and formats them; a test may then change tiles or settings, must call
// Format again for layout changes, and publishes with Figs or Html. Both refill log, so Log shows
// the latest publish alone. p is set by Figures only, so file names built from it need Figures
// first.
class RptWebTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        Table_InstallArialStyle(mu);
        PROJ_HOOKS ph{};
        Fmt_FillProjHooks(&ph);
        Proj_SetHooks(&ph);
        DocFmtRecorder_Install();
        Fmt_InstallDriver();
        // No object tree here.
        FMT_TREE_HOOKS t{[] {}};
        Fmt_SetTreeHooks(&t);
        LetterPaper();
        DOCUMENT* d = Doc(rpt);
        // Any non-null address serves as the view here. It points into the fixture, so TearDown
        // nulls it in the documents.
        d->viewWnd = &viewStandIn;
        out = dir + "/out/";
        ASSERT_TRUE(pbase::CreateDir(out));
        // Index 0 holds the texts for the figure files, 1 those for the HTML pages; a test can
        // change one set and leave the other.
        RptWeb_SetTexts(d, 0, out.c_str(), "Sales");
        RptWeb_SetTexts(d, 1, out.c_str(), "Sales");
        images = dir + "/images/";
        ASSERT_TRUE(pbase::CreateDir(images));
        // Six bytes are enough to recognise the copies that a publish puts into out; they are not
        // pictures a browser can show.
        for (const char* f : {"wxspacer.gif", "bar_c0.gif"})
            ASSERT_TRUE(pbase::WriteFileAtomic(images + f, "GIF89a"));
        std::snprintf(App_GetOptions()->webImagesDir, sizeof App_GetOptions()->webImagesDir, "%s",
                      images.c_str());
        Proj_ClearChanged();
    }
    void TearDown() override {
        log.DeAlloc();
        Tally_ClearCache(Tally_ProjectCache());
        mu.PaintEnd();
        Fmt_SetTreeHooks(nullptr);
        DocFmt_SetHooks(nullptr);
        for (int n = 1; n <= Docs()->count; ++n)
            Doc(n)->viewWnd = nullptr;
        // Steps hangs its report-on on the document, so it is ended, freed and unhooked here,
        // before the base tear-down takes the project apart.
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
            // A tile that already has a figure number keeps it; only one without is pointed at the
            // figure just added.
            if (!Fig_GetTileFigNum(&t)) Fig_SetTileFigNum(&t, fig);
        }
        Format();
        p = RptWeb_DocPrefix(Doc(rpt));
    }
    // Three figures, 2 and 3 4000 twips wide and placed beside each other.
    void ThreeTilesTwoBeside() {
        Figures(3);
        for (int n : {2, 3}) {
            TILE_REF t = Tile(rpt, n);
            Tile_SetWidth(&t, 4000);
            // The flag goes on tile 3 alone: tile 2 starts the row and tile 3 joins it.
            if (n == 3) Tile_SetBeside(&t, 1);
        }
        Format();
    }
    void Format() {
        Tile_MarkUpdFrom(Doc(rpt)->body, 1, 4, rpt);
        Fmt_FormatDocs(Docs(), nullptr, 0, 0);
        // An ASSERT in a helper ends only the helper, so the test goes on after a failed layout,
        // with the failure recorded.
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void AsImages(int format) {
        // With bit 0 set, text figures are published as tabbed text and the image format has no
        // effect on them.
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
        // The local p hides the document prefix and only takes a path the caller does not want.
        // The result is returned unchecked so that tests can expect a refusal, but the error stack
        // must be empty even then.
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
        // A second call reuses the report-on, so a test can change the mode without leaking the
        // first one.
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
        // -1 tells a project without a history from one with no publishes yet.
        PROJ_HISTORY* h = Proj_History(Proj_Get());
        return h ? h->publishCount : -1;
    }

    std::string out, images, p; // p: the document prefix
    VSTR log{};
    int viewStandIn = 0;
};

} // namespace rptweb_test
