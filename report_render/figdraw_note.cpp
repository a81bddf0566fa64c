/*
 * Treats the byte array as a small set: the scan ends at the number itself, so no duplicate is
 * stored, or at the first 0, which the new number replaces. A full list is left as it is.
 */
#include "report_render/figdraw_note.h"

#include "project/projutil.h"
#include "project/project.h"

using namespace projutil;

namespace {
constexpr uint16_t kSrcAddNoteLabel = 0x62B4;
}

int FigDraw_AddNoteLabel(uint8_t* notes, int n) {
    MORVELL_UTIL* u = Proj_Get()->util ? Proj_Get()->util : MORVELL_UTIL::Registered();
    if (Refuse(u, kSrcAddNoteLabel)) return TopErr(u);
    if (!notes) return Fail(u, kSrcAddNoteLabel, 0xD001);
    if (n < 1 || n > 42) return Fail(u, kSrcAddNoteLabel, 0xD005);
    for (int i = 0; i < kFigNoteSlots; ++i) {
        if (notes[i] == n) return 0;
        if (notes[i] == 0) {
            notes[i] = uint8_t(n);
            return 0;
        }
    }
    return 50;
}
