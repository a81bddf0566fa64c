// Writing: values made for their fields, inserts, updates and key counts on
// each database, and new database files.
#include "tests/interchange_db/ado_fixture.h"

#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"

#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds records through the Ado_* calls, sends them to a database and reads the rows back to
// check what was stored. Ado_BeginRecord starts a record, an Ado_Set* call makes one pending value
// to suit its field, and Ado_AddValue puts that value into the insert list (argument 1) or the
// update list (argument 0). Ado_InsertRecord and Ado_UpdateRecord then send the lists; a value
// made last and not added serves as the key of an update or a count. The TEST_P tests repeat this
// for each database parameter, while the TEST_F tests cover calls out of order and the creation of
// new database files.
const char* const kEvilText = "O'Brien [x]\"; DROP TABLE t; --";

// Names and values that would end a statement if they were pasted into it.
TEST_P(AdoDbTest, QuotesAndBracketsStoredUnchanged) {
    // The quoted forms qt and qc are needed only where the test writes SQL itself, in Fresh. The
    // Ado_* calls get the plain names, so any quoting there is theirs to do.
    const std::string table = "zq \"t\" [1];x", column = "c \"q\" [b];d";
    std::string qt, qc;
    ASSERT_TRUE(setup.Quote(table, qt));
    ASSERT_TRUE(setup.Quote(column, qc));
    Fresh(qt, qc + " VARCHAR(100), k INTEGER");
    Open(table);
    ASSERT_EQ(db->fieldCount, 2);
    EXPECT_EQ(PACKEDSTR::GetStr(db->fieldNames, 0), column);

    // Ado_SetText and Ado_SetInt count fields from 1, while the packed name list above counts from
    // 0: field 1 is the text column, field 2 is k.
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    ASSERT_EQ(Ado_SetText(db, 1, kEvilText, 1), 1);
    ASSERT_EQ(Ado_AddValue(db, 1), 0);
    ASSERT_EQ(Ado_SetInt(db, 2, 1, 1), 1);
    ASSERT_EQ(Ado_AddValue(db, 1), 0);
    ASSERT_EQ(Ado_InsertRecord(db, table.c_str(), 1), 0) << db->message;
    // The table is opened again so that the record count and the values read are those after the
    // insert.
    ASSERT_EQ(Ado_OpenTable(db, TableIndex(table), nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(db->recordCount, 1u);
    EXPECT_EQ(Read(1, 1), kEvilText);

    // The text as the key of a count and of an update.
    uint32_t n = 0;
    // The value is made but not added to a list, which leaves it pending as the key to count by.
    ASSERT_EQ(Ado_SetText(db, 1, kEvilText, 1), 1);
    ASSERT_EQ(Ado_CountKeyMatches(db, &n), 0) << db->message;
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    // The new k goes into the update list first. The text is made after it and stays pending, so
    // it becomes the key; in the other order the 9 would be pending when the update runs.
    ASSERT_EQ(Ado_SetInt(db, 2, 9, 1), 1);
    ASSERT_EQ(Ado_AddValue(db, 0), 0);
    ASSERT_EQ(Ado_SetText(db, 1, kEvilText, 1), 1);
    ASSERT_EQ(Ado_UpdateRecord(db, table.c_str(), 1), 0) << db->message;
    ASSERT_EQ(Ado_OpenTable(db, TableIndex(table), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Read(1, 2), "9");
    EXPECT_EQ(Read(1, 1), kEvilText);
}

TEST_P(AdoDbTest, ValuesMadeForTheirFields) {
    // Later calls name these columns by position: t50 is 1, t1 is 2, t10 is 3, nn is 4, k is 5 and
    // b is 6.
    Fresh("zq_w", "t50 VARCHAR(50), t1 VARCHAR(1), t10 VARCHAR(10), nn INTEGER NOT NULL, "
                  "k INTEGER, b BOOLEAN");
    Open("zq_w");
    std::string s50(50, 'a'), s51(51, 'a');
    // One character over the 50 that t50 holds is refused. The Ado_Set* calls return 1 for a value
    // made and 0 for a refusal, unlike the calls that return 0 on success. Their last argument is
    // the form number, used here in the message.
    EXPECT_EQ(Ado_SetText(db, 1, s51.c_str(), 7), 0);
    EXPECT_STREQ(db->message,
                 "Answer too long for text field at export form 7 and SQL field [t50]");
    EXPECT_EQ(Ado_SetText(db, 1, s50.c_str(), 7), 1);
    EXPECT_EQ(Ado_SetEmpty(db, 4, 7), 0);
    EXPECT_STREQ(db->message, "Empty answer cannot be set into export form 7 and SQL field [nn]");
    EXPECT_EQ(Ado_SetEmpty(db, 5, 7), 1);
    EXPECT_EQ(db->pendingNull, 1);
    // The table has six fields, so 7 is past the end and the message has no name to put between
    // the brackets.
    EXPECT_EQ(Ado_SetText(db, 7, "x", 3), 0);
    EXPECT_STREQ(db->message, "Invalid answer conversion at at export form 3 and SQL field []");
    // How yes and no are written depends on the field: one character of width gives "1" or "0",
    // while the wider text column and the BOOLEAN column give the words, with a trailing space.
    struct Bool {
        int field, yes;
        const char* text;
    } bools[] = {{2, 1, "1"}, {2, 0, "0"}, {3, 1, "True "}, {3, 0, "False "}, {6, 0, "False "}};
    for (const Bool& b : bools) {
        EXPECT_EQ(Ado_SetBool(db, b.field, b.yes, 1), 1);
        EXPECT_STREQ(db->pendingText, b.text) << b.field;
    }

    // Three forms: two with key 1, one with key 2.
    struct Form {
        int key;
        const char* t10;
        int yes;
    } forms[] = {{1, "a", 1}, {1, "b", 0}, {2, "c", 1}};
    long form = 0;
    for (const Form& f : forms) {
        ASSERT_EQ(Ado_BeginRecord(db), 0);
        // ADO_NO_ITEM marks a record with nothing added yet: Ado_BeginRecord sets it and the first
        // Ado_AddValue clears it.
        EXPECT_TRUE(db->flags & ADO_NO_ITEM);
        ASSERT_EQ(Ado_SetText(db, 3, f.t10, ++form), 1);
        ASSERT_EQ(Ado_AddValue(db, 1), 0);
        EXPECT_FALSE(db->flags & ADO_NO_ITEM);
        // nn is NOT NULL, so each row has to carry a value for it; a row without one would be
        // refused.
        ASSERT_EQ(Ado_SetInt(db, 4, 0, form), 1);
        ASSERT_EQ(Ado_AddValue(db, 1), 0);
        ASSERT_EQ(Ado_SetInt(db, 5, f.key, form), 1);
        ASSERT_EQ(Ado_AddValue(db, 1), 0);
        ASSERT_EQ(Ado_SetBool(db, 6, f.yes, form), 1);
        ASSERT_EQ(Ado_AddValue(db, 1), 0);
        ASSERT_EQ(Ado_InsertRecord(db, "zq_w", form), 0) << db->message;
    }
    // A form of nothing but empty values inserts nothing.
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    // An empty value is accepted by Ado_AddValue but does not raise insertCount. With no item to
    // write, Ado_InsertRecord returns 0 without adding a row, which the count of 3 further down
    // confirms.
    ASSERT_EQ(Ado_SetEmpty(db, 5, 9), 1);
    ASSERT_EQ(Ado_AddValue(db, 1), 0);
    EXPECT_EQ(db->insertCount, 0);
    EXPECT_EQ(Ado_InsertRecord(db, "zq_w", 9), 0);

    // The update sets the collected fields in every row holding the key.
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    ASSERT_EQ(Ado_SetText(db, 3, "z", 4), 1);
    ASSERT_EQ(Ado_AddValue(db, 0), 0);
    ASSERT_EQ(Ado_SetEmpty(db, 2, 4), 1);
    ASSERT_EQ(Ado_AddValue(db, 0), 0);
    // The key is made last and left pending. It matches the first two forms, so both get "z" in
    // t10 while the row with key 2 keeps "c".
    ASSERT_EQ(Ado_SetInt(db, 5, 1, 4), 1);
    ASSERT_EQ(Ado_UpdateRecord(db, "zq_w", 4), 0) << db->message;
    EXPECT_EQ(db->updateCount, 0);

    // Counts the rows whose field equals the key, given as text or, when yes is 0 or 1, as a
    // yes/no value. n starts at 99 so that a count that is never filled in cannot pass for one of
    // the expected results.
    auto count = [&](int field, const char* key, int yes = -1) {
        uint32_t n = 99;
        if (yes >= 0)
            EXPECT_EQ(Ado_SetBool(db, field, yes, 0), 1);
        else
            EXPECT_EQ(Ado_SetText(db, field, key, 0), 1);
        EXPECT_EQ(Ado_CountKeyMatches(db, &n), 0) << db->message;
        return n;
    };
    EXPECT_EQ(count(5, "1"), 2u);
    EXPECT_EQ(count(5, "2"), 1u);
    EXPECT_EQ(count(5, "3"), 0u);
    EXPECT_EQ(count(3, "z"), 2u);
    EXPECT_EQ(count(3, "c"), 1u);
    EXPECT_EQ(count(6, nullptr, 1), 2u) << "yes/no stored as yes/no";
    ASSERT_EQ(Ado_OpenTable(db, TableIndex("zq_w"), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(db->recordCount, 3u);

    // A statement the database refuses: the row is not written, the lists
    // start clean.
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    ASSERT_EQ(Ado_SetText(db, 3, "q", 5), 1);
    ASSERT_EQ(Ado_AddValue(db, 1), 0);
    EXPECT_EQ(Ado_InsertRecord(db, "zq_no_such_table", 5), 22);
    std::string m = db->message;
    EXPECT_EQ(m.rfind("SQL reports ", 0), 0u) << m;
    // The tail compared is 41 characters long, counting its leading space. The database's own
    // wording between the two ends differs and is not compared.
    EXPECT_EQ(m.substr(m.size() - 41), " while adding new record exporting form 5") << m;
    EXPECT_EQ(db->insertCount, 0);
}

// The records of an export go in as one batch, more than a statement of
// many rows takes: a record the table refuses in the middle fails the
// batch, named by its form where the database says which row it was, and
// the table keeps what it held; a batch without one goes in whole.
TEST_P(AdoDbTest, ABatchOfRecordsGoesInWholeOrNotAtAll) {
    // The CHECK gives the test a row it can have refused at will: 5000 breaks it, while the form
    // numbers 1 to 250 pass.
    Fresh("zq_b", "n INTEGER CHECK (n < 1000), t VARCHAR(20)");
    Sql("INSERT INTO zq_b VALUES (0, 'before')");
    Open("zq_b");
    // Sends forms 1 to 250 in one batch and stops at the first insert that fails. Forms count from
    // 1, so refused = 0 matches none and makes a batch that should go through.
    auto batch = [&](long refused) {
        EXPECT_EQ(Ado_BeginBatch(db), 0) << db->message;
        int rc = 0;
        for (long form = 1; form <= 250 && rc == 0; ++form) {
            EXPECT_EQ(Ado_BeginRecord(db), 0);
            EXPECT_EQ(Ado_SetInt(db, 1, form == refused ? 5000 : int32_t(form), form), 1);
            EXPECT_EQ(Ado_AddValue(db, 1), 0);
            EXPECT_EQ(Ado_SetText(db, 2, ("form " + std::to_string(form)).c_str(), form), 1);
            EXPECT_EQ(Ado_AddValue(db, 1), 0);
            rc = Ado_InsertRecord(db, "zq_b", form);
        }
        // The batch is closed after a failure too, with 0 to drop it instead of 1 to keep it. An
        // insert's error is returned first; otherwise the result of closing counts, since rows may
        // be refused only then.
        const int end = Ado_EndBatch(db, rc == 0);
        return rc ? rc : end;
    };
    EXPECT_EQ(batch(130), ADO_FAILED);
    const std::string m = db->message;
    EXPECT_EQ(m.rfind("SQL reports ", 0), 0u) << m;
    // The ODBC data source took the form among the others of its statement.
    const std::string where = GetParam() == Db::Dsn
                                  ? " while adding new records exporting forms 1 to 200"
                                  : " while adding new record exporting form 130";
    // Taking the smaller length keeps the start of substr inside a message shorter than the
    // expected tail.
    EXPECT_EQ(m.substr(m.size() - std::min(m.size(), where.size())), where) << m;
    ASSERT_EQ(Ado_OpenTable(db, TableIndex("zq_b"), nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(db->recordCount, 1u);
    EXPECT_EQ(Read(1, 2), "before");

    EXPECT_EQ(batch(0), 0) << db->message;
    ASSERT_EQ(Ado_OpenTable(db, TableIndex("zq_b"), nullptr, nullptr, nullptr), 0);
    // The row from before plus 250 forms makes 251, and the last row is the last form, so the
    // order was kept.
    ASSERT_EQ(db->recordCount, 251u);
    EXPECT_EQ(Read(251, 1), "250");
    EXPECT_EQ(Read(251, 2), "form 250");
}

TEST_F(AdoTest, StatementStateErrors) {
    std::string file = dir.File("s.db");
    // SQLite takes an empty file as an empty database, so the connection below can create its
    // table in it.
    ASSERT_TRUE(pbase::WriteFileAtomic(file, std::string()));
    {
        // The block closes this connection before Ado_Connect opens the same file.
        pdb::Connection c;
        ASSERT_TRUE(c.Open("Provider='QSQLITE';Data Source='" + file + "'", ""));
        ASSERT_TRUE(c.Exec("CREATE TABLE t (a INTEGER)", {}));
    }
    std::string text = "Provider='QSQLITE';Data Source='" + file + "'";
    ASSERT_EQ(Ado_Connect(db, text.c_str(), ""), 0);
    uint32_t n = 0;
    EXPECT_EQ(Ado_CountKeyMatches(db, &n), MVERR_DATA) << "no table was opened";
    EXPECT_EQ(TakeErr(), MVERR_DATA);
    EXPECT_EQ(Ado_AddValue(db, 1), MVERR_DATA) << "no value was made";
    EXPECT_EQ(TakeErr(), MVERR_DATA);
    // An empty table name is a range error, whereas the update below has a usable name but no
    // value made for it. TakeErr after each call checks that the returned code was also put on the
    // error stack.
    EXPECT_EQ(Ado_InsertRecord(db, "", 1), MVERR_RANGE);
    EXPECT_EQ(TakeErr(), MVERR_RANGE);
    EXPECT_EQ(Ado_UpdateRecord(db, "t", 1), MVERR_DATA);
    EXPECT_EQ(TakeErr(), MVERR_DATA);
}

// Counts what a folder holds, so that a temporary file left beside a target shows up as a second
// entry.
size_t Entries(const std::string& folder) {
    std::vector<pbase::DirEntry> e;
    pbase::ListDir(folder, "*", e);
    return e.size();
}

// An export into a new file: the columns typed from their codes, one row per
// form, read back as a database file.
TEST_F(AdoTest, NewFileWrittenAndReadBack) {
    std::string path = dir.File("export.mdb");
    ASSERT_TRUE(pbase::WriteFileAtomic(path, std::string("an older file")));
    // Longer than the 64 characters a field name keeps; the read-back below expects the first 64.
    const std::string longName(70, 'L');
    struct Field {
        std::string name;
        int shortNames, type, size;
    } fields[] = {{"Form", 0, pdb::kAdInteger, 0},      {"Doc", 0, pdb::kAdSmallInt, 0},
                  {"Creator", 0, pdb::kAdVarWChar, 12}, {"When", 0, pdb::kAdDate, 0},
                  {"Note", 0, pdb::kAdLongVarWChar, 0}, {"Num", 0, pdb::kAdSingle, 0},
                  {"Flag", 0, pdb::kAdBoolean, 0},      {longName, 1, pdb::kAdVarWChar, 1},
                  {"Price", 0, pdb::kAdVarWChar, 20}};
    // Ado_CreateMdb and Ado_AppendField only prepare the table. The file at path is replaced when
    // Ado_AppendTable succeeds, so its old text must still be readable in between.
    ASSERT_EQ(Ado_CreateMdb(db, path.c_str()), 0) << db->message;
    for (const Field& f : fields)
        ASSERT_EQ(Ado_AppendField(db, f.name.c_str(), f.shortNames, f.type, f.size), 0)
            << db->message;
    std::string before;
    ASSERT_TRUE(pbase::ReadFileText(path, before));
    EXPECT_EQ(before, "an older file") << "replaced before its table exists";
    ASSERT_EQ(Ado_AppendTable(db, "Exported"), 0) << db->message;
    EXPECT_EQ(db->tableCount, 1);
    // currentTable counts from 1, although Ado_OpenTable takes 0 for the same table.
    EXPECT_EQ(db->currentTable, 1);
    EXPECT_EQ(Entries(dir.Path()), 1u);

    DATETIME_ANS when{};
    Scale_SetDate(&when, 7, 3, 2003);
    Scale_SetTime(&when, 14, 5, 9, 0, 0);
    DATETIME_FMT whenFmt{};
    Scale_SetDefaultFmt(&whenFmt, 1, 1);
    // The style sits in the low three bits and the decimals above them: 2 | (2 << 3) is 18. The
    // plain format further down, 1 << 3, is style 0 with one decimal.
    uint16_t currency = 2 | (2 << 3); // currency style, two decimals
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    // The Ado_Set* call runs as the argument, so its value is already pending when the body adds
    // it. A failed ASSERT in here leaves only the lambda, not the test.
    auto add = [&](int ok) {
        ASSERT_EQ(ok, 1) << db->message;
        ASSERT_EQ(Ado_AddValue(db, 1), 0);
    };
    add(Ado_SetInt(db, 1, 1, 1));
    add(Ado_SetInt(db, 2, 5, 1));
    add(Ado_SetText(db, 3, "ann", 1));
    add(Ado_SetDateTime(db, 4, &when, &whenFmt, 1));
    EXPECT_STREQ(db->pendingText, "Mar 7, 2003 14:05:09");
    add(Ado_SetText(db, 5, "a long note", 1));
    add(Ado_SetNumber(db, 6, 2.4f, &currency, 1));
    EXPECT_STREQ(db->pendingText, "2.4") << "a number field: plain, one decimal";
    // Into a number field every number reads as the scale's plain style
    // with one decimal writes it: signs, ties, large, tiny and zero.
    const uint16_t plain = 1 << 3;
    // These values are made and compared but never added, so the record being built does not
    // change; the next value made takes their place.
    for (float x : {0.0f, -0.0f, 0.25f, 0.35f, -0.05f, -2.45f, 12.5f, 99999.95f, 1e12f, -3.4e38f,
                    1e-5f, 2e-6f, -7e-7f, 0.049999f}) {
        char own[80];
        Scale_FmtNumber(own, x, plain);
        ASSERT_EQ(Ado_SetNumber(db, 6, x, &currency, 1), 1) << db->message;
        EXPECT_STREQ(db->pendingText, own) << x;
    }
    add(Ado_SetBool(db, 7, 1, 1));
    add(Ado_SetBool(db, 8, 1, 1));
    add(Ado_SetNumber(db, 9, 2.4f, &currency, 1));
    // This buffer is kept past the check because the text column must later read back exactly the
    // same string.
    char own[64];
    Scale_FmtNumber(own, 2.4f, currency);
    EXPECT_STREQ(db->pendingText, own) << "a text field: the scale's own form";
    ASSERT_EQ(Ado_InsertRecord(db, "Exported", 1), 0) << db->message;
    ASSERT_EQ(Ado_BeginRecord(db), 0);
    // The second form gives only its number a value. The empty answer and the scale's no-value
    // must both come back as empty, and the remaining columns are left out.
    add(Ado_SetInt(db, 1, 2, 2));
    add(Ado_SetEmpty(db, 2, 2));
    add(Ado_SetNumber(db, 6, Scale_NoValue(), nullptr, 2));
    ASSERT_EQ(Ado_InsertRecord(db, "Exported", 2), 0) << db->message;

    MV_FILETIME t{};
    Ado_GetTableTime(db, &t);
    uint64_t written = 0;
    ASSERT_TRUE(pbase::GetWriteTime(path, written));
    uint64_t got = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    // File times count units of 100 nanoseconds, so 20,000,000 of them are two seconds: the table
    // time is the write time rounded down to an even step of two seconds.
    EXPECT_EQ(got, written - written % 20000000ULL);
    Ado_FreeDb(&db);
    EXPECT_EQ(Entries(dir.Path()), 1u);

    // A new handle reads everything from the file, with nothing left over from the writing.
    ASSERT_EQ(Ado_NewDb(&db), 0);
    ASSERT_EQ(Ado_OpenMdb(db, path.c_str()), 0) << db->message;
    ASSERT_EQ(db->tableCount, 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(db->tableNames, 0), "Exported");
    ASSERT_EQ(Ado_OpenTable(db, 0, nullptr, nullptr, nullptr), 0) << db->message;
    ASSERT_EQ(db->fieldCount, 9);
    ASSERT_EQ(db->recordCount, 2u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        std::string want = i == 7 ? longName.substr(0, 64) : fields[i].name;
        EXPECT_EQ(PACKEDSTR::GetStr(db->fieldNames, i), want);
        EXPECT_EQ(db->fieldTypes[i], fields[i].type);
        if (fields[i].type == pdb::kAdVarWChar) EXPECT_EQ(db->fieldSizes[i], fields[i].size);
        // Yes/no columns are not nullable, which is why the one left out of the second form reads
        // "0" below and not empty.
        EXPECT_EQ(db->fieldAttrs[i], fields[i].type == pdb::kAdBoolean ? 0u : ADO_ATTR_NULLABLE);
    }
    // The number column returns the stored 2.4 with six decimals, unlike the "2.4" that was
    // pending; the last text is the currency form kept in own.
    const char* row1[] = {"1", "5", "ann", "Mar 7, 2003 14:05:09", "a long note", "2.400000",
                          "1", "1", own};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Read(1, i + 1), row1[i]) << i;
    int r = 0;
    EXPECT_EQ(Read(2, 1), "2");
    EXPECT_EQ(Read(2, 2, &r), "");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(Read(2, 6, &r), "");
    EXPECT_EQ(Read(2, 7), "0") << "a yes/no column left out is false";
}

TEST_F(AdoTest, NewFileArguments) {
    ASSERT_EQ(Ado_CreateMdb(db, dir.File("a.mdb").c_str()), 0);
    // Text sizes run from 1 to 255, so 0 and 256 are refused and 255 passes. An empty name gives
    // 22 with a message and no error on the stack; a null name gives an error code in both places.
    struct Case {
        const char* name;
        int type, size;
        int result;
        uint16_t err;
    } cases[] = {
        {"a", pdb::kAdVarWChar, 0, MVERR_RANGE, MVERR_RANGE},
        {"b", pdb::kAdVarWChar, 256, MVERR_RANGE, MVERR_RANGE},
        {nullptr, pdb::kAdInteger, 0, MVERR_NULL_ARG, MVERR_NULL_ARG},
        {"", pdb::kAdInteger, 0, 22, 0},
        {"c", pdb::kAdVarWChar, 255, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ado_AppendField(db, c.name, 0, c.type, c.size), c.result);
        EXPECT_EQ(TakeErr(), c.err);
    }
    // The message is still that of the empty name, as the field accepted after it does not clear
    // the text.
    EXPECT_STREQ(db->message, "Field name is empty.");
    EXPECT_EQ(Ado_AppendTable(db, ""), 22);
    EXPECT_STREQ(db->message, "Table name is empty.");
    EXPECT_EQ(Ado_AppendTable(db, nullptr), MVERR_NULL_ARG);
    EXPECT_EQ(TakeErr(), MVERR_NULL_ARG);
    EXPECT_EQ(Ado_CreateMdb(db, dir.File("b.mdb").c_str()), MVERR_DATA) << "already open";
    EXPECT_EQ(TakeErr(), MVERR_DATA);
    ASSERT_EQ(Ado_AppendTable(db, "T"), 0) << db->message;
    // Closing first makes the empty path the reason for the next refusal, not a file already open.
    ASSERT_EQ(Ado_Close(db), 0);
    EXPECT_EQ(Ado_CreateMdb(db, ""), MVERR_RANGE);
    EXPECT_EQ(TakeErr(), MVERR_RANGE);
}

// A creation that fails half way leaves the file it was to replace byte for
// byte, and no temporary file.
TEST_F(AdoTest, FailedCreationKeepsTheOldFile) {
    std::string path = dir.File("keep.mdb");
    const std::string old = "the older export, byte for byte";
    ASSERT_TRUE(pbase::WriteFileAtomic(path, old));
    // Checks the old bytes and also that the folder holds this one file, so a leftover temporary
    // file counts as a change.
    auto unchanged = [&] {
        std::string now;
        pbase::ReadFileText(path, now);
        return now == old && Entries(dir.Path()) == 1;
    };

    // A column the new table cannot take.
    ASSERT_EQ(Ado_CreateMdb(db, path.c_str()), 0);
    ASSERT_EQ(Ado_AppendField(db, "a", 0, pdb::kAdInteger, 0), 0);
    // Field names are compared without regard to case, so "A" collides with "a". After that
    // failure the table itself is refused too, and the handle must be closed before it can start
    // another file.
    EXPECT_EQ(Ado_AppendField(db, "A", 0, pdb::kAdInteger, 0), 22);
    EXPECT_STREQ(db->message,
                 "SQL reports the table already has a field named A while appending new field");
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(Ado_AppendTable(db, "Exported"), 22);
    ASSERT_EQ(Ado_Close(db), 0);
    ASSERT_EQ(Ado_CreateMdb(db, path.c_str()), 0);
    EXPECT_EQ(Ado_AppendField(db, "v", 0, pdb::kAdVariant, 0), 22);
    EXPECT_TRUE(unchanged());
    ASSERT_EQ(Ado_Close(db), 0);

    // A file that may not be written.
    ASSERT_TRUE(pbase::SetReadOnly(path, true));
    EXPECT_EQ(Ado_CreateMdb(db, path.c_str()), 22);
    EXPECT_STREQ(db->message, "Existing database file cannot be removed in order to write the "
                              "new one.  May be read-only or open in another program.");
    ASSERT_TRUE(pbase::SetReadOnly(path, false));
    EXPECT_TRUE(unchanged());

    // A folder that may not be written (with a file that may): run as a
    // user without the right when the tests run as root.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // The file itself is writable to all, but the folder admits no new entries, so the step that
    // fails is making the new file beside the old one.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    int result = -1;
    std::string message;
    // Root is not held back by permission bits, so in that case a child process gives up its
    // rights and makes the call.
    if (geteuid() != 0) {
        result = Ado_CreateMdb(db, path.c_str());
        message = db->message;
    } else {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            int r = 99;
            // The group is changed first, because once the user id is given up the process may no
            // longer change its group. If either step fails, r stays 99 and the check for 22
            // fails.
            if (setgid(65534) == 0 && setuid(65534) == 0) r = Ado_CreateMdb(db, path.c_str());
            std::string out = std::to_string(r) + " " + db->message;
            (void)!write(fds[1], out.data(), out.size());
            // Leaves at once, without running the destructors and exit handlers copied from the
            // parent, which could clean up files the parent still uses.
            _exit(0);
        }
        // The parent closes its own writing end; otherwise read would wait forever if the child
        // died without sending anything.
        close(fds[1]);
        char buf[600] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        ASSERT_GT(n, 0);
        // The child sends the code, a space and the message: atoi stops at the space and the
        // message starts after the first one.
        result = std::atoi(buf);
        message = std::strchr(buf, ' ') ? std::strchr(buf, ' ') + 1 : "";
    }
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(result, 22);
    // The system's reason for the refusal stands in the middle of the message and can vary, so
    // only the start and the closing phrase are checked.
    EXPECT_EQ(message.rfind("SQL reports a new file cannot be made beside keep.mdb: ", 0), 0u)
        << message;
    EXPECT_NE(message.find(" while creating new .mdb file"), std::string::npos) << message;
    EXPECT_TRUE(unchanged());
}

} // namespace
