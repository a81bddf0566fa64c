/*
 * Collects callbacks in a list built on first use, so namespace-scope initialisers can register
 * whatever their order, and runs them on request.
 */
#include "platform/base/runstate.h"

#include <vector>

namespace pbase {

namespace {
std::vector<void (*)()>& Forgets() {
    static std::vector<void (*)()> all; // filled while statics initialise
    return all;
}
} // namespace

bool RunState_OnForget(void (*forget)()) {
    if (forget) Forgets().push_back(forget);
    return true;
}

void RunState_Forget() {
    for (void (*forget)() : Forgets())
        forget();
}

} // namespace pbase
