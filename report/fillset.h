// Chart fill sets: the project's named sets of fill colours and patterns
// (object kind 0x40000) that report documents and figures choose by number,
// with the list operations, the edit set of the fill-set editor, the object
// tree's folder, the project-file section and the clipboard item.
//
// A fill set, 176 bytes in files and on the clipboard (little-endian; the
// utility holders and the name are 4 zero bytes):
//   0 utility, 4 name, 8 the 168-byte fill form:
//   8 utility, 12 u16 flags (bit 0 colour fills, bit 1 a set the program
//   made), 14 16 pattern numbers (first list), 30 16 pattern numbers
//   (second list), 46 reserved (2), 48 16 COLORREF (first), 112 16 COLORREF
//   (second).
#pragma once

#include <cstdint>

#include "report/rpt_edit.h"
#include "util/morvell_util.h"
#include "util/paint.h"

class TILE_RCDIO;
struct DOCUMENT;
namespace pui {
class Wnd;
} // namespace pui

constexpr int kFillSetSize = 176;
constexpr int kFillFormSize = 168;
constexpr int kFillSetMax = 100;
// A new list's array block has room for this many.
constexpr int kFillSetRoom = 5;
constexpr uint32_t kClipTagFillSet = 0x40000;

#pragma pack(push, 4)
struct FILL_SET {
    P_MORVELL_UTIL mu;
    char* name;
    RPT_FILLS fills;
    uint16_t reserved; // the two bytes after the pattern lists
};

struct FILL_SET_LIST {
    P_MORVELL_UTIL mu;
    int16_t count; // 0 to 100
    int16_t spare;
    FILL_SET* recs; // fill set n at n - 1
    // The bytes the array block has in the file: room beyond the last set
    // is written too, as zeros.
    int32_t room;
};
#pragma pack(pop)

// The fill form of a set and back (168 bytes, holder place zero).
void Fill_EncodeFills(const FILL_SET* set, uint8_t* out);
void Fill_DecodeFills(const uint8_t* in, FILL_SET* set);

// ---- One fill set ----
void Fill_InitSet(FILL_SET* set);
void Fill_SetFills(FILL_SET* set, const RPT_FILLS* fills);
void Fill_FreeSet(FILL_SET* set);
int Fill_IsSame(const FILL_SET* a, const FILL_SET* b);

// ---- The list ----
int Fill_NewList(FILL_SET_LIST** out);
void Fill_FreeList(FILL_SET_LIST** holder);
// Null for 0 (no error) and for a number out of range (0xD005).
FILL_SET* Fill_GetSet(const FILL_SET_LIST* list, int n);
// The list takes over the set's name (the set's name is cleared).
int Fill_Insert(FILL_SET_LIST* list, FILL_SET* set, int position, int noBroadcast);
int Fill_Delete(FILL_SET_LIST* list, int n);
int Fill_Move(FILL_SET_LIST* list, int to, int from);
int Fill_CopyTo(const FILL_SET_LIST* list, FILL_SET* out, int n);
int Fill_CopyList(const FILL_SET_LIST* list, FILL_SET_LIST** out);
// The chart fill of an older report document (162 bytes: flags, the two
// pattern lists, the two colour lists) as a fill set of the list: the
// number of an identical set, else of a new one named "Untitled"; 0 after
// a failure.
int Fill_MatchOldFills(FILL_SET_LIST* list, const uint8_t* old);

// ---- The object tree ----
void Fill_GetTreeText(const FILL_SET_LIST* list, int n, char* out);

// ---- The project file ----
// A sized record of 2 bytes (i16 count), the array block, one block per
// set with its name, the checksum.
int Fill_WriteList(const FILL_SET_LIST* list, TILE_RCDIO& io);
int Fill_ReadList(TILE_RCDIO& io, FILL_SET_LIST** out);

// ---- The clipboard ----
// A tagged item (tag 0x40000, the set's number, its 176 bytes), then the
// name and its zero. The paste answers as the rescales' paste does.
int Fill_SizeClip(const FILL_SET_LIST* list, uint32_t format, int n);
void Fill_ToClip(const FILL_SET_LIST* list, uint32_t format, uint8_t** cursor, int n);
int Fill_FromClip(FILL_SET_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                  int position, int mode, pui::Wnd* window);

// ---- The edit set of the fill-set editor ----
// Modes 1 new, 2 edit, 5 copy.
int Fill_BeginEdit(FILL_SET_LIST* list, RPT_EDIT_SET** out, int mode, int n);
int Fill_CommitEdit(FILL_SET_LIST* list, RPT_EDIT_SET** holder);
void Fill_EndEdit(RPT_EDIT_SET** holder);

FILL_SET_LIST* Fill_ProjectList();
// The fills of the fill set that a report document's settings choose; null
// for questionnaires and when none is chosen.
RPT_FILLS* Doc_GetFillSet(const DOCUMENT* doc);
