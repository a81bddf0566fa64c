// Reading a 100 MB file of sized records with running checksums, side by
// side with read() of the same bytes into the same buffer; summing the whole
// file as one block skipped with its checksum (SkipBlock, as the answer
// section's columns are summed at an open) beside the same read(); and the
// checksum on its own (bytes per second).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "util/vellcore.h"

namespace {

constexpr int64_t kFileBytes = 100 << 20;

// A file of records of the given size, written once per size.
std::string RecordFile(int recSize) {
    std::string path = "/tmp/vellcore-bench-" + std::to_string(recSize) + ".rcd";
    if (pbase::FileSize(path) > 0) return path;
    std::vector<uint8_t> rec(size_t(recSize) + 2);
    rec[0] = uint8_t(recSize);
    rec[1] = uint8_t(recSize >> 8);
    for (int i = 0; i < recSize; ++i)
        rec[size_t(i) + 2] = uint8_t(i * 31);
    std::vector<uint8_t> all;
    while (int64_t(all.size()) + int64_t(rec.size()) <= kFileBytes)
        all.insert(all.end(), rec.begin(), rec.end());
    pbase::WriteFileAtomic(path, all.data(), all.size());
    return path;
}

void BM_ReadSizedRcd(benchmark::State& state) {
    std::string path = RecordFile(int(state.range(0)));
    MORVELL_UTIL mu;
    mu.InitInstance(nullptr, nullptr, nullptr, "bench");
    std::vector<char> buf(32768);
    int64_t bytes = 0;
    for (auto _ : state) {
        MV_HFILE h = nullptr;
        mu.FileOpen(path.c_str(), MV_GENERIC_READ, &h, 0);
        uint32_t cs = 0;
        int len = 0;
        while (mu.FileReadSizedRcd(h, buf.data(), &len, 32767, &cs) == 0)
            bytes += len + 2;
        benchmark::DoNotOptimize(cs);
        mu.FileClose(&h);
        mu.ErrStat_Clear(3);
    }
    state.SetBytesProcessed(bytes);
    mu.ExitInstance();
}

// The same bytes with read() into the same 32 KB buffer.
void BM_PlainRead(benchmark::State& state) {
    std::string path = RecordFile(int(state.range(0)));
    std::vector<char> buf(32768);
    int64_t bytes = 0;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        ssize_t k;
        while ((k = ::read(fd, buf.data(), buf.size())) > 0)
            bytes += k;
        ::close(fd);
    }
    state.SetBytesProcessed(bytes);
}

void BM_SkipBlockSummed(benchmark::State& state) {
    std::string path = RecordFile(32000);
    const int64_t size = pbase::FileSize(path);
    MORVELL_UTIL mu;
    mu.InitInstance(nullptr, nullptr, nullptr, "bench");
    for (auto _ : state) {
        MV_HFILE h = nullptr;
        mu.FileOpen(path.c_str(), MV_GENERIC_READ, &h, 0);
        uint32_t cs = 0;
        if (mu.SkipBlock(h, int32_t(size), &cs) != 0) state.SkipWithError("skip failed");
        benchmark::DoNotOptimize(cs);
        mu.FileClose(&h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    mu.ExitInstance();
}

void BM_Checksum(benchmark::State& state) {
    std::vector<uint8_t> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(MORVELL_UTIL::ChecksumBlk(data.data(), int32_t(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_ReadSizedRcd)->Arg(32000)->Arg(4000)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Arg(32000)->Arg(4000)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkipBlockSummed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checksum);

} // namespace
