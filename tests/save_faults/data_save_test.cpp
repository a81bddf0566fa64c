// The files written from the project's answers, failing at each of their
// file operations: answer entry's survey data file, and exports into an
// existing delimited file and an existing database file. Each failure is
// shown, leaves every file as it was and the project as it was, and the
// next run succeeds.
#include "project_fixture.h"

#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/impexp_done.h"

namespace {

using EntryFaults = ProjectSaveFaults;

// Answer entry starts on a survey data file of its own, written before
// the first form: a failure shows the File Error box and starts nothing.
TEST_F(EntryFaults, AnswerEntrysSurveyDataFile) {
    BuildProject();
    EveryFailure("Answer entry's survey data file", [&](bool fail) {
        Script s;
        if (fail) s.MsgBox(pui::kIdOk);
        const int started = Ent_Start();
        pbase::FileFaults_Disarm();
        const bool box = !s.Shown().empty() && s.Last().caption == "File Error";
        EXPECT_EQ(started == 1, !box);
        if (!started) {
            EXPECT_EQ(S(), nullptr);
            return false;
        }
        // Nothing typed: quitting erases the file.
        EXPECT_EQ(Ent_OpenFirstForm(S(), 1), 1);
        EXPECT_EQ(Ent_Close(S(), ENT_END_QUIT), 1);
        return true;
    });
}

class ExportFaults : public ProjectSaveFaults {
protected:
    // Exports through the command's sheet into target with the saved map
    // of the kind; whether the results dialog said it succeeded.
    bool Export(int kind, const char* caption, const std::string& target, bool fail) {
        Script s;
        s.SaveFile(target).Sheet([](pui::PropertySheet& w) { EXPECT_TRUE(w.Press(pui::kIdOk)); });
        if (fail) s.MsgBox(pui::kIdOk);
        bool success = false;
        s.Dialog(CImpExpDone::kTemplate, [&](pui::TopWnd& w) {
            const std::string head = w.AsDialog()->GetItemText(CImpExpDone::kHeader);
            success = head.find("Successfully") != std::string::npos &&
                      head.find("UNsuccessfully") == std::string::npos;
            w.Press(pui::kIdOk);
        });
        ExpSheet_Run(Frame(), kind, 0, caption);
        if (fail && s.Shown().size() >= 3)
            EXPECT_NE(s.Shown()[2].text.find(target), std::string::npos) << s.Shown()[2].text;
        return success;
    }
    // Every failure of an export into an existing file of the kind.
    void EveryExportFailure(int kind, const char* caption, const std::string& target) {
        EveryFailure(caption, [&](bool fail) { return Export(kind, caption, target, fail); });
    }
};

TEST_F(ExportFaults, IntoAnExistingDelimitedFile) {
    BuildProject();
    const std::string target = DataDir() + "/answers.csv";
    ASSERT_TRUE(pbase::WriteFileAtomic(target, "old,file\r\n"));
    EveryExportFailure(EXP_KIND_TEXT, "Comma Delimited ASCII Export", target);
    std::string text;
    ASSERT_TRUE(pbase::ReadFileText(target, text));
    EXPECT_NE(text.find("green and blue"), std::string::npos) << text;
}

// The database file is written by the database engine into a temporary file
// of the file layer, which then takes the target's place.
TEST_F(ExportFaults, IntoAnExistingDatabaseFile) {
    BuildProject();
    const std::string target = DataDir() + "/answers.sqlite";
    ASSERT_TRUE(Export(EXP_KIND_MDB, "Access Database Export", target, false));
    EveryExportFailure(EXP_KIND_MDB, "Access Database Export", target);
    std::string text;
    ASSERT_TRUE(pbase::ReadFileText(target, text));
    EXPECT_EQ(text.rfind("SQLite format 3", 0), 0u);
}

} // namespace
