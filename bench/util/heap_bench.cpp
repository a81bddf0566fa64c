// The sized heap against glibc malloc/free on the same traffic: mixed
// allocate, free and resize calls of 8 to 2000 bytes over a live set of
// about 5,000 blocks (the program's typical load) and 50,000 blocks (a large
// load). The sized heap hands out zero-filled blocks and zeroes what a
// resize adds (files store whole blocks, so no stale byte may stay in
// them); BM_Calloc is glibc doing the same (calloc, realloc and a memset
// of the added bytes), the like-for-like reference beside plain malloc.
// Counters: calls per second, and the memory held from the system at the
// end of the run against the live bytes.
//
// BM_ShoHeap and BM_Malloc keep one heap for all their runs, as the program
// keeps one for its session, and start after one untimed pass of the same
// traffic: both sides then work in memory the process has touched before
// (glibc keeps its arena between runs). BM_ShoHeapFresh starts every run
// on a new heap: its time includes the first touch of every page of the
// chunks the run adds, a cost of the system's memory (tens of microseconds
// a page on some virtual machines) that the malloc side never pays here.
//
// BM_ShoHeapPerMalloc and BM_ShoHeapPerCalloc give the ratio itself: every
// iteration runs one pass of each side, in turns of order, and times each
// by the thread's CPU clock; per_malloc (per_calloc) is the sized heap's
// time over the other's. On a machine that other work slows down, the two
// sides of one iteration see the same load, so the ratio holds where the
// separate times drift.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/vellcore.h"

namespace {

constexpr int kCalls = 100000;

// One call of the traffic: the slot, the size and what to do with a full slot.
struct Call {
    int slot;
    int size;
    bool freeIt;
};

// Slots are 3/2 of the live set: a full slot is freed or resized half the
// time each, an empty one allocated, so that two thirds stay full.
std::vector<Call> Traffic(int live, int calls) {
    std::vector<Call> v;
    uint32_t r = 2463534242u;
    auto next = [&] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    int slots = live * 3 / 2;
    for (int i = 0; i < calls; ++i)
        v.push_back({int(next() % uint32_t(slots)), 8 + int(next() % 1993), (next() & 1) != 0});
    return v;
}

struct ShoSide {
    MORVELL_UTIL mu;
    ShoSide() { mu.InitInstance(nullptr, nullptr, nullptr, "bench"); }
    ~ShoSide() { mu.ExitInstance(); }
    void* Alloc(int n) {
        void* p = nullptr;
        return mu.ShoAlloc(&p, n);
    }
    void Free(void*& p) { mu.ShoFree(&p); }
    void Resize(void*& p, int, int n) { mu.ShoReSize(&p, n); }
    long Held() {
        long sys = 0;
        mu.HeapUsage(nullptr, nullptr, &sys, nullptr, nullptr);
        return sys;
    }
};

struct MallocSide {
    void* Alloc(int n) { return std::malloc(size_t(n)); }
    void Free(void*& p) {
        std::free(p);
        p = nullptr;
    }
    void Resize(void*& p, int, int n) { p = std::realloc(p, size_t(n)); }
    long Held() {
        struct mallinfo2 mi = mallinfo2();
        return long(mi.arena + mi.hblkhd);
    }
};

// glibc with the sized heap's promise: every new block reads zero, and so do
// the bytes a resize adds.
struct CallocSide : MallocSide {
    void* Alloc(int n) { return std::calloc(1, size_t(n)); }
    void Resize(void*& p, int old, int n) {
        p = std::realloc(p, size_t(n));
        if (p && n > old) std::memset(static_cast<char*>(p) + old, 0, size_t(n - old));
    }
};

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One run: the live set is made, the traffic timed (by the state, and into
// *seconds when given), then everything freed.
template <class Side>
void Pass(benchmark::State* state, Side& side, const std::vector<Call>& calls, int live,
          long* liveBytes, long* held, double* seconds = nullptr) {
    int slots = live * 3 / 2;
    std::vector<void*> p(size_t(slots), nullptr);
    std::vector<int> size(size_t(slots), 0);
    // Start from a live set of the full size.
    for (int i = 0; i < live; ++i) {
        size[size_t(i)] = 8 + (i * 7919) % 1993;
        p[size_t(i)] = side.Alloc(size[size_t(i)]);
    }
    if (state) state->ResumeTiming();
    double start = seconds ? ThreadSeconds() : 0;
    for (const Call& c : calls) {
        void*& b = p[size_t(c.slot)];
        if (!b) {
            b = side.Alloc(c.size);
            size[size_t(c.slot)] = c.size;
        } else if (c.freeIt) {
            side.Free(b);
            size[size_t(c.slot)] = 0;
        } else {
            side.Resize(b, size[size_t(c.slot)], c.size);
            size[size_t(c.slot)] = c.size;
        }
        if (b) static_cast<char*>(b)[0] = 1;
    }
    if (seconds) *seconds += ThreadSeconds() - start;
    if (state) state->PauseTiming();
    *liveBytes = 0;
    for (int n : size)
        *liveBytes += n;
    *held = side.Held();
    for (void*& b : p)
        if (b) side.Free(b);
}

template <class Side> void Counters(benchmark::State& state, long liveBytes, long held) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
    state.counters["live_bytes"] = double(liveBytes);
    state.counters["held_bytes"] = double(held);
    state.counters["held_per_live"] = liveBytes ? double(held) / double(liveBytes) : 0;
}

// One side for all runs, after an untimed pass.
template <class Side> void Run(benchmark::State& state) {
    int live = int(state.range(0));
    std::vector<Call> calls = Traffic(live, kCalls);
    long liveBytes = 0, held = 0;
    Side side;
    Pass<Side>(nullptr, side, calls, live, &liveBytes, &held);
    for (auto _ : state) {
        state.PauseTiming();
        Pass(&state, side, calls, live, &liveBytes, &held);
        state.ResumeTiming();
    }
    Counters<Side>(state, liveBytes, held);
}

// A new side for every run.
template <class Side> void RunFresh(benchmark::State& state) {
    int live = int(state.range(0));
    std::vector<Call> calls = Traffic(live, kCalls);
    long liveBytes = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Side side;
            Pass(&state, side, calls, live, &liveBytes, &held);
        }
        state.ResumeTiming();
    }
    Counters<Side>(state, liveBytes, held);
}

// Both sides in every iteration; the iteration's time is the sized heap's.
template <class Other> void RunPaired(benchmark::State& state, const char* ratioName) {
    int live = int(state.range(0));
    std::vector<Call> calls = Traffic(live, kCalls);
    long liveBytes = 0, held = 0, otherLive = 0, otherHeld = 0;
    ShoSide sho;
    Other other;
    Pass<ShoSide>(nullptr, sho, calls, live, &liveBytes, &held);
    Pass<Other>(nullptr, other, calls, live, &otherLive, &otherHeld);
    double shoSeconds = 0, otherSeconds = 0;
    bool shoFirst = true;
    for (auto _ : state) {
        double before = shoSeconds;
        if (!shoFirst)
            Pass<Other>(nullptr, other, calls, live, &otherLive, &otherHeld, &otherSeconds);
        Pass<ShoSide>(nullptr, sho, calls, live, &liveBytes, &held, &shoSeconds);
        if (shoFirst)
            Pass<Other>(nullptr, other, calls, live, &otherLive, &otherHeld, &otherSeconds);
        shoFirst = !shoFirst;
        state.SetIterationTime(shoSeconds - before);
    }
    Counters<ShoSide>(state, liveBytes, held);
    state.counters[ratioName] = otherSeconds > 0 ? shoSeconds / otherSeconds : 0;
}

void BM_ShoHeap(benchmark::State& state) {
    Run<ShoSide>(state);
}
void BM_Malloc(benchmark::State& state) {
    Run<MallocSide>(state);
}
void BM_Calloc(benchmark::State& state) {
    Run<CallocSide>(state);
}
void BM_ShoHeapFresh(benchmark::State& state) {
    RunFresh<ShoSide>(state);
}

void BM_ShoHeapPerMalloc(benchmark::State& state) {
    RunPaired<MallocSide>(state, "per_malloc");
}
void BM_ShoHeapPerCalloc(benchmark::State& state) {
    RunPaired<CallocSide>(state, "per_calloc");
}

BENCHMARK(BM_ShoHeap)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calloc)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShoHeapFresh)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShoHeapPerMalloc)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShoHeapPerCalloc)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
