// The cells control (class "QKCtrl_Cells"): a list of small cells in up to
// four columns, with a vertical scroll bar, selection by mouse, arrow keys
// and band, and moves of cells or rows of cells by dragging. The cells are
// kind-16 tiles of an answer-cell list (list type 4) that the control owns.
//
// Distances inside the list are dialog units of the control's font: a
// horizontal unit is a quarter, a vertical unit an eighth of the font's base
// size; a line of 9 vertical units is the scroll step.
//
// Fields of a kind-16 tile as the control uses them: cell2 top (vertical
// units from the top of the list), cell4 height, cell5 column (1-4), cell8
// number (shown when above 0), text (formatted text); flags bit 0 pending
// layout, bit 1 a handle below the cell, bit 4 selectable, bit 5 a move
// handle, bits 6-7 alignment (0 left, 1 centred, 2 or 3 right).
#pragma once

#include "platform/ui/ui.h"
#include "tiles/tile_list.h"
#include "util/paint_win.h"

#include <cstdint>

// Messages to the control, and its notices to the parent (lParam: the
// control's state).
enum : uint32_t {
    CELLS_SETSTATE = 1025,    // lParam: a CELLS_CTRL whose tile list the control takes over
    CELLS_SELCHANGED = 1026,  // notice: the selection changed
    CELLS_SETREADONLY = 1027, // wParam bit 0
    CELLS_MOVED = 1028,       // notice: cells were moved by dragging
    CELLS_KEY = 1029,         // notice: Enter, Insert or Delete (wParam)
    CELLS_DBLCLK = 1030,      // notice: a double click (wParam: mouse-button flags)
    CELLS_SELECTTILE = 1031,  // lParam: the tile to select alone and scroll into view
    CELLS_WM_SETFONT = 0x0030,
    CELLS_WM_GETFONT = 0x0031,
    CELLS_WM_GETDLGCODE = 0x0087,
};

// Flag word of the state.
enum : uint16_t {
    CELLS_READONLY = 0x0001,
    CELLS_HANDLEBELOW = 0x0002, // a handle below the last cell of column 1
};
inline uint16_t Cells_LayoutFlags(int mode, int columns) {
    return uint16_t(((mode & 7) << 2) | ((columns & 7) << 5));
}

struct CELLS_CTRL {
    int32_t dropTarget; // tile before which a move would insert (0 none)
    int32_t moveFirst;  // first tile and
    int32_t moveCount;  // tile count of the block being moved
    int32_t dragMode;   // 0 none, 1 moving, 5 band
    int32_t offsetX;    // pointer offset from the moved tile's corner (pixels)
    int32_t offsetY;
    int32_t autoScroll; // 0 none, 1 up, 2 down
    int32_t pressTile;  // tile under the pointer at the press
    RECT dragPrev;      // drag rectangle (pixels)
    RECT dragCur;
    RECT insPrev; // insertion mark (pixels)
    RECT insCur;
    POINT bandAnchor; // band corners, dialog units of the list
    POINT bandEnd;
    int32_t prevCursor;  // the cursor before the move cursor (pui::Cursor)
    int32_t hotSpotFix;  // 0 none, 3 move cursor: the pointer is taken one pixel up-left
    int32_t cursorState; // 4 while the move cursor is shown
    pui::CustomCtl* wnd;
    RECT client;
    HFONT font; // null: the dialog font
    int32_t topLine;
    int32_t lastLine;
    int32_t linesPerPage;
    int32_t baseX; // base size in pixels
    int32_t baseY;
    int32_t colWidthPx[4];
    TILE_LIST* tiles;      // owned
    uint16_t flags;        // bit 0 read-only, bit 1 handle below, bits 2-4 layout mode, 5-7 columns
    uint8_t numWidth[4];   // number width in digits, per column
    uint8_t colWidthDu[4]; // column widths in horizontal units (the last takes the rest)
};

// Registers the class (Ctrl_RegisterClasses does it at start-up).
void Cells_RegisterClass();

// The state of a cells control (null for another window).
CELLS_CTRL* Cells_GetState(pui::Wnd* ctl);

// A cell's rectangle in pixels of the control; false for no such tile.
// dragged: a column-2 cell being dragged reaches the client's right edge.
bool Cells_CellRect(const CELLS_CTRL* st, int n, bool dragged, RECT* out);
