// The page flow of a questionnaire of 3,000 tiles (questions and texts): a full flow,
// a re-flow after the last tile was edited (at most 2% of the full flow),
// and a plain loop that lays every tile out once at its column's width (the
// full flow takes at most 1.5 times as long: its own bookkeeping costs at
// most half again).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/common/bench_start.h"
#include "bench/common/bench_qstnr.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilehooks.h"
#include "questionnaire/scale_list.h"
#include "render/gfx_layout.h"
#include "render/qst_tilelayout.h"
#include "render/qstnr_flow.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "util/paint.h"
#include "util/vellcore.h"

namespace {

constexpr int kTiles = 3000;

struct SETUP {
    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    int doc = 0;
    DOCUMENT* d = nullptr;
    HDC dc = nullptr;
    PRINTPAINT p;

    SETUP() {
        Bench_StartProgram(mu, progress);
        mu.PaintStart();
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        Gfx_InstallHooks();
        const int scale = benchq::AddWrittenScale();
        QST_STORE* store = Qst_ProjectStore();
        d = benchq::NewEmptyQstnr(&doc, false);
        // Question tiles and, between them, text tiles of instructions (the
        // store holds at most 2000 questions).
        for (int i = 1; i <= kTiles; ++i) {
            TILE_REF t;
            if (i % 2) {
                QST_RCD q;
                Qst_Init(&q);
                q.scale = int16_t(scale);
                const int qn = Qst_Insert(store, &q, 0, 1);
                const std::string text = "Question " + std::to_string(i) +
                                         ": how often in the last month did you do this?";
                Qst_SetText(Qst_Get(store, qn), text.c_str(), 0);
                Tile_NewRef(&t, TILE_KIND_QST, 1, nullptr, store);
                Tile_SetQstNum(&t, qn);
            } else {
                Tile_NewRef(&t, TILE_KIND_INLINE, 1, nullptr, store);
                mu.ShoStrCpy(&t.inl->graphic.text,
                             "Please answer the next question about the last month only.");
            }
            Tile_Insert(d->body, &t, d->body->count + 1, 0, d->pageGraphics, doc, 1, 0);
        }
        mu.m_HdcTrack.Get(nullptr, &dc);
        p.InitializeFormat(dc, &d->faces, 15, 15, 0);
        Flow(0);
    }
    // from 0: every tile laid out again; else tile from and the placement of
    // the tiles after it.
    int Flow(int from) {
        Tile_MarkUpdFrom(d->body, from, 4, doc);
        return Qstnr_Paginate(d->body, &p, 0, doc, nullptr);
    }
};

SETUP& Setup() {
    static SETUP s;
    return s;
}

void BM_FullFlow(benchmark::State& state) {
    SETUP& s = Setup();
    int pages = 0;
    for (auto _ : state)
        pages = s.Flow(0);
    state.counters["pages"] = pages;
    state.counters["errors"] = s.mu.ErrStat_HowMany();
}

void BM_ReflowAfterEditingTheLastTile(benchmark::State& state) {
    SETUP& s = Setup();
    int pages = 0;
    for (auto _ : state)
        pages = s.Flow(kTiles);
    state.counters["pages"] = pages;
    state.counters["errors"] = s.mu.ErrStat_HowMany();
}

void BM_LayEveryTileOnce(benchmark::State& state) {
    SETUP& s = Setup();
    int32_t left = 0, right = 0;
    Fmt_GetColumnSpan(s.d, 0, 1, 0, &left, &right);
    for (auto _ : state) {
        for (int n = 1; n <= kTiles; ++n) {
            TILE_REF t;
            Tile_GetRef(s.d->body, &t, n, nullptr);
            Tile_SetPos(&t, 1, left, 1440, right, 1 << 30);
            Tile_SetUpdFlags(&t, 4, 0);
            Qst_TileLayout(&t, &s.p, s.d);
        }
    }
    state.counters["errors"] = s.mu.ErrStat_HowMany();
}

BENCHMARK(BM_FullFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflowAfterEditingTheLastTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayEveryTileOnce)->Unit(benchmark::kMillisecond);

} // namespace
