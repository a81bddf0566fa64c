/*
 * Checks the utility's error stack and the ways the program ends when its utility link is missing.
 * Errors are pushed as a source and a code, and depth 0 reads the newest. Reports go to the
 * registered instance, whichever object they are made through, and operations called while an
 * error is pending add their own entry and do nothing else. The exit tests run their statement in
 * a child process and match its standard error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/util/util_fixture.h"
#include "util/hook_call.h"

using ErrStatTest = UtilTest;

TEST_F(ErrStatTest, StartsEmptyWithDefaultProduct) {
    MORVELL_UTIL other;
    ASSERT_EQ(other.InitInstance(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(other.m_szProduct, "Product??");
    EXPECT_EQ(other.ErrStat_HowMany(), 0);
    EXPECT_EQ(other.ErrStat_GetErr(0), 0);
    // InitInstance registers the new object, so from here until ExitInstance it takes the place of
    // the fixture's own.
    EXPECT_EQ(MORVELL_UTIL::Registered(), &other);
    other.ExitInstance();
    // The product text is cut to 49 characters.
    std::string longName(80, 'p');
    ASSERT_EQ(other.InitInstance(nullptr, nullptr, nullptr, longName.c_str()), 1);
    EXPECT_EQ(std::strlen(other.m_szProduct), 49u);
    other.ExitInstance();
}

// A code of 0 reads as "no error", so a report with 0 would go unseen. It is stored as 10000
// instead.
TEST_F(ErrStatTest, ZeroCodeIsStoredAs10000AndCountsAsPending) {
    mu._ErrStat_report(0x1234, 0);
    EXPECT_EQ(Stack(), (Pairs{{0x1234, 10000}}));
    EXPECT_NE(mu.ErrStat_GetErr(0), 0);
}

TEST_F(ErrStatTest, OverflowKeepsFirst255AndOverwritesSlot255) {
    for (int i = 0; i < 255; ++i)
        mu._ErrStat_report(uint16_t(i + 1), uint16_t(0x100 + i));
    EXPECT_EQ(mu.ErrStat_HowMany(), 255);
    // The 255 reports fill slots 0 to 254. Further ones share slot 255: each replaces the source
    // there, and the code becomes 10001 whatever was reported, so the first causes are kept.
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0x100 + 254);
    mu._ErrStat_report(0x9001, 0x4444);
    mu._ErrStat_report(0x9002, 0x5555);
    EXPECT_EQ(mu.ErrStat_HowMany(), 256);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x9002);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 10001);
    EXPECT_EQ(mu.ErrStat_GetErr(-1), 0x100 + 254);
    EXPECT_EQ(mu.ErrStat_GetErr(-255), 0x100);
    EXPECT_EQ(mu.ErrStat_GetSrc(-255), 1);
}

TEST_F(ErrStatTest, DepthArithmetic) {
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0);
    mu._ErrStat_report(0x0101, 1);
    mu._ErrStat_report(0x0202, 2);
    mu._ErrStat_report(0x0303, 3);
    struct {
        int depth;
        uint16_t err, src;
    } cases[] = {{0, 3, 0x0303}, {-1, 2, 0x0202}, {-2, 1, 0x0101}, {-3, 0, 0}, {1, 0, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(mu.ErrStat_GetErr(c.depth), c.err) << c.depth;
        EXPECT_EQ(mu.ErrStat_GetSrc(c.depth), c.src) << c.depth;
    }
}

TEST_F(ErrStatTest, ClearModes) {
    mu._ErrStat_report(1, 1);
    // Modes 1 and 2 leave this single error in place, mode 0 removes it, and mode 3 empties a
    // stack of two.
    mu.ErrStat_Clear(1);
    mu.ErrStat_Clear(2);
    EXPECT_EQ(mu.ErrStat_HowMany(), 1);
    mu.ErrStat_Clear(0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.ErrStat_Clear(0); // an empty stack is left alone
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu._ErrStat_report(1, 1);
    mu._ErrStat_report(2, 2);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(ErrStatTest, ReportsGoToTheRegisteredInstance) {
    MORVELL_UTIL other{};
    // -1 is the empty top, so the count of 0 below shows that nothing was pushed on this object.
    other.m_nErrTop = -1;
    other._ErrStat_report(0x0A0A, 7);
    EXPECT_EQ(other.ErrStat_HowMany(), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x0A0A, 7}}));
}

TEST_F(ErrStatTest, PendingErrorChainsThroughCallers) {
    // An operation called while an error is pending adds (its source, the
    // same code) and does nothing else.
    mu._ErrStat_report(0x1111, 0x2222);
    char text[] = "abc";
    mu.PadStr(text, 6);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(Stack(), (Pairs{{0x1111, 0x2222}, {0x2609, 0x2222}}));
}

TEST(FatalExitTest, EndsTheProgramWithTheMessageOnStandardError) {
    EXPECT_EXIT(MORVELL_UTIL::FatalExit(), ::testing::ExitedWithCode(0),
                "Application Exit\nInternal error -- missing utility link");
}

namespace {
// Writes to standard error because that is the output EXPECT_EXIT matches against.
void TestHook(const char* caption, const char* text) {
    std::fprintf(stderr, "hook[%s]", caption);
}
} // namespace

TEST(FatalExitTest, InstalledHookShowsTheMessage) {
    EXPECT_EXIT(
        {
            MORVELL_UTIL::SetFatalExitHook(TestHook);
            MORVELL_UTIL::FatalExit();
        },
        ::testing::ExitedWithCode(0), "hook\\[Application Exit\\]");
}

TEST(FatalExitTest, HolderWithNullUtilityPointerEndsTheProgram) {
    P_MORVELL_UTIL holder{};
    EXPECT_EXIT(holder.Initialize(nullptr), ::testing::ExitedWithCode(0), "missing utility link");
}

// An operation start-up never installed is reported, not skipped; an
// installed one is called with the arguments and gives its result.
TEST_F(ErrStatTest, AMissingOperationIsReportedAndGivesZero) {
    int (*twice)(int) = nullptr;
    void (*tell)(int*) = nullptr;
    // A null operation with a result gives 0 and one without a result simply returns; both report
    // the source passed in. The first error does not keep the second from being reported.
    EXPECT_EQ(Hook_Call(0x3A01, twice, 4), 0);
    int seen = 0;
    Hook_Call(0x3A02, tell, &seen);
    EXPECT_EQ(Stack(), (Pairs{{0x3A01, MVERR_NO_OPERATION}, {0x3A02, MVERR_NO_OPERATION}}));
    mu.ErrStat_Clear(3);
    // Lambdas without captures convert to the plain function pointers Hook_Call is given here. The
    // stack was cleared first so that the final count covers just these calls.
    twice = [](int v) { return 2 * v; };
    tell = [](int* p) { *p = 7; };
    EXPECT_EQ(Hook_Call(0x3A01, twice, 4), 8);
    Hook_Call(0x3A02, tell, &seen);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}
