/*
 * Drives the question sheet and the dialogs around it (insert elsewhere, merge, split, mixed
 * tiles) through scripted user input, then checks what reached the document, the store and the
 * undo stack. Each test builds questions and tiles, selects tiles and hands an action to the
 * fixture, which queues it before opening the sheet. The action presses buttons and checks page
 * state while the sheet is up, and the stored results are read after it has closed. Answers to
 * message boxes and nested dialogs go into the same script, so they must be queued before the
 * press that brings them up.
 */
#include "editing/grid_merge_dlg.h"
#include "editing/qst_sheet.h"
#include "editing_fixture.h"
#include "appstate/intl.h"
#include "app/textpal.h"
#include "platform/ui/toolwnd.h"
#include "editing/scale_util.h"
#include "project/docops.h"
#include "tiles/tile_number.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "tiles/tile_access.h"
#include "tiles/tile_multi.h"

#include <functional>
#include <set>

namespace {

// Zero-based page positions, used with GetPage and SetActivePage and compared with GetActiveIndex.
// The order matters as well as the values: the wizard's Next goes from kPageText to kPageScale.
enum : int {
    kPageText = 0,
    kPageScale = 1,
    kPageAdvanced = 2,
    kPageDimen = 3,
};
using SheetAct = std::function<void(pui::PropertySheet&)>;

// Fixes the surroundings that the expected numbers depend on: the first document active, view mode
// 2, and inches with a point as decimal sign, so that typed values such as "0.25" read the same on
// every machine.
struct QstSheetTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        Doc()->viewMode = 2;
        INTL_LOCALE us;
        us.metric = false;
        us.decimal = '.';
        // The settings are loaded into a member and then made current by address, so they live as
        // long as the fixture does.
        Intl_LoadSettings(&inches, &us);
        Intl_SetCurrent(&inches);
    }
    void TearDown() override {
        // Dropped before the base teardown and before the member behind it is destroyed, so no
        // later test runs with this fixture's units.
        Intl_SetCurrent(nullptr);
        EditingTest::TearDown();
    }
    INTL_SETTINGS inches;
    static pui::Dialog& Page(pui::PropertySheet& s, int i) { return *s.GetPage(i); }
    // Brings the page to the front first, then looks up the control. A page that refuses to be
    // left fails the expectation here, so tests that expect a refusal call SetActivePage
    // themselves. Some tests ignore the result and call this just to turn to a page.
    static pui::Control& On(pui::PropertySheet& s, int page, int id) {
        EXPECT_TRUE(s.SetActivePage(page));
        return Page(s, page).Item(id);
    }
    // Tiles count from 1. A reference is looked up afresh on each call, and the tests fetch a new
    // one after a sheet has run before they read results from the tile.
    TILE_REF Ref(int t) {
        TILE_REF r{};
        Tile_GetRef(Doc()->body, &r, t, Store());
        return r;
    }
    // Tile t brought into line with its question's scale (kind 5 for boxes).
    TILE_REF Fit(int t, int layout = 0) {
        TILE_REF r = Ref(t);
        const SCALE_RCD* sc =
            Scale_GetRecord(Store()->scales, Qst_Get(Store(), Tile_GetQstNum(&r))->scale);
        // The layout goes in before the fit, so the fit works on the requested layout; 0 leaves
        // the tile's layout as it is. The caller gets a newly looked-up reference, not the one
        // that was passed to the fit.
        if (layout) Qst_AnsAreaSetLayout(&r, layout);
        Qst_TileFitToScale(&r, sc, Doc());
        return Ref(t);
    }
    // Replaces the selection instead of adding to it: everything is cleared, then the listed tiles
    // are selected one by one.
    void Select(std::initializer_list<int> tiles) {
        Tile_ClearSel(Doc()->body, 1);
        for (int t : tiles)
            Tile_Select(Doc()->body, t, 0, 1);
    }
    // Runs the sheet (edit of the selection, or an insert) with the action.
    void Run(int mode, SheetAct act) {
        // The action has to be queued before the sheet opens, because Qst_RunSheet comes back only
        // once the sheet is done. Mode 1 is the insert, run as a wizard with Next and Finish; the
        // tests use mode 2 for editing the selection, closed with OK or Cancel.
        script.Sheet(std::move(act));
        Qst_RunSheet(Frame(), mode == 1 ? "Insert New Question" : "Edit Question", mode, mode == 1);
    }
    int AddQstnr(const char* name) { return DocList_AddNewDoc(List(), DOC_QSTNR, name, 0); }
    // The menu text names the newest undo step, so a test can tell whether an edit pushed a step
    // and under which name.
    std::string UndoText() {
        char text[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), text);
        return text;
    }
    // Checks for an empty record first, so a message that never came shows up as a text mismatch.
    std::string LastText() { return script.Shown().empty() ? "" : script.Last().text; }
    Script script;
};

// ---- Question sheet ----

TEST_F(QstSheetTest, WizardFinishWaitsForAScale) {
    // No questions and an empty page: the question and the tile found at the end can come only
    // from this sheet.
    FreshQuestions(0);
    Paper({});
    Run(1, [&](pui::PropertySheet& s) {
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        pui::Dialog& sc = Page(s, kPageScale);
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        EXPECT_EQ(s.GetActiveIndex(), kPageScale);
        EXPECT_EQ(Rows(sc, 2017).at(0), "<pick one>");
        EXPECT_FALSE(sc.Item(2106).IsShown());
        EXPECT_FALSE(sc.Item(2114).IsShown());
        // Next without a scale explains and stays.
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        EXPECT_EQ(s.GetActiveIndex(), kPageScale);
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        ChooseData(sc, 2017, ScaleOf(SC_CHECKBOX));
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        EXPECT_TRUE(sc.Item(2114).IsShown());
        EXPECT_EQ(sc.GetItemText(2114), "Place Scale:");
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
    });
    // Index 1 because the sheet itself is the first window recorded. The refusal by Next is
    // captioned "Question Scale", while the refusal by Finish, tested further down, is captioned
    // "Question Edit".
    EXPECT_EQ(script.Shown()[1].caption, "Question Scale");
    ASSERT_EQ(Qst_Count(Store()), 1);
    ASSERT_EQ(Doc()->body->count, 1);
    TILE_REF t = Ref(1);
    EXPECT_EQ(Tile_GetQstNum(&t), 1);
    EXPECT_EQ(Qst_Get(Store(), 1)->scale, ScaleOf(SC_CHECKBOX));
    EXPECT_NE(UndoText().find("Question Insert"), std::string::npos) << UndoText();
}

TEST_F(QstSheetTest, TheScaleDescriptionListsTheBoxLabels) {
    FreshQuestions(0);
    Paper({});
    const SCALE_RCD* boxes = Scale_GetRecord(Store()->scales, ScaleOf(SC_CHECKBOX));
    ASSERT_TRUE(boxes);
    // The test needs a short scale: with fewer than eight boxes the description is expected to
    // name each label and to carry no "more".
    ASSERT_LT(Scale_GetBoxCount(boxes), 8);
    Run(1, [&](pui::PropertySheet& s) {
        pui::Dialog& sc = Page(s, kPageScale);
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        ChooseData(sc, 2017, ScaleOf(SC_CHECKBOX));
        const std::string peek = sc.GetItemText(2041);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(peek.rfind("Checkboxes, ", 0), 0u) << peek;
        EXPECT_EQ(peek.find("more"), std::string::npos) << peek;
        for (int b = 1; b <= Scale_GetBoxCount(boxes); ++b) {
            const char* label = Scale_GetBoxLabel(boxes, b, 0, nullptr);
            ASSERT_TRUE(label && *label);
            EXPECT_NE(peek.find(label), std::string::npos) << label << " in " << peek;
        }
        s.Press(pui::kIdCancel);
    });
}

TEST_F(QstSheetTest, OkWithoutAScaleKeepsTheSheet) {
    FreshQuestions(0);
    Paper({});
    Run(1, [&](pui::PropertySheet& s) {
        // Finish forced on while no scale was chosen: the validation refuses.
        s.Item(pui::kIdWizFinish).Show(true);
        s.Item(pui::kIdWizFinish).Enable(true);
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        // Press reports true although the sheet refused to close, so the refusal is seen from
        // IsEnded. The same holds for the refused OK in the entry columns test.
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(script.Last().caption, "Question Edit");
        EXPECT_NE(script.Last().text.find("before going to the next step"), std::string::npos);
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Qst_Count(Store()), 0);
    EXPECT_EQ(Doc()->body->count, 0);
}

TEST_F(QstSheetTest, DifferingWidthsStayWhileTheAlignmentApplies) {
    FreshQuestions(2);
    Paper({{1, 2}});
    TILE_REF a = Ref(1), b = Ref(2);
    // Two different widths leave the sheet no common value to show: the width box comes up blank
    // and disabled. Pressing OK must then write the alignment to both tiles and leave 4000 and
    // 5000 as they were, not overwrite them with the blank.
    Tile_SetWidth(&a, 4000);
    Tile_SetWidth(&b, 5000);
    Select({1, 2});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Control& w = On(s, kPageDimen, 2044);
        EXPECT_EQ(w.GetText(), "");
        EXPECT_FALSE(w.IsEnabled());
        EXPECT_TRUE(On(s, kPageText, 2009).Click());
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    a = Ref(1);
    b = Ref(2);
    EXPECT_EQ(Tile_GetWidth(&a), 4000);
    EXPECT_EQ(Tile_GetWidth(&b), 5000);
    EXPECT_EQ(Qst_TileTextAlign(&a), 2);
    EXPECT_EQ(Qst_TileTextAlign(&b), 2);
}

TEST_F(QstSheetTest, ScopeFollowsWhereTheQuestionShows) {
    FreshQuestions(2);
    List()->options |= DOCLIST_OPT_SHARED_QSTS;
    // Tiles 1 and 3 show question 1 and tile 2 shows question 2, so question 1 is the one with a
    // use outside a one-tile selection.
    Paper({{1, 2, 1}});
    // Question 2 shows only in its selected tile: no scope choice, no note.
    Select({2});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& q = Page(s, kPageText);
        EXPECT_FALSE(q.Item(4250).IsShown());
        EXPECT_FALSE(q.Item(2108).IsShown());
        EXPECT_FALSE(q.Item(4923).IsShown());
        s.Press(pui::kIdCancel);
    });
    // Question 1 shows in tile 3 as well: scope 1 keeps the question's own
    // properties out of reach while the tile's stay editable.
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& q = Page(s, kPageText);
        EXPECT_TRUE(q.Item(4250).IsShown());
        EXPECT_EQ(q.IsItemChecked(2108), 1);
        EXPECT_EQ(q.GetItemText(4923), "Editing properties of the selected underlying "
                                       "question(s) whereever used (selected on this dialog's "
                                       "Question tab)");
        EXPECT_FALSE(q.Item(4251).IsShown());
        // From the question-wide scope, which is the default here, to the tile-only one. Text,
        // label, scale and the minimum answers box belong to the question and lock; alignment and
        // the other tile settings stay open.
        EXPECT_TRUE(q.Item(2116).Click());
        EXPECT_FALSE(q.Item(2000).IsEnabled());
        EXPECT_FALSE(q.Item(2033).IsEnabled());
        EXPECT_TRUE(q.Item(2009).IsEnabled());
        EXPECT_TRUE(q.Item(3101).IsEnabled());
        EXPECT_TRUE(q.Item(4258).IsEnabled());
        EXPECT_FALSE(On(s, kPageScale, 2017).IsEnabled());
        EXPECT_FALSE(On(s, kPageAdvanced, 3545).IsEnabled());
        // Turns to the page so that the sheet closes with Dimensions in front, which the next run
        // expects to find again.
        On(s, kPageDimen, 2044);
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    // The same selection again: the last page and scope; after a Cancel on
    // another page that page; another selection starts afresh.
    Run(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), kPageDimen);
        On(s, kPageText, 2000);
        EXPECT_EQ(Page(s, kPageText).IsItemChecked(2116), 1);
        On(s, kPageAdvanced, 3545);
        s.Press(pui::kIdCancel);
    });
    Run(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), kPageAdvanced);
        s.Press(pui::kIdCancel);
    });
    Select({2});
    Run(2, [&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), kPageText);
        s.Press(pui::kIdCancel);
    });
}

TEST_F(QstSheetTest, QuestionTextAndLabelAreWritten) {
    FreshQuestions(1);
    Paper({{1}});
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& q = Page(s, kPageText);
        // Text and label are set directly, without the palette or typing, so the label here does
        // not depend on following the text.
        q.Rich(2000).SetText("How old are you?");
        q.Rich(2033).SetText("Age");
        EXPECT_TRUE(q.Item(2100).Click());
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    EXPECT_EQ(Label(1), "Age");
    // The question text is stored as formatted text, so it is reduced to plain characters before
    // the comparison.
    EXPECT_EQ(scaleutil::PlainOf(Lang_GetText(Qst_Get(Store(), 1)->text, 0, 1), 100),
              "How old are you?");
    TILE_REF r = Ref(1);
    EXPECT_EQ(Tile_GetAutoNumLevel(&r, 0), 2);
}

TEST_F(QstSheetTest, LabelFollowsTheTextUntilTyped) {
    FreshQuestions(1);
    Paper({{1}});
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& q = Page(s, kPageText);
        pui::RichCtl& text = q.Rich(2000);
        pui::RichCtl& label = q.Rich(2033);
        CTextEditDlg& pal = TextPal_Get();
        // The focus change is reported to the palette by hand, as the script moves no real focus
        // between the boxes. Typing counts as the user's own only in the box the palette currently
        // holds.
        pal.OnFocusChange(nullptr, &text);
        ASSERT_TRUE(pal.IsCurrentEdit(&text));
        // Selects the whole text, so that typing replaces what is there and does not add to it.
        text.SetSel(0, -1);
        text.Type("Your age");
        EXPECT_EQ(label.GetText(), "Your age");
        pal.OnFocusChange(&text, &label);
        label.SetSel(0, -1);
        label.Type("Age");
        pal.OnFocusChange(&label, &text);
        text.SetSel(0, -1);
        text.Type("Your age in years");
        // The label was typed over by hand in between, which ends the following: the second text
        // goes into the question while the label stays "Age". The flag checked after the run
        // records this on the question.
        EXPECT_EQ(label.GetText(), "Age");
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    EXPECT_EQ(Label(1), "Age");
    EXPECT_TRUE(Qst_Get(Store(), 1)->flags & QST_F_LABEL_FLAG);
}

// The palette serves the modal sheet: it takes input while the sheet is in
// front (its Translation list is the way to a second language) and stands
// clear of the text box it formats.
TEST_F(QstSheetTest, ThePaletteTakesInputBesideTheSheetAndLeavesItsTextBoxClear) {
    FreshQuestions(1);
    Paper({{1}});
    Select({1});
    CTextEditDlg& pal = TextPal_Get();
    ASSERT_TRUE(pal.Exists());
    Run(2, [&](pui::PropertySheet& s) {
        pui::RichCtl& text = Page(s, kPageText).Rich(2000);
        text.SetFocus();
        pal.OnFocusChange(nullptr, &text);
        ASSERT_TRUE(pal.IsCurrentEdit(&text));
        EXPECT_FALSE(pui::IsBlockedByModal(pal));
        int x = 0, y = 0;
        text.ClientToScreen(x, y);
        // The text box in screen coordinates, the same space as the palette's rectangle: its
        // client origin is converted, then its width and height are added.
        const pui::Rect box{x, y, x + text.GetRect().Width(), y + text.GetRect().Height()};
        const pui::Rect p = pal.GetRect();
        // Two rectangles overlap when each starts before the other ends on both axes. The
        // comparisons are strict, so a palette that just touches the edge of the box passes.
        EXPECT_FALSE(p.left < box.right && box.left < p.right && p.top < box.bottom &&
                     box.top < p.bottom)
            << "the palette (" << p.left << "," << p.top << " " << p.Width() << "x" << p.Height()
            << ") covers the text box (" << box.left << "," << box.top << " " << box.Width() << "x"
            << box.Height() << ")";
        EXPECT_TRUE(pal.Item(2310).Click()); // Bold
        EXPECT_TRUE(s.Press(pui::kIdCancel));
    });
    // The sheet gone, the palette is a window of the program again.
    EXPECT_TRUE(pal.Exists());
    EXPECT_FALSE(pui::IsBlockedByModal(pal));
}

// ---- Scaled Entry ----

TEST_F(QstSheetTest, EntryLinesAndColumnsTakeAutoAndRefuseTooMany) {
    FreshQuestions(0);
    int written = 0;
    // Scales are numbered from 1. The loop runs to the end, so the last written scale is the one
    // used.
    for (int n = 1; n <= Store()->scales->count; ++n)
        if (Scale_Kind(Scale_GetRecord(Store()->scales, n)) == SC_WRITTEN) written = n;
    ASSERT_GT(written, 0);
    ASSERT_EQ(AddQ("W", written), 1);
    ASSERT_EQ(AddQ("C", ScaleOf(SC_CHECKBOX)), 2);
    Paper({{1, 2}});
    TILE_REF r = Fit(1);
    // The entry lines box is expected to show for an answer area below the text with lines to the
    // margin, so both are set before the sheet reads the tile.
    Qst_AnsAreaSetRightOfText(&r, 0);
    Qst_AnsAreaSetLayout(&r, ENTRY_LINE_TO_MARGIN);
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Control& lines = On(s, kPageScale, 2122);
        ASSERT_TRUE(lines.IsShown());
        // The values on either side of the allowed 1 to 50. Turning the page validates the one
        // being left, so the refusal shows as a failed page change with the message as its reason.
        for (const char* bad : {"51", "-1"}) {
            lines.SetText(bad);
            script.MsgBox(pui::kIdOk);
            EXPECT_FALSE(s.SetActivePage(kPageDimen)) << bad;
            EXPECT_EQ(LastText(), "Written answer entry lines must by auto, or 1 to 50");
        }
        lines.SetText("auto");
        EXPECT_TRUE(s.SetActivePage(kPageDimen));
        On(s, kPageScale, 2122).SetText("2");
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    r = Ref(1);
    // The line count sits in the answer flags from bit 8 up, so the masked value is shifted down:
    // a typed "2" reads back as 2. More than one line also marks the question itself as
    // multi-line.
    EXPECT_EQ((r.ans->flags & ANS_F_LINES) >> 8, 2);
    EXPECT_TRUE(Qst_Get(Store(), 1)->options & QST_OPT_MULTILINE);
    r = Fit(2, ENTRY_CHECKBOXES);
    ASSERT_NE(r.box, nullptr);
    Qst_AnsAreaSetRightOfText(&r, 0);
    Qst_AnsAreaSetLayout(&r, ENTRY_CHECKBOXES);
    Select({2});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Control& cols = On(s, kPageScale, 2124);
        ASSERT_TRUE(cols.IsShown());
        EXPECT_EQ(cols.GetText(), "auto");
        // One above the upper limit of 31. This refusal comes from OK where the lines test used a
        // page change, so both ways of leaving the page are covered.
        cols.SetText("32");
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdOk));
        EXPECT_FALSE(s.IsEnded());
        EXPECT_EQ(LastText(), "Preferred box columns must be auto, or 1 to 31");
        cols.SetText("3");
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    r = Ref(2);
    // The column count takes the lowest bits of the box flags and needs no shift.
    EXPECT_EQ(int(r.box->flags & BOX_F_COLUMNS), 3);
}

// Whatever rows the Scaled Entry page shows or hides, no two of its visible
// controls overlap.
TEST_F(QstSheetTest, TheScaledEntryPageNeverStacksControls) {
    FreshQuestions(0);
    int written = 0;
    for (int n = 1; n <= Store()->scales->count; ++n)
        if (Scale_Kind(Scale_GetRecord(Store()->scales, n)) == SC_WRITTEN) written = n;
    ASSERT_EQ(AddQ("C", ScaleOf(SC_CHECKBOX)), 1);
    Paper({{1}});
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& page = Page(s, kPageScale);
        ASSERT_TRUE(s.SetActivePage(kPageScale));
        // Reports each overlapping pair as a failure that does not stop the run, with the step
        // that led to it, so one run lists the bad combinations together.
        auto check = [&](const char* when) {
            for (const std::string& f : pui::FindOverlaps(s))
                ADD_FAILURE() << when << ": " << f;
        };
        check("checkbox scale");
        pui::Control& combo = page.Item(2017);
        // The first 12 scales at most, each checked once as chosen and then after each of the
        // three styles. Styles that the scale hides or disables are not clicked, but the page is
        // checked all the same.
        for (int i = 0; i < combo.GetCount() && i < 12; ++i) {
            ASSERT_TRUE(combo.Choose(i));
            check(("scale row " + std::to_string(i)).c_str());
            for (int style : {2106, 2115, 3102}) {
                pui::Control& r = page.Item(style);
                if (r.IsShown() && r.IsEnabled()) r.Click();
                check(("scale row " + std::to_string(i) + ", style " + std::to_string(style))
                          .c_str());
            }
        }
        (void)written;
        s.Press(pui::kIdCancel);
    });
}

TEST_F(QstSheetTest, AnotherKindOfScaleStartsTheLayoutAfresh) {
    FreshQuestions(0);
    std::vector<int> ratings;
    int written = 0;
    for (int n = 1; n <= Store()->scales->count; ++n) {
        const int k = Scale_Kind(Scale_GetRecord(Store()->scales, n));
        if (k == SC_RATING) ratings.push_back(n);
        if (k == SC_WRITTEN && !written) written = n;
    }
    // Two rating scales are needed: the first change crosses from written to rating and must reset
    // the layout, the second stays within ratings and must keep the layout picked in between.
    ASSERT_GE(ratings.size(), 2u);
    ASSERT_EQ(AddQ("W", written), 1);
    Paper({{1}});
    Fit(1);
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& sc = Page(s, kPageScale);
        On(s, kPageScale, 2017);
        ChooseData(sc, 2017, ratings[0]);
        // A layout of the rating group is checked, the written one is gone.
        EXPECT_TRUE(sc.Item(2115).IsShown());
        EXPECT_EQ(sc.IsItemChecked(2106), 0);
        ASSERT_TRUE(sc.Item(2117).IsShown());
        EXPECT_TRUE(sc.Item(2117).Click());
        ChooseData(sc, 2017, ratings[1]);
        // The layout clicked under the first rating scale is still checked under the second, and
        // it is what OK stores, as ENTRY_NUMBERED_RULER.
        EXPECT_EQ(sc.IsItemChecked(2117), 1);
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    TILE_REF r = Ref(1);
    EXPECT_EQ(Qst_AnsAreaLayout(&r), ENTRY_NUMBERED_RULER);
    EXPECT_EQ(Qst_Get(Store(), 1)->scale, ratings[1]);
}

TEST_F(QstSheetTest, KioskNeverOffersNoVisibleEntry) {
    FreshQuestions(1);
    Paper({{1}});
    // The kiosk settings have to exist before the sheet opens, since they decide which entry
    // styles the page shows.
    ASSERT_EQ(Doc_NewKioskSettings(Doc(), 1), 0);
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        On(s, kPageScale, 2017);
        pui::Dialog& sc = Page(s, kPageScale);
        EXPECT_FALSE(sc.Item(2119).IsShown());
        // Either of the two is enough: the rule tested is that some visible way to answer remains,
        // whichever the scale allows.
        EXPECT_TRUE(sc.Item(2115).IsShown() || sc.Item(3102).IsShown());
        s.Press(pui::kIdCancel);
    });
}

// ---- Dimensions ----

TEST_F(QstSheetTest, DimensionsStoreAndRefuse) {
    FreshQuestions(1);
    Paper({{1}});
    Select({1});
    // Lengths are kept at 1440 to the inch, so this is 8.5 inches or 12240. The paper has to be
    // narrower for the refusals below: a width of 9 inches is 12960, and indents of 4 and 4.5
    // inches add up to exactly 12240.
    ASSERT_LT(Doc()->paperWidth, 8 * 1440 + 720);
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& d = Page(s, kPageDimen);
        On(s, kPageDimen, 2048).SetText("1");
        EXPECT_TRUE(d.Item(2782).Click());
        EXPECT_TRUE(d.Item(2052).IsShown());
        d.SetItemText(2052, "0.25");
        EXPECT_TRUE(s.SetActivePage(kPageText));
        // Shown back as typed.
        On(s, kPageDimen, 2048);
        EXPECT_EQ(d.GetItemText(2048), "1");
        EXPECT_EQ(d.IsItemChecked(2782), 1);
        EXPECT_EQ(d.GetItemText(2052), "0.25");
        // Refusals, each named.
        struct BAD {
            int id;
            const char* text;
            const char* name;
        };
        for (const BAD& b : {BAD{2044, "0.05", "Tile width"}, BAD{2044, "9", "Tile width"},
                             BAD{2055, "4.5", "Question combined indents"}}) {
            // The combined case needs a large left indent beside its own value; the others use the
            // harmless 1 inch. After each case the field goes back to "auto", so the next refusal
            // is caused by its own value alone.
            d.SetItemText(2048, b.id == 2055 ? "4" : "1");
            d.SetItemText(b.id, b.text);
            script.MsgBox(pui::kIdOk);
            EXPECT_FALSE(s.SetActivePage(kPageText)) << b.text;
            EXPECT_EQ(LastText(), std::string(b.name) + " value is not usable.");
            d.SetItemText(b.id, "auto");
        }
        d.SetItemText(2048, "1");
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    TILE_REF r = Ref(1);
    // The hanging amount is added to the left indent and taken back on the first line: 1 inch and
    // 0.25 inch give 1440 + 360 = 1800, and the first line starts at -360 from there.
    EXPECT_EQ(Qst_TileLeftIndent(&r), 1800);
    EXPECT_EQ(Qst_TileFirstIndent(&r), -360);
    // The stored value for automatic, which the field shows and accepts as "auto".
    EXPECT_EQ(Tile_GetWidth(&r), -32767);
    // "Indent" of 0 and "Aligned" both store automatic.
    for (int button : {2781, 2780}) {
        Run(2, [&](pui::PropertySheet& s) {
            pui::Dialog& d = Page(s, kPageDimen);
            On(s, kPageDimen, 2048);
            EXPECT_TRUE(d.Item(button).Click());
            if (button == 2781) d.SetItemText(2052, "0");
            EXPECT_TRUE(s.Press(pui::kIdOk));
        });
        r = Ref(1);
        EXPECT_EQ(Qst_TileFirstIndent(&r), -32767) << button;
    }
}

TEST_F(QstSheetTest, SinglePageWebEntryWidthInCharacters) {
    FreshQuestions(0);
    int written = 0;
    for (int n = 1; n <= Store()->scales->count && !written; ++n)
        if (Scale_Kind(Scale_GetRecord(Store()->scales, n)) == SC_WRITTEN) written = n;
    ASSERT_EQ(AddQ("W", written), 1);
    Screen({{1}});
    Fit(1);
    Select({1});
    // The order matters: the second run first checks that the 10 stored by the first run is shown,
    // then sets the width back to automatic.
    for (const char* typed : {"10", "auto"}) {
        Run(2, [&](pui::PropertySheet& s) {
            pui::Dialog& d = Page(s, kPageDimen);
            pui::Control& entry = On(s, kPageDimen, 2062);
            ASSERT_TRUE(entry.IsShown());
            EXPECT_EQ(d.GetItemText(2785), "Entry Width (chars):");
            if (std::string(typed) == "auto") EXPECT_EQ(entry.GetText(), "10");
            entry.SetText(typed);
            EXPECT_TRUE(s.Press(pui::kIdOk));
        });
        TILE_REF r = Ref(1);
        // Typed in characters but stored as a length, 120 for each character: 10 gives 1200.
        EXPECT_EQ(Qst_AnsAreaEntryWidth(&r), std::string(typed) == "10" ? 1200 : -32767);
    }
}

// ---- Advanced Options ----

TEST_F(QstSheetTest, MinimumAnswersDisableTheNaChoice) {
    FreshQuestions(1);
    Paper({{1}});
    TILE_REF r = Fit(1, ENTRY_CHECKBOXES);
    ASSERT_NE(r.box, nullptr);
    Qst_AnsAreaSetWebNaBox(&r, 2);
    // A minimum of one answer and a stored choice of 2 for the NA box are set up together, so the
    // sheet opens with the choice present but out of reach.
    Qst_Get(Store(), 1)->minAns = 1;
    Select({1});
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& a = Page(s, kPageAdvanced);
        On(s, kPageAdvanced, 5272);
        EXPECT_EQ(a.IsItemChecked(3545), 1);
        EXPECT_EQ(a.IsItemChecked(5272), 1);
        EXPECT_FALSE(a.Item(5271).IsEnabled());
        EXPECT_TRUE(a.Item(3545).Click());
        EXPECT_TRUE(a.Item(5271).IsEnabled());
        // Clicked a second time to restore the minimum, so that OK is pressed while the NA choice
        // is disabled. The stored 2, read from bit 25 up, must survive that.
        EXPECT_TRUE(a.Item(3545).Click());
        EXPECT_FALSE(a.Item(5271).IsEnabled());
        EXPECT_TRUE(s.Press(pui::kIdOk));
    });
    r = Ref(1);
    EXPECT_EQ(int((r.box->flags & BOX_F_WEB_NA_BOX) >> 25), 2);
}

TEST_F(QstSheetTest, HiddenBoxesKeepTheirRowsOnlyInScaleOrder) {
    FreshQuestions(0);
    ASSERT_EQ(AddQ("M", ScaleOf(SC_CHECKBOX)), 1);
    Paper({{1}});
    TILE_REF r = Fit(1, ENTRY_CHECKBOXES);
    ASSERT_NE(r.box, nullptr);
    Select({1});
    SCALE_RCD* sc = Scale_GetRecord(Store()->scales, ScaleOf(SC_CHECKBOX));
    ASSERT_GE(Scale_GetBoxCount(sc), 2);
    sc->boxes->flags &= ~6u; // unordered values: the random and custom orders are offered
    // Sums up the grid as one string per row: the text of column 4, with an "h" added when column
    // 2 is marked. Box 1 hidden gives "1h", so order and hidden state are compared in one step.
    auto boxes = [](pui::Dialog& a) {
        std::vector<std::string> v;
        for (int row = 1; row <= a.Grid(2774).GetRowCount(); ++row)
            v.push_back(a.Grid(2774).GetValue(row, 4) +
                        (a.Grid(2774).GetValue(row, 2) == "1" ? "h" : ""));
        return v;
    };
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& a = Page(s, kPageAdvanced);
        On(s, kPageAdvanced, 2774);
        ASSERT_TRUE(a.Item(2774).IsShown());
        EXPECT_TRUE(a.Grid(2774).ClickCell(1, 2));
        // Leaves the page and comes back, so the hidden mark must survive the page being filled
        // again.
        EXPECT_TRUE(s.SetActivePage(kPageDimen));
        On(s, kPageAdvanced, 2774);
        EXPECT_EQ(boxes(a).at(0), "1h");
        // A custom order puts the hidden box at the end; the random order
        // warns once per run.
        EXPECT_TRUE(a.Item(2794).Click());
        EXPECT_EQ(boxes(a).back(), "1h");
        EXPECT_EQ(boxes(a).at(0), "2");
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(a.Item(2792).Click());
        EXPECT_EQ(script.Last().caption, "Randomize");
        EXPECT_EQ(boxes(a).back(), "1h");
        EXPECT_TRUE(a.Item(2790).Click());
        EXPECT_TRUE(a.Item(2792).Click()); // no second warning
        s.Press(pui::kIdCancel);
    });
}

// ---- Insert into other questionnaires ----

TEST_F(QstSheetTest, InsertElsewhereAsksOnlyWithSeveralQuestionnaires) {
    FreshQuestions(1);
    Paper({{1}});
    Tile_ClearSel(Doc()->body, 1);
    using Ask = std::function<void(pui::Dialog&)>;
    // Inserts a question; each answer meets one "Insert Questionnaire Tile"
    // brought up by a Finish.
    auto insert = [&](std::vector<Ask> asks) {
        Run(1, [&](pui::PropertySheet& s) {
            On(s, kPageScale, 2017);
            ChooseData(Page(s, kPageScale), 2017, ScaleOf(SC_CHECKBOX));
            // Each answer gets its own press of Finish, since an answer that cancels keeps the
            // sheet open for the next one. An empty list presses Finish once and expects no
            // question. A sheet still open at the end is cancelled, so that Run can return.
            for (Ask& a : asks) {
                script.Dialog(1404, [a](pui::TopWnd& w) { a(*w.AsDialog()); });
                s.Press(pui::kIdWizFinish);
            }
            if (asks.empty()) s.Press(pui::kIdWizFinish);
            if (!s.IsEnded()) s.Press(pui::kIdCancel);
        });
    };
    insert({});
    EXPECT_EQ(Doc()->body->count, 2);
    const int second = AddQstnr("Second");
    ASSERT_GT(second, 1);
    DOCUMENT* other = Proj_GetDoc(List(), second);
    ASSERT_NE(other->body, nullptr);
    const int before = other->body->count;
    // Cancel keeps the sheet; No Others adds nothing.
    insert(
        {[](pui::Dialog& d) { d.Press(pui::kIdCancel); }, [](pui::Dialog& d) { d.Press(3950); }});
    EXPECT_EQ(Doc()->body->count, 3);
    EXPECT_EQ(other->body->count, before);
    // Nothing selected: at the start of the others; the choice remembered.
    Tile_ClearSel(Doc()->body, 1);
    // Gives the address of a tile's record, used as its identity: tile numbers shift when a tile
    // is inserted, so the new tile is found as the one record that was not in the earlier set.
    const auto rcdAt = [&](int n) {
        TILE_REF r{};
        Tile_GetRef(Doc()->body, &r, n, Store());
        return Tile_RefRcd(&r);
    };
    std::set<const void*> had;
    for (int n = 1; n <= Doc()->body->count; ++n)
        had.insert(rcdAt(n));
    std::string where;
    insert({[&](pui::Dialog& d) {
        where = d.GetItemText(4390);
        d.Item(4392).Click();
        d.Press(4389);
    }});
    EXPECT_EQ(where, "At the start of all other questionnaires");
    ASSERT_EQ(other->body->count, before + 1);
    // The other's new first tile shows the new question (the store has
    // taken the current questionnaire's order since).
    int added = 0;
    for (int n = 1; n <= Doc()->body->count; ++n)
        if (!had.count(rcdAt(n))) added = n;
    ASSERT_GT(added, 0);
    TILE_REF first{}, made{};
    Tile_GetRef(other->body, &first, 1, Store());
    Tile_GetRef(Doc()->body, &made, added, Store());
    EXPECT_EQ(Tile_GetQstNum(&first), Tile_GetQstNum(&made));
    Tile_ClearSel(Doc()->body, 1);
    insert({}); // no question this time
    EXPECT_EQ(other->body->count, before + 2);
    // Master from the master adds nothing.
    List()->options &= uint16_t(~DOCLIST_OPT_INSERT_RULE);
    Tile_ClearSel(Doc()->body, 1);
    insert({[](pui::Dialog& d) { d.Press(3318); }});
    EXPECT_EQ(other->body->count, before + 2);
}

// ---- Merge and split ----

TEST_F(QstSheetTest, MergeStepsQuestionsBothWays) {
    for (int order : {0, 1}) {
        // Rebuilt for each order, because the merge of the first round leaves a single grid tile
        // in place of the six questions.
        FreshQuestions(6);
        Paper({{1, 2, 3, 4, 5, 6}});
        Select({1, 2, 3, 4, 5, 6});
        script.Dialog(1415, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            EXPECT_EQ(d.GetItemText(4495), "New grid to be created from questions");
            const auto options = Rows(d, 4498);
            ASSERT_GE(options.size(), 3u);
            EXPECT_EQ(options[0], "Pick");
            EXPECT_EQ(options[1], "1");
            EXPECT_EQ(options[2], "2 in grid (step questions into Columns then Rows)");
            EXPECT_EQ(options[3], "2 in grid (step questions into Rows then Columns)");
            script.MsgBox(pui::kIdOk);
            d.Press(pui::kIdOk); // nothing picked
            // Entry 2 of the list fills across each row first, entry 3 fills down each column
            // first.
            d.Item(4498).Choose(order == 0 ? 2 : 3);
            script.MsgBox(pui::kIdOk);
            d.Press(pui::kIdOk); // no name
            EXPECT_EQ(script.Last().text, "A name is required for the merged grid.");
            d.SetItemText(4497, "Pairs");
            d.Press(pui::kIdOk);
        });
        Edit_RunMergeGrid(Frame());
        ASSERT_EQ(Doc()->body->count, 1);
        TILE_REF g = Ref(1);
        ASSERT_NE(g.grid, nullptr);
        const GRID_RCD* gr = Qst_GridSlot(Store(), g.grid->gridNum);
        ASSERT_NE(gr, nullptr);
        ASSERT_EQ(gr->rows, 3);
        ASSERT_EQ(gr->cols, 2);
        std::vector<std::string> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back(Label(gr->matrix[i]) + Label(gr->matrix[i + 3]));
        const std::vector<std::string> across = {"Q1Q2", "Q3Q4", "Q5Q6"};
        const std::vector<std::string> down = {"Q1Q4", "Q2Q5", "Q3Q6"};
        EXPECT_EQ(rows, order == 0 ? across : down);
    }
}

TEST_F(QstSheetTest, SplitMarksOneRowOrSeveral) {
    FreshQuestions(6);
    Paper({{1, 2, 3, 4, 5, 6}});
    Select({1, 2, 3, 4, 5, 6});
    script.Dialog(1415, [](pui::TopWnd& w) {
        w.AsDialog()->Item(4498).Choose(1);
        w.AsDialog()->SetItemText(4497, "All");
        w.Press(pui::kIdOk);
    });
    Edit_RunMergeGrid(Frame());
    ASSERT_EQ(Doc()->body->count, 1);
    // The number is kept, not the tile reference, because the tiles change with the split and the
    // remaining grid is looked up by this number afterwards.
    const int g = Ref(1).grid->gridNum;
    Select({1});
    ASSERT_TRUE(Edit_CanSplitGrid());
    script.Dialog(1416, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        pui::GridCtl& grid = d.Grid(4503);
        EXPECT_TRUE(d.Item(4504).Click());
        ASSERT_EQ(grid.GetRowCount(), 6);
        grid.ClickCell(1, 1);
        EXPECT_EQ(grid.GetValue(1, 1), "0");
        // With the one-row choice a new mark replaces the old one: after clicks on rows 3 and 5
        // only row 5 is marked.
        grid.ClickCell(3, 1);
        grid.ClickCell(5, 1);
        EXPECT_EQ(grid.GetValue(3, 1), "0");
        EXPECT_EQ(grid.GetValue(5, 1), "1");
        // Rows into questions: several marks, one name.
        EXPECT_TRUE(d.Item(4505).Click());
        EXPECT_FALSE(d.Item(4501).IsShown());
        EXPECT_EQ(d.GetItemText(4508), "Name of remaining grid:");
        script.MsgBox(pui::kIdOk);
        // Refused although row 5 was marked before, so changing the kind of split starts with no
        // marks.
        d.Press(pui::kIdOk);
        EXPECT_EQ(script.Last().text, "Please mark one of more rows to split out.");
        grid.ClickCell(2, 1);
        grid.ClickCell(4, 1);
        d.Press(pui::kIdOk);
    });
    Edit_RunSplitGrid(Frame());
    // Two of the six rows left, so four remain in the grid, and its tile is joined by one for each
    // of the two new questions: three tiles.
    EXPECT_EQ(Qst_GridSlot(Store(), g)->rows, 4);
    EXPECT_EQ(Doc()->body->count, 3);
}

// ---- Mixed tile edit ----

TEST_F(QstSheetTest, MixedTileWidthsRefusedOrAutomatic) {
    FreshQuestions(1);
    // Question numbers start at 1, so the 0 makes a tile without a question. The selection
    // therefore mixes kinds, and both tiles get the same width so that the dialog has a common
    // value to edit.
    Paper({{1, 0}});
    for (int t : {1, 2}) {
        TILE_REF r = Ref(t);
        Tile_SetWidth(&r, 3000);
    }
    Select({1, 2});
    script.Dialog(1393, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_TRUE(d.Item(4252).IsEnabled());
        for (const char* bad : {"0", "0.05"}) {
            d.SetItemText(4252, bad);
            script.MsgBox(pui::kIdOk);
            d.Press(pui::kIdOk);
            EXPECT_FALSE(d.IsEnded()) << bad;
            EXPECT_EQ(script.Last().text, "Tile width value is not usable.");
        }
        // The other field is now the bad one while the width is already good: one bad value holds
        // back the whole dialog.
        d.SetItemText(4253, "-1");
        d.SetItemText(4252, "auto");
        script.MsgBox(pui::kIdOk);
        d.Press(pui::kIdOk);
        EXPECT_FALSE(d.IsEnded());
        d.SetItemText(4253, "auto");
        d.Press(pui::kIdOk);
    });
    Edit_RunMixedTile(Frame(), 1);
    EXPECT_NE(UndoText().find("Edit Tiles"), std::string::npos) << UndoText();
    for (int t : {1, 2}) {
        TILE_REF r = Ref(t);
        EXPECT_EQ(Tile_GetWidth(&r), -32767) << t;
    }
    // A step with a known name on top of the stack: if Cancel pushed anything, the menu text would
    // no longer show it.
    Undo_Push(Undo_GetStack(), "Marker");
    script.Dialog(1393, [](pui::TopWnd& w) { w.Press(pui::kIdCancel); });
    Edit_RunMixedTile(Frame(), 1); // Cancel pushes nothing
    EXPECT_NE(UndoText().find("Marker"), std::string::npos) << UndoText();
}

// ---- Through the frame's commands ----

TEST_F(QstSheetTest, CommandsReachTheSheetAndDialogs) {
    FreshQuestions(2);
    Paper({{1, 2}});
    Select({1});
    EXPECT_TRUE(Frame()->QueryCommand(32933).enabled);
    EXPECT_TRUE(Frame()->QueryCommand(32883).enabled);
    // Merge is offered even with one question selected, and the reason it cannot go ahead comes
    // when the command runs, as checked at the end. Split is off because no grid is selected.
    EXPECT_TRUE(Frame()->QueryCommand(33096).enabled);
    EXPECT_FALSE(Frame()->QueryCommand(33097).enabled);
    std::string caption;
    script.Sheet([&](pui::PropertySheet& s) {
        caption = s.GetText();
        s.Press(pui::kIdCancel);
    });
    EXPECT_TRUE(Frame()->RunCommand(32883));
    // The command adds the question's label to the caption, unlike the plain title that Run passes
    // in directly.
    EXPECT_EQ(caption, "Edit Question Q1");
    script.Sheet([&](pui::PropertySheet& s) {
        caption = s.GetText();
        s.Press(pui::kIdCancel);
    });
    EXPECT_TRUE(Frame()->RunCommand(32933));
    EXPECT_EQ(caption, "Insert New Question");
    // A selection that cannot merge says why and opens nothing.
    script.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(33096));
    EXPECT_EQ(script.Last().kind, pui::RequestKind::MessageBox);
}

} // namespace
