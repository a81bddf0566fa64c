// A saved project with a question of every scale kind and three forms
// entered through a session file and merged by a save:
//   1 rating 1-5 with an n/a box      2 written
//   3 checkbox, multi-answer, 3 boxes and an Other box
//   4 number                          5 date/time      6 ranked, 3 ranks
// and the export jobs made on it.
#pragma once

#include <string>
#include <vector>

#include "interchange/exp_job.h"
#include "util/progress.h"
#include "util/wins.h"
#include "tests/answers/ans_fixture.h"

struct SURVEY_DATA_FILE;

// One form's answer texts by question (null: no answer); other is the Other
// text of question 3.
struct FormAnswers {
    const char* rating;
    const char* written;
    const char* boxes;
    const char* other;
    const char* number;
    const char* date;
    const char* rank;
};

// One answer text of a form.
struct AnsText {
    int q, part;
    std::string text;
};
using FormTexts = std::vector<AnsText>;

class ExportTest : public AnsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Saves the project with these forms added.
    void AddForms(const std::vector<FormAnswers>& forms);
    void AddFormTexts(const std::vector<FormTexts>& forms);
    // A job of the kind on the target, its kind name set.
    EXP_JOB* NewJob(int kind, const std::string& target, const char* kindName);
    // Runs a job; the result.
    int Run(EXP_JOB* job, int test = 0);
    // Exports every question's fields, after the form number, as comma or
    // tab delimited text with the names record and no blanks for empty
    // answers: FNUM Q01 Q02 Q03 Q03O Q04 Q05 Q06. The file's path.
    std::string ExportDelimited(bool tab, const std::string& name);
    std::string Log(const EXP_JOB* job) const;
    std::string ReadText(const std::string& path) const;
    // The names of the entries of the test folder.
    std::vector<std::string> FolderEntries() const;
    int HistoryCount() const;

    std::string project;
    std::vector<EXP_JOB*> jobs;
};

// While it lives, the project's progress object runs a run that can stop,
// shown by a stand-in window whose user presses Cancel once the run reports
// its second step (an export: when the first form is written).
class CancelAfterFirstForm {
public:
    CancelAfterFirstForm();
    ~CancelAfterFirstForm();
    CancelAfterFirstForm(const CancelAfterFirstForm&) = delete;
    CancelAfterFirstForm& operator=(const CancelAfterFirstForm&) = delete;

private:
    WINS_SYSTEM saved_{};
    bool had_ = false;
    FILE_PROGRESS progress_; // the project's progress object as it was
    int window_ = 0;
};

// The three forms of the delimited-text tests.
std::vector<FormAnswers> SampleForms();
