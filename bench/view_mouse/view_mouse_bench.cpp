// The document view's hit test and one step of a move drag on a questionnaire
// of 3000 tiles, 60 to a page, side by side with a plain loop that tests the
// point against the 3000 tile rectangles (the ratios of the times are the
// figures). The allocation counter counts the heap blocks taken per step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "editing/view_mouse.h"
#include "project/docview.h"
#include "project/pagearr.h"
#include "tests/editing_ops/edit_start.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"

namespace {

std::atomic<long> g_allocs{0};

constexpr int kTiles = 3000, kPerPage = 60, kPages = kTiles / kPerPage, kRow = 200;
constexpr int kPaperW = 12240, kPaperH = 15840, kMargin = 1440;

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

// Doc 1 with 3000 box graphics placed as a layout places them, and a view of
// 1000 x 800 pixels at 15 twips a pixel scrolled to page 25.
DOCUMENT* Qstnr() {
    static DOCUMENT* d = nullptr;
    if (d) return d;
    EditOps_StartProgramState("zqviewmousebench");
    d = Proj_GetDoc(Docs(), 1);
    MORVELL_UTIL* u = App_GetUtil();
    while (d->body->count > 0)
        Tile_Delete(d->body, d->body->count, d->pageGraphics, 1, 1);
    while (d->pageGraphics->count > 0)
        Tile_Delete(d->pageGraphics, d->pageGraphics->count, nullptr, 1, 1);
    for (int i = 0; i < kTiles; ++i) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
        const int page = i / kPerPage + 1, row = i % kPerPage;
        r.inl->head.pos = TILE_POS{page, kMargin, kMargin + row * kRow, kPaperW - kMargin,
                                   kMargin + (row + 1) * kRow};
        Tile_Insert(d->body, &r, d->body->count + 1, page, d->pageGraphics, 1, 1, 1);
    }
    for (int n = 1; n <= kTiles; ++n)
        Tile_RcdSetUpdFlags(d->body->tiles[n - 1].rcd, 0, 0);
    void* sizes = nullptr;
    u->ShoAlloc(&sizes, int32_t(sizeof(DOC_PAGE_SIZE) * kPages));
    for (int p = 0; p < kPages; ++p)
        static_cast<DOC_PAGE_SIZE*>(sizes)[p] = DOC_PAGE_SIZE{kPaperW, kPaperH};
    d->pageLayout = sizes;
    d->pageCount = kPages;
    d->paperWidth = kPaperW;
    d->paperHeight = kPaperH;
    d->viewMode = 2;
    d->zoom = 2;
    d->xDiv = d->yDiv = 15;
    d->xStep = d->yStep = 1;
    d->across = 1;
    d->rows = kPages;
    d->pageHeightV = kPaperH / 15;
    d->pageWidthV = kPaperW / 15;
    d->rowPitch = int16_t(d->pageHeightV + 20);
    d->fixedPage = DOC_NO_FIXED_PAGE;
    d->yScroll = int16_t(24 * d->rowPitch);
    d->viewRect[0] = d->viewRect[1] = 0;
    d->viewRect[2] = 1000;
    d->viewRect[3] = 800;
    d->viewFlags |= 0x20;
    Docs()->activeDoc = 1;
    Tile_ClearSel(d->body, 1);
    Tile_Select(d->body, 24 * kPerPage + 10, 0, 1);
    return d;
}

// The pointer on page 25 over its 13th tile.
void Pointer(const DOCUMENT* d, int* x, int* y) {
    Doc_PagePointToView2(d, x, y, 25, kPaperW / 2, kMargin + 12 * kRow + kRow / 2);
}

void BM_PlainRectLoop(benchmark::State& state) {
    DOCUMENT* d = Qstnr();
    int x = 0, y = 0;
    Pointer(d, &x, &y);
    const int px = (x - Doc_PageOriginX(d, 25)) * 15, py = (y - Doc_PageOriginY(d, 25)) * 15;
    for (auto _ : state) {
        int found = 0;
        for (int n = 1; n <= kTiles; ++n) {
            const TILE_POS& p = static_cast<const TILE_QHEAD*>(d->body->tiles[n - 1].rcd)->pos;
            if (p.page == 25 && px >= p.left && px < p.right && py >= p.top && py < p.bottom)
                found = n;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainRectLoop)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    DOCUMENT* d = Qstnr();
    int x = 0, y = 0;
    Pointer(d, &x, &y);
    const long before = g_allocs.load();
    int code = 0;
    for (auto _ : state) {
        int tile = 0;
        code = View_HitTest(d, x, y, &tile, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(tile);
    }
    state.counters["code"] = code; // 3: on a tile
    state.counters["allocs_per_call"] =
        double(g_allocs.load() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    DOCUMENT* d = Qstnr();
    int x = 0, y = 0;
    Pointer(d, &x, &y);
    // A move of the selected tile, started at its corner.
    TILE_POS p = static_cast<const TILE_QHEAD*>(d->body->tiles[24 * kPerPage + 9].rcd)->pos;
    int cx = 0, cy = 0;
    Doc_PagePointToView2(d, &cx, &cy, p.page, p.left, p.top);
    RECT r{};
    const int mode = View_MouseDown(d, cx + 1, cy + 1, 0, &r, 0);
    const long before = g_allocs.load();
    int step = 0;
    for (auto _ : state) {
        RECT a{}, b{}, c{}, e{};
        // Back and forth over two tiles so that every step moves the marker.
        const int dy = (step++ & 1) ? 0 : 200 / 15;
        benchmark::DoNotOptimize(View_TrackDrag(d, x, y + dy, &a, &b, &c, &e));
    }
    state.counters["mode"] = mode;
    state.counters["allocs_per_step"] =
        double(g_allocs.load() - before) / double(std::max<int64_t>(1, state.iterations()));
    View_EndDrag(d, 0);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

} // namespace

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
