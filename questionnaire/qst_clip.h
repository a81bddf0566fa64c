// Questions and grids in clipboard data: the question stream and the grid
// stream of the program's private clipboard format, the plain-text form of a
// question, and the paste operations that reuse an identical question or
// grid of the project or add the pasted one with new unique IDs.
//
// Question stream, private format (little-endian, unaligned):
//   u8 presence (0: nothing follows; written for question number 0)
//   tagged item: u32 tag 4, i16 the question's number in the source project,
//     the 64-byte question image of the project file (pointers zero)
//   report-label text set, question-text set (the languages' clipboard form)
//   the scale item (scale_clip.h)
//   cleaning-slot block, export-choices block (i32 length and the bytes)
// Question stream, plain text: the question text, then the scale's picture.
//
// Grid stream, private format only:
//   u8 presence (0: the slot is not in use and nothing follows)
//   tagged item: u32 tag 2048, i16 the grid's number in the source project,
//     the 72-byte grid image of the project file (pointers zero)
//   the name and its zero
//   row labels, row report labels (label sets), row mark bits (block)
//   column headings, column report labels (label sets), column mark bits
//   one scale item per column: the scale of the column's row-1 question
//   rows x columns cell IDs of 14 bytes (13 characters and a zero), column
//     by column
// The matrix, the extra question, the automatic groups and the column values
// do not travel.
//
// Readers take the end of the data and never read past it; a malformed item
// is refused and changes nothing in the project.
#pragma once

#include <cstdint>

struct QST_STORE;
struct QST_RCD;
struct GRID_RCD;
struct TILE_LIST;
struct DOCUMENT;
namespace pui {
class Wnd;
}

constexpr uint32_t kClipTagQst = 4;
constexpr uint32_t kClipTagGrid = 2048;
constexpr int kQstImageSize = 64;
constexpr int kGridImageSize = 72;
constexpr int kGridCellIdSize = 14;

// Paste modes: 1 reuse an identical object, else add ("Paste Same
// Questions"); 2 as 1, but add a copy when the target list already shows the
// identical one (plain Paste); 3 reuse an identical object or give -1.
enum : int { QST_PASTE_SAME = 1, QST_PASTE_COPY = 2, QST_PASTE_ONLY_SAME = 3 };

// Bytes the question stream of question n takes in the format: the private
// format (1 for n = 0) and text (1); 0 for other formats. An n that names no
// question gives 0xD005.
int Qst_SizeClip(QST_STORE* s, uint32_t format, int n);
// Writes it at *cursor and advances the cursor.
void Qst_ToClip(QST_STORE* s, uint32_t format, uint8_t** cursor, int n);
// Reads one question stream into q (a record owned by the caller, which
// frees its members): 0 (with the source number, 0 when it names no question
// of this store; a stream of question number 0 gives 0 and leaves q as it
// was), -1 when the scale read refused the question's scale (q holds
// nothing then; a look-up of mode 3 that found no identical scale leaves the
// cursor past the stream), -2 when no question item is at the cursor or the
// stream is malformed (cursor unchanged, nothing added, nothing on the
// error stack).
// The scale is found or added in the store's scale list by the mode (2 reads
// the scale in mode 1). Text format: q becomes a new default question and
// nothing is read.
int Qst_FromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                 int* srcNum, QST_RCD* q, int mode, pui::Wnd* context);
// Reads a question and reuses an identical one or inserts the pasted one
// before pos (0: at the end); gives the question number (0 for a stream of
// question number 0), -1 (refused scale, object limit, mode 3 without an
// identical question or scale: then the cursor is past the stream) or -2
// (no question item, or a malformed stream). A paste that gives -1 or -2
// adds nothing, not even a scale. target is the tile list the paste goes
// into (needed for mode 2).
int Qst_PasteFromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                      TILE_LIST* target, int pos, int mode, pui::Wnd* context);

// Size and write of the grid stream of grid slot n (private format only).
int Grid_SizeClip(QST_STORE* s, uint32_t format, int n);
void Grid_ToClip(QST_STORE* s, uint32_t format, uint8_t** cursor, int n);
// Reads one grid stream into g (a record owned by the caller; Grid_Free
// frees it) with the scale number of each column in the target project
// (*colScales, a sized block of one i16 per column) and the cell IDs
// (*cellIds, a sized block of rows x columns x 14 bytes). 0 (a slot not in
// use gives 0 and leaves everything as it was), -1 (a column scale refused:
// nothing is handed out), -2 (no grid item at the cursor, or a malformed
// stream: cursor unchanged, nothing added). The extra question does not
// travel: g has none.
int Grid_FromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                  int* srcNum, GRID_RCD* g, int16_t** colScales, char** cellIds, int mode,
                  pui::Wnd* context);
// Reads a grid and reuses an identical one or adds it with new questions
// (column by column) at the end of the store; gives the grid number (0 for a
// slot not in use), -1 (more questions than the store holds, mode 3 without
// an identical grid) or -2 (the grid could not be read: no grid item, a
// malformed stream, a column scale refused). Nothing is added on -1 or -2.
// The new questions' report labels are set in the target document's
// language.
int Grid_PasteFromClip(QST_STORE* s, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                       const DOCUMENT* targetDoc, TILE_LIST* target, int mode, pui::Wnd* context);
