// The database-file export (one table "Exported" in a new SQLite file) and
// the SQL table export (descriptions, type check, keying, inserts and
// updates), read back with the sqlite3 and psql command-line programs.
#include <cstdio>
#include <string>
#include <vector>

#include "interchange/ado_db.h"
#include "util/progress.h"
#include "interchange/exp_db.h"
#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "questionnaire/qst_store.h"
#include "tests/interchange_export/export_fixture.h"
#include "util/packedstr.h"

namespace {

using pdb::testing::Db;

// The output of a command, lines joined by "\n" without the last one.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

class DbExport : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        EXP_WRITERS w{};
        ExpDb_FillWriters(&w);
        ExpJob_SetWriters(&w);
    }
    void TearDown() override {
        ExpJob_SetWriters(nullptr);
        ExportTest::TearDown();
    }
    std::string Sqlite(const std::string& file, const std::string& sql) {
        const std::string script = Path("query.sql");
        EXPECT_TRUE(pbase::WriteFileAtomic(script, sql + ";\n"));
        return Capture("sqlite3 -separator '|' " + Quote(file) + " < " + Quote(script));
    }
};

TEST_F(DbExport, DatabaseFileHoldsOneRowPerForm) {
    std::vector<FormAnswers> forms = SampleForms();
    forms[1].written = "two lines";
    forms.push_back({nullptr, "no rating", "2", nullptr, nullptr, nullptr, nullptr});
    AddForms(forms);
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "joined");
        const std::string target = Path(split ? "split.mdb" : "joined.mdb");
        EXP_JOB* job = NewJob(EXP_KIND_MDB, target, "Database");
        if (split) job->working.flags |= EXP_MAP_SPLIT_BOXES;
        ASSERT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
        ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
        // form number, four header fields, rating, written, the boxes (three
        // and the Other box) or one column, the Other text, number, date,
        // ranks.
        const std::string columns =
            Sqlite(target, "SELECT count(*) FROM pragma_table_info('Exported')");
        EXPECT_EQ(columns, split ? "15" : "12");
        const std::string rows = Sqlite(target, "SELECT * FROM Exported ORDER BY 1");
        std::vector<std::string> lines;
        for (size_t a = 0, b; a <= rows.size(); a = b + 1) {
            b = rows.find('\n', a);
            if (b == std::string::npos) b = rows.size();
            lines.push_back(rows.substr(a, b - a));
        }
        ASSERT_EQ(lines.size(), 4u) << rows;
        auto cells = [](const std::string& line) {
            std::vector<std::string> c;
            for (size_t a = 0, b; a <= line.size(); a = b + 1) {
                b = line.find('|', a);
                if (b == std::string::npos) b = line.size();
                c.push_back(line.substr(a, b - a));
            }
            return c;
        };
        const std::vector<std::string> first = cells(lines[0]), last = cells(lines[3]);
        // form number, rating, written, boxes, Other text, number, date,
        // ranks, then the four header fields.
        EXPECT_EQ(first[0], "1") << rows;
        EXPECT_EQ(first[1], "4");
        EXPECT_EQ(last[1], ""); // none: null
        const std::string rating =
            Sqlite(target, "SELECT name FROM pragma_table_info('Exported') WHERE cid=1");
        EXPECT_EQ(Sqlite(target, "SELECT count(*) FROM Exported WHERE \"" + rating + "\" IS NULL"),
                  "1");
        if (split) {
            // Boxes 1 and 3 and the Other box of the first form, one
            // one-character column each.
            EXPECT_EQ(std::vector<std::string>(first.begin() + 3, first.begin() + 7),
                      (std::vector<std::string>{"1", "0", "1", "1"}));
            EXPECT_EQ(first[7], "blue");
            EXPECT_EQ(Sqlite(target, "SELECT type FROM pragma_table_info('Exported') WHERE cid=3"),
                      "VARCHAR(1)");
        } else {
            EXPECT_EQ(first[3], "1 3 4") << lines[0];
            EXPECT_EQ(first[4], "blue");
        }
    }
}

class SqlExport : public DbExport, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        DbExport::SetUp();
        ZQ_REQUIRE_DB(GetParam());
        text = pdb::testing::ConnTextOf(GetParam(), tmp);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(setup.Open(text, "")) << setup.Error();
        setup.Exec("DROP TABLE IF EXISTS target", {});
        ASSERT_TRUE(setup.Exec("CREATE TABLE target (id INTEGER, rating INTEGER, comment "
                               "VARCHAR(200), notes TEXT, \"City\" VARCHAR(30))",
                               {}))
            << setup.Error();
    }
    void Row(const char* id, const char* comment, const char* city, const char* notes = "") {
        const std::string sql =
            std::string("INSERT INTO target (id, comment, \"City\", notes) VALUES (") + id + ", '" +
            comment + "', '" + city + "', '" + notes + "')";
        ASSERT_TRUE(setup.Exec(sql, {})) << sql << ": " << setup.Error();
    }
    // A job on the table with q2 (written) into field 4 (notes) and q1
    // (rating) into field 2.
    EXP_JOB* Job(uint32_t flags = 0, uint32_t keyRules = 0) {
        EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL");
        ADO_DB* db = job->db;
        if (!db) Ado_NewDb(&db);
        job->db = db;
        EXPECT_EQ(Ado_Connect(db, text.c_str(), text.c_str()), 0) << db->message;
        int index = -1;
        for (int i = 0; i < db->tableCount; ++i)
            if (std::string(PACKEDSTR::GetStr(db->tableNames, i)) == "target") index = i;
        EXPECT_EQ(Ado_OpenTable(db, index, nullptr, nullptr, nullptr), 0) << db->message;
        EXPECT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
        EXPECT_EQ(ExpJob_SetFldFromCell(job, 2, 0, 0, nullptr, "4"), 0);
        EXPECT_EQ(ExpJob_SetFldFromCell(job, 1, 0, 0, nullptr, "2"), 0);
        const char* settings[kExpDbSettingCount] = {"", "", "", "", "", "", "", "", "target"};
        PACKEDSTR* list = nullptr;
        Create(&list, kExpDbSettingCount, int(sizeof(const char*)), settings);
        job->working.dbSettings = list;
        job->working.flags |= flags;
        if (flags & EXP_MAP_KEYED) {
            job->working.keyQst = 2;
            job->working.keyRules = keyRules | (2u << 7);
        }
        return job;
    }
    // The rows of the table as "notes|rating" lines, ordered.
    std::string Rows(const std::string& sql = "SELECT notes, rating FROM target ORDER BY notes, "
                                              "rating") {
        if (GetParam() == Db::Postgres) {
            const auto& pg = pdb::testing::Postgres();
            return Capture("psql -At -h " + Quote(pg.socketDir) + " -p " + std::to_string(pg.port) +
                           " -U " + pg.user + " -d postgres -c " + Quote(sql));
        }
        ADO_DB* probe = nullptr;
        (void)probe;
        const std::string file = text.substr(text.find("Data Source='") + 13);
        return Sqlite(file.substr(0, file.find('\'')), sql);
    }
    std::string text;
    pdb::Connection setup;
    pdb::testing::TempDir tmp;
};

TEST_P(SqlExport, DescriptionsOfTheTargetFields) {
    Row("1", "a", "Lyon");
    Row("2", "b", "Porto");
    Row("3", "c", "");
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(setup.Exec("INSERT INTO target (notes) VALUES ('A rather long note')", {}));
    EXP_JOB* job = Job();
    ASSERT_NE(job->targetDescs, nullptr);
    EXPECT_EQ(job->targetFieldCount, 5);
    EXPECT_EQ(job->working.fldCount, 6);
    EXPECT_STREQ(PACKEDSTR::GetStr(job->targetDescs, 4), "5 [City=text-w30]: Lyon, Porto");
    EXPECT_STREQ(PACKEDSTR::GetStr(job->targetDescs, 2), "3 [comment=text-w200]: a, b, c");
    // A memo field: no width; its samples end at 100 characters.
    const std::string d = PACKEDSTR::GetStr(job->targetDescs, 3);
    EXPECT_EQ(d.rfind("4 [notes=text]: A rather long note, ", 0), 0u) << d;
    EXPECT_LE(d.size(), 100u);
    EXPECT_EQ(d.substr(d.size() - 3), "...");
}

TEST_P(SqlExport, InsertsEveryForm) {
    AddForms(SampleForms());
    EXP_JOB* job = Job();
    ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
    // The n/a box of the rating is its sixth position; the command-line
    // programs print UTF-8.
    EXPECT_EQ(Rows(), "abcdefgh caf\xC3\xA9|1\nline one\r\nline two|6\nsay \"hi\", ok|4");
}

// Cancel in the progress window after the first form went in: the batch is
// rolled back, the table holds what it held.
TEST_P(SqlExport, ACancelledExportLeavesTheTableAsItWas) {
    AddForms(SampleForms());
    Row("7", "kept", "Oslo", "before");
    const std::string before = Rows();
    EXP_JOB* job = Job();
    {
        CancelAfterFirstForm user;
        EXPECT_EQ(Run(job), FP_RESULT_CANCELLED) << Log(job) << job->db->message;
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    for (EXP_JOB* j : jobs)
        Ado_Close(j->db);
    EXPECT_EQ(Rows(), before);
}

TEST_P(SqlExport, KeyingRules) {
    const std::vector<FormTexts> forms = {
        {{2, 0, "abc"}, {1, 0, "1"}}, {{2, 0, "ABC"}, {1, 0, "2"}}, {{2, 0, "Abc"}, {1, 0, "3"}}};
    AddFormTexts(forms);
    // The last of three forms with one key stays; no row matches: added.
    EXP_JOB* job = Job(EXP_MAP_KEYED, 1u | (2u << 5));
    ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
    EXPECT_EQ(job->keyCounts[0], 2);
    EXPECT_EQ(Rows(), "Abc|3");
    // Duplicates under the error rule end the run.
    job = Job(EXP_MAP_KEYED, 0u | (2u << 5));
    EXPECT_EQ(Run(job), -7);
    EXPECT_NE(Log(job).find(ExpJob_SqlErrorText(-7)), std::string::npos) << Log(job);
    // A key matching two rows updates both under "set all", the key itself
    // untouched.
    for (EXP_JOB* j : jobs)
        Ado_Close(j->db); // an SQLite file is locked while a job reads it
    setup.Exec("DELETE FROM target", {});
    Row("1", "x", "x", "Abc");
    Row("2", "y", "y", "Abc");
    job = Job(EXP_MAP_KEYED, 1u | (1u << 4));
    ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
    EXPECT_EQ(job->keyCounts[3], 1);
    EXPECT_EQ(Rows(), "Abc|3\nAbc|3");
}

TEST_P(SqlExport, LongAndEmptyKeys) {
    AddFormTexts({{{2, 0, std::string(201, 'k')}}});
    EXP_JOB* job = Job(EXP_MAP_KEYED, 2u << 5);
    EXPECT_EQ(Run(job), -5);
}

TEST_P(SqlExport, UnansweredKeyIsAddedUnderItsRule) {
    AddFormTexts({{{1, 0, "5"}}});
    EXP_JOB* job = Job(EXP_MAP_KEYED, 2u << 2);
    ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
    EXPECT_EQ(job->keyCounts[1], 1);
    EXPECT_EQ(Rows(), "|5");
}

// The rows of one export go in as one transaction: the table refusing a
// later row keeps none of the rows before it.
TEST_P(SqlExport, ARowTheTableRefusesLeavesTheTableAsItWas) {
    AddForms(SampleForms());
    ASSERT_TRUE(setup.Exec("DROP TABLE target", {})) << setup.Error();
    ASSERT_TRUE(setup.Exec("CREATE TABLE target (id INTEGER, rating INTEGER CHECK (rating < 6), "
                           "comment VARCHAR(200), notes TEXT, \"City\" VARCHAR(30))",
                           {}))
        << setup.Error();
    EXP_JOB* job = Job();
    EXPECT_NE(Run(job), 0) << Log(job);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Rows(), "");
    // PostgreSQL takes the rows by COPY, all or none: the message still
    // names the form refused.
    if (GetParam() == Db::Postgres) {
        const std::string m = job->db->message;
        EXPECT_NE(m.find("check constraint"), std::string::npos) << m;
        EXPECT_NE(m.find("while adding new record exporting form 2"), std::string::npos) << m;
    }
    // The same rows within the rule all go in.
    for (EXP_JOB* j : jobs)
        Ado_Close(j->db);
    ASSERT_TRUE(setup.Exec("DROP TABLE target", {})) << setup.Error();
    ASSERT_TRUE(setup.Exec("CREATE TABLE target (id INTEGER, rating INTEGER CHECK (rating < 7), "
                           "comment VARCHAR(200), notes TEXT, \"City\" VARCHAR(30))",
                           {}))
        << setup.Error();
    job = Job();
    ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
    EXPECT_EQ(Rows(), "abcdefgh caf\xC3\xA9|1\nline one\r\nline two|6\nsay \"hi\", ok|4");
}

// Written answers holding what a statement or COPY's text format treats as
// its own (tab, line breaks, backslash, the null mark, quotes, a statement)
// arrive as they were written; an unanswered one arrives null.
TEST_P(SqlExport, TextsWithTheWritersOwnCharactersArriveAsWritten) {
    const std::vector<std::string> notes = {
        "a\tb",       "back\\slash", "\\N",
        "\\.",        "end\\",       "x'); DROP TABLE target; --",
        "two\nlines", "cr\rhere",    "tab\t\\t mixed \xE9\x80"};
    std::vector<FormTexts> forms;
    for (size_t i = 0; i < notes.size(); ++i)
        forms.push_back({{2, 0, notes[i]}, {1, 0, std::to_string(i % 6 + 1)}});
    forms.push_back({{1, 0, "3"}});
    AddFormTexts(forms);
    EXP_JOB* job = Job();
    ASSERT_EQ(Run(job), 0) << Log(job) << job->db->message;
    EXPECT_EQ(Rows("SELECT count(*) FROM target"), std::to_string(notes.size() + 1));
    EXPECT_EQ(Rows("SELECT count(*) FROM target WHERE notes IS NULL"), "1");
    // Each note compared in the database itself, by its bytes in hex (the
    // query goes to psql between single quotes).
    for (size_t i = 0; i < notes.size(); ++i) {
        std::string hex;
        for (unsigned char c : pbase::Cp1252ToUtf8(notes[i])) {
            char h[3];
            std::snprintf(h, sizeof h, "%02x", c);
            hex += h;
        }
        const std::string cmp =
            GetParam() == Db::Postgres
                ? "encode(convert_to(notes, $$UTF8$$), $$hex$$) = $$" + hex + "$$"
                : "lower(hex(notes)) = '" + hex + "'";
        EXPECT_EQ(Rows("SELECT count(*) FROM target WHERE " + cmp), "1") << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SqlExport, ::testing::Values(Db::Sqlite, Db::Postgres),
                         pdb::testing::DbName);

TEST_F(DbExport, TypeCheckListsUnusualCombinations) {
    pdb::testing::TempDir tmp;
    const std::string text = pdb::testing::ConnTextOf(Db::Sqlite, tmp);
    pdb::Connection c;
    ASSERT_TRUE(c.Open(text, ""));
    ASSERT_TRUE(c.Exec("CREATE TABLE t (a INTEGER, b DATE, c VARCHAR(20), d INTEGER)", {}));
    EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL");
    ADO_DB* db = nullptr;
    Ado_NewDb(&db);
    job->db = db;
    ASSERT_EQ(Ado_Connect(db, text.c_str(), text.c_str()), 0) << db->message;
    ASSERT_EQ(Ado_OpenTable(db, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
    ExpJob_SetFldFromCell(job, 1, 0, 0, nullptr, "3"); // a rating into text: fine
    ExpJob_SetFldFromCell(job, 4, 0, 0, nullptr, "2"); // a number into a date
    ExpJob_SetFldFromCell(job, 3, 0, 0, nullptr, "1"); // boxes into an integer
    ExpJob_SetFldFromCell(job, 3, 1, 0, nullptr, "4"); // the Other text into an integer
    EXPECT_EQ(ExpJob_UnusualTypes(job), "Q3, Q3 other, Q4");
    pui::testing::Script s;
    s.MsgBox(pui::kIdNo);
    EXPECT_EQ(ExpJob_SqlPreCheck(job, nullptr), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_NE(s.Shown()[0].text.find("unusual combination of survey scale with SQL field type: "
                                     "Q3, Q3 other, Q4\r\n"),
              std::string::npos);
}

} // namespace
