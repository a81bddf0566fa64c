// A started utility object per test, and helpers to read its error stack and
// count the blocks in use on its heap.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "util/morvell_util.h"

// A pointer field of a packed record, by value (no reference to it is made).
template <class T> T* PtrOf(T* p) {
    return p;
}

class TilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1); }
    void TearDown() override {
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack";
        mu.ExitInstance();
    }

    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
    // The stacked (source, error) pairs, innermost (bottom) first.
    Pairs Stack() const {
        Pairs v;
        int n = mu.ErrStat_HowMany();
        for (int d = -(n - 1); n && d <= 0; ++d)
            v.emplace_back(mu.ErrStat_GetSrc(d), mu.ErrStat_GetErr(d));
        return v;
    }
    uint16_t TopErr() const { return mu.ErrStat_GetErr(0); }
    void Clear() { mu.ErrStat_Clear(3); }
    // Blocks in use on the heap.
    int Blocks() { return mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr); }
    // A block of n bytes filled with a byte value.
    template <class T = void> T* Block(int n, uint8_t fill = 0x5A) {
        void* p = nullptr;
        mu.ShoAlloc(&p, n);
        if (p) std::memset(p, fill, size_t(n));
        return static_cast<T*>(p);
    }

    MORVELL_UTIL mu;
};
