// What the figure benchmarks share: a letter-size report document with
// 1-inch margins, a page bitmap at a resolution with a measuring painter on
// its context, the layout record of a figure tile set where the frame
// starts a body at the top of page 1, and painting a page of the bitmap.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "project/doc.h"
#include "report_render/figdraw.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/morvell_util.h"
#include "util/paint.h"
#include "util/paint_win.h"

// The figure benchmarks draw off screen, with or without a display: the
// platform is chosen before the program's application object is made.
inline const bool kFigBenchOffscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;

struct FIG_BENCH_PAGE {
    DOCUMENT doc{};
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    PRINTPAINT measure;
    int dpi = 150, pw = 0, ph = 0;

    void Init(MORVELL_UTIL& mu, int resolution) {
        dpi = resolution;
        Doc_InitDefaults(&doc, DOC_RPT, "Report");
        doc.paperWidth = 12240;
        doc.paperHeight = 15840;
        for (int16_t& m : doc.margin)
            m = 1440;
        pw = int((int64_t(doc.paperWidth) * dpi + 719) / 1440);
        ph = int((int64_t(doc.paperHeight) * dpi + 719) / 1440);
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        bmp = MvGdi_CreateBitmap(pw, ph, 0);
        MvGdi_SelectObject(dc, bmp);
        measure.InitializeFormat(dc, nullptr, 15, 15, 0);
    }
    // The tile laid out from the top of page 1's body, 9360 twips wide.
    static void StartAt(TILE_REF* tile) {
        FIG_LAYOUT* l = tile->rhead->layouts;
        l->startPage = 1;
        l->startX = l->startY = 1440;
        l->width = 9360;
        l->endPage = 1;
        l->endBottom = 1440;
        l->flags = (l->flags & ~0x3Fu) | 1u | (1u << 3) | (1u << 7);
        l->bodyPlace = FigPlace_Make(1, 1, 0);
        Tile_SetUpdFlags(tile, 0, 0);
    }
    // Page n of the bitmap painted white, then by paint.
    template <class F> void Paint(int page, RPT_FILLS* fills, F&& paint) {
        HBRUSH white = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
        MvGdi_FillRect(dc, RECT{0, 0, pw, ph}, white);
        MvGdi_DeleteObject(white);
        PRINTPAINT p;
        int bw = 0, bh = 0;
        p.InitializeForBitmap(dc, dpi, &doc.faces,
                              RECT{0, 0, doc.paperWidth - 1, doc.paperHeight - 1}, &bw, &bh, fills);
        p.page = page;
        if (fills) p.colour = 1;
        paint(&p, page);
        p.EndJob();
    }
};
