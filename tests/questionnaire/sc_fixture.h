// A started utility object per test and a look at its error stack.
#pragma once

#include <gtest/gtest.h>

#include "util/morvell_util.h"

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1); }
    void TearDown() override {
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack";
        mu.ExitInstance();
    }
    uint16_t TopErr() const { return mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0; }
    void Clear() { mu.ErrStat_Clear(3); }
    MORVELL_UTIL mu;
};
