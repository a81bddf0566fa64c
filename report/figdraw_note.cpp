/*
 * Keeps the list of footnoted report labels that a figure uses and turns it into the note text
 * printed below the figure. Labels are entered one at a time into a byte array that the caller
 * owns, and the text is then built from that same array, so the notes come out in the order in
 * which labels were first entered. The array must be all zero before the first entry.
 */
#include "report/figdraw_note.h"

#include <cstring>

#include "project/projutil.h"
#include "project/project.h"
#include "report/rptlbl.h"

using namespace projutil;

namespace {
constexpr uint16_t kSrcAddNoteLabel = 0x62B4;
constexpr uint16_t kSrcBuildNote = 0x62B5;
constexpr int kNoteHeadLabel = 40;

MORVELL_UTIL* Util() {
    return Proj_Get()->util ? Proj_Get()->util : MORVELL_UTIL::Registered();
}
} // namespace

int FigDraw_AddNoteLabel(uint8_t* notes, int n) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcAddNoteLabel)) return TopErr(u);
    if (!notes) return Fail(u, kSrcAddNoteLabel, 0xD001);
    if (n < 1 || n > 42) return Fail(u, kSrcAddNoteLabel, 0xD005);
    // Slots fill from the front, so a label already listed is met before the first zero. With 5,
    // 9, 0 in the list, entering 9 changes nothing and entering 7 gives 5, 9, 7.
    for (int i = 0; i < kFigNoteSlots; ++i) {
        if (notes[i] == n) return 0;
        if (notes[i] == 0) {
            notes[i] = uint8_t(n);
            return 0;
        }
    }
    return 50;
}

int FigDraw_BuildNote(const uint8_t* notes, char* text, int size) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcBuildNote)) return TopErr(u);
    if (!notes || !text || size < 1) return Fail(u, kSrcBuildNote, 0xD001);
    text[0] = 0;
    const RPT_LABEL_SET* set = RptLbl_ProjectSet();
    char part[kRptLblTextSize];
    size_t len = 0;
    // Every append below keeps len + its length + 3 under size, so the
    // text always ends inside the buffer.
    auto append = [&](const char* s) {
        const size_t n = std::strlen(s);
        std::memcpy(text + len, s, n);
        len += n;
        text[len] = 0;
    };
    for (int i = 0; i < kFigNoteSlots; ++i) {
        const int n = notes[i];
        if (n < 1 || n > 42) continue;
        // The heading is written just before the first valid label, so a list without one leaves
        // the text empty.
        if (len == 0) {
            RptLbl_GetText(set, kNoteHeadLabel, part, 2, nullptr);
            if (Pending(u)) return Leave(u, kSrcBuildNote);
            if (std::strlen(part) + 3 >= size_t(size)) return 50;
            append(part);
        }
        RptLbl_GetText(set, n, part, 2, nullptr);
        if (Pending(u)) return Leave(u, kSrcBuildNote);
        // Counts two blanks, the note, and 3 for the full stop, the ending zero and one spare
        // byte. With len 7 and a note of 10, size must be at least 23. On 50 the labels already
        // appended stay in the text.
        if (len + 2 + std::strlen(part) + 3 >= size_t(size)) return 50;
        append("  ");
        append(part);
        append(".");
    }
    return 0;
}
