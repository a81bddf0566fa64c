// The export job: flag words by kind, the SQL refusal without matchups, the
// delimited text records and names record with their options, the log, test
// runs, failed writes and the Typewell data file read back.

#include <cstring>
#include <string>

#include "answers/formsel.h"
#include "answers/sdf.h"
#include "interchange/ado_db.h"
#include "platform/db/db.h"
#include "export_fixture.h"
#include "util/progress.h"
#include "platform/base/codec.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tests/support/file_size_limit.h"

namespace {

// Runs export jobs over the sample forms and checks what a run leaves behind: the target file, the
// job's log and the project history. A test gets a job from NewJob or CsvJob, fills its working
// map with ListFields, changes flags or limits there and calls Run. Runs that fail, are cancelled
// or are only tests must leave an older target and the history as they were. Further tests call
// the steps for matchup cells, database values and single records directly, without a full run.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Adds to the export fixture the helpers that fill a job's working map and pick lines out of its
// log.
class ExpJobTest : public ExportTest {
protected:
    // The working map lists these fields (question, part).
    void ListFields(EXP_JOB* job, std::initializer_list<std::pair<int, int>> fields) {
        EXP_MAP& m = job->working;
        void* h = nullptr;
        // An entry is a 16-bit question number and a 16-bit flag word, 4 bytes together, so the
        // eight fields of CsvJob take 32.
        mu.ShoAlloc(&h, int32_t(4 * fields.size()));
        m.flds = static_cast<EXP_FLD*>(h);
        m.fldCount = int16_t(fields.size());
        // The part goes into the low bits of the flag word beside EXP_FLD_IN_USE. An entry without
        // that bit is not counted as a field.
        int i = 0;
        for (auto& f : fields)
            m.flds[i++] = {int16_t(f.first), uint16_t(EXP_FLD_IN_USE | f.second)};
    }
    // A comma-delimited job over form number, the six answers and the Other
    // text, with the names record in the question-number style.
    EXP_JOB* CsvJob(const std::string& target) {
        EXP_JOB* job = NewJob(EXP_KIND_TEXT, target, "Comma-Separated ASCII");
        // Question -1 stands for the form number, and part 1 of question 3 is its Other text.
        ListFields(job, {{-1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}});
        job->working.flags |= EXP_MAP_NAMES_RECORD;
        job->working.nameSet = -1;
        return job;
    }
    // Gives the log line from start up to its line end, or an empty string when start is absent.
    // The text is searched for anywhere in the log, so it must occur first at the line wanted:
    // "2\t" would also match inside "12\t".
    std::string LogLine(const EXP_JOB* job, const std::string& start) {
        const std::string log = Log(job);
        const size_t at = log.find(start);
        if (at == std::string::npos) return "";
        return log.substr(at, log.find("\r\n", at) - at);
    }
};

TEST_F(ExpJobTest, FlagWordsFollowTheKind) {
    // The low bits of the flag word repeat the kind number, and the bits above them say what that
    // kind can do. Kind 2 is missing here because ExpJob_New refuses it, as checked below.
    const struct {
        int kind;
        uint32_t flags;
    } cases[] = {
        {1, 1 | EXP_JOB_TEXT | EXP_JOB_TEXT_OPTIONS | EXP_JOB_SPECIAL_FIELDS},
        {3, 3 | EXP_JOB_SDF},
        {4, 4 | EXP_JOB_PML},
        {5, 5 | EXP_JOB_SQL | EXP_JOB_SPECIAL_FIELDS},
        {6, 6 | EXP_JOB_MDB | EXP_JOB_SPECIAL_FIELDS},
    };
    for (const auto& c : cases) {
        EXP_JOB* job = NewJob(c.kind, "", "");
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->flags, c.flags) << "kind " << c.kind;
        EXPECT_EQ(ExpMap_Kind(&job->working), c.kind);
        EXPECT_EQ(ExpMap_Kind(&job->fresh), c.kind);
        // Only a text job starts with blanks for empty answers; tests that compare bare commas
        // have to clear this flag.
        EXPECT_EQ((job->fresh.flags & EXP_MAP_BLANK_EMPTY) != 0, c.kind == 1);
        EXPECT_EQ(job->fresh.keyRules, kExpKeyRulesDefault);
    }
    // The refusal leaves the pointer null and puts 0xD005 on the error stack.
    EXP_JOB* none = nullptr;
    ExpJob_New(&none, 2, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();
}

TEST_F(ExpJobTest, AnSqlJobWithoutMatchupsEndsBeforeItsLog) {
    AddForms(SampleForms());
    EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL Database");
    ListFields(job, {{1, 0}});
    // The list still has a length of one, but with the in-use bit gone it offers no matchup, so
    // the run ends with -1.
    job->working.flds[0].flags = 0; // an entry not in use
    EXPECT_EQ(Run(job), -1);
    EXPECT_EQ(Log(job), "");
    EXPECT_STREQ(ExpJob_SqlErrorText(-1),
                 "there are no field-to-question matchups for transfering answers.");
    // The kinds another module writes are refused before the log until
    // their writers are installed.
    EXP_JOB* pml = NewJob(EXP_KIND_PML, Path("out.pm3"), "Pollmark 3 File");
    EXPECT_EQ(Run(pml), 0xD011);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();
    EXPECT_EQ(Log(pml), "");
    EXPECT_FALSE(pbase::FileExists(Path("out.pm3")));
}

TEST_F(ExpJobTest, CommaDelimitedRecordsWithTheNamesRecordAndBlanks) {
    AddForms(SampleForms());
    const std::string out = Path("out.csv");
    EXP_JOB* job = CsvJob(out);
    // With this flag the log's field table gains its NAME column; without it the heading is just
    // FIELD and CONTENTS.
    job->flags |= EXP_JOB_NAMES;
    ASSERT_EQ(Run(job), 0);
    // Quotes inside an answer are doubled, and an answer with a quote, comma or line break is
    // enclosed in quotes. With blanks on, an empty answer is written as one space and each record
    // closes with one more comma and space. Form 2 shows both: after its text come five blanks for
    // Q03 to Q06, the Other text included, and then the closing one.
    EXPECT_EQ(ReadText(out), "FNUM,Q01,Q02,Q03,Q03O,Q04,Q05,Q06, \r\n"
                             "1,4,\"say \"\"hi\"\", ok\",1; 3; ot,blue,12.5,3/4/2026,2, \r\n"
                             "2,na,\"line one\r\nline two\", , , , , , \r\n"
                             "3,1,abcdefgh caf\xE9,2, ,-3.0, ,1, \r\n");
    const std::string log = Log(job);
    EXPECT_EQ(log.rfind("Log of Comma-Separated ASCII Export\r\n    of file " + out, 0), 0u) << log;
    EXPECT_NE(log.find("\r\n        written at "), std::string::npos);
    EXPECT_NE(log.find("All Forms to be exported\r\n\r\nExport option settings:\r\n\r\n"
                       "    Answer widths unlimited.\r\n    Record one has field names.\r\n"),
              std::string::npos);
    // The space after [Rating] is where the question's label would follow; these questions have
    // none.
    EXPECT_NE(log.find("\r\nFIELD\tNAME\tCONTENTS\r\n\r\n1\tFNUM\tForm Number\r\n"
                       "2\tQ01\tQ1: [Rating] \r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("5\tQ03O\tQ3: [Other blank text]\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(log, "\r\nOutput 3 records.\r\n"));

    // The history keeps the target, its write time and a copy of the log.
    ASSERT_EQ(HistoryCount(), 1);
    const PROJ_HIST_ENTRY& e = Proj_History(Proj_Get())->dataExps[0];
    EXPECT_STREQ(e.text, out.c_str());
    EXPECT_STREQ(e.log, log.c_str());
    uint64_t t = 0;
    ASSERT_TRUE(pbase::GetWriteTime(out, t));
    const uint64_t written = e.opTime;
    const uint32_t flags = e.flags;
    EXPECT_EQ(written, t);
    // The low four bits of the history flags hold the job's kind, 1 for text.
    EXPECT_EQ(flags & 0xF, 1u);
}

TEST_F(ExpJobTest, OptionsChangeQuotingLengthsDelimitersAndBoxes) {
    AddForms(SampleForms());
    QST_STORE* s = Qst_ProjectStore();
    // The second label contains a comma on purpose: it needs no quotes in the tab-delimited names
    // record, where a comma separates nothing.
    Qst_SetRptLabel(Qst_Get(s, 1), "Rate", 0);
    Qst_SetRptLabel(Qst_Get(s, 2), "Likes, dislikes", 0);
    struct Case {
        const char* what;
        // Bits in set are added to the job's flags and bits in clear are taken away last, so clear
        // wins. The names record is on unless a case clears it.
        uint32_t set, clear;
        int limit, nameSet;
        std::initializer_list<std::pair<int, int>> fields;
        std::string expected;
    };
    // With quote-all, numbers, box lists and "na" stay bare; an empty text or date becomes "" and
    // an empty number or box list becomes nothing. The limit cuts before quoting: the first five
    // characters of the first written answer end in a quote, which is then doubled and enclosed.
    // Split boxes give question 3 four cells, three boxes and Other, so 1; 3; ot becomes 1,0,1,1
    // and an unanswered form gives four empty cells.
    const Case cases[] = {
        {"quote-all quotes texts only",
         EXP_MAP_QUOTE_ALL,
         EXP_MAP_BLANK_EMPTY,
         0,
         -1,
         {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}},
         "\"Q01\",\"Q02\",\"Q03\",\"Q03O\",\"Q04\",\"Q05\"\r\n"
         "4,\"say \"\"hi\"\", ok\",1; 3; ot,\"blue\",12.5,\"3/4/2026\"\r\n"
         "na,\"line one\r\nline two\",,\"\",,\"\"\r\n"
         "1,\"abcdefgh caf\xE9\",2,\"\",-3.0,\"\"\r\n"},
        {"labels are quoted with quote-all",
         EXP_MAP_QUOTE_ALL | EXP_MAP_LABELS,
         EXP_MAP_BLANK_EMPTY | EXP_MAP_NAMES_RECORD,
         0,
         -1,
         {{3, 0}, {6, 0}},
         "\"; ; Other\",\"\"\r\n\"\",\"\"\r\n\"\",\"\"\r\n"},
        {"a length limit of 5",
         0,
         EXP_MAP_BLANK_EMPTY | EXP_MAP_NAMES_RECORD,
         5,
         -1,
         {{1, 0}, {2, 0}},
         "4,\"say \"\"\"\r\nna,line \r\n1,abcde\r\n"},
        {"tab-delimited names",
         EXP_MAP_TAB,
         EXP_MAP_BLANK_EMPTY,
         0,
         -5,
         {{1, 0}, {2, 0}},
         "Rate\tLikes, dislikes\r\n4\t\"say \"\"hi\"\", ok\"\r\n"
         "na\t\"line one\r\nline two\"\r\n1\tabcdefgh caf\xE9\r\n"},
        {"split boxes",
         EXP_MAP_SPLIT_BOXES,
         EXP_MAP_BLANK_EMPTY | EXP_MAP_NAMES_RECORD,
         0,
         -1,
         {{3, 0}},
         "1,0,1,1\r\n,,,\r\n0,1,0,0\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = Path("opt" + std::to_string(++n) + ".txt");
        EXP_JOB* job = NewJob(EXP_KIND_TEXT, out, "Comma-Separated ASCII");
        ListFields(job, c.fields);
        // The clear mask is applied after both additions; this is how a case can drop the names
        // record that the line adds for all of them.
        job->working.flags = (job->working.flags | EXP_MAP_NAMES_RECORD | c.set) & ~c.clear;
        job->working.ansLimit = int16_t(c.limit);
        job->working.nameSet = int16_t(c.nameSet);
        ASSERT_EQ(Run(job), 0);
        const std::string text = ReadText(out);
        EXPECT_EQ(text, c.expected);
        if (c.limit) {
            // All three written answers are longer than 5 characters, so the log counts 3 cut. The
            // rating is within the limit and gets no such note.
            EXPECT_EQ(LogLine(job, "2\t"), "2\tQ2: [Written] [3 Truncated] Likes, dislikes");
            EXPECT_EQ(LogLine(job, "1\t"), "1\tQ1: [Rating] Rate");
        }
        if (c.set & EXP_MAP_SPLIT_BOXES) {
            EXPECT_EQ(LogLine(job, "1\t"), "1\tQ3: [Checkbox-M1] ");
            // The Other box follows the three ordinary boxes as the fourth cell, M4.
            EXPECT_EQ(LogLine(job, "4\t"), "4\tQ3: [Checkbox-M4] ");
        }
    }
}

TEST_F(ExpJobTest, ARecordLongerThanTheBufferIsWrittenWhole) {
    // Twelve written answers of 9,000 characters make a record of 108,000.
    std::vector<int> qs = {2};
    // Adds eleven questions on the scale of question 2, which with question 2 itself makes twelve.
    for (int i = 0; i < 11; ++i) {
        qs.push_back(AddQst(Qst_Get(Qst_ProjectStore(), 2)->scale));
        Qst_Get(Qst_ProjectStore(), qs.back())->options |= QST_OPT_MULTILINE;
    }
    FormTexts form;
    std::string all;
    for (size_t i = 0; i < qs.size(); ++i) {
        // Each answer repeats a letter of its own, a to l, so a piece lost, doubled or out of
        // place shows in the comparison.
        form.push_back({qs[i], 0, std::string(9000, char('a' + i))});
        all += (i ? "," : "") + form.back().text;
    }
    // A short second form follows the long one to show that nothing of the long record is carried
    // over: it must be "short" and eleven commas for the other fields.
    AddFormTexts({form, {{2, 0, "short"}}});
    const std::string out = Path("long.csv");
    EXP_JOB* job = NewJob(EXP_KIND_TEXT, out, "Comma-Separated ASCII");
    EXP_MAP& m = job->working;
    void* h = nullptr;
    // The list is built by hand because ListFields takes a fixed list written in the call, while
    // these question numbers are known only at run time.
    mu.ShoAlloc(&h, int32_t(4 * qs.size()));
    m.flds = static_cast<EXP_FLD*>(h);
    m.fldCount = int16_t(qs.size());
    for (size_t i = 0; i < qs.size(); ++i)
        m.flds[i] = {int16_t(qs[i]), EXP_FLD_IN_USE};
    m.flags &= ~EXP_MAP_BLANK_EMPTY;
    ASSERT_EQ(Run(job), 0);
    EXPECT_EQ(ReadText(out), all + "\r\nshort,,,,,,,,,,,\r\n");
}

TEST_F(ExpJobTest, TheFileHoldsTheRecordsEachFormMakesAlone) {
    // The file is written from one walk of the fields; a record made on its
    // own walks them itself.
    AddForms(SampleForms());
    const std::string out = Path("walk.csv");
    EXP_JOB* job = CsvJob(out);
    // Split boxes make one question fill several cells. The names record and the blanks are turned
    // off, so the file holds just the three form records.
    job->working.flags =
        (job->working.flags | EXP_MAP_SPLIT_BOXES) & ~(EXP_MAP_NAMES_RECORD | EXP_MAP_BLANK_EMPTY);
    ASSERT_EQ(Run(job), 0);
    std::string alone;
    for (int n = 1; n <= 3; ++n) {
        // The record is left in job->record with its length in recordLen and without a line end,
        // so CRLF is added here before comparing with the file.
        ASSERT_EQ(ExpJob_WriteTextRecord(job, n, n == 1, 1), 0);
        alone += std::string(job->record, size_t(job->recordLen)) + "\r\n";
    }
    EXPECT_EQ(ReadText(out), alone);
}

TEST_F(ExpJobTest, ATestRunWritesNothingAndKeepsNoHistory) {
    AddForms(SampleForms());
    const std::string out = Path("out.csv");
    Write(out, {'o', 'l', 'd'});
    EXP_JOB* job = CsvJob(out);
    // The limit gives the test run something to count: three written answers are cut although no
    // file is written.
    job->working.ansLimit = 5;
    ASSERT_EQ(Run(job, 1), 0);
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(HistoryCount(), 0);
    const std::string log = Log(job);
    EXPECT_EQ(
        log.rfind("Test log of Comma-Separated ASCII Export\r\n    would be to file " + out, 0),
        0u);
    // The log of a test run has no write time, since no target was written.
    EXPECT_EQ(log.find("written at"), std::string::npos);
    // The truncations are counted as in a real run.
    EXPECT_EQ(LogLine(job, "3\t"), "3\tQ2: [Written] [3 Truncated] ");
    // The exact list is compared, so a temporary file left by the run would show as an extra name.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Tmp0.sde", "out.csv", "poll.zq5"}));
}

TEST_F(ExpJobTest, AWriteThatFailsKeepsTheOldFileAndLeavesNoTrace) {
    AddForms(SampleForms());
    const std::string out = Path("out.csv");
    Write(out, {'o', 'l', 'd'});

    // No folder to write in.
    EXP_JOB* nowhere = CsvJob(Path("gone/out.csv"));
    // The folder "gone" does not exist, so the target cannot be made and the run returns 1. The
    // closing "Output" line must be missing, as it would claim records that were not written.
    EXPECT_EQ(Run(nowhere), 1);
    EXPECT_EQ(Log(nowhere).find("Output"), std::string::npos);

    // The device fills up half way (a file size limit stands in for it).
    EXP_JOB* job = CsvJob(out);
    // Replaces the field list with form number and written answer. The names record then takes 12
    // bytes and the first form's record 22, so a limit of 40 is crossed within the 26 bytes of the
    // second form.
    ListFields(job, {{-1, 0}, {2, 0}});
    job->working.flags |= EXP_MAP_SPLIT_BOXES;
    std::string big(9000, 'x');
    (void)big;
    int rc = 0;
    {
        // The limit lasts only for this block. It has to end before the checks, so that nothing
        // done after the run is cut short by it.
        FILE_SIZE_LIMIT full(40);
        ASSERT_TRUE(full.Set());
        rc = Run(job);
    }
    EXPECT_NE(rc, 0);
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(Log(job).find("Output"), std::string::npos);
    // The field table is in the log even though the run failed; only the closing count is left
    // out.
    EXPECT_NE(Log(job).find("FIELD\tCONTENTS"), std::string::npos);
    EXPECT_EQ(HistoryCount(), 0);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Tmp0.sde", "out.csv", "poll.zq5"}));
}

// Cancel in the progress window stops the run after its first form: the old
// target stays byte for byte, no temporary file and no history entry stay.
TEST_F(ExpJobTest, ACancelledExportLeavesTheOldFile) {
    AddForms(SampleForms());
    const std::string out = Path("out.csv");
    Write(out, {'o', 'l', 'd'});
    EXP_JOB* job = CsvJob(out);
    {
        // The object is in force only within this block, so the checks that follow run without it.
        CancelAfterFirstForm user;
        EXPECT_EQ(Run(job), FP_RESULT_CANCELLED);
    }
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(Log(job).find("Output"), std::string::npos);
    EXPECT_EQ(HistoryCount(), 0);
    // A cancel is the user's choice and not a fault, so the error stack stays empty.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Tmp0.sde", "out.csv", "poll.zq5"}));
}

TEST_F(ExpJobTest, ATypewellFileHoldsTheFormsAndTheirAnswers) {
    AddForms(SampleForms());
    const std::string out = Path("out.sde");
    EXP_JOB* job = NewJob(EXP_KIND_SDF, out, "Survey Data Entry");
    ASSERT_EQ(Run(job), 0);
    const std::string log = Log(job);
    // This kind writes whole forms and has no field list or text options, so the log leaves out
    // both sections and counts forms instead of records.
    EXPECT_EQ(log.find("Export option settings"), std::string::npos);
    EXPECT_EQ(log.find("FIELD"), std::string::npos);
    EXPECT_TRUE(EndsWith(log, "\r\nOutput 3 forms.\r\n"));
    EXPECT_EQ(HistoryCount(), 1);

    SURVEY_DATA_FILE* file = nullptr;
    QST_STORE* qst = nullptr;
    DOC_LIST* docs = nullptr;
    int damaged = 0;
    // Opens the export on its own and hands back three things the test must release: the file, its
    // question store and its document list.
    ASSERT_EQ(Ans_SdfOpen(nullptr, out.c_str(), 1, &file, &damaged, &qst, &docs), 0);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(file->formCount, 3);
    const std::vector<FormAnswers> forms = SampleForms();
    for (int n = 1; n <= 3; ++n) {
        uint8_t v[kAnsValueSize] = {};
        ASSERT_EQ(Ans_SdfReadField(file, 2, 0, n, v), 0);
        const char* t = nullptr;
        // For a written answer the value bytes begin with a pointer to the text. Copying it out
        // avoids reading the byte array through a pointer of another type.
        std::memcpy(&t, v, sizeof t);
        EXPECT_STREQ(t, forms[size_t(n - 1)].written);
        // The rating and the boxes hold the project's values.
        for (int q : {1, 3}) {
            // The same answer is read from the export and from the project. The return codes must
            // agree, which covers unanswered questions too, and so must the first two bytes of the
            // value.
            uint8_t have[kAnsValueSize] = {}, want[kAnsValueSize] = {};
            const int got = Ans_SdfReadField(file, q, 0, n, have);
            EXPECT_EQ(got, Ans_GetRawAns(q, 0, n, want, nullptr, 0)) << q << "/" << n;
            EXPECT_EQ(std::memcmp(have, want, 2), 0) << q << "/" << n;
        }
    }
    Ans_SdfClose(&file, 0);
    // The scale list hangs on the question store but is freed by a call of its own, so its pointer
    // is taken before the store goes.
    SCALE_LIST* scales = qst->scales;
    Qst_FreeStore(&qst);
    Scale_FreeList(&scales);
    Proj_FreeDocList(&docs);
}

TEST_F(ExpJobTest, AProjectWithoutFormsExportsDefinitionsOrNothing) {
    const std::string sde = Path("none.sde"), csv = Path("none.csv");
    // With no forms this kind still writes its file, while the text job below shows a message and
    // makes none. Both runs return 0.
    EXP_JOB* typewell = NewJob(EXP_KIND_SDF, sde, "Survey Data Entry");
    ASSERT_EQ(Run(typewell), 0);
    EXPECT_TRUE(pbase::FileExists(sde));
    EXPECT_TRUE(EndsWith(Log(typewell), "\r\nOutput 0 forms.\r\n"));

    EXP_JOB* text = CsvJob(csv);
    pui::testing::Script s;
    // Queues the OK that answers the message box; the box's text and caption are then read back
    // from the script.
    s.MsgBox(pui::kIdOk);
    const char* context = nullptr;
    const char* name = nullptr;
    ASSERT_EQ(ExpJob_Run(text, nullptr, 0, &context, &name), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].text, "There were no forms to be exported.");
    EXPECT_EQ(s.Shown()[0].caption, "Export");
    EXPECT_FALSE(pbase::FileExists(csv));
    EXPECT_TRUE(EndsWith(Log(text), "\r\nOutput 0 records.\r\n"));
}

} // namespace

namespace {

TEST_F(ExpJobTest, MatchupCellsAreCheckedAndStored) {
    EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL Database");
    // The cell " 12 " is trimmed and lies within these 15 fields, while 16 is past them and gives
    // -4. Zero and "12x" are not field numbers and give -1. An empty cell and AUTO are accepted
    // with field 0.
    job->targetFieldCount = 15;
    const struct {
        int question;
        const char* cell;
        int result, field;
    } cases[] = {
        {1, " 12 ", 0, 12}, {1, "16", -4, 0}, {1, "0", -1, 0}, {1, "12x", -1, 0},
        {1, "AUTO", 0, 0},  {1, "", 0, 0},    {1, "S", -3, 0}, {3, "s", -4, 0},
        {0, "S", -4, 0},    {1, "r", -4, 0},  {99, "3", 0, 0},
    };
    for (const auto& c : cases) {
        // The -9 start values show that the call sets all three outputs, also when it refuses the
        // cell.
        int field = -9, a = -9, b = -9;
        EXPECT_EQ(ExpJob_CheckMatchupCell(job, c.question, c.cell, &field, &a, &b), c.result)
            << c.question << " '" << c.cell << "'";
        EXPECT_EQ(field, c.field) << c.cell;
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
    }
    EXP_JOB* text = NewJob(EXP_KIND_TEXT, "", "");
    int field = 0;
    EXPECT_EQ(ExpJob_CheckMatchupCell(text, 1, "R", &field, nullptr, nullptr), -1);
    EXPECT_EQ(
        ExpJob_CheckMatchupCell(text, 1, std::string(80, '1').c_str(), &field, nullptr, nullptr),
        0);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();

    // Storing: a number used twice is reported and still stored.
    ListFields(job, {{0, 0}, {0, 0}, {0, 0}});
    job->working.flds[1].flags |= 0x1000; // kept bits
    job->targetFieldCount = 3;
    // Carries the field numbers already taken from one call to the next; this is how the second
    // "2" is noticed and reported as -2.
    uint8_t used[1] = {};
    EXPECT_EQ(ExpJob_SetFldFromCell(job, 4, 0, 0, used, "2"), 0);
    EXPECT_EQ(ExpJob_SetFldFromCell(job, 6, 1, 0, used, "2"), -2);
    // Cell "2" addresses the second entry, index 1. Question 6 has replaced question 4 there, the
    // third argument 1 is stored in the low bits, and the 0x1000 bit set earlier is kept.
    const EXP_FLD e = job->working.flds[1];
    EXPECT_EQ(e.question, 6);
    EXPECT_EQ(e.flags, EXP_FLD_IN_USE | 0x1000 | 1);
    // Only three target fields exist, so 4 is refused. The empty cell that follows is accepted but
    // stores nothing, and the third entry stays at question 0.
    EXPECT_EQ(ExpJob_SetFldFromCell(job, 5, 0, 0, used, "4"), -1);
    EXPECT_EQ(ExpJob_SetFldFromCell(job, 5, 0, 0, used, ""), 0);
    EXPECT_EQ(job->working.flds[2].question, 0);
}

TEST_F(ExpJobTest, DatabaseValuesGoIntoTheStatement) {
    AddForms(SampleForms());
    EXP_JOB* job = NewJob(EXP_KIND_MDB, "", "Access .mdb Database");
    EXP_MAP& m = job->working;
    m.flags |= EXP_MAP_SPLIT_BOXES;
    m.ansLimit = 5;
    ASSERT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
    ASSERT_TRUE(job->db != nullptr);
    const std::string path = Path("values.db");
    ASSERT_EQ(Ado_CreateMdb(job->db, path.c_str()), 0) << job->db->message;
    // Eight columns for five questions: question 3 needs four of them, B1 to B3 and Other, because
    // boxes are split.
    const struct {
        const char* name;
        int type, size;
    } fields[] = {{"Form", pdb::kAdInteger, 0},      {"Rating", pdb::kAdInteger, 0},
                  {"Said", pdb::kAdLongVarWChar, 0}, {"B1", pdb::kAdBoolean, 0},
                  {"B2", pdb::kAdBoolean, 0},        {"B3", pdb::kAdBoolean, 0},
                  {"Other", pdb::kAdBoolean, 0},     {"Number", pdb::kAdSingle, 0}};
    for (const auto& f : fields)
        ASSERT_EQ(Ado_AppendField(job->db, f.name, 0, f.type, f.size), 0);
    ASSERT_EQ(Ado_AppendTable(job->db, "Exported"), 0) << job->db->message;
    ExpJob_LogHeader(job, 0);
    for (int form : {1, 2}) {
        ASSERT_EQ(Ado_BeginRecord(job->db), 0);
        int f = 1;
        // f is the column being filled. ExpJob_PutDbValue moves it on within a question that fills
        // several columns, and the loop adds one for the next: question 3 starts at 4 and leaves
        // it at 7, question 4 uses 8, and the end value is 9.
        for (int q : {-1, 1, 2, 3, 4}) {
            ASSERT_EQ(ExpJob_PutDbValue(job, form, 0, q, 0, &f, 1, f), 0)
                << "form " << form << " question " << q << ": " << job->db->message;
            ++f;
        }
        EXPECT_EQ(f, 9);
        ASSERT_EQ(Ado_InsertRecord(job->db, "Exported", form), 0) << job->db->message;
    }
    // Both forms' written answers were cut.
    EXPECT_EQ(job->truncations[2], 2);
    // Question 3 is spread over four columns here, so it cannot serve as a single key value and is
    // refused with MVERR_RANGE.
    int key = 4;
    EXPECT_EQ(ExpJob_PutDbValue(job, 1, 0, 3, 0, &key, 0, -1), MVERR_RANGE);
    ClearErrors();
    // The handle that wrote the file is freed and a new one opened for reading. job->db must be
    // given the new handle before the job is used again, as the old pointer is no longer valid.
    ADO_DB* db = job->db;
    Ado_FreeDb(&db);
    ASSERT_EQ(Ado_NewDb(&db), 0);
    job->db = db;
    ASSERT_EQ(Ado_OpenMdb(job->db, path.c_str()), 0) << job->db->message;
    ASSERT_EQ(Ado_OpenTable(job->db, 0, nullptr, nullptr, nullptr), 0);
    auto read = [&](int record, int field) {
        char buf[64] = {};
        // A result of -1 means the field is null; it is turned into "(null)" to keep it apart from
        // an empty text.
        const int rc = Ado_ReadFieldText(job->db, record, field, sizeof buf, buf);
        return rc == -1 ? std::string("(null)") : std::string(buf);
    };
    // This list has seven values although there are eight columns: the number is compared
    // separately by its first four characters, since it may read back with more decimals.
    const std::vector<std::string> one = {"1", "4", "say \"", "1", "0", "1", "1"};
    // The n/a box of the rating is the number after 5; the yes/no fields of
    // the unanswered boxes keep their default.
    const std::vector<std::string> two = {"2", "6", "line", "0", "0", "0", "0", "(null)"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(read(1, i + 1), one[size_t(i)]) << i;
    EXPECT_EQ(read(1, 8).substr(0, 4), "12.5");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read(2, i + 1), two[size_t(i)]) << i;
}

} // namespace

namespace {

TEST_F(ExpJobTest, AFormSelectChoosesTheFormsAndNamesItselfInTheLog) {
    AddForms(SampleForms());
    // Adds a select with this name and rule to the project's list and returns its number, which a
    // job's formSel then refers to.
    auto add = [&](const char* name, const char* rule) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = projutil::DupStr(&mu, name);
        s.rule = projutil::DupStr(&mu, rule);
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    };
    // The sample ratings are 4, n/a and 1. "Q1 > 3" takes the first two forms, and no form has a
    // rating of 2, so the second select passes none.
    const int adults = add("Adults", "Q1 > 3"), none = add("None", "Q1 = 2");
    ASSERT_GT(adults, 0);
    const std::string out = Path("adults.csv");
    EXP_JOB* job = CsvJob(out);
    job->working.formSel = int16_t(adults);
    job->working.flags &= ~(EXP_MAP_NAMES_RECORD | EXP_MAP_BLANK_EMPTY);
    ListFields(job, {{-1, 0}, {1, 0}});
    ASSERT_EQ(Run(job), 0);
    EXPECT_EQ(ReadText(out), "1,4\r\n2,na\r\n"); // the n/a box lies above 5
    EXPECT_NE(Log(job).find("\r\n\r\nForm Select = Adults [ Q1 > 3 ]\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(Log(job), "\r\nOutput 2 records.\r\n"));

    // A select that passes no form ends the run before anything is written.
    EXP_JOB* empty = CsvJob(Path("none.csv"));
    empty->working.formSel = int16_t(none);
    // Returns -6 and makes no file. The history count of 1 below comes from the first job alone.
    EXPECT_EQ(Run(empty), -6);
    EXPECT_FALSE(pbase::FileExists(Path("none.csv")));
    EXPECT_EQ(HistoryCount(), 1);
}

} // namespace
