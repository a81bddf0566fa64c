// A started utility object with the painting tables for each test.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "util/paint.h"
#include "util/vellcore.h"

class PaintTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        mu.PaintStart();
        ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    }
    void TearDown() override {
        // Errors left by a test are dropped before the shutdown calls, which run in the reverse
        // order of SetUp.
        mu.ErrStat_Clear(3);
        mu.PaintEnd();
        mu.ExitInstance();
    }
    uint16_t TopErr() const { return mu.ErrStat_GetErr(0); }
    uint16_t TopSrc() const { return mu.ErrStat_GetSrc(0); }

    MORVELL_UTIL mu;
};
