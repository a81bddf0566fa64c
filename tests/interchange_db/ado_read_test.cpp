// Connecting, tables and fields, reading values as texts, and the problem
// box.
#include "tests/interchange_db/ado_fixture.h"

#include "platform/ui/testing/script.h"
#include "questionnaire/calendar.h"

#include <dlfcn.h>

#include <cmath>

namespace {

// Checks how the database layer connects, describes tables and fields, turns values into text and
// reports problems. The AdoDbTest cases run once on each of the three databases: the setup
// connection makes the tables, then the context connects and opens one. The AdoTest cases convert
// values directly, make their own SQLite files, provoke failures or read a file they find. All
// share the context db, which has to be connected before a table can be opened and read. Errors
// put on the utility object's stack must be taken off again, or TearDown fails the test.
INSTANTIATE_TEST_SUITE_P(All, AdoDbTest, ::testing::Values(Db::Sqlite, Db::Postgres, Db::Dsn),
                         DbName);

// The field type, class, size and nullability of the real column types of
// each database.
TEST_P(AdoDbTest, FieldClassesOfRealColumnTypes) {
    // cls is 1 for texts, 2 for whole numbers, 3 for numbers with decimals and money, 4 for dates
    // and times, 5 for yes/no values and 0 for the rest, here blobs and uuid.
    struct Col {
        const char* ddl;
        int type, cls, size; // size -1: not checked
    };
    std::vector<Col> cols;
    switch (GetParam()) {
    case Db::Sqlite:
        // The last entry declares no type at all, which SQLite allows; it is reported as TEXT is,
        // with type 203 and class 1.
        cols = {{"VARCHAR(50)", 202, 1, 50},   {"TEXT", 203, 1, -1},
                {"SMALLINT", 2, 2, 2},         {"INTEGER", 3, 2, 4},
                {"BIGINT", 20, 2, 8},          {"REAL", 4, 3, 4},
                {"DOUBLE PRECISION", 5, 3, 8}, {"NUMERIC(10,2)", 131, 3, -1},
                {"CURRENCY", 6, 3, 8},         {"DATE", 133, 4, -1},
                {"TIME", 134, 4, -1},          {"TIMESTAMP", 135, 4, -1},
                {"DATETIME", 7, 4, -1},        {"BOOLEAN", 11, 5, 2},
                {"BLOB", 205, 0, -1},          {"", 203, 1, -1}};
        break;
    case Db::Postgres:
        cols = {{"varchar(50)", 202, 1, 50},
                {"text", 203, 1, -1},
                {"smallint", 2, 2, 2},
                {"integer", 3, 2, 4},
                {"bigint", 20, 2, 8},
                {"real", 4, 3, 4},
                {"double precision", 5, 3, 8},
                {"numeric(10,2)", 131, 3, -1},
                {"money", 6, 3, 8},
                {"date", 133, 4, -1},
                {"time", 134, 4, -1},
                {"timestamp", 135, 4, -1},
                {"timestamptz", 135, 4, -1},
                {"boolean", 11, 5, 2},
                {"bytea", 205, 0, -1},
                {"char(3)", 202, 1, 3},
                {"uuid", 72, 0, -1}};
        break;
    case Db::Dsn: // the SQLite driver reports its numbers with decimals as doubles
        cols = {{"VARCHAR(50)", 202, 1, 50}, {"TEXT", 203, 1, -1}, {"SMALLINT", 2, 2, 2},
                {"INTEGER", 3, 2, 4},        {"BIGINT", 20, 2, 8}, {"REAL", 5, 3, 8},
                {"NUMERIC(10,2)", 5, 3, 8},  {"DATE", 133, 4, -1}, {"TIME", 134, 4, -1},
                {"TIMESTAMP", 135, 4, -1},   {"BOOLEAN", 11, 5, 2}};
        break;
    }
    std::string ddl;
    // Gives "c0 VARCHAR(50), c1 TEXT" and so on; the number in a name is the index in cols, which
    // the name check below relies on.
    for (size_t i = 0; i < cols.size(); ++i)
        ddl += (i ? ", c" : "c") + std::to_string(i) + " " + cols[i].ddl;
    // The added column stands last, at index cols.size(), and is the one that may not be null.
    ddl += ", k INTEGER NOT NULL";
    Fresh("zq_types", ddl);
    Open("zq_types");
    ASSERT_EQ(db->fieldCount, int(cols.size()) + 1);
    for (size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(cols[i].ddl);
        EXPECT_EQ(PACKEDSTR::GetStr(db->fieldNames, int(i)), "c" + std::to_string(i));
        EXPECT_EQ(db->fieldTypes[i], cols[i].type);
        EXPECT_EQ(db->fieldClasses[i], cols[i].cls);
        if (cols[i].size >= 0) EXPECT_EQ(db->fieldSizes[i], cols[i].size);
        EXPECT_EQ(db->fieldAttrs[i], ADO_ATTR_NULLABLE);
    }
    EXPECT_EQ(db->fieldAttrs[cols.size()], 0u) << "a NOT NULL column may be null";
}

// Forward reads step one row; the same record does not move; a step back
// reads from the start.
TEST_P(AdoDbTest, ReadingMovesTheCursor) {
    Fresh("zq_seq", "n INTEGER, s VARCHAR(10)");
    Sql("INSERT INTO zq_seq VALUES (1, ' one '), (2, 'two'), (3, 'three'), (4, NULL)");
    Fresh("zq_empty", "n INTEGER");
    Open("zq_seq");
    ASSERT_EQ(db->recordCount, 4u);
    EXPECT_EQ(db->currentRecord, 1u);
    pdb::Table* t = db->table;
    // runs counts how often the query was started and steps the rows fetched since the table was
    // opened. The first three reads go forward, one row each, and asking for record 3 again
    // fetches nothing. Going back to record 1 starts the query a second time, and that row is the
    // fourth one fetched.
    struct Step {
        int record;
        const char* text;
        int64_t runs, steps;
    } steps[] = {{1, "1", 1, 1}, {2, "2", 1, 2}, {3, "3", 1, 3}, {3, "3", 1, 3}, {1, "1", 2, 4}};
    for (const Step& s : steps) {
        EXPECT_EQ(Read(s.record, 1), s.text);
        EXPECT_EQ(t->Runs(), s.runs) << "record " << s.record;
        EXPECT_EQ(t->Steps(), s.steps) << "record " << s.record;
        EXPECT_EQ(db->currentRecord, uint32_t(s.record));
    }
    // The start value 9 shows that the call sets the result itself: 0 for a value and -1 for NULL,
    // which the empty text alone could not tell from an empty string.
    int r = 9;
    EXPECT_EQ(Read(1, 2, &r), "one") << "strings read trimmed";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Read(4, 2, &r), "");
    EXPECT_EQ(r, -1);
    // Size 4 leaves room for three characters and the closing zero.
    EXPECT_EQ(Read(3, 2, nullptr, 4), "thr") << "cut to the buffer";

    // Opening a table again starts over; an empty one has no records.
    int16_t fields = -1;
    uint32_t records = 99;
    ASSERT_EQ(Ado_OpenTable(db, TableIndex("zq_empty"), &fields, &records, nullptr), 0);
    EXPECT_EQ(fields, 1);
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(db->currentRecord, 0u);
    char buf[8];
    EXPECT_EQ(Ado_ReadFieldText(db, 1, 1, sizeof buf, buf), MVERR_RANGE);
    // An error left on the stack fails the test in TearDown, so an expected one has to be taken
    // off.
    EXPECT_EQ(TakeErr(), MVERR_RANGE);
}

// What values read as, without and with a read format.
TEST_F(AdoTest, ValueTexts) {
    using pdb::Value;
    // i holds whole numbers, yes/no values and currency, d holds numbers with decimals and dates,
    // and t holds strings.
    auto v = [](uint16_t vt, int64_t i = 0, double d = 0, std::string t = {}) {
        Value x;
        x.vt = vt;
        x.i = i;
        x.d = d;
        x.text = t;
        return x;
    };
    // Dates are days counted from Dec 30, 1899, with the time as a fraction of a day: 14:05:09 is
    // 50709 of 86400 seconds, about 0.587.
    const double kDay = 37687; // Mar 7, 2003
    const double kTime = (14 * 3600 + 5 * 60 + 9) / 86400.0;
    // dmy writes the day first and leaves out the seconds; dateOnly has no time format, so it
    // drops the time of a value that has one.
    DATETIME_FMT dmy{};
    Scale_SetDateFmt(&dmy, '/', 'a', 'd', 'i');
    Scale_SetTimeFmt(&dmy, ':', 'c', 'g', 0);
    DATETIME_FMT dateOnly{};
    Scale_SetDateFmt(&dateOnly, '-', 'i', 'e', 'b');
    // Currency is a whole number with four implied decimals, so 25000 reads 2.500000. A date
    // without a fraction prints no time, a fraction alone prints just the time, and exactly 0
    // counts as no value and gives -1. Before the base date the fraction still runs forward: -1.25
    // is one day back, Dec 29, plus a quarter of a day, 06:00. Gregorian rules hold even for 1571.
    // A byte array gives an empty text without an error, while the variant type is refused with
    // 22.
    struct Case {
        Value value;
        const DATETIME_FMT* fmt;
        const char* text;
        int result;
    } cases[] = {
        {v(pdb::kVtNull), nullptr, "", -1},
        {v(pdb::kVtEmpty), nullptr, "", -1},
        {v(pdb::kVtI4, -42), nullptr, "-42", 0},
        {v(pdb::kVtI8, 5000000000LL), nullptr, "5000000000", 0},
        {v(pdb::kVtR8, 0, 1.5), nullptr, "1.500000", 0},
        {v(pdb::kVtDecimal, 0, 3.25), nullptr, "3.250000", 0},
        {v(pdb::kVtCy, 25000), nullptr, "2.500000", 0},
        {v(pdb::kVtBool, 1), nullptr, "1", 0},
        {v(pdb::kVtBool, 0), nullptr, "0", 0},
        {v(pdb::kVtBstr, 0, 0, "  a b  "), nullptr, "a b", 0},
        {v(pdb::kVtDate, 0, kDay), nullptr, "Mar 7, 2003", 0},
        {v(pdb::kVtDate, 0, kDay + kTime), nullptr, "Mar 7, 2003 14:05:09", 0},
        {v(pdb::kVtDate, 0, 0.5 + 1 / 48.0), nullptr, "12:30:00", 0},
        {v(pdb::kVtDate, 0, 0), nullptr, "", -1},
        {v(pdb::kVtDate, 0, 2.75), nullptr, "Jan 1, 1900 18:00:00", 0},
        {v(pdb::kVtDate, 0, -1.25), nullptr, "Dec 29, 1899 06:00:00", 0},
        {v(pdb::kVtDate, 0, -60000), nullptr, "Sep 21, 1735", 0},
        {v(pdb::kVtDate, 0, -120000), nullptr, "Jun 13, 1571", 0},
        {v(pdb::kVtDate, 0, kDay + kTime), &dmy, "7/3/2003 14:05", 0},
        {v(pdb::kVtDate, 0, 0.5), &dmy, "12:00", 0},
        {v(pdb::kVtDate, 0, kDay + kTime), &dateOnly, "2003-03-07", 0},
        {v(pdb::kVtArray | pdb::kVtUI1), nullptr, "", 0},
        {v(pdb::kVtVariant), nullptr, "", 22},
    };
    for (const Case& c : cases) {
        // buf starts as "x", so an empty result has to be written and cannot just be left over.
        char buf[64] = "x", msg[ADO_MSG_LEN + 1] = "";
        EXPECT_EQ(Ado_VariantToText(c.value, sizeof buf, c.fmt, buf, msg), c.result) << c.text;
        EXPECT_STREQ(buf, c.text);
        if (c.result == 22)
            EXPECT_STREQ(msg, "Unsupported field data type 12 when processing answer.");
    }
}

// Dates, yes/no values and currency as an SQLite file holds them, read with
// the field's format.
TEST_F(AdoTest, StoredValuesReadWithFormats) {
    std::string file = dir.File("v.db");
    {
        pdb::Connection c;
        ASSERT_TRUE(c.CreateFile(file));
        ASSERT_TRUE(c.CreateTable("v", {{"d", pdb::kAdDate, 8, true},
                                        {"b", pdb::kAdBoolean, 2, false},
                                        {"m", pdb::kAdCurrency, 8, true}}));
        ASSERT_TRUE(c.CommitFile());
        ASSERT_TRUE(c.Exec("INSERT INTO v VALUES ('2003-03-07 14:05:09', 1, 2.5), "
                           "('2003-03-07', 0, 1234)",
                           {}));
    }
    ASSERT_EQ(Ado_OpenMdb(db, file.c_str()), 0) << db->message;
    ASSERT_EQ(Ado_OpenTable(db, 0, nullptr, nullptr, nullptr), 0) << db->message;
    EXPECT_EQ(Read(1, 1), "Mar 7, 2003 14:05:09");
    EXPECT_EQ(Read(1, 2), "1");
    EXPECT_EQ(Read(1, 3), "2.500000");
    EXPECT_EQ(Read(2, 1), "Mar 7, 2003");
    EXPECT_EQ(Read(2, 2), "0");
    EXPECT_EQ(Read(2, 3), "1234.000000");
    // Getting a format counts fields from 1, but setting one counts from 0: index 0 below is the
    // column d that Read calls field 1, and index 3 is past the last of the three fields.
    EXPECT_EQ(Ado_GetFieldDateFmt(db, 1), nullptr);
    DATETIME_FMT f{};
    Scale_SetDateFmt(&f, '/', 'd', 'a', 'h');
    ASSERT_EQ(Ado_SetFieldDateFmt(db, 0, &f), 0);
    // The very same pointer comes back, so f has to stay alive while the table uses it.
    EXPECT_EQ(Ado_GetFieldDateFmt(db, 1), &f);
    EXPECT_EQ(Read(1, 1), "3/7/03");
    EXPECT_EQ(Ado_SetFieldDateFmt(db, 3, &f), MVERR_RANGE);
    EXPECT_EQ(TakeErr(), MVERR_RANGE);
    // Formats belong to the open table.
    ASSERT_EQ(Ado_OpenTable(db, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Ado_GetFieldDateFmt(db, 1), nullptr);
}

TEST_F(AdoTest, TablesAndFieldNames) {
    std::string file = dir.File("n.db");
    {
        pdb::Connection c;
        // SQLite takes an empty file for a database without tables.
        ASSERT_TRUE(pbase::WriteFileAtomic(file, std::string()));
        ASSERT_TRUE(c.Open("Provider='QSQLITE';Data Source='" + file + "'", ""));
        ASSERT_TRUE(c.Exec("CREATE TABLE only_views_here (a INTEGER)", {}));
        // SQLite keeps a view whose table has been dropped, which leaves a file with one view and
        // no table; the view must not be counted as a table.
        ASSERT_TRUE(c.Exec("CREATE VIEW v AS SELECT a FROM only_views_here", {}));
        ASSERT_TRUE(c.Exec("DROP TABLE only_views_here", {}));
    }
    std::string text = "Provider='QSQLITE';Data Source='" + file + "'";
    ASSERT_EQ(Ado_Connect(db, text.c_str(), text.c_str()), 0);
    EXPECT_EQ(db->tableCount, 0);
    EXPECT_STREQ(db->message, "Database has no tables defined.");
    // A connected context takes no second connection; it has to be closed first, as is done below.
    EXPECT_EQ(Ado_Connect(db, text.c_str(), ""), MVERR_DATA) << "connected twice";
    EXPECT_EQ(TakeErr(), MVERR_DATA);
    ASSERT_EQ(Ado_Close(db), 0);

    // 255 characters are a field name, 256 are not.
    std::string n255(255, 'f'), n256(256, 'g');
    {
        pdb::Connection c;
        ASSERT_TRUE(c.Open(text, ""));
        ASSERT_TRUE(c.Exec("CREATE TABLE a (" + n255 + " INTEGER)", {}));
        ASSERT_TRUE(c.Exec("CREATE TABLE b (" + n256 + " INTEGER)", {}));
    }
    ASSERT_EQ(Ado_Connect(db, text.c_str(), "the file"), 0);
    ASSERT_EQ(db->tableCount, 2);
    PACKEDSTR* names = nullptr;
    int16_t fields = 0;
    ASSERT_EQ(Ado_OpenTable(db, 0, &fields, nullptr, &names), 0) << db->message;
    EXPECT_EQ(fields, 1);
    EXPECT_EQ(PACKEDSTR::GetStr(names, 0), n255);
    char desc[64];
    Ado_Describe(db, desc, sizeof desc);
    EXPECT_STREQ(desc, "the file using Table: a");
    // A refused table sets the field count to 0 and gives the reason in db->message.
    EXPECT_EQ(Ado_OpenTable(db, 1, &fields, nullptr, &names), 22);
    EXPECT_EQ(fields, 0);
    EXPECT_EQ(std::string(db->message),
              "The field name " + n256 + " is more than 255 characters allowed.");
    Util().ShoFree(&names);
    EXPECT_EQ(Ado_OpenTable(db, 2, nullptr, nullptr, nullptr), MVERR_RANGE);
    EXPECT_EQ(TakeErr(), MVERR_RANGE);
}

// Connection texts that name a driver library or a provider of another
// system are refused before any driver is loaded.
TEST_F(AdoTest, DriverFilesAndOtherProvidersRefused) {
    ZQ_REQUIRE_ODBC();
    // The driver library creates this file when it is loaded, so a missing file shows that the
    // library was not loaded.
    std::string marker = dir.File("loaded");
    setenv("ZQ_EVIL_MARKER", marker.c_str(), 1);
    const std::string evil = ZQ_EVIL_DRIVER;
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"DRIVER=../evil.so;Database=x",
         "The ODBC driver ../evil.so is not a driver registered with unixODBC; a connection text "
         "names a registered driver, never a file."},
        {"DRIVER={" + evil + "}", nullptr},
        {"Provider='QODBC';Data Source='zqtest';Other=1;Driver=" + evil, nullptr},
        {"Provider='sqloledb';Data Source='server';Initial Catalog='db';User ID='u'",
         "Provider sqloledb is not available on this system; its providers are QSQLITE, QPSQL "
         "and QODBC (and ODBC texts with DSN= or DRIVER=)."},
    };
    for (const Case& c : cases) {
        // Failures with 22 give their reason in db->message and leave nothing on the error stack,
        // so no TakeErr follows here as it does after the MVERR codes.
        EXPECT_EQ(Ado_Connect(db, c.text.c_str(), c.text.c_str()), 22) << c.text;
        if (c.message) EXPECT_STREQ(db->message, c.message);
        EXPECT_FALSE(db->flags & ADO_OPEN);
        EXPECT_FALSE(pbase::FileExists(marker)) << c.text << " loaded the library";
    }
    // The library does mark its loading.
    void* h = dlopen(evil.c_str(), RTLD_NOW);
    // Without this control, a library that never wrote the marker would let the loop above pass
    // for the wrong reason.
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(pbase::FileExists(marker));
    dlclose(h);
    unsetenv("ZQ_EVIL_MARKER");
}

TEST_F(AdoTest, ConnectionFailuresAndProblemBox) {
    // A password never reaches the description.
    std::string text = "Provider='QPSQL';Data Source='" + dir.Path() +
                       ":1';Initial Catalog='x';User ID='u';Password='secret'";
    // The data source is the test's own directory, where no server listens, so the attempt fails.
    // The same text, password included, is given as the description, which is what makes the next
    // check meaningful.
    EXPECT_EQ(Ado_Connect(db, text.c_str(), text.c_str()), 22);
    EXPECT_EQ(std::string(db->description).find("secret"), std::string::npos);
    EXPECT_EQ(std::string(db->message).rfind("SQL reports ", 0), 0u) << db->message;
    EXPECT_NE(std::string(db->message).find(" while opening connection and catalog"),
              std::string::npos);

    pui::testing::Script s;
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdOk);
    // With both flags 1 the box adds the possible causes and the question whether to go ahead, and
    // the pressed button is returned. With both 0 it has just an OK button, and the call returns 0
    // even though OK was pressed.
    EXPECT_EQ(Ado_ShowProblem(db, nullptr, 1, 1), pui::kIdNo);
    EXPECT_EQ(Ado_ShowProblem(db, nullptr, 0, 0), 0);
    ASSERT_EQ(s.Shown().size(), 2u);
    const std::string& box = s.Shown()[0].text;
    EXPECT_EQ(s.Shown()[0].caption, "Database");
    EXPECT_EQ(box.rfind(std::string("Problem accessing database ") + db->description + "\r\n\r\n" +
                            db->message + "\r\n\r\nPossible causes include incorrect typing",
                        0),
              0u)
        << box;
    EXPECT_NE(box.find("\r\n\r\nDo you want to go ahead anyway?"), std::string::npos);
    EXPECT_EQ(s.Shown()[1].text.find("Possible causes"), std::string::npos);
    EXPECT_EQ(s.Shown()[1].buttons, std::vector<int>{pui::kIdOk});

    // The context can be used again straight after the failed connection, without a call to
    // Ado_Close.
    EXPECT_EQ(Ado_OpenMdb(db, dir.File("none.mdb").c_str()), 22);
    EXPECT_STREQ(db->message, "Database file does not exist");
    EXPECT_EQ(Ado_Connect(db, "", ""), MVERR_RANGE);
    EXPECT_EQ(TakeErr(), MVERR_RANGE);
    EXPECT_EQ(Ado_Connect(nullptr, "x", ""), MVERR_NULL_OBJECT);
    EXPECT_EQ(TakeErr(), MVERR_NULL_OBJECT);
}

// An Access file can only be read here, not made: one in tests/data is read
// when there is one.
TEST_F(AdoTest, AccessFileRead) {
    ZQ_REQUIRE_ODBC();
    std::vector<pbase::DirEntry> files;
    pbase::ListDir(ZQ_TEST_DATA, "*.mdb", files);
    if (files.empty()) GTEST_SKIP() << "no .mdb file in tests/data (none can be made here)";
    std::string path = std::string(ZQ_TEST_DATA) + "/" + files[0].name;
    ASSERT_EQ(Ado_OpenMdb(db, path.c_str()), 0) << db->message;
    ASSERT_GT(db->tableCount, 0);
    ASSERT_EQ(Ado_OpenTable(db, 0, nullptr, nullptr, nullptr), 0) << db->message;
    if (db->recordCount > 0) {
        int r = 0;
        Read(1, 1, &r);
        // 0 is a value and -1 a NULL; the contents of the file are not known here, so either will
        // do, and a positive result means an error.
        EXPECT_LE(r, 0) << db->message;
    }
}

} // namespace
