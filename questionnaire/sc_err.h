// Error-status helpers of the scale and language modules (module 4 for
// scales, 100 for the token splitter and date/time code text, 0x32 for
// languages). Every operation does nothing while an error is pending and
// reports its own failures as (module * 256 + function, code).
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

inline MORVELL_UTIL* ScUtil() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

inline bool ScErr_Pending() {
    return ScUtil()->ErrStat_HowMany() > 0;
}

inline void ScErr_Report(uint16_t src, uint16_t err) {
    ScUtil()->_ErrStat_report(src, err);
}

constexpr uint16_t ScSrc(int module, int fn) {
    return static_cast<uint16_t>(module * 256 + fn);
}

// Pointer fields of the packed records may sit at 4-byte places, so their
// holders are never taken by address: these go through a local copy.
#define SC_FREE_FIELD(field)                                                                       \
    do {                                                                                           \
        auto* p_ = (field);                                                                        \
        ScUtil()->ShoFree(&p_);                                                                    \
        (field) = p_;                                                                              \
    } while (0)
#define SC_RESIZE_FIELD(field, n)                                                                  \
    do {                                                                                           \
        auto* p_ = (field);                                                                        \
        ScUtil()->ShoReSize(&p_, (n));                                                             \
        (field) = p_;                                                                              \
    } while (0)
