// The report rendering tests' project: the report objects' clipboard
// fixture with the installed fonts, a 10-point Arial text style, a measuring
// painter over the screen, a report document, the figure tables' own
// operations in the tile engine, and helpers for figure tiles with a layout
// record, HTML written to a file and pictures painted into a bitmap.
#pragma once

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/paint/paint.h"
#include "project/doc.h"
#include "render/page_shot.h"
#include "report_render/fig_tableops.h"
#include "report_render/line_list.h"
#include "report_render/rpt_table.h"
#include "tests/report/clip_fixture.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "webgen/web_out.h"

class RenderReportTest : public ReportClipTest {
protected:
    void SetUp() override {
        ReportClipTest::SetUp();
        MORVELL_UTIL& u = Util();
        u.PaintStart();
        u.OnNewFileFaces();
        TxSty_SetFonts(nullptr);
        TxSty_InitRcd(&style);
        style.face = int16_t(u.GetFileFaceNumber("Arial", 34, 0));
        style.size = 200;
        TxSty_CalcMetrics(&style);
        u.m_HdcTrack.Get(nullptr, &screen);
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
        ASSERT_EQ(Doc_InitDefaults(&doc, DOC_RPT, "Report"), 0);
        doc.paperWidth = 12240; // letter
        doc.paperHeight = 15840;
        Tile_SetFigTableOps(FigDraw_TableOps());
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    }
    void TearDown() override {
        for (TILE_REF& r : tiles)
            Tile_FreeSubRcds(&r);
        tiles.clear();
        Tile_SetFigTableOps(nullptr);
        painter.EndJob();
        Util().m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        Doc_Free(&doc);
        TxSty_FreeRcd(&style);
        ReportClipTest::TearDown();
        Util().PaintEnd();
    }

    int Lh() {
        TXSTY_PRINTPAINT tp(&painter);
        TxSty_SelectFont(&style, &tp);
        return painter.lineHeight;
    }
    int Width(const char* text) {
        Lh();
        return painter.TextLineLen(text);
    }

    // A figure tile of a kind with one layout record and no pending updates.
    TILE_REF* FigTile(int kind) {
        tiles.emplace_back();
        TILE_REF* t = &tiles.back();
        Tile_NewRef(t, kind, 1, nullptr, nullptr);
        const Bytes zeros(sizeof(FIG_LAYOUT), 0);
        auto* l = static_cast<FIG_LAYOUT*>(Blk(zeros.data(), zeros.size()));
        t->rhead->layouts = l;
        t->rhead->flags = (t->rhead->flags & ~(0x1Fu << 19)) | (1u << 19);
        Tile_SetUpdFlags(t, 0, 0);
        return t;
    }

    // HTML written by a writer into a file, read back.
    std::string Html(const std::function<int(WEB_OUT*)>& write) {
        const std::string path = dir + "/figure.htm";
        WEB_OUT* out = nullptr;
        EXPECT_EQ(WebOut_Open(path.c_str(), &out), 0);
        EXPECT_EQ(write(out), 0) << std::hex << TopErr();
        EXPECT_EQ(WebOut_Close(&out), 0);
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string Text(const std::function<void(VSTR*)>& write) {
        VSTR v;
        v.Initialize(0);
        write(&v);
        std::string s = v.pText ? std::string(v.pText, size_t(v.nLength)) : std::string();
        v.DeAlloc();
        return s;
    }

    // Page page of the document painted at 96 dpi by paint, given a bitmap
    // painter whose current page is page (an error paint leaves stays on the
    // stack).
    PAGE_PICTURE Shot(int page, const std::function<void(PRINTPAINT*)>& paint) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = page;
                paint(p);
            },
            &pic);
        return pic;
    }

    TXSTY_RCD style{};
    HDC screen = nullptr;
    PRINTPAINT painter;
    DOCUMENT doc{};
    std::deque<TILE_REF> tiles;
};
