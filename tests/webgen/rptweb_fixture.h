// A report with figures laid out and painted by stand-ins of a known size
// (tile n is gHeights[n] twips high, 1000 without), its publishing texts set
// to a folder "out/" and base name "Sales", and a web images folder of its
// own holding the two support images.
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
#include "render/fig_tilelayout.h"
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
#include "tests/support/docfmt_recorder.h"
#include "util/paint.h"
#include "webgen/rptweb.h"
#include "webgen/web_figimage.h"

namespace rptweb_test {

inline std::map<int, int> gHeights; // tile -> height in twips

// Figures of their stand-in height, full column width; split over pages
// when they do not fit.
inline int FakeLayout(FIGURE*, PRINTPAINT*, int n, int owner, int, int* moved) {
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

class RptWebTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        gHeights.clear();
        FMT_FIGURE_HOOKS h{FakeLayout};
        Fmt_SetFigureHooks(&h);
        PROJ_HOOKS ph{};
        Fmt_FillProjHooks(&ph);
        Proj_SetHooks(&ph);
        DocFmtRecorder_Install();
        Fmt_InstallDriver();
        // No object tree here.
        FMT_TREE_HOOKS t{[] {}};
        Fmt_SetTreeHooks(&t);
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
        Fmt_SetTreeHooks(nullptr);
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
    // Three figures, 2 and 3 4000 twips wide and placed beside each other.
    void ThreeTilesTwoBeside() {
        Figures(3);
        for (int n : {2, 3}) {
            TILE_REF t = Tile(rpt, n);
            Tile_SetWidth(&t, 4000);
            if (n == 3) Tile_SetBeside(&t, 1);
        }
        Format();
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

} // namespace rptweb_test
