// Connection texts, and the connection dialog driven as the user does on
// the three databases: an SQLite file, the PostgreSQL test server and the
// ODBC data source on the SQLite driver.
#include <string>

#include "import_fixture.h"
#include "answers/ans_access.h"
#include "interchange/ado_db.h"
#include "interchange/exp_db.h"
#include "interchange/exp_job.h"
#include "interchange/imp_scan.h"
#include "interchange_ui/sqlconn_dlg.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "project/project.h"
#include "project/projhist.h"
#include "util/packedstr.h"

namespace {

using pdb::testing::Db;

// Parameters start as empty strings, not nulls, so a test sets only the ones it needs. By their
// use here, 0 is the provider, 1 the source, 2 the user, 3 the password, 4 the catalog, 5 a link
// file, 7 extra text and 8 the table.
struct Params {
    const char* p[kImpConnParams] = {"", "", "", "", "", "", "", "", ""};
};

std::string Text(int type, const Params& p) {
    char out[2000];
    Imp_BuildConnText(type, p.p, out, sizeof out);
    return out;
}

class ConnText : public ImportRunTest {};

// The type decides which parameters are written: 0 none, 1 the full list, 2 the same without the
// catalog, 6 only the file name and 7 the ODBC form with DSN, UID and PWD. Empty values drop out
// together with their names.
TEST_F(ConnText, PartsByServerType) {
    Params all;
    all.p[0] = "prov";
    all.p[1] = "src";
    all.p[2] = "me";
    all.p[3] = "pw";
    all.p[4] = "cat";
    all.p[5] = "/x/a.udl";
    all.p[7] = "Timeout=5";
    Params dsn;
    dsn.p[1] = "zqtest";
    dsn.p[2] = "me";
    Params providerOnly;
    providerOnly.p[0] = "sqloledb";
    Params injected = all;
    // A quote inside a quoted value is doubled, so the user ';Extra=1 is written as ''';Extra=1'
    // and Extra does not become a part of its own.
    injected.p[2] = "';Extra=1";
    injected.p[3] = "";
    Params odbcInjected = dsn;
    // The ODBC form wraps such a value in braces and doubles a closing brace inside it: a;Extra=1}
    // becomes {a;Extra=1}}}.
    odbcInjected.p[2] = "a;Extra=1}";
    // The entries refer to the Params above instead of copying them, so these must stay unchanged
    // until the loop is done.
    const struct {
        int type;
        const Params& p;
        const char* want;
    } cases[] = {
        {0, all, ""},
        {1, all,
         "Provider='prov';Data Source='src';Initial Catalog='cat';User ID='me';Password='pw';"
         "Timeout=5"},
        {2, all, "Provider='prov';Data Source='src';User ID='me';Password='pw';Timeout=5"},
        {6, all, "File Name='/x/a.udl'"},
        {7, dsn, "DSN=zqtest;UID=me"}, // an empty password gives no PWD part
        {7, all, "DSN=src;UID=me;PWD=pw"},
        {1, providerOnly, "Provider='sqloledb'"},
        // What a value holds stays one value.
        {2, injected, "Provider='prov';Data Source='src';User ID=''';Extra=1';Timeout=5"},
        {7, odbcInjected, "DSN=zqtest;UID={a;Extra=1}}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.type, c.p), c.want) << c.type;

    // The description of a stored list: never the password, and the table.
    all.p[8] = "answers";
    PACKEDSTR* list = nullptr;
    // Packs the nine pointers, one pointer size apart, into the list form in which a map stores
    // them. The call below takes this list instead of the array.
    Create(&list, kImpConnParams, int(sizeof(const char*)), all.p);
    char out[2000];
    Imp_BuildConnText(1, list, out, sizeof out);
    EXPECT_STREQ(out, "Provider='prov';Data Source='src';Initial Catalog='cat';User ID='me';"
                      "Timeout=5\r\nusing Table: answers");
    // Type 0 gives an empty text even though the list names a table.
    Imp_BuildConnText(0, list, out, sizeof out);
    EXPECT_STREQ(out, "");
    mu.ShoFree(reinterpret_cast<void**>(&list));
}

// Each test runs once per database. The setup connection makes the tables, and the dialog under
// test opens its own connection to the same database.
class SqlConnTest : public ImportRunTest, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        ZQ_REQUIRE_DB(GetParam());
        text = pdb::testing::ConnTextOf(GetParam(), dbDir);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(setup.Open(text, "")) << setup.Error();
        // Tables on a server outlive a test. One left from an earlier test would make CREATE TABLE
        // fail, or change how many tables the dialog lists.
        for (const char* t : {"zq_one", "zq_two"})
            setup.Exec(std::string("DROP TABLE IF EXISTS ") + t, {});
        // Two columns and two records, the counts that the tests below expect.
        Sql("CREATE TABLE zq_one (age INTEGER, name VARCHAR(20))");
        Sql("INSERT INTO zq_one VALUES (31, 'Ann')");
        Sql("INSERT INTO zq_one VALUES (45, 'Bob')");
    }
    // A failed ASSERT here ends only this helper and marks the test as failed; the caller goes on
    // with its next line.
    void Sql(const std::string& s) { ASSERT_TRUE(setup.Exec(s, {})) << s << ": " << setup.Error(); }
    // Sets the server type and parameters of the test's database.
    void Fill(pui::Dialog& d, const char* password = "") {
        // The list names each provider; choosing it fills in the provider.
        const char* type = GetParam() == Db::Dsn        ? "DSN (ODBC name)"
                           : GetParam() == Db::Postgres ? "PostgreSQL"
                                                        : "SQLite";
        // The type has to come first, because choosing it overwrites the provider. What it put in
        // is kept in chosenProvider before the lines below set the provider themselves.
        ASSERT_TRUE(d.Item(CSqlConn::kServerType).ChooseText(type)) << type;
        chosenProvider = d.GetItemText(CSqlConn::kProvider);
        if (GetParam() == Db::Dsn) {
            d.Item(CSqlConn::kSource).SetText(pdb::testing::UseOdbc().dsn);
        } else if (GetParam() == Db::Postgres) {
            const auto& pg = pdb::testing::Postgres();
            d.Item(CSqlConn::kProvider).SetText("QPSQL");
            // The server is reached through its socket folder, given as folder:port in the source
            // box.
            d.Item(CSqlConn::kSource).SetText(pg.socketDir + ":" + std::to_string(pg.port));
            d.Item(CSqlConn::kCatalog).SetText("postgres");
            d.Item(CSqlConn::kUser).SetText(pg.user);
            d.Item(CSqlConn::kPassword).SetText(password);
        } else {
            // With SQLite chosen the user box is hidden, so no user or password is filled in.
            EXPECT_FALSE(d.Item(CSqlConn::kUser).IsShown());
            d.Item(CSqlConn::kProvider).SetText("QSQLITE");
            // 13 is the length of Data Source=' and so leads to the first character of the path,
            // which the next line cuts at the closing quote.
            const std::string file = text.substr(text.find("Data Source='") + 13);
            d.Item(CSqlConn::kSource).SetText(file.substr(0, file.find('\'')));
        }
    }
    // Looks the table up by name, since its place depends on what else the database holds.
    int ListIndex(pui::Dialog& d, const char* name) {
        return d.Item(CSqlConn::kTables).FindStringExact(name);
    }

    std::string text;
    std::string chosenProvider; // the provider the type's choice put in
    pdb::testing::TempDir dbDir;
    // Declared after dbDir and therefore destroyed before it, so the connection is closed before
    // the folder goes.
    pdb::Connection setup;
};

TEST_P(SqlConnTest, OneTableIsChosenAndIndexedAtClose) {
    IMPORT_RUN* run = NewRun(IMP_KIND_SQL, "");
    pui::testing::Script s;
    // The steps are only stored here; they run when DoModal opens the dialog further down.
    s.Dialog(CSqlConn::kTemplate, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetItemText(CSqlConn::kStatus), "Database not connected");
        // A failed connection leaves the dialog open with the reason.
        Fill(d, "s3cret");
        EXPECT_EQ(chosenProvider, GetParam() == Db::Dsn        ? ""
                                  : GetParam() == Db::Postgres ? "QPSQL"
                                                               : "QSQLITE");
        const std::string provider = d.GetItemText(CSqlConn::kProvider);
        // Typing into both the provider and the source spoils the connection for each of the
        // databases.
        d.Item(CSqlConn::kProvider).Type("X");
        d.Item(CSqlConn::kSource).Type("X");
        d.Press(CSqlConn::kConnect);
        EXPECT_EQ(d.GetItemText(CSqlConn::kStatus).rfind("Attempted connection unsuccessful: ", 0),
                  0u)
            << d.GetItemText(CSqlConn::kStatus);
        EXPECT_EQ(d.GetItemText(CSqlConn::kConnect), "Connect");
        // Filling in everything again replaces the spoiled values, which shows that a failed
        // attempt can be corrected in the same dialog.
        Fill(d, "s3cret");
        // The password was set just before for PostgreSQL, yet the combined text on show must not
        // contain it.
        EXPECT_EQ(d.GetItemText(CSqlConn::kCombined).find("s3cret"), std::string::npos);
        d.Press(CSqlConn::kConnect);
        EXPECT_EQ(d.GetItemText(CSqlConn::kStatus), "Is connected OK")
            << d.GetItemText(CSqlConn::kStatus);
        EXPECT_EQ(d.GetItemText(CSqlConn::kConnect), "Disconnect");
        // The type cannot be changed while connected.
        EXPECT_FALSE(d.Item(CSqlConn::kServerType).IsEnabled());
        pui::Control& list = d.Item(CSqlConn::kTables);
        // A lone table is selected without the user. A server may hold other tables, so this is
        // checked only when the list has one entry.
        if (list.GetCount() == 1) EXPECT_EQ(list.GetCurSel(), 0);
        list.SetCurSel(ListIndex(d, "zq_one"));
        d.Press(pui::kIdOk);
    });
    CSqlConn dlg;
    dlg.SetImport(run);
    // Closing with OK reads the chosen table: its fields, its record count and the samples checked
    // below.
    ASSERT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(run->fieldCount, 2);
    EXPECT_EQ(run->recordCount, 2);
    // Only the first nine characters are compared, the field number, its name and the start of
    // what follows, because the rest can differ between databases.
    EXPECT_EQ(Sample(run, 2).substr(0, 9), "2 [name=t") << Sample(run, 2);
    EXPECT_NE(Sample(run, 2).find("Ann, Bob"), std::string::npos) << Sample(run, 2);
    EXPECT_EQ(Ans_GetSourceMode(), 3);
    EXPECT_STREQ(ImpMap_Param(&run->working, 8), "zq_one");
    // Not remembered: the password is not kept.
    EXPECT_STREQ(ImpMap_Param(&run->working, 3), "");

    // The log head names the connection, never its password.
    uint8_t used[4] = {};
    ASSERT_EQ(Imp_AssignField(run, 4, 0, 0, "1", used), 0);
    // This test loads no map, so the run gets its per-question settings here, before it starts.
    ClearQstSettings(run);
    std::string a, b;
    // The 1 asks for a test import, which writes the log without leaving an import for the save.
    ASSERT_EQ(Imp_Run(run, nullptr, 1, &a, &b), 0);
    const std::string log = LogText(run);
    EXPECT_EQ(log.rfind("Test log of SQL Import\r\n    would be on ", 0), 0u) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\n1\tQ4 [Number] "), std::string::npos) << log;
    // It names the table, and a time the table was read, not a file's.
    const std::string head = log.substr(0, log.find("\r\n   into "));
    EXPECT_NE(head.find("using Table: zq_one read at "), std::string::npos) << head;
    EXPECT_EQ(head.find("1980"), std::string::npos) << head;
}

TEST_P(SqlConnTest, AFileImportPutsTheTableIntoTheProject) {
    IMPORT_RUN* run = NewRun(IMP_KIND_SQL, "");
    {
        // The script lives in its own block, so it is gone before the save below sets up another
        // one.
        pui::testing::Script s;
        s.Dialog(CSqlConn::kTemplate, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            Fill(d);
            d.Press(CSqlConn::kConnect);
            d.Item(CSqlConn::kTables).SetCurSel(ListIndex(d, "zq_one"));
            d.Press(pui::kIdOk);
        });
        CSqlConn dlg;
        dlg.SetImport(run);
        ASSERT_EQ(dlg.DoModal(), pui::kIdOk);
    }
    // The sheet loads the source's own matching with the questions' settings.
    ASSERT_NE(ImpMaps_Project(), nullptr);
    // Loaded before the assignments, which change the working map that this call fills.
    ImpMaps_Load(ImpMaps_Project(), run, 0, 0);
    uint8_t used[4] = {};
    // Field 1 is age and feeds the number question 4; field 2 is name and feeds the written
    // question 2.
    ASSERT_EQ(Imp_AssignField(run, 4, 0, 0, "1", used), 0);
    ASSERT_EQ(Imp_AssignField(run, 2, 0, 0, "2", used), 0);
    std::string a, b;
    ASSERT_EQ(Imp_Run(run, nullptr, 0, &a, &b), 0) << a;
    {
        pui::testing::Script s;
        ASSERT_EQ(Save(project), 1);
    }
    EXPECT_EQ(Imp_TakePending(), run);
    // Opening the project again makes the checks below read what was saved, not what was still in
    // memory.
    ASSERT_EQ(Open(project), 1);
    ASSERT_EQ(Ans_GetFormCount(), 2);
    const char* t = nullptr;
    Ans_GetAnsText(2, 0, 2, -1, &t);
    EXPECT_STREQ(t, "Bob");
    Ans_GetAnsText(4, 0, 1, -1, &t);
    // The integer 31 comes back as "31.0", since the answer is shown in the number question's own
    // format.
    EXPECT_STREQ(t, "31.0");
    const PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_EQ(h->importCount, 1);
    EXPECT_EQ(std::string(h->imports[0].log).rfind("Log of SQL Import\r\n    on ", 0), 0u);
}

TEST_P(SqlConnTest, OfSeveralTablesNoneIsChosen) {
    // With a second table in the database there is no lone table to select, and this one has no
    // records.
    Sql("CREATE TABLE zq_two (x INTEGER)");
    IMPORT_RUN* run = NewRun(IMP_KIND_SQL, "");
    pui::testing::Script s;
    s.Dialog(CSqlConn::kTemplate,
             [&](pui::TopWnd& w) {
                 pui::Dialog& d = *w.AsDialog();
                 Fill(d);
                 d.Press(CSqlConn::kConnect);
                 EXPECT_EQ(d.Item(CSqlConn::kTables).GetCurSel(), -1);
                 EXPECT_TRUE(d.Item(CSqlConn::kTables).IsEnabled());
                 // No table is selected yet, so OK brings up the first message box. The answers
                 // are used in the order they are queued below: No here, then Yes for the empty
                 // table.
                 d.Press(pui::kIdOk); // asks, No keeps it open
                 EXPECT_FALSE(d.IsEnded());
                 d.Item(CSqlConn::kTables).SetCurSel(ListIndex(d, "zq_two"));
                 d.Press(pui::kIdOk); // no records: asks, Yes closes
             })
        .MsgBox(pui::kIdNo)
        .MsgBox(pui::kIdYes);
    CSqlConn dlg;
    dlg.SetImport(run);
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    std::vector<std::string> boxes;
    // The list of what was shown includes the dialog itself, so only message boxes are kept.
    for (const auto& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) boxes.push_back(r.caption + ": " + r.text);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Database: Need to select a table to complete connection.\r\n\r\nDo you "
                        "want to close this dialog anyway?");
    EXPECT_EQ(boxes[1], "Importing: Database has no records to import.\r\n\r\nDo you want to "
                        "disconnect and close this dialog anyway?");
}

TEST_P(SqlConnTest, AnExportPreparesItsTarget) {
    // Installs the database writers for this test only. kept is filled before the constructor body
    // runs, and the destructor puts it back even when an ASSERT leaves the test early.
    struct Writers {
        EXP_WRITERS kept = ExpJob_Writers();
        Writers() {
            EXP_WRITERS w = kept;
            ExpDb_FillWriters(&w);
            ExpJob_SetWriters(&w);
        }
        ~Writers() { ExpJob_SetWriters(&kept); }
    } writers;
    EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL Database");
    pui::testing::Script s;
    s.Dialog(CSqlConn::kTemplate, [&](pui::TopWnd& t) {
        pui::Dialog& d = *t.AsDialog();
        Fill(d, "pw");
        // Set before connecting, so that the password is kept with the job's settings.
        d.Press(CSqlConn::kRemember);
        d.Press(CSqlConn::kConnect);
        d.Item(CSqlConn::kTables).SetCurSel(ListIndex(d, "zq_one"));
        d.Press(pui::kIdOk);
    });
    CSqlConn dlg;
    dlg.SetExport(job);
    ASSERT_EQ(dlg.DoModal(), pui::kIdOk);
    // The target is described by the two columns and two records of zq_one, read when the dialog
    // closes.
    EXPECT_EQ(job->targetFieldCount, 2);
    EXPECT_EQ(job->targetRecordCount, 2u);
    // The type chosen from the list is stored: DSN 7, PostgreSQL 9, SQLite 10.
    EXPECT_EQ(job->working.serverType, GetParam() == Db::Dsn        ? 7
                                       : GetParam() == Db::Postgres ? 9
                                                                    : 10);
    const PACKEDSTR* settings = job->working.dbSettings;
    EXPECT_STREQ(PACKEDSTR::GetStr(settings, 8), "zq_one");
    // Remembered: kept protected, opened again for the next connection.
    std::string open;
    // The call is made for each database, but the text is checked only for PostgreSQL, the one for
    // which Fill enters a password.
    EXPECT_TRUE(ExpMap_GetPassword(&job->working, &open));
    if (GetParam() == Db::Postgres) {
        EXPECT_EQ(open, "pw");
        // The stored entry must differ from the plain text, while the call above still gives "pw"
        // back.
        EXPECT_STRNE(PACKEDSTR::GetStr(settings, 3), "pw");
    }
    const PACKEDSTR* descs = job->targetDescs;
    EXPECT_EQ(PACKEDSTR::Count(descs), 2);
}

INSTANTIATE_TEST_SUITE_P(Databases, SqlConnTest,
                         ::testing::Values(Db::Sqlite, Db::Postgres, Db::Dsn),
                         pdb::testing::DbName);

} // namespace
