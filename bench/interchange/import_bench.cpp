// A file import of a generated comma-delimited file of 1,000,000 records and
// 50 fields (10 numbers, 10 ratings, 10 single-checkbox codes, 10 dates and
// 10 written answers) into an empty project, with the save that moves the
// answers into the project's answer database, against the sqlite3 program's
// own ".import" of the same file into a 50-column table, in one run, side by
// side (bench/common/paired.h: the sides in an order drawn at random in
// every iteration, after an untimed round of each). Like for like: the
// comma-delimited file is in the page cache for both, and neither side runs
// behind the other's writeback: after each side the files it wrote are
// written back to the disk, untimed, before the next starts (each side's
// own syncs stay in its time; nothing is dropped from the page cache).
// Then the project's answers exported back to
// comma-delimited text against sqlite3 writing its table as CSV (".mode
// csv", ".once"; within 2x; sqlite3's file and its folder synced in its
// time, as the export's replace of its file syncs both). The memory counters
// give the resident growth per record of the import's scans (dispositions,
// marks, key index) and of the save, beyond the answer database, which is a
// mapped file.
//
// Every new form gets a unique ID, and the ID maker gives at most one round
// of its counter (26^3 = 17,576 IDs) in a tick of its time digits (a
// hundredth of a second): after a full round it sleeps until the next tick,
// so a million new forms take at least about 0.6 s of IDs. The
// counter uid_s is the time spent making them (the library's calls reach the
// wrapper below, see CMakeLists.txt) and ratio_without_ids sets the rest of
// the import against sqlite3.
//
// Each iteration also imports the file with the quick field readers off
// (every cell the whole way through the general answer parser, as before
// the readers were made), a third side: whole_way_s and whole_way_ratio,
// under the same load as the other two.
//
// ZQ_IMPORT_BENCH_RECORDS sets another record count; ZQ_IMPORT_BENCH_WHOLE_WAY=0
// leaves the whole-way import out (for profiling runs).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/common/bench_start.h"
#include "answers/ans_access.h"
#include "bench/common/million_forms.h"
#include "bench/common/paired.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tests/project_file/project_builder.h"
#include "util/progress.h"

extern "C" void __real__Z13GetMorvellUIDPc(char* out);

namespace {
double g_uidSeconds = 0;
long g_uidCount = 0;
} // namespace

extern "C" void __wrap__Z13GetMorvellUIDPc(char* out) {
    const auto t = std::chrono::steady_clock::now();
    __real__Z13GetMorvellUIDPc(out);
    g_uidSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    ++g_uidCount;
}

namespace {

using benchdb::RssAnonKb;

constexpr int kFields = 50;

int Records() {
    const char* e = std::getenv("ZQ_IMPORT_BENCH_RECORDS");
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : 1000000;
}

struct Folder {
    std::string dir = "/tmp/zqimpbench" + std::to_string(::getpid());
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct State {
    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    Folder folder;
    std::string csv, empty, project, db;
    int records = 0;
    bool ready = false;
};

int AddScale(int kind) {
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
    if (kind == SC_RATING) {
        r.rateMin = 1;
        r.rateMax = 10;
    }
    if (kind == SC_CHECKBOX) r.boxCount = 5;
    if (kind == SC_DATETIME) {
        const char fmt[4] = {'/', 'd', 'a', 'i'}; // month/day/year
        std::memcpy(r.dtFmt.date, fmt, 4);
        r.dtFmt.time[0] = 0;
    }
    if (kind == SC_WRITTEN) r.flags |= 0x80;
    Scale_SetAnsSize(&r);
    Scale_AppendRecord(scales, &r);
    return scales->count;
}

void WriteCsv(const std::string& path, int records) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::string line;
    for (int i = 1; i <= kFields; ++i)
        line += (i > 1 ? "," : "") + ("f" + std::to_string(i));
    line += "\r\n";
    std::fputs(line.c_str(), f);
    char cell[64];
    for (int n = 1; n <= records; ++n) {
        line.clear();
        for (int i = 0; i < kFields; ++i) {
            const int k = i / 10, v = n * 7 + i * 13;
            switch (k) {
            case 0:
                std::snprintf(cell, sizeof cell, "%d.%d", v % 5000, v % 10);
                break;
            case 1:
                std::snprintf(cell, sizeof cell, "%d", 1 + v % 10);
                break;
            case 2:
                std::snprintf(cell, sizeof cell, "%d", 1 + v % 5);
                break;
            case 3:
                std::snprintf(cell, sizeof cell, "%d/%d/%d", 1 + v % 12, 1 + v % 28, 1990 + v % 30);
                break;
            default:
                std::snprintf(cell, sizeof cell, "answer %d of %d", v % 100000, i);
                break;
            }
            if (i) line += ',';
            line += cell;
        }
        line += "\r\n";
        std::fputs(line.c_str(), f);
    }
    std::fclose(f);
}

// Every file of the folder written back to the disk (see paired.h).
void WriteBackFolder(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) benchpair::WriteBack(e.path().string());
}

State& Setup() {
    static State s;
    static bool once = [] {
        Bench_StartProgram(s.mu, s.progress);
        pbase::CreateDir(s.folder.dir, true);
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        const int kinds[5] = {SC_NUMBERS, SC_RATING, SC_CHECKBOX, SC_DATETIME, SC_WRITTEN};
        for (int k : kinds) {
            const int scale = AddScale(k);
            for (int i = 0; i < 10; ++i) {
                QST_RCD r;
                Qst_Init(&r);
                r.scale = int16_t(scale);
                Qst_Add(Qst_ProjectStore(), &r, 0);
            }
        }
        s.records = Records();
        s.csv = s.folder.dir + "/answers.csv";
        s.empty = s.folder.dir + "/empty.zq5";
        s.project = s.folder.dir + "/imported.zq5";
        s.db = s.folder.dir + "/sqlite.db";
        WriteCsv(s.csv, s.records);
        s.ready = Proj_SaveAs(s.empty.c_str(), nullptr, 0, 0) == 1;
        WriteBackFolder(s.folder.dir);
        return true;
    }();
    (void)once;
    return s;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The file import into the empty project, opened before it untimed: the
// source opened and indexed, the 50 fields mapped, the run and the save. Its
// seconds; the memory counters through the pointers.
double Import(State& s, double* scanBytes, double* saveBytes) {
    const auto t = std::chrono::steady_clock::now();
    const long before = RssAnonKb();
    g_uidSeconds = 0;
    g_uidCount = 0;
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, IMP_KIND_DELIMITED, 0);
    Imp_SetSourcePath(run, s.csv.c_str());
    if (Imp_OpenSource(run, nullptr, 1) != 0) return -1;
    if (IMPORT_MAP_LIST* list = ImpMaps_Project()) ImpMaps_Load(list, run, 0, 0);
    run->working.flags |= 1u << IMP_MAP_FIRST_SHIFT;
    uint8_t used[16] = {};
    for (int f = 1; f <= kFields; ++f)
        Imp_AssignField(run, f, 0, 0, std::to_string(f).c_str(), used);
    std::string a, b;
    if (Imp_Run(run, nullptr, 0, &a, &b) != 0) return -1;
    const long scanned = RssAnonKb();
    const bool saved = Proj_SaveAs(s.project.c_str(), nullptr, 0, 0) == 1;
    const long after = RssAnonKb();
    Imp_TakePending();
    Imp_FreeRun(&run);
    const double secs = Seconds(t);
    *scanBytes = 1024.0 * double(scanned - before) / s.records;
    *saveBytes = 1024.0 * double(after - before) / s.records;
    return saved && Ans_GetFormCount() == s.records ? secs : -1;
}

void BM_FileImportAgainstSqlite(benchmark::State& state) {
    State& s = Setup();
    if (!s.ready) return state.SkipWithError("the project could not be made");
    double scanBytes = 0, saveBytes = 0, unused = 0, uidSeconds = 0;
    long uids = 0;
    std::string db;
    const auto settle = [&] { WriteBackFolder(s.folder.dir); };
    // An importing side leaves the empty project open again for the next.
    bool opened = Bench_OpenProject(s.empty);
    const auto reopen = [&] {
        opened = Bench_OpenProject(s.empty);
        settle();
    };
    if (!opened) return state.SkipWithError("the empty project did not open");
    std::vector<benchpair::Side> sides = {
        {"",
         [&] {
             if (!opened || Import(s, &scanBytes, &saveBytes) < 0) return false;
             uidSeconds = g_uidSeconds;
             uids = g_uidCount;
             return true;
         },
         reopen},
        {"sqlite3",
         [&] {
             db = benchpair::FreshName(s.folder.dir, "sqlite") + ".db";
             return std::system(
                        ("sqlite3 '" + db + "' '.mode csv' '.import " + s.csv + " t' >/dev/null")
                            .c_str()) == 0;
         },
         [&] {
             // The last database stays for the export's figure.
             if (s.db != db) pbase::DeleteFile(s.db);
             s.db = db;
             settle();
         }},
        {"whole_way",
         [&] {
             Imp_UseQuickReaders(0);
             const bool ok = opened && Import(s, &unused, &unused) >= 0;
             Imp_UseQuickReaders(1);
             return ok;
         },
         reopen}};
    const char* whole = std::getenv("ZQ_IMPORT_BENCH_WHOLE_WAY");
    if (whole && std::strcmp(whole, "0") == 0) sides.pop_back();
    benchpair::Run(state, std::move(sides));
    auto& c = state.counters;
    const double theirs = c["sqlite3_ms"] / 1e3, ours = c["ms"] / 1e3;
    c["records"] = s.records;
    c["sqlite3_s"] = theirs;
    c["ratio"] = c["per_sqlite3"];
    c["whole_way_s"] = c["whole_way_ms"] / 1e3;
    c["whole_way_ratio"] = theirs > 0 ? c["whole_way_ms"] / c["sqlite3_ms"] : 0;
    c["uid_s"] = uidSeconds;
    c["uids"] = double(uids);
    c["ratio_without_ids"] = theirs > 0 ? (ours - uidSeconds) / theirs : 0;
    c["scan_bytes_per_record"] = scanBytes;
    c["save_bytes_per_record"] = saveBytes;
}
BENCHMARK(BM_FileImportAgainstSqlite)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

// The project's answers exported as comma-delimited text into out.
bool Export(State& s, const std::string& out) {
    EXP_JOB* job = nullptr;
    ExpJob_New(&job, EXP_KIND_TEXT, nullptr);
    job->kindName = "Comma-Separated ASCII";
    ExpJob_SetTargetPath(job, out.c_str());
    EXP_MAP& m = job->working;
    m.flags |= EXP_MAP_IN_USE | EXP_MAP_NAMES_RECORD;
    m.nameSet = -1;
    void* h = nullptr;
    s.mu.ShoAlloc(&h, 4 * kFields);
    m.flds = static_cast<EXP_FLD*>(h);
    m.fldCount = kFields;
    for (int i = 0; i < kFields; ++i)
        m.flds[i] = {int16_t(i + 1), uint16_t(EXP_FLD_IN_USE)};
    const char* context = nullptr;
    const char* name = nullptr;
    const int rc = ExpJob_Run(job, nullptr, 0, &context, &name);
    ExpJob_Free(job);
    s.mu.ShoFree(&job);
    return rc == 0;
}

// Each side writes a new file, written back and removed untimed after it.
void BM_ExportAgainstSqlite(benchmark::State& state) {
    State& s = Setup();
    if (!s.ready || !pbase::FileExists(s.project) || !pbase::FileExists(s.db))
        return state.SkipWithError("the import benchmark did not run");
    if (!Bench_OpenProject(s.project)) return state.SkipWithError("the project did not open");
    std::string ours, theirs;
    const auto settle = [](std::string& out) {
        return [&out] {
            benchpair::WriteBack(out);
            pbase::DeleteFile(out);
        };
    };
    benchpair::Run(state, {{"",
                            [&] {
                                ours = benchpair::FreshName(s.folder.dir, "exported") + ".csv";
                                return Export(s, ours);
                            },
                            settle(ours)},
                           {"sqlite3",
                            [&] {
                                theirs = benchpair::FreshName(s.folder.dir, "s") + ".csv";
                                return std::system(("sqlite3 '" + s.db + "' '.mode csv' '.once " +
                                                    theirs + "' 'SELECT * FROM t' >/dev/null")
                                                       .c_str()) == 0 &&
                                       benchpair::SyncFileAndFolder(theirs);
                            },
                            settle(theirs)}});
    state.counters["records"] = s.records;
    state.counters["sqlite3_s"] = state.counters["sqlite3_ms"] / 1e3;
    state.counters["ratio"] = state.counters["per_sqlite3"];
}
BENCHMARK(BM_ExportAgainstSqlite)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

} // namespace
