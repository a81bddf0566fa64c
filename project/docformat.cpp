/*
 * Holds one shared copy of the hooks that lead to the layout and the views, and forwards calls
 * through it; setting null empties every entry, leaving Hook_Call a null function pointer to deal
 * with.
 */
#include "project/docformat.h"

#include "util/hook_call.h"

namespace {

enum : uint16_t {
    kSrcFormatDocs = 0x52A0,
    kSrcInvalidate = 0x52A1,
};

DOC_FORMAT_HOOKS gHooks;

} // namespace

void DocFmt_SetHooks(const DOC_FORMAT_HOOKS* hooks) {
    gHooks = hooks ? *hooks : DOC_FORMAT_HOOKS{};
}

const DOC_FORMAT_HOOKS& DocFmt_Hooks() {
    return gHooks;
}

void Fmt_FormatDocs(DOC_LIST* l, void* parent, int mode, int doc) {
    Hook_Call(kSrcFormatDocs, gHooks.formatDocs, l, parent, mode, doc);
}

void View_InvalidateDoc(DOCUMENT* d, int doc, const DOC_VIEW_RECT* rect) {
    Hook_Call(kSrcInvalidate, gHooks.invalidateView, d, doc, rect);
}
