// Answers in and out of the three databases the program speaks to (an
// SQLite file, a PostgreSQL server, an ODBC data source), through the SQL
// connection dialog of the import and export sheets as the user fills it.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "interchange_ui/sqlconn_dlg.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "project/projhist.h"
#include "project/project.h"

#include <string>
#include <vector>

namespace {

using pdb::testing::Db;

enum : int {
    kFileSaveAs = 32946,
    kImportSql = 32840,
};

class AnswersDb : public ScenarioTest, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        ZQ_REQUIRE_DB(GetParam());
        text = pdb::testing::ConnTextOf(GetParam(), dbDir);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(db.Open(text, "")) << db.Error();
    }
    void TearDown() override {
        db.Close();
        ScenarioTest::TearDown();
    }
    void Sql(const std::string& s) { ASSERT_TRUE(db.Exec(s, {})) << s << ": " << db.Error(); }
    // A table made anew.
    void Table(const std::string& name, const std::string& columns) {
        Sql("DROP TABLE IF EXISTS " + name);
        Sql("CREATE TABLE " + name + " (" + columns + ")");
    }
    // The connection dialog filled for the test's database, connected, and
    // the table chosen.
    void Connect(pui::Dialog& d, const std::string& table) {
        const char* type = GetParam() == Db::Dsn        ? "DSN (ODBC name)"
                           : GetParam() == Db::Postgres ? "PostgreSQL"
                                                        : "SQLite";
        ASSERT_TRUE(d.Item(CSqlConn::kServerType).ChooseText(type)) << type;
        if (GetParam() == Db::Dsn) {
            d.Item(CSqlConn::kSource).SetText(pdb::testing::UseOdbc().dsn);
        } else if (GetParam() == Db::Postgres) {
            const auto& pg = pdb::testing::Postgres();
            d.Item(CSqlConn::kSource).SetText(pg.socketDir + ":" + std::to_string(pg.port));
            d.Item(CSqlConn::kCatalog).SetText("postgres");
            d.Item(CSqlConn::kUser).SetText(pg.user);
        } else {
            d.Item(CSqlConn::kSource).SetText(dbDir.File("t.db"));
        }
        d.Press(CSqlConn::kConnect);
        ASSERT_EQ(d.GetItemText(CSqlConn::kStatus), "Is connected OK");
        pui::Control& list = d.Item(CSqlConn::kTables);
        list.SetCurSel(list.FindStringExact(table));
        d.Press(pui::kIdOk);
    }
    // The questionnaire of three questions (a rating, two written) saved.
    void StartSaved(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(StartEmpty());
        InsertQuestion("How do you rate us?", "Rating", "1 Low to 5 High Rating");
        InsertQuestion("Which make is it?", "Make", "Non-repeating or Long Memo");
        InsertQuestion("Any comments for us?", "Comments", "Non-repeating or Long Memo");
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/" + name + ".zq5"); });
    }
    // Database > Import from > SQL Database of the table, its fields by
    // number into the questions (field q to question q).
    void ImportTable(const std::string& table, int questions) {
        Step(kImportSql, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
                ASSERT_TRUE(general);
                EXPECT_TRUE(general->Item(CImp_General::kConnect).Click());
                ASSERT_TRUE(w.Press(pui::kIdWizNext));
                auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
                ASSERT_TRUE(fields);
                for (int q = 1; q <= questions; ++q)
                    fields->GridCntl().Grid()->SetValue(ImportFieldRow(fields, q),
                                                        CImp_Fields::kColField,
                                                        std::to_string(q).c_str());
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
            s.Dialog(CSqlConn::kTemplate, [&](pui::TopWnd& w) {
                ASSERT_NO_FATAL_FAILURE(Connect(*w.AsDialog(), table));
            });
            if (!(App_GetOptions()->remindersShown & CImp_General::kRemindNewMap))
                s.MsgBox(pui::kIdOk);
            s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
            s.Press(CImpExpDone::kTemplate, pui::kIdOk);
        });
    }
    static std::string Text(int q, int p, int n) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, p, n, -1, &t) == 0 && t ? t : "";
    }

    std::string text;
    pdb::testing::TempDir dbDir;
    pdb::Connection db;
};

// The forms of a table imported from the database take as their source the
// database's name and the table's, cut to the twelve characters a source
// holds (they took a cut of the connection text: "t.db'" with its quote,
// "Provider='QP", "DSN=zqtest;U").
TEST_P(AnswersDb, FormsImportedFromATableNameTheDatabaseAsTheirSource) {
    ASSERT_NO_FATAL_FAILURE(StartSaved("Source"));
    Table("polled", "rating INTEGER, make VARCHAR(40), comments VARCHAR(200)");
    Sql("INSERT INTO polled VALUES (4, 'Volvo', 'Fine')");
    Sql("INSERT INTO polled VALUES (2, 'Fiat', NULL)");
    ImportTable("polled", 3);
    ASSERT_EQ(Ans_GetFormCount(), 2);
    const std::string source = GetParam() == Db::Dsn        ? "zqtest:polle"
                               : GetParam() == Db::Postgres ? "postgres:pol"
                                                            : "t.db:polled";
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(Text(0, 1, n), source) << n;
    EXPECT_EQ(Text(2, 0, 1), "Volvo");
}

INSTANTIATE_TEST_SUITE_P(Databases, AnswersDb, ::testing::Values(Db::Sqlite, Db::Postgres, Db::Dsn),
                         pdb::testing::DbName);

} // namespace
