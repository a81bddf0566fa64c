// Whole jobs across the program's subsystems, as a researcher does them:
// a project saved by another command than File > Save As, a web copy of a
// paper questionnaire, the reports after a save.
#include "scenario_fixture.h"

#include "answers_ui/dent_split.h"
#include "platform/base/files.h"
#include "tiles/skip.h"

#include <string>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kAnswerEntry = 32831,
    kCopyDocument = 32866,
    // Document Properties, General: the web medium and the survey's title
    kWebMedium = 2143,
    kWebTitle = 5149,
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

// A paper questionnaire whose first question skips to the third: Document >
// Copy Document made a web survey. The copy is made and laid out, without
// the skips (a change between paper and screens keeps none), and the paper
// questionnaire keeps its own.
TEST_F(Explore, WebCopyOfPaperQuestionnaireDropsItsSkips) {
    StartEmpty();
    InsertCarQuestions();
    ASSERT_FALSE(HasFailure());
    AddSkip(1, 2, 3); // No goes to the comments
    ASSERT_FALSE(HasFailure());
    const int docs = App_DocList()->count;
    Step(kCopyDocument, [](Script& s) {
        s.Sheet([&s](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            s.MsgBox(pui::kIdYes); // the reminder of what the change does
            EXPECT_TRUE(w.GetPage(0)->Press(kWebMedium));
            w.GetPage(0)->SetItemText(kWebTitle, "Car owners");
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ASSERT_EQ(App_DocList()->count, docs + 1);
    DOCUMENT* copy = Doc(docs + 1);
    ASSERT_NE(Doc_WebSettings(copy), nullptr);
    ShowDoc(docs + 1);
    Act([&] { View(docs + 1)->Grab(); });
    EXPECT_FALSE(Skip_HasAny(copy->body));
    EXPECT_TRUE(Skip_HasAny(Doc(1)->body));
}

// A report in front shows the answers; a question inserted meanwhile holds
// every report back until the project is saved. File > Save with the report
// in front: the report stays in front and the screen shows it laid out
// afresh, as a new paint of it does, not as it was held back.
TEST_F(Explore, SaveShowsTheReportInFront) {
    StartEmpty();
    InsertCarQuestions();
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Cars.zq5"); });
    ImportCommaByQuestion(
        WriteFile("cars.csv", "Car,Make,Comments\r\n1,Volvo,Roomy\r\n2,Saab,Quiet\r\n"), 3);
    ASSERT_FALSE(HasFailure());
    const int report = 2; // the Executive Summary
    ASSERT_EQ(Doc_Kind(Doc(report)), DOC_RPT);
    ShowDoc(report);
    Act([&] { View(report)->Grab(); });
    ShowDoc(1);
    InsertQuestion("How old is it?", "Age", "Non-repeating or Long Memo");
    ShowDoc(report);
    const pui::Image held = View(report)->GrabScreen();
    Step(kFileSave);
    ASSERT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(App_DocList()->activeDoc, report);
    const pui::Image shown = View(report)->GrabScreen();
    EXPECT_FALSE(shown.argb == held.argb) << "the screen still shows the report held back";
    EXPECT_TRUE(shown.argb == View(report)->Grab().argb) << "the screen is not the report's paint";
}

// Database > Answer Entry from the questionnaire, or from a report in front,
// and Quit: the window that was in front is in front again, with its menus.
TEST_F(Explore, QuittingAnswerEntryBringsBackTheWindowInFront) {
    StartEmpty();
    InsertCarQuestions();
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Cars.zq5"); });
    ASSERT_FALSE(HasFailure());
    for (int front : {1, 2}) {
        SCOPED_TRACE(front);
        ShowDoc(front);
        const int menu = Frame()->CurrentMenuId();
        Step(kAnswerEntry);
        ASSERT_NE(AnsEnt_Frame(), nullptr);
        Step(CDEntSplit::kCmdQuit);
        ASSERT_EQ(AnsEnt_Frame(), nullptr);
        EXPECT_EQ(App_DocList()->activeDoc, front);
        void* const frame = Doc(front)->frame;
        EXPECT_EQ(static_cast<void*>(Frame()->ActiveChild()), frame);
        EXPECT_EQ(Frame()->CurrentMenuId(), menu);
    }
}

} // namespace
