// The object tree's commands Insert New, Edit and Add Copy, the test of its
// document folders, the editors of the tree's kinds, and what the edit
// operations install for the tile paste and the palette.
#pragma once

#include <cstdint>

struct DOC_LIST;
namespace pui {
class Wnd;
}

// Insert New (5), Edit (8) or Add Copy (9) on the tree's selection: the
// object to edit or copy, or the position before which a new object goes
// (count + 1 at the end); 0 when not possible. An enable test (act 0) of a
// refusal whose reminder has not been shown gives 1. With dblClick, Edit of
// a single folder entry is taken as Insert New. unused is passed as -1. The
// tree must be active (else 0xD005).
int Edit_CanTreeCmd(DOC_LIST* l, int op, int unused, int act, int dblClick, pui::Wnd* owner);

// While the tree's selection is of documents: 1 for questionnaires, 2 for
// reports (a document or its folder), else 0. locked receives whether adding
// one is locked (questionnaires locked, or reports for reports).
int Edit_TreeDocFolderKind(DOC_LIST* l, int* locked);

// Whether the kind of the tree's selection has an editor for the command
// (documents through the frame's document sheet, components through their
// registered editor).
bool Edit_TreeHasEditor(uint32_t kind, int op);
// Runs the editor of a tree kind: mode 1 insert before n (0 at the end), 2
// edit n, 5 copy n. False when the kind has none.
bool Edit_RunTreeEditor(uint32_t kind, int mode, int n, const char* caption, pui::Wnd* parent);

// Installs the edit operations where the earlier code waits for them: the
// tile paste's centre position (View_GetCenterPos).
void Edit_InstallHooks();
