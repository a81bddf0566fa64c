// A project manager for tests of code that broadcasts: it holds nothing and
// hands the broadcasts it gets to the test's handlers.
#pragma once

#include "project/project.h"

inline PROJ_MGR_OPS Fixture_ListeningMgr(int (*renumber)(void*, uint32_t, int, int, int*),
                                         int (*changed)(void*, uint32_t, int)) {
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
                        Proj_NotInUse};
}
