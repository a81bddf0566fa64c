// Starting a test program's utility object before each test: tests that
// start and end utility objects of their own leave another one registered,
// so the program's object is started again whenever it is not the one.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "util/morvell_util.h"

inline ::testing::AssertionResult StartTestUtil(MORVELL_UTIL& u) {
    static std::set<MORVELL_UTIL*> started;
    if (!started.count(&u) || MORVELL_UTIL::Registered() != &u) {
        if (started.count(&u)) u.ExitInstance();
        if (u.InitInstance(nullptr, nullptr, nullptr, "Zentriq tests") != 1)
            return ::testing::AssertionFailure() << "the utility object did not start";
        started.insert(&u);
    }
    u.ErrStat_Clear(3);
    return ::testing::AssertionSuccess();
}
