// The answer-entry table of scale painting.
#include "render/scale_hooks.h"

namespace {

SCALE_PAINT_LOOKUPS gLookups{};

} // namespace

void Scale_SetPaintLookups(const SCALE_PAINT_LOOKUPS* lookups) {
    gLookups = lookups ? *lookups : SCALE_PAINT_LOOKUPS{};
}

const SCALE_PAINT_LOOKUPS& Scale_PaintLookups() {
    return gLookups;
}
