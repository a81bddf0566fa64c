// The tally engine over the 1,000,000-form project of the answer benches: a
// crosstab of two single-answer checkbox questions (Q1 by Q2, five boxes
// each) as one tally key, the cache emptied before each iteration. Side by
// side, in one run with the file in the page cache:
//   BM_TallyCrosstab (Tally_GetEntry computing the entry: every cell count,
//     the bases and the chi-square; warm: the project open before) and
//     BM_FirstTallyAfterOpen (the same entry as the first tally after the
//     project was opened, untimed, before each iteration: the scan of the
//     live forms included) against BM_HandLoop, a hand-written loop
//     counting the same cells and bases from the mapped answer columns;
//   BM_PsppSavCrosstabs, pspp's CROSSTABS with chi-square over the same two
//     columns read from pspp's own .sav file (made once beforehand), run as
//     a child process, its start counted; and BM_PsppCrosstabs, the same
//     reading the two columns from CSV (skipped with a note when pspp is not
//     installed: tools/setup installs it);
//   BM_TallyMemory: the anonymous resident memory a computed entry adds and
//     the entry's own size (Tally_EntrySize); nothing is allocated per form;
//   BM_AnswerList: a question's list of distinct answers over every form;
//   BM_EveryKind/1: one entry of every tallied question, as the Executive
//     Summary asks for them; BM_EveryKind/0 the same read form by form.
// The renderer's path: a Table of Q1 crosstabbed by a banner of 10 columns,
// one two-part item with Q2 (5 boxes) inside Q3 through a rescale of its
// boxes to 2 answers (1-2 and 3-5), empty cells shown:
//   BM_FigureCells reads every column's cell count and percent through the
//     figure calculation and every row's count and percent through the item
//     tallies, the cache emptied before each iteration, against
//     BM_HandLoop3, a loop counting the same three-way table (with the bases
//     of every column) from the mapped columns, and BM_PsppCrosstabs3,
//     pspp's CROSSTABS /TABLES=a BY b BY c on the three columns as CSV;
//   BM_FigureMemory: the anonymous resident memory one pass adds and the
//     size of the entries it leaves in the cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/common/million_forms.h"
#include "report/anslist.h"
#include "report/fig_calc.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/rescale.h"
#include "report/tally.h"
#include "report/tally_item.h"
#include "util/packedstr.h"

namespace {

using namespace benchdb;

constexpr int kRowQst = 1, kColQst = 2;

TALLY_KEY Key() {
    TALLY_KEY k;
    Tally_MakeXtabKey(&k, kRowQst, 0, nullptr, kColQst, 0, nullptr, 0, 0);
    return k;
}

// One tally of the key into an emptied cache; its first cell.
bool TallyOnce(benchmark::State& state, TALLY_CACHE* c, const TALLY_KEY& key, float& cell) {
    TALLY_ENTRY* e = nullptr;
    if (Tally_GetEntry(c, &key, 0, &e) != 0 || !e) {
        state.SkipWithError("the tally failed");
        return false;
    }
    cell = Tally_GetCount(e, 1, 1, 0);
    Tally_ReleaseEntry(c, e);
    return true;
}

void BM_TallyCrosstab(benchmark::State& state) {
    Project();
    const TALLY_KEY key = Key();
    float cell = 0;
    for (auto _ : state) {
        TALLY_CACHE* c = Tally_ProjectCache();
        Tally_ClearCache(c);
        if (!TallyOnce(state, c, key, cell)) break;
    }
    state.counters["count_1_1"] = cell;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

void BM_FirstTallyAfterOpen(benchmark::State& state) {
    Bench& b = Project();
    const TALLY_KEY key = Key();
    float cell = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!OpenProject(b.path)) {
            state.SkipWithError("the open failed");
            break;
        }
        TALLY_CACHE* c = Tally_ProjectCache();
        Tally_ClearCache(c);
        state.ResumeTiming();
        if (!TallyOnce(state, c, key, cell)) break;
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

// The two columns in pspp's own .sav file, made once from the CSV by pspp,
// and the CROSSTABS syntax reading it.
const std::string& PsppSavSyntax() {
    static const std::string path = [] {
        const std::string sav = Folder() + "/xtab.sav", make = Folder() + "/xtab_sav.sps",
                          sps = Folder() + "/xtab_read.sps";
        std::FILE* f = std::fopen(make.c_str(), "w");
        std::fprintf(f,
                     "GET DATA /TYPE=TXT /FILE='%s/xtab.csv' /ARRANGEMENT=DELIMITED\n"
                     "  /DELIMITERS=',' /FIRSTCASE=2 /VARIABLES=q1 F1.0 q2 F1.0.\n"
                     "SAVE OUTFILE='%s'.\n",
                     Folder().c_str(), sav.c_str());
        std::fclose(f);
        PsppSyntax(); // writes the CSV
        const std::string cmd = "pspp -o /dev/null '" + make + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return std::string();
        f = std::fopen(sps.c_str(), "w");
        std::fprintf(f,
                     "GET FILE='%s'.\n"
                     "CROSSTABS /TABLES=q1 BY q2 /STATISTICS=CHISQ.\n",
                     sav.c_str());
        std::fclose(f);
        return sps;
    }();
    return path;
}

// pspp on the syntax the maker writes, as a child process.
void RunPspp(benchmark::State& state, const std::string& (*syntax)()) {
    Project();
    if (!HavePspp()) {
        state.SkipWithError("pspp is not installed (tools/setup installs it)");
        return;
    }
    if (syntax().empty()) {
        state.SkipWithError("pspp could not make its file");
        return;
    }
    const std::string cmd = "pspp -o /dev/null '" + syntax() + "' >/dev/null 2>&1";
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

void BM_PsppCrosstabs(benchmark::State& state) {
    RunPspp(state, PsppSyntax);
}

void BM_PsppSavCrosstabs(benchmark::State& state) {
    RunPspp(state, PsppSavSyntax);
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

// One entry of every tallied question of the project as the Executive
// Summary's figures ask for them (numbers in bins of 100, dates in bins of
// months, the listed kinds cut to their 15 biggest rows), the cache and the
// questions' answer lists emptied before each iteration: the kinds the cells
// cannot be counted for straight (numbers, dates, multi-answer boxes, pooled
// texts) are counted by groups of forms whose cells read alike; with the
// argument 0, form by form.
void BM_EveryKind(benchmark::State& state) {
    Bench& b = Project();
    Tally_SetFormGrouping(int(state.range(0)));
    double sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Tally_ClearCache(Tally_ProjectCache());
        Tally_ReleaseComputed();
        state.ResumeTiming();
        sum = 0;
        for (int q = 1; q <= int(b.questions.size()); ++q) {
            const Kind k = b.questions[size_t(q - 1)];
            if (k == LONGTEXT) continue;
            BIN_SORT bins{};
            if (k == NUMBER) bins.bin = 100;
            if (k == DATE) bins.bin = -3;
            if (k == BOX || k == MULTI || k == POOLED) bins.sort = 15;
            TALLY_KEY key;
            Tally_MakeItemKey(&key, ITEM_REF(q), 0, &bins, nullptr, 0, 0);
            TALLY_ENTRY* e = nullptr;
            if (Tally_GetEntry(Tally_ProjectCache(), &key, 0, &e) != 0 || !e) continue;
            sum += Tally_StatCell(e, 0, 0)->answeredBase;
            Tally_ReleaseEntry(Tally_ProjectCache(), e);
        }
    }
    Tally_SetFormGrouping(1);
    state.counters["answered"] = sum;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// The list of distinct answers of a question, collected over every form:
// /50 the long written answer (every form's its own, the list kept to what
// a packed list holds), /48 a pooled written answer, /31 a number.
void BM_AnswerList(benchmark::State& state) {
    Project();
    int count = 0;
    for (auto _ : state) {
        ANS_VALUE_LIST* l = nullptr;
        Tally_CollectAnsList(&l, int(state.range(0)), 0, 1);
        count = Tally_AnsListCount(l);
        Tally_FreeAnsList(&l);
    }
    state.counters["answers"] = count;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// ---- The renderer's path ----

constexpr int kInnerQst = 2, kOuterQst = 3;

// Boxes 1-2 give answer 1, boxes 3-5 answer 2.
int OuterOf(int box) {
    return box == 0 ? 0 : box <= 2 ? 1 : 2;
}

int AddOuterRescale() {
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = Qst_Get(Qst_ProjectStore(), kOuterQst)->scale;
    r.inputs = 5;
    r.outputs = 2;
    const uint8_t map[] = {0, 0, 0, 1, 1, 2, 2, 2};
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    r.map = projutil::AllocBlk<uint8_t>(u, sizeof map);
    std::memcpy(r.map, map, sizeof map);
    const char* labels[] = {"None", "Low", "High"};
    PACKEDSTR* packed = nullptr;
    Create(&packed, 3, int(sizeof(const char*)), labels);
    r.labels = packed;
    r.legends = projutil::AllocBlk<char>(u, 6);
    std::memcpy(r.legends, "NALOHI", 6);
    return Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
}

struct Figure {
    FIGURE fig{};
    DOCUMENT* doc = nullptr;
};

Figure& TheFigure() {
    static Figure f = [] {
        Project();
        Figure x;
        Fig_Init(&x.fig);
        x.fig.type = FIG_TYPE_TABLE;
        x.fig.item.item = kRowQst;
        x.fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        BANNER* b = nullptr;
        Banner_Resize(&b, 1);
        b->flags = 1;
        b->sortOn = 1;
        BANNER_ITEM& it = b->items[0];
        it.flags = BANNER_KIND_3D | BNI_SHOW_EMPTY;
        it.part1 = kInnerQst;
        it.part2 = kOuterQst;
        it.rescale2 = int16_t(AddOuterRescale());
        it.bins1.binFlags = it.bins2.binFlags = 0;
        x.fig.ownBanner = b;
        x.fig.flags |= FIG_XTAB;
        const auto* docs = static_cast<const DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        x.doc = Proj_GetDoc(docs, 1);
        return x;
    }();
    return f;
}

// One pass of the renderer over the figure: the sum of what it read, or
// -1 after a problem.
double FigurePass(int* columns) {
    Figure& f = TheFigure();
    FIG_CALC* calc = nullptr;
    double sum = 0;
    *columns = 0;
    if (Tally_NewFigCalc(&calc, &f.fig, f.doc, nullptr, 0) || Tally_ResetFigCalc(calc)) {
        Tally_FreeFigCalc(&calc);
        return -1;
    }
    while (Tally_NextFigColumn(calc) == 0) {
        ++*columns;
        double count = 0, pct = 0;
        Tally_GetCellValue(calc, 2, &count, &pct);
        sum += count;
        TALLY_ITEM t;
        if (Tally_BeginItem(&t, f.fig.type, &f.fig.item, calc, nullptr, 0, 1) == 0)
            while (Tally_NextItemRow(&t, 0, 1) == 0)
                sum += t.count + (t.percent > 0 ? t.percent : 0);
        Tally_EndItem(&t);
    }
    Tally_FreeFigCalc(&calc);
    return sum;
}

void BM_FigureCells(benchmark::State& state) {
    TheFigure();
    int columns = 0;
    double sum = 0;
    for (auto _ : state) {
        Tally_ClearCache(Tally_ProjectCache());
        sum = FigurePass(&columns);
        if (sum < 0) {
            state.SkipWithError("the figure has a problem");
            break;
        }
    }
    state.counters["columns"] = columns;
    state.counters["sum"] = sum;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// Q1 (rows 1-5, 6 no answer) by Q2 (1-5, 6 none) by Q3 rescaled (1-2, 3
// none), with the total and answered bases of every column.
void BM_HandLoop3(benchmark::State& state) {
    Project();
    const ANS_DB* db = Ans_ProjectDb();
    int wh = 0, wr = 0, wi = 0, wo = 0;
    const uint8_t* head = Ans_CellColumn(db, 0, 0, &wh);
    const uint8_t* row = Ans_CellColumn(db, kRowQst, 0, &wr);
    const uint8_t* inner = Ans_CellColumn(db, kInnerQst, 0, &wi);
    const uint8_t* outer = Ans_CellColumn(db, kOuterQst, 0, &wo);
    if (!head || !row || !inner || !outer) {
        state.SkipWithError("columns not in the view");
        return;
    }
    static const uint8_t kOuter[6] = {3, 1, 1, 2, 2, 2};
    float cell = 0;
    for (auto _ : state) {
        float counts[3][6][6] = {};
        float total[3][6] = {}, answered[3][6] = {};
        for (int n = 0; n < kForms; ++n) {
            if (head[int64_t(wh) * n] & 3) continue;
            const int r = row[n], c = inner[n] ? inner[n] : 6, l = kOuter[outer[n]];
            total[l - 1][c - 1] += 1;
            if (!r) continue;
            answered[l - 1][c - 1] += 1;
            counts[l - 1][r - 1][c - 1] += 1;
        }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(answered);
        cell = counts[0][0][0];
    }
    state.counters["count_1_1_1"] = cell;
    state.SetItemsProcessed(int64_t(state.iterations()) * kForms);
}

// The three columns as CSV and the syntax, written once.
const std::string& PsppSyntax3() {
    static const std::string path = [] {
        const std::string csv = Folder() + "/xtab3.csv", sps = Folder() + "/xtab3.sps";
        std::FILE* f = std::fopen(csv.c_str(), "w");
        std::fprintf(f, "a,b,c\n");
        for (int n = 1; n <= kForms; ++n) {
            uint8_t v[8] = {};
            Cell(BOX, n, v);
            const int o = OuterOf(v[0]);
            if (v[0])
                std::fprintf(f, "%d,%d,%d\n", v[0], v[0], o);
            else
                std::fprintf(f, ",,\n");
        }
        std::fclose(f);
        f = std::fopen(sps.c_str(), "w");
        std::fprintf(f,
                     "GET DATA /TYPE=TXT /FILE='%s' /ARRANGEMENT=DELIMITED /DELIMITERS=','\n"
                     "  /FIRSTCASE=2 /VARIABLES=a F1.0 b F1.0 c F1.0.\n"
                     "CROSSTABS /TABLES=a BY b BY c.\n",
                     csv.c_str());
        std::fclose(f);
        return sps;
    }();
    return path;
}

void BM_PsppCrosstabs3(benchmark::State& state) {
    RunPspp(state, PsppSyntax3);
}

void BM_FigureMemory(benchmark::State& state) {
    TheFigure();
    TALLY_CACHE* c = Tally_ProjectCache();
    Tally_ClearCache(c);
    const long before = RssAnonKb();
    int columns = 0;
    FigurePass(&columns);
    const long after = RssAnonKb();
    const int32_t size = c ? c->totalSize : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size);
    state.counters["rss_anon_before_kb"] = double(before);
    state.counters["rss_anon_extra_kb"] = double(after - before);
    state.counters["cache_bytes"] = double(size);
    state.counters["entries"] = c ? double(c->count) : 0;
}

BENCHMARK(BM_TallyCrosstab)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstTallyAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PsppSavCrosstabs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_PsppCrosstabs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_TallyMemory)->Iterations(1);
BENCHMARK(BM_AnswerList)->Arg(50)->Arg(48)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EveryKind)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FigureCells)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HandLoop3)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PsppCrosstabs3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_FigureMemory)->Iterations(1);

} // namespace
