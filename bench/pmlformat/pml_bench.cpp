// Reading and writing a tagged file of 100,000 data records of 50 fields;
// and making 200,000 unique identifiers one after the other, as an import
// of as many records does (about 11 rounds of the identifiers' counter),
// with the CPU time beside the wall time (a wait that spins shows as CPU).
#include "pmlformat/brindlex.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRecords = 100000;
constexpr int kFields = 50;
constexpr int kIdentifiers = 200000;

// The process id keeps two runs at the same time on separate files. Both file benchmarks use this
// one path, so each deletes the file before it returns.
std::string BenchPath() {
    return pbase::PathJoin(pbase::TempFolder(),
                           "brindlex-bench-" + std::to_string(getpid()) + ".pm3");
}

// Returns 0, or the first code that was not 0: both loops test rc, so a failure stops the writing
// at once.
int16_t WriteFile(const std::string& path) {
    PML_FILEHDR hdr;
    std::memset(&hdr, 0, sizeof hdr);
    std::strcpy(hdr.createdBy, "Bench");
    PML_WRITER32* w = nullptr;
    int16_t rc = PmlStartWrite(&w, path.c_str(), &hdr, 1, 0);
    if (rc == 0) rc = PML_WriteStr(w->file, "</PML>\r\n\r\n");
    char text[32];
    for (int r = 0; r < kRecords && rc == 0; ++r) {
        // The record opens with this date answer, ahead of the numbered fields 1 to 50, so 51
        // answers are written for each record.
        PML_FIELDCODE fc = {PML_FC_FDT, 0, 0};
        rc = PML_AnsiAnsOut(w, &fc, "Dec 15, 26 05:30");
        for (int f = 1; f <= kFields && rc == 0; ++f) {
            fc = {int16_t(f), 0, 0};
            // Fields 5, 10 and so on to 50 are text, the other 40 are whole numbers from 0 to 10.
            // Record 100 gets "answer 3 & more" in its text fields, and (100 + 1) % 11 = 2 in
            // field 1.
            if (f % 5 == 0) {
                std::snprintf(text, sizeof text, "answer %d & more", r % 97);
                rc = PML_AnsiAnsOut(w, &fc, text);
            } else {
                rc = PML_IntAnsOut(w, &fc, (r + f) % 11);
            }
        }
        if (rc == 0) rc = PML_WriteBuff(w->file, "\r\n", 2);
    }
    // The writer is ended on either path. After a failure the code of the failed write is
    // returned, not that of the abort.
    if (rc == 0) return PmlFinishWriteAppend(&w);
    PmlAbortWriteAppend(&w);
    return rc;
}

void BM_WriteRecords(benchmark::State& state) {
    std::string path = BenchPath();
    for (auto _ : state) {
        if (WriteFile(path) != 0) state.SkipWithError("write failed");
    }
    // The size has to be read before the file is deleted.
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(path));
    pbase::DeleteFile(path);
}

void BM_ReadRecords(benchmark::State& state) {
    std::string path = BenchPath();
    // The file is written once, outside the timing. An error set before the loop makes the library
    // run no iterations, so a file that failed to write is not read.
    if (WriteFile(path) != 0) state.SkipWithError("write failed");
    char buf[256];
    for (auto _ : state) {
        PML_READER32* r = nullptr;
        int32_t count = 0;
        int64_t values = 0;
        // The order matters: open, skip past the header, then start the data, which yields the
        // record count. The first step that fails cuts the rest short.
        if (PML_StartReader(&r, path.c_str(), 0) != 0 ||
            PML_SkipToTag(r, PML_TAG_PML_END, 0) != 0 || PML_StartDataRandom(r, &count) != 0 ||
            count != kRecords) {
            state.SkipWithError("read failed");
        } else {
            // Records are numbered from 1, hence the inclusive bound.
            for (int32_t n = 1; n <= count; ++n) {
                PML_GotoRecord(r, n, nullptr, nullptr, nullptr, 0);
                PML_FIELDCODE fc;
                while (PML_EnumAnswers(r, &fc, buf, sizeof buf) == 0)
                    ++values;
            }
        }
        // Without this the compiler could treat the count as unused.
        benchmark::DoNotOptimize(values);
        PML_EndReader(&r, 1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * pbase::FileSize(path));
    pbase::DeleteFile(path);
}

void BM_MakeIdentifiers(benchmark::State& state) {
    char id[14];
    for (auto _ : state)
        for (int i = 0; i < kIdentifiers; ++i) {
            GetMorvellUID(id);
            benchmark::DoNotOptimize(id);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIdentifiers);
}

} // namespace

// One iteration already makes 200,000 identifiers. Real time makes the rate include any time spent
// asleep.
BENCHMARK(BM_MakeIdentifiers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);
