// Answers in and out of the three databases the program speaks to (an
// SQLite file, a PostgreSQL server, an ODBC data source), through the SQL
// connection dialog of the import and export sheets as the user fills it.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "interchange_ui/exp_fields.h"
#include "interchange_ui/exp_general.h"
#include "interchange_ui/sqlconn_dlg.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "project/projhist.h"
#include "project/project.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using pdb::testing::Db;

enum : int {
    kFileSaveAs = 32946,
    kFileClose = 57602,
    kFileOpen = 32947,
    kImportSql = 32840,
    kExportSql = 32852,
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
    // Database > Import from > SQL Database of the table, its fields matched
    // by match on the Field Matchup page; the log's text.
    std::string ImportTable(const std::string& table,
                            const std::function<void(CImp_Fields&)>& match) {
        std::string log;
        Step(kImportSql, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
                ASSERT_TRUE(general);
                EXPECT_TRUE(general->Item(CImp_General::kConnect).Click());
                ASSERT_TRUE(w.Press(pui::kIdWizNext));
                auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
                ASSERT_TRUE(fields);
                match(*fields);
                Finish(w);
            });
            ConnectWhenAsked(s, table);
            if (!(App_GetOptions()->remindersShown & CImp_General::kRemindNewMap))
                s.MsgBox(pui::kIdOk);
            s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
            s.Dialog(CImpExpDone::kTemplate, [&](pui::TopWnd& w) {
                log = w.AsDialog()->GetItemText(CImpExpDone::kLog);
                w.Press(pui::kIdOk);
            });
        });
        return log;
    }
    // The sheet's later pages taken as they come, then Finish.
    static void Finish(pui::PropertySheet& w) {
        for (int guard = 0; guard < 10 && w.GetActiveIndex() + 1 < w.GetPageCount(); ++guard)
            EXPECT_TRUE(w.Press(pui::kIdWizNext));
        EXPECT_TRUE(w.Press(pui::kIdWizFinish));
    }
    // The connection dialog the sheet's Connect button shows.
    void ConnectWhenAsked(Script& s, const std::string& table) {
        s.Dialog(CSqlConn::kTemplate, [&, table](pui::TopWnd& w) {
            ASSERT_NO_FATAL_FAILURE(Connect(*w.AsDialog(), table));
        });
    }
    // Field q of the source into question q.
    static std::function<void(CImp_Fields&)> ByNumber(int questions) {
        return [questions](CImp_Fields& fields) {
            for (int q = 1; q <= questions; ++q)
                fields.GridCntl().Grid()->SetValue(
                    ImportFieldRow(&fields, q), CImp_Fields::kColField, std::to_string(q).c_str());
        };
    }
    // The fields by their names in the naming style of question numbers.
    static void ByNames(CImp_Fields& fields) {
        ChooseQuestionNumberNames(fields.Item(CImp_Fields::kNameSets));
    }
    // Database > Export to > SQL Database into the table, the fields
    // matched by their names in the naming style of question numbers.
    void ExportByNames(const std::string& table) {
        Step(kExportSql, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                EXPECT_TRUE(w.Press(CExp_NonZQ::kConnect));
                ASSERT_TRUE(w.Press(pui::kIdWizNext));
                ChooseQuestionNumberNames(w.GetActivePage()->Item(CExpFieldsPage::kNameSets));
                Finish(w);
            });
            ConnectWhenAsked(s, table);
            s.Press(CImpExpSaveDlg::kTemplate, pui::kIdNo);
            s.Press(CImpExpDone::kTemplate, pui::kIdOk);
        });
    }
    static void ChooseQuestionNumberNames(pui::Control& sets) {
        int at = -1;
        for (int i = 0; i < sets.GetCount(); ++i)
            if (int(sets.GetItemData(i)) == -1) at = i;
        ASSERT_GE(at, 0);
        EXPECT_TRUE(sets.Choose(at));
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
    ImportTable("polled", ByNumber(3));
    ASSERT_EQ(Ans_GetFormCount(), 2);
    const std::string source = GetParam() == Db::Dsn        ? "zqtest:polle"
                               : GetParam() == Db::Postgres ? "postgres:pol"
                                                            : "t.db:polled";
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(Text(0, 1, n), source) << n;
    EXPECT_EQ(Text(2, 0, 1), "Volvo");
}

// Makes and comments written over several lines in a table, imported into
// questions that take a single line: the lines of each answer are joined by
// a blank, as the comma import joins them, and the log says so under each
// question's field (they became blanks without a word).
TEST_P(AnswersDb, LineBreaksOfATableAreJoinedAndLogged) {
    ASSERT_NO_FATAL_FAILURE(StartSaved("Lines"));
    Table("lines", "rating INTEGER, make VARCHAR(40), comments VARCHAR(200)");
    const char* const rows[][3] = {{"1", "Vol\r\nvo", "Fine\r\nreally\r\n\r\nthanks"},
                                   {"2", "Fiat", "a\nb"},
                                   {"1", "Audi", "plain"}};
    for (const auto& r : rows)
        ASSERT_TRUE(
            db.Exec("INSERT INTO lines VALUES (?, ?, ?)",
                    {{r[0], pdb::kAdInteger}, {r[1], pdb::kAdVarWChar}, {r[2], pdb::kAdVarWChar}}))
            << db.Error();
    const std::string log = ImportTable("lines", ByNumber(3));
    ASSERT_EQ(Ans_GetFormCount(), 3);
    EXPECT_EQ(Text(2, 0, 1), "Vol vo");
    EXPECT_EQ(Text(3, 0, 1), "Fine really thanks");
    EXPECT_EQ(Text(3, 0, 2), "a b");
    EXPECT_EQ(Text(3, 0, 3), "plain");
    for (const char* line :
         {"\tline breaks joined in 1 answer of Q2", "\tline breaks joined in 2 answers of Q3"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// Forms exported into a table with the form fields and imported back into
// the questionnaire without forms, after another client of the database
// read part of the table: each form comes back with its number (a server
// that scans a table larger than a quarter of its buffers starts where the
// last scan of it stopped, and the import numbered the forms in the order
// the table gave its rows), and the log says the form-number field ordered
// them.
TEST_P(AnswersDb, ARoundTripKeepsTheFormNumbers) {
    ASSERT_NO_FATAL_FAILURE(StartSaved("Round"));
    const std::string saved = root + "/docs/Round.zq5";
    // Forms whose comments fill the table's pages.
    const int forms = 300;
    std::string csv = "Rating,Make,Comments\r\n";
    for (int n = 1; n <= forms; ++n)
        csv += std::to_string(1 + n % 5) + ",Make " + std::to_string(n) + "," +
               std::string(880, char('a' + n % 26)) + " " + std::to_string(n) + "\r\n";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Out.zq5"); });
    ImportCommaByQuestion(WriteFile("out.csv", csv), 3);
    ASSERT_EQ(Ans_GetFormCount(), forms);
    std::vector<std::string> ids, comments;
    for (int n = 1; n <= forms; ++n) {
        ids.push_back(Text(0, 3, n));
        comments.push_back(Text(3, 0, n));
    }
    Table("rounds", "\"FNUM\" INTEGER, \"FDOC\" INTEGER, \"FSRC\" VARCHAR(12), \"FDT\" "
                    "TIMESTAMP, \"FID\" VARCHAR(13), \"Q01\" INTEGER, \"Q02\" VARCHAR(40), "
                    "\"Q03\" TEXT");
    ExportByNames("rounds");
    int64_t rows = 0;
    ASSERT_TRUE(db.QueryInt("SELECT COUNT(*) FROM rounds", {}, rows)) << db.Error();
    ASSERT_EQ(rows, forms);
    // Another client looks at a row far in.
    int64_t seen = 0;
    ASSERT_TRUE(db.QueryInt("SELECT \"FNUM\" FROM rounds LIMIT 1 OFFSET 250", {}, seen));

    Step(kFileClose, [](Script& s) { s.MsgBox(pui::kIdNo); });
    Step(kFileOpen, [&](Script& s) { s.OpenFile(saved); });
    ASSERT_EQ(Ans_GetFormCount(), 0);
    const std::string log = ImportTable("rounds", ByNames);
    ASSERT_EQ(Ans_GetFormCount(), forms);
    int moved = 0;
    for (int n = 1; n <= forms; ++n)
        if (Text(0, 3, n) != ids[size_t(n - 1)] || Text(3, 0, n) != comments[size_t(n - 1)])
            ++moved;
    EXPECT_EQ(moved, 0) << "forms renumbered";
    EXPECT_NE(log.find("\n1\tForm Number order\t0"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Databases, AnswersDb, ::testing::Values(Db::Sqlite, Db::Postgres, Db::Dsn),
                         pdb::testing::DbName);

} // namespace
