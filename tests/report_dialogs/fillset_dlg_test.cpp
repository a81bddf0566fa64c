// The graph colour fill set dialog through the interaction seam: new, edit
// and copy, the name check, Cancel, the set limit, and the buttons that run
// it (Insert > Graph Color Fills..., a chart's layout page).
#include "figsheet_fixture.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "report/edit_kinds.h"
#include "report/fillset.h"
#include "report_dialogs/figpage_layout.h"
#include "report_dialogs/fillset_dlg.h"

#include <cstring>

namespace {

using DlgAct = std::function<void(pui::Dialog&)>;

// Drives the fill set editor and compares its return value, its texts and the project's list of
// sets before and after. Fill builds a list with known names and colours, and Run queues an answer
// for the dialog before starting the editor. The result is the number of the set written, or 0
// when the dialog is cancelled. Later cases reach the same dialog through the menu command, the
// object tree's table of editors and a chart's layout page. Sets are numbered from 1, and the list
// is read afresh by each helper.
struct FillSetDlgTest : FigSheetTest {
    FILL_SET_LIST* Sets() { return Fill_ProjectList(); }
    // A project without a list counts as having no sets.
    int Count() { return Sets() ? Sets()->count : 0; }
    std::string Name(int n) {
        const FILL_SET* s = Fill_GetSet(Sets(), n);
        // A missing set and a set without a name both read as an empty string, so tests can
        // compare without testing for null.
        return s && s->name ? s->name : "";
    }
    // Appends sets named "Set n" until the list holds count.
    void Fill(int count) {
        while (Count() < count) {
            FILL_SET set;
            Fill_InitSet(&set);
            // Count is read before the insert, so set n carries n - 1 at colour index 3: set 3
            // holds 2, which the copy case looks for.
            set.fills.colourFirst[3] = uint32_t(Count());
            App_GetUtil()->ShoStrCpy(&set.name, ("Set " + std::to_string(Count() + 1)).c_str());
            // The set goes in just past the end. A refused insert must stop here, since the loop
            // ends only when the count grows.
            ASSERT_GT(Fill_Insert(Sets(), &set, Count() + 1, 1), 0);
            // The names are still read after this local set is freed, so the list cannot depend on
            // its storage.
            Fill_FreeSet(&set);
        }
    }
    // Runs the editor with the dialog answered by a; its result.
    int Run(int mode, int n, DlgAct a) {
        script.Dialog(CClrFillDlg::kTemplateId, [a](pui::TopWnd& w) {
            a(*w.AsDialog());
            // An action that does not press OK ends as a Cancel, which is how the tests below
            // reach a result of 0.
            if (!w.IsEnded()) w.Press(pui::kIdCancel);
        });
        return Fill_RunEditor(Frame(), mode, n);
    }
    static std::string Title(pui::Dialog& d) { return d.GetItemText(CClrFillDlg::kTitle); }
};

TEST_F(FillSetDlgTest, CopyEditAndNewTakeTheirNumbersAndNames) {
    Fill(5);
    std::string title;
    EXPECT_EQ(Run(5, 3,
                  [&](pui::Dialog& d) {
                      title = Title(d);
                      EXPECT_EQ(d.GetItemText(CClrFillDlg::kName), "Copy of Set 3");
                      // The main controls start at colour index 1, so kMainFirst + 2 shows index
                      // 3, where Fill stored 2 for set 3.
                      EXPECT_EQ(d.Item(CClrFillDlg::kMainFirst + 2).GetColour(), 2u);
                      d.Press(pui::kIdOk);
                  }),
              6);
    EXPECT_EQ(title, "Copy of Fill Set 3 into 6");
    EXPECT_EQ(Count(), 6);
    EXPECT_EQ(Name(6), "Copy of Set 3");
    // Editing writes the name and the colours, "na" at index 0.
    EXPECT_EQ(Run(2, 4,
                  [&](pui::Dialog& d) {
                      title = Title(d);
                      // The blanks around the name are cut off before it is stored, leaving
                      // "Warm".
                      d.Item(CClrFillDlg::kName).SetText("  Warm  ");
                      d.Item(CClrFillDlg::kMainNa).SetColour(pui::Rgb(1, 2, 3));
                      // The side controls are also one behind their index: kSideFirst + 14 is
                      // written to colourSecond[15].
                      d.Item(CClrFillDlg::kSideFirst + 14).SetColour(pui::Rgb(4, 5, 6));
                      d.Press(pui::kIdOk);
                  }),
              4);
    EXPECT_EQ(title, "Editing Fill Set 4");
    EXPECT_EQ(Count(), 6);
    EXPECT_EQ(Name(4), "Warm");
    EXPECT_EQ(Fill_GetSet(Sets(), 4)->fills.colourFirst[0], pui::Rgb(1, 2, 3));
    EXPECT_EQ(Fill_GetSet(Sets(), 4)->fills.colourSecond[15], pui::Rgb(4, 5, 6));
    // Set 0 and a set past the list are new ones.
    for (int n : {0, 99}) {
        EXPECT_EQ(Run(2, n,
                      [&](pui::Dialog& d) {
                          title = Title(d);
                          d.Item(CClrFillDlg::kName).SetText("Fresh");
                          d.Press(pui::kIdOk);
                      }),
                  Count() + 1)
            << n;
        // The title shows the number the set receives, not the one asked for. Starting from 6
        // sets, 0 gives set 7 and 99 gives set 8.
        EXPECT_EQ(title, "New Fill Set " + std::to_string(Count())) << n;
        EXPECT_EQ(Name(Count()), "Fresh");
    }
}

TEST_F(FillSetDlgTest, ANameIsRequiredAndCancelChangesNothing) {
    Fill(3);
    EXPECT_EQ(Run(1, 0,
                  [&](pui::Dialog& d) {
                      d.Item(CClrFillDlg::kName).SetText("   ");
                      // The answer to the message is queued before OK is pressed, because the
                      // press itself brings the message up.
                      script.MsgBox(pui::kIdOk);
                      d.Press(pui::kIdOk);
                      // A name of blanks alone counts as empty, and the dialog stays open for
                      // correction. Run then cancels it, so no set is added.
                      EXPECT_FALSE(d.IsEnded());
                      d.Item(CClrFillDlg::kMainFirst).SetColour(pui::Rgb(9, 9, 9));
                  }),
              0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "A name is required to save the color set");
    EXPECT_EQ(Count(), 3);
    // Index 1 is the colour behind kMainFirst, the control changed next. Its old value is kept to
    // show that edits stay in the dialog until OK.
    const uint32_t before = Fill_GetSet(Sets(), 2)->fills.colourFirst[1];
    EXPECT_EQ(Run(2, 2,
                  [&](pui::Dialog& d) {
                      d.Item(CClrFillDlg::kMainFirst).SetColour(pui::Rgb(9, 9, 9));
                      d.Item(CClrFillDlg::kName).SetText("Other");
                  }),
              0);
    EXPECT_EQ(Fill_GetSet(Sets(), 2)->fills.colourFirst[1], before);
    EXPECT_EQ(Name(2), "Set 2");
}

TEST_F(FillSetDlgTest, AFullListRefusesNewSetsButStillEdits) {
    Fill(kFillSetMax);
    // The command stays enabled with a full list; the refusal comes only when it runs.
    ASSERT_TRUE(Frame()->QueryCommand(33082).enabled);
    script.Dialog(5001, [](pui::TopWnd& w) { w.Press(pui::kIdOk); });
    Frame()->RunCommand(33082);
    // Exactly one request means that the message took the place of the editor and did not come
    // before it.
    ASSERT_EQ(script.Shown().size(), 1u);
    // Searching from the end with position 0 matches only at the start, so this checks the opening
    // of the message and leaves the rest free.
    EXPECT_EQ(script.Shown()[0].text.rfind("100 graph color sets are already defined.", 0), 0u);
    EXPECT_EQ(Count(), kFillSetMax);
    // The object tree's Edit reaches the dialog as its editor of fill sets.
    const EDIT_KIND_OPS* ops = Edit_KindOps(OBJ_FILL_SET);
    ASSERT_TRUE(ops && ops->runEditor);
    script.Dialog(CClrFillDlg::kTemplateId, [](pui::TopWnd& w) {
        w.AsDialog()->Item(CClrFillDlg::kName).SetText("Last");
        w.Press(pui::kIdOk);
    });
    // The limit applies to new sets only: editing the last one returns its own number.
    EXPECT_EQ(ops->runEditor(Frame(), 2, kFillSetMax, nullptr), kFillSetMax);
    EXPECT_EQ(Name(kFillSetMax), "Last");
}

TEST_F(FillSetDlgTest, TheLayoutPageInsertsASetAndChoosesIt) {
    // This handler is queued before the command below opens the sheet; it goes to the last page
    // and finishes, so a figure exists to be edited afterwards.
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        s.Press(pui::kIdWizFinish);
    });
    ASSERT_TRUE(Frame()->RunCommand(33046));
    // Counted before the edit, so the new set is expected at sets + 1.
    const int sets = Count();
    OnSheet([&](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, CFigDlg_Layout_Bar::kTemplateId));
        pui::Dialog& p = Page(s);
        EXPECT_TRUE(p.Item(CFigLayoutPage::kFillIns).IsEnabled());
        script.Dialog(CClrFillDlg::kTemplateId, [](pui::TopWnd& w) {
            w.AsDialog()->Item(CClrFillDlg::kName).SetText("Mine");
            w.Press(pui::kIdOk);
        });
        p.Item(CFigLayoutPage::kFillIns).Click();
        // The list's index equals the set number, because one entry stands ahead of the sets at
        // index 0.
        EXPECT_EQ(p.Item(CFigLayoutPage::kFill).GetCurSel(), sets + 1);
        // The tile keeps the set number in the seven bits 24 to 30, which reach 127 and so have
        // room for the limit of 100 sets.
        EXPECT_EQ((s.WorkTile()->rhead->flags >> 24) & 0x7F, uint32_t(sets + 1));
        EXPECT_TRUE(p.Item(CFigLayoutPage::kFillMod).IsEnabled());
    });
    // This command opens the sheet that the handler above was queued for, and the new set is still
    // in the project once the sheet has closed.
    ASSERT_TRUE(Frame()->RunCommand(32883));
    EXPECT_EQ(Name(sets + 1), "Mine");
}

} // namespace
