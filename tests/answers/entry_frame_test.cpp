// The answer-entry frame in the running program: Database > Answer Entry
// opens it over the first form, its commands step between forms, delete and
// void forms, copy from the last form and preload, and closing it quits. The
// form view takes clicks, steps, the wheel, and shows deleted and voided
// forms as a framed stamp.
#include "entry_fixture.h"

#include <algorithm>

#include "answers_ui/dent_split.h"
#include "app/docwnd.h"
#include "app/mainfrm.h"
#include "platform/ui/system.h"
#include "project/pagearr.h"
#include "questionnaire/qst_ansarea.h"
#include "resources/grid_pictures.h"

namespace {

constexpr const char* kDelete7 =
    "You have asked to completely DELETE the form numbered 7.  This cannot be un-done.\r\n\nAre "
    "you sure?";

class EntryFrameTest : public EntryTest {
protected:
    void TearDown() override {
        if (CDEntSplit* f = AnsEnt_Frame()) {
            accepting = true;
            if (S()) {
                S()->keepTemp = true;
                Ent_FinishForm(S(), 0);
            }
            // Quitting asks to merge only when forms were saved.
            Script s;
            if (Proj_IsChanged(PROJ_CHG_STRUCT)) s.MsgBox(pui::kIdNo);
            f->Close();
        }
        EntryTest::TearDown();
    }
    // Opens answer entry as the menu does. The edit pane is stood in for:
    // it takes the typed answer while `accepting`.
    CDEntSplit* Open() {
        Script s;
        Frame()->Move(pui::Rect{0, 0, 1400, 1000});
        EXPECT_TRUE(Frame()->RunCommand(32831));
        EXPECT_TRUE(s.Shown().empty());
        StandIn();
        return AnsEnt_Frame();
    }
    void StandIn() {
        paneAtOpen = S() ? S()->editPane : nullptr;
        edit = std::make_unique<Pane>();
        edit->dlg.OnMsg(WM_DENT_COMMIT, [this](uintptr_t, intptr_t) {
            commits++;
            if (accepting && S()) S()->state |= ENT_ST_ACCEPTED;
            return intptr_t(0);
        });
        if (S()) S()->editPane = &edit->dlg;
    }
    CDEntDocView* View() { return AnsEnt_Frame()->DocView(); }
    DOCUMENT* EntryDoc() { return Proj_GetEntryDoc(List()); }
    std::pair<int, int> Pos() { return {S()->curTile, S()->curPart}; }
    // The centre of tile t in the form view (pixels).
    std::pair<int, int> TileCentre(int t) {
        TILE_REF r;
        EXPECT_TRUE(Tile_GetRef(EntryDoc()->body, &r, t, Store()));
        TILE_POS p{};
        Tile_GetPos(&r, &p);
        TILE_RECT v{};
        Doc_PageRectToView(EntryDoc(), &v, p.page, p.left, p.top, p.right, p.bottom);
        return {(v.left + v.right) / 2, (v.top + v.bottom) / 2};
    }
    void Click(int t) {
        const auto [x, y] = TileCentre(t);
        View()->UserMouse(0, x, y);
        View()->UserMouse(2, x, y);
    }
    int Step() { return int(View()->SendMessage(WM_DENT_MOVETO, 0, -1)); }

    std::unique_ptr<Pane> edit;
    pui::Wnd* paneAtOpen = nullptr;
    bool accepting = true;
    int commits = 0;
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
    EXPECT_EQ(paneAtOpen, f->EditPane());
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
    EXPECT_EQ(v.left, f->PaneWidth() + CDEntSplit::kDividerW);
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

// On the first new form of a survey without stored forms there is no
// form to go back to: Yes leaves the new form as it is (it was refused as a
// file error, 0xD005, and the session's file outlived the session).
TEST_F(EntryFrameTest, DeleteOrVoidOfTheFirstNewFormStaysOnIt) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Ans_GetFormCount(), 0);
    ASSERT_EQ(S()->curForm, 1);
    for (int cmd : {int(CDEntSplit::kCmdVoidForm), int(CDEntSplit::kCmdDeleteForm)}) {
        Script yes;
        yes.MsgBox(pui::kIdYes);
        ASSERT_TRUE(Run(cmd));
        EXPECT_EQ(yes.Shown().size(), 1u) << cmd << ": " << yes.Last().text;
        EXPECT_EQ(S()->curForm, 1) << cmd;
        EXPECT_EQ(App_GetUtil()->ErrStat_HowMany(), 0) << cmd;
    }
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

// The form view shows the preload form as it shows any other: its pages
// with the answers typed into it.
TEST_F(EntryFrameTest, ThePreloadFormPaintsWithItsAnswers) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(1);
    ASSERT_TRUE(Run(CDEntSplit::kCmdPreload));
    ASSERT_EQ(S()->curForm, -1);
    const pui::Image empty = View()->Grab();
    ASSERT_EQ(Util_PendingErr(), 0);
    Answer(2, "preloaded answer");
    const pui::Image typed = View()->Grab();
    ASSERT_EQ(Util_PendingErr(), 0);
    ASSERT_FALSE(typed.Empty());
    EXPECT_NE(typed.argb, empty.argb) << "the preload form's answer is drawn";
}

TEST_F(EntryFrameTest, AClickMovesOnlyOnceTheTypedAnswerIsTaken) {
    Build({single, written, written});
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Pos(), std::make_pair(1, 1)) << "a new form starts on its first position";
    accepting = false;
    Click(3);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Pos(), std::make_pair(1, 1)) << "a refused answer keeps the position";
    accepting = true;
    Click(3);
    EXPECT_EQ(Pos(), std::make_pair(3, 1));
    EXPECT_TRUE(Tile_IsSelected(EntryDoc()->body, 3));
    EXPECT_FALSE(Tile_IsSelected(EntryDoc()->body, 1));
    // Message 1046 with a tile past the count: the first enterable position.
    EXPECT_EQ(View()->SendMessage(WM_DENT_GOTOPOS, 99, 1), 1);
    EXPECT_EQ(Pos(), std::make_pair(1, 1));
    // Shift+Enter and Enter of the edit pane: back and forth once taken.
    View()->SendMessage(WM_DENT_NEXTPOS);
    EXPECT_EQ(Pos(), std::make_pair(2, 1));
    View()->SendMessage(WM_DENT_PREVPOS);
    EXPECT_EQ(Pos(), std::make_pair(1, 1));
    accepting = false;
    View()->SendMessage(WM_DENT_NEXTPOS);
    EXPECT_EQ(Pos(), std::make_pair(1, 1));
}

TEST_F(EntryFrameTest, TheDividerWidensTheLeftColumnAndTheFormViewFollows) {
    Build({single, written});
    CDEntSplit* f = Open();
    ASSERT_NE(f, nullptr);
    pui::CustomCtl* bar = f->Divider();
    ASSERT_NE(bar, nullptr);
    const int w = f->PaneWidth();
    bar->OnMouseDown(2, 10);
    // The points are the divider's own: it moves under the pointer.
    bar->OnMouseMove(62, 10, true);
    bar->OnMouseUp(2, 10);
    EXPECT_EQ(f->ColumnWidth(), w + 60);
    EXPECT_EQ(f->EditPane()->GetRect().right, w + 60);
    EXPECT_EQ(f->PickPane()->GetRect().right, w + 60);
    const pui::Rect v = f->DocView()->GetRect();
    EXPECT_EQ(v.left, w + 60 + CDEntSplit::kDividerW);
    // The copy's view rectangle follows the view's new size.
    EXPECT_EQ(EntryDoc()->viewRect[2] - EntryDoc()->viewRect[0],
              f->DocView()->ViewClientRect().right - f->DocView()->ViewClientRect().left);
    // Enter and Escape in the form view leave the panes where they are.
    for (int key : {pui::kKeyEnter, pui::kKeyEscape}) {
        f->DocView()->UserKey(key);
        EXPECT_TRUE(f->Panes()->IsVisible()) << key;
    }
    // Never narrower than the edit form.
    bar->OnMouseDown(2, 10);
    bar->OnMouseUp(-400, 10);
    EXPECT_EQ(f->ColumnWidth(), w);
    EXPECT_EQ(f->DocView()->GetRect().left, w + CDEntSplit::kDividerW);
}

TEST_F(EntryFrameTest, StepsPassTheOtherTextUnlessOtherIsTicked) {
    const int other = AddScale(true);
    Build({other, written});
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Pos(), std::make_pair(1, 1));
    Answer(1, "1");
    Step();
    EXPECT_EQ(Pos(), std::make_pair(2, 1)) << "no Other ticked: its text is passed over";
    View()->SendMessage(WM_DENT_GOTOPOS, 1, 1);
    Answer(1, "blue", 1);
    uint8_t v[32] = {};
    ASSERT_EQ(Ans_GetRawAns(1, 0, S()->curForm, v, nullptr, 0), 0);
    ASSERT_TRUE(Scale_AnsHasOther(Qst_GetScale(Store(), 1), v));
    Step();
    EXPECT_EQ(Pos(), std::make_pair(1, 2)) << "Other ticked: its text comes next";
    Step();
    EXPECT_EQ(Pos(), std::make_pair(2, 1));
    // A click on the Other box goes to the Other text, elsewhere on the
    // question to its answer.
    TILE_REF r;
    ASSERT_TRUE(Tile_GetRef(EntryDoc()->body, &r, 1, Store()));
    TILE_POS p{};
    Tile_GetPos(&r, &p);
    const RECT area = Qst_AnsAreaRect(&r);
    RECT box{};
    Qst_GetAnsBoxRect(&r, &box, ANS_BOX_EXTRA, p.left + area.left, p.top + area.top);
    ASSERT_GT(box.right, box.left);
    TILE_RECT at{};
    Doc_PageRectToView(EntryDoc(), &at, p.page, box.left, box.top, box.right, box.bottom);
    View()->UserMouse(0, (at.left + at.right) / 2, (at.top + at.bottom) / 2);
    EXPECT_EQ(Pos(), std::make_pair(1, 2));
    Click(2);
    Click(1);
    EXPECT_EQ(Pos(), std::make_pair(1, 1));
}

TEST_F(EntryFrameTest, PastTheLastQuestionTheViewBeepsOrGoesToTheNextForm) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    Options() &= uint16_t(~ENT_OPT_NEXT_FORM);
    Answer(2, "first");
    Step();
    ASSERT_EQ(Pos(), std::make_pair(2, 1));
    const int beeps = pui::BeepCount();
    Step();
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
    EXPECT_EQ(S()->curForm, 1);
    EXPECT_EQ(Ans_GetFormCount(), 0);
    // With "Go to next form after last question answered" the form is saved
    // and a new one comes.
    Options() |= ENT_OPT_NEXT_FORM;
    Step();
    EXPECT_EQ(Ans_GetFormCount(), 1);
    EXPECT_EQ(S()->curForm, 2);
    EXPECT_EQ(Pos(), std::make_pair(1, 1));
    EXPECT_EQ(Text(2, 1), "first");
    // A tile that cannot be entered beeps and changes nothing.
    View()->SendMessage(WM_DENT_MOVETO, 0, 2);
    EXPECT_EQ(Pos(), std::make_pair(2, 1));
    Options() &= uint16_t(~ENT_OPT_NEXT_FORM);
}

TEST_F(EntryFrameTest, TheWheelScrollsALinePer120AndKeepsTheRest) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    DOCUMENT* d = EntryDoc();
    ASSERT_GT(d->scrollMax[1], d->scrollMin[1]) << "the page is taller than the view";
    CDEntDocView::WheelRest() = 0;
    const int top = d->yScroll;
    View()->UserWheel(-40);
    View()->UserWheel(-40);
    EXPECT_EQ(d->yScroll, top);
    View()->UserWheel(-40);
    const int line = d->yScroll - top;
    EXPECT_GT(line, 0) << "three notches of 40: one line down";
    View()->UserWheel(120);
    View()->UserWheel(-120);
    EXPECT_EQ(d->yScroll, top + line);
    View()->UserKey(pui::kKeyHome);
    EXPECT_EQ(d->yScroll, d->scrollMin[1]);
    EXPECT_EQ(View()->GetScrollPos(1), 0) << "the scroll bar follows";
}

TEST_F(EntryFrameTest, DeletedAndVoidedFormsShowTheirStampInAPageShapedFrame) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(2);
    struct Case {
        int cmd;
        const char* picture;
        bool landscape;
    } cases[] = {{CDEntSplit::kCmdVoidForm, "DEntry_V", false},
                 {CDEntSplit::kCmdDeleteForm, "DEntry_D", true}};
    int form = 1;
    for (const Case& c : cases) {
        DOCUMENT* d = EntryDoc();
        if (c.landscape) std::swap(d->paperWidth, d->paperHeight);
        ASSERT_EQ(AnsEnt_Frame()->SendMessage(WM_DENT_GOTOFORM, 0, form), 1);
        Script yes;
        yes.MsgBox(pui::kIdYes);
        ASSERT_TRUE(Run(c.cmd));
        const pui::Image shot = View()->Grab();
        ASSERT_FALSE(shot.Empty());
        auto at = [&](int x, int y) { return shot.argb[size_t(y * shot.width + x)] & 0xFFFFFF; };
        // The frame's black edges along the middle row and column.
        int left = -1, right = -1, topEdge = -1, bottom = -1;
        for (int x = 0; x < shot.width; x++)
            if (at(x, shot.height / 2) == 0) (left < 0 ? left : right) = x;
        for (int y = 0; y < shot.height; y++)
            if (at(shot.width / 2, y) == 0) (topEdge < 0 ? topEdge : bottom) = y;
        ASSERT_GE(left, 0) << c.picture;
        ASSERT_GE(topEdge, 0) << c.picture;
        EXPECT_EQ(c.landscape, right - left > bottom - topEdge) << c.picture;
        // The stamp at its own size in the frame's middle.
        const pui::Image* p = Res_DibFile(c.picture);
        ASSERT_NE(p, nullptr);
        const int px = (left + right + 1 - p->width) / 2,
                  py = (topEdge + bottom + 1 - p->height) / 2;
        int same = 0;
        for (int y = 0; y < p->height; y++)
            for (int x = 0; x < p->width; x++)
                same += at(px + x, py + y) == (p->argb[size_t(y * p->width + x)] & 0xFFFFFF);
        EXPECT_GT(same, p->width * p->height * 99 / 100) << c.picture;
        if (c.landscape) std::swap(d->paperWidth, d->paperHeight);
        form++;
    }
}

TEST_F(EntryFrameTest, FrameCommandsRunTheirDialogs) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(1);
    // Data cleaning, printing with data, replacing and finding are there.
    for (int id : {int(CDEntSplit::kCmdDataCleaning), int(CDEntSplit::kCmdPrintWithData),
                   int(CDEntSplit::kCmdAnswerReplace), int(CDEntSplit::kCmdFindSelect),
                   int(CDEntSplit::kCmdFindSame), int(CDEntSplit::kCmdFindDups)})
        EXPECT_TRUE(Frame()->QueryCommand(id).enabled) << id;
    // The navigators are made hidden with the frame and shown by their
    // commands.
    pui::Wnd* same = AnsEnt_Frame()->Navigator(2);
    ASSERT_NE(same, nullptr);
    EXPECT_FALSE(same->IsShown());
    ASSERT_TRUE(Run(CDEntSplit::kCmdFindSelect));
    pui::ProcessEvents();
    EXPECT_TRUE(AnsEnt_Frame()->Navigator(1)->IsShown());
    // The Cleaning Navigator: Data Cleaning's "Apply and Clean" brings it up
    // on the selected question, its "Setup..." runs Data Cleaning again.
    pui::Wnd* cleaning = AnsEnt_Frame()->Navigator(0);
    ASSERT_NE(cleaning, nullptr);
    EXPECT_FALSE(cleaning->IsShown());
    {
        Script s;
        s.Press(1330, 3676);
        ASSERT_TRUE(Run(CDEntSplit::kCmdDataCleaning));
        pui::ProcessEvents();
        EXPECT_TRUE(cleaning->IsShown());
        EXPECT_EQ(S()->curForm, 2);
        s.Press(1330, pui::kIdCancel);
        EXPECT_TRUE(static_cast<pui::Dialog*>(cleaning)->Press(3677));
        EXPECT_FALSE(cleaning->IsShown());
    }
    // The mass edits run their dialogs over the saved forms and come back to
    // the form being typed.
    for (const auto& [cmd, dlg] : {std::pair{int(CDEntSplit::kCmdMassDelete), 1373},
                                   {int(CDEntSplit::kCmdMassReplace), 1374}}) {
        Script s;
        std::string all;
        s.Dialog(dlg, [&all](pui::TopWnd& w) {
            all = w.AsDialog()->GetItemText(4041);
            w.Press(pui::kIdCancel);
        });
        ASSERT_TRUE(Run(cmd)) << cmd;
        EXPECT_EQ(all, "All 1 Forms in Database");
        EXPECT_EQ(S()->curForm, 2);
        EXPECT_FALSE(S()->state & ENT_ST_ENDING);
    }
    // The editing commands reach the edit pane as its messages.
    const std::pair<int, int> edits[] = {{CDEntSplit::kCmdCut, WM_DENT_CUT},
                                         {CDEntSplit::kCmdCopy, WM_DENT_COPY},
                                         {CDEntSplit::kCmdPaste, WM_DENT_PASTE},
                                         {CDEntSplit::kCmdDelete, WM_DENT_CLEAR},
                                         {CDEntSplit::kCmdClearAnswer, WM_DENT_CLEARANS}};
    for (const auto& [cmd, msg] : edits) {
        edit->got.clear();
        ASSERT_TRUE(Run(cmd)) << cmd;
        ASSERT_EQ(edit->got.size(), 1u) << cmd;
        EXPECT_EQ(edit->got[0][0], msg);
    }
    // Protect Answers: a change marks the project and reloads the form;
    // Cancel changes nothing.
    Proj_ClearChanged();
    {
        Script s;
        s.Dialog(1375, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
        ASSERT_TRUE(Run(CDEntSplit::kCmdProtect));
        EXPECT_FALSE(Proj_IsChanged(0));
    }
    {
        Script s;
        s.Dialog(1375, [](pui::TopWnd& w) {
            w.AsDialog()->CheckItem(4054, 1);
            w.Press(pui::kIdOk);
        });
        ASSERT_TRUE(Run(CDEntSplit::kCmdProtect));
        EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
        EXPECT_TRUE(Options() & 0x20);
    }
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrevForm));
    EXPECT_EQ(S()->curForm, 1);
    Options() &= uint16_t(~0x20);
    for (int id : {int(CDEntSplit::kCmdSpellCheck), int(CDEntSplit::kCmdFillPasswords),
                   int(CDEntSplit::kCmdRefreshLists), int(CDEntSplit::kCmdOptions)})
        EXPECT_TRUE(Frame()->QueryCommand(id).enabled) << id;
    // One questionnaire: nothing to choose for new forms.
    EXPECT_FALSE(Frame()->QueryCommand(CDEntSplit::kCmdNewFormQstnr).enabled);
    // Tools > Options opens the Options sheet.
    {
        Script s;
        s.Sheet([](pui::PropertySheet& sh) { sh.Press(pui::kIdCancel); });
        ASSERT_TRUE(Run(CDEntSplit::kCmdOptions));
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].caption, "Options");
    }
    // The selectable forms leave out the deleted and voided ones.
    TypeForms(0);
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    Answer(2, "two");
    ASSERT_TRUE(Run(CDEntSplit::kCmdNextForm));
    ASSERT_EQ(Ans_GetFormCount(), 2);
    ASSERT_EQ(AnsEnt_Frame()->SendMessage(WM_DENT_GOTOFORM, 0, 1), 1);
    Script yes;
    yes.MsgBox(pui::kIdYes);
    ASSERT_TRUE(Run(CDEntSplit::kCmdVoidForm));
    Answer(2, "changed");
    EXPECT_EQ(AnsEnt_Frame()->SelectableForms(), std::vector<int32_t>{2});
    EXPECT_EQ(Ans_GetFormStatus(-1), 1) << "the form being edited is kept as it was";
    const char* t = nullptr;
    ASSERT_EQ(Ans_GetAnsText(2, 0, S()->curForm, -1, &t), 0);
    EXPECT_STREQ(t, "changed");
}

TEST_F(EntryFrameTest, NewFormQuestionnaireSwitchesTheEmptyNewFormAndCancelKeepsIt) {
    Build({single, written});
    const int d2 = DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0);
    ASSERT_GT(d2, 1);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
    static_cast<TILE_QST*>(r.owned)->qstNum = 2;
    ASSERT_GT(Tile_Insert(Proj_GetDoc(List(), d2)->body, &r, 1, 1, nullptr, 1, 1, 1), 0);
    SaveProject();
    {
        Script s;
        s.Dialog(1395, [](pui::TopWnd& w) {
            ChooseData(*w.AsDialog(), 4289, 1);
            w.Press(pui::kIdOk);
        });
        Frame()->Move(pui::Rect{0, 0, 1400, 1000});
        ASSERT_TRUE(Frame()->RunCommand(32831));
    }
    ASSERT_NE(AnsEnt_Frame(), nullptr);
    StandIn();
    ASSERT_EQ(S()->curDoc, 1);
    ASSERT_TRUE(Frame()->QueryCommand(CDEntSplit::kCmdNewFormQstnr).enabled);
    Proj_ClearChanged();
    {
        // Cancel is no choice of questionnaire 2.
        Script s;
        s.Dialog(1395, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
        ASSERT_TRUE(Run(CDEntSplit::kCmdNewFormQstnr));
        EXPECT_EQ(S()->newFormQstnr, 1);
        EXPECT_FALSE(Proj_IsChanged(0));
    }
    Script s;
    s.Dialog(1395, [d2](pui::TopWnd& w) {
        ChooseData(*w.AsDialog(), 4289, d2);
        w.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Run(CDEntSplit::kCmdNewFormQstnr));
    EXPECT_EQ(S()->newFormQstnr, d2);
    EXPECT_EQ(S()->curDoc, d2) << "the empty new form takes the questionnaire at once";
    EXPECT_EQ(Proj_GetEntryDoc(List())->body->count, 1);
    EXPECT_EQ(S()->curForm, 1);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
}

// A current position out of sight is scrolled a quarter of the form view
// below its top edge; one in sight stays where it is.
TEST_F(EntryFrameTest, TheCurrentPositionIsKeptInSight) {
    Build(std::vector<int>(24, written));
    ASSERT_NE(Open(), nullptr);
    DOCUMENT* d = EntryDoc();
    ASSERT_TRUE(d && d->viewWnd && d->body);
    const auto inView = [this, d](int tile) {
        TILE_REF r{};
        EXPECT_TRUE(Tile_GetRef(d->body, &r, tile, Store()));
        TILE_POS pos{};
        Tile_GetPos(&r, &pos);
        TILE_RECT v{};
        Doc_PageRectToView(d, &v, pos.page, pos.left, pos.top, pos.right, pos.bottom);
        return v;
    };
    // The first tile wholly below the view.
    int below = 0;
    for (int n = 1; n <= d->body->count && !below; ++n)
        if (inView(n).top >= d->viewRect[3]) below = n;
    ASSERT_GT(below, 0);
    S()->curTile = int16_t(below);
    S()->curPart = 1;
    ASSERT_TRUE(Tile_GetRef(d->body, &S()->ref, below, Store()));
    const int16_t before = d->yScroll;
    Ent_ShowCurTile(S());
    EXPECT_NE(d->yScroll, before);
    const int height = d->viewRect[3] - d->viewRect[1];
    EXPECT_NEAR(inView(below).top, d->viewRect[1] + height / 4, std::max<int>(1, d->yStep));
    const int16_t shown = d->yScroll;
    Ent_ShowCurTile(S());
    EXPECT_EQ(d->yScroll, shown);
}

TEST_F(EntryFrameTest, PrintWithDataPrintsTheChosenFormsAndComesBack) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    TypeForms(2);
    ASSERT_EQ(S()->curForm, 3);
    EXPECT_TRUE(Frame()->QueryCommand(CDEntSplit::kCmdPrintWithData).enabled);
    pui::PrintChoice c;
    c.outputFile = DataDir() + "/forms.pdf";
    // A paper other than the document's lays the copy out again.
    c.paperCode = 9;
    Script s;
    // The forms' dialog: forms 1 to 2, one page each.
    s.Dialog(1377, [](pui::TopWnd& w) {
        pui::Dialog* d = w.AsDialog();
        d->Item(4075).Click(); // a range of forms
        d->SetItemText(4076, "1");
        d->SetItemText(4077, "2");
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdYes); // print the 2 forms
    s.Print(c);
    ASSERT_TRUE(Run(CDEntSplit::kCmdPrintWithData));
    EXPECT_EQ(S()->curForm, 3) << "the form being typed comes back";
    // One page for each form.
    const std::vector<uint8_t> pdf = Read(c.outputFile);
    const std::string text(pdf.begin(), pdf.end());
    int pages = 0;
    for (size_t at = text.find("/Type /Page"); at != std::string::npos;
         at = text.find("/Type /Page", at + 1))
        pages += text.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2);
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
