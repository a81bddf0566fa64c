// Whole jobs across the program's subsystems, as a researcher does them:
// a project saved by another command than File > Save As.
#include "scenario_fixture.h"

#include "answers_ui/dent_split.h"
#include "platform/base/files.h"

#include <string>

namespace {

enum : int {
    kFileSave = 32945,
    kAnswerEntry = 32831,
};

class Explore : public ScenarioTest {};

// An untitled project with a question: Database > Answer Entry asks to save
// it first and asks for its name. Saved so, the project is that file as
// after File > Save As: its window's title and its path name it, and
// File > Save writes it again without asking for a name.
TEST_F(Explore, SaveBeforeAnswerEntryNamesTheProject) {
    StartEmpty();
    InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(app->Document()->GetTitle(), "Untitled");
    const std::string path = root + "/docs/Cars.zq5";
    Step(kAnswerEntry, [&](Script& s) {
        s.MsgBox(pui::kIdOk); // File Auto Save
        s.SaveFile(path);
    });
    ASSERT_NE(AnsEnt_Frame(), nullptr);
    Step(CDEntSplit::kCmdQuit);
    ASSERT_EQ(AnsEnt_Frame(), nullptr);
    ASSERT_TRUE(pbase::FileExists(path));
    EXPECT_EQ(app->Document()->GetPathName(), path);
    EXPECT_EQ(app->Document()->GetTitle(), "Cars.zq5");
    EXPECT_EQ(Frame()->GetText().rfind("Cars.zq5 - ", 0), 0u) << Frame()->GetText();
    // A change, and File > Save: no file dialog (an unscripted one fails
    // the step), the file written again.
    ShowDoc(1);
    InsertQuestion("Which make is it?", "Make", "Non-repeating or Long Memo");
    ASSERT_TRUE(Proj_IsChanged(0));
    Step(kFileSave);
    EXPECT_FALSE(Proj_IsChanged(0));
}

} // namespace
