// The SQL table export of 50,000 forms into a PostgreSQL table, against
// psql's \copy of the same rows (as CSV) into the same table, in one run (the
// figure asked for: within 2x). The server is a private cluster made with
// initdb and started with pg_ctl in /tmp, as the tests start theirs.
//
// The project: 10 questions (5 ratings 1 to 10, 4 numbers, 1 written answer)
// whose 50,000 forms come in through the comma-delimited import and a save.
// The table has an integer column for each rating, a double column for each
// number and a text column for the written answer. Each run empties it first.
//
// ZQ_SQL_BENCH_FORMS sets another form count.
//
// Figures (Release, a loaded 8-core machine, fsync off on the cluster):
// one INSERT a record in one transaction 4.46 s; records sent 500 to a
// statement 1.53 s; psql's \copy 0.13 to 0.21 s (ratio 11.7). By COPY in
// pieces of 5,000 records 0.61 s (ratio 4.0); one COPY streamed while the
// records are made, the field walk made once 0.44 to 0.53 s; the values
// kept for the COPY without the packed list and numbers made without printf
// 0.30 to 0.33 s against psql's 0.19 to 0.20 s in the same runs (ratio 1.5
// to 1.7).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/bench_start.h"
#include "answers/ans_access.h"
#include "interchange/ado_db.h"
#include "interchange/exp_db.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "platform/base/files.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "platform/ui/system.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "util/packedstr.h"
#include "tests/project_file/project_builder.h"
#include "util/progress.h"

namespace {

constexpr int kRatings = 5, kNumbers = 4, kQuestions = kRatings + kNumbers + 1;

int Forms() {
    const char* e = std::getenv("ZQ_SQL_BENCH_FORMS");
    const int n = e ? std::atoi(e) : 0;
    return n > 0 ? n : 50000;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct State {
    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    pdb::testing::TempDir folder{"zqsqlbench"};
    std::string csv, rows, project, conn;
    int forms = 0;
    std::string error;
};

int AddScale(int kind) {
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, 0);
    if (kind == SC_RATING) {
        r.rateMin = 1;
        r.rateMax = 10;
    }
    if (kind == SC_WRITTEN) r.flags |= 0x80;
    Scale_SetAnsSize(&r);
    Scale_AppendRecord(scales, &r);
    return scales->count;
}

// The answers as the import reads them (a names record first) and the same
// rows as psql's \copy reads them.
void WriteFiles(const State& s) {
    std::FILE* in = std::fopen(s.csv.c_str(), "wb");
    std::FILE* rows = std::fopen(s.rows.c_str(), "wb");
    for (int q = 1; q <= kQuestions; ++q)
        std::fprintf(in, "%sq%d", q > 1 ? "," : "", q);
    std::fputs("\r\n", in);
    for (int n = 1; n <= s.forms; ++n) {
        std::string line;
        char cell[64];
        for (int q = 1; q <= kQuestions; ++q) {
            const int v = n * 7 + q * 13;
            if (q <= kRatings)
                std::snprintf(cell, sizeof cell, "%d", 1 + v % 10);
            else if (q <= kRatings + kNumbers)
                std::snprintf(cell, sizeof cell, "%d.%d", v % 5000, v % 10);
            else
                std::snprintf(cell, sizeof cell, "answer %d", v % 100000);
            line += (q > 1 ? "," : "") + std::string(cell);
        }
        std::fprintf(in, "%s\r\n", line.c_str());
        std::fprintf(rows, "%s\n", line.c_str());
    }
    std::fclose(in);
    std::fclose(rows);
}

bool Import(State& s) {
    // The import runs on a project that has its file.
    const std::string empty = s.folder.File("empty.zq5");
    if (Proj_SaveAs(empty.c_str(), nullptr, 0, 0) != 1) return false;
    RCD_FILE ctx{};
    PROJ_FILE_HDR hdr{};
    int outcome = 0, readOnly = 0;
    if (!Proj_ValidateOpen(empty.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr) ||
        !Proj_OpenConvert(empty.c_str(), nullptr, &ctx, outcome, readOnly, &hdr))
        return false;
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, IMP_KIND_DELIMITED, 0);
    Imp_SetSourcePath(run, s.csv.c_str());
    if (Imp_OpenSource(run, nullptr, 1) != 0) return false;
    if (IMPORT_MAP_LIST* list = ImpMaps_Project()) ImpMaps_Load(list, run, 0, 0);
    run->working.flags |= 1u << IMP_MAP_FIRST_SHIFT;
    uint8_t used[16] = {};
    for (int q = 1; q <= kQuestions; ++q)
        Imp_AssignField(run, q, 0, 0, std::to_string(q).c_str(), used);
    std::string a, b;
    const int ran = Imp_Run(run, nullptr, 0, &a, &b);
    const bool ok = ran == 0 && Proj_SaveAs(s.project.c_str(), nullptr, 0, 0) == 1;
    if (!ok) s.error = "the import of the forms failed (" + std::to_string(ran) + " " + a + ")";
    Imp_TakePending();
    Imp_FreeRun(&run);
    return ok && Ans_GetFormCount() == s.forms;
}

std::string Columns() {
    std::string cols;
    for (int q = 1; q <= kQuestions; ++q)
        cols += (q > 1 ? ", " : "") + ("q" + std::to_string(q)) +
                (q <= kRatings              ? " INTEGER"
                 : q <= kRatings + kNumbers ? " DOUBLE PRECISION"
                                            : " TEXT");
    return cols;
}

State& Setup() {
    static State s;
    static bool once = [] {
        const pdb::testing::PgServer& pg = pdb::testing::Postgres();
        if (!pg.running) {
            s.error = pg.installed ? pg.error : "initdb and pg_ctl are not installed";
            return true;
        }
        s.conn = pg.ConnText();
        Bench_StartProgram(s.mu, s.progress);
        EXP_WRITERS w{};
        ExpDb_FillWriters(&w);
        ExpJob_SetWriters(&w);
        Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        const int rating = AddScale(SC_RATING), number = AddScale(SC_NUMBERS),
                  written = AddScale(SC_WRITTEN);
        for (int q = 1; q <= kQuestions; ++q) {
            QST_RCD r;
            Qst_Init(&r);
            r.scale = int16_t(q <= kRatings ? rating : q <= kRatings + kNumbers ? number : written);
            Qst_Add(Qst_ProjectStore(), &r, 0);
        }
        s.forms = Forms();
        s.csv = s.folder.File("answers.csv");
        s.rows = s.folder.File("rows.csv");
        s.project = s.folder.File("bench.zq5");
        WriteFiles(s);
        if (!Import(s) && s.error.empty()) s.error = "the import of the forms failed";
        pdb::Connection c;
        if (s.error.empty() && (!c.Open(s.conn, "") || !c.Exec("DROP TABLE IF EXISTS target", {}) ||
                                !c.Exec("CREATE TABLE target (" + Columns() + ")", {})))
            s.error = "the table could not be made: " + c.Error();
        return true;
    }();
    (void)once;
    return s;
}

bool Empty(const State& s) {
    pdb::Connection c;
    return c.Open(s.conn, "") && c.Exec("TRUNCATE target", {});
}

double Ours(State& s) {
    const auto t = std::chrono::steady_clock::now();
    EXP_JOB* job = nullptr;
    ExpJob_New(&job, EXP_KIND_SQL, nullptr);
    job->kindName = "SQL";
    job->working.flags |= EXP_MAP_IN_USE;
    ADO_DB* db = job->db;
    if (!db) Ado_NewDb(&db);
    job->db = db;
    int index = -1;
    if (Ado_Connect(db, s.conn.c_str(), s.conn.c_str()) == 0)
        for (int i = 0; i < db->tableCount; ++i)
            if (std::string(PACKEDSTR::GetStr(db->tableNames, i)) == "target") index = i;
    bool ok = index >= 0 && Ado_OpenTable(db, index, nullptr, nullptr, nullptr) == 0 &&
              ExpJob_OpenTarget(job, nullptr) == 0;
    for (int q = 1; ok && q <= kQuestions; ++q)
        ok = ExpJob_SetFldFromCell(job, q, 0, 0, nullptr, std::to_string(q).c_str()) == 0;
    const char* settings[kExpDbSettingCount] = {"", "", "", "", "", "", "", "", "target"};
    PACKEDSTR* list = nullptr;
    Create(&list, kExpDbSettingCount, int(sizeof(const char*)), settings);
    job->working.dbSettings = list;
    const char* context = nullptr;
    const char* name = nullptr;
    if (ok) ok = ExpJob_Run(job, nullptr, 0, &context, &name) == 0;
    ExpJob_Free(job);
    s.mu.ShoFree(reinterpret_cast<void**>(&job));
    return ok ? Seconds(t) : -1;
}

double Theirs(const State& s) {
    const pdb::testing::PgServer& pg = pdb::testing::Postgres();
    const std::string cmd = "psql -q -h '" + pg.socketDir + "' -p " + std::to_string(pg.port) +
                            " -U " + pg.user + " -d postgres -c \"\\copy target FROM '" + s.rows +
                            "' WITH (FORMAT csv)\" >/dev/null";
    const auto t = std::chrono::steady_clock::now();
    return std::system(cmd.c_str()) == 0 ? Seconds(t) : -1;
}

long Rows(const State& s) {
    pdb::Connection c;
    if (!c.Open(s.conn, "")) return -1;
    int64_t n = -1;
    return c.QueryInt("SELECT count(*) FROM target", {}, n) ? long(n) : -1;
}

void BM_SqlExportAgainstPsqlCopy(benchmark::State& state) {
    State& s = Setup();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        if (!Empty(s)) return state.SkipWithError("the table could not be emptied");
        const double ours = Ours(s);
        if (ours < 0 || Rows(s) != s.forms) return state.SkipWithError("the export failed");
        if (!Empty(s)) return state.SkipWithError("the table could not be emptied");
        const double theirs = Theirs(s);
        if (theirs < 0 || Rows(s) != s.forms) return state.SkipWithError("psql's \\copy failed");
        state.SetIterationTime(ours);
        state.counters["forms"] = s.forms;
        state.counters["psql_copy_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
    }
}
BENCHMARK(BM_SqlExportAgainstPsqlCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
