// Table figures over real tallies: the tally tests' project (questions Q1
// to Q6 with answers loaded as after a save) with the installed fonts, a
// 10-point Arial text style as the project's style 1, a measuring painter, a
// letter-size report document with 1-inch margins, a Table figure on Q6 and
// its figure tile (kind 7) with a layout record and its caches.
#pragma once

#include <string>
#include <vector>

#include "render/page_shot.h"
#include "report_render/fig_steps.h"
#include "tests/report_render/arial_style.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_render/fig_cols.h"
#include "report_render/fig_iter.h"
#include "report_render/fig_tableops.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_table.h"
#include "tests/report/tally_fixture.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

class TableFigTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        Table_InstallArialStyle(mu);
        mu.m_HdcTrack.Get(nullptr, &screen);
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
        ASSERT_EQ(Doc_InitDefaults(&doc, DOC_RPT, "Report"), 0);
        doc.paperWidth = 12240;
        doc.paperHeight = 15840;
        for (int16_t& m : doc.margin)
            m = 1440;
        Tile_SetFigTableOps(FigDraw_TableOps());
        Fig_Init(&fig);
        fig.type = FIG_TYPE_TABLE;
        fig.item.item = 6;
        fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        Tile_NewRef(&tile, TILE_KIND_FIG_TABLE, 1, nullptr, nullptr);
        FigTile_PrepareTile(&tile, 0, 1);
        Fig_SetTextStyle(&tile, 1);
        Tile_SetUpdFlags(&tile, 0, 0);
        // Q6 answered 1, 2, 3 (two forms each way) and one form without.
        std::vector<TallyForm> forms(7);
        for (int i = 0; i < 6; ++i) {
            forms[size_t(i)].wbox = i % 3 + 1;
            forms[size_t(i)].rating = i % 5 + 1;
        }
        LoadForms(forms);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void TearDown() override {
        Tile_FreeSubRcds(&tile);
        Fig_FreeContents(&fig);
        Tile_SetFigTableOps(nullptr);
        painter.EndJob();
        mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        Doc_Free(&doc);
        mu.PaintEnd();
        TallyTest::TearDown();
    }

    int Lh() { return FigCols_SelectStyle(&painter, &tile); }

    // The figure's own banner of 2-D items on the questions given.
    void Crosstab(const std::vector<ITEM_REF>& parts) {
        BANNER* b = nullptr;
        ASSERT_EQ(Banner_Resize(&b, int(parts.size())), 0);
        b->flags = uint32_t(parts.size());
        b->sortOn = 1;
        for (size_t k = 0; k < parts.size(); ++k) {
            b->items[k].flags = uint32_t(BANNER_KIND_2D) | BNI_XTAB_LABEL;
            b->items[k].xtabLabel = projutil::DupStr(&mu, k % 2 ? "Second visit" : "First visit");
            b->items[k].part1 = parts[k];
            b->items[k].bins1.binFlags = 0;
        }
        fig.ownBanner = b;
        fig.flags |= FIG_XTAB;
    }
    // A stub list of n items, each Q6 with the given statistics and label.
    void Stubs(int n, uint32_t stats, const std::string& label = "") {
        auto* l = projutil::AllocBlk<FIG_STUB_LIST>(
            &mu, long(sizeof(FIG_STUB_LIST) + sizeof(FIG_ITEM) * size_t(n)));
        std::memset(static_cast<void*>(l), 0, sizeof(FIG_STUB_LIST) + sizeof(FIG_ITEM) * size_t(n));
        l->util.m_pUtil = &mu;
        l->count = int16_t(n);
        for (int k = 0; k < n; ++k) {
            FIG_ITEM& i = l->items[k];
            i.util.m_pUtil = &mu;
            i.item = 6;
            i.stat.stats = stats;
            if (!label.empty()) {
                i.flags |= FIGITEM_OWN_LABEL;
                i.label = projutil::DupStr(&mu, (label + " " + std::to_string(k + 1)).c_str());
            }
        }
        fig.stubs = l;
    }
    // The item's own label.
    void Label(const std::string& text) {
        fig.item.flags |= FIGITEM_OWN_LABEL;
        fig.item.label = projutil::DupStr(&mu, text.c_str());
    }
    // Column breaks, then row breaks.
    void Breaks(const std::vector<int16_t>& cols, const std::vector<int16_t>& rows) {
        std::vector<int16_t> v = cols;
        v.push_back(0);
        v.insert(v.end(), rows.begin(), rows.end());
        v.push_back(0);
        auto* b = projutil::AllocBlk<int16_t>(&mu, long(v.size() * 2));
        std::memcpy(b, v.data(), v.size() * 2);
        Fig_SetBreakLists(&tile, b);
        projutil::FreeBlk(&mu, b);
    }
    // Lays the table out from the top of page 1's body (bottom at y), as
    // the frame does: 0, a problem, -1 or -2.
    int Layout(int width = 9360, int y = 1440, bool pageTop = true, int columns = 1) {
        StartAt(&tile, width, y, pageTop);
        return FigDraw_TableLayout(&fig, &painter, width, columns, &tile, &doc);
    }
    // Puts a figure tile's layout record where the frame starts a body:
    // page 1, width wide, its end bottom at y.
    static void StartAt(TILE_REF* t, int width, int y, bool pageTop) {
        FIG_LAYOUT* l = t->rhead->layouts;
        l->startPage = 1;
        l->startX = 1440;
        l->startY = 1440;
        l->width = int16_t(width);
        l->endPage = 1;
        l->endBottom = y;
        l->flags = (l->flags & ~0x3Fu) | 1u | (1u << 3);
        l->flags = pageTop ? l->flags | (1u << 7) : l->flags & ~(1u << 7);
        l->bodyPlace = FigPlace_Make(1, 1, y - 1440);
    }
    std::vector<TBL_PIECE> Pieces() {
        std::vector<TBL_PIECE> out;
        for (int k = 0; k < Fig_GetRowCount(&tile); ++k) {
            TBL_PIECE p;
            TblPiece_Load(Fig_GetRowEntry(&tile, k), &p);
            out.push_back(p);
        }
        return out;
    }
    PAGE_PICTURE Shot(int page, int columns = 1, int pitch = 0) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = page;
                FigDraw_TablePaint(&fig, p, columns, pitch, &tile, &doc);
            },
            &pic);
        return pic;
    }

    HDC screen = nullptr;
    PRINTPAINT painter;
    DOCUMENT doc{};
    FIGURE fig{};
    TILE_REF tile{};
};
