// Insert > Clone Figures... through the interaction seam: figures made
// through the figure sheet's wizard, then cloned from the report.
#include "figsheet_fixture.h"

#include "appstate/objkind.h"
#include "app/startup_hooks.h"
#include "project/projhist.h"
#include "report/fig_edit.h"
#include "report_dialogs/figclone.h"
#include "tests/util/obj_counts.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"

namespace {

using C = CFigClone;
using DlgAct = std::function<void(pui::Dialog&, pui::GridCtl&)>;

// Figures the limit check sees beyond the list's own.
int gFigureOffset = 0;

// Runs the clone command, 33064, on figures made through the wizard and checks the figures, tiles,
// message boxes and undo step it leaves. Source makes a figure and leaves its tile as the only
// selection, which is what the command works from; Clone queues the answers and then runs the
// command. Answers must be queued first, because the dialogs and boxes come and go inside
// RunCommand. FiguresFrom and Boxes then read back the outcome. gFigureOffset is shared by the
// tests of the file, so TearDown sets it back to 0.
struct FigCloneTest : FigSheetTest {
    void TearDown() override {
        // A nonzero offset marks a test that put in its own count hooks. The start-up hooks are
        // installed again so that later tests do not count through them.
        if (gFigureOffset) StartupHooks_Install();
        gFigureOffset = 0;
        FigSheetTest::TearDown();
    }

    // Runs the command; a, when given, answers the clone dialog and boxes
    // the message boxes it shows.
    void Clone(DlgAct a = nullptr, std::initializer_list<int> boxes = {}) {
        // Without an action no dialog is scripted: those calls expect the command to end in a
        // message box before the dialog opens.
        if (a)
            script.Dialog(C::kTemplateId, [a](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                a(d, d.Grid(C::kGrid));
                // An action may leave the dialog open, so Cancel ends it and lets RunCommand
                // return. After a successful OK the dialog has ended and gets no second press.
                if (!w.IsEnded()) w.Press(pui::kIdCancel);
            });
        // Boxes take their answers in this order: with {Cancel, OK} the first box is cancelled and
        // the second accepted.
        for (int b : boxes)
            script.MsgBox(b);
        ASSERT_TRUE(Frame()->RunCommand(33064));
    }
    // The question of each row of the grid.
    static std::vector<std::string> RowTexts(pui::GridCtl& g) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            v.push_back(g.GetValue(r, 1));
        return v;
    }
    // Finds the row by the question number in hidden column 3 and clicks its mark in column 2. The
    // row number will not do, since the source's question has no row: with Q5 as source, Q7 sits
    // in row 6.
    static void Mark(pui::GridCtl& g, int q) {
        for (int r = 1; r <= g.GetRowCount(); ++r)
            if (g.GetValue(r, 3) == std::to_string(q)) {
                ASSERT_TRUE(g.ClickCell(r, 2));
                return;
            }
        ADD_FAILURE() << "no row for Q" << q;
    }
    // The figure type and question of count tiles of the body from tile n.
    std::vector<std::pair<int, int>> FiguresFrom(int n, int count) {
        // A tile without a figure still adds a pair, {-1, 0}, so positions in the result match
        // tile positions. The range is cut at the last tile, which gives a shorter list and a
        // failed comparison rather than a bad lookup.
        std::vector<std::pair<int, int>> v;
        for (int t = n; t < n + count && t <= Tiles(); ++t) {
            TILE_REF r{};
            Tile_GetRef(Rpt()->body, &r, t, nullptr);
            const FIGURE* f = r.rhead ? Figure(Fig_GetTileFigNum(&r)) : nullptr;
            v.emplace_back(f ? f->type : -1, f ? ItemRef_QstNum(f->item.item) : 0);
        }
        return v;
    }
    int SelectedTile() { return Tile_GetNthSel(Rpt()->body, 1, nullptr, nullptr); }
    // A Table for question q through the wizard, its tile alone selected
    // as a whole; the figure's number.
    int Source(int q) {
        const int fig = Insert(33044, q);
        // Insert gives a figure number, not a tile number, so the tile is looked up by the figure
        // it names. Clearing first leaves it as the sole selection, and part 0 selects the tile as
        // a whole.
        for (int t = 1; t <= Tiles(); ++t) {
            TILE_REF r{};
            Tile_GetRef(Rpt()->body, &r, t, nullptr);
            if (r.rhead && Fig_GetTileFigNum(&r) == fig) {
                Tile_ClearSel(Rpt()->body, rpt);
                Tile_Select(Rpt()->body, t, 0, rpt);
            }
        }
        return fig;
    }
};

} // namespace

TEST_F(FigCloneTest, OneQuestionLeavesNothingToMark) {
    // Going from the highest number down keeps the second deletion right even if deleting shifts
    // the numbers above.
    Qst_Delete(Store(), 3);
    Qst_Delete(Store(), 2);
    Source(1);
    Clone(
        [](pui::Dialog& d, pui::GridCtl& g) {
            EXPECT_EQ(d.GetItemText(C::kHeading), "Using the Table Figure for Q1: Q1");
            EXPECT_EQ(g.GetRowCount(), 0);
            // With no rows to mark, OK only brings up the box and the dialog stays; Clone's own
            // Cancel closes it afterwards.
            d.Press(pui::kIdOk);
            EXPECT_FALSE(d.IsEnded());
        },
        {pui::kIdOk});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No questions marked for cloning"});
}

TEST_F(FigCloneTest, CopiesGoAfterTheSourceInQuestionOrderAsOneUndoStep) {
    for (int q = 4; q <= 7; ++q)
        AddQ(("Q" + std::to_string(q)).c_str(), ScaleOf(SC_CHECKBOX));
    Source(1); // a figure before the source
    const int source = Source(5);
    const int at = SelectedTile();
    const int figs = Figures(), tiles = Tiles();
    Clone(
        [&](pui::Dialog& d, pui::GridCtl& g) {
            EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"Q1: Q1", "Q2: Q2", "Q3: Q3", "Q4: Q4",
                                                             "Q6: Q6", "Q7: Q7"}));
            EXPECT_TRUE(g.IsColHidden(3));
            // Set All followed by Clear All must leave no mark behind. Otherwise the question
            // below would speak of 6 figures and not 2.
            d.Press(C::kSetAll);
            d.Press(C::kClearAll);
            // Marked in the order 7, 3 so that copies found in the order 3, 7 prove that question
            // order decides, not click order.
            Mark(g, 7);
            Mark(g, 3);
            d.Press(C::kNewPage);
            d.Press(pui::kIdOk); // Cancel on the question keeps the dialog
            EXPECT_FALSE(d.IsEnded());
            d.Press(pui::kIdOk);
            EXPECT_TRUE(d.IsEnded());
        },
        {pui::kIdCancel, pui::kIdOk});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "There are 2 figures marked to be cloned.  Ready to insert them?",
                           "There are 2 figures marked to be cloned.  Ready to insert them?"}));
    EXPECT_EQ(Figures(), figs + 2);
    ASSERT_EQ(Tiles(), tiles + 2);
    EXPECT_EQ(FiguresFrom(at, 3),
              (std::vector<std::pair<int, int>>{
                  {FIG_TYPE_TABLE, 5}, {FIG_TYPE_TABLE, 3}, {FIG_TYPE_TABLE, 7}}));
    for (int t : {at + 1, at + 2}) {
        TILE_REF r{};
        Tile_GetRef(Rpt()->body, &r, t, nullptr);
        EXPECT_TRUE(Tile_GetNewPage(&r)) << t;
        EXPECT_NE(Fig_GetTileFigNum(&r), source);
    }
    EXPECT_EQ(UndoText(), "&Undo Clone Figures\tCtrl+Z");
    // One undo has to take away both figures and both tiles, which it can do only if the clones
    // were recorded as a single step.
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Figures(), figs);
    EXPECT_EQ(Tiles(), tiles);
}

TEST_F(FigCloneTest, SelectionsThatCannotBeClonedAreRefusedWithTheirMessages) {
    const int group = AddGroup("Brands", {1, 2});
    struct CASE {
        const char* name;
        std::function<void(FIGURE*)> change;
        const char* message;
    };
    // Each change is made to a fresh Table figure for Q1, which could be cloned as it stands, so
    // the refusal comes from the change alone.
    const CASE cases[] = {
        {"group", [&](FIGURE* f) { f->item.item = GroupRef(group); },
         "Figure must be for one question to be cloned."},
        {"stubs",
         [](FIGURE* f) {
             FIG_STUB_LIST* l = nullptr;
             Fig_SizeItemList(&l, 1);
             f->stubs = l;
         },
         "Figure must be for one question to be cloned."},
        {"compare groups", [](FIGURE* f) { f->type = FIG_TYPE_CMP_GROUPS; },
         "Compare Group, Data table or Graphic figures cannot be cloned"},
        {"group crosstab", [&](FIGURE* f) { Fig_SetGroupAsXtab(f, group, 0, 1); },
         "Figure to clone cannot be based on a question group used as a crosstab."},
    };
    for (const CASE& c : cases) {
        // The script keeps what earlier cases showed; counting from here limits the check to this
        // case's box.
        const size_t from = script.Shown().size();
        const int fig = Source(1);
        c.change(Figure(fig));
        script.MsgBox(pui::kIdOk);
        Clone();
        EXPECT_EQ(Boxes(from), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(script.Shown().back().caption, "Clone Figure");
    }
}

TEST_F(FigCloneTest, AHandleSelectionOrATileWithoutAFigureIsRefused) {
    const int fig = Source(1);
    const int at = SelectedTile();
    Tile_ClearSel(Rpt()->body, rpt);
    // Part 1 picks a handle of the tile instead of the tile as a whole, which the command does not
    // accept as a picked figure.
    Tile_Select(Rpt()->body, at, 1, rpt);
    script.MsgBox(pui::kIdOk);
    Clone();
    // A graphic tile, even one still naming a figure.
    QST_EDIT_SET* set = nullptr;
    const int add = 1;
    Fig_BeginEdit(Fig_ProjectList(), &set, &add, 0, 1, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(Fig_CommitEdit(Fig_ProjectList(), set, 0), 0);
    Fig_EndEdit(Fig_ProjectList(), &set);
    TILE_REF g{};
    const int graphic = SelectedTile();
    Tile_ClearSel(Rpt()->body, rpt);
    Tile_Select(Rpt()->body, graphic, 0, rpt);
    Tile_GetRef(Rpt()->body, &g, graphic, nullptr);
    ASSERT_EQ(Tile_GetKind(&g), TILE_KIND_RPT_GRAPHIC);
    // The graphic tile now names a Table figure that could itself be cloned, so a refusal shows
    // that the kind of the tile counts too.
    Fig_SetTileFigNum(&g, fig);
    script.MsgBox(pui::kIdOk);
    Clone();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Must pick one figure tile to be cloned.",
                           "Compare Group, Data table or Graphic figures cannot be cloned"}));
}

TEST_F(FigCloneTest, AtTheFigureLimitCloningStopsWithTheLimitBox) {
    Source(1);
    const int at = SelectedTile();
    const int figs = Figures(), tiles = Tiles();
    // One figure more fits.
    gFigureOffset = 10000 - figs - 1;
    OBJ_COUNT_HOOKS c{};
    // The hook has no captures, so the offset has to live at file level. With one figure defined
    // the offset is 9998 and the count starts at 9999; the first clone brings it to 10000 and the
    // second is refused.
    c.managerCount = [](uint32_t kind, int* count) {
        if (kind != kObjKindFigure) return false;
        *count = Fig_Count(Fig_ProjectList()) + gFigureOffset;
        return true;
    };
    c.docTileCount = TestCounts_DocTiles;
    App_SetObjCountHooks(&c);
    script.Dialog(C::kTemplateId, [](pui::TopWnd& w) {
        // Marks Q2 and Q3, one more than the limit lets through.
        w.Press(C::kSetAll);
        w.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk);
    // The limit box is a dialog with its own template, so it is scripted as a dialog and not as a
    // message box.
    script.Dialog(5001, [](pui::TopWnd& w) { w.Press(pui::kIdOk); });
    ASSERT_TRUE(Frame()->RunCommand(33064));
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown().back().text.rfind("10000 figures are already defined.", 0), 0u);
    EXPECT_EQ(Figures(), figs + 1);
    EXPECT_EQ(Tiles(), tiles + 1);
    EXPECT_EQ(FiguresFrom(at, 2),
              (std::vector<std::pair<int, int>>{{FIG_TYPE_TABLE, 1}, {FIG_TYPE_TABLE, 2}}));
    // The run that stopped halfway must still be undoable: one undo removes the clone that did
    // fit.
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Figures(), figs);
}

TEST_F(FigCloneTest, TheCommandIsEnabledUnlessReportsAreLocked) {
    EXPECT_TRUE(Frame()->QueryCommand(33064).enabled);
    ASSERT_TRUE(Proj_SetLock(Proj_Access(Proj_Get()), 3, 1));
    EXPECT_FALSE(Frame()->QueryCommand(33064).enabled);
    Proj_SetLock(Proj_Access(Proj_Get()), 3, 0);
    // Without a report the command says what to pick.
    List()->activeDoc = 1;
    // The command stays enabled here; the refusal comes as a message only when it is run.
    EXPECT_TRUE(Frame()->QueryCommand(33064).enabled);
    script.MsgBox(pui::kIdOk);
    Clone();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Cannot clone figures in automatic report documents."});
}
