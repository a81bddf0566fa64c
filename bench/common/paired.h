// Side by side in one run: every iteration runs the project's side and each
// anchor once, in an order drawn at random, each timed by the wall clock
// (and by CPU time); an untimed step after each side lets its
// leftovers (its files' writeback, a removal) settle before the next side
// starts, so that no side runs behind another's work. The iteration's time
// is the project's side; for each anchor the counters give its median time
// (<name>_ms) and the median of the iteration's ratios (per_<name>, the
// project's time over the anchor's), which holds where the machine's load
// drifts from one iteration to the next. cpu_per_<name> is the same ratio
// by CPU time: the process's with its waited-for children's (work a side
// hands to threads of its own or runs as a program counts as its own). load_avg is the machine's
// one-minute load at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace benchpair {

struct Side {
    std::string name;             // "" for the project's side
    std::function<bool()> run;    // false: the side failed
    std::function<void()> settle; // untimed, after the side (may be empty)
};

// The process's CPU time with that of the children it waited for (an
// anchor run as a program of its own).
inline double CpuSeconds() {
    double s = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage r{};
        getrusage(who, &r);
        s += double(r.ru_utime.tv_sec) + double(r.ru_stime.tv_sec) +
             1e-6 * double(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
    }
    return s;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double LoadAverage() {
    double l = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1) l = -1;
        std::fclose(f);
    }
    return l;
}

// Runs the project's side (sides[0]) and its anchors, after one untimed
// round of each (so that both work warm: the file in the page cache, the
// buffers touched); needs UseManualTime.
inline void Run(benchmark::State& state, std::vector<Side> sides) {
    std::mt19937 order(std::random_device{}());
    const size_t n = sides.size();
    for (Side& s : sides) {
        if (!s.run()) {
            const std::string what =
                (s.name.empty() ? std::string("the project's side") : s.name) + " failed";
            state.SkipWithError(what.c_str());
            return;
        }
        if (s.settle) s.settle();
    }
    std::vector<std::vector<double>> wall(n), cpu(n), ratio(n), cpuRatio(n);
    std::vector<size_t> turn(n);
    for (auto _ : state) {
        for (size_t k = 0; k < n; ++k)
            turn[k] = k;
        std::shuffle(turn.begin(), turn.end(), order);
        std::vector<double> w(n), c(n);
        for (size_t k : turn) {
            const double c0 = CpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = sides[k].run();
            w[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            c[k] = CpuSeconds() - c0;
            if (!ok) {
                const std::string what =
                    (sides[k].name.empty() ? std::string("the project's side") : sides[k].name) +
                    " failed";
                state.SkipWithError(what.c_str());
                return;
            }
            if (sides[k].settle) sides[k].settle();
        }
        state.SetIterationTime(w[0]);
        for (size_t k = 0; k < n; ++k) {
            wall[k].push_back(w[k]);
            cpu[k].push_back(c[k]);
            if (k) {
                ratio[k].push_back(w[k] > 0 ? w[0] / w[k] : 0);
                cpuRatio[k].push_back(c[k] > 0 ? c[0] / c[k] : 0);
            }
        }
    }
    state.counters["ms"] = Median(wall[0]) * 1e3;
    state.counters["cpu_ms"] = Median(cpu[0]) * 1e3;
    for (size_t k = 1; k < n; ++k) {
        state.counters[sides[k].name + "_ms"] = Median(wall[k]) * 1e3;
        state.counters["per_" + sides[k].name] = Median(ratio[k]);
        state.counters["cpu_per_" + sides[k].name] = Median(cpuRatio[k]);
    }
    state.counters["load_avg"] = LoadAverage();
}

// ---- the anchors' file work ----

// A name in folder no earlier call of this run gave: a copy writes a new
// file, never over its own last output.
inline std::string FreshName(const std::string& folder, const std::string& stem) {
    static long n = 0;
    return folder + "/" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n);
}

// The file's pages written back to the disk and waited for (no sync of the
// file system, nothing dropped from the page cache): a side that follows
// does not run behind them.
inline void WriteBack(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::sync_file_range(
        fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    ::close(fd);
}

inline void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file another program wrote made durable as an atomic replace makes its
// file: the file synced, then its folder. False when the file cannot be
// opened or synced.
inline bool SyncFileAndFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    SyncFolder(path.substr(0, path.rfind('/')));
    return ok;
}

// How a copy makes its file durable.
enum class Sync {
    None,    // written and closed, nothing synced
    Replace, // written to a new file, fsync, renamed over the target, the folder synced:
             // what an atomic replace of a file does
};

// The file's bytes read whole (one read()) and written whole (one write())
// into a new file of to's folder; with Sync::Replace that new file is synced
// and renamed over to, and the folder synced. Returns the new file's path
// (to itself after a replace), "" on failure.
inline std::string Copy(const std::string& from, const std::string& to, Sync sync,
                        std::vector<char>& buf) {
    const int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) return {};
    struct stat st;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return {};
    }
    buf.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < buf.size()) {
        const ssize_t k = ::read(in, buf.data() + got, buf.size() - got);
        if (k <= 0) break;
        got += size_t(k);
    }
    ::close(in);
    if (got != buf.size()) return {};
    const std::string folder = to.substr(0, to.rfind('/'));
    const std::string fresh = FreshName(folder, "copy");
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) return {};
    size_t put = 0;
    while (put < buf.size()) {
        const ssize_t k = ::write(out, buf.data() + put, buf.size() - put);
        if (k <= 0) break;
        put += size_t(k);
    }
    bool ok = put == buf.size();
    if (sync == Sync::Replace) ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        ::unlink(fresh.c_str());
        return {};
    }
    if (sync == Sync::None) return fresh;
    if (::rename(fresh.c_str(), to.c_str()) != 0) return {};
    SyncFolder(folder);
    return to;
}

} // namespace benchpair
