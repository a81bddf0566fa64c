// A started utility object for each test; the stack is left for the test to
// inspect and checked empty by the tests that expect no report.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "util/vellcore.h"

class UtilTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1); }
    void TearDown() override { mu.ExitInstance(); }

    // The stacked (source, error) pairs, bottom first.
    std::vector<std::pair<uint16_t, uint16_t>> Stack() const {
        std::vector<std::pair<uint16_t, uint16_t>> v;
        for (int d = -(mu.ErrStat_HowMany() - 1); d <= 0 && mu.ErrStat_HowMany(); ++d)
            v.emplace_back(mu.ErrStat_GetSrc(d), mu.ErrStat_GetErr(d));
        return v;
    }
    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;

    MORVELL_UTIL mu;
};
