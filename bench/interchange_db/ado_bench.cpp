// Reading a 50-column SQLite table value by value in record order with
// Ado_ReadFieldText, against the sqlite3 program writing the same table as
// CSV to /dev/null, in one run; and how far the resident memory grows while
// reading, for 100,000 and 1,000,000 rows.
//
// The table: 20 integer, 15 double and 15 text columns (texts of 6 to 12
// characters), made once per row count in the temporary folder.
#include "interchange/ado_db.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "platform/db/db.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Times two ways of pulling every value out of one SQLite table, the sqlite3 program and a loop
// over records and fields of an ADO_DB, and reports the ratio of the two. TableFile makes the
// table or reuses the one an earlier run left, and hands the benchmark just a path. Both sides are
// timed with Seconds on one monotonic clock, while RssKb is sampled inside the loop to find the
// peak memory.
constexpr int kInts = 20, kDoubles = 15, kTexts = 15, kFields = kInts + kDoubles + kTexts;

std::string TableFile(int64_t rows) {
    std::string path = "/tmp/zq_bench_" + std::to_string(rows) + ".db";
    // A file under the final name counts as complete, because the table is built under a temporary
    // name and renamed last. Its contents are not checked, so after a change to the columns the
    // old file has to be removed by hand.
    if (pbase::FileExists(path)) return path;
    pdb::Connection c;
    std::string temp = path + ".new";
    pbase::DeleteFile(temp);
    if (!pbase::WriteFileAtomic(temp, std::string())) return {};
    if (!c.Open("Provider='QSQLITE';Data Source='" + temp + "'", "")) return {};
    std::string cols, values;
    for (int i = 0; i < kFields; ++i) {
        std::string n = "c" + std::to_string(i);
        cols += (i ? ", " : "") + n +
                (i < kInts              ? " INTEGER"
                 : i < kInts + kDoubles ? " DOUBLE"
                                        : " VARCHAR(20)");
        std::string k = std::to_string(i + 1);
        values += i ? ", " : "";
        // With k = i + 1, the ".0" forces real division. The texts keep the last 5 to 11 digits of
        // a zero-padded product: column 35 in row 1 gives 't' and '00036', six characters.
        if (i < kInts)
            values += "x * " + k;
        else if (i < kInts + kDoubles)
            values += "x / " + k + ".0";
        else
            values += "'t' || substr('0000000000' || (x * " + k + "), -" +
                      std::to_string(5 + i % 7) + ")";
    }
    // One recursive INSERT counts x from 1 to rows, so the whole fill is a single transaction.
    if (!c.Exec("CREATE TABLE t (" + cols + ")", {}) ||
        !c.Exec("INSERT INTO t WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r "
                "WHERE x < " +
                    std::to_string(rows) + ") SELECT " + values + " FROM r",
                {}))
        return {};
    c.Close();
    if (!pbase::RenameFile(temp, path, true)) return {};
    return path;
}

long RssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    // The label is six characters long; atol skips the blanks after it and stops before the unit.
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double Seconds(uint64_t fromNs) {
    return double(pbase::MonotonicNs() - fromNs) / 1e9;
}

void BM_ReadFieldTextVsSqlite3(benchmark::State& state) {
    MORVELL_UTIL util;
    util.InitInstance(nullptr, nullptr, nullptr, "bench");
    int64_t rows = state.range(0);
    std::string file = TableFile(rows);
    if (file.empty()) {
        state.SkipWithError("the table could not be made");
        return;
    }
    for (auto _ : state) {
        // sqlite3 first, so both read from a warm page cache.
        std::string cmd = "sqlite3 -csv " + file + " 'SELECT * FROM t' > /dev/null";
        uint64_t t0 = pbase::MonotonicNs();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        double csv = Seconds(t0);

        ADO_DB* db = nullptr;
        Ado_NewDb(&db);
        t0 = pbase::MonotonicNs();
        if (Ado_OpenMdb(db, file.c_str()) != 0 || Ado_OpenTable(db, 0, nullptr, nullptr, nullptr)) {
            state.SkipWithError(db->message);
            break;
        }
        // Taken after the table is open, so the growth leaves out what opening it costs.
        long base = RssKb(), peak = base;
        char buf[256];
        int64_t chars = 0;
        for (int32_t r = 1; r <= int32_t(db->recordCount); ++r) {
            for (int f = 1; f <= kFields; ++f) {
                Ado_ReadFieldText(db, r, f, sizeof buf, buf);
                chars += buf[0];
            }
            // Sampled every 20,000 records to keep the /proc reads few, as they fall within the
            // timed stretch.
            if (r % 20000 == 0) peak = std::max(peak, RssKb());
        }
        double ours = Seconds(t0);
        benchmark::DoNotOptimize(chars);
        Ado_FreeDb(&db);
        state.SetIterationTime(ours);
        state.counters["sqlite3_csv_s"] = csv;
        state.counters["read_s"] = ours;
        // Above 1 means the value-by-value reading took longer than sqlite3.
        state.counters["ratio"] = ours / csv;
        state.counters["rss_growth_kB"] = double(peak - base);
        state.counters["values_per_s"] = double(rows) * kFields / ours;
    }
    util.ExitInstance();
}
BENCHMARK(BM_ReadFieldTextVsSqlite3)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
