// Copy, cut, paste and drag of tiles: the text and picture offered beside
// the private blocks, the paste of one tile (where it goes, what it refers
// to in the target project) and the commands that build and read the
// blocks through the layer's clipboard and drag and drop.
//
// A copy offers one data source: the full block (header, language block,
// then per selected tile its kind byte and stream), the local block (the
// header alone) for a drag, the text form of the tiles when some tile has
// text, and the picture of the last report figure tile.
#pragma once

#include <cstdint>

#include "tiles/tile_list.h"
#include "tiles/tile_ref.h"

struct VSTR;
namespace pui {
class ClipData;
class Wnd;
} // namespace pui

// What paste placement and the figure tiles' text and picture need of the
// document view and the figure clipboard, installed at start-up; a call
// through a missing member reports 0xD013.
struct TILE_PASTE_HOOKS {
    // View_GetCenterPos of document doc: the page and the position on it.
    bool (*centerPos)(int doc, int32_t* page, int32_t* x, int32_t* y);
    // The text form of a report figure tile (kinds 6-14), appended to buf.
    void (*figText)(int doc, const TILE_REF* ref, int index, VSTR* buf);
    // The picture of a report tile (kinds 6-15): its bits and its header
    // with the colour table, blocks of the utility heap that the caller
    // frees; false when there is none.
    bool (*figDib)(int doc, const TILE_REF* ref, int index, void** bits, int32_t* bitsSize,
                   void** header, int32_t* headerSize);
};
void Tile_SetPasteHooks(const TILE_PASTE_HOOKS* hooks); // copied; null clears
const TILE_PASTE_HOOKS& Tile_PasteHooks();

// ---- Text and picture of a copy ----
// Appends the tile's text form to buf: graphic kinds 1, 3 and 15 their text
// as plain text (at most 2000 characters) and CR LF, report figures what
// the figure module gives; question and grid tiles nothing. The bytes the
// tile adds to the text block (0 when none).
int Tile_ClipText(const TILE_REF* ref, int doc, int index, VSTR* buf);
// The buffer's text and its zero into the block (0xD001 without a block
// while the buffer has text).
void Tile_CopyClipText(const TILE_REF* ref, uint8_t* block, const VSTR* buf);
// The picture of a report tile: its size (header and bits; 0 for other
// kinds), with the bits and header kept in the out arguments.
int Tile_ClipDibSize(const TILE_REF* ref, int doc, int index, void** bits, int32_t* bitsSize,
                     void** header, int32_t* headerSize);
void Tile_WriteClipDib(const TILE_REF* ref, uint8_t* block, const void* bits, int32_t bitsSize,
                       const void* header, int32_t headerSize);

// ---- Paste of one tile ----
// The question number before which questions pasted at tile position pos
// of list go: the question of the next question tile (a grid's first
// question) when list is the current questionnaire's, else after the last.
int Tile_PasteQstNum(TILE_LIST* list, int pos, int doc);
// Reads one tile at the cursor (never past end) and inserts it into list of
// document doc at position pos (0 or count + 1 append). selMode is the
// target selection's mode (0 plain, 1 below, 2 beside), reuse 1 for "Paste
// Same Questions", page the page to put it on (0 none). 0 when a tile was
// inserted or nothing was done, -1 at an object limit (its text in msg), -2
// when the data is not a tile of this program (nothing inserted), or the
// question or grid paste's negative result. owner is the message context of
// the question and grid paste.
int Tile_FromClip(TILE_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                  int doc, int pos, int selMode, int reuse, int page, char* msg, pui::Wnd* owner);

// ---- The commands ----
// Results of a paste or drop.
enum : int {
    TILE_PASTE_LOCKED = -3, // Lock Changes keeps the document as it is
};

// Builds the blocks of a copy (drag 0) or a drag (drag 1) of the selected
// tiles of document doc's active list (the body in view mode 2, else the
// page graphics) into data. 1 when something was offered.
int Tile_CopySel(int doc, int drag, pui::ClipData* data);
// Edit > Copy and Edit > Cut of the selected tiles. Cut then deletes them
// unless Lock Changes keeps the document (then nothing happens and
// TILE_PASTE_LOCKED is the result). 1 when the clipboard took the data.
int Tile_CopyToClipboard(int doc);
int Tile_CutToClipboard(int doc);
// Drags the selected tiles from source: the effect the drop took.
uint32_t Tile_DragSel(pui::Wnd* source, int doc);

// Paste (drop 0) or drop (drop 1) of data into document doc at pos with the
// target's selection mode and page. Refused with TILE_PASTE_LOCKED (and a
// beep) when Lock Changes keeps the document, with -2 when the data holds no
// sound full block of tiles. Otherwise one undo snapshot "Paste" or
// "Drag-Drop" is taken and the tiles are pasted in order; the first
// negative result stops the paste and is the result (-1 keeps the tiles
// pasted before it; -2, malformed data further on, returns the project to
// the snapshot). The limit and foreign-data messages are shown over owner.
int Tile_PasteData(const pui::ClipData* data, int doc, int pos, int selMode, int page, int reuse,
                   int drop, pui::Wnd* owner);
// Paste and "Paste Same Questions" from the clipboard.
int Tile_PasteFromClipboard(int doc, int pos, int selMode, int page, int reuse, pui::Wnd* owner);
