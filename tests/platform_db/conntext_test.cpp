// Connection texts: their entries, masked passwords, and the texts refused
// before any driver is reached.
#include "platform/base/files.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"

#include <gtest/gtest.h>

namespace {

using pdb::ConnEntry;

// Flattens the parsed entries into one string, so a single comparison covers keys, values, their
// order and their number: "A=1;;B=" gives "[A=1][B=]". A refused text gives "!" and the message,
// which cannot be mistaken for entries, since those begin with '['.
std::string Entries(std::string_view text) {
    std::vector<ConnEntry> e;
    std::string err;
    if (!pdb::ParseConnText(text, e, &err)) return "!" + err;
    std::string out;
    for (const ConnEntry& x : e)
        out += "[" + x.key + "=" + x.value + "]";
    return out;
}

TEST(ConnText, Entries) {
    // The rows cover blanks dropped around keys and values, a doubled quote standing for one
    // quote, braces keeping a ';' inside a value, and an empty entry being skipped while a key
    // with an empty value stays.
    struct Case {
        const char* text;
        const char* entries;
    } cases[] = {
        {"Provider='QSQLITE';Data Source='a b.db'", "[Provider=QSQLITE][Data Source=a b.db]"},
        {" DSN = x ; UID=u;PWD=p ", "[DSN=x][UID=u][PWD=p]"},
        {"Password='it''s';Other=\"a\"\"b\"", "[Password=it's][Other=a\"b]"},
        {"DRIVER={SQLite3};Database={/t/a;b.db}", "[DRIVER=SQLite3][Database=/t/a;b.db]"},
        {"A=1;;B=", "[A=1][B=]"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entries(c.text), c.entries) << c.text;
    // Index 0 of an empty std::string reads as '\0', so a text wrongly accepted without entries
    // fails the comparison instead of reading out of bounds.
    for (const char* bad : {"novalue", "=x", "A='open", "A='x' trailing;B=1", "A=1;B"})
        EXPECT_EQ(Entries(bad)[0], '!') << bad;
}

TEST(ConnText, PasswordsMasked) {
    // The mask has one star for each character of the value: "se;cret" has seven. A mask that took
    // the quoted ';' for the end of the value would leave "cret" readable.
    EXPECT_EQ(pdb::MaskPasswords("Provider='QPSQL';User ID='u';Password='se;cret'"),
              "Provider='QPSQL';User ID='u';Password='*******'");
    EXPECT_EQ(pdb::MaskPasswords("DSN=x;UID=u;pwd=abc"), "DSN=x;UID=u;pwd=***");
    EXPECT_EQ(pdb::MaskPasswords("/folder/file.mdb"), "/folder/file.mdb");
}

// Texts a project file could carry that would make the driver manager load,
// read or write a file of their writer's choosing, and providers that do
// not exist here: refused with a message, no driver reached.
TEST(ConnText, Refused) {
    ZQ_REQUIRE_ODBC();
    struct Case {
        const char* text;
        const char* message; // a part of the message
    } cases[] = {
        {"DRIVER=../evil.so;Database=x", "The ODBC driver ../evil.so is not a driver registered"},
        {"DRIVER={/usr/lib/x.so}", "The ODBC driver /usr/lib/x.so is not a driver registered"},
        {"DRIVER=NoSuchDriver", "The ODBC driver NoSuchDriver is not a driver registered"},
        {"FILEDSN=/tmp/a", "The ODBC setting FILEDSN is not accepted"},
        {"DSN=zqtest;SAVEFILE=/tmp/out", "The ODBC setting SAVEFILE is not accepted"},
        {"DRIVER=SQLite3;Database=/tmp/x.db;LoadExt=/tmp/evil.so",
         "The ODBC setting LoadExt is not accepted"},
        {"DSN=my.dsn", "name a .dsn file"},
        {"DSN=zqtest;PWD=a}b", "holds a '}'"},
        {"Provider='sqloledb';Data Source='srv';Initial Catalog='db'",
         "Provider sqloledb is not available on this system; its providers are QSQLITE, QPSQL "
         "and QODBC"},
        {"Provider='Microsoft.Jet.OLEDB.4.0';Data Source='a.mdb'",
         "Provider Microsoft.Jet.OLEDB.4.0 is not available"},
        {"Data Source='x'", "names no provider"},
        {"Provider='QPSQL';Data Source='h';Sslkey='/k'",
         "The connection setting Sslkey is not understood by provider QPSQL"},
        {"Provider='QSQLITE';Data Source='missing.db'", "Database file does not exist"},
    };
    // An empty folder of its own is the base for relative names, so 'missing.db' cannot happen to
    // exist.
    pdb::testing::TempDir dir;
    for (const Case& c : cases) {
        // A new connection for each text keeps the failure and message of one row from satisfying
        // the next.
        pdb::Connection conn;
        EXPECT_FALSE(conn.Open(c.text, dir.Path())) << c.text;
        EXPECT_EQ(conn.LastFailure(), pdb::Failure::Refused) << c.text;
        EXPECT_NE(conn.Error().find(c.message), std::string::npos) << c.text << "\n"
                                                                   << conn.Error();
        EXPECT_FALSE(conn.IsOpen());
    }
}

// A relative file is taken from the caller's folder, also through a data
// link file (UTF-16 with its byte order mark).
TEST(ConnText, RelativeFilesAndDataLinks) {
    pdb::testing::TempDir dir;
    ASSERT_TRUE(pbase::CreateDir(dir.File("sub")));
    // SQLite takes a file of no bytes as an empty database, so this is enough for Open to succeed.
    ASSERT_TRUE(pbase::WriteFileAtomic(dir.File("sub/a.db"), std::string()));
    std::string udl = "\xFF\xFE";
    // Each character gets a zero byte after it, which is UTF-16 little endian as long as the text
    // is plain ASCII. The mark FF FE above announces that byte order.
    for (char c : std::string("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                              "Provider=QSQLITE;Data Source=sub\\a.db\r\n"))
        udl += std::string{c, '\0'};
    ASSERT_TRUE(pbase::WriteFileAtomic(dir.File("link.udl"), udl));
    // Both texts must end at the same file: the first names it directly, the second through the
    // link, whose own path is relative and written with a backslash.
    for (const char* text : {"Provider='QSQLITE';Data Source='sub/a.db'", "File Name='link.udl'"}) {
        pdb::Connection conn;
        EXPECT_TRUE(conn.Open(text, dir.Path())) << text << ": " << conn.Error();
        EXPECT_EQ(conn.FilePath(), dir.File("sub/a.db"));
    }
}

TEST(ConnText, OdbcRegistry) {
    ZQ_REQUIRE_ODBC();
    // The lists are searched rather than compared whole, since a machine may have other drivers
    // and sources registered.
    std::vector<std::string> drivers = pdb::OdbcDrivers();
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), "SQLite3"), drivers.end());
    std::vector<std::string> sources = pdb::OdbcDataSources();
    EXPECT_NE(std::find(sources.begin(), sources.end(), "zqtest"), sources.end());
}

} // namespace
