/*
 * Holds the single hook table that every caller shares, empty until installed.
 */
#include "webgen/web_qhooks.h"

namespace {
WEB_QST_HOOKS gHooks{};
} // namespace

void Web_SetQstHooks(const WEB_QST_HOOKS* hooks) {
    gHooks = hooks ? *hooks : WEB_QST_HOOKS{};
}

const WEB_QST_HOOKS& Web_QstHooks() {
    return gHooks;
}
