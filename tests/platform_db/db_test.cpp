// The database layer against real databases: an SQLite file, the test
// PostgreSQL server and a data source on the SQLite ODBC driver.
#include "platform/base/files.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pdb::Connection;
using pdb::Value;

using pdb::testing::Db;
using pdb::testing::DbName;

class DbTest : public ::testing::TestWithParam<Db> {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DB(GetParam());
        std::string text = pdb::testing::ConnTextOf(GetParam(), dir);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(conn.Open(text, dir.Path())) << conn.Error();
    }
    void Sql(const std::string& s, const std::vector<Connection::Param>& p = {}) {
        ASSERT_TRUE(conn.Exec(s, p)) << s << ": " << conn.Error();
    }
    void Fresh(const std::string& table, const std::string& columns) {
        conn.Exec("DROP VIEW IF EXISTS " + table, {});
        conn.Exec("DROP TABLE IF EXISTS " + table, {});
        Sql("CREATE TABLE " + table + " (" + columns + ")");
    }

    pdb::testing::TempDir dir;
    Connection conn;
};

INSTANTIATE_TEST_SUITE_P(All, DbTest, ::testing::Values(Db::Sqlite, Db::Postgres, Db::Dsn), DbName);

TEST_P(DbTest, ListsBaseTablesInOrder) {
    Fresh("zq_lb", "x INTEGER");
    Fresh("zq_la", "x INTEGER");
    conn.Exec("DROP VIEW IF EXISTS zq_lv", {});
    Sql("CREATE VIEW zq_lv AS SELECT x FROM zq_la");
    std::vector<std::string> names;
    ASSERT_TRUE(conn.ListTables(names)) << conn.Error();
    auto at = [&](const char* n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_LT(at("zq_la"), std::ptrdiff_t(names.size()));
    EXPECT_LT(at("zq_lb"), std::ptrdiff_t(names.size()));
    // The catalogs of both servers give their tables by name; an ODBC
    // driver gives them in its own order.
    if (GetParam() != Db::Dsn) EXPECT_LT(at("zq_la"), at("zq_lb"));
    EXPECT_EQ(at("zq_lv"), std::ptrdiff_t(names.size())) << "a view is listed";
    for (const std::string& n : names)
        EXPECT_NE(n.rfind("sqlite_", 0), 0u) << n;
}

// Reading goes forward a row at a time, other statements may run between
// two rows, and only a step back runs the query again.
TEST_P(DbTest, ReadsForwardBetweenOtherStatements) {
    Fresh("zq_rows", "n INTEGER, s VARCHAR(20)");
    Fresh("zq_other", "n INTEGER");
    Sql("INSERT INTO zq_rows (n, s) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
        "WHERE x < 2500) SELECT x, 'r' || x FROM c");
    pdb::Table* t = conn.OpenTable("zq_rows");
    ASSERT_NE(t, nullptr) << conn.Error();
    ASSERT_EQ(t->RowCount(), 2500);
    ASSERT_EQ(t->Columns().size(), 2u);
    Value v;
    ASSERT_TRUE(t->Seek(1));
    ASSERT_TRUE(t->Get(0, v));
    EXPECT_EQ(v.i, 1);
    int64_t n = 0;
    ASSERT_TRUE(
        conn.QueryInt("SELECT COUNT(*) FROM zq_rows WHERE n > ?", {{"10", pdb::kAdInteger}}, n))
        << conn.Error();
    EXPECT_EQ(n, 2490);
    Sql("INSERT INTO zq_other (n) VALUES (?)", {{"5", pdb::kAdInteger}});
    ASSERT_TRUE(t->Seek(2)) << conn.Error();
    ASSERT_TRUE(t->Get(1, v));
    EXPECT_EQ(v.text, "r2");
    ASSERT_TRUE(t->Seek(2500)) << conn.Error();
    ASSERT_TRUE(t->Get(0, v));
    EXPECT_EQ(v.i, 2500);
    EXPECT_EQ(t->Runs(), 1);
    EXPECT_EQ(t->Steps(), 2500);
    ASSERT_TRUE(t->Seek(10));
    ASSERT_TRUE(t->Get(0, v));
    EXPECT_EQ(v.i, 10);
    EXPECT_EQ(t->Runs(), 2);
    EXPECT_FALSE(t->Seek(2501));
    EXPECT_FALSE(t->Seek(0));
}

// Rows come in the order of the column named, whatever its case, when the
// table has it; else as the table gives them.
TEST_P(DbTest, ReadsInTheOrderOfAColumnNamed) {
    Fresh("zq_order", "s VARCHAR(10), FNum INTEGER");
    for (const char* n : {"3", "1", "2"})
        Sql("INSERT INTO zq_order (s, FNum) VALUES (?, ?)",
            {{(std::string("r") + n).c_str(), pdb::kAdVarWChar}, {n, pdb::kAdInteger}});
    const struct {
        const char* order;
        int column;
        std::vector<std::string> rows;
    } cases[] = {{"FNUM", 1, {"r1", "r2", "r3"}}, {"other", -1, {"r3", "r1", "r2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        pdb::Table* t = conn.OpenTable("zq_order", c.order);
        ASSERT_NE(t, nullptr) << conn.Error();
        EXPECT_EQ(t->OrderColumn(), c.column);
        std::vector<std::string> rows;
        Value v;
        for (int64_t r = 1; r <= t->RowCount() && t->Seek(r) && t->Get(0, v); ++r)
            rows.push_back(v.text);
        EXPECT_EQ(rows, c.rows);
    }
}

// Parameter texts arrive as the values they denote for their column, and
// read back as the kind of their column whatever the driver stores.
TEST_P(DbTest, TextsStoredAsTheirColumnsValues) {
    Fresh("zq_vals",
          "b BOOLEAN, d DATE, t TIME, ts TIMESTAMP, i INTEGER, x VARCHAR(20), r DOUBLE PRECISION");
    using P = Connection::Param;
    std::string ins = "INSERT INTO zq_vals (b, d, t, ts, i, x, r) VALUES (?, ?, ?, ?, ?, ?, ?)";
    Sql(ins, {P{"True ", pdb::kAdBoolean}, P{"Mar 7, 2003", pdb::kAdDBDate},
              P{"14:05:09", pdb::kAdDBTime}, P{"Mar 7, 2003 14:05:09", pdb::kAdDBTimeStamp},
              P{"3.000000", pdb::kAdInteger}, P{"O'Brien", pdb::kAdVarWChar},
              P{"2.500000", pdb::kAdDouble}});
    Sql(ins, {P{"0", pdb::kAdBoolean}, P{"2003-03-08", pdb::kAdDBDate}, P{nullptr, pdb::kAdDBTime},
              P{"1899-12-30 12:30:00", pdb::kAdDBTimeStamp}, P{"-4", pdb::kAdInteger},
              P{"", pdb::kAdVarWChar}, P{nullptr, pdb::kAdDouble}});
    pdb::Table* t = conn.OpenTable("zq_vals");
    ASSERT_NE(t, nullptr) << conn.Error();
    ASSERT_EQ(t->RowCount(), 2);
    const double kTime = (14 * 3600 + 5 * 60 + 9) / 86400.0;
    struct Want {
        int row, col;
        uint16_t vt;
        int64_t i;
        double d;
        const char* text;
    } wants[] = {
        {1, 0, pdb::kVtBool, 1, 0, ""},
        {1, 1, pdb::kVtDate, 0, 37687, ""},
        {1, 2, pdb::kVtDate, 0, kTime, ""},
        {1, 3, pdb::kVtDate, 0, 37687 + kTime, ""},
        {1, 4, pdb::kVtI4, 3, 0, ""},
        {1, 5, pdb::kVtBstr, 0, 0, "O'Brien"},
        {1, 6, pdb::kVtR8, 0, 2.5, ""},
        {2, 0, pdb::kVtBool, 0, 0, ""},
        {2, 1, pdb::kVtDate, 0, 37688, ""},
        {2, 2, pdb::kVtNull, 0, 0, ""},
        {2, 3, pdb::kVtDate, 0, 0.5 + 1 / 48.0, ""},
        {2, 4, pdb::kVtI4, -4, 0, ""},
        {2, 6, pdb::kVtNull, 0, 0, ""},
    };
    for (const Want& w : wants) {
        Value v;
        ASSERT_TRUE(t->Seek(w.row));
        ASSERT_TRUE(t->Get(w.col, v));
        SCOPED_TRACE(::testing::Message() << "row " << w.row << " column " << w.col);
        EXPECT_EQ(v.vt, w.vt);
        EXPECT_EQ(v.i, w.i);
        EXPECT_NEAR(v.d, w.d, 1e-6);
        EXPECT_EQ(v.text, w.text);
    }
}

TEST(DbSqlite, CurrencyAndNumbersInTextColumns) {
    pdb::testing::TempDir dir;
    Connection conn;
    ASSERT_TRUE(conn.CreateFile(dir.File("c.db"))) << conn.Error();
    std::vector<pdb::Column> cols(2);
    cols[0] = {"c", pdb::kAdCurrency, 8, true};
    cols[1] = {"s", pdb::kAdLongVarWChar, 0, true};
    ASSERT_TRUE(conn.CreateTable("t", cols)) << conn.Error();
    ASSERT_TRUE(conn.Exec("INSERT INTO t VALUES (2.5, 1.5)", {})) << conn.Error();
    pdb::Table* t = conn.OpenTable("t");
    ASSERT_NE(t, nullptr);
    Value v;
    ASSERT_TRUE(t->Seek(1));
    ASSERT_TRUE(t->Get(0, v));
    EXPECT_EQ(v.vt, pdb::kVtCy);
    EXPECT_EQ(v.i, 25000);
    ASSERT_TRUE(t->Get(1, v));
    EXPECT_EQ(v.vt, pdb::kVtBstr);
    EXPECT_EQ(v.text, "1.5");
}

TEST(DbPostgres, MoneyReadsAsCurrency) {
    ZQ_REQUIRE_POSTGRES();
    Connection conn;
    ASSERT_TRUE(conn.Open(pdb::testing::Postgres().ConnText(), "")) << conn.Error();
    conn.Exec("DROP TABLE IF EXISTS zq_money", {});
    ASSERT_TRUE(conn.Exec("CREATE TABLE zq_money (m money)", {}));
    ASSERT_TRUE(conn.Exec("INSERT INTO zq_money VALUES (?)", {{"1234.5", pdb::kAdCurrency}}));
    pdb::Table* t = conn.OpenTable("zq_money");
    ASSERT_NE(t, nullptr) << conn.Error();
    Value v;
    ASSERT_TRUE(t->Seek(1));
    ASSERT_TRUE(t->Get(0, v));
    EXPECT_EQ(v.vt, pdb::kVtCy);
    EXPECT_EQ(v.i, 12345000);
}

// A bulk copy belongs to the transaction under way: another statement ends
// it first and sees its rows, typed by their columns, a rollback takes them
// with it; a refused row fails the copy, named by its number where the
// database says which it was. The rows are more than an ODBC statement
// takes at once, and a refused one stands in the middle of a statement.
TEST_P(DbTest, CopyRowsGoWithTheirTransaction) {
    ASSERT_TRUE(conn.CanCopyRows());
    Fresh("zq_copy", "n INTEGER CHECK (n < 1000), t VARCHAR(40), d DATE, b BOOLEAN");
    const std::vector<std::string> cols = {"n", "t", "d", "b"};
    const std::vector<int> types = {pdb::kAdInteger, pdb::kAdVarWChar, pdb::kAdDBDate,
                                    pdb::kAdBoolean};
    auto count = [&](const std::string& where = "", const std::vector<Connection::Param>& p = {}) {
        int64_t n = -1;
        EXPECT_TRUE(conn.QueryInt("SELECT count(*) FROM zq_copy" + where, p, n)) << conn.Error();
        return n;
    };
    constexpr int kRows = 250;
    std::vector<std::string> numbers;
    for (int n = 0; n < kRows; ++n)
        numbers.push_back(std::to_string(n) + (n % 2 ? ".0" : ""));
    const char* typed[] = {nullptr, "tab\there\\ \xE9t\xE9", "Mar 7, 2003", "Yes"};
    const char* nulls[] = {"7", nullptr, nullptr, "0"};
    // kRows rows, the one at refuse with a number its column refuses.
    auto copy = [&](int refuse, int64_t* refused) {
        if (!conn.CopyBegin("zq_copy", cols, types)) return false;
        bool ok = true;
        for (int n = 0; n < kRows && ok; ++n) {
            typed[0] = n == refuse ? "1200" : numbers[size_t(n)].c_str();
            ok = conn.CopyRow(n == kRows - 1 ? nulls : typed, refused);
        }
        return ok && conn.CopyEnd(refused);
    };
    int64_t refused = -1;
    ASSERT_TRUE(conn.Begin());
    ASSERT_TRUE(copy(-1, &refused)) << conn.Error();
    ASSERT_TRUE(conn.CopyBegin("zq_copy", cols, types));
    ASSERT_TRUE(conn.CopyRow(nulls));
    EXPECT_TRUE(conn.Copying());
    EXPECT_EQ(count(), kRows + 1); // the query ended the copy
    EXPECT_FALSE(conn.Copying());
    EXPECT_EQ(count(" WHERE t = ? AND d = '2003-03-07' AND b AND n < ?",
                    {{typed[1], pdb::kAdVarWChar}, {"1000", pdb::kAdInteger}}),
              kRows - 1);
    EXPECT_EQ(count(" WHERE t IS NULL AND d IS NULL AND NOT b AND n = 7"), 2);
    ASSERT_TRUE(conn.Commit()) << conn.Error();

    ASSERT_TRUE(conn.Begin());
    ASSERT_TRUE(conn.CopyBegin("zq_copy", cols, types));
    ASSERT_TRUE(conn.CopyRow(nulls));
    ASSERT_TRUE(conn.Rollback()) << conn.Error();
    EXPECT_EQ(count(), kRows + 1);

    ASSERT_TRUE(conn.Begin());
    EXPECT_FALSE(copy(120, &refused));
    EXPECT_FALSE(conn.Error().empty());
    EXPECT_NE(conn.Error().find(GetParam() == Db::Postgres ? "zq_copy_n_check" : "CHECK"),
              std::string::npos)
        << conn.Error();
    // PostgreSQL and SQLite say which row; ODBC sent it among others.
    EXPECT_EQ(refused, GetParam() == Db::Dsn ? -1 : 120);
    ASSERT_TRUE(conn.Rollback()) << conn.Error();
    EXPECT_EQ(count(), kRows + 1);
}

// A new file stands under a temporary name until it is complete; the file it
// replaces stays as it was until then, and a dropped one leaves nothing.
TEST(DbNewFile, ReplacesOnlyWhenCommitted) {
    pdb::testing::TempDir dir;
    std::string target = dir.File("out.db");
    ASSERT_TRUE(pbase::WriteFileAtomic(target, std::string("old bytes")));
    auto folder = [&] {
        std::vector<pbase::DirEntry> e;
        pbase::ListDir(dir.Path(), "*", e);
        return e.size();
    };
    std::string bytes;
    {
        Connection conn;
        ASSERT_TRUE(conn.CreateFile(target)) << conn.Error();
        EXPECT_TRUE(conn.IsNewFile());
        ASSERT_TRUE(conn.CreateTable("t", {{"a", pdb::kAdInteger, 4, true}}));
        EXPECT_EQ(folder(), 2u);
        conn.AbortFile();
        EXPECT_FALSE(conn.IsOpen());
    }
    ASSERT_TRUE(pbase::ReadFileText(target, bytes));
    EXPECT_EQ(bytes, "old bytes");
    EXPECT_EQ(folder(), 1u);
    {
        Connection conn;
        ASSERT_TRUE(conn.CreateFile(target));
        ASSERT_TRUE(conn.CreateTable("t", {{"a", pdb::kAdInteger, 4, true}}));
        ASSERT_TRUE(conn.CommitFile()) << conn.Error();
        EXPECT_EQ(conn.FilePath(), target);
        ASSERT_TRUE(conn.Exec("INSERT INTO t VALUES (?)", {{"7", pdb::kAdInteger}}))
            << conn.Error();
    }
    EXPECT_EQ(folder(), 1u);
    Connection back;
    ASSERT_TRUE(back.OpenFile(target)) << back.Error();
    pdb::Table* t = back.OpenTable("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 1);
    // Files are opened by content read only.
    EXPECT_FALSE(back.Exec("INSERT INTO t VALUES (1)", {}));
    EXPECT_EQ(back.LastFailure(), pdb::Failure::Driver);

    Connection nowhere;
    EXPECT_FALSE(nowhere.CreateFile(dir.File("no/such/folder.db")));
    EXPECT_EQ(nowhere.LastFailure(), pdb::Failure::Driver);
}

TEST(DbNewFile, OpenFileByContent) {
    pdb::testing::TempDir dir;
    ASSERT_TRUE(pbase::WriteFileAtomic(dir.File("x.mdb"), std::string(64, 'x')));
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {{dir.File("x.mdb"), "neither an SQLite nor an Access database"},
                 {dir.File("missing.mdb"), "Database file does not exist"}};
    for (const Case& c : cases) {
        Connection conn;
        EXPECT_FALSE(conn.OpenFile(c.path));
        EXPECT_EQ(conn.LastFailure(), pdb::Failure::Refused);
        EXPECT_NE(conn.Error().find(c.error), std::string::npos) << conn.Error();
    }
}

// The date texts a parameter may carry, as an SQLite file keeps them: what
// is not a date stays the text it was.
TEST(DbDates, TextsOfDateColumns) {
    pdb::testing::TempDir dir;
    Connection conn;
    ASSERT_TRUE(conn.CreateFile(dir.File("d.db")));
    ASSERT_TRUE(conn.CreateTable("t", {{"d", pdb::kAdDBTimeStamp, 16, true}}));
    const double kDay = 37687; // 7 March 2003
    struct Case {
        const char* text;
        double days; // -1: kept as a text
    } cases[] = {
        {"Mar 7, 2003", kDay},
        {"Mar 7, 2003 14:05:09", kDay + (14 * 3600 + 5 * 60 + 9) / 86400.0},
        {"December 31, 1999", 36525},
        {" 2003-03-07T12:00:00.250 ", kDay + 0.5},
        {"14:05", (14 * 60 + 5) / 1440.0},
        {"Dec 29, 1899 06:00:00", -1.25},
        {"Feb 30, 2003", -1},
        {"2003-13-01", -1},
        {"25:00", -1},
        {"Mar 7 2003 x", -1},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(conn.Exec("INSERT INTO t VALUES (?)", {{c.text, pdb::kAdDBTimeStamp}}));
    pdb::Table* t = conn.OpenTable("t");
    ASSERT_NE(t, nullptr);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value v;
        ASSERT_TRUE(t->Seek(++row));
        ASSERT_TRUE(t->Get(0, v));
        if (c.days == -1) {
            EXPECT_EQ(v.vt, pdb::kVtBstr);
            EXPECT_EQ(v.text, c.text);
        } else {
            EXPECT_EQ(v.vt, pdb::kVtDate);
            EXPECT_NEAR(v.d, c.days, 1e-6);
        }
    }
}

} // namespace
