// The project of the grid tests with a measuring painter over the screen, and
// helpers that lay tiles out and paint them into 96-dpi bitmaps.
#pragma once

#include "render/grid_layout.h"
#include "render/grid_paint.h"
#include "render/qst_tilelayout.h"
#include "tests/questionnaire_grids/grids_fixture.h"
#include "tests/render_scales/scales_fixture.h"
#include "tiles/txsty.h"

class TilesTest : public GridsTest {
protected:
    void SetUp() override {
        GridsTest::SetUp();
        mu.m_HdcTrack.Get(nullptr, &screen);
        painter.InitializeFormat(screen, nullptr, 15, 15, 0);
    }
    void TearDown() override {
        painter.EndJob();
        mu.m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
        GridsTest::TearDown();
    }
    TXSTY_LIST* Styles() { return static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]); }
    // The painter's one-line width of a text in text style n.
    int Width(int style, const char* text) {
        TXSTY_PRINTPAINT tp(&painter);
        TxSty_SelectFontByIndex(Styles(), &tp, style);
        return painter.TextLineLen(text);
    }
    // Lays a tile out (marked for a new layout first).
    void Lay(TILE_REF* t, int doc = 1) {
        Tile_SetUpdFlags(t, 4, 1);
        Qst_TileLayout(t, &painter, Doc(doc));
    }
    int TileWidth(const TILE_REF& t) { return t.qhead->pos.right - t.qhead->pos.left; }

    HDC screen = nullptr;
    PRINTPAINT painter;
};
