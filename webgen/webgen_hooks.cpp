/*
 * Keeps one copy of the installed entries; null resets each to null.
 */
#include "webgen/webgen_hooks.h"

namespace {
WEBGEN_HOOKS gHooks{};
} // namespace

void Web_SetGenHooks(const WEBGEN_HOOKS* hooks) {
    gHooks = hooks ? *hooks : WEBGEN_HOOKS{};
}

const WEBGEN_HOOKS& Web_GenHooks() {
    return gHooks;
}
