// The whole program driven as a user drives it: commands chosen from the
// frame's menus (a disabled or missing item fails the test), every dialog
// answered by a script from inside a modal loop of its own, as on screen,
// so that what the program posts meanwhile is delivered where it would be.
#pragma once

#include "../app_frame/app_fixture.h"
#include "app/appglob.h"

#include <fstream>
#include <string>

class ScenarioTest : public AppFrameTest {
protected:
    void SetUp() override {
        AppFrameTest::SetUp();
        pui::testing::Script::SetModalLoops(true);
    }
    void TearDown() override {
        if (app) {
            EXPECT_EQ(Util_PendingErr(), 0) << "an error was left pending";
        }
        AppFrameTest::TearDown();
        pui::ProcessEvents();
        pui::testing::Script::SetModalLoops(false);
    }

    // Chooses the command from the current menus, as the user does.
    void Choose(int command) {
        ASSERT_TRUE(pui::testing::HasMenuItem(*Frame(), command))
            << "command " << command << " is not in menu " << Frame()->CurrentMenuId();
        ASSERT_TRUE(pui::testing::ChooseMenuItem(*Frame(), command))
            << "command " << command << " is disabled in menu " << Frame()->CurrentMenuId();
    }
    // Control back in the event loop between two steps of the user (in a
    // dialog's answer: in the dialog's modal loop).
    static void Idle() { pui::ProcessEvents(); }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string p = root + "/docs/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};
