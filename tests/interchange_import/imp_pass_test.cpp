// The record pass of an import: the password and must-answer scans, the
// forms that unkeyed records add, the key index with its rules, the log
// sections, and whole imports of a comma file and a database table into the
// project, saved and reopened.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "import_fixture.h"
#include "interchange/ado_db.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_scan.h"
#include "platform/db/db.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_util.h"
#include "util/progress.h"

namespace {

using rptutil::AllocBlk;
using rptutil::U;

// Common ground for the pass tests. Csv opens a file and maps its fields, KeyOn makes the run
// keyed, Scan gives the result of the scans, and FileImport goes the whole way into the saved
// project. KeyOn must come after Csv and before the run.
class ImpPassTest : public ImportRunTest {
protected:
    // A comma file whose first line names the fields, mapped field by field:
    // maps[i] is the question of field i + 1 (0 none), parts part 0.
    IMPORT_RUN* Csv(const std::string& bytes, const std::vector<int>& maps,
                    const std::string& name = "pass.csv", int tab = 0) {
        int rc = 0;
        IMPORT_RUN* r = Opened(IMP_KIND_DELIMITED, name, bytes, &rc, tab);
        EXPECT_EQ(rc, 0);
        if (!r) return nullptr;
        ClearQstSettings(r);
        // Marks the first record as the one with the field names. It still counts as record 1, so
        // the data starts at record 2.
        r->working.flags |= 1u << IMP_MAP_FIRST_SHIFT;
        // Shared by the assignments of one run, so it lives outside the loop.
        uint8_t used[64] = {};
        // A field is passed by its number as text: maps {2, 0, 4} would assign "1" to question 2
        // and "3" to question 4.
        for (size_t i = 0; i < maps.size(); ++i)
            if (maps[i])
                EXPECT_EQ(Imp_AssignField(r, maps[i], 0, 0, std::to_string(i + 1).c_str(), used),
                          0);
        return r;
    }
    // Keys on question q with these rules.
    void KeyOn(IMPORT_RUN* r, int q, uint32_t rules) {
        // All three belong together: the flag turns keying on, the question says what is compared,
        // and the rules decide what happens to records that do not match one to one.
        r->working.flags |= IMP_MAP_KEYED;
        r->working.keyQst = int16_t(q);
        r->working.keyOpts = rules;
    }
    int Scan(IMPORT_RUN* r) {
        std::string a, b;
        return Imp_RunScans(r, nullptr, 1, kImpNoExcluded, &a, &b);
    }
    std::vector<int> Dispositions(IMPORT_RUN* r) {
        std::vector<int> d;
        // Records count from 1 while the vector counts from 0, so entry 0 is record 1, which is
        // the names record in a file that has one.
        for (int32_t i = 1; i <= r->recordCount; ++i)
            d.push_back(Imp_GetDisposition(r, i));
        return d;
    }
    // A file import saved into the project; the result of Imp_Run.
    int FileImport(IMPORT_RUN* r) {
        // The 0 asks for a file import rather than a test import. Its forms reach the project when
        // the project is saved, so a run that fails returns before the save.
        std::string a, b;
        const int rc = Imp_Run(r, nullptr, 0, &a, &b);
        if (rc != 0) return rc;
        pui::testing::Script s;
        EXPECT_EQ(Save(project), 1);
        // After the save the run is taken back from the import, and it must be the very run that
        // was started.
        EXPECT_EQ(Imp_TakePending(), r);
        return 0;
    }
    std::string Text(int q, int p, int n) {
        const char* t = nullptr;
        // The text pointer may still be null after the call. A missing answer then compares as an
        // empty text.
        Ans_GetAnsText(q, p, n, -1, &t);
        return t ? t : "";
    }
    int Forms() { return Ans_GetFormCount(); }
    // Forms whose written answer (question 2) and number (question 4) are
    // these.
    void Forms(const std::vector<std::pair<const char*, const char*>>& forms) {
        // One form for each pair, both answers as part 0, added in one call so that the forms are
        // numbered in the order of the list.
        std::vector<FormTexts> texts;
        for (const auto& f : forms)
            texts.push_back({{2, 0, f.first}, {4, 0, f.second}});
        AddFormTexts(texts);
    }
    void SetUp() override { ImportRunTest::SetUp(); }
};

TEST_F(ImpPassTest, PasswordAndMustAnswerScansAddTheOtherRecords) {
    AddForms(SampleForms());
    ASSERT_EQ(Forms(), 3);
    // Fields: rating, number, password, boxes.
    IMPORT_RUN* r = Csv("r,n,pw,b\r\n"
                        "1,5,s3cret,1 2\r\n" // form 4
                        "2,6,,1\r\n"         // empty password: never tested for answers
                        "3,7,s3cret,1\r\n"   // one box of at least two
                        "4,8,s3cret,1;3\r\n" // form 5
                        "5,9,S3CRET,2 3\r\n",
                        {1, 4, 2, 3});
    ASSERT_NE(r, nullptr);
    // The password is tested on question 2, which field 3 feeds.
    r->pwd.flags = PWD_ACTIVE;
    r->pwd.question = 2;
    r->pwd.text = rptutil::DupStr(U(), "s3cret");
    // Question 3 now needs at least two boxes. The settings count questions from 0, so index 2 is
    // question 3.
    r->qstSettings[2] |= 2u << IMP_QS_MIN_SHIFT;
    std::string a, b;
    // A test import first: it fills dispositions and log, and the same run is used for the real
    // import further down.
    ASSERT_EQ(Imp_Run(r, nullptr, 1, &a, &b), 0) << a;
    // The names record has 0, an added record has the number of its new form, and a refused one
    // has the code of its reason. Three forms exist, so the new ones are 4 and 5. Record 6 fails
    // because its password differs in case, and record 3 because it is empty.
    EXPECT_EQ(Dispositions(r), (std::vector<int>{0, 4, IMP_REJ_PWD, IMP_REJ_MUST, 5, IMP_REJ_PWD}));
    EXPECT_EQ(r->formsAdded, 2);
    const std::string log = LogText(r);
    // The log masks the password with eight asterisks although it has six characters, so its
    // length does not show either.
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    for (const char* part : {"Password tested equal ******** on Q2: ",
                             "\r\n\r\n    2 records rejected on invalid passwords.\r\n\r\n",
                             "Must answer question(s):\r\n\tQ3: ",
                             "\r\n\r\n    1 records were rejected for missing answers.\r\n\r\n",
                             "Import was not keyed.\r\n\r\n",
                             "Open survey project file had 3 forms before this import.\r\n"
                             "Import file had 6 records (field names in record 1).\r\n"
                             "Import added 2 new forms.\r\n\r\n",
                             "\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9\r\n\r\n"
                             "\t\tNames\t4\tPwd\tMust\t5\tPwd\r\n"})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;

    // The test import added nothing to the project, so this run again starts from three forms and
    // ends with five.
    ASSERT_EQ(FileImport(r), 0);
    ASSERT_EQ(Forms(), 5);
    EXPECT_EQ(Text(1, 0, 4), "1");
    EXPECT_EQ(Text(4, 0, 5), "8.0");
    // An unkeyed import appends. Form 1 keeps the number it had.
    EXPECT_EQ(Text(4, 0, 1), "12.5"); // the existing forms stay
    ASSERT_EQ(Open(project), 1);
    EXPECT_EQ(Forms(), 5);
    // The password is an ordinary answer to question 2 too, and is stored with the form.
    EXPECT_EQ(Text(2, 0, 5), "s3cret");
}

TEST_F(ImpPassTest, PasswordsFromAFile) {
    // Three accepted values separated by blanks. The two records use the second and the third, so
    // the test has to look past the first value.
    const std::string values = WriteSource("pins.txt", "k1 k2 k3\r\n");
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no value file" : "value file");
        IMPORT_RUN* r = Csv("pw,n\r\nk2,1\r\nk3,2\r\n", {2, 4});
        ASSERT_NE(r, nullptr);
        r->pwd.flags = PWD_ACTIVE | PWD_FROM_FILE;
        r->pwd.question = 2;
        // With PWD_FROM_FILE the password text holds the path of the value file instead of a
        // password.
        const std::string file = missing ? Path("none.txt") : values;
        r->pwd.text = rptutil::DupStr(U(), file.c_str());
        std::string scan, name;
        const int rc = Imp_Run(r, nullptr, 1, &scan, &name);
        const std::string log = LogText(r);
        if (missing) {
            // A missing value file stops the run, which then names the scan that failed and the
            // file it failed on.
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(scan, "password scan");
            EXPECT_EQ(name, file);
            EXPECT_NE(
                log.find("    The password test was incomplete due to a file error..\r\n\r\n"),
                std::string::npos)
                << log;
            // The must-answer scan comes after the password scan and is not reached, so its
            // section must be missing from the log.
            EXPECT_EQ(log.find("Must answer"), std::string::npos) << log;
        } else {
            EXPECT_EQ(rc, 0);
            EXPECT_NE(log.find("Password tested against file " + file +
                               " on Q2: " + "\r\n\r\n    All records had valid passwords.\r\n\r\n"),
                      std::string::npos)
                << log;
        }
    }
}

TEST_F(ImpPassTest, RecordsAllRejectedAddNoForms) {
    // Both records tick one box, and the minimum set below is two.
    IMPORT_RUN* r = Csv("b\r\n1\r\n2\r\n", {3});
    ASSERT_NE(r, nullptr);
    r->qstSettings[2] |= 2u << IMP_QS_MIN_SHIFT;
    std::string a, b;
    EXPECT_EQ(Imp_Run(r, nullptr, 0, &a, &b), -6);
    EXPECT_EQ(a, "add forms scan");
    EXPECT_NE(LogText(r).find("    ALL records were REJECTED for missing answers.\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(LogText(r).find("    The import keying was incomplete: Import does not add any "
                              "forms..\r\n\r\n"),
              std::string::npos);
    // A run that would add no form leaves nothing pending for the next save and no entry in the
    // history. The reason is in the result and the log, not in the error list.
    EXPECT_EQ(Imp_Pending(), nullptr);
    EXPECT_EQ(Proj_History(Proj_Get())->importCount, 0);
    EXPECT_EQ(TopError(), 0);
}

// Keys on the written question 2 of the forms alpha, beta, beta, gamma.
class ImpKeyTest : public ImpPassTest {
protected:
    // Four forms, with beta in both 2 and 3, so that one key can match several forms. A form added
    // by an import becomes number 5.
    void SetUp() override {
        ImpPassTest::SetUp();
        Forms({{"alpha", "1"}, {"beta", "2"}, {"beta", "3"}, {"gamma", "4"}});
    }
    IMPORT_RUN* Keyed(const std::string& rows, uint32_t rules) {
        IMPORT_RUN* r = Csv("k,n\r\n" + rows, {2, 4}, "keys.csv");
        if (r) KeyOn(r, 2, rules);
        return r;
    }
};

// The key rules share one word: bits 0 and 1 for duplicate import keys (1 takes the last record, 2
// the first), 2 and 3 for empty keys, 4 for keys that match several forms, 5 and 6 for keys that
// match none, and from bit 7 what happens to existing answers. In the first four groups 0 means
// that such a record is an error.
constexpr uint32_t kNotMatchedSkip = 1u << 5, kNotMatchedAdd = 2u << 5, kEmptySkip = 1u << 2,
                   kEmptyAdd = 2u << 2, kManyForms = 1u << 4, kReplace = 2u << 7;

TEST_F(ImpKeyTest, KeyRulesDecideTheFormsRecordsFill) {
    // Keys compare without regard to case, so ALPHA and alpha both match form 1. Under "use last"
    // record 2 is refused as a duplicate and record 3 gets form 1; under "use first" record 2 gets
    // it and record 3 has 0. A beta record matches forms 2 and 3 and shows 3. In "one new form"
    // delta and Delta are the same key, so one form is added. A key of 201 characters ends the
    // scan with -9.
    struct Case {
        const char* name;
        std::string rows;
        uint32_t rules;
        int result;
        std::vector<int> dispositions; // records 2..
        int added;
    } cases[] = {
        {"use last", "ALPHA,10\r\nalpha,11\r\n", 1 | kNotMatchedSkip, 0, {IMP_REJ_DUPKEY, 1}, 0},
        {"use first", "ALPHA,10\r\nalpha,11\r\n", 2 | kNotMatchedSkip, 0, {1, 0}, 0},
        {"duplicate error", "alpha,10\r\nalpha,11\r\n", kNotMatchedSkip, -3, {1, 0}, 0},
        {"all forms", "beta,5\r\n", kManyForms | kNotMatchedSkip, 0, {3}, 0},
        {"several forms error", "beta,5\r\n", kNotMatchedSkip, -3, {3}, 0},
        {"not matched skipped",
         "delta,5\r\ngamma,6\r\n",
         kNotMatchedSkip,
         0,
         {IMP_REJ_NOFIND, 4},
         0},
        {"not matched error", "delta,5\r\n", 0, -3, {IMP_REJ_NOFIND}, 0},
        {"one new form", "delta,5\r\nDelta,6\r\n", 2 | kNotMatchedAdd, 0, {5, 0}, 1},
        {"empty skipped",
         ",5\r\ngamma,6\r\n",
         kEmptySkip | kNotMatchedSkip,
         0,
         {IMP_REJ_NOKEY, 4},
         0},
        {"empty added", ",5\r\n", kEmptyAdd, 0, {5}, 1},
        // Every key empty: counted, never an internal error.
        {"all empty", ",5\r\n,6\r\n", kEmptySkip, -6, {IMP_REJ_NOKEY, IMP_REJ_NOKEY}, 0},
        {"all empty error", ",5\r\n", 0, -3, {IMP_REJ_NOKEY}, 0},
        {"too long", std::string(201, 'k') + ",5\r\n", kNotMatchedAdd, -9, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMPORT_RUN* r = Keyed(c.rows, c.rules);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Scan(r), c.result);
        std::vector<int> d = Dispositions(r);
        // Removes the names record, so the expected lists start with record 2.
        d.erase(d.begin());
        EXPECT_EQ(d, c.dispositions);
        // Counted even in a test of the scans alone: the number of new forms is settled before a
        // record is converted.
        EXPECT_EQ(r->formsAdded, c.added);
        EXPECT_EQ(TopError(), 0);
        // Cleared so that one case cannot leave anything in the error list for the next.
        mu.ErrStat_Clear(3);
    }
}

TEST_F(ImpKeyTest, AFormNumberKeyReadThroughAKeyFieldIsMatchedAsText) {
    // Field 1 feeds the form number; the key is field 2's raw text.
    IMPORT_RUN* r = Csv("f,k\r\n1,3\r\n2,x\r\n3,9\r\n4,1\r\n", {-1, 0}, "numbers.csv");
    ASSERT_NE(r, nullptr);
    KeyOn(r, -1, kNotMatchedSkip);
    // Set after KeyOn: the key question stays the form number, but its value now comes from field
    // 2, which feeds no question.
    r->working.keyField = 2;
    EXPECT_EQ(Scan(r), 0);
    std::vector<int> d = Dispositions(r);
    d.erase(d.begin());
    // 3 and 1 are existing forms. The text x is no number and there is no form 9, and both count
    // as not found instead of raising an error.
    EXPECT_EQ(d, (std::vector<int>{3, IMP_REJ_NOFIND, IMP_REJ_NOFIND, 1}));
    EXPECT_EQ(TopError(), 0);
}

TEST_F(ImpKeyTest, TheKeyingLogNamesTheExceptions) {
    // The first three rows are one key in different case. The last of them, record 4, gets form 1
    // and the two before it are duplicates, while delta matches nothing and becomes form 5. The
    // counts 1, 2 and 1 in the log follow from this.
    IMPORT_RUN* r = Keyed("alpha,10\r\nALPHA,11\r\nAlpha,12\r\ndelta,5\r\n", 1 | kNotMatchedAdd);
    ASSERT_NE(r, nullptr);
    std::string a, b;
    ASSERT_EQ(Imp_Run(r, nullptr, 1, &a, &b), 0);
    const std::string log = LogText(r);
    for (const char* part :
         {"Indexed imported key Field 1 with open survey file's key Question 2 and found:\r\n\r\n"
          "    1 Import records matched into open survey file\r\n\r\n"
          "    Import Rule Exceptions:\r\n"
          "        2 Import keys duplicated, use last record\r\n"
          "        0 Import keys empty or invalid\r\n\r\n"
          "    Open Survey Project File Exceptions:\r\n"
          "        0 Import records matched more than one open survey form\r\n"
          "        1 Import records not matched in open survey file, adds as new form\r\n"
          "        ERROR\r\n\r\n",
          "\t\tNames\tDupKey\tDupKey\t1\t5\r\n"})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
}

TEST_F(ImpKeyTest, ASecondImportWithAKeyMergesIntoTheForms) {
    // One row for each outcome: gamma replaces an answer, alpha brings an empty one, and omega
    // matches nothing and becomes form 5.
    IMPORT_RUN* r = Keyed("gamma,40\r\nalpha,\r\nomega,7\r\n", kReplace | kNotMatchedAdd | 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(FileImport(r), 0);
    ASSERT_EQ(Forms(), 5);
    EXPECT_EQ(Text(4, 0, 4), "40.0");
    EXPECT_EQ(Text(4, 0, 1), ""); // replace rule 2 empties it
    EXPECT_EQ(Text(2, 0, 5), "omega");
    // Form 2 has no row in the import and keeps both its answers.
    EXPECT_EQ(Text(2, 0, 2), "beta");
    EXPECT_EQ(Text(4, 0, 2), "2.0");

    // Replace rule 3 keeps an answer the import leaves empty.
    IMPORT_RUN* again =
        Keyed("beta,\r\ngamma,41\r\n", (3u << 7) | kManyForms | kNotMatchedSkip | 1);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(FileImport(again), 0);
    ASSERT_EQ(Open(project), 1);
    EXPECT_EQ(Forms(), 5);
    // The empty beta row goes to forms 2 and 3 because several matches are allowed here. Both keep
    // their numbers under rule 3, while form 4 changes from 40 to 41.
    EXPECT_EQ(Text(4, 0, 2), "2.0");
    EXPECT_EQ(Text(4, 0, 3), "3.0");
    EXPECT_EQ(Text(4, 0, 4), "41.0");
    // Both imports are in the reopened file, so the second entry was added to the history and did
    // not replace the first.
    ASSERT_EQ(Proj_History(Proj_Get())->importCount, 2);
}

// Cancel in the progress window stops a file import in its key indexing and
// a test import in its conversion, at their second step: nothing is pending,
// no history entry and no form is added, the project file is as it was.
TEST_F(ImpKeyTest, ACancelStopsTheKeyIndexingAndTheTestConversion) {
    // Taken before the first run and compared after the second, so a write by either of them would
    // show.
    const Bytes before = Read(project);
    for (const int test : {0, 1}) {
        SCOPED_TRACE(test ? "test import" : "file import");
        // The test import has no key, so it has no indexing to be stopped in and gets as far as
        // converting records.
        IMPORT_RUN* r = test ? Csv("k,n\r\nbeta,5\r\nomega,6\r\nzeta,7\r\n", {2, 4}, "plain.csv")
                             : Keyed("gamma,40\r\nalpha,\r\nomega,7\r\n", kNotMatchedAdd | 1);
        ASSERT_NE(r, nullptr);
        std::string a, b;
        {
            // The block ends the cancelling user with the run, so the checks behind it are not
            // cancelled too.
            CancelAfterFirstForm user;
            EXPECT_EQ(Imp_Run(r, nullptr, test, &a, &b), FP_RESULT_CANCELLED);
        }
        EXPECT_EQ(Imp_Pending(), nullptr);
        // A cancel is reported by the result alone and leaves no error behind.
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        EXPECT_EQ(Proj_History(Proj_Get())->importCount, 0);
        EXPECT_EQ(Forms(), 4);
    }
    EXPECT_EQ(Read(project), before);
}

TEST_F(ImpPassTest, AFieldIsPlainTextWhateverItsBytes) {
    // 0xFF starts a formatting code in labels; in a source field it is a
    // character, and one that starts no valid code is an unusable answer.
    IMPORT_RUN* r = Csv("b\r\n\xFF\x52x\r\n1\r\n", {3});
    ASSERT_NE(r, nullptr);
    std::string a, b;
    ASSERT_EQ(Imp_Run(r, nullptr, 1, &a, &b), 0);
    EXPECT_EQ(TopError(), 0);
    // The odd field costs its record one answer and does not stop the import. The good value in
    // record 3 is not counted.
    EXPECT_NE(LogText(r).find("\t1 mismatches (1st @ 2)."), std::string::npos) << LogText(r);
}

TEST_F(ImpPassTest, TheDispositionTableRunsInRowsOfTen) {
    // The table is made by hand, so the run needs no source. It has no names record, and record 1
    // therefore shows a number.
    IMPORT_RUN* r = NewRun(IMP_KIND_SQL, "");
    r->recordCount = 23;
    r->dispositions = AllocBlk<int32_t>(U(), 23 * 4);
    for (int i = 0; i < 23; ++i)
        r->dispositions[i] = i + 1;
    r->dispositions[6] = 7;
    // One bit for each record: 23 records need 3 bytes.
    r->newIdMarks = AllocBlk<uint8_t>(U(), 3);
    r->keepIdMarks = AllocBlk<uint8_t>(U(), 3);
    std::memset(r->newIdMarks, 0, 3);
    std::memset(r->keepIdMarks, 0, 3);
    // Record n is bit (n - 1) % 8 of byte (n - 1) / 8. Record 7 is bit 6 of byte 0, and record 9
    // is bit 0 of byte 1.
    r->newIdMarks[0] = 1u << 6;  // record 7
    r->keepIdMarks[1] = 1u << 0; // record 9
    Imp_LogDispositions(r, &r->log);
    const std::string log = LogText(r);
    // Each row is headed by its first record number. The first row has no number there and an
    // empty place for record 0, which makes two tabs, so record 10 starts the second row. The
    // marks 0xB9 and 0xB2, a raised 1 and 2, follow the form number directly.
    const std::string rows = "\t\t1\t2\t3\t4\t5\t6\t7\xB9\t8\t9\xB2\r\n"
                             "10\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\r\n"
                             "20\t20\t21\t22\t23\r\n";
    EXPECT_EQ(log.substr(log.size() - rows.size()), rows) << log;
}

TEST_F(ImpPassTest, ADatabaseTableIsImportedIntoTheProject) {
    AddForms(SampleForms());
    // An empty file is enough, because SQLite takes it as a new database.
    const std::string file = WriteSource("answers.db", "");
    {
        // The connection lives in this block and is closed before the import opens the same file.
        pdb::Connection c;
        ASSERT_TRUE(c.Open("Provider='QSQLITE';Data Source='" + file + "'", "")) << c.Error();
        ASSERT_TRUE(c.Exec("CREATE TABLE t (rating INTEGER, note VARCHAR(20), amount REAL)", {}));
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (2, 'first', 1.5)", {}));
        // The rating 9 is above what question 1 allows, which gives the mismatch expected at
        // record 2.
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (9, 'second', -2)", {}));
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (5, 'third', NULL)", {}));
    }
    IMPORT_RUN* r = OpenedTable(file);
    ASSERT_NE(r, nullptr);
    ClearQstSettings(r);
    uint8_t used[8] = {};
    ASSERT_EQ(Imp_AssignField(r, 1, 0, 0, "1", used), 0);
    ASSERT_EQ(Imp_AssignField(r, 2, 0, 0, "2", used), 0);
    ASSERT_EQ(Imp_AssignField(r, 4, 0, 0, "3", used), 0);
    std::string a, b;
    ASSERT_EQ(Imp_Run(r, nullptr, 1, &a, &b), 0);
    const std::string log = LogText(r);
    EXPECT_NE(log.find("\r\n1\tQ1 [Rating] "), std::string::npos) << log;
    EXPECT_NE(log.find("\t1 mismatches (1st @ 2).  Reason(s): Too High\r\n"), std::string::npos)
        << log;
    // A table has no names record, so all three rows become forms: 4, 5 and 6 behind the three
    // that exist.
    EXPECT_NE(log.find("\t\t4\t5\t6\r\n"), std::string::npos) << log;

    ASSERT_EQ(FileImport(r), 0);
    ASSERT_EQ(Open(project), 1);
    ASSERT_EQ(Forms(), 6);
    EXPECT_EQ(Text(1, 0, 4), "2");
    // An answer that does not fit is left empty, but the rest of its record is kept, as the number
    // of form 5 shows.
    EXPECT_EQ(Text(1, 0, 5), "");
    EXPECT_EQ(Text(2, 0, 6), "third");
    EXPECT_EQ(Text(4, 0, 5), "-2.0");
    const PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_EQ(h->importCount, 1);
    // A null log becomes an empty text, so a missing log fails the check below instead of crashing
    // the test.
    const std::string saved = h->imports[0].log ? h->imports[0].log : "";
    EXPECT_NE(saved.find("Import added 3 new forms."), std::string::npos) << saved;
}

TEST_F(ImpPassTest, ATabFileIsImported) {
    // The comma inside the first field must stay text, as the tab is the separator here.
    IMPORT_RUN* r = Csv("w\tn\r\nfirst, with a comma\t7\r\nsecond\t\r\n", {2, 4}, "tab.txt", 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(FileImport(r), 0);
    ASSERT_EQ(Open(project), 1);
    ASSERT_EQ(Forms(), 2);
    EXPECT_EQ(Text(2, 0, 1), "first, with a comma");
    EXPECT_EQ(Text(4, 0, 1), "7.0");
    EXPECT_EQ(Text(4, 0, 2), "");
    EXPECT_EQ(Text(0, 3, 1).size(), 13u); // a new form gets a unique ID
}

TEST_F(ImpPassTest, AFailedSaveAddsNoForm) {
    AddForms(SampleForms());
    IMPORT_RUN* r = Csv("n\r\n5\r\n6\r\n", {4});
    ASSERT_NE(r, nullptr);
    std::string a, b;
    // The import has succeeded, but its forms still wait for a save.
    ASSERT_EQ(Imp_Run(r, nullptr, 0, &a, &b), 0);
    const Bytes before = Read(project);
    {
        pui::testing::Script s;
        // Answers the message about the failed save, which would otherwise have nobody to close
        // it.
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(Save(Path("missing/folder/p.zq5")), 0);
    }
    EXPECT_EQ(Read(project), before);
    // Reopening drops what was still waiting. The file on disk has its three forms and no history
    // entry.
    ASSERT_EQ(Open(project), 1);
    EXPECT_EQ(Forms(), 3);
    EXPECT_EQ(Proj_History(Proj_Get())->importCount, 0);
}

} // namespace

namespace {

// Unique IDs brought by the import: the forms' own, kept, replaced or new.
TEST_F(ImpKeyTest, UniqueIdRulesMarkNewAndKeptIds) {
    const std::string u1 = Text(0, 3, 1), u4 = Text(0, 3, 4);
    ASSERT_EQ(u1.size(), 13u);
    ASSERT_NE(u1, u4);
    // Form 4's own ID in capitals. Record 5 brings it back to form 4, and the log must not count
    // it as a different ID.
    std::string upper = u4;
    for (char& ch : upper)
        ch = char(std::toupper(uint8_t(ch)));
    const std::string other = Text(0, 3, 2);
    IMPORT_RUN* r = Csv("id,k,n\r\n" + other + ",gamma,40\r\n,alpha,10\r\n" + u1 + ",delta,5\r\n" +
                            upper + ",gamma,41\r\n",
                        {0, 2, 4}, "ids.csv");
    ASSERT_NE(r, nullptr);
    uint8_t used[8] = {};
    // The ID field is assigned by hand, because Csv reads a 0 in its list as no question and fills
    // part 0 only. The unique ID is question 0, part 3.
    ASSERT_EQ(Imp_AssignField(r, 0, 3, 0, "1", used), 0);
    // The last record of a key is used, unmatched keys become new forms, and existing answers are
    // replaced. The three values from bit 9 up are the rules for unique IDs.
    KeyOn(r, 2, 1 | (2u << 5) | kReplace | (2u << 9) | (2u << 11) | (1u << 13));
    std::string a, b;
    ASSERT_EQ(Imp_Run(r, nullptr, 1, &a, &b), 0) << a;
    // Record 2 brings form 2's ID to form 4, which keeps its own (the
    // duplicate record 5 of the same key takes the form); record 3 has no
    // ID; record 4's ID is form 1's, so the new form gets a new one.
    const std::string log = LogText(r);
    EXPECT_NE(log.find("\t\tNames\tDupKey\t1\xB9\t5\xB9\t4\r\n"), std::string::npos) << log;
    EXPECT_NE(
        log.find("    Form Unique ID Rule Exceptions:\r\n"
                 "        1 Missing or invalid imported Form IDs, creates new form ID (\xB9)\r\n"
                 "        1 Added Form IDs already used in database or during import, adds "
                 "with new form ID (\xB9)\r\n"
                 "        0 Import and open survey file were different IDs\r\n\r\n"),
        std::string::npos)
        << log;
    // The first run is freed and leaves the fixture's list, so the teardown does not come across
    // it again.
    Imp_FreeRun(&runs.back());
    runs.pop_back();

    // A form whose stored ID differs keeps it under rule 1.
    IMPORT_RUN* keep = Csv("id,k,n\r\n" + other + ",gamma,40\r\n", {0, 2, 4}, "keep.csv");
    ASSERT_NE(keep, nullptr);
    // The new run starts its assignments afresh, so the marks of the first run are cleared.
    std::memset(used, 0, sizeof used);
    ASSERT_EQ(Imp_AssignField(keep, 0, 3, 0, "1", used), 0);
    // Without the rules at bits 9 and 11. Here the one question is what happens to an ID that
    // differs from the stored one.
    KeyOn(keep, 2, 1 | (2u << 5) | kReplace | (1u << 13));
    // A file import this time, so its log has to be read from the history after the save.
    ASSERT_EQ(Imp_Run(keep, nullptr, 0, &a, &b), 0) << a;
    pui::testing::Script s;
    ASSERT_EQ(Save(project), 1);
    Imp_TakePending();
    const PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_EQ(h->importCount, 1);
    const std::string saved = h->imports[0].log ? h->imports[0].log : "";
    EXPECT_NE(saved.find("\t\tNames\t4\xB2\r\n"), std::string::npos) << saved;
    // The row brought form 2's ID along with the number 40. The number was taken, but form 4 still
    // has the ID it had at the start.
    EXPECT_EQ(Text(0, 3, 4), u4);
    EXPECT_EQ(Text(4, 0, 4), "40.0");
}

} // namespace
