#include "fixture.h"

#include "platform/ui/testing/msgwatch.h"

namespace {

struct GridFixture : ::testing::Test {
    void SetUp() override {
        uitest::LoadTemplates();
        ASSERT_TRUE(dlg.Create());
        dlg.Show(true);
        pui::GridCtl& g = grid();
        g.SetColCount(4);
        g.SetRowCount(3);
        g.SetColKind(1, pui::GridCtl::CellKind::Edit);
        g.SetColKind(2, pui::GridCtl::CellKind::Check);
        g.SetColKind(3, pui::GridCtl::CellKind::DropDown);
        g.SetColChoices(3, {"Low", "Mid", "High"});
        g.SetColKind(4, pui::GridCtl::CellKind::Radio);
        g.SetColChoices(4, {"A", "B"});
        g.SetValue(0, 1, "Name");
        for (int r = 1; r <= 3; ++r) {
            g.SetValue(r, 1, "n" + std::to_string(r));
            g.SetValue(r, 2, "0");
        }
        dlg.OnRange(pui::Notify::GridCurCell, 301, 301, Log("cur"));
        dlg.OnRange(pui::Notify::GridEndEdit, 301, 301, Log("end"));
        dlg.OnRange(pui::Notify::GridStore, 301, 301, Log("store"));
        dlg.OnRange(pui::Notify::GridChanged, 301, 301, Log("changed"));
        dlg.OnRange(pui::Notify::GridClick, 301, 301, Log("click"));
        dlg.OnRange(pui::Notify::GridKey, 301, 301, [this](const pui::Event& e) {
            log.push_back("key " + std::to_string(e.value));
            return intptr_t(e.value == pui::kKeyDelete);
        });
    }
    pui::Dialog::EventHandler Log(std::string what) {
        return [this, what](const pui::Event& e) {
            log.push_back(what + " " + std::to_string(e.row) + "," + std::to_string(e.col));
            return intptr_t(1);
        };
    }
    pui::GridCtl& grid() { return dlg.Grid(301); }
    std::vector<std::string> log;
    pui::Dialog dlg{300};
};

TEST_F(GridFixture, CellKindsAndTheirNotices) {
    pui::GridCtl& g = grid();
    EXPECT_EQ(g.GetValue(0, 1), "Name");
    // Edit: the typed text is there before it is stored.
    ASSERT_TRUE(g.BeginEdit(2, 1));
    EXPECT_TRUE(g.IsEditing());
    g.TypeText("new");
    EXPECT_EQ(g.GetEditText(), "new");
    EXPECT_EQ(g.GetValue(2, 1), "n2");
    g.EndEdit();
    EXPECT_EQ(g.GetValue(2, 1), "new");
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(log, (std::vector<std::string>{"cur 2,1", "store 2,1", "changed 2,1", "end 2,1"}));
    log.clear();
    // Check: a click toggles "0" and "1".
    g.ClickCell(1, 2);
    EXPECT_EQ(g.GetValue(1, 2), "1");
    g.ClickCell(1, 2);
    EXPECT_EQ(g.GetValue(1, 2), "0");
    // Drop-down and radio take an entry.
    EXPECT_TRUE(g.ChooseCell(3, 3, 2));
    EXPECT_EQ(g.GetValue(3, 3), "High");
    EXPECT_TRUE(g.ChooseCell(3, 4, 1));
    EXPECT_EQ(g.GetValue(3, 4), "1");
    EXPECT_FALSE(g.ChooseCell(3, 4, 2));
    // The click notice is posted, not sent.
    size_t clicks = std::count_if(log.begin(), log.end(),
                                  [](const std::string& s) { return s.rfind("click", 0) == 0; });
    EXPECT_EQ(clicks, 0u);
    pui::ProcessEvents();
    clicks = std::count_if(log.begin(), log.end(),
                           [](const std::string& s) { return s.rfind("click", 0) == 0; });
    EXPECT_EQ(clicks, 2u);
    // Static and read-only cells do not edit.
    g.SetCellKind(1, 1, pui::GridCtl::CellKind::ReadOnly);
    EXPECT_FALSE(g.BeginEdit(1, 1));
}

TEST_F(GridFixture, ReadOnlyLockRefusesUserAndProgram) {
    pui::GridCtl& g = grid();
    g.SetReadOnly(true);
    EXPECT_FALSE(g.SetValue(1, 1, "x"));
    EXPECT_FALSE(g.BeginEdit(1, 1));
    g.ClickCell(1, 2);
    EXPECT_EQ(g.GetValue(1, 2), "0");
    g.SetReadOnly(false);
    EXPECT_TRUE(g.SetValue(1, 1, "x"));
}

TEST_F(GridFixture, KeysAreForwardedOnlyWhenAsked) {
    pui::GridCtl& g = grid();
    g.SetCurrentCell(1, 1);
    log.clear();
    g.PressKey(pui::kKeyDelete);
    EXPECT_TRUE(log.empty());
    g.SetKeyForwarding(true);
    g.PressKey(pui::kKeyDelete);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "key 46");
}

TEST_F(GridFixture, SortingWidthsColoursAndHiddenColumns) {
    pui::GridCtl& g = grid();
    g.SetValue(1, 1, "10");
    g.SetValue(2, 1, "9");
    g.SetValue(3, 1, "100");
    g.SetValue(2, 2, "1");
    g.SortByCol(1, false); // numbers sort as numbers
    EXPECT_EQ(g.GetValue(1, 1), "9");
    EXPECT_EQ(g.GetValue(1, 2), "1"); // the row moves whole
    EXPECT_EQ(g.GetValue(3, 1), "100");
    g.SortByCol(1, true);
    EXPECT_EQ(g.GetValue(1, 1), "100");
    g.SetColWidth(2, 0);
    EXPECT_TRUE(g.IsColHidden(2));
    EXPECT_EQ(g.GetColWidth(2), 0);
    g.SetColWidth(2, 40);
    EXPECT_EQ(g.GetColWidth(2), 40);
    g.SetCellColours(1, 1, pui::Rgb(255, 0, 0), pui::Rgb(0, 0, 0));
    pui::Colour fg = 0, bg = 1;
    EXPECT_TRUE(g.GetCellColours(1, 1, fg, bg));
    EXPECT_EQ(fg, pui::Rgb(255, 0, 0));
    g.HideRowHeaders(true);
    EXPECT_EQ(g.GetRowHeaderWidth(), 0);
}

void LoadEntryTemplate() {
    static bool done = false;
    if (done) return;
    done = true;
    static const char* kText = R"(
dialog 310 "Grid entry" 200 120 {
    grid 311
    buttons { button 1 "OK" default  button 2 "Cancel" }
}
)";
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(kText, "grid entry", &err)) << err;
}

// A grid in a dialog whose cells open their editor as they become current
// and whose Enter key moves on to the next row, as the program's grids do.
class CGridEntry_Dlg : public pui::Dialog {
public:
    CGridEntry_Dlg() : Dialog(310) {
        OnRange(pui::Notify::GridEndEdit, 311, 311, [this](const pui::Event& e) {
            ended.push_back(std::to_string(e.row) + "," + std::to_string(e.col));
            return intptr_t(1);
        });
        OnRange(pui::Notify::GridKey, 311, 311, [this](const pui::Event& e) {
            if (e.value != pui::kKeyEnter) return intptr_t(0);
            Grid(311).SetCurrentCell(e.row + 1, e.col);
            return intptr_t(1);
        });
    }
    std::vector<std::string> ended;

protected:
    bool OnInitDialog() override {
        pui::GridCtl& g = Grid(311);
        g.SetColCount(2);
        g.SetRowCount(4);
        g.SetEditOnCurrent(true);
        g.SetKeyForwarding(true);
        return true;
    }
};

// A user types in cells, ends an edit with Enter, moves on with Tab and the
// arrow keys and closes the dialog while a cell is open: each edit is stored
// and ended in its own cell, and the view is never handed an editor it does
// not hold.
TEST(GridEditing, EnterTabArrowsAndClosingEndEachEditInItsCell) {
    LoadEntryTemplate();
    pui::testing::ToolkitWarnings warnings;
    pui::testing::Script s;
    CGridEntry_Dlg dlg;
    s.Dialog(310, [&](pui::TopWnd& w) {
        pui::GridCtl& g = w.AsDialog()->Grid(311);
        auto current = [&g] {
            int row = 0, col = 0;
            g.GetCurrentCell(row, col);
            return std::to_string(row) + "," + std::to_string(col);
        };
        ASSERT_TRUE(g.BeginEdit(1, 1));
        g.TypeText("a");
        g.PressCellKey(pui::kKeyEnter); // stored, and on to the next row
        pui::ProcessEvents();
        EXPECT_EQ(g.GetValue(1, 1), "a");
        EXPECT_EQ(current(), "2,1");
        EXPECT_FALSE(w.AsDialog()->IsEnded()); // Enter ended the edit, not the dialog
        ASSERT_TRUE(g.IsEditing());
        g.TypeText("b");
        g.PressCellKey(pui::kKeyTab); // on to the next cell, open for typing
        pui::ProcessEvents();
        EXPECT_EQ(g.GetValue(2, 1), "b");
        EXPECT_EQ(current(), "2,2");
        ASSERT_TRUE(g.IsEditing());
        g.TypeText("c");
        g.PressCellKey(pui::kKeyDown);
        pui::ProcessEvents();
        EXPECT_EQ(g.GetValue(2, 2), "c");
        EXPECT_EQ(current(), "3,2");
        ASSERT_TRUE(g.IsEditing());
        g.TypeText("d");
        EXPECT_EQ(dlg.ended, (std::vector<std::string>{"1,1", "2,1", "2,2"}));
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    pui::ProcessEvents();
    for (const std::string& t : warnings.Texts()) // the item view's complaints of its editors
        if (t.find("edit") != std::string::npos) ADD_FAILURE() << t;
}

TEST_F(GridFixture, ABigFillMakesNoWindowPerCell) {
    pui::GridCtl& g = grid();
    int before = pui::ChildWindowCount(g);
    g.BeginUpdate();
    g.SetColCount(10);
    g.SetRowCount(2000);
    for (int r = 1; r <= 2000; ++r)
        for (int c = 1; c <= 10; ++c)
            g.SetValue(r, c, std::to_string(r * c));
    g.EndUpdate();
    pui::ProcessEvents();
    EXPECT_EQ(g.GetValue(2000, 10), "20000");
    EXPECT_LT(pui::ChildWindowCount(g), before + 10);
}

} // namespace
