/*
 * Checks the Wins_ wrappers through what they return and what they leave on the shared error
 * stack, which Errors() reads as pairs of location and code. A pending entry changes how later
 * wrappers behave, so the tests clear the stack between expected failures. Dialogs run modally
 * from a script of key presses queued beforehand.
 */
#include "app_fixture.h"

#include "util/wins.h"

namespace {

using WinsTest = AppFixture;

TEST_F(WinsTest, LoadStringWritesTheMarkerForAMissingString) {
    char buf[16];
    EXPECT_EQ(Wins_LoadString(nullptr, 30001, buf, sizeof buf), 15);
    EXPECT_STREQ(buf, "Must supply a v");
    EXPECT_EQ(Wins_LoadString(nullptr, 39999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "[NG]");
    char small[3];
    EXPECT_EQ(Wins_LoadString(nullptr, 39999, small, 3), 0);
    EXPECT_STREQ(small, "[N");
    // A size of 0 is refused and accounts for the single entry below; the two missing strings
    // returned 0 without reporting anything.
    EXPECT_EQ(Wins_LoadString(nullptr, 39999, small, 0), 0);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x273F, 0xD005}}));
    util.ErrStat_Clear(3);
    // Loaded even while an error is pending, which is reported again.
    util._ErrStat_report(0x0101, 0x1234);
    EXPECT_EQ(Wins_LoadString(nullptr, 30003, buf, sizeof buf), 15);
    EXPECT_EQ(Errors().back(), (std::pair<int, int>{0x273F, 0x1234}));
}

TEST_F(WinsTest, FailuresGoOnTheErrorStack) {
    EXPECT_EQ(Wins_DialogBox(nullptr, MvIntResource(4242), &owner, nullptr), -1);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x2714, 0x8010}}));
    // Without this clear, the pending 0x8010 would make the next lookup return null.
    util.ErrStat_Clear(3);
    EXPECT_EQ(Wins_GetDlgItem(&owner, 9901), static_cast<MV_HWND>(&owner.Item(9901)));
    EXPECT_EQ(Wins_GetDlgItem(&owner, 1), nullptr);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x2714, 0x8015}}));
    util.ErrStat_Clear(3);
    // Drawing is not carried by this window system: a failure, reported.
    EXPECT_EQ(Wins_CreatePen(0, 1, 0), nullptr);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x2732, 0x8010}}));
    util.ErrStat_Clear(3);
    char dst[8];
    EXPECT_EQ(Wins_lstrcpy(dst, "abc"), dst);
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
}

TEST_F(WinsTest, PendingErrorStopsEveryWrapper) {
    util._ErrStat_report(0x0101, 0x4444);
    EXPECT_EQ(Wins_GetDlgItem(&owner, 9901), nullptr);
    EXPECT_EQ(Wins_MoveWindow(&owner.Item(9901), 0, 0, 10, 10, 1), 0);
    EXPECT_EQ(Wins_DialogBox(nullptr, MvIntResource(5001), &owner, nullptr), -1);
    EXPECT_EQ(Wins_GetDC(&owner), nullptr);
    // The three refused calls before Wins_GetDC each repeat the pending 0x4444 under their own
    // location; Wins_GetDC returns null and adds no entry.
    EXPECT_EQ(Errors(),
              (std::vector<std::pair<int, int>>{
                  {0x0101, 0x4444}, {0x2714, 0x4444}, {0x2715, 0x4444}, {0x2714, 0x4444}}));
}

TEST_F(WinsTest, DialogProcedureRunsThroughTheSeam) {
    pui::testing::Script s;
    s.Key(1326, pui::kKeyEscape); // Cancel, which the procedure leaves to the default
    // Static because a lambda passed as a plain function pointer cannot capture a local. The total
    // of 5 shows that the init parameter arrived exactly once, with message 0x0110.
    static int inits = 0;
    auto proc = [](MV_HWND, uint32_t msg, uintptr_t, intptr_t init) -> intptr_t {
        if (msg == 0x0110) inits += int(init);
        return 0;
    };
    EXPECT_EQ(Wins_DialogBoxParam(nullptr, MvIntResource(1326), &owner, proc, 5), pui::kIdCancel);
    EXPECT_EQ(inits, 5);
}

} // namespace
