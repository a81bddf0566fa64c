// The main frame across repeated File New, and a process that ends while the
// frame is still open.
#include "../app_frame/app_fixture.h"
#include "app/objtree.h"
#include "platform/ui/ui.h"

#include <cstdlib>

namespace {

using pui::testing::Script;

constexpr int kFileNew = 57600;

TEST_F(AppFrameTest, RepeatedFileNewKeepsTheMenuObjectsOfOne) {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    auto fileNew = [this] {
        Script s;
        ASSERT_TRUE(Frame()->RunCommand(kFileNew));
        EXPECT_TRUE(s.Shown().empty());
        pui::ProcessEvents();
    };
    // Counted with the questionnaire's menu in view (the first File New
    // after start-up may leave a report's active until the next).
    fileNew();
    if (Frame()->CurrentMenuId() != 203) fileNew();
    ASSERT_EQ(Frame()->CurrentMenuId(), 203);
    const int once = Frame()->MenuObjectCount();
    EXPECT_GT(once, 100);
    for (int i = 0; i < 20; ++i)
        fileNew();
    EXPECT_EQ(Frame()->MenuObjectCount(), once);
    // The menu still works after the rebuilds.
    EXPECT_EQ(Frame()->CurrentMenuId(), 203);
    EXPECT_TRUE(Frame()->QueryCommand(kFileNew).enabled);
}

// The process ends (static destructors and all) with the frame and its
// object tree open: a clean exit, with nothing for the sanitizers to report.
TEST_F(AppFrameTest, ExitWithTheFrameOpenIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Script s;
            if (!Start() || !ObjTree_GetWnd()) std::_Exit(3);
            std::system(("rm -rf '" + root + "'").c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
