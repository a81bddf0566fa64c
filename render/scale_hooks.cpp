// The answer and answer-entry tables of scale painting; the answers have
// their defaults.
#include "render/scale_hooks.h"

namespace {

const SCALE_ANS_HOOKS kNoAnswers = {
    [](int, int, int, uint8_t*, int) { return 1; },
    [](int, int, int, int*) { return 1; },
    [](int, int, int, int, char* out, int size) {
        if (out && size > 0) out[0] = 0;
        return 1;
    },
};

SCALE_ANS_HOOKS gAns = kNoAnswers;
SCALE_PAINT_LOOKUPS gLookups{};

} // namespace

void Scale_SetAnsHooks(const SCALE_ANS_HOOKS* hooks) {
    gAns = hooks ? *hooks : kNoAnswers;
    if (!gAns.multiAnsBits) gAns.multiAnsBits = kNoAnswers.multiAnsBits;
    if (!gAns.codedAns) gAns.codedAns = kNoAnswers.codedAns;
    if (!gAns.ansText) gAns.ansText = kNoAnswers.ansText;
}

const SCALE_ANS_HOOKS& Scale_AnsHooks() {
    return gAns;
}

void Scale_SetPaintLookups(const SCALE_PAINT_LOOKUPS* lookups) {
    gLookups = lookups ? *lookups : SCALE_PAINT_LOOKUPS{};
}

const SCALE_PAINT_LOOKUPS& Scale_PaintLookups() {
    return gLookups;
}
