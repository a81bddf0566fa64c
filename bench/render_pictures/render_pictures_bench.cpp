// Loading a 4000 x 3000 JPEG picture side by side with `djpeg` decoding the
// same file into a BMP written to /dev/null (its process start counted, no
// file written), and writing a picture section that holds 20 MB of
// embedded pictures side by side with `cp` of a file of that size. The
// ratios of the times are the figures. Like for like, both writers write a
// new file every iteration (a fresh name, the last one removed untimed) and
// neither syncs it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_start.h"
#include "platform/base/files.h"
#include "platform/paint/dib.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/rcdio.h"
#include "render/gfx_layout.h"
#include "project/pic_file.h"
#include "project/picture.h"
#include "tests/platform_paint/picture_files.h"
#include "tests/project_file/project_builder.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

const std::string& Folder() {
    static const std::string dir = "/tmp/zqpicbench" + std::to_string(::getpid());
    return dir;
}

void Start() {
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static bool ready = [] {
        Bench_StartProgram(mu, progress);
        mu.PaintStart();
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        pbase::CreateDir(Folder(), true);
        return true;
    }();
    (void)ready;
}

const std::string& Jpeg() {
    static const std::string path = [] {
        Start();
        std::string p = Folder() + "/photo.jpg";
        std::vector<uint8_t> b = picture_files::JpegFile(4000, 3000);
        pbase::WriteFileAtomic(p, b.data(), b.size());
        return p;
    }();
    return path;
}

void BM_LoadJpeg(benchmark::State& state) {
    const std::string& path = Jpeg();
    for (auto _ : state) {
        PICTURE p;
        Pic_Init(&p, 0);
        if (Pic_LoadFile(&p, path.c_str(), nullptr) != 0 || Pic_IsEmpty(&p))
            state.SkipWithError("load failed");
        Pic_Free(&p);
    }
}

void BM_DjpegToBmp(benchmark::State& state) {
    const std::string cmd = "djpeg -bmp -outfile /dev/null '" + Jpeg() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("djpeg failed");
}

// 20 embedded 24-bit pictures of 1 MB each in the project's list, each
// shown by a page graphic of the first document so that none is purged.
PIC_LIST* TwentyMegabytes() {
    static PIC_LIST* list = [] {
        Start();
        PIC_LIST* l = Pic_ProjectList();
        DOCUMENT* d = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
        for (int i = 0; i < 20; ++i) {
            std::vector<uint8_t> dib = ppaint::MakeDib(1024, 341, 24, {});
            for (size_t k = 40; k < dib.size(); ++k)
                dib[k] = uint8_t(k * 7 + size_t(i));
            PICTURE p;
            Pic_Init(&p, 0);
            Pic_SetDib(&p, dib.data(), int32_t(dib.size()));
            const int n = Pic_AddToList(l, &p);
            TILE_REF r;
            Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
            Tile_SetGraphicKind(&r, GFX_PICTURE);
            Tile_SetPictureNum(&r, n);
            Tile_Insert(d->pageGraphics, &r, i + 1, 1, nullptr, 1, 1, 0);
        }
        return l;
    }();
    return list;
}

void BM_WriteSection(benchmark::State& state) {
    PIC_LIST* l = TwentyMegabytes();
    MORVELL_UTIL* u = Proj_Get()->util;
    const std::string path = Folder() + "/section.bin";
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pbase::DeleteFile(path);
        state.ResumeTiming();
        MV_HFILE h = nullptr;
        u->FileOpen(path.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 1);
        RCD_FILE rf{};
        Proj_RcdFileInitWrite(&rf, h, path.c_str());
        rf.nRev = 5001;
        PROJ_RCDFILE_IO io(u, &rf);
        if (Pic_WriteList(l, io, 0, path.c_str()) != 0) state.SkipWithError("write failed");
        Proj_RcdFileClose(&rf);
        bytes = pbase::FileSize(path);
    }
    state.counters["file_bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_CpOfTheSameSize(benchmark::State& state) {
    TwentyMegabytes();
    const std::string from = Folder() + "/same.bin", to = Folder() + "/same-copy.bin";
    std::vector<uint8_t> b(size_t(20 * 1024 * 1024 + 4096), 0x5A);
    pbase::WriteFileAtomic(from, b.data(), b.size());
    const std::string cmd = "cp '" + from + "' '" + to + "'";
    for (auto _ : state) {
        state.PauseTiming();
        pbase::DeleteFile(to);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegToBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpOfTheSameSize)->Unit(benchmark::kMillisecond);

} // namespace
