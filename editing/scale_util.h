// Small helpers the scale dialogs share: trimmed texts, plain text of a
// formatted label, the language slots in use, the error stack, and label
// edits loaded and read on the base format the text palette gives them.
#pragma once

#include "platform/ui/ui.h"

#include <string>
#include <vector>

// A pointer field of a record with 4-byte packing goes through an aligned
// copy when a call takes its address: VIA(s->pattern, U()->ShoFree(&p_)).
#define SC_VIA(field, call)                                                                        \
    do {                                                                                           \
        auto* p_ = (field);                                                                        \
        call;                                                                                      \
        (field) = p_;                                                                              \
    } while (0)

namespace scaleutil {

std::string Trim(const std::string& s);
// The plain text of a formatted text (null or the no-text marker: empty),
// at most n characters.
std::string PlainOf(const char* ptc, int n);
bool SlotInUse(int slot);
int FirstLangSlot();
// Takes back what was put on the error stack above depth.
void DropErrors(int depth);
void LoadRich(pui::RichCtl& c, const char* text, int doc);
std::string ReadRich(pui::RichCtl& c, int doc);
// A text read from a control as a number: whether it begins with one.
bool ReadDecimal(const std::string& text, double* value);
std::string Fmt1(float v); // "%0.1f"
// The row and column of a grid message (lParam row | col << 16).
int GridRow(intptr_t lParam);
int GridCol(intptr_t lParam);
// A label's text with its line ends taken out.
std::string OneLine(const std::string& s);
// The colour of read-only cells.
pui::Colour FaceColour();
// The language slots a text set needs room for, and the slots in use.
int LangSlots();
std::vector<int> SlotsInUse();

} // namespace scaleutil
