// Where, and whether, clipboard or dragged data can go; Paste, Drop and the
// move of objects inside the object tree; and the centre of the active
// document's view as a page position.
//
// The target is one object of the tree while the tree is active (the entry
// under the cursor for a drop, else the tree's selection), or a tile
// position in the active document's current tile list. The data is the
// private full block (header, language block, records) that Cut, Copy and
// Drag make, or for a move inside the tree the local block (header and the
// dragged objects' numbers).
#pragma once

#include <cstdint>

struct DOC_LIST;
namespace pui {
class ClipData;
class Wnd;
} // namespace pui

// Insert New (5), Paste (6) or Drop (7) at the target. entry is the tree
// entry's item data for a drop (null: the tree's selection). act is set just
// before the operation: reminders and messages are shown and the managed
// tile check runs. sameQsts for Paste Same Questions; doneThanks guards
// against questions and grids on a questionless done-thanks page. Result: 0
// when not possible (or, as an enable test, 1 while an unseen lock reminder
// explains the refusal); for a document the tile position before which the
// new tiles go; for the tree the target object's number (Insert New: the
// tree command's result). pageOut receives the target page (0 none),
// sameProjectOut whether the data was dragged from this program instance
// and project, kindOut the object kind the target takes (also when the
// result is 0): the tree target's kind, 0x4000, 0x8000 or 0x10000 for a
// document, 0 for Insert New in the tree.
int Edit_PasteDrop(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, int op, int act,
                   int sameQsts, int doneThanks, int* pageOut, int* sameProjectOut,
                   uint32_t* kindOut, pui::Wnd* owner);

// Paste (6) or a copying Drop (7) of the data at the target, as one undo
// step. 1 when something was pasted, 0 when the test refused, negative for
// a paste that stopped (-1 a project limit, -2 data that is not the
// program's; the user was told).
int Edit_DoPasteDrop(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, int op,
                     int sameQsts, pui::Wnd* owner);

// The move of dragged tree objects to before the target entry, as one undo
// step. The data must have been dragged from this program instance and
// project, and its local block must be whole and name objects the manager
// holds: otherwise nothing moves and 0xD011 is reported. 1 when moved.
int Edit_TreeMove(DOC_LIST* l, const pui::ClipData* data, const uint32_t* entry, pui::Wnd* owner);

// The page position at a quarter of the width and half the height of the
// active document's view: its page (from 1) and x, y on it in twips, kept
// within the paper. 0, or 0xD011 without an active document.
int View_GetCenterPos(DOC_LIST* l, int32_t* page, int32_t* x, int32_t* y);
