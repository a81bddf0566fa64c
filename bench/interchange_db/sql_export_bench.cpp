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
// BM_DbExportAgainstComma: every database export of the same forms against
// the comma export of them (every question after the form number, into a
// new file each round), in the same run: route 0 the database-file export
// (an SQLite file), 1 to 3 the SQL export into a table of an SQLite file, of
// the server and of the ODBC data source on the SQLite driver.
//
// Figures of 20,000 forms (Release, 15 cores with a load of 9 to 10, ratio
// the mean of 5 rounds, 3 runs): the database file 1.9 to 2.1 times the comma
// export with each value handed to SQLite as a Qt text (UTF-16 that SQLite
// turned into UTF-8), 1.5 with the values bound as they are; an SQLite table
// 1.6 to 1.7, then 1.1 to 1.3; PostgreSQL 1.0; the ODBC data source 5.7 to
// 6.6 with one INSERT a row through Qt's ODBC driver, 2.0 to 2.1 with the
// rows sent 99 to a statement on the driver's own handle. The SQLite ODBC
// driver compiles its statement at every execution: the same rows sent by
// a plain ODBC program in statements of 50 to 100 rows take 1.6 to 2 times
// the comma export by themselves.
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

double SqlTable(State& s, const std::string& conn);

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
        const double ours = SqlTable(s, s.conn);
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

// ---- every database export against the comma export of the same forms ----

// A job of the kind with every question's field after the form number: for
// a file the fields in use, for the SQL table the fields 1 to 10 of its
// questions.
EXP_JOB* AllFields(State& s, int kind, const std::string& target) {
    EXP_JOB* job = nullptr;
    ExpJob_New(&job, kind, nullptr);
    if (!job) return nullptr;
    job->kindName = kind == EXP_KIND_TEXT  ? "Comma-Separated ASCII"
                    : kind == EXP_KIND_MDB ? "Access .mdb Database"
                                           : "SQL";
    job->working.flags |= EXP_MAP_IN_USE;
    if (kind != EXP_KIND_TEXT && !job->db) Ado_NewDb(&job->db);
    if (kind == EXP_KIND_SQL) return job;
    ExpJob_SetTargetPath(job, target.c_str());
    void* h = nullptr;
    s.mu.ShoAlloc(&h, int32_t(sizeof(EXP_FLD) * (kQuestions + 1)));
    EXP_MAP& m = job->working;
    m.flds = static_cast<EXP_FLD*>(h);
    m.fldCount = kQuestions + 1;
    m.flds[0] = {-1, EXP_FLD_IN_USE};
    for (int q = 1; q <= kQuestions; ++q)
        m.flds[q] = {int16_t(q), EXP_FLD_IN_USE};
    m.flags &= ~EXP_MAP_BLANK_EMPTY;
    return job;
}

double RunJob(State& s, EXP_JOB* job) {
    const auto t = std::chrono::steady_clock::now();
    const char* context = nullptr;
    const char* name = nullptr;
    const int rc = job ? ExpJob_Run(job, nullptr, 0, &context, &name) : -1;
    const bool ok = rc == 0;
    if (!ok) {
        MORVELL_UTIL* u = &s.mu;
        std::fprintf(stderr, "export: %d %s %s:", rc, context ? context : "", name ? name : "");
        for (int d = -(u->ErrStat_HowMany() - 1); u->ErrStat_HowMany() > 0 && d <= 0; ++d)
            std::fprintf(stderr, " %04X:%04X", u->ErrStat_GetSrc(d), u->ErrStat_GetErr(d));
        std::fprintf(stderr, "\n");
        u->ErrStat_Clear(3);
    }
    const double took = Seconds(t);
    if (job) ExpJob_Free(job);
    s.mu.ShoFree(reinterpret_cast<void**>(&job));
    return ok ? took : -1;
}

// The comma export into a new file of the round.
double Comma(State& s, int round) {
    const std::string path = s.folder.File("comma" + std::to_string(round) + ".csv");
    return RunJob(s, AllFields(s, EXP_KIND_TEXT, path));
}

// The database-file export (an SQLite file) into a new file of the round.
double DatabaseFile(State& s, int round) {
    const std::string path = s.folder.File("file" + std::to_string(round) + ".sqlite");
    return RunJob(s, AllFields(s, EXP_KIND_MDB, path));
}

// The SQL export into the table "target" of the connection, emptied first
// (the time counts from the job's start, the connection and the table's
// opening included).
double SqlTable(State& s, const std::string& conn) {
    pdb::Connection c;
    if (!c.Open(conn, "") || !c.Exec("DELETE FROM target", {})) return -1;
    c.Close();
    const auto t = std::chrono::steady_clock::now();
    EXP_JOB* job = AllFields(s, EXP_KIND_SQL, "");
    ADO_DB* db = job->db;
    int index = -1;
    if (Ado_Connect(db, conn.c_str(), conn.c_str()) == 0)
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
    if (!ok) {
        ExpJob_Free(job);
        s.mu.ShoFree(reinterpret_cast<void**>(&job));
        return -1;
    }
    const double run = RunJob(s, job);
    return run < 0 ? -1 : Seconds(t);
}

// The table "target" made anew in the database of the connection.
bool MakeTarget(const std::string& conn) {
    pdb::Connection c;
    return c.Open(conn, "") && c.Exec("DROP TABLE IF EXISTS target", {}) &&
           c.Exec("CREATE TABLE target (" + Columns() + ")", {});
}

enum Route { kFile, kSqlite, kPostgres, kOdbc };

// Each round the comma export of the forms and then the route's export of
// the same forms; the figure is the route's time, the ratio the route's to
// the comma export's of the same round.
void BM_DbExportAgainstComma(benchmark::State& state) {
    const Route route = Route(state.range(0));
    // The ODBC configuration before the program's first ODBC call.
    const pdb::testing::OdbcSetup& odbc = pdb::testing::UseOdbc();
    State& s = Setup();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    std::string conn;
    if (route == kSqlite) {
        if (!pbase::WriteFileAtomic(s.folder.File("t.db"), std::string()))
            return state.SkipWithError("the database file could not be made");
        conn = "Provider='QSQLITE';Data Source='" + s.folder.File("t.db") + "'";
    }
    if (route == kPostgres) conn = s.conn;
    if (route == kOdbc) {
        if (!odbc.ok) return state.SkipWithError(odbc.error.c_str());
        conn = "DSN=" + odbc.dsn;
    }
    if (route != kFile && !MakeTarget(conn))
        return state.SkipWithError("the table could not be made");
    int round = 0;
    double ratios = 0;
    for (auto _ : state) {
        ++round;
        const double comma = Comma(s, round);
        const double ours = route == kFile ? DatabaseFile(s, round) : SqlTable(s, conn);
        if (comma < 0 || ours < 0) return state.SkipWithError("an export failed");
        state.SetIterationTime(ours);
        ratios += ours / comma;
        state.counters["forms"] = s.forms;
        state.counters["comma_s"] = comma;
        state.counters["ratio"] = ours / comma;
    }
    state.counters["ratio_mean"] = round ? ratios / round : 0;
}
BENCHMARK(BM_DbExportAgainstComma)
    ->ArgName("route")
    ->Arg(kFile)
    ->Arg(kSqlite)
    ->Arg(kPostgres)
    ->Arg(kOdbc)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kSecond);

} // namespace
