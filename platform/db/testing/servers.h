// Real databases for tests: a PostgreSQL server of the test program's own and
// a unixODBC configuration of its own with a data source on the SQLite
// driver.
//
// The server is made with initdb and started with pg_ctl in a temporary
// folder on first use: it listens on a socket in that folder only (no TCP),
// runs as "nobody" when the tests run as root (the server refuses root), and
// is stopped and removed when the test program ends. Tests skip only where
// the server programs are not installed (package postgresql).
//
// The ODBC configuration is a folder holding odbcinst.ini (the SQLite3 and
// MDBTools drivers) and odbc.ini (the data source "zqtest" on an SQLite file
// there), named through ODBCSYSINI and ODBCINI. UseOdbc must run before the
// program's first ODBC call.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pdb::testing {

// A folder removed with everything in it when the object ends.
class TempDir {
public:
    explicit TempDir(const char* prefix = "zqdb");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct PgServer {
    bool installed = false; // initdb and pg_ctl were found
    bool running = false;
    std::string error;     // why it did not start
    std::string socketDir; // the folder of its socket
    int port = 5432;
    std::string user = "zq";
    // "Provider='QPSQL';Data Source='<socket folder>:<port>';Initial
    // Catalog='<database>';User ID='zq'"
    std::string ConnText(const std::string& database = "postgres") const;
};

// The server, started on the first call.
const PgServer& Postgres();

struct OdbcSetup {
    bool ok = false;
    std::string error;
    std::string folder;
    std::string dsn = "zqtest";
    std::string dsnFile; // the SQLite file of the data source
};

const OdbcSetup& UseOdbc();

// The three databases tests run against: an SQLite file, the server, and the
// data source on the SQLite ODBC driver.
enum class Db { Sqlite, Postgres, Dsn };
std::string DbName(const ::testing::TestParamInfo<Db>& info);
// The connection text of one (for SQLite a new empty file in dir); empty
// when it cannot be made. ZQ_REQUIRE_DB first.
std::string ConnTextOf(Db db, const TempDir& dir);

} // namespace pdb::testing

// In a test: skips when the server programs are not installed, fails when
// the server did not start.
#define ZQ_REQUIRE_POSTGRES()                                                                      \
    do {                                                                                           \
        const auto& pg_ = ::pdb::testing::Postgres();                                              \
        if (!pg_.installed)                                                                        \
            GTEST_SKIP() << "PostgreSQL server programs (initdb, pg_ctl) are not installed: "      \
                            "install the postgresql package";                                      \
        ASSERT_TRUE(pg_.running) << pg_.error;                                                     \
    } while (0)

#define ZQ_REQUIRE_ODBC()                                                                          \
    do {                                                                                           \
        const auto& odbc_ = ::pdb::testing::UseOdbc();                                             \
        ASSERT_TRUE(odbc_.ok) << odbc_.error;                                                      \
    } while (0)

#define ZQ_REQUIRE_DB(db)                                                                          \
    do {                                                                                           \
        if ((db) == ::pdb::testing::Db::Postgres) ZQ_REQUIRE_POSTGRES();                           \
        if ((db) == ::pdb::testing::Db::Dsn) ZQ_REQUIRE_ODBC();                                    \
    } while (0)
