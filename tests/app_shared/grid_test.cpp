/*
 * Checks the wrapper that dialogs use around a grid control, on the grid 9901 of the fixture's
 * owner window. Each test attaches its own wrapper there, sizes the underlying grid, then compares
 * the wrapper's effect with what the grid reports. Tests about messages hook the owner first, so
 * that notices collect in msgs in order of arrival.
 */
#include "app_fixture.h"

#include "app/dlg_grid.h"

#include <cmath>

namespace {

struct DlgGridTest : AppFixture {
    std::vector<std::string> msgs;
    // Records each message as "offset:wParam:low,high", the offset counted from 0x0400. For cell
    // notices the low and high words are row and column, so "10:9901:2,1" is message 10 from grid
    // 9901 for row 2, column 1.
    void Listen(pui::Dialog& d) {
        for (uint32_t m = GRID_MSG_CURCELL; m <= GRID_MSG_CLICK; ++m)
            d.OnMsg(m, [this, m](uintptr_t w, intptr_t l) {
                msgs.push_back(std::to_string(m - 0x0400) + ":" + std::to_string(w) + ":" +
                               std::to_string(l & 0xFFFF) + "," + std::to_string(l >> 16));
                return intptr_t(m == GRID_MSG_ENDEDIT);
            });
    }
};

TEST_F(DlgGridTest, WidthsInPercentOfTheUsableWidth) {
    CDlgGridCntl grid;
    grid.AttachToDlg(9901, &owner, 2, 0, 0); // no row headers
    pui::GridCtl& g = *grid.Grid();
    g.SetColCount(3);
    int usable = g.GetClientWidth();
    const uint16_t two[] = {85, 15};
    // With a usable width of 200 the first column gets 170 and the last one the rest less 2, which
    // is 28, not its own 15 percent.
    grid.SetColWidthsPct(two, 2);
    EXPECT_EQ(g.GetColWidth(1), int(std::lround(0.85 * usable)));
    EXPECT_EQ(g.GetColWidth(2), usable - g.GetColWidth(1) - 2);
    const uint16_t three[] = {60, 0, 40};
    grid.SetColWidthsPct(three, 3);
    EXPECT_EQ(g.GetColWidth(1), int(std::lround(0.6 * usable)));
    EXPECT_TRUE(g.IsColHidden(2));
    EXPECT_EQ(g.GetColWidth(3), usable - g.GetColWidth(1) - 2);
}

TEST_F(DlgGridTest, ColumnsLockAndMessagesToTheDialog) {
    Listen(owner);
    CDlgGridCntl grid;
    grid.AttachToDlg(9901, &owner, 0, 0, 0);
    pui::GridCtl& g = *grid.Grid();
    g.SetColCount(2);
    g.SetRowCount(2);
    grid.SetColumn(1, "Question", 0, 0);
    grid.SetColumn(2, "Show", 1, GRID_KIND_CHECK);
    EXPECT_EQ(g.GetValue(0, 1), "Question");
    EXPECT_EQ(g.GetCellKind(1, 2), pui::GridCtl::CellKind::Check);
    grid.SetColumn(2, "Show", 1, -1);
    EXPECT_EQ(g.GetCellKind(1, 2), pui::GridCtl::CellKind::ReadOnly);
    grid.SetColumn(2, "Show", 1, GRID_KIND_CHECK);

    // The program changes a locked grid through the unlock pattern.
    g.SetReadOnly(true);
    EXPECT_EQ(grid.IsReadOnlyLocked(), 1);
    // Unlocking returns the state it found, 0 for locked and 1 for already off. Restoring takes
    // that value: 0 locks the grid again, 1 leaves it open.
    int saved = grid.UnlockReadOnly();
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(g.SetValue(1, 1, "Q1"));
    grid.RestoreReadOnly(saved);
    EXPECT_EQ(grid.IsReadOnlyLocked(), 1);
    EXPECT_EQ(grid.UnlockReadOnly(), 0);
    EXPECT_EQ(grid.UnlockReadOnly(), 1); // already off
    grid.RestoreReadOnly(1);             // stays off
    EXPECT_EQ(grid.IsReadOnlyLocked(), 0);

    // The cell being edited answers the typed text before it is stored.
    msgs.clear();
    ASSERT_TRUE(g.BeginEdit(2, 1));
    g.TypeText("typed");
    EXPECT_EQ(grid.GetCellText(2, 1), "typed");
    EXPECT_EQ(g.GetValue(2, 1), "");
    g.EndEdit();
    EXPECT_EQ(grid.GetCellText(2, 1), "typed");
    g.ClickCell(1, 2);
    pui::ProcessEvents();
    EXPECT_EQ(msgs, (std::vector<std::string>{"10:9901:2,1", "12:9901:2,1", "13:9901:2,1",
                                              "11:9901:2,1", "10:9901:1,2", "12:9901:1,2",
                                              "13:9901:1,2", "15:9901:1,2"}));
    // Without key forwarding no key message comes.
    msgs.clear();
    g.PressKey(pui::kKeyInsert);
    EXPECT_TRUE(msgs.empty());
}

TEST_F(DlgGridTest, KeysGoToTheDialogWhenForwarded) {
    Listen(owner);
    CDlgGridCntl grid;
    grid.AttachToDlg(9901, &owner, 0, 0, 1);
    pui::GridCtl& g = *grid.Grid();
    g.SetColCount(1);
    g.SetRowCount(3);
    g.SetCurrentCell(1, 1);
    msgs.clear();
    g.PressKey(pui::kKeyDelete);
    ASSERT_FALSE(msgs.empty());
    // 46 is the code of the Delete key, in the word where cell notices carry the row.
    EXPECT_EQ(msgs[0], "14:9901:46,0");
}

TEST_F(DlgGridTest, SortsByAColumn) {
    CDlgGridCntl grid;
    grid.AttachToDlg(9901, &owner, 0, 0, 0);
    pui::GridCtl& g = *grid.Grid();
    g.SetColCount(1);
    g.SetRowCount(3);
    // The rows get "c", "b", "a", so the first sort has to reverse them and the second has to turn
    // them back.
    for (int r = 1; r <= 3; ++r)
        g.SetValue(r, 1, std::string(1, char('a' + 3 - r)));
    grid.SortByCol(1, 0);
    EXPECT_EQ(g.GetValue(1, 1), "a");
    grid.SortByCol(1, 1);
    EXPECT_EQ(g.GetValue(1, 1), "c");
}

} // namespace
