// The edit pane and the pick list of the answer-entry frame, driven as the
// user drives them: typing into the answer box, its keys, the jump box, and
// picking from the lists.
#include "entry_fixture.h"

#include "answers_ui/dent_ansview.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_split.h"
#include "app/mainfrm.h"
#include "platform/ui/docview.h"
#include "platform/ui/system.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qtile_int.h"
#include "report/anslist.h"

namespace {

// Drives the two panes through their real controls and checks the outcome in the session, in the
// stored answers and in the messages sent on. A test first builds and saves a project, then opens
// the frame with its menu command, and sets the position with At, because the session, lists and
// controls exist only once the frame is open. A taken answer shows in the accepted bit of the
// session state, in the text read back for the form, and in a move request to the form view. Once
// Spy has replaced that view, such requests are recorded and not carried out, so the position
// stays where At put it.
constexpr int kShift = 2;

// Stands in for the form view: keeps the messages and scrolls it is sent.
class ViewSpy : public pui::DocViewWnd {
public:
    std::vector<std::vector<int>> got; // message, wparam, lparam
    std::vector<int> scrolls;          // the codes of vertical scrolls

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t w, intptr_t l) override {
        // The messages in this range stop here with result 0, so a move request changes nothing in
        // the session. The rest goes to the base class, which the window needs to work at all. The
        // casts to int keep an lparam of -1 as -1, which the tests compare against.
        if (m >= 1033 && m <= 1060) {
            got.push_back({int(m), int(w), int(l)});
            return 0;
        }
        return pui::DocViewWnd::OnMessage(m, w, l);
    }
    void OnScroll(int bar, int code, int) override {
        // The base class is not called, so a scroll is noted but nothing moves. Codes for a bar
        // other than 1 are dropped.
        if (bar == 1) scrolls.push_back(code);
    }
};

class EntryEditTest : public EntryTest {
protected:
    // Closes a frame the test left open while the session still exists, then destroys the spy, and
    // leaves the session itself to the base class. A test that has closed the frame itself passes
    // straight to the last two steps.
    void TearDown() override {
        if (CDEntSplit* f = AnsEnt_Frame()) {
            Script s;
            if (S()) {
                S()->keepTemp = true;
                // The session holds a bare pointer to the spy. It is cleared before the frame
                // closes, so that nothing is sent through it once the spy is gone.
                if (spy && S()->formView == spy.get()) S()->formView = nullptr;
                // Nothing typed is committed on the way out.
                S()->curTile = 0;
                // An answer of No is queued just for the cases that can bring up the merge
                // question: forms already stored, or a current form with changes. The script has
                // to live until Close below has returned.
                if (Ans_GetFormCount() > 0 || (F() && Ans_SdfIsFormChanged(F())))
                    s.MsgBox(pui::kIdNo);
            }
            f->Close();
        }
        spy.reset();
        EntryTest::TearDown();
    }

    // Returns the number of the new scale, which equals the list's count because the record is
    // appended at the end, or 0 if appending fails. The answer size is set last, after the box
    // count and flags are in place.
    int CheckScale(int boxes, bool several = false, bool na = false) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_CHECKBOX, 1);
        r.boxCount = int16_t(boxes);
        if (several) r.boxes->flags |= kBoxMulti;
        if (na) r.flags |= kScHasNa;
        Scale_SetAnsSize(&r);
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }
    // Both bounds belong to the scale. RatingScale(0, 10, true) gives the eleven steps 0 to 10 and
    // an N/A answer numbered 11.
    int RatingScale(int lo, int hi, bool na) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_RATING, 1);
        r.rateMin = int16_t(lo);
        r.rateMax = int16_t(hi);
        if (na) r.flags |= kScHasNa;
        Scale_SetAnsSize(&r);
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }
    // A written scale of the sub-kind (0x80 one line, 0x180 long answers).
    int WrittenScale(uint32_t sub) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_WRITTEN, 0);
        // Both bits of the sub-kind are cleared before the new ones go in. Otherwise a bit set by
        // Scale_InitRecord could remain and turn 0x80 into 0x180.
        r.flags = (r.flags & ~0x180u) | sub;
        Scale_SetAnsSize(&r);
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }

    // The script covers the opening alone, and the check after it proves that no dialog came up on
    // the way. The result is null if the frame did not open, so callers assert on it before they
    // touch a pane.
    CDEntSplit* Open() {
        Script s;
        EXPECT_TRUE(Frame()->RunCommand(32831));
        EXPECT_TRUE(s.Shown().empty());
        return AnsEnt_Frame();
    }
    // The cast is unchecked and the frame pointer is used directly, so this and the helpers built
    // on it need an open frame.
    CDEntEditView* Edit() { return static_cast<CDEntEditView*>(AnsEnt_Frame()->EditPane()); }
    CDEntAnsView* Pick() { return static_cast<CDEntAnsView*>(AnsEnt_Frame()->PickPane()); }
    pui::Control& Box() { return Edit()->Item(CDEntEditView::kAnswer); }
    // The pane has one list for single and one for several answers, and this looks up the current
    // one at the time of the call. A reference kept across At may belong to the list that is now
    // hidden.
    pui::Control& PickList() { return Pick()->Item(Pick()->ListInUse()); }
    std::string Prompt() { return Edit()->GetItemText(CDEntEditView::kPrompt); }
    // The form view's messages go to a spy from now on.
    ViewSpy& Spy() {
        // The first call creates the window and puts it in the session; later calls return the
        // same one. From then on a commit no longer moves the position, so a test has to call At
        // to go on.
        if (!spy) {
            spy = std::make_unique<ViewSpy>();
            spy->Create(AnsEnt_Frame()->Panes());
            S()->formView = spy.get();
        }
        return *spy;
    }
    // Makes position (tile, part) current, as the form view does.
    void At(int tile, int part = 1) {
        // The reference still describes the old tile, so it is dropped before the numbers change.
        // Text typed but not committed at the old position is not stored by this step.
        Tile_ClearRef(&S()->ref, 0);
        S()->curTile = int16_t(tile);
        S()->curPart = int16_t(part);
        Edit()->SendMessage(WM_DENT_REFRESH);
    }
    // Types the text as a whole and then Enter.
    void Enter(const char* text) {
        ASSERT_TRUE(Box().Type(text));
        // Enter is pressed only if the box still holds exactly what was typed. When typing alone
        // has committed the answer and changed the box, a second commit would follow. A failed
        // ASSERT here leaves this helper but not the test that called it.
        if (Box().GetText() == text) ASSERT_TRUE(Box().PressKey(pui::kKeyEnter));
    }
    // Tells how the latest commit ended: a refused answer clears the bit that an earlier accepted
    // one had set.
    bool Accepted() { return (S()->state & ENT_ST_ACCEPTED) != 0; }
    std::vector<int> Selected() { return PickList().GetSelItems(); }
    std::vector<std::string> Entries() {
        std::vector<std::string> v;
        for (int i = 0; i < PickList().GetCount(); i++)
            v.push_back(PickList().GetItemText(i));
        return v;
    }
    std::string Status() { return Frame()->PaneText(0); }
    // A picture of the pane as it shows, where the dialog pictures go.
    static void Picture(pui::Wnd& w, const char* name) {
        // Without the environment variable no picture is written, so a normal run has no output
        // from here.
        if (const char* dir = std::getenv("ZQ_DLGSHOT_DIR"))
            pui::SaveWindowPng(w, std::string(dir) + "/" + name);
    }
    // Saves the current form and goes to a new one, as F10 does.
    void NextForm() { ASSERT_TRUE(Frame()->RunCommand(CDEntSplit::kCmdNextForm)); }

    // Owned by the test, while the session keeps just a plain pointer to it. That is why TearDown
    // clears the pointer before it frees the window.
    std::unique_ptr<ViewSpy> spy;
};

using V = std::vector<int>;
using Msg = std::vector<int>;

// ---- the edit pane ----

TEST_F(EntryEditTest, TheRefreshNamesTheFormAndPromptsForTheKindOfAnswer) {
    const int rating = RatingScale(1, 5, false);
    // Tile n carries question n on the nth scale of this list, which is how the prompts below can
    // be looked up by tile number.
    Build({single, multi, rating, written, ScaleOf(SC_NUMBERS)});
    ASSERT_NE(Open(), nullptr);
    At(1);
    EXPECT_EQ(Edit()->GetItemText(CDEntEditView::kHeader), "New Form 1");
    const std::vector<std::pair<int, std::string>> prompts = {{1, "One checkbox number:"},
                                                              {2, "One or more box numbers:"},
                                                              {3, "Rating number:"},
                                                              {4, "Single text line (0%):"},
                                                              {5, "Number answer:"}};
    for (auto& [tile, prompt] : prompts) {
        At(tile);
        EXPECT_EQ(Prompt(), prompt) << tile;
        EXPECT_TRUE(Box().IsShown());
    }
    // The loop ended on tile 5. Only the start of the text is compared, so what follows "Form
    // created" is left open.
    EXPECT_EQ(Status().rfind("T5, Q5, Form created ", 0), 0u) << Status();

    // A stored form shows its answer and its place among the forms.
    At(1);
    Enter("2");
    NextForm();
    ASSERT_EQ(Ent_GotoForm(S(), 1), 0);
    At(1);
    // The new form that NextForm opened is not counted until it is saved, so the total is 1 and
    // not 2.
    EXPECT_EQ(Edit()->GetItemText(CDEntEditView::kHeader), "Form 1 of 1");
    EXPECT_EQ(Box().GetText(), "2");
    // A protected form takes no answers.
    S()->protection = 1;
    At(1);
    EXPECT_FALSE(Box().IsShown());
    EXPECT_EQ(Prompt(), "Protected Answer:");
    // Protection is lifted again before the next step, since it would hide the answer box there
    // too.
    S()->protection = 0;
    // Form number -1 stands for the preload form.
    ASSERT_EQ(Ent_GotoForm(S(), -1), 0);
    At(1);
    EXPECT_EQ(Edit()->GetItemText(CDEntEditView::kHeader), "PRELOAD ANSWER");
    EXPECT_EQ(Status(), "ANSWERS FOR PRELOADING NEW FORMS");
}

TEST_F(EntryEditTest, ASingleDigitCommitsWhereEveryAnswerIsOneDigit) {
    // What counts is the longest answer the scale allows, not the one typed. With 5 boxes a "3" is
    // complete; with 12 boxes even "3" waits, because some answers need two digits. In the range
    // -5 to 5 a lone "-" is unfinished and "-2" is complete. Written text always waits.
    Build({CheckScale(5), CheckScale(12), RatingScale(-5, 5, false), written});
    ASSERT_NE(Open(), nullptr);
    Options() |= ENT_OPT_NO_ENTER;
    Spy();
    struct Case {
        int tile;
        const char* typed;
        bool commits;
    };
    for (const Case& c : {Case{1, "3", true}, Case{2, "3", false}, Case{3, "-", false},
                          Case{3, "-2", true}, Case{4, "3", false}}) {
        At(c.tile);
        // Cleared after At, so that only messages caused by the typing are counted.
        spy->got.clear();
        ASSERT_TRUE(Box().Type(c.typed));
        EXPECT_EQ(!spy->got.empty(), c.commits) << c.tile << " " << c.typed;
        if (c.commits) {
            // An lparam of -1 asks for the next position, where a tile number would name one. The
            // spy leaves the position alone, so the answer can be read from the same tile.
            EXPECT_EQ(spy->got.back(), (Msg{WM_DENT_MOVETO, 0, -1}));
            EXPECT_EQ(Text(c.tile, S()->curForm), c.typed);
        }
    }
    // Without the option a digit waits for Enter.
    Options() &= uint16_t(~ENT_OPT_NO_ENTER);
    At(1);
    spy->got.clear();
    ASSERT_TRUE(Box().Type("4"));
    EXPECT_TRUE(spy->got.empty());
    ASSERT_TRUE(Box().PressKey(pui::kKeyEnter));
    EXPECT_EQ(Text(1, S()->curForm), "4");
    EXPECT_EQ(Box().GetText(), "4") << "the Enter is not kept";
}

TEST_F(EntryEditTest, EnterInsideAMultiLineAnswerAddsALineAndInAnEmptyBoxCommits) {
    const int longText = WrittenScale(0x180);
    Build({longText, written});
    QST_RCD* q = Qst_Get(Store(), 1);
    ASSERT_NE(q, nullptr);
    // Build has already saved the project, so the changed question is saved once more before the
    // frame opens.
    q->options |= QST_OPT_MULTILINE;
    SaveProject();
    ASSERT_NE(Open(), nullptr);
    Spy();
    At(1);
    EXPECT_EQ(Prompt(), "One or more text lines (0%):");
    ASSERT_TRUE(Box().Type("first"));
    ASSERT_TRUE(Box().PressKey(pui::kKeyEnter));
    // Type replaces the whole content, so the first line is given again. That the Enter before it
    // did not commit is shown by the spy having received nothing.
    ASSERT_TRUE(Box().Type("first\nsecond"));
    EXPECT_TRUE(spy->got.empty());
    EXPECT_EQ(Box().GetText(), "first\nsecond");
    // Tab commits the lines.
    ASSERT_TRUE(Box().PressKey(pui::kKeyTab));
    EXPECT_TRUE(Accepted());
    EXPECT_EQ(spy->got, (std::vector<Msg>{{WM_DENT_MOVETO, 0, -1}}));
    EXPECT_NE(Text(1, S()->curForm).find("second"), std::string::npos);
    // An Enter in the empty box commits the empty answer.
    spy->got.clear();
    ASSERT_TRUE(Box().Type(""));
    ASSERT_TRUE(Box().PressKey(pui::kKeyEnter));
    EXPECT_EQ(spy->got, (std::vector<Msg>{{WM_DENT_MOVETO, 0, -1}}));
    EXPECT_EQ(Text(1, S()->curForm), "");
}

TEST_F(EntryEditTest, NumberedBoxEntryTypesAndShowsPositionsInDrawingOrder) {
    const int five = CheckScale(5);
    Build({five, CheckScale(4, true)});
    // The mask 0xE covers bits 1 to 3. They are cleared and bit 1 is set, which puts the value 1
    // into that field and leaves the other flags alone.
    Doc()->qstnr->flags = uint16_t((Doc()->qstnr->flags & ~0xEu) | 0x2); // medium code 1
    SaveProject();
    ASSERT_NE(Open(), nullptr);
    TILE_REF r;
    ASSERT_TRUE(Tile_GetRef(Proj_GetEntryDoc(List())->body, &r, 1, Store()));
    ASSERT_NE(r.box, nullptr);
    // The order is set on the entry session's own copy of the document, which is why this comes
    // after Open. Among five reversed boxes, position p is box 6 - p: typing 1 stores 5, and the
    // refresh turns 5 back into 1.
    Box_SetOrdering(r.box, BOX_ORDER_REVERSED);
    At(1);
    EXPECT_EQ(Entries().front(), "1 = ") << "the pick list numbers the positions";
    Enter("1");
    EXPECT_TRUE(Accepted());
    EXPECT_EQ(Text(1, S()->curForm), "5") << "the first box drawn is the last box";
    At(1);
    EXPECT_EQ(Box().GetText(), "1");
    EXPECT_EQ(Selected(), V{0});
    // A position the area does not have is refused.
    Script s;
    s.Dialog(1015, [](pui::TopWnd& w) { w.Press(2802); });
    Enter("6");
    EXPECT_FALSE(Accepted());
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "Answer Entry Mismatch");
    EXPECT_EQ(Text(1, S()->curForm), "5");
    // Several positions, each turned into its box's code.
    At(2);
    // Only the first tile was reversed. Here the drawing order is that of the boxes, so positions
    // 1 and 3 are stored as 1 and 3.
    Enter("1 3");
    EXPECT_EQ(Text(2, S()->curForm), "1 3");
    At(2);
    EXPECT_EQ(Box().GetText(), "1 3");
}

TEST_F(EntryEditTest, TheTextPercentageCountsAgainstTheAllowedLength) {
    Build({WrittenScale(0x80), WrittenScale(0x180)});
    ASSERT_NE(Open(), nullptr);
    At(1);
    ASSERT_TRUE(Box().Type(std::string(100, 'x')));
    // 100 characters are half of the 200 that one line may hold.
    EXPECT_EQ(Prompt(), "Single text line (50%):");
    At(2);
    ASSERT_TRUE(Box().Type(std::string(100, 'x')));
    // The scale for long answers still prompts for a single line, because this question lacks the
    // multi-line option.
    EXPECT_EQ(Prompt(), "Single text line (1%):") << "10,000 characters allowed";
}

TEST_F(EntryEditTest, TheKeysCommitAndStepAndARefusedAnswerStays) {
    Build({CheckScale(5), written, written});
    ASSERT_NE(Open(), nullptr);
    Spy();
    At(2);
    ASSERT_TRUE(Box().Type("red"));
    ASSERT_TRUE(Box().PressKey(pui::kKeyEnter, kShift));
    EXPECT_EQ(Text(2, S()->curForm), "red");
    // The two numbers after the message are the tile and the part to go to.
    EXPECT_EQ(spy->got, (std::vector<Msg>{{WM_DENT_GOTOPOS, 1, 1}})) << "back to tile 1";
    spy->got.clear();
    At(3);
    ASSERT_TRUE(Box().Type("blue"));
    ASSERT_TRUE(Box().PressKey(pui::kKeyTab, kShift));
    EXPECT_EQ(spy->got, (std::vector<Msg>{{WM_DENT_GOTOPOS, 2, 1}}));
    spy->got.clear();
    // The spy did not carry out the step back, so the box still belongs to tile 3 and "green"
    // replaces "blue" there.
    ASSERT_TRUE(Box().Type("green"));
    ASSERT_TRUE(Box().PressKey(pui::kKeyEnter, 1));
    EXPECT_EQ(Box().GetText(), "green") << "Ctrl+Enter does nothing";
    ASSERT_TRUE(Box().PressKey(pui::kKeyTab));
    EXPECT_EQ(spy->got, (std::vector<Msg>{{WM_DENT_MOVETO, 0, -1}}));
    EXPECT_EQ(Text(3, S()->curForm), "green");

    // "Correct" leaves the typed answer refused, selected, and nothing moves.
    spy->got.clear();
    At(1);
    const int beeps = pui::BeepCount();
    {
        Script s;
        s.Dialog(1015, [](pui::TopWnd& w) {
            EXPECT_NE(w.AsDialog()->GetItemText(2803).find("\"9\""), std::string::npos);
            w.Press(2802);
        });
        Enter("9");
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].caption, "Answer Entry Mismatch");
    }
    EXPECT_GT(pui::BeepCount(), beeps);
    EXPECT_FALSE(Accepted());
    EXPECT_TRUE(spy->got.empty());
    int a = 0, b = 0;
    Box().GetSel(a, b);
    // The selection runs over the one character typed, so the next keystroke replaces the refused
    // answer.
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));
    // "Ignore" counts it accepted; the form keeps its old answer.
    Script s;
    s.Dialog(1015, [](pui::TopWnd& w) { w.Press(3328); });
    // The box still holds the refused "9", so it is emptied before the same answer is typed again.
    Box().Type("");
    Enter("9");
    EXPECT_TRUE(Accepted());
    // Tile 1 never had an answer taken, so the old answer that stays is the empty one.
    EXPECT_EQ(Text(1, S()->curForm), "");
    EXPECT_EQ(spy->got, (std::vector<Msg>{{WM_DENT_MOVETO, 0, -1}}));
}

TEST_F(EntryEditTest, TheJumpBoxTakesTheFormsThereAreAndOneMore) {
    Build({single, written});
    ASSERT_NE(Open(), nullptr);
    for (const char* a : {"1", "2"}) {
        At(1);
        Enter(a);
        NextForm();
    }
    ASSERT_EQ(S()->curForm, 3);
    ASSERT_EQ(Ent_GotoForm(S(), 1), 0);
    pui::Control& jump = Edit()->Item(CDEntEditView::kJumpBox);
    // Two forms are stored, so 1 to 3 are valid and 3 is the new form. "0" lies below the range,
    // "4" above it, and "x" is no number.
    for (const char* bad : {"0", "4", "x"}) {
        const int beeps = pui::BeepCount();
        ASSERT_TRUE(jump.Type(bad));
        ASSERT_TRUE(jump.PressKey(pui::kKeyEnter));
        EXPECT_EQ(pui::BeepCount(), beeps + 1) << bad;
        EXPECT_EQ(S()->curForm, 1) << bad;
    }
    ASSERT_TRUE(jump.Type("3"));
    ASSERT_TRUE(jump.PressKey(pui::kKeyEnter));
    EXPECT_EQ(S()->curForm, 3);
    ASSERT_TRUE(jump.Type("2"));
    ASSERT_TRUE(Edit()->Press(CDEntEditView::kJump));
    EXPECT_EQ(S()->curForm, 2);
    EXPECT_EQ(Edit()->GetItemText(CDEntEditView::kHeader), "Form 2 of 2");
    // A jump that succeeds empties the box for the next number.
    EXPECT_EQ(jump.GetText(), "");
    // "<" and ">" step as F9 and F10 do.
    ASSERT_TRUE(Edit()->Press(CDEntEditView::kPrevForm));
    EXPECT_EQ(S()->curForm, 1);
    ASSERT_TRUE(Edit()->Press(CDEntEditView::kNextForm));
    EXPECT_EQ(S()->curForm, 2);
}

TEST_F(EntryEditTest, TheWheelAndTheEditCommandsAndTheBoxsPlace) {
    Build({written, written});
    CDEntSplit* f = Open();
    ASSERT_NE(f, nullptr);
    // The answer box keeps its place in the form and takes the pane's room.
    const pui::Rect pane = Edit()->ClientRect(), box = Box().GetRect();
    const pui::DialogTemplate* t = pui::FindDialogTemplate(1018);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(box.left, 0);
    // The left margin is repeated on the right, and the width never drops below 100. A pane 300
    // wide with a margin of 10 gives a box of 280.
    EXPECT_EQ(box.right - box.left, std::max(100, pane.Width() - 2 * box.left));
    EXPECT_EQ(box.bottom, pane.Height() - box.left);
    EXPECT_GT(box.Height(), pui::DluToPixelsY(t->Find(3459)->rect.h)) << "room for more lines";

    Spy();
    At(1);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(Box().Wheel(40));
    // Three turns of 40 make one notch: the desktop's lines a notch.
    const size_t lines = size_t(pui::WheelScrollLines());
    EXPECT_EQ(spy->scrolls, V(lines, pui::kSbLineUp)) << "three turns of 40 make one notch";
    ASSERT_TRUE(Box().Wheel(-120));
    V both(lines, pui::kSbLineUp);
    both.insert(both.end(), lines, pui::kSbLineDown);
    EXPECT_EQ(spy->scrolls, both);

    ASSERT_TRUE(Box().Type("abcdef"));
    Box().SetSel(0, 3);
    Edit()->SendMessage(WM_DENT_CUT);
    EXPECT_EQ(Box().GetText(), "def");
    EXPECT_EQ(ClipText(), "abc");
    // An empty selection at the end is just the caret, so the paste adds "abc" after "def" and
    // replaces nothing.
    Box().SetSel(3, 3);
    Edit()->SendMessage(WM_DENT_PASTE);
    EXPECT_EQ(Box().GetText(), "defabc");
    Box().SetSel(0, 2);
    Edit()->SendMessage(WM_DENT_COPY);
    EXPECT_EQ(ClipText(), "de");
    // Copying left both text and selection as they were, so this removes "de" from "defabc".
    Edit()->SendMessage(WM_DENT_CLEAR);
    EXPECT_EQ(Box().GetText(), "fabc");
    Edit()->SendMessage(WM_DENT_CLEARANS);
    EXPECT_EQ(Box().GetText(), "");
    // The answer box holds at most 10,000 characters, the jump box 100.
    ASSERT_TRUE(Box().Type(std::string(10001, 'y')));
    EXPECT_EQ(Box().GetText().size(), 10000u);
    ASSERT_TRUE(Edit()->Item(CDEntEditView::kJumpBox).Type(std::string(101, '1')));
    EXPECT_EQ(Edit()->GetItemText(CDEntEditView::kJumpBox).size(), 100u);
}

// ---- the pick list ----

TEST_F(EntryEditTest, ThePickListSwitchesListsAndMarksWhatIsTyped) {
    const int four = CheckScale(4, true);
    Build({single, four, single});
    ASSERT_NE(Open(), nullptr);
    At(1);
    EXPECT_EQ(Pick()->ListInUse(), CDEntAnsView::kSingleList);
    EXPECT_TRUE(Pick()->Item(CDEntAnsView::kSingleList).IsShown());
    EXPECT_EQ(Pick()->GetItemText(CDEntAnsView::kTitle), "Answers:");
    At(2);
    EXPECT_EQ(Pick()->ListInUse(), CDEntAnsView::kMultiList);
    EXPECT_TRUE(Pick()->Item(CDEntAnsView::kMultiList).IsShown());
    EXPECT_FALSE(Pick()->Item(CDEntAnsView::kSingleList).IsShown());
    EXPECT_EQ(Entries().size(), 4u);
    ASSERT_TRUE(Box().Type("2;4"));
    EXPECT_EQ(Selected(), (V{1, 3}));
    Picture(*Edit(), "entry_edit_pane.png");
    Picture(*Pick(), "entry_pick_list.png");
    for (const char* none : {"0", "5", ""}) {
        ASSERT_TRUE(Box().Type(none));
        EXPECT_EQ(Selected(), V{}) << none;
    }
    // Picking three boxes puts their numbers into the box in list order.
    for (int i : {3, 0, 1})
        ASSERT_TRUE(PickList().Choose(i));
    // The lines were picked in the order 4, 1, 2, but the text follows the list. In the list for
    // several answers a space follows the last number too, while a single pick below gives a bare
    // "2".
    EXPECT_EQ(Box().GetText(), "1 2 4 ");
    At(3);
    EXPECT_EQ(Pick()->ListInUse(), CDEntAnsView::kSingleList);
    EXPECT_TRUE(Pick()->Item(CDEntAnsView::kSingleList).IsShown());
    EXPECT_FALSE(Pick()->Item(CDEntAnsView::kMultiList).IsShown());
    ASSERT_TRUE(PickList().Choose(1));
    EXPECT_EQ(Box().GetText(), "2");
    // A double-click commits and steps on through the form view.
    Spy();
    ASSERT_TRUE(PickList().DoubleClick(0));
    // The pending events are run before the spy is read, so a step that was posted and not sent
    // directly has arrived by then.
    pui::ProcessEvents();
    ASSERT_FALSE(spy->got.empty());
    EXPECT_EQ(spy->got.back()[0], int(WM_DENT_NEXTPOS));
}

TEST_F(EntryEditTest, ARatingWithNaListsItsStepsAndTheNaLine) {
    Build({RatingScale(0, 10, true)});
    ASSERT_NE(Open(), nullptr);
    At(1);
    const std::vector<std::string> e = Entries();
    ASSERT_EQ(e.size(), 12u);
    EXPECT_EQ(e[0], "0");
    EXPECT_EQ(e[10], "10");
    // The N/A answer takes the number after the highest step, here 10 + 1. As the scale starts at
    // 0, line index and answer are the same number.
    EXPECT_EQ(e[11].rfind("11 - ", 0), 0u) << e[11];
    ASSERT_TRUE(Box().Type("11"));
    EXPECT_EQ(PickList().GetCurSel(), 11);
    ASSERT_TRUE(Box().Type("12"));
    EXPECT_EQ(PickList().GetCurSel(), -1);
    ASSERT_TRUE(PickList().Choose(3));
    EXPECT_EQ(Box().GetText(), "3");
}

TEST_F(EntryEditTest, AnswersGivenBeforeAreListedAndSomePositionsShowNoList) {
    Build({written, single, written, single});
    int16_t first[256] = {}, last[256] = {};
    // The index is the answer and the value is the tile to go to. Entries left at 0 cause no skip.
    first[1] = 4; // the answer 1 to tile 2 passes over tile 3
    ASSERT_EQ(Skip_Set(Doc()->body, SKIP_TYPE_SKIP, 2, 2, 0, 0, "", first, last), 0);
    SaveProject();
    ASSERT_NE(Open(), nullptr);
    At(1);
    Enter("Apple");
    At(1);
    EXPECT_EQ(Pick()->GetItemText(CDEntAnsView::kTitle), "Answers (1) Reference:");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Apple"});
    EXPECT_TRUE(Pick()->Item(CDEntAnsView::kRefresh).IsShown());
    // The frame rebuilds the lists from the answers and shows them again.
    ASSERT_TRUE(Pick()->Press(CDEntAnsView::kRefresh));
    pui::ProcessEvents();
    EXPECT_EQ(Entries(), std::vector<std::string>{"Apple"});
    ASSERT_TRUE(Box().Type("ap"));
    EXPECT_EQ(PickList().GetCurSel(), 0) << "a prefix without regard to case";
    At(2);
    EXPECT_FALSE(Pick()->Item(CDEntAnsView::kRefresh).IsShown());

    auto noList = [&](const char* why) {
        EXPECT_TRUE(Pick()->Item(CDEntAnsView::kNoList).IsShown()) << why;
        EXPECT_FALSE(PickList().IsShown()) << why;
    };
    // A list that met a problem shows none.
    ANS_VALUE_LIST* l = Qst_GetWritAnsList(Qst_Get(Store(), 3), 1);
    ASSERT_NE(l, nullptr);
    // The problem code is written straight into the list's flags, with the other bits kept, so the
    // case needs no real list of that size.
    l->flags =
        uint16_t((l->flags & ~ANSLIST_PROBLEM_MASK) | (TP_OVER_250 << ANSLIST_PROBLEM_SHIFT));
    At(3);
    noList("problem");
    EXPECT_EQ(Pick()->GetItemText(CDEntAnsView::kTitle), "Answer Reference List:");
    At(2);
    EXPECT_TRUE(PickList().IsShown());
    // A protected form: no list, and picks do nothing.
    S()->protection = 1;
    At(2);
    noList("protected");
    // The box is emptied so that a pick which did get through would show up as text.
    Box().SetText("");
    Pick()->PickSelection();
    EXPECT_EQ(Box().GetText(), "");
    S()->protection = 0;
    // A passed-over tile; leaving it keeps the answer it has.
    At(3);
    // Tile 2 has no answer yet, so tile 3 can still be filled in. The skip takes effect only when
    // 1 is entered on tile 2.
    Enter("kept");
    At(2);
    Enter("1");
    At(3);
    noList("skipped");
    EXPECT_EQ(Prompt(), "Skipped Question");
    Edit()->SendMessage(WM_DENT_COMMIT);
    EXPECT_TRUE(Accepted());
    EXPECT_EQ(Text(3, S()->curForm), "kept");
    // A voided form.
    NextForm();
    ASSERT_EQ(Ent_GotoForm(S(), 1), 0);
    // The status applies to the form the data file is on, so form 1 has to be made current first.
    ASSERT_EQ(Ans_SdfSetFormStatus(F(), 1), 0);
    At(2);
    noList("voided");
    EXPECT_FALSE(Box().IsShown());
}

TEST_F(EntryEditTest, ThePickListKeepsItsMarginsAsThePaneGrows) {
    Build({single});
    ASSERT_NE(Open(), nullptr);
    At(1);
    const pui::Rect pane = Pick()->ClientRect();
    const pui::Rect list = PickList().GetRect();
    const pui::Rect button = Pick()->Item(CDEntAnsView::kRefresh).GetRect();
    ASSERT_GT(list.left, 0);
    EXPECT_EQ(list.Width(), std::max(100, pane.Width() - 2 * list.left));
    EXPECT_EQ(button.bottom, pane.Height() - list.left);
    // The gap between list and button is the same as the side margin, so the list takes up all the
    // height that is left.
    EXPECT_EQ(list.bottom, button.top - list.left);
}

// ---- a whole session ----

TEST_F(EntryEditTest, FormsTypedInThePaneAreInTheProjectWhenItIsOpenedAgain) {
    Build({single, written, written});
    int16_t first[256] = {}, last[256] = {};
    first[1] = 3; // the answer 1 skips to tile 3
    ASSERT_EQ(Skip_Set(Doc()->body, SKIP_TYPE_SKIP, 1, 1, 0, 0, "", first, last), 0);
    SaveProject();
    ASSERT_NE(Open(), nullptr);
    // A nullptr marks a question the form passes over. Tile 1 is answered before tile 2 is
    // visited, so the skip is already in force when its turn comes.
    const std::vector<std::vector<const char*>> forms = {
        {"1", nullptr, "c1"}, {"2", "b2", "c2"}, {"2", "b3", "c3"}};
    for (const auto& form : forms) {
        for (int t = 1; t <= 3; t++) {
            At(t);
            if (!form[size_t(t - 1)]) {
                EXPECT_FALSE(Box().IsShown()) << "passed over";
                EXPECT_EQ(Prompt(), "Skipped Question");
                continue;
            }
            Enter(form[size_t(t - 1)]);
            EXPECT_TRUE(Accepted()) << form[size_t(t - 1)];
        }
        NextForm();
    }
    // The fourth form, opened by the last step, is still new and does not count.
    EXPECT_EQ(Ans_GetFormCount(), 3);
    {
        Script s;
        // Yes merges the session's answers into the project. That has to happen before the save
        // below, or the file would not contain them.
        s.MsgBox(pui::kIdYes);
        EXPECT_TRUE(AnsEnt_Frame()->Close());
        EXPECT_EQ(s.Shown().size(), 1u);
    }
    ASSERT_EQ(AnsEnt_Frame(), nullptr);
    {
        Script s;
        ASSERT_EQ(Proj_SaveAs(project.c_str(), nullptr, 0, 0), 1);
    }
    Proj_ClearChanged();
    Stop();
    ASSERT_TRUE(Start({project}));
    ASSERT_EQ(Ans_GetFormCount(), 3);
    for (int n = 1; n <= 3; n++)
        for (int q = 1; q <= 3; q++) {
            // A question passed over reads back as empty text, not as an error.
            const char* want = forms[size_t(n - 1)][size_t(q - 1)];
            EXPECT_EQ(Text(q, n), want ? want : "") << n << " " << q;
        }
}

} // namespace

namespace {

// The answer to the password question is one of its PIN file's PINs,
// also in a project opened again.
TEST_F(EntryEditTest, ThePasswordQuestionTakesOnlyThePinsOfItsFile) {
    Build({written, written});
    // Set after Build, which deletes and recreates the questions, and followed by a save so that
    // the reopened project has it.
    PinQuestion(1, {"AB12", "K7QZ"});
    SaveProject();
    Stop();
    ASSERT_TRUE(Start({project}));
    ASSERT_NE(Open(), nullptr);
    At(1);
    // These have four characters as the PINs do, so they are refused for not being in the file and
    // not for their length.
    for (const char* wrong : {"9999", "1234", "5555"}) {
        Script s;
        std::string why;
        s.Dialog(1015, [&](pui::TopWnd& w) {
            why = w.AsDialog()->GetItemText(2803);
            w.Press(2802);
        });
        Box().Type("");
        Enter(wrong);
        ASSERT_EQ(s.Shown().size(), 1u) << wrong;
        EXPECT_NE(why.find("answer is not a valid password"), std::string::npos) << why;
        EXPECT_FALSE(Accepted()) << wrong;
    }
    Box().Type("");
    Enter("K7QZ");
    EXPECT_TRUE(Accepted());
    EXPECT_EQ(Text(1, S()->curForm), "K7QZ");
    // Another question takes any text.
    At(2);
    // The same text was refused on the password question, so the check belongs to that question
    // and not to written answers as such.
    Enter("9999");
    EXPECT_TRUE(Accepted());
}

} // namespace
