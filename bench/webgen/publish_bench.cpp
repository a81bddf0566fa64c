// Publishing a survey of 200 questions on 20 pages (written, number,
// rating, checkbox and grid questions) with Web_Publish31, beside plain
// loops that write the same files with the same bytes (taken from a first
// publish) with open/write/close. Like for like, every side writes into a
// fresh publish folder: the folder and what it held are removed and its
// folders made again, untimed, after every side, so that no side pays for
// truncating the files of the one before, nor runs behind its writeback.
//   BM_Publish31/where runs the publish and both loops side by side
//     (bench/common/paired.h: all three in every iteration, in an order drawn
//     at random): where is 0 for a publish folder on the disk (/tmp), 1 for
//     one in memory (/dev/shm). per_plain and cpu_per_plain set it against
//     the plain loop, which syncs nothing (the figure in memory, by wall and
//     by CPU time); per_durable against the loop that makes its files durable
//     the way the publish must: it writes them and syncs each folder it wrote
//     into once at the end (the figure on the disk). The CPU times are the
//     whole process's (folder syncs on threads of their own count as the
//     publish's).
//   BM_PlainWrites: the plain loop alone, on the disk; user_ms and sys_ms
//     split its CPU time into user and system time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "bench/common/paired.h"
#include "tests/webgen/publish_fixture.h"

namespace {

class Survey : public PublishTest {
public:
    void TestBody() override {}
    void Start() {
        SetUp();
        const int written = AddScale(SC_WRITTEN), number = AddScale(SC_NUMBERS),
                  rating = RatingScale(1, 5), boxes = CheckScale(5, true, true, true);
        // The fixture's survey has one written question on each of pages
        // 1-3; every page gets its ten questions.
        for (int page = 1; page <= 20; ++page) {
            int left = 10 - (page <= 3 ? 1 : 0);
            auto one = [&](int scale, int layout) {
                Place(QstTile(AddQ(scale, "A question of the survey"), layout), page, 0, 6000);
                --left;
            };
            one(number, ENTRY_WRITE_IN);
            one(number, ENTRY_WRITE_IN);
            one(rating, ENTRY_CHECKBOXES);
            one(rating, ENTRY_CHECKBOXES);
            one(boxes, ENTRY_CHECKBOXES);
            one(boxes, ENTRY_CHECKBOXES);
            const int q1 = AddQ(written, "Grid row one"), q2 = AddQ(written, "Grid row two");
            Place(GridTile(AddGrid(2, 1, {int16_t(q1), int16_t(q2)}), {1, 2}, {1}, ENTRY_WRITE_IN),
                  page, 0, 6000);
            left -= 2;
            while (left > 0)
                one(written, ENTRY_WRITE_IN);
        }
        BuildPages();
    }
    void Stop() {
        std::error_code ec;
        if (!moved.empty()) std::filesystem::remove_all(moved, ec);
        TearDown();
    }
    int Run() {
        const int rc = Publish();
        if (rc) std::fprintf(stderr, "the publish failed (%d) at %s\n", rc, errName);
        return rc;
    }
    const std::string& Folder() const { return pub; }
    // The publish folder (and the preview's) moved into a new folder of
    // root.
    void MoveTo(const std::string& root) {
        moved = benchpair::FreshName(root, "zqpubbench");
        pub = moved + "/pub/";
        content = pub + "Content/";
        projectDir = pub + "Project/";
        preview = moved + "/preview/";
        for (const std::string& d : {pub, content, projectDir, preview})
            std::filesystem::create_directories(d);
        PUBLISH_PATHS* p = Web_Paths();
        std::snprintf(p->publishFolder, sizeof p->publishFolder, "%s", pub.c_str());
        std::snprintf(p->contentFolder, sizeof p->contentFolder, "%s", content.c_str());
        std::snprintf(p->projectFolder, sizeof p->projectFolder, "%s", projectDir.c_str());
        std::snprintf(p->previewFolder, sizeof p->previewFolder, "%s", preview.c_str());
        for (SERVER_SITE* s : {&own, &hosted})
            SiteText(s, SITE_PUBLISH_FOLDER, pub.c_str());
        UseSite(own);
    }
    std::string moved;
};

std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) {
            std::string text;
            pbase::ReadFileText(e.path().string(), text);
            files[e.path().string()] = text;
        }
    return files;
}

// The publish folder made empty again, with the folders of the files in it.
void Fresh(const std::string& folder, const std::set<std::string>& dirs) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    for (const std::string& d : dirs)
        std::filesystem::create_directories(d, ec);
}

// The process's user and system CPU time so far, in seconds.
struct CpuTimes {
    double user = 0, sys = 0;
};
CpuTimes Cpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return {double(r.ru_utime.tv_sec) + double(r.ru_utime.tv_usec) * 1e-6,
            double(r.ru_stime.tv_sec) + double(r.ru_stime.tv_usec) * 1e-6};
}

// Sums the user and system time of the timed parts of the iterations.
struct CpuSplit {
    CpuTimes sum, at;
    void Start() { at = Cpu(); }
    void Stop() {
        const CpuTimes now = Cpu();
        sum.user += now.user - at.user;
        sum.sys += now.sys - at.sys;
    }
    void Report(benchmark::State& state) const {
        const double n = state.iterations() ? double(state.iterations()) : 1;
        state.counters["user_ms"] = sum.user * 1e3 / n;
        state.counters["sys_ms"] = sum.sys * 1e3 / n;
    }
};

std::set<std::string> Dirs(const std::string& folder) {
    std::set<std::string> dirs;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_directory()) dirs.insert(e.path().string());
    return dirs;
}

// Writes the files with open/write/close; with durable, each folder written
// into is synced once at the end.
bool WriteLoop(const std::map<std::string, std::string>& files, bool durable) {
    std::set<std::string> folders;
    for (const auto& [path, text] : files) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
            return false;
        }
        const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (::close(fd) != 0 || !ok) return false;
        if (durable) folders.insert(path.substr(0, path.rfind('/')));
    }
    for (const std::string& f : folders)
        benchpair::SyncFolder(f);
    return true;
}

void BM_Publish31(benchmark::State& state) {
    Survey s;
    s.Start();
    if (state.range(0)) s.MoveTo("/dev/shm");
    if (s.Run() != 0) return state.SkipWithError("the publish failed");
    const auto files = Files(s.Folder());
    int64_t bytes = 0;
    for (const auto& [path, text] : files)
        bytes += int64_t(text.size());
    const auto dirs = Dirs(s.Folder());
    const auto fresh = [&] { Fresh(s.Folder(), dirs); };
    fresh();
    benchpair::Run(state, {{"", [&] { return s.Run() == 0; }, fresh},
                           {"plain", [&] { return WriteLoop(files, false); }, fresh},
                           {"durable", [&] { return WriteLoop(files, true); }, fresh}});
    state.counters["files"] = double(files.size());
    state.counters["bytes"] = double(bytes);
    state.counters["questions"] = double(Qst_Count(Qst_ProjectStore()));
    s.Stop();
}
BENCHMARK(BM_Publish31)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainWrites(benchmark::State& state) {
    Survey s;
    s.Start();
    s.Run();
    const auto files = Files(s.Folder());
    const auto dirs = Dirs(s.Folder());
    int64_t bytes = 0;
    for (const auto& [path, text] : files)
        bytes += int64_t(text.size());
    CpuSplit split;
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(s.Folder(), dirs);
        state.ResumeTiming();
        split.Start();
        if (!WriteLoop(files, false)) state.SkipWithError("a write failed");
        split.Stop();
    }
    split.Report(state);
    state.counters["files"] = double(files.size());
    state.counters["bytes"] = double(bytes);
    s.Stop();
}
BENCHMARK(BM_PlainWrites)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
