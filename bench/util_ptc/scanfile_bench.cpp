// Indexing a 200 MB comma-delimited file of 20 fields a record, side by side
// with `wc -l` on the same file. The file is generated at run time in a
// temporary folder and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/base/files.h"
#include "util/morvell_util.h"
#include "util/scanfile.h"

namespace {

// Both benchmarks work on one generated file, which In() builds on the first call, before either
// timing loop starts, so generation is never timed. Field contents come from a generator with a
// fixed seed, so each run measures the same bytes. The size here is a lower bound: whole records
// are added until it is reached, and throughput is computed from it rather than from the exact
// length.
constexpr size_t kFileBytes = 200u * 1024 * 1024;

struct Input {
    std::string dir, path;
    MORVELL_UTIL util;
    long lines = 0;

    Input() {
        util.InitInstance(nullptr, nullptr, nullptr, "bench");
        char tmpl[] = "/tmp/zq_bench_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        path = dir + "/answers.csv";
        // Answers as an import sees them: numbers, codes, short texts, now and
        // then a quoted text holding the delimiter.
        std::mt19937 rng(20031205);
        std::string text, rec;
        // The slack holds the record that crosses the limit: at most 20 quoted fields of 20
        // characters, 19 commas and CR LF, 421 bytes, so the text never reallocates.
        text.reserve(kFileBytes + 4096);
        static const char* const kWords[] = {
            "yes", "no", "maybe", "North", "South", "very satisfied", "n/a", "Smith", "2003-03-05"};
        while (text.size() < kFileBytes) {
            rec.clear();
            for (int f = 0; f < 20; ++f) {
                if (f) rec += ',';
                unsigned r = rng();
                // One draw picks both the kind of field and its value: r = 1234 gives 1234 % 5 =
                // 4, hence "234.4".
                switch (r % 5) {
                case 0:
                    rec += std::to_string(r % 100000);
                    break;
                case 1:
                    rec += std::to_string(r % 7 + 1);
                    break;
                case 2:
                    rec += kWords[(r >> 8) % 9];
                    break;
                case 3:
                    // The comma lies inside the quotes, so "North, 42" is still one field of the
                    // 20.
                    rec += "\"" + std::string(kWords[(r >> 8) % 9]) + ", " +
                           std::to_string(r % 97) + "\"";
                    break;
                default:
                    rec += std::to_string(r % 1000) + "." + std::to_string(r % 10);
                    break;
                }
            }
            rec += "\r\n";
            text += rec;
            ++lines;
        }
        if (!pbase::WriteFileAtomic(path, text)) std::abort();
    }
    ~Input() {
        pbase::DeleteFile(path);
        pbase::RemoveDir(dir);
        util.ExitInstance();
    }
};

Input& In() {
    static auto* in = new Input;
    // Deletes the input at normal exit, which removes the file and its folder.
    static struct Cleanup {
        ~Cleanup() { delete in; }
    } cleanup;
    return *in;
}

void BM_WcLines(benchmark::State& state) {
    Input& in = In();
    std::string cmd = "wc -l " + in.path;
    long lines = 0;
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p || fscanf(p, "%ld", &lines) != 1) state.SkipWithError("wc failed");
        if (p) pclose(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
    state.counters["lines"] = double(lines);
}

void BM_IndexDelimited(benchmark::State& state) {
    Input& in = In();
    long records = 0;
    short fields = 0;
    double indexBytes = 0;
    for (auto _ : state) {
        pbase::File f;
        SCANFILE* sf = nullptr;
        // CreateSF runs only if the open succeeded; both are part of the timed work.
        if (!f.Open(in.path, pbase::OpenMode::Read) || CreateSF(&sf, &f) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        int r = sf->ToDASCII(',', 200, 0, &records, &fields, nullptr, nullptr);
        if (r != 0) state.SkipWithError("indexing failed");
        // The index is reached through sf, so its size must be taken before DestroySF.
        indexBytes = double(in.util.ShoSize(sf->m_pIndex));
        DestroySF(&sf);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
    state.counters["records"] = double(records);
    state.counters["fields"] = double(fields);
    // records stays 0 when the first open fails, hence the test before dividing.
    state.counters["index_bytes_per_record"] = records ? indexBytes / double(records) : 0;
}

} // namespace

// wc runs in a child process, whose work this process's CPU time would miss, so wall time is used
// for both.
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_IndexDelimited)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
