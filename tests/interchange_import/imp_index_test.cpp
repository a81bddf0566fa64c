// Source indexing: delimited files (a header of another field count, the
// 2000-field limit, samples), web-form posts decoded against the project's
// questions, and another project matched question by question.
#include <string>

#include "import_fixture.h"
#include "interchange/ado_db.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "tests/interchange_pml/pml_fixture.h"
#include "questionnaire/qst_store.h"
#include "util/packedstr.h"

namespace {

class ImpIndexTest : public ImportRunTest {
protected:
    int ScaleOf(int q) { return Qst_Get(Qst_ProjectStore(), q)->scale; }
};

TEST_F(ImpIndexTest, DelimitedFiles) {
    int rc = 0;
    // The header names two fields, the records three: indexed again with
    // record 1 as a header.
    IMPORT_RUN* r = Opened(IMP_KIND_DELIMITED, "h.csv", "Age,Name\r\n1,2,3\r\n4,5,6\r\n", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(r->flags & IMP_RUN_REINDEXED);
    EXPECT_EQ(r->fieldCount, 3);
    EXPECT_EQ(r->recordCount, 3);
    EXPECT_EQ(Sample(r, 2), "Field 2: Name, 2, 5");
    const PACKEDSTR* names = r->fieldNames;
    EXPECT_STREQ(PACKEDSTR::GetStr(names, 1), "Name");
    // The automatic map has a spare entry past the fields and the run is the
    // answer source.
    EXPECT_EQ(r->automatic.fieldCount, 4);
    EXPECT_EQ(Ans_GetSourceMode(), 3);

    std::string wide;
    for (int i = 0; i < 2001; ++i)
        wide += i ? ",x" : "x";
    IMPORT_RUN* w = Opened(IMP_KIND_DELIMITED, "wide.csv", wide + "\r\n" + wide + "\r\n", &rc);
    EXPECT_EQ(rc, 3);
    EXPECT_TRUE(w->samples == nullptr);

    // A long value fills the sample: the label, the value cut with "..." and
    // nothing more.
    const std::string longValue(150, 'v');
    IMPORT_RUN* l = Opened(IMP_KIND_DELIMITED, "l.csv", "n\r\n" + longValue + "\r\nmore\r\n", &rc);
    EXPECT_EQ(rc, 0);
    const std::string s = Sample(l, 1);
    EXPECT_EQ(s.size(), 100u);
    EXPECT_EQ(s, "Field 1: n, " + std::string(85, 'v') + "...");

    IMPORT_RUN* e = Opened(IMP_KIND_DELIMITED, "empty.csv", "", &rc);
    EXPECT_EQ(rc, -1);
    (void)e;
}

TEST_F(ImpIndexTest, TheSampleLeavesOutAFirstRecordOfNames) {
    // Record 1 is data, names or skipped as the map's first-record setting
    // says; the sample of the file's answers follows it.
    int rc = 0;
    IMPORT_RUN* r = Opened(IMP_KIND_DELIMITED, "g.csv", "Gender,Age\r\nM,31\r\nF,40\r\n", &rc);
    ASSERT_EQ(rc, 0);
    const struct {
        uint32_t first;
        const char* sample;
    } cases[] = {{0, "Field 1: Gender, M, F"}, {1, "Field 1: M, F"}, {2, "Field 1: M, F"}};
    for (const auto& c : cases) {
        r->working.flags =
            (r->working.flags & ~uint32_t(IMP_MAP_FIRST_MASK)) | (c.first << IMP_MAP_FIRST_SHIFT);
        const char* s = Imp_FieldSample(r, 1);
        EXPECT_STREQ(s ? s : "", c.sample) << c.first;
    }
    EXPECT_EQ(Imp_FieldSample(r, 3), nullptr);
}

TEST_F(ImpIndexTest, WebFormFieldsAreDecodedAgainstTheQuestions) {
    const std::string boxes = std::to_string(ScaleOf(3));
    const std::string rating = std::to_string(ScaleOf(1));
    const std::string wrong = std::to_string(ScaleOf(1) + 1);
    const std::string line = "Q1S" + wrong + "R=3&Q3S" + boxes + "M2=on&Q3S" + boxes +
                             "M254=on&Q3S" + boxes + "MO=red&Q4S" + std::to_string(ScaleOf(4)) +
                             "N=12&FID=ab12&FSRC=web&Bogus=1\r\n";
    int rc = 0;
    IMPORT_RUN* r = Opened(IMP_KIND_WEBFORM, "posts.txt", line + line, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(r->recordCount, 2);
    EXPECT_EQ(r->sameQsts, 0); // question 1's field names another scale
    EXPECT_TRUE(r->flags & IMP_RUN_WEB_BAD_NAME);
    const PACKEDSTR* names = r->fieldNames;
    auto fieldOf = [&](const std::string& name) {
        return PACKEDSTR::FindUnsorted(names, name.c_str(), 0) + 1;
    };
    const IMPORT_MAP& m = r->automatic;
    auto at = [&](const std::string& name) { return m.fields[fieldOf(name) - 1]; };
    EXPECT_EQ(at("Q1S" + wrong + "R").flags, 0);
    EXPECT_EQ(at("Q3S" + boxes + "M2").question, 3);
    EXPECT_EQ(ExpFld_Box(at("Q3S" + boxes + "M2")), 2);
    EXPECT_EQ(ExpFld_Box(at("Q3S" + boxes + "M254")), 254);
    EXPECT_EQ(ExpFld_Part(at("Q3S" + boxes + "MO")), 1);
    EXPECT_EQ(at("Q4S" + std::to_string(ScaleOf(4)) + "N").question, 4);
    EXPECT_EQ(at("FID").question, 0);
    EXPECT_EQ(ExpFld_Part(at("FID")), 3);
    EXPECT_EQ(ExpFld_Part(at("FSRC")), 1);
    EXPECT_EQ(Sample(r, fieldOf("Q3S" + boxes + "M254")),
              "Field " + std::to_string(fieldOf("Q3S" + boxes + "M254")) + " [Q3S" + boxes +
                  "M254 Multi-checkbox Other box]: on, on");
    EXPECT_EQ(Sample(r, fieldOf("Bogus")),
              "Field " + std::to_string(fieldOf("Bogus")) + " [Bogus?]: 1, 1");
    (void)rating;
}

TEST_F(ImpIndexTest, WebFormFieldsPastTheSampleSlotsGetNoSample) {
    std::string line;
    for (int q = 1; q <= 2100; ++q)
        line += (q > 1 ? "&Q" : "Q") + std::to_string(q) + "S1W=v";
    int rc = 0;
    IMPORT_RUN* r = Opened(IMP_KIND_WEBFORM, "wide.txt", line + "\r\n", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(r->fieldCount, 2100);
    EXPECT_EQ(r->automatic.fieldCount, 2101);
    const PACKEDSTR* samples = r->samples;
    EXPECT_EQ(PACKEDSTR::Count(samples), 2000);
    EXPECT_EQ(r->sameQsts, 0); // questions past the project's
}

TEST_F(ImpIndexTest, AnotherProjectIsMatchedByUniqueIdThenReportLabel) {
    QST_STORE* s = Qst_ProjectStore();
    Qst_SetRptLabel(Qst_Get(s, 1), "Age", 0);
    AddForms(SampleForms());
    const std::string other = Path("other.zq5");
    {
        pui::testing::Script s;
        ASSERT_EQ(Save(other), 1);
        ASSERT_EQ(Save(project), 1); // the open project is the first file again
    }
    // Question 1 gets a new unique ID, so the source's question 1 is found
    // by its report label, which two questions of the project share.
    QST_RCD* q1 = Qst_Get(s, 1);
    q1->uid[0] = q1->uid[0] == 'A' ? 'B' : 'A';
    Qst_SetRptLabel(Qst_Get(s, 4), "age", 0);
    IMPORT_RUN* r = NewRun(IMP_KIND_PROJECT, other);
    ASSERT_EQ(Imp_OpenSource(r, nullptr, 0), 0);
    EXPECT_EQ(r->recordCount, 3);
    EXPECT_EQ(r->fieldCount, 11);
    const IMPORT_MAP& m = r->automatic;
    EXPECT_EQ(m.fields[0].flags, 0);
    for (int l = 2; l <= 6; ++l) {
        EXPECT_EQ(m.fields[l - 1].question, l) << l;
        EXPECT_TRUE(m.fields[l - 1].flags & IMP_FLD_ASSIGNED) << l;
    }
    EXPECT_EQ(r->sameQsts, 0);
    EXPECT_EQ(m.fields[10].question, -1); // the form-number field
    EXPECT_EQ(ExpFld_Part(m.fields[9]), 3);
    EXPECT_EQ(Sample(r, 2).rfind("Q2 [", 0), 0u) << Sample(r, 2);

    // The open project's own file is refused.
    IMPORT_RUN* own = NewRun(IMP_KIND_PROJECT, project);
    EXPECT_EQ(Imp_OpenSource(own, nullptr, 0), 15);
}

TEST_F(ImpIndexTest, ATypewellFileBringsItsOwnQuestionnaire) {
    AddForms(SampleForms());
    const std::string out = Path("out.sde");
    ASSERT_EQ(Run(NewJob(EXP_KIND_SDF, out, "Survey Data Entry")), 0);
    IMPORT_RUN* r = NewRun(IMP_KIND_TYPEWELL, out);
    ASSERT_EQ(Imp_OpenSource(r, nullptr, 1), 0);
    EXPECT_EQ(r->recordCount, 3);
    EXPECT_EQ(r->fieldCount, 11);
    EXPECT_EQ(r->sameQsts, 1);
    EXPECT_EQ(r->sameLayout, 1);
    EXPECT_TRUE(r->docsWithForms[0] & 2); // the forms were entered in document 1
    for (int l = 1; l <= 6; ++l)
        EXPECT_EQ(r->automatic.fields[l - 1].question, l) << l;
    EXPECT_TRUE(r->samples == nullptr); // none asked for
    // Nothing is stamped for a source with its own questionnaire.
    EXPECT_EQ(r->shortName[0], 0);
}

class ImpTaggedTest : public PmlTestOf<ImportRunTest> {};

TEST_F(ImpTaggedTest, APollmarkFileBringsItsOwnQuestionnaire) {
    AddForms(SampleForms());
    const std::string out = Path("out.pm3");
    EXP_JOB* job = NewJob(EXP_KIND_PML, out, "Pollmark");
    ASSERT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
    ASSERT_EQ(Run(job), 0);
    IMPORT_RUN* r = NewRun(IMP_KIND_POLLMARK, out);
    ASSERT_EQ(Imp_OpenSource(r, nullptr, 0), 0);
    EXPECT_EQ(r->recordCount, 3);
    EXPECT_EQ(r->fieldCount, 11);
    for (int l = 1; l <= 6; ++l)
        EXPECT_EQ(r->automatic.fields[l - 1].question, l) << l;
    EXPECT_EQ(Sample(r, 1).rfind("Q1 [", 0), 0u) << Sample(r, 1);
}

TEST_F(ImpIndexTest, ADatabaseFileOpenedByTheSheetIsIndexed) {
    const std::string file = WriteSource("answers.db", "");
    {
        pdb::Connection c;
        ASSERT_TRUE(c.Open("Provider='QSQLITE';Data Source='" + file + "'", "")) << c.Error();
        ASSERT_TRUE(c.Exec("CREATE TABLE t (age INTEGER, name VARCHAR(20))", {})) << c.Error();
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (31, 'Ann')", {})) << c.Error();
    }
    IMPORT_RUN* r = OpenedTable(file);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fieldCount, 2);
    EXPECT_EQ(Sample(r, 1), "1 [age=integer]: 31");
    // The file's name and the table, within the twelve characters.
    EXPECT_STREQ(r->shortName, "answers.db:t");
}

} // namespace
