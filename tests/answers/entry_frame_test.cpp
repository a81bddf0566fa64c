// The answer-entry frame in the running program: Database > Answer Entry
// opens it over the first form, its commands step between forms, delete and
// void forms, copy from the last form and preload, and closing it quits.
#include "entry_fixture.h"

#include "answers/dent_split.h"
#include "app/mainfrm.h"
#include "platform/ui/system.h"

namespace {

constexpr const char* kDelete7 =
    "You have asked to completely DELETE the form numbered 7.  This cannot be un-done.\r\n\nAre "
    "you sure?";

class EntryFrameTest : public EntryTest {
protected:
    void TearDown() override {
        if (CDEntSplit* f = AnsEnt_Frame()) {
            if (S()) S()->keepTemp = true;
            Script s;
            s.MsgBox(pui::kIdNo);
            f->Close();
        }
        EntryTest::TearDown();
    }
    // Opens answer entry as the menu does.
    CDEntSplit* Open() {
        Script s;
        EXPECT_TRUE(Frame()->RunCommand(32831));
        EXPECT_TRUE(s.Shown().empty());
        return AnsEnt_Frame();
    }
    bool Run(int id) { return Frame()->RunCommand(id); }
    // n forms typed and saved; the frame then shows the new form n + 1.
    void TypeForms(int n) {
        for (int i = 0; i < n; i++) {
            Answer(2, ("form " + std::to_string(i + 1)).c_str());
            ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
        }
    }
};

TEST_F(EntryFrameTest, AnswerEntryOpensTheFrameWithItsPanesAndTheBarsComeBackAfter) {
    Build({single, written});
    Frame()->ShowToolBar(pui::kDefaultToolBar, true);
    Frame()->ShowDockBar(CMainFrame::kObjTreeBarId, true);
    CDEntSplit* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(S(), nullptr);
    EXPECT_EQ(S()->split, f);
    EXPECT_EQ(S()->formView, f->DocView());
    EXPECT_EQ(S()->editPane, f->EditPane());
    EXPECT_EQ(S()->pickPane, f->PickPane());
    EXPECT_EQ(S()->curForm, 1) << "the first new form";
    EXPECT_FALSE(Frame()->IsToolBarShown(pui::kDefaultToolBar));
    EXPECT_FALSE(Frame()->IsDockBarShown(CMainFrame::kObjTreeBarId));
    EXPECT_EQ(Frame()->CurrentMenuId(), 205);
    // The left column is the edit form's width; the edit pane is its form
    // with room for two more answer-box lines.
    const pui::Rect e = f->EditPane()->GetRect(), v = f->DocView()->GetRect();
    EXPECT_EQ(e.right - e.left, f->PaneWidth());
    EXPECT_EQ(e.bottom - e.top, f->EditHeight());
    EXPECT_EQ(v.left, f->PaneWidth());
    EXPECT_GE(f->PickPane()->GetRect().bottom - f->PickPane()->GetRect().top, f->ListMinHeight());
    EXPECT_GT(f->ListMinHeight(), 0);

    // The window's close is the quit step: with forms typed it asks to
    // merge them.
    TypeForms(1);
    Script s;
    s.MsgBox(pui::kIdYes);
    EXPECT_TRUE(f->Close());
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].text, kMerge);
    EXPECT_EQ(AnsEnt_Frame(), nullptr);
    EXPECT_EQ(Ent_Session(), nullptr);
    EXPECT_TRUE(Frame()->IsToolBarShown(pui::kDefaultToolBar));
    EXPECT_TRUE(Frame()->IsDockBarShown(CMainFrame::kObjTreeBarId));
    EXPECT_EQ(Text(2, 1), "form 1");
}

TEST_F(EntryFrameTest, NextAndLastFormStepBetweenStoredAndNewForms) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(2);
    EXPECT_EQ(Ans_GetFormCount(), 2);
    EXPECT_EQ(S()->curForm, 3);
    // F10 on a new form does nothing.
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    EXPECT_EQ(S()->curForm, 3);
    EXPECT_EQ(Ans_GetFormCount(), 2);
    // F9 from the new form goes to the last stored one, then back.
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrevForm));
    EXPECT_EQ(S()->curForm, 2);
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrevForm));
    EXPECT_EQ(S()->curForm, 1);
    // F9 on form 1 beeps and stays there.
    const int beeps = pui::BeepCount();
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrevForm));
    EXPECT_EQ(S()->curForm, 1);
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
    EXPECT_EQ(Text(2, 1), "form 1");
    // F10 on the last stored form goes to a new form.
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    EXPECT_EQ(S()->curForm, 3);
    // Message 1048 goes to the form it names.
    EXPECT_EQ(AnsEnt_Frame()->SendMessage(WM_DENT_GOTOFORM, 0, 2), 1);
    EXPECT_EQ(S()->curForm, 2);
}

TEST_F(EntryFrameTest, DeleteAndVoidAskFirstAndANewFormGoesBackInstead) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(7);
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrevForm));
    ASSERT_EQ(S()->curForm, 7);
    {
        Script no;
        no.MsgBox(pui::kIdNo);
        ASSERT_TRUE(Run(CDEntSplit::kCmdDeleteForm));
        ASSERT_EQ(no.Shown().size(), 1u);
        EXPECT_EQ(no.Shown()[0].text, kDelete7);
        EXPECT_EQ(no.Shown()[0].caption, "Find Next");
        EXPECT_EQ(Ans_GetFormStatus(7), 0);
    }
    struct Case {
        int cmd;
        int status;
    } cases[] = {{CDEntSplit::kCmdVoidForm, 1}, {CDEntSplit::kCmdDeleteForm, 2}};
    for (const Case& c : cases) {
        Script yes;
        yes.MsgBox(pui::kIdYes);
        ASSERT_TRUE(Run(c.cmd));
        EXPECT_EQ(Ans_GetFormStatus(-1), c.status) << c.cmd;
    }
    // On a new form, Yes goes back to the last stored form and changes none.
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    ASSERT_EQ(S()->curForm, 8);
    Script yes;
    yes.MsgBox(pui::kIdYes);
    ASSERT_TRUE(Run(CDEntSplit::kCmdDeleteForm));
    EXPECT_EQ(S()->curForm, 7);
    EXPECT_EQ(Ans_GetFormCount(), 7);
    for (int n = 1; n <= 6; n++)
        EXPECT_EQ(Ans_GetFormStatus(n), 0) << n;
}

TEST_F(EntryFrameTest, CopyLastFormOnlyBeepsOnAStoredFormAndPreloadComesBack) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(2);
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrevForm));
    ASSERT_EQ(S()->curForm, 2);
    const int beeps = pui::BeepCount();
    ASSERT_TRUE(Run(CDEntSplit::kCmdCopyLastForm));
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
    EXPECT_EQ(Text(2, 2), "form 2");
    // Preload twice: to the preload form and back where it started.
    ASSERT_TRUE(Run(CDEntSplit::kCmdPreload));
    EXPECT_EQ(S()->curForm, -1);
    EXPECT_EQ(Frame()->QueryCommand(CDEntSplit::kCmdPreload).checked, 1);
    ASSERT_TRUE(Run(CDEntSplit::kCmdPreload));
    EXPECT_EQ(S()->curForm, 2);
    // On a new form the last form's answers come over.
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    ASSERT_TRUE(Run(CDEntSplit::kCmdCopyLastForm));
    EXPECT_EQ(Text(2, S()->curForm), "form 2");
}

TEST(EntryFramePaper, TheVoidFrameKeepsThePapersShape) {
    const pui::Rect client{0, 0, 400, 400};
    // Portrait: a twentieth off top and bottom, the sides by the ratio.
    const pui::Rect p = CDEntDocView::PaperFrame(client, 11.0 / 8.5);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.bottom, 380);
    EXPECT_GT(p.bottom - p.top, p.right - p.left);
    EXPECT_NEAR(double(p.bottom - p.top) / (p.right - p.left), 11.0 / 8.5, 0.02);
    // Landscape: wider than high.
    const pui::Rect l = CDEntDocView::PaperFrame(client, 8.5 / 11.0);
    EXPECT_EQ(l.left, 20);
    EXPECT_EQ(l.right, 380);
    EXPECT_GT(l.right - l.left, l.bottom - l.top);
}

} // namespace
