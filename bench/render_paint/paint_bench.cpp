// Painting a letter page of 40 question tiles into a 150-dpi bitmap side by
// side with decoding a 150-dpi JPEG of the same page size; the painting
// takes less time than the decoding.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_start.h"
#include "bench/common/bench_qstnr.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/picture.h"
#include "project/project.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilehooks.h"
#include "questionnaire/scale_list.h"
#include "render/fmt_driver.h"
#include "render/gfx_layout.h"
#include "render/page_paint.h"
#include "render/tree_hooks.h"
#include "tests/platform_paint/picture_files.h"
#include "tests/project_file/project_builder.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

constexpr int kTiles = 40;
constexpr int kDpi = 150;

// What both benchmarks share: the started program, one formatted questionnaire and the JPEG file
// to decode. The constructor's order matters, since the tiles need the scale and the store, and
// the formatting needs the finished tile list.
struct SETUP {
    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    DOCUMENT* d = nullptr;
    std::string jpeg;

    SETUP() {
        Bench_StartProgram(mu, progress);
        mu.PaintStart();
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        Gfx_InstallHooks();
        Fmt_InstallDriver();
        // No object tree here.
        FMT_TREE_HOOKS tree{[] {}};
        Fmt_SetTreeHooks(&tree);
        const int scale = benchq::AddWrittenScale();
        QST_STORE* store = Qst_ProjectStore();
        int doc = 0;
        d = benchq::NewEmptyQstnr(&doc, true);
        // 1440 units to the inch: 12240 by 15840 is 8.5 by 11 inches.
        d->paperWidth = 12240;
        d->paperHeight = 15840;
        // Three columns, so that the 40 questions share page 1.
        void* block = nullptr;
        mu.ShoAlloc(&block, int32_t(sizeof(COL_SECTION)));
        d->sections = static_cast<COL_SECTION*>(block);
        // The block comes from the program's allocator as plain memory, so the whole entry is
        // given its empty value before single fields are set.
        d->sections[0] = COL_SECTION{};
        d->sections[0].flags = uint16_t(3 | 8);
        d->sections[0].gap[0] = 360;
        d->sectionCount = 1;
        for (int i = 1; i <= kTiles; ++i) {
            QST_RCD q;
            Qst_Init(&q);
            q.scale = int16_t(scale);
            // The question goes into the store first; the tile then refers to it by the number
            // returned here.
            const int qn = Qst_Insert(store, &q, 0, 1);
            const std::string text = "Question " + std::to_string(i) + ": how often?";
            Qst_SetText(Qst_Get(store, qn), text.c_str(), 0);
            TILE_REF t;
            Tile_NewRef(&t, TILE_KIND_QST, 1, nullptr, store);
            Tile_SetQstNum(&t, qn);
            // A short write-in line beside the text, so that the 40 fit one page.
            Qst_AnsAreaSetLayout(&t, ENTRY_SHORT_LINE);
            t.qhead->section = 1;
            if (i == 1) t.qhead->flags |= 1u << 11; // New Section
            // Position count + 1 appends, which keeps the tiles in question order.
            Tile_Insert(d->body, &t, d->body->count + 1, 0, d->pageGraphics, doc, 1, 0);
        }
        // Formatted once, after the last tile is in, so that the painting benchmark does not time
        // the layout.
        Fmt_FormatDoc(d, 1);
        const std::string dir = "/tmp/zqpaintbench" + std::to_string(::getpid());
        pbase::CreateDir(dir, true);
        jpeg = dir + "/page.jpg";
        // Multiplying before dividing keeps the half inch: 12240 * 150 / 1440 = 1275 pixels,
        // whereas 12240 / 1440 in whole numbers would give 8 inches and 1200 pixels. The height
        // comes to 1650.
        std::vector<uint8_t> b = picture_files::JpegFile(12240 * kDpi / 1440, 15840 * kDpi / 1440);
        pbase::WriteFileAtomic(jpeg, b.data(), b.size());
    }
};

// Built on the first call, by whichever benchmark runs first. The library may call a benchmark
// function several times while it settles the iteration count, and the later calls reuse the same
// set-up.
SETUP& Setup() {
    static SETUP s;
    return s;
}

void BM_PaintPageOf40Questions(benchmark::State& state) {
    SETUP& s = Setup();
    const int w = 12240 * kDpi / 1440, h = 15840 * kDpi / 1440;
    HDC dc = nullptr;
    s.mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
    HBITMAP bmp = MvGdi_CreateBitmap(w, h, 0);
    HGDIOBJ old = MvGdi_SelectObject(dc, bmp);
    for (auto _ : state) {
        // A new paint object for each iteration, so its set-up and the end of its job are part of
        // the measured time.
        PRINTPAINT p;
        int bw = 0, bh = 0;
        // The rectangle's far edges are the last units inside the page, one less than the paper's
        // width and height.
        p.InitializeForBitmap(dc, kDpi, &s.d->faces, RECT{0, 0, 12239, 15839}, &bw, &bh, nullptr);
        Paint_QstnrPage(s.d, &p, 1, 1, 0);
        p.EndJob();
        if (s.mu.ErrStat_HowMany()) state.SkipWithError("paint failed");
    }
    // Untimed proof that something was painted: every second pixel both ways is sampled, 638 * 825
    // = 526,350 in all, and those that are not white are counted. A count of 0 would mean a blank
    // page.
    int ink = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2)
            ink += MvGdi_GetPixel(dc, x, y) != 0xFFFFFF;
    state.counters["inked"] = ink;
    // Only page 1 is painted, so a figure above 1 here means that the 40 questions did not all fit
    // and the timing covers fewer.
    state.counters["pages"] = s.d->pageCount;
    // The bitmap must be out of the device context before it is deleted, so the former object is
    // selected back first.
    MvGdi_SelectObject(dc, old);
    MvGdi_DeleteObject(bmp);
    s.mu.m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    state.counters["tiles"] = s.d->body->count;
    state.counters["errors"] = s.mu.ErrStat_HowMany();
}

void BM_DecodePageJpeg(benchmark::State& state) {
    SETUP& s = Setup();
    for (auto _ : state) {
        PICTURE p;
        Pic_Init(&p, 0);
        // A load that reports success but leaves the picture empty counts as a failure too.
        if (Pic_LoadFile(&p, s.jpeg.c_str(), nullptr) != 0 || Pic_IsEmpty(&p))
            state.SkipWithError("load failed");
        // Freed inside the loop, after a failed load as well, so no iteration starts with an
        // earlier picture; the time to free it is counted.
        Pic_Free(&p);
    }
}

BENCHMARK(BM_PaintPageOf40Questions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePageJpeg)->Unit(benchmark::kMillisecond);

} // namespace
