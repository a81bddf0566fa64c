// The Form Selects dialog (resource 17971): inserts, edits or copies one
// form select through the edit set of answers/formsel.h and commits it on OK.
#pragma once

namespace pui {
class Wnd;
}

enum : int { FORMSEL_DLG_INSERT = 1, FORMSEL_DLG_EDIT = 2, FORMSEL_DLG_COPY = 5 };

// mode 1 insert, 2 edit select n, 5 copy select n; mode 2 with n outside the
// list inserts. Insert and copy first test the form-select limit (a full list
// shows the limit box). The committed select's number, or 0 when cancelled,
// refused or for another mode.
int FormSel_RunDlg(pui::Wnd* parent, int mode, int n);
