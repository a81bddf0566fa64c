// The pictures of the program's picture resources (type "DIBFILE"), by name:
// the four grid style previews "GridPlain", "GridLined", "GridBox" and
// "GridShaded", and the stamps of a deleted and a voided form in answer
// entry, "DEntry_D" and "DEntry_V", and the sample figures of the figure
// sheet, "TextFig" to "GraphicFig" (one per figure type). Each is drawn once, the first time it is
// asked for.
#pragma once

#include "platform/ui/wnd.h"

#include <cstdint>

// Null for a name that is no picture resource.
const pui::Image* Res_DibFile(const char* name);
// The two answer-entry stamps (null for another name).
const pui::Image* Res_EntryPicture(const char* name);
// The sample figure pictures (null for another name).
const pui::Image* Res_FigPicture(const char* name);
// A picture of w by h pixels: a one-pixel edge of the colour, white inside,
// and pic (when not null) at the top-left corner inside the edge, unscaled
// and cut at the edge.
pui::Image Res_FramedPicture(int w, int h, uint32_t edge, const pui::Image* pic);
