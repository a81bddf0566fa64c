// The project's managers for tests that make projects without the program's
// start-up: the same registration start-up runs, and the stand-ins tests put
// in a slot (a manager that records the broadcasts, a blank one).
#pragma once

#include <cstdint>

#include "app/startup_hooks.h"
#include "project/project.h"
#include "util/morvell_util.h"

// Registers every subsystem's manager kinds as start-up does; after fakes in
// some slots, it puts the program's managers back.
inline void UseProgramManagers() {
    StartupHooks_RegisterManagers();
}

// A manager that holds one block of its own (so a leak shows) and hands the
// broadcasts it gets to the handlers (for tests of code that broadcasts).
inline PROJ_MGR_OPS Fixture_ListeningMgr(int (*renumber)(void*, uint32_t, int, int, int*),
                                         int (*changed)(void*, uint32_t, int),
                                         int (*inUse)(void*, uint32_t, int) = Proj_NotInUse) {
    return PROJ_MGR_OPS{[](PROJECT* p, void** h) {
                            p->util->ShoAlloc(h, 8);
                            return 0;
                        },
                        nullptr,
                        [](PROJECT* p, void** h, int) { p->util->ShoFree(h); },
                        [](PROJECT* p, const void*, void** out, void* const*) {
                            p->util->ShoAlloc(out, 8);
                            return 0;
                        },
                        renumber,
                        changed,
                        inUse};
}

// A manager that refers to nothing: for the text styles of tests without
// fonts.
inline const PROJ_MGR_OPS* BlankManager() {
    static const PROJ_MGR_OPS kBlank = Fixture_ListeningMgr(Proj_NoRenumber, Proj_NoItemChanged);
    return &kBlank;
}
