// Cut of 3000 selected tiles of a questionnaire and their paste back into
// the emptied body, side by side with Tile_CopyList of the same 3000-tile
// list (the ratio of the times is the figure; the edit operations keep
// their undo snapshots, as the program does).
#include <benchmark/benchmark.h>

#include <string>

#include "editing/edit_ops.h"
#include "editing/edit_paste.h"
#include "project/docview.h"
#include "tests/editing_ops/edit_start.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"

namespace {

constexpr int kTiles = 3000;

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

DOCUMENT* Qstnr() {
    static bool ready = EditOps_StartProgramState("zqeditbench");
    (void)ready;
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    d->viewMode = 2;
    Docs()->activeDoc = 1;
    return d;
}

// The body holds 3000 in-line graphics, all selected.
void Fill(DOCUMENT* d) {
    MORVELL_UTIL* u = App_GetUtil();
    while (d->body->count > 0)
        Tile_Delete(d->body, d->body->count, d->pageGraphics, 1, 1);
    for (int i = 1; i <= kTiles; ++i) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
        char* t = nullptr;
        u->ShoStrCpy(&t, ("Tile " + std::to_string(i)).c_str());
        r.graphic->text = t;
        r.graphic->textStyle = 3;
        Tile_Insert(d->body, &r, d->body->count + 1, 0, d->pageGraphics, 1, 1, 1);
    }
    Tile_ClearSel(d->body, 1);
    for (int i = 1; i <= kTiles; ++i)
        Tile_Select(d->body, i, 0, 1);
}

void BM_CopyList(benchmark::State& state) {
    DOCUMENT* d = Qstnr();
    Fill(d);
    for (auto _ : state) {
        TILE_LIST* copy = nullptr;
        Tile_CopyList(d->body, &copy, 1, 0);
        benchmark::DoNotOptimize(copy);
        Tile_FreeList(&copy);
    }
}
BENCHMARK(BM_CopyList)->Unit(benchmark::kMillisecond);

void BM_CutTiles(benchmark::State& state) {
    DOCUMENT* d = Qstnr();
    for (auto _ : state) {
        state.PauseTiming();
        Fill(d);
        pui::ClipData data;
        state.ResumeTiming();
        Edit_DelCutCopy(Docs(), EDIT_CUT, nullptr, &data);
        benchmark::DoNotOptimize(data);
    }
    state.counters["tiles_left"] = d->body->count;
}
BENCHMARK(BM_CutTiles)->Unit(benchmark::kMillisecond);

void BM_PasteBack(benchmark::State& state) {
    DOCUMENT* d = Qstnr();
    Fill(d);
    pui::ClipData data;
    Edit_DelCutCopy(Docs(), EDIT_CUT, nullptr, &data);
    for (auto _ : state) {
        state.PauseTiming();
        while (d->body->count > 0)
            Tile_Delete(d->body, d->body->count, d->pageGraphics, 1, 1);
        state.ResumeTiming();
        Edit_DoPasteDrop(Docs(), &data, nullptr, EDIT_PASTE, 0, nullptr);
    }
    state.counters["tiles_pasted"] = d->body->count;
}
BENCHMARK(BM_PasteBack)->Unit(benchmark::kMillisecond);

} // namespace
