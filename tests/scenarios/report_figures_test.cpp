// Report figures seen through the whole program: a questionnaire of two
// ratings on one scale, an age and a comment typed into a new project,
// forms imported from comma-delimited text the test writes, the figures made
// through their sheets and printed.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "project/doclist.h"

#include <random>
#include <sstream>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
};

// One generated form: the two ratings, the age, the comment.
struct FORM {
    int food, service, age;
    std::string comment;
};

class ReportFigures : public ScenarioTest {
protected:
    // A new project of the four questions and the forms, saved; the forms
    // imported through the comma-delimited import.
    void StartWith(const std::vector<FORM>& forms) {
        StartEmpty();
        InsertQuestion("How was the food?", "Food", "1 Low to 5 High Rating");
        InsertQuestion("How was the service?", "Service", "1 Low to 5 High Rating");
        InsertQuestion("Your age", "Age", "Number, no fraction");
        InsertQuestion("Any comments?", "Comments", "Non-repeating or Long Memo");
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Figures.zq5"); });
        std::string csv = "1,2,3,4\r\n";
        for (const FORM& f : forms)
            csv += std::to_string(f.food) + "," + std::to_string(f.service) + "," +
                   std::to_string(f.age) + "," + f.comment + "\r\n";
        ImportCommaByQuestion(WriteFile("answers.csv", csv), 4);
        ASSERT_EQ(Ans_GetFormCount(), int(forms.size()));
    }
    static std::vector<FORM> Generate(int n) {
        std::mt19937 g(140);
        std::vector<FORM> v;
        for (int i = 0; i < n; ++i)
            v.push_back(FORM{1 + int(g() % 5), 1 + int(g() % 5), 16 + int(g() % 84), "fine"});
        return v;
    }
    // The report document with the flag (the Executive Summary, the Data
    // Table), or with neither when flag is 0.
    int Report(uint32_t flag) {
        for (int n = 1; n <= App_DocList()->count; ++n) {
            const uint32_t f = Doc_Kind(Doc(n)) == DOC_RPT ? Doc(n)->rpt->flags : 0;
            if (Doc_Kind(Doc(n)) == DOC_RPT && (flag ? (f & flag) != 0 : !(f & 0x50))) return n;
        }
        return 0;
    }
    // The first word of every line of the text, in order.
    static std::vector<std::string> FirstWords(const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string w;
            if (words >> w) v.push_back(w);
        }
        return v;
    }
};

// A written answer of about 1,900 characters whose words run up to 131
// letters: the Data Table the program keeps shows a row for every form, the
// long cell broken where its column ends and cut with "[more]...".
TEST_F(ReportFigures, ADataTableWithALongWrittenAnswerShowsEveryForm) {
    std::vector<FORM> forms = Generate(30);
    std::string comment;
    for (int w = 0; comment.size() < 1900; ++w)
        comment += std::string(w % 5 == 0 ? 131 : 7, char('a' + w % 26)) + " ";
    forms[3].comment = comment;
    StartWith(forms);
    ASSERT_FALSE(HasFailure());
    const int table = Report(RPT_DATA_TABLE);
    ASSERT_GT(table, 0);
    ShowDoc(table);
    Step(kFileSave);
    const std::string printed = PrintReport("Table.pdf");
    EXPECT_EQ(printed.find("Figure Undefined"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[more]..."), std::string::npos) << printed;
    // Each form's row begins with its number.
    std::vector<std::string> numbers;
    for (const std::string& w : FirstWords(printed))
        if (w.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(w);
    std::vector<std::string> want;
    for (size_t i = 1; i <= forms.size(); ++i)
        want.push_back(std::to_string(i));
    EXPECT_EQ(numbers, want) << printed;
}

} // namespace
