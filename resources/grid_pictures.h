// The pictures of the program's picture resources (type "DIBFILE"), by name:
// the four grid style previews "GridPlain", "GridLined", "GridBox" and
// "GridShaded". Each is drawn once, the first time it is asked for.
#pragma once

#include "platform/ui/wnd.h"

// Null for a name that is no picture resource.
const pui::Image* Res_DibFile(const char* name);
