// Questionnaires built tile by tile for the page flow and the formatting
// driver: box graphics of set heights (so every row's height is known),
// question tiles, column sections, and a flow of a document's body.
#pragma once

#include "tests/render_tiles/tiles_fixture.h"

#include "project/docformat.h"
#include "project/docops.h"
#include "project/projutil.h"
#include "render/fmt_driver.h"
#include "render/gfx_layout.h"
#include "render/pagefurn.h"
#include "render/qstnr_flow.h"
#include "render/tree_hooks.h"
#include "tiles/tile_access.h"
#include "tests/support/docfmt_recorder.h"

class RenderTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        // The driver formats; the views are the recorder's.
        DocFmtRecorder_Install();
        Fmt_InstallDriver();
        Gfx_InstallHooks();
        // No object tree here: its refreshes are counted.
        TreeRefreshes() = 0;
        FMT_TREE_HOOKS t{};
        t.refresh = [] { ++TreeRefreshes(); };
        Fmt_SetTreeHooks(&t);
    }
    void TearDown() override {
        Fmt_SetTreeHooks(nullptr);
        DocFmt_SetHooks(nullptr);
        TilesTest::TearDown();
    }

public:
    static int& TreeRefreshes() {
        static int n = 0;
        return n;
    }
    // A paper questionnaire of letter size with one-inch margins and an
    // empty body.
    int PaperDoc() {
        const int n = AddQstnr("Flow");
        DOCUMENT* d = Doc(n);
        while (d->body->count > 0)
            Tile_Delete(d->body, d->body->count, d->pageGraphics, n, 0);
        while (d->pageGraphics->count > 0)
            Tile_Delete(d->pageGraphics, d->pageGraphics->count, nullptr, n, 0);
        d->paperWidth = 12240;
        d->paperHeight = 15840;
        for (int16_t& m : d->margin)
            m = 1440;
        return n;
    }
    // A box graphic of a height (and width, automatic by default) at the end
    // of the body; flags are or-ed into its head's flag word.
    TILE_REF Box(int doc, int height, int width = TILE_AUTO, uint16_t flags = 0) {
        TILE_REF* t = New(TILE_KIND_INLINE);
        t->inl->graphic.flags = uint16_t((t->inl->graphic.flags & ~7u) | GFX_BOX);
        t->inl->graphic.height = int16_t(height);
        t->inl->head.width = int16_t(width);
        t->inl->head.flags |= flags;
        return Insert(doc, t);
    }
    TILE_REF QstTile(int doc, int q) {
        TILE_REF* t = New(TILE_KIND_QST);
        Tile_SetQstNum(t, q);
        return Insert(doc, t);
    }
    // Column section n (1-based) of a document: columns, equal widths, gap.
    void Section(int doc, int n, int columns, int gap = 360) {
        DOCUMENT* d = Doc(doc);
        if (d->sectionCount < n) {
            void* h = d->sections;
            mu.ShoReSize(&h, int32_t(sizeof(COL_SECTION) * size_t(n)));
            if (!h) mu.ShoAlloc(&h, int32_t(sizeof(COL_SECTION) * size_t(n)));
            d->sections = static_cast<COL_SECTION*>(h);
            for (int i = d->sectionCount; i < n; ++i)
                d->sections[i] = COL_SECTION{};
            d->sectionCount = int16_t(n);
        }
        COL_SECTION& s = d->sections[n - 1];
        s.flags = uint16_t((columns & 7) | 8);
        s.gap[0] = int16_t(gap);
    }
    // Marks every tile and flows the body; the page count.
    int Flow(int doc, int from = 1) {
        TILE_LIST* body = Doc(doc)->body;
        Tile_MarkUpdFrom(body, from, 4, doc);
        return Qstnr_Paginate(body, &painter, 0, doc, nullptr);
    }
    TILE_QHEAD& Head(int doc, int n) { return *TileAt(doc, n).qhead; }
    int Column(int doc, int n) { return (Head(doc, n).flags >> 13) & 7; }
};
