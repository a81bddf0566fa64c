#include "app_fixture.h"

#include "app/file_prog_dlg.h"
#include "platform/base/timeutil.h"
#include "platform/ui/busy.h"

#include <chrono>
#include <thread>

namespace {

struct ProgressTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(dlg.Create(&owner, &progress));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        AppFixture::TearDown();
    }
    int Bar() { return dlg.Item(3642).GetPos(); }
    // Work that reports its steps for longer than the window waits before it
    // comes up; the value back at 0 after it.
    void WorkPastTheShowDelay() {
        const uint64_t end = pbase::MonotonicMs() + pui::BusyRun::kShowMs + 100;
        for (int32_t v = 1; pbase::MonotonicMs() < end; ++v) {
            progress.SetValue(v);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        progress.SetValue(0);
    }
    CFileProgDlg dlg;
};

TEST_F(ProgressTest, WindowAdvancesAndCloses) {
    EXPECT_FALSE(dlg.IsShown()); // Initialize hides it
    progress.StartFP(&owner, 400, "Saving", "Writing questions", "/home/u/My Surveys/a.zq5");
    EXPECT_TRUE(progress.IsStarted());
    EXPECT_FALSE(dlg.IsShown()) << "a short operation shows no window";
    WorkPastTheShowDelay();
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_EQ(dlg.GetText(), "Saving");
    EXPECT_EQ(dlg.GetItemText(3646), "Writing questions");
    EXPECT_EQ(dlg.GetItemText(3645), "/home/u/My Surveys/a.zq5");
    EXPECT_TRUE(dlg.Item(3643).IsShown());
    EXPECT_EQ(pui::GetCursor(), pui::Cursor::Wait);
    progress.SetValue(100);
    EXPECT_EQ(Bar(), 50); // 100 of 400 is 50 of 200 steps
    progress.DoBump(1);
    EXPECT_EQ(Bar(), 51); // 101 * 200 / 400 = 50.5, rounded
    progress.Suspend(1);
    progress.DoBump(100);
    EXPECT_EQ(progress.m_nValue, 101);
    progress.ResetStage("Writing answers"); // clears the suspension
    progress.DoBump(99);
    EXPECT_EQ(progress.m_nValue, 200);
    EXPECT_EQ(Bar(), 100);
    progress.SetValue(999); // above the total: a full bar
    EXPECT_EQ(Bar(), 200);
    progress.ResetName("");
    EXPECT_FALSE(dlg.Item(3643).IsShown()); // an empty line hides its label
    progress.EndFP();
    EXPECT_FALSE(progress.IsStarted());
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_EQ(pui::GetCursor(), pui::Cursor::Arrow);
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
}

TEST_F(ProgressTest, NamesShowTheirLastFortyCharacters) {
    std::string forty(40, 'n'), fortyOne = "x" + forty;
    progress.StartFP(&owner, 10, "Open", "", forty.c_str());
    EXPECT_EQ(dlg.GetItemText(3645), forty);
    EXPECT_FALSE(dlg.Item(3644).IsShown()); // no stage line
    progress.ResetName(fortyOne.c_str());
    EXPECT_EQ(dlg.GetItemText(3645), "..." + forty);
    std::string longStage(300, 's');
    progress.ResetStage(longStage.c_str());
    EXPECT_EQ(std::string(progress.m_szStage), std::string(250, 's'));
    progress.EndFP();
}

TEST_F(ProgressTest, ZeroTotalLeavesTheBarAndTextsStillUpdate) {
    progress.StartFP(&owner, 10, "Open", "one", "a");
    progress.SetValue(5);
    EXPECT_EQ(Bar(), 100);
    progress.ResetBogey(0);
    progress.ResetStage("two");
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(dlg.GetItemText(3646), "two");
    progress.EndFP();
}

// A first step that comes after the show delay (a slow start, a loaded
// machine) lets the loop run once before the window covers the others.
TEST_F(ProgressTest, ALateFirstStepPumpsBeforeTheWindowComesUp) {
    progress.StartFP(&owner, 10, "Import", "", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(pui::BusyRun::kShowMs + 20));
    progress.SetValue(1);
    EXPECT_FALSE(dlg.IsShown()) << "the window came up before the loop had run";
    std::this_thread::sleep_for(std::chrono::milliseconds(pui::BusyRun::kPumpMs + 10));
    progress.SetValue(2);
    EXPECT_TRUE(dlg.IsShown());
    progress.EndFP();
}

TEST_F(ProgressTest, SwitchingProgramsHidesAndShowsTheWindow) {
    FileProg_Dialog(); // the program's one window exists apart from this one
    progress.StartFP(&owner, 10, "Save", "", "");
    WorkPastTheShowDelay();
    dlg.OnActivateApp(0);
    EXPECT_FALSE(dlg.IsShown());
    dlg.OnActivateApp(1);
    EXPECT_TRUE(dlg.IsShown());
    progress.EndFP();
    dlg.OnActivateApp(1); // no run: nothing happens
    EXPECT_FALSE(dlg.IsShown());
}

// Cancel and Escape reach only a run that says it can stop; the cancel is
// reported on the error stack once, taken off again, and forgotten when the
// next run starts.
TEST_F(ProgressTest, CancelStopsOnlyARunThatCanStop) {
    progress.StartFP(&owner, 10, "Import", "", "");
    EXPECT_FALSE(dlg.Item(pui::kIdCancel).IsShown());
    EXPECT_TRUE(dlg.PressKey(pui::kKeyEscape));
    EXPECT_FALSE(progress.Cancelled());
    EXPECT_TRUE(progress.IsStarted());

    progress.AllowCancel(1);
    EXPECT_TRUE(dlg.Item(pui::kIdCancel).IsShown());
    EXPECT_TRUE(dlg.Item(pui::kIdCancel).IsEnabled());
    EXPECT_TRUE(dlg.PressKey(pui::kKeyEscape));
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_FALSE(dlg.Item(pui::kIdCancel).IsEnabled()) << "a pressed Cancel stays greyed";
    EXPECT_TRUE(progress.IsStarted()) << "the operation ends its run itself";
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
    EXPECT_EQ(progress.StopIfCancelled(), 1);
    EXPECT_EQ(progress.StopIfCancelled(), 1);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x1949, FP_ERR_CANCELLED}}));
    util._ErrStat_report(0x6A37, 0xD011); // what the stop left above it
    progress.TakeCancelError();
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
    progress.EndFP();
    EXPECT_FALSE(progress.Cancelled());

    // A new run starts neither cancelled nor with Cancel; another error at
    // the bottom of the stack stays.
    progress.StartFP(&owner, 10, "Save", "", "");
    EXPECT_FALSE(progress.Cancelled());
    EXPECT_FALSE(dlg.Item(pui::kIdCancel).IsShown());
    EXPECT_EQ(progress.StopIfCancelled(), 0);
    util._ErrStat_report(0x6A37, 0xD011);
    progress.TakeCancelError();
    EXPECT_EQ(util.ErrStat_HowMany(), 1);
    util.ErrStat_Clear(3);
    progress.EndFP();
}

TEST_F(ProgressTest, RefusalsAndIdleCalls) {
    progress.SetValue(3); // before a start: nothing, and nothing reported
    progress.EndFP();
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
    progress.StartFP(nullptr, 10, "x", "", ""); // no owner
    progress.StartFP(&owner, -1, "x", "", "");  // negative total
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x1941, 0xD005}, {0x1941, 0xD005}}));
    util.ErrStat_Clear(3);
    progress.StartFP(&owner, 10, "x", "", "");
    progress.StartFP(&owner, 10, "x", "", ""); // already started
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x1941, 0xD005}}));
    progress.DoBump(1); // pending: does nothing, adds its own entry
    EXPECT_EQ(progress.m_nValue, 0);
    EXPECT_EQ(Errors().back(), (std::pair<int, int>{0x1943, 0xD005}));
    util.ErrStat_Clear(3);
    progress.EndFP();

    FILE_PROGRESS windowless{};
    windowless.Initialize(nullptr);
    windowless.StartFP(&owner, 10, "x", "", "");
    EXPECT_FALSE(windowless.IsStarted());
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
}

} // namespace
