// The tally engine over the 1,000,000-form project of the answer benches: a
// crosstab of two single-answer checkbox questions (Q1 by Q2, five boxes
// each) as one tally key, the cache emptied before each iteration. Side by
// side, in one run with the file in the page cache:
//   BM_TallyCrosstab (Tally_GetEntry computing the entry: every cell count,
//     the bases and the chi-square) against BM_HandLoop, a hand-written loop
//     counting the same cells and bases from the mapped answer columns;
//   BM_PsppCrosstabs, pspp's CROSSTABS with chi-square over the same two
//     columns written once as CSV, run as a child process (skipped with a
//     note when pspp is not installed: tools/setup installs it);
//   BM_TallyMemory: the anonymous resident memory a computed entry adds and
//     the entry's own size (Tally_EntrySize); nothing is allocated per form.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/common/million_forms.h"
#include "report/tally.h"

namespace {

using namespace benchdb;

constexpr int kRowQst = 1, kColQst = 2;

TALLY_KEY Key() {
    TALLY_KEY k;
    Tally_MakeXtabKey(&k, kRowQst, 0, nullptr, kColQst, 0, nullptr, 0, 0);
    return k;
}

void BM_TallyCrosstab(benchmark::State& state) {
    Project();
    const TALLY_KEY key = Key();
    float cell = 0;
    for (auto _ : state) {
        TALLY_CACHE* c = Tally_ProjectCache();
        Tally_ClearCache(c);
        TALLY_ENTRY* e = nullptr;
        if (Tally_GetEntry(c, &key, 0, &e) != 0 || !e) {
            state.SkipWithError("the tally failed");
            break;
        }
        cell = Tally_GetCount(e, 1, 1, 0);
        Tally_ReleaseEntry(c, e);
    }
    state.counters["count_1_1"] = cell;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// The same cells, bases and row totals counted from the mapped columns.
void BM_HandLoop(benchmark::State& state) {
    Project();
    const ANS_DB* db = Ans_ProjectDb();
    int wh = 0, wr = 0, wc = 0;
    const uint8_t* head = Ans_CellColumn(db, 0, 0, &wh);
    const uint8_t* row = Ans_CellColumn(db, kRowQst, 0, &wr);
    const uint8_t* col = Ans_CellColumn(db, kColQst, 0, &wc);
    if (!head || !row || !col) {
        state.SkipWithError("columns not in the view");
        return;
    }
    float cell = 0;
    for (auto _ : state) {
        // Rows 1 to 5 by columns 1 to 5 and the no-answer column 6.
        float counts[6][6] = {};
        float total[6] = {}, answered[6] = {};
        for (int n = 0; n < kForms; ++n) {
            if (head[int64_t(wh) * n] & 3) continue;
            const int r = row[n], c = col[n] ? col[n] : 6;
            total[c - 1] += 1;
            if (!r) continue;
            answered[c - 1] += 1;
            counts[r - 1][c - 1] += 1;
        }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(answered);
        cell = counts[0][0];
    }
    state.counters["count_1_1"] = cell;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

bool HavePspp() {
    return std::system("command -v pspp >/dev/null 2>&1") == 0;
}

// The two columns as CSV and the CROSSTABS syntax, written once.
const std::string& PsppSyntax() {
    static const std::string path = [] {
        const std::string csv = Folder() + "/xtab.csv", sps = Folder() + "/xtab.sps";
        std::FILE* f = std::fopen(csv.c_str(), "w");
        std::fprintf(f, "q1,q2\n");
        for (int n = 1; n <= kForms; ++n) {
            uint8_t a[8] = {}, b[8] = {};
            Cell(BOX, n, a);
            Cell(BOX, n, b);
            // An unanswered box is a missing value.
            if (a[0])
                std::fprintf(f, "%d,", a[0]);
            else
                std::fprintf(f, ",");
            if (b[0])
                std::fprintf(f, "%d\n", b[0]);
            else
                std::fprintf(f, "\n");
        }
        std::fclose(f);
        f = std::fopen(sps.c_str(), "w");
        std::fprintf(f,
                     "GET DATA /TYPE=TXT /FILE='%s' /ARRANGEMENT=DELIMITED /DELIMITERS=','\n"
                     "  /FIRSTCASE=2 /VARIABLES=q1 F1.0 q2 F1.0.\n"
                     "CROSSTABS /TABLES=q1 BY q2 /STATISTICS=CHISQ.\n",
                     csv.c_str());
        std::fclose(f);
        return sps;
    }();
    return path;
}

void BM_PsppCrosstabs(benchmark::State& state) {
    Project();
    if (!HavePspp()) {
        state.SkipWithError("pspp is not installed (tools/setup installs it)");
        return;
    }
    const std::string cmd = "pspp -o /dev/null '" + PsppSyntax() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError("pspp failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

void BM_TallyMemory(benchmark::State& state) {
    Project();
    const TALLY_KEY key = Key();
    TALLY_CACHE* c = Tally_ProjectCache();
    Tally_ClearCache(c);
    const long before = RssAnonKb();
    TALLY_ENTRY* e = nullptr;
    Tally_GetEntry(c, &key, 0, &e);
    const long after = RssAnonKb();
    const int32_t size = Tally_EntrySize(e);
    Tally_ReleaseEntry(c, e);
    for (auto _ : state)
        benchmark::DoNotOptimize(size);
    state.counters["rss_anon_before_kb"] = double(before);
    state.counters["rss_anon_extra_kb"] = double(after - before);
    state.counters["entry_bytes"] = double(size);
}

BENCHMARK(BM_TallyCrosstab)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PsppCrosstabs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_TallyMemory)->Iterations(1);

} // namespace
