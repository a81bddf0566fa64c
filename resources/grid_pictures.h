// The pictures of the program's picture resources (type "DIBFILE"), by name:
// the four grid style previews "GridPlain", "GridLined", "GridBox" and
// "GridShaded", and the stamps of a deleted and a voided form in answer
// entry, "DEntry_D" and "DEntry_V". Each is drawn once, the first time it is
// asked for.
#pragma once

#include "platform/ui/wnd.h"

// Null for a name that is no picture resource.
const pui::Image* Res_DibFile(const char* name);
// The two answer-entry stamps (null for another name).
const pui::Image* Res_EntryPicture(const char* name);
