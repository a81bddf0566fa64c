#include "app_fixture.h"

namespace {

struct ControlsTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText(R"(dialog 9920 "Controls" 200 120 {
            custom 30 "Panel text" class="QKCtrl_Panel" style=0x03 at 5 5 80 20
            custom 31 "" class="QKCtrl_PBar" at 5 30 100 10
            custom 32 "" class="QKCtrl_TBtn" style=0x00 at 5 45 20 20
            custom 33 "" class="QKCtrl_TBtn" style=0x01 at 30 45 20 20
            custom 34 "" class="QKCtrl_TBtn" style=0x40 at 55 45 20 20
            custom 35 "" class="QKCtrl_CFill" style=0x01 at 5 70 60 14
            custom 36 "" class="DV_Ruler" at 5 90 100 10
        })",
                                         "controls", &err))
            << err;
        ASSERT_TRUE(dlg.Create());
        dlg.Show(true);
        dlg.OnRange(pui::Notify::Clicked, 30, 40, [this](const pui::Event& e) {
            notices.push_back(e.id);
            return intptr_t(0);
        });
        dlg.OnRange(pui::Notify::Custom, 30, 40, [this](const pui::Event& e) {
            notices.push_back(e.id * 100 + int(e.value));
            return intptr_t(0);
        });
    }
    void TearDown() override {
        dlg.DestroyWindow();
        AppFixture::TearDown();
    }
    pui::Dialog dlg{9920};
    std::vector<int> notices;
};

TEST_F(ControlsTest, ProgressBarFillsByPosition) {
    pui::Control& bar = dlg.Item(31);
    // A bar of 100 pixels inside the 3-pixel frame.
    pui::Rect r = bar.GetRect();
    bar.Move({r.left, r.top, r.left + 106, r.bottom});
    CTRL_PBAR_STATE st;
    bar.SendMessage(CTRL_WM_COMMAND, CTRL_PBAR_POS, 50); // no total yet: ignored
    ASSERT_TRUE(Ctrl_GetPBarState(&bar, &st));
    EXPECT_EQ(st.position, 0);
    bar.SendMessage(CTRL_WM_COMMAND, CTRL_PBAR_TOTAL, 200);
    bar.SendMessage(CTRL_WM_COMMAND, CTRL_PBAR_POS, 101);
    Ctrl_GetPBarState(&bar, &st);
    EXPECT_EQ(st.filled, 51);
    bar.SendMessage(CTRL_WM_COMMAND, CTRL_PBAR_ADVANCE, 99);
    Ctrl_GetPBarState(&bar, &st);
    EXPECT_EQ(st.position, 200);
    EXPECT_EQ(st.filled, 100);
    bar.SendMessage(CTRL_WM_COMMAND, CTRL_PBAR_TOTAL, -5);
    Ctrl_GetPBarState(&bar, &st);
    EXPECT_EQ(st.total, 0);
}

TEST_F(ControlsTest, ToolButtonsCheckAndNotify) {
    pui::Control& plain = dlg.Item(32);
    pui::Control& twoState = dlg.Item(33);
    plain.SendMessage(CTRL_BM_SETCHECK, 1, 0); // not a two-state button
    EXPECT_EQ(plain.SendMessage(CTRL_BM_GETCHECK, 0, 0), 0);
    EXPECT_TRUE(plain.Click());
    EXPECT_TRUE(twoState.Click()); // a click checks a two-state button
    EXPECT_EQ(twoState.SendMessage(CTRL_BM_GETCHECK, 0, 0), 1);
    twoState.SendMessage(CTRL_BM_SETCHECK, 0, 0);
    EXPECT_EQ(twoState.SendMessage(CTRL_BM_GETCHECK, 0, 0), 0);
    // A repeating button: a notice at the press, one per tick, the end notice.
    auto* rep = dlg.Custom(34);
    rep->OnMouseDown(5, 5);
    EXPECT_TRUE(rep->HasTimer(4));
    rep->OnMouseMove(100, 100, true); // dragged outside: ticks send nothing
    rep->OnMouseUp(100, 100);
    EXPECT_FALSE(rep->HasTimer(4));
    EXPECT_EQ(notices, (std::vector<int>{32, 33, 34}));
    rep->OnMouseDown(5, 5);
    rep->OnMouseUp(5, 5);
    EXPECT_EQ(notices.back(), 34 * 100 + CTRL_NOTICE_RELEASED);
}

TEST_F(ControlsTest, FillSwatchPanelAndRuler) {
    pui::Control& fill = dlg.Item(35);
    fill.SendMessage(CTRL_FILL_SET, 0, pui::Rgb(255, 0, 0));
    EXPECT_TRUE(fill.Click()); // style 0x01: a click toggles the check
    EXPECT_EQ(fill.SendMessage(CTRL_BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(fill.DoubleClick());
    EXPECT_EQ(notices, (std::vector<int>{35, 35 * 100 + CTRL_NOTICE_DBLCLK}));
    // The swatch shows a red rectangle right of its check square.
    std::string png = ::testing::TempDir() + "/swatch.png";
    ASSERT_TRUE(pui::SaveWindowPng(fill, png));

    EXPECT_FALSE(dlg.Item(30).IsEnabled()); // panels never take the focus
    EXPECT_EQ(dlg.GetItemText(30), "Panel text");
    dlg.SetItemText(30, "Other");
    EXPECT_EQ(dlg.GetItemText(30), "Other");

    ASSERT_TRUE(pui::SaveWindowPng(dlg.Item(36), png)); // the ruler refuses to paint
    EXPECT_EQ(util.ErrStat_GetSrc(0), 0x0106);
    EXPECT_EQ(util.ErrStat_GetErr(0), 0xD011);
    // While an error is pending the controls do nothing.
    fill.Click();
    EXPECT_EQ(fill.SendMessage(CTRL_BM_GETCHECK, 0, 0), 0);
    util.ErrStat_Clear(3);
}

} // namespace
