// A started utility object for each test, ended afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "util/morvell_util.h"

class UtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        mv_ = std::make_unique<MORVELL_UTIL>();
        ASSERT_EQ(mv_->InitInstance(nullptr, nullptr, nullptr, "test"), 1);
    }
    void TearDown() override { mv_->ExitInstance(); }

    MORVELL_UTIL* mv() { return mv_.get(); }
    // The stacked entries from the bottom up, as (source, error) pairs.
    std::vector<std::pair<int, int>> Errors() const {
        std::vector<std::pair<int, int>> v;
        int n = mv_->ErrStat_HowMany();
        for (int d = -(n - 1); d <= 0; ++d)
            v.emplace_back(mv_->ErrStat_GetSrc(d), mv_->ErrStat_GetErr(d));
        return v;
    }
    void ClearErrors() { mv_->ErrStat_Clear(3); }

    std::unique_ptr<MORVELL_UTIL> mv_;
};

using ErrList = std::vector<std::pair<int, int>>;
