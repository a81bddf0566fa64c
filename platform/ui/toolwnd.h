// Windows that serve others: a modeless tool palette that keeps taking input
// beside the modal dialog or sheet it serves, and the layout check of built
// dialogs and sheets.
#pragma once

#include "platform/ui/dialog.h"

#include <string>
#include <vector>

namespace pui {

// A modeless window that serves whatever modal window is in front (a tool
// palette): while a modal dialog or sheet is shown it belongs to that
// window, so that it keeps taking input; afterwards it goes back.
void ServeModalWindows(TopWnd& w, bool on);
// Whether a modal window in front keeps input from the window.
bool IsBlockedByModal(const Wnd& w);

// Faults of a built window's layout, each as a sentence. Overlaps: two
// visible controls of a dialog or of a sheet's built pages that overlap (a
// group box, frame or panel around the other is not one, nor an empty static
// that only makes room in the layout). Placement faults: a visible control
// of a dialog, or of a sheet's built page, that does not lie wholly inside
// it; a page that reaches over the sheet's buttons; a button not wholly
// inside the sheet.
std::vector<std::string> FindOverlaps(TopWnd& w);
// The control of the dialog that a click at the point (in the dialog's
// client coordinates) reaches; null for none.
Control* ControlAt(Dialog& d, int x, int y);
std::vector<std::string> FindSheetFaults(TopWnd& w);
// The tool tip the control shows as the pointer rests on it (empty for none).
std::string ToolTipText(const Control& c);

} // namespace pui
