// The pending-error test of the custom controls' handlers: while an error is
// pending a handler does none of its own work and reports (its source, the
// pending code); after its work it reports its source again when an error
// was raised meanwhile.
#pragma once

#include "util/vc_internal.h"

struct CtrlGuard {
    explicit CtrlGuard(uint16_t s) : src(s), u(MORVELL_UTIL::Registered()) {
        ok = !u || vc::Enter(u, src);
        before = u ? u->ErrStat_HowMany() : 0;
    }
    ~CtrlGuard() {
        if (ok && u && u->ErrStat_HowMany() > before) vc::Leave(u, src);
    }
    CtrlGuard(const CtrlGuard&) = delete;
    CtrlGuard& operator=(const CtrlGuard&) = delete;
    // Raises code under this handler's source.
    void Raise(uint16_t code) const {
        if (u) u->_ErrStat_report(src, code);
    }
    uint16_t src;
    MORVELL_UTIL* u;
    bool ok;
    int before;
};
