// A started utility object, the program's window system and control
// classes, for the tests of the shared controls and dialogs.
#pragma once

#include "app/ctrl_classes.h"
#include "app/ui_system.h"
#include "platform/ui/testing/script.h"
#include "platform/ui/ui.h"
#include "util/progress.h"
#include "util/vellcore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct AppFixture : ::testing::Test {
    void SetUp() override {
        pui::EnsureApp();
        ASSERT_EQ(util.InitInstance(nullptr, nullptr, &progress, "Zentriq"), 1);
        App_InstallWinsSystem();
        Ctrl_RegisterClasses(nullptr, 0);
        // An owner window for the boxes.
        std::string err;
        ASSERT_TRUE(
            pui::AddResourceText("dialog 9900 \"Owner\" 300 200 { grid 9901 }", "fixture", &err))
            << err;
        ASSERT_TRUE(owner.Create());
        owner.Show(true);
    }
    void TearDown() override {
        owner.DestroyWindow();
        util.ExitInstance();
    }
    // The error stack from the bottom up, as (source, code) pairs.
    std::vector<std::pair<int, int>> Errors() const {
        std::vector<std::pair<int, int>> v;
        int n = util.ErrStat_HowMany();
        for (int d = -(n - 1); d <= 0; ++d)
            v.emplace_back(util.ErrStat_GetSrc(d), util.ErrStat_GetErr(d));
        return v;
    }
    MORVELL_UTIL util;
    FILE_PROGRESS progress{};
    pui::Dialog owner{9900};
};
