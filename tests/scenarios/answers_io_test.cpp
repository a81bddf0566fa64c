// Answers in and out through the program's own files: imports that add the
// forms their logs name, whatever the project held before, and files that
// cannot be read whole, refused with their cause.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "interchange_ui/batch_imp.h"
#include "interchange_ui/imp_clean.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "project/project.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileClose = 57602,
    kFileOpen = 32947,
    kImportComma = 32838,
    kImportTab = 32844,
    kImportTypewell = 32836,
    kBatchTypewell = 33085,
    kImportPollmark = 32842,
    kExportTypewell = 32853,
    kExportPm3 = 33037,
};

class AnswersIo : public ScenarioTest {
protected:
    // The unique IDs of the project's forms, in form order.
    static std::vector<std::string> FormIds() {
        std::vector<std::string> ids;
        for (int n = 1; n <= Ans_GetFormCount(); ++n) {
            const char* t = nullptr;
            ids.push_back(Ans_GetAnsText(0, 3, n, 0, &t) == 0 && t ? t : "");
        }
        return ids;
    }
    // The car questionnaire saved without forms as Cars.zq5.
    void StartCars() {
        ASSERT_NO_FATAL_FAILURE(StartEmpty());
        InsertCarQuestions();
        cars = root + "/docs/Cars.zq5";
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(cars); });
    }
    // Cars.zq5 opened again, without forms, and saved as name.zq5 (an
    // import saves the project it goes into).
    void CarsAs(const std::string& name) {
        const bool changed = Proj_IsChanged(0);
        Step(kFileClose, [&](Script& s) {
            if (changed) s.MsgBox(pui::kIdYes);
        });
        Step(kFileOpen, [&](Script& s) { s.OpenFile(cars); });
        ASSERT_EQ(Ans_GetFormCount(), 0);
        project = root + "/docs/" + name + ".zq5";
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(project); });
    }
    // A project of the car questionnaire with the forms of a comma file of
    // the given rows, exported as a Typewell file of that name; their IDs.
    std::vector<std::string> Wave(const std::string& name, const std::vector<std::string>& rows) {
        CarsAs(name);
        std::string csv = "Car,Make,Comments\r\n";
        for (const std::string& r : rows)
            csv += r + "\r\n";
        ImportCommaByQuestion(WriteFile(name + ".csv", csv), 3);
        EXPECT_EQ(Ans_GetFormCount(), int(rows.size()));
        ExportFile(kExportTypewell, name + ".sde");
        return FormIds();
    }
    // The import sheet of a Typewell file taken through as it comes: every
    // page, Finish, the new map not kept; the log's text.
    std::string ImportTypewell(const std::string& path) {
        std::string log;
        Step(kImportTypewell, [&](Script& s) {
            s.OpenFile(path).Sheet([](pui::PropertySheet& w) {
                for (int guard = 0; guard < 10 && w.GetActiveIndex() + 1 < w.GetPageCount();
                     ++guard)
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
            LogWithoutMap(s, log);
        });
        return log;
    }
    // The import sheet of a comma or tab file (names in record 1, field q
    // into question q for every question) or another kind of file taken
    // through as it comes, the single-line box cleared on the Data Cleaning
    // page for the questions that take multiple lines, the map not kept; the
    // log's text.
    std::string ImportCleaned(int command, const std::string& path, const std::vector<int>& lines) {
        std::string log;
        const bool comma = command == kImportComma || command == kImportTab;
        Step(command, [&](Script& s) {
            s.OpenFile(path).Sheet([&](pui::PropertySheet& w) {
                if (comma)
                    ASSERT_NO_FATAL_FAILURE(MatchCommaByQuestion(w, Qst_Count(Qst_ProjectStore())));
                for (int guard = 0; guard < 10 && w.GetActiveIndex() + 1 < w.GetPageCount();
                     ++guard)
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                auto* clean = dynamic_cast<CImp_Clean*>(w.GetActivePage());
                ASSERT_TRUE(clean);
                CScrnGrid& g = clean->ScrnGrid();
                for (int q : lines)
                    for (int r = 0; r < g.RowCount(); ++r)
                        if (g.Row(r)->question == q) {
                            clean->GridCntl().Grid()->SetCurrentCell(CScrnGrid::GridRow(r),
                                                                     g.QuestionCol());
                            EXPECT_TRUE(clean->IsItemChecked(CScrnGrid::kSingleLine)) << q;
                            EXPECT_TRUE(clean->Press(CScrnGrid::kSingleLine));
                        }
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
            if (comma && !(App_GetOptions()->remindersShown & CImp_General::kRemindNewMap))
                s.MsgBox(pui::kIdOk);
            LogWithoutMap(s, log);
        });
        return log;
    }
    std::string cars, project;
};

// Two waves of forms written by the program's own Typewell export, imported
// one after the other into the questionnaire without forms: the second adds
// its forms to the first's (the save counted the forms of the file being
// imported, so the project kept the first wave only), and a save and a
// reopen keep both, with their identifiers.
TEST_F(AnswersIo, TypewellImportsAddTheirFormsToThoseThere) {
    ASSERT_NO_FATAL_FAILURE(StartCars());
    const std::vector<std::string> first = Wave("wave1", {"1,Volvo,Fine", "2,,", "1,Fiat,Small"});
    const std::vector<std::string> second =
        Wave("wave2", {"2,,Walks", "1,Audi,", "1,Ford,Old", "2,,Bus"});
    ASSERT_NO_FATAL_FAILURE(CarsAs("Both"));

    EXPECT_NE(ImportTypewell(root + "/docs/wave1.sde").find("3 new forms"), std::string::npos);
    EXPECT_EQ(FormIds(), first);
    EXPECT_NE(ImportTypewell(root + "/docs/wave2.sde").find("4 new forms"), std::string::npos);
    std::vector<std::string> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(FormIds(), both);

    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(project); });
    EXPECT_EQ(FormIds(), both);
}

// A batch of the two waves and a copy of the second cut inside its last
// form, into the questionnaire without forms: each whole file adds its
// forms, and the cut one is listed with its cause and cannot be chosen (it
// was imported without a word, and the save kept as many forms as it held).
TEST_F(AnswersIo, ABatchImportAddsEachFilesFormsAndRefusesACutFile) {
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(StartCars());
    std::vector<std::string> both = Wave("wave1", {"1,Volvo,Fine", "2,,", "1,Fiat,Small"});
    const std::vector<std::string> second =
        Wave("wave2", {"2,,Walks", "1,Audi,", "1,Ford,Old", "2,,Bus"});
    both.insert(both.end(), second.begin(), second.end());
    const std::string batch = root + "/docs/batch/";
    fs::create_directories(batch);
    for (const char* name : {"wave1.sde", "wave2.sde"})
        fs::copy_file(root + "/docs/" + name, batch + name);
    fs::copy_file(root + "/docs/wave2.sde", batch + "wave2cut.sde");
    fs::resize_file(batch + "wave2cut.sde", fs::file_size(batch + "wave2cut.sde") - 10);
    ASSERT_NO_FATAL_FAILURE(CarsAs("Batch"));

    std::string done;
    Step(kBatchTypewell, [&](Script& s) {
        s.OpenFile(batch + "wave1.sde").Press(CAskBatch::kTemplate, CAskBatch::kBatchAll);
        s.Dialog(CBatchImp::kTemplate, [&](pui::TopWnd& w) {
            CBatchImp* b = dynamic_cast<CBatchImp*>(w.AsDialog());
            ASSERT_TRUE(b);
            pui::GridCtl& g = *b->GridCntl().Grid();
            ASSERT_EQ(g.GetRowCount(), 3);
            EXPECT_TRUE(b->Item(CBatchImp::kSetAll).Click());
            int cut = 0;
            for (int r = 1; r <= 3; ++r)
                if (g.GetValue(r, CBatchImp::kColFiles).rfind("wave2cut", 0) == 0) cut = r;
            ASSERT_GT(cut, 0);
            EXPECT_EQ(g.GetValue(cut, CBatchImp::kColFiles),
                      "wave2cut--cannot be read: Unexpected end-of-file");
            EXPECT_EQ(g.GetValue(cut, CBatchImp::kColImport), "0");
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdOk);
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text.rfind("Batch Import completed on 2 files.", 0), 0u)
        << shown.back().text;
    EXPECT_EQ(FormIds(), both);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(project); });
    EXPECT_EQ(FormIds(), both);
}

// An income field of a comma file whose texts are not all numbers: "about
// 40k" is refused and logged as "n/a" beside it is (it was stored as 40),
// while a currency sign and a grouping comma are read.
TEST_F(AnswersIo, ANumberFieldTakesOnlyTextsReadWholeAsNumbers) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    InsertQuestion("Your yearly income?", "Income", "Number, no fraction");
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Income.zq5"); });
    ImportCommaByQuestion(
        WriteFile("income.csv", "Income\r\n40000\r\nabout 40k\r\nn/a\r\n\"$1,200\"\r\n"), 1);
    ASSERT_EQ(Ans_GetFormCount(), 4);
    std::vector<std::string> got;
    for (int n = 1; n <= 4; ++n) {
        const char* t = nullptr;
        got.push_back(Ans_GetAnsText(1, 0, n, -1, &t) == 0 && t ? t : "");
    }
    EXPECT_EQ(got, (std::vector<std::string>{"40000", "", "", "1200"}));
    const PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_GT(h->importCount, 0);
    const std::string log = h->imports[h->importCount - 1].log;
    EXPECT_NE(log.find("Q1 [Number] Income\t2 mismatches (1st @ 3).  Reason(s): Not Usable"),
              std::string::npos)
        << log;
}

// A Typewell file cut inside its last form, imported alone: refused with
// the cause first (it said "Unexpected end-of-file" at best, and first read
// as a general failure) and the word that nothing was imported.
TEST_F(AnswersIo, ACutTypewellFileIsRefusedWithItsCause) {
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(StartCars());
    Wave("wave1", {"1,Volvo,Fine", "2,,", "1,Fiat,Small"});
    const std::string cut = root + "/docs/cut.sde";
    fs::copy_file(root + "/docs/wave1.sde", cut);
    fs::resize_file(cut, fs::file_size(cut) - 10);
    ASSERT_NO_FATAL_FAILURE(CarsAs("Cut"));
    Step(kImportTypewell, [&](Script& s) { s.OpenFile(cut).MsgBox(pui::kIdOk); });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Error in Importing on file\r\n" + cut +
                                     "\r\n\nThe file ends inside the record of form 3: it was "
                                     "cut short after 2 whole forms.\r\n\r\nNothing was "
                                     "imported; the project is as it was.");
    EXPECT_EQ(Ans_GetFormCount(), 0);
}

// The import sheet of a second comma file opened with the map the first
// import saved, and closed as it opened: nothing to save, so nothing asked
// (it asked "Do you want to save changes to Answers before closing?").
TEST_F(AnswersIo, ClosingTheImportSheetOnAnUnchangedMapAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(StartCars());
    ImportCommaByQuestion(WriteFile("first.csv", "Car,Make,Comments\r\n1,Volvo,Fine\r\n"), 3);
    ASSERT_EQ(Ans_GetFormCount(), 1);
    const std::string second = WriteFile("second.csv", "Car,Make,Comments\r\n2,,\r\n");
    Step(kImportComma, [&](Script& s) {
        s.OpenFile(second).Sheet([](pui::PropertySheet& w) {
            EXPECT_FALSE(w.IsWizard());
            EXPECT_TRUE(w.Press(pui::kIdCancel));
        });
    });
    EXPECT_EQ(Ans_GetFormCount(), 1);
}

// Makes and comments written over several lines, imported from a comma file,
// a tab file and a Pollmark file the program wrote with the same answers, into a
// questionnaire whose questions take a single line, the comments' row of
// Data Cleaning either left so or set to take multiple lines: each route
// stores the same answers, the lines of a single-line answer joined by a
// blank and those of a multi-line one kept, and each log names the answers
// joined (the comma import joined them without a word, the Pollmark import
// kept them all).
TEST_F(AnswersIo, LineBreaksOfWrittenAnswersGoTheSameWayThroughEveryImport) {
    ASSERT_NO_FATAL_FAILURE(StartCars());
    std::string lines = "Car,Make,Comments\r\n1,\"Vol\r\nvo\",\"Fine\r\nreally\r\n\r\nthanks\"\r\n"
                        "2,Fiat,\"a\nb\"\r\n1,Audi,plain\r\n";
    const std::string csv = WriteFile("lines.csv", lines);
    std::replace(lines.begin(), lines.end(), ',', '\t');
    const std::string tab = WriteFile("lines.txt", lines);
    // The Pollmark file: the same answers, every line kept.
    ASSERT_NO_FATAL_FAILURE(CarsAs("Lines"));
    ImportCleaned(kImportComma, csv, {2, 3});
    ASSERT_EQ(Ans_GetFormCount(), 3);
    const std::string pm3 = ExportFile(kExportPm3, "lines.pm3");

    auto texts = [](int q) {
        std::vector<std::string> v;
        for (int n = 1; n <= Ans_GetFormCount(); ++n) {
            const char* t = nullptr;
            v.push_back(Ans_GetAnsText(q, 0, n, -1, &t) == 0 && t ? t : "");
        }
        return v;
    };
    auto joinedLines = [](const std::string& log) {
        std::vector<std::string> v;
        for (size_t at = log.find("line breaks"); at != std::string::npos;
             at = log.find("line breaks", at + 1))
            v.push_back(log.substr(at, log.find_first_of("\r\n", at) - at));
        return v;
    };
    const std::vector<std::string> makes{"Vol vo", "Fiat", "Audi"};
    const struct {
        std::vector<int> lines; // the questions set to take multiple lines
        std::vector<std::string> comments, log;
    } kCases[] = {
        {{},
         {"Fine really thanks", "a b", "plain"},
         {"line breaks joined in 1 answer of Q2", "line breaks joined in 2 answers of Q3"}},
        {{3},
         {"Fine\rreally\r\rthanks", "a\rb", "plain"},
         {"line breaks joined in 1 answer of Q2"}},
    };
    int n = 0;
    for (const auto& c : kCases)
        for (const int route : {kImportComma, kImportTab, kImportPollmark}) {
            SCOPED_TRACE(std::to_string(c.lines.size()) + " multi-line, route " +
                         std::to_string(route));
            ASSERT_NO_FATAL_FAILURE(CarsAs("Into" + std::to_string(++n)));
            const std::string log = ImportCleaned(route,
                                                  route == kImportComma ? csv
                                                  : route == kImportTab ? tab
                                                                        : pm3,
                                                  c.lines);
            EXPECT_EQ(texts(2), makes);
            EXPECT_EQ(texts(3), c.comments);
            EXPECT_EQ(joinedLines(log), c.log) << log;
        }
}

// Names written over two lines into a short written question, whose texts
// the save pools: each answer joined is counted once (the save reads such a
// question's answers twice, and the log counted both).
TEST_F(AnswersIo, TheLogCountsEachAnswerOfAPooledQuestionOnce) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    InsertQuestion("Your name?", "Name", "Short Countable Written -- Single answer");
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Names.zq5"); });
    ImportCleaned(kImportComma,
                  WriteFile("names.csv", "Name\r\n\"Ann\r\nSmith\"\r\nBob\r\n\"Cy\nDe\"\r\n"), {});
    ASSERT_EQ(Ans_GetFormCount(), 3);
    const char* t = nullptr;
    EXPECT_EQ(Ans_GetAnsText(1, 0, 3, -1, &t) == 0 && t ? t : "", std::string("Cy De"));
    const PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_GT(h->importCount, 0);
    const std::string log = h->imports[h->importCount - 1].log;
    EXPECT_NE(log.find("Q1 [Text] Name\t0\r\n\tline breaks joined in 2 answers of Q1\r\n"),
              std::string::npos)
        << log;
}

} // namespace
