// A project with answers (the tally fixture's six questions) and a report
// document, for the automatic reports and the report flow: tiles of the
// current questionnaire, title blocks and figure tiles built here.
#pragma once

#include "tests/report/tally_fixture.h"

#include <cstring>
#include <vector>

#include "project/doc.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "render/autorpt.h"
#include "report_render/fig_steps.h"
#include "report_render/fig_tableops.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/rpt_mgr.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"

class ReportsTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        // Report tiles hold the figure drawing code's table and line records.
        Tile_SetFigTableOps(FigDraw_TableOps());
        int n = 0;
        ASSERT_TRUE(Proj_NextDoc(Docs(), &n, DOC_RPT));
        rpt = n;
        Clear(rpt);
        Doc(rpt)->rpt->flags &= ~uint32_t(0xF0);
        qstnr = Docs()->curQstnr;
        ASSERT_EQ(Doc_Kind(Doc(qstnr)), DOC_QSTNR);
        Clear(qstnr);
    }
    void TearDown() override {
        TallyTest::TearDown();
        Tile_SetFigTableOps(nullptr);
    }
    DOCUMENT* Doc(int n) { return Proj_GetDoc(Docs(), n); }
    QST_STORE* Store() { return Qst_ProjectStore(); }
    void Clear(int doc) {
        DOCUMENT* d = Doc(doc);
        while (d->body->count > 0)
            Tile_Delete(d->body, d->body->count, d->pageGraphics, doc, 0);
    }
    // Appends a new tile of a kind to a document's body; the reference
    // borrows it.
    TILE_REF Append(int doc, int kind) {
        DOCUMENT* d = Doc(doc);
        TILE_REF made;
        Tile_NewRef(&made, kind, 1, d, Store());
        const int at =
            Tile_Insert(d->body, &made, d->body->count + 1, 0, d->pageGraphics, doc, 1, 0);
        EXPECT_GT(at, 0);
        TILE_REF t;
        Tile_GetRef(d->body, &t, at, Store());
        return t;
    }
    void QstTile(int q) {
        TILE_REF t = Append(qstnr, TILE_KIND_QST);
        t.qst->qstNum = int16_t(q);
    }
    // A report in-line graphic with an automatic type (0 none).
    TILE_REF Graphic(int type) {
        TILE_REF t = Append(rpt, TILE_KIND_RPT_GRAPHIC);
        if (type) Tile_SetAutoType(&t, type);
        return t;
    }
    TILE_REF Tile(int doc, int n) {
        TILE_REF t;
        Tile_GetRef(Doc(doc)->body, &t, n, Store());
        return t;
    }
    const FIGURE* FigOf(int n) {
        TILE_REF t = Tile(rpt, n);
        return Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&t));
    }
    // Pointer fields of figures in 4-byte aligned blocks, read by bytes.
    static const char* Title(const FIGURE* f) {
        const char* t;
        std::memcpy(&t, &f->title, sizeof t);
        return t ? t : "";
    }
    static const FIG_ITEM_LIST* Stubs(const FIGURE* f) {
        const FIG_ITEM_LIST* l;
        std::memcpy(&l, &f->stubs, sizeof l);
        return l;
    }
    int Figures() { return Fig_Count(Fig_ProjectList()); }
    // The report on letter paper with one-inch margins.
    void LetterPaper() {
        DOCUMENT* d = Doc(rpt);
        d->paperWidth = 12240;
        d->paperHeight = 15840;
        for (int16_t& m : d->margin)
            m = 1440;
    }
    // Six forms answering Q6 1, 2, 3, 1, 2, 3, loaded as after a save (a
    // project with unsaved changes lays no figure out).
    void LoadQ6Forms() {
        std::vector<TallyForm> forms(6);
        for (int i = 0; i < 6; ++i)
            forms[size_t(i)].wbox = i % 3 + 1;
        LoadForms(forms);
        Proj_ClearChanged();
    }
    // A Table figure at the end of the report with Q6's counts for each of
    // its rows (each row a stub item on Q6), at a width, beside the tile
    // before it or not; its tile's position. Laid out in text style 1.
    int TableFigure(int rows, int width = TILE_AUTO, bool beside = false) {
        FIGURE f;
        Fig_Init(&f);
        f.type = FIG_TYPE_TABLE;
        f.item.item = 6;
        f.item.stat.stats = FIG_SHOW_COUNTS;
        auto* l = projutil::AllocBlk<FIG_STUB_LIST>(
            &mu, long(sizeof(FIG_STUB_LIST) + sizeof(FIG_ITEM) * size_t(rows)));
        std::memset(static_cast<void*>(l), 0,
                    sizeof(FIG_STUB_LIST) + sizeof(FIG_ITEM) * size_t(rows));
        l->util.m_pUtil = &mu;
        l->count = int16_t(rows);
        for (int k = 0; k < rows; ++k) {
            l->items[k].util.m_pUtil = &mu;
            l->items[k].item = 6;
            l->items[k].stat.stats = FIG_SHOW_COUNTS;
        }
        f.stubs = l;
        const int num = Fig_Add(Fig_ProjectList(), &f, 0);
        TILE_REF t = Append(rpt, TILE_KIND_FIG_TABLE);
        FigTile_PrepareTile(&t, 0, 1);
        Fig_SetTextStyle(&t, 1);
        t.rhead->figNum = int16_t(num);
        Tile_SetWidth(&t, width);
        if (beside) Tile_SetBeside(&t, 1);
        return Doc(rpt)->body->count;
    }

    int rpt = 0, qstnr = 0;
};
