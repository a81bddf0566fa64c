// Running the rescale sheet, for every caller that inserts, edits or copies
// a rescale (the choosers of the report dialogs, Insert > ReScale..., Edit >
// Modify and the object tree).
#pragma once

namespace pui {
class Wnd;
}

// Mode 1 inserts (a source scale above 0 skips the kind dialog), 2 edits
// rescale n, 5 copies it into a new rescale; a number outside the list
// inserts. The number of the rescale stored, 0 when none was.
int Rescale_RunSheet(pui::Wnd* parent, int mode, int n, int scale);

// The object tree's and Edit > Modify's editor of rescales (kind 256).
void Rescale_InstallEditor();
