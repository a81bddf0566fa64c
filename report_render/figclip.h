// A report figure on the clipboard: its record in the private format that
// copied tiles travel in, its picture at 300 dots per inch and its plain
// text, as the tile engine offers them beside a copied figure tile.
//
// Figure record (little-endian, back to back at the cursor):
//   0 u32 tag 0x00200000, 4 i16 figure number (not used by the reader),
//   6 the 68-byte FIGURE (report/fig_file.h; its pointer places are zero),
//   74 title and then caption, each zero-terminated (a lone zero when none),
//   the project banner block (Banner_ToClip of the record's banner number),
//   the own banner block (the same layout, number -1, 144 zero bytes when the
//   figure has none), the group set (Fig_GroupsToClip), the stub list
//   (Fig_ItemListToClip) and the figure item (Fig_ItemToClip).
#pragma once

#include <cstdint>

#include "report/figure.h"

struct DOCUMENT;
struct VSTR;
struct TILE_REF;
struct BITMAPINFO;
struct TILE_CLIP_HOOKS;
struct TILE_PASTE_HOOKS;

constexpr uint32_t kFigClipTag = 0x00200000;
constexpr int kFigClipHeadSize = 74;
constexpr int kFigClipTitleMax = 200;
constexpr int kFigDibDpi = 300;

// Bytes of figure n's record in the private full format; 0 for any other
// format (0xD003 for a null list, 0xD005 for a number that names no figure).
int Fig_SizeClip(const FIG_LIST* list, uint32_t format, int n);
// Writes the record at *cursor and advances it (nothing for other formats;
// 0xD002 for a null cursor).
void Fig_ToClip(const FIG_LIST* list, uint32_t format, uint8_t** cursor, int n);
// Reads one record at *cursor (never past ctx->end) and appends a new
// figure, pasting the banners, groups, rescales and form selects it names
// (identical ones are reused). The new figure's number; -2 when the item at
// the cursor is no sound figure record; -1 at the project's figure limit
// (its first sentence in msg when given, else shown over ctx->window), or a
// nested paste's -1. On any negative result the cursor stays, no figure is
// added and what the record pasted before is taken out again.
int Fig_FromClip(FIG_LIST* list, uint32_t format, const uint8_t** cursor, const FIG_PASTE_CTX* ctx,
                 char* msg = nullptr);

// The picture of the figure tile at position pos of report document doc's
// body list (its first piece at 300 dots per inch with the report's fills):
// bits and header in utility heap blocks the caller frees; bits size + info
// size, or 0 when there is none (also while the tile has pending updates or
// the project unsaved changes: nothing is painted then).
int Fig_MakeDib(const FIG_LIST* list, int doc, int pos, void** bits, long* bitsSize,
                BITMAPINFO** info, int* infoSize);
// Appends the plain text of that figure tile to text: the bracketed problem
// text of a tile with a problem, the line list of Text figures and listed
// Data Tables, the tab-separated table of Table, Table + Bar and grid Data
// Tables; nothing for charts, while the report-on run has steps or while
// the project has unsaved changes. The text's length + 1, 0 when empty.
int Fig_ToText(const FIG_LIST* list, int doc, int pos, VSTR* text);
// The body of that text for a laid-out tile without a problem: the line
// list, the table's tab-separated text, nothing for charts. Used by the
// clipboard and by the published tabbed text.
void Fig_WriteBodyText(FIGURE* fig, DOCUMENT* doc, TILE_REF* ref, VSTR* text);
// Figures keep no labels per language: nothing to fill, and no failure.
int Fig_FillLangLabels(int fig, int sourceLang, int targetLang);

// The tile engine's figure members: record size, write and paste over the
// project's figure list; the text and picture of a copied figure tile.
void FigClip_FillClipHooks(TILE_CLIP_HOOKS* hooks);
void FigClip_FillPasteHooks(TILE_PASTE_HOOKS* hooks);
