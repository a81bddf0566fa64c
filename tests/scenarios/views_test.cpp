// What the program shows while the user works.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_split.h"
#include "platform/base/files.h"

#include <string>

namespace {

enum : int {
    kFileSaveAs = 32946,
    kAnswerEntry = 32831,
    kPublishHtml = 32860,
    kPublishImages = 33098,
};

class Views : public ScenarioTest {
protected:
    // A new project with a written, a number and a rating question and
    // three forms of their answers, saved as path.
    void SmallProject(const std::string& path) {
        StartEmpty();
        InsertQuestion("Your name?", "Name", "Non-repeating or Long Memo");
        InsertQuestion("How many visits?", "Visits", "Number, no fraction");
        InsertQuestion("How was it?", "Rating", "1 Low to 5 High Rating");
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
        ImportCommaByQuestion(
            WriteFile("small.csv", "Name,Visits,Rating\r\nAnn,3,4\r\nBob,12,2\r\nCy,1,5\r\n"), 3);
        ASSERT_EQ(Ans_GetFormCount(), 3);
    }
};

// The status bar's message pane says "Ready" while nothing goes on; answer
// entry shows the place of the form being typed there, and once the user
// quits it the pane says "Ready" again, whether the session is merged or
// not.
TEST_F(Views, TheStatusBarIsReadyAgainAfterAnswerEntry) {
    SmallProject(root + "/docs/Small.zq5");
    EXPECT_EQ(Frame()->PaneText(0), "Ready");
    for (const int merge : {pui::kIdYes, pui::kIdNo}) {
        SCOPED_TRACE(merge == pui::kIdYes ? "merged" : "not merged");
        Step(kAnswerEntry);
        ASSERT_NE(AnsEnt_Frame(), nullptr);
        Act([] {
            pui::Control& box = AnsEnt_Frame()->EditPane()->Item(CDEntEditView::kAnswer);
            EXPECT_TRUE(box.Type("Dana"));
            EXPECT_TRUE(box.PressKey(pui::kKeyTab));
        });
        EXPECT_EQ(Frame()->PaneText(0).rfind("T2, Q2, Form created ", 0), 0u)
            << Frame()->PaneText(0);
        Step(CDEntSplit::kCmdQuit, [merge](Script& s) { s.MsgBox(merge); });
        ASSERT_EQ(AnsEnt_Frame(), nullptr);
        EXPECT_EQ(Frame()->PaneText(0), "Ready");
    }
}

// Publish Report, as web pages or as printable images, of a report without
// figures says that the report has none, and asks for no folder to publish
// it into.
TEST_F(Views, PublishingAReportWithoutFiguresSaysItHasNone) {
    StartEmpty();
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Empty.zq5"); });
    int report = 0;
    for (int n = 1; n <= App_DocList()->count; ++n)
        if (Doc_Kind(Doc(n)) == DOC_RPT && !(Doc(n)->rpt->flags & 0x50)) report = n;
    ASSERT_GT(report, 0);
    ShowDoc(report);
    ASSERT_EQ(Doc(report)->body->count, 0);
    for (const int command : {kPublishImages, kPublishHtml}) {
        SCOPED_TRACE(command);
        shown.clear();
        Step(command, [](Script& s) { s.MsgBox(pui::kIdOk); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Publish Report");
        EXPECT_EQ(shown[0].text, "There are no figures defined for this report yet.");
    }
    EXPECT_FALSE(pbase::DirExists(root + "/docs/Empty Report Figures"));
    EXPECT_FALSE(pbase::DirExists(root + "/docs/Empty Web Report"));
}

} // namespace
