// The grid side of a grid edit: the grid work area of an edit set loaded
// from a grid tile and its grid, committed back to the grid record (its rows
// and columns, labels in every language, the matrix of questions, the cell
// questions' scales and report labels, column values and automatic groups),
// applied to each grid tile (row list, column list with their answer areas,
// and the tile settings the dialog changed), and the comparison of two grid
// tiles of a multi-tile edit, which clears the edit's property-mask items on
// which they differ.
//
// Errors report under module 0x39 (the tile-settings comparison under 0x3e).
// Every operation does nothing while an error is pending.
#pragma once

#include <cstdint>

#include "questionnaire/qst_edit.h"

struct DOCUMENT;

// Work row and work column flags (GRID_EDIT_ROW / GRID_EDIT_COL).
enum : uint32_t {
    GRID_WORK_KIND = 3u, // 0 a grid row or column, 1 blank, 2 heading
    GRID_WORK_HIDDEN = 1u << 2,
    GRID_WORK_ANSWERED = 1u << 3,
    GRID_WORK_TILE_BIT_A = 1u << 4,
    GRID_WORK_TILE_BIT_B = 1u << 5,
    GRID_WORK_MARK = 1u << 7,
    GRID_WORK_LOAD_MARK = 1u << 8,
};
enum : int { GRID_WORK_ITEM = 0, GRID_WORK_BLANK = 1, GRID_WORK_HEADING = 2 };

// Further property-mask items of grid edits (the tile settings).
enum : int {
    GRID_ITEM_NUM_LEVELS = 3,
    GRID_ITEM_NAME = 31,
    GRID_ITEM_ROW_BITS = 57,
    GRID_ITEM_HEADING_HEIGHT = 58,
    GRID_ITEM_ROW_STYLES = 59,
    GRID_ITEM_INDENTS = 60,
    GRID_ITEM_COL_BITS = 61,
    GRID_ITEM_COL_STYLES = 62,
    GRID_ITEM_JUSTIFY = 63,
    GRID_ITEM_COL_WIDTHS = 64,
    GRID_ITEM_BORDERS = 65,
    GRID_ITEM_TRANSPOSE = 66,
    GRID_ITEM_TEXT_STYLE = 67,
    GRID_ITEM_OPTIONS = 68,
    GRID_ITEM_DIVIDER = 70,
};

// The name a committed grid gets when the work area's name is empty.
extern const char* const kGridDefaultName;

// Fills the set's work area from a grid tile and its grid (0xD005 without a
// grid tile with a record or without a work area; 0xD011 when the tile's
// lists name a grid row or column beyond the grid).
void Grid_LoadEditWork(TILE_REF* ref, QST_EDIT_SET* set, const DOCUMENT* doc);
// What the work area lacks to be committed: 1 no question row, 2 no scale
// column (in an insert, or when its rows or columns are edited), else 0.
int Grid_EditWorkLacks(const QST_EDIT_SET* set);
// Commits the work area to grid n (an edit) or to a new grid (an insert, n
// 0); gives the grid's number, 0 on a failure (0xD011 for a work area that
// lacks rows or columns, or holds more than it can).
int Grid_CommitEdit(QST_STORE* store, QST_EDIT_SET* set, int n, const DOCUMENT* doc);
// Commits the work area and makes *out a new grid tile of the grid with the
// edit applied (the caller puts it into the document).
void Grid_CommitTileEdit(TILE_REF* setTile, QST_EDIT_SET* set, TILE_REF* out, const DOCUMENT* doc);
// Applies the edit (answer-entry settings, rows, columns and the tile
// settings whose mask items are set) from the edited tile to tile t.
void Grid_ApplyToTile(TILE_REF* edited, QST_EDIT_SET* set, TILE_REF* t, const DOCUMENT* doc);
// Clear the mask items on which two grid tiles differ: their row and column
// lists, and their other settings.
void Grid_CmpTileLists(TILE_REF* a, QST_EDIT_SET* set, TILE_REF* b);
void Grid_CmpTileSettings(TILE_REF* a, QST_EDIT_SET* set, TILE_REF* b, const DOCUMENT* docA,
                          const DOCUMENT* docB);
// The same on a property mask alone (the multi-tile hooks pass no set).
void Grid_CmpTileListsMask(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b);
void Grid_CmpTileSettingsMask(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, const DOCUMENT* docA,
                              const DOCUMENT* docB);
// Frees the set with its work area (*holder becomes null).
void Grid_FreeEditSet(QST_EDIT_SET** holder);
