// Formatted text in a rich text control: loading it on a base format and
// unloading the control's text back to formatted text relative to that base.
// Faces are file-face numbers (positive) or -1, rendered through the face
// preferences; sizes are in twips; colours 0x00BBGGRR.
#pragma once

#include "platform/ui/ui.h"
#include "util/vellcore.h"

#include <cstdint>

// 0, or a nonzero result when the load ended early (the text already
// inserted stays).
int LoadRichEdit(int face, MV_FACE_PREFS* prefs, int size, int bold, int italic, int underline,
                 uint32_t colour, const char* text, pui::RichCtl* control);

// Writes the control's text into out (outSize bytes with the terminator);
// flags choose the variable names that are recognised in struck-out text:
// bit 0 variables 1 to 10, with bit 1 also 16 to 21, with bit 2 also 22 and
// 23, with bit 3 (and not bit 2) also 23; bit 4 alone the auto-numbers 11 to
// 15. The length written.
int UnloadRichEdit(int face, MV_FACE_PREFS* prefs, int size, int bold, int italic, int underline,
                   uint32_t colour, char* out, int outSize, uint16_t flags, pui::RichCtl* control);

// Installs both for the text styles' rich-edit calls.
void App_InstallRichEdit();
