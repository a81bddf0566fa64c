// The figure frame's tests: a report document of the project's document
// list holding one figure tile of the project's figure list, one text style
// (every style number of the tile) with a 240-twip line and characters 20
// twips wide, and renderers the tests put in place of a type's.
#pragma once

#include <cstring>
#include <string>

#include "app/ui_system.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "tiles/tile_listops.h"
#include "report/figure.h"
#include "report_render/figdraw.h"
#include "rr_fixture.h"
#include "util/wins.h"

class FrameTest : public RenderReportTest {
protected:
    static constexpr int kLh = 240;
    static constexpr int kCharW = 20;

    // The figures slot holds the real list here.
    PROJ_SLOT RecorderSlot() const override { return PS_EXP_MAPS; }

    void SetUp() override {
        RenderReportTest::SetUp();
        // The problem texts come from the string tables.
        const WINS_SYSTEM* was = Wins_GetSystem();
        hadWins = was != nullptr;
        if (was) savedWins = *was;
        App_InstallWinsSystem();
        // One text style of fixed metrics.
        TxSty_NewList(&styles);
        TXSTY_RCD s;
        TxSty_InitRcd(&s);
        s.face = style.face;
        s.size = 200;
        TxSty_CalcMetrics(&s);
        s.lineHeight = kLh;
        TxSty_Insert(styles, &s, 1);
        TxSty_GetRcd(styles, 1)->lineHeight = kLh;
        Proj_Get()->slot[PS_TXSTY] = styles;
        TXSTY_PRINTPAINT tp(&painter);
        TxSty_SelectFont(TxSty_GetRcd(styles, 1), &tp);
        for (int& w : widths)
            w = 100;
        painter.charWidths = widths;
        painter.emSquare = 1000;
        painter.flags |= PRINTPAINT::kWidthsCurrent;

        docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        ASSERT_NE(docs, nullptr);
        docNum = DocList_AddNewDoc(docs, DOC_RPT, "Figures", 0);
        ASSERT_GT(docNum, 0);
        rpt = Proj_GetDoc(docs, docNum);
        rpt->paperHeight = 15840;
        rpt->paperWidth = 12240;
        rpt->margin[0] = rpt->margin[1] = rpt->margin[2] = rpt->margin[3] = 1440;
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    }
    void TearDown() override {
        for (int t = 1; t <= 9; ++t)
            FigDraw_SetRenderer(t, nullptr);
        Proj_Get()->slot[PS_TXSTY] = nullptr;
        painter.charWidths = nullptr;
        TxSty_FreeList(&styles);
        Wins_SetSystem(hadWins ? &savedWins : nullptr);
        RenderReportTest::TearDown();
    }

    // A figure of a type with a title and caption, shown by a table tile at
    // the top of page 1, laid out width wide; the tile waits for layout.
    void Figure(int type, const char* title, const char* caption, int width = 6000) {
        FIGURE f;
        Fig_Init(&f);
        f.type = int16_t(type);
        f.title = Str(title);
        f.caption = Str(caption);
        figNum = Fig_Insert(Fig_ProjectList(), &f, Fig_Count(Fig_ProjectList()) + 1, 1);
        ASSERT_GT(figNum, 0);
        Fig_DetachContents(&f);
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_FIG_TABLE, 1, nullptr, nullptr);
        auto* t = static_cast<FIG_TILE*>(r.owned);
        t->figNum = int16_t(figNum);
        t->captionStyle = t->textStyle = t->noteStyle = t->titleStyle = 1;
        tileNum = Tile_Insert(rpt->body, &r, rpt->body->count + 1, 0, nullptr, docNum, 1, 0);
        ASSERT_GT(tileNum, 0);
        TILE_REF& b = Ref();
        if (!b.rhead->layouts) {
            const Bytes zeros(sizeof(FIG_LAYOUT), 0);
            b.rhead->layouts = static_cast<FIG_LAYOUT*>(Blk(zeros.data(), zeros.size()));
            b.rhead->flags = (b.rhead->flags & ~(0x1Fu << 19)) | (1u << 19);
        }
        Place(1, 1440, true, width);
        Proj_ClearChanged();
    }
    // Where pagination put the figure: page, top, at a page top or not.
    void Place(int page, int top, bool pageTop, int width = 6000) {
        FIG_LAYOUT* l = L();
        l->startPage = page;
        l->startX = 1440;
        l->startY = top;
        l->width = int16_t(width);
        l->flags = 1u | (1u << 3) | (pageTop ? 1u << 7 : 0u);
        Tile_SetUpdFlags(&Ref(), 4, 0);
    }
    char* Str(const char* t) { return t && *t ? Blk<char>(t, std::strlen(t) + 1) : nullptr; }

    TILE_REF& Ref() {
        Tile_GetRef(rpt->body, &ref, tileNum, nullptr);
        return ref;
    }
    FIG_LAYOUT* L() { return Ref().rhead->layouts; }
    FIGURE* Fig() { return Fig_Get(Fig_ProjectList(), figNum); }
    int Layout(int* moved = nullptr) {
        int m = 0;
        const int rc = FigDraw_Layout(Fig(), &painter, tileNum, docNum, 1, &m);
        if (moved) *moved = m;
        return rc;
    }
    std::string WriteHtml(int level = 1) {
        VSTR log;
        log.Initialize(0);
        std::string html = Html([&](WEB_OUT* out) {
            return FigDraw_WriteHtml(Fig(), out, &Ref(), rpt, "", level, &log);
        });
        logText = log.pText ? std::string(log.pText, size_t(log.nLength)) : std::string();
        log.DeAlloc();
        return html;
    }

    // The y where a placement is drawn on its page.
    int PlaceY(uint32_t place) {
        FIG_FRAME f{};
        EXPECT_TRUE(FigDraw_GetFrame(&Ref(), rpt, &f));
        int x = 0, y = 0;
        FigDraw_PlacePoint(&f, FigPlace_Page(place), FigPlace_Column(place), FigPlace_Offset(place),
                           &x, &y);
        return y;
    }

    WINS_SYSTEM savedWins{};
    bool hadWins = false;
    TXSTY_LIST* styles = nullptr;
    int widths[256];
    DOC_LIST* docs = nullptr;
    DOCUMENT* rpt = nullptr;
    int docNum = 0, figNum = 0, tileNum = 0;
    TILE_REF ref{};
    std::string logText;
};
