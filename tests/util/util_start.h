// Starting a test program's utility object before each test: tests that
// start and end utility objects of their own leave another one registered,
// so the program's object is started again whenever it is not the one.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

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

// The error-status stack as text, bottom entry first: " SSSS:EEEE" a pair.
inline std::string ErrStackText(const MORVELL_UTIL& u) {
    std::string chain;
    for (int d = -(u.ErrStat_HowMany() - 1); u.ErrStat_HowMany() && d <= 0; ++d) {
        char t[32];
        std::snprintf(t, sizeof t, " %04X:%04X", u.ErrStat_GetSrc(d), u.ErrStat_GetErr(d));
        chain += t;
    }
    return chain;
}
