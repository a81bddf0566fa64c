// The program's own small controls, named by class in the dialog templates:
// panel, groove, arrow, tool button, fill swatch, progress bar and ruler
// (the cells control is in app/ctrl_cells.h).
#pragma once

#include "platform/ui/ui.h"
#include "util/morvell_util.h"

#include <cstdint>

// Messages the controls answer.
enum : uint32_t {
    CTRL_BM_GETCHECK = 0x00F0,
    CTRL_BM_SETCHECK = 0x00F1,
    CTRL_WM_COMMAND = 0x0111,
    CTRL_FILL_SET = 60022,   // wParam pattern (0 solid), lParam colour
    CTRL_PBAR_TOTAL = 40020, // WM_COMMAND ids of the progress bar, value in lParam
    CTRL_PBAR_POS = 40021,
    CTRL_PBAR_ADVANCE = 40022,
};

// Notice codes (pui::Notify::Custom with this value) of the tool button and
// the fill swatch.
enum : int { CTRL_NOTICE_DBLCLK = 5, CTRL_NOTICE_RELEASED = 6 };

// Registers the seven classes, the cells control (app/ctrl_cells.h), the character map and the web
// pages' picture box (publish_ui/web_picbox.h); with a nonzero skip flag it
// does nothing.
void Ctrl_RegisterClasses(MV_HINSTANCE instance, int skip);

// The progress bar's state, for tests and the window that shows it.
struct CTRL_PBAR_STATE {
    int32_t total;
    int32_t position;
    int32_t filled; // pixels
};
bool Ctrl_GetPBarState(pui::Wnd* bar, CTRL_PBAR_STATE* out);
