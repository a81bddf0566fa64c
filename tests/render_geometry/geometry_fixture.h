// The grid tests' project with a measuring painter, a screen of 96 logical
// pixels per inch given to the geometry, and helpers for web and kiosk
// questionnaires with pages and tiles placed by hand.
#pragma once

#include <cstdio>
#include <string>

#include "project/docaccess.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "render/screen_geom.h"
#include "render/screen_style.h"
#include "render/view_zoom.h"
#include "render/web_furniture.h"
#include "tests/render_tiles/tiles_fixture.h"
#include "util/paint.h"

class GeometryTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        savedX = GDIx_pixLogicalX;
        savedY = GDIx_pixLogicalY;
        savedHot = GDIx_nHotFrameWd;
        GDIx_pixLogicalX = GDIx_pixLogicalY = 96;
        GDIx_nHotFrameWd = 4;
    }
    void TearDown() override {
        GDIx_pixLogicalX = savedX;
        GDIx_pixLogicalY = savedY;
        GDIx_nHotFrameWd = savedHot;
        TilesTest::TearDown();
    }
    uint16_t Err() { return uint16_t(mu.ErrStat_GetErr(0)); }
    void ClearErr() { mu.ErrStat_Clear(3); }

    // Gives the document n laid-out pages of the given heights (twips) and
    // the width of its page size.
    void Pages(DOCUMENT* d, std::initializer_list<int> heights) {
        d->pageCount = int16_t(heights.size());
        void* h = d->pageLayout;
        mu.ShoReSize(&h, int32_t(heights.size() * sizeof(DOC_PAGE_SIZE)));
        d->pageLayout = h;
        auto* s = static_cast<DOC_PAGE_SIZE*>(h);
        int i = 0;
        for (int ht : heights) {
            int w = 0;
            Doc_GetPageSize(d, &w, nullptr, i + 1, nullptr, nullptr);
            s[i].width = w;
            s[i++].height = ht;
        }
    }
    // A text tile on a page at (0, top) to (2000, bottom).
    int Place(int doc, int page, int top, int bottom, bool beside = false) {
        TILE_REF* t = New(3);
        TILE_REF r = Insert(doc, t);
        TILE_POS* p = Tile_GetPosPtr(&r);
        *p = TILE_POS{page, 0, top, 2000, bottom};
        if (beside) Tile_SetBeside(&r, 1);
        Tile_SetUpdFlags(&r, 0, 0);
        return Doc(doc)->body->count;
    }

    int savedX = 0, savedY = 0, savedHot = 0;
};
