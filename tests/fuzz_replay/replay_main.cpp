// Runs one fuzz target's entry function over inputs, as the fuzzer does but
// without it: fuzz_replay_tests <target> <folders...>. The empty input runs
// first, then every file of each folder in name order (a folder that does
// not exist holds nothing). Each input is handed over in a block of exactly
// its size, so that a read past its end shows, and its path is printed
// before it runs, so that a crash, a sanitizer's report or a hang names it.
// The leak checker runs at the end of the process with the target's own
// suppressions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#define ZQ_REPLAY_TARGET(target, suppressions)                                                     \
    extern "C" int ZqReplay_##target(const uint8_t* data, size_t size);                            \
    extern "C" __attribute__((weak)) int ZqReplayInit_##target(int* argc, char*** argv);
#include "replay_targets.inc"
#undef ZQ_REPLAY_TARGET

extern "C" const char* ZqLsan_fonts();
extern "C" const char* ZqLsan_fontconfig();

namespace {

const char* ZqLsan_none() {
    return "";
}

struct Target {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
    int (*init)(int*, char***);
    const char* (*suppressions)();
};

const Target kTargets[] = {
#define ZQ_REPLAY_TARGET(target, suppressions)                                                     \
    {#target, ZqReplay_##target, ZqReplayInit_##target, ZqLsan_##suppressions},
#include "replay_targets.inc"
#undef ZQ_REPLAY_TARGET
};

const Target* gChosen = nullptr;

void RunOne(const Target& t, const std::vector<char>& bytes) {
    // An empty input still gets a block of its own, never a null pointer.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    t.entry(copy.get(), bytes.size());
}

} // namespace

// Read by the leak checker when it first checks, at the end of the process.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return gChosen ? gChosen->suppressions() : "";
}

int main(int argc, char** argv) {
    for (const Target& t : kTargets)
        if (argc >= 2 && std::strcmp(argv[1], t.name) == 0) gChosen = &t;
    if (!gChosen) {
        std::fprintf(stderr, "usage: fuzz_replay_tests <target> <folders...>; the targets:\n");
        for (const Target& t : kTargets)
            std::fprintf(stderr, "  %s\n", t.name);
        return 2;
    }
    const Target& t = *gChosen;
    if (t.init) t.init(&argc, &argv);
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        std::vector<fs::path> here;
        for (const auto& e : fs::directory_iterator(argv[i], ec))
            if (e.is_regular_file()) here.push_back(e.path());
        std::sort(here.begin(), here.end());
        std::printf("%s: %zu inputs\n", argv[i], here.size());
        inputs.insert(inputs.end(), here.begin(), here.end());
    }
    std::printf("(the empty input)\n");
    std::fflush(stdout);
    RunOne(t, {});
    for (const fs::path& p : inputs) {
        std::printf("%s\n", p.c_str());
        std::fflush(stdout);
        std::ifstream in(p, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        if (in.bad()) {
            std::fprintf(stderr, "%s: cannot be read\n", p.c_str());
            return 1;
        }
        RunOne(t, bytes);
    }
    std::printf("%s: %zu inputs replayed\n", t.name, inputs.size() + 1);
    return 0;
}
