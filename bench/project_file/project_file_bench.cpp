// Open and save of a project at the object limits (2000 questions, 999
// scales, 120 text styles, 3000 tiles in a questionnaire) and at half of
// them, side by side with copying the file's bytes: by `cp`, and by reading
// and writing them in this process (bytes per second; the ratio of the
// times is the figure).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

std::string FileOf(int percent) {
    return Folder() + "/limit" + std::to_string(percent) + ".zq5";
}

// The project of the given share of the limits, built once, saved to its file.
void Project(int percent) {
    static int built = -1;
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        pui::EnsureApp();
        Proj_StartForFiles(mu, progress);
        Proj_InstallSkipViews();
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
    std::string path = Folder() + "/save" + std::to_string(percent) + ".zq5";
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

void BM_CopyBytes(benchmark::State& state) {
    int percent = int(state.range(0));
    Project(percent);
    std::string from = FileOf(percent), to = Folder() + "/copy.zq5";
    std::vector<uint8_t> b;
    for (auto _ : state) {
        pbase::ReadFileBytes(from, b);
        pbase::File f;
        if (!f.Open(to, pbase::OpenMode::CreateAlways) || !f.Write(b.data(), b.size()))
            state.SkipWithError("copy failed");
    }
    SetBytes(state, from);
}

BENCHMARK(BM_Save)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWithCp)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBytes)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
