// Open and save of a project at the object limits (2000 questions, 999
// scales, 120 text styles, 3000 tiles in a questionnaire) and at half of
// them (the first argument, percent of the limits), each side by side in
// one run with a copy of the file's bytes (bench/common/paired.h: both
// sides in every iteration, in an order drawn at random, the ratio of their
// times a counter). The project file is in the page cache throughout.
//
// Like for like: a copy writes a new file every time (a fresh name; the
// file it made is removed untimed), never over its own last output, which
// this file system makes about 12 times slower than writing a new file;
// and a copy syncs where its project side syncs, the same way, or neither
// syncs.
//   BM_Open: the whole File Open of the saved file (Proj_ValidateOpen, then
//     Proj_OpenConvert); per_copy against the file read whole with one read()
//     and written whole with one write() into a new file in memory
//     (/dev/shm), not synced.
//   BM_Save: File Save As over an existing file, as the program saves: a
//     temporary file beside it written through the record writer, synced,
//     renamed over the target and the folder synced. The second argument is
//     where: 0 a folder on the disk (/tmp), so the syncs reach the disk; 1 a
//     folder in memory (/dev/shm), where a sync costs nothing. Against the
//     copy in the same folder: per_copy the copy without a sync (the figure
//     in memory), per_synced_copy the copy made durable as the save makes
//     its file (a new file synced, renamed over the target, the folder
//     synced; the figure on the disk).
//   BM_CopyBytes and BM_CopyBytesSynced: those two copies alone, with the
//     second argument as for the save.
//   BM_CopyWithCp: `cp` of the file into a new file (its process start
//     counted).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_start.h"
#include "bench/common/paired.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "tests/project_file/project_builder.h"
#include "util/progress.h"
#include "util/vellcore.h"

namespace {

using benchpair::Sync;

// A folder of the run under root, removed when the run ends.
struct RunFolder {
    std::string dir;
    explicit RunFolder(const char* root)
        : dir(std::string(root) + "/zq5bench" + std::to_string(::getpid())) {
        pbase::CreateDir(dir, true);
    }
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The project files and the saves and copies on the disk.
const std::string& Folder() {
    static const RunFolder disk("/tmp");
    return disk.dir;
}

// The folder of a save or copy: on the disk, or in memory.
const std::string& TargetFolder(int64_t inMemory) {
    static const RunFolder mem("/dev/shm");
    return inMemory ? mem.dir : Folder();
}

std::string FileOf(int percent) {
    return Folder() + "/limit" + std::to_string(percent) + ".zq5";
}

// The project of the given share of the limits, built once, saved to its file.
void Project(int percent) {
    static int built = -1;
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static bool ready = [] {
        Bench_StartProgram(mu, progress);
        Folder();
        return true;
    }();
    (void)ready;
    if (built == percent) return;
    Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
    Proj_BuildContent(
        {999 * percent / 100, 120 * percent / 100, 2000 * percent / 100, 3000 * percent / 100});
    Proj_SaveAs(FileOf(percent).c_str(), nullptr, 0, 0);
    benchpair::WriteBack(FileOf(percent));
    built = percent;
}

void SetBytes(benchmark::State& state, const std::string& path) {
    int64_t size = pbase::FileSize(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_bytes"] = double(size);
}

// A copy of the file into folder as an anchor side: a plain copy into a new
// file, removed untimed; a synced one replaces its own target.
benchpair::Side CopySide(const std::string& name, const std::string& from,
                         const std::string& folder, Sync sync) {
    auto made = std::make_shared<std::string>();
    auto buf = std::make_shared<std::vector<char>>();
    const std::string to = folder + "/" + name + ".zq5";
    return {name,
            [=] {
                *made = benchpair::Copy(from, to, sync, *buf);
                return !made->empty();
            },
            [=] {
                if (sync == Sync::None) pbase::DeleteFile(*made);
            }};
}

void BM_Open(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    const std::string path = FileOf(percent);
    benchpair::Run(state, {{"", [&] { return Bench_OpenProject(path); }, nullptr},
                           CopySide("copy", path, TargetFolder(1), Sync::None)});
    SetBytes(state, path);
}

void BM_Save(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    const std::string& folder = TargetFolder(state.range(1));
    const std::string path = folder + "/save" + std::to_string(percent) + ".zq5";
    if (Proj_SaveAs(path.c_str(), nullptr, 0, 0) != 1) return state.SkipWithError("save failed");
    benchpair::Run(state,
                   {{"", [&] { return Proj_SaveAs(path.c_str(), nullptr, 0, 0) == 1; }, nullptr},
                    CopySide("copy", FileOf(percent), folder, Sync::None),
                    CopySide("synced_copy", FileOf(percent), folder, Sync::Replace)});
    SetBytes(state, path);
}

void CopyAlone(benchmark::State& state, Sync sync) {
    int percent = int(state.range(0));
    Project(percent);
    const std::string from = FileOf(percent);
    benchpair::Side copy = CopySide(sync == Sync::None ? "copy" : "synced_copy", from,
                                    TargetFolder(state.range(1)), sync);
    for (auto _ : state) {
        if (!copy.run()) state.SkipWithError("copy failed");
        state.PauseTiming();
        copy.settle();
        state.ResumeTiming();
    }
    SetBytes(state, from);
}

void BM_CopyBytes(benchmark::State& state) {
    CopyAlone(state, Sync::None);
}

void BM_CopyBytesSynced(benchmark::State& state) {
    CopyAlone(state, Sync::Replace);
}

void BM_CopyWithCp(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    const std::string from = FileOf(percent);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string to = benchpair::FreshName(Folder(), "cp");
        const std::string cmd = "cp '" + from + "' '" + to + "'";
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
        state.PauseTiming();
        pbase::DeleteFile(to);
        state.ResumeTiming();
    }
    SetBytes(state, from);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({50, 0})->Args({100, 0})->Args({50, 1})->Args({100, 1});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Open)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBytes)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_CopyBytesSynced)->Apply(Sizes);
BENCHMARK(BM_CopyWithCp)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
