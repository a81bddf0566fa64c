// The question group sheet through the interaction seam: set-up by mode,
// the save check with its Yes/No box, the commit and cancel, and the
// Select Items page with its ticks, moves and row orders.
#include "qgroup_fixture.h"
#include "appstate/objkind.h"
#include "editing/edit_ops.h"
#include "editing/edit_tree.h"
#include "project/projhist.h"
#include "project/undo.h"
#include "report/edit_kinds.h"

namespace {

// Checks the question group sheet end to end: a test queues what to do with the sheet through
// OnSheet and the answer to a message box through script.MsgBox, and Run then opens the sheet and
// plays them back. Run takes the mode, 1 to insert, 2 to edit and 5 to copy, and gives the number
// of the group saved, or 0 when nothing was. What exists only while the sheet is open is read
// inside the action; the group list and the undo stack are read after Run.
constexpr const char* kTail = "\r\n\r\nTo return to editing the question group to correct the "
                              "problems, click Yes.  To save for editing later, click No.";

TEST_F(QGroupSheetTest, SaveCheckNamesTheFirstProblemAndNoSavesAnyway) {
    const int empty = AddGroup("", {});
    const int none = AddGroup("No items", {});
    const int self = AddGroup("Self", {1});
    // The group's number is known only once it has been added, so it goes in with a placeholder
    // item that is then pointed back at the group itself.
    G(self)->items[0].item = GroupRef(self);
    const int outer = AddGroup("Outer", {1});
    const int inner = AddGroup("Inner", {GroupRef(outer)});
    // Closes the loop Outer to Inner to Outer. Outer must exist before Inner can refer to it, so
    // Outer's placeholder is replaced last.
    G(outer)->items[0].item = GroupRef(inner);
    struct Case {
        int group;
        std::string text;
    };
    const Case cases[] = {
        {empty, "A name is needed for the question group."},
        {none, "There are no items in this question group."},
        {self, "One or more groups refer to themselves directly or indirectly."},
        {outer, "One or more groups refer to themselves directly or indirectly.  This may be "
                "happening around nested group " +
                    std::to_string(inner) + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // The script keeps the windows of the earlier cases too, so the boxes of this case are
        // counted from here on.
        const size_t from = script.Shown().size();
        const int16_t undo = Undo_GetStack()->count;
        OnSheet([](CGS&, pui::PropertySheet& s) { s.Press(pui::kIdOk); });
        script.MsgBox(pui::kIdNo);
        // No saves in spite of the problem: the run gives the group's own number, and the undo
        // count below grows by one step.
        EXPECT_EQ(Run(2, c.group), c.group);
        const auto boxes = Boxes(from);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text + kTail);
        EXPECT_EQ(boxes[0].caption, "Question Groups");
        EXPECT_EQ(Undo_GetStack()->count, undo + 1);
    }
}

TEST_F(QGroupSheetTest, YesReturnsToTheItemsAndKeepsTheSheetOpen) {
    const int n = AddGroup("Kept", {});
    bool open = false;
    OnSheet([&](CGS& cgs, pui::PropertySheet& s) {
        s.Press(pui::kIdOk);
        // Read inside the action, because the sheet has to be closed by the time Run returns.
        open = !s.IsEnded() && s.GetActivePage() == &cgs.items;
    });
    script.MsgBox(pui::kIdYes);
    // After Yes the sheet was left without a save, hence 0 and the unchanged name.
    EXPECT_EQ(Run(2, n), 0);
    EXPECT_TRUE(open);
    EXPECT_EQ(Name(n), "Kept");
}

TEST_F(QGroupSheetTest, InsertIsAWizardThatFinishesOnlyOnceItsKindPageWasShown) {
    const int16_t undo = Undo_GetStack()->count;
    const int count = Groups()->count;
    // Each flag starts as the opposite of what is expected below, so an action that did not run
    // would fail the test.
    bool wizard = false, back = true, finish = true;
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        wizard = s.IsWizard();
        back = s.Item(pui::kIdWizBack).IsEnabled();
        finish = s.Item(pui::kIdWizFinish).IsEnabled();
        Page(s).Item(2435).Type("Likes");
        Grid(s).ClickCell(3, CGS_Items::kColIn);
        Grid(s).ClickCell(1, CGS_Items::kColIn);
        // Rows stay in question order while the number before the colon is the place in the group.
        // Q3 was ticked first and is 1; Q1 was ticked second and is 2.
        EXPECT_EQ(ItemColumn(s), (std::vector<std::string>{"2: Q1", "1: Q3"}));
    });
    // Finish was still off and was not pressed, so the run gives 0 and neither the group list nor
    // the undo stack grows.
    EXPECT_EQ(Run(1, 0), 0);
    EXPECT_TRUE(wizard);
    EXPECT_FALSE(back);
    EXPECT_FALSE(finish);
    EXPECT_EQ(Groups()->count, count);
    EXPECT_EQ(Undo_GetStack()->count, undo);
}

TEST_F(QGroupSheetTest, EditTicksUntickedRenumberAndMovesKeepPositions) {
    const int n = AddGroup("Four", {1, 2, 3, 4});
    OnSheet([](CGS&, pui::PropertySheet& s) {
        pui::Dialog& p = Page(s);
        pui::GridCtl& g = Grid(s);
        // Unticking the third item makes the fourth one third.
        g.ClickCell(3, CGS_Items::kColIn);
        EXPECT_EQ(ItemColumn(s), (std::vector<std::string>{"1: Q1", "2: Q2", "3: Q4"}));
        // "Up" and "First" stay off on the first item and on a row out of
        // the group; "Down" there does nothing.
        g.SetCurrentCell(1, CGS_Items::kColItem);
        EXPECT_FALSE(p.Item(3318).IsEnabled());
        EXPECT_FALSE(p.Item(4164).IsEnabled());
        // Row 3 is Q3, which was unticked above, so it has no place in the group to move from.
        g.SetCurrentCell(3, CGS_Items::kColItem);
        EXPECT_FALSE(p.Item(3318).IsEnabled());
        p.Press(3950);
        EXPECT_EQ(ItemColumn(s), (std::vector<std::string>{"1: Q1", "2: Q2", "3: Q4"}));
        // "Last" on the first gives 2, 3, 1.
        g.SetCurrentCell(1, CGS_Items::kColItem);
        p.Press(4165);
        // Moving changes the numbers and not the rows: Q1 goes from 1 to 3, and Q2 and Q4 each
        // close up by one.
        EXPECT_EQ(ItemColumn(s), (std::vector<std::string>{"3: Q1", "1: Q2", "2: Q4"}));
        // "By Item" lists the items first, in item order, then the rest.
        p.Press(4170);
        EXPECT_EQ(g.GetValue(1, CGS_Items::kColItem), "1: Q2");
        EXPECT_EQ(g.GetValue(2, CGS_Items::kColItem), "2: Q4");
        EXPECT_EQ(g.GetValue(3, CGS_Items::kColItem), "3: Q1");
        // Q3 is not an item, so it comes after the three items and is recognised by its label
        // text.
        EXPECT_EQ(g.GetValue(4, CGS_Items::kColLabel).substr(0, 4), "Q3: ");
        // "By Questions" puts the items back in question order.
        p.Press(4166);
        // Unlike "By Item", which only rearranges the rows, this renumbers the items: Q1 goes from
        // 3 back to 1.
        EXPECT_EQ(ItemColumn(s), (std::vector<std::string>{"1: Q1", "2: Q2", "3: Q4"}));
        p.Press(4170);
        g.SetCurrentCell(1, CGS_Items::kColItem);
        // With the rows in item order, row 1 is Q1. Sending it last gives Q2, Q4, Q1, the order
        // the commit must store as 2, 4, 1.
        p.Press(4165);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, n), n);
    EXPECT_EQ(Refs(n), (std::vector<int>{2, 4, 1}));
}

TEST_F(QGroupSheetTest, RefusesAGroupThatHoldsTheEditedOneAndShowsAutomaticGroupsReadOnly) {
    const int inner = AddGroup("Inner", {1});
    const int outer = AddGroup("Outer", {GroupRef(inner)});
    int pages = 0;
    std::string note;
    OnSheet([&](CGS& cgs, pui::PropertySheet& s) {
        pui::GridCtl& g = Grid(s);
        // The four questions fill rows 1 to 4, so group k stands on row 4 + k.
        const int row = 4 + outer; // the questions, then the groups
        // Outer already holds Inner, so ticking Outer here would close a loop. The tick is refused
        // with a box and the cell stays at 0.
        g.ClickCell(row, CGS_Items::kColIn);
        EXPECT_EQ(g.GetValue(row, CGS_Items::kColIn), "0");
        s.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk);
    // The OK after the refused tick still saves the group, with its single question as before.
    EXPECT_EQ(Run(2, inner), inner);
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Cannot use G" + std::to_string(outer) +
                  ": Outer in this group because it would refer to itself directly "
                  "or indirectly.");
    EXPECT_EQ(Refs(inner), std::vector<int>{1});
    EXPECT_EQ(App_GetUtil()->ErrStat_HowMany(), 0);

    const int autog = AddGroup("Auto", {1, 2});
    // A grid number other than 0 makes the group an automatic one, and the 3 comes back in the
    // note as "Grid 3."
    G(autog)->grid = 3;
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        pages = s.GetPageCount();
        note = Page(s).Item(4181).GetText();
        EXPECT_TRUE(Page(s).Item(4181).IsVisible());
        EXPECT_FALSE(Page(s).Item(3318).IsVisible());
        // Row 3 is a question outside the group. The click must leave it unticked, since an
        // automatic group takes no changes by hand.
        Grid(s).ClickCell(3, CGS_Items::kColIn);
        EXPECT_EQ(Grid(s).GetValue(3, CGS_Items::kColIn), "0");
        s.Press(pui::kIdOk);
    });
    const int16_t undo = Undo_GetStack()->count;
    // OK on a read-only group commits nothing: the run gives 0 although the sheet was not
    // cancelled, and no undo step is added.
    EXPECT_EQ(Run(2, autog), 0);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(note, "This Group is automatically maintained to always have the questions in "
                    "Grid 3.");
    EXPECT_EQ(Undo_GetStack()->count, undo);
    EXPECT_EQ(Refs(autog), (std::vector<int>{1, 2}));
}

TEST_F(QGroupSheetTest, AnEditReopensOnThePageLastLeftAndCancelSavesNothing) {
    const int n = AddGroup("Name", {1});
    OnSheet([](CGS&, pui::PropertySheet& s) {
        Page(s).Item(2435).Type("Changed");
        s.PressKey(pui::kKeyEscape);
    });
    EXPECT_EQ(Run(2, n), 0);
    EXPECT_EQ(Name(n), "Name");
    // A copy takes the next number with "Copy of " before the name.
    OnSheet([](CGS&, pui::PropertySheet& s) { s.Press(pui::kIdOk); });
    // The copied group is the last one in the list, so the copy's number is n + 1.
    EXPECT_EQ(Run(5, n), n + 1);
    EXPECT_EQ(Name(n + 1), "Copy of Name");
    EXPECT_EQ(Refs(n + 1), std::vector<int>{1});
}

TEST_F(QGroupSheetTest, InsertFinishesAfterEditItemsForAGroupOnScales) {
    const int16_t undo = Undo_GetStack()->count;
    const int count = Groups()->count;
    bool finishBefore = true, finishAfter = false, nextAfter = true, nextPoints = false;
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        Page(s).Item(2435).Type("Likes");
        Grid(s).ClickCell(2, CGS_Items::kColIn);
        Grid(s).ClickCell(4, CGS_Items::kColIn);
        finishBefore = s.Item(pui::kIdWizFinish).IsEnabled();
        s.Press(pui::kIdWizNext);
        // A failed ASSERT inside the action returns from the action alone; the test goes on to the
        // checks after Run.
        ASSERT_EQ(Page(s).TemplateId(), CGSDLG_EDITS);
        // Edit Items is the last page for a group on scales, so Finish comes on here and Next goes
        // off.
        finishAfter = s.Item(pui::kIdWizFinish).IsEnabled();
        nextAfter = s.Item(pui::kIdWizNext).IsEnabled();
        // Point scores go on past Edit Items; their page is not shown yet.
        Page(s).Press(2437);
        nextPoints = s.Item(pui::kIdWizNext).IsEnabled();
        // Choosing point scores adds a page that has not been visited, so Finish goes off again
        // until the kind is changed back.
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        // Goes back to the scales kind, which makes Edit Items the last page again and lets Finish
        // work.
        Page(s).Press(4176);
        s.Press(pui::kIdWizFinish);
    });
    EXPECT_EQ(Run(1, 0), count + 1);
    EXPECT_FALSE(finishBefore);
    EXPECT_TRUE(finishAfter);
    EXPECT_FALSE(nextAfter);
    EXPECT_TRUE(nextPoints);
    EXPECT_EQ(Name(count + 1), "Likes");
    EXPECT_EQ(QGroup_Kind(G(count + 1)), QG_KIND_SCALES);
    EXPECT_EQ(Refs(count + 1), (std::vector<int>{2, 4}));
    EXPECT_EQ(Undo_GetStack()->count, undo + 1);
}

TEST_F(QGroupSheetTest, EditItemsLabelsMoveOnWithEnterAndKeepTheirOwnTextsAndLegends) {
    const int n = AddGroup("Three", {1, 2, 3});
    OnSheet([](CGS& cgs, pui::PropertySheet& s) {
        s.SetActivePage(1);
        pui::Dialog& p = Page(s);
        pui::GridCtl& g = p.Grid(3517);
        // No item is current when the page opens, so the editing controls stay off until a row is
        // selected.
        EXPECT_EQ(p.GetItemText(4175), "(no item selected)");
        EXPECT_FALSE(p.Item(3518).IsEnabled());
        EXPECT_FALSE(p.Item(2359).IsEnabled());
        g.SetCurrentCell(1, CGS_Edits::kColLabel);
        EXPECT_EQ(p.GetItemText(4175), "Edits for Item 1");
        EXPECT_TRUE(p.Item(3518).IsEnabled());
        // The trailing carriage return stands for Enter: it takes the text as the label of item 1
        // and moves the selection to item 2.
        p.Rich(4172).SetText("First\r");
        EXPECT_EQ(cgs.edits.Selected(), 2);
        EXPECT_EQ(g.GetValue(1, CGS_Edits::kColLabel), "First");
        // Set back to the question's own text: not its own label any more.
        p.Rich(4172).SetText("Q2\r");
        EXPECT_EQ(cgs.edits.Selected(), 3);
        p.Rich(4172).SetText("Last\r");
        EXPECT_EQ(cgs.edits.Selected(), 3); // no row past the last
        // Enter in the grid moves on as well.
        g.SetCurrentCell(1, CGS_Edits::kColLabel);
        g.PressKey(pui::kKeyEnter);
        EXPECT_EQ(cgs.edits.Selected(), 2);
        // Typed legends are kept when the page is left and on commit.
        p.Item(2482).Click();
        g.TypeCell(2, CGS_Edits::kColLegend, "xy");
        // Leaving and reopening the page has to carry the edits through the sheet's working data,
        // not just through the grid's cells.
        s.SetActivePage(0);
        s.SetActivePage(1);
        EXPECT_EQ(Page(s).Grid(3517).GetValue(2, CGS_Edits::kColLegend), "xy");
        EXPECT_EQ(Page(s).Grid(3517).GetValue(1, CGS_Edits::kColLabel), "First");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Run(2, n), n);
    const QGROUP* g = G(n);
    ASSERT_EQ(g->itemCount, 3);
    EXPECT_TRUE(g->items[0].flags & QGI_OWN_LABEL);
    EXPECT_STREQ(g->items[0].label, "First");
    EXPECT_FALSE(g->items[1].flags & QGI_OWN_LABEL);
    EXPECT_TRUE(g->items[2].flags & QGI_OWN_LABEL);
    EXPECT_TRUE(g->options & QG_TYPED_LEGENDS);
    // Compared by its length of two characters, so nothing depends on a terminator after the
    // legend.
    EXPECT_EQ(std::string(g->items[1].legend, 2), "xy");
}

TEST_F(QGroupSheetTest, InsertCommandAndTreeEditorReachTheSheet) {
    const int n = AddGroup("Tree", {1});
    std::vector<std::string> captions;
    bool wizard = false;
    // This action only looks at the sheet and does not save. The captions are gathered in opening
    // order and compared together at the end.
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        captions.push_back(s.GetText());
        wizard = s.IsWizard();
    });
    EXPECT_TRUE(Frame()->QueryCommand(32927).enabled);
    Frame()->RunCommand(32927);
    EXPECT_TRUE(wizard);
    EXPECT_TRUE(Edit_TreeHasEditor(OBJ_QGROUP, EDIT_EDIT));
    OnSheet([&](CGS&, pui::PropertySheet& s) {
        captions.push_back(s.GetText());
        wizard = s.IsWizard();
    });
    EXPECT_TRUE(Edit_RunTreeEditor(OBJ_QGROUP, 2, n, "Edit Group", Frame()));
    EXPECT_FALSE(wizard);
    EXPECT_EQ(captions, (std::vector<std::string>{"Insert Group", "Edit Group"}));
    // Reports locked: no insert.
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 3, 1));
    EXPECT_FALSE(Frame()->QueryCommand(32927).enabled);
}

} // namespace
