// Open and save of a project at the object limits (2000 questions, 999
// scales, 120 text styles, 3000 tiles in a questionnaire) and at half of
// them (the first argument, percent of the limits), side by side in one run
// with copying the file's bytes (bytes per second; the ratio of the times is
// the figure). The file is in the page cache throughout.
//   BM_Open: the whole File Open of the saved file (Proj_ValidateOpen, then
//     Proj_OpenConvert), against BM_CopyBytes.
//   BM_Save: File Save As over an existing file, as the program saves: a
//     temporary file beside it written through the record writer, synced,
//     renamed over the target and the folder synced. The second argument is
//     where: 0 a folder on the disk (/tmp), so the syncs reach the disk; 1 a
//     folder in memory (/dev/shm), where a sync costs nothing: the save
//     without its syncs.
//   BM_CopyBytes: the file read whole and written to a new file in this
//     process, without a sync; with the second argument 0 on the disk, 1 in
//     memory. BM_CopyBytesSynced: the same with an fsync before the close,
//     the reference for the save with its syncs.
//   BM_CopyWithCp: `cp` of the file (its process start counted).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/bench_start.h"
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

const std::string& Folder() {
    static const std::string dir = "/tmp/zq5bench" + std::to_string(::getpid());
    return dir;
}

// The folder of a save or copy: on the disk, or in memory (removed when the
// run ends).
struct MemoryFolder {
    std::string dir = "/dev/shm/zq5bench" + std::to_string(::getpid());
    MemoryFolder() { pbase::CreateDir(dir, true); }
    ~MemoryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
const std::string& TargetFolder(int64_t inMemory) {
    static const MemoryFolder mem;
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
        pbase::CreateDir(Folder(), true);
        return true;
    }();
    (void)ready;
    if (built == percent) return;
    Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
    Proj_BuildContent(
        {999 * percent / 100, 120 * percent / 100, 2000 * percent / 100, 3000 * percent / 100});
    Proj_SaveAs(FileOf(percent).c_str(), nullptr, 0, 0);
    built = percent;
}

void SetBytes(benchmark::State& state, const std::string& path) {
    int64_t size = pbase::FileSize(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["file_bytes"] = double(size);
}

void BM_Save(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    std::string path = TargetFolder(state.range(1)) + "/save" + std::to_string(percent) + ".zq5";
    for (auto _ : state)
        if (Proj_SaveAs(path.c_str(), nullptr, 0, 0) != 1) state.SkipWithError("save failed");
    SetBytes(state, path);
}

void BM_Open(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    std::string path = FileOf(percent);
    for (auto _ : state) {
        RCD_FILE ctx{};
        PROJ_FILE_HDR hdr{};
        int outcome = 0, readOnly = 0;
        if (!Proj_ValidateOpen(path.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr) ||
            !Proj_OpenConvert(path.c_str(), nullptr, &ctx, outcome, readOnly, &hdr))
            state.SkipWithError("open failed");
    }
    SetBytes(state, path);
}

void BM_CopyWithCp(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    std::string from = FileOf(percent), to = Folder() + "/cp.zq5";
    std::string cmd = "cp '" + from + "' '" + to + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
    SetBytes(state, from);
}

void CopyBytes(benchmark::State& state, bool sync) {
    int percent = int(state.range(0));
    Project(percent);
    std::string from = FileOf(percent), to = TargetFolder(state.range(1)) + "/copy.zq5";
    std::vector<uint8_t> b;
    for (auto _ : state) {
        pbase::ReadFileBytes(from, b);
        pbase::File f;
        if (!f.Open(to, pbase::OpenMode::CreateAlways) || !f.Write(b.data(), b.size()) ||
            (sync && !f.Flush()) || !f.Close())
            state.SkipWithError("copy failed");
    }
    SetBytes(state, from);
}

void BM_CopyBytes(benchmark::State& state) {
    CopyBytes(state, false);
}

void BM_CopyBytesSynced(benchmark::State& state) {
    CopyBytes(state, true);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({50, 0})->Args({100, 0})->Args({50, 1})->Args({100, 1});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Open)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBytes)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_CopyBytesSynced)->Apply(Sizes);
BENCHMARK(BM_CopyWithCp)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
